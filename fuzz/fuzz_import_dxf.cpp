// A DXF drawing through the Open command.
#include "FuzzDocument.h"

MIVO_FUZZ_TARGET(import_dxf)
{
    mivofuzz::OpenAsMivo("fuzz.dxf", data, size, false);
    return 0;
}
