#include <gtest/gtest.h>

#include <cmath>

#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/ElemJoin.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "milling/ChainOffset.h"
#include "milling/OffsetSet.h"
#include "milling/OffsetTrim.h"
#include "milling/PathContext.h"
#include "ChainTestUtil.h"
#include "ClipperRef.h"

namespace {

struct OffsetTrimTest : ::testing::Test {
    IntersectionsScope intersections;
};

// Deletes the profiles of a list when the test ends.
struct ProfilesScope {
    CProfileList list;
    ~ProfilesScope()
    {
        for (POSITION pos = list.GetHeadPosition(); pos;)
            delete list.GetNext(pos);
    }
};

double EnclosedArea(const CProfileList& profiles)
{
    double area = 0.0;
    for (POSITION pos = profiles.GetHeadPosition(); pos;)
        area += ChainSignedArea(*profiles.GetNext(pos));
    return area;
}

// The library's area of the counter-clockwise polygon offset by d (outwards for d > 0).
double LibraryArea(const CGrElemTree& chain, double d)
{
    return clipper_ref::Area(clipper_ref::Offset(clipper_ref::ChainPath(chain, 1e-5), d, 1e-5));
}

// An arc above the X axis from (5, h + 3) to (15, h + 3) whose middle lies at height h: its
// middle is its point nearest the axis.
CArc_type* Bulge(double h, int mark = 0)
{
    CArc_type* a =
        new CArc_type(CVector(5, h + 3, 0), CVector(10, h, 0), CVector(15, h + 3, 0));
    a->SetRole(mark);
    return a;
}

}

TEST_F(OffsetTrimTest, GougeThresholds)
{
    struct Case {
        double height;
        int mark;
        bool splineSource;
        double distance;
        bool kept;
    };
    const Case cases[] = {
        {1.9996, 0, false, 2.0, true},    // 2 is not above 1.9996 + 0.0005
        {1.9990, 0, false, 2.0, false},
        {1.9990, 0, false, -2.0, false},  // the side does not matter
        {1.9805, 1, false, 2.0, true},    // joining segment: 0.02
        {1.9790, 1, false, 2.0, false},
        {9.9860, 0, true, 10.0, true},    // next to a spline: 0.0015 x 10
        {9.9840, 0, true, 10.0, false},
        {9.9860, 0, false, 10.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.height << " mark " << c.mark << " spline "
                                          << c.splineSource << " d " << c.distance);
        OwnedTree source, raw;
        if (c.splineSource) {
            const CVector pts[3] = {CVector(0, 0, 0), CVector(10, 0, 0), CVector(20, 0, 0)};
            source.AddTail(new CSpline_type(pts, 3));
        } else {
            source.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0)));
        }
        // The bulge's middle is its only point that may come too near.
        raw.AddTail(Bulge(c.height, c.mark));
        CDoubleArray d = DistanceArray({c.distance});
        Offset_Remove_Gouging(source, d, raw);
        EXPECT_EQ(raw.GetCount(), c.kept ? 1 : 0);
        // The removed element left the index too.
        std::vector<CGraphicElem*> found;
        EXPECT_EQ(raw.Search(CVector(0, 0, -1), CVector(20, 15, 1), &found), c.kept ? 1 : 0);
    }
}

TEST_F(OffsetTrimTest, EachElementHasItsOwnDistance)
{
    // The distances follow the raw offset's positions, removed elements counted.
    OwnedTree source, raw;
    source.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0)));
    CGeometrie* near = Bulge(1.999);
    CGeometrie* far = Bulge(4.0);
    CGeometrie* kept = Bulge(4.0);
    raw.AddTail(near);
    raw.AddTail(far);
    raw.AddTail(kept);
    CDoubleArray d = DistanceArray({2.0, 5.0, 3.0});
    Offset_Remove_Gouging(source, d, raw);
    ASSERT_EQ(raw.GetCount(), 1);
    EXPECT_EQ(raw.GetHead(), kept);
    EXPECT_EQ(d.GetCount(), 3);
}

