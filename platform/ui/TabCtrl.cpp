// The tab control's window class and its members.
#include "ui/TabCtrl.h"

#include "ui/DC_p.h"
#include "ui/Wnd_p.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The state and behaviour behind a tab control. Changes to items, font, style, size or images only
// set dirty; the next reader of the geometry calls Ensure, which runs Layout once for however many
// changes came before. Selection lives in cur, and it moves either silently through TCM_SETCURSEL
// or through Select, which asks and tells the parent.
struct TabImpl : CWndImpl
{
    struct Item {
        CString text;
        // Index into the image list; a negative value means no image.
        int image = -1;
        LPARAM lParam = 0;
        DWORD state = 0;
        // Valid only after Ensure, in widget coordinates. It is the full tab, without the
        // two-pixel step that Paint applies to unselected ones.
        QRect rect;                       // laid out
        int row = 0;
    };
    std::vector<Item> items;
    // Only the handle is kept. The control never destroys the list, so whoever set it must keep it
    // alive while it is in use.
    HIMAGELIST imageList = nullptr;
    // Index of the selected tab, -1 for none. Inserting and deleting adjust it so that it keeps
    // naming the same tab.
    int cur = -1;
    int focusItem = -1;
    // Stays at 1 for an empty control, so code that needs the real strip height tests
    // items.empty() as well.
    int rows = 1;
    // A 0 in cy means the row height is measured from font and images. The cx part counts only
    // together with TCS_FIXEDWIDTH.
    CSize fixedSize{0, 0};                // TCM_SETITEMSIZE
    bool dirty = true;

