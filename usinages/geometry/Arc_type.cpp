// Arc definition, derived data, sampling, box, transforms, directions and the text record.
#include "geometry/Arc_type.h"

#include <climits>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/CArchive.h"
#include "base/CString.h"
#include "geometry/FrameUtils.h"
#include "geometry/Matrix44.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"

IMPLEMENT_SERIAL(CArc_type, CGeometrie, 1)

namespace {

// The direction of p from the centre c in XY, in [0, 2 pi), however small the radius: an arc
// of radius below the tolerance has its angles (AngleXY2P answers 0 below it).
double DirectionAngle(const CVector& c, const CVector& p)
{
    const double a = std::atan2(p.y - c.y, p.x - c.x);
    return a < 0.0 ? a + GEOM_2PI : a;
}

// Radius sign from the three points: negative when the decisive component of
// unit(unit(end - middle) x unit(middle - start)) is positive.
double SignFromPoints(const CVector& s, const CVector& m, const CVector& e, const CVector* axis)
{
    const CVector n = UnitVector(UnitVector(e - m).Cross(UnitVector(m - s)));
    double decisive;
    if (axis) {
        decisive = n.Dot(*axis);
        if (IsEqual(decisive, 0.0))
            decisive = n.y;
    } else {
        decisive = IsEqual(n.z, 0.0) ? n.y : n.z;
    }
    return decisive > 0.0 ? -1.0 : 1.0;
}

CVector g_ArcBuffer[ARC_BUFFER_POINTS];

}

CVector* ArcPointBuffer()
{
    return g_ArcBuffer;
}

// ---------------------------------------------------------------------------------------
// Construction and copies

CArc_type::CArc_type()
    : m_Start(0, 0, 0), m_End(0, 0, 0), m_Middle(0, 0, 0), m_Centre(0, 0, 0), m_StartAngle(0.0),
      m_EndAngle(0.0), m_CentreDirty(0), m_Radius(0.0), m_FilletMark(0), m_FullCircle(0)
{
}

CArc_type::CArc_type(CVector start, CVector end, signed char direction, CVector centre) : CArc_type()
{
    SetByCentre(start, end, direction, centre);
}

CArc_type::CArc_type(CVector start, CVector middle, CVector end, const double* tol, const double* tol2)
    : CArc_type()
{
    // Points that define no arc leave an arc of length 0 at the start, not one at the origin.
    if (!SetBy3Points(start, middle, end, tol, tol2))
        SetDegenerate(start);
}

CArc_type::~CArc_type() = default;

void CArc_type::Copy(const CArc_type& other)
{
    if (&other == this)
        return;
    CGeometrie::CopyFrom(other);
    m_Start = other.m_Start;
    m_End = other.m_End;
    m_Middle = other.m_Middle;
    m_Centre = other.m_Centre;
    m_StartAngle = other.m_StartAngle;
    m_EndAngle = other.m_EndAngle;
    m_CentreDirty = other.m_CentreDirty;
    m_Radius = other.m_Radius;
    m_FilletMark = other.m_FilletMark;
    m_FullCircle = other.m_FullCircle;
}

void CArc_type::CopyFrom(const CGeometrie& other)
{
    if (const CArc_type* a = dynamic_cast<const CArc_type*>(&other))
        Copy(*a);
    else
        CGeometrie::CopyFrom(other);
}

CGeometrie* CArc_type::Duplicate()
{
    CArc_type* a = new CArc_type;
    a->Copy(*this);
    return a;
}

// ---------------------------------------------------------------------------------------
// Defining operations

void CArc_type::SetDegenerate(const CVector& at)
{
    m_Start = at;
    m_End = at;
    m_Middle = at;
    m_Centre = at;
    m_Radius = 0.0;
    m_StartAngle = m_EndAngle = 0.0;
    m_CentreDirty = 0;
    m_FullCircle = 0;
    InvalidateCaches();
}

bool CArc_type::SetBy3Points(CVector p1, CVector p2, CVector p3, const double* tol, const double* tol2)
{
    (void)tol;
    const double q = tol2 ? *tol2 : GEOM_TOL2;
    // Coincident or collinear points define no arc: the element is left as it was.
    if (p1.Dist2(p2) < q || p3.Dist2(p2) < q)
        return false;
    CVector c;
    if (!CircleCentre3P(p1, p2, p3, &c) || !std::isfinite(c.x) || !std::isfinite(c.y)
        || !std::isfinite(c.z))
        return false;
    m_FullCircle = 0;
    m_CentreDirty = 1;
    m_Start = p1;
    m_End = p3;
    m_Middle = p2;
    Update();
    InvalidateCaches();
    return true;
}

