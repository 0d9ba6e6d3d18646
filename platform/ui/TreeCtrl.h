// The tree view control: items with text, image, state and data under parents, expand
// buttons and lines, one caret item (the control's own selection), hit-testing, scrolling by
// rows, custom draw and the drag start notification.
//
// TVIS_SELECTED may be set on any number of items with TVM_SETITEM: every item that has it
// is drawn highlighted (while the control has the focus, or always with TVS_SHOWSELALWAYS),
// so an owner can keep a multiple selection. The caret (TVGN_CARET) is the item the control
// selects on a click; setting it gives the new caret TVIS_SELECTED and takes it from the old.
// Pressing the left button on an item and moving the pointer beyond the drag distance sends
// TVN_BEGINDRAG once (not with TVS_DISABLEDRAGDROP).
#pragma once

#include "ui/CommCtrl.h"
#include "ui/ImageList.h"

// Declares the tree control's handle type, its message, style and state numbers, the records its
// messages carry and the CTreeCtrl class. The class keeps no tree data of its own: its members
// fill a record or pass a handle, send a TVM_ message to the window and convert the result. The
// window reports back to its parent with TVN_ codes and the NMTREEVIEW, NMTVKEYDOWN and
// NMTVCUSTOMDRAW records. HTREEITEM is opaque: TreeView.cpp puts an item's number in it and not an
// address, so it must never be dereferenced.
struct _TREEITEM;
typedef _TREEITEM* HTREEITEM;

inline constexpr const char* WC_TREEVIEW = "SysTreeView32";

// Markers that share the type of item handles. They are negative values while item numbers count
// up from 1, so the two do not meet. They are macros because reinterpret_cast is not allowed in a
// constant expression.
#define TVI_ROOT reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000))
#define TVI_FIRST reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF))
#define TVI_LAST reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE))
// Places the new item by its text, ignoring case, which gives a sorted list only when the siblings
// are already in order.
#define TVI_SORT reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFD))

inline constexpr DWORD TVS_HASBUTTONS = 0x0001;
inline constexpr DWORD TVS_HASLINES = 0x0002;
// Gives the top-level items a column for lines and buttons; it has an effect only together with
// TVS_HASLINES or TVS_HASBUTTONS.
inline constexpr DWORD TVS_LINESATROOT = 0x0004;
inline constexpr DWORD TVS_EDITLABELS = 0x0008;
inline constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
inline constexpr DWORD TVS_CHECKBOXES = 0x0100;
inline constexpr DWORD TVS_TRACKSELECT = 0x0200;
inline constexpr DWORD TVS_FULLROWSELECT = 0x1000;
inline constexpr DWORD TVS_NOSCROLL = 0x2000;

// The TVIF_ bits in TVITEM::mask tell which fields count. Setting leaves the fields without a bit
// as they are in the item, and getting leaves them as they are in the record.
inline constexpr UINT TVIF_TEXT = 0x0001;
inline constexpr UINT TVIF_IMAGE = 0x0002;
inline constexpr UINT TVIF_PARAM = 0x0004;
inline constexpr UINT TVIF_STATE = 0x0008;
inline constexpr UINT TVIF_HANDLE = 0x0010;
inline constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr UINT TVIF_CHILDREN = 0x0040;

inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_CUT = 0x0004;
// Drawn highlighted even when the control has no focus and no TVS_SHOWSELALWAYS.
inline constexpr UINT TVIS_DROPHILITED = 0x0008;
inline constexpr UINT TVIS_BOLD = 0x0010;
inline constexpr UINT TVIS_EXPANDED = 0x0020;
// Set by the first expansion and kept when the item is collapsed, so an owner can tell whether the
// item was ever opened.
inline constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
inline constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
// Bits 12 to 15 hold a number and not flags, so shift by 12 to read it: 0x2000 is state image 2, a
// checked box.
inline constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;

inline constexpr UINT TVE_COLLAPSE = 0x0001;
inline constexpr UINT TVE_EXPAND = 0x0002;
// Both lower bits together; the window masks the code with 3 before comparing.
inline constexpr UINT TVE_TOGGLE = 0x0003;

