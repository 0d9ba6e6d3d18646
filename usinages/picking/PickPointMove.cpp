// The point pick's mouse move: the proposals (snap search, typed values, the tangent start on
// an arc) and the preview (the field set's construction, the command's candidate, the marks
// and the XOR feedback).
#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "document/UsinagesDoc.h"
#include "drawing/ArcCandidates.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/ActiveView.h"
#include "geometry/Arc_type.h"
#include "geometry/Dimension_type.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Intersect.h"
#include "geometry/LayerColors.h"
#include "geometry/Point_type.h"
#include "geometry/Predicates.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "operations/GeomPool.h"
#include "picking/DimensionDone.h"
#include "picking/PickPoint.h"
#include "picking/PickPointMove.h"
#include "picking/PointEntry.h"

using namespace pointpick;

namespace {

// A mouse move turns the cursor pixel into a work-plane point, erases the old XOR feedback,
// rebuilds the proposals in m_Pending, then previews what the command would build from m_Picked
// plus the head proposal. MoveState carries the results from step to step, while the shared pick
// state carries what must outlive a move, such as the arc side and the tangent decision. Marks and
// highlights are added at the head of the preview list, because code here reads its tail as the
// current candidate. The old feedback must be toggled off before the lists are cleared, since it
// is erased by drawing the same elements again.
constexpr int kAperture = 8;
constexpr double kSame = 0.0005;

// Gives null for a null element or one that is not a CGeometrie, so callers test the result before
// using it.
CGeometrie* Geom(CGraphicElem* e) { return dynamic_cast<CGeometrie*>(e); }

// Element types that are paired for crossings. With type 1 added, they are also the ones a
// parameter entry can run along.
bool SnapType(BYTE type) { return type == 2 || type == 3 || type == 4 || type == 8; }

CVector ArcCentre(CArc_type* a)
{
    CVector c;
    a->GetCenter(c.x, c.y, c.z);
    return c;
}

// A new element with the document's current attributes.
template <class T>
T* WithCurrentAttributes(T* e, CUsinagesDoc* doc)
{
    // Without a document the element keeps the attributes its constructor gave it.
    if (doc)
        e->GetAttributes() = doc->m_CurrentAttributes;
    return e;
}

CSegment_type* NewSegment(const CVector& a, const CVector& b, CUsinagesDoc* doc)
{
    return WithCurrentAttributes(new CSegment_type(a, b), doc);
}

// A point element of the kind at p in the plane.
CPoint_type* NewMark(const CVector& p, BYTE kind, CReferentiel* plane)
{
    auto* mark = new CPoint_type(p.x, p.y, p.z, kind);
    mark->GetAttributes().SetReferential(plane);
    return mark;
}

}  // namespace

// Working values of one mouse move, built fresh in OnMouseMove and passed by reference through the
// steps. A step relies on what earlier ones stored: ok tells Preview whether the field set already
// constructed the candidate, and direct tells OnMouseMove and Preview that RebuildProposals has
// already filled A, L, P and Q.
struct CPickPoint::MoveState {
    UINT flags = 0;
    int x = 0, y = 0;
    CMatrix44 S, M, I;
    double scale = 1;
    // C is the cursor in the work plane, later adjusted by typed values; R is the cursor before
    // those values; Y is the point that will be taken. A is the last picked point and B the first
    // once there are two; L is where the next element starts. Q is the cursor point used for the
    // alignment test.
    CVector C, R, Y, Q, A, B, L, previous;
    // Points into m_Pending, which owns the record; it is null when there is no proposal, as can
    // happen while a dimension is being created.
    ElPick* P = nullptr;
    CPointEntry* entry = nullptr;
    RoutineKind kind = RoutineKind::Other;
    DWORD snaps = 0;
    bool direct = false;          // the typed radius of the circle by centre and point
    bool characteristic = false;  // an end, middle or centre was proposed
    bool ok = false;
    double length = ENTRY_NO_VALUE;
    double shown = 0;
    bool hasShown = false;
    // Source elements already highlighted in this move. An element met through several candidates
    // or crossings gets a single coloured copy.
    std::set<CGraphicElem*> highlighted;

    int Type() const { return entry ? entry->GetCoordType() : ENTRY_ABS; }
    bool Shown() const { return entry && entry->IsShown(); }
    bool HasSet() const { return entry && entry->HasFieldSet(); }
    bool Locked(CPointEntry::Field f) const { return entry && entry->IsFieldLocked(f); }
    // The field set's point rule, or the entry-less one: the input point, or the proposal's
    // placed point when its element is a contour element or a work plane.
    bool Rule(CVector* out, const CVector& in, ElPick* proposal, CUsinagesDoc* doc) const
    {
        if (HasSet())
            return entry->PointRule(out, in, proposal);
        *out = in;
        CGraphicElem* e = proposal ? proposal->GetElement() : nullptr;
        if (e && (e->IsContourElement() || e->GetType() == 110))
            *out = PlacedPoint(proposal, doc);
        return false;
    }
};

// Handles only the first arc met from the head of the remembered list, then returns; with no arc,
// nothing is added. The mark goes to the head of the preview so that it is not mistaken for the
// candidate at the tail.
void AddRememberedArcCentreMark(const CGrElemTree& remembered, CGrElemTree& preview, CUsinagesDoc* doc)
{
    for (POSITION pos = remembered.GetHeadPosition(); pos;) {
        auto* arc = dynamic_cast<CArc_type*>(remembered.GetNext(pos));
        if (!arc)
            continue;
        CVector c = ArcCentre(arc);
        Ref2Ref_Point(c, arc->GetAttributes().GetReferential(), doc ? doc->GetCurrentRef() : nullptr, &c);
        auto* mark = new CPoint_type(c.x, c.y, c.z, POINT_ARC_CENTRE_MARK);
        if (doc)
            mark->GetAttributes() = doc->m_CurrentAttributes;
        mark->GetAttributes().SetColor(static_cast<int>(GetGeometryLayerColor()));
        preview.AddHead(mark);
        return;
    }
}

