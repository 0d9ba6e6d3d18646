// The stock outlines drawn around picked geometry: the rectangle of their box in the current
// work plane ("Rectangulaire", 30909) and their smallest enclosing circle ("Circulaire",
// 30910), grown by the allowances of the stock dialogs, as free drawing geometry or as the
// built profile "Brut".
#pragma once

#include "base/wintypes.h"

bool BoundingRectangleDone(DWORD unused);
bool BoundingCircleDone(DWORD unused);
void BoundingOutline_Register();
