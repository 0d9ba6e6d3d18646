/*
 * Keeps image lists as vectors of equal-sized pictures and draws them. Lists() maps a handle,
 * which is the address of a Data, to that Data; a CImageList shares it and is its owner from
 * Create or Attach until Detach or DeleteImageList. The adding methods cut or scale what they get
 * to cx by cy, and DrawEx, which Draw calls, picks the pictures by index. An object without a list
 * answers failure, a zero count or CLR_NONE.
 */
#include "ui/ImageList.h"

#include "ui/DC_p.h"
#include "ui/Resources_p.h"
#include "ui/Wnd.h"

#include <QPainter>

#include <unordered_map>
#include <vector>

struct CImageList::Data {
    int cx = 16;
    int cy = 16;
    std::vector<QImage> images;   // premultiplied ARGB, cx x cy each
    // Picture index for an overlay number, -1 for none set. Slot 0 is not used, since overlay
    // number 0 in a drawing style means no overlay.
    int overlays[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    COLORREF bk = CLR_NONE;
    // The object that deletes the list with itself. Null after Detach, when the map alone keeps
    // the list alive.
    CImageList* owner = nullptr;
    // Made by FromHandle for a list without an owner. It lives as long as the Data, so callers may
    // keep the pointer that long but must not delete it.
    std::unique_ptr<CImageList> wrapper;
};

namespace {

std::unordered_map<HIMAGELIST, std::shared_ptr<CImageList::Data>>& Lists()
{
    static std::unordered_map<HIMAGELIST, std::shared_ptr<CImageList::Data>> m;
    return m;
}

// Takes the cx by cy piece that starts at column x. The fill is needed because a new QImage has
// undefined pixels; where the source is too small the piece stays transparent, as in the last 4
// rows when a 12-row source is cut to 16.
QImage Cut(const QImage& src, int x, int cx, int cy)
{
    QImage part(cx, cy, QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::transparent);
    QPainter p(&part);
    p.drawImage(0, 0, src, x, 0, cx, cy);
    return part;
}

// Mixes in plain ARGB, because premultiplied values would already be scaled by the alpha. With
// amount 0.25, a red of 200 and a target red of 100 give 200 * 0.75 + 100 * 0.25 = 175. The alpha
// is kept, so the picture's outline does not change.
QImage Blend(const QImage& pic, QColor with, double amount)
{
    QImage out = pic.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) == 0)
                continue;
            auto mix = [&](int a, int b) { return static_cast<int>(a * (1.0 - amount) + b * amount); };
            line[x] = qRgba(mix(qRed(p), with.red()), mix(qGreen(p), with.green()), mix(qBlue(p), with.blue()), qAlpha(p));
        }
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

CImageList::CImageList() = default;

CImageList::~CImageList()
{
    DeleteImageList();
}

CImageList::Data* CImageList::Impl() const { return m_data.get(); }

CImageList* CImageList::FromHandle(HIMAGELIST list)
{
    auto it = Lists().find(list);
    if (it == Lists().end())
        return nullptr;
    Data* d = it->second.get();
    if (d->owner)
        return d->owner;
    if (!d->wrapper) {
        d->wrapper = std::make_unique<CImageList>();
        d->wrapper->m_hImageList = list;
        // This pointer refers to the Data without owning it. The Data owns the wrapper, so a
        // counted reference back would form a cycle and the Data would never be freed.
        d->wrapper->m_data = std::shared_ptr<Data>(std::shared_ptr<Data>(), d);
    }
    return d->wrapper.get();
}

BOOL CImageList::Create(int cx, int cy, UINT, int, int)
{
    if (cx <= 0 || cy <= 0)
        return FALSE;
    // The old list goes after the size check, so a refused size leaves the object as it was.
    DeleteImageList();
    auto d = std::make_shared<Data>();
    d->cx = cx;
    d->cy = cy;
    d->owner = this;
    m_hImageList = reinterpret_cast<HIMAGELIST>(d.get());
    Lists()[m_hImageList] = d;
    m_data = d;
    return TRUE;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    CBitmap bm;
    if (!LoadBitmapResource(bitmapId, bm))
        return FALSE;
    BITMAP info{};
    bm.GetBitmap(&info);
    if (!Create(cx, info.bmHeight, ILC_COLOR32 | ILC_MASK, 0, grow))
        return FALSE;
    return Add(&bm, mask) >= 0 ? TRUE : FALSE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    auto it = Lists().find(m_hImageList);
    // Only the owner takes the list out of the map. A wrapper that gets here just drops its
    // pointer and the list lives on.
    if (it != Lists().end() && it->second.get() == m_data.get() && it->second->owner == this)
        Lists().erase(it);
    m_hImageList = nullptr;
    // The Data may die here, and its wrapper with it. The wrapper's destructor comes back into
    // this method and finds no map entry, because the erase came first.
    m_data.reset();
    return TRUE;
}

