/*
 * Builds and combines 4x4 matrices that act on row vectors, so the left factor of a product is
 * applied first. The Set methods overwrite part or all of the matrix, while Rotate, RotateAxis,
 * ApplyScale and ApplyMirror fill a temporary and multiply it on the right, which adds their step
 * after what the matrix already does. Angles are in radians.
 */
#include "geometry/Matrix44.h"

#include <cmath>

void CMatrix44::SetIdentity()
{
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

CMatrix44 CMatrix44::operator*(const CMatrix44& b) const
{
    // The product is built apart from both factors, so *this = *this * r reads no element that is
    // already replaced.
    CMatrix44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += m[4 * i + k] * b.m[4 * k + j];
            r.m[4 * i + j] = s;
        }
    return r;
}

void CMatrix44::ResetRotation()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[4 * r + c] = (r == c) ? 1.0 : 0.0;
}

void CMatrix44::SetRotation(int axis, double angle)
{
    ResetRotation();
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    switch (axis) {
    case 0:
        m[5] = c;
        m[6] = s;
        m[9] = -s;
        m[10] = c;
        break;
    case 1:
        m[0] = c;
        m[2] = -s;
        m[8] = s;
        m[10] = c;
        break;
    // A quarter turn gives m[1] = 1 and m[4] = -1, so the row vector (1, 0, 0) goes to (0, 1, 0).
    case 2:
        m[0] = c;
        m[1] = s;
        m[4] = -s;
        m[5] = c;
        break;
    default:
        break;
    }
}

void CMatrix44::Rotate(int axis, double angle)
{
    CMatrix44 r;
    r.SetRotation(axis, angle);
    *this = *this * r;
}

void CMatrix44::SetRotationAxis(double ax, double ay, double az, double angle)
{
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    // The axis needs a length above zero, because it is divided by it here.
    const double ux = ax / len, uy = ay / len, uz = az / len;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    m[0] = c + t * ux * ux;
    m[1] = t * ux * uy + s * uz;
    m[2] = t * ux * uz - s * uy;
    m[4] = t * ux * uy - s * uz;
    m[5] = c + t * uy * uy;
    m[6] = t * uy * uz + s * ux;
    m[8] = t * ux * uz + s * uy;
    m[9] = t * uy * uz - s * ux;
    m[10] = c + t * uz * uz;
}

void CMatrix44::RotateAxis(double ax, double ay, double az, double angle)
{
    CMatrix44 r;
    r.SetRotationAxis(ax, ay, az, angle);
    *this = *this * r;
}

