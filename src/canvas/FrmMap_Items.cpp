// Selecting, moving and deleting the placed items.
#include "FrmMap.h"

// These handlers and helpers have empty bodies, so calling them leaves the items and the handles
// as they are.
void FrmMap::Picture2_MouseDown(int, int, int, double, double) {}
void FrmMap::Picture2_MouseMove(int, int, int, double, double) {}
void FrmMap::Picture2_MouseUp(int, int, int, double, double) {}
void FrmMap::Picture2_KeyDown(int, int, int) {}
void FrmMap::Item_Drag(ItemBox&) {}
void FrmMap::Dot_Place(ItemBox&) {}
void FrmMap::Held_Store() {}
