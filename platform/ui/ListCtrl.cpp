// Members of the list view and header classes: they send the controls' messages.
#include "ui/ListCtrl.h"
#include "ui/TabCtrl.h"
#include "ui/TreeCtrl.h"
#include "ui/ToolTip.h"

#include <string>
#include <vector>

// Picks the wrapper class for a window class name. The comparison is exact and expects capitals,
// so "SysListView32" would give nullptr. The object comes from new and no pointer to it is kept
// here, so it is the caller's to manage.
CWnd* MakeCommonControlObject(const std::string& n)
{
    if (n == "SYSLISTVIEW32")
        return new CListCtrl;
    if (n == "SYSHEADER32")
        return new CHeaderCtrl;
    if (n == "TOOLTIPS_CLASS32")
        return new CToolTipCtrl;
    if (n == "SYSTABCONTROL32")
        return new CTabCtrl;
    if (n == "SYSTREEVIEW32")
        return new CTreeCtrl;
    return nullptr;
}

namespace {
// Lets the const getters send messages: SendMessage is not const, so the constness is cast away
// here in one place.
LRESULT Msg(const CWnd* w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return const_cast<CWnd*>(w)->SendMessage(m, wp, lp); }
// Packs a pointer into the LPARAM of a message. The structures built below are locals, which works
// because SendMessage returns after the message has been handled.
template <class T>
LPARAM Ptr(T* p) { return reinterpret_cast<LPARAM>(p); }
}

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

// ---- CHeaderCtrl

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_HEADER, "", style, rect, parent, id);
}
int CHeaderCtrl::GetItemCount() const { return static_cast<int>(Msg(this, HDM_GETITEMCOUNT)); }
int CHeaderCtrl::InsertItem(int index, HDITEM* item) { return static_cast<int>(SendMessage(HDM_INSERTITEM, static_cast<WPARAM>(index), Ptr(item))); }
BOOL CHeaderCtrl::DeleteItem(int index) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(index))); }
BOOL CHeaderCtrl::GetItem(int index, HDITEM* item) const { return static_cast<BOOL>(Msg(this, HDM_GETITEM, static_cast<WPARAM>(index), Ptr(item))); }
BOOL CHeaderCtrl::SetItem(int index, HDITEM* item) { return static_cast<BOOL>(SendMessage(HDM_SETITEM, static_cast<WPARAM>(index), Ptr(item))); }
BOOL CHeaderCtrl::GetItemRect(int index, LPRECT rect) const { return static_cast<BOOL>(Msg(this, HDM_GETITEMRECT, static_cast<WPARAM>(index), Ptr(rect))); }
// The control deals in handles, so the list is sent as its handle, or null to take the list away.
// The handle that comes back is turned into its owner object or lasting wrapper by FromHandle, and
// into nullptr when it is not a known list. The caller does not own the result.
CImageList* CHeaderCtrl::SetImageList(CImageList* list)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(HDM_SETIMAGELIST, 0, Ptr(list ? list->GetSafeHandle() : nullptr))));
}
CImageList* CHeaderCtrl::GetImageList() const { return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Msg(this, HDM_GETIMAGELIST))); }
int CHeaderCtrl::SetBitmapMargin(int width) { return static_cast<int>(SendMessage(HDM_SETBITMAPMARGIN, static_cast<WPARAM>(width))); }
int CHeaderCtrl::GetBitmapMargin() const { return static_cast<int>(Msg(this, HDM_GETBITMAPMARGIN)); }
int CHeaderCtrl::SetFilterChangeTimeout(DWORD timeout) { return static_cast<int>(SendMessage(HDM_SETFILTERCHANGETIMEOUT, 0, static_cast<LPARAM>(timeout))); }
BOOL CHeaderCtrl::EditFilter(int column, BOOL discard) { return static_cast<BOOL>(SendMessage(HDM_EDITFILTER, static_cast<WPARAM>(column), discard)); }
BOOL CHeaderCtrl::ClearFilter(int column) { return static_cast<BOOL>(SendMessage(HDM_CLEARFILTER, static_cast<WPARAM>(column))); }
// Column -1 stands for all columns in this message.
BOOL CHeaderCtrl::ClearAllFilters() { return static_cast<BOOL>(SendMessage(HDM_CLEARFILTER, static_cast<WPARAM>(-1))); }
int CHeaderCtrl::HitTest(HDHITTESTINFO* info) const { return static_cast<int>(Msg(this, HDM_HITTEST, 0, Ptr(info))); }

