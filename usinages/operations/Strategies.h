// The linking strategies of a machining definition: how the tool moves between two passes
// without cutting (short and long transitions) and, for turning, how it retracts between
// passes. A plain value record, written inside the "<machining_definition>" block.
#pragma once

#include "base/wintypes.h"
#include "expressions/FormulaValue.h"

class CArchive;

// One kind of transition.
struct CTransitionSettings {
    int altitude_type = 0;        // 0 current altitude, 1 approach altitude, 2 fixed, 3 relative lift
    CFormulaValue altitude_value; // the fixed altitude (type 2)
    CFormulaValue max_dist;       // short transitions only: their greatest length
    CFormulaValue up;             // the relative lift (type 3)
    CFormulaValue approach;       // rapid approach distance
    CFormulaValue liss_rad;       // connection smoothing radius
    int StopCoolant = 0;          // coolant suspended during the transition
};

class CStrategies {
public:
    enum { MODE_MILLING = 0, MODE_TURNING = 1, MODE_DRILLING = 2 };

    // Short: type 0, max_dist "50%", approach "2."; long: type 1, approach "2."; empty
    // altitudes and lifts; smoothing radii 0; retract angle "45", length "50%", radius "0".
    CStrategies();
    CStrategies(const CStrategies&) = default;
    // Copies every field, the mode included.
    CStrategies& operator=(const CStrategies&) = default;

    // Storing writes the whole "<strategies>" block. Loading reads the lines after the
    // opening line (already consumed by the caller) up to the first line that is none of
    // the block's, which it consumes.
    void Serialize(CArchive& ar);

    BYTE mode = MODE_MILLING;     // set at creation, never written
    CTransitionSettings short_transitions;
    CTransitionSettings long_transitions;
    CFormulaValue retract_angle;  // turning: degrees
    CFormulaValue retract_length; // turning: may end with "%" or a unit
    CFormulaValue retract_radius; // turning: greatest clearance radius
};
