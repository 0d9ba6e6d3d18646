// The shared intersection array: one process-wide C-heap array of points that every
// intersection routine fills from index 0. Valid until the next intersection call; callers
// copy what they keep. User-interface thread only.
#pragma once

#include "geometry/Vector.h"

// Start-up: capacity 2, two zeroed points.
void AllocIntersections();
// Exit: capacity 0, array released.
void FreeIntersections();
// The shared array (null before AllocIntersections) and its capacity in points, for the
// routines that take an array and its capacity.
CVector** IntersectionArray();
int* IntersectionCapacity();
// Makes room for at least count points in *array of *capacity points, growing by 100 points
// at a time and keeping the contents; false (array unchanged) when memory runs out.
bool GrowIntersections(CVector** array, int* capacity, int count);
