// Reshaping one contour for the tool-path builders: the allowance offset along one drawing
// axis, entry and exit moves, lengthening or shortening at one end, and the offset of a list
// of chains by one distance. New elements are segments without attributes of their own.
#pragma once

#include "geometry/ElemJoin.h"
#include "geometry/GrElemTree.h"

class CProfile;

// Moves the parts of the contour that face the offset direction by d along the axis (0 X,
// 1 Y) and joins them to the parts that stay with connectors along the axis (segments of
// mark 1). Arcs are first split where they cross an extreme point of their circle across the
// axis. Without keepDirection the contour is reversed for the offset (and back afterwards),
// which offsets by -d. A non-zero facingMode lets the first element facing the axis choose
// the side; facingMode 1 also moves the segments that follow a moved element and turns the
// offset round at an element facing the other way. Open ends facing the offset are lengthened
// by |d|. Finally the contour is split at its crossings, reordered, its flags recomputed and
// (open) the loops closed by connectors removed. Nothing for an empty contour or |d| < 0.0005.
void Profile_Axis_Offset(CProfile& prof, bool keepDirection, char axis, char facingMode, double d);

// An entry move before the first element of the path (ending at its start) or an exit move
// after the last one (starting at its end): mode 1 along X, 2 along Y, 3 along the tangent,
// 4 along the tangent turned by the angle (radians), 5 the end element lengthened, 6 mode 2
// then mode 1 with angle (in degrees) as its length, 7 mode 1 then mode 2 likewise; other
// modes do nothing, nor does |length| < 0.0005. Side codes: 0 +Y, 1 -Y, 2 +X, 3 -X, anything
// else (or a code of the other axis) chooses the side from the travel direction. With merge,
// a move that continues the end element on its line is joined into it.
void Profile_Add_Entry(CGrElemTree& path, char mode, bool merge, char side, double length,
                       double angle);
void Profile_Add_Exit(CGrElemTree& path, char mode, bool merge, char side, double length,
                      double angle);

// Lengthens (d > 0) or shortens (d < 0) the contour at its start or its end. Shortening by
// the whole length or more deletes every element. An arc end is lengthened along its circle
// up to a sweep of 3pi/4 and the rest added as a tangent segment; an arc sweeping 3pi/2 or
// more is left as it is; a segment is lengthened along its line; other elements get a
// tangent segment. The companion is lengthened at the same end. Nothing below 0.0005.
void Profile_Extend_End(CProfile& prof, bool atStart, double d);

// Offsets every non-empty chain of the input by d (to the right of travel when positive; arcs
// at the corners up to the corner limit, as Chain_Offset), removes the pieces that gouge
// their chain, cuts the offsets of all chains at their mutual crossings, removes what comes
// nearer than |d| to any input chain and appends the chained result to output as new
// CProfile objects that the caller owns. With deleteInput the input chains and their
// elements are deleted and the input emptied. Nothing is appended for |d| < 0.0005 or when
// every offset vanishes. A chain holding splines or polylines is offset as a copy made of the
// segments and arcs that follow them within 0.008 (Chain_Normalize).
void Chains_Offset(CGrElemTreeList& input, bool deleteInput, double d, CGrElemTreeList& output,
                   double cornerLimit = 7.283185307179586);
