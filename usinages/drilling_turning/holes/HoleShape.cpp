/*
 * Draws the finished hole as circles about its axis and lines joining them. Build_Hole_Shape picks
 * a profile by cycle type, and the helpers fill one Outline in a local frame with the hole top at
 * z = 0. Drilling cycles take their shape mainly from the tool and the summed phase depths,
 * milling cycles from each phase in turn. Only at the end do the circles and lines become geometry
 * elements, turned and moved to the hole.
 */
#include "drilling_turning/holes/HoleShape.h"

#include "drilling_turning/holes/DrillPath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "tools/Cycles_percages.h"
#include "tools/DrillPhase.h"
#include "tools/HoleMillPhase.h"
#include "tools/Tool.h"

namespace {

constexpr double kShapeTol = 0.0005;

// The outline of one hole as circles about the axis and lines, without repeats.
struct Outline {
    struct Circle {
        double radius, z;
    };
    struct Line {
        CVector a, b;
    };
    std::vector<Circle> circles;
    std::vector<Line> lines;

    // A radius below the tolerance adds nothing, so a profile end on the axis, such as a drill
    // tip, leaves no circle.
    void AddCircle(double radius, double z)
    {
        if (radius < kShapeTol)
            return;
        for (const Circle& c : circles)
            if (std::fabs(c.radius - radius) < kShapeTol && std::fabs(c.z - z) < kShapeTol)
                return;
        circles.push_back({radius, z});
    }
    void AddLine(const CVector& a, const CVector& b)
    {
        if (a.Dist(b) < kShapeTol)
            return;
        // Direction is ignored, so a line met again from its other end is dropped. When both radii
        // are 0 the four quarter lines coincide and one remains.
        for (const Line& l : lines)
            if ((l.a.Dist(a) < kShapeTol && l.b.Dist(b) < kShapeTol) || (l.a.Dist(b) < kShapeTol && l.b.Dist(a) < kShapeTol))
                return;
        lines.push_back({a, b});
    }
    // A profile line (radius, z) to (radius, z) drawn at the four quarter angles.
    void AddQuarterLines(double r1, double z1, double r2, double z2)
    {
        static const double c[4] = {1, 0, -1, 0}, s[4] = {0, 1, 0, -1};
        for (int i = 0; i < 4; ++i)
            AddLine(CVector(r1 * c[i], r1 * s[i], z1), CVector(r2 * c[i], r2 * s[i], z2));
    }
};

double TotalDepth(const CCycles_percages& cycle, const CTool& tool, const CPosition& placed)
{
    double H = 0;
    for (size_t k = 0; k < cycle.GetPhaseCount(); ++k)
        H += cycle.GetPhase(k)->GetDepth(&tool, placed.diameter, placed.depth);
    return H;
}

// H reaches the tip, so the cone's height h comes off the cylinder. With r = 5, alpha = 90 and H =
// 20, h is 5: the wall stops at -15 and the cone ends at -20. Without a usable tip angle h is 0.
void Drill(Outline& o, double r, double alpha, double H)
{
    const bool tip = alpha > kShapeTol && alpha < 180.0;
    const double h = tip ? r / std::tan(DegToRad(alpha / 2.0)) : 0.0;
    if (H > h) {
        o.AddCircle(r, 0.0);
        o.AddCircle(r, -(H - h));
        o.AddQuarterLines(r, 0.0, r, -(H - h));
        if (tip)
            o.AddQuarterLines(r, -(H - h), 0.0, -H);
    } else if (tip) {
        // The tip alone enters the material, so the hole is a cone: at 90 degrees and H = 3 its
        // top radius is 3.
        const double top = std::tan(DegToRad(alpha / 2.0)) * H;
        o.AddCircle(top, 0.0);
        o.AddQuarterLines(top, 0.0, 0.0, -H);
    }
}

// A centre drill: the pilot ending in its tip cone, then the countersink cone up to the
// tool's diameter; the profile is cut at the hole top.
void CentreDrill(Outline& o, const CTool& tool, double r, double alpha, double H)
{
    const double t = (alpha > kShapeTol && alpha < 180.0) ? std::tan(DegToRad(alpha / 2.0)) : 0.0;
    const double d2 = tool.end_length.GetValue() / 2.0;
    const double pilot = tool.cut_length.GetValue();
    // (radius, height above the tip).
    std::vector<std::pair<double, double>> p;
    // The profile rises from the tip. With r = 6, d2 = 2, pilot = 5 and alpha = 90 the points are
    // (0, 0), (2, 2), (2, 5) and (6, 9).
    p.push_back({0.0, 0.0});
    if (t <= 0.0) {
        p.push_back({r, 0.0});
    } else if (d2 < kShapeTol) {
        p.push_back({r, r / t});
    } else {
        const double pilotTip = d2 / t;
        p.push_back({d2, pilotTip});
        // A pilot no longer than its own tip cone has no straight wall, and the countersink then
        // starts at the top of that cone.
        if (pilot > pilotTip)
            p.push_back({d2, pilot});
        p.push_back({r, std::max(pilot, pilotTip) + (r - d2) / t});
    }
    if (p.back().second < H)
        p.push_back({r, H});
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        double r1 = p[i].first, h1 = p[i].second, r2 = p[i + 1].first, h2 = p[i + 1].second;
        if (h1 >= H)
            break;
        // Cuts the segment that crosses the hole top. For the points above and H = 7, the last one
        // ends at radius 2 + 4 * 2 / 4 = 4. Here h1 < H < h2, so the divisor is not zero.
        if (h2 > H) {
            r2 = r1 + (r2 - r1) * (H - h1) / (h2 - h1);
            h2 = H;
        }
        // Taking H away turns heights above the tip into z below the hole top.
        o.AddQuarterLines(r1, h1 - H, r2, h2 - H);
        if (h2 >= H - 1e-12)
            o.AddCircle(r2, 0.0);
    }
}

