// Pass output services: arcs' modulated feeds as a pass goes into the path, the computed
// profiles of the operation and its islands, and the one-off offset of the loaded contours.
#include <gtest/gtest.h>

#include "milling/PassOutput.h"
#include "MillingFixture.h"

using namespace milling_fixture;
using namespace path_test;

namespace {

struct PassOutputTest : ::testing::Test, Milling {
    std::unique_ptr<CPathContext> context;
    OwnedTree path;

    PassOutputTest()
    {
        // The modulation factor |R - s D/2| / R: 1 for the side code 0, 0.75 and 1.25 for an
        // arc of radius 20 and the 10 mm tool on either side.
        doc.feedModulation.r_mini = "0";
        doc.feedModulation.r_maxi = "1000";
        doc.feedModulation.f_mini = "0";
        doc.feedModulation.f_maxi = "0";
        doc.feedModulation.factor = "$RB/$RC";
        cycle->feed_modulation = 1;
        context = Context();
        path.AddTail(Rec(TECH_FEED, 1000));
    }
    // A pass of a segment, a clockwise arc of radius 20 and a segment.
    void Pass(CGrElemTree& pass)
    {
        pass.AddTail(Seg(0, 0, 0, 10, 0, 0));
        pass.AddTail(NewArc(CVector(10, -20, 0), 20, M_PI / 2, 0, -1));
        pass.AddTail(Seg(30, -20, 0, 30, -30, 0));
    }
    std::string Append(int passIndex, int noModulation)
    {
        OwnedTree pass;
        Pass(pass);
        path.DeleteAll();
        path.AddTail(Rec(TECH_FEED, 1000));
        Pass_Append_Modulated(*context, path, pass, passIndex, noModulation);
        EXPECT_TRUE(pass.IsEmpty());
        EXPECT_TRUE(IndexMatches(pass));
        EXPECT_TRUE(IndexMatches(path));
        return Records(path);
    }
};

}  // namespace

TEST_F(PassOutputTest, SegmentsGoInUnchanged)
{
    OwnedTree pass;
    pass.AddTail(Seg(0, 0, 0, 10, 0, 0));
    pass.AddTail(Seg(10, 0, 0, 10, 10, 0));
    Pass_Append_Modulated(*context, path, pass, 0, 0);
    EXPECT_EQ(Describe(path), "F1000 S(0,0,0)-(10,0,0) S(10,0,0)-(10,10,0)");
    EXPECT_TRUE(pass.IsEmpty());
}

TEST_F(PassOutputTest, ArcFeedsBySideCode)
{
    // Without modulation the arc gets the side code 0: a factor of 1, no feed written.
    EXPECT_EQ(Append(0, 1), "F1000");
    // The clockwise arc: side -1 cutting one way ("aval"), +1 the other way.
    cycle->sens = 0;
    EXPECT_EQ(Append(0, 0), "F1000 F1250 F1000");
    cycle->sens = 1;
    EXPECT_EQ(Append(0, 0), "F1000 F750 F1000");
    // Both ways: the pass's parity decides.
    cycle->sens = 2;
    EXPECT_EQ(Append(0, 0), "F1000 F1250 F1000");
    EXPECT_EQ(Append(1, 0), "F1000 F750 F1000");
    // The modulated feed stands right before the arc, the work feed right after it.
    Append(0, 0);
    EXPECT_EQ(Describe(path).substr(0, 30), "F1000 S(0,0,0)-(10,0,0) F1250 ");
    // The cycle without modulation leaves the arcs alone.
    cycle->feed_modulation = 0;
    EXPECT_EQ(Append(0, 0), "F1000");
}

TEST_F(PassOutputTest, OffsetToTreesLeavesTheSetAsItWas)
{
    AddPolygon(*op->geometry, SquarePoints(0, 0, 40, false), true);
    COffsetSet& set = context->profileSet;
    set.AddChain(*op->geometry, 0, 0, 0);
    const int elements = set.elements.GetCount();
    CGrElemTreeList out;
    // An extra below 0.0005: nothing at all.
    set.OffsetToTrees(*context, out, 1, 5.0, 0.0004);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(set.profileCount, 1);
    // The loop 5 + 1 inside, as a tree of its own; the set keeps only its source.
    set.OffsetToTrees(*context, out, 1, 5.0, 1.0);
    ASSERT_EQ(out.GetCount(), 1);
    CGrElemTree* loop = out.GetHead();
    EXPECT_NEAR(ChainSignedArea(*loop), -28.0 * 28.0, 1e-6);
    EXPECT_TRUE(IndexMatches(*loop));
    EXPECT_EQ(set.profileCount, 1);
    EXPECT_EQ(set.sourceCount, 1);
    EXPECT_EQ(set.elements.GetCount(), elements);
    EXPECT_TRUE(IndexMatches(set.elements));
    EXPECT_FALSE(set.HasAnyLink());
    DeleteListElems(out);
}

TEST_F(PassOutputTest, ComputedProfilesOfTheOperationAndItsIslands)
{
    CTestOperation* island = new CTestOperation(2, KIND_POCKET);
    AddPolygon(*island->geometry, SquarePoints(10, 10, 5, false), true);
    island->refs[4] = 5.0;
    doc.Add(island);
    // Group 7 names no operation any more: it is passed over.
    cycle->island_groups = {7, 2};
    Build_Island_Profiles(*context, 0, 10.0, 0.0, 0.5, 0.0);
    ASSERT_NE(op->sectionProfiles, nullptr);
    ASSERT_NE(island->sectionProfiles, nullptr);
    EXPECT_FALSE(op->sectionProfiles->IsEmpty());
    EXPECT_FALSE(island->sectionProfiles->IsEmpty());
    Delete_Island_Profiles(*context);
    EXPECT_EQ(op->sectionProfiles, nullptr);
    EXPECT_EQ(island->sectionProfiles, nullptr);
}
