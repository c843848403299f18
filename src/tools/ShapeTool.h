#pragma once
// Lines, rectangles and circles: a press anchors the figure, each move shows it as a rubber
// band, the release paints it.
#include <QPointF>

class ToolEnvironment;

class ShapeTool {
public:
    explicit ShapeTool(ToolEnvironment& env) : m_env(env) {}
    // A left press at (X, Y) starts the gesture; a pen width that does not convert raises and
    // leaves the gesture failed.
    void Press(double X, double Y);
    // A move with the button held (or let go: the band is taken back); the eraser dabs instead.
    void Preview(int Button, float X1, float Y1, float X2, float Y2);
    // Takes the last rubber band off the canvas, when one is shown.
    void Frame_Erase();
    // Paints the armed tool's figure from A to C (tools 1 to 6); the one-shot figures disarm.
    void Figure(QPointF A, QPointF C);

private:
    void Frame_Draw(QPointF a, QPointF c);
    bool FrameShown() const;
    ToolEnvironment& m_env;
};
