// Shapes of turning tools: insert outlines, placement, mirroring on a lathe, prisms.
#include <gtest/gtest.h>

#include <cmath>

#include "ToolShapeTestUtil.h"
#include "ToolTestUtil.h"

namespace {

const double kPi = 3.14159265358979323846;

// Loads the general tool fields with turning data: the corner radius R goes into diameter, the
// corner angle eps in degrees into end_length, the edge length or blade width L into cut_length.
// Thickness is not set here, so a test that wants a prism fills orient_angle itself before
// building.
void MakeTurning(CTool& t, int type, double R, double eps, double L, double L2 = 0, double I = 0, double B = 0)
{
    t.Family = TOOL_FAMILY_TURN;
    t.type = type;
    t.diameter.SetValue(R);
    t.end_length.SetValue(eps);
    t.cut_length.SetValue(L);
    t.length.SetValue(L2);
    t.retract_value.SetValue(I);
    t.end_angle.SetValue(B);
}

// Centres come out in the order of the arcs in the tree. The tests index them as corners, so a
// change in drawing order breaks them even when the outline looks the same.
std::vector<CVector> ArcCentres(CGrElemTree& tree)
{
    std::vector<CVector> out;
    for (CArc_type* a : OfType<CArc_type>(tree)) {
        CVector c;
        a->GetCenter(c.x, c.y, c.z);
        out.push_back(c);
    }
    return out;
}

// The outline forms one closed chain: each element starts where the previous one ends.
void ExpectClosedChain(CGrElemTree& tree, size_t count)
{
    auto e = Elems(tree);
    // At least count rather than exactly count, because a prism keeps further elements behind its
    // outline. A failed ASSERT here leaves only this helper, and the calling test goes on.
    ASSERT_GE(e.size(), count);
    for (size_t i = 0; i < count; ++i)
        EXPECT_TRUE(Near(EndOf(e[i]), StartOf(e[(i + 1) % count]), 1e-6)) << i;
}

TEST(TurningShape, FinishingInsertRhombus)
{
    ShapeSettings keep;
    CTool t;
    MakeTurning(t, 2, 0.4, 80, 12);
    Tool_Build_Shape(t);
    auto c = ArcCentres(t.shape_wire);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_TRUE(Near(c[0], CVector(0, 0, 0)));
    // Corner centres lie one radius inside at both ends of an edge: 12 - 2 * 0.4 = 11.2.
    EXPECT_NEAR(c[0].Dist(c[1]), 11.2, 1e-9);
    EXPECT_NEAR(c[1].Dist(c[2]), 11.2, 1e-9);
    EXPECT_NEAR(c[2].Dist(c[3]), 11.2, 1e-9);
    EXPECT_NEAR(c[3].Dist(c[0]), 11.2, 1e-9);
    // Second corner along the 80 degree edge: (u, v) placed at (v, 0, u).
    EXPECT_TRUE(Near(c[1], CVector(11.2 * std::sin(80 * kPi / 180), 0, 11.2 * std::cos(80 * kPi / 180))));
    for (CArc_type* a : OfType<CArc_type>(t.shape_wire))
        EXPECT_NEAR(std::fabs(a->GetRadius()), 0.4, 1e-9);
    // Four corner arcs and the four straight edges between them.
    ExpectClosedChain(t.shape_wire, 8);
    EXPECT_EQ(Elems(t.shape_top).size(), 8u);
}

TEST(TurningShape, TypeOneIsTypeZeroMovedToTheSecondCorner)
{
    ShapeSettings keep;
    CTool a, b;
    MakeTurning(a, 0, 0.8, 55, 15);
    MakeTurning(b, 1, 0.8, 55, 15);
    Tool_Build_Shape(a);
    Tool_Build_Shape(b);
    auto ea = Elems(a.shape_wire), eb = Elems(b.shape_wire);
    ASSERT_EQ(ea.size(), eb.size());
    // The centre distance 15 - 2 * 0.8 = 13.4 is the length of the shift. At 55 degrees that moves
    // the outline by about (-10.98, 0, -7.69), which brings the second corner centre to the
    // origin.
    const double k = 15 - 1.6;
    const CVector shift(-k * std::sin(55 * kPi / 180), 0, -k * std::cos(55 * kPi / 180));
    for (size_t i = 0; i < ea.size(); ++i)
        EXPECT_TRUE(Near(StartOf(ea[i]) + shift, StartOf(eb[i]))) << i;
    EXPECT_TRUE(Near(ArcCentres(b.shape_wire)[1], CVector(0, 0, 0)));
}

TEST(TurningShape, TriangleUsesSixtyDegrees)
{
    ShapeSettings keep;
    CTool a, b;
    MakeTurning(a, 3, 0.4, 35, 10);
    // Only the angle differs from the first tool, 80 against 35. Equal outlines then show that
    // type 3 ignores eps.
    MakeTurning(b, 3, 0.4, 80, 10);
    Tool_Build_Shape(a);
    Tool_Build_Shape(b);
    auto c = ArcCentres(a.shape_wire);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[0].Dist(c[1]), 9.2, 1e-9);
    EXPECT_NEAR(c[1].Dist(c[2]), 9.2, 1e-9);
    EXPECT_NEAR(c[2].Dist(c[0]), 9.2, 1e-9);
    ExpectClosedChain(a.shape_wire, 6);
    ASSERT_EQ(Elems(a.shape_wire).size(), Elems(b.shape_wire).size());
    for (size_t i = 0; i < Elems(a.shape_wire).size(); ++i)
        EXPECT_TRUE(Near(StartOf(Elems(a.shape_wire)[i]), StartOf(Elems(b.shape_wire)[i])));
}

