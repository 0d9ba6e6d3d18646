// Docking control bars: rows of bars along the frame's sides, and small frames for the
// floating ones.
#include "ui/Docking_p.h"

#include "ui/DC_p.h"
#include "ui/DocView.h"
#include "ui/Wnd_p.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kCaption = 14;   // the floating frame's title strip
constexpr int kSnap = 20;      // how far inside its rows (or outside the frame) a side takes a dropped bar

int SideOfAlign(DWORD align)
{
    if (align & CBRS_ALIGN_TOP) return 0;
    if (align & CBRS_ALIGN_BOTTOM) return 1;
    if (align & CBRS_ALIGN_LEFT) return 2;
    if (align & CBRS_ALIGN_RIGHT) return 3;
    return -1;
}

// Both tables are indexed by the side number 0 to 3 in the order top, bottom, left, right; tests
// of the form side < 2 for a horizontal side rely on it.
constexpr DWORD kAlignOfSide[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};
constexpr UINT kIdOfSide[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};

CControlBar* BarOf(HWND h)
{
    return dynamic_cast<CControlBar*>(CWnd::FromHandle(h));
}

// Shown in its frame, whether or not the frame itself shows yet.
bool Shown(HWND h)
{
    // isHidden looks at the bar's own state. isVisible would be false for every bar while the
    // frame is still hidden, and a layout made then would leave them all out.
    QWidget* w = WidgetOf(h);
    return w && !w->isHidden();
}

// The small frame a floating bar lives in: a pop-up of the docking frame, with a title strip
// while it has WS_CAPTION.
class CMiniDockFrame : public CWnd
{
public:
    HWND bar = nullptr;
    CFrameWnd* site = nullptr;
    bool dragging = false;
    CPoint grab{0, 0};

    int CaptionHeight() const { return (GetStyle() & WS_CAPTION) ? kCaption : 0; }
    // Sizes the frame round its bar's floating layout (which may change the frame's style).
    void Fit()
    {
        CControlBar* b = BarOf(bar);
        if (!b)
            return;
        // Asked before CaptionHeight, because the bar may switch WS_CAPTION here. A 200 by 30 bar
        // under a caption gives a frame of 200 by 44 with the bar at y 14.
        const CSize size = b->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
        const int caption = CaptionHeight();
        CRect r;
        GetWindowRect(&r);
        MoveWindow(r.left, r.top, size.cx, size.cy + caption);
        b->MoveWindow(0, caption, size.cx, size.cy);
    }
    void RegisterHandlers(CHandlerTable& t) override
    {
        CWnd::RegisterHandlers(t);
        t.OnPaint([this] {
            QPainter* p = PaintPainterOf(this);
            QWidget* w = WidgetOf(this);
            if (!p || !w)
                return;
            p->fillRect(w->rect(), gdi::ToQColor(GetSysColor(COLOR_BTNFACE)));
            if (const int h = CaptionHeight()) {
                // The toolkit's selection colours: a title that reads on every theme.
                p->fillRect(QRect(0, 0, w->width(), h), gdi::ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
                CString title;
                GetWindowText(title);
                p->setPen(gdi::ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)));
                p->drawText(QRect(3, 0, w->width() - 6, h), Qt::AlignVCenter | Qt::AlignLeft, ToQString(title));
            }
        });
        // Dragged by its title strip; let go over a side of its frame the bar docks there.
        t.OnMouse(WM_LBUTTONDOWN, [this](UINT, CPoint p) {
            if (p.y >= CaptionHeight())
                return;
            dragging = true;
            grab = p;
            SetCapture();
        });
        t.OnMouse(WM_MOUSEMOVE, [this](UINT, CPoint p) {
            if (!dragging)
                return;
            // The point is relative to a frame that moves under it, so it is taken to screen
            // coordinates first: held at (40, 7) with the pointer at (500, 300), the corner goes
            // to (460, 293).
            ClientToScreen(&p);
            CRect r;
            GetWindowRect(&r);
            MoveWindow(p.x - grab.x, p.y - grab.y, r.Width(), r.Height());
        });
        t.OnMouse(WM_LBUTTONUP, [this](UINT flags, CPoint p) {
            if (!dragging)
                return;
            dragging = false;
            // The capture is given up before the drop, which may dock the bar and hide this frame.
            // Ctrl held down keeps the bar floating.
            if (GetCapture() == this)
                ReleaseCapture();
            ClientToScreen(&p);
            CControlBar* b = BarOf(bar);
            if (site && b)
                site->DropControlBar(b, p, grab, (flags & MK_CONTROL) != 0);   // may retire this frame
        });
        t.OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) {
            // Closing only hides: the frame stays in the floating list with its bar, so
            // ShowControlBar can bring both back at the same place.
            ShowWindow(SW_HIDE);
            if (CControlBar* b = BarOf(bar))
                b->ShowWindow(SW_HIDE);
            return LRESULT(0);
        });
    }
};

} // namespace

