#include "controls/PropertyGridEditors.h"

#include "ui/DocView.h"
#include "ui/Resources.h"
#include "ui/WinApp.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// One end of an edit at a time (the end's own focus changes come back here).
bool g_ending = false;

CWnd* NotifyOf(CWnd* wnd)
{
    if (!wnd)
        return nullptr;
    if (CWnd* owner = wnd->GetOwner())
        return owner;
    return wnd->GetParent();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// In-place edit.

void CPropertyGridEdit::EndEdit()
{
    if (g_ending || !m_hWnd)
        return;
    g_ending = true;
    const HWND self = m_hWnd;
    CString text;
    GetWindowText(text);
    if (CWnd* target = NotifyOf(this))
        target->SendMessage(GM_EDITDONE, reinterpret_cast<WPARAM>(&text), 0);
    // The grid may have closed the edit meanwhile.
    if (::IsWindow(self))
        ::SendMessage(self, WM_CLOSE, 0, 0);
    g_ending = false;
}

void CPropertyGridEdit::RegisterHandlers(CHandlerTable& t)
{
    CEdit::RegisterHandlers(t);
    t.OnMessage(WM_GETDLGCODE, [](WPARAM, LPARAM) { return LRESULT(DLGC_WANTALLKEYS); });
    t.OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) {
        DestroyWindow();
        return LRESULT(0);
    });
    t.OnMessage(WM_KEYDOWN, [this](WPARAM w, LPARAM l) {
        CWnd* parent = GetParent();
        switch (w) {
        case VK_TAB:
            if (parent)
                parent->SendMessage(WM_KEYDOWN, VK_TAB, l);
            return LRESULT(0);
        case VK_RETURN:
            if (parent)
                parent->SetFocus();
            return LRESULT(0);
        case VK_ESCAPE: {
            SetWindowText(m_initialText);
            CString text = m_initialText;
            if (parent)
                parent->SendMessage(GM_EDITTEXTCHANGED, reinterpret_cast<WPARAM>(&text), 0);
            CWnd* main = AfxGetMainWnd();
            EndEdit();
            if (main && main->m_hWnd)
                main->SetFocus();
            return LRESULT(0);
        }
        case VK_BACK:
            m_typing = true;
            return Default();
        case VK_PRIOR: case VK_NEXT: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
            if (m_arrowsLeave || (GetKeyState(VK_CONTROL) & 0x8000)) {
                if (parent)
                    parent->SetFocus();
                return LRESULT(0);
            }
            return Default();
        default:
            return Default();
        }
    });
    // A typed character: the text it changed goes to the grid.
    t.OnMessage(WM_CHAR, [this](WPARAM, LPARAM) {
        m_typing = true;
        return Default();
    });
    t.OnCommandReflect(EN_CHANGE, [this]() {
        if (!m_typing)
            return FALSE;
        m_typing = false;
        CString text;
        GetWindowText(text);
        if (CWnd* parent = GetParent())
            parent->SendMessage(GM_EDITTEXTCHANGED, reinterpret_cast<WPARAM>(&text), 0);
        return FALSE;
    });
    t.OnMessage(WM_MOUSEWHEEL, [](WPARAM, LPARAM) { return LRESULT(TRUE); });
    t.OnMessage(WM_SYSCHAR, [](WPARAM, LPARAM) { return LRESULT(0); });
    t.OnMessage(WM_KILLFOCUS, [this](WPARAM, LPARAM) {
        const LRESULT r = Default();
        EndEdit();
        return r;
    });
}

// ---------------------------------------------------------------------------------------------
// Spin.

CPropertyGridSpin::CPropertyGridSpin()
{
    const lconv* lc = std::localeconv();
    m_decimalPoint = (lc && lc->decimal_point && lc->decimal_point[0]) ? lc->decimal_point[0] : '.';
}

void CPropertyGridSpin::PreSubclassWindow()
{
    CSpinButtonCtrl::PreSubclassWindow();
    SetRangeAndStep(m_min, m_max, m_step);
}

void CPropertyGridSpin::SetRangeAndStep(double minimum, double maximum, double step)
{
    m_min = minimum;
    m_max = maximum;
    m_step = step;
    if (!m_hWnd)
        return;
    if (step != 0) {
        const double n = std::fabs(maximum - minimum) / step;
        m_positions = n >= 32767.0 || !std::isfinite(n) ? 32767 : static_cast<int>(n);
    }
    SendMessage(UDM_SETRANGE32, 0, m_positions);
    SetPosition(GetBuddyValue());
}

void CPropertyGridSpin::SetPosition(double value)
{
    if (m_min == m_max || !m_hWnd)
        return;
    int pos = 0;
    if (value < m_min)
        pos = 0;
    else if (value > m_max)
        pos = m_positions;
    else
        pos = static_cast<int>(std::lround((value - m_min) / (m_max - m_min) * m_positions));
    SendMessage(UDM_SETPOS32, 0, pos);
}

