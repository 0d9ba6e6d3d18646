// Motion blocks: one scripted path per group of the moves, segments, arcs, splines and
// polylines, and the feed, spindle and compensation records.
#include "NexolinRunTest.h"

#include "geometry/Polyline_type.h"
#include "geometry/PolylineIJK_type.h"

#include <cmath>

namespace {

class NexolinMotionTest : public NexolinRunTest {
protected:
    void SetUp() override
    {
        NexolinRunTest::SetUp();
        mill = Mill();
    }
    // The blocks of the run after the operation's positioning block (the plunge's), unnumbered.
    std::vector<std::string> After88()
    {
        const std::vector<std::string> lines = Unnumbered(RunLines());
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind("G88 ", 0) == 0) {
                // The plunge that the positioning block comes before.
                const size_t from = i + 1 < lines.size() && lines[i + 1].rfind("G1 Z", 0) == 0 &&
                                            lines[i + 1].find("F300") != std::string::npos
                                        ? i + 2
                                        : i + 1;
                return std::vector<std::string>(lines.begin() + static_cast<long>(from), lines.end());
            }
        return {};
    }
    // The blocks between the positioning block and the rise of the Finish.
    std::vector<std::string> Cuts()
    {
        std::vector<std::string> out = After88();
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i].find("Z5 F300") != std::string::npos)
                return std::vector<std::string>(out.begin(), out.begin() + static_cast<long>(i));
        return out;
    }
    // The values of a word in a block ("X" in "G1 X12.5 Y3": 12.5), NAN when absent.
    static double WordOf(const std::string& block, const std::string& word)
    {
        const size_t at = (" " + block).find(" " + word);
        if (at == std::string::npos)
            return NAN;
        return std::strtod(block.c_str() + at + word.size(), nullptr);
    }
    // Every point of the blocks lies within the tolerance of the sphere (centre, radius).
    static bool PointsOnSphere(const std::vector<std::string>& blocks, CVector c, double r, double tol, CVector from)
    {
        double x = from.x, y = from.y, z = from.z;
        int points = 0;
        for (const std::string& b : blocks) {
            if (!std::isnan(WordOf(b, "X")))
                x = WordOf(b, "X");
            if (!std::isnan(WordOf(b, "Y")))
                y = WordOf(b, "Y");
            if (!std::isnan(WordOf(b, "Z")))
                z = WordOf(b, "Z");
            ++points;
            if (std::fabs(Dist3D(x, y, z, c.x, c.y, c.z) - r) > tol) {
                ADD_FAILURE() << b << ": " << Dist3D(x, y, z, c.x, c.y, c.z) << " from the centre, " << r << " wanted";
                return false;
            }
        }
        return points > 2;
    }
    static bool Near(double a, double b) { return std::fabs(a - b) < 0.0015; }

    int mill = -1;
};

TEST_F(NexolinMotionTest, ARapidAfterAFeedMoveWritesG0WithoutFAndTheNextFeedMoveG1WithF)
{
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Tech(op, TECH_FEED, 0);
    Segment(op, CVector(20, 0, -2), CVector(20, 0, 5));
    Tech(op, TECH_FEED, 500);
    Segment(op, CVector(20, 0, 5), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    const std::vector<std::string> b = After88();
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ(b[0], "X20 F500");  // G1 is in force since the plunge
    EXPECT_EQ(b[1], "G0 Z5");
    EXPECT_EQ(b[2], "G1 Z-2 F500");
}

TEST_F(NexolinMotionTest, MovesOfKind2NeverLowerZKind3IsG7AndKinds1And5WriteNothing)
{
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(0, 0, 10));
    Tech(op, TECH_FEED, 0);
    MoveKind(op, 2, 10, 0, 0);   // would lower Z: the XY block only
    MoveKind(op, 2, 20, 0, 30);  // raises Z: G7 with Z first
    MoveKind(op, 1, 30, 0, 30);
    MoveKind(op, 5, 40, 0, 30);
    MoveKind(op, 3, 50, 10, 20);
    const std::vector<std::string> b = After88();
    ASSERT_GE(b.size(), 5u);
    EXPECT_EQ(b[0], "Z10 F500");
    EXPECT_EQ(b[1], "G9 X10");
    EXPECT_EQ(b[2], "G7 Z30");
    EXPECT_EQ(b[3], "G9 X20");
    EXPECT_EQ(b[4], "G7 X50 Y10 Z20");
    EXPECT_EQ(b.size(), 5u + 2u);  // then G47 and "%"
}

