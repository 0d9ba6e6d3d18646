// The run frame: the part-name dialog, the save dialog, the file's head and end, the hand-off,
// the failures, and the host's word spacing left by an earlier run.
#include "ClReader.h"
#include "DruvaneRunTest.h"
#include "PpsOutput.h"

#include "pp_host/PpRun.h"
#include "ui/CommonDialogs.h"

#include <chrono>
#include <thread>

namespace {

// Drives whole runs of the plug-in through scripted dialogs, then checks the CL file left on disc,
// the messages shown and the programs started at the end. A test usually builds a cut, queues the
// part-name answer, runs to a path and reads the file back as CR LF lines. Dialog answers must be
// queued before the run that consumes them. Messages, recorded file dialogs and the two hand-off
// logs outlast a run, so tests with several runs clear or wait for them in between. A few tests
// skip the run and call the exported entries or the hand-off functions directly.
class DruvaneFrameTest : public DruvaneRunTest {
protected:
    void NothingHandedOn()
    {
        // A program that was never started gives nothing to wait for, so a fixed pause lets a
        // wrongly started one write its log before the check. A log left by an earlier hand-off in
        // the same test would fail here too, so it must be deleted first.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(std::filesystem::exists(telvoLog));
        EXPECT_FALSE(std::filesystem::exists(openLog));
    }
};

// ---------------------------------------------------------------- the part-name dialog

TEST_F(DruvaneFrameTest, TheDialogShowsItsFieldsAndWhatIsTypedAndTickedReachesTheRun)
{
    BuildCut();
    CString caption, label, box, name;
    // Stays -1 if the dialog step never runs, which the later comparison with 0 tells apart from
    // an unticked box.
    int ticked = -1;
    UiTestPushDialogStep([&](CDialog& d) {
        d.GetWindowText(caption);
        d.GetDlgItemText(CInfosPP_dialog::IDC_COMMENTS, box);
        d.GetDlgItemText(CInfosPP_dialog::IDC_PARTNO, name);
        ticked = static_cast<CButton*>(d.GetDlgItem(CInfosPP_dialog::IDC_COMMENTS))->GetCheck();
        // A failing ASSERT inside the step returns from the lambda only; the run and the rest of
        // the test go on.
        ASSERT_TRUE(UiTestTypeText(&d, CInfosPP_dialog::IDC_PARTNO, "PIECE 7"));
        // One click turns the unticked box on, and that is what brings the "$$->CUTTER" line into
        // the file.
        ASSERT_TRUE(UiTestClickButton(&d, CInfosPP_dialog::IDC_COMMENTS));
        ASSERT_TRUE(UiTestSaveWindowImage(&d, Picture("DRUVANE_SCREENSHOTS", "druvane-129.png").c_str()));
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    RunTo(ClPath());
    // The label is a static of the template.
    CInfosPP_dialog dialog;
    // A second dialog object fills a template without showing a window, so the font and the label
    // can be read after the run. The loop finds the label by its text.
    CDialogTemplate t;
    dialog.BuildTemplate(t);
    for (const CDialogTemplate::Entry& e : t.m_entries)
        if (e.kind == CDialogTemplate::Kind::Item && e.item.text.Find("PARTNO") >= 0)
            label = e.item.text;
    EXPECT_EQ(std::string(t.m_fontFace.GetString()), "Arial");
    EXPECT_EQ(t.m_fontSize, 10);
    EXPECT_EQ(std::string(caption.GetString()), "Informations PP");
    EXPECT_EQ(std::string(label.GetString()), "Nom de Piece (PARTNO):");
    EXPECT_EQ(std::string(box.GetString()), "Generation des commentaires");
    EXPECT_EQ(std::string(name.GetString()), "");
    EXPECT_EQ(ticked, 0);
    const std::vector<std::string> lines = CrLfLines(Read(ClPath()));
    EXPECT_TRUE(Has(lines, "PARTNO /PIECE 7"));
    // The box ticked: the tool's comment.
    EXPECT_TRUE(Has(lines, "$$->CUTTER / 3."));
}

TEST_F(DruvaneFrameTest, CancelInTheDialogEndsTheRunBeforeAnyFileAndAFullRunFollows)
{
    BuildCut();
    // The dialog's buttons in the interface's French.
    UiTestPushDialogStep([](CDialog& d) {
        CString ok, cancel;
        d.GetDlgItemText(IDOK, ok);
        d.GetDlgItemText(IDCANCEL, cancel);
        EXPECT_STREQ(ok.GetString(), "OK");
        EXPECT_STREQ(cancel.GetString(), "Annuler");
        // A name is typed before Cancel, so the test also shows that a filled-in dialog is
        // dropped.
        ASSERT_TRUE(UiTestTypeText(&d, CInfosPP_dialog::IDC_PARTNO, "P1"));
        ASSERT_TRUE(UiTestClickButton(&d, IDCANCEL));
    });
    RunTo(ClPath());
    // No recorded file dialog proves that the part name is asked before the save path and that
    // Cancel stops between the two.
    EXPECT_TRUE(UiTestFileDialogs().empty());
    EXPECT_FALSE(std::filesystem::exists(ClPath()));
    EXPECT_FALSE(IsLoaded(MIVO_DRUVANE_PLUGIN));
    NothingHandedOn();
    UiTestReset();

    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "FINI ");
    // The log must hold exactly one path: the full run's, with nothing added by the cancelled one.
    EXPECT_EQ(WaitForLog(telvoLog), ClPath() + "\n");
}

// ---------------------------------------------------------------- head and end

TEST_F(DruvaneFrameTest, TheHeadIsTheClFileLineThePathThePartNameAndTheUnits)
{
    BuildCut();
    // The comma operator runs the plug-in first, discards the returned lines, then passes ClPath()
    // to Read. Without the inner parentheses this would be a call with two arguments.
    const std::string text = Read((RunLines("P1"), ClPath()));
    const std::vector<std::string> lines = CrLfLines(text);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "$$*\t\tMivo / CLFILE\tVersion 2.0");
    EXPECT_EQ(lines[1], "PPRINT / " + ClPath());
    EXPECT_EQ(lines[2], "PARTNO /P1");
    EXPECT_EQ(lines[3], "UNITS / MM");
    EXPECT_EQ(lines.back(), "FINI ");
    // Every line ends with CR LF, and no line feed stands alone.
    size_t crlf = 0;
    for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
        // The test i > 0 keeps the look-back inside the text if the file were to begin with a line
        // feed.
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << i;
        ++crlf;
    }
    EXPECT_EQ(crlf, lines.size());
    // The size check on the lines above also protects this substr, which would throw on a text
    // shorter than two characters.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

