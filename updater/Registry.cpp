#include "Registry.h"

#include "base/CString.h"

#include <cstring>

namespace {

std::string Ansi(const std::u16string& s)
{
    return Utf16ToCp1252(s);
}

}  // namespace

int CRegistry::Open(HKEY root, const std::u16string& subKey)
{
    Close();
    HKEY key = nullptr;
    m_error = RegOpenKeyEx(root, Ansi(subKey).c_str(), 0, KEY_ALL_ACCESS, &key);
    if (m_error != ERROR_SUCCESS) {
        m_type = 0;
        m_size = 0;
        return 0;
    }
    m_key = key;
    m_open = true;
    return 1;
}

bool CRegistry::Create(HKEY root, const std::u16string& subKey, DWORD options)
{
    Close();
    HKEY key = nullptr;
    DWORD disposition = 0;
    m_error = RegCreateKeyEx(root, Ansi(subKey).c_str(), 0, nullptr, options, KEY_ALL_ACCESS, nullptr,
                             &key, &disposition);
    m_type = 0;
    m_size = 0;
    if (m_error != ERROR_SUCCESS)
        return false;
    m_key = key;
    m_open = true;
    return true;
}

bool CRegistry::OpenKey(HKEY root, const std::u16string& subKey)
{
    m_keyPath = subKey;
    Close();
    HKEY key = nullptr;
    m_error = RegOpenKeyEx(root, Ansi(subKey).c_str(), 0, KEY_ALL_ACCESS, &key);
    m_type = 0;
    m_size = 0;
    if (m_error != ERROR_SUCCESS)
        return false;
    m_key = key;
    m_open = true;
    return true;
}

void CRegistry::Close()
{
    if (m_open) {
        RegCloseKey(m_key);
        m_open = false;
    }
}

LSTATUS CRegistry::WriteDword(const std::u16string& name, DWORD value)
{
    if (!m_open)
        return ERROR_INVALID_HANDLE;
    return RegSetValueEx(m_key, Ansi(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                         sizeof value);
}

bool CRegistry::WriteString(const std::u16string& name, const std::u16string& text)
{
    const std::string bytes = Ansi(text);
    m_type = REG_SZ;
    m_size = static_cast<DWORD>(bytes.size() + 1);
    if (!m_open) {
        m_error = ERROR_INVALID_HANDLE;
        return false;
    }
    m_error = RegSetValueEx(m_key, Ansi(name).c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(bytes.c_str()), m_size);
    return m_error == ERROR_SUCCESS;
}

bool CRegistry::WriteBinary(const std::u16string& name, const std::vector<unsigned char>& bytes)
{
    std::vector<unsigned char> data(4 + bytes.size());
    const uint32_t count = static_cast<uint32_t>(bytes.size());
    std::memcpy(data.data(), &count, 4);
    if (!bytes.empty())
        std::memcpy(data.data() + 4, bytes.data(), bytes.size());
    m_type = REG_BINARY;
    m_size = static_cast<DWORD>(data.size());
    if (!m_open) {
        m_error = ERROR_INVALID_HANDLE;
        return false;
    }
    m_error = RegSetValueEx(m_key, Ansi(name).c_str(), 0, REG_BINARY, data.data(), m_size);
    return m_error == ERROR_SUCCESS;
}

int CRegistry::ReadString(const std::u16string& name, std::u16string& text)
{
    if (!m_open) {
        m_error = ERROR_INVALID_HANDLE;
        return 0;
    }
    BYTE buffer[200];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    m_error = RegQueryValueEx(m_key, Ansi(name).c_str(), nullptr, &type, buffer, &size);
    m_type = type;
    m_size = size;
    if (m_error != ERROR_SUCCESS)
        return 0;
    const size_t len = strnlen(reinterpret_cast<const char*>(buffer), size);
    text = Cp1252ToUtf16(std::string_view(reinterpret_cast<const char*>(buffer), len));
    return 1;
}
