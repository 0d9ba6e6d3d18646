/*
 * Extends a report list with per-row records, in-place editors, check-box modes and a filter
 * drop-down. A record is allocated at the first write to its row and hangs from the item data, so
 * it must be freed before the row goes, and a caller's own value goes through SetItemUserData. A
 * mouse press ends the running edit, lets the list view act, then applies the check mode or opens
 * an editor. One edit runs at a time, described by editRow, editColumn and activeEditor, which
 * StartEdit sets and EndEdit clears. Changes are reported to the parent by messages.
 */
#include "controls/ListCtrlEx.h"

#include "ui/Menu.h"
#include "ui/SysUi.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CListCtrlEx, CListCtrl)

namespace {

// Posted rather than sent, so the filter box is not deleted while its own notification is still
// being handled.
inline constexpr UINT kDestroyFilterBox = WM_APP + 0x3A1;

// The drop-down entries of a choices text: each piece ended by a vertical bar.
std::vector<CString> SplitChoices(const CString& choices)
{
    // "a|b|" gives "a" and "b"; text after the last bar is dropped, so "a|b" gives only "a".
    std::vector<CString> out;
    int start = 0;
    for (int bar = choices.Find('|'); bar >= 0; bar = choices.Find('|', start)) {
        out.push_back(choices.Mid(start, bar - start));
        start = bar + 1;
    }
    return out;
}

} // namespace

CListCtrlEx::CListCtrlEx() : textBackground(GetSysColor(COLOR_WINDOW)), background(GetSysColor(COLOR_WINDOW)) {}

CListCtrlEx::~CListCtrlEx()
{
    DestroyFilterBox();
    editBox.DestroyWindow();
    colourEditor.DestroyWindow();
    comboEditor.DestroyWindow();
    // The window may outlive this object (a dialog's list, destroyed with the dialog's window
    // after its members), and this object's WM_DESTROY handler no longer runs once it is gone:
    // the rows' records are freed here, without a notification.
    if (m_hWnd)
        for (int i = 0, n = GetItemCount(); i < n; ++i)
            FreeRecord(i);
}

int CListCtrlEx::GetColumnCount() const
{
    CHeaderCtrl* h = GetHeaderCtrl();
    return h ? h->GetItemCount() : 0;
}

// Null both for a row out of range and for a row that has no record yet; readers fall back to
// defaults, writers go through EnsureRecord.
CListCtrlExRow* CListCtrlEx::Record(int row) const
{
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<CListCtrlExRow*>(GetItemData(row));
}

CListCtrlExRow* CListCtrlEx::EnsureRecord(int row)
{
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    if (CListCtrlExRow* r = Record(row))
        return r;
    auto* r = new CListCtrlExRow;
    // Until the item data holds the pointer nothing else owns the record, so a failure has to
    // delete it here.
    if (!SetItemData(row, reinterpret_cast<DWORD_PTR>(r))) {
        delete r;
        return nullptr;
    }
    return r;
}

void CListCtrlEx::FreeRecord(int row)
{
    if (CListCtrlExRow* r = Record(row)) {
        // Cleared before the delete, so that Record cannot return a freed pointer and a second
        // call for the same row does nothing.
        SetItemData(row, 0);
        delete r;
    }
}

BOOL CListCtrlEx::SetItemUserData(int row, DWORD_PTR value)
{
    CListCtrlExRow* r = EnsureRecord(row);
    if (!r)
        return FALSE;
    r->userValue = value;
    return TRUE;
}

DWORD_PTR CListCtrlEx::GetItemUserData(int row) const
{
    const CListCtrlExRow* r = Record(row);
    return r ? r->userValue : 0;
}

