// The colour swatches and the line width.
#include "Colors.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "Numbers.h"
#include "PlandraError.h"

void FrmMap::picFore_Click() {
    picFore->SetBackColor(Color_Choose(picFore->BackColor()));
}
void FrmMap::picBack_Click() {
    picBack->SetBackColor(Color_Choose(picBack->BackColor()));
}

std::int32_t FrmMap::Color_Choose(std::int32_t color) {
    const std::optional<QColor> chosen = Dialogs().ChooseColor();
    if (!chosen || !chosen->isValid()) return color;
    return FromQColor(*chosen);
}

void FrmMap::txtinput_Change() {
    int width = m_state->LastValidWidth;
    try {
        width = LineWidth();
        m_state->LastValidWidth = width;
    } catch (const PlandraError&) {
        // Half-typed ("", "-", "0"): keep drawing with the last width that made sense.
    }
    if (m_state->CurTool == 1 || m_state->CurTool == 2) Picture1->Draw().DrawWidth = width;
}

int FrmMap::LineWidth() const {
    const std::int16_t width = ToInt16(txtinput->text());
    if (width < 1) RaiseError(ErrNo::InvalidProperty, txtinput->text());
    return width;
}