// Deletes the records already in the list, then fills it with new ones that the caller must
// delete. Centres of remembered arcs come first, then the operations' hits. For a parameter entry
// the hits are searched without a useful distance limit, kept only when inside the window, and the
// whole list is ordered by distance to the cursor.
bool CPickPoint::CollectSnapCandidates(const CMatrix44& screen, int x, int y, CPickList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
    CUsinagesDoc* doc = m_Doc;
    if (!doc)
        return true;
    int aperture = kAperture;
    const int cursor[2] = {x, y};
    if (CGeom_pool* pool = Pool(doc)) {
        CMatrix44 m = screen;
        for (POSITION pos = pool->GetRecent().GetHeadPosition(); pos;) {
            auto* arc = dynamic_cast<CArc_type*>(pool->GetRecent().GetNext(pos));
            if (!arc)
                continue;
            CVector c = ArcCentre(arc);
            Ref2Ref_Point(c, arc->GetAttributes().GetReferential(), doc->GetCurrentRef(), &c);
            CPoint_type centre(c.x, c.y, c.z);
            centre.GetAttributes().SetReferential(doc->GetCurrentRef());
            CVector nearest;
            if (centre.PickDistance(cursor, &m, &nearest, aperture) < aperture) {
                // The record names the arc as its element but has the centre as its pick point.
                // RebuildProposals accepts a characteristic point only near the record's own
                // point, so this is what lets a centre be snapped when the cursor is a whole
                // radius away from the curve.
                auto* r = new ElPick(arc, pool, c.x, c.y, c.z);
                r->SetPickPoint(c, doc->GetCurrentRef());
                list.AddTail(r);
            }
        }
    }
    const bool param = GetPointEntry() && GetPointEntry()->GetCoordType() == ENTRY_PARAM;
    CRect client(0, 0, 0, 0);
    // The remembered centres above have already been tested with the 8 pixel aperture; only the
    // search through the operations is widened.
    if (param) {
        // Every element, however far: the element tests double the aperture, so it stays
        // well inside an int (INT_MAX doubled overflowed; a segment's test box came out empty).
        aperture = INT_MAX / 4;
        if (CGraphic* view = View())
            view->GetClientRect(&client);
        client.NormalizeRect();
    }
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc->m_Usinages.GetNext(pos);
        if (static_cast<signed char>(op->strategy) != -1)
            continue;
        // Machinable operations take part only when the pick asks for whole contours or contour
        // elements.
        if (!(m_Flags & (PICK_WHOLE_CONTOURS | PICK_CONTOUR_ELEMENTS)) && op->machinable)
            continue;
        CElPickList* found = op->BuildPathList(cursor, screen, aperture);
        if (!found)
            continue;
        // Records move one by one from the operation's list to the caller's, or are deleted, so
        // the emptied list can be deleted without losing any.
        while (!found->IsEmpty()) {
            ElPick* r = found->RemoveHead();
            if (param) {
                CMatrix44 m;
                r->GetPickPoint().GetAttributes().GetRefMatrix(&m);
                CVector w;
                // The pick point is stored in its own work plane, so that plane's matrix is
                // applied before the screen matrix. Points exactly on the window border are
                // rejected.
                TransformPoint(r->GetPickPoint().GetPosition(), m * screen, w);
                if (!(w.x > client.left && w.x < client.right && w.y > client.top && w.y < client.bottom)) {
                    delete r;
                    continue;
                }
            }
            list.AddTail(r);
        }
        delete found;
    }
    if (param) {
        // By increasing window distance to the cursor, equal distances in their order.
        std::vector<ElPick*> v;
        while (!list.IsEmpty())
            v.push_back(list.RemoveHead());
        auto distance = [&screen, x, y](ElPick* r) {
            CMatrix44 m;
            r->GetPickPoint().GetAttributes().GetRefMatrix(&m);
            CVector w;
            TransformPoint(r->GetPickPoint().GetPosition(), m * screen, w);
            return std::hypot(w.x - x, w.y - y);
        };
        for (size_t i = 0; i < v.size(); ++i)
            for (size_t j = i + 1; j < v.size(); ++j)
                if (distance(v[j]) < distance(v[i]))
                    std::swap(v[i], v[j]);
        for (ElPick* r : v)
            list.AddTail(r);
    }
    return true;
}

