// Arc and full-circle element (type code 3). An arc is defined by start, middle and end
// points; centre, signed radius and angles are derived and cached. The radius sign gives the
// sense about the plane normal N: positive counter-clockwise, negative clockwise. A full
// circle keeps its plane normal in the end field; its end point is its start.
// Lengths in millimetres, angles in radians.
#pragma once

#include <cstdint>
#include <vector>

#include "base/collections.h"
#include "base/wintypes.h"
#include "geometry/Geometrie.h"

class CPolyline_type;
class CSpline_type;
class CVectorList;

class CArc_type : public CGeometrie {
    DECLARE_SERIAL(CArc_type)
public:
    // Points zeroed (to be defined by a defining operation or a record).
    CArc_type();
    // SetByCentre.
    CArc_type(CVector start, CVector end, signed char direction, CVector centre);
    // SetBy3Points; points it refuses leave an arc of length 0 at the start, so code that
    // keeps what it builds takes Arc_From_3Points or Elem_From_3Points instead.
    CArc_type(CVector start, CVector middle, CVector end, const double* tol = nullptr,
              const double* tol2 = nullptr);
    ~CArc_type() override;

    // All base and own fields, the length cache included.
    void Copy(const CArc_type& other);

    // Defining operations.
    bool SetBy3Points(CVector start, CVector middle, CVector end, const double* tol = nullptr,
                      const double* tol2 = nullptr);
    void SetByCentre(CVector start, CVector end, signed char direction, CVector centre);
    void SetCircle(CVector point, CVector centre, CVector normal);
    void SetFullCircle();
    void SetNotFullCircle();
    void SetCentreAndNormal(CVector centre, CVector normal);
    // Refreshes centre and sign when dirty (or forced); with check, tests consistency.
    bool Update(bool force = false, bool check = false, const double* tol = nullptr);
    void ComputeMiddle(const CVector* normal);
    void ComputeAngles();

    bool GetCenter(double& x, double& y, double& z);
    // X and Y of the stored centre as they stand (GetCenter computes it first).
    void GetCenterXY(double& x, double& y) const
    {
        x = m_Centre.x;
        y = m_Centre.y;
    }
    void GetNormal(CVector& out);
    double GetRadius() const { return m_Radius; }
    double GetStartAngle();
    double GetEndAngle();
    void GetMiddlePoint(double& x, double& y, double& z) const;
    double GetSweepAngle();
    // The view's drawing and picking ask at every repaint for the arc's sweep, its chord count
    // and its points: they are kept from one repaint to the next and measured again only when
    // the arc's points, centre, radius or flags have changed (told by a fingerprint of their
    // bits) or the chord tolerance has. GetSweepAngle, as kept.
    double GetDrawnSweepAngle();
    // FillPoints of StepCount(chordTol) points (at most ARC_BUFFER_POINTS), as kept; *n their
    // count. Arcs of many points are not kept: their points are in the shared buffer.
    const CVector* GetDrawnPoints(double chordTol, unsigned* n);
    bool IsInSweep(const CVector& p);
    unsigned StepCount(double chordTol);
    void FillPoints(CVector* points, unsigned n);
    // n points (n <= 200) through the shared buffer, transformed and truncated (GDI drawing).
    void GetPointsTransformed(POINT* out, const CMatrix44& m, unsigned n);
    // The same with the sweep angle (GetSweepAngle) known already: a drawing measures it once.
    unsigned StepCount(double chordTol, double sweep);
    void FillPoints(CVector* points, unsigned n, double sweep);
    void GetPointsTransformed(POINT* out, const CMatrix44& m, unsigned n, double sweep);
    double GetSagitta();

    const CVector& GetStart() const { return m_Start; }
    const CVector& GetEnd() const { return m_End; }
    const CVector& GetMiddle() const { return m_Middle; }
    const CVector& GetCentre() const { return m_Centre; }
    bool IsFullCircle() const { return m_FullCircle != 0; }
    bool IsCentreDirty() const { return m_CentreDirty != 0; }
    BYTE GetFilletMark() const { return m_FilletMark; }
    void SetFilletMark(BYTE mark) { m_FilletMark = mark; }

    // Queries of their own.
    // 0 outside, 1 inside, 2 on the circle.
    int ClassifyPoint(const CVector& p, double tol);
    bool IsSameCircleXY(CArc_type& other, double radiusDiff, double* diff = nullptr);
    bool IsConcentric(CArc_type& other, double radiusDiff, double* diff = nullptr);
    bool CoversArc(CGeometrie* other);
    // XY intersections (count 0, 1 or 2 into out[0..1]).
    int IntersectCircle(CArc_type& other, CVector* out);
    // The crossings with the polyline's edges, written from index 0 of the intersection array
    // (the shared one, IntersectArray.h), grown as needed; returns their number.
    int IntersectPolyline(const CPolyline_type& poly, CVector** array, int* capacity);

