#include "RunOptions.h"

#include "pp_host/PpInterface.h"

#include "PpConfigDlg.h"


CPpsRunOptions Ostravel_ParseRunOptions(const CString& options)
{
    static const char* const ignored[] = {"-ngc", nullptr};
    return Pps_ParseRunOptions(options, ignored);
}

BOOL Ostravel_ConfigureRun(CPpConfigDlg& config, const CString& options)
{
    const CPpsRunOptions o = Ostravel_ParseRunOptions(options);
    config.m_strMachineToken = o.MachineToken;
    if (o.ShowDialog()) {
        // The dialog reads the configuration named by what remains of the options.
        Pp.Options = o.ConfigPath;
        return config.DoModal() == IDOK ? TRUE : FALSE;
    }
    if (!config.Load(o.ConfigPath) && config.m_strLastConfig.IsEmpty())
        return FALSE;  // not opened: Load said so
    return TRUE;
}
