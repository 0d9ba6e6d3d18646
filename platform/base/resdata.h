// Binary resources (sounds, raw data) that the programs load by type and number, registered
// per module (null: the program) as string tables are. Look-ups search the resource module
// first (AfxGetResourceHandle), then the program.
#pragma once

#include <functional>
#include <vector>

#include "base/dynlib.h"
#include "base/wintypes.h"

// The bytes are made on the first look-up and kept.
using DataResourceMaker = std::function<std::vector<unsigned char>()>;
void RegisterDataResource(HMODULE module, LPCTSTR type, UINT id, DataResourceMaker make);
// Null when no module has the resource (or its maker gave no bytes).
const std::vector<unsigned char>* FindDataResource(LPCTSTR type, UINT id);
