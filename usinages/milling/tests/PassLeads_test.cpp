// Lead-ins and lead-outs of chains and contour passes, the opening of closed passes and the
// proposed plunge and retract points.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/Arc_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PassLeads.h"
#include "milling/PathContext.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"
#include "ChainTestUtil.h"
#include "PathTestUtil.h"

using path_test::Describe;

namespace {

// The chain (0,0,z0)-(10,0,z1)-(10,10,z1).
void Chain(CGrElemTree& t, double z0 = 0.0, double z1 = 0.0)
{
    t.AddTail(new CSegment_type(CVector(0, 0, z0), CVector(10, 0, z1)));
    t.AddTail(new CSegment_type(CVector(10, 0, z1), CVector(10, 10, z1)));
}

std::vector<CGeometrie*> Moves(const CGraphicElemList& l)
{
    std::vector<CGeometrie*> v;
    for (POSITION p = l.GetHeadPosition(); p;) {
        CGraphicElem* e = l.GetNext(p);
        if (e->IsContourElement())
            v.push_back(static_cast<CGeometrie*>(e));
    }
    return v;
}

CArc_type* ArcOf(const CGraphicElemList& l)
{
    for (CGeometrie* g : Moves(l))
        if (g->GetType() == 3)
            return static_cast<CArc_type*>(g);
    return nullptr;
}

// The angle swept by the arc about its centre.
double Sweep(CArc_type& a)
{
    const CVector c = a.GetCentre();
    const CVector u = Elem_StartPoint(a) - c, v = Elem_EndPoint(a) - c;
    return std::acos(std::max(-1.0, std::min(1.0, u.Dot(v) / (u.Length() * v.Length()))));
}

int CountKind(const CGraphicElemList& l, int kind)
{
    int n = 0;
    for (POSITION p = l.GetHeadPosition(); p;) {
        CGraphicElem* e = l.GetNext(p);
        n += e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == kind;
    }
    return n;
}

}  // namespace

TEST(PathLeadIn3D, PerpendicularStraightAndShift)
{
    IntersectionsScope intersections;
    // Off the normal through the start: to the foot, then along the normal to the start.
    OwnedTree t;
    Chain(t);
    EXPECT_EQ(Path_Lead_In_3D(t, 1, LEAD_PERPENDICULAR, 0, 0, 0, CVector(-5, 3, 9), 800), 1);
    EXPECT_EQ(Describe(t), "F800 S(-5,3,0)-(0,3,0) S(0,3,0)-(0,0,0) S(0,0,0)-(10,0,0) S(10,0,0)-(10,10,0)");
    // On the normal: the one segment; the other side puts the normal the other way.
    OwnedTree u;
    Chain(u);
    Path_Lead_In_3D(u, -1, LEAD_PERPENDICULAR, 0, 0, 0, CVector(0, -4, 0), 800);
    EXPECT_EQ(Describe(u), "F800 S(0,-4,0)-(0,0,0) S(0,0,0)-(10,0,0) S(10,0,0)-(10,10,0)");
    // At the start itself: nothing, not even a feed.
    OwnedTree v;
    Chain(v);
    Path_Lead_In_3D(v, 1, LEAD_PERPENDICULAR, 0, 0, 0, CVector(0, 0, 0), 800);
    EXPECT_EQ(Describe(v), "S(0,0,0)-(10,0,0) S(10,0,0)-(10,10,0)");
    // A shift of 2 lengthens the first segment to 12; on a slope the lead lies at the height
    // of the shifted start.
    OwnedTree w;
    Chain(w, -2.0, 0.0);
    Path_Lead_In_3D(w, 1, LEAD_PERPENDICULAR, 2, 0, 0, CVector(-2, 5, 0), 800);
    const std::vector<CGeometrie*> m = Moves(w);
    ASSERT_GE(m.size(), 3u);
    CGeometrie* first = m[m.size() - 2];
    EXPECT_NEAR(first->GetLength(), std::hypot(10.0, 2.0) + 2.0, 1e-9);
    const double z = Elem_StartPoint(*first).z;
    EXPECT_NEAR(z, -2.0 - 2.0 * 2.0 / std::hypot(10.0, 2.0), 1e-9);
    for (size_t i = 0; i + 2 < m.size(); ++i) {
        EXPECT_NEAR(Elem_StartPoint(*m[i]).z, z, 1e-9);
        EXPECT_NEAR(Elem_EndPoint(*m[i]).z, z, 1e-9);
    }
    // Nothing but records: 0.
    OwnedTree r;
    r.AddTail(path_test::Rec(0, 100));
    EXPECT_EQ(Path_Lead_In_3D(r, 1, 0, 0, 0, 0, CVector(0, 0, 0), 800), 0);
    OwnedTree empty;
    EXPECT_EQ(Path_Lead_In_3D(empty, 1, 0, 0, 0, 0, CVector(0, 0, 0), 800), 1);
}

