// The first and last moves of an operation's passes, and the opening sequence that leads the
// tool from where the previous operation left it to the first point of the passes.
#include <algorithm>
#include <cmath>

#include "geometry/Goto_IJK_type.h"
#include "geometry/Goto_type.h"
#include "geometry/PolylineIJK_type.h"
#include "geometry/Referentiel.h"
#include "geometry/RotarySolver.h"
#include "geometry/Tech_infos_type.h"
#include "milling/LinkClearance.h"
#include "operations/OperationDocument.h"
#include "operations/WorkPlane.h"
#include "tools/CyclesUsi.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"

namespace {

// Fills a coordinate that a record does not give, as in a Z leg that passes only its z.
constexpr double U = GEOM_UNSET;
// The technology records that open the sequence (its end is the cycle-begin record).
constexpr signed char TECH_OPENING_START = 12;

CTech_infos_type* AsTech(CGraphicElem* e)
{
    return e && e->GetType() == 5 ? static_cast<CTech_infos_type*>(e) : nullptr;
}

CMatrix44 ToWorld(const CReferentiel* plane)
{
    return plane ? plane->GetLocalToWorld() : CMatrix44();
}

CMatrix44 ToLocal(const CReferentiel* plane)
{
    return plane ? plane->GetWorldToLocal() : CMatrix44();
}

bool AlongZ(const CVector& axis)
{
    // The test expects unit vectors and holds only for the positive direction: the axis (0, 0, -1)
    // gives -1 and counts as tilted.
    return IsEqual(axis.Dot(CVector(0, 0, 1)), 1.0);
}

} // namespace

// ---- path queries ----

int COneUsinage::GetPathStart(double* x, double* y, double* z, CVector* axis)
{
    // The axis gets its default even when the path has no move and 0 is returned; x, y and z are
    // then left as the caller set them.
    if (axis)
        axis->Set(0, 0, 1);
    if (!path)
        return 0;
    CReferentiel* frame = nullptr;
    for (POSITION pos = path->GetHeadPosition(); pos;) {
        CGraphicElem* e = path->GetNext(pos);
        if (CTech_infos_type* t = AsTech(e)) {
            // Each frame record replaces the one before it, so the first move is read in the frame
            // that was set last ahead of it.
            if (t->GetKind() == TECH_FRAME_SILENT || t->GetKind() == TECH_FRAME_CHANGE)
                frame = t->GetLinkedFrame();
            continue;
        }
        CGeometrie* g = dynamic_cast<CGeometrie*>(e);
        if (!g)
            continue;
        CVector p = Elem_StartPoint(*g);
        CVector a(0, 0, 1);
        if (g->GetType() == 11) {
            const CPolylineIJK_type* pl = static_cast<CPolylineIJK_type*>(g);
            if (pl->GetAxisArray() && pl->GetCount() > 0)
                a = pl->GetAxisArray()[0];
        }
        if (frame) {
            // The point takes the full matrix, the axis only its direction part, since shifting an
            // axis by the frame's origin would falsify it.
            p.Transform(frame->GetLocalToWorld());
            a.TransformDir(frame->GetLocalToWorld());
        }
        *x = p.x;
        *y = p.y;
        *z = p.z;
        if (axis)
            *axis = a;
        return 1;
    }
    return 0;
}

