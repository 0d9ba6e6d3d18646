// The system clipboard as the programs use it: opened for a window, emptied, given data in a
// format, closed. Plain text goes out as the text's own 8-bit bytes and as text; an enhanced
// metafile as its bytes under "image/emf". A hook lets tests make a step fail.
#pragma once

#include <string>
#include <vector>

#include "base/wintypes.h"
#include "ui/EnhMetaFile.h"
#include "ui/winmsg.h"

enum : UINT { CF_TEXT = 1, CF_ENHMETAFILE = 14 };

// FALSE when the clipboard is already open or there is no clipboard (no toolkit application).
BOOL OpenClipboard(HWND owner);
// Only while open: takes every format away.
BOOL EmptyClipboard();
// Only while open: the text's bytes up to its first zero byte (or all 'size' bytes without
// one), Windows-1252.
BOOL SetClipboardText(const char* text, size_t size);
// Only while open: a copy of the metafile's bytes; the caller keeps its handle.
BOOL SetClipboardEnhMetaFile(HENHMETAFILE metafile);
BOOL CloseClipboard();

// What the clipboard holds: FALSE when it has no data of that kind.
BOOL GetClipboardText(std::string* text);
BOOL GetClipboardEnhMetaFileBytes(std::vector<BYTE>* bytes);

// Asked before each step; a FALSE answer makes the step fail. Returns the previous hook.
enum class ClipboardStep { Open, Empty, SetData, Close };
typedef BOOL (*ClipboardHook)(ClipboardStep step);
ClipboardHook SetClipboardHook(ClipboardHook hook);
