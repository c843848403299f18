// Copying a map in one customer's run and pasting it into another's.
#include "FrmMap.h"

void FrmMap::btnCopy_Click() {}
void FrmMap::btnPaste_Click() {}
