#include "tools/ToolProfile.h"

#include <cmath>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "tools/Tool.h"

namespace {

constexpr double kEps = 0.0005;

// Points in the tool unit, converted to the drawing unit.
CVector Pt(double x, double y, double z)
{
    CVector p(x, y, z);
    ConvertPointUnits(p, Tool_GetDrawingUnits() == 0, Tool_GetToolUnits() == 0);
    return p;
}

// Appends the segment unless its two ends coincide (always when keepAll).
void AddSegment(std::vector<CGeometrie*>& out, const CVector& a, const CVector& b, bool keepAll = false)
{
    if (!keepAll && a.IsNear(b, GEOM_TOL2))
        return;
    out.push_back(new CSegment_type(a, b));
}

void AddArc(std::vector<CGeometrie*>& out, const CVector& a, const CVector& m, const CVector& b)
{
    if (a.IsNear(b, GEOM_TOL2))
        return;
    if (CGeometrie* arc = Elem_From_3Points(a, m, b))
        out.push_back(arc);
}

void Conical(const CTool& tool, std::vector<CGeometrie*>& out)
{
    const double R = tool.diameter.GetValue() / 2.0, r = tool.end_length.GetValue();
    const double CL = tool.cut_length.GetValue(), L = tool.length.GetValue();
    const double th = DegToRad(tool.end_angle.GetValue());
    const double P = R + r * std::cos(th), Q = r - r * std::sin(th), S = P + std::tan(th) * (CL - Q);
    AddSegment(out, Pt(0, 0, 0), Pt(R, 0, 0));
    if (std::fabs(r) >= kEps) {
        const double m = th + (GEOM_PI_2 - th) / 2.0;
        AddArc(out, Pt(R, 0, 0), Pt(R + r * std::cos(m), 0, r - r * std::sin(m)), Pt(P, 0, Q));
    }
    AddSegment(out, Pt(P, 0, Q), Pt(S, 0, CL));
    AddSegment(out, Pt(S, 0, CL), Pt(S, 0, L));
    AddSegment(out, Pt(S, 0, L), Pt(0, 0, L));
}

void SideFace(const CTool& tool, std::vector<CGeometrie*>& out)
{
    const double R = tool.diameter.GetValue() / 2.0, r = tool.end_length.GetValue();
    const double CL = tool.cut_length.GetValue(), L = tool.length.GetValue();
    AddSegment(out, Pt(R, 0, 0), Pt(R, 0, CL), true);
    AddSegment(out, Pt(R, 0, CL), Pt(r / 2.0, 0, CL), true);
    AddSegment(out, Pt(r / 2.0, 0, CL), Pt(r / 2.0, 0, L), true);
}

void Rounding(const CTool& tool, std::vector<CGeometrie*>& out)
{
    const double R = tool.diameter.GetValue() / 2.0, r = tool.end_length.GetValue();
    const double L = tool.length.GetValue();
    const double a = DegToRad(135.0);
    AddSegment(out, Pt(0, 0, 0), Pt(R, 0, 0), true);
    if (std::fabs(r) >= kEps)
        out.push_back(new CArc_type(Pt(R, 0, 0), Pt(R + r + r * std::cos(a), 0, r * std::sin(a)), Pt(R + r, 0, r)));
    AddSegment(out, Pt(R + r, 0, r), Pt(R + r, 0, L), true);
    AddSegment(out, Pt(R + r, 0, L), Pt(0, 0, L), true);
}

void AppendAll(std::vector<CGeometrie*>& elems, CGrElemTree& out)
{
    for (CGeometrie* e : elems)
        out.AddTail(e);
    elems.clear();
}

// The half profile, listed from the top of the tool down to its tip.
void BuildProfileFromTop(const CTool& tool, std::vector<CGeometrie*>& out)
{
    const int f = tool.Family, ty = tool.type;
    const double R = tool.diameter.GetValue() / 2.0, r = tool.end_length.GetValue();
    const double CL = tool.cut_length.GetValue(), L = tool.length.GetValue();
    // Milling cutters of types 0 to 3 are taken without a point angle; the record is not changed.
    const double A = (f == TOOL_FAMILY_MILL && ty >= 0 && ty <= 3) ? 0.0 : tool.end_angle.GetValue();
    const bool angled = A > kEps && A < 180.0;
    const double half = DegToRad(A) / 2.0;
    const bool ball = f == TOOL_FAMILY_MILL && ty == 2, torus = f == TOOL_FAMILY_MILL && ty == 3;
    const bool centre = f == TOOL_FAMILY_DRILL && ty == 0;
    const double p = r / 2.0;

    double t;
    if (ball)
        t = R;
    else if (torus)
        t = r;
    else if (centre)
        t = !angled ? 0.0 : (r > kEps ? CL + (R - p) / std::tan(half) : (R - p) / std::tan(half));
    else
        t = angled ? R / std::tan(half) : 0.0;

    const double c45 = std::cos(GEOM_PI / 4.0), s45 = std::sin(GEOM_PI / 4.0);
    if (ball) {
        AddSegment(out, Pt(R, 0, L), Pt(R, 0, t));
        AddArc(out, Pt(R, 0, t), Pt(R - t + t * c45, 0, t - t * s45), Pt(0, 0, 0));
        return;
    }
    if (torus) {
        AddSegment(out, Pt(R, 0, L), Pt(R, 0, t));
        AddArc(out, Pt(R, 0, t), Pt(R - t + t * c45, 0, t - t * s45), Pt(R - t, 0, 0));
        AddSegment(out, Pt(R - t, 0, 0), Pt(0, 0, 0));
        return;
    }
    if (centre && p > kEps) {
        if (!angled)
            return;
        const double t2 = p / std::tan(half);
        AddSegment(out, Pt(R, 0, L), Pt(R, 0, t));
        if (std::fabs(t) >= kEps)
            AddSegment(out, Pt(R, 0, t), Pt(p, 0, CL));
        AddSegment(out, Pt(p, 0, CL), Pt(p, 0, t2));
        AddSegment(out, Pt(p, 0, t2), Pt(0, 0, 0));
        return;
    }
    AddSegment(out, Pt(R, 0, L), Pt(R, 0, t));
    if (std::fabs(t) >= kEps)
        AddSegment(out, Pt(R, 0, t), Pt(0, 0, 0));
    if (angled) {
        AddSegment(out, Pt(R, 0, CL), Pt(R, 0, t));
        if (std::fabs(t) >= kEps)
            AddSegment(out, Pt(R, 0, t), Pt(0, 0, 0));
    }
}

// The half profile as one chain from the tip up: the builders' chains as they are, the
// others turned round.
void BuildProfile(const CTool& tool, std::vector<CGeometrie*>& out)
{
    const int f = tool.Family, ty = tool.type;
    if (f == TOOL_FAMILY_MILL && ty == 4)
        return Conical(tool, out);
    if (f == TOOL_FAMILY_MILL && ty == 5)
        return SideFace(tool, out);
    if (f == TOOL_FAMILY_MILL && ty == 6)
        return Rounding(tool, out);
    std::vector<CGeometrie*> fromTop;
    BuildProfileFromTop(tool, fromTop);
    for (auto it = fromTop.rbegin(); it != fromTop.rend(); ++it) {
        (*it)->Reverse();
        out.push_back(*it);
    }
}

// Hits of the segment a-b with the element e in XY that lie on both, in e's travel order.
void IntersectXY(const CVector& a, const CVector& b, CGeometrie* e, std::vector<CVector>& hits)
{
    if (e->GetType() == 2) {
        auto* s = static_cast<CSegment_type*>(e);
        CVector q;
        if (IntersectLines2D(s->GetStart(), s->GetEnd(), a, b, &q) != 0 &&
            s->IsPointOnXY(&q, 0, kEps) != 0 && IsPointOnSegmentXY(a, b, q, 0, kEps) != 0)
            hits.push_back(q);
        return;
    }
    if (e->GetType() != 3)
        return;
    auto* arc = static_cast<CArc_type*>(e);
    double cx, cy, cz;
    arc->GetCenter(cx, cy, cz);
    const double rad = std::fabs(arc->GetRadius());
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double fx = a.x - cx, fy = a.y - cy;
    const double A = dx * dx + dy * dy;
    if (A < 1e-24)
        return;
    const double B = 2.0 * (fx * dx + fy * dy), C = fx * fx + fy * fy - rad * rad;
    double disc = B * B - 4.0 * A * C;
    if (disc < 0.0) {
        // A tangent probe that misses by rounding only.
        const double u = -B / (2.0 * A);
        const CVector foot(a.x + u * dx, a.y + u * dy, cz);
        if (std::fabs(std::hypot(foot.x - cx, foot.y - cy) - rad) >= kEps)
            return;
        disc = 0.0;
    }
    const double sq = std::sqrt(disc);
    std::vector<std::pair<double, CVector>> found;
    for (double u : {(-B - sq) / (2.0 * A), (-B + sq) / (2.0 * A)}) {
        const CVector q(a.x + u * dx, a.y + u * dy, a.z + u * (b.z - a.z));
        if (arc->IsPointOnXY(&q, 0, kEps) == 0 || IsPointOnSegmentXY(a, b, q, 0, kEps) == 0)
            continue;
        bool again = false;
        for (auto& h : found)
            again = again || h.second.IsNearXY(q, GEOM_TOL2);
        if (!again)
            found.emplace_back(arc->GetParameter(&q), q);
    }
    if (found.size() == 2 && found[1].first < found[0].first)
        std::swap(found[0], found[1]);
    for (auto& h : found)
        hits.push_back(h.second);
}

// The first hit of the probe on the chain, in chain order, and the element it lies on; else
// the end of the last element.
CVector ProbeChain(const CVector& a, const CVector& b, const std::vector<CGeometrie*>& chain, size_t* element)
{
    for (size_t i = 0; i < chain.size(); ++i) {
        std::vector<CVector> hits;
        IntersectXY(a, b, chain[i], hits);
        if (!hits.empty()) {
            *element = i;
            return hits.front();
        }
    }
    CVector end(0, 0, 0);
    *element = chain.size() - 1;
    chain.back()->GetEndPoint(end.x, end.y, end.z);
    return end;
}

} // namespace

