// Zip extraction for the "unzip" file action (minizip). Entries are written only inside the
// output folder: a name that is absolute, holds a ".." part or a drive, or an entry that is a
// symbolic link, is refused, and so is a write that would pass through a symbolic link. The
// Unix permission bits of an entry (rwx of user, group, other, from the external attributes
// of an archive made on Unix) are kept; the DOS read-only bit clears the write bits.
#pragma once

#include <cstdint>
#include <string>

struct UnzipFileInfo {
    std::u16string fileName;  // as stored, "/" separators
    std::u16string comment;
    uint32_t versionMadeBy = 0, versionNeeded = 0, flag = 0, compressionMethod = 0;
    uint32_t dosDate = 0, crc = 0, compressedSize = 0, uncompressedSize = 0;
    uint32_t internalAttributes = 0, externalAttributes = 0;
    bool folder = false;
    bool symbolicLink = false;
};

class CUnzipper
{
public:
    CUnzipper() = default;
    explicit CUnzipper(const std::u16string& path) { OpenZip(path); }
    virtual ~CUnzipper() { CloseZip(); }
    CUnzipper(const CUnzipper&) = delete;
    CUnzipper& operator=(const CUnzipper&) = delete;

    bool OpenZip(const std::u16string& path);
    bool CloseZip();
    int GetFileCount() const;
    bool GetFileInfo(UnzipFileInfo& info) const;
    bool GotoFirstFile(const std::u16string& extension = std::u16string());
    bool GotoNextFile(const std::u16string& extension = std::u16string());
    // Extracts the current entry into the folder (the archive's path without its extension
    // when empty); with ignoreFilePath only the entry's file name is kept. False for an entry
    // refused (see above) or one that cannot be written; a partly written file is removed.
    bool UnzipFile(const std::u16string& folder = std::u16string(), bool ignoreFilePath = false);
    // The path UnzipFile wrote last (a folder entry: the folder).
    const std::string& GetLastTarget() const { return m_lastTarget; }
    const std::u16string& GetOutputFolder() const { return m_outputFolder; }
    static bool SetFileModTime(const std::string& path, uint32_t dosDateTime);
    // Whether an entry name may be written below the output folder.
    static bool IsSafeEntryName(const std::u16string& name);

private:
    void* m_zip = nullptr;
    bool m_empty = false;  // a well-formed archive without entries (minizip does not open it)
    std::u16string m_outputFolder;
    std::string m_lastTarget;
};

// Creates the folder and every missing level above it; true when it exists afterwards.
bool CreateFolder(const std::u16string& path);
// CreateFolder for the part of a file path before its last separator.
bool CreateFilePath(const std::u16string& path);