void CArc_type::SetByCentre(CVector s, CVector e, signed char direction, CVector c)
{
    m_LengthValid = 0;
    if (s.Dist(e) < 5e-6 && s.Dist(c) < 5e-6) {
        SetDegenerate(s);
        return;
    }
    if (s.Dist(e) < 5e-6) {
        m_Start = s;
        m_Centre = c;
        CVector q = s - c;
        q.RotateXY(0.0, 1.0);
        m_End = c + q;
        m_CentreDirty = 0;
        m_Radius = e.Dist(c);
        m_FullCircle = 0;
        const CVector z(0, 0, 1);
        ComputeMiddle(&z);
        SetFullCircle();
        InvalidateCaches();
        return;
    }
    m_Start = s;
    m_End = e;
    m_FullCircle = 0;
    m_Centre = c;
    m_Radius = s.DistXY(c);
    if (direction < 0)
        m_Radius = -m_Radius;
    m_StartAngle = DirectionAngle(c, s);
    m_EndAngle = DirectionAngle(c, e);
    const CVector z(0, 0, 1);
    ComputeMiddle(&z);
    m_CentreDirty = 0;
    InvalidateCaches();
}

void CArc_type::SetCircle(CVector p, CVector c, CVector v)
{
    m_Start = p;
    m_Centre = c;
    m_End = v;
    m_CentreDirty = 0;
    m_Radius = p.Dist(c);
    m_FullCircle = 1;
    ComputeMiddle(&v);
    SetFullCircle();
    InvalidateCaches();
}

void CArc_type::SetFullCircle()
{
    double x, y, z;
    GetCenter(x, y, z);
    CVector n;
    GetNormal(n);
    m_End = n;
    m_StartAngle = DirectionAngle(m_Centre, m_Start);
    m_EndAngle = AngleInRange(-GEOM_2PI, m_StartAngle + GEOM_2PI, GEOM_2PI, GEOM_2PI);
    m_FullCircle = 1;
    InvalidateCaches();
}

void CArc_type::SetNotFullCircle()
{
    m_End = m_Start;
    m_FullCircle = 0;
    InvalidateCaches();
}

void CArc_type::SetCentreAndNormal(CVector c, CVector v)
{
    m_Centre = c;
    ComputeMiddle(&v);
    m_Radius = c.Dist(m_Start) * SignFromPoints(m_Start, m_Middle, m_End, &v);
    ComputeAngles();
    InvalidateCaches();
}

bool CArc_type::Update(bool force, bool check, const double* tol)
{
    const double tau = tol ? *tol : GEOM_TOL;
    bool result = true;
    // Inconsistent when the points have no centre (collinear); a flat arc with a centre is
    // an arc.
    CVector centre;
    if (check && !m_FullCircle && !IsEqualTol(m_Start.Dist(m_End), 0.0, tau)
        && !CircleCentre3P(m_Start, m_Middle, m_End, &centre))
        result = false;
    if (force && !m_FullCircle)
        m_CentreDirty = 1;
    if (m_CentreDirty && !m_FullCircle) {
        double x, y, z;
        GetCenter(x, y, z);
        m_Radius = m_Start.Dist(m_Centre) * SignFromPoints(m_Start, m_Middle, m_End, nullptr);
    }
    if (!check)
        return true;
    const double r = std::fabs(m_Radius);
    if (!IsEqualTol(m_Start.Dist(m_Centre), r, tau))
        return false;
    if (!m_FullCircle && !IsEqualTol(m_End.Dist(m_Centre), r, tau))
        return false;
    if (!IsEqualTol(m_Middle.Dist(m_Centre), r, tau))
        return false;
    return result;
}

bool CArc_type::GetCenter(double& x, double& y, double& z)
{
    if (m_CentreDirty) {
        if (m_FullCircle) {
            m_Centre = (m_Start + m_Middle) * 0.5;
        } else {
            CVector c;
            // Points on one line have no centre (the plane case of the three-point circle
            // would answer the origin).
            if (!CircleCentre3P(m_Start, m_Middle, m_End, &c) || !std::isfinite(c.x)
                || !std::isfinite(c.y) || !std::isfinite(c.z)) {
                m_StartAngle = m_EndAngle = 0.0;
                x = m_Centre.x;
                y = m_Centre.y;
                z = m_Centre.z;
                return false;
            }
            m_Centre = c;
        }
        m_CentreDirty = 0;
        ComputeAngles();
    }
    x = m_Centre.x;
    y = m_Centre.y;
    z = m_Centre.z;
    return true;
}

