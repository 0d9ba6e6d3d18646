// The strategy dispatcher on a real operation and definition: the opening, the indices without
// a strategy, and corner plunging end to end.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Referentiel.h"
#include "MillingFixture.h"

using namespace milling_fixture;
using namespace path_test;

namespace {

struct StrategyPathTest : ::testing::Test, Milling {
    CGrElemTree* secondPath = nullptr;

    StrategyPathTest()
    {
        cycle->depth_offset = 0.5;
        cycle->plunge_x = 200;
        cycle->plunge_y = 100;
        cycle->plunge_z = 2;
    }
    // Loads the 100 x 50 rectangle (clockwise unless asked), with a side of it in two
    // collinear pieces, and computes the path of the strategy.
    BYTE Compute(int strategy, bool clockwise = true, double sideStep = std::nan(""))
    {
        cycle->strategy = strategy;
        std::vector<CVector> corners{CVector(0, 0, 0), CVector(0, 50, 0), CVector(100, 50, 0),
                                     CVector(100, 0, 0), CVector(60, 0, 0)};
        if (!clockwise)
            corners = {CVector(0, 0, 0), CVector(60, 0, 0), CVector(100, 0, 0), CVector(100, 50, 0),
                       CVector(0, 50, 0)};
        AddPolygon(*op->geometry, corners, true);
        context = Context(0.0, 10.0);
        if (!std::isnan(sideStep))
            context->sideStep = sideStep;
        context->profileSet.AddChain(*op->geometry, 0, 0, 0);
        return Compute_Strategy_Path(op->path, *context, &op->linkMoves, &secondPath);
    }
    // The moves of the opening: its first approach move (type 3, 4 or 17).
    CGoto_type* ApproachMove()
    {
        for (POSITION p = op->linkMoves.GetHeadPosition(); p;) {
            CGraphicElem* e = op->linkMoves.GetNext(p);
            const int type = e->GetType() == 7 ? static_cast<CGoto_type*>(e)->GetMoveType() : -1;
            if (type == 3 || type == 4 || type == 17)
                return static_cast<CGoto_type*>(e);
        }
        return nullptr;
    }
    std::unique_ptr<CPathContext> context;
};

}  // namespace

TEST_F(StrategyPathTest, IndicesWithoutAStrategyGiveNoPath)
{
    for (int strategy : {10, 17, 40}) {
        SCOPED_TRACE(strategy);
        op->geometry->DeleteAll();
        op->ClearToolpath();
        EXPECT_EQ(Compute(strategy), 0);
        EXPECT_TRUE(op->path->IsEmpty());
        // The opening is in the operation's own tree all the same.
        EXPECT_FALSE(op->linkMoves.IsEmpty());
        EXPECT_EQ(Describe(op->linkMoves.GetHead()), "K12:0");
        EXPECT_NE(ApproachMove(), nullptr);
    }
    // Island contouring without a side step (an overlap as large as the tool, or larger).
    for (double step : {0.0, 0.0004, -2.0}) {
        op->geometry->DeleteAll();
        op->ClearToolpath();
        EXPECT_EQ(Compute(9, true, step), 0) << step;
        EXPECT_TRUE(op->path->IsEmpty());
    }
    EXPECT_EQ(secondPath, nullptr);
}

