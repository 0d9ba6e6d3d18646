// GDI objects over Qt pens, brushes, fonts, images and painter paths.
#include "ui/GdiObjects.h"
#include "ui/DC_p.h"
#include "ui/FontTable.h"

#include <QFontInfo>
#include <QTransform>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace gdi {

// Every live handle, so that FromHandle and DeleteObject never touch freed data.
static std::unordered_map<void*, ObjectData*>& Registry()
{
    // Allocated once and not freed, so objects with static lifetime can still unregister while the
    // program exits. The map has no lock, so its users must not run at the same time on several
    // threads.
    static auto* map = new std::unordered_map<void*, ObjectData*>;
    return *map;
}

ObjectData::ObjectData()
{
    // The handle is the address of the ObjectData base, the same value that SetData puts in
    // m_hObject. Lookup finds an object only by that address.
    Registry()[this] = this;
}

ObjectData::~ObjectData()
{
    Registry().erase(this);
}

// Strong references held by CGdiObjects (the objects' own share of their data).
static std::unordered_map<const CGdiObject*, std::shared_ptr<ObjectData>>& Owned()
{
    static auto* map = new std::unordered_map<const CGdiObject*, std::shared_ptr<ObjectData>>;
    return *map;
}

// Data whose CGdiObject let go of it (Detach): kept until DeleteObject on the handle.
static std::unordered_map<const void*, std::shared_ptr<ObjectData>>& Detached()
{
    static auto* map = new std::unordered_map<const void*, std::shared_ptr<ObjectData>>;
    return *map;
}

