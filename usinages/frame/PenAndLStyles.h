// Moved to geometry/PenAndLStyles.h; this path stays until every user includes the new one.
#pragma once
#include "geometry/PenAndLStyles.h"
