#include "updater/ui/UpdaterWindows.h"

#include "updater/app/UpdaterApp.h"
#include "updater/ui/LogViewerDlg.h"
#include "updater/ui/ProxySettingsDlg.h"
#include "updater/ui/RestoreDlg.h"
#include "updater/ui/SelectLanguageDlg.h"

#include "ui/WinApp.h"

void InstallUpdaterWindows(int argc, char** argv)
{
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
    CUpdaterApp::SetWindows(std::move(w));
}
