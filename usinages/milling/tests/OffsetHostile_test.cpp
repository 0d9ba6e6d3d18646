// Clean uniform offsets of hostile shapes, made from seeds, against the source and the
// polygon offset library: bounded time, no gouge and nothing beyond the distance anywhere
// along an element, closed loops, the library's loops and area, the same result far from the
// origin, and pocket ring sequences down to nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "HostileShapes.h"

namespace {

using namespace hostile_shapes;

struct Family {
    const char* name;
    int count;  // shapes in the default run
    std::function<std::vector<Shape>(std::mt19937&, std::string*)> make;
};

unsigned SeedFromEnv(unsigned fallback)
{
    const char* seed = std::getenv("MIVO_OFFSET_SEED");
    return seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : fallback;
}

// Shapes a family makes in this run: its default count scaled by MIVO_OFFSET_SHAPES / 10000.
int CountFromEnv(int count)
{
    const char* shapes = std::getenv("MIVO_OFFSET_SHAPES");
    return shapes ? std::max(1, static_cast<int>(static_cast<double>(count) * std::atof(shapes) / 10000.0))
                  : count;
}

// A distance of either sign, spread over four decades.
double RandomDistance(std::mt19937& rng)
{
    const double d = LogUniform(rng, 0.01, 20.0);
    return Uniform(rng, 0, 1) < 0.5 ? d : -d;
}

// Offsets count shapes of a family, each by a random distance, every fourth one again far
// from the origin (the same result translated); the faults of the first shapes are printed
// with the seed and the shape.
void CheckFamily(const Family& f, unsigned salt)
{
    IntersectionsScope intersections;
    const unsigned seed = SeedFromEnv(34001) + salt;
    std::mt19937 rng(seed);
    const int count = CountFromEnv(f.count);
    int failures = 0, shapes = 0, slowShape = -1;
    double slowMs = 0.0;
    for (int k = 0; k < count; ++k) {
        std::string name;
        const std::vector<Shape> set = f.make(rng, &name);
        const double d = RandomDistance(rng);
        const bool farToo = k % 4 == 0;
        for (const Shape& s : set) {
            ++shapes;
            const Outcome o = CheckOffset(s, d);
            if (o.ms > slowMs) {
                slowMs = o.ms;
                slowShape = k;
            }
            std::string fault = o.fault;
            if (farToo) {
                const double t = 1e5;
                const Outcome m = CheckOffset(Translated(s, t, t), d);
                slowMs = std::max(slowMs, m.ms);
                const double scale = std::max(1.0, std::fabs(o.area));
                if (!m.fault.empty())
                    fault += "far: " + m.fault;
                if (m.loops != o.loops || std::fabs(m.area - o.area) > 1e-6 * scale
                    || (o.loops > 0
                        && (std::fabs(m.min.x - t - o.min.x) > 1e-6 * scale
                            || std::fabs(m.max.y - t - o.max.y) > 1e-6 * scale)))
                    fault += "far: loops " + std::to_string(m.loops) + " area "
                        + std::to_string(m.area) + " against " + std::to_string(o.loops) + " "
                        + std::to_string(o.area) + "; ";
            }
            if (fault.empty())
                continue;
            if (++failures <= 5)
                ADD_FAILURE() << f.name << " seed " << seed << " shape " << k << " " << name
                              << " d " << d << ": " << fault << "\n  " << Describe(s);
        }
    }
    EXPECT_EQ(failures, 0) << f.name << ": " << failures << " of " << shapes << " shapes";
    std::printf("%s: %d shapes, %d faulty, slowest offset %.1f ms (shape %d)\n", f.name, shapes,
                failures, slowMs, slowShape);
}

Shape MixedStar(std::mt19937& rng)
{
    // Mostly small stars, a few of up to 400 vertices.
    return Star(rng, 4 + static_cast<int>(LogUniform(rng, 1, 397)));
}

std::vector<Shape> One(Shape s)
{
    return std::vector<Shape>{std::move(s)};
}

}  // namespace

TEST(OffsetHostileTest, Stars)
{
    CheckFamily({"star", 300, [](std::mt19937& r, std::string*) { return One(MixedStar(r)); }}, 0);
}

TEST(OffsetHostileTest, EdgesOf1e3BetweenLongOnes)
{
    CheckFamily({"edges of 1e-3", 2500, [](std::mt19937& r, std::string*) { return One(TinyEdges(r)); }}, 1);
}

