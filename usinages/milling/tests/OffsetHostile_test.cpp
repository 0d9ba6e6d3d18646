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

TEST(OffsetHostileTest, FineChordedCornersInwards)
{
    // Corners of 50 chords of 0.0014: inwards each chord's offset overlaps its neighbours by
    // 0.0002 at either end, and passes the offset two chords on within the tolerance.
    IntersectionsScope intersections;
    const Shape s = RoundedRectangle(CVector(-28.379521389282033, 25.57332916882683, 0),
                                     5.66140284242912, 5.35307161905137, 0.04492846532768,
                                     50, false);
    const Outcome o = CheckOffset(s, -0.012090554382928302);
    EXPECT_EQ(o.fault, "");
    EXPECT_EQ(o.loops, 1);
}

TEST(OffsetHostileTest, ThreeCrossingsWithinTheToleranceOutwards)
{
    // Glyph 'r' of DejaVu Serif, 13.2 mm, outwards by 2.36: below the stem two rounding arcs
    // and the stem's offset cross each other within 6e-4; the gouge test keeps all three
    // sides of that little triangle, two of its corners fall on one node, and the two sides
    // left go there and back (a loop of nothing, which the chainer took for the result).
    IntersectionsScope intersections;
    const double p[] = {
        6.2891672847128071, 6.841637546699836, 6.2891672847128071,
        5.1328341782283271, 5.6082155664497249, 5.1328341782283271,
        5.5945807996612462, 5.2725905378102382, 5.5720309930495304,
        5.4018586152471659, 5.5405661466145775, 5.5206384105391075,
        5.50018626035639, 5.6289299236860675, 5.4508913342749654,
        5.7267331546880431, 5.3926813683703045, 5.8140481035450335,
        5.3255563626424074, 5.8908747702570414, 5.2492541100376506,
        5.9573442583508784, 5.1635124035024056, 6.0135876713533545,
        5.0683312430366767, 6.0596050092644695, 4.9637106286404613,
        6.095396272084229, 4.8496505603137621, 6.1209614598126274,
        4.7261510380565754, 6.1363005724496666, 4.5932120618689041,
        6.1414136099953458, 4.351850469007462, 6.129089878474991,
        4.1270079205243677, 6.0921186839139212, 3.918684416419624,
        6.03050002631214, 3.7268799566932307, 5.9442339056696474,
        3.5515945413451862, 5.8333203219864433, 3.3928281703754921,
        5.6977592752625252, 3.2505808437841472, 5.5375507654978948,
        3.127867942687836, 5.3542680350143019, 3.0240339494524942,
        5.1494843261334902, 2.939078864078124, 4.9231996388554604,
        2.8730026865647256, 4.6754139731802153, 2.8258054169122975,
        4.4061273291077523, 2.7974870551208411, 4.115339706638073,
        2.7880476011903554, 3.8030511057711762, 2.7880476011903554,
        0.68095171826308221, 4.1563751105303224, 0.68095171826308221,
        4.1563751105303224, 0, 0.5396221163594237, 0, 0.5396221163594237,
        0.68095171826308221, 1.6060182034506656, 0.68095171826308221,
        1.6060182034506656, 6.1542617556229509, 0.47538138822139703,
        6.1542617556229509, 0.47538138822139703, 6.8287894010722301,
        2.7880476011903554, 6.8287894010722301, 2.7880476011903554,
        5.6146396392635269, 2.8912260767916349, 5.8107705153747276,
        3.0025329710552775, 5.9916933823756997, 3.1219682839812819,
        6.1574082402664452, 3.249532015569649, 6.3079150890469649,
        3.3852241658203788, 6.4432139287172578, 3.5290447347334708,
        6.563304759277325, 3.6809937223089255, 6.6681875807271638,
        3.8418577497076174, 6.7602222565493992, 4.0124234380904182,
        6.838097751475904, 4.1926907874573294, 6.9018140655066809,
        4.3826597978083512, 6.9513711986417306, 4.5823304691434839,
        6.9867691508810505, 4.7917028014627245, 7.0080079222246443,
        5.0107767947660768, 7.0150875126725074, 5.0938964307650751,
        7.0141697879848222, 5.1780648949785704, 7.0114166139217629,
        5.2632821874065652, 7.0068279904833322, 5.3495483080490578,
        7.0004039176695301, 5.4368632569060491, 6.9921443954803557,
        5.5252270339775391, 6.9820494239158091, 5.6146396392635269,
        6.9701190029758893, 5.7070676256661983, 6.9564842361874106,
        5.8008066473369917, 6.9412762270771822, 5.8958567042759089,
        6.9244949756452083, 5.9922177964829491, 6.9061404818914864,
        6.0898899239581112, 6.8862127458160174, 6.1888730867013981,
        6.8647117674188012};
    Shape s;
    for (size_t i = 0; i + 1 < sizeof(p) / sizeof(p[0]); i += 2) {
        s.points.emplace_back(p[i], p[i + 1], 0.0);
        s.bulge.push_back(0.0);
    }
    const Outcome o = CheckOffset(s, 2.3577296773794383);
    EXPECT_EQ(o.fault, "");
    EXPECT_EQ(o.loops, 1);
}