    // No part name: a head of three lines.
    const std::vector<std::string> bare = RunLines("");
    ASSERT_GE(bare.size(), 4u);
    // Without a PARTNO record the units move up from index 3 to index 2.
    EXPECT_EQ(bare[2], "UNITS / MM");
    EXPECT_EQ(CountContaining(bare, "PARTNO"), 0);
}

// An inch document: the file holds its lengths as they are, in inches, and says so.
TEST_F(DruvaneFrameTest, AnInchDocumentIsLabelledInches)
{
    BuildCut();
    SetUnits(1);
    const std::vector<std::string> lines = RunLines("P1");
    // The units are put back right after the run, before an ASSERT can leave the test.
    SetUnits(0);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3], "UNITS / INCHES");
    EXPECT_EQ(CountContaining(lines, "UNITS / MM"), 0);
    // The coordinates are the document's, unscaled.
    EXPECT_TRUE(Has(lines, "GOTO / 20., 0., -2.")) << lines.size();
    const ClProgram p = ReadCl(Read(ClPath()));
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(p.errors.empty()) << p.errors.front();
    EXPECT_TRUE(p.inches);
}

TEST_F(DruvaneFrameTest, TheSaveDialogProposesPpOutInTheProgramsOutputFolder)
{
    BuildCut();
    RunLines();
    ASSERT_EQ(UiTestFileDialogs().size(), 1u);
    const UiTestFileDialogRecord& r = UiTestFileDialogs()[0];
    EXPECT_FALSE(r.open);
    // The proposed name carries no extension; the run adds it after the dialog, as the second half
    // of this test shows.
    EXPECT_EQ(std::string(r.fileName.GetString()), std::string(Pps_HostFolder().GetString()) + "pps/output/pp_out");
    EXPECT_EQ(std::string(r.filter.GetString()),
              "Fichiers Apt (*.APT)|*.apt|Fichiers Iso (*.ISO)|*.iso|Tous les fichiers (*.*)|*.*||");
    EXPECT_NE(r.flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_NE(r.flags & OFN_HIDEREADONLY, 0u);

    // A name typed without extension gets ".apt".
    AnswerDialog("P1", false);
    RunTo(data + "/NC_Programs/sans");
    EXPECT_TRUE(std::filesystem::exists(data + "/NC_Programs/sans.apt"));
    // The PPRINT record must name the file really written, with ".apt" added, and not the name as
    // typed.
    EXPECT_EQ(CrLfLines(Read(data + "/NC_Programs/sans.apt")).at(1), "PPRINT / " + data + "/NC_Programs/sans.apt");
}

TEST_F(DruvaneFrameTest, AFileThatCannotBeOpenedBringsTheDialogBackAndCancelAnswersZero)
{
    BuildCut();
    AnswerDialog("P1", false);
    // Two answers are queued in order: this path, whose folder does not exist, then the one from
    // RunTo. The failed open uses up the first and the dialog shown again takes the second, hence
    // two records and no message.
    UiTestPushFileDialogAnswer((data + "/no/such/folder/x.apt").c_str(), TRUE);
    RunTo(ClPath());
    EXPECT_EQ(UiTestFileDialogs().size(), 2u);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(std::filesystem::exists(ClPath()));
    // The first run's log has to arrive before it is deleted; otherwise it could appear later and
    // make NothingHandedOn fail.
    WaitForLog(telvoLog);
    std::error_code ec;
    std::filesystem::remove(telvoLog, ec);

    // Cancel: no file, nothing handed on.
    UiTestReset();
    std::filesystem::remove(ClPath(), ec);
    AnswerDialog("P1", false);
    // FALSE answers the dialog with Cancel. A valid path comes with it, and it must still not be
    // written.
    UiTestPushFileDialogAnswer(ClPath().c_str(), FALSE);
    Run();
    EXPECT_FALSE(std::filesystem::exists(ClPath()));
    EXPECT_FALSE(IsLoaded(MIVO_DRUVANE_PLUGIN));
    NothingHandedOn();
}

// A CL file on a full disc: the run answers 0 after the message naming the file, hands nothing
// on, and a complete run follows.
TEST_F(DruvaneFrameTest, AClFileOnAFullDiscStopsTheRunNamingTheFileAndHandsNothingOn)
{
    BuildCut();
    const std::string full = data + "/NC_Programs/full.apt";
    // On Linux /dev/full opens normally and refuses writes with "no space left", so the failure
    // comes from writing and not from opening.
    std::filesystem::create_symlink("/dev/full", full);
    AnswerDialog("P1", false);
    RunTo(full);
    const std::vector<std::string> m = Messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0], "Impossible d'ecrire le fichier: " + full);
    NothingHandedOn();
    // No further message.
    EXPECT_FALSE(RunLines().empty());
    // Messages add up over runs, so equality with the earlier copy shows that the complete run
    // added none.
    EXPECT_EQ(Messages(), m);
}

