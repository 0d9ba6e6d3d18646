// Shapes of drilling tools and milling cutters, the build dispatch and the drawing choice.
#include <gtest/gtest.h>

#include <cmath>

#include "ToolShapeTestUtil.h"
#include "ToolTestUtil.h"
#include "geometry/ActiveDocument.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

namespace {

const double kPiToolShape = 3.14159265358979323846;

// The point (r, 0, z) turned about Z by k * 45 degrees.
CVector Turned(double r, double z, int k) { return CVector(r * std::cos(k * kPiToolShape / 4), r * std::sin(k * kPiToolShape / 4), z); }

int CountEightLines(CGrElemTree& tree, double r0, double z0, double r1, double z1)
{
    int n = 0;
    for (int k = 0; k < 8; ++k)
        n += CountWithEnds<CSegment_type>(tree, Turned(r0, z0, k), Turned(r1, z1, k));
    return n;
}

bool HasCircle(CGrElemTree& tree, double r, double z)
{
    for (const CircleInfo& c : Circles(tree))
        if (std::fabs(c.radius - r) < 1e-6 && std::fabs(c.centre.z - z) < 1e-6 && std::hypot(c.centre.x, c.centre.y) < 1e-6)
            return true;
    return false;
}

TEST(ToolShape, DrillTipHeightTopViewAndWireframe)
{
    ShapeSettings keep;
    CTool t;
    MakeTool(t, TOOL_FAMILY_DRILL, 1, 10, 0, 40, 118, 60);
    Tool_Build_Shape(t);
    const double f = 5 / std::tan(59 * kPiToolShape / 180);
    EXPECT_NEAR(f, 3.004, 0.001);

    auto top = Circles(t.shape_top);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_NEAR(top[0].radius, 5, 1e-9);
    EXPECT_EQ(Elems(t.shape_top).size(), 1u);

    auto wire = Circles(t.shape_wire);
    ASSERT_EQ(wire.size(), 3u);
    EXPECT_NEAR(wire[0].centre.z, f, 1e-9);
    EXPECT_NEAR(wire[1].centre.z, 60, 1e-9);
    EXPECT_NEAR(wire[2].centre.z, 40, 1e-9);
    for (const CircleInfo& c : wire)
        EXPECT_NEAR(c.radius, 5, 1e-9);
    EXPECT_EQ(CountEightLines(t.shape_wire, 5, f, 5, 60), 8);
    EXPECT_EQ(CountEightLines(t.shape_wire, 0, 0, 5, f), 8);
    EXPECT_EQ(Elems(t.shape_wire).size(), 3u + 16u);

    // Side outline: the rectangle, the cutting-length line and the two tip lines.
    EXPECT_EQ(Elems(t.shape_side).size(), 7u);
    EXPECT_EQ(CountWithEnds<CSegment_type>(t.shape_side, CVector(-5, -40, 0), CVector(5, -40, 0)), 1);
    EXPECT_EQ(CountWithEnds<CSegment_type>(t.shape_side, CVector(0, 0, 0), CVector(5, -f, 0)), 1);
}

TEST(ToolShape, MillingCutterDrawsFlatEndAndKeepsItsRecord)
{
    // Building a shape must not change the tool: the stored angle stays as it was.
    ShapeSettings keep;
    CTool t;
    MakeTool(t, TOOL_FAMILY_MILL, 0, 10, 0, 20, 118, 50);
    t.end_angle = "118";
    Tool_Build_Shape(t);
    EXPECT_DOUBLE_EQ(t.end_angle.GetValue(), 118);
    EXPECT_STREQ(t.end_angle.GetText().GetString(), "118");
    // Flat end: generating lines from z = 0, no tip lines, top circle at the tip.
    EXPECT_EQ(CountEightLines(t.shape_wire, 5, 0, 5, 50), 8);
    EXPECT_EQ(CountEightLines(t.shape_wire, 0, 0, 5, 0), 0);
    EXPECT_TRUE(HasCircle(t.shape_wire, 5, 0));
    // The same with a drawing.
    CTool d;
    MakeTool(d, TOOL_FAMILY_MILL, 1, 10, 0, 20, 118, 50);
    SetDisplayMode(DISPLAY_NONE);
    Tool_Draw(nullptr, 0, CMatrix44(), d, nullptr);
    SetDisplayMode(DISPLAY_GDI);
    EXPECT_DOUBLE_EQ(d.end_angle.GetValue(), 118);
    EXPECT_FALSE(d.shape_top.IsEmpty());
}

TEST(ToolShape, BallAndTorusEnds)
{
    ShapeSettings keep;
    CTool ball;
    MakeTool(ball, TOOL_FAMILY_MILL, 2, 10, 0, 20, 0, 50);
    Tool_Build_Shape(ball);
    EXPECT_TRUE(HasCircle(ball.shape_top, 5, 5));
    EXPECT_EQ(CountEightLines(ball.shape_wire, 5, 5, 5, 50), 8);
    int arcs = 0;
    for (int k = 0; k < 8; ++k)
        arcs += CountWithEnds<CArc_type>(ball.shape_wire, Turned(5, 5, k), CVector(0, 0, 0));
    EXPECT_EQ(arcs, 8);
    EXPECT_EQ(CountWithEnds<CArc_type>(ball.shape_side, CVector(-5, -5, 0), CVector(5, -5, 0)), 1);

    CTool torus;
    MakeTool(torus, TOOL_FAMILY_MILL, 3, 10, 2, 20, 0, 50);
    Tool_Build_Shape(torus);
    auto top = Circles(torus.shape_top);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_NEAR(top[0].radius, 5, 1e-9);
    EXPECT_NEAR(top[1].radius, 3, 1e-9);
    EXPECT_TRUE(HasCircle(torus.shape_wire, 3, 0));
    EXPECT_TRUE(HasCircle(torus.shape_wire, 5, 2));
    arcs = 0;
    for (int k = 0; k < 8; ++k)
        arcs += CountWithEnds<CArc_type>(torus.shape_wire, Turned(5, 2, k), Turned(3, 0, k));
    EXPECT_EQ(arcs, 8);
    // The corner arcs bulge outwards and downwards: their middle lies on the corner circle.
    for (CArc_type* a : OfType<CArc_type>(torus.shape_wire)) {
        CVector c;
        a->GetCenter(c.x, c.y, c.z);
        EXPECT_NEAR(std::fabs(a->GetRadius()), 2, 1e-9);
        EXPECT_NEAR(c.z, 2, 1e-9);
    }
}

TEST(ToolShape, CentreDrillAndCuttingLength)
{
    ShapeSettings keep;
    // Small diameter 0: the pointed tip of a plain drill with f = tan(A/2) r.
    CTool c;
    MakeTool(c, TOOL_FAMILY_DRILL, 0, 10, 0, 5, 90, 60);
    Tool_Build_Shape(c);
    const double f = std::tan(45 * kPiToolShape / 180) * 5;
    EXPECT_EQ(CountEightLines(c.shape_wire, 0, 0, 5, f), 8);
    EXPECT_EQ(Circles(c.shape_top).size(), 1u);
    // With a pilot of diameter 4, length 5: pilot circle on top, three tip segments per copy.
    CTool p;
    MakeTool(p, TOOL_FAMILY_DRILL, 0, 10, 4, 5, 90, 60);
    Tool_Build_Shape(p);
    const double fp = 5 + std::tan(45 * kPiToolShape / 180) * (5 - 2);
    const double H = 2 / std::tan(45 * kPiToolShape / 180);
    auto top = Circles(p.shape_top);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_NEAR(top[0].radius, 2, 1e-9);
    EXPECT_EQ(CountEightLines(p.shape_wire, 0, 0, 2, H), 8);
    EXPECT_EQ(CountEightLines(p.shape_wire, 2, H, 2, 5), 8);
    EXPECT_EQ(CountEightLines(p.shape_wire, 2, 5, 5, fp), 8);
    EXPECT_TRUE(HasCircle(p.shape_wire, 2, H));
    EXPECT_TRUE(HasCircle(p.shape_wire, 2, 5));

    // Length not above the cutting length: no cutting-length circle or line.
    CTool s;
    MakeTool(s, TOOL_FAMILY_DRILL, 1, 10, 0, 60, 118, 60);
    Tool_Build_Shape(s);
    EXPECT_EQ(Circles(s.shape_wire).size(), 2u);
    EXPECT_EQ(Elems(s.shape_side).size(), 6u);
}

TEST(ToolShape, SpecialCuttersAndNoHolder)
{
    ShapeSettings keep;
    struct Case {
        int type;
        double e;
        double angle;
        size_t topCircles;
    } cases[] = {{4, 1, 10, 3}, {5, 6, 0, 2}, {6, 2, 0, 2}};
    for (const Case& k : cases) {
        CTool a, b;
        MakeTool(a, TOOL_FAMILY_MILL, k.type, 10, k.e, 5, k.angle, 40);
        MakeTool(b, TOOL_FAMILY_MILL, k.type, 10, k.e, 5, k.angle, 40);
        b.support = "d20h30;";
        Tool_Build_Shape(a);
        Tool_Build_Shape(b);
        EXPECT_EQ(Circles(a.shape_top).size(), k.topCircles) << k.type;
        EXPECT_EQ(Elems(a.shape_wire).size(), Elems(b.shape_wire).size()) << k.type;
        EXPECT_FALSE(a.shape_side.IsEmpty());
        EXPECT_DOUBLE_EQ(a.end_angle.GetValue(), k.angle);
    }
    // Conical cutter with corner radius 1 and taper 10 degrees: radii and heights.
    CTool c;
    MakeTool(c, TOOL_FAMILY_MILL, 4, 10, 1, 5, 10, 40);
    Tool_Build_Shape(c);
    const double a = 10 * kPiToolShape / 180, r1 = 5 + std::cos(a), h1 = 1 - std::sin(a), r2 = r1 + std::tan(a) * (5 - h1);
    EXPECT_TRUE(HasCircle(c.shape_wire, r1, h1));
    EXPECT_TRUE(HasCircle(c.shape_wire, r2, 5));
    EXPECT_TRUE(HasCircle(c.shape_wire, r2, 40));
    EXPECT_EQ(CountEightLines(c.shape_wire, r1, h1, r2, 5), 8);
    // Side outline closed: bottom, 2 arcs, 2 cones, 2 shanks, top.
    EXPECT_EQ(Elems(c.shape_side).size(), 8u);
    // Three-sided disc cutter: disc of radius 5 and height 5, neck of radius 3 up to 40.
    CTool disc;
    MakeTool(disc, TOOL_FAMILY_MILL, 5, 10, 6, 5, 0, 40);
    Tool_Build_Shape(disc);
    for (auto rz : {std::pair<double, double>{5, 5}, {5, 0}, {3, 5}, {3, 40}})
        EXPECT_TRUE(HasCircle(disc.shape_wire, rz.first, rz.second)) << rz.first << " " << rz.second;
    EXPECT_EQ(CountEightLines(disc.shape_wire, 5, 0, 5, 5), 8);
    EXPECT_EQ(CountEightLines(disc.shape_wire, 3, 5, 3, 40), 8);
    EXPECT_EQ(Elems(disc.shape_side).size(), 7u);
    EXPECT_EQ(CountWithEnds<CSegment_type>(disc.shape_side, CVector(3, -5, 0), CVector(3, -40, 0)), 1);
    // Corner-rounding cutter: concave arc centred at (R, 0, 0).
    CTool r;
    MakeTool(r, TOOL_FAMILY_MILL, 6, 10, 2, 0, 0, 30);
    Tool_Build_Shape(r);
    EXPECT_TRUE(HasCircle(r.shape_wire, 7, 2));
    int arcs = 0;
    for (CArc_type* arc : OfType<CArc_type>(r.shape_wire)) {
        CVector ctr;
        arc->GetCenter(ctr.x, ctr.y, ctr.z);
        EXPECT_NEAR(std::hypot(ctr.x, ctr.y), 7, 1e-9);
        ++arcs;
    }
    EXPECT_EQ(arcs, 8);
}

// Every element of both trees compared point for point.
void ExpectSameTrees(CGrElemTree& a, CGrElemTree& b, double tol)
{
    auto ea = Elems(a), eb = Elems(b);
    ASSERT_EQ(ea.size(), eb.size());
    for (size_t i = 0; i < ea.size(); ++i) {
        EXPECT_TRUE(Near(StartOf(ea[i]), StartOf(eb[i]), tol)) << i;
        EXPECT_TRUE(Near(EndOf(ea[i]), EndOf(eb[i]), tol)) << i;
        CArc_type* aa = dynamic_cast<CArc_type*>(ea[i]);
        CArc_type* ab = dynamic_cast<CArc_type*>(eb[i]);
        ASSERT_EQ(aa == nullptr, ab == nullptr);
        if (aa) {
            EXPECT_NEAR(std::fabs(aa->GetRadius()), std::fabs(ab->GetRadius()), tol) << i;
        }
    }
}

TEST(ToolShape, InchToolOnMillimetreDrawingScaledOnce)
{
    ShapeSettings keep;
    struct Case {
        int family, type;
        double d, e, l1, a, lt;
        const char* support;
    } cases[] = {
        {TOOL_FAMILY_DRILL, 1, 10, 0, 40, 118, 60, "d20h30;"},
        {TOOL_FAMILY_DRILL, 0, 10, 4, 5, 90, 60, ""},
        {TOOL_FAMILY_MILL, 2, 10, 0, 20, 0, 50, "d16h10a30;"},
        {TOOL_FAMILY_MILL, 3, 10, 2, 20, 0, 50, ""},
        {TOOL_FAMILY_MILL, 4, 10, 1, 5, 10, 40, ""},
        {TOOL_FAMILY_MILL, 5, 10, 6, 5, 0, 40, ""},
        {TOOL_FAMILY_MILL, 6, 10, 2, 0, 0, 30, ""},
    };
    for (const Case& c : cases) {
        CTool mm, inch;
        MakeTool(mm, c.family, c.type, c.d, c.e, c.l1, c.a, c.lt);
        MakeTool(inch, c.family, c.type, c.d / 25.4, c.e / 25.4, c.l1 / 25.4, c.a, c.lt / 25.4);
        mm.support = c.support;
        inch.support = c.support;
        // The holder text is in the tool unit too.
        if (*c.support)
            inch.support = c.type == 2 ? "d0.62992125984h0.393700787a30;" : "d0.787401574803h1.18110236;";
        Tool_SetUnits(0, 0);
        Tool_Build_Shape(mm);
        Tool_SetUnits(1, 0);
        Tool_Build_Shape(inch);
        SCOPED_TRACE(c.type);
        ExpectSameTrees(mm.shape_top, inch.shape_top, 1e-6);
        ExpectSameTrees(mm.shape_side, inch.shape_side, 1e-6);
        ExpectSameTrees(mm.shape_wire, inch.shape_wire, 1e-6);
    }
}

TEST(ToolShape, DrawingChoiceFollowsTheAxis)
{
    CTool mill;
    MakeTool(mill, TOOL_FAMILY_MILL, 0, 10, 0, 20, 0, 50);
    CMatrix44 place;
    place.Scale(2.0);
    place.SetTranslation(10, 20, 0);
    CMatrix44 m;
    // Along the view's Z: top circles at the placement's translation and scale.
    EXPECT_EQ(Tool_Drawing_Choice(mill, place, false, m), TOOL_VIEW_TOP);
    CMatrix44 turnedZ = place;
    CMatrix44 rz;
    rz.SetRotation(2, 0.7);
    turnedZ = rz * place;
    CMatrix44 m2;
    EXPECT_EQ(Tool_Drawing_Choice(mill, turnedZ, false, m2), TOOL_VIEW_TOP);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], m2.m[i], 1e-12) << i;
    CVector p(5, 0, 0);
    p.Transform(m);
    EXPECT_TRUE(Near(p, CVector(20, 20, 0)));

    // Axis in the drawing plane: the side outline in GDI, the wireframe in OpenGL; the
    // outline's -Y follows the tool axis.
    CMatrix44 lying;
    lying.SetRotation(0, -kPiToolShape / 2); // +Z goes to +Y
    lying.SetTranslation(1, 2, 0);
    CVector axis;
    TransformDir(CVector(0, 0, 1), lying, axis);
    ASSERT_TRUE(Near(axis, CVector(0, 1, 0)));
    EXPECT_EQ(Tool_Drawing_Choice(mill, lying, false, m), TOOL_VIEW_SIDE);
    CVector tip(0, -50, 0);
    tip.Transform(m);
    EXPECT_TRUE(Near(tip, CVector(1, 2 + 50, 0)));
    EXPECT_EQ(Tool_Drawing_Choice(mill, lying, true, m), TOOL_VIEW_WIRE);

    // Tilted axis: the wireframe with the full placement.
    CMatrix44 tilted;
    tilted.SetRotation(0, 0.5);
    EXPECT_EQ(Tool_Drawing_Choice(mill, tilted, false, m), TOOL_VIEW_WIRE);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], tilted.m[i]);

    // A turning tool always shows its wireframe.
    CTool turn;
    turn.Family = TOOL_FAMILY_TURN;
    EXPECT_EQ(Tool_Drawing_Choice(turn, place, false, m), TOOL_VIEW_WIRE);
    EXPECT_EQ(Tool_Drawing_Choice(turn, lying, false, m), TOOL_VIEW_WIRE);
}

