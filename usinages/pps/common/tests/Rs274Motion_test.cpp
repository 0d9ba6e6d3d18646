// The reader of rs274's canonical output against motion written down by hand in closed form:
// arcs of the three planes, a helix of several turns, canned drilling cycles, dwells, tools and
// spindle speeds; and the comparison finding what a damaged program misses or adds.
#include <gtest/gtest.h>

#include "Rs274Motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

class Rs274MotionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Rs274_Path().empty())
            GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
        char pattern[] = "/tmp/rs274_reader_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
    }
    // A cut from the last end along f(t), t from 0 to 1, at the feed.
    void Cut(double feed, const std::function<Rs274Point(double)>& f, int n = 2000)
    {
        CamMove m;
        m.feed = feed;
        m.start = last;
        for (int i = 1; i <= n; ++i)
            m.samples.push_back(f(static_cast<double>(i) / n));
        m.end = m.samples.back();
        m.what = "cut " + std::to_string(cam.size());
        last = m.end;
        cam.push_back(m);
    }
    void Line(double feed, Rs274Point to)
    {
        const Rs274Point a = last;
        Cut(feed, [=](double t) { return Rs274Point{a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t, a.z + (to.z - a.z) * t}; },
            1);
    }
    void Rapid(Rs274Point to)
    {
        CamMove m;
        m.rapid = true;
        m.start = last;
        m.end = to;
        m.samples = {to};
        m.what = "rapid " + std::to_string(cam.size());
        last = to;
        cam.push_back(m);
    }
    std::string folder;
    std::vector<CamMove> cam;
    Rs274Point last;
};

// The arcs the dialects' readers sample, against their closed form: the sweep of each sense,
// ends that meet, and samples on the circle, Z straight along the arc, the last the end.
TEST(Rs274Arcs, SweepsAndSamplesOfTheDialectReaders)
{
    struct Case {
        Rs274Point from, to;
        int sense;
        bool closedIsTurn;
        double sweep;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 1, false, kPi / 2},      {{1, 0, 0}, {0, 1, 0}, -1, false, -3 * kPi / 2},
        {{0, 1, 0}, {1, 0, 0}, 1, true, 3 * kPi / 2},   {{0, 1, 0}, {1, 0, 0}, -1, true, -kPi / 2},
        {{1, 0, 0}, {-1, 0, 0}, 1, false, kPi},         {{1, 0, 0}, {-1, 0, 0}, -1, true, -kPi},
        {{1, 0, 0}, {1, 0, 0}, 1, true, 2 * kPi},       {{1, 0, 0}, {1, 0, 0}, -1, true, -2 * kPi},
        {{1, 0, 0}, {1, 0, 0}, 1, false, 0},
        // Across the angles' cut on the negative X axis.
        {{-1, -1e-12, 0}, {-1, 1e-12, 0}, 1, false, 2 * kPi - 2e-12}, {{-1, -1e-12, 0}, {-1, 1e-12, 0}, -1, false, -2e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y
                                          << " sense " << c.sense << (c.closedIsTurn ? " closed a turn" : ""));
        const double sweep = Rs274_ArcSweep(c.from, c.to, 0, 0, c.sense, c.closedIsTurn);
        EXPECT_NEAR(sweep, c.sweep, 1e-9);
        if (std::fabs(sweep) < 1e-9)
            continue;
        Rs274Move m;
        m.end = {c.to.x, c.to.y, -3};
        const Rs274Point from{c.from.x, c.from.y, 2};
        Rs274_SampleArc(m, from, 0, 0, sweep, 0.05);
        const size_t n = std::max<size_t>(4, static_cast<size_t>(std::ceil(std::fabs(sweep) / 0.05)));
        ASSERT_EQ(m.samples.size(), n);
        for (size_t i = 0; i < n; ++i) {
            const Rs274Point& q = m.samples[i];
            const double t = static_cast<double>(i + 1) / n;
            const double a = std::atan2(c.from.y, c.from.x) + sweep * t;
            EXPECT_NEAR(q.x, std::cos(a), 1e-9) << i;
            EXPECT_NEAR(q.y, std::sin(a), 1e-9) << i;
            EXPECT_NEAR(q.z, 2 - 5 * t, 1e-9) << i;
        }
        EXPECT_EQ(m.samples.back().x, m.end.x);
        EXPECT_EQ(m.samples.back().z, -3);
    }
    // A radius the program gives is kept, even where the ends lie off it.
    Rs274Move m;
    m.end = {0, 2, 0};
    Rs274_SampleArc(m, {2, 0, 0}, 0, 0, kPi / 2, 0.05, 1.5);
    EXPECT_NEAR(std::hypot(m.samples[0].x, m.samples[0].y), 1.5, 1e-12);
}

