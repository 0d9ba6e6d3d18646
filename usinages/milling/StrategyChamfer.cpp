/*
 * Steps the tool's contact point along a straight line in equal parts and runs one single-level
 * pass for each step, as a contour or as a 3D path. The step's height becomes the pass's level and
 * its radius becomes the allowances, so the context is overwritten for the passes and put back
 * afterwards. Each pass is appended to the path and loses its closing records, and one common
 * closing follows the last.
 */
#include "milling/StrategyChamfer.h"

#include <cmath>
#include <vector>

#include "geometry/Goto_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PathContext.h"
#include "milling/PathLink.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "milling/StrategyContour.h"
#include "milling/StrategyPath3D.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"
#include "tools/ToolContact.h"

namespace {

bool IsKind(CGraphicElem* e, int kind)
{
    // The type must be tested before the cast, which is itself unchecked.
    return e && e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == kind;
}

// Takes the closing of a pass off the path's tail: the spindle stop, the frame records and
// the final lift. Returns the lift's height, or none.
bool TakeClosingOff(CGrElemTree& path, double* liftHeight)
{
    // Works from the tail back, so the tests run in the reverse of the order in which a closing is
    // written: lift, frame records, spindle stop.
    if (IsKind(path.IsEmpty() ? nullptr : path.GetTail(), TECH_SPINDLE_STOP))
        delete path.RemoveTail();
    if (IsKind(path.IsEmpty() ? nullptr : path.GetTail(), TECH_FRAME_CLOSE)) {
        delete path.RemoveTail();
        if (IsKind(path.IsEmpty() ? nullptr : path.GetTail(), TECH_MOVES_FRAME))
            delete path.RemoveTail();
    }
    CGraphicElem* last = path.IsEmpty() ? nullptr : path.GetTail();
    if (last && last->GetType() == 7 && static_cast<CGoto_type*>(last)->GetMoveType() == 6) {
        *liftHeight = static_cast<CGoto_type*>(last)->GetProgrammed().z;
        delete path.RemoveTail();
        return true;
    }
    // Without a lift the height stays as the caller set it, though the records above may already
    // be gone.
    return false;
}

}  // namespace

void Strategy_Chamfer(CPathContext& c, const CApproachMoves* approach, CGrElemTree& path,
                      CGrElemTree** profileSlot, BYTE swept, CVector position)
{
    if (!c.cycle || !c.tool || !c.operation)
        return;
    CCycles_fraisage& cy = *c.cycle;
    const CTool& tool = *c.tool;
    const bool surface = cy.context == CCycles_fraisage::CONTEXT_SURFACE;

    // 1 to 3. The contact point and its step per pass.
    CVector P(0, 0, 0), N(1, 0, 0);
    double theta = 0.0;
    double limit = cy.depth_offset;
    Tool_Contact_Point(tool, P, &N, &limit, &theta, cy.contact_position);
    const double A = N.AngleXY();
    const double C = GEOM_PI - (A + theta);
    const double h = cy.depth_offset;
    // Near 0 or pi the sine of C vanishes and the quotient would blow up, hence the cosine form.
    // Otherwise, with h = 2, theta = 90 degrees and C = 45 degrees, L is 2 / 0.707, about 2.83.
    const double L = std::fabs(C) < GEOM_TOL || std::fabs(C - GEOM_PI) < GEOM_TOL
                         ? h / std::cos(C)
                         : h * std::sin(theta) / std::sin(C);
    CVector V(-N.x, N.y, 0.0);
    V.SetLength(L);
    const int n = std::max(1, c.levelCount);
    const CVector S = V * (1.0 / n);

    // 4. One level, rewritten for every pass; the context gets its own back at the end.
    const std::vector<double> levels = c.zLevels;
    // The pass count n was taken from levelCount above, before it becomes 1 here.
    const int levelCount = c.levelCount;
    const double sideAllowance = c.sideAllowance, islandAllowance = c.islandAllowance;
    c.levelCount = 1;
    c.zLevels.assign(1, 0.0);
    const double D = tool.GetDiameter();

    // 5, 6. The passes.
    CVector start = c.approachPoint;
    double H = position.z;
    CVector previousEnd(0, 0, 0);
    for (int k = 0; k < n; ++k) {
        if (k > 0) {
            // The previous pass left its own profiles in the set, so the sources are loaded
            // afresh.
            c.profileSet.Clear(true);
            c.profileSet.AddClosedRuns(c);
        }
        P = P + S;
        c.zLevels[0] = c.topZ - P.y;
        // The contour pass offsets by D / 2 plus this allowance: with D = 10 and P.x = 3 it is -2,
        // which brings the tool centre to 3.
        c.sideAllowance = c.islandAllowance = P.x - D / 2.0;
        CGrElemTree pass;
        const CApproachMoves* moves = k == 0 ? approach : nullptr;
        if (surface)
            Strategy_Path_3D(c, pass, start, moves);
        else
            Chamfer_Contour_Pass(c, moves, pass, k == 0 ? profileSlot : nullptr,
                                 k == 0 ? swept : 0, start);
        CVector first(0, 0, 0);
        const bool cuts = Chain_First_Start(&first, &pass);
        // The link has to enter the path before the pass it leads to.
        if (k > 0 && cuts && first.Dist2XY(previousEnd) >= GEOM_TOL2)
            Path_Link(nullptr, c, path, nullptr, previousEnd, first, -1.0);
        Path_Append(path, pass);
        // The closing of every pass comes off; the path gets one of its own at the end.
        double lift = H;
        // The removal stands first in the condition because it must also happen for contour
        // passes, whose lift height is ignored.
        if (TakeClosingOff(path, &lift) && surface)
            H = lift;
        if (Chain_Last_End(&previousEnd, &path)) {
            start = previousEnd;
            c.approachPoint = previousEnd;
        }
    }

    // 7. The lift, the frame, the spindle.
    CVector end(0, 0, 0);
    if (Chain_Last_End(&end, &path)) {
        CGoto_type* up = new CGoto_type(6, end.x, end.y, H, c.feeds[FEED_RISE]);
        up->SetStartPoint(end.x, end.y, end.z);
        path.AddTail(up);
    }
    if (CReferentiel* frame = c.operation->attributes.GetReferential()) {
        path.AddTail(new CTech_infos_type(TECH_MOVES_FRAME, frame));
        path.AddTail(new CTech_infos_type(TECH_FRAME_CLOSE, 0.0));
    }
    Path_Set_Spindle(TECH_SPINDLE_STOP, 1, path, nullptr, tool.cut_conditions.spindle.GetValue());
    c.zLevels = levels;
    c.levelCount = levelCount;
    c.sideAllowance = sideAllowance;
    c.islandAllowance = islandAllowance;
}
