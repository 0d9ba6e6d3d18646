// Moves and technology records: one scripted path per group, run through the plug-in.
#include "ClReader.h"
#include "DruvaneRunTest.h"

#include "geometry/Polyline_type.h"
#include "geometry/PolylineIJK_type.h"
#include "geometry/Spline_type.h"

#include <cmath>

namespace {

// Builds short tool paths element by element, runs them through the plug-in and compares the CL
// records with exact text or with geometry. A test opens an operation with MillingOp at a start
// point, adds elements that continue from one another, closes it with Finish at the last point,
// and usually takes the records between plunge and rise from Cuts. Tool loads, the first spindle
// record and coolant lie outside that window or are filtered from it, so they are sought in the
// wider output. Operations pile up in the document: each run replays those still there. The last
// test calls the entries directly, with the host's state set by hand.
class DruvaneMotionTest : public DruvaneRunTest {
protected:
    void SetUp() override
    {
        DruvaneRunTest::SetUp();
        mill = Mill();
    }
    // The records after the plunge of MillingOp and its "FEDRAT /500", up to the rise.
    std::vector<std::string> Cuts(bool comments = false)
    {
        // Works on a filtered copy, so the positions found below count only the records that are
        // kept.
        std::vector<std::string> b;
        for (const std::string& line : Body(RunLines("P1", comments)))
            if (line.rfind("COOLNT", 0) != 0) // the coolant records are tested on their own
                b.push_back(line);
        const int plunge = IndexOf(b, "FEDRAT /500");
        // The search starts at the plunge so that an earlier "FEDRAT /300" is not taken for the
        // rise. When the plunge is missing it starts at 0, because -1 cast to size_t would be a
        // huge index. A test that sets a feed of 300 itself would end the window early.
        const int rise = IndexOf(b, "FEDRAT /300", plunge < 0 ? 0 : static_cast<size_t>(plunge));
        if (plunge < 0 || rise < 0)
            return {};
        // Both markers are left out: the copy starts one after the plunge feed and stops before
        // the rise feed. If either is missing the empty list above makes the caller's comparison
        // fail.
        return std::vector<std::string>(b.begin() + plunge + 1, b.begin() + rise);
    }
    // The three coordinates of a "GOTO /" record, NAN when the line is none.
    static std::vector<double> Coordinates(const std::string& line)
    {
        double x, y, z;
        // All three numbers must be read. A CIRCLE record fails on the first letters and yields
        // NAN, so callers that test for NAN also detect a wrong kind of record.
        if (std::sscanf(line.c_str(), "GOTO / %lf, %lf, %lf", &x, &y, &z) != 3)
            return {NAN, NAN, NAN};
        return {x, y, z};
    }
    // Index of the default tool in the document's tool list; -1 until SetUp has run.
    int mill = -1;
};

// ---------------------------------------------------------------- moves

TEST_F(DruvaneMotionTest, TwoMovesToOnePointWriteTwoIdenticalGotoRecords)
{
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(12.5, 0, -2));
    // A segment of no length: the repeated point must not be dropped.
    Segment(op, CVector(12.5, 0, -2), CVector(12.5, 0, -2));
    Finish(op, 12.5, 0, -2);
    EXPECT_EQ(Cuts(), (std::vector<std::string>{"GOTO / 12.5, 0., -2.", "GOTO / 12.5, 0., -2."}));
}