// ---- CListCtrl

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_LISTVIEW, "", style, rect, parent, id);
}

void CListCtrl::RegisterHandlers(CHandlerTable& table)
{
    CWnd::RegisterHandlers(table);
    // The parent's draw request comes back to the list as this reflected message. The base
    // handlers are registered first, and the answer is TRUE whatever DrawItem did.
    table.OnMessage(OCM_DRAWITEM, [this](WPARAM, LPARAM l) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(l));
        return LRESULT(TRUE);
    });
}

// Draws nothing by itself; the handler above calls it for an owner-drawn list.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

int CListCtrl::InsertColumn(int col, const LVCOLUMN* column)
{
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(col), Ptr(column)));
}

// Builds the column structure from single values. Width and subItem are optional, with -1 for "not
// given": a width of 80 and a subItem of -1 set the text, format and width bits and leave the
// sub-item bit out, so the control does not read that field.
int CListCtrl::InsertColumn(int col, LPCTSTR heading, int format, int width, int subItem)
{
    LVCOLUMN c{};
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.fmt = format;
    // The structure wants a writable pointer although the text is only passed in here; a null
    // heading becomes an empty one.
    c.pszText = const_cast<LPTSTR>(heading ? heading : "");
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return InsertColumn(col, &c);
}

BOOL CListCtrl::DeleteColumn(int col) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(col))); }
BOOL CListCtrl::GetColumn(int col, LVCOLUMN* column) const { return static_cast<BOOL>(Msg(this, LVM_GETCOLUMN, static_cast<WPARAM>(col), Ptr(column))); }
BOOL CListCtrl::SetColumn(int col, const LVCOLUMN* column) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMN, static_cast<WPARAM>(col), Ptr(column))); }
int CListCtrl::GetColumnWidth(int col) const { return static_cast<int>(Msg(this, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(col))); }
BOOL CListCtrl::SetColumnWidth(int col, int width)
{
    // The width travels in the low 16 bits, the high word being 0. The cast through short keeps
    // the negative special widths: -1 arrives as 0xFFFF and -2 as 0xFFFE.
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(col), MAKELPARAM(static_cast<WORD>(static_cast<short>(width)), 0)));
}
// The cast gives nullptr when the object behind the header's handle is not a CHeaderCtrl, so
// callers have to check the result.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    return dynamic_cast<CHeaderCtrl*>(CWnd::FromHandle(reinterpret_cast<HWND>(Msg(this, LVM_GETHEADER))));
}

int CListCtrl::GetItemCount() const { return static_cast<int>(Msg(this, LVM_GETITEMCOUNT)); }
int CListCtrl::InsertItem(const LVITEM* item) { return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, Ptr(item))); }
int CListCtrl::InsertItem(int index, LPCTSTR text) { return InsertItem(LVIF_TEXT, index, text, 0, 0, 0, 0); }
int CListCtrl::InsertItem(int index, LPCTSTR text, int image) { return InsertItem(LVIF_TEXT | LVIF_IMAGE, index, text, 0, 0, image, 0); }
// The shorter text forms end here. The mask says which of the values count, so the zeros those
// forms pass for state and lParam are ignored by the control. A null text is sent as an empty
// string.
int CListCtrl::InsertItem(UINT mask, int index, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM lParam)
{
    LVITEM it{};
    it.mask = mask;
    it.iItem = index;
    it.pszText = const_cast<LPTSTR>(text ? text : "");
    it.state = state;
    it.stateMask = stateMask;
    it.iImage = image;
    it.lParam = lParam;
    return InsertItem(&it);
}
BOOL CListCtrl::DeleteItem(int index) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index))); }
BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
BOOL CListCtrl::GetItem(LVITEM* item) const { return static_cast<BOOL>(Msg(this, LVM_GETITEM, 0, Ptr(item))); }
BOOL CListCtrl::SetItem(const LVITEM* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, Ptr(item))); }

