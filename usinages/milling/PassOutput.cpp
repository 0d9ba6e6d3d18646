/*
 * Moves finished passes into the tool path with feeds adapted on arcs, builds and deletes the
 * profiles of an operation and its islands, and hands offset loops out of the offset set as
 * separate trees. The profile functions form a pair: what Build_Island_Profiles creates on the
 * operation and the island groups, Delete_Island_Profiles removes by the same group list, so that
 * list must not change in between.
 */
#include "milling/PassOutput.h"

#include <cmath>

#include "geometry/Arc_type.h"
#include "milling/MillingDocument.h"
#include "milling/PathContext.h"
#include "milling/PathRecords.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

// The side code of an arc's feed modulation: -1 where the cut runs with the cutter's
// rotation against the material on the arc's inside, +1 otherwise.
int ArcSide(double radius, int sens, int passIndex)
{
    // With sens 2 the even passes are judged like sens 0 and the odd ones like sens 1. A radius of
    // 4 on pass 3 therefore gives -1, but +1 on pass 2.
    const bool even = passIndex % 2 == 0;
    if ((radius < 0.0 && (sens == 0 || (sens == 2 && even)))
        || (radius > 0.0 && (sens == 1 || (sens == 2 && !even))))
        return -1;
    return 1;
}

}  // namespace

void Pass_Append_Modulated(CPathContext& c, CGrElemTree& path, CGrElemTree& pass, int passIndex,
                           int noModulation)
{
    const bool modulate = c.cycle && c.cycle->feed_modulation == 1 && c.tool;
    while (!pass.IsEmpty()) {
        // Each element leaves the pass before it enters the path, so it has one owner at a time
        // and the pass ends up empty.
        CGraphicElem* e = pass.CGraphicElemList::RemoveHead();
        if (!modulate || e->GetType() != 3) {
            path.AddTail(e);
            continue;
        }
        const double r = static_cast<CArc_type*>(e)->GetRadius();
        const int side = noModulation ? 0 : ArcSide(r, c.cycle->sens, passIndex);
        // Any feed record has to stand before the arc it applies to, so this call comes before the
        // arc is added.
        const bool wrote = Path_Modulate_Feed(*c.tool, path, side, 0, nullptr, std::fabs(r));
        path.AddTail(e);
        // Without this the elements after the arc would keep its modified feed.
        if (wrote)
            Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_WORK]);
    }
    pass.RemoveAll();
}

void Build_Island_Profiles(CPathContext& c, int passNumber, double toolDiameter,
                           double cornerRadius, double sideAllowance, double floorAllowance)
{
    if (!c.operation)
        return;
    // The allowance is built in by enlarging the tool: a diameter of 10 and a corner radius of 1
    // with a side allowance of 0.5 give 11 and 1.5. The floor allowance is passed on separately.
    const double D = toolDiameter + 2.0 * sideAllowance;
    const double R = cornerRadius + sideAllowance;
    const signed char s = c.cycle && c.cycle->island_geometry == 1 ? -1 : 1;
    CDefUsi* definition = c.operation->GetDefUsi();
    c.operation->BuildSections(s, passNumber, definition, D, R, floorAllowance);
    if (!c.cycle)
        return;
    for (int group : c.cycle->island_groups)
        if (COneUsinage* island = Milling_FindUsinageByGroup(group)) {
            // Islands are cut on the side opposite to the operation's own profile, except those
            // with a swept profile, which take -1 whatever s is.
            const signed char side = Path_HasSweptProfile(island) ? -1 : static_cast<signed char>(-s);
            island->BuildSections(side, passNumber, definition, D, R, floorAllowance);
        }
}

void Delete_Island_Profiles(CPathContext& c)
{
    if (!c.operation)
        return;
    c.operation->DeleteProfiles();
    if (!c.cycle)
        return;
    for (int group : c.cycle->island_groups)
        if (COneUsinage* island = Milling_FindUsinageByGroup(group))
            island->DeleteProfiles();
}

void COffsetSet::OffsetToTrees(CPathContext& c, CGrElemTreeList& out, signed char orientation,
                               double distance, double extra)
{
    out.RemoveAll();
    if (std::fabs(extra) < GEOM_TOL)
        return;
    // The new loops are appended behind the existing profiles, so n marks where they begin and
    // what the set returns to.
    const int n = profileCount;
    OffsetGenerations(1, orientation, distance, distance, extra + c.sideAllowance,
                      extra + c.islandAllowance, 0.0);
    if (profileCount <= n)
        return;
    // The loops leave the set as trees of their own; their links go with them.
    for (int k = n; k < profileCount; ++k) {
        CGrElemTree* tree = new CGrElemTree;
        POSITION pos = elements.FindIndex(start[k]);
        for (int i = 0; i < count[k] && pos; ++i)
            tree->AddTail(elements.GetNext(pos));
        out.AddTail(tree);
        links[k].clear();
        // Other profiles may still refer to slot k, which is about to disappear.
        UnlinkEverywhere(k);
    }
    CGrElemTree taken;
    TakeElementsFrom(start[n], taken);
    // The trees now own these elements, so this list must let go of them without deleting them.
    taken.CGraphicElemList::RemoveAll();
    profileCount = n;
    ZeroSlots(n);
}
