/*
 * Puts entry and exit moves on the ends of a milling pass, opens closed passes, and proposes the
 * points those moves start from or run to. LeadInMoves and LeadOutMoves hold the geometry for two
 * pairs of callers: the 3D functions are given plain values, while the Pass_ functions read them
 * from the cycle and the path context and bracket the moves with records. Both work in XY at the
 * height of the pass end concerned. The end directions they read point out of an element, against
 * the travel at its start and along it at its end, and the signs used here depend on that.
 */
#include "milling/PassLeads.h"

#include <cmath>
#include <vector>

#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/Intersect.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PathContext.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "milling/ProfileLoading.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

// PassOver honours this mark only on a segment (type 2) and ROUNDING_FLAG only on an arc (type 3);
// other elements are left alone whatever they carry.
constexpr int JOINING_MARK = 1;
constexpr BYTE ROUNDING_FLAG = 2;

// Null for a null element and for records such as feeds, so loops over a mixed chain can skip
// everything without geometry.
CGeometrie* Geom(CGraphicElem* e)
{
    return e && e->IsContourElement() ? static_cast<CGeometrie*>(e) : nullptr;
}

CVector Flat(CVector v)
{
    v.z = 0.0;
    return v;
}

// The unit vector v turned by +90 degrees (sign +1) or -90 degrees (sign -1) in XY.
CVector Turned(const CVector& v, int sign)
{
    return CVector(-sign * v.y, sign * v.x, 0.0);
}

// Zero counts as positive, so a side value of 0 behaves like +1.
int SignOf(double v)
{
    return v < 0.0 ? -1 : 1;
}

// The first contour element of 0.0005 or more; shorter ones in front of it are deleted.
POSITION FirstContour(CGrElemTree& chain)
{
    for (POSITION pos = chain.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CGeometrie* g = Geom(chain.GetNext(pos));
        if (!g)
            continue;
        if (g->GetLength() >= GEOM_TOL)
            return here;
        // Removal goes through here because pos has already moved on. A chain holding nothing but
        // tiny elements loses them all and yields null, which callers must test for.
        chain.RemoveAt(here);
        delete g;
    }
    return nullptr;
}

// The same search from the tail: shorter elements behind the one found are deleted, so the end
// direction is not taken from a sliver.
POSITION LastContour(CGrElemTree& chain)
{
    for (POSITION pos = chain.GetTailPosition(); pos;) {
        POSITION here = pos;
        CGeometrie* g = Geom(chain.GetPrev(pos));
        if (!g)
            continue;
        if (g->GetLength() >= GEOM_TOL)
            return here;
        chain.RemoveAt(here);
        delete g;
    }
    return nullptr;
}

// The arc from a to b about c whose direction at its end (ending) or start runs along want.
CArc_type* TangentArc(const CVector& a, const CVector& b, const CVector& c, const CVector& want,
                      bool ending)
{
    // Two arcs about c join a and b, one in each sense. Sense 1 is tried first and replaced by -1
    // when its direction runs against want.
    CArc_type* arc = new CArc_type(a, b, 1, c);
    CVector d(0, 0, 0);
    if (ending)
        arc->GetEndDirection(d.x, d.y, d.z);
    else {
        arc->GetStartDirection(d.x, d.y, d.z);
        // The start direction points back out of the arc, so it is turned round to compare with
        // the travel.
        d = d * -1.0;
    }
    if (Flat(d).Dot(want) < 0.0) {
        delete arc;
        arc = new CArc_type(a, b, -1, c);
    }
    return arc;
}

// The tangent point from K on the circle about C of radius r; turn is the sign of the
// turning angle.
CVector TangentPoint(const CVector& K, const CVector& C, double r, const CVector& B, int turn)
{
    // K, C and the tangent point form a right triangle with its right angle at the tangent point.
    // With r = 3 and K at 5 from C, sin(alpha) is 0.6, so the line to C is shortened to 5 * 0.8 =
    // 4 and turned by alpha.
    CVector D = C - K;
    D.z = 0.0;
    const double len = D.LengthXY();
    const double u = len > 0.0 ? r / len : 2.0;
    // No tangent exists from inside the circle, nor from its centre, where u is set to 2 to land
    // here. The point of the circle lying in direction B from C is taken instead.
    if (u < -1.0 || u > 1.0) {
        CVector b = B;
        b.SetLengthXY(r);
        return C + b;
    }
    const double alpha = std::asin(u) * turn;
    D.SetLengthXY(std::cos(alpha) * len);
    D.RotateXY(std::cos(alpha), std::sin(alpha));
    return K + D;
}