// The row goes in the message's WPARAM and the column in the structure. No mask is needed, as the
// message itself says that the text is meant.
BOOL CListCtrl::SetItemText(int index, int subItem, LPCTSTR text)
{
    LVITEM it{};
    it.iSubItem = subItem;
    it.pszText = const_cast<LPTSTR>(text ? text : "");
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(index), Ptr(&it)));
}

CString CListCtrl::GetItemText(int index, int subItem) const
{
    // Doubles the buffer until the text fits.
    for (int size = 256;; size *= 2) {
        std::vector<char> buf(static_cast<size_t>(size), '\0');
        const int n = GetItemText(index, subItem, buf.data(), size);
        // A count of size - 1 may mean that the text was cut off, so it is read again: 255
        // characters in a buffer of 256 lead to a second try with 512. The size limit ends the
        // loop even if the control keeps reporting a full buffer.
        if (n < size - 1 || size > (1 << 24))
            return CString(buf.data());
    }
}

// The length includes room for the closing zero, so a buffer of 256 takes up to 255 characters.
int CListCtrl::GetItemText(int index, int subItem, LPTSTR buffer, int length) const
{
    LVITEM it{};
    it.iSubItem = subItem;
    it.pszText = buffer;
    it.cchTextMax = length;
    return static_cast<int>(Msg(this, LVM_GETITEMTEXT, static_cast<WPARAM>(index), Ptr(&it)));
}

// Changes just the state bits named in the mask. A state of 0 with LVIS_SELECTED as the mask
// deselects the item and leaves its focus and check image alone.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    LVITEM it{};
    it.state = state;
    it.stateMask = mask;
    return SetItemState(index, &it);
}
BOOL CListCtrl::SetItemState(int index, LVITEM* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), Ptr(item))); }
UINT CListCtrl::GetItemState(int index, UINT mask) const { return static_cast<UINT>(Msg(this, LVM_GETITEMSTATE, static_cast<WPARAM>(index), static_cast<LPARAM>(mask))); }

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data)
{
    LVITEM it{};
    // With this bit alone, the item's text, image and state stay as they are.
    it.mask = LVIF_PARAM;
    it.iItem = index;
    it.lParam = static_cast<LPARAM>(data);
    return SetItem(&it);
}

// Answers 0 for a failed read as well as for a stored 0, so the two cannot be told apart by the
// result.
DWORD_PTR CListCtrl::GetItemData(int index) const
{
    LVITEM it{};
    it.mask = LVIF_PARAM;
    it.iItem = index;
    return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}

// The check box is a state image, number 1 for unchecked and 2 for checked, kept from bit 12 of
// the state upwards. Checking therefore sets 0x2000, and the mask replaces the former image
// number.
BOOL CListCtrl::SetCheck(int index, BOOL check) { return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK); }
// Undoes SetCheck: 0x2000 >> 12 is 2, less 1 is 1, hence checked. An item without a check image
// has 0, which wraps round to a huge unsigned number and reads as unchecked.
BOOL CListCtrl::GetCheck(int index) const { return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1 ? TRUE : FALSE; }
// The search begins after the start item, so -1 includes item 0 and passing the last result on
// walks through all matches.
int CListCtrl::GetNextItem(int start, int flags) const { return static_cast<int>(Msg(this, LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags)); }
UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(Msg(this, LVM_GETSELECTEDCOUNT)); }
int CListCtrl::GetSelectionMark() const { return static_cast<int>(Msg(this, LVM_GETSELECTIONMARK)); }
int CListCtrl::SetSelectionMark(int index) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, index)); }
int CListCtrl::FindItem(LVFINDINFO* info, int start) const { return static_cast<int>(Msg(this, LVM_FINDITEM, static_cast<WPARAM>(start), Ptr(info))); }
// The caller's data goes in the WPARAM and the function in the LPARAM. The function is given the
// items' lParam values, as set by SetItemData, and not their indexes.
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data)
{
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
}

BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const
{
    if (!rect)
        return FALSE;
    // The rectangle carries the request as well as the answer: its left field tells the control
    // which part of the item is wanted. The caller's old values are therefore lost even when the
    // call fails.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(Msg(this, LVM_GETITEMRECT, static_cast<WPARAM>(index), Ptr(rect)));
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int area, CRect& rect) const
{
    // Here left holds the wanted area and top the column. Working on a local rectangle leaves the
    // caller's one unchanged on failure.
    RECT r{area, subItem, 0, 0};
    const BOOL ok = static_cast<BOOL>(Msg(this, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), Ptr(&r)));
    if (ok)
        rect = r;
    return ok;
}

