/*
 * Walks a closed boundary profile cyclically and builds links along it from one scan-line record
 * to another. Link_Along_Run picks the records to try, BuildAlong makes the chain of trimmed
 * copies for each, and the caller's accept test decides whether it is kept. The run only points at
 * the list's elements, so the list must outlive it, while links consist of duplicates that can be
 * cut and reversed freely.
 */
#include "milling/BoundaryWalk.h"

#include <cmath>

#include "contours/Profile.h"
#include "geometry/Geometrie.h"

CBoundaryRun::CBoundaryRun(const CGraphicElemList& list)
{
    // An element that is no CGeometrie is stored as null rather than skipped, so run indexes stay
    // equal to list places.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        m_Elems.push_back(dynamic_cast<CGeometrie*>(list.GetNext(pos)));
}

CBoundaryRun::CBoundaryRun(const CGraphicElemList& list, int first, int count)
{
    // With first 3 and count 2, list elements 3 and 4 become run indexes 0 and 1; a shorter list
    // gives a shorter run.
    int i = 0;
    for (POSITION pos = list.GetHeadPosition(); pos && i < first + count; ++i) {
        CGraphicElem* e = list.GetNext(pos);
        if (i >= first)
            m_Elems.push_back(dynamic_cast<CGeometrie*>(e));
    }
}

CGeometrie* CBoundaryRun::GetAt(int index) const
{
    return IsIndex(index) ? m_Elems[static_cast<size_t>(index)] : nullptr;
}

int CBoundaryRun::Step(int index, bool forward) const
{
    const int n = GetCount();
    if (n == 0)
        return 0;
    return forward ? (index + 1 >= n ? 0 : index + 1) : (index <= 0 ? n - 1 : index - 1);
}

CGeometrie* CBoundaryRun::Copy(int index, bool backward) const
{
    CGeometrie* e = GetAt(index);
    if (!e)
        return nullptr;
    // The caller owns the duplicate.
    CGeometrie* d = e->Duplicate();
    if (d && backward)
        d->Reverse();
    return d;
}

void Link_Y_Extent(const CGraphicElemList& link, double* minY, double* maxY)
{
    CVector lo, hi;
    Chain_Box_New(link, &lo, &hi, nullptr);
    *minY = lo.y;
    *maxY = hi.y;
}

void Elem_Y_Extent(CGeometrie& e, double* minY, double* maxY)
{
    CVector lo, hi;
    e.GetBoundingBox(&lo, &hi);
    *minY = lo.y;
    *maxY = hi.y;
}

bool Range_Keeps_Side(double lo, double hi, double level)
{
    // For level 10, the range 10 to 12 passes (both true), while 9 to 11 fails (true, false).
    return (hi - GEOM_TOL > level) == (lo + GEOM_TOL > level);
}

bool Crossing_Is_On(CGeometrie& e, const SweepCrossing& c)
{
    const CVector p = SweepCrossing_Point(c);
    return e.IsPointOn(&p, 0, GEOM_TOL) != 0;
}

double Crossing_Dist(const SweepCrossing& a, const SweepCrossing& b)
{
    return SweepCrossing_Point(a).Dist(SweepCrossing_Point(b));
}

namespace {

// The copies from the from point to the record, in travel order; false when a record
// names an element outside the run.
bool BuildAlong(const CBoundaryRun& run, const SweepCrossing& from, const SweepCrossing& to,
                bool forward, bool dropShortFirst, CGrElemTree& out)
{
    // Also guarantees that the cyclic walk below reaches its target and ends.
    if (!run.IsIndex(from.element) || !run.IsIndex(to.element))
        return false;
    std::vector<CGeometrie*> copies;
    int i = from.element;
    if (CGeometrie* c = run.Copy(i, !forward)) {
        // The copy is already reversed when going backward, so its start is the travel start.
        c->SetStartPoint(from.x, from.y, from.z);
        if (dropShortFirst && !(c->GetLength() > GEOM_TOL))
            delete c;
        else
            copies.push_back(c);
    }
    while (i != to.element) {
        i = run.Step(i, forward);
        if (CGeometrie* c = run.Copy(i, !forward))
            copies.push_back(c);
    }
    if (!copies.empty()) {
        CGeometrie* last = copies.back();
        // When both records share an element, this may be the first copy, now cut at both ends.
        last->SetEndPoint(to.x, to.y, to.z);
        if (last->GetLength() < GEOM_TOL) {
            delete last;
            copies.pop_back();
        }
    }
    // Ownership passes to out, which stays empty if every copy was dropped.
    for (CGeometrie* c : copies)
        out.AddTail(c);
    return true;
}

}

int Link_Along_Run(const CBoundaryRun& run, POSITION* linePos, const CSweepLine& line,
                   CGrElemTree& link, const SweepCrossing& from, int count, int walk, int scan,
                   bool dropShortFirst, const CLinkAcceptance& accept)
{
    if (!linePos)
        return 0;
    // Reduced to 0 or 1 so that the comparison and inversion below work.
    walk = walk ? 1 : 0;
    scan = scan ? 1 : 0;
    POSITION tryPos = *linePos;
    for (int tries = 0; (count == 0 || tries < count) && tryPos; ++tries) {
        const POSITION here = tryPos;
        const SweepCrossing* r = walk == 1 ? line.GetNext(tryPos) : line.GetPrev(tryPos);
        if (r && r->profile == from.profile) {
            CGrElemTree built;
            if (BuildAlong(run, from, *r, walk != scan, dropShortFirst, built) && accept(built)) {
                link.AddTailList(&built);
                // The elements now belong to link, so built must let go of them.
                built.RemoveAll();
                *linePos = here;
                return 1;
            }
            DeleteElems(&built);
        }
        // Same record again; scan stays fixed, so inverting walk turns the boundary direction
        // round.
        if (count == 2) {
            tryPos = *linePos;
            walk = 1 - walk;
        }
    }
    return 0;
}
