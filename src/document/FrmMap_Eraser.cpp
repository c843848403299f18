// The eraser's procedures, carried out by the tool (tools/Eraser).
#include "Eraser.h"
#include "FrmMap.h"
#include "FrmMapState.h"

void FrmMap::Eraser_Dab(double X, double Y) {
    Eraser(*this).Dab(X, Y);
}

void FrmMap::Eraser_Pointer(double X, double Y) {
    Eraser(*this).Pointer_Move(X, Y);
}

// Run by the timer and by the canvas's enter and leave notifications.
void FrmMap::Timer1_Timer() {
    if (m_state->CurTool != 8 || !Timer1->isActive()) return;
    Eraser(*this).Pointer_Check();
}
