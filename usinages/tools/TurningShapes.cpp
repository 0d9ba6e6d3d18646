// Shapes of turning tools: the insert outline in the lathe's XZ plane, turned, mirrored on
// request, and shaded as a flat polygon or a prism.
#include <cmath>
#include <cstdlib>

#include <GL/gl.h>

#include "tools/Tool.h"
#include "tools/ToolShape.h"
#include "tools/ToolShapeBuild.h"

using namespace toolshape;

namespace {

int g_MachineType = 0;
double g_MachineHMini = 0.0;

// A point (u, v) of the outline plane placed at (v, 0, u).
CVector UV(double u, double v) { return CVector(v, 0, u); }

struct Outline {
    ElemList elems;
    void Seg(const CVector& a, const CVector& b) { elems.Add(Segment(a, b)); }
    void ArcBy(const CVector& a, const CVector& m, const CVector& b) { elems.Add(Arc(a, m, b)); }
    // The corner arc at centre c (uv) from c + a to c + b, through its bisector point.
    void Corner(double cu, double cv, double au, double av, double bu, double bv, double R)
    {
        CVector mid(au + bu, av + bv, 0);
        mid.SetLength(std::fabs(R));
        elems.Add(Arc(UV(cu + au, cv + av), UV(cu + mid.x, cv + mid.y), UV(cu + bu, cv + bv)));
    }
};

bool NotZero(double v) { return std::fabs(v) >= kTol; }

// Types 0, 1, 2, 6: parallelogram of angle eps with four rounded corners.
void Parallelogram(Outline& o, double R, double eps, double L, double L2, bool cornerAtOrigin)
{
    const double ce = std::cos(eps), se = std::sin(eps);
    const double c2u = (L2 - 2 * R) * ce, c2v = (L2 - 2 * R) * se;
    const double c3u = c2u + (L - 2 * R), c3v = c2v;
    const double c4u = L - 2 * R, c4v = 0.0;
    const double pu = -R * se, pv = R * ce;
    const double nu = R * se, nv = -R * ce;
    const bool corners = NotZero(R);
    if (corners)
        o.Corner(0, 0, 0, -R, pu, pv, R);
    o.Seg(UV(pu, pv), UV(c2u + pu, c2v + pv));
    if (corners)
        o.Corner(c2u, c2v, pu, pv, 0, R, R);
    o.Seg(UV(c2u, c2v + R), UV(c3u, c3v + R));
    if (corners)
        o.Corner(c3u, c3v, 0, R, nu, nv, R);
    o.Seg(UV(c3u + nu, c3v + nv), UV(c4u + nu, c4v + nv));
    if (corners)
        o.Corner(c4u, c4v, nu, nv, 0, -R, R);
    o.Seg(UV(c4u, c4v - R), UV(0, -R));
    if (cornerAtOrigin) {
        CVector t(-c2v, 0, -c2u);
        ConvertPoint(t);
        for (CGeometrie* e : o.elems.items)
            e->Translate(t.x, t.y, t.z);
    }
}

// Type 3: triangle of 60 degrees.
void Triangle(Outline& o, double R, double L)
{
    const double c60 = 0.5, s60 = std::sqrt(3.0) / 2.0;
    const double c2u = (L - 2 * R) * c60, c2v = (L - 2 * R) * s60;
    const double c3u = L - 2 * R;
    const double qu = -R * s60, qv = R * c60;
    const double su = R * s60, sv = R * c60;
    const double wu = R * s60, wv = -R * c60;
    const bool corners = NotZero(R);
    if (corners)
        o.Corner(0, 0, 0, -R, qu, qv, R);
    o.Seg(UV(qu, qv), UV(c2u + qu, c2v + qv));
    if (corners)
        o.ArcBy(UV(c2u + qu, c2v + qv), UV(c2u, c2v + R), UV(c2u + su, c2v + sv));
    o.Seg(UV(c2u + su, c2v + sv), UV(c3u + su, sv));
    if (corners)
        o.ArcBy(UV(c3u + su, sv), UV(c3u + wu, wv), UV(c3u, -R));
    o.Seg(UV(c3u, -R), UV(0, -R));
}

// Type 5: trigon, three equal sectors about P.
void Trigon(Outline& o, double R, double eps, double L)
{
    const double half = eps / 2.0;
    const double J = std::fabs(half - 90.0 * kDeg) < 1e-9 ? 0.0 : -R / std::tan(half);
    const double Su = J, Sv = -R;
    const double d = L * std::sin(180.0 * kDeg - (half + 60.0 * kDeg)) / std::sin(60.0 * kDeg);
    const double Pu = Su + d * std::cos(half), Pv = Sv + d * std::sin(half);
    const double Qu = J + L, Qv = -R;
    const double c = std::cos(-120.0 * kDeg), s = std::sin(-120.0 * kDeg);
    const double Q2u = Pu + (Qu - Pu) * c - (Qv - Pv) * s;
    const double Q2v = Pv + (Qu - Pu) * s + (Qv - Pv) * c;
    const double p1u = -R * std::sin(eps), p1v = R * std::cos(eps);
    Outline sector;
    sector.Seg(UV(Q2u, Q2v), UV(p1u, p1v));
    if (NotZero(R))
        sector.Corner(0, 0, p1u, p1v, 0, -R, R);
    sector.Seg(UV(0, -R), UV(Qu, Qv));
    CVector P = UV(Pu, Pv);
    ConvertPoint(P);
    for (int k = 0; k < 3; ++k) {
        CMatrix44 m;
        m.SetTranslation(-P.x, -P.y, -P.z);
        m.Rotate(1, k * 120.0 * kDeg);
        m.AddTranslation(P.x, P.y, P.z);
        for (CGeometrie* e : sector.elems.items) {
            CGeometrie* copy = e->Duplicate();
            copy->Transform(m);
            o.elems.Add(copy);
        }
    }
}

// Type 7: parting or grooving blade.
void Blade(Outline& o, double R, double W, double L2)
{
    if (R > W) {
        const double s = std::sqrt(R * R - W * W / 4.0);
        o.ArcBy(UV(-W / 2, -s), UV(0, -R), UV(W / 2, -s));
        o.Seg(UV(W / 2, -s), UV(W / 2, L2));
        o.Seg(UV(W / 2, L2), UV(-W / 2, L2));
        o.Seg(UV(-W / 2, L2), UV(-W / 2, -s));
        return;
    }
    const bool corners = NotZero(R);
    const double k = std::cos(45.0 * kDeg) * R;
    if (corners)
        o.ArcBy(UV(-R, 0), UV(-k, -k), UV(0, -R));
    o.Seg(UV(0, -R), UV(W - 2 * R, -R));
    if (corners)
        o.ArcBy(UV(W - 2 * R, -R), UV(W - 2 * R + k, -k), UV(W - R, 0));
    o.Seg(UV(W - R, 0), UV(W - R, L2));
    o.Seg(UV(W - R, L2), UV(-R, L2));
    o.Seg(UV(-R, L2), UV(-R, 0));
}

// Type 8: threading tool.
void Thread(Outline& o, double R, double eps, double W, double L2)
{
    const double h = 90.0 * kDeg - eps / 2.0;
    const double fv = NotZero(eps) ? std::tan(h) * W / 2.0 : 0.0;
    const CVector start = UV(-R * std::cos(eps / 2), -R * std::sin(eps / 2));
    const CVector end = UV(R * std::cos(eps / 2), -R * std::sin(eps / 2));
    if (NotZero(R))
        o.ArcBy(start, UV(0, -R), end);
    o.Seg(end, UV(W / 2, fv));
    o.Seg(UV(W / 2, fv), UV(W / 2, L2));
    o.Seg(UV(W / 2, L2), UV(-W / 2, L2));
    o.Seg(UV(-W / 2, L2), UV(-W / 2, fv));
    o.Seg(UV(-W / 2, fv), start);
}

// Type 9: bar stop, in (x, 0, z).
void BarStop(Outline& o, double R)
{
    const double pts[7][6] = {{-R, 0, 0, R, 0, 0},         {R, 0, 0, R, 0, R / 2},
                              {R, 0, R / 2, -R, 0, R / 2}, {R / 2, 0, R / 2, R / 2, 0, R},
                              {R / 2, 0, R, -R / 2, 0, R}, {-R / 2, 0, R, -R / 2, 0, R / 2},
                              {-R, 0, R / 2, -R, 0, 0}};
    for (const auto& p : pts)
        o.Seg(CVector(p[0], p[1], p[2]), CVector(p[3], p[4], p[5]));
}

// Outline points for a polygon: the first start point, then each segment's end or an
// arc's 19 further points of 20.
void PolygonPoints(const std::vector<CGeometrie*>& elems, double ny)
{
    glBegin(GL_POLYGON);
    glNormal3d(0, ny, 0);
    bool first = true;
    for (CGeometrie* e : elems) {
        if (first) {
            CVector s;
            e->GetStartPoint(s.x, s.y, s.z);
            glVertex3d(s.x, s.y, s.z);
            first = false;
        }
        if (e->GetType() == 3) {
            CVector* pts = nullptr;
            e->GetPoints(20, &pts);
            if (pts) {
                for (int i = 1; i < 20; ++i)
                    glVertex3d(pts[i].x, pts[i].y, pts[i].z);
                std::free(pts);
            }
        } else {
            CVector p;
            e->GetEndPoint(p.x, p.y, p.z);
            glVertex3d(p.x, p.y, p.z);
        }
    }
    glEnd();
}

} // namespace

