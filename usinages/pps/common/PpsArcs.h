// Arcs of the machine X-Y plane that one block cannot carry whole: a whole turn (its end on
// its start names no arc at all) and, in the dialects that give an arc by its end, sense and
// radius, a sweep over a half turn (the same words name the short arc too). Such an arc goes
// out as equal pieces, each a record of its own.
#pragma once

#include "pp_host/PpInterface.h"

#include <vector>

// The arc's sweep in radians, without sign; a whole turn when the host says so or when its end
// lies on its start with a sweep over a half turn.
double Pps_ArcSweep(const PP_Mivo_ELEMENT_INFOS& e);
bool Pps_ArcIsFullCircle(const PP_Mivo_ELEMENT_INFOS& e);

// The number of equal pieces that keeps each within maxSweep radians (1 for an arc within it).
int Pps_ArcPieceCount(const PP_Mivo_ELEMENT_INFOS& e, double maxSweep);

// The arc in 'count' equal pieces: copies of the record with their own start and end points,
// start and end angles and sweep; centre and signed radius stay. The first piece starts at the
// arc's start and the last ends at its end, exactly. Heights run evenly from start to end.
std::vector<PP_Mivo_ELEMENT_INFOS> Pps_ArcPieces(const PP_Mivo_ELEMENT_INFOS& e, int count);

// Whether (x, y) lies on the arc of the X-Y plane, strictly between its ends (1), by the angle
// about the centre from the arc's first to its last angle in its sense (a point within 0.0005
// of the centre at angle 0); a point within 0.001 of either end is not (0).
int Pps_PointOnArc(const PP_Mivo_ELEMENT_INFOS& arc, double x, double y, double z);

// The arc cut at the quadrant points (0, 90, 180 and 270 degrees about its centre) that lie on
// it: the pieces in order, each a copy of the record with its own ends and angles.
std::vector<PP_Mivo_ELEMENT_INFOS> Pps_ArcQuadrantPieces(const PP_Mivo_ELEMENT_INFOS& arc);
