/*
 * Turns the contours of an operation and of its cycle's islands at one level into profiles, and
 * gathers them in the context's profileSet or in a caller's list of nested nodes. LoadContour
 * produces the raw profiles, which LoadOwnProfiles and LoadIslands prepare for the loaders further
 * down. LoadOwnProfiles empties profileSet first, so anything added to the set has to come after
 * it. Profiles pass between lists as bare pointers: the receiving list takes them with AddTail and
 * the source forgets them with RemoveAll, which keeps one owner.
 */
#include "milling/ProfileLoading.h"

#include <cmath>

#include "cad_io/FacetGroup.h"
#include "contours/ChainUtil.h"
#include "contours/ProfileNest.h"
#include "contours/ProfileShape.h"
#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/Segment_type.h"
#include "milling/MillingDocument.h"
#include "milling/PathContext.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"

namespace {

// Strategies that machine along a chain that need not close.
bool FollowsOpenChains(int strategy)
{
    switch (strategy) {
    case 6: case 7: case 12: case 13: case 14: case 15:
        return true;
    default:
        return false;
    }
}

bool MachinesIsland(const CPathContext& c)
{
    return c.cycle && c.cycle->island_geometry == 1;
}

int Strategy(const CPathContext& c)
{
    // Without a cycle the -1 matches none of the strategy tests, so chains are not treated as open
    // and Profiles_Load_With_Islands adds them without nesting.
    return c.cycle ? c.cycle->strategy : -1;
}

// A single element that closes on itself: a full circle, or one whose ends meet.
bool ClosesAlone(CGeometrie& g)
{
    if (g.GetType() == 3 && static_cast<CArc_type&>(g).IsFullCircle())
        return true;
    return Elem_StartPoint(g).Dist(Elem_EndPoint(g)) < GEOM_TOL;
}

// The contour of an operation at the level as closed profiles appended to out, with the
// swept profile's chain pairs joined.
void LoadContour(COneUsinage& op, CDefUsi* definition, CProfileList& out, signed char side,
                 double level, double distance, double cornerRadius, double diameter)
{
    CProfileList work;
    op.Chain_Offset_Contour(&work, 0, -1, -1, side, 1, definition, level, distance, cornerRadius,
                            diameter);
    // An open second contour under a swept profile gives chains in pairs, which are closed into
    // loops here before anyone else sees them.
    if (Path_HasSweptProfile(&op) && op.secondContour && Chain_Ends_Apart(*op.secondContour))
        Profiles_Join_Pairs(work);
    out.AddTail(&work);
    work.RemoveAll();
}

// The operation's own profiles at the level: cleaned, and turned round when the cycle
// machines an island.
void LoadOwnProfiles(CPathContext& c, CProfileList& out, double level, double distance,
                     double cornerRadius, double diameter)
{
    c.profileSet.Clear(true);
    if (!c.operation)
        return;
    const bool island = MachinesIsland(c);
    LoadContour(*c.operation, c.operation->GetDefUsi(), out, island ? -1 : 1, level, distance,
                cornerRadius, diameter);
    for (POSITION pos = out.GetHeadPosition(); pos;) {
        CProfile* p = out.GetNext(pos);
        Chain_Clean(*p);
        if (island) {
            // Reversing the elements also flips the orientation, so it is negated, and the box and
            // length are renewed to match.
            Elems_Reverse(*p, 0, p->GetCount(), p->IsOpen() != 0);
            p->SetOrientation(static_cast<signed char>(-p->GetOrientation()));
            p->ComputeBox();
            p->ResetLength();
        }
    }
}

void DeleteProfiles(CProfileList& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos;)
        delete list.GetNext(pos);
    list.RemoveAll();
}

}  // namespace

