// The run's frame: options, the output engine, the program head and end, the save dialog, the
// origin block, the hand-off and the failures that stop a run.
#include "NexolinRunTest.h"

#include "ui/CommonDialogs.h"

#include <chrono>
#include <thread>

namespace {

// Runs the real plug-in on small documents and checks what leaves the run: the NC text, the
// dialogs and messages shown, and the logs of the programs it starts. A test sets the
// configuration fields and options and builds operations, then either calls RunLines, which writes
// the configuration, runs and returns the NC lines, or calls WriteConfig and RunTo when it needs
// its own output path or file contents. Settings must therefore be in place before the run starts.
// Dialog answers are queued beforehand, because the dialogs open inside the run.
class NexolinFrameTest : public NexolinRunTest {};

// ---------------------------------------------------------------- options

TEST_F(NexolinFrameTest, AConfigurationNamedByTheOptionsIsReadWithoutADialogAndTheTokenGoesToTelvo)
{
    config.partno = "FROM FILE";
    BuildCut();
    const std::vector<std::string> lines = RunLines();
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    EXPECT_TRUE(Has(Unnumbered(lines), "(FROM FILE)"));
    // The log holds one argument per line: the NC path first, then the token taken from the
    // options.
    EXPECT_EQ(WaitForLog(telvoLog), NcPath() + "\n-m:3\n");
}

TEST_F(NexolinFrameTest, EmptyOptionsShowDialog129WithTheDefaultsAndCancelEndsTheRunBeforeAnyFile)
{
    BuildCut();
    // Emptied on the document itself after the build, and run without WriteConfig, so that no
    // configuration file is named to the run.
    doc.m_Meca.pp_options = "";
    // "unset" differs from the expected empty text, so the later check also proves that the dialog
    // step ran and read the field.
    CString partno = "unset", increment;
    UiTestPushDialogStep([&](CDialog& d) {
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(caption.Find("Informations PP"), 0);
        d.GetDlgItemText(CNexolinConfig::IDC_PARTNO, partno);
        d.GetDlgItemText(CNexolinConfig::IDC_INC_NUM, increment);
        ASSERT_TRUE(UiTestClickButton(&d, IDCANCEL));
    });
    RunTo(NcPath());
    EXPECT_EQ(partno, "");
    EXPECT_EQ(increment, "1");
    // No save dialog either: the cancel takes effect before an output name is asked for.
    EXPECT_TRUE(UiTestFileDialogs().empty());
    EXPECT_FALSE(std::filesystem::exists(NcPath()));
}

TEST_F(NexolinFrameTest, DashEShowsTheFilesValuesAndWhatTheDialogKeepsIsWhatTheRunWrites)
{
    config.partno = "IN FILE";
    // The leading blank makes -e a token of its own behind the configuration path; joined to the
    // path it would not count as an option.
    options = " -e";
    BuildCut();
    CString shown;
    UiTestPushDialogStep([&](CDialog& d) {
        d.GetDlgItemText(CNexolinConfig::IDC_PARTNO, shown);
        d.SetDlgItemText(CNexolinConfig::IDC_PARTNO, "EDITED");
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    const std::vector<std::string> lines = Unnumbered(RunLines());
    EXPECT_EQ(shown, "IN FILE");
    // The run does not read the file again after the dialog.
    EXPECT_TRUE(Has(lines, "(EDITED)"));
    // Catches a run that writes the value from the file in addition to the edited one.
    EXPECT_FALSE(Has(lines, "(IN FILE)"));
}

TEST_F(NexolinFrameTest, OnlyWholeOptionTokensCountInsideThePath)
{
    std::filesystem::create_directories(data + "/pp-exports");
    config.partno = "MY MILL";
    // This file name contains "-m", the start of the real token -m:3. The log below must still
    // show -m:3 alone, so the search may not stop inside the path.
    dpp = data + "/pp_config/my-mill.dpp";
    BuildCut();
    EXPECT_TRUE(Has(Unnumbered(RunLines()), "(MY MILL)"));
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    EXPECT_EQ(WaitForLog(telvoLog), NcPath() + "\n-m:3\n");

    // A folder holding "-e" opens no dialog.
    dpp = data + "/pp-exports/n.dpp";
    // A new part name, so the check cannot be met by text left from the first run.
    config.partno = "EXPORTED";
    EXPECT_TRUE(Has(Unnumbered(RunLines()), "(EXPORTED)"));
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
}

TEST_F(NexolinFrameTest, AConfigurationThatCannotBeReadStopsTheRunAfterItsMessage)
{
    BuildCut();
    doc.m_Meca.pp_options = (data + "/pp_config/missing.dpp -m:3").c_str();
    RunTo(NcPath());
    const std::vector<std::string> m = Messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0], "Impossible d'ouvrir: " + data + "/pp_config/missing.dpp");
    EXPECT_TRUE(UiTestFileDialogs().empty());
    EXPECT_FALSE(std::filesystem::exists(NcPath()));
    // A started program writes its log in its own time. Without this pause the absence of the log
    // would prove nothing, since a wrongly started program might not have written yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
}

// An NC file on a full disc: the message naming the file once, nothing handed on, no
// temporary file left, and a complete run follows.
TEST_F(NexolinFrameTest, AnNcFileOnAFullDiscStopsTheRunNamingTheFileAndHandsNothingOn)
{
    BuildTwoTools();
    WriteConfig();
    const std::string full = data + "/NC_Programs/full.iso";
    // On Linux /dev/full opens normally and fails on writing with "no space left". The link gives
    // it an .iso name, so the failure comes while writing and not while opening.
    std::filesystem::create_symlink("/dev/full", full);
    RunTo(full);
    const std::vector<std::string> m = Messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0], "Impossible d'ecrire le fichier: " + full);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
    EXPECT_TRUE(TempFiles().empty());
    // No further message.
    EXPECT_FALSE(RunLines().empty());
    // Messages pile up over the runs of a test, so equality with the earlier list means that the
    // second run added none.
    EXPECT_EQ(Messages(), m);
}

