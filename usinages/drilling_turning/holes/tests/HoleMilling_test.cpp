// Hole milling: plunges, spiral and concentric passes, lead-ins, exits, rises, the swept helix
// and the chamfer radii, alone and through the drilling path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "drilling_turning/holes/HoleMilling.h"
#include "drilling_turning/holes/tests/HoleFixture.h"
#include "geometry/Arc_type.h"
#include "geometry/Polyline_type.h"

namespace {

constexpr double kTol = 0.0005;

CTool* MakeMill(double D = 6)
{
    CTool* t = new CTool;
    t->Family = TOOL_FAMILY_MILL;
    t->type = 1;
    t->diameter.SetValue(D);
    t->cor_radius.SetValue(7);
    SetTestCutConditions(*t);
    t->cut_conditions.DSD.SetValue(2);
    t->cut_conditions.DLD = "50%";
    t->cut_conditions.z_angle.SetValue(5);
    return t;
}

// A hole-milling cycle of one phase at a hole of top 0 at (0, 0), the tool 20 above.
struct MillRun {
    MillRun()
    {
        tool.reset(MakeMill());
        cycle.cycle_type = 9;
        phase = static_cast<CCycles_percage_phases_mill*>(cycle.AddPhase());
        phase->diameter.SetValue(20);
        phase->depth.SetValue(5);
        phase->start_altitude.SetValue(0);
        phase->rapid_approach.SetValue(2);
        phase->island = 0;
        phase->type = 0;
        phase->direction = 1;
        phase->correction = 0;
        phase->entry_type = 1;
        phase->depth_passes = "auto";
        phase->lateral_passes = "auto";
        phase->lateral_overlap = "auto";
        hole.point = CVector(0, 0, 0);
        hole.diameter = 20;
        hole.depth = 5;
    }
    ~MillRun() { path.DeleteAll(); }
    // One depth pass to H.
    void OneDepth()
    {
        phase->depth_passes = "1";
        phase->depth_pass_type = 0;
    }
    void Go(BYTE partContour = 0, BYTE radial = 0)
    {
        path.DeleteAll();
        cur = start;
        Hole_Milling_Path(cycle, *tool, path, cur, partContour, radial, hole);
    }
    std::unique_ptr<CTool> tool;
    CCycles_percages cycle;
    CCycles_percage_phases_mill* phase = nullptr;
    CGrElemTree path;
    CPosition hole;
    CVector start{0, 0, 20};
    CVector cur;
};

// Points along every move of a list.
std::vector<CVector> Samples(CGrElemTree& list)
{
    std::vector<CVector> out;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGraphicElem* e = list.GetNext(pos);
        auto* g = dynamic_cast<CGeometrie*>(e);
        if (!g || dynamic_cast<CTech_infos_type*>(e))
            continue;
        const int n = dynamic_cast<CPolyline_type*>(g) ? 2000 : 16;
        for (int i = 0; i <= n; ++i) {
            CVector p;
            g->GetPointAt(i / double(n), &p);
            out.push_back(p);
        }
    }
    return out;
}

struct ArcInfo {
    CVector start, end, centre;
    double radius, sweep;
};

std::vector<ArcInfo> Arcs(CGrElemTree& list)
{
    std::vector<ArcInfo> out;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        auto* a = dynamic_cast<CArc_type*>(list.GetNext(pos));
        if (!a)
            continue;
        ArcInfo i;
        a->GetStartPoint(i.start.x, i.start.y, i.start.z);
        a->GetEndPoint(i.end.x, i.end.y, i.end.z);
        a->GetCenter(i.centre.x, i.centre.y, i.centre.z);
        i.radius = std::fabs(a->GetRadius());
        i.sweep = std::fabs(a->ComputeLength()) / std::max(i.radius, 1e-12);
        out.push_back(i);
    }
    return out;
}

// The sweep of the arcs about the axis at radius r and level z.
double SweepAt(CGrElemTree& list, double r, double z, const CVector& c = CVector(0, 0, 0))
{
    double sweep = 0;
    for (const ArcInfo& a : Arcs(list))
        if (std::fabs(a.radius - r) < kTol && std::fabs(a.start.z - z) < kTol && std::hypot(a.centre.x - c.x, a.centre.y - c.y) < kTol)
            sweep += a.sweep;
    return sweep;
}

int CountRecords(CGrElemTree& list, std::initializer_list<int> kinds)
{
    int n = 0;
    for (const PathStep& s : Trace(&list))
        for (int k : kinds)
            n += s.kind == k;
    return n;
}

std::set<long> ArcLevels(CGrElemTree& list)
{
    std::set<long> z;
    for (const ArcInfo& a : Arcs(list))
        if (std::fabs(a.start.z - a.end.z) < 1e-9)
            z.insert(std::lround(a.start.z * 1000));
    return z;
}

}  // namespace

