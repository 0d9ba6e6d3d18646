/*
 * Implements a straight move whose end is derived from a programmed point, a move type and the
 * start point. While ResolveMoves is on, GetEndPoint works the end out through ResolveEnd and
 * stores it; with the switch off it returns the stored end. A relink therefore has to set the
 * start before asking for the end. Many geometric queries build a temporary segment from the two
 * points and pass the question to it. Transforming, translating, scaling and unit changes edit the
 * programmed, start and end points together and leave unset programmed coordinates unset.
 */
#include "geometry/Goto_type.h"

#include <cmath>
#include <cstdio>

#include "base/CArchive.h"
#include "geometry/GlobalOrigin.h"
#include "expressions/RecordReaders.h"
#include "geometry/ElemRecords.h"
#include "geometry/Matrix44.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"

int ResolveMoves = 0;

IMPLEMENT_SERIAL(CGoto_type, CGeometrie, 1)

CGoto_type::CGoto_type()
    : m_Type(0),
      m_Prog(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET),
      m_End(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET),
      m_Start(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET),
      m_Speed(0.0)
{
}

CGoto_type::CGoto_type(signed char type, double x, double y, double z, double feed)
    : m_Type(type), m_Prog(x, y, z), m_End(x, y, z), m_Start(x, y, z), m_Speed(feed)
{
}

CGoto_type::~CGoto_type() = default;

void CGoto_type::SetProgrammed(const CVector& p)
{
    // The stored end is not touched: with the switch off, GetEndPoint goes on returning the old
    // one.
    m_Prog = p;
    InvalidateCaches();
}

bool CGoto_type::ResolveEnd(CVector& out) const
{
    if (IsUnsetCoord(m_Start.x) || IsUnsetCoord(m_Start.y) || IsUnsetCoord(m_Start.z))
        return false;
    // An unset coordinate keeps the start's value: start (10, 20, 5) with programmed (30, unset,
    // unset) gives (30, 20, 5).
    CVector t(IsUnsetCoord(m_Prog.x) ? m_Start.x : m_Prog.x,
              IsUnsetCoord(m_Prog.y) ? m_Start.y : m_Prog.y,
              IsUnsetCoord(m_Prog.z) ? m_Start.z : m_Prog.z);
    double ox, oy, oz;
    switch (m_Type) {
    case GOTO_GLOBAL_Z:
        GetGlobalOrigin(ox, oy, oz);
        t.z = oz;
        break;
    case GOTO_NOT_BELOW_Z:
        // With start Z 5, a programmed 2 is raised to 5 and a programmed 8 stays 8. Heights that
        // IsEqual takes as the same keep the programmed value.
        if (m_Start.z > t.z && !IsEqual(m_Start.z, t.z))
            t.z = m_Start.z;
        break;
    case GOTO_GLOBAL_XY:
        GetGlobalOrigin(ox, oy, oz);
        t.x = ox;
        t.y = oy;
        break;
    case GOTO_NOT_BELOW_X:
        // The same rule on X: start 40 and programmed 25 give 40.
        if (m_Start.x > t.x && !IsEqual(m_Start.x, t.x))
            t.x = m_Start.x;
        break;
    case GOTO_INCREMENTAL:
        // Tests m_Prog and not t, since t already holds the start's value where nothing was
        // programmed. With start X 10, a programmed 5 gives 15 and an unset X gives 10; adding t
        // would give 20.
        t.x = IsUnsetCoord(m_Prog.x) ? m_Start.x : m_Start.x + m_Prog.x;
        t.y = IsUnsetCoord(m_Prog.y) ? m_Start.y : m_Start.y + m_Prog.y;
        t.z = IsUnsetCoord(m_Prog.z) ? m_Start.z : m_Start.z + m_Prog.z;
        break;
    default:
        break;
    }
    out = t;
    return true;
}

void CGoto_type::GetEndPoint(double& x, double& y, double& z)
{
    // Reading the end during a relink also stores it, which is how the resolved point remains
    // available once the switch is off again. If the start is unset, the caller's variables keep
    // their values.
    if (ResolveMoves) {
        CVector t;
        if (!ResolveEnd(t))
            return;
        if (t.x != m_End.x || t.y != m_End.y || t.z != m_End.z) {
            m_End = t;
            InvalidateCaches();
        }
    }
    x = m_End.x;
    y = m_End.y;
    z = m_End.z;
}

