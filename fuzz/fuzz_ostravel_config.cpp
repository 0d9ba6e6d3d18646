// Ostravel's configuration (".dpp"): read into the pages, written with the plug-in's own
// writer, and that text read again.
#include "FuzzDocument.h"
#include "PpConfigDlg.h"

MIVO_FUZZ_TARGET(ostravel_config)
{
    mivofuzz::Installation();
    const std::string path = mivofuzz::WriteScratchFile("fuzz.dpp", data, size);
    std::string text;
    {
        CPpConfigDlg config;
        config.Load(path.c_str());
        text = config.SaveToText();
    }
    const std::string again = mivofuzz::WriteScratchFile("again.dpp", reinterpret_cast<const std::uint8_t*>(text.data()),
                                                         text.size());
    CPpConfigDlg back;
    back.Load(again.c_str());
    return 0;
}