void CArc_type::ComputeAngles()
{
    m_StartAngle = DirectionAngle(m_Centre, m_Start);
    if (m_FullCircle) {
        m_EndAngle = AngleInRange(-GEOM_2PI, m_StartAngle + GEOM_2PI, GEOM_2PI, GEOM_2PI);
        return;
    }
    m_EndAngle = DirectionAngle(m_Centre, m_End);
}

void CArc_type::ComputeMiddle(const CVector* normal)
{
    if (m_FullCircle) {
        m_Middle = m_Centre * 2.0 - m_Start;
        return;
    }
    // Ends closer than the tolerance put the middle at the start, unless the circle itself
    // is smaller than the tolerance: such an arc has its ends that close and still turns
    // about its centre (only a closed one keeps its middle at its start).
    if (m_Start.Dist(m_End) < (std::fabs(m_Radius) < GEOM_TOL ? 5e-7 : GEOM_TOL)) {
        m_Middle = m_Start;
        return;
    }
    const CVector a = m_Start - m_Centre, b = m_End - m_Centre;
    const double alpha = a.AngleTo(b);
    const CVector c = UnitVector(m_Radius >= 0.0 ? a.Cross(b) : b.Cross(a));
    const double sg = Sign(m_Radius);
    const double h = normal->Dot(c) > 0.0 ? sg * alpha : sg * (GEOM_2PI - alpha);
    m_Middle = m_Centre + RotateAboutAxis(a, *normal, h / 2.0);
}

void CArc_type::GetNormal(CVector& out)
{
    if (m_FullCircle) {
        m_End.Normalize();
        out = m_End;
        return;
    }
    Update();
    const CVector a = UnitVector(m_Start - m_Centre), m = UnitVector(m_Middle - m_Centre);
    const CVector cr = m_Radius >= 0.0 ? a.Cross(m) : m.Cross(a);
    if (cr.Length() < GEOM_TOL)
        out.Set(0, 0, 1);
    else
        out = UnitVector(cr);
}

double CArc_type::GetStartAngle()
{
    Update();
    return m_StartAngle;
}

double CArc_type::GetEndAngle()
{
    Update();
    return m_EndAngle;
}

void CArc_type::GetMiddlePoint(double& x, double& y, double& z) const
{
    x = m_Middle.x;
    y = m_Middle.y;
    z = m_Middle.z;
}

double CArc_type::GetSweepAngle()
{
    if (m_FullCircle)
        return GEOM_2PI;
    // Points together within the tolerance sweep nothing, unless the circle is smaller than
    // the tolerance: then only points together to their digits.
    const double together = std::fabs(m_Radius) < GEOM_TOL ? 5e-7 : GEOM_TOL;
    if (m_Start.Dist(m_End) < together && m_Start.Dist(m_Middle) < together)
        return 0.0;
    Update();
    // A closed arc that is not flagged full turns once round.
    if (m_Start.Dist(m_End) < 5e-7)
        return GEOM_2PI;
    const CVector a = m_Start - m_Centre, b = m_End - m_Centre, m = m_Middle - m_Centre;
    // The middle's foot on the chord, judged exactly: within the tolerance of the chord's end
    // a small arc's middle may turn more than half a circle from an end.
    if (FootWithinChord(m_Start, m_End, m_Middle))
        return b.AngleTo(m) + a.AngleTo(m);
    return GEOM_2PI - a.AngleTo(b);
}

namespace {

// Mixes the bits of v into h.
inline void MixBits(std::uint64_t& h, double v)
{
    std::uint64_t w = 0;
    std::memcpy(&w, &v, sizeof w);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
}

} // namespace

