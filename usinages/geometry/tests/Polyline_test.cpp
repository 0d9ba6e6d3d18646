#include "geometry/Polyline_type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ElemTestUtil.h"
#include "base/misuse.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "geometry/VectorList.h"

namespace {

void ExpectVecPolyline(const CVector& v, double x, double y, double z, double tol = 1e-9)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

CPolyline_type Make(std::vector<CVector> pts)
{
    return CPolyline_type(static_cast<UINT>(pts.size()), pts.data());
}

// Smallest distance from p to the edges of the polyline.
double DistanceToPolyline(const CPolyline_type& pl, const CVector& p)
{
    double best = 1e300;
    for (UINT i = 1; i < pl.GetCount(); ++i) {
        CSegment_type s(pl.GetPoint(i - 1), pl.GetPoint(i));
        CVector q;
        s.NearestPoint(&p, &q);
        best = std::min(best, q.Dist(p));
    }
    return best;
}

std::vector<std::string> g_misuse;
void RecordMisuse(const char* m)
{
    g_misuse.push_back(m);
}

}  // namespace

TEST(Polyline, SimplifyKeepsPointsBeyondTheTolerance)
{
    struct Case {
        double tol;
        UINT kept;
    } cases[] = {{5e-4, 2}, {3e-4, 3}};
    for (const Case& c : cases) {
        CPolyline_type p = Make({{0, 0, 0}, {1, 0.0004, 0}, {2, 0, 0}});
        p.Simplify(c.tol);
        EXPECT_EQ(p.GetCount(), c.kept) << c.tol;
    }
    // The distance is taken to the segment, clamped at its ends, not to its line.
    CPolyline_type back = Make({{0, 0, 0}, {3, 0, 0}, {-1, 0, 0}, {2, 0, 0}});
    back.Simplify(0.5);
    ASSERT_EQ(back.GetCount(), 4u);
    // A long sampled straight line collapses to its ends.
    std::vector<CVector> line;
    for (int i = 0; i <= 100000; ++i)
        line.emplace_back(i * 0.01, 0.00001 * ((i * 7919) % 13), 0);
    CPolyline_type longLine = Make(line);
    longLine.Simplify(0.001);
    EXPECT_EQ(longLine.GetCount(), 2u);
    EXPECT_FALSE(longLine.IsLengthValid());
}

TEST(Polyline, OffsetOfTwoPoints)
{
    CPolyline_type p = Make({{0, 0, 0}, {10, 0, 0}});
    EXPECT_TRUE(p.Offset(2, 0));
    ASSERT_EQ(p.GetCount(), 2u);
    ExpectVecPolyline(p.GetPoint(0), 0, -2, 0);
    ExpectVecPolyline(p.GetPoint(1), 10, -2, 0);
    EXPECT_TRUE(p.Offset(0.0001, 0));  // within the tolerance: nothing changes
    ExpectVecPolyline(p.GetPoint(0), 0, -2, 0);
}

TEST(Polyline, OffsetMitresARightAngleCorner)
{
    // Travel +X then +Y: the right side is the outside of the corner.
    CPolyline_type out = Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    ASSERT_TRUE(out.Offset(2, 0));
    ASSERT_EQ(out.GetCount(), 3u);
    ExpectVecPolyline(out.GetPoint(0), 0, -2, 0);
    ExpectVecPolyline(out.GetPoint(1), 12, -2, 0);  // d / cos(45 deg) on the bisector
    ExpectVecPolyline(out.GetPoint(2), 12, 10, 0);
    // Every offset edge keeps the full distance from the source corner.
    CPolyline_type src = Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    for (int k = 0; k <= 100; ++k) {
        CVector q;
        out.GetPointAt(k / 100.0, &q);
        EXPECT_GE(DistanceToPolyline(src, q), 2 - 1e-9) << k;
    }

    CPolyline_type in = Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    ASSERT_TRUE(in.Offset(-2, 0));
    ASSERT_EQ(in.GetCount(), 3u);
    ExpectVecPolyline(in.GetPoint(1), 8, 2, 0);
}

