// Menus and pop-up menus with command identifiers.
#pragma once

#include "ui/OwnerDraw.h"
#include "ui/Wnd.h"
#include "base/dynlib.h"

#include <vector>

inline constexpr UINT MF_END = 0x80;   // menu resources: the last item of its menu
inline constexpr UINT MF_MENUBARBREAK = 0x20;
inline constexpr UINT MF_MENUBREAK = 0x40;
inline constexpr UINT MF_BITMAP = 0x4;
inline constexpr UINT MF_HILITE = 0x80;

inline constexpr UINT MIIM_STATE = 0x1;
inline constexpr UINT MIIM_ID = 0x2;
inline constexpr UINT MIIM_SUBMENU = 0x4;
inline constexpr UINT MIIM_TYPE = 0x10;
inline constexpr UINT MIIM_DATA = 0x20;
inline constexpr UINT MIIM_STRING = 0x40;
inline constexpr UINT MIIM_FTYPE = 0x100;
inline constexpr UINT MFT_STRING = 0x0;
inline constexpr UINT MFT_OWNERDRAW = 0x100;
inline constexpr UINT MFT_SEPARATOR = 0x800;

struct MENUITEMINFO
{
    UINT cbSize;
    UINT fMask;
    UINT fType;          // MFT_*
    UINT fState;         // MF_GRAYED, MF_DISABLED, MF_CHECKED
    UINT wID;
    HMENU hSubMenu;
    ULONG_PTR dwItemData;
    LPTSTR dwTypeData;   // text buffer (in: text to set)
    UINT cch;            // buffer size in, text length out
};

// One item of a menu resource: MF_POPUP opens a sub-menu whose items follow it; MF_END
// marks the last item of its menu (closing the sub-menu it belongs to).
struct MenuResourceItem
{
    UINT flags;
    UINT id;             // none for a pop-up
    CString text;        // Windows-1252
};
// Registers a menu resource of the module (null: the program), replacing one of that id.
void RegisterMenuResource(HMODULE module, UINT id, const std::vector<MenuResourceItem>& items);
// The resource of the resource module, else of the program; none when absent.
const std::vector<MenuResourceItem>* FindMenuResource(UINT id);

class CBitmap;

class CMenu : public CObject
{
    DECLARE_DYNAMIC(CMenu)
public:
    CMenu();
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }
    static CMenu* FromHandle(HMENU menu);

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    BOOL Attach(HMENU menu);
    HMENU Detach();

    // MF_STRING with an id, MF_POPUP with the HMENU of a sub-menu, MF_SEPARATOR;
    // MF_GRAYED / MF_DISABLED / MF_CHECKED as the system's.
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    // Removes an item; DeleteMenu also destroys its sub-menu.
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);
    // Return the previous state, or (UINT)-1 when the item does not exist.
    UINT CheckMenuItem(UINT item, UINT check);
    UINT EnableMenuItem(UINT item, UINT enable);
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuItemCount() const;
    // -1 for a sub-menu, 0 for a separator.
    UINT GetMenuItemID(int position) const;
    CMenu* GetSubMenu(int position) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;

    // Shows the menu at the screen point. WM_INITMENUPOPUP goes to the window first. With
    // TPM_RETURNCMD returns the chosen command (0 for none); otherwise posts WM_COMMAND to
    // the window and returns TRUE when a command was chosen.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT ignored = nullptr);

    // MF_OWNERDRAW items: AppendMenu's text argument is the item data. The window that shows
    // the menu sends WM_MEASUREITEM and WM_DRAWITEM; their default processing calls these.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
    // The menu whose items are being measured (WM_MEASUREITEM names no menu).
    static HMENU MenuBeingMeasured();

    // The pictures shown beside the item when unchecked and checked (copied; null: none).
    BOOL SetMenuItemBitmaps(UINT item, UINT flags, CBitmap* unchecked, CBitmap* checked);
    // Their sizes (0 x 0 for none).
    BOOL GetMenuItemBitmapSizes(UINT item, UINT flags, SIZE* unchecked, SIZE* checked) const;
    BOOL GetMenuItemInfo(UINT item, MENUITEMINFO* info, BOOL byPosition = FALSE) const;
    BOOL SetMenuItemInfo(UINT item, const MENUITEMINFO* info, BOOL byPosition = FALSE);

    // Builds the menu from a menu resource (FindMenuResource); FALSE when there is none.
    BOOL LoadMenu(UINT resourceId);
};