int COneUsinage::GetPathEnd(double* x, double* y, double* z, CVector* axis, CReferentiel** outFrame)
{
    if (!path || path->IsEmpty())
        return 0;
    CReferentiel* frame = nullptr;
    bool found = false;
    bool frame27 = false;
    CVector p, a(0, 0, 1);
    // Walking backwards makes the first geometry met the last move of the path. Frame records seen
    // before it in this walk stand after that move in the path.
    for (POSITION pos = path->GetTailPosition(); pos;) {
        CGraphicElem* e = path->GetPrev(pos);
        if (CTech_infos_type* t = AsTech(e)) {
            const int kind = t->GetKind();
            if (!found && kind == TECH_MOVES_FRAME) {
                frame = t->GetLinkedFrame();
                frame27 = true;
            } else if (found && (kind == TECH_FRAME_SILENT || kind == TECH_FRAME_CHANGE)) {
                frame = t->GetLinkedFrame();
                break;
            }
            continue;
        }
        // The end point is already known; the walk goes on only to find the frame record that was
        // in force for it.
        if (found)
            continue;
        CGeometrie* g = dynamic_cast<CGeometrie*>(e);
        if (!g)
            continue;
        found = true;
        p = Elem_EndPoint(*g);
        if (g->GetType() == 11) {
            CVector at;
            static_cast<CPolylineIJK_type*>(g)->GetPointAt(1.0, &at, &a);
        }
        // Only a hole operation without a frame after its last move looks further back.
        if (GetKind() != KIND_HOLES || frame27)
            break;
    }
    if (!found)
        return 0;
    // With no linked frame, the end point is read in the operation's own work plane. If that is
    // null too, the point is returned untransformed.
    if (!frame)
        frame = attributes.GetReferential();
    if (frame) {
        p.Transform(frame->GetLocalToWorld());
        a.TransformDir(frame->GetLocalToWorld());
    }
    *x = p.x;
    *y = p.y;
    *z = p.z;
    if (axis)
        *axis = a;
    if (outFrame)
        *outFrame = frame;
    return 1;
}

// ---- opening sequence ----

BYTE COneUsinage::OpeningMode(bool profilesToo)
{
    const int kind = GetKind();
    // The value 4 selects the turning approach in BuildToolpath, 0 the milling one. Holes with
    // this flag get 4 even when the caller leaves profiles out.
    if (kind == KIND_HOLES && GetHoleModeFlag() == 1)
        return 4;
    if (!profilesToo)
        return 0;
    if (kind == KIND_PARTING_OFF)
        return 4;
    if (kind == KIND_USER_PROFILE || kind == KIND_BUILT_PROFILE) {
        CCyclesUsi* cycle = GetCycle();
        if (cycle && cycle->GetDialogId() == CCyclesUsi::IDD_TURNING)
            return 4;
    }
    return 0;
}

void COneUsinage::RebuildOpening()
{
    double x = U, y = U, z = U;
    CVector axis(0, 0, 1);
    GetPathStart(&x, &y, &z, &axis);
    // Emptied before the test on the kind, so an auxiliary function ends up with no opening moves
    // at all.
    DeleteElems(&linkMoves);
    if (GetKind() == KIND_AUX_FUNCTION)
        return;
    // BuildToolpath returns at once without a place for the start point, so it gets one here
    // although the result is not used.
    CVector scratch;
    ToolpathStartArgs args{&linkMoves, &scratch, OpeningMode(true), CVector(x, y, z), axis};
    BuildToolpath(args);
}

namespace {

// Appends a rapid move, with the tool axis when one is given.
void Move(CGrElemTree* list, int type, double x, double y, double z, const CVector* axis)
{
    if (axis)
        list->AddTail(new CGoto_IJK_type(static_cast<signed char>(type), x, y, z, 0.0, *axis));
    else
        list->AddTail(new CGoto_type(static_cast<signed char>(type), x, y, z, 0.0));
}

// Move types of one link: Z leg, XY leg, straight.
struct LinkTypes {
    // With {13, 14, 15}, order 1 writes type 13 and then 14, order 0 writes 14 and then 13, and
    // order 2 writes a single move of type 15.
    int z, xy, straight;
};

} // namespace