void Tool_SetMachineMechanics(int machineType, double hMini)
{
    g_MachineType = machineType;
    g_MachineHMini = hMini;
}

bool Tool_IsMirroredLathe() { return g_MachineType == 2 && g_MachineHMini == 1.0; }

void Tool_Shape_Turning(CTool& tool)
{
    const int type = tool.type;
    const double R = tool.diameter.GetValue();
    double eps = (type == 3 ? 60.0 : tool.end_length.GetValue()) * kDeg;
    const double B = (type == 7 || type == 8) ? 0.0 : tool.end_angle.GetValue();
    double I = tool.retract_value.GetValue();
    const double L = tool.cut_length.GetValue();
    const double L2 = (type >= 0 && type <= 2) ? L : tool.length.GetValue();
    const double t = tool.orient_angle.GetValue();
    bool flip = tool.br_fixe != 0;
    if (Tool_IsMirroredLathe()) {
        I = 180.0 - I;
        if (type != 8 && type != 9)
            flip = !flip;
    }

    Outline o;
    switch (type) {
    case 0:
    case 2:
    case 6:
        Parallelogram(o, R, eps, L, L2, false);
        break;
    case 1:
        Parallelogram(o, R, eps, L, L2, true);
        break;
    case 3:
        Triangle(o, R, L);
        break;
    case 4:
        if (NotZero(R)) {
            o.ArcBy(CVector(R, 0, 0), CVector(0, 0, R), CVector(-R, 0, 0));
            o.ArcBy(CVector(-R, 0, 0), CVector(0, 0, -R), CVector(R, 0, 0));
        }
        break;
    case 5:
        Trigon(o, R, eps, L);
        break;
    case 7:
        Blade(o, R, L, L2);
        break;
    case 8:
        Thread(o, R, eps, L, L2);
        break;
    case 9:
        BarStop(o, R);
        break;
    default:
        break;
    }

    CMatrix44 M;
    if (!flip) {
        M.SetRotation(1, (I + B) * kDeg);
    } else {
        CMatrix44 rb, mirror, ri;
        rb.SetRotation(1, B * kDeg);
        mirror(2, 2) = -1.0;
        ri.SetRotation(1, I * kDeg);
        M = rb * mirror * ri;
    }
    std::vector<CGeometrie*> outline;
    for (CGeometrie* e : o.elems.items) {
        e->Transform(M);
        tool.shape_wire.AddTail(e);
        outline.push_back(e);
    }
    o.elems.items.clear();
    for (CGeometrie* e : outline)
        tool.shape_top.AddTail(e->Duplicate());

    if (type == 9)
        return;
    const bool flat = std::fabs(t) < 1e-9;
    ElemList prism;
    std::vector<CGeometrie*> copies;
    if (!flat) {
        const double u = ConvertValue(-t);
        for (CGeometrie* e : outline) {
            CGeometrie* copy = e->Duplicate();
            copies.push_back(copy);
            prism.Add(copy);
            e->Translate(0, u, 0);
            tool.shape_wire.ReindexElem(e);
        }
        for (size_t i = 0; i < outline.size(); ++i) {
            CVector a, b;
            outline[i]->GetEndPoint(a.x, a.y, a.z);
            copies[i]->GetEndPoint(b.x, b.y, b.z);
            prism.Add(Segment(a, b, false));
        }
    }
    if (BeginList(tool, false)) {
        if (flat) {
            PolygonPoints(outline, 1.0);
        } else {
            const CVector down(0, -1, 0);
            for (size_t i = 0; i < outline.size(); ++i) {
                CGeometrie* moved = outline[i];
                CGeometrie* copy = copies[i];
                if (moved->GetType() == 3) {
                    CVector *pm = nullptr, *pc = nullptr;
                    moved->GetPoints(20, &pm);
                    copy->GetPoints(20, &pc);
                    if (pm && pc) {
                        glBegin(GL_QUAD_STRIP);
                        for (int k = 0; k < 20; ++k) {
                            CVector tg;
                            moved->GetTangentAt(&pm[k], &tg);
                            const CVector n = tg.Cross(down);
                            glNormal3d(n.x, n.y, n.z);
                            glVertex3d(pm[k].x, pm[k].y, pm[k].z);
                            glVertex3d(pc[k].x, pc[k].y, pc[k].z);
                        }
                        glEnd();
                    }
                    std::free(pm);
                    std::free(pc);
                    continue;
                }
                CVector ms, me, cs, ce;
                moved->GetStartPoint(ms.x, ms.y, ms.z);
                moved->GetEndPoint(me.x, me.y, me.z);
                copy->GetStartPoint(cs.x, cs.y, cs.z);
                copy->GetEndPoint(ce.x, ce.y, ce.z);
                CVector n = (me - ms).Cross(down);
                n.Normalize();
                glBegin(GL_QUADS);
                glNormal3d(n.x, n.y, n.z);
                glVertex3d(ms.x, ms.y, ms.z);
                glVertex3d(me.x, me.y, me.z);
                glVertex3d(ce.x, ce.y, ce.z);
                glVertex3d(cs.x, cs.y, cs.z);
                glEnd();
            }
            PolygonPoints(outline, -1.0);
            PolygonPoints(copies, 1.0);
        }
        EndList(false);
    }
    for (CGeometrie* e : prism.items)
        tool.shape_wire.AddTail(e);
    prism.items.clear();
}
