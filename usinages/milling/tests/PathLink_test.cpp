// Transitions between passes by the short and long settings of the definition.
#include <gtest/gtest.h>

#include "milling/PathLink.h"
#include "MillingFixture.h"

using namespace milling_fixture;
using namespace path_test;

namespace {

struct PathLinkTest : ::testing::Test, Milling {
    std::unique_ptr<CPathContext> ctx;

    PathLinkTest()
    {
        CStrategies& s = *definition->strategies;
        s.short_transitions.max_dist = "5";
        s.short_transitions.approach = "2";
        s.long_transitions.approach = "1";
        s.long_transitions.altitude_type = ALTITUDE_FIXED;
        s.long_transitions.altitude_value = "40";
    }
    std::string Link(CVector A, CVector B, double feed = -1.0, const double* reference = nullptr,
                     int* count = nullptr)
    {
        ctx = Context();
        OwnedTree dest;
        const int n = Path_Link(reference, *ctx, dest, nullptr, A, B, feed);
        if (count)
            *count = n;
        EXPECT_EQ(n, dest.GetCount());
        return Describe(dest);
    }
};

}  // namespace

TEST_F(PathLinkTest, NothingForTheSamePointAndAPlungeStraightDown)
{
    int n = -1;
    EXPECT_EQ(Link(CVector(1, 1, 1), CVector(1.0004, 1, 1), -1.0, nullptr, &n), "");
    EXPECT_EQ(n, 0);
    // B below A, current altitude: one plunge, no move across.
    EXPECT_EQ(Link(CVector(0, 0, 5), CVector(0, 0, 0)), "F300 S(0,0,5)-(0,0,0)");
}

TEST_F(PathLinkTest, ARelativeLiftWithAndWithoutTheCoolant)
{
    CStrategies& s = *definition->strategies;
    s.short_transitions.altitude_type = ALTITUDE_LIFT;
    s.short_transitions.up = "5";
    EXPECT_EQ(Link(CVector(0, 0, 0), CVector(3, 0, 0)),
              "F2000 S(0,0,0)-(0,0,5) F5000 S(0,0,5)-(3,0,5) S(3,0,5)-(3,0,2) F300 S(3,0,2)-(3,0,0)");
    s.short_transitions.StopCoolant = 1;
    EXPECT_EQ(Link(CVector(0, 0, 0), CVector(3, 0, 0)),
              "K25:0 F2000 S(0,0,0)-(0,0,5) F5000 S(0,0,5)-(3,0,5) K25:1 S(3,0,5)-(3,0,2) F300 "
              "S(3,0,2)-(3,0,0)");
    // The caller's feed across.
    s.short_transitions.StopCoolant = 0;
    EXPECT_EQ(Link(CVector(0, 0, 0), CVector(3, 0, 0), 444.0),
              "F2000 S(0,0,0)-(0,0,5) F444 S(0,0,5)-(3,0,5) F5000 S(3,0,5)-(3,0,2) F300 S(3,0,2)-(3,0,0)");
    // A reference height replaces B's as the base of the approach height.
    const double reference = 1.0;
    EXPECT_EQ(Link(CVector(0, 0, 0), CVector(3, 0, 0), -1.0, &reference),
              "F2000 S(0,0,0)-(0,0,5) F5000 S(0,0,5)-(3,0,5) S(3,0,5)-(3,0,3) F300 S(3,0,3)-(3,0,0)");
}

TEST_F(PathLinkTest, ShortAndLongTransitions)
{
    // Exactly the short maximum: short, at the current altitude, across at the retraction feed.
    EXPECT_EQ(Link(CVector(0, 0, 0), CVector(3, 4, 0)), "F900 S(0,0,0)-(3,4,0)");
    // Longer: the fixed altitude 40, across at "Rapide", down at "Rapide" to 1 above B.
    EXPECT_EQ(Link(CVector(0, 0, 0), CVector(3, 4.001, 0)),
              "F2000 S(0,0,0)-(0,0,40) F5000 S(0,0,40)-(3,4.001,40) S(3,4.001,40)-(3,4.001,1) F300 "
              "S(3,4.001,1)-(3,4.001,0)");
    // Across at the work feed when B lies at the link's height.
    EXPECT_EQ(Link(CVector(0, 0, 0), CVector(30, 0, 40)), "F2000 S(0,0,0)-(0,0,40) F1000 S(0,0,40)-(30,0,40)");
}

TEST_F(PathLinkTest, AboveTheOtherOperationsOfTheDocument)
{
    // A contour at Z 10 across the way, in the document: 2 above it.
    doc.Add(NewWall(2, KIND_POCKET, 10.0));
    EXPECT_EQ(Link(CVector(0, 0, 0), CVector(4, 0, 0)), "F900 S(0,0,0)-(4,0,0)");
    CStrategies& s = *definition->strategies;
    s.long_transitions.altitude_type = ALTITUDE_CURRENT;
    EXPECT_EQ(Link(CVector(0, 0, 0), CVector(100, 0, 0)),
              "F2000 S(0,0,0)-(0,0,12) F5000 S(0,0,12)-(100,0,12) F300 S(100,0,12)-(100,0,0)");
}

TEST_F(PathLinkTest, GapsOfAPathAndThePlaceOfInsertion)
{
    ctx = Context();
    OwnedTree path;
    path.AddTail(Rec(TECH_FEED, 1000));
    path.AddTail(Seg(0, 0, 0, 10, 0, 0));
    path.AddTail(Rec(TECH_FEED, 1000));
    path.AddTail(Seg(10, 0, 0, 10, 3, 0));
    Path_Link_Gaps(path, *ctx);
    EXPECT_EQ(path.GetCount(), 4);
    // A gap of 3 in XY: the short transition in front of the element after it.
    path.AddTail(Seg(13, 3, 0, 13, 8, 0));
    Path_Link_Gaps(path, *ctx);
    EXPECT_EQ(Describe(path), "F1000 S(0,0,0)-(10,0,0) F1000 S(10,0,0)-(10,3,0) F900 "
                              "S(10,3,0)-(13,3,0) S(13,3,0)-(13,8,0)");
    EXPECT_TRUE(IndexMatches(path));
}
