/*
 * Keeps menus in a table keyed by made-up handles and shows them with Qt. CMenu methods look up
 * their handle's data and edit its item list, searching sub-menus when an item is named by command
 * id. TrackPopupMenu lets the window update the menu first, then shows it as a QMenu, or as an
 * OwnerMenuPopup when an item in the tree is owner-drawn. It checks the choice against the menu
 * again before returning or posting it. A sub-menu is linked by handle, so a link can outlive the
 * menu it names, and lookups have to allow for a missing entry.
 */
#include "ui/Menu.h"

#include "ui/Wnd_p.h"
#include "ui/DC_p.h"
#include "base/strtable.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

bool UiTestTakeMenuAnswer(UINT& id);   // UiTest.cpp
bool UiTestTakeMenuSnapshot(std::string& path, int& hotIndex, CBitmap*& into);   // UiTestInput.cpp
void UiTestImageToBitmap(const QImage& image, CBitmap* bitmap);                     // UiTestInput.cpp

namespace {

// One entry of a menu. An item with a popup is recognised by that handle, and command searches
// pass over its own id.
struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    // A handle into g_menus, not ownership: erasing the item leaves the sub-menu in the table.
    HMENU popup = nullptr;
    CString text;
    ULONG_PTR data = 0;   // the item data (an owner-drawn item's)
    // The pictures beside the item (SetMenuItemBitmaps), copied when set.
    std::shared_ptr<QImage> unchecked, checked;
};

// The table's record of one menu. A menu can have a wrapper and an owner at the same time, when an
// object attaches to it after FromHandle was used; FromHandle then prefers the owner.
struct MenuData {
    bool popupMenu = false;
    std::vector<MenuItem> items;
    std::unique_ptr<CMenu> wrapper;   // FromHandle of a menu without its own object
    // Not owned. CreateMenu, CreatePopupMenu and Attach set it; Detach and DestroyMenu clear it.
    CMenu* owner = nullptr;
    // The table goes at the process's end with menus still in it: the wrapper and the owner lose
    // the handle first, so that neither destroys the menu again in a table being torn down.
    ~MenuData()
    {
        if (wrapper)
            wrapper->m_hMenu = nullptr;
        if (owner)
            owner->m_hMenu = nullptr;
    }
};

// Owns the data of every menu. The data sits behind a unique_ptr, so a MenuData pointer stays
// valid while other menus are added, until its own entry is erased.
std::unordered_map<HMENU, std::unique_ptr<MenuData>> g_menus;
std::uintptr_t g_next = 0x20000;

// Gives null for a null, destroyed or unknown handle, which is how the callers detect a dead menu.
MenuData* Data(HMENU h)
{
    auto it = g_menus.find(h);
    return it == g_menus.end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup)
{
    // The counter moves on with each menu and does not go back on destruction, so a stale handle
    // finds nothing instead of a newer menu. The first handle is 0x20004, the next 0x20008.
    g_next += 4;
    const HMENU h = reinterpret_cast<HMENU>(g_next);
    auto d = std::make_unique<MenuData>();
    d->popupMenu = popup;
    g_menus[h] = std::move(d);
    return h;
}

// Destroys a menu and the sub-menus below it, including those owned by a CMenu object, whose
// handle is reset to null.
void DestroyTree(HMENU h)
{
    MenuData* d = Data(h);
    if (!d)
        return;
    // The sub-menu handles are copied out first because the erase below frees d together with its
    // items.
    std::vector<HMENU> subs;
    for (const MenuItem& it : d->items)
        if (it.popup)
            subs.push_back(it.popup);
    if (d->owner)
        d->owner->m_hMenu = nullptr;
    // Erasing before the recursion also ends it if a menu is reachable from itself: the second
    // visit finds no entry.
    g_menus.erase(h);
    for (HMENU s : subs)
        DestroyTree(s);
}

