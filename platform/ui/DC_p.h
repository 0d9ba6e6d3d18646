// Toolkit side of the device contexts, for the window code of platform/ui and platform/gl.
#pragma once

#include "ui/DC.h"
#include "ui/XorOverlay.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QBrush>
#include <QPainterPath>
#include <QPolygonF>

#include <memory>
#include <vector>

class QWidget;

namespace gdi {

// What a handle points at.
struct ObjectData : std::enable_shared_from_this<ObjectData> {
    ObjectData();
    virtual ~ObjectData();
    int type = 0;                          // OBJ_PEN, OBJ_BRUSH...
    CGdiObject* owner = nullptr;           // the C++ object, none once it is gone
    std::unique_ptr<CGdiObject> wrapper;   // lasting wrapper for FromHandle without owner
    bool stock = false;
};

struct PenData : ObjectData {
    int style = 0;                         // PS_* (style bits only)
    int width = 1;
    COLORREF color = 0;
    int endCap = 0;
    int join = 0;
    std::vector<DWORD> dashes;
};

struct BrushData : ObjectData {
    UINT style = 0;                        // BS_*
    COLORREF color = 0;
    int hatch = 0;
    QImage pattern;
};

struct FontData : ObjectData {
    LOGFONT lf{};
    // The toolkit font, made at first use (fonts can be made before the toolkit starts).
    const QFont& Font();

private:
    bool made = false;
    QFont font;
};

struct BitmapData : ObjectData {
    QImage image;                          // Format_RGB32
    int selections = 0;                    // memory DCs it is selected in
};

struct RgnData : ObjectData {
    QPainterPath path;                     // closed, in device pixels
};

// Qt forms of the GDI objects.
QPen MakeQPen(const PenData& pen);
QBrush MakeQBrush(const BrushData& brush);
QColor ToQColor(COLORREF c);
COLORREF FromQColor(const QColor& c);
QFont MakeQFont(const LOGFONT& lf);

// The surface a DC paints on.
enum class Surface { None, Painter, Window, Memory };

struct DCState {
    std::shared_ptr<PenData> pen;
    std::shared_ptr<BrushData> brush;
    std::shared_ptr<FontData> font;
    std::shared_ptr<BitmapData> bitmap;
    std::shared_ptr<QPainterPath> clip;    // none: no clipping
    int rop2 = R2_COPYPEN;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = 0;
    int polyFillMode = ALTERNATE;
    int arcDirection = AD_COUNTERCLOCKWISE;
    int stretchMode = BLACKONWHITE;
    int mapMode = MM_TEXT;
    QPoint windowOrg{0, 0};
    QPoint viewportOrg{0, 0};
    QSize windowExt{1, 1};
    QSize viewportExt{1, 1};
    QPoint position{0, 0};
};

struct DCData {
    DCData() = default;
    ~DCData();
    CDC* owner = nullptr;
    std::unique_ptr<CDC> wrapper;          // FromHandle of a DC without owner
    Surface surface = Surface::None;
    QPainter* painter = nullptr;           // Painter surface: not owned
    QWidget* widget = nullptr;             // Painter (optional) and Window surfaces
    CWnd* wnd = nullptr;
    std::unique_ptr<QPainter> ownPainter;  // Memory surface: painter on the bitmap
    DCState state;
    std::vector<DCState> saved;
    // Objects deselected after their C++ object was deleted: SelectObject answers them, so
    // they live on for a while (the most recent ones).
    std::vector<std::shared_ptr<ObjectData>> orphans;
    CGdiObject* Previous(std::shared_ptr<ObjectData> old);
    // Pens selected lately with their data, so that selecting one again (an element's pen
    // and the pen it selects back, a hundred thousand times a repaint) looks nothing up. A
    // slot holds while its data lives and the pen object still owns it (or is its lasting
    // wrapper).
    struct PenSlot {
        const CPen* pen = nullptr;
        std::weak_ptr<PenData> data;
    };
    PenSlot penSlots[4];
    int penSlotNext = 0;
    std::shared_ptr<PenData> RecentPen(const CPen* pen);

