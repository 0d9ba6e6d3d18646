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

}  // namespace vcarve_rig