// The link from `from` to `to` in one of the link orders; order 3 asks the collision test,
// which may append a detour itself. True when the moves of an order 0 to 2 were written.
static bool Link(CGrElemTree* list, int order, BYTE mode, COneUsinage* op, const CVector& from, const CVector& to,
                 LinkTypes types, const CVector* axis)
{
    if (order == 3) {
        // The test answers 0 to 2 when a plain order is to be used, and 3 or -1 when it has
        // written a detour itself. Those two have no case in the switch, so nothing is added after
        // the detour.
        order = axis ? Path_Link_Avoid_IJK(list, mode, order, op, from, to, *axis)
                     : Path_Link_Avoid(list, mode, order, op, from, to);
    }
    switch (order) {
    case 1:
        Move(list, types.z, U, U, to.z, axis);
        Move(list, types.xy, to.x, to.y, U, axis);
        return true;
    case 0:
        Move(list, types.xy, to.x, to.y, U, axis);
        Move(list, types.z, U, U, to.z, axis);
        return true;
    case 2:
        Move(list, types.straight, to.x, to.y, to.z, axis);
        return true;
    default:
        return false;
    }
}

int COneUsinage::BuildToolpath(ToolpathStartArgs args)
{
    // The arguments are passed by value, but the list and the start point belong to the caller:
    // moves are appended to the one, and the other is overwritten along the way.
    CGrElemTree* list = args.list;
    if (!list || !args.start)
        return 0;
    COperationDocument* doc = GetOperationDocument();
    const CVector F = args.firstPoint;
    const CVector toolAxis = args.toolAxis;
    const BYTE mode = args.mode;
    const int kind = GetKind();

    // 1. Program origin, tool radius, work planes, previous operation.
    const CVector O = Doc_ProgramOrigin();
    // A default tool supplies a diameter when the operation has no tool in the database, so the
    // radius can be read without a further test.
    CTool reset;
    const CTool* tool = defUsi ? defUsi->GetDbTool() : nullptr;
    const double R = (tool ? tool : &reset)->GetDiameter() / 2.0;
    CReferentiel* plane = attributes.GetReferential();
    COneUsinage* prev = doc ? doc->GetPrevPathUsinage(this) : nullptr;
    CReferentiel* prevPlane = prev ? prev->attributes.GetReferential() : nullptr;
    const int thisTool = GetToolIndex();

    // 2. Approach and tool-change orders.
    int approachOrder = 0, changeOrder = 1;
    // The change order comes from the previous operation's cycle, since it governs how the tool
    // leaves; the approach order comes from this one's. Plain milling keeps 0 for the approach and
    // 1 for the change.
    if (kind == KIND_HOLES || mode != 0) {
        int a = 0, b = 1;
        if (prev) {
            if (CCyclesUsi* pc = prev->GetCycle())
                pc->GetTypes(a, b);
            changeOrder = b;
        } else {
            changeOrder = mode == 4 ? 0 : 1;
        }
        a = 0;
        if (CCyclesUsi* c = GetCycle())
            c->GetTypes(a, b);
        approachOrder = a;
    }

    // 3. Where the tool starts.
    CVector startAxis(0, 0, 1);
    if (doc) {
        doc->GetSimStart(prev, thisTool, args.start, &startAxis);
    } else {
        *args.start = O;
    }
    if (prev && prevPlane)
        startAxis.TransformDir(prevPlane->GetWorldToLocal());
    if (IsDependent()) {
        args.start->Transform(placement);
        startAxis.TransformDir(placement);
    }

    // 4. The tool axis turns on the way.
    bool axisFlag;
    // Two upright axes need no turn. After a tool change only the new tool's axis counts. With the
    // same tool, or no previous operation, one tilted axis of the two is enough to set the flag.
    if (AlongZ(startAxis) && AlongZ(toolAxis))
        axisFlag = false;
    else if (prev && prev->GetToolIndex() != thisTool)
        axisFlag = !AlongZ(toolAxis);
    else
        axisFlag = true;
    const CVector* linkAxis = axisFlag ? &toolAxis : nullptr;

    // 5. S stays where the tool starts; Fw is the first point in world coordinates.
    CVector S = *args.start;
    // The tests against the parts need world coordinates, while the final moves are written with F
    // in the operation's own plane; both forms are therefore kept.
    CVector Fw = F;
    Fw.Transform(ToWorld(plane));

    // 6.
    list->AddTail(new CTech_infos_type(TECH_OPENING_START, 0.0, U, U, U));

    // 7. Leaving the previous work plane through its end safety position.
    const bool planeChanges = plane != prevPlane;
    // Once set, it suppresses the approaches of steps 12 and 13, because a tool change, a link or
    // a start close to the first point has made them unnecessary.
    bool prepared = false;
    bool endLinked = false;
    CVector E;
    if (!prev) {
        list->AddTail(new CTech_infos_type(TECH_MOVES_FRAME, static_cast<CReferentiel*>(nullptr)));
    } else {
        list->AddTail(new CTech_infos_type(TECH_MOVES_FRAME, prevPlane));
        if (planeChanges && WorkPlane_EndPosition(prevPlane, &E)) {
            Link(list, changeOrder, mode, this, S, E, LinkTypes{13, 14, 15}, linkAxis);
            endLinked = true;
        }

        // 8. Tool change, or a plane switch without a way of its own.
        int prevTool = prev->GetToolIndex();
        // An index of -1 names no tool, so the document is asked for the one in use. A change is
        // recorded only when both indices are known and differ: 3 to 5 is a change, 3 to 3 is not.
        if (prevTool == -1 && doc)
            prevTool = doc->GetSimToolIndex(this);
        const bool toolChange = prevTool != thisTool && prevTool != -1 && thisTool != -1;
        if (toolChange
            || (planeChanges && !WorkPlane_StartPosition(plane, nullptr) && !WorkPlane_HasRotaryAxes(plane))) {
            // The tool stands at the end safety position when the link to it was made, else at
            // the previous path's end.
            CVector from = S;
            if (endLinked) {
                // E is given in the previous plane and has to be brought to world coordinates
                // before it can start this link.
                from = E;
                from.Transform(ToWorld(prevPlane));
            } else {
                double x = S.x, y = S.y, z = S.z;
                // If the previous path has no end point to give, the link starts from S.
                if (prev->GetPathEnd(&x, &y, &z))
                    from.Set(x, y, z);
            }
            if (Link(list, changeOrder, mode, this, from, *args.start, LinkTypes{1, 5, 7}, nullptr))
                prepared = true;
        } else if (endLinked) {
            *args.start = E;
        }

        // 9. Tool record.
        if (toolChange) {
            list->AddTail(new CTech_infos_type(TECH_TOOL_CHANGE, U, prevTool, thisTool, U));
            // The tool already stands over the first point when their XY distance is below the
            // radius. With a diameter of 10, a distance of 3 skips the rise and a distance of 5
            // does not.
            prepared = true;
        } else if (S.DistXY(Fw) < R) {
            prepared = true;
        }
    }
    if (!prev) {
        list->AddTail(new CTech_infos_type(TECH_TOOL_CHANGE, U, -1.0, thisTool, U));
        prepared = false;
    }

    // 10. Entering the new work plane.
    double pa = 0, pb = 0, ca = 0, cb = 0;
    WorkPlane_RotaryAngles(prevPlane, &pa, &pb);
    WorkPlane_RotaryAngles(plane, &ca, &cb);
    if (planeChanges) {
        CVector P;
        if (WorkPlane_StartPosition(plane, &P)) {
            // The start position is turned with the new plane's angles and then turned back with
            // the previous ones, because the tables have not moved yet when the tool travels
            // there.
            P.Transform(ToWorld(plane));
            CMatrix44 current, previous;
            ApplyRotaryAxes(current, nullptr, ca, cb);
            ApplyRotaryAxes(previous, nullptr, pa, pb);
            previous.Invert();
            P.Transform(current);
            P.Transform(previous);
            // With a previous plane, the position is only converted to its coordinates and no move
            // is added. Without one, the link to it is written here.
            if (prevPlane) {
                P.Transform(prevPlane->GetWorldToLocal());
            } else {
                Link(list, changeOrder, mode, this, S, P, LinkTypes{10, 11, 12}, nullptr);
            }
            *args.start = P;
        } else {
            CMatrix44 turn;
            ApplyRotaryAxes(turn, nullptr, ca - pa, cb - pb);
            // The inverse turn gives S as it will be seen once the rotary axes have gone from the
            // previous angles to the new ones. Steps 13 and 15 measure from this turned point.
            turn.Invert();
            S.Transform(turn);
        }
    }

    // 11. Approach altitude.
    double H = mode == 4 ? F.x : F.z;
    CVector boxMinAll(0, 0, 0), boxMaxAll(0, 0, 0);
    // Fetched only when a detour has to be computed. Without a document the limits stay at zero,
    // and the collision tests below report no contact.
    auto box = [&]() {
        if (doc)
            doc->GetBoundingBox(&boxMinAll, &boxMaxAll);
    };
    auto hits = [&](const CVector& a, const CVector& b) { return doc && doc->LinkHitsParts(a, b); };
    auto clear = [&](const CVector& a, const CVector& r, const CVector& b) { return !hits(a, r) && !hits(r, b); };

    // 12. Turning approach around the parts.
    if (mode == 4 && prev && !prepared) {
        const CVector st = *args.start;
        if (hits(st, F)) {
            box();
            // The candidates run from short to long: Z first, XY first, one unit above or below
            // all parts, then the box corner and its mirror. With a highest part at z = 20, r3
            // lies at 21.
            const CVector r1(st.x, st.y, F.z), r2(F.x, F.y, st.z);
            const CVector r3(st.x, st.y, boxMaxAll.z + 1.0), r4(st.x, st.y, boxMinAll.z - 1.0);
            const CVector r5(boxMinAll.x, boxMinAll.y, st.z), r6(-boxMinAll.x, -boxMinAll.y, st.z);
            // Only the first leg is written here; step 15 adds the remaining way to the first
            // point.
            if (clear(st, r1, F)) {
                Move(list, 2, U, U, F.z, nullptr);
            } else if (clear(st, r2, F)) {
                Move(list, 8, F.x, U, U, nullptr);
            } else if (clear(st, r3, F) || clear(st, r4, F)) {
                const CVector& r = clear(st, r3, F) ? r3 : r4;
                Move(list, 2, U, U, r.z, nullptr);
                Move(list, 8, r.x, r.y, r.z, nullptr);
                Move(list, 0, F.x, F.y, r.z, nullptr);
                Move(list, 0, F.x, F.y, F.z, nullptr);
            } else if (clear(st, r5, F) || clear(st, r6, F)) {
                const CVector& r = clear(st, r5, F) ? r5 : r6;
                Move(list, 8, r.x, r.y, U, nullptr);
                Move(list, 2, r.x, r.y, r.z, nullptr);
                Move(list, 0, r.x, r.y, F.z, nullptr);
                Move(list, 0, F.x, F.y, F.z, nullptr);
            } else if (doc && doc->GetMecaProperties().type == 2) {
                // A lathe: one move towards the turret side ("X+" 0, "X-" 1) to the altitude.
                const bool xPlus = doc->GetMecaProperties().h_mini == 0.0;
                // A move is made only if the tool is beyond the altitude on that side: for X+, a
                // start at 50 and an altitude of 30 bring it to 30, while a start at 20 stays.
                if ((xPlus && st.x > H) || (!xPlus && st.x < H))
                    Move(list, 8, H, U, U, nullptr);
            }
        }
    }

    // 13. Milling rise over the other operations.
    if (mode != 4 && prev && !prepared) {
        // Over the other operations' geometry that the way from S to the first point crosses
        // (both in this operation's work plane, where H is measured).
        double h = H;
        // S is converted first because F and the altitude are measured in this operation's plane,
        // and heights from two planes cannot be compared.
        CVector from = S;
        from.Transform(ToLocal(plane));
        Path_Link_Clearance(from, F, h, plane, 2.0, R);
        if (h > H)
            H = h;
        // The altitude may only grow: after the clearance it is also lifted to the machine's
        // minimum above the program origin. With an origin at 0 and h_mini = 50, an altitude of 10
        // becomes 50.
        const double hMini = doc ? O.z + doc->GetMecaProperties().h_mini : O.z;
        if (H < hMini)
            H = hMini;
        // A tilted tool rises with its starting axis, as the turn to the new axis comes only in
        // step 14.
        Move(list, 2, U, U, H, AlongZ(startAxis) ? nullptr : &startAxis);
    }

    // 14. Orientation: the tool turns in place, or the rotary axes turn to the new plane.
    if (axisFlag) {
        // Both points are the same and only the axes differ, so the polyline turns the tool
        // without moving it.
        const CVector points[2] = {*args.start, *args.start};
        const CVector axes[2] = {startAxis, toolAxis};
        list->AddTail(new CPolylineIJK_type(2, points, axes, 1));
    } else if (planeChanges) {
        list->AddTail(new CTech_infos_type(TECH_ROT_TABLES, pa, pb, ca, cb));
        list->AddTail(new CTech_infos_type(TECH_FRAME_SILENT, plane));
    }

    // 15. Approach onto the first point.
    int order = approachOrder;
    if (order == 3) {
        // These tests use world coordinates, S and Fw, whereas the moves in the switch below use F
        // in the work plane.
        const CVector over(S.x, S.y, Fw.z), across(Fw.x, Fw.y, S.z);
        if (!hits(S, Fw)) {
            order = 2;
        } else if (clear(S, over, Fw)) {
            order = 1;
        } else if (clear(S, across, Fw)) {
            order = 0;
        } else {
            box();
            const CVector top(S.x, S.y, boxMaxAll.z + 1.0), bottom(S.x, S.y, boxMinAll.z - 1.0);
            const CVector side(boxMinAll.x, boxMinAll.y, S.z), other(-boxMinAll.x, -boxMinAll.y, S.z);
            if (clear(S, top, Fw) || clear(S, bottom, Fw)) {
                const bool atTop = clear(S, top, Fw);
                const CVector& r = atTop ? top : bottom;
                Move(list, 2, U, U, r.z, nullptr);
                Move(list, 0, r.x, r.y, r.z, nullptr);
                Move(list, 17, Fw.x, Fw.y, r.z, nullptr);
                Move(list, 3, Fw.x, Fw.y, Fw.z, nullptr);
                // 3 and -1 have no case in the switch below, so the detour is not followed by a
                // plain approach unless the height test after it sets order 1.
                order = atTop ? 3 : -1;
            } else if (clear(S, side, Fw) || clear(S, other, Fw)) {
                const bool first = clear(S, side, Fw);
                const CVector& r = first ? side : other;
                Move(list, 8, r.x, r.y, U, nullptr);
                Move(list, 0, r.x, r.y, r.z, nullptr);
                Move(list, 4, r.x, r.y, Fw.z, nullptr);
                Move(list, 3, Fw.x, Fw.y, Fw.z, nullptr);
                order = first ? 3 : -1;
            } else {
                // No way is free, so a fixed choice remains: milling goes to the height first,
                // holes and turning go straight.
                order = (kind != KIND_HOLES && mode != 4) ? 1 : 2;
            }
        }
    }
    if (mode != 4) {
        CVector local = S;
        local.Transform(ToLocal(plane));
        // A tool lower than the first point has to reach its height before travelling in XY,
        // whatever order was chosen. With a local start at z = 2 and F.z = 10, it climbs 8 first.
        if (local.z < F.z)
            order = 1;
    }
    switch (order) {
    case 1:
        Move(list, 4, U, U, F.z, linkAxis);
        Move(list, 3, F.x, F.y, U, linkAxis);
        break;
    case 0:
        Move(list, 17, F.x, F.y, U, linkAxis);
        Move(list, 3, U, U, F.z, linkAxis);
        break;
    case 2:
        Move(list, 3, F.x, F.y, F.z, linkAxis);
        break;
    default:
        break;
    }

    // 16.
    *args.start = F;
    // The closing record of the sequence; by now the caller's start point is the first point of
    // the passes.
    list->AddTail(new CTech_infos_type(TECH_CYCLE_BEGIN, 0.0));
    return 1;
}