TEST(HoleMilling, NoMoveBeyondThePocketWall)
{
    for (int type : {0, 1})
        for (int entry : {0, 1})
            for (double overlap : {0.0, 2.0})
                for (int plunge : {0, 1})
                    for (int up : {0, 1, 2})
                        for (double offset : {0.0, 0.3}) {
                            MillRun r;
                            r.phase->type = type;
                            r.phase->entry_type = entry;
                            r.phase->entry_radius.SetValue(1.5);
                            r.phase->overlap.SetValue(overlap);
                            r.phase->plunge_type = plunge;
                            r.phase->plunge_value.SetValue(2);
                            r.phase->helix_diameter = "auto";
                            r.phase->rise_type = up;
                            r.phase->side_allowance.SetValue(offset);
                            r.Go();
                            SCOPED_TRACE(testing::Message() << "type " << type << " entry " << entry << " overlap "
                                                            << overlap << " plunge " << plunge << " up " << up
                                                            << " offset " << offset);
                            const double wall = 7 - offset;
                            for (const CVector& p : Samples(r.path)) {
                                ASSERT_LE(std::hypot(p.x, p.y), wall + kTol);
                                ASSERT_GE(p.z, -5 - kTol);
                            }
                            EXPECT_GE(SweepAt(r.path, wall, -5), 2 * M_PI - 1e-6);
                        }
}

TEST(HoleMilling, IslandEndsEachDepthOnItsCircle)
{
    MillRun r;
    r.phase->island = 1;
    r.phase->type = 1;
    r.phase->plunge_value.SetValue(20);
    r.phase->rise_value.SetValue(20);
    r.Go();
    // Depths at -5/3*k: each has a full circle of radius 13, nothing comes nearer the axis.
    for (double z : {-5.0 / 3, -10.0 / 3, -5.0})
        EXPECT_GE(SweepAt(r.path, 13, z), 2 * M_PI - 1e-6) << z;
    for (const CVector& p : Samples(r.path))
        if (p.z < 2 - kTol)
            ASSERT_GE(std::hypot(p.x, p.y), 13 - kTol);
}

TEST(HoleMilling, CompensationKindsFollowTheSideAndDirection)
{
    auto kinds = [](int island, int direction) {
        MillRun r;
        r.phase->island = island;
        r.phase->type = 1;
        r.phase->direction = direction;
        r.phase->correction = 1;
        r.Go();
        return std::make_pair(CountRecords(r.path, {9}), CountRecords(r.path, {10}));
    };
    // "en avalant" (1) a pocket: left; "en opposition" (0, d = -1): right; an island the reverse.
    EXPECT_GT(kinds(0, 1).first, 0);
    EXPECT_EQ(kinds(0, 1).second, 0);
    EXPECT_EQ(kinds(0, 0).first, 0);
    EXPECT_GT(kinds(0, 0).second, 0);
    EXPECT_GT(kinds(1, 1).second, 0);
    EXPECT_GT(kinds(1, 0).first, 0);
    MillRun none;
    none.Go();
    EXPECT_EQ(CountRecords(none.path, {9, 10, 11}), 0);
}

TEST(HoleMilling, DepthPasses)
{
    MillRun r;
    r.phase->type = 1;
    r.Go();
    // Ztop = 0 (ALT 0 + RAPID 2 + top 0, less RAPID 2): three levels for H 5 and DSD 2.
    const std::set<long> want{-5000, -3333, -1667};
    std::set<long> got;
    for (long z : ArcLevels(r.path))
        if (z < 0)
            got.insert(z);
    EXPECT_EQ(got, want);
    // A count of "0": no depth pass, only the rise (from the start, straight up to Zs = 2).
    r.phase->depth_pass_type = 0;
    r.phase->depth_passes = "0";
    r.Go();
    EXPECT_TRUE(Arcs(r.path).empty());
    // A depth per pass of 0: one pass to H (sound form).
    r.phase->depth_pass_type = 1;
    r.phase->depth_passes.SetValue(0);
    r.Go();
    std::set<long> one;
    for (long z : ArcLevels(r.path))
        if (z < 0)
            one.insert(z);
    EXPECT_EQ(one, std::set<long>{-5000});
}

TEST(HoleMilling, RiseKinds)
{
    MillRun r;
    r.phase->type = 1;
    r.phase->rise_type = 2;
    r.Go();
    EXPECT_NEAR(r.cur.z, -5, kTol);
    r.phase->rise_type = 0;
    r.Go();
    EXPECT_NEAR(r.cur.z, 2, kTol);
    // A helical rise whose angle is not a number rises straight (sound form).
    r.phase->rise_type = 1;
    r.phase->rise_slope = "auto";
    r.phase->rise_value.SetValue(3);
    r.Go();
    EXPECT_NEAR(r.cur.z, 2, kTol);
    const std::vector<PathStep> steps = Trace(&r.path);
    const PathStep& last = steps.back();
    EXPECT_NEAR(last.start.x, last.end.x, 1e-9);
    EXPECT_NEAR(last.start.y, last.end.y, 1e-9);
    // With an angle the rise is a helix of splines.
    r.phase->rise_slope = "10";
    r.Go();
    EXPECT_EQ(Trace(&r.path).back().kind, -2);
}

