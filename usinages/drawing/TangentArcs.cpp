/*
 * Builds arcs from tangency, point and radius conditions, solving in XY for the centre and then
 * choosing among the possible arcs with the guide point or side given. The solutions that need
 * projections or offsets work on copies in the current work plane, so the caller's elements keep
 * theirs. Each arc returned is a new object that passes to the caller, and null means that no
 * solution was found.
 */
#include "drawing/TangentArcs.h"

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/ActiveDocument.h"
#include "geometry/Arc_type.h"
#include "geometry/Fillet.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Intersect.h"
#include "geometry/Point_type.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"

namespace {

constexpr double kTol = 0.0005;

// A copy of the element in the document's current work plane.
std::unique_ptr<CGeometrie> CopyInCurrent(CGeometrie& e)
{
    std::unique_ptr<CGeometrie> c(dynamic_cast<CGeometrie*>(e.Clone()));
    if (c) {
        CActiveDocument* doc = GetActiveDocument();
        c->ChangeReferential(doc ? doc->GetCurrentRef() : nullptr);
    }
    return c;
}

CVector Foot(CGeometrie& e, const CVector& p)
{
    // Starts as p, which remains the answer if the projection writes nothing.
    CVector f = p;
    e.ProjectPoint(&p, &f, nullptr, nullptr);
    return f;
}

// v turned by -90 degrees in XY.
CVector TurnRight(const CVector& v) { return CVector(v.y, -v.x, v.z); }

// Positive angles turn counter-clockwise, and z stays that of p: (1, 0) about the origin by a
// quarter turn gives (0, 1).
CVector RotateAbout(const CVector& p, const CVector& c, double a)
{
    const double dx = p.x - c.x, dy = p.y - c.y;
    return CVector(c.x + dx * std::cos(a) - dy * std::sin(a), c.y + dx * std::sin(a) + dy * std::cos(a), p.z);
}

CVector EndOf(CArc_type& a)
{
    CVector e;
    a.GetEndPoint(e.x, e.y, e.z);
    return e;
}

// The first circle of the solver's answer for the items, none without one.
bool FirstCircle(CGeometrie* const items[3], const CVector& guideCentre, double guideRadius, CVector* centre,
                 double* radius)
{
    std::unique_ptr<CGrElemTree> circles(Elem_FilletPoints(items, guideCentre.x, guideCentre.y, guideCentre.z,
                                                           guideRadius));
    bool found = false;
    // The loop goes on after the first arc, so that the remaining elements are freed too.
    while (circles && !circles->IsEmpty()) {
        std::unique_ptr<CGraphicElem> e(circles->RemoveHead());
        auto* arc = dynamic_cast<CArc_type*>(e.get());
        if (arc && !found) {
            arc->Update();
            *centre = arc->GetCentre();
            *radius = std::fabs(arc->GetRadius());
            found = true;
        }
    }
    return found;
}

}  // namespace

CArc_type* ArcTangentThrough2Points(CGeometrie& e, CVector a, CVector b, CVector c)
{
    std::unique_ptr<CGeometrie> copy = CopyInCurrent(e);
    if (!copy)
        return nullptr;
    CPoint_type pb(b.x, b.y, b.z), pc(c.x, c.y, c.z);
    double cx = 0, cy = 0, radius = 0;
    // The circle through the three points is only the solver's starting guide; a has no other part
    // in the arc than this and the height of the guide's centre.
    Circle3P(a.x, a.y, b.x, b.y, c.x, c.y, &cx, &cy, &radius);
    CGeometrie* const items[3] = {copy.get(), &pb, &pc};
    CVector centre;
    double r = 0;
    if (!FirstCircle(items, CVector(cx, cy, a.z), radius, &centre, &r))
        return nullptr;
    // The circle touches the element at the foot of its centre, so the arc runs from there to b.
    return new CArc_type(Foot(*copy, centre), b, 1, centre);
}

CArc_type* ArcTangentAtPoint(CGeometrie& e, CVector t, CVector q, CVector r)
{
    CVector tangent;
    e.GetTangentAt(&t, &tangent);
    tangent.z = 0;
    tangent.Normalize();
    const CVector n = TurnRight(tangent);
    // Points that coincide in XY leave no chord to build on.
    if (t.DistXY(q) / 2 < 1e-12)
        return nullptr;
    const CVector m = (q + t) * 0.5;
    CVector d = t - q;
    d = TurnRight(d);
    CVector centre;
    // The centre is where the normal at t meets the perpendicular bisector of t and q. With t (0,
    // 0), tangent (1, 0) and q (2, 2), it is (0, 2) and the radius 2. When q lies on the tangent
    // the lines are parallel and there is no arc.
    if (!IntersectLines2D(t, t + n, m, m + d, &centre))
        return nullptr;
    centre.z = t.z;
    auto* arc = new CArc_type(t, q, 1, centre);
    CVector foot;
    arc->NearestPoint(&r, &foot);
    // Moves r radially onto the circle; if the sweep misses that point, the complementary arc is
    // the wanted one. The tiny lower bound avoids a division by zero with r at the centre.
    CVector onSupport = centre + (r - centre) * (std::fabs(arc->GetRadius()) / std::max(r.DistXY(centre), 1e-300));
    onSupport.z = foot.z;
    if (!arc->IsPointOnXY(&onSupport, 1, kTol))
        arc->MakeComplementary();
    return arc;
}

