/*
 * Checks the behaviour shared by graphic elements, using small segments and points whose boxes,
 * lengths and positions can be worked out by hand. The cache tests fill an element's stored box
 * and length, change its coordinates, then compare both getters with values rebuilt from the ends,
 * so a stale cache shows up. The frame tests tell an element's own coordinates, read from its
 * ends, from the world box that GetBoundingBox gives through the attached frame. The rest covers
 * box comparison, copying, creation by class name and the choice of drawing routine, which depends
 * on a display mode set outside the element.
 */
#include "geometry/GraphicElem.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "ElemTestUtil.h"
#include "geometry/ActiveDocument.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"

namespace {

// Gives the start in the element's own frame, not in world coordinates: after ChangeReferential
// this value differs although the element has not moved.
CVector StartGraphicElem(CGeometrie& g)
{
    CVector v;
    g.GetStartPoint(v.x, v.y, v.z);
    return v;
}

CVector EndGraphicElem(CGeometrie& g)
{
    CVector v;
    g.GetEndPoint(v.x, v.y, v.z);
    return v;
}

// Box and length that the element's present ends give.
void ExpectCachesMatchGeometry(CGeometrie& g, const std::string& what)
{
    // The two ends span the whole box only for straight elements and points, so a curved element
    // would not fit this helper. It also needs an element without a frame, because the ends are
    // local while GetBoundingBox answers in world coordinates.
    CVector s = StartGraphicElem(g), e = EndGraphicElem(g), mn, mx;
    g.GetBoundingBox(&mn, &mx);
    EXPECT_DOUBLE_EQ(mn.x, std::fmin(s.x, e.x)) << what;
    EXPECT_DOUBLE_EQ(mn.y, std::fmin(s.y, e.y)) << what;
    EXPECT_DOUBLE_EQ(mn.z, std::fmin(s.z, e.z)) << what;
    EXPECT_DOUBLE_EQ(mx.x, std::fmax(s.x, e.x)) << what;
    EXPECT_DOUBLE_EQ(mx.y, std::fmax(s.y, e.y)) << what;
    EXPECT_DOUBLE_EQ(mx.z, std::fmax(s.z, e.z)) << what;
    EXPECT_DOUBLE_EQ(g.GetLength(), s.Dist(e)) << what;
}

// Records which drawing the dispatch chose.
class DrawProbe : public CPoint_type {
public:
    // Each override stores a prefix and the type it was given, so type 3 through this one leaves
    // "gdi3". The other arguments are ignored, which lets the caller pass null for the state and
    // the device context.
    void DrawGDI(CDocDrawState*, CDC*, const CMatrix44*, int type) override { last = "gdi" + std::to_string(type); }
    void DrawGL(const CMatrix44*, int type) override { last = "gl" + std::to_string(type); }
    void DrawAlt(const CMatrix44*, int type) override { last = "alt" + std::to_string(type); }
    std::string last;
};

}  // namespace