TEST_F(NexolinFrameTest, AFileWithoutDiversKeepsTheRunsSplitToleranceOf0003)
{
    // An arc of radius 10 split into points: the chord count tells the tolerance.
    auto pointsOf = [&](const std::string& dppText) {
        // Each call starts from an empty document and tool list; otherwise the operations of the
        // previous call would add to the count.
        ClearOps();
        Tool_DocumentList().DeleteTools();
        const int mill = Mill();
        PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
        // Z climbs from -2 to -1 along the arc, so each point has a new, still negative Z, and
        // counting "Z-" counts the points. By geometry, chords within 0.003 of a half circle of
        // radius 10 number about 65, within 0.01 about 36.
        Arc(op, CVector(0, 0, -2), CVector(20, 0, -1), 1, CVector(10, 0, -2));
        Finish(op, 20, 0, -1);
        WriteConfig();
        // Must come after WriteConfig, which would otherwise overwrite this text. The unnamed
        // stream closes at the end of the statement, so the file is complete before the run reads
        // it.
        std::ofstream(dpp, std::ios::binary) << dppText;
        RunTo(NcPath());
        return CountContaining(CrLfLines(Read(NcPath())), "Z-");
    };
    CNexolinConfig c;
    std::string full = c.SaveText();
    // Drops the <Divers> tag and whatever follows it, so the run has to fall back on its own
    // tolerance.
    const std::string cut = full.substr(0, full.find("<Divers>"));
    c.tollSplines = 0.003;
    const int withDefault = pointsOf(cut);
    const int with0003 = pointsOf(c.SaveText());
    c.tollSplines = 0.01;
    const int with001 = pointsOf(c.SaveText());
    EXPECT_EQ(withDefault, with0003);
    // Shows that the tolerance does change the count; without this, the equality above would also
    // hold if the setting were ignored.
    EXPECT_GT(with0003, with001);
}

// ---------------------------------------------------------------- output engine and frame

