/*
 * Reshapes chains of turning moves in place: it removes elements by their inclination, closes an
 * open pass along a boundary, cuts a groove profile into one-way runs and strings finished passes
 * into one zigzag path. Closing a pass first prolongs both its ends with Turn_Extend_End; the
 * other operations stand by themselves. The lists hold their elements by pointer, so an element
 * taken from one list is either handed to another or deleted. Geom decides throughout what counts
 * as a move and filters out technology records.
 */
#include "drilling_turning/turning/TurnReshape.h"

#include <cmath>

#include "contours/Profile.h"
#include "drilling_turning/turning/TurnLinks.h"
#include "geometry/Arc_type.h"
#include "geometry/Geometrie.h"
#include "geometry/Intersect.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PathRecords.h"

namespace {

constexpr double kTol = 0.0005;
// Tags the provisional connecting segments in Turn_Groove_Finish, so that its second sweep can
// tell them from real moves.
constexpr int kMarker = 12345;

CGeometrie* Geom(CGraphicElem* e)
{
    auto* g = dynamic_cast<CGeometrie*>(e);
    return g && !dynamic_cast<CTech_infos_type*>(g) && g->IsContourElement() ? g : nullptr;
}

double Inclination(CGeometrie& g)
{
    // The signs of both components are dropped, so (3, 4) and (-3, 4) both give acos(3 / 5) =
    // 0.927. For an arc the direction at its end speaks for the whole piece. A direction of no
    // length counts as axial, 0.
    const CVector d = Elem_EndDirection(g);
    const double n = std::hypot(d.x, d.y);
    return n > 0 ? std::acos(std::min(1.0, std::fabs(d.x) / n)) : 0;
}

bool IsBlend(CGeometrie* g)
{
    auto* a = dynamic_cast<CArc_type*>(g);
    return a && a->GetFilletMark() == 2;
}

void TurnList(CGraphicElemList& list, double angle)
{
    CMatrix44 m;
    m.SetRotation(2, angle);
    for (POSITION pos = list.GetHeadPosition(); pos;)
        list.GetNext(pos)->Transform(m);
}

// The y of the segment's unit direction.
double DirectionY(const CSegment_type& s)
{
    const CVector d = s.GetEnd() - s.GetStart();
    const double n = std::hypot(d.x, d.y);
    return n > 0 ? d.y / n : 0;
}

// Shortens the segment to its first half and returns the second half.
CSegment_type* SplitAtMiddle(CSegment_type& s)
{
    const CVector a = s.GetStart(), b = s.GetEnd();
    const CVector m = (a + b) * 0.5;
    // The second half starts as a duplicate of the segment and gets its own points afterwards. It
    // belongs to the caller, who must put it in a list.
    auto* half = static_cast<CSegment_type*>(s.Duplicate());
    half->SetPoints(m, b);
    s.SetPoints(a, m);
    return half;
}

} // namespace

