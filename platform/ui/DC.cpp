// CDC over QPainter: window paints, window DCs outside paint, memory DCs on bitmaps.
#include "ui/DC.h"
#include "ui/DC_p.h"

#include <QFontMetrics>
#include <QPixmap>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace gdi {

std::shared_ptr<ObjectData> Lookup(HGDIOBJ h);
std::shared_ptr<ObjectData> Stock(int index);
std::shared_ptr<BitmapData> DefaultBitmap();

// A DC handle is the address of its DCData, so this set tells a live handle from a stale one
// before anything is read through it. The set is never destroyed, because DCData destructors that
// run while the program ends still erase themselves from it.
static std::unordered_set<DCData*>& LiveDCs()
{
    static auto* set = new std::unordered_set<DCData*>;
    return *set;
}

// ShapeOf reads the pen and brush without a null test, so every state starts with stock objects
// and SelectObject refuses to replace them with null. The casts rely on each stock index answering
// data of the matching kind.
static void InitState(DCState& s)
{
    s.pen = std::static_pointer_cast<PenData>(Stock(BLACK_PEN));
    s.brush = std::static_pointer_cast<BrushData>(Stock(WHITE_BRUSH));
    s.font = std::static_pointer_cast<FontData>(Stock(SYSTEM_FONT));
}

// The owner is a plain back pointer, not a counted one: the CDC holds the data, and has to clear
// the pointer when it lets go.
static std::shared_ptr<DCData> NewData(CDC* owner, Surface surface)
{
    auto d = std::make_shared<DCData>();
    d->owner = owner;
    d->surface = surface;
    InitState(d->state);
    LiveDCs().insert(d.get());
    return d;
}

// The pen or brush is the source and the surface the destination: R2_MASKPENNOT, pen AND NOT
// surface, becomes SourceAndNotDestination. Black and white can share the copy mode because the
// painting functions replace the colour itself. R2_NOP would also end there, so callers must
// return before asking.
QPainter::CompositionMode CompositionForRop2(int rop2)
{
    switch (rop2) {
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;   // copy, black, white
    }
}

// These three modes undo themselves: applied twice with the same pen, they give the old pixel
// back. That is what lets Emit keep such shapes as toggled entries in a window's overlay instead
// of painting them into its layer.
bool IsMixingRop2(int rop2)
{
    return rop2 == R2_XORPEN || rop2 == R2_NOT || rop2 == R2_NOTXORPEN;
}

static QPolygonF PointsOf(const std::vector<double>& c, std::size_t from = 0, std::size_t count = ~std::size_t(0))
{
    QPolygonF poly;
    for (std::size_t i = from; i + 1 < c.size() && poly.size() < static_cast<qsizetype>(std::min(count, c.size())); i += 2)
        poly << QPointF(c[i], c[i + 1]);
    return poly;
}

// Angle of a point seen from the box centre, degrees counter-clockwise on screen.
static double ScreenAngle(double cx, double cy, double px, double py)
{
    // Device y grows downward, so the difference is negated. Seen from centre (10, 10), the point
    // (10, 0) above it gives atan2(10, 0) = 90 degrees, the counter-clockwise sense that the
    // painter's arc calls use.
    return std::atan2(-(py - cy), px - cx) * 180.0 / M_PI;
}

// Paints many polylines in one style with one painter setup. The points of all lines lie end to
// end, and counts says how many belong to each: counts {2, 3} takes points 0 to 1, then 2 to 4.
// The counts must add up to no more than the points given.
void PaintXorPolylines(QPainter& painter, const CXorShape& style, const QPointF* points, const std::vector<int>& counts)
{
    if (style.rop == R2_NOP)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(CompositionForRop2(style.rop));
    PenData pd;
    pd.style = style.penStyle;
    pd.width = style.penWidth;
    // Black and white are made by changing the colour, since CompositionForRop2 gives both the
    // plain copy mode. The DC's pen is not touched.
    pd.color = style.rop == R2_BLACK ? 0 : style.rop == R2_WHITE ? RGB(255, 255, 255) : style.penColor;
    pd.dashes = style.dashes;
    painter.setPen(MakeQPen(pd));
    if (style.brushStyle == BS_HATCHED && style.rop == R2_COPYPEN)
        painter.setBackgroundMode(Qt::TransparentMode);
    for (int n : counts) {
        painter.drawPolyline(points, n);
        points += n;
    }
    painter.restore();
}

// Paints one shape whose coordinates are already device units, stored flat as x, y, x, y. It
// depends only on the shape and the painter, not on a DC, so a stored shape can be painted again
// later. The painter's state is restored at the end.
void PaintXorShape(QPainter& painter, const CXorShape& s)
{
    if (s.rop == R2_NOP)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(CompositionForRop2(s.rop));

    PenData pd;
    pd.style = s.penStyle;
    pd.width = s.penWidth;
    pd.color = s.rop == R2_BLACK ? 0 : s.rop == R2_WHITE ? RGB(255, 255, 255) : s.penColor;
    pd.dashes = s.dashes;
    QPen pen = MakeQPen(pd);
    BrushData bd;
    bd.style = s.brushStyle;
    bd.color = s.rop == R2_BLACK ? 0 : s.rop == R2_WHITE ? RGB(255, 255, 255) : s.brushColor;
    bd.hatch = s.hatch;
    QBrush brush = MakeQBrush(bd);
    if (s.brushStyle == BS_PATTERN) {
        // The halftone of drag frames: every other pixel.
        QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        // White pixels lie where x + y is odd. Under R2_XORPEN they invert the surface while the
        // black ones leave it alone, so painting the same frame again removes it.
        brush = QBrush(tile);
    }
    // In transparent mode the gaps between the hatch lines keep what is under them instead of
    // being filled with the painter's background.
    if (s.brushStyle == BS_HATCHED && s.rop == R2_COPYPEN)
        painter.setBackgroundMode(Qt::TransparentMode);

    const auto& c = s.coords;
    // Corners may come in either order. Right and bottom are exclusive, but an outline drawn by
    // the toolkit adds a pixel there, hence the minus one: (10, 10)-(20, 15) becomes a 9 by 4
    // rectangle, whose one-pixel outline covers columns 10 to 19 and rows 10 to 14.
    auto box = [&](std::size_t i) {
        const double l = std::min(c[i], c[i + 2]), r = std::max(c[i], c[i + 2]);
        const double t = std::min(c[i + 1], c[i + 3]), b = std::max(c[i + 1], c[i + 3]);
        return QRectF(l, t, r - l - 1, b - t - 1);
    };
    switch (s.kind) {
    case CXorShape::Polyline:
        painter.setPen(pen);
        painter.drawPolyline(PointsOf(c));
        break;
    case CXorShape::Polygon: {
        QPainterPath path;
        // The fill mode only matters where the outline crosses itself: alternate leaves areas
        // enclosed an even number of times empty, winding fills them if the turns do not cancel.
        // The path is closed below, so callers need not repeat the first point.
        path.setFillRule(s.fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        path.addPolygon(PointsOf(c));
        path.closeSubpath();
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.drawPath(path);
        break;
    }
    case CXorShape::Rect:
    case CXorShape::Ellipse:
        if (c.size() < 4)
            break;
        if (s.penStyle == PS_NULL) {
            // Without a pen the shape is one pixel smaller.
            QRectF r = box(0);
            // Without a pen nothing is added at the right and bottom: the 9 by 4 rectangle from
            // the example (10, 10)-(20, 15) fills just 9 by 4 pixels.
            painter.setPen(Qt::NoPen);
            painter.setBrush(brush);
            if (s.kind == CXorShape::Rect)
                painter.drawRect(QRectF(r.x(), r.y(), r.width(), r.height()));
            else
                painter.drawEllipse(r);
        } else {
            painter.setPen(pen);
            painter.setBrush(brush);
            if (s.kind == CXorShape::Rect)
                painter.drawRect(box(0));
            else
                painter.drawEllipse(box(0));
        }
        break;
    case CXorShape::Arc:
    case CXorShape::Pie:
    case CXorShape::Chord: {
        if (c.size() < 8)
            break;
        // Coordinates 0 to 3 are the box; 4 to 7 are two points that give the start and end
        // directions. Those points need not lie on the ellipse, since only their angle from the
        // centre is used.
        const QRectF r = box(0);
        const double cx = r.center().x(), cy = r.center().y();
        double a1 = ScreenAngle(cx, cy, c[4], c[5]);
        double a2 = ScreenAngle(cx, cy, c[6], c[7]);
        double span;
        // The loops force the sign of the sweep. From 90 to 0 degrees, clockwise gives -90, while
        // counter-clockwise turns -90 into 270. Equal angles give 0, which becomes a full turn
        // rather than nothing.
        if (s.arcDirection == AD_CLOCKWISE) {
            span = a2 - a1;
            while (span >= 0) span -= 360;
        } else {
            span = a2 - a1;
            while (span <= 0) span += 360;
        }
        // Rounding error between two nearly equal angles can leave a sweep a hair below a full
        // turn; it is taken as the whole ellipse.
        if (std::fabs(span) > 360 - 1e-9)
            span = s.arcDirection == AD_CLOCKWISE ? -360 : 360;
        // The painter's arc calls count in sixteenths of a degree, so 90 degrees is passed as
        // 1440.
        const int start16 = static_cast<int>(std::lround(a1 * 16));
        const int span16 = static_cast<int>(std::lround(span * 16));
        painter.setPen(pen);
        if (s.kind == CXorShape::Arc) {
            painter.drawArc(r, start16, span16);
        } else {
            painter.setBrush(brush);
            if (s.kind == CXorShape::Pie)
                painter.drawPie(r, start16, span16);
            else
                painter.drawChord(r, start16, span16);
        }
        break;
    }
    // Every four numbers are one box, so a frame can be a single shape made of several strips.
    // Unlike the outlined kinds, nothing is subtracted: a fill from 10 to 20 covers columns 10 to
    // 19 already.
    case CXorShape::FillRect:
        for (std::size_t i = 0; i + 3 < c.size(); i += 4) {
            const double l = std::min(c[i], c[i + 2]), r = std::max(c[i], c[i + 2]);
            const double t = std::min(c[i + 1], c[i + 3]), b = std::max(c[i + 1], c[i + 3]);
            painter.fillRect(QRectF(l, t, r - l, b - t), brush);
        }
        break;
    case CXorShape::Pixel:
        for (std::size_t i = 0; i + 1 < c.size(); i += 2)
            painter.fillRect(QRectF(std::floor(c[i]), std::floor(c[i + 1]), 1, 1), ToQColor(pd.color));
        break;
    case CXorShape::Lines: {
        // A square cap makes the end point of each segment painted as well.
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        for (std::size_t i = 0; i + 3 < c.size(); i += 4)
            painter.drawLine(QLineF(c[i], c[i + 1], c[i + 2], c[i + 3]));
        break;
    }
    case CXorShape::Points: {
        // Squares are centred on the point and aligned to whole pixels. At x = 10, width 3 gives
        // floor(10 - 1.5 + 0.5) = 9 and covers 9 to 11; width 2 gives floor(9.5) = 9 and covers 9
        // to 10.
        const double w = std::max(1, s.penWidth);
        for (std::size_t i = 0; i + 1 < c.size(); i += 2)
            painter.fillRect(QRectF(std::floor(c[i] - w / 2 + 0.5), std::floor(c[i + 1] - w / 2 + 0.5), w, w), ToQColor(pd.color));
        break;
    }
    case CXorShape::Triangles:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToQColor(pd.color));
        for (std::size_t i = 0; i + 5 < c.size(); i += 6)
            painter.drawPolygon(PointsOf(c, i, 6));
        break;
    default:
        break;
    }
    painter.restore();
}

