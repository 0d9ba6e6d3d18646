#include "milling/StrategyRest.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/ChainUtil.h"
#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/CornerRests.h"
#include "milling/LoopChaining.h"
#include "milling/PassEntry.h"
#include "milling/PassOutput.h"
#include "milling/PathContext.h"
#include "milling/StrategyMessages.h"
#include "milling/PathLink.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "milling/ProfileLoading.h"
#include "milling/ToolRoom.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"

namespace {

constexpr int FACING = 4;
constexpr unsigned char ROUNDING_ARC = 2;

CCycles_fraisage* MillCycle(CDefUsi* d)
{
    return d ? dynamic_cast<CCycles_fraisage*>(d->cycle) : nullptr;
}

// The tool's diameter value held at another value for a while, always given back.
struct DiameterHold {
    CTool& tool;
    double own;
    DiameterHold(CTool& t, double value) : tool(t), own(t.GetDiameter()) { tool.diameter.SetValue(value); }
    void Restore() { tool.diameter.SetValue(own); }
    ~DiameterHold() { Restore(); }
};

struct RestPath {
    CGrElemTree* elems;
    CVector first;
    int count = 0;
    double length = 0.0;
};

// The element lies along an element of the set's loops.
bool OnLoop(COffsetSet& s, CGeometrie& g)
{
    CVector m(0, 0, 0);
    g.GetPointAt(0.5, &m);
    for (int k = s.sourceCount; k < s.profileCount; ++k) {
        POSITION p = s.elements.FindIndex(s.start[k]);
        for (int i = 0; i < s.count[k] && p; ++i) {
            CVector q = m;
            if (AsGeom(s.elements.GetNext(p))->IsPointOnXY(&q, 1, GEOM_TOL))
                return true;
        }
    }
    return false;
}

// The island lies inside the region: a point of it off the region's boundary lies inside
// (a region closed by reach arcs between the wall and an island runs along that island).
bool IslandInRegion(const CProfile& region, const CGrElemTree& island)
{
    for (POSITION p = island.GetHeadPosition(); p;) {
        CGeometrie* g = AsGeom(island.GetNext(p));
        if (!g)
            continue;
        CVector m(0, 0, 0);
        g->GetPointAt(0.5, &m);
        bool onBoundary = false;
        for (POSITION q = region.GetHeadPosition(); q && !onBoundary;) {
            CGeometrie* e = AsGeom(region.GetNext(q));
            CVector t = m;
            onBoundary = e && e->IsPointOnXY(&t, 1, GEOM_TOL);
        }
        if (!onBoundary)
            return Chain_Contains_Point(region, m);
    }
    return false;
}

bool FirstPoint(const CGrElemTree& t, CVector* p)
{
    return Chain_First_Start(p, &t);
}

}  // namespace

