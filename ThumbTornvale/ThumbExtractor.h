// The thumbnail of a machining document (.usi) or a sketch (.qilo): the picture of the file's
// preview block stretched to the asked size. The desktop's thumbnail service runs it through
// the mivo-thumbnailer program (ThumbnailerMain.cpp).
#pragma once

#include <string>

#include "base/hresult.h"
#include "base/wintypes.h"

class CBitmap;

#ifndef E_PENDING
#define E_PENDING (static_cast<HRESULT>(0x8000000Au))
#endif

// The extraction flag that asks for the picture later, off the caller's thread.
enum : DWORD { IEIFLAG_ASYNC = 0x0001 };

// Pieces of the file searched for the block line, and their greatest length.
inline constexpr int kThumbPieces = 31;
inline constexpr int kThumbPieceLength = 1022;

// True when the path's extension (lower-cased) begins with ".usi" or ".qilo".
bool IsThumbnailExtension(const char* path);

class CThumbExtractor {
public:
    // Keeps the file's path (a file system path); S_FALSE when its extension is handled,
    // S_OK when it is not (both success codes, as the shell takes them).
    HRESULT Load(const char* path);
    // Keeps the asked width and height; E_PENDING when the flags ask for the picture later
    // (IEIFLAG_ASYNC), else S_OK. The flags are left as they are.
    HRESULT GetLocation(int width, int height, const DWORD* flags);
    // The picture of the preview block stretched to the asked size (aspect not kept) into
    // 'bitmap'. S_FALSE without a bitmap for an extension not handled or a file that cannot
    // be opened; S_OK otherwise, with no bitmap when the file holds no valid preview.
    HRESULT Extract(CBitmap& bitmap);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    const std::string& Path() const { return m_Path; }

private:
    int m_Width = 0;
    int m_Height = 0;
    std::string m_Path;
};
