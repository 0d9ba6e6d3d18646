// The radius an arc takes when moved by a matrix, without moving a copy of it.
#pragma once

class CArc_type;
class CMatrix44;

// The radius (positive) that a copy of the arc moved by m and updated would have; false when
// only moving a copy tells it (full circles, moved points without a centre).
bool PpMovedArcRadius(const CArc_type& arc, const CMatrix44& m, double* radius);