// Ignores small movements, restarts the hover timer, converts the cursor, erases the old feedback,
// then runs the proposal, tangent, candidate and preview steps in that order. A replay reuses the
// last position and passes the movement filter; a refresh also passes it but keeps the existing
// proposals.
void CPickPoint::OnMouseMove(UINT flags, int x, int y)
{
    CPointPickShared& sh = PointPickShared();
    if (flags == POINT_MOVE_REPLAY) {
        x = sh.lastX;
        y = sh.lastY;
    } else if (flags != POINT_MOVE_REFRESH && IsEqualTol(x, sh.lastX, 3.0) && IsEqualTol(y, sh.lastY, 3.0)) {
        // The last position is not updated here, so a slow drift still adds up and is handled once
        // it exceeds the tolerance. From x = 100, a move to 102 is dropped, and a later one to 104
        // is compared with 100, not with 102.
        return;
    }
    MoveState s;
    s.flags = flags;
    s.x = x;
    s.y = y;
    // Must be read before the shared position is overwritten, since the arc side test below
    // compares the two. In a replay both are the same point, so the side cannot flip.
    const CVector before(sh.lastX, sh.lastY, 0);
    sh.lastX = x;
    sh.lastY = y;
    sh.lastFlags = flags;
    CUsinagesDoc* doc = m_Doc;
    CGraphic* view = View();
    CMainFrame* frame = GetMainFrame();
    if (!doc || !view || !frame)
        return;
    s.snaps = frame->GetSnapOptions();
    s.entry = GetPointEntry();
    s.kind = CurrentKind();
    // Restarting the timer on each handled move makes it run out only after the mouse has rested
    // for 500 ms.
    if (m_TimerId)
        view->KillTimer(m_TimerId);
    m_TimerId = view->SetTimer(5, 500, nullptr);
    BeginRubberBand();
    // The rubber band ends on every way out, an exception included.
    try {
        view->GetScreenMatrix(s.S);
        s.M = PlaneMatrix(doc) * s.S;
        s.I = s.M;
        s.I.Invert();
        // Length of the first matrix row, used as the number of pixels per model unit in the
        // aperture tests.
        s.scale = std::sqrt(s.S(0, 0) * s.S(0, 0) + s.S(0, 1) * s.S(0, 1) + s.S(0, 2) * s.S(0, 2));
        TransformPoint(CVector(x, y, 0), s.I, s.C);
        TransformPoint(before, s.I, s.previous);
        // Copied before z is flattened below, so the field set's rule still receives the cursor as
        // it came from the view.
        s.R = s.C;
        if (s.HasSet() && s.entry->IsPlanar() && m_Restriction != 1)
            s.C.z = 0;
        const INT_PTR picked = m_Picked.GetCount();
        if (s.kind == RoutineKind::ArcCentreStartEnd && picked >= 2) {
            const CVector o = PlacedPoint(m_Picked.GetHead(), doc), b = PlacedPoint(m_Picked.GetTail(), doc);
            const CVector u = b - o;
            // The signs tell on which side of the line from centre to start the cursor was and is
            // now. The arc turns to its other side only when the cursor crosses that line on the
            // start's half. With centre (0,0) and start (10,0), going from (8,1) to (8,-1) gives
            // 10 and -10, so the side flips; crossing at x = -8 gives a negative dot product and
            // leaves it alone.
            const double zp = u.Cross(s.previous - o).z, zc = u.Cross(s.C - o).z;
            if (u.Dot(s.C - o) >= 0 && (zp < 0) != (zc < 0))
                sh.arcSide = static_cast<signed char>(-sh.arcSide);
        }
        if (picked >= 1) {
            // After a first pick the cursor takes the height of the last picked point, so the
            // following points stay at its level unless something else moves them.
            s.C.z = PlacedPoint(m_Picked.GetTail(), doc).z;
            s.R = s.C;
        }
        // Toggles off what the previous move drew. The lists must still hold the same elements at
        // this point, so clearing them comes later.
        DrawFeedback();
        // With a tool outline, a cursor outside the window ends the move here, after the erase and
        // before the proposals are touched. Inside it, the feedback switches to repainting the
        // view.
        if (sh.toolMark) {
            CRect client;
            view->GetClientRect(&client);
            if (!(client.left < x && x < client.right && client.top < y && y < client.bottom)) {
                EndRubberBand();
                return;
            }
            sh.redrawMode = true;
        }
        ClearPointFeedbackLists();
        s.Y = s.C;
        // A refresh skips the rebuild, so m_Pending keeps its records and their order, and only
        // the preview is made again around the head one.
        if (flags != POINT_MOVE_REFRESH)
            RebuildProposals(s);
        if (!s.direct) {
            // Without a pick in this command, the start is the point remembered from an earlier
            // one.
            s.A = picked ? PlacedPoint(m_Picked.GetTail(), doc) : LastPickedPoint();
            if (m_Picked.GetCount() >= 2)
                s.B = PlacedPoint(m_Picked.GetHead(), doc);
            s.L = s.A;
            s.P = m_Pending.IsEmpty() ? nullptr : m_Pending.GetHead();
            // Y keeps a typed length's point unless the field set's rule writes it.
            if (s.HasSet())
                s.entry->PointRule(&s.Y, s.R, s.P);
            else if (s.P && s.P->GetElement())
                s.Rule(&s.Y, s.R, s.P, doc);
            if (s.Type() == ENTRY_PARAM && s.P)
                s.P->SetPickPoint(s.Y, CurrentPlane(doc));
            TangentStart(s);
            const BYTE pk = s.P ? s.P->GetPickPoint().GetKind() : 0;
            // A proposal on a distinct point, such as an end, middle or crossing, shows a mark of
            // its kind and skips the field set's construction; ok then stays false and Preview
            // builds the fallback geometry. The length command is excluded because its result
            // comes only from that construction.
            if (s.P && pk != POINT_FREE && pk != POINT_ON_ELEMENT && s.Y.Dist(s.L) > kSame &&
                s.kind != RoutineKind::SetLengthEnd) {
                const CVector at = PlacedPoint(s.P, doc);
                PreviewList().AddHead(NewMark(at, pk, doc->GetCurrentRef()));
            } else {
                BuildCandidate(s);
            }
        }
        Preview(s);
    } catch (...) {
    }
    EndRubberBand();
}

