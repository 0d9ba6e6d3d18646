// The plug-in as built and as the host's run loads it: its exports, its version, runs one after
// another in one process, the options, the frame and the failures.
#include "TaumbrelRunTest.h"
#include "RecPpLogOwner.h"
#include "PpsPluginChecks.h"

#include "pp_host/PpRun.h"

#include <csignal>
#include <sys/resource.h>

namespace {

// Adds nothing to the shared fixture but a suite name of its own. GoogleTest builds a new fixture
// object for each test, so what one test sets in config, doc or options does not reach the next.
class TaumbrelPluginTest : public TaumbrelRunTest {};

TEST_F(TaumbrelPluginTest, ThePluginExportsTheThirtyFiveEntryPointsAndAnswersItsVersion)
{
    ExpectEntryPoints(MIVO_TAUMBREL_PLUGIN, {{"Pp_Polyline", "Pp_PolylineIJK"}, {"Pp_End_Shape", "Pp_End_Tool"},
                                             {"Pp_Begin_Cycle", "Pp_End_Cycle"}});
}

#ifdef MIVO_PROGRAM
TEST(TaumbrelProgram, EveryReferenceOfThePluginResolvesInTheProgram)
{
    // Comparing with an empty list, rather than testing a flag, makes a failure print the names
    // that stay unresolved.
    EXPECT_EQ(PpsUnresolvedIn(MIVO_TAUMBREL_PLUGIN, MIVO_PROGRAM), std::vector<std::string>());
}
#endif

TEST_F(TaumbrelPluginTest, TheRunWritesTheFrameAndHandsTheFileToTelvoWithTheMachineToken)
{
    config.partno = "P1";
    // A leading # is replaced by the block number; a line without it goes out raw and takes no
    // number. So "#; debut" becomes "0 ; debut", "LIGNE BRUTE" stays as it is, and BEGIN PGM gets
    // block 1. The empty line between them is dropped here, unlike the one in endFile.
    config.startProg = "#; debut\r\n\r\nLIGNE BRUTE";
    config.endFile = "FIN\r\n\r\n#; fin";
    BuildTwoTools();
    const std::vector<std::string> lines = RunLines();
    // The checks below index from the front and from size() - 4, which would wrap around on a
    // shorter list.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "0 ; debut");
    EXPECT_EQ(lines[1], "LIGNE BRUTE");
    EXPECT_EQ(lines[2], "1 BEGIN PGM P1 MM");
    const std::vector<std::string> body = Unnumbered(lines);
    EXPECT_TRUE(Has(body, "TOOL CALL 1 Z S3000."));
    EXPECT_TRUE(Has(body, "TOOL DEF 2"));
    EXPECT_TRUE(Has(body, "TOOL CALL 2 Z S2000."));
    // The foot: End_Prog, the labels numbered on, End_File with its empty line, END PGM.
    const int lbl = IndexOf(body, "LBL 1");
    const int lbl0 = IndexOf(body, "LBL 0");
    ASSERT_GT(lbl, 0);
    EXPECT_GT(lbl0, lbl);
    EXPECT_TRUE(Has(body, "CALL LBL 1 REP"));
    EXPECT_EQ(lines[lines.size() - 4], "FIN");
    EXPECT_EQ(lines[lines.size() - 3], "");
    EXPECT_EQ(Unnumbered(lines).back(), "END PGM P1 MM");
    // Block numbers step by one through the labels.
    int last = -1;
    // Starting from -1 requires the first numbered block to be 0. Raw and empty lines are passed
    // over, and last takes the number actually read, so one gap is reported once instead of at
    // every later block.
    for (const std::string& l : lines)
        if (!l.empty() && isdigit(static_cast<unsigned char>(l[0]))) {
            const int n = atoi(l.c_str());
            EXPECT_EQ(n, last + 1) << l;
            last = n;
        }
    EXPECT_FALSE(IsLoaded(MIVO_TAUMBREL_PLUGIN));
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    EXPECT_TRUE(TempFiles().empty());
    // The log holds the program's path and then the machine token, each on its own line; the
    // configuration path that stands before the token in the options must not appear.
    EXPECT_EQ(WaitForLog(telvoLog), NcPath() + "\n-m:3\n");
}

TEST_F(TaumbrelPluginTest, TheStockBlockRoundsTheBoxOfThePartOutwards)
{
    BuildCut();
    // A part geometry with its machining definition: the box the host gives.
    auto* item = new PpTestOperation(5, -1);
    item->strategy = -1;
    item->geometry->AddTail(new CSegment_type(CVector(-10.4, 0, -5), CVector(100.5, 50, 0)));
    CDefUsi definition;
    item->definitions.AddTail(&definition);
    doc.m_Usinages.AddTail(item);
    const std::vector<std::string> body = Unnumbered(RunLines());
    // The list holds the address of a local variable while the item stays in the document, so the
    // list is emptied before definition goes out of scope.
    item->definitions.RemoveAll();
    // Whole values move outwards too: Y 0 to 50 becomes -1 to 51, and Z -5 to 0 becomes -6 to 1.
    // On X, -10.4 gives -11 and 100.5 gives 102. A bare floor and ceiling would leave Y at 0 and
    // 50 and fail here.
    EXPECT_TRUE(Has(body, "BLK FORM 0.1 Z X-11. Y-1. Z-6."));
    EXPECT_TRUE(Has(body, "BLK FORM 0.2 X102. Y51. Z1."));
}

TEST_F(TaumbrelPluginTest, TwoRunsInOneProcessWriteIdenticalFilesTheSecondFromTheLoadTimeState)
{
    config.numSProg = 7;
    BuildTwoTools();
    // Dialog 129 edits the rapid text of the first run only.
    options = " -e -m:3";
    // The step is queued before the run because the dialog opens and closes inside RunLines. Each
    // of the three runs shows the dialog, so each gets its own step.
    UiTestPushDialogStep([](CDialog& d) {
        d.SetDlgItemText(CTaumbrelConfig::IDC_RAPID, "MAX");
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    const std::vector<std::string> first = RunLines();
    UiTestPushDialogStep([](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, IDOK)); });
    const std::vector<std::string> second = RunLines();
    UiTestPushDialogStep([](CDialog& d) { ASSERT_TRUE(UiTestClickButton(&d, IDOK)); });
    const std::vector<std::string> third = RunLines();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    // The second and third runs accept the dialog unchanged. Their equality shows that the output
    // settles, while the difference from the first run comes from the edited rapid text.
    EXPECT_EQ(second, third);
    EXPECT_GT(CountContaining(first, "FMAX"), 0);
    EXPECT_EQ(CountContaining(second, "FMAX"), 0);
    EXPECT_GT(CountContaining(second, "F22222"), 0);
    for (const std::string& l : second)
        if (!l.empty() && isdigit(static_cast<unsigned char>(l[0]))) {
            // rfind with position 0 is a prefix test. The first numbered line must be block 0
            // again; a counter carried over from the first run would start higher.
            EXPECT_EQ(l.rfind("0 ", 0), 0u) << l;
            break;
        }
    // Labels are numbered from numSProg, here 7. A label counter that survived the first run would
    // give LBL 8.
    EXPECT_TRUE(Has(Unnumbered(second), "LBL 7"));
    EXPECT_FALSE(Has(Unnumbered(second), "LBL 8"));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(IsLoaded(MIVO_TAUMBREL_PLUGIN));
}

TEST_F(TaumbrelPluginTest, CancelInTheSaveDialogIsFollowedByACompleteRun)
{
    BuildCut();
    WriteConfig();
    // An empty name with FALSE plays the Cancel button: the run must end without a program and
    // without a hand-over, and leave nothing that disturbs the run after it.
    UiTestPushFileDialogAnswer("", FALSE);
    Run();
    EXPECT_FALSE(std::filesystem::exists(NcPath()));
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Has(Unnumbered(lines), "L X+20. F500") || CountContaining(lines, "X20.") > 0);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(TaumbrelPluginTest, EmptyOptionsShowDialog129AndCancelEndsTheRunBeforeAnyFileIsAsked)
{
    BuildCut();
    doc.m_Meca.pp_options = "";
    // The expectations inside the step count for nothing if the dialog never opens, so this flag
    // proves that the step ran.
    bool shown = false;
    UiTestPushDialogStep([&](CDialog& d) {
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(caption, "Informations PP. Appuyez sur F1 pour l'aide...");
        CString rapid;
        d.GetDlgItemText(CTaumbrelConfig::IDC_RAPID, rapid);
        EXPECT_EQ(rapid, "22222");
        shown = true;
        // A failed ASSERT leaves the lambda and not the test, so the checks after RunTo still run.
        ASSERT_TRUE(UiTestClickButton(&d, IDCANCEL));
    });
    RunTo(NcPath());
    EXPECT_TRUE(shown);
    EXPECT_FALSE(std::filesystem::exists(NcPath()));
}

TEST_F(TaumbrelPluginTest, AConfigurationPathHoldingDashMIsReadWholeAndAnUnreadableOneStopsTheRun)
{
    BuildCut();
    config.partno = "MYMILL";
    // "my-mill" contains "-m", the same characters that open the machine token. Cutting the
    // options at the first "-m" would look for a file ending in "/my" and lose the program name
    // MYMILL.
    dpp = data + "/pp_config/my-mill.dpp";
    const std::vector<std::string> lines = RunLines();
    EXPECT_TRUE(Has(Unnumbered(lines), "BEGIN PGM MYMILL MM"));
    EXPECT_EQ(WaitForLog(telvoLog), NcPath() + "\n-m:3\n");
    // A named configuration that cannot be read: its message, no program for another machine.
    std::filesystem::remove(telvoLog);
    doc.m_Meca.pp_options = (data + "/pp_config/none.dpp -m:3 ").c_str();
    // The program and the log of the first run are removed beforehand, otherwise the checks that
    // nothing exists would find those files.
    std::filesystem::remove(NcPath());
    RunTo(NcPath());
    EXPECT_FALSE(std::filesystem::exists(NcPath()));
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().front().find("none.dpp"), std::string::npos);
    // The log can appear a little after the run has returned, so its absence is checked after a
    // pause of 200 ms; checked at once, a late hand-over would go unnoticed.
    usleep(200000);
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
}

