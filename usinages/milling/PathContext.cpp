/*
 * Gathers the scattered settings of an operation, its cycle page, tool and linking strategies into
 * plain numbers for the path strategies. A milling context is complete once constructed:
 * references and swept section fix the heights, the points, side step, transitions and feeds
 * follow, and the Z levels come last because they read the members set before them. A lathe
 * context is default-constructed and then filled by InitTurning. Missing pages, tools or
 * strategies are replaced by default objects, so the reading code needs no null checks. The
 * remaining functions reposition approach moves and tidy lists.
 */
#include "milling/PathContext.h"

#include <algorithm>
#include <cmath>

#include "contours/Profile.h"
#include "geometry/ElemJoin.h"
#include "geometry/Goto_type.h"
#include "geometry/Matrix44.h"
#include "operations/OneUsinage.h"
#include "operations/Strategies.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_tournage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"

namespace {

// Strategies that work with a side step between passes.
bool UsesSideStep(int strategy)
{
    switch (strategy) {
    case 0: case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 11:
        return true;
    default:
        return false;
    }
}

bool IsSet(const CVector& p)
{
    // One coordinate at or above UNSET makes the whole point unset.
    return p.x < CCycles_fraisage::UNSET && p.y < CCycles_fraisage::UNSET
        && p.z < CCycles_fraisage::UNSET;
}

// The point through the placement; an unset point stays unset.
CVector Placed(const CVector& p, const CMatrix44& placement)
{
    if (!IsSet(p))
        return p;
    CVector q = p;
    q.Transform(placement);
    return q;
}

// The tool's values that the context reads; a missing tool reads as an empty one.
const CTool& ToolOrEmpty(const CTool* tool)
{
    // Static, so the returned reference stays valid after the call.
    static const CTool empty;
    return tool ? *tool : empty;
}

// The transition values of the definition's linking strategies.
void SetTransitions(CPathContext& c, const CStrategies& s, const CTool& tool, bool milling,
                    double approachAltitude)
{
    const CTransitionSettings& sh = s.short_transitions;
    const CTransitionSettings& lo = s.long_transitions;
    c.shortAltitudeType = static_cast<BYTE>(sh.altitude_type);
    c.longAltitudeType = static_cast<BYTE>(lo.altitude_type);
    const CString maxDist = "-" + sh.max_dist.GetText();
    if (milling)
        c.shortMaxDistance = Overlap_To_Step(maxDist, tool.cut_conditions.DLD.GetText(),
                                             tool.GetDiameter(), tool.GetCornerRadius());
    else
        c.shortMaxDistance = Overlap_To_Step_D(maxDist, tool.cut_conditions.DLD.GetText(),
                                               tool.GetDiameter());
    c.shortAltitude = sh.altitude_value.GetValue();
    c.longAltitude = lo.altitude_value.GetValue();
    // Comes after the settings' own altitudes were read, so that the approach height replaces
    // them. Turning passes 0.0 for it, which is not used.
    if (milling && sh.altitude_type == ALTITUDE_APPROACH)
        c.shortAltitude = approachAltitude;
    if (milling && lo.altitude_type == ALTITUDE_APPROACH)
        c.longAltitude = approachAltitude;
    c.shortApproach = sh.approach.GetValue();
    c.longApproach = lo.approach.GetValue();
    c.shortLift = sh.up.GetValue();
    c.longLift = lo.up.GetValue();
    // A lathe context keeps the coolant flags at their default of 0.
    if (milling) {
        c.shortStopCoolant = sh.StopCoolant;
        c.longStopCoolant = lo.StopCoolant;
    }
}

void SetFeeds(CPathContext& c, const CTool& tool)
{
    for (int i = 0; i < PATH_FEED_COUNT; ++i)
        c.feeds[i] = tool.cut_conditions.feed_values[i];
}

// The milling feeds: conditions never evaluated (a tool as created or read with its computed
// feed at 0) are evaluated from their texts first, as the cutting-conditions page does; their
// zero feeds went out as rapid moves into the material.
void SetMillingFeeds(CPathContext& c, const CTool* tool)
{
    if (!tool) {
        SetFeeds(c, ToolOrEmpty(tool));
        return;
    }
    CCutConditions conditions;
    // Evaluation works on a copy, so computing a path does not change the tool in the document.
    conditions.Copy(tool->cut_conditions);
    conditions.EvaluateFeeds(tool);
    for (int i = 0; i < PATH_FEED_COUNT; ++i)
        c.feeds[i] = conditions.feed_values[i];
}

CCycles_fraisage* MillingCycle(const CDefUsi* definition)
{
    CCyclesUsi* page = definition ? definition->cycle : nullptr;
    // The dialog id is what makes the cast valid; a page of another kind gives null, and the
    // context then reads an empty page.
    return page && page->GetDialogId() == CCycles_fraisage::IDD
        ? static_cast<CCycles_fraisage*>(page)
        : nullptr;
}

}  // namespace