// Turns a handle into a shared reference, which keeps the data alive while the caller works with
// it. An address that is not registered gives null without being dereferenced. Data already being
// destroyed, or not held by a shared_ptr, gives null as well.
std::shared_ptr<ObjectData> Lookup(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    auto it = Registry().find(h);
    if (it == Registry().end())
        return nullptr;
    return it->second->weak_from_this().lock();
}

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromQColor(const QColor& c)
{
    // The alpha of the QColor is lost, since a COLORREF holds only red, green and blue.
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

QPen MakeQPen(const PenData& p)
{
    if (p.style == PS_NULL)
        return QPen(Qt::NoPen);
    QPen pen(ToQColor(p.color));
    // Width 0 stands for the thinnest pen and is drawn one pixel wide. Keeping w at 1 or more also
    // makes the division for the dash lengths below valid.
    const int w = p.width < 1 ? 1 : p.width;
    pen.setWidth(w);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Cap and join styles apply only to pens wider than one pixel; thin lines keep flat caps and
    // mitred joins.
    if (w > 1) {
        pen.setCapStyle(p.endCap == PS_ENDCAP_FLAT ? Qt::FlatCap : p.endCap == PS_ENDCAP_SQUARE ? Qt::SquareCap : Qt::RoundCap);
        pen.setJoinStyle(p.join == PS_JOIN_BEVEL ? Qt::BevelJoin : p.join == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin);
    }
    // Dash lengths in pixels for the one-pixel pens; wider pens draw the styles solid.
    QList<qreal> pattern;
    switch (p.style) {
    case PS_DASH: pattern = {18, 6}; break;
    case PS_DOT: pattern = {3, 3}; break;
    case PS_DASHDOT: pattern = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: pattern = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: pattern = {1, 1}; break;
    case PS_USERSTYLE: {
        std::vector<DWORD> d = p.dashes;
        if (d.size() % 2 == 1) {
            // The style array is used cyclically: an odd count repeats with dash and gap swapped.
            const std::size_t n = d.size();
            for (std::size_t i = 0; i < n; ++i)
                d.push_back(d[i]);
        }
        // Qt measures dashes in units of the pen width, so the lengths are divided by it: a 12
        // pixel dash on a 4 pixel pen becomes 3. A zero length becomes a tiny positive number,
        // which anyDash below can tell from a real dash.
        for (DWORD v : d)
            pattern.push_back(v == 0 ? 0.0001 : static_cast<qreal>(v) / w);
        break;
    }
    default: break;
    }
    // Custom dashes apply at any width, the other patterns only to one-pixel pens. If every custom
    // length is zero, no pattern is set and the line stays solid.
    if (!pattern.isEmpty() && (w == 1 || p.style == PS_USERSTYLE)) {
        bool anyDash = false;
        for (qreal v : pattern)
            anyDash = anyDash || v > 0.001;
        if (anyDash)
            pen.setDashPattern(pattern);
    }
    return pen;
}

static Qt::BrushStyle HatchStyle(int hatch)
{
    switch (hatch) {
    case HS_HORIZONTAL: return Qt::HorPattern;
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    case HS_DIAGCROSS: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// BS_NULL and unknown styles fall to the default and paint nothing, as does a pattern brush whose
// image is null.
QBrush MakeQBrush(const BrushData& b)
{
    switch (b.style) {
    case BS_SOLID: return QBrush(ToQColor(b.color));
    case BS_HATCHED: return QBrush(ToQColor(b.color), HatchStyle(b.hatch));
    case BS_PATTERN: return b.pattern.isNull() ? QBrush(Qt::NoBrush) : QBrush(b.pattern);
    default: return QBrush(Qt::NoBrush);
    }
}

QFont MakeQFont(const LOGFONT& lf)
{
    // One byte longer than the face field and zeroed, so the name is terminated even if it fills
    // all LF_FACESIZE bytes.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    QFont f(QString::fromStdString(FontFamilyForFace(face)));
    const int h = lf.lfHeight;
    if (h < 0) {
        f.setPixelSize(-h);             // character height: the em size
    } else if (h > 0) {
        // Cell height: ascent plus descent, which is a little more than the em size.
        QFont probe = f;
        probe.setPixelSize(100);
        QFontMetricsF m(probe);
        const double cell = m.ascent() + m.descent();
        // The ratio of cell to em size is measured at 100 pixels and scaled to the height asked.
        // If ascent plus descent come to 115 there, a cell height of 16 gives 16 * 100 / 115 + 0.5
        // = 14.4, so 14 pixels. The result is at least 1.
        f.setPixelSize(std::max(1, static_cast<int>(h * 100.0 / (cell > 0 ? cell : 100.0) + 0.5)));
    } else {
        f.setPixelSize(16);
    }
    // The weights are grouped by thresholds: 1 to 300 is light, 500 to 599 medium, 600 to 699
    // semi-bold and 700 upwards bold. Zero and 301 to 499 come out as normal.
    f.setWeight(lf.lfWeight >= 700 ? QFont::Bold : lf.lfWeight >= 600 ? QFont::DemiBold
                : lf.lfWeight >= 500 ? QFont::Medium : lf.lfWeight > 0 && lf.lfWeight <= 300 ? QFont::Light
                : QFont::Normal);
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // Smoothing is used only when the quality asks for it; every other value, including the
    // default, turns it off.
    f.setStyleStrategy(lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY
                           ? QFont::PreferAntialias : QFont::NoAntialias);
    if (lf.lfWidth > 0) {
        QFontMetricsF m(f);
        const double avg = m.averageCharWidth();
        if (avg > 0)
            f.setStretch(std::clamp(static_cast<int>(lf.lfWidth * 100.0 / avg + 0.5), 1, 4000));
    }
    return f;
}

// The QFont is built on first use and then kept, so a change to lf after that has no effect unless
// made is reset. The reference returned lives as long as this data.
const QFont& FontData::Font()
{
    if (!made) {
        font = MakeQFont(lf);
        made = true;
    }
    return font;
}

static std::shared_ptr<ObjectData> MakeStock(int index)
{
    switch (index) {
    case WHITE_BRUSH: case LTGRAY_BRUSH: case GRAY_BRUSH: case DKGRAY_BRUSH: case BLACK_BRUSH:
    case NULL_BRUSH: case DC_BRUSH: {
        auto b = std::make_shared<BrushData>();
        b->type = OBJ_BRUSH;
        // The table is indexed directly by the stock number, so its order must follow the
        // constants WHITE_BRUSH to BLACK_BRUSH, which run from 0 to 4. The null brush and the DC
        // brush are handled apart and do not reach it.
        static const COLORREF colors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                          RGB(64, 64, 64), RGB(0, 0, 0)};
        if (index == NULL_BRUSH)
            b->style = BS_NULL;
        else
            b->color = index == DC_BRUSH ? RGB(255, 255, 255) : colors[index];
        return b;
    }
    case WHITE_PEN: case BLACK_PEN: case NULL_PEN: case DC_PEN: {
        auto p = std::make_shared<PenData>();
        p->type = OBJ_PEN;
        p->color = index == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
        p->style = index == NULL_PEN ? PS_NULL : PS_SOLID;
        return p;
    }
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case ANSI_VAR_FONT: case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: case SYSTEM_FIXED_FONT: case DEFAULT_GUI_FONT: {
        auto f = std::make_shared<FontData>();
        f->type = OBJ_FONT;
        const bool fixed = index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT;
        // The two signs mean different things to MakeQFont: -11 is an em size of 11 pixels, while
        // 16 is a whole cell of ascent plus descent.
        f->lf.lfHeight = index == DEFAULT_GUI_FONT || index == ANSI_VAR_FONT ? -11 : 16;
        f->lf.lfWeight = index == SYSTEM_FONT || index == DEVICE_DEFAULT_FONT ? FW_BOLD : FW_NORMAL;
        std::strncpy(f->lf.lfFaceName, fixed ? "Courier New" : index == DEFAULT_GUI_FONT ? "MS Shell Dlg" : "MS Sans Serif",
                     LF_FACESIZE - 1);
        return f;
    }
    default:
        return nullptr;
    }
}

// Each index is made once and then shared, so the same index gives the same handle for the rest of
// the run. The stock flag is what makes the global DeleteObject refuse such a handle. An unknown
// index gives null and is not cached.
std::shared_ptr<ObjectData> Stock(int index)
{
    static std::unordered_map<int, std::shared_ptr<ObjectData>> stock;
    auto it = stock.find(index);
    if (it != stock.end())
        return it->second;
    auto d = MakeStock(index);
    if (d) {
        d->stock = true;
        stock[index] = d;
    }
    return d;
}

std::shared_ptr<BitmapData> DefaultBitmap()
{
    // The 1 x 1 bitmap every new memory DC starts with; nothing is drawn into it.
    static auto* b = [] {
        auto* d = new std::shared_ptr<BitmapData>(std::make_shared<BitmapData>());
        (*d)->type = OBJ_BITMAP;
        (*d)->stock = true;
        (*d)->image = QImage(1, 1, QImage::Format_RGB32);
        (*d)->image.fill(Qt::black);
        return d;
    }();
    return *b;
}

// The pointer leads into the bitmap's own data and is not a share of it. It becomes invalid once
// the last reference to that data goes, so it should be used at once and not stored. Null, empty
// or non-bitmap objects give null.
QImage* BitmapImage(CBitmap* bitmap)
{
    if (!bitmap)
        return nullptr;
    auto d = Lookup(bitmap->m_hObject);
    if (!d || d->type != OBJ_BITMAP)
        return nullptr;
    return &static_cast<BitmapData*>(d.get())->image;
}

} // namespace gdi

using namespace gdi;

// ---- CGdiObject

CGdiObject::CGdiObject() = default;

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

// Lets go of the old data and becomes the owner of the new. The Create methods build and check
// their data before calling this, so a failed creation leaves the previous object usable. Null
// data leaves this object empty.
void CGdiObject::SetData(std::shared_ptr<ObjectData> data)
{
    DeleteObject();
    if (!data)
        return;
    data->owner = this;
    // The address has to be read before the pointer is moved into the map.
    m_hObject = data.get();
    Owned()[this] = std::move(data);
}

// Gives up only this object's share; the data is freed when no other holder is left, so stock data
// survives in its cache. A wrapper made by FromHandle has no share and merely forgets its handle.
// An empty object gives FALSE.
BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    auto it = Owned().find(this);
    if (it != Owned().end()) {
        // Attach may have made another object the owner in the meantime, and that one must stay
        // recorded.
        if (it->second->owner == this)
            it->second->owner = nullptr;
        Owned().erase(it);
    }
    m_hObject = nullptr;
    return TRUE;
}

