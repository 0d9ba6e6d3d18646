// Telvo's settings file (Telvo.cfg): read into the options, their rows written with Telvo's
// writer, and that file read again.
#include <string>

#include "FuzzTarget.h"
#include "Telvo/TelvoConfig.h"
#include "Telvo/TelvoStrings.h"

MIVO_FUZZ_TARGET(telvo_config)
{
    TelvoSetLanguage(TELVO_LANGUAGE_FRENCH);
    const std::string path = mivofuzz::WriteScratchFile("Telvo.cfg", data, size);
    CTelvoConfig config;
    config.SetConfigPath(path.c_str());
    config.ReadConfigFile();
    CString rows[CTelvoConfig::ROW_COUNT];
    for (int key = 0; key < CTelvoConfig::ROW_COUNT; ++key)
        rows[key] = config.MakeRow(key).value;
    const std::string text = CTelvoConfig::ConfigText(rows);
    CTelvoConfig back;
    back.SetConfigPath(mivofuzz::WriteScratchFile("TelvoAgain.cfg", reinterpret_cast<const std::uint8_t*>(text.data()),
                                                  text.size())
                           .c_str());
    back.ReadConfigFile();
    return 0;
}