TEST_F(OffsetTrimTest, EveryEndAndEverySourceElementCounts)
{
    // An element any point of which comes near any element of the source gouges (not only
    // its start, middle or end); an empty source removes nothing.
    OwnedTree source;
    source.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0)));
    source.AddTail(new CSegment_type(CVector(20, 0, 0), CVector(20, 20, 0)));
    // A vertical half circle standing over (40, 0): its top is at (40, 0, 3).
    source.AddTail(new CArc_type(CVector(40, -3, 0), CVector(40, 0, 3), CVector(40, 3, 0)));
    struct Case {
        CVector a, b;
        bool kept;
    };
    const Case cases[] = {
        {CVector(5, 2.5, 0), CVector(5, 10, 0), true},
        {CVector(5, 1.9, 0), CVector(5, 10, 0), false},     // start
        {CVector(5, 10, 0), CVector(5, 1.9, 0), false},     // end
        {CVector(18.1, 5, 0), CVector(18.1, 10, 0), false}, // the second side
        {CVector(14, 10, 0), CVector(17, 10, 0), true},
        {CVector(12, 10, 0), CVector(40, 10, 0), false},   // across the second side
        {CVector(12, 22.5, 0), CVector(40, 22.5, 0), true},  // past its end
        {CVector(39, 0, 4.99), CVector(41, 0, 4.99), false},  // middle above the arc's top
        {CVector(39, 0, 5.01), CVector(41, 0, 5.01), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a.x << " " << c.a.y << " " << c.a.z);
        OwnedTree raw;
        raw.AddTail(new CSegment_type(c.a, c.b));
        CDoubleArray d = DistanceArray({2.0});
        Offset_Remove_Gouging(source, d, raw);
        EXPECT_EQ(raw.GetCount(), c.kept ? 1 : 0);
    }
    OwnedTree empty, raw;
    raw.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(1, 0, 0)));
    CDoubleArray d = DistanceArray({2.0});
    Offset_Remove_Gouging(empty, d, raw);
    EXPECT_EQ(raw.GetCount(), 1);
}

TEST_F(OffsetTrimTest, OpenChainKeepsItsOpenOffset)
{
    // An L offset to the outside of its corner: one open profile, rounded at the corner.
    OwnedTree chain;
    AddPolygon(chain, {CVector(0, 0, 0), CVector(20, 0, 0), CVector(20, 20, 0)}, false);
    ProfilesScope result;
    Chain_Offset_Uniform(result.list, 1, 2.0, PATH_NO_CORNER_LIMIT, chain);
    ASSERT_EQ(result.list.GetCount(), 1);
    CProfile* p = result.list.GetHead();
    EXPECT_EQ(p->IsOpen(), 1);
    EXPECT_EQ(p->GetOrientation(), 1);
    EXPECT_EQ(p->GetCount(), 3);
    EXPECT_TRUE(ChainIsConnected(*p, false, 1e-9));
    EXPECT_LT(Elem_StartPoint(*GeomAt(*p, 0)).Dist(CVector(0, -2, 0)), 1e-9);
    EXPECT_LT(Elem_EndPoint(*GeomAt(*p, 2)).Dist(CVector(22, 20, 0)), 1e-9);
    // Offset inwards by more than the legs allow: the corner's offset stays open too, one
    // profile from (0, 12) to (8, 12) and up to (8, 20).
    delete result.list.RemoveHead();  // the result list is emptied, not deleted, by the call
    Chain_Offset_Uniform(result.list, 1, -12.0, PATH_NO_CORNER_LIMIT, chain);
    ASSERT_EQ(result.list.GetCount(), 1);
    EXPECT_NEAR(result.list.GetHead()->GetLength(), 16.0, 1e-6);
    EXPECT_LT(Elem_StartPoint(*GeomAt(*result.list.GetHead(), 0)).Dist(CVector(0, 12, 0)), 1e-6);
    for (POSITION pos = result.list.GetHeadPosition(); pos;) {
        CProfile* q = result.list.GetNext(pos);
        EXPECT_EQ(q->IsOpen(), 1);
        for (CGeometrie* e : GeomElems(*q))
            for (double t : {0.0, 0.5, 1.0}) {
                CVector pt(0, 0, 0);
                e->GetPointAt(t, &pt);
                EXPECT_GE(DistanceToChain(pt, chain), 12.0 - GEOM_TOL);
            }
        delete q;
    }
    result.list.RemoveAll();
}