TEST_F(NexolinMotionTest, AfterAToolChangeOnlyKinds4And17WriteAndTheFirstElementWritesTheG88Block)
{
    PpsTestOperation* op = AddPpsOp(mill, 5);
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_SPINDLE_CW, 3000);
    Tech(op, TECH_FEED, 0);
    MoveKind(op, 3, 0, 0, 50);   // not written
    MoveKind(op, 6, 0, 0, 40);   // not written
    MoveKind(op, 17, 5, 5, 40);  // written
    Tech(op, TECH_FEED, 300);
    Segment(op, CVector(5, 5, 40), CVector(8, 5, 30));
    Segment(op, CVector(8, 5, 30), CVector(18, 5, 30));
    const std::vector<std::string> lines = Unnumbered(RunLines());
    const int t = IndexOf(lines, "G45 T1 (FRAISE D6)");
    ASSERT_GE(t, 0);
    EXPECT_EQ(lines.at(static_cast<size_t>(t) + 1), "G9 X5 Y5 PA1");
    // The positioning block at the segment's start, R at its start Z, PA and the spindle.
    // X, Y and PA are written already.
    EXPECT_EQ(lines.at(static_cast<size_t>(t) + 2), "G88 Z40 R40 F300 M13 S3000");
    EXPECT_EQ(lines.at(static_cast<size_t>(t) + 3), "G1 X8 Z30");
    EXPECT_EQ(lines.at(static_cast<size_t>(t) + 4), "X18");
}

TEST_F(NexolinMotionTest, AVerticalFirstSegmentWritesNothingYetTheNextBlockIsThePositioningAtItsEnd)
{
    PpsTestOperation* op = MillingOp(mill, 3, 4, -2);
    Segment(op, CVector(3, 4, -2), CVector(20, 4, -2));
    Finish(op, 20, 4, -2);
    const std::vector<std::string> lines = Unnumbered(RunLines());
    const int t = IndexOf(lines, "G45 T1 (FRAISE D6)");
    ASSERT_GE(t, 0);
    // The positioning at the plunge's start, R at its start, then the plunge at its feed.
    EXPECT_EQ(lines.at(static_cast<size_t>(t) + 1), "G88 X3 Y4 Z5 R5 PA1 M13 S3000");
    EXPECT_EQ(lines.at(static_cast<size_t>(t) + 2), "G1 Z-2 F300");
    EXPECT_EQ(lines.at(static_cast<size_t>(t) + 3), "X20 F500");
}

TEST_F(NexolinMotionTest, AnXyArcIsG2OrG3WithItsCentreInTheConfiguredForm)
{
    auto build = [&]() {
        ClearOps();
        PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
        Arc(op, CVector(0, 0, -2), CVector(24, 0, -2), 1, CVector(12, 0, -2));   // counter-clockwise
        Arc(op, CVector(24, 0, -2), CVector(0, 0, -2), -1, CVector(12, 0, -2));  // clockwise
        Finish(op, 0, 0, -2);
    };
    config.arcFormat = 1;
    build();
    std::vector<std::string> b = Cuts();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0], "G3 X24 Y0 I12 J0 F500");
    EXPECT_EQ(b[1], "G2 X0 Y0 I12 J0");
    config.arcFormat = 0;
    build();
    b = Cuts();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0], "G3 X24 Y0 I12 J0 F500");
    EXPECT_EQ(b[1], "G2 X0 Y0 I-12 J0");
    // R names the short arc between two points: an arc of half a turn is one block, one of more
    // goes out as two.
    config.arcFormat = 2;
    ClearOps();
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Arc(op, CVector(0, 0, -2), CVector(24, 0, -2), 1, CVector(12, 0, -2));
    Arc(op, CVector(24, 0, -2), CVector(12, 12, -2), 1, CVector(12, 0, -2));  // a quarter turn
    Arc(op, CVector(12, 12, -2), CVector(24, 0, -2), 1, CVector(12, 0, -2));  // three quarters
    Finish(op, 24, 0, -2);
    b = Cuts();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0], "G3 X24 Y0 R12 F500");
    EXPECT_EQ(b[1], "G3 X12 Y12 R12");
    // Three quarters from the top: to the middle of the way (the bottom left), then the end.
    EXPECT_TRUE(Near(WordOf(b[2], "X"), 12 - 12 * std::sqrt(0.5)) && Near(WordOf(b[2], "Y"), -12 * std::sqrt(0.5))) << b[2];
    EXPECT_EQ(b[3], "G3 X24 Y0 R12");
}

