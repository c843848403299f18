// The colour swatches and the line width.
#include "FrmMap.h"

void FrmMap::picFore_Click() {}
void FrmMap::picBack_Click() {}
std::int32_t FrmMap::Color_Choose(std::int32_t color) { return color; }
void FrmMap::txtinput_Change() {}
int FrmMap::LineWidth() const { return 1; }
