// Whether the machinings of a hole set bring its holes to their diameter: a drill, a reamer or
// a tap makes its own diameter, so a hole that only tools smaller than it drill comes out too
// small (a D12 drill in a D50 hole). A pre-drill is fine when another machining of the set
// finishes the hole: a tool of the hole's size, or a cycle that reaches any size (boring bar,
// thread or hole milling, chamfering, a user cycle).
#pragma once

#include <vector>

#include "base/CString.h"

class CDefUsi;
class CPercage_dialog;

struct HoleMachiningTool {
    int cycleType = 0;        // the drilling cycle's type (CCycles_percages)
    double toolDiameter = 0;  // the tool's cutting diameter
    CString tool;             // its description, for the message
};

struct HoleLeftSmall {
    double hole = 0;          // the hole's diameter
    double tool = 0;          // the largest tool that drills it
    CString toolText;
};

// The distinct hole diameters (above 0.0005) that no machining brings to size, when at least
// one machining drills them; each with the largest tool that drills it.
std::vector<HoleLeftSmall> Hole_LeftSmall(const std::vector<double>& holes, const std::vector<HoleMachiningTool>& machinings);
// The same for a hole record's positions and the definitions of its machinings.
std::vector<HoleLeftSmall> Hole_LeftSmall(const CPercage_dialog& record, const std::vector<CDefUsi*>& definitions);
// One line a diameter: "Attention: les trous de diamètre D50 ne sont percés qu'au diamètre D12
// (Foret HSS-Co D12): aucun usinage ne les amène à leur diamètre.".
CString Hole_LeftSmallText(const std::vector<HoleLeftSmall>& holes);