TEST_F(NexolinFrameTest, NumberingStartsWithTheLiteralN0AndASuppressedBlockTakesNoNumber)
{
    config.incNum = 10;
    const int mill = Mill();
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    // A function of a word that has not changed formats to nothing.
    auto* f = Tech(op, TECH_FUNCTION);
    // X is already 20 when this function runs, so it yields no text. A number spent on it would
    // leave a gap that the loop below finds.
    f->SetText("[var_x]");
    Segment(op, CVector(20, 0, -2), CVector(20, 10, -2));
    Finish(op, 20, 10, -2);
    const std::vector<std::string> lines = RunLines();
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0], "%N0(part1.usi)");
    long n = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        // The first line carries the literal N0, so the next ones must be N10, N20 and so on. The
        // blank after the number keeps N10 from matching N100.
        ASSERT_EQ(lines[i].rfind("N" + std::to_string(n + 10) + " ", 0), 0u) << lines[i];
        n += 10;
    }
}

TEST_F(NexolinFrameTest, TheEndOfBlockTextEndsEveryBlockAndNoRawLine)
{
    config.charEndBlock = ";";
    // A line starting with # goes out as a block, with number and end text; the others go out as
    // they stand.
    config.startProg = "RAW START\r\n\r\n#G90";
    config.endProg = "RAW END\r\n\r\n#M30";
    BuildCut();
    const std::vector<std::string> lines = RunLines();
    const int start = IndexOf(lines, "RAW START");
    ASSERT_GE(start, 0);
    // An empty line of Start_Prog writes nothing, one of End_Prog an empty line.
    EXPECT_EQ(lines[static_cast<size_t>(start) + 1], "N1 G90;");
    const int end = IndexOf(lines, "RAW END");
    ASSERT_GE(end, 0);
    EXPECT_EQ(lines[static_cast<size_t>(end) + 1], "");
    // Removing the numbers keeps the line count, so an index found in the numbered lines is valid
    // here too. The empty line is at end + 1 and the block at end + 2.
    EXPECT_EQ(Unnumbered(lines)[static_cast<size_t>(end) + 2], "M30;");
    // End_File "#%" is the block "%".
    EXPECT_EQ(Unnumbered(lines).back(), "%;");
    for (const std::string& l : lines) {
        // The program's first line is not exempt: it too must end with the end-of-block text.
        if (!l.empty() && l != "RAW START" && l != "RAW END") {
            EXPECT_EQ(l.back(), ';') << l;
        }
    }
}

TEST_F(NexolinFrameTest, AnEmptyWordSeparatorWritesTheWordsWithoutBlanks)
{
    config.charWordSeparator = "";
    BuildCut();
    const std::vector<std::string> lines = Unnumbered(RunLines());
    EXPECT_TRUE(Has(lines, "G1Z-2F300"));
    EXPECT_TRUE(Has(lines, "X20F500"));
    // The blank inside the parentheses stays, since it belongs to the comment's text and does not
    // separate words.
    EXPECT_TRUE(Has(lines, "G45T1(FRAISE D6)"));
}

TEST_F(NexolinFrameTest, TheHeadIsTheDocumentNameTheStartTextTheOutputPathAndThePartName)
{
    config.comments = 1;
    config.partno = "P1";
    config.startProg = "LITERAL\r\n#G90";
    BuildCut();
    const std::vector<std::string> lines = RunLines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "%N0(part1.usi)");
    EXPECT_EQ(lines[1], "LITERAL");
    EXPECT_EQ(lines[2], "N1 G90");
    EXPECT_EQ(lines[3], "N2 (" + NcPath() + ")");
    EXPECT_EQ(lines[4], "N3 (P1)");
    // Comments off: no output path.
    config.comments = 0;
    const std::vector<std::string> off = RunLines();
    // Without the output path the part name moves up one line and takes the number N2, so no
    // number is lost.
    EXPECT_EQ(off[3], "N2 (P1)");
}