void CGoto_type::FillSegment(CSegment_type& s)
{
    // Goes through GetEndPoint, so even a plain query on the segment can resolve and store the end
    // during a relink.
    CVector e;
    GetEndPoint(e.x, e.y, e.z);
    s.SetPoints(m_Start, e);
    s.GetAttributes().CopyFrom(m_Attributes);
}

void CGoto_type::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        ar.WriteString("<GOTO DEFINITION>\n");
        // Eighteen significant digits are enough to identify a double exactly, so the programmed
        // point loses nothing in the text; the speed keeps six decimals.
        line.Format("<GOTO TYPE=\"%d\" SPEED=\"%f\" MPTX=\"%.18g\" MPTY=\"%.18g\" MPTZ=\"%.18g\"/>\n",
                    static_cast<int>(m_Type), m_Speed, m_Prog.x, m_Prog.y, m_Prog.z);
        ar.WriteString(line);
        ar.WriteString("</GOTO DEFINITION>\n");
        return;
    }
    CString line;
    if (!ar.ReadString(line))
        return;
    double v[10] = {};
    Read_Doubles(line, v);
    m_Type = static_cast<signed char>(Record_TruncToInt(v[0]));
    m_Speed = v[1];
    // Start and end are not in the record. They keep their present values until the start is set
    // and the end is resolved or set.
    m_Prog.Set(v[2], v[3], v[4]);
    InvalidateCaches();
    ar.ReadString(line);  // closing line
}

template <typename Fn>
void CGoto_type::ApplyToProgrammed(Fn fn)
{
    // The flags are taken before fn runs, because a scaled or moved mark could no longer be
    // recognised. Zeroing also keeps the huge mark from spilling into the other coordinates
    // through a rotation. A coordinate that was unset ends unset, even if fn gave it a value.
    const bool ux = IsUnsetCoord(m_Prog.x), uy = IsUnsetCoord(m_Prog.y), uz = IsUnsetCoord(m_Prog.z);
    if (ux)
        m_Prog.x = 0.0;
    if (uy)
        m_Prog.y = 0.0;
    if (uz)
        m_Prog.z = 0.0;
    fn(m_Prog);
    if (ux)
        m_Prog.x = GEOM_UNSET;
    if (uy)
        m_Prog.y = GEOM_UNSET;
    if (uz)
        m_Prog.z = GEOM_UNSET;
}

void CGoto_type::Transform(const CMatrix44& m)
{
    ApplyToProgrammed([&m](CVector& p) { p.Transform(m); });
    m_End.Transform(m);
    m_Start.Transform(m);
    InvalidateCaches();
}

double CGoto_type::PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest, int pickSize)
{
    CMatrix44 m;
    if (view)
        m = *view;
    if (CReferentiel* ref = m_Attributes.GetReferential())
        m = ref->GetLocalToWorld() * m;
    CVector e;
    GetEndPoint(e.x, e.y, e.z);
    CVector a = m_Start, b = e;
    a.Transform(m);
    b.Transform(m);
    if (nearest)
        *nearest = m_Start;
    const double px = pick[0], py = pick[1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // A move that looks shorter than the pick size is treated as a point at its start. With a
    // positive pick size this also keeps a zero length out of the division below.
    if (std::sqrt(len2) < pickSize)
        return std::hypot(px - a.x, py - a.y);
    // u is the fraction along the projected line where the perpendicular from the pick lands, and
    // it is not clamped to 0..1. From (0, 0) to (10, 0) with the pick at (4, 3), u is 40 / 100 =
    // 0.4, the foot is (4, 0) and the distance is 3.
    const double u = ((px - a.x) * dx + (py - a.y) * dy) / len2;
    const double fx = a.x + u * dx, fy = a.y + u * dy;
    // The fraction found in the view is applied to the untransformed points, so nearest comes back
    // in the move's own coordinates.
    if (nearest)
        LerpPoint(m_Start, e, u, nearest);
    return std::hypot(fx - px, fy - py);
}

int CGoto_type::HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point)
{
    CSegment_type s;
    FillSegment(s);
    return s.HitTest(selMode, corners, view, point);
}

BYTE CGoto_type::GetType()
{
    return 7;
}

int CGoto_type::IsContourElement()
{
    return 0;
}

