// 4x4 placement matrix in row-vector form: p' = p * M, translation in elements 12..14.
#pragma once

#include "geometry/Vector.h"

class CMatrix44
{
public:
    // Element (r, c) at index 4 * r + c.
    double m[16];

    CMatrix44() { SetIdentity(); }

    double& operator()(int r, int c) { return m[4 * r + c]; }
    double operator()(int r, int c) const { return m[4 * r + c]; }

    void SetIdentity();
    // this * b: this applied first, then b.
    CMatrix44 operator*(const CMatrix44& b) const;

    // The 3x3 part becomes the identity; translation and column 3 kept.
    void ResetRotation();
    // Rotation about axis 0 (X), 1 (Y) or 2 (Z); any other axis leaves the 3x3 identity.
    void SetRotation(int axis, double angle);
    void Rotate(int axis, double angle);
    // Sets only the 3x3 part: rotation about (ax, ay, az), normalised first.
    void SetRotationAxis(double ax, double ay, double az, double angle);
    void RotateAxis(double ax, double ay, double az, double angle);

    void SetTranslation(double x, double y, double z);
    void GetTranslation(double* x, double* y, double* z) const;
    void AddTranslation(double dx, double dy, double dz);

    // Each of the three columns (rows 0..2) gets length s.
    void SetAxesLength(double s);
    void Scale(double s);
    void ScaleXYZ(const CVector& v);
    void Scale3(double sx, double sy, double sz);
    void ApplyScale(double sx, double sy, double sz);
    // Length of row i (its first three elements).
    double GetAxisLength(int i) const;

    // Inverse of a rotation times a uniform scale plus translation; unchanged when row 0 is null.
    void Invert();

    void SetRows(const CVector& r0, const CVector& r1, const CVector& r2);
    void SetColumns(const CVector& c0, const CVector& c1, const CVector& c2);
    // out = columns (Y x Z, Y, Z) of the normalised axes: world-to-frame rotation.
    static void SetFromAxes(const CVector& zAxis, const CVector& yAxis, CMatrix44& out);

    // Reflection across the plane through o, p and q.
    void SetMirror(const CVector& o, const CVector& p, const CVector& q);
    void ApplyMirror(const CVector& o, const CVector& p, const CVector& q);
};

// v rotated about the axis by the angle (right-handed); unchanged for a zero axis.
CVector RotateAboutAxis(const CVector& v, const CVector& axis, double angle);
