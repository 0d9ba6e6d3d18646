// The program's file type for the desktop: a desktop entry that opens ".usi" documents with
// Mivo and a shared-MIME-info type for them, with their icons, in the user's data folder.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"

typedef struct HICON__* HICON;

inline constexpr const char* kMivoMimeType = "application/x-mivo-document";

// The desktop entry's text for the program's path (quoted in its command line).
CString DesktopEntryText(const CString& programPath);
// The MIME type's text (shared-MIME-info package format).
CString MimeTypeText();

// Writes "<dataHome>/applications/mivo.desktop", "<dataHome>/mime/packages/mivo.xml" and the
// icon (as "mivo" and as the type's icon, 32 pixels), each only when its text differs from
// what is there; when something changed, starts the desktop's database updaters without
// waiting. True when every file is as it should be.
bool RegisterShellFileTypes(const CString& dataHome, const CString& programPath, HICON icon);
