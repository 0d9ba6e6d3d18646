#include "RunOptions.h"

#include "pp_host/PpInterface.h"

#include "PpConfigDlg.h"

#include <string>

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

} // namespace

COstravelRunOptions Ostravel_ParseRunOptions(const CString& options)
{
    COstravelRunOptions r;
    const std::string text(options.GetString(), static_cast<size_t>(options.GetLength()));
    std::string rest;
    size_t i = 0;
    while (i < text.size()) {
        if (Blank(text[i])) {
            rest += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && !Blank(text[end]))
            ++end;
        const std::string word = text.substr(i, end - i);
        if (word == "-ngc") {
        } else if (word == "-e") {
            r.EditAsked = true;
        } else if (word.compare(0, 2, "-m") == 0) {
            if (r.MachineToken.IsEmpty())
                r.MachineToken = word.c_str();
        } else {
            rest += word;
        }
        i = end;
    }
    size_t a = 0, b = rest.size();
    while (a < b && Blank(rest[a]))
        ++a;
    while (b > a && Blank(rest[b - 1]))
        --b;
    r.ConfigPath = rest.substr(a, b - a).c_str();
    return r;
}

BOOL Ostravel_ConfigureRun(CPpConfigDlg& config, const CString& options)
{
    const COstravelRunOptions o = Ostravel_ParseRunOptions(options);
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