TEST_F(OffsetTrimTest, ClosedChainFiltersLoopsByTheSourceOrientation)
{
    // A raw offset of three loops well inside a 60 x 60 square: a clockwise one, a
    // counter-clockwise one beside it and a counter-clockwise one inside the first.
    for (bool ccw : {false, true}) {
        SCOPED_TRACE(ccw ? "counter-clockwise source" : "clockwise source");
        OwnedTree source, raw;
        AddPolygon(source, SquarePoints(0, 0, 60, ccw), true);
        AddPolygon(raw, SquarePoints(10, 10, 30, false), true);
        AddPolygon(raw, SquarePoints(45, 10, 5, true), true);
        AddPolygon(raw, SquarePoints(20, 20, 5, true), true);
        CDoubleArray d = DistanceArray(12, 5.0);
        CVector min, max;
        const signed char sense = GetListRunBox(source, 0, 4, &min, &max);
        ASSERT_EQ(sense, ccw ? 1 : -1);
        ProfilesScope result;
        Chain_Trim_Offset(result.list, source, sense, 7, 0, raw, d);
        EXPECT_EQ(raw.GetCount(), 0);
        std::vector<double> areas;
        for (POSITION pos = result.list.GetHeadPosition(); pos;) {
            CProfile* p = result.list.GetNext(pos);
            EXPECT_EQ(p->m_IndexTag, 7);
            EXPECT_EQ(p->m_GroupTag, 0);
            areas.push_back(ChainSignedArea(*p));
        }
        std::sort(areas.begin(), areas.end());
        if (ccw) {
            // Counter-clockwise loops inside another loop go; the others stay.
            ASSERT_EQ(areas.size(), 2u);
            EXPECT_NEAR(areas[0], -900.0, 1e-9);
            EXPECT_NEAR(areas[1], 25.0, 1e-9);
        } else {
            // Loops running against the clockwise source go.
            ASSERT_EQ(areas.size(), 1u);
            EXPECT_NEAR(areas[0], -900.0, 1e-9);
        }
    }
}

TEST_F(OffsetTrimTest, ThinNeckSplitsTheInwardOffset)
{
    // Two 20 x 20 squares joined by a neck 2 wide: offset inwards by 1.5 the neck goes and
    // two loops stay, each the library's.
    const std::vector<CVector> dumbbell = {
        CVector(0, 0, 0),   CVector(20, 0, 0),  CVector(20, 9, 0),  CVector(30, 9, 0),
        CVector(30, 0, 0),  CVector(50, 0, 0),  CVector(50, 20, 0), CVector(30, 20, 0),
        CVector(30, 11, 0), CVector(20, 11, 0), CVector(20, 20, 0), CVector(0, 20, 0)};
    for (double d : {0.8, 1.5}) {
        SCOPED_TRACE(d);
        OwnedTree source;
        AddPolygon(source, dumbbell, true);
        ProfilesScope result;
        Chain_Offset_Uniform(result.list, 0, -d, PATH_NO_CORNER_LIMIT, source);
        ASSERT_EQ(result.list.GetCount(), d < 1.0 ? 1 : 2);
        for (POSITION pos = result.list.GetHeadPosition(); pos;) {
            CProfile* p = result.list.GetNext(pos);
            EXPECT_EQ(p->IsOpen(), 0);
            EXPECT_EQ(p->GetOrientation(), 1);
            EXPECT_TRUE(ChainIsConnected(*p, true, GEOM_TOL));
        }
        EXPECT_NEAR(EnclosedArea(result.list), LibraryArea(source, -d), 0.01);
    }
}

