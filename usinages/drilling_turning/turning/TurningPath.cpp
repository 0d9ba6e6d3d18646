#include "drilling_turning/turning/TurningPath.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/CString.h"
#include "contours/AxisOffset.h"
#include "contours/ChainContain.h"
#include "contours/Profile.h"
#include "contours/ProfileHatch.h"
#include "contours/TurnRough.h"
#include "drilling_turning/turning/TurnChip.h"
#include "drilling_turning/turning/TurnClip.h"
#include "drilling_turning/turning/TurnEdgeChamfers.h"
#include "drilling_turning/turning/TurnEdges.h"
#include "drilling_turning/turning/TurnLinks.h"
#include "drilling_turning/turning/TurnMoves.h"
#include "drilling_turning/turning/TurnParting.h"
#include "drilling_turning/turning/TurnReshape.h"
#include "drilling_turning/turning/TurnThreadProfiles.h"
#include "drilling_turning/turning/TurnStartPoints.h"
#include "drilling_turning/turning/TurnZone.h"
#include "expressions/FormulaValue.h"
#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/ElemDistance.h"
#include "geometry/Geometrie.h"
#include "geometry/Intersect.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/OffsetTrim.h"
#include "milling/PathRecords.h"
#include "milling/ProfileLoading.h"
#include "milling/PathContext.h"
#include "milling/ChainMerge.h"
#include "milling/OffsetSet.h"
#include "operations/OneUsinage.h"
#include "operations/OperationDocument.h"
#include "operations/Strategies.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_tournage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

constexpr double kTol = 0.0005;
constexpr double kSqTol = 2.5e-7;

