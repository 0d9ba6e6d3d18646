/*
 * Shows a caption and a text in one modeless pop-up shared through InfosOver(), created at the
 * first Open and refilled while its window exists.
 */
#include "frame/InfosOver.h"

#include "frame/MainFrame.h"
#include "picking/Pick.h"

CInfosOver::CInfosOver() : CDialog(IDD, nullptr) {}

void CInfosOver::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Infos Element").Font("MS Sans Serif", 8).MinSize(220, 0);
    t.Row().Static(IDC_TEXT, "", 200).Grow();
}

BOOL CInfosOver::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_TEXT, m_Text);
    return TRUE;
}

void CInfosOver::Open(const CString& caption, const CString& text)
{
    // Stored before Create, because OnInitDialog fills the control from m_Text.
    m_Text = text;
    CMainFrame* frame = GetMainFrame();
    if (!m_hWnd && !Create(IDD, frame))
        return;
    SetWindowText(caption);
    SetDlgItemText(IDC_TEXT, text);
    if (frame) {
        CRect r;
        frame->GetWindowRect(&r);
        SetWindowPos(nullptr, r.left + 5, r.top + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(SW_SHOW);
}

void CInfosOver::Close()
{
    CMainFrame* frame = GetMainFrame();
    CommandCallback routine = frame ? frame->GetCommandCallback() : nullptr;
    if (!routine) {
        ShowWindow(SW_HIDE);
        return;
    }
    // With a callback set, the window is not hidden here; the callback gets the current pick's
    // argument, or 0 without a pick.
    CPick* pick = frame->GetCurrentPick();
    routine(pick ? pick->m_Argument : 0);
}

CInfosOver& InfosOver()
{
    static CInfosOver popup;
    return popup;
}
