#include "milling/ToolRoom.h"

#include <algorithm>
#include <cmath>

#include "contours/ChainContain.h"
#include "geometry/ElemDistance.h"
#include "geometry/Geometrie.h"
#include "geometry/Segment_type.h"
#include "milling/OffsetSet.h"

namespace {

// A wall may be this much nearer than its distance (the judge of the paths allows 0.001).
constexpr double ROOM_TOL = 0.0005;
// Moves other than segments and arcs (the helix's half turns) are followed by chords whose
// sagitta stays below this.
constexpr double CHORD_SAGITTA = 1e-4;

void BoxOf(CGeometrie& g, CVector& lo, CVector& hi)
{
    g.GetBoundingBox(&lo, &hi);
}

bool BoxesApart(const CVector& alo, const CVector& ahi, const CVector& blo, const CVector& bhi, double gap)
{
    return alo.x > bhi.x + gap || blo.x > ahi.x + gap || alo.y > bhi.y + gap || blo.y > ahi.y + gap;
}

}  // namespace

struct CToolRoom::Wall {
    CGrElemTree elems;  // flat copies, owned
    std::vector<CVector> lo, hi;
    CVector boxLo{1e300, 1e300, 0}, boxHi{-1e300, -1e300, 0};
    int side = 0;
    double keep = 0.0;
    ~Wall() { elems.DeleteAll(); }

    // The point's side of a closed wall: inside it, or on it.
    bool Inside(const CVector& p) const
    {
        if (p.x < boxLo.x - ROOM_TOL || p.x > boxHi.x + ROOM_TOL || p.y < boxLo.y - ROOM_TOL || p.y > boxHi.y + ROOM_TOL)
            return false;
        return Chain_Contains_Point(elems, CVector(p.x, p.y, 0.0));
    }
    // The smallest distance from the flat element (its box lo..hi) to the wall, or more than
    // the keep when it is far.
    double Distance(CGeometrie& flat, const CVector& flo, const CVector& fhi) const
    {
        const double reach = keep + 1.0;
        if (BoxesApart(flo, fhi, boxLo, boxHi, reach))
            return reach;
        double best = reach;
        size_t i = 0;
        for (POSITION p = elems.GetHeadPosition(); p; ++i) {
            CGraphicElem* e = elems.GetNext(p);
            if (BoxesApart(flo, fhi, lo[i], hi[i], best))
                continue;
            best = std::min(best, Elem_Distance(flat, *e, nullptr));
        }
        return best;
    }
};

CToolRoom::CToolRoom() = default;
CToolRoom::~CToolRoom() = default;

void CToolRoom::Clear()
{
    walls_.clear();
}

void CToolRoom::AddWall(const std::vector<CGeometrie*>& elems, int side, double keep)
{
    auto w = std::make_unique<Wall>();
    w->side = side;
    w->keep = keep;
    for (CGeometrie* g : elems) {
        if (!g || !g->IsContourElement())
            continue;
        CGeometrie* f = g->DuplicateFlat();
        CVector lo(0, 0, 0), hi(0, 0, 0);
        BoxOf(*f, lo, hi);
        w->lo.push_back(lo);
        w->hi.push_back(hi);
        w->boxLo = CVector(std::min(w->boxLo.x, lo.x), std::min(w->boxLo.y, lo.y), 0);
        w->boxHi = CVector(std::max(w->boxHi.x, hi.x), std::max(w->boxHi.y, hi.y), 0);
        w->elems.AddTail(f);
    }
    if (!w->elems.IsEmpty())
        walls_.push_back(std::move(w));
}

namespace {

// The elements of source profile k of the set, in order.
std::vector<CGeometrie*> SourceRun(const COffsetSet& set, int k)
{
    std::vector<CGeometrie*> run;
    POSITION p = set.elements.FindIndex(set.start[k]);
    for (int i = 0; i < set.count[k] && p; ++i)
        run.push_back(dynamic_cast<CGeometrie*>(set.elements.GetNext(p)));
    return run;
}

}  // namespace

void CToolRoom::AddSources(const COffsetSet& set, int first, double wallKeep, double islandKeep)
{
    for (int k = 0; k < set.sourceCount; ++k) {
        const int side = set.open[k] ? 0 : k == 0 ? first : -first;
        AddWall(SourceRun(set, k), side, k == 0 ? wallKeep : islandKeep);
    }
}

void CToolRoom::AddSourcesKeptOutside(const COffsetSet& set, double keep)
{
    for (int k = 0; k < set.sourceCount; ++k)
        if (!set.open[k])
            AddWall(SourceRun(set, k), -1, keep);
}

