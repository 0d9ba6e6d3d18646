// File finding, folders, attributes and paths.
//
// Paths reach these functions as Windows-1252 text, written the Windows way
// (back-slashes, drive letters) or the POSIX way. They are turned into POSIX
// paths in UTF-8 before the file system sees them:
//   - "\" and "/" are both separators; a run of separators counts as one;
//   - a drive letter ("C:\data", "d:/x", "C:") stands for the user's home
//     folder ($HOME), whatever the letter;
//   - a name that does not exist as written is looked up without regard to
//     case, component by component, in its folder (Windows names are
//     case-insensitive); the exact name wins when both exist.
// Names coming back from the file system are converted from UTF-8 to
// Windows-1252; a character with no Windows-1252 byte becomes '?'.
#pragma once

#include <string>
#include <vector>

#include "base/CString.h"
#include "base/wintypes.h"

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// ---- paths -------------------------------------------------------------

// Lexical conversion only: separators, drive letter, Windows-1252 to UTF-8.
std::string ToPosixPath(const char* path);
// An absolute POSIX path with its empty, "." and ".." components taken out ("/" for the root);
// empty when the path is relative. Lexical only: links are not followed.
std::string LexicallyNormalAbsolute(const std::string& posix);
// ToPosixPath, then the case-insensitive look-up of every component that
// does not exist as written. Components that are found nowhere are kept as
// written, so the result also names files about to be created.
std::string ResolvePath(const char* path);
// A UTF-8 POSIX path from the file system, as Windows-1252 text.
CString PathFromPosix(const std::string& posix);

// The folder of the running executable, without a trailing separator.
CString GetProgramFolder();
// The user's home folder ($HOME, else the password database), no trailing separator.
CString GetHomeFolder();

// Pointer into path after its last separator ("\", "/" or the ":" of a drive).
const char* PathFindFileName(const char* path);
// Pointer to the last "." of the file name part, or to the terminating 0.
const char* PathFindExtension(const char* path);
BOOL PathFileExists(LPCTSTR path);

// ---- names ---------------------------------------------------------------

// Windows-1252 letters folded to upper case (ASCII, accented letters, Š Œ Ž Ÿ).
unsigned char FoldFileNameChar(unsigned char c);
bool FileNamesEqual(const char* a, const char* b);
// Case-insensitive match of a file name against a pattern of "*" (any run,
// empty included) and "?" (exactly one character). As on Windows, a pattern
// ending in ".*" also matches the name without any extension ("*.*" matches
// every name, "readme.*" matches "readme").
bool WildcardMatch(const char* name, const char* pattern);

// ---- attributes and file operations ------------------------------------

#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(0xFFFFFFFF))
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080

// INVALID_FILE_ATTRIBUTES when nothing is there. A file or folder whose owner
// has no write permission is read-only.
DWORD GetFileAttributes(LPCTSTR path);

// One folder; fails when it exists already or its parent is missing.
BOOL CreateDirectory(LPCTSTR path, void* securityAttributes = nullptr);
// The folder and every missing parent; true when the folder exists at the end.
BOOL CreateDirectoryTree(LPCTSTR path);
// Files only (not folders).
BOOL DeleteFile(LPCTSTR path);
// Copies through a temporary file in the target's folder that then replaces
// the target, so a failed copy never leaves a half file under the target name.
BOOL CopyFile(LPCTSTR existing, LPCTSTR target, BOOL failIfExists);
// Fails when the target exists (use CFile::Rename to replace).
BOOL MoveFile(LPCTSTR existing, LPCTSTR target);
// An existing file that is neither a regular file nor a folder (a device, a pipe): a writer
// writes into it in place, never renaming a file over it.
bool IsSpecialFile(LPCTSTR path);
// Writes the bytes into the temporary file "<path>.~new" and renames it over path, checking
// every write and the close: on failure the old file stays whole and nothing else is left.
// A special file is written in place.
BOOL WriteFileReplacing(LPCTSTR path, const std::string& bytes);

// The temporary folder ($TMPDIR when it is a folder, else /tmp) with a
// trailing separator. Returns the length written, or the size needed
// (terminating 0 included) when the buffer is too small.
DWORD GetTempPath(DWORD bufferLength, LPTSTR buffer);
// "<path>/<first three prefix characters><hex>.tmp" into out (MAX_PATH bytes).
// With unique 0 a new empty file of a name not yet used is created and its
// number returned; otherwise the name is only formed and unique returned.
// 0 on failure.
UINT GetTempFileName(LPCTSTR path, LPCTSTR prefix, UINT unique, LPTSTR out);
// Same rules as GetTempPath.
DWORD GetCurrentDirectory(DWORD bufferLength, LPTSTR buffer);

// Drive types. Every drive letter stands for the home folder, a fixed drive; a root
// without a drive letter ("\", "/") is the file system's root, fixed too.
#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6
UINT GetDriveType(LPCTSTR root);

// ---- finding files -----------------------------------------------------

class CFileFind {
public:
    CFileFind();
    ~CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Pattern: a folder and a name with "*" and "?" ("C:\fonts\*.fnc").
    // No pattern means "*.*" in the current folder. True when something matches;
    // FindNextFile then moves to the first match. Matches come in name order;
    // "." and ".." are listed when the pattern matches them, as on Windows.
    BOOL FindFile(LPCTSTR pattern = nullptr);
    // Moves to the next match; false when it moved to the last one (which is
    // still valid) or when there was none left.
    BOOL FindNextFile();
    void Close();

    CString GetFileName() const;   // "b.txt"
    CString GetFilePath() const;   // folder + "/" + name
    CString GetFileTitle() const;  // "b"
    CString GetRoot() const;       // the folder, with a trailing separator
    ULONGLONG GetLength() const;
    BOOL IsDirectory() const;
    BOOL IsReadOnly() const;
    BOOL IsDots() const;

private:
    struct Entry {
        CString name;
        ULONGLONG length;
        bool directory;
        bool readOnly;
    };
    const Entry* Current() const;

    CString m_root;
    std::vector<Entry> m_entries;
    int m_current = -1;
};
