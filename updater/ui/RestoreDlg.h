// The restore dialog ("-restore"): puts back the installation from before the last update,
// from the restore information kept for the running version, on the restore task's thread.
#pragma once

#include "ui/Controls.h"
#include "ui/Dialog.h"

#include <memory>
#include <string>

class CRestore;

class CRestoreDlg : public CDialog
{
public:
    enum { IDD = 159 };
    enum : UINT { IDC_EXPLANATION = 1001, IDC_PROGRESS_TEXT = 1068, IDC_PROGRESS = 1070, IDC_RESTORE = 1067, IDC_CLOSE = 1072 };
    explicit CRestoreDlg(CWnd* parent = nullptr);
    ~CRestoreDlg() override;

    // The sub-folder of the working folder named like the running version ("0.0.0.0" when
    // there is none; names beginning with "." are not looked at).
    static std::u16string FindBackupVersion(const std::string& workingFolder, const std::u16string& runningVersion);
    // The application's working folder (the private state folder) and the restore folder in it.
    static std::string WorkingFolder();
    std::string RestoreFolder() const;
    const std::u16string& GetBackupVersion() const { return m_backupVersion; }
    bool IsBusy() const { return m_busy; }
    int GetProgress() const { return m_bar.GetSafeHwnd() ? m_bar.GetPos() : -1; }

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnRestore();
    // The restore task's end: the versions recorded, the buttons set for "ended".
    void OnTaskComplete();

protected:
    void RegisterHandlers(CHandlerTable& table) override;

private:
    std::u16string m_backupVersion;
    bool m_busy = false;
    CProgressCtrl m_bar;
    std::shared_ptr<CRestore> m_task;
    std::shared_ptr<class CRestoreDlgOwner> m_owner;
};
