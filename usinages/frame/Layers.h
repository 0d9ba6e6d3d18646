// Moved to geometry/Layers.h; this path stays until every user includes the new one.
#pragma once
#include "geometry/Layers.h"