TEST_F(DruvaneMotionTest, APolylineOfNPointsWritesNGotoRecordsAndNoToolAxes)
{
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    const CVector pts[3] = {{0, 0, -2}, {10, 0, -2}, {10, 10, -3}};
    // The first point equals the position already reached and is written all the same, so three
    // points give three records, not two.
    op->path->AddTail(new CPolyline_type(3, pts));
    const CVector axes[3] = {{0, 0, 1}, {0, 0.1, 1}, {0, 0.2, 1}};
    const CVector more[3] = {{10, 10, -3}, {20, 10, -3}, {20, 20, -3}};
    // This polyline starts where the first one ended, so (10, 10, -3) appears twice among the six
    // records. The tilted axes must leave no trace in them.
    op->path->AddTail(new CPolylineIJK_type(3, more, axes, 0));
    Finish(op, 20, 20, -3);
    EXPECT_EQ(Cuts(), (std::vector<std::string>{"GOTO / 0., 0., -2.", "GOTO / 10., 0., -2.", "GOTO / 10., 10., -3.",
                                                "GOTO / 10., 10., -3.", "GOTO / 20., 10., -3.", "GOTO / 20., 20., -3."}));
}

TEST_F(DruvaneMotionTest, ASplineIsItsPointsAtTheToleranceOf001)
{
    // A helix of half a turn of radius 10 about (0, 0), down by 1.
    PpsTestOperation* op = MillingOp(mill, 10, 0, -2);
    // The path runs from (10, 0) to (-10, 0) about the origin while Z falls from -2 to -3.
    op->path->AddTail(new CSpline_type(CVector(10, 0, -2), CVector(-10, 0, -3), 1, CVector(0, 0, -2)));
    Finish(op, -10, 0, -3);
    const std::vector<std::string> c = Cuts();
    // Chords of at most 0.01 from a circle of radius 10 are at most 2 * sqrt(2 * 10 * 0.01) long.
    ASSERT_GE(c.size(), static_cast<size_t>(std::ceil(M_PI * 10 / (2 * std::sqrt(0.2)))));
    double px = NAN, py = NAN;
    for (const std::string& l : c) {
        const std::vector<double> p = Coordinates(l);
        ASSERT_FALSE(std::isnan(p[0])) << l;
        EXPECT_NEAR(std::hypot(p[0], p[1]), 10, 0.01) << l;
        // Y never below zero shows that the half turn went through the upper side, which the
        // radius check alone cannot tell.
        EXPECT_GE(p[1], -1e-9) << l;
        // The first point has no predecessor; px is still NAN and the chord check is skipped.
        if (!std::isnan(px)) {
            // The chord's middle within 0.01 of the circle.
            EXPECT_GE(std::hypot((p[0] + px) / 2, (p[1] + py) / 2), 10 - 0.01 - 1e-9) << l;
        }
        px = p[0];
        py = p[1];
    }
    // The end is compared as exact text, so the approximation must finish on the given point and
    // not merely near it.
    EXPECT_EQ(c.back(), "GOTO / -10., 0., -3.");
}

TEST_F(DruvaneMotionTest, AnXyArcIsOneCircleRecordOfItsEndAxisAndRadius)
{
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    // Quarter turns about (12, 0): clockwise, clockwise, counter-clockwise.
    Arc(op, CVector(0, 0, -2), CVector(12, 12, -2), -1, CVector(12, 0, -2));
    Arc(op, CVector(12, 12, -2), CVector(24, 0, -2), -1, CVector(12, 0, -2));
    Arc(op, CVector(24, 0, -2), CVector(12, 12, -2), 1, CVector(12, 0, -2));
    Finish(op, 12, 12, -2);
    // A record holds the end point, the axis and the radius, but no centre. The axis is 0,0,-1 for
    // clockwise and 0,0,1 for counter-clockwise, so the last arc differs from the first by its
    // sign alone.
    EXPECT_EQ(Cuts(), (std::vector<std::string>{"CIRCLE / 12., 12., -2.,0.,0.,-1., 12.",
                                                "CIRCLE / 24., 0., -2.,0.,0.,-1., 12.",
                                                "CIRCLE / 12., 12., -2.,0.,0.,1., 12."}));
}

