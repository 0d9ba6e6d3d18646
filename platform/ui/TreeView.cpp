// The tree view window class and the members of CTreeCtrl.
#include "ui/TreeCtrl.h"

#include "ui/DC_p.h"
#include "ui/SysUi.h"
#include "ui/Wnd_p.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// Implements the tree window: a tree of Node objects, their layout in rows, painting, mouse and
// keyboard, and the CTreeCtrl members that reach it through messages. TreeViewImpl::ClassProc
// receives both input and TVM_ messages; edits change the nodes and then call Changed, which
// rebuilds the flat list rows that painting, hit-testing and scrolling work on. Handles are item
// numbers looked up in byId. Notifications run the parent's code, which may delete items or the
// window itself, so much of the code looks the window or the node up again after sending one.
class TreeViewWidget : public PaintedWidget
{
public:
    explicit TreeViewWidget(QWidget* parent) : PaintedWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(false);
        setMouseTracking(true);
    }
};

// QRect::right() is left plus width minus one, while RECT's right is exclusive, so the edges are
// computed from the size: a QRect at 0 with width 10 gives right 10 and not 9.
RECT ToRECT(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
// The macros keep the sign, which matters for points to the left of or above the client area.
QPoint PointOf(LPARAM l) { return QPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)); }

// Zero by zero when there is no list; RowHeight and IconWidth rely on that to leave out the icon.
CSize ImageSize(HIMAGELIST h)
{
    int cx = 0, cy = 0;
    if (CImageList* list = CImageList::FromHandle(h); h && list)
        list->GetIconSize(&cx, &cy);
    return CSize(cx, cy);
}

