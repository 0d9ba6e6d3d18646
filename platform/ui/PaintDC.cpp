/*
 * Ties a CClientDC to its window's widget, sharing the window's painter during a paint and using
 * the window surface otherwise. The destructor ends drawing only in the second case, then has the
 * window's layers repainted.
 */
#include "ui/PaintDC.h"

#include "ui/DC_p.h"
#include "ui/Wnd_p.h"

namespace {

void BindToWindow(CDC& dc, CWnd* wnd)
{
    gdi::DCData* d = dc.Data();
    QWidget* widget = WidgetOf(wnd);
    // Leaves the DC unbound when there is no widget.
    if (!d || !widget)
        return;
    d->wnd = wnd;
    d->widget = widget;
    if (QPainter* p = PaintPainterOf(wnd)) {
        d->surface = gdi::Surface::Painter;
        d->painter = p;
    } else {
        d->surface = gdi::Surface::Window;
    }
    gdi::RegisterWidgetWindow(widget, wnd);
}

} // namespace

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    BindToWindow(*this, wnd);
}

CClientDC::~CClientDC()
{
    gdi::DCData* d = Data();
    if (d && d->surface == gdi::Surface::Window) {
        d->EndMemoryPainter();
        if (d->widget)
            gdi::RepaintWindowLayers(d->widget);
    }
}
