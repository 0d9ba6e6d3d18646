// Enhanced metafiles (EMF) written with libUEMF: a header with its description and frame, the
// picture and the end record. The handle owns the file's bytes.
#pragma once

#include "base/wintypes.h"

class CBitmap;

struct EnhMetaFileObject;
typedef EnhMetaFileObject* HENHMETAFILE;

// A metafile of a reference device of 'devicePixels' pixels and 'deviceMillimetres'
// millimetres whose frame is 'frame' (hundredths of a millimetre) and whose description is
// 'description' (Windows-1252). The picture, when given, is copied at (0, 0) at its size
// (source copy); none leaves the picture empty. With a path the bytes are written there too;
// null when that file cannot be written (errno tells why).
HENHMETAFILE CreateEnhMetaFilePicture(LPCTSTR path, const RECT& frame, LPCTSTR description, const SIZE& devicePixels,
                                      const SIZE& deviceMillimetres, CBitmap* picture);
// The metafile's bytes: the size when buffer is null, else the bytes copied (at most size).
UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