// Copies as much as fits, terminates it and returns the number of characters copied: "folder" into
// a buffer of 5 gives "fold" and 4. A null buffer or a size of 0 or less writes nothing.
LRESULT CopyText(const CString& s, LPTSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const int n = std::min(size - 1, s.GetLength());
    std::memcpy(buffer, s.GetString(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

// One item. A parent owns its children through unique_ptr, so a node keeps its address while the
// vector grows or shifts, and the raw pointers in byId, rows, caret and the like stay valid until
// the node itself is erased.
struct Node
{
    // The number behind the item's handle; 0 stays with the invisible root.
    std::uintptr_t id = 0;
    CString text;
    int image = 0;
    int selectedImage = 0;
    // TVIS_ bits, with the state image number in bits 12 to 15.
    UINT state = 0;
    LPARAM lParam = 0;
    int children = 0;                    // TVIF_CHILDREN: 1 shows a button without children
    // Never null for an inserted item: a top-level item points to TreeViewImpl::root, which is why
    // walks up the tree stop there.
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> kids;
};

// The handle carries the number and not the node's address, so a handle kept after its item was
// deleted is just not found.
HTREEITEM HandleOf(const Node* n) { return n ? reinterpret_cast<HTREEITEM>(n->id) : nullptr; }

} // namespace

// State and behaviour of one tree window. The nodes under root are the truth; rows, top and the
// scroll bar follow from them in Relayout.
struct TreeViewImpl : CWndImpl
{
    Node root;                           // the invisible parent of the root items
    // Finds a node by the number in its handle. Insert adds to it and Forget removes; root is not
    // in it, so its size is the item count.
    std::map<std::uintptr_t, Node*> byId;
    // Numbers only go up and are not given out again after a deletion. They start at 1 because 0
    // is the null handle.
    std::uintptr_t nextId = 1;
    Node* caret = nullptr;
    Node* dropHilite = nullptr;
    std::vector<Node*> rows;             // the shown items, top to bottom
    int top = 0;                         // first row shown
    int indent = 19;
    // Indexed by the TVSIL_ kinds. Only the handles are kept here; the lists belong to whoever set
    // them.
    HIMAGELIST imageLists[3] = {nullptr, nullptr, nullptr};
    // CLR_NONE stands for the system's window colours, which are asked for at each painting.
    COLORREF bk = CLR_NONE, textColour = CLR_NONE;
    QScrollBar* vbar = nullptr;
    // Set when rows no longer matches the nodes; code that reads rows first calls Relayout if it
    // is set.
    bool rowsDirty = true;
    // Drag detection: the item pressed with the left button and where.
    Node* pressed = nullptr;
    QPoint pressPoint;
    bool pressRight = false;

    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        auto* impl = new TreeViewImpl;
        impl->style = style;
        impl->widget = new TreeViewWidget(parent);
        // A child of the tree widget, so it is destroyed with it. It starts hidden, and Relayout
        // decides when it is needed.
        impl->vbar = new QScrollBar(Qt::Vertical, impl->widget);
        impl->vbar->hide();
        return impl;
    }

    void Created() override
    {
        widget->setFont(WindowQFont(this));
        const HWND h = hwnd;
        // The handler runs when the user moves the bar. It holds the window handle and looks the
        // object up again, so it does not depend on this staying alive.
        QObject::connect(vbar, &QScrollBar::valueChanged, vbar, [h](int v) {
            if (auto* self = dynamic_cast<TreeViewImpl*>(ImplOf(h))) {
                self->top = v;
                self->widget->update();
            }
        });
        vbar->setFixedWidth(GetSystemMetrics(SM_CXVSCROLL));
        Relayout();
    }

    void StyleChanged() override
    {
        rowsDirty = true;
        Relayout();
    }

    // The widget without the scroll bar's strip, in client coordinates. Rows, hit-testing and
    // painting use this width, so a visible bar narrows all of them alike.
    QRect ClientArea() const override
    {
        if (!widget)
            return QRect();
        int w = widget->width();
        if (vbar && vbar->isVisible())
            w -= vbar->width();
        return QRect(0, 0, std::max(0, w), widget->height());
    }

    // The node for a handle, or null. Null and TVI_ROOT both give null as well, so a caller for
    // which the root has a meaning must test for it itself.
    Node* Find(HTREEITEM h) const
    {
        if (!h || h == TVI_ROOT)
            return nullptr;
        auto it = byId.find(reinterpret_cast<std::uintptr_t>(h));
        return it == byId.end() ? nullptr : it->second;
    }

    // The largest of the font height plus 3, the icon height plus 1, and 16. With a font of 15 and
    // icons of 16 that is the largest of 18, 17 and 16, so 18. One height for all rows lets
    // positions be found by plain multiplication and division.
    int RowHeight() const
    {
        int h = QFontMetrics(widget->font()).height() + 3;
        h = std::max(h, static_cast<int>(ImageSize(imageLists[TVSIL_NORMAL]).cy) + 1);
        return std::max(h, 16);
    }
    // Counts whole rows only: 100 pixels at 18 a row give 5, and the rest may show part of a
    // sixth. It can be 0, so scrolling code raises it to at least 1.
    int VisibleCount() const { return std::max(0, ClientArea().height() / RowHeight()); }

    bool Expanded(const Node* n) const { return (n->state & TVIS_EXPANDED) != 0; }
    // True also for an item that only announces children. Its owner can then insert them when
    // TVN_ITEMEXPANDING arrives.
    bool HasChildren(const Node* n) const { return !n->kids.empty() || n->children > 0; }
    // Depth below the invisible root: 0 for a top-level item, 1 for its children.
    int Level(const Node* n) const
    {
        int l = 0;
        for (const Node* p = n->parent; p && p != &root; p = p->parent)
            ++l;
        return l;
    }
    bool Shown(const Node* n) const
    {
        for (const Node* p = n->parent; p && p != &root; p = p->parent)
            if (!Expanded(p))
                return false;
        return true;
    }

    // Appends the items in display order, each before its children, and goes down only into
    // expanded ones. It does not clear rows first; Relayout does.
    void CollectRows(Node* n)
    {
        for (auto& k : n->kids) {
            rows.push_back(k.get());
            if (Expanded(k.get()))
                CollectRows(k.get());
        }
    }

    // Rebuilds rows from the nodes, brings top back into range and fits the scroll bar. Call it
    // after anything that changes the set of items, the row height or the widget's size.
    void Relayout()
    {
        if (!widget)
            return;
        rows.clear();
        CollectRows(&root);
        rowsDirty = false;
        // At least 1, so a very low window still has a page of one row.
        const int visible = std::max(1, widget->height() / RowHeight());
        const bool needV = !(style & TVS_NOSCROLL) && static_cast<int>(rows.size()) > visible;
        // The largest first row that still fills the window: 10 rows with 4 visible give 6, so a
        // top of 8 left from a longer tree comes back to 6.
        const int maxTop = std::max(0, static_cast<int>(rows.size()) - visible);
        top = std::clamp(top, 0, maxTop);
        vbar->setVisible(needV);
        if (needV) {
            const int sbw = GetSystemMetrics(SM_CXVSCROLL);
            vbar->setGeometry(widget->width() - sbw, 0, sbw, widget->height());
            // Setting the range or the value would otherwise emit valueChanged, whose handler
            // writes top in the middle of the layout.
            const QSignalBlocker block(vbar);
            vbar->setRange(0, maxTop);
            vbar->setPageStep(visible);
            vbar->setSingleStep(1);
            vbar->setValue(top);
        } else {
            // Without a bar the list starts at its first row.
            top = 0;
        }
        widget->update();
    }
    // The one call to make after an edit to the nodes: it marks rows as stale, rebuilds them and
    // repaints.
    void Changed()
    {
        rowsDirty = true;
        Relayout();
    }

    // The item's index in rows, or -1 when it lies under a collapsed parent. It is a linear
    // search, so its cost grows with the number of shown items.
    int RowOf(const Node* n) const
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == n)
                return static_cast<int>(i);
        return -1;
    }

    // Left edge of the item's button column and of its icon.
    int ButtonLeft(const Node* n) const
    {
        const int atRoot = (style & (TVS_LINESATROOT)) && (style & (TVS_HASLINES | TVS_HASBUTTONS)) ? 1 : 0;
        // With an indent of 19, a top-level item has its column at 0 with lines at the root and at
        // -19 without them; an item at level 2 with them has it at 38. A negative result means the
        // item has no button column, and the callers test for that.
        return (Level(n) + atRoot - 1) * indent;
    }
    // The check box column (TVS_CHECKBOXES) between the button column and the icon.
    int CheckWidth() const { return (style & TVS_CHECKBOXES) ? 16 : 0; }
    // A top-level item without lines at the root gets -19 + 19 = 0. With them and with check boxes
    // it is 0 + 19 + 16 = 35.
    int IconLeft(const Node* n) const { return ButtonLeft(n) + indent + CheckWidth(); }
    // The icon plus a gap of 3, or 0 without an image list, so that labels move left.
    int IconWidth() const
    {
        const CSize s = ImageSize(imageLists[TVSIL_NORMAL]);
        return s.cx > 0 ? s.cx + 3 : 0;
    }
    // Bold text is wider, so LabelRect must measure with the weight PaintItem draws with.
    QFont ItemFont(const Node* n) const
    {
        QFont f = widget->font();
        if (n->state & TVIS_BOLD)
            f.setBold(true);
        return f;
    }
    // The label's box for an item in the given row. The 6 extra pixels are 3 on each side,
    // matching the inset PaintItem gives the text. A row above top gets a negative position.
    QRect LabelRect(const Node* n, int row) const
    {
        const int x = IconLeft(n) + IconWidth();
        const int w = QFontMetrics(ItemFont(n)).horizontalAdvance(ToQString(n->text)) + 6;
        return QRect(x, (row - top) * RowHeight(), w, RowHeight());
    }

    // Tells which part of which item lies at a point. The tests run from left to right, and each
    // relies on the earlier ones having returned. The item is set for the space beside a label
    // too; it is null outside the client area and below the last row.
    UINT HitTest(QPoint p, Node** item) const
    {
        *item = nullptr;
        const QRect client = ClientArea();
        UINT flags = 0;
        if (p.y() < 0)
            flags |= TVHT_ABOVE;
        if (p.y() >= client.height())
            flags |= TVHT_BELOW;
        if (p.x() < 0)
            flags |= TVHT_TOLEFT;
        if (p.x() >= client.width())
            flags |= TVHT_TORIGHT;
        // Several bits may be set here, for instance above and to the left; a point outside never
        // names an item.
        if (flags)
            return flags;
        // With top 5 and 18 pixels a row, y 40 is row 5 + 2 = 7. Negative y was turned away above,
        // since the division would round it towards row 0.
        const int row = top + p.y() / RowHeight();
        if (row < 0 || row >= static_cast<int>(rows.size()))
            return TVHT_NOWHERE;
        Node* n = rows[static_cast<size_t>(row)];
        *item = n;
        const int bl = ButtonLeft(n), il = IconLeft(n);
        const QRect label = LabelRect(n, row);
        // Must come before the indent test, because the check box also lies to the left of the
        // icon.
        if (CheckWidth() && p.x() >= il - CheckWidth() && p.x() < il)
            return TVHT_ONITEMSTATEICON;
        if (p.x() < il) {
            // A negative column means there is no button to hit, even when the item has children.
            if ((style & TVS_HASBUTTONS) && HasChildren(n) && p.x() >= bl && bl >= 0)
                return TVHT_ONITEMBUTTON;
            return TVHT_ONITEMINDENT;
        }
        if (p.x() < label.left())
            return TVHT_ONITEMICON;
        // QRect::right() is the last pixel inside, hence the equal sign.
        if (p.x() <= label.right())
            return TVHT_ONITEMLABEL;
        return TVHT_ONITEMRIGHT;
    }

    // Describes an item for a notification. The text is left out as a null pointer; a handler can
    // ask for it with the handle.
    void FillItem(const Node* n, TVITEM& it) const
    {
        it.hItem = HandleOf(n);
        it.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
        it.state = n->state;
        it.stateMask = 0xFFFF;
        it.pszText = nullptr;
        it.cchTextMax = 0;
        it.iImage = n->image;
        it.iSelectedImage = n->selectedImage;
        it.cChildren = HasChildren(n) ? 1 : 0;
        it.lParam = n->lParam;
    }

    // Sends a TVN_ notification about one or two items and returns the parent's answer. A missing
    // item leaves its record zeroed, with a null handle. The parent's code runs inside this call,
    // so node pointers taken before it may be stale afterwards.
    LRESULT NotifyTree(UINT code, UINT action, const Node* oldItem, const Node* newItem, QPoint pt = QPoint())
    {
        NMTREEVIEW nm{};
        nm.action = action;
        if (oldItem)
            FillItem(oldItem, nm.itemOld);
        if (newItem)
            FillItem(newItem, nm.itemNew);
        nm.ptDrag = POINT{pt.x(), pt.y()};
        return NotifyParent(&nm.hdr, code);
    }

    // Moves the caret, with null to clear it. It returns true when n already is the caret, without
    // any notification, and false when the parent refuses or the window is gone.
    bool SetCaret(Node* n, UINT action)
    {
        if (n == caret)
            return true;
        const HWND h = hwnd;
        // The number outlives the node: if the parent deletes the item while it is being asked,
        // the lookup below gives null where the old pointer would dangle.
        const std::uintptr_t newId = n ? n->id : 0;
        if (NotifyTree(TVN_SELCHANGING, action, caret, n))
            return false;
        if (!ImplOf(h))
            return false;
        n = newId ? Find(reinterpret_cast<HTREEITEM>(newId)) : nullptr;
        // Read only after the notification, as the parent may have moved or deleted the caret item
        // in the meantime.
        Node* old = caret;
        // Only the old caret loses the bit; other items the owner marked as selected keep it.
        if (old)
            old->state &= ~TVIS_SELECTED;
        caret = n;
        if (n) {
            n->state |= TVIS_SELECTED;
            // The caret must not be hidden, so collapsed ancestors are opened, each with its own
            // notifications.
            for (Node* p = n->parent; p && p != &root; p = p->parent)
                if (!Expanded(p))
                    Expand(p, TVE_EXPAND, action);
        }
        if (!ImplOf(h))
            return false;
        widget->update();
        NotifyTree(TVN_SELCHANGED, action, old, n);
        return true;
    }

    // Opens or closes an item, asking the parent before and telling it after. It returns false
    // when nothing changed: the item is already in that state, has nothing to open, or the parent
    // refused.
    bool Expand(Node* n, UINT code, UINT action = TVC_UNKNOWN)
    {
        if (!n)
            return false;
        // Keeps the collapse, expand and toggle codes and drops any flags above them.
        code &= 3;
        const bool open = Expanded(n);
        // Toggling an open item closes it; the two other codes ask for one state whatever the
        // present one is.
        const bool toOpen = code == TVE_EXPAND ? true : code == TVE_COLLAPSE ? false : !open;
        // Announced children count as something to open, even if none has been inserted yet.
        if (toOpen == open || (toOpen && n->kids.empty() && n->children <= 0))
            return false;
        const HWND h = hwnd;
        const std::uintptr_t id = n->id;
        if (NotifyTree(TVN_ITEMEXPANDING, toOpen ? TVE_EXPAND : TVE_COLLAPSE, nullptr, n))
            return false;
        // The parent often inserts or removes children while it handles this, and may delete the
        // item itself, so the node is looked up again by number.
        if (!ImplOf(h) || !(n = Find(reinterpret_cast<HTREEITEM>(id))))
            return false;
        if (toOpen)
            n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        else
            n->state &= ~TVIS_EXPANDED;
        // A hidden caret moves up to the collapsed item.
        if (!toOpen && caret && caret != n) {
            // Walks up from the caret; meeting n on the way means the caret is inside the branch
            // that closes.
            for (Node* p = caret->parent; p && p != &root; p = p->parent)
                if (p == n) {
                    SetCaret(n, action);
                    // The caret has moved, so going on from its old place would have no meaning.
                    break;
                }
        }
        if (!ImplOf(h))
            return true;
        // Rebuilt before the second notification, so a parent that asks for rows or rectangles in
        // it gets the new layout.
        Changed();
        n = Find(reinterpret_cast<HTREEITEM>(id));
        if (n)
            NotifyTree(TVN_ITEMEXPANDED, toOpen ? TVE_EXPAND : TVE_COLLAPSE, nullptr, n);
        return true;
    }

    // Creates a node from the record, puts it among its siblings and returns it. An unknown parent
    // handle inserts nothing and returns null, whereas a null parent means the top level.
    Node* Insert(const TVINSERTSTRUCT* ins)
    {
        if (!ins)
            return nullptr;
        Node* parent = (ins->hParent == nullptr || ins->hParent == TVI_ROOT) ? &root : Find(ins->hParent);
        if (!parent)
            return nullptr;
        auto node = std::make_unique<Node>();
        node->id = nextId++;
        node->parent = parent;
        const TVITEM& it = ins->item;
        // Each field is taken only if its bit is in the mask; the others keep the defaults of
        // Node.
        if ((it.mask & TVIF_TEXT) && it.pszText)
            node->text = it.pszText;
        if (it.mask & TVIF_IMAGE)
            node->image = it.iImage;
        if (it.mask & TVIF_SELECTEDIMAGE)
            node->selectedImage = it.iSelectedImage;
        if (it.mask & TVIF_PARAM)
            node->lParam = it.lParam;
        if (it.mask & TVIF_STATE)
            node->state = (it.state & it.stateMask & ~TVIS_SELECTED);
        // A tree with check boxes gives a new item an empty box.
        if ((style & TVS_CHECKBOXES) && (node->state & TVIS_STATEIMAGEMASK) == 0)
            node->state |= 1u << 12;
        if (it.mask & TVIF_CHILDREN)
            node->children = it.cChildren;
        // Last place unless one of the cases below finds another.
        size_t at = parent->kids.size();
        if (ins->hInsertAfter == TVI_FIRST) {
            at = 0;
        } else if (ins->hInsertAfter == TVI_SORT) {
            at = 0;
            // Passes all siblings that are smaller or equal, so equal texts stay in the order they
            // were inserted: "b" among "A", "B" and "C" goes to place 2, after "B". The search
            // stops at the first larger sibling and so needs them in order.
            while (at < parent->kids.size() && parent->kids[at]->text.CompareNoCase(node->text) <= 0)
                ++at;
        } else if (ins->hInsertAfter && ins->hInsertAfter != TVI_LAST) {
            // A handle that is not among these siblings leaves the place at the end.
            for (size_t i = 0; i < parent->kids.size(); ++i)
                if (HandleOf(parent->kids[i].get()) == ins->hInsertAfter)
                    at = i + 1;
        }
        // Taken before the move below, which empties node.
        Node* raw = node.get();
        byId[raw->id] = raw;
        parent->kids.insert(parent->kids.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
        if (it.mask & TVIF_STATE && (it.state & it.stateMask & TVIS_SELECTED))
            raw->state |= TVIS_SELECTED;
        Changed();
        return raw;
    }

    // Drops every reference to a branch that is about to be freed: the caret, the drop target, the
    // pressed item and the entries in byId. It does not touch rows, so the caller must rebuild
    // them afterwards.
    void Forget(Node* n)
    {
        for (auto& k : n->kids)
            Forget(k.get());
        if (n == caret)
            caret = nullptr;
        if (n == dropHilite)
            dropHilite = nullptr;
        if (n == pressed)
            pressed = nullptr;
        byId.erase(n->id);
    }

    // Removes an item with its whole branch and announces each item while it still exists. It
    // returns false when the window went away or the parent's code had already removed the item.
    // The caller runs Changed once at the end, which spares a layout for each item.
    bool Delete(Node* n)
    {
        const HWND h = hwnd;
        // Children first, each announced.
        while (!n->kids.empty())
            if (!Delete(n->kids.back().get()) || !ImplOf(h))
                return false;
        // The root is part of the window object and is only emptied; this is how all items are
        // deleted at once.
        if (n == &root)
            return true;
        const std::uintptr_t id = n->id;
        // The node is still whole here, so the parent can read its data and free what belongs to
        // it.
        NotifyTree(TVN_DELETEITEM, 0, n, nullptr);
        if (!ImplOf(h) || !(n = Find(reinterpret_cast<HTREEITEM>(id))))
            return false;
        // Before the erase, since that destroys the node. It goes through the branch again, which
        // covers children the parent may have added during the notification.
        Forget(n);
        Node* parent = n->parent;
        auto& kids = parent->kids;
        kids.erase(std::remove_if(kids.begin(), kids.end(), [n](const std::unique_ptr<Node>& k) { return k.get() == n; }),
                   kids.end());
        return true;
    }

    // The neighbour in rows, so collapsed branches are skipped; the item returned may lie outside
    // the window. An item that is itself hidden has no neighbour.
    Node* NextVisible(const Node* n) const
    {
        const int r = RowOf(n);
        return r >= 0 && r + 1 < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(r + 1)] : nullptr;
    }
    Node* PrevVisible(const Node* n) const
    {
        const int r = RowOf(n);
        return r > 0 ? rows[static_cast<size_t>(r - 1)] : nullptr;
    }
    // The sibling step places away, or null past either end. The root has no parent and so no
    // siblings.
    Node* Sibling(const Node* n, int step) const
    {
        if (!n || !n->parent)
            return nullptr;
        const auto& kids = n->parent->kids;
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == n) {
                const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) + step;
                return j >= 0 && j < static_cast<std::ptrdiff_t>(kids.size()) ? kids[static_cast<size_t>(j)].get() : nullptr;
            }
        return nullptr;
    }

    // Answers the TVGN_ codes. The codes for fixed places ignore n, and those relative to an item
    // give null for a null n, except for the child code.
    Node* GetNext(Node* n, UINT code)
    {
        switch (code) {
        case TVGN_ROOT:
            return root.kids.empty() ? nullptr : root.kids.front().get();
        case TVGN_NEXT:
            return Sibling(n, 1);
        case TVGN_PREVIOUS:
            return Sibling(n, -1);
        case TVGN_PARENT:
            // A top-level item has no parent for the outside; the invisible root is not given
            // away.
            return n && n->parent != &root ? n->parent : nullptr;
        case TVGN_CHILD: {
            // Without an item this means the root, so the first top-level item is returned.
            Node* p = n ? n : &root;
            return p->kids.empty() ? nullptr : p->kids.front().get();
        }
        case TVGN_FIRSTVISIBLE:
            return top < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(top)] : nullptr;
        case TVGN_NEXTVISIBLE:
            return n ? NextVisible(n) : nullptr;
        case TVGN_PREVIOUSVISIBLE:
            return n ? PrevVisible(n) : nullptr;
        case TVGN_DROPHILITE:
            return dropHilite;
        case TVGN_CARET:
            return caret;
        case TVGN_LASTVISIBLE:
            // The last row of the whole expanded tree, not the last one inside the window.
            return rows.empty() ? nullptr : rows.back();
        default:
            return nullptr;
        }
    }

    // Opens the collapsed ancestors and then scrolls by the least amount that brings the whole row
    // into the window.
    void EnsureVisible(Node* n)
    {
        for (Node* p = n->parent; p && p != &root; p = p->parent)
            if (!Expanded(p))
                Expand(p, TVE_EXPAND);
        if (rowsDirty)
            Relayout();
        // Still -1 when the parent refused to open one of the ancestors.
        const int r = RowOf(n);
        if (r < 0)
            return;
        // With top 0 and 5 visible rows, row 7 scrolls to 7 - 5 + 1 = 3, which shows rows 3 to 7.
        // A row above the window becomes the first one.
        const int visible = std::max(1, VisibleCount());
        if (r < top)
            ScrollTo(r);
        else if (r >= top + visible)
            ScrollTo(r - visible + 1);
    }

    // Makes row the first one shown, limited to the range that keeps the window filled. Callers
    // may therefore pass values below 0 or past the end.
    void ScrollTo(int row)
    {
        const int visible = std::max(1, VisibleCount());
        const int maxTop = std::max(0, static_cast<int>(rows.size()) - visible);
        top = std::clamp(row, 0, maxTop);
        if (vbar->isVisible()) {
            // Top is already set, so the bar only follows and its handler need not run.
            const QSignalBlocker block(vbar);
            vbar->setValue(top);
        }
        widget->update();
    }

    // Handles a button press. A left press on the button only toggles the item; elsewhere on the
    // item it moves the caret, and then the parent gets the click notification. A right press is
    // only reported and leaves the caret where it is.
    void Click(UINT message, WPARAM flags, QPoint pt)
    {
        if (rowsDirty)
            Relayout();
        if (widget && message != WM_MBUTTONDOWN)
            widget->setFocus(Qt::MouseFocusReason);
        const HWND h = hwnd;
        if (!ImplOf(h))
            return;
        Node* n = nullptr;
        const UINT where = HitTest(pt, &n);
        // Kept for the double click below, where the node may no longer exist.
        const std::uintptr_t id = n ? n->id : 0;
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
            // Neither the caret nor a click notification follows from the button.
            if (n && (where & TVHT_ONITEMBUTTON)) {
                Expand(n, TVE_TOGGLE, TVC_BYMOUSE);
                return;
            }
            // A click on the check box turns it over, then the parent hears NM_CLICK.
            if (n && (where & TVHT_ONITEMSTATEICON) && message == WM_LBUTTONDOWN) {
                // An image of 0 or 1 becomes 2, and 2 becomes 1. Only the first press counts; the
                // double click message does not turn the box again.
                const UINT image = (n->state & TVIS_STATEIMAGEMASK) >> 12;
                n->state = (n->state & ~TVIS_STATEIMAGEMASK) | ((image == 2 ? 1u : 2u) << 12);
                if (widget)
                    widget->update();
            }
            // With full row selection, the space to the right of the label counts as the item too;
            // the indent on the left does not.
            const bool onItem = n && (where & (TVHT_ONITEM | ((style & TVS_FULLROWSELECT) ? TVHT_ONITEMRIGHT : 0)));
            if (onItem) {
                // Set before SetCaret, so that if the parent deletes the item during that call,
                // Forget clears it again.
                pressed = n;
                pressPoint = pt;
                pressRight = false;
                SetCaret(n, TVC_BYMOUSE);
                if (!ImplOf(h))
                    return;
            }
            NMHDR nm{};
            NotifyParent(&nm, message == WM_LBUTTONDOWN ? NM_CLICK : NM_DBLCLK);
            if (!ImplOf(h))
                return;
            // The caret and click notifications have run by now, so the item is looked up again
            // before it is toggled.
            if (message == WM_LBUTTONDBLCLK && onItem && (n = Find(reinterpret_cast<HTREEITEM>(id))))
                Expand(n, TVE_TOGGLE, TVC_BYMOUSE);
        } else if (message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK) {
            NMHDR nm{};
            NotifyParent(&nm, message == WM_RBUTTONDOWN ? NM_RCLICK : NM_RDBLCLK);
        }
        (void)flags;
    }

    // Watches for the start of a drag after a left press on an item.
    void MouseMove(WPARAM flags, QPoint pt)
    {
        // The button was released without this window hearing of it, so the press is forgotten.
        if (!pressed || !(flags & MK_LBUTTON)) {
            pressed = nullptr;
            return;
        }
        // Both distances must stay below 4 to count as a still hand: a move of 3 and 3 is no drag,
        // a move of 4 in one direction is.
        if (std::abs(pt.x() - pressPoint.x()) < 4 && std::abs(pt.y() - pressPoint.y()) < 4)
            return;
        Node* n = pressed;
        // Cleared before sending, so each press gives one notification at the most.
        pressed = nullptr;
        if (style & TVS_DISABLEDRAGDROP)
            return;
        // Reports the point of the press, which lies on the dragged item, and not the present
        // pointer position.
        NotifyTree(TVN_BEGINDRAG, 0, nullptr, n, pressPoint);
    }

    // Tells the parent about the key first and then moves the caret or opens and closes items.
    // Either a branch changes or to is set, not both.
    void KeyDown(UINT vk)
    {
        const HWND h = hwnd;
        NMTVKEYDOWN kd{};
        kd.wVKey = static_cast<WORD>(vk);
        NotifyParent(&kd.hdr, TVN_KEYDOWN);
        if (!ImplOf(h))
            return;
        if (rowsDirty)
            Relayout();
        // Read after the notification, in which the parent may have changed the caret.
        Node* c = caret;
        Node* to = nullptr;
        switch (vk) {
        case VK_UP:
            // Without a caret, both arrow keys start at the first row.
            to = c ? PrevVisible(c) : (rows.empty() ? nullptr : rows.front());
            break;
        case VK_DOWN:
            to = c ? NextVisible(c) : (rows.empty() ? nullptr : rows.front());
            break;
        case VK_HOME:
            to = rows.empty() ? nullptr : rows.front();
            break;
        case VK_END:
            to = rows.empty() ? nullptr : rows.back();
            break;
        case VK_LEFT:
            // The first press closes an open item and the next one goes to its parent. On a closed
            // top-level item nothing happens.
            if (c && Expanded(c))
                Expand(c, TVE_COLLAPSE, TVC_BYKEYBOARD);
            else if (c && c->parent != &root)
                to = c->parent;
            break;
        case VK_RIGHT:
            // The mirror of the left key: the first press opens the item, the next goes to its
            // first child.
            if (c && HasChildren(c) && !Expanded(c))
                Expand(c, TVE_EXPAND, TVC_BYKEYBOARD);
            else if (c && !c->kids.empty())
                to = c->kids.front().get();
            break;
        default:
            break;
        }
        // Scrolls only if the caret really moved there; the parent may have refused.
        if (to && ImplOf(h) && SetCaret(to, TVC_BYKEYBOARD))
            EnsureVisible(to);
    }

    // Draws one row from back to front: lines, button, check box, icon, label and focus frame. The
    // record cd is shared by all rows of a painting, so every field that depends on the item is
    // set anew here.
    void PaintItem(CDC& dc, NMTVCUSTOMDRAW& cd, Node* n, int row, LRESULT treeFlags, bool focused)
    {
        const int rh = RowHeight();
        const QRect client = ClientArea();
        const QRect rowRect(0, (row - top) * rh, client.width(), rh);
        const QRect label = LabelRect(n, row);
        const bool selected = (n->state & (TVIS_SELECTED | TVIS_DROPHILITED)) != 0;
        // A drop target is highlighted in any case; a selected item needs the focus or
        // TVS_SHOWSELALWAYS.
        const bool showSel = (n->state & TVIS_DROPHILITED) || (selected && (focused || (style & TVS_SHOWSELALWAYS)));
        const HWND h = hwnd;
        cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(HandleOf(n));
        cd.nmcd.rc = ToRECT(rowRect);
        cd.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | (n == caret && focused ? CDIS_FOCUS : 0);
        cd.nmcd.lItemlParam = n->lParam;
        cd.iLevel = Level(n);
        // Highlight colours with the focus and the grey button colours without it, so the user can
        // tell which control has the keyboard.
        cd.clrText = showSel ? GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT)
                             : (textColour == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : textColour);
        cd.clrTextBk = showSel ? GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE)
                               : (bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : bk);
        LRESULT itemFlags = CDRF_DODEFAULT;
        // The parent is asked for each item only if it wished so in its answer for the whole tree.
        // It may change both colours in cd, which is why they are set before this and used after
        // it.
        if (treeFlags & CDRF_NOTIFYITEMDRAW) {
            cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            itemFlags = NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
            if (!ImplOf(h) || (itemFlags & CDRF_SKIPDEFAULT))
                return;
        }
        // Lines and the button.
        const int mid = rowRect.top() + rh / 2;
        const int bl = ButtonLeft(n);
        const COLORREF lineColour = RGB(160, 160, 160);
        // An item without a button column has no place for its lines either.
        if ((style & TVS_HASLINES) && bl >= 0) {
            CPen pen(PS_DOT, 1, lineColour);
            CPen* old = dc.SelectObject(&pen);
            const int cx = bl + indent / 2;
            dc.MoveTo(cx, mid);
            dc.LineTo(bl + indent, mid);
            // Nothing lies above the very first item, so its line starts at the middle of the row.
            const bool first = Sibling(n, -1) == nullptr && n->parent == &root;
            dc.MoveTo(cx, first ? mid : rowRect.top());
            // LineTo leaves out its end point, hence the one pixel more, which joins the line to
            // the next row. The last sibling's line ends at the middle.
            dc.LineTo(cx, Sibling(n, 1) ? rowRect.bottom() + 1 : mid);
            // The ancestors' continuing lines.
            int x = bl - indent;
            // One column to the left for each ancestor. A line is drawn only where that ancestor
            // has a later sibling, since its line must pass this row to get there.
            for (Node* a = n->parent; a && a != &root && x >= 0; a = a->parent, x -= indent)
                if (Sibling(a, 1)) {
                    dc.MoveTo(x + indent / 2, rowRect.top());
                    dc.LineTo(x + indent / 2, rowRect.bottom() + 1);
                }
            // The pen is destroyed at the end of this block and must not be selected in the dc
            // then.
            dc.SelectObject(old);
        }
        if ((style & TVS_HASBUTTONS) && HasChildren(n) && bl >= 0) {
            const int cx = bl + indent / 2;
            CRect box(cx - 4, mid - 4, cx + 5, mid + 5);
            // Covers the dotted lines that run behind the button.
            dc.FillSolidRect(&box, bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : bk);
            CPen pen(PS_SOLID, 1, RGB(128, 128, 128));
            CPen* old = dc.SelectObject(&pen);
            dc.MoveTo(box.left, box.top);
            dc.LineTo(box.right - 1, box.top);
            dc.LineTo(box.right - 1, box.bottom - 1);
            dc.LineTo(box.left, box.bottom - 1);
            dc.LineTo(box.left, box.top);
            CPen sign(PS_SOLID, 1, RGB(0, 0, 0));
            dc.SelectObject(&sign);
            dc.MoveTo(cx - 2, mid);
            // The end point is not drawn, so the sign covers the 5 pixels from cx - 2 to cx + 2,
            // centred in the box of 9.
            dc.LineTo(cx + 3, mid);
            // The second stroke turns the minus into a plus.
            if (!Expanded(n)) {
                dc.MoveTo(cx, mid - 2);
                dc.LineTo(cx, mid + 3);
            }
            // Puts back the pen that was selected before both local ones.
            dc.SelectObject(old);
        }
        if (CheckWidth()) {
            // The 13 pixel box stands one pixel into the column of 16 that CheckWidth reserves.
            const int left = IconLeft(n) - CheckWidth() + 1;
            CRect box(left, mid - 6, left + 13, mid + 7);
            dc.FillSolidRect(&box, RGB(255, 255, 255));
            CPen frame(PS_SOLID, 1, RGB(28, 81, 128));
            CPen* old = dc.SelectObject(&frame);
            dc.MoveTo(box.left, box.top);
            dc.LineTo(box.right - 1, box.top);
            dc.LineTo(box.right - 1, box.bottom - 1);
            dc.LineTo(box.left, box.bottom - 1);
            dc.LineTo(box.left, box.top);
            if (((n->state & TVIS_STATEIMAGEMASK) >> 12) == 2) {
                CPen tick(PS_SOLID, 2, RGB(33, 161, 33));
                dc.SelectObject(&tick);
                dc.MoveTo(box.left + 3, mid);
                dc.LineTo(box.left + 5, mid + 3);
                dc.LineTo(box.left + 10, mid - 3);
            }
            dc.SelectObject(old);
        }
        if (CImageList* il = CImageList::FromHandle(imageLists[TVSIL_NORMAL]); imageLists[TVSIL_NORMAL] && il) {
            const CSize s = ImageSize(imageLists[TVSIL_NORMAL]);
            // The caret and selected items show their second image; a negative index shows none
            // but keeps the space.
            const int img = (n == caret || (n->state & TVIS_SELECTED)) ? n->selectedImage : n->image;
            if (img >= 0)
                il->Draw(&dc, img, CPoint(IconLeft(n), rowRect.top() + (rh - s.cy) / 2), ILD_TRANSPARENT);
        }
        // The window's background is already painted, so the label is filled only when it is
        // highlighted or the parent chose another colour.
        if (showSel || cd.clrTextBk != (bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : bk)) {
            CRect lr(ToRECT(label));
            dc.FillSolidRect(&lr, cd.clrTextBk);
        }
        // Declared outside the block because it must live until the text is drawn and the old font
        // is back.
        CFont bold;
        CFont* oldFont = nullptr;
        if (n->state & TVIS_BOLD) {
            LOGFONT lf{};
            // Made from the control's own font with only the weight changed, so the width agrees
            // with what ItemFont measured.
            if (CFont* f = CFont::FromHandle(reinterpret_cast<HFONT>(Send(WM_GETFONT))); f && f->GetLogFont(&lf)) {
                lf.lfWeight = 700;
                bold.CreateFontIndirect(&lf);
                oldFont = dc.SelectObject(&bold);
            }
        }
        dc.SetTextColor(cd.clrText);
        dc.SetBkMode(TRANSPARENT);
        // Three pixels in, half of the 6 that LabelRect adds to the text's width.
        CRect tr(ToRECT(label.adjusted(3, 0, 0, 0)));
        dc.DrawText(n->text, &tr, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (oldFont)
            dc.SelectObject(oldFont);
        if (n == caret && focused) {
            CRect fr(ToRECT(label));
            dc.DrawFocusRect(&fr);
        }
        // Sent only if the parent asked for it in its answer for this item.
        if (itemFlags & CDRF_NOTIFYPOSTPAINT) {
            cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        }
    }

    // Paints the window: background, the parent's custom draw request, then the rows in view. The
    // parent's answer for the whole tree decides whether items are drawn and whether it is asked
    // for each of them.
    void Paint(QPainter& painter)
    {
        if (rowsDirty)
            Relayout();
        std::unique_ptr<CDC> dc = gdi::CreatePainterDC(&painter, widget, wnd);
        dc->SelectObject(reinterpret_cast<HGDIOBJ>(Send(WM_GETFONT)));
        const QRect client = ClientArea();
        CRect all(ToRECT(client));
        dc->FillSolidRect(&all, bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : bk);
        const HWND h = hwnd;
        const bool focused = widget->hasFocus();
        NMTVCUSTOMDRAW cd{};
        cd.nmcd.dwDrawStage = CDDS_PREPAINT;
        cd.nmcd.hdc = dc->m_hDC;
        cd.nmcd.rc = ToRECT(client);
        const LRESULT treeFlags = NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        // The parent may have closed the window in its handler, or have drawn everything itself.
        if (!ImplOf(h) || (treeFlags & CDRF_SKIPDEFAULT))
            return;
        // One row more than fits whole, for the part of a row at the bottom: 10 rows with top 2
        // and 5 visible end at 8, so rows 2 to 7 are drawn.
        const int last = std::min(static_cast<int>(rows.size()), top + VisibleCount() + 1);
        // A copy, because a handler that edits the tree rebuilds rows while this loop runs. The
        // larger of top and last keeps the end from lying before the beginning.
        const std::vector<Node*> shown(rows.begin() + std::min<std::ptrdiff_t>(top, static_cast<std::ptrdiff_t>(rows.size())),
                                       rows.begin() + std::max(top, last));
        for (size_t i = 0; i < shown.size(); ++i) {
            cd.nmcd.hdc = dc->m_hDC;
            PaintItem(*dc, cd, shown[i], top + static_cast<int>(i), treeFlags, focused);
            // An item's notification may have destroyed the window, and then neither its members
            // nor the remaining rows may be used.
            if (!ImplOf(h))
                return;
        }
        if (treeFlags & CDRF_NOTIFYPOSTPAINT) {
            cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
            NotifyParent(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        }
    }

    // The window's entry point. Messages that change nodes end in Changed, and those that read
    // rows call Relayout first if rows is stale.
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT:
            // There is a painter only while the widget is being painted; without one the message
            // does nothing.
            if (paintPainter)
                Paint(*paintPainter);
            return 0;
        case WM_SIZE:
            Relayout();
            return 0;
        case WM_SETFONT: {
            // The base class takes the new font first; the row height computed in Changed depends
            // on it.
            const LRESULT r = CWndImpl::ClassProc(message, wParam, lParam);
            Changed();
            return r;
        }
        case WM_GETDLGCODE:
            // Asks a dialog to leave the arrow keys and characters to the tree, which needs them
            // to move the caret.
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
            Click(message, wParam, PointOf(lParam));
            return 0;
        case WM_LBUTTONUP:
            pressed = nullptr;
            return 0;
        case WM_MOUSEMOVE:
            MouseMove(wParam, PointOf(lParam));
            return 0;
        case WM_KEYDOWN:
            KeyDown(static_cast<UINT>(wParam));
            return 0;
        case WM_MOUSEWHEEL:
            // Three rows for each wheel notch, and turning away from the user goes up: a delta of
            // 240 is 2 notches and moves top back by 6. ScrollTo limits the result.
            ScrollTo(top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
            return 0;
        case WM_VSCROLL:
            switch (LOWORD(wParam)) {
            case SB_LINEUP: ScrollTo(top - 1); break;
            case SB_LINEDOWN: ScrollTo(top + 1); break;
            case SB_PAGEUP: ScrollTo(top - std::max(1, VisibleCount())); break;
            case SB_PAGEDOWN: ScrollTo(top + std::max(1, VisibleCount())); break;
            case SB_THUMBPOSITION:
            case SB_THUMBTRACK: ScrollTo(static_cast<short>(HIWORD(wParam))); break;
            case SB_TOP: ScrollTo(0); break;
            // Past the end on purpose of being limited: ScrollTo brings it back to the last full
            // page.
            case SB_BOTTOM: ScrollTo(static_cast<int>(rows.size())); break;
            default: break;
            }
            return 0;
        case TVM_INSERTITEM:
            return reinterpret_cast<LRESULT>(HandleOf(Insert(reinterpret_cast<const TVINSERTSTRUCT*>(lParam))));
        case TVM_DELETEITEM: {
            const auto item = reinterpret_cast<HTREEITEM>(lParam);
            // Null and TVI_ROOT both empty the tree; any other unknown handle fails.
            Node* n = (item == TVI_ROOT || item == nullptr) ? &root : Find(item);
            if (!n)
                return FALSE;
            const HWND h = hwnd;
            const bool ok = Delete(n);
            // Needed even when Delete returned false, since some children may be gone by then and
            // rows would still point to them.
            if (ImplOf(h))
                Changed();
            return ok;
        }
        case TVM_EXPAND:
            return Expand(Find(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam));
        case TVM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r)
                return FALSE;
            HTREEITEM item;
            // The item's handle comes in the first bytes of the rectangle that also takes the
            // result. Copying the bytes avoids reading a RECT as another type, and it must happen
            // before the result is written.
            std::memcpy(&item, r, sizeof(item));
            Node* n = Find(item);
            if (rowsDirty)
                Relayout();
            const int row = n ? RowOf(n) : -1;
            if (row < 0)
                return FALSE;
            // A non-zero wParam asks for the label alone, otherwise the full width of the row.
            const QRect q = wParam ? LabelRect(n, row) : QRect(0, (row - top) * RowHeight(), ClientArea().width(), RowHeight());
            *r = ToRECT(q);
            return TRUE;
        }
        case TVM_GETCOUNT:
            return static_cast<LRESULT>(byId.size());
        case TVM_GETINDENT:
            return indent;
        case TVM_SETINDENT:
            // At least 8, so that the columns keep some width.
            indent = std::max(static_cast<int>(wParam), 8);
            Changed();
            return 0;
        case TVM_GETIMAGELIST:
            // The index comes from the caller and the array has three slots.
            return wParam < 3 ? reinterpret_cast<LRESULT>(imageLists[wParam]) : 0;
        case TVM_SETIMAGELIST: {
            if (wParam >= 3)
                return 0;
            HIMAGELIST old = imageLists[wParam];
            // The old handle is returned and not freed. The layout is renewed because the icon
            // height may change the row height.
            imageLists[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
            Changed();
            return reinterpret_cast<LRESULT>(old);
        }
        case TVM_GETNEXTITEM: {
            if (rowsDirty)
                Relayout();
            Node* n = Find(reinterpret_cast<HTREEITEM>(lParam));
            const UINT code = static_cast<UINT>(wParam);
            // A handle that is not found must fail here for codes that start from an item. Passed
            // on as null, the child code would answer with the first top-level item.
            if (!n && lParam && reinterpret_cast<HTREEITEM>(lParam) != TVI_ROOT && code != TVGN_ROOT &&
                code != TVGN_CARET && code != TVGN_DROPHILITE && code != TVGN_FIRSTVISIBLE && code != TVGN_LASTVISIBLE)
                return 0;
            return reinterpret_cast<LRESULT>(HandleOf(GetNext(n, code)));
        }
        case TVM_SELECTITEM: {
            const auto item = reinterpret_cast<HTREEITEM>(lParam);
            Node* n = Find(item);
            // A null handle is a valid request to clear; a handle that is not found is an error.
            if (item && !n)
                return FALSE;
            switch (wParam) {
            case TVGN_CARET:
                return SetCaret(n, TVC_UNKNOWN);
            case TVGN_DROPHILITE:
                // One item at a time is the drop target, so the old one loses its highlight first.
                // No notification is sent.
                if (dropHilite)
                    dropHilite->state &= ~TVIS_DROPHILITED;
                dropHilite = n;
                if (n)
                    n->state |= TVIS_DROPHILITED;
                widget->update();
                return TRUE;
            case TVGN_FIRSTVISIBLE:
                if (n) {
                    // First makes sure the item has a row at all, then moves that row to the top
                    // as far as the end of the list allows.
                    EnsureVisible(n);
                    ScrollTo(RowOf(n));
                }
                return TRUE;
            default:
                return FALSE;
            }
        }
        case TVM_GETITEM: {
            auto* it = reinterpret_cast<TVITEM*>(lParam);
            Node* n = it ? Find(it->hItem) : nullptr;
            if (!n)
                return FALSE;
            if (it->mask & TVIF_TEXT)
                CopyText(n->text, it->pszText, it->cchTextMax);
            if (it->mask & TVIF_IMAGE)
                it->iImage = n->image;
            if (it->mask & TVIF_SELECTEDIMAGE)
                it->iSelectedImage = n->selectedImage;
            if (it->mask & TVIF_PARAM)
                it->lParam = n->lParam;
            // A mask of 0 asks for all 16 state bits.
            if (it->mask & TVIF_STATE)
                it->state = n->state & (it->stateMask ? it->stateMask : 0xFFFF);
            if (it->mask & TVIF_CHILDREN)
                it->cChildren = HasChildren(n) ? 1 : 0;
            return TRUE;
        }
        case TVM_SETITEM: {
            auto* it = reinterpret_cast<const TVITEM*>(lParam);
            Node* n = it ? Find(it->hItem) : nullptr;
            if (!n)
                return FALSE;
            if ((it->mask & TVIF_TEXT) && it->pszText)
                n->text = it->pszText;
            if (it->mask & TVIF_IMAGE)
                n->image = it->iImage;
            if (it->mask & TVIF_SELECTEDIMAGE)
                n->selectedImage = it->iSelectedImage;
            if (it->mask & TVIF_PARAM)
                n->lParam = it->lParam;
            if (it->mask & TVIF_CHILDREN)
                n->children = it->cChildren;
            if (it->mask & TVIF_STATE) {
                const UINT oldExpanded = n->state & TVIS_EXPANDED;
                // Bits outside the mask stay: state 0x22 with mask 0x02 and new state 0 gives
                // 0x20, so the item is no longer selected but still expanded. The change is made
                // directly, without asking or telling the parent.
                n->state = (n->state & ~it->stateMask) | (it->state & it->stateMask);
                if ((n->state & TVIS_EXPANDED) != oldExpanded)
                    rowsDirty = true;
            }
            Changed();
            return TRUE;
        }
        case TVM_GETITEMSTATE: {
            Node* n = Find(reinterpret_cast<HTREEITEM>(wParam));
            // Here the handle is in wParam and the mask in lParam, unlike in the other item
            // messages. An unknown item gives 0.
            return n ? static_cast<LRESULT>(n->state & static_cast<UINT>(lParam)) : 0;
        }
        case TVM_GETVISIBLECOUNT:
            return VisibleCount();
        case TVM_HITTEST: {
            auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
            if (!info)
                return 0;
            if (rowsDirty)
                Relayout();
            Node* n = nullptr;
            // The record takes both results, and the handle is also the message's return value.
            info->flags = HitTest(QPoint(info->pt.x, info->pt.y), &n);
            info->hItem = HandleOf(n);
            return reinterpret_cast<LRESULT>(info->hItem);
        }
        case TVM_ENSUREVISIBLE:
            if (Node* n = Find(reinterpret_cast<HTREEITEM>(lParam))) {
                EnsureVisible(n);
                return TRUE;
            }
            return FALSE;
        case TVM_GETITEMHEIGHT:
            return RowHeight();
        case TVM_SETBKCOLOR: {
            const COLORREF old = bk;
            // CLR_NONE brings back the system colour.
            bk = static_cast<COLORREF>(lParam);
            widget->update();
            return static_cast<LRESULT>(old == CLR_NONE ? static_cast<COLORREF>(-1) : old);
        }
        case TVM_SETTEXTCOLOR: {
            const COLORREF old = textColour;
            textColour = static_cast<COLORREF>(lParam);
            widget->update();
            return static_cast<LRESULT>(old == CLR_NONE ? static_cast<COLORREF>(-1) : old);
        }
        case TVM_GETBKCOLOR:
            return static_cast<LRESULT>(bk == CLR_NONE ? static_cast<COLORREF>(-1) : bk);
        case TVM_GETTEXTCOLOR:
            return static_cast<LRESULT>(textColour == CLR_NONE ? static_cast<COLORREF>(-1) : textColour);
        default:
            return CWndImpl::ClassProc(message, wParam, lParam);
        }
    }
};

