// The configuration dialog 129 and its sub-dialogs 131, 136 and 143, driven headless through
// the test hooks; F1 through the plug-in itself.
#include "NexolinRunTest.h"

#include "ui/Controls.h"
#include "ui/UiTest.h"

#include <functional>

namespace {

// Drives the dialogs from lambdas queued before the modal loop starts, since the opening call does
// not return until the dialog closes. Tests that look at the stored settings call RunDialog on a
// CNexolinConfig of their own; tests that look at the written program or the help page queue their
// steps directly and let the run open dialog 129. Either way, the checks on the results come after
// the dialogs have closed.
class NexolinDialogTest : public PpsProgram<NexolinRunTest> {
protected:
    // Runs dialog 129 of a record with the steps (each given the dialog on top).
    INT_PTR RunDialog(CNexolinConfig& c, const std::vector<std::function<void(CDialog&)>>& steps)
    {
        // Order matters: a step that clicks a sub-dialog's button is followed by the step for that
        // sub-dialog, and once it closes the next step gets dialog 129 again. One step missing or
        // too many shifts all later ones onto the wrong dialog.
        for (const auto& s : steps)
            UiTestPushDialogStep(s);
        // The result is the id that closed the dialog, such as IDOK.
        return c.DoModal();
    }
    static CString Text(CWnd& d, int id) { return UiTestControlText(&d, id); }
    static bool Enabled(CWnd& d, int id) { return UiTestControlEnabled(&d, id); }
};

TEST_F(NexolinDialogTest, TheFieldsOfDialog129ReachTheRun)
{
    const int mill = Mill();
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    options = " -e -m:3";
    // The step is queued before RunLines because the run opens the dialog. A failing ASSERT in the
    // lambda leaves the lambda, not the test, so the checks further down still execute.
    UiTestPushDialogStep([&](CDialog& d) {
        d.SetDlgItemText(CNexolinConfig::IDC_PARTNO, "PIECE 9");
        ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_COMMENTS));
        // The text is split at CR LF, and a leading # asks for a block number: DEBUT comes out
        // bare, while #G90 comes out as N5 G90.
        d.SetDlgItemText(CNexolinConfig::IDC_START_PROG, "DEBUT\r\n#G90");
        d.SetDlgItemText(CNexolinConfig::IDC_END_PROG, "#M30");
        d.SetDlgItemText(CNexolinConfig::IDC_END_FILE, "#%\r\nFIN");
        d.SetDlgItemText(CNexolinConfig::IDC_EDITOR, editor.c_str());
        d.SetDlgItemText(CNexolinConfig::IDC_INC_NUM, "5");
        // Item indexes start at 0. Item 3 of the origin list is what gives the single PA3 checked
        // below.
        ASSERT_TRUE(UiTestChooseComboItem(d.GetDlgItem(CNexolinConfig::IDC_ORIGIN), 3));
        ASSERT_TRUE(UiTestChooseComboItem(d.GetDlgItem(CNexolinConfig::IDC_TOOL_CHANGE), 0));
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    const std::vector<std::string> lines = RunLines();
    // Stops here if the program is too short, because lines[4] is read below.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1], "DEBUT");
    // The increment of 5 is also the first number, so the numbered blocks run N5, N10, N15; the
    // bare DEBUT before them uses up no number.
    EXPECT_EQ(lines[2], "N5 G90");
    EXPECT_EQ(lines[3], "N10 (" + NcPath() + ")");
    EXPECT_EQ(lines[4], "N15 (PIECE 9)");
    const std::vector<std::string> u = Unnumbered(lines);
    EXPECT_TRUE(Has(u, "T1 M06 (FRAISE D6)"));
    EXPECT_EQ(CountContaining(u, "PA3"), 1);
    // The end of the program is checked from the back: M30 from the end-of-program text, then %
    // and FIN from the end-of-file text. The first two were entered with #, so they are compared
    // with their numbers removed.
    EXPECT_EQ(u[u.size() - 3], "M30");
    EXPECT_EQ(u[u.size() - 2], "%");
    EXPECT_EQ(lines.back(), "FIN");
    // The log holds the program's path, then -m:3 on its own line; the -e of the options is not
    // handed on to the editor.
    EXPECT_EQ(WaitForLog(editorLog), NcPath() + "\n-m:3\n");
}

TEST_F(NexolinDialogTest, ANonNumericIncrementKeepsTheDialogOpenWithTheFrameworksMessage)
{
    CNexolinConfig c;
    bool stillOpen = false;
    const INT_PTR r = RunDialog(c, {[&](CDialog& d) {
                                        d.SetDlgItemText(CNexolinConfig::IDC_INC_NUM, "dix");
                                        // The click's result is left unchecked because this OK is
                                        // meant to be refused. The same step then goes on with the
                                        // dialog still open, enters 10 and closes it.
                                        UiTestClickButton(&d, IDOK);
                                        stillOpen = d.IsWindowVisible() != FALSE;
                                        d.SetDlgItemText(CNexolinConfig::IDC_INC_NUM, "10");
                                        UiTestClickButton(&d, IDOK);
                                    }});
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(c.incNum, 10u);
    // Checks that a message was shown, not its wording, which belongs to the framework.
    ASSERT_FALSE(Messages().empty());
}

TEST_F(NexolinDialogTest, TheSubDialogsKeepTheirEditsOnOkAndRestoreThemOnCancel)
{
    CNexolinConfig c;
    // Thirteen steps: three pairs of opening a sub-dialog and closing it with OK, the same three
    // pairs closed with Cancel, and a last OK for dialog 129. The OK round comes first so that
    // Cancel has edited values to go back to, not just the initial ones.
    RunDialog(c, {[&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_CYCLES)); },
                  [&](CDialog& d) {
                      d.SetDlgItemText(CNexolinCyclesDlg::CodeIds[NEXOLIN_SIMPLE], "71");
                      ASSERT_TRUE(UiTestClickButton(&d, IDOK));
                  },
                  [&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_FORMATS)); },
                  [&](CDialog& d) {
                      // LetterIndex gives the position of a letter in FormatIds as well as in
                      // c.formats, so the field edited here is the entry read back at the end.
                      d.SetDlgItemText(CNexolinFormatsDlg::FormatIds[CNexolinConfig::LetterIndex('X')], "5.2");
                      ASSERT_TRUE(UiTestClickButton(&d, IDOK));
                  },
                  [&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_MISC)); },
                  [&](CDialog& d) {
                      d.SetDlgItemText(CNexolinMiscDlg::IDC_TOLERANCE, "0.05");
                      ASSERT_TRUE(UiTestClickButton(&d, IDOK));
                  },
                  // Cancel in each puts back what it held when it opened.
                  [&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_CYCLES)); },
                  [&](CDialog& d) {
                      // Differs from the 71 stored earlier, so a Cancel that let the edit through
                      // would show up as 99 in the final check.
                      d.SetDlgItemText(CNexolinCyclesDlg::CodeIds[NEXOLIN_SIMPLE], "99");
                      ASSERT_TRUE(UiTestClickButton(&d, IDCANCEL));
                  },
                  [&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_FORMATS)); },
                  [&](CDialog& d) {
                      d.SetDlgItemText(CNexolinFormatsDlg::FormatIds[CNexolinConfig::LetterIndex('X')], "6.1");
                      ASSERT_TRUE(UiTestClickButton(&d, IDCANCEL));
                  },
                  [&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_MISC)); },
                  [&](CDialog& d) {
                      d.SetDlgItemText(CNexolinMiscDlg::IDC_TOLERANCE, "0.5");
                      ASSERT_TRUE(UiTestClickButton(&d, IDCANCEL));
                  },
                  [&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, IDOK)); }});
    // The values of the OK round must survive the Cancel round: 71 and not 99, 5.2 and not 6.1,
    // 0.05 and not 0.5.
    EXPECT_EQ(c.cycles[NEXOLIN_SIMPLE].code, 71);
    EXPECT_EQ(c.formats[CNexolinConfig::LetterIndex('X')], "5.2");
    EXPECT_DOUBLE_EQ(c.tollSplines, 0.05);
}

