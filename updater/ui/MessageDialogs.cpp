#include "ui/MessageDialogs.h"

#include "ui/Controls.h"
#include "ui/DocView.h"
#include "ui/Resources.h"
#include "ui/PaintDC.h"
#include "ui/GdiObjects.h"

#include <algorithm>
#include "ui/UiTexts.h"
#include "updater/UpdaterMessages.h"
#include "updater/UpdaterPaths.h"
#include "updater/UpdaterSettings.h"

namespace {
constexpr int kMargin = 13;      // between text and buttons, buttons and details, and below

// The height of a text wrapped to a width, measured with the window's font.
int TextHeight(CWnd* wnd, const CString& text, int width)
{
    if (!wnd || text.IsEmpty())
        return 0;
    CClientDC dc(wnd);
    CFont* old = dc.SelectObject(wnd->GetFont());
    CRect r(0, 0, width, 0);
    dc.DrawText(text, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    dc.SelectObject(old);
    return r.Height() + 3;
}

CRect ChildRect(CWnd* parent, CWnd* child)
{
    CRect r;
    child->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    return r;
}

// A band: white fading to a light shade of the accent, and the accent's sign (if any) in a
// disc at the right, clear of the heading.
void PaintBand(CDC& dc, int w, int h, COLORREF accent, LPCTSTR sign)
{
    for (int x = 0; x < w; ++x) {
        const int t = 40 * x / std::max(w, 1);   // percent of the accent
        auto mix = [t](int c) { return 255 - (255 - c) * t / 100; };
        dc.FillSolidRect(x, 0, 1, h, RGB(mix(GetRValue(accent)), mix(GetGValue(accent)), mix(GetBValue(accent))));
    }
    if (!sign)
        return;
    const int d = std::max(h - 10, 4);
    const CRect disc(w - d - 10, (h - d) / 2, w - 10, (h - d) / 2 + d);
    CBrush brush(accent);
    CPen pen(PS_SOLID, 1, accent);
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.Ellipse(&disc);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    CFont font;
    font.CreateFont(-(d * 3 / 4), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, 0, nullptr);
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    CRect r = disc;
    dc.DrawText(sign, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectObject(oldFont);
}
} // namespace

int FitTextHeight(CWnd* wnd, const CString& text, int width) { return TextHeight(wnd, text, width); }

void RegisterBandPicture(UINT id, int width, int height)
{
    struct Band {
        UINT id;
        COLORREF accent;
        LPCTSTR sign;
    };
    static const Band bands[] = {
        {IDB_BAND_CONFIRMATION, RGB(40, 90, 190), "?"},
        {IDB_BAND_ERROR, RGB(200, 40, 40), "\xD7"},      // the multiplication sign
        {IDB_BAND_INFORMATION, RGB(40, 90, 190), "i"},
        {IDB_BAND_WARNING, RGB(230, 160, 0), "!"},
        {IDB_BAND_CLOSEAPPLICATION, RGB(40, 90, 190), nullptr},
        {IDB_BAND_AUTHENTICATION, RGB(40, 90, 190), nullptr},
    };
    const Band* b = std::find_if(std::begin(bands), std::end(bands), [id](const Band& x) { return x.id == id; });
    CBitmap present;
    if (b == std::end(bands) || LoadBitmapResource(id, present))
        return;
    const Band band = *b;
    RegisterBitmapResource(nullptr, id, width, height,
                           [band](CDC& dc, int w, int h) { PaintBand(dc, w, h, band.accent, band.sign); });
}

void ShowBandPicture(CWnd& dialog, UINT controlId, UINT bitmapId, CTransparentBitmap& band)
{
    CWnd* control = dialog.GetDlgItem(static_cast<int>(controlId));
    if (!control)
        return;
    CRect r;
    control->GetClientRect(&r);
    RegisterBandPicture(bitmapId, r.Width(), r.Height());
    band.SubclassDlgItem(controlId, &dialog);
    band.LoadBitmapResource(bitmapId);
}

void ShowBandHeading(CWnd& dialog, UINT controlId, CTransparentStatic& heading, CFont& font)
{
    if (!dialog.GetDlgItem(static_cast<int>(controlId)))
        return;
    heading.SubclassDlgItem(controlId, &dialog);
    if (!font.GetSafeHandle())
        font.CreateFont(20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, 0, nullptr);
    heading.SetFont(&font);
}

void CSolidLine::RegisterHandlers(CHandlerTable& table)
{
    CStatic::RegisterHandlers(table);
    table.OnPaint([this] {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, m_colour);
    });
}

void CUpdaterMessageDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(ToWin(m_caption)).Font("Microsoft Sans Serif", 8);
    t.UnitSize(200, TemplateHeight());
    t.PlacedByCode();
    // The band first, so that the heading lies over it.
    t.Place(CDlgItem{"STATIC", IDC_MSG_BAND, "", WS_CHILD | WS_VISIBLE | SS_LEFT}, RECT{0, 0, 200, 36});
    t.Place(CDlgItem{"STATIC", IDC_MSG_HEADING, ToWin(m_heading), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX},
            RECT{10, 0, 161, 36});
    t.Place(CDlgItem{"STATIC", IDC_MSG_BANDLINE, "", WS_CHILD | WS_VISIBLE | SS_LEFT}, RECT{0, 35, 200, 36});
    t.Place(CDlgItem{"STATIC", IDC_MSG_TEXT, ToWin(m_text), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{10, 42, 190, 95});
    const bool two = !m_button2.empty();
    // Two buttons side by side round the middle (the error's a unit further left); one alone
    // in the middle.
    const int left = TemplateHeight() > 121 ? 46 : 47;
    t.Place(CDlgItem{"BUTTON", IDC_MSG_BUTTON1, ToWin(m_button1), WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP},
            two ? RECT{left, 100, left + 50, 114} : RECT{74, 100, 124, 114});
    if (two)
        t.Place(CDlgItem{"BUTTON", IDC_MSG_BUTTON2, ToWin(m_button2), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
                RECT{left + 56, 100, left + 106, 114});
    if (!m_details.empty() || TemplateHeight() > 121) {
        t.Place(CDlgItem{"STATIC", IDC_MSG_DETAILSLINE, "", WS_CHILD | SS_LEFT}, RECT{10, 120, 190, 121});
        t.Place(CDlgItem{"STATIC", IDC_MSG_DETAILS, ToWin(m_details), WS_CHILD | SS_LEFT | SS_EDITCONTROL}, RECT{10, 130, 190, 158});
    }
}

BOOL CUpdaterMessageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowBandPicture(*this, IDC_MSG_BAND, BandBitmap(), m_band);
    m_bandLine.SubclassDlgItem(IDC_MSG_BANDLINE, this);
    if (GetDlgItem(IDC_MSG_DETAILSLINE))
        m_detailsLine.SubclassDlgItem(IDC_MSG_DETAILSLINE, this);
    ShowBandHeading(*this, IDC_MSG_HEADING, m_headingStatic, m_headingFont);
    CRect client;
    GetClientRect(&client);
    m_clientWidth = client.Width();
    ArrangeControls();
    return TRUE;
}

void CUpdaterMessageDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_MSG_BUTTON2, [this]() { OnButton2(); });
    table.OnMessage(kRefitMessage, [this](WPARAM, LPARAM) -> LRESULT {
        FitClientHeight();
        return 0;
    });
    // Shown, the window keeps its outer size and its frame takes from the client area: the
    // client is fitted again (a few times at most, should a window manager insist).
    table.OnSize([this](UINT, int cx, int cy) {
        if (m_clientHeight > 0 && (cx != m_clientWidth || cy != m_clientHeight) && m_refits < 4) {
            ++m_refits;
            PostMessage(kRefitMessage, 0, 0);
        }
    });
}

