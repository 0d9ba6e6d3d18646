// The offset profile set: the source contours of one path computation and every loop
// generated from them, kept as runs of one shared element tree with a row of values per
// profile and the lists of profiles linked to each profile.
#pragma once

#include <vector>

#include "base/collections.h"
#include "base/wintypes.h"
#include "geometry/ElemJoin.h"
#include "contours/Profile.h"
#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CPathContext;

// The pass regions: one list of material-boundary profiles per pass.
typedef CTypedPtrList<CObList, CProfileList*> CPassRegionList;

class COffsetSet {
public:
    // Profile slots are allocated on the first AddChain and grown by this many.
    static constexpr int SLOT_BLOCK = 70;

    COffsetSet() = default;
    // Deletes the elements and the pass-region profiles left in the set.
    ~COffsetSet();
    COffsetSet(const COffsetSet&) = delete;
    COffsetSet& operator=(const COffsetSet&) = delete;

    // Adds a source profile of copies of count elements of list from index first (count 0:
    // to the end); reverse 1 reverses it. Elements shorter than 0.0005 are skipped, splines
    // and polylines become segments and arcs (one unit of count each), a full circle two
    // half circles. A range that yields nothing adds no profile.
    void AddChain(const CGraphicElemList& list, BYTE reverse, int first, int count);
    // Profile count + 1; every per-profile array grows by SLOT_BLOCK slots when the count
    // reaches the capacity, so slot profileCount is always valid and zero.
    void Grow();
    // all: every element deleted, both counts 0. Otherwise the generated profiles only.
    // The slots from the remaining count on are zeroed; link lists are kept.
    void Clear(bool all);
    // Reverses every generated profile in place (orientation values are kept).
    void ReverseGenerated();
    // Hands copies of the generated profiles out in their order, each as a new element tree
    // (the caller owns them); the set keeps its own.
    void TakeLoops(std::vector<CGrElemTree*>& out) const;
    // Moves the elements of every profile of the list into the set as new profiles from
    // index first (the profile count), deletes the profiles and empties the list.
    // Returns the number of profiles added.
    int AppendProfiles(int first, CProfileList& profiles);
    // Deletes profile k and its elements; the following profiles and link entries move
    // down by one.
    void RemoveProfile(int k);
    // Adds b to the link list of a unless it is there (one direction).
    void Link(int a, int b);
    // Removes the entry b from every link list.
    void UnlinkEverywhere(int b);
    bool IsLinkedAnywhere(int b) const;
    bool HasAnyLink() const;

    // The raw offset of count elements from element index first by one distance
    // (Chain_Offset) as a new last profile: only its run is set, for TrimLastOffset.
    void OffsetProfile(int first, int count, int open, double distance, double angleLimit);
    // Takes the raw last profile out again and appends its clean loops (gouging judged
    // against the source profile, distance = the offset's absolute distance), with pass
    // number 0 and the source as parent. Returns the number of loops appended.
    int TrimLastOffset(int source, int open, double distance);
    // Chains loose elements into closed profiles (pass number pass, parent 0, touching loops
    // joined) appended from index first; appended receives their number. loose is emptied.
    void ChainAndAppend(CGrElemTree& loose, int first, int pass, int& appended);

    // Offset generations (OffsetGenerations.cpp).
    // The passes of pocket-like strategies: every source profile offset by sign x (first +
    // its allowance: contourAllowance for profile 0, islandAllowance for the others), then
    // each new loop again by sign x step, generation after generation, each generation
    // settled, until passes generations are built (passes 0: until one is empty). False,
    // building nothing, for a step-over that is not below the tool diameter (with more than
    // one pass) or a step below 0.0005 (with other than one pass).
    bool OffsetGenerations(int passes, signed char sign, double first, double step,
                           double contourAllowance, double islandAllowance, double angleLimit);
    // Settles the last n profiles (generation pass, offset distance d): loops of different
    // parents cut where they cross, the pieces nearer than d to the other parent removed, the
    // rest chained again into loops of pass number pass and parent 0 linked to the parents
    // they run along, then filtered by orientation. Returns the generation's size.
    int SettleGeneration(int n, int pass, double d);
    // The same for a generation of loops around islands whose first profile (the wall's
    // offset) takes no part but stays; the count includes it.
    int SettleIslandGeneration(int n, int pass, double x);
    // Cuts the elements of profiles a and b where they cross; true when anything was cut or
    // they share a coincident element.
    bool SplitAtCrossings(int a, int b);
    // Removes from the last n profiles the loops whose orientation differs from profile 0's,
    // unless they lie inside (or, with testCrossings, cross) a new loop of that orientation;
    // a removed loop takes the new loops inside it along. Returns the number left.
    int FilterGeneration(int n, bool testCrossings);

