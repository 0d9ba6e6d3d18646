// The configuration dialog 129 and its sub-dialogs 1500 to 1503, driven headless through the
// test hooks; F1 and the edits of dialog 129 through the plug-in itself.
#include "TaumbrelRunTest.h"

#include "controls/EnableComboBox.h"
#include "ui/Controls.h"
#include "ui/UiTest.h"

#include <functional>

namespace {

// Each test queues its dialog steps before the call that opens the dialog, in the order the
// dialogs come up: a step that clicks a sub-dialog's button goes on only after the next queued
// step has closed that sub-dialog.
class TaumbrelDialogTest : public TaumbrelRunTest {
protected:
    static CString Text(CWnd& d, int id) { return UiTestControlText(&d, id); }
    static bool Enabled(CWnd& d, int id) { return UiTestControlEnabled(&d, id); }
    // A picture of the dialog on top for the docs when PPS_DIALOG_IMAGES names a folder.
    void Picture(CDialog& d, const char* name)
    {
        // Without the variable no image is written and the checks run the same.
        if (const char* dir = getenv("PPS_DIALOG_IMAGES"))
            UiTestSaveWindowImage(&d, (std::string(dir) + "/" + name).c_str());
    }
};

TEST_F(TaumbrelDialogTest, Dialog129ShowsTheFileItReadsAndItsEditsReachTheSameRun)
{
    BuildCut();
    config.partno = "FROMFILE";
    // 5 is 1 + 4, so items 0 and 2 of the combo are ticked when the dialog opens.
    config.commentFormat = 5;
    config.toolChangeBlocks = "TOOL CALL $tool_num Z $spindle_speed\r\n$comments";
    options = " -e -m:3";
    UiTestPushDialogStep([&](CDialog& d) {
        EXPECT_EQ(Text(d, CTaumbrelConfig::IDC_PARTNO), "FROMFILE");
        // The comment combo shows the ticked items of the bit set 5.
        EXPECT_EQ(Text(d, CTaumbrelConfig::IDC_COMMENTS), "entre () + force majuscule");
        Picture(d, "taumbrel-129.png");
        d.SetDlgItemText(CTaumbrelConfig::IDC_PARTNO, "EDITED");
        auto* combo = dynamic_cast<CEnableComboBox*>(d.GetDlgItem(CTaumbrelConfig::IDC_COMMENTS));
        // A failed ASSERT inside a step returns from that lambda alone; the test body after the
        // modal call still runs.
        ASSERT_NE(combo, nullptr);
        if (const char* dir = getenv("PPS_DIALOG_IMAGES")) {
            // The dialog with the comment combo open: its check boxes.
            combo->ShowDropDown(TRUE);
            UiTestProcessEvents();
            CRect r;
            d.GetWindowRect(&r);
            // The open list is a window of its own that can hang below the dialog, so the screen
            // is captured, with 60 pixels more at the bottom, instead of the dialog's window.
            UiTestSaveScreenImage(RECT{r.left, r.top, r.right, r.bottom + 60},
                                  (std::string(dir) + "/taumbrel-129-comments-open.png").c_str());
            combo->ShowDropDown(FALSE);
            UiTestProcessEvents();
        }
        // Unticking item 0 and ticking item 1 turns the set 5 into 2 + 4 = 6; item 2, the upper
        // case, stays on, which is why the description is expected in capitals.
        combo->EnableItem(0, FALSE);
        combo->EnableItem(1, TRUE);
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    // The dialog opens inside this run, so the step above has to be queued by now.
    const std::vector<std::string> body = Unnumbered(RunLines());
    EXPECT_TRUE(Has(body, "BEGIN PGM EDITED MM"));
    // Semicolon comments, upper case: the tool's description.
    EXPECT_TRUE(Has(body, ";FRAISE D6"));
}

TEST_F(TaumbrelDialogTest, ANonNumericRadiusKeepsTheDialogOpen)
{
    CTaumbrelConfig c;
    UiTestPushDialogStep([&](CDialog& d) {
        d.SetDlgItemText(CTaumbrelConfig::IDC_RMAX, "abc");
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
        // The click has returned and the window is still up: the OK was refused, and the same step
        // can correct the field and press OK again.
        EXPECT_TRUE(d.m_hWnd != nullptr && d.IsWindowVisible());
        d.SetDlgItemText(CTaumbrelConfig::IDC_RMAX, "25.5");
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    EXPECT_EQ(c.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(c.rMaxRadius, 25.5);
    // The refusal must also have told the user something; its wording is left open here.
    EXPECT_FALSE(Messages().empty());
}

TEST_F(TaumbrelDialogTest, TheNumberFormatsDialogPreviewsEveryKeystrokeAndRefusesABadFormat)
{
    CTaumbrelConfig c;
    bool refused = false;
    // First the step of dialog 129, then the one of the formats dialog its button opens. The
    // second OK here closes 129 once the sub-dialog is gone.
    UiTestPushDialogStep([&](CDialog& d) {
        ASSERT_TRUE(UiTestClickButton(&d, CTaumbrelConfig::IDC_FORMATS));
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    UiTestPushDialogStep([&](CDialog& d) {
        const int x = CNumberFormatsDialog::PreviewIds[TAUMBREL_X];
        EXPECT_EQ(Text(d, x), "X1234.123");
        Picture(d, "taumbrel-1502-formats.png");
        d.SetDlgItemText(CNumberFormatsDialog::FormatIds[TAUMBREL_X], "");
        // Setting the text is enough to redraw the preview; no button is pressed between the edit
        // and this check.
        EXPECT_EQ(Text(d, x), "#########");
        // The message box comes up inside the OK click, so its answer must be waiting before the
        // click.
        UiTestPushMessageBoxAnswer(IDOK);
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
        // Kept in a variable outside the step so that it can be checked after both dialogs have
        // closed.
        refused = d.IsWindowVisible() != FALSE;
        d.SetDlgItemText(CNumberFormatsDialog::FormatIds[TAUMBREL_X], "+4.2");
        EXPECT_EQ(Text(d, x).Left(1), "X");
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    EXPECT_EQ(c.DoModal(), IDOK);
    EXPECT_TRUE(refused);
    bool bad = false;
    for (const std::string& t : Messages())
        bad = bad || t == "Mauvais format";
    EXPECT_TRUE(bad);
    EXPECT_EQ(c.formats[TAUMBREL_X], "+4.2");
}

TEST_F(TaumbrelDialogTest, TheCycleDialogGreysTheTemplateOfASubprogramEntryAndKeepsEarlierEntriesOnCancel)
{
    CTaumbrelConfig c;
    UiTestPushDialogStep([&](CDialog& d) {
        ASSERT_TRUE(UiTestClickButton(&d, CTaumbrelConfig::IDC_CYCLES));
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    UiTestPushDialogStep([&](CDialog& d) {
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(caption, "Presence des cycles de percages");
        EXPECT_TRUE(Enabled(d, CCycleTemplatesDialog::IDC_TEMPLATE));
        Picture(d, "taumbrel-1503-cycles.png");
        // No entry has been selected by the test yet, so this click acts on entry 0, as its mode
        // shows at the end.
        ASSERT_TRUE(UiTestClickButton(&d, CCycleTemplatesDialog::IDC_USE_SUB));
        EXPECT_FALSE(Enabled(d, CCycleTemplatesDialog::IDC_TEMPLATE));
        auto* list = dynamic_cast<CListBox*>(d.GetDlgItem(CCycleTemplatesDialog::IDC_LIST));
        ASSERT_NE(list, nullptr);
        list->SetCurSel(4);
        // SetCurSel sends no LBN_SELCHANGE, so the notification a user's click would cause is sent
        // by hand; without it the dialog would not learn of the new selection.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CCycleTemplatesDialog::IDC_LIST, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(list->m_hWnd));
        EXPECT_EQ(Text(d, CCycleTemplatesDialog::IDC_TEMPLATE).Left(14), "CYCL DEF 73.0 ");
        d.SetDlgItemText(CCycleTemplatesDialog::IDC_TEMPLATE, "CHANGED");
        // Entry 4 is still the selected one when Cancel comes, so its edit is dropped, while the
        // change to entry 0 was left behind by the selection change and stays.
        ASSERT_TRUE(UiTestClickButton(&d, IDCANCEL));
    });
    ASSERT_EQ(c.DoModal(), IDOK);
    EXPECT_EQ(c.cycles[0].mode, 1);
    EXPECT_EQ(c.cycles[4].tmpl.Left(14), "CYCL DEF 73.0 ");
}

TEST_F(TaumbrelDialogTest, TheToolChangeDialogKeepsTheCoolantTextsOfEachTypeAndTheSubprogramDialogItsCall)
{
    CTaumbrelConfig c;
    // Three clicks open three sub-dialogs in turn, the subprogram one twice, and the three steps
    // below serve them in that order.
    UiTestPushDialogStep([&](CDialog& d) {
        ASSERT_TRUE(UiTestClickButton(&d, CTaumbrelConfig::IDC_TOOL_CHANGE));
        ASSERT_TRUE(UiTestClickButton(&d, CTaumbrelConfig::IDC_SUBPROGRAM));
        ASSERT_TRUE(UiTestClickButton(&d, CTaumbrelConfig::IDC_SUBPROGRAM));
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    UiTestPushDialogStep([&](CDialog& d) {
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(caption, "Gestion des changmenents d'outils");
        Picture(d, "taumbrel-1500-toolchange.png");
        auto* list = dynamic_cast<CListBox*>(d.GetDlgItem(CTool_Change::IDC_COOLANT_LIST));
        ASSERT_NE(list, nullptr);
        auto select = [&](int i) {
            list->SetCurSel(i);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CTool_Change::IDC_COOLANT_LIST, LBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(list->m_hWnd));
        };
        EXPECT_EQ(Text(d, CTool_Change::IDC_COOLANT_START), "M8");
        select(1);
        EXPECT_EQ(Text(d, CTool_Change::IDC_COOLANT_START), "M7");
        d.SetDlgItemText(CTool_Change::IDC_COOLANT_START, "M88");
        // Moving to another type and back shows that the edit is stored per type: type 1 returns
        // with M88, and type 2 has not taken it over.
        select(2);
        EXPECT_EQ(Text(d, CTool_Change::IDC_COOLANT_START), "");
        select(1);
        EXPECT_EQ(Text(d, CTool_Change::IDC_COOLANT_START), "M88");
        ASSERT_TRUE(UiTestClickButton(&d, CTool_Change::IDC_FORCE_FEED));
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    UiTestPushDialogStep([&](CDialog& d) {
        Picture(d, "taumbrel-1501-subprograms.png");
        EXPECT_EQ(Text(d, CSubprogramCallDialog::IDC_CALL), "CALL LBL $num_sp REP");
        d.SetDlgItemText(CSubprogramCallDialog::IDC_CALL, "LOST");
        ASSERT_TRUE(UiTestClickButton(&d, IDCANCEL));
    });
    UiTestPushDialogStep([&](CDialog& d) {
        d.SetDlgItemText(CSubprogramCallDialog::IDC_CALL, "CALL LBL $num_sp REP5");
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    ASSERT_EQ(c.DoModal(), IDOK);
    EXPECT_EQ(c.coolantStart[1], "M88");
    // The neighbouring type keeps its text: only the edited index changes.
    EXPECT_EQ(c.coolantStart[0], "M8");
    EXPECT_EQ(c.forceFeedOutput, 1);
    EXPECT_EQ(c.coolantOutput, 0);
    EXPECT_EQ(c.callSP, "CALL LBL $num_sp REP5");
}

TEST_F(TaumbrelDialogTest, LoadAndSaveConfigRoundTripAFile)
{
    CTaumbrelConfig c;
    const std::string path = data + "/pp_config/saved.dpp";
    UiTestPushDialogStep([&](CDialog& d) {
        d.SetDlgItemText(CTaumbrelConfig::IDC_PARTNO, "SAVED");
        UiTestPushFileDialogAnswer(path.c_str(), TRUE);
        ASSERT_TRUE(UiTestClickButton(&d, CTaumbrelConfig::IDC_SAVE));
        // Overwrites the field after saving, so that SAVED can only come back from the file.
        d.SetDlgItemText(CTaumbrelConfig::IDC_PARTNO, "OTHER");
        UiTestPushFileDialogAnswer(path.c_str(), TRUE);
        ASSERT_TRUE(UiTestClickButton(&d, CTaumbrelConfig::IDC_LOAD));
        EXPECT_EQ(Text(d, CTaumbrelConfig::IDC_PARTNO), "SAVED");
        ASSERT_TRUE(UiTestClickButton(&d, IDCANCEL));
    });
    // Dialog 129 ends with Cancel, yet the file stays: saving does not wait for OK.
    EXPECT_EQ(c.DoModal(), IDCANCEL);
    const std::vector<UiTestFileDialogRecord>& shown = UiTestFileDialogs();
    // One record per file dialog, in the order shown: index 0 is the save, index 1 the load.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].filter, "Fichiers Dpp (*.DPP)|*.dpp|Tous les fichiers (*.*)|*.*||");
    EXPECT_EQ(shown[0].defExt, "dpp");
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(TaumbrelDialogTest, F1HandsTheHelpPageBesideThePluginToTheShellsOpen)
{
    BuildCut();
    doc.m_Meca.pp_options = "";
    UiTestPushDialogStep([&](CDialog& d) {
        ASSERT_TRUE(UiTestKey(&d, VK_F1));
        // Closes the dialog so that the run below can return.
        ASSERT_TRUE(UiTestClickButton(&d, IDCANCEL));
    });
    RunTo(NcPath());
    // The whole log is compared, so a second open or another page would fail as well.
    EXPECT_EQ(WaitForLog(openLog), std::string(MIVO_PPS_FOLDER "/Nexolin.htm\n"));
}

} // namespace