    // Painter of the surface for the current state, or none when nothing can be drawn;
    // the lines a batch keeps back are drawn first.
    QPainter* Begin();
    QPainter* BeginSurface();
    // Line batch (CDCLineBatch): polylines of one pen, rop and clip in a row are kept
    // back and drawn under one painter state, in their order.
    int batchDepth = 0;
    CXorShape batchStyle;
    std::shared_ptr<PenData> batchPen;     // the pen the kept lines were drawn with
    std::shared_ptr<QPainterPath> batchClip;
    std::vector<QPointF> batchPoints;      // the kept polylines' points, one after the other
    std::vector<int> batchCounts;          // and their point counts
    bool batchEmpty = true;
    // True when the shape joined the batch.
    bool Batch(const CXorShape& s);
    // A polyline in logical coordinates (from the current position first when from is
    // given): true when it joined the batch.
    bool BatchPolyline(const QPoint* from, const POINT* points, int count);
    void FlushBatch();
    void EndMemoryPainter();
    QSize DeviceSize() const;
    QImage* Image();                       // the bitmap of a memory DC
};

// A DC on the painter of a window's paint event (the window may be none for other painters).
std::unique_ptr<CDC> CreatePainterDC(QPainter* painter, QWidget* widget, CWnd* wnd);
// A DC on a window outside its paint (GetDC): drawings go to the window's direct layer, the
// mixing modes to its XOR overlay. Both are painted by PaintWindowLayers.
std::unique_ptr<CDC> CreateWindowDC(QWidget* widget, CWnd* wnd);
// Called by a window's paint event before its WM_PAINT handler: the direct layer is cleared,
// as the paint draws the window afresh.
void BeginWindowPaint(QWidget* widget);
// Called after the WM_PAINT handler: the OpenGL image if any, the direct layer, then the XOR
// overlay over the scene.
void PaintWindowLayers(QWidget* widget, QPainter& painter);
// True while a window's paint event delivers its WM_PAINT.
bool WindowPainting(QWidget* widget);
// A window's direct layer, overlay or OpenGL image changed: asks for one repaint, except inside
// the window's own paint, which paints the layers after its handler anyway (a paint never
// schedules another paint). A window that keeps its scene repaints only the layers over it.
void RepaintWindowLayers(QWidget* widget);
// The window keeps its scene and the scene fits it: a paint that no invalidation asked for
// paints the layers over the kept scene, without WM_PAINT.
bool KeptSceneServes(QWidget* widget);
// The image that a window whose overlay is used paints its WM_PAINT into (its scene, kept
// between paints; filled with the background when new), none for other windows.
QImage* BeginScenePaint(QWidget* widget, const QBrush& background);
const QImage* WindowScene(QWidget* widget);
// The XOR overlay of a widget (created on first use, deleted with the widget). From then on the
// window's scene is kept.
CXorOverlay* WidgetXorOverlay(QWidget* widget);
// The last image an OpenGL context showed in a widget: painted first by PaintWindowLayers.
void SetWindowGLFrame(QWidget* widget, const QImage& frame);
const QImage* WindowGLFrame(QWidget* widget);
// The direct layer of a widget, sized to it.
QImage* WidgetDirectLayer(QWidget* widget);
void RegisterWidgetWindow(QWidget* widget, CWnd* wnd);

// Paints one shape with its mixing mode.
void PaintXorShape(QPainter& painter, const CXorShape& shape);
// Polylines of one style, in their order, as PaintXorShape draws each; their points follow
// each other, counts[i] points each.
void PaintXorPolylines(QPainter& painter, const CXorShape& style, const QPointF* points, const std::vector<int>& counts);
QPainter::CompositionMode CompositionForRop2(int rop2);
bool IsMixingRop2(int rop2);

// Draws an image with its top-left corner at a logical point, clipped as the DC clips.
bool DrawImageAt(CDC* dc, int x, int y, const QImage& image);
// Fills a logical rectangle with a colour (translucent ones blend), clipped as the DC clips.
bool FillColorAt(CDC* dc, const RECT& r, const QColor& color);

// Pixels of a bitmap or of the bitmap selected into a memory DC.
QImage* BitmapImage(CBitmap* bitmap);
QImage* DCImage(CDC* dc);

} // namespace gdi
