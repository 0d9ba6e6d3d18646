// INI files read and written with the private-profile rules, and the locked replacement of a
// file that the registry store (base/profile.h) also uses.
#pragma once

#include "base/profile.h"

#include <functional>
#include <string>

// ---- private profile (INI files) ------------------------------------------
//
// Sections and keys compare without regard to ASCII case. A file that begins with FF FE is
// UTF-16LE, else UTF-8 when its bytes are valid UTF-8, else Windows-1252; a written file
// keeps UTF-16LE when it was so and is UTF-8 otherwise, lines ended by CR LF. A change
// takes the lock "<file>.lock", re-reads the file and replaces it by a temporary file and a
// rename, so a crash never leaves half a file; a file that exists but cannot be read is never
// overwritten.

// The value (blanks around it removed, one pair of enclosing quotes removed) cut to
// size - 1 characters, or the default; a missing file is no error. The number of characters
// placed in the buffer (always 0-terminated when size > 0).
DWORD GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                               char16_t* buffer, DWORD size, const char* file);
// Writes key=value under the section, creating the file and the section as needed. A null
// value deletes the key, a null key the whole section. TRUE on success.
BOOL WritePrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* value,
                                const char* file);

// Reads the file, lets change edit its bytes and replaces it when change sets dirty, under
// the file's lock (the registry store's path). exists tells change whether the file was there.
// ERROR_CANTREAD when the file exists but cannot be read.
LSTATUS ModifyFileLocked(const std::string& file,
                         const std::function<LSTATUS(std::string& bytes, bool exists, bool& dirty)>& change);