// The painter has to end first, because it draws into the image that state.bitmap keeps alive.
// Lowering the selection count then lets another memory DC select the bitmap.
DCData::~DCData()
{
    ownPainter.reset();
    if (surface == Surface::Memory && state.bitmap)
        --state.bitmap->selections;
    LiveDCs().erase(this);
}

// Entry for everything that paints directly. The kept lines are painted first, so that what
// follows lands on top of them as the calls were made. A null answer means there is nothing to
// paint on.
QPainter* DCData::Begin()
{
    FlushBatch();
    return BeginSurface();
}

// Gives the painter without flushing, which is why FlushBatch uses this and not Begin. A painter
// DC lends the one it was given; memory and window DCs open their own on first use and keep it for
// later calls.
QPainter* DCData::BeginSurface()
{
    switch (surface) {
    case Surface::Painter:
        return painter;
    case Surface::Memory:
        if (!ownPainter) {
            // A stock bitmap is shared, so it is never painted on: drawing into a memory DC that
            // has one selected does nothing.
            if (!state.bitmap || state.bitmap->image.isNull() || state.bitmap->stock)
                return nullptr;
            ownPainter = std::make_unique<QPainter>(&state.bitmap->image);
        }
        return ownPainter.get();
    case Surface::Window: {
        QImage* layer = WidgetDirectLayer(widget);
        if (!layer)
            return nullptr;
        // The widget's layer may be another image than last time, so the painter is checked
        // against it. The old painter is ended before the new one is made, since an image takes
        // only one active painter at a time.
        if (!ownPainter || ownPainter->device() != layer || !ownPainter->isActive()) {
            ownPainter.reset();
            ownPainter = std::make_unique<QPainter>(layer);
        }
        return ownPainter.get();
    }
    default:
        return nullptr;
    }
}

// Must run before the selected bitmap changes: the kept lines belong to the bitmap still selected,
// and the open painter points at its image.
void DCData::EndMemoryPainter()
{
    FlushBatch();
    ownPainter.reset();
}

void DCData::FlushBatch()
{
    if (batchEmpty)
        return;
    // The batch is marked empty and moved into locals before painting, so it is already ready for
    // new lines. If no painter can be had, the kept lines are dropped. The clip used is the one
    // stored with the lines, not the DC's present one.
    batchEmpty = true;
    std::vector<QPointF> points;
    points.swap(batchPoints);
    std::vector<int> counts;
    counts.swap(batchCounts);
    batchPen.reset();
    std::shared_ptr<QPainterPath> clip;
    clip.swap(batchClip);
    QPainter* p = BeginSurface();
    if (!p)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    if (clip)
        p->setClipPath(*clip, Qt::IntersectClip);
    else if (!p->hasClipping())
        // The device's own rectangle as the clip changes no pixel, and the toolkit draws
        // one-pixel lines in a rectangular clip straight into the image rather than through
        // its span blending: a third fewer instructions for short lines.
        p->setClipRect(QRect(0, 0, p->device()->width(), p->device()->height()));
    PaintXorPolylines(*p, batchStyle, points.data(), counts);
    p->restore();
    // The window is asked to repaint once for the whole batch rather than once per line.
    if (surface == Surface::Window && widget)
        RepaintWindowLayers(widget);
}

// Turns the data just taken out of the state into the object pointer that SelectObject answers. An
// object that still exists is answered itself; otherwise a wrapper stands for the data.
CGdiObject* DCData::Previous(std::shared_ptr<ObjectData> old)
{
    if (!old)
        return nullptr;
    if (old->owner)
        return old->owner;
    // A stock object stays registered: its lasting wrapper is what FromHandle answers.
    if (old->stock && old->wrapper)
        return old->wrapper.get();
    // The callers hand their reference over: one left means that nothing else holds it.
    ObjectData* data = old.get();
    // Here the selection was the last holder. The orphan list takes the reference over, so that
    // the pointer answered to the caller remains usable for selecting the object back. It keeps 16
    // entries; a 17th pushes out the oldest.
    if (!old->stock && old.use_count() <= 1) {
        orphans.push_back(std::move(old));
        if (orphans.size() > 16)
            orphans.erase(orphans.begin());
    }
    return CGdiObject::FromHandle(data);
}

// With no device the answer is an invalid QSize, which DeviceRectPath tests for.
QSize DCData::DeviceSize() const
{
    switch (surface) {
    case Surface::Painter:
        return painter && painter->device() ? QSize(painter->device()->width(), painter->device()->height()) : QSize();
    case Surface::Memory:
        return state.bitmap ? state.bitmap->image.size() : QSize();
    case Surface::Window:
        return widget ? widget->size() : QSize();
    default:
        return QSize();
    }
}

// Flushes first, so that pixels read from the image include the kept lines. Answers null for a
// window DC and for a painter whose device is not an image; callers have to handle that. The image
// stays owned by the bitmap or the device.
QImage* DCData::Image()
{
    FlushBatch();
    if (surface == Surface::Memory && state.bitmap)
        return &state.bitmap->image;
    if (surface == Surface::Painter && painter && painter->device()
        && painter->device()->devType() == QInternal::Image)
        return static_cast<QImage*>(painter->device());
    return nullptr;
}

// The painter remains the caller's and has to outlive all drawing through this DC, since
// BeginSurface hands it out as it is.
std::unique_ptr<CDC> CreatePainterDC(QPainter* painter, QWidget* widget, CWnd* wnd)
{
    auto dc = std::make_unique<CDC>();
    dc->Data()->surface = Surface::Painter;
    dc->Data()->painter = painter;
    dc->Data()->widget = widget;
    dc->Data()->wnd = wnd;
    if (widget && wnd)
        RegisterWidgetWindow(widget, wnd);
    return dc;
}

// No painter is given here: BeginSurface opens one on the widget's direct layer when something is
// first drawn.
std::unique_ptr<CDC> CreateWindowDC(QWidget* widget, CWnd* wnd)
{
    auto dc = std::make_unique<CDC>();
    dc->Data()->surface = Surface::Window;
    dc->Data()->widget = widget;
    dc->Data()->wnd = wnd;
    if (widget && wnd)
        RegisterWidgetWindow(widget, wnd);
    return dc;
}

QImage* DCImage(CDC* dc)
{
    return dc && dc->Data() ? dc->Data()->Image() : nullptr;
}

} // namespace gdi

using namespace gdi;

