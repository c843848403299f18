// The window as the drawing tools' environment: the canvas, the armed tool and the gesture.
#include "Colors.h"
#include "FrmMap.h"
#include "FrmMapState.h"

Surface& FrmMap::Canvas() {
    return Picture1->Draw();
}
void FrmMap::Canvas_Refresh() {
    Picture1->Refresh();
}
bool FrmMap::Canvas_OwnPixel(QPoint p) const {
    return Picture1->OwnPixel(p);
}
bool FrmMap::Canvas_PointerOver() const {
    return Picture1->PointerOverSelf();
}
CanvasShape& FrmMap::EraserPointer() {
    return *shpPointer;
}
Gesture& FrmMap::Stroke() {
    return m_state->Stroke;
}
int FrmMap::Tool() const {
    return m_state->CurTool;
}
bool FrmMap::Armed() const {
    return m_state->IsArmed;
}
void FrmMap::Disarm() {
    m_state->IsArmed = false;
}
QColor FrmMap::FillColor() const {
    return ToQColor(picBack->BackColor());
}
void FrmMap::Map_Changed() {
    Document().SetChanged(true);
}
