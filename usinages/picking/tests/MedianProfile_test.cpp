// "Profil median" through the view: the picks clicked, the middle button validating, the
// medial paths read back from the geometry pool.
#include "ModelClicks.h"

#include <array>
#include <cmath>

#include "contours/ProfileNest.h"
#include "geometry/Segment_type.h"
#include "milling/MedianProfile.h"
#include "operations/GeomPool.h"
#include "picking/ContourTools.h"
#include "picking/MedianProfileCommand.h"

namespace {

// Drives command 30164 as a user would and checks what lands in the pool's geometry list. A test
// starts the command with OnCommand, makes its picks, validates with Middle and then lets
// UiTestProcessEvents run the pending work before reading results. Made tells the medial paths
// from older elements by position alone, so its argument must be the list's count before
// validation. Contours keep their segments in their operation's own list, which is why those tests
// pass 0.
class MedianProfileTest : public ModelClickTest {
protected:
    void SetUp() override
    {
        ModelClickTest::SetUp();
        // The cast is unchecked and relies on the fixture's pool being a CGeom_pool; Undo is
        // called through this pointer.
        geom = static_cast<CGeom_pool*>(pool);
    }
    // The point lies left of all the shapes used here, whose x runs from 0 to 30.
    void Middle() { Mouse(WM_MBUTTONDOWN, Pixel(-35, 25), MK_MBUTTON); }
    // The four sides of the rectangle 30 by 10 from (x, y), bottom, right, top, left, at z.
    std::vector<CGraphicElem*> Sides(double x, double y, double z)
    {
        // Each side starts where the previous one ends, so the loop closes. The vector owns
        // nothing: a side replaced before it is drawn must be deleted by the caller.
        return {new CSegment_type(CVector(x, y, z), CVector(x + 30, y, z)),
                new CSegment_type(CVector(x + 30, y, z), CVector(x + 30, y + 10, z)),
                new CSegment_type(CVector(x + 30, y + 10, z), CVector(x, y + 10, z)),
                new CSegment_type(CVector(x, y + 10, z), CVector(x, y, z))};
    }
    // The pool's elements after the first count.
    std::vector<CGeometrie*> Made(int count)
    {
        std::vector<CGeometrie*> out;
        int i = 0;
        for (POSITION pos = pool->geometry->GetHeadPosition(); pos; ++i) {
            CGraphicElem* e = pool->geometry->GetNext(pos);
            // With count 4, indexes 0 to 3 are skipped. An element that is no CGeometrie is kept
            // as null, so the size still matches the number added.
            if (i >= count)
                out.push_back(dynamic_cast<CGeometrie*>(e));
        }
        return out;
    }
    CGeom_pool* geom = nullptr;
};

}  // namespace

TEST_F(MedianProfileTest, ValidatedEmptyPickEndsTheCommand)
{
    frame->OnCommand(30164, 0);
    ASSERT_NE(frame->GetCurrentPick(), nullptr);
    Middle();
    UiTestProcessEvents();
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
    EXPECT_EQ(pool->geometry->GetCount(), 0);
}

TEST_F(MedianProfileTest, FreePicksAreFlattenedToTheFirstPicksHeightInOneUndoStep)
{
    std::vector<CGraphicElem*> sides = Sides(0, 0, 0);
    // The first pick starts at height 4; the right side climbs.
    static_cast<CSegment_type*>(sides[0])->SetZ(4);
    delete sides[1];
    // The heights now disagree: 4 at the bottom, 4 down to -6 on the right, 0 on the other two.
    // Only the first pick's height explains a result at 4 throughout.
    sides[1] = new CSegment_type(CVector(30, 0, 4), CVector(30, 10, -6));
    for (CGraphicElem* e : sides)
        Draw(e);
    d->m_CurrentAttributes.SetColor(5);
    frame->OnCommand(30164, 0);
    // The view's pick with flags 705 offers no free element; the side panel's element tree
    // hands them to the pick.
    ClickAt(15, 0);
    ASSERT_NE(frame->GetCurrentPick(), nullptr);
    EXPECT_EQ(frame->GetCurrentPick()->GetPicked().GetCount(), 0);
    // The order matters: sides[0] goes in first and so sets the height.
    for (CGraphicElem* e : sides)
        EXPECT_TRUE(frame->GetCurrentPick()->AddPick(e, pool, true));
    Middle();
    UiTestProcessEvents();
    const std::vector<CGeometrie*> made = Made(4);
    ASSERT_FALSE(made.empty());
    for (CGeometrie* g : made) {
        ASSERT_NE(g, nullptr);
        double x, y, z;
        g->GetStartPoint(x, y, z);
        EXPECT_NEAR(z, 4.0, 1e-9);
        // The strict bounds also reject a path that starts on the outline itself.
        EXPECT_GT(x, 0.0);
        EXPECT_LT(x, 30.0);
        EXPECT_GT(y, 0.0);
        EXPECT_LT(y, 10.0);
        EXPECT_EQ(g->GetAttributes().GetColor(), 5);
    }
    // The picked elements stay; the command started again.
    EXPECT_EQ(pool->geometry->GetCount(), static_cast<int>(4 + made.size()));
    EXPECT_NE(frame->GetCurrentPick(), nullptr);
    // A single call must take back all the paths, however many were made.
    geom->Undo();
    EXPECT_EQ(pool->geometry->GetCount(), 4);
}

