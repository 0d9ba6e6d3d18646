/*
 * Shows named groups in a flat list box by inserting and deleting lines as groups open and close.
 * m_groups owns the groups and their items, while the item data of a header or item line points to
 * its Group. Each group records the line of its header, and its visible items follow directly
 * below, so an item's index is its line minus the header line minus 1. Whatever inserts or deletes
 * lines must therefore also move the headers further down through ShiftHeadersBelow. Mouse and
 * space key go through Toggle to OpenGroup, and DrawItem paints from the same records.
 */
#include "GroupListBox.h"

#include "ui/DC.h"

CGroupListBox::CGroupListBox() = default;

CGroupListBox::~CGroupListBox() = default;

// Names are matched exactly, including case, because the map orders them with Compare; "Tool" and
// "TOOL" are two groups.
CGroupListBox::Group* CGroupListBox::Find(LPCTSTR name) const
{
    if (!name)
        return nullptr;
    auto it = m_groups.find(CString(name));
    return it == m_groups.end() ? nullptr : it->second.get();
}

// Gives the same Group for a header and for its items; IsGroupHeader tells them apart. Negative
// lines, such as a missing selection, give null.
CGroupListBox::Group* CGroupListBox::GroupOfLine(int line) const
{
    if (!m_hWnd || line < 0 || line >= GetCount())
        return nullptr;
    return static_cast<Group*>(GetItemDataPtr(line));
}

int CGroupListBox::GetGroupHeader(LPCTSTR group) const
{
    const Group* g = Find(group);
    return g ? g->header : -1;
}

BOOL CGroupListBox::IsGroupOpen(LPCTSTR group) const
{
    const Group* g = Find(group);
    return g && g->open;
}

void CGroupListBox::ShiftHeadersBelow(int from, int delta, const Group* except)
{
    for (auto& [name, g] : m_groups)
        if (g.get() != except && g->header > from)
            g->header += delta;
}

// Null gives E_POINTER, an empty or existing name E_INVALIDARG, and a refused line E_FAIL. Without
// a window the group is stored with header -1, meaning it has no line.
HRESULT CGroupListBox::AddGroup(LPCTSTR name)
{
    if (!name)
        return E_POINTER;
    if (!*name || Find(name))
        return E_INVALIDARG;
    auto g = std::make_unique<Group>();
    g->name = name;
    Group* raw = g.get();
    int line = -1;
    if (m_hWnd) {
        if (GetStyle() & LBS_SORT) {
            // Before the first header whose name compares greater without regard to case.
            int at = GetCount();
            for (auto& [n, other] : m_groups)
                if (other->header >= 0 && n.CompareNoCase(name) > 0 && other->header < at)
                    at = other->header;
            line = InsertString(at, name);
            // The comparison is strict, so at - 1 also moves the header that stood at the
            // insertion point: "Gamma" goes from 3 to 4. The new group is not in the map yet and
            // is left alone.
            ShiftHeadersBelow(at - 1, 1, nullptr);
        } else {
            line = AddString(name);
        }
        if (line < 0)
            return E_FAIL;
        SetItemDataPtr(line, raw);
    }
    raw->header = line;
    // Only the ownership moves here; the Group keeps its address, so the pointer already stored in
    // the line remains valid.
    m_groups.emplace(CString(name), std::move(g));
    return S_OK;
}

int CGroupListBox::AddItem(LPCTSTR group, LPCTSTR text)
{
    if (!group)
        return -1;
    Group* g = Find(group);
    if (!g) {
        if (AddGroup(group) != S_OK)
            return -1;
        g = Find(group);
    }
    Item it;
    it.text = text ? text : "";
    int index = static_cast<int>(g->items.size());
    // In a sorted list an item goes after those that compare equal without regard to case: adding
    // "A" to "a", "C" gives index 1. A later insertion can thus change an index returned earlier,
    // so set the value right after adding.
    if (m_hWnd && (GetStyle() & LBS_SORT)) {
        index = 0;
        while (index < static_cast<int>(g->items.size()) && g->items[static_cast<size_t>(index)].text.CompareNoCase(it.text) <= 0)
            ++index;
    }
    g->items.insert(g->items.begin() + index, it);
    // In a closed group the item is only stored; its line appears when OpenGroup builds the group.
    if (m_hWnd && g->open && g->header >= 0) {
        const int line = g->header + 1 + index;
        // Until the headers below have moved, a header could be painted as an item. DrawItem
        // therefore does nothing until the flag is set again, and Invalidate repaints the whole
        // list.
        m_bRedraw = FALSE;
        const int at = InsertString(line >= GetCount() ? -1 : line, it.text);
        SetItemDataPtr(at, g);
        ShiftHeadersBelow(g->header, 1, g);
        m_bRedraw = TRUE;
        Invalidate();
    }
    return index;
}

HRESULT CGroupListBox::SetItemValue(LPCTSTR group, int item, DWORD value)
{
    if (!group)
        return E_POINTER;
    Group* g = Find(group);
    if (!g || item < 0 || item >= static_cast<int>(g->items.size()))
        return E_INVALIDARG;
    g->items[static_cast<size_t>(item)].value = value;
    return S_OK;
}

long CGroupListBox::GetItemValue(LPCTSTR group, int item) const
{
    const Group* g = Find(group);
    if (!g || item < 0 || item >= static_cast<int>(g->items.size()))
        return -1;
    return static_cast<long>(g->items[static_cast<size_t>(item)].value);
}

BOOL CGroupListBox::IsGroupHeader(int line) const
{
    const Group* g = GroupOfLine(line);
    return g && g->header == line;
}