void CGoto_type::ComputeBox()
{
    // Counts unset coordinates as 0 so that the box does not stretch out to the mark. The point is
    // passed by value, so the move keeps its marks.
    auto zeroUnset = [](CVector p) {
        if (p.x == GEOM_UNSET)
            p.x = 0.0;
        if (p.y == GEOM_UNSET)
            p.y = 0.0;
        if (p.z == GEOM_UNSET)
            p.z = 0.0;
        return p;
    };
    CVector e;
    GetEndPoint(e.x, e.y, e.z);
    ResetBox();
    const CVector s = zeroUnset(m_Start);
    e = zeroUnset(e);
    ExtendBox(s.x, s.y, s.z);
    ExtendBox(e.x, e.y, e.z);
    // Set last, because GetEndPoint above may have dropped the caches.
    m_BoxValid = 1;
}

// Fields inherited from CGeometrie, such as the attributes, are not copied here.
void CGoto_type::CopyMoveTo(CGoto_type& copy) const
{
    copy.m_Type = m_Type;
    copy.m_Prog = m_Prog;
    copy.m_Speed = m_Speed;
    copy.m_Start = m_Start;
    copy.m_End = m_End;
}

CGeometrie* CGoto_type::Duplicate()
{
    CGoto_type* g = new CGoto_type();
    CopyMoveTo(*g);
    return g;
}

void CGoto_type::GetStartPoint(double& x, double& y, double& z)
{
    x = m_Start.x;
    y = m_Start.y;
    z = m_Start.z;
}

void CGoto_type::SetStartPoint(double x, double y, double z)
{
    // The end is not worked out here; it follows at the next GetEndPoint with the switch on.
    m_Start.Set(x, y, z);
    m_LengthValid = 0;
}

void CGoto_type::SetEndPoint(double x, double y, double z)
{
    // Replaces only the stored end. The programmed point stays, so a later relink can overwrite
    // this value.
    m_End.Set(x, y, z);
    m_LengthValid = 0;
}

void CGoto_type::GetPoints(int, CVector**) {}

void CGoto_type::SetZ(double z)
{
    m_Start.z = z;
    m_Prog.z = z;
    m_BoxValid = 0;
}

int CGoto_type::CountPoints(double)
{
    // Start and end suffice for a straight move, whatever the chord tolerance.
    return 2;
}

bool CGoto_type::Offset(double, BYTE)
{
    return true;
}

CGeometrie* CGoto_type::OffsetCopyTapered(double, double, double)
{
    // A copy, as from every class: the caller owns and deletes what it gets.
    return Duplicate();
}

BYTE CGoto_type::IsPointOn(const CVector* p, BYTE checkEnds, double tol)
{
    CSegment_type s;
    FillSegment(s);
    return s.IsPointOn(p, checkEnds, tol);
}

BYTE CGoto_type::IsPointOnXY(const CVector* p, BYTE checkEnds, double tol)
{
    CSegment_type s;
    FillSegment(s);
    return s.IsPointOnXY(p, checkEnds, tol);
}

double CGoto_type::GetParameter(const CVector* p)
{
    CSegment_type s;
    FillSegment(s);
    return s.GetParameter(p);
}

void CGoto_type::GetPointAt(double t, CVector* out)
{
    CVector e;
    GetEndPoint(e.x, e.y, e.z);
    // No segment is needed: t is the fraction of the way from start to end.
    LerpPoint(m_Start, e, t, out);
}

void CGoto_type::GetTangentAt(const CVector* p, CVector* out)
{
    CSegment_type s;
    FillSegment(s);
    s.GetTangentAt(p, out);
}

void CGoto_type::GetNormalAt(const CVector* p, CVector* out)
{
    CSegment_type s;
    FillSegment(s);
    s.GetNormalAt(p, out);
}

void CGoto_type::GetStartDirection(double& x, double& y, double& z)
{
    CSegment_type s;
    FillSegment(s);
    s.GetStartDirection(x, y, z);
}

void CGoto_type::GetEndDirection(double& x, double& y, double& z)
{
    CSegment_type s;
    FillSegment(s);
    s.GetEndDirection(x, y, z);
}

void CGoto_type::ProjectPoint(const CVector* p, CVector* out, const CVector* ref, const double* target)
{
    CSegment_type s;
    FillSegment(s);
    s.ProjectPoint(p, out, ref, target);
}

void CGoto_type::ProjectPoint2(const CVector* p, CVector* out)
{
    ProjectPoint(p, out, nullptr, nullptr);
}

