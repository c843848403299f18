#include "Eraser.h"
#include "CanvasShape.h"
#include "Surface.h"
#include "ToolEnvironment.h"

namespace {
constexpr int kEraserWidth = 12;
}

void Eraser::Dab(double X, double Y) {
    Surface& s = m_env.Canvas();
    // Always a plain dab of background: an inverting one would scribble instead of erasing.
    s.Mode = DrawMode::CopyPen;
    s.DrawWidth = kEraserWidth;
    s.PSet(QPointF(X, Y), s.BackColor);
    m_env.Canvas_Refresh();
    m_env.Map_Changed();
}

void Eraser::Pointer_Move(double X, double Y) {
    CanvasShape& pointer = m_env.EraserPointer();
    pointer.Move(X - pointer.Width() / 2.0, Y - pointer.Height() / 2.0);
    // While the button is held the canvas gets the moves outside it too.
    const QPoint p{static_cast<int>(X), static_cast<int>(Y)};
    pointer.SetVisible(m_env.Canvas_OwnPixel(p));
}

void Eraser::Pointer_Check() {
    m_env.EraserPointer().SetVisible(m_env.Canvas_PointerOver());
}