double Sq(const CVector& a, const CVector& b)
{
    const CVector d = b - a;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

CVector TurnedZ(const CVector& v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return CVector(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

void RotateZ(CProfile& profile, double angle)
{
    if (angle == 0)
        return;
    CMatrix44 m;
    m.SetRotation(2, angle);
    profile.Transform(m);
}

bool IsRecord(const CGraphicElem* e)
{
    return dynamic_cast<const CTech_infos_type*>(e) != nullptr;
}

CGeometrie* Move(CGraphicElem* e)
{
    auto* g = dynamic_cast<CGeometrie*>(e);
    return g && !IsRecord(g) && g->IsContourElement() ? g : nullptr;
}

bool HasMove(const CGraphicElemList& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (Move(list.GetNext(pos)))
            return true;
    return false;
}

CVector FirstStart(const CGraphicElemList& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (CGeometrie* g = Move(list.GetNext(pos)))
            return Elem_StartPoint(*g);
    return CVector();
}

CVector LastEnd(const CGraphicElemList& list)
{
    for (POSITION pos = list.GetTailPosition(); pos;)
        if (CGeometrie* g = Move(list.GetPrev(pos)))
            return Elem_EndPoint(*g);
    return CVector();
}

// Index of the element the point lies on (0.0005) and its parameter there; -1 when on none.
int LocateOn(CProfile& profile, const CVector& p, double* t)
{
    int i = 0;
    for (POSITION pos = profile.GetHeadPosition(); pos; ++i) {
        CGeometrie* g = Move(profile.GetNext(pos));
        if (g && g->IsPointOn(&p, 1, kTol)) {
            *t = g->GetParameter(&p);
            return i;
        }
    }
    return -1;
}

void DeleteProfiles(CProfileList& list)
{
    while (!list.IsEmpty()) {
        CProfile* p = list.RemoveHead();
        p->DeleteAll();
        delete p;
    }
}

// The extension values of one end of the passes.
struct Extension {
    int type = 0;
    double distance = 0;
    double angle = 0;  // degrees
};

// Everything one run of the computation reads.
struct TurnRun {
    COneUsinage* op = nullptr;
    CCycles_tournage* cycle = nullptr;
    const CStrategies* strategies = nullptr;
    CTool tool;
    int kind = 0;
    int side = 0;
    int direction = 0;
    double R = 0;
    CVector edges[2];
    double edgeRecord[12] = {};
    double offsetVector[3] = {};
    double pointAngle = 0;
    double passDepth = 0;
    bool autoDepth = false;
    int contours = 1;
    double allowX = 0, allowZ = 0;
    double maxCorner = 2 * GEOM_PI + 1;
    double sweepAngle = 0;
    int chipType = 0;
    double chipValue = 0, chipRetract = 0, chipPause = 0;
    double retractAngle = 0, retractLength = 0;
    TurnCompensation comp;
    int corrector = 0;
    signed char approachKinds[2] = {0, 0};
    double approachValues[2] = {0, 0};
    CVector approachPoints[2];
    int approachOrders[2] = {2, 2};
    TurnRetract retract;
    double spindle = 0;
    double feeds[10] = {};
    Extension startExt, endExt;
    bool mirrored = false;
    // The prepared profile and the sign that puts a negative offset off the stock.
    CProfile profile;
    double offsetSign = 1;
    CProfile roughReference;
    double d0 = 0;
    bool firstRun = true;
    // Why the run cut nothing, when it knows better than "nothing to cut" (UTF-8).
    std::string why;

    ~TurnRun()
    {
        profile.DeleteAll();
        roughReference.DeleteAll();
    }
};

double FormulaOrZero(const CFormulaValue& v)
{
    return v.GetValue();
}

// The operation's elements in the working profile, arcs staying arcs.
bool CloneElements(const TurnRun& run, CProfile& out)
{
    CGrElemTree* source = run.op->machinedGeometry ? run.op->machinedGeometry : run.op->geometry;
    if (!source || source->IsEmpty())
        return false;
    out.SetClonesAsArcs(*source, true);
    out.UpdateFlags();
    out.ComputeOrientation();
    return !out.IsEmpty();
}

// The face down to the axis at the -Z end of an outside profile (machine axes) beyond which
// the chuck holds the bar until parting-off: the part's +Z end comes down to the axis too (a
// part whose +Z end stays off the axis goes on there into the chuck). *atHead: the face is
// the profile's first element. Null when there is none.
CSegment_type* ChuckFace(CProfile& p, bool* atHead)
{
    if (!p.IsOpen() || p.GetCount() < 2)
        return nullptr;
    auto* head = dynamic_cast<CGeometrie*>(p.GetHead());
    auto* tail = dynamic_cast<CGeometrie*>(p.GetTail());
    if (!head || !tail)
        return nullptr;
    const CVector first = Elem_StartPoint(*head), last = Elem_EndPoint(*tail);
    const bool headAtMinusZ = first.x < last.x;
    if (std::fabs((headAtMinusZ ? last : first).y) >= kTol)
        return nullptr;
    auto* face = dynamic_cast<CSegment_type*>(headAtMinusZ ? head : tail);
    if (!face)
        return nullptr;
    const CVector onAxis = headAtMinusZ ? face->GetStart() : face->GetEnd();
    const CVector outer = headAtMinusZ ? face->GetEnd() : face->GetStart();
    if (std::fabs(onAxis.y) >= kTol || std::fabs(outer.x - onAxis.x) >= kTol || outer.y <= kTol)
        return nullptr;
    *atHead = headAtMinusZ;
    return face;
}

// Entry and exit points of the cycle record brought into the turning plane.
CVector PlacedPoint(const TurnRun& run, CVector p)
{
    for (int i = 0; i < 4 && (p.y > kTol || p.x < -kTol); ++i)
        p = TurnedZ(p, -GEOM_PI / 2);
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    run.op->GetReferences(&A, &X, &Y, &Z, &D);
    p = TurnedZ(p, A * GEOM_PI / 180.0) + CVector(X, Y, Z);
    return CVector(p.z, p.x, p.y);
}

void Prepare(TurnRun& run)
{
    CCycles_tournage& c = *run.cycle;
    run.side = c.side;
    run.direction = c.direction;
    if (run.side == 3 && run.direction != 2 && run.kind != 5 && run.kind != 6)
        run.direction = 1 - run.direction;
    run.R = run.tool.GetDiameter() / 2.0;
    run.pointAngle = Turn_Tool_Edges(run.edges, c, run.tool, run.kind, run.edgeRecord, run.offsetVector);
    run.autoDepth = Is_Auto_Text(c.Z_PROF_PASS);
    run.passDepth = run.autoDepth ? run.tool.cut_conditions.DSD.GetValue() : c.Z_PROF_PASS.GetValue();
    run.contours = static_cast<int>(c.pass_count);
    if (run.contours < 1 && (run.kind == 3 || run.kind == 4 || run.kind == 10))
        run.contours = 1;
    run.allowX = FormulaOrZero(c.OFFSETX);
    run.allowZ = FormulaOrZero(c.OFFSETZ);
    if (c.mode_picture != 0)
        run.maxCorner = c.MAX_ANGLE.GetValue() * GEOM_PI / 180.0;
    if (run.kind == 5 || run.kind == 9)
        run.maxCorner = 2 * GEOM_PI;
    run.sweepAngle = c.MACH_ANGLE.GetValue() * GEOM_PI / 180.0;
    if (run.side == 2)
        run.sweepAngle += GEOM_PI / 2;
    else if (run.side == 3)
        run.sweepAngle -= GEOM_PI / 2;
    if (run.kind == 6) {
        const double bySide[4] = {GEOM_PI / 2, -GEOM_PI / 2, 0, GEOM_PI};
        run.sweepAngle = bySide[std::clamp(run.side, 0, 3)];
    }
    // Corrector and compensation side.
    run.comp.mode = c.CORRECTOR;
    if (c.CORRECTOR >= 1)
        run.corrector = static_cast<int>(c.Coupant == 1 ? run.tool.cor_radius2.GetValue() : run.tool.cor_radius.GetValue());
    run.comp.corrector = run.corrector;
    run.comp.kind = ((run.side == 0) != (run.direction == 0)) ? TECH_CUTCOM_LEFT : TECH_CUTCOM_RIGHT;
    run.comp.vectorMode = c.Coupant;
    // Approach and retract points: X is the radius, Z the axial position.
    // The page's second moves count "Aucun" as 0 before the kinds of the first move: kind -1
    // (no second point) and the kinds shifted by one.
    run.approachKinds[0] = static_cast<signed char>(c.approach_type);
    run.approachKinds[1] = static_cast<signed char>(c.approach2_type - 1);
    run.approachValues[0] = c.approach_x.GetValue();
    run.approachValues[1] = c.approach2_x.GetValue();
    run.approachPoints[0] = CVector(c.approach_z.GetValue(), c.approach_x.GetValue(), 0);
    run.approachPoints[1] = CVector(c.approach2_z.GetValue(), c.approach2_x.GetValue(), 0);
    run.approachOrders[0] = c.approach_order;
    run.approachOrders[1] = c.approach2_order;
    run.retract.kinds[0] = c.retract_type;
    run.retract.kinds[1] = c.retract2_type - 1;
    run.retract.values[0] = c.retract_x.GetValue();
    run.retract.values[1] = c.retract2_x.GetValue();
    run.retract.points[0] = CVector(c.retract_z.GetValue(), c.retract_x.GetValue(), 0);
    run.retract.points[1] = CVector(c.retract2_z.GetValue(), c.retract2_x.GetValue(), 0);
    run.retract.orders[0] = c.retract_order;
    run.retract.orders[1] = c.retract2_order;
    if (run.retract.kinds[1] == -1) {
        run.retract.kinds[1] = run.retract.kinds[0];
        run.retract.values[1] = run.retract.values[0];
        run.retract.points[1] = run.retract.points[0];
    }
    COperationDocument* doc = GetOperationDocument();
    if (doc) {
        const MachMecaProperties& m = doc->GetMecaProperties();
        run.mirrored = m.type == 2 && static_cast<int>(m.h_mini) == 1;
    }
    if (run.mirrored) {
        // Absolute points are given on the mirrored side.
        for (CVector& p : run.approachPoints)
            p.y = -p.y;
        for (CVector& p : run.retract.points)
            p.y = -p.y;
    }
    const int k = run.kind;
    if (k == 0 || k == 1 || k == 2 || k == 6 || k == 7 || k == 8 || k == 11 || k == 12) {
        run.chipType = c.chip_break_type;
        run.chipValue = c.STEP.GetValue();
        run.chipRetract = c.DEPTH.GetValue();
        run.chipPause = c.NB_FILETS.GetValue();
    }
    run.retractAngle = run.strategies->retract_angle.GetValue() * GEOM_PI / 180.0;
    const CString length = run.strategies->retract_length.GetText();
    run.retractLength = length.IsEmpty() ? run.R
                                         : Overlap_To_Step((CString("-") + length).GetString(), "", run.R, 0);
    if (run.kind == 6)
        run.retractAngle = run.retractLength = 0;
    run.spindle = run.tool.cut_conditions.speed_calc ? -run.tool.cut_conditions.cut_speed.GetValue()
                                                     : run.tool.cut_conditions.spindle.GetValue();
    for (int i = 0; i < 10; ++i)
        run.feeds[i] = run.tool.cut_conditions.feed_values[i];
    run.startExt = {c.start_ext_type, c.start_ext_distance, c.start_ext_angle.GetValue()};
    run.endExt = {c.end_ext_type, c.end_ext_distance, c.end_ext_angle.GetValue()};
}

// The working orientation of the side (the stock below the profile).
double WorkingTurn(const TurnRun& run)
{
    if (run.kind == 6 || run.tool.type == 7)
        return -run.tool.retract_value.GetValue() * GEOM_PI / 180.0;
    switch (run.side) {
    case 1: return GEOM_PI;
    case 2: return GEOM_PI / 2;
    case 3: return -GEOM_PI / 2;
    default: return 0;
    }
}

// Step 5: the working profile, cut between its start and end points, offset by the corner
// value, shifted by the axial allowance; false when nothing is left.
bool PrepareProfile(TurnRun& run)
{
    CProfile& p = run.profile;
    p.DeleteAll();
    if (!CloneElements(run, p))
        return false;
    CCycles_tournage& c = *run.cycle;
    const CVector entry = PlacedPoint(run, c.start_point);
    const CVector exit = PlacedPoint(run, c.end_point);

    const CVector first = FirstStart(p), last = LastEnd(p);
    bool faceAtHead = false;
    const bool chuckFace = ChuckFace(p, &faceAtHead) != nullptr;
    const bool firstToLast = run.side == 1 || run.side == 3;
    CVector start = firstToLast ? first : last;
    CVector end = firstToLast ? last : first;
    double t = 0;
    if (LocateOn(p, entry, &t) >= 0)
        start = entry;
    if (LocateOn(p, exit, &t) >= 0)
        end = exit;
    const bool open = p.IsOpen() != 0;
    bool exchange = false;
    if (open) {
        double ts = 0, te = 0;
        const int is = LocateOn(p, start, &ts), ie = LocateOn(p, end, &te);
        exchange = is > ie || (is == ie && ts > te + 5e-7);
    } else {
        exchange = run.side != 1;
    }
    if (exchange) {
        std::swap(start, end);
        std::swap(run.startExt, run.endExt);
    }
    p.CutAtNearest(start, end, nullptr, nullptr);
    if (p.IsEmpty())
        return false;
    if (run.kind == 8) {
        // Facing: the face of the box, then cut as sweep roughing.
        p.ComputeBox();
        CVector lo, hi;
        p.GetBox(&lo, &hi);
        p.DeleteAll();
        if (run.side != 3) {
            start = CVector(hi.x, hi.y, 0);
            end = CVector(hi.x, lo.y, 0);
        } else {
            start = CVector(lo.x, lo.y, 0);
            end = CVector(lo.x, hi.y, 0);
        }
        p.AddTail(new CSegment_type(start, end));
        p.UpdateFlags();
        run.kind = 0;
    }

    if (run.kind != 6 && c.mode_picture >= 2 && std::fabs(c.MAX_ANGLE.GetValue()) >= kTol)
        p.OffsetSimple(c.mode_picture == 2 ? c.MAX_ANGLE.GetValue() : -c.MAX_ANGLE.GetValue());
    if (p.IsEmpty())
        return false;

    const double turn = WorkingTurn(run);
    RotateZ(p, turn);
    start = TurnedZ(start, turn);
    end = TurnedZ(end, turn);
    // The stock lies below the profile here; the clipping and the offsets take the profile
    // running along +x (a profile drawn the other way is turned round, its ends with it).
    if (p.IsOpen() && LastEnd(p).x - FirstStart(p).x < -kTol) {
        p.Reverse();
        std::swap(start, end);
        std::swap(run.startExt, run.endExt);
    }
    // What the insert cannot follow is clipped away (round inserts and stops follow all).
    if (run.kind != 5 && run.tool.type != 4 && run.tool.type != 9) {
        // The edges are the drawing's directions: turned with the profile.
        CVector zone[2] = {start, end};
        CVector limits[4], edges[2];
        for (int i = 0; i < 4; ++i)
            limits[i] = TurnedZ(CVector(run.edgeRecord[3 * i], run.edgeRecord[3 * i + 1], run.edgeRecord[3 * i + 2]), turn);
        for (int i = 0; i < 2; ++i)
            edges[i] = TurnedZ(run.edges[i], turn);
        Turn_Clip_Tool_Angles(p, zone, edges, limits, run.kind == 3 || run.kind == 4);
        if (p.IsEmpty())
            return false;
        start = zone[0];
        end = zone[1];
    }
    // A face down to the axis at the outside profile's -Z end (towards the chuck, which holds
    // the bar beyond it: ChuckFace) is the parting cut's: until the part is parted off the bar
    // goes on there, and a pass that went up or down it would start or end inside the bar.
    // Profile and roughing passes meet the bar there as a wall from the stock line down to the
    // face's outer corner, which they stay off.
    const bool kinds = run.kind == 0 || run.kind == 1 || run.kind == 2 || run.kind == 3 || run.kind == 4 ||
                       run.kind == 11;
    if (kinds && chuckFace && run.side == 0 && run.tool.type != 7 && p.IsOpen()) {
        const POSITION head = p.GetHeadPosition();
        auto* face = head ? dynamic_cast<CSegment_type*>(p.GetAt(head)) : nullptr;
        if (face && p.GetCount() > 1) {
            const CVector a = face->GetStart(), b = face->GetEnd();
            if (std::fabs(a.y) < kTol && std::fabs(b.x - a.x) < kTol && b.y > kTol && a.Dist(start) < kTol) {
                p.RemoveHead();
                delete face;
                start = b;
                p.ComputeBox();
                CVector lo, hi;
                p.GetBox(&lo, &hi);
                if (hi.y - b.y >= kTol) {
                    start = CVector(b.x, hi.y, 0);
                    p.AddHead(new CSegment_type(start, b));
                }
                p.UpdateFlags();
            }
        }
    }

    // The stock lies below the profile here: a negative offset must move up, whichever
    // way the profile was drawn.
    run.offsetSign = LastEnd(p).x - FirstStart(p).x >= -kTol ? 1.0 : -1.0;

    const double allowX = run.allowX;
    double A, B;
    if (run.kind == 5) {
        A = B = 0;
    } else if (run.kind == 1) {
        A = -run.allowZ;
        B = -allowX;
    } else {
        A = -(run.allowZ + run.R);
        B = -(allowX + run.R);
    }
    if (std::fabs(A - B) >= kTol) {
        const int flags[2] = {1, 1};
        const CVector zone[2] = {start, end};
        CVector ns = start, ne = end;
        Turn_Shift_Axis_Allowance(p, &A, B, run.allowZ, allowX, flags, zone, &ns, &ne, run.side,
                                  run.kind == 1 ? 0.0 : 2 * run.R);
        if (run.kind == 1)
            A = 0;
    }
    run.d0 = A;
    RotateZ(p, -turn);
    p.UpdateFlags();
    return !p.IsEmpty();
}

// Offsets the profile by d (negative: off the stock); the open results.
void OffsetProfile(const TurnRun& run, const CProfile& source, double d, double angle, CProfileList& out)
{
    Chain_Offset_Uniform(out, 1, run.offsetSign * d, angle, source);
    Keep_Open_Profiles(out);
}

// The contour 0.001 short of the offset d of the source (the test of links and approaches);
// false when that offset is not one profile.
bool ReferenceOffset(const TurnRun& run, const CProfile& source, double d, CProfile& out)
{
    CProfileList refs;
    OffsetProfile(run, source, (std::fabs(d) - 0.001) * (d < 0 ? -1.0 : 1.0), run.maxCorner, refs);
    const bool one = refs.GetCount() == 1;
    if (one)
        out.CopyFrom(*refs.GetHead());
    DeleteProfiles(refs);
    return one;
}

// Lengthens the pass at its start or end (extension type 3: along the tangent).
void ExtendPass(CProfile& pass, bool atStart, int type, double length, double angleDeg)
{
    if (std::fabs(length) < kTol || type <= 0)
        return;
    const double angle = type == 4 ? angleDeg * GEOM_PI / 180.0 : angleDeg;
    if (atStart)
        Profile_Add_Entry(pass, static_cast<char>(type), true, -1, length, angle);
    else
        Profile_Add_Exit(pass, static_cast<char>(type), true, -1, length, angle);
    pass.ResetLength();
}

void Reverse(CProfile& pass)
{
    pass.Reverse();
    pass.SetOrientation(static_cast<signed char>(-pass.GetOrientation()));
}

bool OrientedReversed(const TurnRun& run, CProfile& pass, int direction)
{
    const int backward = Profile_Runs_Backward(pass);
    const bool wanted = run.side == 2 || run.side == 3 ? direction == 1 : direction == 0;
    return (backward != 0) != wanted;
}

bool LinkSafe(TurnRun& run, CGrElemTree& path, CProfile& reference, int compKind, int direction, CVector from,
              CVector to)
{
    const double feeds[3] = {run.feeds[FEED_RAPID], run.feeds[FEED_WORK], run.feeds[FEED_APPROACH]};
    return Turn_Safe_Link(path, feeds, *run.strategies, run.tool, run.side, direction, reference, run.comp.mode,
                   run.comp.vectorMode, run.corrector, compKind, run.comp.vectorSwitch, from, to,
                   CVector(run.offsetVector[0], run.offsetVector[1], run.offsetVector[2]));
}

void LinkPasses(TurnRun& run, CGrElemTree& path, int compKind, CVector from, CVector to)
{
    const double feeds[4] = {run.feeds[FEED_RETRACT], run.feeds[FEED_RAPID], run.feeds[FEED_PLUNGE],
                             run.feeds[FEED_RAPID]};
    const double extra[5] = {run.offsetVector[0], run.offsetVector[1], run.offsetVector[2], from.y, -1};
    Turn_Link_Passes(feeds, path, *run.strategies, run.tool, run.side, run.comp.mode, run.comp.vectorMode,
                     run.corrector, compKind, run.comp.vectorSwitch, nullptr, from, to, extra);
}

// The angle between a direction and the axis of the side, brought into [-pi/2, pi/2].
double AxisAngle(const CVector& d)
{
    double a = std::atan2(d.y, d.x);
    while (a > GEOM_PI / 2)
        a -= GEOM_PI;
    while (a < -GEOM_PI / 2)
        a += GEOM_PI;
    return a;
}

// The threading corrections of one pass: the pass lengthened (or cut) at its start (its end when
// reversed) by the flank infeed s and the taper correction t; false when the pass is dropped.
bool ThreadPassEnds(const TurnRun& run, CProfile& pass, const CProfile& base, bool reversed, int i, double di,
                    double T)
{
    CProfile& b = const_cast<CProfile&>(base);
    auto endDir = [&](CProfile& p) {
        CVector s, sd, e, ed;
        Chain_End_Points(p, &s, &sd, &e, &ed);
        return reversed ? std::make_pair(e, ed) : std::make_pair(s, CVector(-sd.x, -sd.y, -sd.z));
    };
    const auto [baseP, baseD] = endDir(b);
    const auto [passP, passD] = endDir(pass);
    double theta = AxisAngle(baseD);
    if (run.side == 2 || run.side == 3)
        theta = GEOM_PI / 2 - theta;
    double t = std::fabs(std::fabs(theta) - GEOM_PI / 2) < kTol ? std::fabs(di) : std::fabs(di * std::tan(theta));
    const bool radialAxis = run.side == 2 || run.side == 3;
    const double diff = radialAxis ? passP.y - baseP.y : passP.x - baseP.x;
    const double comp = radialAxis ? baseD.y : baseD.x;
    if ((diff > 0 && comp > 0) || (diff < 0 && comp < 0))
        t = -t;
    double s = 0;
    const double flank = std::tan((GEOM_PI - run.pointAngle) / 2);
    const double infeed = std::fabs(flank) > 1e-12 ? (T - di) / flank : 0;
    const int ct = run.cycle->mode_picture;
    if (ct == 3) {
        s = i % 2 == 0 ? infeed : -infeed;
    } else if (ct == 1 || ct == 2) {
        const bool both = (run.side == 1) == reversed;
        const int plusType = both ? 2 : 1;
        s = ct == plusType ? infeed : -infeed;
    }
    const double L = s + t;
    if (L > kTol) {
        if (reversed)
            Profile_Add_Exit(pass, 3, true, -1, L, 0);
        else
            Profile_Add_Entry(pass, 3, true, -1, L, 0);
        pass.ResetLength();
        return true;
    }
    const double length = pass.GetLength();
    if (length <= 0)
        return false;
    const double f = -L / length;
    if (f < -5e-7 || f > 1.0000005)
        return false;
    if (f > 5e-7 && f < 1 - 5e-7) {
        CVector cut;
        POSITION pos = nullptr;
        if (!Chain_Point_At_Ratio(&cut, &pos, pass, reversed ? 1 - f : f))
            return false;
        CProfile* behind = nullptr;
        pass.SplitAtPoint(cut, &behind);
        if (!reversed) {
            pass.DeleteAll();
            if (behind) {
                pass.TakeElems(*behind);
                pass.UpdateFlags();
            }
        }
        if (behind) {
            behind->DeleteAll();
            delete behind;
        }
    }
    return !pass.IsEmpty();
}

// Whether every point of the element keeps the distance from the profile.
bool KeepsClear(CGeometrie& e, const CProfile& profile, double distance)
{
    const int n = 24;
    CVector* pts = nullptr;
    e.GetPoints(n, &pts);
    if (!pts)
        return false;
    bool clear = true;
    for (int i = 0; i < n && clear; ++i) {
        CVector nearest;
        CGraphicElem* elem = nullptr;
        POSITION pos = nullptr;
        double d = GEOM_UNSET;
        Chain_Nearest_Point(profile, 0, profile.GetCount(), &pts[i], &nearest, &elem, &pos, &d, 0);
        clear = d >= distance;
    }
    std::free(pts);
    return clear;
}

// Elem_Extend_If_Free, undone when the lengthened element comes nearer the finished contour
// than the pass's offset.
void ExtendClear(const CTool& tool, CGeometrie& e, int end, CProfile& reference, const CProfile& base,
                 double distance)
{
    CGeometrie* before = e.Duplicate();
    if (Elem_Extend_If_Free(tool, e, end, reference) && !KeepsClear(e, base, distance))
        e.CopyGeometry(*before);
    delete before;
}

// The retract after the passes (and after the other branches).
void AppendRetract(TurnRun& run, CGrElemTree& path, CProfile& reference)
{
    Turn_Add_Retract(path, run.retract, run.side, run.direction, run.feeds, *run.strategies, run.tool, &reference,
                     run.comp, 2 * run.R);
}

// Kinds 3, 4 and 5: the passes from the profile's offsets, the last on the finished contour.
void ProfilePasses(TurnRun& run, CGrElemTree& path)
{
    CCycles_tournage& c = *run.cycle;
    const int N = run.contours;
    const bool threading = run.kind == 5;
    double D = 0, T = 0;
    if (threading) {
        const double A = run.pointAngle;
        D = c.DEPTH.GetValue();
        if (std::fabs(std::fabs(A) - GEOM_PI) >= kTol)
            D -= run.R / std::cos(A / 2) - run.R;
        T = D - run.allowZ - run.R;
    }
    const int starts = threading ? std::max(1, static_cast<int>(c.NB_FILETS.GetValue())) : 1;
    const double angleLimit = run.maxCorner;
    std::unique_ptr<CProfile> lastReference;
    bool anyPass = false;
    for (int k = 0; k < starts; ++k) {
        // The base profile of this thread start.
        CProfile base;
        base.CopyFrom(run.profile);
        Extension startExt = run.startExt, endExt = run.endExt;
        bool reversed = false;
        if (threading) {
            reversed = OrientedReversed(run, base, run.direction);
            if (k >= 1) {
                CVector s, sd, e, ed;
                Chain_End_Points(base, &s, &sd, &e, &ed);
                const CVector dir = reversed ? ed : CVector(-sd.x, -sd.y, -sd.z);
                const double shift = k * c.thread_angle.GetValue() * c.STEP.GetValue() / 360.0;
                const double a = AxisAngle(dir);
                const double cs = std::fabs(a) > GEOM_PI / 4 ? std::sin(a) : std::cos(a);
                if (std::fabs(cs) > 1e-9)
                    ExtendPass(base, !reversed, 3, shift / std::fabs(cs), 0);
            }
            ExtendPass(base, true, startExt.type, startExt.distance, startExt.angle);
            ExtendPass(base, false, endExt.type, endExt.distance, endExt.angle);
        }
        for (int i = 0; i < N; ++i) {
            double di = 0;
            if (!Turn_Pass_Offset(run.kind, run.autoDepth, i, N, run.passDepth, D, T, run.d0, &di))
                continue;
            // 2, 3. The pass.
            CProfileList results;
            if (!run.firstRun || run.comp.mode <= 1) {
                OffsetProfile(run, base, di, angleLimit, results);
            } else if (run.comp.mode == 3) {
                OffsetProfile(run, base, 0, angleLimit, results);
            } else {
                OffsetProfile(run, base, di, -2 * GEOM_PI, results);
                while (results.GetCount() > 1) {
                    CProfile* extra = results.RemoveTail();
                    extra->DeleteAll();
                    delete extra;
                }
                if (results.GetCount() == 1) {
                    CProfile* one = results.RemoveHead();
                    OffsetProfile(run, *one, run.R, -2 * GEOM_PI, results);
                    one->DeleteAll();
                    delete one;
                }
            }
            if (results.GetCount() != 1) {
                DeleteProfiles(results);
                return;
            }
            std::unique_ptr<CProfile> pass(results.RemoveHead());
            // 4. The reference of the links' tests.
            auto reference = std::make_unique<CProfile>();
            if (!ReferenceOffset(run, base, di, *reference))
                reference->CopyFrom(*pass);
            // 5. Extensions.
            if (!threading) {
                ExtendPass(*pass, true, startExt.type, startExt.distance, startExt.angle);
                ExtendPass(*pass, false, endExt.type, endExt.distance, endExt.angle);
            } else if (!ThreadPassEnds(run, *pass, base, reversed, i, di, T)) {
                pass->DeleteAll();
                continue;
            }
            // 7.
            if (!pass->IsOpen() && FirstStart(*pass).Dist(LastEnd(*pass)) > kTol)
                pass->SetOpen(1);
            // 8. Bothway finishing.
            int direction = run.direction;
            int compKind = run.comp.kind;
            if (run.direction == 2 && (run.kind == 3 || run.kind == 4)) {
                direction = i % 2 == 0 ? 0 : 1;
                compKind = (i % 2 == 0) == (run.side == 0) ? TECH_CUTCOM_LEFT : TECH_CUTCOM_RIGHT;
            }
            // 9. Orientation.
            if (OrientedReversed(run, *pass, direction))
                Reverse(*pass);
            // 10. Angular limits.
            if ((run.kind == 3 || run.kind == 4) && c.limits_on) {
                Profile_Angular_Limits(*pass, c.limit_min.GetValue() * GEOM_PI / 180.0,
                                       c.limit_max.GetValue() * GEOM_PI / 180.0);
                if (!HasMove(*pass)) {
                    pass->DeleteAll();
                    reference->DeleteAll();
                    break;
                }
            }
            // 11. The link from the previous pass.
            CVector lastEnd;
            const bool linked = Turn_Last_Move(path, &lastEnd, nullptr);
            const CVector passStart = FirstStart(*pass);
            if (linked) {
                if (run.kind == 3 || run.kind == 4) {
                    CVector points[2] = {run.approachPoints[0], run.approachPoints[1]};
                    Turn_Start_Points(nullptr, run.approachKinds, 0, 0, run.approachValues, points, 0);
                    Turn_Start_Points(pass.get(), run.approachKinds, static_cast<BYTE>(run.side),
                                      static_cast<BYTE>(std::clamp(static_cast<int>(c.approach_z.GetValue()), 0, 8)),
                                      run.approachValues, points, 0);
                    const CVector target = run.approachKinds[1] == -1 ? points[0] : points[1];
                    if (!LinkSafe(run, path, *reference, compKind, direction, lastEnd, target)) {
                        // No safe way to the next pass: the cycle ends here.
                        pass->DeleteAll();
                        reference->DeleteAll();
                        base.DeleteAll();
                        if (lastReference)
                            lastReference->DeleteAll();
                        return;
                    }
                    if (Sq(target, passStart) >= kSqTol) {
                        Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_PLUNGE]);
                        path.AddTail(new CSegment_type(target, passStart));
                    }
                } else {
                    LinkPasses(run, path, compKind, lastEnd, passStart);
                }
            }
            // 12. Technology before the pass.
            if (run.comp.mode >= 1)
                Path_Set_Cutcom(run.comp.mode, compKind, run.corrector, path, 1);
            if (run.comp.vectorMode >= 1)
                Path_Set_Vector_Record(path, run.comp.vectorSwitch, run.offsetVector[0], run.offsetVector[1],
                                       run.offsetVector[2]);
            Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_WORK]);
            if (threading)
                path.AddTail(new CTech_infos_type(TECH_BLOCK_END2, 0.0));
            // 13. Groove finishing: the pass cut into one-way runs joined in a zigzag.
            if (run.kind == 10) {
                std::vector<CGrElemTree*> runs;
                Turn_Groove_Prepare(*pass, runs, run.sweepAngle);
                TurnGrooveLinks links;
                links.strategies = run.strategies;
                links.tool = &run.tool;
                links.side = run.side;
                links.compMode = run.comp.mode;
                links.compCode = compKind;
                links.corrector = run.corrector;
                links.vectorMode = run.comp.vectorMode;
                links.vectorSwitch = run.comp.vectorSwitch;
                links.feeds[0] = run.feeds[FEED_RISE];
                links.feeds[1] = run.feeds[FEED_WORK];
                links.feeds[2] = run.feeds[FEED_PLUNGE];
                if (c.Coupant == 2 && runs.size() > 1) {
                    // Both corners: the runs alternate between two lists, each run of the second
                    // turned round, which the second corner finishes with its own corrector.
                    std::vector<CGrElemTree*> first, second;
                    for (size_t k = 0; k < runs.size(); ++k) {
                        if (k % 2 == 0) {
                            first.push_back(runs[k]);
                        } else {
                            Elems_Reverse(*runs[k], 0, static_cast<int>(runs[k]->GetCount()), true);
                            second.push_back(runs[k]);
                        }
                    }
                    const CVector secondStart = FirstStart(*second.front());
                    Turn_Groove_Finish(first, path, links);
                    const int otherKind = compKind == TECH_CUTCOM_LEFT    ? TECH_CUTCOM_RIGHT
                                          : compKind == TECH_CUTCOM_RIGHT ? TECH_CUTCOM_LEFT
                                                                          : compKind;
                    const int keptCorrector = run.corrector, keptSwitch = run.comp.vectorSwitch;
                    run.corrector = run.comp.mode >= 1 ? static_cast<int>(run.tool.cor_radius2.GetValue()) : 0;
                    run.comp.vectorSwitch = 1 - keptSwitch;
                    CVector from;
                    if (Turn_Last_Move(path, &from, nullptr))
                        LinkPasses(run, path, otherKind, from, secondStart);
                    if (run.comp.mode >= 1)
                        Path_Set_Cutcom(run.comp.mode, otherKind, run.corrector, path, 1);
                    if (run.comp.vectorMode >= 1)
                        Path_Set_Vector_Record(path, run.comp.vectorSwitch, run.offsetVector[0], run.offsetVector[1],
                                               run.offsetVector[2]);
                    Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_WORK]);
                    links.compCode = otherKind;
                    links.corrector = run.corrector;
                    links.vectorSwitch = run.comp.vectorSwitch;
                    Turn_Groove_Finish(second, path, links);
                    // The next pass starts on the first corner; the last leaves the second's
                    // corrector for the closing cancel.
                    if (i + 1 < N)
                        run.corrector = keptCorrector;
                    run.comp.vectorSwitch = keptSwitch;
                } else {
                    Turn_Groove_Finish(runs, path, links);
                }
                anyPass = true;
                lastReference = std::move(reference);
                continue;
            }
            // 14. The pass elements.
            CGeometrie* previous = nullptr;
            while (!pass->IsEmpty()) {
                CGraphicElem* e = pass->RemoveHead();
                CGeometrie* g = Move(e);
                // Splinters of the offset (shorter than 0.001) are left out.
                if (!g || g->GetLength() < 2 * kTol) {
                    delete e;
                    continue;
                }
                const double gap = previous ? Elem_EndPoint(*previous).Dist(Elem_StartPoint(*g)) : 0;
                if (previous && gap >= kTol && gap < 2 * kTol) {
                    // A gap no wider than a splinter is closed by a straight move.
                    path.AddTail(new CSegment_type(Elem_EndPoint(*previous), Elem_StartPoint(*g)));
                } else if (previous && gap >= kTol) {
                    if (run.kind == 3 || run.kind == 4) {
                        // The reference shares the pass's gap: a lengthening is also kept off
                        // the finished contour by the pass's offset.
                        const double keep = std::fabs(di) - kTol;
                        ExtendClear(run.tool, *previous, 1, *reference, base, keep);
                        path.ReindexElem(previous);
                        ExtendClear(run.tool, *g, 0, *reference, base, keep);
                        if (!LinkSafe(run, path, *reference, compKind, direction, Elem_EndPoint(*previous),
                                      Elem_StartPoint(*g))) {
                            delete g;
                            pass->DeleteAll();
                            reference->DeleteAll();
                            base.DeleteAll();
                            if (lastReference)
                                lastReference->DeleteAll();
                            return;
                        }
                    } else {
                        LinkPasses(run, path, compKind, Elem_EndPoint(*previous), Elem_StartPoint(*g));
                    }
                    Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_WORK]);
                }
                path.AddTail(g);
                previous = g;
                anyPass = true;
            }
            // 15.
            if (threading)
                path.AddTail(new CTech_infos_type(TECH_BLOCK_BEGIN2, 0.0));
            if (run.comp.mode >= 1)
                path.AddTail(new CTech_infos_type(TECH_CUTCOM_OFF, static_cast<double>(run.corrector)));
            lastReference = std::move(reference);
        }
        base.DeleteAll();
    }
    // 16. The retract. A thread is left straight out of its groove first: a move along the
    // thread's root, out of step with the spindle, would cut its flanks.
    CVector E;
    if (threading && anyPass && Turn_Last_Move(path, &E, nullptr)) {
        CVector lo, hi;
        run.profile.ComputeBox();
        run.profile.GetBox(&lo, &hi);
        const double clearance = std::max(1.0, 2 * run.R);
        auto off = [&](CVector p) {
            if (run.side == 2 || run.side == 3)
                p.x = run.side == 2 ? hi.x + clearance : lo.x - clearance;
            else
                p.y = run.side == 1 ? lo.y - clearance : hi.y + clearance;
            return p;
        };
        // The first pass is fed in from off the thread's surface as the later ones are: the
        // positioning at rapid stops there, not at the pass's depth in the material.
        for (POSITION pos = path.GetHeadPosition(); pos;) {
            POSITION at = pos;
            CGeometrie* m = Move(path.GetNext(pos));
            if (!m)
                continue;
            const CVector S = Elem_StartPoint(*m);
            // In front of the pass's opening record: the feed in is no cut in step.
            POSITION prev = at;
            path.GetPrev(prev);
            while (prev) {
                auto* r = dynamic_cast<CTech_infos_type*>(path.GetAt(prev));
                if (!r || r->GetKind() != TECH_BLOCK_END2)
                    break;
                at = prev;
                path.GetPrev(prev);
            }
            const CVector in = off(S);
            if (in.Dist(S) >= kTol)
                path.InsertBefore(at, new CSegment_type(in, S));
            break;
        }
        const CVector out = off(E);
        if (out.Dist(E) >= kTol) {
            Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_RETRACT]);
            path.AddTail(new CSegment_type(E, out));
        }
    }
    if (anyPass && lastReference) {
        // The thread's retract keeps off the thread's surface (the nose on it), not off its
        // last pass, deep in its groove.
        if (threading) {
            lastReference->DeleteAll();
            lastReference->CopyFrom(run.profile);
            CMatrix44 m;
            if (run.side == 2 || run.side == 3)
                m.SetTranslation(run.side == 2 ? run.R : -run.R, 0, 0);
            else
                m.SetTranslation(0, run.side == 1 ? -run.R : run.R, 0);
            lastReference->Transform(m);
        }
        AppendRetract(run, path, *lastReference);
    }
    if (lastReference)
        lastReference->DeleteAll();
}