// Takes over the data behind a handle. The handle is looked up before the old data is dropped, so
// an unknown handle changes nothing, and the local reference keeps the data alive even when it is
// the data this object already holds.
BOOL CGdiObject::Attach(HGDIOBJ h)
{
    auto d = Lookup(h);
    if (!d)
        return FALSE;
    DeleteObject();
    // Stock data is shared by many objects, so none of them is recorded as its owner.
    if (!d->stock)
        d->owner = this;
    m_hObject = h;
    Owned()[this] = d;
    // Erased only after this object has its own share, so the data passes from one holder to the
    // next without a gap.
    Detached().erase(d.get());
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    auto it = Owned().find(this);
    if (it != Owned().end()) {
        // The data lives on for whoever holds the handle: keep it in the registry's care.
        auto d = it->second;
        if (d->owner == this)
            d->owner = nullptr;
        Owned().erase(it);
        // Without this entry the data would be freed here and the returned handle would be dead.
        // Stock data needs no entry, as the stock cache holds it.
        if (!d->stock)
            Detached()[d.get()] = d;
    }
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::CreateStockObject(int index)
{
    auto d = Stock(index);
    if (!d)
        return FALSE;
    DeleteObject();
    // Set by hand and not through SetData, which would record this object as the owner of shared
    // stock data.
    m_hObject = d.get();
    Owned()[this] = d;
    return TRUE;
}

int CGdiObject::GetObjectType() const
{
    auto d = Lookup(m_hObject);
    return d ? d->type : 0;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    auto d = Lookup(h);
    if (!d)
        return nullptr;
    // The object that created or attached the handle is preferred, so callers get back the very
    // object they made. Otherwise a wrapper of the matching class is made once and stored in the
    // data, so repeated calls return the same pointer. That wrapper belongs to the data and must
    // not be deleted by the caller.
    if (d->owner)
        return d->owner;
    if (!d->wrapper) {
        switch (d->type) {
        case OBJ_PEN: d->wrapper = std::make_unique<CPen>(); break;
        case OBJ_BRUSH: d->wrapper = std::make_unique<CBrush>(); break;
        case OBJ_FONT: d->wrapper = std::make_unique<CFont>(); break;
        case OBJ_BITMAP: d->wrapper = std::make_unique<CBitmap>(); break;
        case OBJ_REGION: d->wrapper = std::make_unique<CRgn>(); break;
        default: d->wrapper = std::make_unique<CGdiObject>(); break;
        }
        // The wrapper refers to the handle without owning a share of it.
        d->wrapper->m_hObject = h;
    }
    return d->wrapper.get();
}

HGDIOBJ GetStockObject(int index)
{
    auto d = Stock(index);
    return d ? d.get() : nullptr;
}

BOOL DeleteObject(HGDIOBJ h)
{
    auto d = Lookup(h);
    if (!d || d->stock)
        return FALSE;
    // Going through the owner also clears its m_hObject, so the C++ object does not keep a dead
    // handle. Data without an owner is released from the detached map, and the local reference d
    // keeps it alive until this function returns.
    if (d->owner)
        return d->owner->DeleteObject();
    Detached().erase(d.get());
    return TRUE;
}

// ---- CPen

static std::shared_ptr<PenData> MakePen(int style, int width, COLORREF color, const DWORD* dashes, int count)
{
    auto p = std::make_shared<PenData>();
    p->type = OBJ_PEN;
    // One style word carries line style, end cap and join in separate bit fields, which are split
    // here so that MakeQPen can test each on its own.
    p->style = style & PS_STYLE_MASK;
    p->endCap = style & PS_ENDCAP_MASK;
    p->join = style & PS_JOIN_MASK;
    p->width = width < 0 ? 0 : width;
    // Only the three colour bytes are kept; the flag byte at the top of a COLORREF is cut off.
    p->color = color & 0xFFFFFF;
    if (p->style == PS_USERSTYLE) {
        // A custom style needs 1 to 16 lengths. Null makes the calling CreatePen fail before it
        // touches the existing pen.
        if (!dashes || count <= 0 || count > 16)
            return nullptr;
        p->dashes.assign(dashes, dashes + count);
    }
    if (p->style > PS_ALTERNATE)
        return nullptr;
    // Gaps under the outline pens and cosmetic styles of wide pens are drawn solid.
    if (p->style == PS_INSIDEFRAME)
        p->style = PS_SOLID;
    return p;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    // This form has no way to pass dash lengths, so the custom style is refused, and the alternate
    // style is left to the overload that takes a LOGBRUSH.
    if ((style & PS_STYLE_MASK) == PS_USERSTYLE || (style & PS_STYLE_MASK) == PS_ALTERNATE)
        return FALSE;
    auto p = MakePen(style, width, color, nullptr, 0);
    if (!p)
        return FALSE;
    SetData(p);
    return TRUE;
}

BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles)
{
    if (!brush)
        return FALSE;
    // Dash lengths belong to the custom style only; a count given with any other style is an
    // error.
    if ((style & PS_STYLE_MASK) != PS_USERSTYLE && styleCount != 0)
        return FALSE;
    const COLORREF c = brush->lbStyle == BS_NULL ? 0 : brush->lbColor;
    // A null brush makes an invisible pen: the line style is swapped for PS_NULL while the other
    // bits stay.
    if (brush->lbStyle == BS_NULL)
        style = (style & ~PS_STYLE_MASK) | PS_NULL;
    // Cosmetic pens are one pixel wide whatever width is asked.
    if ((style & PS_TYPE_MASK) == PS_COSMETIC)
        width = 1;
    auto p = MakePen(style, width, c, styles, styleCount);
    if (!p)
        return FALSE;
    SetData(p);
    return TRUE;
}