namespace {

// Paints in the current state: clip applied, the painter restored afterwards.
class Paint {
public:
    // Callers must test the object before using it, as it holds null when the DC has no surface.
    // The DC's clip is intersected with whatever clip the painter already has, so it can narrow
    // that area but not widen it.
    explicit Paint(DCData* d) : m_d(d), m_p(d ? d->Begin() : nullptr)
    {
        if (!m_p)
            return;
        m_p->save();
        m_p->setRenderHint(QPainter::Antialiasing, false);
        if (d->state.clip)
            m_p->setClipPath(*d->state.clip, Qt::IntersectClip);
    }
    ~Paint()
    {
        if (!m_p)
            return;
        // The painter's settings are put back before the repaint request, so a composition mode or
        // transform set for one call does not leak into the next, even though the painter itself
        // stays open.
        m_p->restore();
        if (m_d->surface == Surface::Window && m_d->widget)
            RepaintWindowLayers(m_d->widget);
    }
    QPainter* operator->() const { return m_p; }
    QPainter& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    DCData* m_d;
    QPainter* m_p;
};

// Pen and brush values are copied, not referenced. A shape kept in the overlay or in the batch
// style is therefore unaffected when the DC later selects other objects.
CXorShape ShapeOf(const DCData* d, int kind)
{
    CXorShape s;
    s.kind = kind;
    s.rop = d->state.rop2;
    const PenData& p = *d->state.pen;
    s.penStyle = p.style;
    s.penWidth = p.width;
    s.penColor = p.color;
    s.dashes = p.dashes;
    const BrushData& b = *d->state.brush;
    s.brushStyle = b.style;
    s.brushColor = b.color;
    s.hatch = b.hatch;
    s.fillMode = d->state.polyFillMode;
    s.arcDirection = d->state.arcDirection;
    return s;
}

// A shape goes to the overlay (mixing modes on a window outside paint) or to the surface.
void Emit(DCData* d, const CXorShape& s)
{
    if (!d || s.rop == R2_NOP)
        return;
    // The shape is toggled in the overlay, so the window's own layer stays unchanged. Without an
    // overlay the shape is not painted elsewhere.
    if (d->surface == Surface::Window && IsMixingRop2(s.rop)) {
        if (CXorOverlay* o = WidgetXorOverlay(d->widget)) {
            o->Toggle(s);
            RepaintWindowLayers(d->widget);
        }
        return;
    }
    // Only polylines inside a line batch are taken here. Everything else goes on to Paint, whose
    // Begin flushes the kept lines first, so the drawing order holds.
    if (d->Batch(s))
        return;
    Paint p(d);
    if (!p)
        return;
    PaintXorShape(*p, s);
}

// MM_TEXT only shifts by the two origins. Other modes scale first: with window extent 254 and
// viewport extent (96, -96), logical (254, 254) becomes device (96, -96). The scaled distance is
// rounded before the viewport origin is added, so moving that origin does not change how a shape
// rounds. A zero extent counts as scale 1.
QPoint ToDevice(const DCState& s, int x, int y)
{
    if (s.mapMode == MM_TEXT)
        return QPoint(x - s.windowOrg.x() + s.viewportOrg.x(), y - s.windowOrg.y() + s.viewportOrg.y());
    const double sx = s.windowExt.width() ? static_cast<double>(s.viewportExt.width()) / s.windowExt.width() : 1.0;
    const double sy = s.windowExt.height() ? static_cast<double>(s.viewportExt.height()) / s.windowExt.height() : 1.0;
    return QPoint(static_cast<int>(std::lround((x - s.windowOrg.x()) * sx)) + s.viewportOrg.x(),
                  static_cast<int>(std::lround((y - s.windowOrg.y()) * sy)) + s.viewportOrg.y());
}

// The reverse of ToDevice, but rounding makes it inexact in scaled modes: with 254 units to 96
// pixels, logical 1 maps to device 0 and comes back as 0.
QPoint ToLogical(const DCState& s, int x, int y)
{
    if (s.mapMode == MM_TEXT)
        return QPoint(x - s.viewportOrg.x() + s.windowOrg.x(), y - s.viewportOrg.y() + s.windowOrg.y());
    const double sx = s.viewportExt.width() ? static_cast<double>(s.windowExt.width()) / s.viewportExt.width() : 1.0;
    const double sy = s.viewportExt.height() ? static_cast<double>(s.windowExt.height()) / s.viewportExt.height() : 1.0;
    return QPoint(static_cast<int>(std::lround((x - s.viewportOrg.x()) * sx)) + s.windowOrg.x(),
                  static_cast<int>(std::lround((y - s.viewportOrg.y()) * sy)) + s.windowOrg.y());
}

// Points are stored in device units as they are added, so a later change of mapping mode or origin
// does not move a shape already built.
void AddPoint(CXorShape& s, const DCState& st, int x, int y)
{
    const QPoint p = ToDevice(st, x, y);
    s.coords.push_back(p.x());
    s.coords.push_back(p.y());
}

// The kept lines' style fits the DC's state, or the batch is painted and starts again with
// it; false when the DC does not batch.
bool BatchFits(DCData* d)
{
    // A window's lines in a mixing mode go to its XOR overlay one by one.
    const bool window = d->surface == Surface::Window && d->widget && !IsMixingRop2(d->state.rop2);
    if (d->batchDepth <= 0 || d->state.rop2 == R2_NOP ||
        (d->surface != Surface::Memory && d->surface != Surface::Painter && !window))
        return false;
    const DCState& st = d->state;
    if (!d->batchEmpty) {
        // The quick test for a run of lines with one pen compares pointers only. It works for the
        // clip because each clip change stores a new path object instead of editing the old one.
        if (d->batchPen == st.pen && d->batchStyle.rop == st.rop2 && d->batchClip == st.clip &&
            d->batchStyle.brushStyle == st.brush->style)
            return true;
        // Another pen object can still look the same, so the values are compared before the batch
        // is given up. The brush style takes part because PaintXorPolylines reads it too.
        const CXorShape s = ShapeOf(d, CXorShape::Polyline);
        if (d->batchClip == st.clip && s.rop == d->batchStyle.rop && s.penStyle == d->batchStyle.penStyle &&
            s.penWidth == d->batchStyle.penWidth && s.penColor == d->batchStyle.penColor &&
            s.dashes == d->batchStyle.dashes && s.brushStyle == d->batchStyle.brushStyle) {
            // Remembering the new pen object lets the next line pass the quick test again.
            d->batchPen = st.pen;
            return true;
        }
        // Something visible differs, so the kept lines are painted in their old style before the
        // new style replaces it.
        d->FlushBatch();
    }
    d->batchStyle = ShapeOf(d, CXorShape::Polyline);
    d->batchPen = st.pen;
    d->batchClip = st.clip;
    d->batchEmpty = false;
    return true;
}

// Device points of a polyline into the batch. A polyline whose points are all one point
// draws nothing (the last point of a line is not drawn): it is left out.
template <class Next>
void BatchDevicePoints(DCData* d, int count, Next next)
{
    const std::size_t start = d->batchPoints.size();
    bool moves = false;
    for (int i = 0; i < count; ++i) {
        const QPointF p(next(i));
        moves = moves || (i > 0 && p != d->batchPoints[start]);
        d->batchPoints.push_back(p);
    }
    // Points and counts have to grow together: points left behind without a count would be read as
    // part of the next polyline. The points are therefore pushed first and cut off again if the
    // line never moves, as with (5, 5), (5, 5).
    if (moves)
        d->batchCounts.push_back(count);
    else
        d->batchPoints.resize(start);
}

} // namespace

// Takes a finished shape from Emit. The batch's style is read from the DC's state, so a shape with
// another drawing mode than the state's is refused. Going back to int loses nothing, as AddPoint
// stored whole device pixels.
bool DCData::Batch(const CXorShape& s)
{
    if (s.kind != CXorShape::Polyline || s.coords.size() < 2 || s.rop != state.rop2 || !BatchFits(this))
        return false;
    BatchDevicePoints(this, static_cast<int>(s.coords.size() / 2),
                      [&](int i) { return QPoint(static_cast<int>(s.coords[2 * i]), static_cast<int>(s.coords[2 * i + 1])); });
    return true;
}

// Stores device points directly, without building a shape. With from given, it becomes the first
// point: from plus one point makes a two-point line. All input is in logical units. False means
// nothing was stored and the caller has to emit the line itself.
bool DCData::BatchPolyline(const QPoint* from, const POINT* points, int count)
{
    if (!BatchFits(this))
        return false;
    const int first = from ? 1 : 0;
    BatchDevicePoints(this, count + first, [&](int i) {
        if (from && i == 0)
            return ToDevice(state, from->x(), from->y());
        return ToDevice(state, points[i - first].x, points[i - first].y);
    });
    return true;
}

namespace {

QFont CurrentFont(const DCData* d)
{
    return d->state.font ? d->state.font->Font() : QFont();
}

// Text as the toolkit sees it, with the mnemonic ampersands of DrawText removed.
QString ToQString(LPCTSTR text, int count, bool prefix)
{
    if (!text)
        return QString();
    if (count < 0)
        count = static_cast<int>(std::strlen(text));
    // The text is in a single-byte code page, so count is both bytes and characters. A negative
    // count means that the text ends at its terminating zero.
    const std::u16string u = Cp1252ToUtf16(std::string_view(text, static_cast<std::size_t>(count)));
    QString s = QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
    if (prefix) {
        QString out;
        for (qsizetype i = 0; i < s.size(); ++i) {
            // An ampersand is skipped and the character after it kept as it is, so "Save && &Exit"
            // becomes "Save & Exit". A lone ampersand at the very end is dropped.
            if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
                ++i;
            } else if (s[i] == QLatin1Char('&')) {
                continue;
            }
            out += s[i];
        }
        s = out;
    }
    return s;
}

} // namespace

// ---- CDC

CDC::CDC()
{
    // A CDC has data from construction on, so the members can use m_data without a test. With
    // Surface::None the state can be set and text measured, but BeginSurface gives no painter and
    // drawing does nothing.
    m_data = NewData(this, Surface::None);
    m_hDC = reinterpret_cast<HDC>(m_data.get());
    m_hAttribDC = m_hDC;
}

CDC::~CDC()
{
    // The data may live on in another CDC attached to it; clearing the owner keeps FromHandle from
    // answering this destroyed object.
    if (m_data && m_data->owner == this)
        m_data->owner = nullptr;
    m_data.reset();
}

CDC* CDC::FromHandle(HDC h)
{
    auto* d = reinterpret_cast<DCData*>(h);
    // The handle is looked up before it is dereferenced, so one whose DC is gone answers null.
    if (!d || !LiveDCs().count(d))
        return nullptr;
    if (d->owner)
        return d->owner;
    // Data without an owner, as after Detach, gets one wrapper that it owns itself. A counted
    // reference from the wrapper back to the data would form a cycle, and neither would ever be
    // freed. The wrapper's own fresh data is taken out of the live set, as it is replaced at once.
    if (!d->wrapper) {
        d->wrapper = std::make_unique<CDC>();
        LiveDCs().erase(d->wrapper->m_data.get());
        // The wrapper refers to the DC without keeping it alive.
        d->wrapper->m_data = std::shared_ptr<DCData>(std::shared_ptr<DCData>(), d);
        d->wrapper->m_hDC = h;
        d->wrapper->m_hAttribDC = h;
    }
    return d->wrapper.get();
}

// The DC passed in is not used. Whatever this object held is given up first; the new memory DC
// starts on the default bitmap, so the first SelectObject has an earlier bitmap to answer.
BOOL CDC::CreateCompatibleDC(CDC* /*dc*/)
{
    DeleteDC();
    m_data = NewData(this, Surface::Memory);
    m_data->state.bitmap = DefaultBitmap();
    m_hDC = reinterpret_cast<HDC>(m_data.get());
    m_hAttribDC = m_hDC;
    return TRUE;
}

// The object stays usable afterwards: it gets fresh data without a surface and a new handle. TRUE
// is answered only if there was a surface, so a second call in a row answers FALSE.
BOOL CDC::DeleteDC()
{
    if (!m_data)
        return FALSE;
    const bool hadSurface = m_data->surface != Surface::None;
    if (m_data->owner == this)
        m_data->owner = nullptr;
    m_data = NewData(this, Surface::None);
    m_hDC = reinterpret_cast<HDC>(m_data.get());
    m_hAttribDC = m_hDC;
    return hadSurface ? TRUE : FALSE;
}

