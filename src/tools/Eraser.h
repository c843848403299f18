#pragma once
// The eraser: dabs of the canvas background, and the pointer that shows where it erases.
class ToolEnvironment;

class Eraser {
public:
    explicit Eraser(ToolEnvironment& env) : m_env(env) {}
    void Dab(double X, double Y);
    // The pointer centred on (X, Y), shown while it is over the canvas's own pixels.
    void Pointer_Move(double X, double Y);
    // The timer's look at whether the mouse pointer is still over the canvas.
    void Pointer_Check();

private:
    ToolEnvironment& m_env;
};
