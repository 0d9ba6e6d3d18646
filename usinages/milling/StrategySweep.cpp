#include "milling/StrategySweep.h"

#include "contours/ChainContain.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/ChainUtil.h"
#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemJoin.h"
#include "geometry/Fillet.h"
#include "geometry/Intersect.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/BoundaryLinks.h"
#include "milling/PassEntry.h"
#include "milling/PassLeads.h"
#include "milling/PassOutput.h"
#include "milling/PathContext.h"
#include "milling/StrategyMessages.h"
#include "milling/PathLink.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "milling/SweepLines.h"
#include "milling/ToolRoom.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

constexpr BYTE JOINT_ROUNDING_FLAG = 4;

int IndexOf(const CSweepLine& line, POSITION pos)
{
    int i = 0;
    for (POSITION p = line.GetHeadPosition(); p; ++i) {
        if (p == pos)
            return i;
        line.GetNext(p);
    }
    return -1;
}

// The position dir records on from pos (dir 1 towards the tail), or none.
POSITION StepRecords(const CSweepLine& line, POSITION pos, int dir, int count)
{
    for (int k = 0; k < count && pos; ++k)
        dir == 1 ? line.GetNext(pos) : line.GetPrev(pos);
    return pos;
}

// The joint of a (ending there) and b (starting there) rounded with radius r: the points of
// tangency sought at 1 - r / length on a (0.5 when negative) and r / length on b. The arc
// (corner flag 4) is made only when both its ends lie on their elements; a's end and b's
// start are then cut back to them.
CArc_type* Round_Joint(CGeometrie& a, CGeometrie& b, double r)
{
    const double la = a.GetLength(), lb = b.GetLength();
    if (la < GEOM_TOL || lb < GEOM_TOL)
        return nullptr;
    double ta = 1.0 - r / la;
    if (ta < 0.0)
        ta = 0.5;
    const double tb = std::min(1.0, r / lb);
    CVector p1(0, 0, 0), p2(0, 0, 0);
    a.GetPointAt(ta, &p1);
    b.GetPointAt(tb, &p2);
    std::unique_ptr<CArc_type> arc(new CArc_type);
    if (!Elem_Fillet(*arc, a, b, r, 0.0, p1, p2, 0))
        return nullptr;
    const CVector s = Elem_StartPoint(*arc), e = Elem_EndPoint(*arc);
    if (!a.IsPointOn(&s, 1, GEOM_TOL) || !b.IsPointOn(&e, 1, GEOM_TOL))
        return nullptr;
    a.SetEndPoint(s.x, s.y, s.z);
    b.SetStartPoint(e.x, e.y, e.z);
    arc->SetFilletMark(JOINT_ROUNDING_FLAG);
    return arc.release();
}

// One level's chaining of spans into passes, in the rotated frame. Lines are known by their
// place in the all-lines list; a line of the scan list that was emptied is gone (null).
struct SweepLevel {
    CPathContext& c;
    CCycles_fraisage& cy;
    CSweepLineList& scan;
    const CSweepLineList& all;  // copies of the level's lines, every record kept
    double s;
    double r;  // the smoothing radius
    std::vector<CSweepLine*> lines;
    CGrElemTree level;
    CGrElemTree pending;
    bool pendingAcross = false;  // the pending link came from Sweep_Link_Across
    SweepCrossing last{};
    CSegment_type* previous = nullptr;  // the previous pass, the level's last element
    bool havePass = false;
    int dir = 1;
    int scanDir = 1;
    int cur = -1;              // the current line
    POSITION rec = nullptr;    // a record position on it
    bool fresh = false;        // a fresh line asked for
    int failures = 1;
    int remembered = -1;
    // Passes cut where no link reached: a transition takes the tool there and it enters the
    // material again.
    std::vector<const CGeometrie*> restarts;

    SweepLevel(CPathContext& context, CSweepLineList& lines_, const CSweepLineList& copies, double spacing)
        : c(context), cy(*context.cycle), scan(lines_), all(copies), s(spacing), r(context.cycle->smoothing_radius)
    {
        for (POSITION p = scan.GetHeadPosition(); p;)
            lines.push_back(scan.GetNext(p));
    }