// Empties m_Pending, which owns its records, and refills it by priority: a typed radius for a
// circle, complete typed coordinates, snapped points, and last the bare cursor. A non-empty list
// after one stage makes the later ones skip, so typed values win over the geometry near the
// cursor.
void CPickPoint::RebuildProposals(MoveState& s)
{
    CUsinagesDoc* doc = m_Doc;
    CPointPickShared& sh = PointPickShared();
    while (!m_Pending.IsEmpty())
        delete m_Pending.RemoveHead();
    if (s.entry)
        s.entry->ReadFields();
    const INT_PTR picked = m_Picked.GetCount();
    // For these commands the reference is the centre, which is the first pick, so a typed length
    // below is measured from it as a radius.
    if (picked && (s.kind == RoutineKind::CircleCentrePoint || (s.kind == RoutineKind::ArcCentreStartEnd && picked >= 2)))
        LastPickedPoint() = PlacedPoint(m_Picked.GetHead(), doc);
    const bool zLocked = s.Locked(CPointEntry::FIELD_Z);

    // A typed length: the point at that distance from the last one towards the cursor.
    if (s.Locked(CPointEntry::FIELD_LENGTH) && picked >= 1) {
        const CVector a = LastPickedPoint();
        // Keeps the cursor's direction and replaces its distance. From (10,0) with the cursor at
        // (13,4) and a typed length of 10, the offset (3,4) becomes (6,8) and the point is (16,8).
        CVector d = s.C - a;
        d.SetLength(s.entry->GetFieldValue(CPointEntry::FIELD_LENGTH));
        s.Y = a + d;
        // The typed radius settles the circle, so the snap search is skipped. Everything
        // OnMouseMove would otherwise derive is stored here, because direct makes it go straight
        // to Preview.
        if (s.kind == RoutineKind::CircleCentrePoint) {
            s.entry->UpdateFieldStates();
            CVector p = s.Y;
            if (zLocked)
                p.z = s.C.z;
            auto* r = new ElPick(nullptr, nullptr, p.x, p.y, p.z);
            r->GetPickPoint().SetKind(POINT_FREE);
            m_Pending.AddTail(r);
            s.direct = true;
            s.A = s.L = a;
            s.P = r;
            s.Q = s.C;
            return;
        }
    }
    // Typed coordinates.
    if (s.Shown() && s.Type() != ENTRY_PARAM) {
        if (s.HasSet())
            s.entry->PointRule(&s.C, s.C, nullptr);
        // Incomplete coordinates only shift the cursor point; the snap search still runs and may
        // find a better proposal.
        if (s.entry->IsComplete()) {
            auto* r = new ElPick(nullptr, nullptr, s.C.x, s.C.y, s.C.z);
            r->GetPickPoint().SetKind(POINT_FREE);
            m_Pending.AddTail(r);
        }
    }
    if (m_Pending.IsEmpty()) {
        CGeom_pool* pool = Pool(doc);
        if (pool)
            AddRememberedArcCentreMark(pool->GetRecent(), PreviewList(), doc);
        CPickList candidates;
        CollectSnapCandidates(s.S, s.x, s.y, candidates);
        const bool param = s.Type() == ENTRY_PARAM;
        auto ownedByRestricting = [&sh](ElPick* h) {
            return h->GetOwner() == sh.restricting || h->GetSecondOwner() == sh.restricting;
        };
        if (param && !candidates.IsEmpty()) {
            // The position moves on before the record is removed, so the walk stays valid. Records
            // without an element go too, as a parameter needs something to run along.
            for (POSITION pos = candidates.GetHeadPosition(); pos;) {
                POSITION at = pos;
                ElPick* h = candidates.GetNext(pos);
                const BYTE type = h->GetElement() ? h->GetElement()->GetType() : 0;
                if (!h->GetElement() || !(type == 1 || SnapType(type)) ||
                    (m_Restriction == 3 && !ownedByRestricting(h))) {
                    delete h;
                    candidates.RemoveAt(at);
                }
            }
        }
        CReferentiel* current = doc->GetCurrentRef();
        CReferentiel* plane = CurrentPlane(doc);
        auto highlight = [&s, current](CGraphicElem* e) {
            if (!e || !s.highlighted.insert(e).second)
                return;
            CGraphicElem* copy = e->Clone();
            if (!copy)
                return;
            copy->GetAttributes().SetColor(static_cast<int>(RGB(255, 150, 150)));
            // The copy is brought into the current work plane, except for type 110, which Rule
            // treats as a work plane itself.
            if (copy->GetType() != 110)
                copy->ChangeReferential(current);
            PreviewList().AddHead(copy);
        };
        // Prevents a second proposal at the same place: a corner shared by two segments is the end
        // of both but is proposed once.
        auto pendingAt = [this, doc](const CVector& p) {
            for (POSITION pos = m_Pending.GetHeadPosition(); pos;)
                if (PlacedPoint(m_Pending.GetNext(pos), doc).Dist(p) <= kSame)
                    return true;
            return false;
        };
        // A proposal that the field set moves leaves a mark of its kind and becomes kind 5.
        auto applyRule = [&s, current](ElPick* r, const CVector& p) {
            CVector out;
            if (s.HasSet() && s.entry->PointRule(&out, p, r) && out.Dist(p) > kSame) {
                PreviewList().AddHead(NewMark(p, r->GetPickPoint().GetKind(), current));
                r->GetPickPoint().SetKind(POINT_MOVED);
                r->SetPickPoint(out, current);
            }
        };
        // Works on a copy of the candidate, which remains owned by the local list and is deleted
        // with it. A locked Z replaces the height of the snapped point before it is stored.
        auto propose = [&](ElPick* h, CVector p, BYTE kind) {
            if (zLocked)
                p.z = s.C.z;
            auto* r = new ElPick(*h);
            r->GetPickPoint().SetKind(kind);
            r->SetPickPoint(p, plane);
            m_Pending.AddTail(r);
            return r;
        };
        for (POSITION pos = candidates.GetHeadPosition(); pos;) {
            ElPick* h = candidates.GetNext(pos);
            if (m_Restriction == 3 && !ownedByRestricting(h))
                continue;
            CGeometrie* e = Geom(h->GetPlacedElem(current));
            const CVector hp = PlacedPoint(h, doc);
            // Lets an existing dimension be picked while a new one is being created. Preview then
            // switches to moving it when the button is held. It is taken only while nothing else
            // is proposed.
            if (s.kind == RoutineKind::CreateDimension && m_Pending.IsEmpty() && h->GetElement() &&
                h->GetElement()->GetType() == 10) {
                auto* r = new ElPick(*h);
                r->GetPickPoint().SetKind(POINT_ON_ELEMENT);
                m_Pending.AddTail(r);
                PreviewList().AddHead(h->GetElement()->Clone());
            }
            // Bit 8 of the snap options enables ends and bit 4 middles. Parameter entry skips this
            // block, since its point follows from the typed parameter.
            if (m_Option != POINT_OPTION_CROSSINGS_ONLY && (s.snaps & (8 | 4)) && e && !param && e->IsContourElement()) {
                struct Candidate {
                    CVector p;
                    BYTE kind;
                };
                std::vector<Candidate> points;
                const bool ends = (s.snaps & 8) != 0, middles = (s.snaps & 4) != 0;
                CVector p;
                auto middle = [&]() {
                    if (middles) {
                        e->GetPointAt(0.5, &p);
                        points.push_back({p, POINT_MIDDLE});
                    }
                };
                auto start = [&]() {
                    if (ends) {
                        e->GetStartPoint(p.x, p.y, p.z);
                        points.push_back({p, POINT_END});
                    }
                };
                auto end = [&]() {
                    if (ends) {
                        e->GetEndPoint(p.x, p.y, p.z);
                        points.push_back({p, POINT_END});
                    }
                };
                auto* arc = dynamic_cast<CArc_type*>(e);
                // A full circle offers no start or end point. Its centre is added whichever of the
                // two snap bits is set, as it is for an open arc below.
                if (arc && arc->IsFullCircle()) {
                    middle();
                    points.push_back({ArcCentre(arc), POINT_END});
                } else if (auto* point = dynamic_cast<CPoint_type*>(e)) {
                    points.push_back({point->GetPosition(), POINT_END});
                } else if (e->GetType() == 2) {
                    start();
                    end();
                    middle();
                } else if (arc) {
                    start();
                    end();
                    middle();
                    points.push_back({ArcCentre(arc), POINT_END});
                } else {
                    start();
                    end();
                }
                if (zLocked)
                    s.R.z = s.C.z;
                for (const Candidate& c : points) {
                    // The distance is taken from the candidate's own pick point, not from the
                    // cursor, and must be under 8 pixels. At scale 2, a segment hit 3 units from
                    // its end gives 6 and snaps to that end; 5 units away gives 10 and does not.
                    if (c.p.Dist(hp) * s.scale >= kAperture || pendingAt(c.p))
                        continue;
                    ElPick* r = propose(h, c.p, c.kind);
                    s.characteristic = true;
                    if (e->GetType() != 1)
                        highlight(h->GetElement());
                    applyRule(r, c.p);
                }
            }
            if (!param && e && SnapType(e->GetType())) {
                // Starts after the current candidate, so a pair is intersected once: for A, B and
                // C the pairs are AB, AC, then BC.
                for (POSITION kp = pos; kp;) {
                    ElPick* k = candidates.GetNext(kp);
                    CGeometrie* f = Geom(k->GetPlacedElem(current));
                    if (!f || !SnapType(f->GetType()))
                        continue;
                    CVector* found = nullptr;
                    const int n = Elem_Intersect(*e, *f, &found);
                    // A zero or negative count gives an empty vector, and the loop below does
                    // nothing.
                    const std::vector<CVector> xs(found, found + (n > 0 ? n : 0));
                    for (const CVector& xp : xs) {
                        // Keeps an intersection only if it lies on both elements, which drops
                        // points found on their extensions.
                        if (!e->IsPointOn(&xp, 1, kSame) || !f->IsPointOn(&xp, 1, kSame))
                            continue;
                        if (xp.Dist(hp) * s.scale >= kAperture || pendingAt(xp))
                            continue;
                        ElPick* r = propose(h, xp, POINT_CROSSING);
                        // The second element and its owner are stored with the proposal, so a
                        // crossing remembers both elements it came from.
                        r->SetSecond(k->GetElement(), k->GetOwner());
                        highlight(h->GetElement());
                        highlight(k->GetElement());
                        applyRule(r, xp);
                    }
                }
            }
            if (m_Option == POINT_OPTION_CROSSINGS_ONLY)
                continue;
            // The plain point on the element is a last resort, used only while no end, middle,
            // centre or crossing has been proposed. The crossings-only option has already left the
            // loop body above.
            if (m_Pending.IsEmpty()) {
                ElPick* r = propose(h, hp, POINT_ON_ELEMENT);
                highlight(h->GetElement());
                if (param) {
                    CVector out;
                    s.Rule(&out, s.R, r, doc);
                    r->SetPickPoint(out, plane);
                }
            }
        }
        while (!candidates.IsEmpty())
            delete candidates.RemoveHead();
    }
    // The cursor itself becomes the proposal, so a click still has a point to take. Dimension
    // creation is left without one, which is why later steps test s.P.
    if (m_Pending.IsEmpty() && s.kind != RoutineKind::CreateDimension) {
        auto* r = new ElPick(nullptr, nullptr, s.C.x, s.C.y, s.C.z);
        r->GetPickPoint().SetKind(POINT_FREE);
        m_Pending.AddTail(r);
    }
    if (s.entry)
        s.entry->ReadFields();
}