void TurnAppended(CGrElemTree& path, POSITION after, double angle)
{
    if (angle == 0)
        return;
    CMatrix44 m;
    m.SetRotation(2, angle);
    POSITION pos = after;
    if (pos)
        path.GetNext(pos);
    else
        pos = path.GetHeadPosition();
    while (pos)
        path.GetNext(pos)->Transform(m);
    path.ReindexAll();
}

// Kinds 0, 2 and facing: straight strokes along the sweep direction between the stock level and
// the pass, chip-broken, left by angled retracts. False when the whole run ends (empty zone or
// no scan line).
bool SweepRoughing(TurnRun& run, CGrElemTree& path)
{
    CCycles_tournage& c = *run.cycle;
    const double P = run.passDepth;
    if (!(P > kTol))
        return false;
    // The pass: the prepared profile at the allowance, and its reference.
    CProfileList results;
    OffsetProfile(run, run.profile, run.d0, run.maxCorner, results);
    if (results.GetCount() != 1) {
        DeleteProfiles(results);
        return false;
    }
    std::unique_ptr<CProfile> zone(results.RemoveHead());
    // The zone closes on the left of travel: the pass runs with the stock on its left, along
    // +x in the working orientation.
    {
        const double turn = WorkingTurn(run);
        RotateZ(*zone, turn);
        const bool backward = LastEnd(*zone).x - FirstStart(*zone).x < -kTol;
        RotateZ(*zone, -turn);
        if (backward)
            zone->Reverse();
    }
    CProfile reference;
    if (!ReferenceOffset(run, run.profile, run.d0, reference))
        reference.CopyFrom(*zone);
    CProfile unclosed;
    unclosed.CopyFrom(*zone);
    // 1. The zone.
    Turn_Close_Zone_Y(*zone, nullptr, run.contours, 0, P);
    if (zone->IsEmpty() || zone->IsOpen()) {
        zone->DeleteAll();
        unclosed.DeleteAll();
        reference.DeleteAll();
        return false;
    }
    // 2. Turned by -theta and hatched.
    const double theta = run.sweepAngle;
    RotateZ(*zone, -theta);
    RotateZ(unclosed, -theta);
    RotateZ(reference, -theta);
    // The finished contour: the strokes' retracts keep the nose off it.
    CProfile finished;
    finished.CopyFrom(run.profile);
    RotateZ(finished, -theta);
    const double clearance = std::fabs(run.d0);
    zone->ComputeBox();
    reference.ComputeBox();
    CSweepLineList lines;
    Profile_Hatch(*zone, P, lines);
    auto freeLine = [](CSweepLine* line) {
        while (!line->IsEmpty())
            std::free(line->RemoveHead());
        delete line;
    };
    auto cleanup = [&]() {
        while (!lines.IsEmpty())
            freeLine(lines.RemoveHead());
        zone->DeleteAll();
        unclosed.DeleteAll();
        reference.DeleteAll();
        finished.DeleteAll();
    };
    if (lines.IsEmpty()) {
        cleanup();
        return false;
    }
    // 3. At most N lines, those nearest the finished profile: taken off the end of the list
    // that lies farther from the pass (the head for side 0 when the sweep is axial).
    auto lineDistance = [&](CSweepLine* line) {
        double best = 1e300;
        for (POSITION q = line->GetHeadPosition(); q;) {
            const CVector c = SweepCrossing_Point(*line->GetNext(q));
            CVector nearest;
            CGraphicElem* elem = nullptr;
            POSITION at = nullptr;
            double d = GEOM_UNSET;
            Chain_Nearest_Point(unclosed, 0, unclosed.GetCount(), &c, &nearest, &elem, &at, &d, 0);
            best = std::min(best, d);
        }
        return best;
    };
    if (run.contours > 0)
        while (lines.GetCount() > run.contours) {
            const bool headFarther = lineDistance(lines.GetHead()) >= lineDistance(lines.GetTail());
            freeLine(headFarther ? lines.RemoveHead() : lines.RemoveTail());
        }
    // 4, 5. The passes.
    const int compKind = c.CORRECTOR == 0 ? 0 : ((run.direction == 0) != (run.side == 0) ? TECH_CUTCOM_LEFT : TECH_CUTCOM_RIGHT);
    CGrElemTree passes;
    Turn_Rough_Passes(passes, *zone, lines, run.side == 0 ? 1 : 0, run.direction == 1 ? 1 : 0,
                      static_cast<BYTE>(run.kind == 2 || run.kind == 11 ? 1 : 0), 1, c.CORRECTOR != 0, compKind, run.corrector, P,
                      run.strategies->retract_radius.GetValue());
    if (!HasMove(passes)) {
        DeleteElems(&passes);
        cleanup();
        return true;
    }
    // 6. The walk.
    const POSITION before = path.GetTailPosition();
    CVector D = run.direction == 1 ? CVector(-1, 0, 0) : CVector(1, 0, 0);
    const int downward = run.side != 0 ? 1 : 0;
    bool plunge = false, first = true;
    CVector L;
    CVector lastStart;
    auto cut = [&](CGeometrie* m) {
        CGeometrie* g = m;
        Turn_Break_Chip(run.chipType, path, c.CORRECTOR, &g, run.chipValue, run.chipRetract, run.chipPause);
    };
    // Least-wear roughing holds back the moves that continue a stroke (along the contour, back
    // to the line before) and the records among them; before the next link they are cut as
    // their merge with the chord from their start to their end, which stays on the stock's
    // side of them.
    const bool leastWear = run.kind == 11;
    bool strokeCut = false;  // the stroke itself is cut; what continues it may be held back
    CProfile stored;
    CGrElemTree storedRecords;
    auto flushStored = [&]() {
        if (!HasMove(stored)) {
            stored.DeleteAll();
        } else {
            CProfile merged;
            merged.CopyFrom(stored);
            CSegment_type chord(FirstStart(stored), LastEnd(stored));
            if (chord.GetLength() >= kTol)
                Chain_Merge_Segment(merged, chord);
            // A merge that leaves the continuing moves for the part's side is not taken.
            bool clear = HasMove(merged) && FirstStart(merged).Dist(FirstStart(stored)) < kTol &&
                         LastEnd(merged).Dist(LastEnd(stored)) < kTol;
            for (POSITION q = merged.GetHeadPosition(); q && clear;)
                if (auto* seg = dynamic_cast<CSegment_type*>(Move(merged.GetNext(q))))
                    clear = !Turn_Move_Crosses(seg->GetStart(), seg->GetEnd(), &reference);
            CProfile& take = clear ? merged : stored;
            while (!take.IsEmpty()) {
                CGraphicElem* e = take.RemoveHead();
                CGeometrie* m = Move(e);
                if (!m || m->GetLength() < kTol) {
                    delete e;
                    continue;
                }
                Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_WORK]);
                cut(m);
            }
            merged.DeleteAll();
            stored.DeleteAll();
        }
        while (!storedRecords.IsEmpty())
            path.AddTail(storedRecords.RemoveHead());
    };
    while (!passes.IsEmpty()) {
        CGraphicElem* e = passes.RemoveHead();
        if (auto* r = dynamic_cast<CTech_infos_type*>(e)) {
            if (r->GetKind() == TECH_FRAME_CLOSE) {
                D = D * -1.0;
                delete r;
            } else if (r->GetKind() == TECH_BLOCK_BEGIN || r->GetKind() == TECH_BLOCK_END) {
                if (!first)
                    plunge = r->GetKind() == TECH_BLOCK_BEGIN;
                if (plunge)
                    strokeCut = false;
                delete r;
            } else if (leastWear && HasMove(stored)) {
                storedRecords.AddTail(r);
            } else {
                path.AddTail(r);
            }
            continue;
        }
        CGeometrie* m = Move(e);
        if (!m || m->GetLength() < kTol) {
            delete e;
            continue;
        }
        const CVector S = Elem_StartPoint(*m);
        const CVector endOfMove = Elem_EndPoint(*m);
        if (first) {
            Path_Set_Cutcom(c.CORRECTOR, compKind, run.corrector, path, 1);
            Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_WORK]);
            cut(m);
            first = false;
            strokeCut = true;
        } else if (std::hypot(S.x - L.x, S.y - L.y) < kTol) {
            if (leastWear && !plunge && strokeCut) {
                stored.AddTail(m);
            } else {
                strokeCut = strokeCut || !plunge;
                if (leastWear)
                    flushStored();
                Path_Set_Feed(path, FALSE, nullptr, plunge ? run.feeds[FEED_PLUNGE] : run.feeds[FEED_WORK]);
                cut(m);
            }
        } else {
            if (leastWear)
                flushStored();
            CVector U;
            Turn_Angled_Retract(&L, &S, &U, downward, run.retractAngle, run.retractLength, run.feeds[FEED_RISE],
                                c.CORRECTOR, path, 0, &unclosed, D, &finished, clearance);
            if (Turn_Move_Crosses(L, U, &reference)) {
                CVector lo, hi;
                reference.GetBox(&lo, &hi);
                const double d = 2 * run.R;
                double level = run.side == 0 ? hi.y + d : run.side == 1 ? lo.y - d : run.side == 2 ? lo.y + d : hi.y - d;
                const double feeds[4] = {run.feeds[FEED_RISE], run.feeds[FEED_RAPID], run.feeds[FEED_PLUNGE],
                                         run.feeds[FEED_RAPID]};
                const double extra[5] = {0, 0, 0, level, -1};
                Turn_Link_Passes(feeds, path, *run.strategies, run.tool, run.side, c.CORRECTOR, 0, run.corrector,
                                 compKind, 0, &level, L, U, extra);
            } else if (L.Dist(U) >= kTol) {
                Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_RAPID]);
                path.AddTail(new CSegment_type(L, U));
            }
            Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_PLUNGE]);
            Path_Set_Cutcom(c.CORRECTOR, compKind, run.corrector, path, 1);
            if (U.Dist(S) >= kTol)
                path.AddTail(new CSegment_type(U, S));
            Path_Set_Feed(path, FALSE, nullptr, plunge ? run.feeds[FEED_PLUNGE] : run.feeds[FEED_WORK]);
            cut(m);
            strokeCut = !plunge;
        }
        L = endOfMove;
        lastStart = S;
    }
    if (leastWear)
        flushStored();
    // 7.
    if (std::fabs(run.chipPause) >= kTol)
        path.AddTail(new CTech_infos_type(TECH_PAUSE, run.chipPause));
    Turn_Angled_Retract(&L, nullptr, nullptr, downward, run.retractAngle, run.retractLength, run.feeds[FEED_RISE],
                        c.CORRECTOR, path, 0, &unclosed, D, &finished, clearance);
    Path_Set_Cutcom(c.CORRECTOR, TECH_CUTCOM_OFF, 0, path, 0);
    // 8. Back by theta.
    TurnAppended(path, before, theta);
    RotateZ(reference, theta);
    run.roughReference.DeleteAll();
    run.roughReference.CopyFrom(reference);
    cleanup();
    return true;
}

