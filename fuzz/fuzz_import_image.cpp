// A picture through the Open command.
#include "FuzzDocument.h"

MIVO_FUZZ_TARGET(import_image)
{
    mivofuzz::OpenAsMivo("fuzz.bmp", data, size, false);
    return 0;
}
