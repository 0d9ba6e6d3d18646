#include "milling/PathLink.h"

#include <algorithm>
#include <vector>

#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/LinkClearance.h"
#include "milling/PathContext.h"
#include "milling/PathRecords.h"
#include "operations/OneUsinage.h"
#include "tools/Tool.h"

namespace {

constexpr double LINK_CLEARANCE = 2.0;  // above the other operations crossed

}  // namespace

double Link_Uncut_Top(const CPathContext& c, double z)
{
    // The strategies keep the level they cut in currentZ; above the stock nothing stands.
    if (!c.levelsClearWhole)
        return std::max(z, c.topZ);
    if (c.currentZ >= c.topZ - GEOM_TOL)
        return z;
    double top = c.topZ;
    for (double level : c.zLevels)
        if (level > c.currentZ + GEOM_TOL && level < top)
            top = level;
    return std::max(z, top);
}

int Path_Link(const double* referenceHeight, CPathContext& c, CGrElemTree& dest, POSITION pos,
              CVector A, CVector B, double feed)
{
    if (A.Dist(B) < GEOM_TOL)
        return 0;
    const bool isLong = A.DistXY(B) > c.shortMaxDistance;
    const int altitudeType = isLong ? c.longAltitudeType : c.shortAltitudeType;
    const double altitude = isLong ? c.longAltitude : c.shortAltitude;
    const double approach = isLong ? c.longApproach : c.shortApproach;
    const double lift = isLong ? c.longLift : c.shortLift;
    const bool stopCoolant = (isLong ? c.longStopCoolant : c.shortStopCoolant) != 0;
    // The rapid descent stops the approach distance above the material still standing over B:
    // the level cut before B's level, or the top of the stock for the first level.
    const double approachZ = std::max(referenceHeight ? *referenceHeight : B.z, Link_Uncut_Top(c, B.z)) + approach;

    double h = -GEOM_UNSET;
    const CReferentiel* frame = c.operation ? c.operation->attributes.GetReferential() : nullptr;
    Path_Link_Clearance(A, B, h, frame, LINK_CLEARANCE, c.linkHalfWidth);
    double linkZ = std::max({h, B.z, A.z});
    if (altitudeType == ALTITUDE_APPROACH || altitudeType == ALTITUDE_FIXED)
        linkZ = std::max(linkZ, altitude);
    else if (altitudeType == ALTITUDE_LIFT)
        linkZ += lift;

    // A move below the stock's top whose straight way leaves the region the strategy clears
    // meets the walls or the islands, which stand up to the top: it goes over them (above the
    // level cut before it crossed a wall of a star or a letter, 0.02 to 0.9 mm² of it).
    const double top = std::max(c.topZ, B.z) + approach;
    if (linkZ < top - GEOM_TOL && A.DistXY(B) >= GEOM_TOL && c.linkLeavesCleared && c.linkLeavesCleared(A, B))
        linkZ = top;

    CGrElemTree moves;
    bool suspended = false;
    double across = c.feeds[FEED_RETRACT];
    if (linkZ > A.z + GEOM_TOL) {
        if (stopCoolant) {
            moves.AddTail(new CTech_infos_type(TECH_COOLANT, 0.0));
            suspended = true;
        }
        Path_Set_Feed(moves, FALSE, nullptr, c.feeds[FEED_RISE]);
        moves.AddTail(new CSegment_type(A, CVector(A.x, A.y, linkZ)));
        across = IsEqual(B.z, linkZ) ? c.feeds[FEED_WORK] : c.feeds[FEED_RAPID];
    } else {
        linkZ = A.z;
    }
    // Below the material still standing (a relative lift or a fixed altitude lower than the
    // stock), the way across may run through it: not at the rapid feed (1 mm over the floor
    // of a slot the rapids crossed what the passes had not cut yet).
    if (across == c.feeds[FEED_RAPID] && linkZ < Link_Uncut_Top(c, std::min(A.z, B.z)) - GEOM_TOL)
        across = c.feeds[FEED_RETRACT];
    if (feed != -1.0)
        across = feed;
    if (A.Dist2XY(B) >= GEOM_TOL2) {
        if (stopCoolant && !suspended) {
            moves.AddTail(new CTech_infos_type(TECH_COOLANT, 0.0));
            suspended = true;
        }
        Path_Set_Feed(moves, FALSE, nullptr, across);
        moves.AddTail(new CSegment_type(CVector(A.x, A.y, linkZ), CVector(B.x, B.y, linkZ)));
    }
    if (suspended)
        moves.AddTail(new CTech_infos_type(TECH_COOLANT, c.tool ? c.tool->cut_conditions.coolant : 0));
    if (linkZ - GEOM_TOL > approachZ && altitudeType != ALTITUDE_CURRENT) {
        Path_Set_Feed(moves, FALSE, nullptr, c.feeds[FEED_RAPID]);
        moves.AddTail(new CSegment_type(CVector(B.x, B.y, linkZ), CVector(B.x, B.y, approachZ)));
        linkZ = approachZ;
    }
    if (linkZ - GEOM_TOL > B.z) {
        Path_Set_Feed(moves, FALSE, nullptr, c.feeds[FEED_PLUNGE]);
        moves.AddTail(new CSegment_type(CVector(B.x, B.y, linkZ), B));
    }

    std::vector<CGraphicElem*> built;
    for (POSITION p = moves.GetHeadPosition(); p;)
        built.push_back(moves.GetNext(p));
    moves.RemoveAll();
    for (CGraphicElem* e : built) {
        if (pos)
            dest.InsertBefore(pos, e);
        else
            dest.AddTail(e);
    }
    return static_cast<int>(built.size());
}

void Path_Link_Gaps(CGrElemTree& path, CPathContext& c)
{
    bool started = false;
    CVector E(0, 0, 0);
    for (POSITION p = path.GetHeadPosition(); p;) {
        POSITION here = p;
        CGraphicElem* e = path.GetNext(p);
        if (!e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        const CVector S = Elem_StartPoint(*g);
        if (started && S.Dist2(E) >= GEOM_TOL2)
            Path_Link(nullptr, c, path, here, E, S, -1.0);
        started = true;
        E = Elem_EndPoint(*g);
    }
}