    bool Complete() const { return scan.IsEmpty(); }
    bool DirectCut() const { return !havePass || (cy.plunge_position != 0 && cy.plunge_type == 0); }

    // The next line of the scan list from line from in the scan direction, from its head or
    // tail when that runs off the end; -1 when none is left.
    int NextLine(int from) const
    {
        const int n = static_cast<int>(lines.size());
        if (scanDir == 1) {
            for (int i = from + 1; i < n; ++i)
                if (lines[i])
                    return i;
            for (int i = 0; i < n; ++i)
                if (lines[i])
                    return i;
        } else {
            for (int i = (from < 0 ? n : from) - 1; i >= 0; --i)
                if (lines[i])
                    return i;
            for (int i = n - 1; i >= 0; --i)
                if (lines[i])
                    return i;
        }
        return -1;
    }

    int LinesFollowing(int from) const
    {
        int k = 0;
        const int n = static_cast<int>(lines.size());
        for (int i = scanDir == 1 ? from + 1 : from - 1; i >= 0 && i < n; i += scanDir == 1 ? 1 : -1)
            k += lines[i] ? 1 : 0;
        return k;
    }

    // The pending link joined to the previous pass and to the pass from A, rounded with the
    // smoothing radius where an arc fits; A moves to the arc's end.
    void Join(CVector& A, const CVector& B)
    {
        const double Z = c.currentZ;
        std::vector<CGeometrie*> link;
        while (!pending.IsEmpty()) {
            CGraphicElem* e = pending.RemoveHead();
            if (!e->IsContourElement()) {
                delete e;
                continue;
            }
            CGeometrie* g = static_cast<CGeometrie*>(e);
            g->SetZ(Z);
            link.push_back(g);
        }
        if (link.empty())
            return;
        size_t first = 0, end = link.size();
        CArc_type* in = nullptr;
        CArc_type* out = nullptr;
        if (std::fabs(r) >= GEOM_TOL) {
            const double R = std::fabs(r);
            if (!pendingAcross && previous && Elem_StartPoint(*previous).DistXY(Elem_StartPoint(*link[0])) > GEOM_TOL)
                for (size_t k = 0; k < link.size() && !in; ++k)
                    if ((in = Round_Joint(*previous, *link[k], R)) != nullptr)
                        first = k;
            if (A.Dist(B) >= GEOM_TOL) {
                CSegment_type pass(A, B);
                for (size_t k = link.size(); k > first && !out; --k)
                    if ((out = Round_Joint(*link[k - 1], pass, R)) != nullptr) {
                        end = k;
                        A = pass.GetStart();
                    }
            }
        }
        if (in) {
            level.ReindexElem(previous);
            level.AddTail(in);
        }
        for (size_t k = 0; k < link.size(); ++k)
            if (k < first || k >= end)
                delete link[k];
            else
                level.AddTail(link[k]);
        if (out)
            level.AddTail(out);
    }

    // Cuts the span of the record at pos of line li: to the next record at an even index
    // (dir 1), to the previous one at an odd index (dir 0).
    void Cut(int li, POSITION pos)
    {
        CSweepLine& line = *lines[static_cast<size_t>(li)];
        const int index = IndexOf(line, pos);
        POSITION other = pos;
        SweepCrossing* a = line.GetAt(pos);
        if (index % 2 == 0) {
            line.GetNext(other);
            dir = 1;
        } else {
            line.GetPrev(other);
            dir = 0;
        }
        if (!other)
            return;
        SweepCrossing* b = line.GetAt(other);
        // The record beyond the span in the direction of the pass.
        rec = StepRecords(line, other, dir, 1);
        line.RemoveAt(pos);
        line.RemoveAt(other);
        cur = li;
        if (line.IsEmpty()) {
            scan.RemoveAt(scan.Find(&line));
            delete &line;
            lines[static_cast<size_t>(li)] = nullptr;
            rec = nullptr;
        }
        const double Z = c.currentZ;
        CVector A(a->x, a->y, Z);
        const CVector B(b->x, b->y, Z);
        Join(A, B);
        pendingAcross = false;
        previous = nullptr;
        if (CVector(a->x, a->y, Z).Dist(B) >= GEOM_TOL) {
            Path_Set_Feed(level, FALSE, nullptr, c.feeds[FEED_WORK]);
            previous = new CSegment_type(A, B);
            level.AddTail(previous);
        }
        last = *b;
        havePass = true;
        if (cy.sens == 2)
            dir = 1 - dir;
        if (failures > 2 && LinesFollowing(li) >= 2)
            scanDir = 1 - scanDir;
        failures = 1;
    }

