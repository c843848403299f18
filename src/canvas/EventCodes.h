#pragma once
// The toolkit-neutral codes the editor's event procedures take.
#include <Qt>

// Button codes: 1 left, 2 right, 4 middle (a set in move events). Shift state: 1 shift, 2 ctrl, 4
// alt.
int ButtonCode(Qt::MouseButtons buttons);
int ShiftCode(Qt::KeyboardModifiers modifiers);
// Key codes of the original platform for the keys the editor reads (46 Delete, 13 Enter).
int KeyCode(int qtKey);