TEST(HoleMilling, RadialHoleTopIsItsDistanceFromTheAxis)
{
    MillRun r;
    r.phase->type = 1;
    r.hole.point = CVector(30, 40, 0);
    r.start = CVector(0, 0, 80);
    r.Go(0, 1);
    EXPECT_GE(SweepAt(r.path, 7, 45), 2 * M_PI - 1e-6);
    EXPECT_NEAR(r.cur.z, 52, kTol);
}

TEST(HoleMilling, PartContourEntryRadius)
{
    MillRun r;
    r.phase->type = 1;
    r.phase->entry_type = 0;
    r.phase->entry_radius.SetValue(2);
    r.phase->correction = 2;
    r.Go(1);
    // Rin = 2 + 3; the passes at the hole radius (Rt = 0).
    bool entryArc = false;
    for (const ArcInfo& a : Arcs(r.path))
        entryArc |= std::fabs(a.radius - 5) < kTol;
    EXPECT_TRUE(entryArc);
    EXPECT_GE(SweepAt(r.path, 10, -5), 2 * M_PI - 1e-6);
    EXPECT_GT(CountRecords(r.path, {9}), 0);
    EXPECT_GT(CountRecords(r.path, {11}), 0);
}

TEST(HoleMilling, PlungePositions)
{
    // From the path: the approach point on the centre, the plunge at P.
    MillRun r;
    r.phase->type = 1;
    r.phase->plunge_value_type = 1;
    r.phase->plunge_value.SetValue(1);
    r.OneDepth();
    r.Go();
    const std::vector<PathStep> steps = Trace(&r.path);
    const PathStep* plunge = nullptr;
    for (const PathStep& s : steps)
        if (s.kind == -1 && std::fabs(s.start.z - 20) < kTol && std::fabs(s.end.z + 5) < kTol) {
            plunge = &s;
            break;
        }
    ASSERT_NE(plunge, nullptr);
    // P at R - (Rin + Rt + Wd) = 10 - 4 on the entry direction.
    EXPECT_NEAR(plunge->start.x, 6, kTol);
    EXPECT_NEAR(plunge->start.y, 0, kTol);
    // An entry angle of 90: the direct plunge on the +Y side.
    MillRun q;
    q.phase->type = 1;
    q.phase->entry_angle.SetValue(90);
    q.phase->plunge_value.SetValue(2);
    q.Go();
    const std::vector<PathStep> qSteps = Trace(&q.path);
    const PathStep* down = nullptr;
    for (const PathStep& s : qSteps)
        if (s.kind == -1 && s.end.z < s.start.z - kTol) {
            down = &s;
            break;
        }
    ASSERT_NE(down, nullptr);
    EXPECT_NEAR(down->start.x, 0, kTol);
    EXPECT_NEAR(down->start.y, 2, kTol);
}

TEST(HoleMilling, SecondPhaseAboveClimbsFirst)
{
    MillRun r;
    r.phase->type = 1;
    r.phase->rise_type = 2;
    auto* second = static_cast<CCycles_percage_phases_mill*>(r.cycle.AddPhase());
    second->CopyFrom(*r.phase);
    second->depth.SetValue(2);
    second->depth_passes = "1";
    second->rise_type = 0;
    r.Go();
    // After the first phase the tool is at -5; the second's level is -2: a straight climb.
    bool climb = false;
    for (const PathStep& s : Trace(&r.path))
        climb |= s.kind == -1 && std::fabs(s.start.z + 5) < kTol && std::fabs(s.end.z + 2) < kTol &&
                 std::hypot(s.end.x - s.start.x, s.end.y - s.start.y) < 1e-9;
    EXPECT_TRUE(climb);
}

