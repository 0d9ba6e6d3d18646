// The plug-in's writers, each on a small document run through the host.
#include "DialectReader.h"
#include "OstravelRunTest.h"

#include "geometry/Polyline_type.h"
#include "geometry/Spline_type.h"

#include <algorithm>
#include <iostream>
#include <cmath>
#include <iterator>

namespace {

using Lines = std::vector<std::string>;

class OstravelWritersTest : public OstravelRunTest {
protected:
    void SetUp() override
    {
        OstravelRunTest::SetUp();
        mill = AddCutter(TOOL_FAMILY_MILL, 0, 6, 1, 3000, "fraise");
    }
    int mill = -1;
};

TEST_F(OstravelWritersTest, StraightElementsWriteTheirChangedAxesByTheGroupRule)
{
    OstravelTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(10, 5, -2));   // X and Y: marks 0 and 2
    Segment(op, CVector(10, 5, -2), CVector(10, 5, -2));  // the same end point: nothing
    Segment(op, CVector(10, 5, -2), CVector(10, 8, -2));  // Y alone: mark 1
    Segment(op, CVector(10, 8, -2), CVector(12, 8, -2));  // X alone: mark 1
    Finish(op, 12, 8, -2);
    MoveKind(op, 5, 50, 50, 60);                          // kind 5: nothing
    MoveKind(op, 2, 12, 8, 40);                           // kind 2 lowering Z: nothing
    MoveKind(op, 2, 12, 8, 70);                           // kind 2 raising Z: the Z line
    const Lines all = RunLines();
    EXPECT_EQ(SectionLines(all, 21), (Lines{"DPATH XY L", "ORGP X  0", "ORGP Y  0", "CDEF 0.01", "LINA  X   10  0",
                                            "LINA  Y   5  2", "LINA  Y   8  1", "LINA  X   12  1"}));
    const Lines main = MainLines(all);
    EXPECT_EQ(Count(main, "POSA X 0  50"), 0);
    EXPECT_EQ(Count(main, "POSA Z 0  40"), 0);
    EXPECT_EQ(Count(main, "POSA Z 0  60"), 0);
    EXPECT_EQ(Count(main, "POSA Z 0  70  1"), 1);
}

TEST_F(OstravelWritersTest, PathNumbersStartAt21AndSkipMultiplesOfTen)
{
    OstravelTestOperation* op = MillingOp(mill, 0, 0, -1);
    for (int i = 0; i < 10; ++i) {
        const double y = i;
        if (i > 0) {
            Tech(op, TECH_FEED, 300);
            Segment(op, CVector(0, y, 5), CVector(0, y, -1));
            Tech(op, TECH_FEED, 500);
        }
        Segment(op, CVector(0, y, -1), CVector(10, y, -1));
        Segment(op, CVector(10, y, -1), CVector(10, y, 5));
        Segment(op, CVector(10, y, 5), CVector(0, y + 1, 5));
    }
    const Lines main = MainLines(RunLines());
    Lines toolp;
    for (const std::string& l : main)
        if (l.rfind("TOOLP", 0) == 0)
            toolp.push_back(l);
    EXPECT_EQ(toolp, (Lines{"TOOLP 1 21", "TOOLP 1 22", "TOOLP 1 23", "TOOLP 1 24", "TOOLP 1 25", "TOOLP 1 26",
                            "TOOLP 1 27", "TOOLP 1 28", "TOOLP 1 29", "TOOLP 1 31"}));
}

TEST_F(OstravelWritersTest, TheTangencyPauseGoesAtCornersOnly)
{
    Configure({{"<ActivateInsertPause=\"0\"/>", "<ActivateInsertPause=\"1\"/>"},
               {"<Tangency_value=\"7.000000\"/>", "<Tangency_value=\"10\"/>"},
               {"<PauseCommand2Insert=\"\"/>", "<PauseCommand2Insert=\"WAIT 1\"/>"}});
    OstravelTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
    Segment(op, CVector(10, 0, -2), CVector(20, 0, -2));   // tangent: no pause
    Segment(op, CVector(20, 0, -2), CVector(20, 10, -2));  // a 90-degree corner: the pause
    const Lines section = SectionLines(RunLines(), 21);
    const auto x20 = std::find(section.begin(), section.end(), "LINA  X   20  1");
    const auto y10 = std::find(section.begin(), section.end(), "LINA  Y   10  1");
    ASSERT_NE(x20, section.end());
    ASSERT_NE(y10, section.end());
    EXPECT_NE(*(x20 - 1), "WAIT 1");
    EXPECT_EQ(*(y10 - 1), "WAIT 1");
    EXPECT_EQ(Count(section, "WAIT 1"), 1);
}

