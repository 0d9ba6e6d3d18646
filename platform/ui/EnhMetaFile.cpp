/*
 * Builds a metafile in memory as one run of EMF records and hands it out as a handle that owns the
 * bytes. EmfBuilder is the shared core: it collects the records, their bounds and the object
 * handles, and Finish frames them with header and end record. CreateEnhMetaFilePicture feeds it
 * one picture; CMetaFileDC feeds it through a QPainter on an EmfDevice, whose EmfEngine turns
 * painter calls into records. The painter must end before Finish runs, since ending it still
 * appends records. A returned handle belongs to the caller until DeleteEnhMetaFile.
 */
#include "ui/EnhMetaFile.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <uemf.h>
#include <uemf_utf.h>

#include "base/CString.h"
#include "base/filesys.h"
#include "ui/DC_p.h"
#include "ui/GdiObjects.h"

struct EnhMetaFileObject {
    std::vector<BYTE> bytes;
};

namespace {

U_RECTL Rect(LONG l, LONG t, LONG r, LONG b)
{
    U_RECTL rc;
    rc.left = l;
    rc.top = t;
    rc.right = r;
    rc.bottom = b;
    return rc;
}

// The description as UTF-16 with its terminating zero and the list's closing zero.
std::vector<uint16_t> Description(LPCTSTR text)
{
    const std::string utf8 = Cp1252ToUtf8(text ? text : "");
    size_t len = 0;
    std::vector<uint16_t> out;
    // The converted string comes from malloc, hence the free. If the conversion yields null, the
    // two zeros below still form a valid empty description.
    if (uint16_t* w = U_Utf8ToUtf16le(utf8.c_str(), 0, &len)) {
        out.assign(w, w + len);
        std::free(w);
    }
    out.push_back(0);
    out.push_back(0);
    // An even count of 16-bit units keeps the text a multiple of four bytes, the granularity of
    // EMF records: three converted units and two zeros make five, so a sixth follows, 12 bytes in
    // all.
    if (out.size() % 2)
        out.push_back(0);
    return out;
}

// The records after the header, the bounds of what they draw and the handles they use; the
// header and the end record come last.
class EmfBuilder {
public:
    EmfBuilder() { emf_htable_create(128, 128, &m_handles); }
    ~EmfBuilder() { emf_htable_free(&m_handles); }
    EmfBuilder(const EmfBuilder&) = delete;
    EmfBuilder& operator=(const EmfBuilder&) = delete;

    // Takes ownership of a malloc'd record from libUEMF, copies it to the body and frees it. A
    // null record sets m_ok to false for good, and Finish then returns null, so callers may ignore
    // the result.
    bool Append(char* record)
    {
        if (!record)
            return m_ok = false;
        const uint32_t size = reinterpret_cast<const U_EMR*>(record)->nSize;
        m_body.insert(m_body.end(), record, record + size);
        std::free(record);
        ++m_records;
        return true;
    }
    // Grows the inclusive bounds. The first rectangle replaces the initial one instead of joining
    // it: a shape spanning 10 to 20 would otherwise get left = min(0, 10) = 0.
    void Cover(const U_RECTL& r)
    {
        if (!m_drawn) {
            m_bounds = r;
            m_drawn = true;
            return;
        }
        m_bounds.left = std::min(m_bounds.left, r.left);
        m_bounds.top = std::min(m_bounds.top, r.top);
        m_bounds.right = std::max(m_bounds.right, r.right);
        m_bounds.bottom = std::max(m_bounds.bottom, r.bottom);
    }
    // Index 0 is reserved for the metafile itself, which lets EmfEngine use 0 for "no object".
    uint32_t NewHandle()
    {
        uint32_t ih = 0;
        emf_htable_insert(&ih, m_handles);
        return ih;
    }
    // The index may be handed out again afterwards, so the delete record for the old object has to
    // be appended first.
    void FreeHandle(uint32_t ih) { emf_htable_delete(&ih, m_handles); }

