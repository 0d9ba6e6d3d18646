/*
 * Finds the hole diameters that a set's machinings leave too small and words the warning. The
 * record overload gathers the position diameters and each definition's cycle type, tool diameter
 * and description, then calls the plain overload, which does the comparison. Hole_LeftSmallText
 * turns the results into lines of text.
 */
#include "drilling_turning/holes/HoleToolCheck.h"

#include <algorithm>
#include <cmath>

#include "drilling_turning/holes/Percage_dialog.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"

namespace {

constexpr double kHoleSizeTol = 0.0005;

// Drilling, deep drilling, counterboring, reaming, tapping, radial drilling: the tool's size.
bool MakesItsOwnSize(int type) { return type == 1 || type == 2 || type == 3 || type == 4 || type == 6 || type == 11; }
// Boring bar, thread milling, user cycle, hole milling, chamfering: any size.
bool ReachesAnySize(int type) { return type == 5 || type == 7 || type == 8 || type == 9 || type == 10; }

CString HoleSizeText(double v)
{
    CString s;
    s.Format("%.4f", v);
    // 12.5000 becomes 12.5 and 50.0000 becomes 50: the loop stops once the point is gone, so the
    // zero of 50 stays.
    while (s.Find('.') >= 0 && (s.Right(1) == "0" || s.Right(1) == "."))
        s = s.Left(s.GetLength() - 1);
    return s;
}

} // namespace

std::vector<HoleLeftSmall> Hole_LeftSmall(const std::vector<double>& holes, const std::vector<HoleMachiningTool>& machinings)
{
    std::vector<double> sizes;
    for (double d : holes)
        if (d > kHoleSizeTol && std::none_of(sizes.begin(), sizes.end(), [d](double s) { return std::fabs(s - d) <= kHoleSizeTol; }))
            sizes.push_back(d);
    std::sort(sizes.begin(), sizes.end());
    std::vector<HoleLeftSmall> out;
    for (double hole : sizes) {
        const HoleMachiningTool* largest = nullptr;
        bool finished = false;
        for (const HoleMachiningTool& m : machinings) {
            // For a D50 hole a D12 drill falls short and is remembered as the largest so far,
            // while a drill of 49.9995 or more, or a cycle for any size, settles the hole.
            if (ReachesAnySize(m.cycleType) || (MakesItsOwnSize(m.cycleType) && m.toolDiameter >= hole - kHoleSizeTol)) {
                finished = true;
                break;
            }
            if (MakesItsOwnSize(m.cycleType) && (!largest || m.toolDiameter > largest->toolDiameter))
                largest = &m;
        }
        // With no size-making tool among the machinings, largest stays null and the hole is not
        // reported.
        if (!finished && largest)
            out.push_back({hole, largest->toolDiameter, largest->tool});
    }
    return out;
}

std::vector<HoleLeftSmall> Hole_LeftSmall(const CPercage_dialog& record, const std::vector<CDefUsi*>& definitions)
{
    std::vector<double> holes;
    for (POSITION pos = record.Positions.GetHeadPosition(); pos;)
        holes.push_back(record.Positions.GetNext(pos)->diameter);
    std::vector<HoleMachiningTool> machinings;
    for (CDefUsi* def : definitions) {
        auto* cycle = def ? dynamic_cast<CCycles_percages*>(def->cycle) : nullptr;
        const CTool* tool = def ? def->GetTool() : nullptr;
        // Null definitions, other kinds of cycle and definitions without a tool are left out.
        if (cycle && tool)
            machinings.push_back({cycle->cycle_type, tool->diameter.GetValue(), tool->description});
    }
    return Hole_LeftSmall(holes, machinings);
}

CString Hole_LeftSmallText(const std::vector<HoleLeftSmall>& holes)
{
    CString text;
    for (const HoleLeftSmall& h : holes) {
        CString line;
        // Each \x escape must be followed by a character that is not a hex digit, or that
        // character would join the escape.
        line.Format("Attention: les trous de diam\xE8tre D%s ne sont perc\xE9s qu'au diam\xE8tre D%s (%s): aucun "
                    "usinage ne les am\xE8ne \xE0 leur diam\xE8tre.\n",
                    HoleSizeText(h.hole).GetString(), HoleSizeText(h.tool).GetString(), h.toolText.GetString());
        text += line;
    }
    return text;
}
