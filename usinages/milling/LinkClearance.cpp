#include "milling/LinkClearance.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "cad_io/FacetGroup.h"
#include "contours/ChainContain.h"
#include "geometry/Matrix44.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "milling/MillingDocument.h"
#include "operations/OneUsinage.h"

namespace {

// The highest crossing of a test line with a list, in the caller's frame; false when none.
bool HighestCrossing(CSegment_type& line, const CGraphicElemList* list, bool spatial,
                     const CMatrix44& back, double* z)
{
    if (!list || list->IsEmpty())
        return false;
    CVectorList points;
    const int flags = CHAIN_HIT_ON_CHAIN | CHAIN_HIT_ON_ELEM | CHAIN_HIT_HIGHEST;
    const bool hit = spatial ? Chain_Intersect_Elem_Alt(flags, line, list, &points, nullptr)
                             : Chain_Intersect_Elem(flags, line, list, &points, nullptr);
    if (hit && !points.IsEmpty()) {
        CVector p = *points.GetHead();
        p.Transform(back);
        *z = p.z;
    }
    DeletePtrList(points);
    return hit;
}

bool HasList(const CGrElemTree* list)
{
    return list && !list->IsEmpty();
}

}  // namespace

void Path_Link_Clearance(CVector A, CVector B, double& height, const CReferentiel* frame,
                         double clearance, double halfWidth)
{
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
        std::vector<std::unique_ptr<CSegment_type>> tests;
        for (const auto& [p, q] : lines) {
            tests.push_back(std::make_unique<CSegment_type>(p, q));
            tests.back()->Transform(to);
        }

        if (kind == KIND_FACET_MODEL || kind == KIND_IMAGE_ENGRAVING) {
            CFacetGroup* facets = op->GetFacets();
            if (!facets)
                continue;
            CVector min, max;
            if (kind == KIND_FACET_MODEL) {
                op->ComputeBox(&min, &max);
            } else {
                facets->GetBox(&min, &max);
                if (max.z <= height && sameFrame)
                    continue;
            }
            for (auto& t : tests) {
                CVector hit(0, 0, 0);
                if (facets->HighestHit(t.get(), &hit))
                    height = std::max(height, max.z + clearance);
            }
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
