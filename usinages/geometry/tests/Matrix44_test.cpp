/*
 * Checks the 4x4 matrix against points and elements worked out by hand. Points are row vectors
 * with the matrix on their right, so the translation sits in elements 12 to 14 and the left factor
 * of a product acts first; the expected numbers depend on that order. Many tests build a matrix,
 * send a point through Apply and compare the result with ExpectVecMatrix44, while ColumnLength and
 * ExpectIdentity read the elements directly. No test shares state with another.
 */
#include "geometry/Matrix44.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPiMatrix44 = 3.141592653589793;

void ExpectVecMatrix44(const CVector& v, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Transform changes the vector in place, so p is taken by value and the caller's point stays
// usable for a later comparison.
CVector Apply(const CMatrix44& m, CVector p)
{
    p.Transform(m);
    return p;
}

// Column c is spread over elements c, 4 + c and 8 + c because storage runs row by row; the
// translation row is left out.
double ColumnLength(const CMatrix44& m, int c)
{
    return std::sqrt(m.m[c] * m.m[c] + m.m[4 + c] * m.m[4 + c] + m.m[8 + c] * m.m[8 + c]);
}

void ExpectIdentity(const CMatrix44& m, double tol = 1e-12)
{
    // The diagonal elements are 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], (i % 5 == 0) ? 1.0 : 0.0, tol) << "element " << i;
}

TEST(Matrix44, NewMatrixIsIdentity)
{
    CMatrix44 m;
    ExpectIdentity(m, 0);
    m.m[3] = 5;
    m.SetIdentity();
    ExpectIdentity(m, 0);
    // Comparing addresses shows that the call operator gives a reference into m, with index 4 *
    // row + column: 4 * 3 + 1 = 13.
    EXPECT_EQ(&m(3, 1), &m.m[13]);
}

TEST(Matrix44, SetRotationPerAxis)
{
    CMatrix44 m;
    m.SetTranslation(1, 2, 3);
    m.SetRotation(2, kPiMatrix44 / 2);
    ExpectVecMatrix44(Apply(m, CVector(1, 0, 0)), 1, 3, 3);  // (0, 1, 0) plus the kept translation
    CMatrix44 rx;
    rx.SetRotation(0, kPiMatrix44 / 2);
    ExpectVecMatrix44(Apply(rx, CVector(0, 1, 0)), 0, 0, 1);
    CMatrix44 ry;
    ry.SetRotation(1, kPiMatrix44 / 2);
    ExpectVecMatrix44(Apply(ry, CVector(0, 0, 1)), 1, 0, 0);
    ExpectVecMatrix44(Apply(ry, CVector(1, 0, 0)), 0, 0, -1);

    CMatrix44 other;
    // Starting from a real rotation makes the reset by the unknown axis visible; on a new matrix
    // the 3x3 part would be the identity anyway.
    other.SetRotation(2, 1.0);
    other.SetTranslation(4, 5, 6);
    other.SetRotation(5, 1.0);  // unknown axis: the 3x3 identity, translation kept
    CMatrix44 expected;
    expected.SetTranslation(4, 5, 6);
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(other.m[i], expected.m[i]);
}

TEST(Matrix44, ProductAppliesLeftFirst)
{
    CMatrix44 t;
    t.SetTranslation(1, 0, 0);
    CMatrix44 r;
    r.SetRotation(2, kPiMatrix44 / 2);
    ExpectVecMatrix44(Apply(t * r, CVector(0, 0, 0)), 0, 1, 0);  // translate, then rotate
    ExpectVecMatrix44(Apply(r * t, CVector(0, 0, 0)), 1, 0, 0);  // rotate, then translate

    CMatrix44 m = t;
    m.Rotate(2, kPiMatrix44 / 2);  // this = this * R
    ExpectVecMatrix44(Apply(m, CVector(0, 0, 0)), 0, 1, 0);
    // (1, 0, 0) is first moved to (2, 0, 0), then turned by 90 degrees to (0, 2, 0).
    ExpectVecMatrix44(Apply(m, CVector(1, 0, 0)), 0, 2, 0);
}

TEST(Matrix44, RotationAboutAnAxis)
{
    CMatrix44 a;
    a.SetTranslation(7, 8, 9);
    a.SetRotationAxis(0, 0, 2, kPiMatrix44 / 2);  // the axis is normalised
    CMatrix44 b;
    b.SetTranslation(7, 8, 9);
    b.SetRotation(2, kPiMatrix44 / 2);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-15) << i;

    CMatrix44 c;
    c.SetRotationAxis(1, 1, 1, 2 * kPiMatrix44 / 3);  // cycles the axes
    ExpectVecMatrix44(Apply(c, CVector(1, 0, 0)), 0, 1, 0);
    ExpectVecMatrix44(Apply(c, CVector(0, 1, 0)), 0, 0, 1);

    CMatrix44 d;
    d.SetTranslation(1, 0, 0);
    d.RotateAxis(0, 0, 5, kPiMatrix44);  // this * R: the translation turns too
    ExpectVecMatrix44(Apply(d, CVector(0, 0, 0)), -1, 0, 0);

    // Only the 3x3 part is written.
    CMatrix44 e;
    e.m[3] = 0.25;
    e.m[12] = 3;
    e.SetRotationAxis(1, 0, 0, 0.3);
    EXPECT_EQ(e.m[3], 0.25);
    EXPECT_EQ(e.m[12], 3);
}