int CListCtrl::HitTest(LVHITTESTINFO* info) const { return static_cast<int>(Msg(this, LVM_HITTEST, 0, Ptr(info))); }
// The structure takes the point in and brings the flags out; flags may be null when the caller
// needs the index alone.
int CListCtrl::HitTest(CPoint pt, UINT* flags) const
{
    LVHITTESTINFO info{};
    info.pt = pt;
    const int i = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return i;
}
int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) { return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, Ptr(info))); }
BOOL CListCtrl::EnsureVisible(int index, BOOL partialOK) { return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOK)); }
int CListCtrl::GetTopIndex() const { return static_cast<int>(Msg(this, LVM_GETTOPINDEX)); }
int CListCtrl::GetCountPerPage() const { return static_cast<int>(Msg(this, LVM_GETCOUNTPERPAGE)); }
// The horizontal distance goes in the WPARAM and the vertical one in the LPARAM.
BOOL CListCtrl::Scroll(CSize size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy)); }
BOOL CListCtrl::RedrawItems(int first, int last) { return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last)); }
BOOL CListCtrl::Update(int index) { return static_cast<BOOL>(SendMessage(LVM_UPDATE, static_cast<WPARAM>(index))); }
int CListCtrl::GetStringWidth(LPCTSTR text) const { return static_cast<int>(Msg(this, LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>(text))); }

// The zero WPARAM is an empty mask, which makes the control replace the whole extended style. To
// add one style, combine it with GetExtendedStyle() first.
DWORD CListCtrl::SetExtendedStyle(DWORD style) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style)); }
DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(Msg(this, LVM_GETEXTENDEDLISTVIEWSTYLE)); }
// Kind chooses which of the control's image lists is set, and a null list clears it. As with the
// header, the result is an object that the caller must not delete.
CImageList* CListCtrl::SetImageList(CImageList* list, int kind)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(kind), Ptr(list ? list->GetSafeHandle() : nullptr))));
}
CImageList* CListCtrl::GetImageList(int kind) const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Msg(this, LVM_GETIMAGELIST, static_cast<WPARAM>(kind))));
}
COLORREF CListCtrl::GetBkColor() const { return static_cast<COLORREF>(Msg(this, LVM_GETBKCOLOR)); }
BOOL CListCtrl::SetBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(c))); }
COLORREF CListCtrl::GetTextColor() const { return static_cast<COLORREF>(Msg(this, LVM_GETTEXTCOLOR)); }
BOOL CListCtrl::SetTextColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(c))); }
COLORREF CListCtrl::GetTextBkColor() const { return static_cast<COLORREF>(Msg(this, LVM_GETTEXTBKCOLOR)); }
BOOL CListCtrl::SetTextBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(c))); }

int CListCtrl::EnableGroupView(BOOL enable) { return static_cast<int>(SendMessage(LVM_ENABLEGROUPVIEW, enable)); }
BOOL CListCtrl::IsGroupViewEnabled() const { return static_cast<BOOL>(Msg(this, LVM_ISGROUPVIEWENABLED)); }
// The index is a position among the groups, while RemoveGroup and HasGroup take the group's own id
// from the structure.
int CListCtrl::InsertGroup(int index, PLVGROUP group) { return static_cast<int>(SendMessage(LVM_INSERTGROUP, static_cast<WPARAM>(index), Ptr(group))); }
int CListCtrl::RemoveGroup(int groupId) { return static_cast<int>(SendMessage(LVM_REMOVEGROUP, static_cast<WPARAM>(groupId))); }
void CListCtrl::RemoveAllGroups() { SendMessage(LVM_REMOVEALLGROUPS); }
BOOL CListCtrl::HasGroup(int groupId) const { return static_cast<BOOL>(Msg(this, LVM_HASGROUP, static_cast<WPARAM>(groupId))); }
int CListCtrl::GetGroupCount() const { return static_cast<int>(Msg(this, LVM_GETGROUPCOUNT)); }