// The distance from the point to the profile.
double DistanceTo(const CProfile& profile, const CVector& p)
{
    CVector nearest;
    CGraphicElem* elem = nullptr;
    POSITION at = nullptr;
    double d = GEOM_UNSET;
    Chain_Nearest_Point(profile, 0, profile.GetCount(), &p, &nearest, &elem, &at, &d, 0);
    return d;
}

// Kind 1: copies of the pass, from the stock box down to the pass, as the offset loops between
// the box (widened by R) and the region of the part under the pass. False when the whole run
// ends.
bool CopyRoughing(TurnRun& run, CGrElemTree& path)
{
    CCycles_tournage& c = *run.cycle;
    const double R = run.R;
    // A pass depth of nothing puts the copies R apart.
    const double P = std::fabs(run.passDepth) < kTol ? R : run.passDepth;
    if (!(P > 0) || !(R > kTol))
        return false;
    CProfileList results;
    OffsetProfile(run, run.profile, run.d0, run.maxCorner, results);
    if (results.GetCount() != 1) {
        DeleteProfiles(results);
        return false;
    }
    std::unique_ptr<CProfile> pass(results.RemoveHead());
    CProfile reference;
    if (!ReferenceOffset(run, run.profile, run.d0, reference))
        reference.CopyFrom(*pass);
    // The retracts are kept off the line of the nose centre at the pass (not only off the
    // pass itself, which the nose would cut into).
    CProfile centre;
    {
        CProfileList at;
        OffsetProfile(run, run.profile, run.d0 - R, run.maxCorner, at);
        if (at.GetCount() == 1) {
            CProfile* one = at.RemoveHead();
            centre.TakeElems(*one);
            centre.UpdateFlags();
            delete one;
        } else {
            centre.CopyFrom(*pass);
        }
        DeleteProfiles(at);
    }
    auto cleanup = [&]() {
        pass->DeleteAll();
        reference.DeleteAll();
        centre.DeleteAll();
    };
    // 1, 2.
    const bool sideFlag = run.side == 0;
    const double theta = run.sweepAngle;
    pass->ComputeBox();
    CVector lo, hi;
    pass->GetBox(&lo, &hi);
    RotateZ(*pass, theta);
    RotateZ(reference, theta);
    RotateZ(centre, theta);
    reference.ComputeBox();
    // 3. The box widened by R, and the part's side of the pass closed along its own box
    // widened by 2R.
    CProfile box;
    {
        const CVector k[5] = {{lo.x - R, lo.y - R, 0}, {lo.x - R, hi.y + R, 0}, {hi.x + R, hi.y + R, 0},
                              {hi.x + R, lo.y - R, 0}, {lo.x - R, lo.y - R, 0}};
        for (int i = 0; i < 4; ++i)
            box.AddTail(new CSegment_type(k[i], k[i + 1]));
        RotateZ(box, theta);
        box.UpdateFlags();
    }
    // A point just inside the finished contour tells the part's side (a negative offset
    // moves towards the stock).
    CVector inside;
    {
        CProfileList in;
        OffsetProfile(run, run.profile, std::min(0.01, R / 4), run.maxCorner, in);
        if (in.IsEmpty()) {
            box.DeleteAll();
            cleanup();
            return false;
        }
        CProfile& p = *in.GetHead();
        RotateZ(p, theta);
        for (POSITION pos = p.GetHeadPosition(); pos;)
            if (CGeometrie* g = Move(p.GetNext(pos))) {
                g->GetPointAt(0.5, &inside);
                break;
            }
        DeleteProfiles(in);
    }
    CProfile island;
    for (int attempt = 0; attempt < 2; ++attempt) {
        island.DeleteAll();
        island.CopyFrom(*pass);
        if (attempt == 1)
            island.Reverse();
        Turn_Extend_To_Boundary(island, 2 * R, nullptr);
        if (!island.IsOpen() && Chain_Contains_Point(island, inside))
            break;
        island.DeleteAll();
    }
    if (island.IsEmpty()) {
        box.DeleteAll();
        cleanup();
        return false;
    }
    // The retracts keep out of the part's side widened by the nose radius (round its ends too).
    {
        CProfileList widened;
        Chain_Offset_Uniform(widened, 0, R - 0.001, 2 * GEOM_PI + 1, island);
        if (widened.GetCount() == 1) {
            CProfile* one = widened.RemoveHead();
            centre.DeleteAll();
            centre.TakeElems(*one);
            centre.UpdateFlags();
            delete one;
        }
        DeleteProfiles(widened);
    }
    // 4. The loops, outward from the part: the wall (the box) and the island (the part).
    std::vector<CGrElemTree*> loops;
    {
        CPathContext context;
        COffsetSet& set = context.profileSet;
        set.AddChain(box, 0, 0, 0);
        set.AddChain(island, 0, 0, 0);
        box.DeleteAll();
        island.DeleteAll();
        if (set.sourceCount == 2) {
            Profiles_Orient_Pocket(set);
            set.OffsetGenerations(run.contours, 1, R, P, 0, 0, run.maxCorner);
            // 5.
            if ((run.direction == 0) == !sideFlag)
                set.ReverseGenerated();
            set.TakeLoops(loops);
        }
    }
    CGrElemTree passes;
    for (CGrElemTree* loop : loops) {
        while (!loop->IsEmpty())
            passes.AddTail(loop->RemoveHead());
        delete loop;
    }
    if (!HasMove(passes)) {
        DeleteElems(&passes);
        RotateZ(*pass, -theta);
        cleanup();
        return true;
    }
    // 6. No corrector number for this kind.
    run.corrector = 0;
    const int compKind = c.CORRECTOR == 0 ? 0 : ((run.direction == 0) != (run.side == 0) ? TECH_CUTCOM_LEFT : TECH_CUTCOM_RIGHT);
    // 7. The walk.
    const POSITION before = path.GetTailPosition();
    bool plunge = false, first = true;
    double d = -1;
    CVector L;
    CGeometrie* lastMove = nullptr;
    auto cut = [&](CGeometrie* m) {
        CGeometrie* g = m;
        Turn_Break_Chip(run.chipType, path, c.CORRECTOR, &g, run.chipValue, run.chipRetract, run.chipPause);
    };
    auto crossesPasses = [&](const CVector& a, const CVector& b) {
        if (Turn_Move_Crosses(a, b, &reference))
            return true;
        // Against the copies still to come: a link must not cut through them.
        return Turn_Move_Crosses(a, b, &passes);
    };
    auto reversedEnd = [&]() {
        CVector e = lastMove ? Elem_EndDirection(*lastMove) : CVector(1, 0, 0);
        return e * -1.0;
    };
    while (!passes.IsEmpty()) {
        CGraphicElem* e = passes.RemoveHead();
        if (auto* r = dynamic_cast<CTech_infos_type*>(e)) {
            if (r->GetKind() == TECH_FRAME_CLOSE) {
                d = r->GetValue() == 0 ? -1 : 1;
                delete r;
            } else if (r->GetKind() == TECH_BLOCK_BEGIN || r->GetKind() == TECH_BLOCK_END) {
                plunge = r->GetKind() == TECH_BLOCK_BEGIN;
                delete r;
            } else {
                path.AddTail(r);
            }
            continue;
        }
        CGeometrie* m = Move(e);
        if (!m || m->GetLength() < kTol) {
            delete e;
            continue;
        }
        const CVector S = Elem_StartPoint(*m);
        const CVector endOfMove = Elem_EndPoint(*m);
        const double feed = plunge ? run.feeds[FEED_PLUNGE] : run.feeds[FEED_WORK];
        if (first) {
            Path_Set_Cutcom(c.CORRECTOR, compKind, 0, path, 1);
            Path_Set_Feed(path, FALSE, nullptr, feed);
            cut(m);
            first = false;
        } else if (std::hypot(S.x - L.x, S.y - L.y) < kTol) {
            Path_Set_Feed(path, FALSE, nullptr, feed);
            path.AddTail(m);
        } else {
            double angle = run.retractAngle * d;
            if (run.direction == 0 && (run.side == 0 || run.side == 1))
                angle = -angle;
            CVector U;
            Turn_Angled_Retract(&L, &S, &U, run.side == 1 ? 1 : 0, angle, run.retractLength, run.feeds[FEED_RISE],
                                c.CORRECTOR, path, 1, &centre, reversedEnd());
            // A retract that went towards the part would bring the next start down nearer the
            // part than the loop itself: the loop is then entered at its start.
            if (DistanceTo(*pass, U) < DistanceTo(*pass, S) - kTol)
                U = S;
            if (crossesPasses(L, U) || crossesPasses(U, S)) {
                CVector rlo, rhi;
                reference.GetBox(&rlo, &rhi);
                double level = run.side == 1 ? rlo.y - 2 * R : rhi.y + 2 * R;
                const double feeds[4] = {run.feeds[FEED_RISE], run.feeds[FEED_RAPID], run.feeds[FEED_PLUNGE],
                                         run.feeds[FEED_RAPID]};
                const double extra[5] = {0, 0, 0, level, -1};
                Turn_Link_Passes(feeds, path, *run.strategies, run.tool, run.side, c.CORRECTOR, 0, 0, compKind, 0,
                                 &level, L, U, extra);
            } else if (L.Dist(U) >= kTol) {
                path.AddTail(new CSegment_type(L, U));
            }
            Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_PLUNGE]);
            Path_Set_Cutcom(c.CORRECTOR, compKind, 0, path, 1);
            if (U.Dist(S) >= kTol)
                path.AddTail(new CSegment_type(U, S));
            Path_Set_Feed(path, FALSE, nullptr, feed);
            cut(m);
        }
        L = endOfMove;
        lastMove = Move(path.GetTail());
        if (!lastMove)
            lastMove = m;
    }
    // 8.
    if (std::fabs(run.chipPause) >= kTol)
        path.AddTail(new CTech_infos_type(TECH_PAUSE, run.chipPause));
    double angle = run.retractAngle * d;
    if (run.direction == 0)
        angle = -angle;
    Turn_Angled_Retract(&L, nullptr, nullptr, run.side != 0 ? 1 : 0, angle, run.retractLength, run.feeds[FEED_RISE],
                        c.CORRECTOR, path, 1, &centre, reversedEnd());
    Path_Set_Cutcom(c.CORRECTOR, TECH_CUTCOM_OFF, 0, path, 0);
    // 9. Back by -theta. The final retract is kept off the nose centre's line, as the loops'
    // retracts are (the pass here is the finished contour itself).
    TurnAppended(path, before, -theta);
    RotateZ(reference, -theta);
    RotateZ(centre, -theta);
    run.roughReference.DeleteAll();
    run.roughReference.CopyFrom(centre);
    RotateZ(*pass, -theta);
    cleanup();
    return true;
}

