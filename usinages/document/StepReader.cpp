#include "document/StepReader.h"

#include <sisl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cad_io/StepData.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "geometry/SislCurve.h"
#include "geometry/Spline_type.h"

namespace {

const double kTol = 0.0005;
const double kTol2 = 2.5e-7;
const int kMaxDegree = 30;

// The tolerances of one pass: changed by an uncertainty record for the entities after it.
struct StepTolerances {
    double tol = kTol;
    double tol2 = kTol2;
};

// How a spline ends up: the three points of its arc and which tolerances it uses.
enum class SplineUse { SetMember, Edge };

// The entity a "#n" text names; 0 for anything else (never followed).
long long RefOf(const CString& text)
{
    if (text.Find('#') < 0)
        return 0;
    const CString digits = StepGetEntityNumber(text);
    const long long n = std::atoll(digits.GetString());
    return n > 0 ? n : 0;
}

const CString* Record(const CStepTable& table, long long n)
{
    return n >= 1 ? table.Find(n) : nullptr;
}

CString TypeOf(const CStepTable& table, long long n)
{
    const CString* r = Record(table, n);
    return r ? StepGetEntityType(*r) : CString();
}

std::vector<CString> ParamsOf(const CString& record)
{
    std::vector<CString> p;
    StepSplitParams(record, p);
    return p;
}

std::vector<CString> ParamsOf(const CStepTable& table, long long n)
{
    const CString* r = Record(table, n);
    return r ? ParamsOf(*r) : std::vector<CString>();
}

// The references of a record's second parameter (the members of a set); none when it has none.
std::vector<long long> MemberRefs(const CString& record)
{
    const std::vector<CString> p = ParamsOf(record);
    std::vector<long long> refs;
    if (p.size() >= 2)
        StepReadRefList(p[1], refs);
    return refs;
}

double Atof(const CString& s) { return std::atof(s.GetString()); }

CVector PointOf(const CStepTable& table, long long n)
{
    CVector p(0, 0, 0);
    StepReadPoint(n, table, &p);
    return p;
}

void Add(CGrElemTree* out, CGraphicElem* e, int id = 0)
{
    if (!e)
        return;
    e->SetId(id);
    out->AddTail(e);
}

// A weighted spline over its knots; none when the data make no curve.
CSpline_type* NewSpline(const std::vector<C4dVector>& poles, std::vector<double> knots, int degree)
{
    const int n = static_cast<int>(poles.size());
    if (degree < 1 || degree > kMaxDegree || n <= degree || !CSpline_type::KnotVectorValid(knots, n, degree + 1))
        return nullptr;
    std::vector<double> flat;
    flat.reserve(4 * poles.size());
    for (const C4dVector& p : poles) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !(p.w > 0) || !std::isfinite(p.w))
            return nullptr;
        flat.insert(flat.end(), {p.x, p.y, p.z, p.w});
    }
    // The range where the curve is defined (the whole knot vector of a clamped spline).
    const double start = knots[static_cast<size_t>(degree)], end = knots[static_cast<size_t>(n)];
    auto* s = new CSpline_type(reinterpret_cast<const double(*)[4]>(flat.data()), n, knots.data(),
                               static_cast<BYTE>(degree), start, end);
    if (!s->GetPolyline() || s->GetPolyline()->GetCount() < 2) {
        delete s;
        return nullptr;
    }
    return s;
}

// A B_SPLINE_CURVE_WITH_KNOTS record (or its rational form, weights in parameter 9).
CSpline_type* ReadSimpleSpline(const CStepTable& table, const std::vector<CString>& p, bool rational)
{
    if (p.size() < (rational ? 10u : 8u))
        return nullptr;
    const int degree = std::atoi(p[1].GetString());
    std::vector<CVector> points;
    StepReadPointList(table, points, p[2]);
    const size_t n = points.size();
    if (degree < 1 || degree > kMaxDegree || n <= static_cast<size_t>(degree))
        return nullptr;
    std::vector<int> mult;
    StepReadIntList(mult, p[6]);
    std::vector<double> knots;
    const size_t knotCount = n + static_cast<size_t>(degree) + 1;
    if (!StepReadRealList(knots, p[7], mult, knotCount) || knots.size() != knotCount)
        return nullptr;
    std::vector<double> w;
    if (rational)
        StepReadWeights(p[9], w, static_cast<int>(n));
    std::vector<C4dVector> poles;
    poles.reserve(n);
    for (size_t i = 0; i < n; ++i)
        poles.emplace_back(points[i].x, points[i].y, points[i].z, rational ? w[i] : 1.0);
    return NewSpline(poles, knots, degree);
}