// Lead-in moves in front of the first contour element: the number of moves made, -1 without
// a contour element. splineExtend: a spline is lengthened instead of moved along.
int LeadInMoves(CGrElemTree& chain, signed char s, int type, double a, double b, double r,
                CVector P, bool splineExtend)
{
    // Any shorter elements at the head are gone after this, even when no move is made later.
    POSITION fpos = FirstContour(chain);
    if (!fpos)
        return -1;
    CGeometrie* F = static_cast<CGeometrie*>(chain.GetAt(fpos));
    const int sigma = SignOf(s);
    if (std::fabs(a) >= GEOM_TOL) {
        const double len = F->GetLength();
        if (splineExtend && dynamic_cast<CSpline_type*>(F)) {
            Elem_ExtendBy(*F, 1, a);
        } else if (len > 0.0) {
            CVector p(0, 0, 0);
            // A positive a moves the start back and lengthens the element, a negative one shortens
            // it: with a = 2 on a length of 10 the new start is at -0.2.
            F->GetPointAt(-a / len, &p);
            F->SetStartPoint(p.x, p.y, p.z);
        }
    }
    const CVector S = Elem_StartPoint(*F);
    CVector T(0, 0, 0);
    F->GetStartDirection(T.x, T.y, T.z);
    T = Flat(T);
    T.Normalize();
    // The approach stays level: only X and Y of P count.
    P.z = S.z;
    // T points against the travel, so N is to the left of it for s >= 0. For travel along +X, T is
    // (-1, 0) and N becomes (0, 1). The centre of the entry arc goes on this side.
    CVector N(sigma * T.y, -sigma * T.x, 0.0);
    CVector B = T;
    if (type == LEAD_DIRECT) {
        // For the direct type the line from the start to P takes the place of the normal, and the
        // corrector move runs square to the pass.
        N = Flat(P - S);
        B = Turned(T, sigma);
    }
    CVector Q = P;
    // Without an arc, P is dropped onto the line through S along N, so the perpendicular type
    // meets the pass squarely. For the direct type P already lies on that line and Q stays at P.
    if (r <= 0.0 && N.LengthXY() > 0.0) {
        ProjectPointOnLine(S, S + N, P, &Q);
        Q.z = S.z;
    }
    CVector K = Q;
    // The corrector distance is covered between P and K, before the tool turns towards the pass.
    if (b > 0.0) {
        CVector bb = B;
        bb.SetLengthXY(b);
        K = Q + bb;
    }
    int made = 0;
    // N has no length when a direct lead starts at S itself; no centre can then be placed and the
    // straight move below is tried.
    if (r > 0.0 && N.LengthXY() > 0.0) {
        CVector n = N;
        n.SetLengthXY(r);
        const CVector C = S + n;
        CVector M = TangentPoint(K, C, r, B, -sigma);
        M.z = S.z;
        // The moves are made from the pass outwards, each put at the head, so the finished order
        // is P to K, K to M, then the arc from M to S.
        chain.AddHead(TangentArc(M, S, C, T * -1.0, true));
        ++made;
        if (K.DistXY(M) > GEOM_TOL) {
            chain.AddHead(new CSegment_type(K, M));
            ++made;
        }
    } else if (K.DistXY(S) > GEOM_TOL) {
        chain.AddHead(new CSegment_type(K, S));
        ++made;
    }
    if (P.DistXY(K) > GEOM_TOL) {
        chain.AddHead(new CSegment_type(P, K));
        ++made;
    }
    // Zero is a valid result, when P, K and S coincide within GEOM_TOL; callers use it to leave
    // out the feed record.
    return made;
}

