// An ISO program through the Open command (tokenizer, interpreter, jumps, loops).
#include "FuzzDocument.h"

MIVO_FUZZ_TARGET(import_iso)
{
    mivofuzz::OpenAsMivo("fuzz.iso", data, size, false);
    return 0;
}
