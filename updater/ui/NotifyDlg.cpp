#include "ui/NotifyDlg.h"

#include "ui/UiTexts.h"

#include "ui/Controls.h"
#include "ui/DC.h"
#include "ui/DocView.h"
#include "ui/ImageIO.h"
#include "ui/LayeredWindow.h"
#include "ui/PaintDC.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"
#include "ui/winmsg.h"
#include "base/widetext.h"

#include <algorithm>

namespace {
// The window's own timer numbers for the fade (0) and the countdown (1).
constexpr UINT_PTR kWindowTimerBase = 0x4E00;

std::u16string Lower(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}
}  // namespace

CNotifyDlg::CNotifyDlg(const std::u16string& skinFile) : m_skinFile(skinFile)
{
    const LPCTSTR cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), static_cast<HBRUSH>(GetSysColorBrushObject(COLOR_WINDOW)->GetSafeHandle()));
    CreateEx(WS_EX_TOOLWINDOW, cls, "", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0);
    // Above the other windows, no task-bar button, never takes the focus.
    MakeTopMostToolWindow(GetSafeHwnd());
    RECT work{0, 0, 0, 0};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    m_workWidth = work.right - work.left;
    m_workHeight = work.bottom - work.top;
    // The description: the HTML text control, drawn over the skin (it paints no background).
    m_descriptionCtrl = std::make_unique<CXHTMLStatic>();
    m_descriptionCtrl->Create("", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOTIFY, m_descriptionRect, this, 0xFFFF);
    SetSkin(skinFile);
}

CNotifyDlg::~CNotifyDlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

void CNotifyDlg::RegisterHandlers(CHandlerTable& table)
{
    CWnd::RegisterHandlers(table);
    table.OnTimer([this](UINT_PTR id) {
        if (id == kWindowTimerBase + kFadeTimer || id == kWindowTimerBase + kCountdownTimer)
            OnTimer(id - kWindowTimerBase);
    });
    // The skin is the background (the platform sends no erase of its own), then the title.
    table.OnMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) -> LRESULT { return TRUE; });
    table.OnPaint([this] {
        CPaintDC dc(this);
        PaintSkin(dc);
        PaintTitle(dc);
    });
    table.OnMouse(WM_MOUSEMOVE, [this](UINT, CPoint p) {
        Default();
        // The pointer resting on the pop-up (hover after 1 ms): the countdown pauses.
        OnMouseHover();
        SetCursor(LoadCursor(nullptr, IsHandAt(p) ? IDC_HAND : IDC_ARROW));
    });
    table.OnMessage(WM_MOUSELEAVE, [this](WPARAM, LPARAM) -> LRESULT {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        OnMouseLeave();
        return 0;
    });
    // The description control passes on that the pointer rests on it.
    table.OnMessage(WM_MOUSEHOVER, [this](WPARAM, LPARAM) -> LRESULT {
        OnMouseHover();
        return 0;
    });
    table.OnMouse(WM_LBUTTONUP, [this](UINT, CPoint p) {
        Default();
        OnLButtonUp(p);
    });
}

void CNotifyDlg::StartTimer(UINT_PTR id, UINT period)
{
    m_running[id] = true;
    if (m_startTimer)
        m_startTimer(id, period);
    else if (GetSafeHwnd())
        SetTimer(kWindowTimerBase + id, period);
}

void CNotifyDlg::StopTimer(UINT_PTR id)
{
    if (!m_running[id])
        return;
    m_running[id] = false;
    if (m_stopTimer)
        m_stopTimer(id);
    else if (GetSafeHwnd())
        KillTimer(kWindowTimerBase + id);
}

namespace {
// The built-in panel's title band and text area.
constexpr RECT kBuiltInTitle{12, 7, 288, 29}, kBuiltInDescription{12, 36, 288, 92};
}  // namespace

void CNotifyDlg::SetDescriptionRect(int left, int top, int right, int bottom)
{
    m_descriptionRect.SetRect(left, top, right, bottom);
    // The built-in panel lays out its text itself when the settings give no place for it.
    const CRect at = m_descriptionRect.IsRectEmpty() && !m_skinLoaded ? CRect(kBuiltInDescription) : m_descriptionRect;
    if (m_descriptionCtrl && m_descriptionCtrl->GetSafeHwnd())
        m_descriptionCtrl->MoveWindow(&at);
}

void CNotifyDlg::SetTitleFont(const std::u16string& face, int size, const std::u16string& style)
{
    const std::u16string lower = Lower(style);
    m_titleFont.DeleteObject();
    CFont probe;
    probe.CreatePointFont(size * 10, ToWin(face));
    LOGFONT lf{};
    probe.GetLogFont(&lf);
    if (lower.find(u"italic") != std::u16string::npos)
        lf.lfItalic = TRUE;
    if (lower.find(u"bold") != std::u16string::npos)
        lf.lfWeight = 700;
    if (lower.find(u"underline") != std::u16string::npos)
        lf.lfUnderline = TRUE;
    if (lower.find(u"strikeout") != std::u16string::npos)
        lf.lfStrikeOut = TRUE;
    probe.DeleteObject();
    m_titleFont.CreateFontIndirect(&lf);
    m_titleLogFont = lf;
}

