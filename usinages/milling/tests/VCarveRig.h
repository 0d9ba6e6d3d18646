// A V-carving operation for the tests and the benchmark: the fixture's operation with a
// 90-degree V cutter (sharp tip), chord tolerance 0.01, descending sense, no depth offset,
// and the contours of a glyph or drawing entered as closed polygons.
#pragma once

#include <vector>

#include "SpatialTestUtil.h"
#include "milling/MedialAxis.h"

namespace vcarve_rig {

struct VCarveRun : spatial_test::StrategyRun {
    explicit VCarveRun(double cutLength = 50)
    {
        CTool& t = ListTool();
        t.Family = TOOL_FAMILY_MILL;
        t.type = 4;
        t.diameter.SetValue(0);
        t.end_length.SetValue(0);
        t.end_angle.SetValue(45);  // a 90-degree V
        t.cut_length.SetValue(cutLength);
        cycle->tolerance.SetValue(0.01);
        cycle->sens = 0;
        cycle->depth_offset = 0;
        cycle->prof_pass_type = 2;
        cycle->z_pass_number = 1;
    }
    // The document list's tool, the one the path computation reads.
    CTool& ListTool() { return *CToolListPage(CToolListPage::IDD_DOCUMENT).GetTool(definition->tool_index); }
    // The operation's geometry replaced by the contours, as closed polygons.
    void SetContours(const std::vector<CContourSample>& cs)
    {
        op->geometry->DeleteAll();
        for (const CContourSample& c : cs)
            AddPolygon(*op->geometry, std::vector<CVector>(c.begin(), c.end()), true);
    }
};

// The moves of a path (contour elements and positioning moves) in order: where it starts and
// ends, and how many moves start away from the previous one's end (beyond the system
// tolerance).
struct PathRun {
    int moves = 0, gaps = 0;
    CVector start, end;
};
inline PathRun WalkPath(const CGraphicElemList& path)
{
    PathRun run;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (!e->IsContourElement() && e->GetType() != 7)
            continue;
        auto* g = static_cast<CGeometrie*>(e);
        CVector s, t;
        g->GetStartPoint(s.x, s.y, s.z);
        g->GetEndPoint(t.x, t.y, t.z);
        if (run.moves++ == 0)
            run.start = s;
        else if (s.Dist(run.end) > 5e-4)
            ++run.gaps;
        run.end = t;
    }
    return run;
}

}  // namespace vcarve_rig