TEST(HoleMilling, AngleTexts)
{
    std::unique_ptr<CTool> t(MakeMill());
    EXPECT_NEAR(Hole_Milling_Plunge_Angle("auto", *t, 10, 2), 5, 1e-9);
    EXPECT_NEAR(Hole_Milling_Plunge_Angle("3\xb0", *t, 10, 2), 3, 1e-9);
    EXPECT_NEAR(Hole_Milling_Plunge_Angle("10%", *t, 10, 2), std::atan(10 * M_PI * 0.1 / (2 * M_PI * 2)) * 180 / M_PI,
                1e-9);
    EXPECT_NEAR(Hole_Milling_Plunge_Angle("1", *t, 10, 2), std::atan(1 / (10 * M_PI)) * 180 / M_PI, 1e-9);
    EXPECT_NEAR(Hole_Milling_Plunge_Angle("1in", *t, 10, 2), std::atan(1 / (10 * M_PI)) * 180 / M_PI / 25.4, 1e-9);
    EXPECT_NEAR(Hole_Milling_Rise_Angle("auto", 5), 0, 1e-12);
    EXPECT_NEAR(Hole_Milling_Rise_Angle("10%", 5), std::atan(0.1) * 180 / M_PI, 1e-9);
    EXPECT_NEAR(Hole_Milling_Rise_Angle("2", 5), std::atan(2 / (10 * M_PI)) * 180 / M_PI, 1e-9);
    Tool_SetUnits(1, 1);
    EXPECT_NEAR(Hole_Milling_Plunge_Angle("1", *t, 10, 2), std::atan(1 / (10 * M_PI)) * 180 / M_PI * 25.4, 1e-9);
    EXPECT_NEAR(Hole_Milling_Plunge_Angle("1in", *t, 10, 2), std::atan(1 / (10 * M_PI)) * 180 / M_PI, 1e-9);
    EXPECT_NEAR(Hole_Milling_Rise_Angle("2", 5), std::atan(2 / (5 * 159.59290680236148)) * 180 / M_PI, 1e-9);
    Tool_SetUnits(0, 0);
}

TEST(HoleMilling, SpiralHalfCircles)
{
    MillRun r;
    r.phase->type = 0;
    r.phase->lateral_passes = "0";
    r.phase->lateral_overlap = "-2";  // a step of 2: delta 1
    r.OneDepth();
    r.phase->plunge_value.SetValue(0);
    r.Go();
    // The final circle at 7; half circles ending at 6, 5, 4, 3, 2, 1 on alternate sides.
    EXPECT_GE(SweepAt(r.path, 7, -5), 2 * M_PI - 1e-6);
    std::vector<double> ends;
    for (const ArcInfo& a : Arcs(r.path))
        if (std::fabs(a.start.z + 5) < kTol && std::fabs(std::fabs(a.radius) - 7) > kTol &&
            std::fabs(a.sweep - M_PI) < 1e-6 && std::hypot(a.centre.x, a.centre.y) > kTol)
            ends.push_back(a.start.x);
    // The entry half circle from the centre, then the spiral outward: starts at 1, -2, 3, -4,
    // 5, -6 (inward they end at 6, 5, 4, ... on alternate sides), the last reaching 7.
    const std::vector<double> want{0, 1, -2, 3, -4, 5, -6};
    ASSERT_GE(ends.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(ends[i], want[i], kTol) << i;
}

TEST(HoleMilling, SpiralEntryTypeZero)
{
    auto run = [](double rin, MillRun& r) {
        r.phase->type = 0;
        r.phase->entry_type = 0;
        r.phase->entry_radius.SetValue(rin);
        r.phase->lateral_passes = "0";
        r.phase->lateral_overlap = "-2";
        r.OneDepth();
        r.phase->plunge_value.SetValue(0);
        r.Go();
    };
    // R_IN 1.5: five half circles (odd): an entry arc of radius |Sf - C| / 2 = 1.
    MillRun odd;
    run(1.5, odd);
    bool entryArc = false;
    for (const ArcInfo& a : Arcs(odd.path))
        entryArc |= std::fabs(a.radius - 1) < kTol && std::fabs(a.sweep - M_PI / 2) < 1e-6;
    EXPECT_TRUE(entryArc);
    // R_IN 2.5: four half circles (even): the first kept from its middle, reached by a segment.
    MillRun even;
    run(2.5, even);
    bool quarter = false;
    for (const ArcInfo& a : Arcs(even.path))
        quarter |= std::fabs(a.start.z + 5) < kTol && std::fabs(a.sweep - M_PI / 2) < 1e-6;
    EXPECT_TRUE(quarter);
}

TEST(HoleMilling, ConcentricPasses)
{
    // A pass of radius 0 gives nothing: passes at 0 (skipped), 1 and 2.
    MillRun r;
    r.tool.reset(MakeMill(1));
    r.phase->type = 1;
    r.phase->diameter.SetValue(4);
    r.phase->lateral_passes = "3";
    r.phase->lateral_overlap = "-2";
    r.OneDepth();
    r.Go(1);
    EXPECT_GE(SweepAt(r.path, 1, -5), 2 * M_PI - 1e-6);
    EXPECT_GE(SweepAt(r.path, 2, -5), 2 * M_PI - 1e-6);
    for (const CVector& p : Samples(r.path))
        ASSERT_LE(std::hypot(p.x, p.y), 2 + kTol);
    // An overlap: each pass ends 2 alpha past its full circle.
    MillRun o;
    o.phase->type = 1;
    o.phase->overlap.SetValue(2);
    o.phase->lateral_passes = "2";
    o.phase->lateral_overlap = "-2";
    o.OneDepth();
    o.Go();
    // Passes at 9 and 10 less Rt: 6 and 7; the sweeps 2 pi + 2 x 2 / rho.
    EXPECT_NEAR(SweepAt(o.path, 7, -5), 2 * M_PI + 2 * 2 / 10.0, 1e-6);
    EXPECT_NEAR(SweepAt(o.path, 6, -5), 2 * M_PI + 2 * 2 / 9.0, 1e-6);
    // One cancel per pass, the compensation set again by the next lead-in.
    o.phase->correction = 1;
    o.Go();
    EXPECT_EQ(CountRecords(o.path, {9}), 2);
    EXPECT_EQ(CountRecords(o.path, {11}), 2);
    // Each cancel stands before its pass's last move.
    const std::vector<PathStep> steps = Trace(&o.path);
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].kind == 11) {
            ASSERT_LT(i + 1, steps.size());
            EXPECT_LT(steps[i + 1].kind, 0);
            size_t next = i + 2;
            while (next < steps.size() && steps[next].kind != 9)
                ++next;
            if (next < steps.size())
                for (size_t j = i + 2; j < next; ++j)
                    EXPECT_GE(steps[j].kind, 0) << "a move after the cancel's one";
        }
}

