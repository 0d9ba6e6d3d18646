// Spline element (type code 8): a rational B-spline of any degree held as weighted poles, a
// knot vector and a used parameter range. Exact computations go through SISL on a curve built
// from these data and kept as a cache; drawing, picking and boxes use an approximating
// polyline that the spline owns. A point-defined spline (kind 2) has no poles: its polyline
// is its geometry.
#pragma once

#include <memory>
#include <vector>

#include "base/collections.h"
#include "geometry/Geometrie.h"
#include "geometry/SislCurve.h"

class CArc_type;
class CPolyline_type;
class CSegment_type;

// Kinds of spline.
enum : BYTE {
    SPLINE_KIND_POLES = 0,    // from poles and knots, or interpolated through points
    SPLINE_KIND_ARC = 1,      // converted from an arc: special point = centre, sense = direction
    SPLINE_KIND_POINTS = 2,   // defined by its polyline only
    SPLINE_KIND_UNSET = 255,  // default-constructed, filled by its creator
};

// Romberg estimate of the integral of f(x, context) over [a, b] with the given levels.
double RombergIntegrate(int levels, double a, double b, double (*f)(double, void*), void* context);

class CSpline_type : public CGeometrie {
    DECLARE_SERIAL(CSpline_type)
public:
    using PoleList = CTypedPtrList<CPtrList, C4dVector*>;

    // Kind 255, no poles, no knots, an empty polyline.
    CSpline_type();
    // Kind 2 around the polyline, which the spline takes over (none gives an empty one).
    explicit CSpline_type(CGeometrie* polyline);
    // Kind 0 from n weighted poles (x, y, z, w records) and n + degree + 1 knots.
    CSpline_type(const double (*poles)[4], int n, const double* knots, BYTE degree, double start,
                 double end);
    // Kind 0 from n poles of weight 1.
    CSpline_type(const CVector* poles, int n, const double* knots, BYTE degree, double start,
                 double end);
    // Cubic through the points.
    CSpline_type(const CVector* points, int count);
    // Kind 1: the rational quadratic of the arc from start to end about the centre, turning
    // by the sign of sense.
    CSpline_type(CVector start, CVector end, signed char sense, CVector centre);
    ~CSpline_type() override;

    // Data.
    BYTE GetKind() const { return m_Kind; }
    void SetKind(BYTE kind) { m_Kind = kind; }
    BYTE GetDegree() const { return m_Degree; }
    signed char GetSense() const { return m_Sense; }
    const CVector& GetSpecialPoint() const { return m_Special; }
    double GetStartParam() const { return m_StartParam; }
    double GetEndParam() const { return m_EndParam; }
    int GetPoleCount() const { return m_Poles.GetCount(); }
    // Pole i (0 <= i < count), or none.
    const C4dVector* GetPole(int i) const;
    const std::vector<double>& GetKnots() const { return m_Knots; }
    CPolyline_type* GetPolyline() const { return m_Polyline.get(); }
    bool IsPointDefined() const { return m_Kind == SPLINE_KIND_POINTS; }
    // The knot count is degree + pole count + 1. Data that break it (a record with more or
    // fewer pole lines than its header said) give no curve, no length and no copies of knots
    // beyond what is held; record readers refuse such a spline.
    bool IsConsistent() const;
    // True when the knots and the pole count make a curve of that order that SISL can take.
    static bool KnotVectorValid(const std::vector<double>& knots, int poles, int order);

    // SISL definition. SetDefinition adopts the curve (degree, knots, range and poles follow
    // it; the caller rebuilds the polyline). BuildDefinition gives a new curve over the whole
    // knot vector; GetDefinition the cached curve restricted to the range (none without data).
    void SetDefinition(SISLCurve* curve);
    CSislCurve BuildDefinition() const;
    SISLCurve* GetDefinition();
    // Releases the cached definition.
    void ReleaseDefinition() { m_Definition.Reset(); }
    // First and last points not within the squared tolerance (polyline, else poles).
    bool IsOpen(const double* squaredTol = nullptr) const;
    // Replaces the polyline by a new sampling (chord 0.01); point-defined splines keep theirs.
    void UpdatePolyline();
    // Sampled points at chord 0.01 in a C-heap array (caller frees); count 0 and no array on
    // failure.
    void SamplePoints(CVector** points, int* count);
    // Points within the chord tolerance, without repeated points; C heap, caller frees.
    using CGeometrie::GetPoints;
    void GetPoints(CVector** points, int* count, double chordTol);
    void SetParamRange(double start, double end);
    // Parameter at arc length s from the start.
    double ParamAtLength(double s, int iterations, double tol);
    // |C'(t)|; 0 when it cannot be evaluated.
    double DerivativeLength(double t);
    // Point at parameter t; out untouched when the spline has no curve.
    void PointAtParam(double t, CVector* out);
    int FindKnotSpan(double t) const;
    // Position and derivatives up to order (3 doubles each) at the curve point nearest p.
    bool DerivativesAtNearest(const CVector* p, int order, double* der);
    double BasisFunction(int i, int k, double t) const;
    double RationalBasis(int i, int k, double t) const;
    // Cubic interpolation through the points (closed when the last equals the first).
    void InterpolatePoints(const CVector* points, int count);

