/*
 * Cuts a turning move into pieces and appends them to the path, following a piece with a back-off
 * and return, a dwell, or nothing. Turn_Break_Chip first decides whether the move can be broken,
 * then divides it by count, or by length with pieces taken off the front until the rest is short
 * enough. Breaker carries the path and the merge candidate through both ways. Pieces are copies,
 * so the original move is deleted once divided and *pass is redirected to an element of the path.
 */
#include "drilling_turning/turning/TurnChip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/Arc_type.h"
#include "geometry/ElemDistance.h"
#include "geometry/Geometrie.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PathRecords.h"

namespace {

constexpr double kTol = 0.0005;
// Pieces beyond this count are not cut (a value too small for the pass).
constexpr double kMaxPieces = 100000;

// A copy of the element between two of its points.
CGeometrie* Piece(CGeometrie& g, const CVector& a, const CVector& b)
{
    // The caller owns the copy. An arc keeps its centre and the sign of its radius, so the piece
    // runs the same way round; a and b must already lie on the element, as nothing here projects
    // them.
    CGeometrie* c = g.Duplicate();
    if (auto* arc = dynamic_cast<CArc_type*>(c)) {
        arc->Update();
        arc->SetByCentre(a, b, arc->GetRadius() < 0 ? -1 : 1, arc->GetCentre());
    } else {
        c->SetStartPoint(a.x, a.y, a.z);
        c->SetEndPoint(b.x, b.y, b.z);
    }
    return c;
}

CVector PointAtLength(CGeometrie& g, double length)
{
    // GetPointAt takes a fraction of the length: 3 along an element of 12 is asked for as 0.25. A
    // zero length gives the fraction 0 instead of a division by zero.
    const double L = g.GetLength();
    CVector p;
    g.GetPointAt(L > 0 ? length / L : 0, &p);
    return p;
}

struct Breaker {
    CGrElemTree& path;
    int compensation;
    double retract, pause;
    // The element that the next Append may extend; null forbids merging, which keeps a cut piece
    // from being joined to its neighbour again.
    CGeometrie* previous = nullptr;

    void Dwell() { path.AddTail(new CTech_infos_type(TECH_PAUSE, pause)); }

    // Appends the element, merged into the previous one when it continues it; returns the
    // element that holds it.
    CGeometrie* Append(CGeometrie* e)
    {
        for (CGeometrie* g : {previous, e})
            if (auto* arc = dynamic_cast<CArc_type*>(g))
                arc->Update();
        // A merge deletes e, so callers must go on with the returned pointer. The previous element
        // has then changed its extent and is reindexed in the path.
        if (previous && Elem_Merge(*previous, *e)) {
            delete e;
            path.ReindexElem(previous);
            return previous;
        }
        path.AddTail(e);
        return e;
    }

    // The back-off at Q, the end of the piece just cut, back along that piece (an arc along
    // its circle, not a copy moved off it), and the return.
    void BackOff(CGeometrie& piece, const CVector& Q, bool dwell)
    {
        CGeometrie* back = piece.Duplicate();
        back->Reverse();
        // The reversed copy starts at Q, so lengths count back from the cut. The limit keeps the
        // back-off on the piece: a retract of 5 on a piece 3 long stops at 3, the piece's start.
        const CVector e = PointAtLength(*back, std::min(std::fabs(retract), back->GetLength()));
        CGeometrie* cut = Piece(*back, Q, e);
        delete back;
        CGeometrie* forth = cut->Duplicate();
        forth->Reverse();
        if (compensation == 0) {
            Append(cut);
            previous = nullptr;
            if (dwell)
                Dwell();
            path.AddTail(forth);
        } else {
            Path_Set_Cutcom(compensation, TECH_CUTCOM_OFF, 0, path, 3);
            path.AddTail(cut);
            Path_Set_Cutcom(compensation, TECH_CUTCOM_OFF, 0, path, 3);
            if (dwell)
                Dwell();
            path.AddTail(forth);
        }
    }
};

} // namespace

CGeometrie* Turn_Break_Chip(int breakType, CGrElemTree& path, int compensation, CGeometrie** pass, double value,
                            double retract, double pause)
{
    CGeometrie* g = *pass;
    if (!g)
        return nullptr;
    if (auto* arc = dynamic_cast<CArc_type*>(g))
        arc->Update();
    Breaker b{path, compensation, retract, pause};
    // The pass may be merged into the path's tail only without compensation, and only when that
    // tail is a contour element and not a technology record.
    if (compensation == 0 && !path.IsEmpty()) {
        auto* last = dynamic_cast<CGeometrie*>(path.GetTail());
        if (last && !dynamic_cast<CTech_infos_type*>(last) && last->IsContourElement())
            b.previous = last;
    }
    const bool hasRetract = std::fabs(retract) >= kTol;
    const bool hasPause = std::fabs(pause) >= kTol;
    const double L0 = g->GetLength();
    // Pieces shorter than 0.001 would be splinters: such a pass is appended whole.
    const bool breaking = value > 0 &&
                          ((breakType == 2 && value < kMaxPieces && L0 / (std::floor(value) + 1) >= 2 * kTol) ||
                           (breakType == 1 && L0 / value < kMaxPieces && value >= 2 * kTol));
    if (!breaking) {
        // The pass may have been merged and deleted here, so g must not be used afterwards; *pass
        // may then point to an element that was in the path before the call.
        CGeometrie* kept = b.Append(g);
        *pass = kept;
        return kept;
    }
    CGeometrie* last = nullptr;
    if (breakType == 2) {
        const int n = static_cast<int>(value);
        CVector* pts = nullptr;
        // n breaks give n + 1 pieces and need n + 2 points, both ends included: a value of 3 asks
        // for 5 points and yields 4 pieces.
        g->GetPoints(n + 2, &pts);
        for (int i = 0; i <= n; ++i) {
            last = Piece(*g, pts[i], pts[i + 1]);
            path.AddTail(last);
            b.previous = nullptr;
            if (hasRetract && i < value)
                b.BackOff(*last, pts[i + 1], false);
            else if (hasPause)
                b.Dwell();
        }
        std::free(pts);
        delete g;
        *pass = last;
        return last;
    }
    double L = L0;
    // A pass of 10 with value 4 gives 4 and 4 here, and the remaining 2 is appended after the
    // loop. A rest equal to the value is not cut again.
    while (L > value) {
        const CVector cut = PointAtLength(*g, value);
        last = Piece(*g, Elem_StartPoint(*g), cut);
        path.AddTail(last);
        b.previous = nullptr;
        CGeometrie* rest = Piece(*g, cut, Elem_EndPoint(*g));
        delete g;
        g = rest;
        L = g->GetLength();
        // No back-off once nothing but a rest within the tolerance remains, since no further cut
        // would follow it.
        if (hasRetract && L > kTol)
            b.BackOff(*last, cut, hasPause);
        else if (hasPause)
            b.Dwell();
    }
    // A rest this short is dropped, not appended as a tiny element; the last full piece becomes
    // the result.
    if (L <= kTol) {
        delete g;
        *pass = last;
        return last;
    }
    last = b.Append(g);
    *pass = last;
    return last;
}
