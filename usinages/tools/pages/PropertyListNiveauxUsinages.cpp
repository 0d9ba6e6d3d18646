/*
 * Keeps a list of level values whose row names are their positions counted from 1. Adding,
 * removing and sorting move values between rows or delete rows, and names are renumbered where
 * positions change. Sorting runs when the in-place editor loses the focus and after a vertical
 * scroll, so a row number may stand for another value afterwards.
 */
#include "tools/pages/PropertyListNiveauxUsinages.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A value that holds a number, and that number.
bool NumberOf(const CString& text, double& value)
{
    const char* s = text.GetString();
    char* end = nullptr;
    value = std::strtod(s, &end);
    // strtod leaves end at the start when it reads no number; text after a number is ignored, so
    // "12 mm" gives 12.
    return end != s;
}

} // namespace

int CPropertyListNiveauxUsinages::AppendLevel(const CString& value)
{
    CString name;
    name.Format("%d", GetCount() + 1);
    return AddRow(new CPropListItem(name, value, kPropEdit, "10"));
}

int CPropertyListNiveauxUsinages::GetCurrentLevel() const
{
    const int row = GetCurSel();
    return row >= 0 && row < GetCount() ? row : -1;
}

void CPropertyListNiveauxUsinages::SetCurrentLevel(int row)
{
    SetCurSel(row);
    // As a click does: the list's parent hears of it and the list sets up its editor.
    if (row >= 0)
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), LBN_SELCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
}

void CPropertyListNiveauxUsinages::Renumber(int from)
{
    for (int i = std::max(0, from); i < GetCount(); ++i)
        Row(i)->name.Format("%d", i + 1);
}

void CPropertyListNiveauxUsinages::AddLevel()
{
    const int count = GetCount();
    if (count == 0) {
        AppendLevel("");
        SetCurrentLevel(0);
        SetFocus();
        return;
    }
    int c = GetCurrentLevel();
    if (c < 0 || c >= count)
        c = count - 1;
    // The list grows at its end, then values move down from the last row, so none is overwritten
    // before it is copied. With 10, 5, 0 and row 1 current, the result is 10, 5, 5, 0 and row 2
    // becomes current.
    AppendLevel("");
    for (int i = GetCount() - 1; i >= c + 1; --i)
        Row(i)->value = Row(i - 1)->value;
    Renumber(0);
    SetCurrentLevel(c + 1);
    SetFocus();
    Invalidate();
}

void CPropertyListNiveauxUsinages::RemoveLevel()
{
    const int count = GetCount();
    if (count < 2)
        return;
    int row = GetCurrentLevel();
    if (row < 0)
        row = count - 1;
    DeleteRow(row);
    // Removing the last row can leave no valid current row; the new last one is taken then.
    int current = GetCurrentLevel();
    if (current < 0 || current >= GetCount())
        current = GetCount() - 1;
    Renumber(row);
    SetCurrentLevel(current);
    SetFocus();
    Invalidate();
}

void CPropertyListNiveauxUsinages::SortLevels()
{
    // Hidden first, because the value under the editor may move to another row.
    if (EditEditor().m_hWnd)
        EditEditor().ShowWindow(SW_HIDE);
    std::vector<CString> values;
    for (int i = 0; i < GetCount(); ++i)
        values.push_back(Row(i)->value);
    // Numbers come first, largest on top; values without a number compare equal and keep their
    // order. "5", "", "12", "-3" becomes "12", "5", "-3", "".
    std::stable_sort(values.begin(), values.end(), [](const CString& a, const CString& b) {
        double va = 0, vb = 0;
        const bool na = NumberOf(a, va), nb = NumberOf(b, vb);
        if (na != nb)
            return na;
        return na && va > vb;
    });
    for (int i = 0; i < GetCount(); ++i)
        Row(i)->value = values[static_cast<size_t>(i)];
    Invalidate();
}

double CPropertyListNiveauxUsinages::LevelValue(int row) const
{
    double v = 0.0;
    if (const CPropListItem* item = Row(row))
        if (NumberOf(item->value, v))
            return v;
    return 0.0;
}

void CPropertyListNiveauxUsinages::DeleteAllRows()
{
    while (GetCount() > 0)
        DeleteRow(GetCount() - 1);
}

// Tab and Shift+Tab act as the down and up keys while the target row exists and has a value;
// otherwise the base class handles them. With no current row, Tab targets row 0.
BOOL CPropertyListNiveauxUsinages::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        const int target = GetCurrentLevel() + (shift ? -1 : 1);
        if (target >= 0 && target < GetCount() && !Row(target)->value.IsEmpty()) {
            SendMessage(WM_KEYDOWN, shift ? VK_UP : VK_DOWN, 0);
            return TRUE;
        }
    }
    return CPropertyList::PreTranslateMessage(msg);
}

void CPropertyListNiveauxUsinages::RegisterHandlers(CHandlerTable& table)
{
    CPropertyList::RegisterHandlers(table);
    // The in-place editor (713) losing the focus sorts the levels.
    table.OnControl(EN_KILLFOCUS, 713, [this]() { SortLevels(); });
    table.OnMessage(WM_VSCROLL, [this](WPARAM, LPARAM) {
        // The scroll is carried out first, then the sort hides the editor.
        const LRESULT r = Default();
        SortLevels();
        return r;
    });
}
