/*
 * Samples closed chains into point contours, has their medial axis computed and builds one element
 * tree per medial chain. While a chain is being built, the clearance of each point travels as its
 * Z, so an end on the boundary shows as a Z of 0. Once those ends are trimmed, the Z is
 * overwritten with one output height, so the trimming has to come before the flattening.
 */
#include "milling/MedianProfile.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "contours/Profile.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "milling/MedialAxis.h"
#include "milling/PathList.h"
#include "tools/Tool.h"

namespace {

constexpr double TOL = 0.0005;
// TOL squared, for comparison with Dist2 without taking a root: 0.0005 * 0.0005 = 2.5e-7.
constexpr double TOL2 = 2.5e-7;
constexpr double FAR = 999999999999.0;

// The points of one element after its start, at the chord tolerance.
void SampleElement(CGraphicElem* e, double t, CContourSample& out)
{
    if (!e->IsContourElement())
        return;
    auto* g = static_cast<CGeometrie*>(e);
    switch (e->GetType()) {
    case 8: {
        CVector* pts = nullptr;
        int n = 0;
        static_cast<CSpline_type*>(e)->GetPoints(&pts, &n, t);
        // Starts at 1 because point 0 is the end of the element before, already in out. On a
        // closed chain the last element's end supplies the first one's start, so no point is
        // repeated.
        for (int i = 1; i < n; ++i)
            out.push_back(pts[i]);
        std::free(pts);
        return;
    }
    case 2:
    case 3: {
        const int n = g->CountPoints(t);
        // A count of 5 gives the parameters 0.25, 0.5, 0.75 and 1. A count of 1 adds nothing, and
        // the division by n - 1 is not reached.
        for (int i = 1; i < n; ++i) {
            CVector p;
            g->GetPointAt(double(i) / (n - 1), &p);
            out.push_back(p);
        }
        return;
    }
    case 4: {
        // A polyline by its own points (its end alone would lose its shape).
        auto* poly = static_cast<CPolyline_type*>(e);
        for (UINT i = 1; i < poly->GetCount(); ++i)
            out.push_back(poly->GetPoint(i));
        return;
    }
    default: {
        CVector p;
        g->GetPointAt(1.0, &p);
        out.push_back(p);
        return;
    }
    }
}

CGeometrie* FirstContour(CGrElemTree& tree, POSITION* at)
{
    for (POSITION pos = tree.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        CGraphicElem* e = tree.GetNext(pos);
        if (e->IsContourElement()) {
            *at = here;
            return static_cast<CGeometrie*>(e);
        }
    }
    return nullptr;
}

CGeometrie* LastContour(CGrElemTree& tree, POSITION* at)
{
    for (POSITION pos = tree.GetTailPosition(); pos;) {
        const POSITION here = pos;
        CGraphicElem* e = tree.GetPrev(pos);
        if (e->IsContourElement()) {
            *at = here;
            return static_cast<CGeometrie*>(e);
        }
    }
    return nullptr;
}

}  // namespace

// Expects work to be empty on entry: the trimming looks at the first and last contour elements of
// the whole tree, not just at those added here.
void Median_Chain_Elements(const CMedialChain& chain, CGrElemTree& work)
{
    for (const CMedialPointList& list : chain) {
        std::vector<CVector> pts;
        for (const CMedialPoint& m : list)
            pts.push_back(CVector(m.x, m.y, m.r));
        if (pts.size() > 2) {
            auto* poly = new CPolyline_type(static_cast<UINT>(pts.size()), pts.data());
            poly->Simplify(TOL);
            if (poly->GetLength() < TOL)
                delete poly;
            else
                work.AddTail(poly);
        } else if (pts.size() == 2 && pts[0].Dist2(pts[1]) >= TOL2) {
            work.AddTail(new CSegment_type(pts[0], pts[1]));
        }
    }
    // The ends that start or end on the boundary (clearance 0) go.
    POSITION at = nullptr;
    CVector S, E;
    if (CGeometrie* first = FirstContour(work, &at)) {
        first->GetStartPoint(S.x, S.y, S.z);
        if (std::fabs(S.z) < TOL) {
            work.RemoveAt(at);
            delete first;
        }
    }
    // The last element is looked up only now, in what the first removal left, so a sole element
    // with both ends on the boundary is deleted once.
    if (CGeometrie* last = LastContour(work, &at)) {
        last->GetEndPoint(E.x, E.y, E.z);
        if (std::fabs(E.z) < TOL) {
            work.RemoveAt(at);
            delete last;
        }
    }
}

void Compute_Median_Profile(const CGrElemTreeList& chains, CGrElemTreeList& result, double tolerance)
{
    if (Tool_GetDrawingUnits() == 1)
        tolerance /= 25.4;
    // In inches a tolerance of 0.01 becomes about 0.00039 and is raised to 0.0005.
    const double t = tolerance > TOL ? tolerance : TOL;
    // The output height: midway between the first chain's top and the top of all.
    CVector lo(FAR, FAR, FAR), hi(-FAR, -FAR, -FAR);
    double zLow = FAR, zHigh = -FAR;
    std::vector<CContourSample> contours;
    for (POSITION pos = chains.GetHeadPosition(); pos;) {
        CGrElemTree* chain = chains.GetNext(pos);
        Chain_Box(*chain, &lo, &hi, nullptr);
        // hi is carried from chain to chain, so hi.z is the highest top so far. Tops of 5, 3 and 8
        // give 5, 5 and 8: zLow stays 5, zHigh ends at 8 and the output height is 6.5.
        zLow = std::min(zLow, hi.z);
        zHigh = std::max(zHigh, hi.z);
        CContourSample sample;
        for (POSITION ep = chain->GetHeadPosition(); ep;)
            SampleElement(chain->GetNext(ep), t, sample);
        contours.push_back(std::move(sample));
    }
    if (contours.empty())
        return;
    const double zOut = (zLow + zHigh) * 0.5;
    std::vector<CMedialChain> medial;
    if (!Compute_Medial_Chains(contours, medial))
        return;
    for (const CMedialChain& mc : medial) {
        CGrElemTree work;
        Median_Chain_Elements(mc, work);
        if (work.IsEmpty())
            continue;
        auto* tree = new CGrElemTree;
        while (!work.IsEmpty())
            tree->AddTail(work.RemoveHead());
        Chain_Set_Z(*tree, zOut);
        if (tree->IsEmpty())
            delete tree;
        else
            result.AddTail(tree);
    }
}
