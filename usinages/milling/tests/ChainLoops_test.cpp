#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "contours/ChainElements.h"
#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "milling/ChainLoops.h"
#include "ChainTestUtil.h"

namespace {

struct ChainLoopsTest : ::testing::Test {
    IntersectionsScope intersections;
    CProfileList profiles;
    ~ChainLoopsTest() override
    {
        for (POSITION pos = profiles.GetHeadPosition(); pos;)
            delete profiles.GetNext(pos);
    }
    CProfile* At(int i) { return profiles.GetAt(profiles.FindIndex(i)); }
};

std::vector<CGraphicElem*> Segments(const std::vector<CVector>& pts, bool closed)
{
    std::vector<CGraphicElem*> v;
    const size_t n = pts.size();
    for (size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i)
        v.push_back(new CSegment_type(pts[i], pts[(i + 1) % n]));
    return v;
}

void AddAll(CGraphicElemList& list, const std::vector<CGraphicElem*>& elems)
{
    for (CGraphicElem* e : elems)
        list.AddTail(e);
}

bool HoldsExactly(CProfile& p, std::vector<CGraphicElem*> elems)
{
    if (p.GetCount() != static_cast<int>(elems.size()))
        return false;
    for (POSITION pos = p.GetHeadPosition(); pos;) {
        auto it = std::find(elems.begin(), elems.end(), p.GetNext(pos));
        if (it == elems.end())
            return false;
        elems.erase(it);
    }
    return true;
}

}  // namespace

