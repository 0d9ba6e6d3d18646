// "VCarve": the region between each closed outer profile and its islands engraved along its
// medial axis, the cutter sinking at every point until its profile is as wide as the region
// there (twice the clearance), slice after slice for the operation's Z levels.
#pragma once

#include <vector>

#include "base/wintypes.h"
#include "geometry/ElemJoin.h"
#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CPathContext;

// Appends the carving moves and the closing records to path. openWall: the dispatcher's
// type-127 flag; position: where the opening left the tool.
void Strategy_VCarve(CPathContext& context, CGrElemTree& path, BYTE openWall, CVector position);

// The pieces of one medial point list (points at their carving heights): the runs that stay
// below the surface (Z under 0.0005), in order, each of at least two points.
std::vector<std::vector<CVector>> VCarve_Cut_Pieces(const std::vector<CVector>& points);
