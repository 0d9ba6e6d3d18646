/*
 * Tests a run of contour elements against a box outline by intersecting each one with four
 * temporary side segments, stopping at the first point that lies on both. A run wholly inside the
 * box counts as not crossing, just like one wholly outside.
 */
#include "geometry/BoxCrossing.h"

#include <vector>

#include "geometry/Intersect.h"
#include "geometry/Segment_type.h"

int Chain_Crosses_Box(const CGraphicElemList& list, int first, int count, const CVector& min,
                      const CVector& max)
{
    // A negative first starts at the head. Elements skipped below still use up the count.
    POSITION pos = list.FindIndex(first > 0 ? first : 0);
    for (int i = 0; i < count && pos; ++i) {
        CGeometrie* e = dynamic_cast<CGeometrie*>(list.GetNext(pos));
        if (!e || !e->IsContourElement())
            continue;
        const double z = Elem_StartPoint(*e).z;
        const CVector corners[4] = {CVector(min.x, min.y, z), CVector(max.x, min.y, z),
                                    CVector(max.x, max.y, z), CVector(min.x, max.y, z)};
        for (int k = 0; k < 4; ++k) {
            CSegment_type side(corners[k], corners[(k + 1) % 4]);
            CVector* hits = nullptr;
            const int n = Elem_Intersect(*e, side, &hits);
            // The hits live in the shared array: copied before the point tests.
            const std::vector<CVector> points(hits, hits + (n > 0 && hits ? n : 0));
            // An intersection point counts only when it lies on the element and on the side
            // itself.
            for (CVector p : points)
                if (e->IsPointOnXY(&p, 0, GEOM_TOL) && side.IsPointOnXY(&p, 0, GEOM_TOL))
                    return 2;
        }
    }
    return 1;
}
