// Base of every element that has a shape: the cached length and the geometric half of the
// element protocol. Coordinates are millimetres; every operation that changes them clears
// the cached box and length.
#pragma once

#include "geometry/GraphicElem.h"

class CPen;
class CPolyline_type;

class CGeometrie : public CGraphicElem {
    DECLARE_DYNAMIC(CGeometrie)
public:
    ~CGeometrie() override;

    // Copy by the other's type code (point, segment, arc, polyline, spline, frame) into an
    // element of the same class; other codes copy nothing.
    void CopyGeometry(const CGraphicElem& other) override;
    // Duplicate, then the source's attributes.
    CGraphicElem* Clone() override;
    BYTE GetType() override;
    int IsContourElement() override = 0;
    CGeometrie* AsGeometrie() override { return this; }
    // Takes the coordinates from the current frame into ref (none: world coordinates).
    void ChangeReferential(CReferentiel* ref) override;
    BYTE TestBox(const CVector& min, const CVector& max) override;
    // Selects the pen of the draw type; the pen current before the last selection, or none.
    CPen* SelectPen(CDocDrawState* doc, CDC* dc, int drawType);

    // A new element of the same class and geometry.
    virtual CGeometrie* Duplicate() = 0;
    virtual void GetStartPoint(double& x, double& y, double& z) = 0;
    virtual void GetEndPoint(double& x, double& y, double& z) = 0;
    virtual void SetStartPoint(double x, double y, double z) = 0;
    virtual void SetEndPoint(double x, double y, double z) = 0;
    // n points from start to end in a C-heap array (the caller frees it); n >= 1.
    virtual void GetPoints(int n, CVector** out) = 0;
    virtual void SetZ(double z) = 0;
    virtual int CountPoints(double chordTol) = 0;
    // Sideways move in XY by d, to the right of travel for d > 0.
    virtual bool Offset(double d, BYTE allowFlip) = 0;
    // A copy at height z offset by ds at its start and de at its end.
    virtual CGeometrie* OffsetCopyTapered(double z, double ds, double de) = 0;
    // 0 off, 1 on, 2 at the start, 3 at the end.
    virtual BYTE IsPointOn(const CVector* p, BYTE checkEnds, double tol) = 0;
    virtual BYTE IsPointOnXY(const CVector* p, BYTE checkEnds, double tol) = 0;
    virtual double GetParameter(const CVector* p) = 0;
    virtual void GetPointAt(double t, CVector* out) = 0;
    virtual void GetTangentAt(const CVector* p, CVector* out) = 0;
    virtual void GetNormalAt(const CVector* p, CVector* out) = 0;
    // Unit direction leaving the element at its start (against travel) and at its end.
    virtual void GetStartDirection(double& x, double& y, double& z) = 0;
    virtual void GetEndDirection(double& x, double& y, double& z) = 0;
    virtual void ProjectPoint(const CVector* p, CVector* out, const CVector* ref,
                              const double* target) = 0;
    virtual void ProjectPoint2(const CVector* p, CVector* out) = 0;
    virtual void PerpendicularFoot(CVector p, CVector* out) = 0;
    virtual void NearestPoint(const CVector* p, CVector* out) = 0;
    virtual void FarthestPoint(const CVector* p, CVector* out) = 0;
    virtual void FarthestPointFromElem(const CGeometrie* other, CVector* out) = 0;
    virtual void Reverse() = 0;
    virtual void Extend(BYTE atStart, double d) = 0;
    virtual CPolyline_type* ToPolyline(double chordTol) = 0;
    virtual void Translate(double dx, double dy, double dz) = 0;
    virtual void ScaleXYZ(const CVector* factors) = 0;
    // Every point (x, y, z) becomes (y, z, x).
    virtual void RotateAxes() = 0;
    // Every point (x, y, z) becomes (z, x, y).
    virtual void RotateAxesInv() = 0;
    virtual void MirrorX() = 0;
    virtual bool GetStartFrame(CVector* origin, CVector* normal) = 0;
    // True when no defining point lies more than 0.0005 on the normal's side of the plane.
    virtual bool IsInPlane(const CVector* planePoint, const CVector* normal);
    virtual bool IsFlat() = 0;
    virtual bool IsClosed() = 0;
    virtual CGeometrie* DuplicateFlat() = 0;
    virtual CGeometrie* ProjectOnPlane(CVector planePoint, CVector normal) = 0;
    // Equal codes change nothing; a non-zero first code multiplies by 25.4, a zero one divides.
    virtual void ChangeUnits(int fromUnit, int toUnit) = 0;
    // Cached length and its flag, then the base fields; classes add their own data.
    virtual void CopyFrom(const CGeometrie& other);
    virtual bool IsSameAs(const CGeometrie* other);
    // This element keeps start..p, the new one runs p..end; none when p is not strictly inside.
    virtual CGeometrie* SplitAtPoint(const CVector* p, double tol) = 0;
    // Computes and caches the length.
    virtual double ComputeLength() = 0;

    // Whether other continues this element: same type, and points 0.0005 apart, parallel
    // segments, or concentric arcs whose radii differ by distance (out: the difference).
    BYTE IsMergeableWith(CGeometrie& other, double distance, double* out);
    // Joins this element's end and B's start at their intersection nearest to (x, y, z) under
    // the rule: 0 nothing usable, 1 joined, 2 no point met the rule.
    BYTE NearestIntersection(CGeometrie* b, double x, double y, double z, BYTE rule);
    // The same on the XY projections; the point is lifted back onto each element.
    BYTE NearestIntersectionXY(CGeometrie& b, double x, double y, double z, BYTE rule);

    // The cached length, computed when invalid.
    double GetLength();
    bool IsLengthValid() const { return m_LengthValid != 0; }

protected:
    CGeometrie();

    // Clears the box and length caches after a change of coordinates.
    void InvalidateCaches()
    {
        m_BoxValid = 0;
        m_LengthValid = 0;
    }
    // After a translation by v: the cached box moves with the element, the length stays.
    void TranslateCaches(const CVector& v)
    {
        if (m_BoxValid) {
            m_BoxMin = m_BoxMin + v;
            m_BoxMax = m_BoxMax + v;
        }
    }
    // Appends a clone transformed by m (when given) to the tree.
    void AppendTransformedClone(CGrElemTree* tree, const CMatrix44* m);

    double m_Length;
    int m_LengthValid;
};

// The element's end points and end directions as vectors.
CVector Elem_StartPoint(CGeometrie& e);
CVector Elem_EndPoint(CGeometrie& e);
CVector Elem_StartDirection(CGeometrie& e);
CVector Elem_EndDirection(CGeometrie& e);
// The run of a vector, as the lathe path and the dimension line test it: when |x| < 0.0005,
// -2 for y > 0 (up) and -1 otherwise; else 1 for x > 0 and 0 otherwise.
signed char Vector_Direction_Code(const CVector& v);
// The code of the element's end point minus its start point (-1 for no geometric element).
signed char Elem_Direction_Code(CGraphicElem* element);
// Extend by a length for every element kind: a spline's extension takes a stretch of its
// parameter range, so a lengthening by d is handed to it as d / length.
void Elem_ExtendBy(CGeometrie& e, BYTE atStart, double d);

// The element as a shape, or none (also for none).
inline CGeometrie* AsGeom(CGraphicElem* e)
{
    return e ? e->AsGeometrie() : nullptr;
}
