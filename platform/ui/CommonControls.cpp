// The list view and header window classes.
#include "ui/CommonControls_p.h"

#include "ui/DC_p.h"
#include "ui/SysUi.h"
#include "ui/TabCtrl.h"
#include "ui/ToolTip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <numeric>

// Makers defined in the files named beside them, declared here so that RegisterCommonControls can
// pass their addresses.
CWndImpl* MakeToolTipImpl(DWORD style, QWidget* parent);   // ToolTip.cpp
CWndImpl* MakeTabImpl(DWORD style, QWidget* parent);       // TabCtrl.cpp
CWndImpl* MakeTreeViewImpl(DWORD style, QWidget* parent);  // TreeView.cpp

namespace {

// A filter field of the header's filter bar: Return applies its filter at once and stays in the
// field, as the system's filter bar does; it never reaches the dialog's default button.
class FilterEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    // The base class runs first, so returnPressed has been emitted before the event is marked. An
    // event left ignored would travel on to the parent widgets.
    void keyPressEvent(QKeyEvent* e) override
    {
        QLineEdit::keyPressEvent(e);
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            e->accept();
    }
};

// Copies as much as fits with the closing zero and returns the number of characters copied, not
// the full length. "Columns" into a buffer of 5 gives "Colu" and 4. Without a buffer, or with a
// size of 0, nothing is written.
LRESULT CopyText(const CString& s, LPTSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const int n = std::min(s.GetLength(), size - 1);
    std::memcpy(buffer, s.GetString(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

// The right and bottom of a RECT lie just outside it, while QRect::right() is the last pixel
// inside. The edges are therefore rebuilt from the size: x 10 with width 20 gives right = 30, not
// 29.
RECT ToRECT(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Both halves are read as signed 16-bit numbers, so a point left of or above the window stays
// negative.
QPoint PointOf(LPARAM l) { return QPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)); }

// Stays at 0 x 0 when no image list belongs to the handle, which lets the layout code add the size
// without a test.
CSize ImageSize(HIMAGELIST h)
{
    int cx = 0, cy = 0;
    if (CImageList* l = CImageList::FromHandle(h))
        l->GetIconSize(&cx, &cy);
    return CSize(cx, cy);
}

// A funnel: the filter button's picture.
void DrawFunnel(CDC& dc, const QRect& r, COLORREF c)
{
    // Four rows of 7, 5, 3 and 1 pixels, each starting one pixel further right, and below them a
    // stem 1 wide and 3 high.
    const int cx = r.center().x(), top = r.center().y() - 3;
    for (int i = 0; i < 4; ++i)
        dc.FillSolidRect(cx - 3 + i, top + i, 7 - 2 * i, 1, c);
    dc.FillSolidRect(cx, top + 4, 1, 3, c);
}

// Takes the focus by click and Tab. Qt's own background fill is off, since ListViewImpl::Paint
// fills the whole area under the header itself.
class ListViewWidget : public PaintedWidget
{
public:
    explicit ListViewWidget(QWidget* parent) : PaintedWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(false);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Header

CWndImpl* HeaderImpl::Make(DWORD style, QWidget* parent)
{
    // Makes just the object and its widget. Whatever needs the window handle waits for Created.
    auto* impl = new HeaderImpl;
    impl->style = style;
    auto* w = new PaintedWidget(parent);
    // The header takes no keyboard focus, so a click on a column title leaves the focus where it
    // was.
    w->setFocusPolicy(Qt::NoFocus);
    impl->widget = w;
    return impl;
}

void HeaderImpl::Created()
{
    // The font comes first, because the row height and with it the places of the filter fields are
    // measured from it.
    widget->setFont(WindowQFont(this));
    filterTimer = new QTimer(widget);
    filterTimer->setSingleShot(true);
    // The handle is captured in place of the object and looked up again when the timer fires, so a
    // header that has gone is noticed.
    const HWND h = hwnd;
    QObject::connect(filterTimer, &QTimer::timeout, filterTimer, [h]() {
        auto* self = dynamic_cast<HeaderImpl*>(ImplOf(h));
        if (!self)
            return;
        const int col = self->filterChanged;
        // Cleared before the notification, as its handler may change filters again and start a new
        // round. A value of -2, meaning several columns, goes out as -1.
        self->filterChanged = -1;
        self->Notify(HDN_FILTERCHANGE, col >= 0 ? col : -1);
    });
    SyncFilters();
}

// Height of the title row, and of the filter row too: a font 13 pixels high gives 20. Without a
// widget the default font is measured.
int HeaderImpl::RowHeight() const
{
    return QFontMetrics(widget ? widget->font() : QFont()).height() + 7;
}

int HeaderImpl::TotalWidth() const
{
    int w = 0;
    for (const Item& it : items)
        w += it.width;
    return w;
}

// Title rectangle in the header's own coordinates, moved left by the scroll position. With widths
// 100 and 50 and scrollX 30, item 1 starts at x = 70. An index out of range gives an invalid
// rectangle, and so does a width of 0.
QRect HeaderImpl::ItemRect(int i) const
{
    if (i < 0 || i >= static_cast<int>(items.size()))
        return QRect();
    int x = -scrollX;
    for (int k = 0; k < i; ++k)
        x += items[static_cast<size_t>(k)].width;
    return QRect(x, 0, items[static_cast<size_t>(i)].width, RowHeight());
}

// The field lies directly below the title with the same height. It is invalid without a filter bar
// or for an item of width 0.
QRect HeaderImpl::FilterRect(int i) const
{
    const QRect r = ItemRect(i);
    return FilterBar() && r.isValid() ? QRect(r.left(), RowHeight(), r.width(), RowHeight()) : QRect();
}

QRect HeaderImpl::FilterButtonRect(int i) const
{
    const QRect f = FilterRect(i);
    if (!f.isValid())
        return QRect();
    const int w = std::min(14, f.width());
    // QRect::right() is the last pixel, hence the + 1. A field from x 0 with width 100 has right =
    // 99, which puts a button of width 14 at x = 86.
    return QRect(f.right() + 1 - w, f.top() + 1, w, f.height() - 2);
}

// Finds the item whose right edge is within 3 pixels of the point: an edge at 100 is caught from
// 97 to 103. Only the title row counts, so the filter fields have no dividers. With equal edges
// the item further left is answered.
int HeaderImpl::DividerAt(QPoint p) const
{
    if (p.y() < 0 || p.y() >= RowHeight())
        return -1;
    int x = -scrollX;
    for (size_t i = 0; i < items.size(); ++i) {
        x += items[i].width;
        if (std::abs(p.x() - x) <= 3) {
            // A zero-width item right of the divider opens to the right; the left one wins.
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Sorts a point into one zone and sets item to the column hit, or to -1 outside all of them.
// Painting, mouse handling and HDM_HITTEST share the same rectangles, so they agree on the places.
UINT HeaderImpl::HitTest(QPoint p, int& item) const
{
    item = -1;
    if (p.y() < 0)
        return HHT_ABOVE;
    if (p.y() >= Height())
        return HHT_BELOW;
    if (p.x() < 0)
        return HHT_TOLEFT;
    // Dividers are tested before the titles, because their 3-pixel margins lie inside the
    // neighbouring items and would otherwise not be reached.
    const int d = DividerAt(p);
    if (d >= 0) {
        item = d;
        return HHT_ONDIVIDER;
    }
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (ItemRect(i).contains(p)) {
            item = i;
            return HHT_ONHEADER;
        }
        if (FilterRect(i).contains(p)) {
            item = i;
            // The button is part of the field's rectangle, so it has to be tested within it.
            return FilterButtonRect(i).contains(p) ? HHT_ONFILTERBUTTON : HHT_ONFILTER;
        }
    }
    return p.x() > TotalWidth() - scrollX ? HHT_TORIGHT : HHT_NOWHERE;
}

// Brings the line edits in step with the style and the layout: removes them without a filter bar,
// creates missing ones, and places each under its column. It can be called repeatedly and must run
// after each change of width, scroll position, font or style, since the edits are real child
// widgets that do not move by themselves.
void HeaderImpl::SyncFilters()
{
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        Item& it = items[static_cast<size_t>(i)];
        if (!FilterBar()) {
            delete it.filter;
            it.filter = nullptr;
            continue;
        }
        if (!it.filter) {
            it.filter = new FilterEdit(widget);
            it.filter->setFrame(false);
            it.filter->setFont(widget->font());
            const HWND h = hwnd;
            QLineEdit* edit = it.filter;
            // The edit's own address is captured, not its column, because inserting or deleting a
            // column changes the numbers. The column is searched for when the text changes.
            // textEdited is emitted for the user's typing and not for setText.
            QObject::connect(edit, &QLineEdit::textEdited, edit, [h, edit](const QString&) {
                auto* self = dynamic_cast<HeaderImpl*>(ImplOf(h));
                if (!self)
                    return;
                for (int k = 0; k < static_cast<int>(self->items.size()); ++k)
                    if (self->items[static_cast<size_t>(k)].filter == edit)
                        self->FilterEdited(k);
            });
            QObject::connect(edit, &QLineEdit::returnPressed, edit, [h]() {
                auto* self = dynamic_cast<HeaderImpl*>(ImplOf(h));
                // Return cuts the waiting time short and sends the pending notification now. With
                // no change pending nothing is sent.
                if (self && self->filterTimer && self->filterTimer->isActive()) {
                    self->filterTimer->stop();
                    const int col = self->filterChanged;
                    self->filterChanged = -1;
                    self->Notify(HDN_FILTERCHANGE, col >= 0 ? col : -1);
                }
            });
        }
        const QRect f = FilterRect(i);
        const QRect b = FilterButtonRect(i);
        // Leaves 2 pixels inside the field's frame and a small gap before the button; a narrow
        // column gives width 0 instead of a negative one.
        it.filter->setGeometry(f.left() + 2, f.top() + 2, std::max(0, b.left() - f.left() - 3), f.height() - 4);
        // The edit is shown when some room is left beside the button: with a button of 14 pixels
        // the column must be at least 19 wide.
        it.filter->setVisible(f.width() > b.width() + 4);
    }
}

void HeaderImpl::FilterEdited(int column)
{
    // filterChanged holds -1 for no change, a column number for a change in that column, and -2
    // for changes in several. Typing in column 0 and then in column 2 within the delay gives -2.
    filterChanged = (filterChanged == -1 || filterChanged == column) ? column : -2;
    if (filterTimer)
        filterTimer->start(std::max(0, filterTimeout));
}

// To be called after any change to the items. The columns of a list view live in its header, so
// the parent list is marked for a new layout as well; the list lays itself out later, when it is
// painted or asked for a position.
void HeaderImpl::LayoutChanged()
{
    SyncFilters();
    if (widget)
        widget->update();
    if (auto* lv = dynamic_cast<ListViewImpl*>(parent)) {
        lv->layoutDirty = true;
        if (lv->widget)
            lv->widget->update();
    }
}

void HeaderImpl::StyleChanged()
{
    if (widget) {
        // Switching the filter bar changes the height, so the widget is resized before the fields
        // are placed.
        widget->resize(widget->width(), Height());
        LayoutChanged();
    }
}

// Sends a header notification and returns the parent's answer. Without a record from the caller it
// describes the item itself; an item of -1 goes out with a null pitem.
LRESULT HeaderImpl::Notify(UINT code, int item, int button, HDITEM* hdi)
{
    NMHEADER nm{};
    nm.iItem = item;
    nm.iButton = button;
    // Lives on the stack for the length of the call, so the receiver may read through pitem just
    // until it returns.
    HDITEM local{};
    if (!hdi && item >= 0 && item < static_cast<int>(items.size())) {
        local.mask = HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
        local.cxy = items[static_cast<size_t>(item)].width;
        local.fmt = items[static_cast<size_t>(item)].fmt;
        local.lParam = items[static_cast<size_t>(item)].lParam;
        hdi = &local;
    }
    nm.pitem = hdi;
    return NotifyParent(&nm.hdr, code);
}

void HeaderImpl::Paint(QPainter& painter)
{
    std::unique_ptr<CDC> dc = gdi::CreatePainterDC(&painter, widget, wnd);
    dc->SelectObject(reinterpret_cast<HGDIOBJ>(Send(WM_GETFONT)));
    dc->SetBkMode(TRANSPARENT);
    const int h = RowHeight();
    CRect all(0, 0, widget->width(), Height());
    dc->FillSolidRect(&all, GetSysColor(COLOR_BTNFACE));
    CImageList* images = CImageList::FromHandle(imageList);
    const CSize isz = ImageSize(imageList);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const Item& it = items[static_cast<size_t>(i)];
        const QRect qr = ItemRect(i);
        // Columns of width 0 are hidden and draw neither title nor filter.
        if (qr.width() <= 0)
            continue;
        CRect r(ToRECT(qr));
        if (i == pressed && (style & HDS_BUTTONS)) {
            dc->Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
            // A pressed title moves one pixel right and down with its contents, as r is the base
            // for both text and image.
            r.OffsetRect(1, 1);
        } else {
            CRect e = r;
            dc->DrawEdge(&e, EDGE_RAISED, BF_RECT | BF_SOFT);
        }
        CRect text = r;
        text.DeflateRect(6, 0);
        // An image is drawn when the format asks for one, a list is set and the index exists in
        // it. Otherwise the title is drawn as plain text.
        const bool hasImage = (it.fmt & HDF_IMAGE) && images && it.image >= 0 && it.image < images->GetImageCount();
        if (hasImage) {
            const int iy = r.top + (h - isz.cy) / 2;
            if (it.fmt & HDF_BITMAP_ON_RIGHT) {
                // The text first, the picture a bitmap margin after it (or at the right edge).
                CSize ts = dc->GetTextExtent(it.text);
                // Follows the text but stays inside the right edge. With text from 6 to 46, margin
                // 6, image width 16 and right edge 100, it lands at min(52, 78) = 52; a long text
                // would stop it at 78.
                int ix = std::min(text.left + ts.cx + bitmapMargin, r.right - isz.cx - bitmapMargin);
                ix = std::max(ix, text.left);
                // The text ends before the picture, so that a long title gets its ellipsis there
                // and is not drawn over it.
                text.right = std::max(text.left, ix - bitmapMargin / 2);
                images->Draw(dc.get(), it.image, CPoint(ix, iy), ILD_TRANSPARENT);
            } else {
                images->Draw(dc.get(), it.image, CPoint(r.left + bitmapMargin, iy), ILD_TRANSPARENT);
                text.left = r.left + bitmapMargin + isz.cx + bitmapMargin;
            }
        }
        const UINT align = (it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT
                           : (it.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER : DT_LEFT;
        dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
        if (text.right > text.left)
            dc->DrawText(it.text, &text, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        if (FilterBar()) {
            CRect f(ToRECT(FilterRect(i)));
            CRect fe = f;
            // BF_ADJUST shrinks the rectangle to the inside of the frame, so the fill after it
            // leaves the frame visible.
            dc->DrawEdge(&fe, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
            dc->FillSolidRect(&fe, GetSysColor(COLOR_WINDOW));
            const QRect b = FilterButtonRect(i);
            CRect br(ToRECT(b));
            dc->DrawEdge(&br, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
            dc->FillSolidRect(&br, GetSysColor(COLOR_BTNFACE));
            DrawFunnel(*dc, b, GetSysColor(COLOR_BTNTEXT));
        }
    }
}

// Handles the header's messages, the mouse and painting; whatever is not listed goes to the base
// class. The list view calls this directly for column changes, without sending a message.
LRESULT HeaderImpl::ClassProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        if (paintPainter)
            Paint(*paintPainter);
        return 0;
    case WM_SIZE:
        SyncFilters();
        return 0;
    case WM_SETFONT: {
        // The base class has to set the widget's font first, since the edits copy it and the row
        // height is measured from it.
        const LRESULT r = CWndImpl::ClassProc(message, wParam, lParam);
        for (Item& it : items)
            if (it.filter)
                it.filter->setFont(widget->font());
        LayoutChanged();
        return r;
    }
    case HDM_GETITEMCOUNT:
        return static_cast<LRESULT>(items.size());
    case HDM_INSERTITEM: {
        auto* hdi = reinterpret_cast<HDITEM*>(lParam);
        if (!hdi)
            return -1;
        int at = static_cast<int>(wParam);
        // A position past the end appends: 99 in a header of 3 items becomes 3. The position
        // really used is returned.
        at = std::clamp(at, 0, static_cast<int>(items.size()));
        Item it;
        if (hdi->mask & HDI_TEXT)
            it.text = hdi->pszText ? hdi->pszText : "";
        if (hdi->mask & HDI_WIDTH)
            it.width = std::max(0, hdi->cxy);
        if (hdi->mask & HDI_FORMAT)
            it.fmt = hdi->fmt;
        if (hdi->mask & HDI_LPARAM)
            it.lParam = hdi->lParam;
        if (hdi->mask & HDI_IMAGE)
            it.image = hdi->iImage;
        // The new item has no filter field yet; LayoutChanged creates it when the filter bar is
        // on.
        items.insert(items.begin() + at, it);
        LayoutChanged();
        return at;
    }
    case HDM_DELETEITEM: {
        const int i = static_cast<int>(wParam);
        if (i < 0 || i >= static_cast<int>(items.size()))
            return FALSE;
        // The item holds a plain pointer to its edit, so the edit is deleted before the item goes.
        delete items[static_cast<size_t>(i)].filter;
        items.erase(items.begin() + i);
        LayoutChanged();
        return TRUE;
    }
    case HDM_GETITEM: {
        const int i = static_cast<int>(wParam);
        auto* hdi = reinterpret_cast<HDITEM*>(lParam);
        if (!hdi || i < 0 || i >= static_cast<int>(items.size()))
            return FALSE;
        const Item& it = items[static_cast<size_t>(i)];
        if (hdi->mask & HDI_WIDTH)
            hdi->cxy = it.width;
        // The caller's buffer receives the text, cut to fit; the pointer itself is not changed.
        if (hdi->mask & HDI_TEXT)
            CopyText(it.text, hdi->pszText, hdi->cchTextMax);
        if (hdi->mask & HDI_FORMAT)
            hdi->fmt = it.fmt;
        if (hdi->mask & HDI_LPARAM)
            hdi->lParam = it.lParam;
        if (hdi->mask & HDI_IMAGE)
            hdi->iImage = it.image;
        // Items are shown in the order of their indexes, so order and index are the same number.
        if (hdi->mask & HDI_ORDER)
            hdi->iOrder = i;
        if (hdi->mask & HDI_FILTER) {
            hdi->type = HDFT_ISSTRING;
            if (auto* tf = static_cast<HD_TEXTFILTER*>(hdi->pvFilter))
                CopyText(it.filter ? FromQString(it.filter->text()) : CString(), tf->pszText, tf->cchTextMax);
        }
        return TRUE;
    }
    case HDM_SETITEM: {
        const int i = static_cast<int>(wParam);
        auto* hdi = reinterpret_cast<HDITEM*>(lParam);
        if (!hdi || i < 0 || i >= static_cast<int>(items.size()))
            return FALSE;
        Item& it = items[static_cast<size_t>(i)];
        // Compared with the clamped width, so setting the present width again sends no
        // notifications.
        const bool widthChange = (hdi->mask & HDI_WIDTH) && it.width != std::max(0, hdi->cxy);
        // A non-zero answer refuses the whole request, including any text, format or image sent
        // along with the width.
        if (widthChange && Notify(HDN_ITEMCHANGING, i, 0, hdi))
            return FALSE;
        if (hdi->mask & HDI_WIDTH)
            it.width = std::max(0, hdi->cxy);
        if (hdi->mask & HDI_TEXT)
            it.text = hdi->pszText ? hdi->pszText : "";
        if (hdi->mask & HDI_FORMAT)
            it.fmt = hdi->fmt;
        if (hdi->mask & HDI_LPARAM)
            it.lParam = hdi->lParam;
        if (hdi->mask & HDI_IMAGE)
            it.image = hdi->iImage;
        if ((hdi->mask & HDI_FILTER) && it.filter) {
            const bool clear = (hdi->type & HDFT_HASNOVALUE) || !hdi->pvFilter;
            const auto* tf = static_cast<const HD_TEXTFILTER*>(hdi->pvFilter);
            // setText does not emit textEdited, so a filter set by the program does not start the
            // timer or notify the parent.
            it.filter->setText(clear || !tf->pszText ? QString() : ToQString(tf->pszText));
        }
        LayoutChanged();
        if (widthChange)
            Notify(HDN_ITEMCHANGED, i, 0, hdi);
        return TRUE;
    }
    case HDM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        const QRect q = ItemRect(static_cast<int>(wParam));
        // A column of width 0 counts as having no rectangle and answers FALSE.
        if (!r || !q.isValid())
            return FALSE;
        *r = ToRECT(q);
        return TRUE;
    }
    case HDM_HITTEST: {
        auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        info->flags = HitTest(QPoint(info->pt.x, info->pt.y), info->iItem);
        return info->iItem;
    }
    case HDM_LAYOUT: {
        auto* l = reinterpret_cast<HDLAYOUT*>(lParam);
        if (!l || !l->prc)
            return FALSE;
        // Takes the header's strip from the top of the given room. With a room from 0 to 200 and a
        // height of 20, the header gets y 0 and cy 20, and the room that remains starts at 20.
        if (l->pwpos) {
            l->pwpos->x = l->prc->left;
            l->pwpos->y = l->prc->top;
            l->pwpos->cx = l->prc->right - l->prc->left;
            l->pwpos->cy = Height();
        }
        l->prc->top += Height();
        return TRUE;
    }
    case HDM_SETIMAGELIST: {
        const auto old = reinterpret_cast<LRESULT>(imageList);
        imageList = reinterpret_cast<HIMAGELIST>(lParam);
        LayoutChanged();
        return old;
    }
    case HDM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(imageList);
    case HDM_SETBITMAPMARGIN: {
        const int old = bitmapMargin;
        bitmapMargin = static_cast<int>(wParam);
        LayoutChanged();
        return old;
    }
    case HDM_GETBITMAPMARGIN:
        return bitmapMargin;
    case HDM_SETFILTERCHANGETIMEOUT: {
        const int old = filterTimeout;
        // Takes effect with the next edit; a delay already running keeps its length.
        filterTimeout = static_cast<int>(lParam);
        return old;
    }
    case HDM_EDITFILTER: {
        const int i = static_cast<int>(wParam);
        if (i < 0 || i >= static_cast<int>(items.size()) || !items[static_cast<size_t>(i)].filter)
            return FALSE;
        items[static_cast<size_t>(i)].filter->setFocus();
        return TRUE;
    }
    case HDM_CLEARFILTER: {
        // Read as signed, so that -1 reaches the test below as a negative number and clears every
        // column's filter.
        const int col = static_cast<int>(static_cast<LONG_PTR>(wParam));
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if ((col < 0 || col == i) && items[static_cast<size_t>(i)].filter)
                items[static_cast<size_t>(i)].filter->clear();
        return TRUE;
    }
    case WM_MOUSEMOVE: {
        const QPoint p = PointOf(lParam);
        // While a divider is dragged, moves set the width and the cursor shape is left alone.
        if (tracking >= 0) {
            HDITEM hdi{};
            hdi.mask = HDI_WIDTH;
            // The new width runs from the item's left edge to the mouse, less the offset noted at
            // the press. A width cannot go below 0.
            hdi.cxy = std::max(0, p.x() - ItemRect(tracking).left() - trackOffset);
            // A non-zero answer to HDN_TRACK ignores this move but not the drag. Accepted widths
            // pass through HDM_SETITEM, so the changing and changed notifications are sent as for
            // a width set by the program.
            if (!Notify(HDN_TRACK, tracking, 0, &hdi))
                ClassProc(HDM_SETITEM, static_cast<WPARAM>(tracking), reinterpret_cast<LPARAM>(&hdi));
            return 0;
        }
        widget->setCursor(DividerAt(p) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const QPoint p = PointOf(lParam);
        int item = -1;
        const UINT where = HitTest(p, item);
        if (where == HHT_ONDIVIDER) {
            if (message == WM_LBUTTONDBLCLK) {
                Notify(HDN_DIVIDERDBLCLICK, item);
                return 0;
            }
            // The parent can refuse the drag with a non-zero answer; then tracking stays negative
            // and later moves change nothing.
            if (!Notify(HDN_BEGINTRACK, item)) {
                tracking = item;
                // Distance from the true edge, so the column does not jump at the first move. For
                // an edge at 100 pressed at 102 it is 102 - 99 - 1 = 2.
                trackOffset = p.x() - ItemRect(item).right() - 1;
            }
            return 0;
        }
        if (where == HHT_ONFILTERBUTTON) {
            NMHDFILTERBTNCLICK nm{};
            nm.iItem = item;
            nm.rc = ToRECT(FilterButtonRect(item));
            // The parent shows its own menu for the button. A non-zero answer says that the filter
            // was changed, and the header then announces this for the column.
            if (NotifyParent(&nm.hdr, HDN_FILTERBTNCLICK))
                Notify(HDN_FILTERCHANGE, item);
            return 0;
        }
        if (where == HHT_ONHEADER) {
            if (message == WM_LBUTTONDBLCLK)
                Notify(HDN_ITEMDBLCLICK, item);
            // Without HDS_BUTTONS no item becomes pressed, and so no click is reported on release.
            if (style & HDS_BUTTONS) {
                pressed = item;
                widget->update();
            }
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const QPoint p = PointOf(lParam);
        if (tracking >= 0) {
            const int t = tracking;
            // Ends the drag before the notification, so a handler that sends further messages
            // finds the header at rest.
            tracking = -1;
            Notify(HDN_ENDTRACK, t);
            return 0;
        }
        if (pressed >= 0) {
            const int i = pressed;
            pressed = -1;
            widget->update();
            // A click counts when the button is released over the title it was pressed on. Moving
            // away first cancels it.
            if (ItemRect(i).contains(p))
                Notify(HDN_ITEMCLICK, i, 0);
        }
        return 0;
    }
    case WM_RBUTTONUP: {
        NMHDR nm{};
        NotifyParent(&nm, NM_RCLICK);
        return 0;
    }
    default:
        return CWndImpl::ClassProc(message, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------------------------
// List view

CWndImpl* ListViewImpl::Make(DWORD style, QWidget* parent)
{
    auto* impl = new ListViewImpl;
    impl->style = style;
    impl->widget = new ListViewWidget(parent);
    // Both bars are children of the list's widget and lie over its client area. They start hidden
    // and Relayout decides about them.
    impl->vbar = new QScrollBar(Qt::Vertical, impl->widget);
    impl->hbar = new QScrollBar(Qt::Horizontal, impl->widget);
    impl->vbar->hide();
    impl->hbar->hide();
    impl->bk = impl->textBk = GetSysColor(COLOR_WINDOW);
    impl->text = GetSysColor(COLOR_WINDOWTEXT);
    return impl;
}

void ListViewImpl::Created()
{
    widget->setFont(WindowQFont(this));
    const HWND h = hwnd;
    // Scrolling repaints the list and moves the header with it. The filter fields have to be
    // placed again, because they are child widgets at fixed positions. The handle is looked up on
    // each call in case the list has gone.
    auto repaint = [h](int) {
        if (auto* self = dynamic_cast<ListViewImpl*>(ImplOf(h))) {
            if (self->header) {
                self->header->scrollX = self->ScrollX();
                self->header->SyncFilters();
                if (self->header->widget)
                    self->header->widget->update();
            }
            self->widget->update();
        }
    };
    QObject::connect(vbar, &QScrollBar::valueChanged, vbar, repaint);
    QObject::connect(hbar, &QScrollBar::valueChanged, hbar, repaint);
    // The bars get their system thickness now, since ClientArea subtracts it whenever a bar is
    // visible.
    vbar->setFixedWidth(GetSystemMetrics(SM_CXVSCROLL));
    hbar->setFixedHeight(GetSystemMetrics(SM_CYHSCROLL));
    // The header: child window 0.
    CWndImpl* himpl = MakeWndImpl(WC_HEADER, WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_HORZ, widget);
    auto* obj = new CHeaderCtrl;
    // The implementation owns the wrapper object, so both end together and nobody else has to
    // delete it.
    himpl->tempWnd.reset(obj);
    // header stays null when attaching fails. The other methods therefore test it, and a list
    // without one has no columns.
    if (AttachWidgetImpl(obj, himpl, wnd, 0, WS_CHILD | WS_VISIBLE | HDS_HORZ | HDS_BUTTONS, 0))
        header = dynamic_cast<HeaderImpl*>(himpl);
    if (header && (style & LVS_NOSORTHEADER))
        header->style &= ~HDS_BUTTONS;
    Relayout();
}

void ListViewImpl::StyleChanged()
{
    layoutDirty = true;
    // Titles work as buttons unless LVS_NOSORTHEADER is set; the header needs the bit in its own
    // style, as it reads that when pressed.
    if (header)
        header->style = (style & LVS_NOSORTHEADER) ? (header->style & ~HDS_BUTTONS) : (header->style | HDS_BUTTONS);
    Relayout();
    if (widget)
        widget->update();
}

// The header takes room in report view alone. With height 0 the rows start at the top of the
// widget.
int ListViewImpl::HeaderHeight() const
{
    if (!Report() || (style & LVS_NOCOLUMNHEADER) || !header)
        return 0;
    return header->Height();
}

// Height shared by all item rows. ownerRowHeight is 0 before the owner was asked and -1 when it
// gave no answer; both fall through to the measured height. Otherwise it is the largest of text +
// 4 and image height + 1: text of 13 with images of 32 gives 33.
int ListViewImpl::RowHeight() const
{
    if ((style & LVS_OWNERDRAWFIXED) && ownerRowHeight > 0)
        return ownerRowHeight;
    int h = QFontMetrics(widget->font()).height() + 4;
    h = std::max(h, static_cast<int>(ImageSize(imageLists[LVSIL_SMALL]).cy) + 1);
    h = std::max(h, static_cast<int>(ImageSize(imageLists[LVSIL_STATE]).cy) + 1);
    return h;
}

// Includes the scroll position, so the result may be negative. A column number past the end gives
// the right edge of the last column.
int ListViewImpl::ColumnLeft(int col) const
{
    int x = -ScrollX();
    for (int k = 0; k < col && k < ColumnCount(); ++k)
        x += header->items[static_cast<size_t>(k)].width;
    return x;
}

int ListViewImpl::ColumnWidth(int col) const
{
    if (col < 0 || col >= ColumnCount())
        return 0;
    return header->items[static_cast<size_t>(col)].width;
}

// The widget without its visible scroll bars. The header's strip is still included, so callers
// subtract HeaderHeight() when they need the room for rows.
QRect ListViewImpl::ClientArea() const
{
    if (!widget)
        return QRect();
    int w = widget->width(), h = widget->height();
    if (vbar && vbar->isVisible())
        w -= vbar->width();
    if (hbar && hbar->isVisible())
        h -= hbar->height();
    return QRect(0, 0, std::max(0, w), std::max(0, h));
}

// Rebuilds rows, the list of what is shown from top to bottom, then sets the scroll bars and the
// header. The tops in rows are measured from the first row, without header and scrolling;
// positions on screen add HeaderHeight() and subtract ScrollY().
void ListViewImpl::Relayout()
{
    if (relayouting || !widget)
        return;
    // Moving the bars and the header below can send size messages that lead back here; the flag
    // stops that.
    relayouting = true;
    layoutDirty = false;
    // The owner is asked for the row height once. An answer of 0 is kept as -1, so it is not asked
    // again on every layout. WM_SETFONT resets the value.
    if ((style & LVS_OWNERDRAWFIXED) && ownerRowHeight == 0 && parent && parent->hwnd) {
        MEASUREITEMSTRUCT mis{ODT_LISTVIEW, id, 0, 0, 0, 0};
        ::SendMessage(parent->hwnd, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&mis));
        ownerRowHeight = mis.itemHeight > 0 ? static_cast<int>(mis.itemHeight) : -1;
    }
    // Rows in display order.
    rows.clear();
    const int rh = RowHeight();
    int y = 0;
    // With groups shown, an item whose group is not in the list gets no row and is not visible.
    if (groupView && !groups.empty()) {
        for (size_t g = 0; g < groups.size(); ++g) {
            if (groups[g].state & LVGS_HIDDEN)
                continue;
            bool any = false;
            for (size_t i = 0; i < items.size(); ++i)
                any = any || items[i].groupId == groups[g].id;
            // A group without items gets no caption.
            if (!any)
                continue;
            // A caption is a row with item -1, 10 pixels higher than the others. With rows of 17
            // it takes 0 to 27, and its items start at 27 and 44.
            rows.push_back({-1, static_cast<int>(g), y, rh + 10});
            y += rh + 10;
            if (groups[g].state & LVGS_COLLAPSED)
                continue;
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].groupId == groups[g].id) {
                    rows.push_back({static_cast<int>(i), static_cast<int>(g), y, rh});
                    y += rh;
                }
        }
    } else {
        for (size_t i = 0; i < items.size(); ++i) {
            rows.push_back({static_cast<int>(i), -1, y, rh});
            y += rh;
        }
    }
    // Scroll bars: the vertical one when the rows overflow, the horizontal one when the
    // columns do (each may make the other needed).
    const int hh = HeaderHeight();
    const int contentH = y, contentW = Report() && header ? header->TotalWidth() : 0;
    bool needV = false, needH = false;
    // A bar takes room from the other direction, so the test runs twice. In 200 x 100 with a
    // header of 20, bars of 17 and contents 190 x 90, the first pass finds just the vertical bar
    // (90 > 80). The second has 183 left in width and adds the horizontal one.
    for (int pass = 0; pass < 2; ++pass) {
        const int availW = widget->width() - (needV ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        const int availH = widget->height() - hh - (needH ? GetSystemMetrics(SM_CYHSCROLL) : 0);
        needV = !(style & LVS_NOSCROLL) && contentH > availH;
        needH = !(style & LVS_NOSCROLL) && contentW > availW;
    }
    const int sbw = GetSystemMetrics(SM_CXVSCROLL), sbh = GetSystemMetrics(SM_CYHSCROLL);
    const int clientW = widget->width() - (needV ? sbw : 0), clientH = widget->height() - (needH ? sbh : 0);
    vbar->setVisible(needV);
    hbar->setVisible(needH);
    if (needV) {
        vbar->setGeometry(widget->width() - sbw, 0, sbw, clientH);
        // The largest value shows the last row at the bottom: contents of 500 in a client height
        // of 120 with a header of 20 scroll up to 400.
        vbar->setRange(0, std::max(0, contentH - (clientH - hh)));
        vbar->setPageStep(std::max(1, clientH - hh));
        vbar->setSingleStep(rh);
    }
    if (needH) {
        hbar->setGeometry(0, widget->height() - sbh, clientW, sbh);
        hbar->setRange(0, std::max(0, contentW - clientW));
        hbar->setPageStep(std::max(1, clientW));
        hbar->setSingleStep(10);
    }
    if (header && header->widget) {
        // Read after the bars have their new ranges, because a smaller range may have pulled the
        // scroll value back.
        header->scrollX = ScrollX();
        header->widget->setVisible(hh > 0);
        header->widget->setGeometry(0, 0, std::max(clientW, 0), hh);
        header->SyncFilters();
    }
    relayouting = false;
}

// Gives null for an item without a row, such as one in a collapsed group. The pointer goes into
// rows and is good until the next Relayout.
const ListViewImpl::Row* ListViewImpl::RowOfItem(int item) const
{
    for (const Row& r : rows)
        if (r.item == item)
            return &r;
    return nullptr;
}

int ListViewImpl::ItemTop(int item) const
{
    const Row* r = RowOfItem(item);
    return r ? HeaderHeight() + r->top - ScrollY() : -1;
}

int ListViewImpl::StateImageWidth() const
{
    return imageLists[LVSIL_STATE] ? ImageSize(imageLists[LVSIL_STATE]).cx : 0;
}

int ListViewImpl::SmallImageWidth() const
{
    return imageLists[LVSIL_SMALL] ? ImageSize(imageLists[LVSIL_SMALL]).cx : 0;
}

// Rectangle of one part of an item in the widget's coordinates; it relies on a current layout.
// From the left come indent, state image, small icon and label. With indent 1 and both image
// widths 16, the icon starts 32 and the label 48 pixels from the row's left edge.
QRect ListViewImpl::ItemRect(int item, int code) const
{
    const Row* r = RowOfItem(item);
    if (!r)
        return QRect();
    const int top = HeaderHeight() + r->top - ScrollY();
    const int left = ColumnLeft(0);
    const int total = header ? header->TotalWidth() : ClientArea().width();
    // Icon and label belong to the first column, so the label ends at that column's edge.
    const int col0 = ColumnCount() > 0 ? ColumnWidth(0) : total;
    const int indent = items[static_cast<size_t>(item)].indent * std::max(SmallImageWidth(), 16);
    const int stateW = StateImageWidth();
    const int iconW = SmallImageWidth();
    const int iconLeft = left + indent + stateW;
    switch (code) {
    case LVIR_ICON:
        return QRect(iconLeft, top, iconW, r->height);
    case LVIR_LABEL: {
        const int l = iconLeft + iconW;
        return QRect(l, top, std::max(0, left + col0 - l), r->height);
    }
    case LVIR_SELECTBOUNDS:
        // Without full-row selection the bounds end at the first column; with it they run to the
        // end of the last one.
        if (!(lvExStyle & LVS_EX_FULLROWSELECT))
            return QRect(iconLeft, top, std::max(0, left + col0 - iconLeft), r->height);
        return QRect(left + indent + stateW, top, std::max(0, total - indent - stateW), r->height);
    default:
        return QRect(left, top, total, r->height);
    }
}

QRect ListViewImpl::SubItemRect(int item, int sub, int code) const
{
    // The first column has the parts of an item. The other columns have one cell each, and the
    // code makes no difference for them.
    if (sub == 0)
        return ItemRect(item, code == LVIR_BOUNDS ? LVIR_BOUNDS : code);
    const QRect row = ItemRect(item, LVIR_BOUNDS);
    if (!row.isValid() || sub < 0 || sub >= ColumnCount())
        return QRect();
    return QRect(ColumnLeft(sub), row.top(), ColumnWidth(sub), row.height());
}

// Finds the item, cell and part at info->pt and returns the item or -1. The fields for the result
// are reset first, so a miss does not leave old values. The caller must have brought the layout up
// to date.
int ListViewImpl::HitTest(LVHITTESTINFO* info) const
{
    info->iItem = -1;
    info->iSubItem = 0;
    info->iGroup = -1;
    const QPoint p(info->pt.x, info->pt.y);
    const QRect client = ClientArea();
    if (p.y() < HeaderHeight()) {
        info->flags = LVHT_ABOVE;
        return -1;
    }
    if (p.y() >= client.height()) {
        info->flags = LVHT_BELOW;
        return -1;
    }
    if (p.x() >= client.width()) {
        info->flags = LVHT_TORIGHT;
        return -1;
    }
    // From here on y is measured like Row::top, from the start of the rows.
    const int y = p.y() - HeaderHeight() + ScrollY();
    for (const Row& r : rows) {
        if (y < r.top || y >= r.top + r.height)
            continue;
        info->iGroup = r.group;
        // On a caption iGroup is set but there is no item.
        if (r.item < 0) {
            info->flags = LVHT_NOWHERE;
            return -1;
        }
        const QRect bounds = ItemRect(r.item, LVIR_BOUNDS);
        const QRect icon = ItemRect(r.item, LVIR_ICON);
        const QRect label = ItemRect(r.item, LVIR_LABEL);
        const int stateLeft = icon.left() - StateImageWidth();
        // Finds the column under the point. Right of the last column iSubItem stays 0, and the
        // point then counts as the item just with full-row selection.
        for (int c = ColumnCount() - 1; c >= 0; --c)
            if (p.x() >= ColumnLeft(c) && p.x() < ColumnLeft(c) + ColumnWidth(c)) {
                info->iSubItem = c;
                break;
            }
        if (StateImageWidth() > 0 && p.x() >= stateLeft && p.x() < icon.left())
            info->flags = LVHT_ONITEMSTATEICON;
        else if (icon.width() > 0 && icon.contains(p))
            info->flags = LVHT_ONITEMICON;
        else if (label.contains(p) || ((lvExStyle & LVS_EX_FULLROWSELECT) && bounds.contains(p)))
            info->flags = LVHT_ONITEMLABEL;
        else if (bounds.contains(p) && info->iSubItem > 0)
            info->flags = LVHT_ONITEMLABEL;   // a sub-item counts as the item's label
        else {
            info->flags = LVHT_NOWHERE;
            return -1;
        }
        info->iItem = r.item;
        return r.item;
    }
    info->flags = LVHT_NOWHERE;
    return -1;
}

LRESULT ListViewImpl::NotifyList(UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed, QPoint pt,
                                 LPARAM lp)
{
    // The larger record is sent for all of these codes, as its start has the layout of NMLISTVIEW.
    // The key flags stay 0.
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.ptAction = POINT{pt.x(), pt.y()};
    nm.lParam = lp;
    return NotifyParent(&nm.hdr, code);
}

// The path for state changes on existing items: it asks the parent, keeps the rules of one focus
// and of single selection, and reports the change. False means a bad index, a refusal, or a list
// or item that went away during the question. A request that changes nothing is true and sends
// nothing.
bool ListViewImpl::SetState(int item, UINT state, UINT mask)
{
    if (item < 0 || item >= static_cast<int>(items.size()))
        return false;
    Item& it = items[static_cast<size_t>(item)];
    const UINT old = it.state;
    // Bits outside the mask keep their value: old 0x1003 with state 0 and mask 0x2 gives 0x1001,
    // which is deselected but still focused and unchecked.
    const UINT now = (old & ~mask) | (state & mask);
    if (now == old)
        return true;
    const HWND h = hwnd;
    if (NotifyList(LVN_ITEMCHANGING, item, 0, now, old, LVIF_STATE, QPoint(), it.lParam))
        return false;
    // The handler may have destroyed the list or deleted items, so both are checked before
    // anything is stored.
    if (!ImplOf(h) || item >= static_cast<int>(items.size()))
        return false;
    // Indexed afresh, because a handler that changed the items may have moved them in memory.
    items[static_cast<size_t>(item)].state = now;
    if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
        const int before = focus;
        // focus moves to the new item before the old one loses its flag. In the other order the
        // inner call would find its own item in focus and reset it to -1.
        focus = item;
        if (before >= 0 && before != item)
            SetState(before, 0, LVIS_FOCUSED);
    } else if (!(now & LVIS_FOCUSED) && focus == item) {
        focus = -1;
    }
    // A newly selected item in a single-selection list deselects the others, each with its own
    // notifications.
    if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (style & LVS_SINGLESEL)) {
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if (i != item && (items[static_cast<size_t>(i)].state & LVIS_SELECTED))
                SetState(i, 0, LVIS_SELECTED);
    }
    if (widget)
        widget->update();
    if (ImplOf(h) && item < static_cast<int>(items.size()))
        NotifyList(LVN_ITEMCHANGED, item, 0, now, old, LVIF_STATE, QPoint(), items[static_cast<size_t>(item)].lParam);
    return true;
}

// Other items lose the selection first, then the given one gets selection and focus. With -1 the
// selection is emptied and the focus stays. mark becomes the start for a later Shift+click.
void ListViewImpl::SelectOnly(int item)
{
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        if (i != item && (items[static_cast<size_t>(i)].state & LVIS_SELECTED))
            SetState(i, 0, LVIS_SELECTED);
    if (item >= 0)
        SetState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    mark = item;
}

void ListViewImpl::EnsureVisible(int item)
{
    EnsureLayout();
    const Row* r = RowOfItem(item);
    if (!r || !vbar->isVisible())
        return;
    // Height free for rows; the layout was brought up to date above, so the bar's range fits the
    // rows.
    const int visible = ClientArea().height() - HeaderHeight();
    int v = vbar->value();
    // Scrolls as little as needed. With 100 pixels visible from 0, a row from 95 to 112 moves the
    // value to 12, and a row already in view changes nothing.
    if (r->top < v)
        v = r->top;
    else if (r->top + r->height > v + visible)
        v = r->top + r->height - visible;
    vbar->setValue(v);
}

// Common handling of button presses: focus, then check box or selection, then the click
// notification. Selection comes first, so a handler of the click sees the new one.
void ListViewImpl::Click(UINT message, WPARAM flags, QPoint pt)
{
    EnsureLayout();
    if (widget && widget->focusPolicy() != Qt::NoFocus && message != WM_MBUTTONDOWN && message != WM_MBUTTONDBLCLK)
        widget->setFocus(Qt::MouseFocusReason);
    const HWND h = hwnd;
    LVHITTESTINFO hit{};
    hit.pt = POINT{pt.x(), pt.y()};
    const int item = HitTest(&hit);
    const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
    const bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
    if (left && item >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) && (lvExStyle & LVS_EX_CHECKBOXES)) {
        // The check box toggles between state images 1 and 2.
        const UINT img = (items[static_cast<size_t>(item)].state & LVIS_STATEIMAGEMASK) >> 12;
        SetState(item, INDEXTOSTATEIMAGEMASK(img == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
    } else if (left || right) {
        const bool multi = !(style & LVS_SINGLESEL);
        if (item < 0) {
            // A click on empty ground clears the selection, unless Ctrl is held.
            if (!(flags & MK_CONTROL))
                SelectOnly(-1);
        } else if (multi && left && (flags & MK_CONTROL)) {
            const bool sel = items[static_cast<size_t>(item)].state & LVIS_SELECTED;
            // Ctrl+click turns one item's selection over and gives it the focus; the others stay
            // as they are.
            SetState(item, (sel ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            mark = item;
        } else if (multi && left && (flags & MK_SHIFT) && mark >= 0) {
            // Shift+click selects from the mark to the item and deselects the rest. mark stays, so
            // the next Shift+click starts from the same end. The range goes by index, not by place
            // on screen.
            const int a = std::min(mark, item), b = std::max(mark, item);
            for (int i = 0; i < static_cast<int>(items.size()); ++i)
                SetState(i, (i >= a && i <= b) ? LVIS_SELECTED : 0, LVIS_SELECTED);
            SetState(item, LVIS_FOCUSED, LVIS_FOCUSED);
        } else if (!(right && (items[static_cast<size_t>(item)].state & LVIS_SELECTED))) {
            // A right click on a selected item does not come here, so a context menu can work on
            // the whole selection.
            SelectOnly(item);
        }
    }
    if (!ImplOf(h))
        return;
    UINT code = 0;
    if (message == WM_LBUTTONDOWN)
        code = NM_CLICK;
    else if (message == WM_LBUTTONDBLCLK)
        code = NM_DBLCLK;
    else if (message == WM_RBUTTONDOWN)
        code = NM_RCLICK;
    else if (message == WM_RBUTTONDBLCLK)
        code = NM_RDBLCLK;
    // Clicks on empty ground are reported too, with item -1 and parameter 0. Middle buttons have
    // no code and send nothing.
    if (code)
        NotifyList(code, item, hit.iSubItem, 0, 0, 0, pt, item >= 0 ? items[static_cast<size_t>(item)].lParam : 0);
}

void ListViewImpl::KeyDown(UINT vk)
{
    EnsureLayout();
    NMLVKEYDOWN kd{};
    kd.wVKey = static_cast<WORD>(vk);
    const HWND h = hwnd;
    // The parent hears of the key before the list acts on it. Its answer is not used, but the list
    // may be gone or empty afterwards.
    NotifyParent(&kd.hdr, LVN_KEYDOWN);
    if (!ImplOf(h) || items.empty())
        return;
    // Display order of the shown items.
    std::vector<int> order;
    // Keys move through the rows as shown, so captions and items of collapsed groups are skipped.
    for (const Row& r : rows)
        if (r.item >= 0)
            order.push_back(r.item);
    if (order.empty())
        return;
    const auto at = std::find(order.begin(), order.end(), focus);
    // -1 when nothing shown has the focus; Down and Up then begin with the first row.
    const int pos = at == order.end() ? -1 : static_cast<int>(at - order.begin());
    int next = pos;
    const int page = std::max(1, CountPerPage());
    switch (vk) {
    case VK_DOWN: next = pos < 0 ? 0 : std::min(pos + 1, static_cast<int>(order.size()) - 1); break;
    case VK_UP: next = pos < 0 ? 0 : std::max(pos - 1, 0); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = static_cast<int>(order.size()) - 1; break;
    // A page is the number of whole rows in view: from position 2 with 5 rows it goes to 7, or to
    // the last row if there are fewer.
    case VK_NEXT: next = std::min(std::max(pos, 0) + page, static_cast<int>(order.size()) - 1); break;
    case VK_PRIOR: next = std::max(std::max(pos, 0) - page, 0); break;
    case VK_SPACE:
        // Space toggles the check box of the focused item and leaves without moving the selection.
        if ((lvExStyle & LVS_EX_CHECKBOXES) && focus >= 0) {
            const UINT img = (items[static_cast<size_t>(focus)].state & LVIS_STATEIMAGEMASK) >> 12;
            SetState(focus, INDEXTOSTATEIMAGEMASK(img == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
        }
        return;
    default:
        return;
    }
    if (next >= 0 && next < static_cast<int>(order.size())) {
        SelectOnly(order[static_cast<size_t>(next)]);
        EnsureVisible(order[static_cast<size_t>(next)]);
    }
}

void ListViewImpl::MakeCheckImages()
{
    // The images are drawn once and kept, so the style can be switched off and on again at little
    // cost.
    if (!checkImages) {
        checkImages = std::make_unique<CImageList>();
        checkImages->Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 0);
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        CBitmap bm;
        // One strip of 48 x 16 holds three images side by side.
        bm.CreateCompatibleBitmap(&mem, 48, 16);
        CBitmap* old = mem.SelectObject(&bm);
        // Magenta is the mask colour given to Add, so all that stays magenta is transparent,
        // including the whole of image 0.
        mem.FillSolidRect(0, 0, 48, 16, RGB(255, 0, 255));
        // Image 0 is empty; 1 unchecked, 2 checked, each a 13 x 13 box.
        CRect r1(16 + 1, 1, 16 + 14, 14), r2(32 + 1, 1, 32 + 14, 14);
        mem.DrawFrameControl(&r1, DFC_BUTTON, DFCS_BUTTONCHECK);
        mem.DrawFrameControl(&r2, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
        // The bitmap must be out of the device context before the image list reads it.
        mem.SelectObject(old);
        checkImages->Add(&bm, RGB(255, 0, 255));
    }
    imageLists[LVSIL_STATE] = checkImages->GetSafeHandle();
    // Items without a state image start unchecked; those that have one keep it.
    for (Item& it : items)
        if (!(it.state & LVIS_STATEIMAGEMASK))
            it.state |= INDEXTOSTATEIMAGEMASK(1);
}

// Adds an item and returns the index it got, or -1 without a description. Text goes to the first
// column; the other cells are set later through LVM_SETITEM.
int ListViewImpl::Insert(const LVITEM* lvi)
{
    if (!lvi)
        return -1;
    Item it;
    if (lvi->mask & LVIF_TEXT) {
        it.texts.resize(1);
        it.texts[0] = (lvi->pszText && lvi->pszText != LPSTR_TEXTCALLBACK) ? lvi->pszText : "";
    }
    if (lvi->mask & LVIF_IMAGE)
        it.image = lvi->iImage;
    if (lvi->mask & LVIF_PARAM)
        it.lParam = lvi->lParam;
    // Bits outside stateMask are dropped, as a new item has no earlier state to keep.
    if (lvi->mask & LVIF_STATE)
        it.state = lvi->state & lvi->stateMask;
    if (lvi->mask & LVIF_INDENT)
        it.indent = lvi->iIndent;
    if (lvi->mask & LVIF_GROUPID)
        it.groupId = lvi->iGroupId;
    if ((lvExStyle & LVS_EX_CHECKBOXES) && !(it.state & LVIS_STATEIMAGEMASK))
        it.state |= INDEXTOSTATEIMAGEMASK(1);
    int at = std::clamp(lvi->iItem, 0, static_cast<int>(items.size()));
    if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        const bool down = style & LVS_SORTDESCENDING;
        // A sorted list ignores the requested index and looks for the place by text, without
        // regard to case. A new item goes behind its equals: "b" into a, b, c ascending gets index
        // 2.
        at = 0;
        const CString t = it.texts.empty() ? CString() : it.texts[0];
        while (at < static_cast<int>(items.size())) {
            const int c = Text(at, 0).CompareNoCase(t);
            if (down ? c < 0 : c > 0)
                break;
            ++at;
        }
    }
    // The selection and focus flags of the new item go through SetState (one focus).
    const UINT wanted = it.state & (LVIS_SELECTED | LVIS_FOCUSED);
    // Taken out before the insertion, so that SetState sees a change and sends its notifications.
    it.state &= ~(LVIS_SELECTED | LVIS_FOCUSED);
    items.insert(items.begin() + at, it);
    // Items from the insertion point on moved by one, so the stored indexes move with them.
    if (focus >= at)
        ++focus;
    if (mark >= at)
        ++mark;
    layoutDirty = true;
    const HWND h = hwnd;
    // Sent when the item is already in place, so a handler can use the index.
    NotifyList(LVN_INSERTITEM, at, 0, 0, 0, 0, QPoint(), it.lParam);
    if (wanted && ImplOf(h))
        SetState(at, wanted, wanted);
    if (widget)
        widget->update();
    return at;
}

bool ListViewImpl::Delete(int item)
{
    if (item < 0 || item >= static_cast<int>(items.size()))
        return false;
    const HWND h = hwnd;
    // Sent while the item still exists, so a handler can read its parameter and release what
    // belongs to it.
    NotifyList(LVN_DELETEITEM, item, 0, 0, 0, 0, QPoint(), items[static_cast<size_t>(item)].lParam);
    if (!ImplOf(h) || item >= static_cast<int>(items.size()))
        return false;
    items.erase(items.begin() + item);
    // The focus does not pass to a neighbour when its item is deleted; an index behind it moves
    // down by one.
    if (focus == item)
        focus = -1;
    else if (focus > item)
        --focus;
    if (mark == item)
        mark = -1;
    else if (mark > item)
        --mark;
    layoutDirty = true;
    if (widget)
        widget->update();
    return true;
}

// Cells that were not set have no entry in texts, and read as empty like an index out of range.
CString ListViewImpl::Text(int item, int sub) const
{
    if (item < 0 || item >= static_cast<int>(items.size()) || sub < 0)
        return CString();
    const Item& it = items[static_cast<size_t>(item)];
    return sub < static_cast<int>(it.texts.size()) ? it.texts[static_cast<size_t>(sub)] : CString();
}

int ListViewImpl::TopIndex() const
{
    const int y = ScrollY();
    // The first row with any part still in view: at scroll position 10 a row from 0 to 17 counts.
    for (const Row& r : rows)
        if (r.item >= 0 && r.top + r.height > y)
            return r.item;
    return 0;
}

int ListViewImpl::CountPerPage() const
{
    const int rh = std::max(1, RowHeight());
    // Whole rows only: a client height of 120 with a header of 20 and rows of 17 gives 5. Captions
    // are not counted for their greater height.
    return std::max(0, (ClientArea().height() - HeaderHeight()) / rh);
}

int ListViewImpl::TextWidth(const CString& s) const
{
    return QFontMetrics(widget->font()).horizontalAdvance(ToQString(s));
}

void ListViewImpl::PaintGroupCaption(CDC& dc, const Row& row)
{
    const Group& g = groups[static_cast<size_t>(row.group)];
    const int top = HeaderHeight() + row.top - ScrollY();
    const QRect client = ClientArea();
    CRect r(ColumnLeft(0) + 4, top + 4, client.width() - 4, top + row.height - 2);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 51, 153));
    CFont* font = dc.GetCurrentFont();
    // The caption's font is the current one made bold, so it follows the list's own font.
    LOGFONT lf{};
    if (font)
        font->GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    CFont bold;
    bold.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&bold);
    const UINT align = (g.align & LVGA_HEADER_CENTER) ? DT_CENTER : (g.align & LVGA_HEADER_RIGHT) ? DT_RIGHT : DT_LEFT;
    CRect t = r;
    dc.DrawText(g.header, &t, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    const CSize ts = dc.GetTextExtent(g.header);
    // The list's font goes back in before bold is destroyed at the end of the method, as a font
    // must not be deleted while selected.
    dc.SelectObject(old);
    const int lineY = r.top + r.Height() / 2;
    // After a left-aligned caption the line starts 6 pixels behind the text; for the other
    // alignments it starts at the left edge.
    const int from = align == DT_LEFT ? r.left + ts.cx + 6 : r.left;
    if (from < r.right)
        dc.FillSolidRect(from, lineY, r.right - from, 1, RGB(157, 185, 235));
}

// Draws one row, either by leaving it to the owner or cell by cell with custom-draw questions in
// between. cd is shared by all rows of one painting, so its fields are set again here. listFlags
// is the parent's answer for the whole list.
void ListViewImpl::PaintItem(CDC& dc, NMLVCUSTOMDRAW& cd, int item, LRESULT listFlags)
{
    const Item& it = items[static_cast<size_t>(item)];
    const QRect bounds = ItemRect(item, LVIR_BOUNDS);
    // A focused child of the list also counts, for instance an edit in the header's filter bar.
    const bool listFocused = widget->hasFocus() || (widget->focusWidget() && widget->isAncestorOf(QApplication::focusWidget()));
    const bool selected = (it.state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0;
    // A selection in a list without focus is drawn just with LVS_SHOWSELALWAYS; a drop target is
    // shown in any case.
    const bool showSel = selected && (listFocused || (style & LVS_SHOWSELALWAYS) || (it.state & LVIS_DROPHILITED));
    const bool full = (lvExStyle & LVS_EX_FULLROWSELECT) != 0;
    const HWND h = hwnd;

    // With an owner-drawn row the parent does all the drawing, and no custom-draw notification is
    // sent for it.
    if (style & LVS_OWNERDRAWFIXED) {
        UINT st = 0;
        if (it.state & LVIS_SELECTED)
            st |= ODS_SELECTED;
        if ((it.state & LVIS_FOCUSED) && listFocused)
            st |= ODS_FOCUS;
        if (!widget->isEnabled())
            st |= ODS_DISABLED;
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTVIEW;
        dis.CtlID = id;
        dis.itemID = static_cast<UINT>(item);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = st;
        dis.hwndItem = hwnd;
        dis.hDC = dc.m_hDC;
        dis.rcItem = ToRECT(bounds);
        dis.itemData = static_cast<ULONG_PTR>(it.lParam);
        // The owner may leave fonts, colours or clipping changed; restoring keeps them away from
        // the next row.
        const int saved = dc.SaveDC();
        if (parent && parent->hwnd)
            ::SendMessage(parent->hwnd, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
        if (ImplOf(h))
            dc.RestoreDC(saved);
        return;
    }

    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
    cd.nmcd.rc = ToRECT(bounds);
    cd.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | ((it.state & LVIS_FOCUSED) && listFocused ? CDIS_FOCUS : 0);
    cd.nmcd.lItemlParam = it.lParam;
    cd.iSubItem = 0;
    // The colours start as "not chosen", so what the handler writes can be told from the list's
    // own colours.
    cd.clrText = CLR_DEFAULT;
    cd.clrTextBk = CLR_DEFAULT;
    LRESULT itemFlags = CDRF_DODEFAULT;
    // The parent is asked about an item just when it requested this at the start of the painting.
    if (listFlags & CDRF_NOTIFYITEMDRAW) {
        cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        itemFlags = NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        if (!ImplOf(h))
            return;
        // The handler has drawn the row itself, so its cells, focus frame and post-paint call are
        // skipped.
        if (itemFlags & CDRF_SKIPDEFAULT)
            return;
    }
    const COLORREF itemText = cd.clrText, itemBk = cd.clrTextBk;
    // CLR_NONE means no text background of its own, and the list's background is used.
    const COLORREF plainBk = textBk == CLR_NONE ? bk : textBk;
    // A list without columns still draws one cell, over the whole row.
    const int columns = std::max(1, ColumnCount());
    for (int c = 0; c < columns; ++c) {
        const QRect cell = ColumnCount() > 0 ? QRect(ColumnLeft(c), bounds.top(), ColumnWidth(c), bounds.height()) : bounds;
        // Cells scrolled out on either side are skipped, and no notifications are sent for them.
        if (cell.right() < 0 || cell.left() > ClientArea().width())
            continue;
        cd.iSubItem = c;
        // Each cell starts again from the item's colours, so a colour chosen for one cell does not
        // run on into the next.
        cd.clrText = itemText;
        cd.clrTextBk = itemBk;
        cd.nmcd.rc = ToRECT(c == 0 ? QRect(bounds.left(), bounds.top(), cell.width(), bounds.height()) : cell);
        LRESULT subFlags = CDRF_DODEFAULT;
        if (itemFlags & CDRF_NOTIFYSUBITEMDRAW) {
            cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
            subFlags = NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
            if (!ImplOf(h))
                return;
        }
        if (!(subFlags & CDRF_SKIPDEFAULT)) {
            const COLORREF cellBk = cd.clrTextBk == CLR_DEFAULT || cd.clrTextBk == CLR_NONE ? plainBk : cd.clrTextBk;
            const COLORREF cellText = cd.clrText == CLR_DEFAULT ? text : cd.clrText;
            // Without focus the selection is drawn in button colours, so it is visible but looks
            // inactive.
            const COLORREF selBk = listFocused || (it.state & LVIS_DROPHILITED) ? GetSysColor(COLOR_HIGHLIGHT)
                                                                                 : GetSysColor(COLOR_BTNFACE);
            const COLORREF selText = listFocused || (it.state & LVIS_DROPHILITED) ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                                                   : GetSysColor(COLOR_BTNTEXT);
            QRect textRect = cell.adjusted(6, 0, -6, 0);
            CRect cr(ToRECT(cell));
            // The background goes first over the whole cell; images, selection and text are drawn
            // on top.
            dc.FillSolidRect(&cr, cellBk);
            if (c == 0) {
                const QRect label = ItemRect(item, LVIR_LABEL);
                const QRect icon = ItemRect(item, LVIR_ICON);
                // State image and small icon.
                const int stateImg = static_cast<int>((it.state & LVIS_STATEIMAGEMASK) >> 12);
                // State image 0 means none, so the number doubles as the test.
                if (CImageList* st = CImageList::FromHandle(imageLists[LVSIL_STATE]); st && stateImg > 0) {
                    const CSize s = ImageSize(imageLists[LVSIL_STATE]);
                    st->Draw(&dc, stateImg, CPoint(icon.left() - s.cx, cell.top() + (cell.height() - s.cy) / 2), ILD_TRANSPARENT);
                }
                if (CImageList* sm = CImageList::FromHandle(imageLists[LVSIL_SMALL]); sm && it.image >= 0) {
                    const CSize s = ImageSize(imageLists[LVSIL_SMALL]);
                    sm->Draw(&dc, it.image, CPoint(icon.left(), cell.top() + (cell.height() - s.cy) / 2),
                             (showSel ? ILD_BLEND50 : ILD_NORMAL) | (it.state & LVIS_OVERLAYMASK));
                }
                if (showSel) {
                    CRect sr(ToRECT(full ? QRect(label.left(), cell.top(), cell.right() + 1 - label.left(), cell.height()) : label));
                    if (!full) {
                        // Without full-row selection the mark is as wide as the text and 4 pixels
                        // more, but not wider than the label.
                        const int tw = TextWidth(Text(item, 0)) + 4;
                        sr.right = std::min<LONG>(sr.right, sr.left + tw);
                    }
                    dc.FillSolidRect(&sr, selBk);
                }
                textRect = label.adjusted(2, 0, -2, 0);
            } else if (showSel && full) {
                // Fills over the cell's own background, so the selection colour wins over a custom
                // one.
                dc.FillSolidRect(&cr, selBk);
            }
            const bool selectedText = showSel && (full || c == 0);
            dc.SetTextColor(selectedText ? selText : cellText);
            dc.SetBkMode(TRANSPARENT);
            const int fmt = header && c < ColumnCount() ? header->items[static_cast<size_t>(c)].fmt : HDF_LEFT;
            // The first column is left-aligned whatever its header says.
            const UINT align = c == 0 ? DT_LEFT
                               : (fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT
                               : (fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER : DT_LEFT;
            CRect tr(ToRECT(textRect));
            if (tr.right > tr.left)
                dc.DrawText(Text(item, c), &tr, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            if (lvExStyle & LVS_EX_GRIDLINES) {
                // The lines lie on the cell's last pixel column and row, since QRect's right and
                // bottom are inside it; they take no extra room.
                dc.FillSolidRect(cell.right(), cell.top(), 1, cell.height(), GetSysColor(COLOR_3DLIGHT));
                dc.FillSolidRect(cell.left(), cell.bottom(), cell.width(), 1, GetSysColor(COLOR_3DLIGHT));
            }
        }
        if (subFlags & CDRF_NOTIFYPOSTPAINT) {
            cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT | CDDS_SUBITEM;
            NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
            if (!ImplOf(h))
                return;
        }
    }
    // Drawn after the cells, because their backgrounds would cover it.
    if ((it.state & LVIS_FOCUSED) && listFocused) {
        CRect fr(ToRECT(full ? ItemRect(item, LVIR_SELECTBOUNDS) : ItemRect(item, LVIR_LABEL)));
        dc.SetTextColor(RGB(0, 0, 0));
        dc.SetBkColor(RGB(255, 255, 255));
        dc.DrawFocusRect(&fr);
    }
    if (itemFlags & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
        cd.iSubItem = 0;
        cd.nmcd.rc = ToRECT(bounds);
        NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
    }
}

void ListViewImpl::Paint(QPainter& painter)
{
    // Messages that change items just mark the layout as old; here it is brought up to date before
    // rows is used.
    EnsureLayout();
    std::unique_ptr<CDC> dc = gdi::CreatePainterDC(&painter, widget, wnd);
    dc->SelectObject(reinterpret_cast<HGDIOBJ>(Send(WM_GETFONT)));
    const QRect client = ClientArea();
    const int hh = HeaderHeight();
    // Keeps rows that are scrolled halfway under the header from being drawn over it.
    dc->IntersectClipRect(0, hh, client.width(), client.height());
    CRect all(0, hh, client.width(), client.height());
    dc->FillSolidRect(&all, bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : bk);
    const HWND h = hwnd;
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc->m_hDC;
    cd.nmcd.rc = ToRECT(client);
    // The answer decides how much the parent is asked later: per item, after the painting, or not
    // at all.
    LRESULT listFlags = NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
    if (!ImplOf(h) || (listFlags & CDRF_SKIPDEFAULT))
        return;
    for (const Row& r : rows) {
        const int top = hh + r.top - ScrollY();
        // Rows outside the area between header and bottom edge are skipped.
        if (top + r.height <= hh || top >= client.height())
            continue;
        if (r.item < 0) {
            PaintGroupCaption(*dc, r);
            continue;
        }
        cd.nmcd.hdc = dc->m_hDC;
        PaintItem(*dc, cd, r.item, listFlags);
        // Each row may have called the parent, which may have destroyed the list; then no member
        // may be used any more.
        if (!ImplOf(h))
            return;
    }
    if (listFlags & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        cd.nmcd.rc = ToRECT(client);
        NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
    }
}

// The list view's message switch. Messages that change data mark the layout as old and ask for a
// repaint; messages that need positions call EnsureLayout first. Several changes in a row thus
// cost one layout.
LRESULT ListViewImpl::ClassProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        if (paintPainter)
            Paint(*paintPainter);
        return 0;
    case WM_SIZE:
        Relayout();
        return 0;
    case WM_SETFONT: {
        const LRESULT r = CWndImpl::ClassProc(message, wParam, lParam);
        if (header)
            header->ClassProc(WM_SETFONT, wParam, 0);
        // A new font may need another row height, so the owner is asked again in the layout that
        // follows.
        ownerRowHeight = 0;
        Relayout();
        return r;
    }
    case WM_GETDLGCODE:
        // Claims arrows and characters, which the dialog would otherwise use to move between
        // controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        if (widget)
            widget->update();
        NMHDR nm{};
        NotifyParent(&nm, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        Click(message, wParam, PointOf(lParam));
        return 0;
    case WM_KEYDOWN:
        KeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        // Three rows for each notch, upwards for a positive turn. A turn smaller than WHEEL_DELTA
        // divides to 0 and does not scroll.
        if (vbar && vbar->isVisible())
            vbar->setValue(vbar->value() - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3 * RowHeight());
        return 0;
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // Only notifications from the list's own header are handled here.
        if (!nm || !header || nm->hwndFrom != header->hwnd)
            return 0;
        const HWND h = hwnd;
        if (nm->code == HDN_ITEMCHANGED || nm->code == HDN_ENDTRACK || nm->code == HDN_TRACK) {
            layoutDirty = true;
            widget->update();
        }
        if (nm->code == HDN_DIVIDERDBLCLICK) {
            auto* nh = reinterpret_cast<NMHEADER*>(nm);
            // A double click on a divider fits the column to its contents and its title.
            ClassProc(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nh->iItem), LVSCW_AUTOSIZE_USEHEADER);
        }
        if (nm->code == HDN_ITEMCLICK) {
            auto* nh = reinterpret_cast<NMHEADER*>(nm);
            NMLISTVIEW lv{};
            lv.iItem = -1;
            // The column clicked travels in iSubItem; iItem is -1 because no item is involved.
            lv.iSubItem = nh->iItem;
            NotifyParent(&lv.hdr, LVN_COLUMNCLICK);
        }
        // The header's notifications reach the list's parent as they are.
        if (!ImplOf(h))
            return 0;
        // The list's own translation comes first, then the original goes on, and the parent's
        // answer returns to the header. In this way the parent can refuse a drag or a change of
        // width.
        CWnd* target = wnd ? wnd->GetNotifyTarget() : nullptr;
        return target && target->m_hWnd ? ::SendMessage(target->m_hWnd, WM_NOTIFY, wParam, lParam) : 0;
    }
    // Columns.
    case LVM_INSERTCOLUMN: {
        auto* col = reinterpret_cast<const LVCOLUMN*>(lParam);
        if (!col || !header)
            return -1;
        HDITEM hdi{};
        hdi.mask = HDI_FORMAT | HDI_WIDTH;
        // The alignment bits have the same values in both sets, so they are copied without a
        // table.
        hdi.fmt = HDF_STRING | ((col->mask & LVCF_FMT) ? (col->fmt & LVCFMT_JUSTIFYMASK) : HDF_LEFT);
        // A column inserted without a width gets 100 pixels.
        hdi.cxy = (col->mask & LVCF_WIDTH) ? col->cx : 100;
        if (col->mask & LVCF_TEXT) {
            hdi.mask |= HDI_TEXT;
            hdi.pszText = col->pszText;
        }
        if (col->mask & LVCF_IMAGE) {
            hdi.mask |= HDI_IMAGE;
            hdi.iImage = col->iImage;
            hdi.fmt |= HDF_IMAGE;
        }
        // The header stores the column and may correct its position, so the returned index is used
        // from here on.
        const int at = static_cast<int>(header->ClassProc(HDM_INSERTITEM, wParam, reinterpret_cast<LPARAM>(&hdi)));
        if (at < 0)
            return -1;
        if (at == 0 && header->items.size() > 1) {
            // Sub-item texts follow their column.
            for (Item& it : items)
                if (!it.texts.empty())
                    it.texts.insert(it.texts.begin() + 1, CString());
        } else {
            // Items with fewer texts need no entry, since missing cells read as empty.
            for (Item& it : items)
                if (static_cast<int>(it.texts.size()) > at)
                    it.texts.insert(it.texts.begin() + at, CString());
        }
        layoutDirty = true;
        widget->update();
        return at;
    }
    case LVM_DELETECOLUMN: {
        const int col = static_cast<int>(wParam);
        if (!header || col < 0 || col >= ColumnCount())
            return FALSE;
        header->ClassProc(HDM_DELETEITEM, wParam, 0);
        // The texts to the right move down by one with their columns.
        for (Item& it : items)
            if (col < static_cast<int>(it.texts.size()))
                it.texts.erase(it.texts.begin() + col);
        layoutDirty = true;
        widget->update();
        return TRUE;
    }
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN: {
        auto* col = reinterpret_cast<LVCOLUMN*>(lParam);
        const int c = static_cast<int>(wParam);
        if (!col || !header || c < 0 || c >= ColumnCount())
            return FALSE;
        HeaderImpl::Item& hi = header->items[static_cast<size_t>(c)];
        if (message == LVM_GETCOLUMN) {
            if (col->mask & LVCF_FMT)
                col->fmt = hi.fmt & LVCFMT_JUSTIFYMASK;
            if (col->mask & LVCF_WIDTH)
                col->cx = hi.width;
            if (col->mask & LVCF_TEXT)
                CopyText(hi.text, col->pszText, col->cchTextMax);
            if (col->mask & LVCF_SUBITEM)
                col->iSubItem = c;
            if (col->mask & LVCF_IMAGE)
                col->iImage = hi.image;
            if (col->mask & LVCF_ORDER)
                col->iOrder = c;
            return TRUE;
        }
        HDITEM hdi{};
        if (col->mask & LVCF_FMT) {
            hdi.mask |= HDI_FORMAT;
            // Replaces the alignment alone and keeps the other format bits, such as the one for an
            // image.
            hdi.fmt = (hi.fmt & ~HDF_JUSTIFYMASK) | (col->fmt & LVCFMT_JUSTIFYMASK);
        }
        if (col->mask & LVCF_WIDTH) {
            hdi.mask |= HDI_WIDTH;
            hdi.cxy = col->cx;
        }
        if (col->mask & LVCF_TEXT) {
            hdi.mask |= HDI_TEXT;
            hdi.pszText = col->pszText;
        }
        if (col->mask & LVCF_IMAGE) {
            hdi.mask |= HDI_IMAGE;
            hdi.iImage = col->iImage;
        }
        header->ClassProc(HDM_SETITEM, wParam, reinterpret_cast<LPARAM>(&hdi));
        layoutDirty = true;
        widget->update();
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        return ColumnWidth(static_cast<int>(wParam));
    case LVM_SETCOLUMNWIDTH: {
        const int c = static_cast<int>(wParam);
        if (c < 0 || c >= ColumnCount())
            return FALSE;
        // The width is in the low 16 bits and signed: 0xFFFF is read as -1, the request to
        // measure.
        int w = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        if (w == LVSCW_AUTOSIZE || w == LVSCW_AUTOSIZE_USEHEADER) {
            int widest = 0;
            for (int i = 0; i < static_cast<int>(items.size()); ++i)
                widest = std::max(widest, TextWidth(Text(i, c)));
            // Room for the 6 pixels that PaintItem leaves free on each side of a cell's text.
            widest += 12;
            if (c == 0)
                widest += StateImageWidth() + SmallImageWidth();
            if (w == LVSCW_AUTOSIZE_USEHEADER) {
                widest = std::max(widest, TextWidth(header->items[static_cast<size_t>(c)].text) + 12);
                if (c == ColumnCount() - 1)
                    widest = std::max(widest, ClientArea().width() - ColumnLeft(c) - ScrollX());
            }
            w = widest;
        }
        HDITEM hdi{};
        hdi.mask = HDI_WIDTH;
        hdi.cxy = std::max(0, w);
        // Goes through the header, which notifies the parent and may have the change refused.
        header->ClassProc(HDM_SETITEM, wParam, reinterpret_cast<LPARAM>(&hdi));
        layoutDirty = true;
        widget->update();
        return TRUE;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(header ? header->hwnd : nullptr);
    // Items.
    case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(items.size());
    case LVM_INSERTITEM:
        return Insert(reinterpret_cast<const LVITEM*>(lParam));
    case LVM_DELETEITEM:
        return Delete(static_cast<int>(wParam)) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS: {
        const HWND h = hwnd;
        NMLISTVIEW nm{};
        nm.iItem = -1;
        // A non-zero answer means that the parent needs no LVN_DELETEITEM for each item.
        const bool quiet = NotifyParent(&nm.hdr, LVN_DELETEALLITEMS) != 0;
        if (!ImplOf(h))
            return FALSE;
        if (!quiet) {
            while (!items.empty())
                if (!Delete(static_cast<int>(items.size()) - 1))
                    break;
        }
        // Empties the list in one step when quiet; otherwise it takes what a handler may have
        // added or left.
        items.clear();
        focus = mark = -1;
        layoutDirty = true;
        widget->update();
        return TRUE;
    }
    case LVM_GETITEM: {
        auto* lvi = reinterpret_cast<LVITEM*>(lParam);
        if (!lvi || lvi->iItem < 0 || lvi->iItem >= static_cast<int>(items.size()))
            return FALSE;
        const Item& it = items[static_cast<size_t>(lvi->iItem)];
        if (lvi->mask & LVIF_TEXT)
            CopyText(Text(lvi->iItem, lvi->iSubItem), lvi->pszText, lvi->cchTextMax);
        if (lvi->mask & LVIF_IMAGE)
            lvi->iImage = it.image;
        if (lvi->mask & LVIF_PARAM)
            lvi->lParam = it.lParam;
        // Bits outside the caller's mask come back as 0.
        if (lvi->mask & LVIF_STATE)
            lvi->state = it.state & lvi->stateMask;
        if (lvi->mask & LVIF_INDENT)
            lvi->iIndent = it.indent;
        if (lvi->mask & LVIF_GROUPID)
            lvi->iGroupId = it.groupId;
        return TRUE;
    }
    case LVM_SETITEM: {
        auto* lvi = reinterpret_cast<const LVITEM*>(lParam);
        if (!lvi || lvi->iItem < 0 || lvi->iItem >= static_cast<int>(items.size()) || lvi->iSubItem < 0)
            return FALSE;
        Item& it = items[static_cast<size_t>(lvi->iItem)];
        if (lvi->mask & LVIF_TEXT) {
            // Texts grow on demand: setting cell 3 of an item with one text adds empty entries for
            // cells 1 and 2.
            if (static_cast<int>(it.texts.size()) <= lvi->iSubItem)
                it.texts.resize(static_cast<size_t>(lvi->iSubItem) + 1);
            it.texts[static_cast<size_t>(lvi->iSubItem)] = lvi->pszText && lvi->pszText != LPSTR_TEXTCALLBACK ? lvi->pszText : "";
        }
        // These fields belong to the whole item, so a request for another column leaves them
        // alone.
        if (lvi->iSubItem == 0) {
            if (lvi->mask & LVIF_IMAGE)
                it.image = lvi->iImage;
            if (lvi->mask & LVIF_PARAM)
                it.lParam = lvi->lParam;
            if (lvi->mask & LVIF_INDENT)
                it.indent = lvi->iIndent;
            if (lvi->mask & LVIF_GROUPID) {
                it.groupId = lvi->iGroupId;
                layoutDirty = true;
            }
        }
        widget->update();
        // The state comes last, because SetState calls the parent, which may change the items.
        if (lvi->mask & LVIF_STATE)
            return SetState(lvi->iItem, lvi->state, lvi->stateMask) ? TRUE : FALSE;
        return TRUE;
    }
    case LVM_SETITEMTEXT: {
        auto* lvi = reinterpret_cast<LVITEM*>(lParam);
        if (!lvi)
            return FALSE;
        // Works on a copy, as this message takes the index from wParam and looks at the text
        // alone, whatever the caller left in mask.
        LVITEM copy = *lvi;
        copy.iItem = static_cast<int>(wParam);
        copy.mask = LVIF_TEXT;
        return ClassProc(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&copy));
    }
    case LVM_GETITEMTEXT: {
        auto* lvi = reinterpret_cast<LVITEM*>(lParam);
        if (!lvi)
            return 0;
        return CopyText(Text(static_cast<int>(wParam), lvi->iSubItem), lvi->pszText, lvi->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
        auto* lvi = reinterpret_cast<LVITEM*>(lParam);
        if (!lvi)
            return FALSE;
        const int i = static_cast<int>(static_cast<LONG_PTR>(wParam));
        // Index -1 applies the change to every item, as "select all" does.
        if (i == -1) {
            bool ok = true;
            for (int k = 0; k < static_cast<int>(items.size()); ++k)
                ok = SetState(k, lvi->state, lvi->stateMask) && ok;
            return ok ? TRUE : FALSE;
        }
        return SetState(i, lvi->state, lvi->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE: {
        const int i = static_cast<int>(wParam);
        if (i < 0 || i >= static_cast<int>(items.size()))
            return 0;
        return items[static_cast<size_t>(i)].state & static_cast<UINT>(lParam);
    }
    case LVM_GETNEXTITEM: {
        const int start = static_cast<int>(static_cast<LONG_PTR>(wParam));
        const UINT flags = static_cast<UINT>(lParam);
        const int n = static_cast<int>(items.size());
        if (flags & LVNI_ABOVE)
            return start > 0 && start < n ? start - 1 : -1;
        UINT need = 0;
        if (flags & LVNI_SELECTED)
            need |= LVIS_SELECTED;
        if (flags & LVNI_FOCUSED)
            need |= LVIS_FOCUSED;
        if (flags & LVNI_CUT)
            need |= LVIS_CUT;
        if (flags & LVNI_DROPHILITED)
            need |= LVIS_DROPHILITED;
        // The search starts behind the given item, so -1 starts at the first. All requested flags
        // must be set together; with none requested the next item is the answer.
        for (int i = std::max(start + 1, 0); i < n; ++i)
            if ((items[static_cast<size_t>(i)].state & need) == need)
                return i;
        return -1;
    }
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(items.begin(), items.end(), [](const Item& it) { return (it.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK:
        return mark;
    case LVM_SETSELECTIONMARK: {
        const int old = mark;
        mark = static_cast<int>(lParam);
        return old;
    }
    case LVM_FINDITEM: {
        auto* fi = reinterpret_cast<const LVFINDINFO*>(lParam);
        if (!fi)
            return -1;
        const int n = static_cast<int>(items.size());
        const int start = static_cast<int>(static_cast<LONG_PTR>(wParam));
        for (int k = 0; k < n; ++k) {
            // Begins behind start and, with LVFI_WRAP, goes round once: 5 items from 3 are tried
            // as 4, 0, 1, 2, 3.
            const int i = start + 1 + k;
            if (i >= n && !(fi->flags & LVFI_WRAP))
                break;
            const int idx = i % n;
            const Item& it = items[static_cast<size_t>(idx)];
            if ((fi->flags & LVFI_PARAM) && it.lParam == fi->lParam)
                return idx;
            if ((fi->flags & (LVFI_STRING | LVFI_PARTIAL)) && fi->psz) {
                const CString t = Text(idx, 0);
                const CString want(fi->psz);
                // A partial search compares the beginning of the text; both forms ignore case.
                if ((fi->flags & LVFI_PARTIAL) ? t.Left(want.GetLength()).CompareNoCase(want) == 0 : t.CompareNoCase(want) == 0)
                    return idx;
            }
        }
        return -1;
    }
    case LVM_SORTITEMS: {
        auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
        if (!compare)
            return FALSE;
        const LPARAM data = static_cast<LPARAM>(wParam);
        // Items that compare equal keep their order, so sorting by one column and then by another
        // keeps the first order among equals.
        std::stable_sort(items.begin(), items.end(),
                         [&](const Item& a, const Item& b) { return compare(a.lParam, b.lParam, data) < 0; });
        // Items carry their flags along, but focus is an index and has to be found again.
        focus = -1;
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            if (items[static_cast<size_t>(i)].state & LVIS_FOCUSED)
                focus = i;
        layoutDirty = true;
        widget->update();
        return TRUE;
    }
    // Geometry.
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        EnsureLayout();
        if (!r || !RowOfItem(static_cast<int>(wParam)))
            return FALSE;
        // On entry left holds the LVIR code of the wanted part; it is read before the result
        // overwrites the rectangle.
        const QRect q = ItemRect(static_cast<int>(wParam), r->left);
        *r = ToRECT(q);
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        EnsureLayout();
        // On entry top holds the column and left the part. Column 0 is accepted even in a list
        // without columns.
        if (!r || !RowOfItem(static_cast<int>(wParam)) || r->top < 0 || (r->top > 0 && r->top >= ColumnCount()))
            return FALSE;
        const QRect q = SubItemRect(static_cast<int>(wParam), r->top, r->left);
        *r = ToRECT(q);
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        EnsureLayout();
        return info ? HitTest(info) : -1;
    }
    case LVM_ENSUREVISIBLE:
        EnsureVisible(static_cast<int>(wParam));
        return TRUE;
    case LVM_SCROLL:
        EnsureLayout();
        // Distances are in pixels, lParam down and wParam to the right; the bars keep the result
        // within their ranges.
        if (vbar->isVisible())
            vbar->setValue(vbar->value() + static_cast<int>(lParam));
        if (hbar->isVisible())
            hbar->setValue(hbar->value() + static_cast<int>(wParam));
        return TRUE;
    case LVM_GETTOPINDEX:
        EnsureLayout();
        return TopIndex();
    case LVM_GETCOUNTPERPAGE:
        EnsureLayout();
        return CountPerPage();
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        widget->update();
        return TRUE;
    case LVM_GETSTRINGWIDTH:
        return TextWidth(CString(reinterpret_cast<LPCTSTR>(lParam) ? reinterpret_cast<LPCTSTR>(lParam) : ""));
    case LVM_GETVIEWRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return FALSE;
        EnsureLayout();
        // Height of all rows without the header, taken from the end of the last one.
        const int h = rows.empty() ? 0 : rows.back().top + rows.back().height;
        *r = RECT{0, 0, header ? header->TotalWidth() : 0, h};
        return TRUE;
    }
    // Looks.
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = lvExStyle;
        // A mask of 0 means that all styles are replaced. Otherwise bits outside the mask keep
        // their value.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        lvExStyle = (lvExStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        // Acts on the change alone, so setting the style again does not replace an image list that
        // the program has set since.
        if ((lvExStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
            MakeCheckImages();
        else if (!(lvExStyle & LVS_EX_CHECKBOXES) && (old & LVS_EX_CHECKBOXES) && checkImages
                 && imageLists[LVSIL_STATE] == checkImages->GetSafeHandle())
            imageLists[LVSIL_STATE] = nullptr;
        layoutDirty = true;
        widget->update();
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return lvExStyle;
    case LVM_SETIMAGELIST: {
        const int kind = static_cast<int>(wParam);
        if (kind < 0 || kind > 2)
            return 0;
        const auto old = reinterpret_cast<LRESULT>(imageLists[kind]);
        imageLists[kind] = reinterpret_cast<HIMAGELIST>(lParam);
        // Image sizes go into the row height and the place of the label, so the layout must be
        // made again.
        layoutDirty = true;
        widget->update();
        return old;
    }
    case LVM_GETIMAGELIST: {
        const int kind = static_cast<int>(wParam);
        return kind < 0 || kind > 2 ? 0 : reinterpret_cast<LRESULT>(imageLists[kind]);
    }
    case LVM_GETBKCOLOR:
        return bk;
    case LVM_SETBKCOLOR:
        bk = static_cast<COLORREF>(lParam);
        widget->update();
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return text;
    case LVM_SETTEXTCOLOR:
        text = static_cast<COLORREF>(lParam);
        widget->update();
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return textBk;
    case LVM_SETTEXTBKCOLOR:
        textBk = static_cast<COLORREF>(lParam);
        widget->update();
        return TRUE;
    // Groups.
    case LVM_ENABLEGROUPVIEW: {
        const bool on = wParam != 0;
        if (on == groupView)
            return 0;
        groupView = on;
        layoutDirty = true;
        widget->update();
        return 1;
    }
    case LVM_ISGROUPVIEWENABLED:
        return groupView ? TRUE : FALSE;
    case LVM_INSERTGROUP: {
        auto* g = reinterpret_cast<const LVGROUP*>(lParam);
        if (!g || !(g->mask & LVGF_GROUPID))
            return -1;
        // Numbers are unique: a second group with the same one is refused with -1, as items find
        // their group by it.
        for (const Group& x : groups)
            if (x.id == g->iGroupId)
                return -1;
        Group ng;
        ng.id = g->iGroupId;
        if ((g->mask & LVGF_HEADER) && g->pszHeader)
            ng.header = g->pszHeader;
        if (g->mask & LVGF_STATE)
            ng.state = g->state & g->stateMask;
        if (g->mask & LVGF_ALIGN)
            ng.align = g->uAlign;
        const int at = static_cast<int>(static_cast<LONG_PTR>(wParam));
        // A negative position or one past the end appends the group.
        const int pos = at < 0 || at > static_cast<int>(groups.size()) ? static_cast<int>(groups.size()) : at;
        groups.insert(groups.begin() + pos, ng);
        layoutDirty = true;
        widget->update();
        return pos;
    }
    case LVM_SETGROUPINFO:
    case LVM_GETGROUPINFO: {
        auto* g = reinterpret_cast<LVGROUP*>(lParam);
        const int gid = static_cast<int>(wParam);
        for (Group& x : groups) {
            // One loop serves both messages. An unknown number or a missing record leaves it
            // without a match and gives -1.
            if (x.id != gid || !g)
                continue;
            if (message == LVM_GETGROUPINFO) {
                if (g->mask & LVGF_HEADER)
                    CopyText(x.header, g->pszHeader, g->cchHeader);
                if (g->mask & LVGF_STATE)
                    g->state = x.state & g->stateMask;
                if (g->mask & LVGF_ALIGN)
                    g->uAlign = x.align;
                if (g->mask & LVGF_GROUPID)
                    g->iGroupId = x.id;
            } else {
                if ((g->mask & LVGF_HEADER) && g->pszHeader)
                    x.header = g->pszHeader;
                if (g->mask & LVGF_STATE)
                    x.state = (x.state & ~g->stateMask) | (g->state & g->stateMask);
                if (g->mask & LVGF_ALIGN)
                    x.align = g->uAlign;
                layoutDirty = true;
                widget->update();
            }
            return gid;
        }
        return -1;
    }
    case LVM_REMOVEGROUP: {
        const int gid = static_cast<int>(wParam);
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i].id == gid) {
                // Items keep the number of the removed group. In group view they lose their rows
                // until a group with that number exists again.
                groups.erase(groups.begin() + static_cast<long>(i));
                layoutDirty = true;
                widget->update();
                return static_cast<LRESULT>(i);
            }
        return -1;
    }
    case LVM_REMOVEALLGROUPS:
        groups.clear();
        layoutDirty = true;
        widget->update();
        return 0;
    case LVM_HASGROUP:
        return std::any_of(groups.begin(), groups.end(), [&](const Group& g) { return g.id == static_cast<int>(wParam); });
    case LVM_GETGROUPCOUNT:
        return static_cast<LRESULT>(groups.size());
    default:
        return CWndImpl::ClassProc(message, wParam, lParam);
    }
}

// Defined in the files named beside them and declared here for the one call below.
void RegisterScrollBarClass();   // ScrollBar.cpp
void RegisterDateControls();     // DateTimeCtrls.cpp

// Ties each class name to its maker, and has to run before the first window of these classes is
// made. A list view needs the header class as well, since it creates its header by name.
void RegisterCommonControls()
{
    RegisterScrollBarClass();
    RegisterDateControls();
    RegisterWndClass(WC_LISTVIEW, &ListViewImpl::Make);
    RegisterWndClass(WC_HEADER, &HeaderImpl::Make);
    RegisterWndClass(TOOLTIPS_CLASS, &MakeToolTipImpl);
    RegisterWndClass(WC_TABCONTROL, &MakeTabImpl);
    RegisterWndClass("SysTreeView32", &MakeTreeViewImpl);
}
