// Splitting paths into drive, folder, name and extension. Both separators count; a drive is
// a letter followed by ":".
#pragma once

#include "base/CString.h"

// Splits a path the way the C run-time's _splitpath does: drive ("C:"), folder
// (up to and with its last separator), name, and extension without its dot.
// Any pointer may be null.
void SplitPath(const char* path, CString* drive, CString* folder, CString* name, CString* extension);
// True when the path begins with a drive letter and ":".
bool PathHasDrive(const char* path);