BOOL CPen::CreatePenIndirect(const LOGPEN* lp)
{
    return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : FALSE;
}

int CPen::GetLogPen(LOGPEN* lp) const
{
    auto d = Lookup(m_hObject);
    if (!d || d->type != OBJ_PEN || !lp)
        return 0;
    auto* p = static_cast<PenData*>(d.get());
    lp->lopnStyle = static_cast<UINT>(p->style);
    // Only x carries the width. It is the stored value, so a pen asked for with a negative width
    // reads back as 0.
    lp->lopnWidth.x = p->width;
    lp->lopnWidth.y = 0;
    lp->lopnColor = p->color;
    return static_cast<int>(sizeof(LOGPEN));
}

// ---- CBrush

static std::shared_ptr<BrushData> MakeBrush(UINT style, COLORREF color, int hatch, const QImage* pattern)
{
    auto b = std::make_shared<BrushData>();
    b->type = OBJ_BRUSH;
    b->style = style;
    b->color = color & 0xFFFFFF;
    b->hatch = hatch;
    if (pattern)
        b->pattern = *pattern;
    return b;
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    SetData(MakeBrush(BS_SOLID, color, 0, nullptr));
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return FALSE;
    SetData(MakeBrush(BS_HATCHED, color, hatch, nullptr));
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return FALSE;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: SetData(MakeBrush(BS_NULL, 0, 0, nullptr)); return TRUE;
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    default: return FALSE;
    }
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    QImage* img = BitmapImage(bitmap);
    if (!img)
        return FALSE;
    // A separate copy, so drawing into the bitmap later does not alter the brush, and the bitmap
    // may be deleted while the brush is in use.
    QImage copy = img->copy();
    SetData(MakeBrush(BS_PATTERN, 0, 0, &copy));
    return TRUE;
}

