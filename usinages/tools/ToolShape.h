// The drawn shape of a cutting tool: building its element trees and display list from the
// tool record, and drawing it in a view through GDI or OpenGL.
//
// The shape lives in the tool (shape_top, shape_side, shape_wire, gl_list); it is built on
// the first drawing and kept until Tool_Clear_Shape. Building never changes the tool record.
#pragma once

#include "geometry/Matrix44.h"
#include "geometry/Vector.h"

class CDC;
class CPen;
class CTool;

// The holder of the two GDI pens for tool outlines (the document).
class CToolPens {
public:
    virtual ~CToolPens();
    virtual CPen* GetFirstToolPen() = 0;
    virtual CPen* GetSecondToolPen() = 0;
};

// What the view and the document tell the tool drawing.
// The configured graphic library (1: OpenGL); GDI until set.
void Tool_SetGraphicLibrary(int library);
int Tool_GetGraphicLibrary();
// The current tool matrix: the callers set it to the tool's placement before they ask for
// an OpenGL drawing.
CMatrix44& Tool_CurrentMatrix();
// The document's copy of the active machine's mechanics: its type (2 lathe) and h_mini
// (on a lathe, the turret side). No machine: type 0.
void Tool_SetMachineMechanics(int machineType, double hMini);
// Whether the tool pictures are mirrored: a lathe (type 2) whose turret side h_mini is 1.
bool Tool_IsMirroredLathe();

// Rebuilds shape_top, shape_side, shape_wire and, where the kind of tool has one, gl_list.
void Tool_Build_Shape(CTool& tool);

// Draws the tool; placement maps the tool's own frame into the view. mode: 0 keeps the
// caller's pen, 1 second tool pen, 3 first tool pen, 4 second tool pen in XOR. OpenGL
// drawing follows the application's display mode (DISPLAY_OPENGL).
void Tool_Draw(CDC* dc, unsigned char mode, CMatrix44 placement, CTool& tool, CToolPens* pens);

// Which tree Tool_Draw draws for a placement, and with which matrix.
enum {
    TOOL_VIEW_TOP = 0,  // seen along its axis: shape_top
    TOOL_VIEW_SIDE = 1, // axis in the drawing plane, GDI: shape_side
    TOOL_VIEW_WIRE = 2, // shape_wire with the placement as given
};
int Tool_Drawing_Choice(const CTool& tool, const CMatrix44& placement, bool openGL, CMatrix44& matrix);

