#include "milling/StrategyVCarve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "contours/ProfileNest.h"
#include "contours/ProfileShape.h"
#include "geometry/Goto_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/ProgressSink.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/MedialAxis.h"
#include "milling/PassOrdering.h"
#include "milling/PathContext.h"
#include "milling/PathLink.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "milling/ProfileLoading.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

constexpr double TOL = 0.0005;
constexpr double TOL2 = 2.5e-7;
// The chord tolerance of the contours never goes below this.
constexpr double MIN_CHORD = 0.01;

CString Format(const char* pattern, int a, int b)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return CString(buf);
}

// A piece as a polyline, simplified; none when shorter than the tolerance.
CPolyline_type* MakePiece(const std::vector<CVector>& pts)
{
    auto* poly = new CPolyline_type(static_cast<UINT>(pts.size()), pts.data());
    poly->Simplify(TOL);
    if (poly->GetLength() < TOL) {
        delete poly;
        return nullptr;
    }
    return poly;
}

// The pieces of a chain tree follow the chain's walk, each from where the previous one ended
// (or from where the surface let it go); the tree is oriented as a whole by the cycle's sense:
// with sens 1 it climbs from its start, else it descends. Orienting each piece on its own would
// break the chain wherever its depth turns.
void OrientTree(CGrElemTree& tree, int sens)
{
    CVector S, E;
    if (!Chain_First_Start(&S, &tree) || !Chain_Last_End(&E, &tree))
        return;
    if (!(sens == 1 ? S.z - E.z > 5e-7 : E.z - S.z > 5e-7))
        return;
    CGrElemTree reversed;
    while (!tree.IsEmpty()) {
        CGraphicElem* e = tree.RemoveTail();
        if (e->IsContourElement())
            static_cast<CGeometrie*>(e)->Reverse();
        reversed.AddTail(e);
    }
    while (!reversed.IsEmpty())
        tree.AddTail(reversed.RemoveHead());
}

// The vertical cut at the deepest medial point of a nest, from the surface to the point's
// height; none when that height does not go below the surface.
CGrElemTree* Plunge(const std::vector<CMedialChain>& chains, const CTool& tool, double f, double floor,
                    double depthOffset, double topZ)
{
    const CMedialPoint* deepest = nullptr;
    for (const CMedialChain& chain : chains)
        for (const CMedialPointList& list : chain)
            for (const CMedialPoint& m : list)
                if (!deepest || m.r > deepest->r)
                    deepest = &m;
    if (!deepest)
        return nullptr;
    const double z = f * Tool_Height_At_Diameter(2.0 * deepest->r, floor, tool) + depthOffset + topZ;
    if (z > topZ - TOL)
        return nullptr;
    const CVector pts[2] = {CVector(deepest->x, deepest->y, topZ), CVector(deepest->x, deepest->y, z)};
    auto* tree = new CGrElemTree;
    tree->AddTail(new CPolyline_type(2, pts));
    return tree;
}

// Whether a cutter height stands at the floor: the medial point lies deeper than it allows.
bool Capped(double height, double floor)
{
    return height <= floor + 1e-9;
}

// Between two medial points of which one lies deeper than the floor allows and the other not
// (aCapped, bCapped: Capped of each point's height), the point where the cutter reaches the
// floor: the straight move between them would cut the corner of the depth profile there and
// run shallow. The clearance is taken to vary linearly between the points.

void AddCapCrossing(const CMedialPoint& a, bool aCapped, const CMedialPoint& b, bool bCapped, double floor,
                    const CTool& tool, double f, double base, std::vector<CVector>& pts)
{
    if (aCapped == bCapped)
        return;
    auto capped = [&](double r) { return Capped(Tool_Height_At_Diameter(2.0 * r, floor, tool), floor); };
    double lo = 0.0, hi = 1.0;  // lo on a's side, hi on b's
    for (int i = 0; i < 50; ++i) {
        const double t = (lo + hi) / 2;
        if (capped(a.r + (b.r - a.r) * t) == aCapped)
            lo = t;
        else
            hi = t;
    }
    const double t = (lo + hi) / 2;
    const CVector p(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, f * floor + base);
    if (pts.empty() || pts.back().Dist2(p) > 0.0)
        pts.push_back(p);
}

POSITION FirstContourPosition(const CGrElemTree& path)
{
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        if (path.GetNext(pos)->IsContourElement())
            return here;
    }
    return nullptr;
}

void DeleteNests(CPtrList& nests)
{
    for (POSITION pos = nests.GetHeadPosition(); pos;) {
        auto* node = static_cast<ProfileNestNode*>(nests.GetNext(pos));
        delete node->profile;
        delete node;
    }
    nests.RemoveAll();
}

}  // namespace

