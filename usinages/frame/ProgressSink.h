// Moved to geometry/ProgressSink.h; this path stays until every user includes the new one.
#pragma once
#include "geometry/ProgressSink.h"
