// The ordering methods of the hole dialog on the working positions, as the positions stand
// (in the polar and spherical forms the first value is taken as X, the second as Y): nearest
// neighbour, rows along an angle, the rectangular spiral, the start at a given position and
// the optimal order of the tour optimiser. Each moves the position records, never their values
// (the optimal order rewrites the values of the records in tour order).
#pragma once

#include <functional>
#include <vector>

#include "tools/Cycles_percages.h"

typedef std::vector<CPosition*> CPositionOrder;

// Method 0's chain: from the first position, each next one the nearest in XY of the rest,
// ties broken by height, nearness to r, then the smaller Y at one X or the smaller X.
void Hole_ChainNearest(CPositionOrder& order, const CVector& r);
// The index of the highest position in Y, then the lowest in X, then the highest in Z.
size_t Hole_HighestFirst(const CPositionOrder& order);
// Method 2: rows along the angle (degrees) within the tolerance, visited from the highest,
// each entered at its end nearer to the last position; keepFirst starts at the first position.
void Hole_SortByAngle(CPositionOrder& order, double angle, double tolerance, bool keepFirst);
// Methods 3 and 4: the inward rectangular spiral from the highest-leftmost position.
void Hole_SpiralIn(CPositionOrder& order, double tolerance);
// The first position equal to p begins the order, followed by those after it, then by those
// before it from the nearest back to the first. False when none is equal.
bool Hole_StartAt(CPositionOrder& order, const CPosition& p);
// Methods 5 and 6: the tour optimiser within the limit (seconds, measured from start, a
// clock value in milliseconds), cut open at the first position (autoFirst false) or at the
// highest Y then smaller X. progress gets "" (the start) and "0%" to "90%" in the steps; nothing
// happens (false) below three positions or a limit below one second.
bool Hole_SortOptimal(CPositionOrder& order, double limit, long start, bool autoFirst,
                      const std::function<void(const char* step)>& progress);
