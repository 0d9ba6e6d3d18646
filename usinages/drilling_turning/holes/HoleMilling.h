// Hole milling: the moves that machine one hole of a "Contournage" or "Chanfreinage" cycle with
// a milling cutter (plunge, lateral passes, exits and rise, phase after phase), the lead-in onto
// a pass and the helical sweep down a drawn side profile.
#pragma once

#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"
#include "tools/Cycles_percages.h"

class CTool;
class CCycles_percage_phases_mill;

// The moves of every milling phase of the cycle at one hole, appended to path. current: the
// tool over the hole centre on entry, the last point reached on return. partContour: 1 for the
// part-contour computation (the controller applies the tool radius). radial: the hole set's
// radial flag (the hole top is then the position's distance from the axis).
void Hole_Milling_Path(CCycles_percages& cycle, const CTool& tool, CGrElemTree& path, CVector& current,
                       BYTE partContour, BYTE radial, CPosition position);

// From the current point onto the pass start A: the compensation record once (kind 9 or 10,
// value the corrector, when the flag is clear), then a plain segment when A is within Rin, else
// a side step, a straight move and a tangent arc of radius Rin (entry type 0) or a half circle
// onto A (any other entry type).
void Hole_Milling_Lead_In(signed char kind, CVector& current, int passType, int entryType, BYTE& compensation,
                          int feedModulation, const CTool& tool, CGrElemTree& list, CVector A, double corrector,
                          double Rin, double d, double s, double cosPhi, double sinPhi, CVector C, double R);

// The helix that runs down the phase's swept profile about the hole axis at (X, Y), top the
// hole top: half turns down to the profile start, then one polyline. Nothing (the current point
// kept) when the profile gives nothing.
void Hole_Milling_Swept_Path(const CCycles_percage_phases_mill& phase, CGrElemTree& out, CVector& current,
                             BYTE positive, double X, double Y, double top, double bottomAllowance,
                             const CTool& tool);

// The ramp angle (degrees) of a plunge from its text: the tool's ramp angle for a text without
// a number, the value for degrees, else from the advance per turn of a helix of diameter Dh
// ("%" of the plunge distance Wd, "in" inches, a plain number in the drawing's unit).
double Hole_Milling_Plunge_Angle(const CString& text, const CTool& tool, double Dh, double Wd);
// The ramp angle (degrees) of a helical rise of the given radius from its text; 0 for a text
// without a number.
double Hole_Milling_Rise_Angle(const CString& text, double radius);

// The chord of a circle of radius r at sagitta h, divided by |cos a| unless a is a right angle.
double Chord_At_Depth(double r, double h, double a);