std::vector<std::vector<CVector>> VCarve_Cut_Pieces(const std::vector<CVector>& points)
{
    std::vector<std::vector<CVector>> pieces;
    if (points.size() < 2)
        return pieces;
    std::deque<CVector> list(points.begin(), points.end());
    int run = 0;
    CVector current = points[0];
    for (size_t k = 1; k < points.size(); ++k) {
        const CVector previous = current;
        current = points[k];
        if (previous.z < TOL || current.z < TOL) {
            ++run;
        } else if (run <= 1) {
            list.pop_front();
            ++run;
        } else {
            pieces.emplace_back(list.begin(), list.begin() + run);
            list.erase(list.begin(), list.begin() + run);
            run = 0;
        }
    }
    if (list.size() >= 2)
        pieces.emplace_back(list.begin(), list.end());
    return pieces;
}

void Strategy_VCarve(CPathContext& c, CGrElemTree& path, BYTE /*openWall*/, CVector position)
{
    CProgressPass progress;
    const int n = c.levelCount;
    // No level (an empty level list, or no depth): no path.
    if (n <= 0 || static_cast<int>(c.zLevels.size()) < n || !c.tool || !c.cycle) {
        c.zLevels.clear();
        return;
    }
    const CTool& tool = *c.tool;
    std::vector<std::vector<CGrElemTree*>> slices(static_cast<size_t>(n));
    c.shortMaxDistance = 0.0;
    c.levelCount = 1;
    c.currentZ = 0.0;
    CPtrList nests;
    Profiles_Load_Geometry(c, nests, c.zLevels[static_cast<size_t>(n - 1)], 0.0, 0.0, 0.0);
    const double chord = std::max(c.cycle->tolerance.GetValue(), MIN_CHORD);
    const double depthOffset = c.cycle->depth_offset;
    const int sens = c.cycle->sens;

    const int nestCount = nests.GetCount();
    int i = 0;
    for (POSITION pos = nests.GetHeadPosition(); pos;) {
        auto* node = static_cast<ProfileNestNode*>(nests.GetNext(pos));
        ++i;
        progress.Phase(Format("Set %d/%d A", i, nestCount));
        progress.Set(i);
        if (!node->outer.IsEmpty() || !node->profile || node->profile->IsOpen())
            continue;
        // The outer profile, then its islands, as points within the chord tolerance.
        std::vector<CProfile*> profiles{node->profile};
        for (POSITION ip = node->inner.GetHeadPosition(); ip;)
            profiles.push_back(node->inner.GetNext(ip)->profile);
        std::vector<CContourSample> contours;
        int total = 0;
        for (CProfile* p : profiles) {
            CPolyline_type* poly = p ? Chain_To_Polyline(chord, *p) : nullptr;
            if (!poly || poly->GetCount() < 2) {
                delete poly;
                continue;
            }
            CContourSample sample;
            for (UINT k = 0; k + 1 < poly->GetCount(); ++k)
                sample.push_back(poly->GetPoint(k));
            total += static_cast<int>(sample.size());
            contours.push_back(std::move(sample));
            delete poly;
        }
        progress.Set(100);
        progress.Phase(Format("Set %d/%d B", i, nestCount));
        std::vector<CMedialChain> chains;
        const bool built = total > 0 && Compute_Medial_Chains(contours, chains);
        progress.Set(100);
        if (!built)
            continue;  // a region the diagram cannot be built for is skipped
        progress.Phase(Format("Set %d/%d C", i, nestCount));
        for (int s = 0; s < n; ++s) {
            const double f = n == 1 ? 1.0 : double(s + 1) / n;
            c.currentZ = c.zLevels[static_cast<size_t>(s)];
            const double floor = c.currentZ - c.topZ;
            int k = 0;
            bool carved = false;
            for (const CMedialChain& chain : chains) {
                // The chain's point lists in one run, each shared vertex once: an edge too
                // short to make a piece of its own would otherwise leave a gap in the tree.
                auto* tree = new CGrElemTree;
                std::vector<CVector> pts;
                const CMedialPoint* before = nullptr;
                bool beforeCapped = false;
                for (const CMedialPointList& list : chain)
                    for (const CMedialPoint& m : list) {
                        const double h = Tool_Height_At_Diameter(2.0 * m.r, floor, tool);
                        const bool capped = Capped(h, floor);
                        if (before)
                            AddCapCrossing(*before, beforeCapped, m, capped, floor, tool, f, depthOffset + c.topZ,
                                           pts);
                        const CVector p(m.x, m.y, f * h + depthOffset + c.topZ);
                        if (pts.empty() || pts.back().Dist2(p) > 0.0)
                            pts.push_back(p);
                        before = &m;
                        beforeCapped = capped;
                    }
                for (const std::vector<CVector>& piece : VCarve_Cut_Pieces(pts))
                    if (CPolyline_type* poly = MakePiece(piece))
                        tree->AddTail(poly);
                OrientTree(*tree, sens);
                if (tree->IsEmpty()) {
                    delete tree;
                } else {
                    slices[static_cast<size_t>(s)].push_back(tree);
                    carved = true;
                }
                progress.Set(++k * 100 / static_cast<int>(chains.size()));
            }
            // A round region whose chains all shrink to its centre: the cutter goes straight
            // down there, the dot is carved rather than lost.
            if (!carved)
                if (CGrElemTree* dot = Plunge(chains, tool, f, floor, depthOffset, c.topZ))
                    slices[static_cast<size_t>(s)].push_back(dot);
        }
    }
    DeleteNests(nests);

    // Emission, slice after slice.
    for (std::vector<CGrElemTree*>& slice : slices) {
        if (slice.empty())
            continue;
        CGrElemTreeList trees;
        for (CGrElemTree* t : slice)
            trees.AddTail(t);
        slice.clear();
        // A climbing sense keeps the trees climbing: no downhill turn then.
        Chains_Order_Nearest(trees, 0, sens == 1 ? 0 : 1);
        const int count = trees.GetCount();
        progress.Phase(Format("Slice %d/%d D", 1, count));
        progress.Set(1);
        int k = 0;
        while (!trees.IsEmpty()) {
            CGrElemTree* t = trees.RemoveHead();
            // Every element after the path's first comes from where the path ends: a straight
            // step when only the height differs, else a link (through the surface when the
            // element starts lower).
            while (!t->IsEmpty()) {
                CGraphicElem* e = t->RemoveHead();
                CVector L, S;
                if (e->IsContourElement() && Chain_Last_End(&L, &path)) {
                    static_cast<CGeometrie*>(e)->GetStartPoint(S.x, S.y, S.z);
                    const double dxy2 = (S.x - L.x) * (S.x - L.x) + (S.y - L.y) * (S.y - L.y);
                    if (dxy2 < TOL2) {
                        if (dxy2 + (S.z - L.z) * (S.z - L.z) >= TOL2)
                            path.AddTail(new CSegment_type(L, S));
                    } else if (S.z < L.z) {
                        const CVector above(S.x, S.y, L.z + c.topZ);
                        Path_Link(nullptr, c, path, nullptr, L, above, -1.0);
                        Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_PLUNGE]);
                        path.AddTail(new CSegment_type(above, S));
                        Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_WORK]);
                    } else {
                        Path_Link(nullptr, c, path, nullptr, L, S, -1.0);
                    }
                }
                path.AddTail(e);
            }
            delete t;
            if (k > 0 || count == 1)
                progress.Set((k + 1) * 100 / count);
            ++k;
        }
    }

    // Closing.
    if (!path.IsEmpty()) {
        const int direction = tool.cut_conditions.sens;
        const double speed = tool.cut_conditions.spindle.GetValue();
        Path_Set_Spindle(TECH_SPINDLE_CW, direction, path, path.GetHeadPosition(), speed);
        CVector F;
        const POSITION firstPos = FirstContourPosition(path);
        if (firstPos && Chain_First_Start(&F, &path)) {
            if (F.z + TOL < position.z) {
                // The descent from the start height, after the spindle record.
                const POSITION seg = path.InsertBefore(firstPos, new CSegment_type(CVector(F.x, F.y, position.z), F));
                Path_Set_Feed(path, FALSE, seg, c.feeds[FEED_PLUNGE]);
                Path_Set_Feed(path, FALSE, firstPos, c.feeds[FEED_WORK]);
            } else {
                Path_Set_Feed(path, FALSE, firstPos, c.feeds[FEED_WORK]);
            }
        }
        CVector L;
        if (Chain_Last_End(&L, &path)) {
            auto* up = new CGoto_type(6, L.x, L.y, position.z, c.feeds[FEED_RISE]);
            up->SetStartPoint(L.x, L.y, L.z);
            path.AddTail(up);
        }
        if (CReferentiel* frame = c.operation ? c.operation->attributes.GetReferential() : nullptr) {
            path.AddTail(new CTech_infos_type(TECH_MOVES_FRAME, frame));
            path.AddTail(new CTech_infos_type(TECH_FRAME_CLOSE, 0.0));
        }
        Path_Set_Spindle(TECH_SPINDLE_STOP, direction, path, nullptr, speed);
    }
    c.zLevels.clear();
}