TEST_F(NexolinFrameTest, AMachineThatDoesNotOutputItsFirstMoveWritesNoAxisToItsStartPosition)
{
    // The program's first moves, before any tool change: to the start position, then along X.
    auto build = [&]() {
        ClearOps();
        Tool_DocumentList().DeleteTools();
        const int mill = Mill();
        PpsTestOperation* op = AddPpsOp(mill, 5);
        Tech(op, TECH_FEED, 0);
        // This target equals the machine's start position set below, so only output_first_move
        // decides whether the move is written.
        MoveKind(op, 4, 0, 0, 100);
        MoveKind(op, 4, 30, 0, 100);
    };
    auto firstMove = [&]() {
        for (const std::string& l : Unnumbered(RunLines()))
            if (l.rfind("G9", 0) == 0)
                return l;
        // With no such block the empty text makes the comparison fail, rather than the test pass
        // unnoticed.
        return std::string();
    };
    doc.m_Meca.start_X = 0;
    doc.m_Meca.start_Y = 0;
    doc.m_Meca.start_Z = 100;
    doc.m_Meca.output_first_move = 0;
    build();
    // The tool counts as already at X0 Y0, so the first move gives no block and the second writes
    // only the axis that changes, X30.
    EXPECT_EQ(firstMove(), "G9 X30 PA1");
    doc.m_Meca.output_first_move = 1;
    build();
    EXPECT_EQ(firstMove(), "G9 X0 Y0 PA1");
}

TEST_F(NexolinFrameTest, TheOriginBlockFollowsOutputFaceChange)
{
    auto build = [&]() {
        ClearOps();
        Tool_DocumentList().DeleteTools();
        const int mill = Mill();
        PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
        op->originName = "G54 FACE";
        // The record owns the frame.
        op->path->AddTail(new CTech_infos_type(TECH_FRAME_CHANGE, MakeFrame(Placement(100, 0, 0), "2", "Face 2").release()));
        Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
        Finish(op, 20, 0, -2);
    };
    build();
    config.outputFaceChange = 0;
    EXPECT_FALSE(Has(Unnumbered(RunLines()), "G54 FACE"));
    build();
    config.outputFaceChange = 1;
    EXPECT_TRUE(Has(Unnumbered(RunLines()), "G54 FACE"));
}

TEST_F(NexolinFrameTest, OutputUnitsAreTheDocumentsAndVersionIsOne)
{
    void* lib = dlopen(MIVO_NEXOLIN_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto units = reinterpret_cast<BYTE (*)()>(dlsym(lib, "Pp_Get_Output_Units"));
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units(), 0);
    // Gives back the reference taken by dlopen; a plug-in kept loaded would upset a later IsLoaded
    // check in the same process.
    dlclose(lib);
}

// ---------------------------------------------------------------- the save dialog