TEST_F(StrategyPathTest, CornerPlungingIntoTheRightTurnsOfTheFirstLoop)
{
    CReferentiel frame;
    op->attributes.SetReferential(&frame);
    EXPECT_EQ(Compute(5), 1);
    // The first loop runs clockwise 5 inside the rectangle: its corners (5, 5), (5, 45),
    // (95, 45), (95, 5) turn right; the collinear joint at (60, 5) is no corner. The loop may
    // start at any of them: the corners plunged into are taken from the path, then the whole
    // path is compared.
    std::vector<CVector> plunged;
    for (CGeometrie* e : GeomElems(*op->path))
        if (e->GetType() == 2 && Elem_EndPoint(*e).z < -9)
            plunged.push_back(Elem_StartPoint(*e));
    ASSERT_EQ(plunged.size(), 4u);
    const std::vector<CVector> clockwise{CVector(5, 5, 2), CVector(5, 45, 2), CVector(95, 45, 2),
                                         CVector(95, 5, 2)};
    size_t first = 0;
    while (first < 4 && plunged[0].Dist(clockwise[first]) > 1e-9)
        ++first;
    ASSERT_LT(first, 4u);
    std::string expected = "K7:12000";
    for (size_t i = 0; i < 4; ++i) {
        const CVector& p = clockwise[(first + i) % 4];
        EXPECT_NEAR(plunged[i].Dist(p), 0, 1e-9);
        if (i > 0)
            expected += " F5000 S" + Point(clockwise[(first + i + 3) % 4]) + "-" + Point(p);
        const CVector down(p.x, p.y, -9.5);
        expected += " F300 S" + Point(p) + "-" + Point(down) + " F2000 S" + Point(down) + "-" + Point(p);
    }
    expected += " K27:0 K22:0 K6:12000";
    EXPECT_EQ(Describe(*op->path), expected);
    EXPECT_EQ(static_cast<CTech_infos_type*>(op->path->GetAt(op->path->FindIndex(op->path->GetCount() - 3)))
                  ->GetLinkedFrame(),
              &frame);
    // The approach move stands above the first corner; no rapid segment leads there.
    CGoto_type* approach = ApproachMove();
    ASSERT_NE(approach, nullptr);
    const CGeometrie* firstPlunge = GeomAt(*op->path, 2);
    const CVector corner = Elem_StartPoint(*const_cast<CGeometrie*>(firstPlunge));
    EXPECT_NEAR(approach->GetProgrammed().DistXY(corner), 0, 1e-9);
    // Every later approach move of the opening ends above the corner as well, so that the
    // first plunge starts where the tool stands.
    bool after = false;
    for (POSITION p = op->linkMoves.GetHeadPosition(); p;) {
        CGraphicElem* e = op->linkMoves.GetNext(p);
        if (e == approach)
            after = true;
        if (after && e->GetType() == 7) {
            const CVector& q = static_cast<CGoto_type*>(e)->GetProgrammed();
            if (!IsUnsetCoord(q.x)) {
                EXPECT_NEAR(q.x, corner.x, 1e-9);
            }
            if (!IsUnsetCoord(q.y)) {
                EXPECT_NEAR(q.y, corner.y, 1e-9);
            }
        }
    }
    EXPECT_TRUE(IndexMatches(op->linkMoves));
    EXPECT_TRUE(IndexMatches(*op->path));
    op->attributes.SetReferential(nullptr);
}

TEST_F(StrategyPathTest, ALoopWithoutRightTurnsGetsTheSpindleOnly)
{
    // Machined round as an island, the rectangle's first loop runs outside it counter-clockwise
    // and turns left at every corner, whichever way the rectangle was drawn (drawn clockwise,
    // its contour was offset inwards and the tool plunged into the island's corners).
    cycle->island_geometry = 1;
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise);
        op->geometry->DeleteAll();
        op->ClearToolpath();
        EXPECT_EQ(Compute(5, clockwise), 1);
        EXPECT_EQ(Describe(*op->path), "K7:12000 K6:12000");
        // The approach move keeps its place: above the approach point.
        CGoto_type* approach = ApproachMove();
        ASSERT_NE(approach, nullptr);
        const CVector& q = approach->GetProgrammed();
        EXPECT_TRUE(IsUnsetCoord(q.x) || IsEqual(q.x, 200));
    }
}

TEST_F(StrategyPathTest, APocketDrawnCounterClockwiseIsPlungedInItsOwnCorners)
{
    // Drawn counter-clockwise, the pocket's wall was offset outwards: its loop ran in the part
    // (with no right turn on a rectangle, with one at an L's inner corner). It is turned first.
    EXPECT_EQ(Compute(5, false), 1);
    std::vector<CVector> plunged;
    for (CGeometrie* e : GeomElems(*op->path))
        if (e->GetType() == 2 && Elem_EndPoint(*e).z < -9)
            plunged.push_back(Elem_StartPoint(*e));
    ASSERT_EQ(plunged.size(), 4u);
    for (const CVector& p : plunged) {
        EXPECT_NEAR(std::fabs(p.x - 50), 45, 1e-9) << p.x;
        EXPECT_NEAR(std::fabs(p.y - 25), 20, 1e-9) << p.y;
    }
}
