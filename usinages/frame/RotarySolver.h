// Moved to geometry/RotarySolver.h; this path stays until every user includes the new one.
#pragma once
#include "geometry/RotarySolver.h"