// Lead-out moves behind the last contour element, in a list of their own; -1 without a
// contour element. pathExtend: the shift goes through Path_Extend_End for every kind.
int LeadOutMoves(CGrElemTree& chain, CGrElemTree& out, signed char s, int type, bool cancel,
                 double corrector, double a, double b, double r, CVector P, double f,
                 bool pathExtend)
{
    POSITION lpos = LastContour(chain);
    if (!lpos)
        return -1;
    CGeometrie* L = static_cast<CGeometrie*>(chain.GetAt(lpos));
    const int sigma = SignOf(s);
    if (std::fabs(a) >= GEOM_TOL) {
        if (pathExtend) {
            Path_Extend_End(L, a, chain, lpos);
        } else if (dynamic_cast<CSpline_type*>(L)) {
            Elem_ExtendBy(*L, 0, a);
        } else {
            const double len = L->GetLength();
            CVector p(0, 0, 0);
            // A positive a lengthens the element beyond its end. With a = -4 on a length of 10 the
            // new end is at 0.6; with a = -10 it falls on the start and the element is removed
            // below.
            L->GetPointAt(1.0 + a / len, &p);
            L->SetEndPoint(p.x, p.y, p.z);
            if (L->GetLength() < GEOM_TOL) {
                chain.RemoveAt(lpos);
                delete L;
            }
        }
        // The shift may have used up the last element, so the end is looked up again. The exit
        // then starts from the element before it, or fails with -1 when none is left.
        lpos = LastContour(chain);
        if (!lpos)
            return -1;
        L = static_cast<CGeometrie*>(chain.GetAt(lpos));
    }
    const CVector E = Elem_EndPoint(*L);
    CVector T(0, 0, 0);
    L->GetEndDirection(T.x, T.y, T.z);
    T = Flat(T);
    T.Normalize();
    P.z = E.z;
    // T runs along the travel here, so the signs are opposite to those in LeadInMoves and N is
    // again on the left for s >= 0.
    CVector N(-sigma * T.y, sigma * T.x, 0.0);
    CVector B = T;
    if (type == LEAD_DIRECT) {
        N = Flat(P - E);
        CVector n = N;
        n.Normalize();
        B = Turned(n, -sigma);
    }
    CVector Q = P;
    if (r <= 0.0 && N.LengthXY() > 0.0) {
        ProjectPointOnLine(E, E + N, P, &Q);
        Q.z = E.z;
    }
    CVector K = Q;
    if (b > 0.0) {
        CVector bb = B;
        bb.SetLengthXY(b);
        K = Q + bb;
    }
    const bool retract = K.DistXY(P) > GEOM_TOL;
    bool cancelled = false;
    int made = 0;
    // The cancel record follows the first exit move made, so the compensation still holds while
    // the tool leaves the pass end. The cancelled flag keeps it to one record, and the last test
    // writes it even when there is no move.
    auto addCancel = [&] {
        out.AddTail(new CTech_infos_type(TECH_CUTCOM_OFF, corrector));
        cancelled = true;
    };
    if (r > 0.0 && N.LengthXY() > 0.0) {
        CVector n = N;
        n.SetLengthXY(r);
        const CVector C = E + n;
        CVector M = TangentPoint(K, C, r, B, sigma);
        M.z = E.z;
        // The feed goes in front of the first move that leaves E, so the pass itself keeps the
        // feed it had.
        Path_Set_Feed(out, TRUE, nullptr, f);
        out.AddTail(TangentArc(E, M, C, T, false));
        ++made;
        if (cancel)
            addCancel();
        if (M.DistXY(K) > GEOM_TOL) {
            out.AddTail(new CSegment_type(M, K));
            ++made;
        }
    } else if (K.DistXY(E) > GEOM_TOL) {
        Path_Set_Feed(out, TRUE, nullptr, f);
        out.AddTail(new CSegment_type(E, K));
        ++made;
        if (cancel)
            addCancel();
    }
    if (retract) {
        out.AddTail(new CSegment_type(K, P));
        ++made;
        if (cancel && !cancelled)
            addCancel();
    }
    if (cancel && !cancelled)
        addCancel();
    return made;
}

// The elements change lists without being copied; from ends up empty.
void MoveInto(CGrElemTree& from, CGrElemTree& to)
{
    while (!from.IsEmpty())
        to.AddTail(from.RemoveHead());
}

// The element in hand when it is a joining segment, then a rounding arc, gives way to the
// one after it (forwards) or before it.
POSITION PassOver(CGrElemTree& pass, POSITION pos, bool forwards)
{
    // The pass is closed, so a step beyond either end of the list carries on at the other end.
    auto step = [&](POSITION p) {
        if (forwards) {
            pass.GetNext(p);
            return p ? p : pass.GetHeadPosition();
        }
        pass.GetPrev(p);
        return p ? p : pass.GetTailPosition();
    };
    CGraphicElem* e = pass.GetAt(pos);
    // At most one joining segment and one rounding arc are passed over, in that order; either may
    // be absent.
    if (e->GetType() == 2 && e->GetMark() == JOINING_MARK)
        pos = step(pos);
    e = pass.GetAt(pos);
    if (e->GetType() == 3 && static_cast<CArc_type*>(e)->GetFilletMark() == ROUNDING_FLAG)
        pos = step(pos);
    return pos;
}