// The B-spline of a complex instance (its partial records), when it holds a bounded curve.
CSpline_type* ReadComplexSpline(const CStepTable& table, const CString& record)
{
    if (record.Find("BOUNDED_CURVE") < 0)
        return nullptr;
    std::vector<CString> partials;
    StepReadHeaderRef(record, partials);
    std::vector<C4dVector> poles;
    std::vector<double> knots;
    int count = 0, degree = 0;
    if (!StepReadBSpline(table, poles, &count, &degree, knots, partials))
        return nullptr;
    return NewSpline(poles, knots, degree);
}

void EndPoints(CSpline_type* s, CVector& a, CVector& b)
{
    s->GetStartPoint(a.x, a.y, a.z);
    s->GetEndPoint(b.x, b.y, b.z);
}

// A straight spline becomes a segment, a circular one a circle or an arc, any other stays;
// the spline is deleted when replaced.
void Simplify(CSpline_type* s, CGrElemTree* out, SplineUse use, CVector a, CVector b, double tol, double tol2,
              int id)
{
    const CPolyline_type* pl = s->GetPolyline();
    const UINT m = pl ? pl->GetCount() : 0;
    if (m < 2) {
        delete s;
        return;
    }
    if (s->IsStraight()) {
        if (a.Dist2(b) > tol2)
            Add(out, new CSegment_type(a, b), id);
        delete s;
        return;
    }
    CVector normal(0, 0, 0), centre(0, 0, 0);
    if (m >= 3 && s->IsCircle(&normal, &centre, nullptr, kTol)) {
        CGeometrie* arc = nullptr;
        if (a.Dist2(b) <= tol2) {
            if (!(normal.Length() > 0))
                PlaneNormal3P(pl->GetPoint(0), pl->GetPoint(m / 3), pl->GetPoint(2 * m / 3), &normal);
            CArc_type* circle = new CArc_type();
            circle->SetCircle(a, centre, normal);
            arc = circle;
        } else if (use == SplineUse::Edge) {
            CVector mid(0, 0, 0);
            s->PointAtParam(s->ParamAtLength(s->ComputeLength() / 2, 30, 1e-9), &mid);
            arc = Elem_From_3Points(a, mid, b, &tol, &tol2);
        } else {
            arc = Elem_From_3Points(pl->GetPoint(0), pl->GetPoint(m / 2), pl->GetPoint(m - 1), &tol, &tol2);
        }
        delete s;
        Add(out, arc, id);
        return;
    }
    if (use == SplineUse::Edge)
        s->UpdatePolyline();
    Add(out, s, id);
}

// The spline cut to the part between the edge's vertices.
void TrimToEdge(CSpline_type* s, const CVector& S, const CVector& E, bool exchanges)
{
    CVector q;
    double t0 = 0, t1 = 0;
    s->FindNearestParam(&S, &q, &t0);
    s->FindNearestParam(&E, &q, &t1);
    double u0 = s->GetStartParam(), u1 = s->GetEndParam();
    const double eps = 5e-7;
    if (exchanges) {
        if (t0 > t1 - eps)
            std::swap(t0, t1);
        if (std::fabs(t0 - u1) < eps && std::fabs(t1 - u0) < eps)
            std::swap(u0, u1);
    }
    if (std::fabs(t0 - u0) < eps && std::fabs(t1 - u1) < eps)
        return;
    // An empty range (a closed edge whose vertices coincide) keeps the whole curve.
    if (!(t1 - t0 > eps))
        return;
    s->SetParamRange(t0, t1);
    s->UpdatePolyline();
}