CPathContext::CPathContext()
{
    // The set reaches its settings through this pointer: SmoothPasses reads smoothingRadius from
    // it.
    profileSet.context = this;
}

CPathContext::CPathContext(COneUsinage* op, CDefUsi* definition, CVector approach, double d,
                           double z)
{
    profileSet.context = this;
    // The placement: the angle about Z, then the references' X, Y, Z.
    double angle = 0, X = 0, Y = 0, Z = 0, D = 0;
    // Without an operation all references stay 0, and the placement moves nothing.
    if (op)
        op->GetReferences(&angle, &X, &Y, &Z, &D);
    CMatrix44 placement;
    placement.SetRotation(2, angle * M_PI / 180.0);
    placement.SetTranslation(X, Y, Z);

    profileSet.Clear(true);
    operation = op;
    cycle = MillingCycle(definition);
    const CCycles_fraisage empty(nullptr, CCycles_fraisage::CONTEXT_POCKET, nullptr, 0, 0);
    const CCycles_fraisage& page = cycle ? *cycle : empty;
    overlap = page.overlap.GetString();
    smoothingRadius = page.smoothing_radius;
    // With corner_type 0 the limit stays at PATH_NO_CORNER_LIMIT; otherwise the page's degrees
    // become radians, 90 giving about 1.571.
    if (page.corner_type != 0)
        maxCornerAngle = page.max_angle.GetValue() * M_PI / 180.0;
    contourCount = static_cast<int>(page.contour_number);
    if (contourCount == 0)
        contourCount = 100;

    // A swept profile gives the top and the depth.
    if (Path_HasSweptProfile(op)) {
        // The section's Y is the height. With Y from -20 to 0 and Z = 5, z becomes 5 and d 20.
        // This must precede topZ and the levels, which are built on both.
        CVector min, max;
        GetListBox(*op->sweptSection, &min, &max);
        z = max.y + Z;
        d = max.y - min.y;
    }
    const int strategy = page.strategy;
    const double F = page.depth_offset;
    depth = std::fabs(d);
    // The top is the higher of z and z - d: with z = 0, a d of 10 gives 0 and a d of -10 gives 10.
    topZ = std::max(z, z - d);
    // A depth smaller than the floor allowance puts the top at the allowance: z = 0, d = 0.2 and F
    // = 0.5 give 0.5.
    if (strategy != 4 && strategy != 15 && std::fabs(d) < F)
        topZ = std::max(z, z + F);

    approachPoint = Placed(CVector(approach.x, approach.y, 0.0), placement);
    // Only X and Y come from the placement; the height counts from the top of the cut and
    // overwrites the placed Z.
    approachPoint.z = approach.z + topZ;
    // Position 3 retracts at the approach point; otherwise the page gives X and Y, but the height
    // is still the approach's.
    if (page.retract_position == 3) {
        retractPoint = approachPoint;
    } else {
        retractPoint = Placed(CVector(page.retract_x, page.retract_y, 0.0), placement);
        retractPoint.z = approach.z + topZ;
    }
    entryPoint = Placed(page.entry_point, placement);
    exitPoint = Placed(page.exit_point, placement);

    sideAllowance = page.side_offset.GetValue();
    islandAllowance = page.island_offset.GetValue();
    tool = definition ? definition->GetDbTool() : nullptr;
    const CTool& t = ToolOrEmpty(tool);
    sideStep = UsesSideStep(strategy) ? Overlap_To_Step(overlap.GetText(), t.cut_conditions.DLD.GetText(),
                                                        t.GetDiameter(), t.GetCornerRadius())
                                      : 0.0;
    const CStrategies defaults;
    SetTransitions(*this, definition && definition->strategies ? *definition->strategies : defaults,
                   t, true, approach.z + topZ);
    SetMillingFeeds(*this, tool);
    passFlag = 0;
    // Last, because it reads cycle, tool, operation and topZ.
    ComputeLevels(z, d);
}

