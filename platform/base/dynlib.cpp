/*
 * Wraps dlopen, dlsym and dlclose in Win32-shaped calls that report failure by a null or FALSE
 * result plus a text kept per thread. LoadLibrary, GetProcAddress and FreeLibrary each overwrite
 * that text and clear it on success, so it must be read before the next of these calls on the same
 * thread. The module path functions leave it alone.
 */
#include "base/dynlib.h"

#include "base/filesys.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <unistd.h>

namespace {
thread_local std::string t_lastError;

void SetError(const char* what)
{
    t_lastError = what ? what : "";
}
}  // namespace

CString GetLastErrorText()
{
    return CString(t_lastError);
}

void SetLastErrorText(const CString& text)
{
    t_lastError = text.str();
}

namespace {
void (*g_loadObserver)(LPCTSTR) = nullptr;
}

void SetLoadLibraryObserver(void (*observer)(LPCTSTR)) { g_loadObserver = observer; }

HMODULE LoadLibrary(LPCTSTR path)
{
    // Runs before the path is checked, so the observer also gets null and empty paths.
    if (g_loadObserver)
        g_loadObserver(path);
    if (!path || !*path) {
        SetError("LoadLibrary: empty path");
        return nullptr;
    }
    // A path goes through the file layer (separators, drive, case); a bare name is
    // looked up by the loader.
    std::string p = std::strpbrk(path, "/\\:") ? ResolvePath(path) : std::string(path);
    dlerror();
    void* h = dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        SetError(e ? e : "LoadLibrary: unknown error");
        return nullptr;
    }
    SetError("");
    return static_cast<HMODULE>(h);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!module || !name) {
        SetError("GetProcAddress: null module or name");
        return nullptr;
    }
    // Drops any older message, so that the dlerror call after dlsym can only report this lookup.
    dlerror();
    void* sym = dlsym(module, name);
    const char* e = dlerror();
    if (e || !sym) {
        SetError(e ? e : "GetProcAddress: symbol is null");
        return nullptr;
    }
    SetError("");
    FARPROC f;
    static_assert(sizeof(f) == sizeof(sym));
    // Copies the bits of the pointer, since C++ does not guarantee a cast from an object pointer
    // to a function pointer.
    std::memcpy(&f, &sym, sizeof(f));
    return f;
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module) {
        SetError("FreeLibrary: null module");
        return FALSE;
    }
    if (dlclose(module) != 0) {
        const char* e = dlerror();
        SetError(e ? e : "FreeLibrary: unknown error");
        return FALSE;
    }
    SetError("");
    return TRUE;
}

CString GetModuleFilePath(HMODULE module)
{
    if (!module) {
        char buf[PATH_MAX + 1];
        // readlink writes no terminating 0, so the text is built from the returned count.
        const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
        if (n <= 0)
            return CString();
        return CString(buf, static_cast<int>(n));
    }
    struct link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name)
        return CString();
    char resolved[PATH_MAX];
    if (realpath(map->l_name, resolved))
        return CString(resolved);
    return CString(map->l_name);
}

DWORD GetModuleFileName(HMODULE module, LPTSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    const CString path = GetModuleFilePath(module);
    if (path.IsEmpty()) {
        buffer[0] = 0;
        return 0;
    }
    const DWORD len = static_cast<DWORD>(path.GetLength());
    // The 0 byte needs room too: a 10-byte path with size 10 is cut to 9 bytes and returns 10,
    // while size 11 takes it whole.
    if (len >= size) {
        std::memcpy(buffer, path.GetString(), size - 1);
        buffer[size - 1] = 0;
        return size;
    }
    std::memcpy(buffer, path.GetString(), len + 1);
    return len;
}

HMODULE GetModuleHandleOfAddress(const void* address)
{
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fname)
        return nullptr;
    // The executable itself.
    void* self = dlopen(nullptr, RTLD_LAZY);
    // RTLD_NOLOAD gives a handle only for a library that is already loaded. It is the same handle
    // an earlier dlopen gave, which makes the comparison with self meaningful.
    void* byName = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (self)
        dlclose(self);
    if (!byName)
        return nullptr;
    // The library stays loaded through its own references; dropping the one
    // taken here keeps the reference count as it was.
    dlclose(byName);
    if (byName == self)
        return nullptr;
    return static_cast<HMODULE>(byName);
}
