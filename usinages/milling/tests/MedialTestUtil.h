// Contour samples of test shapes and the independent checks of a medial axis: every point in
// the material (inside an odd number of contours) with its clearance equal to its distance to
// the contours.
#pragma once

#include <cmath>
#include <vector>

#include "milling/MedialAxis.h"

namespace medial_test {

inline CContourSample RectContour(double x0, double y0, double x1, double y1)
{
    return {CVector(x0, y0, 0), CVector(x1, y0, 0), CVector(x1, y1, 0), CVector(x0, y1, 0)};
}

// A circle discretised within the chord tolerance (counter-clockwise unless reversed).
inline CContourSample CircleContour(double cx, double cy, double r, double tol, bool clockwise = false)
{
    const double pi = 3.14159265358979323846;
    const double step = 2 * std::acos(1 - tol / r);
    const int n = std::max(8, static_cast<int>(std::ceil(2 * pi / step)));
    CContourSample c;
    for (int i = 0; i < n; ++i) {
        const double a = (clockwise ? -2 : 2) * pi * i / n;
        c.push_back(CVector(cx + r * std::cos(a), cy + r * std::sin(a), 0));
    }
    return c;
}

inline double SegDist(const CVector& p, const CVector& a, const CVector& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

inline double DistToContours(const std::vector<CContourSample>& cs, double x, double y)
{
    double d = 1e300;
    const CVector p(x, y, 0);
    for (const CContourSample& c : cs)
        for (size_t i = 0; i < c.size(); ++i)
            d = std::min(d, SegDist(p, c[i], c[(i + 1) % c.size()]));
    return d;
}

// Even-odd inside test of one contour, by a horizontal ray.
inline bool InContour(const CContourSample& c, double x, double y)
{
    bool in = false;
    for (size_t i = 0; i < c.size(); ++i) {
        const CVector& a = c[i];
        const CVector& b = c[(i + 1) % c.size()];
        if ((a.y > y) != (b.y > y) && a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) > x)
            in = !in;
    }
    return in;
}

inline bool InMaterial(const std::vector<CContourSample>& cs, double x, double y)
{
    bool in = false;
    for (const CContourSample& c : cs)
        in = in != InContour(c, x, y);
    return in;
}

// The largest error of the clearances, and the number of points outside the material
// (points on the boundary, at clearance 0, are allowed either way).
struct AxisCheck {
    double worstClearance = 0;
    int outside = 0;
    int points = 0;
};

inline AxisCheck CheckAxis(const std::vector<CContourSample>& cs, const std::vector<CMedialChain>& chains)
{
    AxisCheck k;
    for (const CMedialChain& ch : chains)
        for (const CMedialPointList& l : ch)
            for (const CMedialPoint& p : l) {
                ++k.points;
                const double d = DistToContours(cs, p.x, p.y);
                k.worstClearance = std::max(k.worstClearance, std::fabs(d - p.r));
                if (d > 1e-6 && !InMaterial(cs, p.x, p.y))
                    ++k.outside;
            }
    return k;
}

}  // namespace medial_test