// Replaces all four values of a cell at once; to change one, read the cell with GetCellColors,
// alter it and write it back, as EndEdit does for a colour.
BOOL CListCtrlEx::SetCellColors(int row, int column, const CListCellInfo& info)
{
    const int columns = GetColumnCount();
    if (column < 0 || column >= columns)
        return FALSE;
    CListCtrlExRow* r = EnsureRecord(row);
    if (!r)
        return FALSE;
    // The cells are sized at the first call; a column added later gets its entry here.
    const size_t n = static_cast<size_t>(std::max<int>(columns, static_cast<int>(r->textColours.size())));
    // The four vectors grow together and are never shortened, so one size check covers them all. A
    // record sized for 3 columns in a list that now has 5 grows to 5, the new cells having colours
    // -1 and no editor.
    if (r->textColours.size() < n) {
        r->textColours.resize(n, static_cast<COLORREF>(-1));
        r->backgrounds.resize(n, static_cast<COLORREF>(-1));
        r->editorKinds.resize(n, kEditorNone);
        r->choices.resize(n);
    }
    const size_t c = static_cast<size_t>(column);
    r->textColours[c] = info.textColour;
    r->backgrounds[c] = info.background;
    r->editorKinds[c] = info.editorKind;
    r->choices[c] = info.choices;
    return TRUE;
}

CListCellInfo CListCtrlEx::GetCellColors(int row, int column) const
{
    CListCellInfo info;
    const CListCtrlExRow* r = row >= 0 ? Record(row) : nullptr;
    // A row without a record, or a column added after the record was sized, reads as an unset
    // cell: colours -1, kEditorNone, no choices.
    if (!r || column < 0 || static_cast<size_t>(column) >= r->textColours.size())
        return info;
    const size_t c = static_cast<size_t>(column);
    info.textColour = r->textColours[c];
    info.background = r->backgrounds[c];
    info.editorKind = r->editorKinds[c];
    info.choices = r->choices[c];
    return info;
}

void CListCtrlEx::SetItemCheck(int row, BOOL checked) { SetCheck(row, checked); }

void CListCtrlEx::SetItemGroup(int row, int groupId)
{
    LVITEM it{};
    it.mask = LVIF_GROUPID;
    it.iItem = row;
    it.iSubItem = 0;
    it.iGroupId = groupId;
    SetItem(&it);
}

// Exactly one bit of each pair is set: a selected, unchecked, focused row gives 0x2 + 0x10 + 0x20
// = 0x32. DeleteItems relies on this when it compares with its mask.
UINT CListCtrlEx::GetRowState(int row) const
{
    const UINT s = GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED);
    UINT bits = (s & LVIS_SELECTED) ? kRowSelected : kRowNotSelected;
    bits |= GetCheck(row) ? kRowChecked : kRowNotChecked;
    bits |= (s & LVIS_FOCUSED) ? kRowFocused : kRowNotFocused;
    return bits;
}

BOOL CListCtrlEx::ApplyRowState(int row, UINT state)
{
    if (row < 0 || row >= GetItemCount())
        return FALSE;
    // A pair with neither bit set is left as it is; with both set, the "not" bit wins because it
    // is applied last. The call stands before "&& ok", so one failure does not stop the later
    // steps.
    bool ok = true;
    if (state & kRowSelected)
        ok = SetItemState(row, LVIS_SELECTED, LVIS_SELECTED) && ok;
    if (state & kRowNotSelected)
        ok = SetItemState(row, 0, LVIS_SELECTED) && ok;
    if (state & kRowChecked)
        ok = SetCheck(row, TRUE) && ok;
    if (state & kRowNotChecked)
        ok = SetCheck(row, FALSE) && ok;
    if (state & kRowFocused)
        ok = SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED) && ok;
    if (state & kRowNotFocused)
        ok = SetItemState(row, 0, LVIS_FOCUSED) && ok;
    RedrawSelection();
    return ok ? TRUE : FALSE;
}

void CListCtrlEx::DeleteItem(int row, BOOL selectNext)
{
    if (row < 0 || row >= GetItemCount())
        return;
    // Text being typed is committed when another row is edited, and dropped when its own row is
    // about to go.
    if (IsEditing())
        EndEdit(row != editRow);
    // Done while the next row still has index row + 1; after the deletion it is at row. Deleting
    // the last row selects nothing.
    if (selectNext && row + 1 < GetItemCount())
        SetItemState(row + 1, LVIS_SELECTED, LVIS_SELECTED);
    DeleteItem(row);
}

