// The main window's command table: by command id, the handler and its update request; by
// completion routine, the coordinate-entry field set that its command uses. The frame fills
// its own commands; the owners of the other commands and routines add theirs. A command
// without a handler is grayed by its update request; a routine that is not in the table
// selects the entry-less field set.
#pragma once

#include <functional>

#include "base/wintypes.h"

class CCmdUI;

// A completion routine: called with the pick mode's completion argument; its answer tells
// whether the interrupting command is dropped (true) or goes on.
typedef bool (*CommandCallback)(DWORD argument);

// The kind of a completion routine: which of the coordinate-entry bar's seven drawing-command
// objects it uses. The two steps of the dimension command ("Création de cote", 30127) use the
// entry-less object, begun with 1 first; the keys of the view go to the bar while they run.
enum class CoordFieldSet { None, Length, Segment, ThreePoints, Centre, Spline, Point, Dimension };

// What the point pick recognises of the running command by its completion routine.
enum class RoutineKind {
    Other,
    Segment,            // SegmentDone
    Arc3Points,         // Arc3PointsDone
    ArcCentreStartEnd,  // ArcCentreStartEndDone
    Circle3Points,      // Circle3PointsDone
    CircleCentrePoint,  // CircleCentrePointDone
    Spline,             // SplineByPointsDone
    CreateDimension,    // CreateDimensionDone
    DimensionMove,      // DimensionMoveDone
    SetLengthEnd,       // SetLengthEndDone
    BisectorEnd,        // BisectorEndDone
    TransformPoint,     // the transformation dialogs' point step
    EngravingPosition,  // the text-engraving dialog's position pick
    GearPosition,       // the gear page's position pick
};

struct CFrameCommand {
    UINT first = 0;
    UINT last = 0;
    std::function<void(UINT id)> run;
    // None: enabled.
    std::function<void(CCmdUI* ui)> update;
};

// Adds (or replaces) the handler of the ids first..last.
void FrameCommands_Register(UINT first, UINT last, std::function<void(UINT id)> run,
                            std::function<void(CCmdUI* ui)> update = nullptr);
void FrameCommands_Unregister(UINT first, UINT last);
const CFrameCommand* FrameCommands_Find(UINT id);

// With a name, the routine can also be found by it (the starters' table names its routines).
void FrameCommands_RegisterRoutine(CommandCallback routine, CoordFieldSet set,
                                   RoutineKind kind = RoutineKind::Other, const char* name = nullptr);
// The routine registered under the name, none without one.
CommandCallback FrameCommands_RoutineNamed(const char* name);
CoordFieldSet FrameCommands_FieldSetOf(CommandCallback routine);
// Other for a routine that is not in the table.
RoutineKind FrameCommands_KindOf(CommandCallback routine);
// The routine last registered under the kind, none without one.
CommandCallback FrameCommands_RoutineOf(RoutineKind kind);
