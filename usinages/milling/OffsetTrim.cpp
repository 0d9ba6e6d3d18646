#include "milling/OffsetTrim.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/ChainElements.h"
#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/ElemJoin.h"
#include "geometry/Geometrie.h"
#include "milling/ChainOffset.h"
#include "milling/OffsetSet.h"
#include "milling/SourceReach.h"

namespace {

// Gouge tolerances: joining segments, next to splines (times the distance), otherwise.
constexpr double JOIN_TOLERANCE = 0.02;
constexpr double SPLINE_TOLERANCE_FACTOR = 0.0015;
constexpr int MARK_JOIN = 1;

bool Gouges(CGeometrie& e, double distance, const CSourceReach& source)
{
    CVector pts[3];
    e.GetEndPoint(pts[0].x, pts[0].y, pts[0].z);
    e.GetStartPoint(pts[1].x, pts[1].y, pts[1].z);
    e.GetPointAt(0.5, &pts[2]);
    const double join = e.GetMark() == MARK_JOIN ? JOIN_TOLERANCE : -1.0;
    // The points first: most gouging elements show there.
    return source.Reaches(pts, 3, distance, join, SPLINE_TOLERANCE_FACTOR)
        || source.ReachesAlong(e, pts, 3, distance, join, SPLINE_TOLERANCE_FACTOR);
}

}  // namespace

void Offset_Remove_Gouging(const CGraphicElemList& source, const CDoubleArray& distances,
                           CGrElemTree& raw)
{
    const CSourceReach src(source);
    if (src.IsEmpty())
        return;
    int i = 0;
    for (POSITION pos = raw.GetHeadPosition(); pos; ++i) {
        POSITION here = pos;
        CGeometrie* e = dynamic_cast<CGeometrie*>(raw.GetNext(pos));
        const double d = i < distances.GetCount() ? distances.ElementAt(i) : 0.0;
        if (!e || !Gouges(*e, d, src))
            continue;
        raw.RemoveAt(here);
        delete e;
    }
}

namespace {

// Ends of clean offset pieces gathered into nodes: each end goes to the nearest node within
// the tolerance, or starts a new node there, so that nodes lie at least the tolerance apart
// and no end moves by more than it.
class CEndNodes {
public:
    int Node(const CVector& p)
    {
        const long long cx = Cell(p.x), cy = Cell(p.y);
        int best = -1;
        double bestD2 = GEOM_TOL2;
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto it = m_Cells.find(Key(cx + dx, cy + dy));
                if (it == m_Cells.end())
                    continue;
                for (int k : it->second) {
                    const double d2 = m_Points[k].Dist2XY(p);
                    if (d2 < bestD2) {
                        bestD2 = d2;
                        best = k;
                    }
                }
            }
        if (best >= 0)
            return best;
        m_Points.push_back(p);
        m_Cells[Key(cx, cy)].push_back(static_cast<int>(m_Points.size()) - 1);
        return static_cast<int>(m_Points.size()) - 1;
    }
    const CVector& At(int node) const { return m_Points[node]; }
    int Count() const { return static_cast<int>(m_Points.size()); }

private:
    static long long Cell(double v) { return static_cast<long long>(std::floor(v / GEOM_TOL)); }
    static unsigned long long Key(long long x, long long y)
    {
        return (static_cast<unsigned long long>(x) * 0x9E3779B97F4A7C15ull)
            ^ static_cast<unsigned long long>(y);
    }
    std::vector<CVector> m_Points;
    std::unordered_map<unsigned long long, std::vector<int>> m_Cells;
};

