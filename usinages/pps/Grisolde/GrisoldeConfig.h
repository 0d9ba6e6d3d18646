// Grisolde's configuration: the engine's record of ten sections with Grisolde's revisions,
// reading rules and defaults (the panel-program header, the vertical-drilling block, the
// word texts "X=", "I=", "R=").
#pragma once

#include "PpProfile.h"

const CPpProfile& Grisolde_Profile();
// The default program-start text and the text of drilling cycle 0.
extern const char kGrisoldeStartProg[];
extern const char kGrisoldeDrillBlock[];
