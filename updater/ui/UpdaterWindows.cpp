#include "updater/ui/UpdaterWindows.h"

#include "updater/app/UpdaterApp.h"
#include "updater/UpdateProcess.h"
#include "updater/ui/AboutDlg.h"
#include "updater/ui/LogViewerDlg.h"
#include "updater/ui/MessageDialogs.h"
#include "updater/ui/ProxySettingsDlg.h"
#include "updater/ui/RestoreDlg.h"
#include "updater/ui/SelectLanguageDlg.h"
#include "updater/ui/ToolkitLoop.h"
#include "updater/ui/UiTexts.h"

#include "ui/WinApp.h"

#include <cstdlib>

bool UpdaterHasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return true;
    }
    return false;
}

void InstallUpdaterWindows(int argc, char** argv)
{
    // Without a display no one could answer a window: the runs go on without them (the log
    // to the standard output, the proxy and restore runs say so).
    if (!UpdaterHasDisplay())
        return;
    CUpdaterApp::Windows w;
    w.proxySettings = [argc, argv] {
        AfxInitUi(argc, argv);
        CProxySettingsDlg dlg;
        dlg.DoModal();
    };
    w.restore = [argc, argv] {
        AfxInitUi(argc, argv);
        CRestoreDlg dlg;
        dlg.DoModal();
    };
    w.logViewer = [argc, argv] {
        AfxInitUi(argc, argv);
        CLogViewerDlg dlg;
        dlg.DoModal();
    };
    w.selectLanguage = [argc, argv] {
        AfxInitUi(argc, argv);
        CSelectLanguageDlg dlg;
        dlg.DoModal();
    };
    w.prepareProcess = [argc, argv](CUpdateProcess& process) { InstallDialogServices(process, argc, argv); };
    CUpdaterApp::SetWindows(std::move(w));
    InstallFullModeWindows(argc, argv);
}

void InstallDialogServices(CUpdateProcess& process, int argc, char** argv)
{
    // The controller's about request (the wizard's link, the tray's menu): the about dialog.
    process.GetServices().showAbout = [argc, argv] {
        AfxInitUi(argc, argv);
        CAboutDlg dlg;
        dlg.DoModal();
    };
    // The notice before the computer is restarted.
    process.GetServices().tellRestartSystem = [argc, argv](const std::u16string& appName) {
        constexpr int kTitle = 10132, kHeading = 10133, kExplanation = 10134;
        AfxInitUi(argc, argv);
        CInformationDlg dlg(UiString(kTitle), UiString(kHeading), FillText(UiString(kExplanation), {appName}),
                            UiString(IDS_GENERAL_OK));
        dlg.DoModal();
    };
}
