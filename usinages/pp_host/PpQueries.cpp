// The members of CPp that answer a post-processor's questions during a run: positions in
// machine coordinates, path elements, operations, tools, feeds, holes, frames, machine.
#include "pp_host/PpInterface.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/strtable.h"
#include "drilling_turning/holes/DrillPhaseInfos.h"
#include "drilling_turning/holes/HolePolar.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "fleetbank/MachineRecords.h"
#include "geometry/Arc_type.h"
#include "geometry/Goto_IJK_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/PolylineIJK_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/OneUsinage.h"
#include "geometry/Predicates.h"
#include "pp_host/MovedArc.h"
#include "pp_host/PpDocument.h"
#include "pp_host/PpRun.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

// The run's unit factor of the current operation (Pp_SetRunUnitFactor).
double g_unitFactor = 1.0;

} // namespace

// The factor turns document lengths into the program's unit where it multiplies (hole approach,
// phase depths) and brings the split tolerance back to document lengths where it divides. It stays
// in force until the next call, so it must be set again whenever the current operation needs
// another one.
void Pp_SetRunUnitFactor(double factor)
{
    g_unitFactor = factor;
}

double Pp_RunUnitFactor()
{
    return g_unitFactor;
}

namespace {

// Handle is a void pointer, so this cast is right only when a CPpDocument* was stored; storing the
// address of the derived document directly could give a wrong base address. The result is null
// when no document is set, and callers test for that.
CPpDocument* DocOf(const CPp& pp)
{
    return static_cast<CPpDocument*>(pp.Handle);
}

// Every value fed to a C-heap array: n doubles, zeroed.
double* AllocDoubles(size_t n)
{
    // The memory comes from calloc because the record's arrays are released with free, not delete.
    // A count of 0 gives null, and the zeroing means that an element left unwritten reads as 0.
    return n ? static_cast<double*>(std::calloc(n, sizeof(double))) : nullptr;
}

// The pointer is taken by reference so that the record's own field becomes null; a second release
// then reaches free with null, which does nothing.
void FreeAndClear(double*& p)
{
    std::free(p);
    p = nullptr;
}

// Two feeds less than 0.01 apart count as one, and the first one met is kept. The comparison is
// with the kept values only: of 1.000, 1.008 and 1.016, the second is dropped but the third is
// kept, being 0.016 from the first.
bool FeedKnown(const std::vector<float>& list, double v)
{
    for (float f : list)
        if (std::fabs(f - v) < 0.01)
            return true;
    return false;
}

// Drops the fraction towards zero: 3.9 gives 3 and -3.9 gives -3. The clamp comes before the cast
// because converting a double outside the range of int is undefined; NaN, the one value unequal to
// itself, gives 0.
void Truncated(int* out, double v)
{
    *out = (v == v) ? static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
}

CPpUsinageList* Pp_OrderList(const CPp& pp)
{
    CPpDocument* doc = DocOf(pp);
    return doc ? &doc->GetMachiningOrder() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- run helpers

COneUsinage* Pp_OutputOperation(const CPp& pp, int n, POSITION* at)
{
    // Counts from the head of the machining order on each call, so the cost grows with n. The null
    // result for a number past the last operation is what ends the open loops over n in
    // IsToolSuppressed and GetGlobalUniqueFeedList. The position is written only on success.
    CPpUsinageList* list = Pp_OrderList(pp);
    if (!list || n < 0)
        return nullptr;
    int index = 0;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        // GetNext moves pos on to the following entry, so the position of this one is kept first
        // for the caller.
        const POSITION here = pos;
        COneUsinage* op = list->GetNext(pos);
        // Skipped entries take no number. With operations in states 0, 1 and 2, number 0 is the
        // first and number 1 is the third.
        if (!op || op->GetState() == 1)
            continue;
        if (index++ == n) {
            if (at)
                *at = here;
            return op;
        }
    }
    return nullptr;
}

// A null operation is accepted, so the result of Pp_OutputOperation can be passed straight in, as
// GetShapeWorkFeed does.
CTool* Pp_OperationTool(const CPp& pp, COneUsinage* op)
{
    CPpDocument* doc = DocOf(pp);
    if (!doc || !op)
        return nullptr;
    return doc->GetToolTable().GetTool(op->GetToolIndex());
}

// A direction goes through the matrix and the work-plane axes like a point, but the program origin
// is not taken off, since a direction has no place. Normalizing last removes a length change that
// the matrix may have brought.
void Pp_LocalDirection(const CPp& pp, CVector d, CVector* out)
{
    d.TransformDir(pp.GlobMat);
    ApplyAxisMode(static_cast<const CReferentiel*>(pp.GlobCurRef), &d);
    d.Normalize();
    *out = d;
}

// ---------------------------------------------------------------- conversions

namespace {

// The program origin as Local2Machine takes it off, and a point through the matrix and the
// frame less that origin: Local2Machine in two steps, for queries of many points.
CVector MachineOrigin(CPp& pp)
{
    const CReferentiel* frame = static_cast<const CReferentiel*>(pp.GlobCurRef);
    CPpDocument* doc = DocOf(pp);
    CVector origin = doc ? doc->GetProgramOrigin() : CVector(0, 0, 0);
    // The program origin is brought into the frame's coordinates only when the frame has an origin
    // number text; with no frame or an empty text it is taken off as the document gives it.
    if (frame && !frame->GetDefinition().m_OrigNumber.GetText().IsEmpty())
        origin.Transform(frame->GetWorldToLocal());
    return origin;
}

// The order matters: matrix first, then the work-plane axes, and the origin last, because the
// origin passed in is already in the resulting coordinates. Loops compute the origin once with
// MachineOrigin and pass it to each call; it must be computed again when the frame or the
// document's origin changes.
CVector ToMachine(const CPp& pp, CVector p, const CVector& origin)
{
    p.Transform(pp.GlobMat);
    ApplyAxisMode(static_cast<const CReferentiel*>(pp.GlobCurRef), &p);
    return p - origin;
}

} // namespace

// The point is passed by value, so out may be the address of the same variable, as in the calls
// Local2Machine(p, &p) further down.
void CPp::Local2Machine(CVector p, CVector* out)
{
    if (!out)
        return;
    *out = ToMachine(*this, p, MachineOrigin(*this));
}

// The result of RotaryAngles is dropped. When the machine has no solution, or no document is set,
// the two angles keep what the caller put there, so the caller should set them before the call.
void CPp::ConvertXyzIjk2XyzA1A2(double x, double y, double z, double i, double j, double k, CVector* out,
                                double* a1, double* a2)
{
    if (out)
        out->Set(x, y, z);
    if (CPpDocument* doc = DocOf(*this))
        doc->RotaryAngles(CVector(x, y, z), CVector(i, j, k), a1, a2);
}

// ---------------------------------------------------------------- elements

namespace {

// The element as a shape, and as a technology record (the only class of type 5), without the
// run-time type search.
CGeometrie* AsShape(CGraphicElem* e) { return e ? e->AsGeometrie() : nullptr; }

// The type is tested before the cast, and null is accepted, so loops can pass each list entry
// directly and skip whatever is not a technology record.
const CTech_infos_type* AsTech(CGraphicElem* e)
{
    return e && e->GetType() == PP_ELEM_TECH ? static_cast<const CTech_infos_type*>(e) : nullptr;
}

} // namespace

CGraphicElem* CPp::Get_Elem_By_Num(unsigned int n)
{
    CPpDocument* doc = DocOf(*this);
    CGrElemTree* list = doc ? doc->GetCurrentPathList() : nullptr;
    if (!list || n >= static_cast<unsigned int>(list->GetCount()))
        return nullptr;
    // Walk from the current element when it is known, else from the head.
    if (!Pos_Path || Elem_Num < 0 || Elem_Num >= list->GetCount())
        return list->GetAt(list->FindIndex(static_cast<int>(n)));
    // Elem_Num and Pos_Path must describe the same element of the current path list, since the
    // walk trusts both. From element 10, asking for 12 takes two steps forward and asking for 9
    // one step back, so queries near the current element stay cheap on long paths.
    POSITION pos = Pos_Path;
    long index = Elem_Num;
    while (pos) {
        if (index == static_cast<long>(n))
            return list->GetAt(pos);
        if (static_cast<long>(n) > index) {
            // GetNext and GetPrev are called only to move pos; the index follows in the same step
            // so that the two stay together.
            list->GetNext(pos);
            ++index;
        } else {
            list->GetPrev(pos);
            --index;
        }
    }
    return nullptr;
}

namespace {

} // namespace

// On a false result the radius is left untouched and the caller must move a copy of the arc.
// Example: points (5,0), (0,5), (-5,0) under a matrix that doubles lengths become (10,0), (0,10),
// (-10,0); their centre is (0,0) and the radius 10.
bool PpMovedArcRadius(const CArc_type& arc, const CMatrix44& m, double* radius)
{
    // A copy moved by m takes its centre from its three moved points when they have one: the
    // radius is the moved start's distance to it. Full circles keep a centre of their own.
    if (arc.IsFullCircle())
        return false;
    CVector s, mid, e;
    // The cast is there only to call the point getters, which are not const.
    CArc_type& a = const_cast<CArc_type&>(arc);
    a.GetStartPoint(s.x, s.y, s.z);
    a.GetMiddlePoint(mid.x, mid.y, mid.z);
    a.GetEndPoint(e.x, e.y, e.z);
    s.Transform(m);
    mid.Transform(m);
    e.Transform(m);
    CVector c;
    // A centre with an infinite or NaN coordinate is refused as well as a failed computation, so
    // that such a value cannot reach the record as a radius.
    if (!CircleCentre3P(s, mid, e, &c) || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
        return false;
    *radius = s.Dist(c);
    return true;
}

namespace {

// The arc part of a record: centre, radius with the given sign, angles and sweep.
void FillArcArea(CPp& pp, CArc_type* arc, bool signOfElement, PP_Mivo_ELEMENT_INFOS* rec)
{
    double r = 0.0;
    // The short way returns a positive radius with no sign of its own, so it serves only when the
    // sign comes from the element. When the sign must come from the moved arc, as for the part
    // profile, the copy below is needed.
    if (signOfElement && PpMovedArcRadius(*arc, pp.GlobMat, &r)) {
        rec->Arc.Radius = arc->GetRadius() < 0.0 ? -r : r;
    } else {
        // Update must follow Transform before the radius is read, because the radius wanted is
        // that of the moved points.
        CArc_type moved;
        moved.Copy(*arc);
        moved.Transform(pp.GlobMat);
        moved.Update();
        r = std::fabs(moved.GetRadius());
        const double signSource = signOfElement ? arc->GetRadius() : moved.GetRadius();
        rec->Arc.Radius = signSource < 0.0 ? -r : r;
    }
    CVector c;
    arc->GetCenter(c.x, c.y, c.z);
    CVector centre;
    // The centre needs the full conversion, frame and origin included, because the two angles
    // below compare it with the record's ends, which are in machine coordinates.
    pp.Local2Machine(c, &centre);
    rec->Arc.Center_X = centre.x;
    rec->Arc.Center_Y = centre.y;
    rec->Arc.Center_Z = centre.z;
    // The record's start and end must be filled already, so FillEnds runs before this function in
    // both callers.
    rec->Arc.Start_Angle = AngleXY2P(centre.x, centre.y, rec->Start_X, rec->Start_Y);
    rec->Arc.End_Angle = AngleXY2P(centre.x, centre.y, rec->End_X, rec->End_Y);
    // The sweep is read from the element as stored, not worked out from the two angles, which
    // could not tell a full circle from an empty arc.
    rec->Arc.Sweep = arc->GetSweepAngle();
    rec->Type = PP_ELEM_ARC;
}

// The turn a spline of a circular or helical definition sweeps about its centre, seen from +Z
// in its sense: 1 a full turn, 2 a half, 3 a quarter, 0 another sweep or another kind.
// The points of a circular definition from its start to its end about its centre, turning by
// its sense, its radius and height changing evenly with the angle: 'count' of them, or with the
// chord tolerance when count is 0. A definition whose ends meet is a full turn.
void HelixPoints(CSpline_type& spline, int count, double tolerance, std::vector<CVector>& out)
{
    const CVector c = spline.GetSpecialPoint();
    const CVector s = Elem_StartPoint(spline), e = Elem_EndPoint(spline);
    // The sense multiplies each angle difference, so that the sweep below is a positive amount in
    // either direction of turning.
    const double sense = spline.GetSense() < 0 ? -1.0 : 1.0;
    const double a0 = std::atan2(s.y - c.y, s.x - c.x), a1 = std::atan2(e.y - c.y, e.x - c.x);
    double sweep = 2 * M_PI;
    // Only X and Y are compared. A helix that ends right above its start is therefore one full
    // turn, with the height difference spread over it.
    if (std::hypot(e.x - s.x, e.y - s.y) >= GEOM_TOL) {
        sweep = (a1 - a0) * sense;
        // Brings the sweep into the range above 0 and up to a full turn. From 350 to 10 degrees
        // with positive sense the difference is -340, which becomes 20; with negative sense it is
        // 340 and stays so.
        while (sweep <= 0)
            sweep += 2 * M_PI;
        while (sweep > 2 * M_PI)
            sweep -= 2 * M_PI;
    }
    const double r0 = std::hypot(s.x - c.x, s.y - c.y), r1 = std::hypot(e.x - c.x, e.y - c.y);
    // The larger of the two radii sets the step, since the chord error grows with the radius;
    // GEOM_TOL keeps the divisor above zero when both ends lie on the centre.
    if (count < 2) {
        const double r = std::max(std::max(r0, r1), GEOM_TOL);
        // This is the angle whose chord stays within the tolerance of the arc. With radius 10 and
        // tolerance 0.01 it is about 0.0895 radians, so a full turn takes 71 chords and 72 points.
        // A tolerance as large as the radius falls back to quarter turns.
        const double step = tolerance < r ? 2 * std::acos(1 - tolerance / r) : M_PI / 2;
        // The small subtraction keeps a quotient that is a whole number but for rounding from
        // gaining one more chord: a full turn in quarter-turn steps gives 4 chords and 5 points.
        count = static_cast<int>(std::ceil(sweep / step - 1e-9)) + 1;
        // At least two points are needed for the division by count - 1 below, and the upper bound
        // limits the memory that a tiny tolerance can ask for.
        count = std::clamp(count, 2, 1000000);
    }
    out.clear();
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The ends are copied rather than computed, so that rounding in the sine and cosine opens
        // no gap to the neighbouring elements.
        if (i == 0 || i + 1 == count) {
            out.push_back(i == 0 ? s : e);
            continue;
        }
        const double t = static_cast<double>(i) / (count - 1);
        // With unequal end radii the curve is a spiral. For radii 10 and 14 and five points, the
        // second one has t = 0.25 and radius 11.
        const double a = a0 + sense * sweep * t, r = r0 + (r1 - r0) * t;
        out.emplace_back(c.x + r * std::cos(a), c.y + r * std::sin(a), s.z + (e.z - s.z) * t);
    }
}

// Finds the sweep as HelixPoints does, but from the ends taken relative to the centre. From 90 to
// 180 degrees the code is 3 with positive sense; with negative sense the sweep is 270 degrees and
// the code 0.
int SplineTurnCode(CSpline_type& spline)
{
    if (spline.GetKind() != SPLINE_KIND_ARC)
        return 0;
    const CVector c = spline.GetSpecialPoint();
    const CVector s = Elem_StartPoint(spline) - c, e = Elem_EndPoint(spline) - c;
    double sweep = 2 * M_PI;
    if (std::hypot(e.x - s.x, e.y - s.y) >= GEOM_TOL) {
        sweep = std::atan2(e.y, e.x) - std::atan2(s.y, s.x);
        if (spline.GetSense() < 0)
            sweep = -sweep;
        while (sweep <= 0)
            sweep += 2 * M_PI;
        while (sweep > 2 * M_PI)
            sweep -= 2 * M_PI;
    }
    // The tolerance is in radians, about 0.006 degrees, so only sweeps that are a quarter, half or
    // full turn but for rounding get a code.
    const double tol = 1e-4;
    if (std::fabs(sweep - M_PI / 2) < tol)
        return 3;
    if (std::fabs(sweep - M_PI) < tol)
        return 2;
    if (std::fabs(sweep - 2 * M_PI) < tol)
        return 1;
    return 0;
}

// Sets the record up as a segment, and the caller overwrites the type for other shapes. The point
// arrays are set to null without being released, so arrays left from an earlier use of the record
// must be freed before it is filled again.
void FillEnds(CPp& pp, CGeometrie* g, PP_Mivo_ELEMENT_INFOS* rec)
{
    rec->Point_Count = 0;
    rec->X = rec->Y = rec->Z = nullptr;
    // Worked out once for both ends, which are then converted by the same origin.
    const CVector origin = MachineOrigin(pp);
    CVector p = ToMachine(pp, Elem_StartPoint(*g), origin);
    rec->Start_X = p.x;
    rec->Start_Y = p.y;
    rec->Start_Z = p.z;
    p = ToMachine(pp, Elem_EndPoint(*g), origin);
    rec->End_X = p.x;
    rec->End_Y = p.y;
    rec->End_Z = p.z;
    rec->Length = g->GetLength();
    rec->Type = PP_ELEM_SEGMENT;
}

} // namespace

BYTE CPp::Get_Elem(unsigned int n, PP_Mivo_ELEMENT_INFOS* rec)
{
    if (!DocOf(*this) || !rec)
        return 1;
    CGeometrie* g = AsShape(Get_Elem_By_Num(n));
    if (!g)
        return 1;
    FillEnds(*this, g, rec);
    const CVector sd = Elem_StartDirection(*g), ed = Elem_EndDirection(*g);
    rec->Start_Dir_X = sd.x;
    rec->Start_Dir_Y = sd.y;
    rec->Start_Dir_Z = sd.z;
    rec->End_Dir_X = ed.x;
    rec->End_Dir_Y = ed.y;
    rec->End_Dir_Z = ed.z;
    // A type without a case here keeps the segment type that FillEnds set. Elem_Compute_Points
    // relies on the same rule when it checks the record, so a new case must be added in both
    // places.
    switch (g->GetType()) {
    case PP_ELEM_ARC:
        FillArcArea(*this, static_cast<CArc_type*>(g), true, rec);
        break;
    case PP_ELEM_MOVE:
    case PP_ELEM_MOVE_IJK: {
        const CGoto_type* move = static_cast<const CGoto_type*>(g);
        rec->Move.Move_Kind = move->GetMoveType();
        rec->Move.Feed = move->GetSpeed();
        rec->Type = static_cast<char>(g->GetType());
        break;
    }
    case PP_ELEM_POLYLINE:
        // Only the count is given at this stage; the coordinates are written by
        // Elem_Compute_Points.
        rec->Point_Count = static_cast<CPolyline_type*>(g)->GetCount();
        rec->Type = PP_ELEM_POLYLINE;
        break;
    case PP_ELEM_POLYLINE_IJK: {
        const CPolylineIJK_type* poly = static_cast<const CPolylineIJK_type*>(g);
        // The two-point form reports 2 whatever the element stores, which agrees with the points
        // Elem_Compute_Points delivers for it when m is 0.
        rec->Point_Count = poly->GetInterpolation() == 1 ? 2 : poly->GetCount();
        rec->PolyIJK.Mode = poly->GetInterpolation();
        rec->Type = PP_ELEM_POLYLINE_IJK;
        break;
    }
    case PP_ELEM_TECH: {
        const CTech_infos_type* tech = static_cast<const CTech_infos_type*>(g);
        rec->Tech.Kind = tech->GetKind();
        rec->Tech.Value = tech->GetValue();
        // A longer text is cut: the record holds 255 characters and the terminating zero.
        const CString& text = tech->GetText();
        const size_t len = std::min<size_t>(static_cast<size_t>(text.GetLength()), PP_TECH_TEXT_SIZE - 1);
        std::memcpy(rec->Tech.Text, text.GetString(), len);
        rec->Tech.Text[len] = 0;
        // In a rotary-table record the position holds angles, which GetRotAngles reads in radians,
        // so it must not go through the point conversion. The other kinds hold a real point.
        CVector p = tech->GetPosition();
        if (tech->GetKind() != TECH_ROT_TABLES)
            Local2Machine(p, &p);
        rec->Tech.Point_X = p.x;
        rec->Tech.Point_Y = p.y;
        rec->Tech.Point_Z = p.z;
        rec->Type = PP_ELEM_TECH;
        break;
    }
    case PP_ELEM_SPLINE: {
        CSpline_type* spline = static_cast<CSpline_type*>(g);
        PP_Mivo_SPLINE_AREA& a = rec->Spline;
        const int poles = spline->GetPoleCount();
        a.Spline_Kind = static_cast<char>(spline->GetKind());
        a.Degree = static_cast<char>(spline->GetDegree());
        a.Pole_Count = poles;
        // A spline has degree + 1 more knots than control points: 4 points of degree 3 need 8
        // knots.
        a.Knot_Count = poles + spline->GetDegree() + 1;
        a.Knots = AllocDoubles(static_cast<size_t>(a.Knot_Count));
        const std::vector<double>& knots = spline->GetKnots();
        // Stops at the shorter of the two lengths. Knots that the spline does not supply stay 0
        // from the allocation.
        for (size_t i = 0; a.Knots && i < knots.size() && i < static_cast<size_t>(a.Knot_Count); ++i)
            a.Knots[i] = knots[i];
        a.X = AllocDoubles(static_cast<size_t>(poles));
        a.Y = AllocDoubles(static_cast<size_t>(poles));
        a.Z = AllocDoubles(static_cast<size_t>(poles));
        a.W = AllocDoubles(static_cast<size_t>(poles));
        // If one of the four allocations fails, no control point is written, so a caller must test
        // the pointers before it reads Pole_Count values.
        for (int i = 0; i < poles && a.X && a.Y && a.Z && a.W; ++i) {
            const C4dVector* pole = spline->GetPole(i);
            CVector p;
            Local2Machine(CVector(pole->x, pole->y, pole->z), &p);
            a.X[i] = p.x;
            a.Y[i] = p.y;
            a.Z[i] = p.z;
            // The weight is not a coordinate and is copied as stored.
            a.W[i] = pole->w;
        }
        CVector ref;
        Local2Machine(spline->GetSpecialPoint(), &ref);
        a.Ref_X = ref.x;
        a.Ref_Y = ref.y;
        a.Flag = spline->GetSense();
        a.Param_1 = spline->GetStartParam();
        a.Param_2 = spline->GetEndParam();
        a.Turn_Code = SplineTurnCode(*spline);
        rec->Type = PP_ELEM_SPLINE;
        break;
    }
    default:
        break;
    }
    return 0;
}

void CPp::Elem_Compute_Points(unsigned int n, PP_Mivo_ELEMENT_INFOS* rec, unsigned int m)
{
    if (!rec || !DocOf(*this) || !Usi)
        return;
    CGeometrie* g = AsShape(Get_Elem_By_Num(n));
    if (!g)
        return;
    // Fewer than 3 points would describe no curve, so 0, 1 and 2 all ask for a default count. The
    // IJK polyline below also tells 0 from the other two.
    const bool byDefault = m < 3;
    // Kept between calls to save their allocations.
    static std::vector<CVector> points;
    static std::vector<CVector> axes;
    // The two lists are static and shared by all calls, so calls must not overlap. Clearing them
    // keeps their memory but drops the points of the previous element.
    points.clear();
    axes.clear();
    // Takes over an array that GetPoints allocated: its points are copied into the kept list and
    // the array is freed here, whether or not it held points.
    auto take = [&](CVector* array, int count) {
        if (array)
            points.assign(array, array + std::max(count, 0));
        std::free(array);
    };
    // The record must be the one Get_Elem filled for this element.
    const int type = g->GetType();
    // Element types outside this list were reported by Get_Elem as segments, so a segment record
    // is the one expected for them.
    const bool known = type == PP_ELEM_ARC || type == PP_ELEM_POLYLINE || type == PP_ELEM_TECH ||
                       type == PP_ELEM_MOVE || type == PP_ELEM_SPLINE || type == PP_ELEM_POLYLINE_IJK ||
                       type == PP_ELEM_MOVE_IJK;
    if (rec->Type != (known ? type : PP_ELEM_SEGMENT)) {
        rec->Point_Count = 0;
        return;
    }
    // Segments and moves start from the record's ends, which Get_Elem has already converted. The
    // flag keeps the loop at the end from applying the matrix, frame and origin a second time.
    bool machine = false;  // points already in machine coordinates
    switch (rec->Type) {
    case PP_ELEM_SEGMENT:
    case PP_ELEM_MOVE: {
        const unsigned int count = byDefault ? 2 : m;
        const CVector a(rec->Start_X, rec->Start_Y, rec->Start_Z), b(rec->End_X, rec->End_Y, rec->End_Z);
        // The last point is the end itself, not a computed one. With 5 points the second lies a
        // quarter of the way along.
        for (unsigned int i = 0; i < count; ++i)
            points.push_back(i + 1 == count ? b : a + (b - a) * (static_cast<double>(i) / (count - 1)));
        machine = true;
        break;
    }
    case PP_ELEM_ARC: {
        CArc_type* arc = static_cast<CArc_type*>(g);
        // The chord tolerance (at least GEOM_TOL) is the program's: in the document's lengths it
        // is that over the unit factor.
        int count = static_cast<int>(m);
        if (byDefault) {
            // Example: a tolerance of 0.0254 in the program's unit and a unit factor of 25.4 give
            // 0.001 in the document's lengths, which are those of the arc.
            const unsigned steps = arc->StepCount(std::max(Split_Tolerance, GEOM_TOL) / g_unitFactor);
            count = steps > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(steps);
        }
        // The points GetPoints would give, into the kept list.
        if (count >= 1) {
            points.resize(static_cast<size_t>(count));
            arc->FillPoints(points.data(), static_cast<unsigned>(count));
        }
        break;
    }
    case PP_ELEM_POLYLINE: {
        CPolyline_type* poly = static_cast<CPolyline_type*>(g);
        // When the count asked equals the polyline's own, its stored vertices are taken as they
        // are. Another count goes through GetPoints, which is asked for that many points.
        const int count = (byDefault || m == poly->GetCount()) ? static_cast<int>(poly->GetCount()) : static_cast<int>(m);
        if (count == static_cast<int>(poly->GetCount())) {
            points.assign(poly->GetPointArray(), poly->GetPointArray() + count);
        } else {
            CVector* array = nullptr;
            poly->GetPoints(count, &array);
            take(array, count);
        }
        break;
    }
    case PP_ELEM_SPLINE: {
        CSpline_type* spline = static_cast<CSpline_type*>(g);
        if (spline->GetKind() == SPLINE_KIND_ARC) {
            // A circular definition: points on the true arc or helix (the rational quadratic
            // shares its ends, not its heights between them).
            HelixPoints(*spline, byDefault ? 0 : static_cast<int>(m), std::max(Split_Tolerance, GEOM_TOL) / g_unitFactor, points);
            break;
        }
        CVector* array = nullptr;
        int count = static_cast<int>(m);
        if (byDefault)
            spline->GetPoints(&array, &count, std::max(Split_Tolerance, GEOM_TOL) / g_unitFactor);
        else
            spline->GetPoints(count, &array);
        take(array, count);
        break;
    }
    case PP_ELEM_POLYLINE_IJK: {
        CPolylineIJK_type* poly = static_cast<CPolylineIJK_type*>(g);
        const unsigned int own = poly->GetCount();
        int count = static_cast<int>(own);
        // A count of 3 or more is followed when it differs from the element's own. Otherwise the
        // stored points are used, except that m = 0 on the two-point form gives just 2.
        if (m >= 3 && m != own)
            count = static_cast<int>(m);
        else if (m == 0 && poly->GetInterpolation() == 1)
            count = 2;
        CVector* p = nullptr;
        CVector* a = nullptr;
        poly->GetPoints(count, &p, &a);
        if (p && a) {
            points.assign(p, p + count);
            axes.assign(a, a + count);
        }
        // Freed outside the test above, so that an array that came without its partner is released
        // too.
        std::free(p);
        std::free(a);
        break;
    }
    case PP_ELEM_MOVE_IJK: {
        CGoto_IJK_type* move = static_cast<CGoto_IJK_type*>(g);
        const unsigned int count = byDefault ? 2 : m;
        // The first point and axis are the stored start, the last come from ComputePosition and
        // those between from Interpolate, each point being added with its axis so that both lists
        // stay in step.
        for (unsigned int i = 0; i < count; ++i) {
            CVector p, a;
            if (i == 0) {
                p = move->GetStart();
                a = move->GetStartAxis();
            } else if (i + 1 == count) {
                move->ComputePosition(p.x, p.y, p.z, &a);
            } else {
                move->Interpolate(static_cast<double>(i) / (count - 1), &p, &a);
            }
            points.push_back(p);
            axes.push_back(a);
        }
        break;
    }
    // Technology records end here: they pass the type check but have no points to give.
    default:
        rec->Point_Count = 0;
        return;
    }

    const size_t count = points.size();
    rec->Point_Count = static_cast<unsigned int>(count);
    rec->X = AllocDoubles(count);
    rec->Y = AllocDoubles(count);
    rec->Z = AllocDoubles(count);
    // These addresses let one loop fill the axes of either union area. A null first entry means
    // that the element type has no axes.
    double** axisArrays[3] = {nullptr, nullptr, nullptr};
    if (rec->Type == PP_ELEM_POLYLINE_IJK) {
        axisArrays[0] = &rec->PolyIJK.I;
        axisArrays[1] = &rec->PolyIJK.J;
        axisArrays[2] = &rec->PolyIJK.K;
    } else if (rec->Type == PP_ELEM_MOVE_IJK) {
        axisArrays[0] = &rec->MoveIJK.I;
        axisArrays[1] = &rec->MoveIJK.J;
        axisArrays[2] = &rec->MoveIJK.K;
    }
    if (axisArrays[0])
        for (double** a : axisArrays)
            *a = AllocDoubles(count);
    // Point_Count was set before this test on purpose: Free_Elem_Points does nothing when the
    // count is 0, and the arrays that were allocated would otherwise be lost.
    if (count && (!rec->X || !rec->Y || !rec->Z)) {
        Free_Elem_Points(rec);
        return;
    }
    const CVector origin = machine ? CVector(0, 0, 0) : MachineOrigin(*this);
    for (size_t i = 0; i < count; ++i) {
        CVector p = points[i];
        if (!machine)
            p = ToMachine(*this, p, origin);
        rec->X[i] = p.x;
        rec->Y[i] = p.y;
        rec->Z[i] = p.z;
        // Axes are written only when all three arrays exist. If one of them could not be
        // allocated, the points are still delivered.
        if (axisArrays[0] && i < axes.size() && *axisArrays[0] && *axisArrays[1] && *axisArrays[2]) {
            // Tool axes are directions: the matrix's rotation and the work-plane axes only.
            CVector d;
            Pp_LocalDirection(*this, axes[i], &d);
            (*axisArrays[0])[i] = d.x;
            (*axisArrays[1])[i] = d.y;
            (*axisArrays[2])[i] = d.z;
        }
    }
}

// The count is the guard, and it is cleared first, so a second call does nothing. Type chooses
// which union area holds the axis arrays, so it must not have been changed since the record was
// filled.
void CPp::Free_Elem_Points(PP_Mivo_ELEMENT_INFOS* rec)
{
    if (!rec || rec->Point_Count == 0)
        return;
    rec->Point_Count = 0;
    FreeAndClear(rec->X);
    FreeAndClear(rec->Y);
    FreeAndClear(rec->Z);
    if (rec->Type == PP_ELEM_POLYLINE_IJK) {
        FreeAndClear(rec->PolyIJK.I);
        FreeAndClear(rec->PolyIJK.J);
        FreeAndClear(rec->PolyIJK.K);
    } else if (rec->Type == PP_ELEM_MOVE_IJK) {
        FreeAndClear(rec->MoveIJK.I);
        FreeAndClear(rec->MoveIJK.J);
        FreeAndClear(rec->MoveIJK.K);
    }
}

// Releases only the control points, weights and knots of a spline record. Computed points belong
// to Free_Elem_Points, so a spline whose points were computed needs both calls. Pole_Count and
// Knot_Count keep their values although the arrays are gone.
void CPp::Free_Elem(PP_Mivo_ELEMENT_INFOS* rec)
{
    if (!rec || rec->Type != PP_ELEM_SPLINE)
        return;
    FreeAndClear(rec->Spline.X);
    FreeAndClear(rec->Spline.Y);
    FreeAndClear(rec->Spline.Z);
    FreeAndClear(rec->Spline.W);
    FreeAndClear(rec->Spline.Knots);
}

unsigned int CPp::Get_Part_Profile_Count()
{
    const COneUsinage* op = static_cast<const COneUsinage*>(Usi);
    if (!DocOf(*this) || !op || !op->partProfilePath)
        return 0;
    return static_cast<unsigned int>(op->partProfilePath->GetCount());
}

BYTE CPp::Get_Part_Profile_Elem(unsigned int n, PP_Mivo_ELEMENT_INFOS* rec)
{
    if (n >= Get_Part_Profile_Count() || !rec)
        return 0;
    CGrElemTree* list = static_cast<const COneUsinage*>(Usi)->partProfilePath;
    CGeometrie* g = AsShape(list->GetAt(list->FindIndex(static_cast<int>(n))));
    if (!g)
        return 0;
    FillEnds(*this, g, rec);
    // Elements other than arcs stay in the record as segments, with their two ends and length. The
    // false argument gives the radius the sign of the moved arc, where Get_Elem uses the sign of
    // the element itself.
    if (g->GetType() == PP_ELEM_ARC)
        FillArcArea(*this, static_cast<CArc_type*>(g), false, rec);
    return 0;
}

// ---------------------------------------------------------------- operations

BYTE CPp::Get_Shape(int n, PP_Mivo_SHAPE_INFOS* rec)
{
    COneUsinage* op = Pp_OutputOperation(*this, n, nullptr);
    if (!op || !rec)
        return 0;
    rec->State = op->GetState();
    op->GetTreeInfo(rec);
    // The kind is known only after GetTreeInfo. The test must stand before the two writes, because
    // the hole areas share their memory with those of the other kinds and would overwrite them.
    if (rec->Kind == 3) {
        rec->Holes.Drill_Cycle = op->GetHoleSet() ? 1 : 0;
        rec->Drill.Approach_Distance *= g_unitFactor;  // in the program's unit, as the holes
    }
    CVector ref(rec->Ref_X, rec->Ref_Y, rec->Ref_Z);
    // Only the matrix is applied here, not the frame's axes or the origin, so this point is not
    // directly comparable with the positions that Local2Machine gives.
    ref.Transform(GlobMat);
    rec->Ref_X = ref.x;
    rec->Ref_Y = ref.y;
    rec->Ref_Z = ref.z;
    return 1;
}

void CPp::Get_Min_Max(double& xMin, double& yMin, double& zMin, double& xMax, double& yMax, double& zMax)
{
    // The box starts inside out, so the first real corner replaces every bound. When no operation
    // contributes, the caller receives it so, with each minimum above its maximum, and can tell by
    // that.
    CVector lo(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), hi(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    if (CPpDocument* doc = DocOf(*this)) {
        // Goes through the full list of operations rather than the machining order, and counts
        // only those in state 0; a partially displayed one (state 2) is left out.
        CPpUsinageList& list = doc->GetUsinageList();
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            COneUsinage* op = list.GetNext(pos);
            CDefUsiList* definitions = op ? op->GetDefUsiList() : nullptr;
            if (!op || op->GetState() != 0 || !definitions || definitions->IsEmpty())
                continue;
            CVector a(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), b(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
            op->ComputeBox(&a, &b);
            // An operation without an element keeps the unset box, which a frame's transform
            // would turn into a huge one.
            if (!(a.x <= b.x && a.y <= b.y && a.z <= b.z))
                continue;
            Local2Machine(a, &a);
            Local2Machine(b, &b);
            // Both corners are compared with both bounds because the conversion can swap them: an
            // X range of 0 to 10 turned by 180 degrees about Z gives 0 and -10.
            for (const CVector& c : {a, b}) {
                lo.Set(std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z));
                hi.Set(std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z));
            }
        }
        if (lo.x < GEOM_UNSET) {
            lo.Transform(GlobMat);
            hi.Transform(GlobMat);
        }
    }
    xMin = lo.x;
    yMin = lo.y;
    zMin = lo.z;
    xMax = hi.x;
    yMax = hi.y;
    zMax = hi.z;
}