void CFrameDock::Forget(HWND bar)
{
    docked.erase(std::remove_if(docked.begin(), docked.end(), [bar](const Docked& d) { return d.bar == bar; }),
                 docked.end());
}

CWnd* CFrameDock::FloatingFrameOf(HWND bar) const
{
    for (const auto& f : floating)
        if (static_cast<CMiniDockFrame*>(f.get())->bar == bar)
            return f.get();
    return nullptr;
}

HWND CFrameDock::BarOfFloatingFrame(const CWnd* frame)
{
    return frame ? static_cast<const CMiniDockFrame*>(frame)->bar : nullptr;
}

void CFrameDock::DropFloatingFrame(HWND bar)
{
    for (auto it = floating.begin(); it != floating.end(); ++it) {
        if (static_cast<CMiniDockFrame*>(it->get())->bar == bar) {
            // The frame's window goes with its object, once the event being handled is over.
            auto* mini = static_cast<CMiniDockFrame*>(it->get());
            // A drag that ends in docking reaches this point from the frame's own button-up
            // handler, so the object must outlive the call. Without its bar and its dragging flag
            // it no longer moves or drops anything meanwhile.
            mini->bar = nullptr;
            mini->dragging = false;
            if (mini->m_hWnd)
                mini->ShowWindow(SW_HIDE);
            retired.push_back(std::move(*it));
            floating.erase(it);
            // The weak reference expires with this object's token, so a timer that fires after the
            // CFrameDock is gone does not touch it.
            QTimer::singleShot(0, [alive = std::weak_ptr<int>(token), this] {
                if (alive.lock())
                    retired.clear();
            });
            return;
        }
    }
}