    // Edits of their own.
    void MakeComplementary();
    void SetRadius(double radius);

    // The full circle of radius r tangent to two items, each an element or (none) the point
    // pa / pb; among the solutions the one whose centre is nearest to q. The second number is
    // not used. False (geometry unchanged) when there is none.
    bool SetCircleTangent2(CGeometrie* a, CGeometrie* b, double r, double unused, CVector pa,
                           CVector pb, CVector q);

    // Conversions through the spline library (in the spline code).
    CSpline_type* ToSpline();
    // Flat copy of an arc that is not horizontal.
    CGeometrie* DuplicateFlatTilted();
    // Projection when the arc's plane is not parallel to the plane.
    CGeometrie* ProjectOnPlaneTilted(CVector planePoint, CVector normal);

    // "ARC DEFINITION" / "CIRCLE DEFINITION" record; loading reads the line after the
    // definition line. An arc that fails the consistency check writes nothing.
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
    // Length 0, radius 0, every point at `at`.
    void SetDegenerate(const CVector& at);
    // A record's three points: the arc through them, or the points kept as they are when the
    // three-point form refuses them (never the zero arc at the origin).
    void KeepRecordPoints(const CVector& s, const CVector& m, const CVector& e);
    // Start, middle and end lie on one horizontal plane (within 0.0005), or a full circle's
    // normal is vertical.
    bool IsHorizontal() const;
    // Turning axis of FillPoints: the points run counter-clockwise about it.
    CVector TurningAxis();
    // p projected onto the arc's plane.
    CVector InPlane(const CVector& p);

    CVector m_Start;
    CVector m_End;     // the plane normal for a full circle
    CVector m_Middle;
    CVector m_Centre;
    double m_StartAngle;
    double m_EndAngle;
    int m_CentreDirty;
    double m_Radius;
    BYTE m_FilletMark;
    BYTE m_FullCircle;
    // What the view's drawing keeps of the arc (GetDrawnSweepAngle).
    struct Drawn {
        bool known = false;
        std::uint64_t key = 0;
        double sweep = 0.0;
        double tol = -1.0;      // the chord tolerance of `steps`
        unsigned steps = 0;
        std::vector<CVector> points;   // FillPoints of `steps` points when few
    };
    // The kept values, cleared when the arc has changed since they were taken.
    Drawn& DrawnCurrent();
    Drawn m_Drawn;
};

// Step angle whose chord stays within the tolerance, dividing the sweep evenly.
double ArcStepAngle(double tol, double radius, double sweep);

// Points through m, truncated toward zero (the GDI drawing's window points).
void PointsToWindow(const CVector* points, unsigned n, const CMatrix44& m, POINT* out);

// The 200-point buffer shared by arc drawing and picking (not reentrant).
constexpr unsigned ARC_BUFFER_POINTS = 200;
CVector* ArcPointBuffer();

// The arc's centre, brought up to date first.
CVector Arc_Centre(CArc_type& arc);

// A new arc through the three points (SetBy3Points), or none when they define no arc (closer
// than the tolerance, or collinear): a refusal leaves no element behind.
CArc_type* Arc_From_3Points(const CVector& start, const CVector& middle, const CVector& end,
                            const double* tol = nullptr, const double* tol2 = nullptr);
// The same arc; where the points define none, the segment from start to end when those lie
// the tolerance apart or more, else none.
CGeometrie* Elem_From_3Points(const CVector& start, const CVector& middle, const CVector& end,
                              const double* tol = nullptr, const double* tol2 = nullptr);
// Turn from element a into element b: 1 left, -1 right, 0 straight on.
signed char Elem_TurnDirection(CGeometrie& a, CGeometrie& b);
// Points of n contiguous elements from index first (each element's points after its start,
// as new heap vectors that the caller frees); 0 (and an empty list) at the first gap.
int CollectRunPoints(const CTypedPtrList<CPtrList, CGraphicElem*>& list, int first, int n, CVectorList& out);
// The same points in a plain array (emptied first); with min and max, the elements' bounding
// boxes widen that box on the way.
int CollectRunPoints(const CTypedPtrList<CPtrList, CGraphicElem*>& list, int first, int n,
                     std::vector<CVector>& out, CVector* min = nullptr, CVector* max = nullptr);
