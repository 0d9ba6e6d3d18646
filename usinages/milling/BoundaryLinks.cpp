#include "milling/BoundaryLinks.h"

#include <cmath>
#include <memory>
#include <vector>

#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/Geometrie.h"
#include "milling/BoundaryWalk.h"

int Turn_Link_Along_Contour(POSITION* linePos, const CSweepLine& line,
                            const CGraphicElemList& elements, CGrElemTree& link,
                            const SweepCrossing& from, int count, int walkDirection, int side,
                            double limit)
{
    const CBoundaryRun run(elements);
    const bool noDip = side != 0;
    const CLinkAcceptance accept = [&](const CGraphicElemList& l) {
        if (l.IsEmpty())
            return false;
        double lo, hi;
        Link_Y_Extent(l, &lo, &hi);
        const double band = limit + GEOM_TOL;
        if (!(std::fabs(from.y - lo) <= band && std::fabs(from.y - hi) <= band))
            return false;
        return noDip ? std::fabs(from.y - lo) <= GEOM_TOL : std::fabs(from.y - hi) <= GEOM_TOL;
    };
    return Link_Along_Run(run, linePos, line, link, from, count, walkDirection, side, true,
                          accept);
}

namespace {

struct LineRecord {
    SweepCrossing* record;
    int line;  // its place among the considered lines
};

// A record is machined when no record of the scan list has its profile and element and
// lies within 0.0005 of it.
bool IsMachined(const CSweepLineList& scanList, const SweepCrossing& r)
{
    for (POSITION pos = scanList.GetHeadPosition(); pos;) {
        const CSweepLine* line = scanList.GetNext(pos);
        for (POSITION q = line->GetHeadPosition(); q;) {
            const SweepCrossing* o = line->GetNext(q);
            if (o->profile == r.profile && o->element == r.element
                && Crossing_Dist(*o, r) <= GEOM_TOL)
                return false;
        }
    }
    return true;
}

// The record object stands in no line of the scan list.
bool IsMachinedRecord(const CSweepLineList& scanList, const SweepCrossing* r)
{
    for (POSITION pos = scanList.GetHeadPosition(); pos;)
        if (scanList.GetNext(pos)->Find(const_cast<SweepCrossing*>(r)))
            return false;
    return true;
}

// The sweep's rules: a machined record is one by identity and ends the copy where it lies;
// with a smoothing radius, the level path's rounding arcs stand in for records rounded away.
struct SweepRules {
    const CGraphicElemList* levelPath = nullptr;
    double radius = 0.0;
};

constexpr BYTE JOINT_ROUNDING_FLAG = 4;

// Whether a contour element of the level path starts at p (XY, 0.0005).
bool LevelStartsAt(const CGraphicElemList& level, const CVector& p)
{
    for (POSITION pos = level.GetHeadPosition(); pos;) {
        CGraphicElem* e = level.GetNext(pos);
        if (e->IsContourElement() && Elem_StartPoint(*static_cast<CGeometrie*>(e)).DistXY(p) <= GEOM_TOL)
            return true;
    }
    return false;
}

// The rounding arc of the level path whose circle comes nearest p (the first of equals).
CArc_type* NearestRoundingArc(const CGraphicElemList& level, const CVector& p)
{
    CArc_type* best = nullptr;
    double bestD = 0.0;
    for (POSITION pos = level.GetHeadPosition(); pos;) {
        CGraphicElem* e = level.GetNext(pos);
        if (e->GetType() != 3)
            continue;
        CArc_type* a = dynamic_cast<CArc_type*>(e);
        if (!a || a->GetFilletMark() != JOINT_ROUNDING_FLAG)
            continue;
        CVector q = p;
        a->ProjectPoint2(&p, &q);
        const double d = q.DistXY(p);
        if (!best || d < bestD) {
            best = a;
            bestD = d;
        }
    }
    return best;
}

// The arc's start, else its end, projected onto the copy when it lies there (0.0005 in XY);
// the projection must lie on the copy too, or the copy would leave its boundary element.
bool ArcPointOnCopy(CGeometrie& copy, const CVector ends[2], CVector* at)
{
    for (int k = 0; k < 2; ++k) {
        CVector q = ends[k];
        copy.ProjectPoint2(&ends[k], &q);
        if (q.DistXY(ends[k]) <= GEOM_TOL && copy.IsPointOn(&q, 1, GEOM_TOL)) {
            *at = q;
            return true;
        }
    }
    return false;
}

// Whether the copy cut to end at p keeps to its boundary element: an arc whose new end lies
// behind its start would run the long way round its circle.
bool CutKeepsCourse(CGeometrie& copy, CGeometrie& source, const CVector& p)
{
    if (copy.GetType() != 3)
        return true;
    std::unique_ptr<CGeometrie> trial(copy.Duplicate());
    trial->SetEndPoint(p.x, p.y, p.z);
    CArc_type* arc = dynamic_cast<CArc_type*>(trial.get());
    if (!arc)
        return true;
    CVector mid;
    arc->GetMiddlePoint(mid.x, mid.y, mid.z);
    return source.IsPointOn(&mid, 0, GEOM_TOL) != 0;
}

// One way round from the candidate: the copies in walking order, ending at a machined record.
// With sweep rules a link wider than the band gives the direction up.
bool AcrossOneWay(const CBoundaryRun& run, const std::vector<LineRecord>& records,
                  const CSweepLineList& scanList, const SweepCrossing& c, bool backward,
                  double band, CGrElemTree& path, int* flag, const SweepRules* sweep = nullptr)
{
    *flag = 0;
    double lo = 999999999999.0, hi = -999999999999.0;
    // A record whose rounding arc did not fit on its copy: the arc's ends are sought on the
    // copies that follow.
    SweepCrossing* rounded = nullptr;
    int roundedLine = 0;
    CVector arcEnds[2];
    int i = c.element;
    for (int n = 0; n < run.GetCount(); ++n, i = run.Step(i, !backward)) {
        CGeometrie* source = run.GetAt(i);
        std::unique_ptr<CGeometrie> copy(run.Copy(i, backward));
        if (!copy)
            continue;
        // The first copy is searched whole, then starts at the candidate.
        const bool first = path.IsEmpty();
        std::unique_ptr<CGeometrie> whole(first ? copy->Duplicate() : nullptr);
        if (first) {
            copy->SetStartPoint(c.x, c.y, c.z);
            lo = 999999999999.0;
            hi = -999999999999.0;
        }
        const double prevLo = lo, prevHi = hi;
        if (rounded) {
            CVector at;
            if (ArcPointOnCopy(*copy, arcEnds, &at) && CutKeepsCourse(*copy, *source, at)) {
                rounded->x = at.x;
                rounded->y = at.y;
                copy->SetEndPoint(at.x, at.y, at.z);
                double clo, chi;
                Elem_Y_Extent(*copy, &clo, &chi);
                if (std::fmax(prevHi, chi) - std::fmin(prevLo, clo) > band) {
                    DeleteElems(&path);
                    return false;
                }
                *flag = roundedLine >= 1 ? 1 : 0;
                path.AddTail(copy.release());
                return true;
            }
        }
        CGeometrie* searched = first ? whole.get() : copy.get();
        int sameLine = -1;  // after a record dropped: only the rest of its line
        for (size_t k = 0; k < records.size() && !rounded; ++k) {
            const LineRecord& lr = records[k];
            if (sameLine >= 0 && lr.line != sameLine)
                continue;
            SweepCrossing& r = *lr.record;
            if (!Crossing_Is_On(*searched, r)
                || !(sweep ? IsMachinedRecord(scanList, lr.record) : IsMachined(scanList, r)))
                continue;
            if (sweep) {
                CVector at = SweepCrossing_Point(r);
                if (std::fabs(sweep->radius) >= GEOM_TOL && sweep->levelPath
                    && !LevelStartsAt(*sweep->levelPath, at)) {
                    if (CArc_type* arc = NearestRoundingArc(*sweep->levelPath, at)) {
                        const double z = Elem_StartPoint(*copy).z;
                        arcEnds[0] = Elem_StartPoint(*arc);
                        arcEnds[1] = Elem_EndPoint(*arc);
                        arcEnds[0].z = arcEnds[1].z = z;
                        if (!ArcPointOnCopy(*copy, arcEnds, &at) || !CutKeepsCourse(*copy, *source, at)) {
                            // Sought on the following copies; no more records.
                            rounded = lr.record;
                            roundedLine = lr.line;
                            break;
                        }
                        r.x = at.x;
                        r.y = at.y;
                    }
                }
                if (!CutKeepsCourse(*copy, *source, at))
                    continue;
                copy->SetEndPoint(at.x, at.y, at.z);
                double clo, chi;
                Elem_Y_Extent(*copy, &clo, &chi);
                if (std::fmax(prevHi, chi) - std::fmin(prevLo, clo) > band) {
                    DeleteElems(&path);
                    return false;
                }
                *flag = lr.line >= 1 ? 1 : 0;
                path.AddTail(copy.release());
                return true;
            }
            std::unique_ptr<CGeometrie> trial(copy->Duplicate());
            trial->SetEndPoint(r.x, r.y, r.z);
            if (trial->GetLength() > GEOM_TOL) {
                double tlo, thi;
                Elem_Y_Extent(*trial, &tlo, &thi);
                if (thi - tlo > band)
                    continue;
            }
            // An arc is cut only where the cut keeps to the boundary's own arc.
            if (!CutKeepsCourse(*copy, *source, SweepCrossing_Point(r)))
                continue;
            copy->SetEndPoint(r.x, r.y, r.z);
            double clo, chi;
            Elem_Y_Extent(*copy, &clo, &chi);
            lo = std::fmin(prevLo, clo);
            hi = std::fmax(prevHi, chi);
            if (hi - lo > band) {
                // Too wide with what came before: look further along the line, on the cut copy.
                sameLine = lr.line;
                searched = copy.get();
                continue;
            }
            *flag = lr.line >= 1 ? 1 : 0;
            path.AddTail(copy.release());
            return true;
        }
        double clo, chi;
        Elem_Y_Extent(*copy, &clo, &chi);
        lo = std::fmin(prevLo, clo);
        hi = std::fmax(prevHi, chi);
        path.AddTail(copy.release());
        if (hi - lo > band)
            break;
    }
    DeleteElems(&path);
    return false;
}

}

