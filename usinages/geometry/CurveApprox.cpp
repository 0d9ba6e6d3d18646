/*
 * Replaces splines, polylines and full circles by simpler path elements. Spline_To_Elems splits a
 * spline into Bezier pieces with SISL, samples each one and passes the points to FitArcsToPoints,
 * which covers them with arcs and segments; Join then appends the result and merges it with the
 * previous element where possible. Depending on the mode, pieces that need several elements can
 * stay splines instead. Elem_To_Path_Elems is the entry point for a single element and takes it
 * over, so the caller must not use a converted spline or polyline afterwards.
 */
#include "geometry/CurveApprox.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <sisl.h>

#include "geometry/Arc_type.h"
#include "geometry/ElemDistance.h"
#include "geometry/GrElemTree.h"
#include "geometry/Polyline_type.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "geometry/SislCurve.h"
#include "geometry/Spline_type.h"

namespace {

bool Same(const CVector& a, const CVector& b)
{
    return a.Dist2(b) < GEOM_TOL2;
}

// Through-points arc; a full circle when asked. Points that define no arc give their chord,
// or nothing when their ends meet.
void AppendArc(CGrElemTree* tree, const CVector& a, const CVector& m, const CVector& b, bool full)
{
    if (full) {
        if (CArc_type* arc = Arc_From_3Points(a, m, b)) {
            arc->SetFullCircle();
            tree->AddTail(arc);
        }
        return;
    }
    if (CGeometrie* e = Elem_From_3Points(a, m, b))
        tree->AddTail(e);
}

// Greedy fit: from the current point it tries the farthest end first and shortens the span until
// one arc or segment covers it. The vector is modified, since repeated points are removed.
void FitRun(std::vector<CVector>& p, double tol, CGrElemTree* tree)
{
    size_t n = p.size();
    std::vector<size_t> corners;
    if (n > 2) {
        size_t i = 1;
        while (i < n - 1) {
            if (Same(p[i - 1], p[i])) {
                // The index stays put because the point after the erased one has moved down into
                // its place.
                p.erase(p.begin() + static_cast<long>(i - 1));
                --n;
                continue;
            }
            // A bend of 45 degrees is not a corner; the margin absorbs the rounding of the angle.
            if ((p[i] - p[i - 1]).AngleTo(p[i + 1] - p[i]) > GEOM_PI / 4.0 + 1e-12)
                corners.push_back(i);
            ++i;
        }
        // The loop stops before comparing the last two points, so a repeated end point is removed
        // here.
        if (n >= 2 && Same(p[n - 2], p[n - 1])) {
            p.pop_back();
            --n;
        }
    }
    if (n < 2)
        return;
    // A closed run without corners may be one whole circle.
    if ((corners.empty() || n <= 2) && Same(p[0], p[n - 1]) && n > 2) {
        CVector c;
        // The circle goes through points a third of the run apart; 13 points with the last
        // repeating the first give indexes 0, 4 and 8.
        if (CircleCentre3P(p[0], p[n / 3], p[2 * n / 3], &c)) {
            const double R = c.Dist(p[n / 3]);
            bool ok = true;
            // Chord midpoints are tested as well, because points on a circle can still form a
            // coarse polygon. A regular octagon of radius 10 has no bend over 45 degrees, but its
            // chord midpoints lie at 9.24, so a tolerance of 0.01 rejects it.
            for (size_t i = 1; i < n && ok; ++i)
                ok = std::fabs(R - c.Dist(p[i])) <= tol
                    && std::fabs(R - c.Dist((p[i - 1] + p[i]) * 0.5)) <= 5.0 * tol;
            if (ok) {
                AppendArc(tree, p[0], p[n / 3], p[2 * n / 3], true);
                return;
            }
        }
    }
    size_t c = 0;
    while (c < n - 1) {
        if (n - c == 2) {
            tree->AddTail(new CSegment_type(p[c], p[n - 1]));
            break;
        }
        bool done = false;
        size_t e = n - 1;
        while (e >= c + 2) {
            bool fail = false;
            for (size_t k : corners)
                if (c < k && k < e) {
                    // A corner may end an element but not lie inside one. With c = 0, e = 20 and a
                    // corner at 7, e becomes 8 and the decrement below makes it 7.
                    e = k + 1;
                    fail = true;
                    break;
                }
            if (!fail) {
                const size_t m = c + (e - c) / 2;
                // The end is measured against the line from the start through the middle point:
                // beyond the tolerance the span is tried as an arc, otherwise as a segment.
                if (DistPointLine3D(p[e], p[c], p[m]) > tol && !Same(p[m], p[c]) && !Same(p[m], p[e])) {
                    CVector centre;
                    bool ok = CircleCentre3P(p[c], p[m], p[e], &centre);
                    if (ok) {
                        const double R = centre.Dist(p[m]);
                        // Midpoint distance of the first chord, the reference for the others. For
                        // radius 10, chords of 10 degrees have it at 9.96 and one of 30 degrees at
                        // 9.66, so spans mixing very different chord lengths are refused.
                        const double Rm = centre.Dist((p[c] + p[c + 1]) * 0.5);
                        for (size_t j = c + 1; j <= e && ok; ++j)
                            ok = std::fabs(centre.Dist(p[j]) - R) <= tol
                                && std::fabs(centre.Dist((p[j - 1] + p[j]) * 0.5) - Rm) <= 3.0 * tol;
                    }
                    if (ok) {
                        // A span that returns to its start is a full circle, which needs points at
                        // its thirds since its two ends coincide.
                        if (Same(p[c], p[e]))
                            AppendArc(tree, p[c], p[c + (e - c) / 3], p[c + 2 * (e - c) / 3], true);
                        else
                            AppendArc(tree, p[c], p[m], p[e], false);
                        // The next element starts at the point where this one ended, which keeps
                        // the path continuous.
                        c = e;
                        done = true;
                        break;
                    }
                } else if (p[c].Dist(p[e]) > tol) {
                    bool ok = true;
                    for (size_t j = c + 1; j < e && ok; ++j)
                        ok = DistPointLine3D(p[j], p[c], p[e]) <= tol;
                    if (ok) {
                        tree->AddTail(new CSegment_type(p[c], p[e]));
                        c = e;
                        done = true;
                        break;
                    }
                }
            }
            --e;
        }
        // No longer span fitted, so a single edge is taken as it is; this also guarantees
        // progress.
        if (!done) {
            tree->AddTail(new CSegment_type(p[c], p[c + 1]));
            ++c;
        }
    }
}

// Pieces of the spline share its kind, poles and knots; only their range differs.
std::unique_ptr<CSpline_type> Piece(CSpline_type& spline)
{
    return std::unique_ptr<CSpline_type>(static_cast<CSpline_type*>(spline.Duplicate()));
}

void SetRange(CSpline_type& s, double a, double b, bool polyline)
{
    s.SetParamRange(a, b);
    // Dropped after the range change so that the piece does not go on using a definition made for
    // its former range.
    s.ReleaseDefinition();
    if (polyline)
        s.UpdatePolyline();
}

// Appends the temporary result to the output, merging the joint when the elements continue.
void Join(CGrElemTree* out, CGrElemTree& tmp)
{
    if (!out->IsEmpty() && !tmp.IsEmpty()) {
        CGeometrie* last = dynamic_cast<CGeometrie*>(out->GetTail());
        CGeometrie* first = dynamic_cast<CGeometrie*>(tmp.GetHead());
        if (last && first && Elem_Merge(*last, *first)) {
            // Merging extended the element already in the tree, so its index entry is refreshed;
            // the absorbed element is removed and destroyed.
            out->ReindexElem(last);
            tmp.RemoveHead();
            delete first;
        }
    }
    out->AddTailList(&tmp);
    tmp.RemoveAll();
}

}