CArc_type* ArcBy2PointsRadius(CVector p1, CVector p2, double r, CVector n, signed char side, const double* angle)
{
    // With an angle, the radius and side fix the centre and the angle fixes the sweep, so the arc
    // need not end at p2.
    if (angle) {
        const double half = p1.Dist(p2) / 2;
        const double h = std::min(half, r);
        CVector dir = p2 - p1;
        if (dir.Length() > 0)
            dir.SetLength(h);
        const CVector m = p1 + dir;
        CVector offset = TurnRight(p2 - p1);
        if (half + kTol > r || offset.Length() == 0)
            offset = CVector(0, 0, 0);
        else
            offset.SetLength(std::sqrt(r * r - h * h));
        // For p1 (0, 0), p2 (6, 0) and r 5, the offset is (0, -4) from the middle (3, 0): the
        // centre is (3, 4), or (3, -4) for side -1. A chord of a diameter or more puts it on the
        // chord's line.
        const CVector c = side != -1 ? m - offset : m + offset;
        // Half the angle gives the arc's middle point. An angle near zero falls back to a half
        // circle.
        double step = *angle / 2;
        if (std::fabs(step) < kTol)
            step = M_PI / 2;
        auto* first = new CArc_type(p1, RotateAbout(p1, c, step), RotateAbout(p1, c, 2 * step));
        CArc_type second(p1, RotateAbout(p1, c, -step), RotateAbout(p1, c, -2 * step));
        // Both turning directions are tried, and the one ending nearer to p2 is kept.
        if (EndOf(second).DistXY(p2) < EndOf(*first).DistXY(p2))
            first->CopyFrom(second);
        return first;
    }
    double d = p1.Dist(p2) / 2;
    CVector e = p2;
    // A chord longer than the diameter is shortened along its line: p1 (0, 0), p2 (10, 0) and r 3
    // end at (6, 0).
    if (d > r + kTol) {
        d = r;
        CVector dir = p2 - p1;
        dir.SetLength(2 * r);
        e = p1 + dir;
    }
    const CVector m = (p1 + e) * 0.5;
    // Height of the arc above its chord: a chord of 6 with r 5 gives 5 - 4 = 1, so the two arcs
    // pass through (3, -1) and (3, 1).
    const double sagitta = std::fabs(d - r) < kTol ? r : r - std::sqrt(std::max(r * r - d * d, 0.0));
    CVector perp = TurnRight(e - p1);
    if (perp.Length() > 0)
        perp.SetLength(sagitta);
    std::unique_ptr<CArc_type> a(new CArc_type(p1, m + perp, e)), b(new CArc_type(p1, m - perp, e));
    // A guide point on p2 cannot tell the arcs apart, so the side decides.
    if (n.DistXY(p2) < kTol)
        return side == -1 ? b.release() : a.release();
    CVector fa, fb;
    a->NearestPoint(&n, &fa);
    b->NearestPoint(&n, &fb);
    std::unique_ptr<CArc_type>& kept = fb.DistXY(n) < fa.DistXY(n) ? b : a;
    // The foot on the support: outside the sweep the complement holds it.
    const CVector c = kept->GetCentre();
    CVector onSupport = c + (n - c) * (std::fabs(kept->GetRadius()) / std::max(n.DistXY(c), 1e-300));
    onSupport.z = c.z;
    if (!kept->IsPointOnXY(&onSupport, 1, kTol))
        kept->MakeComplementary();
    return kept.release();
}

CArc_type* FilletArcRadius(CGeometrie& e1, CGeometrie& e2, double r, CVector n, BYTE fullCircle)
{
    std::unique_ptr<CGeometrie> c1 = CopyInCurrent(e1), c2 = CopyInCurrent(e2);
    if (!c1 || !c2)
        return nullptr;
    std::vector<std::unique_ptr<CArc_type>> candidates;
    // A fillet's centre is at r from both elements, so it lies where their offsets cross. All four
    // sign pairs are tried, each on a fresh duplicate because Offset changes the element itself.
    for (int s1 : {-1, 1}) {
        std::unique_ptr<CGeometrie> o1(c1->Duplicate());
        if (!o1 || !o1->Offset(s1 * r, 1))
            continue;
        for (int s2 : {-1, 1}) {
            std::unique_ptr<CGeometrie> o2(c2->Duplicate());
            if (!o2 || !o2->Offset(s2 * r, 1))
                continue;
            CVector* points = nullptr;
            const int count = Elem_Intersect(*o1, *o2, &points);
            const std::vector<CVector> xs(points, points + (count > 0 ? count : 0));
            for (CVector x : xs) {
                if (candidates.size() >= 8)
                    break;
                // The feet of the centre on the two elements are the tangent points, hence the
                // ends of the arc.
                const CVector t1 = Foot(*c1, x), t2 = Foot(*c2, x);
                x.z = t1.z;
                auto* arc = new CArc_type(t1, t2, -1, x);
                if (fullCircle)
                    arc->SetFullCircle();
                candidates.emplace_back(arc);
            }
        }
    }
    if (candidates.empty())
        return nullptr;
    size_t best = 0;
    // Zero when n lies on the candidate's circle: with r 5 and the centre 5.2 from n, the miss is
    // 0.2.
    auto miss = [&](size_t i) { return std::fabs(candidates[i]->GetCentre().DistXY(n) - r); };
    // A later candidate must be better by more than 5e-7, so near ties keep the earlier one and
    // rounding does not decide.
    for (size_t i = 1; i < candidates.size(); ++i)
        if (miss(i) < miss(best) - 5e-7)
            best = i;
    return candidates[best].release();
}