    // The whole metafile, written to the path too when one is given; null on failure.
    HENHMETAFILE Finish(LPCTSTR path, const RECT& frame, LPCTSTR description, const SIZE& pixels, const SIZE& mm)
    {
        if (!m_ok)
            return nullptr;
        std::vector<uint16_t> desc = Description(description);
        U_SIZEL dev, size;
        dev.cx = pixels.cx;
        dev.cy = pixels.cy;
        size.cx = mm.cx;
        size.cy = mm.cy;
        // With nothing drawn the bounds are empty, which EMF expresses as right and bottom below
        // left and top.
        const U_RECTL bounds = m_drawn ? m_bounds : Rect(0, 0, -1, -1);
        char* header = U_EMRHEADER_set(bounds, Rect(frame.left, frame.top, frame.right, frame.bottom), nullptr,
                                       static_cast<U_CBSTR>(desc.size()), desc.data(), dev, size, 0);
        EMFTRACK track{};
        char* eof = U_EMREOF_set(0, nullptr, &track);
        if (!header || !eof) {
            std::free(header);
            std::free(eof);
            return nullptr;
        }
        auto mf = std::make_unique<EnhMetaFileObject>();
        const uint32_t headerSize = reinterpret_cast<const U_EMR*>(header)->nSize;
        const uint32_t eofSize = reinterpret_cast<const U_EMR*>(eof)->nSize;
        mf->bytes.assign(header, header + headerSize);
        mf->bytes.insert(mf->bytes.end(), m_body.begin(), m_body.end());
        mf->bytes.insert(mf->bytes.end(), eof, eof + eofSize);
        std::free(header);
        std::free(eof);
        // The totals are known only once all parts are joined, so the header is patched inside the
        // final buffer, before the file is written. The 2 added to the record count stands for
        // header and end record.
        auto* head = reinterpret_cast<U_EMRHEADER*>(mf->bytes.data());
        head->nBytes = static_cast<uint32_t>(mf->bytes.size());
        head->nRecords = m_records + 2;
        // The peak is the highest index ever used, and the added 1 counts the reserved slot 0:
        // indices up to 3 give 4.
        head->nHandles = std::max<uint32_t>(1, m_handles ? m_handles->peak + 1 : 1);
        head->nPalEntries = 0;
        if (path && !WriteFile(path, mf->bytes))
            return nullptr;
        return mf.release();
    }

    // A picture copied into the rectangle at (x, y) of the size given.
    bool AppendPicture(const QImage& picture, LONG x, LONG y, LONG width, LONG height)
    {
        // RGB32 has four bytes per pixel, so each row is w * 4 bytes and needs no padding to the
        // DIB's four-byte boundary.
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        const int w = rgb.width(), h = rgb.height();
        if (w <= 0 || h <= 0)
            return true;
        const size_t row = static_cast<size_t>(w) * 4;
        std::vector<char> bottomUp(row * h);
        // A DIB with positive height stores its bottom row first: with h = 3, image row 0 goes to
        // row 2 of the buffer.
        for (int y = 0; y < h; ++y)
            std::memcpy(&bottomUp[row * (h - 1 - y)], rgb.constScanLine(y), row);
        U_BITMAPINFOHEADER bh =
            bitmapinfoheader_set(w, h, 1, 32, U_BI_RGB, static_cast<uint32_t>(bottomUp.size()), 0, 0, 0, 0);
        PU_BITMAPINFO bmi = bitmapinfo_set(bh, nullptr);
        if (!bmi)
            return m_ok = false;
        // Bounds include their last pixel: x = 10 and width = 5 cover 10 to 14.
        const U_RECTL target = Rect(x, y, x + width - 1, y + height - 1);
        const bool ok = Append(U_EMRSTRETCHDIBITS_set(
            target, point32_set(x, y), point32_set(width, height), point32_set(0, 0), point32_set(w, h),
            U_DIB_RGB_COLORS, U_SRCCOPY, bmi, static_cast<uint32_t>(bottomUp.size()), bottomUp.data()));
        std::free(bmi);
        Cover(target);
        return ok;
    }

private:
    static bool WriteFile(LPCTSTR path, const std::vector<BYTE>& bytes)
    {
        const std::string file = ToPosixPath(path);
        FILE* f = std::fopen(file.c_str(), "wb");
        if (!f)
            return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // Saved at once because fclose may overwrite it. Closing is checked as well, since
        // buffered bytes may reach the disk only then. A failed file is removed, and errno is
        // restored after the removal for the caller.
        const int writeError = errno;
        const bool closed = std::fclose(f) == 0;
        if (!written || !closed) {
            const int err = written ? errno : writeError;
            std::remove(file.c_str());
            errno = err;
            return false;
        }
        return true;
    }