void CUpdaterMessageDlg::ArrangeControls()
{
    CWnd* text = GetDlgItem(IDC_MSG_TEXT);
    CWnd* b1 = GetDlgItem(IDC_MSG_BUTTON1);
    if (!text || !b1)
        return;
    const CRect tr = ChildRect(this, text);
    const int th = TextHeight(text, ToWin(m_text), tr.Width());
    text->MoveWindow(tr.left, tr.top, tr.Width(), th);
    const int buttonsTop = tr.top + th + kMargin;
    int buttonsBottom = buttonsTop;
    for (CWnd* b : {b1, GetDlgItem(IDC_MSG_BUTTON2)}) {
        if (!b)
            continue;
        const CRect br = ChildRect(this, b);
        b->MoveWindow(br.left, buttonsTop, br.Width(), br.Height());
        buttonsBottom = std::max(buttonsBottom, buttonsTop + br.Height());
    }
    int bottom = buttonsBottom + kMargin;
    CWnd* line = GetDlgItem(IDC_MSG_DETAILSLINE);
    CWnd* details = GetDlgItem(IDC_MSG_DETAILS);
    if (line && details) {
        const CRect lr = ChildRect(this, line), dr = ChildRect(this, details);
        if (m_detailsShown) {
            line->MoveWindow(lr.left, buttonsBottom + kMargin, lr.Width(), 1);
            const int dh = TextHeight(details, ToWin(m_details), dr.Width());
            details->MoveWindow(dr.left, buttonsBottom + 27, dr.Width(), dh);
            bottom = buttonsBottom + 27 + dh + kMargin;
        }
        line->ShowWindow(m_detailsShown ? SW_SHOW : SW_HIDE);
        details->ShowWindow(m_detailsShown ? SW_SHOW : SW_HIDE);
    }
    m_clientHeight = bottom;
    FitClientHeight();
    // A window not shown yet has no frame to measure: fitted again once it is shown.
    if (!IsWindowVisible())
        PostMessage(kRefitMessage, 0, 0);
}

