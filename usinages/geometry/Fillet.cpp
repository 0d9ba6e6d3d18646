/*
 * Rounds corners by finding a circle's centre and turning it into an arc. The direct route moves
 * copies of both elements sideways by the radius, intersects them for the centre and projects it
 * back for the touching points. The other route prepares copies of three items for the
 * tangent-circle solver and, when an arc through a point is wanted, keeps the first arc it
 * returns. The caller's elements change only when the direct route is asked to trim.
 */
#include "geometry/Fillet.h"

#include <cmath>
#include <memory>
#include <utility>

#include "geometry/ActiveDocument.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Intersect.h"
#include "geometry/Point_type.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "geometry/TangentCircles.h"

namespace {

// Offsets e by r towards the side of the point p.
bool OffsetTowards(CGeometrie& e, const CVector& p, double r)
{
    // The sign of n.z tells the side: with travel along (1,0,0) and p above the element, u is
    // (0,1,0) and n.z is 1, so p lies to the left and the distance is negative, since Offset moves
    // right for positive values.
    CVector g = p, t(1, 0, 0);
    e.ProjectPoint2(&p, &g);
    e.GetTangentAt(&g, &t);
    CVector u = p - g;
    u.Normalize();
    const CVector n = t.Cross(u);
    return e.Offset(n.z > 0.0 ? -r : r, 0);
}

bool IsFullCircle(CGeometrie& e)
{
    CArc_type* a = e.GetType() == 3 ? dynamic_cast<CArc_type*>(&e) : nullptr;
    return a && a->IsFullCircle();
}

}

bool Elem_Fillet(CArc_type& f, CGeometrie& a, CGeometrie& b, double r, double, CVector p1,
                 CVector p2, BYTE trim)
{
    f.InvalidateBox();
    std::unique_ptr<CGeometrie> ca(a.Duplicate()), cb(b.Duplicate());
    if (!ca || !cb)
        return false;
    // An element that cannot move by the radius (an arc offset inwards past its centre) has
    // no fillet centre: its unmoved support would give a fillet of radius 0 at the corner.
    if (!OffsetTowards(*ca, p2, r) || !OffsetTowards(*cb, p1, r))
        return false;
    CVector* pts = nullptr;
    const int n = Elem_Intersect(*ca, *cb, &pts);
    if (n <= 0)
        return false;
    // Offset supports can cross more than once, as a line and a circle do; the crossing nearest p1
    // is taken as the centre.
    CVector x = pts[0];
    for (int i = 1; i < n; ++i)
        if (pts[i].Dist(p1) < x.Dist(p1))
            x = pts[i];
    CVector ta = x, tb = x, da(1, 0, 0), db(1, 0, 0);
    a.ProjectPoint2(&x, &ta);
    a.GetTangentAt(&ta, &da);
    b.ProjectPoint2(&x, &tb);
    b.GetTangentAt(&tb, &db);
    // The arc is built flat at the height of a's touching point; the trim below still uses tb with
    // its own Z.
    CVector tbFlat = tb;
    tbFlat.z = ta.z;
    // The two trial arcs differ only in sense; the shorter one decides, and equal lengths give
    // counter-clockwise.
    CArc_type ccw, cw;
    ccw.SetByCentre(ta, tbFlat, 1, x);
    cw.SetByCentre(ta, tbFlat, -1, x);
    f.SetByCentre(ta, tbFlat, cw.ComputeLength() < ccw.ComputeLength() ? -1 : 1, x);
    if (trim) {
        CVector d;
        if (IsFullCircle(a)) {
            CVector s;
            a.GetStartPoint(s.x, s.y, s.z);
            a.SetEndPoint(s.x, s.y, s.z);
            f.GetStartDirection(d.x, d.y, d.z);
            d = d * -1.0;
        } else {
            // This direction leaves the fillet against its travel, along the part of a that stays.
            // With a from (0,0) to (10,0), b from (10,0) to (10,10) and r = 2, the centre is
            // (8,2), d is (-1,0) and da is (1,0): the product is negative, so a's end moves to
            // (8,0).
            f.GetStartDirection(d.x, d.y, d.z);
        }
        if (da.Dot(d) >= 0.0)
            a.SetStartPoint(ta.x, ta.y, ta.z);
        else
            a.SetEndPoint(ta.x, ta.y, ta.z);
        if (IsFullCircle(b)) {
            CVector s;
            b.GetStartPoint(s.x, s.y, s.z);
            b.SetEndPoint(s.x, s.y, s.z);
            f.GetEndDirection(d.x, d.y, d.z);
            d = d * -1.0;
        } else {
            f.GetEndDirection(d.x, d.y, d.z);
        }
        if (db.Dot(d) >= 0.0)
            b.SetStartPoint(tb.x, tb.y, tb.z);
        else
            b.SetEndPoint(tb.x, tb.y, tb.z);
    }
    return true;
}