// Takes over the points, which must come from malloc: each path with a non-null array frees it,
// including those that add nothing.
void FitArcsToPoints(unsigned n, CVector* points, double tolerance, bool segmentsOnly, int,
                     CGrElemTree* tree)
{
    if (!points)
        return;
    if (n < 2 || !tree) {
        std::free(points);
        return;
    }
    if (segmentsOnly) {
        for (unsigned i = 0; i + 1 < n; ++i)
            if (!Same(points[i], points[i + 1]))
                tree->AddTail(new CSegment_type(points[i], points[i + 1]));
        std::free(points);
        return;
    }
    std::vector<CVector> p(points, points + n);
    std::free(points);
    FitRun(p, tolerance, tree);
}

void Spline_To_Elems(CSpline_type& spline, int* count, CGrElemTree* tree, double tol, BYTE mode)
{
    if (!tree)
        return;
    const int before = tree->GetCount();
    const bool segOnly = mode == SPLINE_TO_SEGMENTS;
    // For arcs the sampling is finer than the tolerance, leaving most of it to the fit, but not
    // below GEOM_TOL: 0.008 gives 0.0008, while 0.001 gives 0.0005.
    const double t = segOnly ? tol : std::max(0.1 * tol, GEOM_TOL);
    if (spline.IsPointDefined()) {
        const CPolyline_type* pl = spline.GetPolyline();
        if (pl && pl->GetCount() > 0) {
            // The fit frees the array it receives, so it gets a copy and the spline keeps its own
            // points.
            CVector* copy = static_cast<CVector*>(std::malloc(sizeof(CVector) * pl->GetCount()));
            if (copy) {
                std::memcpy(copy, pl->GetPointArray(), sizeof(CVector) * pl->GetCount());
                FitArcsToPoints(pl->GetCount(), copy, tol, segOnly, 1, tree);
            }
        }
        if (count)
            *count = tree->GetCount() - before;
        return;
    }
    SISLCurve* def = spline.GetDefinition();
    // The count is not written on this path, so the caller has to initialise it.
    if (!def)
        return;
    CSislCurve bezier;
    int st = 0;
    s1730(def, bezier.Out(), &st);
    // Without a Bezier form the whole spline is sampled and fitted at once, whatever piece mode
    // was asked for.
    if (st < 0 || !bezier) {
        CVector* pts = nullptr;
        int np = 0;
        spline.GetPoints(&pts, &np, t);
        if (pts)
            FitArcsToPoints(static_cast<unsigned>(np > 0 ? np : 0), pts, tol, segOnly, 1, tree);
        if (count)
            *count = tree->GetCount() - before;
        return;
    }
    const double endParam = spline.GetEndParam();
    // Start of the stretch not yet output, used by the two piece modes.
    double r = spline.GetStartParam();
    std::unique_ptr<CSpline_type> dup = Piece(spline);
    std::vector<double> coef(4 * (static_cast<size_t>(spline.GetDegree()) + 1) * 2 + 16);
    CGrElemTree tmp;
    double lastEnd = spline.GetStartParam();
    for (int index = 0; dup && lastEnd < endParam - 1e-12; ++index) {
        double a = 0.0, b = 0.0;
        st = 0;
        s1732(bezier.Get(), index, &a, &b, coef.data(), &st);
        if (st < 0)
            break;
        lastEnd = b;
        SetRange(*dup, a, b, false);
        CVector* pts = nullptr;
        int np = 0;
        dup->GetPoints(&pts, &np, t);
        if (pts)
            FitArcsToPoints(static_cast<unsigned>(np > 0 ? np : 0), pts, tol, segOnly, 1, &tmp);
        if (mode == SPLINE_TO_SPLINE_PIECES || mode == SPLINE_TO_BEZIER_PIECES) {
            // A piece that fits in one element is kept as that element, and the spline stretch
            // pending before it is output first to keep the order. With pieces [0,1], [1,2] and
            // [2,3] where only the middle one fits, spline-piece mode gives a spline over [0,1],
            // the element, then a spline over [2,3].
            if (tmp.GetCount() < 2) {
                if (mode == SPLINE_TO_SPLINE_PIECES && r + 1e-12 < a) {
                    SetRange(*dup, r, a, true);
                    tree->AddTail(dup.release());
                    // The previous object now belongs to the tree, so a new duplicate is needed
                    // for the next range.
                    dup = Piece(spline);
                }
                r = b;
            } else {
                // The fitted elements are discarded. In spline-piece mode r stays where it is, so
                // neighbouring pieces of this sort grow into a single spline.
                DeleteElems(&tmp);
                if (mode == SPLINE_TO_BEZIER_PIECES) {
                    SetRange(*dup, a, b, true);
                    tmp.AddTail(dup.release());
                    dup = Piece(spline);
                    r = b;
                }
            }
        }
        Join(tree, tmp);
    }
    // Outputs the stretch still pending at the end, including what remains if the loop stopped
    // early.
    if ((mode == SPLINE_TO_SPLINE_PIECES || mode == SPLINE_TO_BEZIER_PIECES) && dup && r < endParam) {
        SetRange(*dup, r, endParam, true);
        tree->AddTail(dup.release());
    }
    if (count)
        *count = tree->GetCount() - before;
}

