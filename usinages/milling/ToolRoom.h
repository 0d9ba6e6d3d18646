// Where the tool centre may go at one level of a path computation: the machining's walls and
// islands, each with the side of it the tool works on and the distance it keeps from it (the
// tool's radius and the allowance). Plunge points, entries into the material and the moves
// between them are tested against it before they are cut; and whether the material over a
// point was taken off by the moves cut so far at the level above.
#pragma once

#include <memory>
#include <vector>

#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CGeometrie;
class COffsetSet;

class CToolRoom {
public:
    CToolRoom();
    ~CToolRoom();
    CToolRoom(const CToolRoom&) = delete;
    CToolRoom& operator=(const CToolRoom&) = delete;

    // A wall of elements in order (copied flat): closed, the tool stays inside it (side 1) or
    // outside it (side -1); open (side 0), it only keeps off.
    void AddWall(const std::vector<CGeometrie*>& elems, int side, double keep);
    // The source profiles of the set: profile 0 with side first, the others (islands) with
    // the other side; open ones are kept off only.
    void AddSources(const COffsetSet& set, int first, double wallKeep, double islandKeep);
    // Every closed source profile of the set kept off from outside (the tool stays out of the
    // areas they bound); open ones are left out.
    void AddSourcesKeptOutside(const COffsetSet& set, double keep);
    bool Empty() const { return walls_.empty(); }
    void Clear();

    // The tool centre may stand at the point (XY).
    bool Holds(const CVector& p) const;
    // Every point of the move (XY) may take the tool centre.
    bool HoldsMove(CGeometrie& move) const;
    // Every contour element of the list.
    bool HoldsMoves(const CGraphicElemList& moves) const;

private:
    struct Wall;
    std::vector<std::unique_ptr<Wall>> walls_;
};

// The material over the tool's disc at P was taken off down to zAbove by the contour moves of
// the path (those at zAbove or lower): a plunge there goes down one level only.
bool Path_Disc_Cleared(const CGraphicElemList& path, const CVector& P, double radius, double zAbove);