namespace {

// The first rotary-table record of each operation's path, found once an operation while a run
// lives (every tool change asks it of all the operations before the current one).
std::unordered_map<const COneUsinage*, const CTech_infos_type*>* g_firstRotTables = nullptr;

// A null answer is stored too, so a path without such a record is searched once only. The map
// keeps pointers into the paths, so the paths must not change while a PpRotTablesScope lives.
// Without a scope each call searches again.
const CTech_infos_type* FirstRotTables(const COneUsinage* op)
{
    if (g_firstRotTables) {
        const auto known = g_firstRotTables->find(op);
        if (known != g_firstRotTables->end())
            return known->second;
    }
    const CTech_infos_type* found = nullptr;
    CGrElemTree* path = op ? op->path : nullptr;
    for (POSITION e = path ? path->GetHeadPosition() : nullptr; e && !found;) {
        const CTech_infos_type* tech = AsTech(path->GetNext(e));
        if (tech && tech->GetKind() == TECH_ROT_TABLES)
            found = tech;
    }
    if (g_firstRotTables)
        g_firstRotTables->emplace(op, found);
    return found;
}

} // namespace

// Scopes do not stack: a second one drops the map of the first, and the end of either removes the
// map in use. Later lookups then search the paths directly and give the same answers, only more
// slowly.
PpRotTablesScope::PpRotTablesScope()
{
    delete g_firstRotTables;
    g_firstRotTables = new std::unordered_map<const COneUsinage*, const CTech_infos_type*>;
}

