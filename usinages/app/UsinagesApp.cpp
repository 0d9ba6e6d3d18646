#include "app/UsinagesApp.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#include "base/msgbox.h"
#include "base/profile.h"
#include "document/AppPaths.h"
#include "document/AppState.h"
#include "document/Autosave.h"
#include "document/Restore.h"
#include "document/UsinagesDoc.h"
#include "drilling_turning/Transformation.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/WorkPlaneDlg.h"
#include "geometry/ActiveDocument.h"
#include "geometry/GrElemTree.h"
#include "operations/OneUsinage.h"
#include "tools/ToolShape.h"
#include "ui/DocView.h"

namespace {

CView* MakeGraphic() { return new CGraphic; }

// The build date as DDMMYY, from the compiler's "Mmm dd yyyy".
CString BuildDate()
{
    static const char* const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* d = __DATE__;
    const int month = static_cast<int>((std::strstr(months, CString(d, 3).GetString()) - months) / 3) + 1;
    CString s;
    s.Format("%02d%02d%s", std::atoi(d + 4), month, d + 9);
    return s;
}

CString Cp(const char* utf8)
{
    return CString(Utf8ToCp1252(utf8).c_str());
}

}  // namespace

CUsinagesApp::CUsinagesApp(int argc, char** argv) : CKaldoApp()
{
    m_strAppName = "Mivo";
    AfxSetAppName("Mivo");   // the caption of the message boxes
    m_strBuildTag = "MV11_" + BuildDate();
    for (int i = 1; i < argc; ++i)
        m_Args.push_back(argv[i]);
}

CUsinagesApp::~CUsinagesApp() = default;

CUsinagesDoc* CUsinagesApp::GetCurrentDoc() const
{
    return m_Template ? dynamic_cast<CUsinagesDoc*>(m_Template->GetDocument()) : nullptr;
}

void CUsinagesApp::ShowHelp(const CString& topic)
{
    StartHelpBrowser(MivoSettings().programFolder, "helpnav", topic);
}

BOOL CUsinagesApp::InitInstance()
{
    // The dialogs' F1 (the shape and hole records) opens the help browser.
    SetHoleHelpHandler(&CUsinagesApp::ShowHelp);
    WorkPlaneDialog_SetHelp(&CUsinagesApp::ShowHelp);
    m_Template.reset(new CSingleDocTemplate(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeGraphic));
    m_Template->SetFilter("Fichiers Mivo (*.usi)|*.usi||", "usi");
    // The start-up configuration.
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
    s.machineDatabase = m_Config.m_strMachineDatabase;
    s.activeMachine = m_Config.m_nActiveMachine;
    s.bkgColor1 = static_cast<int>(m_Config.m_BkgColor1);
    s.bkgColor2 = static_cast<int>(m_Config.m_BkgColor2);
    s.programFolder = m_strProgramFolder;
    s.units = m_Config.m_nDrawingUnits;
    // The command line: a silent-start switch, or the document to open.
    CString document;
    for (const CString& a : m_Args) {
        const char* p = a.GetString();
        if (*p == '-' || *p == '/')
            ++p;
        if (*p == 's' || *p == 'S')
            m_Silent = true;
        // A switch begins with "-", or with "/" when no other "/" follows (an absolute path
        // of this system begins with "/" too).
        const bool isSwitch = a[0] == '-' || (a[0] == '/' && a.Find('/', 1) < 0);
        if (!isSwitch && document.IsEmpty())
            document = a;
    }
    CUsinagesDoc::SetRestoreDialog(&RunRestoreDialog);
    if (!m_Template->OpenDocumentFile(nullptr))
        return FALSE;
    if (!document.IsEmpty() && !OpenDocumentFile(document)) {
        m_nExitCode = 1;
        return FALSE;
    }
    std::setlocale(LC_NUMERIC, "C");
    m_strSiteAddress = "https://www.tornvale.example";
    // Once the message loop runs: the restore offer, then the tip of the day.
    if (m_pMainWnd) {
        m_pMainWnd->PostMessage(WM_COMMAND, ID_OFFER_RESTORE, 0);
        m_pMainWnd->PostMessage(WM_COMMAND, 29093, 0);
    }
    return TRUE;
}

int CUsinagesApp::ExitInstance()
{
    m_Template.reset();
    std::setlocale(LC_NUMERIC, "");
    return CKaldoApp::ExitInstance();
}

CDocument* CUsinagesApp::OpenDocumentFile(LPCTSTR path)
{
    CUsinagesDoc* doc = GetCurrentDoc();
    if (!doc || !path || !*path)
        return doc;
    COneUsinage* pool = doc->GetGeomPool();
    const bool empty = doc->m_SortedUsinages.IsEmpty() && doc->m_Usinages.GetCount() <= 1 &&
                       (!pool || !pool->geometry || pool->geometry->IsEmpty());
    CString remembered;
    if (!empty) {
        if (AfxMessageBox(Cp("Attention l'espace de travail courant n'est pas vide, êtes vous sur de vouloir "
                             "ajouter le fichier choisi ?"),
                          MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
            return doc;
        remembered = doc->GetPathName();
        doc->SetModifiedFlag(TRUE);
        if (CString(path).Find(CAutosave::GetInstallationTag()) < 0)
            doc->m_Autosave->DeleteFiles();
    } else {
        doc->SetModifiedFlag(FALSE);
    }
    const BOOL opened = doc->OnOpenDocument(path);
    if (!opened) {
        if (!remembered.IsEmpty())
            doc->SetPathName(remembered, FALSE);
        return nullptr;
    }
    if (!remembered.IsEmpty()) {
        doc->SetPathName(remembered, FALSE);
        doc->SetModifiedFlag(TRUE);
    } else {
        CString drive, folder, name, ext;
        SplitPath(path, &drive, &folder, &name, &ext);
        ext.MakeLower();
        doc->SetPathName(ext == "usi" ? CString(path) : drive + folder + name + ".usi", FALSE);
        doc->UpdateTitle();
    }
    if (CGraphic* g = GetActiveGraphic())
        g->ZoomAll();
    return doc;
}
