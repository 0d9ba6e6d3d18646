// Clean offsets of open chains against the polygon library's open-path offset (butt ends):
// every stretch of the library's outline that lies at the distance from the chain, on the
// offset side and away from the chain's two ends, is covered by the engine's profiles, which
// never gouge, never come back closed and keep to the offset side.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "HostileShapes.h"
#include "milling/ChainOffset.h"

namespace {

using namespace hostile_shapes;

// An open chain: points, and per side (one fewer) the bulge of random_shapes::Shape.
struct OpenChain {
    std::vector<CVector> points;
    std::vector<double> bulge;
};

void BuildOpen(const OpenChain& c, CGrElemTree& chain)
{
    for (size_t i = 0; i + 1 < c.points.size(); ++i) {
        const CVector a = c.points[i], b = c.points[i + 1];
        if (c.bulge[i] == 0.0) {
            chain.AddTail(new CSegment_type(a, b));
            continue;
        }
        chain.AddTail(random_shapes::BulgeArc(a, b, c.bulge[i]));
    }
}

std::string DescribeOpen(const OpenChain& c)
{
    std::ostringstream o;
    o.precision(17);
    o << c.points.size() << " points:";
    for (size_t i = 0; i < c.points.size(); ++i) {
        o << " (" << c.points[i].x << ", " << c.points[i].y;
        if (i < c.bulge.size() && c.bulge[i] != 0.0)
            o << " bulge " << c.bulge[i];
        o << ")";
    }
    return o.str();
}

// The chain as fine chords (within 1e-5 of its arcs) for the distances, and as coarser ones
// for the library, whose outline is then within REF_TOL of the exact one.
constexpr double CHORD_TOL = 1e-5;
constexpr double LIB_CHORD_TOL = 1e-4;
constexpr double REF_TOL = 3e-4;

std::vector<CVector> Polyline(const CGraphicElemList& chain, double tolerance = CHORD_TOL)
{
    std::vector<CVector> p;
    for (CGeometrie* e : GeomElems(chain)) {
        const int steps = clipper_ref::ChordSteps(e, tolerance);
        for (int i = 0; i < steps; ++i) {
            CVector q(0, 0, 0);
            e->GetPointAt(static_cast<double>(i) / steps, &q);
            p.push_back(q);
        }
    }
    CGeometrie* last = GeomElems(chain).back();
    p.push_back(Elem_EndPoint(*last));
    return p;
}

// The sense of the chain's turn at each point of Polyline (1 left, -1 right, 0 as the chords
// say): from the elements' own tangents where two elements meet at a sharp turn. At a near fold of a segment and an arc the first
// chord of the arc leaves 0.5 degrees off its tangent and can turn the other way round.
std::vector<signed char> Turns(const CGraphicElemList& chain, double tolerance = CHORD_TOL)
{
    auto direction = [](CGeometrie* e, double t0, double t1) {
        CVector a(0, 0, 0), b(0, 0, 0);
        e->GetPointAt(t0, &a);
        e->GetPointAt(t1, &b);
        return b - a;
    };
    auto sense = [](const CVector& u, const CVector& v) -> signed char {
        const double cross = u.x * v.y - u.y * v.x;
        const double scale = std::hypot(u.x, u.y) * std::hypot(v.x, v.y);
        return cross > 1e-9 * scale ? 1 : cross < -1e-9 * scale ? -1 : 0;
    };
    std::vector<signed char> turns;
    const std::vector<CGeometrie*> elems = GeomElems(chain);
    for (size_t k = 0; k < elems.size(); ++k) {
        CGeometrie* e = elems[k];
        const int steps = clipper_ref::ChordSteps(e, tolerance);
        for (int i = 0; i < steps; ++i) {
            if (i > 0) {
                turns.push_back(0);  // inside an arc
                continue;
            }
            // At a joint turning by more than a right angle; at a gentler one the chords' fan
            // is the elements' own (a spiral's arcs meet with kinks of either sense).
            const CVector tin = k == 0 ? CVector(0, 0, 0) : direction(elems[k - 1], 1.0 - 1e-7, 1.0);
            const CVector tout = direction(e, 0.0, 1e-7);
            turns.push_back(k == 0 || tin.x * tout.x + tin.y * tout.y >= 0.0 ? 0 : sense(tin, tout));
        }
    }
    turns.push_back(0);
    return turns;
}

// Nearness to a polyline with the side of the nearest point: -1 right of the travel, 1 left,
// 0 when two nearest points disagree or the nearest point is an end of the polyline.
class SidedNearness {
public:
    // turns (when given): the sense of the turn at each point, where the chords may not tell.
    SidedNearness(std::vector<CVector> p, double reach, std::vector<signed char> turns = {})
        : m_P(std::move(p)), m_Turns(std::move(turns)), m_Reach(reach)
    {
        m_Min = m_Max = m_P.front();
        for (const CVector& q : m_P) {
            m_Min = CVector(std::min(m_Min.x, q.x), std::min(m_Min.y, q.y), 0);
            m_Max = CVector(std::max(m_Max.x, q.x), std::max(m_Max.y, q.y), 0);
        }
        m_Cell = std::max({(m_Max.x - m_Min.x) / 200.0, (m_Max.y - m_Min.y) / 200.0, reach, 1e-3});
        m_Nx = static_cast<int>((m_Max.x - m_Min.x) / m_Cell) + 1;
        m_Ny = static_cast<int>((m_Max.y - m_Min.y) / m_Cell) + 1;
        m_Cells.resize(static_cast<size_t>(m_Nx) * m_Ny);
        for (size_t i = 0; i + 1 < m_P.size(); ++i) {
            const CVector &a = m_P[i], &b = m_P[i + 1];
            for (int y = CellY(std::min(a.y, b.y)); y <= CellY(std::max(a.y, b.y)); ++y)
                for (int x = CellX(std::min(a.x, b.x)); x <= CellX(std::max(a.x, b.x)); ++x)
                    m_Cells[static_cast<size_t>(y) * m_Nx + x].push_back(static_cast<int>(i));
        }
        m_Seen.assign(m_P.size(), 0);
    }