TEST(TurningShape, RoundTrigonAndBarStop)
{
    ShapeSettings keep;
    CTool round;
    // Two half circles are expected, from (6, 0, 0) to (-6, 0, 0) and back, so the radius alone
    // sets the shape and L may stay 0.
    MakeTurning(round, 4, 6, 0, 0);
    Tool_Build_Shape(round);
    auto arcs = OfType<CArc_type>(round.shape_wire);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_TRUE(Near(StartOf(arcs[0]), CVector(6, 0, 0)));
    EXPECT_TRUE(Near(EndOf(arcs[0]), CVector(-6, 0, 0)));
    EXPECT_TRUE(Near(EndOf(arcs[1]), CVector(6, 0, 0)));

    // A round insert of radius 0 draws nothing and is rebuilt at every drawing.
    CTool none;
    MakeTurning(none, 4, 0, 0, 0);
    Tool_Build_Shape(none);
    EXPECT_TRUE(none.shape_top.IsEmpty());
    EXPECT_TRUE(none.shape_wire.IsEmpty());

    CTool trigon;
    MakeTurning(trigon, 5, 0.4, 80, 8);
    Tool_Build_Shape(trigon);
    EXPECT_EQ(Elems(trigon.shape_wire).size(), 9u);
    ExpectClosedChain(trigon.shape_wire, 9);

    CTool stop;
    MakeTurning(stop, 9, 10, 0, 0);
    Tool_Build_Shape(stop);
    EXPECT_EQ(Elems(stop.shape_wire).size(), 7u);
    // With R 10 the base is 20 wide at z 0 and the opposite side is 10 wide at z 10.
    EXPECT_EQ(CountWithEnds<CSegment_type>(stop.shape_wire, CVector(-10, 0, 0), CVector(10, 0, 0)), 1);
    EXPECT_EQ(CountWithEnds<CSegment_type>(stop.shape_wire, CVector(5, 0, 10), CVector(-5, 0, 10)), 1);
}