CWndImpl* MakeTreeViewImpl(DWORD style, QWidget* parent) { return TreeViewImpl::Make(style, parent); }

// ---- CTreeCtrl

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {
// Lets the const members send messages, as SendMessage itself is not const.
LRESULT TreeMsg(const CTreeCtrl* w, UINT m, WPARAM wp = 0, LPARAM lp = 0)
{
    return const_cast<CTreeCtrl*>(w)->SendMessage(m, wp, lp);
}
LPARAM ItemParam(HTREEITEM h) { return reinterpret_cast<LPARAM>(h); }
} // namespace

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_TREEVIEW, "", style, rect, parent, id);
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* insert)
{
    // The record is only read during the call; the window copies the text into its node.
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(insert)));
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM lParam, HTREEITEM parent, HTREEITEM insertAfter)
{
    // Zeroed first, so cChildren, for which there is no argument, is 0 if the mask names it.
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = insertAfter;
    ins.item.mask = mask;
    ins.item.pszText = const_cast<LPTSTR>(text);
    ins.item.iImage = image;
    ins.item.iSelectedImage = selectedImage;
    ins.item.state = state;
    ins.item.stateMask = stateMask;
    ins.item.lParam = lParam;
    return InsertItem(&ins);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM insertAfter)
{
    // Only the text bit is set, so the zeros passed for the other fields are not looked at.
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, insertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM insertAfter)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, insertAfter);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, ItemParam(item))); }
// The root cannot be removed itself, so this empties the tree, with a TVN_DELETEITEM for each
// item.
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
// Takes the same path as a click on the button, with both notifications, and returns FALSE if
// nothing changed.
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, ItemParam(item))); }
UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(TreeMsg(this, TVM_GETCOUNT)); }
BOOL CTreeCtrl::GetItem(TVITEM* item) const { return static_cast<BOOL>(TreeMsg(this, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(item))); }
BOOL CTreeCtrl::SetItem(TVITEM* item) { return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(item))); }