bool COffsetSet::AddClosedRuns(CPathContext& c)
{
    COneUsinage* op = c.operation;
    if (!op || !op->machinedGeometry)
        return false;
    const CGrElemTree& chain = *op->machinedGeometry;
    const BYTE reverse = MachinesIsland(c) ? 1 : 0;
    const int before = sourceCount;
    // A run counts the elements that AddChain takes: those of 0.0005 or more.
    int first = 0, count = 0, index = 0;
    // index counts every list position, count only the elements long enough to matter. With a
    // record at 0, segments at 1, 3 and 4 and a tiny element at 2, a run closing at 4 is passed as
    // first 1, count 3.
    CVector runStart(0, 0, 0);
    for (POSITION pos = chain.GetHeadPosition(); pos; ++index) {
        CGeometrie* g = AsGeom(chain.GetNext(pos));
        if (!g || std::fabs(g->GetLength()) < GEOM_TOL)
            continue;
        if (count == 0) {
            first = index;
            runStart = Elem_StartPoint(*g);
            if (ClosesAlone(*g)) {
                AddChain(chain, reverse, first, 1);
                continue;
            }
            count = 1;
            continue;
        }
        ++count;
        if (Elem_EndPoint(*g).Dist(runStart) < GEOM_TOL) {
            AddChain(chain, reverse, first, count);
            count = 0;
        }
    }
    if (sourceCount > before)
        return true;
    // Only when no closed run was added may the whole chain go in as it stands, and only for swept
    // profiles or strategies that accept open chains. The arguments 0, 0 pass it undivided, as for
    // whole profiles elsewhere.
    if (Path_HasSweptProfile(op) || FollowsOpenChains(Strategy(c)))
        AddChain(chain, reverse, 0, 0);
    return sourceCount > before;
}

// Turns the profile's slice of the shared element array and leaves orientation[index] as it was;
// Profile_Orient updates that itself.
void COffsetSet::ReverseProfile(int index)
{
    if (index < 0 || index >= profileCount)
        return;
    Elems_Reverse(elements, start[index], count[index], open[index] != 0);
}

void Profiles_Load_Geometry(CPathContext& c, CPtrList& target, double level, double distance,
                            double cornerRadius, double diameter)
{
    CProfileList work;
    LoadOwnProfiles(c, work, level, distance, cornerRadius, diameter);
    CPtrList* nodes = nullptr;
    Profiles_Nest(work, nodes, 2);
    // target takes over the nodes, so only the list that carried them is deleted.
    if (nodes) {
        target.AddTail(nodes);
        delete nodes;
    }
}

// A swept island's top is its reference height plus the highest Y of its section: -10 and 4 give
// -6. Other islands use the higher of z and z - d, so z = 0 gives 0 with d = 5 and 5 with d = -5.
// False, with *top untouched, comes only from a facet kind without facets.
bool Island_Top(COneUsinage& island, double* top, bool* swept)
{
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    island.GetReferences(&a, &x, &y, &z, &d);
    *swept = Path_HasSweptProfile(&island);
    if (*swept) {
        CVector min, max;
        GetListBox(*island.sweptSection, &min, &max);
        *top = z + max.y;
        return true;
    }
    const int kind = island.GetKind();
    if (kind == KIND_FACET_MODEL || kind == KIND_IMAGE_ENGRAVING) {
        CFacetGroup* facets = island.GetFacets();
        if (!facets || facets->IsEmpty())
            return false;
        CVector min, max;
        facets->GetBox(&min, &max);
        *top = max.z;
        return true;
    }
    *top = std::max(z, z - d);
    return true;
}