TEST_F(NexolinDialogTest, InTheCycleDialogUntickingDeepDrillingDisablesItsCodeAndTheRunWritesNoDeepCycle)
{
    // deepEnabled starts as true so that the EXPECT_FALSE on it fails if the step never gets as
    // far as reading the control.
    bool allEnabled = true, deepEnabled = true;
    options = " -e -m:3";
    // One hole of four passes, built as the drilling path is.
    drill = Drill();
    HoleCycleSpec spec;
    spec.text = "Trou";
    spec.holes = {{10, 10, 0}};
    // A depth of 10 in 4 passes makes 2.5 per pass, the Q2.5 expected in the cycle block of the
    // second run.
    spec.depth = 10;
    spec.passes = "4";
    spec.rapidApproach = 2;
    spec.safety = 2;
    BuildCycleOp(spec);
    UiTestPushDialogStep([&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_CYCLES)); });
    UiTestPushDialogStep([&](CDialog& d) {
        // Has to be read before the click on the deep drilling box, which disables one of these
        // code fields.
        for (int id : CNexolinCyclesDlg::CodeIds)
            allEnabled = allEnabled && Enabled(d, id);
        // The letters of the R, Q and pause words.
        d.SetDlgItemText(CNexolinCyclesDlg::IDC_RETRACT_LETTER, "W");
        d.SetDlgItemText(CNexolinCyclesDlg::IDC_PASS_LETTER, "Q");
        d.SetDlgItemText(CNexolinCyclesDlg::IDC_PAUSE_LETTER, "P");
        // The click toggles the box, so this relies on the dialog opening with deep drilling
        // ticked.
        ASSERT_TRUE(UiTestClickButton(&d, CNexolinCyclesDlg::CheckIds[NEXOLIN_DEEP]));
        deepEnabled = Enabled(d, CNexolinCyclesDlg::CodeIds[NEXOLIN_DEEP]);
        ASSERT_TRUE(UiTestSaveWindowImage(&d, Picture("NEXOLIN_SCREENSHOTS", "nexolin-131-cycles.png").c_str()));
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    UiTestPushDialogStep([&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, IDOK)); });
    std::vector<std::string> u = Unnumbered(RunLines());
    EXPECT_TRUE(allEnabled);
    EXPECT_FALSE(deepEnabled);
    EXPECT_EQ(CountContaining(u, "G83"), 0);
    // Without the cycle the hole is still drilled, written as a plain feed move down to Z-10.
    EXPECT_TRUE(Has(u, "G1 Z-10 F100")) << ::testing::PrintToString(u);

    // With deep drilling ticked, the letters name the words of the cycle block.
    UiTestPushDialogStep([&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_CYCLES)); });
    // The deep drilling box is not touched here, so this run must open with it ticked although the
    // first run unticked it. The letters are entered again as well, not taken over from the first
    // run.
    UiTestPushDialogStep([&](CDialog& d) {
        d.SetDlgItemText(CNexolinCyclesDlg::IDC_RETRACT_LETTER, "W");
        d.SetDlgItemText(CNexolinCyclesDlg::IDC_PASS_LETTER, "Q");
        d.SetDlgItemText(CNexolinCyclesDlg::IDC_PAUSE_LETTER, "P");
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    UiTestPushDialogStep([&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, IDOK)); });
    u = Unnumbered(RunLines());
    // W carries the distance of 2 and Q the depth of one pass, 10 / 4 = 2.5, each under the letter
    // entered in the dialog.
    EXPECT_TRUE(Has(u, "G83 P1 X10 Y10 Z-10 W2 Q2.5 F100 PA1 M13 S2000")) << ::testing::PrintToString(u);
}