int Elem_To_Path_Elems(CGeometrie* element, CGrElemTree* tree)
{
    if (!element || !tree)
        return 0;
    const BYTE type = element->GetType();
    if (type == 8) {
        CSpline_type* s = static_cast<CSpline_type*>(element);
        int n = 0;
        Spline_To_Elems(*s, &n, tree, 0.008, SPLINE_TO_ARCS);
        delete element;
        return n;
    }
    if (type == 4) {
        CPolyline_type* pl = static_cast<CPolyline_type*>(element);
        const UINT count = pl->GetCount();
        for (UINT i = 1; i < count; ++i)
            tree->AddTail(new CSegment_type(pl->GetPoint(i - 1), pl->GetPoint(i)));
        delete element;
        // The count is unsigned, so count - 1 is evaluated only for two points or more; five
        // points give four segments.
        return count > 1 ? static_cast<int>(count - 1) : 0;
    }
    CArc_type* arc = type == 3 ? dynamic_cast<CArc_type*>(element) : nullptr;
    if (arc && arc->IsFullCircle()) {
        // The quarter points are read before SetBy3Points changes the circle.
        CVector s = arc->GetStart(), q1, q2, q3;
        arc->GetPointAt(0.25, &q1);
        arc->GetPointAt(0.5, &q2);
        arc->GetPointAt(0.75, &q3);
        // A circle too small for its quarter points to define halves goes whole.
        if (!arc->SetBy3Points(s, q3, q2)) {
            tree->AddTail(arc);
            return 1;
        }
        CGraphicElem* clone = arc->Clone();
        if (!clone) {
            // Only the circle object is appended: the count says so.
            tree->AddTail(arc);
            return 1;
        }
        // The clone holds the half from the start through q3 to q2, and the circle object becomes
        // the half from q2 through q1 back to the start. For a radius of 5 with s = (5,0) and q1 =
        // (0,5), the path runs (-5,0), (0,5), (5,0), then (0,-5) and back to (-5,0), so the halves
        // join in the order they are appended.
        arc->SetBy3Points(q2, q1, s);
        tree->AddTail(arc);
        tree->AddTail(clone);
        return 2;
    }
    tree->AddTail(element);
    return 1;
}