double CPropertyGridSpin::GetBuddyValue() const
{
    CWnd* buddy = CWnd::FromHandle(reinterpret_cast<HWND>(const_cast<CPropertyGridSpin*>(this)->SendMessage(UDM_GETBUDDY)));
    if (!buddy)
        return 0;
    CString text;
    buddy->GetWindowText(text);
    return std::strtod(text.GetString(), nullptr);
}

CString CPropertyGridSpin::FormatValue(double value) const
{
    CString s;
    if (!m_format.IsEmpty()) {
        s.Format(m_format.GetString(), value);
        return s;
    }
    if (m_precision == -1) {
        s.Format("%g", value);
        return s;
    }
    CString probe;
    probe.Format("%g", value);
    const bool exponent = probe.Find('e') >= 0;
    CString format;
    format.Format(exponent ? "%%.%de" : "%%.%df", m_precision);
    s.Format(format.GetString(), value);
    if (m_trimZeros && s.Find(m_decimalPoint) >= 0) {
        const int e = exponent ? s.Find('e') : -1;
        CString mantissa = e >= 0 ? s.Left(e) : s;
        const CString rest = e >= 0 ? s.Mid(e) : CString();
        while (!mantissa.IsEmpty() && mantissa[mantissa.GetLength() - 1] == '0')
            mantissa = mantissa.Left(mantissa.GetLength() - 1);
        if (!mantissa.IsEmpty() && mantissa[mantissa.GetLength() - 1] == m_decimalPoint)
            mantissa = mantissa.Left(mantissa.GetLength() - 1);
        s = mantissa + rest;
    }
    return s;
}

void CPropertyGridSpin::OnDeltaPos(const NMUPDOWN* nm)
{
    if (!nm)
        return;
    double value = GetBuddyValue() + nm->iDelta * m_step;
    const bool wrap = (GetStyle() & UDS_WRAP) != 0;
    auto tolerance = [](double bound, double v) { return std::max(std::fabs(std::max(bound, v) * 1e-9), 1e-9); };
    if (nm->iDelta < 0 && m_min - value > tolerance(m_min, value))
        value = wrap ? m_max : m_min;
    else if (nm->iDelta > 0 && value - m_max > tolerance(m_max, value))
        value = wrap ? m_min : m_max;
    CWnd* buddy = CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY)));
    if (buddy)
        buddy->SetWindowText(FormatValue(value));
}

// ---------------------------------------------------------------------------------------------
// Popup list.

CPropertyGridCombo::CPropertyGridCombo()
    : m_background(GetSysColor(COLOR_WINDOW)), m_textColour(GetSysColor(COLOR_WINDOWTEXT)),
      m_highlight(GetSysColor(COLOR_HIGHLIGHT)), m_highlightText(GetSysColor(COLOR_HIGHLIGHTTEXT))
{
}

BOOL CPropertyGridCombo::Open(CPropertyGrid* grid, const CRect& screenRect)
{
    m_grid = grid;
    LPCTSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    if (!CreateEx(0, cls, "", WS_POPUP, screenRect, grid ? grid->GetParent() : nullptr, 0))
        return FALSE;
    SetOwner(grid);
    CDC* dc = GetDC();
    CFont* old = m_font ? dc->SelectObject(m_font) : nullptr;
    m_rowHeight = dc->GetTextExtent("Gg").cy + 4;
    if (old)
        dc->SelectObject(old);
    ReleaseDC(dc);
    SetWindowPos(nullptr, screenRect.left, screenRect.top, screenRect.Width(),
                 static_cast<int>(m_entries.size()) * m_rowHeight + 2, SWP_NOZORDER | SWP_SHOWWINDOW);
    SetFocus();
    return TRUE;
}

void CPropertyGridCombo::Pick()
{
    const int n = static_cast<int>(m_entries.size());
    const int index = std::clamp(m_selected, 0, std::max(0, n - 1));
    if (CWnd* grid = GetOwner())
        grid->SendMessage(GM_CHOICEPICKED, static_cast<WPARAM>(index), 0);
}