TEST_F(NexolinMotionTest, ArcsThatTheCircularBlockCannotCarryAreG1PointsWithinTheTolerance)
{
    config.tollSplines = 0.01;
    auto points = [&](CVector a, CVector b, int dir, CVector c) {
        ClearOps();
        PpsTestOperation* op = MillingOp(mill, a.x, a.y, a.z);
        Arc(op, a, b, dir, c);
        Finish(op, b.x, b.y, b.z);
        return Cuts();
    };
    // A radius of 10000 (above 9999.999).
    std::vector<std::string> b = points({0, 0, -2}, {100, 0, -2}, 1, {50, -9999.875, -2});
    EXPECT_GT(b.size(), 1u);
    for (const std::string& l : b)
        EXPECT_EQ(l.find("G2"), std::string::npos) << l;
    EXPECT_TRUE(PointsOnSphere(b, {50, -9999.875, -2}, std::hypot(50, 9999.875), 0.01 + 0.002, {0, 0, -2}));
    // Ends at different heights (an arc of a tilted plane).
    b = points({0, 0, -2}, {10, 10, -1}, 1, {10, 0, -1.5});
    ASSERT_GT(b.size(), 3u);
    EXPECT_EQ(CountContaining(b, "G2") + CountContaining(b, "G3"), 0);
    EXPECT_EQ(b.back(), "X10 Y10 Z-1");
    // A centre beyond the I format (4.3: below 10000).
    b = points({10000, 0, -2}, {10020, 0, -2}, 1, {10010, 0, -2});
    ASSERT_GT(b.size(), 3u);
    EXPECT_EQ(CountContaining(b, "G2") + CountContaining(b, "G3"), 0);
    EXPECT_TRUE(PointsOnSphere(b, {10010, 0, -2}, 10, 0.01 + 0.002, {10000, 0, -2}));
    // An arc of a vertical plane whose ends and centre share a height.
    ClearOps();
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    op->path->AddTail(new CArc_type(CVector(0, 0, -2), CVector(5, 0, 3), CVector(10, 0, -2)));
    Finish(op, 10, 0, -2);
    b = Cuts();
    ASSERT_GT(b.size(), 3u);
    for (const std::string& l : b)
        EXPECT_EQ(l.find("G3"), std::string::npos) << l;
    EXPECT_TRUE(PointsOnSphere(b, {5, 0, -2}, 5, 0.01 + 0.002, {0, 0, -2}));
}

// A half circle whose ends and centre share a height, its middle raised by d: within 1e-6 of
// the height at every point it is an arc of the plane (G2/G3), beyond it points.
TEST_F(NexolinMotionTest, AHalfCircleTiltedByLessThanAMicronIsStillAnArc)
{
    const struct {
        double rise;
        bool arc;
    } cases[] = {{0.0, true}, {5e-7, true}, {2e-6, false}, {0.01, false}};
    for (const auto& c : cases) {
        ClearOps();
        PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
        op->path->AddTail(new CArc_type(CVector(0, 0, -2), CVector(5, std::sqrt(25 - c.rise * c.rise), -2 + c.rise),
                                        CVector(10, 0, -2)));
        Finish(op, 10, 0, -2);
        const std::vector<std::string> b = Cuts();
        EXPECT_EQ(CountContaining(b, "G2") + CountContaining(b, "G3"), c.arc ? 1 : 0)
            << c.rise << ::testing::PrintToString(b);
        if (!c.arc)
            EXPECT_GT(b.size(), 3u) << c.rise;
    }
}

TEST_F(NexolinMotionTest, AnArcBelowTheOutputResolutionWritesNothing)
{
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    // Clockwise: the short way (counter-clockwise it would be all but a full circle, and cut).
    Arc(op, CVector(0, 0, -2), CVector(0.0004, 0.0003, -2), -1, CVector(5, 0, -2));
    Segment(op, CVector(0.0004, 0.0003, -2), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    const std::vector<std::string> b = Cuts();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0], "X20 F500");
}