BOOL CImageList::Attach(HIMAGELIST list)
{
    auto it = Lists().find(list);
    // A list has one owner at a time: an unknown handle or one that is still owned is refused, and
    // the object keeps its present list.
    if (it == Lists().end() || it->second->owner)
        return FALSE;
    DeleteImageList();
    m_data = it->second;
    m_data->owner = this;
    m_hImageList = list;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    const HIMAGELIST h = m_hImageList;
    // The map entry stays, so the returned handle can still be given to Attach or FromHandle.
    if (m_data && m_data->owner == this)
        m_data->owner = nullptr;
    m_data.reset();
    m_hImageList = nullptr;
    return h;
}

int CImageList::GetImageCount() const { return m_data ? static_cast<int>(m_data->images.size()) : 0; }

BOOL CImageList::GetIconSize(int* cx, int* cy) const
{
    if (!m_data)
        return FALSE;
    if (cx)
        *cx = m_data->cx;
    if (cy)
        *cy = m_data->cy;
    return TRUE;
}

BOOL CImageList::GetImageInfo(int index, IMAGEINFO* info) const
{
    if (!m_data || !info || index < 0 || index >= GetImageCount())
        return FALSE;
    info->hbmImage = nullptr;
    info->hbmMask = nullptr;
    // The pictures are treated as one horizontal strip: with cx = 16, index 2 gives left 32 and
    // right 48. No bitmap handles are given out.
    info->rcImage = RECT{index * m_data->cx, 0, (index + 1) * m_data->cx, m_data->cy};
    return TRUE;
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    const QImage* src = gdi::BitmapImage(bitmap);
    if (!m_data || !src || src->height() <= 0)
        return -1;
    const QImage pic = mask == CLR_NONE ? src->convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                        : WithTransparentColor(*src, mask);
    const int first = GetImageCount();
    // Whole pictures only: a bitmap 50 wide with cx = 16 gives three, and the last 2 columns are
    // dropped. One narrower than cx adds nothing and the answer is -1.
    for (int x = 0; x + m_data->cx <= pic.width(); x += m_data->cx)
        m_data->images.push_back(Cut(pic, x, m_data->cx, m_data->cy));
    return GetImageCount() > first ? first : -1;
}

int CImageList::Add(CBitmap* bitmap, CBitmap* maskBitmap)
{
    // Picture and mask are joined by way of a temporary icon, which is destroyed after the pieces
    // have been cut from its image.
    ICONINFO ii{TRUE, 0, 0, maskBitmap ? static_cast<HBITMAP>(maskBitmap->m_hObject) : nullptr,
                bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr};
    const HICON tmp = CreateIconIndirect(&ii);
    const QImage* pic = IconImage(tmp);
    int at = -1;
    if (m_data && pic) {
        at = GetImageCount();
        for (int x = 0; x + m_data->cx <= pic->width(); x += m_data->cx)
            m_data->images.push_back(Cut(*pic, x, m_data->cx, m_data->cy));
        if (GetImageCount() == at)
            at = -1;
    }
    DestroyIcon(tmp);
    return at;
}

