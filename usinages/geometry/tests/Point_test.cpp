#include "geometry/Point_type.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ElemTestUtil.h"
#include "geometry/Matrix44.h"

namespace {

CVector Pos(CGeometrie& g)
{
    CVector v;
    g.GetStartPoint(v.x, v.y, v.z);
    return v;
}

}  // namespace

TEST(Point, UnitChange)
{
    struct Case {
        int from, to;
        double expect;
    } cases[] = {
        {1, 0, 25.4},        // inches to millimetres
        {0, 1, 1.0 / 25.4},  // millimetres to inches
        {1, 1, 1.0},
        {0, 0, 1.0},
    };
    for (const Case& c : cases) {
        CPoint_type p(1, 1, 1);
        p.ChangeUnits(c.from, c.to);
        CVector v = Pos(p);
        EXPECT_DOUBLE_EQ(v.x, c.expect) << c.from << "->" << c.to;
        EXPECT_DOUBLE_EQ(v.y, c.expect);
        EXPECT_DOUBLE_EQ(v.z, c.expect);
    }
}

TEST(Point, AxisPermutationsAndMirror)
{
    CPoint_type p(1, 2, 3);
    p.RotateAxes();
    CVector v = Pos(p);
    EXPECT_EQ(v.x, 2);
    EXPECT_EQ(v.y, 3);
    EXPECT_EQ(v.z, 1);
    CPoint_type q(1, 2, 3);
    q.RotateAxesInv();
    v = Pos(q);
    EXPECT_EQ(v.x, 3);
    EXPECT_EQ(v.y, 1);
    EXPECT_EQ(v.z, 2);
    q.MirrorX();
    EXPECT_EQ(Pos(q).x, -3);
    CVector f(2, 3, 4);
    q.ScaleXYZ(&f);
    v = Pos(q);
    EXPECT_EQ(v.x, -6);
    EXPECT_EQ(v.y, 3);
    EXPECT_EQ(v.z, 8);
}

TEST(Point, BoxCodesAndPointOn)
{
    CPoint_type p(5, 5, 0);
    const CVector lo(0, 0, 0), hi(10, 10, 0);
    EXPECT_EQ(p.TestBox(lo, hi), 0);
    EXPECT_EQ(p.TestBox(CVector(6, 0, 0), hi), 1);
    EXPECT_EQ(p.TestBox(CVector(5, 0, 0), hi), 2);  // on an edge

    const CVector near3(5.0003, 5, 0), offZ(5, 5, 3);
    EXPECT_EQ(p.IsPointOn(&near3, 1, 0.0005), 1);
    EXPECT_EQ(p.IsPointOn(&offZ, 1, 0.0005), 0);
    EXPECT_EQ(p.IsPointOnXY(&offZ, 1, 0.0005), 1);
}

TEST(Point, NeutralAnswers)
{
    CPoint_type p(1, 2, 3, 8);
    EXPECT_EQ(p.GetType(), 1);
    EXPECT_EQ(p.IsContourElement(), 1);
    EXPECT_TRUE(p.Offset(5, 0));
    EXPECT_EQ(Pos(p).x, 1);
    EXPECT_EQ(p.ToPolyline(0.01), nullptr);
    const CVector at(1, 2, 3);
    EXPECT_EQ(p.SplitAtPoint(&at, 0.0005), nullptr);
    EXPECT_EQ(p.GetLength(), 0.0);
    EXPECT_FALSE(p.IsLengthValid());  // a point caches no length
    double x = 9, y = 9, z = 9;
    p.GetEndDirection(x, y, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 0);
    CVector n(7, 7, 7);
    p.GetNormalAt(&at, &n);
    EXPECT_EQ(n.x, 7);  // left unchanged

    CVector* pts = nullptr;
    p.GetPoints(3, &pts);
    ASSERT_TRUE(pts);
    EXPECT_EQ(pts[2].z, 3);
    std::free(pts);

    const CVector q(0, 0, 0), up(0, 0, 1);
    EXPECT_FALSE(p.IsInPlane(&q, &up));
    const CVector high(0, 0, 3);
    EXPECT_TRUE(p.IsInPlane(&high, &up));
    std::unique_ptr<CGeometrie> flat(p.ProjectOnPlane(q, up));
    EXPECT_EQ(Pos(*flat).z, 0);
    EXPECT_EQ(static_cast<CPoint_type*>(flat.get())->GetKind(), 8);
}

TEST(Point, DuplicateCopiesPositionAndKindOnly)
{
    CPoint_type p(1, 2, 3, 9);
    p.SetId(11);
    p.GetAttributes().SetColor(4);
    std::unique_ptr<CGeometrie> d(p.Duplicate());
    EXPECT_EQ(static_cast<CPoint_type*>(d.get())->GetKind(), 9);
    EXPECT_EQ(d->GetId(), 0);
    EXPECT_EQ(d->GetAttributes().GetColor(), -1);
    // Clone adds the attributes (not the id).
    std::unique_ptr<CGraphicElem> c(p.Clone());
    EXPECT_EQ(c->GetAttributes().GetColor(), 4);
    EXPECT_EQ(c->GetId(), 0);
    EXPECT_TRUE(p.IsSameAs(static_cast<CGeometrie*>(c.get())));
    CPoint_type far(1, 2, 3.001);
    EXPECT_FALSE(p.IsSameAs(&far));
}

TEST(Point, PickDistanceThroughViewAndFrame)
{
    CPoint_type p(10, 10, 0);
    CMatrix44 view;
    const int pick[2] = {13, 14};
    CVector nearest;
    EXPECT_DOUBLE_EQ(p.PickDistance(pick, &view, &nearest, 2), 5.0);
    EXPECT_EQ(nearest.x, 10);
    CReferentiel frame;
    CMatrix44 t;
    t.SetTranslation(3, 4, 0);
    frame.SetPlacement(t);
    p.GetAttributes().SetReferential(&frame);
    EXPECT_DOUBLE_EQ(p.PickDistance(pick, &view, &nearest, 2), 0.0);
    EXPECT_EQ(nearest.x, 10);
}

TEST(Point, RecordsWithAndWithoutKind)
{
    CPoint_type p(1.5, -2, 0.1, 13);
    p.SetId(3);
    std::string bytes = StoreToString([&](CArchive& ar) { p.Serialize(ar); });
    EXPECT_EQ(bytes, "POINT DEFINITION ID=\"3\"\nPT X=1.5 Y=-2 Z=0.100000000000000006 TYPE=13\n");

    struct Case {
        const char* line;
        double z;
        int kind;
    } cases[] = {
        {"PT X=1.5 Y=-2 Z=0.100000000000000006 TYPE=13\n", 0.1, 13},
        {"PT X=1.5 Y=-2 Z=4\r\n", 4, 5},  // no TYPE: kind 5
    };
    for (const Case& c : cases) {
        CPoint_type r(0, 0, 0, 1);
        LoadFromString(c.line, [&](CArchive& ar) { r.Serialize(ar); });
        CVector v = Pos(r);
        EXPECT_EQ(v.x, 1.5);
        EXPECT_EQ(v.y, -2);
        EXPECT_EQ(v.z, c.z);
        EXPECT_EQ(r.GetKind(), c.kind);
    }
}
