/*
 * Implements a 3D spline element in two forms: a point-defined one, whose polyline is the geometry
 * itself, and a pole-and-knot one, whose polyline is a sampled copy for display. For the second
 * form, poles, knots and parameter range are turned on demand into a cached SISL curve, which
 * evaluation, projection, offsetting and splitting use. Edits either change the poles and drop
 * that cache, or hand a new SISL curve to SetDefinition, which rewrites poles, knots and range
 * from it. End points, picking and the box read the polyline, so it has to be transformed alike or
 * resampled after a change of shape. Loading checks poles and knots before SISL sees them.
 */
#include "geometry/Spline_type.h"

#include <sisl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/CArchive.h"
#include "base/CString.h"
#include "expressions/RecordReaders.h"
#include "geometry/ElemRecords.h"
#include "geometry/Matrix44.h"
#include "geometry/Polyline_type.h"
#include "geometry/Predicates.h"

IMPLEMENT_SERIAL(CSpline_type, CGeometrie, 1)

namespace {

constexpr double kChordSample = 0.01;  // chord tolerance of the display polyline
constexpr double kChordSampleRelative = 1e-7;  // of the poles' extent, for huge curves
constexpr double kParamEps = 1e-12;    // parameter comparisons of ranges and knots
// Cap on the Newton steps ParamAtLength takes; it stops sooner once the length error is below its
// tolerance.
constexpr int kLengthIterations = 20;

// Uses malloc, so the arrays are released with std::free, as UpdatePolyline and ToPolyline do. No
// constructor runs on the elements: a caller has to fill a slot before counting it. A count of
// zero or less gives null.
CVector* AllocVectors(int n)
{
    if (n <= 0)
        return nullptr;
    return static_cast<CVector*>(std::malloc(sizeof(CVector) * static_cast<size_t>(n)));
}

// Needs a polyline with at least one point; callers test GetCount() first.
CVector PolyFirst(const CPolyline_type& pl)
{
    return pl.GetPoint(0);
}

// Same precondition as PolyFirst: with a count of 0 there is no last index to form.
CVector PolyLast(const CPolyline_type& pl)
{
    return pl.GetPoint(pl.GetCount() - 1);
}

// Every closest parameter of the curve to p (s1953), possibly none.
std::vector<double> ClosestParams(SISLCurve* curve, const CVector& p, double aepsge)
{
    std::vector<double> params;
    double pt[3] = {p.x, p.y, p.z};
    int npt = 0;
    int st = 0;
    CSislDoubles pars;
    CSislIntcurves curves;
    // SISL reports isolated closest points in pars and stretches of constant distance in curves.
    // The stretches are received but not passed on, so a point equally far from a whole stretch
    // can give an empty result, and callers need a fallback.
    s1953(curve, pt, 3, 0.0, aepsge, &npt, pars.Out(), curves.OutCount(), curves.OutList(), &st);
    // A negative status is a SISL error and a positive one a warning; the points that come with a
    // warning are still used.
    if (st >= 0 && pars.Get())
        for (int i = 0; i < npt; ++i)
            params.push_back(pars[i]);
    return params;
}

// Point and first derivative of the curve at t (s1227); false on a SISL error.
bool EvalCurve(SISLCurve* curve, int ders, double t, int hint, double* out)
{
    // SISL reads this as a first guess of the knot interval and writes the interval it found back;
    // the local copy keeps the caller's value out of that.
    int left = hint;
    int st = 0;
    // out needs 3 * (ders + 1) doubles: 3 for the position alone, 6 with the first derivative,
    // which then sits in out[3] to out[5].
    s1227(curve, ders, t, &left, out, &st);
    // A warning counts as failure here too, unlike the st < 0 tests used after most other SISL
    // calls.
    return st == 0;
}

// Lets a member function serve as the plain function pointer RombergIntegrate takes. The context
// has to be a CSpline_type pointer, as GetParameter passes it.
double DerivativeLengthCallback(double t, void* context)
{
    return static_cast<CSpline_type*>(context)->DerivativeLength(t);
}

// Arc lengths along a SISL curve, integrated span by span from its first derivative.
// (SISL's own length routine takes its tolerance relatively: at 0.0005 it measures a circle
// of radius 3 as 18.728 instead of 18.850, and tighter tolerances cost milliseconds.)
class CArcLengthTable {
public:
    // Borrows the curve, which has to outlive the table, and integrates the whole curve once, so
    // that later To() calls cost one partial span.
    explicit CArcLengthTable(SISLCurve* curve) : m_Curve(curve)
    {
        // A B-spline of order ik with in poles is defined from knot ik - 1 to knot in; knots
        // outside that stretch add no length.
        const double a = curve->et[curve->ik - 1], b = curve->et[curve->in];
        m_Breaks.push_back(a);
        // Repeated knots are skipped, since a span without width has no length. With order 3 and
        // knots 0 0 0 1 1 2 2 2 the breaks become 0, 1, 2. Splitting at the knots keeps the
        // integrand smooth inside a piece, which Romberg's extrapolation relies on.
        for (int i = curve->ik; i < curve->in; ++i)
            if (curve->et[i] > m_Breaks.back() && curve->et[i] < b)
                m_Breaks.push_back(curve->et[i]);
        // An empty range leaves one break, no pieces and a total of 0.
        if (b > a)
            m_Breaks.push_back(b);
        // m_Cumul[i] is the length from the start to m_Breaks[i], so both vectors have the same
        // size.
        m_Cumul.push_back(0.0);
        for (size_t i = 1; i < m_Breaks.size(); ++i)
            m_Cumul.push_back(m_Cumul.back() + Piece(m_Breaks[i - 1], m_Breaks[i]));
    }
    double Total() const { return m_Cumul.back(); }
    // Length from the curve's start to t (clamped to the curve).
    double To(double t) const
    {
        if (m_Breaks.size() < 2 || t <= m_Breaks.front())
            return 0.0;
        if (t >= m_Breaks.back())
            return Total();
        // Finds the span holding t, then adds the part of it up to t to the lengths of the spans
        // before. With breaks 0, 1, 2 and t = 1.5 the loop stops at i = 2 and the result is
        // m_Cumul[1] plus the piece from 1 to 1.5.
        size_t i = 1;
        while (i + 1 < m_Breaks.size() && m_Breaks[i] <= t)
            ++i;
        return m_Cumul[i - 1] + Piece(m_Breaks[i - 1], t);
    }

private:
    // Integrand of the arc length: the size of the first derivative. A failed evaluation counts as
    // 0, so it adds nothing instead of spoiling the sum.
    static double Speed(double t, void* context)
    {
        SISLCurve* c = static_cast<SISLCurve*>(context);
        double d[6];
        if (!EvalCurve(c, 1, t, 0, d))
            return 0.0;
        return std::sqrt(d[3] * d[3] + d[4] * d[4] + d[5] * d[5]);
    }
    // Seven levels halve the span six times: 64 intervals, 65 evaluations for a span.
    double Piece(double a, double b) const { return RombergIntegrate(7, a, b, Speed, m_Curve); }

