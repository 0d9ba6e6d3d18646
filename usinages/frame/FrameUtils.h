// Moved to geometry/FrameUtils.h; this path stays until every user includes the new one.
#pragma once
#include "geometry/FrameUtils.h"