TEST_F(DruvaneMotionTest, ArcsOverHalfATurnAreTwoCirclesAndArcsOutOfAPlaneArePoints)
{
    PpsTestOperation* op = MillingOp(mill, 10, 0, -2);
    // Three quarters counter-clockwise about (0, 0) from (10, 0) to (0, -10).
    Arc(op, CVector(10, 0, -2), CVector(0, -10, -2), 1, CVector(0, 0, -2));
    // A full circle about (0, -5).
    Arc(op, CVector(0, -10, -2), CVector(0, -10, -2), 1, CVector(0, -5, -2));
    Finish(op, 0, -10, -2);
    std::vector<std::string> c = Cuts();
    // Each of the two arcs is over half a turn and is split in two, which makes four records.
    ASSERT_EQ(c.size(), 4u);
    // The middle of the three quarters: at 135 degrees.
    const double m = 10 * std::sqrt(0.5);
    char first[128];
    // Half of the 270 degrees is 135, so the middle lies at (-7.0710678119, 7.0710678119). The
    // minus sign is in the format because m is positive.
    std::snprintf(first, sizeof first, "CIRCLE / -%.10f, %.10f, -2.,0.,0.,1., 10.", m, m);
    EXPECT_EQ(c[0], first);
    EXPECT_EQ(c[1], "CIRCLE / 0., -10., -2.,0.,0.,1., 10.");
    // The full circle starts at (0, -10) about (0, -5), so its first half ends on the opposite
    // side, at (0, 0), and its second half returns to the start.
    EXPECT_EQ(c[2], "CIRCLE / 0., 0., -2.,0.,0.,1., 5.");
    EXPECT_EQ(c[3], "CIRCLE / 0., -10., -2.,0.,0.,1., 5.");

    // An arc of the X-Z plane: points on it.
    ClearOps();
    op = MillingOp(mill, 0, 0, -2);
    // The arc passes through (3, 0, 1), which puts its centre at X 3, Z -2 with a radius of 3; the
    // distance check below uses these values.
    op->path->AddTail(new CArc_type(CVector(0, 0, -2), CVector(3, 0, 1), CVector(6, 0, -2)));
    Finish(op, 6, 0, -2);
    c = Cuts();
    ASSERT_GT(c.size(), 5u);
    for (const std::string& l : c) {
        const std::vector<double> p = Coordinates(l);
        ASSERT_FALSE(std::isnan(p[0])) << l;
        EXPECT_NEAR(std::hypot(p[0] - 3, p[2] + 2), 3, 0.01) << l;
    }
    EXPECT_EQ(c.back(), "GOTO / 6., 0., -2.");
}

// ---------------------------------------------------------------- technology

TEST_F(DruvaneMotionTest, FeedsAndRapidsWriteFedratAndRapidOnceEach)
{
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
    // The feed is already 500 from the plunge, so this one writes nothing.
    Tech(op, TECH_FEED, 500);
    Segment(op, CVector(10, 0, -2), CVector(20, 0, -2));
    // A feed of 0 is written as "RAPID /". The second one, before the next move, adds no record
    // because the rapid is still in force.
    Tech(op, TECH_FEED, 0);
    MoveKind(op, 2, 20, 10, -2);
    Tech(op, TECH_FEED, 0);
    MoveKind(op, 2, 20, 20, -2);
    // The value equals the last feed written, yet the record is needed again because a rapid came
    // between.
    Tech(op, TECH_FEED, 500);
    Segment(op, CVector(20, 20, -2), CVector(30, 20, -2));
    // Feeds are written as whole numbers, rounded: 750.6 becomes 751.
    Tech(op, TECH_FEED, 750.6);
    Segment(op, CVector(30, 20, -2), CVector(40, 20, -2));
    Finish(op, 40, 20, -2);
    EXPECT_EQ(Cuts(), (std::vector<std::string>{"GOTO / 10., 0., -2.", "GOTO / 20., 0., -2.", "RAPID /",
                                                "GOTO / 20., 10., -2.", "GOTO / 20., 20., -2.", "FEDRAT /500",
                                                "GOTO / 30., 20., -2.", "FEDRAT /751", "GOTO / 40., 20., -2."}));
}

