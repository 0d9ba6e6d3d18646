// Polyline element (type code 4): straight edges through an owned C-heap array of points.
// Edge i (1 <= i < count) runs from point i - 1 to point i.
#pragma once

#include <vector>

#include "geometry/Geometrie.h"

class CGrElemTree;
class CVectorList;

// A record of two points; SetPointsFromPairs keeps the first of each.
struct CVectorPair {
    CVector first;
    CVector second;
};

class CPolyline_type : public CGeometrie {
    DECLARE_SERIAL(CPolyline_type)
public:
    CPolyline_type();
    // Copies the points.
    CPolyline_type(UINT count, const CVector* points);
    explicit CPolyline_type(const CVectorList& list);
    ~CPolyline_type() override;

    // Count 0, array released.
    void Clear();
    // The first count points of the list; a list shorter than count is refused (reported as a
    // misuse) and leaves the polyline unchanged.
    void SetPoints(const CVectorList& list, UINT count);
    // The first point of each record.
    void SetPointsFromPairs(const CVectorPair* pairs, UINT count);
    // Appends the other's points when this polyline is empty or ends where the other starts.
    void AppendPoints(const CPolyline_type& other);
    // The edge whose foot of p lies on it and is nearest to p; outputs untouched when none.
    void NearestEdge(CVector p, CVector* edgeStart, CVector* edgeEnd) const;
    // Ramer-Douglas-Peucker simplification.
    void Simplify(double tolerance);
    // Pieces of the polyline inside the Z band (top and bottom optional); none when nothing is
    // outside the band. The caller owns the tree and its elements.
    CGrElemTree* SplitByZ(const double* top, const double* bottom);
    // The simplest element through the points (segment, arc, or an interpolating spline), with
    // the polyline's attributes; none below 2 points. Defined with the splines.
    CGeometrie* ToFittedElement();
    // Crossings of every edge of the other with every edge of this one (on both edges), from
    // index 0 of the shared intersection array.
    int IntersectPolyline(const CPolyline_type& other);
    // Shortest distance between edges (first pair point on the other).
    double DistanceToPolyline(const CPolyline_type& other, CVector* pair);

    UINT GetCount() const { return m_Count; }
    const CVector* GetPointArray() const { return m_Points; }
    CVector* GetPointArray() { return m_Points; }
    const CVector& GetPoint(UINT i) const { return m_Points[i]; }
    // Replaces point i (i < count) and clears the caches.
    void SetPoint(UINT i, const CVector& p);
    // Replaces the points by a copy of the given ones.
    void SetPointArray(UINT count, const CVector* points);

    // Record reading when the owner has read the header line: the count and, when allocate is
    // set, a zeroed buffer of that many points.
    void PrepareRecord(UINT count, bool allocate);

    // "POLYLINE DEFINITION" record; loading starts at the header line unless PrepareRecord ran.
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
    // Sideways offset with mitred corners (bevelled beyond the mitre limit) and loop removal.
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
    CGeometrie* SplitAtPoint(const CVector* p, double tol) override;
    double ComputeLength() override;

    // Appends p to an offset point list, cutting the loop that p's edge closes with an
    // earlier edge of the list.
    static void AddOffsetPoint(std::vector<CVector>& list, const CVector& p);

    // Largest mitre factor (1 / cos of half the turn) of an offset corner; sharper corners
    // are bevelled.
    static constexpr double kMitreLimit = 4.0;

protected:
    // Takes over a malloc'ed array of count points.
    void Adopt(UINT count, CVector* points);
    // Index of the first edge (1..count-1) containing p, 0 when none.
    UINT EdgeContaining(const CVector& p) const;

    UINT m_Count;
    CVector* m_Points;  // C heap, owned; null when the count is 0
};
