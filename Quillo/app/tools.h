// The mouse tools: the tool modes that the geometry commands start, the inner modes of a
// placement or a drag, the placement record, the solve mode switches, and the handlers the
// view hands its mouse and key events to (centred pixels).
#pragma once

#include <cstdint>

#include "Quillo/sketch.h"

// Tool modes.
constexpr int TOOL_IDLE = 0x0000;
constexpr int MODE_NONE = TOOL_IDLE;
constexpr int MODE_PLACE_POINT = 0x0010;
constexpr int MODE_PLACE_ARC_3PT = 0x0011;
constexpr int MODE_PLACE_SPLINE = 0x0012;
constexpr int MODE_DRAG_ARC = 0x0013;
constexpr int MODE_PLACE_ARC_CENTRE = 0x0014;
constexpr int MODE_PLACE_FILLET = 0x0015;
constexpr int MODE_DRAG_CENTRE = 0x0016;
constexpr int MODE_PLACE_LINE = 0x0020;
constexpr int MODE_PLACE_RADIUS = 0x0030;
constexpr int MODE_DRAG_LABEL = 0x0040;
constexpr int MODE_DYNAMIC_EDIT = 0x0050;
constexpr int TOOL_POINT = 0x4000;
constexpr int TOOL_LINE = 0x4001;
constexpr int TOOL_SEGMENT = 0x4002;
constexpr int TOOL_CIRCLE = 0x4003;
constexpr int TOOL_SPLINE = 0x4005;
constexpr int TOOL_TOGGLE_CONSTRUCTION = 0x4008;
constexpr int TOOL_CONSTRUCTION_CIRCLE = 0x4009;
constexpr int TOOL_CONCENTRIC_CIRCLE = 0x4010;
constexpr int TOOL_ARC_3PT = 0x4011;
constexpr int TOOL_ARC_CENTRE = 0x4012;
constexpr int TOOL_CONCENTRIC_ARC = 0x4013;
constexpr int TOOL_FILLET = 0x4014;
constexpr int TOOL_ENTITY_INFO = 0x4015;
constexpr int TOOL_EXTEND = 0x4016;
constexpr int TOOL_MIRROR = 0x4017;

// Solve commands.
constexpr int SOLVE_CMD_AUTO = 0x6010;
constexpr int SOLVE_CMD_MANUAL = 0x6011;
constexpr int SOLVE_CMD_NOW = 0x6012;

// The tool's state.
extern int mode;
extern int lastTool;
extern int buttonDrag;
extern int pendingMode;
// Set by drags and the mirror: the next paint solves (in SOLVE_AUTO) and clears it.
extern int solvePending;

// The placement record, cleared as a whole by the cancel and when an object is finished.
struct ToolPlacement {
    hPoint movingPoint = 0;
    hParam radiusParam = 0;
    hLine lineId = 0;
    hEntity currentEntity = 0;
    int fixedIndex = 0;
    double anchorX = 0, anchorY = 0;
    hConstraint dragLabel = 0;   // the constraint whose label is dragged
};
extern ToolPlacement placement;

// The guide line of the rubber band's snap (centred pixels), shown while guideShown is set.
extern int guideShown;
extern int guideLine[4];

void StartTool(int code);
void DropTool();
void ToolButtonDown(int px, int py);
void ToolMouseMove(int px, int py, bool buttonHeld);
void ToolButtonUp(int px, int py);
void ToolRightButton(int px, int py);
void ToolDoubleClick(int px, int py);
void ToolKey(int key);
// The prompt of the current mode; "???" (and back to idle) for an unknown mode.
const char* GetToolPrompt();
// Puts the point at the cursor with an automatic constraint to the hover item; 1 when a
// constraint was made.
int PlacePoint(hPoint point, int px, int py);
// Snaps (x1, y1) to the horizontal (2), the vertical (1) or a diagonal (0) through (x0, y0).
int SnapRubberBand(int noDiagonal, int x0, int y0, int* x1, int* y1);
inline int SnapToAnchor(int noDiagonal, int x0, int y0, int* x1, int* y1)
{
    return SnapRubberBand(noDiagonal, x0, y0, x1, y1);
}
void DragPointFree(hPoint point, double x, double y);
void SetSolveMode(int code);
// SEL_CANCEL_TOOL and SEL_DYNAMIC_EDIT of SelectionCommand.
void ToolSelectionCommand(int code);
// Hides the inconsistent-constraints list, says " Pas encore résolu." and clears the solver's
// marks of free parameters.
void MarkUnsolved();
// Installs the handlers into the view's hooks (the program at start-up, the tests).
void InstallSketchTools();
// Whether Shift is held (the platform's key state; tests replace it).
using ShiftStateHook = bool (*)();
void SetShiftStateHook(ShiftStateHook hook);
bool IsShiftHeld();
