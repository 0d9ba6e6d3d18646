// The close-application dialog: the application to be updated still runs after it was asked
// to close. It asks once more, counts 60 seconds down with a bar, and then waits: the
// application is ended by force only when the user presses "End now" (its unsaved work would
// be lost); Cancel gives up.
#pragma once

#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/GdiObjects.h"
#include "updater/ui/MessageDialogs.h"
#include "updater/ui/SmallControls.h"

#include <string>

class CCloseApplicationDlg : public CDialog
{
public:
    enum { IDD = 170 };
    enum : UINT { IDC_BAND = 1057, IDC_HEADING = 1009, IDC_LINE = 1056, IDC_ICON = 1100, IDC_EXPLANATION = 1001, IDC_PROGRESS = 1093,
                  IDC_ENDNOW = 1098, IDC_CANCEL = 1043 };
    static constexpr int kSeconds = 60;
    // The band's picture and the icon shown when the program file has none.
    enum : UINT { IDB_BAND = 171, IDI_APPLICATION_BUILTIN = 106 };
    CCloseApplicationDlg(const std::u16string& appName, const std::u16string& programPath, CWnd* parent = nullptr);

    // The count-down's tick (1000 ms; shorter in tests).
    static void SetTickIntervalForTests(UINT ms);

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id);
    void OnEndNow();

    const std::u16string& GetAppName() const { return m_appName; }
    // The file name the process is looked for by.
    const std::u16string& GetProgramFileName() const { return m_programFile; }
    int GetSecondsLeft() const { return m_secondsLeft; }
    bool IsWaitingForUser() const { return m_waiting; }
    // The program file's own icon was found (else the built-in one shows).
    bool HasProgramIcon() const { return m_programIcon; }
    int GetProgress() const { return m_bar.GetSafeHwnd() ? m_bar.GetPos() : -1; }
    CString GetExplanation() const;

protected:
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void ArrangeControls();
    std::u16string m_appName, m_programPath, m_programFile;
    int m_secondsLeft = kSeconds;
    bool m_waiting = false;
    bool m_programIcon = false;
    CFont m_headingFont;
    CProgressCtrl m_bar;
    CTransparentBitmap m_band;
    CTransparentStatic m_heading;
    CSolidLine m_line{RGB(0, 0, 0)};
    CTransparentIcon m_icon;
};