    SISLCurve* m_Curve;
    std::vector<double> m_Breaks;
    std::vector<double> m_Cumul;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Romberg integration

double RombergIntegrate(int levels, double a, double b, double (*f)(double, void*), void* context)
{
    // The integral of f from a to b by trapezoid sums over ever finer steps, extrapolated towards
    // step zero. The step h keeps its sign, so b below a gives the negated integral and b equal to
    // a gives 0.
    if (levels < 1)
        return 0.0;
    // Just two rows of the Romberg table are held: prev is the finished row, cur the one being
    // filled.
    std::vector<double> prev(static_cast<size_t>(levels)), cur(static_cast<size_t>(levels));
    double h = b - a;
    prev[0] = 0.5 * h * (f(a, context) + f(b, context));
    for (int i = 1; i < levels; ++i) {
        h *= 0.5;
        double sum = 0.0;
        const long steps = 1L << (i - 1);
        // Evaluates the midpoints between the points used so far; the older values are already
        // contained in prev[0].
        for (long k = 0; k < steps; ++k)
            sum += f(a + (2 * k + 1) * h, context);
        // Halving the step halves the weight of the old sum. For f = t * t from 0 to 1, prev[0] is
        // 0.5 and the midpoint adds 0.5 * 0.25, giving 0.25 + 0.125 = 0.375.
        cur[0] = 0.5 * prev[0] + h * sum;
        double factor = 1.0;
        for (int j = 1; j <= i; ++j) {
            // The factor runs 4, 16, 64 and so on, removing one more even power of the step from
            // the error. Continuing the example: 0.375 + (0.375 - 0.5) / 3 = 1/3, which is exact.
            factor *= 4.0;
            cur[static_cast<size_t>(j)] =
                cur[static_cast<size_t>(j - 1)] +
                (cur[static_cast<size_t>(j - 1)] - prev[static_cast<size_t>(j - 1)]) / (factor - 1.0);
        }
        std::swap(prev, cur);
    }
    // After the last swap the newest row is in prev, and its last entry is the most extrapolated
    // one; with one level it is the plain trapezoid.
    return prev[static_cast<size_t>(levels - 1)];
}

// ---------------------------------------------------------------------------------------
// Construction

CSpline_type::CSpline_type()
    : m_Polyline(new CPolyline_type()),
      m_Poles(10),
      m_Degree(0),
      m_Special(0, 0, 0),
      m_Kind(SPLINE_KIND_UNSET),
      m_Sense(0),
      m_StartParam(0.0),
      m_EndParam(1.0)
{
}

// Takes ownership of its argument. An object that is not a polyline is deleted and replaced by an
// empty polyline; null also leads to an empty one, so the spline starts with a polyline in place.
CSpline_type::CSpline_type(CGeometrie* polyline)
    : m_Poles(10),
      m_Degree(0),
      m_Special(0, 0, 0),
      m_Kind(SPLINE_KIND_POINTS),
      m_Sense(0),
      m_StartParam(0.0),
      m_EndParam(1.0)
{
    CPolyline_type* pl = dynamic_cast<CPolyline_type*>(polyline);
    if (!pl) {
        delete polyline;
        pl = new CPolyline_type();
    }
    m_Polyline.reset(pl);
    m_Polyline->InvalidateBox();
}

// Poles come as x, y, z, weight with the coordinates not multiplied by the weight. Exactly n +
// degree + 1 knots are read. start and end select the part of the curve in use and may be narrower
// than the knots.
CSpline_type::CSpline_type(const double (*poles)[4], int n, const double* knots, BYTE degree,
                           double start, double end)
    : m_Poles(10),
      m_Degree(degree),
      m_Special(0, 0, 0),
      m_Kind(SPLINE_KIND_POLES),
      m_Sense(0),
      m_StartParam(start),
      m_EndParam(end)
{
    // SetPolesAndKnots leaves the range given to the constructor alone; the sampling after it
    // needs poles, knots and range together.
    SetPolesAndKnots(poles, n, knots, degree);
    UpdatePolyline();
}

// Poles without weights: each gets weight 1, so BuildDefinition makes a non-rational curve of
// them.
CSpline_type::CSpline_type(const CVector* poles, int n, const double* knots, BYTE degree,
                           double start, double end)
    : m_Poles(10),
      m_Degree(degree),
      m_Special(0, 0, 0),
      m_Kind(SPLINE_KIND_POLES),
      m_Sense(0),
      m_StartParam(start),
      m_EndParam(end)
{
    // Laid out as consecutive x, y, z, w groups, because the buffer is handed on as an array of
    // double[4].
    std::vector<double> weighted;
    const int count = (poles && n > 0) ? n : 0;
    weighted.reserve(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
        weighted.push_back(poles[i].x);
        weighted.push_back(poles[i].y);
        weighted.push_back(poles[i].z);
        weighted.push_back(1.0);
    }
    SetPolesAndKnots(reinterpret_cast<const double(*)[4]>(weighted.data()), count, knots, degree);
    UpdatePolyline();
}

// The degree and range set here are placeholders: when the interpolation succeeds, SetDefinition
// replaces them with those of the curve SISL returns.
CSpline_type::CSpline_type(const CVector* points, int count)
    : m_Poles(10),
      m_Degree(2),
      m_Special(0, 0, 0),
      m_Kind(SPLINE_KIND_POLES),
      m_Sense(0),
      m_StartParam(0.0),
      m_EndParam(1.0)
{
    InterpolatePoints(points, count);
}

CSpline_type::~CSpline_type()
{
    ClearPoles();
}

void CSpline_type::SetPolesAndKnots(const double (*poles)[4], int n, const double* knots, BYTE degree)
{
    ClearPoles();
    m_Knots.clear();
    m_Degree = degree;
    if (!poles || n <= 0)
        return;
    for (int i = 0; i < n; ++i)
        AddPole(poles[i][0], poles[i][1], poles[i][2], poles[i][3]);
    // Reads n + degree + 1 values, for example 6 for three poles of degree 2. Without knots the
    // vector stays empty, and BuildDefinition then yields no curve.
    if (knots)
        m_Knots.assign(knots, knots + n + degree + 1);
    ShapeChanged();
}

// The list holds raw pointers that this object owns; RemoveAll drops the pointers, so the poles
// have to be deleted before it.
void CSpline_type::ClearPoles()
{
    POSITION pos = m_Poles.GetHeadPosition();
    while (pos)
        delete m_Poles.GetNext(pos);
    m_Poles.RemoveAll();
}

// Appends at the tail, so call order is pole order. The cached SISL curve is not touched here; the
// callers reset or replace it.
void CSpline_type::AddPole(double x, double y, double z, double w)
{
    m_Poles.AddTail(new C4dVector(x, y, z, w));
}

// Gives indexed access to the linked list. The pointers still belong to m_Poles and become invalid
// at the next ClearPoles.
std::vector<C4dVector*> CSpline_type::PoleArray() const
{
    std::vector<C4dVector*> poles;
    poles.reserve(static_cast<size_t>(m_Poles.GetCount()));
    POSITION pos = m_Poles.GetHeadPosition();
    while (pos)
        poles.push_back(m_Poles.GetNext(pos));
    return poles;
}

// Returns null outside 0 to count - 1. The pole stays owned by this spline.
const C4dVector* CSpline_type::GetPole(int i) const
{
    if (i < 0 || i >= m_Poles.GetCount())
        return nullptr;
    POSITION pos = m_Poles.FindIndex(i);
    return pos ? m_Poles.GetAt(pos) : nullptr;
}

namespace {

// Two parameters SISL tells apart: further apart than its relative parameter resolution
// (1e-12, at least 1e-12 absolute). Closer knots are one knot to it.
bool SislDistinct(double a, double b)
{
    // Expects a <= b; a larger a gives false. Near 1000 two values have to differ by more than
    // 1e-9, and for sizes up to 1 by more than 1e-12.
    return b - a > 1e-12 * std::max(std::max(std::fabs(a), std::fabs(b)), 1.0);
}

}  // namespace

// The size test has to stay first: the index arithmetic of the later tests relies on there being
// exactly poles + order knots.
bool CSpline_type::KnotVectorValid(const std::vector<double>& knots, int poles, int order)
{
    // SISL needs at least order vertices and exactly poles + order finite, non-decreasing
    // knots, none repeated more than order times (it copies overlapping blocks otherwise), and
    // a parameter range that is not empty; knots closer than its resolution count as repeated.
    if (order < 1 || poles < order || knots.size() != static_cast<size_t>(poles) + static_cast<size_t>(order))
        return false;
    // Neighbours are equal or apart: SISL mixes exact and tolerant comparisons, and reads past
    // its blocks on knots that are neither.
    for (size_t i = 0; i < knots.size(); ++i)
        if (!std::isfinite(knots[i]) ||
            (i > 0 && (knots[i] < knots[i - 1] || (knots[i] != knots[i - 1] && !SislDistinct(knots[i - 1], knots[i])))))
            return false;
    // Knots that lie order places apart must differ. For order 3, knot i is compared with knot i +
    // 3, so one value may occur three times but not four.
    for (size_t i = 0; i + static_cast<size_t>(order) < knots.size(); ++i)
        if (!SislDistinct(knots[i], knots[i + static_cast<size_t>(order)]))
            return false;
    // This is the usable parameter range: with 3 poles of order 3 and knots 0 0 0 1 1 1 it runs
    // from knots[2] = 0 to knots[3] = 1.
    return SislDistinct(knots[static_cast<size_t>(order) - 1], knots[static_cast<size_t>(poles)]);
}

namespace {

// Poles SISL can take: coordinates within the drawing's range (beyond about 1e16 a double no
// longer resolves the display's chord tolerance and SISL's subdivision reads past its arrays)
// and a finite, positive weight (a weight of 0 makes it divide by zero, and its evaluation then
// leaves its work arrays behind).
bool PolesValid(const CSpline_type::PoleList& poles)
{
    for (POSITION pos = poles.GetHeadPosition(); pos;) {
        const C4dVector* p = poles.GetNext(pos);
        // The comparisons are negated on purpose of NaN: it fails any comparison, so a NaN
        // coordinate or weight is refused along with too large ones.
        if (!(std::fabs(p->x) < GEOM_UNSET) || !(std::fabs(p->y) < GEOM_UNSET) || !(std::fabs(p->z) < GEOM_UNSET) ||
            !std::isfinite(p->w) || !(p->w > 0.0))
            return false;
    }
    return true;
}

}  // namespace

// Compares counts alone, not values: 4 poles of degree 3 need 8 knots. RationalBasis and
// IsSameSpline test this before they index poles and knots together.
bool CSpline_type::IsConsistent() const
{
    return m_Knots.size() == static_cast<size_t>(m_Degree) + static_cast<size_t>(m_Poles.GetCount()) + 1;
}

template <class Fn>
void CSpline_type::ForEachDefiningPoint(Fn fn)
{
    POSITION pos = m_Poles.GetHeadPosition();
    while (pos) {
        C4dVector* p = m_Poles.GetNext(pos);
        // fn works on a copy of the position, and the weight is left as it is. That suffices
        // because poles are stored with their coordinates not multiplied by the weight.
        CVector v(p->x, p->y, p->z);
        fn(v);
        p->x = v.x;
        p->y = v.y;
        p->z = v.z;
    }
    // An arc carries one more point that has to follow the poles through each change.
    if (m_Kind == SPLINE_KIND_ARC)
        fn(m_Special);
}

// Drops what is derived from the poles, but does not resample the polyline. Transforms apply the
// same change to the polyline themselves; SetStartPoint and SetEndPoint call UpdatePolyline
// afterwards.
void CSpline_type::ShapeChanged()
{
    m_Definition.Reset();
    InvalidateCaches();
}

// ---------------------------------------------------------------------------------------
// SISL definition

void CSpline_type::SetDefinition(SISLCurve* curve)
{
    // Takes ownership of the curve and makes it the source of degree, knots, range and poles. Null
    // just drops the cached curve and leaves the poles alone.
    if (!curve) {
        m_Definition.Reset();
        return;
    }
    // A curve that is not three-dimensional, or has no poles, is not adopted and this spline keeps
    // its state. The curve is freed here because ownership came with the call, except when it is
    // the one already held.
    if (curve->idim != 3 || curve->in < 1 || curve->ik < 1) {
        if (curve != m_Definition.Get())
            freeCurve(curve);
        return;
    }
    const int n = curve->in, k = curve->ik;
    m_Degree = static_cast<BYTE>(k - 1);
    m_Knots.assign(curve->et, curve->et + n + k);
    // The curve handed in covers exactly the part in use, so the range becomes its full knot range
    // and an earlier trimming no longer applies.
    m_StartParam = m_Knots.front();
    m_EndParam = m_Knots.back();
    ClearPoles();
    // Kinds 2 and 4 are SISL's rational forms. Their rcoef holds x*w, y*w, z*w, w, so the weight
    // is divided out: 4, 2, 0, 2 becomes the pole 2, 1, 0 of weight 2. A weight of 0 cannot be
    // divided out and is stored as it comes.
    const bool rational = curve->ikind == 2 || curve->ikind == 4;
    for (int i = 0; i < n; ++i) {
        if (rational && curve->rcoef) {
            const double* c = curve->rcoef + 4 * i;
            const double w = c[3];
            if (w != 0.0)
                AddPole(c[0] / w, c[1] / w, c[2] / w, w);
            else
                AddPole(c[0], c[1], c[2], w);
        } else {
            const double* c = curve->ecoef + 3 * i;
            AddPole(c[0], c[1], c[2], 1.0);
        }
    }
    m_Definition.Reset(curve);
}

// Builds a new curve over the full knot range, paying no heed to m_StartParam and m_EndParam;
// GetDefinition does the trimming. Returns an empty holder when knots or poles fail the checks, so
// SISL is not called on them.
CSislCurve CSpline_type::BuildDefinition() const
{
    const int n = m_Poles.GetCount();
    const int order = m_Degree + 1;
    if (!KnotVectorValid(m_Knots, n, order) || !PolesValid(m_Poles))
        return CSislCurve();
    const std::vector<C4dVector*> poles = PoleArray();
    // One weight that differs from 1 by GEOM_TOL or more makes the whole curve rational; otherwise
    // the plain form with three numbers a pole is used.
    bool rational = false;
    for (const C4dVector* p : poles)
        if (std::fabs(p->w - 1.0) >= GEOM_TOL)
            rational = true;
    std::vector<double> coef;
    coef.reserve(static_cast<size_t>(n) * 4);
    for (const C4dVector* p : poles) {
        if (rational) {
            // SISL wants rational poles multiplied by their weight, the reverse of what
            // SetDefinition does: 2, 1, 0 with weight 2 goes out as 4, 2, 0, 2.
            coef.push_back(p->x * p->w);
            coef.push_back(p->y * p->w);
            coef.push_back(p->z * p->w);
            coef.push_back(p->w);
        } else {
            coef.push_back(p->x);
            coef.push_back(p->y);
            coef.push_back(p->z);
        }
    }
    std::vector<double> knots = m_Knots;
    // The last argument makes SISL copy both arrays, so the local vectors may go out of scope.
    return CSislCurve(newCurve(n, order, knots.data(), coef.data(), rational ? 2 : 1, 3, 1));
}

// Builds the SISL curve on first use and keeps it until the next reset. The pointer belongs to
// m_Definition: do not free it or hold it across a call that changes the shape. Null for a
// point-defined spline, for poles or knots that are not valid, and when trimming fails.
SISLCurve* CSpline_type::GetDefinition()
{
    if (m_Definition)
        return m_Definition.Get();
    if (IsPointDefined())
        return nullptr;
    CSislCurve whole = BuildDefinition();
    if (!whole)
        return nullptr;
    const double first = whole.StartParam(), last = whole.EndParam();
    // Trims when the range starts after the curve's start or ends before its end, by more than
    // kParamEps. Bounds beyond the curve are pulled in first: a curve from 0 to 1 with range -0.5
    // to 0.5 is cut to 0 to 0.5, and m_StartParam itself becomes 0.
    if (m_StartParam - kParamEps > first || m_EndParam + kParamEps < last) {
        if (m_StartParam < first)
            m_StartParam = first;
        if (m_EndParam > last)
            m_EndParam = last;
        CSislCurve part;
        int st = 0;
        // SISL has separate routines for cutting a part from an open and from a closed curve; on a
        // closed one the part may run across the seam.
        if (IsOpen())
            s1712(whole.Get(), m_StartParam, m_EndParam, part.Out(), &st);
        else
            s1713(whole.Get(), m_StartParam, m_EndParam, part.Out(), &st);
        if (st < 0 || !part)
            return nullptr;
        m_Definition = std::move(part);
    } else {
        m_Definition = std::move(whole);
    }
    return m_Definition.Get();
}

// squaredTol is a squared distance; without it GEOM_TOL2 applies. The polyline's ends are
// preferred over the end poles because they follow the trimmed range. While UpdatePolyline runs,
// the polyline is still empty and the poles decide.
bool CSpline_type::IsOpen(const double* squaredTol) const
{
    const double t2 = squaredTol ? *squaredTol : GEOM_TOL2;
    CVector a, b;
    if (m_Polyline && m_Polyline->GetCount() > 0) {
        a = PolyFirst(*m_Polyline);
        b = PolyLast(*m_Polyline);
    } else if (m_Poles.GetCount() > 0) {
        const C4dVector* p = m_Poles.GetHead();
        const C4dVector* q = m_Poles.GetTail();
        a.Set(p->x, p->y, p->z);
        b.Set(q->x, q->y, q->z);
    } else {
        // With neither points nor poles there is nothing that closes, so the spline counts as
        // open.
        return true;
    }
    return !a.IsNear(b, t2);
}

void CSpline_type::UpdatePolyline()
{
    if (IsPointDefined())
        return;
    // The old polyline goes before sampling: when no curve can be built, the spline shows nothing
    // rather than its former shape.
    m_Polyline.reset(new CPolyline_type());
    CVector* pts = nullptr;
    int count = 0;
    SamplePoints(&pts, &count);
    if (pts && count > 0)
        m_Polyline->SetPointArray(static_cast<UINT>(count), pts);
    std::free(pts);
    InvalidateBox();
}

// The caller owns the array and releases it with std::free. When there is nothing to sample, the
// results are null and 0. A point-defined spline returns a copy of its own points.
void CSpline_type::SamplePoints(CVector** points, int* count)
{
    *points = nullptr;
    *count = 0;
    if (IsPointDefined()) {
        if (m_Polyline && m_Polyline->GetCount() > 0) {
            const int n = static_cast<int>(m_Polyline->GetCount());
            *points = AllocVectors(n);
            if (*points) {
                std::memcpy(*points, m_Polyline->GetPointArray(), sizeof(CVector) * static_cast<size_t>(n));
                *count = n;
            }
        }
        return;
    }
    SISLCurve* def = GetDefinition();
    if (!def)
        return;
    // The display tolerance grows with a curve beyond 100 m: at 0.01 mm a curve of 1e10 mm
    // took millions of points (seconds, gigabytes) to show.
    CVector lo(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), hi(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    // The extent is taken from the poles because it needs no evaluation; with positive weights the
    // curve lies within the hull of its poles.
    for (POSITION pos = m_Poles.GetHeadPosition(); pos;) {
        const C4dVector* p = m_Poles.GetNext(pos);
        lo.Set(std::min(lo.x, p->x), std::min(lo.y, p->y), std::min(lo.z, p->z));
        hi.Set(std::max(hi.x, p->x), std::max(hi.y, p->y), std::max(hi.z, p->z));
    }
    const double size = m_Poles.GetCount() > 0 ? (hi - lo).Length() : 0.0;
    // The relative part takes over above an extent of 1e5, where 1e5 * 1e-7 = 0.01. A curve 1e6
    // across is sampled with a tolerance of 0.1.
    const double chord = std::max(kChordSample, size * kChordSampleRelative);
    CSislDoubles raw;
    int np = 0, st = 0;
    s1613(def, chord, raw.Out(), &np, &st);
    if (st != 0 || np < 2 || !raw.Get())
        return;
    *points = AllocVectors(np);
    if (!*points)
        return;
    // SISL returns the points as one flat run of x, y, z triples.
    for (int i = 0; i < np; ++i)
        (*points)[i].Set(raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]);
    *count = np;
}

// Samples the exact curve with the caller's tolerance instead of reusing the display polyline. A
// point-defined spline ignores chordTol and returns its stored points. The caller frees the array.
void CSpline_type::GetPoints(CVector** points, int* count, double chordTol)
{
    *points = nullptr;
    *count = 0;
    if (IsPointDefined()) {
        SamplePoints(points, count);
        return;
    }
    SISLCurve* def = GetDefinition();
    if (!def)
        return;
    CSislDoubles raw;
    int np = 0, st = 0;
    s1613(def, chordTol, raw.Out(), &np, &st);
    if (st < 0 || np < 1 || !raw.Get())
        return;
    CVector* out = AllocVectors(np);
    if (!out)
        return;
    int kept = 0;
    for (int i = 0; i < np; ++i) {
        const CVector p(raw[3 * i], raw[3 * i + 1], raw[3 * i + 2]);
        // Compared with the last point kept, not with the previous sample, so a run of tiny steps
        // still yields a point once they add up to the tolerance. The count can therefore be
        // smaller than the array allocated.
        if (kept > 0 && p.IsNear(out[kept - 1], GEOM_TOL2))
            continue;
        out[kept++] = p;
    }
    *points = out;
    *count = kept;
}

// The values are stored as given; GetDefinition pulls them into the knot range when it trims.
// Dropping the cached curve is what makes the new range take effect.
void CSpline_type::SetParamRange(double start, double end)
{
    m_StartParam = start;
    m_EndParam = end;
    ShapeChanged();
}

// Finds the parameter at which the curve, measured from its start, has length s. Newton's method
// supplies the steps and a shrinking bracket keeps them in range. Lengths at or beyond the ends
// return the end parameters without iterating.
double CSpline_type::ParamAtLength(double s, int iterations, double tol)
{
    if (s <= 0.0)
        return m_StartParam;
    const double total = GetLength();
    if (total <= s)
        return m_EndParam;
    // GetDefinition can change m_StartParam and m_EndParam, so both are read after it.
    if (!GetDefinition())
        return 0.0;
    const double start = m_StartParam;
    // First guess as if the speed were constant: for range 0 to 2, length 10 and s = 2.5 it is t =
    // 0.5.
    double t = start + (s / total) * (m_EndParam - start);
    double lo = start, hi = m_EndParam;
    // Built once, before the loop, since filling it integrates the whole curve.
    const CArcLengthTable lengths(m_Definition.Get());
    for (int i = 0; i < iterations; ++i) {
        const double e = lengths.To(t) - s;
        if (std::fabs(e) < tol)
            break;
        // The derivative of the length with respect to t is the speed, so this is the Newton step.
        // At speed 0 the division gives an infinite step, which the bracket tests below turn into
        // a halving.
        double next = t - e / DerivativeLength(t);
        // The step stays inside the bracket (also when the derivative vanishes).
        if (e > 0.0) {
            // Too long: t becomes the upper bound. The negated test also catches NaN. With lo = 0,
            // t = 0.5 and next = -0.2, the next try is 0.25.
            hi = t;
            if (!(next > lo))
                next = (lo + t) / 2.0;
        } else {
            lo = t;
            if (!(next < hi))
                next = (hi + t) / 2.0;
        }
        t = next;
    }
    return t;
}

// Speed of the curve at t, the length gained for a unit of parameter. Returns 0 without a curve or
// when the evaluation fails. GetParameter integrates it and ParamAtLength divides by it.
double CSpline_type::DerivativeLength(double t)
{
    SISLCurve* def = GetDefinition();
    if (!def)
        return 0.0;
    double d[6];
    if (!EvalCurve(def, 1, t, FindKnotSpan(t), d))
        return 0.0;
    return CVector(d[3], d[4], d[5]).Length();
}

// Leaves out unchanged when there is no curve or polyline, so callers that use the result
// regardless give it a value beforehand.
void CSpline_type::PointAtParam(double t, CVector* out)
{
    if (IsPointDefined()) {
        if (!m_Polyline)
            return;
        const double span = m_EndParam - m_StartParam;
        // Turns the parameter into a fraction of the range for the polyline: with range 2 to 6, t
        // = 3 becomes 0.25. An empty range would divide by zero, so t is passed on as it is.
        m_Polyline->GetPointAt(span != 0.0 ? (t - m_StartParam) / span : t, out);
        return;
    }
    SISLCurve* def = GetDefinition();
    if (!def)
        return;
    double d[3];
    if (EvalCurve(def, 0, t, FindKnotSpan(t), d)) {
        out->Set(d[0], d[1], d[2]);
        return;
    }
    // Outside the cached range SISL refuses: evaluate the whole curve directly.
    const std::vector<C4dVector*> poles = PoleArray();
    CVector p(0, 0, 0);
    for (int i = 0; i < static_cast<int>(poles.size()); ++i) {
        // The basis value already contains the weight, so the plain pole positions are summed.
        // FindNearestParamAll depends on this path, as its parameter can lie outside the trimmed
        // range.
        const double r = RationalBasis(i, m_Degree + 1, t);
        p = p + CVector(poles[static_cast<size_t>(i)]->x, poles[static_cast<size_t>(i)]->y,
                        poles[static_cast<size_t>(i)]->z) * r;
    }
    *out = p;
}

// Index i of the span with knots[i] <= t < knots[i + 1], used as SISL's starting hint. For knots 0
// 0 0 1 2 2 2, t = 0.5 gives 2 and t = 1 gives 3. The last knot gives its own index, 6. No knots,
// or t beyond the last one, gives -1.
int CSpline_type::FindKnotSpan(double t) const
{
    if (m_Knots.empty())
        return -1;
    const int last = static_cast<int>(m_Knots.size()) - 1;
    if (t == m_Knots[static_cast<size_t>(last)])
        return last;
    // Knots never decrease: the first knot after t, by halves (a box samples every span).
    const auto after = std::upper_bound(m_Knots.begin() + 1, m_Knots.end(), t);
    if (after == m_Knots.end())
        return -1;
    return static_cast<int>(after - m_Knots.begin()) - 1;
}

// The Cox-de Boor recursion for basis function i of order k, where order is degree plus one. An
// index whose knots run past the vector gives 0.
double CSpline_type::BasisFunction(int i, int k, double t) const
{
    const int nk = static_cast<int>(m_Knots.size());
    if (i < 0 || k < 1 || i + k >= nk)
        return 0.0;
    const double* u = m_Knots.data();
    if (k == 1) {
        // Both ends of the span count as inside, within the tolerance of IsEqual. At a knot two
        // neighbouring spans can thus both be 1; RationalBasis divides by the sum over the poles,
        // so its results still add up to 1.
        const bool afterStart = t >= u[i] || IsEqual(t, u[i]);
        const bool beforeEnd = t <= u[i + 1] || IsEqual(t, u[i + 1]);
        return (afterStart && beforeEnd) ? 1.0 : 0.0;
    }
    double value = 0.0;
    const double d1 = u[i + k - 1] - u[i];
    // Repeated knots make the width 0, and by convention that term is 0. For knots 0 0 1 1, order
    // 2, i = 0 and t = 0.25 the first term is skipped and the second gives 0.75.
    if (d1 != 0.0)
        value += (t - u[i]) / d1 * BasisFunction(i, k - 1, t);
    const double d2 = u[i + k] - u[i + 1];
    if (d2 != 0.0)
        value += (u[i + k] - t) / d2 * BasisFunction(i + 1, k - 1, t);
    return value;
}

// Share of pole i in the point at t: its weighted basis over the sum of the weighted basis values.
// With basis values 0.75 and 0.25 and weights 1 and 2, pole 0 gets 0.75 / 1.25 = 0.6.
double CSpline_type::RationalBasis(int i, int k, double t) const
{
    if (!IsConsistent())
        return 0.0;
    const std::vector<C4dVector*> poles = PoleArray();
    if (i < 0 || i >= static_cast<int>(poles.size()))
        return 0.0;
    const double num = poles[static_cast<size_t>(i)]->w * BasisFunction(i, k, t);
    // A pole without influence at t returns here and spares the sum over the other poles.
    if (num == 0.0)
        return 0.0;
    double sum = 0.0;
    for (int j = 0; j < static_cast<int>(poles.size()); ++j)
        sum += poles[static_cast<size_t>(j)]->w * BasisFunction(j, k, t);
    return sum == 0.0 ? 0.0 : num / sum;
}

// Replaces the whole shape with a curve through the given points. With fewer than two points, or
// when SISL fails, the spline ends up with no poles and an empty polyline.
void CSpline_type::InterpolatePoints(const CVector* points, int count)
{
    m_Definition.Reset();
    m_Degree = 2;
    m_Kind = SPLINE_KIND_POLES;
    m_Knots.clear();
    ClearPoles();
    m_StartParam = 0.0;
    m_EndParam = 1.0;
    if (points && count >= 2) {
        std::vector<double> coords;
        coords.reserve(static_cast<size_t>(count) * 3);
        for (int i = 0; i < count; ++i) {
            coords.push_back(points[i].x);
            coords.push_back(points[i].y);
            coords.push_back(points[i].z);
        }
        // Type 1 marks an ordinary point that the curve has to pass through.
        std::vector<int> types(static_cast<size_t>(count), 1);
        // When the last point falls on the first, SISL is asked for a closed curve.
        const int open = points[count - 1].IsNear(points[0], GEOM_TOL2) ? 0 : 1;
        double endPar = 0.0;
        CSislCurve curve;
        CSislDoubles params;
        int nParams = 0, st = 0;
        // Asks for order 4, a cubic, starting at parameter 0; SISL chooses the end parameter from
        // the points.
        s1356(coords.data(), count, 3, types.data(), 0, 0, open, 4, 0.0, &endPar, curve.Out(),
              params.Out(), &nParams, &st);
        // SetDefinition overwrites the range 0 to 1 and the degree set above. Release hands the
        // curve over, so the local holder does not free it.
        if (st == 0 && curve)
            SetDefinition(curve.Release());
    }
    m_Sense = 0;
    m_Polyline.reset();
    m_Kind = SPLINE_KIND_POLES;
    UpdatePolyline();
    InvalidateCaches();
}

// ---------------------------------------------------------------------------------------
// Nearest points

void CSpline_type::FindNearestParam(const CVector* p, CVector* q, double* t, const CVector* ref,
                                    const double* target)
{
    if (IsPointDefined()) {
        if (!m_Polyline)
            return;
        m_Polyline->ProjectPoint(p, q, ref, nullptr);
        *t = m_Polyline->GetParameter(q);
        return;
    }
    // Without a curve, q and t are not written. Callers preset t to GEOM_UNSET and test for it to
    // notice this.
    SISLCurve* def = GetDefinition();
    if (!def)
        return;
    double pt[3] = {p->x, p->y, p->z};
    double t0 = 0.0, dist = 0.0;
    int st = 0;
    s1957(def, pt, 3, 0.0, GEOM_TOL, &t0, &dist, &st);
    double chosen;
    // One quick search settles the case of a point on the curve. For a point off it, several
    // closest points can exist, and ref or target has to choose among them.
    if (st >= 0 && dist <= GEOM_TOL) {
        chosen = t0;
    } else {
        const std::vector<double> params = ClosestParams(def, *p, GEOM_TOL);
        if (params.empty()) {
            // SISL found no isolated closest point, so the start of the curve stands in.
            chosen = m_Definition.StartParam();
        } else {
            const CVector& r = ref ? *ref : *p;
            chosen = params[0];
            CVector best;
            PointAtParam(chosen, &best);
            for (size_t i = 1; i < params.size(); ++i) {
                CVector c;
                PointAtParam(params[i], &c);
                bool better;
                // target takes precedence over ref: with target 5 and candidates at distances 3
                // and 6, the one at 6 wins, being off by 1 instead of 2. Otherwise the candidate
                // nearest to ref, or to p itself, is taken. Ties keep the earlier one.
                if (target)
                    better = std::fabs(p->Dist(c) - *target) < std::fabs(p->Dist(best) - *target);
                else
                    better = r.Dist(c) < r.Dist(best);
                if (better) {
                    chosen = params[i];
                    best = c;
                }
            }
        }
    }
    *t = chosen;
    PointAtParam(chosen, q);
}

void CSpline_type::FindNearestParamAll(const CVector* p, CVector* q, double* t, const CVector* ref,
                                       CVector* deriv)
{
    if (IsPointDefined()) {
        FindNearestParam(p, q, t, ref, nullptr);
        return;
    }
    // Searches the untrimmed curve, so the parameter found can lie outside the current range.
    // SetStartPoint and SetEndPoint use this to move an end outwards as well as inwards.
    CSislCurve whole = BuildDefinition();
    if (!whole)
        return;
    double pt[3] = {p->x, p->y, p->z};
    double t0 = 0.0, dist = 0.0;
    int st = 0;
    s1957(whole.Get(), pt, 3, 0.0, GEOM_TOL, &t0, &dist, &st);
    const bool found = st >= 0;
    double chosen = found ? t0 : whole.StartParam();
    if (!found || dist > GEOM_TOL) {
        const std::vector<double> params = ClosestParams(whole.Get(), *p, GEOM_TOL);
        if (!params.empty()) {
            const CVector& r = ref ? *ref : *p;
            chosen = params[0];
            double best = GEOM_UNSET;
            for (double c : params) {
                double v[3];
                // Evaluated on the whole curve held here, because the cached one may cover just a
                // part of it.
                if (!EvalCurve(whole.Get(), 0, c, FindKnotSpan(c), v))
                    continue;
                const double d = r.Dist(CVector(v[0], v[1], v[2]));
                if (d < best) {
                    best = d;
                    chosen = c;
                }
            }
        }
        // The derivative is written just for a point off the curve or after a failed quick search;
        // callers that need a value in the other case have to preset it.
        if (deriv) {
            double v[6];
            if (EvalCurve(whole.Get(), 1, chosen, FindKnotSpan(chosen), v))
                deriv->Set(v[3], v[4], v[5]);
        }
    }
    *t = chosen;
    PointAtParam(chosen, q);
}

// ---------------------------------------------------------------------------------------
// Comparison

bool CSpline_type::IsSameSpline(const CSpline_type& other) const
{
    // Two different pole-based kinds can still trace the same curve, so their shapes are compared.
    // A point-defined spline is not equal to a pole-based one.
    if (m_Kind != other.m_Kind)
        return !IsPointDefined() && !other.IsPointDefined() && IsSameCurve(other);
    if (IsPointDefined()) {
        const UINT n = m_Polyline ? m_Polyline->GetCount() : 0;
        const UINT m = other.m_Polyline ? other.m_Polyline->GetCount() : 0;
        if (n != m)
            return false;
        // Tests both directions in one pass and stops as soon as neither can hold. Two splines
        // without points count as the same.
        bool forward = true, backward = true;
        for (UINT i = 0; i < n && (forward || backward); ++i) {
            const CVector& a = m_Polyline->GetPoint(i);
            if (!a.IsEqual(other.m_Polyline->GetPoint(i)))
                forward = false;
            if (!a.IsEqual(other.m_Polyline->GetPoint(n - 1 - i)))
                backward = false;
        }
        return forward || backward;
    }
    // Knot vectors that do not fit their poles are never compared.
    if (!IsConsistent() || !other.IsConsistent())
        return false;
    // A different degree or pole count does not rule out the same geometry, for instance after a
    // knot has been inserted.
    if (m_Degree != other.m_Degree || m_Poles.GetCount() != other.m_Poles.GetCount())
        return IsSameCurve(other);
    const std::vector<C4dVector*> a = PoleArray(), b = other.PoleArray();
    const size_t n = a.size(), nk = m_Knots.size();
    auto samePole = [](const C4dVector* p, const C4dVector* q) {
        return CVector(p->x, p->y, p->z).IsEqual(CVector(q->x, q->y, q->z)) &&
               std::fabs(p->w - q->w) < GEOM_TOL_RANGE;
    };
    bool forward = true;
    for (size_t i = 0; i < n && forward; ++i)
        forward = samePole(a[i], b[i]);
    for (size_t i = 0; i < nk && forward; ++i)
        forward = std::fabs(m_Knots[i] - other.m_Knots[i]) < GEOM_TOL_RANGE;
    if (forward && other.m_EndParam > m_StartParam && m_EndParam > other.m_StartParam)
        return true;
    bool backward = true;
    for (size_t i = 0; i < n && backward; ++i)
        backward = samePole(a[i], b[n - 1 - i]);
    for (size_t i = 0; i < nk && backward; ++i)
        backward = std::fabs(m_Knots[i] - other.m_Knots[nk - 1 - i]) < GEOM_TOL_RANGE;
    if (backward && other.m_StartParam > m_StartParam && m_EndParam > other.m_EndParam)
        return true;
    return IsSameCurve(other);
}

bool CSpline_type::IsSameCurve(const CSpline_type& other) const
{
    // The same curve in another form (another parametrisation or knot vector, reversed, more
    // poles): the same ends, either way round, the same length, and points along this one
    // that lie on the other.
    CSpline_type& a = const_cast<CSpline_type&>(*this);
    // The queries used below fill caches such as the SISL curve and the length, so they are not
    // const, although the shapes stay as they are.
    CSpline_type& b = const_cast<CSpline_type&>(other);
    CVector as(0, 0, 0), ae(0, 0, 0), bs(0, 0, 0), be(0, 0, 0);
    a.GetStartPoint(as.x, as.y, as.z);
    a.GetEndPoint(ae.x, ae.y, ae.z);
    b.GetStartPoint(bs.x, bs.y, bs.z);
    b.GetEndPoint(be.x, be.y, be.z);
    const bool forward = as.Dist2(bs) < GEOM_TOL2 && ae.Dist2(be) < GEOM_TOL2;
    const bool backward = as.Dist2(be) < GEOM_TOL2 && ae.Dist2(bs) < GEOM_TOL2;
    if (!forward && !backward)
        return false;
    const double la = a.GetLength(), lb = b.GetLength();
    // Written so that NaN lengths are refused too. Curves no longer than GEOM_TOL are not
    // considered the same, having too little extent to compare.
    if (!(std::fabs(la - lb) < GEOM_TOL) || !(la > GEOM_TOL))
        return false;
    // Fifteen points at 1/16 to 15/16 of the length; the ends were compared above.
    for (int k = 1; k < 16; ++k) {
        CVector p(0, 0, 0), q(0, 0, 0);
        a.GetPointAt(k / 16.0, &p);
        b.NearestPoint(&p, &q);
        if (!(p.Dist2(q) < GEOM_TOL2))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Record

void CSpline_type::Serialize(CArchive& ar)
{
    CString line;
    if (ar.IsStoring()) {
        line.Format("SPL DEFINITION ID=\"%d\"\n", m_Id);
        ar.WriteString(line);
        // 18 significant digits bring a double back unchanged. The kind is written as a signed
        // byte, so 255 appears as -1, and the cast to BYTE on reading restores it.
        line.Format("<SPL TYPE=\"%d\" NBP=\"%d\" DEG=\"%d\" SD=\"%.18g\" ED=\"%.18g\"/>\n",
                    static_cast<int>(static_cast<signed char>(m_Kind)), m_Poles.GetCount(),
                    static_cast<int>(m_Degree), m_StartParam, m_EndParam);
        ar.WriteString(line);
        if (IsPointDefined()) {
            if (m_Polyline)
                m_Polyline->Serialize(ar);
        } else {
            for (size_t i = 0; i < m_Knots.size(); ++i) {
                line.Format("<SPL_KNOT N=\"%d\" VALUE=\"%.18g\"/>\n", static_cast<int>(i), m_Knots[i]);
                ar.WriteString(line);
            }
            int i = 0;
            POSITION pos = m_Poles.GetHeadPosition();
            while (pos) {
                const C4dVector* p = m_Poles.GetNext(pos);
                line.Format("<SPL_POLE N=\"%d\" X=\"%.18g\" Y=\"%.18g\" Z=\"%.18g\" W=\"%.18g\"/>\n", i++,
                            p->x, p->y, p->z, p->w);
                ar.WriteString(line);
            }
            if (m_Kind == SPLINE_KIND_ARC) {
                line.Format("<SPL_SPE X=\"%.18g\" Y=\"%.18g\" Z=\"%.18g\" S=\"%d\"/>\n", m_Special.x,
                            m_Special.y, m_Special.z, static_cast<int>(m_Sense));
                ar.WriteString(line);
            }
        }
        ar.WriteString("</SPL DEFINITION>\n");
        return;
    }

    // Reading starts at the <SPL line, not at the ID line: v[0] is the kind, v[1] the number of
    // poles, v[2] the degree, v[3] and v[4] the range.
    if (!ar.ReadString(line))
        return;
    double v[10] = {0};
    const int nv = Read_Doubles(line, v);
    // Kind and degree are bytes (the kind written signed): other values refuse the record.
    const int kind = Record_TruncToInt(v[0]);
    const int degree = Record_TruncToInt(v[2]);
    if (std::isnan(v[0]) || std::isnan(v[2]) || kind < -128 || kind > 255 || degree < 0 || degree > 255) {
        Record_SetFailed();
        return;
    }
    m_Kind = static_cast<BYTE>(kind);
    // Stays a double until it has been checked, because converting a huge value to an integer is
    // undefined. The negated comparison turns NaN and negative counts into 0.
    double poleCount = std::trunc(v[1]);
    if (!(poleCount > 0.0))
        poleCount = 0.0;
    m_Degree = static_cast<BYTE>(degree);
    m_StartParam = nv < 4 ? 0.0 : v[3];
    m_EndParam = nv < 4 ? 1.0 : v[4];
    m_Definition.Reset();
    ClearPoles();
    m_Knots.clear();
    CString closing;
    bool haveClosing = false;
    // A record with no poles, of a kind other than poles, holds a polyline that reads itself from
    // the archive.
    if (m_Kind != SPLINE_KIND_POLES && poleCount == 0.0) {
        m_Kind = SPLINE_KIND_POINTS;
        m_Polyline.reset(new CPolyline_type());
        m_Polyline->Serialize(ar);
        haveClosing = ar.ReadString(closing) != 0;
    } else if (poleCount == 0.0) {
        // The oldest form: a quadratic through three poles on one line.
        CString poles;
        if (ar.ReadString(poles)) {
            double p[10] = {0};
            Read_Doubles(poles, p);
            m_Degree = 2;
            m_Sense = 0;
            m_Knots = {0, 0, 0, 1, 1, 1};
            for (int i = 0; i < 3; ++i)
                AddPole(p[3 * i], p[3 * i + 1], p[3 * i + 2], 1.0);
            haveClosing = ar.ReadString(closing) != 0;
        }
    } else {
        // The knot array is sized by the header, bounded by the knot lines the rest of the
        // file can still hold.
        // A header whose knots the file cannot hold is refused.
        const double room = static_cast<double>(ar.GetBytesLeft() / 27);
        // Degree 3 with 4 poles needs 8 knots, so at least 8 * 27 = 216 bytes must be left.
        // Checking this before the assign keeps a damaged count from reserving a huge array.
        const double knotCount = m_Degree + poleCount + 1.0;
        if (knotCount > room) {
            Record_SetFailed();
            return;
        }
        m_Knots.assign(static_cast<size_t>(knotCount), 0.0);
        size_t knotsRead = 0;
        while (ar.ReadString(line)) {
            const char* s = line;
            double r[10] = {0};
            if (std::strncmp(s, "<SPL_KNOT", 9) == 0) {
                Read_Doubles(s, r);
                // Knots are stored in file order, not by their N attribute. Surplus lines are
                // counted but not stored, so the count check after the loop refuses the record.
                if (knotsRead < m_Knots.size())
                    m_Knots[knotsRead] = r[1];
                ++knotsRead;
            } else if (std::strncmp(s, "<SPL_POLE", 9) == 0) {
                Read_Doubles(s, r);
                AddPole(r[1], r[2], r[3], r[4]);
            } else if (std::strncmp(s, "<SPL_SPE", 8) == 0) {
                Read_Doubles(s, r);
                m_Special.Set(r[0], r[1], r[2]);
                const int sense = Record_TruncToInt(r[3]);
                m_Sense = sense >= -128 && sense <= 127 ? static_cast<signed char>(sense) : 0;
            } else {
                // The first line that is neither knot, pole nor special point ends the record and
                // is kept as its closing line.
                closing = line;
                haveClosing = true;
                break;
            }
        }
        // Knots closer than SISL's resolution are one knot.
        for (size_t i = 1; i < m_Knots.size(); ++i)
            if (std::isfinite(m_Knots[i]) && std::isfinite(m_Knots[i - 1]) && m_Knots[i] > m_Knots[i - 1] &&
                !SislDistinct(m_Knots[i - 1], m_Knots[i]))
                m_Knots[i] = m_Knots[i - 1];
        // Poles and knots must be those the header announces, and make a curve SISL can
        // take over a finite range.
        if (m_Poles.GetCount() != static_cast<int>(poleCount) || knotsRead != m_Knots.size() ||
            !KnotVectorValid(m_Knots, m_Poles.GetCount(), m_Degree + 1) || !PolesValid(m_Poles) || !std::isfinite(m_StartParam) ||
            !std::isfinite(m_EndParam)) {
            // A refused record leaves neither poles nor knots, so no later call builds a curve
            // from half of it.
            ClearPoles();
            m_Knots.clear();
            Record_SetFailed();
            return;
        }
    }
    if (haveClosing && closing.Find("CHECK") >= 0)
        m_Mark = 1;
    InvalidateCaches();
    // Builds the SISL curve and samples it; for a point-defined spline it returns at once and
    // keeps the polyline just read.
    UpdatePolyline();
}

// ---------------------------------------------------------------------------------------
// Protocol: transforms and copies

void CSpline_type::Transform(const CMatrix44& m)
{
    // Transforming the display points along with the poles keeps the two in step without sampling
    // the curve again.
    if (m_Polyline)
        m_Polyline->Transform(m);
    if (!IsPointDefined())
        ForEachDefiningPoint([&m](CVector& v) { v.Transform(m); });
    ShapeChanged();
}

double CSpline_type::PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest,
                                  int pickSize)
{
    // Picking measures against the display polyline, so it works without a SISL call. Without a
    // polyline the distance is GEOM_UNSET.
    return m_Polyline ? m_Polyline->PickDistance(pick, view, nearest, pickSize) : GEOM_UNSET;
}

int CSpline_type::HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point)
{
    return m_Polyline ? m_Polyline->HitTest(selMode, corners, view, point) : 0;
}

BYTE CSpline_type::GetType()
{
    return 8;
}

int CSpline_type::IsContourElement()
{
    return 1;
}

void CSpline_type::AddTransformedCopy(CGrElemTree* tree, const CMatrix44* m)
{
    AppendTransformedClone(tree, m);
}

BYTE CSpline_type::TestBox(const CVector& min, const CVector& max)
{
    return m_Polyline ? m_Polyline->TestBox(min, max) : CGeometrie::TestBox(min, max);
}

void CSpline_type::ComputeBox()
{
    if (m_Polyline && m_Polyline->GetCount() > 0) {
        ResetBox();
        for (UINT i = 0; i < m_Polyline->GetCount(); ++i) {
            const CVector& p = m_Polyline->GetPoint(i);
            ExtendBox(p.x, p.y, p.z);
        }
        // Has to come after the points, since it widens the box they span.
        ExtendBoxToCurve();
    } else {
        // Without points the box collapses to the origin, yet it is marked valid like any other,
        // so it is not computed again until something invalidates it.
        m_BoxMin.Set(0, 0, 0);
        m_BoxMax.Set(0, 0, 0);
    }
    m_BoxValid = 1;
}

void CSpline_type::ExtendBoxToCurve()
{
    // The polyline's points lie on the curve, but between them the curve bows out by up to
    // the chord tolerance: the curve's own extremes, span by span, widen the box to hold it.
    if (IsPointDefined() || m_Knots.empty() || !(m_EndParam > m_StartParam) || !GetDefinition())
        return;
    std::vector<double> breaks{m_StartParam};
    // Collects the distinct knots strictly inside the range: with range 0 to 2 and knots 0 0 0 1 2
    // 2 2 the breaks are 0, 1, 2. Between breaks the curve is smooth, which the bound and the
    // search below count on.
    for (double k : m_Knots)
        if (k > breaks.back() + 1e-12 && k < m_EndParam - 1e-12)
            breaks.push_back(k);
    breaks.push_back(m_EndParam);
    // The number of samples grows with the degree: a cubic gets 32 intervals in a span.
    const int per = 8 * (m_Degree + 1);
    std::vector<double> t(static_cast<size_t>(per) + 1);
    std::vector<CVector> p(static_cast<size_t>(per) + 1);
    auto at = [this](double u) {
        CVector q(0, 0, 0);
        PointAtParam(u, &q);
        return q;
    };
    // Samples first; then each interval between samples that reaches near a face of the box
    // is searched for the curve's extreme there.
    struct Candidate {
        int axis, sign;
        double t0, t1, value;
    };
    std::vector<Candidate> candidates;
    // Multiplying by sign turns a minimum into a maximum, so one search serves both faces of an
    // axis.
    auto coord = [](const CVector& q, int c, int sign) { return sign * (c == 0 ? q.x : c == 1 ? q.y : q.z); };
    for (size_t s = 0; s + 1 < breaks.size(); ++s) {
        const double a = breaks[s], b = breaks[s + 1];
        for (int i = 0; i <= per; ++i) {
            // The last sample uses b itself, so rounding cannot push it past the span.
            t[static_cast<size_t>(i)] = i == per ? b : a + (b - a) * i / per;
            p[static_cast<size_t>(i)] = at(t[static_cast<size_t>(i)]);
            const CVector& q = p[static_cast<size_t>(i)];
            if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z))
                ExtendBox(q.x, q.y, q.z);
        }
        // Between two samples the curve passes the larger of them by about an eighth of the
        // second difference there at most; twice the nearer second differences is the bound.
        for (int c = 0; c < 3; ++c)
            for (int sign = -1; sign <= 1; sign += 2)
                for (int i = 0; i < per; ++i) {
                    const size_t i0 = static_cast<size_t>(i), i1 = i0 + 1;
                    const double v = std::max(coord(p[i0], c, sign), coord(p[i1], c, sign));
                    double bend = 0;
                    // Takes the second differences centred at samples i - 1 to i + 2, limited to
                    // inner samples so that u - 1 and u + 1 stay within the arrays.
                    for (int j = std::max(i - 1, 1); j <= std::min(i + 2, per - 1); ++j) {
                        const size_t u = static_cast<size_t>(j);
                        bend = std::max(bend, std::fabs(coord(p[u - 1], c, 1) - 2 * coord(p[u], c, 1) + coord(p[u + 1], c, 1)));
                    }
                    if (std::isfinite(v) && std::isfinite(bend))
                        candidates.push_back(Candidate{c, sign, t[i0], t[i1], v + 2 * bend});
                }
    }
    // Runs after the spans have all been sampled, when the box is nearly complete and few
    // intervals can still reach past a face. The box grows during the loop, so later candidates
    // meet a stricter test.
    for (const Candidate& k : candidates) {
        const double face = k.sign > 0 ? (k.axis == 0 ? m_BoxMax.x : k.axis == 1 ? m_BoxMax.y : m_BoxMax.z)
                                       : -(k.axis == 0 ? m_BoxMin.x : k.axis == 1 ? m_BoxMin.y : m_BoxMin.z);
        if (!(k.value > face + 1e-12 * (1 + std::fabs(face))))
            continue;
        // Golden section for the largest value in the bracket.
        auto f = [&](const CVector& q) { return coord(q, k.axis, k.sign); };
        double x0 = k.t0, x1 = k.t1;
        const double g = 0.6180339887498949;
        double xa = x1 - g * (x1 - x0), xb = x0 + g * (x1 - x0);
        CVector qa = at(xa), qb = at(xb);
        for (int it = 0; it < 80 && x1 - x0 > 1e-14 * (1 + std::fabs(x0)); ++it) {
            // The larger inner value shows which end to drop, and the other inner point is reused,
            // so a step costs one evaluation. From bracket 0 to 1 the points are 0.382 and 0.618;
            // if the first is larger, the bracket becomes 0 to 0.618 and the new point is 0.236.
            if (f(qa) > f(qb)) {
                x1 = xb;
                xb = xa;
                qb = qa;
                xa = x1 - g * (x1 - x0);
                qa = at(xa);
            } else {
                x0 = xa;
                xa = xb;
                qa = qb;
                xb = x0 + g * (x1 - x0);
                qb = at(xb);
            }
        }
        // Both points lie on the curve, so adding both cannot make the box larger than the curve
        // needs.
        for (const CVector& q : {qa, qb})
            if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z))
                ExtendBox(q.x, q.y, q.z);
    }
}

