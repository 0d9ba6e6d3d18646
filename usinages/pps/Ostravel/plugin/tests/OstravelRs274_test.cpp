// The mill's configuration that ships (pp_config/ISO_Fraisage.dpp) run as the installed machine
// "Fraiseuse" runs it, with the option -ngc: the programs are RS274NGC, played by LinuxCNC's
// interpreter rs274 and compared with the path the host handed the plug-in.
#include "OstravelProgram.h"
#include "PpsShopDocument.h"
#include "Rs274Check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kMill = MIVO_PP_CONFIG_DIR "/ISO_Fraisage.dpp";
const char* const kLathe = MIVO_PP_CONFIG_DIR "/ISO_Tour.dpp";

class OstravelRs274Test : public OstravelProgramTest {
protected:
    void SetUp() override
    {
        OstravelProgramTest::SetUp();
        cycleRecords = true;  // the hole operations carry their cycle as the drilling path does
        if (Rs274_Path().empty())
            GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
        UseShipped(kMill);
    }
    // The shipped file in the test's data folder, handing its program to the recording
    // editor; the options as the installed machine has them (the bare name and -ngc).
    void UseShipped(const char* shipped)
    {
        const std::string name = std::filesystem::path(shipped).filename().string();
        dpp = data + "/pp_config/" + name;
        std::filesystem::copy_file(shipped, dpp, std::filesystem::copy_options::overwrite_existing);
        ReplaceInFile(dpp, {{"<Editor = \"\"/>", "<Editor = \"" + editor + "\"/>"}});
        doc.m_Meca.pp_options = (name + " -ngc").c_str();
    }
    std::string RunProgram()
    {
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        std::filesystem::remove(editorLog, ec);
        RunTo(NcPath());
        WaitForEditor();
        return Read(NcPath());
    }
    // With "strict", each finding of the comparison fails the test; without it they are
    // reported (the table of docs/BENCHMARKS.md) and only the interpreter's acceptance is asked.
    MotionComparison Check(Rs274Motion& m, std::string& nc, bool strict = true)
    {
        nc = RunProgram();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        if (const char* dump = getenv("OSTRAVEL_RS274_DUMP"))  // the programs, for a look
            std::ofstream(dump, std::ios::app) << nc << "\n";
        m = Rs274_Play(nc, data);
        std::vector<CamMove> cam = CamPath_FromCalls(RecordedCalls());
        // The lathe programs the tool's imaginary tip (ToolPilotPoint 1 of ISO_Tour.dpp).
        if (doc.m_Meca.type == 2)
            CamPath_ToImaginaryTip(RecordedCalls(), cam);
        if (const char* dump = getenv("OSTRAVEL_RS274_DUMP")) {
            std::ofstream out(dump, std::ios::app);
            for (const CamMove& p : cam)
                out << "; " << p.what << (p.rapid ? " rapid " : " feed ") << p.feed << " to " << p.end.x << " "
                    << p.end.y << " " << p.end.z << "\n";
        }
        return Rs274_Compare(cam, m, strict);
    }
};

// A helical entry of fifty turns from Z 2 to Z -10, a full circle at the bottom, the profile
// under compensation (corrector 2), arcs of the X-Z and Y-Z planes, two tools.
TEST_F(OstravelRs274Test, HelicesFullCirclesArcsOfEveryPlaneAndTwoTools)
{
    BuildHelicesAndArcsOfEveryPlane();
    Rs274Motion m;
    std::string nc;
    const MotionComparison c = Check(m, nc);
    Rs274_ExpectFaithful(c, nc);
    EXPECT_EQ(m.tools, (std::vector<int>{1, 2}));
    // No word of the path dialect is left.
    for (const char* word : {"POSA", "LINA", "CIRA", "RAD ", "FILE ", "TOOLP", "MOTOR"})
        EXPECT_EQ(nc.find(word), std::string::npos) << word << "\n" << nc;
    Rs274_Report("Ostravel (ISO_Fraisage -ngc)", "helix of 50 turns, full circle, arcs G17/G18/G19, compensation, two tools",
                 m, c);
}