namespace {

// The contours of the cycle's island operations that reach above the level, appended to
// islands; drafted tells whether one that gave profiles has a draft angle or a swept profile,
// and a swept island reaching the level gives sweptTop.
void LoadIslands(CPathContext& c, CProfileList& islands, double level, double distance, double cornerRadius,
                 double diameter, bool* drafted, bool* sweptTopKnown, double* sweptTop)
{
    if (!c.operation || !c.cycle)
        return;
    // Islands are offset with the definition of the machined operation, not with their own.
    CDefUsi* definition = c.operation->GetDefUsi();
    const bool machinesIsland = MachinesIsland(c);
    for (int group : c.cycle->island_groups) {
        COneUsinage* island = Milling_FindUsinageByGroup(group);
        if (!island)
            continue;
        double top = 0.0;
        bool swept = false;
        if (!Island_Top(*island, &top, &swept))
            continue;
        // A swept island is loaded whatever its top, and the last one reaching the level supplies
        // sweptTop. Any other island must rise above the level: at level -3 a top of -3 is
        // skipped, a top of 0 is loaded.
        if (swept) {
            if (top > level - GEOM_TOL) {
                *sweptTop = top;
                *sweptTopKnown = true;
            }
        } else if (top - level < GEOM_TOL) {
            continue;
        }
        CProfileList mine;
        // A plain island gets the side opposite to the one LoadOwnProfiles uses for the
        // operation's contour; a swept island gets -1 in both cases.
        const signed char side = machinesIsland && !swept ? 1 : -1;
        LoadContour(*island, definition, mine, side, level, distance, cornerRadius, diameter);
        BYTE open = 0, islandDrafted = 0;
        island->GetDraftFlags(&open, &islandDrafted);
        // Any island with a swept profile or a draft angle marks the load, not only the
        // last one read.
        if (islandDrafted && !mine.IsEmpty())
            *drafted = true;
        islands.AddTail(&mine);
        mine.RemoveAll();
    }
}

}  // namespace

void Profiles_Load_With_Islands(CPathContext& c, BYTE* draftFlag, int* islandCount,
                                double level, double distance, double cornerRadius,
                                double diameter)
{
    CProfileList own, islands;
    LoadOwnProfiles(c, own, level, distance, cornerRadius, diameter);
    if (!c.operation)
        return;
    const bool machinesIsland = MachinesIsland(c);
    bool sweptTopKnown = false;
    double sweptTop = 0.0;
    bool drafted = false;
    LoadIslands(c, islands, level, distance, cornerRadius, diameter, &drafted, &sweptTopKnown, &sweptTop);
    for (POSITION pos = islands.GetHeadPosition(); pos;) {
        CProfile* p = islands.GetNext(pos);
        // One swept top away from the level moves the profiles of all islands to the level, not
        // just those of the swept one.
        if (sweptTopKnown && std::fabs(sweptTop - level) >= GEOM_TOL)
            p->SetZ(level);
        Chain_Clean(*p);
        // This counts profiles, not island operations, and adds to the caller's value. draftFlag
        // is likewise only set, never cleared, so both need a starting value.
        if (islandCount)
            ++*islandCount;
    }
    if (drafted && draftFlag)
        *draftFlag = 1;

    COffsetSet& set = c.profileSet;
    const int strategy = Strategy(c);
    // These strategies take the chains side by side without nesting. Own chains go in first,
    // because Profiles_Orient_Pocket treats index 0 differently from the rest.
    if (strategy != 0 && strategy != 1 && strategy != 16) {
        const BYTE reverse = machinesIsland ? 1 : 0;
        for (POSITION pos = own.GetHeadPosition(); pos;)
            set.AddChain(*own.GetNext(pos), reverse, 0, 0);
        for (POSITION pos = islands.GetHeadPosition(); pos;)
            set.AddChain(*islands.GetNext(pos), 1, 0, 0);
        DeleteProfiles(own);
        DeleteProfiles(islands);
        return;
    }
    for (POSITION pos = islands.GetHeadPosition(); pos;) {
        CProfile* p = islands.GetNext(pos);
        p->Reverse();
        p->ComputeOrientation();
        p->ComputeBox();
        p->ResetLength();
    }
    own.AddTail(&islands);
    islands.RemoveAll();
    CPtrList* nodes = nullptr;
    Profiles_Nest(own, nodes, 2);
    CProfileList nested;
    // Only the nodes and their list are deleted; the profiles live on in nested, so own merely
    // forgets its pointers.
    if (nodes) {
        for (POSITION pos = nodes->GetHeadPosition(); pos;) {
            ProfileNestNode* node = static_cast<ProfileNestNode*>(nodes->GetNext(pos));
            nested.AddTail(node->profile);
            delete node;
        }
        delete nodes;
    }
    own.RemoveAll();
    set.AppendProfiles(set.profileCount, nested);
    set.sourceCount = set.profileCount;
}