// withDefinition copies the cached SISL curve as well. DuplicateFlat passes false because it
// changes the poles right away and would discard that copy. The caller owns the result.
CSpline_type* CSpline_type::DuplicateImpl(bool withDefinition)
{
    CSpline_type* s;
    if (IsPointDefined()) {
        s = new CSpline_type(m_Polyline ? m_Polyline->Duplicate() : nullptr);
    } else {
        s = new CSpline_type();
        s->m_Kind = m_Kind;
        s->m_Degree = m_Degree;
        s->m_Knots = m_Knots;
        POSITION pos = m_Poles.GetHeadPosition();
        while (pos) {
            const C4dVector* p = m_Poles.GetNext(pos);
            s->AddPole(p->x, p->y, p->z, p->w);
        }
        s->m_Sense = m_Sense;
        s->m_Special = m_Special;
        s->m_StartParam = m_StartParam;
        s->m_EndParam = m_EndParam;
        if (m_Polyline)
            s->m_Polyline.reset(static_cast<CPolyline_type*>(m_Polyline->Duplicate()));
        if (withDefinition)
            s->m_Definition = m_Definition.Copy();
    }
    // The qualified call copies the base part alone; the virtual CopyFrom would copy the spline
    // data a second time.
    s->CGeometrie::CopyFrom(*this);
    return s;
}

