// V-carving (strategy 16) through the dispatcher and directly: depths by slice, the cut of
// point lists into pieces, skipped nests, the closing moves, the progress texts; and the
// median profile built on the same medial axis.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ChainTestUtil.h"
#include "MedialTestUtil.h"
#include "SpatialTestUtil.h"
#include "VCarveRig.h"
#include "contours/tests/ChainTestUtil.h"
#include "geometry/Arc_type.h"
#include "geometry/Goto_type.h"
#include "geometry/Polyline_type.h"
#include "milling/MedianProfile.h"
#include "milling/PathList.h"
#include "milling/StrategyVCarve.h"

using namespace milling_fixture;
using namespace spatial_test;
using namespace medial_test;

namespace {

struct VCarve : ::testing::Test, vcarve_rig::VCarveRun {
    void Contour(const std::vector<CVector>& pts)
    {
        AddPolygon(*op->geometry, pts, true);
    }
    // One level at -depth below Z 0.
    BYTE Carve(double depth, int passes = 1)
    {
        cycle->prof_pass_type = 2;
        cycle->z_pass_number = passes;
        return RunStrategy(16, 0.0, depth);
    }
    std::vector<CPolyline_type*> Cuts() const
    {
        std::vector<CPolyline_type*> v;
        for (POSITION pos = op->path->GetHeadPosition(); pos;) {
            CGraphicElem* e = op->path->GetNext(pos);
            if (e->GetType() == 4)
                v.push_back(static_cast<CPolyline_type*>(e));
        }
        return v;
    }
};

std::vector<CVector> Rectangle(double x0, double y0, double x1, double y1)
{
    return {CVector(x0, y0, 0), CVector(x1, y0, 0), CVector(x1, y1, 0), CVector(x0, y1, 0)};
}

}  // namespace

TEST(VCarvePieces, CutAtTheSurface)
{
    // Nothing above the surface: one piece.
    std::vector<CVector> below;
    for (int i = 0; i < 6; ++i)
        below.push_back(CVector(i, 0, -1));
    auto p = VCarve_Cut_Pieces(below);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].size(), 6u);
    // Seven points, the fourth and fifth above: points 1-3 and 4-7.
    std::vector<CVector> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(CVector(i, 0, (i == 3 || i == 4) ? 0.5 : -1));
    p = VCarve_Cut_Pieces(seven);
    ASSERT_EQ(p.size(), 2u);
    ASSERT_EQ(p[0].size(), 3u);
    ASSERT_EQ(p[1].size(), 4u);
    EXPECT_EQ(p[0][0].x, 0);
    EXPECT_EQ(p[1][0].x, 3);
    EXPECT_EQ(p[1][3].x, 6);
    // Fewer than two points: none.
    EXPECT_TRUE(VCarve_Cut_Pieces({CVector(0, 0, -1)}).empty());
}

TEST_F(VCarve, ASlotIsCutAtHalfItsWidthAlongItsCentre)
{
    Contour(Rectangle(0, 0, 100, 10));
    ASSERT_EQ(Carve(10), 1);
    const auto cuts = Cuts();
    ASSERT_FALSE(cuts.empty());
    bool centre = false;
    for (auto* p : cuts)
        for (UINT i = 0; i < p->GetCount(); ++i) {
            const CVector q = p->GetPoint(i);
            if (std::fabs(q.y - 5) < 1e-6 && q.x > 5 - 1e-6 && q.x < 95 + 1e-6) {
                EXPECT_NEAR(q.z, -5, 0.01);
                centre = true;
            }
            // The cutter's radius at the surface never passes the walls.
            EXPECT_LE(-q.z, DistToContours({RectContour(0, 0, 100, 10)}, q.x, q.y) + 0.001);
        }
    EXPECT_TRUE(centre);
    // One level: the full height, clamped at the level (a level at -2 holds the centre at -2).
    ASSERT_EQ(Carve(2), 1);
    for (auto* p : Cuts())
        for (UINT i = 0; i < p->GetCount(); ++i)
            EXPECT_GE(p->GetPoint(i).z, -2 - 1e-9);
}