bool Turn_Link_Across(const CSweepLineList& allLines, const CSweepLineList& scanList,
                      const SweepCrossing& candidate, CGrElemTree& link,
                      const CGraphicElemList& elements, int* outFlag, BYTE firstDirection,
                      double limit)
{
    link.RemoveAll();
    if (outFlag)
        *outFlag = 0;
    const CBoundaryRun run(elements);
    if (!run.IsIndex(candidate.element))
        return false;

    // The candidate's own line, and the lines around it.
    POSITION own = nullptr;
    for (POSITION pos = allLines.GetHeadPosition(); pos && !own;) {
        const POSITION here = pos;
        const CSweepLine* line = allLines.GetNext(pos);
        for (POSITION q = line->GetHeadPosition(); q;) {
            const SweepCrossing* r = line->GetNext(q);
            if (r->profile == candidate.profile && r->element == candidate.element
                && Crossing_Dist(*r, candidate) <= GEOM_TOL) {
                own = here;
                break;
            }
        }
    }
    if (!own)
        return false;
    std::vector<const CSweepLine*> lines;
    POSITION before = own, after = own;
    allLines.GetPrev(before);
    allLines.GetNext(after);
    if (before)
        lines.push_back(allLines.GetAt(before));
    lines.push_back(allLines.GetAt(own));
    if (after)
        lines.push_back(allLines.GetAt(after));
    if (lines.size() == 3 && !lines[2]->IsEmpty()
        && std::fabs(std::fabs(candidate.y) - std::fabs(lines[2]->GetHead()->y) - GEOM_TOL) > limit)
        lines[2] = allLines.GetTail();
    const double band = limit - GEOM_TOL;

    CGrElemTree paths[2];
    int flags[2] = {0, 0};
    bool found[2] = {false, false};
    for (int d = 0; d < 2; ++d) {
        const bool backward = (firstDirection != 0) == (d == 0);
        // Records in search order: the lines in turn, each from its head going forward.
        std::vector<LineRecord> records;
        for (size_t k = 0; k < lines.size(); ++k) {
            const CSweepLine* line = lines[k];
            for (POSITION q = backward ? line->GetTailPosition() : line->GetHeadPosition(); q;)
                records.push_back(
                    {backward ? line->GetPrev(q) : line->GetNext(q), static_cast<int>(k)});
        }
        found[d] =
            AcrossOneWay(run, records, scanList, candidate, backward, band, paths[d], &flags[d]);
    }
    int kept = -1;
    if (found[0] && found[1])
        kept = Chain_Elems_Length(paths[0]) + 5e-7 < Chain_Elems_Length(paths[1]) ? 0 : 1;
    else if (found[0] || found[1])
        kept = found[0] ? 0 : 1;
    if (kept < 0)
        return false;
    DeleteElems(&paths[1 - kept]);
    link.AddTailList(&paths[kept]);
    paths[kept].RemoveAll();
    Elems_Reverse(link, 0, link.GetCount(), true);
    if (outFlag)
        *outFlag = flags[kept];
    return true;
}