// The item at a position or with a command id (searched in sub-menus too).
MenuItem* Find(HMENU h, UINT item, UINT flags, HMENU* holder = nullptr, size_t* index = nullptr)
{
    // The returned pointer goes into the menu's item vector, so it holds until items are inserted
    // or erased there. Callers that change the list ask for holder and index instead.
    MenuData* d = Data(h);
    if (!d)
        return nullptr;
    // A position counts in this menu alone and does not reach into sub-menus.
    if (flags & MF_BYPOSITION) {
        if (item >= d->items.size())
            return nullptr;
        if (holder)
            *holder = h;
        if (index)
            *index = item;
        return &d->items[item];
    }
    // Depth first in item order, so with duplicate ids the first one met wins. Separators and
    // sub-menu items are passed over; otherwise a search for id 0 would stop at a separator.
    for (size_t i = 0; i < d->items.size(); ++i) {
        MenuItem& it = d->items[i];
        if (!it.popup && !(it.flags & MF_SEPARATOR) && it.id == item) {
            if (holder)
                *holder = h;
            if (index)
                *index = i;
            return &it;
        }
        if (it.popup)
            if (MenuItem* sub = Find(it.popup, item, flags, holder, index))
                return sub;
    }
    return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    MenuItem it;
    // MF_BYPOSITION says how the caller addressed an item and is not a property of the new one, so
    // it is not stored.
    it.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP)
        it.popup = reinterpret_cast<HMENU>(idOrPopup);
    else
        it.id = static_cast<UINT>(idOrPopup);
    // For an owner-drawn item the text argument is an opaque value: it is stored as data and not
    // read as a string, and the item's text stays empty.
    if (flags & MF_OWNERDRAW)
        it.data = reinterpret_cast<ULONG_PTR>(text);
    else
        it.text = text ? text : "";
    return it;
}

// Appends the items of a menu to a QMenu, going down into sub-menus. It does not clear qm first,
// and an unknown handle adds nothing.
void Fill(QMenu* qm, HMENU h)
{
    MenuData* d = Data(h);
    if (!d)
        return;
    for (const MenuItem& it : d->items) {
        if (it.flags & MF_SEPARATOR) {
            qm->addSeparator();
            continue;
        }
        const QString text = ToQString(it.text);
        if (it.popup) {
            QMenu* sub = qm->addMenu(text);
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            Fill(sub, it.popup);
            continue;
        }
        QAction* a = qm->addAction(text);
        // The command id travels in the action's data; TrackPopupMenu reads it back from the
        // action that exec returns.
        a->setData(it.id);
        // A checked item without a checked picture falls back to its unchecked one.
        const std::shared_ptr<QImage>& picture = (it.flags & MF_CHECKED) && it.checked ? it.checked : it.unchecked;
        if (picture && !picture->isNull())
            a->setIcon(QIcon(QPixmap::fromImage(*picture)));
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
}

// False for a missing item as well as a disabled one. It looks at the item's own flags, not at
// those of the sub-menu entries leading to it.
bool Enabled(HMENU h, UINT id)
{
    MenuItem* it = Find(h, id, MF_BYCOMMAND);
    return it && !(it->flags & (MF_GRAYED | MF_DISABLED));
}

// One owner-drawn item at any depth is enough, since the whole tree is then shown by
// OwnerMenuPopup.
bool HasOwnerDrawn(HMENU h)
{
    MenuData* d = Data(h);
    if (!d)
        return false;
    for (const MenuItem& it : d->items)
        if ((it.flags & MF_OWNERDRAW) || (it.popup && HasOwnerDrawn(it.popup)))
            return true;
    return false;
}

// Set by OwnerMenuPopup::Layout while it sends WM_MEASUREITEM, and null outside such a message.
HMENU g_measuring = nullptr;

// A pop-up menu that owner-drawn items draw themselves in: the window that shows it gets
// WM_MEASUREITEM and WM_DRAWITEM for them, and WM_MENUCHAR for the keys.
class OwnerMenuPopup : public QWidget
{
public:
    // Layout sends the measuring messages from here, so the menu must have its final items before
    // the popup is constructed. That is why WM_INITMENUPOPUP is sent earlier, in TrackPopupMenu
    // and OpenSub.
    OwnerMenuPopup(HMENU menu, HWND owner, OwnerMenuPopup* parentPopup)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_menu(menu), m_owner(owner), m_parent(parentPopup)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setFont(WindowQFont(nullptr));
        Layout();
    }

    UINT Chosen() const { return m_chosen; }
    void SetHot(int index) { m_hot = index; update(); }

    // Blocks in a nested event loop until Finish, Escape or a close event quits it. The result is
    // 0 when nothing was chosen.
    UINT Run(QPoint at)
    {
        Place(at);
        show();
        setFocus();
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
        return m_chosen;
    }

    void Place(QPoint at)
    {
        // The large default area applies when Qt reports no screen at all; a point outside every
        // screen uses the primary one.
        QRect area(0, 0, 1 << 16, 1 << 16);
        if (QScreen* sc = QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at) : QGuiApplication::primaryScreen())
            area = sc->availableGeometry();
        // A popup that would cross the right or bottom edge is flipped to the other side of the
        // point. On a screen 1920 wide starting at 0, a popup 100 wide asked for at x 1900 would
        // end at 2000, so it moves to 1800. The +1 is there because QRect::right() is the last
        // pixel inside.
        int x = at.x(), y = at.y();
        if (x + width() > area.right() + 1)
            x = std::max(area.left(), x - width());
        if (y + height() > area.bottom() + 1)
            y = std::max(area.top(), y - height());
        move(x, y);
    }

