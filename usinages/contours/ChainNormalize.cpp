/*
 * Empties the chain from its head into a local list, then moves that list back, so order is kept
 * and each element has one owner at a time. Curves pass through a second list of pieces, which
 * meet the same length test as whole elements.
 */
#include "contours/ChainNormalize.h"

#include <cmath>

#include "geometry/CurveApprox.h"
#include "geometry/Geometrie.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

constexpr double kShortest = 0.0005;
constexpr double kCurveTolerance = 0.008;

}  // namespace

bool Chain_Has_Curves(const CGraphicElemList& chain)
{
    for (POSITION pos = chain.GetHeadPosition(); pos;) {
        const BYTE type = chain.GetNext(pos)->GetType();
        if (type == 4 || type == 8)
            return true;
    }
    return false;
}

void Chain_Normalize(CGrElemTree& chain)
{
    CGrElemTree out;
    while (!chain.IsEmpty()) {
        CGraphicElem* e = chain.RemoveHead();
        CGeometrie* g = e->AsGeometrie();
        // Elements without a geometry skip the length test and are kept.
        if (g && std::fabs(g->GetLength()) < kShortest) {
            delete e;
            continue;
        }
        const BYTE type = e->GetType();
        if (type != 4 && type != 8) {
            out.AddTail(e);
            continue;
        }
        CGrElemTree pieces;
        if (type == 8) {
            int n = 0;
            Spline_To_Elems(*static_cast<CSpline_type*>(e), &n, &pieces, kCurveTolerance, SPLINE_TO_ARCS);
        } else {
            auto* poly = static_cast<CPolyline_type*>(e);
            // Starting at 1 keeps i - 1 from wrapping: four points give three segments, one or
            // none gives nothing.
            for (UINT i = 1; i < poly->GetCount(); ++i)
                pieces.AddTail(new CSegment_type(poly->GetPoint(i - 1), poly->GetPoint(i)));
        }
        while (!pieces.IsEmpty()) {
            CGraphicElem* p = pieces.RemoveHead();
            CGeometrie* pg = p->AsGeometrie();
            // Neighbours are not stretched over a dropped piece, so a gap shorter than kShortest
            // can remain.
            if (pg && std::fabs(pg->GetLength()) < kShortest) {
                delete p;
                continue;
            }
            p->GetAttributes() = e->GetAttributes();
            out.AddTail(p);
        }
        // Deleted only now, since every piece copies its attributes from e.
        delete e;
    }
    while (!out.IsEmpty())
        chain.AddTail(out.RemoveHead());
}
