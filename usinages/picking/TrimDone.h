// The completion routines of the trimming commands: "Intersection" trims or extends two
// elements to their crossing, "Régler longueur" (two steps) moves one end of an element to a
// limit, "Casser" breaks two crossing elements. Each replaces elements through the geometry
// pool in one undo step and posts its command again.
#pragma once

#include "base/wintypes.h"

class ElPick;

bool IntersectionDone(DWORD argument);
bool SetLengthDone(DWORD argument);
bool SetLengthEndDone(DWORD argument);
bool BreakDone(DWORD argument);

// The element being changed between the two steps of "Régler longueur" (no element outside).
ElPick& SetLengthRecord();

void TrimRoutines_Install();