PpRotTablesScope::~PpRotTablesScope()
{
    delete g_firstRotTables;
    g_firstRotTables = nullptr;
}

BYTE CPp::GetRotAngles(int n, double* value, double* x, double* y, double* z)
{
    // The outputs are zeroed first, so a run without a rotary-table record reports 0 degrees
    // instead of old values.
    for (double* out : {value, x, y, z})
        if (out)
            *out = 0.0;
    POSITION pos = nullptr;
    if (!Pp_OutputOperation(*this, n, &pos))
        return 0;
    CPpUsinageList* list = Pp_OrderList(*this);
    // Goes back from operation n itself, and the first entry whose path has a record decides. If
    // only operations 0 and 2 have one, asking for 4 answers from 2.
    while (pos) {
        const CTech_infos_type* tech = FirstRotTables(list->GetPrev(pos));
        if (!tech)
            continue;
        const CVector& p = tech->GetPosition();
        if (value)
            *value = RadToDeg(tech->GetValue());
        if (x)
            *x = RadToDeg(p.x);
        if (y)
            *y = RadToDeg(p.y);
        if (z)
            *z = RadToDeg(p.z);
        return 1;
    }
    // Reaching the head without a record still counts as an answer, with all angles 0. The result
    // 0 is kept for an operation that does not exist.
    return 1;
}

