// Drawing the placed items into the canvas image before the map picture is written.
#include "FrmMap.h"

void FrmMap::Map_Flatten() {}
void FrmMap::Pic_Copy(ItemBox&, std::int32_t, std::int32_t) {}
