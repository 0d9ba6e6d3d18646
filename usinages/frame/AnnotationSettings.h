// Moved to geometry/AnnotationSettings.h; this path stays until every user includes the new one.
#pragma once
#include "geometry/AnnotationSettings.h"