BOOL CDC::Attach(HDC h)
{
    auto* d = reinterpret_cast<DCData*>(h);
    if (!d || !LiveDCs().count(d))
        return FALSE;
    // With a living owner its counted reference is shared, so the data survives that owner. A
    // detached handle gets an uncounted pointer, because the list in Detach keeps its data. The
    // owner is not changed, so FromHandle goes on answering the original object.
    CDC* current = d->owner ? d->owner : nullptr;
    if (current && current->m_data)
        m_data = current->m_data;
    else
        m_data = std::shared_ptr<DCData>(std::shared_ptr<DCData>(), d);
    m_hDC = h;
    m_hAttribDC = h;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    // Only the owner puts its data in the list; an attached CDC merely lets go of its reference.
    if (m_data && m_data->owner == this) {
        // The handle outlives this object: its data is kept for whoever attaches it.
        static auto* kept = new std::vector<std::shared_ptr<DCData>>;
        m_data->owner = nullptr;
        kept->push_back(m_data);
    }
    m_data = NewData(this, Surface::None);
    m_hDC = reinterpret_cast<HDC>(m_data.get());
    m_hAttribDC = m_hDC;
    return h;
}

CWnd* CDC::GetWindow() const
{
    return m_data ? m_data->wnd : nullptr;
}

int CDC::GetDeviceCaps(int index) const
{
    const QSize size = m_data ? m_data->DeviceSize() : QSize();
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return size.width();
    case VERTRES: return size.height();
    // Millimetres follow from the fixed 96 pixels per inch, rounded to the nearest: 1920 * 25.4 /
    // 96 = 508.
    case HORZSIZE: return static_cast<int>(size.width() * 25.4 / 96 + 0.5);
    case VERTSIZE: return static_cast<int>(size.height() * 25.4 / 96 + 0.5);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    default: return 0;
    }
}

// ---- selection

template <class Data>
static std::shared_ptr<Data> DataOf(const CGdiObject* o, int type)
{
    if (!o)
        return nullptr;
    auto d = Lookup(o->m_hObject);
    // The pointer cast checks nothing, so the type is compared first; otherwise a CPen object
    // holding a brush handle would have brush data read as pen data. Callers take null as a
    // refusal and leave the current selection in place.
    if (!d || d->type != type)
        return nullptr;
    return std::static_pointer_cast<Data>(d);
}

// A small cache for code that switches between a few pens: four slots filled in turn save the
// general lookup. The slots hold weak references, so they neither keep a pen alive nor raise the
// use count that Previous looks at.
std::shared_ptr<PenData> DCData::RecentPen(const CPen* pen)
{
    for (PenSlot& slot : penSlots) {
        if (slot.pen != pen)
            continue;
        auto d = slot.data.lock();
        // An address match is not enough, since a new CPen can be created where an old one was, or
        // the same CPen can be given another handle. Both the handle and the link back from the
        // data have to agree.
        if (d && pen->m_hObject == d.get() && (d->owner == pen || d->wrapper.get() == pen))
            return d;
    }
    auto d = DataOf<PenData>(pen, OBJ_PEN);
    if (d) {
        penSlots[penSlotNext] = {pen, d};
        penSlotNext = (penSlotNext + 1) % 4;
    }
    return d;
}

CPen* CDC::SelectObject(CPen* pen)
{
    // The pen selected already: nothing changes.
    if (pen && m_data->state.pen && m_data->state.pen->owner == pen)
        return pen;
    if (!pen)
        return nullptr;
    auto d = m_data->RecentPen(pen);
    if (!d)
        return nullptr;
    // The old data is moved out of the state and on into Previous, so that its use count there no
    // longer includes this DC. Holding a copy here would hide that the selection was the last
    // reference.
    std::shared_ptr<ObjectData> old = std::exchange(m_data->state.pen, std::move(d));
    return static_cast<CPen*>(m_data->Previous(std::move(old)));
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    // A null or wrong object answers null and changes nothing, so the state is never left without
    // a brush.
    auto d = DataOf<BrushData>(brush, OBJ_BRUSH);
    if (!d)
        return nullptr;
    std::shared_ptr<ObjectData> old = std::exchange(m_data->state.brush, std::move(d));
    return static_cast<CBrush*>(m_data->Previous(std::move(old)));
}

CFont* CDC::SelectObject(CFont* font)
{
    auto d = DataOf<FontData>(font, OBJ_FONT);
    if (!d)
        return nullptr;
    std::shared_ptr<ObjectData> old = std::exchange(m_data->state.font, std::move(d));
    return static_cast<CFont*>(m_data->Previous(std::move(old)));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    auto d = DataOf<BitmapData>(bitmap, OBJ_BITMAP);
    // Only memory DCs have a bitmap to exchange; on any other surface the selection is refused
    // with null.
    if (!d || m_data->surface != Surface::Memory)
        return nullptr;
    if (d == m_data->state.bitmap)
        return bitmap;
    // A bitmap can be selected into one memory DC at a time.
    if (d->selections > 0 && !d->stock)
        return nullptr;
    // Order matters: this paints the kept lines into the bitmap still selected and ends the
    // painter on its image. After the swap the lines would land in the new bitmap.
    m_data->EndMemoryPainter();
    auto old = m_data->state.bitmap;
    if (old)
        --old->selections;
    ++d->selections;
    m_data->state.bitmap = std::move(d);
    return static_cast<CBitmap*>(m_data->Previous(std::move(old)));
}

int CDC::SelectObject(CRgn* region)
{
    return SelectClipRgn(region);
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (!object)
        return nullptr;
    switch (object->GetObjectType()) {
    case OBJ_PEN: return SelectObject(static_cast<CPen*>(object));
    case OBJ_BRUSH: return SelectObject(static_cast<CBrush*>(object));
    case OBJ_FONT: return SelectObject(static_cast<CFont*>(object));
    case OBJ_BITMAP: return SelectObject(static_cast<CBitmap*>(object));
    // A region only supplies the clip: its path is copied and no region object stays selected, so
    // there is none to answer.
    case OBJ_REGION: SelectClipRgn(static_cast<CRgn*>(object)); return nullptr;
    default: return nullptr;
    }
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    CGdiObject* o = SelectObject(CGdiObject::FromHandle(object));
    return o ? o->m_hObject : nullptr;
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return SelectObject(CGdiObject::FromHandle(GetStockObject(index)));
}

// An object's handle is the address of its data, so the data pointer in the state can be passed to
// FromHandle to get the object.
CPen* CDC::GetCurrentPen() const { return static_cast<CPen*>(CGdiObject::FromHandle(m_data->state.pen.get())); }
CBrush* CDC::GetCurrentBrush() const { return static_cast<CBrush*>(CGdiObject::FromHandle(m_data->state.brush.get())); }
CFont* CDC::GetCurrentFont() const { return static_cast<CFont*>(CGdiObject::FromHandle(m_data->state.font.get())); }
CBitmap* CDC::GetCurrentBitmap() const
{
    return m_data->state.bitmap ? static_cast<CBitmap*>(CGdiObject::FromHandle(m_data->state.bitmap.get())) : nullptr;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    CDC* d = CDC::FromHandle(dc);
    return d ? d->SelectObject(object) : nullptr;
}

// ---- attributes

template <class T>
static T Swap(T& field, T value)
{
    T old = field;
    field = value;
    return old;
}

// Zero reports a refused mode. The setters do not flush kept lines: a batch carries its own copy
// of the style, and BatchFits compares it with the state when the next line comes.
int CDC::SetROP2(int mode)
{
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return Swap(m_data->state.rop2, mode);
}
int CDC::GetROP2() const { return m_data->state.rop2; }
COLORREF CDC::SetTextColor(COLORREF c) { return Swap(m_data->state.textColor, c); }
COLORREF CDC::GetTextColor() const { return m_data->state.textColor; }
COLORREF CDC::SetBkColor(COLORREF c) { return Swap(m_data->state.bkColor, c); }
COLORREF CDC::GetBkColor() const { return m_data->state.bkColor; }
int CDC::SetBkMode(int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return Swap(m_data->state.bkMode, mode);
}
int CDC::GetBkMode() const { return m_data->state.bkMode; }
UINT CDC::SetTextAlign(UINT flags) { return Swap(m_data->state.textAlign, flags); }
UINT CDC::GetTextAlign() const { return m_data->state.textAlign; }
int CDC::SetPolyFillMode(int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return Swap(m_data->state.polyFillMode, mode);
}
int CDC::GetPolyFillMode() const { return m_data->state.polyFillMode; }
int CDC::SetArcDirection(int dir)
{
    if (dir != AD_CLOCKWISE && dir != AD_COUNTERCLOCKWISE)
        return 0;
    return Swap(m_data->state.arcDirection, dir);
}
int CDC::GetArcDirection() const { return m_data->state.arcDirection; }
int CDC::SetStretchBltMode(int mode) { return Swap(m_data->state.stretchMode, mode); }
int CDC::GetStretchBltMode() const { return m_data->state.stretchMode; }

// The whole state is copied, with pen, brush, font, bitmap and clip shared by reference, so saved
// objects stay alive. The answer is the new depth, counted from 1, and can be passed to RestoreDC.
int CDC::SaveDC()
{
    m_data->saved.push_back(m_data->state);
    return static_cast<int>(m_data->saved.size());
}

BOOL CDC::RestoreDC(int saved)
{
    auto& stack = m_data->saved;
    const int n = static_cast<int>(stack.size());
    // Positive levels are absolute, negative ones count back from the newest. With three saved
    // states, -1 gives level 3 and -3 gives level 1; 0 and anything outside 1 to 3 fail.
    const int level = saved < 0 ? n + saved + 1 : saved;
    if (level < 1 || level > n)
        return FALSE;
    // Copied before the stack is cut, because the cut removes this entry along with all later
    // ones.
    DCState restored = stack[static_cast<std::size_t>(level - 1)];
    stack.resize(static_cast<std::size_t>(level - 1));
    // A different bitmap is handled as in SelectObject: kept lines and the open painter are
    // finished on the old image, then the selection counts change hands.
    if (restored.bitmap != m_data->state.bitmap) {
        m_data->EndMemoryPainter();
        if (m_data->state.bitmap)
            --m_data->state.bitmap->selections;
        if (restored.bitmap)
            ++restored.bitmap->selections;
    }
    m_data->state = std::move(restored);
    return TRUE;
}

int SaveDC(HDC dc)
{
    CDC* d = CDC::FromHandle(dc);
    return d ? d->SaveDC() : 0;
}

BOOL RestoreDC(HDC dc, int saved)
{
    CDC* d = CDC::FromHandle(dc);
    return d ? d->RestoreDC(saved) : FALSE;
}

// ---- coordinates

