// Image lists: rows of equal pictures with transparency, drawn plainly, blended, cut or with
// an overlay.
#pragma once

#include "ui/DC.h"
#include "ui/Resources.h"

#include <memory>

struct HIMAGELIST__;
typedef HIMAGELIST__* HIMAGELIST;

enum : UINT {
    ILC_MASK = 0x1, ILC_COLOR = 0x0, ILC_COLORDDB = 0xFE, ILC_COLOR4 = 0x4, ILC_COLOR8 = 0x8,
    ILC_COLOR16 = 0x10, ILC_COLOR24 = 0x18, ILC_COLOR32 = 0x20
};
enum : UINT {
    ILD_NORMAL = 0x0, ILD_TRANSPARENT = 0x1, ILD_MASK = 0x10, ILD_IMAGE = 0x20, ILD_BLEND25 = 0x2,
    ILD_BLEND50 = 0x4, ILD_OVERLAYMASK = 0xF00, ILD_SELECTED = ILD_BLEND50, ILD_FOCUS = ILD_BLEND25,
    ILD_BLEND = ILD_BLEND50
};
constexpr UINT INDEXTOOVERLAYMASK(UINT i) { return i << 8; }
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

struct IMAGEINFO
{
    HBITMAP hbmImage;
    HBITMAP hbmMask;
    int Unused1;
    int Unused2;
    RECT rcImage;
};

class CImageList
{
public:
    CImageList();
    virtual ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    HIMAGELIST m_hImageList = nullptr;
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    // The object of a handle (a lasting wrapper when the list has none).
    static CImageList* FromHandle(HIMAGELIST list);

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // From a bitmap resource cut into pictures cx wide; the mask colour is transparent.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    BOOL DeleteImageList();
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();

    int GetImageCount() const;
    BOOL GetImageInfo(int index, IMAGEINFO* info) const;
    BOOL GetIconSize(int* cx, int* cy) const;
    // Appends the pictures of a bitmap (its width cut into cx-wide pictures); pixels of the
    // mask colour are transparent. Answers the index of the first one, -1 on failure.
    int Add(CBitmap* bitmap, COLORREF mask);
    int Add(CBitmap* bitmap, CBitmap* maskBitmap);
    int Add(HICON icon);
    BOOL Replace(int index, CBitmap* bitmap, CBitmap* maskBitmap);
    int Replace(int index, HICON icon);
    BOOL Remove(int index);
    // Copies picture 'from' of another list into picture 'to' of this one (or appends it
    // when 'to' is the count); answers the index written, -1 on failure.
    int CopyFrom(const CImageList& source, int from, int to);
    BOOL SetOverlayImage(int image, int overlay);
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const;
    // ILD_BLEND50 / ILD_BLEND25 blend the picture with the highlight colour; an overlay index
    // in the style bits draws that overlay picture on top.
    BOOL Draw(CDC* dc, int image, POINT pt, UINT style) const;
    // Blended with 'foreground' (CLR_DEFAULT: the highlight colour) when ILD_BLEND is asked;
    // a background other than CLR_NONE fills the picture's box first.
    BOOL DrawEx(CDC* dc, int image, POINT pt, SIZE size, COLORREF background, COLORREF foreground, UINT style) const;
    HICON ExtractIcon(int image) const;

    struct Data;
    Data* Impl() const;

private:
    std::shared_ptr<Data> m_data;
};