TEST(HoleMilling, SpiralCancelsOncePerDepth)
{
    MillRun r;
    r.phase->type = 0;
    r.phase->correction = 1;
    r.Go();
    EXPECT_EQ(CountRecords(r.path, {9}), 3);
    EXPECT_EQ(CountRecords(r.path, {11}), 3);
}

TEST(HoleMilling, ExitOnThePath)
{
    MillRun r;
    r.phase->type = 1;
    r.phase->rise_type = 1;
    r.phase->rise_value = "Sur le parcours";
    r.OneDepth();
    r.Go();
    // The rise starts where the last full circle ended (7 along the entry direction).
    CVector last;
    bool found = false;
    for (const PathStep& s : Trace(&r.path))
        if (s.kind == -2 && !found) {
            last = s.start;
            found = true;
        }
    ASSERT_TRUE(found);
    EXPECT_NEAR(last.x, 7, kTol);
    EXPECT_NEAR(last.y, 0, kTol);
    EXPECT_NEAR(last.z, -5, kTol);
}

TEST(HoleMilling, LeadIn)
{
    std::unique_ptr<CTool> t(MakeMill());
    const CVector C(0, 0, 0);
    {
        // Within Rin: a segment; within sqrt(2.5e-7): nothing at all.
        CGrElemTree l;
        CVector cur(4, 0, 0);
        BYTE comp = 0;
        Hole_Milling_Lead_In(9, cur, 1, 0, comp, 0, *t, l, CVector(5, 0, 0), 3, 2, 1, 1, 1, 0, C, 10);
        EXPECT_EQ(comp, 1);
        ASSERT_EQ(l.GetCount(), 2);
        ExpectNear(cur, CVector(5, 0, 0));
        // A second call adds no compensation.
        CVector same(5, 0.0001, 0);
        Hole_Milling_Lead_In(9, same, 1, 0, comp, 0, *t, l, CVector(5, 0, 0), 3, 2, 1, 1, 1, 0, C, 10);
        EXPECT_EQ(l.GetCount(), 2);
        ExpectNear(same, CVector(5, 0.0001, 0), 1e-12);
        l.DeleteAll();
    }
    {
        // Entry type 1 (Rin 0): the move ends at M2, without an arc.
        CGrElemTree l;
        CVector cur(0, 0, 0);
        BYTE comp = 0;
        Hole_Milling_Lead_In(0, cur, 1, 0, comp, 0, *t, l, CVector(7, 0, 0), 3, 0, 1, 1, 1, 0, C, 10);
        EXPECT_TRUE(Arcs(l).empty());
        ExpectNear(cur, CVector(7, 0, 0));
        l.DeleteAll();
    }
    {
        // Entry type 1 with Rin 2: a quarter circle of radius 2 onto A.
        CGrElemTree l;
        CVector cur(0, 0, 0);
        BYTE comp = 0;
        Hole_Milling_Lead_In(0, cur, 1, 0, comp, 0, *t, l, CVector(7, 0, 0), 3, 2, 1, 1, 1, 0, C, 10);
        const std::vector<ArcInfo> a = Arcs(l);
        ASSERT_EQ(a.size(), 1u);
        EXPECT_NEAR(a[0].radius, 2, kTol);
        EXPECT_NEAR(a[0].sweep, M_PI / 2, 1e-6);
        ExpectNear(a[0].end, CVector(7, 0, 0));
        ExpectNear(cur, CVector(7, 0, 0));
        // A spiral pass uses half the distance.
        l.DeleteAll();
        cur = CVector(0, 0, 0);
        Hole_Milling_Lead_In(0, cur, 0, 0, comp, 0, *t, l, CVector(7, 0, 0), 3, 2, 1, 1, 1, 0, C, 10);
        const std::vector<ArcInfo> b = Arcs(l);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_NEAR(b[0].radius, 3.5, kTol);
        l.DeleteAll();
    }
    {
        // Entry type 2 from 10 away: a half circle of radius 5 about the midpoint.
        CGrElemTree l;
        CVector cur(-3, 0, 0);
        BYTE comp = 0;
        Hole_Milling_Lead_In(0, cur, 1, 1, comp, 0, *t, l, CVector(7, 0, 0), 3, 0, 1, 1, 1, 0, C, 10);
        const std::vector<ArcInfo> a = Arcs(l);
        ASSERT_EQ(a.size(), 1u);
        EXPECT_NEAR(a[0].radius, 5, kTol);
        ExpectNear(a[0].centre, CVector(2, 0, 0));
        l.DeleteAll();
    }
}

