#include "document/StepReader.h"

#include <sisl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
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

// The entities that a record names ("#n" outside its quoted texts).
std::vector<long long> RefsIn(const CString& record)
{
    std::vector<long long> refs;
    const char* s = record.GetString();
    const char* eq = std::strchr(s, '=');
    bool quoted = false;
    for (const char* c = eq ? eq + 1 : s; *c; ++c) {
        if (*c == '\'') {
            quoted = !quoted;
        } else if (!quoted && *c == '#') {
            const long long n = std::atoll(c + 1);
            if (n > 0)
                refs.push_back(n);
        }
    }
    return refs;
}

// The local-to-parent matrix of an AXIS2_PLACEMENT_3D (rows: X, Y, Z axes, then the origin);
// false for any other record.
bool PlacementMatrix(const CStepTable& table, long long n, CMatrix44* m)
{
    if (TypeOf(table, n) != "AXIS2_PLACEMENT_3D")
        return false;
    const std::vector<CString> p = ParamsOf(table, n);
    if (p.size() < 2)
        return false;
    const CVector O = PointOf(table, RefOf(p[1]));
    CVector Z(0, 0, 1), X(1, 0, 0);
    if (p.size() >= 3 && RefOf(p[2]))
        Z = PointOf(table, RefOf(p[2]));
    if (p.size() >= 4 && RefOf(p[3]))
        X = PointOf(table, RefOf(p[3]));
    if (!(Z.Length() > 0))
        return false;
    Z.Normalize();
    X = X - Z * X.Dot(Z);
    if (!(X.Length() > 1e-12)) {
        X = std::fabs(Z.x) < 0.9 ? CVector(1, 0, 0) : CVector(0, 1, 0);
        X = X - Z * X.Dot(Z);
    }
    X.Normalize();
    const CVector Y = Z.Cross(X);
    m->SetIdentity();
    m->SetRows(X, Y, Z);
    m->SetTranslation(O.x, O.y, O.z);
    return true;
}

// The matrix that carries what lies at placement "from" to placement "to".
bool PlacementToPlacement(const CStepTable& table, long long from, long long to, CMatrix44* m)
{
    CMatrix44 a, b;
    if (!PlacementMatrix(table, from, &a) || !PlacementMatrix(table, to, &b))
        return false;
    a.Invert();
    *m = a * b;
    return true;
}

// The parameters of the part named type of a complex record ("( A(...) B(...) )"); none
// without that part.
std::vector<CString> PartialParams(const CString& record, const char* type)
{
    std::vector<CString> partials;
    StepReadHeaderRef(record, partials);
    for (const CString& part : partials)
        if (StepGetEntityType(part) == type)
            return ParamsOf(part);
    return {};
}

// Where the geometry of each representation lies in the file's top frame: the instances
// that assemblies (representation relationships with a transformation) and mapped items
// make of it. Geometry that no representation holds lies once, as it is written.
class CStepInstances {
public:
    explicit CStepInstances(const CStepTable& table);
    // The matrices of the entity's instances; empty when it has one instance as written.
    const std::vector<CMatrix44>& Of(long long n) const;

private:
    int Find(long long rep);
    void Join(long long a, long long b);
    const std::vector<CMatrix44>& World(int cls, std::set<int>& path);

    const CStepTable& m_Table;
    std::map<long long, long long> m_Parent;              // union of representations in one frame
    std::map<int, std::vector<std::pair<int, CMatrix44>>> m_Up;  // class: (parent class, matrix)
    std::map<int, std::vector<CMatrix44>> m_World;
    std::unordered_map<long long, std::vector<CMatrix44>> m_Instances;
    std::vector<CMatrix44> m_None;
};

// Above this many instances of one representation the rest are left out.
const size_t kMaxInstances = 100000;

bool IsRepresentation(const CString& type, const std::vector<CString>& p)
{
    if (type.GetLength() < 14 || type.Right(14) != "REPRESENTATION" || type == "SHAPE_DEFINITION_REPRESENTATION"
        || type == "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION")
        return false;
    return p.size() >= 3 && p[1].GetLength() > 0 && p[1][0] == '(';
}