void CGoto_type::PerpendicularFoot(CVector, CVector* out)
{
    // The answer is the unset mark in all three coordinates, so a caller has to test it with
    // IsUnsetCoord before using it.
    out->Set(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET);
}

void CGoto_type::NearestPoint(const CVector* p, CVector* out)
{
    CSegment_type s;
    FillSegment(s);
    s.NearestPoint(p, out);
}

void CGoto_type::FarthestPoint(const CVector* p, CVector* out)
{
    CSegment_type s;
    FillSegment(s);
    s.FarthestPoint(p, out);
}

void CGoto_type::FarthestPointFromElem(const CGeometrie* other, CVector* out)
{
    CSegment_type s;
    FillSegment(s);
    s.FarthestPointFromElem(other, out);
}

void CGoto_type::Reverse() {}

void CGoto_type::Extend(BYTE, double) {}

CPolyline_type* CGoto_type::ToPolyline(double)
{
    // Callers have to be ready for null here, as with the flat copy, the projection and the split.
    return nullptr;
}

void CGoto_type::Translate(double dx, double dy, double dz)
{
    if (!IsUnsetCoord(m_Prog.x))
        m_Prog.x += dx;
    if (!IsUnsetCoord(m_Prog.y))
        m_Prog.y += dy;
    if (!IsUnsetCoord(m_Prog.z))
        m_Prog.z += dz;
    m_End = m_End + CVector(dx, dy, dz);
    m_Start = m_Start + CVector(dx, dy, dz);
    // Start and end shift by the same vector, so the length still holds and only the box is
    // dropped.
    m_BoxValid = 0;
}

void CGoto_type::ScaleXYZ(const CVector* factors)
{
    // Copied first, so the factors may even refer to a vector that this call changes.
    const CVector f = *factors;
    ApplyToProgrammed([&f](CVector& p) { p.MulComponents(f); });
    m_End.MulComponents(f);
    m_Start.MulComponents(f);
    InvalidateCaches();
}

void CGoto_type::RotateAxes()
{
    // Points take the vector rotation of the opposite name, and RotateAxesInv mirrors this, so the
    // two calls undo each other. A rotation keeps lengths, hence only the box is dropped.
    m_Prog.RotateAxesInv();
    m_End.RotateAxesInv();
    m_Start.RotateAxesInv();
    m_BoxValid = 0;
}

void CGoto_type::RotateAxesInv()
{
    m_Prog.RotateAxes();
    m_End.RotateAxes();
    m_Start.RotateAxes();
    m_BoxValid = 0;
}

void CGoto_type::MirrorX()
{
    m_BoxValid = 0;
}

bool CGoto_type::GetStartFrame(CVector* origin, CVector* normal)
{
    CSegment_type s(m_Start, m_End);
    return s.GetStartFrame(origin, normal);
}

bool CGoto_type::IsInPlane(const CVector*, const CVector*)
{
    return false;
}

bool CGoto_type::IsFlat()
{
    // Compares the stored points without resolving the end, even during a relink.
    return IsEqual(m_Start.z, m_End.z);
}

bool CGoto_type::IsClosed()
{
    return false;
}

CGeometrie* CGoto_type::DuplicateFlat()
{
    return nullptr;
}

CGeometrie* CGoto_type::ProjectOnPlane(CVector, CVector)
{
    return nullptr;
}

void CGoto_type::ChangeUnits(int fromUnit, int toUnit)
{
    if (fromUnit == toUnit)
        return;
    // The source unit alone picks the direction: from 1 to 0 toMm is true, from 0 to 1 it is
    // false. The target unit only serves to skip a conversion to the same unit.
    const bool toMm = fromUnit != 0;
    ApplyToProgrammed([toMm](CVector& p) { ConvertPointUnits(p, toMm, !toMm); });
    ConvertPointUnits(m_End, toMm, !toMm);
    ConvertPointUnits(m_Start, toMm, !toMm);
    InvalidateCaches();
}

void CGoto_type::CopyFrom(const CGeometrie&) {}

CGeometrie* CGoto_type::SplitAtPoint(const CVector*, double)
{
    return nullptr;
}

double CGoto_type::ComputeLength()
{
    CVector e;
    // Asked for before the flag is set, since resolving a new end drops the cached length.
    GetEndPoint(e.x, e.y, e.z);
    m_Length = m_Start.Dist(e);
    m_LengthValid = 1;
    return m_Length;
}
