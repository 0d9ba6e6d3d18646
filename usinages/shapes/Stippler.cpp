/*
 * Turns a picture into dots by sampling it for starting positions and then relaxing them one pass
 * at a time. The constructor loads the picture and places the dots, so an object can be relaxed at
 * once, but the radii stay 0 until a first pass. Each pass groups the Voronoi edges into cells
 * keyed by site coordinates, samples each cell as an intersection of half-planes, and writes the
 * new positions and radii over the old ones. Without pixels both placing and relaxing return early
 * and the arrays keep their zeros.
 */
#include "shapes/Stippler.h"

#include <boost/functional/hash.hpp>
#include <boost/unordered_map.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>

#include "shapes/FortuneVoronoi.h"

namespace {

struct Point {
    float x, y;
};

struct PointHash {
    size_t operator()(const Point& p) const
    {
        size_t seed = 0;
        boost::hash_combine(seed, p.x);
        boost::hash_combine(seed, p.y);
        return seed;
    }
};

struct PointEqual {
    bool operator()(const Point& a, const Point& b) const
    {
        return std::fabs(a.x - b.x) < FLT_EPSILON && std::fabs(a.y - b.y) < FLT_EPSILON;
    }
};

struct Line {
    float x1, y1, x2, y2;
};

struct Cell {
    Point site;
    std::vector<Line> edges;
};

typedef boost::unordered_map<Point, Cell, PointHash, PointEqual> CellMap;

// 32 bits of the generator times 2^-32.
float Uniform(std::mt19937& rng) { return static_cast<float>(static_cast<double>(rng()) * (1.0 / 4294967296.0)); }

} // namespace

// The displacement starts at FLT_MAX, so a caller that relaxes until it falls below a limit can't
// stop before the first pass.
CStippler::CStippler(const StippleParams& params) : m_Params(params), m_Displacement(FLT_MAX)
{
    const int n = std::max(0, params.noOfStipples);
    m_X.assign(static_cast<size_t>(n), 0.f);
    m_Y.assign(static_cast<size_t>(n), 0.f);
    m_Radius.assign(static_cast<size_t>(n), 0.f);
    // The value multiplies the sample counts in Relax; 0 would leave each cell without samples.
    if (m_Params.subpixels < 1)
        m_Params.subpixels = 1;
    m_Picture.Load(params.sInputFile.c_str());
    Place();
}

CStippler::~CStippler() = default;

void CStippler::Place()
{
    const size_t n = m_X.size();
    if (!m_Picture.HasPixels() || n == 0)
        return;
    // Coordinates span 0 to width - 1 and height - 1. Uniform can round up to exactly 1.0f, and
    // the largest result is then still the last pixel's index.
    const float w1 = static_cast<float>(m_Picture.m_Width - 1), h1 = static_cast<float>(m_Picture.m_Height - 1);
    // The seed is fixed, so the same picture and count give the same starting dots on every run.
    std::mt19937 rng(5489u);
    // Rejection sampling against the darkness, with a bound on the draws: a picture without
    // dark pixels would hardly ever accept one. What is left is placed uniformly.
    const unsigned long long maxDraws = 1000ull * n + 100000ull;
    size_t placed = 0;
    for (unsigned long long draw = 0; placed < n && draw < maxDraws; ++draw) {
        const float x = Uniform(rng) * w1;
        const float y = Uniform(rng) * h1;
        // The threshold is a whole number from 1 to 255, or 0 for a draw of exactly 0. A pixel of
        // darkness 51 thus passes in about 51 of 255 draws, and one of darkness 0 almost never.
        const float t = std::ceil(Uniform(rng) * 255.0f);
        if (m_Picture.GetDarkness(static_cast<int>(x), static_cast<int>(y)) >= t) {
            m_X[placed] = x;
            m_Y[placed] = y;
            ++placed;
        }
    }
    for (; placed < n; ++placed) {
        m_X[placed] = Uniform(rng) * w1;
        m_Y[placed] = Uniform(rng) * h1;
    }
}

