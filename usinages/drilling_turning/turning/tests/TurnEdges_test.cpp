// The insert's edges and the direction tests of the turning path.
#include <gtest/gtest.h>

#include <cmath>

#include "contours/Profile.h"
#include "drilling_turning/turning/TurnEdges.h"
#include "geometry/Segment_type.h"
#include "tools/Cycles_tournage.h"
#include "tools/Tool.h"

namespace {

// Direction of v in the XY plane, in radians from -pi to pi; z is ignored.
double AngleOf(const CVector& v)
{
    return std::atan2(v.y, v.x);
}

// Brings an angle to the nearest equivalent in [-pi, pi], so that two directions on either side of
// the atan2 cut compare correctly: a difference of 350 degrees becomes -10.
double Wrap(double a)
{
    return std::remainder(a, 2 * GEOM_PI);
}

struct Edges {
    CVector e[2];
    double record[12];
    // Preset to a value that is not a result, so a zero found after the call was written by it.
    double offset[3] = {9, 9, 9};
    double A = 0;
};

Edges EdgesOf(const CCycles_tournage& cycle, const CTool& tool, int kind)
{
    Edges r;
    r.A = Turn_Tool_Edges(r.e, cycle, tool, kind, r.record, r.offset);
    return r;
}

TEST(TurnToolEdges, RoundInsertAndThreadingTool)
{
    CCycles_tournage cycle;
    CTool tool;
    tool.Family = TOOL_FAMILY_TURN;
    tool.type = 4;
    tool.end_length.SetValue(80);  // not used by a round insert
    // Cycle kind 6: no side correction; both edges along the Y axis, negated.
    Edges r = EdgesOf(cycle, tool, 6);
    EXPECT_EQ(r.A, 0);
    for (const CVector& e : r.e) {
        EXPECT_NEAR(e.x, 0, 1e-12);
        EXPECT_NEAR(e.y, -1, 1e-12);
    }
    EXPECT_EQ(r.offset[0], 0);
    EXPECT_EQ(r.offset[2], 0);
    // The record: e1, e2, -e1, -e2.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.record[6 + i], -r.record[i]);
        EXPECT_EQ(r.record[9 + i], -r.record[3 + i]);
    }

    // A threading tool: S = (pi - A)/2, so the edges are symmetric about the orientation
    // turned back a quarter turn, whatever the orientation.
    tool.type = 8;
    // The orientations include 0 and 200, whose bisectors point to -90 and 110 degrees, so the
    // rule is tried in opposite half planes.
    for (double A : {55.0, 60.0, 29.0})
        for (double O : {0.0, 30.0, 90.0, 200.0}) {
            tool.end_length.SetValue(A);
            tool.retract_value.SetValue(O);
            r = EdgesOf(cycle, tool, 6);
            EXPECT_NEAR(r.A, DegToRad(A), 1e-12);
            const double between = std::fabs(Wrap(AngleOf(r.e[0]) - AngleOf(r.e[1])));
            EXPECT_NEAR(between, DegToRad(A), 1e-9) << A << " " << O;
            // The sum of two vectors of equal length lies on their bisector; with at most 60
            // degrees between the edges it cannot vanish.
            const CVector bisector = r.e[0] + r.e[1];
            EXPECT_NEAR(Wrap(AngleOf(bisector) - DegToRad(O - 90)), 0, 1e-9) << A << " " << O;
        }
}

