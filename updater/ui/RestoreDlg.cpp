#include "updater/ui/RestoreDlg.h"

#include "updater/ui/UpdaterUiText.h"
#include "updater/RestoreInfo.h"
#include "updater/RollbackTask.h"
#include "updater/SectionsFile.h"
#include "updater/UpdaterLanguage.h"
#include "updater/UpdaterLog.h"
#include "updater/UpdaterPaths.h"
#include "updater/UpdaterSettings.h"

#include "base/privateprofile.h"
#include "ui/Controls.h"

#include <dirent.h>
#include <sys/stat.h>

#include <mutex>

namespace {
constexpr int IDS_RESTORE_TITLE = 10155, IDS_RESTORE_EXPLANATION = 10156, IDS_RESTORE_PROGRESS = 10157;
constexpr int IDS_RESTORE_RESTORE = 10158, IDS_RESTORE_CLOSE = 10159;
constexpr UINT WM_RESTORE_PROGRESS = WM_APP + 7, WM_RESTORE_COMPLETE = WM_APP + 4;

bool Exists(const std::u16string& path)
{
    struct stat st{};
    return !path.empty() && ::stat(Utf16ToUtf8(path).c_str(), &st) == 0;
}
}  // namespace

// The task's reports, from its thread, posted to the dialog's window while it exists.
class CRestoreDlgOwner : public IUpdaterOwner
{
public:
    explicit CRestoreDlgOwner(HWND h) : m_hwnd(h) {}
    void PostReport(const UpdaterReport& r) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_hwnd)
            return;
        if (r.message == WM_UPDATER_TOTALPROGRESS)
            ::PostMessage(m_hwnd, WM_RESTORE_PROGRESS, static_cast<WPARAM>(r.wParam), 0);
        else if (r.message == WM_UPDATER_TASKCOMPLETE)
            ::PostMessage(m_hwnd, WM_RESTORE_COMPLETE, static_cast<WPARAM>(r.wParam), 0);
    }
    void Detach()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hwnd = nullptr;
    }

private:
    std::mutex m_mutex;
    HWND m_hwnd;
};

CRestoreDlg::CRestoreDlg(CWnd* parent) : CDialog(IDD, parent) {}

CRestoreDlg::~CRestoreDlg()
{
    if (m_owner)
        m_owner->Detach();
    if (m_task)
        m_task->Join(std::chrono::seconds(60));
}

std::u16string CRestoreDlg::FindBackupVersion(const std::string& workingFolder, const std::u16string& runningVersion)
{
    std::string folder = workingFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (DIR* d = ::opendir(folder.c_str())) {
        std::u16string found;
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.empty() || name[0] == '.')
                continue;
            struct stat st{};
            if (::stat((folder + "/" + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                continue;
            if (Utf8ToUtf16(name) == runningVersion)
                found = runningVersion;
        }
        ::closedir(d);
        if (!found.empty())
            return found;
    }
    return u"0.0.0.0";
}

std::string CRestoreDlg::WorkingFolder()
{
    return GetUpdaterStateFolder(CUpdaterSettings::Instance().GetAppName());
}

std::string CRestoreDlg::RestoreFolder() const
{
    std::string folder = WorkingFolder();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "/" + Utf16ToUtf8(m_backupVersion) + "/";
}

void CRestoreDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Updater - Restore").Font("Microsoft Sans Serif", 8).Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    CDlgItem explanation{"STATIC", IDC_EXPLANATION, "[EXPLANATION]", SS_LEFT | SS_EDITCONTROL};
    explanation.width = 400;
    explanation.height = 72;
    t.Row().Add(explanation).Grow();
    t.Row().Static(IDC_PROGRESS_TEXT, "[PROGRESS]", 360).Grow();
    t.Row().Progress(IDC_PROGRESS, 360).Grow();
    t.Row().Stretch().Button(IDC_RESTORE, "Restore", BS_DEFPUSHBUTTON | WS_TABSTOP, 90)
        .Button(IDC_CLOSE, "Close", BS_PUSHBUTTON | WS_TABSTOP, 90);
}

