/*
 * Keeps painters, toolbar layouts and menu lists in tables keyed by module and number, and turns a
 * painter into a bitmap, icon or cursor on loading. A load finds its entry through FindIn and has
 * Render paint it on a filled bitmap; icons and cursors then get the fill colour made transparent
 * and are stored under a new handle. Handles are counted numbers that lead into the icon and
 * cursor tables, not addresses to follow. A registered picture has to be registered before it is
 * loaded. Cursors are shown through the application's override cursor, and SVG files are drawn by
 * way of an image.
 */
#include "ui/Resources_p.h"

#include "ui/DC_p.h"
#include "ui/Menu.h"
#include "ui/Wnd.h"
#include "base/strtable.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <map>
#include <memory>
#include <unordered_map>

namespace {

// Shared by bitmaps, icons and cursors. For the last two, fill is both the background the painter
// starts on and the colour that becomes transparent, so pixels the painter leaves alone end up
// see-through.
struct PictureEntry {
    int width = 0;
    int height = 0;
    PicturePainter paint;
    COLORREF fill = 0;
};

// std::map keeps its values in place while others are added, so a pointer from FindIn survives
// later registrations.
template <class T>
using ModuleMap = std::map<std::pair<HMODULE, UINT>, T>;

// A local static is built on first use, so a registration may run during the static initialisation
// of another source file. The other tables here work the same way.
ModuleMap<PictureEntry>& Bitmaps()
{
    static ModuleMap<PictureEntry> m;
    return m;
}
ModuleMap<PictureEntry>& Icons()
{
    static ModuleMap<PictureEntry> m;
    return m;
}
ModuleMap<ToolBarResource>& ToolBars()
{
    static ModuleMap<ToolBarResource> m;
    return m;
}
ModuleMap<std::vector<MenuResourceItem>>& Menus()
{
    static ModuleMap<std::vector<MenuResourceItem>> m;
    return m;
}

// If the resource module holds only number 5, a search for 5 gives the module's entry and one for
// 6 falls through to the program's. The pointer leads into the table, so registering the same key
// again changes what it shows.
template <class T>
const T* FindIn(const ModuleMap<T>& m, UINT id)
{
    if (HMODULE res = AfxGetResourceHandle()) {
        auto it = m.find({res, id});
        if (it != m.end())
            return &it->second;
    }
    auto it = m.find({nullptr, id});
    return it == m.end() ? nullptr : &it->second;
}

BOOL Render(const PictureEntry& e, CBitmap& bitmap)
{
    // Tested before DeleteObject, so an entry without a proper size leaves the caller's bitmap as
    // it was.
    if (e.width <= 0 || e.height <= 0)
        return FALSE;
    bitmap.DeleteObject();
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    if (!bitmap.CreateCompatibleBitmap(&mem, e.width, e.height))
        return FALSE;
    CBitmap* old = mem.SelectObject(&bitmap);
    mem.FillSolidRect(0, 0, e.width, e.height, e.fill);
    // Calling an empty std::function throws; without a painter the picture is plain fill colour.
    if (e.paint)
        e.paint(mem, e.width, e.height);
    // The bitmap has to leave the DC before the DC goes, since the caller keeps it.
    mem.SelectObject(old);
    return TRUE;
}

// Owns the pixels: erasing an entry frees the image and ends the pointers IconImage gave out for
// it.
std::unordered_map<HICON, std::unique_ptr<QImage>>& IconTable()
{
    static std::unordered_map<HICON, std::unique_ptr<QImage>> t;
    return t;
}
// Only counts up, so a destroyed icon's number is not handed out again and an old handle finds
// nothing. The first handle is 0x30004.
std::uintptr_t g_nextIcon = 0x30000;

} // namespace

// With commands {10, 0, 11}, command 11 gives 1, because the separator is passed without counting.
// Asking for 0 gives -1, and a command listed twice gives its first place.
int ToolBarResource::ImageOf(UINT command) const
{
    int image = 0;
    for (UINT c : commands) {
        if (c == 0)
            continue;
        if (c == command)
            return image;
        ++image;
    }
    return -1;
}

// Registering the same module and number again replaces the entry; bitmaps already loaded keep
// their pixels.
void RegisterBitmapResource(HMODULE module, UINT id, int width, int height, PicturePainter paint, COLORREF fill)
{
    Bitmaps()[{module, id}] = PictureEntry{width, height, std::move(paint), fill};
}

