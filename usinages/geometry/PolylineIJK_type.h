// Polyline with a tool axis per point (type code 11): the tool path of a multi-axis move.
#pragma once

#include "geometry/Polyline_type.h"

class CPolylineIJK_type : public CPolyline_type {
    DECLARE_SERIAL(CPolylineIJK_type)
public:
    CPolylineIJK_type();
    // Copies both arrays.
    CPolylineIJK_type(UINT count, const CVector* points, const CVector* axes, int interpolation);
    ~CPolylineIJK_type() override;

    const CVector* GetAxisArray() const { return m_Axes; }
    int GetInterpolation() const { return m_Interp; }
    void SetInterpolation(int flag) { m_Interp = flag; }
    // Replaces points and axes by copies of the given ones.
    void SetPoses(UINT count, const CVector* points, const CVector* axes);

    // Pose at fraction t of the length (extrapolated beyond 0 and 1).
    using CPolyline_type::GetPointAt;
    void GetPointAt(double t, CVector* position, CVector* axis);
    // n poses along the length in two C-heap arrays for the caller (freed with free());
    // nothing is allocated for n < 1 or an empty polyline.
    using CPolyline_type::GetPoints;
    void GetPoints(int n, CVector** points, CVector** axes);

    // "POLYLINE IJK DEFINITION" record, points and axes as raw blocks.
    void Serialize(CArchive& ar) override;
    void Transform(const CMatrix44& m) override;
    BYTE GetType() override;
    CGeometrie* Duplicate() override;
    void Reverse() override;
    void RotateAxes() override;
    void RotateAxesInv() override;
    void MirrorX() override;
    void CopyFrom(const CGeometrie& other) override;
    // The second part is a plain polyline without axes.
    CGeometrie* SplitAtPoint(const CVector* p, double tol) override;
    // Polyline length; for a pure change of tool axis, the angle between first and last axis.
    double ComputeLength() override;

private:
    void FreeAxes();
    // Pose on edge i (from point i - 1 to point i) at fraction u.
    void PoseOnEdge(UINT i, double u, CVector* position, CVector* axis) const;

    CVector* m_Axes;  // C heap, owned, m_Count entries
    int m_Interp;
};