void CPropertyGridCombo::Paint(CDC& dc)
{
    CRect rc;
    GetClientRect(&rc);
    CPen border(PS_SOLID, 1, m_textColour);
    CBrush fill(m_background);
    CPen* oldPen = dc.SelectObject(&border);
    CBrush* oldBrush = dc.SelectObject(&fill);
    dc.Rectangle(&rc);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    const int n = static_cast<int>(m_entries.size());
    if (n > 0)
        m_selected = std::clamp(m_selected, 0, n - 1);
    CFont* oldFont = m_font ? dc.SelectObject(m_font) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < n; ++i) {
        CRect row(1, 1 + i * m_rowHeight, rc.right - 1, 1 + (i + 1) * m_rowHeight);
        if (i == m_selected) {
            CRect hl = row;
            hl.InflateRect(1, 1);
            dc.FillSolidRect(&hl, m_highlight);
            dc.DrawFocusRect(&row);
            dc.SetTextColor(m_highlightText);
        } else {
            dc.SetTextColor(m_textColour);
        }
        CRect tr = row;
        tr.left += 4;
        dc.DrawText(m_entries[static_cast<size_t>(i)], &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (oldFont)
        dc.SelectObject(oldFont);
}

void CPropertyGridCombo::RegisterHandlers(CHandlerTable& t)
{
    CWnd::RegisterHandlers(t);
    t.OnPaint([this]() {
        CPaintDC dc(this);
        Paint(dc);
    });
    t.OnMessage(WM_GETDLGCODE, [](WPARAM, LPARAM) { return LRESULT(DLGC_WANTALLKEYS); });
    auto rowAt = [this](CPoint p) { return m_rowHeight > 0 ? static_cast<int>(p.y) / m_rowHeight : 0; };
    t.OnMouse(WM_LBUTTONDOWN, [this, rowAt](UINT, CPoint p) {
        m_tracking = true;
        SetCapture();
        m_selected = rowAt(p);
        Invalidate(FALSE);
    });
    t.OnMouse(WM_MOUSEMOVE, [this, rowAt](UINT, CPoint p) {
        if (!m_tracking)
            return;
        const int n = static_cast<int>(m_entries.size());
        const int r = std::clamp(rowAt(p), 0, std::max(0, n - 1));
        if (r != m_selected) {
            m_selected = r;
            Invalidate(FALSE);
        }
    });
    t.OnMouse(WM_LBUTTONUP, [this](UINT, CPoint) {
        if (!m_tracking)
            return;
        m_tracking = false;
        ReleaseCapture();
        Pick();
    });
    t.OnKey(WM_KEYDOWN, [this](UINT key, UINT, UINT) {
        const int n = static_cast<int>(m_entries.size());
        switch (key) {
        case VK_RETURN: case 0x2B: Pick(); break;
        case VK_ESCAPE: DestroyWindow(); break;
        case VK_LEFT: case VK_UP:
            m_selected = std::max(0, m_selected - 1);
            Invalidate(FALSE);
            break;
        case VK_RIGHT: case VK_DOWN:
            m_selected = std::min(n - 1, m_selected + 1);
            Invalidate(FALSE);
            break;
        default: break;
        }
    });
    t.OnMessage(WM_KILLFOCUS, [this](WPARAM, LPARAM) {
        const LRESULT r = Default();
        if (m_hWnd)
            DestroyWindow();
        return r;
    });
}

// ---------------------------------------------------------------------------------------------
// Popup month calendar.

BOOL CPropertyGridMonthCalCtrl::Open(CPropertyGrid* grid, const CRect& screenRect, const COleDateTime& date)
{
    m_grid = grid;
    if (!CreateEx(0, MONTHCAL_CLASS, "", 0x80800000, screenRect, grid, 0))
        return FALSE;
    SetOwner(grid);
    SetCurSel(date);
    SizeMinReq(TRUE);
    CRect r;
    GetWindowRect(&r);
    SetWindowPos(nullptr, screenRect.right - r.Width(), screenRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    SetFocus();
    return TRUE;
}

void CPropertyGridMonthCalCtrl::RegisterHandlers(CHandlerTable& t)
{
    CMonthCalCtrl::RegisterHandlers(t);
    auto picked = [this]() {
        if (CWnd* grid = GetOwner())
            grid->SendMessage(GM_DATEPICKED, 0, 0);
    };
    t.OnNotifyReflect(MCN_SELECT, [picked](NMHDR*, LRESULT* r) {
        picked();
        if (r)
            *r = 0;
    });
    t.OnMessage(WM_GETDLGCODE, [](WPARAM, LPARAM) { return LRESULT(DLGC_WANTALLKEYS); });
    t.OnMessage(WM_KEYDOWN, [this, picked](WPARAM w, LPARAM) {
        if (w == VK_RETURN || w == 0x2B) {
            picked();
            return LRESULT(0);
        }
        if (w == VK_ESCAPE) {
            DestroyWindow();
            return LRESULT(0);
        }
        return Default();
    });
    t.OnMessage(WM_KILLFOCUS, [this](WPARAM w, LPARAM) {
        const LRESULT r = Default();
        CWnd* to = CWnd::FromHandle(reinterpret_cast<HWND>(w));
        if (m_hWnd && !(to && IsChild(to)))
            DestroyWindow();
        return r;
    });
}

// ---------------------------------------------------------------------------------------------
// Pictures.

void RegisterPropertyGridResources()
{
    if (HICON known = LoadIconResource(IDI_PICK_POINT)) {
        DestroyIcon(known);
        return;
    }
    // A cross-hair over a point.
    RegisterIconResource(nullptr, IDI_PICK_POINT, 16, 16, [](CDC& dc, int w, int h) {
        CPen pen(PS_SOLID, 1, RGB(0, 0, 128));
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(w / 2, 1);
        dc.LineTo(w / 2, h - 1);
        dc.MoveTo(1, h / 2);
        dc.LineTo(w - 1, h / 2);
        dc.SelectObject(old);
        CBrush red(RGB(200, 0, 0));
        CRect dot(w / 2 - 2, h / 2 - 2, w / 2 + 3, h / 2 + 3);
        dc.FillRect(&dot, &red);
    });
}
