/*
 * Compares the segments and arcs that the tool profile functions put into a CGrElemTree with
 * numbers worked out by hand. ElemsProfile flattens a tree into plain records and ExpectChain
 * checks them one by one, so the order and direction of the elements count as well as their shape.
 * The builder tests look at whole outlines in the XZ plane; the contact tests look at the piece
 * between a cut and the tip, in XY. Tool units are global state, so the inch test puts them back
 * when it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ToolTestUtil.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "tools/ToolProfile.h"

namespace {

// One element: 'S' or 'A', its start, its middle (arcs) and its end.
struct Elem {
    char kind;
    CVector s, m, e;
};

std::vector<Elem> ElemsProfile(CGrElemTree& tree)
{
    std::vector<Elem> out;
    for (POSITION pos = tree.GetHeadPosition(); pos;) {
        // The cast is unchecked, so the tree may hold nothing but CGeometrie elements.
        auto* g = static_cast<CGeometrie*>(tree.GetNext(pos));
        Elem e;
        // Type 3 counts as an arc and every other type as a segment, so an unexpected element is
        // reported as 'S'.
        e.kind = g->GetType() == 3 ? 'A' : 'S';
        g->GetStartPoint(e.s.x, e.s.y, e.s.z);
        g->GetEndPoint(e.e.x, e.e.y, e.e.z);
        g->GetPointAt(0.5, &e.m);
        out.push_back(e);
    }
    return out;
}

void ExpectPoint(const CVector& p, double x, double y, double z, const std::string& what)
{
    // The tolerance of 0.001 lets the tables give rounded values, such as 3.586 for 5 - 2 * cos 45
    // = 3.58579.
    EXPECT_NEAR(p.x, x, 0.001) << what;
    EXPECT_NEAR(p.y, y, 0.001) << what;
    EXPECT_NEAR(p.z, z, 0.001) << what;
}

struct Expected {
    char kind;
    double s[3], m[3], e[3];
};

void ExpectChain(CGrElemTree& tree, const std::vector<Expected>& want, const std::string& name)
{
    const std::vector<Elem> got = ElemsProfile(tree);
    // Guards the indexing below. A fatal assertion leaves only this helper, so the calling test
    // still runs on to its DeleteAll.
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
        const std::string what = name + " #" + std::to_string(i);
        EXPECT_EQ(got[i].kind, want[i].kind) << what;
        ExpectPoint(got[i].s, want[i].s[0], want[i].s[1], want[i].s[2], what + " start");
        ExpectPoint(got[i].e, want[i].e[0], want[i].e[1], want[i].e[2], what + " end");
        // The two ends don't tell which way an arc bulges, so its middle is compared too. For
        // segments the middle is left empty in the table and ignored.
        if (want[i].kind == 'A')
            ExpectPoint(got[i].m, want[i].m[0], want[i].m[1], want[i].m[2], what + " middle");
    }
}

TEST(ToolProfileBuilders, PartExamples)
{
    {
        CTool cone;
        // With a tip diameter of 0 there is no flat at the bottom: the slope starts on the axis
        // and reaches x = 10 * tan 45 = 10 at height 10.
        MakeTool(cone, 1, 4, 0, 0, 10, 45, 30);
        CGrElemTree out;
        Tool_Profile_Conical(cone, out);
        ExpectChain(out,
                    {{'S', {0, 0, 0}, {}, {10, 0, 10}}, {'S', {10, 0, 10}, {}, {10, 0, 30}},
                     {'S', {10, 0, 30}, {}, {0, 0, 30}}},
                    "conical");
        out.DeleteAll();
    }
    {
        CTool rounding;
        // The flat ends at 6 / 2 = 3. The arc of radius 2 is centred on (5, 0, 0), outside the
        // flat, so it is hollow and its middle is (5 - 1.414, 0, 1.414).
        MakeTool(rounding, 1, 6, 6, 2, 0, 0, 20);
        CGrElemTree out;
        Tool_Profile_Radius(rounding, out);
        ExpectChain(out,
                    {{'S', {0, 0, 0}, {}, {3, 0, 0}},
                     {'A', {3, 0, 0}, {3.586, 0, 1.414}, {5, 0, 2}},
                     {'S', {5, 0, 2}, {}, {5, 0, 20}},
                     {'S', {5, 0, 20}, {}, {0, 0, 20}}},
                    "rounding");
        out.DeleteAll();
    }
    {
        CTool disc;
        // Outer radius 50 / 2 = 25, inner radius 20 / 2 = 10. This chain is open: it neither
        // starts nor ends on the axis.
        MakeTool(disc, 1, 5, 50, 20, 6, 0, 40);
        CGrElemTree out;
        Tool_Profile_SideFace(disc, out);
        ExpectChain(out,
                    {{'S', {25, 0, 0}, {}, {25, 0, 6}}, {'S', {25, 0, 6}, {}, {10, 0, 6}},
                     {'S', {10, 0, 6}, {}, {10, 0, 40}}},
                    "side and face");
        out.DeleteAll();
    }
}

TEST(ToolProfileBuilders, ConicalWithCornerAndDegenerateBuilders)
{
    // Tip diameter 4, corner radius 1, side angle 30: the corner arc ends where the side starts.
    CTool cone;
    MakeTool(cone, 1, 4, 4, 1, 10, 30, 25);
    CGrElemTree out;
    Tool_Profile_Conical(cone, out);
    // The corner is centred on (2, 0, 1). With th = 30 degrees, P = 2.866 and Q = 0.5, and the
    // side climbs the remaining 9.5 to S = 2.866 + 0.577 * 9.5 = 8.351.
    const double th = M_PI / 6, P = 2 + std::cos(th), Q = 1 - std::sin(th), S = P + std::tan(th) * (10 - Q);
    // Halfway along the arc, which runs from 90 degrees below the horizontal up to th: 30 + 60 / 2
    // = 60 degrees.
    const double m = th + (M_PI / 2 - th) / 2;
    ExpectChain(out,
                {{'S', {0, 0, 0}, {}, {2, 0, 0}},
                 {'A', {2, 0, 0}, {2 + std::cos(m), 0, 1 - std::sin(m)}, {P, 0, Q}},
                 {'S', {P, 0, Q}, {}, {S, 0, 10}},
                 {'S', {S, 0, 10}, {}, {S, 0, 25}},
                 {'S', {S, 0, 25}, {}, {0, 0, 25}}},
                "conical with corner");
    out.DeleteAll();

    // The side-and-face and rounding builders make all their segments.
    CTool disc;
    // Equal diameters and zero heights shrink all three segments to points, and they must still be
    // in the chain.
    MakeTool(disc, 1, 5, 20, 20, 0, 0, 0);
    Tool_Profile_SideFace(disc, out);
    EXPECT_EQ(out.GetCount(), 3);
    out.DeleteAll();
    CTool flat;
    MakeTool(flat, 1, 6, 6, 0, 0, 0, 20);
    Tool_Profile_Radius(flat, out);
    EXPECT_EQ(out.GetCount(), 3); // no arc for a radius of 0
    out.DeleteAll();
}

TEST(ToolProfileBuilders, InchToolConverted)
{
    // The first argument puts the tool in inches while the drawing stays in millimetres: a
    // diameter of 2 gives a radius of 25.4, and the width of 0.25 gives 6.35.
    Tool_SetUnits(1, 0);
    CTool disc;
    MakeTool(disc, 1, 5, 2, 1, 0.25, 0, 1);
    CGrElemTree out;
    Tool_Profile_SideFace(disc, out);
    ExpectChain(out,
                {{'S', {25.4, 0, 0}, {}, {25.4, 0, 6.35}}, {'S', {25.4, 0, 6.35}, {}, {12.7, 0, 6.35}},
                 {'S', {12.7, 0, 6.35}, {}, {12.7, 0, 25.4}}},
                "inch disc");
    out.DeleteAll();
    // Reached even when ExpectChain fails, so the tests that follow get millimetres again.
    Tool_SetUnits(0, 0);
}

TEST(ToolProfile, PointToXZ)
{
    // Three different coordinates show where each one goes: x takes the old y, z takes the old x,
    // and the old z is dropped.
    CVector p(1, 2, 3);
    Point_To_XZ(p);
    ExpectPoint(p, 2, 0, 1, "point");
}

TEST(ToolProfileAtContact, TurningToolGivesNothing)
{
    CTool insert;
    MakeTool(insert, 2, 0, 0.8, 80, 12, 5, 0);
    CGrElemTree out;
    // A segment already in the tree shows that the call neither adds elements nor empties the
    // tree.
    out.AddTail(new CSegment_type(0, 0, 0, 1, 0, 0));
    Tool_Profile_At_Contact(insert, out, 1, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(out.GetCount(), 1);
    out.DeleteAll();
}

TEST(ToolProfileAtContact, QueryNeverChangesTheTool)
{
    for (int type = 0; type <= 3; ++type) {
        CTool mill;
        MakeTool(mill, 1, type, 10, type == 3 ? 2 : 0, 20, 118, 50);
        mill.end_angle = "118";
        CGrElemTree out;
        Tool_Profile_At_Contact(mill, out, 2, 1, 0, 0, 0, 0, 0);
        // The text is checked beside the value, because rewriting the field could keep the number
        // and still change how it is written.
        EXPECT_EQ(mill.end_angle.GetText(), "118") << type;
        EXPECT_DOUBLE_EQ(mill.end_angle.GetValue(), 118) << type;
        out.DeleteAll();
    }
}

TEST(ToolProfileAtContact, PieceBelowTheContact)
{
    {
        // Ball cutter D10: the vertical probe through a point of the ball cuts the arc; the
        // kept piece runs from there down to the tip.
        CTool ball;
        MakeTool(ball, 1, 2, 10, 0, 20, 0, 30);
        CGrElemTree out;
        const double x = 5 * std::sqrt(0.5), y = 5 - 5 * std::sqrt(0.5);
        Tool_Profile_At_Contact(ball, out, x, 4, 0, 0, 0, 0, 0);
        const std::vector<Elem> e = ElemsProfile(out);
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].kind, 'A');
        ExpectPoint(e[0].s, x, y, 0, "ball start");
        ExpectPoint(e[0].e, 0, 0, 0, "ball tip");
        out.DeleteAll();
    }
    {
        // Drill D10 at 90 degrees: the profile is turned into the XY half plane (y the
        // height). The probe is moved by (-vx, -vy).
        CTool drill;
        MakeTool(drill, 0, 1, 10, 0, 30, 90, 50);
        CGrElemTree out;
        // The probe at x = 3 moves to 3 - 0.5 = 2.5. A 90 degree point rises at 45 degrees, so the
        // cut is at height 2.5.
        Tool_Profile_At_Contact(drill, out, 3, 0, 0, 0, 0.5, 0, 0);
        const std::vector<Elem> e = ElemsProfile(out);
        ASSERT_FALSE(e.empty());
        ExpectPoint(e.front().s, 2.5, 2.5, 0, "drill cut");
        ExpectPoint(e.back().e, 0, 0, 0, "drill tip");
        for (const Elem& k : e)
            EXPECT_LE(k.s.y, 2.5 + 1e-6);
        out.DeleteAll();
    }
    {
        // With a limit the horizontal probe decides.
        CTool drill;
        MakeTool(drill, 0, 1, 10, 0, 30, 90, 50);
        CGrElemTree out;
        // x = 100 is far outside the drill's radius of 5, so only y = 4 can give this cut; on the
        // 45 degree point that means x = 4.
        Tool_Profile_At_Contact(drill, out, 100, 4, 0, 1.0, 0, 0, 0);
        const std::vector<Elem> e = ElemsProfile(out);
        ASSERT_FALSE(e.empty());
        ExpectPoint(e.front().s, 4, 4, 0, "drill horizontal cut");
        ExpectPoint(e.back().e, 0, 0, 0, "drill horizontal tip");
        out.DeleteAll();
    }
    {
        // Conical cutter: the builder's chain is taken from the top down.
        CTool cone;
        MakeTool(cone, 1, 4, 0, 0, 10, 45, 30);
        CGrElemTree out;
        // The builder runs from the tip to (10, 0, 10); here the slope comes back reversed, cut at
        // (6, 6) with the height in y. The wall and top lie above the cut and are gone.
        Tool_Profile_At_Contact(cone, out, 6, 0, 0, 0, 0, 0, 0);
        const std::vector<Elem> e = ElemsProfile(out);
        ASSERT_EQ(e.size(), 1u);
        ExpectPoint(e[0].s, 6, 6, 0, "cone cut");
        ExpectPoint(e[0].e, 0, 0, 0, "cone tip");
        out.DeleteAll();
    }
}

} // namespace