BOOL CRestoreDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CUpdaterSettings& s = CUpdaterSettings::Instance();
    m_backupVersion = FindBackupVersion(WorkingFolder(), s.GetAppVersion());
    CUpdaterLanguage& lng = CUpdaterLanguage::Instance();
    SetWindowText(UpdText(IDS_RESTORE_TITLE));
    SetDlgItemText(IDC_EXPLANATION,
                   ToUiText(FillFormat(lng.GetString(IDS_RESTORE_EXPLANATION), {s.GetAppName(), s.GetAppName(), m_backupVersion})));
    SetDlgItemText(IDC_PROGRESS_TEXT, UpdText(IDS_RESTORE_PROGRESS));
    SetDlgItemText(IDC_RESTORE, UpdText(IDS_RESTORE_RESTORE));
    SetDlgItemText(IDC_CLOSE, UpdText(IDS_RESTORE_CLOSE));
    struct stat st{};
    if (WorkingFolder().empty() || ::stat((RestoreFolder() + "restoreinfo.xml").c_str(), &st) != 0) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_bar.SubclassDlgItem(IDC_PROGRESS, this);
    m_bar.SetRange32(0, 100);
    return TRUE;
}

void CRestoreDlg::OnCancel()
{
    if (!m_busy)
        CDialog::OnCancel();
}

void CRestoreDlg::OnRestore()
{
    if (m_busy || m_task)
        return;
    m_busy = true;
    if (CWnd* w = GetDlgItem(IDC_CLOSE))
        w->EnableWindow(FALSE);
    if (!CRestoreInfo::Instance().Read(RestoreFolder() + "restoreinfo.xml"))
        CUpdaterLog::Instance().Write(u"the restore information of " + m_backupVersion + u" cannot be read");
    m_owner = std::make_shared<CRestoreDlgOwner>(GetSafeHwnd());
    m_task = CRestore::FromServices();
    m_task->SetOwner(m_owner);
    m_task->Start();
    m_task->Post(WM_UPDATER_CONTROL, CTRL_START);
}

void CRestoreDlg::OnTaskComplete()
{
    CUpdaterSettings& s = CUpdaterSettings::Instance();
    const CRestoreInfo& info = CRestoreInfo::Instance();
    // The version put back is the one the restore information records (the backup folder is
    // named by the version that was running, which is no longer installed).
    const std::u16string restored = info.GetVersion().empty() ? m_backupVersion : info.GetVersion();
    if (!Exists(s.GetAppVersion()) && !s.GetSettingsFile().empty())
        WritePrivateProfileStringW(u"APPLICATION", u"version", restored.c_str(), s.GetSettingsFile().c_str());
    CSectionsFile& sections = CSectionsFile::Instance();
    for (int i = 0; i < info.GetSectionCount(); ++i)
        sections.SetSectionVersion(info.GetSection(i).first, info.GetSection(i).second);
    const std::string name = CSectionsFile::FileName(s.GetAppName());
    if (!name.empty())
        sections.Write(Utf16ToUtf8(CUpdaterPaths::Instance().GetUpdaterFolder()) + name);
    if (m_bar.GetSafeHwnd())
        m_bar.SetPos(100);
    if (CWnd* w = GetDlgItem(IDC_CLOSE))
        w->EnableWindow(TRUE);
    if (CWnd* w = GetDlgItem(IDC_RESTORE))
        w->EnableWindow(FALSE);
    m_busy = false;
}

void CRestoreDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_RESTORE, [this] { OnRestore(); });
    table.OnCommand(IDC_CLOSE, [this] { EndDialog(IDOK); });
    table.OnMessage(WM_RESTORE_PROGRESS, [this](WPARAM w, LPARAM) -> LRESULT {
        if (m_bar.GetSafeHwnd())
            m_bar.SetPos(static_cast<int>(w));
        return 0;
    });
    table.OnMessage(WM_RESTORE_COMPLETE, [this](WPARAM, LPARAM) -> LRESULT {
        OnTaskComplete();
        return 0;
    });
}
