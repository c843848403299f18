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
void FrmMap::Canvas_Cursor(Qt::CursorShape shape) {
    Picture1->setCursor(shape);
}
CanvasShape& FrmMap::EraserPointer() {
    return *shpPointer;
}
void FrmMap::Eraser_Timer(bool on) {
    if (on)
        Timer1->start();
    else
        Timer1->stop();
}
Gesture& FrmMap::Stroke() {
    return m_state->Stroke;
}
// The window's state object itself, seen as a ToolChoice: what a tool writes through it lands in
// the window's own state.
ToolChoice& FrmMap::Choice() {
    return *m_state;
}
// Read from the swatch at each call, so a newly picked colour counts at once.
QColor FrmMap::FillColor() const {
    return ToQColor(picBack->BackColor());
}
// Can be called repeatedly during a stroke: SetChanged emits only when the flag was still false.
void FrmMap::Map_Changed() {
    Document().SetChanged(true);
}