// The end-to-end program of the plug-ins' tests (a profile under compensation, a pocket of
// two levels with helical entries and a repeated range, holes of each drilling cycle).
TEST_F(OstravelRs274Test, TheEndToEndProgram)
{
    BuildEndToEndProgram();
    Rs274Motion m;
    std::string nc;
    const MotionComparison c = Check(m, nc);
    Rs274_ExpectFaithful(c);
    EXPECT_EQ(m.tools, (std::vector<int>{1, 2}));
    // The second phase of the two-phase holes is drilled (to -8 and -9).
    EXPECT_NE(nc.find("G01 Z-8."), std::string::npos);
    Rs274_Report("Ostravel (ISO_Fraisage -ngc)", "end-to-end program (profile, pocket of two levels, holes)", m, c);
}

// The shop document (testdata/documents/pp_shop.usi), its paths computed by the strategies.
TEST_F(OstravelRs274Test, TheShopDocument)
{
    ASSERT_TRUE(shopdoc::OpenShopDocument(doc, data + "/part1.usi"));
    Rs274Motion m;
    std::string nc;
    const MotionComparison c = Check(m, nc);
    Rs274_ExpectFaithful(c);
    // The pocket's repeated level is one subprogram, called at both levels.
    EXPECT_NE(nc.find("\nO1\r\n"), std::string::npos) << nc;
    EXPECT_EQ(CountContaining(CrLfLines(nc), "M98 P1"), 2);
    EXPECT_EQ(m.spindleSpeeds, (std::vector<double>{3000, 2000}));
    EXPECT_EQ(m.tools, (std::vector<int>{1, 2}));
    Rs274_Report("Ostravel (ISO_Fraisage -ngc)", "testdata/documents/pp_shop.usi", m, c);
}

// One hole of each kind of cycle.
TEST_F(OstravelRs274Test, OneHoleOfEachCycle)
{
    mill = AddCutter(TOOL_FAMILY_MILL, 0, 6, 1, 3000, "fraise D6");
    drill = AddCutter(0, 1, 5, 2, 2000, "foret D5");
    for (const NamedCycle& r : OneHoleOfEachCycle()) {
        SCOPED_TRACE(r.name);
        ClearOps();
        BuildCycleOp(r.spec);
        Rs274Motion m;
        std::string nc;
        const MotionComparison c = Check(m, nc);
        EXPECT_EQ(c.missing + c.extra + c.feedErrors, 0);
        Rs274_Report("Ostravel (ISO_Fraisage -ngc)", r.name, m, c);
    }
}

// Both coolant types at once, a feed below one unit of the F word, and a tap whose spindle the
// host reverses at the bottom (kind 8) and turns forward again after the retract: rs274 takes
// the program (one coolant M code a block, no F0) and the tap leaves turning backwards.
TEST_F(OstravelRs274Test, BothCoolantsASlowFeedAndATapReversedAtTheBottom)
{
    mill = AddCutter(TOOL_FAMILY_MILL, 0, 6, 1, 3000, "fraise D6");
    drill = AddCutter(0, 1, 5, 2, 300, "taraud M6");
    {
        PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
        Tech(op, TECH_COOLANT, 3);
        Tech(op, TECH_FEED, 0.3);
        Segment(op, CVector(0, 0, -2), CVector(0, 10, -2));
        Finish(op, 0, 10, -2);
    }
    {
        PpsTestOperation* op = AddPpsOp(drill, 5);
        op->text = "Taraudage";
        Tech(op, TECH_TOOL_CHANGE);
        Tech(op, TECH_SPINDLE_CW, 300);
        Tech(op, TECH_FEED, 0);
        MoveKind(op, 3, 20, 20, 3);
        Tech(op, TECH_FEED, 300);
        Segment(op, CVector(20, 20, 3), CVector(20, 20, -10));
        Tech(op, TECH_SPINDLE_CCW, 300);
        Segment(op, CVector(20, 20, -10), CVector(20, 20, 3));
        Tech(op, TECH_SPINDLE_CW, 300);
        Tech(op, TECH_FEED, 0);
        MoveKind(op, 6, 20, 20, 50);
    }
    Rs274Motion m;
    std::string nc;
    // The feed of 0.3 has no F word of no decimals: it is F1, the smallest it writes, not F0.
    const MotionComparison c = Check(m, nc, false);
    EXPECT_EQ(c.missing + c.extra, 0);
    EXPECT_EQ(c.feedErrors, 1);
    EXPECT_NE(nc.find("G01 Y10. F1\r"), std::string::npos) << nc;
    EXPECT_NE(std::find(m.coolant.begin(), m.coolant.end(), "FLOOD_ON"), m.coolant.end()) << nc;
    EXPECT_NE(std::find(m.coolant.begin(), m.coolant.end(), "MIST_ON"), m.coolant.end()) << nc;
    EXPECT_EQ(nc.find(" F0\r"), std::string::npos) << nc;
    // The rise out of the tap turns counter-clockwise, the cut into it clockwise.
    int down = 0, up = 0;
    for (const Rs274Move& mv : m.moves) {
        if (mv.kind != Rs274Move::Feed || std::fabs(mv.end.x - 20) > 1e-6 || std::fabs(mv.end.y - 20) > 1e-6)
            continue;
        if (std::fabs(mv.end.z + 10) < 1e-6)
            down = mv.spindleDir;
        if (std::fabs(mv.end.z - 3) < 1e-6)
            up = mv.spindleDir;
    }
    EXPECT_EQ(down, 1) << nc;
    EXPECT_EQ(up, -1) << nc;
    Rs274_Report("Ostravel (ISO_Fraisage -ngc)", "both coolants, a feed of 0.3, a tap reversed at the bottom", m, c);
}

