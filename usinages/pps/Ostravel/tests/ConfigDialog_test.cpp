// The configuration dialog and its pages, driven headless: the pages show and store their
// settings, the rules that enable and show controls, the grouped list box, the tab pages'
// Enter and Ctrl+Enter, the help page.
#include "OstravelTestUtil.h"

#include "pp_host/PpInterface.h"
#include "ui/Controls.h"
#include "ui/UiTest.h"

#include <cstdlib>
#include <functional>

namespace {

// Reads the control itself, so a test sees what the page displays at that moment, whatever the
// page's members hold.
CString TextOf(CWnd* page, int id) { return UiTestControlText(page, id); }
bool Enabled(CWnd* page, int id) { return UiTestControlEnabled(page, id); }

// Tells whether the control exists and carries its own WS_VISIBLE style. IsWindowVisible would
// also look at the parents and answer false for each control of a tab page that isn't in front. An
// id without a control counts as not visible.
bool Visible(CWnd* page, int id)
{
    CWnd* c = page->GetDlgItem(id);
    return c && (c->GetStyle() & WS_VISIBLE) != 0;
}

// Chooses a line of a list box as the user does: the selection, then its notification.
void ChooseLine(CWnd* page, int id, int line)
{
    // The cast gives null for a missing control as well as for one that isn't a list box. The
    // ASSERT then leaves this helper only; the calling test goes on with its failure recorded.
    auto* list = dynamic_cast<CListBox*>(page->GetDlgItem(id));
    ASSERT_NE(list, nullptr);
    // SetCurSel sends no LBN_SELCHANGE of its own, so without the message below the page would
    // keep showing the texts of the line chosen before. SendMessage returns once the handler has
    // run, so the caller can check the controls at once.
    list->SetCurSel(line);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list->m_hWnd));
}

void ChooseCombo(CWnd* page, int id, int index)
{
    ASSERT_TRUE(UiTestChooseComboItem(page->GetDlgItem(id), index));
}

// Fills the control from code. The tests that check the page's member for the new text do so after
// DoModal has returned, when OK has stored the controls.
void SetText(CWnd* page, int id, const char* text)
{
    page->SetDlgItemText(id, text);
}

} // namespace

// Fixture for the dialog tests. The host object Pp is shared by all tests, and a dialog takes its
// starting file from Pp.Options, so the fixture saves the two strings the tests change and puts
// them back.
class ConfigDialogTest : public OstravelTest {
protected:
    void SetUp() override
    {
        OstravelTest::SetUp();
        m_savedOptions = Pp.Options;
        m_savedName = Pp.Config_Name;
        // With no options a dialog opens on the values its object already holds: the defaults, or
        // what a test set in the members beforehand.
        Pp.Options.Empty();
    }
    void TearDown() override
    {
        // Restored before the base class cleans up, the reverse of the order in SetUp.
        Pp.Options = m_savedOptions;
        Pp.Config_Name = m_savedName;
        OstravelTest::TearDown();
    }
    // Runs the dialog with the steps, each given the dialog; answers what DoModal answers.
    INT_PTR Run(CPpConfigDlg& dlg, const std::vector<std::function<void(CPpConfigDlg&)>>& steps)
    {
        // The steps are queued before DoModal, which doesn't return until the dialog ends; the
        // last step of a test therefore has to close it, by EndDialog, a button or Enter. Each
        // lambda holds its own copy of the step, since it runs after this loop. The cast relies on
        // the dialog being opened here as a CPpConfigDlg.
        for (const auto& s : steps)
            UiTestPushDialogStep([s](CDialog& d) { s(static_cast<CPpConfigDlg&>(d)); });
        return dlg.DoModal();
    }
    // A click on the tab, as the user shows a page.
    static void Show(CPpConfigDlg& d, int tab)
    {
        CRect item;
        // Clicks the middle of the tab instead of setting the selection, because a tab control
        // sends no change notification when code selects a tab, and the page switch would go
        // untested. A failed ASSERT ends this helper, not the step that called it.
        ASSERT_TRUE(d.m_Tabs.GetItemRect(tab, &item));
        ASSERT_TRUE(UiTestMouseClick(&d.m_Tabs, WM_LBUTTONDOWN, item.CenterPoint()));
        UiTestProcessEvents();
        ASSERT_EQ(d.m_Tabs.GetCurSel(), tab);
    }

private:
    CString m_savedOptions;
    CString m_savedName;
};

