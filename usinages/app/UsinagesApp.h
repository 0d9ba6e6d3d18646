// The application object of Mivo: its start-up (configuration, document template, splash,
// resources, command line, file types, start sound, update check), its idle work, the opening
// of files into the workspace, the help browser, the about box and its end.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "app/AppThreads.h"
#include "app/SplashWnd.h"
#include "document/ConfigFile.h"
#include "document/KaldoApp.h"
#include "ui/Resources.h"

class CSingleDocTemplate;
class CUsinagesDoc;

class CUsinagesApp : public CKaldoApp {
public:
    enum {
        ID_APP_ABOUT = 57664,
        ID_STARTUP_CONFIG = 29069,
        ID_ONLINE_SUPPORT = 30920,
        ID_CHECK_FOR_UPDATES = 30747,
        ID_DEMO_VIDEOS = 30941,
        ID_HELP_TOPICS = 57667,
        ID_HELP_CONTEXT = 57669,
        ID_HELP_PAGE = 57670
    };
    static constexpr DWORD kSplashTime = 7000;

    CUsinagesApp(int argc, char** argv);
    ~CUsinagesApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG count) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Opens or merges a file; the current document (also when nothing was opened).
    CDocument* OpenDocumentFile(LPCTSTR path) override;

    CUsinagesDoc* GetCurrentDoc() const;
    // Starts the help browser of the program folder on the topic (none: the help's start).
    static void ShowHelp(const CString& topic);
    void OnAppAbout();
    // The shown update check; "Installer" ends the program and runs the updater at its exit.
    void OnCheckForUpdates();
    CConfig& GetConfig() { return m_Config; }
    bool IsSilentStart() const { return m_Silent; }
    // True for an argument that selects the silent start: its first character after one
    // leading "-" or "/" is "s" or "S".
    static bool IsSilentArgument(const CString& arg);

    // The tables of start-up, by resource id (null for an id not loaded).
    HCURSOR GetAppCursor(UINT id) const;
    HICON GetAppIcon(UINT id) const;
    HCURSOR m_CurrentCursor = nullptr;

    CSplashWnd& GetSplash() { return m_Splash; }
    bool SplashShown() const { return m_Splash.m_hWnd != nullptr; }
    const CSoundThread& GetSoundThread() const { return m_SoundThread; }
    CUpdateCheckThread& GetUpdateCheck() { return m_UpdateCheck; }

    BYTE m_DisplayMode = 0;
    float m_Version = 11.0f;

private:
    void CloseSplash();
    // Closes the start-up splash once its display time is over (true), else keeps it (false).
    bool CloseSplashWhenDue();
    void LoadTables();
    void RegisterCommands();

    std::vector<CString> m_Args;
    CConfig m_Config;
    std::unique_ptr<CSingleDocTemplate> m_Template;
    bool m_Silent = false;
    CSplashWnd m_Splash;
    DWORD m_SplashStart = 0;
    DWORD m_SplashTime = 0;
    std::map<UINT, HCURSOR> m_Cursors;
    std::map<UINT, HICON> m_Icons;
    // The edit pages' OK and Cancel icons.
    HICON m_OkIcon = nullptr;
    HICON m_CancelIcon = nullptr;
    // The transformation dialogs' images.
    HICON m_TransformIcon = nullptr;
    HICON m_CopyIcon = nullptr;
    CSoundThread m_SoundThread;
    CUpdateCheckThread m_UpdateCheck;
};

// The program folder (the one export of the program that nothing of the system imports).
extern "C" void Mivo_GetConfDir(CString& folder);