    // Distance within the reach (else beyond it) and the side of the nearest point (at a
    // vertex, the outer side of its turn); near[k] (when given) receives the distance to the
    // nearest foot inside a chord on the right (k = 0), at a vertex or an end (k = 1) and
    // inside a chord on the left (k = 2).
    double Distance(const CVector& p, int* side, double* near = nullptr) const
    {
        double best[3], foot[3];
        best[0] = best[1] = best[2] = 2.0 * m_Reach + 1.0;
        std::copy(best, best + 3, foot);
        ++m_Stamp;
        const int n = static_cast<int>(m_P.size());
        for (int y = CellY(p.y - m_Reach); y <= CellY(p.y + m_Reach); ++y)
            for (int x = CellX(p.x - m_Reach); x <= CellX(p.x + m_Reach); ++x)
                for (int i : m_Cells[static_cast<size_t>(y) * m_Nx + x]) {
                    if (m_Seen[i] == m_Stamp)
                        continue;
                    m_Seen[i] = m_Stamp;
                    const CVector &a = m_P[i], &b = m_P[i + 1];
                    const double ux = b.x - a.x, uy = b.y - a.y, len2 = ux * ux + uy * uy;
                    double t = len2 > 0 ? ((p.x - a.x) * ux + (p.y - a.y) * uy) / len2 : 0.0;
                    t = std::clamp(t, 0.0, 1.0);
                    const double qx = a.x + t * ux, qy = a.y + t * uy;
                    const double dist = std::hypot(p.x - qx, p.y - qy);
                    int s;
                    if (t > 0.0 && t < 1.0) {
                        s = ux * (p.y - qy) - uy * (p.x - qx) > 0 ? 1 : -1;
                        foot[s + 1] = std::min(foot[s + 1], dist);
                    } else {
                        foot[1] = std::min(foot[1], dist);
                        // At a vertex: the outer side of its turn; at the polyline's ends none.
                        const int v = t <= 0.0 ? i : i + 1;
                        if (v == 0 || v == n - 1) {
                            s = 0;
                        } else {
                            const CVector tin = m_P[v] - m_P[v - 1], tout = m_P[v + 1] - m_P[v];
                            double turn = tin.x * tout.y - tin.y * tout.x;
                            if (v < static_cast<int>(m_Turns.size()) && m_Turns[v] != 0)
                                turn = m_Turns[v];
                            const double w = tin.x * (p.y - m_P[v].y) - tin.y * (p.x - m_P[v].x);
                            s = turn > 0 ? -1 : turn < 0 ? 1 : (w > 0 ? 1 : -1);
                        }
                    }
                    best[s + 1] = std::min(best[s + 1], dist);
                }
        const double d = std::min({best[0], best[1], best[2]});
        *side = 0;
        for (int k : {0, 2})
            if (best[k] == d && best[2 - k] - d >= 2e-5 && best[1] - d >= 2e-5)
                *side = k - 1;
        if (near)
            std::copy(foot, foot + 3, near);
        return d;
    }

private:
    int CellX(double x) const { return std::clamp(static_cast<int>(std::floor((x - m_Min.x) / m_Cell)), 0, m_Nx - 1); }
    int CellY(double y) const { return std::clamp(static_cast<int>(std::floor((y - m_Min.y) / m_Cell)), 0, m_Ny - 1); }
    std::vector<CVector> m_P;
    std::vector<signed char> m_Turns;
    double m_Reach;
    CVector m_Min{0, 0, 0}, m_Max{0, 0, 0};
    double m_Cell = 1.0;
    int m_Nx = 1, m_Ny = 1;
    std::vector<std::vector<int>> m_Cells;
    mutable std::vector<unsigned> m_Seen;
    mutable unsigned m_Stamp = 0;
};

// Whether the chain crosses itself (one side of a part of it is then the other side of
// another): its chords within 1e-3, and its elements' own crossings, away from the joint of
// two neighbours (an arc leaving a side 0.9 degrees off the way back crosses it 0.13 further
// on, in a lens 5e-4 wide that the chords miss).
bool CrossesItself(const CGraphicElemList& chain)
{
    const std::vector<CVector> p = Polyline(chain, 1e-3);
    for (size_t i = 0; i + 1 < p.size(); ++i)
        for (size_t j = i + 2; j + 1 < p.size(); ++j)
            if (random_shapes::SegmentsCross(p[i], p[i + 1], p[j], p[j + 1]))
                return true;
    const std::vector<CGeometrie*> elems = GeomElems(chain);
    for (size_t i = 0; i < elems.size(); ++i)
        for (size_t j = i + 1; j < elems.size(); ++j) {
            CVector* pts = nullptr;
            const int n = Elem_Intersect(*elems[i], *elems[j], &pts);
            const CVector joint = Elem_EndPoint(*elems[i]);
            for (int k = 0; k < n; ++k) {
                CVector q = pts[k];
                if (j == i + 1 && q.DistXY(joint) < 1e-4)
                    continue;
                if (elems[i]->IsPointOn(&q, 0, 1e-7) != 0 && elems[j]->IsPointOn(&q, 0, 1e-7) != 0)
                    return true;
            }
        }
    return false;
}

struct OpenOutcome {
    std::string fault;
    int profiles = 0;
    double length = 0.0;       // of the engine's profiles
    double missing = 0.0;      // length of the library's clean outline not covered
    double ms = 0.0;
};

// Offsets the open chain by d (right of its travel for d > 0) and judges the result.
OpenOutcome CheckOpenOffset(const OpenChain& chain, double d)
{
    OpenOutcome out;
    OwnedTree source;
    BuildOpen(chain, source);
    CProfileList result;
    const std::clock_t t0 = std::clock();   // processor time: a busy machine does not count
    Chain_Offset_Uniform(result, 1, d, PATH_NO_CORNER_LIMIT, source);
    out.ms = 1000.0 * static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
    std::ostringstream fault;
    fault.precision(9);
    const double ad = std::fabs(d);
    const int side = d > 0 ? -1 : 1;
    const SidedNearness near(Polyline(source), ad + 0.01, Turns(source));
    OwnedTree pieces;  // the engine's elements, for the coverage below
    // Where the chain crosses itself one side of a part is the other side of another.
    const bool crosses = CrossesItself(source);
    int faults = 0;
    for (POSITION pos = result.GetHeadPosition(); pos;) {
        CProfile* p = result.GetNext(pos);
        ++out.profiles;
        if (p->IsOpen() != 1)
            fault << "closed profile; ";
        if (!ChainIsConnected(*p, p->IsOpen() != 1, GEOM_TOL))
            fault << "gap in a profile; ";
        for (CGeometrie* e : GeomElems(*p)) {
            const double len = e->GetLength();
            out.length += len;
            if (const double off = ArcPointsOffCircle(*e); off > 1e-9)
                fault << "arc point " << off << " off its circle; ";
            const bool join = e->GetMark() == 1 && e->GetType() == 2;
            const double below = join ? JOIN_SAGITTA : GOUGE_TOL;
            const int samples = std::min(4000, std::max(8, static_cast<int>(std::ceil(len / 0.05))));
            for (int i = 0; i <= samples && faults < 3; ++i) {
                CVector q(0, 0, 0);
                e->GetPointAt(static_cast<double>(i) / samples, &q);
                int s = 0;
                double sides[3];
                const double dist = near.Distance(q, &s, sides);
                if (dist < ad - below - CHORD_TOL) {
                    fault << "gouge " << ad - dist << " at " << q.x << " " << q.y << "; ";
                    ++faults;
                } else if (dist > ad + GOUGE_TOL) {
                    fault << "beyond by " << dist - ad << " at " << q.x << " " << q.y << "; ";
                    ++faults;
                } else if (!crosses && std::min(sides[side + 1], sides[1]) > ad + GOUGE_TOL) {
                    // At the distance from the other side only.
                    fault << "wrong side at " << q.x << " " << q.y << "; ";
                    ++faults;
                }
            }
            pieces.AddTail(e->Duplicate());
        }
    }
    for (POSITION pos = result.GetHeadPosition(); pos;)
        delete result.GetNext(pos);

    // The library's outline of the chain's neighbourhood with butt ends, along its edges at
    // steps of 0.02: the points at the distance, on the offset side, must be covered.
    ClipperLib::ClipperOffset offset(2.0, ARC_TOL * clipper_ref::SCALE);
    ClipperLib::Path path;
    for (const CVector& q : Polyline(source, LIB_CHORD_TOL))
        path.push_back(clipper_ref::ToInt(q));
    offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etOpenButt);
    ClipperLib::Paths lib;
    offset.Execute(lib, ad * clipper_ref::SCALE);
    // Without any profile every clean point is missing (the nearness below is not asked).
    const Nearness cover(pieces.GetCount() ? static_cast<const CGraphicElemList&>(pieces) : source,
                         0.01);
    CVector worst(0, 0, 0);
    double run = 0.0, longest = 0.0;
    for (const ClipperLib::Path& p : lib)
        for (size_t i = 0; i < p.size(); ++i) {
            const CVector a(p[i].X / clipper_ref::SCALE, p[i].Y / clipper_ref::SCALE, 0);
            const ClipperLib::IntPoint& nb = p[(i + 1) % p.size()];
            const CVector b(nb.X / clipper_ref::SCALE, nb.Y / clipper_ref::SCALE, 0);
            const double len = a.DistXY(b);
            const int steps = std::max(1, static_cast<int>(std::ceil(len / 0.02)));
            for (int k = 0; k < steps; ++k) {
                const CVector q = a + (b - a) * (static_cast<double>(k) / steps);
                int s = 0;
                const double dist = near.Distance(q, &s);
                const bool clean = s == side && std::fabs(dist - ad) < REF_TOL;
                const bool covered = !clean
                    || (pieces.GetCount() > 0 && cover.Distance(q) < GOUGE_TOL + REF_TOL);
                if (covered) {
                    run = 0.0;
                    continue;
                }
                run += len / steps;
                out.missing += len / steps;
                if (run > longest) {
                    longest = run;
                    worst = q;
                }
            }
        }
    // Single samples may fall between the library's chords and the engine's arcs.
    if (longest > 0.05)
        fault << "clean stretch of " << longest << " missing near " << worst.x << " "
              << worst.y << " (" << out.missing << " in all); ";
    out.fault = fault.str();
    return out;
}

