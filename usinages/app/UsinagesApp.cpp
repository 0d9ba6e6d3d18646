#include "app/UsinagesApp.h"
#include "drilling_turning/pages/PercageDialogWnd.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#include "app/AppResources.h"
#include "app/ShellTypes.h"
#include "base/msgbox.h"
#include "base/process.h"
#include "base/profile.h"
#include "base/strtable.h"
#include "base/timeutil.h"
#include "document/AppPaths.h"
#include "document/AppState.h"
#include "document/Autosave.h"
#include "document/OnLineSupport.h"
#include "document/Restore.h"
#include "document/SiteConnection.h"
#include "document/UsinagesDoc.h"
#include "drawing/AlongCurvePage.h"
#include "drawing/MathFunction.h"
#include "drawing/OffsetElemsPage.h"
#include "drawing/TextEditPage.h"
#include "drilling_turning/Transformation.h"
#include "frame/FrameCommands.h"
#include "frame/GeomStarterHosts.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "controls/PropertyGridEditors.h"
#include "contours/pages/Transformations.h"
#include "frame/UviewPageEdit.h"
#include "frame/WorkPlaneDlg.h"
#include "geometry/ActiveDocument.h"
#include "geometry/GrElemTree.h"
#include "geometry/IntersectArray.h"
#include "operations/FctAux.h"
#include "operations/OneUsinage.h"
#include "tools/ToolShape.h"
#include "ui/DocView.h"
#include "ui/Resources.h"

namespace {

CView* MakeGraphic() { return new CGraphic; }

CString Cp(const char* utf8)
{
    return CString(Utf8ToCp1252(utf8).c_str());
}

// The build code's date: the last six characters, DDMMYY.
CString BuildDateOf(const CString& buildCode)
{
    return buildCode.GetLength() >= 6 ? buildCode.Right(6) : CString();
}

}  // namespace

CUsinagesApp::CUsinagesApp(int argc, char** argv) : CKaldoApp()
{
    m_strAppName = "Mivo";
    AfxSetAppName("Mivo");   // the caption of the message boxes
    m_strBuildTag = "BC:231116";
    m_Version = 11.0f;
    m_Splash.m_BuildCode = m_strBuildTag;
    for (int i = 1; i < argc; ++i)
        m_Args.push_back(argv[i]);
}

CUsinagesApp::~CUsinagesApp()
{
    for (auto& c : m_Cursors)
        if (c.second && c.first != 0)
            DestroyCursor(c.second);
    for (auto& i : m_Icons)
        DestroyIcon(i.second);
    UviewPageEdit_SetButtonIcons(nullptr, nullptr);
    Transform_SetImages(nullptr, nullptr, nullptr);
    for (HICON icon : {m_OkIcon, m_CancelIcon, m_TransformIcon, m_CopyIcon})
        if (icon)
            DestroyIcon(icon);
}

CUsinagesDoc* CUsinagesApp::GetCurrentDoc() const
{
    return m_Template ? dynamic_cast<CUsinagesDoc*>(m_Template->GetDocument()) : nullptr;
}

HCURSOR CUsinagesApp::GetAppCursor(UINT id) const
{
    auto it = m_Cursors.find(id);
    return it == m_Cursors.end() ? nullptr : it->second;
}

HICON CUsinagesApp::GetAppIcon(UINT id) const
{
    auto it = m_Icons.find(id);
    return it == m_Icons.end() ? nullptr : it->second;
}

bool CUsinagesApp::IsSilentArgument(const CString& arg)
{
    const char* p = arg.GetString();
    if (*p == '-' || *p == '/')
        ++p;
    return *p == 's' || *p == 'S';
}

void CUsinagesApp::ShowHelp(const CString& topic)
{
    CString argument = LoadString(IDS_HELP_FOLDER);
    if (!topic.IsEmpty())
        argument += "\\" + topic;
    StartHelpBrowser(MivoSettings().programFolder, "helpnav", argument);
}

