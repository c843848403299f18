#pragma once
// The tool column's buttons: the drawing tools (1 to 8), the armed one shown pressed, and the
// stamps (9 to 19). Choosing a button arms its tool; the tools' icons are drawn in an ink that
// shows on the window's palette, the filled figures' inside in the fill colour.
#include <array>
#include <functional>

class QAction;
class QPalette;
class QToolBar;
class ToolEnvironment;

class ToolPalette {
public:
    // Buttons 1 to 22 on `bar`, their actions into `buttons` by Index (element 0 unused); a
    // click on button Index calls `click(Index)`.
    ToolPalette(ToolEnvironment& env, QToolBar& bar, std::array<QAction*, 23>& buttons,
                std::function<void(int)> click);
    // Arms the tool of button Index (a stamp's arms none): the pen back to width 1, the eraser's
    // pointer and timer for the eraser only, the canvas cursor for the tool, the map changed.
    void Choose(int Index);
    // Back to no tool.
    void Disarm();
    // Shows the armed tool's button pressed; the text tool stays pressed while `typing`.
    void Show(bool typing);
    void Icon_Ink();
    void Icon_Fill();

private:
    // The armed button's fill and frame in the palette's colours (again when it changes).
    void Armed_Look(bool armed);
    const QPalette& Palette() const;
    ToolEnvironment& m_env;
    QToolBar& m_bar;
    std::array<QAction*, 23>& m_buttons;
};