TEST_F(VCarve, TwoLevelsGiveAHalfSliceThenTheFullOne)
{
    Contour(Rectangle(0, 0, 100, 10));
    ASSERT_EQ(Carve(2, 2), 1);  // levels -1 and -2
    // The points of the first slice never go below -0.5, the second reaches -2.
    double lowest = 0;
    bool half = false;
    for (auto* p : Cuts())
        for (UINT i = 0; i < p->GetCount(); ++i) {
            const double z = p->GetPoint(i).z;
            lowest = std::min(lowest, z);
            half = half || std::fabs(z + 0.5) < 1e-6;
        }
    EXPECT_TRUE(half);
    EXPECT_NEAR(lowest, -2, 1e-6);
}

TEST_F(VCarve, ToleranceHasAFloorAndOpenOrInnerNestsGiveNothing)
{
    // A disc of radius 6 (an arc): the path at TOLERANCE 0.001 and 0.01 is the same.
    auto* arc = new CArc_type;
    arc->SetCircle(CVector(56, 0, 0), CVector(50, 0, 0), CVector(0, 0, 1));
    op->geometry->AddTail(arc);
    auto points = [&](double tol) {
        cycle->tolerance.SetValue(tol);
        Carve(10);
        std::vector<CVector> v;
        for (auto* p : Cuts())
            for (UINT i = 0; i < p->GetCount(); ++i)
                v.push_back(p->GetPoint(i));
        return v;
    };
    const std::vector<CVector> a = points(0.001), b = points(0.01);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].Dist(b[i]), 0.0);
}

TEST_F(VCarve, AnOpenProfileGivesNoMoves)
{
    AddPolygon(*op->geometry, {CVector(0, 0, 0), CVector(50, 0, 0), CVector(50, 20, 0)}, false);
    ASSERT_EQ(Carve(5), 1);
    EXPECT_TRUE(Cuts().empty());
    for (POSITION pos = op->path->GetHeadPosition(); pos;)
        EXPECT_FALSE(op->path->GetNext(pos)->IsContourElement());
}

TEST_F(VCarve, AnIslandIsCarvedAroundNotInside)
{
    Contour(Rectangle(0, 0, 60, 60));
    std::vector<CVector> inner = Rectangle(20, 20, 40, 40);
    std::reverse(inner.begin(), inner.end());
    Contour(inner);
    ASSERT_EQ(Carve(30), 1);
    ASSERT_FALSE(Cuts().empty());
    for (auto* p : Cuts())
        for (UINT i = 0; i < p->GetCount(); ++i) {
            const CVector q = p->GetPoint(i);
            EXPECT_FALSE(q.x > 20.001 && q.x < 39.999 && q.y > 20.001 && q.y < 39.999) << q.x << " " << q.y;
        }
}