CPathContext::~CPathContext()
{
    profileSet.Clear(true);
}

void CPathContext::ComputeLevels(double z, double d)
{
    const CCycles_fraisage empty(nullptr, CCycles_fraisage::CONTEXT_POCKET, nullptr, 0, 0);
    const CCycles_fraisage& page = cycle ? *cycle : empty;
    const CTool& t = ToolOrEmpty(tool);
    const int strategy = page.strategy;
    const int type = page.prof_pass_type;
    const int N = page.z_pass_number;
    double F = page.depth_offset, F1 = F;
    double dz = 0.0;
    // dz is the signed distance from z to the last level, less the allowance: d = 10 and F = 0.5
    // give -9.5, d = -10 gives 9.5.
    if (std::fabs(d) < F)
        dz = F - std::fabs(d);
    else if (d < 0.0)
        dz = -(d + F);
    else
        dz = F - d;
    if (strategy == 15) {
        dz = -F;
        F1 = 0.0;
    }
    zLevels.clear();
    auto passDepth = [&]() {
        // Type 0 takes the depth from the tool's DSD, other types from the page; the sign is
        // dropped.
        return std::fabs(type == 0 ? t.cut_conditions.DSD.GetValue() : page.z_prof_pass.GetValue());
    };
    const bool swept = Path_HasSweptProfile(operation);
    // N levels spaced p apart end at topZ + F1: N = 3, p = 2, topZ = 0 and F1 = 0.5 give 4.5, 2.5,
    // 0.5.
    if ((strategy == 4 || strategy == 13 || strategy == 14) && type != 3) {
        const double p = page.z_prof_pass.GetValue();
        for (int i = 0; i < N; ++i)
            zLevels.push_back((N - 1 - i) * p + topZ + F1);
    } else if (strategy == 12 && (page.corner_type > 2 || swept) && (type == 0 || type == 1)) {
        double L = 0.0;
        if (page.corner_type > 2 && operation) {
            // Of two contours the longer one sets the count, so that neither runs short of passes.
            L = std::max(operation->geometry ? Chain_Elems_Length(*operation->geometry) : 0.0,
                         operation->secondContour ? Chain_Elems_Length(*operation->secondContour) : 0.0);
        } else if (swept) {
            L = Chain_Elems_Length(*operation->sweptSection);
        }
        // Only the count serves; a pass depth of nothing gives one level.
        const double p = passDepth();
        // F1 = 0.5, L = 9 and p = 3 give 10 / 3, rounded up to 4.
        const int count = p < GEOM_TOL ? 1 : static_cast<int>(std::ceil((2.0 * F1 + L) / p));
        zLevels.assign(static_cast<size_t>(std::max(count, 1)), 0.0);
    } else if (type == 0 || type == 1) {
        const double p = passDepth();
        // A depth of nothing to remove gives one level, at the floor allowance.
        int count = p < GEOM_TOL ? 1 : static_cast<int>(std::ceil(std::fabs(dz) / p));
        // At least one level must exist, since back() on an empty vector is undefined.
        count = std::max(count, 1);
        for (int i = 0; i < count; ++i)
            zLevels.push_back(dz < 0.0 ? z - (i + 1) * p : (z + dz) - (i + 1) * p);
        // The last level is set to the exact floor instead of a full step: z = 0, dz = -9.5 and p
        // = 3 give -3, -6, -9 and then -9.5, not -12.
        zLevels.back() = dz < 0.0 ? z + dz : z + F1;
    } else if (type == 2) {
        const int count = std::max(1, N);
        // The count is given here and the step derived: dz = -9.5 in 5 passes steps by 1.9.
        const double s = std::fabs(dz) / count;
        for (int i = 0; i < count; ++i) {
            if (std::fabs(d) < F1)
                zLevels.push_back((z - d) - (i + 1) * s + F1);
            else if (dz < 0.0)
                zLevels.push_back(z - (i + 1) * s);
            else
                zLevels.push_back((z - d) - (i + 1) * s);
        }
        zLevels.back() = std::fabs(d) < F1 ? z + F1 : (dz < 0.0 ? z + dz : z + F1);
    } else if (type == 3) {
        // The page's own levels are taken as they stand, in their order; an empty list leaves no
        // level.
        zLevels = page.levels;
    }
    // Whatever changes zLevels must keep this count equal to its size.
    levelCount = static_cast<int>(zLevels.size());
}

