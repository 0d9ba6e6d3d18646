// Pockets of the strategy property sweep, generated from a seed: rectangles, circles, rounded
// rectangles, L shapes, slots just wider than the tool, stars with notches, letters of two
// font families, and outlines with one or several islands; some far from the origin and turned.
// Each pocket is kept twice: as sides and arcs for the operation, as fine polygons for GEOS.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "GeosJudge.h"
#include "GlyphOutlines.h"
#include "RandomShapes.h"

namespace pocket_cases {

using random_shapes::Shape;

// The outline and each island are separate closed shapes, and the islands are the areas to leave
// standing. The name carries the drawn dimensions, so a failing case can be recognised from its
// text.
struct PocketCase {
    std::string name;
    Shape outline;
    std::vector<Shape> islands;
};

// Points along a shape's sides, its arcs sampled within 2e-5.
inline std::vector<CVector> Polygon(const Shape& s)
{
    // Each side adds its own start point and, for an arc, the points strictly between its ends.
    // The end comes from the next side, so no corner is doubled and the polygon is closed
    // implicitly by its last point.
    std::vector<CVector> out;
    const size_t n = s.points.size();
    for (size_t i = 0; i < n; ++i) {
        const CVector a = s.points[i], b = s.points[(i + 1) % n];
        out.push_back(a);
        const double h = s.bulge[i];
        if (h == 0.0)
            continue;
        // The bulge h is the signed height of the arc's middle above the chord, positive to the
        // left of the direction a to b. An arc needs two distinct ends, because c is a divisor
        // below. With c = 10 and h = -5, R = (25 + 25) / 10 = 5, a half circle centred on the
        // chord's middle.
        const double c = std::hypot(b.x - a.x, b.y - a.y);
        const double R = (c * c / 4 + h * h) / (2 * std::fabs(h));
        const CVector mid = (a + b) * 0.5;
        CVector left(-(b.y - a.y) / c, (b.x - a.x) / c, 0);
        // The centre lies on the side of the chord away from the arc's middle by R - |h|.
        const double sgn = h > 0 ? 1.0 : -1.0;
        const CVector centre = mid + left * (sgn * (std::fabs(h) - R));
        const double a0 = std::atan2(a.y - centre.y, a.x - centre.x);
        double a1 = std::atan2(b.y - centre.y, b.x - centre.x);
        const CVector top = mid + left * h;
        const double am = std::atan2(top.y - centre.y, top.x - centre.x);
        // The sweep from a0 to a1 passing through am.
        auto norm = [](double x) {
            while (x < 0)
                x += 2 * M_PI;
            while (x >= 2 * M_PI)
                x -= 2 * M_PI;
            return x;
        };
        // The counter-clockwise sweep is tried first; if the arc's middle lies beyond it, the arc
        // runs the other way. From 90 to 0 degrees with the middle at 45, the sweep is first 270
        // and the middle is at 315, so the sweep becomes -90.
        double sweep = norm(a1 - a0);
        if (norm(am - a0) > sweep)
            sweep -= 2 * M_PI;
        // A chord spanning the angle step leaves its arc by R * (1 - cos(step / 2)), set here to
        // 2e-5. For R = 5 the step is about 0.00566 and a quarter arc gets 278 pieces. The lower
        // limit of -1 keeps acos defined for radii under 1e-5.
        const double step = 2 * std::acos(std::max(-1.0, 1 - 2e-5 / R));
        const int k = std::max(4, static_cast<int>(std::ceil(std::fabs(sweep) / step)));
        for (int j = 1; j < k; ++j) {
            const double t = a0 + sweep * j / k;
            out.push_back(CVector(centre.x + R * std::cos(t), centre.y + R * std::sin(t), 0));
        }
        (void)a1;
    }
    return out;
}

inline geos_judge::Pocket2D Flat(const PocketCase& p)
{
    geos_judge::Pocket2D f;
    f.outline = Polygon(p.outline);
    for (const Shape& s : p.islands)
        f.islands.push_back(Polygon(s));
    return f;
}

inline Shape Poly(const std::vector<CVector>& pts)
{
    Shape s;
    s.points = pts;
    // One bulge per point, since bulge[i] belongs to the side leaving point i; Polygon indexes
    // both vectors together.
    s.bulge.assign(pts.size(), 0.0);
    return s;
}

inline Shape Rect(double x0, double y0, double w, double h)
{
    return Poly({CVector(x0, y0, 0), CVector(x0 + w, y0, 0), CVector(x0 + w, y0 + h, 0), CVector(x0, y0 + h, 0)});
}

// Counter-clockwise circle of four quarter arcs.
inline Shape Circle(double cx, double cy, double R)
{
    Shape s;
    for (int i = 0; i < 4; ++i)
        s.points.push_back(CVector(cx + R * std::cos(i * M_PI / 2), cy + R * std::sin(i * M_PI / 2), 0));
    // The height of a quarter arc over its chord. It is negative because, going counter-clockwise,
    // the outside is on the right.
    s.bulge.assign(4, -R * (1 - std::cos(M_PI / 4)));
    return s;
}

// Counter-clockwise rectangle with corner arcs of radius rc.
inline Shape RoundedRect(double x0, double y0, double w, double h, double rc)
{
    Shape s;
    const double b = -rc * (1 - std::cos(M_PI / 4));
    // Adds a corner point together with the bulge of the side that leaves it, which keeps the two
    // vectors the same length. Straight sides and corner arcs alternate; rc must stay below half
    // the shorter side, and Generate goes no further than 0.45 of it.
    auto side = [&](CVector a, CVector c, double bulge) {
        s.points.push_back(a);
        s.bulge.push_back(bulge);
        (void)c;
    };
    side(CVector(x0 + rc, y0, 0), {}, 0.0);
    side(CVector(x0 + w - rc, y0, 0), {}, b);
    side(CVector(x0 + w, y0 + rc, 0), {}, 0.0);
    side(CVector(x0 + w, y0 + h - rc, 0), {}, b);
    side(CVector(x0 + w - rc, y0 + h, 0), {}, 0.0);
    side(CVector(x0 + rc, y0 + h, 0), {}, b);
    side(CVector(x0, y0 + h - rc, 0), {}, 0.0);
    side(CVector(x0, y0 + rc, 0), {}, b);
    return s;
}

// Counter-clockwise slot of width w and length l with round ends.
inline Shape Slot(double l, double w)
{
    Shape s;
    const double r = w / 2;
    s.points = {CVector(0, 0, 0), CVector(l, 0, 0), CVector(l, w, 0), CVector(0, w, 0)};
    // A bulge as high as half the chord makes each end a half circle outside the four points, so
    // the slot measures l + w from tip to tip.
    s.bulge = {0.0, -r, 0.0, -r};
    return s;
}

inline Shape LShape(double a, double b, double t)
{
    // The thickness t must be below a: Generate draws it under 3.8 D while a is at least 4 D. A
    // height b below t still gives a simple L, with its taller part on the right.
    return Poly({CVector(0, 0, 0), CVector(a, 0, 0), CVector(a, t, 0), CVector(t, t, 0), CVector(t, b, 0), CVector(0, b, 0)});
}

inline Shape Star(int n, double ro, double ri, double turn)
{
    std::vector<CVector> p;
    for (int i = 0; i < 2 * n; ++i) {
        // Tips at ro and notches at ri alternate every pi / n, starting with a tip at the angle
        // turn; n = 5 gives ten points 36 degrees apart.
        const double a = turn + i * M_PI / n;
        const double r = i % 2 ? ri : ro;
        p.push_back(CVector(r * std::cos(a), r * std::sin(a), 0));
    }
    return Poly(p);
}

inline double SignedArea(const std::vector<CVector>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const CVector& u = p[i];
        const CVector& w = p[(i + 1) % p.size()];
        // Shoelace sum, positive for a counter-clockwise polygon: a 4 x 3 rectangle adds 12 + 12
        // and gives 12.
        a += u.x * w.y - w.x * u.y;
    }
    return a / 2;
}

