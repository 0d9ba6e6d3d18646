// "Profil median" (30164): the medial paths of the closed contours bounded by the picked
// elements (free drawing elements flattened to the first pick's height, the contours of
// machinable items taken whole) added to the drawing geometry in one undo step.
#pragma once

#include "base/wintypes.h"

bool MedianProfileDone(DWORD);
void MedianProfile_Register();