TEST_F(NexolinMotionTest, AHelixIsOneBlockWithKAndASplineAfterAnArcIsG1)
{
    auto build = [&]() {
        ClearOps();
        PpsTestOperation* op = MillingOp(mill, 10, 0, -2);
        // A half turn and a quarter turn about (0, 0), going down by 1 each.
        op->path->AddTail(new CSpline_type(CVector(10, 0, -2), CVector(-10, 0, -3), 1, CVector(0, 0, -2)));
        op->path->AddTail(new CSpline_type(CVector(-10, 0, -3), CVector(0, -10, -4), 1, CVector(0, 0, -3)));
        // An arc, then a spline of a clockwise half turn.
        Arc(op, CVector(0, -10, -4), CVector(10, 0, -4), 1, CVector(0, 0, -4));
        op->path->AddTail(new CSpline_type(CVector(10, 0, -4), CVector(-10, 0, -5), -1, CVector(0, 0, -4)));
        Finish(op, -10, 0, -5);
    };
    build();
    std::vector<std::string> b = Cuts();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0], "G3 X-10 Y0 Z-3 I0 J0 K-2 F500");
    EXPECT_EQ(b[1], "X0 Y-10 Z-4 I0 J0 K-4");
    EXPECT_EQ(b[2], "G3 X10 Y0 I0 J0");
    EXPECT_EQ(b[3], "G2 X-10 Y0 Z-5 I0 J0 K-2");
    // Without Arc_Z_Allowed: points.
    config.arcZAllowed = 0;
    build();
    b = Cuts();
    ASSERT_GT(b.size(), 10u);
    EXPECT_EQ(b[0].rfind("X", 0), 0u);  // G1 points, G1 in force since the plunge
    EXPECT_EQ(CountContaining(b, "K"), 0);
    // The spline after the arc: G1 again.
    const int arc = IndexOf(b, "G3 X10 Y0 I0 J0");
    ASSERT_GT(arc, 0);
    EXPECT_EQ(b.at(static_cast<size_t>(arc) + 1).rfind("G1 ", 0), 0u);
}

// Fifty turns of a pitch that three decimals cannot hold (a third of a millimetre a half turn):
// every block carries its end Z, so the level after the helix is the path's, not the sum of cut
// pitches.
TEST_F(NexolinMotionTest, AHelixOfFiftyTurnsEndsAtItsZ)
{
    PpsTestOperation* op = MillingOp(mill, 10, 0, 2);
    double z = 2;
    for (int i = 0; i < 100; ++i) {
        const double next = 2 - (i + 1) / 3.0;
        op->path->AddTail(new CSpline_type(CVector(i % 2 ? -10 : 10, 0, z), CVector(i % 2 ? 10 : -10, 0, next), 1,
                                           CVector(0, 0, z)));
        z = next;
    }
    Segment(op, CVector(10, 0, z), CVector(20, 0, z));
    Finish(op, 20, 0, z);
    const std::vector<std::string> b = Cuts();
    ASSERT_GE(b.size(), 101u);
    for (int i = 0; i < 100; ++i) {
        const size_t at = b[static_cast<size_t>(i)].find(" Z");
        ASSERT_NE(at, std::string::npos) << b[static_cast<size_t>(i)];
        const double written = std::atof(b[static_cast<size_t>(i)].c_str() + at + 2);
        EXPECT_NEAR(written, 2 - (i + 1) / 3.0, 0.0005 + 1e-9) << b[static_cast<size_t>(i)];
    }
    // The level after it: no Z of its own, the helix left the tool at -31.333.
    EXPECT_EQ(b[100], "G1 X20");
}

// A full circle ends where it starts: it is one block, cut whole, not an arc of no length.
TEST_F(NexolinMotionTest, AFullCircleIsCutWhole)
{
    PpsTestOperation* op = MillingOp(mill, 60, 0, -2);
    Arc(op, CVector(60, 0, -2), CVector(60, 0, -2), 1, CVector(50, 0, -2));
    Segment(op, CVector(60, 0, -2), CVector(76, 0, -2));
    Finish(op, 76, 0, -2);
    const std::vector<std::string> b = Cuts();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0], "G3 X60 Y0 I50 J0 F500");
    EXPECT_EQ(b[1], "G1 X76");
}