TEST_F(NexolinDialogTest, TheFormatDialogPreviewsEveryKeystrokeAndRefusesABadFormat)
{
    CNexolinConfig c;
    const int x = CNexolinConfig::LetterIndex('X');
    const int fx = CNexolinFormatsDlg::FormatIds[x], px = CNexolinFormatsDlg::PreviewIds[x];
    std::vector<std::string> seen;
    bool stayed = false;
    RunDialog(c, {[&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_FORMATS)); },
                  [&](CDialog& d) {
                      seen.push_back(Text(d, px).GetString());
                      // Typed through UiTestTypeText, where other tests set the text in one go,
                      // because the preview has to follow the keystrokes.
                      ASSERT_TRUE(UiTestTypeText(&d, fx, "04.3"));
                      seen.push_back(Text(d, px).GetString());
                      ASSERT_TRUE(UiTestTypeText(&d, fx, "4.3"));
                      seen.push_back(Text(d, px).GetString());
                      // The forced-decimal box previews at the click.
                      ASSERT_TRUE(UiTestClickButton(&d, CNexolinFormatsDlg::CheckIds[CNexolinConfig::LetterIndex('F')]));
                      seen.push_back(Text(d, CNexolinFormatsDlg::PreviewIds[CNexolinConfig::LetterIndex('F')]).GetString());
                      // A format without its integer digits.
                      ASSERT_TRUE(UiTestTypeText(&d, fx, ".3"));
                      seen.push_back(Text(d, px).GetString());
                      ASSERT_TRUE(UiTestSaveWindowImage(&d, Picture("NEXOLIN_SCREENSHOTS", "nexolin-136-formats.png").c_str()));
                      // This OK is refused because of the format .3, so its result is not
                      // asserted. The valid 4.3 typed next lets the dialog close; otherwise the
                      // last step, meant for dialog 129, would find this one on top.
                      UiTestClickButton(&d, IDOK);
                      stayed = d.IsWindowVisible() != FALSE;
                      ASSERT_TRUE(UiTestTypeText(&d, fx, "4.3"));
                      ASSERT_TRUE(UiTestClickButton(&d, IDOK));
                  },
                  [&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, IDOK)); }});
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], "X1234.123");
    // rfind with position 0 can match only at the start, so this tests that the preview begins
    // with X0, the leading zero asked for by 04.3.
    EXPECT_EQ(seen[1].rfind("X0", 0), 0u) << seen[1];
    // Format 4.3 shows four integer digits and three decimals.
    EXPECT_EQ(seen[2], "X1234.123");
    // With the forced decimal, F keeps its point even with no decimals after it.
    EXPECT_EQ(seen[3], "F1234.");
    // A format that cannot be used fills the preview with # signs before OK is even clicked.
    EXPECT_EQ(seen[4], "#########");
    EXPECT_TRUE(stayed);
    const std::vector<std::string> m = Messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), "Mauvais format");
}