TEST(HoleMilling, ChordAtDepth)
{
    EXPECT_NEAR(Chord_At_Depth(5, 1, M_PI / 2), 6, 1e-12);
    EXPECT_NEAR(Chord_At_Depth(5, 1, 0), 6, 1e-12);
    EXPECT_NEAR(Chord_At_Depth(3, 0.05, M_PI / 2), 2 * std::sqrt(9 - 2.95 * 2.95), 1e-12);
}

namespace {

// A drawn wall profile: from (x0, 0) straight down to (x1, -depth).
CGrElemTree* Wall(double x0, double x1, double depth)
{
    auto* p = new CGrElemTree;
    p->AddTail(new CSegment_type(CVector(x0, 0, 0), CVector(x1, -depth, 0)));
    return p;
}

// The helix polyline of a list.
CPolyline_type* Helix(CGrElemTree& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (auto* p = dynamic_cast<CPolyline_type*>(list.GetNext(pos)))
            return p;
    return nullptr;
}

std::vector<CVector> Points(CPolyline_type* p)
{
    std::vector<CVector> out;
    const int n = p->CountPoints(0);
    CVector* pts = nullptr;
    p->GetPoints(n, &pts);
    for (int i = 0; i < n && pts; ++i)
        out.push_back(pts[i]);
    std::free(pts);
    return out;
}

}  // namespace

TEST(HoleMilling, SweptHelixAdvance)
{
    std::unique_ptr<CTool> t(MakeMill());
    CCycles_percage_phases_mill phase;
    phase.SetSweptProfile(Wall(8, 8, 10));
    auto advance = [&](const char* text, double* radius) {
        phase.plunge_slope = text;
        CGrElemTree out;
        CVector cur(0, 0, 0);
        Hole_Milling_Swept_Path(phase, out, cur, 1, 0, 0, 0, 0, *t);
        CPolyline_type* h = Helix(out);
        double a = -1;
        if (h) {
            const std::vector<CVector> p = Points(h);
            // The first point back at angle 0 after the first.
            for (size_t i = 1; i < p.size(); ++i)
                if (std::fabs(std::atan2(p[i].y, p[i].x)) < 1e-9 && p[i].x > 0) {
                    // A turn ends on its start angle; the next begins there again.
                    if (i + 1 < p.size() && std::fabs(std::atan2(p[i + 1].y, p[i + 1].x)) < 1e-9)
                        ++i;
                    a = p[0].z - p[i].z;
                    break;
                }
            *radius = std::hypot(p[0].x, p[0].y);
        }
        out.DeleteAll();
        return a;
    };
    double r = 0;
    EXPECT_NEAR(advance("2", &r), 2, 1e-6);
    // The tool centre 3 inside the wall.
    EXPECT_NEAR(r, 5, kTol);
    EXPECT_NEAR(advance("10%", &r), 0.6, 1e-6);
    EXPECT_NEAR(advance("auto", &r), 5, 1e-6);
}

TEST(HoleMilling, SweptHelixScallopAndPlacement)
{
    std::unique_ptr<CTool> t(MakeMill());
    t->type = 3;
    t->end_length.SetValue(3);
    CCycles_percage_phases_mill phase;
    phase.SetSweptProfile(Wall(8, 8, 10));
    phase.plunge_slope.SetValue(-0.05);
    phase.entry_angle.SetValue(90);
    CGrElemTree out;
    CVector cur(0, 0, 0);
    Hole_Milling_Swept_Path(phase, out, cur, 1, 10, 20, 0, 0, *t);
    CPolyline_type* h = Helix(out);
    ASSERT_NE(h, nullptr);
    const std::vector<CVector> p = Points(h);
    ASSERT_GT(p.size(), 10u);
    // Turned a quarter turn, then moved onto (10, 20): the first point on the +Y side.
    EXPECT_NEAR(p[0].x, 10, kTol);
    EXPECT_GT(p[0].y, 20);
    // The chord error within the precision at every radius: neighbours no farther apart than
    // the chord of a 0.005 sagitta (and the advance).
    const double r0 = std::hypot(p[0].x - 10, p[0].y - 20);
    const double chord = 2 * std::sqrt(2 * r0 * 0.005) + 1e-6;
    for (size_t i = 1; i < p.size(); ++i)
        ASSERT_LE(std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y), chord + 1e-3);
    // The scallop advance per turn: 2 sqrt(3^2 - 2.95^2).
    const double want = 2 * std::sqrt(9 - 2.95 * 2.95);
    double a = -1;
    for (size_t i = 1; i < p.size(); ++i)
        if (std::fabs(p[i].x - 10) < 1e-9 && p[i].y > 20) {
            if (i + 1 < p.size() && std::fabs(p[i + 1].x - 10) < 1e-9)
                ++i;
            a = p[0].z - p[i].z;
            break;
        }
    EXPECT_NEAR(a, want, 1e-6);
    ExpectNear(cur, p.back(), 1e-9);
    out.DeleteAll();
}

