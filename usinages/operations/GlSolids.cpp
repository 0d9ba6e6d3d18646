/*
 * Draws lit OpenGL solids for an operation's geometry, and the flat band a tool covers along one
 * path element. Build_Solid_Display_List picks one of three constructions (a profile turned about
 * Z, a section carried along the geometry, or walls between two contours), opens the list with
 * Begin_Solid_Display_List and closes it with EndSolid. PointsOf first cuts curves into points,
 * and the surfaces between them go out as quads, strips or fans through Vertex. The two footprint
 * functions offset the element to both sides and cap the ends, one for OpenGL and one as a GDI
 * polygon. The OpenGL functions need a current context.
 */
#include "operations/GlSolids.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdlib>
#include <vector>

#include "geometry/ActiveDocument.h"
#include "geometry/Arc_type.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"
#include "operations/OneUsinage.h"
#include "tools/Tool.h"
#include "ui/DC.h"

namespace {

// Rotates about the Z axis by the angle whose cosine and sine are given, leaving z alone: (1, 0,
// 5) with c = 0 and s = 1 gives (0, 1, 5). It serves points and normals alike because the axis
// passes through the origin.
CVector Turned(const CVector& v, double c, double s)
{
    return CVector(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

// The normal is sent first, since glVertex3d attaches whatever normal is current at that moment.
void Vertex(const CVector& n, const CVector& p)
{
    glNormal3d(n.x, n.y, n.z);
    glVertex3d(p.x, p.y, p.z);
}

}  // namespace

void Gl_Revolve_Segment(int n, const CVector* normalP, const CVector* normalQ, const CVector& p, const CVector& q)
{
    if (n < 1)
        return;
    CVector np, nq;
    if (normalP && normalQ) {
        np = *normalP;
        nq = *normalQ;
    } else {
        CVector d = q - p;
        d.Normalize();
        // This is perpendicular to the swept surface only if the segment lies in the XZ plane. For
        // p = (1, 0, 0) and q = (1, 0, 1) it gives (-1, 0, 0), which points towards the axis.
        np = nq = d.Cross(CVector(0, 1, 0));
    }
    const bool pApex = std::hypot(p.x, p.y) < GEOM_TOL;
    // Only one end can be the apex; when both lie on the axis, p is taken.
    const bool qApex = !pApex && std::hypot(q.x, q.y) < GEOM_TOL;
    double step = GEOM_2PI / n;
    if (pApex) {
        glBegin(GL_TRIANGLE_FAN);
        // A fan around p with a reversed step winds the opposite way to the quad strip, so its
        // normals are negated to stay on the front side.
        step = -step;
        np = np * -1.0;
        nq = np;
        Vertex(np, p);
    } else if (qApex) {
        glBegin(GL_TRIANGLE_FAN);
        // Here the reversed step gives the fan around q the same winding as the quad strip, so the
        // normal keeps its sign.
        step = -step;
        np = nq;
        Vertex(nq, q);
    } else {
        glBegin(GL_QUAD_STRIP);
    }
    // The loop runs to n inclusive so that the last position repeats the first and closes the
    // turn: n = 200 gives 201 positions 1.8 degrees apart.
    for (int i = 0; i <= n; ++i) {
        const double c = std::cos(i * step), s = std::sin(i * step);
        // An apex was already sent once as the fan's centre, so only the rim point follows at each
        // step.
        if (!pApex)
            Vertex(Turned(np, c, s), Turned(p, c, s));
        if (!qApex)
            Vertex(Turned(nq, c, s), Turned(q, c, s));
    }
    glEnd();
}

namespace {

CVector Unit(CVector v)
{
    v.Normalize();
    return v;
}

// Each corner's normal is the cross product of its two edges, so a quad that is not flat gets a
// different one at each corner. They point to the side from which A, D, C, B runs
// counter-clockwise: A (0, 0, 0), B (1, 0, 0), C (1, 0, 1), D (0, 0, 1) gives (0, 1, 0)
// everywhere.
void CornerNormals(const CVector& a, const CVector& b, const CVector& c, const CVector& d, CVector out[4])
{
    out[0] = Unit(d - a).Cross(Unit(b - a));
    out[1] = Unit(a - b).Cross(Unit(c - b));
    out[2] = Unit(b - c).Cross(Unit(d - c));
    out[3] = Unit(c - d).Cross(Unit(a - d));
}

constexpr int kArcPoints = 200;

// The element's points: its ends for a segment, else points along it (freed by the caller).
std::vector<CVector> PointsOf(CGeometrie* g, int arcCount)
{
    std::vector<CVector> v;
    // Type 2 is a segment, for which arcCount is ignored and two points always come back.
    if (g->GetType() == 2) {
        v.push_back(Elem_StartPoint(*g));
        v.push_back(Elem_EndPoint(*g));
        return v;
    }
    // A null result leaves the vector empty, so callers check the size before using it. Otherwise
    // the buffer is taken to hold arcCount points and is copied, then released with free.
    CVector* pts = nullptr;
    g->GetPoints(arcCount, &pts);
    if (pts) {
        v.assign(pts, pts + arcCount);
        std::free(pts);
    }
    return v;
}

}  // namespace

// The normals array holds two entries here, for B and C, whereas Gl_Quad takes four. A and D emit
// nothing and matter only when the normals have to be computed.
void Gl_Quad_Strip_Pair(const CVector* normals, const CVector& a, const CVector& b, const CVector& c,
                        const CVector& d)
{
    CVector n[4];
    if (normals) {
        n[1] = normals[0];
        n[2] = normals[1];
    } else {
        CornerNormals(a, b, c, d, n);
    }
    Vertex(n[1], b);
    Vertex(n[2], c);
}

// Both modes give the same winding: OpenGL reads a strip sent as A, D, B, C as the quad A, D, C,
// B, which is the order that mode 1 sends directly. The caller opens and closes the primitive.
void Gl_Quad(int mode, const CVector* normals, const CVector& a, const CVector& b, const CVector& c,
             const CVector& d)
{
    CVector n[4];
    if (normals)
        for (int i = 0; i < 4; ++i)
            n[i] = normals[i];
    else
        CornerNormals(a, b, c, d, n);
    if (mode == 1) {
        Vertex(n[0], a);
        Vertex(n[3], d);
        Vertex(n[2], c);
        Vertex(n[1], b);
        return;
    }
    Vertex(n[0], a);
    Vertex(n[3], d);
    const CVector pair[2] = {n[1], n[2]};
    Gl_Quad_Strip_Pair(pair, a, b, c, d);
}

// Sends the start of the first usable element, then for each element only the points after its
// start, so joints are not doubled. A segment followed by an arc gives 1 + 1 + 19 = 21 vertices.
// Starts of later elements are not checked, so a gap in the chain is bridged by a straight line.
void Gl_Elem_List_Vertices(CGrElemTree* list)
{
    if (!list || list->IsEmpty())
        return;
    bool first = true;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* g = dynamic_cast<CGeometrie*>(list->GetNext(pos));
        if (!g || (g->GetType() != 2 && g->GetType() != 3))
            continue;
        if (first) {
            const CVector s = Elem_StartPoint(*g);
            glVertex3d(s.x, s.y, s.z);
            first = false;
        }
        if (g->GetType() == 2) {
            const CVector e = Elem_EndPoint(*g);
            glVertex3d(e.x, e.y, e.z);
            continue;
        }
        const std::vector<CVector> pts = PointsOf(g, 20);
        for (size_t i = 1; i < pts.size(); ++i)
            glVertex3d(pts[i].x, pts[i].y, pts[i].z);
    }
}

// The state calls come after glNewList so that they are recorded, and each replay switches
// lighting and depth test on for itself. The list stays open until EndSolid, so no path may return
// between the two.
void Begin_Solid_Display_List(COneUsinage* op)
{
    op->glList = glGenLists(1);
    glNewList(op->glList, GL_COMPILE_AND_EXECUTE);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
}

namespace {

// The two switches are turned off before glEndList so that they belong to the list too. They end
// up off whatever their state was before.
void EndSolid()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEndList();
}

}  // namespace

