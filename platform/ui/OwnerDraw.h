// Owner drawing and reflected messages.
//
// An owner-drawn control (a BS_OWNERDRAW button, a list view with LVS_OWNERDRAWFIXED, an
// owner-drawn menu item...) sends WM_DRAWITEM (and WM_MEASUREITEM) to its parent. Unless the
// parent handles them itself, their default processing reflects them to the control as
// OCM_DRAWITEM / OCM_MEASUREITEM, where CButton, CListCtrl, CComboBox and CListBox call their
// DrawItem / MeasureItem. Menu items are drawn by the CMenu object of the menu.
//
// WM_COMMAND and WM_NOTIFY from a control are first offered to the control itself, as
// OCM_COMMAND / OCM_NOTIFY with the same parameters, when it registered a reflected handler
// for the code (CHandlerTable::OnCommandReflect, OnNotifyReflect): a reflected notification's
// answer is its result and the parent never sees it; a reflected command's handler answers
// TRUE when it took the command, FALSE to let the parent have it too.
//
// A control's colour question (WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC... with lParam the control)
// goes to the control first as OCM_CTLCOLOR... when it registered a handler: its brush is the
// answer and the parent is not asked. An edit asks before it paints.
#pragma once

#include "ui/winmsg.h"

#include <cstdint>

typedef std::uintptr_t ULONG_PTR;
typedef struct HDC__* HDC;

inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
inline constexpr UINT ODT_HEADER = 100;
inline constexpr UINT ODT_TAB = 101;
inline constexpr UINT ODT_LISTVIEW = 102;

inline constexpr UINT ODA_DRAWENTIRE = 0x1;
inline constexpr UINT ODA_SELECT = 0x2;
inline constexpr UINT ODA_FOCUS = 0x4;

inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_DEFAULT = 0x0020;
inline constexpr UINT ODS_HOTLIGHT = 0x0040;
inline constexpr UINT ODS_INACTIVE = 0x0080;
inline constexpr UINT ODS_NOACCEL = 0x0100;
inline constexpr UINT ODS_NOFOCUSRECT = 0x0200;
inline constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

struct DRAWITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;        // for ODT_MENU: the HMENU of the menu
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

struct MEASUREITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

// Reflected messages.
inline constexpr UINT WM_REFLECT_BASE = 0xBC00;
inline constexpr UINT OCM_COMMAND = WM_REFLECT_BASE + WM_COMMAND;
inline constexpr UINT OCM_NOTIFY = WM_REFLECT_BASE + WM_NOTIFY;
inline constexpr UINT OCM_DRAWITEM = WM_REFLECT_BASE + WM_DRAWITEM;
inline constexpr UINT OCM_MEASUREITEM = WM_REFLECT_BASE + WM_MEASUREITEM;
inline constexpr UINT OCM_CTLCOLORBTN = WM_REFLECT_BASE + WM_CTLCOLORBTN;
inline constexpr UINT OCM_CTLCOLOREDIT = WM_REFLECT_BASE + WM_CTLCOLOREDIT;
inline constexpr UINT OCM_CTLCOLORLISTBOX = WM_REFLECT_BASE + WM_CTLCOLORLISTBOX;
inline constexpr UINT OCM_CTLCOLORSTATIC = WM_REFLECT_BASE + WM_CTLCOLORSTATIC;

// WM_MENUCHAR answers (high word of the result).
inline constexpr UINT MNC_IGNORE = 0;
inline constexpr UINT MNC_CLOSE = 1;
inline constexpr UINT MNC_EXECUTE = 2;
inline constexpr UINT MNC_SELECT = 3;
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return static_cast<LRESULT>(MAKELONG(lo, hi)); }

// Dialog codes of buttons.
inline constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr UINT DLGC_BUTTON = 0x2000;
