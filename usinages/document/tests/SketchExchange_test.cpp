// A profile turned into the entities and constraints of the sketch model.
#include <gtest/gtest.h>

#include <map>

#include "document/SketchExchange.h"
#include "document/SketchModel.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"

namespace {

// Each test builds a profile in list, calls WriteExchangeUsi and inspects the model returned by
// Sketch(). That model is shared between tests, so it is cleared on both sides of each one. The
// final test stands apart from the fixture and works on a SketchModel of its own.
class SketchExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { Sketch().Clear(); }
    void TearDown() override
    {
        while (!list.IsEmpty())
            delete list.RemoveHead();
        Sketch().Clear();
    }
    void Segment(double x1, double y1, double x2, double y2) { list.AddTail(new CSegment_type(x1, y1, 0, x2, y2, 0)); }
    void Arc(CVector a, CVector m, CVector b) { list.AddTail(new CArc_type(a, m, b)); }
    // Counts entities or constraints by keyword. Kinds that do not occur have no entry, so an
    // equal map means nothing else was created.
    std::map<std::string, int> Kinds(bool constraints) const
    {
        std::map<std::string, int> out;
        if (constraints)
            for (const SketchConstraint& c : Sketch().constraints)
                ++out[SketchConstraintKeyword(c.kind)];
        else
            for (const SketchEntity& e : Sketch().entities)
                ++out[SketchEntityKeyword(e.kind)];
        return out;
    }
    // Keeps the model's order, which the tests rely on when they index the result. The second
    // number is a point key for a coincidence but an entity number for a parallel tie.
    std::vector<std::pair<uint32_t, uint32_t>> Pairs(int kind) const
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const SketchConstraint& c : Sketch().constraints)
            if (c.kind == kind)
                out.push_back({c.ids[0], c.ids[1]});
        return out;
    }
    // A coordinate's key is the point key with a marker bit added: point 0x10000 has its x under
    // 0x10010000 and its y under 0x20010000.
    double X(uint32_t point) const { return Sketch().GetParamValue(point | SK_PARAM_X); }
    double Y(uint32_t point) const { return Sketch().GetParamValue(point | SK_PARAM_Y); }
    CGrElemTree list;
};

}  // namespace

TEST_F(SketchExchangeTest, ARectangleGivesFourSegmentsWithTheirDirectionsAndJoints)
{
    Segment(0, 0, 10, 0);
    Segment(10, 0, 10, 5);
    Segment(10, 5, 0, 5);
    Segment(0, 5, 0, 0);
    WriteExchangeUsi(&list, 0);
    EXPECT_EQ(Kinds(false), (std::map<std::string, int>{{"SEGMENT", 4}}));
    EXPECT_EQ(Kinds(true), (std::map<std::string, int>{{"HORIZONTAL", 2}, {"VERTICAL", 2}, {"POINTS_COINCIDENT", 4}}));
    // Three between neighbours, then the closing one; point keys are entity x 65536 + point.
    const auto joints = Pairs(SKC_POINTS_COINCIDENT);
    // The indexing below needs exactly four pairs, so a wrong count ends the test.
    ASSERT_EQ(joints.size(), 4u);
    EXPECT_EQ(joints[0], std::make_pair(0x10001u, 0x20000u));
    EXPECT_EQ(joints[1], std::make_pair(0x20001u, 0x30000u));
    EXPECT_EQ(joints[2], std::make_pair(0x30001u, 0x40000u));
    EXPECT_EQ(joints[3], std::make_pair(0x40001u, 0x10000u));
    // Micrometres.
    EXPECT_EQ(X(0x10001), 10000);
    // 0x20001 is the end of the second segment, (10, 5), so its y is 5 x 1000.
    EXPECT_EQ(Y(0x20001), 5000);
    // The numbers and the lookup by number.
    EXPECT_EQ(FindElemByNumber(&list, 3), list.GetAt(list.FindIndex(2)));
    // An unknown number gives null rather than some nearby element.
    EXPECT_EQ(FindElemByNumber(&list, 9), nullptr);
}

TEST_F(SketchExchangeTest, AFullCircleOfTwoHalfArcsIsOneCircle)
{
    Arc(CVector(10, 0, 0), CVector(0, 10, 0), CVector(-10, 0, 0));
    Arc(CVector(-10, 0, 0), CVector(0, -10, 0), CVector(10, 0, 0));
    WriteExchangeUsi(&list, 0);
    EXPECT_EQ(Kinds(false), (std::map<std::string, int>{{"CIRCLE", 1}}));
    // The ends where the halves meet vanish in the merge, so no coincidence remains.
    EXPECT_TRUE(Sketch().constraints.empty());
    // The radius parameter is keyed entity x 65536, the centre is point 0.
    EXPECT_TRUE(Sketch().HasParam(0x10000));
    EXPECT_NEAR(Sketch().GetParamValue(0x10000), 10000, 1e-6);
    EXPECT_NEAR(X(0x10000), 0, 1e-6);
}