// Missing or unsuitable input returns false before a list is opened. Once Begin_Solid_Display_List
// has run, glList holds a list even if the result is false, so false does not mean that no list
// was made.
bool Build_Solid_Display_List(COneUsinage* op)
{
    CGrElemTree* G = op ? op->geometry : nullptr;
    if (!G)
        return false;
    const int kind = op->GetKind();
    if ((kind == KIND_USER_PROFILE || kind == KIND_BUILT_PROFILE) && op->GetProfileMachType() == 1) {
        if (G->IsEmpty())
            return false;
        Begin_Solid_Display_List(op);
        bool drawn = false;
        for (POSITION pos = G->GetHeadPosition(); pos;) {
            auto* g = dynamic_cast<CGeometrie*>(G->GetNext(pos));
            if (!g)
                continue;
            if (g->GetType() == 2) {
                const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
                // A segment shorter than the tolerance has no usable direction for its normal. The
                // squared length is compared, which saves a square root.
                if ((b - a).Dot(b - a) < GEOM_TOL2)
                    continue;
                Gl_Revolve_Segment(200, nullptr, nullptr, a, b);
                drawn = true;
                continue;
            }
            const std::vector<CVector> pts = PointsOf(g, kArcPoints);
            for (size_t i = 1; i < pts.size(); ++i) {
                if (pts[i].Dist(pts[i - 1]) < GEOM_TOL)
                    continue;
                // Normals are taken from the curve's tangents at both ends of the chord, not from
                // the chord itself, so neighbouring chords share a normal and the turned surface
                // shades smoothly.
                CVector t0, t1;
                g->GetTangentAt(&pts[i - 1], &t0);
                g->GetTangentAt(&pts[i], &t1);
                const CVector n0 = t0.Cross(CVector(0, 1, 0)), n1 = t1.Cross(CVector(0, 1, 0));
                Gl_Revolve_Segment(200, &n0, &n1, pts[i - 1], pts[i]);
                drawn = true;
            }
        }
        EndSolid();
        return drawn;
    }
    if (op->sweptSection) {
        CGrElemTree* S = op->sweptSection;
        if (G->IsEmpty() || S->IsEmpty())
            return false;
        Begin_Solid_Display_List(op);
        bool drawn = false;
        const CVector Z(0, 0, 1);
        // A section point (x, y, z) of the frame at P with tangent T: P + x (Z x T) + y Z + z T.
        auto place = [&](const CVector& P, const CVector& T, const CVector& q) { return P + Z.Cross(T) * q.x + Z * q.y + T * q.z; };
        // Turns a section normal into the same frame as place, but without adding P because it is
        // a direction, and flips it to match the quads' winding. With T = (1, 0, 0), a section
        // running along +x has t x Z = (0, -1, 0), which becomes (0, 0, 1). T must not be parallel
        // to Z, or Z x T vanishes and the section collapses.
        auto carry = [&](const CVector& T, const CVector& n) { return (Z.Cross(T) * n.x + Z * n.y + T * n.z) * -1.0; };
        for (POSITION pos = G->GetHeadPosition(); pos;) {
            auto* g = dynamic_cast<CGeometrie*>(G->GetNext(pos));
            if (!g)
                continue;
            const std::vector<CVector> path = PointsOf(g, kArcPoints);
            // One unit tangent is kept for each path point, so the two slices meeting there place
            // the section identically and leave no gap.
            std::vector<CVector> tangents;
            for (const CVector& p : path) {
                CVector t;
                g->GetTangentAt(&p, &t);
                tangents.push_back(Unit(t));
            }
            // Each geometry element is swept by itself from point to point; nothing is added at a
            // corner between two elements.
            for (size_t i = 1; i < path.size(); ++i) {
                for (POSITION ps = S->GetHeadPosition(); ps;) {
                    auto* e = dynamic_cast<CGeometrie*>(S->GetNext(ps));
                    if (!e)
                        continue;
                    const std::vector<CVector> sec = PointsOf(e, kArcPoints);
                    if (sec.size() < 2)
                        continue;
                    std::vector<CVector> normals;
                    for (const CVector& q : sec) {
                        CVector t;
                        e->GetTangentAt(&q, &t);
                        normals.push_back(t.Cross(Z));
                    }
                    const CVector &P0 = path[i - 1], &P1 = path[i], &T0 = tangents[i - 1], &T1 = tangents[i];
                    // Two section points make a single quad, and more make a strip along the
                    // section. Both wind as A, D, C, B, with A and B on the slice at P0.
                    if (sec.size() == 2) {
                        const CVector n[4] = {carry(T0, normals[0]), carry(T0, normals[1]), carry(T1, normals[1]),
                                              carry(T1, normals[0])};
                        glBegin(GL_QUADS);
                        Gl_Quad(1, n, place(P0, T0, sec[0]), place(P0, T0, sec[1]), place(P1, T1, sec[1]),
                                place(P1, T1, sec[0]));
                        glEnd();
                    } else {
                        glBegin(GL_QUAD_STRIP);
                        for (size_t k = 0; k < sec.size(); ++k) {
                            Vertex(carry(T0, normals[k]), place(P0, T0, sec[k]));
                            Vertex(carry(T1, normals[k]), place(P1, T1, sec[k]));
                        }
                        glEnd();
                    }
                    drawn = true;
                }
            }
        }
        EndSolid();
        return drawn;
    }
    CGrElemTree* top = op->secondContour;
    // The remaining case is walls, which need a second contour and equal element counts, because
    // elements are paired by position in the lists.
    if (!op->machinedSecondContour || !top || op->machinedSecondContour->GetCount() != G->GetCount())
        return false;
    Begin_Solid_Display_List(op);
    bool height = false;
    int i = 0;
    POSITION pt = top->GetHeadPosition();
    for (POSITION pos = G->GetHeadPosition(); pos && pt; ++i) {
        auto* g = dynamic_cast<CGeometrie*>(G->GetNext(pos));
        auto* h = dynamic_cast<CGeometrie*>(top->GetNext(pt));
        if (!g || !h)
            continue;
        // The index i advances for skipped elements as well, which keeps it in step with
        // draftTypes. Elements marked 127 get no wall, and an index beyond the array counts as
        // unmarked.
        if (op->draftTypes && op->draftTypes->GetSize() > 0 && i < op->draftTypes->GetSize() &&
            op->draftTypes->GetAt(i) == 127)
            continue;
        const int type = g->GetType();
        if (type == 2) {
            glBegin(GL_QUADS);
            Gl_Quad(1, nullptr, Elem_StartPoint(*g), Elem_EndPoint(*g), Elem_EndPoint(*h), Elem_StartPoint(*h));
            glEnd();
        } else {
            std::vector<CVector> a = PointsOf(g, kArcPoints), b = PointsOf(h, kArcPoints);
            // Strip points are paired by index, so both curves need the same count. An arc facing
            // a segment gives 200 and 2 points, so the arc is sampled again with 2. The loop below
            // checks the sizes again in case that second sampling returns nothing.
            const size_t n = std::min(a.size(), b.size());
            if (n < 2)
                continue;
            if (a.size() != n)
                a = PointsOf(g, static_cast<int>(n));
            if (b.size() != n)
                b = PointsOf(h, static_cast<int>(n));
            glBegin(GL_QUAD_STRIP);
            for (size_t k = 0; k < n && k < a.size() && k < b.size(); ++k) {
                CVector t;
                g->GetTangentAt(&a[k], &t);
                // One horizontal normal serves the lower and upper point: a tangent (1, 0, 0)
                // gives (0, 1, 0), the left side of the direction of travel.
                const CVector nrm = t.Cross(CVector(0, 0, -1));
                Vertex(nrm, a[k]);
                Vertex(nrm, b[k]);
            }
            glEnd();
        }
        // Only pairs that were drawn count, and one end differing in z by the tolerance is enough.
        // Contours lying at the same height therefore return false although faces were sent.
        height = height || std::fabs(Elem_EndPoint(*g).z - Elem_EndPoint(*h).z) >= GEOM_TOL;
    }
    EndSolid();
    return height;
}

