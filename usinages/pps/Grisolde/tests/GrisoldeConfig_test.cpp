// Grisolde's configuration: the record built with Grisolde's profile saves the expected file
// byte for byte, reads its own files back whole, reads the older versions as Grisolde's
// revisions say, and survives damaged files.
#include "OstravelTestUtil.h"

#include "GrisoldeConfig.h"
#include "GrisoldeEngine.h"

#include <clocale>
#include <csignal>
#include <random>

#include <sys/resource.h>

namespace {

std::string Fixture(const char* name)
{
    std::ifstream in(std::string(MIVO_GRISOLDE_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A Grisolde record read from the bytes.
std::unique_ptr<CPpConfigDlg> Loaded(const std::string& path)
{
    auto c = std::make_unique<CPpConfigDlg>(Grisolde_Profile());
    c->Load(path.c_str());
    return c;
}

} // namespace

using GrisoldeConfigTest = OstravelTest;

TEST_F(GrisoldeConfigTest, DefaultsSaveTheExpectedFileInAnyLocaleAndReadBackTheSame)
{
    const std::string expected = Fixture("grisolde_defaults.dpp");
    ASSERT_FALSE(expected.empty());
    CPpConfigDlg config(Grisolde_Profile());
    const std::string path = PathOf("defaults.dpp");
    ASSERT_TRUE(config.SaveTo(path.c_str()));
    const std::string bytes = ReadFile(path);
    EXPECT_TRUE(SameText(bytes, expected));
    EXPECT_EQ(bytes, expected);
    // The panel header and the drilling block as the window edits them.
    EXPECT_EQ(config.m_General.Start_Prog.Left(5), CString("[[H\r\n"));
    EXPECT_EQ(config.m_General.Start_Prog.GetLength(), 290);
    EXPECT_EQ(expected.find("Per\xE7" "age vertical"), expected.find("<102 \\Per") + 6);

    if (setlocale(LC_ALL, "fr_FR.UTF-8")) {
        CPpConfigDlg french(Grisolde_Profile());
        french.m_General.RMaxOpenAngle = 90.5;
        ASSERT_TRUE(french.SaveTo(PathOf("fr.dpp").c_str()));
        setlocale(LC_ALL, "C");
        const std::string fr = ReadFile(PathOf("fr.dpp"));
        EXPECT_NE(fr.find("<RMaxOpenAngle=\" 90.500\"/>"), std::string::npos);
        CPpConfigDlg c(Grisolde_Profile());
        c.m_General.RMaxOpenAngle = 90.5;
        EXPECT_EQ(fr, c.SaveToText());
    }
    setlocale(LC_ALL, "C");

    // Loaded again, the same record: the end text keeps its line break.
    auto again = Loaded(path);
    EXPECT_EQ(again->SaveToText(), expected);
    EXPECT_EQ(again->m_General.End_Prog, CString("!\r\n"));
    EXPECT_EQ(again->m_General.Start_Prog, CString(kGrisoldeStartProg));
    EXPECT_EQ(again->m_DrillCycles.m_Cycles[0].Recall, CString(kGrisoldeDrillBlock));

    // Ostravel's own record keeps its revisions.
    CPpConfigDlg ostravel;
    const std::string o = ostravel.SaveToText();
    EXPECT_NE(o.find("<Version=\"9.0\"/>"), std::string::npos);
    EXPECT_NE(o.find("<Version=\"2.1\"/>"), std::string::npos);
    EXPECT_EQ(o.find("<Version=\"8.0\"/>"), std::string::npos);
}

TEST_F(GrisoldeConfigTest, EveryTemplateRoundTripsWithQuotesLineBreaksAndLongTexts)
{
    CPpConfigDlg c(Grisolde_Profile());
    std::string long3000;
    for (int i = 0; long3000.size() < 3000; ++i)
        long3000 += "['X'4.3$xcur+" + std::to_string(i) + "]";
    c.m_General.Partno = "PANNEAU \"A\"";
    c.m_General.Start_Prog = CString(kGrisoldeStartProg) + "\r\nKM=\"une \"citation\"\"\r\n";
    c.m_General.End_File = long3000.c_str();
    c.m_ToolChange.ToolChangeBlocks = "T$tool_num \"M06\"\r\n\r\n";
    c.m_Sequence.Fct[3][2][19] = "KM=\"fin\"\r\nM30";
    c.m_Sequence.Fct[0][0][0] = long3000.c_str();
    c.m_DrillCycles.m_Cycles[15].Template = "G81 \"x\"\r\nG80";
    c.m_DrillCycles.m_Cycles[15].Recall = "G81";
    c.m_DrillCycles.m_Cycles[15].RecallFlag = 1;
    c.m_MillTurn.Fct[9] = "\"9\"";
    c.m_Origins.RotAxis_Command = "$rotaxis\r\n";
    ASSERT_TRUE(c.SaveTo(PathOf("all.dpp").c_str()));
    const std::string saved = ReadFile(PathOf("all.dpp"));
    auto back = Loaded(PathOf("all.dpp"));
    EXPECT_EQ(back->SaveToText(), saved);
    EXPECT_EQ(back->m_General.Partno, c.m_General.Partno);
    EXPECT_EQ(back->m_General.Start_Prog, c.m_General.Start_Prog);
    EXPECT_EQ(back->m_General.End_File.GetLength(), static_cast<int>(long3000.size()));
    EXPECT_EQ(back->m_ToolChange.ToolChangeBlocks, c.m_ToolChange.ToolChangeBlocks);
    EXPECT_EQ(back->m_Sequence.Fct[3][2][19], c.m_Sequence.Fct[3][2][19]);
    EXPECT_EQ(back->m_Sequence.Fct[0][0][0], c.m_Sequence.Fct[0][0][0]);
    EXPECT_EQ(back->m_DrillCycles.m_Cycles[15].Template, c.m_DrillCycles.m_Cycles[15].Template);
    EXPECT_EQ(back->m_MillTurn.Fct[9], c.m_MillTurn.Fct[9]);
    // Row 2 of the drilling table is not Grisolde's: neither written nor read.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), std::count(saved.begin(), saved.end(), '\r'));
    size_t cycles = 0;
    for (size_t p = saved.find("<cycle enable="); p != std::string::npos; p = saved.find("<cycle enable=", p + 1))
        ++cycles;
    EXPECT_EQ(cycles, 20u);

    // The 254-character pieces of the older reader are gone: the default start text with its key
    // is longer than that, and a 3000-character line reads whole.
    EXPECT_GT(saved.find("\r\n<End_Prog") - saved.find("Start_Prog"), 254u);
}

TEST_F(GrisoldeConfigTest, OlderSectionsReadAsGrisoldesRevisionsSay)
{
    CPpConfigDlg base(Grisolde_Profile());
    const std::string saved = base.SaveToText();
    struct Case {
        const char* name;
        const char* tag;
        std::string section;
        std::function<void(const CPpConfigDlg&)> check;
    };
    std::string drill5 = "<G_DRILL_CODES>\n<Version=\"5.0\"/>\n";
    for (int t = 0; t < 9; ++t)
        drill5 += "<cycle enable=\"0\">\nT" + std::to_string(t) + "\n\n</cycle>\n";
    drill5 += "<cycle_cancel=\"G80\"/>\n</G_DRILL_CODES>";
    std::string drill7 = "<G_DRILL_CODES>\n<Version=\"7.0\"/>\n";
    for (int t = 0; t < 20; ++t)
        drill7 += "<cycle enable=\"0\">\nG81 R$clearplane\n\n</cycle>\n";
    drill7 += "<cycle_cancel=\"\"/>\n</G_DRILL_CODES>";
    std::string laser2 = "<LASER>\n<Version=\"2.0\"/>\n";
    for (int n = 0; n < 120; ++n)
        laser2 += "<Fct =\"L" + std::to_string(n) + "\"/>\n";
    laser2 += "</LASER>";
    std::string turn1 = "<FRAISAGE_TOURNAGE>\n<Version=\"1.0\"/>\n<Fct =\"G17\"/>\n<Fct =\"G112\"/>\n<Fct =\"G113\"/>\n";
    for (int n = 3; n < 10; ++n)
        turn1 += "<Fct =\"\"/>\n";
    turn1 += "<Output_XC_drilling=\"1\"/>\n</FRAISAGE_TOURNAGE>";
    const Case cases[] = {
        {"drilling 5: nine cycles, the fourth to ninth moved up one place", "G_DRILL_CODES", drill5,
         [](const CPpConfigDlg& c) {
             EXPECT_EQ(c.m_DrillCycles.m_Cycles[7].Template, CString("T6"));
             EXPECT_EQ(c.m_DrillCycles.m_Cycles[3].Template, CString("T3"));
             EXPECT_EQ(c.m_DrillCycles.m_Cycles[4].Template, CString("T3"));
             EXPECT_EQ(c.m_DrillCycles.m_Cycles[9].Template, CString("T8"));
         }},
        {"drilling 7: two rows, $clearplane is $clearplane_inc", "G_DRILL_CODES", drill7,
         [](const CPpConfigDlg& c) {
             EXPECT_EQ(c.m_DrillCycles.m_Cycles[19].Template, CString("G81 R$clearplane_inc"));
         }},
        {"LASER 2.0 fills events 0 and 1", "LASER", laser2,
         [](const CPpConfigDlg& c) {
             EXPECT_EQ(c.m_Sequence.Fct[0][0][0], CString("L0"));
             EXPECT_EQ(c.m_Sequence.Fct[1][2][19], CString("L119"));
             EXPECT_EQ(c.m_Sequence.Fct[1][2][0], CString("L100"));  // turning kinds in their order
             EXPECT_EQ(c.m_Sequence.Fct[2][0][0], CString("keep"));
         }},
        {"FRAISAGE_TOURNAGE 1.0: the third text is the end of face milling", "FRAISAGE_TOURNAGE", turn1,
         [](const CPpConfigDlg& c) {
             EXPECT_EQ(c.m_MillTurn.Fct[2], CString());
             EXPECT_EQ(c.m_MillTurn.Fct[3], CString("G113"));
             EXPECT_EQ(c.m_MillTurn.Output_XC_drilling, 1);
             EXPECT_EQ(c.m_MillTurn.Output_XC, 0);
         }},
        {"ToolChange 1.2: Spindle_when one more; the early lines", "ToolChange",
         "<ToolChange>\n<Revision=\"1.2\"/>\n<Spindle_when=\"1\"/>\n<Lateral=\"M51\"/>\n<Broche=\"M52\"/>\n"
         "<Stop_Coolant=\"M59\"/>\n<ToolChange=\"T$tool_num\"/>\n</ToolChange>",
         [](const CPpConfigDlg& c) {
             EXPECT_EQ(c.m_ToolChange.Spindle_when, 2);
             EXPECT_EQ(c.m_ToolChange.Coolant_Start[0], CString("M51"));
             EXPECT_EQ(c.m_ToolChange.Coolant_Start[1], CString("M52"));
             EXPECT_EQ(c.m_ToolChange.Coolant_Stop[0], CString("M59"));
             EXPECT_EQ(c.m_ToolChange.ToolChangeBlocks, CString("T$tool_num"));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CPpConfigDlg c(Grisolde_Profile());
        for (auto& e : c.m_Sequence.Fct)
            for (auto& g : e)
                for (CString& t : g)
                    t = "keep";
        std::string text = ReplaceSection(saved, k.tag, k.section);
        ASSERT_NE(text, saved);
        c.Load(WriteFile("old.dpp", text).c_str());
        k.check(c);
    }

    // The tool-change revisions: each value read only from the revision that wrote it.
    const struct {
        const char* revision;
        int cancelAlone, stopBeforeReverse, twoLines, forced;
        const char* radiusString;
    } revisions[] = {{"1.3", 1, 0, 0, 0, "$tool_corr_rad_num"}, {"1.4", 1, 0, 1, 0, "$tool_corr_rad_num"},
                     {"1.5", 1, 0, 1, 0, "R$x"},                {"1.6", 1, 1, 1, 0, "R$x"},
                     {"1.7", 0, 1, 1, 0, "R$x"},                {"1.8", 0, 1, 1, 1, "R$x"}};
    for (const auto& r : revisions) {
        SCOPED_TRACE(std::string("ToolChange ") + r.revision);
        const std::string section =
            std::string("<ToolChange>\n<Revision=\"") + r.revision +
            "\"/>\n<ToolGestCorrLength=\"1\" CorrRadius=\"0\" cradius_output_alone=\"1\" cancel_cradius_alone=\"0\"/>\n"
            "<ToolGestCorrLengthString=\"H$x\"/>\n<ToolGestCorrRadString=\"R$x\"/>\n"
            "<ToolStartStop stop=\"M5\" start_cw=\"M3\" start_ccw=\"M4\" start_wc_cw=\"M13\" start_wc_ccw=\"M14\" "
            "stop_before_reverse=\"1\"/>\n<Output_When=\"0\" sm_2lines=\"1\"/>\n<Coolant_output=\"1\" forced=\"1\"/>\n"
            "</ToolChange>";
        CPpConfigDlg c(Grisolde_Profile());
        c.Load(WriteFile("revision.dpp", ReplaceSection(saved, "ToolChange", section)).c_str());
        EXPECT_EQ(c.m_ToolChange.cradius_output_alone, 1);
        EXPECT_EQ(c.m_ToolChange.cancel_cradius_alone, r.cancelAlone);
        EXPECT_EQ(c.m_ToolChange.stop_before_reverse, r.stopBeforeReverse);
        EXPECT_EQ(c.m_ToolChange.sm_2lines, r.twoLines);
        EXPECT_EQ(c.m_ToolChange.forced, r.forced);
        EXPECT_EQ(c.m_ToolChange.ToolGestCorrRadString, CString(r.radiusString));
    }

    // Drilling below version 4: one line per cycle kind with its G number, the availability flag
    // stored inverted, the templates of the oldest layout.
    {
        const std::string section =
            "<G_DRILL_CODES>\n<GSimple=\"81\" enable=\"1\"/>\n<GDeep=\"83\" enable=\"0\"/>\n"
            "<GThread2=\"84\" enable=\"1\" x=\"['F'$tool_thrds]\"/>\n</G_DRILL_CODES>";
        CPpConfigDlg c(Grisolde_Profile());
        c.Load(WriteFile("drill1.dpp", ReplaceSection(saved, "G_DRILL_CODES", section)).c_str());
        const CDrillCycleEntry* e = c.m_DrillCycles.m_Cycles;
        EXPECT_EQ(e[0].Mode, 0);
        EXPECT_EQ(e[0].Template, CString("G81$xycur['Z'+4.3DN$depth]$feed['R'4.3$retrel]['Q'4.3$depthrel]['P'4$pause]"));
        EXPECT_EQ(e[1].Mode, 1);
        EXPECT_EQ(e[1].Template.Left(3), CString("G83"));
        EXPECT_EQ(e[6].Template, CString("G84$xycur['Z'+4.3DN$depth]['R'4.3$retrel]['F'$tool_thrds]"));
        // Row 1, which such files do not hold, keeps Grisolde's defaults.
        EXPECT_EQ(e[10].Template, base.m_DrillCycles.m_Cycles[10].Template);
    }

    // <RMaxOpenAngle and <ArcsLimitQuadrants after MainTAB are taken.
    {
        std::string text = saved;
        text.insert(text.find("<ToolChange>"), "<RMaxOpenAngle=\" 45.000\"/>\n<ArcsLimitQuadrants=\"1\"/>\n");
        CPpConfigDlg c(Grisolde_Profile());
        c.Load(WriteFile("arcs.dpp", text).c_str());
        EXPECT_DOUBLE_EQ(c.m_General.RMaxOpenAngle, 45);
        EXPECT_EQ(c.m_General.ArcsLimitQuadrants, 1);
    }

    // Divers 1.0 gives POSAGES its face-change output when the file has no POSAGES; 1.1 does not.
    for (const char* revision : {"1.0", "1.1"}) {
        std::string text = ReplaceSection(saved, "Divers",
                                          std::string("<Divers>\n<Revision=\"") + revision +
                                              "\"/>\n<Output_Face_Change=\"3\"/>\n<Incremental_moves_by_slash=\"1\"/>\n</Divers>");
        text = ReplaceSection(text, "POSAGES", "");
        CPpConfigDlg c(Grisolde_Profile());
        c.Load(WriteFile("divers.dpp", text).c_str());
        EXPECT_EQ(c.m_Origins.Output_Face_Change, std::string(revision) == "1.0" ? 3 : 0) << revision;
        EXPECT_EQ(c.m_Misc.Incremental_moves_type, 1);
    }

    // ToolChange without FRAISAGE_TOURNAGE: the driven-tool spindle texts are the tool-change ones.
    {
        CPpConfigDlg w(Grisolde_Profile());
        w.m_ToolChange.stop = "M105";
        w.m_ToolChange.start_cw = "M103";
        w.m_ToolChange.start_ccw = "M104";
        const std::string text = ReplaceSection(w.SaveToText(), "FRAISAGE_TOURNAGE", "");
        CPpConfigDlg c(Grisolde_Profile());
        c.Load(WriteFile("nomt.dpp", text).c_str());
        EXPECT_EQ(c.m_MillTurn.SPINDLE_STOP, CString("M105"));
        EXPECT_EQ(c.m_MillTurn.SPINDLE_START_CW, CString("M103"));
        EXPECT_EQ(c.m_MillTurn.SPINDLE_START_CCW, CString("M104"));
    }

    // Gear rows: written up to the first row with an empty cell, read back into the grid.
    {
        CPpConfigDlg w(Grisolde_Profile());
        w.m_ToolChange.AUTOMATIC_GEAR_BOX = 0;
        const char* rows[][3] = {{"0", "1000", "M41"}, {"800", "3000", "M42"}, {"3000", "", "M43"}, {"1", "2", "M44"}};
        for (int i = 0; i < 4; ++i)
            for (int col = 0; col < 3; ++col)
                w.m_ToolChange.m_Grid.SetItemText(i + 1, col, rows[i][col]);
        const std::string text = w.SaveToText();
        EXPECT_NE(text.find("<GEARDEF_FROM=\"800\" TO=\"3000\" MACHINE_CODE=\"M42\"/>"), std::string::npos);
        EXPECT_EQ(text.find("M43"), std::string::npos);
        EXPECT_EQ(text.find("M44"), std::string::npos);
        CPpConfigDlg c(Grisolde_Profile());
        c.Load(WriteFile("gears.dpp", text).c_str());
        EXPECT_EQ(Grisolde_GearCode(c, 900), CString("M42"));
        EXPECT_EQ(Grisolde_GearCode(c, 500), CString("M41"));
        EXPECT_EQ(Grisolde_GearCode(c, 5000), CString());
        c.m_ToolChange.AUTOMATIC_GEAR_BOX = 1;
        EXPECT_EQ(Grisolde_GearCode(c, 900), CString());
    }
}

TEST_F(GrisoldeConfigTest, DamagedFilesKeepWhatWasReadAndNeverCrash)
{
    // A missing file: the engine's message with the path, the record as it was.
    CPpConfigDlg c(Grisolde_Profile());
    c.m_General.Partno = "KEEP";
    const std::string missing = PathOf("missing.dpp");
    c.Load(missing.c_str());
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(std::string(boxes.back().text.GetString()).find(missing), std::string::npos);
    EXPECT_EQ(c.m_General.Partno, CString("KEEP"));

    CPpConfigDlg w(Grisolde_Profile());
    w.m_General.Partno = "P1";
    w.m_Misc.Defaut_Dir = "/data/nc";
    const std::string saved = w.SaveToText();
    // Ends inside <Divers>: the sections before are whole, the load says the file was not read whole.
    const std::string cut = saved.substr(0, saved.find("<Comments_Spaces"));
    CPpConfigDlg d(Grisolde_Profile());
    EXPECT_FALSE(d.Load(WriteFile("cut.dpp", cut).c_str()));
    EXPECT_EQ(d.m_General.Partno, CString("P1"));
    EXPECT_EQ(d.m_Misc.Defaut_Dir, CString("/data/nc"));

    // Random cuts and byte flips: no crash, no hang; the first section read before the damage.
    std::mt19937 rng(1234);
    const size_t partnoEnd = saved.find("dummy");
    for (int i = 0; i < 3000; ++i) {
        std::string s = saved;
        if (i % 2 == 0) {
            s.resize(partnoEnd + rng() % (s.size() - partnoEnd));
        } else {
            for (int k = 0; k < 4; ++k)
                s[partnoEnd + rng() % (s.size() - partnoEnd)] = static_cast<char>(rng() & 0xff);
        }
        CPpConfigDlg r(Grisolde_Profile());
        r.Load(WriteFile("damaged.dpp", s).c_str());
        ASSERT_EQ(r.m_General.Partno, CString("P1")) << i;
        r.SaveToText();
    }
}

// A save that cannot be written whole (a file-size limit below the file's size, since the tests
// may run as root, for whom no folder is read-only; a folder that is a file) reports the failure
// and leaves the old file as it was.
TEST_F(GrisoldeConfigTest, AFailedSaveKeepsTheOldFile)
{
    const std::string path = PathOf("kept.dpp");
    CPpConfigDlg old(Grisolde_Profile());
    old.m_General.Partno = "OLD";
    ASSERT_TRUE(old.SaveTo(path.c_str()));
    const std::string before = ReadFile(path);

    CPpConfigDlg changed(Grisolde_Profile());
    changed.m_General.Partno = "NEW";
    boxes.clear();
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const BOOL written = changed.SaveTo(path.c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(std::string(boxes.back().text.GetString()).find(path), std::string::npos) << boxes.back().text.GetString();
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(Loaded(path)->m_General.Partno, CString("OLD"));

    // Into a "folder" that is a file: the message names the path.
    boxes.clear();
    const std::string inFile = path + "/x.dpp";
    EXPECT_FALSE(changed.SaveTo(inFile.c_str()));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(std::string(boxes.back().text.GetString()).find(inFile), std::string::npos);
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(GrisoldeConfigTest, SmallDecisions)
{
    // Box values: rounded halves away from zero, the minimum lowered and the maximum raised by 1.
    const struct {
        double v;
        bool max;
        int expected;
    } box[] = {{-0.4, false, -1}, {599.6, true, 601}, {-0.5, false, -2}, {99.5, true, 101}, {1e13, true, INT_MAX - 1},
               {-1e13, false, INT_MIN + 1}};
    for (const auto& b : box)
        EXPECT_EQ(Grisolde_BoxValue(b.v, b.max), b.expected) << b.v;
    // Passes of a drilling phase.
    const struct {
        double depth, step;
        int passes;
        double inc, nb;
    } passes[] = {{12, 5, 0, 5, 3}, {5, 5, 0, 5, 1}, {12, 5, 4, 3, 4}, {3, 5, 0, 5, 1}};
    for (const auto& p : passes) {
        double inc = 0, nb = 0;
        Grisolde_Passes(p.depth, p.step, p.passes, inc, nb);
        EXPECT_DOUBLE_EQ(inc, p.inc);
        EXPECT_DOUBLE_EQ(nb, p.nb);
    }
    // Turning cycle types: threads by side, variable pitch and the two pitches; special threads
    // are 6; other kinds and other turning cycles as the record gives them.
    const struct {
        int kind, strategy, side, variable;
        double p1, p2;
        int expected;
    } cycles[] = {{9, 5, 2, 1, 1.5, 2, 4}, {9, 5, 2, 1, 2, 1.5, 5}, {9, 5, 2, 1, 2, 2, 5}, {9, 5, 2, 0, 1.5, 2, 3},
                  {9, 5, 2, 0, 2, 1.5, 3}, {9, 5, 0, 1, 1.5, 2, 1}, {9, 5, 1, 1, 2, 1.5, 2}, {9, 5, 3, 1, 2, 2, 2},
                  {9, 5, 0, 0, 1.5, 2, 0}, {9, 9, 2, 1, 1.5, 2, 6}, {9, 3, 2, 1, 1.5, 2, 3}, {3, 5, 2, 1, 1.5, 2, 5},
                  {5, 9, 0, 0, 0, 0, 9}};
    for (const auto& c : cycles)
        EXPECT_EQ(Grisolde_CycleType(c.kind, c.strategy, c.side, c.variable, c.p1, c.p2), c.expected)
            << c.kind << " " << c.strategy << " side " << c.side << " flag " << c.variable << " " << c.p1 << "/" << c.p2;
    // One separator between folder and name.
    EXPECT_EQ(Grisolde_JoinPath("/data/NC", "pp_out.MPR"), CString("/data/NC/pp_out.MPR"));
    EXPECT_EQ(Grisolde_JoinPath("/data/NC/", "pp_out.MPR"), CString("/data/NC/pp_out.MPR"));
    EXPECT_EQ(Grisolde_ProposedFile("", "", "/d", "", ""), CString("/d/NC_Programs/pp_out.MPR"));
    EXPECT_EQ(Grisolde_ProposedFile("", "/m", "/d", "/docs/part1.mvo", ""), CString("/m/part1.MPR"));
    EXPECT_EQ(Grisolde_ProposedFile("/own", "/m", "/d", "/docs/part1.mvo", "PANEL."), CString("/own/PANEL.MPR"));
    // A tool without description.
    PP_Mivo_TOOL_INFOS t{};
    t.string_type = "Fraise";
    t.diameter = 12.5;
    EXPECT_EQ(Grisolde_ToolComment(t), CString("Fraise D  12.500"));
    t.description = "Fraise 2 tailles";
    EXPECT_EQ(Grisolde_ToolComment(t), CString("Fraise 2 tailles"));
}

// An element that cannot be read (no document: the host answers no element) stops the run at
// every entry point that writes it; functions, pauses and comments write nothing and go on.
TEST_F(GrisoldeConfigTest, AnElementThatCannotBeReadStopsTheRun)
{
    Grisolde_Load();
    const struct {
        const char* name;
        BYTE (*entry)();
        BYTE answer;
    } entries[] = {{"Pp_Goto", Grisolde_Pp_Goto, 0},
                   {"Pp_Segment", Grisolde_Pp_Segment, 0},
                   {"Pp_Arc", Grisolde_Pp_Arc, 0},
                   {"Pp_Polyline", Grisolde_Pp_Polyline, 0},
                   {"Pp_PolylineIJK", Grisolde_Pp_PolylineIJK, 0},
                   {"Pp_Spline", Grisolde_Pp_Spline, 0},
                   {"Pp_Rot_Tables", Grisolde_Pp_Rot_Tables, 0},
                   {"Pp_Stop", Grisolde_Pp_Stop, 0},
                   {"Pp_Set_Coolant", Grisolde_Pp_Set_Coolant, 0},
                   {"Pp_SetTurretBrake", Grisolde_Pp_SetTurretBrake, 0},
                   {"Pp_Func", Grisolde_Pp_Func, 1},
                   {"Pp_Pause", Grisolde_Pp_Pause, 1},
                   {"Pp_Comment", Grisolde_Pp_Comment, 1}};
    for (const auto& e : entries)
        EXPECT_EQ(e.entry(), e.answer) << e.name;
    Grisolde_Unload();
}