TEST_F(NexolinDialogTest, TheMiscDialogStoresTheToleranceTheOriginOutputAndTheDefaultOrigin)
{
    CNexolinConfig c;
    std::vector<std::string> items;
    RunDialog(c, {[&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_MISC)); },
                  [&](CDialog& d) {
                      // GetDlgItem returns a plain CWnd pointer; the cast gives null if the
                      // control is not a combo box, and the assertion then ends the step before
                      // the list is read.
                      auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(CNexolinMiscDlg::IDC_ORIGIN_OUTPUT));
                      ASSERT_NE(combo, nullptr);
                      for (int i = 0; i < combo->GetCount(); ++i) {
                          CString t;
                          combo->GetLBText(i, t);
                          items.push_back(t.GetString());
                      }
                      d.SetDlgItemText(CNexolinMiscDlg::IDC_TOLERANCE, "0.02");
                      ASSERT_TRUE(UiTestChooseComboItem(combo, 2));
                      d.SetDlgItemText(CNexolinMiscDlg::IDC_DEFAULT_ORIGIN, "G54");
                      ASSERT_TRUE(UiTestSaveWindowImage(&d, Picture("NEXOLIN_SCREENSHOTS", "nexolin-143-misc.png").c_str()));
                      ASSERT_TRUE(UiTestClickButton(&d, IDOK));
                  },
                  [&](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, IDOK)); }});
    // The order counts as much as the texts, because the index chosen is what ends up in
    // outputFaceChange: item 2 is stored as 2. The byte E8 is the accented e in the Windows
    // Western code page.
    EXPECT_EQ(items, (std::vector<std::string>{"Ne pas gerer", "Avant Chargement outil", "apr\xE8s chargement outil"}));
    EXPECT_DOUBLE_EQ(c.tollSplines, 0.02);
    EXPECT_EQ(c.outputFaceChange, 2);
    EXPECT_EQ(c.defautOrigin, "G54");
}