class CStepWireReader {
public:
    CStepWireReader(const CStepTable& table) : m_Table(table) {}

    void Pass(CGrElemTree* pool);
    void EdgeCurve(const CString& record, CGrElemTree* out);

private:
    void SetMember(long long n, CGrElemTree* out);
    void Trimmed(long long n, const CString& record, CGrElemTree* out);
    void EdgeOnCurve(long long curve, const CVector& S, const CVector& E, bool sense, bool onSurface,
                     CGrElemTree* out);
    CSpline_type* Ellipse(long long curve, const CVector& S, const CVector& E, bool sense, double geometricTol);
    void Uncertainty(const CString& record);

    const CStepTable& m_Table;
    StepTolerances m_Tol;
};

void CStepWireReader::Uncertainty(const CString& record)
{
    const std::vector<CString> p = ParamsOf(record);
    if (p.empty() || p[0].Find("LENGTH_MEASURE") < 0)
        return;
    const char* s = std::strstr(p[0].GetString(), "LENGTH_MEASURE(");
    if (!s)
        return;
    s += std::strlen("LENGTH_MEASURE(");
    while (*s == '(' || *s == '=')
        ++s;
    const double v = std::atof(s);
    if (std::isfinite(v) && v > 0) {
        m_Tol.tol = v;
        m_Tol.tol2 = v * v;
    }
}

void CStepWireReader::Pass(CGrElemTree* pool)
{
    for (const auto& entry : m_Table.Records()) {
        if (entry.first < 1)
            continue;
        const CString& record = entry.second;
        const CString type = StepGetEntityType(record);
        if (type == "EDGE_CURVE") {
            CGrElemTree edge;
            EdgeCurve(record, &edge);
            while (!edge.IsEmpty())
                pool->AddTail(edge.RemoveHead());
        } else if (type == "GEOMETRIC_CURVE_SET" || type == "GEOMETRIC_SET") {
            for (long long r : MemberRefs(record))
                SetMember(r, pool);
        } else if (type == "POINT") {
            for (long long r : MemberRefs(record))
                if (TypeOf(m_Table, r) == "CARTESIAN_POINT") {
                    const CVector v = PointOf(m_Table, r);
                    Add(pool, new CPoint_type(v.x, v.y, v.z));
                }
        } else if (type == "UNCERTAINTY_MEASURE_WITH_UNIT") {
            Uncertainty(record);
        }
    }
}

void CStepWireReader::SetMember(long long n, CGrElemTree* out)
{
    const CString* record = Record(m_Table, n);
    if (!record)
        return;
    const CString type = StepGetEntityType(*record);
    const int id = static_cast<int>(n > INT32_MAX ? 0 : n);
    if (type == "CIRCLE") {
        CVector centre(0, 0, 0), axis(0, 0, 1), start(0, 0, 0);
        StepReadCircle(m_Table, &centre, &axis, n, &start);
        if (!(start.Dist(centre) > 0) || !(axis.Length() > 0))
            return;
        auto* arc = new CArc_type();
        arc->SetCircle(start, centre, axis);
        Add(out, arc, id);
    } else if (type == "CARTESIAN_POINT") {
        const CVector v = PointOf(m_Table, n);
        Add(out, new CPoint_type(v.x, v.y, v.z), id);
    } else if (type == "POLYLINE") {
        const std::vector<CString> p = ParamsOf(*record);
        if (p.size() < 2)
            return;
        std::vector<CVector> points;
        StepReadPointList(m_Table, points, p[1]);
        if (points.size() < 2)
            return;
        Add(out, new CPolyline_type(static_cast<UINT>(points.size()), points.data()), id);
    } else if (type == "TRIMMED_CURVE") {
        Trimmed(n, *record, out);
    } else if (type.IsEmpty()) {
        if (CSpline_type* s = ReadComplexSpline(m_Table, *record)) {
            CVector a, b;
            EndPoints(s, a, b);
            Simplify(s, out, SplineUse::SetMember, a, b, m_Tol.tol, kTol2, 0);
        }
    } else if (type == "B_SPLINE_CURVE_WITH_KNOTS") {
        if (CSpline_type* s = ReadSimpleSpline(m_Table, ParamsOf(*record), false)) {
            CVector a, b;
            EndPoints(s, a, b);
            Simplify(s, out, SplineUse::SetMember, a, b, m_Tol.tol, m_Tol.tol2, 0);
        }
    }
}

