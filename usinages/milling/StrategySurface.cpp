/*
 * Cuts the surface between a contour and a section profile as a series of contouring passes.
 * Guides for the plunge and retract points are built once; then each pass takes its fraction of
 * the sweep, gets its curve from the operation, has it offset in the shared profile set, and is
 * given positions, leads and a plunge before it joins the path. The path context carries state
 * between these steps, and its approach and retract points are rewritten as passes go by. Passes
 * along the contour stay in the section's plane until their leads are on, and only then are moved
 * by their frame.
 */
#include "milling/StrategySurface.h"

#include <algorithm>
#include <cmath>

#include "contours/AxisOffset.h"
#include "contours/Profile.h"
#include "contours/SectionQueries.h"
#include "geometry/Chains.h"
#include "geometry/Goto_type.h"
#include "geometry/Intersect.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/LoopChaining.h"
#include "milling/MillingDocument.h"
#include "milling/PassEntry.h"
#include "milling/PassLeads.h"
#include "milling/PassOutput.h"
#include "milling/PathContext.h"
#include "milling/PathLink.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "milling/StrategyMessages.h"
#include "milling/StrategyPath3D.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

// Stands for "no offset guide". It is far from any real offset, so the comparisons of v with w
// find them different: the retraction gets its own guide and the two points are not merged.
constexpr double NO_VALUE = -999999999999.0;

bool Zero(double v)
{
    return std::fabs(v) < GEOM_TOL;
}

// Null for a null element and for records that are not geometry, so loops over a path can skip
// feed and spindle records with one test.
CGeometrie* Geom(CGraphicElem* e)
{
    return e && e->IsContourElement() ? static_cast<CGeometrie*>(e) : nullptr;
}

CGeometrie* FirstElem(const CGraphicElemList& t)
{
    for (POSITION pos = t.GetHeadPosition(); pos;)
        if (CGeometrie* g = Geom(t.GetNext(pos)))
            return g;
    return nullptr;
}

CGeometrie* LastElem(const CGraphicElemList& t)
{
    for (POSITION pos = t.GetTailPosition(); pos;)
        if (CGeometrie* g = Geom(t.GetPrev(pos)))
            return g;
    return nullptr;
}

// The distance from p to the list, measured from p at the height of the end of the list's
// first element; ties go to the later element (tieMode 1) or stay with the earlier one.
double DistanceToList(const CGrElemTree* list, const CVector& p, int tieMode)
{
    // GEOM_UNSET doubles as "no distance": it fails the tolerance test of the caller, so a missing
    // or empty list counts as not touched.
    if (!list || list->IsEmpty())
        return GEOM_UNSET;
    CGeometrie* first = FirstElem(*list);
    if (!first)
        return GEOM_UNSET;
    const CVector ref(p.x, p.y, Elem_EndPoint(*first).z);
    CVector q(0, 0, 0);
    CGraphicElem* e = nullptr;
    POSITION at = nullptr;
    double d = GEOM_UNSET;
    Chain_Nearest_Point(*list, 0, list->GetCount(), &ref, &q, &e, &at, &d, tieMode);
    return e ? d : GEOM_UNSET;
}

// The point lies on the contour, or else on the section profile.
bool OnSurfaceLists(COneUsinage& op, const CVector& p, int tieMode)
{
    // Written as a negated comparison so that an unset coordinate is refused, and a NaN as well.
    if (!(p.x < GEOM_UNSET))
        return false;
    double d = DistanceToList(op.geometry, p, tieMode);
    if (d > GEOM_TOL)
        d = DistanceToList(op.secondContour, p, tieMode);
    return d < GEOM_TOL;
}

// The lists own both the trees and their elements, so the elements are freed before the tree that
// holds them.
void DeleteGuides(CGrElemTreeList& list)
{
    while (!list.IsEmpty()) {
        CGrElemTree* t = list.RemoveHead();
        DeleteElems(t);
        delete t;
    }
}

void SetGuidesZ(CGrElemTreeList& list, double z)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGrElemTree* t = list.GetNext(pos);
        for (POSITION q = t->GetHeadPosition(); q;)
            if (CGeometrie* g = Geom(t->GetNext(q)))
                g->SetZ(z);
        t->ReindexAll();
    }
}

CVector Moved(CVector p, const CMatrix44& m)
{
    p.Transform(m);
    return p;
}

}  // namespace

