// The turning tool path end to end: profile passes, approach, retract and records.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <filesystem>

#include "TurnFixture.h"
#include "gl/OffscreenGL.h"
#include "operations/tests/TestDocument.h"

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

void Dump(const std::vector<TurnStep>& steps)
{
    for (const TurnStep& s : steps) {
        if (s.kind >= 0)
            std::printf("rec %d %g\n", s.kind, s.value);
        else
            std::printf("%s (%g %g %g) -> (%g %g %g)\n", s.kind == -1 ? "seg" : "arc", s.a.x, s.a.y, s.a.z, s.b.x,
                        s.b.y, s.b.z);
    }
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
        if (s.kind == TECH_BLOCK_END)
            EXPECT_DOUBLE_EQ(feed, 100);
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
    cycle->approach2_type = 0;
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

// The shaft and its finishing path drawn off-screen (turning plane: Z to the right,
// X up): the profile in black, cutting moves in blue, the approach, links and retract in red.
TEST_F(TurningPath, PictureOfTheFinishingPath)
{
    Profile({{40, 10, 0}, {20, 10, 0}, {20, 15, 0}, {0, 15, 0}});
    cycle->pass_count = 2;
    const auto steps = Run();
    COffscreenGL gl;
    const int w = 480, h = 240;
    ASSERT_TRUE(gl.Create(w, h) && gl.MakeCurrent()) << "no OSMesa context";
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 44, 4, 28, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glLineWidth(2);
    glColor3d(0, 0, 0);
    glBegin(GL_LINE_STRIP);
    for (const CVector& p : std::vector<CVector>{{40, 10, 0}, {20, 10, 0}, {20, 15, 0}, {0, 15, 0}})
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
    const std::vector<unsigned char> px = gl.ReadPixels();
    auto at = [&](double x, double y) {
        const int i = static_cast<int>((x + 4) / 48 * w), j = static_cast<int>((28 - y) / 24 * h);
        const unsigned char* c = &px[(static_cast<size_t>(j) * w + i) * 4];
        return std::vector<int>{c[0], c[1], c[2]};
    };
    // Blue on the finished pass at radius 10.8, black on the profile, white in the part.
    EXPECT_EQ(at(30, 10.8), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(10, 15.8), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(at(30, 10), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(at(30, 7), (std::vector<int>{255, 255, 255}));
    const std::filesystem::path dir =
        std::filesystem::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / ".." / "docs" / "images";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    EXPECT_TRUE(gl.SavePng((dir / "turning_finish.png").string()));
    gl.DoneCurrent();
}

}  // namespace