BOOL CListCtrlEx::DeleteItem(int row)
{
    // Must come before the deletion, after which the same index names the following row and its
    // record.
    FreeRecord(row);
    return CListCtrl::DeleteItem(row);
}

BOOL CListCtrlEx::DeleteAllItems()
{
    for (int i = 0, n = GetItemCount(); i < n; ++i)
        FreeRecord(i);
    return CListCtrl::DeleteAllItems();
}

// Bit 1, which is no row state, deletes all rows. Otherwise a row goes only when it has every bit
// of the mask: kRowSelected with kRowNotChecked (0x12) removes the selected rows that are
// unchecked. Both bits of one pair match no row, and 0 deletes nothing. Returns the number of rows
// deleted.
int CListCtrlEx::DeleteItems(UINT mask)
{
    EndEdit(FALSE);
    if (mask & 1) {
        const int n = GetItemCount();
        DeleteAllItems();
        return n;
    }
    if (mask == 0)
        return 0;
    int deleted = 0;
    // Runs from the end, because a deletion shifts the rows after it and would make a forward loop
    // skip some.
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        if ((GetRowState(i) & mask) == mask) {
            DeleteItem(i);
            ++deleted;
        }
    }
    return deleted;
}

void CListCtrlEx::EnableEditing(BOOL enable)
{
    if (!enable)
        EndEdit(TRUE);
    // This flag opens the cells that have no editor kind; a cell with a kind of its own stays
    // editable when it is 0.
    editingEnabled = enable ? 1 : 0;
}

BOOL CListCtrlEx::IsEditing() const
{
    // The upper bounds matter: an edit whose row or column has since disappeared no longer counts
    // as running.
    return editRow >= 0 && editRow < GetItemCount() && editColumn >= 0 && editColumn < GetColumnCount();
}

void CListCtrlEx::DeselectAll()
{
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
        SetItemState(i, 0, LVIS_SELECTED);
}

void CListCtrlEx::RedrawSelection()
{
    if (!m_hWnd)
        return;
    auto redraw = [this](int row) {
        CRect label, bounds;
        if (GetItemRect(row, &label, LVIR_LABEL) && GetItemRect(row, &bounds, LVIR_BOUNDS)) {
            // Starts at the label, so the check box and icon to its left are not invalidated.
            CRect r(label.left, bounds.top, bounds.right, bounds.bottom);
            InvalidateRect(&r, FALSE);
        }
    };
    const int focus = GetNextItem(-1, LVNI_FOCUSED);
    if (focus >= 0)
        redraw(focus);
    // Without LVS_SHOWSELALWAYS the list view hides the selection when it loses the focus, so the
    // selected rows change their look too, not just the focused one.
    if (!(GetStyle() & LVS_SHOWSELALWAYS))
        for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
            redraw(i);
    UpdateWindow();
}

BOOL CListCtrlEx::StartEdit(int row, int column)
{
    const CListCellInfo info = GetCellColors(row, column);
    if (!editingEnabled && info.editorKind == kEditorNone)
        return FALSE;
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return FALSE;
    // Asking again for the cell being edited keeps the editor and the text typed so far.
    if (row == editRow && column == editColumn && IsEditing())
        return TRUE;
    // Ending the previous edit may notify the parent, whose handler can delete rows; hence the
    // second test of the row.
    EndEdit(TRUE);
    if (row >= GetItemCount())
        return FALSE;
    editRow = row;
    editColumn = column;
    DeselectAll();
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    RedrawSelection();

    // With editing on for the whole list, a cell without editor kind takes the edit box.
    CWnd* editor = &editBox;
    if (info.editorKind == kEditorColour) {
        editor = &colourEditor;
    } else if (info.editorKind == kEditorList) {
        editor = &comboEditor;
        comboEditor.ResetContent();
        for (const CString& piece : SplitChoices(info.choices))
            comboEditor.AddString(piece);
    }
    activeEditor = editor;
    editor->SetFont(GetFont(), FALSE);
    CRect cell;
    // LVIR_LABEL is needed for column 0, where LVIR_BOUNDS would give the rectangle of the whole
    // row.
    GetSubItemRect(row, column, LVIR_LABEL, cell);
    editor->MoveWindow(&cell);
    const CString text = GetItemText(row, column);
    editor->SetWindowText(text);
    editor->ShowWindow(SW_SHOW);
    editor->SetFocus();
    if (editor == &editBox) {
        editBox.SetSel(0, -1);
        editBox.SendMessage(EM_SCROLLCARET);
    } else if (editor == &colourEditor) {
        // EndEdit compares the picker's colour with this same background, so a picker left
        // untouched counts as no change.
        colourEditor.SetColor(info.background);
    } else {
        // When the text is not among the choices, the search gives -1 and the list opens with
        // nothing selected.
        comboEditor.SetCurSel(comboEditor.FindStringExact(-1, text));
        comboEditor.ShowDropDown(TRUE);
    }
    return TRUE;
}