// Sweeps 3 to 5 run like 0 to 2, hence the modulo, which also brings a negative sweep into 0..2.
// Kind 2 alternates between the edges: for n = 5 the fractions are 0, 1, 0.25, 0.75, 0.5.
double Surface_Pass_Fraction(int sweep, int i, int n)
{
    const int kind = ((sweep % 3) + 3) % 3;
    // A single pass would divide by zero below; it goes where kinds 0 and 1 finish, at 1 and 0,
    // and kind 2 also takes 1.
    if (n <= 1)
        return kind == 1 ? 0.0 : 1.0;
    const double last = n - 1;
    switch (kind) {
    case 0:
        return i / last;
    case 1:
        return 1.0 - i / last;
    default:
        return i % 2 == 0 ? i * 0.5 / last : 1.0 - (i - 1) * 0.5 / last;
    }
}

void Chain_Contact_Point(const CVector& P, int s, const CGrElemTreeList& guides, CVector* out,
                         const CVector& D, double limit)
{
    const double sigma = s > 0 ? 1.0 : s < 0 ? -1.0 : 0.0;
    // With direction (1, 0), side 1 probes towards (0, 1) and side -1 towards (0, -1). The
    // direction's z is kept, so the probe climbs as the pass does.
    CSegment_type probe(P, P + CVector(-sigma * D.y, sigma * D.x, D.z));
    double best = GEOM_UNSET;
    CVector result(0, 0, 0);
    bool any = false;
    for (POSITION lp = guides.GetHeadPosition(); lp;) {
        CGrElemTree* tree = guides.GetNext(lp);
        for (POSITION pos = tree->GetHeadPosition(); pos;) {
            CGeometrie* g = Geom(tree->GetNext(pos));
            if (!g)
                continue;
            any = true;
            CVector* hits = nullptr;
            const int k = Elem_Intersect(probe, *g, &hits);
            for (int i = 0; i < k; ++i) {
                CVector q = hits[i];
                // The hit is checked against the guide element but not against the ends of the
                // probe; the limit below is what bounds its distance.
                if (!g->IsPointOn(&q, 1, GEOM_TOL))
                    continue;
                const double d = std::hypot(q.x - P.x, q.y - P.y);
                if (d < best) {
                    best = d;
                    result = q;
                }
            }
        }
    }
    if (!any)
        return;
    // The limit is a signed offset, hence the absolute value. With a limit of 10, a hit at 12 is
    // dropped and the nearest point of the guides is taken instead.
    if (best >= GEOM_UNSET || best > std::fabs(limit)) {
        best = GEOM_UNSET;
        for (POSITION lp = guides.GetHeadPosition(); lp;) {
            CGrElemTree* tree = guides.GetNext(lp);
            CVector q(0, 0, 0);
            CGraphicElem* e = nullptr;
            POSITION at = nullptr;
            double d = GEOM_UNSET;
            Chain_Nearest_Point(*tree, 0, tree->GetCount(), &P, &q, &e, &at, &d, 1);
            if (e && d < best) {
                best = d;
                result = q;
            }
        }
    }
    *out = result;
}