TEST(PathLeadIn3D, EntryArcEndsTangentiallyAtTheStart)
{
    IntersectionsScope intersections;
    // Radius 5, corrector distance 3, the plunge point 20 mm off: a straight move, a tangent
    // move and an arc of at most a quarter turn.
    OwnedTree t;
    Chain(t);
    const CVector P(-14, 14, 0);
    ASSERT_EQ(Path_Lead_In_3D(t, 1, LEAD_PERPENDICULAR, 0, 3, 5, P, 800), 1);
    const std::vector<CGeometrie*> m = Moves(t);
    ASSERT_EQ(m.size(), 5u);
    ASSERT_EQ(m[2]->GetType(), 3);
    CArc_type& arc = *static_cast<CArc_type*>(m[2]);
    const CVector C = arc.GetCentre();
    EXPECT_NEAR(C.Dist(CVector(0, 5, 0)), 0, 1e-9);
    EXPECT_NEAR(std::fabs(arc.GetRadius()), 5, 1e-9);
    EXPECT_NEAR(Elem_EndPoint(arc).Dist(CVector(0, 0, 0)), 0, 1e-9);
    CVector d(0, 0, 0);
    arc.GetEndDirection(d.x, d.y, d.z);
    EXPECT_NEAR(d.x, 1.0, 1e-9);  // runs on along the first element
    EXPECT_LE(Sweep(arc), M_PI / 2 + 1e-9);
    // P -> K (the corrector distance back along the start's line), K -> M tangent at M.
    EXPECT_EQ(Describe(m[0]), "S(-14,14,0)-(-17,14,0)");
    const CVector K = Elem_EndPoint(*m[0]), M = Elem_StartPoint(arc);
    EXPECT_NEAR(Elem_StartPoint(*m[1]).Dist(K), 0, 1e-9);
    EXPECT_NEAR(Elem_EndPoint(*m[1]).Dist(M), 0, 1e-9);
    EXPECT_NEAR((M - C).Dot(M - K), 0.0, 1e-6);
    EXPECT_EQ(Describe(t.GetHead()), "F800");

    // A plunge point inside the entry circle: the arc starts a quarter turn before the start.
    OwnedTree u;
    Chain(u);
    Path_Lead_In_3D(u, 1, LEAD_PERPENDICULAR, 0, 0, 5, CVector(0.5, 4, 0), 800);
    CArc_type* a = ArcOf(u);
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(Elem_StartPoint(*a).Dist(CVector(-5, 5, 0)), 0, 1e-9);
    EXPECT_NEAR(Sweep(*a), M_PI / 2, 1e-9);
}