TEST(Matrix44, Translation)
{
    CMatrix44 m;
    m.SetTranslation(1, 2, 3);
    m.AddTranslation(10, 20, 30);
    double x, y, z;
    m.GetTranslation(&x, &y, &z);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 22);
    EXPECT_EQ(z, 33);
    EXPECT_EQ(m.m[12], 11);
}

TEST(Matrix44, ScaleSetsColumnLengths)
{
    CMatrix44 r;
    r.SetRotation(2, 0.7);
    r.Rotate(0, 0.3);
    // Set after Rotate, which multiplies on the right and would turn the translation as well.
    r.SetTranslation(1, 2, 3);
    CMatrix44 s = r;
    s.Scale(2);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(ColumnLength(s, c), 2, 1e-12);
    // Scale also multiplies the translation, here (1, 2, 3) by 2, although it sets the column
    // lengths rather than multiplying them.
    EXPECT_DOUBLE_EQ(s.m[12], 2);
    EXPECT_DOUBLE_EQ(s.m[13], 4);
    EXPECT_DOUBLE_EQ(s.m[14], 6);

    CMatrix44 t = r;
    t.Scale(3);
    t.SetAxesLength(2);  // sets lengths, does not multiply them
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(ColumnLength(t, c), 2, 1e-12);
    // Still the 3 left by Scale(3): SetAxesLength does not touch the translation, unlike Scale.
    EXPECT_DOUBLE_EQ(t.m[12], 3);

    CMatrix44 u = r;
    u.Scale3(1, 2, 3);
    EXPECT_NEAR(ColumnLength(u, 0), 1, 1e-12);
    EXPECT_NEAR(ColumnLength(u, 1), 2, 1e-12);
    EXPECT_NEAR(ColumnLength(u, 2), 3, 1e-12);
    EXPECT_DOUBLE_EQ(u.m[12], 1);
    EXPECT_DOUBLE_EQ(u.m[13], 4);
    EXPECT_DOUBLE_EQ(u.m[14], 9);

    CMatrix44 v;
    v.SetTranslation(1, 1, 1);
    v.ApplyScale(2, 3, -4);  // a diagonal scaling applied after
    // The translation comes first, giving (2, 2, 2), and the factors 2, 3 and -4 then act on that
    // sum. The negative factor keeps its sign.
    ExpectVecMatrix44(Apply(v, CVector(1, 1, 1)), 4, 6, -8);
}

TEST(Matrix44, GetAxisLengthReadsRows)
{
    CMatrix44 m;
    // Rows and columns differ in length here: row 0 measures 5 but column 0 measures 3, so reading
    // the wrong direction would show.
    m.SetRows(CVector(3, 4, 0), CVector(0, 1, 0), CVector(0, 0, 2));
    EXPECT_DOUBLE_EQ(m.GetAxisLength(0), 5);
    EXPECT_DOUBLE_EQ(m.GetAxisLength(1), 1);
    EXPECT_DOUBLE_EQ(m.GetAxisLength(2), 2);
}

TEST(Matrix44, InvertPlacement)
{
    CMatrix44 m;
    m.SetRotation(2, kPiMatrix44 / 6);
    m.Scale(2);
    // Set after Scale, so the offset stays 10 instead of becoming 20. The inverse must undo
    // rotation, scale and offset together.
    m.SetTranslation(10, 0, 0);
    CMatrix44 inv = m;
    inv.Invert();
    ExpectVecMatrix44(Apply(inv, CVector(10, 0, 0)), 0, 0, 0);
    const CVector p(3, -4, 5);
    const CVector back = Apply(inv, Apply(m, p));
    ExpectVecMatrix44(back, 3, -4, 5);
    ExpectIdentity(m * inv);
    ExpectIdentity(inv * m);
}

TEST(Matrix44, InvertLeavesDegenerateMatrixAndColumnThree)
{
    CMatrix44 m;
    // A zero first row makes the 3x3 part singular. The 2 and the 7 set next differ from the
    // identity, so a reset to identity would be noticed as well as a partial inverse.
    m.m[0] = m.m[1] = m.m[2] = 0;
    m.m[5] = 2;
    m.m[13] = 7;
    const CMatrix44 before = m;
    m.Invert();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], before.m[i]);

    CMatrix44 k;
    k.m[3] = 0.5;
    k.m[15] = 9;
    k.Invert();
    EXPECT_EQ(k.m[3], 0.5);   // elements 3, 7, 11 keep their values
    EXPECT_EQ(k.m[15], 1);
}