bool IsRounding(CGraphicElem* e)
{
    return e && e->GetType() == 3 && static_cast<CArc_type*>(e)->GetFilletMark() == ROUNDING_FLAG;
}

// The line through p perpendicular to the element's direction there meets the other chains:
// the met point nearest p within the distance, else their nearest point.
// How far beyond the approach distance the nearest point of the approach contours may lie
// (the corner of an inner offset lies farther than the distance from the pass's corner).
constexpr double NEAR_FACTOR = 3.0;

void NormalPoint(CGeometrie& g, const CVector& p, bool atStart, CVector* point,
                 const CGrElemTreeList& others, double distance)
{
    // The caller's point keeps its value when there are no other chains.
    if (others.IsEmpty())
        return;
    CVector t(0, 0, 0);
    if (atStart)
        g.GetStartDirection(t.x, t.y, t.z);
    else
        g.GetEndDirection(t.x, t.y, t.z);
    CVector n(-t.y, t.x, 0.0);
    // The normal is made long enough in both directions to reach chains on either side of the
    // element.
    n.SetLengthXY(1e6);
    CSegment_type line(CVector(p.x - n.x, p.y - n.y, p.z), CVector(p.x + n.x, p.y + n.y, p.z));
    double best = 1e300;
    CVector hit(0, 0, 0);
    for (POSITION lp = others.GetHeadPosition(); lp;) {
        CGrElemTree* c = others.GetNext(lp);
        for (POSITION pos = c->GetHeadPosition(); pos;) {
            CGeometrie* e = Geom(c->GetNext(pos));
            if (!e)
                continue;
            CVector* pts = nullptr;
            const int k = Elem_Intersect(line, *e, &pts);
            for (int i = 0; i < k; ++i) {
                CVector q = pts[i];
                // Hits that do not lie on the element itself are discarded.
                if (!e->IsPointOn(&q, 1, GEOM_TOL))
                    continue;
                const double d = q.DistXY(p);
                if (d < best) {
                    best = d;
                    hit = q;
                }
            }
        }
    }
    // Without a hit best is still 1e300, so the search goes on to the nearest point of the chains.
    if (best <= distance) {
        *point = hit;
        return;
    }
    double nearest = 1e300;
    CVector found = p;
    for (POSITION lp = others.GetHeadPosition(); lp;) {
        CGrElemTree* c = others.GetNext(lp);
        CVector q(0, 0, 0);
        CGraphicElem* e = nullptr;
        POSITION at = nullptr;
        double d = 1e300;
        Chain_Nearest_Point(*c, 0, c->GetCount(), &p, &q, &e, &at, &d, 0);
        if (e && d < nearest) {
            nearest = d;
            found = q;
        }
    }
    // A nearest point far beyond the distance lies on the approach contour of another part
    // of the region (the pass has none of its own here): the straight way from it would cross
    // the material, so the point is the pass's own end instead.
    *point = nearest <= NEAR_FACTOR * std::fabs(distance) + GEOM_TOL ? found : p;
}

}  // namespace

BYTE Path_Lead_In_3D(CGrElemTree& chain, signed char s, int type, double a, double b, double r,
                     CVector P, double f)
{
    if (chain.IsEmpty())
        return 1;
    const int made = LeadInMoves(chain, s, type, a, b, r, P, true);
    if (made < 0)
        return 0;
    // The moves were put at the head, so the feed goes in front of the first of them. Without a
    // move the chain gets no extra record.
    if (made > 0)
        Path_Set_Feed(chain, TRUE, chain.GetHeadPosition(), f);
    return 1;
}

BYTE Path_Lead_Out_3D(CGrElemTree& chain, signed char s, int type, int compensation,
                      const CTool& tool, double a, double b, double r, CVector P, double f)
{
    if (chain.IsEmpty())
        return 0;
    CGrElemTree out;
    // A chain without a usable contour element also returns 1, with nothing added; 0 is kept for
    // an empty chain.
    if (LeadOutMoves(chain, out, s, type, compensation >= 1, tool.cor_radius.GetValue(), a, b, r,
                     P, f, false)
        < 0)
        return 1;
    MoveInto(out, chain);
    return 1;
}