// An inch document: the mill's configuration asks for millimetres (Units 1), so the host
// hands the plug-in millimetres and the program's G21 is true; a 1 inch square is 25.4 mm.
TEST_F(OstravelRs274Test, AnInchDocumentComesOutInMillimetres)
{
    SetUnits(1);
    BuildInchSquare();
    // The recorded path is the document's, in inches: compared in millimetres.
    const std::vector<CamMove> cam = CamPath_Scaled(RecordedCalls(), 25.4);
    const std::string nc = RunProgram();
    SetUnits(0);
    const Rs274Motion m = Rs274_Play(nc, data);
    const MotionComparison c = Rs274_Compare(cam, m);
    Rs274_ExpectFaithful(c);
    EXPECT_FALSE(m.inches);
    EXPECT_NE(nc.find("X25.4"), std::string::npos) << nc;
    Rs274_Report("Ostravel (ISO_Fraisage -ngc)", "inch document (output in millimetres)", m, c);
}

// The program origin away from the part (100, 50, 20): every coordinate from that origin.
TEST_F(OstravelRs274Test, TheOriginAwayFromThePart)
{
    SetProgramOrigin(CVector(100, 50, 20));
    BuildTwoToolsAndMilling();
    Rs274Motion m;
    std::string nc;
    const MotionComparison c = Check(m, nc);
    Rs274_ExpectFaithful(c);
    Rs274_Report("Ostravel (ISO_Fraisage -ngc)", "program origin away from the part (100, 50, 20)", m, c);
}

// Subprograms at two levels: the pocket's rings as subprograms called again (a spring pass),
// and a subprogram defined and called inside another, which is itself called again.
TEST_F(OstravelRs274Test, SubprogramsAtTwoLevels)
{
    mill = AddCutter(TOOL_FAMILY_MILL, 0, 6, 1, 3000, "fraise D6");
    pocketEntries = true;
    BuildPocket();
    // Subprogram 8, a spring pass there and back, is defined inside 7 and called again there;
    // 7 is called again whole.
    PpsTestOperation* op = MillingOp(mill, 0, 0, -1, 5);
    const CVector a(0, 0, -1), b(10, 0, -1), corner(10, 10, -1);
    auto body8 = [&]() {
        Segment(op, b, corner);
        Segment(op, corner, b);
    };
    Tech(op, TECH_SUB_BEGIN, 7);
    Segment(op, a, b);
    Tech(op, TECH_SUB_BEGIN, 8);
    body8();
    Tech(op, TECH_SUB_END, 8);
    Tech(op, TECH_SUB_CALL, 8);
    body8();
    Tech(op, TECH_SUB_END, 8);
    Segment(op, b, a);
    Tech(op, TECH_SUB_END, 7);
    Tech(op, TECH_SUB_CALL, 7);
    Segment(op, a, b);
    body8();
    body8();
    Segment(op, b, a);
    Tech(op, TECH_SUB_END, 7);
    Finish(op, 0, 0, -1);
    Rs274Motion m;
    std::string nc;
    const MotionComparison c = Check(m, nc);
    Rs274_ExpectFaithful(c);
    EXPECT_NE(nc.find("M98"), std::string::npos) << nc;
    Rs274_Report("Ostravel (ISO_Fraisage -ngc)", "subprograms at two levels (pocket rings, a call inside a subprogram)", m,
                 c);
}

