// Moved to geometry/GlobalOrigin.h; this path stays until every user includes the new one.
#pragma once
#include "geometry/GlobalOrigin.h"