CArc_type::Drawn& CArc_type::DrawnCurrent()
{
    Update();
    std::uint64_t key = 0x243F6A8885A308D3ull;
    for (const CVector* v : {&m_Start, &m_End, &m_Middle, &m_Centre}) {
        MixBits(key, v->x);
        MixBits(key, v->y);
        MixBits(key, v->z);
    }
    MixBits(key, m_Radius);
    MixBits(key, static_cast<double>(m_FullCircle * 2 + (m_CentreDirty ? 1 : 0)));
    if (!m_Drawn.known || key != m_Drawn.key) {
        m_Drawn.sweep = GetSweepAngle();
        m_Drawn.key = key;
        m_Drawn.known = true;
        m_Drawn.tol = -1.0;
        m_Drawn.points.clear();
    }
    return m_Drawn;
}

double CArc_type::GetDrawnSweepAngle()
{
    return DrawnCurrent().sweep;
}

const CVector* CArc_type::GetDrawnPoints(double chordTol, unsigned* n)
{
    // Arcs of up to this many points keep them (the common small arcs of a large drawing).
    constexpr unsigned kKeptPoints = 32;
    Drawn& d = DrawnCurrent();
    if (!(d.tol == chordTol)) {
        const unsigned steps = StepCount(chordTol, d.sweep);
        d.steps = steps > ARC_BUFFER_POINTS ? ARC_BUFFER_POINTS : steps;
        d.tol = chordTol;
        if (d.points.size() != d.steps)
            d.points.clear();
    }
    *n = d.steps;
    if (d.steps == 0)
        return nullptr;
    if (d.steps > kKeptPoints) {
        FillPoints(g_ArcBuffer, d.steps, d.sweep);
        return g_ArcBuffer;
    }
    if (d.points.size() != d.steps) {
        d.points.resize(d.steps);
        FillPoints(d.points.data(), d.steps, d.sweep);
    }
    return d.points.data();
}

bool CArc_type::IsInSweep(const CVector& p)
{
    if (m_FullCircle)
        return true;
    Update();
    // A closed arc (ends together, not flagged full) sweeps the whole circle.
    if (m_Start.Dist(m_End) < 5e-7 && m_Start.Dist(m_Middle) >= GEOM_TOL)
        return true;
    // The direction's own angle, however near the centre the point is.
    double t = std::atan2(p.y - m_Centre.y, p.x - m_Centre.x);
    if (t < 0.0)
        t += GEOM_2PI;
    // The ends widened by 1e-8 in length at most (1e-8 radians of a radius of 1e5 took
    // points 0.001 beyond an end into the sweep, and the distance to the arc became the
    // distance to its circle).
    const double eps = std::fabs(m_Radius) > 1000000.0 ? 1e-30 : 1e-8 / std::max(1.0, std::fabs(m_Radius));
    const double from = m_Radius >= 0.0 ? m_StartAngle : m_EndAngle;
    const double to = m_Radius >= 0.0 ? m_EndAngle : m_StartAngle;
    const double M = GEOM_2PI + eps;
    const double span = ModPositive(to - from + 2.0 * eps, M);
    const double offset = ModPositive(t - (from - eps), M);
    if (span > offset)
        return true;
    // The direction at angle 0 is also the one at 2 pi. (Taking every angle within 0.0005 of
    // 0 for 2 pi would put points up to 0.0005 radians beyond an end in the sweep.)
    if (std::fabs(t) < 1e-12)
        return span > ModPositive(GEOM_2PI - (from - eps), M);
    if (std::fabs(t - GEOM_2PI) < 1e-12)
        return span > ModPositive(-(from - eps), M);
    return false;
}

double ArcStepAngle(double tol, double radius, double sweep)
{
    const double R = std::fabs(radius);
    const double W = std::fabs(sweep);
    double theta;
    if (!(2.0 * R - tol > 0.0)) {
        // A tolerance of the circle's diameter or more: any half turn stays within it.
        theta = GEOM_PI;
    } else {
        const double chord2 = 4.0 * tol * (2.0 * R - tol);
        double c = (2.0 * R * R - chord2) / (2.0 * R * R);
        c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
        theta = std::acos(c);
    }
    // No tolerance (or no usable one) gives no step.
    if (!(theta > 0.0))
        return 0.0;
    if (W < theta)
        return W;
    const double q = W / theta;
    const double n = std::trunc(q);
    if (IsEqual(q, n) && q != 0.0)
        return W / n;
    return W / (n + 1.0);
}

unsigned CArc_type::StepCount(double chordTol)
{
    return StepCount(chordTol, GetSweepAngle());
}