// A block the host refuses (here the block numbers outgrow a format of three digits) stops the
// run: the program would go on without its moves, and is not handed on.
TEST_F(OstravelRs274Test, ARefusedBlockStopsTheRun)
{
    ReplaceInFile(dpp, {{"<N word=\"N\", format=\"8\"", "<N word=\"N\", format=\"03\""}});
    BuildTwoToolsAndMilling();
    RunTo(NcPath());
    for (const CString& t : UiTestMessageBoxTexts())
        boxes.push_back(t.GetString());
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.front().find("var_n"), std::string::npos) << boxes.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(editorLog));
    EXPECT_TRUE(TempFiles().empty());
}

// The lathe ("Tour", ISO_Tour.dpp -ngc): a turning pass in the X-Z plane, X written as a
// diameter (G7: rs274 reads it so), a face, a taper and a round corner.
TEST_F(OstravelRs274Test, TheLathe)
{
    UseShipped(kLathe);
    doc.m_Meca.type = 2;
    // A sharp tool: its pilot point is the path's point (a nose radius would shift it).
    const int tool = AddCutter(TOOL_FAMILY_MILL, 0, 0, 1, 1500, "outil ebauche");
    PpsTestOperation* op = AddPpsOp(tool, 9);
    op->text = "Chariotage";
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_SPINDLE_CW, 1500);
    Feed(op, 0);
    Move3(op, 3, 32, 0, 5, true);
    Feed(op, 150);
    Seg(op, {32, 0, 5}, {30, 0, 1});
    Seg(op, {30, 0, 1}, {30, 0, -20});
    ArcThrough(op, {30, 0, -20}, {31.5 - 1.5 * std::cos(M_PI / 4), 0, -20 - 1.5 * std::sin(M_PI / 4)}, {31.5, 0, -21.5});
    Seg(op, {31.5, 0, -21.5}, {36, 0, -21.5});
    Seg(op, {36, 0, -21.5}, {40, 0, -30});
    Feed(op, 0);
    Move3(op, 6, 45, 0, -30, true);
    Rs274Motion m;
    std::string nc;
    const MotionComparison c = Check(m, nc);
    Rs274_ExpectFaithful(c);
    EXPECT_NE(nc.find("X60."), std::string::npos) << nc;  // the diameter of the pass
    Rs274_Report("Ostravel (ISO_Tour -ngc)", "lathe: turning pass, round corner, face and taper (diameters)", m, c);
}

// A threading operation on the lathe: inside its passes (records 33 to 34) the cut is
// synchronized with the spindle (G33, the pitch as K), the moves in and out of a pass feeds.
class ThreadOperation : public PpsTestOperation {
public:
    using PpsTestOperation::PpsTestOperation;
    int GetTreeInfo(PP_Mivo_SHAPE_INFOS* r) override
    {
        PpsTestOperation::GetTreeInfo(r);
        r->Strategy = 5;
        r->Turn.Thread_Step = 1.5;
        r->Turn.Thread_Step_2 = 1.5;
        return 0;
    }
};

TEST_F(OstravelRs274Test, TheLatheThreadsInStepWithTheSpindle)
{
    UseShipped(kLathe);
    doc.m_Meca.type = 2;
    const int tool = AddCutter(TOOL_FAMILY_MILL, 0, 0, 1, 800, "outil a fileter");
    auto* op = new ThreadOperation(9, tool);
    op->text = "Filetage";
    doc.m_Usinages.AddTail(op);
    doc.m_SortedUsinages.AddTail(op);
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_SPINDLE_CW, 800);
    Feed(op, 0);
    Move3(op, 3, 12, 0, 2, true);
    for (double radius : {9.6, 9.2}) {
        Feed(op, 1.5);
        Seg(op, {12, 0, 2}, {radius, 0, 2});
        Tech(op, 33);
        Seg(op, {radius, 0, 2}, {radius, 0, -18});
        Tech(op, 34);
        Seg(op, {radius, 0, -18}, {12, 0, -18});
        Feed(op, 0);
        Move3(op, 3, 12, 0, 2, true);
    }
    std::string nc = RunProgram();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const Rs274Motion m = Rs274_Play(nc, data);
    // Both passes along Z at the thread's pitch, at their diameters; the moves in and out at a
    // feed (G1), never synchronized.
    EXPECT_NE(nc.find("G33 Z-18. K1.5"), std::string::npos) << nc;
    size_t count = 0;
    for (size_t at = nc.find("G33"); at != std::string::npos; at = nc.find("G33", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << nc;
    EXPECT_NE(nc.find("X19.2"), std::string::npos) << nc;
    EXPECT_NE(nc.find("X18.4"), std::string::npos) << nc;
    EXPECT_NE(m.canon.find("START_SPEED_FEED_SYNC(1.5"), std::string::npos) << m.canon;
    EXPECT_NE(m.canon.find("STOP_SPEED_FEED_SYNCH"), std::string::npos) << m.canon;
}

}  // namespace

