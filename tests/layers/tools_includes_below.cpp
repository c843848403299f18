// What a tool may include: its own folder, the canvas, the store and the platform. The check
// that this compiles shows that the refusals above are the layers', not a broken build.
#include "CanvasShape.h"
#include "ErrorConvention.h"
#include "ShapeTool.h"
#include "clsMapInfo.h"
