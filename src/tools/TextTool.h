#pragma once
// The text tool: the in-place box opened over a dragged rectangle or over a placed text, its
// keys, and the commit when it is left; what the text becomes on the map is the window's
// (TextEnvironment).
#include <QColor>
#include <QString>

class QWidget;
class TextEnvironment;

class TextTool {
public:
    explicit TextTool(TextEnvironment& env) : m_env(env) {}
    // A new text over the rectangle from (X1, Y1) to (X2, Y2), in the swatches' colours and
    // the font lists' font.
    void Open(float X1, float Y1, float X2, float Y2);
    // Over the placed text of box n, with its text, font and colours.
    void Edit(int Index);
    // Enter commits, Escape cancels.
    void KeyDown(int KeyCode);
    void Commit();
    void LostFocus();
    void Correct(int Index, const QString& S);
    // The rectangle from (X1, Y1) to (X2, Y2), both corners included; with no second corner,
    // moved to the first.
    static void Rect_Move(QWidget* O, float X1, float Y1, float X2, float Y2);

private:
    void Show(QColor back, QColor fore);
    TextEnvironment& m_env;
};