    // Queries (nearest points, intersections).
    void FindNearestParam(const CVector* p, CVector* q, double* t, const CVector* ref = nullptr,
                          const double* target = nullptr);
    void FindNearestParamAll(const CVector* p, CVector* q, double* t, const CVector* ref = nullptr,
                             CVector* deriv = nullptr);
    // Intersections written from index 0 of the (shared) array of *capacity points, grown as
    // needed; their count. With an arc: the points on the sphere of its centre and radius.
    int IntersectArc(CArc_type& arc, CVector** array, int* capacity);
    // With another spline: every crossing, the array grown as needed.
    int IntersectSpline(CSpline_type& other, CVector** array, int* capacity);
    // With a segment's line cut to the box's X range; none for a segment below 0.0005.
    int IntersectSegment(CSegment_type& seg, CVector** array, int* capacity);
    // With every edge of the polyline (points on the edge only): into the shared array, or
    // into the given one.
    int IntersectPolyline(CPolyline_type& poly);
    int IntersectPolylineInto(CPolyline_type& poly, CVector** array, int* capacity);

    // Recognition and conversions.
    int IsStraight() const;
    int IsCircle(CVector* normal, CVector* centre, double* radius, double tol);
    // A new segment, full circle or arc when the spline is one, the spline itself otherwise,
    // none when it is shorter than 0.0005.
    CGeometrie* ReduceToPrimitive();
    double GetRadiusAt(CVector p);
    void RampZ(double dz0, CVector startDir, double dz1, CVector endDir);
    // A height law along the spline: each pole takes height(fraction, context), fraction its
    // place along the used parameter range (0 at the start, 1 at the end; a point-defined
    // spline: each point by its share of the length). Heights that rise (or fall) from pole to
    // pole give a curve whose height does the same, from the first pole's to the last one's.
    void SetHeights(double (*height)(double fraction, void* context), void* context);
    void MoveSecondPole(CVector offset);
    void MoveSecondToLastPole(CVector offset);
    // Same curve as the other, in either direction.
    bool IsSameSpline(const CSpline_type& other) const;
    // The same curve whatever its form: ends, length and points within the tolerance.
    bool IsSameCurve(const CSpline_type& other) const;

    // Element protocol.
    void Serialize(CArchive& ar) override;
    void Transform(const CMatrix44& m) override;
    // The element as one DXF entity of an ENTITIES section.
    void WriteDXF(CPenAndLStyles* styles, FILE* file) override;
    double PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest,
                        int pickSize) override;
    int HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point) override;
    BYTE GetType() override;
    int IsContourElement() override;
    void AddTransformedCopy(CGrElemTree* tree, const CMatrix44* m) override;
    BYTE TestBox(const CVector& min, const CVector& max) override;
    void ComputeBox() override;
    // Widens the box to the curve's extremes between the polyline's points.
    void ExtendBoxToCurve();
    void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType) override;
    void DrawGL(const CMatrix44* view, int drawType) override;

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
    CGeometrie* SplitAtPoint(const CVector* p, double tol) override;
    double ComputeLength() override;

protected:
    // Duplicate with or without the cached definition.
    CSpline_type* DuplicateImpl(bool withDefinition);
    // Poles in list order.
    std::vector<C4dVector*> PoleArray() const;
    void ClearPoles();
    // Appends a pole.
    void AddPole(double x, double y, double z, double w);
    // Takes the poles and knots given (copied).
    void SetPolesAndKnots(const double (*poles)[4], int n, const double* knots, BYTE degree);
    // Applies fn to every pole position (and to the special point of an arc-derived spline).
    template <class Fn>
    void ForEachDefiningPoint(Fn fn);
    // After a change of shape: definition released, box and length invalid.
    void ShapeChanged();
    // Circle test that also gives the three points that chose the candidate.
    int CircleTest(CVector* normal, CVector* centre, double* radius, double tol, CVector three[3],
                   bool* poleNormal);

    std::unique_ptr<CPolyline_type> m_Polyline;
    PoleList m_Poles;
    std::vector<double> m_Knots;
    BYTE m_Degree;
    CVector m_Special;
    BYTE m_Kind;
    signed char m_Sense;
    double m_StartParam;
    double m_EndParam;
    CSislCurve m_Definition;
};