// Chains for the sweeps, from seeds.

OpenChain FromPoints(std::vector<CVector> p)
{
    OpenChain c;
    c.bulge.assign(p.size() - 1, 0.0);
    c.points = std::move(p);
    return c;
}

OpenChain Zigzag(std::mt19937& rng)
{
    const int n = 3 + static_cast<int>(Uniform(rng, 0, 20));
    const double amp = LogUniform(rng, 0.05, 10), step = LogUniform(rng, 0.05, 10);
    std::vector<CVector> p;
    double x = Uniform(rng, -50, 50);
    const double y0 = Uniform(rng, -50, 50);
    for (int i = 0; i < n; ++i) {
        p.emplace_back(x, y0 + (i % 2 ? amp : -amp) * Uniform(rng, 0.3, 1.0), 0);
        x += step * Uniform(rng, 0.3, 1.5);
    }
    return FromPoints(p);
}

OpenChain ArcChain(std::mt19937& rng)
{
    const int n = 2 + static_cast<int>(Uniform(rng, 0, 12));
    std::vector<CVector> p;
    CVector at(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    double heading = Uniform(rng, 0, 2 * M_PI);
    OpenChain c;
    c.points.push_back(at);
    for (int i = 0; i < n; ++i) {
        heading += Uniform(rng, -1.5, 1.5);
        const double len = LogUniform(rng, 0.2, 20);
        at = at + CVector(std::cos(heading), std::sin(heading), 0) * len;
        c.points.push_back(at);
        c.bulge.push_back(Uniform(rng, 0, 1) < 0.2 ? 0.0 : len * Uniform(rng, -0.5, 0.5));
    }
    return c;
}

OpenChain OpenSpiral(std::mt19937& rng)
{
    const CVector c(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    const double a = Uniform(rng, 0.5, 5), b = LogUniform(rng, 0.2, 3) / (2 * M_PI);
    const double turns = Uniform(rng, 0.7, 4);
    const int perTurn = 6 + static_cast<int>(Uniform(rng, 0, 40));
    const bool arcs = Uniform(rng, 0, 1) < 0.5;
    const double dir = Uniform(rng, 0, 1) < 0.5 ? 1 : -1;
    OpenChain s;
    const int n = static_cast<int>(turns * perTurn);
    for (int i = 0; i <= n; ++i) {
        const double t = 2 * M_PI * i / perTurn;
        s.points.push_back(PolarAt(c, a + b * t, dir * t));
    }
    for (int i = 0; i < n; ++i) {
        // Arcs through the spiral's point half-way (the signed height over the chord).
        double bulge = 0.0;
        if (arcs) {
            const double t = 2 * M_PI * (i + 0.5) / perTurn;
            const CVector m = PolarAt(c, a + b * t, dir * t);
            const CVector u = s.points[i + 1] - s.points[i];
            CVector left(-u.y, u.x, 0);
            left.SetLength(1.0);
            const CVector mid = (s.points[i] + s.points[i + 1]) * 0.5;
            bulge = (m - mid).x * left.x + (m - mid).y * left.y;
        }
        s.bulge.push_back(bulge);
    }
    return s;
}

// Moves of a tool path: long straight runs, turns of any angle, short links and arcs.
OpenChain ToolPathLike(std::mt19937& rng)
{
    const int n = 4 + static_cast<int>(Uniform(rng, 0, 30));
    OpenChain c;
    CVector at(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    double heading = Uniform(rng, 0, 2 * M_PI);
    c.points.push_back(at);
    for (int i = 0; i < n; ++i) {
        const double r = Uniform(rng, 0, 1);
        heading += r < 0.3 ? 0.5 * M_PI * (Uniform(rng, 0, 1) < 0.5 ? 1 : -1)
                           : Uniform(rng, -2.8, 2.8);
        const double len = Uniform(rng, 0, 1) < 0.3 ? LogUniform(rng, 0.01, 0.5) : LogUniform(rng, 1, 40);
        at = at + CVector(std::cos(heading), std::sin(heading), 0) * len;
        c.points.push_back(at);
        c.bulge.push_back(Uniform(rng, 0, 1) < 0.25 ? len * Uniform(rng, -0.45, 0.45) : 0.0);
    }
    return c;
}

// Points anywhere in a box: the chain crosses itself.
OpenChain SelfCrossing(std::mt19937& rng)
{
    const int n = 4 + static_cast<int>(Uniform(rng, 0, 12));
    const double size = LogUniform(rng, 2, 60);
    std::vector<CVector> p;
    for (int i = 0; i < n; ++i)
        p.emplace_back(Uniform(rng, 0, size), Uniform(rng, 0, size), 0);
    OpenChain c = FromPoints(p);
    for (double& b : c.bulge)
        if (Uniform(rng, 0, 1) < 0.2)
            b = size * Uniform(rng, -0.2, 0.2);
    return c;
}

// A star opened at one vertex by a gap of 5e-4 to 1e-2 (the chain's ends face each other).
OpenChain Gapped(std::mt19937& rng)
{
    const Shape s = Star(rng, 4 + static_cast<int>(Uniform(rng, 0, 12)));
    OpenChain c;
    c.points = s.points;
    c.points.push_back(s.points[0]);
    c.bulge.assign(c.points.size() - 1, 0.0);
    // The last side ends short of the first vertex by the gap.
    const double gap = LogUniform(rng, 5e-4, 1e-2);
    CVector& end = c.points.back();
    CVector back = c.points[c.points.size() - 2] - end;
    back.SetLength(gap);
    end = end + back;
    return c;
}

unsigned OpenSeedFromEnv(unsigned fallback)
{
    const char* seed = std::getenv("MIVO_OFFSET_SEED");
    return seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : fallback;
}

int OpenCountFromEnv(int count)
{
    const char* shapes = std::getenv("MIVO_OFFSET_SHAPES");
    return shapes ? std::max(1, static_cast<int>(static_cast<double>(count) * std::atof(shapes) / 10000.0))
                  : count;
}

void CheckOpenFamily(const char* name, int count, unsigned salt,
                     const std::function<OpenChain(std::mt19937&)>& make)
{
    IntersectionsScope intersections;
    const unsigned seed = OpenSeedFromEnv(88001) + salt;
    std::mt19937 rng(seed);
    const int n = OpenCountFromEnv(count);
    int failures = 0;
    double slowMs = 0.0;
    for (int k = 0; k < n; ++k) {
        const OpenChain c = make(rng);
        const double mag = LogUniform(rng, 0.01, 10.0);
        const double d = Uniform(rng, 0, 1) < 0.5 ? mag : -mag;
        const OpenOutcome o = CheckOpenOffset(c, d);
        slowMs = std::max(slowMs, o.ms);
        if (o.ms > MAX_MS)
            ADD_FAILURE() << name << " shape " << k << " took " << o.ms << " ms";
        if (o.fault.empty())
            continue;
        if (++failures <= 5)
            ADD_FAILURE() << name << " seed " << seed << " shape " << k << " d " << d << ": "
                          << o.fault << "\n  " << DescribeOpen(c);
    }
    EXPECT_EQ(failures, 0) << name << ": " << failures << " of " << n << " chains";
    std::printf("%s: %d chains, %d faulty, slowest offset %.1f ms\n", name, n, failures, slowMs);
}

}  // namespace

TEST(OffsetOpenTest, InnerCornerWithAShortLeg)
{
    // (0,0) -> (10,0) -> (10,-1) by +2: y = -2 from x = 0 to 10 - sqrt(3), one open profile.
    IntersectionsScope intersections;
    const OpenChain c = FromPoints({CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, -1, 0)});
    const OpenOutcome o = CheckOpenOffset(c, 2.0);
    EXPECT_EQ(o.fault, "");
    EXPECT_EQ(o.profiles, 1);
    EXPECT_NEAR(o.length, 10.0 - std::sqrt(3.0), 1e-6);
}

TEST(OffsetOpenTest, HookWithAShortReturnLeg)
{
    // A return leg of 0.1 under a long side, offset into the hook by 0.05 and by more than
    // the hook is deep.
    IntersectionsScope intersections;
    const OpenChain c = FromPoints(
        {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, -1, 0), CVector(9.9, -1, 0)});
    const OpenOutcome o = CheckOpenOffset(c, 0.05);
    EXPECT_EQ(o.fault, "");
    EXPECT_EQ(o.profiles, 1);
    EXPECT_NEAR(o.length, 9.95 + 0.9 + 0.05, 1e-6);
    const OpenOutcome wide = CheckOpenOffset(c, 0.6);
    EXPECT_EQ(wide.fault, "");
    EXPECT_GE(wide.profiles, 1);
    const OpenOutcome outside = CheckOpenOffset(c, -0.3);
    EXPECT_EQ(outside.fault, "");
    EXPECT_EQ(outside.profiles, 1);
}