TEST_F(OffsetTrimTest, InwardOffsetPastASpikeKeepsTheBody)
{
    // A spike 4 wide at its base stands on a 40 x 40 square between two inner corners; an
    // inward offset by 5 swallows both of its sides, while their offsets still give the
    // clean offset a piece next to the corners' arcs.
    const std::vector<CVector> spiked = {CVector(0, 0, 0),   CVector(40, 0, 0),
                                         CVector(40, 40, 0), CVector(22, 40, 0),
                                         CVector(20, 60, 0), CVector(18, 40, 0),
                                         CVector(0, 40, 0)};
    for (size_t first = 0; first < spiked.size(); ++first) {
        SCOPED_TRACE(::testing::Message() << "from vertex " << first);
        std::vector<CVector> pts(spiked.begin() + first, spiked.end());
        pts.insert(pts.end(), spiked.begin(), spiked.begin() + first);
        OwnedTree source, raw;
        AddPolygon(source, pts, true);
        // The raw offset is one connected loop.
        CDoubleArray dist = DistanceArray(7, -5.0);
        Chain_Offset(source, &raw, 7, dist, 0, PATH_NO_CORNER_LIMIT);
        EXPECT_TRUE(ChainIsConnected(raw, true, GEOM_TOL));
        raw.DeleteAll();
        ProfilesScope result;
        Chain_Offset_Uniform(result.list, 0, -5.0, PATH_NO_CORNER_LIMIT, source);
        ASSERT_EQ(result.list.GetCount(), 1);
        EXPECT_NEAR(EnclosedArea(result.list), LibraryArea(source, -5.0), 0.01);
        for (CGeometrie* e : GeomElems(*result.list.GetHead()))
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                CVector q(0, 0, 0);
                e->GetPointAt(t, &q);
                EXPECT_NEAR(DistanceToChain(q, source), 5.0, GEOM_TOL);
            }
    }
}

TEST_F(OffsetTrimTest, InwardOffsetOfAStarKeepsSidesNextToRoundedCorners)
{
    // A star whose spikes all vanish under the offset. Where a spike stands between two
    // corners that the offset rounds, the offsets of the spike's sides hold pieces of the
    // clean offset beside the corner arcs, though a trim reverses them.
    const std::vector<CVector> star = {
        CVector(44.2818, -5.7107, 0),  CVector(32.3102, -1.5020, 0),
        CVector(48.2399, 14.2127, 0),  CVector(20.2487, 2.6325, 0),
        CVector(29.6894, 29.2773, 0),  CVector(13.0591, 7.8146, 0),
        CVector(6.7548, 29.4627, 0),   CVector(5.1519, 4.0827, 0),
        CVector(-12.4403, 17.2093, 0), CVector(-2.6205, 1.4630, 0),
        CVector(-21.9420, 2.1387, 0),  CVector(-9.5010, -8.0082, 0),
        CVector(-27.5350, -20.9748, 0), CVector(-5.3973, -19.7821, 0),
        CVector(-12.0945, -33.2927, 0), CVector(0.8564, -28.7595, 0),
        CVector(5.3913, -50.4222, 0),  CVector(12.7590, -29.1682, 0),
        CVector(30.2409, -44.8440, 0), CVector(20.3926, -17.8423, 0),
        CVector(44.3983, -32.0486, 0), CVector(25.3491, -13.2542, 0)};
    OwnedTree source;
    AddPolygon(source, star, true);
    ProfilesScope result;
    Chain_Offset_Uniform(result.list, 0, -8.1215, PATH_NO_CORNER_LIMIT, source);
    ASSERT_EQ(result.list.GetCount(), 1);
    EXPECT_NEAR(EnclosedArea(result.list), LibraryArea(source, -8.1215), 0.01);
}

TEST_F(OffsetTrimTest, OutwardOffsetPastAHollowArc)
{
    // A 20 x 20 square whose top side is a hollow arc of radius 10.25: offset outwards by 12
    // the arc's offset goes through its centre and is dropped, and the rounding arcs of the
    // corners next to it close the loop over the hollow.
    for (double d : {4.0, 12.0}) {
        SCOPED_TRACE(d);
        OwnedTree source;
        source.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0)));
        source.AddTail(new CSegment_type(CVector(20, 0, 0), CVector(20, 20, 0)));
        source.AddTail(new CArc_type(CVector(20, 20, 0), CVector(10, 12, 0), CVector(0, 20, 0)));
        source.AddTail(new CSegment_type(CVector(0, 20, 0), CVector(0, 0, 0)));
        ProfilesScope result;
        Chain_Offset_Uniform(result.list, 0, d, PATH_NO_CORNER_LIMIT, source);
        ASSERT_EQ(result.list.GetCount(), 1);
        CProfile* p = result.list.GetHead();
        EXPECT_TRUE(ChainIsConnected(*p, true, GEOM_TOL));
        EXPECT_NEAR(EnclosedArea(result.list), LibraryArea(source, d), 0.01);
        for (CGeometrie* e : GeomElems(*p))
            for (double t : {0.0, 0.5, 1.0}) {
                CVector q(0, 0, 0);
                e->GetPointAt(t, &q);
                EXPECT_NEAR(DistanceToChain(q, source), d, GEOM_TOL);
            }
    }
}

