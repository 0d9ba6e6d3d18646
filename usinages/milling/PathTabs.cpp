/*
 * Raises a milling pass over contour tabs in two phases. Path_Apply_Tabs first walks the plunge
 * and the moves as one path, matches their elements with the geometry under each tab and notes the
 * stretches to raise as cuts. It then works the cuts off one by one, splitting elements, adding
 * verticals or ramps and lifting what lies between. Cuts hold raw element pointers, so a split
 * must go through TabCuts_Replace_Element while cuts are waiting, and an element changed in place
 * is reported to its list with ReindexElem. Vertical moves are fitted last.
 */
#include "milling/PathTabs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "contours/Attache.h"
#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/OneUsinage.h"

namespace {

constexpr BYTE SEGMENT = 2, ARC = 3;
constexpr double SPLINE_TOL = 0.008;  // splines drawn within this chord

CGeometrie* Geom(CGraphicElem* e)
{
    return e && e->IsContourElement() ? static_cast<CGeometrie*>(e) : nullptr;
}

CGeometrie* FirstGeom(const CGraphicElemList& l)
{
    for (POSITION p = l.GetHeadPosition(); p;)
        if (CGeometrie* g = Geom(l.GetNext(p)))
            return g;
    return nullptr;
}

// The contour elements of the lists, in order.
std::vector<CGeometrie*> Walk(std::initializer_list<const CGraphicElemList*> lists)
{
    std::vector<CGeometrie*> v;
    for (const CGraphicElemList* l : lists)
        for (POSITION p = l->GetHeadPosition(); p;)
            if (CGeometrie* g = Geom(l->GetNext(p)))
                v.push_back(g);
    return v;
}

// The point at the distance d along the walk from q on element i, backwards or forwards;
// its element and whether the walk reached it.
bool PointAtDistance(const std::vector<CGeometrie*>& w, size_t i, const CVector& q, double d,
                     bool forwards, CVector* out, CGeometrie** elem)
{
    // t is the position on the element, 0 at its start and 1 at its end. Going back 6 from t =
    // 0.25 on a length of 10, this element offers 2.5; the other 3.5 comes from the end of the
    // previous one, which at a length of 7 gives t = 0.5.
    double t = w[i]->GetParameter(&q);
    for (;;) {
        CGeometrie* g = w[i];
        const double len = g->GetLength();
        const double avail = forwards ? (1.0 - t) * len : t * len;
        if (avail >= d && len > 0.0) {
            g->GetPointAt(forwards ? t + d / len : t - d / len, out);
            *elem = g;
            return true;
        }
        d -= avail;
        if (forwards ? i + 1 >= w.size() : i == 0) {
            *elem = nullptr;
            return false;
        }
        i = forwards ? i + 1 : i - 1;
        t = forwards ? 0.0 : 1.0;
    }
}

// Length along the walk up to the point on its element.
double Abscissa(const std::vector<CGeometrie*>& w, CGeometrie* e, const CVector& p)
{
    // An element that is not in the walk yields the whole length, so a cut without a start
    // element, or with one in the plunge list, sorts towards the end.
    double s = 0.0;
    for (CGeometrie* g : w) {
        if (g == e)
            return s + g->GetParameter(&p) * g->GetLength();
        s += g->GetLength();
    }
    return s;
}

// Projection of p on the element's support lies on it, at the distance X within tol.
bool Corresponds(const CVector& p, CGeometrie& onto, double X, double tol)
{
    CVector q(0, 0, 0);
    onto.ProjectPoint2(&p, &q);
    return onto.IsPointOnXY(&q, 1, GEOM_TOL) && std::fabs(p.DistXY(q) - X) < tol;
}

// The piece at pos gets its start height z0 and end height z1. An arc first becomes its
// spline; a piece drawn with more than two points has its poles ramped with its end
// tangents kept, any other piece just gets its end heights.
void RampPiece(CGrElemTree& list, POSITION pos, double z0, double z1)
{
    CGeometrie* g = static_cast<CGeometrie*>(list.GetAt(pos));
    // The spline takes the arc's position in the list and the arc is deleted, so g must be the
    // spline from here on. Without a spline the arc stays and only its end heights change.
    if (g->GetType() == ARC) {
        CSpline_type* s = static_cast<CArc_type*>(g)->ToSpline();
        if (s) {
            list.SetAt(pos, s);
            delete g;
            g = s;
        }
    }
    const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
    auto* spline = dynamic_cast<CSpline_type*>(g);
    if (spline && g->CountPoints(SPLINE_TOL) > 2) {
        CVector ta(0, 0, 0), tb(0, 0, 0);
        g->GetTangentAt(&a, &ta);
        g->GetTangentAt(&b, &tb);
        ta.Normalize();
        tb.Normalize();
        // The first height is the lift of the start, the second what the end needs beyond that
        // lift: a flat piece at 0 going to 1 and 3 passes 1 and 2.
        const double dz0 = z0 - a.z;
        spline->RampZ(dz0, ta, (z1 - b.z) - dz0, tb);
    } else {
        g->SetStartPoint(a.x, a.y, z0);
        g->SetEndPoint(b.x, b.y, z1);
    }
    list.ReindexElem(list.GetAt(pos));
}

// The rising ramp ending at Ztop at the end of the element at pos, backwards over the run
// tan(slope) x rise; the falling one (forwards) starting at the element at pos.
void Ramp(CGrElemTree& list, POSITION pos, double fromZ, double Ztop, double slope, bool rising,
          CTabCutList& cuts)
{
    const double h = Ztop - fromZ;
    // The slope is measured from the vertical: a rise of 2 takes a run of 2 at 45 degrees and
    // about 3.46 at 60. At 0 there is no run and nothing changes.
    const double L = std::tan(slope * M_PI / 180.0) * h;
    if (L <= GEOM_TOL)
        return;
    // running is the height at the side of the piece nearer the tab. Pieces share the rise by
    // length: with run and rise both 3 and the top at 5, a piece of 2 spans 5 to 3 and the next
    // piece of 1 spans 3 to 2.
    double left = L, running = Ztop;
    while (pos && left > GEOM_TOL) {
        // pos moves on before any split or replacement, so the loop continues from an element this
        // step leaves alone.
        POSITION here = pos;
        CGeometrie* g = Geom(list.GetAt(here));
        if (rising)
            list.GetPrev(pos);
        else
            list.GetNext(pos);
        if (!g)
            continue;
        const double len = g->GetLength();
        POSITION piece = here;
        double plen = len;
        // An element longer than the remaining run is split so that only the part next to the tab
        // slopes: the second part when rising, the first when falling.
        if (len - GEOM_TOL > left) {
            CVector p(0, 0, 0);
            g->GetPointAt(rising ? 1.0 - left / len : left / len, &p);
            if (CGeometrie* second = g->SplitAtPoint(&p, GEOM_TOL)) {
                POSITION at = list.InsertAfter(here, second);
                list.ReindexElem(g);
                TabCuts_Replace_Element(cuts, g, second);
                piece = rising ? at : here;
                plen = left;
            }
        }
        const double drop = plen * h / L;
        if (rising)
            RampPiece(list, piece, running - drop, running);
        else
            RampPiece(list, piece, running, running - drop);
        running -= drop;
        left -= plen;
    }
}

POSITION Find(const CGrElemTree& list, CGraphicElem* e)
{
    for (POSITION p = list.GetHeadPosition(); p;) {
        POSITION here = p;
        if (list.GetNext(p) == e)
            return here;
    }
    return nullptr;
}

}  // namespace

