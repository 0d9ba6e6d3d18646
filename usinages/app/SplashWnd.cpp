/*
 * Builds one dialog in two forms: the start-up splash when m_Mode is 1, the about box otherwise.
 * The mode and the build code have to be set before the window is created, since the template and
 * OnInitDialog read them then. The picture is loaded by resource number, so it has to be
 * registered by that time.
 */
#include "app/SplashWnd.h"

#include "app/AppResources.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"
#include "ui/WinApp.h"

namespace {

// The literals are UTF-8 and the dialog's strings use code page 1252, so accented text has to pass
// through here.
CString Cp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

}  // namespace

CSplashWnd::CSplashWnd(CWnd* parent) : CDialog(IDD, parent) {}

void CSplashWnd::BuildTemplate(CDialogTemplate& t)
{
    // The start-up splash has no caption bar; the about box has one.
    if (m_Mode == 1)
        t.Caption("Mivo V11").Style(WS_POPUP | WS_BORDER);
    else
        t.Caption(Cp("À propos de Mivo"));
    t.Font("MS Sans Serif", 8);
    t.Row().Static(IDC_PICTURE, "", 0, SS_BITMAP).Stretch();
    t.Row().Static(IDC_NOTICE, Cp("Mivo V11 — © KALDO. Tous droits réservés. Ce logiciel est protégé par les lois "
                                  "sur le droit d'auteur.")).Grow();
    t.Row().Static(IDC_ADDRESS, "www.tornvale.example").Grow();
    t.Row().Edit(IDC_BUILD_CODE, 110, ES_AUTOHSCROLL | ES_READONLY).Stretch()
        .Button(IDC_SUPPORT, "SUPPORT EN LIGNE", BS_PUSHBUTTON | WS_TABSTOP, 130)
        .DefButton(IDOK, "OK", 80);
}

void CSplashWnd::CreateContents()
{
    // The picture control takes its bitmap's size, before the window takes its own.
    if (auto* picture = dynamic_cast<CStatic*>(GetDlgItem(IDC_PICTURE))) {
        // A picture already held is used again. If loading fails, the control is left as it is and
        // the dialog still opens.
        if (m_Picture.GetSafeHandle() || LoadBitmapResource(IDB_SPLASH, m_Picture)) {
            picture->SetBitmap(m_Picture);
            BITMAP bm{};
            m_Picture.GetBitmap(&bm);
            picture->SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER);
        }
    }
}

BOOL CSplashWnd::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_BUILD_CODE, m_BuildCode);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->ShowWindow(m_Mode == 1 ? SW_HIDE : SW_SHOW);
    if (m_Mode == 1) {
        // The middle of the desktop.
        CRect r;
        GetWindowRect(&r);
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        // A window 420 wide on a 1920 screen gets x = (1920 - 420) / 2 = 750.
        SetWindowPos(nullptr, (sw - r.Width()) / 2, (sh - r.Height()) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    } else {
        CenterWindow(m_pParentWnd);
    }
    return TRUE;
}

void CSplashWnd::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    // Ticks of other timers are ignored, as are those that come while no callback is set.
    table.OnTimer([this](UINT_PTR id) {
        if (id == ID_TIME_TIMER && m_OnTimer)
            m_OnTimer();
    });
    table.OnCommand(IDC_SUPPORT, [] {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_ONLINE_SUPPORT, 0);
    });
}
