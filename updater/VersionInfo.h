// Version texts of an executable or library file. ELF files carry no version resource: the
// project's programs carry a record in the ELF section ".mivo_version" instead (see
// VersionRecord.cpp): "Translation=<8 hex digits>" then "Name=Value" entries, each ended by
// a zero byte. A file without the record gives empty texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class CVersionInfo
{
public:
    ~CVersionInfo() { Free(); }

    // True when the file carries a version record with a translation; the data is kept.
    bool Load(const std::string& path);
    void Free();
    // The named entry of the given translation (language * 65536 + code page), or of the
    // kept one when 0 is given; empty when nothing was loaded or the entry is absent.
    std::string GetString(const std::string& name, uint32_t translation = 0) const;
    uint32_t GetTranslation() const { return m_translation; }

    std::string GetFileVersion() const { return GetString("FileVersion"); }
    std::string GetInternalName() const { return GetString("InternalName"); }
    std::string GetCompanyName() const { return GetString("CompanyName"); }
    std::string GetLegalCopyright() const { return GetString("LegalCopyright"); }
    std::string GetProductName() const { return GetString("ProductName"); }

private:
    std::map<std::string, std::string> m_values;
    uint32_t m_translation = 0;
    bool m_loaded = false;
};

// The section's contents found in an ELF file's bytes; false when absent or the file is no
// well-formed ELF file.
bool FindElfSection(const std::string& bytes, const std::string& sectionName, std::string& contents);