TEST(ElementCaches, EveryCoordinateChangeClearsBoxAndLength)
{
    // A turn of 0.7 radians about Z plus a shift; setting the translation afterwards keeps the
    // rotation.
    CMatrix44 rot;
    rot.SetRotation(2, 0.7);
    rot.SetTranslation(3, -2, 1);
    const CVector scale(2, -1, 3);
    CVector p(5, 1, 1);  // on the segment below
    // One row for each way of changing a segment. Some of them, such as Translate, keep the length
    // and move only the box, so both values have to be compared.
    struct Op {
        const char* name;
        std::function<void(CSegment_type&)> apply;
    } ops[] = {
        {"SetStartPoint", [](CSegment_type& s) { s.SetStartPoint(-4, 2, 1); }},
        {"SetEndPoint", [](CSegment_type& s) { s.SetEndPoint(20, 5, 7); }},
        {"SetPoints", [](CSegment_type& s) { s.SetPoints(CVector(1, 1, 1), CVector(2, 3, 4)); }},
        {"SetZ", [](CSegment_type& s) { s.SetZ(9); }},
        {"Offset", [](CSegment_type& s) { s.Offset(3, 0); }},
        {"Extend", [](CSegment_type& s) { s.Extend(0, 4); }},
        {"Translate", [](CSegment_type& s) { s.Translate(1, 2, 3); }},
        {"ScaleXYZ", [&](CSegment_type& s) { s.ScaleXYZ(&scale); }},
        {"RotateAxes", [](CSegment_type& s) { s.RotateAxes(); }},
        {"RotateAxesInv", [](CSegment_type& s) { s.RotateAxesInv(); }},
        {"MirrorX", [](CSegment_type& s) { s.MirrorX(); }},
        {"Transform", [&](CSegment_type& s) { s.Transform(rot); }},
        {"ChangeUnits", [](CSegment_type& s) { s.ChangeUnits(1, 0); }},
        {"SplitAtPoint", [&](CSegment_type& s) { delete s.SplitAtPoint(&p, 0.0005); }},
        {"Serialize", [](CSegment_type& s) {
             LoadFromString("SEG XS=1 YS=2 ZS=3 XE=-4 YE=5 ZE=6\n", [&](CArchive& ar) { s.Serialize(ar); });
         }},
    };
    for (const Op& op : ops) {
        // A new segment for each row keeps the operations independent. The check before the
        // operation matters: with empty caches, the getters would compute fresh values afterwards
        // and a missing invalidation would go unnoticed. SetZ(9), for instance, must take the
        // length from sqrt(104) to 10.
        CSegment_type s(0, 1, 0, 10, 1, 2);
        ExpectCachesMatchGeometry(s, std::string("before ") + op.name);  // fills both caches
        op.apply(s);
        ExpectCachesMatchGeometry(s, op.name);
    }

    // Reverse changes neither cache (and needs not).
    CSegment_type r(0, 0, 0, 3, 4, 0);
    ExpectCachesMatchGeometry(r, "before Reverse");
    r.Reverse();
    // The flags are read before the helper runs, since its getters would fill a cleared cache
    // again. Swapping the ends leaves the minimum, the maximum and the distance of 5 as they were.
    EXPECT_TRUE(r.IsBoxValid());
    EXPECT_TRUE(r.IsLengthValid());
    ExpectCachesMatchGeometry(r, "Reverse");

    struct PointOp {
        const char* name;
        std::function<void(CPoint_type&)> apply;
    } pointOps[] = {
        {"SetPosition", [](CPoint_type& q) { q.SetPosition(4, 5, 6); }},
        {"Set", [](CPoint_type& q) { q.Set(4, 5, 6, 3); }},
        {"SetEndPoint", [](CPoint_type& q) { q.SetEndPoint(-1, 0, 2); }},
        {"SetZ", [](CPoint_type& q) { q.SetZ(-8); }},
        {"Translate", [](CPoint_type& q) { q.Translate(1, 1, 1); }},
        {"Transform", [&](CPoint_type& q) { q.Transform(rot); }},
        {"RotateAxes", [](CPoint_type& q) { q.RotateAxes(); }},
        {"ChangeUnits", [](CPoint_type& q) { q.ChangeUnits(0, 1); }},
    };
    for (const PointOp& op : pointOps) {
        // Same order as for the segments: fill, change, compare. The expected length is the
        // distance between the two ends that the point reports.
        CPoint_type q(1, 2, 3);
        ExpectCachesMatchGeometry(q, std::string("before ") + op.name);
        op.apply(q);
        ExpectCachesMatchGeometry(q, op.name);
    }
}

