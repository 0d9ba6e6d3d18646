// The main frame's commands that hand work to something outside it: the immediate update
// check, the updater and the version-restore program started at exit, and the links to the maker.
#include "frame/MainFrame.h"

#include "base/msgbox.h"
#include "document/AppState.h"
#include "document/KaldoApp.h"
#include "document/SiteConnection.h"

namespace {

constexpr UINT ID_APP_EXIT_COMMAND = 57665;
constexpr UINT ID_CHECK_FOR_UPDATES = 30747;   // the application's update check

// The literals here are UTF-8 and the message box gets code page 1252, so an accented letter
// shrinks to one byte: "é" goes from C3 A9 to E9.
CString Text(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// The program and argument that the application starts when it exits.
void StoreExitCommand(const CString& program, const CString& arguments)
{
    // With an application object of another class the cast gives null and nothing is stored.
    if (auto* app = dynamic_cast<CKaldoApp*>(AfxGetApp())) {
        app->m_strExitProgram = program;
        app->m_strExitArguments = arguments;
    }
}

// "<installation>/updater" with the running version: "-cvers=11.0.231116".
void StoreUpdater(float version, const CString& date)
{
    CString program, arguments;
    program.Format("%s/updater", MivoSettings().programFolder.GetString());
    arguments.Format("-cvers=%3.1f.%s", version, date.GetString());
    StoreExitCommand(program, arguments);
}

} // namespace

void CMainFrame::OnUpdateProgram()
{
    // These values produce "-cvers=0.0.000000", so the updater is not given the running version.
    StoreUpdater(0.0f, "000000");
    // Posting queues the exit, which is handled after this method has returned; the updater is
    // already stored by then.
    PostMessage(WM_COMMAND, ID_APP_EXIT_COMMAND, 0);
}

void CMainFrame::OnUpdateCheckNow()
{
    auto* site = new CSiteConnectionDlg(this, FALSE);
    const CMivoSettings& s = MivoSettings();
    CUpdateInfo info;
    // The update file is read even when checkForUpdates is off, because the setting is tested
    // last. info.newer is looked at after a successful read.
    if (site->ReadUpdateFile(s.version, s.buildTag, info) && info.newer && s.checkForUpdates)
        PostMessage(WM_COMMAND, ID_CHECK_FOR_UPDATES, 0);
    delete site;
}

void CMainFrame::OnRestorePrevious()
{
    static const char kWarning[] =
        "ATTENTION: Vous souhaitez récupérer une version précédente de Mivo.\n"
        "Cette procedure va quitter Mivo et vous proposer les versions anterieures disponibles.\n"
        "En fonction de votre choix, Elle remplacera la version courante par celle sélectionnée.\n"
        "Toutes les modifications qui ont été faite avec la version actuelle du logiciel seront perdu au profit des "
        "configurations anterieures.\n"
        "Les fichiers suivants seront notamment remplacés par leurs anciennes versions: tools.tls, machines.mch.\n"
        "De plus, vous ne pourrez probablement pas avec la version anterieure lire les  fichiers créés avec la "
        "version actuelle de Mivo.\n"
        "êtes vous sur de vouloir revenir à une version précédente de Tornvale ?";
    // Cancel or closing the box leaves before anything is posted or stored.
    if (AfxMessageBox(Text(kWarning), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    // The exit is queued, not run here, so the program stored below is in place when it is
    // handled. With SendMessage the exit would run before the store.
    PostMessage(WM_COMMAND, ID_APP_EXIT_COMMAND, 0);
    CString program;
    program.Format("%s/restore_backup", MivoSettings().programFolder.GetString());
    StoreExitCommand(program, "");
}

void CMainFrame::OnMailAuthor()
{
    OpenWithShell("mailto:" + MivoSettings().contactAddress, SW_SHOWNORMAL);
}

void CMainFrame::OnWebSite() { OpenWithShell(MivoSettings().siteAddress, SW_SHOWNORMAL); }

void CMainFrame::OnLicenceAgreement()
{
    CString page;
    page.Format("%s/conf/contrat_licence_kaldo.htm", MivoSettings().programFolder.GetString());
    OpenWithShell(page, SW_SHOWNORMAL);
}

void CMainFrame::OnRecommend()
{
    // The mail text with the site's address as both inserts.
    const CString site = MivoSettings().siteAddress;
    // No recipient is given after "mailto:", so the user fills it in; the contact address goes in
    // copy.
    CString target = "mailto:?subject=a propos de " + site + " &cc=" + MivoSettings().contactAddress + "&body=" + site;
    OpenWithShell(target, SW_SHOWNORMAL);
}

void CMainFrame::RegisterLinkCommands()
{
    // The id is passed twice and the same pair is noted in m_Registered, which keeps that list in
    // step with the registrations. The handlers below capture this, so they must not run once the
    // frame is gone.
    const auto add = [this](UINT id, std::function<void(UINT)> run) {
        FrameCommands_Register(id, id, std::move(run));
        m_Registered.push_back({id, id});
    };
    add(30823, [this](UINT) { OnUpdateProgram(); });
    add(30748, [this](UINT) { OnUpdateCheckNow(); });
    add(30746, [this](UINT) { OnRestorePrevious(); });
    add(29052, [this](UINT) { OnMailAuthor(); });
    add(29054, [this](UINT) { OnWebSite(); });
    add(29057, [this](UINT) { OnLicenceAgreement(); });
    add(29053, [this](UINT) { OnRecommend(); });
}