CStepInstances::CStepInstances(const CStepTable& table) : m_Table(table)
{
    std::vector<long long> reps;
    struct Link {
        long long child, parent;
        CMatrix44 m;
    };
    std::vector<Link> links;
    for (const auto& entry : table.Records()) {
        const CString& record = entry.second;
        const CString type = StepGetEntityType(record);
        if (type.IsEmpty()) {
            if (record.Find("REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION") < 0)
                continue;
            const std::vector<CString> rr = PartialParams(record, "REPRESENTATION_RELATIONSHIP");
            const std::vector<CString> rt = PartialParams(record, "REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION");
            if (rr.size() < 4 || rt.empty())
                continue;
            const long long t = RefOf(rt[0]);
            const std::vector<CString> idt = ParamsOf(table, t);
            CMatrix44 m;
            if (TypeOf(table, t) == "ITEM_DEFINED_TRANSFORMATION" && idt.size() >= 4
                && PlacementToPlacement(table, RefOf(idt[2]), RefOf(idt[3]), &m))
                links.push_back({RefOf(rr[2]), RefOf(rr[3]), m});
            continue;
        }
        const std::vector<CString> p = ParamsOf(record);
        if (type == "SHAPE_REPRESENTATION_RELATIONSHIP" || type == "REPRESENTATION_RELATIONSHIP") {
            if (p.size() >= 4)
                Join(RefOf(p[2]), RefOf(p[3]));
        } else if (IsRepresentation(type, p)) {
            reps.push_back(entry.first);
            Find(entry.first);
        }
    }
    // Mapped items: the mapped representation placed in the one that lists the item.
    for (long long rep : reps) {
        std::vector<long long> items;
        StepReadRefList(ParamsOf(table, rep)[1], items);
        for (long long item : items) {
            if (TypeOf(table, item) != "MAPPED_ITEM")
                continue;
            const std::vector<CString> mi = ParamsOf(table, item);
            if (mi.size() < 3)
                continue;
            const std::vector<CString> map = ParamsOf(table, RefOf(mi[1]));
            CMatrix44 m;
            if (map.size() >= 2 && PlacementToPlacement(table, RefOf(map[0]), RefOf(mi[2]), &m))
                links.push_back({RefOf(map[1]), rep, m});
        }
    }
    if (links.empty())
        return;
    for (const Link& l : links)
        if (l.child && l.parent && Find(l.child) != Find(l.parent))
            m_Up[Find(l.child)].emplace_back(Find(l.parent), l.m);
    if (m_Up.empty())
        return;
    // Each representation's geometry: what its items reach, mapped items and other
    // representations aside.
    for (long long rep : reps) {
        const int cls = Find(rep);
        std::set<int> path;
        const std::vector<CMatrix44>& world = World(cls, path);
        if (world.empty())
            continue;
        std::vector<long long> stack;
        StepReadRefList(ParamsOf(table, rep)[1], stack);
        std::set<long long> seen;
        while (!stack.empty()) {
            const long long n = stack.back();
            stack.pop_back();
            if (!seen.insert(n).second)
                continue;
            const CString* r = Record(table, n);
            if (!r)
                continue;
            const CString type = StepGetEntityType(*r);
            if (type == "MAPPED_ITEM" || (type.GetLength() >= 14 && type.Right(14) == "REPRESENTATION"))
                continue;
            std::vector<CMatrix44>& mine = m_Instances[n];
            mine.insert(mine.end(), world.begin(), world.end());
            for (long long ref : RefsIn(*r))
                stack.push_back(ref);
        }
    }
}

int CStepInstances::Find(long long rep)
{
    auto it = m_Parent.find(rep);
    if (it == m_Parent.end()) {
        m_Parent[rep] = rep;
        return static_cast<int>(rep > INT32_MAX ? 0 : rep);
    }
    long long root = rep;
    while (m_Parent[root] != root)
        root = m_Parent[root];
    while (m_Parent[rep] != root) {
        const long long next = m_Parent[rep];
        m_Parent[rep] = root;
        rep = next;
    }
    return static_cast<int>(root > INT32_MAX ? 0 : root);
}

void CStepInstances::Join(long long a, long long b)
{
    if (!a || !b)
        return;
    const long long ra = Find(a), rb = Find(b);
    if (ra != rb)
        m_Parent[std::max(ra, rb)] = std::min(ra, rb);
}

