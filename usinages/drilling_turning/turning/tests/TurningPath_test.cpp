// The turning tool path end to end: profile passes, approach, retract and records.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "TurnFixture.h"
#include "drilling_turning/turning/TurnParting.h"
#include "base/CArray.h"
#include "geometry/DoubleArray.h"
#include "gl/OffscreenGL.h"
#include "operations/tests/TestDocument.h"
#include "ui/UiTest.h"

namespace {

class TurningPath : public TurnFixture {};

// The kinds of the records, in order.
std::vector<int> Kinds(const std::vector<TurnStep>& steps)
{
    std::vector<int> k;
    for (const TurnStep& s : steps)
        if (s.kind >= 0)
            k.push_back(s.kind);
    return k;
}

// The moves of the steps between two records of the kinds (the first pair found).
std::vector<TurnStep> Between(const std::vector<TurnStep>& steps, int open, int close)
{
    std::vector<TurnStep> out;
    bool in = false;
    for (const TurnStep& s : steps) {
        if (s.kind == open && !in) {
            in = true;
            continue;
        }
        if (in && s.kind == close)
            break;
        if (in && s.kind < 0)
            out.push_back(s);
    }
    return out;
}

void ExpectPoint(const CVector& p, double x, double y, double z, const char* what)
{
    EXPECT_NEAR(p.x, x, 0.0005) << what;
    EXPECT_NEAR(p.y, y, 0.0005) << what;
    EXPECT_NEAR(p.z, z, 0.0005) << what;
}

TEST_F(TurningPath, ShaftFinishedAtTheNoseRadius)
{
    Profile({{40, 10, 0}, {20, 10, 0}, {20, 15, 0}, {0, 15, 0}});
    auto steps = Run();
    ASSERT_GE(steps.size(), 6u);
    EXPECT_EQ(steps.front().kind, TECH_SPINDLE_CW);
    EXPECT_DOUBLE_EQ(steps.front().value, 1200);
    // The pass in machine axes: X the radius, Z the axial position, Y 0.
    const auto pass = Between(steps, TECH_BLOCK_END, TECH_CUTCOM_OFF);
    ASSERT_GE(pass.size(), 4u);
    ExpectPoint(pass[0].a, 10.8, 0, 40, "pass start");
    ExpectPoint(pass[0].b, 10.8, 0, 20.8, "inner corner");
    ExpectPoint(pass[1].b, 15, 0, 20.8, "up the shoulder");
    ASSERT_EQ(pass[2].kind, -2);
    ExpectPoint(pass[2].centre, 15, 0, 20, "arc centre");
    EXPECT_NEAR(pass[2].radius, 0.8, 0.0005);
    ExpectPoint(pass[2].b, 15.8, 0, 20, "arc end");
    ExpectPoint(pass[3].b, 15.8, 0, 0, "pass end");
    // The retract (radial by 2), then one compensation cancel with the corrector number.
    const auto moves = TurnMovesOf(steps);
    ExpectPoint(moves.back().b, 17.8, 0, 0, "retract");
    EXPECT_EQ(steps.back().kind, TECH_CUTCOM_OFF);
    EXPECT_DOUBLE_EQ(steps.back().value, 1);
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(), [](const TurnStep& s) { return s.kind == TECH_CUTCOM_OFF; }),
              1);
    // The approach (radial, 2 above the pass start) between 29 and 30 at the approach feed, the
    // compensation copy in front of 29, the work feed again before the pass.
    const auto kinds = Kinds(steps);
    const auto at29 = std::find(kinds.begin(), kinds.end(), TECH_BLOCK_BEGIN);
    ASSERT_NE(at29, kinds.end());
    EXPECT_EQ(*(at29 - 1), TECH_CUTCOM_RIGHT);
    const auto approach = Between(steps, TECH_BLOCK_BEGIN, TECH_BLOCK_END);
    ASSERT_EQ(approach.size(), 1u);
    ExpectPoint(approach[0].a, 12.8, 0, 40, "approach start");
    double feed = -1;
    for (const TurnStep& s : steps) {
        if (s.kind == TECH_FEED)
            feed = s.value;
        if (s.kind == TECH_BLOCK_END) {
            EXPECT_DOUBLE_EQ(feed, 100);
        }
        if (s.kind < 0 && std::fabs(s.a.x - 10.8) < 1e-6 && std::fabs(s.a.z - 40) < 1e-6) {
            EXPECT_DOUBLE_EQ(feed, 200);
            break;
        }
    }

    // Constant cutting speed: the spindle record carries minus the speed.
    tool->cut_conditions.speed_calc = 1;
    steps = Run();
    EXPECT_DOUBLE_EQ(steps.front().value, -180);
}

TEST_F(TurningPath, KindOutsideTheCyclesGivesTheSpindleAlone)
{
    Profile({{40, 10, 0}, {0, 10, 0}});
    for (int kind : {13, 40, -2}) {
        op->strategy = static_cast<signed char>(kind);
        const auto steps = Run();
        ASSERT_EQ(steps.size(), 1u) << kind;
        EXPECT_EQ(steps[0].kind, TECH_SPINDLE_CW);
    }
}

TEST_F(TurningPath, EmptyProfileGivesTheSpindleAlone)
{
    const auto steps = Run();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].kind, TECH_SPINDLE_CW);
}

// The radius of the first pass move on the stretch at radius 10 (machine X), per pass.
std::vector<double> PassRadii(const std::vector<TurnStep>& steps)
{
    std::vector<double> r;
    bool inPass = false;
    for (const TurnStep& s : steps) {
        if (s.kind == TECH_FEED)
            inPass = s.value == 200;
        if (s.kind == -1 && inPass && std::fabs(s.a.x - s.b.x) < 1e-9 && s.a.x < 13) {
            if (r.empty() || std::fabs(r.back() - s.a.x) > 1e-6)
                r.push_back(s.a.x);
        }
    }
    return r;
}