BOOL CBrush::CreateSysColorBrush(int index)
{
    // The classic system colours the controls are drawn with.
    static const COLORREF colors[] = {
        RGB(212, 208, 200), RGB(58, 110, 165), RGB(10, 36, 106), RGB(128, 128, 128),
        RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0),
        RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128),
        RGB(10, 36, 106), RGB(255, 255, 255), RGB(212, 208, 200), RGB(128, 128, 128),
        RGB(128, 128, 128), RGB(0, 0, 0), RGB(212, 208, 200), RGB(255, 255, 255),
        RGB(64, 64, 64), RGB(212, 208, 200), RGB(0, 0, 0), RGB(255, 255, 225)};
    // The limit comes from the table itself, which has 25 entries, so indices 0 to 24 are
    // accepted.
    if (index < 0 || index >= static_cast<int>(sizeof(colors) / sizeof(colors[0])))
        return FALSE;
    return CreateSolidBrush(colors[index]);
}

int CBrush::GetLogBrush(LOGBRUSH* lb) const
{
    auto d = Lookup(m_hObject);
    if (!d || d->type != OBJ_BRUSH || !lb)
        return 0;
    auto* b = static_cast<BrushData*>(d.get());
    lb->lbStyle = b->style;
    lb->lbColor = b->color;
    lb->lbHatch = static_cast<UINT_PTR>(b->hatch);
    return static_cast<int>(sizeof(LOGBRUSH));
}