class RecordingPens : public CToolPens {
public:
    CPen* GetFirstToolPen() override { return &first; }
    CPen* GetSecondToolPen() override { return &second; }
    CPen first{PS_SOLID, 1, RGB(255, 0, 0)};
    CPen second{PS_SOLID, 1, RGB(0, 0, 255)};
};

TEST(ToolShape, GdiDrawingBuildsOnceAndRestoresTheDc)
{
    ShapeSettings keep;
    SetDisplayMode(DISPLAY_GDI);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 64, 64));
    CBitmap* oldBmp = dc.SelectObject(&bmp);
    CPen callers(PS_SOLID, 1, RGB(1, 2, 3));
    CPen* before = dc.SelectObject(&callers);
    RecordingPens pens;
    CTool t;
    MakeTool(t, TOOL_FAMILY_DRILL, 1, 10, 0, 40, 118, 60);
    for (unsigned char mode : {0, 1, 3, 4}) {
        Tool_Draw(&dc, mode, CMatrix44(), t, &pens);
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN) << int(mode);
        EXPECT_EQ(dc.SelectObject(&callers), &callers) << int(mode);
    }
    // Built once; a cleared shape is built again on the next drawing.
    CGraphicElem* head = t.shape_top.GetHead();
    Tool_Draw(&dc, 0, CMatrix44(), t, &pens);
    EXPECT_EQ(t.shape_top.GetHead(), head);
    Tool_Clear_Shape(t);
    EXPECT_TRUE(t.shape_top.IsEmpty());
    Tool_Draw(&dc, 0, CMatrix44(), t, &pens);
    EXPECT_EQ(Circles(t.shape_top).size(), 1u);
    dc.SelectObject(before);
    dc.SelectObject(oldBmp);
}

} // namespace