TEST(Matrix44, RowsAndColumns)
{
    CMatrix44 m;
    m.SetTranslation(1, 2, 3);
    m.m[7] = 4;
    m.SetRows(CVector(1, 2, 3), CVector(4, 5, 6), CVector(7, 8, 9));
    EXPECT_EQ(m.m[4], 4);
    EXPECT_EQ(m.m[6], 6);
    EXPECT_EQ(m.m[7], 0);
    EXPECT_EQ(m.m[12], 1);  // translation kept
    m.SetColumns(CVector(1, 2, 3), CVector(4, 5, 6), CVector(7, 8, 9));
    // Each vector fills a column, so element 1 is the x of the second vector and element 4 the y
    // of the first; SetRows would put them the other way round.
    EXPECT_EQ(m.m[1], 4);
    EXPECT_EQ(m.m[4], 2);
    EXPECT_EQ(m.m[10], 9);
    EXPECT_EQ(m.m[12], 0);  // translation cleared
    EXPECT_EQ(m.m[15], 1);
}

TEST(Matrix44, SetFromAxesIsWorldToFrame)
{
    CMatrix44 out;
    // A leftover translation that SetFromAxes has to clear. The axis lengths 2 and 3 passed below
    // must not show in the result either.
    out.SetTranslation(5, 5, 5);
    CMatrix44::SetFromAxes(CVector(2, 0, 0), CVector(0, 3, 0), out);
    // Frame Z along world X, frame Y along world Y, frame X = Y x Z = -Z.
    ExpectVecMatrix44(Apply(out, CVector(1, 0, 0)), 0, 0, 1);
    ExpectVecMatrix44(Apply(out, CVector(0, 1, 0)), 0, 1, 0);
    ExpectVecMatrix44(Apply(out, CVector(0, 0, -1)), 1, 0, 0);
    EXPECT_EQ(out.m[12], 0);
}

TEST(Matrix44, MirrorExamples)
{
    CMatrix44 m;
    m.SetMirror(CVector(0, 5, 0), CVector(100, 5, 0), CVector(100, 5, 10));
    // The three points span the plane y = 5, so y = 8 goes to 2 * 5 - 8 = 2.
    ExpectVecMatrix44(Apply(m, CVector(3, 8, 2)), 3, 2, 2, 1e-9);

    CMatrix44 d;
    d.SetMirror(CVector(0, 0, 0), CVector(1, 0, 1), CVector(0, 1, 0));
    // This plane is x = z, and mirroring in it swaps the x and z coordinates.
    ExpectVecMatrix44(Apply(d, CVector(1, 2, 3)), 3, 2, 1, 1e-9);

    CMatrix44 v;  // the line x = 4 of the symmetry dialog
    v.SetMirror(CVector(4, 0, 0), CVector(4, 100, 0), CVector(4, 100, 10));
    ExpectVecMatrix44(Apply(v, CVector(1, 7, -3)), 7, 7, -3, 1e-9);
    ExpectIdentity(v * v, 1e-9);

    // An oblique plane through three general points: points of the plane stay, and a
    // point off the plane lands at the same distance on the other side.
    const CVector o(1, 2, 3), p(4, -1, 2), q(0, 5, 7);
    CMatrix44 g;
    g.SetMirror(o, p, q);
    ExpectVecMatrix44(Apply(g, q), q.x, q.y, q.z, 1e-9);
    ExpectVecMatrix44(Apply(g, p), p.x, p.y, p.z, 1e-9);
    // The normal is (-9, -11, 6) before normalising and x - o is (1, 0, -1), so their product is
    // -15: x is clearly off the plane, and moving it by twice its signed distance gives the image.
    CVector n = (p - o).Cross(q - o);
    n.Normalize();
    const CVector x(2, 2, 2);
    const double dist = n.Dot(x - o);
    const CVector img = x - n * (2 * dist);
    ExpectVecMatrix44(Apply(g, x), img.x, img.y, img.z, 1e-9);
}

TEST(Matrix44, ApplyMirrorMultipliesOnTheRight)
{
    CMatrix44 m;
    m.SetTranslation(0, 0, 5);
    m.ApplyMirror(CVector(0, 0, 0), CVector(1, 0, 0), CVector(0, 1, 0));  // negates z
    // z goes from 3 to 8 by the translation, then to -8. Multiplying on the left would give -3 + 5
    // = 2.
    ExpectVecMatrix44(Apply(m, CVector(1, 2, 3)), 1, 2, -8, 1e-9);
}

}  // namespace
