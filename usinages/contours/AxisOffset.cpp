/*
 * Offsets profiles and reworks their ends. CAxisOffset shifts just the elements that face one way
 * along X or Y, bridges the gaps with connector segments and then trims, merges and removes what
 * overlaps; its steps work in place on one profile and depend on their order. Other functions add
 * entry and exit moves to a path or lengthen and shorten a profile's end. Chains_Offset and
 * CProfile::OffsetSimple make ordinary offsets by the same distance everywhere. Elements are owned
 * by their list, so code that takes one out deletes it or hands it on, and after a change of
 * geometry in place the profile is told through ReindexElem.
 */
#include "contours/AxisOffset.h"

#include <cmath>
#include <memory>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/ChainNormalize.h"
#include "contours/ChainElements.h"
#include "contours/ChainOverlap.h"
#include "contours/ChainUtil.h"
#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/ElemDistance.h"
#include "geometry/Segment_type.h"
#include "geometry/ElemJoin.h"
#include "milling/ChainOffset.h"
#include "milling/OffsetTrim.h"
#include "milling/PathContext.h"

namespace {

// n values, each d.
void UniformDistances(CDoubleArray& distances, int n, double d)
{
    distances.SetSize(n);
    for (int i = 0; i < n; ++i)
        distances.ElementAt(i) = d;
}

// The role set here is what tells a connector from a contour segment in the later steps; see
// IsConnector.
CSegment_type* Connector(const CVector& a, const CVector& b)
{
    CSegment_type* s = new CSegment_type(a, b);
    s->SetRole(1);
    return s;
}

bool IsConnector(CGraphicElem* e)
{
    return e && e->GetType() == 2 && e->GetMark() == 1;
}

void TranslateElem(CProfile& prof, CGeometrie& g, const CVector& d)
{
    g.Translate(d.x, d.y, d.z);
    prof.ReindexElem(&g);
}

// Step 1: arcs cut where they pass an extreme point of their circle across the axis; the
// second parts follow their first parts and are examined in turn.
void SplitArcsAtExtremes(CProfile& prof, char axis)
{
    for (POSITION pos = prof.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        CGraphicElem* e = prof.GetAt(here);
        if (e->GetType() == 3) {
            CArc_type* arc = static_cast<CArc_type*>(e);
            CVector c(0, 0, 0);
            arc->GetCenter(c.x, c.y, c.z);
            const double r = std::fabs(arc->GetRadius());
            // For an offset along X (axis 0) these are the circle's top and bottom, where the
            // tangent runs along X and the normal's X part changes sign. A half circle from (r, 0)
            // over (0, r) to (-r, 0) is cut at (0, r), and each half then faces one way, so Facing
            // can judge it from its beginning.
            const CVector off = axis == 0 ? CVector(0, r, 0) : CVector(r, 0, 0);
            for (const CVector& p : {c - off, c + off}) {
                if (arc->IsPointOn(&p, 1, GEOM_TOL) != 1)
                    continue;
                if (CGeometrie* second = arc->SplitAtPoint(&p, GEOM_TOL)) {
                    prof.ReindexElem(arc);
                    prof.InsertAfter(here, second);
                }
            }
        }
        // Steps on from the current element only after the insertions, so the new second part is
        // the next one visited.
        pos = here;
        prof.GetNext(pos);
    }
}

// One axis offset of one profile. It holds a reference to the profile, which must outlive it, and
// is used for a single Run, as Walk may leave the move vector reversed.
class CAxisOffset {
public:
    CAxisOffset(CProfile& prof, bool keep, char axis, char facingMode, double d)
        : m_Prof(prof), m_Keep(keep), m_Axis(axis), m_Mode(facingMode), m_D(d),
          m_Sgn(d > 0.0 ? 1.0 : -1.0), m_K(keep ? 1 : -1)
    {
    }
    void Run();

private:
    // -1, 0 or +1: which way the element's left normal (of travel) faces U.
    int Facing(CGeometrie& g) const;
    // Flips the move vector and its unit together. Facing measures against the unit, so its
    // answers change sign from here on too.
    void Exchange()
    {
        m_Vec = m_Vec * -1.0;
        m_Unit = m_Unit * -1.0;
    }
    void Walk();
    // Trims the run of moved elements that ends before the element at epos against it;
    // false when no element of the run meets it.
    bool TrimRun(POSITION runStart, POSITION epos);
    void AddOpenEnds();
    void JoinConnectors();
    void RemoveLoops();