int CDC::SetMapMode(int mode)
{
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    DCState& s = m_data->state;
    const int old = Swap(s.mapMode, mode);
    // Fixed modes: logical units of 0.1 mm, 0.01 mm, 0.01 in, 0.001 in or twips; y upward.
    const double perInch[] = {0, 0, 254, 2540, 100, 1000, 1440};
    // An inch of logical units maps to 96 pixels, and the negative height makes y grow upward. In
    // the mode with 100 units per inch, y = 50 becomes -48. The two zeros in the table are
    // placeholders for modes this branch excludes. The isotropic and anisotropic modes keep the
    // extents that were set before.
    if (mode >= MM_LOMETRIC && mode <= MM_TWIPS) {
        s.windowExt = QSize(static_cast<int>(perInch[mode]), static_cast<int>(perInch[mode]));
        s.viewportExt = QSize(96, -96);
    } else if (mode == MM_TEXT) {
        s.windowExt = QSize(1, 1);
        s.viewportExt = QSize(1, 1);
    }
    return old;
}
int CDC::GetMapMode() const { return m_data->state.mapMode; }

CPoint CDC::SetWindowOrg(int x, int y)
{
    // Origins take part when a point is mapped, not before, so the current position and the points
    // of later calls shift with them while shapes already built do not.
    const QPoint old = Swap(m_data->state.windowOrg, QPoint(x, y));
    return CPoint(old.x(), old.y());
}
CPoint CDC::GetWindowOrg() const { return CPoint(m_data->state.windowOrg.x(), m_data->state.windowOrg.y()); }
CPoint CDC::SetViewportOrg(int x, int y)
{
    const QPoint old = Swap(m_data->state.viewportOrg, QPoint(x, y));
    return CPoint(old.x(), old.y());
}
CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    const QPoint old = m_data->state.viewportOrg;
    m_data->state.viewportOrg += QPoint(dx, dy);
    return CPoint(old.x(), old.y());
}
CPoint CDC::GetViewportOrg() const { return CPoint(m_data->state.viewportOrg.x(), m_data->state.viewportOrg.y()); }

// Shrinks the viewport extent so that both axes scale alike. Window (100, 100) with viewport (200,
// -100) has scales 2 and 1; the smaller wins and the viewport becomes (100, -100). The shrunk
// value replaces the one set, so a later change of the window extent starts from it.
static void MakeIsotropic(DCState& s)
{
    if (s.mapMode != MM_ISOTROPIC || s.windowExt.width() == 0 || s.windowExt.height() == 0)
        return;
    // The same scale on both axes: the smaller one, signs kept.
    const double sx = std::fabs(static_cast<double>(s.viewportExt.width()) / s.windowExt.width());
    const double sy = std::fabs(static_cast<double>(s.viewportExt.height()) / s.windowExt.height());
    const double k = std::min(sx, sy);
    const int vx = static_cast<int>(std::lround(k * std::abs(s.windowExt.width()))) * (s.viewportExt.width() < 0 ? -1 : 1);
    const int vy = static_cast<int>(std::lround(k * std::abs(s.windowExt.height()))) * (s.viewportExt.height() < 0 ? -1 : 1);
    s.viewportExt = QSize(vx, vy);
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    DCState& s = m_data->state;
    const QSize old = s.windowExt;
    // The fixed modes define their own extents, and a zero extent would leave no scale, so both
    // cases change nothing. The current extent is still answered.
    if ((s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC) && cx != 0 && cy != 0) {
        s.windowExt = QSize(cx, cy);
        MakeIsotropic(s);
    }
    return CSize(old.width(), old.height());
}
CSize CDC::GetWindowExt() const { return CSize(m_data->state.windowExt.width(), m_data->state.windowExt.height()); }
CSize CDC::SetViewportExt(int cx, int cy)
{
    DCState& s = m_data->state;
    const QSize old = s.viewportExt;
    if ((s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC) && cx != 0 && cy != 0) {
        s.viewportExt = QSize(cx, cy);
        MakeIsotropic(s);
    }
    return CSize(old.width(), old.height());
}
CSize CDC::GetViewportExt() const { return CSize(m_data->state.viewportExt.width(), m_data->state.viewportExt.height()); }

void CDC::LPtoDP(LPPOINT points, int count) const
{
    for (int i = 0; points && i < count; ++i) {
        const QPoint p = ToDevice(m_data->state, points[i].x, points[i].y);
        points[i].x = p.x();
        points[i].y = p.y();
    }
}

void CDC::LPtoDP(LPRECT r) const
{
    // A rectangle's left, top, right and bottom lie in memory like two points, so both corners are
    // mapped in place. The result is not sorted: in a mode with y upward, top can end up below
    // bottom.
    if (r)
        LPtoDP(reinterpret_cast<LPPOINT>(r), 2);
}

void CDC::DPtoLP(LPPOINT points, int count) const
{
    for (int i = 0; points && i < count; ++i) {
        const QPoint p = ToLogical(m_data->state, points[i].x, points[i].y);
        points[i].x = p.x();
        points[i].y = p.y();
    }
}

void CDC::DPtoLP(LPRECT r) const
{
    if (r)
        DPtoLP(reinterpret_cast<LPPOINT>(r), 2);
}

// ---- lines and shapes

CDCLineBatch::CDCLineBatch(CDC* dc) : m_dc(dc)
{
    // Batches can be nested: the depth counts them, and BatchFits keeps lines only while it is
    // above zero.
    if (m_dc)
        ++m_dc->Data()->batchDepth;
}

// Only the outermost batch paints the lines still kept. The DC has to be alive at this point, as
// the batch holds a plain pointer to it.
CDCLineBatch::~CDCLineBatch()
{
    if (m_dc && --m_dc->Data()->batchDepth <= 0) {
        m_dc->Data()->batchDepth = 0;
        m_dc->Data()->FlushBatch();
    }
}

// The position is kept in logical units and mapped when a line starts from it.
CPoint CDC::MoveTo(int x, int y)
{
    const QPoint old = Swap(m_data->state.position, QPoint(x, y));
    return CPoint(old.x(), old.y());
}

BOOL CDC::LineTo(int x, int y)
{
    const POINT to{x, y};
    const QPoint from = m_data->state.position;
    // The batch is tried first; otherwise a two-point shape is emitted. Either way the position
    // moves to the end, so the next LineTo continues from there.
    if (m_data->BatchPolyline(&from, &to, 1)) {
        m_data->state.position = QPoint(x, y);
        return TRUE;
    }
    CXorShape s = ShapeOf(m_data.get(), CXorShape::Polyline);
    AddPoint(s, m_data->state, m_data->state.position.x(), m_data->state.position.y());
    AddPoint(s, m_data->state, x, y);
    m_data->state.position = QPoint(x, y);
    Emit(m_data.get(), s);
    return TRUE;
}

CPoint CDC::GetCurrentPosition() const
{
    return CPoint(m_data->state.position.x(), m_data->state.position.y());
}

// Neither reads nor moves the current position, unlike PolylineTo.
BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    if (m_data->BatchPolyline(nullptr, points, count))
        return TRUE;
    CXorShape s = ShapeOf(m_data.get(), CXorShape::Polyline);
    for (int i = 0; i < count; ++i)
        AddPoint(s, m_data->state, points[i].x, points[i].y);
    Emit(m_data.get(), s);
    return TRUE;
}

BOOL CDC::PolylineTo(const POINT* points, int count)
{
    if (!points || count < 1)
        return FALSE;
    const QPoint from = m_data->state.position;
    // The current position is the first point of the line, which is why one point is enough here.
    if (m_data->BatchPolyline(&from, points, count)) {
        m_data->state.position = QPoint(points[count - 1].x, points[count - 1].y);
        return TRUE;
    }
    CXorShape s = ShapeOf(m_data.get(), CXorShape::Polyline);
    AddPoint(s, m_data->state, m_data->state.position.x(), m_data->state.position.y());
    for (int i = 0; i < count; ++i)
        AddPoint(s, m_data->state, points[i].x, points[i].y);
    m_data->state.position = QPoint(points[count - 1].x, points[count - 1].y);
    Emit(m_data.get(), s);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    CXorShape s = ShapeOf(m_data.get(), CXorShape::Polygon);
    for (int i = 0; i < count; ++i)
        AddPoint(s, m_data->state, points[i].x, points[i].y);
    Emit(m_data.get(), s);
    return TRUE;
}

BOOL CDC::PolyPolygon(const POINT* points, const int* counts, int polygons)
{
    if (!points || !counts || polygons <= 0)
        return FALSE;
    int k = 0;
    for (int i = 0; i < polygons; ++i) {
        // Each polygon is emitted and filled on its own. A count below 2 ends the call with FALSE,
        // with the polygons before it already drawn.
        if (!Polygon(points + k, counts[i]))
            return FALSE;
        k += counts[i];
    }
    return TRUE;
}

static CXorShape BoxShape(DCData* d, int kind, int x1, int y1, int x2, int y2)
{
    CXorShape s = ShapeOf(d, kind);
    AddPoint(s, d->state, x1, y1);
    AddPoint(s, d->state, x2, y2);
    return s;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    Emit(m_data.get(), BoxShape(m_data.get(), CXorShape::Rect, x1, y1, x2, y2));
    return TRUE;
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int w, int h)
{
    // Rounded corners drawn as a polygon of quarter ellipses.
    const QPoint a = ToDevice(m_data->state, x1, y1), b = ToDevice(m_data->state, x2, y2);
    const double l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x()) - 1;
    const double t = std::min(a.y(), b.y()), bt = std::max(a.y(), b.y()) - 1;
    // Corner radii are half of w and h, limited to half the box so that opposite corners cannot
    // overlap. The box ends one pixel early, as right and bottom are exclusive.
    const double rx = std::min(std::fabs(w / 2.0), (r - l) / 2), ry = std::min(std::fabs(h / 2.0), (bt - t) / 2);
    CXorShape s = ShapeOf(m_data.get(), CXorShape::Polygon);
    // Corner centres run counter-clockwise from the top right, each with nine points 11.25 degrees
    // apart. For (0, 0)-(20, 10) with w = h = 6 the first centre is (16, 3) and its arc runs from
    // (19, 3) to (16, 0). The polygon's edges join one corner to the next.
    const double cx[4] = {r - rx, l + rx, l + rx, r - rx}, cy[4] = {t + ry, t + ry, bt - ry, bt - ry};
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i <= 8; ++i) {
            const double ang = (q * 90 + i * 11.25) * M_PI / 180;
            s.coords.push_back(std::round(cx[q] + rx * std::cos(ang)));
            s.coords.push_back(std::round(cy[q] - ry * std::sin(ang)));
        }
    Emit(m_data.get(), s);
    return TRUE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    Emit(m_data.get(), BoxShape(m_data.get(), CXorShape::Ellipse, x1, y1, x2, y2));
    return TRUE;
}

