// The sketcher's imported HPGL plot (pen moves) behind a GEOMETRY entity.
#include "FuzzSketch.h"

MIVO_FUZZ_TARGET(sketch_hpgl)
{
    mivofuzz::ReadSketchDrawing("drawing.plt", data, size);
    return 0;
}
