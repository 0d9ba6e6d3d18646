#include "UpdaterSecrets.h"

#include "UpdaterPaths.h"

#include "base/widetext.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char16_t kMarker[] = u"mivo-protected:";

bool ValidId(const std::u16string& id)
{
    if (id.size() != 32)
        return false;
    for (char16_t c : id)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

std::string SecretsFolder()
{
    const std::string base = GetPrivateUpdaterFolder();
    if (base.empty() || !CreatePrivateFolderTree(base, "secrets"))
        return std::string();
    return base + "secrets/";
}

}  // namespace

std::u16string ProtectPassword(const std::u16string& password)
{
    const std::string folder = SecretsFolder();
    if (folder.empty())
        return std::u16string();
    std::random_device rd;
    static const char kHex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string id;
        for (int i = 0; i < 32; ++i)
            id += kHex[rd() & 15];
        const std::string path = folder + id;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::u16string();
        }
        const std::string bytes = Utf16ToUtf8(password);
        const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
        if (close(fd) != 0 || !ok) {
            unlink(path.c_str());
            return std::u16string();
        }
        return kMarker + WideFromAscii(id);
    }
    return std::u16string();
}

std::u16string RevealPassword(const std::u16string& value)
{
    const std::u16string marker(kMarker);
    if (value.rfind(marker, 0) != 0)
        return value;
    const std::u16string id = value.substr(marker.size());
    if (!ValidId(id))
        return value;
    const std::string folder = SecretsFolder();
    if (folder.empty())
        return std::u16string();
    const int fd = open((folder + Utf16ToUtf8(id)).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::u16string();
    std::string bytes;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 && bytes.size() < 65536)
        bytes.append(buf, static_cast<size_t>(n));
    close(fd);
    return Utf8ToUtf16(bytes);
}
