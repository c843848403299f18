// A tool that reaches for the window: the build must refuse it.
#include "FrmMap.h"