    CProfile& m_Prof;
    bool m_Keep;
    char m_Axis;
    char m_Mode;
    double m_D;
    double m_Sgn;
    int m_K;
    CVector m_Vec;
    CVector m_Unit;
};

// With axis X, d = 2 and the direction kept, a segment travelling along -Y has its left normal on
// +X: the result is 1, equal to m_K, and the segment moves by +2 in X. With d = -2 the result is
// still 1 and it moves by -2. An element running along the axis gives 0.
int CAxisOffset::Facing(CGeometrie& g) const
{
    CVector t;
    if (g.GetType() == 3) {
        CVector pts[8];
        static_cast<CArc_type&>(g).FillPoints(pts, 8);
        // The first chord is used instead of the tangent: an arc cut at an extreme begins with a
        // tangent along the axis, which would give 0. The difference is taken backwards to match
        // Elem_StartDirection, which points out of the element at its start; turning a backward
        // direction this way gives the left normal of travel.
        t = UnitVector(pts[0] - pts[1]);
    } else {
        t = Elem_StartDirection(g);
    }
    const double f = CVector(t.y, -t.x, 0.0).Dot(m_Unit) * m_Sgn;
    if (std::fabs(f) < GEOM_TOL_RANGE)
        return 0;
    return f > 0.0 ? 1 : -1;
}

// Searches backwards from the element just before epos to runStart, so the meeting nearest the end
// of the run wins. Both elements are cut to the meeting point and the run elements between them
// are deleted. On false the profile is unchanged.
bool CAxisOffset::TrimRun(POSITION runStart, POSITION epos)
{
    CGeometrie* e = AsGeom(m_Prof.GetAt(epos));
    POSITION q = epos;
    m_Prof.GetPrev(q);
    while (q) {
        CGeometrie* qe = AsGeom(m_Prof.GetAt(q));
        if (qe && e) {
            // The intersection is tried on duplicates because it alters the elements: the meeting
            // point is read back as the end of qc. A failed try thus leaves the real ones alone.
            std::unique_ptr<CGeometrie> qc(qe->Duplicate()), ec(e->Duplicate());
            const CVector ref = ElemEnd(qe);
            if (qc->NearestIntersection(ec.get(), ref.x, ref.y, ref.z, 1) == 1) {
                const CVector x = ElemEnd(qc.get());
                qe->SetEndPoint(x.x, x.y, x.z);
                e->SetStartPoint(x.x, x.y, x.z);
                m_Prof.ReindexElem(qe);
                m_Prof.ReindexElem(e);
                POSITION p = q;
                m_Prof.GetNext(p);
                while (p && p != epos) {
                    const POSITION gone = p;
                    CGraphicElem* g = m_Prof.GetNext(p);
                    m_Prof.RemoveAt(gone);
                    delete g;
                }
                return true;
            }
        }
        if (q == runStart)
            break;
        m_Prof.GetPrev(q);
    }
    return false;
}

// One pass that moves the elements facing the right way. Where a run of moved elements begins
// after an unmoved one, a connector is inserted; where it ends, the run and the next element are
// trimmed against each other. runStart remembers how far back that trimming may go.
void CAxisOffset::Walk()
{
    bool moved = m_Mode == 1;  // T: the element before was moved
    POSITION runStart = nullptr;  // the first connector or element of the current run
    bool first = true;
    for (POSITION pos = m_Prof.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        // Advanced before the edits, so inserting before here or removing here does not disturb
        // the walk.
        m_Prof.GetNext(pos);
        CGeometrie* e = AsGeom(m_Prof.GetAt(here));
        if (!e)
            continue;
        const int c = Facing(*e);
        const bool before = moved;
        // A segment along the axis (facing 0) goes with a moved element before it, so the two stay
        // joined. It slides along its own line.
        if (c == m_K || (c == 0 && before && e->GetType() == 2)) {
            TranslateElem(m_Prof, *e, m_Vec);
            moved = true;
            if (!before && !first) {
                POSITION prev = here;
                m_Prof.GetPrev(prev);
                const CVector p = ElemEnd(m_Prof.GetAt(prev));
                // The gap runs from the unmoved neighbour's end to the same point shifted, which
                // is where the moved element now starts. The very first element has no neighbour
                // and gets no connector.
                runStart = m_Prof.InsertBefore(here, Connector(p, p + m_Vec));
            } else if (!runStart) {
                runStart = here;
            }
        } else {
            moved = false;
            // Only a run of elements really moved can end here.
            if (before && runStart) {
                bool exchanged = false;
                // In facing mode 1 an element facing the opposite way is moved too, but in the
                // opposite direction, so the vector is flipped before it is shifted.
                if (m_Mode == 1 && c == -m_K) {
                    Exchange();
                    TranslateElem(m_Prof, *e, m_Vec);
                    exchanged = true;
                }
                if (!TrimRun(runStart, here)) {
                    if (exchanged) {
                        CGraphicElem* r = m_Prof.GetAt(runStart);
                        const CVector a = IsConnector(r) ? ElemEnd(r) : ElemStart(r);
                        // The run sits at the old offset and the vector now points the other way,
                        // so the way across is twice the vector: from +3 to -3 is 2 * -3.
                        m_Prof.InsertBefore(here, Connector(a, a + m_Vec * 2.0));
                        moved = true;
                    } else {
                        // No element of the run meets this unmoved one, so it is dropped from the
                        // profile.
                        m_Prof.RemoveAt(here);
                        delete e;
                    }
                }
            }
            if (!moved)
                runStart = nullptr;
        }
        first = false;
    }
}

// Prolongs an open profile by |d| at an end whose outward direction lies exactly along the axis,
// in the sense tested for that end. The dot product of two unit vectors is 1 only when they point
// the same way, hence the comparison with 1.
void CAxisOffset::AddOpenEnds()
{
    if (!m_Prof.IsOpen() || m_Prof.IsEmpty())
        return;
    const double len = std::fabs(m_D);
    CGeometrie* head = AsGeom(m_Prof.GetHead());
    CGeometrie* tail = AsGeom(m_Prof.GetTail());
    if (head) {
        const CVector t0 = Elem_StartDirection(*head);
        if (std::fabs(t0.Dot(m_Unit) * m_Sgn - 1.0) < GEOM_TOL_RANGE) {
            const CVector s = ElemStart(head);
            m_Prof.AddHead(new CSegment_type(s + t0 * len, s));
        }
    }
    if (tail) {
        const CVector t1 = Elem_EndDirection(*tail);
        if (std::fabs(t1.Dot(m_Unit * -1.0) * m_Sgn - 1.0) < GEOM_TOL_RANGE) {
            const CVector e = ElemEnd(tail);
            m_Prof.AddTail(new CSegment_type(e, e + t1 * len));
        }
    }
}

// Goes through neighbouring pairs and merges two segments that overlap when at least one is a
// connector. After a merge the pair that has become adjacent is examined again, so a chain of
// overlaps collapses step by step.
void CAxisOffset::JoinConnectors()
{
    POSITION ppos = m_Prof.GetHeadPosition();
    if (!ppos)
        return;
    POSITION epos = ppos;
    m_Prof.GetNext(epos);
    bool close = false;
    while (ppos && epos) {
        CGeometrie* p = AsGeom(m_Prof.GetAt(ppos));
        CGeometrie* e = AsGeom(m_Prof.GetAt(epos));
        // The pair before was merged and one element removed, so the end of P is pulled to the
        // start of E to keep the profile joined.
        if (close && p && e) {
            const CVector s = ElemStart(e);
            p->SetEndPoint(s.x, s.y, s.z);
            m_Prof.ReindexElem(p);
        }
        close = false;
        if (p && e && (IsConnector(p) || IsConnector(e)) && p->GetType() == 2 && e->GetType() == 2
            && Elem_IsEqual(*e, *p)) {
            const int rule = Segments_Merge_Overlap(*static_cast<CSegment_type*>(e),
                                                    *static_cast<CSegment_type*>(p));
            // Rule 1 leaves the result in P, so E goes; rule 2 leaves it in E, so P goes and the
            // walk steps back to the element before it. The position is moved off the element
            // before it is removed.
            if (rule == 1) {
                m_Prof.ReindexElem(p);
                const POSITION gone = epos;
                m_Prof.GetNext(epos);
                m_Prof.RemoveAt(gone);
                delete e;
                close = true;
                continue;
            }
            if (rule == 2) {
                m_Prof.ReindexElem(e);
                const POSITION gone = ppos;
                m_Prof.GetPrev(ppos);
                m_Prof.RemoveAt(gone);
                delete p;
                close = true;
                if (!ppos) {
                    // E is the head now: go on with the pair after it.
                    ppos = epos;
                    m_Prof.GetNext(epos);
                    close = false;
                }
                continue;
            }
        }
        ppos = epos;
        m_Prof.GetNext(epos);
    }
}

// For each connector, looks for a stretch that returns to its own starting point: from the
// connector backwards, an element that starts where the connector's successor ends. The stretch
// can be deleted whole, because what comes before and after it meets at that point. Walking
// backwards finds the shortest such loop first.
void CAxisOffset::RemoveLoops()
{
    if (!m_Prof.IsOpen())
        return;
    // Collected up front, since the deletions below change the list being searched. A pointer may
    // be stale later; Find just compares it and gives null when its element has gone.
    std::vector<CGraphicElem*> connectors;
    for (POSITION pos = m_Prof.GetHeadPosition(); pos;) {
        CGraphicElem* e = m_Prof.GetNext(pos);
        if (IsConnector(e))
            connectors.push_back(e);
    }
    bool removed = false;
    for (CGraphicElem* c : connectors) {
        const POSITION cpos = m_Prof.Find(c);
        if (!cpos)
            continue;  // gone with an earlier loop
        POSITION npos = cpos;
        m_Prof.GetNext(npos);
        if (!npos)
            continue;
        const CVector end = ElemEnd(m_Prof.GetAt(npos));
        for (POSITION m = cpos; m; m_Prof.GetPrev(m)) {
            if (!ElemStart(m_Prof.GetAt(m)).IsNear(end, GEOM_TOL2))
                continue;
            POSITION p = m;
            for (bool last = false; p && !last;) {
                last = p == npos;
                const POSITION gone = p;
                CGraphicElem* g = m_Prof.GetNext(p);
                m_Prof.RemoveAt(gone);
                delete g;
            }
            removed = true;
            break;
        }
    }
    if (removed)
        m_Prof.UpdateFlags();
}

// The order matters: arcs are split before Facing judges them, and crossings are split before
// RemoveLoops, which recognises loops by matching end points and would not see a crossing in the
// middle of an element.
void CAxisOffset::Run()
{
    SplitArcsAtExtremes(m_Prof, m_Axis);
    // Without the kept direction the work is done on the reversed profile; the second Reverse
    // below restores the direction of travel.
    if (!m_Keep)
        m_Prof.Reverse();
    m_Vec = m_Axis == 0 ? CVector(m_K * m_D, 0, 0) : CVector(0, m_K * m_D, 0);
    m_Unit = UnitVector(m_Vec);
    // Lets the profile choose the sense: the vector is flipped if needed so that the first element
    // with a clear facing gives +1. Elements along the axis say nothing and are skipped.
    if (m_Mode != 0) {
        for (POSITION pos = m_Prof.GetHeadPosition(); pos;) {
            CGeometrie* g = AsGeom(m_Prof.GetNext(pos));
            const int c = g ? Facing(*g) : 0;
            if (c == 0)
                continue;
            if (c < 0)
                Exchange();
            break;
        }
    }
    Walk();
    AddOpenEnds();
    JoinConnectors();
    if (!m_Keep)
        m_Prof.Reverse();
    Chain_Split_Crossings(m_Prof);
    Chain_Reorder(m_Prof);
    m_Prof.UpdateFlags();
    RemoveLoops();
}

// The side of an axis move: +1 or -1 by the side code, else from the travel direction f.
int MoveSide(char mode, bool entry, char side, const CVector& f)
{
    const bool alongX = mode == 1;
    if (alongX && (side == 2 || side == 3))
        return side == 2 ? 1 : -1;
    if (!alongX && (side == 0 || side == 1))
        return side == 0 ? 1 : -1;
    const double along = alongX ? f.x : f.y;
    // Travel is square to the move, so it goes to the left of travel: f = (0, 1) in mode 1 gives
    // -X, and f = (1, 0) in mode 2 gives +Y. The result is 0 when f has no part in the plane.
    if (IsEqual(along, 0.0))
        return static_cast<int>(Sign(alongX ? -f.y : f.x));
    if (entry)
        return along > 0.0 ? -1 : 1;
    return along >= 0.0 ? 1 : -1;
}

// The first (entry) or last (exit) contour element of the path.
POSITION EndElem(CGrElemTree& path, bool entry)
{
    for (POSITION pos = entry ? path.GetHeadPosition() : path.GetTailPosition(); pos;) {
        const POSITION here = pos;
        CGraphicElem* e = entry ? path.GetNext(pos) : path.GetPrev(pos);
        if (e->IsContourElement() && AsGeom(e))
            return here;
    }
    return nullptr;
}

// Adds one move to the chosen end of the path: along an axis (modes 1 and 2), along the tangent
// (3), turned from the tangent by an angle in radians (4), or by lengthening the end element
// itself (5). Modes 6 and 7 are two axis moves in a row. A length near 0 adds nothing.
void AddEndMove(CGrElemTree& path, bool entry, char mode, bool merge, char side, double length,
                double angle)
{
    if (std::fabs(length) < GEOM_TOL)
        return;
    if (mode == 6 || mode == 7) {
        // In these modes the angle argument carries the second length, converted as if from
        // degrees, and this undoes it: 5 arrives as about 0.0873. The second call starts from the
        // end left by the first, so for an entry the move added last is travelled first.
        const double second = angle * 180.0 / GEOM_PI;
        AddEndMove(path, entry, mode == 6 ? 2 : 1, merge, side, length, angle);
        AddEndMove(path, entry, mode == 6 ? 1 : 2, merge, side, second, angle);
        return;
    }
    const POSITION gpos = EndElem(path, entry);
    if (!gpos || mode < 1 || mode > 5)
        return;
    CGeometrie* g = AsGeom(path.GetAt(gpos));
    const CVector p = entry ? ElemStart(g) : ElemEnd(g);
    // The start direction points out of the element, so it is negated: f is the direction of
    // travel at both ends.
    const CVector f = entry ? Elem_StartDirection(*g) * -1.0 : Elem_EndDirection(*g);
    if (mode == 5) {
        Elem_ExtendBy(*g, entry ? 1 : 0, length);
        path.ReindexElem(g);
        return;
    }
    CVector v;
    if (mode == 1 || mode == 2) {
        const int s = MoveSide(mode, entry, side, f);
        if (s == 0)
            return;  // no travel direction in the plane to take a side from
        v = (mode == 1 ? CVector(1, 0, 0) : CVector(0, 1, 0)) * (s * length);
    } else if (mode == 3) {
        // For an entry the new point lies behind the start, so the vector goes against the travel.
        v = f * (entry ? -length : length);
    } else {
        CVector w = entry ? f * -1.0 : f;
        const double a = entry ? -angle : angle;
        w.RotateXY(std::cos(a), std::sin(a));
        v = w * length;
    }
    // The segment is always laid in the direction of travel: into the contour for an entry, out of
    // it for an exit.
    CSegment_type* seg = entry ? new CSegment_type(p + v, p) : new CSegment_type(p, p + v);
    // When the merge succeeds, the end element has taken in the move, and the segment, which no
    // list owns yet, is deleted.
    if (merge && Elem_Merge(*g, *seg)) {
        path.ReindexElem(g);
        delete seg;
        return;
    }
    if (entry)
        path.AddHead(seg);
    else
        path.AddTail(seg);
}

}

