#include "drilling_turning/turning/TurnLinks.h"

#include <algorithm>
#include <cmath>

#include "geometry/ElemDistance.h"
#include "geometry/Geometrie.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PathRecords.h"
#include "operations/Strategies.h"
#include "tools/Cycles_tournage.h"
#include "tools/Tool.h"

namespace {

constexpr double kTol = 0.0005;

bool IsRecord(CGraphicElem* e)
{
    return dynamic_cast<CTech_infos_type*>(e) != nullptr;
}

} // namespace

void Turn_Link_Passes(const double feeds[4], CGrElemTree& path, const CStrategies& strategies, const CTool& tool,
                      int side, int compensation, int vectorRecordOn, int compValue, int compKind, int vectorSwitch,
                      const double* limit, CVector from, CVector to, const double extra[5])
{
    const CVector& A = from;
    const CVector& B = to;
    const bool down = side == 1 || side == 2;  // the way off the material is -y
    const double up = down ? -1.0 : 1.0;
    auto higher = [&](double a, double b) { return down ? std::min(a, b) : std::max(a, b); };
    const POSITION lastBefore = path.GetTailPosition();

    // 1. Short or long transition.
    const double diameter = tool.GetDiameter();
    const CString maxDist = CString("-") + strategies.short_transitions.max_dist.GetText();
    const double m = Overlap_To_Step_D(maxDist.GetString(), "-50%", diameter);
    const double d = std::hypot(B.x - A.x, B.y - A.y);
    const CTransitionSettings& t = d > m ? strategies.long_transitions : strategies.short_transitions;
    double approach = t.approach.GetValue();
    const bool stopCoolant = t.StopCoolant != 0;

    // 2 to 5. The safe level.
    double L = higher(A.y, B.y);
    switch (t.altitude_type) {
    case 0:
        approach = 0;
        break;
    case 1:
        L = higher(L, extra[3]);
        break;
    case 2:
        L = higher(L, t.altitude_value.GetValue());
        break;
    case 3:
        L += up * t.up.GetValue();
        break;
    default:
        break;
    }
    if (limit)
        L = side == 1 ? std::min(L, *limit) : std::max(L, *limit);
    if (down)
        L = std::min(std::max(L, 0.0), B.y - approach);
    else
        L = std::max(L, B.y + approach);

    bool coolantStopped = false;
    auto stopTheCoolant = [&]() {
        if (stopCoolant && !coolantStopped) {
            path.AddTail(new CTech_infos_type(TECH_COOLANT, 0.0));
            coolantStopped = true;
        }
    };
    auto cancelCompensation = [&]() {
        if (compensation > 0)
            Path_Set_Cutcom(1, TECH_CUTCOM_OFF, 0, path, 0);
    };

    // 6. Clearance move off a pass that ends on a segment.
    CVector P = A;
    CSegment_type* last = nullptr;
    for (POSITION pos = path.GetTailPosition(); pos;) {
        CGraphicElem* e = path.GetPrev(pos);
        if (IsRecord(e))
            continue;
        auto* g = dynamic_cast<CGeometrie*>(e);
        if (g && g->IsContourElement()) {
            last = dynamic_cast<CSegment_type*>(g);
            break;
        }
    }
    if (last) {
        CVector e = last->GetEnd() - last->GetStart();
        const double length = e.Length();
        if (length > 0) {
            e = e * (1.0 / length);
            const bool along = std::fabs(e.y) < kTol && std::fabs(L - A.y) < kTol;
            const bool across = std::fabs(e.x) < kTol && std::fabs(L - A.y) >= kTol;
            if (along || across) {
                const double r = std::max(diameter, 0.5);
                const CVector clear = A + e * r + CVector(0, up * r, 0);
                stopTheCoolant();
                cancelCompensation();
                Path_Set_Feed(path, FALSE, nullptr, feeds[0]);
                path.AddTail(new CSegment_type(A, clear));
                P = clear;
            }
        }
    }

    // 7. Retract, traverse, records, approach.
    const CVector P1(P.x, L, P.z);
    if (P.Dist(P1) > kTol) {
        stopTheCoolant();
        cancelCompensation();
        Path_Set_Feed(path, FALSE, nullptr, feeds[0]);
        path.AddTail(new CSegment_type(P, P1));
    }
    const CVector P2(B.x, L, P.z);
    if (P1.Dist(P2) > kTol) {
        stopTheCoolant();
        double feed = feeds[1];
        if (side == 1 ? A.y < B.y : A.y > B.y)
            feed = feeds[3];
        if (extra[4] != -1)
            feed = extra[4];
        Path_Set_Feed(path, FALSE, nullptr, feed);
        path.AddTail(new CSegment_type(P1, P2));
    }
    if (compensation > 0)
        Path_Set_Cutcom(1, compKind, compValue, path, compensation);
    if (vectorRecordOn > 0)
        Path_Set_Vector_Record(path, vectorSwitch, extra[0], extra[1], extra[2]);
    if (coolantStopped)
        path.AddTail(new CTech_infos_type(TECH_COOLANT, static_cast<double>(tool.cut_conditions.coolant)));
    if (P2.Dist(B) > kTol) {
        Path_Set_Feed(path, FALSE, nullptr, feeds[2]);
        path.AddTail(new CSegment_type(P2, B));
    }

    // 8. Moves that continue each other become one.
    POSITION pos = lastBefore ? lastBefore : path.GetHeadPosition();
    if (!pos)
        return;
    CGraphicElem* previous = path.GetAt(pos);
    path.GetNext(pos);
    while (pos) {
        const POSITION at = pos;
        CGraphicElem* e = path.GetNext(pos);
        auto* a = dynamic_cast<CGeometrie*>(previous);
        auto* b = dynamic_cast<CGeometrie*>(e);
        if (a && b && !IsRecord(a) && !IsRecord(b) && Elem_Merge(*a, *b)) {
            path.RemoveAt(at);
            delete e;
            path.ReindexElem(a);
            continue;
        }
        previous = e;
    }
}
