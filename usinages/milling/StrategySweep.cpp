#include "milling/StrategySweep.h"

#include <cmath>
#include <vector>

#include "contours/ChainUtil.h"
#include "contours/Profile.h"
#include "geometry/ElemJoin.h"
#include "geometry/Intersect.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PassEntry.h"
#include "milling/PassOutput.h"
#include "milling/PathContext.h"
#include "milling/PathLink.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "milling/SweepLines.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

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

// One level's chaining of spans into passes, in the rotated frame.
struct SweepLevel {
    CPathContext& c;
    CCycles_fraisage& cy;
    CSweepLineList& scan;
    double s;
    CGrElemTree level;
    CGrElemTree pending;
    SweepCrossing last{};
    bool havePass = false;
    int dir = 1;
    POSITION current = nullptr;  // the current line in the scan list

    SweepLevel(CPathContext& context, CSweepLineList& lines, double spacing)
        : c(context), cy(*context.cycle), scan(lines), s(spacing)
    {
    }

    // Cuts the span of the record at pos of the line at linePos: to the next record at an even
    // index (dir 1), to the previous one at an odd index (dir 0).
    void Cut(POSITION linePos, POSITION pos)
    {
        CSweepLine& line = *scan.GetAt(linePos);
        const int index = IndexOf(line, pos);
        POSITION other = pos;
        SweepCrossing* a = line.GetAt(pos);
        SweepCrossing* b = nullptr;
        if (index % 2 == 0) {
            line.GetNext(other);
            dir = 1;
        } else {
            line.GetPrev(other);
            dir = 0;
        }
        b = line.GetAt(other);
        line.RemoveAt(pos);
        line.RemoveAt(other);
        current = linePos;
        if (line.IsEmpty()) {
            POSITION next = linePos;
            scan.GetNext(next);
            scan.RemoveAt(linePos);
            delete &line;
            current = next;
        }
        const double Z = c.currentZ;
        while (!pending.IsEmpty()) {
            CGraphicElem* e = pending.RemoveHead();
            if (e->IsContourElement())
                static_cast<CGeometrie*>(e)->SetZ(Z);
            level.AddTail(e);
        }
        const CVector A(a->x, a->y, Z), B(b->x, b->y, Z);
        if (A.Dist(B) >= GEOM_TOL) {
            Path_Set_Feed(level, FALSE, nullptr, c.feeds[FEED_WORK]);
            level.AddTail(new CSegment_type(A, B));
        }
        last = *b;
        havePass = true;
        if (cy.sens == 2)
            dir = 1 - dir;
    }

    // The span reached from the last record along the boundary, on the current line or the
    // next one in scan order, within the line spacing.
    bool LinkAlong()
    {
        POSITION lp = current;
        for (int n = 0; n < 2 && lp; ++n) {
            POSITION here = lp;
            CSweepLine& line = *scan.GetNext(lp);
            for (int t = 0; t < 2; ++t) {
                POSITION rp = dir == 1 ? line.GetHeadPosition() : line.GetTailPosition();
                CGrElemTree link;
                if (Sweep_Link_Along_Contour(c.profileSet, &rp, line, link, last, 0, dir, 1, s + GEOM_TOL)) {
                    while (!link.IsEmpty())
                        pending.AddTail(link.RemoveHead());
                    Cut(here, rp);
                    return true;
                }
                dir = 1 - dir;
            }
        }
        return false;
    }

    void Run(const CVector& approach)
    {
        dir = cy.sens != 1 ? 1 : 0;
        current = scan.GetHeadPosition();
        if (cy.plunge_position == 0) {
            // The span nearest the approach point, preferring those it projects onto.
            POSITION bestLine = nullptr, bestRec = nullptr;
            for (int pass = 0; pass < 2 && !bestLine; ++pass) {
                double best = 1e300;
                for (POSITION lp = scan.GetHeadPosition(); lp;) {
                    POSITION here = lp;
                    CSweepLine& line = *scan.GetNext(lp);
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
                                bestLine = here;
                                bestRec = k == 0 ? r0 : rp;
                            }
                        }
                    }
                }
            }
            if (bestLine)
                Cut(bestLine, bestRec);
        } else {
            last = *scan.GetHead()->GetHead();
        }
        while (!scan.IsEmpty()) {
            if (cy.sens == 2 && havePass && LinkAlong())
                continue;
            // Cut directly: the gap is bridged by a transition at the end of the level.
            pending.DeleteAll();
            if (!current)
                current = scan.GetHeadPosition();
            CSweepLine& line = *scan.GetAt(current);
            if (cy.sens != 2)
                dir = cy.plunge_position == 0 || cy.sens == 0 ? 1 : 0;
            Cut(current, dir == 1 ? line.GetHeadPosition() : line.GetTailPosition());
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
        for (POSITION lp = scan.GetHeadPosition(); lp;) {
            CSweepLine* line = scan.GetNext(lp);
            for (POSITION rp = line->GetHeadPosition(); rp;)
                records.push_back(line->GetNext(rp));
        }
        const double h0 = c.currentZ;
        c.currentZ = Z;
        SweepLevel run(c, scan, s);
        if (!scan.IsEmpty())
            run.Run(A0);
        CGrElemTree& level = run.level;

        // Gaps between passes: a transition, then the work feed.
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
                Path_Link(nullptr, c, level, here, E, S, -1.0);
                Path_Set_Feed(level, TRUE, here, c.feeds[FEED_WORK]);
            }
            started = true;
            E = Elem_EndPoint(*g);
        }

        CVector S(0, 0, 0);
        CGrElemTree entry;
        if (Chain_First_Start(&S, &level)) {
            // The entry point.
            CVector A = A0;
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
            const double dx = A.x - S.x, dy = A.y - S.y;
            if (dx * dx + dy * dy >= 2.5e-7) {
                level.AddHead(new CSegment_type(CVector(A.x, A.y, Z), CVector(S.x, S.y, Z)));
                Path_Set_Feed(level, TRUE, level.GetHeadPosition(), c.feeds[FEED_APPROACH]);
            }
            double z = h0;
            Pass_Add_Plunge(z, level, entry, cy.plunge_type, cy.plunge_shape, tool, CVector(A.x, A.y, Z), 0.0,
                            cy.plunge_value, cy.ramp_angle, cy.plunge_length, Z, c.feeds[FEED_PLUNGE],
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
        run.pending.DeleteAll();
        Sweep_Delete_Lines(scan);
        for (SweepCrossing* r : records)
            delete r;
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
