// The list box with LBS_OWNERDRAWFIXED: single selection, rows of one height drawn by the
// owner (WM_DRAWITEM), the height asked once (WM_MEASUREITEM) or set with LB_SETITEMHEIGHT.
// The window draws itself, so its mouse input and its scroll bar are its own messages, and
// child windows (in-place editors) can stand over its rows.
#include "ui/DC_p.h"
#include "ui/OwnerDraw.h"
#include "ui/Wnd_p.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Messages enter through ClassProc, change items, cur, top or rowHeight, and ask for a repaint,
// after which WM_PAINT has the owner draw the rows. cur is -1 or a valid index, so code that adds
// or removes items must move it. Such code also ends in UpdateBar, which brings top back into
// range.
struct OwnerListImpl : CWndImpl
{
    // The text is kept for LB_GETTEXT and LB_GETTEXTLEN only; painting hands the owner the index
    // and data.
    struct Item {
        CString text;
        std::uintptr_t data = 0;
    };
    std::vector<Item> items;
    int cur = -1;
    // Index of the first row shown, counted in rows and not in pixels.
    int top = 0;
    int rowHeight = 0;   // 0: not measured yet
    QScrollBar* bar = nullptr;

    // The height is asked on first use and then kept. A font 13 pixels high proposes 15, which the
    // owner may replace in mis.itemHeight. The result is at least 1 because Visible and ItemAt
    // divide by it.
    int RowHeight()
    {
        if (rowHeight <= 0) {
            MEASUREITEMSTRUCT mis{};
            mis.CtlType = ODT_LISTBOX;
            mis.CtlID = id;
            mis.itemHeight = static_cast<UINT>(QFontMetrics(WindowQFont(this)).height() + 2);
            // With no parent window to ask, the question goes straight to the control's own
            // reflected handler.
            if (parent && parent->hwnd)
                ::SendMessage(parent->hwnd, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&mis));
            else
                ReflectToControl(nullptr, hwnd, OCM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&mis), nullptr);
            rowHeight = std::max(1, static_cast<int>(mis.itemHeight));
        }
        return rowHeight;
    }
    int Count() const { return static_cast<int>(items.size()); }
    // Counts whole rows: 100 pixels with rows of 15 give 6. A window lower than one row still
    // counts as 1, so paging always moves.
    int Visible() { return std::max(1, ClientArea().height() / RowHeight()); }
    QRect ClientArea() const override
    {
        QRect r = widget->rect();
        if (bar && bar->isVisible())
            r.setWidth(r.width() - bar->width());
        return r;
    }
    // Rows above top get a negative y: with top 3 and rows of 15, row 1 starts at -30. The index
    // is not checked here.
    QRect ItemRect(int i)
    {
        const int h = RowHeight();
        return QRect(0, (i - top) * h, ClientArea().width(), h);
    }
    // Must follow each change of the row count, the row height or the window size. 20 rows of 15
    // in a height of 100 need the bar, and with 6 whole rows showing, top can go up to 14.
    void UpdateBar()
    {
        if (!bar)
            return;
        const int h = RowHeight();
        const bool need = Count() * h > widget->height();
        const int maxTop = std::max(0, Count() - std::max(1, widget->height() / h));
        bar->setVisible(need);
        bar->setGeometry(widget->width() - bar->sizeHint().width(), 0, bar->sizeHint().width(), widget->height());
        // The bar is being set from the list's own state, so its signals are held back until the
        // method returns.
        const QSignalBlocker block(bar);
        bar->setRange(0, need ? maxTop : 0);
        bar->setPageStep(std::max(1, Visible()));
        // Pulls the view back when rows went away: top 14 becomes 4 when 20 rows shrink to 10 with
        // 6 showing.
        top = std::clamp(top, 0, need ? maxTop : 0);
        bar->setValue(top);
        widget->update();
    }
    // Scrolls by the least amount that shows the whole row: with 6 rows showing from 0, row 8
    // moves top to 3. A negative index leaves the scroll position alone.
    void EnsureVisible(int i)
    {
        if (i < 0)
            return;
        if (i < top)
            top = i;
        else if (i >= top + Visible())
            top = i - Visible() + 1;
        UpdateBar();
    }
    // Takes -1 to clear the selection and ignores other indexes out of range. Mouse and keyboard
    // pass notify as true, LB_SETCURSEL as false, so a selection set by the program sends no
    // LBN_SELCHANGE. The notification comes last, when cur already holds the new row.
    void Select(int i, bool notify)
    {
        if (i < -1 || i >= Count())
            return;
        const bool changed = i != cur;
        cur = i;
        EnsureVisible(i);
        widget->update();
        if (changed && notify && (style & LBS_NOTIFY))
            NotifyCommand(LBN_SELCHANGE);
    }
    int ItemAt(QPoint p)
    {
        // Division rounds toward zero, so without this test y = -5 would hit the top row.
        if (p.y() < 0)
            return -1;
        const int i = top + p.y() / RowHeight();
        return i < Count() ? i : -1;
    }
    void Paint(QPainter& painter)
    {
        std::unique_ptr<CDC> dc = gdi::CreatePainterDC(&painter, widget, wnd);
        CRect all(0, 0, widget->width(), widget->height());
        dc->FillSolidRect(&all, GetSysColor(COLOR_WINDOW));
        const HWND h = hwnd;
        // Goes on while a row starts inside the window, so a last row that is cut off is drawn
        // too.
        for (int i = top; i < Count() && ItemRect(i).top() < widget->height(); ++i) {
            UINT state = 0;
            if (i == cur)
                state |= ODS_SELECTED | (widget->hasFocus() ? ODS_FOCUS : 0);
            if (!widget->isEnabled())
                state |= ODS_DISABLED;
            SendOwnerDraw(this, painter, ODT_LISTBOX, static_cast<UINT>(i), ODA_DRAWENTIRE, state, ItemRect(i),
                          items[static_cast<size_t>(i)].data);
            // The owner's drawing code may destroy this list. The handle was copied to a local
            // before the loop so that this test needs no member of an object that may be gone.
            if (!ImplOf(h))
                return;
        }
    }
    // An index of -1 or past the end appends. Returns the index the item really got.
    int Insert(int at, const char* text)
    {
        if (at < 0 || at > Count())
            at = Count();
        items.insert(items.begin() + at, Item{text ? text : "", 0});
        // Keeps the same item selected: with row 2 selected, an insertion at 1 makes it row 3.
        // With no selection, cur is -1 and stays so, as at is never negative here.
        if (cur >= at)
            ++cur;
        UpdateBar();
        return at;
    }

    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The signed cast turns an index passed as -1 back into -1. Only the LB_ messages that
        // take an index use it.
        const int i = static_cast<int>(static_cast<LONG_PTR>(wParam));
        switch (message) {
        case WM_PAINT:
            if (paintPainter)
                Paint(*paintPainter);
            return 0;
        case WM_SIZE:
            UpdateBar();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (wnd && CWnd::GetFocus() != wnd)
                wnd->SetFocus();
            // A click below the last row gives -1 and leaves the selection as it was.
            const int at = ItemAt(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            if (at >= 0)
                Select(at, true);
            if (message == WM_LBUTTONDBLCLK && at >= 0 && (style & LBS_NOTIFY))
                NotifyCommand(LBN_DBLCLK);
            return 0;
        }
        // With nothing selected cur is -1, so both VK_UP and VK_DOWN go to row 0. In an empty list
        // VK_END gives -1, and the Count() test below keeps it from being used.
        case WM_KEYDOWN: {
            int to = cur;
            switch (wParam) {
            case VK_UP: to = std::max(0, cur - 1); break;
            case VK_DOWN: to = std::min(Count() - 1, cur + 1); break;
            case VK_HOME: to = 0; break;
            case VK_END: to = Count() - 1; break;
            case VK_PRIOR: to = std::max(0, cur - Visible()); break;
            case VK_NEXT: to = std::min(Count() - 1, cur + Visible()); break;
            default: return 0;
            }
            if (Count() > 0)
                Select(std::max(0, to), true);
            return 0;
        }
        case WM_VSCROLL:
            if (bar) {
                // While actionTriggered is being handled, Qt has moved sliderPosition but not yet
                // value, so value() would still give the old place. The scroll code in wParam is
                // not needed.
                top = bar->sliderPosition();
                widget->update();
            }
            return 0;
        case WM_SETFOCUS:
            widget->update();
            if (style & LBS_NOTIFY)
                NotifyCommand(LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            widget->update();
            if (style & LBS_NOTIFY)
                NotifyCommand(LBN_KILLFOCUS);
            return 0;
        case LB_ADDSTRING:
            return Insert(-1, reinterpret_cast<const char*>(lParam));
        case LB_INSERTSTRING:
            // An index equal to the count is accepted and appends.
            if (i > Count())
                return LB_ERR;
            return Insert(i, reinterpret_cast<const char*>(lParam));
        case LB_DELETESTRING:
            if (i < 0 || i >= Count())
                return LB_ERR;
            items.erase(items.begin() + i);
            // Deleting the selected row clears the selection without a notification; deleting one
            // above it shifts the index, so 3 becomes 2.
            if (cur == i)
                cur = -1;
            else if (cur > i)
                --cur;
            UpdateBar();
            return Count();
        // The row height survives, so the owner is not asked again for the next contents.
        case LB_RESETCONTENT:
            items.clear();
            cur = -1;
            top = 0;
            UpdateBar();
            return 0;
        case LB_GETCOUNT:
            return Count();
        case LB_GETCURSEL:
        case LB_GETCARETINDEX:
            return cur;
        case LB_SETCURSEL:
            // An index past the end clears the selection just as -1 does, and both answer LB_ERR.
            Select(i < Count() ? i : -1, false);
            return i >= 0 && i < Count() ? i : LB_ERR;
        case LB_GETSEL:
            return i >= 0 && i < Count() ? (i == cur ? 1 : 0) : LB_ERR;
        case LB_GETTEXT:
            if (i < 0 || i >= Count() || !lParam)
                return LB_ERR;
            // Copies the terminating zero too, so the caller's buffer must hold LB_GETTEXTLEN + 1
            // characters.
            std::memcpy(reinterpret_cast<char*>(lParam), items[static_cast<size_t>(i)].text.GetString(),
                        static_cast<size_t>(items[static_cast<size_t>(i)].text.GetLength()) + 1);
            return items[static_cast<size_t>(i)].text.GetLength();
        case LB_GETTEXTLEN:
            return i >= 0 && i < Count() ? items[static_cast<size_t>(i)].text.GetLength() : LB_ERR;
        case LB_GETITEMDATA:
            return i >= 0 && i < Count() ? static_cast<LRESULT>(items[static_cast<size_t>(i)].data) : LB_ERR;
        case LB_SETITEMDATA:
            if (i < 0 || i >= Count())
                return LB_ERR;
            items[static_cast<size_t>(i)].data = static_cast<std::uintptr_t>(lParam);
            return TRUE;
        case LB_GETTOPINDEX:
            return top;
        case LB_SETTOPINDEX:
            // Index 0 is accepted even in an empty list. A valid index too near the end is reduced
            // by UpdateBar: 18 becomes 14 with 20 rows and 6 showing.
            if (i < 0 || i >= std::max(1, Count()))
                return LB_ERR;
            top = i;
            UpdateBar();
            return 0;
        case LB_GETITEMHEIGHT:
            return RowHeight();
        case LB_SETITEMHEIGHT:
            // Accepts 1 to 255. A height set before the first use means WM_MEASUREITEM is never
            // sent.
            if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
                return LB_ERR;
            rowHeight = LOWORD(lParam);
            UpdateBar();
            return 0;
        case LB_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r || i < 0 || i >= Count())
                return LB_ERR;
            // RECT's right and bottom lie one past the last pixel, while QRect::right() and
            // bottom() are the last pixel itself, hence the sums.
            const QRect q = ItemRect(i);
            *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
            return TRUE;
        }
        // The low word is the nearest row, the high word 1 when the point is outside the client
        // area or below the last row. With 3 rows of 15 and top 0, y = 100 computes row 6 and
        // answers row 2 with 1.
        case LB_ITEMFROMPOINT: {
            const QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            const int at = top + std::max(0, p.y()) / RowHeight();
            const bool outside = at >= Count() || !ClientArea().contains(p);
            return MAKELONG(static_cast<WORD>(std::min(at, std::max(0, Count() - 1))), outside ? 1 : 0);
        }
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

} // namespace

CWndImpl* MakeOwnerListImpl(DWORD style, QWidget* parent)
{
    auto* impl = new OwnerListImpl;
    impl->style = style;
    auto* w = new PaintedWidget(parent);
    w->setFocusPolicy(Qt::StrongFocus);
    impl->widget = w;
    // The bar is a child of the list's widget, so Qt deletes it along with the widget.
    impl->bar = new QScrollBar(Qt::Vertical, w);
    impl->bar->hide();
    QScrollBar* bar = impl->bar;
    // The bar's moves reach the list as WM_VSCROLL, before the rows move.
    QObject::connect(bar, &QScrollBar::actionTriggered, bar, [bar](int action) {
        // The list is looked up at each move through the bar's parent, so the lambda holds no
        // pointer to impl; before a window is attached there is none to tell.
        CWnd* list = WndOfWidget(bar->parentWidget());
        if (!list)
            return;
        UINT code = SB_THUMBPOSITION;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        default: break;
        }
        // wParam carries only 16 bits of the position; the list's own handler reads the bar
        // instead.
        list->SendMessage(WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(bar->sliderPosition())), 0);
    });
    return impl;
}
