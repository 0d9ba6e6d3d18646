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