// ---------------------------------------------------------------- tools

namespace {

// The fields that both tool queries fill alike.
void FillToolCommon(const CTool& tool, PP_Mivo_TOOL_INFOS* rec)
{
    rec->len = tool.length.GetValue();
    rec->side_retract = tool.retract_value.GetValue();
    rec->orient_angle = tool.orient_angle.GetValue();
    rec->spindle_speed = tool.cut_conditions.spindle.GetValue();
    // For these two tool types the end length field holds the thread pitch; for the others it is a
    // length of another kind and must not be passed on as a pitch.
    rec->pasdufilet = (tool.type == 5 || tool.type == 8) ? tool.end_length.GetValue() : 0.0;
    // These numbers are held as doubles but reported as integers: a stored 12.7 comes out as 12.
    Truncated(&rec->cor_rad_nb, tool.cor_radius.GetValue());
    Truncated(&rec->pocket_number, tool.poc_num.GetValue());
    rec->description = tool.description;
    rec->type = tool.type;
    rec->coolant_type = tool.cut_conditions.coolant;
    rec->family = tool.Family;
    rec->sens = tool.cut_conditions.sens;
}

} // namespace

BYTE CPp::Get_Tool(int n, PP_Mivo_TOOL_INFOS* rec)
{
    COneUsinage* op = Pp_OutputOperation(*this, n, nullptr);
    if (!op || !rec)
        return 1;
    const CTool* tool = Pp_OperationTool(*this, op);
    if (!tool)
        return 0;
    Tool_RegisterStrings();
    FillToolCommon(*tool, rec);
    rec->cor_len_nb = tool->cor_length.GetValue();
    rec->diameter = tool->Family == TOOL_FAMILY_TURN ? 2.0 * tool->diameter.GetValue() : tool->diameter.GetValue();
    rec->number = op->GetToolIndex();
    rec->orientation_type = tool->orient_type;
    rec->broche_fixe = static_cast<char>(tool->br_fixe);
    rec->feed_units = tool->cut_conditions.units;
    Tool_Type_Name(rec->string_type, *tool);
    return 0;
}