TEST_F(TurningPath, FinishingPassesComeInByThePassDepth)
{
    Profile({{40, 10, 0}, {20, 10, 0}, {20, 15, 0}, {0, 15, 0}});
    cycle->pass_count = 3;
    cycle->Z_PROF_PASS = "0.5";
    auto steps = Run();
    const auto r = PassRadii(steps);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NEAR(r[0], 10 + 0.8 + 1.0, 1e-6);
    EXPECT_NEAR(r[1], 10 + 0.8 + 0.5, 1e-6);
    EXPECT_NEAR(r[2], 10 + 0.8, 1e-6);
    // No link move comes nearer the profile than the finished pass.
    for (const TurnStep& s : TurnMovesOf(steps))
        for (const CVector& p : SampleMove(s))
            EXPECT_GE(std::min({DistPointSegment(p, {40, 10, 0}, {20, 10, 0}),
                                DistPointSegment(p, {20, 10, 0}, {20, 15, 0}),
                                DistPointSegment(p, {20, 15, 0}, {0, 15, 0})}),
                      0.8 - 0.0005);

    // CONTOUR_NUMBER 0 gives one contour; "auto" takes the tool's DSD.
    cycle->pass_count = 0;
    EXPECT_EQ(PassRadii(Run()).size(), 1u);
    cycle->pass_count = 2;
    cycle->Z_PROF_PASS = "auto";
    const auto a = PassRadii(Run());
    ASSERT_EQ(a.size(), 2u);
    EXPECT_NEAR(a[0] - a[1], 1.5, 1e-6);
}

TEST_F(TurningPath, BothwayAlternatesDirectionAndCompensation)
{
    Profile({{40, 10, 0}, {0, 10, 0}});
    cycle->pass_count = 3;
    cycle->direction = 2;
    const auto steps = Run();
    // Each pass: its compensation record, then its moves at the work feed.
    std::vector<int> comps;
    std::vector<double> dz;
    int comp = -1;
    bool inPass = false;
    for (const TurnStep& s : steps) {
        if (s.kind == TECH_CUTCOM_LEFT || s.kind == TECH_CUTCOM_RIGHT)
            comp = s.kind;
        if (s.kind == TECH_FEED)
            inPass = s.value == 200;
        if (s.kind == TECH_BLOCK_BEGIN)
            inPass = false;
        if (s.kind == -1 && inPass && std::fabs(s.a.x - s.b.x) < 1e-9 && std::fabs(s.b.z - s.a.z) > 30) {
            comps.push_back(comp);
            dz.push_back(s.b.z - s.a.z);
        }
    }
    ASSERT_EQ(comps.size(), 3u);
    EXPECT_EQ(comps[0], TECH_CUTCOM_LEFT);
    EXPECT_EQ(comps[1], TECH_CUTCOM_RIGHT);
    EXPECT_EQ(comps[2], TECH_CUTCOM_LEFT);
    EXPECT_LT(dz[0], 0);
    EXPECT_GT(dz[1], 0);
    EXPECT_LT(dz[2], 0);
}

TEST_F(TurningPath, MirroredMachineNegatesRadiiAndExchangesSides)
{
    Profile({{40, 10, 0}, {20, 10, 0}, {20, 15, 0}, {0, 15, 0}});
    const auto plain = Run();
    CTestDocument doc;
    doc.meca.type = 2;
    doc.meca.h_mini = 1;
    const auto mirrored = Run();
    ASSERT_EQ(plain.size(), mirrored.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i].kind < 0) {
            EXPECT_NEAR(mirrored[i].a.x, -plain[i].a.x, 1e-9) << i;
            EXPECT_NEAR(mirrored[i].b.z, plain[i].b.z, 1e-9) << i;
        } else if (plain[i].kind == TECH_CUTCOM_RIGHT) {
            EXPECT_EQ(mirrored[i].kind, TECH_CUTCOM_LEFT) << i;
        } else {
            EXPECT_EQ(mirrored[i].kind, plain[i].kind) << i;
        }
    }
    // A machine of another type is not mirrored.
    doc.meca.type = 1;
    const auto other = Run();
    ASSERT_EQ(other.size(), plain.size());
    EXPECT_NEAR(TurnMovesOf(other)[0].a.x, TurnMovesOf(plain)[0].a.x, 1e-9);
}

TEST_F(TurningPath, ApproachOnThePassStartGivesNoApproach)
{
    Profile({{40, 10, 0}, {0, 10, 0}});
    // Both approach points: the profile's start, where the pass starts with R = 0 allowance...
    // the pass starts at R above it, so an absolute point there.
    cycle->approach_type = 0;
    cycle->approach_x.SetValue(10.8);
    cycle->approach_z.SetValue(40);
    auto kinds = Kinds(Run());
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), TECH_BLOCK_BEGIN), 0);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), TECH_BLOCK_END), 0);
    // Two points apart: axial to point 2's x then radial (mo 0), then onto the pass start.
    cycle->approach_x.SetValue(20);
    cycle->approach_z.SetValue(50);
    cycle->approach2_type = 1;  // "Position Fixe"
    cycle->approach2_x.SetValue(12);
    cycle->approach2_z.SetValue(45);
    cycle->approach2_order = 0;
    const auto steps = Run();
    const auto approach = Between(steps, TECH_BLOCK_BEGIN, TECH_BLOCK_END);
    ASSERT_EQ(approach.size(), 3u);
    ExpectPoint(approach[0].a, 20, 0, 50, "point 1");
    ExpectPoint(approach[0].b, 20, 0, 45, "axial first");
    ExpectPoint(approach[1].b, 12, 0, 45, "point 2");
    ExpectPoint(approach[2].b, 10.8, 0, 40, "pass start");
}

