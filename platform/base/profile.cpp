#include "base/profile.h"
#include "base/privateprofile.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct HKEY__ {
    HKEY root;
    std::vector<std::string> path;
    REGSAM access;
};

namespace {

typedef std::vector<std::string> Comps;

struct Value {
    std::string name;  // as created
    DWORD type = REG_NONE;
    std::string data;  // text for the string types, raw bytes otherwise
};

struct Key {
    std::string path;                     // as created, levels joined by "\"
    std::map<std::string, Value> values;  // by folded name
};

struct Store {
    std::map<std::string, Key> keys;  // by folded path
};

std::atomic<RegistryCommitHook>* CommitHookSlot()
{
    static std::atomic<RegistryCommitHook> hook{nullptr};
    return &hook;
}

std::string Fold(const std::string& s)
{
    std::string f = s;
    for (char& c : f)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return f;
}

std::string Join(const Comps& c, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n && i < c.size(); ++i) {
        if (i)
            s += '\\';
        s += c[i];
    }
    return s;
}

std::string Join(const Comps& c) { return Join(c, c.size()); }

Comps Split(const char* path)
{
    Comps out;
    if (!path)
        return out;
    std::string cur;
    for (const char* p = path;; ++p) {
        if (*p == '\\' || *p == 0) {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
            if (!*p)
                break;
        } else {
            cur += *p;
        }
    }
    return out;
}

bool IsPredefined(HKEY k)
{
    const UINT_PTR v = reinterpret_cast<UINT_PTR>(k);
    return v >= 0x80000000u && v <= 0x80000006u;
}

// The root and full path of subKey below key; false for an unknown root.
bool Resolve(HKEY key, const char* subKey, HKEY& root, Comps& comps)
{
    if (!key)
        return false;
    if (IsPredefined(key)) {
        comps.clear();
        if (key == HKEY_CLASSES_ROOT) {
            root = HKEY_CURRENT_USER;
            comps = {"Software", "Classes"};
        } else if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
            root = HKEY_CURRENT_USER;
        } else if (key == HKEY_USERS || key == HKEY_CURRENT_CONFIG) {
            root = key;
        } else {
            return false;
        }
    } else {
        root = key->root;
        comps = key->path;
    }
    for (std::string& c : Split(subKey))
        comps.push_back(std::move(c));
    return true;
}

// Keys that exist whatever the store holds.
bool AlwaysExists(HKEY root, const Comps& c)
{
    if (c.empty())
        return true;
    if (root != HKEY_CURRENT_USER || Fold(c[0]) != "software")
        return false;
    return c.size() == 1 || (c.size() == 2 && Fold(c[1]) == "classes");
}

// Number of levels of the top key of the store that holds c.
size_t StoreLevels(const Comps& c)
{
    return c.size() >= 2 && Fold(c[0]) == "software" ? 2 : 1;
}

std::string FileNamePart(const std::string& s)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char ch : Fold(s)) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

std::string ConfigHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.config";
    if (const passwd* pw = getpwuid(getuid()))
        if (pw->pw_dir)
            return std::string(pw->pw_dir) + "/.config";
    return "/tmp";
}

std::string StoreFolder()
{
    return ConfigHome() + "/mivo/registry";
}

std::string StoreFile(HKEY root, const Comps& c)
{
    std::string name;
    if (root == HKEY_USERS)
        name = "users!";
    else if (root == HKEY_CURRENT_CONFIG)
        name = "config!";
    const size_t levels = StoreLevels(c);
    for (size_t i = 0; i < levels; ++i) {
        if (i)
            name += '.';
        name += FileNamePart(c[i]);
    }
    return StoreFolder() + "/" + name + ".reg";
}

// ---- text form -------------------------------------------------------------

