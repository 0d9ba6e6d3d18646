// Nexolin's configuration (".dpp"): read into the record, written with the plug-in's own
// writer, and that text read again.
#include "FuzzDocument.h"
#include "NexolinConfig.h"

MIVO_FUZZ_TARGET(nexolin_config)
{
    mivofuzz::Installation();
    const std::string path = mivofuzz::WriteScratchFile("fuzz.dpp", data, size);
    std::string text;
    {
        CNexolinConfig config;
        config.LoadFile(path.c_str());
        text = config.SaveText();
    }
    const std::string again = mivofuzz::WriteScratchFile("again.dpp", reinterpret_cast<const std::uint8_t*>(text.data()),
                                                         text.size());
    CNexolinConfig back;
    back.LoadFile(again.c_str());
    return 0;
}