    void TakeLink(CGrElemTree& link, bool across)
    {
        DeleteElems(&pending);
        while (!link.IsEmpty())
            pending.AddTail(link.RemoveHead());
        pendingAcross = across;
    }

    // The candidate's profile, in order, for a link across lines.
    void ProfileOf(const SweepCrossing& r, CGraphicElemList& elems) const
    {
        COffsetSet& set = c.profileSet;
        if (r.profile < 0 || r.profile >= set.profileCount)
            return;
        POSITION p = set.elements.FindIndex(set.start[r.profile]);
        for (int i = 0; i < set.count[r.profile] && p; ++i)
            elems.AddTail(set.elements.GetNext(p));
    }

    bool LinkAcross(int li, POSITION candidate, double limit, int* out = nullptr)
    {
        const CSweepLine& line = *lines[static_cast<size_t>(li)];
        CGraphicElemList elems;
        ProfileOf(*line.GetAt(candidate), elems);
        CGrElemTree link;
        int flag = 0;
        if (elems.IsEmpty()
            || !Sweep_Link_Across(all, scan, line, level, link, elems, *line.GetAt(candidate), &flag, limit, r))
            return false;
        TakeLink(link, true);
        if (out)
            *out = flag;
        return true;
    }

    bool LinkAlong(int li, POSITION* pos, int count, int walk, double limit)
    {
        CGrElemTree link;
        if (!Sweep_Link_Along_Contour(c.profileSet, pos, *lines[static_cast<size_t>(li)], link, last, count, walk,
                                      scanDir, limit))
            return false;
        TakeLink(link, false);
        return true;
    }

    POSITION End(int li) const
    {
        const CSweepLine& line = *lines[static_cast<size_t>(li)];
        return dir == 1 ? line.GetHeadPosition() : line.GetTailPosition();
    }

    // The span nearest the approach point, preferring those it projects onto.
    void CutNearest(const CVector& approach)
    {
        int bestLine = -1;
        POSITION bestRec = nullptr;
        for (int pass = 0; pass < 2 && bestLine < 0; ++pass) {
            double best = 1e300;
            for (size_t li = 0; li < lines.size(); ++li) {
                CSweepLine& line = *lines[li];
                int i = 0;
                for (POSITION rp = line.GetHeadPosition(); rp; ++i) {
                    POSITION r0 = rp;
                    SweepCrossing* a = line.GetNext(rp);
                    SweepCrossing* b = rp ? line.GetAt(rp) : nullptr;
                    if (i % 2 == 1 || !b)
                        continue;
                    CSegment_type span(CVector(a->x, a->y, 0), CVector(b->x, b->y, 0));
                    CVector q = approach, f(0, 0, 0);
                    q.z = 0.0;
                    span.ProjectPoint2(&q, &f);
                    if (pass == 0 && !span.IsPointOnXY(&f, 1, GEOM_TOL))
                        continue;
                    const SweepCrossing* ends[2] = {a, b};
                    for (int k = 0; k < (cy.sens == 2 ? 2 : 1); ++k) {
                        const double d = std::hypot(ends[k]->x - q.x, ends[k]->y - q.y);
                        if (d < best) {
                            best = d;
                            bestLine = static_cast<int>(li);
                            bestRec = k == 0 ? r0 : rp;
                        }
                    }
                }
            }
        }
        if (bestLine >= 0)
            Cut(bestLine, bestRec);
    }