void CStepWireReader::Trimmed(long long n, const CString& record, CGrElemTree* out)
{
    const std::vector<CString> p = ParamsOf(record);
    if (p.size() < 5)
        return;
    const int id = static_cast<int>(n > INT32_MAX ? 0 : n);
    const long long basis = RefOf(p[1]);
    const CString* basisRecord = Record(m_Table, basis);
    if (!basisRecord)
        return;
    double t1 = 0, t2 = 0;
    long long r1 = 0, r2 = 0;
    StepReadParameterValue(p[2], &t1, &r1);
    StepReadParameterValue(p[3], &t2, &r2);
    const bool sense = StepIsTrue(p[4]);
    const CString type = StepGetEntityType(*basisRecord);
    if (type == "LINE") {
        const std::vector<CString> line = ParamsOf(*basisRecord);
        if (line.size() < 3)
            return;
        const CVector L = PointOf(m_Table, RefOf(line[1]));
        const std::vector<CString> vec = ParamsOf(m_Table, RefOf(line[2]));
        CVector d(0, 0, 0);
        double magnitude = 0;
        if (vec.size() >= 3) {
            d = PointOf(m_Table, RefOf(vec[1]));
            magnitude = Atof(vec[2]);
        }
        // The line's point at parameter t: its origin plus t times its vector (the unit
        // direction scaled by the magnitude).
        auto at = [&](double t) {
            CVector u = d;
            if (u.Length() > 0)
                u.Normalize();
            return L + u * (t * magnitude);
        };
        const CVector P1 = r1 ? PointOf(m_Table, r1) : at(t1);
        const CVector P2 = r2 ? PointOf(m_Table, r2) : at(t2);
        if (P1.Dist2(P2) > kTol2)
            Add(out, new CSegment_type(P1, P2), id);
    } else if (type == "CIRCLE") {
        CVector C(0, 0, 0), A(0, 0, 1), R0(0, 0, 0);
        StepReadCircle(m_Table, &C, &A, basis, &R0);
        if (!(R0.Dist(C) > 0) || !(A.Length() > 0))
            return;
        const double sign = sense ? 1.0 : -1.0;
        auto turned = [&](const CVector& from, double t) { return C + RotateAboutAxis(from - C, A, sign * t); };
        const CVector P1 = r1 ? PointOf(m_Table, r1) : turned(R0, t1);
        const CVector P2 = r2 ? PointOf(m_Table, r2) : turned(r1 ? P1 : R0, t2);
        // The middle point lies half-way between the trims, each trim taken at its angle from
        // R0 in the curve's sense when it is a point (whatever value stands beside it), so
        // that the arc is the one the trims bound.
        auto angleOf = [&](const CVector& p) {
            CVector u = R0 - C, v = p - C, n = A;
            n.Normalize();
            double a = std::atan2(u.Cross(v).Dot(n), u.Dot(v)) * sign;
            if (a < 0)
                a += 2 * M_PI;
            return a;
        };
        const double a1 = r1 ? angleOf(P1) : t1;
        double a2 = r2 ? angleOf(P2) : t2;
        if (r1 || r2)
            while (a2 <= a1)
                a2 += 2 * M_PI;
        const CVector M = turned(R0, (a1 + a2) / 2);
        if (P1.Dist2(P2) <= m_Tol.tol2) {
            auto* arc = new CArc_type();
            arc->SetCircle(P1, C, A);
            Add(out, arc, id);
        } else {
            Add(out, Elem_From_3Points(P1, M, P2, &m_Tol.tol, &m_Tol.tol2), id);
        }
    } else if (type == "ELLIPSE") {
        // The ellipse's point at parameter t: centre + a cos t along the reference direction
        // + b sin t along axis x reference; the trims are points or such parameters.
        const std::vector<CString> e = ParamsOf(*basisRecord);
        if (e.size() < 4)
            return;
        CVector C(0, 0, 0), A(0, 0, 0), R(0, 0, 0);
        StepReadConicPlacement(&C, &A, &R, basis, m_Table);
        const double a = Atof(e[2]), b = Atof(e[3]);
        if (!(a > 0) || !(b > 0) || !(A.Length() > 0) || !(R.Length() > 0))
            return;
        A.Normalize();
        R = R - A * R.Dot(A);
        if (!(R.Length() > 0))
            return;
        R.Normalize();
        const CVector Y = A.Cross(R);
        auto at = [&](double t) { return C + R * (a * std::cos(t)) + Y * (b * std::sin(t)); };
        const CVector P1 = r1 ? PointOf(m_Table, r1) : at(t1);
        const CVector P2 = r2 ? PointOf(m_Table, r2) : at(t2);
        if (CSpline_type* s = Ellipse(basis, P1, P2, sense, m_Tol.tol))
            Add(out, s, id);
    } else if (type == "B_SPLINE_CURVE_WITH_KNOTS" || type == "RATIONAL_B_SPLINE_CURVE") {
        if (CSpline_type* s = ReadSimpleSpline(m_Table, ParamsOf(*basisRecord), type == "RATIONAL_B_SPLINE_CURVE")) {
            CVector a, b;
            EndPoints(s, a, b);
            Simplify(s, out, SplineUse::SetMember, a, b, m_Tol.tol, m_Tol.tol2, id);
        }
    } else if (type.IsEmpty()) {
        if (CSpline_type* s = ReadComplexSpline(m_Table, *basisRecord)) {
            CVector a, b;
            EndPoints(s, a, b);
            Simplify(s, out, SplineUse::SetMember, a, b, m_Tol.tol, kTol2, 0);
        }
    }
}