CGeometrie* CSpline_type::Duplicate()
{
    return DuplicateImpl(true);
}

void CSpline_type::CopyFrom(const CGeometrie& other)
{
    const CSpline_type* s = dynamic_cast<const CSpline_type*>(&other);
    // Another type is ignored. Copying onto itself has to stop here, because ClearPoles would
    // delete the poles about to be read.
    if (!s || s == this)
        return;
    CGeometrie::CopyFrom(other);
    if (s->m_Polyline)
        m_Polyline.reset(static_cast<CPolyline_type*>(s->m_Polyline->Duplicate()));
    else
        m_Polyline.reset(new CPolyline_type());
    m_Kind = s->m_Kind;
    ClearPoles();
    POSITION pos = s->m_Poles.GetHeadPosition();
    while (pos) {
        const C4dVector* p = s->m_Poles.GetNext(pos);
        AddPole(p->x, p->y, p->z, p->w);
    }
    m_Knots = s->m_Knots;
    m_Degree = s->m_Degree;
    m_Sense = s->m_Sense;
    m_Special = s->m_Special;
    m_StartParam = s->m_StartParam;
    m_EndParam = s->m_EndParam;
    m_Definition = s->m_Definition.Copy();
}

// The start comes from the polyline, so it follows the trimmed range. Without points x, y and z
// keep their values, which is why callers preset them.
void CSpline_type::GetStartPoint(double& x, double& y, double& z)
{
    if (m_Polyline && m_Polyline->GetCount() > 0)
        m_Polyline->GetStartPoint(x, y, z);
}

