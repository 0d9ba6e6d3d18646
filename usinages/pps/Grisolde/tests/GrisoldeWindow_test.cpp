// Grisolde's configuration window, driven headless: the ten tabs, the pages showing Grisolde's
// record, the drilling list of two rows, the function-template kinds, OK and Cancel, and a
// picture of every tab.
#include "OstravelTestUtil.h"

#include "controls/FolderPicker.h"
#include "GrisoldeConfig.h"
#include "pp_host/PpInterface.h"
#include "ui/Controls.h"
#include "ui/UiTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

CString TextOf(CWnd* page, int id) { return UiTestControlText(page, id); }
bool Enabled(CWnd* page, int id) { return UiTestControlEnabled(page, id); }

void ChooseLine(CWnd* page, int id, int line)
{
    auto* list = dynamic_cast<CListBox*>(page->GetDlgItem(id));
    ASSERT_NE(list, nullptr);
    list->SetCurSel(line);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list->m_hWnd));
}

} // namespace

class GrisoldeWindowTest : public OstravelTest {
protected:
    void SetUp() override
    {
        OstravelTest::SetUp();
        m_saved = Pp.Options;
        Pp.Options.Empty();
    }
    void TearDown() override
    {
        Pp.Options = m_saved;
        OstravelTest::TearDown();
    }
    INT_PTR Run(CPpConfigDlg& dlg, const std::function<void(CPpConfigDlg&)>& step)
    {
        UiTestPushDialogStep([step](CDialog& d) { step(static_cast<CPpConfigDlg&>(d)); });
        return dlg.DoModal();
    }
    static void Show(CPpConfigDlg& d, int tab)
    {
        CRect item;
        ASSERT_TRUE(d.m_Tabs.GetItemRect(tab, &item));
        ASSERT_TRUE(UiTestMouseClick(&d.m_Tabs, WM_LBUTTONDOWN, item.CenterPoint()));
        UiTestProcessEvents();
        ASSERT_EQ(d.m_Tabs.GetCurSel(), tab);
    }
    CString m_saved;
};