TEST_F(MedianProfileTest, AMachinableContourIsTakenWholeAtItsOwnHeight)
{
    std::vector<CGraphicElem*> sides = Sides(0, 0, -2);
    Contour({sides[0], sides[1], sides[2], sides[3]});
    frame->OnCommand(30164, 0);
    // One click on the bottom side stands for all four.
    ClickAt(15, 0);
    Middle();
    UiTestProcessEvents();
    const std::vector<CGeometrie*> made = Made(0);
    ASSERT_FALSE(made.empty());
    for (CGeometrie* g : made) {
        double x, y, z;
        g->GetEndPoint(x, y, z);
        EXPECT_NEAR(z, -2.0, 1e-9);
    }
}

TEST_F(MedianProfileTest, AContourPickedTwiceGivesTheMedianOfItsWholeContourTwice)
{
    // An L whose inner corner bends the medial path, so that the sampling shows.
    const std::vector<CVector> corners = {CVector(0, 0, -2), CVector(30, 0, -2), CVector(30, 10, -2),
                                          CVector(10, 10, -2), CVector(10, 30, -2), CVector(0, 30, -2)};
    auto sides = [&] {
        auto* chain = new CGrElemTree;
        // The modulo closes the loop: the last segment runs from (0, 30) back to (0, 0).
        for (size_t i = 0; i < corners.size(); ++i)
            chain->AddTail(new CSegment_type(corners[i], corners[(i + 1) % corners.size()]));
        return chain;
    };
    CGrElemTree* item = sides();
    CTestOperation* op = Contour({});
    // The segments move to the operation, so only the emptied container is deleted afterwards.
    while (!item->IsEmpty())
        op->geometry->AddTail(item->RemoveHead());
    delete item;
    // What the median computation gives for the contour twice and once, with 0.001 times the
    // box diagonal (30 by 30).
    auto expected = [&](int times) {
        CGrElemTreeList chains, result;
        CPtrList sortable;
        for (int i = 0; i < times; ++i) {
            chains.AddTail(sides());
            // A void pointer carries no type, so the conversion to the base list comes first; a
            // base at an offset has another address.
            sortable.AddTail(static_cast<void*>(static_cast<CGraphicElemList*>(chains.GetTail())));
        }
        Chains_Sort(sortable);
        Compute_Median_Profile(chains, result, 0.001 * std::sqrt(2.0) * 30);
        std::vector<std::array<CVector, 3>> ends;
        for (POSITION pos = result.GetHeadPosition(); pos;) {
            CGrElemTree* t = result.GetNext(pos);
            for (POSITION e = t->GetHeadPosition(); e;) {
                CGraphicElem* g = t->GetNext(e);
                CVector m;
                // A point between the ends tells apart curves that share both ends.
                dynamic_cast<CGeometrie*>(g)->GetPointAt(0.3, &m);
                ends.push_back({StartOf(g), EndOf(g), m});
            }
            // The points were copied into ends, so the elements can go.
            t->DeleteAll();
            delete t;
        }
        for (POSITION pos = chains.GetHeadPosition(); pos;) {
            CGrElemTree* t = chains.GetNext(pos);
            t->DeleteAll();
            delete t;
        }
        return ends;
    };
    const auto twice = expected(2);
    ASSERT_FALSE(twice.empty());
    frame->OnCommand(30164, 0);
    ClickAt(15, 0);
    // This hits the top of the L's upright arm, another side of the same contour, and still counts
    // as a second pick.
    ClickAt(5, 30);
    ASSERT_NE(frame->GetCurrentPick(), nullptr);
    EXPECT_EQ(frame->GetCurrentPick()->GetPicked().GetCount(), 2);
    Middle();
    UiTestProcessEvents();
    const std::vector<CGeometrie*> made = Made(0);
    ASSERT_EQ(made.size(), twice.size());
    // Comparing index by index also requires the same order and direction.
    for (size_t i = 0; i < made.size(); ++i) {
        CVector m;
        made[i]->GetPointAt(0.3, &m);
        EXPECT_LT(StartOf(made[i]).Dist(twice[i][0]), 1e-9);
        EXPECT_LT(EndOf(made[i]).Dist(twice[i][1]), 1e-9);
        EXPECT_LT(m.Dist(twice[i][2]), 1e-9);
    }
    EXPECT_NE(frame->GetCurrentPick(), nullptr);
}
