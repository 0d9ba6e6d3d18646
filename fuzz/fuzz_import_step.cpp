// A STEP file through the Open command.
#include "FuzzDocument.h"

MIVO_FUZZ_TARGET(import_step)
{
    mivofuzz::OpenAsMivo("fuzz.stp", data, size, false);
    return 0;
}
