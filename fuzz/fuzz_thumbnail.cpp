// The thumbnailer's reading of a document (.usi, first byte even) or a sketch (.qilo, odd):
// the preview block's picture stretched to a size the first byte also picks.
#include <string>

#include "FuzzTarget.h"
#include "ThumbTornvale/ThumbExtractor.h"
#include "ui/GdiObjects.h"

MIVO_FUZZ_TARGET(thumbnail)
{
    if (size == 0)
        return 0;
    const std::string path = mivofuzz::WriteScratchFile((data[0] & 1) ? "thumb.qilo" : "thumb.usi", data + 1, size - 1);
    CThumbExtractor x;
    x.Load(path.c_str());
    const int side = 1 + ((data[0] >> 1) & 0x7f);
    x.GetLocation(side, 129 - side, nullptr);
    CBitmap bitmap;
    x.Extract(bitmap);
    return 0;
}