TEST_F(ChainLoopsTest, SquareInAnyOrderIsOneLoop)
{
    std::vector<int> order = {0, 1, 2, 3};
    do {
        SCOPED_TRACE(::testing::Message() << order[0] << order[1] << order[2] << order[3]);
        const std::vector<CGraphicElem*> sides = Segments(SquarePoints(0, 0, 10, true), true);
        CGraphicElemList input;
        for (int i : order)
            input.AddTail(sides[i]);
        Chain_Loops_From_Elems(input, profiles, 4, 9, 0, 0);
        EXPECT_TRUE(input.IsEmpty());
        ASSERT_EQ(profiles.GetCount(), 1);
        CProfile* p = profiles.GetHead();
        EXPECT_TRUE(HoldsExactly(*p, sides));
        EXPECT_EQ(p->IsOpen(), 0);
        EXPECT_EQ(p->GetOrientation(), 1);
        EXPECT_EQ(p->m_GroupTag, 4);
        EXPECT_EQ(p->m_IndexTag, 9);
        EXPECT_TRUE(ChainIsConnected(*p, true, 1e-12));
        delete profiles.RemoveHead();
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(ChainLoopsTest, EndsMeetInSpace)
{
    // A square whose last side ends a step above the first side's start: within 0.0005 in
    // space the loop closes; above it the chain stays open, although the contour chainer,
    // which looks in plan view, closes it.
    for (double step : {0.0004, 0.0006}) {
        SCOPED_TRACE(step);
        std::vector<CVector> pts = SquarePoints(0, 0, 10, true);
        std::vector<CGraphicElem*> sides = Segments(pts, false);
        sides.push_back(new CSegment_type(pts[3], CVector(0, 0, step)));
        CGraphicElemList input;
        AddAll(input, sides);
        Chain_Loops_From_Elems(input, profiles, 0, 0, 1, 0);
        ASSERT_EQ(profiles.GetCount(), 1);
        EXPECT_EQ(profiles.GetHead()->IsOpen(), step < GEOM_TOL ? 0 : 1);
        EXPECT_EQ(profiles.GetHead()->GetCount(), 4);
        delete profiles.RemoveHead();

        CGrElemTree tree;
        pts = SquarePoints(0, 0, 10, true);
        AddAll(tree, Segments(pts, false));
        tree.AddTail(new CSegment_type(pts[3], CVector(0, 0, step)));
        Chain_Elements(tree, profiles, 0, 0, 1, 0, 0);
        ASSERT_EQ(profiles.GetCount(), 1);
        EXPECT_EQ(profiles.GetHead()->IsOpen(), 0);
        delete profiles.RemoveHead();
    }
}

TEST_F(ChainLoopsTest, FigureEightFollowsTheSmallerTurnAndClosesOneLobe)
{
    // Two triangles sharing the vertex (0, 0). The chain starts with the right lobe's last
    // side, which ends at the shared vertex: there the right lobe's first side turns right
    // (negative value) and the left lobe's turns left, so the right lobe closes first.
    const CVector o(0, 0, 0);
    const std::vector<CGraphicElem*> right = Segments({o, CVector(10, 5, 0), CVector(10, -5, 0)}, true);
    const std::vector<CGraphicElem*> left = Segments({o, CVector(-10, -5, 0), CVector(-10, 5, 0)}, true);
    CGraphicElemList input;
    input.AddTail(right[2]);
    input.AddTail(left[0]);
    input.AddTail(right[0]);
    input.AddTail(left[1]);
    input.AddTail(right[1]);
    input.AddTail(left[2]);
    Chain_Loops_From_Elems(input, profiles, 0, 0, 0, 0);
    ASSERT_EQ(profiles.GetCount(), 2);
    EXPECT_TRUE(HoldsExactly(*At(0), right));
    EXPECT_TRUE(HoldsExactly(*At(1), left));
    EXPECT_EQ(At(0)->GetOrientation(), -1);
    EXPECT_EQ(At(1)->GetOrientation(), -1);
}

TEST_F(ChainLoopsTest, DanglingSegmentsAndOpenChains)
{
    // A spur leaves the corner (10, 10) of a square, given first or last. Closed loops
    // only: the spur is deleted and the square still closes. With open chains kept, a spur
    // met first is an open profile of its own; one met at the corner is the sharper right
    // turn there, so the chain runs into it and the square's two halves stay open.
    struct Case {
        bool spurFirst;
        int keepOpen;
        int loops, open, elems;
    };
    const Case cases[] = {{true, 0, 1, 0, 4}, {false, 0, 1, 0, 4}, {true, 1, 1, 1, 5},
                          {false, 1, 0, 2, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "first " << c.spurFirst << " keep " << c.keepOpen);
        const std::vector<CGraphicElem*> sides = Segments(SquarePoints(0, 0, 10, true), true);
        CGraphicElem* spur = new CSegment_type(CVector(10, 10, 0), CVector(15, 15, 0));
        CGraphicElemList input;
        if (c.spurFirst)
            input.AddTail(spur);
        AddAll(input, sides);
        if (!c.spurFirst)
            input.AddTail(spur);
        Chain_Loops_From_Elems(input, profiles, 0, 0, c.keepOpen, 0);
        EXPECT_TRUE(input.IsEmpty());
        int loops = 0, open = 0, elems = 0;
        for (POSITION pos = profiles.GetHeadPosition(); pos;) {
            CProfile* p = profiles.GetNext(pos);
            elems += p->GetCount();
            if (p->IsOpen()) {
                ++open;
                EXPECT_EQ(p->GetOrientation(), 1);
                EXPECT_TRUE(ChainIsConnected(*p, false, 1e-12));
            } else {
                ++loops;
                EXPECT_TRUE(HoldsExactly(*p, sides));
            }
            delete p;
        }
        profiles.RemoveAll();
        EXPECT_EQ(loops, c.loops);
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(elems, c.elems);
    }
}

TEST_F(ChainLoopsTest, OrientationFilters)
{
    // Nested squares: a large counter-clockwise one holding a clockwise one that holds a
    // small counter-clockwise one, and a clockwise square apart; an open segment besides.
    struct Case {
        signed char filter;
        std::vector<double> areas;  // signed areas of the closed loops left, sorted
        int open;
    };
    const Case cases[] = {
        {0, {-100.0, -100.0, 4.0, 1600.0}, 1},
        // Only clockwise loops, the innermost of nested ones; open profiles (1) go.
        {-1, {-100.0, -100.0}, 0},
        // Counter-clockwise loops inside another loop go.
        {1, {-100.0, -100.0, 1600.0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.filter));
        CGraphicElemList input;
        AddAll(input, Segments(SquarePoints(0, 0, 40, true), true));
        AddAll(input, Segments(SquarePoints(10, 10, 10, false), true));
        AddAll(input, Segments(SquarePoints(14, 14, 2, true), true));
        AddAll(input, Segments(SquarePoints(60, 0, 10, false), true));
        input.AddTail(new CSegment_type(CVector(100, 0, 0), CVector(110, 0, 0)));
        Chain_Loops_From_Elems(input, profiles, 0, 0, 1, c.filter);
        std::vector<double> areas;
        int open = 0;
        for (POSITION pos = profiles.GetHeadPosition(); pos;) {
            CProfile* p = profiles.GetNext(pos);
            if (p->IsOpen())
                ++open;
            else
                areas.push_back(ChainSignedArea(*p));
            delete p;
        }
        profiles.RemoveAll();
        std::sort(areas.begin(), areas.end());
        ASSERT_EQ(areas.size(), c.areas.size());
        for (size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], c.areas[i], 1e-9);
        EXPECT_EQ(open, c.open);
    }
}

TEST_F(ChainLoopsTest, LooseCircleIsALoop)
{
    // A full circle alone closes on itself; it is neither peeled off nor left open.
    for (int keepOpen : {0, 1}) {
        SCOPED_TRACE(keepOpen);
        CArc_type* circle = new CArc_type;
        circle->SetCircle(CVector(5, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
        CGraphicElemList input;
        input.AddTail(circle);
        Chain_Loops_From_Elems(input, profiles, 0, 0, keepOpen, 0);
        ASSERT_EQ(profiles.GetCount(), 1);
        EXPECT_EQ(profiles.GetHead()->IsOpen(), 0);
        EXPECT_TRUE(HoldsExactly(*profiles.GetHead(), {circle}));
        delete profiles.RemoveHead();
    }
}
