/*
 * Keeps the configuration in ten page objects and moves it between the .dpp file, the pages'
 * members and their controls. Load fills the members and then refreshes the controls through
 * ShowPages; SaveTo and SaveToText write the members through WriteGroups. StorePages goes the
 * other way, from controls to members, so the button handlers and OnOK call it first and stop when
 * a page refuses a value. Loading and saving need only the members, which lets a run read a
 * configuration without opening the window.
 */
#include "PpConfigDlg.h"

#include "base/msgbox.h"
#include "base/pathsplit.h"
#include "base/process.h"
#include "base/profile.h"
#include "pp_host/PpInterface.h"
#include "ui/CommonDialogs.h"

#include "DppText.h"
#include "DppVersion.h"
#include "PpsOutput.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

const char kFilter[] = "Fichiers Dpp (*.DPP)|*.dpp|Tous les fichiers (*.*)|*.*||";


void ShowCannotOpen(const CString& path)
{
    AfxMessageBox(CString("Impossble d'ouvrir:") + path, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

const CPpProfile& Pp_EngineProfile()
{
    // Built on the first call and kept until the program ends, so the pointer that a dialog keeps
    // to it stays valid.
    static const CPpProfile profile = [] {
        CPpProfile p{};
        p.DrillVersion = "9.0";
        p.DrillRows = PP_DRILL_GROUPS;
        p.MillTurnVersion = "2.1";
        p.LaserVersion = "4.0";
        p.LaserOldTurningOrder = true;
        p.TrimTemplates = true;
        p.DefaultDirAlways = false;
        p.EndBlockChars = 2;
        for (int g = 0; g < 3; ++g)
            p.SequenceKinds[g] = CSequencePage::KindNames(g, &p.SequenceKindCounts[g]);
        p.Defaults = nullptr;
        return p;
    }();
    return profile;
}

CPpConfigDlg::CPpConfigDlg(CWnd* parent) : CPpConfigDlg(Pp_EngineProfile(), parent) {}

// Only the address of the profile is kept, so the caller's profile must outlive the dialog.
CPpConfigDlg::CPpConfigDlg(const CPpProfile& profile, CWnd* parent)
    : CDialog(IDD, parent),
      m_General(this),
      m_WordFormats(this),
      m_Sequence(this),
      m_ToolChange(this),
      m_Subprogram(this),
      m_DrillCycles(this),
      m_TurningCycles(this),
      m_MillTurn(this),
      m_Origins(this),
      m_Misc(this),
      m_pProfile(&profile)
{
    // Runs once all pages are constructed and m_pProfile is set, so the hook can overwrite
    // settings on any page and may call Profile().
    if (profile.Defaults)
        profile.Defaults(*this);
}

CPpConfigDlg::~CPpConfigDlg() = default;

// The order of this table must match kTabTexts, since OnInitDialog pairs a page with its caption
// by index. An index outside 0 to 9 gives null.
CConfigPage* CPpConfigDlg::GetPage(int tab)
{
    CConfigPage* pages[PP_CONFIG_PAGES] = {&m_General,       &m_WordFormats,   &m_Sequence, &m_ToolChange,
                                           &m_Subprogram,    &m_DrillCycles,   &m_TurningCycles,
                                           &m_MillTurn,      &m_Origins,       &m_Misc};
    return tab >= 0 && tab < PP_CONFIG_PAGES ? pages[tab] : nullptr;
}

// Gives an empty string when the host answers non-zero; the paths built on it then begin at
// \pp_config.
CString CPpConfigDlg::DataFolder()
{
    PP_Mivo_ENV_INFOS env;
    if (Pp.Get_Environment(&env) != 0)
        return CString();
    return env.Data_Folder;
}

CString CPpConfigDlg::DefaultFileName()
{
    CString name;
    name.Format("%s\\pp_config\\My_machine_def", DataFolder().GetString());
    return name;
}

CString CPpConfigDlg::ResolvePath(const CString& path)
{
    CString drive, folder;
    SplitPath(path, &drive, &folder, nullptr, nullptr);
    const bool rooted = !folder.IsEmpty() && (folder[0] == '\\' || folder[0] == '/');
    // "mill.dpp" and "sub\mill.dpp" go below pp_config, while "\sub\mill.dpp" and
    // "D:\sub\mill.dpp" stay as they are. A leading slash of either kind counts as rooted.
    if (folder.IsEmpty() || (drive.IsEmpty() && !rooted))
        return DataFolder() + "\\pp_config\\" + path;
    return path;
}

BOOL CPpConfigDlg::Load(CString path)
{
    if (path.IsEmpty()) {
        CFileDialog dlg(TRUE, "dpp", DefaultFileName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter);
        if (dlg.DoModal() != IDOK)
            return FALSE;
        path = dlg.GetPathName();
    }
    path = ResolvePath(path);
    // Set before opening and emptied only when opening fails. A file that opens but is cut short
    // therefore answers FALSE with the path still set, and Ostravel_ConfigureRun relies on that
    // difference.
    m_strLastConfig = path;
    CDppFile file;
    if (!file.OpenRead(path)) {
        ShowCannotOpen(path);
        m_strLastConfig.Empty();
        return FALSE;
    }

    // These three groups are read unconditionally, in the order in which WriteGroups puts them.
    // The sections after them are recognised by their opening tag, and a line with no known tag is
    // passed over.
    m_General.Load(file);
    m_DrillCycles.Load(file);
    m_WordFormats.Load(file);
    CString line;
    while (file.ReadLine(line)) {
        if (Dpp_StartsWith(line, "<ToolChange")) {
            m_ToolChange.Load(file);
            // The mill-turn group takes over the tool-change spindle codes first. In a file from
            // WriteGroups its own section comes later, so whatever that section carries is read on
            // top of these.
            m_MillTurn.SPINDLE_STOP = m_ToolChange.stop;
            m_MillTurn.SPINDLE_START_CW = m_ToolChange.start_cw;
            m_MillTurn.SPINDLE_START_CCW = m_ToolChange.start_ccw;
        } else if (Dpp_StartsWith(line, "<ConfigSP")) {
            m_Subprogram.Load(file);
        } else if (Dpp_StartsWith(line, "<Divers")) {
            m_Misc.Load(file);
            // For a <Divers> revision such as 1.0 the two origin settings come from that section.
            // A <POSAGES> section further down is still loaded afterwards.
            if (Dpp_Below(m_Misc.m_Revision, 1.1)) {
                m_Origins.Defaut_Origin = m_Misc.Defaut_Origin;
                m_Origins.Output_Face_Change = m_Misc.Output_Face_Change;
            }
        } else if (Dpp_StartsWith(line, "<RMaxOpenAngle")) {
            // This setting and the next one stand on the tag line itself, so the value is taken
            // from the line and no page reads on.
            m_General.RMaxOpenAngle = Dpp_Real(Dpp_FirstValue(line));
        } else if (Dpp_StartsWith(line, "<ArcsLimitQuadrants")) {
            m_General.ArcsLimitQuadrants = Dpp_Int(Dpp_FirstValue(line));
        } else if (Dpp_StartsWith(line, "<CYCLES_TOURNAGE")) {
            m_TurningCycles.Load(file);
        } else if (Dpp_StartsWith(line, "<FRAISAGE_TOURNAGE")) {
            m_MillTurn.Load(file);
        } else if (Dpp_StartsWith(line, "<LASER")) {
            m_Sequence.Load(file);
        } else if (Dpp_StartsWith(line, "<POSAGES")) {
            m_Origins.Load(file);
        }
    }
    // Even when the file was cut short, the groups keep what was read and the pages show it; only
    // the answer tells the caller.
    const BOOL whole = !file.IsCutShort();
    file.Close();
    ShowPages();
    return whole;
}

// The order matters to Load. The first three groups must lead, and <ToolChange> must precede
// <FRAISAGE_TOURNAGE>, because reading it copies spindle codes into the mill-turn group and would
// otherwise overwrite values just loaded there.
void CPpConfigDlg::WriteGroups(CDppFile& file)
{
    m_General.Save(file);
    m_DrillCycles.Save(file);
    m_WordFormats.Save(file);
    m_ToolChange.Save(file);
    m_Subprogram.Save(file);
    m_Misc.Save(file);
    m_TurningCycles.Save(file);
    m_MillTurn.Save(file);
    m_Sequence.Save(file);
    m_Origins.Save(file);
}

std::string CPpConfigDlg::SaveToText()
{
    CDppFile file;
    WriteGroups(file);
    return file.GetWritten();
}

// All groups are written into the CDppFile before the path is used, so the target is touched only
// once the complete text is ready.
BOOL CPpConfigDlg::SaveTo(const CString& path)
{
    CDppFile file;
    WriteGroups(file);
    switch (file.WriteFile(path)) {
    case CDppFile::writeDone:
        return TRUE;
    case CDppFile::writeCannotOpen:
        ShowCannotOpen(path);
        return FALSE;
    default: {
        CString text;
        // The literals are split after \xE9 because a following "c" or "e" is itself a hex digit
        // and would be read as part of the escape.
        text.Format("Erreur d'\xE9" "criture du fichier %s : la configuration n'a pas \xE9t\xE9 enregistr\xE9" "e.",
                    path.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    }
}

BOOL CPpConfigDlg::Save()
{
    CFileDialog dlg(FALSE, "dpp", DefaultFileName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    return SaveTo(dlg.GetPathName());
}

// ---- the dialog

namespace {
const char* const kTabTexts[PP_CONFIG_PAGES] = {"G\xE9n\xE9ral",     "Formats Nbre",  "Db/Fin Sequence", "Chgmnt Outils",
                                                "Conf S/P",          "Cycls Percage", "Cycls Tournage",  "Fraisg/Tourng",
                                                "Posages",           "Divers"};

} // namespace

void CPpConfigDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Configuration Post-processeurs, Appuyez sur F1 pour l'aide...").Font("MS Sans Serif", 8);
    t.Row().Add(CDlgItem{WC_TABCONTROL, IDC_TABS, "", WS_TABSTOP, 0, 0, 0, 1});
    t.Row().Button(IDC_LOAD, "Charger Configuration", BS_PUSHBUTTON | WS_TABSTOP, 160)
        .Button(IDC_SAVE, "Sauver Configuration", BS_PUSHBUTTON | WS_TABSTOP, 160)
        .Stretch()
        .Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 90)
        .DefButton(IDOK, "OK", 90);
}

BOOL CPpConfigDlg::OnInitDialog()
{
    CDataExchange bind(this, FALSE);
    DDX_Control(&bind, IDC_TABS, m_Tabs);
    // The image list outlives the window, so a second run of the dialog finds it already created
    // and reuses it.
    if (!m_TabImages.GetSafeHandle())
        m_TabImages.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 1);
    m_Tabs.SetImageList(&m_TabImages);
    int width = 0, height = 0;  // the pages' own sizes
    for (int tab = 0; tab < PP_CONFIG_PAGES; ++tab) {
        CConfigPage* page = GetPage(tab);
        if (!page->m_hWnd && !page->Create(page->m_nIDTemplate, this))
            continue;
        CRect r;
        page->GetWindowRect(&r);
        width = std::max(width, static_cast<int>(r.Width()));
        height = std::max(height, static_cast<int>(r.Height()));
        m_Tabs.AddPage(kTabTexts[tab], -1, page, static_cast<int>(page->m_nIDTemplate));
        if (tab > 0)
            page->ShowWindow(SW_HIDE);
    }
    m_Tabs.SetActivePage(0);
    FitPages(width, height);
    // The controls go into the members first, so a setting that the file lacks keeps what the
    // pages held. The result of Load is not tested: the dialog opens either way.
    if (!Pp.Options.IsEmpty()) {
        StorePages();
        Load(Pp.Options);
    }
    // Needed even after the load above, because Load returns before its own refresh when the file
    // cannot be opened.
    ShowPages();
    return TRUE;
}

// Must follow the adding of the pages, as the height of tab 0 is measured here. With a dialog 100
// high, a page of 300 and one row of tabs 20 high, the new height is 100 + 6 + 300 + 20 + 8 = 434.
void CPpConfigDlg::FitPages(int width, int height)
{
    // The tab control has no size of its own in the dialog's rows: the dialog grows by the
    // largest page, the tab strip and the control's margins (and the rows' spacing).
    CRect item, dialog;
    m_Tabs.GetItemRect(0, &item);
    GetWindowRect(&dialog);
    const int margin = 10;
    const int w = std::max(static_cast<int>(dialog.Width()), width + 8 + 2 * margin);
    const int h = dialog.Height() + 6 + height + static_cast<int>(item.Height()) * std::max(1, m_Tabs.GetRowCount()) + 8;
    SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
}

// Stops at the first page that refuses; the pages before it have already stored their values.
BOOL CPpConfigDlg::StorePages()
{
    for (int tab = 0; tab < PP_CONFIG_PAGES; ++tab)
        if (!GetPage(tab)->StoreControls())
            return FALSE;
    return TRUE;
}

void CPpConfigDlg::ShowPages()
{
    for (int tab = 0; tab < PP_CONFIG_PAGES; ++tab)
        GetPage(tab)->ShowSettings();
}

void CPpConfigDlg::OnOK()
{
    if (!StorePages())
        return;
    EndDialog(IDOK);
}

void CPpConfigDlg::ShowHelp()
{
    CString folder = Pp.Config_Name;
    // Whichever separator comes last wins. "C:\pp\a.dll" gives "C:\pp\Nexolin.htm", and a name
    // without a separator gives -1, hence the bare file name.
    const int cut = std::max(folder.ReverseFind('\\'), folder.ReverseFind('/'));
    folder = cut >= 0 ? folder.Left(cut + 1) : CString();
    CString file;
    file.Format("%sNexolin.htm", folder.GetString());
    Pps_OpenHelpPage(m_hWnd, file, false);
}

// The three lists are emptied together, so that the next OnInitDialog adds the pages to an empty
// control.
void CPpConfigDlg::CPagesTab::DestroyPages()
{
    for (CWnd* page : pages)
        if (page && page->m_hWnd)
            page->DestroyWindow();
    pages.clear();
    pageIds.clear();
    focusWindows.clear();
}

void CPpConfigDlg::CPagesTab::RegisterHandlers(CHandlerTable& table)
{
    CTabCtrlPages::RegisterHandlers(table);
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        DestroyPages();
        return Default();
    });
}

void CPpConfigDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_LOAD, [this]() {
        // Edits must reach the members before loading, since the refresh after Load rewrites the
        // controls and would drop any edit the file does not replace.
        if (!StorePages())
            return;
        Load(CString());
    });
    table.OnCommand(IDC_SAVE, [this]() {
        if (!StorePages())
            return;
        Save();
    });
    table.OnMessage(WM_HELP, [this](WPARAM, LPARAM) {
        ShowHelp();
        return LRESULT(TRUE);
    });
}