protected:
    // A copy of the menu item with its place in the popup. Later changes to the menu do not show
    // in a popup that is already laid out.
    struct Item {
        MenuItem item;
        QRect rect;
    };
    static constexpr int kFrame = 3;

    void Layout()
    {
        m_items.clear();
        MenuData* d = Data(m_menu);
        if (!d)
            return;
        // Items are stacked downwards inside the frame. An owner-drawn item measured 120 x 20
        // followed by a separator gives tops of 3 and 23, and a popup of 126 x 34.
        int y = kFrame, width = 60;
        const QFontMetrics fm(font());
        for (const MenuItem& it : d->items) {
            int w = 0, h = 0;
            if (it.flags & MF_OWNERDRAW) {
                // A sub-menu item is identified by the low 32 bits of its handle, as in paintEvent
                // and GetMenuItemInfo, so the window can match the values.
                MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.popup ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(it.popup)) : it.id,
                                      0, 0, it.data};
                // The previous value is put back afterwards, so a measurement started inside the
                // window's handler does not lose the outer menu. The loop refers to d->items
                // during the message, so the handler must leave this menu's item list alone.
                const HMENU before = g_measuring;
                g_measuring = m_menu;
                if (IsWindow(m_owner))
                    ::SendMessage(m_owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
                g_measuring = before;
                w = static_cast<int>(mis.itemWidth);
                h = static_cast<int>(mis.itemHeight);
            } else if (it.flags & MF_SEPARATOR) {
                h = 8;
            } else {
                // The tab before a shortcut is measured as four spaces. The 40 extra pixels cover
                // the margins of 20 and 12 that paintEvent leaves around the text.
                w = fm.horizontalAdvance(StripMnemonic(ToQString(it.text)).replace(QChar(u'\t'), QStringLiteral("    "))) + 40;
                h = fm.height() + 6;
            }
            m_items.push_back({it, QRect(kFrame, y, 0, h)});
            width = std::max(width, w);
            y += h;
        }
        // Widths are set in a second pass because the widest item is known after the first one.
        for (Item& i : m_items)
            i.rect.setWidth(width);
        resize(width + 2 * kFrame, y + kFrame);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor face = gdi::ToQColor(GetSysColor(4));
        p.fillRect(rect(), face);
        // Raised frame.
        p.setPen(gdi::ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
        p.setPen(gdi::ToQColor(GetSysColor(COLOR_3DDKSHADOW)));
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
        p.setPen(gdi::ToQColor(GetSysColor(COLOR_BTNSHADOW)));
        p.drawLine(1, height() - 2, width() - 2, height() - 2);
        p.drawLine(width() - 2, 1, width() - 2, height() - 2);
        CWndImpl* owner = ImplOf(m_owner);
        for (size_t i = 0; i < m_items.size(); ++i) {
            const Item& it = m_items[i];
            const bool hot = static_cast<int>(i) == m_hot;
            const bool disabled = (it.item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
            if (it.item.flags & MF_OWNERDRAW) {
                if (!owner)
                    continue;
                // The window draws through a device context on this same painter, in the popup's
                // coordinates.
                std::unique_ptr<CDC> dc = gdi::CreatePainterDC(&p, this, owner->wnd);
                DRAWITEMSTRUCT dis{};
                dis.CtlType = ODT_MENU;
                dis.itemID = it.item.popup ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(it.item.popup)) : it.item.id;
                dis.itemAction = ODA_DRAWENTIRE;
                dis.itemState = (hot ? ODS_SELECTED : 0) | (disabled ? (ODS_GRAYED | ODS_DISABLED) : 0)
                                | ((it.item.flags & MF_CHECKED) ? ODS_CHECKED : 0);
                dis.hwndItem = reinterpret_cast<HWND>(m_menu);
                dis.hDC = dc->m_hDC;
                // RECT excludes its right and bottom edges while QRect's are inclusive, hence the
                // +1: an item at x 3 and 120 wide has right() 122 and is passed as 3 to 123.
                dis.rcItem = RECT{it.rect.left(), it.rect.top(), it.rect.right() + 1, it.rect.bottom() + 1};
                dis.itemData = it.item.data;
                // Saved around the message so that pens, fonts or clipping set by the window do
                // not carry over to the next items.
                p.save();
                ::SendMessage(m_owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
                p.restore();
                continue;
            }
            if (it.item.flags & MF_SEPARATOR) {
                const int ym = it.rect.center().y();
                p.setPen(gdi::ToQColor(GetSysColor(COLOR_BTNSHADOW)));
                p.drawLine(it.rect.left() + 1, ym, it.rect.right() - 1, ym);
                p.setPen(gdi::ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
                p.drawLine(it.rect.left() + 1, ym + 1, it.rect.right() - 1, ym + 1);
                continue;
            }
            if (hot)
                p.fillRect(it.rect, gdi::ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
            p.setPen(gdi::ToQColor(GetSysColor(disabled ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : 7)));
            // The item's bitmap of its check state (SetMenuItemBitmaps) in the left margin.
            const std::shared_ptr<QImage>& picture =
                (it.item.flags & MF_CHECKED) && it.item.checked ? it.item.checked : it.item.unchecked;
            if (picture && !picture->isNull())
                p.drawImage(QPoint(it.rect.left() + 2, it.rect.center().y() - picture->height() / 2), *picture);
            const QString t = ToQString(it.item.text);
            // A tab splits label and shortcut: "Open\tCtrl+O" draws "Open" at the left and
            // "Ctrl+O" at the right.
            const qsizetype tab = t.indexOf(u'\t');
            const QRect tr = it.rect.adjusted(20, 0, -12, 0);
            p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, tab < 0 ? t : t.left(tab));
            if (tab >= 0)
                p.drawText(tr, Qt::AlignVCenter | Qt::AlignRight, t.mid(tab + 1));
        }
    }

    // Gives -1 on the frame or outside, which Choose and SetHot both accept as no item.
    int ItemAt(QPoint pt) const
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].rect.contains(pt))
                return static_cast<int>(i);
        return -1;
    }

    // Disabled items count as selectable, so they can be highlighted; Choose is what refuses to
    // run them.
    bool Selectable(int i) const
    {
        if (i < 0 || i >= static_cast<int>(m_items.size()))
            return false;
        return !(m_items[static_cast<size_t>(i)].item.flags & MF_SEPARATOR);
    }

    // Shared by mouse, Enter and WM_MENUCHAR. It checks the range itself, so callers may pass -1
    // or an index taken from the window's reply.
    void Choose(int i)
    {
        if (i < 0 || i >= static_cast<int>(m_items.size()))
            return;
        const MenuItem& it = m_items[static_cast<size_t>(i)].item;
        if (it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))
            return;
        if (it.popup) {
            OpenSub(i);
            return;
        }
        Finish(it.id);
    }

    // Ends the whole chain of popups, from this one up to the root. Each level gets the id and has
    // its loop quit, so the nested Run calls return one after another and the root's Run returns
    // the command. An id of 0 closes everything with no choice.
    void Finish(UINT id)
    {
        for (OwnerMenuPopup* p = this; p; p = p->m_parent) {
            p->m_chosen = id;
            p->hide();
            if (p->m_loop)
                p->m_loop->quit();
        }
    }

    void OpenSub(int i)
    {
        const MenuItem& it = m_items[static_cast<size_t>(i)].item;
        // Sent before the popup is built, so that items the window changes now are the ones
        // measured and shown.
        if (IsWindow(m_owner))
            ::SendMessage(m_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(it.popup), static_cast<LPARAM>(i));
        OwnerMenuPopup sub(it.popup, m_owner, this);
        const QRect r = m_items[static_cast<size_t>(i)].rect;
        // The return value is not needed: a choice has already been written into this popup by
        // Finish. After Escape in the sub-menu this popup stays open.
        sub.Run(mapToGlobal(QPoint(r.right(), r.top())));
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        const int i = ItemAt(e->position().toPoint());
        // Moving onto a separator keeps the current highlight; moving off the items clears it.
        if (i != m_hot && (i < 0 || Selectable(i)))
            SetHot(i);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPoint pt = e->position().toPoint();
        // A release outside is ignored, so letting go of the button that opened the menu does not
        // close it.
        if (!rect().contains(pt))
            return;
        Choose(ItemAt(pt));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // A Qt popup also receives presses outside its area, and such a press dismisses the whole
        // chain.
        if (!rect().contains(e->position().toPoint()))
            Finish(0);
    }
    void closeEvent(QCloseEvent* e) override
    {
        QWidget::closeEvent(e);
        // If the popup is closed from elsewhere, the loop has to end here or Run would not return.
        if (m_loop)
            m_loop->quit();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        const int n = static_cast<int>(m_items.size());
        // Moves the highlight with wrap-around, skipping separators: with 4 items, down from 3
        // gives (3 + 1 + 4) % 4 = 0. It gives up after n tries, so a menu of separators keeps its
        // highlight.
        auto step = [&](int dir) {
            int i = m_hot;
            for (int k = 0; k < n; ++k) {
                i = (i + dir + n) % n;
                if (Selectable(i)) {
                    SetHot(i);
                    return;
                }
            }
        };
        switch (e->key()) {
        case Qt::Key_Down: if (n) step(1); return;
        case Qt::Key_Up: if (n) step(-1); return;
        case Qt::Key_Return: case Qt::Key_Enter: Choose(m_hot); return;
        case Qt::Key_Right: if (m_hot >= 0 && m_items[static_cast<size_t>(m_hot)].item.popup) OpenSub(m_hot); return;
        // Closes this level alone and leaves m_chosen at 0; a parent popup goes on running.
        case Qt::Key_Escape: case Qt::Key_Left:
            hide();
            if (m_loop)
                m_loop->quit();
            return;
        default: break;
        }
        const CString ch = FromQString(e->text());
        if (ch.GetLength() != 1 || !IsWindow(m_owner))
            return;
        // Owner-drawn items have no mnemonics of their own: the window answers.
        const LRESULT r = ::SendMessage(m_owner, WM_MENUCHAR, MAKEWPARAM(static_cast<unsigned char>(ch[0]), MF_POPUP),
                                        reinterpret_cast<LPARAM>(m_menu));
        // The reply holds the action in its high word and an item position in its low word:
        // MNC_EXECUTE with 2 chooses the third item.
        const UINT code = HIWORD(static_cast<DWORD_PTR>(r));
        const int index = LOWORD(static_cast<DWORD_PTR>(r));
        if (code == MNC_EXECUTE)
            Choose(index);
        else if (code == MNC_SELECT && index < n)
            SetHot(index);
        else if (code == MNC_CLOSE)
            Finish(0);
    }

    HMENU m_menu;
    HWND m_owner;
    // Null for the root popup; Finish follows this link upwards.
    OwnerMenuPopup* m_parent;
    std::vector<Item> m_items;
    int m_hot = -1;
    UINT m_chosen = 0;
    // Points to the loop on Run's stack, and is null when the popup is not running, as when it is
    // drawn just for a snapshot.
    QEventLoop* m_loop = nullptr;
};


} // namespace

