// Cutting tools: the tool record `CTool` with its cutting conditions `CCutConditions`, the
// names of the tool types, the one-line description, and the geometry that the tool-path
// code asks of a tool (cutting diameter, effective diameter at a depth, tip position for a
// width, corner radius, growth by an allowance).
//
// Lengths are in the tool unit, angles in degrees. Every numeric setting is a formula value:
// the services read its evaluated double.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"
#include "expressions/FormulaValue.h"
#include "geometry/GrElemTree.h"

class CArchive;
class CWnd;

// Families.
enum {
    TOOL_FAMILY_DRILL = 0, // drilling tools
    TOOL_FAMILY_MILL = 1,  // milling cutters
    TOOL_FAMILY_TURN = 2,  // turning tools
};

constexpr int TOOL_FEED_COUNT = 10;

// Feed indexes.
enum {
    FEED_RAPID = 0,      // "Rapide"
    FEED_WORK = 1,       // "Travail": the base of "auto" and of percentages
    FEED_APPROACH = 2,   // "Approche"
    FEED_RETRACT = 3,    // "Retraction"
    FEED_PLUNGE = 4,     // "Plongée"
    FEED_RISE = 5,       // "Remontée"
    FEED_STEPOVER = 6,   // "Prise de passe"
    FEED_EDGES = 7,      // "Sur les bords"
    FEED_LASTPASS = 8,   // "Dernière passe"
    FEED_HIDDEN = 9,
};

// Coolant bits (0: "Sans").
enum {
    COOLANT_LATERAL = 1, // "Lateral"
    COOLANT_CENTRE = 2,  // "Centre"
    COOLANT_AIR = 4,     // "Air"
    COOLANT_SUCTION = 8, // "Aspiration"
};

class CTool;

class CCutConditions {
public:
    // feeds "0", "auto", "100%", "100%", "100%", "0", "100%" x 4; cut_speed "20"; spindle
    // "1000"; toothfeed 0.1; feed_calc 0; DSD 1; DLD "50%"; z_angle 20; coolant, speed_calc
    // and units 0; sens 1; evaluated feeds 0.
    CCutConditions();

    // Copies every field from source (texts, values and the evaluated feeds).
    void Copy(const CCutConditions& source);

    // The value of a feed text: lower-cased; "auto" in it stands for the evaluated work feed;
    // "N%" is N hundredths of the evaluated work feed; any other text its evaluated value.
    // With a dialog, an evaluation error is shown on the control (beep, selection).
    // False when the text does not evaluate (value: what the evaluation left).
    bool FeedValue(const CFormulaValue& feed, double& value, CWnd* dialog = nullptr,
                   int controlId = -1) const;
    // The work feed computed for the tool (none: a tool of one tooth) from the spindle speed
    // (or the cutting speed of a turning tool), the feed per tooth and the teeth, by the
    // feed units; a tap's feed is its pitch.
    double ComputedFeed(const CTool* tool) const;
    // The evaluated feeds as the cutting-conditions page makes them from their texts, for
    // conditions never evaluated (a work feed of 0): the computed feed, the work feed ("auto"
    // the computed one), the others from their texts. True when the work feed is above 0.
    bool EvaluateFeeds(const CTool* tool);

    // Storing writes the "<cut_conditions>" block; loading reads the lines after its
    // opening line up to the first line that is none of the block's, which it consumes.
    void Serialize(CArchive& ar);

    CFormulaValue feeds[TOOL_FEED_COUNT];
    CFormulaValue cut_speed;  // cutting speed (m/min)
    CFormulaValue spindle;    // spindle speed (rev/min)
    CFormulaValue toothfeed;  // feed per tooth (per revolution for turning tools)
    CFormulaValue feed_calc;  // the computed work feed
    CFormulaValue DSD;        // standard depth of cut
    CFormulaValue DLD;        // standard width of cut, may end in "%"
    int coolant;              // COOLANT_* bits
    int speed_calc;           // 0 spindle speed given, 1 cutting speed given
    int units;                // feed unit: 0 per minute, 1 per revolution
    CFormulaValue z_angle;    // plunge angle of ramp and helical plunges
    int sens;                 // 0 anticlockwise, 1 clockwise
    double feed_values[TOOL_FEED_COUNT]; // evaluated feeds, not stored
};

// Coolant, rotation and feed units equal; DLD, toothfeed and DSD texts identical; the cutting
// speeds (a's speed mode 1) or else the spindle speeds within 0.0005; the texts of feeds 0 to
// 8 identical.
bool CutConditions_Equal(const CCutConditions& a, const CCutConditions& b);

class CTool {
public:
    // Every number 0 but teeth_nb 1, empty texts, default cutting conditions, no shape.
    CTool();
    // Clears the shape first.
    ~CTool();
    // Tools are copied with Tool_Copy, which never copies the shape.
    CTool(const CTool&) = delete;
    CTool& operator=(const CTool&) = delete;

    // Twice `diameter` for a turning tool (its nose radius), else `diameter`.
    double GetDiameter() const;
    // Milling cutters: end_length for types 3 and 4, half the diameter for type 2; else 0.
    double GetCornerRadius() const;