void Profile_Axis_Offset(CProfile& prof, bool keepDirection, char axis, char facingMode, double d)
{
    if (prof.IsEmpty() || std::fabs(d) < GEOM_TOL)
        return;
    CAxisOffset(prof, keepDirection, axis, facingMode, d).Run();
}

void Profile_Add_Entry(CGrElemTree& path, char mode, bool merge, char side, double length,
                       double angle)
{
    AddEndMove(path, true, mode, merge, side, length, angle);
}

void Profile_Add_Exit(CGrElemTree& path, char mode, bool merge, char side, double length,
                      double angle)
{
    AddEndMove(path, false, mode, merge, side, length, angle);
}

// Shortens the profile at one end for a negative d and lengthens it for a positive one. The stored
// length is reset after a change, as it would otherwise be out of date.
void Profile_Extend_End(CProfile& prof, bool atStart, double d)
{
    if (prof.IsEmpty() || std::fabs(d) < GEOM_TOL)
        return;
    if (d < 0.0) {
        const double total = prof.GetLength();
        const double cut = -d;
        // A cut as long as the profile or longer empties it. Put as a negation, it also catches a
        // NaN.
        if (!(cut < total)) {
            prof.DeleteAll();
            return;
        }
        CVector p;
        // The point is measured from the start in both cases. With a length of 10 and d = -3 the
        // ratio is 0.3 at the start and 0.7 at the end.
        if (Chain_Point_At_Ratio(&p, nullptr, prof, atStart ? cut / total : 1.0 - cut / total)) {
            CProfile* rest = nullptr;
            // The first part stays in the profile and the second comes back in rest. A cut at the
            // start keeps the second, so its elements are taken over before rest itself is
            // deleted.
            prof.SplitAtPoint(p, &rest);
            if (rest && atStart) {
                prof.DeleteAll();
                prof.TakeElems(*rest);
            }
            delete rest;
        }
        prof.ResetLength();
        return;
    }
    CGeometrie* g = AsGeom(atStart ? prof.GetHead() : prof.GetTail());
    if (!g)
        return;
    double rest = 0.0;
    if (g->GetType() == 3) {
        CArc_type* arc = static_cast<CArc_type*>(g);
        const double sweep = arc->GetSweepAngle();
        // An arc of 270 degrees or more is not lengthened at all.
        if (sweep >= 1.5 * GEOM_PI - GEOM_TOL_RANGE)
            return;
        // The arc may grow up to 135 degrees, and what remains of d becomes a straight tangent. A
        // quarter arc of radius 10 has room for 7.85, so d = 10 gives 7.85 of arc and a segment of
        // 2.15. Past 135 degrees the room is 0 and all of d is straight.
        const double room = std::fmax(0.0, (0.75 * GEOM_PI - sweep) * std::fabs(arc->GetRadius()));
        const double along = std::fmin(d, room);
        if (along > 0.0) {
            arc->Extend(atStart ? 1 : 0, along);
            prof.ReindexElem(arc);
        }
        rest = d - along;
    } else if (g->GetType() == 2) {
        const double len = g->GetLength();
        CVector p;
        if (len > 0.0) {
            // Ratios outside 0..1 lie on the line beyond the segment: length 4 and d = 2 give -0.5
            // at the start or 1.5 at the end.
            g->GetPointAt(atStart ? -d / len : 1.0 + d / len, &p);
            if (atStart)
                g->SetStartPoint(p.x, p.y, p.z);
            else
                g->SetEndPoint(p.x, p.y, p.z);
            prof.ReindexElem(g);
        }
    } else {
        rest = d;
    }
    if (rest > GEOM_TOL) {
        if (atStart) {
            // Read after the arc has grown, so the straight part continues from the new end.
            const CVector s = ElemStart(g);
            prof.AddHead(new CSegment_type(s + Elem_StartDirection(*g) * rest, s));
        } else {
            const CVector e = ElemEnd(g);
            prof.AddTail(new CSegment_type(e, e + Elem_EndDirection(*g) * rest));
        }
    }
    if (CGeometrie* companion = prof.GetCompanion())
        Elem_ExtendBy(*companion, atStart ? 1 : 0, d);
    prof.ResetLength();
}