void Contour_Open_At(CGrElemTree& pass, CVector A, CVector B)
{
    if (pass.IsEmpty())
        return;
    CVector P(0, 0, 0), Q(0, 0, 0);
    CGraphicElem* e = nullptr;
    POSITION pos = nullptr;
    double d = 0.0;
    Chain_Nearest_Point(pass, 0, pass.GetCount(), &A, &P, &e, &pos, &d, 0);
    if (!pos)
        return;
    // The pass must not begin on a link made by the offset. When the start moves to the following
    // element, P is worked out again on that element.
    POSITION startPos = PassOver(pass, pos, true);
    if (startPos != pos)
        static_cast<CGeometrie*>(pass.GetAt(startPos))->NearestPoint(&A, &P);
    // With the start element at the head, the part to keep is a plain stretch from the head to the
    // end element. The comparison with the head position further down relies on this.
    Chain_Rotate_Start(startPos, pass);
    POSITION endPos = nullptr;
    if (A.Dist(B) < GEOM_TOL) {
        Q = P;
        endPos = pass.GetHeadPosition();
    } else {
        Chain_Nearest_Point(pass, 0, pass.GetCount(), &B, &Q, &e, &pos, &d, 0);
        if (!pos)
            return;
        endPos = PassOver(pass, pos, false);
        if (endPos != pos)
            static_cast<CGeometrie*>(pass.GetAt(endPos))->NearestPoint(&B, &Q);
    }
    CGeometrie* first = static_cast<CGeometrie*>(pass.GetHead());
    // When the end lies on the start element but not ahead of the start, the pass has to go right
    // round and finish on a second copy of that element. With P at parameter 0.6 and Q at 0.2, the
    // head keeps 0.6 to 1 and the copy 0 to 0.2. With Q at 0.9 no copy is made and only 0.6 to 0.9
    // remains.
    if (endPos == pass.GetHeadPosition()
        && first->GetParameter(&Q) - first->GetParameter(&P) < GEOM_TOL) {
        // The copy has to be taken before the start is trimmed, since it needs the original start
        // point.
        endPos = pass.AddTail(first->Duplicate());
    }
    // Elements after the end element go.
    for (POSITION p = pass.GetTailPosition(); p && p != endPos;) {
        POSITION here = p;
        CGraphicElem* x = pass.GetPrev(p);
        pass.RemoveAt(here);
        delete x;
    }
    first->SetStartPoint(P.x, P.y, P.z);
    CGeometrie* last = static_cast<CGeometrie*>(pass.GetTail());
    last->SetEndPoint(Q.x, Q.y, Q.z);
    pass.ReindexAll();
    // Once round the pass stays closed: a rounding arc before a vanished end stays.
    const bool onceRound = A.Dist(B) < GEOM_TOL;
    // An end point on the first corner of its element leaves that element without length. It goes,
    // together with the rounding arc that led to it, but the pass keeps at least one element.
    if (pass.GetCount() > 1 && last->GetLength() < GEOM_TOL) {
        pass.RemoveAt(pass.GetTailPosition());
        delete last;
        if (!onceRound && IsRounding(pass.GetTail()) && pass.GetCount() > 1)
            delete pass.RemoveTail();
    }
    // In the same way a start point on the far corner of the first element removes it and the
    // rounding arc after it.
    if (pass.GetCount() > 1 && first->GetLength() < GEOM_TOL) {
        delete pass.RemoveHead();
        if (IsRounding(pass.GetHead()) && pass.GetCount() > 1)
            delete pass.RemoveHead();
    }
}

bool Pass_Add_Lead_In(CGrElemTree& pass, CPathContext& c, signed char s, double shift)
{
    if (pass.IsEmpty())
        return true;
    if (!c.cycle)
        return false;
    const CCycles_fraisage& cy = *c.cycle;
    if (!FirstContour(pass))
        return false;
    // This goes in before the moves are made: they are added in front of it, which leaves it
    // between the lead-in and the pass.
    pass.AddHead(new CTech_infos_type(TECH_BLOCK_END, 0.0));
    const int made = LeadInMoves(pass, s, cy.entry_type, shift, cy.entry_corrector_distance,
                                 cy.entry_radius, c.approachPoint, false);
    // Without a move the end record would stand without its begin record, so it is taken out
    // again.
    if (made <= 0) {
        for (POSITION pos = pass.GetHeadPosition(); pos;) {
            POSITION here = pos;
            CGraphicElem* e = pass.GetNext(pos);
            if (e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == TECH_BLOCK_END) {
                pass.RemoveAt(here);
                delete e;
                break;
            }
        }
        return made == 0;
    }
    // The feed goes to the head first and the begin record in front of it, so the block reads
    // begin, feed, moves, end.
    Path_Set_Feed(pass, TRUE, pass.GetHeadPosition(), c.feeds[FEED_APPROACH]);
    pass.AddHead(new CTech_infos_type(TECH_BLOCK_BEGIN, 0.0));
    return true;
}