// The holder value of groove roughing: 1 with a fixed holder, flipped for an orientation angle
// between pi/2 and 3pi/2.
// The spans (x from, x to) where the horizontal line at y lies inside the closed zone.
std::vector<std::pair<double, double>> ZoneSpansAt(const CProfile& zone, double y)
{
    CVector lo, hi;
    const_cast<CProfile&>(zone).ComputeBox();
    const_cast<CProfile&>(zone).GetBox(&lo, &hi);
    std::vector<double> xs;
    CSegment_type line(CVector(lo.x - 1, y, 0), CVector(hi.x + 1, y, 0));
    for (POSITION pos = zone.GetHeadPosition(); pos;) {
        auto* g = dynamic_cast<CGeometrie*>(zone.GetNext(pos));
        if (!g)
            continue;
        CVector* pts = nullptr;
        const int n = Elem_Intersect(*g, line, &pts);
        for (int k = 0; k < n; ++k) {
            const CVector q = pts[k];
            if (g->IsPointOn(&q, 1, kTol) && line.IsPointOn(&q, 1, kTol))
                xs.push_back(q.x);
        }
    }
    std::sort(xs.begin(), xs.end());
    // A crossing at an element's joint is found on both elements.
    std::vector<double> u;
    for (double x : xs)
        if (u.empty() || x - u.back() > 1e-7)
            u.push_back(x);
    std::vector<std::pair<double, double>> spans;
    for (size_t k = 0; k + 1 < u.size(); k += 2)
        spans.push_back({u[k], u[k + 1]});
    return spans;
}

// Each stroke keeps the part of its spans where the line reach farther along y crosses the
// zone too; strokes left empty go. A stroke is added at the farthest position the blade fits
// (the zone's extreme in the reach's sense less the reach), where the even spacing of the
// lines rarely falls.
void BladeStrokes(const CProfile& zone, double reach, std::vector<CSweepLine*>& strokes)
{
    auto freeLine = [](CSweepLine* line) {
        while (!line->IsEmpty())
            std::free(line->RemoveHead());
        delete line;
    };
    auto limited = [&](double y) {
        std::vector<std::pair<double, double>> out;
        for (const auto& a : ZoneSpansAt(zone, y))
            for (const auto& b : ZoneSpansAt(zone, y + reach)) {
                const double x0 = std::max(a.first, b.first), x1 = std::min(a.second, b.second);
                if (x1 - x0 >= kTol)
                    out.push_back({x0, x1});
            }
        return out;
    };
    auto fill = [](CSweepLine* line, double y, double z, const std::vector<std::pair<double, double>>& spans) {
        while (!line->IsEmpty())
            std::free(line->RemoveHead());
        for (const auto& sp : spans)
            for (double x : {sp.first, sp.second}) {
                auto* r = static_cast<SweepCrossing*>(std::malloc(sizeof(SweepCrossing)));
                *r = SweepCrossing{x, y, z, 0, 0};
                line->AddTail(r);
            }
    };
    std::vector<CSweepLine*> kept;
    double far = 0;
    double z = 0;
    bool any = false;
    for (CSweepLine* line : strokes) {
        const double y = line->GetHead()->y;
        z = line->GetHead()->z;
        far = !any ? y : reach > 0 ? std::max(far, y) : std::min(far, y);
        any = true;
        const auto spans = limited(y);
        if (spans.empty()) {
            freeLine(line);
            continue;
        }
        fill(line, y, z, spans);
        kept.push_back(line);
    }
    if (any) {
        // The farthest line lies a hair inside the zone's extreme.
        const double y = far - reach;
        const auto spans = limited(y);
        bool known = false;
        for (CSweepLine* line : kept)
            known = known || std::fabs(line->GetHead()->y - y) < kTol;
        if (!spans.empty() && !known) {
            auto* line = new CSweepLine;
            fill(line, y, z, spans);
            // In the strokes' order: the lines run from the top down.
            auto at = kept.begin();
            while (at != kept.end() && (*at)->GetHead()->y > y)
                ++at;
            kept.insert(at, line);
        }
    }
    strokes = kept;
}

// How far a grooving blade reaches along the axis from its programmed corner beyond the
// nose (signed: +x for the first corrector, -x for the second); 0 for a blade that the
// compensation of both correctors handles, for a tool that is no blade, or one not radial.
double GrooveBladeReach(const TurnRun& run)
{
    if (run.tool.type != 7 || run.cycle->Coupant == 2 || (run.side != 0 && run.side != 1) ||
        std::fabs(run.tool.retract_value.GetValue()) >= kTol)
        return 0;
    const double w = run.tool.cut_length.GetValue() - 2 * run.R;
    if (w <= kTol)
        return 0;
    return run.cycle->Coupant == 1 ? -w : w;
}

int GrooveHolder(const TurnRun& run)
{
    int c = run.tool.br_fixe ? 1 : 0;
    const double o = std::fabs(run.tool.retract_value.GetValue() * GEOM_PI / 180.0);
    if (o > GEOM_PI / 2 + 0.00005 && o < 3 * GEOM_PI / 2 - 0.00005)
        c = 1 - c;
    return c;
}

