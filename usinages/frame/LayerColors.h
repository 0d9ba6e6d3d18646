// Moved to geometry/LayerColors.h; this path stays until every user includes the new one.
#pragma once
#include "geometry/LayerColors.h"