namespace {

// A stored value of 10 gives 5 for a mill, while a turning tool's 0.8 is already a radius and
// comes back as 0.8.
double FootprintRadius(const CTool& tool)
{
    return tool.diameter.GetValue() * (tool.Family == TOOL_FAMILY_TURN ? 2.0 : 1.0) / 2.0;
}

// Points of a footprint piece: a segment's two ends, an arc cut finely enough for one device
// unit (at most 50).
int PieceCount(CGeometrie* g, const CMatrix44& view)
{
    auto* arc = dynamic_cast<CArc_type*>(g);
    if (!arc)
        return 2;
    CVector c = arc->GetCentre(), s = Elem_StartPoint(*arc);
    c.Transform(view);
    s.Transform(view);
    // The radius as measured on screen gives the scale: an arc of radius 10 that spans 200 device
    // units passes 10 / 200 = 0.05 as the size of one device unit. A zero span returns 0 before
    // the division.
    const double device = c.DistXY(s);
    if (device <= 0.0)
        return 0;
    return std::min(50, arc->CountPoints(std::fabs(arc->GetRadius()) / device));
}

// GL_POLYGON needs a convex outline, which a half circle is; OpenGL closes it with the straight
// edge between the last and first points.
void FilledCap(CArc_type& cap)
{
    CVector pts[20];
    cap.FillPoints(pts, 20);
    glBegin(GL_POLYGON);
    for (const CVector& p : pts)
        Vertex(CVector(0, 0, 1), p);
    glEnd();
}

// Device points of one piece of the footprint's outline.
void AppendPiece(std::vector<POINT>& out, CGeometrie* g, const CMatrix44& view, bool skipFirst)
{
    std::vector<POINT> pts;
    if (auto* arc = dynamic_cast<CArc_type*>(g)) {
        const int n = PieceCount(arc, view);
        if (n <= 0)
            return;
        pts.resize(static_cast<size_t>(n));
        arc->GetPointsTransformed(pts.data(), view, static_cast<unsigned>(n));
    } else {
        for (CVector p : {Elem_StartPoint(*g), Elem_EndPoint(*g)}) {
            p.Transform(view);
            pts.push_back(POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))});
        }
    }
    // The first point is left out when it repeats the last one of the piece before it.
    out.insert(out.end(), pts.begin() + (skipFirst && !pts.empty() ? 1 : 0), pts.end());
}

}  // namespace

