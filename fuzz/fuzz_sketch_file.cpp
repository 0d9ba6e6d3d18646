// The sketcher's .qilo file: read into a scratch sketch; a file it takes is written again,
// and those bytes must read back.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSketch.h"
#include "Quillo/QuilloDoc_Serial.h"
#include "Quillo/cipher.h"

MIVO_FUZZ_TARGET(sketch_file)
{
    mivofuzz::ScratchSketch sketch;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!SketchReadBytes(bytes, "fuzz.qilo", kSketchPassPhrase, &error))
        return 0;
    std::string written;
    if (!SketchWriteBytes(written, true, kSketchPassPhrase))
        return 0;
    if (!SketchReadBytes(written, "again.qilo", kSketchPassPhrase, &error)) {
        std::fprintf(stderr, "a sketch read from a file does not read back once written: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
