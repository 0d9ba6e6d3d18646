// The sketcher's file type for the desktop: its desktop entry (open and print commands) and
// the shared-MIME-info type of .qilo files, the one Mivo's thumbnailer entry names.
#pragma once

#include "base/CString.h"

inline constexpr const char* kQuilloSketchMimeType = "application/x-quillo-sketch";

// The desktop entry's text for the program's path.
std::string QuilloDesktopEntryText(const CString& programPath);
// The MIME type's text (shared-MIME-info package format).
std::string QuilloMimeTypeText();
// Writes "<dataHome>/applications/quillo.desktop" and "<dataHome>/mime/packages/
// quillo-document.xml"; true when both are written.
bool RegisterQuilloDocumentType(const CString& dataHome, const CString& programPath);