bool Pass_Add_Lead_Out(CGrElemTree& pass, CPathContext& c, signed char s, double shift)
{
    if (pass.IsEmpty() || !c.cycle || !c.tool)
        return false;
    const CCycles_fraisage& cy = *c.cycle;
    CGrElemTree out;
    out.AddTail(new CTech_infos_type(TECH_EXIT_BEGIN, 0.0));
    // The exit is collected in a list of its own, so on failure none of its records reach the
    // pass.
    if (LeadOutMoves(pass, out, s, cy.exit_type, cy.corrector >= 1,
                     c.tool->cor_radius.GetValue(), shift,
                     cy.exit_corrector_distance, cy.exit_radius, c.retractPoint,
                     c.feeds[FEED_RETRACT], true)
        < 0)
        return false;
    out.AddTail(new CTech_infos_type(TECH_EXIT_END, 0.0));
    MoveInto(out, pass);
    return true;
}

void Pass_Approach_Point(int mode, CGrElemTree& pass, CVector* point,
                         const CGrElemTreeList& others, double side, double distance,
                         double shift)
{
    POSITION pos = FirstContour(pass);
    if (!pos || !point)
        return;
    CGeometrie* F = static_cast<CGeometrie*>(pass.GetAt(pos));
    const CVector S = Elem_StartPoint(*F);
    if (mode == 1) {
        NormalPoint(*F, S, true, point, others, distance);
        return;
    }
    if (mode != 2)
        return;
    const double len = F->GetLength();
    CVector p = S;
    // This is where Pass_Add_Lead_In puts the start for the same shift; the pass itself is not
    // moved here.
    if (len > 0.0)
        F->GetPointAt(-shift / len, &p);
    CGeometrie* along = F;
    // A shift of minus the element's length uses up the whole first element, so the direction
    // comes from the next contour element, where the pass will really begin.
    if (p.Dist(Elem_EndPoint(*F)) < GEOM_TOL) {
        POSITION next = pos;
        pass.GetNext(next);
        while (next) {
            if (CGeometrie* g = Geom(pass.GetNext(next))) {
                along = g;
                break;
            }
        }
    }
    CVector t(0, 0, 0);
    along->GetTangentAt(&p, &t);
    t = Flat(t);
    t.Normalize();
    // To the right of the direction of travel for a positive side value.
    CVector right(t.y, -t.x, 0.0);
    // For travel along +X from (10, 0) with a distance of 5, a positive side gives (10, -5) and a
    // negative one (10, 5).
    right.SetLengthXY(distance * SignOf(side));
    *point = CVector(p.x + right.x, p.y + right.y, p.z);
}

void Pass_Retract_Point(int mode, CGrElemTree& pass, CVector* point,
                        const CGrElemTreeList& others, double side, double distance,
                        double shift)
{
    POSITION pos = LastContour(pass);
    if (!pos || !point)
        return;
    CGeometrie* L = static_cast<CGeometrie*>(pass.GetAt(pos));
    const CVector E = Elem_EndPoint(*L);
    if (mode == 1) {
        NormalPoint(*L, E, false, point, others, distance);
        return;
    }
    if (mode != 2)
        return;
    const double len = L->GetLength();
    CVector p = E;
    // The shift counts beyond the end: 2 on a length of 10 gives 1.2.
    if (len > 0.0)
        L->GetPointAt(1.0 + shift / len, &p);
    CGeometrie* along = L;
    // When a negative shift reaches back to the element's start, the contour element before it
    // gives the direction.
    if (p.Dist(Elem_StartPoint(*L)) < GEOM_TOL) {
        POSITION prev = pos;
        pass.GetPrev(prev);
        while (prev) {
            if (CGeometrie* g = Geom(pass.GetPrev(prev))) {
                along = g;
                break;
            }
        }
    }
    CVector t(0, 0, 0);
    along->GetTangentAt(&p, &t);
    t = Flat(t);
    t.Normalize();
    CVector right(t.y, -t.x, 0.0);
    right.SetLengthXY(distance * SignOf(side));
    *point = CVector(p.x + right.x, p.y + right.y, p.z);
}