// Does nothing without a cycle, a tool or an operation. It writes to the cycle as it runs: a guide
// that cannot be built changes the plunge or retract position mode there, and the later steps read
// the changed mode.
void Strategy_Surface_Contour(CPathContext& c, CGrElemTree& path, const CApproachMoves* approach,
                              CVector position)
{
    if (!c.cycle || !c.tool || !c.operation)
        return;
    CCycles_fraisage& cy = *c.cycle;
    const CTool& tool = *c.tool;
    COneUsinage& op = *c.operation;
    COffsetSet& set = c.profileSet;
    // A corner type outside 0..5 is treated as sweep 0 ("U+").
    const int sweep = cy.corner_type >= 0 && cy.corner_type <= 5 ? cy.corner_type : 0;
    const bool along = sweep >= SWEEP_V_PLUS;
    const double D = tool.GetDiameter(), R = tool.GetCornerRadius();
    const double radius = D / 2.0;
    const double speed = tool.cut_conditions.spindle.GetValue();
    // Kept now because the passes overwrite the approach point's z with their own height; the
    // first approach and the final rise both need the original one.
    const double initialZ = c.approachPoint.z;

    // 1. Entry and exit points.
    const bool entryOn = OnSurfaceLists(op, c.entryPoint, 1);
    const bool exitOn = OnSurfaceLists(op, c.exitPoint, 2);

    // 2, 3. Guides.
    CGrElemTreeList guides[2];
    const bool sideReversed = Chain_Swept_Side_Reversed(op.geometry, op.sweptSection);
    double v = NO_VALUE;
    bool plungeGuideTried = false;
    if (cy.plunge_position == 1) {
        set.Clear(false);
        v = cy.plunge_x;
        // A zero offset needs no guide, since the plunge is then at the start of the pass itself.
        if (!Zero(v)) {
            plungeGuideTried = true;
            if (sideReversed)
                v = -v;
            set.OffsetToTrees(c, guides[0], 1, radius, v);
            if (guides[0].IsEmpty()) {
                Strategy_Show_Message(IDS_APPROACH_TOO_FAR, "Distance d'approche Trop Grande !");
                // From here the plunge uses the fixed approach point, and v no longer matches any
                // retract offset.
                v = NO_VALUE;
                cy.plunge_position = 0;
            }
        }
    }
    double w = cy.retract_x;
    int retractList = 0;
    if (cy.retract_position == 1 && std::fabs(v - w) >= GEOM_TOL) {
        set.Clear(false);
        if (sideReversed)
            w = -w;
        // The second list is used once the first was tried for the plunge, even if that attempt
        // left it empty.
        retractList = plungeGuideTried ? 1 : 0;
        set.OffsetToTrees(c, guides[retractList], 1, radius, w);
        // An empty guide is refused only for a nonzero offset: with zero the retract point is the
        // end of the pass and the guide is not consulted. A refusal falls back to the position set
        // off from the pass's end.
        if (!Zero(w) && guides[retractList].IsEmpty()) {
            Strategy_Show_Message(IDS_RETRACT_TOO_FAR, "Distance de retraction Trop Grande !");
            cy.retract_position = 2;
        }
    }

    // 4, 5.
    Path_Set_Spindle(TECH_SPINDLE_CW, tool.cut_conditions.sens, path, nullptr, speed);
    const double edgeOffset = cy.depth_offset;
    // The edge offset goes into the profiles for sweeps across the section; sweeps along the
    // contour lengthen the guide's ends with it instead, so here they pass zero.
    Build_Island_Profiles(c, 0, D, R, c.sideAllowance, sweep <= SWEEP_U_MINUS ? edgeOffset : 0.0);

    // 6. The fractions of the guide's length where the passes start and end.
    double f0 = 0.0, f1 = 1.0;
    CProfile A, B;
    bool closedA = false;
    if (along) {
        if (op.geometry)
            A.SetCopyOf(*op.geometry, false);
        if (op.secondContour)
            B.SetCopyOf(*op.secondContour, false);
        A.CheckOpen();
        B.CheckOpen();
        closedA = !A.IsOpen();
        // A closed guide has no ends to lengthen. The extension comes before the ends and ratios
        // are read, so that fractions 0 and 1 refer to the lengthened guide.
        if (!closedA && !Zero(edgeOffset)) {
            Profile_Extend_End(A, true, edgeOffset);
            Profile_Extend_End(A, false, edgeOffset);
            A.ResetLength();
        }
        const CVector startA = Path_Start_Point(A), endA = Path_End_Point(A);
        CVector S, E;
        // A point lying on the surface fixes its end of the range. On a closed guide with one such
        // point or none, S and E are the same point, which asks for a full turn.
        if (entryOn) {
            S = c.entryPoint;
            E = exitOn ? c.exitPoint : closedA ? S : endA;
        } else {
            E = exitOn ? c.exitPoint : cy.retract_position == 0 ? c.retractPoint : endA;
            S = closedA ? E : startA;
        }
        auto fraction = [&](const CVector& p, double fallback) {
            // A negative ratio means that the point is not on that profile: the contour is tried
            // first, then the section, then the fallback.
            double f = Chain_Ratio_Of_Point(p, nullptr, nullptr, A);
            if (f < 0.0)
                f = Chain_Ratio_Of_Point(p, nullptr, nullptr, B);
            return f < 0.0 ? fallback : f;
        };
        f0 = fraction(S, 0.0);
        f1 = fraction(E, 1.0);
        // Equal fractions on a closed guide would put all the passes at one place, so the range
        // becomes one full lap, for example 0.3 to 1.3.
        if (closedA && std::fabs(f0 - f1) < 5e-7)
            f1 = f0 + 1.0;
    }

    // 7. The passes.
    const signed char islandSide = cy.island_geometry == 1 ? -1 : 1;
    const int work = FEED_WORK;
    CVector current = position;
    bool firstPass = true;
    // The opening was made before the plunge point was known; when that point is computed from the
    // pass, the opening's moves must be shifted above it.
    const bool redirect = approach && !approach->moves.empty()
        && (cy.plunge_position == 1 || cy.plunge_position == 2);
    // Along the contour the passes are built in the section's plane and placed by its frame:
    // so are the positions built on them, while fixed positions stay where they are.
    auto placedPlunge = [&cy] { return cy.plunge_position == 1 || cy.plunge_position == 2; };
    auto placedRetract = [&cy, &placedPlunge] {
        return cy.retract_position == 1 || cy.retract_position == 2
            || (cy.retract_position == 3 && placedPlunge());
    };
    for (int i = 0; i < c.levelCount; ++i) {
        set.Clear(true);
        const double f = Surface_Pass_Fraction(sweep, i, c.levelCount);
        // Holds a ratio, not a height, until the first curve that is not empty gives the real z
        // below.
        c.currentZ = f0 + (f1 - f0) * f;
        CProfileList curves;
        CMatrix44 frame;
        frame.SetIdentity();
        if (!along) {
            op.Chain_Offset_Contour(&curves, 0, -1, -1, islandSide, 0, op.GetDefUsi(), c.currentZ,
                                    D, R, D);
        } else {
            // Past the end of a closed guide the fraction goes round again.
            double t = c.currentZ;
            // With a range of 0.3 to 1.3, a pass at 0.8 of the sweep gives 1.1, which becomes 0.1
            // of the guide.
            if (closedA && t > 1.0)
                t -= std::floor(t);
            op.Profile_Frame_At_Ratio(&curves, &A, &frame, t, R);
        }
        bool zSet = false;
        for (POSITION pos = curves.GetHeadPosition(); pos;) {
            CProfile* curve = curves.GetNext(pos);
            if (!zSet && !curve->IsEmpty()) {
                c.currentZ = Path_Start_Point(*curve).z;
                // Along the contour, a fixed point keeps its own z; just the points built on the
                // pass take the height of the section.
                if (!along || placedPlunge())
                    c.approachPoint.z = c.currentZ;
                if (!along || placedRetract())
                    c.retractPoint.z = c.currentZ;
                zSet = true;
            }
            set.AddChain(*curve, 0, 0, 0);
            curve->DeleteAll();
            delete curve;
        }
        // This drops the pointers alone; the loop has already deleted the profiles.
        curves.RemoveAll();
        // Profiles up to this index are sources; the offsets generated next are stored after them,
        // and the loop over K starts there.
        set.sourceCount = set.profileCount;
        // The direction of travel.
        signed char d = -1;
        // The curves are reversed when exactly one of these holds: the cycle's direction is 1, or
        // the tool's is 0, taken as both or neither. Direction 1 with tool 0 reverses, as does
        // direction 0 with tool 1. The stored orientation is negated with each reversal so that it
        // still matches its curve.
        if ((cy.sens == 1) == (tool.cut_conditions.sens == 0)) {
            d = 1;
            for (int k = 0; k < set.sourceCount; ++k) {
                set.ReverseProfile(k);
                set.orientation[k] = static_cast<signed char>(-set.orientation[k]);
            }
        }
        set.OffsetGenerations(1, d, 0.0, 0.0, 0.0, 0.0, c.maxCornerAngle);
        // A pass with no offset is skipped while firstPass stays set, so the opening is still
        // placed above the first pass that is really cut.
        if (set.profileCount <= set.sourceCount || set.count[set.sourceCount] == 0)
            continue;
        // Across the section the guides were built once for all passes, so they are brought to the
        // height of this one before contact points are sought on them.
        if (!along) {
            SetGuidesZ(guides[0], c.currentZ);
            SetGuidesZ(guides[1], c.currentZ);
        }
        for (int K = set.sourceCount; K < set.profileCount; ++K) {
            const bool open = set.open[K] != 0;
            POSITION fp = set.elements.FindIndex(set.start[K]);
            CGeometrie* first = fp ? Geom(set.elements.GetAt(fp)) : nullptr;
            if (!first)
                continue;
            CVector ref = Elem_StartPoint(*first);
            // A closed loop starts in the middle of its first element rather than at a joint; an
            // open one must start at its own end.
            if (!open)
                first->GetPointAt(0.5, &ref);
            // Once round from the point, with no transition in front.
            CGrElemTree pass;
            c.traversal.pathStart = ref;
            Loops_Emit_Loop(c, pass, K, 0, ref);
            if (pass.IsEmpty())
                continue;

            // Start and end of the pass across the surface.
            CVector start = Path_Start_Point(pass), end = Path_End_Point(pass);
            // Along the contour these points have already set the range of fractions, so they do
            // not open the individual passes.
            if (!along && (entryOn || exitOn)) {
                if (entryOn) {
                    start = c.entryPoint;
                    end = exitOn ? c.exitPoint : open ? Path_End_Point(pass) : start;
                } else {
                    end = c.exitPoint;
                    start = open ? Path_Start_Point(pass) : end;
                }
                Contour_Open_At(pass, start, end);
            }
            // Plunge and retract positions.
            const CGrElemTreeList& retractGuide = guides[retractList];
            // On a closed pass with equal plunge and retract offsets, both positions become one
            // point. The retract point wins unless the entry is on the surface; then the approach
            // point wins, except when a distinct exit is also on the surface, which keeps both.
            auto makeOne = [&] {
                if (open || cy.plunge_position == 0 || std::fabs(w - v) >= GEOM_TOL)
                    return;
                if (!entryOn)
                    c.approachPoint = c.retractPoint;
                else if (!exitOn || start.Dist(end) < GEOM_TOL)
                    c.retractPoint = c.approachPoint;
            };
            if (cy.plunge_position == 1) {
                if (Zero(v))
                    c.approachPoint = Path_Start_Point(pass);
                else if (CGeometrie* g = FirstElem(pass))
                    Chain_Contact_Point(Path_Start_Point(pass), d, guides[0], &c.approachPoint,
                                        Elem_StartDirection(*g), v);
                if (cy.retract_position == 3)
                    c.retractPoint = c.approachPoint;
            }
            if (cy.retract_position == 1) {
                if (Zero(w))
                    c.retractPoint = Path_End_Point(pass);
                else if (CGeometrie* g = LastElem(pass))
                    Chain_Contact_Point(Path_End_Point(pass), 1, retractGuide, &c.retractPoint,
                                        Elem_EndDirection(*g), w);
                makeOne();
            }
            // With neither point on the surface, a closed pass is opened near the retract
            // position. This must come before the perpendicular positions below, which are
            // measured from the pass's final ends.
            if (!along && !entryOn && !exitOn) {
                end = cy.retract_position == 0 ? c.retractPoint
                    : cy.retract_position == 3 ? c.approachPoint
                                               : Path_End_Point(pass);
                start = open ? Path_Start_Point(pass) : end;
                Contour_Open_At(pass, start, end);
            }
            if (cy.plunge_position == 2) {
                c.approachPoint = Path_Perpendicular_Position(pass, true, cy.entry_shift_distance,
                                                              cy.plunge_x, d, true);
                if (cy.retract_position == 3)
                    c.retractPoint = c.approachPoint;
            }
            if (cy.retract_position == 2) {
                c.retractPoint = Path_Perpendicular_Position(pass, false, cy.exit_shift_distance,
                                                             cy.retract_x, d, true);
                makeOne();
            }

            // The entry of the pass.
            const bool plungePlaced = placedPlunge(), retractPlaced = placedRetract();
            // The copies are in final coordinates, to be compared with the tool's position. The
            // context's own points stay in the section's plane, where the pass still is, until the
            // leads have been added.
            const CVector approachCopy = plungePlaced ? Moved(c.approachPoint, frame) : c.approachPoint;
            const CVector retractCopy = retractPlaced ? Moved(c.retractPoint, frame) : c.retractPoint;
            // When cutting both ways, the pass is entered from the end nearer the tool, and a tie
            // goes to the retract point. If the tool is 10 from it and 30 from the approach point,
            // the pass will be cut backwards.
            const bool fromRetract = cy.sens == 2
                && retractCopy.Dist(current) < approachCopy.Dist(current) + GEOM_TOL;
            CVector entry = fromRetract ? retractCopy : approachCopy;
            if (firstPass && redirect) {
                approach->MoveAbove(entry.x, entry.y);
                current = CVector(entry.x, entry.y, initialZ);
            }
            Path_Link(nullptr, c, path, nullptr, current, entry, firstPass ? 0.0 : -1.0);
            current = entry;
            Path_Set_Feed(pass, TRUE, pass.GetHeadPosition(), c.feeds[work]);

            // Leads, both ways from the nearer end.
            signed char leadSide = static_cast<signed char>(-d);
            bool swapped = false;
            // Two coinciding positions give equal distances, so the pass is then left in its own
            // direction.
            if (cy.sens == 2 && retractCopy.Dist(entry) < approachCopy.Dist(entry)) {
                // Index 0 is left out so that the feed record just put at the head stays in front
                // of the geometry.
                Elems_Reverse(pass, 1, pass.GetCount() - 1, open);
                pass.ReindexAll();
                std::swap(c.approachPoint, c.retractPoint);
                // Reversing the pass moves the material to the other side of the travel, so the
                // leads change side too.
                leadSide = d;
                swapped = true;
            }
            Pass_Add_Lead_In(pass, c, leadSide, cy.entry_shift_distance);
            Pass_Add_Lead_Out(pass, c, leadSide, cy.exit_shift_distance);
            if (along) {
                for (POSITION pos = pass.GetHeadPosition(); pos;)
                    if (CGeometrie* g = Geom(pass.GetNext(pos)))
                        g->Transform(frame);
                pass.ReindexAll();
                // After a swap the approach point holds the former retract point, so the flag that
                // tells whether it needs the frame is taken from the other position.
                if (swapped ? retractPlaced : plungePlaced)
                    c.approachPoint = Moved(c.approachPoint, frame);
                if (swapped ? plungePlaced : retractPlaced)
                    c.retractPoint = Moved(c.retractPoint, frame);
            }

            // The plunge at the entry, the pass.
            Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_PLUNGE]);
            c.currentZ = entry.z;
            double height = entry.z;
            CGrElemTree plunge;
            Pass_Add_Plunge(height, pass, plunge, cy.plunge_type, cy.plunge_shape, tool, entry,
                            cy.entry_shift_distance, cy.plunge_value, cy.ramp_angle,
                            cy.plunge_length, entry.z, c.feeds[FEED_PLUNGE],
                            c.feeds[FEED_APPROACH]);
            // The moves change owner here, which leaves the local list empty when it goes out of
            // scope.
            while (!plunge.IsEmpty())
                path.AddTail(plunge.RemoveHead());
            // Done again because the swap, the leads and the frame may have changed the approach
            // point since the first shift.
            if (firstPass && redirect)
                approach->MoveAbove(c.approachPoint.x, c.approachPoint.y);
            firstPass = false;
            Path_Set_Feed(path, FALSE, nullptr, c.feeds[work]);
            Pass_Append_Modulated(c, path, pass, i, 0);
            // The next pass links from here and, when cutting both ways, chooses its nearer end by
            // this point.
            Chain_Last_End(&current, &path);
        }
    }

    // 8 to 11.
    Delete_Island_Profiles(c);
    // The tool normally ends at the opening's height. If it is already higher, the target is 2.0
    // above the group head's box: with an opening at 10, the tool at 14 and a top at 20, it goes
    // to 22.
    double H = initialZ;
    if (current.z > H) {
        if (COneUsinage* head = Milling_FindGroupHead(op.group)) {
            CVector min, max;
            head->ComputeBox(&min, &max);
            H = max.z + 2.0;
        }
    }
    if (std::fabs(current.z - H) >= GEOM_TOL) {
        CGoto_type* up = new CGoto_type(6, current.x, current.y, H, c.feeds[FEED_RISE]);
        up->SetStartPoint(current.x, current.y, current.z);
        path.AddTail(up);
    }
    if (CReferentiel* frameRef = op.attributes.GetReferential()) {
        path.AddTail(new CTech_infos_type(TECH_MOVES_FRAME, frameRef));
        path.AddTail(new CTech_infos_type(TECH_FRAME_CLOSE, 0.0));
    }
    Path_Set_Spindle(TECH_SPINDLE_STOP, 1, path, nullptr, speed);
    DeleteGuides(guides[0]);
    DeleteGuides(guides[1]);
    A.DeleteAll();
    B.DeleteAll();
}
