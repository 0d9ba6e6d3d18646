// XOR overlay of windows and the direct-drawing layer of window DCs.
#include "ui/XorOverlay.h"
#include "ui/DC_p.h"
#include "ui/Wnd_p.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <unordered_map>

// Keeps a record per widget of what must reappear over a window after its own painting: an OpenGL
// frame, a direct-drawing image, XOR shapes and a copy of the last painted scene. BeginWindowPaint
// must run before the window draws, since it wipes the direct layer; PaintWindowLayers must run
// after, so its layers land on top. Asking for an overlay also switches scene keeping on, after
// which BeginScenePaint hands out the image to paint into and KeptSceneServes tells whether it can
// be reused. The record goes when the widget is destroyed. Shapes are matched field by field, so
// one changed attribute makes a different shape.
bool CXorShape::operator==(const CXorShape& o) const
{
    return kind == o.kind && rop == o.rop && penStyle == o.penStyle && penWidth == o.penWidth
           && penColor == o.penColor && dashes == o.dashes && brushStyle == o.brushStyle
           && brushColor == o.brushColor && hatch == o.hatch && fillMode == o.fillMode
           && arcDirection == o.arcDirection && coords == o.coords;
}

// A shape is appended only when no equal one is stored, so there is at most one match to erase.
// Toggling A, B, A leaves B; a further A is appended after B and is painted last.
bool CXorOverlay::Toggle(const CXorShape& shape)
{
    for (auto it = m_shapes.begin(); it != m_shapes.end(); ++it) {
        if (*it == shape) {
            m_shapes.erase(it);
            return false;
        }
    }
    m_shapes.push_back(shape);
    return true;
}

bool CXorOverlay::Contains(const CXorShape& shape) const
{
    for (const auto& s : m_shapes)
        if (s == shape)
            return true;
    return false;
}

namespace gdi {

namespace {

struct WindowLayers {
    CXorOverlay overlay;
    QImage direct;          // drawings of window DCs outside paint, transparent elsewhere
    QImage glFrame;         // what an OpenGL context last showed
    // The last WM_PAINT of a window whose overlay is used: a paint that no invalidation asked
    // for (its layers changed, the toolkit exposed it) paints the layers over it.
    QImage scene;
    // Set once an overlay is asked for and not reset here, so emptying the overlay does not stop
    // the scene being kept.
    bool keepScene = false;
    bool sceneValid = false;
    CWnd* wnd = nullptr;
};

std::unordered_map<QWidget*, WindowLayers>& Layers()
{
    // The map is never freed, so a widget destroyed late in program exit still finds it alive.
    static auto* map = new std::unordered_map<QWidget*, WindowLayers>;
    return *map;
}

std::unordered_map<CWnd*, QWidget*>& WndWidgets()
{
    static auto* map = new std::unordered_map<CWnd*, QWidget*>;
    return *map;
}

WindowLayers& LayersOf(QWidget* w)
{
    auto it = Layers().find(w);
    if (it != Layers().end())
        return it->second;
    WindowLayers& l = Layers()[w];
    // Connected once per record, because later calls return at the lookup above. The lambda uses w
    // as a key and does not dereference it: the QWidget part is already gone when destroyed is
    // emitted.
    QObject::connect(w, &QObject::destroyed, [w]() {
        auto found = Layers().find(w);
        if (found != Layers().end()) {
            if (found->second.wnd)
                WndWidgets().erase(found->second.wnd);
            Layers().erase(found);
        }
    });
    return l;
}

} // namespace

void RegisterWidgetWindow(QWidget* widget, CWnd* wnd)
{
    if (!widget || !wnd)
        return;
    LayersOf(widget).wnd = wnd;
    WndWidgets()[wnd] = widget;
}

CXorOverlay* WidgetXorOverlay(QWidget* widget)
{
    if (!widget)
        return nullptr;
    WindowLayers& l = LayersOf(widget);
    l.keepScene = true;
    return &l.overlay;
}

bool KeptSceneServes(QWidget* widget)
{
    auto it = Layers().find(widget);
    if (it == Layers().end())
        return false;
    const WindowLayers& l = it->second;
    // A 0 x 0 widget never passes: BeginScenePaint makes its scene 1 x 1, so the sizes differ.
    return l.keepScene && l.sceneValid && l.scene.size() == widget->size();
}

QImage* BeginScenePaint(QWidget* widget, const QBrush& background)
{
    auto it = Layers().find(widget);
    if (it == Layers().end() || !it->second.keepScene)
        return nullptr;
    WindowLayers& l = it->second;
    const QSize size = widget->size().expandedTo(QSize(1, 1));
    if (l.scene.size() != size) {
        l.scene = QImage(size, QImage::Format_ARGB32_Premultiplied);
        l.sceneValid = false;
    }
    // The background goes only into a new or resized scene; otherwise the earlier pixels stay and
    // the caller paints over them.
    if (!l.sceneValid) {
        QPainter p(&l.scene);
        p.fillRect(l.scene.rect(), background);
    }
    l.sceneValid = true;
    return &l.scene;
}

const QImage* WindowScene(QWidget* widget)
{
    auto it = Layers().find(widget);
    return it == Layers().end() || !it->second.keepScene || !it->second.sceneValid ? nullptr : &it->second.scene;
}

QImage* WidgetDirectLayer(QWidget* widget)
{
    if (!widget)
        return nullptr;
    WindowLayers& l = LayersOf(widget);
    const QSize size = widget->size().expandedTo(QSize(1, 1));
    // On a resize the old drawings are copied at the top left: growing adds transparent space,
    // shrinking crops.
    if (l.direct.size() != size) {
        QImage grown(size, QImage::Format_ARGB32_Premultiplied);
        grown.fill(Qt::transparent);
        if (!l.direct.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, l.direct);
        }
        l.direct = grown;
    }
    return &l.direct;
}

void SetWindowGLFrame(QWidget* widget, const QImage& frame)
{
    if (widget)
        LayersOf(widget).glFrame = frame;
}

const QImage* WindowGLFrame(QWidget* widget)
{
    auto it = Layers().find(widget);
    return it == Layers().end() || it->second.glFrame.isNull() ? nullptr : &it->second.glFrame;
}

void BeginWindowPaint(QWidget* widget)
{
    auto it = Layers().find(widget);
    if (it != Layers().end() && !it->second.direct.isNull())
        it->second.direct.fill(Qt::transparent);
}

void PaintWindowLayers(QWidget* widget, QPainter& painter)
{
    auto it = Layers().find(widget);
    if (it == Layers().end())
        return;
    if (!it->second.glFrame.isNull())
        painter.drawImage(0, 0, it->second.glFrame);
    if (!it->second.direct.isNull())
        painter.drawImage(0, 0, it->second.direct);
    for (const CXorShape& s : it->second.overlay.GetShapes())
        PaintXorShape(painter, s);
}

} // namespace gdi

CXorOverlay* GetWindowXorOverlay(CWnd* wnd)
{
    if (QWidget* w = wnd ? WidgetOf(wnd) : nullptr)
        return gdi::WidgetXorOverlay(w);
    // Windows painted through a DC of their own widget.
    auto it = gdi::WndWidgets().find(wnd);
    // A null wnd finds nothing, as RegisterWidgetWindow refuses null.
    return it == gdi::WndWidgets().end() ? nullptr : gdi::WidgetXorOverlay(it->second);
}