    // Zig-zag: on round the boundary to the next span, or a restart from the first line at a
    // span that links to a machined one. False when the search ends.
    bool NextZigZag()
    {
        DeleteElems(&pending);
        if (rec && cur >= 0 && lines[static_cast<size_t>(cur)]) {
            POSITION p = rec;
            if (LinkAlong(cur, &p, 2, 1 - dir, s)) {
                Cut(cur, p);
                return true;
            }
            cur = NextLine(cur);
            rec = nullptr;
            if (cur < 0)
                return false;
        }
        for (int t = 0; t < 2; ++t) {
            POSITION p = End(cur);
            if (LinkAlong(cur, &p, 0, dir, s + GEOM_TOL)) {
                Cut(cur, p);
                return true;
            }
            dir = 1 - dir;
        }
        if (DirectCut()) {
            Cut(cur, End(cur));
            return true;
        }
        // Restart from the first line. A round that links nothing counts a failure; the next
        // round tries the other end of each line (the same ends again would find nothing new).
        while (failures <= 3) {
            scanDir = 1;
            for (size_t li = 0; li < lines.size(); ++li) {
                if (!lines[li])
                    continue;
                int out = 0;
                const POSITION p = End(static_cast<int>(li));
                if (LinkAcross(static_cast<int>(li), p, s, &out)) {
                    Cut(static_cast<int>(li), p);
                    if (out) {
                        scanDir = 0;
                        fresh = true;
                    }
                    return true;
                }
            }
            ++failures;
            dir = 1 - dir;
        }
        return false;
    }

    // One direction: the next span of the current line, or of a fresh line. False when the
    // search ends.
    bool NextOneWay(bool freshLine)
    {
        if (freshLine) {
            rec = End(cur);
            if (DirectCut()) {
                Cut(cur, rec);
                return true;
            }
            if (LinkAcross(cur, rec, s + 1.0)) {
                Cut(cur, rec);
                return true;
            }
            rec = StepRecords(*lines[static_cast<size_t>(cur)], rec, dir, 2);
            failures = std::min(3, failures + 1);
            return true;
        }
        if (cy.plunge_position != 0 && cy.plunge_type == 0) {
            Cut(cur, rec);
            return true;
        }
        POSITION p = rec;
        if (LinkAlong(cur, &p, 2, 1 - dir, s)) {
            Cut(cur, p);
            return true;
        }
        if (LinkAcross(cur, rec, s)) {
            Cut(cur, rec);
            return true;
        }
        rec = StepRecords(*lines[static_cast<size_t>(cur)], rec, dir, 2);
        return true;
    }

    void Run(const CVector& approach)
    {
        if (lines.empty())
            return;
        dir = cy.sens != 1 ? 1 : 0;
        last = *lines.front()->GetHead();
        // Each turn cuts a span, skips one or moves to another line; the guard only stops
        // a search that would not end.
        size_t records = 0;
        for (CSweepLine* l : lines)
            records += static_cast<size_t>(l->GetCount());
        if (cy.plunge_position == 0)
            CutNearest(approach);
        // Spans that no link reaches (another region of the level, where the tool cannot pass
        // between them) are not left: the search starts again from the first of them, which a
        // transition reaches (they stood uncut with entries other than the vertical plunge).
        for (size_t restart = records + 1; restart > 0; --restart) {
            Search(records);
            if (Complete())
                break;
            int li = -1;
            for (size_t i = 0; i < lines.size() && li < 0; ++i)
                if (lines[i])
                    li = static_cast<int>(i);
            if (li < 0)
                break;
            DeleteElems(&pending);
            dir = cy.sens != 1 ? 1 : 0;
            Cut(li, End(li));
            if (previous)
                restarts.push_back(previous);
            failures = 1;
            remembered = -1;
            fresh = false;
        }
        DeleteElems(&pending);
    }

    void Search(size_t records)
    {
        for (size_t guard = 4 * records + 16; guard > 0 && !Complete(); --guard) {
            // A line is remembered at the second failure; once past it, coming back to that
            // line ends the search, and so does a fourth failure.
            if (failures == 2)
                remembered = cur;
            if (failures > 3)
                break;
            const bool freshLine = !rec || fresh || cur < 0 || !lines[static_cast<size_t>(cur)];
            if (freshLine) {
                const int next = NextLine(cur);
                if (next < 0 || (failures > 2 && next == remembered))
                    break;
                cur = next;
                rec = nullptr;
                fresh = false;
            }
            if (cy.sens == 2 ? !NextZigZag() : !NextOneWay(freshLine))
                break;
        }
    }
};

