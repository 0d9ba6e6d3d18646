/*
 * Paints the rows of a list box itself, with the text colour chosen from the row's item data over
 * a fill shared by the rows. SetBackgroundColour sets both stored background colours and repaints;
 * messages 0x1001 and 0x1026 set one each and leave the repaint to the sender. DrawItem reads
 * these colours at each painting, so nothing is stored per row but its kind.
 */
#include "controls/ListBoxKaldo.h"

#include "ui/DC.h"

namespace {
constexpr DWORD kWantKeyboardInput = 0x0400;   // LBS_WANTKEYBOARDINPUT
}  // namespace

CListBox_KALDO::CListBox_KALDO()
    : m_itemFill(GetSysColor(COLOR_WINDOW)), m_textBackground(GetSysColor(COLOR_WINDOW))
{
}

BOOL CListBox_KALDO::PreCreateWindow(CREATESTRUCT& cs)
{
    // Without LBS_SORT, added strings stay in the order of their arrival.
    cs.style &= ~static_cast<DWORD>(LBS_SORT);
    cs.style |= LBS_NOTIFY | kWantKeyboardInput;
    return CListBox::PreCreateWindow(cs);
}

void CListBox_KALDO::SetBackgroundColour(COLORREF colour, BOOL)
{
    m_textBackground = colour;
    m_itemFill = colour;
    if (m_hWnd)
        Invalidate();
}

COLORREF CListBox_KALDO::KindColour(DWORD_PTR kind)
{
    if (kind == 1)
        return RGB(255, 255, 0);
    if (kind == 2)
        return GetSysColor(COLOR_GRAYTEXT);
    return RGB(0, 255, 0);
}

void CListBox_KALDO::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    if (mis)
        mis->itemHeight = 15;
}

CString FitTextWithEllipsis(CDC& dc, const CString& text, int width, int margin)
{
    if (text.IsEmpty() || dc.GetTextExtent(text).cx + margin <= width)
        return text;
    const int dots = dc.GetTextExtent("...").cx;
    int n = text.GetLength() - 1;
    // With 10 pixels a character, dots of 9, margin 4 and width 40, "ABCDE" fails at n = 4 (53)
    // and n = 3 (43) and stops at n = 2 (33): "AB...". The loop ends at one character even if that
    // is still too wide.
    for (; n > 1; --n)
        if (dc.GetTextExtent(text.GetString(), n).cx + dots + margin <= width)
            break;
    return text.Left(n < 1 ? 1 : n) + "...";
}

void CListBox_KALDO::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = dis ? CDC::FromHandle(dis->hDC) : nullptr;
    // The item number is -1 when an empty list is asked to draw its focus.
    if (!dc || static_cast<int>(dis->itemID) < 0 || static_cast<int>(dis->itemID) >= GetCount())
        return;
    CString text;
    GetText(static_cast<int>(dis->itemID), text);
    CRect r(dis->rcItem);
    const COLORREF old = dc->SetTextColor(KindColour(dis->itemData));
    dc->SetBkColor(m_textBackground);
    dc->FillSolidRect(&r, IsWindowEnabled() ? m_itemFill : GetSysColor(COLOR_BTNFACE));
    const int room = r.Width() - m_nLeftIndent;
    // The margin of 4 equals the 2 pixels taken off each side of the text rectangle below.
    if (m_bFitText)
        text = FitTextWithEllipsis(*dc, text, room, 4);
    CRect t(r.left + 2, r.top, r.right - 2, r.bottom);
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    dc->SetTextColor(old);
}

void CListBox_KALDO::RegisterHandlers(CHandlerTable& table)
{
    CListBox::RegisterHandlers(table);
    table.OnMessage(0x1001, [this](WPARAM, LPARAM l) -> LRESULT {
        m_textBackground = static_cast<COLORREF>(l);
        return 0;
    });
    table.OnMessage(0x1026, [this](WPARAM, LPARAM l) -> LRESULT {
        m_itemFill = static_cast<COLORREF>(l);
        return 0;
    });
}