void MillPhase(Outline& o, const CCycles_percages& cycle, const CCycles_percage_phases_mill& m, const CTool& tool,
               const CPosition& placed)
{
    // A swept profile replaces the diameter, altitude and depth formulas, which are evaluated only
    // without one.
    if (CGrElemTree* profile = m.GetSweptProfile()) {
        for (POSITION pos = profile->GetHeadPosition(); pos;) {
            auto* g = dynamic_cast<CGeometrie*>(profile->GetNext(pos));
            if (!g)
                continue;
            for (int quarter = 0; quarter < 4; ++quarter) {
                CMatrix44 turn;
                // The first turn stands the drawn profile upright along the hole axis, the second
                // takes it round to each quarter.
                turn.Rotate(0, GEOM_PI_2);
                turn.Rotate(2, quarter * GEOM_PI_2);
                CVector a, b;
                g->GetStartPoint(a.x, a.y, a.z);
                g->GetEndPoint(b.x, b.y, b.z);
                // Only the ends are kept of curved elements: the outline shows diameters and depths.
                a.Transform(turn);
                b.Transform(turn);
                o.AddLine(a, b);
                for (const CVector& e : {a, b})
                    if (std::hypot(e.x, e.y) >= kShapeTol)
                        o.AddCircle(std::hypot(e.x, e.y), e.z);
            }
        }
        return;
    }
    const double radius = Drill_Eval_Formula(&tool, &placed, m.diameter) / 2.0;
    const double alt = Drill_Eval_Formula(&tool, &placed, m.start_altitude);
    const double depth = Drill_Eval_Formula(&tool, &placed, m.depth);
    if (cycle.cycle_type == 9) {
        o.AddCircle(radius, alt);
        o.AddCircle(radius, alt - depth);
        o.AddQuarterLines(radius, alt, radius, alt - depth);
    } else {
        // A chamfer of the depth at the tool's side angle (45 degrees without one), on the
        // hole's edge or, for an island, on the outer edge of the boss.
        const double side = tool.end_angle.GetValue();
        const double slope = (side > kShapeTol && side < 180.0) ? std::tan(DegToRad(side / 2.0)) : 1.0;
        // With radius 10, depth 2 and a side angle of 90 the slope is 1: the top circle gets
        // radius 12 for a hole and 8 for an island, while the lower one stays at 10.
        const double widening = depth * slope;
        const double top = m.island ? radius - widening : radius + widening;
        o.AddCircle(top, alt);
        o.AddCircle(radius, alt - depth);
        o.AddQuarterLines(top, alt, radius, alt - depth);
    }
}

} // namespace

void Build_Hole_Shape(CGrElemTree* shapes, const CCycles_percages& cycle, const CTool& tool, const CPosition& placed,
                      bool radial)
{
    if (!shapes)
        return;
    const int type = cycle.cycle_type;
    if (type == 8)
        return;
    Outline o;
    const double r = tool.GetDiameter() / 2.0;
    const double alpha = tool.end_angle.GetValue();
    if (type <= 7) {
        const double H = TotalDepth(cycle, tool, placed);
        if (type == 7) {
            // Type 7 takes the largest retract_distance of its drill phases as the hole's diameter
            // and draws a plain cylinder.
            double dmax = 0;
            for (size_t k = 0; k < cycle.GetPhaseCount(); ++k)
                if (const auto* d = dynamic_cast<const CCycles_percage_phases_drill*>(cycle.GetPhase(k)))
                    dmax = std::max(dmax, Drill_Eval_Formula(&tool, &placed, d->retract_distance));
            o.AddCircle(dmax / 2.0, 0.0);
            o.AddCircle(dmax / 2.0, -H);
            o.AddQuarterLines(dmax / 2.0, 0.0, dmax / 2.0, -H);
        } else if (tool.Family == TOOL_FAMILY_DRILL && tool.type == 0) {
            CentreDrill(o, tool, r, alpha, H);
        } else {
            Drill(o, r, alpha, H);
        }
    } else {
        for (size_t k = 0; k < cycle.GetPhaseCount(); ++k)
            if (const auto* m = dynamic_cast<const CCycles_percage_phases_mill*>(cycle.GetPhase(k)))
                MillPhase(o, cycle, *m, tool, placed);
    }

    // Local frame to the hole: for a radial hole the depth goes towards the machine axis.
    CMatrix44 place;
    const CVector at = placed.point;
    if (radial) {
        // The frame's axes back into the world: the depth (-Z) towards the machine axis.
        place = Radial_Hole_Frame(at);
        // Invert comes before the translation is added, or the hole's position would be inverted
        // along with the turn.
        place.Invert();
    }
    place.AddTranslation(at.x, at.y, at.z);
    for (const Outline::Circle& c : o.circles) {
        auto* arc = new CArc_type;
        arc->SetCircle(CVector(c.radius, 0, c.z), CVector(0, 0, c.z), CVector(0, 0, 1));
        arc->Transform(place);
        shapes->AddTail(arc);
    }
    for (const Outline::Line& l : o.lines) {
        auto* seg = new CSegment_type(l.a, l.b);
        seg->Transform(place);
        shapes->AddTail(seg);
    }
}
