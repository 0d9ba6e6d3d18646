// Program-wide display state of the main frame: the shaded display mode byte that the
// command "Ombrage Actif / Inactif" switches between 0 and 1.
#pragma once

#include "base/wintypes.h"

BYTE GetShadedMode();
void SetShadedMode(BYTE on);
// The command: switches the mode between 0 and 1.
void ToggleShadedMode();