TEST_F(NexolinDialogTest, LoadAndSaveConfigRoundTripAFileAndTheEditorButtonSetsTheEditor)
{
    const std::string saved = data + "/pp_config/saved.dpp";
    CNexolinConfig c;
    RunDialog(c, {[&](CDialog& d) {
                      d.SetDlgItemText(CNexolinConfig::IDC_PARTNO, "SAUVE");
                      // The answer has to be queued before the click, since the file dialog opens
                      // and is answered within that click.
                      UiTestPushFileDialogAnswer(saved.c_str(), TRUE);
                      ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_SAVE));
                      // Overwrites the field so that finding SAUVE again after the load proves it
                      // came from the file.
                      d.SetDlgItemText(CNexolinConfig::IDC_PARTNO, "AUTRE");
                      UiTestPushFileDialogAnswer(saved.c_str(), TRUE);
                      ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_LOAD));
                      EXPECT_EQ(Text(d, CNexolinConfig::IDC_PARTNO), "SAUVE");
                      UiTestPushFileDialogAnswer("/usr/bin/nedit", TRUE);
                      ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_CHOOSE_EDITOR));
                      EXPECT_EQ(Text(d, CNexolinConfig::IDC_EDITOR), "/usr/bin/nedit");
                      // A file that cannot be created.
                      UiTestPushFileDialogAnswer((data + "/no/such/dir/x.dpp").c_str(), TRUE);
                      // The click itself succeeds although the file cannot be written: the failure
                      // is reported by a message and dialog 129 stays open for the remaining
                      // steps.
                      ASSERT_TRUE(UiTestClickButton(&d, CNexolinConfig::IDC_SAVE));
                      ASSERT_TRUE(UiTestSaveWindowImage(&d, Picture("NEXOLIN_SCREENSHOTS", "nexolin-129.png").c_str()));
                      ASSERT_TRUE(UiTestClickButton(&d, IDOK));
                  }});
    const std::vector<UiTestFileDialogRecord>& f = UiTestFileDialogs();
    // In order: the save, the load, the choice of editor and the failed save.
    ASSERT_EQ(f.size(), 4u);
    EXPECT_FALSE(f[0].open);
    EXPECT_TRUE(f[1].open);
    // Index 2 is left out because the editor's dialog has a filter of its own, checked after the
    // loop.
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(f[static_cast<size_t>(i)].fileName, "My_machine_def");
        EXPECT_EQ(f[static_cast<size_t>(i)].filter, "Fichiers Dpp (*.DPP)|*.dpp|Tous les fichiers (*.*)|*.*||");
    }
    EXPECT_EQ(f[2].filter, "Fichiers executable (*.EXE)|*.exe||");
    EXPECT_EQ(c.partno, "SAUVE");
    EXPECT_EQ(c.editor, "/usr/bin/nedit");
    const std::vector<std::string> m = Messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), "Impossible d'ouvrir: " + data + "/no/such/dir/x.dpp");
    // Reads the file into a fresh configuration, which shows that the part number is in the file
    // itself and not just in the object the dialog edited.
    CNexolinConfig back;
    ASSERT_TRUE(back.LoadFile(saved.c_str()));
    EXPECT_EQ(back.partno, "SAUVE");
}

TEST_F(NexolinDialogTest, F1HandsThePluginsHelpPageToTheShellsOpen)
{
    const int mill = Mill();
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Finish(op, 0, 0, -2);
    doc.m_Meca.pp_options = "";
    UiTestPushDialogStep([&](CDialog& d) {
        ASSERT_TRUE(UiTestKey(&d, VK_F1));
        // Cancel ends the dialog once F1 has been handled; the help page must have been opened all
        // the same.
        ASSERT_TRUE(UiTestClickButton(&d, IDCANCEL));
    });
    RunTo(NcPath());
    // MIVO_PPS_FOLDER has to be a string literal, since it is joined to the file name by the
    // compiler.
    EXPECT_EQ(WaitForLog(openLog), std::string(MIVO_PPS_FOLDER "/Nexolin.htm\n"));
    // Also checks that the page handed over is really present in the folder, not just that its
    // path was passed on.
    EXPECT_TRUE(std::filesystem::exists(MIVO_PPS_FOLDER "/Nexolin.htm"));
}

} // namespace