TEST_F(NexolinMotionTest, APolylineOfThreePointsIsTwoG1BlocksWithoutToolAxes)
{
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    const CVector pts[3] = {{0, 0, -2}, {10, 0, -2}, {10, 10, -3}};
    op->path->AddTail(new CPolyline_type(3, pts));
    const CVector axes[3] = {{0, 0, 1}, {0, 0.1, 1}, {0, 0.2, 1}};
    const CVector more[3] = {{10, 10, -3}, {20, 10, -3}, {20, 20, -3}};
    op->path->AddTail(new CPolylineIJK_type(3, more, axes, 0));
    Finish(op, 20, 20, -3);
    const std::vector<std::string> b = Cuts();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0], "X10 F500");
    EXPECT_EQ(b[1], "Y10 Z-3");
    EXPECT_EQ(b[2], "X20");
    EXPECT_EQ(b[3], "Y20");
}

TEST_F(NexolinMotionTest, CompensationCarriesTheToolsCorrectorAndACancelGoesOnTheLastCut)
{
    SetCorrector(mill, 7);
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(5, 0, -2));
    Tech(op, TECH_CUTCOM_LEFT, 1);
    Segment(op, CVector(5, 0, -2), CVector(10, 0, -2));
    Segment(op, CVector(10, 0, -2), CVector(10, 10, -2));
    Tech(op, TECH_CUTCOM_OFF);
    Finish(op, 10, 10, -2);
    std::vector<std::string> b = After88();
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(b[0], "X5 F500");
    EXPECT_EQ(b[1], "G41 X10 D7");
    EXPECT_EQ(b[2], "G40 Y10");
    EXPECT_EQ(b[3], "G1 Z5 F300");

    // After an arc the block of a compensation change has no room for the motion code: the
    // change goes out alone, before the cut with its own code.
    ClearOps();
    op = MillingOp(mill, 0, 0, -2);
    Tech(op, TECH_CUTCOM_RIGHT, 1);
    Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
    Arc(op, CVector(10, 0, -2), CVector(20, 0, -2), -1, CVector(15, 0, -2));
    Tech(op, TECH_CUTCOM_OFF);
    Segment(op, CVector(20, 0, -2), CVector(30, 0, -2));
    Finish(op, 30, 0, -2);
    b = After88();
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(b[0], "G42 X10 D7 F500");
    EXPECT_EQ(b[1], "G2 X20 Y0 I15 J0");
    EXPECT_EQ(b[2], "G40");
    EXPECT_EQ(b[3], "G1 X30");

    // A compensation start on an arc: its own block before the arc.
    ClearOps();
    op = MillingOp(mill, 0, 0, -2);
    Tech(op, TECH_CUTCOM_LEFT, 1);
    Arc(op, CVector(0, 0, -2), CVector(10, 0, -2), -1, CVector(5, 0, -2));
    Finish(op, 10, 0, -2);
    b = After88();
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[0], "G41 D7");
    EXPECT_EQ(b[1], "G2 X10 Y0 I5 J0 F500");
}

TEST_F(NexolinMotionTest, TheSpindleWordsCarryTheCoolantAndAStopBetweenOperationsOfOneToolWritesNothing)
{
    PpsTestOperation* first = MillingOp(mill, 0, 0, -2);
    first->coolant = 2;
    Segment(first, CVector(0, 0, -2), CVector(10, 0, -2));
    Tech(first, TECH_SPINDLE_STOP);
    Finish(first, 10, 0, -2);
    PpsTestOperation* second = AddPpsOp(mill, 5);
    second->coolant = 0;
    Tech(second, TECH_SPINDLE_CCW, 2500);
    Tech(second, TECH_FEED, 300);
    Segment(second, CVector(10, 0, 50), CVector(10, 0, -2));
    Segment(second, CVector(10, 0, -2), CVector(20, 0, -2));
    Finish(second, 20, 0, -2);
    const std::vector<std::string> lines = Unnumbered(RunLines());
    EXPECT_TRUE(Has(lines, "G88 X0 Y0 Z5 R5 PA1 M13 S3000"));
    EXPECT_EQ(CountContaining(lines, "M5"), 0);
    EXPECT_EQ(CountContaining(lines, "M4 S2500"), 1);
    EXPECT_EQ(CountContaining(lines, "M14"), 0);
}

} // namespace