// Whether the segment from a to b (flat) crosses or touches a generated profile of the set.
bool Crosses_Boundary(COffsetSet& set, const CVector& a, const CVector& b)
{
    CSegment_type seg(CVector(a.x, a.y, 0.0), CVector(b.x, b.y, 0.0));
    for (int k = set.sourceCount; k < set.profileCount; ++k) {
        POSITION p = set.elements.FindIndex(set.start[k]);
        for (int i = 0; i < set.count[k] && p; ++i) {
            CGraphicElem* g = set.elements.GetNext(p);
            if (!g->IsContourElement())
                continue;
            CGeometrie* e = static_cast<CGeometrie*>(g);
            CVector* points = nullptr;
            const int n = Elem_Intersect(seg, *e, &points);
            std::vector<CVector> found(points, points + (n > 0 ? n : 0));
            for (CVector q : found)
                if (e->IsPointOn(&q, 1, GEOM_TOL) && seg.IsPointOn(&q, 1, GEOM_TOL))
                    return true;
        }
    }
    return false;
}

// Each level ends with a pass round every tool-centre boundary, opened where the tool stands:
// the spans stop at the boundary, and between two scan lines a wall keeps the crescents and
// scallops that no span reaches. The gaps to them are bridged with the other transitions.
// Only the boundaries of regions where spans were cut get one, and those that no scan line
// crosses (a region smaller than the side step, where the tool fits only there): a region
// whose spans no link reached stays whole, as its spans do.
void Sweep_Add_Boundary_Passes(CPathContext& c, CGrElemTree& level, double Z, const std::vector<bool>& swept)
{
    CVector at(0, 0, 0);
    bool placed = Chain_Last_End(&at, &level);
    for (int k = c.profileSet.sourceCount; k < c.profileSet.profileCount; ++k) {
        if (k >= static_cast<int>(swept.size()) || !swept[static_cast<size_t>(k)])
            continue;
        CGrElemTree loop;
        POSITION p = c.profileSet.elements.FindIndex(c.profileSet.start[k]);
        for (int i = 0; i < c.profileSet.count[k] && p; ++i) {
            CGraphicElem* e = c.profileSet.elements.GetNext(p);
            if (!e->IsContourElement())
                continue;
            CGeometrie* g = static_cast<CGeometrie*>(e)->Duplicate();
            g->SetZ(Z);
            loop.AddTail(g);
        }
        if (loop.IsEmpty())
            continue;
        if (!placed)
            placed = Chain_First_Start(&at, &loop);
        const CVector flat(at.x, at.y, Z);
        Contour_Open_At(loop, flat, flat);
        if (loop.IsEmpty())
            continue;
        Path_Set_Feed(level, FALSE, nullptr, c.feeds[FEED_WORK]);
        // A start a hair from the end of the last pass (the first and last scan lines lie
        // just inside the boundary) is joined by a segment; farther ones get transitions.
        CVector start(0, 0, 0);
        if (Chain_First_Start(&start, &loop) && start.DistXY(at) > 1e-9 && start.DistXY(at) < GEOM_TOL)
            level.AddTail(new CSegment_type(CVector(at.x, at.y, Z), start));
        while (!loop.IsEmpty())
            level.AddTail(loop.RemoveHead());
        Chain_Last_End(&at, &level);
    }
}

// Whether the straight way from A to S (S on the tool-centre boundary) stays inside it: A lies
// inside the generated profiles (an odd count of them contains it) and the way, short of S,
// meets none of them.
bool Approach_Inside(COffsetSet& set, const CVector& A, const CVector& S)
{
    const CVector flatA(A.x, A.y, 0.0), flatS(S.x, S.y, 0.0);
    const double d = flatA.DistXY(flatS);
    if (d < GEOM_TOL)
        return true;
    int containing = 0;
    for (int k = set.sourceCount; k < set.profileCount; ++k) {
        CGraphicElemList run;
        POSITION p = set.elements.FindIndex(set.start[k]);
        for (int i = 0; i < set.count[k] && p; ++i)
            run.AddTail(set.elements.GetNext(p));
        if (!run.IsEmpty() && Chain_Contains_Point(run, flatA))
            ++containing;
    }
    if (containing % 2 == 0)
        return false;
    const CVector shortOfS = flatS + (flatA - flatS) * (std::min(0.001, d / 2) / d);
    return !Crosses_Boundary(set, flatA, shortOfS);
}

