// Moved to geometry/ActiveDocument.h; this path stays until every user includes the new one.
#pragma once
#include "geometry/ActiveDocument.h"
