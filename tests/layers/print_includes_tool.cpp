// The print preview reaching for a tool (a layer beside it): the build must refuse it.
#include "ToolEnvironment.h"
