// The editor's print button.
#include "FrmMap.h"

void FrmMap::btnPrint_Click() {}