TEST_F(TaumbrelPluginTest, ToolListModesListEachToolOnceAndModeTwoEndsTheRunWithACompleteFile)
{
    config.partno = "P1";
    config.outputToolDef = 3;
    const int t5 = AddCutter(TOOL_FAMILY_MILL, 0, 6, 5, 3000, "fraise D6");
    const int t7 = AddCutter(TOOL_FAMILY_MILL, 0, 8, 7, 3000, "fraise D8");
    // Tool 5 comes back after tool 7. A list that compared each tool with the previous one alone
    // would name T5 twice.
    for (int tool : {t5, t7, t5}) {
        PpsTestOperation* op = MillingOp(tool, 0, 0, -2);
        Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
        Finish(op, 20, 0, -2);
    }
    std::vector<std::string> body = Unnumbered(RunLines());
    EXPECT_EQ(CountContaining(body, ";T5 fraise D6"), 1);
    EXPECT_EQ(CountContaining(body, ";T7 fraise D8"), 1);
    config.outputToolDef = 2;
    std::filesystem::remove(telvoLog);
    body = Unnumbered(RunLines());
    // The definition carries the radius, so the 6 mm cutter gives R+3. and the 8 mm one R+4. In
    // this mode no TOOL CALL follows, yet the program is still closed by END PGM and handed on.
    EXPECT_EQ(CountContaining(body, "TOOL DEF 5L0. R+3."), 1);
    EXPECT_EQ(CountContaining(body, "TOOL DEF 7L0. R+4."), 1);
    EXPECT_EQ(CountContaining(body, "TOOL CALL"), 0);
    EXPECT_EQ(body.back(), "END PGM P1 MM");
    EXPECT_EQ(WaitForLog(telvoLog), NcPath() + "\n-m:3\n");
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(TaumbrelPluginTest, AnNcFileOnAFullDiscStopsTheRunNamingTheFileAndHandsNothingOn)
{
    BuildTwoTools();
    WriteConfig();
    // The NC file's name leads to the full device.
    const std::string full = data + "/NC_Programs/full.HNC";
    // On Linux /dev/full opens normally and refuses every write with "no space left". The failure
    // therefore comes while writing or closing, after the open has succeeded.
    std::filesystem::create_symlink("/dev/full", full);
    UiTestPushFileDialogAnswer(full.c_str(), TRUE);
    Run();
    bool named = false;
    for (const std::string& m : Messages())
        named = named || m.find("full.HNC") != std::string::npos;
    EXPECT_TRUE(named);
    usleep(200000);
    EXPECT_FALSE(std::filesystem::exists(telvoLog)) << Read(telvoLog);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(TaumbrelPluginTest, ATemporaryFolderThatCannotBeMadeIsSaidThenTheFileNotOpeningEndsTheRun)
{
    BuildCut();
    WriteConfig();
    const std::string blocked = BlockTheTemporaryFolder();
    RunTo(NcPath());
    const std::vector<std::string> m = Messages();
    // Both messages are read by index below, and their order matters: the folder first, then the
    // file that could not be opened because of it.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], "Impossible de creer le dossier temporaire " + blocked + "/temp");
    EXPECT_EQ(m[1].rfind("Impossble d'ouvrir:", 0), 0u) << m[1];
    // The program it could not write is not left as an empty file.
    EXPECT_FALSE(std::filesystem::exists(NcPath()));
    usleep(200000);
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
}

TEST_F(TaumbrelPluginTest, ALabelFileThatCannotBeWrittenStopsTheRunNamingItAndHandsNothingOn)
{
    // A label of 400 cuts, far longer than the 4096 bytes any file may grow to here, in a short
    // main program: the label file fills first.
    PpsTestOperation* op = MillingOp(Mill(), 0, 0, -2);
    Tech(op, TECH_SUB_BEGIN, 1);
    // The cuts form one unbroken zigzag: i = 0 runs from (0, 0) to (10, 0.1), i = 1 from there to
    // (0, 0.2), and i = 399 ends at (0, 40), the point given to Finish.
    for (int i = 0; i < 400; ++i)
        Segment(op, CVector(i % 2 ? 10 : 0, i * 0.1, -2), CVector(i % 2 ? 0 : 10, (i + 1) * 0.1, -2));
    Tech(op, TECH_SUB_END, 1);
    Finish(op, 0, 40, -2);
    WriteConfig();
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Lowering the soft limit alone leaves the hard limit in place, so the old value can be set
    // again afterwards.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. Ignored, it lets the oversized write return an error,
    // which the plug-in can then report.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    RunTo(NcPath());
    // The limit and the signal handler apply to the whole process. They are restored before the
    // first assertion, since a failing ASSERT would return with both still changed.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    const std::vector<std::string> m = Messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].rfind("Impossible d'ecrire le fichier: " + data + "/temp/TMP", 0), 0u) << m[0];
    usleep(200000);
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(TaumbrelPluginTest, TheProposedNameJoinsAMachineFolderWithOneSeparator)
{
    BuildCut();
    std::filesystem::create_directories(data + "/NC");
    doc.m_Files.default_dir = (data + "/NC").c_str();
    WriteConfig();
    UiTestPushFileDialogAnswer((data + "/NC/out.HNC").c_str(), TRUE);
    Run();
    const std::vector<UiTestFileDialogRecord>& shown = UiTestFileDialogs();
    ASSERT_FALSE(shown.empty());
    const UiTestFileDialogRecord& save = shown.back();
    EXPECT_FALSE(save.open);
    EXPECT_EQ(save.defExt, "hnc");
    EXPECT_EQ(save.filter, "Fichiers (*.hnc)|*.HNC|Tous les fichiers (*.*)|*.*||");
    // The folder may be shown apart from the name or as part of it, so either form passes. Both
    // must give the path with a single slash between NC and part1.HNC, although default_dir ends
    // without one.
    EXPECT_EQ(save.initialDir + (save.initialDir.IsEmpty() ? "" : "/") + save.fileName == (data + "/NC/part1.HNC").c_str() ||
                  save.fileName == (data + "/NC/part1.HNC").c_str(),
              true)
        << save.initialDir.GetString() << " | " << save.fileName.GetString();
}

// The proposed name: the document's name with one "." before the extension, pp_out for a
// document without a path; the dialog's answer is where the file goes.
TEST_F(TaumbrelPluginTest, TheProposedNameOfAnUnsavedDocumentOrANameEndingInADot)
{
    const struct {
        std::string document;
        const char* proposed;
    } cases[] = {{"", "pp_out.HNC"}, {data + "/part1.", "part1.HNC"}, {data + "/part2.usi", "part2.HNC"}};
    BuildCut();
    WriteConfig();
    for (const auto& k : cases) {
        doc.SetPathName(k.document.c_str(), FALSE);
        UiTestPushFileDialogAnswer((data + "/NC_Programs/out.HNC").c_str(), TRUE);
        Run();
        ASSERT_FALSE(UiTestFileDialogs().empty());
        // back() is the dialog of the run just made, as records of earlier runs may stand before
        // it.
        const UiTestFileDialogRecord& save = UiTestFileDialogs().back();
        CString proposed = save.fileName;
        proposed.Replace('\\', '/');
        EXPECT_EQ(std::string(proposed.GetString()), data + "/NC_Programs/" + k.proposed) << k.document;
        EXPECT_FALSE(Read(data + "/NC_Programs/out.HNC").empty()) << k.document;
    }
}

// A technology element the host cannot give stops the run where the record is needed (coolant,
// stop, rotary table, technology information) and not where it only adds text (comment,
// function, pause).
TEST_F(TaumbrelPluginTest, ATechnologyElementThatCannotBeReadStopsOnlyTheEntryPointsThatNeedIt)
{
    // The library is loaded directly so that single entry points can be called outside a run.
    // RTLD_NOW resolves every function at once, so an unresolved one fails here and not at a later
    // call.
    void* lib = dlopen(MIVO_TAUMBREL_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    void* saved = Pp.Handle;
    Pp.Set_Handle(nullptr);  // no document: no element
    // The answer is the entry point's return value: 0 stops the run, 1 lets it go on.
    const struct {
        const char* name;
        BYTE answer;
    } cases[] = {{"Pp_Set_Coolant", 0}, {"Pp_Stop", 0}, {"Pp_Rot_Tables", 0}, {"Pp_Tech_Infos", 0},
                 {"Pp_Comment", 1},     {"Pp_Func", 1}, {"Pp_Pause", 1}};
    for (const auto& k : cases) {
        auto entry = reinterpret_cast<BYTE (*)()>(dlsym(lib, k.name));
        ASSERT_NE(entry, nullptr) << k.name;
        EXPECT_EQ(entry(), k.answer) << k.name;
    }
    // Pp outlives this test, so its document handle is put back for the tests that follow.
    Pp.Set_Handle(saved);
    dlclose(lib);
}

} // namespace