// The order of the steps matters: arcs are split first so that one direction can judge a piece,
// then everything is marked, then the lengthenings are worked out while the removed elements still
// exist, and only at the end are elements deleted.
void Profile_Angular_Limits(CProfile& profile, double minimum, double maximum)
{
    // 1. Arcs split where their direction is a limit direction.
    if (std::fabs(maximum - minimum) >= kTol) {
        for (POSITION pos = profile.GetHeadPosition(); pos;) {
            const POSITION at = pos;
            auto* arc = dynamic_cast<CArc_type*>(profile.GetNext(pos));
            if (!arc)
                continue;
            arc->Update();
            for (double lim : {minimum, maximum}) {
                // The tangent of a circle is parallel to the direction lim at the two points that
                // lie square to lim from the centre. For lim = 0 the normal is (0, 1) and the two
                // candidates are the top and the bottom of the circle.
                const CVector n(-std::sin(lim), std::cos(lim), 0);
                for (double sgn : {1.0, -1.0}) {
                    const CVector p = arc->GetCentre() + n * (sgn * std::fabs(arc->GetRadius()));
                    if (arc->IsPointOn(&p, 0, kTol) != 1)
                        continue;
                    if (CGeometrie* rest = arc->SplitAtPoint(&p, kTol)) {
                        profile.ReindexElem(arc);
                        pos = profile.InsertAfter(at, rest);
                        // Stepping on from the arc makes the piece just inserted the next element
                        // visited, so it is tested against both limits too. The break leaves only
                        // the loop over the two signs; the shortened arc still meets the next
                        // limit.
                        pos = at;
                        profile.GetNext(pos);
                        break;
                    }
                }
            }
        }
    }
    // 2. Marks.
    std::vector<CGeometrie*> elems;
    for (POSITION pos = profile.GetHeadPosition(); pos;)
        if (CGeometrie* g = Geom(profile.GetNext(pos)))
            elems.push_back(g);
    const size_t n = elems.size();
    std::vector<char> marked(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const double a = Inclination(*elems[i]);
        // The margin of 5e-7 keeps an element that lies on a limit from being lost to rounding.
        marked[i] = a < minimum - 5e-7 || a > maximum + 5e-7;
    }
    // 3. Blends go with a removed neighbour; the kept neighbours are lengthened.
    std::vector<double> extendEnd(n, 0), extendStart(n, 0);
    double blendRadius = 0;  // the radius of the last blend that went with a removed element
    for (size_t i = 0; i < n;) {
        // A run starts at a marked element that is not a blend. Blends are otherwise drawn in only
        // as members or neighbours of such a run.
        if (!marked[i] || IsBlend(elems[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && marked[j])
            ++j;
        // run [i, j)
        const size_t first = i;
        for (size_t k = i; k < j; ++k)
            if (IsBlend(elems[k]))
                blendRadius = std::fabs(static_cast<CArc_type*>(elems[k])->GetRadius());
        // A blend just behind the run loses its partner and goes too, even when its own
        // inclination is allowed. The element after it, if kept, is to be lengthened at its start
        // by the blend's radius, and j steps over the blend.
        if (j < n && IsBlend(elems[j])) {
            blendRadius = std::fabs(static_cast<CArc_type*>(elems[j])->GetRadius());
            marked[j] = 1;
            if (j + 1 < n && !marked[j + 1])
                extendStart[j + 1] += blendRadius;
            ++j;
        }
        if (first > 0) {
            CGeometrie* before = elems[first - 1];
            if (IsBlend(before)) {
                blendRadius = std::fabs(static_cast<CArc_type*>(before)->GetRadius());
                marked[first - 1] = 1;
                if (first >= 2 && !marked[first - 2])
                    extendEnd[first - 2] += blendRadius;
            } else if (!marked[first - 1] && before->GetTurnDirection(*elems[first]) < 0) {
                // Kept and turning against the run without a blend between them: it is
                // lengthened by the blend radius met last (none yet: not at all).
                extendEnd[first - 1] += blendRadius;
            }
        }
        i = j;
    }
    // Lengthening waits until the runs have been examined, so the turn test above sees unaltered
    // geometry. An element between two runs can be lengthened at both ends.
    for (size_t i = 0; i < n; ++i) {
        if (marked[i])
            continue;
        if (extendEnd[i] > 0)
            Elem_ExtendBy(*elems[i], 0, extendEnd[i]);
        if (extendStart[i] > 0)
            Elem_ExtendBy(*elems[i], 1, extendStart[i]);
    }
    // 4.
    bool removed = false;
    // The sweep covers the list itself and compares pointers, so technology records, which are not
    // in elems, stay where they are. The position has already moved on when the element is
    // removed.
    for (POSITION pos = profile.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        CGraphicElem* e = profile.GetNext(pos);
        for (size_t i = 0; i < n; ++i)
            if (elems[i] == e && marked[i]) {
                profile.RemoveAt(at);
                delete e;
                removed = true;
                break;
            }
    }
    profile.ReindexAll();
    profile.ResetLength();
    if (removed)
        profile.SetOpen(1);
}

void Turn_Extend_End(CProfile& pass, const CGraphicElemList& boundary, int end)
{
    CGeometrie* g = nullptr;
    if (end == 0) {
        for (POSITION pos = pass.GetHeadPosition(); pos && !g;)
            g = Geom(pass.GetNext(pos));
    } else {
        for (POSITION pos = pass.GetTailPosition(); pos && !g;)
            g = Geom(pass.GetPrev(pos));
    }
    if (!g)
        return;
    const CVector P = end == 0 ? Elem_StartPoint(*g) : Elem_EndPoint(*g);
    const CVector D = end == 0 ? Elem_StartDirection(*g) : Elem_EndDirection(*g);
    // The ray is 1e6 long; a crossing farther away is not found, and the pass then keeps its end.
    CSegment_type ray(P, P + D * 1e6);
    double best = 999999999999.0;
    CVector hit;
    for (POSITION pos = boundary.GetHeadPosition(); pos;) {
        CGeometrie* b = Geom(boundary.GetNext(pos));
        if (!b)
            continue;
        CVector* pts = nullptr;
        const int k = Elem_Intersect(ray, *b, &pts);
        for (int i = 0; i < k; ++i) {
            const CVector q = pts[i];
            if (!b->IsPointOn(&q, 1, kTol))
                continue;
            // Distance ahead of the end, measured along the prolongation. Crossings behind the end
            // or within 0.0005 of it are passed over, so an end already on the boundary goes on to
            // the next crossing, if there is one.
            const double along = (q.x - P.x) * D.x + (q.y - P.y) * D.y;
            if (along > kTol && along < best) {
                best = along;
                hit = q;
            }
        }
    }
    if (best >= 999999999999.0)
        return;
    // A segment can be stretched in place without changing its direction. Another kind of element
    // keeps its shape and gets a straight piece added, which the pass then owns.
    if (dynamic_cast<CSegment_type*>(g)) {
        if (end == 0)
            g->SetStartPoint(hit.x, hit.y, hit.z);
        else
            g->SetEndPoint(hit.x, hit.y, hit.z);
        pass.ReindexElem(g);
    } else if (end == 0) {
        pass.AddHead(new CSegment_type(hit, P));
    } else {
        pass.AddTail(new CSegment_type(P, hit));
    }
    pass.ResetLength();
}

void Turn_Extend_To_Boundary(CProfile& pass, double distance, const CProfile* boundary)
{
    if (pass.IsEmpty())
        return;
    // Work is done on a copy, because the boundary may have to be reversed below and the caller's
    // must stay as it is.
    CProfile b;
    if (boundary) {
        b.CopyFrom(*boundary);
    } else {
        pass.ComputeBox();
        CVector lo, hi;
        pass.GetBox(&lo, &hi);
        // A pass spanning 0 to 10 in X and 0 to 4 in Y with a distance of 2 gets the rectangle
        // from (-2, -2) to (12, 6).
        lo = lo - CVector(distance, distance, 0);
        hi = hi + CVector(distance, distance, 0);
        const CVector c[5] = {{lo.x, lo.y, 0}, {lo.x, hi.y, 0}, {hi.x, hi.y, 0}, {hi.x, lo.y, 0}, {lo.x, lo.y, 0}};
        for (int i = 0; i < 4; ++i)
            b.AddTail(new CSegment_type(c[i], c[i + 1]));
        b.UpdateFlags();
    }
    // Both ends must lie on the boundary before the walk below, which looks for the elements
    // holding them.
    Turn_Extend_End(pass, b, 0);
    Turn_Extend_End(pass, b, 1);
    b.UpdateFlags();
    if (b.ComputeOrientation() == -1) {
        b.Reverse();
        b.SetOrientation(1);
    }
    CGeometrie* first = nullptr;
    CGeometrie* last = nullptr;
    for (POSITION pos = pass.GetHeadPosition(); pos && !first;)
        first = Geom(pass.GetNext(pos));
    for (POSITION pos = pass.GetTailPosition(); pos && !last;)
        last = Geom(pass.GetPrev(pos));
    const CVector S = Elem_StartPoint(*first), E = Elem_EndPoint(*last);
    // The boundary element on which the pass ends, then round to the one holding its start.
    std::vector<CGeometrie*> elems;
    for (POSITION pos = b.GetHeadPosition(); pos;)
        if (CGeometrie* g = Geom(b.GetNext(pos)))
            elems.push_back(g);
    const size_t n = elems.size();
    size_t ie = n;
    // An element for which IsPointOn gives 3 is passed over, and the search goes on to another
    // element that holds the point.
    for (size_t i = 0; i < n && ie == n; ++i)
        if (elems[i]->IsPointOn(&E, 1, kTol) && elems[i]->IsPointOn(&E, 1, kTol) != 3)
            ie = i;
    // The end did not reach the boundary: the pass stays open, with whatever lengthening it got
    // above.
    if (ie == n) {
        b.DeleteAll();
        return;
    }
    // The walk may take n + 1 steps, because the first element can be needed twice. With n = 4 and
    // ie = 2 it visits 2, 3, 0, 1 and 2 again: first from the pass's end onward, and at last up to
    // the pass's start when that lies behind the end on the same element.
    for (size_t k = 0; k <= n; ++k) {
        CGeometrie* g = elems[(ie + k) % n];
        CGeometrie* piece = g->Duplicate();
        if (k == 0) {
            if (auto* a = dynamic_cast<CArc_type*>(piece); a && a->Update(), a)
                a->SetByCentre(E, a->GetEnd(), a->GetRadius() < 0 ? -1 : 1, a->GetCentre());
            else
                piece->SetStartPoint(E.x, E.y, E.z);
        }
        const BYTE onStart = g->IsPointOn(&S, 1, kTol);
        // On the first element the start counts only if it lies beyond the end in the direction of
        // the walk; otherwise the way round is the whole boundary.
        const bool holdsStart = onStart && onStart != 2 && (k > 0 || g->GetParameter(&S) > g->GetParameter(&E));
        if (holdsStart) {
            if (auto* a = dynamic_cast<CArc_type*>(piece); a && a->Update(), a)
                a->SetByCentre(a->GetStart(), S, a->GetRadius() < 0 ? -1 : 1, a->GetCentre());
            else
                piece->SetEndPoint(S.x, S.y, S.z);
            // Pieces shorter than 0.0005 are deleted rather than appended, so no degenerate moves
            // enter the pass.
            if (piece->GetLength() >= kTol)
                pass.AddTail(piece);
            else
                delete piece;
            break;
        }
        if (piece->GetLength() >= kTol)
            pass.AddTail(piece);
        else
            delete piece;
    }
    b.DeleteAll();
    pass.UpdateFlags();
    pass.ResetLength();
}

void Turn_Groove_Prepare(CProfile& profile, std::vector<CGrElemTree*>& runs, double angle)
{
    TurnList(profile, -angle);
    int s = 0;
    CGrElemTree* current = nullptr;
    CSegment_type* previousSegment = nullptr;  // the last element placed, when a segment
    // The profile serves as a queue: elements are taken from its head, and the rest of a split arc
    // is put back there to be handled next.
    while (!profile.IsEmpty()) {
        CGraphicElem* e = profile.RemoveHead();
        CGeometrie* g = Geom(e);
        if (!g) {
            delete e;
            continue;
        }
        // An arc is split at its point of extreme Y first.
        if (auto* arc = dynamic_cast<CArc_type*>(g)) {
            arc->Update();
            const CVector c = arc->GetCentre();
            const double r = std::fabs(arc->GetRadius());
            CGeometrie* rest = nullptr;
            // The value 2 stands for no split point found. Of two candidates the one with the
            // smaller parameter is used; the other is found again when the rest of the arc comes
            // up.
            double bestT = 2;
            CVector split;
            for (double sgn : {1.0, -1.0}) {
                const CVector p(c.x, c.y + sgn * r, c.z);
                if (arc->IsPointOn(&p, 0, kTol) == 1) {
                    const double t = arc->GetParameter(&p);
                    if (t < bestT) {
                        bestT = t;
                        split = p;
                    }
                }
            }
            if (bestT < 2 && (rest = arc->SplitAtPoint(&split, kTol)))
                profile.AddHead(rest);
        }
        CVector mid;
        g->GetPointAt(0.5, &mid);
        CVector t;
        g->GetTangentAt(&mid, &t);
        const double tl = std::hypot(t.x, t.y);
        const double tx = tl > 0 ? t.x / tl : 0;
        auto* seg = dynamic_cast<CSegment_type*>(g);
        // With s = 0 a new run opens on motion toward +X, with s = 1 on motion toward -X. The two
        // ranges overlap by 0.005 around zero, so an element square to the axis opens a run in
        // either state.
        const bool startsRun = (s == 0 && tx > -0.005) || (s == 1 && tx < 0.005);
        if (startsRun) {
            s = 1 - s;
            // A segment after a segment that runs down (or level) is cut at its middle: its
            // first half closes the run before the change.
            if (seg && current && !current->IsEmpty() && previousSegment && DirectionY(*previousSegment) < 5e-7) {
                // The call shortens seg to its first half, which the old run takes; the second
                // half goes on below as the first element of the new run.
                CSegment_type* half = SplitAtMiddle(*seg);
                current->AddTail(seg);
                previousSegment = seg;
                seg = half;
                g = half;
            }
            if (current && !current->IsEmpty())
                current = nullptr;
        } else if (seg && !profile.IsEmpty() && DirectionY(*seg) > 5e-7) {
            // A segment running up with a successor: its second half starts the next run.
            CSegment_type* half = SplitAtMiddle(*seg);
            // Only the very first element can come here without a run, when it moves toward -X.
            if (!current) {
                current = new CGrElemTree;
                runs.push_back(current);
            }
            current->AddTail(seg);
            current = nullptr;
            s = 1 - s;
            seg = half;
            g = half;
        }
        if (!current) {
            current = new CGrElemTree;
            runs.push_back(current);
        }
        current->AddTail(g);
        previousSegment = seg;
    }
    // Undoes the turn made at the start, so the runs leave in the frame in which the profile came.
    for (CGrElemTree* r : runs)
        TurnList(*r, angle);
    profile.DeleteAll();
}

void Turn_Groove_Finish(std::vector<CGrElemTree*>& passes, CGrElemTree& path, const TurnGrooveLinks& links)
{
    // Marks where the new moves begin, so that earlier contents of the path are not searched for
    // links. It is null when the path was empty, and the search then starts at the head.
    const POSITION remembered = path.GetTailPosition();
    bool forward = true;
    bool first = true;
    CVector lastEnd;
    for (CGrElemTree* pass : passes) {
        std::vector<CGeometrie*> elems;
        while (!pass->IsEmpty()) {
            CGraphicElem* e = pass->RemoveHead();
            if (CGeometrie* g = Geom(e))
                elems.push_back(g);
            else
                delete e;
        }
        if (!elems.empty()) {
            const CVector start = forward ? Elem_StartPoint(*elems.front()) : Elem_EndPoint(*elems.back());
            if (!first) {
                // Only a placeholder: it records where the link starts and ends until the second
                // sweep replaces it.
                auto* link = new CSegment_type(lastEnd, start);
                link->SetMarker(kMarker);
                link->SetRole(forward ? 13 : 12);
                path.AddTail(link);
            }
            if (forward) {
                for (CGeometrie* g : elems)
                    path.AddTail(g);
            } else {
                for (auto it = elems.rbegin(); it != elems.rend(); ++it) {
                    (*it)->Reverse();
                    path.AddTail(*it);
                }
            }
            CGeometrie* lastElem = forward ? elems.back() : elems.front();
            // Read after the reversal, so for a backward pass this is the point where its front
            // element originally started.
            lastEnd = Elem_EndPoint(*lastElem);
            first = false;
        }
        delete pass;
        // The direction changes after an empty pass as well: with the second of three passes
        // empty, the third still runs forward.
        forward = !forward;
    }
    passes.clear();

    // The connecting moves become links with their technology.
    POSITION pos = remembered;
    if (pos)
        path.GetNext(pos);
    else
        pos = path.GetHeadPosition();
    while (pos) {
        const POSITION at = pos;
        auto* seg = dynamic_cast<CSegment_type*>(path.GetNext(pos));
        if (!seg || seg->GetMarker() != kMarker)
            continue;
        const bool reversed = seg->GetMark() != 12;
        int code = links.compCode;
        // Left and right change places; another code goes through unaltered.
        if (reversed && (code == TECH_CUTCOM_LEFT || code == TECH_CUTCOM_RIGHT))
            code = code == TECH_CUTCOM_LEFT ? TECH_CUTCOM_RIGHT : TECH_CUTCOM_LEFT;
        CGrElemTree temp;
        const double feeds[4] = {links.feeds[0], links.feeds[1], links.feeds[2], links.feeds[1]};
        const double extra[5] = {links.V.x, links.V.y, links.V.z, seg->GetStart().y, -1};
        Turn_Link_Passes(feeds, temp, *links.strategies, *links.tool, links.side, links.compMode, 0,
                         static_cast<int>(links.corrector), code, 0, nullptr, seg->GetStart(), seg->GetEnd(), extra);
        Path_Set_Feed(temp, FALSE, nullptr, links.feeds[2]);
        if (reversed)
            Path_Set_Cutcom(links.compMode, code, links.corrector, temp, 2);
        else
            Path_Set_Cutcom(links.compMode, links.compCode, links.corrector, temp, 1);
        if (links.vectorMode >= 1)
            Path_Set_Vector_Record(temp, links.vectorSwitch, links.V.x, links.V.y, links.V.z);
        // Moving the insertion point along keeps the link's elements in order. The sweep's
        // position is already past them, so they are not examined again. The placeholder is
        // deleted last because its points are read above.
        POSITION insertAt = at;
        while (!temp.IsEmpty())
            insertAt = path.InsertAfter(insertAt, temp.RemoveHead());
        path.RemoveAt(at);
        delete seg;
    }
}
