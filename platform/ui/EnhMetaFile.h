// Enhanced metafiles (EMF) written with libUEMF: a header with its description and frame, the
// picture and the end record. The handle owns the file's bytes.
#pragma once

#include <memory>

#include "base/wintypes.h"
#include "ui/DC.h"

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

// A device context that records its drawing as vectors (lines, polygons, filled outlines,
// texts as outlines, pictures) into a new enhanced metafile.
class CMetaFileDC : public CDC {
public:
    CMetaFileDC();
    ~CMetaFileDC() override;
    // The reference device's size in pixels and millimetres from 'reference' (its HORZRES,
    // VERTRES, HORZSIZE, VERTSIZE); the frame in hundredths of a millimetre (none: the
    // reference device's whole area); the file at the path when one is given.
    BOOL CreateEnhanced(CDC* reference, LPCTSTR path, LPCRECT frame, LPCTSTR description);
    // The end of the recording: the metafile, null when its file could not be written.
    HENHMETAFILE CloseEnhanced();

    struct Recorder;

private:
    std::unique_ptr<Recorder> m_recorder;
};
