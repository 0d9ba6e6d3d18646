/*
 * Finds circles touching three given shapes in XY by algebra on signed radii. Search reduces the
 * inputs to centres and radii, then either places one circle between two parallel segments or runs
 * Apollonius_Solve for eight sign patterns. Both routes hand candidates to TryCandidate, which
 * checks them against the original elements and stores the accepted ones through
 * Circle_AddByCentre. The tree is both the result and the memory used to drop repeats, so one
 * search has to keep to one tree; the last step only reorders it.
 */
#include "geometry/TangentCircles.h"

#include <cmath>

#include "geometry/Arc_type.h"
#include "geometry/ElemDistance.h"
#include "geometry/GrElemTree.h"
#include "geometry/Point_type.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"

namespace {

// Centre and radius an input is reduced to; the side of tangency is chosen later by a sign put on
// r.
struct Circle {
    double x, y, r;
};

// Tests the candidate against the elements and appends it when it is new and tangent.
void TryCandidate(double x, double y, double rho, double z, CGeometrie* const elements[3], CGrElemTree* tree)
{
    // The quadratics give rho a sign that only tells the side of tangency, so its size is the
    // radius.
    const double r = std::fabs(rho);
    const CVector c(x, y, 0.0);
    const CVector refs[3] = {c, c, c};
    if (IsNewTangentCircle(*tree, x, y, r, elements, refs))
        Circle_AddByCentre(x, y, z, r, tree);
}

// Real roots of a t^2 + b t + c: 0, 1 (double root) or 2.
int Roots(double a, double b, double c, double* t)
{
    // A vanishing a is answered with no root, which keeps the divisions by 2a finite.
    if (std::fabs(a) < 1e-12)
        return 0;
    const double disc = b * b - 4.0 * a * c;
    if (disc >= GEOM_TOL) {
        const double s = std::sqrt(disc);
        t[0] = (-b + s) / (2.0 * a);
        t[1] = (-b - s) / (2.0 * a);
        return 2;
    }
    // A discriminant slightly below zero still counts as a double root, so a tangency blurred by
    // rounding is kept.
    if (std::fabs(disc) < GEOM_TOL) {
        t[0] = -b / (2.0 * a);
        return 1;
    }
    return 0;
}

// The tree may hold arcs only, since the ranking at the end casts each entry. When two segments
// are parallel they must be elements 1 and 2. A null tree, a null element or another element type
// ends the search with nothing added.
void Search(CGeometrie* const elements[3], double refX, double refY, double z, double refRadius,
            CGrElemTree* tree)
{
    if (!tree)
        return;
    const CVector ref(refX, refY, 0.0);
    Circle c[3];
    int segments = 0;
    for (int i = 0; i < 3; ++i) {
        CGeometrie* e = elements[i];
        if (!e)
            return;
        switch (e->GetType()) {
        case 1: {
            const CVector& p = static_cast<CPoint_type*>(e)->GetPosition();
            c[i] = {p.x, p.y, 0.0};
            break;
        }
        case 3: {
            CArc_type* arc = static_cast<CArc_type*>(e);
            double cx, cy, cz;
            arc->GetCenter(cx, cy, cz);
            c[i] = {cx, cy, std::fabs(arc->GetRadius())};
            break;
        }
        case 2: {
            CSegment_type* s = static_cast<CSegment_type*>(e);
            CVector f = ref;
            s->ProjectPoint2(&ref, &f);
            const double l = ref.DistXY(f);
            CVector d = s->GetEnd() - s->GetStart();
            d.z = 0.0;
            if (d.LengthXY() < GEOM_TOL || l < GEOM_TOL)
                return;  // no line, or a line through the reference: no usable circle
            d.NormalizeXY();
            // The chord reaches 2l to each side of the foot and the middle point is lifted by
            // 5e-8, so the circle leaves the line by no more than that along the chord. With l =
            // 10 the half chord is 20 and the radius about 20 * 20 / (2 * 5e-8) = 4e9.
            const CVector p1 = f + d * (2.0 * l), p2 = f - d * (2.0 * l);
            const CVector q = (p1 + p2) * 0.5 + CVector(-d.y, d.x, 0.0) * 5e-8;
            double cx, cy, r;
            Circle3P(p1.x, p1.y, q.x, q.y, p2.x, p2.y, &cx, &cy, &r);
            c[i] = {cx, cy, r};
            ++segments;
            break;
        }
        default:
            return;
        }
    }
    bool general = true;
    if (segments >= 2) {
        double dist = 0.0;
        if (Elem_IsOffsetOf(*elements[1], *elements[2], GEOM_UNSET, &dist)) {
            if (dist < GEOM_TOL)
                return;
            // Between two parallel lines the radius is fixed at half their gap, so only the
            // position along the strip is left to find. With three segments the general solver
            // runs instead.
            if (segments == 2) {
                general = false;
                const double r = dist / 2.0;
                CSegment_type* s2 = static_cast<CSegment_type*>(elements[1]);
                CSegment_type* s3 = static_cast<CSegment_type*>(elements[2]);
                const CVector S = s2->GetStart(), E = s2->GetEnd();
                CVector v = E - S;
                v.SetLength(r);
                // v has length r and is turned towards the side where the other segment lies,
                // which puts m1 and m2 on the midline of the strip.
                if (s3->GetStart().IsLeftOf(E, S))
                    v.RotateXY(0.0, -1.0);
                else
                    v.RotateXY(0.0, 1.0);
                const CVector m1 = S + v, m2 = E + v;
                const CVector c1(c[0].x, c[0].y, 0.0);
                CVector a1 = m1, a2 = m2;
                a1.z = a2.z = 0.0;
                double m = DistPointLine3D(c1, a1, a2);
                // Keeps the square root below real when the point is further than r from the
                // midline; TryCandidate then judges the result.
                if (m > r)
                    m = 0.0;
                CVector foot = a1;
                ProjectPointOnLine(a1, a2, c1, &foot);
                CVector dir = a2 - a1;
                dir.Normalize();
                // Moves along the midline until the circle passes through c1. For a gap of 10 and
                // a point 3 off the midline, r = 5 and the shift is sqrt(25 - 9) = 4, which leaves
                // the centre sqrt(9 + 16) = 5 from the point.
                const CVector centre = foot + dir * std::sqrt(r * r - m * m);
                TryCandidate(centre.x, centre.y, r, z, elements, tree);
            }
        }
    }
    if (general) {
        // Equal signs of rho and a radius mean one circle inside the other, opposite signs mean
        // they touch from outside. A pattern and its full negation give the same circles with rho
        // negated, and the novelty test in TryCandidate drops the repeats.
        static const int signs[8][3] = {{1, 1, 1},   {1, 1, -1},  {1, -1, 1}, {-1, 1, 1},
                                        {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
        for (const auto& s : signs)
            Apollonius_Solve(c[0].x, c[0].y, s[0] * c[0].r, c[1].x, c[1].y, s[1] * c[1].r, c[2].x,
                             c[2].y, s[2] * c[2].r, z, elements, tree);
    }
    // The circle nearest to the reference point and radius goes first.
    if (tree->IsEmpty())
        return;
    POSITION best = nullptr;
    double bestScore = 0.0;
    for (POSITION pos = tree->GetHeadPosition(); pos;) {
        POSITION here = pos;
        CArc_type* arc = static_cast<CArc_type*>(tree->GetNext(pos));
        double cx, cy, cz;
        arc->GetCenter(cx, cy, cz);
        // Plain sum of the radius difference and the X and Y offsets. For a reference at the
        // origin with radius 5, a circle at (3, 4) of radius 6 scores 1 + 4 + 3 = 8. On a tie the
        // earlier circle stays.
        const double score = std::fabs(std::fabs(refRadius) - std::fabs(arc->GetRadius()))
            + std::fabs(refY - cy) + std::fabs(refX - cx);
        if (!best || score < bestScore) {
            best = here;
            bestScore = score;
        }
    }
    POSITION head = tree->GetHeadPosition();
    // The two entries trade places, so the rest of the list keeps its order.
    if (best != head) {
        CGraphicElem* first = tree->GetAt(head);
        CGraphicElem* chosen = tree->GetAt(best);
        tree->SetAt(head, chosen);
        tree->SetAt(best, first);
    }
}

}

void Circle_AddByCentre(double x, double y, double z, double r, CGrElemTree* tree)
{
    const CVector a(x - r, y, z), b(x + r, y, z), c(x, y, z);
    // A circle too small for the three-point form takes its centre.
    if (CArc_type* arc = Arc_From_3Points(a, CVector(x, y + r, z), b))
        tree->AddTail(arc);
    else if (r > 1e-12)
        tree->AddTail(new CArc_type(a, b, -1, c));
}

// Solves (x - xi)^2 + (y - yi)^2 = (rho - ri)^2 for the three circles. Subtracting the first
// equation removes the squares and leaves two linear ones, which express two unknowns by the
// third; putting them back into the first gives a quadratic.
bool Apollonius_Solve(double x1, double y1, double r1, double x2, double y2, double r2, double x3,
                      double y3, double r3, double z, CGeometrie* const elements[3], CGrElemTree* tree)
{
    // Centres relative to the first circle, which keeps the huge circles of lines accurate.
    const double X2 = x2 - x1, Y2 = y2 - y1, X3 = x3 - x1, Y3 = y3 - y1;
    // a_i x + b_i y + c_i rho = d_i, from the equation of circle i minus that of circle 1.
    const double a2 = 2 * X2, b2 = 2 * Y2, c2 = 2 * (r1 - r2);
    const double a3 = 2 * X3, b3 = 2 * Y3, c3 = 2 * (r1 - r3);
    // The difference of squares is taken as a product because radii near 4e9 have squares near
    // 1.6e19, where a double can no longer hold units.
    const double d2 = X2 * X2 + Y2 * Y2 - (r2 - r1) * (r2 + r1);
    const double d3 = X3 * X3 + Y3 * Y3 - (r3 - r1) * (r3 + r1);
    const double det = X2 * Y3 - X3 * Y2;
    double t[2];
    // Not zero when the three centres are off one line; D below is four times this value.
    if (std::fabs(det) >= GEOM_TOL) {
        const double D = a2 * b3 - a3 * b2;
        // x = ex + fx rho, y = ey + fy rho.
        const double ex = (d2 * b3 - d3 * b2) / D, fx = (-c2 * b3 + c3 * b2) / D;
        const double ey = (a2 * d3 - a3 * d2) / D, fy = (-a2 * c3 + a3 * c2) / D;
        const double A = fx * fx + fy * fy - 1.0;
        const double B = 2.0 * (fx * ex + fy * ey + r1);
        const double C = ex * ex + ey * ey - r1 * r1;
        // Radii 1 at (0, 0), (4, 0) and (0, 4) give e = (2, 2), f = (0, 0), A = -1, B = 2, C = 7.
        // The roots are -1.828, touching all three from outside, and 3.828, enclosing them.
        const int n = Roots(A, B, C, t);
        for (int i = 0; i < n; ++i)
            TryCandidate(x1 + ex + fx * t[i], y1 + ey + fy * t[i], t[i], z, elements, tree);
        return true;
    }
    // Centres on one line: x and rho are expressed by y instead, provided this determinant, a
    // quarter of D, is not zero. Otherwise nothing is added.
    if (std::fabs(X2 * (r1 - r3) - X3 * (r1 - r2)) >= GEOM_TOL) {
        const double D = a2 * c3 - a3 * c2;
        // x = gx + hx y, rho = gr + hr y.
        const double gx = (d2 * c3 - d3 * c2) / D, hx = (-b2 * c3 + b3 * c2) / D;
        const double gr = (a2 * d3 - a3 * d2) / D, hr = (-a2 * b3 + a3 * b2) / D;
        // gx^2 + 2 gx hx y + hx^2 y^2 + y^2 = (gr - r1)^2 + 2 (gr - r1) hr y + hr^2 y^2.
        const double A = hx * hx + 1.0 - hr * hr;
        const double B = 2.0 * (gx * hx - (gr - r1) * hr);
        const double C = gx * gx - (gr - r1) * (gr - r1);
        const int n = Roots(A, B, C, t);
        // Here the root is y itself, and rho follows from it.
        for (int i = 0; i < n; ++i)
            TryCandidate(x1 + gx + hx * t[i], y1 + t[i], gr + hr * t[i], z, elements, tree);
    }
    return true;
}

void TangentCircles3(CGeometrie* const elements[3], double refX, double refY, double z,
                     double refRadius, CGrElemTree* tree)
{
    Search(elements, refX, refY, z, refRadius, tree);
}

void TangentCircles3_Lines(CGeometrie* const elements[3], double refX, double refY, double z,
                           double refRadius, CGrElemTree* tree)
{
    Search(elements, refX, refY, z, refRadius, tree);
}