// Only the names move. startParam keeps its old value, which is why Path_Apply_Tabs sorts the cuts
// before it makes the first split.
void TabCuts_Replace_Element(CTabCutList& cuts, CGeometrie* old, CGeometrie* replacement)
{
    for (CTabCut* c : cuts) {
        if (c->startElem == old)
            c->startElem = replacement;
        if (c->endElem == old)
            c->endElem = replacement;
    }
}

void TabCuts_Sort(CTabCutList& cuts, const CGraphicElemList& pass)
{
    const std::vector<CGeometrie*> w = Walk({&pass});
    cuts.sort([&](const CTabCut* a, const CTabCut* b) {
        if (a->startElem != b->startElem)
            return Abscissa(w, a->startElem, a->start) < Abscissa(w, b->startElem, b->start);
        return a->startParam < b->startParam;
    });
}

bool Path_Fit_Vertical_Moves(CGrElemTree& path)
{
    bool changed = false;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() != SEGMENT)
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (a.DistXY(b) >= GEOM_TOL)
            continue;
        CGeometrie* next = nullptr;
        for (POSITION q = pos; q && !next;)
            next = Geom(path.GetNext(q));
        if (!next)
            continue;
        // Only the end point moves: a descent from 5 to 0 before an element starting at 2 now ends
        // at 2. A vertical with no contour element behind it keeps its height.
        const double z = Elem_StartPoint(*next).z;
        if (std::fabs(z - b.z) >= GEOM_TOL) {
            g->SetEndPoint(b.x, b.y, z);
            path.ReindexElem(g);
            changed = true;
        }
    }
    return changed;
}