// Acts when the last pick lies on an element and decides whether the next element should leave it
// tangentially. The decision is kept in the shared state between moves. A segment leaving an arc
// also gets its picked start moved along the arc to the tangent point; the three-point commands
// only change the kind of the pick.
void CPickPoint::TangentStart(MoveState& s)
{
    CUsinagesDoc* doc = m_Doc;
    CPointPickShared& sh = PointPickShared();
    if (m_Picked.IsEmpty() || !s.P)
        return;
    ElPick* s0 = m_Picked.GetTail();
    const BYTE k0 = s0->GetPickPoint().GetKind();
    if (k0 != POINT_ON_ELEMENT && k0 != POINT_TANGENT)
        return;
    auto tangentAt = [](CGeometrie* g, const CVector& at) {
        CVector t;
        g->GetTangentAt(&at, &t);
        t.z = 0;
        t.Normalize();
        return t;
    };
    const CVector pPoint = PlacedPoint(s.P, doc);
    // The raw position is in the pick's own plane, where the element's tangent is evaluated. The
    // placed one is in the document's current plane and is compared with the proposal.
    const CVector s0Point = s0->GetPickPoint().GetPosition();
    const CVector s0Placed = PlacedPoint(s0, doc);
    CReferentiel* current = doc->GetCurrentRef();
    auto decide = [&](CGeometrie* g, const CVector& from) {
        // The tangent at the start, taken into the current work plane.
        CMatrix44 toCurrent;
        g->GetAttributes().GetRefMatrix(&toCurrent);
        if (current)
            toCurrent = toCurrent * current->GetWorldToLocal();
        CVector tc;
        TransformDir(tangentAt(g, s0Point), toCurrent, tc);
        CVector d = pPoint - from;
        d.Normalize();
        // Both ways along the tangent count, hence the absolute value, and the cap at 1 keeps
        // rounding from making acos fail. The limit is 30 degrees: with tangent (1,0), a direction
        // (0.9,0.436) is about 26 degrees off and gives 1, while (0.5,0.866) is 60 degrees off and
        // gives 2.
        sh.tangentDecision = std::acos(std::min(std::fabs(tc.Dot(d)), 1.0)) < M_PI / 6 ? 1 : 2;
    };
    if (s.kind == RoutineKind::Segment && m_Picked.GetCount() == 1) {
        auto* arc = dynamic_cast<CArc_type*>(s0->GetElement());
        if (!arc)
            return;
        // Near the start, or on the same arc, the decision is reset. Bringing the cursor back
        // there lets the user leave again in another direction and choose anew.
        if (pPoint.Dist(s0Placed) * s.scale < kAperture || s.P->GetElement() == s0->GetElement()) {
            sh.tangentDirection = tangentAt(arc, s0Point);
            PreviewList().AddHead(NewMark(s0Point, POINT_TANGENT_MARK, s0->GetPickPoint().GetAttributes().GetReferential()));
            sh.tangentDecision = 0;
            return;
        }
        // Decided on the first move away from the start and then kept, so the segment does not
        // switch between tangent and free as the cursor moves on.
        if (sh.tangentDecision == 0)
            decide(arc, s0Placed);
        if (sh.tangentDecision != 1) {
            s0->GetPickPoint().SetKind(POINT_ON_ELEMENT);
            return;
        }
        s0->GetPickPoint().SetKind(POINT_TANGENT);
        const CVector centre = ArcCentre(arc);
        const double radius = std::fabs(arc->GetRadius());
        CReferentiel* arcPlane = arc->GetAttributes().GetReferential();
        CVector t;
        bool found = false;
        if (!s.Locked(CPointEntry::FIELD_ANGLE)) {
            CVector from;
            Ref2Ref_Point(pPoint, current, arcPlane, &from);
            found = TangentPointToCircle(from, centre, radius, s0Point, &t);
            if (found)
                PreviewList().AddHead(NewMark(t, POINT_TANGENT, arcPlane));
        } else {
            const double a = DegToRad(s.entry->GetFieldValue(CPointEntry::FIELD_ANGLE));
            CVector v(std::cos(a) * radius, std::sin(a) * radius, 0);
            // A line at angle a touches the circle where the radius is perpendicular to it, which
            // gives two opposite points; the one nearer the picked start wins. With centre (0,0),
            // radius 5 and angle 0, they are (0,-5) and (0,5), and a start at (3,4) selects (0,5).
            v = CVector(v.y, -v.x, 0);  // turned by -90 degrees about Z
            const CVector t1 = centre + v, t2 = centre - v;
            t = t1.Dist(s0Point) <= t2.Dist(s0Point) ? t1 : t2;
            found = true;
            PreviewList().AddHead(NewMark(t, POINT_TANGENT, current));
            CVector q;
            ProjectPointOnLine(t, t + sh.tangentDirection, s.Y, &q);
            s.Y = q;
        }
        // Moves the picked start itself, and L with it, so the preview starts at the tangent
        // point. The start stays where it is while the proposal is within 16 pixels of that point.
        if (found && t.Dist(pPoint) * s.scale > 2 * kAperture) {
            s0->SetPickPoint(t, arcPlane);
            s.L = PlacedPoint(s0, doc);
        }
        return;
    }
    if ((s.kind == RoutineKind::Arc3Points || s.kind == RoutineKind::Circle3Points) && s0->GetElement()) {
        auto* g = Geom(s0->GetElement());
        if (!g)
            return;
        if (pPoint.Dist(LastPickedPoint()) * s.scale < kAperture) {
            sh.tangentDirection = tangentAt(g, s0Point);
            PreviewList().AddHead(NewMark(s0Point, POINT_TANGENT_MARK, s0->GetPickPoint().GetAttributes().GetReferential()));
            sh.tangentDecision = 0;
        } else if (sh.tangentDecision == 0) {
            // The kind is changed only at the moment of decision; later moves leave the pick as it
            // is until the cursor returns to the start.
            decide(g, s0Placed);
            s0->GetPickPoint().SetKind(sh.tangentDecision == 1 ? POINT_TANGENT : POINT_ON_ELEMENT);
        }
    }
}