TEST_F(TurningPath, EntryAfterExitIsMachinedFromTheExit)
{
    Profile({{40, 10, 0}, {20, 10, 0}, {20, 15, 0}, {0, 15, 0}});
    // Entry and exit on the profile, in machine form (X radius, Z axial): the entry at
    // axial 10 lies after the exit at axial 30 along the profile's list.
    cycle->start_point = CVector(15, 0, 10);
    cycle->end_point = CVector(10, 0, 30);
    cycle->start_ext_type = 1;
    cycle->start_ext_distance = 3;
    const auto moves = TurnMovesOf(Between(Run(), TECH_BLOCK_END, TECH_CUTCOM_OFF));
    ASSERT_GE(moves.size(), 2u);
    // The pass keeps the stretch from axial 30 to 10 and the extension typed for the start
    // is now at the end (axial 10 - 3).
    ExpectPoint(moves.front().a, 10.8, 0, 30, "machined from the exit");
    ExpectPoint(moves[moves.size() - 2].b, 15.8, 0, 7, "start extension at the end");
    ExpectPoint(moves.back().b, 17.8, 0, 7, "retract");
}

TEST(TurnPassOffsets, ThreadingAndFinishingDepths)
{
    struct Case {
        int kind;
        bool autoDepth;
        int N;
        double P, D, T, d0;
        std::vector<double> want;
    };
    const Case cases[] = {
        {5, true, 4, 0, 1, 1, 0, {0.5, 0.70711, 0.86603, 1.0}},
        {5, false, 3, 0.1, 1, 1, 0, {0.45, 0.9, 1.0}},
        {3, false, 3, 0.5, 0, 0, -0.8, {-1.8, -1.3, -0.8}},
        {4, false, 1, 0.5, 0, 0, -0.8, {-0.8}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.N; ++i) {
            double d = 0;
            ASSERT_TRUE(Turn_Pass_Offset(c.kind, c.autoDepth, i, c.N, c.P, c.D, c.T, c.d0, &d));
            EXPECT_NEAR(d, c.want[i], 5e-5) << c.kind << " pass " << i;
        }
    }
    double d = 0;
    EXPECT_FALSE(Turn_Pass_Offset(5, true, 0, 3, 0, 1, -0.2, 0, &d));
}

TEST_F(TurningPath, ThreadPassesStandBetweenTheirRecords)
{
    Profile({{40, 10, 0}, {0, 10, 0}});
    op->strategy = 5;
    tool->type = 8;  // threading tool
    tool->end_length.SetValue(60);
    tool->diameter.SetValue(0.1);
    cycle->pass_count = 3;
    cycle->Z_PROF_PASS = "auto";
    cycle->DEPTH.SetValue(1.2);
    cycle->STEP.SetValue(2);
    cycle->NB_FILETS.SetValue(2);
    cycle->thread_angle.SetValue(180);
    cycle->CORRECTOR = 0;
    const auto steps = Run();
    // Passes of both starts, each between 33 and 34, then 35.
    int open = 0, passes = 0;
    std::vector<double> startsZ;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].kind == TECH_BLOCK_END2) {
            EXPECT_EQ(open, 0);
            open = 1;
            for (size_t j = i + 1; j < steps.size(); ++j)
                if (steps[j].kind < 0) {
                    startsZ.push_back(steps[j].a.z);
                    break;
                }
        } else if (steps[i].kind == TECH_BLOCK_BEGIN2) {
            EXPECT_EQ(open, 1);
            open = 0;
            ++passes;
        }
    }
    EXPECT_EQ(passes, 6);
    EXPECT_EQ(steps.back().kind, TECH_BLOCK_END_ALWAYS);
    // The second start begins one half pitch further along the axis.
    ASSERT_EQ(startsZ.size(), 6u);
    EXPECT_NEAR(startsZ[3] - startsZ[0], 1.0, 1e-6);
}

// A profile and a path drawn off-screen in the turning plane (Z to the right, X up, the window
// x0..x1 by y0..y1): the profile in black, work-feed moves in blue, the others in red. The
// picture goes to docs/images/<name>; the pixels are returned (rows top first, RGBA).
std::vector<unsigned char> DrawTurning(const std::vector<CVector>& profile, const std::vector<TurnStep>& steps,
                                       double x0, double x1, double y0, double y1, int w, int h, const char* name)
{
    COffscreenGL gl;
    if (!gl.Create(w, h) || !gl.MakeCurrent())
        return {};
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x0, x1, y0, y1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glLineWidth(2);
    glColor3d(0, 0, 0);
    glBegin(GL_LINE_STRIP);
    for (const CVector& p : profile)
        glVertex2d(p.x, p.y);
    glEnd();
    double feed = 0;
    for (const TurnStep& s : steps) {
        if (s.kind == TECH_FEED)
            feed = s.value;
        if (s.kind >= 0)
            continue;
        if (feed == 200)
            glColor3d(0, 0, 1);
        else
            glColor3d(1, 0, 0);
        glBegin(GL_LINE_STRIP);
        for (const CVector& p : SampleMove(s))
            glVertex2d(p.x, p.y);
        glEnd();
    }
    glFinish();
    std::vector<unsigned char> px = gl.ReadPixels();
    if (!gl.SavePng(UiTestDocImagePath(
            (std::filesystem::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / ".." / "docs" / "images").string(), name)))
        px.clear();
    gl.DoneCurrent();
    return px;
}