TEST(ElementCaches, LengthAfterSetZOnASlopedSegment)
{
    // The first GetLength stores 5 for the 3-4-5 slope. SetZ then puts both ends at the same
    // height, so just the 3 along X remains; a length kept from before would still read 5.
    CSegment_type s(0, 0, 0, 3, 0, 4);
    EXPECT_DOUBLE_EQ(s.GetLength(), 5);
    s.SetZ(0);
    EXPECT_DOUBLE_EQ(s.GetLength(), 3);
}

TEST(ElementFrames, ChangeReferentialKeepsTheWorldPlace)
{
    // The frames are declared before the segment, so they outlive it; its attributes refer to them
    // by pointer.
    CReferentiel a, b;
    CMatrix44 ma, mb;
    // Frame a makes a quarter turn about Z and then shifts by 100 in X, so local (1,0,0) lands at
    // (100,1,0) and (2,0,0) at (100,2,0).
    ma.SetRotation(2, GEOM_PI_2);
    ma.SetTranslation(100, 0, 0);
    a.SetPlacement(ma);
    mb.SetTranslation(0, 50, 0);
    b.SetPlacement(mb);

    CSegment_type s(1, 0, 0, 2, 0, 0);
    // Attaching a frame through the attributes leaves the coordinates alone and so moves the
    // element in the world. ChangeReferential does the opposite: it rewrites the coordinates to
    // hold the world place.
    s.GetAttributes().SetReferential(&a);
    CVector w0, w1;
    s.GetBoundingBox(&w0, &w1);
    EXPECT_NEAR(w0.x, 100, 1e-9);
    EXPECT_NEAR(w0.y, 1, 1e-9);
    EXPECT_NEAR(w1.y, 2, 1e-9);

    // The same frame: nothing changes, not even the box-valid flag.
    ASSERT_TRUE(s.IsBoxValid());
    s.ChangeReferential(&a);
    EXPECT_TRUE(s.IsBoxValid());
    EXPECT_EQ(StartGraphicElem(s).x, 1);

    // World (100,1) less the shift (0,50) of frame b gives local (100,-49), while the world box
    // has to stay the same.
    s.ChangeReferential(&b);
    EXPECT_EQ(s.GetAttributes().GetReferential(), &b);
    EXPECT_NEAR(StartGraphicElem(s).x, 100, 1e-9);
    EXPECT_NEAR(StartGraphicElem(s).y, 1 - 50, 1e-9);
    CVector v0, v1;
    s.GetBoundingBox(&v0, &v1);
    EXPECT_NEAR(v0.x, w0.x, 1e-9);
    EXPECT_NEAR(v0.y, w0.y, 1e-9);
    EXPECT_NEAR(v1.y, w1.y, 1e-9);

    // A null frame means world coordinates, so the ends now read (100,1) and (100,2) directly.
    s.ChangeReferential(nullptr);
    EXPECT_EQ(s.GetAttributes().GetReferential(), nullptr);
    EXPECT_NEAR(StartGraphicElem(s).y, 1, 1e-9);
    EXPECT_NEAR(EndGraphicElem(s).y, 2, 1e-9);

    CSegment_type none(0, 0, 0, 1, 0, 0);
    none.ChangeReferential(nullptr);
    EXPECT_EQ(EndGraphicElem(none).x, 1);
}

TEST(ElementFrames, BoundingBoxThroughFrameAndMatrix)
{
    CReferentiel f;
    CMatrix44 t;
    t.SetTranslation(10, 0, 0);
    f.SetPlacement(t);
    CSegment_type s(0, 0, 0, 1, 2, 3);
    CMatrix44 m;
    m.Scale3(2, 2, 2);
    CVector mn, mx;
    // With no frame attached, only m acts: z = 3 is doubled to 6.
    s.GetBoundingBox(&mn, &mx, &m);
    EXPECT_DOUBLE_EQ(mx.z, 6);
    s.GetAttributes().SetReferential(&f);
    s.GetBoundingBox(&mn, &mx, &m);  // the frame first, then m
    // The frame moves x from 0..1 to 10..11 and the scale doubles that to 20..22. The opposite
    // order would give 10..12.
    EXPECT_DOUBLE_EQ(mn.x, 20);
    EXPECT_DOUBLE_EQ(mx.x, 22);
    // The local box leaves out both the frame and the matrix.
    s.GetLocalBox(&mn, &mx);
    EXPECT_DOUBLE_EQ(mn.x, 0);
    EXPECT_DOUBLE_EQ(mx.x, 1);
}

