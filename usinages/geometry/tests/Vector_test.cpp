/*
 * Pins down the numeric behaviour of the vector type, of the free angle, rounding and unit
 * functions, and of the deletion helper for pointer lists. The tests share just kPiVector and
 * ExpectVecVector and build their own inputs, so their order does not matter. The table-driven
 * ones loop over rows of inputs with an expected value and stream the inputs into the failure
 * message. Many rows sit on an edge: a zero vector, a value just inside or outside a tolerance, an
 * axis direction, a negative operand.
 */
#include "geometry/Vector.h"
#include "geometry/Matrix44.h"
#include "geometry/VectorList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

constexpr double kPiVector = 3.141592653589793;

// Checks coordinate by coordinate, so a failure names the one that differs. The default of 1e-12
// absorbs rounding yet stays far below the geometric tolerance of roughly 0.0005 that the later
// tests bracket.
void ExpectVecVector(const CVector& v, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST(Vector, ArithmeticAndProducts)
{
    const CVector a(1, 2, 3), b(4, -5, 6);
    ExpectVecVector(a + b, 5, -3, 9);
    ExpectVecVector(a - b, -3, 7, -3);
    ExpectVecVector(a * 2, 2, 4, 6);
    ExpectVecVector(a / 2, 0.5, 1, 1.5);
    EXPECT_DOUBLE_EQ(a.Dot(b), 4 - 10 + 18);
    // Gives (27, 6, -13). The terms are left unsimplified to show the operand order; exchanging a
    // and b would flip each sign.
    ExpectVecVector(a.Cross(b), 2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4);
    CVector out;
    // The result goes into the first argument here, while TransformPoint and TransformDir write to
    // their last. X cross Y giving +Z fixes a right-handed system.
    CrossProduct(out, CVector(1, 0, 0), CVector(0, 1, 0));
    ExpectVecVector(out, 0, 0, 1);
    CVector m = a;
    // Works in place, hence the copy of the const a.
    m.MulComponents(b);
    ExpectVecVector(m, 4, -10, 18);
    CVector s;
    s.Set(7, 8, 9);
    ExpectVecVector(s, 7, 8, 9);
}

TEST(Vector, LengthsAndDistances)
{
    // Nested whole-number triangles: 9 + 16 = 25 gives the XY length 5, then 25 + 144 = 169 gives
    // 13. Dist2 and Dist2XY return those squares without the root.
    const CVector p(3, 4, 12), q(0, 0, 0);
    EXPECT_DOUBLE_EQ(p.Length(), 13);
    EXPECT_DOUBLE_EQ(p.LengthXY(), 5);
    EXPECT_DOUBLE_EQ(p.Dist(q), 13);
    EXPECT_DOUBLE_EQ(p.DistXY(q), 5);
    EXPECT_DOUBLE_EQ(p.Dist2(q), 169);
    EXPECT_DOUBLE_EQ(p.Dist2XY(q), 25);
}

TEST(Vector, NearAndEqualAreStrict)
{
    const CVector o(0, 0, 0);
    EXPECT_FALSE(o.IsNear(CVector(1, 0, 0), 1.0));   // squared distance 1 is not below 1
    EXPECT_TRUE(o.IsNear(CVector(0.5, 0, 0), 1.0));
    // The tolerance is compared with a squared distance: 0.0004 squared is 1.6e-7, below 2.5e-7,
    // the square of 0.0005. Passing a plain 0.0005 would accept points about 0.022 apart.
    EXPECT_TRUE(o.IsNearXY(CVector(0, 0.0004, 50), 2.5e-7));  // z ignored
    EXPECT_FALSE(o.IsNear(CVector(0, 0.0004, 50), 2.5e-7));
    // Brackets the built-in tolerance between 0.0004 and 0.0006, for points here and for plain
    // numbers below.
    EXPECT_TRUE(o.IsEqual(CVector(0.0004, 0, 0)));
    EXPECT_FALSE(o.IsEqual(CVector(0.0006, 0, 0)));
    EXPECT_TRUE(IsEqual(1.0, 1.0004));
    EXPECT_FALSE(IsEqual(1.0, 1.0006));
    // A difference equal to the tolerance is already too large.
    EXPECT_FALSE(IsEqualTol(1.0, 2.0, 1.0));
    EXPECT_TRUE(IsEqualTol(1.0, 1.9, 1.0));
}

TEST(Vector, IsLeftOf)
{
    const CVector a(0, 0, 0), b(1, 0, 0);
    EXPECT_TRUE(CVector(0, 1, 0).IsLeftOf(a, b));
    EXPECT_FALSE(CVector(0, -1, 0).IsLeftOf(a, b));
    // A point on the line, even beyond b, is not left of it: the cross product is 0 and must be
    // strictly positive.
    EXPECT_FALSE(CVector(5, 0, 0).IsLeftOf(a, b));
}

TEST(Vector, NormalizeAndSetLength)
{
    CVector v(3, 4, 0);
    v.Normalize();
    ExpectVecVector(v, 0.6, 0.8, 0);
    CVector zero(0, 0, 0);
    // A zero vector has no direction. All four calls must leave it as it is; dividing by its
    // length would fill it with NaN.
    zero.Normalize();
    ExpectVecVector(zero, 0, 0, 0);
    zero.SetLength(5);
    ExpectVecVector(zero, 0, 0, 0);
    zero.NormalizeXY();
    ExpectVecVector(zero, 0, 0, 0);
    zero.SetLengthXY(5);
    ExpectVecVector(zero, 0, 0, 0);

    // The XY length is 5, so the factor 1/5 also takes z from 10 to 2.
    CVector w(3, 4, 10);
    w.NormalizeXY();  // z is scaled too
    ExpectVecVector(w, 0.6, 0.8, 2);
    CVector up(0, 0, 7);
    up.NormalizeXY();  // no XY length: unchanged
    ExpectVecVector(up, 0, 0, 7);

    CVector s(0, 3, 4);
    s.SetLength(10);
    ExpectVecVector(s, 0, 6, 8);
    // A negative length reverses the vector: from length 10 the factor is -0.5, and (0, 6, 8)
    // becomes (0, -3, -4).
    s.SetLength(-5);
    ExpectVecVector(s, 0, -3, -4);

    CVector sx(3, 4, 9);
    // Unlike NormalizeXY this keeps z: x and y double to reach length 10, and 9 stays.
    sx.SetLengthXY(10);
    ExpectVecVector(sx, 6, 8, 9);
}

TEST(Vector, RotationsAndPermutations)
{
    CVector v(1, 0, 5);
    // Takes the cosine and the sine, in that order, not an angle.
    v.RotateXY(0, 1);  // +90 degrees
    ExpectVecVector(v, 0, 1, 5);
    // Turns the already rotated vector on from 90 to 135 degrees.
    v.RotateXY(std::cos(kPiVector / 4), std::sin(kPiVector / 4));
    ExpectVecVector(v, -std::sqrt(0.5), std::sqrt(0.5), 5);

    CVector p(1, 2, 3);
    // Each coordinate moves one axis on: x to y, y to z, z to x. RotateAxesInv goes the other way.
    p.RotateAxes();
    ExpectVecVector(p, 3, 1, 2);
    CVector q(1, 2, 3);
    q.RotateAxesInv();
    ExpectVecVector(q, 2, 3, 1);
}

TEST(Vector, TransformPointAndDirection)
{
    CMatrix44 m;
    m.SetRotation(2, kPiVector / 2);
    // Set after the rotation and must leave it intact: (1, 0, 0) first turns to (0, 1, 0), then
    // moves to (10, 21, 30).
    m.SetTranslation(10, 20, 30);
    CVector p(1, 0, 0);
    p.Transform(m);
    ExpectVecVector(p, 10, 21, 30);
    CVector d(1, 0, 0);
    // A direction is turned but not moved, so the same matrix gives (0, 1, 0).
    d.TransformDir(m);
    ExpectVecVector(d, 0, 1, 0);
    CVector out;
    TransformPoint(CVector(0, 1, 0), m, out);
    ExpectVecVector(out, 9, 20, 30);
    TransformDir(CVector(0, 1, 2), m, out);
    ExpectVecVector(out, -1, 0, 2);
}

TEST(Vector, AngleXY)
{
    struct Case { double x, y, expected; } cases[] = {
        {1, 0, 2 * kPiVector},            // +X gives 2 pi, not 0
        {0, 1, kPiVector / 2},
        {-1, 0, kPiVector},
        {0, -1, 3 * kPiVector / 2},
        {1, -1, 7 * kPiVector / 4},
        {0.0004, 0, 0},             // shorter than the tolerance
        {1, 1e-13, 2 * kPiVector},        // tiny positive y counts as the lower half
        {-1, 1e-13, kPiVector},
    };
    // The z of 99 must have no influence. At 1e-15 the near-axis rows are distinguishable from the
    // geometric angle: for (-1, 1e-13) that would be pi - 1e-13, but pi itself is expected.
    for (const Case& c : cases)
        EXPECT_NEAR(CVector(c.x, c.y, 99).AngleXY(), c.expected, 1e-15) << c.x << " " << c.y;
}

TEST(Vector, AngleXY2P)
{
    struct Case { double x1, y1, x2, y2, expected; } cases[] = {
        {0, 0, 1, 0, 0},            // +X gives 0 here
        {0, 0, 0, -1, 3 * kPiVector / 2},
        {0, 0, -1, 0, kPiVector},
        {5, 5, 5, 6, kPiVector / 2},
        {1, 1, 1.0004, 1, 0},       // two points closer than the tolerance
    };
    // The angle belongs to the direction from the first point to the second: (5, 5) to (5, 6)
    // points along +Y and gives pi/2. Code that swaps this for AngleXY must allow for the
    // different value on +X.
    for (const Case& c : cases)
        EXPECT_NEAR(AngleXY2P(c.x1, c.y1, c.x2, c.y2), c.expected, 1e-12);
}

TEST(Vector, AngleToUsesArcSineNearZeroAndPi)
{
    // The cosine of 1e-9 is 1 - 5e-19, which rounds to 1 in a double, so an arc cosine would
    // return 0 here.
    EXPECT_NEAR(CVector(1, 0, 0).AngleTo(CVector(1, 1e-9, 0)), 1e-9, 1e-18);
    EXPECT_NEAR(CVector(1, 0, 0).AngleTo(CVector(-1, 1e-9, 0)), kPiVector - 1e-9, 1e-15);
    EXPECT_DOUBLE_EQ(CVector(1, 0, 0).AngleTo(CVector(-1, 0, 0)), kPiVector);
    // A zero vector yields a right angle with whatever it is compared to here, not NaN.
    EXPECT_DOUBLE_EQ(CVector(0, 0, 0).AngleTo(CVector(3, 1, 2)), kPiVector / 2);
    EXPECT_NEAR(CVector(2, 0, 0).AngleTo(CVector(1, 1, 0)), kPiVector / 4, 1e-15);
    EXPECT_NEAR(CVector(1, 0, 0).AngleTo(CVector(-1, 1, 0)), 3 * kPiVector / 4, 1e-15);
    EXPECT_NEAR(CVector(1, 0, 0).AngleTo(CVector(0, 0, -4)), kPiVector / 2, 1e-15);
}

// The result is pi/2 minus the angle between two undirected lines: parallel gives pi/2,
// perpendicular gives 0. Reversing a vector changes nothing, so the 3pi/4 between (1, 0) and (-1,
// 1) counts as pi/4.
TEST(Vector, LineAngleComplement)
{
    EXPECT_NEAR(LineAngleComplement(CVector(1, 0, 0), CVector(2, 0, 0)), kPiVector / 2, 1e-15);
    EXPECT_NEAR(LineAngleComplement(CVector(1, 0, 0), CVector(-2, 0, 0)), kPiVector / 2, 1e-15);
    EXPECT_NEAR(LineAngleComplement(CVector(1, 0, 0), CVector(0, 1, 0)), 0, 1e-15);
    EXPECT_NEAR(LineAngleComplement(CVector(1, 0, 0), CVector(1, 1, 0)), kPiVector / 4, 1e-15);
    EXPECT_NEAR(LineAngleComplement(CVector(1, 0, 0), CVector(-1, 1, 0)), kPiVector / 4, 1e-15);
}

TEST(Vector, IsAngleBetween)
{
    // Angles are in degrees. Bounds above 180 are brought down by whole turns, x is taken as
    // given, and an x within the tolerance of a bound is accepted whatever the interval says.
    struct Case { double a, x, b; bool expected; } cases[] = {
        {-90, 0, 90, true},
        {270, -90, 300, true},      // 270 becomes -90, 300 becomes -60
        {-270, 45, 0, false},       // a bound below -180 stays
        {10, 9.9996, 20, true},     // by the end test alone
        {10, 9.999, 20, false},
        {170, -175, -170, false},   // no wrap-around
        {170, 180, -170, false},
        {170, -170, -170, true},    // an end test still succeeds
        {0, 360, 90, false},        // x is not normalised
        {540, 180, 720, true},      // 540 becomes 180, 720 becomes 0: only the end test
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAngleBetween(c.a, c.x, c.b), c.expected) << c.a << " " << c.x << " " << c.b;
}

TEST(Vector, IsDirBetween)
{
    const CVector px(1, 0, 0), py(0, 1, 0), mx(-1, 0, 0), my(0, -1, 0);
    const CVector q2(-1, 1, 0), q4(1, -1, 0);
    // The sector runs counter-clockwise from p to r. When p has the larger angle the bounds are
    // exchanged and the answer inverted: for mx to py, q2 at 3pi/4 lies within pi/2 .. pi and is
    // therefore outside the sector.
    struct Case { CVector p, q, r; int flag; bool expected; } cases[] = {
        {py, q2, mx, 0, true},      // pi/2 .. pi contains 3pi/4
        {py, q4, mx, 0, false},
        {mx, my, py, 0, true},      // from pi counter-clockwise to pi/2 passes 3pi/2
        {mx, q2, py, 0, false},
        {my, q4, px, 0, true},      // +X has angle 2pi: 3pi/2 .. 2pi
        {py, py, mx, 0, true},      // on a bound: the flag decides
        {py, py, mx, 1, false},
        {mx, mx, py, 0, true},      // on a bound after the exchange: no inversion
        {mx, mx, py, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDirBetween(c.p, c.q, c.r, c.flag), c.expected)
            << c.p.AngleXY() << " " << c.q.AngleXY() << " " << c.r.AngleXY() << " " << c.flag;
}

TEST(Vector, RoundToHalvesAwayFromZero)
{
    // A negative n rounds to the left of the decimal point: -1250 at -2 is -12.5 hundreds, and the
    // half goes away from zero to -1300.
    struct Case { double x; int n; double expected; } cases[] = {
        {2.5, 0, 3}, {-2.5, 0, -3}, {-1.5, 0, -2}, {0.5, 0, 1}, {-0.4, 0, 0}, {2.4999, 0, 2},
        {1.25, 1, 1.3}, {-1.25, 1, -1.3}, {1234.5, -2, 1200}, {-1250, -2, -1300}, {3.14159, 3, 3.142},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundTo(c.x, c.n), c.expected) << c.x << " at " << c.n;
}

TEST(Vector, ModPositive)
{
    // The result is never negative in these rows, and the divisor's sign is ignored: -7 with -3
    // gives -7 + 9 = 2.
    struct Case { double a, b, expected; } cases[] = {
        {-5, 3, 1}, {5, -3, 2}, {5, 0.0001, 0}, {7, 3, 1}, {-7, -3, 2}, {6, 3, 0}, {0, 3, 0},
        {-0.5, 2, 1.5},
        {1e12, 7, 1},      // quotient beyond 32 bits
        {-1e12, 7, 6},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ModPositive(c.a, c.b), c.expected, 1e-12) << c.a << " mod " << c.b;
}

TEST(Vector, IntegerAndSignHelpers)
{
    // All 32 bits of -1 are set; INT_MIN has just its sign bit.
    EXPECT_EQ(CountBits(-1), 32);
    EXPECT_EQ(CountBits(0), 0);
    EXPECT_EQ(CountBits(0x155), 5);
    EXPECT_EQ(CountBits(INT_MIN), 1);
    EXPECT_DOUBLE_EQ(PowInt(2, -2), 0.25);
    EXPECT_DOUBLE_EQ(PowInt(2, 10), 1024);
    EXPECT_DOUBLE_EQ(PowInt(-3, 3), -27);
    EXPECT_DOUBLE_EQ(PowInt(1.5, 0), 1);
    EXPECT_DOUBLE_EQ(PowInt(10, -3), 0.001);
    // INT_MIN has no positive counterpart in int, so an exponent negated in int would overflow.
    EXPECT_DOUBLE_EQ(PowInt(1, INT_MIN), 1);
    EXPECT_EQ(Sign(-0.0), 0);
    EXPECT_EQ(Sign(0.0), 0);
    EXPECT_EQ(Sign(-1e-300), -1);
    EXPECT_EQ(Sign(7), 1);
    EXPECT_EQ(IsEven(4), 1);
    // Odd negatives matter because -3 % 2 is -1 in C++, not 1.
    EXPECT_EQ(IsEven(-3), 0);
    EXPECT_EQ(IsEven(0), 1);
    EXPECT_EQ(IsEven(-2), 1);
}

TEST(Vector, UnitConversions)
{
    EXPECT_DOUBLE_EQ(DegToRad(180), kPiVector);
    EXPECT_DOUBLE_EQ(RadToDeg(kPiVector / 2), 90);
    EXPECT_DOUBLE_EQ(MmToInch(50.8), 2);
    EXPECT_DOUBLE_EQ(InchToMm(2), 50.8);
    EXPECT_DOUBLE_EQ(Sqrt(2.25), 1.5);

    CVector p(1, 2, 3);
    // The flags say whether the source and the target are in inches; equal flags leave the point
    // alone.
    ConvertPointUnits(p, true, true);
    ExpectVecVector(p, 1, 2, 3);
    ConvertPointUnits(p, false, false);
    ExpectVecVector(p, 1, 2, 3);
    ConvertPointUnits(p, true, false);  // inches to millimetres
    ExpectVecVector(p, 25.4, 50.8, 76.2);
    ConvertPointUnits(p, false, true);  // back to inches
    ExpectVecVector(p, 1, 2, 3);
}

TEST(Vector, SpecialValues)
{
    // Unset coordinates, no distance found.
    EXPECT_EQ(GEOM_UNSET, 999999999999.0);
    EXPECT_EQ(GEOM_PI, kPiVector);
    C4dVector pole;
    // The weight is stored beside the coordinates, which are not multiplied by it.
    pole.Set(CVector(1, 2, 3), 0.5);
    EXPECT_EQ(pole.x, 1);
    EXPECT_EQ(pole.y, 2);
    EXPECT_EQ(pole.z, 3);
    EXPECT_EQ(pole.w, 0.5);
}

TEST(VectorList, RuntimeClassAndDeletePtrList)
{
    CVectorList list;
    EXPECT_STREQ(list.GetRuntimeClass()->m_lpszClassName, "CVectorList");
    EXPECT_TRUE(list.IsKindOf(RUNTIME_CLASS(CPtrList)));
    list.AddTail(new CVector(1, 2, 3));
    list.AddTail(new CVector(4, 5, 6));
    EXPECT_EQ(list.GetCount(), 2);
    // The list holds bare pointers, so emptying it alone would lose the vectors; this deletes them
    // and then leaves the list empty.
    DeletePtrList(list);  // leaks would show under the sanitiser build
    EXPECT_EQ(list.GetCount(), 0);

    // The same helper must work for another element type in a typed list.
    CTypedPtrList<CPtrList, C4dVector*> poles;
    poles.AddTail(new C4dVector(1, 2, 3, 1));
    DeletePtrList(poles);
    EXPECT_TRUE(poles.IsEmpty());
}

}  // namespace