bool Path_Apply_Tabs(CGrElemTree& plunge, CGrElemTree& moves, COneUsinage& op, double X, double R)
{
    CAttacheList* tabs = op.GetTabs();
    if (!tabs || tabs->IsEmpty() || (plunge.IsEmpty() && moves.IsEmpty()))
        return false;
    // Reference height and the geometry the tabs lie on.
    CGrElemTree* list = op.geometry;
    CGeometrie* g0 = list ? FirstGeom(*list) : nullptr;
    if (!g0)
        return false;
    // Tab heights count from the lower contour: with the geometry at 0 and the second contour at
    // -10, a tab of height 2 tops out at -8, and tab positions are then taken on the second
    // contour.
    double Zr = Elem_StartPoint(*g0).z;
    if (op.secondContour)
        if (CGeometrie* s0 = FirstGeom(*op.secondContour))
            if (Elem_StartPoint(*s0).z < Zr - 5e-7) {
                Zr = Elem_StartPoint(*s0).z;
                list = op.secondContour;
            }
    // G holds the same element pointers as the operation's own list, so Detach must run before G
    // is destroyed; a return added in between has to call it too.
    CProfile G;
    for (POSITION p = list->GetHeadPosition(); p;)
        if (CGeometrie* g = Geom(list->GetNext(p)))
            G.AddTail(g);

    // The cuts.
    CTabCutList cuts;
    std::vector<CGeometrie*> W = Walk({&plunge, &moves});
    for (size_t i = 0; i < W.size(); ++i) {
        CGeometrie* E = W[i];
        for (POSITION tp = tabs->GetHeadPosition(); tp;) {
            COneAttache* t = tabs->GetNext(tp);
            const double Ztop = Zr + t->GetHeight();
            if (Elem_StartPoint(*E).z > Ztop && Elem_EndPoint(*E).z > Ztop)
                continue;
            // Half the tab plus the tool radius, because the cutter reaches that far beyond its
            // centre: width 6 and radius 5 give 8 to either side, a raised stretch of 16.
            const double d = t->GetWidth() / 2.0 + R;
            CVector P(0, 0, 0);
            POSITION gp = nullptr;
            if (!Chain_Point_At_Ratio(&P, &gp, G, t->GetParam()) || !gp)
                continue;
            CGeometrie* Eg = static_cast<CGeometrie*>(G.GetAt(gp));
            const bool splineGeometry = dynamic_cast<CSpline_type*>(Eg) != nullptr;
            // Spline geometry gets a wider tolerance and skips the type test below. For other
            // geometry a segment cannot run parallel to an arc, so mixed pairs are ruled out
            // early.
            const double tol = splineGeometry ? 0.02 : GEOM_TOL;
            if (!splineGeometry
                && ((E->GetType() == SEGMENT && Eg->GetType() == ARC)
                    || (E->GetType() == ARC && Eg->GetType() == SEGMENT)))
                continue;
            CVector Q(0, 0, 0);
            E->ProjectPoint2(&P, &Q);
            if (std::fabs(P.DistXY(Q) - X) >= tol || !E->IsPointOnXY(&Q, 1, GEOM_TOL))
                continue;
            // A single point at the distance X could be a chance crossing, so at least two of the
            // four element ends must also correspond to the other element.
            const int agree = Corresponds(Elem_StartPoint(*E), *Eg, X, tol)
                + Corresponds(Elem_EndPoint(*E), *Eg, X, tol)
                + Corresponds(Elem_StartPoint(*Eg), *E, X, tol)
                + Corresponds(Elem_EndPoint(*Eg), *E, X, tol);
            if (agree < 2)
                continue;
            CVector P1(0, 0, 0), P2(0, 0, 0);
            CGeometrie *e1 = nullptr, *e2 = nullptr;
            // Both walks run through W and may cross between the plunge and the moves. A walk that
            // runs out leaves its point at the origin and its element null.
            const bool f1 = PointAtDistance(W, i, Q, d, false, &P1, &e1);
            const bool f2 = PointAtDistance(W, i, Q, d, true, &P2, &e2);
            // The tab's point at the joint of two elements is found on both: once is enough.
            bool known = false;
            for (const CTabCut* k : cuts)
                known = known || (k->start.Dist(P1) < GEOM_TOL && k->end.Dist(P2) < GEOM_TOL);
            if (known)
                continue;
            cuts.push_back(new CTabCut(P1, P2, e1, e2, e1 ? e1->GetParameter(&P1) : -1.0,
                                       e2 ? e2->GetParameter(&P2) : -1.0, t->GetHeight(),
                                       t->GetSlope(), f1, f2));
        }
    }
    G.Detach();
    TabCuts_Sort(cuts, moves);

    bool applied = false;
    // The plunge list: an element holding a tab start ends at the tab top. The cut then
    // raises the pass from its start (after the lead-in) instead.
    bool plungeRaised = false;
    double plungeTop = 0.0;
    std::vector<CTabCut*> fromStart;
    for (auto it = cuts.begin(); it != cuts.end();) {
        CTabCut* c = *it;
        const double Ztop = Zr + c->height;
        POSITION p = c->startElem ? Find(plunge, c->startElem) : nullptr;
        if (!p) {
            ++it;
            continue;
        }
        const CVector e = Elem_EndPoint(*c->startElem);
        // The end is raised but never lowered: tops of 2 and 5 on one plunge element leave it at 5
        // in either order.
        if (e.z < Ztop) {
            c->startElem->SetEndPoint(e.x, e.y, Ztop);
            plunge.ReindexElem(c->startElem);
            plungeRaised = true;
            plungeTop = Ztop;
        }
        fromStart.push_back(c);
        it = cuts.erase(it);
    }

    // The lead-in block follows a raised plunge at its height.
    std::vector<CGeometrie*> leadIn;
    // Raising from the start begins here: at the head of the moves without a closed block,
    // otherwise behind the block end, which is null when nothing follows.
    POSITION afterLeadIn = moves.GetHeadPosition();
    {
        bool in = false;
        for (POSITION p = moves.GetHeadPosition(); p;) {
            CGraphicElem* e = moves.GetNext(p);
            if (e->GetType() == 5) {
                const int kind = static_cast<CTech_infos_type*>(e)->GetKind();
                if (kind == TECH_BLOCK_BEGIN)
                    in = true;
                else if (kind == TECH_BLOCK_END && in) {
                    in = false;
                    afterLeadIn = p;
                }
            } else if (in && Geom(e)) {
                leadIn.push_back(Geom(e));
            }
        }
    }
    auto inLeadIn = [&](CGeometrie* g) {
        return std::find(leadIn.begin(), leadIn.end(), g) != leadIn.end();
    };
    // Lead-in points below the raised plunge come up to its height. A cut starting in the lead-in
    // then needs no rise of its own and joins those raised from its end.
    if (plungeRaised) {
        for (CGeometrie* g : leadIn) {
            const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
            if (a.z < plungeTop)
                g->SetStartPoint(a.x, a.y, plungeTop);
            if (b.z < plungeTop)
                g->SetEndPoint(b.x, b.y, plungeTop);
            moves.ReindexElem(g);
        }
        for (auto it = cuts.begin(); it != cuts.end();) {
            if (inLeadIn((*it)->startElem)) {
                fromStart.push_back(*it);
                it = cuts.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Cuts whose start lies before the pass: raised from the lead-in's end, without a rise
    // (the plunge stops at the top already), unless they end before it.
    for (auto it = fromStart.rbegin(); it != fromStart.rend(); ++it) {
        CTabCut* c = *it;
        if (!afterLeadIn || (c->endElem && inLeadIn(c->endElem))) {
            delete c;
            continue;
        }
        // A null start element tells the loop below to raise from afterLeadIn. Pushing to the
        // front in reverse order keeps the cuts in the order they were collected.
        c->startElem = nullptr;
        cuts.push_front(c);
    }

    // The moves: each cut raised from P1 to P2.
    while (!cuts.empty()) {
        // The cut leaves the list before it is worked on, so TabCuts_Replace_Element reaches only
        // the waiting cuts and this cut's own endElem is updated by hand.
        CTabCut* c = cuts.front();
        cuts.pop_front();
        const double Ztop = Zr + c->height;
        const bool vertical = std::fabs(c->slope) < GEOM_TOL;
        POSITION raiseFrom = nullptr;
        if (!c->startElem) {
            raiseFrom = afterLeadIn;
        } else {
            POSITION p1 = Find(moves, c->startElem);
            if (!p1 || (c->start.z > Ztop + GEOM_TOL && c->end.z > Ztop + GEOM_TOL)) {
                delete c;
                continue;
            }
            // Split at P1: the raise starts on the second part.
            CGeometrie* E = c->startElem;
            // E keeps the part before P1, F the rest. With P1 at 5 and P2 at 13 on one element of
            // length 20, endElem becomes F, which is split again at 13 below.
            if (CGeometrie* F = E->SplitAtPoint(&c->start, GEOM_TOL)) {
                moves.ReindexElem(E);
                TabCuts_Replace_Element(cuts, E, F);
                if (c->endElem == E)
                    c->endElem = F;
                raiseFrom = moves.InsertAfter(p1, F);
                applied = true;
                // Inserting after p1 puts the vertical between E and F. A ramp instead slopes E
                // itself and, where E is too short, the elements before it.
                if (vertical) {
                    moves.InsertAfter(p1, new CSegment_type(c->start, CVector(c->start.x, c->start.y, Ztop)));
                } else {
                    Ramp(moves, p1, c->start.z, Ztop, c->slope, true, cuts);
                }
            } else if (Elem_EndPoint(*E).Dist(c->start) < GEOM_TOL) {
                raiseFrom = p1;
                moves.GetNext(raiseFrom);
            } else {
                raiseFrom = p1;
            }
        }
        // Up to P2: the raised stretch at Ztop, then down again.
        std::vector<CGeometrie*> raised;
        // The stretch is only collected in this loop. Its height is set afterwards, so that the
        // part split off behind P2 stays at the pass height.
        POSITION pos = raiseFrom;
        bool ended = false;
        while (pos) {
            POSITION here = pos;
            CGeometrie* g = Geom(moves.GetNext(pos));
            if (!g)
                continue;
            // A null endElem matches no element, so a tab reaching past the end of the pass raises
            // everything up to that end.
            if (g != c->endElem) {
                raised.push_back(g);
                continue;
            }
            ended = true;
            if (c->end.z > Ztop || !c->endFound) {
                raised.push_back(g);
                break;
            }
            CGeometrie* F2 = g->SplitAtPoint(&c->end, GEOM_TOL);
            raised.push_back(g);
            POSITION after = here;
            if (F2) {
                moves.ReindexElem(g);
                TabCuts_Replace_Element(cuts, g, F2);
                after = moves.InsertAfter(here, F2);
            } else {
                moves.GetNext(after);
            }
            if (vertical && c->end.z < Ztop - GEOM_TOL) {
                moves.InsertAfter(here, new CSegment_type(CVector(c->end.x, c->end.y, Ztop), c->end));
            } else if (after) {
                Ramp(moves, after, c->end.z, Ztop, c->slope, false, cuts);
            }
            break;
        }
        (void)ended;
        for (CGeometrie* g : raised) {
            g->SetZ(Ztop);
            moves.ReindexElem(g);
        }
        applied = true;
        delete c;
    }
    // A later cut can change the height of an element next to a vertical inserted earlier, so the
    // ends are matched once all cuts are done.
    const bool fitted = Path_Fit_Vertical_Moves(moves);
    return applied || fitted;
}
