#include "milling/LinkClearance.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "cad_io/FacetGroup.h"
#include "contours/ChainContain.h"
#include "geometry/Matrix44.h"
#include "geometry/GrElemTree.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "milling/MillingDocument.h"
#include "operations/OneUsinage.h"

namespace {

// The elements of the tree that the test line can cross, in the tree's list order: those
// whose indexed box meets the line's box widened by a margin well beyond the tolerances of
// the crossing tests (the crossing rules do not change, only the elements looked at). False
// when the index does not hold every element of the list (elements added through the plain
// list operations are not indexed): the caller then tests them all.
bool NearElements(CSegment_type& line, const CGrElemTree& tree, CGraphicElemList& near)
{
    if (tree.CountEntries() != tree.GetCount())
        return false;
    const CVector s = Elem_StartPoint(line), e = Elem_EndPoint(line);
    const double scale = std::max({1.0, std::fabs(s.x), std::fabs(s.y), std::fabs(e.x), std::fabs(e.y)});
    const double margin = 10.0 * GEOM_TOL + 1e-9 * scale;
    const double big = std::numeric_limits<double>::max();
    const CVector lo(std::min(s.x, e.x) - margin, std::min(s.y, e.y) - margin, -big);
    const CVector hi(std::max(s.x, e.x) + margin, std::max(s.y, e.y) + margin, big);
    std::vector<CGraphicElem*> found;
    tree.Search(lo, hi, &found);
    if (found.empty())
        return true;
    std::sort(found.begin(), found.end());
    size_t left = found.size();
    for (POSITION pos = tree.GetHeadPosition(); pos && left > 0;) {
        CGraphicElem* el = tree.GetNext(pos);
        if (std::binary_search(found.begin(), found.end(), el)) {
            near.AddTail(el);
            --left;
        }
    }
    return true;
}

// The highest crossing of a test line with a list, in the caller's frame; false when none.
bool HighestCrossing(CSegment_type& line, const CGrElemTree* list, bool spatial, const CMatrix44& back,
                     double* z)
{
    if (!list || list->IsEmpty())
        return false;
    CGraphicElemList near;
    const CGraphicElemList* tested = list;
    if (NearElements(line, *list, near)) {
        if (near.IsEmpty())
            return false;
        tested = &near;
    }
    CVectorList points;
    const int flags = CHAIN_HIT_ON_CHAIN | CHAIN_HIT_ON_ELEM | CHAIN_HIT_HIGHEST;
    const bool hit = spatial ? Chain_Intersect_Elem_Alt(flags, line, tested, &points, nullptr)
                             : Chain_Intersect_Elem(flags, line, tested, &points, nullptr);
    if (hit && !points.IsEmpty()) {
        CVector p = *points.GetHead();
        p.Transform(back);
        *z = p.z;
    }
    DeletePtrList(points);
    return hit;
}

double g_linkSeconds = 0.0;

// Adds the time of a scope to g_linkSeconds.
struct CLinkTimer {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~CLinkTimer() { g_linkSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
};

bool HasList(const CGrElemTree* list)
{
    return list && !list->IsEmpty();
}

}  // namespace

double Path_Link_Clearance_Seconds()
{
    return g_linkSeconds;
}

void Path_Link_Clearance(CVector A, CVector B, double& height, const CReferentiel* frame,
                         double clearance, double halfWidth)
{
    const CLinkTimer timer;
    if (A.DistXY(B) < GEOM_TOL)
        return;
    const CMillingDocument* doc = GetMillingDocument();
    if (!doc)
        return;
    // The test lines: the link, and its copies moved sideways by the half-width.
    std::vector<std::pair<CVector, CVector>> lines{{A, B}};
    if (std::fabs(halfWidth) >= GEOM_TOL)
        for (double side : {halfWidth, -halfWidth}) {
            CSegment_type s(A, B);
            s.Offset(side, 0);
            lines.emplace_back(Elem_StartPoint(s), Elem_EndPoint(s));
        }
    const CUsinageList& operations = doc->GetUsinages();
    for (POSITION pos = operations.GetHeadPosition(); pos;) {
        COneUsinage* op = operations.GetNext(pos);
        const int kind = op->GetKind();
        // A machining shares the lists of its geometry item, which is tested itself.
        if (op->GetState() == USI_STATE_DISABLED || !op->IsGeometryItem()
            || kind == KIND_GEOMETRY_POOL || kind == KIND_AUX_FUNCTION)
            continue;
        double a = 0, x = 0, y = 0, z = 0, d = 0;
        op->GetReferences(&a, &x, &y, &z, &d);
        const double top = std::max(z, z - d);
        const CReferentiel* opFrame = op->attributes.GetReferential();
        const bool sameFrame = opFrame == frame;
        const bool swept = HasList(op->sweptSection);
        if (!swept && kind != KIND_FACET_MODEL && top <= height && sameFrame)
            continue;
        CMatrix44 to, back;
        Ref2Ref_Matrix(frame, opFrame, &to);
        back = to;
        back.Invert();

        if (kind == KIND_FACET_MODEL || kind == KIND_IMAGE_ENGRAVING) {
            CFacetGroup* facets = op->GetFacets();
            if (!facets)
                continue;
            // What the link passes over: the facets seen from above the caller's plane, under
            // the band the tool sweeps (not the link line at its ends' heights, which runs
            // under a model standing between them). The top is the model's box top in the
            // caller's frame (the operation's box is in world coordinates once it has a
            // frame of its own).
            const bool moved = !sameFrame;
            double top = -GEOM_UNSET;
            if (!moved) {
                CVector min, max;
                facets->GetBox(&min, &max);
                top = max.z;
                // A relief no higher than the link is passed over; a model only once the link
                // clears it already.
                if ((kind == KIND_IMAGE_ENGRAVING && top <= height) || top + clearance <= height)
                    continue;
            }
            if (facets->MeetsBandXY(A, B, halfWidth, moved ? &back : nullptr, moved ? &top : nullptr))
                height = std::max(height, top + clearance);
            continue;
        }
        if (kind == KIND_USER_PROFILE || kind == KIND_BUILT_PROFILE) {
            // Only profiles drawn by the user or made by a shape of the shapes folder.
            const CString source = op->GetSourceFileName();
            if (!source.IsEmpty() && source.Find("formes") < 0)
                continue;
        }
        const CGrElemTree* list = HasList(op->geometry) ? op->geometry : op->secondContour;
        if (!HasList(list))
            continue;
        std::vector<std::unique_ptr<CSegment_type>> tests;
        for (const auto& [p, q] : lines) {
            tests.push_back(std::make_unique<CSegment_type>(p, q));
            tests.back()->Transform(to);
        }
        for (auto& test : tests) {
            CSegment_type& t = *test;
            double hz = 0.0;
            if (!swept && !opFrame) {
                if (HighestCrossing(t, list, false, back, &hz))
                    height = std::max(height, hz + clearance);
                continue;
            }
            if (HighestCrossing(t, op->secondContour, false, back, &hz))
                height = std::max(height, hz + clearance);
            if (HighestCrossing(t, op->geometry, false, back, &hz))
                height = std::max(height, hz + clearance);
            if (HighestCrossing(t, op->walls, true, back, &hz))
                height = std::max(height, hz + clearance);
        }
    }
}
