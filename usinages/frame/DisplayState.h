// Moved to geometry/DisplayState.h; this path stays until every user includes the new one.
#pragma once
#include "geometry/DisplayState.h"