TEST(Polyline, OffsetBevelsCornersSharperThanTheMitreLimit)
{
    // A hairpin of 170 degrees: the mitre would reach 11.5 d; the corner is bevelled at d.
    const double a = 170.0 * GEOM_PI / 180.0;
    CPolyline_type p = Make({{0, 0, 0}, {10, 0, 0}, {10 - 10 * std::cos(GEOM_PI - a), 10 * std::sin(GEOM_PI - a), 0}});
    CPolyline_type src = Make({{0, 0, 0}, {10, 0, 0}, {10 - 10 * std::cos(GEOM_PI - a), 10 * std::sin(GEOM_PI - a), 0}});
    ASSERT_TRUE(p.Offset(1, 0));  // the right side: the outside of this left turn
    EXPECT_EQ(p.GetCount(), 4u);
    for (UINT i = 0; i < p.GetCount(); ++i)
        EXPECT_NEAR(DistanceToPolyline(src, p.GetPoint(i)), 1, 1e-9) << i;
    ExpectVecPolyline(p.GetPoint(1), 10, -1, 0);

    // A full reversal gives a flat cap instead of collapsing onto the vertex.
    CPolyline_type rev = Make({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}});
    ASSERT_TRUE(rev.Offset(1, 0));
    ASSERT_EQ(rev.GetCount(), 4u);
    ExpectVecPolyline(rev.GetPoint(0), 0, -1, 0);
    ExpectVecPolyline(rev.GetPoint(1), 10, -1, 0);
    ExpectVecPolyline(rev.GetPoint(2), 10, 1, 0);
    ExpectVecPolyline(rev.GetPoint(3), 0, 1, 0);
}

TEST(Polyline, OffsetRemovesLoops)
{
    // A new edge that crosses an earlier one cuts the list at the crossing.
    std::vector<CVector> list = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
    CPolyline_type::AddOffsetPoint(list, CVector(5, -5, 0));
    ASSERT_EQ(list.size(), 3u);
    ExpectVecPolyline(list[1], 7.5, 0, 0);
    ExpectVecPolyline(list[2], 5, -5, 0);

    // A V notch narrower than the offset: the loop of its offset is cut, the offset line
    // passes over it.
    CPolyline_type notch = Make({{0, 0, 0}, {10, 0, 0}, {10.5, -3, 0}, {11, 0, 0}, {20, 0, 0}});
    ASSERT_TRUE(notch.Offset(-2, 0));
    for (UINT i = 0; i < notch.GetCount(); ++i)
        EXPECT_NEAR(notch.GetPoint(i).y, 2, 1e-9) << i;
    ExpectVecPolyline(notch.GetPoint(0), 0, 2, 0);
    ExpectVecPolyline(notch.GetPoint(notch.GetCount() - 1), 20, 2, 0);
}

TEST(Polyline, TaperedOffset)
{
    CPolyline_type p = Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    std::unique_ptr<CGeometrie> same(p.OffsetCopyTapered(-3, 0, 0));
    auto* sp = static_cast<CPolyline_type*>(same.get());
    ASSERT_EQ(sp->GetCount(), 3u);
    ExpectVecPolyline(sp->GetPoint(1), 10, 0, -3);

    // A constant wall angle: tan(a) * depth is the same offset at every vertex.
    std::unique_ptr<CGeometrie> t(p.OffsetCopyTapered(-4, 1, 1));
    auto* tp = static_cast<CPolyline_type*>(t.get());
    ASSERT_EQ(tp->GetCount(), 3u);
    ExpectVecPolyline(tp->GetPoint(0), 0, -1, -4);
    EXPECT_NEAR(std::fabs(tp->GetPoint(1).x - 10), 1, 1e-9);
    EXPECT_NEAR(std::fabs(tp->GetPoint(1).y), 1, 1e-9);

    // At the walls' own height the offset is blended from start to end, finite everywhere.
    std::unique_ptr<CGeometrie> level(p.OffsetCopyTapered(0, 1, 3));
    auto* lp = static_cast<CPolyline_type*>(level.get());
    ExpectVecPolyline(lp->GetPoint(0), 0, -1, 0);
    ExpectVecPolyline(lp->GetPoint(2), 13, 10, 0);
    ExpectVecPolyline(lp->GetPoint(1), 12, -2, 0);  // 2 at mid-length, mitred
}