void FitClientSize(CWnd* wnd, int width, int height)
{
    CRect window, client;
    wnd->GetWindowRect(&window);
    wnd->GetClientRect(&client);
    if (client.Width() == width && client.Height() == height)
        return;
    wnd->SetWindowPos(nullptr, 0, 0, width + window.Width() - client.Width(), height + window.Height() - client.Height(),
                      SWP_NOMOVE | SWP_NOZORDER);
}

void CUpdaterMessageDlg::FitClientHeight() { FitClientSize(this, m_clientWidth, m_clientHeight); }

INT_PTR CConfirmationDlg::DoModal()
{
    // Only Yes answers yes: Escape, the close button or any other end is No.
    const INT_PTR r = CDialog::DoModal();
    return r == IDYES ? IDYES : IDNO;
}

void CConfirmationDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_MSG_BUTTON1, [this]() { EndDialog(IDYES); });
    table.OnCommand(IDC_MSG_BUTTON2, [this]() { EndDialog(IDNO); });
}

BOOL CErrorDlg::OnInitDialog()
{
    CUpdaterMessageDlg::OnInitDialog();
    if (CWnd* more = GetDlgItem(IDC_MSG_BUTTON2)) {
        more->SetWindowText(ToWin(FillText(u"%s >>", {m_button2})));
        more->EnableWindow(m_details.empty() ? FALSE : TRUE);
    }
    return TRUE;
}

void CErrorDlg::OnMore()
{
    m_detailsShown = !m_detailsShown;
    if (CWnd* more = GetDlgItem(IDC_MSG_BUTTON2))
        more->SetWindowText(ToWin(FillText(m_detailsShown ? u"<< %s" : u"%s >>", {m_button2})));
    ArrangeControls();
}

INT_PTR CWarningDlg::DoModal()
{
    CDialog::DoModal();
    return IDOK;
}

CInformationDlg::CInformationDlg(std::u16string caption, std::u16string heading, std::u16string explanation,
                                 std::u16string ok)
{
    m_caption = std::move(caption);
    m_heading = std::move(heading);
    m_text = std::move(explanation);
    m_button1 = std::move(ok);
}

void CInformationDlg::RegisterHandlers(CHandlerTable& table)
{
    CUpdaterMessageDlg::RegisterHandlers(table);
    table.OnCommand(IDC_MSG_BUTTON1, [this]() { EndDialog(IDOK); });
}

bool SetQuestionTexts(CConfirmationDlg& dlg, long kind, const std::u16string& value, bool closeByUser)
{
    const std::u16string app = CUpdaterSettings::Instance().GetAppName();
    switch (kind) {
    case QUESTION_DELETEFILE:
        dlg.m_caption = UiString(IDS_CONFIRMATION_DELETEFILE_TITLE);
        dlg.m_text = FillText(UiString(IDS_CONFIRMATION_DELETEFILE_EXPLANATION), {value, app, value});
        break;
    case QUESTION_CLOSEAPPLICATION:
        dlg.m_caption = UiString(IDS_CONFIRMATION_CLOSEAPPLICATION_TITLE);
        dlg.m_text = FillText(UiString(closeByUser ? IDS_CONFIRMATION_CLOSEAPPLICATION_USER_EXPLANATION
                                                   : IDS_CONFIRMATION_CLOSEAPPLICATION_EXPLANATION),
                              {value, app, value});
        break;
    case QUESTION_REGISTERFILE: {
        const std::u16string part = ExtractFileName(value);
        dlg.m_caption = UiString(IDS_CONFIRMATION_REGISTER_TITLE);
        dlg.m_text = FillText(UiString(IDS_CONFIRMATION_REGISTER_EXPLANATION), {part, app, part});
        break;
    }
    default:
        return false;
    }
    dlg.m_heading = UiString(IDS_CONFIRMATION_TITLE);
    dlg.m_button1 = UiString(IDS_GENERAL_YES);
    dlg.m_button2 = UiString(IDS_GENERAL_NO);
    return true;
}