// One set of codes for two messages. TVM_GETNEXTITEM takes them all, while TVM_SELECTITEM takes
// TVGN_CARET, TVGN_DROPHILITE and TVGN_FIRSTVISIBLE and returns FALSE for the rest.
inline constexpr UINT TVGN_ROOT = 0x0;
inline constexpr UINT TVGN_NEXT = 0x1;
inline constexpr UINT TVGN_PREVIOUS = 0x2;
inline constexpr UINT TVGN_PARENT = 0x3;
inline constexpr UINT TVGN_CHILD = 0x4;
inline constexpr UINT TVGN_FIRSTVISIBLE = 0x5;
// Here visible means that no ancestor is collapsed; the item may still be scrolled out of the
// window.
inline constexpr UINT TVGN_NEXTVISIBLE = 0x6;
inline constexpr UINT TVGN_PREVIOUSVISIBLE = 0x7;
inline constexpr UINT TVGN_DROPHILITE = 0x8;
inline constexpr UINT TVGN_CARET = 0x9;
inline constexpr UINT TVGN_LASTVISIBLE = 0xA;

// Travels in NMTREEVIEW::action with the selection notifications. The expand notifications carry a
// TVE_ code in the same field.
inline constexpr UINT TVC_UNKNOWN = 0x0;
inline constexpr UINT TVC_BYMOUSE = 0x1;
inline constexpr UINT TVC_BYKEYBOARD = 0x2;

inline constexpr UINT TVHT_NOWHERE = 0x0001;
inline constexpr UINT TVHT_ONITEMICON = 0x0002;
inline constexpr UINT TVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
// The parts on which a click selects the item. Indent, button and the space to the right of the
// label are left out.
inline constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
inline constexpr UINT TVHT_ONITEMINDENT = 0x0008;
inline constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
inline constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
// These four can be combined: a point above and to the left of the client area gives 0x0900.
inline constexpr UINT TVHT_ABOVE = 0x0100;
inline constexpr UINT TVHT_BELOW = 0x0200;
inline constexpr UINT TVHT_TORIGHT = 0x0400;
inline constexpr UINT TVHT_TOLEFT = 0x0800;

// The kinds are indexes into the window's array of image lists, so a new kind needs a slot there.
inline constexpr int TVSIL_NORMAL = 0;
inline constexpr int TVSIL_STATE = 2;

inline constexpr UINT TV_FIRST = 0x1100;
inline constexpr UINT TVM_INSERTITEM = TV_FIRST + 0;
inline constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
inline constexpr UINT TVM_EXPAND = TV_FIRST + 2;
inline constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;
inline constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
inline constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
inline constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
inline constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;
inline constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;
inline constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
inline constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
inline constexpr UINT TVM_GETITEM = TV_FIRST + 12;
inline constexpr UINT TVM_SETITEM = TV_FIRST + 13;
inline constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
inline constexpr UINT TVM_HITTEST = TV_FIRST + 17;
inline constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
inline constexpr UINT TVM_GETITEMHEIGHT = TV_FIRST + 28;
inline constexpr UINT TVM_SETBKCOLOR = TV_FIRST + 29;
inline constexpr UINT TVM_SETTEXTCOLOR = TV_FIRST + 30;
inline constexpr UINT TVM_GETBKCOLOR = TV_FIRST + 31;
inline constexpr UINT TVM_GETTEXTCOLOR = TV_FIRST + 32;
inline constexpr UINT TVM_GETITEMSTATE = TV_FIRST + 39;

// Negative codes kept in an unsigned type: -400 becomes 0xFFFFFE70, and the subtractions below
// stay well defined.
inline constexpr UINT TVN_FIRST = static_cast<UINT>(-400);
// A non-zero answer to this code or to TVN_ITEMEXPANDING stops the change.
inline constexpr UINT TVN_SELCHANGING = TVN_FIRST - 1;
inline constexpr UINT TVN_SELCHANGED = TVN_FIRST - 2;
inline constexpr UINT TVN_ITEMEXPANDING = TVN_FIRST - 5;
inline constexpr UINT TVN_ITEMEXPANDED = TVN_FIRST - 6;
inline constexpr UINT TVN_BEGINDRAG = TVN_FIRST - 7;
inline constexpr UINT TVN_BEGINRDRAG = TVN_FIRST - 8;
// Sent for each item while it still exists, children before their parent, with the item in
// itemOld. This is the place to free what lParam refers to.
inline constexpr UINT TVN_DELETEITEM = TVN_FIRST - 9;
inline constexpr UINT TVN_KEYDOWN = TVN_FIRST - 12;

