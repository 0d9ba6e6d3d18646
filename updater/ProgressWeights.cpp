#include "ProgressWeights.h"

#include "FileFunctions.h"

#include "base/widetext.h"

#include <sys/stat.h>

int GetFileSizeWeight(int32_t size)
{
    if (size <= 0)
        return 0;
    if (size <= 1048576)
        return 10;
    if (size <= 2621440)
        return 20;
    if (size <= 5242880)
        return 30;
    if (size <= 10485760)
        return 40;
    return 50;
}

int GetLocationWeight(const std::u16string& path)
{
    std::u16string p = path;
    for (char16_t& c : p)
        if (c == u'\\')
            c = u'/';
    struct stat st{};
    if (p.empty() || stat(Utf16ToUtf8(p).c_str(), &st) != 0)
        return 0;
    const CFileFunctions& f = CFileFunctions::Instance();
    if (S_ISDIR(st.st_mode)) {
        const int64_t total = f.GetFolderSize(p, true);
        return GetFileSizeWeight(total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(total));
    }
    return GetFileSizeWeight(f.GetFileSize(p));
}

int GetRollbackActionWeight(int kind, const std::u16string& location)
{
    if (kind == 0)
        return GetLocationWeight(location);
    return (kind >= 1 && kind <= 3) ? 1 : 0;
}

int GetRestoreActionWeight(int kind, const std::u16string& firstLocation)
{
    return GetRollbackActionWeight(kind, firstLocation);
}