void CUsinagesApp::LoadTables()
{
    // The program's icon first, then the cursors with the system arrow among them (0), which
    // is also the current cursor at start.
    if (HICON icon = LoadIconResource(IDI_PROGRAM))
        m_Icons[IDI_PROGRAM] = icon;
    for (UINT id : AppCursorIds()) {
        if (id == 0) {
            m_Cursors[0] = LoadCursor(nullptr, IDC_ARROW);
            m_CurrentCursor = m_Cursors[0];
        } else if (HCURSOR c = LoadCursorResource(id)) {
            m_Cursors[id] = c;
        }
    }
}

void CUsinagesApp::RegisterCommands()
{
    FrameCommands_Register(ID_APP_ABOUT, ID_APP_ABOUT, [this](UINT) { OnAppAbout(); });
    FrameCommands_Register(ID_STARTUP_CONFIG, ID_STARTUP_CONFIG, [this](UINT) {
        m_Config.m_pParentWnd = AfxGetMainWnd();
        m_Config.DoModal();
        if (CGraphic* g = GetActiveGraphic()) {
            g->Invalidate();
            g->UpdateWindow();
        }
    });
    FrameCommands_Register(ID_ONLINE_SUPPORT, ID_ONLINE_SUPPORT, [](UINT) {
        COnLineSupport dlg(AfxGetMainWnd());
        dlg.DoModal();
    });
    FrameCommands_Register(ID_CHECK_FOR_UPDATES, ID_CHECK_FOR_UPDATES, [this](UINT) { OnCheckForUpdates(); });
    // "Rubriques de l'aide", Shift+F1 and F1: the help's first page (the frame turns a dialog's F1
    // into its page).
    FrameCommands_Register(ID_HELP_TOPICS, ID_HELP_TOPICS, [](UINT) { ShowHelp(CString()); });
    FrameCommands_Register(ID_HELP_CONTEXT, ID_HELP_PAGE, [](UINT) { ShowHelp(CString()); });
    FrameCommands_Register(ID_DEMO_VIDEOS, ID_DEMO_VIDEOS, [](UINT) {
        CSiteConnectionDlg site(AfxGetMainWnd(), FALSE);
        CString link;
        GetVideoLink(&site, link);
        OpenWebPageOrSay(link);
    });
}

void CUsinagesApp::OnCheckForUpdates()
{
    CSiteConnectionDlg site(AfxGetMainWnd(), TRUE);
    CheckForUpdates(&site);
    if (site.DoModal() != CSiteConnectionDlg::IDC_ACTION)
        return;
    // The exit runs once this handler has returned; the updater starts at the program's end.
    if (m_pMainWnd)
        m_pMainWnd->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
    m_strExitProgram.Format("%s/updater", m_strProgramFolder.GetString());
    m_strExitArguments.Format("-cvers=%3.1f.%s", static_cast<double>(m_Version), m_strBuildTag.Mid(3).GetString());
}

