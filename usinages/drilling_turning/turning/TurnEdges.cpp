/*
 * Converts the tool's angles and the cycle's side and direction into the two edge directions used
 * by the turning path, and adds two small helpers for profiles. Turn_Tool_Edges rotates an axis
 * vector into both edges, may replace one by an axis direction, then reverses, orders and exports
 * them. Each step works on the result of the one before, so their order matters. The helpers are
 * independent of it: one reads a profile's ends, the other removes list entries.
 */
#include "drilling_turning/turning/TurnEdges.h"

#include <cmath>
#include <utility>

#include "contours/Profile.h"
#include "geometry/Geometrie.h"
#include "tools/Cycles_tournage.h"
#include "tools/Tool.h"

namespace {

constexpr double kEdgeTol = 0.0005;
// An edge that lies along an axis (within the rounding of its angle) does not point into the
// stock: 95 + 5 + 80 degrees gives a y of 1e-16, not a direction.
constexpr double kDirTol = 5e-7;

CVector Turned(const CVector& v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return CVector(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

} // namespace

double Turn_Tool_Edges(CVector edges[2], const CCycles_tournage& cycle, const CTool& tool, int cycleKind,
                       double record[12], double offset[3])
{
    const int type = tool.type;
    double A = DegToRad(tool.end_length.GetValue());
    if (type == 3)
        A = GEOM_PI / 3;
    else if (type == 4 || type == 7 || type == 9)
        A = 0;
    double S = DegToRad(tool.end_angle.GetValue());
    // For type 8 the rest of the half turn is split evenly on both sides of the point: A of 80
    // degrees gives S of 50.
    if (type == 8)
        S = (GEOM_PI - A) / 2;
    else if (type == 4)
        S = 0;
    const double B = cycle.BACK_ANGLE_TYPE == 0 ? 0.0 : DegToRad(cycle.MAX_BACK_ANGLE.GetValue());
    const double O = DegToRad(tool.retract_value.GetValue());
    const bool mirrored = tool.br_fixe != 0;
    const int side = cycle.side;
    int direction = cycle.direction;
    // For side 3 directions 0 and 1 change places, while 2 has no opposite and stays. The axis
    // tests below use the changed value.
    if (side == 3 && direction != 2 && cycleKind != 5)
        direction = 1 - direction;

    CVector e1 = (type == 4 || type == 7 || type == 9) ? CVector(0, 1, 0) : CVector(1, 0, 0);
    double theta;
    if (mirrored) {
        e1 = CVector(-e1.x, -e1.y, -e1.z);
        theta = O - S + B;
    } else {
        theta = O + S - B;
    }
    e1 = Turned(e1, theta);
    // B widens the wedge on both sides: with O 95, S 5, A 80 and B 3 degrees, an unmirrored e1
    // that started on the x axis stands at 97 and e2 at 183. A mirrored tool opens the other way.
    CVector e2 = Turned(e1, mirrored ? -(2 * B + A) : 2 * B + A);

    // With a back angle set, or for kinds 6, 9 and 12, the edges keep their computed directions.
    if (cycleKind != 6 && cycleKind != 9 && cycleKind != 12 && cycle.BACK_ANGLE_TYPE == 0) {
        bool replaced = false;
        if (side == 0 && e2.y > kDirTol) {
            e1 = CVector(1, 0, 0);
            replaced = true;
        } else if (side == 1 && e2.y < -kDirTol) {
            e2 = CVector(1, 0, 0);
            replaced = true;
        } else if (side == 2 && e2.x > kDirTol && direction == 0) {
            e2 = CVector(0, 1, 0);
            replaced = true;
        } else if (side == 3 && e2.x < -kDirTol && direction == 1) {
            e2 = CVector(0, 1, 0);
            replaced = true;
        }
        if (replaced && direction == 1)
            e1 = CVector(-e1.x, -e1.y, -e1.z);
    }
    e1 = CVector(-e1.x, -e1.y, -e1.z);
    e2 = CVector(-e2.x, -e2.y, -e2.z);
    // Set after the reversal above, so that this direction is not negated again.
    if (type == 7)
        e1 = e2 = CVector(0, -1, 0);

    CVector all[4] = {e1, e2, CVector(-e1.x, -e1.y, -e1.z), CVector(-e2.x, -e2.y, -e2.z)};
    // Both pairs are swapped together, which keeps entries 2 and 3 the opposites of 0 and 1. Side
    // 1 swaps in either case, sides 0, 2 and 3 only when the tool is not mirrored.
    if (side == 1 || (!mirrored && (side == 0 || side == 2 || side == 3))) {
        std::swap(all[0], all[1]);
        std::swap(all[2], all[3]);
    }
    // The turn takes (x, y) to (y, -x). It covers all four vectors so that edges and record agree.
    if (type == 1)
        for (CVector& v : all)
            v = Turned(v, -GEOM_PI / 2);
    edges[0] = all[0];
    edges[1] = all[1];
    for (int i = 0; i < 4; ++i) {
        record[3 * i] = all[i].x;
        record[3 * i + 1] = all[i].y;
        record[3 * i + 2] = all[i].z;
    }
    offset[0] = offset[1] = offset[2] = 0.0;
    return A;
}

int Profile_Runs_Backward(CProfile& profile)
{
    auto* first = profile.IsEmpty() ? nullptr : dynamic_cast<CGeometrie*>(profile.GetHead());
    auto* last = profile.IsEmpty() ? nullptr : dynamic_cast<CGeometrie*>(profile.GetTail());
    if (!first || !last)
        return 0;
    CVector s, e;
    first->GetStartPoint(s.x, s.y, s.z);
    last->GetEndPoint(e.x, e.y, e.z);
    // From (10, 5) to (10, 2) gives 0 here; to (10, 8) the test below sees equal X and gives 1.
    if (std::fabs(e.x - s.x) < kEdgeTol && e.y < s.y)
        return 0;
    return e.x <= s.x ? 1 : 0;
}

void Keep_Open_Profiles(CProfileList& profiles)
{
    for (POSITION pos = profiles.GetHeadPosition(); pos;) {
        // GetNext moves pos on before the entry is removed, so the walk survives the removal. The
        // profile itself is deleted, so no other pointer to it may be used afterwards.
        const POSITION at = pos;
        CProfile* p = profiles.GetNext(pos);
        if (p && p->IsOpen() == 0) {
            profiles.RemoveAt(at);
            delete p;
        }
    }
}