unsigned CArc_type::StepCount(double chordTol, double sweep)
{
    const double step = ArcStepAngle(chordTol, m_Radius, sweep);
    if (std::fabs(step) < 5e-7)
        return 0;
    const double k = RoundTo(std::fabs(sweep / step), 0);
    if (!(k < static_cast<double>(UINT_MAX - 1)))
        return UINT_MAX - 1;
    const unsigned count = static_cast<unsigned>(k) + 1;
    return count < 2 ? 2 : count;
}

CVector CArc_type::TurningAxis()
{
    if (m_FullCircle)
        return m_Radius < 0.0 ? m_End * -1.0 : m_End;
    if (m_Start.Dist(m_End) < 5e-7) {
        // A closed arc: its points give no axis; its normal and radius sign do.
        CVector n;
        GetNormal(n);
        return m_Radius < 0.0 ? n * -1.0 : n;
    }
    return UnitVector(m_Middle - m_Start).Cross(UnitVector(m_End - m_Middle));
}

void CArc_type::FillPoints(CVector* points, unsigned n)
{
    if (n == 0)
        return;
    FillPoints(points, n, GetSweepAngle());
}

void CArc_type::FillPoints(CVector* points, unsigned n, double w)
{
    if (n == 0)
        return;
    double x, y, z;
    GetCenter(x, y, z);
    const CVector c = m_Centre;
    const CVector axis = TurningAxis();
    const CVector u = m_Start - c;
    CVector v = axis.Cross(u);
    v.SetLength(std::fabs(m_Radius));
    points[0] = m_Start;
    const double step = n > 1 ? w / (n - 1) : 0.0;
    double angle = 0.0;
    for (unsigned i = 1; i < n; ++i) {
        angle += step;
        points[i] = c + u * std::cos(angle) + v * std::sin(angle);
    }
    if (!m_FullCircle)
        points[n - 1] = m_End;
}

void CArc_type::GetPointsTransformed(POINT* out, const CMatrix44& m, unsigned n)
{
    if (n)
        GetPointsTransformed(out, m, n, GetSweepAngle());
}

void CArc_type::GetPointsTransformed(POINT* out, const CMatrix44& m, unsigned n, double sweep)
{
    if (n == 0)
        return;
    if (n > ARC_BUFFER_POINTS)
        n = ARC_BUFFER_POINTS;
    FillPoints(g_ArcBuffer, n, sweep);
    PointsToWindow(g_ArcBuffer, n, m, out);
}

void PointsToWindow(const CVector* points, unsigned n, const CMatrix44& m, POINT* out)
{
    for (unsigned i = 0; i < n; ++i) {
        CVector p;
        TransformPoint(points[i], m, p);
        out[i].x = static_cast<LONG>(std::trunc(p.x));
        out[i].y = static_cast<LONG>(std::trunc(p.y));
    }
}

double CArc_type::GetSagitta()
{
    const double r = std::fabs(m_Radius);
    const double chord = m_Start.Dist(m_End);
    const double under = m_Radius * m_Radius - chord * chord / 4.0;
    const double s = r - std::sqrt(under > 0.0 ? under : 0.0);
    if (GetSweepAngle() > GEOM_PI)
        return 2.0 * r - s;
    return s;
}

double CArc_type::ComputeLength()
{
    Update();
    m_Length = GetSweepAngle() * std::fabs(m_Radius);
    m_LengthValid = 1;
    return m_Length;
}

// ---------------------------------------------------------------------------------------
// Protocol: type, box, ends and coordinates

BYTE CArc_type::GetType()
{
    return 3;
}

int CArc_type::IsContourElement()
{
    return 1;
}

void CArc_type::AddTransformedCopy(CGrElemTree* tree, const CMatrix44* m)
{
    AppendTransformedClone(tree, m);
}

bool CArc_type::IsHorizontal() const
{
    if (m_FullCircle)
        return m_End.LengthXY() < GEOM_TOL;
    return IsEqual(m_Start.z, m_End.z) && IsEqual(m_Start.z, m_Middle.z);
}