void Tool_Profile_Conical(const CTool& tool, CGrElemTree& out)
{
    std::vector<CGeometrie*> elems;
    Conical(tool, elems);
    AppendAll(elems, out);
}

void Tool_Profile_SideFace(const CTool& tool, CGrElemTree& out)
{
    std::vector<CGeometrie*> elems;
    SideFace(tool, elems);
    AppendAll(elems, out);
}

void Tool_Profile_Radius(const CTool& tool, CGrElemTree& out)
{
    std::vector<CGeometrie*> elems;
    Rounding(tool, elems);
    AppendAll(elems, out);
}

void Point_To_XZ(CVector& p)
{
    p.Set(p.y, 0.0, p.x);
}

void Tool_Profile_At_Contact(const CTool& tool, CGrElemTree& out, double px, double py, double /*pz*/, double limit,
                             double vx, double vy, double /*vz*/)
{
    if (tool.Family == TOOL_FAMILY_TURN)
        return;
    std::vector<CGeometrie*> chain;
    BuildProfile(tool, chain);
    if (chain.empty())
        return;

    CMatrix44 turn;
    turn.SetRotation(0, -GEOM_PI_2);
    for (CGeometrie* e : chain)
        e->Transform(turn);

    const CVector shift(-vx, -vy, 0.0);
    const CVector v1 = CVector(px, -100000.0, 0.0) + shift, v2 = CVector(px, 100000.0, 0.0) + shift;
    const CVector h1 = CVector(0.0, py, 0.0) + shift, h2 = CVector(100000.0, py, 0.0) + shift;
    size_t cutElement = 0, secondElement = 0;
    CVector cut = ProbeChain(v1, v2, chain, &cutElement);
    const CVector second = ProbeChain(h1, h2, chain, &secondElement);
    if (limit > kEps) {
        cut = second;
        cutElement = secondElement;
    }

    // Keep the chain from the tip up to the cut point, then hand it over from the cut down.
    for (size_t i = cutElement + 1; i < chain.size(); ++i)
        delete chain[i];
    chain.resize(cutElement + 1);
    chain.back()->SetEndPoint(cut.x, cut.y, cut.z);
    if (chain.back()->ComputeLength() < kEps) {
        delete chain.back();
        chain.pop_back();
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->Reverse();
        out.AddTail(*it);
    }
}