// Lets the bar's field set construct the element and records in ok whether it did. When ok stays
// false, through failure or an early return, Preview falls back to its own construction. For arcs
// it also stores the radius and angles that the bar will show.
void CPickPoint::BuildCandidate(MoveState& s)
{
    CUsinagesDoc* doc = m_Doc;
    CPointPickShared& sh = PointPickShared();
    if (!s.HasSet()) {
        if (s.Type() == ENTRY_PARAM && m_Picked.GetCount() && s.P)
            s.P->SetPickPoint(s.Y, CurrentPlane(doc));
        return;
    }
    CGeom_pool* pool = Pool(doc);
    // Stands in for the remembered elements when the document has no pool, so Construct still gets
    // a list.
    CGrElemTree empty;
    const CGrElemTree* recent = pool ? &pool->GetRecent() : &empty;
    const INT_PTR picked = m_Picked.GetCount();
    const bool inc = s.Type() == ENTRY_INC;
    auto lastArc = []() {
        // The construction's result is expected at the tail. The cast gives null when it is not an
        // arc, and the displayed values are then left unset.
        return PreviewList().IsEmpty() ? nullptr : dynamic_cast<CArc_type*>(PreviewList().GetTail());
    };
    auto construct = [&](ElPick* previous, int mode) {
        return s.entry->Construct(previous, s.P, s.R, &s.Y, s.scale, s.characteristic ? 1 : 0, recent, &PreviewList(),
                                  doc, mode);
    };
    // Without a previous point, or with the new one still on it, nothing can span the two. Only a
    // locked length on the centre commands, or a first point, leads to a construction.
    if (!picked || s.Y.Dist(s.L) <= kSame) {
        if ((s.kind == RoutineKind::CircleCentrePoint || s.kind == RoutineKind::ArcCentreStartEnd) &&
            s.Locked(CPointEntry::FIELD_LENGTH)) {
            s.ok = construct(nullptr, 1);
            if (CArc_type* a = s.ok ? lastArc() : nullptr) {
                s.length = std::fabs(a->GetRadius());
                sh.segmentEndAngle = a->GetStartAngle();
                s.shown = inc ? a->GetSweepAngle() : a->GetEndAngle();
                s.hasShown = true;
            }
        } else if (!picked) {
            s.ok = construct(nullptr, 0);
        }
        return;
    }
    if (s.Type() == ENTRY_PARAM) {
        if (s.P)
            s.P->SetPickPoint(s.Y, CurrentPlane(doc));
        return;
    }
    switch (s.kind) {
    case RoutineKind::SetLengthEnd:
        s.ok = construct(m_Picked.GetHead(), 0);
        if (s.ok && !PreviewList().IsEmpty())
            if (CGeometrie* last = Geom(PreviewList().GetTail())) {
                s.length = last->GetLength();
                if (inc)
                    if (CGeometrie* first = Geom(m_Picked.GetHead()->GetElement()))
                        s.length -= first->GetLength();
            }
        break;
    case RoutineKind::CircleCentrePoint:
        s.ok = construct(m_Picked.GetHead(), 1);
        if (CArc_type* a = s.ok ? lastArc() : nullptr) {
            s.length = std::fabs(a->GetRadius());
            sh.segmentEndAngle = a->GetStartAngle();
        }
        break;
    case RoutineKind::Circle3Points:
    case RoutineKind::Arc3Points:
    case RoutineKind::ArcCentreStartEnd:
        s.ok = construct(m_Picked.GetTail(), 0);
        if (CArc_type* a = s.ok ? lastArc() : nullptr) {
            s.length = std::fabs(a->GetRadius());
            sh.segmentEndAngle = a->GetStartAngle();
            // With only the centre picked, the point being placed is the arc's start, so its angle
            // is shown. Later the value is the sweep in incremental entry and the end angle
            // otherwise.
            if (s.kind == RoutineKind::ArcCentreStartEnd && picked == 1)
                s.shown = a->GetStartAngle();
            else
                s.shown = inc ? a->GetSweepAngle() : a->GetEndAngle();
            s.hasShown = true;
        }
        break;
    default:
        s.ok = construct(m_Picked.GetTail(), 0);
        break;
    }
}