// ---- order-3 collision test ----

namespace {

int LinkAvoid(CGrElemTree* list, BYTE mode, int order, COneUsinage* op, CVector A, CVector B, const CVector* axis)
{
    COperationDocument* doc = GetOperationDocument();
    auto hits = [&](const CVector& a, const CVector& b) { return doc && doc->LinkHitsParts(a, b); };
    auto clear = [&](const CVector& a, const CVector& r, const CVector& b) { return !hits(a, r) && !hits(r, b); };
    // Results 2, 1 and 0 only name an order and append nothing, so the caller has to write those
    // moves itself.
    if (!hits(A, B))
        return 2;
    if (clear(A, CVector(A.x, A.y, B.z), B))
        return 1;
    if (clear(A, CVector(B.x, B.y, A.z), B))
        return 0;
    CVector min(0, 0, 0), max(0, 0, 0);
    if (doc)
        doc->GetBoundingBox(&min, &max);
    // The detour levels lie one unit outside the box of all parts: parts between z = -10 and z =
    // 20 give 21 above and -11 below.
    const CVector top(A.x, A.y, max.z + 1.0), bottom(A.x, A.y, min.z - 1.0);
    if (clear(A, top, B) || clear(A, bottom, B)) {
        const bool atTop = clear(A, top, B);
        const CVector& r = atTop ? top : bottom;
        // The detour is complete, from the leg out of A to the arrival at B, so the caller must
        // not add the plain link after it.
        Move(list, 13, U, U, r.z, axis);
        Move(list, 14, r.x, r.y, r.z, axis);
        Move(list, 14, B.x, B.y, r.z, axis);
        Move(list, 13, B.x, B.y, B.z, axis);
        return atTop ? order : -1;
    }
    // The sideways detour keeps the height of A while going to the box's minimum corner, or to the
    // mirror of that corner through the origin, and changes height only there.
    const CVector side(min.x, min.y, A.z), other(-min.x, -min.y, A.z);
    if (clear(A, side, B) || clear(A, other, B)) {
        const bool first = clear(A, side, B);
        const CVector& r = first ? side : other;
        Move(list, 14, r.x, r.y, U, axis);
        Move(list, 13, r.x, r.y, r.z, axis);
        Move(list, 13, r.x, r.y, B.z, axis);
        Move(list, 14, B.x, B.y, B.z, axis);
        return first ? order : -1;
    }
    return (mode == 4 || (op && op->GetKind() == KIND_HOLES)) ? 2 : 1;
}

} // namespace

int Path_Link_Avoid(CGrElemTree* list, BYTE mode, int order, COneUsinage* op, CVector from, CVector to)
{
    // A null axis makes Move write plain moves; the IJK variant passes its own axis and thereby
    // gets moves that carry it.
    return LinkAvoid(list, mode, order, op, from, to, nullptr);
}

int Path_Link_Avoid_IJK(CGrElemTree* list, BYTE mode, int order, COneUsinage* op, CVector from, CVector to,
                        CVector axis)
{
    return LinkAvoid(list, mode, order, op, from, to, &axis);
}
