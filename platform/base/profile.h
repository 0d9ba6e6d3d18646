// The registry and the application profile, kept in text files.
//
// Store: one file per maker key, in $XDG_CONFIG_HOME/mivo/registry/ (default
// ~/.config/mivo/registry/): the key "Software\KALDO" and all its sub-keys
// live in "software.kaldo.reg". A key outside "Software\<maker>" is kept in
// the file of its first level ("environment.reg"). Roots:
//   HKEY_CURRENT_USER   the store itself;
//   HKEY_LOCAL_MACHINE  the same store (one user, one installation: what the
//                       installer writes there the programs read back there);
//   HKEY_CLASSES_ROOT   HKEY_CURRENT_USER\Software\Classes;
//   HKEY_USERS, HKEY_CURRENT_CONFIG  files of their own ("users!...", "config!...").
// Key and value names compare without regard to ASCII case and keep the case
// they were created with. The 64-bit and 32-bit views are the same.
//
// Every call reads the file afresh. Every change takes an exclusive lock
// (flock on "<file>.lock"), re-reads the file, changes it and writes it to
// "<file>.tmp" in the same folder, syncs it and renames it over the file, so
// concurrent processes never lose each other's changes and a crash never
// leaves a half file. A file that exists but cannot be read is never
// overwritten (the change fails with ERROR_CANTREAD).
//
// File format (Windows-1252 text, LF line ends, CR LF accepted):
//   [Software\KALDO\Mivo\Settings]      a key
//   snap=dword:27                       a REG_DWORD value, decimal
//   WindowPos=sz:0,1,-1,-1              a REG_SZ value (without its 0)
//   Path=expand:%25HOME%25/x            a REG_EXPAND_SZ value
//   Blob=hex3:00ff10                    any other type: its number, hex bytes
//   @=sz:...                            the key's default (unnamed) value
// Names, key names and texts escape as %XX (two hex digits) every byte below
// 0x20, 0x7F and "%"; names also "=", "[", "]" and "@", key names "[" and
// "]". Lines starting with ";" are comments; lines that fit none of these
// forms are skipped.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef LONG LSTATUS;
typedef DWORD* LPDWORD;
typedef BYTE* LPBYTE;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x80000003u)))
#define HKEY_CURRENT_CONFIG (reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x80000005u)))

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0
#endif
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234
#endif
#ifndef ERROR_CANTOPEN
#define ERROR_CANTOPEN 1011
#endif
#ifndef ERROR_CANTREAD
#define ERROR_CANTREAD 1012
#endif
#ifndef ERROR_CANTWRITE
#define ERROR_CANTWRITE 1013
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018
#endif

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0x000F003Fu

// ---- registry -------------------------------------------------------------

// ERROR_FILE_NOT_FOUND when the key does not exist. A handle opened without
// KEY_SET_VALUE refuses changes of values (ERROR_ACCESS_DENIED), one opened
// without KEY_QUERY_VALUE refuses reads.
LSTATUS RegOpenKeyEx(HKEY key, LPCTSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Opens the key, creating it and every missing level.
LSTATUS RegCreateKeyEx(HKEY key, LPCTSTR subKey, DWORD reserved, LPTSTR keyClass, DWORD options,
                       REGSAM access, void* securityAttributes, PHKEY result, LPDWORD disposition);
LSTATUS RegCloseKey(HKEY key);
// Strings come back with their terminating 0 (counted in *dataSize). Without
// a buffer, *dataSize receives the size; with one too small, ERROR_MORE_DATA
// and the size needed.
LSTATUS RegQueryValueEx(HKEY key, LPCTSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                        LPDWORD dataSize);
// A string is taken up to its first 0 byte, whether dataSize counts the 0 or
// not; a REG_DWORD needs 4 bytes.
LSTATUS RegSetValueEx(HKEY key, LPCTSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                      DWORD dataSize);
LSTATUS RegDeleteValue(HKEY key, LPCTSTR valueName);
// Fails with ERROR_ACCESS_DENIED while the key has sub-keys.
LSTATUS RegDeleteKey(HKEY key, LPCTSTR subKey);
// The key, its values and all its sub-keys.
LSTATUS RegDeleteTree(HKEY key, LPCTSTR subKey);

// The store file that holds a key (for diagnostics and tests).
CString GetRegistryStoreFile(HKEY root, LPCTSTR subKey);

// Test hook: called once the temporary file of a change is written and
// synced, before it replaces the store file. Returning false abandons the
// change right there, as a crash at that moment would (the temporary stays;
// the call fails with ERROR_CANTWRITE). Null removes the hook.
typedef bool (*RegistryCommitHook)(const char* temporaryPath);
RegistryCommitHook SetRegistryCommitHook(RegistryCommitHook hook);

// ---- application profile -------------------------------------------------

// The maker key: profile values then live under
// HKEY_CURRENT_USER\Software\<maker>\<application name>\<section>.
// Until it is set, profile reads give their defaults and writes fail.
void SetRegistryKey(LPCTSTR maker);
LPCTSTR GetRegistryKeyName();
// The application name: the profile's sub-key and the caption of AfxMessageBox.
void AfxSetAppName(LPCTSTR name);
LPCTSTR AfxGetAppName();

// A REG_SZ or REG_EXPAND_SZ value, else the default (null: empty).
CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
// A REG_DWORD value, else the default.
UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
// A null entry deletes the whole section (with its sub-keys); a null value
// deletes the entry. TRUE on success.
BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