BOOL LoadBitmapResource(UINT id, CBitmap& bitmap)
{
    const PictureEntry* e = FindIn(Bitmaps(), id);
    return e ? Render(*e, bitmap) : FALSE;
}

namespace {

// The colour to look for, opaque as qRgb makes it, and the GetSysColor index that replaces it.
struct ColorMapping
{
    QRgb from;
    int index;
};

// Changes the bitmap in place, and leaves one without an image alone. The system colours are read
// at the call, so a bitmap mapped earlier does not follow a later change of them.
void MapColors(CBitmap& bitmap, const ColorMapping* map, int count)
{
    QImage* img = gdi::BitmapImage(&bitmap);
    if (!img)
        return;
    std::vector<QRgb> to(count);
    for (int i = 0; i < count; ++i)
        to[i] = gdi::ToQColor(GetSysColor(map[i].index)).rgb();
    for (int y = 0; y < img->height(); ++y) {
        // The cast counts on the image having 32 bits per pixel.
        auto* line = reinterpret_cast<QRgb*>(img->scanLine(y));
        for (int x = 0; x < img->width(); ++x) {
            // Alpha is forced to 255 to match the opaque table colours: 0x00C0C0C0 is found as
            // 0xFFC0C0C0. The comparison uses the old pixel, so a replaced colour is not mapped a
            // second time.
            const QRgb p = line[x] | 0xFF000000u;
            for (int i = 0; i < count; ++i)
                if (p == map[i].from) {
                    line[x] = to[i];
                    break;
                }
        }
    }
}

} // namespace

void MapBitmapToSysColors(CBitmap& bitmap)
{
    static const ColorMapping map[] = {
        {qRgb(0, 0, 0), COLOR_BTNTEXT}, {qRgb(128, 128, 128), COLOR_BTNSHADOW},
        {qRgb(192, 192, 192), COLOR_BTNFACE}, {qRgb(255, 255, 255), COLOR_BTNHIGHLIGHT}};
    // The count has to follow the length of the table above.
    MapColors(bitmap, map, 4);
}

BOOL LoadBitmapResource3DColors(UINT id, CBitmap& bitmap)
{
    if (!LoadBitmapResource(id, bitmap))
        return FALSE;
    // Black and white stay as painted here, unlike in MapBitmapToSysColors.
    static const ColorMapping map[] = {
        {qRgb(128, 128, 128), COLOR_3DSHADOW}, {qRgb(192, 192, 192), COLOR_3DFACE},
        {qRgb(223, 223, 223), COLOR_3DLIGHT}};
    MapColors(bitmap, map, 3);
    return TRUE;
}

BOOL LoadMappedBitmapResource(UINT id, CBitmap& bitmap)
{
    if (!LoadBitmapResource(id, bitmap))
        return FALSE;
    MapBitmapToSysColors(bitmap);
    return TRUE;
}

// The table keeps its own copy, so the caller's record may go away afterwards.
void RegisterToolBarResource(HMODULE module, UINT id, const ToolBarResource& toolbar)
{
    ToolBars()[{module, id}] = toolbar;
}

const ToolBarResource* FindToolBarResource(UINT id) { return FindIn(ToolBars(), id); }

void RegisterMenuResource(HMODULE module, UINT id, const std::vector<MenuResourceItem>& items)
{
    Menus()[{module, id}] = items;
}

const std::vector<MenuResourceItem>* FindMenuResource(UINT id) { return FindIn(Menus(), id); }

// ---- icons