BYTE CPp::Get_Tool_By_Tool_Number(int n, PP_Mivo_TOOL_INFOS* rec)
{
    CPpDocument* doc = DocOf(*this);
    if (!doc || !rec || n < 0)
        return 1;
    CToolListPage& table = doc->GetToolTable();
    int used = 0;
    for (int i = 0; i < table.GetCount(); ++i) {
        if (IsToolSuppressed(i))
            continue;
        // Numbers only the tools that an output operation uses. If the tool at index 1 of the
        // table is unused, n = 1 gives the tool at index 2.
        if (used++ != n)
            continue;
        const CTool* tool = table.GetTool(i);
        Tool_RegisterStrings();
        FillToolCommon(*tool, rec);
        // This query differs from Get_Tool in three fields: the length corrector loses its
        // fraction, the diameter is as stored for turning tools too, and the number is the n asked
        // for, not the index in the table.
        rec->cor_len_nb = std::trunc(tool->cor_length.GetValue());
        rec->diameter = tool->diameter.GetValue();
        rec->number = n;
        // A type read from a file may be anything: no message beyond the type strings.
        rec->string_type = tool->type >= 0 && tool->type < 100 ? LoadString(IDS_TOOL_TYPE_FIRST + tool->type) : CString();
        return 0;
    }
    return 1;
}

