// Typing text items in the in-place box, and the font lists.
#include "FrmMap.h"

void FrmMap::Text_Open(float, float) {}
void FrmMap::Rect_Move(QWidget*, float, float, float, float) {}
void FrmMap::Font_Apply(QWidget*) {}
void FrmMap::Color_Apply(ItemBox&) {}
void FrmMap::Combo1_Click(int) {}
void FrmMap::Text1_KeyDown(int, int) {}
void FrmMap::Text1_LostFocus() {}
