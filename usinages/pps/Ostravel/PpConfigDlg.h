// The configuration of the configurable post-processor and, at the same time, its
// configuration dialog. The ten setting groups are its pages; each keeps its settings
// whether or not its window exists, and the engine reads them there.
//
// The configuration file (.dpp) holds the groups' sections in the order of the pages'
// table: <MainTAB>, <G_DRILL_CODES>, the word lines, <ToolChange>, <ConfigSP>, <Divers>,
// <CYCLES_TOURNAGE>, <FRAISAGE_TOURNAGE>, <LASER>, <POSAGES>.
#pragma once

#include "controls/TabPages.h"
#include "ui/Dialog.h"
#include "ui/ImageList.h"

#include "DrillCyclesPage.h"
#include "GeneralPage.h"
#include "MillTurnPage.h"
#include "MiscPage.h"
#include "OriginsPage.h"
#include "PpProfile.h"
#include "SequencePage.h"
#include "SubprogramPage.h"
#include "ToolChangePage.h"
#include "TurningCyclesPage.h"
#include "WordFormatsPage.h"

#define PP_CONFIG_PAGES 10

class CPpConfigDlg : public CDialog {
public:
    enum { IDD = 128 };
    explicit CPpConfigDlg(CWnd* parent = nullptr);
    // A record of another plug-in: its revisions, reading rules and defaults.
    explicit CPpConfigDlg(const CPpProfile& profile, CWnd* parent = nullptr);
    const CPpProfile& Profile() const { return *m_pProfile; }
    ~CPpConfigDlg() override;
    CPpConfigDlg(const CPpConfigDlg&) = delete;
    CPpConfigDlg& operator=(const CPpConfigDlg&) = delete;

    // Reads a configuration file into the groups. An empty path asks the user for the file
    // (Cancel changes nothing); a name without folder, or with a relative folder and no
    // drive, is taken in the data folder's pp_config. TRUE when the file was read to its
    // end with every section it opens complete; a setting that the file does not carry
    // keeps its value.
    BOOL Load(CString path);
    // Asks the user for a file name and writes the groups into it. TRUE when written.
    BOOL Save();
    // Writes the groups into the file (a temporary file beside it, renamed over it once
    // complete); on failure shows a message naming the file and answers FALSE.
    BOOL SaveTo(const CString& path);
    // The groups' sections, as Save writes them.
    std::string SaveToText();

    // The path under which a configuration name is read.
    static CString ResolvePath(const CString& path);
    // The data folder of the run's environment.
    static CString DataFolder();
    // "%s\pp_config\My_machine_def" on the data folder: the file dialogs' initial name.
    static CString DefaultFileName();

    // The pages in the order of the dialog's tabs.
    CConfigPage* GetPage(int tab);

    CGeneralPage m_General;
    CWordFormatsPage m_WordFormats;
    CSequencePage m_Sequence;
    CToolChangePage m_ToolChange;
    CSubprogramPage m_Subprogram;
    CDrillCyclesPage m_DrillCycles;
    CTurningCyclesPage m_TurningCycles;
    CMillTurnPage m_MillTurn;
    COriginsPage m_Origins;
    CMiscPage m_Misc;

    // ---- the dialog
    enum { IDC_TABS = 1001, IDC_LOAD = 1002, IDC_SAVE = 1003 };
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The controls of every page into the settings; FALSE when a page refused a value.
    BOOL StorePages();
    // Sizes the dialog so that the largest page fits below the tabs.
    void FitPages(int width, int height);
    // Every page shows its settings (the pages whose window exists).
    void ShowPages();
    // The help page "%sNexolin.htm" beside the plug-in, handed to the shell's "open".
    void ShowHelp();
    // The tab control of the pages; closing it destroys the pages' windows and empties its
    // lists, while the pages (the settings) stay.
    class CPagesTab : public CTabCtrlPages {
    public:
        void RegisterHandlers(CHandlerTable& table) override;
        void DestroyPages();
        int GetActivePage() const { return GetCurSel(); }
    };
    CPagesTab m_Tabs;
    CImageList m_TabImages;

    // The path of the configuration last read; emptied when a read fails.
    CString m_strLastConfig;
    // The machine-number token of the option text, for the end of the run.
    CString m_strMachineToken;

private:
    void WriteGroups(CDppFile& file);
    const CPpProfile* m_pProfile;
};
