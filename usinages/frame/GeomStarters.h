// The geometry command starters: one table row per command that works through a pick mode
// (its pick mode, flags, counts, prompts, completion routine and coordinate-entry field set),
// the common sequence that runs a row, and the values that a starter hands to its completion
// routine (the transformation kind byte). A row whose routine is not registered yet is grayed.
#pragma once

#include <vector>

#include "base/wintypes.h"
#include "frame/FrameCommands.h"

// Remarks of a row: the steps that differ from the common sequence.
enum : DWORD {
    STARTER_KEEP_TOOL = 0x1,        // no tool deleted and no item checked (30023, 30712)
    STARTER_ARGUMENT = 0x2,         // the completion argument is the row's value, set after registering
    STARTER_KIND_BYTE = 0x4,        // the transformation kind byte is set to the row's value first
    STARTER_CLEAR_UNDO = 0x8,       // the geometry undo steps are dropped after registering
    STARTER_CROSSINGS = 0x10,       // the point pick's option 29033 from its first move
    STARTER_SEGMENT_CHAIN = 0x20,   // the argument is the segment-chain record, kind byte 7
    STARTER_CONNECTED = 0x40,       // 30133: checks 30099, continues the last segment
    STARTER_REGISTER_FIRST = 0x80,  // the routine is registered before the pick mode is made
    STARTER_REFRESH_LOCKS = 0x100,  // the centre field set refreshes its locks after registering
};

struct CGeomStarter {
    UINT id;
    const char* menuText;   // UTF-8, empty for a toolbar-only command
    const char* handler;    // the frame's handler, for the record
    bool pointPick;         // CPickPoint, else CPickElem
    DWORD flags;
    UINT minCount;
    UINT maxCount;          // UINT(-1): unbounded
    WORD prompts[5];
    const char* routine;    // name of the completion routine
    CoordFieldSet fieldSet;
    DWORD remarks;
    DWORD value;            // the completion argument or the kind byte
};

// Every row, in the order of the menus.
const std::vector<CGeomStarter>& GeomStarters();
// The row of a command (30712 shares the row of 30023), none for another id.
const CGeomStarter* GeomStarter_Find(UINT id);

// Gives the rows naming the routine their completion; registers it in the routine table with
// the rows' field set. Their commands are enabled from then on.
void GeomStarters_SetRoutine(const char* name, CommandCallback routine, RoutineKind kind = RoutineKind::Other);

// The transformation kind shared by the six transformation starters and their routines:
// 0 translation, 1 rotation, 2 scale, 3 symmetry, 4 pattern, 5 copy or move to a work plane.
BYTE& TransformKind();

// The object handed to a completion routine: the current pick's, or while a cancelled pick's
// routine runs, the one that pick held. None otherwise.
void* CompletionObject();