TEST_F(DruvaneMotionTest, SpindleCompensationAndStopRecords)
{
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Tech(op, TECH_SPINDLE_CCW, 2500);
    Tech(op, TECH_CUTCOM_LEFT, 1);
    Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
    Tech(op, TECH_CUTCOM_RIGHT, 1);
    Segment(op, CVector(10, 0, -2), CVector(20, 0, -2));
    Tech(op, TECH_CUTCOM_OFF);
    Tech(op, TECH_STOP, 0);
    Tech(op, TECH_SPINDLE_STOP);
    Finish(op, 20, 0, -2);
    const std::vector<std::string> b = Body(RunLines());
    // The operation's own spindle start comes before the window of Cuts, so it is sought in the
    // whole body. Its spacing differs from that of the record written for the change to 2500, and
    // both are compared as exact text.
    EXPECT_TRUE(Has(b, "SPINDL / RPM, 3000.,CLW"));
    EXPECT_EQ(Cuts(), (std::vector<std::string>{"SPINDL / RPM,  2500., CCLW", "CUTCOM/LEFT, ON", "GOTO / 10., 0., -2.",
                                                "CUTCOM/RIGHT, ON", "GOTO / 20., 0., -2.", "CUTCOM/OFF", "STOP/0",
                                                "SPINDL / OFF"}));
}

TEST_F(DruvaneMotionTest, ToolsLoadWithTheirPocketLengthOffsetAndDescription)
{
    // The tool is changed in the document itself, so the length and offset hold for every run of
    // this test.
    CTool* t = Tool_DocumentList().GetAt(Tool_DocumentList().FindIndex(mill));
    t->length.SetValue(82.5);
    t->cor_length.SetValue(7);
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Finish(op, 0, 0, -2);
    // A second operation of the same tool, then one of a tool of another radius.
    PpsTestOperation* same = MillingOp(mill, 0, 0, -2);
    Finish(same, 0, 0, -2);
    // The 10 and the 4 come back in the output as the radius "CUTTER / 5." and the pocket "LOADTL
    // / 4".
    const int other = AddCutter(TOOL_FAMILY_MILL, 0, 10, 4, 2000, "fraise D10");
    PpsTestOperation* third = MillingOp(other, 0, 0, -2);
    Finish(third, 0, 0, -2);
    std::vector<std::string> b = Body(RunLines("P1", true));
    // Two operations use this tool one after the other and only the first writes the record.
    EXPECT_EQ(CountContaining(b, "LOADTL / 1, LENGTH, 82.5, OSETNO, 7 $$->fraise D6"), 1);
    EXPECT_TRUE(Has(b, "LOADTL / 4, LENGTH, 0., OSETNO, 0 $$->fraise D10"));
    // The radius comment with comments ticked, only when it changed.
    EXPECT_EQ(CountContaining(b, "$$->CUTTER / "), 2);
    // The radius comment must stand directly above the load it belongs to.
    EXPECT_EQ(IndexOf(b, "$$->CUTTER / 3.") + 1, IndexOf(b, "LOADTL / 1, LENGTH, 82.5, OSETNO, 7 $$->fraise D6"));
    EXPECT_TRUE(Has(b, "$$->CUTTER / 5."));
    // The same three operations run again with comments unticked; the description after "$$->" in
    // LOADTL remains, and only the CUTTER lines go.
    b = Body(RunLines("P1", false));
    EXPECT_EQ(CountContaining(b, "CUTTER"), 0);

    // An operation without a tool keeps the previous tool's record.
    PpsTestOperation* none = MillingOp(99, 0, 0, -2);
    Finish(none, 0, 0, -2);
    b = Body(RunLines("P1", false));
    // One record comes from the third operation and one from the operation without a tool, which
    // repeats it, unlike a second operation of the same tool.
    EXPECT_EQ(CountContaining(b, "LOADTL / 4, LENGTH, 0., OSETNO, 0 $$->fraise D10"), 2) << ::testing::PrintToString(b);
}