TEST_F(VCarve, ClosingMovesAndProgress)
{
    Contour(Rectangle(0, 0, 40, 10));
    RecordingSink sink;
    ASSERT_EQ(Carve(10), 1);
    // The loading of the profiles reports its own texts first.
    std::vector<std::string> texts, own;
    for (const std::string& c : sink.calls)
        if (c.rfind("text ", 0) == 0) {
            texts.push_back(c.substr(5));
            if (texts.back().rfind("Set ", 0) == 0 || texts.back().rfind("Slice ", 0) == 0)
                own.push_back(texts.back());
        }
    ASSERT_EQ(own.size(), 4u);
    EXPECT_EQ(own[0], "Set 1/1 A");
    EXPECT_EQ(own[1], "Set 1/1 B");
    EXPECT_EQ(own[2], "Set 1/1 C");
    EXPECT_EQ(own[3].rfind("Slice 1/", 0), 0u);
    EXPECT_EQ(texts.back(), "");
    EXPECT_EQ(sink.calls.back(), "end");
    // The path: spindle on, a descent from the start height, the carving, the lift, stop.
    CGraphicElem* lastMove = nullptr;
    int spindleOn = 0, spindleOff = 0;
    bool descent = false;
    CVector firstCut(0, 0, 0);
    bool haveCut = false;
    for (POSITION pos = op->path->GetHeadPosition(); pos;) {
        CGraphicElem* e = op->path->GetNext(pos);
        if (e->GetType() == 5) {
            const int k = static_cast<CTech_infos_type*>(e)->GetKind();
            spindleOn += k == TECH_SPINDLE_CW || k == TECH_SPINDLE_CCW;
            spindleOff += k == TECH_SPINDLE_STOP;
        }
        if (e->GetType() == 2 && !haveCut)
            descent = true;
        if (e->GetType() == 4 && !haveCut) {
            firstCut = static_cast<CPolyline_type*>(e)->GetPoint(0);
            haveCut = true;
        }
        if (e->GetType() == 7)
            lastMove = e;
    }
    EXPECT_GE(spindleOn, 1);
    EXPECT_EQ(spindleOff, 1);
    EXPECT_TRUE(descent);
    ASSERT_NE(lastMove, nullptr);
    EXPECT_EQ(static_cast<CGoto_type*>(lastMove)->GetMoveType(), 6);
    // Cutting descends from each piece's start (sens 0).
    for (auto* p : Cuts())
        EXPECT_GE(p->GetPoint(0).z, p->GetPoint(p->GetCount() - 1).z - 1e-6);
}

TEST_F(VCarve, NoLevelNoPathAndAStartAboveNeedsNoDescent)
{
    Contour(Rectangle(0, 0, 40, 10));
    op->ClearToolpath();
    cycle->strategy = 16;
    context = Context(0.0, 10.0);
    context->zLevels.clear();
    context->levelCount = 0;
    CGrElemTree path;
    Strategy_VCarve(*context, path, 0, CVector(0, 0, 2));
    EXPECT_TRUE(path.IsEmpty());
    // A start below the carving: no descent segment, the work feed before the first cut.
    context = Context(0.0, 10.0);
    Strategy_VCarve(*context, path, 0, CVector(0, 0, -100));
    ASSERT_FALSE(path.IsEmpty());
    bool cutSeen = false;
    for (POSITION pos = path.GetHeadPosition(); pos && !cutSeen;) {
        CGraphicElem* e = path.GetNext(pos);
        EXPECT_NE(e->GetType(), 2);
        cutSeen = e->GetType() == 4;
    }
    EXPECT_TRUE(context->zLevels.empty());
    path.DeleteAll();
}

// ---------------------------------------------------------------- median profile

namespace {

CGrElemTree* ChainOf(const std::vector<CVector>& pts)
{
    auto* t = new CGrElemTree;
    AddPolygon(*t, pts, true);
    return t;
}

CGrElemTree* CircleChain(double r, double z)
{
    auto* t = new CGrElemTree;
    auto* a = new CArc_type;
    a->SetCircle(CVector(r, 0, z), CVector(0, 0, z), CVector(0, 0, 1));
    t->AddTail(a);
    return t;
}

struct Median {
    CGrElemTreeList chains, result;
    ~Median()
    {
        for (CGrElemTreeList* l : {&chains, &result})
            while (!l->IsEmpty()) {
                CGrElemTree* t = l->RemoveHead();
                t->DeleteAll();
                delete t;
            }
    }
    std::vector<CGeometrie*> Elements() const
    {
        std::vector<CGeometrie*> v;
        for (POSITION p = result.GetHeadPosition(); p;) {
            CGrElemTree* t = result.GetNext(p);
            for (POSITION q = t->GetHeadPosition(); q;)
                v.push_back(static_cast<CGeometrie*>(t->GetNext(q)));
        }
        return v;
    }
};

std::vector<CVector> Lifted(std::vector<CVector> pts, double z)
{
    for (CVector& p : pts)
        p.z = z;
    return pts;
}

}  // namespace

