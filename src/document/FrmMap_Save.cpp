// Saving the map pictures.
#include "FrmMap.h"

void FrmMap::Map_Save() {}
void FrmMap::btnSave_Click() {}