void CPathContext::InitTurning(COneUsinage* op, CDefUsi* definition)
{
    profileSet.Clear(true);
    operation = op;
    CCyclesUsi* page = definition ? definition->cycle : nullptr;
    const CCycles_tournage* turning = page && page->GetDialogId() == CCycles_tournage::IDD
        ? static_cast<const CCycles_tournage*>(page)
        : nullptr;
    maxCornerAngle = PATH_NO_CORNER_LIMIT;
    if (turning && turning->mode_picture != 0)
        maxCornerAngle = turning->MAX_ANGLE.GetValue() * M_PI / 180.0;
    // Without a turning page the entry and exit points and the side step keep the values they had.
    if (turning) {
        entryPoint = turning->start_point;
        exitPoint = turning->end_point;
    }
    tool = definition ? definition->GetDbTool() : nullptr;
    const CTool& t = ToolOrEmpty(tool);
    if (turning) {
        // Lowercased in a copy, so "Auto" in any case selects the tool's DSD and the page's text
        // stays as typed.
        CString pass = turning->Z_PROF_PASS.GetText();
        pass.MakeLower();
        sideStep = pass.Find("auto") >= 0 ? t.cut_conditions.DSD.GetValue()
                                          : turning->Z_PROF_PASS.GetValue();
    }
    overlap.SetValue(sideStep);
    const CStrategies defaults;
    SetTransitions(*this, definition && definition->strategies ? *definition->strategies : defaults,
                   t, false, 0.0);
    // Unlike milling, the tool's stored feeds are copied without being evaluated.
    SetFeeds(*this, t);
    passFlag = 0;
    // A zero radius makes SmoothPasses return at once.
    smoothingRadius = 0.0;
}

void CApproachMoves::MoveAbove(double x, double y) const
{
    for (CGoto_type* move : moves) {
        // Each move keeps its own programmed height; -2.0 and -1 leave its feed and type alone.
        // The tree is told afterwards because the positions changed.
        Goto_Set_Position(move, x, y, move->GetProgrammed().z, -2.0, -1);
        if (tree)
            tree->ReindexElem(move);
    }
}

bool Path_HasSweptProfile(const COneUsinage* op)
{
    return op && op->sweptSection && !op->sweptSection->IsEmpty();
}

void Goto_Set_Position(CGoto_type* move, double x, double y, double z, double speed, int type)
{
    if (!move)
        return;
    const CVector p(x, y, z);
    move->SetProgrammed(p);
    move->SetEndPoint(x, y, z);
    move->SetStartPoint(x, y, z);
    if (type != -1)
        move->SetMoveType(static_cast<signed char>(type));
    if (speed != -2.0)
        move->SetSpeed(speed);
}

bool List_Remove_Repeated_Values(std::vector<int>& list)
{
    std::vector<int> kept;
    // The first occurrence stays in its place: 3, 1, 3, 2, 1 becomes 3, 1, 2.
    for (int v : list)
        if (std::find(kept.begin(), kept.end(), v) == kept.end())
            kept.push_back(v);
    const bool removed = kept.size() != list.size();
    list.swap(kept);
    return removed;
}
