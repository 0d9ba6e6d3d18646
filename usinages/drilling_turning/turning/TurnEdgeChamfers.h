// Edge chamfers: one straight move in and out at every sharp edge of a stretch of a turning
// profile, the moves joined by collision-free links.
#pragma once

#include <functional>

#include "base/wintypes.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"

class CProfile;
class CStrategies;
class CTool;

struct TurnEdgeChamferArgs {
    CGrElemTree* path = nullptr;
    CProfile* profile = nullptr;  // cut to the stretch
    const CTool* tool = nullptr;
    const CStrategies* strategies = nullptr;
    int side = 0;
    int direction = 0;
    BYTE keep = 1;            // the start points' keep flag
    CVector edges[2];         // the insert's edge pair
    double outerLength = 0;   // L2: the first approach distance
    double innerLength = 0;   // L1: OFFSETX
    CMatrix44 placement;
    CVector picked[2];        // in the operation's drawing frame (record form)
    double feedIn = 0, feedOut = 0, rapid = 0;
    // The start points (approach and retract) computed from the path, with their kinds.
    signed char kinds[2] = {0, 0};
    double distances[2] = {0, 0};
    BYTE angleCode = 0;
    CVector startPoints[2];
    // Whether a chamfer move (from, to) keeps the tool off the part; a move it refuses is left
    // out, and counted in skipped. Null: every move is kept.
    std::function<bool(const CVector& from, const CVector& to)> clear;
    int skipped = 0;
};

void Turn_Edge_Chamfers(TurnEdgeChamferArgs& args);

// The machined stretch of a turning profile: between its ends (the first element's start and
// the last one's end, taken in the side's order) or the picked points (record form, placed by
// the matrix) that lie on it, in the profile's order. False when nothing is left.
bool Turn_Cut_To_Picked(CProfile& profile, int side, const CVector picked[2], const CMatrix44& placement);