// A spline end is lengthened or shortened by the shift as a length; the cubic of four
// evenly spaced poles on a line runs at an even speed, so its polynomial continuation is that
// line and the lengths are exact.
TEST(PathLeads3D, SplineShiftIsALength)
{
    IntersectionsScope intersections;
    const CVector poles[4] = {CVector(0, 0, 0), CVector(10.0 / 3, 0, 0), CVector(20.0 / 3, 0, 0),
                              CVector(10, 0, 0)};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    auto chain = [&](OwnedTree& t) {
        t.AddTail(new CSpline_type(poles, 4, knots, 3, 0.0, 1.0));
        t.AddTail(new CSegment_type(CVector(10, 0, 0), CVector(10, 10, 0)));
    };
    CTool tool;
    for (double a : {2.0, -2.0}) {
        SCOPED_TRACE(a);
        OwnedTree in;
        chain(in);
        Path_Lead_In_3D(in, 1, LEAD_PERPENDICULAR, a, 0, 0, CVector(-a, 5, 0), 800);
        CGeometrie* s = nullptr;
        for (CGeometrie* g : Moves(in))
            if (dynamic_cast<CSpline_type*>(g))
                s = g;
        ASSERT_TRUE(s);
        EXPECT_NEAR(s->GetLength(), 10.0 + a, 1e-6);
        EXPECT_NEAR(Elem_StartPoint(*s).x, -a, 1e-6);
        EXPECT_NEAR(Elem_EndPoint(*s).x, 10.0, 1e-6);

        OwnedTree out;
        out.AddTail(new CSegment_type(CVector(0, 10, 0), CVector(0, 0, 0)));
        out.AddTail(new CSpline_type(poles, 4, knots, 3, 0.0, 1.0));
        Path_Lead_Out_3D(out, 1, LEAD_PERPENDICULAR, 0, tool, a, 0, 0, CVector(10 + a, -5, 0), 900);
        s = nullptr;
        for (CGeometrie* g : Moves(out))
            if (dynamic_cast<CSpline_type*>(g))
                s = g;
        ASSERT_TRUE(s);
        EXPECT_NEAR(s->GetLength(), 10.0 + a, 1e-6);
        EXPECT_NEAR(Elem_StartPoint(*s).x, 0.0, 1e-6);
        EXPECT_NEAR(Elem_EndPoint(*s).x, 10.0 + a, 1e-6);
    }
}

TEST(PathLeadOut3D, CompensationCancelAndExitArc)
{
    IntersectionsScope intersections;
    CTool tool;
    tool.cor_radius.SetValue(7);
    // Straight out along the normal: no cancel without compensation.
    OwnedTree t;
    Chain(t);
    EXPECT_EQ(Path_Lead_Out_3D(t, 1, LEAD_PERPENDICULAR, 0, tool, 0, 0, 0, CVector(6, 10, 0), 900), 1);
    EXPECT_EQ(Describe(t), "S(0,0,0)-(10,0,0) S(10,0,0)-(10,10,0) F900 S(10,10,0)-(6,10,0)");
    // With compensation exactly one cancel, behind the move that leaves the contour.
    OwnedTree u;
    Chain(u);
    Path_Lead_Out_3D(u, 1, LEAD_PERPENDICULAR, 1, tool, 0, 0, 0, CVector(6, 10, 0), 900);
    EXPECT_EQ(Describe(u), "S(0,0,0)-(10,0,0) S(10,0,0)-(10,10,0) F900 S(10,10,0)-(6,10,0) K11:7");
    // Exit arc of radius 3 leaving tangentially, then out to the point; one cancel.
    OwnedTree v;
    Chain(v);
    Path_Lead_Out_3D(v, 1, LEAD_PERPENDICULAR, 2, tool, 0, 0, 3, CVector(0, 20, 0), 900);
    EXPECT_EQ(CountKind(v, TECH_CUTCOM_OFF), 1);
    CArc_type* a = ArcOf(v);
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(Elem_StartPoint(*a).Dist(CVector(10, 10, 0)), 0, 1e-9);
    EXPECT_NEAR(a->GetCentre().Dist(CVector(7, 10, 0)), 0, 1e-9);
    CVector d(0, 0, 0);
    a->GetStartDirection(d.x, d.y, d.z);
    EXPECT_NEAR(d.y, -1.0, 1e-9);  // pointing out of the arc: back along the contour
    EXPECT_NEAR(Elem_EndPoint(*Moves(v).back()).Dist(CVector(0, 20, 0)), 0, 1e-9);
    OwnedTree empty;
    EXPECT_EQ(Path_Lead_Out_3D(empty, 1, 0, 0, tool, 0, 0, 0, CVector(0, 0, 0), 900), 0);
}

