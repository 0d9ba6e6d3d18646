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

// Decodes a picture held in memory (the format found from its content: PNG, JPEG, BMP, GIF...)
// into a new bitmap. FALSE (the bitmap untouched) when the bytes are no picture the codecs
// read, or a picture of more than 'maxPixels' pixels.
BOOL DecodeImageBytes(const void* bytes, size_t size, CBitmap& bitmap, long long maxPixels = 64LL << 20);
// The same for a picture file.
BOOL LoadImageFile(const char* path, CBitmap& bitmap, long long maxPixels = 64LL << 20);