void CArc_type::ComputeBox()
{
    Update();
    ResetBox();
    ExtendBox(m_Start.x, m_Start.y, m_Start.z);
    if (!m_FullCircle)
        ExtendBox(m_End.x, m_End.y, m_End.z);
    if (IsHorizontal()) {
        const double r = std::fabs(m_Radius);
        const CVector c = m_Centre;
        const CVector quadrants[4] = {CVector(c.x + r, c.y, c.z), CVector(c.x - r, c.y, c.z),
                                      CVector(c.x, c.y + r, c.z), CVector(c.x, c.y - r, c.z)};
        // On the circle the chord parts the arc (on its middle's side) from the rest: a
        // quadrant point clearly off the chord's line needs no angles. One within 1e-7 of it
        // (about an end, where the sweep's widening decides) is left to IsInSweep.
        const double ux = m_End.x - m_Start.x, uy = m_End.y - m_Start.y;
        const double chord = std::sqrt(ux * ux + uy * uy);
        const double clear = chord * 1e-7 * (1.0 + r + std::fabs(c.x) + std::fabs(c.y));
        const double middle = ux * (m_Middle.y - m_Start.y) - uy * (m_Middle.x - m_Start.x);
        const bool byChord = !m_FullCircle && chord >= GEOM_TOL && std::fabs(middle) > clear;
        for (const CVector& q : quadrants) {
            const double side = ux * (q.y - m_Start.y) - uy * (q.x - m_Start.x);
            if (byChord && std::fabs(side) > clear) {
                if ((side > 0.0) == (middle > 0.0))
                    ExtendBox(q.x, q.y, q.z);
            } else if (IsInSweep(q)) {
                ExtendBox(q.x, q.y, q.z);
            }
        }
    } else {
        ExtendBox(m_Middle.x, m_Middle.y, m_Middle.z);
    }
    m_BoxValid = 1;
}

void CArc_type::GetStartPoint(double& x, double& y, double& z)
{
    x = m_Start.x;
    y = m_Start.y;
    z = m_Start.z;
}

void CArc_type::GetEndPoint(double& x, double& y, double& z)
{
    const CVector& e = m_FullCircle ? m_Start : m_End;
    x = e.x;
    y = e.y;
    z = e.z;
}

void CArc_type::GetPoints(int n, CVector** out)
{
    if (n < 1) {
        *out = nullptr;
        return;
    }
    CVector* pts = static_cast<CVector*>(std::calloc(static_cast<size_t>(n), sizeof(CVector)));
    if (pts)
        FillPoints(pts, static_cast<unsigned>(n));
    *out = pts;
}

void CArc_type::SetZ(double z)
{
    m_Start.z = z;
    m_Middle.z = z;
    m_Centre.z = z;
    if (!m_FullCircle)
        m_End.z = z;
    InvalidateCaches();
}

