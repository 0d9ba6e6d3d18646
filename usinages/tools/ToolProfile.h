// Half profiles of tools in the XZ half plane (x >= 0 the distance from the axis, z the
// height above the tip, y 0), as chains of segments and arcs, and the piece of a tool's
// profile below a contact, which the drilling path uses to countersink and chamfer.
// Points are converted from the tool unit to the drawing unit before each element is made.
#pragma once

#include "geometry/Vector.h"

class CGrElemTree;
class CTool;

// Append the half profile of a conical cutter, a side-and-face cutter or a corner-rounding
// cutter to out, from the tip up.
void Tool_Profile_Conical(const CTool& tool, CGrElemTree& out);
void Tool_Profile_SideFace(const CTool& tool, CGrElemTree& out);
void Tool_Profile_Radius(const CTool& tool, CGrElemTree& out);

// (x, y, z) becomes (y, 0, x).
void Point_To_XZ(CVector& p);

// Appends to out the piece of the tool's profile below the probe through the contact
// (px, py), moved by (-vx, -vy), in the XY half plane (y the height), running from the
// contact down to the tip. limit > 0.0005 makes the horizontal probe decide. pz and vz are
// not used. A turning tool gives nothing. The tool is not changed.
void Tool_Profile_At_Contact(const CTool& tool, CGrElemTree& out, double px, double py, double pz, double limit,
                             double vx, double vy, double vz);