TEST(TurnToolEdges, EdgeAngleFollowsPointAngleAndBackCut)
{
    CCycles_tournage cycle;
    CTool tool;
    tool.Family = TOOL_FAMILY_TURN;
    tool.type = 2;
    cycle.BACK_ANGLE_TYPE = 1;  // no side correction either
    for (double A : {35.0, 55.0, 80.0})
        for (double B : {0.0, 3.0, 10.0})
            for (int mirrored = 0; mirrored < 2; ++mirrored) {
                tool.end_length.SetValue(A);
                tool.end_angle.SetValue(5);
                cycle.MAX_BACK_ANGLE.SetValue(B);
                tool.br_fixe = mirrored;
                const Edges r = EdgesOf(cycle, tool, 3);
                for (const CVector& e : r.e)
                    EXPECT_NEAR(e.Length(), 1, 1e-12);
                // The back angle opens the insert's angle on both sides: A 35 and B 3 give 41
                // degrees. The largest case, 80 + 2 * 10 = 100, stays below 180, so Wrap does not
                // fold it. Mirroring must leave the angle unchanged.
                EXPECT_NEAR(std::fabs(Wrap(AngleOf(r.e[0]) - AngleOf(r.e[1]))), DegToRad(2 * B + A), 1e-9)
                    << A << " " << B << " " << mirrored;
            }
    // A parting-off tool points both edges down.
    tool.type = 7;
    // The tool and cycle still hold the last values of the loops (A 80, B 10, mirrored), which
    // must not tilt these edges.
    const Edges r = EdgesOf(cycle, tool, 3);
    for (const CVector& e : r.e)
        EXPECT_NEAR(e.Dist(CVector(0, -1, 0)), 0, 1e-12);
}

TEST(TurnDirections, CodesAndBackwardProfiles)
{
    struct Row {
        CVector v;
        int code;
    };
    // An x within a tolerance between 0.0004 and 0.0006 counts as zero: y then decides, -2 when
    // positive and -1 when zero or negative. Beyond it only the sign of x counts, 0 for negative
    // and 1 for positive.
    const Row rows[] = {{{0.0004, 3, 0}, -2}, {{0.0004, 0, 0}, -1}, {{-0.0004, -2, 0}, -1},
                        {{-1, 5, 0}, 0},      {{2, -5, 0}, 1},      {{0.0006, 0, 0}, 1}};
    for (const Row& r : rows)
        EXPECT_EQ(Vector_Direction_Code(r.v), r.code) << r.v.x << " " << r.v.y;
    CSegment_type seg(CVector(3, 3, 0), CVector(3.0001, 9, 0));
    EXPECT_EQ(Elem_Direction_Code(&seg), -2);

    struct Profile {
        CVector a, b;
        int backward;
    };
    // Only the end points decide: an end behind the start in x is backward, a drift of 0.0003 is
    // not, and a profile that closes on its start counts as backward.
    const Profile profiles[] = {
        {{10, 0, 0}, {10.0003, 5, 0}, 0},
        {{10, 5, 0}, {10.0003, 0, 0}, 0},
        {{10, 0, 0}, {4, 0, 0}, 1},
        {{10, 0, 0}, {10, 0, 0}, 1},
        {{4, 0, 0}, {10, 3, 0}, 0},
    };
    for (const Profile& p : profiles) {
        CProfile profile;
        // Raised by 1 so that the closed case still has two segments of real length.
        const CVector mid((p.a.x + p.b.x) / 2, (p.a.y + p.b.y) / 2 + 1, 0);
        profile.AddTail(new CSegment_type(p.a, mid));
        profile.AddTail(new CSegment_type(mid, p.b));
        EXPECT_EQ(Profile_Runs_Backward(profile), p.backward) << p.a.x << " " << p.b.x << " " << p.b.y;
        profile.DeleteAll();
    }
}

TEST(TurnDirections, KeepOpenProfiles)
{
    CProfileList list;
    // Two closed profiles in a row and one at the tail try removal at the places where a list walk
    // can slip.
    for (int open : {1, 0, 0, 1, 0}) {
        auto* p = new CProfile;
        p->SetOpen(open);
        list.AddTail(p);
    }
    Keep_Open_Profiles(list);
    ASSERT_EQ(list.GetCount(), 2);
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CProfile* p = list.GetNext(pos);
        EXPECT_EQ(p->IsOpen(), 1);
        // GetNext has already moved pos on, so deleting the profile does not disturb the walk.
        delete p;
    }
}

} // namespace