int CArc_type::CountPoints(double chordTol)
{
    const unsigned n = StepCount(chordTol < GEOM_TOL ? GEOM_TOL : chordTol);
    return n > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

bool CArc_type::GetStartFrame(CVector* origin, CVector* normal)
{
    if (origin)
        *origin = m_Start;
    if (normal)
        GetNormal(*normal);
    return true;
}

bool CArc_type::IsClosed()
{
    return m_FullCircle != 0;
}

void CArc_type::Transform(const CMatrix44& m)
{
    m_Start.Transform(m);
    if (m_FullCircle) {
        m_Centre.Transform(m);
        m_Radius = m_Centre.Dist(m_Start);
        m_End.TransformDir(m);
        m_Middle.Transform(m);
        InvalidateCaches();
        return;
    }
    m_End.Transform(m);
    m_Middle.Transform(m);
    SetBy3Points(m_Start, m_Middle, m_End);
    m_CentreDirty = 1;
    InvalidateCaches();
}

void CArc_type::Translate(double dx, double dy, double dz)
{
    const CVector v(dx, dy, dz);
    m_Start = m_Start + v;
    m_Middle = m_Middle + v;
    m_Centre = m_Centre + v;
    if (!m_FullCircle)
        m_End = m_End + v;
    TranslateCaches(v);
}

void CArc_type::ScaleXYZ(const CVector* s)
{
    m_Start.MulComponents(*s);
    m_End.MulComponents(*s);
    m_Middle.MulComponents(*s);
    if (m_FullCircle) {
        m_Centre.MulComponents(*s);
        m_Radius = (m_Radius < 0.0 ? -1.0 : 1.0) * m_Centre.Dist(m_Start);
    } else {
        m_CentreDirty = 1;
    }
    InvalidateCaches();
    Update(true);
}

void CArc_type::RotateAxes()
{
    m_Start.RotateAxesInv();
    m_Middle.RotateAxesInv();
    m_Centre.RotateAxesInv();
    m_End.RotateAxesInv();
    InvalidateCaches();
    // The end angles and the radius's sign belong to the new plane.
    Update(true);
}

void CArc_type::RotateAxesInv()
{
    m_Start.RotateAxes();
    m_Middle.RotateAxes();
    m_Centre.RotateAxes();
    m_End.RotateAxes();
    InvalidateCaches();
    Update(true);
}

void CArc_type::MirrorX()
{
    m_Start.x = -m_Start.x;
    m_Middle.x = -m_Middle.x;
    m_Centre.x = -m_Centre.x;
    if (!m_FullCircle)
        m_End.x = -m_End.x;
    InvalidateCaches();
    Update(true);
}

void CArc_type::ChangeUnits(int fromUnit, int toUnit)
{
    if (fromUnit == toUnit)
        return;
    const double f = fromUnit != 0 ? GEOM_MM_PER_INCH : 1.0 / GEOM_MM_PER_INCH;
    if (m_FullCircle) {
        m_Start = m_Start * f;
        m_Centre = m_Centre * f;
        m_Radius *= f;
        m_Middle = m_Middle * f;
        Update(true);
    } else {
        m_Start = m_Start * f;
        m_Middle = m_Middle * f;
        m_End = m_End * f;
        SetBy3Points(m_Start, m_Middle, m_End);
        m_CentreDirty = 1;
    }
    InvalidateCaches();
}

void CArc_type::Reverse()
{
    if (!m_FullCircle)
        SwapPoint3d(m_Start, m_End);
    m_Radius = -m_Radius;
    const double a = m_StartAngle;
    m_StartAngle = m_EndAngle;
    m_EndAngle = a;
}

// ---------------------------------------------------------------------------------------
// Directions

void CArc_type::GetTangentAt(const CVector* p, CVector* out)
{
    Update();
    CVector n;
    GetNormal(n);
    *out = RotateAboutAxis(UnitVector(m_Centre - *p), n, Sign(-m_Radius) * GEOM_PI_2);
}

void CArc_type::GetNormalAt(const CVector* p, CVector* out)
{
    Update();
    CVector d = m_Centre - *p;
    d.z = 0.0;
    d.Normalize();
    *out = d * Sign(m_Radius);
}

void CArc_type::GetStartDirection(double& x, double& y, double& z)
{
    Update();
    CVector d = m_Centre - m_Start;
    d.z = 0.0;
    d.Normalize();
    if (m_Radius >= 0.0)
        d.RotateXY(0.0, 1.0);
    else
        d.RotateXY(0.0, -1.0);
    x = d.x;
    y = d.y;
    z = d.z;
}

void CArc_type::GetEndDirection(double& x, double& y, double& z)
{
    Update();
    CVector d = m_Centre - (m_FullCircle ? m_Start : m_End);
    d.z = 0.0;
    d.Normalize();
    if (m_Radius >= 0.0)
        d.RotateXY(0.0, -1.0);
    else
        d.RotateXY(0.0, 1.0);
    if (m_FullCircle)
        d = d * -1.0;
    x = d.x;
    y = d.y;
    z = d.z;
}

// ---------------------------------------------------------------------------------------
// Text record

void CArc_type::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // An arc that fails its check is written all the same, from its defining points:
        // geometry is never left out of a saved file.
        Update(false, true);
        CString line;
        if (m_FullCircle) {
            line.Format("CIRCLE DEFINITION ID=\"%d\"\n", m_Id);
            ar.WriteString(line);
            line.Format("CIRCLE_SCN XS=%.18g YS=%.18g ZS=%.18g XC=%.18g YC=%.18g ZC=%.18g "
                        "XN=%.18g YN=%.18g ZN=%.18g FILLET=%d\n",
                        m_Start.x, m_Start.y, m_Start.z, m_Centre.x, m_Centre.y, m_Centre.z,
                        m_End.x, m_End.y, m_End.z,
                        static_cast<int>(static_cast<signed char>(m_FilletMark)));
        } else {
            line.Format("ARC DEFINITION ID=\"%d\"\n", m_Id);
            ar.WriteString(line);
            line.Format("ARC XS=%.18g YS=%.18g ZS=%.18g XM=%.18g YM=%.18g ZM=%.18g "
                        "XE=%.18g YE=%.18g ZE=%.18g FILLET=%d\n",
                        m_Start.x, m_Start.y, m_Start.z, m_Middle.x, m_Middle.y, m_Middle.z,
                        m_End.x, m_End.y, m_End.z,
                        static_cast<int>(static_cast<signed char>(m_FilletMark)));
        }
        ar.WriteString(line);
        return;
    }

    CString line;
    if (!ar.ReadString(line))
        return;
    const char* text = line;
    CVector s = m_Start, m = m_Middle, e = m_End, c = m_Centre, n(0, 0, 1);
    int fillet = m_FilletMark;
    if (std::strncmp(text, "ARC", 3) == 0) {
        std::sscanf(text, "ARC XS=%lf YS=%lf ZS=%lf XM=%lf YM=%lf ZM=%lf XE=%lf YE=%lf ZE=%lf FILLET=%d",
                    &s.x, &s.y, &s.z, &m.x, &m.y, &m.z, &e.x, &e.y, &e.z, &fillet);
        m_FilletMark = static_cast<BYTE>(fillet);
        m_FullCircle = 0;
        KeepRecordPoints(s, m, e);
    } else if (const char* at = std::strstr(text, "CIRCLE XC")) {
        // The sketcher's older form, with or without its leading "<" and closing "/>".
        std::sscanf(at, "CIRCLE XC=%lf YC=%lf ZC=%lf XS=%lf YS=%lf ZS=%lf FILLET=%d/>", &c.x, &c.y,
                    &c.z, &s.x, &s.y, &s.z, &fillet);
        m_FilletMark = static_cast<BYTE>(fillet);
        SetByCentre(s, s, 1, c);
        m_End.Set(0, 0, 1);
        m_FullCircle = 1;
    } else if (std::strstr(text, "CIRCLE_SCN")) {
        std::sscanf(std::strstr(text, "CIRCLE_SCN"),
                    "CIRCLE_SCN XS=%lf YS=%lf ZS=%lf XC=%lf YC=%lf ZC=%lf XN=%lf YN=%lf ZN=%lf FILLET=%d/>",
                    &s.x, &s.y, &s.z, &c.x, &c.y, &c.z, &n.x, &n.y, &n.z, &fillet);
        m_FilletMark = static_cast<BYTE>(fillet);
        SetCircle(s, c, n);
    } else {
        const char* body = std::strstr(text, "CIRCLE") ? std::strstr(text, "CIRCLE") : text;
        std::sscanf(body, "CIRCLE XS=%lf YS=%lf ZS=%lf XM=%lf YM=%lf ZM=%lf XE=%lf YE=%lf ZE=%lf FILLET=%d",
                    &s.x, &s.y, &s.z, &m.x, &m.y, &m.z, &e.x, &e.y, &e.z, &fillet);
        m_FilletMark = static_cast<BYTE>(fillet);
        m_FullCircle = 0;
        KeepRecordPoints(s, m, e);
        // Three points on one line make no circle: an arc of length 0 at the first.
        CVector c;
        if (m_CentreDirty && !CircleCentre3P(s, m, e, &c))
            SetDegenerate(s);
        else
            SetFullCircle();
    }
    InvalidateCaches();
}