// Offsets each chain by itself, then gathers the pieces and cleans them again together, since
// offsets of different chains can cross one another. The resulting profiles go to output, which
// owns them from then on. With d near 0 nothing is added to output, yet the input is still deleted
// when asked.
void Chains_Offset(CGrElemTreeList& input, bool deleteInput, double d, CGrElemTreeList& output,
                   double cornerLimit)
{
    if (std::fabs(d) >= GEOM_TOL) {
        // Splines and polylines are offset as the segments and arcs that follow them (the
        // element offset of a spline gives pieces that do not join into a contour).
        CGrElemTreeList sources, copies;
        for (POSITION pos = input.GetHeadPosition(); pos;) {
            CGrElemTree* chain = input.GetNext(pos);
            if (chain && Chain_Has_Curves(*chain)) {
                auto* copy = new CGrElemTree();
                for (POSITION q = chain->GetHeadPosition(); q;)
                    if (CGraphicElem* c = chain->GetNext(q)->Clone())
                        copy->AddTail(c);
                Chain_Normalize(*copy);
                copies.AddTail(copy);
                chain = copy;
            }
            sources.AddTail(chain);
        }
        CGrElemTree collected;
        bool anyOpen = false;
        for (POSITION pos = sources.GetHeadPosition(); pos;) {
            CGrElemTree* chain = sources.GetNext(pos);
            if (!chain || chain->IsEmpty())
                continue;
            const int n = chain->GetCount();
            // A chain counts as closed when its two ends meet in the XY plane, whatever their
            // heights.
            const bool open =
                ElemStart(chain->GetHead()).DistXY(ElemEnd(chain->GetTail())) >= GEOM_TOL;
            anyOpen = anyOpen || open;
            CDoubleArray distances;
            UniformDistances(distances, n, d);
            CGrElemTree work;
            Chain_Offset(*chain, &work, n, distances, open ? 1 : 0, cornerLimit);
            if (work.IsEmpty())
                continue;  // the offset vanished
            // Splitting adds elements, so the distances go along to be kept in step with them for
            // the gouging test.
            Chain_Split_Crossings_With_Values(work, &distances);
            Offset_Remove_Gouging(*chain, distances, work);
            // As the uniform offset: closed loops of the chain's own orientation, open pieces
            // of an open chain, touching pieces joined.
            CVector lo, hi;
            const signed char orientation =
                open ? 1 : GetListRunBox(*chain, 0, chain->GetCount(), &lo, &hi);
            CProfileList pieces;
            Chain_Elements(work, pieces, 0, 0, open ? 1 : 0, orientation, 1);
            for (POSITION q = pieces.GetHeadPosition(); q;) {
                CProfile* piece = pieces.GetNext(q);
                while (!piece->IsEmpty())
                    collected.AddTail(piece->RemoveHead());
                delete piece;
            }
        }
        if (!collected.IsEmpty()) {
            Chain_Split_Crossings(collected);
            // Needs the source chains once more, so neither the copies nor the input may be freed
            // before this.
            Chain_Remove_Near(collected, std::fabs(d), sources);
            CProfileList result;
            Chain_Elements(collected, result, 0, 0, anyOpen ? 1 : 0, 0, 1);
            for (POSITION q = result.GetHeadPosition(); q;)
                output.AddTail(result.GetNext(q));
            // Empties the list without deleting the profiles, which output now holds.
            result.RemoveAll();
        }
        DeleteListElems(copies);
    }
    // Last, because sources points into the input.
    if (deleteInput)
        DeleteListElems(input);
}

// Replaces the profile by its offset, using one equal distance per element and no corner limit.
// The result is built apart, as the offset reads the present elements, and these are deleted only
// once there is something to put in their place.
void CProfile::OffsetSimple(double d)
{
    if (std::fabs(d) < GEOM_TOL || IsEmpty())
        return;
    CDoubleArray distances;
    UniformDistances(distances, GetCount(), d);
    CGrElemTree raw;
    Chain_Offset(*this, &raw, GetCount(), distances, m_Open ? 1 : 0, PATH_NO_CORNER_LIMIT);
    CProfile result;
    result.TakeElems(raw);
    if (result.IsEmpty())
        return;  // the offset vanished: the profile stays
    DeleteAll();
    while (!result.IsEmpty())
        AddTail(result.RemoveHead());
    // The elements are all new, so what the profile has derived from them has to be worked out
    // again.
    UpdateFlags();
}