void CSpline_type::GetEndPoint(double& x, double& y, double& z)
{
    if (m_Polyline && m_Polyline->GetCount() > 0)
        m_Polyline->GetEndPoint(x, y, z);
}

void CSpline_type::SetStartPoint(double x, double y, double z)
{
    if (IsPointDefined()) {
        if (m_Polyline)
            m_Polyline->SetStartPoint(x, y, z);
        InvalidateCaches();
        return;
    }
    const CVector p(x, y, z);
    CVector q;
    double t = GEOM_UNSET;
    FindNearestParamAll(&p, &q, &t, nullptr, nullptr);
    // Nothing to do when no curve exists or when the point found is already one of the ends;
    // taking the opposite end would leave an empty range.
    if (t == GEOM_UNSET || std::fabs(t - m_StartParam) < kParamEps || std::fabs(t - m_EndParam) < kParamEps)
        return;
    // The start moves just when the given point lies on the curve within GEOM_TOL; a point beside
    // the curve leaves the range as it was.
    if (q.Dist(p) < GEOM_TOL)
        m_StartParam = t;
    // The cached curve has to go before the sampling, or UpdatePolyline would sample the old part.
    ShapeChanged();
    UpdatePolyline();
}

// Counterpart of SetStartPoint for the other end, with the same search over the untrimmed curve
// and the same conditions.
void CSpline_type::SetEndPoint(double x, double y, double z)
{
    if (IsPointDefined()) {
        if (m_Polyline)
            m_Polyline->SetEndPoint(x, y, z);
        InvalidateCaches();
        return;
    }
    const CVector p(x, y, z);
    CVector q;
    double t = GEOM_UNSET;
    FindNearestParamAll(&p, &q, &t, nullptr, nullptr);
    if (t == GEOM_UNSET || std::fabs(t - m_StartParam) < kParamEps || std::fabs(t - m_EndParam) < kParamEps)
        return;
    if (q.Dist(p) < GEOM_TOL)
        m_EndParam = t;
    ShapeChanged();
    UpdatePolyline();
}

