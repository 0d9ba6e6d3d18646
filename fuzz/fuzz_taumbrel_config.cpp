// Taumbrel's configuration (".dpp"): read into the record, written with its writer, and that
// text read again.
#include <string>

#include "FuzzTarget.h"
#include "TaumbrelConfig.h"

MIVO_FUZZ_TARGET(taumbrel_config)
{
    const std::string path = mivofuzz::WriteScratchFile("taumbrel.dpp", data, size);
    std::string text;
    {
        CTaumbrelConfig config;
        config.LoadFile(path.c_str());
        text = config.SaveText();
    }
    const std::string again = mivofuzz::WriteScratchFile("taumbrel_again.dpp",
                                                         reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    CTaumbrelConfig back;
    back.LoadFile(again.c_str());
    return 0;
}
