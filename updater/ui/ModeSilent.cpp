#include "ui/ModeSilent.h"

#include "ui/AboutDlg.h"
#include "ui/AuthenticationDlg.h"
#include "ui/CloseApplicationDlg.h"
#include "ui/MessageDialogs.h"
#include "ui/NotifyDlg.h"
#include "ui/SilentModeText.h"
#include "ui/SystemTray.h"
#include "ui/UiTexts.h"
#include "ui/UpdaterIcon.h"

#include "ui/DC.h"
#include "ui/ImageIO.h"
#include "ui/PaintDC.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"
#include "ui/winmsg.h"
#include "base/process.h"
#include "base/widetext.h"

#include "DownloadTask.h"
#include "Internet.h"
#include "UpdateErrors.h"
#include "UpdateFile.h"
#include "UpdateProcess.h"
#include "UpdaterLog.h"
#include "UpdaterPaths.h"
#include "UpdaterSettings.h"

#include <sys/stat.h>

#include <cmath>
#include <thread>

namespace {

constexpr int IDS_SILENT_CHECKVERSION = 10012, IDS_SILENT_DOWNLOAD = 10013, IDS_SILENT_INSTALL = 10014,
              IDS_SILENT_WELCOME = 10015, IDS_SILENT_NOTIFICATION = 10016, IDS_SILENT_FINISH = 10017,
              IDS_SILENT_ERROR = 10018, IDS_SILENT_ROLLBACK = 10019, IDS_WARNING_REGISTER = 10150;

std::u16string AppName() { return CUpdaterSettings::Instance().GetAppName(); }

void Log(const std::u16string& text) { CUpdaterLog::Instance().Write(text); }

bool FileExists(const std::u16string& path)
{
    struct stat st{};
    return !path.empty() && ::stat(Utf16ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::u16string Num(long long v)
{
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// The tray mode's message window: it receives nothing but the menu's owner needs one.
class CSilentWindow : public CWnd
{
};

// A circle of the colour with a mark: the normal icon an arrow, the error a cross, the done
// icon a tick; the animation frames an arc turning by its index.
void PaintTrayIcon(CDC& dc, int w, int h, COLORREF fill, int mark, int frame, int frames,
                   COLORREF background = RGB(255, 0, 255))
{
    dc.FillSolidRect(0, 0, w, h, background);
    CBrush brush(fill);
    CPen edge(PS_SOLID, 1, RGB(40, 40, 40));
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&edge);
    dc.Ellipse(1, 1, w - 1, h - 1);
    CPen white(PS_SOLID, std::max(2, w / 10), RGB(255, 255, 255));
    dc.SelectObject(&white);
    const int cx = w / 2, cy = h / 2, r = w / 4;
    switch (mark) {
    case 0:   // an arrow down
        dc.MoveTo(cx, cy - r);
        dc.LineTo(cx, cy + r);
        dc.MoveTo(cx - r, cy);
        dc.LineTo(cx, cy + r);
        dc.LineTo(cx + r, cy);
        break;
    case 1:   // a cross
        dc.MoveTo(cx - r, cy - r);
        dc.LineTo(cx + r, cy + r);
        dc.MoveTo(cx + r, cy - r);
        dc.LineTo(cx - r, cy + r);
        break;
    case 2:   // a tick
        dc.MoveTo(cx - r, cy);
        dc.LineTo(cx - r / 3, cy + r * 2 / 3);
        dc.LineTo(cx + r, cy - r * 2 / 3);
        break;
    default: {   // an arc a quarter turn long, turned by the frame
        const double start = 2 * 3.14159265358979 * frame / frames;
        for (int s = 0; s <= 8; ++s) {
            const double a = start + s * (3.14159265358979 / 2) / 8;
            const int x = cx + static_cast<int>(std::lround(r * std::cos(a)));
            const int y = cy - static_cast<int>(std::lround(r * std::sin(a)));
            if (s == 0)
                dc.MoveTo(x, y);
            else
                dc.LineTo(x, y);
        }
        break;
    }
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

void RegisterPopupMenu()
{
    RegisterMenuResource(nullptr, CModeSilent::IDR_SILENT_POPUP,
                         {{MF_POPUP, 0, "IDR_POPUP"},
                          {MF_STRING, CModeSilent::ID_SILENT_ABOUT, "About Updater..."},
                          {MF_SEPARATOR, 0, ""},
                          {MF_STRING | MF_END, CModeSilent::ID_SILENT_EXIT, "Exit"}});
}

// The parameters of an entry split as a command line (its first word is the program).
std::vector<std::string> Arguments(const std::u16string& program, const std::u16string& parameters)
{
    std::vector<std::string> argv{Utf16ToUtf8(program)};
    if (parameters.empty())
        return argv;
    const std::vector<CString> parts = SplitCommandLine(("x " + Utf16ToCp1252(parameters)).c_str());
    for (size_t i = 1; i < parts.size(); ++i)
        argv.push_back(Cp1252ToUtf8(parts[i].GetString()));
    return argv;
}

}  // namespace

void RegisterSilentModeResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    auto reg = [](UINT id, COLORREF fill, int mark, int frame, int frames) {
        RegisterIconResource(nullptr, id, 32, 32, [=](CDC& dc, int w, int h) {
            PaintTrayIcon(dc, w, h, fill, mark, frame, frames);
        });
    };
    reg(CModeSilent::IDI_SILENT_NORMAL, RGB(30, 90, 170), 0, 0, 1);
    reg(CModeSilent::IDI_SILENT_ERROR, RGB(190, 30, 30), 1, 0, 1);
    reg(CModeSilent::IDI_SILENT_DONE, RGB(30, 140, 60), 2, 0, 1);
    const struct { UINT first, last; COLORREF fill; } runs[] = {
        {CModeSilent::IDI_SILENT_CHECK_FIRST, CModeSilent::IDI_SILENT_CHECK_LAST, RGB(30, 90, 170)},
        {CModeSilent::IDI_SILENT_DOWNLOAD_FIRST, CModeSilent::IDI_SILENT_DOWNLOAD_LAST, RGB(20, 120, 160)},
        {CModeSilent::IDI_SILENT_INSTALL_FIRST, CModeSilent::IDI_SILENT_INSTALL_LAST, RGB(90, 60, 160)},
    };
    for (const auto& run : runs)
        for (UINT id = run.first; id <= run.last; ++id)
            reg(id, run.fill, 3, static_cast<int>(id - run.first), static_cast<int>(run.last - run.first + 1));
    RegisterBitmapResource(nullptr, CModeSilent::IDB_SILENT_ABOUT, 16, 16, [](CDC& dc, int w, int h) {
        PaintTrayIcon(dc, w, h, RGB(30, 90, 170), 0, 0, 1, GetSysColor(COLOR_MENU));
    });
    RegisterBitmapResource(nullptr, CModeSilent::IDB_SILENT_ABOUT_CHECKED, 16, 16, [](CDC& dc, int w, int h) {
        PaintTrayIcon(dc, w, h, RGB(30, 140, 60), 2, 0, 1, GetSysColor(COLOR_MENU));
    });
    RegisterPopupMenu();
}

CModeSilent::CModeSilent(CUpdateProcess& process, int task, const std::u16string& mode, std::unique_ptr<IShellTray> shell)
    : m_process(process), m_task(task), m_mode(mode), m_shell(std::move(shell))
{
}

CModeSilent::~CModeSilent() { Destroy(); }

bool CModeSilent::HasTray() const { return m_tray && m_tray->IsEnabled(); }

void CModeSilent::Post(unsigned message, long wParam, long lParam)
{
    if (m_poster)
        m_poster(message, wParam, lParam);
    else
        m_process.Post(message, wParam, lParam);
}

void CModeSilent::Control(long command, long lParam) { Post(WM_UPDATER_CONTROL, command, lParam); }

void CModeSilent::PostToSelf(unsigned message, long wParam, long lParam)
{
    const UpdaterReport r{message, wParam, lParam, {}, {}};
    if (m_selfPoster)
        m_selfPoster(r);
    else
        m_process.PostToMode(this, r);
}

void CModeSilent::Wait(int ms)
{
    const std::chrono::milliseconds d(ms);
    if (m_wait)
        m_wait(d);
    else
        std::this_thread::sleep_for(d);
}

void CModeSilent::Create()
{
    RegisterSilentModeResources();
    m_finished = m_rollingBack = m_skipNextNotice = false;
    m_step = u"Updater";
    m_itemLabel.clear();
    m_itemPercent = m_totalPercent = 0;
    m_itemBar = m_totalBar = SilentProgressBar(0);
    const CUpdaterSettings& s = CUpdaterSettings::Instance();
    auto window = std::make_unique<CSilentWindow>();
    window->CreateEx(0, "STATIC", "silent mode dialog", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0);
    m_window = std::move(window);
    m_icon = LoadUpdaterIcon();
    m_tray = std::make_unique<CSystemTray>(std::move(m_shell));
    m_tray->SetIconEventHandler([this](UINT message) { OnTrayIcon(IDR_SILENT_POPUP, message); });
    m_tray->CreateIcon(ToWin(UiString(IDS_SILENT_WELCOME)), m_icon, IDR_SILENT_POPUP, false);
    if (!HasTray())
        Log(u"SILENT: no notification area on this desktop; notices in the pop-up");
    // The pop-up with the NOTIFY values in their order.
    m_notify = std::make_unique<CNotifyDlg>(s.GetSkin());
    m_notify->SetTitleColor(s.GetTitleColor());
    UpdaterRect r;
    s.GetTitleRect(r);
    m_notify->SetTitleRect(r.left, r.top, r.right, r.bottom);
    s.GetDescriptionRect(r);
    m_notify->SetDescriptionRect(r.left, r.top, r.right, r.bottom);
    s.GetCloseRect(r);
    m_notify->SetCloseRect(r.left, r.top, r.right, r.bottom);
    m_notify->SetTitleFont(s.GetTitleFontFace(), s.GetTitleFontSize(), s.GetTitleFontStyle());
    m_notify->SetSpeedFadeIn(s.GetSpeedFadeIn());
    m_notify->SetSpeedFadeOut(s.GetSpeedFadeOut());
    m_notify->SetShowTime(s.GetShowTime());
    m_notify->SetTransparency(s.GetTransparency());
    m_notify->SetTransparentColor(s.GetTransparentColor());
    m_created = true;
    // A mode that replaces another in the middle of a run takes the running task as just started.
    PostToSelf(WM_UPDATER_TASKSTARTED, m_task);
}

void CModeSilent::Destroy()
{
    if (!m_created)
        return;
    m_created = false;
    if (m_tray)
        m_tray->HideTrayIcon();
    if (m_notify) {
        if (m_notify->GetSafeHwnd())
            m_notify->DestroyWindow();
        m_notify.reset();
    }
    m_menu.DestroyMenu();
    for (CBitmap& b : m_entryBitmaps)
        b.DeleteObject();
    if (m_tray) {
        m_tray->EndAnimation();
        m_tray->DeleteIcon();
        m_tray.reset();
    }
    if (m_icon) {
        DestroyIcon(m_icon);
        m_icon = nullptr;
    }
    if (m_window) {
        if (m_window->GetSafeHwnd())
            m_window->DestroyWindow();
        m_window.reset();
    }
}

void CModeSilent::ShowNotice(const std::u16string& title, const std::u16string& text, const std::u16string& balloonTitle,
                             UINT iconKind)
{
    // Without a notification area the pop-up shows every notice.
    if (CUpdaterSettings::Instance().IsCustomNotify() || !HasTray()) {
        if (m_notify) {
            m_notify->SetTitle(title);
            m_notify->SetDescription(text);
            m_notify->Show();
        }
    } else {
        m_tray->PopBalloon(ToWin(text), ToWin(balloonTitle), iconKind, 10);
    }
}

void CModeSilent::Notice(const std::u16string& title, const std::u16string& text, UINT iconKind)
{
    if (m_mode != u"silent")
        return;
    if (m_skipNextNotice) {
        m_skipNextNotice = false;
        return;
    }
    const std::u16string balloonTitle = iconKind == NIIF_ERROR ? UiString(IDS_SILENT_ERROR) : title;
    ShowNotice(title, text, balloonTitle, iconKind);
}

void CModeSilent::Animate(UINT first, UINT last)
{
    m_tray->LoadAnimationIcons(first, last);
    // -1 as a count of seconds: it never runs out.
    m_tray->StartAnimation(300, static_cast<unsigned>(-1));
}

void CModeSilent::Send(const UpdaterReport& m)
{
    if (!m_created)
        return;
    switch (m.message) {
    case WM_UPDATER_TASKSTARTED: OnTaskStarted(static_cast<int>(m.wParam)); break;
    case WM_UPDATER_TASKCOMPLETE: OnTaskComplete(static_cast<int>(m.wParam)); break;
    case WM_UPDATER_ERROR:
        OnError(m.wParam, m.wParam == UPDATE_ERROR_NODISKSPACE && m.text.empty() ? Num(m.lParam) : m.text);
        break;
    case WM_UPDATER_WARNING: OnWarning(m.wParam, m.text); break;
    case WM_UPDATER_QUESTION: OnQuestion(m.wParam, m.text); break;
    case WM_UPDATER_SHOWNOTIFIER: OnShowNotifier(m.text, m.text2); break;
    case WM_UPDATER_FILEPROGRESS: OnProgress(false, m.wParam); break;
    case WM_UPDATER_TOTALPROGRESS: OnProgress(true, m.wParam); break;
    case WM_UPDATER_REFRESHTIP: RefreshTip(); break;
    case WM_UPDATER_TRAYICON: OnTrayIcon(static_cast<UINT>(m.wParam), static_cast<UINT>(m.lParam & 0xFFFF)); break;
    default: break;
    }
}

void CModeSilent::OnTaskStarted(int task)
{
    m_task = task;
    const std::u16string title = UiString(IDS_SILENT_NOTIFICATION);
    switch (task) {
    case TASK_CHECKVERSION:
        Animate(IDI_SILENT_CHECK_FIRST, IDI_SILENT_CHECK_LAST);
        Notice(title, UiString(IDS_SILENT_CHECKVERSION), NIIF_INFO);
        break;
    case TASK_HTMLMESSAGE:
    case TASK_LICENSE:
    case TASK_SELECTUPDATE:
        // No message, no licence to accept, the sections as they stand.
        Post(WM_UPDATER_TASKCOMPLETE, task, 0);
        break;
    case TASK_DOWNLOAD:
    case TASK_INSTALL: {
        const bool download = task == TASK_DOWNLOAD;
        m_step = UiString(download ? IDS_SILENT_DOWNLOAD : IDS_SILENT_INSTALL);
        // The bars start again with their numbers: a tip shown before the task's first progress
        // showed the last task's full bars beside "0%".
        m_itemPercent = m_totalPercent = 0;
        m_itemBar = m_totalBar = SilentProgressBar(0);
        if (download)
            Animate(IDI_SILENT_DOWNLOAD_FIRST, IDI_SILENT_DOWNLOAD_LAST);
        else
            Animate(IDI_SILENT_INSTALL_FIRST, IDI_SILENT_INSTALL_LAST);
        Notice(title, m_step, NIIF_INFO);
        break;
    }
    case TASK_ROLLBACK:
        m_rollingBack = true;
        Notice(title, UiString(IDS_SILENT_ROLLBACK), NIIF_INFO);
        break;
    default: break;
    }
}

void CModeSilent::OnTaskComplete(int task)
{
    const CUpdateFile& file = CUpdateFile::Instance();
    switch (task) {
    case TASK_INSTALL:
        m_tray->EndAnimation();
        m_tray->ChangeIcon(IDI_SILENT_DONE);
        if (m_mode == u"silent") {
            const std::u16string text = FillText(UiString(IDS_SILENT_FINISH), {file.GetVersion()});
            Notice(UiString(IDS_SILENT_NOTIFICATION), text, NIIF_INFO);
            m_tray->ChangeTip(ToWin(text));
        }
        m_finished = true;
        // With entries the run waits for "Exit"; where no menu can be reached it ends.
        if (file.GetPopupMenuItemCount() == 0 || !HasTray())
            Control(CTRL_FINISH);
        break;
    case TASK_ROLLBACK:
        m_finished = true;
        m_rollingBack = false;
        if (file.IsShowErrors())
            Wait(3000);
        Control(CTRL_FINISH);
        break;
    default:
        if (!m_finished) {
            Wait(100);
            Control(CTRL_STARTTASK, task + 1);
        }
        break;
    }
}

void CModeSilent::OnError(long code, const std::u16string& value)
{
    const std::u16string text = SilentErrorText(code, value);
    m_tray->ChangeTip(ToWin(text));
    m_tray->EndAnimation();
    if (code == UPDATE_ERROR_NONEWVERSION) {
        m_tray->ChangeIcon(IDI_SILENT_DONE);
        m_finished = true;
        Notice(UiString(IDS_SILENT_NOTIFICATION), text, NIIF_INFO);
    } else {
        if (CUpdateFile::Instance().IsShowErrors()) {
            m_tray->ChangeIcon(IDI_SILENT_ERROR);
            if (m_mode == u"silent") {
                Notice(UiString(IDS_SILENT_NOTIFICATION), text, NIIF_ERROR);
                Wait(3000);
            }
        } else {
            m_tray->HideTrayIcon();
        }
        Control(CTRL_STARTTASK, TASK_ROLLBACK);
    }
    Wait(500);
    if (m_finished)
        Control(CTRL_FINISH);
}

void CModeSilent::OnWarning(long code, const std::u16string& value)
{
    const std::u16string text = code == WARNING_REGISTERFILE ? FillText(UiString(IDS_WARNING_REGISTER), {value}) : u"";
    Notice(UiString(IDS_SILENT_NOTIFICATION), text, NIIF_WARNING);
    Wait(500);
    Post(WM_UPDATER_CONTINUE, 0, 0);
}

void CModeSilent::OnQuestion(long question, const std::u16string& value)
{
    const bool known = question == QUESTION_DELETEFILE || question == QUESTION_CLOSEAPPLICATION ||
                       question == QUESTION_REGISTERFILE;
    long answer = question;
    if (known && m_mode != u"silent") {
        answer = 0;   // very silent: yes without a dialog
    } else if (known) {
        CConfirmationDlg dlg;
        SetQuestionTexts(dlg, question, value, false);
        // Only Yes answers yes: Escape and the close button keep the file or the application.
        answer = dlg.DoModal() == IDYES ? 0 : 1;
    }
    if (question == QUESTION_FORCECLOSEAPPLICATION && m_mode == u"silent") {
        // The application did not close: the close-application dialog asks it once more and
        // counts down, then waits; only "End now" ends it by force. Cancel keeps it running.
        CCloseApplicationDlg dlg(value, CUpdaterSettings::Instance().GetAppLocation());
        answer = dlg.DoModal() == IDOK ? 0 : 1;
    }
    // Without a dialog an end by force (and any other question) is answered no: it would lose
    // unsaved work.
    Post(WM_UPDATER_ANSWER, question, answer);
}

void CModeSilent::AskProxyCredentials()
{
    if (IsVerySilent()) {
        Log(u"PROXY_INFO: proxy authentication required; the very silent mode asks no one");
        return;
    }
    AskProxyCredentialsByDialog();
}

bool CModeSilent::ConfirmCloseApplication(const std::u16string& title, const std::u16string& appName)
{
    if (m_mode != u"silent")
        return true;
    CConfirmationDlg dlg;
    dlg.m_caption = title;
    dlg.m_heading = UiString(IDS_CONFIRMATION_TITLE);
    dlg.m_text = FillText(UiString(IDS_CONFIRMATION_CLOSEAPPLICATION_EXPLANATION), {appName, AppName(), appName});
    dlg.m_button1 = UiString(IDS_GENERAL_YES);
    dlg.m_button2 = UiString(IDS_GENERAL_NO);
    return dlg.DoModal() == IDYES;
}

void CModeSilent::OnShowNotifier(const std::u16string& title, const std::u16string& description)
{
    ShowNotice(title, description, title, NIIF_INFO);
    m_skipNextNotice = true;
}

void CModeSilent::OnProgress(bool total, long percent)
{
    if (total) {
        m_totalPercent = percent;
        m_totalBar = SilentProgressBar(static_cast<int>(percent));
    } else {
        m_itemPercent = percent;
        m_itemBar = SilentProgressBar(static_cast<int>(percent));
    }
    PostToSelf(WM_UPDATER_REFRESHTIP);
}

void CModeSilent::RefreshTip()
{
    if (m_finished)
        return;
    const std::u16string tip = FillText(u"%s\n%s %d%%\n%s\n%s %d%%\n%s",
                                        {m_step, m_itemLabel, Num(m_itemPercent), m_itemBar,
                                         UiString(IDS_FULL_TOTALPROGRESS), Num(m_totalPercent), m_totalBar});
    m_tray->ChangeTip(ToWin(tip));
}

void CModeSilent::BuildMenu()
{
    m_menu.DestroyMenu();
    m_menu.LoadMenu(IDR_SILENT_POPUP);
    CMenu* popup = m_menu.GetSubMenu(0);
    if (!popup)
        return;
    SetAboutEntryBitmaps(*popup, ID_SILENT_ABOUT);
    const CUpdateFile& file = CUpdateFile::Instance();
    if (file.IsForceUpdate())
        popup->EnableMenuItem(ID_SILENT_EXIT, MF_BYCOMMAND | MF_GRAYED);
    if (!m_finished)
        return;
    popup->EnableMenuItem(ID_SILENT_EXIT, MF_BYCOMMAND | MF_ENABLED);
    const int count = std::min(file.GetPopupMenuItemCount(), static_cast<int>(ID_SILENT_POPUP_LAST - ID_SILENT_POPUP_FIRST + 1));
    for (int i = 0; i < count; ++i) {
        const CPopupMenuItem& item = file.GetPopupMenuItem(i);
        if (item.text == u"-")
            popup->InsertMenu(ID_SILENT_EXIT, MF_BYCOMMAND | MF_SEPARATOR);
        else
            popup->InsertMenu(ID_SILENT_EXIT, MF_BYCOMMAND | MF_STRING, ID_SILENT_POPUP_FIRST + static_cast<UINT>(i),
                              ToWin(item.text));
        // The entry's picture was downloaded into the temporary folder under its last path part.
        if (item.text != u"-" && !item.bitmap.empty()) {
            const std::u16string local = CUpdaterPaths::Instance().GetUpdaterTempFolder() + ExtractFileName(item.bitmap);
            CBitmap& picture = m_entryBitmaps[i];
            picture.DeleteObject();
            if (FileExists(local) && LoadImageFile(Utf16ToCp1252(local).c_str(), picture))
                popup->SetMenuItemBitmaps(ID_SILENT_POPUP_FIRST + static_cast<UINT>(i), MF_BYCOMMAND, &picture, &picture);
        }
    }
}

void CModeSilent::OnTrayIcon(UINT iconId, UINT mouseMessage)
{
    (void)iconId;
    if (mouseMessage != WM_RBUTTONUP || !m_created)
        return;
    BuildMenu();
    // While rolling back no menu appears.
    if (m_rollingBack)
        return;
    CMenu* popup = m_menu.GetSubMenu(0);
    if (!popup)
        return;
    POINT at{};
    GetCursorPos(&at);
    ++m_menuShown;
    const UINT chosen = static_cast<UINT>(popup->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, m_window.get()));
    if (chosen)
        OnCommand(chosen);
}

void CModeSilent::OnCommand(UINT id)
{
    if (id == ID_SILENT_ABOUT)
        Post(WM_UPDATER_ABOUT, 0, 0);
    else if (id == ID_SILENT_EXIT)
        OnExit();
    else if (id >= ID_SILENT_POPUP_FIRST && id <= ID_SILENT_POPUP_LAST)
        OnPopupEntry(static_cast<int>(id - ID_SILENT_POPUP_FIRST));
}

void CModeSilent::OnExit()
{
    if (m_finished) {
        Control(CTRL_FINISH);
        return;
    }
    CConfirmationDlg dlg;
    dlg.m_caption = UiString(IDS_CONFIRMATION_STOPUPDATING_TITLE);
    dlg.m_heading = UiString(IDS_CONFIRMATION_TITLE);
    dlg.m_text = FillText(UiString(IDS_CONFIRMATION_STOPUPDATING_EXPLANATION), {AppName(), AppName(), AppName()});
    dlg.m_button1 = UiString(IDS_GENERAL_YES);
    dlg.m_button2 = UiString(IDS_GENERAL_NO);
    // No keeps the run; Yes and Escape stop it. The run may have finished meanwhile.
    if (dlg.CDialog::DoModal() == IDNO)
        return;
    Control(m_finished ? CTRL_FINISH : CTRL_CANCEL);
}

void CModeSilent::OnPopupEntry(int index)
{
    const CUpdateFile& file = CUpdateFile::Instance();
    if (index < 0 || index >= file.GetPopupMenuItemCount())
        return;
    const CPopupMenuItem& item = file.GetPopupMenuItem(index);
    if (IsUrl(item.location)) {
        if (m_openUrl)
            m_openUrl(item.location);
        else
            OpenWebAddress(Utf16ToCp1252(item.location).c_str());
        return;
    }
    if (!FileExists(item.location))
        return;
    if (!CUpdateProcess::IsProgramVouchedFor(item.location)) {
        Log(u"program " + item.location + u" not started: its digest is not in the update description");
        return;
    }
    const std::vector<std::string> argv = Arguments(item.location, item.parameters);
    const std::string folder = Utf16ToUtf8(ExtractFilePath(CUpdaterSettings::Instance().GetAppLocation()));
    if (m_starter) {
        m_starter(argv, folder);
        return;
    }
    std::vector<CString> args;
    for (const std::string& a : argv)
        args.emplace_back(Utf8ToCp1252(a).c_str());
    if (HPROCESS p = StartProcess(args, folder.empty() ? nullptr : Utf8ToCp1252(folder).c_str()))
        CloseProcessHandle(p);
}

void RegisterSilentMode()
{
    for (const char16_t* name : {u"silent", u"verysilent"})
        CUpdateProcess::RegisterMode(name, [](CUpdateProcess& process, int task, const std::u16string& mode) {
            return std::unique_ptr<IUpdaterMode>(std::make_unique<CModeSilent>(process, task, mode));
        });
}