namespace {

// A milling operation given to the lathe ("Tour", ISO_Tour.dpp -ngc): the program is RS274NGC
// that rs274 takes (no polar-interpolation word of another controller), and a line and an arc
// that meet at one point are written with the same X (diameters on both, or on neither).
TEST_F(OstravelRs274Test, MillingOnTheLatheIsOneProgramOfOneXScale)
{
    UseShipped(kLathe);
    doc.m_Meca.type = 2;
    const int tool = AddCutter(TOOL_FAMILY_MILL, 0, 6, 1, 3000, "fraise D6");
    PpsTestOperation* op = MillingOp(tool, 10, 0, -2);
    Segment(op, CVector(10, 0, -2), CVector(20, 0, -2));
    Arc(op, CVector(20, 0, -2), CVector(30, 0, -2), 1, CVector(25, 0, -2));
    Segment(op, CVector(30, 0, -2), CVector(40, 0, -2));
    Finish(op, 40, 0, -2);
    const std::string nc = RunProgram();
    if (getenv("OSTRAVEL_SHOW"))
        std::cout << nc;
    const Rs274Motion m = Rs274_Play(nc, data);
    EXPECT_EQ(nc.find("G112"), std::string::npos) << nc;
    // The arc from X 20 to X 30 ends where the next line starts: one scale for both.
    double arcEnd = 0, lineEnd = 0;
    for (const Rs274Move& mv : m.moves) {
        if (mv.kind == Rs274Move::Arc)
            arcEnd = mv.end.x;
        if (mv.kind == Rs274Move::Feed && arcEnd != 0 && lineEnd == 0)
            lineEnd = mv.end.x;
    }
    EXPECT_NEAR(lineEnd / arcEnd, 40.0 / 30.0, 1e-6) << nc;
}

// The examples of the installation's data folder on the machine each names: the "Fraiseuse"
// (ISO_Fraisage.dpp) or the "Tour" (ISO_Tour.dpp, rs274 in its plane and diameter mode), each
// program accepted whole by rs274 on the tools of the machine and played move for move as the
// host's path: the plates' arcs and holes, the texts' polylines, the dome's facets and the
// shaft's turning at the tools' imaginary tips.
TEST_F(OstravelRs274Test, TheShippedExamplesOnTheirMachines)
{
    const struct {
        const char* file;
        bool lathe;
        std::vector<int> tools;
    } examples[] = {
        {"plaque_contour_poche_percages.usi", false, {1, 2}},
        {"plaque_ilot_taraudages.usi", false, {7, 5, 39, 35, 49}},
        {"texte_vcarve.usi", false, {25}},
        {"texte_grave.usi", false, {1}},
        {"dome_plans_paralleles.usi", false, {15}},
        {"arbre_tour.usi", true, {1, 2, 4, 6, 5}},
    };
    int n = 0;
    for (const auto& x : examples) {
        SCOPED_TRACE(x.file);
        UseShipped(x.lathe ? kLathe : kMill);
        doc.m_Meca.type = x.lathe ? 2 : 1;
        ASSERT_TRUE(shopdoc::OpenTestDocument(doc, MIVO_PP_CONFIG_DIR "/../data/" + std::string(x.file),
                                              data + "/part" + std::to_string(++n) + ".usi"));
        Rs274Motion m;
        std::string nc;
        const MotionComparison c = Check(m, nc);
        EXPECT_TRUE(m.accepted) << nc;
        Rs274_ExpectFaithful(c, nc);
        EXPECT_EQ(m.tools, x.tools);
        Rs274_Report(x.lathe ? "Ostravel (ISO_Tour -ngc)" : "Ostravel (ISO_Fraisage -ngc)", x.file, m, c);
    }
}

} // namespace