void CMatrix44::SetTranslation(double x, double y, double z)
{
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void CMatrix44::GetTranslation(double* x, double* y, double* z) const
{
    *x = m[12];
    *y = m[13];
    *z = m[14];
}

void CMatrix44::AddTranslation(double dx, double dy, double dz)
{
    m[12] += dx;
    m[13] += dy;
    m[14] += dz;
}

void CMatrix44::ScaleXYZ(const CVector& v)
{
    const double len[3] = {v.x, v.y, v.z};
    // The columns are set to the given lengths, not multiplied by them, but the translation is
    // multiplied. With columns of length 2 and a translation of 5, a factor of 3 gives columns of
    // length 3 and a translation of 15.
    for (int c = 0; c < 3; ++c) {
        CVector col(m[c], m[4 + c], m[8 + c]);
        col.SetLength(len[c]);
        m[c] = col.x;
        m[4 + c] = col.y;
        m[8 + c] = col.z;
        m[12 + c] *= len[c];
    }
}

void CMatrix44::SetAxesLength(double s)
{
    for (int c = 0; c < 3; ++c) {
        CVector col(m[c], m[4 + c], m[8 + c]);
        col.SetLength(s);
        m[c] = col.x;
        m[4 + c] = col.y;
        m[8 + c] = col.z;
    }
}

void CMatrix44::Scale(double s)
{
    SetAxesLength(s);
    m[12] *= s;
    m[13] *= s;
    m[14] *= s;
}

void CMatrix44::Scale3(double sx, double sy, double sz)
{
    ScaleXYZ(CVector(sx, sy, sz));
}

void CMatrix44::ApplyScale(double sx, double sy, double sz)
{
    // s starts as the identity with columns of length 1, so setting a positive length equals
    // multiplying by it, and the product scales whatever *this already does.
    CMatrix44 s;
    s.ScaleXYZ(CVector(sx, sy, sz));
    *this = *this * s;
}

double CMatrix44::GetAxisLength(int i) const
{
    const double* r = m + 4 * i;
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

void CMatrix44::Invert()
{
    // For a rotation scaled by s, the inverse 3x3 part is the transpose divided by s squared. s
    // squared is taken from row 0 alone, so the three rows must be perpendicular and equally long.
    // With s = 2, an element 2 becomes 2 / 4 = 0.5.
    const double s2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    if (s2 < GEOM_TOL_INVERT)
        return;
    // The transpose below reads elements that the loop has already overwritten in m, hence the
    // copy.
    const CMatrix44 c = *this;
    const double f = 1.0 / s2;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[4 * i + j] = f * c.m[4 * j + i];
    // The new translation is minus the old one times the new 3x3 part: with scale 2 and
    // translation (6, 0, 0), x becomes -0.25 * (2 * 6) = -3.
    for (int i = 0; i < 3; ++i)
        m[12 + i] = -f * (c.m[4 * i] * c.m[12] + c.m[4 * i + 1] * c.m[13] + c.m[4 * i + 2] * c.m[14]);
    m[15] = 1.0;
}

void CMatrix44::SetRows(const CVector& r0, const CVector& r1, const CVector& r2)
{
    const CVector* rows[3] = {&r0, &r1, &r2};
    // The translation keeps its values here, whereas SetColumns clears it.
    for (int r = 0; r < 3; ++r) {
        m[4 * r] = rows[r]->x;
        m[4 * r + 1] = rows[r]->y;
        m[4 * r + 2] = rows[r]->z;
        m[4 * r + 3] = 0.0;
    }
    m[15] = 1.0;
}

void CMatrix44::SetColumns(const CVector& c0, const CVector& c1, const CVector& c2)
{
    const CVector* cols[3] = {&c0, &c1, &c2};
    for (int c = 0; c < 3; ++c) {
        m[c] = cols[c]->x;
        m[4 + c] = cols[c]->y;
        m[8 + c] = cols[c]->z;
    }
    m[3] = m[7] = m[11] = 0.0;
    m[12] = m[13] = m[14] = 0.0;
    m[15] = 1.0;
}

void CMatrix44::SetFromAxes(const CVector& zAxis, const CVector& yAxis, CMatrix44& out)
{
    CVector z = zAxis;
    CVector y = yAxis;
    z.Normalize();
    y.Normalize();
    // With the axes as columns, p * out gives the dot products of p with X, Y and Z. X is not
    // normalised again, so it has unit length only when the two given axes are perpendicular.
    out.SetColumns(y.Cross(z), y, z);
}

void CMatrix44::SetMirror(const CVector& o, const CVector& p, const CVector& q)
{
    SetIdentity();
    // Moves o to the origin, turns the plane through the three points onto the YZ plane, negates
    // X, then undoes the turns in reverse order.
    SetTranslation(-o.x, -o.y, -o.z);
    const double b = GEOM_PI_2 - AngleXY2P(o.x, o.y, p.x, p.y);
    Rotate(2, b);
    // p, and q further down, go through the matrix built so far, because each angle is measured
    // after the earlier turns. Here p has x = 0, so its remaining angle lies in Y and Z.
    CVector pp = p;
    pp.Transform(*this);
    const double c = AngleXY2P(0.0, 0.0, pp.y, pp.z);
    Rotate(0, -c);
    CVector qq = q;
    qq.Transform(*this);
    const double d = GEOM_PI_2 - AngleXY2P(0.0, 0.0, qq.x, qq.z);
    Rotate(1, -d);
    CMatrix44 mirror;
    mirror.m[0] = -1.0;
    *this = *this * mirror;
    Rotate(1, d);
    Rotate(0, c);
    Rotate(2, -b);
    // Adding to the elements directly is the same as a last translation step, which takes the
    // origin back to o.
    AddTranslation(o.x, o.y, o.z);
}

void CMatrix44::ApplyMirror(const CVector& o, const CVector& p, const CVector& q)
{
    CMatrix44 mirror;
    mirror.SetMirror(o, p, q);
    *this = *this * mirror;
}

CVector RotateAboutAxis(const CVector& v, const CVector& axis, double angle)
{
    if (axis.Length() <= 0.0)
        return v;
    // The rotation part of SetRotationAxis applied as TransformDir does, without the matrix.
    const double len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const double ux = axis.x / len, uy = axis.y / len, uz = axis.z / len;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    // For v = (1, 0, 0), axis (0, 0, 2) and a quarter turn, u is (0, 0, 1), m0 is 0 and m1 is 1,
    // which gives (0, 1, 0).
    const double m0 = c + t * ux * ux, m1 = t * ux * uy + s * uz, m2 = t * ux * uz - s * uy;
    const double m4 = t * ux * uy - s * uz, m5 = c + t * uy * uy, m6 = t * uy * uz + s * ux;
    const double m8 = t * ux * uz + s * uy, m9 = t * uy * uz - s * ux, m10 = c + t * uz * uz;
    return CVector(v.x * m0 + v.y * m4 + v.z * m8, v.x * m1 + v.y * m5 + v.z * m9,
                   v.x * m2 + v.y * m6 + v.z * m10);
}
