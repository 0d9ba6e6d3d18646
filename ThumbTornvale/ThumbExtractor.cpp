/*
 * Turns the preview stored in a file into a bitmap of the requested size, in calls that share the
 * object's fields. Load keeps the path and GetLocation the width and height; Extract reads all
 * three, so it comes last. While either dimension is zero or less, Extract yields no bitmap.
 */
#include "ThumbTornvale/ThumbExtractor.h"

#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "base/CString.h"
#include "base/pathsplit.h"
#include "base/previewblock.h"
#include "cad_io/FileTypes.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/ImageIO.h"

// The kinds of files that hold a preview block are those of the suite's table of file kinds.
bool IsThumbnailExtension(const char* path) { return IsPreviewExtension(path); }

HRESULT CThumbExtractor::Load(const char* path)
{
    m_Path = path ? path : "";
    return IsThumbnailExtension(m_Path.c_str()) ? S_FALSE : S_OK;
}

HRESULT CThumbExtractor::GetLocation(int width, int height, const DWORD* flags)
{
    m_Width = width;
    m_Height = height;
    return flags && (*flags & IEIFLAG_ASYNC) ? E_PENDING : S_OK;
}

HRESULT CThumbExtractor::Extract(CBitmap& bitmap)
{
    // Drops any earlier picture first, so no early return below leaves a stale one with the
    // caller.
    bitmap.DeleteObject();
    if (!IsThumbnailExtension(m_Path.c_str()))
        return S_FALSE;
    // A file that cannot be opened is told apart from one without a preview.
    const int fd = ::open(m_Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The descriptor only probes that the file opens; O_NONBLOCK keeps that open from waiting on a
    // FIFO that has no writer.
    if (fd < 0)
        return S_FALSE;
    ::close(fd);
    std::vector<unsigned char> bytes;
    if (!ReadPreviewBlockImage(m_Path, kThumbPieceLength, bytes))
        return S_OK;
    CBitmap picture;
    if (!DecodeImageBytes(bytes.data(), bytes.size(), picture))
        return S_OK;
    BITMAP bm{};
    if (!picture.GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 || m_Width <= 0 || m_Height <= 0)
        return S_OK;
    CBitmap thumb;
    if (!thumb.CreateBitmap(m_Width, m_Height, 1, 32, nullptr))
        return S_OK;
    CDC src, dst;
    if (!src.CreateCompatibleDC(nullptr) || !dst.CreateCompatibleDC(nullptr))
        return S_OK;
    CBitmap* oldSrc = src.SelectObject(&picture);
    CBitmap* oldDst = dst.SelectObject(&thumb);
    dst.SetStretchBltMode(HALFTONE);
    const BOOL drawn = dst.StretchBlt(0, 0, m_Width, m_Height, &src, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    // Both bitmaps are deselected before the contexts go away and before thumb gives up its
    // handle.
    dst.SelectObject(oldDst);
    src.SelectObject(oldSrc);
    // Detach passes ownership on, so thumb's destructor does not delete the caller's bitmap.
    if (drawn)
        bitmap.Attach(thumb.Detach());
    return S_OK;
}