TEST(TurningShape, GroovingBlades)
{
    ShapeSettings keep;
    // R 3 wider than W 2: a single tip arc (u, v) (-1, -sqrt 8) .. (0, -3) .. (1, -sqrt 8).
    CTool a;
    // B is 15 here, yet the expected points are not turned: a grooving blade takes no rotation
    // from it.
    MakeTurning(a, 7, 3, 0, 2, 20, 0, 15);
    Tool_Build_Shape(a);
    auto arcs = OfType<CArc_type>(a.shape_wire);
    ASSERT_EQ(arcs.size(), 1u);
    // Half the width is 1, so the arc of radius 3 about the origin meets the blade sides at depth
    // sqrt(9 - 1) = 2.83. Three segments close the outline, which gives four elements.
    const double s8 = std::sqrt(8.0);
    EXPECT_TRUE(Near(StartOf(arcs[0]), CVector(-s8, 0, -1)));
    EXPECT_TRUE(Near(EndOf(arcs[0]), CVector(-s8, 0, 1)));
    CVector m;
    arcs[0]->GetMiddlePoint(m.x, m.y, m.z);
    EXPECT_NEAR(m.Dist(CVector(-3, 0, 0)), 0, 1e-6);
    EXPECT_EQ(Elems(a.shape_wire).size(), 4u);
    ExpectClosedChain(a.shape_wire, 4);

    // R 0.2, W 4: two corner arcs and a flat bottom 3.6 long.
    CTool b;
    MakeTurning(b, 7, 0.2, 0, 4, 20);
    Tool_Build_Shape(b);
    EXPECT_EQ(OfType<CArc_type>(b.shape_wire).size(), 2u);
    // The origin is now the centre of the first corner arc, not the middle of the blade. The flat
    // therefore lies at x -0.2 and runs from z 0 to 4 - 2 * 0.2 = 3.6.
    EXPECT_EQ(CountWithEnds<CSegment_type>(b.shape_wire, CVector(-0.2, 0, 0), CVector(-0.2, 0, 3.6)), 1);
    ExpectClosedChain(b.shape_wire, 6);
}

TEST(TurningShape, ThreadingToolOutline)
{
    ShapeSettings keep;
    CTool t;
    MakeTurning(t, 8, 0.1, 60, 4, 12);
    Tool_Build_Shape(t);
    // Half of the width 4 is 2, and 2 * tan 60 is 3.46. There the flank ends and the straight side
    // begins, running on at z 2 to x 12, the value of L2.
    const double fv = std::tan(60 * kPi / 180) * 2;
    EXPECT_EQ(CountWithEnds<CSegment_type>(t.shape_wire, CVector(fv, 0, 2), CVector(12, 0, 2)), 1);
    EXPECT_EQ(Elems(t.shape_wire).size(), 6u);
    ExpectClosedChain(t.shape_wire, 6);
}

// Compares both ends of each element, in order. The result is gathered in one flag so that the
// helper can also demand a difference: with same false, one deviating element is enough, but the
// element counts must still match.
void ExpectSameStarts(CTool& a, CTool& b, bool same)
{
    auto ea = Elems(a.shape_wire), eb = Elems(b.shape_wire);
    ASSERT_EQ(ea.size(), eb.size());
    bool all = true;
    for (size_t i = 0; i < ea.size(); ++i)
        all = all && Near(StartOf(ea[i]), StartOf(eb[i]), 1e-6) && Near(EndOf(ea[i]), EndOf(eb[i]), 1e-6);
    EXPECT_EQ(all, same);
}

