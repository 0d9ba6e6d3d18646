// A crossing of a scan line with a boundary element. The sweep's crossing records and the
// contour hatching's point records are this one record (the hatching allocates its records
// with malloc and writes its tag where the sweep writes the profile index).
#pragma once

#include <cstdint>

#include "base/collections.h"
#include "geometry/Vector.h"

struct SweepCrossing {
    double x;
    double y;
    double z;
    int32_t profile;  // the crossed profile (the hatching's tag)
    int32_t element;  // the crossed element within its profile, 0 first
};

// One scan line: its records in increasing x, two per span.
typedef CTypedPtrList<CPtrList, SweepCrossing*> CSweepLine;
// Scan lines in scan order. Held over CObList: a line pointer given to AddTail is appended
// as one item, not taken for a list whose items are to be appended.
typedef CTypedPtrList<CObList, CSweepLine*> CSweepLineList;

inline CVector SweepCrossing_Point(const SweepCrossing& c)
{
    return CVector(c.x, c.y, c.z);
}