TEST_F(SketchExchangeTest, ASlotIsTiedAtItsThreeInnerJointsAndClosedByACoincidence)
{
    // Both straight sides run along X, which gives the two HORIZONTAL constraints; the arcs get
    // none.
    Segment(0, 0, 10, 0);
    Arc(CVector(10, 0, 0), CVector(15, 5, 0), CVector(10, 10, 0));
    Segment(10, 10, 0, 10);
    Arc(CVector(0, 10, 0), CVector(-5, 5, 0), CVector(0, 0, 0));
    WriteExchangeUsi(&list, 0);
    EXPECT_EQ(Kinds(false), (std::map<std::string, int>{{"SEGMENT", 2}, {"ARC", 2}}));
    EXPECT_EQ(Kinds(true), (std::map<std::string, int>{{"HORIZONTAL", 2}, {"PARALLEL", 3}, {"POINTS_COINCIDENT", 4}}));
    // The counter-clockwise arc is entered with its ends exchanged: point 0 at its end.
    EXPECT_NEAR(X(0x20000), 10000, 1e-6);
    EXPECT_NEAR(Y(0x20000), 10000, 1e-6);
    // Point 1 is the drawn start (10, 0) and point 2 the centre (10, 5).
    EXPECT_NEAR(Y(0x20001), 0, 1e-6);
    EXPECT_NEAR(X(0x20002), 10000, 1e-6);
    EXPECT_NEAR(Y(0x20002), 5000, 1e-6);
    const auto parallel = Pairs(SKC_PARALLEL);
    // Segment 1 to arc 2 (the arc's joining point is its point 1), arc 2 to segment 3, segment 3
    // to arc 4; nothing at the closing joint.
    EXPECT_EQ(parallel[0], std::make_pair(0x20001u, 1u));
    EXPECT_EQ(parallel[1], std::make_pair(0x20000u, 3u));
    // The point named is the arc's although the segment comes first in the profile: arc 4 is drawn
    // from (0, 10), which is its point 1 after the exchange.
    EXPECT_EQ(parallel[2], std::make_pair(0x40001u, 3u));
    EXPECT_EQ(Pairs(SKC_POINTS_COINCIDENT).back(), std::make_pair(0x40000u, 0x10000u));
}

TEST_F(SketchExchangeTest, ALathePlaneProfileIsPermuted)
{
    // The second argument below is 1 here and 0 in the other tests; it selects this plane.
    list.AddTail(new CSegment_type(1, 2, 5, 3, 2, 20));
    list.AddTail(new CSegment_type(3, 2, 20, 3, 2, 30));
    WriteExchangeUsi(&list, 1);
    // (x, y, z) becomes (z, x, y): the lathe's axis is the sketch's X.
    EXPECT_NEAR(X(0x10000), 5000, 1e-6);
    EXPECT_NEAR(Y(0x10000), 1000, 1e-6);
    EXPECT_NEAR(X(0x20001), 30000, 1e-6);
    EXPECT_NEAR(Y(0x20001), 3000, 1e-6);
    // Only the second segment keeps a constant x, so only it is horizontal, and an open profile
    // has no closing joint.
    EXPECT_EQ(Kinds(true), (std::map<std::string, int>{{"HORIZONTAL", 1}, {"POINTS_COINCIDENT", 1}}));
    // The document's elements keep their numbers.
    EXPECT_EQ(list.GetHead()->GetId(), 1);
    EXPECT_EQ(list.GetTail()->GetId(), 2);
}

TEST(SketchModel, ACircleInAnEmptyModelAndTheReferenceParameters)
{
    SketchModel m;
    const uint32_t id = m.AddEntityOfKind(SK_CIRCLE);
    EXPECT_EQ(id, 1u);
    // Six reference parameters, then the circle's centre x, centre y and radius.
    ASSERT_GE(m.params.size(), 9u);
    const uint32_t reference[6] = {0x13ff0000, 0x23ff0000, 0x43ff0000, 0x83ff0000, 0x43ff0001, 0x83ff0001};
    // The reference parameters must come first and in this order, ahead of those of the entity.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m.params[static_cast<size_t>(i)].key, reference[i]) << i;
    // acos(-1) is pi, so the expected value is a quarter turn in radians.
    EXPECT_NEAR(m.GetParamValue(0x43ff0001), std::acos(-1.0) / 2, 1e-12);
    EXPECT_EQ(m.points.back(), 0x00010000u);
    // The centre's two coordinates, then the radius, whose key is the same number as the centre's
    // point key.
    EXPECT_TRUE(m.HasParam(0x10010000));
    EXPECT_TRUE(m.HasParam(0x20010000));
    EXPECT_TRUE(m.HasParam(0x00010000));
    // Values survive a rebuild.
    m.SetPointParams(4, 5, 0x10000);
    // Adding a second entity causes the rebuild; the circle's coordinates must come through it
    // unchanged.
    m.AddEntityOfKind(SK_SEGMENT);
    EXPECT_EQ(m.GetParamValue(0x10010000), 4);
    EXPECT_EQ(m.GetParamValue(0x20010000), 5);
    // Numbering carries on from the circle's 1, and a new entity lands on layer 1 without being
    // told to.
    EXPECT_EQ(m.entities.back().id, 2u);
    EXPECT_EQ(m.entities.back().layer, 1u);
}
