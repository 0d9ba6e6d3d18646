/*
 * Splits the run's option text, looks for the word "-ngc" in it, and obtains the configuration
 * either through the dialog or by loading it directly.
 */
#include "RunOptions.h"

#include "pp_host/PpInterface.h"

#include "PpConfigDlg.h"

#include <string>


CPpsRunOptions Ostravel_ParseRunOptions(const CString& options)
{
    static const char* const ignored[] = {"-ngc", nullptr};
    return Pps_ParseRunOptions(options, ignored);
}

bool Ostravel_NgcAsked(const CString& options)
{
    const std::string text(options.GetString(), static_cast<size_t>(options.GetLength()));
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        // The whole word is compared, so "-ngc2" and "a-ngc" do not count.
        if (text.compare(i, end - i, "-ngc") == 0 && end > i)
            return true;
        i = end;
    }
    return false;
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
    // Load also answers FALSE for a file that was cut short, but m_strLastConfig then still holds
    // the path and the run goes on with what was read.
    if (!config.Load(o.ConfigPath) && config.m_strLastConfig.IsEmpty())
        return FALSE;  // not opened: Load said so
    return TRUE;
}