CSpline_type* CStepWireReader::Ellipse(long long curve, const CVector& S, const CVector& E, bool sense,
                                       double geometricTol)
{
    const std::vector<CString> p = ParamsOf(m_Table, curve);
    if (p.size() < 4)
        return nullptr;
    CVector centre(0, 0, 0), axis(0, 0, 0), ref(0, 0, 0);
    StepReadConicPlacement(&centre, &axis, &ref, curve, m_Table);
    const double a = Atof(p[2]), b = Atof(p[3]);
    if (!(a > 0) || !(b > 0) || !std::isfinite(a) || !std::isfinite(b) || !(axis.Length() > 0)
        || !(ref.Length() > 0))
        return nullptr;
    ref.SetLength(a);
    double normal[3] = {axis.x, axis.y, axis.z}, c[3] = {centre.x, centre.y, centre.z}, major[3] = {ref.x, ref.y, ref.z};
    CSislCurve full;
    int st = 0;
    s1522(normal, c, major, a / b, 3, full.Out(), &st);
    if (st < 0 || !full)
        return nullptr;
    if (!sense)
        s1706(full.Get());
    double ps[3] = {S.x, S.y, S.z}, pe[3] = {E.x, E.y, E.z};
    double t0 = 0, t1 = 0, dist = 0;
    s1957(full.Get(), ps, 3, 0.0, geometricTol, &t0, &dist, &st);
    if (st < 0)
        return nullptr;
    s1957(full.Get(), pe, 3, 0.0, geometricTol, &t1, &dist, &st);
    if (st < 0)
        return nullptr;
    CSislCurve part;
    if (std::fabs(t1 - t0) < 1e-12) {
        // Coinciding vertices: the whole ellipse.
        part = full.Copy();
    } else {
        // From S to E; across the seam (E's parameter below S's) the cut runs round the
        // closed curve.
        s1713(full.Get(), t0, t1, part.Out(), &st);
        if (st < 0)
            return nullptr;
    }
    if (!part)
        return nullptr;
    auto* s = new CSpline_type();
    s->SetDefinition(part.Release());
    s->UpdatePolyline();
    if (!s->GetPolyline() || s->GetPolyline()->GetCount() < 2) {
        delete s;
        return nullptr;
    }
    return s;
}

