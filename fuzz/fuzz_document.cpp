// The machining document (".usi") opened as Mivo opens it, written and opened again.
#include "FuzzDocument.h"

MIVO_FUZZ_TARGET(document)
{
    mivofuzz::OpenAsMivo("fuzz.usi", data, size, true);
    return 0;
}
