// Drawing shapes on the canvas with a rubber-band preview.
#include "FrmMap.h"

void FrmMap::Picture1_MouseDown(int, int, double, double) {}
void FrmMap::Picture1_MouseMove(int, int, double, double) {}
void FrmMap::Picture1_MouseUp(int, int, double, double) {}
void FrmMap::Picture1_Click() {}
void FrmMap::Preview_Draw(int, int, int, float, float, float, float) {}
