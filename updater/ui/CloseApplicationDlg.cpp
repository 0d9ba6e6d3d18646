/*
 * Waits for a running application to close, and ends it by force only on the user's click.
 * OnInitDialog fills the texts, lays the controls out, starts the timer and sends the gentle close
 * request; from then on OnTimer drives the dialog, looking for the process by file name at each
 * tick. The dialog ends with IDOK when the process is gone or End now was pressed, and with
 * IDCANCEL on Cancel. When the count runs out, the timer stops and the dialog stays open in its
 * waiting state.
 */
#include "updater/ui/CloseApplicationDlg.h"

#include "updater/ui/UpdaterUiText.h"
#include "updater/RunningApps.h"
#include "updater/UpdaterLanguage.h"
#include "updater/UpdaterLog.h"
#include "updater/UpdaterPaths.h"

#include "ui/ImageIO.h"
#include "ui/PaintDC.h"
#include "ui/Resources.h"

#include <sys/stat.h>

namespace {
constexpr int IDS_GENERAL_CANCEL = 10002, IDS_CLOSEAPPLICATION_TITLE = 10170, IDS_CLOSEAPPLICATION_EXPLANATION = 10171;
constexpr int IDS_CLOSEAPPLICATION_ENDNOW = 10172, IDS_CLOSEAPPLICATION_APPLICATION = 10174;
constexpr UINT_PTR kTimer = 1;
// Shared by all instances of the dialog and read when the timer is set, so a change affects
// dialogs opened later, not one already counting.
UINT g_tickMs = 1000;

// Said when the count-down is over: nothing is ended without the user.
const char16_t* const kWaitText =
    u"%s is still running.\n\nSave your work and close %s, or click End now to end it at once (its unsaved work is lost).";

// A program file on this system carries no icon of its own; an icon file beside it with the
// program's name (".png") stands for it.
bool HasIconBeside(const std::u16string& programPath)
{
    // For /opt/app/editor the file looked for is /opt/app/editor.png. The test for an empty path
    // avoids looking for a file called just ".png", and a directory of that name does not count.
    struct stat st{};
    return !programPath.empty() && ::stat((Utf16ToUtf8(programPath) + ".png").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
// The built-in application icon: a window with a blue title bar (no black: the dialog draws
// icons with black transparent).
void RegisterBuiltInIcon()
{
    // The static initialiser runs the registration once per process, however many dialogs ask for
    // the icon.
    static const bool done = [] {
        RegisterIconResource(nullptr, CCloseApplicationDlg::IDI_APPLICATION_BUILTIN, 32, 32, [](CDC& dc, int, int) {
            dc.FillSolidRect(2, 4, 28, 24, RGB(40, 90, 190));
            dc.FillSolidRect(4, 10, 24, 16, RGB(255, 255, 255));
            dc.FillSolidRect(6, 13, 14, 2, RGB(150, 170, 210));
            dc.FillSolidRect(6, 17, 18, 2, RGB(150, 170, 210));
            dc.FillSolidRect(6, 21, 10, 2, RGB(150, 170, 210));
        });
        return true;
    }();
    (void)done;
}

// The program's icon (its picture beside it), or the built-in one; the caller destroys it.
HICON LoadApplicationIcon(const std::u16string& programPath, bool own)
{
    if (own) {
        CBitmap picture;
        if (LoadImageFile((Utf16ToUtf8(programPath) + ".png").c_str(), picture)) {
            ICONINFO info{TRUE, 0, 0, nullptr, static_cast<HBITMAP>(picture.GetSafeHandle())};
            // A picture that exists but cannot be loaded or turned into an icon falls through to
            // the built-in one.
            if (HICON icon = CreateIconIndirect(&info))
                return icon;
        }
    }
    RegisterBuiltInIcon();
    return LoadIconResource(CCloseApplicationDlg::IDI_APPLICATION_BUILTIN);
}
}  // namespace

void CCloseApplicationDlg::SetTickIntervalForTests(UINT ms)
{
    // Zero restores the normal second.
    g_tickMs = ms > 0 ? ms : 1000;
}

CCloseApplicationDlg::CCloseApplicationDlg(const std::u16string& appName, const std::u16string& programPath, CWnd* parent)
    : CDialog(IDD, parent), m_appName(appName), m_programPath(programPath), m_programFile(ExtractFileName(programPath))
{
    // An empty name is replaced by the language's general word for an application, so the texts
    // filled in later never have a gap.
    if (m_appName.empty())
        m_appName = CUpdaterLanguage::Instance().GetString(IDS_CLOSEAPPLICATION_APPLICATION);
    m_programIcon = HasIconBeside(programPath);
}

void CCloseApplicationDlg::BuildTemplate(CDialogTemplate& t)
{
    // The caption and the button texts here are placeholders that OnInitDialog replaces with those
    // of the chosen language.
    t.Caption("Close application").Font("Microsoft Sans Serif", 8).Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    t.UnitSize(200, 126).PlacedByCode();
    // The band first: the heading and the icon lie over it.
    t.Place(CDlgItem{"STATIC", IDC_BAND, "", WS_VISIBLE | SS_LEFT}, RECT{0, 0, 200, 36});
    t.Place(CDlgItem{"STATIC", IDC_HEADING, "", WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX}, RECT{10, 0, 159, 36});
    t.Place(CDlgItem{"STATIC", IDC_LINE, "", WS_VISIBLE | SS_LEFT}, RECT{0, 35, 200, 36});
    t.Place(CDlgItem{"STATIC", IDC_ICON, "", WS_VISIBLE | SS_LEFT}, RECT{160, 4, 190, 34});
    t.Place(CDlgItem{"STATIC", IDC_EXPLANATION, "", WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{10, 42, 190, 81});
    t.Place(CDlgItem{"msctls_progress32", IDC_PROGRESS, "", WS_VISIBLE | 0}, RECT{10, 86, 190, 100});
    t.Place(CDlgItem{"BUTTON", IDC_ENDNOW, "End now", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP}, RECT{84, 105, 134, 119});
    t.Place(CDlgItem{"BUTTON", IDC_CANCEL, "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP}, RECT{140, 105, 190, 119});
}

CString CCloseApplicationDlg::GetExplanation() const
{
    CString text;
    GetDlgItemText(IDC_EXPLANATION, text);
    return text;
}

BOOL CCloseApplicationDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowBandPicture(*this, IDC_BAND, IDB_BAND, m_band);
    m_line.SubclassDlgItem(IDC_LINE, this);
    ShowBandHeading(*this, IDC_HEADING, m_heading, m_headingFont);
    m_icon.SubclassDlgItem(IDC_ICON, this);
    m_icon.SetIconSize(40, 40);
    m_icon.SetTransparentColor(RGB(0, 0, 0));
    // The handle is owned here, whichever of the two icons it is, and must be destroyed after the
    // control has been given it.
    if (HICON icon = LoadApplicationIcon(m_programPath, m_programIcon)) {
        m_icon.SetIcon(icon);
        DestroyIcon(icon);
    }
    CUpdaterLanguage& lng = CUpdaterLanguage::Instance();
    const CString title = ToUiText(FillFormat(lng.GetString(IDS_CLOSEAPPLICATION_TITLE), {m_appName}));
    SetWindowText(title);
    SetDlgItemText(IDC_HEADING, title);
    // The "60" is written out and has to agree with kSeconds, which sets the bar's range and the
    // start of the count.
    SetDlgItemText(IDC_EXPLANATION, ToUiText(FillFormat(lng.GetString(IDS_CLOSEAPPLICATION_EXPLANATION),
                                                        {m_appName, std::u16string(u"60"), m_appName})));
    SetDlgItemText(IDC_CANCEL, UpdText(IDS_GENERAL_CANCEL));
    SetDlgItemText(IDC_ENDNOW, UpdText(IDS_CLOSEAPPLICATION_ENDNOW));
    m_bar.SubclassDlgItem(IDC_PROGRESS, this);
    // Needs the explanation's text, which it measures, and the subclassed bar: without the bar's
    // window it returns and changes nothing.
    ArrangeControls();
    m_bar.SetRange32(0, kSeconds);
    m_bar.SetPos(0);
    SetTimer(kTimer, g_tickMs);
    // false asks the application to close; OnEndNow passes true for the forced end. The answer
    // shows only in later ticks, which look whether the process still runs.
    CloseApplicationToolhelp(m_programFile, false);
    return TRUE;
}

// Stacks the text, the bar and the buttons from top to bottom at the text's real height, then
// sizes the window around them. Starting from the template's rectangles, not from the current
// positions, makes a repeated call give the same control places.
void CCloseApplicationDlg::ArrangeControls()
{
    CWnd* text = GetDlgItem(IDC_EXPLANATION);
    CWnd* end = GetDlgItem(IDC_ENDNOW);
    CWnd* cancel = GetDlgItem(IDC_CANCEL);
    if (!text || !end || !cancel || !m_bar.GetSafeHwnd())
        return;
    // The template's places (a window's screen position is not settled before it shows).
    CRect tr(10, 42, 190, 81), br(84, 105, 134, 119), cr(140, 105, 190, 119), wr;
    MapDialogRect(&tr);
    MapDialogRect(&br);
    MapDialogRect(&cr);
    CString s;
    text->GetWindowText(s);
    // Measured as the message dialogs measure their texts.
    const int textHeight = FitTextHeight(text, s, tr.Width());
    text->MoveWindow(tr.left, tr.top, tr.Width(), textHeight);
    // With the text at 68 and 39 high and buttons 23 high, the bar starts at 68 + 39 + 13 = 120,
    // the buttons at 120 + 23 + 13 = 156, and the client area ends at 156 + 23 + 13 = 192.
    const int barTop = tr.top + textHeight + 13, h = br.Height();
    m_bar.MoveWindow(tr.left, barTop, tr.Width(), h);
    const int buttonTop = barTop + h + 13;
    end->MoveWindow(br.left, buttonTop, br.Width(), h);
    cancel->MoveWindow(cr.left, buttonTop, cr.Width(), h);
    GetWindowRect(&wr);
    CRect client;
    GetClientRect(&client);
    // MoveWindow takes the outer height, so the caption and borders are added to the client height
    // worked out above.
    const int frame = wr.Height() - client.Height();
    MoveWindow(wr.left, wr.top, wr.Width(), buttonTop + h + 13 + frame);
    // The top never goes below 4: a frame of 28 gives 9 - 14 = -5 and so 4, while a frame of 6
    // gives 6.
    if (CWnd* icon = GetDlgItem(IDC_ICON))
        icon->MoveWindow(client.Width() - 55 + (wr.Width() - client.Width()) / 2, 9 - frame / 2 > 0 ? 9 - frame / 2 : 4, 40, 40);
}

void CCloseApplicationDlg::OnTimer(UINT_PTR id)
{
    if (id != kTimer)
        return;
    // Tested before the count goes down, so an application that closed in the last second still
    // gives IDOK and not the waiting state.
    if (!IsApplicationRunningToolhelp(m_programFile)) {
        KillTimer(kTimer);
        EndDialog(IDOK);
        return;
    }
    // The first tick shows 59 seconds with the bar at 1, the 59th shows 1 with the bar at 59, and
    // the 60th reaches 0 and switches to waiting.
    --m_secondsLeft;
    if (m_secondsLeft < 1) {
        // The time is up: nothing is ended without the user; the dialog waits for End now.
        KillTimer(kTimer);
        m_waiting = true;
        SetDlgItemText(IDC_EXPLANATION, ToUiText(FillFormat(kWaitText, {m_appName, m_appName})));
        CUpdaterLog::Instance().Write(m_appName + u" still runs after the count-down; waiting for the user");
        return;
    }
    SetDlgItemText(IDC_EXPLANATION,
                   ToUiText(FillFormat(CUpdaterLanguage::Instance().GetString(IDS_CLOSEAPPLICATION_EXPLANATION),
                                       {m_appName, Utf8ToUtf16(std::to_string(m_secondsLeft)), m_appName})));
    m_bar.SetPos(m_bar.GetPos() + 1);
}

void CCloseApplicationDlg::OnEndNow()
{
    // The timer stops first, so no further tick is generated for a dialog that is closing. IDOK is
    // returned whatever the forced end achieved, as its result is not looked at here.
    KillTimer(kTimer);
    CloseApplicationToolhelp(m_programFile, true);
    EndDialog(IDOK);
}

void CCloseApplicationDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnTimer([this](UINT_PTR id) { OnTimer(id); });
    table.OnCommand(IDC_ENDNOW, [this] { OnEndNow(); });
    table.OnCommand(IDC_CANCEL, [this] {
        KillTimer(kTimer);
        EndDialog(IDCANCEL);
    });
}