CGrElemTree* Elem_FilletPoints(CGeometrie* const elements[3], double refX, double refY, double z,
                               double refRadius)
{
    CGrElemTree* tree = new CGrElemTree();
    std::unique_ptr<CGeometrie> c[3];
    for (int i = 0; i < 3; ++i) {
        if (!elements[i])
            return tree;
        c[i].reset(elements[i]->Duplicate());
        if (!c[i])
            return tree;
    }
    // Puts an item that is not a segment first when there is one; three segments keep their order.
    if (c[0]->GetType() == 2) {
        if (c[1]->GetType() != 2)
            std::swap(c[0], c[1]);
        else if (c[2]->GetType() != 2)
            std::swap(c[0], c[2]);
    }
    int segments = 0;
    for (auto& e : c) {
        e->SetZ(0.0);
        if (e->GetType() != 2)
            continue;
        ++segments;
        CSegment_type* s = static_cast<CSegment_type*>(e.get());
        CVector u = s->GetEnd() - s->GetStart();
        if (u.Length() < GEOM_TOL)
            continue;  // no line: left as it is
        u.Normalize();
        const CVector o(0, 0, 0);
        CVector h = o;
        // The segment stands for its whole line: (3,5)-(4,5) has its foot at (0,5) and becomes
        // (-100,5)-(100,5).
        ProjectPointOnLine(s->GetStart(), s->GetEnd(), o, &h);
        if (h.Length() < GEOM_TOL)
            h = o;
        CVector a = h - u * 100.0, b = h + u * 100.0;
        a.z = b.z = 0.0;
        s->SetPoints(a, b);
    }
    CGeometrie* const copies[3] = {c[0].get(), c[1].get(), c[2].get()};
    if (segments < 2)
        TangentCircles3(copies, refX, refY, z, refRadius, tree);
    else
        TangentCircles3_Lines(copies, refX, refY, z, refRadius, tree);
    return tree;
}

CArc_type* FilletArcBetween(CGeometrie& e1, CGeometrie& e2, CVector p, CVector q, CVector r)
{
    CActiveDocument* doc = GetActiveDocument();
    CReferentiel* current = doc ? doc->GetCurrentRef() : nullptr;
    // Clone carries the attributes along, and ChangeReferential reads the source frame from them.
    // The points p, q and r are not converted, so they must already be in the current frame.
    std::unique_ptr<CGeometrie> c1(dynamic_cast<CGeometrie*>(e1.Clone())), c2(dynamic_cast<CGeometrie*>(e2.Clone()));
    if (!c1 || !c2)
        return nullptr;
    c1->ChangeReferential(current);
    c2->ChangeReferential(current);
    CPoint_type through(p.x, p.y, p.z);
    double cx = 0.0, cy = 0.0, radius = 0.0;
    Circle3P(q.x, q.y, r.x, r.y, p.x, p.y, &cx, &cy, &radius);
    CGeometrie* const items[3] = {c1.get(), c2.get(), &through};
    std::unique_ptr<CGrElemTree> circles(Elem_FilletPoints(items, cx, cy, q.z, radius));
    CArc_type* kept = nullptr;
    // Empties the tree: the first arc goes to the caller, everything else is deleted here.
    while (!circles->IsEmpty()) {
        CGraphicElem* e = circles->RemoveHead();
        auto* arc = kept ? nullptr : dynamic_cast<CArc_type*>(e);
        if (arc)
            kept = arc;
        else
            delete e;
    }
    if (!kept)
        return nullptr;
    kept->Update();
    const CVector centre = kept->GetCentre();
    CVector foot = centre;
    c1->ProjectPoint(&centre, &foot, nullptr, nullptr);
    kept->SetNotFullCircle();
    kept->SetByCentre(foot, p, 1, centre);
    return kept;
}

bool Elem_IsParallel(CGeometrie& a, CGeometrie& b)
{
    if (a.GetType() != b.GetType())
        return false;
    if (a.GetType() == 2) {
        CVector da, db;
        a.GetStartDirection(da.x, da.y, da.z);
        b.GetStartDirection(db.x, db.y, db.z);
        return da.Dot(db) < 0.0;
    }
    // Sweeps of 60 and 270 degrees differ by 210 and give true; 60 and 200 differ by 140 and give
    // false.
    if (a.GetType() == 3) {
        const double wa = static_cast<CArc_type&>(a).GetSweepAngle();
        const double wb = static_cast<CArc_type&>(b).GetSweepAngle();
        return (wa < GEOM_PI && wb - wa > GEOM_PI) || (wa > GEOM_PI && wa - wb > GEOM_PI);
    }
    return false;
}