// Closes the running edit and returns TRUE only when the cell's value changed. The commit argument
// governs the text of the edit box and the drop-down; a colour accepted in the picker is stored
// whatever its value.
BOOL CListCtrlEx::EndEdit(BOOL commit)
{
    if (!IsEditing() || !activeEditor) {
        editRow = editColumn = -1;
        activeEditor = nullptr;
        return FALSE;
    }
    if (CWnd::GetCapture())
        ReleaseCapture();
    const int row = editRow, column = editColumn;
    CWnd* editor = activeEditor;
    bool changed = false;
    CListCellInfo info = GetCellColors(row, column);
    if (editor == &colourEditor) {
        // The picker changes its colour only when the user accepts one.
        const COLORREF c = colourEditor.GetColor();
        if (c != info.background) {
            info.background = c;
            SetCellColors(row, column, info);
            changed = true;
        }
    } else if (commit) {
        CString text;
        editor->GetWindowText(text);
        if (text != GetItemText(row, column)) {
            SetItemText(row, column, text);
            changed = true;
        }
    }
    // Read before the editor is hidden, since hiding moves the focus. The list takes the focus
    // back only if the editor or a child of it had it, so a window the user has just clicked keeps
    // it.
    const bool hadFocus = CWnd::GetFocus() == editor || (CWnd::GetFocus() && editor->IsChild(CWnd::GetFocus()));
    if (editor == &comboEditor)
        comboEditor.ShowDropDown(FALSE);
    editor->ShowWindow(SW_HIDE);
    // Cleared before the parent is told, so a handler that starts or ends an edit finds none
    // running; the message uses the copies of row and column.
    editRow = editColumn = -1;
    activeEditor = nullptr;
    if (hadFocus)
        SetFocus();
    if (changed)
        if (CWnd* parent = GetParent())
            parent->SendMessage(LCX_CELLCHANGED, static_cast<WPARAM>(row), column);
    return changed ? TRUE : FALSE;
}

// Compares the check state from before the click with the one the list view has left, and returns
// true when the click was a check-box click, which keeps OnButton from opening an editor. Mode 0
// and an unchanged box return false.
bool CListCtrlEx::ApplyCheckMode(int row, bool wasChecked, UINT message)
{
    if (row < 0 || row >= GetItemCount() || checkMode == 0)
        return false;
    const bool checked = GetCheck(row) != FALSE;
    if (checked == wasChecked)
        return false;
    // Read-only: the list view has already toggled the box, so the former state is put back,
    // without selecting the row or telling the parent.
    if (checkMode == 3) {
        SetCheck(row, wasChecked);
        return true;
    }
    // With row 1 checked, a click on row 4's box clears row 1 and keeps row 4, and the parent gets
    // one message, for row 4. Unchecking the only checked row is allowed and leaves none.
    if (checkMode == 2 && checked) {
        for (int i = 0; i < GetItemCount(); ++i)
            if (i != row && GetCheck(i))
                SetCheck(i, FALSE);
        SetCheck(row, TRUE);
    }
    DeselectAll();
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    RedrawSelection();
    if (CWnd* parent = GetParent())
        parent->SendMessage(LCX_CHECKCHANGED, static_cast<WPARAM>(row), message);
    return true;
}

