/*
 * Finds arcs and circles of a given radius by locating their centres. A circle of radius r tangent
 * to an element has its centre on that element's offset by r, to one side or the other, and a
 * circle of radius r through a point has its centre on the circle of radius r about that point.
 * ArcTangentThroughPoint intersects these two loci, builds an arc on each centre found and keeps
 * the best score. SetCircleTangent2 handles two elements or two points itself and passes the mixed
 * case to ArcTangentThroughPoint. Offsets are applied to copies, so the elements given are not
 * shifted.
 */
#include "geometry/ArcConstruct.h"

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/ElemDistance.h"
#include "geometry/Intersect.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"

namespace {

CVector WithLength(CVector v, double len)
{
    v.SetLength(len);
    return v;
}

}

CArc_type* ArcTangentThroughPoint(CGeometrie& e, CVector p, double r, const CVector* a,
                                  const CVector* b, CReferentiel* frame)
{
    CArc_type c0;
    const CVector onCircle = p + CVector(r, 0.0, 0.0);
    c0.SetByCentre(onCircle, onCircle, 1, p);
    std::unique_ptr<CGeometrie> s(dynamic_cast<CGeometrie*>(e.Clone()));
    if (!s)
        return nullptr;
    s->ChangeReferential(frame);
    CVector f = p;
    s->ProjectPoint(&p, &f, b, nullptr);
    CVector t(1, 0, 0);
    s->GetTangentAt(&f, &t);
    CVector d = p - f;
    // When p lies on the element, p - f has no usable direction, so the tangent turned by a
    // quarter turn in XY stands in for it before the normalising and the cross product.
    if (d.Length() < 5e-7)
        d.Set(t.y, -t.x, 0.0);
    CVector u = d;
    u.Normalize();
    const CVector n = u.Cross(t);
    // The sign settles which side is tried first. With a or b the scores choose between the sides;
    // with neither, the first centre found is the one kept.
    double g = (a || b || n.z < 0.0) ? -r : r;

    std::vector<CVector> centres;
    for (int pass = 0; pass < 2; ++pass) {
        if (!s->Offset(g, 1)) {
            g = -g;
            continue;
        }
        // The next offset starts from the copy already shifted, so it has to cross back over the
        // element: with r = 5 and g = -5 it becomes 10, which ends at +5. An arc that refuses an
        // offset is left unmoved, which is why that case only changes the sign.
        g = -2.0 * g;
        CVector* pts = nullptr;
        const int k = Elem_Intersect(*s, c0, &pts);
        for (int i = 0; i < k; ++i)
            centres.push_back(pts[i]);
        if (k == 0) {
            CVector pair[2];
            if (Elem_Distance(*s, c0, pair) < GEOM_UNSET)
                centres.push_back(pair[1]);
        }
    }

    std::unique_ptr<CArc_type> held;
    double heldScore = 0.0;
    for (const CVector& x : centres) {
        CVector start;
        // If b coincides with the centre it gives no direction, so the start is put at x + (r, 0,
        // 0).
        if (b)
            start = b->Dist(x) < 5e-7 ? x + CVector(r, 0, 0) : x + WithLength(*b - x, r);
        else
            start = x + WithLength(f - x, r);
        const CVector v = WithLength(p - x, r);
        CVector end;
        // The end of the diameter that falls on p is preferred. Failing that, the end nearer to b
        // is used, and x - v when both are equally near.
        if ((x + v).DistXY(p) < GEOM_TOL)
            end = x + v;
        else if ((x - v).DistXY(p) < GEOM_TOL)
            end = x - v;
        else if (b)
            end = ((x - v).Dist2XY(*b) - (x + v).Dist2XY(*b) > GEOM_TOL) ? x + v : x - v;
        else
            end = x + v;
        auto cand = std::make_unique<CArc_type>();
        cand->SetByCentre(start, end, 1, x);
        double score = 0.0;
        if (a) {
            score = x.Dist2XY(*a);
        } else if (b) {
            CVector q = *b;
            cand->ProjectPoint(b, &q, b, nullptr);
            score = b->Dist2XY(q);
        }
        if (!held) {
            held = std::move(cand);
            heldScore = score;
            // Without a and b the scores stay 0, so later centres could not win and are not built.
            if (!a && !b)
                break;
        } else if (heldScore - score > GEOM_TOL) {
            // A later candidate must be better by more than GEOM_TOL, so nearly equal scores leave
            // the earlier one in place.
            held = std::move(cand);
            heldScore = score;
        }
    }
    if (!held)
        return nullptr;
    return static_cast<CArc_type*>(held->Duplicate());
}