bool Strategy_Rest_Roughing(CPathContext& c, const CApproachMoves* approach, CGrElemTree& path, BYTE drafted,
                            CVector /*current*/)
{
    if (!c.tool || !c.cycle || !c.operation)
        return true;
    COneUsinage& op = *c.operation;
    CCycles_fraisage& cy = *c.cycle;
    CTool& tool = *c.tool;
    const double D = tool.GetDiameter(), Rc = tool.GetCornerRadius();

    // The previous roughing. Where it plunged does not matter: it cut every region of the
    // operation, wherever its plunge point lay (keeping only the region that held that point
    // dropped the islands and the other regions, or everything when the point lay outside).
    double Dp = 0.0, Ap = 0.0;
    if (CDefUsiList* defs = op.GetDefUsiList()) {
        std::vector<CDefUsi*> list;
        for (POSITION pos = defs->GetHeadPosition(); pos;)
            list.push_back(defs->GetNext(pos));
        int here = -1;
        for (int i = 0; i < static_cast<int>(list.size()); ++i)
            if (list[static_cast<size_t>(i)] == op.GetDefUsi())
                here = i;
        for (int i = here - 1; i >= 0; --i) {
            CDefUsi* d = list[static_cast<size_t>(i)];
            CCycles_fraisage* pc = MillCycle(d);
            if (!pc || pc->strategy == FACING || d->GetToolDiameter() == 0.0
                || pc->island_geometry != cy.island_geometry)
                continue;
            Dp = d->GetToolDiameter();
            Ap = pc->side_offset.GetValue();
            break;
        }
    }
    if (std::fabs(Dp) < GEOM_TOL)
        return true;
    if (std::fabs(Dp - 2.0 * D) < GEOM_TOL)
        Dp += 0.001;
    if (std::fabs(c.sideStep) < GEOM_TOL)
        return false;

    const double speed = tool.cut_conditions.spindle.GetValue();
    Path_Set_Spindle(TECH_SPINDLE_CW, tool.cut_conditions.sens, path, nullptr, speed);
    const double startZ = c.approachPoint.z;
    c.currentZ = startZ;
    Build_Island_Profiles(c, 0, D, Rc, c.sideAllowance, cy.depth_offset);
    COffsetSet& set = c.profileSet;
    std::vector<std::vector<RestPath>> levels;
    std::vector<std::unique_ptr<CToolRoom>> rooms;
    for (int k = 0; k < c.levelCount; ++k) {
        const double Z = c.zLevels[static_cast<size_t>(k)];
        c.currentZ = Z;
        levels.emplace_back();
        std::vector<RestPath>& rest = levels.back();
        struct IslandCopies {
            std::vector<CGrElemTree*> v;
            ~IslandCopies()
            {
                for (CGrElemTree* t : v) {
                    t->DeleteAll();
                    delete t;
                }
            }
        } islandCopies;
        CProfileList regions;
        {
            BYTE draft = 0;
            int islands = 0;
            DiameterHold hold(tool, Dp);
            Profiles_Load_With_Islands(c, &draft, &islands, Z, 0.0, Rc, Dp);
            c.sideStep = Dp;
            // The passes go to the right of a clockwise wall and of counter-clockwise islands,
            // whichever way they were drawn.
            Profiles_Orient_Pocket(set);
            // Where the current tool's centre may go at the level, for its entries.
            rooms.push_back(std::make_unique<CToolRoom>());
            rooms.back()->AddSources(set, 1, D / 2.0 + c.sideAllowance, D / 2.0 + c.islandAllowance);
            // The islands, kept for the regions: a region that holds one is machined round it.
            for (int i = 1; i < set.sourceCount; ++i) {
                auto* copy = new CGrElemTree;
                POSITION q = set.elements.FindIndex(set.start[i]);
                for (int j = 0; j < set.count[i] && q; ++j)
                    if (CGeometrie* g = dynamic_cast<CGeometrie*>(set.elements.GetNext(q)))
                        copy->AddTail(g->Duplicate());
                islandCopies.v.push_back(copy);
            }
            set.OffsetGenerations(1, 1, Dp / 2.0, Dp, Ap, Ap, PATH_NO_CORNER_LIMIT);
            set.BuildRestRegions(regions, 1, (2.0 * Ap + Dp) / 2.0);
        }
        for (POSITION rp = regions.GetHeadPosition(); rp;) {
            CProfile* region = regions.GetNext(rp);
            // A loop that runs as the islands do is the wall of an island that the earlier
            // pass went all round: a hole of the region round it, not material left.
            if (region->ComputeOrientation() == 1)
                continue;
            set.Clear(true);
            set.AddChain(*region, 0, 0, 0);
            if (set.sourceCount > 0) {
                Profile_Orient(set, 0, -1);
                for (CGrElemTree* island : islandCopies.v)
                    if (IslandInRegion(*region, *island))
                        set.AddChain(*island, 0, 0, 0);
                if (set.sourceCount > 1)
                    Profiles_Orient_Pocket(set);
            }
            // Just inside the reach arc.
            CGeometrie* reach = nullptr;
            CGeometrie* rounding = nullptr;
            for (POSITION q = region->GetHeadPosition(); q;) {
                CGraphicElem* g = region->GetNext(q);
                if (g->GetType() != 3)
                    continue;
                const BYTE flag = static_cast<CArc_type*>(g)->GetFilletMark();
                if (flag == CORNER_FLAG_REST && !reach)
                    reach = AsGeom(g);
                if (flag == ROUNDING_ARC && !rounding)
                    rounding = AsGeom(g);
            }
            if (reach) {
                const CVector C = static_cast<CArc_type*>(reach)->GetCentre(), S = Elem_StartPoint(*reach);
                // Inside the circle the previous tool cleared, by the tool radius and its
                // allowance: the arc's ends lie on the wall.
                CVector v = S - C;
                v.z = 0.0;
                const double len = v.Length();
                if (len > 0.0)
                    v.SetLength(std::max(0.0, len - 0.0001 - D / 2.0 - c.sideAllowance));
                c.approachPoint = CVector(C.x + v.x, C.y + v.y, c.approachPoint.z);
            } else if (rounding) {
                const CVector e = Elem_EndPoint(*rounding);
                c.approachPoint = CVector(e.x, e.y, c.approachPoint.z);
            }
            c.retractPoint = c.approachPoint;
            c.sideStep = Overlap_To_Step(cy.overlap.GetString(), tool.cut_conditions.DLD.GetText(), D, Rc);
            if (!set.OffsetGenerations(c.contourCount, 1, D / 2.0, c.sideStep, c.sideAllowance, c.islandAllowance,
                                       PATH_NO_CORNER_LIMIT))
                continue;
            set.CleanCornerRests(1);
            // Cutting direction.
            const bool T0 = tool.cut_conditions.sens == 0;
            const signed char ref = set.orientation[0];
            for (int i = set.sourceCount; i < set.profileCount; ++i) {
                const bool rev = (T0 != (cy.sens == 1)) ? (set.orientation[i] == ref || set.pass[i] == 0)
                                                         : (set.orientation[i] != ref && set.pass[i] != 0);
                if (rev)
                    set.ReverseProfile(i);
            }
            // Loops inside the reach of the previous tool's corner are left out.
            const double h = (Dp - D) / 2.0;
            for (int i = set.profileCount - 1; i >= set.sourceCount; --i) {
                POSITION q = set.elements.FindIndex(set.start[i]);
                CArc_type* small = nullptr;
                CGraphicElemList loop;
                for (int j = 0; j < set.count[i] && q; ++j) {
                    CGraphicElem* g = set.elements.GetNext(q);
                    loop.AddTail(g);
                    if (!small && g->GetType() == 3 && static_cast<CArc_type*>(g)->GetFilletMark() == CORNER_FLAG_REST
                        && std::fabs(static_cast<CArc_type*>(g)->GetRadius()) < h)
                        small = static_cast<CArc_type*>(g);
                }
                if (!small)
                    continue;
                const CVector C = small->GetCentre();
                CArc_type circle;
                circle.SetCircle(CVector(C.x + h, C.y, C.z), C, CVector(0, 0, 1));
                bool crosses = false;
                for (POSITION lp = loop.GetHeadPosition(); lp && !crosses;)
                    crosses = !CrossingPoints(*AsGeom(loop.GetNext(lp)), circle).empty();
                if (!crosses)
                    set.RemoveProfile(i);
            }
            // Every loop of the region is a rest path's: the chaining goes on from path to path
            // as with the automatic plunge position, which a rest path has (it is entered where
            // it starts); with a fixed one it stopped after the first path (a region parted
            // where the tool does not pass kept its other parts: up to 104 mm² by an island).
            CGrElemTreeList paths;
            {
                CPlungePositionHold automatic(c, 1);
                Loops_Chain_Paths(0, c, paths);
            }
            // Every path is a rest path: a region whose loops part where the tool does not
            // pass between them gives several (keeping the first alone left the others uncut).
            while (!paths.IsEmpty()) {
                CGrElemTree* first = paths.RemoveHead();
                CGrElemTree* moves = new CGrElemTree;
                RestPath r{moves, CVector(0, 0, 0)};
                // The path starts on its first loop: the move that brings the tool there from
                // the approach point goes (the rest path is entered where it starts).
                while (!first->IsEmpty() && !(first->GetHead()->IsContourElement() && OnLoop(set, *AsGeom(first->GetHead()))))
                    delete first->RemoveHead();
                while (!first->IsEmpty()) {
                    CGraphicElem* g = first->RemoveHead();
                    if (g->IsContourElement() && !(g->GetType() == 3
                                                   && static_cast<CArc_type*>(g)->GetFilletMark() == CORNER_FLAG_REST)) {
                        moves->AddTail(g);
                        ++r.count;
                        r.length += AsGeom(g)->GetLength();
                    } else {
                        delete g;
                    }
                }
                delete first;
                if (FirstPoint(*moves, &r.first))
                    rest.push_back(r);
                else
                    delete moves;
            }
        }
        for (POSITION rp = regions.GetHeadPosition(); rp;)
            delete regions.GetNext(rp);
        regions.RemoveAll();
    }
    Delete_Island_Profiles(c);

    // The first level's paths in nearest order.
    if (!levels.empty()) {
        std::vector<RestPath>& f = levels.front();
        for (size_t i = 0; i + 1 < f.size(); ++i) {
            size_t best = i + 1;
            for (size_t j = i + 2; j < f.size(); ++j)
                if (f[j].first.DistXY(f[i].first) < f[best].first.DistXY(f[i].first))
                    best = j;
            std::swap(f[i + 1], f[best]);
        }
    }
    // A path that repeats at a later level as a shifted copy of one of the first level is
    // written once as a subprogram and called there.
    const bool subprograms = !Path_HasSweptProfile(&op) && !drafted && c.levelCount >= 2;
    auto same = [](const RestPath& a, const RestPath& b) {
        return a.count == b.count && std::fabs(a.length - b.length) < 0.001 && a.first.DistXY(b.first) < GEOM_TOL;
    };
    std::vector<bool> repeated(levels.empty() ? 0 : levels.front().size(), false);
    if (subprograms)
        for (size_t l = 1; l < levels.size(); ++l)
            for (size_t j = 0; j < levels[l].size() && j < repeated.size(); ++j)
                repeated[j] = repeated[j] || same(levels[l][j], levels[0][j]);

    c.currentZ = startZ;
    CVector cur = c.approachPoint;
    bool firstPath = true;
    for (size_t l = 0; l < levels.size(); ++l)
        for (size_t j = 0; j < levels[l].size(); ++j) {
            RestPath& r = levels[l][j];
            c.approachPoint = CVector(r.first.x, r.first.y, c.approachPoint.z);
            c.retractPoint = c.approachPoint;
            const double pathZ = r.first.z;
            // The tool enters the rest material from above it: the level above where the paths
            // there took it off, the stock's top elsewhere.
            double from = l > 0 && Path_Disc_Cleared(path, r.first, D / 2.0, c.zLevels[l - 1]) ? c.zLevels[l - 1]
                                                                                                 : std::max(c.topZ, pathZ);
            if (firstPath) {
                if (approach)
                    approach->MoveAbove(r.first.x, r.first.y);
                from = std::max(from, startZ);
            } else if (cur.DistXY(r.first) > GEOM_TOL) {
                // The transition comes down above the material standing over the path.
                // Between two rest regions the straight way may pass the wall where the
                // earlier tool's reach meets it (a star's notch): it goes over the stock.
                c.currentZ = pathZ;
                const bool whole = c.levelsClearWhole;
                c.levelsClearWhole = false;
                c.linkLeavesCleared = [](const CVector&, const CVector&) { return true; };
                Path_Link(nullptr, c, path, nullptr, cur, CVector(r.first.x, r.first.y, from), -1.0);
                c.linkLeavesCleared = nullptr;
                c.levelsClearWhole = whole;
            } else {
                from = std::max(from, cur.z);
            }
            firstPath = false;
            c.currentZ = pathZ;
            CGrElemTree entry;
            static const CToolRoom none;
            const CToolRoom& room = l < rooms.size() ? *rooms[l] : none;
            Pass_Add_Plunge_In_Room(room, from, *r.elems, entry, cy.plunge_type, cy.plunge_shape, tool,
                                    CVector(r.first.x, r.first.y, pathZ), 0.0, cy.plunge_value, cy.ramp_angle,
                                    cy.plunge_length, pathZ, c.feeds[FEED_PLUNGE], c.feeds[FEED_APPROACH]);
            while (!entry.IsEmpty())
                path.AddTail(entry.RemoveHead());
            // Where the loops' reach arcs were left out the path does not go on: a transition
            // joins the pieces (at the level where the straight way stays in the room).
            {
                const bool whole = c.levelsClearWhole;
                c.levelsClearWhole = false;
                c.linkLeavesCleared = [&room](const CVector& a, const CVector& b) {
                    CSegment_type way(a, b);
                    return !room.HoldsMove(way);
                };
                Path_Link_Gaps(*r.elems, c);
                c.linkLeavesCleared = nullptr;
                c.levelsClearWhole = whole;
            }
            const bool marked = subprograms && j < repeated.size() && repeated[j]
                && (l == 0 || same(r, levels[0][j]));
            if (marked)
                path.AddTail(new CTech_infos_type(l == 0 ? TECH_SUB_BEGIN : TECH_SUB_CALL, static_cast<double>(j)));
            Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_WORK]);
            Pass_Append_Modulated(c, path, *r.elems, static_cast<int>(j), 0);
            if (marked)
                path.AddTail(new CTech_infos_type(TECH_SUB_END, static_cast<double>(j)));
            Chain_Last_End(&cur, &path);
            delete r.elems;
            r.elems = nullptr;
        }
    if (std::fabs(c.currentZ - startZ) > GEOM_TOL && !firstPath) {
        Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_RAPID]);
        path.AddTail(new CSegment_type(cur, CVector(cur.x, cur.y, startZ)));
    }
    if (CReferentiel* frame = op.attributes.GetReferential()) {
        path.AddTail(new CTech_infos_type(TECH_MOVES_FRAME, frame));
        path.AddTail(new CTech_infos_type(TECH_FRAME_CLOSE, 0.0));
    }
    Path_Set_Spindle(TECH_SPINDLE_STOP, 1, path, nullptr, speed);
    return true;
}
