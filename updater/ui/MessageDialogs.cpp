#include "ui/MessageDialogs.h"

#include "ui/Controls.h"
#include "ui/PaintDC.h"
#include "ui/GdiObjects.h"

#include <algorithm>
#include "ui/UiTexts.h"
#include "updater/UpdaterMessages.h"
#include "updater/UpdaterPaths.h"
#include "updater/UpdaterSettings.h"

namespace {
constexpr int kWidth = 360;      // the dialog's client width
constexpr int kMargin = 13;      // between text and buttons and below the buttons
constexpr int kButtonW = 90, kButtonH = 24;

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
} // namespace

int FitTextHeight(CWnd* wnd, const CString& text, int width) { return TextHeight(wnd, text, width); }

void CUpdaterMessageDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(ToWin(m_caption));
    t.UnitSize(240, 80);
    t.PlacedByCode();
    CDlgItem heading{"STATIC", IDC_MSG_HEADING, ToWin(m_heading), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL};
    t.Place(heading, RECT{7, 7, 233, 17});
    t.Place(CDlgItem{"STATIC", IDC_MSG_TEXT, ToWin(m_text), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{7, 20, 233, 40});
    t.Place(CDlgItem{"STATIC", IDC_MSG_DETAILS, ToWin(m_details), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{7, 42, 233, 52});
    t.Place(CDlgItem{"BUTTON", IDC_MSG_BUTTON1, ToWin(m_button1), WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP}, RECT{120, 60, 170, 74});
    if (!m_button2.empty())
        t.Place(CDlgItem{"BUTTON", IDC_MSG_BUTTON2, ToWin(m_button2), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
                RECT{175, 60, 233, 74});
}

BOOL CUpdaterMessageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* h = GetDlgItem(IDC_MSG_HEADING)) {
        if (!m_headingFont.GetSafeHandle())
            m_headingFont.CreateFont(-13, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "Verdana");
        h->SetFont(&m_headingFont);
    }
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
}

void CUpdaterMessageDlg::ArrangeControls()
{
    const int textW = kWidth - 2 * 11;
    int y = 11;
    if (CWnd* h = GetDlgItem(IDC_MSG_HEADING)) {
        const int hh = std::max(16, TextHeight(h, ToWin(m_heading), textW));
        h->MoveWindow(11, y, textW, hh);
        y += hh + 8;
    }
    if (CWnd* t = GetDlgItem(IDC_MSG_TEXT)) {
        const int th = TextHeight(t, ToWin(m_text), textW);
        t->MoveWindow(11, y, textW, th);
        y += th;
    }
    if (CWnd* d = GetDlgItem(IDC_MSG_DETAILS)) {
        if (m_detailsShown) {
            const int dh = TextHeight(d, ToWin(m_details), textW);
            y += 8;
            d->MoveWindow(11, y, textW, dh);
            y += dh;
        }
        d->ShowWindow(m_detailsShown ? SW_SHOW : SW_HIDE);
    }
    y += kMargin;
    const bool two = GetDlgItem(IDC_MSG_BUTTON2) != nullptr;
    int x = kWidth - 11 - kButtonW * (two ? 2 : 1) - (two ? 6 : 0);
    if (CWnd* b1 = GetDlgItem(IDC_MSG_BUTTON1)) {
        b1->MoveWindow(x, y, kButtonW, kButtonH);
        x += kButtonW + 6;
    }
    if (CWnd* b2 = GetDlgItem(IDC_MSG_BUTTON2))
        b2->MoveWindow(x, y, kButtonW, kButtonH);
    y += kButtonH + kMargin;
    m_clientHeight = y;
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

void CUpdaterMessageDlg::FitClientHeight() { FitClientSize(this, kWidth, m_clientHeight); }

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
