// Point element (type code 1): a position and the kind of marker drawn for it.
#pragma once

#include "geometry/Geometrie.h"

class CSegment_type;
class CPolyline_type;

class CPoint_type : public CGeometrie {
    DECLARE_SERIAL(CPoint_type)
public:
    // Position to be set by the caller (records fill it); kind 5.
    CPoint_type();
    CPoint_type(double x, double y, double z);
    CPoint_type(double x, double y, double z, BYTE kind);
    ~CPoint_type() override;

    void SetPosition(double x, double y, double z);
    void Set(double x, double y, double z, BYTE kind);
    const CVector& GetPosition() const { return m_Pos; }
    BYTE GetKind() const { return m_Kind; }
    // Shortest distances (first pair point on this point, the segment, the polyline).
    double DistanceToPoint(const CPoint_type& other, CVector* pair);
    double DistanceToSegment(const CSegment_type& seg, CVector* pair);
    double DistanceToPolyline(const CPolyline_type& poly, CVector* pair);
    void SetKind(BYTE kind) { m_Kind = kind; }
    // A value held in the cached length, read back through GetLength (the point pick stores a
    // typed tangent direction there, in radians).
    void SetCachedLength(double value)
    {
        m_Length = value;
        m_LengthValid = 1;
    }

    // "POINT DEFINITION" record; loading reads the line after the definition line.
    void Serialize(CArchive& ar) override;
    void Transform(const CMatrix44& m) override;
    // The element as one DXF entity of an ENTITIES section.
    void WriteDXF(CPenAndLStyles* styles, FILE* file) override;
    double PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest,
                        int pickSize) override;
    BYTE GetType() override;
    int IsContourElement() override;
    void AddTransformedCopy(CGrElemTree* tree, const CMatrix44* m) override;
    BYTE TestBox(const CVector& min, const CVector& max) override;
    void ComputeBox() override;
    void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType) override;
    void DrawGL(const CMatrix44* view, int drawType) override;
    void DrawAlt(const CMatrix44* view, int drawType) override;
    int HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point) override;

    CGeometrie* Duplicate() override;
    void GetStartPoint(double& x, double& y, double& z) override;
    void GetEndPoint(double& x, double& y, double& z) override;
    void SetStartPoint(double x, double y, double z) override;
    void SetEndPoint(double x, double y, double z) override;
    void GetPoints(int n, CVector** out) override;
    void SetZ(double z) override;
    int CountPoints(double chordTol) override;
    bool Offset(double d, BYTE allowFlip) override;
    CGeometrie* OffsetCopyTapered(double z, double ds, double de) override;
    BYTE IsPointOn(const CVector* p, BYTE checkEnds, double tol) override;
    BYTE IsPointOnXY(const CVector* p, BYTE checkEnds, double tol) override;
    double GetParameter(const CVector* p) override;
    void GetPointAt(double t, CVector* out) override;
    void GetTangentAt(const CVector* p, CVector* out) override;
    void GetNormalAt(const CVector* p, CVector* out) override;
    void GetStartDirection(double& x, double& y, double& z) override;
    void GetEndDirection(double& x, double& y, double& z) override;
    void ProjectPoint(const CVector* p, CVector* out, const CVector* ref,
                      const double* target) override;
    void ProjectPoint2(const CVector* p, CVector* out) override;
    void PerpendicularFoot(CVector p, CVector* out) override;
    void NearestPoint(const CVector* p, CVector* out) override;
    void FarthestPoint(const CVector* p, CVector* out) override;
    void FarthestPointFromElem(const CGeometrie* other, CVector* out) override;
    void Reverse() override;
    void Extend(BYTE atStart, double d) override;
    CPolyline_type* ToPolyline(double chordTol) override;
    void Translate(double dx, double dy, double dz) override;
    void ScaleXYZ(const CVector* factors) override;
    void RotateAxes() override;
    void RotateAxesInv() override;
    void MirrorX() override;
    bool GetStartFrame(CVector* origin, CVector* normal) override;
    bool IsInPlane(const CVector* planePoint, const CVector* normal) override;
    bool IsFlat() override;
    bool IsClosed() override;
    CGeometrie* DuplicateFlat() override;
    CGeometrie* ProjectOnPlane(CVector planePoint, CVector normal) override;
    void ChangeUnits(int fromUnit, int toUnit) override;
    void CopyFrom(const CGeometrie& other) override;
    bool IsSameAs(const CGeometrie* other) override;
    CGeometrie* SplitAtPoint(const CVector* p, double tol) override;
    double ComputeLength() override;

private:
    CVector m_Pos;
    BYTE m_Kind;
};

// The program's shared marker direction, along which points of kind 6 (the origin marker of
// the work-plane dialog) are drawn; (0, 0, 1) at start.
CVector& Point_MarkerDirection();