void CFrameDock::Layout(CRect& area)
{
    // The caller's rectangle shrinks as rows are taken from it. Top and bottom go first and span
    // the full width; left and right columns get only the height between them. outer, rows and
    // inner are kept for DockSideAt and DockControlBar until the next layout.
    outer = area;
    // Bars that went away leave the layout.
    docked.erase(std::remove_if(docked.begin(), docked.end(), [](const Docked& d) { return !BarOf(d.bar); }),
                 docked.end());
    rows.clear();
    for (int side = 0; side < 4; ++side) {
        const bool horizontal = side < 2;
        std::vector<int> rowNumbers;
        // Hidden bars take no space but keep their entry, so they return to the same row when
        // shown.
        for (const Docked& d : docked)
            if (d.side == side && Shown(d.bar))
                rowNumbers.push_back(d.row);
        std::sort(rowNumbers.begin(), rowNumbers.end());
        // Only the order of row numbers matters: rows 0 and 2 lie side by side when row 1 is empty
        // or hidden.
        rowNumbers.erase(std::unique(rowNumbers.begin(), rowNumbers.end()), rowNumbers.end());
        for (int row : rowNumbers) {
            std::vector<const Docked*> bars;
            for (const Docked& d : docked)
                if (d.side == side && d.row == row && Shown(d.bar))
                    bars.push_back(&d);
            // Stable, so bars with equal places keep the order of the docked list; the pointers
            // into that list hold only while it is unchanged.
            std::stable_sort(bars.begin(), bars.end(), [](const Docked* a, const Docked* b) { return a->pos < b->pos; });
            std::vector<CSize> sizes;
            for (const Docked* d : bars)
                sizes.push_back(BarOf(d->bar)->CalcDynamicLayout(-1, horizontal ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK));
            // A bar that would run past the frame's far edge goes to a new line of the row, at
            // its start, so that every bar of a row can be reached (the first bar of a line
            // stays, however long).
            const int start = horizontal ? area.left : area.top;
            const int end = horizontal ? area.right : area.bottom;
            std::vector<int> lineOf(bars.size(), 0), leadOf(bars.size(), 0);
            int at = start, line = 0;
            // Each bar goes to its own place or behind the previous one, whichever is further.
            // From 0 to 500, three bars of 200 at places 0, 100 and 350 lead at 0 and 200, and the
            // third, which would end at 600, opens a second line at 0.
            for (size_t i = 0; i < bars.size(); ++i) {
                const int length = horizontal ? sizes[i].cx : sizes[i].cy;
                int lead = std::max(at, bars[i]->pos);
                if (at > start && lead + length > end) {
                    ++line;
                    lead = start;
                }
                lineOf[i] = line;
                leadOf[i] = lead;
                at = lead + length;
            }
            // A line running past the far edge moves back to end there, as far as its start.
            for (int l = 0; l <= line; ++l) {
                // Walking back from the far edge, a 200 bar at place 400 in a row ending at 500
                // moves to 300. A 600 bar would land at -100; the forward pass below puts it back
                // at the start and keeps the bars from overlapping.
                int limit = end;
                for (size_t k = bars.size(); k-- > 0;) {
                    if (lineOf[k] != l)
                        continue;
                    const int length = horizontal ? sizes[k].cx : sizes[k].cy;
                    if (leadOf[k] + length > limit)
                        leadOf[k] = limit - length;
                    limit = leadOf[k];
                }
                int next = start;
                for (size_t k = 0; k < bars.size(); ++k) {
                    if (lineOf[k] != l)
                        continue;
                    leadOf[k] = std::max(leadOf[k], next);
                    next = leadOf[k] + (horizontal ? sizes[k].cx : sizes[k].cy);
                }
            }
            std::vector<int> lineThickness(static_cast<size_t>(line) + 1, 0);
            for (size_t i = 0; i < bars.size(); ++i) {
                int& t = lineThickness[static_cast<size_t>(lineOf[i])];
                t = std::max(t, static_cast<int>(horizontal ? sizes[i].cy : sizes[i].cx));
            }
            int thickness = 0;
            std::vector<int> lineOffset;
            for (int t : lineThickness) {
                lineOffset.push_back(thickness);
                thickness += t;
            }
            for (size_t i = 0; i < bars.size(); ++i) {
                CControlBar* b = BarOf(bars[i]->bar);
                const int off = lineOffset[static_cast<size_t>(lineOf[i])];
                const int t = lineThickness[static_cast<size_t>(lineOf[i])];
                if (horizontal) {
                    const int y = side == 0 ? area.top + off : area.bottom - thickness + off;
                    b->MoveWindow(leadOf[i], y, sizes[i].cx, t);
                } else {
                    const int x = side == 2 ? area.left + off : area.right - thickness + off;
                    b->MoveWindow(x, leadOf[i], t, sizes[i].cy);
                }
            }
            // The band is recorded before the area shrinks, its end excluded, so the next row of
            // the side begins where this one stops and lower row numbers lie further out.
            switch (side) {
            case 0: rows.push_back({side, row, area.top, area.top + thickness}); area.top += thickness; break;
            case 1: rows.push_back({side, row, area.bottom - thickness, area.bottom}); area.bottom -= thickness; break;
            case 2: rows.push_back({side, row, area.left, area.left + thickness}); area.left += thickness; break;
            default: rows.push_back({side, row, area.right - thickness, area.right}); area.right -= thickness; break;
            }
        }
    }
    inner = area;
}

