// Folders and paths of the applications: where the configuration file and
// the data folder are, relative paths and the registry value that remembers
// the data folder. (The colour texts "RGB(r,g,b)" are in ParamLine.h.)
//
// Paths are Windows-1252 texts written either the Windows way ("C:\Mivo_DATAS",
// "\conf", ".\data") or the POSIX way ("/home/u/Mivo_DATAS"); the file layer
// (base/filesys.h) takes both and maps a drive letter to the user's home folder.
// A path starting with "/" is a complete POSIX path; one starting with "\" is
// relative to the root of a drive.
#pragma once

#include "base/CString.h"
#include "base/pathsplit.h"
#include "base/profile.h"
#include "base/wintypes.h"

// The drive of the running program; "C:" when its path has none (a POSIX
// path): the drive whose root the file layer maps to the user's home folder.
CString GetExecutableDrive();
// Removes one trailing "\" or "/".
void RemoveTrailingSeparator(CString& path);

// The user's application-data folder: $XDG_DATA_HOME, else ~/.local/share (else the user
// profile); made when missing. Without a trailing separator.
CString UserDataFolder();

// The data folder of a program installed under a prefix (its folder "<prefix>/lib/mivo"): the
// installation's data folder "<prefix>/share/<product>" ships read-only, so the user works in
// a copy of it, $XDG_DATA_HOME/<product>, made at the first start and given the files that a
// newer installation brings (the user's own files and changes stay). Empty when the program
// folder is no installation's, its data folder is missing or the copy cannot be made.
CString InstalledDataFolder(const char* product, const CString& programFolder);

bool AppFileExists(const char* path);
bool AppFolderExists(const char* path);

// Resolves path in place against the folder base (nothing when base is empty):
// a path that starts with "\" without a drive takes the base's drive in front;
// a complete path (a drive and a folder from its root, or a POSIX path) stays
// as it is; any other path loses a leading "./" or ".\" and goes behind the
// base folder. Trailing separators are removed from the result.
void ResolveRelativePath(const char* base, CString& path);
// Resolves the "\..\" (then "/../") steps of the folder and name: each step and the folder
// before it become one separator; a step at the very start stays. "\.\" and "/./" steps
// become one separator too, but the path is rewritten only when a ".." step was resolved.
void CollapseDotSteps(CString& path);

// Opens the sub-key and, only when it exists, writes the text as a string
// value. Returns the result of the opening (0 on success).
LONG WriteRegistryString(HKEY root, const char* subKey, const char* valueName, const char* text);
// The string value DirData of HKEY_CURRENT_USER\SOFTWARE\KALDO, blanks
// trimmed; empty when there is none.
CString ReadDataFolderRegistry();

// The data folder of a product when neither a configuration beside the
// program nor the registry tells it: "<drive>\<product>_DATAS" at the root of
// the program's drive when that folder exists; else the product's folder in
// the all-users profile (ALLUSERSPROFILE; without that variable, the user's copy
// of an installation's data folder (InstalledDataFolder), else the first
// folder of XDG_DATA_DIRS that holds a folder named after the product); else
// in the user profile (USERPROFILE); else the program's folder. One trailing
// separator removed.
CString FallbackDataFolder(const char* product);
// The data folder alone: the registry value DirData when it names an
// existing folder, else FallbackDataFolder. One trailing separator removed.
void FindDataFolder(const char* product, const char* configName, CString& dataFolder);
// The configuration file and the data folder: "<configName>.cfg" beside the
// program; else "conf\<configName>.cfg" beside the program, the program's
// folder being the data folder; else the data folder is DirData when that
// folder exists. Without a data folder yet, FallbackDataFolder. Without a
// configuration file found, "<data folder>\conf\<configName>.cfg". Never fails.
void FindConfigPaths(const char* product, const char* configName, CString& configPath, CString& dataFolder);