void CListCtrlEx::OnButton(UINT message, UINT, CPoint point)
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    const int row = hit.iItem, column = hit.iSubItem;
    // Must be read before Default, in which the list view toggles the box.
    const bool wasChecked = row >= 0 && GetCheck(row);
    EndEdit(TRUE);
    // Default sends notifications, and a handler may destroy this window; the copied handle allows
    // the test before anything else is touched.
    const HWND self = m_hWnd;
    Default();
    if (!IsWindow(self))
        return;
    const bool handled = ApplyCheckMode(row, wasChecked, message);
    // Only the left button opens an editor. The row is compared with the count again because
    // handlers may have deleted rows since the hit test.
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) && !handled && row >= 0 && row < GetItemCount()
        && (editingEnabled || GetCellColors(row, column).editorKind != kEditorNone))
        StartEdit(row, column);
}

void CListCtrlEx::OnRButtonDown(UINT flags, CPoint point) { OnButton(WM_RBUTTONDOWN, flags, point); }

// Takes the editing keys before the dialog sees them: returning TRUE consumes the key, so Tab does
// not move to another control and Enter does not press the default button.
BOOL CListCtrlEx::PreTranslateMessage(MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN)
        return CListCtrl::PreTranslateMessage(msg);
    if (!IsEditing()) {
        // The space key never toggles a check box.
        return msg->wParam == VK_SPACE && msg->hwnd == m_hWnd ? TRUE : CListCtrl::PreTranslateMessage(msg);
    }
    // Copied because EndEdit resets both fields to -1 before the next cell is worked out.
    const int row = editRow, column = editColumn;
    switch (msg->wParam) {
    case VK_TAB:
        EndEdit(TRUE);
        // Stays in the row and wraps: with 4 columns, column 3 is followed by column 0. If
        // StartEdit refuses the next cell, editing just ends.
        StartEdit(row, column + 1 < GetColumnCount() ? column + 1 : 0);
        return TRUE;
    case VK_RETURN:
        EndEdit(TRUE);
        return TRUE;
    case VK_ESCAPE:
        EndEdit(FALSE);
        return TRUE;
    case VK_UP:
        // On the first row the key is not consumed and the edit goes on; the last row does the
        // same for the down key.
        if (row == 0)
            return FALSE;
        EndEdit(TRUE);
        StartEdit(row - 1, column);
        EnsureVisible(row - 1, FALSE);
        return TRUE;
    case VK_DOWN:
        if (row >= GetItemCount() - 1)
            return FALSE;
        EndEdit(TRUE);
        StartEdit(row + 1, column);
        EnsureVisible(row + 1, FALSE);
        return TRUE;
    default:
        return CListCtrl::PreTranslateMessage(msg);
    }
}

void CListCtrlEx::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    // Attaches the list's header to the member, through which the filter bar and the column
    // chooser work.
    if (CHeaderCtrl* h = GetHeaderCtrl())
        header.SubclassWindow(h->m_hWnd);
    const CRect tiny(0, 0, 1, 1);
    // The editors are made once, hidden, and reused: StartEdit moves the fitting one over the cell
    // and shows it, EndEdit hides it.
    editBox.Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_NOHIDESEL, tiny, this, 0);
    // The picker has no automatic button here (its default text is empty). It is made
    // hidden, as the other editors: a 1 x 1 button would show over the header.
    colourEditor.Create("", WS_CHILD | BS_OWNERDRAW, tiny, this, 0);
    colourEditor.SetDefaultText("");
    comboEditor.Create(WS_CHILD | WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS, tiny, this, 0);
}

BOOL CListCtrlEx::PreCreateWindow(CREATESTRUCT& cs)
{
    // A list made by code starts in icon view.
    cs.style &= ~static_cast<LONG>(LVS_TYPEMASK);
    return CListCtrl::PreCreateWindow(cs);
}