IMPLEMENT_DYNAMIC(CMenu, CObject)

CMenu::CMenu() = default;

CMenu::~CMenu()
{
    // An object that still holds a handle takes the menu down with it; call Detach first to keep
    // the menu.
    if (m_hMenu)
        DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU h)
{
    MenuData* d = Data(h);
    if (!d)
        return nullptr;
    if (d->owner)
        return d->owner;
    // The wrapper is made once and belongs to the table, so callers must not delete it. It lasts
    // until the menu is destroyed.
    if (!d->wrapper) {
        d->wrapper = std::make_unique<CMenu>();
        d->wrapper->m_hMenu = h;
    }
    return d->wrapper.get();
}

BOOL CMenu::CreateMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = NewMenu(false);
    Data(m_hMenu)->owner = this;
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = NewMenu(true);
    Data(m_hMenu)->owner = this;
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    const HMENU h = m_hMenu;
    MenuData* d = Data(h);
    // Cleared before the menu goes, so that the destructor run by "delete this" below does not
    // come back here.
    m_hMenu = nullptr;
    if (!d)
        return FALSE;
    if (d->wrapper.get() == this) {
        // A wrapper destroys the menu but must not delete itself here.
        d->wrapper.release();
        DestroyTree(h);
        delete this;
        return TRUE;
    }
    d->owner = nullptr;
    DestroyTree(h);
    return TRUE;
}