TEST(ElementBoxes, GapIsNeverNegativeForDisjointBoxes)
{
    CSegment_type a(0, 0, 0, 1, 1, 1);  // box (0,0,0)-(1,1,1)
    // The gap is measured in the XY plane. For the box from (4,5) to (6,6) it is 4 - 1 = 3 in X
    // and 5 - 1 = 4 in Y, hence 5 between the corners. Where the boxes overlap along one axis,
    // just the other axis counts.
    struct Case {
        CVector min, max;
        double gap;
    } cases[] = {
        {{0.5, 0.5, 0.5}, {3, 3, 3}, 0},              // overlapping
        {{1.0004, 0, 0}, {2, 1, 1}, 0},               // touching within 0.0005
        {{4, 0, 0}, {5, 1, 1}, 3},                    // side by side in X
        {{-5, 0, 0}, {-2, 1, 1}, 2},
        {{0, 3, 0}, {1, 4, 1}, 2},                    // above in Y
        {{0, -4, 0}, {1, -1.5, 1}, 1.5},              // below in Y
        {{4, 5, 0}, {6, 6, 1}, 5},                    // diagonal: corner to corner
        {{-4, -5, 0}, {-3, -3, 1}, std::hypot(3, 3)},
        {{0.2, 0.2, 5}, {0.8, 0.8, 6}, 0},            // apart only in Z: no XY gap
    };
    for (const Case& c : cases)
        EXPECT_NEAR(a.GetBoxGap(c.min, c.max), c.gap, 1e-12) << c.min.x << " " << c.min.y << " " << c.min.z;
}

TEST(ElementBoxes, TestBoxWithAndBoxHelpers)
{
    CSegment_type a(0, 0, 0, 1, 1, 1), inside(0.2, 0.2, 0.2, 0.5, 0.5, 0.5), far(5, 5, 5, 6, 6, 6),
        cross(0.5, 0.5, 0.5, 3, 3, 3);
    // The answer describes the receiver relative to the argument: here the receiver lies within a.
    EXPECT_EQ(inside.TestBoxWith(a), BOX_INSIDE);
    EXPECT_EQ(a.TestBoxWith(far), BOX_DISJOINT);
    EXPECT_EQ(a.TestBoxWith(cross), BOX_OVERLAP);

    CVector mn, mx;
    // A reset box is inverted, with its minimum at DBL_MAX and its maximum at -DBL_MAX, so the
    // first point added becomes both corners. The two points below then give (-1,-2,3) to (1,4,3).
    Box_Reset(mn, mx);
    EXPECT_EQ(mn.x, DBL_MAX);
    EXPECT_EQ(mx.z, -DBL_MAX);
    Box_Extend(mn, mx, CVector(1, -2, 3));
    Box_Extend(mn, mx, CVector(-1, 4, 3));
    EXPECT_EQ(mn.x, -1);
    EXPECT_EQ(mn.y, -2);
    EXPECT_EQ(mx.y, 4);
    EXPECT_EQ(mx.z, 3);
}