TEST(OffsetOpenTest, LShapeBothSides)
{
    // The L of the trim tests: round outside its corner, and inwards by more than the legs
    // allow the corner's offset (y = 12 to x = 8, x = 8 from y = 12).
    IntersectionsScope intersections;
    const OpenChain c = FromPoints({CVector(0, 0, 0), CVector(20, 0, 0), CVector(20, 20, 0)});
    const OpenOutcome out = CheckOpenOffset(c, 2.0);
    EXPECT_EQ(out.fault, "");
    EXPECT_EQ(out.profiles, 1);
    EXPECT_NEAR(out.length, 40.0 + M_PI, 1e-6);
    const OpenOutcome in = CheckOpenOffset(c, -12.0);
    EXPECT_EQ(in.fault, "");
    EXPECT_EQ(in.profiles, 1);
    EXPECT_NEAR(in.length, 16.0, 1e-6);
}

TEST(OffsetOpenTest, NearlyClosedChainsStayOpen)
{
    CheckOpenFamily("gapped star", 150, 6, Gapped);
}

TEST(OffsetOpenTest, Zigzags)
{
    CheckOpenFamily("zigzag", 200, 1, Zigzag);
}

TEST(OffsetOpenTest, ArcChains)
{
    CheckOpenFamily("arc chain", 100, 2, ArcChain);
}

