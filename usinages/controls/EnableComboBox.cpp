/*
 * Draws a combo box whose rows carry check boxes and whose edit field shows the ticked captions
 * joined by plus signs. One byte per item in m_marks holds the tick, and the handlers for adding,
 * deleting and resetting items keep that array in step with the control's own list. A user's ticks
 * go through Toggle, called from the closed combo's mouse and key handlers or from the subclassed
 * drop-down list; it changes the mark with EnableItem, which runs UpdateText, and then tells the
 * parent. UpdateText refreshes the edit field and the tool tip together.
 */
#include "controls/EnableComboBox.h"

#include "ui/DC.h"

CEnableComboBox::CEnableComboBox() { m_marks.reserve(10); }

CEnableComboBox::~CEnableComboBox()
{
    if (m_list.m_hWnd)
        m_list.UnsubclassWindow();
    if (m_toolTip.m_hWnd)
        m_toolTip.DestroyWindow();
}

BOOL CEnableComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // CBS_DROPDOWNLIST is 3 and covers both kind bits, so any kind is cleared before CBS_DROPDOWN
    // (2) is set. UpdateText needs the edit field of that kind, and the variable owner-draw style
    // brings MeasureItem and DrawItem into play.
    style = (style & ~static_cast<DWORD>(CBS_SIMPLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED)) | CBS_DROPDOWN |
            CBS_OWNERDRAWVARIABLE;
    return CComboBox::Create(style, rect, parent, id);
}

// Answers the former tick, and FALSE also for an index out of range, so the two cases look alike
// to the caller.
BOOL CEnableComboBox::EnableItem(int index, BOOL ticked)
{
    if (index < 0 || index >= static_cast<int>(m_marks.size()))
        return FALSE;
    BYTE& m = m_marks[static_cast<size_t>(index)];
    const BOOL former = m != 0;
    const BYTE wanted = ticked ? 1 : 0;
    if (m != wanted) {
        m = wanted;
        Invalidate();
    }
    UpdateText();
    return former;
}

BOOL CEnableComboBox::IsItemEnabled(int index) const
{
    return index >= 0 && index < static_cast<int>(m_marks.size()) && m_marks[static_cast<size_t>(index)] != 0;
}

void CEnableComboBox::EnableAllItems(BOOL ticked)
{
    const BYTE wanted = ticked ? 1 : 0;
    bool changed = false;
    for (BYTE& m : m_marks) {
        changed = changed || m != wanted;
        m = wanted;
    }
    if (changed)
        Invalidate();
    UpdateText();
}

void CEnableComboBox::EnsureToolTip()
{
    if (!m_toolTip.m_hWnd && m_hWnd && m_toolTip.Create(this, 0))
        m_toolTip.Activate(FALSE);
}

void CEnableComboBox::UpdateText()
{
    if (!m_hWnd)
        return;
    CString text;
    // Both limits count, because marks and items can differ in number while an add or reset is
    // being handled. Items 0 and 2 ticked, named Red and Blue, give Red + Blue.
    for (int i = 0; i < static_cast<int>(m_marks.size()) && i < GetCount(); ++i) {
        if (!m_marks[static_cast<size_t>(i)])
            continue;
        CString caption;
        GetLBText(i, caption);
        if (!text.IsEmpty())
            text += " + ";
        text += caption;
    }
    if (text.IsEmpty())
        text = noneText;
    CString shown;
    // DrawItem calls this too, so the text is written only when it differs; a rewrite at each draw
    // would cause further painting.
    GetWindowText(shown);
    if (shown != text)
        SetWindowText(text);
    EnsureToolTip();
    if (!m_toolTip.m_hWnd)
        return;
    m_toolTip.SetMaxTipWidth(350);
    if (text.GetLength() > 1000)
        text = text.Left(997) + "...";
    if (m_toolTip.GetToolCount() == 0) {
        CRect client;
        GetClientRect(&client);
        m_toolTip.AddTool(this, text, &client, 1);
    }
    m_toolTip.UpdateTipText(text, this, 1);
    m_toolTip.Activate(TRUE);
}

BOOL CEnableComboBox::PreTranslateMessage(MSG* msg)
{
    EnsureToolTip();
    if (m_toolTip.m_hWnd)
        m_toolTip.RelayEvent(msg);
    return CComboBox::PreTranslateMessage(msg);
}

