// The swept-profile queries of the hole-milling phase: the tool's reference along a wall
// profile (X the distance from the hole axis, Y the height).
#include <gtest/gtest.h>

#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "tools/HoleMillPhase.h"
#include "tools/Tool.h"
#include "tools/tests/ToolTestUtil.h"

namespace {

// A pocket wall: down the wall at x = 20 from the top to -10, then the floor to the axis
// (a profile that is not vertical ends nearer the axis, as the phase dialog stores it).
CGrElemTree* PocketWall()
{
    CGrElemTree* t = new CGrElemTree;
    t->AddTail(new CSegment_type(CVector(20, 0, 0), CVector(20, -10, 0)));
    t->AddTail(new CSegment_type(CVector(20, -10, 0), CVector(0, -10, 0)));
    return t;
}

struct SweptCase {
    const char* name;
    int type;            // milling cutter type: 0 flat, 2 ball, 3 torus
    double corner;       // corner radius of a torus
    double depth;        // height asked
    double radius;       // expected radial position of the tool's reference
};

}  // namespace

TEST(HoleMillSwept, ToolRadiusAndDepthInAPocket)
{
    const SweptCase cases[] = {
        {"flat, mid wall", 0, 0, -5, 15},
        {"flat, at the top", 0, 0, 0, 15},
        {"flat, above the profile", 0, 0, 1, 0},
        {"ball, mid wall", 2, 0, -8, 15},
        {"ball, above the centre path", 2, 0, -4.9, 0},
        {"torus, mid wall", 3, 2, -5, 15},
    };
    for (const SweptCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTool tool;
        MakeTool(tool, 1, c.type, 10.0, c.corner);
        CCycles_percage_phases_mill p;
        p.island = 0;
        p.SetSweptProfile(PocketWall());
        EXPECT_NEAR(p.GetToolRadiusAt(&tool, c.depth), c.radius, 0.001);
        // The tool's tip reaches the floor on the axis whatever its shape.
        EXPECT_NEAR(p.GetProfileDepth(&tool), -10, 0.001);
        EXPECT_NEAR(p.GetDepth(&tool, 40, 10), -10, 0.001);
    }
}

TEST(HoleMillSwept, IslandKeepsTheToolOutside)
{
    // A boss wall of radius 20, running upwards as the phase dialog stores a vertical
    // profile; the tool stays at 20 + R.
    CTool tool;
    MakeTool(tool, 1, 0, 10.0);
    CCycles_percage_phases_mill p;
    p.island = 1;
    CGrElemTree* t = new CGrElemTree;
    t->AddTail(new CSegment_type(CVector(20, -10, 0), CVector(20, 0, 0)));
    p.SetSweptProfile(t);
    EXPECT_NEAR(p.GetToolRadiusAt(&tool, -5), 25, 0.001);
    // The profile does not reach the axis: the depth is the lowest point of the path.
    EXPECT_NEAR(p.GetProfileDepth(&tool), -10, 0.001);
}

TEST(HoleMillSwept, NoProfileAnswersZero)
{
    CTool tool;
    MakeTool(tool, 1, 0, 10.0);
    CCycles_percage_phases_mill p;
    EXPECT_EQ(p.GetToolRadiusAt(&tool, -5), 0);
    EXPECT_EQ(p.GetProfileDepth(&tool), 0);
}