    // The focus policy is chosen here from the creation style; StyleChanged does not revisit it.
    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        auto* impl = new TabImpl;
        impl->style = style;
        auto* w = new PaintedWidget(parent);
        // A tab control takes the focus on a click only when its style asks for it.
        w->setFocusPolicy((style & TCS_FOCUSONBUTTONDOWN) ? Qt::ClickFocus
                          : (style & WS_TABSTOP)           ? Qt::TabFocus
                                                           : Qt::NoFocus);
        impl->widget = w;
        return impl;
    }
    void Created() override { widget->setFont(WindowQFont(this)); }
    // Side, orientation, wrapping and fixed width are all read from the style, so any change to it
    // makes the stored rectangles stale.
    void StyleChanged() override
    {
        dirty = true;
        if (widget)
            widget->update();
    }

    bool Vertical() const { return (style & TCS_VERTICAL) != 0; }
    bool Far() const { return (style & TCS_BOTTOM) != 0; }   // bottom, or right when vertical
    int Thickness() const                                     // height of a row (width of a column)
    {
        if (fixedSize.cy > 0)
            return fixedSize.cy;
        // The taller of caption and image decides, each with its own padding. A font 13 high with
        // 16-pixel images gives max(20, 22) = 22.
        const int h = QFontMetrics(WindowQFont(this)).height() + 7;
        const CSize isz = ImageSize();
        return std::max(h, static_cast<int>(isz.cy) + 6);
    }
    CSize ImageSize() const
    {
        int cx = 0, cy = 0;
        if (CImageList* l = CImageList::FromHandle(imageList))
            l->GetIconSize(&cx, &cy);
        return CSize(cx, cy);
    }
    // Measures the caption without its mnemonic marker, since that is not drawn as a character. A
    // caption 40 wide with a 16-pixel image takes 40 + 12 + 16 + 3 = 71; very short captions are
    // raised to 24.
    int Length(const Item& it) const   // along the strip
    {
        if ((style & TCS_FIXEDWIDTH) && fixedSize.cx > 0)
            return fixedSize.cx;
        int len = QFontMetrics(WindowQFont(this)).horizontalAdvance(StripMnemonic(ToQString(it.text))) + 12;
        if (it.image >= 0 && imageList)
            len += ImageSize().cx + 3;
        return std::max(len, 24);
    }

    // Works in two passes: the first breaks the tabs into rows along the strip, the second turns
    // each place into a widget rectangle. The second has to wait because a tab's offset from the
    // edge depends on the final number of rows.
    void Layout()
    {
        dirty = false;
        const int t = Thickness();
        // Two pixels are kept free at each end of the strip; the floor of 1 covers a widget that
        // has no size yet.
        const int room = std::max(1, (Vertical() ? widget->height() : widget->width()) - 4);
        // Rows (columns) from the one next to the display area outwards.
        rows = 1;
        int pos = 2;
        for (Item& it : items) {
            const int len = Length(it);
            // In a multi-line control 200 wide, room is 196 and the limit 198: tabs of 80 start at
            // 2 and 82, and the third would end at 242, so it starts a new row. The test pos > 2
            // keeps a tab longer than the room on the row it begins instead of leaving an empty
            // row before it. Vertical strips wrap even without TCS_MULTILINE.
            if ((style & TCS_MULTILINE || Vertical()) && pos > 2 && pos + len > room + 2) {
                ++rows;
                pos = 2;
            }
            it.row = rows - 1;
            // Until the second pass, left and width hold the position and length along the strip,
            // whichever way the strip runs.
            it.rect = QRect(pos, 0, len, t);   // along, across filled below
            pos += len;
        }
        const int cx = widget->width(), cy = widget->height();
        for (Item& it : items) {
            const int along = it.rect.left(), len = it.rect.width();
            // Row 0 touches the display area.
            const int k = rows - 1 - it.row;   // place from the outer edge
            if (!Vertical()) {
                const int y = Far() ? cy - (it.row + 1) * t : k * t;
                it.rect = QRect(along, y, len, t);
            } else {
                const int x = Far() ? cx - (it.row + 1) * t : k * t;
                it.rect = QRect(x, along, t, len);
            }
        }
    }
    void Ensure()
    {
        if (dirty)
            Layout();
    }
    // What remains of the widget once the strip is cut from the tab side. Two rows of 20 at the
    // top move its upper edge down by 40; an empty control gives up nothing.
    QRect DisplayArea()
    {
        Ensure();
        const int strip = static_cast<int>(items.empty() ? 0 : rows) * Thickness();
        QRect r = widget->rect();
        if (!Vertical())
            return Far() ? r.adjusted(0, 0, 0, -strip) : r.adjusted(0, strip, 0, 0);
        return Far() ? r.adjusted(0, 0, -strip, 0) : r.adjusted(strip, 0, 0, 0);
    }
    int HitItem(QPoint p)
    {
        Ensure();
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if (items[static_cast<size_t>(i)].rect.contains(p))
                return i;
        return -1;
    }
    // A user's change of the selection, with its two notifications.
    void Select(int i)
    {
        // This also stops the arrow keys at both ends: from the first tab the request is -1, from
        // the last it equals the item count. Choosing the current tab again sends no notification.
        if (i < 0 || i >= static_cast<int>(items.size()) || i == cur)
            return;
        // Copied now because the parent's handler may destroy this control while it is being
        // notified, after which no member may be touched.
        const HWND h = hwnd;
        NMHDR hdr{};
        // A nonzero answer from the parent vetoes the change, and cur keeps its value.
        if (NotifyParent(&hdr, TCN_SELCHANGING) != 0)
            return;
        // Looks the control up again by handle; a null result means it went away during the
        // notification. From here on the code goes through self rather than this.
        auto* self = dynamic_cast<TabImpl*>(ImplOf(h));
        if (!self)
            return;
        self->cur = self->focusItem = i;
        self->widget->update();
        NMHDR done{};
        // Must stay the last step, as this handler too may destroy the control. The new selection
        // is already in place, so the parent can read it.
        self->NotifyParent(&done, TCN_SELCHANGE);
    }
    // Draws the background, then the display area's frame, then the tabs over it. The order
    // matters: the selected tab has to cover part of a frame that is already there.
    void Paint(QPainter& painter)
    {
        Ensure();
        std::unique_ptr<CDC> dc = gdi::CreatePainterDC(&painter, widget, wnd);
        dc->SelectObject(reinterpret_cast<HGDIOBJ>(Send(WM_GETFONT)));
        dc->SetBkMode(TRANSPARENT);
        CRect all(0, 0, widget->width(), widget->height());
        dc->FillSolidRect(&all, GetSysColor(COLOR_BTNFACE));
        const QRect area = DisplayArea();
        CRect frame(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
        dc->DrawEdge(&frame, EDGE_RAISED, BF_RECT | BF_SOFT);
        CImageList* images = CImageList::FromHandle(imageList);
        const CSize isz = ImageSize();
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            const Item& it = items[static_cast<size_t>(i)];
            // A copy, so the adjustments below change the picture only and hit testing keeps the
            // full rectangle.
            CRect r(it.rect.left(), it.rect.top(), it.rect.left() + it.rect.width(), it.rect.top() + it.rect.height());
            const bool selected = i == cur;
            if (!selected) {
                // Unselected tabs stand back from the display area by two pixels.
                if (!Vertical())
                    Far() ? r.bottom -= 2 : r.top += 2;
                else
                    Far() ? r.right -= 2 : r.left += 2;
            }
            // Tabs in row 0 leave out the edge on the display area's side; tabs in other rows get
            // all four.
            UINT sides = BF_RECT;
            if (it.row == 0) {
                if (!Vertical())
                    sides &= Far() ? ~static_cast<UINT>(BF_TOP) : ~static_cast<UINT>(BF_BOTTOM);
                else
                    sides &= Far() ? ~static_cast<UINT>(BF_LEFT) : ~static_cast<UINT>(BF_RIGHT);
            }
            CRect face = r;
            if (selected && it.row == 0) {
                // The selected tab opens into the display area: it covers the frame's edge.
                CRect join = r;
                // Builds a two-pixel strip just beyond the tab. For a top tab from (2, 0) to (82,
                // 20) it spans y 20 to 22, and the deflation below narrows it to x 4 to 80, so the
                // frame's line survives at both corners. The assignments depend on their order, as
                // each uses the value set before it.
                if (!Vertical())
                    Far() ? (join.top -= 2, join.bottom = join.top + 2) : (join.top = join.bottom, join.bottom += 2);
                else
                    Far() ? (join.left -= 2, join.right = join.left + 2) : (join.left = join.right, join.right += 2);
                join.DeflateRect(Vertical() ? 0 : 2, Vertical() ? 2 : 0);
                dc->FillSolidRect(&join, GetSysColor(COLOR_BTNFACE));
            }
            dc->FillSolidRect(&face, GetSysColor(COLOR_BTNFACE));
            dc->DrawEdge(&face, EDGE_RAISED, sides | BF_SOFT);
            CRect text = r;
            text.DeflateRect(4, 2);
            dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
            if (!Vertical()) {
                // An item may hold any index, so it is checked against the list before drawing;
                // one out of range leaves just the caption.
                if (images && it.image >= 0 && it.image < images->GetImageCount()) {
                    images->Draw(dc.get(), it.image, CPoint(text.left + 2, r.top + (r.Height() - isz.cy) / 2), ILD_TRANSPARENT);
                    // Moves the caption's box past the image, so the text is centred in the space
                    // that remains.
                    text.left += isz.cx + 3;
                }
                dc->DrawText(it.text, &text, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
            } else {
                // Vertical tabs: the caption reads bottom to top.
                painter.save();
                painter.setFont(WindowQFont(this));
                painter.setPen(QColor(GetRValue(GetSysColor(COLOR_BTNTEXT)), GetGValue(GetSysColor(COLOR_BTNTEXT)),
                                      GetBValue(GetSysColor(COLOR_BTNTEXT))));
                // With the origin at the bottom left and a quarter turn back, x runs up the tab
                // and y runs to the right. The box therefore swaps its sides: an area 20 wide and
                // 71 high is drawn into as 71 by 20.
                painter.translate(text.left, text.bottom);
                painter.rotate(-90);
                painter.drawText(QRect(0, 0, text.Height(), text.Width()), Qt::AlignCenter,
                                 StripMnemonic(ToQString(it.text)));
                // Undoes the turn; dc draws through the same painter, so the focus rectangle and
                // the next tabs would otherwise come out rotated.
                painter.restore();
            }
            if (selected && widget->hasFocus()) {
                CRect f = text;
                dc->DrawFocusRect(&f);
            }
        }
    }

    // The CTabCtrl members end up here as messages, so code that sends TCM_* directly gets the
    // same behaviour. Anything not handled goes to the base class.
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT:
            if (paintPainter)
                Paint(*paintPainter);
            return 0;
        case WM_SIZE:
            // Where rows break, and where right or bottom tabs lie, depends on the widget's size.
            dirty = true;
            return 0;
        case WM_SETFONT: {
            // The base class handles the font first; the layout is then marked stale because row
            // height and tab lengths are measured from the font.
            const LRESULT r = CWndImpl::ClassProc(message, wParam, lParam);
            dirty = true;
            return r;
        }
        // The selection changes on the press, not on the release. A click beside the tabs does
        // nothing.
        case WM_LBUTTONDOWN: {
            const int i = HitItem(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            if (i >= 0)
                Select(i);
            return 0;
        }
        // Up acts as Left and Down as Right in either orientation. With nothing selected, cur + 1
        // is 0, so Right picks the first tab.
        case WM_KEYDOWN:
            if (wParam == VK_LEFT || wParam == VK_UP)
                Select(cur - 1);
            else if (wParam == VK_RIGHT || wParam == VK_DOWN)
                Select(cur + 1);
            return 0;
        case TCM_GETITEMCOUNT:
            return static_cast<LRESULT>(items.size());
        case TCM_INSERTITEM: {
            auto* tci = reinterpret_cast<TCITEM*>(lParam);
            const int n = static_cast<int>(items.size());
            const int at = static_cast<int>(wParam);
            if (!tci || at < 0)
                return -1;
            Item it;
            Apply(it, *tci);
            // An index past the end appends. The returned position can therefore be smaller than
            // the one asked for.
            const int pos = std::min(at, n);
            items.insert(items.begin() + pos, it);
            // A tab inserted at or before the selected one pushes it along: with cur 1, inserting
            // at 0 makes it 2, while inserting at 2 leaves it at 1.
            if (cur >= pos)
                ++cur;
            // When nothing is selected, tab 0 becomes current wherever the new tab went. No
            // notification is sent, so a program filling an empty control must show the first page
            // itself.
            if (cur < 0)
                cur = focusItem = 0;
            dirty = true;
            widget->update();
            return pos;
        }
        case TCM_SETITEM: {
            auto* tci = reinterpret_cast<TCITEM*>(lParam);
            const int i = static_cast<int>(wParam);
            if (!tci || i < 0 || i >= static_cast<int>(items.size()))
                return FALSE;
            // Fields outside the mask keep their values. A new caption or image can alter the
            // tab's length, hence the fresh layout.
            Apply(items[static_cast<size_t>(i)], *tci);
            dirty = true;
            widget->update();
            return TRUE;
        }
        case TCM_GETITEM: {
            auto* tci = reinterpret_cast<TCITEM*>(lParam);
            const int i = static_cast<int>(wParam);
            if (!tci || i < 0 || i >= static_cast<int>(items.size()))
                return FALSE;
            const Item& it = items[static_cast<size_t>(i)];
            if ((tci->mask & TCIF_TEXT) && tci->pszText && tci->cchTextMax > 0) {
                // Leaves room for the terminator: with cchTextMax 4, "General" comes back as
                // "Gen". The caller supplies the buffer and its size.
                const int len = std::min(it.text.GetLength(), tci->cchTextMax - 1);
                std::memcpy(tci->pszText, it.text.GetString(), static_cast<size_t>(len));
                tci->pszText[len] = '\0';
            }
            if (tci->mask & TCIF_IMAGE)
                tci->iImage = it.image;
            if (tci->mask & TCIF_PARAM)
                tci->lParam = it.lParam;
            if (tci->mask & TCIF_STATE)
                tci->dwState = it.state & tci->dwStateMask;
            return TRUE;
        }
        case TCM_DELETEITEM: {
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= static_cast<int>(items.size()))
                return FALSE;
            items.erase(items.begin() + i);
            // With cur 2, deleting tab 1 makes it 1 and deleting tab 2 makes it -1. No neighbour
            // is selected in its place and the parent is not notified, so the caller picks the
            // next tab.
            if (cur == i)
                cur = -1;
            else if (cur > i)
                --cur;
            focusItem = cur;
            dirty = true;
            widget->update();
            return TRUE;
        }
        case TCM_DELETEALLITEMS:
            items.clear();
            cur = focusItem = -1;
            dirty = true;
            widget->update();
            return TRUE;
        case TCM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            const int i = static_cast<int>(wParam);
            if (!r || i < 0 || i >= static_cast<int>(items.size()))
                return FALSE;
            // The stored rectangle may date from before the last change, so the layout is
            // refreshed before it is copied.
            Ensure();
            const QRect q = items[static_cast<size_t>(i)].rect;
            *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
            return TRUE;
        }
        case TCM_GETROWCOUNT:
            Ensure();
            return items.empty() ? 0 : rows;
        case TCM_GETCURSEL:
            return cur;
        // A selection made by the program: no notifications, unlike TCM_SETCURFOCUS below, which
        // goes through Select and can be vetoed. The result is the former index; -1 means either a
        // bad index or that nothing was selected.
        case TCM_SETCURSEL: {
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= static_cast<int>(items.size()))
                return -1;
            const int old = cur;
            cur = focusItem = i;
            widget->update();
            return old;
        }
        case TCM_GETCURFOCUS:
            return focusItem;
        case TCM_SETCURFOCUS:
            Select(static_cast<int>(wParam));
            return 0;
        case TCM_SETIMAGELIST: {
            // The former handle goes back to the caller, who decides what happens to that list.
            const HIMAGELIST old = imageList;
            imageList = reinterpret_cast<HIMAGELIST>(lParam);
            dirty = true;
            widget->update();
            return reinterpret_cast<LRESULT>(old);
        }
        case TCM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(imageList);
        case TCM_SETITEMSIZE: {
            // Read before fixedSize changes. The height is the one in use, measured or set, while
            // the width is 0 until one has been set.
            const CSize old(fixedSize.cx, Thickness());
            fixedSize = CSize(LOWORD(lParam), HIWORD(lParam));
            dirty = true;
            widget->update();
            return MAKELONG(static_cast<WORD>(old.cx), static_cast<WORD>(old.cy));
        }
        case TCM_HITTEST: {
            auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
            if (!info)
                return -1;
            const int i = HitItem(QPoint(info->pt.x, info->pt.y));
            info->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
            return i;
        }
        // Converts between window and display rectangles: wParam 0 shrinks, nonzero grows. With
        // one top row of 20, (0, 0, 200, 100) shrinks to (4, 24, 196, 96), and growing that gives
        // the first rectangle back. The row count comes from the control's present size, not from
        // the rectangle passed in.
        case TCM_ADJUSTRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r)
                return 0;
            const int strip = (items.empty() ? 0 : (Ensure(), rows)) * Thickness();
            const int sign = wParam ? -1 : 1;
            // Picks the edge on the tab side. Moving inwards raises left and top but lowers right
            // and bottom, which is why the sign below depends on the edge.
            LONG* near = Vertical() ? (Far() ? &r->right : &r->left) : (Far() ? &r->bottom : &r->top);
            *near += (near == &r->right || near == &r->bottom ? -1 : 1) * sign * strip;
            r->left += sign * 4;
            r->top += sign * 4;
            r->right -= sign * 4;
            r->bottom -= sign * 4;
            return 0;
        }
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }

    // Shared by inserting and setting. The text is copied, so the caller's buffer need not outlive
    // the call, and a null pointer gives an empty caption.
    static void Apply(Item& it, const TCITEM& tci)
    {
        if (tci.mask & TCIF_TEXT)
            it.text = tci.pszText ? tci.pszText : "";
        if (tci.mask & TCIF_IMAGE)
            it.image = tci.iImage;
        if (tci.mask & TCIF_PARAM)
            it.lParam = tci.lParam;
        if (tci.mask & TCIF_STATE)
            it.state = (it.state & ~tci.dwStateMask) | (tci.dwState & tci.dwStateMask);
    }
};

