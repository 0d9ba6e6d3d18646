// The program's file types for the desktop: a desktop entry that opens ".usi" documents with
// Mivo, shared-MIME-info types for them and for sketches (".qilo"), with their icons, and the
// thumbnailer entry that shows their stored previews, in the user's data folder.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"

typedef struct HICON__* HICON;

inline constexpr const char* kMivoMimeType = "application/x-mivo-document";
inline constexpr const char* kQuilloMimeType = "application/x-quillo-sketch";

// The desktop entry's text for the program's path (quoted in its command line).
CString DesktopEntryText(const CString& programPath);
// The MIME types' text (shared-MIME-info package format).
CString MimeTypeText();
// The thumbnailer program beside the program ("mivo-thumbnailer" in its folder).
CString ThumbnailerPath(const CString& programPath);
// The desktop's thumbnailer entry of the documents' types for that thumbnailer.
CString ThumbnailerEntryText(const CString& thumbnailerPath);

// Writes "<dataHome>/applications/mivo.desktop", "<dataHome>/mime/packages/mivo.xml",
// "<dataHome>/thumbnailers/mivo.thumbnailer" and the icon (as "mivo" and as the type's icon, 32 pixels), each only when its text differs from
// what is there; when something changed, starts the desktop's database updaters without
// waiting. True when every file is as it should be.
bool RegisterShellFileTypes(const CString& dataHome, const CString& programPath, HICON icon);
