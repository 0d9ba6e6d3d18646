// Shapes of drilling tools and milling cutters: bodies of revolution about the tool axis.
#include <cmath>

#include "tools/Tool.h"
#include "tools/ToolShape.h"
#include "tools/ToolShapeBuild.h"

using namespace toolshape;

namespace {

// 45 degrees in radians. Eight copies turned by this step go once round the axis, and its sine and
// cosine give the middle point of a quarter arc.
constexpr double kQuarter = 3.14159265358979323846 / 4.0;
const double kCos45 = std::cos(kQuarter);
const double kSin45 = std::sin(kQuarter);

// Side-outline element in the XY plane (height drawn as y = -z); points are converted
// before the element is made.
CSegment_type* SideSeg(double x0, double y0, double x1, double y1)
{
    CVector a(x0, y0, 0), b(x1, y1, 0);
    ConvertPoint(a);
    ConvertPoint(b);
    return Segment(a, b, false);
}

// The arc runs from the first point through the middle one to the last. The middle point must lie
// on the curve itself; it is not the centre.
CArc_type* SideArc(double x0, double y0, double xm, double ym, double x1, double y1)
{
    CVector a(x0, y0, 0), m(xm, ym, 0), b(x1, y1, 0);
    ConvertPoint(a);
    ConvertPoint(m);
    ConvertPoint(b);
    return Arc(a, m, b, false);
}

// One piece of a meridian profile in the XZ half plane (tool unit).
struct Piece {
    bool arc;
    // Start, middle and end; m counts only for an arc, and straight pieces pass an empty vector
    // there.
    CVector a, m, b;
};

// Makes a new element from a piece, either in space or in the flat side view. The side view turns
// height z into y = -z and converts the points, while the space form stays in tool units. With
// mirror -1 the point (5, 0, 20) becomes (-5, -20) in the side view, before conversion.
CGeometrie* MakePiece(const Piece& p, double mirror, bool side)
{
    auto map = [&](const CVector& v) { return side ? CVector(mirror * v.x, -v.z, 0) : CVector(mirror * v.x, v.y, v.z); };
    if (side) {
        CVector a = map(p.a), m = map(p.m), b = map(p.b);
        ConvertPoint(a);
        ConvertPoint(m);
        ConvertPoint(b);
        if (p.arc)
            return Arc(a, m, b, false);
        return Segment(a, b, false);
    }
    if (p.arc)
        return Arc(map(p.a), map(p.m), map(p.b));
    return Segment(map(p.a), map(p.b));
}

// The profile's wireframe (eight copies), side outline (the profile and its mirror, the
// first and last pieces crossing the axis once) and, with OpenGL, its solid.
void BuildFromProfile(CTool& tool, const std::vector<Piece>& pieces)
{
    // Only the unmirrored half is needed here, since the turned copies also cover the opposite
    // side.
    for (const Piece& p : pieces)
        AddTurnedCopies(tool.shape_wire, MakePiece(p, 1.0, false), 8, kQuarter);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        // A straight piece with an end on the axis would give two half lines meeting there. It is
        // drawn as one line instead: a cap from x = 0 to x = 5 runs from -5 to 5. Both ends take
        // the height of the outer point, which suits level pieces such as caps.
        const bool across = std::fabs(p.a.x) < kTol || std::fabs(p.b.x) < kTol;
        if (across && !p.arc) {
            // From the axis out (or back to it): one line across both halves.
            const CVector& out = std::fabs(p.a.x) < kTol ? p.b : p.a;
            Add(tool.shape_side, SideSeg(-out.x, -out.z, out.x, -out.z));
            continue;
        }
        // Arcs always come this way, even when they touch the axis, as two mirrored halves.
        Add(tool.shape_side, MakePiece(p, 1.0, true));
        Add(tool.shape_side, MakePiece(p, -1.0, true));
    }
    if (Tool_GetGraphicLibrary() == 1) {
        // The revolve gets elements of its own, because those made above have gone into the tool's
        // wire and side lists.
        ElemList profile;
        for (const Piece& p : pieces)
            profile.Add(MakePiece(p, 1.0, false));
        // EndList is called only when BeginList has returned true, so the two stay paired.
        if (BeginList(tool, true)) {
            RevolveProfile(profile);
            EndList(true);
        }
    }
}

} // namespace

