#include "VersionInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

template <typename T>
bool ReadAt(const std::string& b, uint64_t offset, T& out)
{
    if (offset > b.size() || b.size() - offset < sizeof(T))
        return false;
    std::memcpy(&out, b.data() + offset, sizeof(T));
    return true;
}

constexpr uint64_t kMaxFileSize = 1024ull * 1024 * 1024;

}  // namespace

bool FindElfSection(const std::string& b, const std::string& sectionName, std::string& contents)
{
    // ELF64 little-endian only: the platform's programs.
    if (b.size() < 64 || std::memcmp(b.data(), "\x7f" "ELF", 4) != 0 || b[4] != 2 || b[5] != 1)
        return false;
    uint64_t shoff = 0;
    uint16_t shentsize = 0, shnum = 0, shstrndx = 0;
    if (!ReadAt(b, 0x28, shoff) || !ReadAt(b, 0x3A, shentsize) || !ReadAt(b, 0x3C, shnum)
        || !ReadAt(b, 0x3E, shstrndx))
        return false;
    if (shentsize < 64 || shnum == 0 || shstrndx >= shnum)
        return false;
    auto header = [&](uint16_t i, uint32_t& name, uint64_t& off, uint64_t& size) {
        const uint64_t h = shoff + static_cast<uint64_t>(i) * shentsize;
        return ReadAt(b, h, name) && ReadAt(b, h + 0x18, off) && ReadAt(b, h + 0x20, size)
               && off <= b.size() && size <= b.size() - off;
    };
    uint32_t n;
    uint64_t strOff, strSize;
    if (!header(shstrndx, n, strOff, strSize))
        return false;
    for (uint16_t i = 0; i < shnum; ++i) {
        uint32_t nameOff;
        uint64_t off, size;
        if (!header(i, nameOff, off, size) || nameOff >= strSize)
            continue;
        const char* name = b.data() + strOff + nameOff;
        const size_t room = static_cast<size_t>(strSize - nameOff);
        if (strnlen(name, room) == sectionName.size() && std::memcmp(name, sectionName.data(), sectionName.size()) == 0) {
            contents = b.substr(static_cast<size_t>(off), static_cast<size_t>(size));
            return true;
        }
    }
    return false;
}

bool CVersionInfo::Load(const std::string& path)
{
    Free();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<uint64_t>(size) > kMaxFileSize)
        return false;
    in.seekg(0);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(bytes.data(), size))
        return false;
    std::string record;
    if (!FindElfSection(bytes, ".mivo_version", record))
        return false;
    std::map<std::string, std::string> values;
    size_t pos = 0;
    while (pos < record.size()) {
        size_t end = record.find('\0', pos);
        if (end == std::string::npos)
            end = record.size();
        const std::string entry = record.substr(pos, end - pos);
        const size_t eq = entry.find('=');
        if (eq != std::string::npos && eq > 0)
            values[entry.substr(0, eq)] = entry.substr(eq + 1);
        pos = end + 1;
    }
    auto t = values.find("Translation");
    if (t == values.end() || t->second.size() != 8)
        return false;
    char* endp = nullptr;
    const unsigned long translation = std::strtoul(t->second.c_str(), &endp, 16);
    if (!endp || *endp != '\0')
        return false;
    m_values = std::move(values);
    m_values.erase("Translation");
    m_translation = static_cast<uint32_t>(translation);
    m_loaded = true;
    return true;
}

void CVersionInfo::Free()
{
    m_values.clear();
    m_translation = 0;
    m_loaded = false;
}

std::string CVersionInfo::GetString(const std::string& name, uint32_t translation) const
{
    if (!m_loaded || (translation != 0 && translation != m_translation))
        return std::string();
    auto it = m_values.find(name);
    return it == m_values.end() ? std::string() : it->second;
}