TEST(Polyline, OnePointPolylinesNeverReadASecondPoint)
{
    CPolyline_type one = Make({{1, 2, 3}});
    EXPECT_FALSE(one.Offset(2, 0));
    ExpectVecPolyline(one.GetPoint(0), 1, 2, 3);
    CVector d(9, 9, 9);
    one.GetStartDirection(d.x, d.y, d.z);
    ExpectVecPolyline(d, 0, 0, 0);
    one.GetEndDirection(d.x, d.y, d.z);
    ExpectVecPolyline(d, 0, 0, 0);
    one.Extend(0, 5);
    one.Extend(1, -5);
    ASSERT_EQ(one.GetCount(), 1u);
    ExpectVecPolyline(one.GetPoint(0), 1, 2, 3);
    std::unique_ptr<CGeometrie> t(one.OffsetCopyTapered(0, 1, 2));
    ASSERT_TRUE(t);
    ExpectVecPolyline(static_cast<CPolyline_type*>(t.get())->GetPoint(0), 1, 2, 0);
    CVector p;
    one.GetPointAt(-1, &p);
    ExpectVecPolyline(p, 1, 2, 3);
    one.GetPointAt(2, &p);
    ExpectVecPolyline(p, 1, 2, 3);
    const CVector q(5, 5, 5);
    one.NearestPoint(&q, &p);
    ExpectVecPolyline(p, 1, 2, 3);
    CVector* pts = nullptr;
    one.GetPoints(3, &pts);
    ExpectVecPolyline(pts[2], 1, 2, 3);
    std::free(pts);
    CVector o, n;
    EXPECT_TRUE(one.GetStartFrame(&o, &n));
    ExpectVecPolyline(o, 1, 2, 3);

    // A polyline without XY extent has no sideways direction either.
    CPolyline_type vertical = Make({{1, 1, 0}, {1, 1, 5}});
    EXPECT_FALSE(vertical.Offset(1, 0));
    // A vertical first edge takes its side from the next edge.
    CPolyline_type plunge = Make({{0, 0, 5}, {0, 0, 0}, {10, 0, 0}});
    ASSERT_TRUE(plunge.Offset(1, 0));
    ExpectVecPolyline(plunge.GetPoint(0), 0, -1, 5);
}