// Writes a file with the plug-in's own SaveTo, opens a dialog on it through Pp.Options and
// compares the controls, then opens a second dialog without options to see the defaults. Each of
// the four changed settings belongs to a different page, so a page left out of saving or loading
// shows up.
TEST_F(ConfigDialogTest, OpensOnTheOptionsConfigurationOrOnTheDefaults)
{
    CPpConfigDlg written;
    written.m_General.Partno = "PIECE 7";
    // The indexes are block, group and kind. Block 0 of group 0, kind 0 is what the sequence page
    // shows before a line is chosen, so the text can be checked below without touching the list.
    written.m_Sequence.Fct[0][0][0] = "M200";
    written.m_Misc.Toll_Splines = 0.25;
    written.m_Subprogram.Call_SP = "L$num_sp";
    const std::string path = PathOf("mill.dpp");
    ASSERT_TRUE(written.SaveTo(path.c_str()));

    Pp.Options = path.c_str();
    CPpConfigDlg dlg;
    // Set at the end of the step: it stays false if the step never ran or if an ASSERT left it
    // early, as an ASSERT inside the lambda ends only the lambda.
    bool checked = false;
    const INT_PTR r = Run(dlg, {[&](CPpConfigDlg& d) {
                              EXPECT_EQ(d.m_Tabs.GetItemCount(), 10);
                              EXPECT_EQ(d.m_Tabs.GetPageCount(), 10);
                              // A click on a tab shows its page.
                              CRect tab;
                              ASSERT_TRUE(d.m_Tabs.GetItemRect(9, &tab));
                              ASSERT_TRUE(UiTestMouseClick(&d.m_Tabs, WM_LBUTTONDOWN, tab.CenterPoint()));
                              UiTestProcessEvents();
                              EXPECT_EQ(d.m_Tabs.GetActivePage(), 9);
                              EXPECT_TRUE(d.m_Misc.IsWindowVisible());
                              EXPECT_FALSE(d.m_General.IsWindowVisible());
                              Show(d, 0);
                              CString title;
                              d.GetWindowText(title);
                              EXPECT_STREQ(title, "Configuration Post-processeurs, Appuyez sur F1 pour l'aide...");
                              EXPECT_STREQ(TextOf(&d.m_General, CGeneralPage::IDC_PARTNO), "PIECE 7");
                              // The text is in single-byte characters. The literal is split after
                              // \xE9 because a hex escape takes in all hex digits that follow, and
                              // the "e" of the ending would become part of it.
                              EXPECT_STREQ(TextOf(&d.m_General, CGeneralPage::IDC_LAST_CONFIG),
                                           CString("Derni\xE8re configuration charg\xE9" "e:") + path.c_str());
                              // This page has not been shown yet: the controls of all pages are
                              // filled when the dialog opens, not when their tab is clicked.
                              EXPECT_STREQ(TextOf(&d.m_Sequence, CSequencePage::IDC_BLOCK0), "M200");
                              // Compared as a number, so trailing zeros in the text don't matter;
                              // 0.25 has an exact binary value, which makes the equality reliable.
                              EXPECT_EQ(atof(TextOf(&d.m_Misc, CMiscPage::IDC_TOLL_SPLINES)), 0.25);
                              EXPECT_STREQ(TextOf(&d.m_Subprogram, CSubprogramPage::IDC_CALL_SP), "L$num_sp");
                              checked = true;
                              d.EndDialog(IDCANCEL);
                          }});
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_TRUE(checked);
    // Once DoModal has returned, the tabs and pages have no windows, but the page objects keep
    // their settings; callers read the configuration from them.
    EXPECT_EQ(dlg.m_Tabs.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(dlg.m_General.HasWindow());
    EXPECT_STREQ(dlg.m_General.Partno, "PIECE 7");

    Pp.Options.Empty();
    CPpConfigDlg fresh;
    Run(fresh, {[&](CPpConfigDlg& d) {
            EXPECT_STREQ(TextOf(&d.m_General, CGeneralPage::IDC_PARTNO), "");
            EXPECT_STREQ(TextOf(&d.m_Subprogram, CSubprogramPage::IDC_CALL_SP), "M98 P$num_sp");
            EXPECT_STREQ(TextOf(&d.m_DrillCycles, CDrillCyclesPage::IDC_CANCEL), "G80");
            EXPECT_STREQ(TextOf(&d.m_Origins, COriginsPage::IDC_DEFAUT_ORIGIN), "G54");
            d.EndDialog(IDOK);
        }});
}

TEST_F(ConfigDialogTest, CancelAfterLoadingKeepsTheLoadedValuesAndOkStoresEveryPage)
{
    CPpConfigDlg written;
    written.m_General.Partno = "CHARGEE";
    const std::string path = PathOf("other.dpp");
    ASSERT_TRUE(written.SaveTo(path.c_str()));

    CPpConfigDlg dlg;
    // Queued before the run, because the load button opens the file dialog and waits for its
    // answer inside the first step.
    UiTestPushFileDialogAnswer(path.c_str());
    const INT_PTR r = Run(dlg, {[&](CPpConfigDlg& d) {
                                    UiTestClickButton(&d, CPpConfigDlg::IDC_LOAD);
                                    EXPECT_STREQ(TextOf(&d.m_General, CGeneralPage::IDC_PARTNO), "CHARGEE");
                                },
                                [&](CPpConfigDlg& d) { UiTestClickButton(&d, IDCANCEL); }});
    EXPECT_EQ(r, IDCANCEL);
    // Loading writes straight into the members, so Cancel, which only leaves the controls
    // unstored, doesn't bring the former values back.
    EXPECT_STREQ(dlg.m_General.Partno, "CHARGEE");

    // OK stores the controls of every page, also of pages never shown.
    CPpConfigDlg edited;
    const INT_PTR ok = Run(edited, {[&](CPpConfigDlg& d) {
                                        SetText(&d.m_General, CGeneralPage::IDC_PARTNO, "TAPE");
                                        SetText(&d.m_Origins, COriginsPage::IDC_ROTAXIS, "A$rotaxis");
                                        UiTestClickButton(&d, IDOK);
                                    }});
    EXPECT_EQ(ok, IDOK);
    EXPECT_STREQ(edited.m_General.Partno, "TAPE");
    EXPECT_STREQ(edited.m_Origins.RotAxis_Command, "A$rotaxis");
}

TEST_F(ConfigDialogTest, GeneralPageRules)
{
    // Milling machine: the maximum spindle speed is hidden.
    SetMachineType(0);
    CPpConfigDlg milling;
    Run(milling, {[&](CPpConfigDlg& d) {
            EXPECT_FALSE(Visible(&d.m_General, CGeneralPage::IDC_MAX_SPINDLE));
            EXPECT_FALSE(Visible(&d.m_General, CGeneralPage::IDC_MAX_SPINDLE_LABEL));
            // Numbering is off by default and its fields follow the check box, so a single click
            // is enough to enable them.
            EXPECT_FALSE(Enabled(&d.m_General, CGeneralPage::IDC_INC_NUM));
            UiTestClickButton(&d.m_General, CGeneralPage::IDC_NUMEROTATION);
            EXPECT_TRUE(Enabled(&d.m_General, CGeneralPage::IDC_INC_NUM));
            EXPECT_TRUE(Enabled(&d.m_General, CGeneralPage::IDC_FIRST_NUM));
            // Subprogram type 2: "1er Numero S/P :" is disabled when "Général" shows again.
            EXPECT_TRUE(Enabled(&d.m_General, CGeneralPage::IDC_NUM_SPROG));
            // The rule is applied when the first page is shown again, hence the way to tab 4 and
            // back; choosing the type alone is not what is checked.
            Show(d, 4);
            ChooseCombo(&d.m_Subprogram, CSubprogramPage::IDC_TYPE, 2);
            Show(d, 0);
            EXPECT_FALSE(Enabled(&d.m_General, CGeneralPage::IDC_NUM_SPROG));
            d.EndDialog(IDOK);
        }});
    EXPECT_EQ(milling.m_Subprogram.Sp_Management_Type, 2);
    // Type 2 is taken without a question, unlike type 1, which asks about resetting the texts.
    EXPECT_TRUE(BoxTexts().empty());

    // Lathe: shown, and never written by "Sauver Configuration".
    SetMachineType(2);
    CPpConfigDlg lathe;
    const std::string path = PathOf("lathe.dpp");
    UiTestPushFileDialogAnswer(path.c_str());
    Run(lathe, {[&](CPpConfigDlg& d) {
            EXPECT_TRUE(Visible(&d.m_General, CGeneralPage::IDC_MAX_SPINDLE));
            SetText(&d.m_General, CGeneralPage::IDC_MAX_SPINDLE, "4321");
            UiTestClickButton(&d, CPpConfigDlg::IDC_SAVE);
            d.EndDialog(IDOK);
        }});
    EXPECT_STREQ(lathe.m_General.m_MaxSpindleSpeed.GetText(), "4321");
    const std::string saved = ReadFile(path);
    // Without this check the search below would also succeed on a file that was never written.
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(saved.find("4321"), std::string::npos);
}

// Follows the texts through the page as lines are chosen: leaving a kind must keep its texts,
// arriving at one must show its own, and a header line must do neither.
TEST_F(ConfigDialogTest, SequencePageKeepsTheTextsOfEachKind)
{
    CPpConfigDlg dlg;
    Run(dlg, {[&](CPpConfigDlg& d) {
            CSequencePage& p = d.m_Sequence;
            Show(d, 2);
            ASSERT_EQ(p.m_List.GetCount(), 3);
            p.m_List.OpenGroup(TRUE, CSequencePage::GroupName(0));
            // "Lamage" is kind 3 of group 0.
            ChooseLine(&p, CSequencePage::IDC_LIST, 4);
            for (int b = 0; b < PP_SEQ_BLOCKS; ++b)
                SetText(&p, CSequencePage::IDC_BLOCK0 + b, CString("L") + static_cast<char>('0' + b));
            ChooseLine(&p, CSequencePage::IDC_LIST, 5);  // "Alesage"
            EXPECT_STREQ(TextOf(&p, CSequencePage::IDC_BLOCK0), "");
            // The header of "Cycles de fraisage" changes nothing.
            const int header = p.m_List.GetGroupHeader(CSequencePage::GroupName(1));
            ChooseLine(&p, CSequencePage::IDC_LIST, header);
            EXPECT_EQ(p.m_nKind, 4);
            ChooseLine(&p, CSequencePage::IDC_LIST, 4);
            for (int b = 0; b < PP_SEQ_BLOCKS; ++b)
                EXPECT_STREQ(TextOf(&p, CSequencePage::IDC_BLOCK0 + b), CString("L") + static_cast<char>('0' + b));
            d.EndDialog(IDOK);
        }});
    // Checks the stored array after OK: kind 3 has L0, L1 and so on, one for each block, and kind
    // 4, shown in between, has taken none of them.
    for (int b = 0; b < PP_SEQ_BLOCKS; ++b) {
        EXPECT_STREQ(dlg.m_Sequence.Fct[b][0][3], CString("L") + static_cast<char>('0' + b));
        EXPECT_STREQ(dlg.m_Sequence.Fct[b][0][4], "");
    }
}

TEST_F(ConfigDialogTest, SubprogramTypesAndOrigins)
{
    CPpConfigDlg dlg;
    Run(dlg, {[&](CPpConfigDlg& d) {
            CSubprogramPage& p = d.m_Subprogram;
            Show(d, 4);
            // The answer has to be waiting before the combo changes, since the question is asked
            // while the change is being handled.
            answers.push_back(IDNO);
            ChooseCombo(&p, CSubprogramPage::IDC_TYPE, 1);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_STREQ(boxes[0].text, "Souhaitez vous remettre les r\xE9glages par defaut pour ce type de sous-programme ?");
            // After No the type has changed but the texts are still those of type 0. The test then
            // returns to type 0, which takes an answer too, and chooses type 1 again with Yes to
            // get the G10, G11 and G12 texts.
            EXPECT_STREQ(TextOf(&p, CSubprogramPage::IDC_START_SP), "O$num_sp");
            answers.push_back(IDNO);
            ChooseCombo(&p, CSubprogramPage::IDC_TYPE, 0);
            answers.push_back(IDYES);
            ChooseCombo(&p, CSubprogramPage::IDC_TYPE, 1);
            EXPECT_STREQ(TextOf(&p, CSubprogramPage::IDC_START_SP), "G10");
            EXPECT_STREQ(TextOf(&p, CSubprogramPage::IDC_END_SP), "G11");
            EXPECT_STREQ(TextOf(&p, CSubprogramPage::IDC_CALL_SP), "G12 N$start_sub_nb");
            // The count taken here is the reference for the two cases that must not ask: choosing
            // type 2, and loading a file while the dialog is open.
            const size_t asked = boxes.size();
            ChooseCombo(&p, CSubprogramPage::IDC_TYPE, 2);
            EXPECT_EQ(boxes.size(), asked);
            EXPECT_FALSE(Enabled(&p, CSubprogramPage::IDC_START_SP));
            EXPECT_FALSE(Enabled(&p, CSubprogramPage::IDC_END_SP));
            EXPECT_FALSE(Enabled(&p, CSubprogramPage::IDC_CALL_SP));

            // Reading a <ConfigSP> section while the dialog is open never asks.
            CPpConfigDlg other;
            other.m_Subprogram.Sp_Management_Type = 1;
            other.m_Subprogram.Start_SP = "DEBUT";
            const std::string path = PathOf("sp.dpp");
            ASSERT_TRUE(other.SaveTo(path.c_str()));
            // The dialog stands on type 2 with its text fields disabled. Loading a type 1 file has
            // to refresh both the texts and the enabled state, and must leave \"DEBUT\" as read
            // instead of replacing it with the type's default.
            d.Load(path.c_str());
            EXPECT_EQ(boxes.size(), asked);
            EXPECT_STREQ(TextOf(&p, CSubprogramPage::IDC_START_SP), "DEBUT");
            EXPECT_TRUE(Enabled(&p, CSubprogramPage::IDC_START_SP));

            // Origins: "Ne pas gerer" disables the five controls.
            COriginsPage& o = d.m_Origins;
            Show(d, 8);
            const int ids[] = {COriginsPage::IDC_DEFAUT_ORIGIN, COriginsPage::IDC_USER_COMMAND, COriginsPage::IDC_ORIGIN_CHANGE,
                               COriginsPage::IDC_ROTAXIS, COriginsPage::IDC_ORIGIN_TYPE};
            for (int id : ids)
                EXPECT_FALSE(Enabled(&o, id)) << id;
            ChooseCombo(&o, COriginsPage::IDC_FACE_CHANGE, 2);
            for (int id : ids)
                EXPECT_TRUE(Enabled(&o, id)) << id;
            d.EndDialog(IDOK);
        }});
    EXPECT_EQ(dlg.m_Origins.Output_Face_Change, 2);
}

TEST_F(ConfigDialogTest, DrillAndTurningPages)
{
    CPpConfigDlg dlg;
    // Set before the dialog opens; with empty options nothing is loaded over it. The quotes in the
    // text check that the control shows them unchanged.
    dlg.m_TurningCycles.m_Cycles[0].Cancel = "G80 \"X\"";
    dlg.m_TurningCycles.m_Cycles[0].ToolReturn = 1;
    Run(dlg, {[&](CPpConfigDlg& d) {
            CDrillCyclesPage& p = d.m_DrillCycles;
            Show(d, 5);
            p.m_List.OpenGroup(TRUE, CDrillCyclesPage::GroupName(0));
            ChooseLine(&p, CDrillCyclesPage::IDC_LIST, 2);  // type 1
            SetText(&p, CDrillCyclesPage::IDC_TEMPLATE, "G82 EDITE");
            ChooseLine(&p, CDrillCyclesPage::IDC_LIST, 0);  // the header keeps the entry
            EXPECT_STREQ(TextOf(&p, CDrillCyclesPage::IDC_TEMPLATE), "G82 EDITE");
            EXPECT_EQ(p.m_nCurrent, 1u);
            EXPECT_TRUE(Enabled(&p, CDrillCyclesPage::IDC_TEMPLATE));
            EXPECT_FALSE(Enabled(&p, CDrillCyclesPage::IDC_RECALL));
            // Subprogram mode disables the template without clearing it: after OK the entry holds
            // Mode 1 and still has its edited text. The recall box is clicked twice, which brings
            // RecallFlag back to 0.
            UiTestClickButton(&p, CDrillCyclesPage::IDC_MODE_SUB);
            EXPECT_FALSE(Enabled(&p, CDrillCyclesPage::IDC_TEMPLATE));
            UiTestClickButton(&p, CDrillCyclesPage::IDC_RECALL_CHECK);
            EXPECT_TRUE(Enabled(&p, CDrillCyclesPage::IDC_RECALL));
            UiTestClickButton(&p, CDrillCyclesPage::IDC_RECALL_CHECK);
            EXPECT_FALSE(Enabled(&p, CDrillCyclesPage::IDC_RECALL));
            // Type 3 ("Lamage") is not used as a canned cycle by default.
            ChooseLine(&p, CDrillCyclesPage::IDC_LIST, 4);
            EXPECT_FALSE(Enabled(&p, CDrillCyclesPage::IDC_TEMPLATE));

            CTurningCyclesPage& t = d.m_TurningCycles;
            Show(d, 6);
            // The turning list has no group headers, so a line number is the cycle's index, and
            // cycle 0 is selected from the start.
            EXPECT_EQ(t.m_List.GetCount(), PP_TURN_LISTED);
            EXPECT_EQ(t.m_List.GetCurSel(), 0);
            EXPECT_STREQ(TextOf(&t, CTurningCyclesPage::IDC_CANCEL), "G80 \"X\"");
            EXPECT_EQ(t.IsDlgButtonChecked(CTurningCyclesPage::IDC_TOOL_RETURN), 1u);
            EXPECT_FALSE(Enabled(&t, CTurningCyclesPage::IDC_RECALL));
            d.EndDialog(IDOK);
        }});
    // Entry 1 was left for type 3 before OK, so its values come from what the page stored when the
    // selection moved, not from the controls at closing time.
    EXPECT_STREQ(dlg.m_DrillCycles.m_Cycles[1].Template, "G82 EDITE");
    EXPECT_EQ(dlg.m_DrillCycles.m_Cycles[1].Mode, 1);
    EXPECT_EQ(dlg.m_DrillCycles.m_Cycles[1].RecallFlag, 0);
}

TEST_F(ConfigDialogTest, ToolChangeAndMillTurnPages)
{
    CPpConfigDlg dlg;
    const std::string path = PathOf("gears.dpp");
    Run(dlg, {[&](CPpConfigDlg& d) {
            CToolChangePage& p = d.m_ToolChange;
            Show(d, 3);
            // Automatic gearbox: the table is hidden.
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(p.m_Grid.GetColumnWidth(c), 0);
            EXPECT_FALSE(p.m_Grid.IsEditable());
            // Rows 1 and 2 are complete ranges: 0 to 1000 with M41 and 1000 to 3000 with M42. Row
            // 3 has no machine code and row 4 only its first cell, so the usable table ends after
            // row 2. Code can fill the cells although the table is hidden and closed to the user.
            p.m_Grid.SetItemText(1, 0, "0");
            p.m_Grid.SetItemText(1, 1, "1000");
            p.m_Grid.SetItemText(1, 2, "M41");
            p.m_Grid.SetItemText(2, 0, "1000");
            p.m_Grid.SetItemText(2, 1, "3000");
            p.m_Grid.SetItemText(2, 2, "M42");
            p.m_Grid.SetItemText(3, 0, "3000");
            p.m_Grid.SetItemText(3, 1, "6000");
            p.m_Grid.SetItemText(4, 0, "9");
            UiTestClickButton(&p, CToolChangePage::IDC_AUTO_GEARBOX);
            EXPECT_TRUE(p.m_Grid.IsEditable());
            for (int c = 0; c < 3; ++c)
                EXPECT_GT(p.m_Grid.GetColumnWidth(c), 0);
            EXPECT_FALSE(p.m_Grid.IsScrollBarEnabled(SB_HORZ));
            EXPECT_STREQ(p.m_Grid.GetItemText(2, 2), "M42");

            // Coolant codes of each type; the spindle-and-coolant switch.
            ChooseLine(&p, CToolChangePage::IDC_COOLANT_TYPE, 2);
            SetText(&p, CToolChangePage::IDC_COOLANT_START, "M50");
            ChooseLine(&p, CToolChangePage::IDC_COOLANT_TYPE, 3);
            EXPECT_STREQ(TextOf(&p, CToolChangePage::IDC_COOLANT_START), "");
            // Going to type 3 and back proves that the code was stored under type 2 and not merely
            // left in the control.
            ChooseLine(&p, CToolChangePage::IDC_COOLANT_TYPE, 2);
            EXPECT_STREQ(TextOf(&p, CToolChangePage::IDC_COOLANT_START), "M50");
            EXPECT_TRUE(Enabled(&p, CToolChangePage::IDC_START_WC_CW));
            UiTestClickButton(&p, CToolChangePage::IDC_SPINDLE_COOLANT);
            EXPECT_FALSE(Enabled(&p, CToolChangePage::IDC_START_WC_CW));
            EXPECT_FALSE(Enabled(&p, CToolChangePage::IDC_START_WC_CCW));
            EXPECT_TRUE(Enabled(&p, CToolChangePage::IDC_CORR_LENGTH_STRING));
            UiTestClickButton(&p, CToolChangePage::IDC_CORR_LENGTH);
            EXPECT_FALSE(Enabled(&p, CToolChangePage::IDC_CORR_LENGTH_STRING));

            // Saved before the page's own OK is sent, while rows 3 and 4 are still filled. The two
            // ranges counted in the file therefore show that saving itself stops at the incomplete
            // row.
            UiTestPushFileDialogAnswer(path.c_str());
            UiTestClickButton(&d, CPpConfigDlg::IDC_SAVE);
            // The page's OK: row 3 and every later cell emptied.
            p.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // The OK went to the page alone, so the dialog stays open and the mill-turn page can
            // still be tested in this step.
            EXPECT_STREQ(p.m_Grid.GetItemText(3, 0), "");
            EXPECT_STREQ(p.m_Grid.GetItemText(4, 0), "");
            EXPECT_STREQ(p.m_Grid.GetItemText(2, 2), "M42");

            // Mill-turn functions.
            CMillTurnPage& m = d.m_MillTurn;
            Show(d, 7);
            ChooseLine(&m, CMillTurnPage::IDC_FUNCTIONS, 2);
            SetText(&m, CMillTurnPage::IDC_FUNCTION_TEXT, "M-FIN");
            ChooseLine(&m, CMillTurnPage::IDC_FUNCTIONS, 1);
            ChooseLine(&m, CMillTurnPage::IDC_FUNCTIONS, 2);
            EXPECT_STREQ(TextOf(&m, CMillTurnPage::IDC_FUNCTION_TEXT), "M-FIN");
            d.EndDialog(IDOK);
        }});
    EXPECT_STREQ(dlg.m_ToolChange.Coolant_Start[2], "M50");
    EXPECT_STREQ(dlg.m_MillTurn.Fct[2], "M-FIN");
    const std::string saved = ReadFile(path);
    size_t ranges = 0;
    // Counts the entries by searching on from one character past the last match; the loop ends
    // when find answers npos.
    for (size_t at = saved.find("<GEARDEF_FROM"); at != std::string::npos; at = saved.find("<GEARDEF_FROM", at + 1))
        ++ranges;
    EXPECT_EQ(ranges, 2u);
    EXPECT_NE(saved.find("<GEARDEF_FROM=\"1000\" TO=\"3000\" MACHINE_CODE=\"M42\"/>"), std::string::npos);
    CPpConfigDlg reread;
    ASSERT_TRUE(reread.Load(path.c_str()));
    // The single click on the switch turned it to 0, and the file has to carry that 0 together
    // with the empty codes.
    EXPECT_EQ(reread.m_ToolChange.m_bSpindleWithCoolant, 0);
    EXPECT_STREQ(reread.m_ToolChange.start_wc_cw, "");
}

TEST_F(ConfigDialogTest, WordPreviewsFollowTheEditsAndEnterChecksThem)
{
    CPpConfigDlg dlg;
    const INT_PTR r = Run(dlg, {[&](CPpConfigDlg& d) {
            CWordFormatsPage& p = d.m_WordFormats;
            Show(d, 1);
            // Control ids are a base plus the word's index, so the index is looked up by letter
            // instead of being written as a number.
            const int x = CWordFormatsPage::IndexOf('X');
            const int g = CWordFormatsPage::IndexOf('G');
            EXPECT_STREQ(TextOf(&p, CWordFormatsPage::IDC_PREVIEW0 + x), "X1234.123");
            EXPECT_STREQ(TextOf(&p, CWordFormatsPage::IDC_PREVIEW0 + g), "G01");
            // Typing replaces the text in the field, as the second entry shows: the format ends up
            // as \"-\" alone. The preview has to follow: \"+4.3\" puts a sign after the letter,
            // and a format that can't be used gives the row of # signs.
            ASSERT_TRUE(UiTestTypeText(&p, CWordFormatsPage::IDC_FORMAT0 + x, "+4.3"));
            EXPECT_EQ(TextOf(&p, CWordFormatsPage::IDC_PREVIEW0 + x).Left(2), "X+");
            ASSERT_TRUE(UiTestTypeText(&p, CWordFormatsPage::IDC_FORMAT0 + x, "-"));
            EXPECT_STREQ(TextOf(&p, CWordFormatsPage::IDC_PREVIEW0 + x), "#########");
            const int s = CWordFormatsPage::IndexOf('S');
            EXPECT_STREQ(TextOf(&p, CWordFormatsPage::IDC_PREVIEW0 + s), "S1234.");
            UiTestClickButton(&p, CWordFormatsPage::IDC_DECIM0 + s);
            EXPECT_STREQ(TextOf(&p, CWordFormatsPage::IDC_PREVIEW0 + s), "S1234");
            // Enter in the page: the check, then OK for the dialog.
            UiTestFocus(&p, CWordFormatsPage::IDC_WORD0 + g);
            UiTestKey(&p, VK_RETURN);
            UiTestProcessEvents();
        }});
    // The dialog closes whatever the page's check found (it used to stay open).
    EXPECT_EQ(r, IDOK);
    ASSERT_FALSE(boxes.empty());
    EXPECT_STREQ(boxes.back().text, "Mauvais format");
    // The mask keeps the icon bits only, so the buttons of the box don't affect the comparison.
    EXPECT_EQ(boxes.back().type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    // The warning doesn't correct or discard the entry: the dialog closes with OK and the bad
    // format is stored as typed.
    EXPECT_STREQ(dlg.m_WordFormats.Format[CWordFormatsPage::IndexOf('X')], "-");
}

TEST_F(ConfigDialogTest, EnterClosesWithOkAndCtrlEnterTypesALineBreak)
{
    CPpConfigDlg dlg;
    const INT_PTR r = Run(dlg, {[&](CPpConfigDlg& d) {
                                    CGeneralPage& p = d.m_General;
                                    SetText(&p, CGeneralPage::IDC_START_PROG, "A");
                                    ASSERT_TRUE(UiTestFocus(&p, CGeneralPage::IDC_START_PROG));
                                    auto* edit = static_cast<CEdit*>(p.GetDlgItem(CGeneralPage::IDC_START_PROG));
                                    // Puts the caret after the \"A\", so that the line break and
                                    // the \"B\" follow it.
                                    edit->SetSel(1, 1);
                                    UiTestKey(&p, VK_RETURN, MK_CONTROL);
                                    UiTestChars(&p, "B");
                                    UiTestProcessEvents();
                                    EXPECT_STREQ(TextOf(&p, CGeneralPage::IDC_START_PROG), "A\r\nB");
                                    // The same key without Ctrl closes the dialog with OK, and the
                                    // stored text keeps its line break.
                                    UiTestKey(&p, VK_RETURN);
                                    UiTestProcessEvents();
                                }});
    EXPECT_EQ(r, IDOK);
    EXPECT_STREQ(dlg.m_General.Start_Prog, "A\r\nB");
}

// Replaces the command that opens files with a script that records its arguments, presses F1 and
// reads the record. The folder name \"my pps\" has a space on purpose: each argument is written on
// a line of its own, so a path split at the space would give two lines.
TEST_F(ConfigDialogTest, F1HandsTheHelpFileBesideThePlugInToTheShellsOpen)
{
    // A recording "xdg-open" first in PATH.
    const std::string bin = data + "/bin";
    std::filesystem::create_directories(bin);
    const std::string record = data + "/opened.txt";
    {
        // The stream lives in a block of its own so that the script is written out and closed
        // before it is made executable and run.
        std::ofstream script(bin + "/xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record << "'; done\n";
    }
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const char* oldPath = getenv("PATH");
    // Copied, because the pointer from getenv may no longer be valid once setenv has changed the
    // variable.
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    const std::string pps = data + "/my pps";
    std::filesystem::create_directories(pps);
    std::ofstream(pps + "/Nexolin.htm") << "<html></html>";
    // The help file is looked for in the folder of the plug-in named here, so this path decides
    // which Nexolin.htm is opened.
    Pp.Config_Name = (pps + "/Ostravel.so").c_str();

    CPpConfigDlg dlg;
    Run(dlg, {[&](CPpConfigDlg& d) {
            UiTestFocus(&d.m_General, CGeneralPage::IDC_PARTNO);
            UiTestKey(&d.m_General, VK_F1);
            d.EndDialog(IDOK);
        }});
    setenv("PATH", savedPath.c_str(), 1);
    // The script runs as a separate process, so the test waits for its file, at most 200 times 10
    // ms, or 2 seconds. The shell creates the file before printf has filled it, which is why a
    // further 20 ms follow.
    for (int i = 0; i < 200 && !std::filesystem::exists(record); ++i)
        usleep(10000);
    usleep(20000);
    EXPECT_EQ(ReadFile(record), pps + "/Nexolin.htm\n");
}

TEST_F(ConfigDialogTest, MiscPageRules)
{
    CPpConfigDlg dlg;
    dlg.m_Misc.m_bDefaultDir = 0;
    Run(dlg, {[&](CPpConfigDlg& d) {
            CMiscPage& p = d.m_Misc;
            Show(d, 9);
            EXPECT_FALSE(Visible(&p, CMiscPage::IDC_DEFAULT_DIR));
            EXPECT_FALSE(Visible(&p, CMiscPage::IDC_DEFAULT_DIR_BROWSE));
            // The rule is checked against the setting the page starts with, so the test holds for
            // either default: one click must turn both fields to the opposite state.
            const bool on = p.ActivateInsertPause != 0;
            EXPECT_EQ(Enabled(&p, CMiscPage::IDC_TANGENCY), on);
            UiTestClickButton(&p, CMiscPage::IDC_INSERT_PAUSE);
            EXPECT_EQ(Enabled(&p, CMiscPage::IDC_TANGENCY), !on);
            EXPECT_EQ(Enabled(&p, CMiscPage::IDC_PAUSE_INSERT), !on);
            d.EndDialog(IDOK);
        }});
}

// The grouped list box on a small dialog of its own.
class GroupListHost : public CDialog {
public:
    GroupListHost() : CDialog(100) {}
    void BuildTemplate(CDialogTemplate& t) override
    {
        t.Caption("groups");
        // LBS_HASSTRINGS makes the owner-drawn list keep its texts; without it, it would store
        // only a data value for each line. The id 1032 must be the one bound in OnInitDialog.
        t.Row().Add(CDlgItem{"LISTBOX", 1032, "",
                             LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 240, 600, 0});
    }
    BOOL OnInitDialog() override
    {
        CDataExchange bind(this, FALSE);
        // Attaches m_List to the list box of the template; from here on the control's messages
        // reach CGroupListBox, which the mouse and key tests below depend on.
        DDX_Control(&bind, 1032, m_List);
        return TRUE;
    }
    CGroupListBox m_List;
};

TEST_F(ConfigDialogTest, GroupedListBox)
{
    GroupListHost host;
    ASSERT_TRUE(host.Create(100, nullptr));
    CGroupListBox& l = host.m_List;
    EXPECT_EQ(l.AddGroup(nullptr), E_POINTER);
    EXPECT_EQ(l.AddGroup(""), E_INVALIDARG);
    const char* names[3] = {"Un", "Deux", "Trois"};
    for (int g = 0; g < 3; ++g) {
        ASSERT_EQ(l.AddGroup(names[g]), S_OK);
        for (int i = 0; i < 10; ++i) {
            CString text;
            text.Format("%s %d", names[g], i);
            EXPECT_EQ(l.AddItem(names[g], text), i);
            // The value holds the group in its high word and the item in its low word, so a lookup
            // in the wrong group can't give the right number: item 9 of \"Deux\" is 65536 + 9.
            EXPECT_EQ(l.SetItemValue(names[g], i, static_cast<DWORD>(g * 65536 + i)), S_OK);
        }
    }
    EXPECT_EQ(l.AddGroup("Deux"), E_INVALIDARG);
    EXPECT_EQ(l.GetCount(), 3);
    EXPECT_EQ(l.OpenGroup(TRUE, "Deux"), S_OK);
    EXPECT_EQ(l.GetCount(), 13);
    EXPECT_EQ(l.GetGroupHeader("Trois"), 12);
    EXPECT_EQ(l.GetItemIndex(2), 0);
    EXPECT_EQ(l.GetItemIndex(1), -1);
    EXPECT_TRUE(l.IsGroupHeader(1));
    EXPECT_FALSE(l.IsGroupHeader(2));
    CString name;
    ASSERT_TRUE(l.GetGroupName(11, name));
    EXPECT_STREQ(name, "Deux");
    EXPECT_EQ(l.GetItemValue("Deux", 9), 65536 + 9);
    // Reading outside the group or from an unknown group answers -1, while changing something
    // there answers E_INVALIDARG. Index 10 is the first one past the ten items.
    EXPECT_EQ(l.GetItemValue("Deux", 10), -1);
    EXPECT_EQ(l.GetItemValue("Quatre", 0), -1);
    EXPECT_EQ(l.SetItemValue("Deux", 10, 1), E_INVALIDARG);
    EXPECT_EQ(l.OpenGroup(TRUE, "Quatre"), E_INVALIDARG);
    // An item added to an open group goes below its last line.
    EXPECT_EQ(l.AddItem("Deux", "Deux 10"), 10);
    EXPECT_EQ(l.GetCount(), 14);
    EXPECT_EQ(l.GetGroupHeader("Trois"), 13);
    EXPECT_EQ(l.OpenGroup(FALSE, "Deux"), S_OK);
    EXPECT_EQ(l.GetCount(), 3);
    EXPECT_EQ(l.GetGroupHeader("Trois"), 2);

    // Mouse and keys: the push box toggles, the text only selects, a double click and
    // Space toggle.
    host.ShowWindow(SW_SHOW);
    UiTestProcessEvents();
    CRect r;
    ASSERT_NE(l.GetItemRect(0, &r), LB_ERR);
    const CPoint box(r.left + 3 + (r.Height() - 3) / 2, r.top + 1 + (r.Height() - 3) / 2);
    l.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.x, box.y));
    EXPECT_TRUE(l.IsGroupOpen("Un"));
    EXPECT_EQ(l.GetCount(), 13);
    EXPECT_EQ(l.GetCurSel(), 0);
    // The same point works again, because opening a group adds its lines below the header and
    // leaves the header in place.
    l.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.x, box.y));
    EXPECT_FALSE(l.IsGroupOpen("Un"));
    ASSERT_NE(l.GetItemRect(1, &r), LB_ERR);
    const CPoint text(r.left + 60, r.top + r.Height() / 2);
    ASSERT_TRUE(UiTestMouseClick(&l, WM_LBUTTONDOWN, text));
    UiTestProcessEvents();
    EXPECT_EQ(l.GetCurSel(), 1);
    EXPECT_FALSE(l.IsGroupOpen("Deux"));
    l.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(text.x, text.y));
    EXPECT_TRUE(l.IsGroupOpen("Deux"));
    // Space acts on the selected line, so the header is selected explicitly before the key is
    // sent.
    l.SetCurSel(1);
    l.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_FALSE(l.IsGroupOpen("Deux"));

    // A grab draws the lines through the list's owner drawing: the header face and its box.
    CBitmap shot;
    ASSERT_TRUE(UiTestGrabWindow(&l, shot));
    host.DestroyWindow();
}