// Returns n points spaced evenly by arc length, both ends included, in an array that passes to the
// caller. On failure *out is null.
void CSpline_type::GetPoints(int n, CVector** out)
{
    if (IsPointDefined()) {
        if (m_Polyline)
            m_Polyline->GetPoints(n, out);
        else
            *out = nullptr;
        return;
    }
    *out = nullptr;
    if (n < 1)
        return;
    CVector* pts = AllocVectors(n);
    if (!pts)
        return;
    CVector start(0, 0, 0), end(0, 0, 0);
    GetStartPoint(start.x, start.y, start.z);
    GetEndPoint(end.x, end.y, end.z);
    if (n == 1) {
        pts[0] = end;
    } else {
        // n points enclose n - 1 steps: length 10 with n = 5 gives points at 2.5, 5 and 7.5
        // between the ends.
        const double step = GetLength() / (n - 1);
        double s = 0.0;
        pts[0] = start;
        for (int i = 1; i < n - 1; ++i) {
            s += step;
            // The array is uninitialised memory and PointAtParam may leave its output alone, so
            // the slot gets a defined value first.
            pts[i] = start;
            PointAtParam(ParamAtLength(s, kLengthIterations, GEOM_TOL), &pts[i]);
        }
        // Set directly, so that rounding in the summed steps cannot shift the end.
        pts[n - 1] = end;
    }
    *out = pts;
}

