// Clearing the map, tentatively until the next save.
#include "FrmMap.h"

void FrmMap::btnClear_Click() {}