QImage WithTransparentColor(const QImage& image, COLORREF transparent)
{
    // Plain ARGB keeps colours unmultiplied, so they can be compared directly with the key.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is ignored and the colour must match exactly: with the key 255,0,255 a pixel of
    // 254,0,255 stays as it is, so a painter that smooths its edges leaves a fringe.
    const QRgb key = gdi::ToQColor(transparent).rgb() | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Converts to the premultiplied format that users of IconImage expect, whatever format comes in.
HICON MakeIcon(const QImage& image)
{
    g_nextIcon += 4;
    const HICON h = reinterpret_cast<HICON>(g_nextIcon);
    IconTable()[h] = std::make_unique<QImage>(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return h;
}

// A null, unknown or destroyed handle gives null, and the icon functions below rely on that as
// their validity test.
const QImage* IconImage(HICON icon)
{
    auto it = IconTable().find(icon);
    return it == IconTable().end() ? nullptr : it->second.get();
}

void RegisterIconResource(HMODULE module, UINT id, int width, int height, PicturePainter paint, COLORREF transparent)
{
    Icons()[{module, id}] = PictureEntry{width, height, std::move(paint), transparent};
}

// Paints again and makes a new handle at each call, even for the same number, so each result needs
// its own DestroyIcon.
HICON LoadIconResource(UINT id)
{
    const PictureEntry* e = FindIn(Icons(), id);
    CBitmap bm;
    if (!e || !Render(*e, bm))
        return nullptr;
    const QImage* img = gdi::BitmapImage(&bm);
    return img ? MakeIcon(WithTransparentColor(*img, e->fill)) : nullptr;
}

HICON CreateIconIndirect(const ICONINFO* info)
{
    if (!info || !info->hbmColor)
        return nullptr;
    const QImage* color = gdi::BitmapImage(CBitmap::FromHandle(info->hbmColor));
    if (!color)
        return nullptr;
    // Works on a copy, so the caller's two bitmaps stay unchanged and stay the caller's.
    QImage out = color->convertToFormat(QImage::Format_ARGB32);
    if (info->hbmMask) {
        if (const QImage* mask = gdi::BitmapImage(CBitmap::FromHandle(info->hbmMask))) {
            // Only the area common to both pictures is masked; colour pixels beyond a smaller mask
            // stay. A mask grey of 128 hides its pixel, 127 leaves it.
            for (int y = 0; y < out.height() && y < mask->height(); ++y)
                for (int x = 0; x < out.width() && x < mask->width(); ++x)
                    if (qGray(mask->pixel(x, y)) > 127)
                        out.setPixel(x, y, 0);
        }
    }
    return MakeIcon(out);
}

HICON CopyIcon(HICON icon)
{
    const QImage* img = IconImage(icon);
    return img ? MakeIcon(*img) : nullptr;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info)
{
    const QImage* img = IconImage(icon);
    if (!img || !info)
        return FALSE;
    const int w = img->width(), h = img->height();
    auto* color = new CBitmap;
    auto* mask = new CBitmap;   // owned below
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    color->CreateCompatibleBitmap(&mem, w, h);
    mask->CreateCompatibleBitmap(&mem, w, h);
    QImage* c = gdi::BitmapImage(color);
    QImage* m = gdi::BitmapImage(mask);
    // Plain ARGB gives back the full colour of half-transparent pixels: red stored premultiplied
    // as 128 with alpha 128 reads as 255.
    const QImage src = img->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = src.pixel(x, y);
            // A mask knows only shown or hidden, so alpha 128 becomes fully opaque and 127 fully
            // transparent. Soft edges do not survive a trip through GetIconInfo and
            // CreateIconIndirect.
            const bool shown = qAlpha(p) >= 128;
            c->setPixel(x, y, shown ? (p | 0xFF000000u) : 0xFF000000u);
            m->setPixel(x, y, shown ? 0xFF000000u : 0xFFFFFFFFu);
        }
    info->fIcon = TRUE;
    info->xHotspot = static_cast<DWORD>(w / 2);
    info->yHotspot = static_cast<DWORD>(h / 2);
    // The caller owns the bitmaps through their handles: DeleteObject frees them, and their
    // emptied objects go at the next call.
    static std::vector<std::unique_ptr<CBitmap>> handedOut;
    std::erase_if(handedOut, [](const std::unique_ptr<CBitmap>& b) { return !b->m_hObject; });
    info->hbmColor = static_cast<HBITMAP>(color->m_hObject);
    info->hbmMask = static_cast<HBITMAP>(mask->m_hObject);
    handedOut.emplace_back(color);
    handedOut.emplace_back(mask);
    return TRUE;
}

// A second call for the same handle finds nothing and returns FALSE.
BOOL DestroyIcon(HICON icon) { return IconTable().erase(icon) ? TRUE : FALSE; }

BOOL GetIconSize(HICON icon, SIZE* size)
{
    const QImage* img = IconImage(icon);
    if (!img || !size)
        return FALSE;
    size->cx = img->width();
    size->cy = img->height();
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH background, UINT)
{
    CDC* dc = CDC::FromHandle(hdc);
    const QImage* img = IconImage(icon);
    if (!dc || !img)
        return FALSE;
    QImage pic = *img;
    // Scales only when both sizes are positive: a 32 x 32 icon asked for at 16 x 0 is drawn at 32
    // x 32.
    if (width > 0 && height > 0 && (width != img->width() || height != img->height()))
        pic = img->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Filled before the picture is drawn, so the brush shows through its transparent pixels; the
    // area is that of the scaled picture.
    if (background)
        if (CBrush* b = CBrush::FromHandle(background)) {
            CRect r(x, y, x + pic.width(), y + pic.height());
            dc->FillRect(&r, b);
        }
    return gdi::DrawImageAt(dc, x, y, pic) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Cursors

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>

namespace {

struct CursorEntry {
    PictureEntry picture;
    POINT hotSpot{0, 0};
};

ModuleMap<CursorEntry>& Cursors()
{
    static ModuleMap<CursorEntry> m;
    return m;
}

// A loaded cursor. Size and hot spot are kept beside the QCursor for GetCursorInfoOf, and system
// marks shapes that DestroyCursor refuses.
struct CursorObject {
    QCursor cursor;
    QSize size;
    POINT hotSpot{0, 0};
    bool system = false;
};

std::unordered_map<HCURSOR, std::unique_ptr<CursorObject>>& CursorTable()
{
    static std::unordered_map<HCURSOR, std::unique_ptr<CursorObject>> t;
    return t;
}

uintptr_t g_nextCursor = 0x20000;
HCURSOR g_currentCursor = nullptr;
// True while SetCursor has an entry on the application's override stack. It keeps that to one
// entry, so a single restore takes it down.
bool g_overriding = false;

HCURSOR AddCursor(std::unique_ptr<CursorObject> c)
{
    g_nextCursor += 4;
    const HCURSOR h = reinterpret_cast<HCURSOR>(g_nextCursor);
    CursorTable()[h] = std::move(c);
    return h;
}

// Each known number is made once and kept, so it keeps giving the same handle; SetCursor needs
// this to recognise the arrow.
HCURSOR SystemCursor(UINT_PTR number)
{
    static std::map<UINT_PTR, HCURSOR> made;
    auto it = made.find(number);
    if (it != made.end())
        return it->second;
    Qt::CursorShape shape;
    switch (number) {
    case 32512: shape = Qt::ArrowCursor; break;
    case 32513: shape = Qt::IBeamCursor; break;
    case 32514: shape = Qt::WaitCursor; break;
    case 32515: shape = Qt::CrossCursor; break;
    case 32644: shape = Qt::SizeHorCursor; break;
    case 32645: shape = Qt::SizeVerCursor; break;
    case 32646: shape = Qt::SizeAllCursor; break;
    case 32648: shape = Qt::ForbiddenCursor; break;
    case 32649: shape = Qt::PointingHandCursor; break;
    default: return nullptr;
    }
    auto c = std::make_unique<CursorObject>();
    c->cursor = QCursor(shape);
    // A shape has no picture to measure, so a fixed size is reported, with the hot spot at 0,0.
    c->size = QSize(32, 32);
    c->system = true;
    const HCURSOR h = AddCursor(std::move(c));
    made[number] = h;
    return h;
}

CursorObject* CursorOf(HCURSOR h)
{
    auto it = CursorTable().find(h);
    return it == CursorTable().end() ? nullptr : it->second.get();
}

}  // namespace

void RegisterCursorResource(HMODULE module, UINT id, int width, int height, POINT hotSpot, PicturePainter paint,
                            COLORREF transparent)
{
    Cursors()[{module, id}] = CursorEntry{PictureEntry{width, height, std::move(paint), transparent}, hotSpot};
}

HCURSOR LoadCursorResource(UINT id)
{
    const CursorEntry* e = FindIn(Cursors(), id);
    CBitmap bm;
    if (!e || !Render(e->picture, bm))
        return nullptr;
    const QImage* img = gdi::BitmapImage(&bm);
    if (!img)
        return nullptr;
    const QImage pic = WithTransparentColor(*img, e->picture.fill);
    auto c = std::make_unique<CursorObject>();
    // QPixmap needs the application object, so registered cursors can be loaded only once it
    // exists.
    c->cursor = QCursor(QPixmap::fromImage(pic), e->hotSpot.x, e->hotSpot.y);
    c->size = pic.size();
    c->hotSpot = e->hotSpot;
    return AddCursor(std::move(c));
}

HCURSOR LoadCursor(HINSTANCE module, LPCTSTR name)
{
    const auto number = reinterpret_cast<UINT_PTR>(name);
    // Above 0xFFFF the name is an address of text, and cursors are found by number only.
    if (number > 0xFFFF)
        return nullptr;
    // Tried first, so with a null module a registered cursor cannot hide a system shape of the
    // same number.
    if (!module)
        if (HCURSOR h = SystemCursor(number))
            return h;
    return LoadCursorResource(static_cast<UINT>(number));
}

BOOL DestroyCursor(HCURSOR cursor)
{
    CursorObject* c = CursorOf(cursor);
    if (!c || c->system)
        return FALSE;
    // Has to come before the erase: SetCursor takes down the override and clears the current
    // handle while the cursor still exists.
    if (g_currentCursor == cursor)
        SetCursor(nullptr);
    CursorTable().erase(cursor);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR previous = g_currentCursor;
    CursorObject* c = CursorOf(cursor);
    // The arrow counts as no override, which lets the windows show their own cursors.
    const bool arrow = !c || cursor == SystemCursor(32512);
    g_currentCursor = c ? cursor : nullptr;
    // The handle is already recorded, so GetCursor answers even without an application.
    if (!QGuiApplication::instance())
        return previous;
    if (arrow) {
        // Restoring without an entry of our own would take down one pushed elsewhere.
        if (g_overriding)
            QGuiApplication::restoreOverrideCursor();
        g_overriding = false;
    } else if (g_overriding) {
        // Replaces the entry instead of adding one: hand, cross, then arrow makes one set, one
        // change and one restore.
        QGuiApplication::changeOverrideCursor(c->cursor);
    } else {
        QGuiApplication::setOverrideCursor(c->cursor);
        g_overriding = true;
    }
    return previous;
}

HCURSOR GetCursor() { return g_currentCursor ? g_currentCursor : SystemCursor(32512); }

BOOL GetCursorInfoOf(HCURSOR cursor, SIZE* size, POINT* hotSpot)
{
    CursorObject* c = CursorOf(cursor);
    if (!c)
        return FALSE;
    if (size) {
        size->cx = c->size.width();
        size->cy = c->size.height();
    }
    if (hotSpot)
        *hotSpot = c->hotSpot;
    return TRUE;
}

namespace {
int g_waitDepth = 0;
}

void BeginWaitCursor()
{
    // Only the step from 0 to 1 pushes the hourglass, so two nested begins need one restore, made
    // by the last end.
    if (g_waitDepth++ == 0 && QGuiApplication::instance())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void EndWaitCursor()
{
    // An extra end is ignored. A count of -1 would make the next begin miss the 0 test and show
    // nothing.
    if (g_waitDepth <= 0)
        return;
    if (--g_waitDepth == 0 && QGuiApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------------
// SVG pictures

namespace {
// A missing path, an unreadable file and an empty file all give empty bytes, so callers need one
// test.
QByteArray SvgBytes(LPCTSTR path)
{
    if (!path || !*path)
        return QByteArray();
    QFile f(QString::fromUtf8(path));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}
} // namespace

// Parses the file as well, so a readable file that is not valid SVG gives FALSE.
BOOL SvgPictureExists(LPCTSTR path)
{
    const QByteArray bytes = SvgBytes(path);
    if (bytes.isEmpty())
        return FALSE;
    QSvgRenderer renderer(bytes);
    return renderer.isValid() ? TRUE : FALSE;
}

BOOL DrawSvgPicture(CDC& dc, const RECT& rect, LPCTSTR path)
{
    const QByteArray bytes = SvgBytes(path);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (bytes.isEmpty() || w <= 0 || h <= 0)
        return FALSE;
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        return FALSE;
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; clearing them lets what is already on the DC show around
    // the drawing.
    picture.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is used.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&painter, QRectF(0, 0, w, h));
    }
    return gdi::DrawImageAt(&dc, rect.left, rect.top, picture) ? TRUE : FALSE;
}
