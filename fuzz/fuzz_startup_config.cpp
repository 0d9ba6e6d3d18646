// The start-up configuration file ("<data folder>/conf/<application>.cfg"), read from the
// scratch home's data folder and written again from the dialog's rows.
#include <filesystem>

#include "FuzzTarget.h"
#include "document/ConfigFile.h"

MIVO_FUZZ_TARGET(startup_config)
{
    // The data folder that the configuration is looked for in: C:\FuzzCfg_DATAS, the
    // drive's root being the scratch home.
    const std::string dir = mivofuzz::ScratchDir() + "/FuzzCfg_DATAS";
    mivofuzz::WriteScratchFile((dir + "/conf/FuzzCfg.cfg").c_str(), data, size);
    CConfig config;
    config.m_strAppName = "FuzzCfg";
    BYTE library = 0;
    config.ReadConfigFile(&library);
    config.GetCoordFormat();
    config.FillRows();
    config.DeleteRows();
    return 0;
}
