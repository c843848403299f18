#include "ShapeTool.h"
#include "Eraser.h"
#include "Surface.h"
#include "ToolEnvironment.h"

#include <cmath>

namespace {
double Distance(QPointF a, QPointF b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// The tools whose drag shows a rubber band that the release replaces by the figure.
bool HasFrame(int tool) {
    return tool >= 1 && tool <= 7;
}
} // namespace

void ShapeTool::Press(double X, double Y) {
    Gesture& g = m_env.Stroke();
    g.StrokeOk = false;
    Surface& s = m_env.Canvas();
    s.DrawWidth = m_env.LineWidth();
    g.StartX = float(X);
    g.StartY = float(Y);
    g.IsFirstMove = true;
    s.Mode = DrawMode::XorPen;
    g.StrokeOk = true;
}

// One rubber-band frame of the tool, inverted in the canvas background colour: drawing the
// same frame again restores every pixel under it.
void ShapeTool::Frame_Draw(QPointF a, QPointF c) {
    Surface& s = m_env.Canvas();
    s.Mode = DrawMode::XorPen;
    const QColor pen = s.BackColor;
    const int tool = m_env.Choice().CurTool;
    switch (tool) {
    case 1:
    case 2:
        s.Style = tool == 2 ? DrawStyle::Dot : DrawStyle::Solid;
        s.Line(a, c, pen);
        break;
    case 3:
    case 5:
    case 7:
        s.Style = DrawStyle::Solid;
        s.Box(a, c, pen);
        break;
    case 4:
    case 6:
        s.Style = DrawStyle::Solid;
        s.Circle(a, Distance(a, c), pen);
        break;
    default: break;
    }
}

// A frame is on the canvas from the first preview step of a good press until the release. A
// disarmed tool shows none: its release paints nothing, so its drag must leave nothing.
bool ShapeTool::FrameShown() const {
    const Gesture& g = m_env.Stroke();
    return g.StrokeOk && !g.IsFirstMove && m_env.Choice().IsArmed &&
           HasFrame(m_env.Choice().CurTool);
}

void ShapeTool::Frame_Erase() {
    const Gesture& g = m_env.Stroke();
    if (FrameShown()) Frame_Draw(QPointF(g.StartX, g.StartY), QPointF(g.PrevPt[0], g.PrevPt[1]));
}

void ShapeTool::Preview(int Button, float X1, float Y1, float X2, float Y2) {
    Gesture& g = m_env.Stroke();
    if (!g.StrokeOk) return;
    if (Button != 1) {
        Frame_Erase();
        g.PrevPt = {0, 0};
        g.IsFirstMove = true;
        return;
    }
    if (g.IsFirstMove) {
        g.PrevPt = {X1, Y1};
        g.IsFirstMove = false;
    }
    if (m_env.Choice().CurTool == 8) {
        Eraser(m_env).Dab(X2, Y2);
        return;
    }
    if (HasFrame(m_env.Choice().CurTool) && m_env.Choice().IsArmed) {
        Frame_Draw(QPointF(X1, Y1), QPointF(g.PrevPt[0], g.PrevPt[1]));
        Frame_Draw(QPointF(X1, Y1), QPointF(X2, Y2));
        m_env.Canvas_Refresh();
    }
    g.PrevPt = {X2, Y2};
}

void ShapeTool::Figure(QPointF A, QPointF C) {
    Surface& s = m_env.Canvas();
    const int tool = m_env.Choice().CurTool;
    switch (tool) {
    case 1:
    case 2:
        s.Mode = DrawMode::CopyPen;
        s.Style = tool == 2 ? DrawStyle::Dot : DrawStyle::Solid;
        s.DrawWidth = m_env.LineWidth();
        s.Line(A, C);
        break;
    case 3:
        s.Box(A, C);
        m_env.Choice().IsArmed = false;
        break;
    case 5:
        s.BoxFilled(A, C, m_env.FillColor());
        m_env.Choice().IsArmed = false;
        break;
    case 4:
        s.Circle(A, Distance(A, C));
        m_env.Choice().IsArmed = false;
        break;
    case 6:
        s.CircleFilled(A, Distance(A, C), m_env.FillColor());
        m_env.Choice().IsArmed = false;
        break;
    default: break;
    }
}