// Needs an empty object and a live menu without an owner. A wrapper made by FromHandle does not
// stand in the way.
BOOL CMenu::Attach(HMENU h)
{
    MenuData* d = Data(h);
    if (m_hMenu || !d || d->owner)
        return FALSE;
    m_hMenu = h;
    d->owner = this;
    return TRUE;
}

// The menu stays in the table without an owner, so the caller takes over the duty to destroy it.
HMENU CMenu::Detach()
{
    const HMENU h = m_hMenu;
    if (MenuData* d = Data(h))
        if (d->owner == this)
            d->owner = nullptr;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    MenuData* d = Data(m_hMenu);
    // A sub-menu must already exist when it is linked.
    if (!d || ((flags & MF_POPUP) && !Data(reinterpret_cast<HMENU>(idOrPopup))))
        return FALSE;
    d->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    MenuData* d = Data(m_hMenu);
    if (!d || ((flags & MF_POPUP) && !Data(reinterpret_cast<HMENU>(idOrPopup))))
        return FALSE;
    // By position, -1 and anything past the end append. With 3 items, position 1 inserts before
    // the second and position 9 adds a fourth.
    size_t at = d->items.size();
    if (flags & MF_BYPOSITION) {
        if (position != static_cast<UINT>(-1) && position < d->items.size())
            at = position;
    } else {
        HMENU holder = nullptr;
        size_t index = 0;
        if (!Find(m_hMenu, position, MF_BYCOMMAND, &holder, &index))
            return FALSE;
        // By command the new item goes in front of the found one, in whichever sub-menu holds it.
        Data(holder)->items.insert(Data(holder)->items.begin() + static_cast<long>(index), MakeItem(flags, idOrPopup, text));
        return TRUE;
    }
    d->items.insert(d->items.begin() + static_cast<long>(at), MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    // The flags both locate the item and describe its replacement. The item is rebuilt whole, so
    // its earlier pictures, data and check state are gone.
    MenuItem* it = Find(m_hMenu, position, flags);
    if (!it)
        return FALSE;
    *it = MakeItem(flags, idOrPopup, text);
    return TRUE;
}

// The removed item's sub-menu stays alive, and its handle can be added to another menu.
BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    HMENU holder = nullptr;
    size_t index = 0;
    if (!Find(m_hMenu, position, flags, &holder, &index))
        return FALSE;
    auto& items = Data(holder)->items;
    items.erase(items.begin() + static_cast<long>(index));
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags)
{
    HMENU holder = nullptr;
    size_t index = 0;
    MenuItem* it = Find(m_hMenu, position, flags, &holder, &index);
    if (!it)
        return FALSE;
    // Read before the erase, which invalidates the item pointer.
    const HMENU sub = it->popup;
    auto& items = Data(holder)->items;
    items.erase(items.begin() + static_cast<long>(index));
    if (sub) {
        if (MenuData* sd = Data(sub))
            if (sd->owner)
                return TRUE;   // an object still owns the sub-menu: it destroys it
        DestroyTree(sub);
    }
    return TRUE;
}