void CFrameWnd::EnableDocking(DWORD sides)
{
    // Limits where DockSideAt lets a dragged bar dock and which side is picked by default; bars
    // already docked stay.
    m_dock->sides = sides & CBRS_ALIGN_ANY;
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT sideId, LPCRECT rect)
{
    if (!bar || !bar->m_hWnd || !m_hWnd)
        return;
    int side = -1;
    for (int s = 0; s < 4; ++s)
        if (kIdOfSide[s] == sideId)
            side = s;
    // Reached for 0 and for an unknown id. A side named by the caller is taken as it is, without
    // asking the dock styles; with no side allowed the bar goes to the top.
    if (side < 0) {
        const DWORD allowed = bar->GetDockStyle() & m_dock->sides;
        for (int s = 0; s < 4 && side < 0; ++s)
            if (allowed & kAlignOfSide[s])
                side = s;
        if (side < 0)
            side = 0;
    }
    const HWND h = bar->m_hWnd;
    // Must be read first, as retiring the floating frame hides it.
    const bool wasVisible = bar->IsWindowVisible() || (m_dock->FloatingFrameOf(h) && m_dock->FloatingFrameOf(h)->IsWindowVisible());
    if (bar->IsFloating()) {
        // The bar leaves the small frame before that is retired, or its window would be destroyed
        // together with its parent.
        bar->SetParent(this);
        m_dock->DropFloatingFrame(h);
        if (wasVisible)
            bar->ShowWindow(SW_SHOWNA);
    }
    // Its old entry must not count when a new row is numbered: a bar alone in row 0 that is docked
    // again without rectangle gets row 0, not 1.
    m_dock->Forget(h);
    int row = -1, pos = 0;
    if (rect) {
        CRect r(*rect);
        ScreenToClient(&r);
        const bool horizontal = side < 2;
        const int cross = horizontal ? r.top : r.left;
        // These bands come from the last layout and still include the row the bar was docked in,
        // so dropping a bar within its own row keeps its number.
        for (const CFrameDock::Row& band : m_dock->rows)
            if (band.side == side && cross >= band.from && cross < band.to)
                row = band.row;
        pos = horizontal ? r.left : r.top;
    }
    if (row < 0) {
        // One past the highest number used at the side, hidden bars included: with rows 0 and 1
        // taken the new one is 2, the innermost.
        row = 0;
        for (const CFrameDock::Docked& d : m_dock->docked)
            if (d.side == side)
                row = std::max(row, d.row + 1);
    }
    m_dock->docked.push_back({h, side, row, pos});
    bar->SetBarStyle((bar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | kAlignOfSide[side]);
    bar->SetDockSite(this);
    RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point, DWORD style)
{
    if (!bar || !bar->m_hWnd || !m_hWnd)
        return;
    const HWND h = bar->m_hWnd;
    m_dock->Forget(h);
    auto* mini = static_cast<CMiniDockFrame*>(m_dock->FloatingFrameOf(h));
    if (!mini) {
        auto frame = std::make_unique<CMiniDockFrame>();
        CString title;
        bar->GetWindowText(title);
        if (!frame->CreateEx(0, nullptr, title, WS_POPUP, CRect(point.x, point.y, point.x + 10, point.y + 10), this, 0))
            return;
        frame->ModifyStyle(0, WS_CAPTION);
        frame->bar = h;
        frame->site = this;
        mini = frame.get();
        m_dock->floating.push_back(std::move(frame));
    }
    bar->SetDockSite(this);
    bar->SetBarStyle((bar->GetBarStyle() & ~CBRS_ALIGN_ANY) | CBRS_FLOATING | (style & CBRS_ALIGN_ANY));
    // The bar keeps its layout (a column stays a column); the frame is fitted round it.
    bar->SetParent(mini);
    // The size is provisional: Fit keeps this corner and sizes the frame from the bar.
    mini->MoveWindow(point.x, point.y, 10, 10);
    mini->Fit();
    bar->ShowWindow(SW_SHOWNA);
    mini->ShowWindow(SW_SHOWNA);
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL)
{
    if (!bar || !bar->m_hWnd)
        return;
    // A hidden docked bar keeps its entry. The layout is redone at once, whatever the last
    // argument.
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    if (CWnd* mini = m_dock->FloatingFrameOf(bar->m_hWnd))
        mini->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

UINT CFrameWnd::GetDockSide(const CControlBar* bar) const
{
    if (!bar)
        return 0;
    for (const CFrameDock::Docked& d : m_dock->docked)
        if (d.bar == bar->m_hWnd)
            return kIdOfSide[d.side];
    return 0;
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const
{
    if (CControlBar* b = dynamic_cast<CControlBar*>(GetDlgItem(static_cast<int>(id))))
        return b;
    // A floating bar is a child of its small frame, so GetDlgItem on the main frame misses it.
    for (const auto& f : m_dock->floating)
        if (CControlBar* b = BarOf(static_cast<CMiniDockFrame*>(f.get())->bar))
            if (b->GetDlgCtrlID() == static_cast<int>(id))
                return b;
    return nullptr;
}

void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    if (!bar || !bar->m_hWnd)
        return;
    const HWND h = bar->m_hWnd;
    m_dock->Forget(h);
    if (m_dock->FloatingFrameOf(h)) {
        bar->ShowWindow(SW_HIDE);
        bar->SetParent(this);
        m_dock->DropFloatingFrame(h);
    }
    RecalcLayout();
}

UINT CFrameWnd::DockSideAt(CPoint screen, DWORD allowed) const
{
    if (!m_hWnd)
        return 0;
    CPoint p = screen;
    ScreenToClient(&p);
    // Both rectangles are from the last layout, in client coordinates; a side without rows has
    // equal edges and takes points 20 pixels either way.
    const CRect& o = m_dock->outer;
    const CRect& in = m_dock->inner;
    allowed &= m_dock->sides;
    // Per side: whether the point is on its band, and how far from the frame's edge.
    const bool alongH = p.x >= o.left - kSnap && p.x < o.right + kSnap;
    const bool alongV = p.y >= o.top - kSnap && p.y < o.bottom + kSnap;
    // With top rows 30 high the top band covers y from -20 to 49. At (10, 40) with no left rows
    // the point is on both top and left; the left edge is nearer, 10 against 40, and wins if
    // allowed.
    const bool on[4] = {alongH && p.y >= o.top - kSnap && p.y < in.top + kSnap,
                        alongH && p.y >= in.bottom - kSnap && p.y < o.bottom + kSnap,
                        alongV && p.x >= o.left - kSnap && p.x < in.left + kSnap,
                        alongV && p.x >= in.right - kSnap && p.x < o.right + kSnap};
    const int distance[4] = {std::abs(static_cast<int>(p.y - o.top)), std::abs(static_cast<int>(o.bottom - p.y)),
                             std::abs(static_cast<int>(p.x - o.left)), std::abs(static_cast<int>(o.right - p.x))};
    int best = -1;
    for (int s = 0; s < 4; ++s)
        if (on[s] && (allowed & kAlignOfSide[s]) && (best < 0 || distance[s] < distance[best]))
            best = s;
    return best < 0 ? 0 : kIdOfSide[best];
}

void CFrameWnd::DropControlBar(CControlBar* bar, CPoint screen, CPoint, BOOL forceFloat)
{
    if (!bar || !bar->m_hWnd || !m_hWnd)
        return;
    const UINT sideId = forceFloat ? 0 : DockSideAt(screen, bar->GetDockStyle());
    if (!sideId) {
        // A floating bar's frame was moved with the mouse already.
        if (bar->IsFloating())
            return;
        // Floated as a row, the cursor on the frame's title strip.
        bar->CalcFixedLayout(FALSE, TRUE);
        // Puts the pointer in the middle of the title strip's height: let go at y 300, the frame
        // starts at 293.
        FloatControlBar(bar, CPoint(screen.x - CControlBar::kGripper / 2, screen.y - kCaption / 2), CBRS_ALIGN_TOP);
        return;
    }
    int side = 0;
    for (int s = 0; s < 4; ++s)
        if (kIdOfSide[s] == sideId)
            side = s;
    // In the row under the cursor (the outermost one for a point beyond the frame's edge), its
    // gripper where the cursor is.
    CPoint p = screen;
    ScreenToClient(&p);
    const CRect& o = m_dock->outer;
    const int lead = CControlBar::kGripper / 2;
    CRect r;
    if (side < 2) {
        // Beyond the frame's edge the point is pulled into the outermost row. The bottom uses - 1
        // because bands exclude their end: with the edge at 600, 605 becomes 599.
        const int y = side == 0 ? std::max(p.y, o.top) : std::min(p.y, o.bottom - 1);
        // DockControlBar reads only the top left corner, so one pixel is enough. A point inside
        // the snap distance but past the rows meets no band and opens a new inner row.
        r = CRect(std::max(o.left, p.x - lead), y, std::max(o.left, p.x - lead) + 1, y + 1);
    } else {
        const int x = side == 2 ? std::max(p.x, o.left) : std::min(p.x, o.right - 1);
        r = CRect(x, std::max(o.top, p.y - lead), x + 1, std::max(o.top, p.y - lead) + 1);
    }
    ClientToScreen(&r);
    DockControlBar(bar, sideId, &r);
}