// Does nothing without the filter bar. A null text counts as empty and clears the filter.
void CListCtrlEx::SetColumnFilter(int column, LPCTSTR text)
{
    if (!header.filterBar || !header.m_hWnd)
        return;
    const CString t = text ? text : "";
    if (t.IsEmpty()) {
        header.ClearFilter(column);
    } else {
        HD_TEXTFILTER tf{const_cast<LPTSTR>(t.GetString()), t.GetLength()};
        HDITEM hdi{};
        hdi.mask = HDI_FILTER;
        hdi.type = HDFT_ISSTRING;
        hdi.pvFilter = &tf;
        header.SetItem(column, &hdi);
    }
    // The parent learns of it as of a filter typed into the bar.
    NMHEADER nm{};
    nm.hdr.hwndFrom = header.m_hWnd;
    nm.hdr.idFrom = 0;
    nm.hdr.code = HDN_FILTERCHANGE;
    // Only the header part and the column are filled in; pitem stays null, so a handler has to
    // read the filter from the header itself.
    nm.iItem = column;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
}

void CListCtrlEx::DestroyFilterBox()
{
    if (!filterBox)
        return;
    filterBox->DestroyWindow();
    delete filterBox;
    // Null means no box, which makes repeated calls harmless and is what the handlers test.
    filterBox = nullptr;
}

void CListCtrlEx::OnFilterButton(NMHDR* hdr, LRESULT* result)
{
    *result = FALSE;
    auto* nm = reinterpret_cast<NMHDFILTERBTNCLICK*>(hdr);
    // An earlier box may still be open or waiting for its posted destruction; only one exists at a
    // time.
    DestroyFilterBox();
    filterColumn = nm->iItem;
    const CRect button(nm->rc);
    const int width = GetColumnWidth(filterColumn);
    // As wide as the column and aligned on the button's right edge; the height includes the
    // dropped list. A button ending at 200, 20 high from 0, over a column 80 wide gives 120 to 200
    // across and 0 to 200 down.
    const CRect r(button.right - width, button.top, button.right, button.top + 10 * button.Height());
    filterBox = new CComboBox;
    if (!filterBox->Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS, r, this, kFilterBoxId)) {
        delete filterBox;
        filterBox = nullptr;
        return;
    }
    filterBox->SetFont(header.GetFont(), FALSE);
    // Choosing the empty entry passes an empty text to SetColumnFilter, which clears the filter.
    filterBox->AddString("");
    if (filterColumn >= 0 && filterColumn < CListCtrlExHeader::kMaxColumns && header.filterChoice[filterColumn] == 0) {
        std::vector<CString> seen;
        for (int i = 0; i < GetItemCount(); ++i) {
            char buf[255] = {};
            GetItemText(i, filterColumn, buf, sizeof buf);
            const CString t(buf);
            // Case is ignored: of "Paris" and "PARIS" only the one met first is offered. The
            // buffer holds 254 characters, so longer texts are compared and listed cut off. Each
            // row is checked against all texts found so far, which grows slow on long lists of
            // distinct values.
            if (std::none_of(seen.begin(), seen.end(), [&](const CString& s) { return s.CompareNoCase(t) == 0; })) {
                seen.push_back(t);
                filterBox->AddString(t);
            }
        }
    } else {
        filterBox->AddString("x?*");
    }
    filterBox->ShowWindow(SW_SHOW);
    filterBox->SetFocus();
    filterBox->EnableWindow(TRUE);
    filterBox->ShowDropDown(TRUE);
}

void CListCtrlEx::OnHeaderRightClick()
{
    if (!columnChooser)
        return;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    const int columns = GetColumnCount();
    for (int c = 0; c < columns; ++c) {
        char text[64] = {};
        HDITEM hdi{};
        hdi.mask = HDI_TEXT | HDI_WIDTH;
        hdi.pszText = text;
        hdi.cchTextMax = sizeof text;
        if (!header.GetItem(c, &hdi))
            return;
        // Identifiers start at 1 because the menu returns 0 when nothing is chosen; identifier 3
        // stands for column 2. A tick means that the width is not 0.
        if (!menu.AppendMenu(MF_STRING | (hdi.cxy != 0 ? MF_CHECKED : 0), static_cast<UINT_PTR>(c + 1), text))
            return;
    }
    CPoint p;
    GetCursorPos(&p);
    const int chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, this);
    if (chosen <= 0 || chosen > columns)
        return;
    const int c = chosen - 1;
    // Hiding sets the width to 0 and does not keep the old one, so a column shown again is 50
    // wide.
    SetColumnWidth(c, GetColumnWidth(c) != 0 ? 0 : 50);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_USER, 0, 0);
}