    // Loops around islands (IslandLoops.cpp).
    // Grows loops around the islands (source profiles 1 on) by the step, generation after
    // generation (count 0: until they have merged into the wall's offset), each clipped by
    // the wall's offset at sign x (r + wall allowance); the loops are regrouped by
    // generation, the pieces on the wall's first offset removed (their loops become open),
    // and each loop linked with the loops of its own and of the previous group. False,
    // building nothing, without islands, for a step below 0.0005, or for a step wider than
    // the tool with count above 1.
    bool BuildIslandLoops(int count, signed char sign, int isOpen, double r, double step,
                          double wallAllowance, double islandAllowance);
    // Walk over the loops (LoopWalk.cpp): the start next to the first loop's first element
    // not shared with the second, then WalkLoops into a new tree of out. False when the
    // start element cannot be found.
    bool BeginLoopWalk(CPathContext& context, CGrElemTreeList& out, int strategy, int sense,
                       int linkFlag);
    // The loops as one path into the last tree of out, from the start loop entered at its
    // first element's start (the point, where the tool comes from, receives it): loop after
    // loop by the three searches (linked open loops, any open loop, closed loops whose outer
    // neighbours are cut), linked along the wall's offset or by transitions. False when the
    // walk ends.
    bool WalkLoops(CPathContext& context, CGrElemTreeList& out, int startLoop, CVector& start,
                   int sense, int linkFlag);
    // Copies of the elements of the wall's first offset (BuildIslandLoops).
    CGrElemTree wallOffset;
    // The tool radius and the allowances the loops round the islands keep (BuildIslandLoops).
    double loopRadius = 0.0, loopWallAllowance = 0.0, loopIslandAllowance = 0.0;

    // Rest-machining regions (RestRegions.cpp): what the one generated pass (of a previous
    // tool) leaves of the source contours within its reach b, closed by the reach circles at
    // its convex corners for sign (corner flag 3), as closed profiles appended to regions
    // (owned by the caller). Regions whose ends all lie within 0.05 of their reach arc's
    // middle are dropped. The set is left empty.
    void BuildRestRegions(CProfileList& regions, signed char sign, double b);

    // Strategy profile loading (ProfileLoading.cpp).
    // Adds the operation's machined chain one profile per closed run (a run closes where an
    // element ends at the run's start; a closed single element is a run of its own), reversed
    // when the cycle machines an island. Without a closed run the whole chain is added for a
    // swept profile and the contouring strategies only. True when a profile was added.
    bool AddClosedRuns(CPathContext& context);
    // Reverses the run of profile index in place.
    void ReverseProfile(int index);

    // Pass output (PassOutput.cpp).
    // Offsets the loaded contours once by distance (the allowances grown by extra) and hands
    // each loop over as a new element tree in out (emptied first, its trees not deleted); the
    // set is left as it was. Nothing when |extra| is below 0.0005.
    void OffsetToTrees(CPathContext& context, CGrElemTreeList& out, signed char orientation,
                       double distance, double extra);

    // Pass corner smoothing (PassSmoothing.cpp): the corners of every generated loop of the
    // second and later generations that turn the convex way for sign become arcs of the
    // cycle's smoothing radius (corner flag 4).
    void SmoothPasses(signed char sign);

    // Corner rest clean-up (CornerRests.cpp): where the step-over is larger than the tool
    // radius or the passes were smoothed, an excursion into each convex corner of a pass
    // clears what the pass before left there; rest regions that no excursion clears become
    // closed profiles of the set, linked to the passes they border.
    void CleanCornerRests(signed char sign);

    // Nearest-neighbour ordering (PassOrdering.cpp): the generated profiles, the first one
    // kept first, each followed by the remaining one whose start lies nearest to where it
    // ends (with bothWays, or its end, run backwards with its orientation negated); they are
    // renumbered from the source count and lose their elements shorter than 0.0005.
    void OrderPassesNearest(CPathContext& context, bool bothWays);

    // The path context whose profile set this is (none for a set on its own): its tool and
    // side step bound the offset generations.
    const CPathContext* context = nullptr;

    int sourceCount = 0;
    int profileCount = 0;
    // Per profile slot (capacity many).
    std::vector<int> start;
    std::vector<int> count;
    std::vector<int> pass;
    std::vector<int> parent;
    std::vector<CVector> boxMin;
    std::vector<CVector> boxMax;
    std::vector<int> open;
    int capacity = 0;
    CGrElemTree elements;
    CPassRegionList passRegions;
    // One list per slot: the profiles linked to that profile.
    std::vector<std::vector<int>> links;
    std::vector<signed char> orientation;

private:
    // Settles the last n profiles, the first keep of them taking no part.
    int SettleTail(int n, int pass, double d, int keep);
    // Allocates the first SLOT_BLOCK zeroed slots when there are none.
    void EnsureSlots();
    // Sets the capacity, zeroing the new slots.
    void Resize(int newCapacity);
    // Zeroes the per-profile values of slots from index first to the capacity.
    void ZeroSlots(int first);
    // Deletes the elements from list index first to the end.
    void DeleteElementsFrom(int first);
    // Moves the elements from list index first to the end, in order, into out (not indexed
    // there), keeping the index of what stays in step.
    void TakeElementsFrom(int first, CGrElemTree& out);
    // Profiles j > k start count places further on (count may be negative).
    void ShiftStartsAfter(int k, int count);
    // The excursion of loop i at its corner k (a smoothing arc there when smoothed) into the
    // rest region, whose list position arcPos holds the region's corner arc; the number of
    // elements the loop gained.
    int CornerExcursion(int i, int k, bool smoothed, const CVector& C, double F, CProfile& region,
                        POSITION arcPos);
};
