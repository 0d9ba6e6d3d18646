// Outlines computed from a shape page: involute spur gears (external and internal), roller-
// chain sprockets and rectangles laid on, or wrapped onto, a cylinder. Each builder appends
// its outline to a list that is empty on entry; an empty addition means that nothing could be
// built. Lengths in millimetres, angles in radians.
#pragma once

#include "base/wintypes.h"

class CGeometrie;
class CGrElemTree;

// The element mirrored about the X axis and reversed (a new element, also stored in *result
// when given): a segment and an arc run back over their mirror image; other elements are
// plain copies.
CGeometrie* Mirror_Element_X(CGeometrie& source, CGeometrie** result = nullptr);

// The involute flank of the tooth centred on +X, on its Y > 0 side, from the start diameter
// ds (root side) to the end diameter de, fitted with arcs and segments within 0.005 and
// appended to the list: z teeth, module m, pressure angle alpha, profile shift x, thickness
// allowance s. The number of points sampled (100), or 0 when nothing was made.
int Gear_Involute_Flank(double z, double m, double de, double ds, double alpha, double x, double s,
                        CGrElemTree* out);

// The outline of an involute gear centred on the origin, first tooth on +X, running
// clockwise: the integer part of n teeth of z, each a root arc across the gap, the flank,
// the tip arc (or a point) and the mirrored flank; tip and root fillets of the radii rt and
// rr (more than 0.005), or made tangent through the tip and the gap middle when autoTip /
// autoRoot. A partial gear (n < z) begins and ends in the middle of a gap. The gear type does
// not change the outline.
void Gear_Build_Profile(double z, double n, BYTE type, double m, double de, double ds, double alpha, double x,
                        double s, double rt, double rr, bool autoTip, bool autoRoot, CGrElemTree* out);

// The outline of a sprocket for a roller chain of pitch p and roller diameter dr, with z
// teeth of which the integer part of n are drawn, tip diameter dt: roller seats and flank
// arcs about the successive roller centres, a tip arc (element mark 1) where the flanks cut
// the tip circle, optionally filleted (radius rt, or tangent when autoTip). Clockwise; n = z
// closes the chain. The type and the allowance s do not change the outline.
void Gear_Build_Profile_Alt(double z, double n, BYTE type, double p, double dt, double dr, double s, double rt,
                            bool autoTip, CGrElemTree* out);

// The rectangle of width a (from the near edge at -d away from the origin) and length b
// (centred across), corner radius r, at height e/2 (0 in mode 1): laid in the plane Y = e/2
// with its length along X and its width along Z, or in mode 1 with e > 0.0005 wrapped onto
// the cylinder of diameter e about the Z axis. The depth, the tilt and the further value do
// not change the outline.
void Build_Radial_Rectangle(double a, double b, double depth, double r, double tilt, double d, double e,
                            double further, int mode, CGrElemTree* out);