UINT CMenu::CheckMenuItem(UINT item, UINT check)
{
    // The check argument carries the addressing mode and the new state together; the other flags
    // of the item are kept.
    MenuItem* it = Find(m_hMenu, item, check);
    if (!it)
        return static_cast<UINT>(-1);
    const UINT old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable)
{
    MenuItem* it = Find(m_hMenu, item, enable);
    if (!it)
        return static_cast<UINT>(-1);
    const UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced at once, so passing neither of them enables the item.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    MenuItem* it = Find(m_hMenu, item, flags);
    return it ? (it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_OWNERDRAW))
              : static_cast<UINT>(-1);
}

int CMenu::GetMenuItemCount() const
{
    MenuData* d = Data(m_hMenu);
    return d ? static_cast<int>(d->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const
{
    MenuData* d = Data(m_hMenu);
    // A bad position and a sub-menu give the same -1, so the result alone does not tell them
    // apart.
    if (!d || position < 0 || position >= static_cast<int>(d->items.size()))
        return static_cast<UINT>(-1);
    const MenuItem& it = d->items[static_cast<size_t>(position)];
    if (it.popup)
        return static_cast<UINT>(-1);
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

CMenu* CMenu::GetSubMenu(int position) const
{
    MenuData* d = Data(m_hMenu);
    if (!d || position < 0 || position >= static_cast<int>(d->items.size()))
        return nullptr;
    const HMENU sub = d->items[static_cast<size_t>(position)].popup;
    return sub ? FromHandle(sub) : nullptr;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    MenuItem* it = Find(m_hMenu, item, flags);
    // A missing item empties the text and returns 0, just like an item without text.
    text = it ? it->text : CString();
    return text.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT)
{
    if (!Data(m_hMenu) || !wnd || !wnd->m_hWnd)
        return FALSE;
    EnsureUiApplication();
    const HWND target = wnd->m_hWnd;
    // The window may add, remove or disable items in response, so the menu is read for display
    // after this message.
    if (!(flags & TPM_NONOTIFY))
        ::SendMessage(target, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_hMenu), 0);
    UINT chosen = 0;
    std::string snapshot;
    int snapshotHot = -1;
    CBitmap* snapshotBitmap = nullptr;
    // A test can ask for a picture: the popup is laid out and grabbed without being run. This uses
    // OwnerMenuPopup even for a menu without owner-drawn items.
    if (UiTestTakeMenuSnapshot(snapshot, snapshotHot, snapshotBitmap)) {
        OwnerMenuPopup popup(m_hMenu, target, nullptr);
        popup.SetHot(snapshotHot);
        const QImage image = popup.grab().toImage();
        if (!snapshot.empty())
            image.save(QString::fromLocal8Bit(snapshot.c_str()), "PNG");
        UiTestImageToBitmap(image, snapshotBitmap);
    }
    // A test's answer takes the place of showing the menu, and passes through the same enabled
    // check as a user's choice.
    if (!UiTestTakeMenuAnswer(chosen)) {
        if (HasOwnerDrawn(m_hMenu)) {
            OwnerMenuPopup popup(m_hMenu, target, nullptr);
            chosen = popup.Run(QPoint(x, y));
        } else {
            QMenu menu(WidgetOf(target));
            Fill(&menu, m_hMenu);
            QAction* a = menu.exec(QPoint(x, y));
            // exec returns null when the menu is dismissed, which becomes 0, the value for no
            // command.
            chosen = a ? a->data().toUInt() : 0;
        }
    }
    // A command that the menu shows disabled cannot be chosen.
    if (chosen && (!Data(m_hMenu) || !Enabled(m_hMenu, chosen)))
        chosen = 0;
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    // The window may have been destroyed while the menu was open. The command is posted, so it is
    // handled after this call has returned.
    if (chosen && IsWindow(target))
        ::PostMessage(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return chosen ? TRUE : FALSE;
}

BOOL CMenu::SetMenuItemBitmaps(UINT item, UINT flags, CBitmap* unchecked, CBitmap* checked)
{
    MenuItem* it = Find(m_hMenu, item, flags);
    if (!it)
        return FALSE;
    // A null bitmap gives a null picture, so passing null for both clears what was set before.
    auto copy = [](CBitmap* b) -> std::shared_ptr<QImage> {
        QImage* image = b ? gdi::BitmapImage(b) : nullptr;
        return image ? std::make_shared<QImage>(*image) : nullptr;
    };
    it->unchecked = copy(unchecked);
    it->checked = copy(checked);
    return TRUE;
}

BOOL CMenu::GetMenuItemBitmapSizes(UINT item, UINT flags, SIZE* unchecked, SIZE* checked) const
{
    MenuItem* it = Find(m_hMenu, item, flags);
    if (!it)
        return FALSE;
    auto size = [](const std::shared_ptr<QImage>& i) { return i ? SIZE{i->width(), i->height()} : SIZE{0, 0}; };
    if (unchecked)
        *unchecked = size(it->unchecked);
    if (checked)
        *checked = size(it->checked);
    return TRUE;
}

// Empty defaults for a derived menu class to override. A size that nobody fills in stays 0, and
// Layout then gives the item no height.
void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

HMENU CMenu::MenuBeingMeasured() { return g_measuring; }

BOOL CMenu::GetMenuItemInfo(UINT item, MENUITEMINFO* info, BOOL byPosition) const
{
    MenuItem* it = info ? Find(m_hMenu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND) : nullptr;
    if (!it)
        return FALSE;
    // MF_* and MFT_* are separate sets of bits, so the type is translated instead of copied.
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE))
        info->fType = ((it->flags & MF_OWNERDRAW) ? MFT_OWNERDRAW : 0) | ((it->flags & MF_SEPARATOR) ? MFT_SEPARATOR : 0);
    if (info->fMask & MIIM_STATE)
        info->fState = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (info->fMask & MIIM_ID)
        info->wID = it->popup ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(it->popup)) : it->id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = it->popup;
    if (info->fMask & MIIM_DATA)
        info->dwItemData = it->data;
    // Copies as much as fits with the terminator, then reports the full length. "Copy" with cch 3
    // stores "Co" and sets cch to 4. A call with a null buffer just asks for the length; the
    // buffer then needs one more than that. Testing cch > 0 keeps cch - 1 from wrapping round.
    if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
        const UINT n = static_cast<UINT>(it->text.GetLength());
        if (info->dwTypeData && info->cch > 0) {
            const UINT k = std::min(n, info->cch - 1);
            std::memcpy(info->dwTypeData, it->text.GetString(), k);
            info->dwTypeData[k] = '\0';
        }
        info->cch = n;
    }
    return TRUE;
}