inline bool Inside(const std::vector<CVector>& poly, const CVector& q)
{
    bool in = false;
    // Counts the sides crossed by a ray going right from q; an odd count means inside. Comparing
    // with > at both ends counts a shared corner once and skips horizontal sides, so the division
    // never meets a zero height.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > q.y) != (poly[j].y > q.y)
            && q.x < (poly[j].x - poly[i].x) * (q.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

inline const std::vector<std::string>& LetterFaces()
{
    // The order matters: Letter names face 0 DejaVuSans and any other LiberationSerif, and
    // Generate draws only 0 or 1.
    static const std::vector<std::string> f{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                            "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf"};
    return f;
}

inline const std::string& LetterCodes()
{
    static const std::string c = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    return c;
}

// The largest outer contour of a character and the counters inside it, at the em size.
inline bool Letter(int face, char code, double em, PocketCase& out)
{
    // Both failure returns come before anything is written to out, so the caller can still fill it
    // with another shape.
    glyph_test::GlyphReader reader(LetterFaces()[static_cast<size_t>(face)], em, em * 0.0005);
    if (!reader.Ok())
        return false;
    const std::vector<CContourSample> contours = reader.Outline(static_cast<unsigned char>(code));
    if (contours.empty())
        return false;
    // Areas are compared without their sign, so the winding direction of the contours does not
    // matter.
    size_t best = 0;
    for (size_t i = 1; i < contours.size(); ++i)
        if (std::fabs(SignedArea(contours[i])) > std::fabs(SignedArea(contours[best])))
            best = i;
    std::vector<CVector> outer(contours[best].begin(), contours[best].end());
    out.outline = Poly(outer);
    out.islands.clear();
    // Testing one point is enough as long as contours do not cross. Parts outside the largest
    // contour, such as the dot of an i, are dropped.
    for (size_t i = 0; i < contours.size(); ++i)
        if (i != best && Inside(outer, contours[i][0]))
            out.islands.push_back(Poly(std::vector<CVector>(contours[i].begin(), contours[i].end())));
    out.name = std::string("letter ") + code + (face == 0 ? " DejaVuSans" : " LiberationSerif") + " em "
               + std::to_string(static_cast<int>(em));
    return true;
}

inline Shape Transformed(Shape s, double angle, double dx, double dy)
{
    const double c = std::cos(angle), sn = std::sin(angle);
    // Turns about the origin, then shifts. The bulges stay as they are, since neither step changes
    // a length or swaps left and right.
    for (CVector& p : s.points)
        p = CVector(p.x * c - p.y * sn + dx, p.x * sn + p.y * c + dy, 0);
    return s;
}

inline Shape Reversed(Shape s)
{
    const size_t n = s.points.size();
    std::reverse(s.points.begin(), s.points.end());
    std::vector<double> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = -s.bulge[(2 * n - 2 - i) % n];
    s.bulge = b;
    return s;
}

// The pocket of a seed for a tool of diameter D.
inline PocketCase Generate(unsigned seed, double D)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int kind = static_cast<int>(u(rng) * 8);
    // Sizes are multiples of the tool diameter, here 4 D to 12 D. All values come from one
    // generator, so an added or removed draw changes those after it.
    const double size = D * (4.0 + 8.0 * u(rng));
    PocketCase p;
    char b[128];
    switch (kind) {
    case 0: {
        const double w = size, h = size * (0.3 + 0.7 * u(rng));
        p.outline = Rect(0, 0, w, h);
        std::snprintf(b, sizeof b, "rectangle %.2f x %.2f", w, h);
        break;
    }
    case 1:
        p.outline = Circle(0, 0, size / 2);
        std::snprintf(b, sizeof b, "circle r %.2f", size / 2);
        break;
    case 2: {
        const double w = size, h = size * (0.4 + 0.6 * u(rng)), rc = std::min(w, h) * (0.05 + 0.4 * u(rng));
        p.outline = RoundedRect(0, 0, w, h, rc);
        std::snprintf(b, sizeof b, "rounded rectangle %.2f x %.2f r %.2f", w, h, rc);
        break;
    }
    case 3: {
        const double t = D * (1.3 + 2.5 * u(rng));
        p.outline = LShape(size, size * (0.5 + 0.5 * u(rng)), t);
        std::snprintf(b, sizeof b, "L %.2f leg %.2f", size, t);
        break;
    }
    case 4: {
        // Between 1.01 D and 1.41 D: for D = 10 the narrowest slot leaves 0.1 in all beside the
        // tool.
        const double w = D * (1.01 + 0.4 * u(rng));
        p.outline = Slot(size, w);
        std::snprintf(b, sizeof b, "slot %.2f x %.3f", size, w);
        break;
    }
    case 5: {
        const int n = 4 + static_cast<int>(u(rng) * 6);
        const double ro = size / 2, ri = ro * (0.4 + 0.35 * u(rng));
        p.outline = Star(n, ro, ri, u(rng));
        std::snprintf(b, sizeof b, "star %d %.2f/%.2f", n, ro, ri);
        break;
    }
    case 6: {
        const int face = static_cast<int>(u(rng) * 2);
        // The modulo keeps the index valid even if the product rounds up to the length.
        const char code = LetterCodes()[static_cast<size_t>(u(rng) * LetterCodes().size()) % LetterCodes().size()];
        const double em = D * (8.0 + 10.0 * u(rng));
        if (Letter(face, code, em, p))
            break;
        p.outline = Rect(0, 0, size, size);
        std::snprintf(b, sizeof b, "rectangle %.2f (no glyph)", size);
        p.name = b;
        break;
    }
    default: {
        // One to three islands in a rectangle or a circle, apart from the wall and each other.
        const bool round = u(rng) < 0.5;
        const double w = size * 1.4, h = size;
        // The circle's radius, 0.85 h, is just under the 0.86 h half diagonal of the w x h box.
        // Islands kept D / 2 inside the box therefore stay within the circle too.
        p.outline = round ? Circle(w / 2, h / 2, h / 2 + w / 4) : Rect(0, 0, w, h);
        const int want = 1 + static_cast<int>(u(rng) * 3);
        std::vector<CVector> centres;
        std::vector<double> radii;
        // At most 40 tries, so a crowded pocket may end with fewer islands than wanted; the name
        // gives the number really placed.
        for (int t = 0; t < 40 && static_cast<int>(p.islands.size()) < want; ++t) {
            const double ri = D * (0.3 + 1.5 * u(rng));
            const CVector c(w * (0.15 + 0.7 * u(rng)), h * (0.15 + 0.7 * u(rng)), 0);
            bool ok = c.x - ri > D * 0.5 && c.x + ri < w - D * 0.5 && c.y - ri > D * 0.5 && c.y + ri < h - D * 0.5;
            for (size_t k = 0; k < centres.size() && ok; ++k)
                ok = c.DistXY(centres[k]) > ri + radii[k] + D * 0.5;
            if (!ok)
                continue;
            centres.push_back(c);
            radii.push_back(ri);
            p.islands.push_back(u(rng) < 0.5 ? Circle(c.x, c.y, ri) : Rect(c.x - ri, c.y - ri, 2 * ri, 2 * ri));
        }
        std::snprintf(b, sizeof b, "%s with %zu islands", round ? "circle" : "rectangle", p.islands.size());
        break;
    }
    }
    // Letter has already set the name and left b unfilled, so b is read only when the name is
    // empty.
    if (p.name.empty())
        p.name = b;
    // Some far from the origin, some turned.
    if (u(rng) < 0.3) {
        // Outline and islands get the same turn and shift, up to 1e4 each way, which keeps their
        // relative position.
        const double angle = u(rng) * 2 * M_PI, dx = (u(rng) - 0.5) * 2e4, dy = (u(rng) - 0.5) * 2e4;
        p.outline = Transformed(p.outline, angle, dx, dy);
        for (Shape& s : p.islands)
            s = Transformed(s, angle, dx, dy);
        std::snprintf(b, sizeof b, " turned %.3f moved %.1f %.1f", angle, dx, dy);
        p.name += b;
    }
    return p;
}

}  // namespace pocket_cases