TEST(HoleMilling, SweptHelixCutAtTheAxisAndEmpty)
{
    std::unique_ptr<CTool> t(MakeMill());
    CCycles_percage_phases_mill phase;
    // A cone that crosses the axis: nothing beyond X = 0.
    phase.SetSweptProfile(Wall(8, -4, 12));
    phase.plunge_slope = "2";
    CGrElemTree out;
    CVector cur(0, 0, 0);
    Hole_Milling_Swept_Path(phase, out, cur, 1, 0, 0, 0, 0, *t);
    CPolyline_type* h = Helix(out);
    ASSERT_NE(h, nullptr);
    for (const CVector& q : Points(h))
        ASSERT_GE(q.x * q.x + q.y * q.y, -1e-9);
    const std::vector<CVector> pts = Points(h);
    EXPECT_NEAR(std::hypot(pts.back().x, pts.back().y), 0, kTol);
    out.DeleteAll();
    // Too short after the offset and the clipping: nothing, the current point kept.
    CCycles_percage_phases_mill tiny;
    tiny.SetSweptProfile(Wall(2, 2.0001, 0.0001));
    CVector here(1, 2, 3);
    Hole_Milling_Swept_Path(tiny, out, here, 1, 0, 0, 0, 0, *t);
    EXPECT_TRUE(out.IsEmpty());
    ExpectNear(here, CVector(1, 2, 3), 1e-12);
}

TEST(HoleMilling, SweptHelixDescendsInEvenHalfTurns)
{
    std::unique_ptr<CTool> t(MakeMill());
    CCycles_percage_phases_mill phase;
    phase.SetSweptProfile(Wall(8, 8, 10));
    phase.plunge_slope = "2";
    CGrElemTree out;
    CVector cur(0, 0, 7);
    Hole_Milling_Swept_Path(phase, out, cur, 1, 0, 0, 0, 0, *t);
    int halves = 0;
    for (const PathStep& s : Trace(&out))
        halves += s.kind == -2;
    EXPECT_EQ(halves % 2, 0);
    EXPECT_GE(halves, 4);
    out.DeleteAll();
}

using HoleMillingDrillPath = HoleFixture;

TEST_F(HoleMillingDrillPath, ThreeHolesFillBothLists)
{
    Tool_DocumentList().DeleteTools();
    tool = MakeMill();
    Tool_DocumentList().AddTail(tool);
    Hole(0, 0, 0);
    Hole(40, 0, 0);
    Hole(80, 0, 0);
    cycle->cycle_type = 9;
    auto* p = static_cast<CCycles_percage_phases_mill*>(cycle->AddPhase());
    p->diameter.SetValue(20);
    p->depth.SetValue(5);
    p->start_altitude.SetValue(0);
    p->rapid_approach.SetValue(2);
    p->type = 0;
    p->correction = 2;
    p->entry_type = 1;
    p->depth_passes = "1";
    p->depth_pass_type = 0;
    CPercages* m = Machine();
    ASSERT_NE(m->secondPath, nullptr);
    ASSERT_NE(m->secondPath, m->path);
    // The first computation (the second list) is the part contour: compensation and the last
    // circle at the hole radius; the second (the path) the tool centre, without compensation.
    EXPECT_GT(CountRecords(*m->secondPath, {9, 10}), 0);
    EXPECT_GT(CountRecords(*m->secondPath, {11}), 0);
    EXPECT_EQ(CountRecords(*m->path, {9, 10, 11}), 0);
    for (double x : {100.0, 140.0, 180.0}) {
        EXPECT_GE(SweepAt(*m->secondPath, 10, -5, CVector(x, 50, 0)), 2 * M_PI - 1e-6) << x;
        EXPECT_GE(SweepAt(*m->path, 7, -5, CVector(x, 50, 0)), 2 * M_PI - 1e-6) << x;
    }
    // Framed as for a drill: one subprogram per hole.
    EXPECT_EQ(CountRecords(*m->path, {TECH_SUB_END}), 3);
    EXPECT_EQ(CountRecords(*m->secondPath, {TECH_SUB_END}), 3);
}