// Whether the straight way between two points of the tool-centre region (either may lie on
// its boundary) stays inside it.
bool Way_Inside(COffsetSet& set, const CVector& A, const CVector& B)
{
    const CVector a(A.x, A.y, 0.0), b(B.x, B.y, 0.0);
    const double d = a.DistXY(b);
    if (d < GEOM_TOL)
        return true;
    const double cut = std::min(0.001, d / 4) / d;
    const CVector a1 = a + (b - a) * cut, b1 = b + (a - b) * cut;
    return Approach_Inside(set, (a1 + b1) * 0.5, a1) && !Crosses_Boundary(set, a1, b1);
}

}  // namespace

bool Strategy_Sweep(CPathContext& c, const CApproachMoves* approach, CGrElemTree& path, BYTE swept)
{
    if (!c.cycle || !c.tool || c.sideStep < GEOM_TOL)
        return false;
    CCycles_fraisage& cy = *c.cycle;
    CTool& tool = *c.tool;
    cy.island_geometry = swept ? 1 : 0;
    const double angle = cy.contour_number * M_PI / 180.0;
    CMatrix44 turn, back;
    turn.SetRotation(2, -angle);
    back.SetRotation(2, angle);
    const size_t pathMark = static_cast<size_t>(path.GetCount());
    Path_Set_Spindle(TECH_SPINDLE_CW, tool.cut_conditions.sens, path, nullptr, tool.cut_conditions.spindle.GetValue());
    CVector A0 = c.approachPoint;
    A0.Transform(turn);
    c.currentZ = A0.z;
    const double D = tool.GetDiameter();
    Build_Island_Profiles(c, 1, D, tool.GetCornerRadius(), c.sideAllowance, cy.depth_offset);

    for (int i = 0; i < c.levelCount; ++i) {
        const double Z = c.zLevels[static_cast<size_t>(i)];
        CSweepLineList scan;
        double s = c.sideStep;
        if (!Sweep_Level_Lines(c, Z, turn, scan, &s)) {
            Sweep_Delete_Lines(scan);
            c.profileSet.Clear(true);
            break;
        }
        // The records, freed when the level is done; the chaining takes them off the lines.
        std::vector<SweepCrossing*> records;
        CSweepLineList all;
        for (POSITION lp = scan.GetHeadPosition(); lp;) {
            CSweepLine* line = scan.GetNext(lp);
            CSweepLine* copy = new CSweepLine;
            for (POSITION rp = line->GetHeadPosition(); rp;) {
                records.push_back(line->GetNext(rp));
                copy->AddTail(records.back());
            }
            all.AddTail(copy);
        }
        const double h0 = c.currentZ;
        c.currentZ = Z;
        SweepLevel run(c, scan, all, s);
        if (!scan.IsEmpty())
            run.Run(A0);
        CGrElemTree& level = run.level;
        {
            // The profiles of the records that the chaining took off the lines.
            std::vector<bool> swept(static_cast<size_t>(std::max(c.profileSet.profileCount, 0)), false);
            std::vector<const SweepCrossing*> left;
            for (POSITION lp = scan.GetHeadPosition(); lp;) {
                CSweepLine* line = scan.GetNext(lp);
                for (POSITION rp = line->GetHeadPosition(); rp;)
                    left.push_back(line->GetNext(rp));
            }
            std::vector<bool> crossed(swept.size(), false);
            for (const SweepCrossing* r : records) {
                if (r->profile < 0 || r->profile >= static_cast<int>(swept.size()))
                    continue;
                crossed[static_cast<size_t>(r->profile)] = true;
                if (std::find(left.begin(), left.end(), r) == left.end())
                    swept[static_cast<size_t>(r->profile)] = true;
            }
            for (int k = c.profileSet.sourceCount; k < c.profileSet.profileCount; ++k)
                if (!crossed[static_cast<size_t>(k)])
                    swept[static_cast<size_t>(k)] = true;
            Sweep_Add_Boundary_Passes(c, level, Z, swept);
        }

        // Where the tool centre may go at the level (in the rotated frame).
        CToolRoom room;
        room.AddSources(c.profileSet, cy.island_geometry == 1 ? -1 : 1, D / 2.0 + c.sideAllowance,
                        D / 2.0 + c.islandAllowance);

        // Gaps between passes: a transition, then the work feed. One that would run across
        // the tool-centre boundary at the level lifts over the material. A pass where the
        // search started again lies in material not cut at the level: the transition ends
        // above it and the tool enters it as at the level's start.
        c.linkLeavesCleared = [&c](const CVector& a, const CVector& b) { return !Way_Inside(c.profileSet, a, b); };
        bool started = false;
        CVector E(0, 0, 0);
        for (POSITION p = level.GetHeadPosition(); p;) {
            POSITION here = p;
            CGraphicElem* e = level.GetNext(p);
            if (!e->IsContourElement())
                continue;
            CGeometrie* g = static_cast<CGeometrie*>(e);
            const CVector S = Elem_StartPoint(*g);
            if (started && S.DistXY(E) >= GEOM_TOL) {
                const bool restart = std::find(run.restarts.begin(), run.restarts.end(), g) != run.restarts.end();
                if (restart && cy.plunge_type != ENTRY_DIRECT) {
                    // Above the pass at the height the level entered from, where the level
                    // before took the material off, else above the stock.
                    double hz = h0;
                    if (i > 0 && !Path_Disc_Cleared(path, S, D / 2.0, h0))
                        hz = A0.z;
                    Path_Link(nullptr, c, level, here, E, CVector(S.x, S.y, hz), -1.0);
                    CGrElemTree rest, moves;
                    for (POSITION q = here; q;) {
                        CGraphicElem* f = level.GetNext(q);
                        if (CGeometrie* fg = dynamic_cast<CGeometrie*>(f))
                            rest.AddTail(fg->Duplicate());
                    }
                    double z = hz;
                    Pass_Add_Plunge_In_Room(room, z, rest, moves, cy.plunge_type, cy.plunge_shape, tool,
                                            CVector(S.x, S.y, Z), 0.0, cy.plunge_value, cy.ramp_angle,
                                            cy.plunge_length, Z, c.feeds[FEED_PLUNGE], c.feeds[FEED_APPROACH]);
                    DeleteElems(&rest);
                    while (!moves.IsEmpty())
                        level.InsertBefore(here, moves.RemoveHead());
                } else {
                    Path_Link(nullptr, c, level, here, E, S, -1.0);
                }
                Path_Set_Feed(level, TRUE, here, c.feeds[FEED_WORK]);
            }
            started = true;
            E = Elem_EndPoint(*g);
        }

        c.linkLeavesCleared = nullptr;
        CVector S(0, 0, 0);
        CGrElemTree entry;
        if (Chain_First_Start(&S, &level)) {
            // The entry point.
            CVector A = A0;
            bool autoFound = false;
            if (cy.plunge_position == 1) {
                // Above the offset chain that reaches highest, nearest its middle.
                CGrElemTreeList chains;
                c.profileSet.OffsetToTrees(c, chains, 1, D * 0.5, cy.plunge_x);
                CGrElemTree* best = nullptr;
                CVector bestLo(0, 0, 0), bestHi(0, 0, 0);
                for (POSITION p = chains.GetHeadPosition(); p;) {
                    CGrElemTree* chain = chains.GetNext(p);
                    CVector lo(0, 0, 0), hi(0, 0, 0);
                    if (chain->IsEmpty())
                        continue;
                    Chain_Box_New(*chain, &lo, &hi, nullptr);
                    if (!best || hi.y > bestHi.y) {
                        best = chain;
                        bestLo = lo;
                        bestHi = hi;
                    }
                }
                autoFound = best != nullptr;
                if (best) {
                    const CVector ref((bestLo.x + bestHi.x) / 2, bestHi.y + (bestHi.y - bestLo.y), bestHi.z);
                    CGraphicElem* e = nullptr;
                    POSITION at = nullptr;
                    double d = 0.0;
                    Chain_Nearest_Point(*best, 0, best->GetCount(), &ref, &A, &e, &at, &d, 0);
                }
                while (!chains.IsEmpty()) {
                    CGrElemTree* chain = chains.RemoveHead();
                    chain->DeleteAll();
                    delete chain;
                }
            } else if (cy.plunge_position == 2) {
                CGeometrie* first = nullptr;
                for (POSITION p = level.GetHeadPosition(); p && !first;) {
                    CGraphicElem* e = level.GetNext(p);
                    if (e->IsContourElement())
                        first = static_cast<CGeometrie*>(e);
                }
                CVector T = Elem_EndPoint(*first) - Elem_StartPoint(*first);
                CVector N(T.y, -T.x, 0.0);
                N.SetLength(cy.plunge_x);
                A = S + N;
            }
            if (cy.plunge_position != 0)
                A.z = h0;
            // The approach at the level must run inside the tool-centre boundary: a point that
            // the automatic search did not find (the stored X, Y), or one from which the way
            // to the first pass leaves the region, gives way to a plunge on the pass's start;
            // so does a fixed point where the level before left the material.
            const bool outside = !Approach_Inside(c.profileSet, A, S) || !room.Holds(A);
            const bool uncut = !outside && i > 0 && !Path_Disc_Cleared(path, CVector(A.x, A.y, Z), D / 2.0, h0);
            if ((cy.plunge_position == 1 && !autoFound) || outside || uncut) {
                if (cy.plunge_position == 0) {
                    CVector shown(A.x, A.y, Z);
                    shown.Transform(back);
                    Plunge_Point_Refused(c, shown, outside ? 0 : 1);
                }
                A.x = S.x;
                A.y = S.y;
            }
            const double dx = A.x - S.x, dy = A.y - S.y;
            if (dx * dx + dy * dy >= 2.5e-7) {
                level.AddHead(new CSegment_type(CVector(A.x, A.y, Z), CVector(S.x, S.y, Z)));
                Path_Set_Feed(level, TRUE, level.GetHeadPosition(), c.feeds[FEED_APPROACH]);
            }
            double z = h0;
            Pass_Add_Plunge_In_Room(room, z, level, entry, cy.plunge_type, cy.plunge_shape, tool, CVector(A.x, A.y, Z),
                                    0.0, cy.plunge_value, cy.ramp_angle, cy.plunge_length, Z, c.feeds[FEED_PLUNGE],
                                    c.feeds[FEED_APPROACH]);
            // The join from the previous level.
            CVector F(0, 0, 0), L(0, 0, 0);
            if (i > 0 && Chain_First_Start(&F, entry.IsEmpty() ? &level : &entry) && Chain_Last_End(&L, &path)
                && F.DistXY(L) >= GEOM_TOL) {
                // Straight across at the previous level only while the move stays inside the
                // tool-centre boundary.
                if (D > F.DistXY(L) - GEOM_TOL && !Crosses_Boundary(c.profileSet, L, F)) {
                    path.AddTail(new CSegment_type(L, CVector(F.x, F.y, L.z)));
                } else {
                    const CVector up(L.x, L.y, A0.z), over(F.x, F.y, A0.z);
                    Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_RISE]);
                    path.AddTail(new CSegment_type(CVector(L.x, L.y, h0), up));
                    Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_RAPID]);
                    path.AddTail(new CSegment_type(up, over));
                    Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_PLUNGE]);
                    path.AddTail(new CSegment_type(over, F));
                }
            }
            if (i == 0 && approach) {
                CVector a = A;
                a.Transform(back);
                approach->MoveAbove(a.x, a.y);
            }
        }
        const bool lastLevel = i + 1 >= c.levelCount;
        CVector end(0, 0, 0);
        if (lastLevel && Chain_Last_End(&end, &level) && std::fabs(Z - A0.z) >= GEOM_TOL) {
            Path_Set_Feed(level, FALSE, nullptr, c.feeds[FEED_RISE]);
            level.AddTail(new CSegment_type(end, CVector(end.x, end.y, A0.z)));
        }
        while (!entry.IsEmpty())
            path.AddTail(entry.RemoveHead());
        Pass_Append_Modulated(c, path, level, 0, 1);
        // Spans no link reached stay uncut (the records are freed through the copies).
        while (!scan.IsEmpty())
            delete scan.RemoveHead();
        for (SweepCrossing* r : records)
            delete r;
        while (!all.IsEmpty())
            delete all.RemoveHead();
        c.profileSet.Clear(true);
    }

    Delete_Island_Profiles(c);
    size_t k = 0;
    for (POSITION pos = path.GetHeadPosition(); pos; ++k) {
        CGraphicElem* e = path.GetNext(pos);
        if (k >= pathMark) {
            e->Transform(back);
            path.ReindexElem(e);
        }
    }
    return true;
}