// Used in both directions: the caller fills hItem and mask, and the window reads or writes the
// fields that mask names.
struct TVITEM
{
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    // When getting, the caller's buffer of cchTextMax characters. In notifications it is null, so
    // a handler that needs the text must ask for it by hItem.
    LPTSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
typedef TVITEM* LPTVITEM;

struct TVINSERTSTRUCT
{
    // Null and TVI_ROOT both mean the top level.
    HTREEITEM hParent;
    // A sibling's handle or a TVI_ marker; a handle that is not a child of hParent puts the item
    // last.
    HTREEITEM hInsertAfter;
    TVITEM item;
};

struct TVHITTESTINFO
{
    // In client coordinates; the caller sets this field and the window fills the other two.
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
};

// The header must stay first in this and the other notification records, because a pointer to it
// is what is sent and the receiver casts it back to the whole record.
struct NMTREEVIEW
{
    NMHDR hdr;
    UINT action;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};
typedef NMTREEVIEW* LPNMTREEVIEW;

struct NMTVKEYDOWN
{
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

struct NMTVCUSTOMDRAW
{
    NMCUSTOMDRAW nmcd;
    // The window sets both colours before the item's prepaint notification and draws with what the
    // handler leaves in them.
    COLORREF clrText;
    COLORREF clrTextBk;
    int iLevel;
};
typedef NMTVCUSTOMDRAW* LPNMTVCUSTOMDRAW;

class CTreeCtrl : public CWnd
{
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;

    // Items.
    HTREEITEM InsertItem(const TVINSERTSTRUCT* insert);
    // Only the arguments whose bits are in mask take effect; the shorter overloads choose the mask
    // themselves.
    HTREEITEM InsertItem(UINT mask, LPCTSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                         LPARAM lParam, HTREEITEM parent, HTREEITEM insertAfter);
    HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM insertAfter = TVI_LAST);
    HTREEITEM InsertItem(LPCTSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM insertAfter = TVI_LAST);
    // A null handle counts as the root and deletes every item, so check a handle before passing
    // it.
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    BOOL Expand(HTREEITEM item, UINT code);
    UINT GetCount() const;
    BOOL GetItem(TVITEM* item) const;
    BOOL SetItem(TVITEM* item);
    BOOL SetItem(HTREEITEM item, UINT mask, LPCTSTR text, int image, int selectedImage, UINT state,
                 UINT stateMask, LPARAM lParam);
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCTSTR text);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    // The check box of an item (TVS_CHECKBOXES): state image 2 checked, 1 unchecked.
    BOOL GetCheck(HTREEITEM item) const { return (GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == 2; }
    BOOL SetCheck(HTREEITEM item, BOOL checked = TRUE)
    {
        // Two in the state image bits is a check, one an empty box: checked gives 0x2000 and
        // unchecked 0x1000.
        return SetItemState(item, (checked ? 2u : 1u) << 12, TVIS_STATEIMAGEMASK);
    }
    // Returns 0 both for an unknown item and for data that is 0.
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    // Also true for an item without children whose owner has announced some through cChildren.
    BOOL ItemHasChildren(HTREEITEM item) const;

    // Navigation.
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    // A null item clears the caret or the drop highlight.
    BOOL Select(HTREEITEM item, UINT code);
    BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
    BOOL SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
    BOOL SelectSetFirstVisible(HTREEITEM item) { return Select(item, TVGN_FIRSTVISIBLE); }

    // Geometry: the label (textOnly) or the whole row, in client coordinates; FALSE when the
    // item is not shown (a collapsed parent's child).
    BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;
    HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* info) const;
    BOOL EnsureVisible(HTREEITEM item);
    UINT GetVisibleCount() const;
    UINT GetIndent() const;
    void SetIndent(UINT indent);
    int GetItemHeight() const;

    // Looks.
    CImageList* SetImageList(CImageList* list, int kind);
    CImageList* GetImageList(int kind) const;
    COLORREF SetBkColor(COLORREF c);
    COLORREF SetTextColor(COLORREF c);
};