TEST(Polyline, AppendSplitAndExtend)
{
    CPolyline_type a = Make({{0, 0, 0}, {5, 0, 0}});
    a.AppendPoints(Make({{5, 0, 0}, {9, 0, 0}}));
    ASSERT_EQ(a.GetCount(), 3u);
    ExpectVecPolyline(a.GetPoint(2), 9, 0, 0);
    a.AppendPoints(Make({{6, 0, 0}, {9, 0, 0}}));
    EXPECT_EQ(a.GetCount(), 3u);
    CPolyline_type empty;
    empty.AppendPoints(a);
    EXPECT_EQ(empty.GetCount(), 3u);

    CPolyline_type s = Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const CVector vertex(10, 0, 0), first(0, 0, 0), last(10, 10, 0), inside(10, 4, 0);
    std::unique_ptr<CGeometrie> tail(s.SplitAtPoint(&vertex, 0.0005));
    ASSERT_TRUE(tail);
    auto* tp = static_cast<CPolyline_type*>(tail.get());
    ASSERT_EQ(s.GetCount(), 2u);
    ASSERT_EQ(tp->GetCount(), 2u);
    ExpectVecPolyline(s.GetPoint(1), 10, 0, 0);
    ExpectVecPolyline(tp->GetPoint(0), 10, 0, 0);
    CPolyline_type s2 = Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    EXPECT_EQ(s2.SplitAtPoint(&first, 0.0005), nullptr);
    EXPECT_EQ(s2.SplitAtPoint(&last, 0.0005), nullptr);
    std::unique_ptr<CGeometrie> t2(s2.SplitAtPoint(&inside, 0.0005));
    ASSERT_TRUE(t2);
    EXPECT_EQ(s2.GetCount(), 3u);
    ExpectVecPolyline(s2.GetPoint(2), 10, 4, 0);
    ExpectVecPolyline(static_cast<CPolyline_type*>(t2.get())->GetPoint(0), 10, 4, 0);

    CPolyline_type e = Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    e.Extend(0, 3);
    ExpectVecPolyline(e.GetPoint(2), 10, 13, 0);
    e.Extend(1, -2);
    ExpectVecPolyline(e.GetPoint(0), 2, 0, 0);
    EXPECT_EQ(e.GetCount(), 3u);
    // Shortening past a vertex drops it.
    e.Extend(1, -9);
    ASSERT_EQ(e.GetCount(), 2u);
    ExpectVecPolyline(e.GetPoint(0), 10, 1, 0);
    EXPECT_NEAR(e.GetLength(), 12, 1e-9);
}