int Sweep_Link_Across(const CSweepLineList& allLines, const CSweepLineList& scanList, const CSweepLine& line,
                      const CGraphicElemList& levelPath, CGrElemTree& link, const CGraphicElemList& elements,
                      const SweepCrossing& candidate, int* outFlag, double limit, double smoothingRadius)
{
    link.RemoveAll();
    if (outFlag)
        *outFlag = 0;
    const CBoundaryRun run(elements);
    if (!run.IsIndex(candidate.element) || line.IsEmpty())
        return 0;
    POSITION own = nullptr;
    for (POSITION pos = allLines.GetHeadPosition(); pos && !own;) {
        const POSITION here = pos;
        if (allLines.GetNext(pos)->Find(line.GetHead()))
            own = here;
    }
    if (!own)
        return 0;
    std::vector<const CSweepLine*> lines;
    POSITION before = own, after = own;
    allLines.GetPrev(before);
    allLines.GetNext(after);
    if (before)
        lines.push_back(allLines.GetAt(before));
    lines.push_back(allLines.GetAt(own));
    if (after)
        lines.push_back(allLines.GetAt(after));
    const double band = 2.0 * (limit - GEOM_TOL);
    SweepRules rules;
    rules.levelPath = &levelPath;
    rules.radius = smoothingRadius;
    for (int d = 0; d < 2; ++d) {
        const bool backward = d == 1;
        // Forward: each line from its tail; backward: from its head.
        std::vector<LineRecord> records;
        for (size_t k = 0; k < lines.size(); ++k)
            for (POSITION q = backward ? lines[k]->GetHeadPosition() : lines[k]->GetTailPosition(); q;)
                records.push_back({backward ? lines[k]->GetNext(q) : lines[k]->GetPrev(q), static_cast<int>(k)});
        CGrElemTree path;
        int flag = 0;
        if (AcrossOneWay(run, records, scanList, candidate, backward, band, path, &flag, &rules)) {
            link.AddTailList(&path);
            path.RemoveAll();
            Elems_Reverse(link, 0, link.GetCount(), true);
            if (outFlag)
                *outFlag = flag;
            return 1;
        }
        DeleteElems(&path);
    }
    return 0;
}