void CSpline_type::SetZ(double z)
{
    if (m_Polyline)
        m_Polyline->SetZ(z);
    if (!IsPointDefined())
        ForEachDefiningPoint([z](CVector& v) { v.z = z; });
    ShapeChanged();
}

int CSpline_type::CountPoints(double)
{
    return m_Polyline ? static_cast<int>(m_Polyline->GetCount()) : 0;
}

bool CSpline_type::Offset(double d, BYTE allowFlip)
{
    if (IsPointDefined()) {
        const bool done = m_Polyline && m_Polyline->Offset(d, allowFlip);
        // Invalidated whatever the outcome, as the polyline may have been changed by the call.
        InvalidateCaches();
        return done;
    }
    SISLCurve* def = GetDefinition();
    if (!def)
        return false;
    // Two coincident neighbour poles make the tangent vanish somewhere: SISL's offset then
    // subdivides without end.
    for (int i = 1; i < def->in; ++i) {
        const double* a = def->ecoef + 3 * (i - 1);
        const double* b = def->ecoef + 3 * i;
        if (std::fabs(a[0] - b[0]) < GEOM_TOL && std::fabs(a[1] - b[1]) < GEOM_TOL && std::fabs(a[2] - b[2]) < GEOM_TOL)
            return false;
    }
    // The offset direction is derived from this vector, so the curve is shifted square to the Z
    // axis.
    double normal[3] = {0, 0, 1};
    CSislCurve off;
    int st = 0;
    s1360(def, d, GEOM_TOL, normal, 0.0, 3, off.Out(), &st);
    if (st < 0 || !off)
        return false;
    // Replaces poles, knots and range with those of the offset curve; def points to the former
    // curve and must not be used after this.
    SetDefinition(off.Release());
    InvalidateCaches();
    UpdatePolyline();
    return true;
}

CGeometrie* CSpline_type::OffsetCopyTapered(double z, double ds, double de)
{
    return m_Polyline ? m_Polyline->OffsetCopyTapered(z, ds, de) : nullptr;
}

BYTE CSpline_type::IsPointOn(const CVector* p, BYTE checkEnds, double tol)
{
    if (IsPointDefined())
        return m_Polyline ? m_Polyline->IsPointOn(p, checkEnds, tol) : 0;
    // The ends are tested first because they also lie on the curve: 2 stands for the start, 3 for
    // the end, 1 for a place in between and 0 for a point off the curve.
    if (checkEnds && m_Polyline && m_Polyline->GetCount() > 0) {
        if (p->Dist(PolyFirst(*m_Polyline)) < tol)
            return 2;
        if (p->Dist(PolyLast(*m_Polyline)) < tol)
            return 3;
    }
    CVector q;
    double t = GEOM_UNSET;
    FindNearestParam(p, &q, &t, nullptr, nullptr);
    if (t == GEOM_UNSET)
        return 0;
    return (q.Dist(*p) < GEOM_TOL && t >= m_StartParam && t <= m_EndParam) ? 1 : 0;
}

BYTE CSpline_type::IsPointOnXY(const CVector* p, BYTE checkEnds, double tol)
{
    return m_Polyline ? m_Polyline->IsPointOnXY(p, checkEnds, tol) : 0;
}

// Position along the curve as a fraction of its length, the inverse of GetPointAt. If 2.5 of a
// length of 10 lie before the nearest point, the result is 0.25. No curve or no length gives 0,
// which also avoids the division.
double CSpline_type::GetParameter(const CVector* p)
{
    if (IsPointDefined())
        return m_Polyline ? m_Polyline->GetParameter(p) : 0.0;
    CVector q;
    double t = GEOM_UNSET;
    FindNearestParam(p, &q, &t, nullptr, nullptr);
    const double total = GetLength();
    if (t == GEOM_UNSET || total <= 0.0)
        return 0.0;
    // Eight levels mean 128 intervals over the whole stretch from the start to t, not over single
    // spans.
    return RombergIntegrate(8, m_StartParam, t, DerivativeLengthCallback, this) / total;
}

void CSpline_type::GetPointAt(double t, CVector* out)
{
    if (IsPointDefined()) {
        PointAtParam(t, out);
        return;
    }
    // t is a fraction of the length, not a curve parameter: 0.5 is the middle of the way, however
    // unevenly the knots are spaced.
    PointAtParam(ParamAtLength(GetLength() * t, kLengthIterations, GEOM_TOL), out);
}

// der needs 3 * (order + 1) doubles: position, then the derivatives in turn, so 6 for order 1 and
// 9 for order 2. Returns false when there is no curve or SISL fails, and der is then not to be
// read.
bool CSpline_type::DerivativesAtNearest(const CVector* p, int order, double* der)
{
    CVector q;
    double t = GEOM_UNSET;
    FindNearestParam(p, &q, &t, nullptr, nullptr);
    SISLCurve* def = GetDefinition();
    if (t == GEOM_UNSET || !def)
        return false;
    int left = FindKnotSpan(t);
    // SISL delivers the curvature vector and radius as well; they need storage although nothing
    // here reads them.
    double curv[3], radius = 0.0;
    int st = 0;
    s1226(def, order, t, &left, der, curv, &radius, &st);
    return st >= 0;
}

void CSpline_type::GetTangentAt(const CVector* p, CVector* out)
{
    if (IsPointDefined()) {
        if (m_Polyline)
            m_Polyline->GetTangentAt(p, out);
        return;
    }
    double der[6];
    if (!DerivativesAtNearest(p, 1, der))
        return;
    // The first derivative follows the position in der. out is left unchanged when the evaluation
    // fails.
    CVector d(der[3], der[4], der[5]);
    d.Normalize();
    *out = d;
}

void CSpline_type::GetNormalAt(const CVector* p, CVector* out)
{
    if (IsPointDefined()) {
        if (m_Polyline)
            m_Polyline->GetNormalAt(p, out);
        return;
    }
    double der[9];
    if (!DerivativesAtNearest(p, 2, der))
        return;
    // Hands out the second derivative with its own length, not scaled to 1.
    out->Set(der[6], der[7], der[8]);
}

// The direction points away from the curve, against its course, as a prolongation at the start
// would run. x, y and z keep their values when there are no poles or knots.
void CSpline_type::GetStartDirection(double& x, double& y, double& z)
{
    if (IsPointDefined()) {
        if (m_Polyline)
            m_Polyline->GetStartDirection(x, y, z);
        return;
    }
    if (m_Knots.empty() || m_Poles.GetCount() == 0)
        return;
    CVector d;
    // On a trimmed start the first pole is not the start point, so the derivative is taken there
    // and negated.
    if (std::fabs(m_StartParam - m_Knots.front()) > kParamEps) {
        SISLCurve* def = GetDefinition();
        double v[6];
        if (!def || !EvalCurve(def, 1, m_StartParam, FindKnotSpan(m_StartParam), v))
            return;
        d.Set(-v[3], -v[4], -v[5]);
    } else {
        const std::vector<C4dVector*> poles = PoleArray();
        const CVector p0(poles[0]->x, poles[0]->y, poles[0]->z);
        d.Set(0, 0, 0);
        // Uses the first pole that is at least GEOM_TOL away from pole 0, since coincident poles
        // give no direction. Poles at x = 0, 0, 2 give -2, normalised to -1.
        for (size_t k = 1; k < poles.size(); ++k) {
            d = p0 - CVector(poles[k]->x, poles[k]->y, poles[k]->z);
            if (d.Length() >= GEOM_TOL)
                break;
        }
    }
    d.Normalize();
    x = d.x;
    y = d.y;
    z = d.z;
}

void CSpline_type::GetEndDirection(double& x, double& y, double& z)
{
    if (IsPointDefined()) {
        if (m_Polyline)
            m_Polyline->GetEndDirection(x, y, z);
        return;
    }
    if (m_Knots.empty() || m_Poles.GetCount() == 0)
        return;
    CVector d;
    // As at the start, a trimmed end needs the derivative; it keeps its sign because the curve's
    // course already leads outwards here.
    if (std::fabs(m_EndParam - m_Knots.back()) > kParamEps) {
        SISLCurve* def = GetDefinition();
        double v[6];
        if (!def || !EvalCurve(def, 1, m_EndParam, FindKnotSpan(m_EndParam), v))
            return;
        d.Set(v[3], v[4], v[5]);
    } else {
        const std::vector<C4dVector*> poles = PoleArray();
        const size_t n = poles.size();
        const CVector pl(poles[n - 1]->x, poles[n - 1]->y, poles[n - 1]->z);
        d.Set(0, 0, 0);
        // Counts from n - 2 down to 0; testing before decrementing keeps the unsigned index from
        // wrapping below zero.
        for (size_t k = n - 1; k-- > 0;) {
            d = pl - CVector(poles[k]->x, poles[k]->y, poles[k]->z);
            if (d.Length() >= GEOM_TOL)
                break;
        }
    }
    d.Normalize();
    x = d.x;
    y = d.y;
    z = d.z;
}

void CSpline_type::ProjectPoint(const CVector* p, CVector* out, const CVector* ref, const double* target)
{
    if (IsPointDefined()) {
        if (m_Polyline)
            m_Polyline->ProjectPoint(p, out, ref, target);
        return;
    }
    double t = GEOM_UNSET;
    FindNearestParam(p, out, &t, ref, target);
}

void CSpline_type::ProjectPoint2(const CVector* p, CVector* out)
{
    ProjectPoint(p, out, nullptr, nullptr);
}

void CSpline_type::PerpendicularFoot(CVector p, CVector* out)
{
    if (m_Polyline)
        m_Polyline->PerpendicularFoot(p, out);
    if (IsPointDefined())
        return;
    // The polyline's foot supplies the height. Moving p to that Z makes the search on the curve
    // measure sideways distance instead of being drawn off by a difference in height.
    p.z = out->z;
    ProjectPoint(&p, out, nullptr, nullptr);
}

void CSpline_type::NearestPoint(const CVector* p, CVector* out)
{
    if (IsPointDefined()) {
        if (m_Polyline)
            m_Polyline->NearestPoint(p, out);
        return;
    }
    SISLCurve* def = GetDefinition();
    if (!def)
        return;
    double pt[3] = {p->x, p->y, p->z};
    double t = 0.0, dist = 0.0;
    int st = 0;
    s1957(def, pt, 3, 0.0, GEOM_TOL, &t, &dist, &st);
    if (st < 0 || st > 1) {
        // Only a local minimum (or nothing): the nearest of every closest point.
        const std::vector<double> params = ClosestParams(def, *p, GEOM_TOL);
        t = m_Definition.StartParam();
        double best = GEOM_UNSET;
        bool first = true;
        for (double c : params) {
            CVector q;
            PointAtParam(c, &q);
            const double d = q.Dist(*p);
            // The first candidate is accepted whatever its distance; later ones have to be
            // strictly nearer.
            if (first || d < best) {
                best = d;
                t = c;
                first = false;
            }
        }
    }
    PointAtParam(t, out);
}

void CSpline_type::FarthestPoint(const CVector* p, CVector* out)
{
    if (m_Polyline)
        m_Polyline->FarthestPoint(p, out);
}

void CSpline_type::FarthestPointFromElem(const CGeometrie* other, CVector* out)
{
    if (m_Polyline)
        m_Polyline->FarthestPointFromElem(other, out);
}