int CImageList::Add(HICON icon)
{
    const QImage* pic = IconImage(icon);
    if (!m_data || !pic)
        return -1;
    m_data->images.push_back(pic->scaled(m_data->cx, m_data->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return GetImageCount() - 1;
}

BOOL CImageList::Replace(int index, CBitmap* bitmap, CBitmap* maskBitmap)
{
    if (!m_data || index < 0 || index >= GetImageCount())
        return FALSE;
    ICONINFO ii{TRUE, 0, 0, maskBitmap ? static_cast<HBITMAP>(maskBitmap->m_hObject) : nullptr,
                bitmap ? static_cast<HBITMAP>(bitmap->m_hObject) : nullptr};
    const HICON tmp = CreateIconIndirect(&ii);
    const QImage* pic = IconImage(tmp);
    if (pic)
        m_data->images[static_cast<size_t>(index)] = Cut(*pic, 0, m_data->cx, m_data->cy);
    DestroyIcon(tmp);
    return pic ? TRUE : FALSE;
}

int CImageList::Replace(int index, HICON icon)
{
    const QImage* pic = IconImage(icon);
    if (!m_data || !pic)
        return -1;
    const QImage scaled = pic->scaled(m_data->cx, m_data->cy).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Index -1 appends, in the same way as Add does for an icon.
    if (index == -1) {
        m_data->images.push_back(scaled);
        return GetImageCount() - 1;
    }
    if (index < 0 || index >= GetImageCount())
        return -1;
    m_data->images[static_cast<size_t>(index)] = scaled;
    return index;
}

BOOL CImageList::Remove(int index)
{
    if (!m_data)
        return FALSE;
    if (index == -1) {
        m_data->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= GetImageCount())
        return FALSE;
    m_data->images.erase(m_data->images.begin() + index);
    return TRUE;
}

int CImageList::CopyFrom(const CImageList& source, int from, int to)
{
    if (!m_data || !source.m_data || from < 0 || from >= source.GetImageCount() || to < 0 || to > GetImageCount())
        return -1;
    // Held as a separate QImage, so a source that is this same list is no problem when push_back
    // moves the vector's elements.
    QImage pic = source.m_data->images[static_cast<size_t>(from)];
    if (pic.width() != m_data->cx || pic.height() != m_data->cy)
        pic = Cut(pic, 0, m_data->cx, m_data->cy);
    if (to == GetImageCount())
        m_data->images.push_back(pic);
    else
        m_data->images[static_cast<size_t>(to)] = pic;
    return to;
}

BOOL CImageList::SetOverlayImage(int image, int overlay)
{
    if (!m_data || overlay < 1 || overlay > 15 || image < 0 || image >= GetImageCount())
        return FALSE;
    // The index is stored, not the picture, so a later Replace of that picture changes the overlay
    // too.
    m_data->overlays[overlay] = image;
    return TRUE;
}

COLORREF CImageList::SetBkColor(COLORREF c)
{
    if (!m_data)
        return CLR_NONE;
    const COLORREF old = m_data->bk;
    m_data->bk = c;
    return old;
}

COLORREF CImageList::GetBkColor() const { return m_data ? m_data->bk : CLR_NONE; }

BOOL CImageList::Draw(CDC* dc, int image, POINT pt, UINT style) const
{
    return DrawEx(dc, image, pt, CSize(0, 0), m_data ? m_data->bk : CLR_NONE, CLR_DEFAULT, style);
}

BOOL CImageList::DrawEx(CDC* dc, int image, POINT pt, SIZE size, COLORREF background, COLORREF foreground,
                        UINT style) const
{
    if (!m_data || !dc || image < 0 || image >= GetImageCount())
        return FALSE;
    QImage pic = m_data->images[static_cast<size_t>(image)];
    // A size of 0, 0, which Draw passes, means the whole picture. The picture is never stretched.
    if (size.cx > 0 && size.cy > 0 && (size.cx < pic.width() || size.cy < pic.height()))
        pic = pic.copy(0, 0, size.cx, size.cy);
    if (background != CLR_NONE && background != CLR_DEFAULT && !(style & ILD_TRANSPARENT)) {
        CRect r(pt.x, pt.y, pt.x + pic.width(), pt.y + pic.height());
        dc->FillSolidRect(&r, background);
    }
    if (style & (ILD_BLEND50 | ILD_BLEND25)) {
        const QColor with = gdi::ToQColor(foreground == CLR_DEFAULT || foreground == CLR_NONE
                                              ? GetSysColor(COLOR_HIGHLIGHT) : foreground);
        // When both blend bits are set, the 50 percent blend wins.
        pic = Blend(pic, with, (style & ILD_BLEND50) ? 0.5 : 0.25);
    }
    gdi::DrawImageAt(dc, pt.x, pt.y, pic);
    // The overlay number sits in bits 8 to 11: INDEXTOOVERLAYMASK(2) is 0x200 and comes back as 2.
    const UINT overlay = (style & ILD_OVERLAYMASK) >> 8;
    if (overlay >= 1 && overlay <= 15) {
        const int o = m_data->overlays[overlay];
        // Pictures may have been removed since the overlay was set, so the index is checked again.
        if (o >= 0 && o < GetImageCount())
            gdi::DrawImageAt(dc, pt.x, pt.y, m_data->images[static_cast<size_t>(o)]);
    }
    return TRUE;
}

HICON CImageList::ExtractIcon(int image) const
{
    if (!m_data || image < 0 || image >= GetImageCount())
        return nullptr;
    return MakeIcon(m_data->images[static_cast<size_t>(image)]);
}