TEST(MedianProfile, HeightsAndTrimming)
{
    {
        Median m;
        m.chains.AddTail(ChainOf(Lifted(Rectangle(0, 0, 100, 20), 5)));
        Compute_Median_Profile(m.chains, m.result, 0.1);
        const auto els = m.Elements();
        ASSERT_FALSE(els.empty());
        for (CGeometrie* g : els) {
            CVector a, b;
            g->GetStartPoint(a.x, a.y, a.z);
            g->GetEndPoint(b.x, b.y, b.z);
            EXPECT_DOUBLE_EQ(a.z, 5);
            EXPECT_DOUBLE_EQ(b.z, 5);
            // The branches lost their ends at the corners.
            for (const CVector& c : Rectangle(0, 0, 100, 20)) {
                EXPECT_GT(std::hypot(a.x - c.x, a.y - c.y), 1e-3);
                EXPECT_GT(std::hypot(b.x - c.x, b.y - c.y), 1e-3);
            }
        }
    }
    {
        // Tops 0 and 10: the middle, 5; the annulus gives a closed median near 15.
        Median m;
        m.chains.AddTail(CircleChain(20, 0));
        m.chains.AddTail(CircleChain(10, 10));
        Compute_Median_Profile(m.chains, m.result, 0.04);
        const auto els = m.Elements();
        ASSERT_FALSE(els.empty());
        for (CGeometrie* g : els) {
            CVector a;
            g->GetStartPoint(a.x, a.y, a.z);
            EXPECT_DOUBLE_EQ(a.z, 5);
            EXPECT_NEAR(std::hypot(a.x, a.y), 15, 0.05);
        }
        ASSERT_EQ(m.result.GetCount(), 1);
        CVector s, e;
        Chain_First_Start(&s, m.result.GetHead());
        Chain_Last_End(&e, m.result.GetHead());
        EXPECT_LT(s.Dist(e), 1e-6);
    }
}

TEST(MedianProfile, InchDrawingsDivideTheTolerance)
{
    auto run = [](double tolerance, int units) {
        Tool_SetUnits(Tool_GetToolUnits(), units);
        Median m;
        m.chains.AddTail(CircleChain(20, 0));
        m.chains.AddTail(CircleChain(10, 0));
        Compute_Median_Profile(m.chains, m.result, tolerance);
        Tool_SetUnits(Tool_GetToolUnits(), 0);
        std::vector<CVector> pts;
        for (CGeometrie* g : m.Elements()) {
            CVector a;
            g->GetStartPoint(a.x, a.y, a.z);
            pts.push_back(a);
        }
        return pts;
    };
    const std::vector<CVector> inch = run(0.1, 1), mm = run(0.1 / 25.4, 0), coarse = run(0.1, 0);
    ASSERT_EQ(inch.size(), mm.size());
    for (size_t i = 0; i < inch.size(); ++i)
        EXPECT_EQ(inch[i].Dist(mm[i]), 0.0);
    EXPECT_NE(coarse.size(), inch.size());
}

TEST_F(VCarve, ClimbingSenseAndPiecesAboveTheSurfaceStayJoined)
{
    Contour(Rectangle(0, 0, 40, 10));
    // sens 1: every chain climbs from its start.
    cycle->sens = 1;
    ASSERT_EQ(Carve(10), 1);
    ASSERT_FALSE(Cuts().empty());
    for (auto* p : Cuts())
        EXPECT_LE(p->GetPoint(0).z, p->GetPoint(p->GetCount() - 1).z + 1e-6);
    // A depth offset of 2 lifts the shallow ends of the corner branches above the surface:
    // the path still runs on from each element's end to the next one's start.
    cycle->sens = 0;
    cycle->depth_offset = 2;
    ASSERT_EQ(Carve(10), 1);
    ASSERT_FALSE(Cuts().empty());
    EXPECT_EQ(vcarve_rig::WalkPath(*op->path).gaps, 0);
    for (auto* p : Cuts())
        for (UINT i = 0; i < p->GetCount(); ++i)
            EXPECT_LE(p->GetPoint(i).z, 2.0 + 1e-9);
}

