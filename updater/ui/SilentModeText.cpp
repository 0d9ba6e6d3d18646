#include "updater/ui/SilentModeText.h"

#include "updater/ui/UpdaterUiText.h"
#include "updater/FileFunctions.h"
#include "updater/UpdateErrors.h"
#include "updater/UpdaterLanguage.h"
#include "updater/UpdaterPaths.h"

#include <cstdlib>

std::u16string SilentProgressBar(int percent)
{
    const int bars = percent / 10;
    std::u16string out = u"[";
    for (int i = 0; i < bars; ++i)
        out += u"||";
    for (int i = 0; i < 10 - bars; ++i)
        out += u"  ";
    return out + u"]";
}

std::u16string SilentErrorText(long code, const std::u16string& value)
{
    CUpdaterLanguage& lng = CUpdaterLanguage::Instance();
    auto named = [&](int id) {
        // The last part of a path with either separator.
        std::u16string name = ExtractFileName(value);
        const size_t slash = name.find_last_of(u"\\/");
        if (slash != std::u16string::npos)
            name.erase(0, slash + 1);
        return FillFormat(lng.GetString(id), {RemoveBracketedSuffix(name)});
    };
    switch (code) {
    case UPDATE_ERROR_UNKNOWN: return lng.GetString(10020);
    case UPDATE_ERROR_NOCONNECTION: return lng.GetString(10021);
    case UPDATE_ERROR_SERVER: return lng.GetString(10022);
    case UPDATE_ERROR_NODISKSPACE: {
        const long long bytes = std::atoll(Utf16ToUtf8(value).c_str());
        return FillFormat(lng.GetString(10023), {Utf8ToUtf16(std::to_string(bytes / 1024 / 1024))});
    }
    case UPDATE_ERROR_FILENOTFOUND: return named(10024);
    case UPDATE_ERROR_COPYFILE: return named(10025);
    case UPDATE_ERROR_DELETEFILE: return named(10026);
    case UPDATE_ERROR_RUNFILE: return named(10027);
    case UPDATE_ERROR_CLOSEAPP: return FillFormat(lng.GetString(10028), {value});
    case UPDATE_ERROR_FILECORRUPT: return named(10029);
    case UPDATE_ERROR_NONEWVERSION: return lng.GetString(10053);
    case UPDATE_ERROR_WRITEFILE: return named(10031);
    case UPDATE_ERROR_UNZIPFILE: return named(10056);
    case UPDATE_ERROR_NOKEY: return lng.GetString(10176);
    default: return std::u16string();
    }
}
