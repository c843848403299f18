// The colour swatches and the line width, carried out by the pen (tools/Pen).
#include "FrmMap.h"
#include "Pen.h"

void FrmMap::picFore_Click() {
    m_pen->Fore_Click();
}
void FrmMap::picBack_Click() {
    m_pen->Back_Click();
}
std::int32_t FrmMap::Color_Choose(std::int32_t color) {
    return m_pen->Color_Choose(color);
}
void FrmMap::txtinput_Change() {
    m_pen->Width_Change();
}
int FrmMap::LineWidth() const {
    return m_pen->LineWidth();
}