TEST(TurningShape, TurretSideMirrorsFixedHolderToolsButNeverThreading)
{
    ShapeSettings keep;
    // Off the lathe: a tool with br_fixe 1 and inclination 180 - I.
    CTool expect, plain;
    MakeTurning(expect, 0, 0.4, 55, 12, 0, 180 - 30, 5);
    expect.br_fixe = 1;
    MakeTurning(plain, 0, 0.4, 55, 12, 0, 30, 5);
    Tool_Build_Shape(expect);
    Tool_Build_Shape(plain);

    // The mechanics apply to tools built from here on. Both reference tools must be built before
    // this call, or they would be changed as well.
    Tool_SetMachineMechanics(2, 1.0);
    CTool onLathe;
    MakeTurning(onLathe, 0, 0.4, 55, 12, 0, 30, 5);
    Tool_Build_Shape(onLathe);
    ExpectSameStarts(onLathe, expect, true);
    ExpectSameStarts(onLathe, plain, false);
    // The mirrored corner c2: (x, z) of the plain tool turned by B, mirrored, turned by I.
    {
        CMatrix44 rb, mirror, ri;
        rb.SetRotation(1, 5 * kPi / 180);
        mirror(2, 2) = -1;
        ri.SetRotation(1, 150 * kPi / 180);
        const double k = 12 - 0.8;
        CVector c2(k * std::sin(55 * kPi / 180), 0, k * std::cos(55 * kPi / 180));
        // The leftmost factor acts first. The order matters because a mirror reverses the sense of
        // a turn: mirroring before the turn by B would leave the corner 10 degrees away from where
        // it belongs.
        c2.Transform(rb * mirror * ri);
        CVector got;
        OfType<CArc_type>(onLathe.shape_wire)[1]->GetCenter(got.x, got.y, got.z);
        EXPECT_TRUE(Near(got, c2));
    }

    // Other turret side or another kind of machine: nothing changes.
    for (auto mech : {std::pair<int, double>{2, 0.0}, {1, 1.0}}) {
        // Each pair differs from (2, 1.0) in one value only, so the loop shows that the mirror
        // needs both the machine kind and the turret side.
        Tool_SetMachineMechanics(mech.first, mech.second);
        CTool t;
        MakeTurning(t, 0, 0.4, 55, 12, 0, 30, 5);
        Tool_Build_Shape(t);
        ExpectSameStarts(t, plain, true);
    }

    // Threading: inclination 180 - I but no mirror.
    Tool_SetMachineMechanics(2, 1.0);
    CTool thread;
    MakeTurning(thread, 8, 0.1, 60, 4, 12, 30);
    Tool_Build_Shape(thread);
    // Back to neutral mechanics before the references are built, otherwise their inclination of
    // 150 would itself be altered.
    Tool_SetMachineMechanics(0, 0.0);
    CTool threadExpect, threadMirrored;
    MakeTurning(threadExpect, 8, 0.1, 60, 4, 12, 150);
    MakeTurning(threadMirrored, 8, 0.1, 60, 4, 12, 150);
    threadMirrored.br_fixe = 1;
    Tool_Build_Shape(threadExpect);
    Tool_Build_Shape(threadMirrored);
    ExpectSameStarts(thread, threadExpect, true);
    // Shows that br_fixe 1 does change a threading outline, so the match above really proves that
    // the lathe did not mirror it.
    ExpectSameStarts(thread, threadMirrored, false);
}

TEST(TurningShape, ThicknessMakesAPrism)
{
    ShapeSettings keep;
    CTool t;
    MakeTurning(t, 2, 0.4, 80, 12);
    // For a turning tool orient_angle carries the thickness, here 3.
    t.orient_angle.SetValue(3);
    Tool_Build_Shape(t);
    auto wire = Elems(t.shape_wire);
    // Three groups of eight: the outline moved to y -3, its copy at y 0, and one join per corner
    // point. Join i starts where moved element i ends, so the indices below depend on this order.
    ASSERT_EQ(wire.size(), 24u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(StartOf(wire[i]).y, -3, 1e-9) << i;     // moved outline
        EXPECT_NEAR(StartOf(wire[8 + i]).y, 0, 1e-9) << i;  // its copy
        EXPECT_NEAR(StartOf(wire[16 + i]).Dist(EndOf(wire[16 + i])), 3, 1e-9) << i; // joins
        EXPECT_TRUE(Near(StartOf(wire[16 + i]), EndOf(wire[i])));
    }
    ExpectClosedChain(t.shape_wire, 8);
    for (CGeometrie* e : Elems(t.shape_top))
        EXPECT_NEAR(StartOf(e).y, 0, 1e-9);

    // Inch tool on a millimetre drawing: the thickness and the outline scaled once.
    Tool_SetUnits(1, 0);
    CTool inch;
    // Lengths are divided by 25.4 while the angle 80 stays as it is. Scaled once, 12 / 25.4
    // becomes 12 again; scaled twice it would be 304.8, and a thickness scaled twice would be 76.2
    // instead of 3.
    MakeTurning(inch, 2, 0.4 / 25.4, 80, 12 / 25.4);
    inch.orient_angle.SetValue(3 / 25.4);
    Tool_Build_Shape(inch);
    auto wi = Elems(inch.shape_wire);
    ASSERT_EQ(wi.size(), wire.size());
    for (size_t i = 0; i < wi.size(); ++i) {
        EXPECT_TRUE(Near(StartOf(wi[i]), StartOf(wire[i]), 1e-6)) << i;
        EXPECT_TRUE(Near(EndOf(wi[i]), EndOf(wire[i]), 1e-6)) << i;
    }
}

} // namespace
