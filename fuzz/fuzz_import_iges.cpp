// An IGES file through the Open command.
#include "FuzzDocument.h"

MIVO_FUZZ_TARGET(import_iges)
{
    mivofuzz::OpenAsMivo("fuzz.igs", data, size, false);
    return 0;
}