CArc_type* Arc_From_3Points(const CVector& start, const CVector& middle, const CVector& end, const double* tol,
                            const double* tol2)
{
    CArc_type* arc = new CArc_type;
    if (arc->SetBy3Points(start, middle, end, tol, tol2))
        return arc;
    delete arc;
    return nullptr;
}

CGeometrie* Elem_From_3Points(const CVector& start, const CVector& middle, const CVector& end, const double* tol,
                              const double* tol2)
{
    if (CArc_type* arc = Arc_From_3Points(start, middle, end, tol, tol2))
        return arc;
    if (start.Dist(end) >= (tol ? *tol : GEOM_TOL))
        return new CSegment_type(start, end);
    return nullptr;
}

void CArc_type::KeepRecordPoints(const CVector& s, const CVector& m, const CVector& e)
{
    if (SetBy3Points(s, m, e))
        return;
    // The points as the record gives them (a circle smaller than the tolerance, say): the
    // centre is found from them when asked, and an arc on one line has none.
    m_Start = s;
    m_Middle = m;
    m_End = e;
    m_CentreDirty = 1;
    InvalidateCaches();
}

CVector Arc_Centre(CArc_type& arc)
{
    CVector c(0, 0, 0);
    arc.GetCenter(c.x, c.y, c.z);
    return c;
}
