// The readers of imported drawings (HPGL pen moves, DXF LINE entities) for GEOMETRY entities.
#pragma once

#include "Quillo/sketch.h"

// A box pass only grows the drawing's box; the other adds the placed segments.
void ReadHpgl(hEntity entity, hLayer layer, const char* path, bool boxPass);
void ReadDxf(hEntity entity, hLayer layer, const char* path, bool boxPass);
void ImportBoxAdd(double x, double y);
// A point of the file placed in the sketch: its minimum corner on point 0, its height along
// point 0 to point 1.
void ImportPoint(double x, double y, double* sx, double* sy);