TEST(OffsetHostileTest, NearCollinearRuns)
{
    CheckFamily({"near-collinear", 1200, [](std::mt19937& r, std::string*) { return One(NearCollinear(r)); }}, 2);
}

TEST(OffsetHostileTest, SpikesAndNotches)
{
    CheckFamily({"spikes and notches", 2500, [](std::mt19937& r, std::string*) { return One(Spikes(r)); }}, 3);
}

TEST(OffsetHostileTest, NotchedSideBetweenInnerCorners)
{
    // Inwards, a side between a convex corner and a notch keeps 0.72 of its offset between
    // the next side's reach and the notch tip's arc; that side's offset was taken for
    // swallowed from seven sampled points and the ring is lost.
    IntersectionsScope intersections;
    Shape s;
    const double p[] = {53.13955077, 8.69112250,   42.24224727,  20.87239606, 42.01629434,
                        20.76643532, 42.23584718,  20.87955023,  7.20219202,  60.04103059,
                        -17.46165477, 33.95815564, -17.08848373, 33.81904189, -17.46696503,
                        33.95253985, -30.60453530, 20.05910281, -21.20878474, 10.78742213,
                        -20.68194453, 12.30380053, -21.20660065, 10.78526687, 14.48424687,
                        -24.43428682};
    for (int i = 0; i < 13; ++i) {
        s.points.emplace_back(p[2 * i], p[2 * i + 1], 0.0);
        s.bulge.push_back(0.0);
    }
    const Outcome o = CheckOffset(s, -7.5097);
    EXPECT_EQ(o.fault, "");
    EXPECT_EQ(o.loops, 1);
}

TEST(OffsetHostileTest, Combs)
{
    CheckFamily({"comb", 200, [](std::mt19937& r, std::string*) { return One(Comb(r)); }}, 4);
}

TEST(OffsetHostileTest, RoundedRectangles)
{
    CheckFamily({"rounded rectangle, arcs", 900,
                 [](std::mt19937& r, std::string*) { return One(RoundedRectangle(r, true)); }},
                5);
    CheckFamily({"rounded rectangle, polyline", 900,
                 [](std::mt19937& r, std::string*) { return One(RoundedRectangle(r, false)); }},
                6);
}

TEST(OffsetHostileTest, GlyphOutlines)
{
    Glyphs glyphs;
    ASSERT_TRUE(glyphs.Available()) << "fonts-dejavu-core is not installed";
    CheckFamily({"glyph", 1000,
                 [&](std::mt19937& r, std::string* name) { return glyphs.Random(r, name); }},
                7);
}

TEST(OffsetHostileTest, PocketRingSequences)
{
    // Inwards by a step until nothing is left: every ring checked, and the sequence ends.
    IntersectionsScope intersections;
    const unsigned seed = SeedFromEnv(34002);
    std::mt19937 rng(seed);
    const int count = CountFromEnv(20);
    int rings = 0, failures = 0;
    for (int k = 0; k < count; ++k) {
        const int kind = k % 4;
        const Shape s = kind == 0   ? Star(rng, 5 + static_cast<int>(Uniform(rng, 0, 60)))
                        : kind == 1 ? TinyEdges(rng)
                        : kind == 2 ? Spikes(rng)
                                    : RoundedRectangle(rng, true);
        const double step = Uniform(rng, 0.2, 2.0);
        OwnedTree chain;
        random_shapes::BuildChain(s, chain);
        CVector min, max;
        GetListRunBox(chain, 0, chain.GetCount(), &min, &max);
        const int bound = static_cast<int>(std::max(max.x - min.x, max.y - min.y) / step) + 2;
        int i = 1;
        for (; i <= bound; ++i) {
            const Outcome o = CheckOffset(s, -step * i);
            ++rings;
            if (!o.fault.empty() && ++failures <= 5)
                ADD_FAILURE() << "seed " << seed << " shape " << k << " ring " << i << " step "
                              << step << ": " << o.fault << "\n  " << Describe(s);
            if (o.loops == 0 && o.area < MIN_AREA)
                break;
        }
        EXPECT_LE(i, bound) << "shape " << k << " rings never end";
    }
    EXPECT_EQ(failures, 0);
    std::printf("%d shapes, %d rings\n", count, rings);
}