// Takes the profiles two by two and closes each pair with two segments. A from (0,0) to (10,0) and
// B from (10,2) to (0,2) gain (10,0)-(10,2) and (0,2)-(0,0), so B has to run against A. An
// unpaired last profile is deleted: five profiles leave two loops.
void Profiles_Join_Pairs(CProfileList& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION atA = pos;
        CProfile* A = list.GetNext(pos);
        if (!pos) {
            list.RemoveAt(atA);
            delete A;
            break;
        }
        POSITION atB = pos;
        CProfile* B = list.GetNext(pos);
        list.RemoveAt(atB);
        CVector aStart(0, 0, 0), aEnd(0, 0, 0), bStart(0, 0, 0), bEnd(0, 0, 0);
        Chain_End_Points(*A, &aStart, nullptr, &aEnd, nullptr);
        Chain_End_Points(*B, &bStart, nullptr, &bEnd, nullptr);
        A->AddTail(new CSegment_type(aEnd, bStart));
        while (!B->IsEmpty())
            A->AddTail(B->RemoveHead());
        A->AddTail(new CSegment_type(bEnd, aStart));
        A->CheckOpen();
        A->ResetLength();
        A->ComputeBox();
        delete B;
    }
}

void Chain_Rotate_Start(POSITION pos, CGraphicElemList& list)
{
    if (!pos || pos == list.GetHeadPosition())
        return;
    // Moves the elements before pos to the tail one at a time: a b c d with pos at c becomes c d a
    // b.
    int before = 0;
    for (POSITION p = list.GetHeadPosition(); p && p != pos; list.GetNext(p))
        ++before;
    if (before == list.GetCount())
        return;  // not an element of the list
    for (int i = 0; i < before; ++i)
        ListAddTail(list, ListRemoveHead(list));
}

void Profile_Orient(COffsetSet& s, int i, signed char wanted)
{
    // Only an exactly opposite orientation triggers the reversal; a profile with orientation 0 is
    // left alone.
    if (s.orientation[i] == -wanted) {
        s.ReverseProfile(i);
        s.orientation[i] = wanted;
    }
}

void Profiles_Orient_Pocket(COffsetSet& set)
{
    for (int i = 0; i < set.sourceCount; ++i)
        Profile_Orient(set, i, i == 0 ? -1 : 1);
}

// Adds to the set without clearing it, so it can follow an earlier load. Open and empty profiles
// are dropped, and the swept top is ignored, so heights stay as loaded. The result is the growth
// of profileCount.
int Profiles_Add_Cycle_Islands(CPathContext& c, double level, double distance, double cornerRadius, double diameter)
{
    CProfileList islands;
    bool drafted = false, sweptTopKnown = false;
    double sweptTop = 0.0;
    LoadIslands(c, islands, level, distance, cornerRadius, diameter, &drafted, &sweptTopKnown, &sweptTop);
    COffsetSet& set = c.profileSet;
    int added = 0;
    for (POSITION pos = islands.GetHeadPosition(); pos;) {
        CProfile* p = islands.GetNext(pos);
        Chain_Clean(*p);
        if (!p->IsEmpty() && !p->IsOpen()) {
            const int before = set.profileCount;
            set.AddChain(*p, 1, 0, 0);
            added += set.profileCount - before;
        }
    }
    DeleteProfiles(islands);
    return added;
}