// Builds the top, wire, side and solid shapes of drills and cutters whose body has one radius r. A
// is the full point angle in degrees. Heights start at the tip, z = 0, and f is the height at
// which the end form reaches the radius r.
void Tool_Shape_Revolution(CTool& tool, double A)
{
    const double r = tool.diameter.GetValue() / 2.0;
    const double L1 = tool.cut_length.GetValue();
    const double Lt = tool.length.GetValue();
    const double e = tool.end_length.GetValue();
    const bool mill = tool.Family == TOOL_FAMILY_MILL;
    const bool ball = mill && tool.type == 2;
    const bool torus = mill && tool.type == 3;
    // Angles of 0 and of 180 or more count as no point, which also keeps the divisions by halfTan
    // away from a zero tangent.
    const bool pointed = A > kTol && A < 180.0;
    const double halfTan = std::tan(A / 2.0 * kDeg);

    // The end form decides f: a ball takes its radius, a torus its corner radius e, a point the
    // height of its cone. Diameter 10 with A = 90 gives 5 / 1 = 5, and a flat end keeps 0.
    double f = 0.0;
    if (ball)
        f = r;
    else if (torus)
        f = e;
    else if (pointed)
        f = r / halfTan;
    const bool centre = tool.Family == TOOL_FAMILY_DRILL && tool.type == 0;
    double d = 0.0, L1p = L1;
    // Here end_length is the pilot diameter d: the pilot reaches up to L1, and a taper widens it
    // to r at height f. With r = 5, d = 4, L1 = 6 and A = 90, f = 6 + 1 * (5 - 2) = 9. Setting L1p
    // to Lt suppresses the cut length marks drawn for other tools.
    if (centre) {
        d = e;
        f = d > kTol ? L1 + halfTan * (r - d / 2.0) : halfTan * (r - d / 2.0);
        L1p = Lt;
    }
    const bool pilot = centre && d / 2.0 > kTol;
    // Height of the small cone at the pilot's tip; with d = 4 and A = 90 it is 2.
    const double H = pilot && pointed ? (d / 2.0) / halfTan : 0.0;

    // Top view.
    if (pilot)
        Add(tool.shape_top, Circle(d / 2.0, 0.0));
    Add(tool.shape_top, Circle(r, f));
    if (torus)
        Add(tool.shape_top, Circle(r - e, 0.0));

    // Wireframe.
    Add(tool.shape_wire, Circle(r, f));
    Add(tool.shape_wire, Circle(r, Lt));
    // Marks the end of the cutting part. It is left out when nothing rises above the cut, or when
    // a cut length near 0 would put the ring at the tip.
    if (Lt > L1p && std::fabs(L1p) >= kTol)
        Add(tool.shape_wire, Circle(r, L1));
    // The wall lines start at f, since the end form below draws its own lines down to the tip.
    AddTurnedCopies(tool.shape_wire, Segment(CVector(r, 0, f), CVector(r, 0, Lt)), 8, kQuarter);
    // A quarter arc from the wall to the tip, centred on the axis at height r. For r = 5 its
    // middle point is (3.536, 1.464).
    if (ball)
        AddTurnedCopies(tool.shape_wire,
                        Arc(CVector(r, 0, r), CVector(r * kCos45, 0, r - r * kSin45), CVector(0, 0, 0)), 8,
                        kQuarter);
    if (torus) {
        // The corner arc is centred at radius r - e and height e; with r = 5 and e = 1 it passes
        // through (4.707, 0.293) and ends on the flat at radius 4.
        AddTurnedCopies(tool.shape_wire,
                        Arc(CVector(r, 0, e), CVector(r - e + e * kCos45, 0, e - e * kSin45), CVector(r - e, 0, 0)),
                        8, kQuarter);
        Add(tool.shape_wire, Circle(r - e, 0.0));
    }
    if (pointed) {
        if (pilot) {
            // Tip cone, pilot wall and taper turn together. The segments are built anew on each
            // pass and turned by the full angle k * 45 degrees, so no rotation accumulates.
            for (int k = 0; k < 8; ++k) {
                CMatrix44 rot;
                rot.SetRotation(2, k * kQuarter);
                CGeometrie* segs[3] = {Segment(CVector(0, 0, 0), CVector(d / 2, 0, H)),
                                       Segment(CVector(d / 2, 0, H), CVector(d / 2, 0, L1)),
                                       Segment(CVector(d / 2, 0, L1), CVector(r, 0, f))};
                for (CGeometrie* s : segs)
                    if (s) {
                        s->Transform(rot);
                        tool.shape_wire.AddTail(s);
                    }
            }
            Add(tool.shape_wire, Circle(d / 2.0, H));
            Add(tool.shape_wire, Circle(d / 2.0, L1));
        } else {
            AddTurnedCopies(tool.shape_wire, Segment(CVector(0, 0, 0), CVector(r, 0, f)), 8, kQuarter);
        }
    }

    // Side outline.
    Add(tool.shape_side, SideSeg(-r, -f, r, -f));
    // Heights are negative y in this view, so the body is a rectangle from -f to -Lt.
    Add(tool.shape_side, SideSeg(r, -f, r, -Lt));
    Add(tool.shape_side, SideSeg(r, -Lt, -r, -Lt));
    Add(tool.shape_side, SideSeg(-r, -Lt, -r, -f));
    // A single half circle serves both sides, with the tip as its middle point.
    if (ball)
        Add(tool.shape_side, SideArc(-r, -r, 0, 0, r, -r));
    if (torus) {
        // The same middle point as in the wireframe, with the height negated: r = 5 and e = 1 give
        // (4.707, -0.293).
        const double mx = r - e + e * kCos45, my = -e + e * kSin45;
        Add(tool.shape_side, SideArc(r, -e, mx, my, r - e, 0));
        Add(tool.shape_side, SideArc(-r, -e, -mx, my, -(r - e), 0));
        Add(tool.shape_side, SideSeg(-(r - e), 0, r - e, 0));
    }
    if (Lt > L1p)
        Add(tool.shape_side, SideSeg(-r, -L1, r, -L1));
    if (pointed) {
        if (pilot) {
            // Each sign draws one half, from the taper down the pilot wall to the tip, where the
            // two halves meet on the axis.
            for (double s : {1.0, -1.0}) {
                Add(tool.shape_side, SideSeg(s * r, -f, s * d / 2, -L1));
                Add(tool.shape_side, SideSeg(s * d / 2, -L1, s * d / 2, -H));
                Add(tool.shape_side, SideSeg(s * d / 2, -H, 0, 0));
            }
        } else {
            Add(tool.shape_side, SideSeg(-r, -f, 0, 0));
            Add(tool.shape_side, SideSeg(0, 0, r, -f));
        }
    }

    // Solid.
    if (Tool_GetGraphicLibrary() == 1) {
        ElemList profile;
        // The profile starts at the top of the wall and runs down, each piece beginning where the
        // previous one ended. The branches below then add one end form; a flat end adds none.
        profile.Add(Segment(CVector(r, 0, Lt), CVector(r, 0, f)));
        if (ball) {
            profile.Add(Arc(CVector(r, 0, r), CVector(r * kCos45, 0, r - r * kSin45), CVector(0, 0, 0)));
        } else if (torus) {
            profile.Add(Arc(CVector(r, 0, e), CVector(r - e + e * kCos45, 0, e - e * kSin45), CVector(r - e, 0, 0)));
            profile.Add(Segment(CVector(r - e, 0, 0), CVector(0, 0, 0)));
        } else if (pilot && pointed) {
            if (std::fabs(f) >= kTol)
                profile.Add(Segment(CVector(r, 0, f), CVector(d / 2, 0, L1)));
            profile.Add(Segment(CVector(d / 2, 0, L1), CVector(d / 2, 0, H)));
            profile.Add(Segment(CVector(d / 2, 0, H), CVector(0, 0, 0)));
        } else if (std::fabs(f) >= kTol) {
            profile.Add(Segment(CVector(r, 0, f), CVector(0, 0, 0)));
        }
        if (BeginList(tool, true)) {
            RevolveProfile(profile);
            EndList(true);
        }
    }
}

