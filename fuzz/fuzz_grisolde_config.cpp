// Grisolde's configuration (".dpp"): read into the engine's record with Grisolde's profile,
// written with its writer, and that text read again.
#include "FuzzDocument.h"
#include "GrisoldeConfig.h"
#include "PpConfigDlg.h"

MIVO_FUZZ_TARGET(grisolde_config)
{
    mivofuzz::Installation();
    const std::string path = mivofuzz::WriteScratchFile("fuzz.dpp", data, size);
    std::string text;
    {
        CPpConfigDlg config(Grisolde_Profile());
        config.Load(path.c_str());
        text = config.SaveToText();
    }
    const std::string again = mivofuzz::WriteScratchFile("again.dpp", reinterpret_cast<const std::uint8_t*>(text.data()),
                                                         text.size());
    CPpConfigDlg back(Grisolde_Profile());
    back.Load(again.c_str());
    return 0;
}