namespace {

// The square 0..10 with a rounding arc (corner flag 2) at the corner (10, 0).
void RoundedSquare(CGrElemTree& t)
{
    t.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(9, 0, 0)));
    CArc_type* arc = new CArc_type(CVector(9, 0, 0), CVector(10, 1, 0), 1, CVector(9, 1, 0));
    arc->SetFilletMark(2);
    t.AddTail(arc);
    t.AddTail(new CSegment_type(CVector(10, 1, 0), CVector(10, 10, 0)));
    t.AddTail(new CSegment_type(CVector(10, 10, 0), CVector(0, 10, 0)));
    t.AddTail(new CSegment_type(CVector(0, 10, 0), CVector(0, 0, 0)));
}

}  // namespace

TEST(ContourOpenAt, StartsBesideRoundingArcsAndRunsOnceRound)
{
    IntersectionsScope intersections;
    // At the rounded corner: the pass starts on the next side and ends on the arc.
    OwnedTree t;
    RoundedSquare(t);
    Contour_Open_At(t, CVector(10, 0, 0), CVector(10, 0, 0));
    EXPECT_EQ(Describe(t.GetHead()), "S(10,1,0)-(10,10,0)");
    EXPECT_EQ(t.GetCount(), 5);
    EXPECT_NEAR(Elem_EndPoint(*static_cast<CGeometrie*>(t.GetTail())).Dist(CVector(10, 1, 0)), 0, 1e-9);
    // A and B equal in the middle of a side: once round, the side's two halves at both ends.
    OwnedTree u;
    RoundedSquare(u);
    Contour_Open_At(u, CVector(5, -1, 0), CVector(5, -1, 0));
    EXPECT_EQ(u.GetCount(), 6);
    EXPECT_EQ(Describe(u.GetHead()), "S(5,0,0)-(9,0,0)");
    EXPECT_EQ(Describe(u.GetTail()), "S(0,0,0)-(5,0,0)");
    // From A to B: the elements between them only.
    OwnedTree v;
    RoundedSquare(v);
    Contour_Open_At(v, CVector(5, 0, 0), CVector(5, 10, 0));
    EXPECT_EQ(Describe(v), "S(5,0,0)-(9,0,0) A(9,0,0)-(10,1,0) S(10,1,0)-(10,10,0) S(10,10,0)-(5,10,0)");
}

namespace {

struct PassLeadsTest : ::testing::Test {
    IntersectionsScope intersections;
    CCycles_fraisage cycle{nullptr, CCycles_fraisage::CONTEXT_POCKET, nullptr, 0, 0};
    CTool tool;
    CPathContext c;
    PassLeadsTest()
    {
        c.cycle = &cycle;
        c.tool = &tool;
        tool.cor_radius.SetValue(4);
        c.feeds[FEED_APPROACH] = 800;
        c.feeds[FEED_RETRACT] = 900;
        c.approachPoint = CVector(0, 0, 0);
        c.retractPoint = CVector(10, 10, 0);
    }
};

}  // namespace

TEST_F(PassLeadsTest, LeadInBracketsItsMovesOnly)
{
    OwnedTree t;
    Chain(t);
    ASSERT_TRUE(Pass_Add_Lead_In(t, c, 1, 0.0));
    EXPECT_EQ(Describe(t), "S(0,0,0)-(10,0,0) S(10,0,0)-(10,10,0)");
    // With moves: 29, the approach feed, the moves, 30, the first element.
    OwnedTree u;
    Chain(u);
    c.approachPoint = CVector(-5, 3, 0);
    ASSERT_TRUE(Pass_Add_Lead_In(u, c, 1, 0.0));
    EXPECT_EQ(Describe(u), "K29:0 F800 S(-5,3,0)-(0,3,0) S(0,3,0)-(0,0,0) K30:0 S(0,0,0)-(10,0,0) S(10,0,0)-(10,10,0)");
    // The shift moves the start along the first element.
    OwnedTree v;
    Chain(v);
    c.approachPoint = CVector(-2, 0, 0);
    ASSERT_TRUE(Pass_Add_Lead_In(v, c, 1, 2.0));
    EXPECT_EQ(Describe(v), "S(-2,0,0)-(10,0,0) S(10,0,0)-(10,10,0)");
    OwnedTree r;
    r.AddTail(path_test::Rec(0, 100));
    EXPECT_FALSE(Pass_Add_Lead_In(r, c, 1, 0.0));
}