// Kind 6: strokes across the groove, level by level. False when the whole run ends.
bool GrooveRoughing(TurnRun& run, CGrElemTree& path)
{
    CCycles_tournage& c = *run.cycle;
    const double P = run.passDepth;
    if (!(P > kTol))
        return false;
    CProfileList results;
    OffsetProfile(run, run.profile, run.d0, run.maxCorner, results);
    if (results.GetCount() != 1) {
        DeleteProfiles(results);
        return false;
    }
    std::unique_ptr<CProfile> zone(results.RemoveHead());
    CProfile reference;
    if (!ReferenceOffset(run, run.profile, run.d0, reference))
        reference.CopyFrom(*zone);
    // 1. The direction flag of the scan passes.
    int direction = run.direction;
    const bool flag = direction == 2 ? run.side == 1 : ((direction == 0) != (run.side != 1 && run.side != 3));
    // 2. The working angle; the zone closed in the frame turned back by pi/2.
    double theta = run.tool.retract_value.GetValue() * GEOM_PI / 180.0;
    theta += run.side == 1 ? -GEOM_PI : run.side == 2 ? GEOM_PI / 2 : run.side == 3 ? -GEOM_PI / 2 : 0;
    theta += run.sweepAngle;
    RotateZ(*zone, -theta);
    RotateZ(reference, -theta);
    RotateZ(*zone, GEOM_PI / 2);
    Turn_Close_Zone_Y(*zone, nullptr, 0, 0, P);
    RotateZ(*zone, -GEOM_PI / 2);
    if (zone->IsEmpty() || zone->IsOpen()) {
        zone->DeleteAll();
        reference.DeleteAll();
        return false;
    }
    // A radial blade wider than its nose reaches across its width from the corner it is
    // programmed by, along +x for the first corrector and -x for the second: that corner's
    // strokes keep to where the zone also holds the blade's far corner (the reach, in the
    // frame of the strokes, is along y).
    const double blade = GrooveBladeReach(run);
    const double reachY = TurnedZ(CVector(blade > 0 ? blade - kTol : blade < 0 ? blade + kTol : 0, 0, 0), -theta).y;
    // 3. Levels.
    const int M = std::max(1, static_cast<int>(c.MACH_ANGLE.GetValue()));
    zone->ComputeBox();
    CVector lo, hi;
    zone->GetBox(&lo, &hi);
    reference.ComputeBox();
    CVector rlo, rhi;
    reference.GetBox(&rlo, &rhi);
    const double w = (hi.x - lo.x) / M;
    // The strokes return at the reference's top; a blade that reaches across its width returns
    // a nose radius higher, so that it passes over the lands beside the groove.
    const double returnLevel = rhi.x + (std::fabs(blade) > kTol ? run.R : 0.0);
    const POSITION before = path.GetTailPosition();
    // 5. Compensation values.
    int holder = GrooveHolder(run);
    int compKind = 0;
    double corrector = 0;
    auto setComp = [&]() {
        if (c.CORRECTOR == 0) {
            compKind = 0;
            corrector = 0;
            return;
        }
        corrector = holder == 1 ? run.tool.cor_radius2.GetValue() : run.tool.cor_radius.GetValue();
        compKind = (holder == 1) != (run.side != 1 && run.side != 3) ? TECH_CUTCOM_LEFT : TECH_CUTCOM_RIGHT;
    };
    if (c.CORRECTOR > 0 && direction == 2)
        direction = 0;
    auto freeLine = [](CSweepLine* line) {
        while (!line->IsEmpty())
            std::free(line->RemoveHead());
        delete line;
    };
    CVector L;
    bool anyMove = false;
    for (int l = 1; l <= M; ++l) {
        const double xl = hi.x - l * w, xprev = hi.x - (l - 1) * w;
        // 4.1 The strokes of the level.
        CSweepLineList lines;
        Profile_Hatch(*zone, P, lines);
        if (lines.IsEmpty())
            break;
        // Lines whose crossings meet (a touched corner) hold no stroke.
        std::vector<CSweepLine*> strokes;
        while (!lines.IsEmpty()) {
            CSweepLine* line = lines.RemoveHead();
            const bool empty = line->GetCount() < 2 || std::fabs(line->GetTail()->x - line->GetHead()->x) < kTol;
            if (empty)
                freeLine(line);
            else
                strokes.push_back(line);
        }
        if (std::fabs(reachY) > kTol)
            BladeStrokes(*zone, reachY, strokes);
        if (strokes.empty())
            break;
        const int n = static_cast<int>(strokes.size());
        // 4.2 Bothway: the first n - n/2 in order, the rest reversed.
        if (run.direction == 2) {
            std::vector<CSweepLine*> r(strokes.begin(), strokes.begin() + (n - n / 2));
            for (int i = n - 1; i >= n - n / 2; --i)
                r.push_back(strokes[static_cast<size_t>(i)]);
            strokes = r;
        }
        // 4.3 At most N strokes.
        if (run.contours > 0)
            while (static_cast<int>(strokes.size()) > run.contours) {
                if (run.direction == 1) {
                    freeLine(strokes.back());
                    strokes.pop_back();
                } else {
                    freeLine(strokes.front());
                    strokes.erase(strokes.begin());
                }
            }
        // 4.4 Levels overlap by 1.0.
        if (M > 1) {
            std::vector<CSweepLine*> kept;
            for (CSweepLine* line : strokes) {
                while (line->GetCount() > 2)
                    std::free(line->RemoveHead());
                if (line->GetCount() < 2 || line->GetHead()->x > xprev + 1.0) {
                    freeLine(line);
                    continue;
                }
                line->GetHead()->x = std::max(line->GetHead()->x, xl);
                line->GetTail()->x = std::min(line->GetTail()->x, xprev + 1.0);
                kept.push_back(line);
            }
            strokes = kept;
        }
        for (CSweepLine* line : strokes)
            lines.AddTail(line);
        const int count = static_cast<int>(lines.GetCount());
        // 4.5 The passes.
        CGrElemTree passes;
        Turn_Rough_Passes(passes, *zone, lines, 1, flag ? 1 : 0, 0, 0, 0, 0, 0, TURN_UNLIMITED_BAND,
                          run.strategies->retract_radius.GetValue());
        // 4.6 The walk.
        holder = GrooveHolder(run);
        setComp();
        const int vectorSwitch = (run.side != 1) != (holder == 1) ? 1 : 0;
        bool firstMove = true;
        int counter = 0;
        CVector Sp, lastStart;
        const double feeds3[3] = {run.feeds[FEED_RAPID], run.feeds[FEED_PLUNGE], run.feeds[FEED_WORK]};
        while (!passes.IsEmpty()) {
            CGraphicElem* e = passes.RemoveHead();
            if (auto* r = dynamic_cast<CTech_infos_type*>(e)) {
                if (firstMove)
                    delete r;
                else
                    path.AddTail(r);
                continue;
            }
            CGeometrie* m = Move(e);
            if (!m || m->GetLength() < kTol) {
                delete e;
                continue;
            }
            const CVector S = Elem_StartPoint(*m), E = Elem_EndPoint(*m);
            if (firstMove) {
                if (anyMove && Sq(L, S) >= kSqTol)
                    Turn_Link_Around_Box(L, S, feeds3, &reference, c.CORRECTOR, compKind, corrector, c.Coupant,
                                         vectorSwitch, path);
                Path_Set_Cutcom(c.CORRECTOR, compKind, corrector, path, 1);
                Path_Set_Vector_Record(path, holder, run.offsetVector[0], run.offsetVector[1], run.offsetVector[2]);
                // As every later stroke, the first comes in from the return level: the approach
                // (at rapid) ends with the edge at the top, not a nose radius into the stock.
                if (S.x < returnLevel - kTol) {
                    Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_PLUNGE]);
                    path.AddTail(new CSegment_type(CVector(returnLevel, S.y, S.z), S));
                }
                Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_WORK]);
                CGeometrie* g = m;
                Turn_Break_Chip(run.chipType, path, c.CORRECTOR, &g, run.chipValue, run.chipRetract, run.chipPause);
                Sp = S;
                firstMove = false;
            } else if (std::hypot(S.x - L.x, S.y - L.y) < kTol) {
                Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_WORK]);
                path.AddTail(m);
            } else {
                // 6.3 A new stroke: back out to the return point, across, then in.
                double qx = std::max(S.x, returnLevel);
                if (M > 1 && qx > xprev + 1.0)
                    qx = xprev + 1.0;
                const CVector Q(qx, Sp.y, Sp.z);
                if (Q.Dist(L) >= kTol) {
                    Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_RISE]);
                    Path_Set_Cutcom(c.CORRECTOR, compKind, corrector, path, 3);
                    path.AddTail(new CSegment_type(L, Q));
                    L = Q;
                }
                ++counter;
                if (run.direction == 2 && counter == count / 2) {
                    holder = GrooveHolder(run);
                    compKind = holder == 1 ? TECH_CUTCOM_RIGHT : TECH_CUTCOM_LEFT;
                    corrector = holder == 1 ? run.tool.cor_radius2.GetValue() : run.tool.cor_radius.GetValue();
                }
                Path_Set_Cutcom(c.CORRECTOR, compKind, corrector, path, 1);
                Path_Set_Vector_Record(path, holder, run.offsetVector[0], run.offsetVector[1], run.offsetVector[2]);
                if (std::fabs(S.y - L.y) >= kTol) {
                    Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_PLUNGE]);
                    path.AddTail(new CSegment_type(L, CVector(L.x, S.y, L.z)));
                    L = CVector(L.x, S.y, L.z);
                }
                if (L.Dist(S) >= kTol)
                    path.AddTail(new CSegment_type(L, S));
                Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_WORK]);
                CGeometrie* g = m;
                Turn_Break_Chip(run.chipType, path, c.CORRECTOR, &g, run.chipValue, run.chipRetract, run.chipPause);
                if (l == M && std::fabs(run.chipPause) >= kTol)
                    path.AddTail(new CTech_infos_type(TECH_PAUSE, run.chipPause));
                Sp = S;
            }
            L = E;
            lastStart = S;
            anyMove = true;
        }
        // 6.4, and the level's end.
        if (!firstMove) {
            const CVector Q(std::max(lastStart.x, returnLevel), Sp.y, Sp.z);
            if (Q.Dist(L) >= kTol) {
                Path_Set_Feed(path, FALSE, nullptr, run.feeds[FEED_RISE]);
                Path_Set_Cutcom(c.CORRECTOR, compKind, corrector, path, 3);
                path.AddTail(new CSegment_type(L, Q));
                L = Q;
            }
            CVector cur = L;
            Turn_Angled_Retract(&cur, nullptr, nullptr, 0, 0, 0, run.feeds[FEED_RISE], c.CORRECTOR, path, 0, nullptr,
                                CVector(-std::cos(theta), -std::sin(theta), 0));
            Path_Set_Cutcom(c.CORRECTOR, TECH_CUTCOM_OFF, 0, path, 0);
        }
    }
    // 7.
    TurnAppended(path, before, theta);
    RotateZ(reference, theta);
    run.roughReference.DeleteAll();
    run.roughReference.CopyFrom(reference);
    if (std::fabs(blade) > kTol) {
        // The final retract keeps the blade over the lands too: its limit a nose radius out.
        CMatrix44 out;
        out.SetTranslation(0, run.side == 1 ? -run.R : run.R, 0);
        run.roughReference.Transform(out);
    }
    run.corrector = static_cast<int>(corrector);
    zone->DeleteAll();
    reference.DeleteAll();
    return true;
}

// Step 8: the approach between kinds 29 and 30, before the first move.
void AppendApproach(TurnRun& run, CGrElemTree& path)
{
    CTech_infos_type* vectorRecord = nullptr;
    CTech_infos_type* compRecord = nullptr;
    POSITION kind20 = nullptr, firstMove = nullptr;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        CGraphicElem* e = path.GetNext(pos);
        if (auto* r = dynamic_cast<CTech_infos_type*>(e)) {
            if (r->GetKind() == TECH_VECTOR && !vectorRecord)
                vectorRecord = r;
            if ((r->GetKind() == TECH_CUTCOM_LEFT || r->GetKind() == TECH_CUTCOM_RIGHT) && !compRecord)
                compRecord = r;
            if (r->GetKind() == TECH_TURN_THREAD && !kind20)
                kind20 = at;
            continue;
        }
        if (Move(e)) {
            firstMove = at;
            break;
        }
    }
    if (!firstMove)
        return;
    CGeometrie* first = Move(path.GetAt(firstMove));
    const CVector S = Elem_StartPoint(*first);
    CVector points[2] = {run.approachPoints[0], run.approachPoints[1]};
    const BYTE angleCode = static_cast<BYTE>(std::clamp(static_cast<int>(run.cycle->approach_z.GetValue()), 0, 8));
    Turn_Start_Points(&path, run.approachKinds, static_cast<BYTE>(run.side), angleCode, run.approachValues, points, 1);
    if (run.approachKinds[1] == -1)
        points[1] = points[0];
    const CVector p1 = points[0], p2 = points[1];
    if (!(Sq(p1, p2) >= kSqTol || Sq(p2, S) >= kSqTol))
        return;

    // The approach is tested against the contour at the allowance (the nose centre's limit).
    CProfile reference;
    if (std::fabs(run.d0) > 0.001)
        ReferenceOffset(run, run.profile, run.d0, reference);
    if (reference.IsEmpty())
        reference.CopyFrom(run.profile);
    CGrElemTree moves;
    if (Sq(p1, p2) >= kSqTol) {
        const int mo = run.approachOrders[1];
        std::vector<CVector> corner{p1};
        if (mo == 0)
            corner.push_back(CVector(p2.x, p1.y, p1.z));
        else if (mo == 1)
            corner.push_back(CVector(p1.x, p2.y, p1.z));
        corner.push_back(p2);
        for (size_t i = 1; i < corner.size(); ++i)
            if (corner[i - 1].Dist(corner[i]) >= kTol)
                moves.AddTail(new CSegment_type(corner[i - 1], corner[i]));
        if (run.approachOrders[0] == 3)
            Turn_Safe_Approach(nullptr, moves, reference, nullptr, run.side, std::max(2 * run.R, 0.5));
    }
    if (Sq(p2, S) >= kSqTol) {
        CGrElemTree last;
        last.AddTail(new CSegment_type(p2, S));
        if (run.approachOrders[1] == 3) {
            CGeometrie* before = moves.IsEmpty() ? nullptr : Move(moves.GetTail());
            Turn_Safe_Approach(before, last, reference, nullptr, run.side, std::max(2 * run.R, 0.5));
        }
        moves.AddTailList(&last);
        last.RemoveAll();
    }
    // The feed in force for the pass, restored after the approach.
    CTech_infos_type* passFeed = Path_Find_Feed_Back(path, firstMove);
    const double workFeed = passFeed ? passFeed->GetValue() : run.feeds[FEED_WORK];
    // The records around the moves.
    const POSITION anchor = kind20 ? kind20 : firstMove;
    POSITION at30 = path.InsertBefore(anchor, new CTech_infos_type(TECH_BLOCK_END, 0.0, 1e12, 1e12, 1e12));
    POSITION at29 = path.InsertBefore(at30, new CTech_infos_type(TECH_BLOCK_BEGIN, 0.0, 1e12, 1e12, 1e12));
    if (compRecord) {
        POSITION c = path.InsertBefore(at29, new CTech_infos_type(compRecord->GetKind(), compRecord->GetValue()));
        if (vectorRecord) {
            auto* v = new CTech_infos_type(TECH_VECTOR, vectorRecord->GetValue());
            const CVector& p = vectorRecord->GetPosition();
            v->SetPosition(p.x, p.y, p.z);
            path.InsertAfter(c, v);
        }
    } else if (vectorRecord) {
        auto* v = new CTech_infos_type(TECH_VECTOR, vectorRecord->GetValue());
        const CVector& p = vectorRecord->GetPosition();
        v->SetPosition(p.x, p.y, p.z);
        path.InsertBefore(at29, v);
    }
    POSITION firstApproach = nullptr;
    while (!moves.IsEmpty()) {
        POSITION at = path.InsertBefore(at30, moves.RemoveHead());
        if (!firstApproach)
            firstApproach = at;
    }
    if (firstApproach) {
        Path_Set_Feed(path, TRUE, firstApproach, run.feeds[FEED_APPROACH]);
        Path_Set_Feed(path, FALSE, firstMove, workFeed);
    }
    reference.DeleteAll();
}