void CSpline_type::Reverse()
{
    if (!IsPointDefined()) {
        if (SISLCurve* def = GetDefinition()) {
            // SISL reverses the held curve in place, and SetDefinition then reads the reversed
            // poles, knots and range back from it.
            s1706(def);
            SetDefinition(def);
        }
    }
    // The points are turned round as they are. Length and box do not depend on direction, so those
    // caches stay valid.
    if (m_Polyline)
        m_Polyline->Reverse();
}

void CSpline_type::Extend(BYTE atStart, double d)
{
    if (IsPointDefined() || d == GEOM_TOL)
        return;
    if (d < GEOM_TOL) {
        // Shortening moves one end of the range and leaves the poles alone. Taking 2 off the end
        // of a curve of length 10 sets m_EndParam to the parameter at length 8.
        const double c = std::fabs(d);
        if (!GetDefinition())
            return;
        if (atStart)
            m_StartParam = ParamAtLength(c, kLengthIterations, GEOM_TOL);
        else
            m_EndParam = ParamAtLength(GetLength() - c, kLengthIterations, GEOM_TOL);
        // Forces the next GetDefinition to cut the curve again with the new range.
        m_Definition.Reset();
    } else {
        SISLCurve* def = GetDefinition();
        if (!def)
            return;
        CSislCurve longer;
        int st = 0;
        s1233(def, atStart ? d : 0.0, atStart ? 0.0 : d, longer.Out(), &st);
        if (st < 0 || !longer)
            return;
        SetDefinition(longer.Release());
    }
    InvalidateCaches();
    UpdatePolyline();
}

// Returns a new polyline that the caller owns, sampled with chordTol and carrying this element's
// attributes, or null for a curve shorter than GEOM_TOL. If the sampling yields nothing, the
// polyline is built with 0 points.
CPolyline_type* CSpline_type::ToPolyline(double chordTol)
{
    if (GetLength() < GEOM_TOL)
        return nullptr;
    CVector* pts = nullptr;
    int count = 0;
    GetPoints(&pts, &count, chordTol);
    CPolyline_type* pl = new CPolyline_type(static_cast<UINT>(count > 0 ? count : 0), pts);
    std::free(pts);
    pl->GetAttributes().CopyFrom(m_Attributes);
    return pl;
}

// A shift does not alter the length, so the box is invalidated but not the length. The SISL curve
// has its own copy of the poles and has to be dropped.
void CSpline_type::Translate(double dx, double dy, double dz)
{
    if (m_Polyline)
        m_Polyline->Translate(dx, dy, dz);
    if (!IsPointDefined()) {
        const CVector v(dx, dy, dz);
        ForEachDefiningPoint([&v](CVector& p) { p = p + v; });
        m_Definition.Reset();
    }
    InvalidateBox();
}

// Scaling alters lengths, so ShapeChanged is used here instead of just invalidating the box.
void CSpline_type::ScaleXYZ(const CVector* factors)
{
    if (m_Polyline)
        m_Polyline->ScaleXYZ(factors);
    if (!IsPointDefined())
        ForEachDefiningPoint([factors](CVector& p) { p.MulComponents(*factors); });
    ShapeChanged();
}

void CSpline_type::RotateAxes()
{
    if (m_Polyline)
        m_Polyline->RotateAxes();
    if (!IsPointDefined()) {
        ForEachDefiningPoint([](CVector& p) { p.RotateAxesInv(); });
        m_Definition.Reset();
    }
    InvalidateBox();
}

void CSpline_type::RotateAxesInv()
{
    if (m_Polyline)
        m_Polyline->RotateAxesInv();
    if (!IsPointDefined()) {
        ForEachDefiningPoint([](CVector& p) { p.RotateAxes(); });
        m_Definition.Reset();
    }
    InvalidateBox();
}

// Flips the sign of X, a reflection in the YZ plane. The length is preserved, so the box is the
// cache to invalidate.
void CSpline_type::MirrorX()
{
    if (m_Polyline)
        m_Polyline->MirrorX();
    if (!IsPointDefined()) {
        ForEachDefiningPoint([](CVector& p) { p.x = -p.x; });
        m_Definition.Reset();
    }
    InvalidateBox();
}

// Derives a plane normal from the poles, with the first polyline point as origin. Either output
// may be null. Fewer than three poles return true and leave normal unwritten.
bool CSpline_type::GetStartFrame(CVector* origin, CVector* normal)
{
    if (IsPointDefined() && m_Polyline)
        return m_Polyline->GetStartFrame(origin, normal);
    if (origin && m_Polyline && m_Polyline->GetCount() > 0)
        *origin = PolyFirst(*m_Polyline);
    const std::vector<C4dVector*> poles = PoleArray();
    const size_t n = poles.size();
    if (n < 3)
        return true;
    auto pos = [&poles](size_t i) { return CVector(poles[i]->x, poles[i]->y, poles[i]->z); };
    const CVector p0 = pos(0);
    size_t k = 1;
    CVector d1 = pos(1) - p0;
    // Skips poles that coincide with the first one, as they give no direction.
    while (d1.Length() < GEOM_TOL && k + 1 < n) {
        ++k;
        d1 = pos(k) - p0;
    }
    d1.Normalize();
    CVector d2 = d1;
    bool found = false;
    size_t j = k + 1;
    for (; j < n; ++j) {
        CVector raw = pos(j) - pos(k);
        if (raw.Length() < GEOM_TOL)
            continue;
        raw.Normalize();
        d2 = raw;
        // Looks for a pole off the line of d1. The cross product catches directions that run
        // backwards along the line, which the dot product test misses.
        if (std::fabs(d1.Dot(d2) - 1.0) < GEOM_TOL || d1.Cross(d2).Length() < GEOM_TOL)
            continue;
        found = true;
        break;
    }
    if (found) {
        CVector nrm = d1.Cross(d2);
        if (normal) {
            nrm.Normalize();
            *normal = nrm;
        }
        for (size_t i = j + 1; i < n; ++i)
            if ((pos(i) - p0).Dot(nrm) > GEOM_TOL)
                return false;
        return true;
    }
    // All poles on one line: a normal square to it, upward when it can be.
    const CVector zAxis(0, 0, 1);
    CVector nrm = zAxis.Cross(d2).Cross(d2);
    // For a vertical line the products vanish and leave no direction; any horizontal vector is
    // square to it, so the X axis is taken.
    if (nrm.Length() < GEOM_TOL)
        nrm.Set(1, 0, 0);
    if (normal)
        *normal = nrm;
    return true;
}

bool CSpline_type::IsInPlane(const CVector* planePoint, const CVector* normal)
{
    if (IsPointDefined() && m_Polyline)
        return m_Polyline->IsInPlane(planePoint, normal);
    POSITION pos = m_Poles.GetHeadPosition();
    while (pos) {
        const C4dVector* p = m_Poles.GetNext(pos);
        if ((CVector(p->x, p->y, p->z) - *planePoint).Dot(*normal) > GEOM_TOL)
            return false;
    }
    return true;
}

bool CSpline_type::IsFlat()
{
    if (IsPointDefined())
        return m_Polyline ? m_Polyline->IsFlat() : true;
    if (m_Poles.GetCount() < 3) {
        // No plane normal from fewer than three poles: flat when they share one Z.
        const std::vector<C4dVector*> poles = PoleArray();
        for (const C4dVector* p : poles)
            if (!::IsEqual(p->z, poles[0]->z))
                return false;
        return true;
    }
    CVector n(0, 0, 0);
    if (!GetStartFrame(nullptr, &n))
        return false;
    const CVector zAxis(0, 0, 1);
    // The poles lie in a horizontal plane when the normal runs along Z, and it may point up or
    // down depending on which way the curve turns.
    return std::fabs(n.Dot(zAxis) - 1.0) < GEOM_TOL_RANGE || std::fabs(-n.Dot(zAxis) - 1.0) < GEOM_TOL_RANGE;
}

// Needs two points, as a single one would otherwise coincide with itself and count as closed.
bool CSpline_type::IsClosed()
{
    return m_Polyline && m_Polyline->GetCount() >= 2 &&
           PolyFirst(*m_Polyline).Dist(PolyLast(*m_Polyline)) < GEOM_TOL;
}

// A flattened copy that the caller owns. The polyline is sampled anew from the flattened curve,
// and the caches are cleared before that.
CGeometrie* CSpline_type::DuplicateFlat()
{
    CSpline_type* s = DuplicateImpl(false);
    s->SetZ(0.0);
    s->InvalidateCaches();
    s->UpdatePolyline();
    return s;
}

void CSpline_type::ChangeUnits(int fromUnit, int toUnit)
{
    if (fromUnit == toUnit)
        return;
    // The two flags are opposites, so fromUnit alone sets the direction of the conversion for the
    // poles; toUnit is just compared with it above.
    const bool toMm = fromUnit != 0, isMm = fromUnit == 0;
    if (m_Polyline)
        m_Polyline->ChangeUnits(fromUnit, toUnit);
    if (!IsPointDefined())
        ForEachDefiningPoint([toMm, isMm](CVector& p) { ConvertPointUnits(p, toMm, isMm); });
    ShapeChanged();
}

// This spline keeps the part before the point nearest to p, and the part after it is returned as a
// new element that the caller owns. Null means that nothing was cut and this spline is unchanged.
CGeometrie* CSpline_type::SplitAtPoint(const CVector* p, double)
{
    if (IsPointDefined())
        return m_Polyline ? m_Polyline->SplitAtPoint(p, GEOM_TOL) : nullptr;
    CVector q;
    double t = GEOM_UNSET;
    FindNearestParam(p, &q, &t, nullptr, nullptr);
    SISLCurve* def = GetDefinition();
    if (t == GEOM_UNSET || !def)
        return nullptr;
    // A cut at either end would leave one part without length, so it is refused.
    if (std::fabs(t - m_StartParam) < 5e-7 || std::fabs(t - m_EndParam) < 5e-8)
        return nullptr;
    CSislCurve first, second;
    int st = 0;
    s1714(def, m_StartParam, t, first.Out(), second.Out(), &st);
    if (st < 0 || !first || !second)
        return nullptr;
    // Replaces the curve def points to; from here on def must not be used. Both parts are already
    // separate curves by now.
    SetDefinition(first.Release());
    InvalidateCaches();
    UpdatePolyline();
    CSpline_type* rest = new CSpline_type();
    rest->SetDefinition(second.Release());
    rest->UpdatePolyline();
    rest->InvalidateCaches();
    return rest;
}

// Stores the length and marks it valid. It is measured on the SISL curve, not along the chords of
// the polyline, which would come out short. Without a curve the length is 0, and that is cached as
// well.
double CSpline_type::ComputeLength()
{
    if (IsPointDefined()) {
        m_Length = m_Polyline ? m_Polyline->GetLength() : 0.0;
        m_LengthValid = 1;
        return m_Length;
    }
    double length = 0.0;
    if (SISLCurve* def = GetDefinition())
        length = CArcLengthTable(def).Total();
    m_Length = length;
    m_LengthValid = 1;
    return m_Length;
}