BOOL CUsinagesApp::InitInstance()
{
    // 1. The geometry core's shared intersection array, before anything computes.
    AllocIntersections();
    // The grid's pick icon before the program's generic ones.
    RegisterPropertyGridResources();
    RegisterAppResources();
    // The dialogs' F1 (the shape and hole records) opens the help browser.
    SetHoleHelpHandler(&CUsinagesApp::ShowHelp);
    PercageDialog_Install();
    // 30804: the auxiliary-functions list and the group head made on it.
    GeomDialogHosts().makeAuxDialog = &FctAux_MakeDialog;
    GeomDialogHosts().makeAuxOperation = &FctAux_MakeOperation;
    // 29082: the curve from a function.
    GeomDialogHosts().makeMathDialog = &FctMath_MakeDialog;
    // 30105 "Copier/Decaler", 30163 "Points sur courbes" and 30160 "Création/Edition Textes"
    // in the side panel.
    OffsetElemsPage_Install();
    AlongCurvePage_Install();
    TextEditPage_Install();
    WorkPlaneDialog_SetHelp(&CUsinagesApp::ShowHelp);
    MainFrame_SetHelp(&CUsinagesApp::ShowHelp);
    // 5. The document template: the document, the main frame, the graphic view.
    m_Template.reset(new CSingleDocTemplate(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeGraphic));
    m_Template->SetFilter("Fichiers Mivo (*.usi)|*.usi||", "usi");
    // 6. The splash, shown and painted at once.
    m_Splash.m_Mode = 1;
    if (m_Splash.Create(CSplashWnd::IDD, nullptr))
        m_SplashTime = kSplashTime;
    m_SplashStart = GetTickCount();
    if (m_Splash.m_hWnd) {
        m_Splash.ShowWindow(SW_SHOW);
        m_Splash.UpdateWindow();
        // The idle work closes it; so does its timer, for the time a modal dialog runs.
        m_Splash.m_OnTimer = [this] {
            if (CloseSplashWhenDue())
                return;
            m_Splash.SetTimer(CSplashWnd::ID_TIME_TIMER, 50, nullptr);
        };
        m_Splash.SetTimer(CSplashWnd::ID_TIME_TIMER, m_SplashTime + 1, nullptr);
    }
    // 8. The cursors (and the program's icon).
    LoadTables();
    // 9. The maker's key of the profile and the recent files.
    SetRegistryKey("KALDO");
    LoadStdProfileSettings(4);
    // 10. The start-up configuration.
    m_Config.m_strAppName = "Mivo";
    BYTE library = CConfig::GRAPHIC_GDI;
    m_Config.ReadConfigFile(&library);
    m_DisplayMode = library;
    SetDisplayMode(library == CConfig::GRAPHIC_OPENGL ? DISPLAY_OPENGL
                   : library == CConfig::GRAPHIC_GDI  ? DISPLAY_GDI
                                                      : DISPLAY_NONE);
    Tool_SetGraphicLibrary(library);
    CMivoSettings& s = MivoSettings();
    s.systemFilesFolder = m_Config.m_strDataFolder;
    s.usiFolder = m_Config.m_strUsiFolder;
    s.cyclesFolder = m_Config.m_strCyclesFolder;
    s.positionsFolder = m_Config.m_strPositionsFolder;
    s.machineDatabase = m_Config.m_strMachineDatabase;
    s.activeMachine = m_Config.m_nActiveMachine;
    s.bkgColor1 = static_cast<int>(m_Config.m_BkgColor1);
    s.bkgColor2 = static_cast<int>(m_Config.m_BkgColor2);
    s.programFolder = m_strProgramFolder;
    s.units = m_Config.m_nDrawingUnits;
    // 11. The command line: the silent start, and the document to open.
    CString document;
    for (const CString& a : m_Args) {
        if (IsSilentArgument(a))
            m_Silent = true;
        // A switch begins with "-", or with "/" when no other "/" follows (an absolute path
        // of this system begins with "/" too); a word of the silent start that names no file
        // ("s", "silent") is a switch too.
        const bool isSwitch = a[0] == '-' || (a[0] == '/' && a.Find('/', 1) < 0) ||
                              (IsSilentArgument(a) && !AppFileExists(a));
        if (!isSwitch && document.IsEmpty())
            document = a;
    }
    CUsinagesDoc::SetRestoreDialog(&RunRestoreDialog);
    RegisterCommands();
    // 12. The shell command: the main frame, its views and the first document, then the
    // document of the command line.
    if (!m_Template->OpenDocumentFile(nullptr))
        return FALSE;
    if (!document.IsEmpty() && !OpenDocumentFile(document)) {
        m_nExitCode = 1;
        return FALSE;
    }
    // 13. The main window painted, the splash back on top of it.
    if (m_pMainWnd)
        m_pMainWnd->UpdateWindow();
    if (m_Splash.m_hWnd) {
        m_Splash.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        m_Splash.BringWindowToTop();
    }
    // 14. The file type of the documents for the desktop.
    RegisterShellFileTypes(UserDataFolder(), m_strProgramPath, GetAppIcon(IDI_PROGRAM));
    // 15. Files dropped on the main window open.
    if (m_pMainWnd)
        m_pMainWnd->DragAcceptFiles(TRUE);
    // 16. The icon table.
    for (UINT id : AppIconIds())
        if (HICON icon = LoadIconResource(id))
            m_Icons[id] = icon;
    if (!m_OkIcon)
        m_OkIcon = MakeOkIcon();
    if (!m_CancelIcon)
        m_CancelIcon = MakeCancelIcon();
    UviewPageEdit_SetButtonIcons(m_OkIcon, m_CancelIcon);
    RegisterEditPageResources();
    if (!m_TransformIcon)
        m_TransformIcon = MakeTransformIcon();
    if (!m_CopyIcon)
        m_CopyIcon = MakeCopyIcon();
    // The pick icon is the grid's (243), kept in the icon table.
    Transform_SetImages(GetAppIcon(243), m_TransformIcon, m_CopyIcon);
    RegisterTabTypeIcons();
    // 17. The start sound.
    if (!m_Silent)
        m_SoundThread.Start(IDR_START_SOUND);
    // 18. Decimal points in every text file from now on.
    std::setlocale(LC_NUMERIC, "C");
    // 19. The maker's site (an installation may name another in its profile).
    m_strSiteAddress = GetProfileString("Settings", "SiteAddress", LoadString(IDS_SITE_ADDRESS));
    while (m_strSiteAddress.Right(1) == "/")
        m_strSiteAddress = m_strSiteAddress.Left(m_strSiteAddress.GetLength() - 1);
    s.siteAddress = m_strSiteAddress;
    s.version = m_Version;
    s.buildTag = m_strBuildTag;
    s.checkForUpdates = m_Config.m_nCheckForUpdates != 0;
    s.contactAddress = GetProfileString("Settings", "ContactAddress", LoadString(IDS_CONTACT_ADDRESS));
    // 20. The update check of this start.
    CUpdateCheckInput check;
    check.buildTag = m_strBuildTag;
    check.version = m_Version;
    check.checkForUpdates = m_Config.m_nCheckForUpdates != 0;
    check.mainWindow = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    m_UpdateCheck.Start(check);
    // 21. Once the message loop runs: the restore offer, then the tip of the day.
    if (m_pMainWnd) {
        m_pMainWnd->PostMessage(WM_COMMAND, ID_OFFER_RESTORE, 0);
        m_pMainWnd->PostMessage(WM_COMMAND, 29093, 0);
        // The document of the command line was fitted before the window took its size: it
        // is fitted again once the window is laid out ("Plein ecran").
        if (!document.IsEmpty())
            m_pMainWnd->PostMessage(WM_COMMAND, ID_ZOOM_ALL, 0);
    }
    return TRUE;
}