TEST_F(OstravelWritersTest, ArcsAreSplitAtTheOpenAngleAndAtQuadrantsOrWrittenAsPoints)
{
    struct Case {
        const char* name;
        bool quadrants;
        CVector start, end, centre;
        int direction;
        int radLines;     // "RAD 0" or "RAD 3" lines of true arcs
        int pointLines;   // " RAD 0 " lines of arcs written as points
    };
    const double r = 10;
    auto polar = [&](double degrees, double z = -2) {
        return CVector(r * std::cos(degrees * M_PI / 180), r * std::sin(degrees * M_PI / 180), z);
    };
    const Case cases[] = {
        {"a 90-degree arc", false, polar(0), polar(90), CVector(0, 0, -2), 1, 1, 0},
        {"a 270-degree arc, 180 at most", false, polar(0), polar(270), CVector(0, 0, -2), 1, 2, 0},
        {"across two quadrant points", true, polar(45), polar(225), CVector(0, 0, -2), 1, 3, 0},
        {"a helix", false, polar(0), polar(90, -4), CVector(0, 0, -2), 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearOps();
        Configure({{"<ArcsLimitQuadrants=\"0\"/>", c.quadrants ? "<ArcsLimitQuadrants=\"1\"/>" : "<ArcsLimitQuadrants=\"0\"/>"}});
        OstravelTestOperation* op = MillingOp(mill, c.start.x, c.start.y, -2);
        Arc(op, c.start, c.end, c.direction, c.centre);
        Finish(op, c.end.x, c.end.y, c.end.z);
        const Lines section = SectionLines(RunLines(), 21);
        EXPECT_EQ(Count(section, "RAD 0") + Count(section, "RAD 3"), c.radLines);
        if (c.pointLines < 0) {
            // Points of the helix: each with its Z line, no arc lines.
            EXPECT_GT(Count(section, "LINA Z"), 2) << ::testing::PrintToString(section);
            EXPECT_EQ(Count(section, "CIRA X"), 0);
        } else {
            EXPECT_EQ(Count(section, " RAD 0 "), c.pointLines);
        }
        // The last line reaches the arc's end.
        ASSERT_FALSE(section.empty());
        std::istringstream last(section.back());
        std::vector<std::string> words{std::istream_iterator<std::string>(last), std::istream_iterator<std::string>()};
        ASSERT_GE(words.size(), 3u);
        EXPECT_EQ(words[1], "Y");
        EXPECT_NEAR(std::stod(words[words.size() - 2]), c.end.y, 0.001) << section.back();
    }
}

// A full circle ends where the tool is and is cut whole, in two halves; a short arc ending
// where the tool is writes nothing.
TEST_F(OstravelWritersTest, AFullCircleEndingWhereTheToolIsIsCutWhole)
{
    OstravelTestOperation* op = MillingOp(mill, 10, 0, -2);
    Segment(op, CVector(10, 0, -2), CVector(10, 0.0004, -2));
    Arc(op, CVector(10, 0, -2), CVector(10, 0, -2), 1, CVector(0, 0, -2));
    Segment(op, CVector(10, 0, -2), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    Lines section = SectionLines(RunLines(), 21);
    EXPECT_EQ(Count(section, "RAD"), 2) << ::testing::PrintToString(section);
    EXPECT_EQ(Count(section, "CIRA X"), 2);

    ClearOps();
    op = MillingOp(mill, 10, 0, -2);
    Arc(op, CVector(10, 0, -2), CVector(10, 0.0003, -2), 1, CVector(0, 0, -2));
    Segment(op, CVector(10, 0.0003, -2), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    section = SectionLines(RunLines(), 21);
    EXPECT_EQ(Count(section, "RAD"), 0) << ::testing::PrintToString(section);
}

TEST_F(OstravelWritersTest, WithoutFeedsTheRateTableIsOneLine)
{
    OstravelTestOperation* op = AddOstravelOp(mill, 5);
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_FEED, 0);
    MoveKind(op, 1, 5, 5, 5);
    const Lines all = RunLines();
    EXPECT_EQ(Count(all, "RATE"), 1);
    EXPECT_EQ(Count(all, "RATE 0 : 9999."), 1);
    EXPECT_EQ(all[0], "START PROGRAMME 11");
    EXPECT_EQ(all[1], "POWERON PROGRAMME 5");
}

TEST_F(OstravelWritersTest, SpindleCoolantCommentsAndTheLastCompensationCancel)
{
    OstravelTestOperation* op = MillingOp(mill, 0, 0, -2);
    Tech(op, TECH_SPINDLE_CW, 3000);  // the same start again: nothing
    op->path->AddTail(new CTech_infos_type(TECH_COMMENT, CString("tool change")));
    Tech(op, TECH_COOLANT, 3);  // two coolant types sharing "ON 6": once
    Tech(op, TECH_CUTCOM_LEFT, 1);
    Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
    Finish(op, 10, 0, -2);
    Tech(op, TECH_CUTCOM_OFF);  // the operation's last element: the 40 word at once
    const Lines main = MainLines(RunLines());
    EXPECT_EQ(Count(main, "MOTOR 1 3000"), 1);
    EXPECT_EQ(Count(main, "ON 6"), 1);
    EXPECT_EQ(Count(main, "(TOOL CHANGE)"), 1);
    ASSERT_GE(main.size(), 3u);
    EXPECT_EQ(main[main.size() - 3], "G40");
    EXPECT_EQ(main[main.size() - 2], "OFF 6");
    EXPECT_EQ(main.back(), "POSA Z 0  150  1");
}

// A coolant record of 0 inside an operation stops the types that are on, where it stands;
// the operation's end then has nothing left to stop.
TEST_F(OstravelWritersTest, ACoolantRecordOfZeroStopsTheCoolantThatIsOn)
{
    OstravelTestOperation* op = MillingOp(mill, 0, 0, -2);
    Tech(op, TECH_COOLANT, 3);
    Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
    Tech(op, TECH_COOLANT, 0);
    Segment(op, CVector(10, 0, -2), CVector(10, 10, -2));
    Finish(op, 10, 10, -2);
    const Lines all = RunLines();
    ASSERT_EQ(Count(all, "OFF 6"), 1) << ::testing::PrintToString(all);
    const auto at = [&](const char* line) {
        return static_cast<size_t>(std::find(all.begin(), all.end(), std::string(line)) - all.begin());
    };
    // In the path's section: the first cut, the stop, the second cut.
    EXPECT_LT(at("ON 6"), at("LINA  X   10  1")) << ::testing::PrintToString(all);
    EXPECT_EQ(at("LINA  X   10  1") + 1, at("OFF 6")) << ::testing::PrintToString(all);
    EXPECT_EQ(at("OFF 6") + 1, at("LINA  Y   10  1")) << ::testing::PrintToString(all);
}

TEST_F(OstravelWritersTest, InchesAsOutputUnitsScaleTheCoordinates)
{
    Configure({{"<Units=\"0\"/>", "<Units=\"2\"/>"}});
    OstravelTestOperation* op = MillingOp(mill, 25.4, 50.8, -25.4);
    Segment(op, CVector(25.4, 50.8, -25.4), CVector(76.2, 50.8, -25.4));
    Finish(op, 76.2, 50.8, -25.4);
    const Lines all = RunLines();
    EXPECT_EQ(Count(MainLines(all), "POSA X 0  1  0"), 1);
    EXPECT_EQ(SectionLines(all, 21).back(), "LINA  X   3  1");
}

TEST_F(OstravelWritersTest, TheLoadedSplitToleranceReachesTheHostBeforeTheDialectSetsItsOwn)
{
    Configure({{"<Toll_Splines=\"0.010000\"/>", "<Toll_Splines=\"0.050000\"/>"}});
    MillingOp(mill, 0, 0, -2);
    RunLines();
    EXPECT_DOUBLE_EQ(Pp.Get_Split_Tolerance(), 0.05);
}

TEST_F(OstravelWritersTest, TechnologyBlocksWriteNothingAndTheRunGoesOn)
{
    OstravelTestOperation* op = MillingOp(mill, 0, 0, -2);
    Tech(op, TECH_BLOCK_BEGIN);
    Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
    Tech(op, TECH_BLOCK_END);
    Segment(op, CVector(10, 0, -2), CVector(10, 10, -2));
    Finish(op, 10, 10, -2);
    const Lines section = SectionLines(RunLines(), 21);
    EXPECT_EQ(section.size(), 6u);
}

TEST_F(OstravelWritersTest, ASubprogramInsideAPathGoesAfterThePathsLines)
{
    OstravelTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
    Tech(op, TECH_SUB_BEGIN, 7);
    Segment(op, CVector(10, 0, -2), CVector(10, 10, -2));
    Tech(op, TECH_SUB_END, 7);
    Segment(op, CVector(10, 10, -2), CVector(0, 10, -2));
    Finish(op, 0, 10, -2);
    const Lines all = RunLines();
    // The path calls the subprogram where it stood; its body is a section of its own,
    // placed after the path's lines.
    const Lines path = SectionLines(all, 21);
    const auto call = std::find(path.begin(), path.end(), "TOOLP 1 22");
    const auto x0 = std::find(path.begin(), path.end(), "LINA  X   0  1");
    ASSERT_NE(call, path.end());
    ASSERT_NE(x0, path.end());
    EXPECT_LT(call, x0);
    EXPECT_EQ(SectionLines(all, 22), (Lines{"DPATH XY L", "ORGP X  10", "ORGP Y  0", "CDEF 0.01", "LINA  Y   10  1"}));
    const auto sub = std::find(all.begin(), all.end(), "FILE 22");
    ASSERT_NE(sub, all.end());
    EXPECT_EQ(*(sub - 1), "LINA  X   0  1");
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(OstravelWritersTest, StopsFunctionsAndARotaryTableTurningThePlane)
{
    OstravelTestOperation* op = AddOstravelOp(mill, 5);
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_STOP, 1);
    Tech(op, TECH_STOP, 1);  // the same code again: written again
    op->path->AddTail(new CTech_infos_type(TECH_FUNCTION, CString("M50\r\nM51 $xcur")));
    op->path->AddTail(new CTech_infos_type(TECH_ROT_TABLES, 0, 0, -90, 0));
    Tech(op, TECH_FEED, 0);
    MoveKind(op, 3, 0, 0, 5);
    Tech(op, TECH_FEED, 300);
    Segment(op, CVector(0, 0, 5), CVector(0, 0, -2));
    Segment(op, CVector(0, 0, -2), CVector(0, 10, -2));
    Finish(op, 0, 10, -2);
    const Lines all = RunLines();
    const Lines main = MainLines(all);
    EXPECT_EQ(Count(main, "M01"), 2);
    EXPECT_EQ(Count(main, "M50"), 1);
    EXPECT_EQ(Count(main, "M51 $xcur"), 1);
    // Plane code 2: the letters Z, Y, X; the path section in the YZ plane; the tool end
    // along X, negated.
    EXPECT_EQ(Count(main, "POSA  X 1  -2  1"), 1);
    EXPECT_EQ(SectionLines(all, 21).at(0), "DPATH YZ L");
    EXPECT_EQ(main.back(), "POSA X 0  -150  1");
}

TEST_F(OstravelWritersTest, APolylineWritesABlockForEachPointAfterTheFirst)
{
    OstravelTestOperation* op = MillingOp(mill, 0, 0, -2);
    const CVector points[3] = {CVector(0, 0, -2), CVector(10, 0, -2), CVector(10, 10, -2)};
    op->path->AddTail(new CPolyline_type(3, points));
    Finish(op, 10, 10, -2);
    const Lines all = RunLines();
    // The blocks go where the tool is: the main program (no path section was opened).
    const Lines main = MainLines(all);
    int blocks = 0;
    for (const std::string& l : main)
        blocks += l.rfind("G1", 0) == 0 ? 1 : 0;
    EXPECT_EQ(blocks, 2);
}

TEST_F(OstravelWritersTest, HolesWithoutACannedCycleRepeatTheirBodyInPlaceAtEveryCall)
{
    // Counterboring (cycle type 3) has no canned cycle in the dialect: the moves are written.
    const int drill = AddCutter(0, 0, 5, 2, 2000, "foret");
    OstravelTestOperation* op = AddOstravelOp(drill, 3);
    op->strategy = 3;
    op->holes = new CPercage_dialog;
    op->holes->SetReferences(0, 0, 0, 0, 0);
    for (double x : {5.0, 15.0}) {
        auto* p = new CPosition;
        p->point = CVector(x, 0, 0);
        op->holes->Positions.AddTail(p);
    }
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_SPINDLE_CW, 2000);
    int n = 0;
    for (double x : {5.0, 15.0}) {
        Tech(op, TECH_FEED, 0);
        MoveKind(op, 1, x, 0, 5);
        Tech(op, n == 0 ? TECH_SUB_BEGIN : TECH_SUB_CALL, 1);
        Tech(op, TECH_FEED, 100);
        Segment(op, CVector(x, 0, 5), CVector(x, 0, -8));
        Tech(op, TECH_FEED, 0);
        Segment(op, CVector(x, 0, -8), CVector(x, 0, 5));
        Tech(op, TECH_SUB_END, 1);
        ++n;
    }
    MoveKind(op, 6, 15, 0, 50);
    const Lines main = MainLines(RunLines());
    EXPECT_EQ(Count(main, "POSA  Z 1  -8  1"), 2);
    EXPECT_EQ(Count(main, "PECK"), 0);
    EXPECT_EQ(Count(main, "TOOLP"), 0);
}

TEST_F(OstravelWritersTest, AHoleBodyBecomesAnIncrementalSectionCalledAtEveryHole)
{
    // Cycle type 7: no canned cycle, subprograms as path sections, the body in incremental moves.
    const int drill = AddCutter(0, 0, 5, 2, 2000, "foret");
    OstravelTestOperation* op = AddOstravelOp(drill, 3);
    op->strategy = 7;
    op->holes = new CPercage_dialog;
    op->holes->SetReferences(0, 0, 0, 0, 0);
    for (double x : {5.0, 15.0}) {
        auto* p = new CPosition;
        p->point = CVector(x, 0, 0);
        op->holes->Positions.AddTail(p);
    }
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_SPINDLE_CW, 2000);
    int n = 0;
    for (double x : {5.0, 15.0}) {
        Tech(op, TECH_FEED, 0);
        MoveKind(op, 1, x, 0, 5);
        Tech(op, n == 0 ? TECH_SUB_BEGIN : TECH_SUB_CALL, 1);
        Tech(op, TECH_FEED, 100);
        Segment(op, CVector(x, 0, 5), CVector(x + 1, 0, -8));
        Tech(op, TECH_FEED, 0);
        Segment(op, CVector(x + 1, 0, -8), CVector(x, 0, 5));
        Tech(op, TECH_SUB_END, 1);
        ++n;
    }
    MoveKind(op, 6, 15, 0, 50);
    const Lines all = RunLines();
    const Lines main = MainLines(all);
    // Two calls of path 21, its body once, in differences from where each hole starts.
    EXPECT_EQ(Count(main, "TOOLP 2 21"), 2);
    EXPECT_EQ(Count(all, "FILE 21"), 1);
    const Lines body = SectionLines(all, 21);
    EXPECT_EQ(Count(body, "LNR"), 4) << ::testing::PrintToString(body);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(OstravelWritersTest, ARunStoppedInsideANestedSubprogramLeavesNoTemporaryFile)
{
    OstravelTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
    Tech(op, TECH_SUB_BEGIN, 5);  // inside the path: a temporary file of its own
    Segment(op, CVector(10, 0, -2), CVector(10, 10, -2));
    Tech(op, TECH_SUB_CALL, 99);  // a subprogram never defined: the run stops
    Segment(op, CVector(10, 10, -2), CVector(0, 10, -2));
    Finish(op, 0, 10, -2);
    RunTo(NcPath());
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(boxes.empty() && UiTestMessageBoxTexts().empty());
    EXPECT_FALSE(IsLoaded(MIVO_OSTRAVEL_PLUGIN));
}

TEST_F(OstravelWritersTest, EmptyOptionsShowTheDialogAndCancelStopsBeforeAnyFile)
{
    doc.m_Meca.pp_options = "";
    MillingOp(mill, 0, 0, -2);
    Run();
    EXPECT_TRUE(UiTestFileDialogs().empty());
    EXPECT_FALSE(std::filesystem::exists(NcPath()));
    EXPECT_EQ(UiTestUnansweredDialogs().size(), 1u);
}

TEST_F(OstravelWritersTest, AConfigurationThatCannotBeReadStopsTheRun)
{
    doc.m_Meca.pp_options = (data + "/pp_config/missing.dpp -m").c_str();
    MillingOp(mill, 0, 0, -2);
    Run();
    EXPECT_TRUE(UiTestFileDialogs().empty());
    EXPECT_FALSE(std::filesystem::exists(NcPath()));
    EXPECT_FALSE(boxes.empty() && UiTestMessageBoxTexts().empty());
}

// A helical entry of three turns from Z 2 to Z -5 (six half turns): every point of it is written
// with its Z inside the level's section, before the level's first cut: the points the dialect
// reader plays lie on the helix within the split tolerance, and the cut after it starts at -5
// without a plunge. Without Arc_Z_Allowed and with it (a helix is not one arc block).
TEST_F(OstravelWritersTest, AHelicalEntryCarriesItsZ)
{
    for (const char* allowed : {"0", "1"}) {
        Configure({{"<Arc_Z_Allowed = \"0\"/>", std::string("<Arc_Z_Allowed = \"") + allowed + "\"/>"}});
        ClearOps();
        OstravelTestOperation* op = MillingOp(mill, 14, 10, 2);
        for (int i = 0; i < 6; ++i) {
            const double z0 = 2 - 7.0 * i / 6, z1 = 2 - 7.0 * (i + 1) / 6;
            op->path->AddTail(new CSpline_type(CVector(i % 2 ? 10 : 14, 10, z0), CVector(i % 2 ? 14 : 10, 10, z1), 1,
                                               CVector(12, 10, z0)));
        }
        Segment(op, CVector(14, 10, -5), CVector(30, 10, -5));
        Finish(op, 30, 10, -5);
        const std::string nc = (RunLines(), Read(NcPath()));
        const DialectProgram p = ReadDialect(nc);
        ASSERT_TRUE(p.errors.empty()) << p.errors.front();
        // The points from the plunge's end to the cut at -5.
        size_t first = 0;
        while (first < p.points.size() && !(std::fabs(p.points[first].z - 2) < 1e-9 && p.points[first].kind != DialectPoint::Rapid))
            ++first;
        ASSERT_LT(first, p.points.size()) << allowed;
        int onHelix = 0;
        double lowest = 2;
        for (size_t i = first + 1; i < p.points.size(); ++i) {
            const DialectPoint& q = p.points[i];
            const DialectPoint& before = p.points[i - 1];
            if (std::fabs(q.x - 30) < 1e-9)
                break;
            lowest = std::min(lowest, q.z);
            // A Z line alone steps down at the last point's XY: the point reached by its X and Y
            // lines is the helix's.
            if (std::fabs(q.x - before.x) < 1e-9 && std::fabs(q.y - before.y) < 1e-9)
                continue;
            ++onHelix;
            EXPECT_NEAR(std::hypot(q.x - 12, q.y - 10), 2, 0.011) << allowed << " line " << q.line;
            // The height the angle turned gives: 7/6 per half turn from Z 2.
            double turned = std::atan2(q.y - 10, q.x - 12);
            while (turned < -1e-9)
                turned += 2 * M_PI;
            const double halfTurns = std::round((2 - q.z) / (7.0 / 6) - turned / M_PI);
            const double angle = turned + M_PI * halfTurns;
            EXPECT_NEAR(q.z, 2 - 7.0 / 6 * angle / M_PI, 0.011) << allowed << " line " << q.line;
        }
        EXPECT_GT(onHelix, 30) << allowed;
        EXPECT_NEAR(lowest, -5, 1e-9) << allowed;
        // No plunge of its own to -5 in the main program.
        EXPECT_EQ(Count(MainLines(CrLfLines(nc)), "POSA  Z 1  -5"), 0) << allowed;
    }
}

// An arc of the X-Z plane written as points goes up and down with its Z; a circular spline of one
// height writes no Z line.
TEST_F(OstravelWritersTest, AVerticalArcCarriesItsZAndAFlatCircleNone)
{
    OstravelTestOperation* op = MillingOp(mill, 50, 15, -2);
    op->path->AddTail(new CArc_type(CVector(50, 15, -2), CVector(53, 15, 1), CVector(56, 15, -2)));
    Segment(op, CVector(56, 15, -2), CVector(56, 25, -2));
    Finish(op, 56, 25, -2);
    const std::string nc = (RunLines(), Read(NcPath()));
    const DialectProgram p = ReadDialect(nc);
    ASSERT_TRUE(p.errors.empty()) << p.errors.front();
    // The dialect has no motion of three axes: a Z line (mark 1) steps to the point's height at
    // the last point's X and Y, the X and Y lines then reach the point, which is on the arc.
    double highest = -100;
    int onArc = 0;
    for (size_t i = 1; i < p.points.size(); ++i) {
        const DialectPoint& q = p.points[i];
        if (q.kind == DialectPoint::Rapid || q.y < 14.9 || q.y > 15.1 || q.x < 50 || q.x > 56 ||
            std::fabs(q.x - p.points[i - 1].x) < 1e-9)
            continue;
        ++onArc;
        highest = std::max(highest, q.z);
        EXPECT_NEAR(std::hypot(q.x - 53, q.z + 2), 3, 0.011) << q.line;
    }
    EXPECT_GT(onArc, 10);
    EXPECT_NEAR(highest, 1, 0.011);

    Configure({{"<Arc_Z_Allowed = \"0\"/>", "<Arc_Z_Allowed = \"1\"/>"}});
    ClearOps();
    op = MillingOp(mill, 14, 10, -2);
    op->path->AddTail(new CSpline_type(CVector(14, 10, -2), CVector(10, 10, -2), 1, CVector(12, 10, -2)));
    Finish(op, 10, 10, -2);
    const Lines section = SectionLines(RunLines(), 21);
    for (const std::string& l : section)
        EXPECT_EQ(l.rfind("LINA Z", 0), std::string::npos) << l;
}

}  // namespace