TEST(MedianProfile, AChainKeepsItsInnerElementsThatTouchTheBoundary)
{
    // Point lists along x, their clearance as given: from the boundary, to it, a two-point
    // list whose points coincide, from the boundary (two points), to it.
    auto list = [](double x0, double x1, double r0, double r1, int n) {
        CMedialPointList l;
        for (int i = 0; i < n; ++i) {
            const double s = n > 1 ? double(i) / (n - 1) : 0.0;
            l.push_back(CMedialPoint{x0 + (x1 - x0) * s, 1.0, r0 + (r1 - r0) * s});
        }
        return l;
    };
    const CMedialChain chain{list(0, 1, 0, 1, 5), list(1, 2, 1, 0, 5), list(2, 2, 0, 0, 2), list(2, 3, 0, 1, 2),
                             list(3, 4, 1, 0, 5)};
    CGrElemTree work;
    Median_Chain_Elements(chain, work);
    // The first and last went; the inner ones stay with their ends on the boundary; the
    // coincident pair gave nothing.
    ASSERT_EQ(work.GetCount(), 2);
    auto* a = static_cast<CGeometrie*>(work.GetHead());
    auto* b = static_cast<CGeometrie*>(work.GetTail());
    EXPECT_EQ(a->GetType(), 4);
    EXPECT_EQ(b->GetType(), 2);
    CVector s, e;
    a->GetStartPoint(s.x, s.y, s.z);
    a->GetEndPoint(e.x, e.y, e.z);
    EXPECT_LT(s.Dist(CVector(1, 1, 1)), 1e-12);
    EXPECT_LT(e.Dist(CVector(2, 1, 0)), 1e-12);
    b->GetStartPoint(s.x, s.y, s.z);
    b->GetEndPoint(e.x, e.y, e.z);
    EXPECT_LT(s.Dist(CVector(2, 1, 0)), 1e-12);
    EXPECT_LT(e.Dist(CVector(3, 1, 1)), 1e-12);
    work.DeleteAll();
    // A chain of one coincident pair, or of one list from the boundary to it: nothing.
    Median_Chain_Elements({list(5, 5, 2, 2, 2)}, work);
    EXPECT_TRUE(work.IsEmpty());
    Median_Chain_Elements({list(0, 1, 0, 0, 5)}, work);
    EXPECT_TRUE(work.IsEmpty());
    // Two points apart: a segment.
    Median_Chain_Elements({list(0, 1, 1, 1, 2)}, work);
    ASSERT_EQ(work.GetCount(), 1);
    EXPECT_EQ(work.GetHead()->GetType(), 2);
    work.DeleteAll();

    // Two rectangles touching at a corner: the chain through the touching point keeps both
    // of its elements there, each with an end on the boundary.
    Median m;
    m.chains.AddTail(ChainOf(Rectangle(0, 0, 20, 10)));
    m.chains.AddTail(ChainOf(Rectangle(20, 10, 40, 20)));
    Compute_Median_Profile(m.chains, m.result, 0.04);
    int atPinch = 0;
    for (CGeometrie* g : m.Elements()) {
        CVector p, q;
        g->GetStartPoint(p.x, p.y, p.z);
        g->GetEndPoint(q.x, q.y, q.z);
        atPinch += (p.DistXY(CVector(20, 10, 0)) < 1e-6) + (q.DistXY(CVector(20, 10, 0)) < 1e-6);
    }
    EXPECT_EQ(atPinch, 2);
}

namespace {

// A closed contour of no area (there and back along one line): no diagram can be built.
std::vector<CVector> Flat(double x0, double x1, double y)
{
    return {CVector(x0, y, 0), CVector(x1, y, 0), CVector((x0 + x1) / 2, y, 0)};
}

}  // namespace

