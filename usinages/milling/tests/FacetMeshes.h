// Facet models made by the tests and the sweep benchmark: triangle lists, a hemisphere, a
// height-field terrain, and the tools of every shape the facet contacts know.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "cad_io/FacetGroup.h"
#include "tools/Tool.h"

namespace facet_meshes {

struct Triangle {
    CVector a, b, c;
};

// The triangles of a followed by those of b.
inline std::vector<Triangle> Join(std::vector<Triangle> a, const std::vector<Triangle>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A store of the triangles, each with vertices of its own; degenerate ones are refused.
inline std::unique_ptr<CFacetGroup> Store(const std::vector<Triangle>& tris)
{
    auto g = std::make_unique<CFacetGroup>();
    int n = 0;
    for (const Triangle& t : tris) {
        const int a = g->AddVertex(t.a), b = g->AddVertex(t.b), c = g->AddVertex(t.c);
        if (g->AddFacet(n, a, b, c))
            ++n;
    }
    return g;
}

// A grid of (nx x ny) quads over [x0, x1] x [y0, y1], two triangles each, heights by f,
// sharing its vertices.
template <class F>
std::unique_ptr<CFacetGroup> HeightField(double x0, double y0, double x1, double y1, int nx, int ny, F f)
{
    auto g = std::make_unique<CFacetGroup>();
    g->ReserveVertices((nx + 1) * (ny + 1));
    g->ReserveFacets(2 * nx * ny);
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            const double x = x0 + (x1 - x0) * i / nx, y = y0 + (y1 - y0) * j / ny;
            g->AddVertex(CVector(x, y, f(x, y)));
        }
    int n = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int v00 = j * (nx + 1) + i, v10 = v00 + 1, v01 = v00 + nx + 1, v11 = v01 + 1;
            if (g->AddFacet(n, v00, v10, v11))
                ++n;
            if (g->AddFacet(n, v00, v11, v01))
                ++n;
        }
    return g;
}

// The upper hemisphere of radius R about the origin in rings of latitude, nr rings and ns
// meridian steps at the equator (fewer towards the pole, every other ring turned by half a
// step, so the triangles stay nearly equilateral), every vertex on the sphere.
inline std::unique_ptr<CFacetGroup> Hemisphere(double R, int nr, int ns)
{
    auto g = std::make_unique<CFacetGroup>();
    const double pi = 3.14159265358979323846;
    std::vector<std::vector<int>> rings;
    for (int k = 0; k <= nr; ++k) {
        const double phi = (pi / 2) * k / nr;  // 0 at the equator
        const int m = k == nr ? 1 : std::max(3, static_cast<int>(std::lround(ns * std::cos(phi))));
        std::vector<int> ring;
        for (int i = 0; i < m; ++i) {
            const double th = 2 * pi * (i + 0.5 * (k % 2)) / m;
            ring.push_back(g->AddVertex(
                CVector(R * std::cos(phi) * std::cos(th), R * std::cos(phi) * std::sin(th), R * std::sin(phi))));
        }
        rings.push_back(ring);
    }
    int n = 0;
    for (int k = 0; k < nr; ++k) {
        const std::vector<int>& lo = rings[k];
        const std::vector<int>& hi = rings[k + 1];
        // Walk both rings by angle, always advancing the one whose next vertex comes first.
        size_t i = 0, j = 0;
        const size_t ml = lo.size(), mh = hi.size();
        const double ol = 0.5 * (k % 2), oh = 0.5 * ((k + 1) % 2);
        while (i < ml || j < mh) {
            const double al = (i + 1.0 + ol) / ml, ah = (j + 1.0 + oh) / mh;
            if (j >= mh || (i < ml && al <= ah)) {
                if (g->AddFacet(n, lo[i % ml], lo[(i + 1) % ml], hi[j % mh]))
                    ++n;
                ++i;
            } else {
                if (g->AddFacet(n, lo[i % ml], hi[(j + 1) % mh], hi[j % mh]))
                    ++n;
                ++j;
            }
        }
    }
    return g;
}

