// What the links along a boundary share: the boundary profile walked cyclically, the Y
// extent and side tests of a link, and the search for a link along the profile to a record
// of a scan line, whose rules the sweep and the turning forms set.
#pragma once

#include <functional>
#include <vector>

#include "geometry/GrElemTree.h"
#include "milling/SweepCrossing.h"

class CGeometrie;

// One closed profile: a whole element list, or a run of one. Indexes count within the run.
class CBoundaryRun {
public:
    explicit CBoundaryRun(const CGraphicElemList& list);
    // count elements of the list from its index first.
    CBoundaryRun(const CGraphicElemList& list, int first, int count);

    int GetCount() const { return static_cast<int>(m_Elems.size()); }
    bool IsIndex(int index) const { return index >= 0 && index < GetCount(); }
    // None for an index outside the run or an element without geometry.
    CGeometrie* GetAt(int index) const;
    // The next index forward or backward, the first after the last and the last before the
    // first.
    int Step(int index, bool forward) const;
    // A duplicate of the element, reversed when going backward; none without geometry.
    CGeometrie* Copy(int index, bool backward) const;

private:
    std::vector<CGeometrie*> m_Elems;
};

// The lowest and highest Y of the elements' boxes; 999999999999 and -999999999999 for none.
void Link_Y_Extent(const CGraphicElemList& link, double* minY, double* maxY);
void Elem_Y_Extent(CGeometrie& e, double* minY, double* maxY);
// Whether the Y range [lo, hi] keeps to one side of the level: (hi - 0.0005 > level) and
// (lo + 0.0005 > level) both true (it climbs) or both false (it descends). A range within
// 0.0005 of the level does not.
bool Range_Keeps_Side(double lo, double hi, double level);
// The record lies on the element (0.0005, ends not tested apart).
bool Crossing_Is_On(CGeometrie& e, const SweepCrossing& c);
double Crossing_Dist(const SweepCrossing& a, const SweepCrossing& b);

// Acceptance of a link built along the profile (the link may be empty).
typedef std::function<bool(const CGraphicElemList& link)> CLinkAcceptance;

// Tries the records of the line from *linePos on, towards the tail for walk 1 and the head
// for 0 (count 0: every record; count 2: the record at *linePos twice, the second time with
// the walk inverted). A record of the from record's profile gets a link from the from
// point along the run, forward when walk and scan differ, backward (copies reversed) when
// they are equal, up to the record. dropShortFirst leaves out a first copy no longer than
// 0.0005. The first link accepted is appended to the tree, *linePos is set on its record and
// the answer is 1; otherwise 0, the tree and *linePos unchanged.
int Link_Along_Run(const CBoundaryRun& run, POSITION* linePos, const CSweepLine& line,
                   CGrElemTree& link, const SweepCrossing& from, int count, int walk, int scan,
                   bool dropShortFirst, const CLinkAcceptance& accept);