void CListCtrlEx::RegisterHandlers(CHandlerTable& t)
{
    CListCtrl::RegisterHandlers(t);
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, WM_RBUTTONDBLCLK})
        t.OnMouse(m, [this, m](UINT flags, CPoint p) { OnButton(m, flags, p); });
    t.OnMouse(WM_RBUTTONDOWN, [this](UINT flags, CPoint p) { OnRButtonDown(flags, p); });
    t.OnPaint([this]() { OnPaint(); });
    for (UINT m : {WM_SETFOCUS, WM_KILLFOCUS})
        t.OnMessage(m, [this](WPARAM w, LPARAM) {
            CWnd* other = CWnd::FromHandle(reinterpret_cast<HWND>(w));
            const LRESULT r = Default();
            // Focus passing between the list and its own editors needs no redraw; w holds the
            // window losing or gaining it.
            if ((!other || !IsChild(other)) && (GetStyle() & LVS_TYPEMASK) == LVS_REPORT
                && (GetExtendedStyle() & LVS_EX_FULLROWSELECT))
                RedrawSelection();
            return r;
        });
    t.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        // Runs before Default, while the rows can still be read: it ends the edit and frees the
        // records.
        DeleteItems(1);
        DestroyFilterBox();
        return Default();
    });
    t.OnNotify(NM_RCLICK, 0, [this](NMHDR* hdr, LRESULT* r) {
        *r = 0;
        if (hdr->hwndFrom == header.m_hWnd)
            OnHeaderRightClick();
    });
    t.OnNotify(HDN_FILTERBTNCLICK, 0, [this](NMHDR* hdr, LRESULT* r) { OnFilterButton(hdr, r); });
    t.OnControl(CBN_SELENDOK, kFilterBoxId, [this]() {
        if (!filterBox)
            return;
        const int sel = filterBox->GetCurSel();
        CString text;
        // With nothing selected the text stays empty, which clears the filter.
        if (sel >= 0)
            filterBox->GetLBText(sel, text);
        SetColumnFilter(filterColumn, text);
    });
    t.OnControl(CBN_CLOSEUP, kFilterBoxId, [this]() {
        // Destroyed once the choice (which the drop-down sends after closing) is applied.
        if (filterBox)
            PostMessage(kDestroyFilterBox, reinterpret_cast<WPARAM>(filterBox->m_hWnd));
    });
    t.OnMessage(kDestroyFilterBox, [this](WPARAM w, LPARAM) {
        // The message carries the handle of the box that closed, so a late one does not destroy a
        // box opened since for another column.
        if (filterBox && reinterpret_cast<WPARAM>(filterBox->m_hWnd) == w)
            DestroyFilterBox();
        return LRESULT(0);
    });
    // The colour editor ends its edit when the user accepted a colour in its pop-up.
    t.OnMessage(CPN_SELENDOK, [this](WPARAM, LPARAM) {
        if (activeEditor == &colourEditor)
            EndEdit(TRUE);
        return LRESULT(0);
    });
    t.OnNotifyReflect(NM_CUSTOMDRAW, [this](NMHDR* hdr, LRESULT* r) { OnCustomDraw(hdr, r); });
    t.OnMessage(LVM_SETIMAGELIST, [this](WPARAM w, LPARAM l) {
        if (w == LVSIL_STATE) {
            int cx = 0, cy = 0;
            if (CImageList* list = CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(l)))
                list->GetIconSize(&cx, &cy);
            // Only the state images, those of the check boxes, are measured; the width is 0 when
            // no list is found.
            stateImageWidth = cx;
        }
        return Default();
    });
    t.OnMessage(LVM_SETTEXTBKCOLOR, [this](WPARAM, LPARAM l) {
        // The member mirrors the colour, whichever caller sends the message, and Default still
        // passes it to the list view.
        textBackground = static_cast<COLORREF>(l);
        return Default();
    });
    t.OnMessage(LVM_SETBKCOLOR, [this](WPARAM, LPARAM l) {
        background = static_cast<COLORREF>(l);
        return Default();
    });
}