void CStepWireReader::EdgeOnCurve(long long curve, const CVector& S, const CVector& E, bool sense, bool onSurface,
                                  CGrElemTree* out)
{
    const CString* record = Record(m_Table, curve);
    if (!record)
        return;
    const CString type = StepGetEntityType(*record);
    if (type == "LINE") {
        if (!onSurface || S.Dist2(E) > kTol2)
            Add(out, new CSegment_type(S, E));
    } else if (type == "QUASI_UNIFORM_CURVE") {
        const std::vector<CString> p = ParamsOf(*record);
        if (p.size() < 3)
            return;
        std::vector<CVector> points;
        StepReadPointList(m_Table, points, p[2]);
        if (points.size() >= 2)
            Add(out, new CPolyline_type(static_cast<UINT>(points.size()), points.data()));
    } else if (type == "B_SPLINE_CURVE_WITH_KNOTS" || type == "RATIONAL_B_SPLINE_CURVE") {
        if (CSpline_type* s = ReadSimpleSpline(m_Table, ParamsOf(*record), type == "RATIONAL_B_SPLINE_CURVE")) {
            TrimToEdge(s, S, E, !onSurface);
            Simplify(s, out, SplineUse::Edge, S, E, kTol, kTol2, 0);
        }
    } else if (type == "CIRCLE") {
        CVector C(0, 0, 0), A(0, 0, 1), R0(0, 0, 0);
        StepReadCircle(m_Table, &C, &A, curve, &R0);
        const std::vector<CString> p = ParamsOf(*record);
        const double r = p.size() >= 3 ? Atof(p[2]) : 0.0;
        if (!(r > 0) || !(A.Length() > 0))
            return;
        if (S.Dist2(E) <= kTol2) {
            auto* arc = new CArc_type();
            arc->SetCircle(S, C, A);
            Add(out, arc);
            return;
        }
        CVector u = A.Cross(S - E);
        if (!(u.Length() > 0))
            return;
        u.Normalize();
        const CVector M = sense ? C + u * r : C - u * r;
        const double tol = kTol, tol2 = kTol2;
        Add(out, Elem_From_3Points(S, M, E, &tol, &tol2));
    } else if (type == "ELLIPSE") {
        if (CSpline_type* s = Ellipse(curve, S, E, sense, onSurface ? 1e-12 : kTol))
            Add(out, s);
    } else if (type.IsEmpty()) {
        if (CSpline_type* s = ReadComplexSpline(m_Table, *record)) {
            TrimToEdge(s, S, E, false);
            Simplify(s, out, SplineUse::Edge, S, E, kTol, kTol2, 0);
        }
    } else if ((type == "SURFACE_CURVE" || type == "SEAM_CURVE") && !onSurface) {
        // A seam curve is a surface curve met twice by its face (a sphere's or a torus's
        // closing meridian): its edge is one curve like any other.
        const std::vector<CString> p = ParamsOf(*record);
        if (p.size() >= 2)
            EdgeOnCurve(RefOf(p[1]), S, E, sense, true, out);
    }
}

void CStepWireReader::EdgeCurve(const CString& record, CGrElemTree* out)
{
    const std::vector<CString> p = ParamsOf(record);
    if (p.size() < 5)
        return;
    CVector S(0, 0, 0), E(0, 0, 0);
    StepReadPlacement(RefOf(p[1]), m_Table, &S);
    StepReadPlacement(RefOf(p[2]), m_Table, &E);
    EdgeOnCurve(RefOf(p[3]), S, E, StepIsTrue(p[4]), false, out);
}

}  // namespace

void StepReadGeometry(const CStepTable& table, CGrElemTree* pool)
{
    if (!pool)
        return;
    CStepWireReader(table).Pass(pool);
}

void StepReadEdgeCurve(const CStepTable& table, const CString& record, CGrElemTree* list)
{
    if (!list)
        return;
    CStepWireReader(table).EdgeCurve(record, list);
}