    std::vector<BYTE> m_body;
    uint32_t m_records = 0;
    U_RECTL m_bounds = Rect(0, 0, -1, -1);
    bool m_drawn = false;
    bool m_ok = true;
    EMFHANDLES* m_handles = nullptr;
};

// Rounds to the nearest pixel. Limiting to half the int range leaves room for later sums such as x
// + width - 1, which at most reaches 1073741823 * 2 - 1 = 2147483645.
LONG Clamp(double v) { return static_cast<LONG>(std::lround(std::clamp(v, double(INT_MIN / 2), double(INT_MAX / 2)))); }

U_COLORREF Colour(const QColor& c)
{
    return colorref3_set(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}

// The paint engine of the recording: what the painter draws becomes metafile records in the
// device's pixels (the painter's transform applied).
class EmfEngine : public QPaintEngine {
public:
    explicit EmfEngine(EmfBuilder& out) : QPaintEngine(QPaintEngine::AllFeatures), m_out(out) {}
    bool begin(QPaintDevice*) override { return true; }
    // Appends the delete records of the last pen and brush, so it has to run while the builder is
    // still collecting.
    bool end() override
    {
        Select(0, m_penHandle);
        Select(0, m_brushHandle);
        return true;
    }
    Type type() const override { return QPaintEngine::User; }
    // Only the parts flagged as changed are copied; the others keep their earlier values.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }
    // Fill and outline are separate records, the fill first so that the outline lies on top. Each
    // pass switches the other tool to its null object, since a polygon record uses both.
    // toFillPolygons joins overlapping subpaths into one polygon, which keeps the hole in a letter
    // O open.
    void drawPath(const QPainterPath& path) override
    {
        const QPainterPath mapped = m_transform.map(path);
        if (m_brush.style() != Qt::NoBrush) {
            UseBrush(true);
            UsePen(false);
            for (const QPolygonF& p : mapped.toFillPolygons())
                Shape(p, true);
        }
        if (m_pen.style() != Qt::NoPen) {
            UsePen(true);
            UseBrush(false);
            for (const QPolygonF& p : mapped.toSubpathPolygons())
                Shape(p, false);
        }
    }
    // Unlike drawPath, one record both fills and outlines the polygon. A polyline stays open and
    // gets the null brush.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPolygonF p;
        for (int i = 0; i < count; ++i)
            p << m_transform.map(points[i]);
        const bool polyline = mode == PolylineMode;
        UseBrush(!polyline && m_brush.style() != Qt::NoBrush);
        UsePen(m_pen.style() != Qt::NoPen);
        Shape(p, !polyline);
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        // The record takes an upright rectangle only, so the target is the bounding box of the
        // mapped one. The source is widened to whole pixels: 0.5 to 2.5 becomes 0 to 3.
        const QRectF t = m_transform.mapRect(r);
        m_out.AppendPicture(image.copy(sr.toAlignedRect()), Clamp(t.left()), Clamp(t.top()), Clamp(t.width()),
                            Clamp(t.height()));
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // Texts as their outlines, filled with the pen's colour.
        QPainterPath glyphs;
        glyphs.addText(p, item.font(), item.text());
        // The glyphs borrow m_brush and m_pen, which are put back afterwards because updateState
        // resends only what changes. The key cache needs no reset: the next UseBrush compares its
        // key with the glyph colour's.
        const QBrush brush = m_brush;
        const QPen pen = m_pen;
        m_brush = QBrush(pen.color());
        m_pen = QPen(Qt::NoPen);
        drawPath(glyphs);
        m_brush = brush;
        m_pen = pen;
    }

private:
    // Selects a new object (pen or brush) in place of the current one, which is deleted.
    void Select(uint32_t object, uint32_t& current)
    {
        if (object)
            m_out.Append(U_EMRSELECTOBJECT_set(object));
        if (current && current != object) {
            m_out.Append(U_EMRDELETEOBJECT_set(current));
            m_out.FreeHandle(current);
        }
        current = object;
    }
    // The pen or brush of the key in force: the stock null object without one, else a new
    // object made by 'create' for its handle.
    template <class Create>
    void Use(const std::string& key, std::string& currentKey, uint32_t& handle, uint32_t nullObject, Create create)
    {
        if (key == currentKey)
            return;
        currentKey = key;
        if (key.empty()) {
            m_out.Append(U_EMRSELECTOBJECT_set(nullObject));
            Select(0, handle);
            return;
        }
        // The old object still holds its index here, so the new one gets another: with pen 1 and
        // brush 2 live, a new pen becomes 3, and only then is 1 freed.
        const uint32_t ih = m_out.NewHandle();
        m_out.Append(create(ih));
        Select(ih, handle);
    }
    void UsePen(bool on)
    {
        const QColor c = m_pen.color();
        // A width of 0, Qt's thinnest pen, becomes 1. The key joins colour and width, so a red pen
        // two wide is "#ff0000/2".
        const int width = std::max(1, static_cast<int>(std::lround(m_pen.widthF())));
        Use(on ? c.name().toStdString() + "/" + std::to_string(width) : std::string(), m_penKey, m_penHandle, U_NULL_PEN,
            [&](uint32_t ih) { return U_EMRCREATEPEN_set(ih, logpen_set(U_PS_SOLID, point32_set(width, 0), Colour(c))); });
    }
    void UseBrush(bool on)
    {
        const QColor c = m_brush.color();
        Use(on ? c.name().toStdString() : std::string(), m_brushKey, m_brushHandle, U_NULL_BRUSH,
            [&](uint32_t ih) { return U_EMRCREATEBRUSHINDIRECT_set(ih, logbrush_set(U_BS_SOLID, Colour(c), 0)); });
    }
    void Shape(const QPolygonF& polygon, bool closed)
    {
        // A single point makes neither a line nor an area, and an empty polygon would leave the
        // extreme start values below as bounds.
        if (polygon.size() < 2)
            return;
        std::vector<U_POINTL> pts;
        pts.reserve(static_cast<size_t>(polygon.size()));
        LONG l = LONG_MAX, t = LONG_MAX, r = LONG_MIN, b = LONG_MIN;
        for (const QPointF& q : polygon) {
            const U_POINTL p = point32_set(Clamp(q.x()), Clamp(q.y()));
            pts.push_back(p);
            l = std::min<LONG>(l, p.x);
            t = std::min<LONG>(t, p.y);
            r = std::max<LONG>(r, p.x);
            b = std::max<LONG>(b, p.y);
        }
        const U_RECTL bounds = Rect(l, t, r, b);
        const uint32_t n = static_cast<uint32_t>(pts.size());
        m_out.Append(closed ? U_EMRPOLYGON_set(bounds, n, pts.data()) : U_EMRPOLYLINE_set(bounds, n, pts.data()));
        m_out.Cover(bounds);
    }

    EmfBuilder& m_out;
    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
    // "?" equals neither the empty key nor a colour key, so the first use writes a selection even
    // for a null object; playback would otherwise start with its default pen and brush.
    std::string m_penKey = "?", m_brushKey = "?";
    uint32_t m_penHandle = 0, m_brushHandle = 0;
};

class EmfDevice : public QPaintDevice {
public:
    EmfDevice(EmfBuilder& out, QSize size) : m_engine(out), m_size(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Millimetres at the fixed 96 dpi, rounded: 1024 pixels give 270.9, so 271, and 768 give
        // 203, the same sizes CreateEnhanced assumes without a reference device.
        case PdmWidthMM: return static_cast<int>(m_size.width() * 25.4 / 96 + 0.5);
        case PdmHeightMM: return static_cast<int>(m_size.height() * 25.4 / 96 + 0.5);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // Mutable because paintEngine is const but must return an engine that can be changed.
    mutable EmfEngine m_engine;
    QSize m_size;
};

}  // namespace

HENHMETAFILE CreateEnhMetaFilePicture(LPCTSTR path, const RECT& frame, LPCTSTR description, const SIZE& devicePixels,
                                      const SIZE& deviceMillimetres, CBitmap* picture)
{
    EmfBuilder builder;
    // Without a picture, or with a null image, the body stays empty and the result is just header
    // and end record. A failed append shows up in Finish.
    if (QImage* image = picture ? gdi::BitmapImage(picture) : nullptr)
        if (!image->isNull())
            builder.AppendPicture(*image, 0, 0, image->width(), image->height());
    return builder.Finish(path, frame, description, devicePixels, deviceMillimetres);
}

// Members are destroyed in reverse order, which the declaration order relies on: the painter goes
// before its device, and the device before the builder its engine refers to.
struct CMetaFileDC::Recorder {
    EmfBuilder builder;
    std::unique_ptr<EmfDevice> device;
    std::unique_ptr<QPainter> painter;
    CString path;
    // Keeps a null path (memory only) apart from an empty one, which a CString alone cannot do.
    bool withPath = false;
    RECT frame{};
    CString description;
    SIZE pixels{};
    SIZE mm{};
};

CMetaFileDC::CMetaFileDC() = default;

// A recording still open is finished first, its file included, and the result is discarded. After
// CloseEnhanced there is no recorder, and the null handle is simply refused.
CMetaFileDC::~CMetaFileDC() { DeleteEnhMetaFile(CloseEnhanced()); }

// Fails while a recording is running; after CloseEnhanced a new one can start. The default frame
// turns millimetres into hundredths: 271 becomes 27100.
BOOL CMetaFileDC::CreateEnhanced(CDC* reference, LPCTSTR path, LPCRECT frame, LPCTSTR description)
{
    if (m_recorder)
        return FALSE;
    auto r = std::make_unique<Recorder>();
    r->pixels = SIZE{reference ? reference->GetDeviceCaps(HORZRES) : 1024,
                     reference ? reference->GetDeviceCaps(VERTRES) : 768};
    r->mm = SIZE{reference ? reference->GetDeviceCaps(HORZSIZE) : 271, reference ? reference->GetDeviceCaps(VERTSIZE) : 203};
    r->frame = frame ? *frame : RECT{0, 0, r->mm.cx * 100, r->mm.cy * 100};
    r->withPath = path != nullptr;
    r->path = path ? path : "";
    r->description = description ? description : "";
    r->device = std::make_unique<EmfDevice>(r->builder, QSize(std::max<LONG>(1, r->pixels.cx), std::max<LONG>(1, r->pixels.cy)));
    r->painter = std::make_unique<QPainter>(r->device.get());
    Data()->surface = gdi::Surface::Painter;
    // The DC only borrows the painter; the recorder owns it, so CloseEnhanced must clear this
    // pointer before the recorder goes.
    Data()->painter = r->painter.get();
    m_recorder = std::move(r);
    return TRUE;
}

HENHMETAFILE CMetaFileDC::CloseEnhanced()
{
    if (!m_recorder)
        return nullptr;
    // Moving the recorder out marks the DC as closed and frees everything on return. Ending the
    // painter comes next, as it appends the last delete records that Finish has to include.
    std::unique_ptr<Recorder> r = std::move(m_recorder);
    r->painter->end();
    Data()->painter = nullptr;
    Data()->surface = gdi::Surface::None;
    return r->builder.Finish(r->withPath ? r->path.GetString() : nullptr, r->frame, r->description, r->pixels, r->mm);
}

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer)
{
    if (!metafile)
        return 0;
    const UINT total = static_cast<UINT>(metafile->bytes.size());
    if (!buffer)
        return total;
    // A short buffer gets the leading bytes only: with 500 bytes in the metafile and size 200, 200
    // are copied and returned.
    const UINT n = size < total ? size : total;
    std::memcpy(buffer, metafile->bytes.data(), n);
    return n;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile)
{
    if (!metafile)
        return FALSE;
    delete metafile;
    return TRUE;
}
