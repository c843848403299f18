#pragma once
// The pen the tools draw with: the foreground and background swatches, each set from the colour
// dialog, and the line-width box. The window owns the controls; the pen gives them their
// meaning.
#include <QColor>

#include <cstdint>

class DialogService;
class QLineEdit;
class Swatch;
class ToolEnvironment;

class Pen {
public:
    Pen(ToolEnvironment& env, DialogService& dialogs, Swatch& fore, Swatch& back, QLineEdit& width)
        : m_env(env), m_dialogs(dialogs), m_fore(fore), m_back(back), m_width(width) {}
    void Fore_Click();
    void Back_Click();
    // The colour the dialog chose, or `color` when it was cancelled.
    std::int32_t Color_Choose(std::int32_t color);
    // The line-width box changed: a line or dotted line being armed draws with the new width.
    void Width_Change();
    // The line-width box converted to a pen width (1 to 32767); raises for any other text.
    int LineWidth() const;

private:
    ToolEnvironment& m_env;
    DialogService& m_dialogs;
    Swatch& m_fore;
    Swatch& m_back;
    QLineEdit& m_width;
    // The last line width that converted, used while the box holds a text that does not.
    int m_lastValidWidth = 1;
};
