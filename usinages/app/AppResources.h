// The program's own resources: its strings, the start sound (WAVE 326), the splash picture
// (bitmap 668), its cursors and its icons, all made in code for this program.
#pragma once

#include <vector>

#include "base/wintypes.h"
#include "ui/Resources.h"

enum : UINT {
    IDS_SITE_ADDRESS = 240,
    IDS_HELP_FOLDER = 9000,
    IDR_START_SOUND = 326,
    IDB_SPLASH = 668,
    IDI_PROGRAM = 654,
};

// Registers whatever of them no other part of the program registered before.
void RegisterAppResources();
// The cursors of start-up, in their loading order (0 stands for the system arrow).
const std::vector<UINT>& AppCursorIds();
// The icons of start-up after icon 654, in their loading order.
const std::vector<UINT>& AppIconIds();
// The OK (a green tick) and Cancel (a red cross) icons of the edit pages, 16 x 16; the caller
// destroys them.
HICON MakeOkIcon();
HICON MakeCancelIcon();
// The transformation dialogs' "transform" (an arrow) and "copy" (two squares) images.
HICON MakeTransformIcon();
HICON MakeCopyIcon();
// The tabs dialog's type icons 572 (upright flanks) and 573 (sloped flanks), when missing.
void RegisterTabTypeIcons();
// The start sound: a short chime as a WAVE image (PCM, 16 bits, mono).
std::vector<unsigned char> MakeStartSound();