// Here r is the radius of the flat end, not of the body. The wall leans by a from the axis and
// touches the corner arc at radius r1 and height h1, then reaches r2 at the cut length. With r =
// 5, e = 2, a = 30 degrees and L1 = 21: r1 = 6.732, h1 = 1 and r2 = 6.732 + 0.577 * 20 = 18.279.
void Tool_Shape_Conical(CTool& tool)
{
    const double r = tool.diameter.GetValue() / 2.0;
    const double L1 = tool.cut_length.GetValue();
    const double Lt = tool.length.GetValue();
    const double e = tool.end_length.GetValue();
    const double a = tool.end_angle.GetValue() * kDeg;
    const double r1 = r + e * std::cos(a);
    const double h1 = e * (1.0 - std::sin(a));
    const double r2 = r1 + std::tan(a) * (L1 - h1);

    for (double radius : {r, r1, r2})
        if (std::fabs(radius) >= kTol)
            Add(tool.shape_top, Circle(radius, 0.0));
    const double rings[4][2] = {{r, 0.0}, {r1, h1}, {r2, L1}, {r2, Lt}};
    for (const auto& ring : rings)
        if (std::fabs(ring[0]) >= kTol)
            Add(tool.shape_wire, Circle(ring[0], ring[1]));

    std::vector<Piece> pieces;
    // The pieces must follow one another from the axis at the tip to the axis at the top, because
    // the same sequence is revolved for the solid.
    pieces.push_back({false, CVector(0, 0, 0), CVector(), CVector(r, 0, 0)});
    if (std::fabs(e) >= kTol) {
        // Half way between straight down (90 degrees) and the wall's contact point (a). For a = 30
        // degrees this is 60, which puts the middle point at (6, 0.268) with r = 5 and e = 2.
        // Without a corner radius no arc is added, and the wall starts at the edge of the flat.
        const double m = kQuarter + a / 2.0;
        pieces.push_back({true, CVector(r, 0, 0), CVector(r + e * std::cos(m), 0, e - e * std::sin(m)),
                          CVector(r1, 0, h1)});
    }
    pieces.push_back({false, CVector(r1, 0, h1), CVector(), CVector(r2, 0, L1)});
    pieces.push_back({false, CVector(r2, 0, L1), CVector(), CVector(r2, 0, Lt)});
    pieces.push_back({false, CVector(r2, 0, Lt), CVector(), CVector(0, 0, Lt)});
    BuildFromProfile(tool, pieces);
}