void CUsinagesApp::CloseSplash()
{
    if (!m_Splash.m_hWnd)
        return;
    m_Splash.DestroyWindow();
    if (m_pMainWnd && m_pMainWnd->m_hWnd) {
        m_pMainWnd->Invalidate();
        m_pMainWnd->UpdateWindow();
    }
}

bool CUsinagesApp::CloseSplashWhenDue()
{
    if (!m_Splash.m_hWnd)
        return true;
    if (GetTickCount() - m_SplashStart <= m_SplashTime)
        return false;
    m_Splash.SendMessage(WM_CLOSE);
    CloseSplash();
    return true;
}

BOOL CUsinagesApp::OnIdle(LONG count)
{
    BOOL more = CKaldoApp::OnIdle(count);
    if (m_Splash.m_hWnd && !CloseSplashWhenDue())
        more = TRUE;
    if (CUsinagesDoc* doc = GetCurrentDoc())
        if (auto* tool = dynamic_cast<CIdleTool*>(doc->GetCurrentTool()))
            tool->OnIdle(count);
    return more;
}

BOOL CUsinagesApp::PreTranslateMessage(MSG* msg)
{
    const BOOL result = CKaldoApp::PreTranslateMessage(msg);
    if (m_Splash.m_hWnd && msg && IsKeyOrClickMessage(msg->message))
        CloseSplash();
    return result;
}

void CUsinagesApp::OnAppAbout()
{
    CSplashWnd about(AfxGetMainWnd());
    about.m_Mode = 0;
    about.m_BuildCode = m_strBuildTag;
    about.DoModal();
}

