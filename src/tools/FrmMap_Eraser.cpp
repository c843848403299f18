// The eraser and its pointer.
#include "FrmMap.h"
#include "FrmMapState.h"

namespace {
constexpr int kEraserWidth = 12;
}

void FrmMap::Eraser_Dab(double X, double Y) {
    Surface& s = Picture1->Draw();
    // Always a plain dab of background: an inverting one would scribble instead of erasing.
    s.Mode = DrawMode::CopyPen;
    s.DrawWidth = kEraserWidth;
    s.PSet(QPointF(X, Y), s.BackColor);
    Picture1->Refresh();
    Document().SetChanged(true);
}

void FrmMap::Eraser_Pointer(double X, double Y) {
    shpPointer->Move(X - shpPointer->Width() / 2.0, Y - shpPointer->Height() / 2.0);
    // While the button is held the canvas gets the moves outside it too.
    const QPoint p{static_cast<int>(X), static_cast<int>(Y)};
    shpPointer->SetVisible(Picture1->OwnPixel(p));
}

// Run by the timer and by the canvas's enter and leave notifications.
void FrmMap::Timer1_Timer() {
    if (m_state->CurTool != 8 || !Timer1->isActive()) return;
    shpPointer->SetVisible(Picture1->PointerOverSelf());
}