BYTE CPp::Get_Tool_Number(int n, unsigned int* toolIndex)
{
    COneUsinage* op = Pp_OutputOperation(*this, n, nullptr);
    if (!op)
        return 1;
    // An operation whose tool index is -1 gives the largest unsigned value here, so a caller
    // should compare with -1 cast to unsigned.
    if (toolIndex)
        *toolIndex = static_cast<unsigned int>(op->GetToolIndex());
    return 0;
}

BYTE CPp::Get_NextTool_Number(int n, unsigned int* toolIndex)
{
    CPpUsinageList* list = Pp_OrderList(*this);
    if (!list || list->IsEmpty())
        return 1;
    POSITION pos = nullptr;
    if (Pp_OutputOperation(*this, n, &pos)) {
        // Steps over operation n itself, so that its own tool is not taken for the next one.
        list->GetNext(pos);
        while (pos) {
            const COneUsinage* op = list->GetNext(pos);
            if (op && op->GetState() != 1 && op->GetToolIndex() != -1) {
                if (toolIndex)
                    *toolIndex = static_cast<unsigned int>(op->GetToolIndex());
                return 0;
            }
        }
    }
    // With no later tool, or no operation n, the tool index of the last entry in the order is
    // returned, still with result 0. For tools 3, -1 and 5, both the first and the last operation
    // give 5.
    const COneUsinage* last = list->GetTail();
    if (toolIndex)
        *toolIndex = static_cast<unsigned int>(last ? last->GetToolIndex() : -1);
    return 0;
}