TEST(Polyline, PointOnParametersAndPoints)
{
    CPolyline_type p = Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const CVector vertex(10, 0, 0), start(0, 0, 0), mid(5, 0, 0), above(5, 0, 3);
    EXPECT_EQ(p.IsPointOn(&vertex, 0, 0.0005), 3);  // the end of the edge before it
    EXPECT_EQ(p.IsPointOn(&start, 1, 0.0005), 2);
    EXPECT_EQ(p.IsPointOn(&mid, 0, 0.0005), 1);
    EXPECT_EQ(p.IsPointOn(&above, 0, 0.0005), 0);
    EXPECT_EQ(p.IsPointOnXY(&above, 0, 0.0005), 1);
    const CVector q(10, 5, 0);
    EXPECT_NEAR(p.GetParameter(&q), 0.75, 1e-12);
    CVector out;
    p.GetPointAt(0.75, &out);
    ExpectVecPolyline(out, 10, 5, 0);
    p.GetPointAt(-0.1, &out);
    ExpectVecPolyline(out, -2, 0, 0);
    p.GetPointAt(1.1, &out);
    ExpectVecPolyline(out, 10, 12, 0);
    CVector* pts = nullptr;
    p.GetPoints(5, &pts);
    ExpectVecPolyline(pts[1], 5, 0, 0);
    ExpectVecPolyline(pts[2], 10, 0, 0);
    ExpectVecPolyline(pts[3], 10, 5, 0);
    ExpectVecPolyline(pts[4], 10, 10, 0);
    std::free(pts);

    CVector t, n;
    p.GetTangentAt(&q, &t);
    p.GetNormalAt(&q, &n);
    ExpectVecPolyline(t, 0, 1, 0);
    ExpectVecPolyline(n, -1, 0, 0);

    // Nearest point: the nearest candidate over every edge, not the first foot found.
    CPolyline_type z = Make({{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {0, 1, 0}});
    const CVector nearSecond(5, 0.9, 0);
    z.NearestPoint(&nearSecond, &out);
    ExpectVecPolyline(out, 5, 1, 0);
    const CVector far(20, 20, 0);
    z.FarthestPoint(&far, &out);
    ExpectVecPolyline(out, 0, 0, 0);
    CSegment_type line(CVector(0, 3, 0), CVector(1, 3, 0));
    z.FarthestPointFromElem(&line, &out);  // the vertex nearest to the line
    ExpectVecPolyline(out, 10, 1, 0);
}

TEST(Polyline, SplitByZ)
{
    const double top = 5;
    CPolyline_type rising = Make({{0, 0, 0}, {10, 0, 10}});
    std::unique_ptr<CGrElemTree> r(rising.SplitByZ(&top, nullptr));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->GetCount(), 1);
    auto* seg = dynamic_cast<CSegment_type*>(r->GetHead());
    ASSERT_TRUE(seg);
    ExpectVecPolyline(seg->GetStart(), 0, 0, 0);
    ExpectVecPolyline(seg->GetEnd(), 5, 0, 5);
    DeleteElems(r.get());

    CPolyline_type valley = Make({{0, 0, 10}, {10, 0, 0}, {20, 0, 10}});
    std::unique_ptr<CGrElemTree> v(valley.SplitByZ(&top, nullptr));
    ASSERT_EQ(v->GetCount(), 1);
    auto* pl = dynamic_cast<CPolyline_type*>(v->GetHead());
    ASSERT_TRUE(pl);
    ASSERT_EQ(pl->GetCount(), 3u);
    ExpectVecPolyline(pl->GetPoint(0), 5, 0, 5);
    ExpectVecPolyline(pl->GetPoint(1), 10, 0, 0);
    ExpectVecPolyline(pl->GetPoint(2), 15, 0, 5);
    DeleteElems(v.get());

    // A peak between two runs: the second piece starts where the polyline comes back into
    // the band, not where it left it.
    CPolyline_type peak = Make({{0, 0, 0}, {10, 0, 10}, {20, 0, 0}});
    std::unique_ptr<CGrElemTree> k(peak.SplitByZ(&top, nullptr));
    ASSERT_EQ(k->GetCount(), 2);
    auto* second = dynamic_cast<CSegment_type*>(k->GetTail());
    ASSERT_TRUE(second);
    ExpectVecPolyline(second->GetStart(), 15, 0, 5);
    ExpectVecPolyline(second->GetEnd(), 20, 0, 0);
    ExpectVecPolyline(peak.GetPoint(1), 10, 0, 10);  // the source is left as it was
    DeleteElems(k.get());

    // Nothing outside: none. A jump across the band within one edge: no piece.
    const double bottom = 0;
    CPolyline_type inside = Make({{0, 0, 1}, {5, 0, 4}});
    EXPECT_EQ(inside.SplitByZ(&top, &bottom), nullptr);
    CPolyline_type jump = Make({{0, 0, 10}, {5, 0, -10}});
    std::unique_ptr<CGrElemTree> j(jump.SplitByZ(&top, &bottom));
    ASSERT_TRUE(j);
    EXPECT_EQ(j->GetCount(), 0);
    CPolyline_type one = Make({{0, 0, 50}});
    EXPECT_EQ(one.SplitByZ(&top, nullptr), nullptr);
}

TEST(Polyline, CachesFramesAndCopies)
{
    CPolyline_type p = Make({{0, 0, 0}, {3, 4, 0}});
    EXPECT_NEAR(p.GetLength(), 5, 1e-12);
    p.SetZ(12);
    EXPECT_NEAR(p.GetLength(), 5, 1e-12);
    p.SetEndPoint(3, 4, 0);  // on no edge: the last point moves
    EXPECT_NEAR(p.GetLength(), 13, 1e-12);

    CPolyline_type copy;
    copy.CopyGeometry(p);
    p.Clear();
    ASSERT_EQ(copy.GetCount(), 2u);
    ExpectVecPolyline(copy.GetPoint(1), 3, 4, 0);

    CPolyline_type tilted = Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 1}});
    CVector o, n;
    EXPECT_FALSE(tilted.GetStartFrame(&o, &n));
    ExpectVecPolyline(n, 0, 0, 1);
    CPolyline_type under = Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, -1}});
    EXPECT_TRUE(under.GetStartFrame(&o, &n));
    EXPECT_FALSE(under.IsFlat());
    EXPECT_TRUE(Make({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}).IsClosed());
    EXPECT_TRUE(CPolyline_type().IsClosed());

    g_misuse.clear();
    MisuseHandler previous = SetMisuseHandler(RecordMisuse);
    CVectorList list;
    list.AddTail(new CVector(1, 1, 1));
    CPolyline_type fromList(list);
    fromList.SetPoints(list, 3);
    EXPECT_EQ(g_misuse.size(), 1u);
    EXPECT_EQ(fromList.GetCount(), 1u);
    SetMisuseHandler(previous);
    DeletePtrList(list);

    std::unique_ptr<CPolyline_type> none(Make({{1, 1, 1}, {1, 1, 1.0001}}).ToPolyline(0.01));
    EXPECT_EQ(none, nullptr);
}