// One picture per tab, with the French captions: into $OSTRAVEL_SCREENSHOTS when set
// (docs/images), else into the test's own folder.
TEST_F(ConfigDialogTest, EveryTabDrawsItsPage)
{
    const char* env = getenv("OSTRAVEL_SCREENSHOTS");
    // A variable that is set but empty counts as not set; the pictures would otherwise go to the
    // root folder.
    const std::string folder = env && *env ? std::string(env) : data;
    // In tab order, since the index serves both for the tab and for the file name: tab 3 is saved
    // as ostravel-config-3-toolchange.png.
    const char* names[PP_CONFIG_PAGES] = {"general", "formats", "sequence", "toolchange", "subprograms",
                                          "drilling", "turning", "millturn", "origins", "misc"};
    CPpConfigDlg dlg;
    Run(dlg, {[&](CPpConfigDlg& d) {
            // Both grouped lists are opened first, so that their pictures show entries and not
            // just closed headers.
            d.m_Sequence.m_List.OpenGroup(TRUE, CSequencePage::GroupName(0));
            d.m_DrillCycles.m_List.OpenGroup(TRUE, CDrillCyclesPage::GroupName(0));
            for (int tab = 0; tab < PP_CONFIG_PAGES; ++tab) {
                Show(d, tab);
                EXPECT_TRUE(d.GetPage(tab)->IsWindowVisible());
                const std::string png = folder + "/ostravel-config-" + std::to_string(tab) + "-" + names[tab] + ".png";
                ASSERT_TRUE(UiTestSaveWindowImage(&d, png.c_str()));
                // The size check catches a picture file that is empty or cut short; what the page
                // looks like is not compared.
                EXPECT_GT(std::filesystem::file_size(png), 1000u);
            }
            d.EndDialog(IDOK);
        }});
}