void CNotifyDlg::MakeBuiltInSkin()
{
    // A dark panel with a lighter band for the title, its corners in the colour key.
    constexpr int w = 300, h = 100;
    CClientDC screen(nullptr);
    m_skin.CreateCompatibleBitmap(&screen, w, h);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&m_skin);
    const COLORREF key = m_transparentColor;
    dc.FillSolidRect(0, 0, w, h, key);
    CBrush panel(RGB(36, 52, 82));
    CPen edge(PS_SOLID, 1, RGB(120, 150, 200));
    CBrush* oldBrush = dc.SelectObject(&panel);
    CPen* oldPen = dc.SelectObject(&edge);
    dc.RoundRect(0, 0, w, h, 14, 14);
    dc.FillSolidRect(6, 30, w - 12, 1, RGB(120, 150, 200));
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.SelectObject(old);
    m_skinWidth = w;
    m_skinHeight = h;
}

void CNotifyDlg::SetSkin(const std::u16string& file)
{
    m_skinFile = file;
    m_skin.DeleteObject();
    m_skinLoaded = !file.empty() && LoadImageFile(Utf16ToCp1252(file).c_str(), m_skin);
    if (m_skinLoaded) {
        BITMAP bm{};
        m_skin.GetBitmap(&bm);
        m_skinWidth = bm.bmWidth;
        m_skinHeight = bm.bmHeight;
    } else {
        // A skin that cannot be loaded: the built-in panel, so the notice can still be read.
        m_skin.DeleteObject();
        MakeBuiltInSkin();
    }
    SetDescriptionRect(m_descriptionRect.left, m_descriptionRect.top, m_descriptionRect.right, m_descriptionRect.bottom);
    if (GetSafeHwnd()) {
        SetWindowPos(nullptr, m_workWidth - m_skinWidth - 10, m_workHeight - m_skinHeight - 10, m_skinWidth,
                     m_skinHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        Invalidate();
    }
}

void CNotifyDlg::SetTitle(const std::u16string& text)
{
    m_title = text;
    if (GetSafeHwnd()) {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

void CNotifyDlg::SetDescription(const std::u16string& text)
{
    m_description = text;
    if (m_descriptionCtrl && m_descriptionCtrl->GetSafeHwnd())
        m_descriptionCtrl->SetWindowText(ToWin(text));
}

void CNotifyDlg::Show()
{
    m_direction = FADING_IN;
    StartTimer(kFadeTimer, 1);
}

void CNotifyDlg::Hide()
{
    m_direction = FADING_OUT;
    StartTimer(kFadeTimer, 1);
}

void CNotifyDlg::ApplyOpacity()
{
    if (GetSafeHwnd())
        SetLayeredWindowAttributes(GetSafeHwnd(), m_transparentColor, static_cast<BYTE>(m_currentOpacity & 0xFF),
                                   LWA_COLORKEY | LWA_ALPHA);
}

void CNotifyDlg::OnTimer(UINT_PTR id)
{
    if (id == kFadeTimer) {
        if (!m_running[kFadeTimer])
            return;
        if (m_direction == FADING_IN) {
            if (GetSafeHwnd() && !IsWindowVisible())
                ShowWindow(SW_SHOWNOACTIVATE);
            m_currentOpacity += m_fadeInStep;
            if (m_currentOpacity > m_opacity) {
                m_currentOpacity = m_opacity;
                StopTimer(kFadeTimer);
                m_countdown = m_showTime;
                m_running[kCountdownTimer] = false;   // a running countdown is replaced
                StartTimer(kCountdownTimer, 100);
            }
        } else {
            m_currentOpacity -= m_fadeOutStep;
            if (m_currentOpacity < 0) {
                m_currentOpacity = 0;
                if (GetSafeHwnd())
                    ShowWindow(SW_HIDE);
                StopTimer(kFadeTimer);
            }
        }
        ApplyOpacity();
    } else if (id == kCountdownTimer) {
        if (!m_running[kCountdownTimer])
            return;
        --m_countdown;
        if (m_countdown < 0) {
            StopTimer(kCountdownTimer);
            Hide();
        }
    }
}

void CNotifyDlg::OnMouseHover()
{
    if (m_running[kCountdownTimer]) {
        StopTimer(kCountdownTimer);
        m_paused = true;
    }
}

void CNotifyDlg::OnMouseLeave()
{
    // Only a countdown that the pointer paused goes on (from the value it kept).
    if (m_paused) {
        m_paused = false;
        StartTimer(kCountdownTimer, 100);
    }
}

void CNotifyDlg::OnLButtonUp(CPoint client)
{
    if (IsHandAt(client))
        Hide();
}

void CNotifyDlg::PaintSkin(CDC& dc)
{
    if (!m_skin.GetSafeHandle())
        return;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&m_skin);
    dc.BitBlt(0, 0, m_skinWidth, m_skinHeight, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
}

void CNotifyDlg::PaintTitle(CDC& dc)
{
    CString title = ToWin(m_title);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc.SetTextColor(m_titleColor);
    CFont* oldFont = m_titleFont.GetSafeHandle() ? dc.SelectObject(&m_titleFont) : nullptr;
    CRect r = m_titleRect.IsRectEmpty() && !m_skinLoaded ? CRect(kBuiltInTitle) : m_titleRect;
    dc.DrawText(title, &r, DT_WORDBREAK | DT_END_ELLIPSIS);
    if (oldFont)
        dc.SelectObject(oldFont);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
}