TEST(Polyline, PickDistance)
{
    CPolyline_type p = Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    CMatrix44 view;
    view.Scale(10.0);
    const int pick[2] = {130, 50};
    CVector nearest;
    EXPECT_NEAR(p.PickDistance(pick, &view, &nearest, 4), 30, 1e-9);
    ExpectVecPolyline(nearest, 10, 5, 0);
    EXPECT_EQ(CPolyline_type().PickDistance(pick, &view, &nearest, 4), GEOM_UNSET);
}

TEST(Polyline, RecordsRoundTrip)
{
    CPolyline_type p = Make({{0.1, 2, 3}, {4, 5, 6}, {-7, 8e-20, 9}});
    const std::string text = StoreToString([&](CArchive& ar) { p.Serialize(ar); });
    const std::string head = "POLYLINE DEFINITION NB PTS=\"3\" version=\"2\"\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    ASSERT_EQ(text.size(), head.size() + 72 + 13);
    EXPECT_EQ(text.substr(text.size() - 13), "POLYLINE END\n");
    CPolyline_type back;
    LoadFromString(text, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.GetCount(), 3u);
    for (UINT i = 0; i < 3; ++i)
        ExpectVecPolyline(back.GetPoint(i), p.GetPoint(i).x, p.GetPoint(i).y, p.GetPoint(i).z, 0);

    // Older records: one text line per point, or raw bytes after a header without version.
    CPolyline_type lines;
    LoadFromString("POLYLINE DEFINITION NB PTS=\"2\"\nPOLYLINE PT X=1 Y=2 Z=3\r\nPOLYLINE PT X=4 Y=5 Z=6\nPOLYLINE END\nNEXT\n",
                   [&](CArchive& ar) {
                       lines.Serialize(ar);
                       CString rest;
                       ar.ReadString(rest);
                       EXPECT_STREQ(rest, "NEXT");
                   });
    ASSERT_EQ(lines.GetCount(), 2u);
    ExpectVecPolyline(lines.GetPoint(1), 4, 5, 6, 0);
    CPolyline_type oldRaw;
    std::string raw = "POLYLINE DEFINITION NB PTS=\"3\"\n" + text.substr(head.size());
    LoadFromString(raw, [&](CArchive& ar) { oldRaw.Serialize(ar); });
    ASSERT_EQ(oldRaw.GetCount(), 3u);
    ExpectVecPolyline(oldRaw.GetPoint(2), -7, 8e-20, 9, 0);

    // The owner read the header and set the count (and the buffer for version 2).
    CPolyline_type owned;
    owned.PrepareRecord(3, true);
    LoadFromString(text.substr(head.size()), [&](CArchive& ar) { owned.Serialize(ar); });
    ExpectVecPolyline(owned.GetPoint(0), 0.1, 2, 3, 0);

    // A count larger than the file can hold is cut to what is there, never overrun.
    CPolyline_type huge;
    LoadFromString("POLYLINE DEFINITION NB PTS=\"4000000000\" version=\"2\"\n" + text.substr(head.size()),
                   [&](CArchive& ar) { huge.Serialize(ar); });
    EXPECT_LE(huge.GetCount(), 4u);
    CPolyline_type wrong;
    LoadFromString("SEG XS=0\n", [&](CArchive& ar) { wrong.Serialize(ar); });
    EXPECT_EQ(wrong.GetCount(), 0u);
}