void FinishList(TurnRun& run, CGrElemTree& path)
{
    // 11. One compensation cancel with the corrector number at the end.
    if (run.comp.mode >= 1) {
        for (POSITION pos = path.GetTailPosition(); pos;) {
            const POSITION at = pos;
            auto* r = dynamic_cast<CTech_infos_type*>(path.GetPrev(pos));
            if (r && r->GetKind() == TECH_CUTCOM_OFF) {
                path.RemoveAt(at);
                delete r;
                break;
            }
        }
        path.AddTail(new CTech_infos_type(TECH_CUTCOM_OFF, static_cast<double>(run.corrector)));
    }
    // 12. The mirrored machine.
    if (run.mirrored) {
        CMatrix44 m;
        m.SetRotation(0, GEOM_PI);
        for (POSITION pos = path.GetHeadPosition(); pos;) {
            const POSITION at = pos;
            CGraphicElem* e = path.GetNext(pos);
            auto* r = dynamic_cast<CTech_infos_type*>(e);
            if (r && (r->GetKind() == TECH_CUTCOM_LEFT || r->GetKind() == TECH_CUTCOM_RIGHT)) {
                const signed char other = r->GetKind() == TECH_CUTCOM_LEFT ? TECH_CUTCOM_RIGHT : TECH_CUTCOM_LEFT;
                path.SetAt(at, new CTech_infos_type(other, r->GetValue()));
                delete r;
                continue;
            }
            if (!r)
                e->Transform(m);
        }
    }
    // 13. Machine axes.
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (auto* g = dynamic_cast<CGeometrie*>(e)) {
            if (!IsRecord(g))
                g->RotateAxes();
        }
    }
    path.ReindexAll();
}

// The cycles that meet the bar whole (roughing, parting-off) on the outside: the tool is brought
// to its first cut at rapid, and a first cut that starts with the nose inside the bar (for
// roughing the part's box, up to its largest radius; for parting-off the top of its cut, where
// its plunge starts with the nose centre) is entered at its feed from where the edge is at the
// bar's top.
void EnterFromTheBar(TurnRun& run, CGrElemTree& path)
{
    if (run.side != 0)
        return;
    const double nose = run.cycle->CORRECTOR >= 2 && run.firstRun ? 0.0 : run.R;
    double top = 0;
    if (run.kind != 7) {
        CProfile bar;
        if (!CloneElements(run, bar))
            return;
        bar.ComputeBox();
        CVector lo, hi;
        bar.GetBox(&lo, &hi);
        bar.DeleteAll();
        top = hi.y + nose;
    }
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        CGraphicElem* e = path.GetNext(pos);
        if (auto* r = dynamic_cast<CTech_infos_type*>(e)) {
            if (r->GetKind() == TECH_BLOCK_BEGIN)
                return;  // an approach of the page's own: it is tested apart
            continue;
        }
        CGeometrie* m = Move(e);
        if (!m)
            continue;
        const CVector S = Elem_StartPoint(*m), E = Elem_EndPoint(*m);
        if (run.kind == 7)
            top = std::fabs(E.x - S.x) < kTol && E.y < S.y - kTol ? S.y + nose : S.y;
        if (S.y < top - kTol)
            path.InsertBefore(at, new CSegment_type(CVector(S.x, top, S.z), S));
        return;
    }
}

// Kind 7 on a drawn outline: the cut between the entry and exit points (the outline's ends by
// default), both faces at the top of the outline's box, no chamfers.
void PartingOff(TurnRun& run, CGrElemTree& path)
{
    CCycles_tournage& c = *run.cycle;
    CProfile& p = run.profile;
    p.DeleteAll();
    if (!CloneElements(run, p))
        return;
    p.ComputeBox();
    CVector lo, hi;
    p.GetBox(&lo, &hi);
    // A cycle page made for a parting-off operation takes its cut, levels and chamfers from it:
    // the operation's one segment from (0, r1, z) to (0, r2, z), read as (z, 0, r) here.
    CTurnPartingSource* source = dynamic_cast<CTurnPartingSource*>(run.op);
    if (!source && c.operation)
        source = dynamic_cast<CTurnPartingSource*>(c.operation);
    TurnPartingArgs a;
    a.fromOutline = !(c.page_kind == 4 && source);
    a.outline = &p;
    a.path = &path;
    // The zone points in the record's form (X radius, Z axial); the outline's ends unless the
    // cycle's points lie on it.
    const CVector first = FirstStart(p), last = LastEnd(p);
    double t = 0;
    a.zone[0] = LocateOn(p, PlacedPoint(run, c.start_point), &t) >= 0 ? c.start_point : CVector(first.y, 0, first.x);
    a.zone[1] = LocateOn(p, PlacedPoint(run, c.end_point), &t) >= 0 ? c.end_point : CVector(last.y, 0, last.x);
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    run.op->GetReferences(&A, &X, &Y, &Z, &D);
    if (a.zone[0].Dist(c.start_point) < 1e-12 || a.zone[1].Dist(c.end_point) < 1e-12) {
        a.placement.SetRotation(2, A * GEOM_PI / 180.0);
        a.placement.SetTranslation(X, Y, Z);
    }
    a.startExt[0] = run.startExt.type;
    a.startExtDistance = run.startExt.distance;
    a.startExtAngle = run.startExt.angle;
    a.endExt[0] = run.endExt.type;
    a.endExtDistance = run.endExt.distance;
    a.endExtAngle = run.endExt.angle;
    a.side = run.side;
    a.corrector = c.CORRECTOR;
    a.correctorNumber = run.corrector;
    a.coupant = c.Coupant;
    a.secondRun = !run.firstRun;
    a.cuttingDiameter = 2 * run.R;
    a.W = run.tool.cut_length.GetValue();
    a.D = run.tool.cut_conditions.DSD.GetValue();
    Turn_Parting_Faces(source, c.page_kind == 4, hi.y, a.faceLevels, a.chamferSizes, a.chamferTypes);
    a.workFeed = run.feeds[FEED_WORK];
    a.riseFeed = run.feeds[FEED_RISE];
    a.chipType = run.chipType;
    a.chipValue = run.chipValue;
    a.chipRetract = run.chipRetract;
    a.chipPause = run.chipPause;
    a.vector = CVector(run.offsetVector[0], run.offsetVector[1], run.offsetVector[2]);
    CProfile outline;
    outline.CopyFrom(p);
    a.outline = &outline;
    Turn_Parting_Path(a);
    outline.DeleteAll();
    // The retract's limit is the nose centre's: the outline grown off the part (the side whose
    // box reaches farther from the axis) by the nose radius, by the blade's width for a parting
    // blade, which reaches across from its programmed corner; not the part's surface itself.
    const double grow = run.tool.type == 7 ? std::max(run.R, run.tool.cut_length.GetValue()) : run.R;
    if (grow > kTol) {
        // Lengthened at its ends first: the cut lies beyond the outline's end.
        Profile_Extend_End(p, true, grow);
        Profile_Extend_End(p, false, grow);
        CProfile grown;
        double best = -1e300;
        for (double sign : {1.0, -1.0}) {
            CProfileList out;
            Chain_Offset_Uniform(out, 1, sign * grow, 2 * GEOM_PI, p);
            Keep_Open_Profiles(out);
            if (out.GetCount() == 1) {
                out.GetHead()->ComputeBox();
                CVector lo, hi;
                out.GetHead()->GetBox(&lo, &hi);
                if (hi.y > best) {
                    best = hi.y;
                    grown.DeleteAll();
                    grown.CopyFrom(*out.GetHead());
                }
            }
            DeleteProfiles(out);
        }
        if (!grown.IsEmpty()) {
            p.DeleteAll();
            p.CopyFrom(grown);
            grown.DeleteAll();
        }
    }
}

// Kind 9: the drawn tooth space cut along the profile; then the end-of-thread record and the
// retract.
void SpecialThreads(TurnRun& run, CGrElemTree& path)
{
    CCycles_tournage& c = *run.cycle;
    run.profile.DeleteAll();
    if (!CloneElements(run, run.profile))
        return;
    TurnSpecialThreadArgs a;
    a.path = &path;
    a.threadPath = &run.profile;
    a.toothForm = c.GetThreadProfile();
    a.tool = &run.tool;
    a.strategies = run.strategies;
    a.side = run.side;
    a.direction = c.direction;
    a.mode = c.mode_picture;
    a.lateralStep = c.MACH_ANGLE.GetValue();
    a.levelDepth = run.passDepth;
    a.levels = static_cast<int>(c.pass_count);
    a.radialAllowance = run.allowZ;
    a.axialAllowance = run.allowX;
    a.starts = static_cast<int>(c.NB_FILETS.GetValue());
    a.pitch = c.STEP.GetValue();
    a.startAngle = c.thread_angle.GetValue();
    a.compMode = c.CORRECTOR;
    a.compKind = run.comp.kind;
    a.corrector = run.corrector;
    a.startExt[0] = run.startExt.type;
    a.startExtDistance = run.startExt.distance;
    a.startExtAngle = run.startExt.angle;
    a.endExt[0] = run.endExt.type;
    a.endExtDistance = run.endExt.distance;
    a.endExtAngle = run.endExt.angle;
    a.picked[0] = c.start_point;
    a.picked[1] = c.end_point;
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    run.op->GetReferences(&A, &X, &Y, &Z, &D);
    a.placement.SetRotation(2, A * GEOM_PI / 180.0);
    a.placement.SetTranslation(X, Y, Z);
    a.kinds[0] = run.approachKinds[0];
    a.kinds[1] = run.approachKinds[1];
    a.distances[0] = run.approachValues[0];
    a.distances[1] = run.approachValues[1];
    a.angleCode = static_cast<BYTE>(std::clamp(static_cast<int>(c.approach_z.GetValue()), 0, 8));
    a.startPoints[0] = run.approachPoints[0];
    a.startPoints[1] = run.approachPoints[1];
    a.feeds[0] = run.feeds[FEED_RISE];
    a.feeds[1] = run.feeds[FEED_WORK];
    a.feeds[2] = run.feeds[FEED_PLUNGE];
    a.feeds[3] = run.feeds[FEED_RAPID];
    a.edges[0] = run.edges[0];
    a.edges[1] = run.edges[1];
    for (int i = 0; i < 4; ++i)
        a.limits[i] = CVector(run.edgeRecord[3 * i], run.edgeRecord[3 * i + 1], run.edgeRecord[3 * i + 2]);
    Turn_Special_Threads(a);
    if (!HasMove(path))
        return;
    path.AddTail(new CTech_infos_type(TECH_BLOCK_END_ALWAYS, 0.0));
    AppendRetract(run, path, run.profile);
    FinishList(run, path);
}

// The part's region in the turning plane (x along the axis, y the radius): the finished
// contour, closed to the axis (outside and face work) or to a far radius (bores), with the bar
// that goes on beyond a face at the chuck until parting-off.
struct PartRegion {
    CProfile part;
    std::vector<CVector> poly;

    bool Build(const TurnRun& run)
    {
        if (!CloneElements(run, part))
            return false;
        // The bar (the part's largest radius) beyond a face at the chuck.
        bool atHead = false;
        if (run.side == 0 && run.kind != 7) {
            if (CSegment_type* face = ChuckFace(part, &atHead)) {
                const CVector outer = atHead ? face->GetEnd() : face->GetStart();
                if (atHead)
                    part.RemoveHead();
                else
                    part.RemoveTail();
                delete face;
                part.ComputeBox();
                CVector lo, hi;
                part.GetBox(&lo, &hi);
                const CVector top(outer.x, std::max(hi.y, outer.y), outer.z), far(outer.x - 1e4, top.y, outer.z);
                const bool wall = top.y - outer.y >= kTol;
                if (atHead) {
                    if (wall)
                        part.AddHead(new CSegment_type(top, outer));
                    part.AddHead(new CSegment_type(far, top));
                } else {
                    if (wall)
                        part.AddTail(new CSegment_type(outer, top));
                    part.AddTail(new CSegment_type(top, far));
                }
                part.UpdateFlags();
            }
        }
        // Points along its arcs.
        for (POSITION pos = part.GetHeadPosition(); pos;) {
            auto* g = dynamic_cast<CGeometrie*>(part.GetNext(pos));
            if (!g)
                continue;
            const int steps = dynamic_cast<CSegment_type*>(g) ? 1 : 32;
            for (int i = poly.empty() ? 0 : 1; i <= steps; ++i) {
                CVector q;
                g->GetPointAt(static_cast<double>(i) / steps, &q);
                poly.push_back(q);
            }
        }
        if (poly.size() < 2)
            return false;
        if (part.IsOpen()) {
            const double level = run.side == 1 ? 1e5 : 0.0;
            poly.push_back(CVector(poly.back().x, level, 0));
            poly.push_back(CVector(poly.front().x, level, 0));
        }
        return true;
    }
    bool Inside(const CVector& p) const
    {
        bool in = false;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            const CVector& u = poly[i];
            const CVector& v = poly[j];
            if ((u.y > p.y) != (v.y > p.y) && p.x < (v.x - u.x) * (p.y - u.y) / (v.y - u.y) + u.x)
                in = !in;
        }
        return in;
    }
    // A nose centre at q of radius R comes into the part.
    bool TooNear(const CVector& q, double R) const
    {
        CVector nearest;
        CGraphicElem* elem = nullptr;
        POSITION at = nullptr;
        double d = GEOM_UNSET;
        Chain_Nearest_Point(part, 0, part.GetCount(), &q, &nearest, &elem, &at, &d, 0);
        // (The links' references lie 0.001 short of the nose path.)
        return d < R - 0.0015 || (d > 0.001 && Inside(q));
    }
};