static CXorShape ArcShape(DCData* d, int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    // The order is fixed: the two box corners first, then the start and end points, as
    // PaintXorShape reads them by position.
    CXorShape s = BoxShape(d, kind, x1, y1, x2, y2);
    AddPoint(s, d->state, x3, y3);
    AddPoint(s, d->state, x4, y4);
    return s;
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Emit(m_data.get(), ArcShape(m_data.get(), CXorShape::Arc, x1, y1, x2, y2, x3, y3, x4, y4));
    return TRUE;
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Emit(m_data.get(), ArcShape(m_data.get(), CXorShape::Pie, x1, y1, x2, y2, x3, y3, x4, y4));
    return TRUE;
}

BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    Emit(m_data.get(), ArcShape(m_data.get(), CXorShape::Chord, x1, y1, x2, y2, x3, y3, x4, y4));
    return TRUE;
}

// ---- fills

static CXorShape FillShape(DCData* d, const BrushData& b, int rop)
{
    // The drawing mode comes from the caller and not from the DC's SetROP2, so a plain fill copies
    // its colour whatever mode is set for lines.
    CXorShape s;
    s.kind = CXorShape::FillRect;
    s.rop = rop;
    s.penStyle = PS_NULL;
    s.brushStyle = b.style;
    s.brushColor = b.color;
    s.hatch = b.hatch;
    (void)d;
    return s;
}

static void AddBox(CXorShape& s, const DCState& st, int l, int t, int r, int b)
{
    AddPoint(s, st, l, t);
    AddPoint(s, st, r, b);
}

void CDC::FillRect(LPCRECT r, CBrush* brush)
{
    auto b = DataOf<BrushData>(brush, OBJ_BRUSH);
    if (!r || !b)
        return;
    CXorShape s = FillShape(m_data.get(), *b, R2_COPYPEN);
    AddBox(s, m_data->state, r->left, r->top, r->right, r->bottom);
    Emit(m_data.get(), s);
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c)
{
    if (r)
        FillSolidRect(r->left, r->top, r->right - r->left, r->bottom - r->top, c);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c)
{
    BrushData b;
    b.style = BS_SOLID;
    // Only the three colour bytes are kept for painting. A negative cx or cy is allowed, since
    // painting sorts the corners; Draw3dRect uses that.
    b.color = c & 0xFFFFFF;
    CXorShape s = FillShape(m_data.get(), b, R2_COPYPEN);
    AddBox(s, m_data->state, x, y, x + cx, y + cy);
    Emit(m_data.get(), s);
    m_data->state.bkColor = c;   // as ExtTextOut does it
}

void CDC::FrameRect(LPCRECT r, CBrush* brush)
{
    auto b = DataOf<BrushData>(brush, OBJ_BRUSH);
    if (!r || !b || r->right <= r->left || r->bottom <= r->top)
        return;
    CXorShape s = FillShape(m_data.get(), *b, R2_COPYPEN);
    const DCState& st = m_data->state;
    // Top and bottom strips take the full width, the sides only the rows between them. For (0,
    // 0)-(10, 5) these are row 0, row 4, and columns 0 and 9 in rows 1 to 3.
    AddBox(s, st, r->left, r->top, r->right, r->top + 1);
    AddBox(s, st, r->left, r->bottom - 1, r->right, r->bottom);
    AddBox(s, st, r->left, r->top + 1, r->left + 1, r->bottom - 1);
    AddBox(s, st, r->right - 1, r->top + 1, r->right, r->bottom - 1);
    Emit(m_data.get(), s);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r)
        Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    // FillSolidRect changes the background colour, so it is kept here and put back at the end.
    const COLORREF bk = m_data->state.bkColor;
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    // A width of -1 from the right edge fills the last column: with x = 0 and cx = 10 it covers
    // column 9. The top and left lines stop one pixel short, so the two shared corners get the
    // bottom right colour.
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
    m_data->state.bkColor = bk;
}

void CDC::InvertRect(LPCRECT r)
{
    if (!r)
        return;
    BrushData b;
    // R2_NOT ignores the source colour, so a default brush will do. On a window the shape goes to
    // the overlay.
    CXorShape s = FillShape(m_data.get(), b, R2_NOT);
    AddBox(s, m_data->state, r->left, r->top, r->right, r->bottom);
    Emit(m_data.get(), s);
}

void CDC::DrawFocusRect(LPCRECT r)
{
    if (!r)
        return;
    // Built by hand rather than with ShapeOf, so the DC's pen and mode do not matter. XOR with
    // white inverts the dotted pixels, and drawing the same rectangle again removes it; the null
    // brush leaves the inside alone.
    CXorShape s;
    s.kind = CXorShape::Rect;
    s.rop = R2_XORPEN;
    s.penStyle = PS_ALTERNATE;
    s.penColor = RGB(255, 255, 255);
    s.brushStyle = BS_NULL;
    AddBox(s, m_data->state, r->left, r->top, r->right, r->bottom);
    Emit(m_data.get(), s);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    auto b = DataOf<BrushData>(brush, OBJ_BRUSH);
    auto r = DataOf<RgnData>(region, OBJ_REGION);
    if (!b || !r)
        return FALSE;
    Paint p(m_data.get());
    if (!p)
        return TRUE;
    // The region's path is used as device coordinates, without mapping. TRUE is answered even when
    // there is no surface, because the arguments were valid.
    p->fillPath(r->path, MakeQBrush(*b));
    return TRUE;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height)
{
    auto b = DataOf<BrushData>(brush, OBJ_BRUSH);
    auto r = DataOf<RgnData>(region, OBJ_REGION);
    if (!b || !r)
        return FALSE;
    Paint p(m_data.get());
    if (!p)
        return TRUE;
    // The frame: the region minus the region shrunk by the frame size.
    QPainterPath inner = r->path;
    const QRectF box = r->path.boundingRect();
    // The region is scaled about its centre; the transform's steps apply to a point from last to
    // first. A 100 by 50 box with a frame of 5 is scaled by 0.9 and 0.8, leaving 90 by 40 inside.
    // If the frame would meet in the middle, the inner path is empty and the whole region is
    // filled.
    if (box.width() > 2 * width && box.height() > 2 * height) {
        QTransform t;
        t.translate(box.center().x(), box.center().y());
        t.scale((box.width() - 2 * width) / box.width(), (box.height() - 2 * height) / box.height());
        t.translate(-box.center().x(), -box.center().y());
        inner = t.map(r->path);
    } else {
        inner = QPainterPath();
    }
    p->fillPath(r->path.subtracted(inner), MakeQBrush(*b));
    return TRUE;
}

BOOL CDC::PaintRgn(CRgn* region)
{
    CBrush* b = GetCurrentBrush();
    return FillRgn(region, b);
}

BOOL CDC::InvertRgn(CRgn* region)
{
    auto r = DataOf<RgnData>(region, OBJ_REGION);
    if (!r)
        return FALSE;
    Paint p(m_data.get());
    if (!p)
        return TRUE;
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    p->fillPath(r->path, Qt::black);
    return TRUE;
}

BOOL CDC::GradientFill(TRIVERTEX* v, ULONG vertexCount, void* mesh, ULONG meshCount, DWORD mode)
{
    if (!v || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V))
        return FALSE;
    auto* rects = static_cast<GRADIENT_RECT*>(mesh);
    // All indices are checked before anything is painted, so a bad entry leaves the surface as it
    // was.
    for (ULONG i = 0; i < meshCount; ++i)
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount)
            return FALSE;
    Paint p(m_data.get());
    if (!p)
        return TRUE;
    for (ULONG i = 0; i < meshCount; ++i) {
        const TRIVERTEX& a = v[rects[i].UpperLeft];
        const TRIVERTEX& b = v[rects[i].LowerRight];
        const QPoint pa = ToDevice(m_data->state, a.x, a.y), pb = ToDevice(m_data->state, b.x, b.y);
        const int l = std::min(pa.x(), pb.x()), r = std::max(pa.x(), pb.x());
        const int t = std::min(pa.y(), pb.y()), bt = std::max(pa.y(), pb.y());
        const bool vertical = mode == GRADIENT_FILL_RECT_V;
        const int steps = vertical ? bt - t : r - l;
        // The colour runs from the first vertex to the second, line by line.
        const bool flip = vertical ? pa.y() > pb.y() : pa.x() > pb.x();
        for (int k = 0; k < steps; ++k) {
            // The fraction goes from 0 up to just below 1: four lines get 0, 0.25, 0.5 and 0.75.
            // When the first vertex lies to the right of or below the second, it is turned round
            // so that the colours stay with their vertices.
            const double f = steps > 1 ? static_cast<double>(k) / steps : 0.0;
            const double g = flip ? 1.0 - f : f;
            // Vertex colours have 16 bits per channel and are divided by 256. Halfway from 0 to
            // 65280 is 32640, which gives 127.
            const QColor c((a.Red + (b.Red - a.Red) * g) / 256.0, (a.Green + (b.Green - a.Green) * g) / 256.0,
                           (a.Blue + (b.Blue - a.Blue) * g) / 256.0);
            if (vertical)
                p->fillRect(QRect(l, t + k, r - l, 1), c);
            else
                p->fillRect(QRect(l + k, t, 1, bt - t), c);
        }
    }
    return TRUE;
}