void Path_Draw_Footprint_GL(const CTool* tool, CGraphicElem* elem, const CMatrix44& view)
{
    auto* e = dynamic_cast<CGeometrie*>(elem);
    if (!tool || !e || (e->GetType() != 2 && e->GetType() != 3))
        return;
    const double r = FootprintRadius(*tool);
    // Copies are offset, so the caller's element stays unchanged.
    std::unique_ptr<CGeometrie> left(e->Duplicate()), right(e->Duplicate());
    left->Offset(r, 0);
    right->Offset(-r, 0);
    const CVector s = Elem_StartPoint(*e), en = Elem_EndPoint(*e);
    // If the offset start has not moved away from the element, the radius is too small for a band
    // and nothing is drawn.
    if (Elem_StartPoint(*left).DistXY(s) < GEOM_TOL)
        return;
    CVector sd = Elem_StartDirection(*e), ed = Elem_EndDirection(*e);
    sd.Normalize();
    ed.Normalize();
    CArc_type endCap(Elem_EndPoint(*left), en + ed * r, Elem_EndPoint(*right));
    CArc_type startCap(Elem_StartPoint(*right), s + sd * r, Elem_StartPoint(*left));
    glEnable(GL_DEPTH_TEST);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    FilledCap(endCap);
    FilledCap(startCap);
    // The larger count is used for both sides, since the strip pairs their points by index.
    const int n = std::max(PieceCount(left.get(), view), PieceCount(right.get(), view));
    const CVector up(0, 0, 1);
    // An arc with fewer than three points per side is drawn as one quad between its ends, like a
    // segment.
    if (e->GetType() == 2 || n < 3) {
        glBegin(GL_QUADS);
        const CVector normals[4] = {up, up, up, up};
        Gl_Quad(1, normals, Elem_StartPoint(*left), Elem_EndPoint(*left), Elem_EndPoint(*right),
                Elem_StartPoint(*right));
        glEnd();
    } else {
        CVector* a = nullptr;
        CVector* b = nullptr;
        left->GetPoints(n, &a);
        right->GetPoints(n, &b);
        if (a && b) {
            glBegin(GL_QUAD_STRIP);
            for (int k = 0; k < n; ++k) {
                Vertex(up, a[k]);
                Vertex(up, b[k]);
            }
            glEnd();
        }
        // Both buffers are released even if only one was obtained; free accepts null.
        std::free(a);
        std::free(b);
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}

void Path_Draw_Footprint(const CTool* tool, CGraphicElem* elem, CDC* dc, const CMatrix44& view)
{
    // The OpenGL view is served before dc is checked, so dc may be null there.
    if (GetDisplayMode() == DISPLAY_OPENGL) {
        Path_Draw_Footprint_GL(tool, elem, view);
        return;
    }
    auto* e = dynamic_cast<CGeometrie*>(elem);
    if (!tool || !e || !dc || GetDisplayMode() != DISPLAY_GDI || (e->GetType() != 2 && e->GetType() != 3))
        return;
    const double r = FootprintRadius(*tool);
    std::unique_ptr<CGeometrie> left(e->Duplicate()), right(e->Duplicate());
    left->Offset(r, 0);
    right->Offset(-r, 0);
    // Reversing the right side lets the outline run in one direction: left side forward, end cap,
    // right side back, start cap. Each cap therefore begins where the previous piece ends.
    right->Reverse();
    const CVector s = Elem_StartPoint(*e), en = Elem_EndPoint(*e);
    if (Elem_StartPoint(*left).DistXY(s) < GEOM_TOL)
        return;
    CVector sd = Elem_StartDirection(*e), ed = Elem_EndDirection(*e);
    sd.Normalize();
    ed.Normalize();
    const CVector startApex = s + sd * r, endApex = en + ed * r;
    CArc_type endCap(Elem_EndPoint(*left), endApex, Elem_StartPoint(*right));
    CArc_type startCap(Elem_EndPoint(*right), startApex, Elem_StartPoint(*left));
    std::vector<POINT> polygon;
    AppendPiece(polygon, left.get(), view, false);
    AppendPiece(polygon, &endCap, view, true);
    AppendPiece(polygon, right.get(), view, true);
    AppendPiece(polygon, &startCap, view, true);
    if (polygon.size() > 3)
        dc->Polygon(polygon.data(), static_cast<int>(polygon.size()));
}