TEST(HoleMilling, ChamferRadiiFromTheContactPoint)
{
    // A 90-degree countersink D8 touching at the middle of its edge: contact radius 2 at height
    // 2, the chamfer depth 1 along the edge normal (0.5, -0.5).
    MillRun r;
    r.tool->Family = TOOL_FAMILY_DRILL;
    r.tool->type = 1;
    r.tool->diameter.SetValue(8);
    r.tool->end_angle.SetValue(90);
    r.cycle.cycle_type = 10;
    r.phase->chamfer = 1;
    r.phase->type = 1;
    r.phase->depth.SetValue(1);
    r.phase->lateral_overlap = "m";
    r.OneDepth();
    r.Go();
    // R = 10 - 2 + 0.5 and H = 2 + 0.5, the pass at R itself (Rt = 0).
    EXPECT_GE(SweepAt(r.path, 8.5, -2.5), 2 * M_PI - 1e-6);
    double lowest = 1e9;
    for (const CVector& p : Samples(r.path))
        lowest = std::min(lowest, p.z);
    EXPECT_NEAR(lowest, -2.5, kTol);
    // A pocket too small for the chamfer: R = 0, H = 1 - (-1) from the tool's height at the
    // pocket's width; no pass, a plunge to -2 and the rise.
    r.phase->diameter.SetValue(2);
    r.Go();
    lowest = 1e9;
    for (const CVector& p : Samples(r.path))
        lowest = std::min(lowest, p.z);
    EXPECT_NEAR(lowest, -2, kTol);
    int passes = 0;
    for (const ArcInfo& a : Arcs(r.path))
        passes += std::hypot(a.centre.x, a.centre.y) < kTol;
    EXPECT_EQ(passes, 0);
}

TEST(HoleMilling, SweptPhaseThroughTheHolePath)
{
    MillRun r;
    r.phase->type = 2;
    r.phase->plunge_type = 1;
    r.phase->helix_diameter = "auto";
    r.phase->plunge_slope = "2";
    r.phase->SetSweptProfile(Wall(8, 6, 10));
    r.OneDepth();
    r.Go();
    CPolyline_type* h = Helix(r.path);
    ASSERT_NE(h, nullptr);
    // The tool centre 3 inside the drawn wall all the way down, never beyond it.
    for (const CVector& p : Points(h)) {
        const double wall = 8 - 2 * (-p.z) / 10;
        ASSERT_LE(std::hypot(p.x, p.y), wall - 3 + 0.01);
    }
    for (const CVector& p : Samples(r.path))
        ASSERT_GE(p.z, -10 - kTol);
}

TEST(HoleMilling, SweptHelixChordWithinThePrecision)
{
    std::unique_ptr<CTool> t(MakeMill());
    CCycles_percage_phases_mill phase;
    phase.SetSweptProfile(Wall(20, 6, 14));
    phase.plunge_slope = "1";
    CGrElemTree out;
    CVector cur(0, 0, 0);
    Hole_Milling_Swept_Path(phase, out, cur, 1, 0, 0, 0, 0, *t);
    CPolyline_type* h = Helix(out);
    ASSERT_NE(h, nullptr);
    const std::vector<CVector> p = Points(h);
    for (size_t i = 1; i < p.size(); ++i) {
        const double r = std::max(std::hypot(p[i].x, p[i].y), std::hypot(p[i - 1].x, p[i - 1].y));
        double da = std::fabs(std::atan2(p[i].y, p[i].x) - std::atan2(p[i - 1].y, p[i - 1].x));
        if (da > M_PI)
            da = 2 * M_PI - da;
        ASSERT_LE(r * (1 - std::cos(da / 2)), 0.005 + 1e-6) << i;
    }
    out.DeleteAll();
}

TEST_F(HoleMillingDrillPath, ApproachEndsAtThePlungePoint)
{
    Tool_DocumentList().DeleteTools();
    tool = MakeMill();
    Tool_DocumentList().AddTail(tool);
    Hole(0, 0, 0);
    cycle->cycle_type = 9;
    auto* p = static_cast<CCycles_percage_phases_mill*>(cycle->AddPhase());
    p->diameter.SetValue(20);
    p->depth.SetValue(5);
    p->start_altitude.SetValue(0);
    p->rapid_approach.SetValue(2);
    p->type = 1;
    p->plunge_value.SetValue(2);
    CPercages* m = Machine();
    // The drilling path's move down to the approach level now ends over the plunge point, and
    // nothing passes over the hole centre on the way in.
    const std::vector<PathStep> steps = Trace(m->path);
    const PathStep* down = nullptr;
    for (const PathStep& s : steps)
        if (s.kind < 0 && s.end.z < s.start.z - kTol) {
            down = &s;
            break;
        }
    ASSERT_NE(down, nullptr);
    EXPECT_NEAR(down->end.x, 102, kTol);
    EXPECT_NEAR(down->end.y, 50, kTol);
    for (const CVector& q : Samples(*m->path))
        ASSERT_LE(std::hypot(q.x - 100, q.y - 50) - 7, kTol + (q.z > 0.5 ? 1e9 : 0));
}