struct Pixels {
    const std::vector<unsigned char>& px;
    double x0, x1, y0, y1;
    int w, h;
    std::vector<int> At(double x, double y) const
    {
        const int i = static_cast<int>((x - x0) / (x1 - x0) * w), j = static_cast<int>((y1 - y) / (y1 - y0) * h);
        const unsigned char* c = &px[(static_cast<size_t>(j) * w + i) * 4];
        return {c[0], c[1], c[2]};
    }
};

TEST_F(TurningPath, PictureOfTheFinishingPath)
{
    const std::vector<CVector> shaft = {{40, 10, 0}, {20, 10, 0}, {20, 15, 0}, {0, 15, 0}};
    Profile(shaft);
    cycle->pass_count = 2;
    const auto px = DrawTurning(shaft, Run(), -4, 44, 4, 28, 480, 240, "turning_finish.png");
    ASSERT_FALSE(px.empty()) << "no OSMesa context or no picture";
    const Pixels p{px, -4, 44, 4, 28, 480, 240};
    // Blue on the finished pass at radius 10.8, black on the profile, white in the part.
    EXPECT_EQ(p.At(30, 10.8), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(p.At(10, 15.8), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(p.At(30, 10), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(p.At(30, 7), (std::vector<int>{255, 255, 255}));
}

TEST_F(TurningPath, PictureOfTheRoughingPath)
{
    const std::vector<CVector> shaft = {{40, 10, 0}, {20, 10, 0}, {20, 15, 0}, {0, 15, 0}};
    Profile(shaft);
    op->strategy = 0;
    cycle->pass_count = 3;
    cycle->Z_PROF_PASS = "2";
    cycle->OFFSETX.SetValue(0.2);
    cycle->OFFSETZ.SetValue(0.2);
    const auto px = DrawTurning(shaft, Run(), -4, 44, 4, 28, 480, 240, "turning_rough.png");
    ASSERT_FALSE(px.empty()) << "no OSMesa context or no picture";
    const Pixels p{px, -4, 44, 4, 28, 480, 240};
    // Strokes in blue at radius 12 and 14, none in the part.
    EXPECT_EQ(p.At(30, 12), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(p.At(30, 14), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(p.At(30, 8), (std::vector<int>{255, 255, 255}));
}

// The cutting strokes of a roughing run: horizontal moves at the work feed, in machine axes.
std::vector<TurnStep> Strokes(const std::vector<TurnStep>& steps)
{
    std::vector<TurnStep> out;
    double feed = -1;
    for (const TurnStep& s : steps) {
        if (s.kind == TECH_FEED)
            feed = s.value;
        if (s.kind == -1 && feed == 200 && std::fabs(s.a.x - s.b.x) < 1e-3 && std::fabs(s.a.z - s.b.z) > 0.5)
            out.push_back(s);
    }
    return out;
}

TEST_F(TurningPath, SweepRoughingStrokesStopAtTheAllowance)
{
    Profile({{40, 10, 0}, {20, 10, 0}, {20, 15, 0}, {0, 15, 0}});
    op->strategy = 0;
    cycle->MACH_ANGLE.SetValue(0);
    cycle->pass_count = 3;
    cycle->Z_PROF_PASS = "2";
    cycle->OFFSETX.SetValue(0.2);
    cycle->OFFSETZ.SetValue(0.2);
    const auto steps = Run();
    const auto strokes = Strokes(steps);
    ASSERT_EQ(strokes.size(), 3u);
    // Along the axis, 2 mm apart (the last on the zone's bottom line), each ending at R + 0.2
    // off the shoulder.
    EXPECT_NEAR(strokes[0].a.x - strokes[1].a.x, 2, 1e-6);
    for (const TurnStep& s : strokes) {
        EXPECT_NEAR(std::min(s.a.z, s.b.z), 20 + 0.8 + 0.2, 1e-6);
        EXPECT_GE(s.a.x, 10 + 0.8 + 0.2 - 1e-6);
    }
    // No move crosses or comes nearer the profile than the nose radius and the allowance.
    for (const TurnStep& s : TurnMovesOf(steps))
        for (const CVector& p : SampleMove(s))
            EXPECT_GE(std::min({DistPointSegment(p, {40, 10, 0}, {20, 10, 0}),
                                DistPointSegment(p, {20, 10, 0}, {20, 15, 0}),
                                DistPointSegment(p, {20, 15, 0}, {0, 15, 0})}),
                      1.0 - 0.0005);
    // N 2: the level 2 x 2 above the pass, six scan lines; the two nearest the finished
    // profile are kept (the head removed, side 0).
    cycle->pass_count = 2;
    const auto two = Strokes(Run());
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two[0].a.x, 12, 1e-3);
    EXPECT_NEAR(two[1].a.x, 11, 1e-3);
}

TEST_F(TurningPath, CopyRoughingLoopsComeDownToThePass)
{
    Profile({{40, 10, 0}, {20, 10, 0}, {20, 15, 0}, {0, 15, 0}});
    op->strategy = 1;
    cycle->MACH_ANGLE.SetValue(0);
    cycle->pass_count = 3;
    cycle->Z_PROF_PASS = "1";
    cycle->OFFSETX.SetValue(0.2);
    cycle->OFFSETZ.SetValue(0.2);
    // The radii of the loops' long axial cuts, from the pass upwards.
    auto axialRadii = [](const std::vector<TurnStep>& steps) {
        std::vector<double> r;
        double feed = -1;
        for (const TurnStep& st : steps) {
            if (st.kind == TECH_FEED)
                feed = st.value;
            if (st.kind == -1 && feed == 200 && std::fabs(st.a.x - st.b.x) < 1e-9 && std::fabs(st.a.z - st.b.z) > 10)
                r.push_back(st.a.x);
        }
        std::sort(r.begin(), r.end());
        r.erase(std::unique(r.begin(), r.end(), [](double a, double b) { return std::fabs(a - b) < 1e-6; }), r.end());
        return r;
    };
    const auto steps = Run();
    // Three layers, a pass depth apart, the first at R + 0.2 above the small diameter; each
    // loop also runs along the top of the box, coming down by the pass depth.
    const auto radii = axialRadii(steps);
    ASSERT_EQ(radii.size(), 6u);
    EXPECT_NEAR(radii[0], 11, 1e-6);
    EXPECT_NEAR(radii[1], 12, 1e-6);
    EXPECT_NEAR(radii[2], 13, 1e-6);
    EXPECT_NEAR(radii[5], 15.2, 1e-6);
    // A pass depth of 0 puts them R apart.
    cycle->Z_PROF_PASS = "0";
    const auto tight = axialRadii(Run());
    ASSERT_GE(tight.size(), 3u);
    EXPECT_NEAR(tight[1] - tight[0], 0.8, 1e-6);
    EXPECT_NEAR(tight[2] - tight[1], 0.8, 1e-6);
    cycle->Z_PROF_PASS = "1";
    const auto moves = TurnMovesOf(steps);
    ASSERT_FALSE(moves.empty());
    for (const TurnStep& st : steps)
        if (st.kind == TECH_CUTCOM_LEFT || st.kind == TECH_CUTCOM_RIGHT || st.kind == TECH_CUTCOM_OFF) {
            EXPECT_EQ(st.value, 0);
        }
    for (const TurnStep& s : moves)
        for (const CVector& p : SampleMove(s))
            EXPECT_GE(std::min({DistPointSegment(p, {40, 10, 0}, {20, 10, 0}),
                                DistPointSegment(p, {20, 10, 0}, {20, 15, 0}),
                                DistPointSegment(p, {20, 15, 0}, {0, 15, 0})}),
                      1.0 - 0.0005);
}

TEST_F(TurningPath, LeastWearRoughingCutsTheChordsOfAHollow)
{
    // A hollow between the two diameters: mixed roughing follows its arc back up after each
    // stroke, least-wear roughing cuts across the chord, which stays on the stock's side.
    op->machinedGeometry->AddTail(TurnStored(new CSegment_type(CVector(40, 10, 0), CVector(20, 10, 0))));
    const double h = 10 * std::sqrt(0.5);
    op->machinedGeometry->AddTail(TurnStored(new CArc_type(CVector(20, 10, 0), CVector(20 - h, 20 - h, 0), CVector(10, 20, 0))));
    op->machinedGeometry->AddTail(TurnStored(new CSegment_type(CVector(10, 20, 0), CVector(0, 20, 0))));
    cycle->MACH_ANGLE.SetValue(0);
    cycle->pass_count = 0;
    cycle->Z_PROF_PASS = "2";
    auto arcsAndDistance = [&](int kind, double* nearest) {
        op->strategy = static_cast<signed char>(kind);
        const auto moves = TurnMovesOf(Run());
        int arcs = 0;
        *nearest = 1e9;
        for (const TurnStep& m : moves) {
            arcs += m.kind == -2;
            for (const CVector& p : SampleMove(m)) {
                const double toArc = std::fabs(std::hypot(p.x - 20, p.y - 20) - 10);
                const bool inArcSector = p.x <= 20 && p.y <= 20 && p.x >= 10 && p.y >= 10;
                double d = std::min(DistPointSegment(p, {40, 10, 0}, {20, 10, 0}),
                                    DistPointSegment(p, {10, 20, 0}, {0, 20, 0}));
                if (inArcSector)
                    d = std::min(d, toArc);
                *nearest = std::min(*nearest, d);
            }
        }
        return arcs;
    };
    double mixedNearest = 0, leastNearest = 0;
    const int mixedArcs = arcsAndDistance(2, &mixedNearest);
    const int leastArcs = arcsAndDistance(11, &leastNearest);
    EXPECT_GT(mixedArcs, 0);
    EXPECT_LT(leastArcs, mixedArcs);
    EXPECT_GE(leastNearest, 0.8 - 0.0005);
    EXPECT_GE(mixedNearest, 0.8 - 0.0005);
}

TEST_F(TurningPath, PartingOffADrawnOutline)
{
    // The outline's stretch from radius 15 down to 5 at axial 10: the blade (width 3, nose
    // radius 0.8) comes down to the top from where its edge is at the top, plunges and
    // withdraws; the retract and the corrector's cancel follow.
    Profile({{10, 15, 0}, {10, 5, 0}});
    op->strategy = 7;
    tool->cut_length.SetValue(3);
    const auto steps = Run();
    EXPECT_EQ(steps.front().kind, TECH_SPINDLE_CW);
    EXPECT_EQ(steps.back().kind, TECH_CUTCOM_OFF);
    const auto moves = TurnMovesOf(steps);
    ASSERT_GE(moves.size(), 3u);
    const double z = 10 - (3 - 0.8);
    EXPECT_NEAR(moves[0].a.z, z, 1e-9);
    EXPECT_NEAR(moves[0].a.x, 15.8, 1e-9);
    EXPECT_NEAR(moves[0].b.x, 15, 1e-9);
    EXPECT_NEAR(moves[1].a.z, z, 1e-9);
    EXPECT_NEAR(moves[1].b.x, 5, 1e-9);
    EXPECT_NEAR(moves[2].a.x, 5, 1e-9);
    EXPECT_NEAR(moves[2].b.x, 15, 1e-9);
    // The entry is at the work feed.
    double feed = -1;
    for (const TurnStep& st : steps) {
        if (st.kind == TECH_FEED)
            feed = st.value;
        if (st.kind < 0)
            break;
    }
    EXPECT_GT(feed, 0.0005);
}

// A parting-off operation as the operations build it: a user profile that hands its page's
// values to the path.
class PartingOffOperation : public CProfils_user, public CTurnPartingSource {
public:
    PartingOffOperation() : CProfils_user(1) {}
    void GetPartingValues(double levels[2], CString* secondText, double sizes[2], int types[2]) override
    {
        levels[0] = bar;
        levels[1] = part;
        *secondText = partText;
        for (int i = 0; i < 2; ++i) {
            sizes[i] = chamferSizes[i];
            types[i] = chamferTypes[i];
        }
    }
    double bar = 40, part = 30;
    CString partText = "30";
    double chamferSizes[2] = {0, 0};
    int chamferTypes[2] = {0, 0};
};

TEST_F(TurningPath, PartingOffTakesTheOperationsLevelsAndChamfers)
{
    PartingOffOperation parting;
    parting.strategy = 7;
    parting.SetDefUsi(definition);
    tool->cut_length.SetValue(3);
    // The cut as a drawn outline (at x 10 from the radius 15 down to 5), and as a parting-off
    // operation keeps it: the segment from (0, r1, z) to (0, r2, z).
    auto outline = [&](bool asOperation) {
        DeleteElems(parting.machinedGeometry);
        parting.machinedGeometry->AddTail(asOperation ? new CSegment_type(CVector(0, 15, 10), CVector(0, 5, 10))
                                                      : TurnStored(new CSegment_type(CVector(10, 15, 0), CVector(10, 5, 0))));
    };
    auto run = [&]() {
        CGrElemTree out;
        Turning_Path(parting, out);
        auto steps = TurnSteps(out);
        DeleteElems(&out);
        return steps;
    };
    // A page not made for a parting-off operation: the outline's top, no chamfer.
    cycle->page_kind = 0;
    outline(false);
    const auto plain = TurnMovesOf(run());
    ASSERT_FALSE(plain.empty());
    EXPECT_NEAR(plain[0].a.x, 15 + 0.8, 1e-9);
    // Made for one, without chamfers: the same plunge, at the operation's position.
    cycle->page_kind = 4;
    outline(true);
    const auto made = TurnMovesOf(run());
    ASSERT_EQ(made.size(), plain.size());
    for (size_t i = 0; i < made.size(); ++i) {
        ExpectPoint(made[i].a, plain[i].a.x, 0, plain[i].a.z, "parting-off operation's plunge");
        ExpectPoint(made[i].b, plain[i].b.x, 0, plain[i].b.z, "parting-off operation's plunge");
    }
    // Its chamfer on face 0 is cut on the way down, from half the bar's diameter.
    parting.chamferTypes[0] = 2;
    parting.chamferSizes[0] = 1;
    // The chamfer pass runs across at half s + R above the face level.
    auto acrossAt = [&](double x) {
        for (const TurnStep& st : TurnMovesOf(run()))
            if (std::fabs(st.a.x - x) < 1e-6 && std::fabs(st.b.x - x) < 1e-6 && std::fabs(st.a.z - st.b.z) > 0.1)
                return true;
        return false;
    };
    EXPECT_TRUE(acrossAt(20 + 0.5 + 0.8));
    // On face 1: half the part's diameter, or the bar's when the part's text is empty.
    parting.chamferTypes[0] = 0;
    parting.chamferSizes[0] = 0;
    parting.chamferTypes[1] = 2;
    parting.chamferSizes[1] = 1;
    EXPECT_TRUE(acrossAt(15 + 0.5 + 0.8));
    parting.partText = "";
    EXPECT_TRUE(acrossAt(20 + 0.5 + 0.8));
    EXPECT_FALSE(acrossAt(15 + 0.5 + 0.8));
    // A page not made for a parting-off operation ignores the operation's values.
    cycle->page_kind = 0;
    outline(false);
    EXPECT_EQ(TurnMovesOf(run()).size(), plain.size());
    parting.SetDefUsi(nullptr);
    DeleteElems(parting.machinedGeometry);
}

TEST_F(TurningPath, FacingIsSweepRoughingOfTheFace)
{
    cycle->MACH_ANGLE.SetValue(90);
    cycle->pass_count = 2;
    cycle->Z_PROF_PASS = "1";
    cycle->OFFSETX.SetValue(0.2);
    cycle->OFFSETZ.SetValue(0.2);
    Profile({{40, 10, 0}, {20, 10, 0}, {20, 15, 0}, {0, 15, 0}});
    op->strategy = 8;
    const auto facing = TurnMovesOf(Run());
    DeleteElems(op->machinedGeometry);
    Profile({{40, 15, 0}, {40, 10, 0}});
    op->strategy = 0;
    const auto sweep = TurnMovesOf(Run());
    ASSERT_FALSE(facing.empty());
    ASSERT_EQ(facing.size(), sweep.size());
    for (size_t i = 0; i < facing.size(); ++i) {
        EXPECT_LT(facing[i].a.Dist(sweep[i].a), 1e-9) << i;
        EXPECT_LT(facing[i].b.Dist(sweep[i].b), 1e-9) << i;
    }
    // The strokes run radially, beyond the face by the nose radius and the allowance.
    // The strokes run radially; with N 2 the two lines nearest the face are kept, the last one
    // at the nose radius and the allowance off it.
    std::vector<double> at;
    double feed = -1;
    for (const TurnStep& s : Run()) {
        if (s.kind == TECH_FEED)
            feed = s.value;
        if (s.kind == -1 && feed == 200 && std::fabs(s.a.z - s.b.z) < 1e-3 && std::fabs(s.a.x - s.b.x) > 3)
            at.push_back(s.a.z);
    }
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(std::min(at[0], at[1]), 41, 1e-3);
    EXPECT_NEAR(std::max(at[0], at[1]), 42, 1e-3);
}

// The plunges of a groove roughing run: radial moves inward at the work feed, by their axial
// position, in order.
std::vector<double> GroovePlunges(const std::vector<TurnStep>& steps)
{
    std::vector<double> z;
    double feed = -1;
    for (const TurnStep& s : steps) {
        if (s.kind == TECH_FEED)
            feed = s.value;
        if (s.kind == -1 && feed == 200 && std::fabs(s.a.z - s.b.z) < 1e-6 && s.b.x < s.a.x - 1)
            z.push_back(s.a.z);
    }
    return z;
}

TEST_F(TurningPath, GrooveRoughingAcrossTheGroove)
{
    // A groove 10 wide and 8 deep on a shaft of radius 20; a grooving tool of nose radius 0.2.
    Profile({{0, 20, 0}, {10, 20, 0}, {10, 12, 0}, {20, 12, 0}, {20, 20, 0}, {30, 20, 0}});
    op->strategy = 6;
    tool->type = 7;
    tool->diameter.SetValue(0.2);
    cycle->pass_count = 0;
    cycle->Z_PROF_PASS = "1.5";
    cycle->MACH_ANGLE.SetValue(0);
    cycle->CORRECTOR = 0;
    auto steps = Run();
    auto z = GroovePlunges(steps);
    // One level: every stroke plunges from the top to the groove's bottom at R off it, inside
    // the groove's walls at R.
    ASSERT_EQ(z.size(), 6u);
    for (const TurnStep& s : TurnMovesOf(steps)) {
        if (s.a.x < 20 || s.b.x < 20) {
            EXPECT_GE(std::min(s.a.z, s.b.z), 10.2 - 1e-6);
            EXPECT_LE(std::max(s.a.z, s.b.z), 19.8 + 1e-6);
            EXPECT_GE(std::min(s.a.x, s.b.x), 12.2 - 1e-6);
        }
    }
    for (size_t i = 1; i < z.size(); ++i)
        EXPECT_GT(z[i], z[i - 1]);
    // Bothway, six strokes: 1, 2, 3, 6, 5, 4.
    cycle->direction = 2;
    cycle->CORRECTOR = 1;
    steps = Run();
    const auto zb = GroovePlunges(steps);
    ASSERT_EQ(zb.size(), 6u);
    const size_t order[6] = {0, 1, 2, 5, 4, 3};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(zb[i], z[order[i]], 1e-6) << i;
    std::vector<int> sides;
    double feed = -1;
    int last = 0;
    for (const TurnStep& s : steps) {
        if (s.kind == TECH_CUTCOM_LEFT || s.kind == TECH_CUTCOM_RIGHT)
            last = s.kind;
        if (s.kind == TECH_FEED)
            feed = s.value;
        if (s.kind == -1 && feed == 200 && std::fabs(s.a.z - s.b.z) < 1e-6 && s.b.x < s.a.x - 1)
            sides.push_back(last);
    }
    // On the outside the side taken again after the third stroke (kind 9 with the first
    // corrector, no fixed holder) is the one the strokes had.
    ASSERT_EQ(sides.size(), 6u);
    for (int k : sides)
        EXPECT_EQ(k, TECH_CUTCOM_LEFT);
}

TEST_F(TurningPath, EachRunClearsTheStartPointCache)
{
    // The first run leaves its approach points cached; a run on another profile must place its
    // approach from its own start.
    Profile({{40, 10, 0}, {0, 10, 0}});
    Run();
    DeleteElems(op->machinedGeometry);
    Profile({{60, 25, 0}, {20, 25, 0}});
    const auto approach = Between(Run(), TECH_BLOCK_BEGIN, TECH_BLOCK_END);
    ASSERT_EQ(approach.size(), 1u);
    ExpectPoint(approach[0].a, 25.8 + 2, 0, 60, "approach of the second profile");
}

TEST_F(TurningPath, TwoCorrectorsFillTheAlternateAndSecondLists)
{
    Profile({{40, 10, 0}, {20, 10, 0}, {20, 15, 0}, {0, 15, 0}});
    cycle->CORRECTOR = 3;
    // The caller's list keeps what it holds; the first run (offset 0: the profile itself, for
    // the control's own compensation) goes into the alternate list, the plain pass into the
    // operation's second list.
    path.AddTail(new CTech_infos_type(TECH_FEED, 123.0));
    Turning_Path(*op, path, &alternate);
    ASSERT_EQ(path.GetCount(), 1);
    ASSERT_NE(op->secondPath, nullptr);
    const auto first = Between(TurnSteps(alternate), TECH_BLOCK_END, TECH_CUTCOM_OFF);
    const auto second = Between(TurnSteps(*op->secondPath), TECH_BLOCK_END, TECH_CUTCOM_OFF);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ExpectPoint(first[0].a, 10, 0, 40, "programmed profile");
    ExpectPoint(second[0].a, 10.8, 0, 40, "nose centre");
    // A second computation empties both lists first.
    const int counts[2] = {static_cast<int>(alternate.GetCount()), static_cast<int>(op->secondPath->GetCount())};
    Turning_Path(*op, path, &alternate);
    EXPECT_EQ(alternate.GetCount(), counts[0]);
    EXPECT_EQ(op->secondPath->GetCount(), counts[1]);
    DeleteElems(op->secondPath);
    delete op->secondPath;
    op->secondPath = nullptr;
}

// The road of a real operation: a user profile machining on its geometry item's lists, whose
// definition has the turning cycle page, computes its path when it is updated.
TEST_F(TurningPath, ComputedByTheUserProfile)
{
    Profile({{40, 10, 0}, {20, 10, 0}, {20, 15, 0}, {0, 15, 0}});
    const auto direct = Run();
    CGrElemTree geometry, walls, second;
    for (POSITION pos = op->machinedGeometry->GetHeadPosition(); pos;)
        geometry.AddTail(static_cast<CGeometrie*>(op->machinedGeometry->GetNext(pos))->Duplicate());
    CDoubleArray angles;
    CByteArray types;
    CStringArray overlaps;
    for (int corrector : {1, 3}) {
        SCOPED_TRACE(corrector);
        CDefUsi* def = definition->Clone();
        auto* turning = dynamic_cast<CCycles_tournage*>(def->cycle);
        ASSERT_NE(turning, nullptr);
        turning->strategy = 3;
        turning->CORRECTOR = corrector;
        auto machining = std::make_unique<CProfils_user>(nullptr, def, 1, 1, &geometry, &walls, &second, &geometry,
                                                         &second, nullptr, &angles, &types, &overlaps, nullptr);
        ASSERT_TRUE(machining->UpdateAfterEdit());
        EXPECT_EQ(machining->strategy, 3);
        const auto steps = TurnSteps(*machining->path);
        if (corrector == 1) {
            ASSERT_EQ(steps.size(), direct.size());
            for (size_t i = 0; i < steps.size(); ++i) {
                EXPECT_EQ(steps[i].kind, direct[i].kind) << i;
                if (steps[i].kind < 0) {
                    ExpectPoint(steps[i].a, direct[i].a.x, direct[i].a.y, direct[i].a.z, "start");
                    ExpectPoint(steps[i].b, direct[i].b.x, direct[i].b.y, direct[i].b.z, "end");
                }
            }
            EXPECT_EQ(machining->secondPath, nullptr);
        } else {
            // Two correctors: the path list holds the first run, the second list the other.
            ASSERT_NE(machining->secondPath, nullptr);
            ASSERT_NE(machining->secondPath, machining->path);
            ExpectPoint(Between(steps, TECH_BLOCK_END, TECH_CUTCOM_OFF).at(0).a, 10, 0, 40, "first run");
            ExpectPoint(Between(TurnSteps(*machining->secondPath), TECH_BLOCK_END, TECH_CUTCOM_OFF).at(0).a, 10.8, 0,
                        40, "second run");
        }
    }
    DeleteElems(&geometry);
}

// Groove finishing with both corners of the grooving insert: the runs alternate between the two
// corners, the second corner's runs turned round and cut with its own corrector.
TEST_F(TurningPath, GrooveFinishingWithBothCorners)
{
    Profile({{24, 20, 0}, {24, 14, 0}, {16, 14, 0}, {16, 20, 0}});
    op->strategy = 10;
    cycle->MACH_ANGLE.SetValue(90);
    std::vector<std::vector<TurnStep>> groups;  // the cutting moves after each compensation record
    std::vector<std::pair<int, double>> comps;
    auto collect = [&](const std::vector<TurnStep>& steps) {
        groups.clear();
        comps.clear();
        double feed = -1;
        for (const TurnStep& st : steps) {
            if (st.kind == TECH_FEED)
                feed = st.value;
            if (st.kind == TECH_CUTCOM_LEFT || st.kind == TECH_CUTCOM_RIGHT) {
                if (comps.empty() || comps.back().first != st.kind || comps.back().second != st.value) {
                    comps.push_back({st.kind, st.value});
                    groups.emplace_back();
                }
            }
            if (st.kind < 0 && feed == 200 && !groups.empty())
                groups.back().push_back(st);
        }
    };
    cycle->Coupant = 0;
    collect(Run());
    EXPECT_EQ(comps.size(), 1u);  // one corner
    cycle->Coupant = 2;
    collect(Run());
    ASSERT_GE(comps.size(), 2u);
    EXPECT_EQ(comps.back().second, 2);  // the second corner's corrector
    EXPECT_EQ(comps.front().second, 1);
    EXPECT_NE(comps.back().first, comps.front().first);
    ASSERT_FALSE(groups.back().empty());
    // Each corner goes down its own flank and ends at the middle of the bottom.
    const std::vector<TurnStep>& last = groups.back();
    EXPECT_LT(last.front().b.x, last.front().a.x - 1);
    EXPECT_NEAR(last.back().b.z, 20, 0.0005);
    EXPECT_NEAR(last.back().b.x, 14.8, 0.0005);
    const auto steps = Run();
    EXPECT_EQ(steps.back().kind, TECH_CUTCOM_OFF);
    EXPECT_EQ(steps.back().value, 2);
    const auto moves = TurnMovesOf(steps);
    bool firstFlank = false;
    for (const TurnStep& m : moves)
        firstFlank |= std::fabs(m.a.z - m.b.z) < 1e-6 && m.b.x < m.a.x - 1 &&
                      std::fabs(m.a.z - last.front().a.z) > 4;
    EXPECT_TRUE(firstFlank);
}

}  // namespace
