#include "base/pathsplit.h"

#include <string>

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
} // namespace

void SplitPath(const char* pathIn, CString* drive, CString* folder, CString* name, CString* extension)
{
    const std::string path = pathIn ? pathIn : "";
    size_t start = 0;
    std::string d;
    if (PathHasDrive(path.c_str())) {
        d = path.substr(0, 2);
        start = 2;
    }
    size_t lastSep = std::string::npos;
    for (size_t i = start; i < path.size(); ++i)
        if (IsSeparator(path[i]))
            lastSep = i;
    const size_t nameStart = lastSep == std::string::npos ? start : lastSep + 1;
    const std::string f = path.substr(start, nameStart - start);
    const std::string file = path.substr(nameStart);
    const size_t dot = file.rfind('.');
    if (drive)
        *drive = d;
    if (folder)
        *folder = f;
    if (name)
        *name = dot == std::string::npos ? file : file.substr(0, dot);
    if (extension)
        *extension = dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

bool PathHasDrive(const char* path)
{
    if (!path)
        return false;
    const unsigned char c = static_cast<unsigned char>(path[0]);
    return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':';
}