// A tool is suppressed when no output operation uses it. Each call goes through the operations
// until one matches, and the null past the last one ends the loop.
bool CPp::IsToolSuppressed(int toolIndex)
{
    for (int n = 0;; ++n) {
        const COneUsinage* op = Pp_OutputOperation(*this, n, nullptr);
        if (!op)
            return true;
        if (op->GetToolIndex() == toolIndex)
            return false;
    }
}

// ---------------------------------------------------------------- feeds and spindle

BYTE CPp::GetShapeWorkFeed(int n, float* feed)
{
    const CTool* tool = Pp_OperationTool(*this, Pp_OutputOperation(*this, n, nullptr));
    if (feed)
        *feed = tool ? static_cast<float>(tool->cut_conditions.feed_values[FEED_WORK]) : 0.0f;
    // Here 1 means that a tool was found, the opposite of Get_Tool, where 1 means that there is no
    // such operation.
    return tool ? 1 : 0;
}

BYTE CPp::GetCycleFeedList(int n, float** feeds, int* count)
{
    // Cleared before anything can fail, so the caller may free the pointer whatever the result.
    if (feeds)
        *feeds = nullptr;
    if (count)
        *count = 0;
    COneUsinage* op = Pp_OutputOperation(*this, n, nullptr);
    if (!op)
        return 0;
    const CTool* tool = Pp_OperationTool(*this, op);
    // Feeds per minute of a hole machining become feeds per revolution; a spindle speed of
    // 0 leaves the feed as it is.
    const double perRevolution = (op->GetKind() == KIND_HOLES && tool && tool->cut_conditions.units == 0 &&
                                  std::fabs(tool->cut_conditions.spindle.GetValue()) >= 0.0005)
                                     ? tool->cut_conditions.spindle.GetValue()
                                     : 0.0;
    std::vector<float> list;
    // Both path fields may point to the same list, which is then read once.
    for (CGrElemTree* tree : {op->path, op->secondPath == op->path ? nullptr : op->secondPath}) {
        for (POSITION pos = tree ? tree->GetHeadPosition() : nullptr; pos;) {
            const CTech_infos_type* tech = AsTech(tree->GetNext(pos));
            if (!tech || tech->GetKind() != TECH_FEED)
                continue;
            double v = tech->GetValue();
            if (perRevolution != 0.0)
                v /= perRevolution;
            if (!FeedKnown(list, v))
                list.push_back(static_cast<float>(v));
        }
    }
    if (!list.empty() && feeds && count) {
        *feeds = static_cast<float*>(std::malloc(sizeof(float) * list.size()));
        if (*feeds) {
            std::memcpy(*feeds, list.data(), sizeof(float) * list.size());
            *count = static_cast<int>(list.size());
        }
    }
    // An operation without feeds still returns 1, with a null array. Only a missing operation
    // returns 0, which GetGlobalUniqueFeedList uses to end its loop.
    return 1;
}

void CPp::GetGlobalUniqueFeedList(float** feeds, int* count)
{
    // The list starts with a feed of 0, so it is not empty and its first entry is 0; a feed
    // smaller than 0.01 merges with that entry.
    std::vector<float> list{0.0f};
    for (int n = 0;; ++n) {
        float* one = nullptr;
        int k = 0;
        if (!GetCycleFeedList(n, &one, &k))
            break;
        for (int i = 0; i < k; ++i)
            if (!FeedKnown(list, one[i]))
                list.push_back(one[i]);
        // Each operation's array belongs to this loop once returned; it is null when the operation
        // had no feed, which free accepts.
        std::free(one);
    }
    if (feeds)
        *feeds = static_cast<float*>(std::malloc(sizeof(float) * list.size()));
    if (feeds && *feeds) {
        std::memcpy(*feeds, list.data(), sizeof(float) * list.size());
        if (count)
            *count = static_cast<int>(list.size());
    } else if (count) {
        *count = 0;
    }
}

namespace {

// The first technology record of the operation's first, then second path list that
// the test accepts.
template <class Test>
const CTech_infos_type* FirstRecord(const COneUsinage* op, Test test)
{
    if (!op)
        return nullptr;
    for (CGrElemTree* tree : {op->path, op->secondPath}) {
        for (POSITION pos = tree ? tree->GetHeadPosition() : nullptr; pos;) {
            const CTech_infos_type* tech = AsTech(tree->GetNext(pos));
            if (tech && test(tech->GetKind()))
                return tech;
        }
    }
    return nullptr;
}

} // namespace

// The search starts at the head of the current operation's path, not at the current element. The
// feed keeps the caller's value when no record is found.
void CPp::Get_Next_Feed(double* feed)
{
    const CTech_infos_type* tech =
        FirstRecord(static_cast<const COneUsinage*>(Usi), [](int kind) { return kind == TECH_FEED; });
    if (tech && feed)
        *feed = tech->GetValue();
}

void CPp::Get_Next_Spindle(int* direction, double* speed)
{
    CPpDocument* doc = DocOf(*this);
    const CTech_infos_type* tech = FirstRecord(static_cast<const COneUsinage*>(Usi), [](int kind) {
        return kind == TECH_SPINDLE_CW || kind == TECH_SPINDLE_CCW;
    });
    // Both outputs stay untouched without a spindle record or a document; the document is needed
    // for the machine's limits applied to the speed below.
    if (!tech || !doc)
        return;
    if (direction)
        *direction = tech->GetKind() - 6;
    if (speed)
        *speed = MachMeca_LimitSpindle(doc->GetMecaProperties(), tech->GetValue());
}

// ---------------------------------------------------------------- holes