int CUsinagesApp::ExitInstance()
{
    // The update check posts nothing more and stops its request; the start sound may end.
    m_UpdateCheck.Cancel();
    m_UpdateCheck.WaitFor(2000);
    m_SoundThread.WaitFor(3000);
    CloseSplash();
    m_Template.reset();
    FreeIntersections();
    std::setlocale(LC_NUMERIC, "");
    if (!m_strExitProgram.IsEmpty()) {
        // The program and its argument line, split by the command-line rules; never a shell.
        std::vector<CString> argv = SplitCommandLine("\"" + m_strExitProgram + "\" " + m_strExitArguments);
        if (!argv.empty())
            argv[0] = m_strExitProgram;
        if (HPROCESS p = StartProcess(argv))
            CloseProcessHandle(p);
    }
    return CKaldoApp::ExitInstance();
}

CDocument* CUsinagesApp::OpenDocumentFile(LPCTSTR path)
{
    CUsinagesDoc* doc = GetCurrentDoc();
    if (!path || !*path)
        return doc;
    CString remembered;
    if (doc) {
        COneUsinage* pool = doc->GetGeomPool();
        const bool empty = doc->m_SortedUsinages.IsEmpty() && doc->m_Usinages.GetCount() <= 1 &&
                           (!pool || !pool->geometry || pool->geometry->IsEmpty());
        if (!empty) {
            // Yes adds the file to the workspace, No opens it in place of the current work,
            // Cancel leaves everything as it was.
            const int answer = AfxMessageBox(Cp("Attention l'espace de travail courant n'est pas vide, êtes vous sur "
                                                "de vouloir ajouter le fichier choisi ?"),
                                             MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDYES) {
                remembered = doc->GetPathName();
                doc->SetModifiedFlag(TRUE);
                if (CString(path).Find(CAutosave::GetInstallationTag()) < 0)
                    doc->m_Autosave->DeleteDocumentCopies();
            } else if (answer == IDNO) {
                // The current work goes only once the file is known to open and the user has
                // had the choice to save it.
                if (!AppFileExists(path)) {
                    doc->ReportSaveLoadException(path, FALSE);
                    return nullptr;
                }
                if (!doc->SaveModified())
                    return doc;
                if (!doc->OnNewDocument())
                    return doc;
                doc->SetModifiedFlag(FALSE);
            } else {
                return doc;
            }
        } else {
            // The framework then asks nothing about an empty workspace.
            doc->SetModifiedFlag(FALSE);
        }
    }
    // Without the main frame, the New command first makes it, its views and a document.
    if (!doc || !dynamic_cast<CMainFrame*>(AfxGetMainWnd())) {
        m_Template->OpenDocumentFile(nullptr);
        doc = GetCurrentDoc();
        if (!doc)
            return nullptr;
    }
    const BOOL opened = doc->OnOpenDocument(path);
    if (!opened) {
        if (!remembered.IsEmpty())
            doc->SetPathName(remembered, FALSE);
        return nullptr;
    }
    if (CGraphic* g = GetActiveGraphic())
        g->ZoomAll();
    if (!remembered.IsEmpty()) {
        // The merged workspace keeps its name; the recent files list only files that exist.
        doc->SetPathName(remembered, AppFileExists(remembered));
        doc->SetModifiedFlag(TRUE);
    } else {
        CString drive, folder, name, ext;
        SplitPath(path, &drive, &folder, &name, &ext);
        ext.MakeLower();
        if (ext == "usi") {
            doc->SetPathName(path, TRUE);
        } else {
            // An imported drawing becomes a machining document of its name, not saved yet: the
            // recent files list the drawing itself.
            doc->SetPathName(drive + folder + name + ".usi", FALSE);
            AddToRecentFileList(path);
        }
        doc->UpdateTitle();
    }
    return doc;
}

extern "C" void Mivo_GetConfDir(CString& folder)
{
    if (auto* app = dynamic_cast<CKaldoApp*>(AfxGetApp()))
        folder = app->m_strProgramFolder;
}
