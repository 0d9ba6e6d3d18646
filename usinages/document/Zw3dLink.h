// The link to the outside CAD converter (ZW3D with this system's add-in): its installation,
// the formats it converts, and one conversion over its pipe.
#pragma once

#include <vector>

#include "base/CString.h"
#include "base/wintypes.h"

// The installation folder from the settings store (three keys of the machine's store); empty
// when any of them is missing.
CString GetZw3dInstallFolder();
// The folder is set and holds the add-in ("apilibs\ZW3DTornvale.dll", joined as it stands).
bool IsZw3dUsable(const CString& folder);
// The filter entries of the converter's formats, each beginning with "|".
CString Zw3dFilterText();
// The extensions (without their dot) that the entries list.
const std::vector<CString>& Zw3dExtensions();
// True when the extension (without its dot) is one of them, compared without case.
bool IsZw3dExtension(const CString& ext);
// The Open dialog's filter: string 402, with the converter's entries before its last one
// when the converter is usable.
CString OpenFilterWithZw3d(const CString& filter, const CString& folder);

// The time limits of a conversion (milliseconds): the add-in's connection, then each message.
struct CZw3dLimits {
    DWORD connectMs = 120000;
    DWORD answerMs = 600000;
};
CZw3dLimits& Zw3dLimits();

enum {
    ZW3D_OK = 0,
    ZW3D_FAILED = 1,     // a step failed: nothing to open, nothing said
    ZW3D_TIMED_OUT = 2,  // the converter did not answer in time (the caller says so)
};

// Converts the model: the request "source|folder\name.usi" and a NUL in one message, the
// answered path into answer. The converter is started remotely when its window is there (and
// left running), else started and, after the answer, ended by its own process id.
int Zw3dConvert(const CString& source, const CString& workingFolder, const CString& installFolder, CString& answer);
