// Hostile test shapes of the offset tests, made from seeds: stars of many vertices, polygons
// with edges of 1e-3 between long ones, near-collinear runs, spikes and notches 1e-2 wide,
// combs, rounded rectangles as arcs and as polylines, glyph outlines of a font; and the check
// of one clean offset against the source (dense samples) and the polygon library.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemJoin.h"
#include "milling/OffsetTrim.h"
#include "milling/PathContext.h"
#include "ChainTestUtil.h"
#include "ClipperRef.h"
#include "RandomShapes.h"

namespace hostile_shapes {

using random_shapes::Shape;

inline double Uniform(std::mt19937& rng, double a, double b)
{
    return std::uniform_real_distribution<double>(a, b)(rng);
}

inline double LogUniform(std::mt19937& rng, double a, double b)
{
    return std::exp(Uniform(rng, std::log(a), std::log(b)));
}

inline CVector PolarAt(const CVector& c, double r, double t)
{
    return CVector(c.x + r * std::cos(t), c.y + r * std::sin(t), 0.0);
}

inline Shape Polygon(std::vector<CVector> points)
{
    Shape s;
    s.bulge.assign(points.size(), 0.0);
    s.points = std::move(points);
    return s;
}

// Either orientation: clockwise shapes are the counter-clockwise ones reversed.
inline Shape MaybeReversed(std::mt19937& rng, Shape s)
{
    if (Uniform(rng, 0, 1) < 0.5)
        return s;
    const size_t n = s.points.size();
    std::reverse(s.points.begin(), s.points.end());
    std::vector<double> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = -s.bulge[(2 * n - 2 - i) % n];
    s.bulge = b;
    return s;
}

// Points at increasing polar angles round a centre: always a simple polygon.
inline Shape Star(std::mt19937& rng, int n)
{
    const CVector c(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    const double r = Uniform(rng, 10, 60), inner = Uniform(rng, 0.15, 0.8);
    std::vector<CVector> p;
    for (int i = 0; i < n; ++i) {
        const double t = (i + 0.4 * Uniform(rng, -0.5, 0.5)) * 2.0 * M_PI / n;
        const double rr = i % 2 ? r * inner * Uniform(rng, 0.8, 1.0) : r * Uniform(rng, 0.85, 1.0);
        p.push_back(PolarAt(c, rr, t));
    }
    return MaybeReversed(rng, Polygon(p));
}

// A star of few vertices where every vertex is followed by one 1e-3 away (an edge of 1e-3
// between two long ones), still at increasing angles.
inline Shape TinyEdges(std::mt19937& rng)
{
    const int n = 4 + static_cast<int>(Uniform(rng, 0, 14));
    const CVector c(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    const double r = Uniform(rng, 5, 50);
    std::vector<CVector> p;
    for (int i = 0; i < n; ++i) {
        const double t = (i + 0.5 * Uniform(rng, -0.5, 0.5)) * 2.0 * M_PI / n;
        const double rr = r * Uniform(rng, 0.3, 1.0);
        p.push_back(PolarAt(c, rr, t));
        if (Uniform(rng, 0, 1) < 0.7) {
            // Along the circle and out or in by up to the same amount.
            const double len = 1e-3 * Uniform(rng, 0.5, 1.5);
            const double a = Uniform(rng, -1.2, 1.2);
            p.push_back(PolarAt(c, rr + len * std::sin(a), t + len * std::cos(a) / rr));
        }
    }
    return MaybeReversed(rng, Polygon(p));
}

// A star of few vertices whose sides are followed by 5 to 40 points, each off the side by up
// to 1e-2 (a near-collinear run).
inline Shape NearCollinear(std::mt19937& rng)
{
    const int n = 3 + static_cast<int>(Uniform(rng, 0, 8));
    const CVector c(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    const double r = Uniform(rng, 5, 50);
    std::vector<CVector> corners;
    for (int i = 0; i < n; ++i)
        corners.push_back(PolarAt(c, r * Uniform(rng, 0.5, 1.0),
                                  (i + 0.5 * Uniform(rng, -0.5, 0.5)) * 2.0 * M_PI / n));
    const double jitter = LogUniform(rng, 1e-6, 1e-2);
    std::vector<CVector> p;
    for (int i = 0; i < n; ++i) {
        const CVector a = corners[i], b = corners[(i + 1) % n];
        p.push_back(a);
        if (Uniform(rng, 0, 1) < 0.4)
            continue;
        const int m = 5 + static_cast<int>(Uniform(rng, 0, 36));
        CVector left(a.y - b.y, b.x - a.x, 0);
        left.SetLength(1.0);
        for (int k = 1; k < m; ++k) {
            const double t = (k + 0.3 * Uniform(rng, -0.5, 0.5)) / m;
            p.push_back(a + (b - a) * t + left * (jitter * Uniform(rng, -1, 1)));
        }
    }
    return MaybeReversed(rng, Polygon(p));
}

// One draw of Spikes below.
inline Shape SpikesOnce(std::mt19937& rng)
{
    const int n = 3 + static_cast<int>(Uniform(rng, 0, 6));
    const CVector c(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    const double r = Uniform(rng, 5, 50);
    std::vector<CVector> corners;
    for (int i = 0; i < n; ++i)
        corners.push_back(PolarAt(c, r, (i + 0.3 * Uniform(rng, -0.5, 0.5)) * 2.0 * M_PI / n));
    std::vector<CVector> p;
    for (int i = 0; i < n; ++i) {
        const CVector a = corners[i], b = corners[(i + 1) % n];
        p.push_back(a);
        if (Uniform(rng, 0, 1) < 0.3)
            continue;
        const double w = 1e-2 * Uniform(rng, 0.2, 1.0);
        const double len = r * LogUniform(rng, 0.005, 0.3);
        const double at = Uniform(rng, 0.2, 0.8);
        CVector along = b - a;
        const double side = along.Length();
        along.SetLength(1.0);
        const CVector out(along.y, -along.x, 0);  // outside of a counter-clockwise side
        const double sign = Uniform(rng, 0, 1) < 0.5 ? 1.0 : -1.0;
        const CVector base = a + along * (at * side);
        const double lean = Uniform(rng, -0.5, 0.5);
        p.push_back(base);
        p.push_back(base + out * (sign * len) + along * (lean * len + 0.5 * w * Uniform(rng, 0, 1)));
        p.push_back(base + along * w);
    }
    return MaybeReversed(rng, Polygon(p));
}

// No two sides of the polygon that are not neighbours cross.
inline bool PolygonIsSimple(const std::vector<CVector>& p)
{
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j)
            if (!(i == 0 && j == n - 1)
                && random_shapes::SegmentsCross(p[i], p[i + 1], p[j], p[(j + 1) % n]))
                return false;
    return true;
}

// A convex polygon with spikes out of some sides and notches into others, 1e-2 wide at the
// base (or less) and up to a third of the size long; drawn again while a notch pokes through
// another side or two of them cross.
inline Shape Spikes(std::mt19937& rng)
{
    Shape s = SpikesOnce(rng);
    for (int draw = 0; draw < 100 && !PolygonIsSimple(s.points); ++draw)
        s = SpikesOnce(rng);
    return s;
}

// A counter-clockwise bar from o with 50 teeth of w by h on one side, g apart and g from
// either end, the bar bar deep.
inline Shape Comb(const CVector& o, double w, double g, double h, double bar)
{
    const int teeth = 50;
    std::vector<CVector> p;
    const double length = teeth * w + (teeth + 1) * g;
    p.push_back(o + CVector(length, -bar, 0));
    p.push_back(o + CVector(length, 0, 0));
    for (int k = teeth - 1; k >= 0; --k) {
        const double x = g + k * (w + g);
        p.push_back(o + CVector(x + w, 0, 0));
        p.push_back(o + CVector(x + w, h, 0));
        p.push_back(o + CVector(x, h, 0));
        p.push_back(o + CVector(x, 0, 0));
    }
    p.push_back(o + CVector(0, 0, 0));
    p.push_back(o + CVector(0, -bar, 0));
    return Polygon(p);
}

// A comb of random sizes.
inline Shape Comb(std::mt19937& rng)
{
    const double w = LogUniform(rng, 0.05, 3), g = LogUniform(rng, 0.05, 3);
    const double h = Uniform(rng, 1, 20), bar = Uniform(rng, 1, 10);
    const CVector o(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    return MaybeReversed(rng, Comb(o, w, g, h, bar));
}

// A counter-clockwise rectangle from o of wx by wy, its corners rounded by r, as arcs or as
// chords each.
inline Shape RoundedRectangle(const CVector& o, double wx, double wy, double r, int chords,
                              bool arcs)
{
    const CVector centres[4] = {o + CVector(wx - r, r, 0), o + CVector(wx - r, wy - r, 0),
                                o + CVector(r, wy - r, 0), o + CVector(r, r, 0)};
    Shape s;
    for (int k = 0; k < 4; ++k) {
        const double a0 = (k - 1) * M_PI / 2;
        if (arcs) {
            // The arc, then the straight side to the next corner.
            s.points.push_back(PolarAt(centres[k], r, a0));
            s.bulge.push_back(-r * (1.0 - std::cos(M_PI / 4)));
            s.points.push_back(PolarAt(centres[k], r, a0 + M_PI / 2));
            s.bulge.push_back(0.0);
            continue;
        }
        for (int i = 0; i <= chords; ++i) {
            s.points.push_back(PolarAt(centres[k], r, a0 + M_PI / 2 * i / chords));
            s.bulge.push_back(0.0);
        }
    }
    return s;
}

// A rounded rectangle, its corners as arcs or as 1 to 64 chords each.
inline Shape RoundedRectangle(std::mt19937& rng, bool arcs)
{
    const double wx = Uniform(rng, 1, 80), wy = Uniform(rng, 1, 80);
    const double r = std::min(wx, wy) * LogUniform(rng, 1e-3, 0.49);
    const CVector o(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    const int chords = 1 + static_cast<int>(LogUniform(rng, 1, 64));
    // Bulges are to the left of travel; the corner arcs of a counter-clockwise outline bulge
    // to the right.
    return MaybeReversed(rng, RoundedRectangle(o, wx, wy, r, chords, arcs));
}

// The contours of glyphs of a Debian font, Béziers followed by chords; empty without the font.
class Glyphs {
public:
    Glyphs()
    {
        static const char* const fonts[] = {
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
            "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
        };
        if (FT_Init_FreeType(&m_Lib) != 0)
            m_Lib = nullptr;
        for (const char* f : fonts) {
            FT_Face face = nullptr;
            if (m_Lib && FT_New_Face(m_Lib, f, 0, &face) == 0)
                m_Faces.push_back(face);
        }
    }
    ~Glyphs()
    {
        for (FT_Face f : m_Faces)
            FT_Done_Face(f);
        if (m_Lib)
            FT_Done_FreeType(m_Lib);
    }
    bool Available() const { return !m_Faces.empty(); }

    // The contours of one random glyph scaled to size millimetres a unit of em, its Béziers
    // followed by steps segments each.
    std::vector<Shape> Random(std::mt19937& rng, std::string* name)
    {
        static const char chars[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789&@%$#?!";
        FT_Face face = m_Faces[static_cast<size_t>(Uniform(rng, 0, m_Faces.size() - 0.001))];
        const char ch = chars[static_cast<size_t>(Uniform(rng, 0, sizeof(chars) - 1.001))];
        const double size = LogUniform(rng, 3, 60);
        const int steps = 1 + static_cast<int>(LogUniform(rng, 1, 24));
        *name = std::string(face->family_name) + " '" + ch + "' size " + std::to_string(size)
            + " steps " + std::to_string(steps);
        std::vector<Shape> shapes;
        if (FT_Load_Char(face, static_cast<FT_ULong>(ch), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)
            != 0)
            return shapes;
        Walker w{size / face->units_per_EM, steps, {}, {}};
        FT_Outline_Funcs funcs{};
        funcs.move_to = &Walker::MoveTo;
        funcs.line_to = &Walker::LineTo;
        funcs.conic_to = &Walker::ConicTo;
        funcs.cubic_to = &Walker::CubicTo;
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &w);
        w.Close();
        for (std::vector<CVector>& c : w.contours)
            if (c.size() >= 3)
                shapes.push_back(Polygon(c));
        return shapes;
    }

private:
    struct Walker {
        double scale;
        int steps;
        std::vector<std::vector<CVector>> contours;
        std::vector<CVector> current;
        CVector last{0, 0, 0};

        CVector At(const FT_Vector* v) const { return CVector(v->x * scale, v->y * scale, 0); }
        void Add(const CVector& p)
        {
            if (current.empty() || current.back().Dist(p) > 1e-9)
                current.push_back(p);
            last = p;
        }
        void Close()
        {
            if (current.size() > 1 && current.front().Dist(current.back()) < 1e-9)
                current.pop_back();
            if (!current.empty())
                contours.push_back(current);
            current.clear();
        }
        static int MoveTo(const FT_Vector* to, void* user)
        {
            Walker* w = static_cast<Walker*>(user);
            w->Close();
            w->Add(w->At(to));
            return 0;
        }
        static int LineTo(const FT_Vector* to, void* user)
        {
            Walker* w = static_cast<Walker*>(user);
            w->Add(w->At(to));
            return 0;
        }
        static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
        {
            Walker* w = static_cast<Walker*>(user);
            const CVector a = w->last, b = w->At(control), c = w->At(to);
            for (int i = 1; i <= w->steps; ++i) {
                const double t = static_cast<double>(i) / w->steps, u = 1 - t;
                w->Add(a * (u * u) + b * (2 * u * t) + c * (t * t));
            }
            return 0;
        }
        static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to,
                           void* user)
        {
            Walker* w = static_cast<Walker*>(user);
            const CVector a = w->last, b = w->At(c1), c = w->At(c2), d = w->At(to);
            for (int i = 1; i <= w->steps; ++i) {
                const double t = static_cast<double>(i) / w->steps, u = 1 - t;
                w->Add(a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t)
                       + d * (t * t * t));
            }
            return 0;
        }
    };

    FT_Library m_Lib = nullptr;
    std::vector<FT_Face> m_Faces;
};

inline Shape Translated(const Shape& s, double dx, double dy)
{
    Shape t = s;
    for (CVector& p : t.points)
        p = p + CVector(dx, dy, 0);
    return t;
}

inline std::string Describe(const Shape& s)
{
    std::ostringstream o;
    o.precision(17);
    o << s.points.size() << " points:";
    for (size_t i = 0; i < s.points.size(); ++i) {
        o << " (" << s.points[i].x << ", " << s.points[i].y;
        if (s.bulge[i] != 0.0)
            o << " bulge " << s.bulge[i];
        o << ")";
    }
    return o.str();
}

// Nearest distance from points to a chain within a reach: the chain's element boxes sorted
// into a uniform grid, every element of the cells within the reach projected on.
class Nearness {
public:
    Nearness(const CGraphicElemList& chain, double reach) : m_Reach(reach)
    {
        bool first = true;
        for (CGeometrie* e : GeomElems(chain)) {
            Item it{e, {}, {}};
            e->GetLocalBox(&it.min, &it.max);
            m_Items.push_back(it);
            if (first) {
                m_Min = it.min;
                m_Max = it.max;
                first = false;
            }
            m_Min = CVector(std::min(m_Min.x, it.min.x), std::min(m_Min.y, it.min.y), 0);
            m_Max = CVector(std::max(m_Max.x, it.max.x), std::max(m_Max.y, it.max.y), 0);
        }
        const double extent = std::max({m_Max.x - m_Min.x, m_Max.y - m_Min.y, 1e-3});
        m_Cell = std::max(extent / 256.0, reach / 2.0);
        m_Nx = static_cast<int>((m_Max.x - m_Min.x) / m_Cell) + 1;
        m_Ny = static_cast<int>((m_Max.y - m_Min.y) / m_Cell) + 1;
        m_Cells.resize(static_cast<size_t>(m_Nx) * m_Ny);
        for (size_t i = 0; i < m_Items.size(); ++i)
            for (int y = CellY(m_Items[i].min.y); y <= CellY(m_Items[i].max.y); ++y)
                for (int x = CellX(m_Items[i].min.x); x <= CellX(m_Items[i].max.x); ++x)
                    m_Cells[static_cast<size_t>(y) * m_Nx + x].push_back(static_cast<int>(i));
        m_Seen.assign(m_Items.size(), 0);
    }
    // The distance when it is within the reach, else a value beyond the reach.
    double Distance(const CVector& p) const
    {
        double best = 2.0 * m_Reach + 1.0;
        ++m_Stamp;
        for (int y = CellY(p.y - m_Reach); y <= CellY(p.y + m_Reach); ++y)
            for (int x = CellX(p.x - m_Reach); x <= CellX(p.x + m_Reach); ++x)
                for (int i : m_Cells[static_cast<size_t>(y) * m_Nx + x]) {
                    if (m_Seen[i] == m_Stamp)
                        continue;
                    m_Seen[i] = m_Stamp;
                    const Item& it = m_Items[i];
                    const double dx = std::max({it.min.x - p.x, p.x - it.max.x, 0.0});
                    const double dy = std::max({it.min.y - p.y, p.y - it.max.y, 0.0});
                    if (dx * dx + dy * dy >= best * best)
                        continue;
                    CVector q(0, 0, 0);
                    it.elem->NearestPoint(&p, &q);
                    best = std::min(best, p.DistXY(q));
                }
        return best;
    }

private:
    struct Item {
        CGeometrie* elem;
        CVector min, max;
    };
    int CellX(double x) const { return std::clamp(static_cast<int>(std::floor((x - m_Min.x) / m_Cell)), 0, m_Nx - 1); }
    int CellY(double y) const { return std::clamp(static_cast<int>(std::floor((y - m_Min.y) / m_Cell)), 0, m_Ny - 1); }
    double m_Reach;
    std::vector<Item> m_Items;
    CVector m_Min{0, 0, 0}, m_Max{0, 0, 0};
    double m_Cell = 1.0;
    int m_Nx = 1, m_Ny = 1;
    std::vector<std::vector<int>> m_Cells;
    mutable std::vector<unsigned> m_Seen;
    mutable unsigned m_Stamp = 0;
};

// How far the three defining points of an arc (start, middle, end) lie off the circle of its
// own centre and radius; 0 for other elements. An NC arc is written from them.
inline double ArcPointsOffCircle(CGeometrie& e)
{
    if (e.GetType() != 3)
        return 0.0;
    CArc_type& a = static_cast<CArc_type&>(e);
    CVector c(0, 0, 0);
    a.GetCenter(c.x, c.y, c.z);
    const double r = std::fabs(a.GetRadius());
    CVector s(0, 0, 0), t(0, 0, 0);
    a.GetStartPoint(s.x, s.y, s.z);
    a.GetEndPoint(t.x, t.y, t.z);
    double off = std::max(std::fabs(s.Dist(c) - r), std::fabs(a.GetMiddle().Dist(c) - r));
    if (!a.IsClosed())
        off = std::max(off, std::fabs(t.Dist(c) - r));
    return off;
}

// Outcome of one offset.
struct Outcome {
    std::string fault;  // empty when sound
    int loops = 0;
    double area = 0.0;
    double ms = 0.0;
    CVector min{0, 0, 0}, max{0, 0, 0};
};

constexpr double GOUGE_TOL = 0.0005;
// Joining segments stand for rounding arcs whose sagitta is below this.
constexpr double JOIN_SAGITTA = 0.02;
constexpr double ARC_TOL = 1e-4;
// The library's arcs when its loop count differs at ARC_TOL.
constexpr double FINE_ARC_TOL = 1e-6;
// Loops of the library smaller than this are not required.
constexpr double MIN_AREA = 0.01;
// A call longer than this counts as unbounded.
constexpr double MAX_MS = 5000.0;

// A loop narrower than the tolerance on the average (its area below the tolerance times half
// its length: a slit, or a circle of radius below the tolerance) is a remnant, no loop.
inline bool IsRemnant(double area, double length)
{
    return std::fabs(area) < 0.5 * GOUGE_TOL * length;
}

// The library's outer loops of at least MIN_AREA that are no remnants, and those near either
// limit (which may be counted on one side only).
inline void CountLibraryLoops(const ClipperLib::Paths& lib, int* loops, int* nearLimit)
{
    *loops = *nearLimit = 0;
    for (const ClipperLib::Path& p : lib) {
        const double a = ClipperLib::Area(p) / (clipper_ref::SCALE * clipper_ref::SCALE);
        double length = 0.0;
        for (size_t i = 0; i < p.size(); ++i) {
            const ClipperLib::IntPoint& u = p[i];
            const ClipperLib::IntPoint& v = p[(i + 1) % p.size()];
            length += std::hypot(double(u.X - v.X), double(u.Y - v.Y)) / clipper_ref::SCALE;
        }
        const bool remnant = IsRemnant(a, length);
        *loops += a >= MIN_AREA && !remnant ? 1 : 0;
        *nearLimit += (a > 0.5 * MIN_AREA && a < 2 * MIN_AREA)
                || (a >= MIN_AREA && !IsRemnant(0.5 * a, length) && IsRemnant(2 * a, length))
            ? 1
            : 0;
    }
}

// Offsets the closed shape outwards by d (inwards for d < 0) with every corner rounded and
// checks the result: closed loops, no point nearer the source than |d| (less the tolerance,
// the joining segments' sagitta for those) nor farther than |d|, densely along every
// element; loops of the library's orientation and area at least MIN_AREA present alike and
// the enclosed area within 1e-3 of the library's (plus what chords and joining segments may
// account for).
// reference, when given, is the shape the library offsets in place of shape (a slit below the
// library's resolution widened to it).
inline Outcome CheckOffset(const Shape& shape, double d, const Shape* reference = nullptr)
{
    Outcome out;
    OwnedTree source;
    random_shapes::BuildChain(shape, source);
    CVector bmin, bmax;
    const signed char sense = GetListRunBox(source, 0, source.GetCount(), &bmin, &bmax);
    if (sense == 0) {
        out.fault = "shape has no orientation";
        return out;
    }
    const double signedD = sense == 1 ? d : -d;
    CProfileList result;
    const std::clock_t t0 = std::clock();   // processor time: a busy machine does not count
    Chain_Offset_Uniform(result, 0, signedD, PATH_NO_CORNER_LIMIT, source);
    out.ms = 1000.0 * static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
    std::ostringstream fault;
    fault.precision(9);
    if (out.ms > MAX_MS)
        fault << "took " << out.ms << " ms; ";

    const double ad = std::fabs(d);
    const Nearness near(source, ad + 0.01);
    double outline = 0.0, allowance = 0.0;
    bool first = true;
    int faults = 0;
    for (POSITION pos = result.GetHeadPosition(); pos;) {
        CProfile* p = result.GetNext(pos);
        if (p->IsOpen() != 0 || !ChainIsConnected(*p, true, GEOM_TOL))
            fault << "open loop; ";
        const double a = ChainSignedArea(*p) * sense;
        out.area += a;
        if (a >= MIN_AREA)
            ++out.loops;
        // The loop's length along its sample points, for the remnant test.
        double loopLength = 0.0;
        for (CGeometrie* e : GeomElems(*p)) {
            CVector q0(0, 0, 0);
            e->GetPointAt(0.0, &q0);
            for (int i = 1; i <= 16; ++i) {
                CVector q(0, 0, 0);
                e->GetPointAt(i / 16.0, &q);
                loopLength += q.DistXY(q0);
                q0 = q;
            }
        }
        if (IsRemnant(a, loopLength))
            fault << "remnant loop of area " << a << " along " << loopLength << "; ";
        for (CGeometrie* e : GeomElems(*p)) {
            CVector emin, emax;
            e->GetLocalBox(&emin, &emax);
            if (first) {
                out.min = emin;
                out.max = emax;
                first = false;
            }
            out.min = CVector(std::min(out.min.x, emin.x), std::min(out.min.y, emin.y), 0);
            out.max = CVector(std::max(out.max.x, emax.x), std::max(out.max.y, emax.y), 0);
            const double len = e->GetLength();
            outline += len;
            if (const double off = ArcPointsOffCircle(*e); off > 1e-9)
                fault << "arc point " << off << " off its circle; ";
            const bool join = e->GetMark() == 1 && e->GetType() == 2;
            if (join)
                allowance += len * len * len / (12.0 * ad) + len * JOIN_SAGITTA;
            const double below = join ? JOIN_SAGITTA : GOUGE_TOL;
            // Apart by the distance (at most 0.5, at least 0.05): a piece across the source
            // comes nearer than the distance over about twice that length.
            const double spacing = std::min(0.5, std::max(ad, 0.05));
            const int samples =
                std::min(4000, std::max(8, static_cast<int>(std::ceil(len / spacing))));
            for (int i = 0; i <= samples && faults < 3; ++i) {
                CVector q(0, 0, 0);
                e->GetPointAt(static_cast<double>(i) / samples, &q);
                const double dist = near.Distance(q);
                if (dist < ad - below) {
                    fault << "gouge " << ad - dist << " at " << q.x << " " << q.y << "; ";
                    ++faults;
                } else if (dist > ad + GOUGE_TOL) {
                    fault << "beyond by " << dist - ad << " at " << q.x << " " << q.y << "; ";
                    ++faults;
                }
            }
        }
    }
    for (POSITION pos = result.GetHeadPosition(); pos;)
        delete result.GetNext(pos);

    OwnedTree referenceChain;
    if (reference)
        random_shapes::BuildChain(*reference, referenceChain);
    const ClipperLib::Paths region = random_shapes::ChainRegion(reference ? referenceChain : source);
    const ClipperLib::Paths lib = clipper_ref::Offset(region, d, ARC_TOL);
    // The library's outer loops turn counter-clockwise, its holes clockwise: the area is the
    // outer loops' less the holes', as the offset's (which keeps the holes an outward offset
    // closes).
    double libArea = 0.0, libOutline = 0.0;
    for (const ClipperLib::Path& p : lib) {
        const double a = ClipperLib::Area(p) / (clipper_ref::SCALE * clipper_ref::SCALE);
        libArea += a;
        for (size_t i = 0; i < p.size(); ++i) {
            const ClipperLib::IntPoint& u = p[i];
            const ClipperLib::IntPoint& v = p[(i + 1) % p.size()];
            libOutline += std::hypot(double(u.X - v.X), double(u.Y - v.Y)) / clipper_ref::SCALE;
        }
    }
    int libLoops = 0, nearLimit = 0;
    CountLibraryLoops(lib, &libLoops, &nearLimit);
    if (std::abs(out.loops - libLoops) > nearLimit) {
        // The library's chords cut its circles short by up to ARC_TOL: inwards a neck
        // narrower than twice the distance by less than that stays open (two loops become
        // one), outwards circles that overlap by less part. Its count with finer arcs decides.
        int fineLoops = 0, fineNear = 0;
        CountLibraryLoops(clipper_ref::Offset(region, d, FINE_ARC_TOL), &fineLoops, &fineNear);
        if (std::abs(out.loops - fineLoops) > fineNear)
            fault << "loops " << out.loops << " library " << libLoops << " (" << fineLoops
                  << " with finer arcs); ";
    }
    const double tol = 1e-3 * libArea + allowance
        + (2 * random_shapes::DISCRETE_TOLERANCE + ARC_TOL) * std::max(outline, libOutline)
        + 1e-6;
    if (libArea >= MIN_AREA || out.area >= MIN_AREA) {
        if (std::fabs(out.area - libArea) > tol)
            fault << "area " << out.area << " library " << libArea << "; ";
    }
    out.fault = fault.str();
    return out;
}

}  // namespace hostile_shapes