// ---- CFont

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return FALSE;
    auto f = std::make_shared<FontData>();
    f->type = OBJ_FONT;
    f->lf = *lf;
    // The caller's name may fill the whole array, so the last byte is forced to zero before other
    // code reads it as a string.
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    SetData(f);
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName)
{
    // Zeroed first, so a null face name stays empty, for which MakeQFont gets the dialog font, and
    // a long one is cut but still terminated.
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize10, LPCTSTR faceName, CDC* dc)
{
    LOGFONT lf{};
    // For the moment this holds tenths of a point, not pixels; CreatePointFontIndirect converts
    // it.
    lf.lfHeight = pointSize10;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC* dc)
{
    if (!lf)
        return FALSE;
    LOGFONT l = *lf;
    // Without a DC, 96 dots per inch are assumed. At that value 100 tenths (10 points) give 100 *
    // 96 / 720 + 0.5 = 13.8, cut to 13 and stored as -13; 80 tenths give -11. The minus sign marks
    // an em size.
    const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    // Tenths of a point to a character height in pixels.
    l.lfHeight = -static_cast<LONG>((static_cast<double>(lf->lfHeight) * dpi / 720.0) + 0.5);
    return CreateFontIndirect(&l);
}

int CFont::GetLogFont(LOGFONT* lf) const
{
    auto d = Lookup(m_hObject);
    if (!d || d->type != OBJ_FONT || !lf)
        return 0;
    *lf = static_cast<FontData*>(d.get())->lf;
    return static_cast<int>(sizeof(LOGFONT));
}

// ---- CBitmap

BOOL CBitmap::CreateCompatibleBitmap(CDC* /*dc*/, int width, int height)
{
    // The product is formed in 64 bits, since two large int sizes could overflow. The limit of
    // 2^28 pixels amounts to 1 GiB at four bytes each.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > (1LL << 28))
        return FALSE;
    auto b = std::make_shared<BitmapData>();
    b->type = OBJ_BITMAP;
    b->image = QImage(width, height, QImage::Format_RGB32);
    if (b->image.isNull())
        return FALSE;
    b->image.fill(Qt::black);
    SetData(b);
    return TRUE;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0 || planes != 1 || static_cast<long long>(width) * height > (1LL << 28))
        return FALSE;
    auto b = std::make_shared<BitmapData>();
    b->type = OBJ_BITMAP;
    b->image = QImage(width, height, QImage::Format_RGB32);
    if (b->image.isNull())
        return FALSE;
    b->image.fill(Qt::black);
    if (bits) {
        const auto* src = static_cast<const unsigned char*>(bits);
        if (bitsPerPixel == 32) {
            for (int y = 0; y < height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(b->image.scanLine(y));
                for (int x = 0; x < width; ++x) {
                    // Source pixels are four bytes in the order blue, green, red and an ignored
                    // fourth, with rows following each other without padding.
                    const unsigned char* px = src + (static_cast<std::size_t>(y) * width + x) * 4;
                    line[x] = qRgb(px[2], px[1], px[0]);
                }
            }
        } else if (bitsPerPixel == 1) {
            // Monochrome rows padded to 16 bits, most significant bit leftmost, 1 = white.
            const int stride = ((width + 15) / 16) * 2;
            for (int y = 0; y < height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(b->image.scanLine(y));
                for (int x = 0; x < width; ++x) {
                    const bool on = (src[y * stride + x / 8] >> (7 - x % 8)) & 1;
                    line[x] = on ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                }
            }
        } else {
            // Other depths are refused when pixel data is given. The image built so far is dropped
            // and the previous bitmap stays. Without data the depth is not looked at.
            return FALSE;
        }
    }
    SetData(b);
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* bm) const
{
    auto d = Lookup(m_hObject);
    if (!d || d->type != OBJ_BITMAP || !bm)
        return 0;
    const QImage& img = static_cast<BitmapData*>(d.get())->image;
    bm->bmType = 0;
    bm->bmWidth = img.width();
    bm->bmHeight = img.height();
    // Every bitmap is stored with 32 bits a pixel whatever depth it was created from, so the row
    // size and depth reported describe the stored form. It also matches the layout GetBitmapBits
    // writes.
    bm->bmWidthBytes = img.width() * 4;
    bm->bmPlanes = 1;
    bm->bmBitsPixel = 32;
    bm->bmBits = nullptr;
    return static_cast<int>(sizeof(BITMAP));
}

CSize CBitmap::GetBitmapDimension() const
{
    auto d = Lookup(m_hObject);
    if (!d || d->type != OBJ_BITMAP)
        return CSize(0, 0);
    const QImage& img = static_cast<BitmapData*>(d.get())->image;
    return CSize(img.width(), img.height());
}