TEST_F(OffsetTrimTest, OffsetOfASetProfileAppendsItsLoops)
{
    // A 40 x 40 pocket with a 10 x 10 island (clockwise); the island offset by 2 outwards,
    // then the pocket by 25, more than half its width.
    COffsetSet set;
    OwnedTree pocket, island;
    AddPolygon(pocket, SquarePoints(0, 0, 40, true), true);
    AddPolygon(island, SquarePoints(15, 15, 10, false), true);
    set.AddChain(pocket, 0, 0, 0);
    set.AddChain(island, 0, 0, 0);
    ASSERT_EQ(set.profileCount, 2);
    const int sourceElems = set.elements.GetCount();

    set.OffsetProfile(set.start[1], set.count[1], set.open[1], -2.0, PATH_NO_CORNER_LIMIT);
    ASSERT_EQ(set.profileCount, 3);
    EXPECT_EQ(set.start[2], sourceElems);
    EXPECT_EQ(set.count[2], 8);
    EXPECT_EQ(set.elements.GetCount(), sourceElems + 8);

    EXPECT_EQ(set.TrimLastOffset(1, 0, 2.0), 1);
    ASSERT_EQ(set.profileCount, 3);
    EXPECT_EQ(set.sourceCount, 2);
    EXPECT_EQ(set.parent[2], 1);
    EXPECT_EQ(set.pass[2], 0);
    EXPECT_EQ(set.open[2], 0);
    EXPECT_EQ(set.orientation[2], -1);
    EXPECT_EQ(set.count[2], 8);
    EXPECT_EQ(set.elements.GetCount(), sourceElems + 8);
    EXPECT_NEAR(set.boxMin[2].x, 13.0, 1e-9);
    EXPECT_NEAR(set.boxMax[2].y, 27.0, 1e-9);
    CGraphicElemList loop;
    POSITION pos = set.elements.FindIndex(set.start[2]);
    for (int i = 0; i < set.count[2]; ++i)
        loop.AddTail(set.elements.GetNext(pos));
    EXPECT_NEAR(ChainSignedArea(loop), -(100.0 + 4 * 10 * 2 + M_PI * 4), 1e-6);

    set.OffsetProfile(set.start[0], set.count[0], set.open[0], -25.0, PATH_NO_CORNER_LIMIT);
    ASSERT_EQ(set.profileCount, 4);
    EXPECT_EQ(set.TrimLastOffset(0, 0, 25.0), 0);
    EXPECT_EQ(set.profileCount, 3);
    EXPECT_EQ(set.elements.GetCount(), sourceElems + 8);
    EXPECT_EQ(set.count[3], 0);
    EXPECT_EQ(set.start[3], 0);
    EXPECT_EQ(set.elements.CountEntries(), set.elements.GetCount());
}

TEST_F(OffsetTrimTest, TrimOfALongOffsetKeepsTheSetIndexed)
{
    // A 40-gon: its raw offset is taken out of the set in one go and the index of what
    // stays is built anew.
    COffsetSet set;
    OwnedTree polygon;
    std::vector<CVector> pts;
    for (int i = 0; i < 40; ++i)
        pts.emplace_back(30.0 * std::cos(i * M_PI / 20), 30.0 * std::sin(i * M_PI / 20), 0.0);
    AddPolygon(polygon, pts, true);
    set.AddChain(polygon, 0, 0, 0);
    set.OffsetProfile(set.start[0], set.count[0], set.open[0], -3.0, PATH_NO_CORNER_LIMIT);
    ASSERT_GT(set.count[1], 16);
    EXPECT_EQ(set.TrimLastOffset(0, 0, 3.0), 1);
    EXPECT_EQ(set.count[1], 40);
    EXPECT_EQ(set.elements.GetCount(), 80);
    EXPECT_EQ(set.elements.CountEntries(), 80);
    EXPECT_TRUE(set.elements.IsValid());
    std::vector<CGraphicElem*> found;
    // The source's side through (30, 0) and the loop's side 3 inside it.
    EXPECT_EQ(set.elements.Search(CVector(26.5, -0.1, -1), CVector(30.1, 0.1, 1), &found), 4);
}