TEST(OffsetHostileTest, GapsJustNarrowerThanTwiceTheDistance)
{
    // Clockwise, outwards by 0.13365 between teeth 0.26688 apart: the offsets of a gap's two
    // sides pass each other by 4e-4, fall on the same nodes and went there and back, a loop
    // of nothing in every gap.
    IntersectionsScope intersections;
    Shape s = Comb(CVector(-20.156787238104446, -16.280029153969771, 0), 0.324123840860917,
                   0.266879961149488, 4.767332406554676, 1.423965801735655);
    std::reverse(s.points.begin(), s.points.end());
    const Outcome o = CheckOffset(s, 0.13365045982759677);
    EXPECT_EQ(o.fault, "");
    EXPECT_EQ(o.loops, 1);
}

TEST(OffsetHostileTest, RoundingArcNearALaterCornerOutwards)
{
    // Glyph 'a' of DejaVu Serif, 12.05 mm, outwards by 0.2954: the rounding arc below the
    // right foot is crossed 4e-4 before its end by the chord at a corner of the bowl, and the
    // piece beyond comes 6e-4 nearer that corner than the distance. The arc's split made no
    // piece that short; kept whole, the arc gouged and went, and the loop with it.
    IntersectionsScope intersections;
    const double p[] = {
        5.8794756916511322, 3.907879738995347, 5.8794756916511322,
        0.62384827158660661, 6.8446749042945605, 0.62384827158660661,
        6.8446749042945605, 0, 4.7965692579536263,
        0, 4.7965692579536263, 0.67681652106094115,
        4.6484935738675981, 0.5117909971431257, 4.4914721409814593,
        0.36512779970974596, 4.3255049592952108, 0.23682692876080236,
        4.1505920288088536, 0.12688838429629468, 3.9667333495223853,
        0.035312166316223012, 3.7720456058989433, -0.038843382947845319,
        3.5646454824016591, -0.096519921264342903, 3.3445329790305358,
        -0.13771744863326973, 3.1117080957855721, -0.16243596505462587,
        2.8661708326667679, -0.17067547052841123, 2.466672524409232,
        -0.14854651297024482, 2.1015447246994854, -0.082159640295745545,
        1.7707874335375302, 0.028485147495086544, 1.4744006509233651,
        0.18338785040225156, 1.2123843768569902, 0.3825484684257493,
        0.9920364590437587, 0.61937539718655177, 0.82065474518902282,
        0.88727703230563026, 0.69823923529278309, 1.186253373782985,
        0.62478992935503919, 1.5163044216186163, 0.60030682737579122,
        1.8774301758125236, 0.62832114598666167, 2.2484433365749736,
        0.71236410181927234, 2.5846151599054163, 0.85243569487362358,
        2.8859456458038526, 1.0485359251497155, 3.1524347942702824,
        1.3006647926475476, 3.3840826053047053, 1.6038785940828497,
        3.5768870333912832, 1.953233626171349, 3.7268460330141764,
        2.3487298889130468, 3.8339596041733865, 2.7903673823079429,
        3.8982277468689128, 3.2781461063560364, 3.9196504611007543,
        4.7965692579536263, 3.9196504611007543, 4.7965692579536263,
        4.3492818179481345, 4.7791485892376242, 4.6211854985830527,
        4.7268865830896134, 4.8671935905860728, 4.6397832395095966,
        5.0873060939571957, 4.5178385584975729, 5.2815230086964222,
        4.3610525400535423, 5.4498443348037515, 4.1750751307881009,
        5.591799243394969, 3.960847988469681, 5.7022086167436923,
        3.7183711130982831, 5.781072454849923, 3.4476445046739066,
        5.8283907577136631, 3.1486681631965521, 5.8441635253349089,
        2.9003059267724502, 5.832392803229502, 2.6731309901380818,
        5.7970806369132779, 2.4671433532934479, 5.7382270263862392,
        2.2823430162385474, 5.6558319716483867, 2.1187299789733807,
        5.5498954726997169, 1.9772458992663808, 5.4208883584244498,
        1.8588324348859793, 5.2692814577067981, 1.7634895858321773,
        5.0950747705467645, 1.691217352104974, 4.8982682969443481,
        1.6420157337043702, 4.6788620368995497, 1.0829064336975058,
        4.6788620368995497, 1.0829064336975058, 5.9442146632308743,
        1.3074918114686844, 6.0357908812109473, 1.5292522159345647,
        6.1174796926224753, 1.7481876470951472, 6.1892810974654617,
        1.9642981049504322, 6.2511950957399058, 2.177583589500419,
        6.3032216874458076, 2.390633659608298, 6.3477150170042496,
        2.6013295852950953, 6.3823209399941474, 2.8096713665608108,
        6.4070394564155038, 3.0156590034054456, 6.4218705662683178,
        3.2192924958289981, 6.4268142695525885, 3.7146044820245536,
        6.4009186809206939, 4.1600086064931787, 6.3232319150250014,
        4.555504869234877, 6.193753971865517, 4.9010932702496461,
        6.0124848514422382, 5.1967738095374871, 5.7794245537551667,
        5.4425464870983999, 5.4992813676464651, 5.6337030140902193,
        5.1720552931161308, 5.7702433905129489, 4.7977463301641672,
        5.8521676163665868, 4.3763544787905726,
    };
    Shape s;
    for (size_t i = 0; i + 1 < sizeof(p) / sizeof(p[0]); i += 2) {
        s.points.emplace_back(p[i], p[i + 1], 0.0);
        s.bulge.push_back(0.0);
    }
    const Outcome o = CheckOffset(s, 0.29541834728669825);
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
