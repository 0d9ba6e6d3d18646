// The drilling phase of a hole machining as a post-processor asks for it, one phase at a
// time and optionally for one hole.
#pragma once

#include "base/wintypes.h"

class COneUsinage;
struct PP_Mivo_CYCLE_DRILL_PHASES_INFOS;

// Fills the record from phase `phase` of the machining's drilling cycle, its tool (as the
// document's tool list gives it for the definition) and hole `hole` of its record (an index
// beyond the positions means no hole: diameter and depth 0). 0 filled; 1 when the phase does
// not exist (also for an operation without a drilling cycle), the record untouched.
BYTE Get_Drill_Phase_Infos(PP_Mivo_CYCLE_DRILL_PHASES_INFOS* record, COneUsinage* operation, signed char phase,
                           unsigned int hole);