// The clean pieces of a raw offset made ready for chaining: their ends moved onto shared
// nodes, pieces whose two ends fall on one node dropped (the split leaves pieces shorter than
// the tolerance, whose ends the chainer would take for each other's), the chords of the
// complete offset given the joining mark; for a closed source, pieces that no other piece
// continues at one of their ends dropped until none is left (slivers that the gouge test kept
// within its tolerance).
void SettleEnds(CGrElemTree& pieces, bool closed)
{
    struct Piece {
        CGeometrie* geom;
        int from, to;
        bool gone;
    };
    CEndNodes nodes;
    std::vector<Piece> list;
    for (POSITION pos = pieces.GetHeadPosition(); pos;) {
        CGeometrie* g = dynamic_cast<CGeometrie*>(pieces.GetNext(pos));
        if (!g)
            continue;
        if (g->GetMark() == OFFSET_MARK_CHORD)
            g->SetRole(MARK_JOIN);
        const int a = nodes.Node(Elem_StartPoint(*g));
        const int b = nodes.Node(Elem_EndPoint(*g));
        list.push_back(Piece{g, a, b, a == b && !g->IsClosed()});
    }
    if (closed) {
        // Pieces by node, then the pieces with a free end taken off one after the other.
        const int n = nodes.Count();
        std::vector<int> in(n, 0), out(n, 0);
        std::vector<std::vector<int>> at(n);
        for (size_t i = 0; i < list.size(); ++i) {
            const Piece& p = list[i];
            if (p.gone)
                continue;
            ++out[p.from];
            ++in[p.to];
            at[p.from].push_back(static_cast<int>(i));
            if (p.to != p.from)
                at[p.to].push_back(static_cast<int>(i));
        }
        std::vector<int> stack(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            stack[i] = static_cast<int>(i);
        while (!stack.empty()) {
            Piece& p = list[stack.back()];
            stack.pop_back();
            if (p.gone || (in[p.from] > 0 && out[p.to] > 0))
                continue;
            p.gone = true;
            --out[p.from];
            --in[p.to];
            stack.insert(stack.end(), at[p.from].begin(), at[p.from].end());
            stack.insert(stack.end(), at[p.to].begin(), at[p.to].end());
        }
    }
    pieces.RemoveAll();
    for (const Piece& p : list) {
        if (p.gone) {
            delete p.geom;
            continue;
        }
        const CVector a = nodes.At(p.from), b = nodes.At(p.to);
        if (Elem_StartPoint(*p.geom).Dist(a) > 0.0)
            p.geom->SetStartPoint(a.x, a.y, a.z);
        if (Elem_EndPoint(*p.geom).Dist(b) > 0.0)
            p.geom->SetEndPoint(b.x, b.y, b.z);
        pieces.CGraphicElemList::AddTail(p.geom);
    }
}

// Moves the elements of a container into a work container without indexing them. The
// cleaning takes elements out one by one, and taking an indexed element out searches the
// whole index; nothing here searches boxes through it.
void MoveUnindexed(CGrElemTree& from, CGrElemTree& to)
{
    for (POSITION pos = from.GetHeadPosition(); pos;)
        to.CGraphicElemList::AddTail(from.GetNext(pos));
    from.RemoveAll();
}

}  // namespace

void Chain_Trim_Offset(CProfileList& result, const CGraphicElemList& source,
                       signed char orientation, int parent, int open, CGrElemTree& raw,
                       CDoubleArray& distances)
{
    CGrElemTree work, split;
    MoveUnindexed(raw, work);
    Chain_Remove_Degenerate(work, &distances);
    Chain_Split_Crossings_With_Values(work, &distances);
    MoveUnindexed(work, split);
    Offset_Remove_Gouging(source, distances, split);
    SettleEnds(split, !open);
    Chain_Elements(split, result, 0, parent, open ? 1 : 0, orientation, 1);
}

namespace {

// The orientation filter of a clean offset: 1 for an open chain, else the run's sense.
signed char OffsetFilter(const CGraphicElemList& list, int first, int count, int open)
{
    if (open)
        return 1;
    CVector min, max;
    return GetListRunBox(list, first, count, &min, &max);
}

}  // namespace

