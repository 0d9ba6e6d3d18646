// The working context of one tool-path computation: the offset profile set and the ready
// numbers that the operation, its machining definition, its milling cycle page, its tool and
// its linking strategies give (top and depth, Z levels, feeds, approach, retract, entry and
// exit points, transition settings), and the strategy dispatcher that computes the path.
#pragma once

#include <functional>
#include <vector>

#include "base/CObject.h"
#include "expressions/FormulaValue.h"
#include "geometry/Vector.h"
#include "milling/OffsetSet.h"

class CCycles_fraisage;
class CDefUsi;
class CGoto_type;
class COneUsinage;
class CTool;

// Corner-angle limit that lets every corner pass (2 pi + 1).
constexpr double PATH_NO_CORNER_LIMIT = 7.283185307179586;

// The feeds of a path computation, by index: 0 "Rapide", 1 "Travail", 2 "Approche",
// 3 "Retraction", 4 "Plongée", 5 "Remontée", 6 "Prise de passe", 7 "Sur les bords",
// 8 "Dernière passe".
constexpr int PATH_FEED_COUNT = 9;

// Altitude types of the transitions.
enum {
    ALTITUDE_CURRENT = 0,   // "Altitude Courante"
    ALTITUDE_APPROACH = 1,  // "Altitude d'approche"
    ALTITUDE_FIXED = 2,     // "Altitude fixée"
    ALTITUDE_LIFT = 3,      // "Remontée relative"
};

// The approach moves of a path's opening (move type 3, 4 or 17; the first is the approach
// move) in the operation's own tree, which the strategies move onto their first point.
struct CApproachMoves {
    std::vector<CGoto_type*> moves;
    CGrElemTree* tree = nullptr;
    // Every approach move ends above (x, y), each at its own height: a later one would
    // otherwise take the tool back to where the opening first aimed.
    void MoveAbove(double x, double y) const;
};

// Where the chaining of offset loops into paths stands between its steps.
struct CLoopTraversal {
    int loop = -1;               // the loop where the next step starts
    int element = 0;             // its element (index within the loop) holding the point
    CVector point{0, 0, 0};      // where the next step starts
    CVector pathStart{0, 0, 0};  // start point of the current path
    int depth = 0;               // loops entered through crossings and not yet left
    int lastLoop = -1;           // the loop travelled last
    bool firstPathOffStart = false;  // the first path does not begin at the start point
};

class CPathContext : public CObject {
public:
    // The empty form of the lathe path: counters and pointers 0, no tool, no operation, no
    // levels; InitTurning fills it.
    CPathContext();
    // The context of a milling computation of the operation with its definition; approach is
    // the cycle's plunge point (X, Y, Z) as the page holds it, d and z the operation's depth
    // and Z references.
    CPathContext(COneUsinage* operation, CDefUsi* definition, CVector approach, double d, double z);
    // Deletes every profile and its elements.
    ~CPathContext() override;
    CPathContext(const CPathContext&) = delete;
    CPathContext& operator=(const CPathContext&) = delete;

    // Fills the context for the turning cycle page of the definition.
    void InitTurning(COneUsinage* operation, CDefUsi* definition);

    COffsetSet profileSet;
    int levelCount = 0;
    CTool* tool = nullptr;                       // the document's copy, not owned
    double sideStep = 0.0;                       // between neighbouring passes
    double sideAllowance = 0.0;                  // the cycle's OFFSET
    double islandAllowance = 0.0;                // the cycle's OFFSET2
    double topZ = 0.0;                           // height of the first cut
    double depth = 0.0;                          // |D|
    std::vector<double> zLevels;                 // levelCount levels, first machined first
    double maxCornerAngle = PATH_NO_CORNER_LIMIT;
    double feeds[PATH_FEED_COUNT] = {};
    CVector approachPoint{0, 0, 0};
    CVector retractPoint{0, 0, 0};
    CVector entryPoint{0, 0, 0};
    CVector exitPoint{0, 0, 0};
    COneUsinage* operation = nullptr;            // not owned
    int passFlag = 0;                            // the island-loop walk's and clean-up's
    BYTE shortAltitudeType = 0;
    BYTE longAltitudeType = 0;
    double shortMaxDistance = 0.0;               // longest short transition (XY)
    double shortAltitude = 0.0;
    double longAltitude = 0.0;
    double shortApproach = 0.0;                  // "Distance d'approche rapide"
    double longApproach = 0.0;
    double shortLift = 0.0;                      // relative lift
    double longLift = 0.0;
    int longStopCoolant = 0;                     // "Suspendre Arrosage"
    int shortStopCoolant = 0;
    double smoothingRadius = 0.0;
    int contourCount = 0;                        // lateral passes, 100 for 0
    CFormulaValue overlap;                       // the cycle's OVERLAP text
    CCycles_fraisage* cycle = nullptr;           // not owned
    double currentZ = 0.0;                       // working height of the strategies
    CLoopTraversal traversal;                    // the loop chaining's state
    // Set by a strategy while it links passes of one level: whether the straight move from A
    // to B at the level would leave the region already cleared (transitions then lift).
    std::function<bool(const CVector&, const CVector&)> linkLeavesCleared;
    // False for the strategies that leave material at a level by design (island contouring's
    // far corners): transitions then descend only to the approach distance above the stock.
    bool levelsClearWhole = true;
    // Half the width of the band that the transitions keep clear of the other machinings
    // (Path_Link_Clearance): 0, the link line alone, but for the facet sweep, whose tool
    // passes over the model it machines.
    double linkHalfWidth = 0.0;
    // The user was told once in this computation that the fixed plunge point (or the fixed
    // retract point) lies where the tool must not go.
    bool plungeRefusalShown = false;
    bool retractRefusalShown = false;

private:
    // The Z levels of a milling computation (z and d after the swept profile replaced them).
    void ComputeLevels(double z, double d);
};

// The operation has a swept profile (a swept section that is not empty).
bool Path_HasSweptProfile(const COneUsinage* operation);

// Sets all three positions of a move; its type unless type is -1, its feed unless speed is
// -2.0.
void Goto_Set_Position(CGoto_type* move, double x, double y, double z, double speed, int type);
// Removes every later entry equal to an earlier one; true when anything was removed.
bool List_Remove_Repeated_Values(std::vector<int>& list);

// Opens the operation's path into its element tree and computes its passes into the path list
// by the cycle page's strategy; profileSlot is the operation's slot for the reference path of
// cutter compensation (made by the strategy that fills it). 1 when a strategy ran, 0 when it
// declined or the index has no strategy.
BYTE Compute_Strategy_Path(CGrElemTree* path, CPathContext& context, CGrElemTree* tree,
                           CGrElemTree** profileSlot);