std::string Escape(const std::string& s, const char* extra)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : s) {
        if (ch < 0x20 || ch == 0x7F || ch == '%' || (ch && std::strchr(extra, ch))) {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

const char kNameExtra[] = "=[]@";
const char kKeyExtra[] = "[]";

bool IsStringType(DWORD t) { return t == REG_SZ || t == REG_EXPAND_SZ; }

// Adds the key and every level above it that belongs to the store.
Key& Materialize(Store& s, const Comps& c)
{
    const size_t top = StoreLevels(c);
    for (size_t n = top; n < c.size(); ++n) {
        const std::string p = Join(c, n);
        auto& k = s.keys[Fold(p)];
        if (k.path.empty())
            k.path = p;
    }
    const std::string p = Join(c);
    Key& k = s.keys[Fold(p)];
    if (k.path.empty())
        k.path = p;
    return k;
}

bool ParseValue(const std::string& line, Value& v)
{
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    const std::string rawName = line.substr(0, eq);
    v.name = rawName == "@" ? std::string() : Unescape(rawName);
    const std::string rest = line.substr(eq + 1);
    const size_t colon = rest.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string tag = rest.substr(0, colon);
    const std::string body = rest.substr(colon + 1);
    if (tag == "sz" || tag == "expand") {
        v.type = tag == "sz" ? REG_SZ : REG_EXPAND_SZ;
        v.data = Unescape(body);
        return v.data.find('\0') == std::string::npos;
    }
    if (tag == "dword") {
        if (body.empty() || body.size() > 10 || body.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long long n = std::strtoull(body.c_str(), nullptr, 10);
        if (n > 0xFFFFFFFFull)
            return false;
        v.type = REG_DWORD;
        v.data.assign(4, '\0');
        for (int i = 0; i < 4; ++i)
            v.data[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        return true;
    }
    if (tag.size() > 3 && tag.compare(0, 3, "hex") == 0) {
        const std::string num = tag.substr(3);
        if (num.size() > 10 || num.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long long t = std::strtoull(num.c_str(), nullptr, 10);
        if (t > 0xFFFFFFFFull || body.size() % 2)
            return false;
        v.type = static_cast<DWORD>(t);
        v.data.clear();
        for (size_t i = 0; i < body.size(); i += 2) {
            const int hi = HexDigit(body[i]), lo = HexDigit(body[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            v.data += static_cast<char>(hi * 16 + lo);
        }
        if (IsStringType(v.type) || (v.type == REG_DWORD && v.data.size() != 4))
            return false;
        return true;
    }
    return false;
}

void Parse(const std::string& text, Store& s)
{
    Key* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            current = nullptr;
            if (line.size() < 2 || line.back() != ']')
                continue;
            Comps c;
            for (const std::string& part : Split(line.substr(1, line.size() - 2).c_str()))
                c.push_back(Unescape(part));
            bool ok = !c.empty();
            for (const std::string& part : c)
                ok = ok && part.find('\0') == std::string::npos && part.find('\\') == std::string::npos;
            if (ok)
                current = &Materialize(s, c);
            continue;
        }
        Value v;
        if (current && ParseValue(line, v))
            current->values[Fold(v.name)] = std::move(v);
    }
}

std::string Serialize(const Store& s)
{
    std::string out = "; Registry keys of this user, kept by the programs. Lines: [key], name=type:value.\n";
    for (const auto& [folded, key] : s.keys) {
        (void)folded;
        out += '[';
        const Comps c = Split(key.path.c_str());
        for (size_t i = 0; i < c.size(); ++i) {
            if (i)
                out += '\\';
            out += Escape(c[i], kKeyExtra);
        }
        out += "]\n";
        for (const auto& [fname, v] : key.values) {
            (void)fname;
            out += v.name.empty() ? std::string("@") : Escape(v.name, kNameExtra);
            out += '=';
            if (IsStringType(v.type)) {
                out += v.type == REG_SZ ? "sz:" : "expand:";
                out += Escape(v.data, "");
            } else if (v.type == REG_DWORD && v.data.size() == 4) {
                DWORD n = 0;
                for (int i = 0; i < 4; ++i)
                    n |= static_cast<DWORD>(static_cast<unsigned char>(v.data[i])) << (8 * i);
                out += "dword:" + std::to_string(n);
            } else {
                static const char hex[] = "0123456789abcdef";
                out += "hex" + std::to_string(v.type) + ":";
                for (unsigned char ch : v.data) {
                    out += hex[ch >> 4];
                    out += hex[ch & 15];
                }
            }
            out += '\n';
        }
    }
    return out;
}

// ---- files -----------------------------------------------------------------

enum class LoadResult { ok, missing, unreadable };

LoadResult Load(const std::string& file, Store& s)
{
    s.keys.clear();
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? LoadResult::missing : LoadResult::unreadable;
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            close(fd);
            return LoadResult::unreadable;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    Parse(text, s);
    return LoadResult::ok;
}

bool MakeFolders(const std::string& dir)
{
    std::string cur;
    size_t pos = 0;
    while (pos <= dir.size()) {
        size_t next = dir.find('/', pos);
        if (next == std::string::npos)
            next = dir.size();
        cur = dir.substr(0, next);
        if (!cur.empty() && mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        pos = next + 1;
    }
    struct stat st{};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

class FileLock {
public:
    explicit FileLock(const std::string& path)
    {
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            while (flock(m_fd, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    close(m_fd);
                    m_fd = -1;
                    break;
                }
            }
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
            close(m_fd);  // releases the lock
    }
    bool locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Read, change and atomically replace the store holding c. change returns the
// result of the call and sets its flag when the store must be written.
LSTATUS Modify(HKEY root, const Comps& c, const std::function<LSTATUS(Store&, bool&)>& change)
{
    const std::string folder = StoreFolder();
    if (!MakeFolders(folder))
        return ERROR_CANTOPEN;
    const std::string file = StoreFile(root, c);
    FileLock lock(file + ".lock");
    if (!lock.locked())
        return ERROR_CANTOPEN;
    Store s;
    if (Load(file, s) == LoadResult::unreadable)
        return ERROR_CANTREAD;
    bool dirty = false;
    const LSTATUS rc = change(s, dirty);
    if (rc != ERROR_SUCCESS || !dirty)
        return rc;
    const std::string text = Serialize(s);
    const std::string tmp = file + ".tmp";
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return ERROR_CANTWRITE;
    const bool written = WriteAll(fd, text) && fsync(fd) == 0;
    if (close(fd) != 0 || !written) {
        unlink(tmp.c_str());
        return ERROR_CANTWRITE;
    }
    if (RegistryCommitHook hook = CommitHookSlot()->load())
        if (!hook(tmp.c_str()))
            return ERROR_CANTWRITE;
    if (rename(tmp.c_str(), file.c_str()) != 0) {
        unlink(tmp.c_str());
        return ERROR_CANTWRITE;
    }
    const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return ERROR_SUCCESS;
}

// One file replaced under its lock by a temporary file beside it and a rename.
LSTATUS ReplaceLocked(const std::string& file, const std::function<LSTATUS(std::string&, bool, bool&)>& change)
{
    FileLock lock(file + ".lock");
    if (!lock.locked())
        return ERROR_CANTOPEN;
    std::string bytes;
    bool exists = true;
    const int in = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (errno != ENOENT)
            return ERROR_CANTREAD;
        exists = false;
    } else {
        char buf[65536];
        for (;;) {
            const ssize_t n = read(in, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                close(in);
                return ERROR_CANTREAD;
            }
            if (n == 0)
                break;
            bytes.append(buf, static_cast<size_t>(n));
        }
        close(in);
    }
    bool dirty = false;
    const LSTATUS rc = change(bytes, exists, dirty);
    if (rc != ERROR_SUCCESS || !dirty)
        return rc;
    struct stat st{};
    const mode_t mode = (exists && stat(file.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0600;
    std::string tmp = file + ".XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0)
        return ERROR_CANTWRITE;
    const bool written = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    if (close(fd) != 0 || !written) {
        unlink(tmp.c_str());
        return ERROR_CANTWRITE;
    }
    if (rename(tmp.c_str(), file.c_str()) != 0) {
        unlink(tmp.c_str());
        return ERROR_CANTWRITE;
    }
    return ERROR_SUCCESS;
}

bool KeyExists(const Store& s, HKEY root, const Comps& c)
{
    return AlwaysExists(root, c) || s.keys.count(Fold(Join(c))) != 0;
}

bool HasSubKeys(const Store& s, const Comps& c)
{
    const std::string prefix = Fold(Join(c)) + "\\";
    const auto it = s.keys.lower_bound(prefix);
    return it != s.keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

HKEY NewHandle(HKEY root, const Comps& c, REGSAM access)
{
    return new HKEY__{root, c, access};
}

REGSAM AccessOf(HKEY key)
{
    return IsPredefined(key) ? KEY_ALL_ACCESS : key->access;
}

// ---- profile state -------------------------------------------------------

std::mutex g_profileMutex;
std::string g_maker;
std::string g_appName;

bool ProfileKey(const char* section, std::string& subKey)
{
    std::lock_guard<std::mutex> lock(g_profileMutex);
    if (g_maker.empty() || g_appName.empty() || !section)
        return false;
    subKey = "Software\\" + g_maker + "\\" + g_appName + "\\" + section;
    return true;
}

}  // namespace

// ---- registry ------------------------------------------------------------------

LSTATUS RegOpenKeyEx(HKEY key, LPCTSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    HKEY root;
    Comps c;
    if (!Resolve(key, subKey, root, c))
        return ERROR_INVALID_HANDLE;
    if (!AlwaysExists(root, c)) {
        Store s;
        if (Load(StoreFile(root, c), s) == LoadResult::unreadable)
            return ERROR_CANTREAD;
        if (!KeyExists(s, root, c))
            return ERROR_FILE_NOT_FOUND;
    }
    *result = NewHandle(root, c, access);
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyEx(HKEY key, LPCTSTR subKey, DWORD, LPTSTR, DWORD, REGSAM access, void*, PHKEY result,
                       LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    HKEY root;
    Comps c;
    if (!Resolve(key, subKey, root, c))
        return ERROR_INVALID_HANDLE;
    DWORD how = REG_OPENED_EXISTING_KEY;
    if (!AlwaysExists(root, c)) {
        const LSTATUS rc = Modify(root, c, [&](Store& s, bool& dirty) {
            if (!KeyExists(s, root, c)) {
                Materialize(s, c);
                how = REG_CREATED_NEW_KEY;
                dirty = true;
            }
            return static_cast<LSTATUS>(ERROR_SUCCESS);
        });
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    if (disposition)
        *disposition = how;
    *result = NewHandle(root, c, access);
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!IsPredefined(key))
        delete key;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueEx(HKEY key, LPCTSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    HKEY root;
    Comps c;
    if (!Resolve(key, nullptr, root, c))
        return ERROR_INVALID_HANDLE;
    if (!(AccessOf(key) & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    Store s;
    if (!c.empty() && Load(StoreFile(root, c), s) == LoadResult::unreadable)
        return ERROR_CANTREAD;
    const auto k = s.keys.find(Fold(Join(c)));
    if (k == s.keys.end())
        return KeyExists(s, root, c) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    const auto v = k->second.values.find(Fold(valueName ? valueName : ""));
    if (v == k->second.values.end())
        return ERROR_FILE_NOT_FOUND;
    std::string bytes = v->second.data;
    if (IsStringType(v->second.type))
        bytes += '\0';
    if (type)
        *type = v->second.type;
    const DWORD size = static_cast<DWORD>(bytes.size());
    if (!data) {
        if (dataSize)
            *dataSize = size;
        return ERROR_SUCCESS;
    }
    if (*dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), size);
    *dataSize = size;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueEx(HKEY key, LPCTSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    HKEY root;
    Comps c;
    if (!Resolve(key, nullptr, root, c))
        return ERROR_INVALID_HANDLE;
    if (!(AccessOf(key) & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (c.empty() || (!data && dataSize > 0))
        return ERROR_INVALID_PARAMETER;
    Value v;
    v.name = valueName ? valueName : "";
    v.type = type;
    if (IsStringType(type)) {
        const char* p = reinterpret_cast<const char*>(data);
        size_t n = 0;
        while (n < dataSize && p[n])
            ++n;
        v.data.assign(p ? p : "", n);
    } else {
        if (type == REG_DWORD && dataSize != 4)
            return ERROR_INVALID_PARAMETER;
        v.data.assign(reinterpret_cast<const char*>(data), dataSize);
    }
    return Modify(root, c, [&](Store& s, bool& dirty) {
        if (!KeyExists(s, root, c))
            return static_cast<LSTATUS>(ERROR_KEY_DELETED);
        Key& k = Materialize(s, c);
        const std::string folded = Fold(v.name);
        const auto old = k.values.find(folded);
        if (old != k.values.end())
            v.name = old->second.name;
        k.values[folded] = v;
        dirty = true;
        return static_cast<LSTATUS>(ERROR_SUCCESS);
    });
}

LSTATUS RegDeleteValue(HKEY key, LPCTSTR valueName)
{
    HKEY root;
    Comps c;
    if (!Resolve(key, nullptr, root, c))
        return ERROR_INVALID_HANDLE;
    if (!(AccessOf(key) & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (c.empty())
        return ERROR_FILE_NOT_FOUND;
    return Modify(root, c, [&](Store& s, bool& dirty) {
        const auto k = s.keys.find(Fold(Join(c)));
        if (k == s.keys.end())
            return static_cast<LSTATUS>(KeyExists(s, root, c) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED);
        if (k->second.values.erase(Fold(valueName ? valueName : "")) == 0)
            return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
        dirty = true;
        return static_cast<LSTATUS>(ERROR_SUCCESS);
    });
}

namespace {
LSTATUS DeleteKey(HKEY key, LPCTSTR subKey, bool tree)
{
    HKEY root;
    Comps c;
    if (!Resolve(key, subKey, root, c))
        return ERROR_INVALID_HANDLE;
    if (AlwaysExists(root, c))
        return ERROR_ACCESS_DENIED;
    return Modify(root, c, [&](Store& s, bool& dirty) {
        const std::string folded = Fold(Join(c));
        if (!s.keys.count(folded))
            return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
        if (HasSubKeys(s, c)) {
            if (!tree)
                return static_cast<LSTATUS>(ERROR_ACCESS_DENIED);
            const std::string prefix = folded + "\\";
            auto it = s.keys.lower_bound(prefix);
            while (it != s.keys.end() && it->first.compare(0, prefix.size(), prefix) == 0)
                it = s.keys.erase(it);
        }
        s.keys.erase(folded);
        dirty = true;
        return static_cast<LSTATUS>(ERROR_SUCCESS);
    });
}
}  // namespace

LSTATUS RegDeleteKey(HKEY key, LPCTSTR subKey)
{
    return DeleteKey(key, subKey, false);
}

LSTATUS RegDeleteTree(HKEY key, LPCTSTR subKey)
{
    return DeleteKey(key, subKey, true);
}

CString GetRegistryStoreFile(HKEY root, LPCTSTR subKey)
{
    HKEY r;
    Comps c;
    if (!Resolve(root, subKey, r, c) || c.empty())
        return CString();
    return CString(StoreFile(r, c));
}

RegistryCommitHook SetRegistryCommitHook(RegistryCommitHook hook)
{
    return CommitHookSlot()->exchange(hook);
}

// ---- application profile -----------------------------------------------------

void SetRegistryKey(LPCTSTR maker)
{
    std::lock_guard<std::mutex> lock(g_profileMutex);
    g_maker = maker ? maker : "";
}

LPCTSTR GetRegistryKeyName()
{
    std::lock_guard<std::mutex> lock(g_profileMutex);
    return g_maker.c_str();
}

void AfxSetAppName(LPCTSTR name)
{
    std::lock_guard<std::mutex> lock(g_profileMutex);
    g_appName = name ? name : "";
}

LPCTSTR AfxGetAppName()
{
    std::lock_guard<std::mutex> lock(g_profileMutex);
    return g_appName.c_str();
}

CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue)
{
    const CString fallback(defaultValue);
    std::string subKey;
    if (!entry || !ProfileKey(section, subKey))
        return fallback;
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return fallback;
    DWORD type = 0, size = 0;
    CString result = fallback;
    if (RegQueryValueEx(k, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && IsStringType(type)) {
        std::string buf(size, '\0');
        if (RegQueryValueEx(k, entry, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size) == ERROR_SUCCESS
            && IsStringType(type))
            result = CString(buf.c_str());
    }
    RegCloseKey(k);
    return result;
}

UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue)
{
    std::string subKey;
    if (!entry || !ProfileKey(section, subKey))
        return static_cast<UINT>(defaultValue);
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return static_cast<UINT>(defaultValue);
    DWORD type = 0, value = 0, size = sizeof value;
    UINT result = static_cast<UINT>(defaultValue);
    if (RegQueryValueEx(k, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) == ERROR_SUCCESS
        && type == REG_DWORD && size == 4)
        result = value;
    RegCloseKey(k);
    return result;
}

namespace {
BOOL WriteProfileValue(LPCTSTR section, LPCTSTR entry, DWORD type, const BYTE* data, DWORD size)
{
    std::string subKey;
    if (!ProfileKey(section, subKey))
        return FALSE;
    HKEY k = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                       &k, nullptr)
        != ERROR_SUCCESS)
        return FALSE;
    const LSTATUS rc = RegSetValueEx(k, entry, 0, type, data, size);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS;
}
}  // namespace

BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    std::string subKey;
    if (!ProfileKey(section, subKey))
        return FALSE;
    if (!entry)
        return RegDeleteTree(HKEY_CURRENT_USER, subKey.c_str()) == ERROR_SUCCESS;
    if (!value) {
        HKEY k = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_WRITE, &k) != ERROR_SUCCESS)
            return FALSE;
        const LSTATUS rc = RegDeleteValue(k, entry);
        RegCloseKey(k);
        return rc == ERROR_SUCCESS;
    }
    return WriteProfileValue(section, entry, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             static_cast<DWORD>(std::strlen(value) + 1));
}

BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value)
{
    if (!entry)
        return FALSE;
    const DWORD v = static_cast<DWORD>(value);
    return WriteProfileValue(section, entry, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

LSTATUS ModifyFileLocked(const std::string& file,
                         const std::function<LSTATUS(std::string& bytes, bool exists, bool& dirty)>& change)
{
    return ReplaceLocked(file, change);
}
