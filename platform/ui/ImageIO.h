// PNG encoding of bitmaps and the decoding of picture files (the GDI+ and ATL image parts
// that the programs use).
#pragma once

#include <vector>

#include "base/wintypes.h"

class CBitmap;
class CFile;

// Writes the bitmap as a PNG image at the file's position (a memory file or a disk file).
BOOL SaveBitmapPng(CBitmap* bitmap, CFile& out);
BOOL SaveBitmapPng(CBitmap* bitmap, const char* path);

// Reads a picture file (BMP, GIF, JPEG, PNG, TIFF: whatever the image codecs read) into
// 32-bit pixels blue, green, red, alpha, bottom row first, width * 4 bytes a row. FALSE
// (nothing changed) when the file does not decode.
BOOL LoadImagePixels(const char* path, int* width, int* height, std::vector<unsigned char>* bgra);
