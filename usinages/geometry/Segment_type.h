// Segment element (type code 2) and the free line functions shared by the geometry.
// All coordinates are millimetres; the XY functions ignore Z.
#pragma once

#include "geometry/Geometrie.h"

class CArc_type;

class CSegment_type : public CGeometrie {
    DECLARE_SERIAL(CSegment_type)
public:
    // Ends to be set by the caller (records fill them).
    CSegment_type();
    CSegment_type(const CVector& start, const CVector& end);
    CSegment_type(double xs, double ys, double zs, double xe, double ye, double ze);
    ~CSegment_type() override;

    void SetPoints(const CVector& start, const CVector& end);
    const CVector& GetStart() const { return m_Start; }
    const CVector& GetEnd() const { return m_End; }
    // Intersection of the two supporting lines in XY (Z along this one) into (*array)[0];
    // false when parallel. Whether it lies within the segments is not tested.
    bool IntersectSupport(const CSegment_type& other, CVector** array) const;
    // Direction ratios of the two segments agree (either sense).
    bool IsParallelTo(const CSegment_type& other) const;
    // XY intersections of this segment's line with the arc's circle (count 0, 1 or 2 into
    // out[0..1], at the centre's Z); defined with the arc queries.
    int IntersectCircle(CArc_type& arc, CVector* out);
    // Crossings of this segment's XY line with the polyline's edges (within each edge, Z from
    // the edge), written from index 0 of the shared intersection array.
    int IntersectPolyline(const CPolyline_type& poly);
    // XY offset test: parallel, and (unless distance is 999999999999) at that XY distance;
    // out receives the distance of the other's start from this line.
    bool IsOffsetOf(const CSegment_type& other, double distance, double* out);
    // Shortest distance to the other segment (first pair point on the other) and to the
    // polyline (first pair point on the polyline).
    double DistanceToSegment(const CSegment_type& other, CVector* pair);
    double DistanceToPolyline(const CPolyline_type& poly, CVector* pair);

    // "SEG DEFINITION" record; loading reads the line after the definition line.
    void Serialize(CArchive& ar) override;
    void Transform(const CMatrix44& m) override;
    // The element as one DXF entity of an ENTITIES section.
    void WriteDXF(CPenAndLStyles* styles, FILE* file) override;
    double PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest,
                        int pickSize) override;
    BYTE GetType() override;
    int IsContourElement() override;
    void AddTransformedCopy(CGrElemTree* tree, const CMatrix44* m) override;
    void ComputeBox() override;
    void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType) override;
    void DrawGL(const CMatrix44* view, int drawType) override;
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
    CVector m_Start;
    CVector m_End;
};

// Point-on code of p on the segment ab (0 off, 1 on, 2 start, 3 end), in space or in XY.
BYTE IsPointOnSegment(const CVector& a, const CVector& b, const CVector& p, BYTE checkEnds, double tol);
BYTE IsPointOnSegmentXY(const CVector& a, const CVector& b, const CVector& p, BYTE checkEnds, double tol);
// Parameter of p along start -> end, measured in X, else Y, else Z; 0 for coincident ends.
double SegmentParam(const CVector& start, const CVector& end, const CVector& p);
// *out = a + t (b - a), also for t outside [0, 1].
void LerpPoint(const CVector& a, const CVector& b, double t, CVector* out);
// c.x - s.y = d on the XY line p1 -> p2, (c, -s) its right-hand unit normal; false (outputs
// untouched) when the points are closer than 0.0005.
bool LineCoefficientsXY(const CVector& p1, const CVector& p2, double* c, double* s, double* d);
// XY intersection of the lines a1a2 and b1b2 (Z along the first): 0 parallel (out untouched),
// 1 within both segments, 2 outside.
BYTE IntersectLines2D(const CVector& a1, const CVector& a2, const CVector& b1, const CVector& b2,
                      CVector* out);
// Midpoint of the closest points of two lines in space: 0 degenerate, 1 within both, 2 outside.
BYTE IntersectLines3D(const CVector& a1, const CVector& a2, const CVector& b1, const CVector& b2,
                      CVector* out);
// Foot of the perpendicular from p on the line ab; out untouched when |ab| < 5e-7.
void ProjectPointOnLine(const CVector& a, const CVector& b, const CVector& p, CVector* out);
// Nearest point of the segment ab to p (by projection, clamped to the ends).
void ClampToSegment(const CVector& a, const CVector& b, const CVector& p, CVector* out);
// |b - a| when it is below best (the pair a, b then goes to pair[0], pair[1]), else best.
double KeepCloser(double best, const CVector& a, const CVector& b, CVector* pair);
// Midpoint of the two points moved 5e-8 to the right of the direction from 1 to 2.
void NudgedMidpointXY(double x1, double y1, double x2, double y2, double* x, double* y);