BOOL CMenu::SetMenuItemInfo(UINT item, const MENUITEMINFO* info, BOOL byPosition)
{
    MenuItem* it = info ? Find(m_hMenu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND) : nullptr;
    if (!it)
        return FALSE;
    if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) {
        // Both type bits are cleared first, so a type without them turns the item back into an
        // ordinary one.
        it->flags &= ~(MF_OWNERDRAW | MF_SEPARATOR);
        if (info->fType & MFT_OWNERDRAW)
            it->flags |= MF_OWNERDRAW;
        if (info->fType & MFT_SEPARATOR)
            it->flags |= MF_SEPARATOR;
    }
    if (info->fMask & MIIM_STATE)
        it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED)) | (info->fState & (MF_GRAYED | MF_DISABLED | MF_CHECKED));
    if (info->fMask & MIIM_ID && !it->popup)
        it->id = info->wID;
    // MF_POPUP is kept in step with the handle, because GetMenuState reports the flag while
    // searches look at the handle.
    if (info->fMask & MIIM_SUBMENU) {
        it->popup = info->hSubMenu;
        if (it->popup)
            it->flags |= MF_POPUP;
        else
            it->flags &= ~MF_POPUP;
    }
    if (info->fMask & MIIM_DATA)
        it->data = info->dwItemData;
    // MIIM_TYPE covers the text as well as the type, so with that bit a null dwTypeData empties
    // the text.
    if (info->fMask & (MIIM_STRING | MIIM_TYPE))
        it->text = info->dwTypeData ? info->dwTypeData : "";
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT resourceId)
{
    // Looked up before the old menu is destroyed, so an unknown id leaves the object as it was.
    const std::vector<MenuResourceItem>* res = FindMenuResource(resourceId);
    if (!res)
        return FALSE;
    if (m_hMenu)
        DestroyMenu();
    if (!CreateMenu())
        return FALSE;
    // The menus still open, innermost last; new items go to the last one. For File (popup), Exit
    // (end), Help (popup, end), About (end): Exit closes File, and About closes Help and then the
    // bar, because Help was marked as the bar's last item.
    std::vector<HMENU> stack{m_hMenu};
    for (const MenuResourceItem& it : *res) {
        // Once the outermost menu is closed, further entries have no menu to go to and are
        // ignored.
        if (stack.empty())
            break;
        const HMENU current = stack.back();
        // MF_END describes the resource's nesting, so it is kept out of the stored flags except as
        // the temporary mark below.
        const UINT flags = it.flags & ~(MF_END | MF_POPUP);
        if (it.flags & MF_POPUP) {
            const HMENU sub = NewMenu(true);
            Data(current)->items.push_back(MakeItem(MF_POPUP | flags, reinterpret_cast<UINT_PTR>(sub), it.text));
            if (it.flags & MF_END)
                Data(current)->items.back().flags |= MF_END;   // closes 'current' once 'sub' ends
            stack.push_back(sub);
            continue;
        }
        Data(current)->items.push_back(MakeItem(flags, it.id, it.text));
        if (it.flags & MF_END) {
            // Closes this menu and every enclosing one whose last item it ends.
            stack.pop_back();
            while (!stack.empty()) {
                MenuData* d = Data(stack.back());
                if (d->items.empty() || !(d->items.back().flags & MF_END))
                    break;
                // The mark has done its work and is removed, so it does not stay among the item's
                // flags.
                d->items.back().flags &= ~MF_END;
                stack.pop_back();
            }
        }
    }
    return TRUE;
}

// The menu bar of a frame window fills its drop-down menus from the menu's items.
void MenuFillQMenu(QMenu* menu, HMENU h)
{
    // Fill is local to this source file, and this function is the way in for other code. It
    // appends, so a menu that is filled again has to be cleared by the caller first.
    Fill(menu, h);
}
