#include "ui/Menu.h"

#include "ui/Wnd_p.h"

#include <QAction>
#include <QMenu>

#include <memory>
#include <unordered_map>
#include <vector>

bool UiTestTakeMenuAnswer(UINT& id);   // UiTest.cpp

namespace {

struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    HMENU popup = nullptr;
    CString text;
};

struct MenuData {
    bool popupMenu = false;
    std::vector<MenuItem> items;
    std::unique_ptr<CMenu> wrapper;   // FromHandle of a menu without its own object
    CMenu* owner = nullptr;
};

std::unordered_map<HMENU, std::unique_ptr<MenuData>> g_menus;
std::uintptr_t g_next = 0x20000;

MenuData* Data(HMENU h)
{
    auto it = g_menus.find(h);
    return it == g_menus.end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup)
{
    g_next += 4;
    const HMENU h = reinterpret_cast<HMENU>(g_next);
    auto d = std::make_unique<MenuData>();
    d->popupMenu = popup;
    g_menus[h] = std::move(d);
    return h;
}

void DestroyTree(HMENU h)
{
    MenuData* d = Data(h);
    if (!d)
        return;
    std::vector<HMENU> subs;
    for (const MenuItem& it : d->items)
        if (it.popup)
            subs.push_back(it.popup);
    if (d->owner)
        d->owner->m_hMenu = nullptr;
    g_menus.erase(h);
    for (HMENU s : subs)
        DestroyTree(s);
}

// The item at a position or with a command id (searched in sub-menus too).
MenuItem* Find(HMENU h, UINT item, UINT flags, HMENU* holder = nullptr, size_t* index = nullptr)
{
    MenuData* d = Data(h);
    if (!d)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= d->items.size())
            return nullptr;
        if (holder)
            *holder = h;
        if (index)
            *index = item;
        return &d->items[item];
    }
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
    it.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP)
        it.popup = reinterpret_cast<HMENU>(idOrPopup);
    else
        it.id = static_cast<UINT>(idOrPopup);
    it.text = text ? text : "";
    return it;
}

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
        a->setData(it.id);
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
}

bool Enabled(HMENU h, UINT id)
{
    MenuItem* it = Find(h, id, MF_BYCOMMAND);
    return it && !(it->flags & (MF_GRAYED | MF_DISABLED));
}

} // namespace

CMenu::CMenu() = default;

CMenu::~CMenu()
{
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

BOOL CMenu::Attach(HMENU h)
{
    MenuData* d = Data(h);
    if (m_hMenu || !d || d->owner)
        return FALSE;
    m_hMenu = h;
    d->owner = this;
    return TRUE;
}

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
    size_t at = d->items.size();
    if (flags & MF_BYPOSITION) {
        if (position != static_cast<UINT>(-1) && position < d->items.size())
            at = position;
    } else {
        HMENU holder = nullptr;
        size_t index = 0;
        if (!Find(m_hMenu, position, MF_BYCOMMAND, &holder, &index))
            return FALSE;
        Data(holder)->items.insert(Data(holder)->items.begin() + static_cast<long>(index), MakeItem(flags, idOrPopup, text));
        return TRUE;
    }
    d->items.insert(d->items.begin() + static_cast<long>(at), MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text)
{
    MenuItem* it = Find(m_hMenu, position, flags);
    if (!it)
        return FALSE;
    *it = MakeItem(flags, idOrPopup, text);
    return TRUE;
}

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
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    MenuItem* it = Find(m_hMenu, item, flags);
    return it ? (it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP)) : static_cast<UINT>(-1);
}

int CMenu::GetMenuItemCount() const
{
    MenuData* d = Data(m_hMenu);
    return d ? static_cast<int>(d->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const
{
    MenuData* d = Data(m_hMenu);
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
    text = it ? it->text : CString();
    return text.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT)
{
    if (!Data(m_hMenu) || !wnd || !wnd->m_hWnd)
        return FALSE;
    EnsureUiApplication();
    const HWND target = wnd->m_hWnd;
    if (!(flags & TPM_NONOTIFY))
        ::SendMessage(target, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_hMenu), 0);
    UINT chosen = 0;
    if (!UiTestTakeMenuAnswer(chosen)) {
        QMenu menu(WidgetOf(target));
        Fill(&menu, m_hMenu);
        QAction* a = menu.exec(QPoint(x, y));
        chosen = a ? a->data().toUInt() : 0;
    }
    // A command that the menu shows disabled cannot be chosen.
    if (chosen && (!Data(m_hMenu) || !Enabled(m_hMenu, chosen)))
        chosen = 0;
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen && IsWindow(target))
        ::PostMessage(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return chosen ? TRUE : FALSE;
}

// The menu bar of a frame window fills its drop-down menus from the menu's items.
void MenuFillQMenu(QMenu* menu, HMENU h)
{
    Fill(menu, h);
}
