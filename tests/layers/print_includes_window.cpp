// The print preview reaching for the window: the build must refuse it.
#include "FrmMap.h"