TEST_F(OffsetTrimTest, ChainAndAppendKeepsClosedLoops)
{
    COffsetSet set;
    OwnedTree pocket;
    AddPolygon(pocket, SquarePoints(0, 0, 40, true), true);
    set.AddChain(pocket, 0, 0, 0);
    // A square loop given out of order and a dangling segment.
    CGrElemTree loose;
    const std::vector<CVector> sq = SquarePoints(5, 5, 10, true);
    for (int i : {2, 0, 3, 1})
        loose.AddTail(new CSegment_type(sq[i], sq[(i + 1) % 4]));
    loose.AddTail(new CSegment_type(CVector(30, 30, 0), CVector(35, 30, 0)));
    int appended = -1;
    set.ChainAndAppend(loose, set.profileCount, 3, appended);
    EXPECT_EQ(appended, 1);
    EXPECT_EQ(loose.GetCount(), 0);
    ASSERT_EQ(set.profileCount, 2);
    EXPECT_EQ(set.pass[1], 3);
    EXPECT_EQ(set.parent[1], 0);
    EXPECT_EQ(set.count[1], 4);
    EXPECT_EQ(set.open[1], 0);
    EXPECT_EQ(set.orientation[1], 1);
    EXPECT_EQ(set.elements.GetCount(), 8);
}

TEST_F(OffsetTrimTest, InwardOffsetOverTheFineChordsOfALobeTipKeepsTheLoop)
{
    // A drafted pocket's level contour: the star r = 45 + 5 sin(13 a) as 2000 chords, each
    // moved outwards by 0.21 and joined to its neighbours at their crossing; of it the 61
    // chords about a lobe's tip, closed through the centre. Offset inwards by 3, the chords at
    // the tip give offsets shorter than the tolerance; taken out, they left a gap that no
    // chaining closed, and the level lost its contour. Both the level contours' way (raw
    // offset, then its cleaning) and the uniform offset keep the loop the library has.
    const int n = 2000;
    const double h = 2.4 * std::tan(5.0 * M_PI / 180.0);
    std::vector<CVector> star(n);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n, r = 45.0 + 5.0 * std::sin(13.0 * a);
        star[i] = CVector(r * std::cos(a), r * std::sin(a), 0.0);
    }
    std::vector<CVector> level;
    for (int i = 470; i <= 530; ++i) {
        const CVector a = star[i - 1], b = star[i], c = star[i + 1];
        CVector d1 = b - a, d2 = c - b;
        d1.Normalize();
        d2.Normalize();
        const CVector p1 = a + CVector(d1.y, -d1.x, 0) * h, p2 = b + CVector(d2.y, -d2.x, 0) * h;
        const CVector w = p2 - p1;
        const double t = (w.x * d2.y - w.y * d2.x) / (d1.x * d2.y - d1.y * d2.x);
        level.push_back(p1 + d1 * t);
    }
    level.push_back(CVector(0, 0, 0));
    OwnedTree source;
    AddPolygon(source, level, true);
    const int count = source.GetCount();
    const double library = LibraryArea(source, -3.0);
    ASSERT_GT(library, 1.0);
    for (bool uniform : {false, true}) {
        SCOPED_TRACE(uniform ? "uniform offset" : "raw offset and cleaning");
        ProfilesScope result;
        if (uniform) {
            Chain_Offset_Uniform(result.list, 0, -3.0, GEOM_2PI, source);
        } else {
            CDoubleArray d = DistanceArray(count, -3.0);
            CGrElemTree raw;
            Chain_Offset(source, &raw, count, d, 0, GEOM_2PI);
            CVector min, max;
            Chain_Trim_Offset(result.list, source, GetListRunBox(source, 0, count, &min, &max), 0,
                              0, raw, d);
            raw.DeleteAll();
        }
        ASSERT_EQ(result.list.GetCount(), 1);
        EXPECT_TRUE(ChainIsConnected(*result.list.GetHead(), true, GEOM_TOL));
        EXPECT_NEAR(EnclosedArea(result.list), library, 1e-3 * library);
    }
}