void CStippler::Relax()
{
    const int n = Count();
    if (!m_Picture.HasPixels() || n == 0)
        return;
    const float w1 = static_cast<float>(m_Picture.m_Width - 1), h1 = static_cast<float>(m_Picture.m_Height - 1);
    CFortuneVoronoi voronoi;
    // On failure the positions, the radii and the displacement of the previous pass stay as they
    // are.
    if (!voronoi.Generate(m_X.data(), m_Y.data(), n, 0, w1, 0, h1, 0))
        return;
    CellMap cells(11);
    cells.max_load_factor(1.0f);
    for (const VoronoiEdge* e = voronoi.GetEdges(); e; e = e->next) {
        if (std::fabs(e->x1 - e->x2) < FLT_EPSILON && std::fabs(e->y1 - e->y2) < FLT_EPSILON)
            continue;
        const Line l{e->x1, e->y1, e->x2, e->y2};
        const Point a{e->siteAX, e->siteAY}, b{e->siteBX, e->siteBY};
        // An edge separates two sites and bounds both cells, so it is stored twice. Edges carry
        // the coordinates of their sites, not indices, hence the lookup by point.
        Cell& ca = cells[a];
        ca.site = a;
        ca.edges.push_back(l);
        Cell& cb = cells[b];
        cb.site = b;
        cb.edges.push_back(l);
    }

    const int sub = m_Params.subpixels;
    float moved = 0;
    // Results are stored in the map's iteration order, so index i may stand for another dot after
    // a pass. Overwriting the arrays inside the loop is possible because each cell holds its own
    // copy of its site.
    int i = 0;
    for (const auto& entry : cells) {
        if (i >= n)
            break;
        const Cell& cell = entry.second;
        float xmin = FLT_MAX, xmax = -FLT_MAX, ymin = FLT_MAX, ymax = -FLT_MAX;
        struct HalfPlane {
            float a, b, c;
        };
        std::vector<HalfPlane> planes;
        for (const Line& l : cell.edges) {
            xmin = std::min({xmin, l.x1, l.x2});
            xmax = std::max({xmax, l.x1, l.x2});
            ymin = std::min({ymin, l.y1, l.y2});
            ymax = std::max({ymax, l.y1, l.y2});
            // The line through the edge as A*x + B*y + C = 0, with the sign turned so that the
            // site's side is negative. Edge (2,0)-(2,4) gives 4x - 8: a site at x = 0 yields -8
            // and keeps it, a site at x = 5 yields 12 and flips it to -4x + 8.
            float A = l.y2 - l.y1, B = l.x1 - l.x2, C = l.x1 * (l.y1 - l.y2) - (l.x1 - l.x2) * l.y1;
            if (A * cell.site.x + B * cell.site.y + C > 0) {
                A = -A;
                B = -B;
                C = -C;
            }
            if (std::fabs(A) < FLT_EPSILON && std::fabs(B) < FLT_EPSILON)
                continue;
            planes.push_back({A, B, C});
        }
        // The extent is rounded up to whole pixels before the subdivision: a width of 3.2 with 2
        // subpixels gives 8 columns, 0.4 apart.
        const int nx = static_cast<int>(std::ceil(xmax - xmin)) * sub;
        const int ny = static_cast<int>(std::ceil(ymax - ymin)) * sub;
        double sumRho = 0, sumX = 0, sumY = 0;
        long long count = 0;
        float dx = 0, dy = 0;
        if (nx > 0 && ny > 0) {
            dx = (xmax - xmin) / static_cast<float>(nx);
            dy = (ymax - ymin) / static_cast<float>(ny);
            for (int jy = 0; jy < ny; ++jy) {
                const float y = ymin + static_cast<float>(jy) * dy;
                for (int ix = 0; ix < nx; ++ix) {
                    const float x = xmin + static_cast<float>(ix) * dx;
                    bool inside = true;
                    for (const HalfPlane& p : planes)
                        if (!(p.a * x + p.b * y + p.c < 0)) {
                            inside = false;
                            break;
                        }
                    if (!inside)
                        continue;
                    const float rho = m_Picture.GetDarkness(static_cast<int>(x), static_cast<int>(y));
                    sumRho += rho;
                    sumX += static_cast<double>(x) * rho;
                    sumY += static_cast<double>(y) * rho;
                    ++count;
                }
            }
        }
        const float area = dx * dy * static_cast<float>(count);
        // Darkness is scaled to 0..1 here, so weighted / area below is the mean darkness of the
        // cell. Samples that all have darkness 51 give 0.2, and the radius becomes a fifth of
        // base.
        const float weighted = static_cast<float>(dx * dy * sumRho / 255.0);
        float cx = cell.site.x, cy = cell.site.y;
        // A cell without darkness has no centroid; its dot stays on the site.
        if (sumRho > FLT_EPSILON) {
            cx = static_cast<float>(sumX / sumRho);
            cy = static_cast<float>(sumY / sumRho);
        }
        float base = cell.edges.empty() ? 0.f : (m_Params.overlap ? FLT_MAX : 0.f);
        for (const Line& l : cell.edges) {
            const float len = std::sqrt((l.x2 - l.x1) * (l.x2 - l.x1) + (l.y2 - l.y1) * (l.y2 - l.y1));
            if (len <= 0)
                continue;
            // Distance from the new centre, not the old site, to the infinite line through the
            // edge: the cross product divided by the edge's length.
            const float d = std::fabs((l.y1 - cy) * (l.x2 - l.x1) - (l.x1 - cx) * (l.y2 - l.y1)) / len;
            base = m_Params.overlap ? std::min(base, d) : std::max(base, d);
        }
        if (base == FLT_MAX)
            base = 0;
        // A cell without an inside sample has no area: radius 0.
        m_Radius[static_cast<size_t>(i)] = area > 0 ? base * weighted / area : 0.f;
        m_X[static_cast<size_t>(i)] = cx;
        m_Y[static_cast<size_t>(i)] = cy;
        moved += std::sqrt((cx - cell.site.x) * (cx - cell.site.x) + (cy - cell.site.y) * (cy - cell.site.y));
        ++i;
    }
    m_Displacement = cells.empty() ? 0.f : moved / static_cast<float>(cells.size());
}

float CStippler::GetDisplacement() const { return m_Displacement; }

void CStippler::GetStipples(Stipple* dest) const
{
    if (!dest)
        return;
    for (size_t i = 0; i < m_X.size(); ++i) {
        BYTE r = 0, g = 0, b = 0;
        m_Picture.GetPixelRGB(static_cast<int>(m_X[i]), static_cast<int>(m_Y[i]), &r, &g, &b);
        dest[i] = Stipple{m_X[i], m_Y[i], m_Radius[i], r, g, b};
    }
}
