#include "RegistryValue.h"

#include "FileFunctions.h"
#include "base/CString.h"
#include "base/widetext.h"

namespace {

std::u16string Upper(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return s;
}

struct KeyParts {
    HKEY root = nullptr;
    std::string subKey, name;
};

bool Split(const std::u16string& keyTextIn, KeyParts& parts)
{
    // The description's values pass the path form of the variables, which writes "/".
    std::u16string keyText = keyTextIn;
    for (char16_t& c : keyText)
        if (c == u'/')
            c = u'\\';
    parts.root = RegistryRootOf(CFileFunctions::GetRegistryRoot(keyText));
    if (!parts.root || keyText.find(u'\\') == std::u16string::npos)
        return false;
    parts.subKey = Utf16ToCp1252(CFileFunctions::GetRegistrySubKey(keyText));
    parts.name = Utf16ToCp1252(CFileFunctions::GetRegistryValueName(keyText));
    return true;
}

}  // namespace

HKEY RegistryRootOf(const std::u16string& rootName)
{
    const std::u16string r = Upper(rootName);
    if (r == u"HKEY_LOCAL_MACHINE")
        return HKEY_LOCAL_MACHINE;
    if (r == u"HKEY_CURRENT_USER")
        return HKEY_CURRENT_USER;
    if (r == u"HKEY_CURRENT_CONFIG")
        return HKEY_CURRENT_CONFIG;
    if (r == u"HKEY_CLASSES_ROOT")
        return HKEY_CLASSES_ROOT;
    if (r == u"HKEY_USERS")
        return HKEY_USERS;
    return nullptr;
}

int32_t LeadingDecimal(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int64_t v = 0;
    bool any = false;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        any = true;
        v = v * 10 + (text[i++] - u'0');
        if (v > 0xFFFFFFFFLL)
            v = 0xFFFFFFFFLL;
    }
    if (!any)
        return 0;
    v = negative ? -v : v;
    return static_cast<int32_t>(static_cast<uint32_t>(v & 0xFFFFFFFF));
}

std::vector<unsigned char> HexPairsToBytes(const std::u16string& text)
{
    std::vector<unsigned char> out;
    int pending = -1;
    for (char16_t c : text) {
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0) {
            if (pending >= 0)
                out.push_back(static_cast<unsigned char>(pending));
            pending = -1;
            continue;
        }
        if (pending < 0)
            pending = d;
        else {
            out.push_back(static_cast<unsigned char>(pending * 16 + d));
            pending = -1;
        }
    }
    if (pending >= 0)
        out.push_back(static_cast<unsigned char>(pending));
    return out;
}

std::u16string BytesToHexPairs(const unsigned char* bytes, size_t size)
{
    static const char16_t digits[] = u"0123456789abcdef";
    std::u16string out;
    for (size_t i = 0; i < size; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

bool ReadRegistryValueText(const std::u16string& keyText, std::u16string& value, int32_t& type)
{
    value.clear();
    type = REG_NONE;
    KeyParts k;
    if (!Split(keyText, k))
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyEx(k.root, k.subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD t = 0, size = 0;
    bool ok = RegQueryValueEx(key, k.name.c_str(), nullptr, &t, nullptr, &size) == ERROR_SUCCESS;
    std::vector<unsigned char> data(size + 1, 0);
    ok = ok && RegQueryValueEx(key, k.name.c_str(), nullptr, &t, data.data(), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!ok)
        return false;
    type = static_cast<int32_t>(t);
    if (t == REG_SZ || t == REG_EXPAND_SZ) {
        std::string text(reinterpret_cast<const char*>(data.data()), size);
        const size_t nul = text.find('\0');
        if (nul != std::string::npos)
            text.resize(nul);
        value = Cp1252ToUtf16(text);
    }
    else if (t == REG_DWORD && size >= 4) {
        const uint32_t v = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
        const std::string s = std::to_string(static_cast<int32_t>(v));
        value.assign(s.begin(), s.end());
    }
    else
        value = BytesToHexPairs(data.data(), size);
    return true;
}

bool WriteRegistryValueBytes(const std::u16string& keyText, int32_t type, const std::vector<unsigned char>& bytes)
{
    KeyParts k;
    if (!Split(keyText, k))
        return false;
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(k.root, k.subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                       &disposition) != ERROR_SUCCESS)
        return false;
    const bool ok = RegSetValueEx(key, k.name.c_str(), 0, static_cast<DWORD>(type), bytes.data(),
                                  static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool WriteRegistryValueText(const std::u16string& keyText, int32_t type, const std::u16string& value)
{
    std::vector<unsigned char> bytes;
    if (type == static_cast<int32_t>(REG_SZ) || type == static_cast<int32_t>(REG_EXPAND_SZ) || type < 0) {
        const std::string text = Utf16ToCp1252(value);
        bytes.assign(text.begin(), text.end());
        bytes.push_back(0);
        if (type < 0)
            type = REG_SZ;
    }
    else if (type == static_cast<int32_t>(REG_DWORD)) {
        const uint32_t v = static_cast<uint32_t>(LeadingDecimal(value));
        bytes = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
                 static_cast<unsigned char>(v >> 24)};
    }
    else
        bytes = HexPairsToBytes(value);
    return WriteRegistryValueBytes(keyText, type, bytes);
}

bool DeleteRegistryValue(const std::u16string& keyText)
{
    KeyParts k;
    if (!Split(keyText, k))
        return false;
    HKEY key = nullptr;
    const LSTATUS open = RegOpenKeyEx(k.root, k.subKey.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (open == ERROR_FILE_NOT_FOUND)
        return true;
    if (open != ERROR_SUCCESS)
        return false;
    const LSTATUS r = RegDeleteValue(key, k.name.c_str());
    RegCloseKey(key);
    return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}