void CEnableComboBox::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    if (!mis)
        return;
    CDC* dc = GetDC();
    CFont* old = dc ? dc->SelectObject(GetFont()) : nullptr;
    TEXTMETRIC tm{};
    if (dc)
        dc->GetTextMetrics(&tm);
    if (dc) {
        dc->SelectObject(old);
        ReleaseDC(dc);
    }
    mis->itemHeight = static_cast<UINT>(tm.tmHeight + tm.tmExternalLeading + 2);
    if (!m_itemHeightSet) {
        m_itemHeightSet = true;
        // Index -1 is the selection field, which gets the list's row height once.
        SetItemHeight(-1, mis->itemHeight);
    }
}

// The check box's width: the font's character height and leading plus 6.
int CEnableComboBox::CheckWidth()
{
    CDC* dc = GetDC();
    if (!dc)
        return 0;
    CFont* old = dc->SelectObject(GetFont());
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    dc->SelectObject(old);
    ReleaseDC(dc);
    // Must match h in DrawItem, so that a click on the closed combo counts where the box is
    // painted: a height of 13 without leading gives 19.
    return tm.tmHeight + tm.tmExternalLeading + 6;
}

void CEnableComboBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = dis ? CDC::FromHandle(dis->hDC) : nullptr;
    if (!dc)
        return;
    UpdateText();
    const int index = static_cast<int>(dis->itemID);
    // No item is to be drawn. Selecting the first one gives the closed combo a row that the space
    // bar or a click can toggle.
    if (index == -1) {
        if (GetCount() > 0)
            SetCurSel(0);
        return;
    }
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const int h = tm.tmHeight + tm.tmExternalLeading + 6;
    const CRect item(dis->rcItem);
    const bool enabled = IsWindowEnabled() != FALSE;
    CRect box(0, item.top + 1, h, item.bottom - 1);
    dc->FillSolidRect(&box, GetSysColor(COLOR_WINDOW));
    dc->SetBkColor(GetSysColor(COLOR_WINDOW));
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    UINT state = DFCS_BUTTONCHECK;
    if (IsItemEnabled(index))
        state |= DFCS_CHECKED;
    if (!enabled)
        state |= DFCS_INACTIVE;
    dc->DrawFrameControl(&box, DFC_BUTTON, state);
    CRect text(h, item.top, item.right, item.bottom);
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    COLORREF back, fore;
    if (selected) {
        back = GetSysColor(COLOR_HIGHLIGHT);
        fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (enabled) {
        back = GetSysColor(COLOR_WINDOW);
        fore = GetSysColor(COLOR_WINDOWTEXT);
    } else {
        back = GetSysColor(COLOR_BTNFACE);
        fore = GetSysColor(COLOR_GRAYTEXT);
    }
    dc->FillSolidRect(&text, back);
    dc->SetBkColor(back);
    dc->SetTextColor(fore);
    CString caption;
    if (index < GetCount())
        GetLBText(index, caption);
    CRect t = text;
    dc->DrawText(" " + caption, &t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (selected && (dis->itemState & ODS_FOCUS))
        dc->DrawFocusRect(&text);
}

// The parent's message has notification code 0 and comes after the change, so IsItemEnabled
// already answers the new state.
void CEnableComboBox::Toggle(int index)
{
    EnableItem(index, !IsItemEnabled(index));
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), 0), reinterpret_cast<LPARAM>(m_hWnd));
}

