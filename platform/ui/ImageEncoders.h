// The installed image encoders (the GDI+ list): Qt's image writers for BMP, JPEG, TIFF and
// PNG, giflib for GIF. An encoder writes a bitmap into a file of its format.
#pragma once

#include <vector>

#include "base/CString.h"
#include "base/wintypes.h"

class CBitmap;

// An encoder's identifier: which writer it is.
struct CLSID {
    UINT writer = 0;
};

struct ImageCodecInfo {
    CLSID Clsid;
    CString MimeType;            // "image/bmp"...
    CString FormatDescription;   // "BMP"...
    CString FilenameExtension;   // "*.BMP;*.DIB;*.RLE"...
};

// The encoders present, in the order BMP, JPEG, GIF, TIFF, PNG; FALSE when the list cannot be
// read (the toolkit has not started).
BOOL GetImageEncoders(std::vector<ImageCodecInfo>* encoders);
// Writes the bitmap into the file at the path with the encoder; FALSE when the encoder is not
// installed or the file could not be written (no file is left then).
BOOL SaveBitmapWithEncoder(CBitmap* bitmap, LPCTSTR path, const CLSID& encoder);

// Tests: the MIME types of the encoders that are taken as not installed.
void SetMissingImageEncoders(const std::vector<CString>& mimeTypes);