void CDC::DrawDragRect(LPCRECT rect, SIZE size, LPCRECT rectLast, SIZE sizeLast, CBrush* brush, CBrush* brushLast)
{
    auto frame = [this](LPCRECT r, SIZE sz, CBrush* b) {
        if (!r)
            return;
        BrushData halftone;
        halftone.style = BS_PATTERN;
        auto bd = DataOf<BrushData>(b, OBJ_BRUSH);
        CXorShape s = FillShape(m_data.get(), bd ? *bd : halftone, R2_XORPEN);
        if (!bd)
            s.brushStyle = BS_PATTERN;
        CRect n(*r);
        n.NormalizeRect();
        // Negative sizes count as 0. For a 10 by 10 box with size 2, the top takes rows 0 to 1,
        // the bottom 8 to 9 and the sides rows 2 to 7. Under XOR a pixel covered twice would turn
        // back, so these strips do not share one.
        const int w = std::max<int>(0, sz.cx), h = std::max<int>(0, sz.cy);
        const DCState& st = m_data->state;
        AddBox(s, st, n.left, n.top, n.right, std::min<LONG>(n.top + h, n.bottom));
        AddBox(s, st, n.left, std::max<LONG>(n.bottom - h, n.top + h), n.right, n.bottom);
        AddBox(s, st, n.left, n.top + h, std::min<LONG>(n.left + w, n.right), n.bottom - h);
        AddBox(s, st, std::max<LONG>(n.right - w, n.left + w), n.top + h, n.right, n.bottom - h);
        Emit(m_data.get(), s);
    };
    // The last frame is drawn first: XOR over its earlier copy removes it before the new one
    // appears. It must therefore be passed with the same size and brush as before. A null
    // rectLast, as at the start of a drag, skips this step.
    frame(rectLast, sizeLast, brushLast ? brushLast : brush);
    frame(rect, size, brush);
}

// ---- pixels

COLORREF CDC::SetPixel(int x, int y, COLORREF c)
{
    CXorShape s;
    s.kind = CXorShape::Pixel;
    s.rop = R2_COPYPEN;
    s.penColor = c & 0xFFFFFF;
    AddPoint(s, m_data->state, x, y);
    Emit(m_data.get(), s);
    // Answers the colour asked for without its top byte, whether or not the point was on the
    // surface or inside the clip.
    return c & 0xFFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    QImage* img = m_data->Image();
    const QPoint p = ToDevice(m_data->state, x, y);
    // A window DC has no image to read, so it answers CLR_INVALID, as does a point outside the
    // image.
    if (!img || !img->rect().contains(p))
        return CLR_INVALID;
    return FromQColor(QColor::fromRgb(img->pixel(p)));
}

// ---- blits

static QPainter::CompositionMode CompositionForRop3(DWORD rop, bool& ok)
{
    // The flag is needed because the fallback mode equals that of SRCCOPY. Operations that use a
    // pattern are not listed here; BitBlt sends those it knows to PatBlt.
    ok = true;
    switch (rop) {
    case SRCCOPY: return QPainter::CompositionMode_Source;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    case SRCERASE: return QPainter::RasterOp_SourceAndNotDestination;
    case NOTSRCCOPY: return QPainter::RasterOp_NotSource;
    case NOTSRCERASE: return QPainter::RasterOp_NotSourceAndNotDestination;
    case MERGEPAINT: return QPainter::RasterOp_NotSourceOrDestination;
    default: ok = false; return QPainter::CompositionMode_Source;
    }
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    const BrushData& b = *m_data->state.brush;
    int rop2;
    switch (rop) {
    case PATCOPY: rop2 = R2_COPYPEN; break;
    case PATINVERT: rop2 = R2_XORPEN; break;
    case DSTINVERT: rop2 = R2_NOT; break;
    case BLACKNESS: rop2 = R2_BLACK; break;
    case WHITENESS: rop2 = R2_WHITE; break;
    default: return FALSE;
    }
    CXorShape s = FillShape(m_data.get(), b, rop2);
    // These three do not depend on the brush, so the fill is made solid; with the style of a
    // hatched or null brush some pixels would be left out.
    if (rop2 == R2_BLACK || rop2 == R2_WHITE || rop2 == R2_NOT)
        s.brushStyle = BS_SOLID;
    AddBox(s, m_data->state, x, y, x + width, y + height);
    Emit(m_data.get(), s);
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop)
{
    // These operations need no source, so src may be null for them.
    if (rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS)
        return PatBlt(x, y, width, height, rop);
    return StretchBlt(x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop)
{
    bool ok = false;
    const QPainter::CompositionMode mode = CompositionForRop3(rop, ok);
    if (!ok || !src || !src->m_data)
        return FALSE;
    QImage* from = src->m_data->Image();
    // A window's DC copies what the window shows.
    QImage shown;
    if (!from && src->m_data->surface == Surface::Window && src->m_data->widget) {
        shown = src->m_data->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        from = &shown;
    }
    if (!from || from->isNull())
        return FALSE;
    // Both corners are mapped by each DC's own mode, so the two areas can differ in pixel size
    // even when called from BitBlt with equal logical sizes.
    const QPoint s0 = ToDevice(src->m_data->state, xSrc, ySrc);
    const QPoint s1 = ToDevice(src->m_data->state, xSrc + srcWidth, ySrc + srcHeight);
    const QPoint d0 = ToDevice(m_data->state, x, y);
    const QPoint d1 = ToDevice(m_data->state, x + width, y + height);
    // Copy the source first: source and destination may be the same image.
    QImage part = from->copy(QRect(QPoint(std::min(s0.x(), s1.x()), std::min(s0.y(), s1.y())),
                                   QSize(std::abs(s1.x() - s0.x()), std::abs(s1.y() - s0.y()))));
    if (part.isNull())
        return FALSE;
    // Flips an axis only if exactly one side runs backwards; two reversals cancel out. A
    // destination width of -10 at x = 50 ends at 40, so the picture is mirrored and drawn into
    // columns 40 to 49.
    part = part.mirrored((s1.x() < s0.x()) != (d1.x() < d0.x()), (s1.y() < s0.y()) != (d1.y() < d0.y()));
    Paint p(m_data.get());
    if (!p)
        return TRUE;
    p->setCompositionMode(mode);
    p->setRenderHint(QPainter::SmoothPixmapTransform, m_data->state.stretchMode == HALFTONE);
    const QRect target(QPoint(std::min(d0.x(), d1.x()), std::min(d0.y(), d1.y())),
                       QSize(std::abs(d1.x() - d0.x()), std::abs(d1.y() - d0.y())));
    // The conversion drops alpha, so each source pixel takes part fully in the raster operation.
    p->drawImage(target, part.convertToFormat(QImage::Format_RGB32));
    return TRUE;
}

namespace gdi {

bool DrawImageAt(CDC* dc, int x, int y, const QImage& image)
{
    if (!dc || !dc->Data())
        return false;
    DCData* d = dc->Data();
    Paint p(d);
    if (!p)
        return false;
    // Only the corner is mapped; the image keeps its own pixel size in every mapping mode.
    p->drawImage(ToDevice(d->state, x, y), image);
    return true;
}

bool FillColorAt(CDC* dc, const RECT& r, const QColor& color)
{
    if (!dc || !dc->Data())
        return false;
    DCData* d = dc->Data();
    Paint p(d);
    if (!p)
        return false;
    const QPoint a = ToDevice(d->state, r.left, r.top), b = ToDevice(d->state, r.right, r.bottom);
    // A QRect made from two points includes both, so one pixel is taken off to keep right and
    // bottom exclusive: 10 to 20 fills columns 10 to 19.
    p->fillRect(QRect(a, b - QPoint(1, 1)).normalized(), color);
    return true;
}

} // namespace gdi

// ---- clipping

static QPainterPath DeviceRectPath(const DCData* d)
{
    QPainterPath p;
    const QSize s = d->DeviceSize();
    // Without a known device size, a square of 1048576 pixels a side serves as the unclipped area.
    p.addRect(QRectF(0, 0, s.isValid() ? s.width() : 1 << 20, s.isValid() ? s.height() : 1 << 20));
    return p;
}

static int ClipKind(const DCData* d)
{
    // No clip means the whole surface and counts as simple. Any clip with an area is reported as
    // complex, even a single rectangle.
    if (!d->state.clip)
        return SIMPLEREGION;
    return d->state.clip->isEmpty() ? NULLREGION : COMPLEXREGION;
}

int CDC::SelectClipRgn(CRgn* region)
{
    if (!region) {
        m_data->state.clip.reset();
        return SIMPLEREGION;
    }
    auto r = DataOf<RgnData>(region, OBJ_REGION);
    if (!r)
        return ERROR;
    // The path is copied, so later changes to the region do not reach the DC. It replaces the
    // earlier clip instead of narrowing it, and is taken as device coordinates.
    m_data->state.clip = std::make_shared<QPainterPath>(r->path);
    return ClipKind(m_data.get());
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    const QPoint a = ToDevice(m_data->state, x1, y1), b = ToDevice(m_data->state, x2, y2);
    QPainterPath box;
    box.addRect(QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                       QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y()))));
    const QPainterPath base = m_data->state.clip ? *m_data->state.clip : DeviceRectPath(m_data.get());
    // A new path is stored rather than the old one edited: states saved by SaveDC and a running
    // batch share the old object, and would change with it.
    m_data->state.clip = std::make_shared<QPainterPath>(base.intersected(box));
    return ClipKind(m_data.get());
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    const QPoint a = ToDevice(m_data->state, x1, y1), b = ToDevice(m_data->state, x2, y2);
    QPainterPath box;
    box.addRect(QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                       QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y()))));
    // Something has to be cut from, so an absent clip stands for the whole device here.
    const QPainterPath base = m_data->state.clip ? *m_data->state.clip : DeviceRectPath(m_data.get());
    m_data->state.clip = std::make_shared<QPainterPath>(base.subtracted(box));
    return ClipKind(m_data.get());
}

int CDC::GetClipBox(LPRECT r) const
{
    if (!r)
        return ERROR;
    QRect box;
    if (m_data->state.clip)
        box = m_data->state.clip->boundingRect().toAlignedRect();
    else
        box = QRect(QPoint(0, 0), m_data->DeviceSize());
    r->left = box.left();
    r->top = box.top();
    // QRect::right() is the last column inside, one less than the exclusive edge wanted here: left
    // 0 and width 100 have to give 100. The box is then turned into logical units.
    r->right = box.left() + box.width();
    r->bottom = box.top() + box.height();
    DPtoLP(r);
    return ClipKind(m_data.get());
}