TEST(MedianProfile, ARegionThatCannotBeBuiltLeavesTheChainsFoundSoFar)
{
    Median m;
    auto* earlier = new CGrElemTree;
    earlier->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(1, 0, 0)));
    m.result.AddTail(earlier);
    m.chains.AddTail(ChainOf(Flat(0, 10, 0)));
    Compute_Median_Profile(m.chains, m.result, 0.1);
    ASSERT_EQ(m.result.GetCount(), 1);
    EXPECT_EQ(m.result.GetHead(), earlier);
    EXPECT_EQ(earlier->GetCount(), 1);
}

TEST_F(VCarve, ARegionThatCannotBeBuiltIsSkippedAndTheNextIsCarved)
{
    Contour(Flat(-50, -20, 0));
    Contour(Rectangle(0, 0, 40, 10));
    RecordingSink sink;
    ASSERT_EQ(Carve(10), 1);
    std::vector<std::string> own;
    for (const std::string& c : sink.calls)
        if (c.rfind("text Set ", 0) == 0)
            own.push_back(c.substr(5));
    // The first nest stopped at its diagram, the second went on to its chains.
    const std::vector<std::string> expected{"Set 1/2 A", "Set 1/2 B", "Set 2/2 A", "Set 2/2 B", "Set 2/2 C"};
    EXPECT_EQ(own, expected);
    const auto cuts = Cuts();
    ASSERT_FALSE(cuts.empty());
    for (auto* p : cuts)
        for (UINT i = 0; i < p->GetCount(); ++i) {
            const CVector q = p->GetPoint(i);
            EXPECT_GT(q.x, -1e-6);
            EXPECT_LE(-q.z, DistToContours({RectContour(0, 0, 40, 10)}, q.x, q.y) + 0.001);
        }
    EXPECT_EQ(vcarve_rig::WalkPath(*op->path).gaps, 0);
}

// At a depth cap the cutter runs at the cap wherever the walls are farther apart than the cap
// allows, and on the flanks' depth elsewhere: sampled densely along every carving move, the
// depth is min(clearance / tan 45°, cap) within 0.005, also where the two meet (a chord from
// the last point on the slope to the first at the cap ran up to 0.025 too shallow there).
TEST_F(VCarve, DepthMeetsTheCapWithinFiveMicrons)
{
    std::vector<CVector> star;
    for (int i = 0; i < 10; ++i) {
        const double a = 0.3 + i * M_PI / 5, r = i % 2 ? 6.0 : 15.0;
        star.push_back(CVector(r * std::cos(a), r * std::sin(a), 0));
    }
    const std::vector<std::vector<CVector>> shapes{Rectangle(0, 0, 40, 10), star,
                                                   {CVector(0, 0, 0), CVector(30, 0, 0), CVector(8, 12, 0)}};
    for (const auto& shape : shapes)
        for (double cap : {0.6, 1.0, 2.5}) {
            op->geometry->DeleteAll();
            Contour(shape);
            ASSERT_EQ(Carve(cap), 1);
            const std::vector<CContourSample> walls{CContourSample(shape.begin(), shape.end())};
            double worst = 0.0;
            CVector at;
            for (auto* p : Cuts())
                for (UINT i = 0; i + 1 < p->GetCount(); ++i) {
                    const CVector a = p->GetPoint(i), b = p->GetPoint(i + 1);
                    const double len = std::hypot(b.x - a.x, b.y - a.y);
                    if (len < 1e-6)
                        continue;  // the plunge of a dot
                    const int n = std::max(2, static_cast<int>(len / 0.01));
                    for (int k = 0; k <= n; ++k) {
                        const CVector q = a + (b - a) * (static_cast<double>(k) / n);
                        const double want = -std::min(DistToContours(walls, q.x, q.y), cap);
                        if (std::fabs(q.z - want) > worst) {
                            worst = std::fabs(q.z - want);
                            at = q;
                        }
                    }
                }
            EXPECT_LT(worst, 0.005) << shape.size() << "-gon, cap " << cap << ": at (" << at.x << " " << at.y << " "
                                    << at.z << ")";
        }
}