TEST(Polyline, RandomizedQueriesAnswerPointsOnThePolyline)
{
    std::mt19937 rng(777);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const double tol = 0.0005;
    for (int iter = 0; iter < 200; ++iter) {
        // X grows along the polyline, so no edge crosses another and a point has one parameter.
        const UINT n = 2 + static_cast<UINT>(std::fabs(u(rng)) * 12);
        std::vector<CVector> pts;
        double x = -50;
        for (UINT i = 0; i < n; ++i) {
            x += 1 + std::fabs(u(rng)) * 10;
            pts.emplace_back(x, u(rng) * 50, iter % 3 == 0 ? u(rng) * 5 : 2.0);
        }
        CPolyline_type pl = Make(pts);
        auto onPolyline = [&](const CVector& p, const char* what) {
            EXPECT_NE(pl.IsPointOn(&p, 1, tol), 0) << what << " iter " << iter;
            EXPECT_LT(DistanceToPolyline(pl, p), tol) << what << " iter " << iter;
        };
        const CVector p(u(rng) * 60, u(rng) * 60, u(rng) * 6);
        CVector out(GEOM_UNSET, 0, 0);
        pl.NearestPoint(&p, &out);
        onPolyline(out, "NearestPoint");
        pl.FarthestPoint(&p, &out);
        onPolyline(out, "FarthestPoint");
        out.Set(GEOM_UNSET, 0, 0);
        pl.ProjectPoint(&p, &out, nullptr, nullptr);
        if (out.x != GEOM_UNSET)
            onPolyline(out, "ProjectPoint");
        const double t = 0.01 + 0.98 * std::fabs(u(rng));
        pl.GetPointAt(t, &out);
        onPolyline(out, "GetPointAt");
        EXPECT_NEAR(pl.GetParameter(&out), t, 1e-5) << iter;
        CVector* sample = nullptr;
        pl.GetPoints(17, &sample);
        for (int i = 0; i < 17; ++i)
            onPolyline(sample[i], "GetPoints");
        std::free(sample);
        CSegment_type seg(CVector(u(rng) * 60, u(rng) * 60, 0), CVector(u(rng) * 60, u(rng) * 60, 0));
        pl.FarthestPointFromElem(&seg, &out);
        onPolyline(out, "FarthestPointFromElem");
        CMatrix44 view;
        view.Scale(4.0);
        const int pick[2] = {static_cast<int>(p.x * 4), static_cast<int>(p.y * 4)};
        if (pl.PickDistance(pick, &view, &out, 8) < GEOM_UNSET)
            onPolyline(out, "PickDistance");
        // Offsets keep every point at the distance from the source or closer (inner loops
        // cut), never farther than the mitre limit allows.
        CPolyline_type off = Make(pts);
        if (off.Offset(1.5, 0))
            for (UINT i = 0; i < off.GetCount(); ++i) {
                const CVector q(off.GetPoint(i).x, off.GetPoint(i).y, 2.0);
                CPolyline_type flat = Make(pts);
                flat.SetZ(2.0);
                EXPECT_LE(DistanceToPolyline(flat, q), 1.5 * CPolyline_type::kMitreLimit + 1e-9);
            }
    }
}

TEST(Polyline, SegmentsConvertToTwoPointPolylines)
{
    CSegment_type s(CVector(0, 0, 1), CVector(10, 0, 1));
    s.GetAttributes().Set(5, -1, 2, nullptr);
    std::unique_ptr<CPolyline_type> p(s.ToPolyline(0.01));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->GetCount(), 2u);
    ExpectVecPolyline(p->GetPoint(1), 10, 0, 1);
    EXPECT_EQ(p->GetAttributes().GetColor(), 5);
    EXPECT_EQ(p->GetAttributes().GetLineStyle(), 2);
    CSegment_type tiny(CVector(0, 0, 0), CVector(0.0004, 0, 0));
    EXPECT_EQ(tiny.ToPolyline(0.01), nullptr);
}