TEST_F(Rs274MotionTest, ArcsOfThreePlanesAHelixCyclesAndTechnology)
{
    const std::string program =
        "%\n(a test program)\nG21 G90 G17 G40 G49 G80\n"
        "T1 M6\nG43 H1\nS3000 M3\nM8\n"
        "G0 X10 Y0 Z5\nG1 Z0 F300\n"
        // A full circle about (0, 0) counter-clockwise, then a helix of three turns down 3.
        "G3 X10 Y0 I-10 J0 F500\n"
        "G2 X10 Y0 Z-3 I-10 J0 P3\n"
        // The X-Z plane: a half circle.
        "G18 G2 X30 Z-3 I10 K0\n"
        // The Y-Z plane: a quarter.
        "G19 G3 Y10 Z7 J0 K10\n"
        "G17 G4 P0.5\n"
        "T2 M6\nS2000 M3\n"
        "G0 X50 Y50 Z5\n"
        "G98 G81 X50 Y50 Z-8 R2 F100\n"
        "G83 X60 Y50 Z-9 R2 Q3\n"
        "G80\nM9\nM5\nM30\n%\n";
    const Rs274Motion m = Rs274_Run(program, folder);
    ASSERT_TRUE(m.accepted) << m.error << m.canon;
    EXPECT_EQ(m.tools, (std::vector<int>{1, 2}));
    EXPECT_EQ(m.spindleSpeeds, (std::vector<double>{3000, 2000}));
    EXPECT_EQ(m.dwells, (std::vector<double>{0.5}));
    EXPECT_EQ(m.coolant, (std::vector<std::string>{"FLOOD_ON", "MIST_OFF", "FLOOD_OFF"}));

    Rapid({10, 0, 5});
    Line(300, {10, 0, 0});
    Cut(500, [](double t) { return Rs274Point{10 * std::cos(2 * kPi * t), 10 * std::sin(2 * kPi * t), 0}; });
    Cut(500, [](double t) { return Rs274Point{10 * std::cos(-6 * kPi * t), 10 * std::sin(-6 * kPi * t), -3 * t}; }, 6000);
    // G2 in the Z-X plane (clockwise from Z towards X) from (10, 0, -3) about (20, 0, -3): under it.
    Cut(500, [](double t) { return Rs274Point{20 - 10 * std::cos(kPi * t), 0, -3 - 10 * std::sin(kPi * t)}; });
    // Counter-clockwise about +X from (30, 0, -3) about (30, 0, 7): Y grows first.
    Cut(500, [](double t) { return Rs274Point{30, 10 * std::sin(kPi / 2 * t), 7 - 10 * std::cos(kPi / 2 * t)}; });
    Rapid({50, 50, 5});
    Rapid({50, 50, 2});
    Line(100, {50, 50, -8});
    Rapid({50, 50, 5});
    Rapid({60, 50, 5});
    Rapid({60, 50, 2});
    // Pecks of 3 from R 2: to -1, -4, -7, -9, each back out to R and down again to the
    // interpreter's clearance (0.254) above the last.
    for (double bottom : {-1.0, -4.0, -7.0, -9.0}) {
        Line(100, {60, 50, bottom});
        if (bottom > -9) {
            Rapid({60, 50, 2});
            Rapid({60, 50, bottom + 0.254});
        }
    }
    Rapid({60, 50, 5});
    const MotionComparison c = Motion_Compare(cam, m.moves);
    EXPECT_EQ(c.missing, 0);
    EXPECT_EQ(c.extra, 0);
    EXPECT_EQ(c.feedErrors, 0);
    EXPECT_LT(c.largest, 0.001);
    for (const std::string& n : c.notes)
        ADD_FAILURE() << n;

    // The tools and speeds are those in force along the moves.
    EXPECT_EQ(m.moves.front().tool, 1);
    EXPECT_EQ(m.moves.front().spindle, 3000);
    EXPECT_EQ(m.moves.back().tool, 2);
    EXPECT_EQ(m.moves.back().spindle, 2000);

    // Damaged copies: a helix of two turns misses its third; a half circle turned the other
    // way is off the path; a feed changed; an error stops rs274.
    struct Damage {
        std::string from, to;
        bool missing, off, feed, refused;
    };
    for (const Damage& d : std::vector<Damage>{{"Z-3 I-10 J0 P3", "Z-3 I-10 J0 P2", true, false, false, false},
                                               {"G18 G2 X30", "G18 G3 X30", false, true, false, false},
                                               {"G1 Z0 F300", "G1 Z0 F250", false, false, true, false},
                                               {"G19 G3 Y10 Z7 J0 K10", "G19 G3 Y10 Z7 J0 K11", false, false, false, true}}) {
        std::string text = program;
        text.replace(text.find(d.from), d.from.size(), d.to);
        const Rs274Motion q = Rs274_Run(text, folder);
        EXPECT_EQ(q.accepted, !d.refused) << d.to;
        if (d.refused) {
            EXPECT_NE(q.error, "") << d.to;
            continue;
        }
        const MotionComparison e = Motion_Compare(cam, q.moves);
        if (d.missing) {
            EXPECT_GT(e.missing, 0) << d.to;
        }
        if (d.off) {
            EXPECT_GT(e.missing + e.extra, 0) << d.to;
        }
        if (d.feed) {
            EXPECT_GT(e.feedErrors, 0) << d.to;
        }
    }
}