void CEnableComboBox::RegisterHandlers(CHandlerTable& t)
{
    CComboBox::RegisterHandlers(t);
    // The marks follow the items.
    for (UINT m : {CB_ADDSTRING, CB_INSERTSTRING})
        t.OnMessage(m, [this](WPARAM, LPARAM) {
            // The control decides the position first, so a sorted list works too: marks {1, 0}
            // with a new item at 0 become {0, 1, 0}. A negative result is an error and adds no
            // mark.
            const LRESULT r = Default();
            if (r >= 0 && r <= static_cast<LRESULT>(m_marks.size()))
                m_marks.insert(m_marks.begin() + r, 0);
            return r;
        });
    t.OnMessage(CB_DELETESTRING, [this](WPARAM w, LPARAM) {
        const int i = static_cast<int>(w);
        if (i < 0 || i >= static_cast<int>(m_marks.size()))
            return LRESULT(CB_ERR);
        const LRESULT r = Default();
        if (r != CB_ERR)
            m_marks.erase(m_marks.begin() + i);
        return r;
    });
    t.OnMessage(CB_RESETCONTENT, [this](WPARAM, LPARAM) {
        m_marks.clear();
        return Default();
    });
    // Picking a row makes the control put that row's caption alone in the edit field; this
    // restores the joined text.
    t.OnCommandReflect(CBN_CLOSEUP, [this]() {
        UpdateText();
        return FALSE;
    });
    t.OnCommandReflect(CBN_EDITUPDATE, [this]() {
        UpdateText();
        return TRUE;
    });
    // The list asks for its colours: the first time, the combo takes it over.
    t.OnMessage(WM_CTLCOLORLISTBOX, [this](WPARAM, LPARAM l) {
        const HWND list = reinterpret_cast<HWND>(l);
        if (list && list != m_hWnd && !m_list.m_hWnd) {
            // The pointer is set before subclassing, because the list's handlers need it from
            // their first message.
            m_list.combo = this;
            m_list.SubclassWindow(list);
        }
        return Default();
    });
    // Ticking with the list closed: the space bar (first press only) and a click on the box.
    t.OnMessage(WM_CHAR, [this](WPARAM w, LPARAM l) {
        // Bit 30 is set when the key was already down, so holding the space bar toggles once.
        const bool repeat = (l & (1 << 30)) != 0;
        if (w == ' ' && !repeat && !GetDroppedState() && GetCurSel() >= 0) {
            Toggle(GetCurSel());
            return LRESULT(0);
        }
        return Default();
    });
    t.OnMessage(WM_KEYDOWN, [this](WPARAM w, LPARAM) { return w == VK_SPACE ? LRESULT(0) : Default(); });
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK})
        t.OnMouse(m, [this](UINT, CPoint p) {
            if (!GetDroppedState() && GetCurSel() >= 0) {
                CRect client;
                GetClientRect(&client);
                // Only the box toggles here; a click further right goes on to the default
                // handling, which can drop the list.
                client.right = client.left + CheckWidth();
                if (client.PtInRect(p)) {
                    if (CWnd::GetFocus() != this)
                        SetFocus();
                    Toggle(GetCurSel());
                    return;
                }
            }
            Default();
        });
}

void CEnableComboList::RegisterHandlers(CHandlerTable& t)
{
    CWnd::RegisterHandlers(t);
    for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK})
        t.OnMouse(m, [this](UINT, CPoint p) {
            CRect client;
            GetClientRect(&client);
            if (combo && client.PtInRect(p)) {
                const int top = static_cast<int>(SendMessage(LB_GETTOPINDEX));
                const int h = std::max(1, static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(top))));
                // With top row 3, row height 15 and y 40 this gives row 3 + 2 = 5; the rectangle
                // check below rejects the empty space after the last item.
                const int row = top + p.y / h;
                CRect r;
                if (SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)) != LB_ERR &&
                    r.PtInRect(p)) {
                    InvalidateRect(&r);
                    // CBN_SELCHANGE goes out before Toggle, so the parent still finds the old
                    // tick; the new one comes with the code 0 message.
                    if (CWnd* parent = combo->GetParent())
                        parent->SendMessage(WM_COMMAND,
                                            MAKEWPARAM(static_cast<WORD>(combo->GetDlgCtrlID()), CBN_SELCHANGE),
                                            reinterpret_cast<LPARAM>(combo->m_hWnd));
                    combo->Toggle(row);
                }
            }
            Default();
        });
    // The release would close the list: the list stays open after a click.
    t.OnMouse(WM_LBUTTONUP, [](UINT, CPoint) {});
    t.OnMessage(WM_KEYDOWN, [this](WPARAM w, LPARAM) { return w == VK_SPACE ? LRESULT(0) : Default(); });
    t.OnMessage(WM_CHAR, [this](WPARAM w, LPARAM l) {
        if (w != ' ')
            return Default();
        const int row = static_cast<int>(SendMessage(LB_GETCARETINDEX));
        // A held key or a missing caret row toggles nothing, yet the space is still consumed.
        if (combo && !(l & (1 << 30)) && row >= 0) {
            CRect r;
            if (SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
                InvalidateRect(&r);
            combo->Toggle(row);
        }
        return LRESULT(0);
    });
}