BOOL CTreeCtrl::SetItem(HTREEITEM item, UINT mask, LPCTSTR text, int image, int selectedImage, UINT state,
                        UINT stateMask, LPARAM lParam)
{
    TVITEM it{};
    it.hItem = item;
    it.mask = mask;
    it.pszText = const_cast<LPTSTR>(text);
    it.iImage = image;
    it.iSelectedImage = selectedImage;
    it.state = state;
    it.stateMask = stateMask;
    it.lParam = lParam;
    return SetItem(&it);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    // Texts longer than 1023 characters come back cut.
    char buffer[1024];
    TVITEM it{};
    it.hItem = item;
    it.mask = TVIF_TEXT;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    buffer[0] = '\0';
    return GetItem(&it) ? CString(buffer) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCTSTR text) { return SetItem(item, TVIF_TEXT, text, 0, 0, 0, 0, 0); }

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const
{
    TVITEM it{};
    it.hItem = item;
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // Both results stay untouched when the item is unknown.
    if (!GetItem(&it))
        return FALSE;
    image = it.iImage;
    selectedImage = it.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    return SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, image, selectedImage, 0, 0, 0);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    return static_cast<UINT>(TreeMsg(this, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), static_cast<LPARAM>(mask)));
}

// Changes only the bits in mask. Setting TVIS_SELECTED this way marks the item but does not move
// the caret.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) { return SetItem(item, TVIF_STATE, nullptr, 0, 0, state, mask, 0); }

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEM it{};
    it.hItem = item;
    it.mask = TVIF_PARAM;
    // The mask asks for the data alone, so neither text nor images are copied.
    return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) { return SetItem(item, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(data)); }

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const
{
    TVITEM it{};
    it.hItem = item;
    it.mask = TVIF_CHILDREN;
    return GetItem(&it) && it.cChildren > 0;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const
{
    return reinterpret_cast<HTREEITEM>(TreeMsg(this, TVM_GETNEXTITEM, code, ItemParam(item)));
}

BOOL CTreeCtrl::Select(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, code, ItemParam(item))); }

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const
{
    if (!rect)
        return FALSE;
    // Puts the handle where the window's TVM_GETITEMRECT expects it. On failure the rectangle
    // keeps these bytes, so use it only when the result is TRUE.
    std::memcpy(rect, &item, sizeof(item));
    return static_cast<BOOL>(TreeMsg(this, TVM_GETITEMRECT, textOnly ? 1 : 0, reinterpret_cast<LPARAM>(rect)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const
{
    TVHITTESTINFO info{};
    info.pt = point;
    HTREEITEM h = HitTest(&info);
    // The flags are optional and are written even when no item was hit, to tell where the point
    // lies.
    if (flags)
        *flags = info.flags;
    return h;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* info) const
{
    return reinterpret_cast<HTREEITEM>(TreeMsg(this, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, ItemParam(item))); }
UINT CTreeCtrl::GetVisibleCount() const { return static_cast<UINT>(TreeMsg(this, TVM_GETVISIBLECOUNT)); }
UINT CTreeCtrl::GetIndent() const { return static_cast<UINT>(TreeMsg(this, TVM_GETINDENT)); }
void CTreeCtrl::SetIndent(UINT indent) { SendMessage(TVM_SETINDENT, indent); }
int CTreeCtrl::GetItemHeight() const { return static_cast<int>(TreeMsg(this, TVM_GETITEMHEIGHT)); }

CImageList* CTreeCtrl::SetImageList(CImageList* list, int kind)
{
    // Returns the list that was set before. The window keeps only the new list's handle, so the
    // caller must keep the list alive while the tree uses it.
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr))));
}

CImageList* CTreeCtrl::GetImageList(int kind) const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(TreeMsg(this, TVM_GETIMAGELIST, static_cast<WPARAM>(kind))));
}

COLORREF CTreeCtrl::SetBkColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(c))); }
COLORREF CTreeCtrl::SetTextColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(c))); }