    CFormulaValue cor_length;    // length corrector (H)
    CFormulaValue cor_radius;    // radius corrector (D)
    CFormulaValue cor_radius2;   // second corrector (grooving tools)
    CString description;
    CFormulaValue poc_num;       // tool number T
    CFormulaValue diameter;      // cutting diameter; nose radius of a turning tool
    int Family;                  // TOOL_FAMILY_*
    int type;
    int orient_type;             // turning tools: orientation 0 to 8
    int br_fixe;                 // drilling: fixed spindle; turning: symmetric tool
    CFormulaValue orient_angle;  // boring bar: orientation angle; turning: insert thickness
    CFormulaValue retract_value; // boring bar: side retraction; turning: holder inclination
    CFormulaValue end_angle;     // point angle, conical side angle, insert clearance angle
    CFormulaValue end_length;    // pilot diameter, pitch, corner radius, neck diameter, insert angle
    CFormulaValue cut_length;    // cutting length; centre drill: pilot length
    CFormulaValue length;        // overall protruding length
    CFormulaValue teeth_nb;
    CString support;             // tool holder description
    CCutConditions cut_conditions;
    // The drawn shape, owned by the tool; empty until the tool is drawn.
    CGrElemTree shape_top;
    CGrElemTree shape_side;
    CGrElemTree shape_wire;
    unsigned int gl_list;        // OpenGL display list of the shape, 0 when none
};

// The application's units (0 millimetre, 1 inch): the unit of tool values and the drawing
// unit. The application sets them from its configuration; both start as millimetres.
void Tool_SetUnits(int toolUnits, int drawingUnits);
int Tool_GetToolUnits();
int Tool_GetDrawingUnits();
// "%9.4f" when the drawing unit is the inch, else "%9.3f".
CString Tool_GetCoordFormat();

// The type's name into out; a family or type outside the tables leaves out unchanged.
void Tool_Type_Name(CString& out, const CTool& tool);
// "<type> P<T> <description> D<diameter> L<length>" (" R" for a turning tool);
// "Outil non defini" for none.
CString Tool_Description(const CTool* tool);

// Cutting diameter at a depth above the tip; none: the nominal diameter.
double Tool_Effective_Diameter(const CTool& tool, const double* depth);
// Signed tip position at which the tool cuts a groove of the given width, limited below
// by floor (-999999999999 for no limit).
double Tool_Height_At_Diameter(double width, double floor, const CTool& tool);
// Grows (delta > 0) or shrinks the tool's dimensions.
void Tool_Offset_Dimensions(double delta, CTool& tool);
// Adds an allowance a to the tool: the dimensions as Tool_Offset_Dimensions, and a drilling
// tool's diameter grown by a once more (not below 0).
void Tool_Add_Allowance(CTool& tool, double a);

// Every parameter field to its default.
void ToolParams_Reset(CTool& tool);
// Every parameter field of source into destination (not the conditions, not the shape).
void ToolParams_Copy(const CTool& source, CTool& destination);
// The identity of a tool in the tool lists (the cutting conditions are not compared).
bool ToolParams_Equal(const CTool& a, const CTool& b);
// The tool can machine in place of the wanted one: the same family, type, diameter and tip
// (point angle, pilot, corner radius, orientation, where they apply), cutting length and
// length at least the wanted ones. Descriptions, pockets and conditions do not matter.
bool Tool_SameCutter(const CTool& tool, const CTool& wanted);
// Cutting conditions and parameters, then the destination's shape cleared.
CTool& Tool_Copy(const CTool& source, CTool& destination);
bool Tool_Equal(const CTool& a, const CTool& b);
// Deletes the shape's elements and its display list.
void Tool_Clear_Shape(CTool& tool);

// Parameters, by the id of the control that edits them on the tool parameters page.
enum {
    TOOLPARAM_CUT_LENGTH = 1041,
    TOOLPARAM_LENGTH = 1044,
    TOOLPARAM_COR_RADIUS2 = 1049,
    TOOLPARAM_TEETH_NB = 1050,
    TOOLPARAM_ORIENT_ANGLE = 1188,
    TOOLPARAM_RETRACT_VALUE = 1189,
    TOOLPARAM_END_ANGLE = 1290,
    TOOLPARAM_END_LENGTH = 1317,
    TOOLPARAM_TURNING = 1553,
    TOOLPARAM_BR_FIXE = 1645,
};
// Whether the parameter applies to the tool's family and type; false for any other id.
bool ToolParam_Applies(int param, const CTool& tool);

// The checks a tool passes before a tool page accepts it. Corrects what it may (centre
// drill pilot, point angle of drilling tools of type 2 on, cutting length longer than the
// tool); refuses, with a message, a torus cutter whose corner radius exceeds half its
// diameter (string 68) and an incomplete tool (string 51, followed by the missing fields).
bool Tool_Validate(CTool& tool);
// The names of the fields an incomplete tool lacks, comma-separated; empty for a complete tool.
CString Tool_Missing_Fields(const CTool& tool);

// String ids of this module's texts.
enum {
    IDS_TOOL_INCOMPLETE = 51,
    IDS_TOOL_TORUS_RADIUS = 68,
    IDS_TOOL_TYPE_FIRST = 4900,
};
// Registers the tool texts in the program's string table (done on first use as well).
void Tool_RegisterStrings();