TEST(OffsetOpenTest, Spirals)
{
    CheckOpenFamily("spiral", 40, 3, OpenSpiral);
}

TEST(OffsetOpenTest, ToolPathLikeChains)
{
    CheckOpenFamily("tool-path-like", 150, 4, ToolPathLike);
}

TEST(OffsetOpenTest, SelfCrossingChains)
{
    // Loops that the chain closes on itself come back open too.
    CheckOpenFamily("self-crossing", 150, 5, SelfCrossing);
}

TEST(OffsetOpenTest, NearFoldOfASegmentAndAnArc)
{
    // A long side, then an arc of radius 0.22 whose tangent leaves 0.065 degrees off the way
    // back (a left turn of 179.935 degrees; the arc's first chords turn the other way round).
    // Round the tip goes on the right, the outer side of the turn; on the left the side's offset
    // alone (the arc's offset is swallowed).
    IntersectionsScope intersections;
    OpenChain c;
    c.points = {CVector(26.95057208194736, 60.545108787662663, 0), CVector(2.0474671798847446, 62.960431660376955, 0),
                CVector(2.2789116981782351, 63.24268611958032, 0)};
    c.bulge = {0.0, -0.097559219012635381};
    const double d = 0.62802941369973708;
    const OpenOutcome left = CheckOpenOffset(c, -d);
    EXPECT_EQ(left.fault, "");
    EXPECT_EQ(left.profiles, 1);
    EXPECT_NEAR(left.length, 25.0192, 1e-3);
    const OpenOutcome right = CheckOpenOffset(c, d);
    EXPECT_EQ(right.fault, "");
    EXPECT_GT(right.length, 24.28 + 1.54);
}

