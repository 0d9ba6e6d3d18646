/*
 * Clips a turning profile to what the tool's two edges can reach. Turn_Clip_Tool_Angles walks the
 * profile once per edge, reversing it after each walk, and looks for corners and arc points where
 * the contour turns away more steeply than the edge allows. There ClipFromPoint lays a straight
 * segment along the edge's direction up to the next crossing with the profile, or to its box, and
 * removes what lies between. The two zone points bound the stretch walked and are moved along with
 * the clips; when they meet, the profile is emptied and the walk stops.
 */
#include "drilling_turning/turning/TurnClip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/Geometrie.h"
#include "geometry/Intersect.h"
#include "geometry/Segment_type.h"

namespace {

constexpr double kTol = 0.0005;

double DistXY(const CVector& a, const CVector& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Gives null for entries of the profile that are not contour elements; the walks below step over
// those.
CGeometrie* Geom(CGraphicElem* e)
{
    auto* g = dynamic_cast<CGeometrie*>(e);
    return g && g->IsContourElement() ? g : nullptr;
}

// Moves the element's start or end, arcs keeping their circle.
void MoveEnd(CGeometrie& g, bool start, const CVector& p)
{
    // An arc is rebuilt about its own centre with the same way round, so p has to lie on its
    // circle. The profile is not told of the change: callers reindex the element afterwards.
    if (auto* arc = dynamic_cast<CArc_type*>(&g)) {
        arc->Update();
        const CVector c = arc->GetCentre();
        const signed char way = arc->GetRadius() < 0 ? -1 : 1;
        if (start)
            arc->SetByCentre(p, arc->GetEnd(), way, c);
        else
            arc->SetByCentre(arc->GetStart(), p, way, c);
        return;
    }
    if (start)
        g.SetStartPoint(p.x, p.y, p.z);
    else
        g.SetEndPoint(p.x, p.y, p.z);
}

// A zone point on a removed element goes radially onto the clipping segment's line.
void MoveZonePoints(CGeometrie& removed, CVector zone[2], const CVector& P, const CVector& c)
{
    for (int i = 0; i < 2; ++i) {
        if (!removed.IsPointOn(&zone[i], 1, kTol))
            continue;
        // A vertical clipping line has no single y for a given x, so the point stays where it is.
        if (std::fabs(c.x) < 1e-12)
            continue;
        // x is kept and y taken from the line through P along c: with P (10, 20) and c (-1, -1), a
        // zone point at x = 6 gets y = 16.
        zone[i].y = P.y + (zone[i].x - P.x) * c.y / c.x;
    }
}

// The position is invalid after this call, so loops step to the next one before removing.
void RemoveAndDelete(CProfile& profile, POSITION at)
{
    CGraphicElem* e = profile.GetAt(at);
    profile.RemoveAt(at);
    delete e;
}

// The clipping; with probe set nothing changes and the result tells whether the clip would be
// refused (its segment running back over the stretch already walked).
bool ClipFromPoint(CProfile& profile, const CVector& P, POSITION* pos, CVector zone[2], const CVector& c, bool probeOnly,
                   bool dropEndFace = false)
{
    // The element at *pos is the one that follows P, or null when P is the profile's end. On
    // return *pos is the element to examine next, and null tells the caller to end its walk. A
    // probe works on a local position so that the caller's stays untouched.
    POSITION cur = *pos;
    POSITION ignored = cur;
    if (probeOnly)
        pos = &ignored;
    auto goOnAfter = [&]() {
        POSITION p = cur;
        if (p)
            profile.GetNext(p);
        *pos = p;
    };
    // 1. Where the line along c meets the line of the box corner.
    const CVector h = std::fabs(c.x) < kTol ? CVector(1, 0, 0) : CVector(0, 1, 0);
    CVector bmin, bmax;
    profile.ComputeBox();
    profile.GetBox(&bmin, &bmax);
    const CVector B = c.x < 5e-7 ? bmin : bmax;
    const double den = c.x * h.y - c.y * h.x;
    // With h chosen as above, this happens only for a direction of next to no length; there is
    // nothing to clip along, so the walk ends.
    if (std::fabs(den) < 1e-12) {
        *pos = nullptr;
        return false;
    }
    const double u = ((B.x - P.x) * h.y - (B.y - P.y) * h.x) / den;
    CVector I(P.x + u * c.x, P.y + u * c.y, P.z);
    // 2.
    if (DistXY(I, P) < kTol) {
        if (P.x - B.x < kTol) {
            // At the end of the box along c, the rest of the profile an end face (down to the
            // axis) that the insert would reach only through the part: the open profile ends
            // at P.
            bool endFace = dropEndFace && !probeOnly && cur && cur != profile.GetHeadPosition() && profile.IsOpen();
            // One element with an end away from the box line is enough to keep the rest of the
            // profile.
            for (POSITION p = cur; p && endFace;) {
                CGeometrie* g = Geom(profile.GetNext(p));
                if (g && (std::fabs(Elem_StartPoint(*g).x - B.x) >= kTol || std::fabs(Elem_EndPoint(*g).x - B.x) >= kTol))
                    endFace = false;
            }
            if (endFace) {
                for (POSITION p = cur; p;) {
                    const POSITION at = p;
                    CGeometrie* g = Geom(profile.GetNext(p));
                    if (g)
                        for (int i = 0; i < 2; ++i)
                            if (g->IsPointOn(&zone[i], 1, kTol))
                                zone[i] = P;
                    RemoveAndDelete(profile, at);
                }
                if (DistXY(zone[0], zone[1]) < kTol)
                    profile.DeleteAll();
                profile.ResetLength();
            }
            *pos = nullptr;
        } else {
            // P is on the lower line of the box but not at its end in x: nothing to cut here, and
            // the walk goes on with the following element.
            goOnAfter();
        }
        return false;
    }
    // 3. Not below the axis.
    if (std::fabs(P.y) >= kTol && std::fabs(I.y) >= kTol && (P.y > 0) != (I.y > 0)) {
        // The axis is y = 0. From P (10, 20) to I (0, -20) the segment is stopped halfway, at (5,
        // 0).
        I.x = P.x - (P.y / (P.y - I.y)) * (P.x - I.x);
        I.y = 0;
    }
    // 4. The nearest crossing of P-I with the profile beyond P.
    CSegment_type probe(P, I);
    CVector H;
    double best = 999999999999.0;
    POSITION hitPos = nullptr;
    bool hitBefore = false;
    // True while the scan is still ahead of cur, so a hit remembers on which side of P it lies.
    // Without a current element each hit counts as ahead of the walk's end, that is, not beyond
    // it.
    bool before = cur != nullptr;
    for (POSITION p = profile.GetHeadPosition(); p;) {
        const POSITION at = p;
        if (at == cur)
            before = false;
        CGeometrie* g = Geom(profile.GetNext(p));
        if (!g)
            continue;
        CVector* pts = nullptr;
        const int n = Elem_Intersect(probe, *g, &pts);
        for (int k = 0; k < n && k < 2; ++k) {
            const CVector q = pts[k];
            if (!probe.IsPointOn(&q, 1, kTol) || !g->IsPointOn(&q, 1, kTol))
                continue;
            const double d = DistXY(q, P);
            // Crossings within the tolerance of P are the contour touching its own clipping point
            // and do not count. At equal distance the first one found is kept.
            if (d > kTol && d < best) {
                best = d;
                H = q;
                hitPos = at;
                hitBefore = before;
            }
        }
    }
    // 5, 6.
    if (!hitPos)
        H = I;
    if (DistXY(H, P) < kTol) {
        goOnAfter();
        return false;
    }
    POSITION next = nullptr;
    if (probeOnly && hitPos && hitBefore)
        return false;
    if (!hitPos || !hitBefore) {
        // A zone point on the stretch to be cut away must come onto R itself: otherwise R
        // runs back over what the walk has passed and the rest of the profile would be lost
        // (the profile would fold back into the part). Such a clip is refused.
        if (std::fabs(c.x) >= 1e-12) {
            const double lo = std::min(P.x, H.x) - kTol, hi = std::max(P.x, H.x) + kTol;
            // This check runs before anything is changed, so a refusal leaves profile and zone
            // intact. With P.x = 10 and H.x = 4, a zone point at x = 7 on the stretch can be moved
            // onto the segment, while one at x = 2 causes the refusal. Without a hit the stretch
            // reaches to the end of the profile.
            for (POSITION p = cur; p && p != hitPos;) {
                CGeometrie* g = Geom(profile.GetNext(p));
                if (!g)
                    continue;
                for (int i = 0; i < 2; ++i)
                    if (g->IsPointOn(&zone[i], 1, kTol) && (zone[i].x < lo || zone[i].x > hi)) {
                        goOnAfter();
                        return true;
                    }
            }
        }
        if (probeOnly)
            return false;
        // 7. R in front of the current element, the elements up to the hit one removed.
        auto* R = new CSegment_type(P, H);
        if (cur)
            profile.InsertBefore(cur, R);
        else
            profile.AddTail(R);
        // Without a hit this empties the profile from cur onwards; R is then the last element and
        // next stays null, which ends the walk.
        for (POSITION p = cur; p && p != hitPos;) {
            const POSITION at = p;
            CGeometrie* g = Geom(profile.GetNext(p));
            if (g)
                MoveZonePoints(*g, zone, P, c);
            RemoveAndDelete(profile, at);
        }
        if (hitPos) {
            CGeometrie* g = Geom(profile.GetAt(hitPos));
            if (DistXY(Elem_EndPoint(*g), H) < kTol) {
                // Hit at its end: nothing of it is left (an arc cut to a point would become
                // its whole circle).
                next = hitPos;
                profile.GetNext(next);
                MoveZonePoints(*g, zone, P, c);
                RemoveAndDelete(profile, hitPos);
            } else {
                // The hit element survives from H onwards and is the next one to examine, now
                // starting at the end of R.
                MoveEnd(*g, true, H);
                profile.ReindexElem(g);
                next = hitPos;
            }
        }
    } else {
        // 8. The segment reaches back over the start of a closed profile.
        auto* R = new CSegment_type(H, P);
        const POSITION rPos = profile.InsertAfter(hitPos, R);
        POSITION after = rPos;
        profile.GetNext(after);
        CGeometrie* follower = after ? Geom(profile.GetAt(after)) : nullptr;
        auto* seg = dynamic_cast<CSegment_type*>(follower);
        // A segment already joining H and P, in either sense, would double R: it is replaced and
        // its neighbours stay as they are.
        if (seg && ((DistXY(seg->GetStart(), H) < kTol && DistXY(seg->GetEnd(), P) < kTol) ||
                    (DistXY(seg->GetStart(), P) < kTol && DistXY(seg->GetEnd(), H) < kTol))) {
            RemoveAndDelete(profile, after);
            next = rPos;
            profile.GetNext(next);
        } else {
            // Everything between R and the current element is bypassed by R and goes, with zone
            // points on it moved to the clipping line.
            for (POSITION p = after; p && p != cur;) {
                const POSITION at = p;
                CGeometrie* g = Geom(profile.GetNext(p));
                if (g)
                    MoveZonePoints(*g, zone, P, c);
                RemoveAndDelete(profile, at);
            }
            CGeometrie* g = Geom(profile.GetAt(hitPos));
            // A hit at the element's start leaves nothing of it; otherwise it is shortened to end
            // at H, where R begins.
            if (DistXY(Elem_StartPoint(*g), H) < kTol) {
                MoveZonePoints(*g, zone, P, c);
                RemoveAndDelete(profile, hitPos);
            } else {
                MoveEnd(*g, false, H);
                profile.ReindexElem(g);
            }
            next = rPos;
            profile.GetNext(next);
            if (next) {
                if (CGeometrie* n = Geom(profile.GetAt(next))) {
                    // The element after R must start exactly where R ends, or the contour would
                    // have a gap.
                    MoveEnd(*n, true, P);
                    profile.ReindexElem(n);
                }
            }
        }
    }
    // 9.
    if (DistXY(zone[0], zone[1]) < kTol) {
        profile.DeleteAll();
        *pos = nullptr;
        return false;
    }
    if (next) {
        CGeometrie* n = Geom(profile.GetAt(next));
        // Trimming may leave a remnant shorter than the tolerance, whose direction would mislead
        // the next corner test.
        if (n && n->GetLength() < kTol) {
            const POSITION at = next;
            profile.GetNext(next);
            RemoveAndDelete(profile, at);
        }
    }
    // Elements were added, removed and trimmed, so the stored length no longer holds. The open
    // state is tested again only if the profile is not already marked open.
    profile.ResetLength();
    if (!profile.IsOpen())
        profile.CheckOpen();
    *pos = next;
    return false;
}

} // namespace

void Turn_Clip_From_Point(CProfile& profile, const CVector& P, POSITION* pos, CVector zone[2], CVector c, bool dropEndFace)
{
    // The refusal is not passed on: a refused clip shows only in *pos having moved one element
    // further.
    ClipFromPoint(profile, P, pos, zone, c, false, dropEndFace);
}

void Turn_Clip_Tool_Angles(CProfile& profile, CVector zone[2], const CVector edges[2], const CVector limits[4],
                           bool dropEndFaces)
{
    // The turn sense that matters in the current walk. Reversing the profile turns a left-hand
    // corner into a right-hand one, so the sign changes with each walk.
    double s = 1;
    for (int e = 0; e < 2; ++e) {
        const CVector c = edges[e];
        // The first round starts at the element that holds zone[0]. If none is found, the second
        // round takes the profile from its head.
        for (int round = 0; round < 2; ++round) {
            bool anyActive = false;
            bool active = round == 1;
            CGeometrie* previous = nullptr;
            for (POSITION pos = profile.GetHeadPosition(); pos;) {
                const POSITION at = pos;
                CGeometrie* g = Geom(profile.GetAt(at));
                if (!g) {
                    profile.GetNext(pos);
                    continue;
                }
                if (round == 0) {
                    const BYTE onStart = g->IsPointOn(&zone[0], 1, kTol);
                    if (!active && (onStart == 1 || onStart == 2))
                        active = true;
                    // The element holding zone[1] ends the walk, but not when it is the first
                    // active one: a zone within a single element still gets that element examined.
                    if (active && g->IsPointOn(&zone[1], 1, kTol) == 2 && anyActive)
                        break;
                }
                if (!active) {
                    previous = g;
                    profile.GetNext(pos);
                    continue;
                }
                anyActive = true;
                // 2. Arrival direction and tangent.
                CVector v;
                if (previous) {
                    v = Elem_EndDirection(*previous);
                } else {
                    // The first element has no arrival direction, so a perpendicular to its start
                    // stands in: for d (1, 0) it is (0, -1) in the first walk and (0, 1) in the
                    // second.
                    CVector d = Elem_StartDirection(*g);
                    if (e == 1)
                        d = d * -1.0;
                    v = CVector(d.y, -d.x, 0);
                }
                const CVector t = Elem_StartDirection(*g) * -1.0;
                // The cross product of arrival and reversed departure. Arriving along (1, 0) and
                // leaving along (0, 1) gives t (0, -1) and k = -1, a corner for the first walk if
                // t also lies between limits[0] and limits[2]. The second walk uses limits[1] and
                // limits[3].
                const double k = v.x * t.y - v.y * t.x;
                const bool corner = (s < 0 && k > kTol && IsDirBetween(limits[e], t, limits[e + 2], 1)) ||
                                    (s > 0 && k < -kTol && IsDirBetween(limits[e + 2], t, limits[e], 1));
                if (corner) {
                    POSITION p = at;
                    const CVector P = Elem_StartPoint(*g);
                    Turn_Clip_From_Point(profile, P, &p, zone, c, dropEndFaces);
                    if (profile.IsEmpty())
                        return;
                    if (!p)
                        break;
                    pos = p;
                    // The clip may have removed g and its predecessor, so the arrival direction is
                    // taken afresh from whatever now precedes p, often the new segment.
                    POSITION back = p;
                    profile.GetPrev(back);
                    previous = back ? Geom(profile.GetAt(back)) : nullptr;
                    continue;
                }
                auto* arc = dynamic_cast<CArc_type*>(g);
                if (arc)
                    arc->Update();
                if (arc && ((arc->GetRadius() < 0 ? -1.0 : 1.0) == -s)) {
                    const double r = std::fabs(arc->GetRadius());
                    const double sigma = arc->GetRadius() < 0 ? 1.0 : -1.0;
                    const double cl = std::hypot(c.x, c.y);
                    // T is the point of the circle where the tangent is parallel to c: the radius
                    // is laid off at a right angle to c, on the side given by the arc's way round.
                    // For c (1, 0), a radius of -5 puts T 5 above the centre.
                    CVector w(-sigma * c.y, sigma * c.x, 0);
                    if (cl > 0)
                        w = w * (r / cl);
                    const CVector T = arc->GetCentre() + w;
                    POSITION after = at;
                    profile.GetNext(after);
                    // The probe has to come before the arc is shortened: if the clip were refused
                    // afterwards, the arc would already have lost its part beyond T.
                    if (DistXY(T, arc->GetEnd()) > kTol && arc->IsInSweep(T) &&
                        !ClipFromPoint(profile, T, &after, zone, c, true)) {
                        POSITION p = at;
                        profile.GetNext(p);
                        if (DistXY(T, arc->GetStart()) > kTol) {
                            MoveEnd(*arc, false, T);
                            profile.ReindexElem(arc);
                        } else {
                            // With T at the arc's start nothing of the arc would remain, so it is
                            // removed instead of being cut to a point.
                            RemoveAndDelete(profile, at);
                            profile.SetOpen(1);
                        }
                        Turn_Clip_From_Point(profile, T, &p, zone, c);
                        if (profile.IsEmpty())
                            return;
                        if (!p)
                            break;
                        pos = p;
                        POSITION back = p;
                        profile.GetPrev(back);
                        previous = back ? Geom(profile.GetAt(back)) : nullptr;
                        continue;
                    }
                }
                previous = g;
                profile.GetNext(pos);
            }
            if (anyActive)
                break;
        }
        // 5. The other way of travel.
        const signed char orientation = profile.GetOrientation();
        profile.Reverse();
        profile.SetOrientation(static_cast<signed char>(-orientation));
        profile.ResetLength();
        // zone[0] has to be the point met first in the direction of travel. After both walks the
        // direction and the order of the zone points are as on entry.
        std::swap(zone[0], zone[1]);
        s = -s;
    }
}