TEST_F(PassLeadsTest, LeadOutAlwaysBracketedAndCancelledByTheSetting)
{
    OwnedTree t;
    Chain(t);
    cycle.corrector = 0;
    ASSERT_TRUE(Pass_Add_Lead_Out(t, c, 1, 0.0));
    EXPECT_EQ(Describe(t), "S(0,0,0)-(10,0,0) S(10,0,0)-(10,10,0) K31:0 K32:0");
    OwnedTree u;
    Chain(u);
    cycle.corrector = 1;
    ASSERT_TRUE(Pass_Add_Lead_Out(u, c, 1, 0.0));
    EXPECT_EQ(Describe(u), "S(0,0,0)-(10,0,0) S(10,0,0)-(10,10,0) K31:0 K11:4 K32:0");
    // A shift of -10 removes the last side: the lead-out starts from the one before.
    OwnedTree v;
    Chain(v);
    cycle.corrector = 0;
    c.retractPoint = CVector(10, 4, 0);
    ASSERT_TRUE(Pass_Add_Lead_Out(v, c, 1, -10.0));
    EXPECT_EQ(Describe(v), "S(0,0,0)-(10,0,0) K31:0 F900 S(10,0,0)-(10,4,0) K32:0");
    OwnedTree empty;
    EXPECT_FALSE(Pass_Add_Lead_Out(empty, c, 1, 0.0));
}

TEST(PassApproachPoint, AlongTheNormalOrBeside)
{
    IntersectionsScope intersections;
    OwnedTree pass;
    Chain(pass);
    CGrElemTreeList others;
    OwnedTree wall;
    wall.AddTail(new CSegment_type(CVector(-10, -5, 0), CVector(10, -5, 0)));
    wall.AddTail(new CSegment_type(CVector(3, -1, 0), CVector(3, -2, 0)));
    others.AddTail(&wall);
    // Mode 1: the normal through the start meets the wall 5 away: within 6 taken, beyond 4
    // the nearest point of the other chains instead.
    CVector p(99, 99, 0);
    Pass_Approach_Point(1, pass, &p, others, 1, 6, 0);
    EXPECT_NEAR(p.Dist(CVector(0, -5, 0)), 0, 1e-9);
    Pass_Approach_Point(1, pass, &p, others, 1, 4, 0);
    EXPECT_NEAR(p.Dist(CVector(3, -1, 0)), 0, 1e-9);
    // Without other chains the point stays.
    CGrElemTreeList none;
    p = CVector(99, 99, 0);
    Pass_Approach_Point(1, pass, &p, none, 1, 4, 0);
    EXPECT_NEAR(p.Dist(CVector(99, 99, 0)), 0, 1e-9);
    // Mode 2: 2 before the start, 3 to the right of the travel (left for a negative side).
    Pass_Approach_Point(2, pass, &p, none, 1, 3, 2);
    EXPECT_NEAR(p.Dist(CVector(-2, -3, 0)), 0, 1e-9);
    Pass_Approach_Point(2, pass, &p, none, -1, 3, 2);
    EXPECT_NEAR(p.Dist(CVector(-2, 3, 0)), 0, 1e-9);
    // The retract point: 2 beyond the end, 3 to the right.
    Pass_Retract_Point(2, pass, &p, none, 1, 3, 2);
    EXPECT_NEAR(p.Dist(CVector(13, 12, 0)), 0, 1e-9);
    others.RemoveAll();
}
