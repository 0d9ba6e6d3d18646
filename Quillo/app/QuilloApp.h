// The sketcher's application: start-up (settings, document, frame and view, the splash, the
// sketch of the command line, the document type), the idle close of the splash, the keys of
// the in-place edit box, the opening of files and the about dialog.
#pragma once

#include "Quillo/app/SketcherConfig.h"

#include "document/KaldoApp.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/DocView.h"
#include "ui/GdiObjects.h"

#include <memory>
#include <string>
#include <vector>

class CQuilloDoc;

// The about dialog (template 30116), also the start-up splash (mode 1: no OK, centred on the
// desktop).
class CAboutDlg : public CDialog {
public:
    enum { IDD = 30116, IDC_PICTURE = 1539, IDC_BUILD_CODE = 1209, IDB_PICTURE = 30117, ID_TIMER = 1 };
    explicit CAboutDlg(CWnd* parent = nullptr);
    int m_nMode = 0;
    CString m_strBuildCode;
    std::function<void()> onTimer;
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void CreateContents() override;
    CBitmap m_picture;
};

class CQuilloApp : public CKaldoApp {
public:
    CQuilloApp(int argc, char** argv);
    ~CQuilloApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG count) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    CDocument* OpenDocumentFile(LPCTSTR path) override;
    void OnAppAbout();

    CSketcherConfig m_config;
    CQuilloDoc* m_pDocument = nullptr;
    CString m_strArgument;
    CAboutDlg m_splash;
    CString m_strBuildCode = "BC:210213";
    DWORD m_splashStart = 0;
    DWORD m_splashTime = 0;
    std::unique_ptr<CSingleDocTemplate> m_pTemplate;
    std::vector<std::string> m_args;

    void CloseSplash();
    // QUILLO_STATE_FILE: what the program shows, written at each change (the window tests).
    void WriteStateFile();

private:
    std::vector<std::string> m_messages;
    std::string m_lastState;
};

CQuilloApp* QuilloApp();
#include "Quillo/app/QuilloShellTypes.h"