TEST_F(DruvaneFrameTest, OutputUnitsAreTheDocumentsAndAnOriginIsAccepted)
{
    void* lib = dlopen(MIVO_DRUVANE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // The entries are looked up by exact name and called without the host, each taking no argument
    // and answering a BYTE.
    auto entry = [&](const char* name) { return reinterpret_cast<BYTE (*)()>(dlsym(lib, name)); };
    EXPECT_EQ(entry("Pp_Get_Output_Units")(), 0);
    EXPECT_EQ(entry("Pp_Change_Origin")(), 1);
    EXPECT_EQ(entry("Pp_Pause")(), 1);
    EXPECT_EQ(entry("Pp_End_Tool")(), 1);
    dlclose(lib);
}

// ---------------------------------------------------------------- hand-off

TEST_F(DruvaneFrameTest, TelvoGetsTheFullPathAsItsOneArgumentWhateverItHolds)
{
    BuildCut();
    // The name holds spaces, both kinds of quote, a command substitution and a semicolon. A shell
    // would split it or create a file "owned"; passed as one argument it reaches the log
    // unchanged.
    const std::string path = data + "/NC_Programs/a b 'c' \"d\" $(touch owned);e.apt";
    AnswerDialog("P1", false);
    RunTo(path);
    EXPECT_EQ(WaitForLog(telvoLog), path + "\n");
    // No shell read the name.
    EXPECT_FALSE(std::filesystem::exists("owned"));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(DruvaneFrameTest, WithoutTelvoTheTextEditorGetsThePathThenTheShellsOpen)
{
    // The chain the end of the run tries: Telvo beside the program with the path alone, the
    // system's text editor, the shell's open.
    const std::string editorLogPath = data + "/gedit.log";
    // The chain names the editor without a folder, so it is this recorder that must be found when
    // the program is looked up.
    Recorder(data + "/bin/gedit", editorLogPath);
    const CString cl = (data + "/x.apt").c_str();
    std::ofstream(data + "/x.apt") << "FINI \r\n";
    const auto chain = Pps_HandOffChain(CString(), Pps_HostFolder(), cl, CString());
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0], (std::vector<CString>{Pps_HostFolder() + "telvo", cl}));
    EXPECT_EQ(chain[1], (std::vector<CString>{"gedit", cl}));
    // An empty command is the last link and means the shell's own open.
    EXPECT_TRUE(chain[2].empty());
    // Telvo missing (a folder without it): the editor.
    Pps_HandOff(CString(), data.c_str(), cl, CString());
    EXPECT_EQ(WaitForLog(editorLogPath), data + "/x.apt\n");
    // No editor either: the shell's open.
    std::filesystem::remove(data + "/bin/gedit");
    Pps_HandOff(CString(), data.c_str(), cl, CString());
    EXPECT_EQ(WaitForLog(openLog), data + "/x.apt\n");
}