TEST(ElementCopies, CopyBaseAndCopyGeometry)
{
    CSegment_type src(1, 2, 3, 4, 5, 6);
    src.SetId(42);
    src.SetRole(2);
    src.SetMarker(7);
    src.GetAttributes().Set(1, 2, 3, nullptr);
    // Fills the length cache of the source, so that the copy can be seen to take over the valid
    // flag along with the value.
    src.GetLength();

    CSegment_type dst(0, 0, 0, 0, 0, 0);
    dst.CopyGeometry(src);
    EXPECT_EQ(StartGraphicElem(dst).x, 1);
    EXPECT_EQ(EndGraphicElem(dst).z, 6);
    EXPECT_EQ(dst.GetId(), 42);
    // The value given to SetRole is read back through GetMark.
    EXPECT_EQ(dst.GetMark(), 2);
    EXPECT_EQ(dst.GetMarker(), 7);
    EXPECT_EQ(dst.GetAttributes().GetLineStyle(), 3);
    EXPECT_TRUE(dst.IsLengthValid());
    EXPECT_DOUBLE_EQ(dst.GetLength(), src.GetLength());

    // A copy made through CopyBase writes the same id in its record.
    std::string rec = StoreToString([&](CArchive& ar) { dst.Serialize(ar); });
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // record begins with the text.
    EXPECT_EQ(rec.rfind("SEG DEFINITION ID=\"42\"\n", 0), 0u);

    // Between different classes nothing is copied.
    CPoint_type pt(9, 9, 9);
    pt.CopyGeometry(src);
    EXPECT_EQ(StartGraphicElem(pt).x, 9);
    EXPECT_EQ(pt.GetId(), 0);
    CPoint_type pt2(1, 1, 1, 3);
    pt.CopyGeometry(pt2);
    EXPECT_EQ(StartGraphicElem(pt).x, 1);
    EXPECT_EQ(pt.GetKind(), 3);

    // A new element carries the constructed base state.
    CPoint_type fresh(0, 0, 0);
    EXPECT_EQ(fresh.GetMarker(), ELEM_MARKER_NONE);
    EXPECT_EQ(fresh.GetMark(), 0);
    EXPECT_EQ(fresh.GetId(), 0);
    // The box of a new element is not computed until it is asked for.
    EXPECT_FALSE(fresh.IsBoxValid());
}

TEST(ElementClasses, CreatedFromTheirClassNames)
{
    struct Case {
        const char* name;
        int type;
    } cases[] = {{"CPoint_type", 1}, {"CSegment_type", 2}, {"CReferentiel", 110}};
    for (const Case& c : cases) {
        // The caller owns the created object. The assertion below stops the test on a null result
        // before it is dereferenced.
        std::unique_ptr<CObject> o(CRuntimeClass::CreateObject(c.name));
        ASSERT_TRUE(o) << c.name;
        EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CGeometrie)));
        EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CGraphicElem)));
        EXPECT_STREQ(o->GetRuntimeClass()->m_lpszClassName, c.name);
        EXPECT_EQ(static_cast<CGraphicElem*>(o.get())->GetType(), c.type);
    }
    // The abstract bases are known but not creatable.
    EXPECT_NE(CRuntimeClass::FromName("CGeometrie"), nullptr);
    // Creating an abstract class by name answers null, though the name itself is found.
    EXPECT_EQ(CRuntimeClass::CreateObject("CGeometrie"), nullptr);
}

TEST(ElementDrawing, DispatchFollowsTheDisplayMode)
{
    DrawProbe p;
    CMatrix44 view;
    struct Case {
        BYTE mode;
        BYTE result;
        const char* drawn;
    } cases[] = {{DISPLAY_GDI, 1, "gdi3"}, {DISPLAY_OPENGL, 1, "gl3"}, {DISPLAY_NONE, 1, "alt3"}, {7, 0, ""}};
    for (const Case& c : cases) {
        // Clearing matters for the last row: mode 7 draws nothing and returns 0, and without it
        // "alt3" from the row before would remain.
        p.last.clear();
        SetDisplayMode(c.mode);
        EXPECT_EQ(p.Draw(nullptr, nullptr, &view, 3), c.result);
        EXPECT_EQ(p.last, c.drawn);
    }
    // The mode outlives this test, so it is put back to GDI for those that follow.
    SetDisplayMode(DISPLAY_GDI);
}