// Lets the const getters send messages, as SendMessage is called on a non-const window.
LRESULT TabMsg(const CWnd* w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return const_cast<CWnd*>(w)->SendMessage(m, wp, lp); }

} // namespace

// The way to a TabImpl from outside, since the type itself is local to this source file.
CWndImpl* MakeTabImpl(DWORD style, QWidget* parent) { return TabImpl::Make(style, parent); }

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_TABCONTROL, "", style, rect, parent, id);
}
int CTabCtrl::GetItemCount() const { return static_cast<int>(TabMsg(this, TCM_GETITEMCOUNT)); }
LONG CTabCtrl::InsertItem(int item, TCITEM* tci)
{
    return static_cast<LONG>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(tci)));
}
LONG CTabCtrl::InsertItem(int item, LPCTSTR text) { return InsertItem(TCIF_TEXT, item, text, 0, 0); }
LONG CTabCtrl::InsertItem(int item, LPCTSTR text, int image) { return InsertItem(TCIF_TEXT | TCIF_IMAGE, item, text, image, 0); }
// The other text overloads end here. Casting const away is sound because TCM_INSERTITEM only reads
// the text, and the structure may live on the stack because the message is handled before
// SendMessage returns.
LONG CTabCtrl::InsertItem(UINT mask, int item, LPCTSTR text, int image, LPARAM lParam)
{
    TCITEM tci{};
    tci.mask = mask;
    tci.pszText = const_cast<LPTSTR>(text);
    tci.iImage = image;
    tci.lParam = lParam;
    return InsertItem(item, &tci);
}
BOOL CTabCtrl::DeleteItem(int item) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(item))); }
BOOL CTabCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
// The caller sets the mask first, and for the text also pszText and cchTextMax; only the fields
// asked for are written.
BOOL CTabCtrl::GetItem(int item, TCITEM* tci) const
{
    return static_cast<BOOL>(TabMsg(this, TCM_GETITEM, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(tci)));
}
BOOL CTabCtrl::SetItem(int item, TCITEM* tci)
{
    return static_cast<BOOL>(SendMessage(TCM_SETITEM, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(tci)));
}
BOOL CTabCtrl::GetItemRect(int item, LPRECT rect) const
{
    return static_cast<BOOL>(TabMsg(this, TCM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)));
}
int CTabCtrl::GetCurSel() const { return static_cast<int>(TabMsg(this, TCM_GETCURSEL)); }
int CTabCtrl::SetCurSel(int item) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(item))); }
int CTabCtrl::GetCurFocus() const { return static_cast<int>(TabMsg(this, TCM_GETCURFOCUS)); }
void CTabCtrl::SetCurFocus(int item) { SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(item)); }
int CTabCtrl::GetRowCount() const { return static_cast<int>(TabMsg(this, TCM_GETROWCOUNT)); }
// A null list removes the images. The returned wrapper stands for the list used before, which is
// not destroyed here.
CImageList* CTabCtrl::SetImageList(CImageList* list)
{
    const LRESULT old = SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr));
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(old));
}
CImageList* CTabCtrl::GetImageList() const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(TabMsg(this, TCM_GETIMAGELIST)));
}
void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, static_cast<WPARAM>(larger), reinterpret_cast<LPARAM>(rect)); }
int CTabCtrl::HitTest(TCHITTESTINFO* info) const
{
    return static_cast<int>(TabMsg(this, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
// Width and height travel as 16-bit halves of one value in both directions, so each must fit in a
// WORD.
CSize CTabCtrl::SetItemSize(CSize size)
{
    const LRESULT r = SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)));
    return CSize(LOWORD(r), HIWORD(r));
}
