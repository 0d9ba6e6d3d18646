// The installed version of each section of the update, kept in "sections_<application>.xml"
// in the updater folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

class CSectionsFile
{
public:
    static constexpr int kCapacity = 1024;
    static CSectionsFile& Instance();

    // Adds the file's entries to those held; a missing or unparsable file adds nothing.
    void Read(const std::string& path);
    // Replaces the file from the entries, when there is at least one.
    bool Write(const std::string& path) const;
    std::u16string GetSectionVersion(const std::u16string& name) const;
    void SetSectionVersion(const std::u16string& name, const std::u16string& version);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    std::pair<std::u16string, std::u16string> GetAt(int index) const;
    void Clear() { m_entries.clear(); }

    // "sections_<name>.xml"; empty for a name that is no plain file name.
    static std::string FileName(const std::u16string& appName);

private:
    std::vector<std::pair<std::u16string, std::u16string>> m_entries;
};