void Chain_Offset_Uniform(CProfileList& result, int open, double distance, double angleLimit,
                          const CGraphicElemList& source)
{
    const int n = source.GetCount();
    result.RemoveAll();
    if (n == 0)
        return;
    // The work is done on a copy about the source's box centre: far from the origin the
    // intersections of nearly parallel elements would lose the digits the tolerances need.
    CVector min, max;
    const signed char filter = OffsetFilter(source, 0, n, open);
    GetListRunBox(source, 0, n, &min, &max);
    const CVector centre((min.x + max.x) * 0.5, (min.y + max.y) * 0.5, 0.0);
    // Runs of segments shorter than the tolerance (a curve given as fine chords) are taken
    // together: a segment that is still shorter takes the next one's end. Their offsets and
    // joints would be too short to keep, and the loop would have a gap there.
    CGrElemTree local;
    CGeometrie* last = nullptr;
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        CGraphicElem* e = source.GetNext(pos);
        CGeometrie* g = dynamic_cast<CGeometrie*>(e);
        if (!g)
            continue;
        if (last && last->GetType() == 2 && g->GetType() == 2 && last->GetLength() < GEOM_TOL
            && g->IsFlat() && last->IsFlat()) {
            CVector end = Elem_EndPoint(*g);
            end = end - CVector(centre.x, centre.y, 0.0);
            last->SetEndPoint(end.x, end.y, end.z);
            continue;
        }
        CGeometrie* c = g->Duplicate();
        if (!c)
            continue;
        c->Translate(-centre.x, -centre.y, 0.0);
        local.CGraphicElemList::AddTail(c);
        last = c;
    }
    CDoubleArray distances;
    for (int i = 0; i < local.GetCount(); ++i)
        distances.Add(distance);
    CGrElemTree raw;
    Chain_Offset_Complete(local, &raw, local.GetCount(), distances, open, angleLimit);
    Chain_Trim_Offset(result, local, filter, 0, open, raw, distances);
    raw.DeleteAll();
    for (POSITION pos = local.GetHeadPosition(); pos;)
        delete local.GetNext(pos);
    local.RemoveAll();
    // Moved back element by element (a general transform would define small arcs again
    // from their points).
    for (POSITION pos = result.GetHeadPosition(); pos;) {
        CProfile* p = result.GetNext(pos);
        // The index built again: moving entries one by one searches the whole index each.
        p->RemoveAllEntries();
        for (POSITION e = p->GetHeadPosition(); e;) {
            CGraphicElem* g = p->GetNext(e);
            if (CGeometrie* geom = dynamic_cast<CGeometrie*>(g))
                geom->Translate(centre.x, centre.y, 0.0);
            p->IndexElem(g);
        }
        p->ComputeBox();
    }
}

// ---------------------------------------------------------------------------------------
// The same on the offset profile set

namespace {

// The elements of a run of the set's tree, as a plain list (the set keeps them).
void CollectRun(const CGrElemTree& elements, int first, int count, CGraphicElemList& run)
{
    POSITION pos = first >= 0 ? elements.FindIndex(first) : nullptr;
    for (int i = 0; i < count && pos; ++i)
        run.AddTail(elements.GetNext(pos));
}

}  // namespace

void COffsetSet::OffsetProfile(int first, int n, int isOpen, double distance, double angleLimit)
{
    EnsureSlots();
    CGraphicElemList run;
    CollectRun(elements, first, n, run);
    CDoubleArray distances;
    for (int i = 0; i < n; ++i)
        distances.Add(distance);
    const int k = profileCount;
    start[k] = elements.GetCount();
    CGrElemTree raw;
    Chain_Offset_Complete(run, &raw, run.GetCount(), distances, isOpen, angleLimit);
    count[k] = raw.GetCount();
    for (POSITION pos = raw.GetHeadPosition(); pos;)
        elements.AddTail(raw.GetNext(pos));
    raw.RemoveAll();
    Grow();
}

int COffsetSet::TrimLastOffset(int source, int isOpen, double distance)
{
    if (profileCount <= 0 || source < 0 || source >= profileCount - 1)
        return 0;
    const int last = profileCount - 1;
    CGrElemTree raw;
    // The raw run is the tail of the tree.
    TakeElementsFrom(start[last], raw);
    --profileCount;
    ZeroSlots(profileCount);
    CGraphicElemList run;
    CollectRun(elements, start[source], count[source], run);
    CDoubleArray distances;
    for (int i = 0; i < raw.GetCount(); ++i)
        distances.Add(distance);
    CProfileList loops;
    Chain_Trim_Offset(loops, run, OffsetFilter(elements, start[source], count[source], isOpen),
                      source, isOpen, raw, distances);
    raw.DeleteAll();
    return AppendProfiles(profileCount, loops);
}

void COffsetSet::ChainAndAppend(CGrElemTree& loose, int first, int passNumber, int& appended)
{
    CProfileList loops;
    Chain_Elements(loose, loops, passNumber, 0, 0, 0, 1);
    appended = AppendProfiles(first, loops);
}
