// INI files read and written with the private-profile rules (see base/profile.h).
#include "base/privateprofile.h"

#include "base/CString.h"
#include "base/widetext.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct IniText
{
    std::vector<std::u16string> lines;
    bool utf16 = false;
};

IniText Decode(const std::string& bytes)
{
    IniText t;
    std::u16string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        t.utf16 = true;
        text = Utf16LeBytesToText(std::string_view(bytes).substr(2));
    } else {
        bool utf8 = false;
        std::string_view b(bytes);
        if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF")
            b.remove_prefix(3);
        text = Utf8ToUtf16(b, &utf8);
        if (!utf8)
            text = Cp1252ToUtf16(b);
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(u'\n', pos);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        t.lines.push_back(std::move(line));
        pos = end + 1;
    }
    return t;
}

std::string Encode(const IniText& t)
{
    std::u16string text;
    for (const std::u16string& l : t.lines) {
        text += l;
        text += u"\r\n";
    }
    if (t.utf16)
        return std::string("\xFF\xFE") + TextToUtf16LeBytes(text);
    return Utf16ToUtf8(text);
}

std::u16string Trim(std::u16string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return std::u16string(s.substr(b, e - b));
}

// The section's name when the line is a section header.
bool SectionOf(const std::u16string& line, std::u16string& name)
{
    const std::u16string t = Trim(line);
    if (t.size() < 2 || t[0] != u'[')
        return false;
    const size_t close = t.find(u']');
    if (close == std::u16string::npos)
        return false;
    name = Trim(std::u16string_view(t).substr(1, close - 1));
    return true;
}

bool KeyOf(const std::u16string& line, std::u16string& key, std::u16string& value)
{
    const size_t eq = line.find(u'=');
    if (eq == std::u16string::npos)
        return false;
    key = Trim(std::u16string_view(line).substr(0, eq));
    value = Trim(std::u16string_view(line).substr(eq + 1));
    return !key.empty() && key[0] != u';';
}

bool ReadFile(const char* file, std::string& bytes)
{
    const int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

}  // namespace

DWORD GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                               char16_t* buffer, DWORD size, const char* file)
{
    if (!buffer || size == 0)
        return 0;
    std::u16string result = defaultValue ? std::u16string(defaultValue) : std::u16string();
    std::string bytes;
    if (section && key && file && ReadFile(file, bytes)) {
        const IniText t = Decode(bytes);
        bool inSection = false;
        for (const std::u16string& line : t.lines) {
            std::u16string name, k, v;
            if (SectionOf(line, name)) {
                inSection = WideEqualsNoCase(name, section);
                continue;
            }
            if (inSection && KeyOf(line, k, v) && WideEqualsNoCase(k, key)) {
                if (v.size() >= 2 && (v[0] == u'"' || v[0] == u'\'') && v.back() == v[0])
                    v = v.substr(1, v.size() - 2);
                result = v;
                break;
            }
        }
    }
    const size_t n = result.size() < size - 1 ? result.size() : size - 1;
    result.copy(buffer, n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

BOOL WritePrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* value,
                                const char* file)
{
    if (!section || !file || !*file)
        return FALSE;
    const std::u16string sec(section);
    const LSTATUS rc = ModifyFileLocked(file, [&](std::string& bytes, bool, bool& dirty) -> LSTATUS {
        IniText t = Decode(bytes);
        // Section range [begin, end): its header line, then its lines up to the next header.
        size_t header = t.lines.size(), end = t.lines.size();
        for (size_t i = 0; i < t.lines.size(); ++i) {
            std::u16string name;
            if (!SectionOf(t.lines[i], name))
                continue;
            if (header == t.lines.size()) {
                if (WideEqualsNoCase(name, sec))
                    header = i;
            } else {
                end = i;
                break;
            }
        }
        if (!key) {
            if (header < t.lines.size()) {
                t.lines.erase(t.lines.begin() + static_cast<long>(header), t.lines.begin() + static_cast<long>(end));
                dirty = true;
            }
        } else {
            const std::u16string line = std::u16string(key) + u"=" + (value ? value : u"");
            if (header == t.lines.size()) {
                if (!value)
                    return ERROR_SUCCESS;
                while (!t.lines.empty() && Trim(t.lines.back()).empty())
                    t.lines.pop_back();
                t.lines.push_back(u"[" + sec + u"]");
                t.lines.push_back(line);
            } else {
                size_t found = end, last = header;
                for (size_t i = header + 1; i < end; ++i) {
                    std::u16string k, v;
                    if (KeyOf(t.lines[i], k, v) && WideEqualsNoCase(k, key)) {
                        found = i;
                        break;
                    }
                    if (!Trim(t.lines[i]).empty())
                        last = i;
                }
                if (found < end) {
                    if (value)
                        t.lines[found] = line;
                    else
                        t.lines.erase(t.lines.begin() + static_cast<long>(found));
                } else if (value) {
                    t.lines.insert(t.lines.begin() + static_cast<long>(last + 1), line);
                } else {
                    return ERROR_SUCCESS;
                }
            }
            dirty = true;
        }
        bytes = Encode(t);
        return ERROR_SUCCESS;
    });
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
}