const std::vector<CMatrix44>& CStepInstances::World(int cls, std::set<int>& path)
{
    auto done = m_World.find(cls);
    if (done != m_World.end())
        return done->second;
    std::vector<CMatrix44> world;
    auto up = m_Up.find(cls);
    if (up == m_Up.end()) {
        world.emplace_back();
    } else if (path.insert(cls).second) {
        for (const auto& link : up->second) {
            if (path.count(link.first))
                continue;  // a cycle of placements places nothing
            const std::vector<CMatrix44> above = World(link.first, path);
            for (const CMatrix44& w : above) {
                if (world.size() >= kMaxInstances)
                    break;
                world.push_back(link.second * w);
            }
        }
        path.erase(cls);
    }
    return m_World[cls] = world;
}

const std::vector<CMatrix44>& CStepInstances::Of(long long n) const
{
    const auto it = m_Instances.find(n);
    if (it == m_Instances.end())
        return m_None;
    // One instance as written needs no copy.
    static const CMatrix44 identity;
    if (it->second.size() == 1 && std::memcmp(it->second[0].m, identity.m, sizeof identity.m) == 0)
        return m_None;
    return it->second;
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
    void SphereSeam(const CString& record, CGrElemTree* out);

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
    const CStepInstances instances(m_Table);
    for (const auto& entry : m_Table.Records()) {
        if (entry.first < 1)
            continue;
        const CString& record = entry.second;
        const CString type = StepGetEntityType(record);
        CGrElemTree made;
        if (type == "EDGE_CURVE") {
            EdgeCurve(record, &made);
        } else if (type == "GEOMETRIC_CURVE_SET" || type == "GEOMETRIC_SET") {
            for (long long r : MemberRefs(record))
                SetMember(r, &made);
        } else if (type == "POINT") {
            for (long long r : MemberRefs(record))
                if (TypeOf(m_Table, r) == "CARTESIAN_POINT") {
                    const CVector v = PointOf(m_Table, r);
                    Add(&made, new CPoint_type(v.x, v.y, v.z));
                }
        } else if (type == "ADVANCED_FACE" || type == "FACE_SURFACE") {
            SphereSeam(record, &made);
        } else if (type == "UNCERTAINTY_MEASURE_WITH_UNIT") {
            Uncertainty(record);
        }
        if (made.IsEmpty())
            continue;
        // Each instance of the entity in the assemblies, in its place.
        const std::vector<CMatrix44>& places = instances.Of(entry.first);
        if (places.empty()) {
            while (!made.IsEmpty())
                pool->AddTail(made.RemoveHead());
            continue;
        }
        for (const CMatrix44& m : places)
            for (POSITION pos = made.GetHeadPosition(); pos;) {
                CGraphicElem* e = made.GetNext(pos);
                CGraphicElem* copy = e->Clone();
                copy->Transform(m);
                copy->SetId(e->GetId());
                pool->AddTail(copy);
            }
        made.DeleteAll();
    }
}

// A face on a sphere bounded by vertex loops only (a whole sphere, as OpenCASCADE writes it)
// has no edge in the file: its closing meridian, from pole to pole through the reference
// direction, stands for it as the seam edge does on other closed surfaces.
void CStepWireReader::SphereSeam(const CString& record, CGrElemTree* out)
{
    const std::vector<CString> p = ParamsOf(record);
    if (p.size() < 3)
        return;
    const long long surface = RefOf(p[2]);
    if (TypeOf(m_Table, surface) != "SPHERICAL_SURFACE")
        return;
    std::vector<long long> bounds;
    StepReadRefList(p[1], bounds);
    for (long long b : bounds) {
        const std::vector<CString> bound = ParamsOf(m_Table, b);
        if (bound.size() >= 2 && TypeOf(m_Table, RefOf(bound[1])) != "VERTEX_LOOP")
            return;
    }
    const std::vector<CString> sphere = ParamsOf(m_Table, surface);
    CMatrix44 frame;
    if (sphere.size() < 3 || !PlacementMatrix(m_Table, RefOf(sphere[1]), &frame))
        return;
    const double r = Atof(sphere[2]);
    if (!(r > 0) || !std::isfinite(r))
        return;
    CVector south(0, 0, -r), middle(r, 0, 0), north(0, 0, r);
    for (CVector* v : {&south, &middle, &north})
        v->Transform(frame);
    Add(out, new CArc_type(south, middle, north, &m_Tol.tol, &m_Tol.tol2));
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