TEST_F(Rs274MotionTest, InchProgramsAndAMissingZ)
{
    const Rs274Motion m = Rs274_Run("G20 G90\nG0 X1 Y1 Z0.2\nG1 Z-0.1 F10\nG1 X2\nM30\n", folder);
    ASSERT_TRUE(m.accepted) << m.error;
    EXPECT_TRUE(m.inches);
    // The canonical output is in the program's units.
    ASSERT_EQ(m.moves.size(), 3u);
    EXPECT_NEAR(m.moves[1].end.z, -0.1, 1e-9);
    Rapid({1, 1, 0.2});
    Line(10, {1, 1, -0.1});
    Line(10, {2, 1, -0.1});
    EXPECT_EQ(Motion_Compare(cam, m.moves).missing, 0);
    // The same path cut flat: its plunge is missing and the line is off.
    const Rs274Motion flat = Rs274_Run("G20 G90\nG0 X1 Y1 Z0.2\nG1 X2 F10\nM30\n", folder);
    const MotionComparison c = Motion_Compare(cam, flat.moves);
    EXPECT_GT(c.missing, 0);
    EXPECT_GT(c.extra, 0);
}

// An arc whose ends lie at other distances from its centre (I and J rounded to the program's
// last decimal) is driven as a spiral from the start's radius to the end's, as the controller
// drives it: every sample at the radius of its angle, none 0.001 off with a jump at the end. The
// dialects' readers sample such an arc the same way when the program gives no radius.
TEST_F(Rs274MotionTest, AnArcWhoseEndsLieAtOtherRadiiIsASpiral)
{
    const Rs274Motion m = Rs274_Run("G21 G90 G17\nG0 X1 Y0 Z0\nG1 X1 F100\nG3 X0 Y1.001 I-1 J0\nM30\n", folder);
    ASSERT_TRUE(m.accepted) << m.error << m.canon;
    ASSERT_FALSE(m.moves.empty());
    const Rs274Move& arc = m.moves.back();
    ASSERT_EQ(arc.kind, Rs274Move::Arc);
    Rs274Move reader;
    reader.end = {0, 1.001, 0};
    Rs274_SampleArc(reader, {1, 0, 0}, 0, 0, kPi / 2, 0.02);
    const Rs274Move* both[] = {&arc, &reader};
    for (const Rs274Move* a : both) {
        ASSERT_GT(a->samples.size(), 10u);
        for (const Rs274Point& q : a->samples) {
            const double t = std::atan2(q.y, q.x) / (kPi / 2);
            EXPECT_NEAR(std::hypot(q.x, q.y), 1 + 0.001 * t, 1e-9) << q.x << " " << q.y;
        }
    }
}

}  // namespace