TEST_F(DruvaneMotionTest, FunctionsWriteAPpfuncPerLineAndCommentsAPprint)
{
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    // The closing CR LF ends the second line and does not start an empty third, so two records
    // result.
    Tech(op, TECH_FUNCTION)->SetText("M51\r\nM52\r\n");
    Tech(op, TECH_FUNCTION)->SetText("");
    // An empty line inside the text is kept and gives a bare "PPFUNC/", whereas the wholly empty
    // text before it gives no record. The bracketed part is replaced by its value, here 0.
    Tech(op, TECH_FUNCTION)->SetText("A\r\n\r\nB [#var_x][var_x]");
    Tech(op, TECH_COMMENT)->SetText("Controle");
    Tech(op, TECH_COMMENT)->SetText("");
    Tech(op, TECH_COOLANT, 2);
    // Neither this record nor the turning profile below may leave a line in the file.
    Tech(op, TECH_ROT_TABLES, 1);
    Tech(op, TECH_TURN_PROFILE);
    Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
    Finish(op, 10, 0, -2);
    // Comments unticked: the comment record is written all the same.
    EXPECT_EQ(Cuts(), (std::vector<std::string>{"PPFUNC/M51", "PPFUNC/M52", "PPFUNC/A", "PPFUNC/", "PPFUNC/B  0.",
                                                "PPRINT / Controle", "GOTO / 10., 0., -2."}));
}

// Coolant records: off, mist, flood and both as COOLNT records, each written when the coolant
// changes.
TEST_F(DruvaneMotionTest, CoolantIsWrittenWhenItChanges)
{
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    // The first 2 gives FLOOD and its repeat nothing, 1 gives MIST, 3 gives ON, and the first 0
    // gives OFF with its repeat silent: four records from six.
    for (double c : {2.0, 2.0, 1.0, 3.0, 0.0, 0.0})
        Tech(op, TECH_COOLANT, c);
    Finish(op, 0, 0, -2);
    const std::vector<std::string> lines = RunLines();
    std::vector<std::string> coolant;
    // Cuts drops the coolant records, so they are collected from the whole file, where one written
    // outside the cut would be caught too.
    for (const std::string& l : lines)
        if (l.rfind("COOLNT / ", 0) == 0)
            coolant.push_back(l);
    EXPECT_EQ(coolant, (std::vector<std::string>{"COOLNT / FLOOD", "COOLNT / MIST", "COOLNT / ON", "COOLNT / OFF"}));
    const ClProgram p = ReadCl(Read(ClPath()));
    EXPECT_TRUE(p.errors.empty()) << p.errors.front();
    EXPECT_EQ(p.coolants, (std::vector<std::string>{"FLOOD", "MIST", "ON", "OFF"}));
}

TEST_F(DruvaneMotionTest, AnUnreadableElementStopsTheRunFromTheMovesButNotFromFunctionsAndComments)
{
    void* lib = dlopen(MIVO_DRUVANE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto entry = [&](const char* name) { return reinterpret_cast<BYTE (*)()>(dlsym(lib, name)); };
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Finish(op, 0, 0, -2);
    Pp.Set_Usi(op);
    // An index far beyond the elements of this short operation makes any reading of the current
    // element fail.
    Pp.Elem_Num = 100000;
    for (const char* name : {"Pp_Goto", "Pp_Segment", "Pp_Arc", "Pp_Spline", "Pp_Polyline", "Pp_PolylineIJK", "Pp_Stop",
                             "Pp_Set_Coolant", "Pp_Rot_Tables", "Pp_Tech_Infos"})
        EXPECT_EQ(entry(name)(), 0) << name;
    // An answer of 1 lets the run go on, while the 0 expected from the entries above stops it.
    EXPECT_EQ(entry("Pp_Func")(), 1);
    EXPECT_EQ(entry("Pp_Comment")(), 1);
    // The host's state is put back so that no pointer to this operation stays in it.
    Pp.Set_Usi(nullptr);
    Pp.Elem_Num = 0;
    dlclose(lib);
}

} // namespace