bool CToolRoom::Holds(const CVector& p) const
{
    CSegment_type dot(CVector(p.x, p.y, 0.0), CVector(p.x, p.y, 0.0));
    return HoldsMove(dot);
}

bool CToolRoom::HoldsMove(CGeometrie& move) const
{
    if (walls_.empty())
        return true;
    // The move as flat pieces: itself for segments and arcs, chords for the rest.
    std::vector<CGeometrie*> pieces;
    const int type = move.GetType();
    const double len = move.GetLength();
    if (type == 2 || type == 3 || len < ROOM_TOL) {
        pieces.push_back(move.DuplicateFlat());
    } else {
        CVector lo(0, 0, 0), hi(0, 0, 0);
        move.GetBoundingBox(&lo, &hi);
        const double R = std::max(0.5, 0.5 * std::max(hi.x - lo.x, hi.y - lo.y));
        const double angle = 2.0 * std::acos(std::max(-1.0, 1.0 - CHORD_SAGITTA / R));
        const int n = std::clamp(static_cast<int>(std::ceil(len / (R * angle))), 8, 20000);
        CVector a(0, 0, 0);
        move.GetPointAt(0.0, &a);
        for (int i = 1; i <= n; ++i) {
            CVector b(0, 0, 0);
            move.GetPointAt(static_cast<double>(i) / n, &b);
            pieces.push_back(new CSegment_type(CVector(a.x, a.y, 0), CVector(b.x, b.y, 0)));
            a = b;
        }
    }
    bool holds = true;
    CVector start(0, 0, 0);
    move.GetPointAt(0.0, &start);
    for (const auto& w : walls_) {
        if (w->side != 0 && w->Inside(start) != (w->side > 0)) {
            // On the wall itself counts as its inside (a pass on the room's edge).
            CSegment_type dot(CVector(start.x, start.y, 0), CVector(start.x, start.y, 0));
            CVector lo(start.x, start.y, 0), hi = lo;
            if (w->keep > ROOM_TOL || w->Distance(dot, lo, hi) > ROOM_TOL) {
                holds = false;
                break;
            }
        }
        for (CGeometrie* piece : pieces) {
            CVector lo(0, 0, 0), hi(0, 0, 0);
            BoxOf(*piece, lo, hi);
            if (w->Distance(*piece, lo, hi) < w->keep - ROOM_TOL) {
                holds = false;
                break;
            }
        }
        if (!holds)
            break;
    }
    for (CGeometrie* piece : pieces)
        delete piece;
    return holds;
}

bool CToolRoom::HoldsMoves(const CGraphicElemList& moves) const
{
    for (POSITION p = moves.GetHeadPosition(); p;) {
        CGraphicElem* e = moves.GetNext(p);
        if (e->IsContourElement() && !HoldsMove(*static_cast<CGeometrie*>(e)))
            return false;
    }
    return true;
}

bool Path_Disc_Cleared(const CGraphicElemList& path, const CVector& P, double radius, double zAbove)
{
    // The disc's centre and points round it, each within reach of a move cut at or below
    // zAbove.
    std::vector<CVector> samples{CVector(P.x, P.y, 0)};
    const double r = std::max(0.0, radius - 0.01);
    for (int i = 0; i < 16; ++i)
        samples.push_back(CVector(P.x + r * std::cos(i * M_PI / 8), P.y + r * std::sin(i * M_PI / 8), 0));
    std::vector<bool> covered(samples.size(), false);
    size_t left = samples.size();
    for (POSITION pos = path.GetHeadPosition(); pos && left > 0;) {
        CGraphicElem* e = path.GetNext(pos);
        if (!e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        CVector lo(0, 0, 0), hi(0, 0, 0);
        g->GetBoundingBox(&lo, &hi);
        if (lo.z > zAbove + ROOM_TOL || lo.x > P.x + radius + radius || hi.x < P.x - radius - radius
            || lo.y > P.y + radius + radius || hi.y < P.y - radius - radius)
            continue;
        // Only the part of the move at or below zAbove cuts there: a move that starts above it
        // (a plunge) counts by its lower end.
        for (size_t i = 0; i < samples.size(); ++i) {
            if (covered[i])
                continue;
            CVector q = samples[i], n(0, 0, 0);
            q.z = lo.z;
            g->NearestPoint(&q, &n);
            if (n.z <= zAbove + ROOM_TOL && n.DistXY(samples[i]) <= radius + ROOM_TOL) {
                covered[i] = true;
                --left;
            }
        }
    }
    return left == 0;
}