TEST(OffsetOpenTest, ArcCrossingBackOverASideNearItsEnd)
{
    // The arc leaves the side 0.93 degrees off the way back and crosses it 0.128 before its
    // end (a lens 5e-4 wide): offset by 0.0131 into the lens, the profile goes round the tip,
    // the other side of the part beyond the crossing.
    IntersectionsScope intersections;
    OpenChain c;
    c.points = {CVector(-71.782121185596253, 27.976850359686004, 0), CVector(-72.044173551478949, 28.136215165321882, 0),
                CVector(-70.478243716614642, 23.01875483773669, 0)};
    c.bulge = {0.0, 1.043658056627226};
    OwnedTree source;
    BuildOpen(c, source);
    EXPECT_TRUE(CrossesItself(source));
    const OpenOutcome o = CheckOpenOffset(c, 0.013114886089112085);
    EXPECT_EQ(o.fault, "");
    EXPECT_EQ(o.profiles, 1);
}

TEST(OffsetOpenTest, SelfCrossingArcsGiveNoPieceTwice)
{
    // A side and three arcs crossing it and each other: offset by 0.1, one arc's offset came
    // twice in one profile, the second starting where the first began.
    IntersectionsScope intersections;
    OpenChain c;
    c.points = {CVector(10.625728085654014, 19.006447520776415, 0), CVector(1.4777886188563851, 4.5134266099015985, 0),
                CVector(16.087789969442898, 21.243091081760404, 0), CVector(1.6883894145572798, 16.988445131542914, 0),
                CVector(21.184596064193848, 13.917992644923604, 0)};
    c.bulge = {0.0, 4.2440415134284031, 3.7380161552071174, 1.0827004092000081};
    const OpenOutcome o = CheckOpenOffset(c, 0.10031508677975526);
    EXPECT_EQ(o.fault, "");
}
