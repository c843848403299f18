// The eraser and its pointer.
#include "FrmMap.h"

void FrmMap::Eraser_Dab(double, double) {}
void FrmMap::Eraser_Pointer(double, double) {}
void FrmMap::Timer1_Timer() {}