DWORD CBitmap::GetBitmapBits(DWORD count, LPVOID bits) const
{
    auto d = Lookup(m_hObject);
    if (!d || d->type != OBJ_BITMAP || !bits)
        return 0;
    const QImage& img = static_cast<BitmapData*>(d.get())->image;
    const std::size_t total = static_cast<std::size_t>(img.width()) * img.height() * 4;
    // No more than the caller's count is written, and the return value tells how much that was.
    const std::size_t n = std::min<std::size_t>(count, total);
    auto* out = static_cast<unsigned char*>(bits);
    for (std::size_t i = 0; i < n; i += 4) {
        const std::size_t p = i / 4;
        // The running pixel number is split into column and row: at width 10, pixel 23 is column 3
        // of row 2.
        const QRgb c = img.pixel(static_cast<int>(p % img.width()), static_cast<int>(p / img.width()));
        const unsigned char px[4] = {static_cast<unsigned char>(qBlue(c)), static_cast<unsigned char>(qGreen(c)),
                                     static_cast<unsigned char>(qRed(c)), 0};
        // The last pixel may be cut: with a count of 6 the second pass copies just 2 bytes, so
        // nothing is written past the caller's buffer.
        std::memcpy(out + i, px, std::min<std::size_t>(4, n - i));
    }
    return static_cast<DWORD>(n);
}

DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits)
{
    auto d = Lookup(m_hObject);
    if (!d || d->type != OBJ_BITMAP || !bits)
        return 0;
    QImage& img = static_cast<BitmapData*>(d.get())->image;
    const std::size_t total = static_cast<std::size_t>(img.width()) * img.height() * 4;
    // Rounded down to whole pixels, so a count of 10 uses 8 bytes. The loop can then read a full
    // pixel each time without running past the input.
    const std::size_t n = std::min<std::size_t>(count, total) / 4 * 4;
    const auto* in = static_cast<const unsigned char*>(bits);
    for (std::size_t i = 0; i < n; i += 4) {
        const std::size_t p = i / 4;
        img.setPixel(static_cast<int>(p % img.width()), static_cast<int>(p / img.width()), qRgb(in[i + 2], in[i + 1], in[i]));
    }
    return static_cast<DWORD>(n);
}

// ---- CRgn

static RgnData* RegionOf(const CRgn* r)
{
    // Gives a plain pointer for short use inside one method; the region object must keep its data
    // meanwhile. Null, empty and non-region objects all give null.
    if (!r)
        return nullptr;
    auto d = Lookup(r->m_hObject);
    return d && d->type == OBJ_REGION ? static_cast<RgnData*>(d.get()) : nullptr;
}

static int RegionKind(const QPainterPath& p)
{
    // A path without area counts as empty even if it has points, such as a polygon squeezed to a
    // vertical line.
    if (p.isEmpty() || p.boundingRect().isEmpty())
        return NULLREGION;
    const QRectF b = p.boundingRect();
    QPainterPath box;
    box.addRect(b);
    // A region is simple when its outline equals its own bounding box; an ellipse, for example, is
    // complex.
    return p.simplified() == box.simplified() ? SIMPLEREGION : COMPLEXREGION;
}

static std::shared_ptr<RgnData> MakeRegion(QPainterPath path)
{
    auto d = std::make_shared<RgnData>();
    d->type = OBJ_REGION;
    d->path = std::move(path);
    return d;
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    QPainterPath p;
    // The corners may come in any order. QRect includes its last pixel while the region's right
    // and bottom edges are exclusive, hence the - 1: x from 10 to 20 covers 10 to 19, a width of
    // 10. Equal coordinates make the rectangle invalid, which leaves a real but empty region.
    QRect rc = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    if (rc.isValid())
        p.addRect(QRectF(rc.x(), rc.y(), rc.width(), rc.height()));
    SetData(MakeRegion(p));
    return TRUE;
}

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    QPainterPath p;
    p.addEllipse(QRectF(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)));
    SetData(MakeRegion(p));
    return TRUE;
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    return points && count >= 2 ? CreatePolyPolygonRgn(points, &count, 1, fillMode) : FALSE;
}

