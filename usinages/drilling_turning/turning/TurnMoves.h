// The moves that take a turning tool out of the material, onto the retract points, onto the
// approach points and across gaps of a finishing pass, without cutting into the part.
#pragma once

#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CGeometrie;
class CProfile;
class CStrategies;
class CTool;

// The retract of a turning cycle: two points, each with its kind (0 absolute, 1 box corner,
// 2 across the last move's end direction, 3 radial, 4 axial, 5 given by the caller), its value
// (a distance for kinds 1 to 4) and its move order (0 radial first, 1 axial first, 2 straight,
// 3 automatic).
struct TurnRetract {
    int kinds[2] = {0, 0};
    double values[2] = {0, 0};
    CVector points[2];
    int orders[2] = {2, 2};
};

// The technology of the moves appended: compensation mode (the cycle's CORRECTOR), side kind
// (9 or 10) and corrector number; vector record mode and switch.
struct TurnCompensation {
    int mode = 0;
    int kind = 10;
    double corrector = 0;
    int vectorMode = 0;
    int vectorSwitch = 1;
};

// The end of the last move of the path and its end direction; false without a move.
bool Turn_Last_Move(const CGrElemTree& path, CVector* end, CVector* direction);

// The two retract points in place (kinds 0 and 5 keep the point in the slot; 5 takes the given
// point when one is passed). lastEnd and lastDir receive the end of the last move and its end
// direction. reference gives the box of kind 1.
void Turn_Retract_Points(const CGrElemTree& path, CVector* lastEnd, CVector* lastDir, const CVector* given,
                         const int kinds[2], CVector points[2], const double values[2], int side, int direction,
                         CProfile* reference);

// Appends the retract moves after the last move of the list: the retract feed, then for each
// point the moves of its order; order 3 tries a straight move, then radial first, then axial
// first, each refused when it hits another operation or crosses the reference profile, and
// falls back on a link at a safe level beyond the reference box (d the tool diameter).
void Turn_Add_Retract(CGrElemTree& path, const TurnRetract& retract, int side, int direction,
                      const double feeds[10], const CStrategies& strategies, const CTool& tool, CProfile* reference,
                      const TurnCompensation& comp, double toolDiameter);

// The retract move of a stroke from *current: the initial direction turned by k x angle
// (counter-clockwise unless downward), k = 1, 1.5, 2... until the move of the retract length
// crosses no profile element; at most one full turn (one try with an angle of 0), after which
// no move is appended. Cancels the compensation (compMode >= 1) and sets the feed first.
// nextStart: the next stroke's start moved radially by the move's rise, clamped to the new
// current point. Returns whether a move was appended.
// With a finished part and a clearance, a direction whose move comes nearer the part than the
// clearance is refused too (a move that starts on the nose centre's path and runs into it
// crosses nothing).
bool Turn_Angled_Retract(CVector* current, const CVector* nextStrokeStart, CVector* nextStart, int downward,
                         double angle, double length, double feed, int compMode, CGrElemTree& path, int keepDirection,
                         CProfile* profile, CVector initialDirection, const CGraphicElemList* part = nullptr,
                         double clearance = 0);

// A link from P to Q around the box of P, Q and the chain: axial to the box's minimum x (when
// P lies below it), radial to Q.y, then to Q, each with its feed; compensation cancelled and
// set again, the vector record closed.
void Turn_Link_Around_Box(CVector P, CVector Q, const double feeds[3], const CGraphicElemList* chain, int compMode,
                          int compKind, double corrector, int vectorMode, int vectorSwitch, CGrElemTree& path);

// Replaces each move of the list that hits another operation or crosses the profile (or the
// second profile) by two axis-parallel moves (radial first when radialFirst and the ends differ
// in y; the other order on a hit), and when both fail by a detour beyond the box of the move
// and the profile at d (at least 0.5) off it. Moves shorter than the point tolerance go.
void Turn_Safe_Approach(CGeometrie* previous, CGrElemTree& moves, CProfile& profile, CProfile* second, int side,
                        double d, bool radialFirst = false);

// Lengthens the element at its start (end 0) or end (1) by the tool's diameter when the
// lengthened element does not cross the profile; otherwise it stays. Returns whether it did.
bool Elem_Extend_If_Free(const CTool& tool, CGeometrie& element, int end, CProfile& profile);

// Whether a point of the segment past its start comes nearer the part than the clearance.
bool Turn_Move_Too_Near(const CVector& a, const CVector& b, const CGraphicElemList* part, double clearance);

// Whether the segment crosses the profile (the turning paths' crossing test).
bool Turn_Move_Crosses(const CVector& a, const CVector& b, const CGraphicElemList* profile);