namespace {

// A subprogram whose body is a path and that is called inside the path: the call names the
// subprogram's section, never the path's own (the path start stored its number under the
// subprogram's, and the path's section called itself).
TEST_F(OstravelWritersTest, ASubprogramCalledInsideAPathNeverCallsThePathItself)
{
    OstravelTestOperation* op = MillingOp(mill, 0, 0, -2);
    Tech(op, TECH_SUB_BEGIN, 1);
    Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
    Segment(op, CVector(10, 0, -2), CVector(10, 10, -2));
    Tech(op, TECH_SUB_END, 1);
    // A rise, a plunge and a path of its own, with the call inside it.
    Tech(op, TECH_FEED, 300);
    Segment(op, CVector(10, 10, -2), CVector(10, 10, 5));
    Segment(op, CVector(10, 10, 5), CVector(10, 10, -2));
    Tech(op, TECH_FEED, 500);
    Segment(op, CVector(10, 10, -2), CVector(0, 10, -2));
    Segment(op, CVector(0, 10, -2), CVector(0, 0, -2));
    Tech(op, TECH_SUB_CALL, 1);
    Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
    Segment(op, CVector(10, 0, -2), CVector(10, 10, -2));
    Tech(op, TECH_SUB_END, 1);
    Finish(op, 10, 10, -2);
    const std::string nc = (RunLines(), Read(NcPath()));
    const DialectProgram p = ReadDialect(nc);
    EXPECT_TRUE(p.errors.empty()) << p.errors.front() << "\n" << nc;
    // No section holds a call of its own number.
    const Lines lines = CrLfLines(nc);
    std::string section;
    for (const std::string& l : lines) {
        if (l.rfind("FILE ", 0) == 0) {
            section = l.substr(5);
        } else if (l.rfind("TOOLP ", 0) == 0 && !section.empty() && std::stoi(section) >= 21) {
            EXPECT_NE(l.substr(l.rfind(' ') + 1), section) << l << "\n" << nc;
        }
    }
    EXPECT_GE(Count(lines, "TOOLP 1 "), 2);
}

}  // namespace