// Chooses the preview by command. Dimension, transformation and frame callback cases come first;
// otherwise a fallback is built when the field set made nothing. It then updates the entry bar,
// draws the feedback and writes the final point into the proposal, in that order.
void CPickPoint::Preview(MoveState& s)
{
    CUsinagesDoc* doc = m_Doc;
    CPointPickShared& sh = PointPickShared();
    CMainFrame* frame = GetMainFrame();
    CGraphic* view = View();
    CGrElemTree& preview = PreviewList();
    const INT_PTR picked = m_Picked.GetCount();
    const bool inc = s.Type() == ENTRY_INC;
    // The typed radius case has already set Q, so it is left alone here.
    if (!s.direct) {
        s.Q = s.C;
        if (m_Restriction == 0)
            s.Q.z = doc->GetDrawingHeight();
        else if (m_Restriction == 1)
            s.Q.y = 0;
    }
    SetViewCursor(VIEW_CURSOR_DEFAULT);
    auto arcValues = [&](CArc_type* a, bool withShown) {
        s.length = std::fabs(a->GetRadius());
        sh.segmentEndAngle = a->GetStartAngle();
        if (withShown) {
            s.shown = inc ? a->GetSweepAngle() : a->GetEndAngle();
            s.hasShown = true;
        }
    };
    auto radiusSegments = [&](CArc_type* a) {
        CVector c = ArcCentre(a), st, en;
        a->GetStartPoint(st.x, st.y, st.z);
        a->GetEndPoint(en.x, en.y, en.z);
        // Added at the head so that the arc they belong to remains the last element of the
        // preview.
        for (const CVector& p : {st, en}) {
            CSegment_type* seg = NewSegment(c, p, doc);
            seg->GetAttributes().SetColor(static_cast<int>(RGB(255, 255, 255)));
            seg->GetAttributes().SetLineStyle(3);
            preview.AddHead(seg);
        }
    };
    const bool setLength = s.kind == RoutineKind::SetLengthEnd;
    if (setLength) {
        // no preview step
    } else if (s.kind == RoutineKind::CreateDimension) {
        ElPick* head = picked == 1 ? m_Picked.GetHead() : nullptr;
        // An existing dimension was picked and is being dragged, or the move is replayed, so the
        // command turns into a dimension move. The pointer is taken before its pick is deleted and
        // lives on in m_Object, which the following moves read.
        if (head && ((s.flags & MK_LBUTTON) || s.flags == POINT_MOVE_REPLAY) && head->GetElement() &&
            head->GetElement()->GetType() == 10) {
            auto* dim = static_cast<CDimension_type*>(head->GetElement());
            DimensionMove_Begin(doc, dim);
            if (view)
                view->Invalidate(TRUE);
            if (frame)
                frame->SetCommandCallback(FrameCommands_RoutineOf(RoutineKind::DimensionMove));
            m_Double = 0;
            m_Object = dim;
            delete m_Picked.RemoveHead();
            preview.AddHead(dim->Duplicate());
        } else {
            bool made = false;
            if (CDimension_type* dim = CreateDimensionFromPicks(&m_Picked, s.Y, &made)) {
                // Values 0 to 2 of m_Double set both arrows; others leave what the creation chose.
                if (m_Double > -1 && m_Double < 3)
                    dim->m_Arrow1 = dim->m_Arrow2 = static_cast<signed char>(m_Double);
                dim->Compute(s.Y, true);
                preview.AddTail(dim);
            }
        }
    } else if (s.kind == RoutineKind::DimensionMove) {
        if (auto* dim = static_cast<CDimension_type*>(m_Object)) {
            CVector at;
            Ref2Ref_Point(s.C, doc->GetCurrentRef(), dim->GetAttributes().GetReferential(), &at);
            // Computes a copy, so the document's dimension is not changed by the preview.
            CDimension_type* copy = dim->Duplicate();
            copy->Compute(at, false);
            preview.AddHead(copy);
        }
    } else if (s.kind == RoutineKind::TransformPoint) {
        // The elements are copied once, when the transformation becomes ready. Redraw mode then
        // keeps the drag list alive between moves, and only the matrix changes.
        if (!sh.redrawMode) {
            DragList().RemoveAll();
            if (CTransformPreview* t = TransformPreview(); t && t->IsReady()) {
                sh.redrawMode = true;
                CGrElemTree elements;
                t->GetElements(elements);
                for (POSITION pos = elements.GetHeadPosition(); pos;)
                    if (CGraphicElem* copy = elements.GetNext(pos)->Clone())
                        DragList().AddHead(copy);
                // The list does not own these elements, so it is emptied before it goes out of
                // scope.
                elements.RemoveAll();
            }
        }
    } else if (s.kind == RoutineKind::EngravingPosition || s.kind == RoutineKind::GearPosition) {
        // no preview
    } else if (frame && frame->GetPointCallback()) {
        frame->GetPointCallback()(s.flags, s.x, s.y, s.Y);
    } else if (picked >= 2 && !s.ok) {
        // The first pick, the last pick and the cursor are almost aligned, so no usable arc passes
        // through them, and a straight segment is shown instead. This test comes before the
        // command is looked at.
        if (SinAngle3P(s.B, s.A, s.Q) < 5e-6) {
            preview.AddTail(NewSegment(s.B, s.Q, doc));
        } else if (s.kind == RoutineKind::ArcCentreStartEnd) {
            if (CArc_type* a = ArcCandidatesByCentreStartEnd(&m_Picked, s.Y)) {
                // The side is flipped in OnMouseMove when the cursor crosses the line from centre
                // to start; its initial value of 1 takes the complementary arc.
                if (sh.arcSide >= 1)
                    a->MakeComplementary();
                a->GetAttributes() = doc->m_CurrentAttributes;
                arcValues(a, false);
                s.shown = a->GetSweepAngle();
                s.hasShown = true;
                const CVector c = ArcCentre(a);
                // Cuts the line from the centre to the radius, so it ends on the arc even when the
                // cursor is elsewhere. With centre (0,0), radius 5 and a point at (6,8), it ends
                // at (3,4).
                CVector d = s.Y - c;
                d.SetLength(std::fabs(a->GetRadius()));
                preview.AddTail(a);
                preview.AddHead(NewSegment(c, c + d, doc));
            }
        } else if (s.kind == RoutineKind::Arc3Points || s.kind == RoutineKind::Circle3Points) {
            if (CArc_type* a = ArcCandidatesBy3Items(&m_Picked, s.Y, nullptr, nullptr)) {
                a->GetAttributes() = doc->m_CurrentAttributes;
                if (s.kind == RoutineKind::Arc3Points) {
                    if (sh.arcSide >= 1)
                        a->MakeComplementary();
                    arcValues(a, true);
                    radiusSegments(a);
                } else {
                    a->SetFullCircle();
                    arcValues(a, false);
                    s.shown = a->GetSweepAngle();
                    s.hasShown = true;
                }
                preview.AddTail(a);
                CreateProjectionPoints(a, &preview);
            }
        } else if (s.kind == RoutineKind::Spline) {
            std::vector<CVector> points;
            for (POSITION pos = m_Picked.GetHeadPosition(); pos;) {
                POSITION at = pos;
                ElPick* r = m_Picked.GetNext(pos);
                const CVector p = PlacedPoint(r, doc);
                // Drops a pick that coincides with the one before it, and removes it from m_Picked
                // for good, not just from the preview. Picks at (0,0), (5,0) and (5,0.0003) leave
                // two points.
                if (!points.empty() && points.back().Dist(p) < kSame) {
                    delete r;
                    m_Picked.RemoveAt(at);
                    continue;
                }
                points.push_back(p);
            }
            // The proposed point joins the curve unless it repeats the last pick; with fewer than
            // two distinct points nothing is drawn.
            if (points.empty() || points.back().Dist(s.Y) >= kSame)
                points.push_back(s.Y);
            if (points.size() >= 2)
                preview.AddTail(WithCurrentAttributes(new CSpline_type(points.data(), static_cast<int>(points.size())), doc));
        }
    } else if (!s.ok) {
        const CVector centre = picked ? PlacedPoint(m_Picked.GetHead(), doc) : CVector();
        if (s.kind == RoutineKind::CircleCentrePoint && picked == 1) {
            CVector at = s.Y;
            BYTE mode = 3;
            if (CArc_type* a = CircleCandidatesByCentre(&m_Picked, &at, nullptr, &mode, nullptr, nullptr, false, nullptr)) {
                s.length = std::fabs(a->GetRadius());
                preview.AddTail(a);
            }
        } else if (s.kind == RoutineKind::ArcCentreStartEnd && picked == 1 && s.Y.Dist(centre) > kSame) {
            // Start and end are the same point, so the arc is explicitly made a full circle. It
            // goes to the head as a guide, and the radius segment at the tail is the candidate.
            // The distance test above rules out a zero radius.
            auto* c = new CArc_type(s.Y, s.Y, 1, centre);
            c->SetFullCircle();
            WithCurrentAttributes(c, doc);
            c->GetAttributes().SetColor(static_cast<int>(RGB(255, 255, 255)));
            c->GetAttributes().SetLineStyle(1);
            preview.AddHead(c);
            s.length = std::fabs(c->GetRadius());
            preview.AddTail(NewSegment(s.L, s.Y, doc));
        } else if ((s.kind == RoutineKind::Circle3Points || s.kind == RoutineKind::Arc3Points) && picked == 1) {
            if (CArc_type* a = ArcCandidatesBy3Items(&m_Picked, s.Y, nullptr, nullptr)) {
                a->GetAttributes() = doc->m_CurrentAttributes;
                if (s.kind == RoutineKind::Circle3Points) {
                    a->SetFullCircle();
                    s.length = std::fabs(a->GetRadius());
                    preview.AddHead(a);
                } else {
                    if (sh.arcSide >= 1)
                        a->MakeComplementary();
                    s.length = std::fabs(a->GetRadius());
                    s.shown = inc ? a->GetSweepAngle() : a->GetEndAngle();
                    s.hasShown = true;
                    preview.AddTail(a);
                    radiusSegments(a);
                }
            }
        } else if (picked >= 1 && s.Y.Dist(s.L) > kSame) {
            CSegment_type* seg = NewSegment(s.L, s.Y, doc);
            s.length = seg->GetLength();
            preview.AddTail(seg);
        }
    }

    // Finishing: the values, the typed-point mark, the feedback.
    if (s.entry) {
        // A null pointer tells the bar that there is no angle to show, which a value of 0 could
        // not express.
        const double* shown = s.hasShown ? &s.shown : nullptr;
        if (s.HasSet())
            s.entry->ShowValues(s.Y, s.R, s.P, s.length, sh.segmentEndAngle, shown);
        else
            s.entry->ApplyTypedValues(s.Y, s.R, s.P, s.length, sh.segmentEndAngle, shown);
        // A mark at the final point is drawn only when at least one of the five low free bits is
        // cleared. The length and dimension commands do without it.
        if (!setLength && s.kind != RoutineKind::CreateDimension && s.kind != RoutineKind::DimensionMove &&
            (s.entry->GetFreeBits() & 0x1F) != 0x1F)
            preview.AddHead(WithCurrentAttributes(NewMark(s.Y, POINT_MOVED, nullptr), doc));
    }
    if (!preview.IsEmpty() || sh.redrawMode) {
        if (sh.redrawMode) {
            const CVector base = TransformPreview() ? TransformPreview()->GetBasePoint() : CVector();
            DragMatrix().SetIdentity();
            // The dragged copies stay where they were cloned, and the matrix carries the offset.
            // With base (10,0,0) and point (25,5,0), they appear shifted by (15,5,0).
            DragMatrix().SetTranslation(s.Y.x - base.x, s.Y.y - base.y, s.Y.z - base.z);
            DrawFeedback();
        } else {
            DragMatrix().SetIdentity();
            sh.feedbackShown = true;
            DrawFeedback();
            // Set again after drawing, so the flag is true whatever the toggle did to it, and the
            // next move knows there is feedback to erase.
            sh.feedbackShown = true;
        }
    }
    EndRubberBand();
    // Gives the proposal the point that was just previewed, so that taking it yields what the
    // screen shows. Earlier steps needed its snapped position for their marks, which is why this
    // comes last.
    if (s.P)
        s.P->SetPickPoint(s.Y, CurrentPlane(doc));
}