TEST_F(DruvaneFrameTest, TheEndAnswersOneWhateverHappens)
{
    void* lib = dlopen(MIVO_DRUVANE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto end = reinterpret_cast<BYTE (*)()>(dlsym(lib, "Pp_End"));
    // No file was chosen: the programs get an empty path, the end still answers 1.
    EXPECT_EQ(end(), 1);
    // Telvo is started even for the empty path, so its log is awaited before the library is
    // unloaded.
    WaitForLog(telvoLog);
    dlclose(lib);
}

// ---------------------------------------------------------------- failures

TEST_F(DruvaneFrameTest, AClFileOnAFullDiskStopsTheRunBeforeTheHandOff)
{
    BuildCut();
    const std::string full = data + "/NC_Programs/full.apt";
    std::filesystem::create_symlink("/dev/full", full);
    AnswerDialog("P1", false);
    RunTo(full);
    const std::vector<std::string> m = Messages();
    ASSERT_FALSE(m.empty());
    // Only the last message is examined here, and it has to contain the path.
    EXPECT_NE(m.back().find(full), std::string::npos) << m.back();
    NothingHandedOn();
    EXPECT_FALSE(IsLoaded(MIVO_DRUVANE_PLUGIN));
}

TEST_F(DruvaneFrameTest, ARecordTheHostRefusesStopsTheRunAfterTheHostsMessage)
{
    const int mill = Mill();
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    // The text is 260 times the letter c, and the host refuses the record made from it. It stands
    // before the segment, so neither the move to X 20 nor FINI may follow in the file.
    Tech(op, TECH_COMMENT)->SetText(CString('c', 260));
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    const std::vector<std::string> lines = RunLines();
    const std::vector<std::string> m = Messages();
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(CountContaining(lines, "GOTO / 20., 0., -2."), 0);
    EXPECT_EQ(CountContaining(lines, "FINI"), 0);
    NothingHandedOn();
}

// ---------------------------------------------------------------- word spacing

TEST_F(DruvaneFrameTest, ARunAfterAPostProcessorThatSwitchedWordSpacingOnWritesTheSameFile)
{
    BuildCut();
    // This text from a run with no other post-processor before it is the reference for the last
    // comparison.
    const std::string fresh = Read((RunLines(), ClPath()));
    // Nexolin, run with its defaults, switches the host's word spacing on.
    doc.m_Meca.postprocessor = "Nexolin.dll";
    doc.m_Meca.pp_options = "";
    // Nexolin shows a dialog of its own, and OK accepts it as it stands.
    UiTestPushDialogStep([](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, IDOK)); });
    RunTo(data + "/NC_Programs/part1.iso");
    ASSERT_TRUE(std::filesystem::exists(data + "/NC_Programs/part1.iso"));
    // The spaces between the words prove that spacing really was on; without this check the final
    // comparison could pass for nothing.
    EXPECT_NE(Read(data + "/NC_Programs/part1.iso").find("G88 X0 Y0 Z5"), std::string::npos);
    WaitForLog(telvoLog);
    doc.m_Meca.postprocessor = "Druvane.dll";
    // The whole text is compared, so a single extra space left by the earlier run would show.
    EXPECT_EQ(Read((RunLines(), ClPath())), fresh);
}

} // namespace