BOOL CRgn::CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode)
{
    if (!points || !counts || polygons <= 0)
        return FALSE;
    QPainterPath p;
    // With the alternate rule an inner polygon cuts a hole into the outer one; with WINDING this
    // depends on the direction in which the two are drawn.
    p.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    int k = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2)
            return FALSE;
        QPolygonF poly;
        // k runs on through all polygons while j restarts: counts of 3 and 4 use points 0 to 2 and
        // then 3 to 6. The points array must hold the sum of all counts.
        for (int j = 0; j < counts[i]; ++j, ++k)
            poly << QPointF(points[k].x, points[k].y);
        // The first point is repeated to close the outline.
        poly << poly.first();
        p.addPolygon(poly);
    }
    SetData(MakeRegion(p));
    return TRUE;
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    RgnData* self = RegionOf(this);
    RgnData* ra = RegionOf(a);
    RgnData* rb = RegionOf(b);
    // This object must already hold a region, as only its contents are replaced. The second source
    // may be missing for RGN_COPY alone.
    if (!self || !ra || (mode != RGN_COPY && !rb))
        return ERROR;
    // Worked out in a separate path and stored at the end, so this region may also be one of the
    // two sources.
    QPainterPath result;
    switch (mode) {
    case RGN_AND: result = ra->path.intersected(rb->path); break;
    case RGN_OR: result = ra->path.united(rb->path); break;
    case RGN_XOR: result = ra->path.united(rb->path).subtracted(ra->path.intersected(rb->path)); break;
    case RGN_DIFF: result = ra->path.subtracted(rb->path); break;
    case RGN_COPY: result = ra->path; break;
    default: return ERROR;
    }
    self->path = result;
    return RegionKind(result);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    RgnData* r = RegionOf(this);
    // Tests the centre of the pixel, which avoids doubt on the edges: a region from 10 to 20
    // contains 10 (10.5) and 19 (19.5) but not 20 (20.5).
    return r && r->path.contains(QPointF(x + 0.5, y + 0.5));
}

int CRgn::GetRgnBox(LPRECT rc) const
{
    RgnData* r = RegionOf(this);
    if (!r || !rc)
        return ERROR;
    // Fractional bounds are rounded outwards, so the box encloses the whole shape.
    const QRect b = r->path.boundingRect().toAlignedRect();
    rc->left = b.left();
    rc->top = b.top();
    // Computed from the width because QRect::right() is the last pixel inside, one less than the
    // exclusive edge wanted here.
    rc->right = b.left() + b.width();
    rc->bottom = b.top() + b.height();
    return RegionKind(r->path);
}

int CRgn::OffsetRgn(int dx, int dy)
{
    RgnData* r = RegionOf(this);
    if (!r)
        return ERROR;
    r->path.translate(dx, dy);
    return RegionKind(r->path);
}

void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    RgnData* r = RegionOf(this);
    if (!r) {
        CreateRectRgn(x1, y1, x2, y2);
        return;
    }
    // Replaces the shape inside the existing data, so the handle stays the same and whoever holds
    // it sees the new rectangle.
    QPainterPath p;
    p.addRect(QRectF(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)));
    r->path = p;
}

BOOL CRgn::EqualRgn(const CRgn* other) const
{
    RgnData* a = RegionOf(this);
    RgnData* b = RegionOf(other);
    if (!a || !b)
        return FALSE;
    // Two regions are equal when neither has any area outside the other, however their paths were
    // built. Two empty regions are therefore equal, while a missing region equals nothing.
    return a->path.subtracted(b->path).isEmpty() && b->path.subtracted(a->path).isEmpty();
}

int GetObject(HGDIOBJ h, int size, LPVOID out)
{
    CGdiObject* o = CGdiObject::FromHandle(h);
    if (!o || !out)
        return 0;
    // The type chooses both the cast and the structure written to out. A buffer smaller than that
    // structure gives 0 and is left untouched; otherwise the size of the structure is returned.
    // Regions have no structure here and give 0.
    switch (o->GetObjectType()) {
    case OBJ_PEN: if (size >= static_cast<int>(sizeof(LOGPEN))) return static_cast<CPen*>(o)->GetLogPen(static_cast<LOGPEN*>(out)); break;
    case OBJ_BRUSH: if (size >= static_cast<int>(sizeof(LOGBRUSH))) return static_cast<CBrush*>(o)->GetLogBrush(static_cast<LOGBRUSH*>(out)); break;
    case OBJ_FONT: if (size >= static_cast<int>(sizeof(LOGFONT))) return static_cast<CFont*>(o)->GetLogFont(static_cast<LOGFONT*>(out)); break;
    case OBJ_BITMAP: if (size >= static_cast<int>(sizeof(BITMAP))) return static_cast<CBitmap*>(o)->GetBitmap(static_cast<BITMAP*>(out)); break;
    default: break;
    }
    return 0;
}