BYTE CPp::Get_Hole_Position(int hole, PP_Mivo_DRILL_POS* rec)
{
    // The operation is found by Shape_Num, not by Usi, so Shape_Num must be up to date before
    // holes are asked for.
    COneUsinage* op = Pp_OutputOperation(*this, Shape_Num, nullptr);
    const CPercage_dialog* set = op ? op->GetHoleSet() : nullptr;
    if (!set || !rec || hole < 0 || hole >= set->Positions.GetCount())
        return 1;
    const CPosition* h = set->Positions.GetAt(set->Positions.FindIndex(hole));
    const double a = DegToRad(set->m_RefA.GetValue());
    // The hole is turned by the set's reference angle before the reference point is added, so that
    // the pattern turns about its own reference. A hole at (10,0) with 90 degrees and reference
    // (100,50) comes to (100,60).
    CVector p(h->point.x * std::cos(a) - h->point.y * std::sin(a), h->point.x * std::sin(a) + h->point.y * std::cos(a),
              h->point.z);
    p = p + CVector(set->m_RefX.GetValue(), set->m_RefY.GetValue(), set->m_RefZ.GetValue());
    // Holes of a radial set are given in polar form and do not pass through the matrix, frame or
    // origin.
    if (set->IsRadial())
        p = CartesianToPolar(p);
    else
        Local2Machine(p, &p);
    rec->X = p.x;
    rec->Y = p.y;
    rec->Z = p.z;
    rec->Extra_1 = set->VariableDiamsDepths ? h->diameter : 0.0;
    rec->Extra_2 = set->VariableDiamsDepths ? h->depth : 0.0;
    return 0;
}

BYTE CPp::Get_Phase(int phase, int hole, PP_Mivo_CYCLE_DRILL_PHASES_INFOS* rec)
{
    COneUsinage* op = Pp_OutputOperation(*this, Shape_Num, nullptr);
    if (!op)
        return 1;
    // The phase number is narrowed to a signed char, so it must lie between -128 and 127 to arrive
    // unchanged.
    const BYTE r = Get_Drill_Phase_Infos(rec, op, static_cast<signed char>(phase), static_cast<unsigned int>(hole));
    // The phase's lengths in the unit of the program, as the hole positions are.
    if (r == 0 && g_unitFactor != 1.0) {
        // Only these four lengths are converted; feeds, delays, speeds and counts keep their
        // values. With a factor of 25.4, a depth of 2 becomes 50.8. The factor belongs to the
        // current operation, which is why no other one can be asked for.
        for (double* length : {&rec->rapid_approach, &rec->up_distance_inc, &rec->depth, &rec->pass_step})
            *length *= g_unitFactor;
    }
    return r;
}

BYTE CPp::Get_Phase(int operation, int phase, int hole, PP_Mivo_CYCLE_DRILL_PHASES_INFOS* rec)
{
    if (operation != Shape_Num)
        return 1;
    return Get_Phase(phase, hole, rec);
}

// ---------------------------------------------------------------- frame, machine, environment

void CPp::GetCurrentRef(PP_Mivo_REFERENTIEL_INFOS* rec)
{
    CPpDocument* doc = DocOf(*this);
    const CReferentiel* frame = static_cast<const CReferentiel*>(GlobCurRef);
    // The run's frame comes first and the document's default is only the substitute. With neither,
    // the record is left as the caller had it.
    if (!frame && doc)
        frame = doc->GetDefaultRef();
    if (!frame || !rec)
        return;
    const CDialogReferentiel& def = frame->GetDefinition();
    rec->Name = def.m_Name;
    rec->Comment = def.m_Comment;
    // A stored type of 12 is reported as 2, while 7 stays 7.
    rec->Workplane_Type = def.m_WorkplaneType > 9 ? def.m_WorkplaneType - 10 : def.m_WorkplaneType;
    rec->Origin_Number = def.m_OrigNumber.GetValue();
    rec->Origin_X = def.m_Origin[0].GetValue();
    rec->Origin_Y = def.m_Origin[1].GetValue();
    rec->Origin_Z = def.m_Origin[2].GetValue();
    rec->Definition_Flag = def.m_SolutionExists ? 1 : 0;
}

BYTE CPp::Get_Machine(PP_Mivo_MACH_INFOS* rec)
{
    CPpDocument* doc = DocOf(*this);
    if (!doc || !rec)
        return 1;
    // The four machine records are read by reference and their values copied field by field, so
    // each new field of the record needs its own line here.
    const MachineProperties& machine = doc->GetMachineProperties();
    const MachMecaProperties& meca = doc->GetMecaProperties();
    const MachFilesProperties& files = doc->GetFilesProperties();
    const MachAxisProperties& axes = doc->GetAxisProperties();
    rec->Start_X = meca.start_X;
    rec->Start_Y = meca.start_Y;
    rec->Start_Z = meca.start_Z;
    rec->Tool_Change_X = meca.tl_chge_X;
    rec->Tool_Change_Y = meca.tl_chge_Y;
    rec->Tool_Change_Z = meca.tl_chge_Z;
    rec->Tool_Change_Time = static_cast<float>(meca.tool_chge_time);
    rec->Description = machine.description;
    rec->Postprocessor = meca.postprocessor;
    rec->Tool_File = meca.tool_file;
    rec->Default_Folder = files.default_dir;
    rec->Extension = files.ext_file;
    rec->Machine_Number = machine.number;
    rec->Max_Feed = meca.max_feed_rate;
    rec->Min_Feed = meca.min_feed_rate;
    rec->Rapid_Feed = meca.rapid_feed;
    rec->Max_Spindle = meca.max_spindle;
    rec->Min_Spindle = meca.min_spindle;
    rec->Output_First_Move = meca.output_first_move;
    rec->Machine_Type = meca.type;
    for (int i = 0; i < 2; ++i) {
        rec->Axis_Name[i] = axes.m_name[i];
        rec->Axis_Active[i] = axes.axe[i];
        rec->Axis_Spindle[i] = axes.axe_broche[i];
        rec->Axis_Dir_X[i] = axes.dx[i];
        rec->Axis_Dir_Y[i] = axes.dy[i];
        rec->Axis_Dir_Z[i] = axes.dz[i];
        rec->Axis_Origin_X[i] = axes.ox[i];
        rec->Axis_Origin_Y[i] = axes.oy[i];
        rec->Axis_Origin_Z[i] = axes.oz[i];
        rec->Axis_Min_Feed[i] = axes.f_mini[i];
        rec->Axis_Max_Feed[i] = axes.fmaxi[i];
        rec->Axis_Rapid[i] = axes.frapid[i];
        rec->Axis_Upper_Limit[i] = axes.limit_plus[i];
        rec->Axis_Lower_Limit[i] = axes.limit_moins[i];
        rec->Axis_Rotation_Sense[i] = static_cast<char>(axes.sens_rotation[i]);
    }
    return 0;
}

BYTE CPp::Get_Environment(PP_Mivo_ENV_INFOS* rec)
{
    CPpDocument* doc = DocOf(*this);
    if (!doc || !rec)
        return 1;
    rec->Document_Path = doc->GetDocumentPath();
    rec->Data_Folder = doc->GetDataFolder();
    rec->Units = doc->GetUnitSetting();
    return 0;
}
