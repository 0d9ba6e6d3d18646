// PNG encoding of bitmaps (the GDI+ encoder's part that the programs use).
#pragma once

#include "base/wintypes.h"

class CBitmap;
class CFile;

// Writes the bitmap as a PNG image at the file's position (a memory file or a disk file).
BOOL SaveBitmapPng(CBitmap* bitmap, CFile& out);
BOOL SaveBitmapPng(CBitmap* bitmap, const char* path);
