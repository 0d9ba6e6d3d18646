/*
 * Swaps a password for a marker text with a random id and finds the password again from that
 * marker. ProtectPassword stores it in the desktop's secret service, or in a file of the private
 * folder when the service does not take it. RevealPassword has to try both in the same order, as
 * the marker does not tell which one holds it.
 */
#include "UpdaterSecrets.h"

#include "UpdaterPaths.h"

#include "base/widetext.h"

#include <libsecret/secret.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char16_t kMarker[] = u"mivo-protected:";

// Exactly 32 lower-case hex digits. The id becomes a file name in RevealPassword, so this also
// keeps separators and dots out of the path.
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

std::string NewId()
{
    std::random_device rd;
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    // Each digit takes four random bits. Length and alphabet must match ValidId, or stored
    // passwords could no longer be looked up.
    for (int i = 0; i < 32; ++i)
        id += kHex[rd() & 15];
    return id;
}

const SecretSchema* PasswordSchema()
{
    static const SecretSchema schema = [] {
        // The zeroed rest of the structure ends the attribute list. The name "id" has to be the
        // same in the store and lookup calls.
        SecretSchema s{};
        s.name = "org.mivo.Updater.Password";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0].name = "id";
        s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return s;
    }();
    return &schema;
}

// The session bus, when the session has one. Never an autolaunched bus, and the bus going away
// never ends the updater (the connection's exit-on-close is off; the process keeps it).
bool SessionBusReady()
{
    // Worked out once and kept for the whole process: a bus that appears after the first call is
    // not noticed.
    static const bool ready = [] {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (address == nullptr || *address == 0) {
            const char* runtime = std::getenv("XDG_RUNTIME_DIR");
            struct stat st{};
            if (runtime == nullptr || *runtime == 0
                || stat((std::string(runtime) + "/bus").c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
                return false;
        }
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (bus == nullptr) {
            g_clear_error(&error);
            return false;
        }
        g_dbus_connection_set_exit_on_close(bus, FALSE);
        return true;  // the reference stays with the process
    }();
    return ready;
}

bool StoreInSecretService(const std::string& id, const std::u16string& password)
{
    if (!SessionBusReady())
        return false;
    GError* error = nullptr;
    const std::string bytes = Utf16ToUtf8(password);
    // The attributes are a variable argument list, so the last nullptr is needed to end it.
    const gboolean ok = secret_password_store_sync(PasswordSchema(), SECRET_COLLECTION_DEFAULT,
                                                   "Updater password", bytes.c_str(), nullptr, &error,
                                                   "id", id.c_str(), nullptr);
    g_clear_error(&error);
    return ok != FALSE;
}

bool LookUpInSecretService(const std::string& id, std::u16string& password)
{
    if (!SessionBusReady())
        return false;
    GError* error = nullptr;
    gchar* bytes = secret_password_lookup_sync(PasswordSchema(), nullptr, &error, "id", id.c_str(), nullptr);
    g_clear_error(&error);
    // No result covers both an unknown id and a failed call; the caller then goes on to the file.
    if (bytes == nullptr)
        return false;
    password = Utf8ToUtf16(bytes);
    // The text belongs to libsecret and is released with its own function, after the conversion
    // has read it.
    secret_password_free(bytes);
    return true;
}

}  // namespace

// Empty means either no marker or a malformed id behind it. RevealPassword treats both as a plain
// password.
std::u16string SecretIdOfMarker(const std::u16string& value)
{
    const std::u16string marker(kMarker);
    if (value.rfind(marker, 0) != 0)
        return std::u16string();
    const std::u16string id = value.substr(marker.size());
    return ValidId(id) ? id : std::u16string();
}

std::u16string ProtectPassword(const std::u16string& password)
{
    const std::string serviceId = NewId();
    if (StoreInSecretService(serviceId, password))
        return kMarker + WideFromAscii(serviceId);
    const std::string folder = SecretsFolder();
    if (folder.empty())
        return std::u16string();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string id = NewId();
        const std::string path = folder + id;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // The name is already taken, so a new id is tried, up to eight times; an existing
            // secret is never overwritten. Any other error ends the attempt at once.
            if (errno == EEXIST)
                continue;
            return std::u16string();
        }
        const std::string bytes = Utf16ToUtf8(password);
        const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
        // close stands first so that it runs even after a failed write. An incomplete file is
        // removed, and the empty result tells the caller that nothing was stored.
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
    const std::u16string id = SecretIdOfMarker(value);
    // A value that is no marker comes back unchanged, so passwords kept as plain text in the
    // settings still work.
    if (id.empty())
        return value;
    std::u16string password;
    if (LookUpInSecretService(Utf16ToUtf8(id), password))
        return password;
    const std::string folder = SecretsFolder();
    if (folder.empty())
        return std::u16string();
    const int fd = open((folder + Utf16ToUtf8(id)).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::u16string();
    std::string bytes;
    char buf[4096];
    ssize_t n;
    // Reading stops at the end of the file, on an error, or once 65536 bytes are gathered, which
    // bounds the memory used.
    while ((n = read(fd, buf, sizeof buf)) > 0 && bytes.size() < 65536)
        bytes.append(buf, static_cast<size_t>(n));
    close(fd);
    return Utf8ToUtf16(bytes);
}
