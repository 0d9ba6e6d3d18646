// The updater's file helpers: sizes, folder walks, version, date and digest texts of files,
// registry path parts, credential variables and version comparison. Paths take "\" or "/".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CFileFunctions
{
public:
    static CFileFunctions& Instance();

    int32_t GetFileSize(const std::u16string& path) const;
    int64_t GetFolderSize(const std::u16string& folder, bool withSubfolders) const;
    int32_t CountFiles(const std::u16string& folder, bool withSubfolders) const;
    bool CreateFolderTree(const std::u16string& path) const;
    // Empties the folder (subfolders always go; symbolic links are removed, never followed)
    // and removes it too when removeFolder is set.
    void DeleteFolder(const std::u16string& folder, bool removeFolder) const;
    std::u16string GetFileVersion(const std::u16string& path) const;
    std::u16string GetFileDate(const std::u16string& path) const;
    std::u16string GetFileDateTime(const std::u16string& path) const;
    std::u16string GetFileHash(const std::u16string& path) const;
    static std::u16string GetRegistryRoot(const std::u16string& path);
    static std::u16string GetRegistrySubKey(const std::u16string& path);
    static std::u16string GetRegistryValueName(const std::u16string& path);
    // With the credentials of the updater settings.
    std::u16string ExpandCredentials(const std::u16string& text) const;
    static std::u16string FindVersionSeparator(const std::u16string& version);
    static int CompareVersions(const std::u16string& first, const std::u16string& second);

    // Whether the program of the path runs (its file name, without regard to case).
    bool IsApplicationRunning(const std::u16string& programPath) const;
    // True when the program does not run or has closed. A running program is asked to close
    // and waited for up to waitMs; when it still runs, it is ended only when forceAllowed says
    // so (an explicit "End now" of the user), else false.
    bool EnsureApplicationClosed(const std::u16string& appName, const std::u16string& programPath, int waitMs,
                                 const std::function<bool(const std::u16string&)>& forceAllowed) const;
};

// The four credential variables replaced by the given values.
std::u16string ExpandCredentials(const std::u16string& text, const std::u16string& ftpUser,
                                 const std::u16string& ftpPassword, const std::u16string& httpUser,
                                 const std::u16string& httpPassword);

// "Tool (x86)" -> "Tool": cut at the last "(" and trailing blanks removed.
std::u16string RemoveBracketedSuffix(const std::u16string& text);

class CTemporaryFiles
{
public:
    static constexpr int kCapacity = 1024;
    static CTemporaryFiles& Instance();
    // False when the list is full (the path is not recorded).
    bool Add(const std::u16string& path);
    void DeleteAll();
    int GetCount() const { return static_cast<int>(m_paths.size()); }
    const std::u16string& GetAt(int index) const { return m_paths[static_cast<size_t>(index)]; }

private:
    std::vector<std::u16string> m_paths;
};
