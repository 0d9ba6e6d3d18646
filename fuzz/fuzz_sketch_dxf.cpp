// The sketcher's imported DXF file (LINE entities) behind a GEOMETRY entity.
#include "FuzzSketch.h"

MIVO_FUZZ_TARGET(sketch_dxf)
{
    mivofuzz::ReadSketchDrawing("drawing.dxf", data, size);
    return 0;
}