TEST_F(GrisoldeWindowTest, TenTabsOnGrisoldesRecordWithTwoDrillingRows)
{
    CPpConfigDlg written(Grisolde_Profile());
    written.m_General.Partno = "PANNEAU";
    written.m_DrillCycles.m_Cycles[13].Template = "ROW1 CYCLE3";
    const std::string path = PathOf("g.dpp");
    ASSERT_TRUE(written.SaveTo(path.c_str()));
    Pp.Options = path.c_str();

    CPpConfigDlg dlg(Grisolde_Profile());
    const char* tabs[] = {"G\xE9n\xE9ral",     "Formats Nbre",   "Db/Fin Sequence", "Chgmnt Outils", "Conf S/P",
                          "Cycls Percage", "Cycls Tournage", "Fraisg/Tourng",   "Posages",       "Divers"};
    bool checked = false;
    const INT_PTR r = Run(dlg, [&](CPpConfigDlg& d) {
        ASSERT_EQ(d.m_Tabs.GetItemCount(), 10);
        for (int i = 0; i < 10; ++i) {
            char text[64] = {};
            TCITEM item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            ASSERT_TRUE(d.m_Tabs.GetItem(i, &item));
            EXPECT_STREQ(text, tabs[i]);
        }
        Show(d, 0);
        EXPECT_STREQ(TextOf(&d.m_General, CGeneralPage::IDC_PARTNO), "PANNEAU");
        EXPECT_STREQ(TextOf(&d.m_General, CGeneralPage::IDC_LAST_CONFIG),
                     CString("Derni\xE8re configuration charg\xE9" "e:") + path.c_str());
        // Two groups of ten cycles; row 1, cycle 3 shows its slot; line A only for "Cycle disponible".
        Show(d, 5);
        CDrillCyclesPage& p = d.m_DrillCycles;
        p.m_List.OpenGroup(TRUE, CDrillCyclesPage::GroupName(0));
        p.m_List.OpenGroup(TRUE, CDrillCyclesPage::GroupName(1));
        EXPECT_EQ(p.m_List.GetCount(), 22);
        EXPECT_LT(p.m_List.GetGroupHeader(CDrillCyclesPage::GroupName(2)), 0);
        ChooseLine(&p, CDrillCyclesPage::IDC_LIST, 11 + 1 + 3);
        EXPECT_EQ(p.m_nCurrent, 65536u + 3u);
        EXPECT_STREQ(TextOf(&p, CDrillCyclesPage::IDC_TEMPLATE), "ROW1 CYCLE3");
        EXPECT_TRUE(Enabled(&p, CDrillCyclesPage::IDC_TEMPLATE));
        EXPECT_FALSE(Enabled(&p, CDrillCyclesPage::IDC_RECALL));
        p.SetDlgItemText(CDrillCyclesPage::IDC_TEMPLATE, "ROW1 EDITED");
        ChooseLine(&p, CDrillCyclesPage::IDC_LIST, 1);  // row 0, cycle 0: the drilling block, recall on
        EXPECT_STREQ(TextOf(&p, CDrillCyclesPage::IDC_TEMPLATE), kGrisoldeDrillBlock);
        EXPECT_TRUE(Enabled(&p, CDrillCyclesPage::IDC_RECALL));
        // The function-template page lists Grisolde's kinds: 13 hole, 15 milling, 8 turning.
        Show(d, 2);
        CSequencePage& s = d.m_Sequence;
        for (const char* g : {"Usinages de trous", "Cycles de fraisage", "Cycles de tournage"})
            s.m_List.OpenGroup(TRUE, g);
        EXPECT_EQ(s.m_List.GetCount(), 3 + 13 + 15 + 8);
        // "Fraisg/Tourng": no CREF, which Grisolde's 2.0 section does not keep.
        Show(d, 7);
        EXPECT_EQ(d.m_MillTurn.GetDlgItem(CMillTurnPage::IDC_CREF), nullptr);
        checked = true;
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_TRUE(checked);
    EXPECT_STREQ(dlg.m_DrillCycles.m_Cycles[13].Template, "ROW1 EDITED");
    // What OK stored is what a save writes: two rows.
    const std::string saved = dlg.SaveToText();
    EXPECT_NE(saved.find("ROW1 EDITED"), std::string::npos);
    EXPECT_NE(saved.find("<Version=\"8.0\"/>"), std::string::npos);

    // Ostravel's page keeps its CREF.
    CPpConfigDlg ostravel;
    Run(ostravel, [&](CPpConfigDlg& d) {
        Show(d, 7);
        EXPECT_NE(d.m_MillTurn.GetDlgItem(CMillTurnPage::IDC_CREF), nullptr);
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(GrisoldeWindowTest, EveryTabDrawsItsPage)
{
    const char* env = getenv("GRISOLDE_SCREENSHOTS");
    const std::string folder = env && *env ? std::string(env) : data;
    const char* names[PP_CONFIG_PAGES] = {"general", "formats", "sequence", "toolchange", "subprograms",
                                          "drilling", "turning", "millturn", "origins", "misc"};
    CPpConfigDlg dlg(Grisolde_Profile());
    Run(dlg, [&](CPpConfigDlg& d) {
        d.m_Sequence.m_List.OpenGroup(TRUE, "Usinages de trous");
        d.m_DrillCycles.m_List.OpenGroup(TRUE, CDrillCyclesPage::GroupName(0));
        for (int tab = 0; tab < PP_CONFIG_PAGES; ++tab) {
            Show(d, tab);
            const std::string png = folder + "/grisolde-config-" + std::to_string(tab) + "-" + names[tab] + ".png";
            ASSERT_TRUE(UiTestSaveWindowImage(&d, png.c_str()));
            EXPECT_GT(std::filesystem::file_size(png), 1000u);
        }
        d.EndDialog(IDCANCEL);
    });
}

// "Charger Configuration" shows a Grisolde file, "Sauver Configuration" writes Grisolde's
// sections (two drilling rows at version 8.0, the end text "!" with its line break kept), and
// "Annuler" keeps what the load and the save stored.
TEST_F(GrisoldeWindowTest, LoadSaveAndCancelKeepGrisoldesSections)
{
    CPpConfigDlg written(Grisolde_Profile());
    written.m_General.Partno = "CHARGEE";
    written.m_DrillCycles.m_Cycles[13].Template = "ROW1 CYCLE3";
    const std::string loaded = PathOf("loaded.dpp"), saved = PathOf("saved.dpp");
    ASSERT_TRUE(written.SaveTo(loaded.c_str()));

    CPpConfigDlg dlg(Grisolde_Profile());
    const std::string missing = PathOf("absent.dpp");
    UiTestPushFileDialogAnswer(missing.c_str());
    UiTestPushFileDialogAnswer(loaded.c_str());
    UiTestPushFileDialogAnswer(saved.c_str());
    const INT_PTR r = Run(dlg, [&](CPpConfigDlg& d) {
        // A file that cannot be opened: the message with its path, no path on the line.
        UiTestClickButton(&d, CPpConfigDlg::IDC_LOAD);
        EXPECT_STREQ(TextOf(&d.m_General, CGeneralPage::IDC_LAST_CONFIG), "Derni\xE8re configuration charg\xE9" "e:");
        ASSERT_FALSE(BoxTexts().empty());
        EXPECT_NE(BoxTexts().back().find(missing), std::string::npos);
        UiTestClickButton(&d, CPpConfigDlg::IDC_LOAD);
        EXPECT_STREQ(TextOf(&d.m_General, CGeneralPage::IDC_PARTNO), "CHARGEE");
        EXPECT_STREQ(TextOf(&d.m_General, CGeneralPage::IDC_LAST_CONFIG),
                     CString("Derni\xE8re configuration charg\xE9" "e:") + loaded.c_str());
        d.m_General.SetDlgItemText(CGeneralPage::IDC_PARTNO, "SAUVEE");
        UiTestClickButton(&d, CPpConfigDlg::IDC_SAVE);
        UiTestClickButton(&d, IDCANCEL);
    });
    EXPECT_EQ(r, IDCANCEL);
    // The save stored the pages before writing them: that stays, as what the load stored.
    EXPECT_STREQ(dlg.m_General.Partno, "SAUVEE");
    EXPECT_STREQ(dlg.m_DrillCycles.m_Cycles[13].Template, "ROW1 CYCLE3");

    CPpConfigDlg back(Grisolde_Profile());
    ASSERT_TRUE(back.Load(saved.c_str()));
    EXPECT_STREQ(back.m_General.Partno, "SAUVEE");
    EXPECT_STREQ(back.m_DrillCycles.m_Cycles[13].Template, "ROW1 CYCLE3");
    // Apart from the part name, the window wrote the record it loaded.
    back.m_General.Partno = "CHARGEE";
    EXPECT_EQ(back.SaveToText(), written.SaveToText());
}

// "Divers" on Grisolde's record always shows "Repertoire par defaut:" (Grisolde always writes
// it); "..." opens the folder chooser, which refuses a file and stores a folder in Defaut_Dir.
TEST_F(GrisoldeWindowTest, TheDefaultFolderRowAndItsChooser)
{
    // Every drive letter of the chooser stands for the home folder: the test's own.
    const char* home = getenv("HOME");
    const std::string savedHome = home ? home : "";
    setenv("HOME", data.c_str(), 1);
    std::filesystem::create_directories(data + "/Programmes");
    std::ofstream(data + "/notes.txt") << "x";
    const char* env = getenv("GRISOLDE_SCREENSHOTS");
    const std::string png = (env && *env ? std::string(env) : data) + "/grisolde-folder-chooser.png";

    CPpConfigDlg dlg(Grisolde_Profile());
    ASSERT_TRUE(dlg.m_Misc.Defaut_Dir.IsEmpty());
    bool shown = false, stayed = false;
    CString message, network, completed;
    const INT_PTR r = Run(dlg, [&](CPpConfigDlg& d) {
        Show(d, 9);
        CWnd* row = d.m_Misc.GetDlgItem(CMiscPage::IDC_DEFAULT_DIR);
        shown = row && row->IsWindowVisible();
        UiTestPushDialogStep([&](CDialog& picker) {
            auto& p = static_cast<CFolderPickerDialog&>(picker);
            UiTestProcessEvents();
            // Typing completes the only subfolder that starts so.
            p.folderEdit.SetWindowText("");
            p.folderEdit.SetFocus();
            UiTestChars(&p.folderEdit, "C:\\Prog");
            UiTestProcessEvents();
            p.folderEdit.GetWindowText(completed);
            // A bare network prefix is no folder.
            p.folderEdit.SetWindowText("\\\\");
            UiTestClickButton(&p, 182);
            UiTestProcessEvents();
            if (!BoxTexts().empty())
                network = BoxTexts().back().c_str();
            p.folderEdit.SetWindowText("C:\\notes.txt");
            UiTestClickButton(&p, 182);
            UiTestProcessEvents();
            stayed = IsWindow(p.m_hWnd) && p.IsWindowVisible();
            if (!BoxTexts().empty())
                message = BoxTexts().back().c_str();
            p.folderEdit.SetWindowText("C:\\Programmes");
            UiTestSaveWindowImage(&p, png.c_str());
            UiTestClickButton(&p, 182);
        });
        UiTestClickButton(&d.m_Misc, CMiscPage::IDC_DEFAULT_DIR_BROWSE);
        EXPECT_STREQ(TextOf(&d.m_Misc, CMiscPage::IDC_DEFAULT_DIR), "C:\\Programmes\\");
        d.EndDialog(IDOK);
    });
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(r, IDOK);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(stayed);
    EXPECT_STREQ(message, "C:\\notes.txt\nCe fichier n'est pas un dossier.");
    EXPECT_STREQ(network, "\\\\\nThis is not a valid folder.");
    EXPECT_STREQ(completed, "C:\\Programmes");
    EXPECT_STREQ(dlg.m_Misc.Defaut_Dir, "C:\\Programmes\\");
    EXPECT_NE(dlg.SaveToText().find("<Defaut_Dir=\"C:\\Programmes\\\"/>"), std::string::npos);
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

// The pages' rules on Grisolde's record, as the user meets them: the end-of-block and separator
// fields take one character, Ctrl+Enter breaks a template's line, the spindle-limit formula only
// on a lathe, "1er Numero S/P" off with "Pas de Sous Programme"; the previews of the X= word
// (sign, digits, decimal character, forced box) after every keystroke and click; the function
// texts at row x 20 + column; "Activer cette fonction"; the coolant start texts with "Broche +
// lubrifiant"; the four mill-turn function texts kept across selections.
TEST_F(GrisoldeWindowTest, ThePagesRulesOnGrisoldesRecord)
{
    SetMachineType(0);
    CPpConfigDlg dlg(Grisolde_Profile());
    const INT_PTR r = Run(dlg, [&](CPpConfigDlg& d) {
        CGeneralPage& g = d.m_General;
        Show(d, 0);
        ASSERT_TRUE(UiTestTypeText(&g, CGeneralPage::IDC_CHAR_END_BLOCK, ";:"));
        EXPECT_STREQ(TextOf(&g, CGeneralPage::IDC_CHAR_END_BLOCK), ";");
        ASSERT_TRUE(UiTestTypeText(&g, CGeneralPage::IDC_CHAR_WORD_SEP, "ab"));
        EXPECT_STREQ(TextOf(&g, CGeneralPage::IDC_CHAR_WORD_SEP), "a");
        for (int id : {CGeneralPage::IDC_START_PROG, CGeneralPage::IDC_END_PROG, CGeneralPage::IDC_END_FILE}) {
            g.SetDlgItemText(id, "!");
            ASSERT_TRUE(UiTestFocus(&g, id));
            static_cast<CEdit*>(g.GetDlgItem(id))->SetSel(1, 1);
            UiTestKey(&g, VK_RETURN, MK_CONTROL);
            UiTestChars(&g, "B");
            UiTestProcessEvents();
            EXPECT_STREQ(TextOf(&g, id), "!\r\nB") << id;
        }
        CWnd* formula = g.GetDlgItem(CGeneralPage::IDC_MAX_SPINDLE);
        ASSERT_NE(formula, nullptr);
        EXPECT_EQ(formula->GetStyle() & WS_VISIBLE, 0u);
        EXPECT_TRUE(Enabled(&g, CGeneralPage::IDC_NUM_SPROG));
        Show(d, 4);
        ASSERT_TRUE(UiTestChooseComboItem(d.m_Subprogram.GetDlgItem(CSubprogramPage::IDC_TYPE), 2));
        Show(d, 0);
        EXPECT_FALSE(Enabled(&g, CGeneralPage::IDC_NUM_SPROG));

        // "Formats Nbre": three columns of seven rows; the X= word's previews.
        CWordFormatsPage& w = d.m_WordFormats;
        Show(d, 1);
        const int x = CWordFormatsPage::IndexOf('X');
        EXPECT_STREQ(TextOf(&w, CWordFormatsPage::IDC_PREVIEW0 + x), "X=1234.120");
        const struct {
            const char* format;
            const char* preview;
        } previews[] = {{"02", "X=01."},           {"", "#########"},         {".3", "#########"},
                        {"+04,03", "X=+00123,120"}, {"--4.3", "X=-1234.123"}, {"-4.3", "X=1234.123"},
                        {"4", "X=1234."}};
        for (const auto& p : previews) {
            // An empty format: a character typed, then taken back.
            ASSERT_TRUE(UiTestTypeText(&w, CWordFormatsPage::IDC_FORMAT0 + x, *p.format ? p.format : "4"));
            if (!*p.format) {
                UiTestKey(&w, VK_BACK);
                UiTestProcessEvents();
            }
            EXPECT_STREQ(TextOf(&w, CWordFormatsPage::IDC_PREVIEW0 + x), p.preview) << p.format;
        }
        UiTestClickButton(&w, CWordFormatsPage::IDC_DECIM0 + x);  // the box unchecked: no decimal character
        EXPECT_STREQ(TextOf(&w, CWordFormatsPage::IDC_PREVIEW0 + x), "X=1234");
        ASSERT_TRUE(UiTestTypeText(&w, CWordFormatsPage::IDC_WORD0 + x, "XX"));
        EXPECT_STREQ(TextOf(&w, CWordFormatsPage::IDC_PREVIEW0 + x), "XX1234");
        ASSERT_TRUE(UiTestTypeText(&w, CWordFormatsPage::IDC_FORMAT0 + x, "4.03"));
        UiTestClickButton(&w, CWordFormatsPage::IDC_DECIM0 + x);

        // "Db/Fin Sequence": "Lamage" (hole kind 3) takes the four event texts at 0 x 20 + 3.
        CSequencePage& s = d.m_Sequence;
        Show(d, 2);
        s.m_List.OpenGroup(TRUE, CSequencePage::GroupName(0));
        ChooseLine(&s, CSequencePage::IDC_LIST, 4);
        for (int b = 0; b < PP_SEQ_BLOCKS; ++b)
            s.SetDlgItemText(CSequencePage::IDC_BLOCK0 + b, CString("E") + static_cast<char>('0' + b));
        ChooseLine(&s, CSequencePage::IDC_LIST, 5);

        // "Divers": "Activer cette fonction" enables the tangency and the command.
        CMiscPage& m = d.m_Misc;
        Show(d, 9);
        const bool on = m.ActivateInsertPause != 0;
        EXPECT_EQ(Enabled(&m, CMiscPage::IDC_TANGENCY), on);
        UiTestClickButton(&m, CMiscPage::IDC_INSERT_PAUSE);
        EXPECT_EQ(Enabled(&m, CMiscPage::IDC_TANGENCY), !on);
        EXPECT_EQ(Enabled(&m, CMiscPage::IDC_PAUSE_INSERT), !on);

        // "Chgmnt Outils": the coolant start texts only with "Broche + lubrifiant".
        CToolChangePage& t = d.m_ToolChange;
        Show(d, 3);
        const bool with = Enabled(&t, CToolChangePage::IDC_START_WC_CW);
        UiTestClickButton(&t, CToolChangePage::IDC_SPINDLE_COOLANT);
        EXPECT_EQ(Enabled(&t, CToolChangePage::IDC_START_WC_CW), !with);
        EXPECT_EQ(Enabled(&t, CToolChangePage::IDC_START_WC_CCW), !with);

        // "Fraisg/Tourng": the function texts, each kept on a change of selection.
        CMillTurnPage& mt = d.m_MillTurn;
        Show(d, 7);
        auto* functions = dynamic_cast<CListBox*>(mt.GetDlgItem(CMillTurnPage::IDC_FUNCTIONS));
        ASSERT_NE(functions, nullptr);
        EXPECT_GE(functions->GetCount(), 4);
        for (int k = 0; k < 4; ++k) {
            ChooseLine(&mt, CMillTurnPage::IDC_FUNCTIONS, k);
            mt.SetDlgItemText(CMillTurnPage::IDC_FUNCTION_TEXT, CString("F") + static_cast<char>('0' + k));
        }
        for (int k = 0; k < 4; ++k) {
            ChooseLine(&mt, CMillTurnPage::IDC_FUNCTIONS, k);
            EXPECT_STREQ(TextOf(&mt, CMillTurnPage::IDC_FUNCTION_TEXT), CString("F") + static_cast<char>('0' + k));
        }
        UiTestClickButton(&d, IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_STREQ(dlg.m_General.Start_Prog, "!\r\nB");
    EXPECT_STREQ(dlg.m_General.End_Prog, "!\r\nB");
    EXPECT_STREQ(dlg.m_General.End_File, "!\r\nB");
    EXPECT_STREQ(dlg.m_General.Char_End_Block, ";");
    EXPECT_EQ(dlg.m_Subprogram.Sp_Management_Type, 2);
    for (int b = 0; b < PP_SEQ_BLOCKS; ++b)
        EXPECT_STREQ(dlg.m_Sequence.Fct[b][0][3], CString("E") + static_cast<char>('0' + b));
    EXPECT_STREQ(dlg.m_WordFormats.Word[CWordFormatsPage::IndexOf('X')], "XX");

    // On a lathe the formula is shown.
    SetMachineType(2);
    CPpConfigDlg lathe(Grisolde_Profile());
    Run(lathe, [&](CPpConfigDlg& d) {
        CWnd* formula = d.m_General.GetDlgItem(CGeneralPage::IDC_MAX_SPINDLE);
        ASSERT_NE(formula, nullptr);
        EXPECT_NE(formula->GetStyle() & WS_VISIBLE, 0u);
        d.EndDialog(IDCANCEL);
    });
}