void Tool_Shape_Disc(CTool& tool)
{
    const double r = tool.diameter.GetValue() / 2.0;
    const double L1 = tool.cut_length.GetValue();
    const double Lt = tool.length.GetValue();
    // For a disc end_length is the shank diameter, hence the halving. The disc itself fills
    // heights 0 to L1 and the shank goes on from L1 to Lt.
    const double r2 = tool.end_length.GetValue() / 2.0;

    Add(tool.shape_top, Circle(r, 0.0));
    Add(tool.shape_top, Circle(r2, 0.0));
    Add(tool.shape_wire, Circle(r, L1));
    Add(tool.shape_wire, Circle(r, 0.0));
    Add(tool.shape_wire, Circle(r2, L1));
    Add(tool.shape_wire, Circle(r2, Lt));
    AddTurnedCopies(tool.shape_wire, Segment(CVector(r, 0, 0), CVector(r, 0, L1)), 8, kQuarter);
    AddTurnedCopies(tool.shape_wire, Segment(CVector(r2, 0, L1), CVector(r2, 0, Lt)), 8, kQuarter);

    Add(tool.shape_side, SideSeg(-r, 0, r, 0));
    Add(tool.shape_side, SideSeg(r, 0, r, -L1));
    Add(tool.shape_side, SideSeg(r, -L1, -r, -L1));
    Add(tool.shape_side, SideSeg(-r, -L1, -r, 0));
    // The shank gets no lower edge of its own, since that would lie on the disc's upper edge.
    Add(tool.shape_side, SideSeg(r2, -L1, r2, -Lt));
    Add(tool.shape_side, SideSeg(r2, -Lt, -r2, -Lt));
    Add(tool.shape_side, SideSeg(-r2, -Lt, -r2, -L1));

    if (Tool_GetGraphicLibrary() == 1) {
        ElemList profile;
        profile.Add(Segment(CVector(r, 0, 0), CVector(r, 0, L1)));
        // The level step from the rim to the shank joins the two walls into one profile.
        profile.Add(Segment(CVector(r, 0, L1), CVector(r2, 0, L1)));
        profile.Add(Segment(CVector(r2, 0, L1), CVector(r2, 0, Lt)));
        if (BeginList(tool, true)) {
            RevolveProfile(profile);
            EndList(true);
        }
    }
}

// The profile widens from r at the tip to R = r + e at height e, through a hollow quarter arc
// centred at radius R and height 0. This is the reverse of the corner of a torus cutter, which
// bulges outwards.
void Tool_Shape_Rounding(CTool& tool)
{
    const double r = tool.diameter.GetValue() / 2.0;
    const double Lt = tool.length.GetValue();
    const double e = tool.end_length.GetValue();
    const double R = r + e;

    Add(tool.shape_top, Circle(r, 0.0));
    Add(tool.shape_top, Circle(R, 0.0));
    Add(tool.shape_wire, Circle(r, 0.0));
    Add(tool.shape_wire, Circle(R, e));
    Add(tool.shape_wire, Circle(R, Lt));

    std::vector<Piece> pieces;
    pieces.push_back({false, CVector(0, 0, 0), CVector(), CVector(r, 0, 0)});
    if (std::fabs(e) >= kTol) {
        // 135 degrees lies half way between the arc's ends at 180 and 90 degrees. With r = 5 and e
        // = 2, R is 7 and the middle point is (5.586, 1.414).
        const double m = 135.0 * kDeg;
        pieces.push_back({true, CVector(r, 0, 0), CVector(R + e * std::cos(m), 0, e * std::sin(m)), CVector(R, 0, e)});
    }
    pieces.push_back({false, CVector(R, 0, e), CVector(), CVector(R, 0, Lt)});
    pieces.push_back({false, CVector(R, 0, Lt), CVector(), CVector(0, 0, Lt)});
    BuildFromProfile(tool, pieces);
}