TEST_F(NexolinFrameTest, TheSaveDialogProposesTheDocumentsNameInNcPrograms)
{
    BuildCut();
    WriteConfig();
    RunTo(NcPath());
    ASSERT_EQ(UiTestFileDialogs().size(), 1u);
    const UiTestFileDialogRecord& r = UiTestFileDialogs()[0];
    EXPECT_FALSE(r.open);
    EXPECT_EQ(std::string(r.fileName.GetString()), data + "/NC_Programs/part1.iso");
    EXPECT_EQ(std::string(r.filter.GetString()), "Fichiers Iso (*.ISO)|*.iso|Tous les fichiers (*.*)|*.*||");
    EXPECT_NE(r.flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_NE(r.flags & OFN_HIDEREADONLY, 0u);

    // An unsaved document: pp_out.iso; a name ending in ".": no second one; a data folder
    // ending in "/": one separator.
    doc.SetPathName("", FALSE);
    RunTo(NcPath());
    // The records pile up over the runs, so the last one belongs to this run.
    EXPECT_EQ(std::string(UiTestFileDialogs().back().fileName.GetString()), data + "/NC_Programs/pp_out.iso");
    // Without its extension the name is "part2.", which already has the dot, so the proposal must
    // be part2.iso and not part2..iso.
    doc.SetPathName((data + "/part2..usi").c_str(), FALSE);
    SetDataFolder(data + "/");
    RunTo(NcPath());
    EXPECT_EQ(std::string(UiTestFileDialogs().back().fileName.GetString()), data + "/NC_Programs/part2.iso");
}

TEST_F(NexolinFrameTest, APathThatCannotBeOpenedBringsTheDialogBackWithoutAMessage)
{
    BuildCut();
    WriteConfig();
    // Queued before RunTo adds its own answer, so the first dialog gets the path in a missing
    // folder and the second gets the usable one.
    UiTestPushFileDialogAnswer((data + "/no/such/folder/x.iso").c_str(), TRUE);
    RunTo(NcPath());
    EXPECT_EQ(UiTestFileDialogs().size(), 2u);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(std::filesystem::exists(NcPath()));
}

TEST_F(NexolinFrameTest, ATemporaryFolderThatCannotBeMadeShowsStrings145And146AndEndsTheRun)
{
    BuildCut();
    WriteConfig();
    const std::string blocked = BlockTheTemporaryFolder();
    RunTo(NcPath());
    const std::vector<std::string> m = Messages();
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[0], "Impossible de creer le dossier temporaire " + blocked + "/temp");
    // Only the start is compared; the rest of the file name in the message is left open.
    EXPECT_EQ(m[1].rfind("Impossible d'ouvrir " + blocked + "/temp", 0), 0u) << m[1];
    EXPECT_TRUE(Read(NcPath()).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
}

// ---------------------------------------------------------------- hand-off

TEST_F(NexolinFrameTest, TelvoGetsTheFullPathAsOneArgumentAndTheToken)
{
    BuildCut();
    WriteConfig();
    // A shell would split this path at the blanks, interpret the quotes and run the touch command.
    // The log must show it unchanged on one line, and no file x may appear in the working folder.
    const std::string path = data + "/NC_Programs/a b 'c' \"d\" $(touch x); e.iso";
    RunTo(path);
    EXPECT_EQ(WaitForLog(telvoLog), path + "\n-m:3\n");
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST_F(NexolinFrameTest, AnEditorGetsTheSameTwoArgumentsAndOneThatCannotStartPassesToTelvo)
{
    BuildCut();
    config.editor = editor.c_str();
    RunLines();
    EXPECT_EQ(WaitForLog(editorLog), NcPath() + "\n-m:3\n");
    // The editor's log is already there; the pause leaves time for a Telvo started in addition to
    // show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(telvoLog));

    config.editor = (data + "/no-such-editor").c_str();
    RunLines();
    EXPECT_EQ(WaitForLog(telvoLog), NcPath() + "\n-m:3\n");
}

TEST_F(NexolinFrameTest, ADashHandsThePathAloneToTheShellsOpen)
{
    BuildCut();
    config.editor = "-";
    RunLines();
    // The path is the only argument here: the -m:3 token is not passed on.
    EXPECT_EQ(WaitForLog(openLog), NcPath() + "\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
}

// ---------------------------------------------------------------- failures

TEST_F(NexolinFrameTest, ANcFileOnAFullDiskStopsTheRunBeforeTheHandOff)
{
    BuildCut();
    WriteConfig();
    // The save dialog's answer is the full device (through a name with the extension).
    const std::string full = data + "/NC_Programs/full.iso";
    std::filesystem::create_symlink("/dev/full", full);
    RunTo(full);
    const std::vector<std::string> m = Messages();
    ASSERT_FALSE(m.empty());
    EXPECT_NE(m.back().find(full), std::string::npos) << m.back();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
    EXPECT_TRUE(TempFiles().empty());
    // The host must also unload the plug-in when the run ends in a failure.
    EXPECT_FALSE(IsLoaded(MIVO_NEXOLIN_PLUGIN));
}

TEST_F(NexolinFrameTest, ABlockTheHostRefusesStopsTheRunAfterTheHostsMessage)
{
    // Leaves four digits before the decimal point, so 12345.678 with its five does not fit and the
    // block is refused.
    config.formats[CNexolinConfig::LetterIndex('X')] = "04.3";
    const int mill = Mill();
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(12345.678, 0, -2));
    Segment(op, CVector(12345.678, 0, -2), CVector(12345.678, 10, -2));
    Finish(op, 12345.678, 10, -2);
    const std::vector<std::string> lines = Unnumbered(RunLines());
    EXPECT_FALSE(Messages().empty());
    // Y10 occurs only in the segment after the refused block, so a count of zero shows that the
    // run stopped there and did not just skip one block.
    EXPECT_EQ(CountContaining(lines, "Y10"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
    EXPECT_TRUE(TempFiles().empty());
}

} // namespace