// A hemisphere of radius R on a flat ring out to the radius ring (the floor at Z 0), in
// latitude bands and meridian steps, every vertex on the analytic surface: the dome of the
// dome road test (30, 45, 64, 24: 3 136 facets).
inline std::vector<Triangle> DomeOnRing(double R, double ring, int meridians, int bands)
{
    const double pi = 3.14159265358979323846;
    auto at = [](double r, double phi, double th) {
        return CVector(r * std::cos(phi) * std::cos(th), r * std::cos(phi) * std::sin(th), r * std::sin(phi));
    };
    std::vector<Triangle> tris;
    for (int b = 0; b < bands; ++b) {
        const double p0 = (pi / 2) * b / bands, p1 = (pi / 2) * (b + 1) / bands;
        for (int m = 0; m < meridians; ++m) {
            const double t0 = 2 * pi * m / meridians, t1 = 2 * pi * (m + 1) / meridians;
            if (b == bands - 1) {
                tris.push_back({at(R, p0, t0), at(R, p0, t1), CVector(0, 0, R)});
            } else {
                tris.push_back({at(R, p0, t0), at(R, p0, t1), at(R, p1, t1)});
                tris.push_back({at(R, p0, t0), at(R, p1, t1), at(R, p1, t0)});
            }
        }
    }
    for (int m = 0; m < meridians; ++m) {
        const double t0 = 2 * pi * m / meridians, t1 = 2 * pi * (m + 1) / meridians;
        tris.push_back({at(ring, 0, t0), at(ring, 0, t1), at(R, 0, t1)});
        tris.push_back({at(ring, 0, t0), at(R, 0, t1), at(R, 0, t0)});
    }
    return tris;
}

// The hemisphere of radius 20 at about 120 000 triangles, within 0.0004 of the sphere.
inline std::unique_ptr<CFacetGroup> Hemisphere100k() { return Hemisphere(20.0, 160, 600); }

// A terrain of 100 x 100 mm as a height field of about 100 000 triangles.
inline std::unique_ptr<CFacetGroup> Terrain100k()
{
    return HeightField(0, 0, 100, 100, 224, 224, [](double x, double y) {
        return 8.0 * std::sin(x / 13.0) * std::cos(y / 17.0) + 3.0 * std::sin((x + 2 * y) / 5.0)
               + 0.5 * std::cos(x * y / 200.0);
    });
}

typedef std::shared_ptr<CTool> ToolPtr;

inline ToolPtr MillTool(int type, double D, double cornerOrTip = 0.0, double angle = 0.0, double cut = 20.0)
{
    auto p = std::make_shared<CTool>();
    CTool& t = *p;
    t.Family = TOOL_FAMILY_MILL;
    t.type = type;
    t.diameter.SetValue(D);
    t.end_length.SetValue(cornerOrTip);
    t.end_angle.SetValue(angle);
    t.cut_length.SetValue(cut);
    return p;
}

inline ToolPtr Flat(double D) { return MillTool(0, D); }
inline ToolPtr Ball(double D) { return MillTool(2, D); }
inline ToolPtr Torus(double D, double rc) { return MillTool(3, D, rc); }
// A conical cutter: tip diameter D, flank angle A to the axis, corner radius e, flank up to L.
inline ToolPtr Cone(double D, double A, double e, double L) { return MillTool(4, D, e, A, L); }
// A V cutter of the included angle (90 for a 90-degree cutter) with a flank L high.
inline ToolPtr VCutter(double included, double L) { return Cone(0.0, included / 2.0, 0.0, L); }
// A centre drill: body diameter D, included angle, pilot diameter p up to the height L.
inline ToolPtr CentreDrill(double D, double included, double p, double L)
{
    auto ptr = std::make_shared<CTool>();
    CTool& t = *ptr;
    t.Family = TOOL_FAMILY_DRILL;
    t.type = 0;
    t.diameter.SetValue(D);
    t.end_angle.SetValue(included);
    t.end_length.SetValue(p);
    t.cut_length.SetValue(L);
    return ptr;
}

}  // namespace facet_meshes