// Gathers candidate circles from the pairs of copies and keeps the one whose centre is nearest to
// q in XY. The points of this arc are written only once a candidate is accepted, so a false result
// leaves them as they were. A null a or b is replaced, for the length of the call, by a point at
// pa or pb.
bool CArc_type::SetCircleTangent2(CGeometrie* a, CGeometrie* b, double r, double, CVector pa,
                                  CVector pb, CVector q)
{
    InvalidateBox();
    std::unique_ptr<CGeometrie> tmpA, tmpB;
    if (!a) {
        tmpA = std::make_unique<CPoint_type>(pa.x, pa.y, pa.z);
        a = tmpA.get();
    }
    if (!b) {
        tmpB = std::make_unique<CPoint_type>(pb.x, pb.y, pb.z);
        b = tmpB.get();
    }
    const bool aPoint = a->GetType() == 1, bPoint = b->GetType() == 1;
    auto offsetCopy = [](CGeometrie* e, double d) {
        std::unique_ptr<CGeometrie> c(e->Duplicate());
        if (c)
            c->Offset(d, 1);
        return c;
    };
    // A centre at distance r from both elements lies on one of the two offsets of each, hence both
    // sides of both are prepared.
    std::unique_ptr<CGeometrie> a1 = offsetCopy(a, -r), a2 = offsetCopy(a, r);
    std::unique_ptr<CGeometrie> b1 = offsetCopy(b, -r), b2 = offsetCopy(b, r);
    if (!a1 || !a2 || !b1 || !b2)
        return false;
    // Copies taking part, first and second.
    std::vector<CGeometrie*> first = {a1.get(), a2.get()}, second = {b1.get(), b2.get()};
    if (bPoint && aPoint) {
        first = {a1.get()};
        second = {b1.get()};
    } else if (bPoint) {
        first = {b1.get()};
        second = {a1.get(), a2.get()};
    }
    CGeometrie* element = aPoint ? b : a;  // the item that is not a point
    CGeometrie* point = aPoint ? a : b;

    bool accepted = false;
    CVector acceptedCentre(0, 0, 0);
    for (CGeometrie* ca : first)
        for (CGeometrie* cb : second) {
            const bool caPoint = ca->GetType() == 1, cbPoint = cb->GetType() == 1;
            // Centre, start and end of each candidate circle.
            struct Cand {
                CVector x, s, e;
            };
            std::vector<Cand> found;
            if (!caPoint && !cbPoint) {
                CVector* pts = nullptr;
                const int n = Elem_Intersect(*ca, *cb, &pts);
                CVector x, t1, t2;
                bool have = false;
                if (n > 0) {
                    x = pts[0];
                    for (int i = 1; i < n; ++i)
                        if (pts[i].Dist(q) < x.Dist(q))
                            x = pts[i];
                    // The tangency points are the feet of the centre on the original elements, not
                    // on the offset copies; pa and pb serve as references for those projections.
                    a->ProjectPoint(&x, &t1, &pa, nullptr);
                    b->ProjectPoint(&x, &t2, &pb, nullptr);
                    t2.z = t1.z;
                    have = true;
                } else if (a->GetType() == 2 && b->GetType() == 2) {
                    // Parallel segments 2r apart have no single crossing of their offsets. With
                    // segments on y = 0 and y = 10, r = 5 and q = (3, 2), the feet are (3, 0) and
                    // (3, 10), half their distance is 5, and the centre is (3, 5).
                    a->PerpendicularFoot(q, &t1);
                    b->PerpendicularFoot(q, &t2);
                    if (IsEqual(t1.DistXY(t2) / 2.0, r)) {
                        x = (t1 + t2) * 0.5;
                        have = true;
                    }
                }
                if (have)
                    found.push_back({x, t1, t2});
            } else if (caPoint && cbPoint) {
                CVector p1, p2;
                ca->GetStartPoint(p1.x, p1.y, p1.z);
                cb->GetStartPoint(p2.x, p2.y, p2.z);
                const double d = p1.Dist(p2) / 2.0;
                // The radius must exceed half the gap by GEOM_TOL, which also keeps the square
                // root real. For points (0, 0) and (6, 0) with r = 5, d is 3, the centre is
                // sqrt(25 - 9) = 4 off the midpoint, and the candidates are (3, 4) and (3, -4).
                if (d - std::fabs(r) <= -GEOM_TOL) {
                    const CVector m = (p1 + p2) * 0.5;
                    CVector v = p2 - p1;
                    v.SetLength(std::sqrt(r * r - d * d));
                    v.RotateXY(0.0, -1.0);
                    found.push_back({m + v, p1, p2});
                    found.push_back({m - v, p1, p2});
                }
            } else {
                CVector pt;
                point->GetStartPoint(pt.x, pt.y, pt.z);
                // This branch uses the original point and element, not ca and cb, so further pairs
                // give the same arc again. Passing q as the centre reference makes the helper
                // return the candidate centred nearest to q.
                std::unique_ptr<CArc_type> arc(ArcTangentThroughPoint(*element, pt, r, &q, nullptr, nullptr));
                if (arc) {
                    CVector x, e;
                    arc->GetCenter(x.x, x.y, x.z);
                    arc->GetEndPoint(e.x, e.y, e.z);
                    found.push_back({x, arc->GetStart(), e});
                }
            }
            for (const Cand& c : found) {
                // The comparison is strict, so a repeated or equally distant centre does not
                // replace the circle already held.
                if (accepted && !(c.x.DistXY(q) < acceptedCentre.DistXY(q)))
                    continue;
                SetByCentre(c.s, c.e, 1, c.x);
                SetFullCircle();
                acceptedCentre = c.x;
                accepted = true;
            }
        }
    return accepted;
}
