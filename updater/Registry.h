// A registry key of the updater's installation engine, over the platform's registry store.
#pragma once

#include "base/profile.h"

#include <string>
#include <vector>

class CRegistry
{
public:
    explicit CRegistry(HKEY root = HKEY_CURRENT_USER) : m_key(root) {}
    virtual ~CRegistry() { Close(); }
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // 1 on success; 0 with the error code kept.
    int Open(HKEY root, const std::u16string& subKey);
    bool Create(HKEY root, const std::u16string& subKey, DWORD options);
    bool OpenKey(HKEY root, const std::u16string& subKey);
    void Close();

    LSTATUS WriteDword(const std::u16string& name, DWORD value);
    bool WriteString(const std::u16string& name, const std::u16string& text);
    // The archive form of a byte array: its element count (32-bit) then its bytes.
    bool WriteBinary(const std::u16string& name, const std::vector<unsigned char>& bytes);
    // At most 200 bytes; 1 on success, 0 leaving text unchanged.
    int ReadString(const std::u16string& name, std::u16string& text);

    LSTATUS GetLastError() const { return m_error; }
    DWORD GetType() const { return m_type; }
    DWORD GetSize() const { return m_size; }
    const std::u16string& GetKeyPath() const { return m_keyPath; }

private:
    HKEY m_key;
    bool m_open = false;
    LSTATUS m_error = 0;
    DWORD m_type = 0;
    DWORD m_size = 0;
    std::u16string m_keyPath;
};