int CGroupListBox::GetItemIndex(int line) const
{
    const Group* g = GroupOfLine(line);
    return g ? line - g->header - 1 : -1;
}

BOOL CGroupListBox::GetGroupName(int line, CString& name) const
{
    const Group* g = GroupOfLine(line);
    if (!g)
        return FALSE;
    name = g->name;
    return TRUE;
}

HRESULT CGroupListBox::OpenGroup(BOOL open, LPCTSTR group)
{
    Group* g = Find(group);
    if (!g)
        return E_INVALIDARG;
    const BYTE flag = open ? 1 : 0;
    // Opening an open group must stop here, or its items would be inserted a second time.
    if (g->open == flag)
        return S_OK;
    g->open = flag;
    if (!m_hWnd || g->header < 0)
        return S_OK;
    m_bRedraw = FALSE;
    const int count = static_cast<int>(g->items.size());
    if (flag) {
        int line = g->header;
        for (const Item& it : g->items) {
            ++line;
            const int at = InsertString(line >= GetCount() ? -1 : line, it.text);
            SetItemDataPtr(at, g);
        }
        ShiftHeadersBelow(g->header, count, g);
    } else {
        // Deleting pulls the next line up, so the index stays the same. The loop ends at the next
        // header, whose item data is another group.
        while (g->header + 1 < GetCount() && GetItemDataPtr(g->header + 1) == g)
            DeleteString(static_cast<UINT>(g->header + 1));
        ShiftHeadersBelow(g->header, -count, g);
    }
    m_bRedraw = TRUE;
    Invalidate();
    return S_OK;
}

void CGroupListBox::Toggle(int line)
{
    Group* g = GroupOfLine(line);
    if (g && g->header == line)
        OpenGroup(!g->open, g->name);
}

void CGroupListBox::OnLButtonDown(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    const int count = GetCount();
    for (int line = GetTopIndex(); line < count; ++line) {
        CRect r;
        if (GetItemRect(line, &r) == LB_ERR)
            break;
        const int side = r.Height() - 3;
        const CRect box(r.left + 3, r.top + 1, r.left + 3 + side, r.top + 1 + side);
        if (box.top > client.Height())
            break;
        if (box.PtInRect(point) && GroupOfLine(line)) {
            SetCurSel(line);
            if (IsGroupHeader(line))
                Toggle(line);
            // Toggle changes the number of lines, so count is out of date and the loop has to end.
            break;
        }
    }
    Default();
}

// Here the whole header line reacts, not just the box. A quick second click on the box arrives as
// this message and toggles the group back.
void CGroupListBox::OnLButtonDblClk(UINT, CPoint point)
{
    const int count = GetCount();
    for (int line = GetTopIndex(); line < count; ++line) {
        CRect r;
        if (GetItemRect(line, &r) == LB_ERR)
            break;
        if (r.PtInRect(point)) {
            if (IsGroupHeader(line)) {
                SetCurSel(line);
                Toggle(line);
            }
            break;
        }
    }
    Default();
}

void CGroupListBox::RegisterHandlers(CHandlerTable& table)
{
    CListBox::RegisterHandlers(table);
    table.OnMouse(WM_LBUTTONDOWN, [this](UINT flags, CPoint p) { OnLButtonDown(flags, p); });
    table.OnMouse(WM_LBUTTONDBLCLK, [this](UINT flags, CPoint p) { OnLButtonDblClk(flags, p); });
    table.OnKey(WM_KEYDOWN, [this](UINT ch, UINT, UINT) {
        if (ch == VK_SPACE) {
            const int line = GetCurSel();
            if (IsGroupHeader(line))
                Toggle(line);
        }
        Default();
    });
}

void CGroupListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // itemID is -1 when an empty list is drawn for its focus.
    if (!m_bRedraw || !dis || static_cast<int>(dis->itemID) < 0)
        return;
    const int line = static_cast<int>(dis->itemID);
    const Group* g = reinterpret_cast<const Group*>(dis->itemData);
    if (!g)
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    if (!dc)
        return;
    const BOOL enabled = IsWindowEnabled();
    const bool selected = (dis->itemState & ODS_SELECTED) && enabled;
    CRect r(dis->rcItem);
    dc->FillSolidRect(&r, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const int side = r.Height() - 3;
    CRect box(r.left + 3, r.top + 1, r.left + 3 + side, r.top + 1 + side);
    const bool header = g->header == line;
    CString text;
    if (header) {
        text = g->name;
        CRect lineRect = r;
        // Leaves one row of pixels in the window colour, which separates adjacent headers.
        lineRect.bottom -= 1;
        if (!selected)
            dc->FillSolidRect(&lineRect, GetSysColor(COLOR_BTNFACE));
        dc->DrawFrameControl(&box, DFC_BUTTON, DFCS_BUTTONPUSH);
        const COLORREF mark = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
        const int midY = box.top + box.Height() / 2;
        const int midX = box.left + box.Width() / 2;
        for (int x = box.left + 3; x < box.right - 4; ++x)
            dc->SetPixel(x, midY, mark);
        // The horizontal stroke alone is the minus of an open group; the vertical one makes it a
        // plus.
        if (!g->open)
            for (int y = box.top + 3; y < box.bottom - 4; ++y)
                dc->SetPixel(midX, y, mark);
    } else {
        const int index = line - g->header - 1;
        if (index >= 0 && index < static_cast<int>(g->items.size()))
            text = g->items[static_cast<size_t>(index)].text;
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int x = header ? box.right + 3 : r.left + 3;
    dc->TextOut(x, r.top + 1, text);
    if (GetFocus() == this && enabled && (dis->itemState & ODS_FOCUS))
        dc->DrawFocusRect(&r);
}