// The radius the last check keeps the nose centre from the finished contour: edge chamfers cut
// the contour's corners by their size; the first run with the control's compensation
// (CORRECTOR 2 or 3) is the part's contour path itself, which only stays out of the part.
double CheckedNose(const TurnRun& run)
{
    const double nose = run.cycle->CORRECTOR >= 2 && run.firstRun ? 0.0 : run.R;
    return nose - (run.kind == 12 ? std::fabs(run.allowX) : 0.0);
}

void RunCycle(TurnRun& run, CGrElemTree& path)
{
    // 3. The spindle.
    Path_Set_Spindle(TECH_SPINDLE_CW, run.tool.cut_conditions.sens, path, nullptr, run.spindle);
    const int kind = run.kind;
    if (kind < 0 || kind > 12)
        return;
    if (kind == 9) {
        SpecialThreads(run, path);
        return;
    }
    if (kind == 12) {
        run.profile.DeleteAll();
        if (!CloneElements(run, run.profile))
            return;
        // The corner at a face that the bar goes on beyond is no edge yet: parting-off makes it.
        bool atHead = false;
        if (run.side == 0 && run.tool.type != 7) {
            if (CSegment_type* face = ChuckFace(run.profile, &atHead)) {
                if (atHead)
                    run.profile.RemoveHead();
                else
                    run.profile.RemoveTail();
                delete face;
                run.profile.UpdateFlags();
            }
        }
        TurnEdgeChamferArgs a;
        a.path = &path;
        a.profile = &run.profile;
        a.tool = &run.tool;
        a.strategies = run.strategies;
        a.side = run.side;
        a.direction = run.direction;
        a.edges[0] = run.edges[0];
        a.edges[1] = run.edges[1];
        a.outerLength = run.approachValues[0];
        a.innerLength = run.allowX;
        double A = 0, X = 0, Y = 0, Z = 0, D = 0;
        run.op->GetReferences(&A, &X, &Y, &Z, &D);
        a.placement.SetRotation(2, A * GEOM_PI / 180.0);
        a.placement.SetTranslation(X, Y, Z);
        a.picked[0] = run.cycle->start_point;
        a.picked[1] = run.cycle->end_point;
        a.feedIn = run.feeds[FEED_WORK];
        a.feedOut = run.feeds[FEED_RETRACT];
        a.rapid = run.feeds[FEED_RAPID];
        a.kinds[0] = run.approachKinds[0];
        a.kinds[1] = run.approachKinds[1];
        a.distances[0] = run.approachValues[0];
        a.distances[1] = run.approachValues[1];
        a.startPoints[0] = run.approachPoints[0];
        a.startPoints[1] = run.approachPoints[1];
        // An edge the insert's edge cannot reach without coming into the part (or the bar) is
        // left as it is.
        PartRegion region;
        const double R = CheckedNose(run);
        if (region.Build(run))
            a.clear = [&region, R](const CVector& from, const CVector& to) {
                const int n = std::max(1, std::min(200, static_cast<int>(from.Dist(to) / 0.05)));
                for (int i = 0; i <= n; ++i)
                    if (region.TooNear(from + (to - from) * (static_cast<double>(i) / n), R))
                        return false;
                return true;
            };
        Turn_Edge_Chamfers(a);
        if (!HasMove(path)) {
            if (a.skipped > 0)
                run.why = "Chanfreins sur arêtes : à chaque arête de la zone, l'arête de l'outil entrerait dans la "
                          "pièce ; aucun chanfrein n'est fait. Choisir un outil dont l'arête tient dans la place "
                          "(longueur de coupe, orientation) ou réduire la zone (\"Pt Debut\", \"Pt Fin\").";
            return;
        }
        AppendRetract(run, path, run.profile);
        FinishList(run, path);
        return;
    }
    if (kind == 7) {
        PartingOff(run, path);
        if (!HasMove(path))
            return;
        EnterFromTheBar(run, path);
        AppendRetract(run, path, run.profile);
        FinishList(run, path);
        return;
    }
    if (!PrepareProfile(run))
        return;
    // A thread runs along a cylinder or a cone (along a face for face threading): a zone that
    // holds a face (a shoulder) would be cut into at the thread's depth.
    if (kind == 5) {
        const bool faceThread = run.side == 2 || run.side == 3;
        for (POSITION pos = run.profile.GetHeadPosition(); pos;) {
            auto* g = dynamic_cast<CGeometrie*>(run.profile.GetNext(pos));
            if (!g || g->GetLength() < kTol)
                continue;
            const CVector d = Elem_EndPoint(*g) - Elem_StartPoint(*g);
            const bool steep = std::fabs(d.y) > std::fabs(d.x) + kTol;
            if (steep != faceThread || (!dynamic_cast<CSegment_type*>(g))) {
                run.why = "Filetage : la zone à fileter doit être un cylindre ou un cône (sans épaulement ni arrondi) ; "
                          "choisir son début et sa fin sur le profil (\"Pt Debut\", \"Pt Fin\").";
                return;
            }
        }
    }
    const bool sweep = run.kind == 0 || run.kind == 2 || run.kind == 11;  // facing has become kind 0
    if (kind == 3 || kind == 4 || kind == 5 || kind == 10) {
        ProfilePasses(run, path);
    } else if (sweep) {
        if (!SweepRoughing(run, path))
            return;
    } else if (kind == 6) {
        if (!GrooveRoughing(run, path))
            return;
    } else if (kind == 1) {
        if (!CopyRoughing(run, path))
            return;
    } else {
        return;
    }
    if (!HasMove(path))
        return;
    if (sweep || kind == 1)
        EnterFromTheBar(run, path);
    AppendApproach(run, path);
    if (kind == 5 || kind == 9)
        path.AddTail(new CTech_infos_type(TECH_BLOCK_END_ALWAYS, 0.0));
    if (sweep || kind == 6 || kind == 1)
        AppendRetract(run, path, run.roughReference);
    FinishList(run, path);
}

// Whether the path (in machine axes) holds a move at a feed outside the approach brackets.
bool HasCut(const CGrElemTree& path)
{
    double feed = 0;
    bool approach = false;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (auto* r = dynamic_cast<CTech_infos_type*>(e)) {
            if (r->GetKind() == TECH_FEED)
                feed = r->GetValue();
            else if (r->GetKind() == TECH_BLOCK_BEGIN)
                approach = true;
            else if (r->GetKind() == TECH_BLOCK_END)
                approach = false;
            continue;
        }
        CGeometrie* g = Move(e);
        if (g && !approach && feed > kTol && g->GetLength() >= kTol)
            return true;
    }
    return false;
}

// The first point of a move of the finished path (machine axes, mirrored or not) where the
// tool comes into the part: the nose centre nearer the finished contour than the nose radius,
// or a move across it; a blade (a parting or grooving tool programmed by one corner) is
// followed across its width. Threads are cut into the contour by design and are not tested.
bool PathIntoPart(const TurnRun& run, const CGrElemTree& path, CVector* where)
{
    if (run.kind == 5 || run.kind == 9)
        return false;
    PartRegion region;
    if (!region.Build(run))
        return false;
    const bool chamfers = run.kind == 12;
    const double nose = run.cycle->CORRECTOR >= 2 && run.firstRun ? 0.0 : run.R;
    const double R = CheckedNose(run);
    double blade = 0;
    if (run.tool.type == 7 && nose > 0 && run.cycle->Coupant != 2 && std::fabs(run.tool.retract_value.GetValue()) < kTol)
        blade = std::max(0.0, run.tool.cut_length.GetValue() - 2 * R) * (run.cycle->Coupant == 1 ? -1 : 1);
    auto plane = [&](const CVector& p) {
        CVector q(p.z, p.x, p.y);
        if (run.mirrored)
            q = CVector(q.x, -q.y, -q.z);
        return q;
    };
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGeometrie* g = Move(path.GetNext(pos));
        if (!g || g->GetLength() < kTol)
            continue;
        const int n = std::max(2, std::min(200, static_cast<int>(g->GetLength() / 0.05)));
        CVector prev;
        for (int i = 0; i <= n; ++i) {
            CVector p;
            g->GetPointAt(static_cast<double>(i) / n, &p);
            const CVector q = plane(p);
            for (double t : {0.0, 0.5, 1.0}) {
                if (t > 0 && std::fabs(blade) <= kTol)
                    break;
                if (region.TooNear(CVector(q.x + t * blade, q.y, q.z), R)) {
                    *where = p;
                    return true;
                }
            }
            if (i > 0 && !chamfers && Turn_Move_Crosses(prev, q, &region.part)) {
                *where = p;
                return true;
            }
            prev = q;
        }
    }
    return false;
}

// One run, then its test: a path that came into the part is not kept; an empty one says why.
void RunOnce(TurnRun& run, CGrElemTree& path, CString* reason)
{
    const POSITION before = path.GetTailPosition();
    RunCycle(run, path);
    auto dropRun = [&]() {
        // Back to what the list held, and the spindle record of the run.
        POSITION pos = before;
        if (pos)
            path.GetNext(pos);
        else
            pos = path.GetHeadPosition();
        bool spindle = false;
        while (pos) {
            const POSITION at = pos;
            CGraphicElem* e = path.GetNext(pos);
            auto* r = dynamic_cast<CTech_infos_type*>(e);
            if (r && !spindle && (r->GetKind() == TECH_SPINDLE_CW || r->GetKind() == TECH_SPINDLE_CCW ||
                                  r->GetKind() == TECH_SPINDLE_STOP)) {
                spindle = true;
                continue;
            }
            path.RemoveAt(at);
            delete e;
        }
        path.ReindexAll();
    };
    CVector where;
    if (PathIntoPart(run, path, &where)) {
        dropRun();
        if (reason && reason->IsEmpty()) {
            char text[512];
            std::snprintf(text, sizeof text,
                          "Tournage : le parcours calculé entrerait dans la pièce (vers X%.3f Z%.3f) ; il n'est pas "
                          "gardé. Vérifier l'outil (orientation, largeur), le sens d'usinage et les points de la zone.",
                          where.x, where.z);
            *reason = Utf8ToCp1252(text).c_str();
        }
        return;
    }
    if (!HasCut(path) && reason && reason->IsEmpty()) {
        if (!run.why.empty())
            *reason = Utf8ToCp1252(run.why).c_str();
        else if (run.kind == 5 && run.cycle->DEPTH.GetValue() < kTol)
            *reason = Utf8ToCp1252("Filetage : la profondeur des filets est nulle (cocher \"Profondeur filets\" ou la "
                                   "saisir).")
                          .c_str();
        else
            *reason = Utf8ToCp1252("Tournage : ce cycle ne trouve rien à usiner sur ce profil avec cet outil (zone "
                                   "vide, profil hors de portée de l'outil ou points de la zone hors du profil).")
                          .c_str();
    }
}

} // namespace

bool Turn_Pass_Offset(int kind, bool autoDepth, int i, int N, double P, double D, double T, double d0,
                      double* offset)
{
    if (kind == 5) {
        if (autoDepth) {
            if (T < 0)
                return false;
            *offset = i + 1 < N ? T * std::sqrt(static_cast<double>(i + 1) / N) : T;
            return true;
        }
        const double s = N > 1 ? (D - P) / (N - 1) : 0;
        *offset = i + 1 < N ? T - P - (N - 2 - i) * s : T;
        return true;
    }
    *offset = d0 - (N - 1 - i) * P;
    return true;
}

void Turning_Path(COneUsinage& operation, CGrElemTree& path, CGrElemTree* alternate, CString* reason)
{
    if (reason)
        reason->Empty();
    CDefUsi* def = operation.GetDefUsi();
    auto* cycle = def ? dynamic_cast<CCycles_tournage*>(def->cycle) : nullptr;
    if (!cycle)
        return;
    // The definition's tool, with the definition's cutting conditions where it asks for them.
    CTool tool;
    {
        CToolListPage page(CToolListPage::IDD_DOCUMENT);
        Tool_Copy(*page.GetToolOf(def->tool_index, def->use_tool_cut_condition, def->cut_conditions), tool);
    }
    Turn_Start_Points(nullptr, nullptr, 0, 0, nullptr, nullptr, 0);
    CStrategies defaults;
    auto makeRun = [&](TurnRun& run) {
        run.op = &operation;
        run.cycle = cycle;
        run.strategies = def->strategies ? def->strategies : &defaults;
        run.kind = operation.strategy;
        Tool_Copy(tool, run.tool);
        Prepare(run);
    };
    const bool twoRuns = cycle->CORRECTOR >= 2 && alternate;
    TurnRun first;
    makeRun(first);
    if (!twoRuns) {
        RunOnce(first, path, reason);
        return;
    }
    DeleteElems(alternate);
    RunOnce(first, *alternate, reason);
    if (!operation.secondPath || operation.secondPath == operation.path)
        operation.secondPath = new CGrElemTree;
    else
        DeleteElems(operation.secondPath);
    Turn_Start_Points(nullptr, nullptr, 0, 0, nullptr, nullptr, 0);
    TurnRun second;
    makeRun(second);
    second.firstRun = false;
    RunOnce(second, *operation.secondPath, reason);
}