// ---- text

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int count)
{
    if (!text || count < 0)
        return FALSE;
    const QString s = ToQString(text, count, false);
    const QFont font = CurrentFont(m_data.get());
    QFontMetrics fm(font);
    const UINT align = m_data->state.textAlign;
    // With TA_UPDATECP the x and y arguments are ignored. The reference point is read before the
    // position is moved on by the text width below.
    QPoint ref = (align & TA_UPDATECP) ? m_data->state.position : QPoint(x, y);
    const int width = fm.horizontalAdvance(s);
    if (align & TA_UPDATECP) {
        // TA_CENTER contains the bit of TA_RIGHT, so it serves as the mask for the horizontal
        // alignment. Centred text leaves the position where it was.
        const UINT h = align & TA_CENTER;
        if (h == TA_LEFT)
            m_data->state.position.rx() += width;
        else if (h == TA_RIGHT)
            m_data->state.position.rx() -= width;
    }
    const QPoint dev = ToDevice(m_data->state, ref.x(), ref.y());
    Paint p(m_data.get());
    if (!p)
        return TRUE;
    // Moving the origin to the reference point first makes the text turn about that point.
    // Escapement counts tenths of a degree counter-clockwise while the painter turns clockwise,
    // hence the minus: 900 becomes -90 and the text runs upward.
    p->translate(dev);
    const LONG esc = m_data->state.font ? m_data->state.font->lf.lfEscapement : 0;
    if (esc != 0)
        p->rotate(-esc / 10.0);
    double dx = 0;
    switch (align & TA_CENTER) {
    case TA_CENTER: dx = -width / 2.0; break;
    case TA_RIGHT: dx = -width; break;
    default: break;
    }
    double baseline;
    // The painter places text by its baseline. With ascent 12 and descent 3, top alignment puts it
    // 12 below the reference point, bottom alignment 3 above, baseline alignment on it.
    switch (align & TA_BASELINE) {
    case TA_BASELINE: baseline = 0; break;
    case TA_BOTTOM: baseline = -fm.descent(); break;
    default: baseline = fm.ascent(); break;
    }
    // Painted after the rotation, so the background turns with the text.
    if (m_data->state.bkMode == OPAQUE)
        p->fillRect(QRectF(dx, baseline - fm.ascent(), width, fm.height()), ToQColor(m_data->state.bkColor));
    p->setFont(font);
    p->setPen(ToQColor(m_data->state.textColor));
    p->drawText(QPointF(dx, baseline), s);
    return TRUE;
}

// Lines of a DrawText call: split at line ends, words wrapped to the width when asked. Lines
// break where the toolkit's text layout breaks them (no break before ";", ":", "!" or "?" after a
// blank, none inside a word), so that a text measured here fits the label that shows it.
// *laidOut receives the height of one line of the layout when a paragraph was wrapped (0 when
// none was): the label puts its lines that far apart.
static QStringList TextLines(const QString& text, UINT format, const QFont& font, const QFontMetrics& fm, int width,
                             qreal* laidOut)
{
    *laidOut = 0;
    QStringList lines;
    if (format & DT_SINGLELINE) {
        QString one = text;
        // The pair is replaced before the single characters, so that it yields one blank and not
        // two.
        one.replace(QLatin1String("\r\n"), QLatin1String(" "));
        one.replace(QLatin1Char('\n'), QLatin1Char(' '));
        one.replace(QLatin1Char('\r'), QLatin1Char(' '));
        lines << one;
        return lines;
    }
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& para : t.split(QLatin1Char('\n'))) {
        // A paragraph that fits skips the layout and leaves *laidOut alone, so text that needed no
        // wrapping keeps the font's own line height. Empty paragraphs stay as empty lines.
        if (!(format & DT_WORDBREAK) || fm.horizontalAdvance(para) <= width) {
            lines << para;
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            *laidOut = std::max(*laidOut, line.height());
            QString part = para.mid(line.textStart(), line.textLength());
            // Blanks at the break would count in the measured width and push centred or
            // right-aligned lines off.
            while (!part.isEmpty() && part.back() == QLatin1Char(' '))
                part.chop(1);
            lines << part;
        }
        layout.endLayout();
    }
    return lines;
}

int CDC::DrawText(LPCTSTR text, int count, LPRECT rect, UINT format)
{
    if (!text || !rect)
        return 0;
    QString s = ToQString(text, count, !(format & DT_NOPREFIX));
    if (format & DT_EXPANDTABS)
        s.replace(QLatin1Char('\t'), QLatin1String("        "));
    const QFont font = CurrentFont(m_data.get());
    QFontMetrics fm(font);
    const int boxWidth = rect->right - rect->left;
    qreal laidOut = 0;
    QStringList lines = TextLines(s, format, font, fm, boxWidth, &laidOut);
    const int lineHeight = fm.height();
    // Wrapped text: its lines as far apart as the toolkit's layout puts them.
    const qreal step = laidOut > 0 ? laidOut : lineHeight;
    // The small amount taken off keeps rounding noise from adding a pixel: 3 lines of 15 stay 45,
    // while 2 lines of 15.2 give 30.4 and round up to 31.
    const int height = static_cast<int>(std::ceil(step * static_cast<qreal>(lines.size()) - 1e-6));
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const QString& l : lines)
            widest = std::max(widest, fm.horizontalAdvance(l));
        // Wrapped text keeps the rectangle's width, unless a single word is wider than it;
        // otherwise the width is fitted to the longest line. Nothing is painted in this mode.
        if (!(format & DT_WORDBREAK) || widest > boxWidth || (format & DT_SINGLELINE))
            rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (QString& l : lines)
            l = fm.elidedText(l, (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight, boxWidth);
    int top = rect->top;
    // Vertical alignment applies to single-line text only; other text starts at the top of the
    // rectangle.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    {
        Paint p(m_data.get());
        if (!p)
            return height;
        if (!(format & DT_NOCLIP)) {
            const QPoint a = ToDevice(m_data->state, rect->left, rect->top);
            const QPoint b = ToDevice(m_data->state, rect->right, rect->bottom);
            // Intersected, so the text stays inside both the rectangle and the DC's own clip.
            p->setClipRect(QRect(a, b - QPoint(1, 1)), Qt::IntersectClip);
        }
        p->setFont(font);
        p->setPen(ToQColor(m_data->state.textColor));
        int index = 0;
        for (const QString& l : lines) {
            // Each offset is rounded from the exact multiple, so errors do not add up: a step of
            // 15.4 puts lines at 0, 15, 31 and 46.
            const int y = top + static_cast<int>(std::floor(step * index++ + 0.5));
            const int w = fm.horizontalAdvance(l);
            int x = rect->left;
            if (format & DT_CENTER)
                x = rect->left + (boxWidth - w) / 2;
            else if (format & DT_RIGHT)
                x = rect->right - w;
            const QPoint dev = ToDevice(m_data->state, x, y);
            if (m_data->state.bkMode == OPAQUE)
                p->fillRect(QRect(dev.x(), dev.y(), w, lineHeight), ToQColor(m_data->state.bkColor));
            // y is the top of the line, while the painter wants the baseline, so the ascent is
            // added.
            p->drawText(QPoint(dev.x(), dev.y() + fm.ascent()), l);
        }
    }
    return height;
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const
{
    if (!text || count < 0)
        return CSize(0, 0);
    QFontMetrics fm(CurrentFont(m_data.get()));
    // Ampersands count as ordinary characters, as in TextOut, so text drawn by DrawText with
    // mnemonics measures wider here.
    return CSize(fm.horizontalAdvance(ToQString(text, count, false)), fm.height());
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm)
        return FALSE;
    const QFont font = CurrentFont(m_data.get());
    QFontMetrics fm(font);
    *tm = TEXTMETRIC{};
    tm->tmHeight = fm.height();
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    // The part of the height beyond the nominal size: height 16 with pixel size 13 gives 3. A font
    // sized in points reports no pixel size and gives 0.
    tm->tmInternalLeading = std::max(0, fm.height() - (font.pixelSize() > 0 ? font.pixelSize() : fm.height()));
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    const LONG weight = m_data->state.font ? m_data->state.font->lf.lfWeight : 0;
    // A weight of 0 means no preference and is reported as normal.
    tm->tmWeight = weight ? weight : static_cast<LONG>(FW_NORMAL);
    tm->tmItalic = font.italic() ? 1 : 0;
    tm->tmUnderlined = font.underline() ? 1 : 0;
    tm->tmStruckOut = font.strikeOut() ? 1 : 0;
    tm->tmCharSet = m_data->state.font ? m_data->state.font->lf.lfCharSet : static_cast<BYTE>(DEFAULT_CHARSET);
    return TRUE;
}

HDC GetScreenDC()
{
    // One DC serves the whole process and is never destroyed. It has no surface, so it is of use
    // for measuring text and as a handle, while drawing on it does nothing.
    static CDC* screen = new CDC;
    return screen->GetSafeHdc();
}

BOOL PathCompactPath(HDC dc, LPTSTR path, UINT width)
{
    CDC* cdc = CDC::FromHandle(dc);
    if (!path || !cdc)
        return FALSE;
    const CString text(path);
    const int dx = static_cast<int>(width);
    auto fits = [&](const CString& s) { return cdc->GetTextExtent(s).cx <= dx; };
    if (fits(text))
        return TRUE;
    // The later of the two kinds of separator ends the folder part. The name keeps its separator,
    // so that the dots can be put directly before it.
    const int slash = std::max(text.ReverseFind('\\'), text.ReverseFind('/'));
    CString out;
    const CString name = slash >= 0 ? text.Mid(slash) : text;
    // If dots and name fit, the folder is shortened from its end: "C:\data\file.txt" tries
    // "C:\data...\file.txt", then "C:\dat...\file.txt", and so on. The loop is sure to end with a
    // fit, since keep = 0 is the text just tested.
    if (slash > 0 && fits("..." + name)) {
        int keep = slash;
        while (keep > 0 && !fits(text.Left(keep) + "..." + name))
            --keep;
        out = text.Left(keep) + "..." + name;
    } else {
        // Not even the dots and the name fit, so the name alone is cut and followed by dots. If
        // the width is too small for the three dots, they go one by one, possibly down to an empty
        // text.
        const CString bare = slash >= 0 ? text.Mid(slash + 1) : text;
        int keep = bare.GetLength();
        while (keep > 0 && !fits(bare.Left(keep) + "..."))
            --keep;
        out = bare.Left(keep) + "...";
        while (!out.IsEmpty() && !fits(out))
            out = out.Left(out.GetLength() - 1);
    }
    std::memcpy(path, out.GetString(), static_cast<size_t>(out.GetLength()) + 1);
    return TRUE;
}
