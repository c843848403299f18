/*
 * Turns swatch clicks and the width box's text into the colours and line width used for drawing;
 * text that is no width raises in LineWidth, but Width_Change absorbs that.
 */
#include "Pen.h"
#include "Colors.h"
#include "Dialogs.h"
#include "Numbers.h"
#include "PlandraError.h"
#include "Surface.h"
#include "Swatch.h"
#include "ToolEnvironment.h"

#include <QLineEdit>

void Pen::Fore_Click() {
    m_fore.SetBackColor(Color_Choose(m_fore.BackColor()));
}
void Pen::Back_Click() {
    m_back.SetBackColor(Color_Choose(m_back.BackColor()));
}

std::int32_t Pen::Color_Choose(std::int32_t color) {
    const std::optional<QColor> chosen = m_dialogs.ChooseColor();
    if (!chosen || !chosen->isValid()) return color;
    return FromQColor(*chosen);
}

void Pen::Width_Change() {
    int width = m_lastValidWidth;
    try {
        // A raise here skips both assignments: after a valid 5, typing "0" leaves width and
        // m_lastValidWidth at 5.
        width = LineWidth();
        m_lastValidWidth = width;
    } catch (const PlandraError&) {
        // Half-typed ("", "-", "0"): keep drawing with the last width that made sense.
    }
    if (const int tool = m_env.Choice().CurTool; tool == 1 || tool == 2)
        m_env.Canvas().DrawWidth = width;
}

int Pen::LineWidth() const {
    const std::int16_t width = ToInt16(m_width.text());
    if (width < 1) RaiseError(ErrNo::InvalidProperty, m_width.text());
    return width;
}
