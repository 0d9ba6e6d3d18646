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
    // The distance of a shape (unsigned: outwards when positive); a random one when not given.
    std::function<double(std::mt19937&, const Shape&)> distance = nullptr;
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
        const double d = f.distance && !set.empty() ? f.distance(rng, set.front()) : RandomDistance(rng);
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

// A polygon from its corners, x and y in turn.
Shape PolygonShape(const double* p, size_t n)
{
    Shape s;
    for (size_t i = 0; i + 1 < n; i += 2) {
        s.points.emplace_back(p[i], p[i + 1], 0.0);
        s.bulge.push_back(0.0);
    }
    return s;
}

// The polygon offset by d: sound, with the given loops.
void ExpectPolygonOffset(const double* p, size_t n, double d, int loops)
{
    IntersectionsScope intersections;
    const Outcome o = CheckOffset(PolygonShape(p, n), d);
    EXPECT_EQ(o.fault, "");
    EXPECT_EQ(o.loops, loops);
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
    ExpectPolygonOffset(p, sizeof(p) / sizeof(p[0]), 0.29541834728669825, 1);
}

TEST(OffsetHostileTest, PinchOfTwoPassesOutwards)
{
    // Glyph 'S' of DejaVu Serif, 4.15 mm, outwards by 0.3561: the loop passes twice, there
    // and back, between two nodes 0.017 apart; closed there on its own, the sliver between
    // the passes took the place of the loop.
    const double p[] = {
        0.38472033241859893, 0.14578875754810067, 0.38472033241859893,
        0.83423566819190931, 0.61757737572459304, 0.83221082433707461,
        0.62410646407283576, 0.73749771994358082, 0.63790846096089282,
        0.65005752408990114, 0.65898336638876454, 0.56989023677603634,
        0.6873311803564508, 0.49699585800198604, 0.7229519028639515,
        0.43137438776775022, 0.76584553391126697, 0.37302582607332901,
        0.81601207349839677, 0.3219501729187223, 0.87440195853679437,
        0.27843669171176372, 0.94080857230657811, 0.24161759222895254,
        1.0152319148077484, 0.21149287447028886, 1.0976719860403055,
        0.1880625384357727, 1.1881287860042491, 0.17132658412540402,
        1.2866023146995789, 0.16128501153918279, 1.3930925721262952,
        0.15793782067710904, 1.4925578610770547, 0.16083045475544439,
        1.5849981815518563, 0.16950835699045039, 1.6704135335507009,
        0.18397152738212699, 1.7488039170735883, 0.20421996593047431,
        1.8201693321205186, 0.23025367263549235, 1.8845097786914915,
        0.26207264749718095, 1.9418252567865073, 0.29967689051554025,
        1.9923223831254471, 0.34339698844237998, 2.0350507207968573,
        0.39240647439817566, 2.0700102698007381, 0.44670534838292741,
        2.0972010301370907, 0.50629361039663523, 2.1166230018059133,
        0.57117126043929911, 2.1282761848072074, 0.64133829851091895,
        2.1321605791409719, 0.71679472461149485, 2.1298051485343277,
        0.77720945350472725, 2.1227388567143937, 0.83349184800033738,
        2.1109617036811712, 0.88564190809832555, 2.0944736894346603,
        0.93365963379869221, 2.0732748139748596, 0.97754502510143682,
        2.0473650773017709, 1.0172980820065596, 2.0167444794153924,
        1.0529188045140603, 1.9791402363970334, 1.0863493897908216,
        1.9311225106966665, 1.1195320350037254, 1.8726913023142928,
        1.152466740152772, 1.8038466112499121, 1.1851535052379609,
        1.7245884375035241, 1.217592330259293, 1.6349167810751286,
        1.2497832152167676, 1.5348316419647263, 1.2817261601103849,
        1.1359374025622844, 1.401191947545634, 1.017339405350536,
        1.4401185375712324, 0.90915489082079448, 1.4816898216113086,
        0.8113838589730602, 1.5259057996658629, 0.72402630980733329,
        1.5727664717348953, 0.64708224332361353, 1.6222718378184058,
        0.58055165952190091, 1.6744218979163943, 0.52443455840219544,
        1.7292166520288605, 0.47769785636509182, 1.788309033914854,
        0.43815141617985021, 1.8533519773334226, 0.40579523784647059,
        1.9243454822845665, 0.38062932136495331, 2.0012895487682862,
        0.36265366673529803, 2.0841841767845821, 0.35186827395750486,
        2.1730293663334526, 0.34827314303157381, 2.2678251174148989,
        0.3538517944683634, 2.3742327281536633, 0.37058774877873213,
        2.4736153704164696, 0.39848100596267982, 2.5659730442033188,
        0.43753156602020687, 2.6513057495142114, 0.48773942895131295,
        2.7296134863491464, 0.54910459475599815, 2.8008962547081246,
        0.62162706343426255, 2.8651540545911449, 0.70423242804272446,
        2.9215604191186841, 0.79584628163800186, 2.9692888814112166,
        0.89646862422009499, 3.0083394414687428, 1.0060994557890042,
        3.0387120992912644, 1.1247387763447287, 3.0604068548787793,
        1.2523865858872694, 3.0734237082312883, 1.3890428844166256,
        3.0777626593487915, 1.4500361401255253, 3.0768122224373391,
        1.5126823295934728, 3.0739609117029794, 1.5769814528204695,
        3.0692087271457136, 1.6429335098065152, 3.0625556687655431,
        1.7105385005516096, 3.0540017365624657, 1.7797964250557525,
        3.0435469305364822, 1.8507072833189444, 3.0311912506875927,
        1.9231057819652804, 3.017595870519417, 1.9968266276188549,
        3.0022649099042393, 2.0718698202796682, 2.9851983688420605,
        2.1482353599477211, 2.9663962473328813, 2.225923246623013,
        2.9458585453767006, 2.3049334803055435, 2.9235852629735186,
        2.3852660609953134, 2.8995764001233351, 2.3852660609953134,
        2.2556760542858907, 2.1564587053989888, 2.2556760542858907,
        2.1436484687663615, 2.3434468368913803, 2.1248876706011575,
        2.4239447109570542, 2.1001763109033784, 2.4971696764829141,
        2.0695143896730244, 2.56312173346896, 2.0329019069100944,
        2.621800881915191, 1.9903388626145886, 2.6732071218216076,
        1.9418252567865073, 2.7173404531882093, 1.8870718260180173,
        2.7554818996782595, 1.8246322532699504, 2.7877554313236868,
        1.7545065385423064, 2.8141610481244905, 1.6766946818350861,
        2.8346987500806713, 1.5911966831482891, 2.8493685371922295,
        1.4980125424819153, 2.8581704094591642, 1.3971422598359646,
        2.8611043668814755, 1.3088342737587846, 2.8584183495230215,
        1.2267247892780375, 2.8503602974476583, 1.150813806393723,
        2.8369302106553871, 1.0811013251058417, 2.8181280891462075,
        1.0175873454143931, 2.79395393292012, 0.9602718673193773,
        2.7644077419771227, 0.90915489082079437, 2.7294895163172179,
        0.865104206142145, 2.6900257228199291, 0.82783054987559535,
        2.6456857747334457, 0.79733392202114572, 2.5964696720577689,
        0.77361432257879603, 2.5423774147928984, 0.75667175154854627,
        2.483409002938834, 0.74650620893039632, 2.4195644364955755,
        0.74311769472434641, 2.3508437154631232, 0.74567974205087206,
        2.2908422200096537, 0.75336588403044868, 2.2346424722019953,
        0.7661761206630765, 2.1822444720401495, 0.78411045194875562,
        2.1336482195241158, 0.80716887788748592, 2.0888537146538946,
        0.83535139847926732, 2.047860957429485, 0.86865801372409979,
        2.010669947850888, 0.91027062110815238, 1.9754211354391735,
        0.96337111811759379, 1.940254969715411, 1.0279595047524239,
        1.9051714506796009, 1.1040357810126431, 1.8701705783317437,
        1.1915999468982512, 1.8352523526718385, 1.2906520024092483,
        1.8004167736998862, 1.401191947545634, 1.7656638414158858,
        1.7757880606900593, 1.6542974293999755, 1.8883941730252565,
        1.6176022999490933, 1.9913306228700178, 1.5780971831078274,
        2.0845974102243439, 1.5357820788761791, 2.1681945350882352,
        1.4906569872541484, 2.2421219974616911, 1.4427219082417342,
        2.3063797973447118, 1.3919768418389373, 2.3609679347372969,
        1.3384217880457574, 2.4077046367744011, 1.2813542500145991,
        2.4472510769596423, 1.218914677266532, 2.4796072552930215,
        1.1511030698015565, 2.5047731717745387, 1.0779194276196726,
        2.522748826404194, 0.99936375072088035, 2.5335342191819876,
        0.91543603910517968, 2.5371293501079184, 0.82613629277257039,
        2.5313854052952247, 0.70501757157827261, 2.5141535708571405,
        0.59274204599488545, 2.4854338467936681, 0.48930971602240919,
        2.4452262331048074, 0.39472058166084401, 2.3935307297905575,
        0.3089746429101895, 2.3303473368509184, 0.23207189977044596,
        2.2556760542858907, 0.16401235224161323, 2.1696408521274031,
        0.10491997035562009, 2.0723657004073832, 0.054918724144395061,
        1.9638505991258317, 0.014008613607938243, 1.8440955482827492,
        -0.017810361253750382, 1.7131005478781351, -0.04053820044067085,
        1.5708655979119894, -0.054174903952823115, 1.4173906983843119,
        -0.058720471790207208, 1.3460252833373818, -0.057687388190801742,
        1.2742466348506893, -0.054588137392585306, 1.2020547529242345,
        -0.049422719395557924, 1.1294496375580179, -0.042191134199719607,
        1.0564312887520391, -0.032893381805070329, 0.98299970650629775,
        -0.021529462211610107, 0.90915489082079437, -0.0080993754193389254,
        0.83547536851119597, 0.0074382019157194206, 0.76138261276183528,
        0.025124593137541153, 0.68687662357271229, 0.044959798246126281,
        0.61195740094382733, 0.066943817241474787, 0.53662494487518009,
        0.091076650123586705, 0.46087925536677055, 0.11735829689246198,
    };
    ExpectPolygonOffset(p, sizeof(p) / sizeof(p[0]), 0.35607070923086276, 1);
}

TEST(OffsetHostileTest, NeckNarrowerThanTwiceTheDistanceByAHairInwards)
{
    // Glyph '3' of DejaVu Serif, 25.7 mm, inwards by 0.5335: where the middle stroke meets
    // the upper bowl, a corner comes 1.4e-5 nearer the side across than twice the distance,
    // so the middle stroke's loop is parted from the bowl's. The library joins them with its
    // arcs of 1e-4 and parts them with finer ones.
    const double p[] = {
        2.4987735865035496, 17.956011199497869, 3.2254897740356747,
        18.215776920959136, 3.9365101475822253, 18.442581433050695,
        4.6318347071432004, 18.63642473577255, 5.3114634527186002,
        18.797306829124693, 5.9785355471055404, 18.923658131708571,
        6.6236335019126749, 19.013909062125627, 7.2467573171400055,
        19.068059620375863, 7.8479069927875305, 19.086109806459273,
        9.1475203907931455, 19.01155469002779, 10.29645397453724,
        18.787889340733347, 11.294707744019814, 18.415113758575938,
        12.142281699240867, 17.893227943555569, 12.817986491319875,
        17.244990825951316, 13.300632771376307, 16.480604684853812,
        13.590220539410165, 15.600069520263052, 13.686749795421452,
        14.603385332179036, 13.620042585982757, 13.790342167726248,
        13.419920957666676, 13.046360584809989, 13.086384910473207,
        12.371440583430264, 12.619434444402348, 11.765582163587066,
        12.030056629244005, 11.246050720664531, 11.329238534788079,
        10.817554998858331, 10.516980161034569, 10.480094998168468,
        9.5932815079834768, 10.23367071859494, 10.683355789281665,
        10.0060814158041, 11.643154814499578, 9.6497864383315477,
        12.472678583637222, 9.1647857861772781, 13.17192709669459,
        8.5510794593412935, 13.732267655979619, 7.829072016004841,
        14.132510912611783, 7.0066113631607072, 14.372656866591083,
        6.0836975008088938, 14.452705517917515, 5.0603304289493991,
        14.342050029319209, 3.8242850775853632, 14.010083563524299,
        2.7404891218814056, 13.456806120532779, 1.8089425618375254,
        12.682217700344649, 1.0296453974537239, 11.70593807044188,
        0.41986302411413279, 10.535030347117981, -0.015695813985575069,
        9.1694945303729511, -0.27703111684539977, 7.609330620206789,
        -0.36414288446534138, 6.878690479178271, -0.34452311698337257,
        6.1558982451425388, -0.28566381453746609, 5.4409539180995949,
        -0.18756497712762199, 4.7338574980494386, -0.050226604753840193,
        4.0377481477891841, 0.127136093283158, 3.3432083789274878,
        0.34530790768265129, 2.6502381914643491, 0.60428883844463988,
        1.9588375853997675, 0.90407888556912352, 1.9588375853997675,
        4.5455077302225373, 3.365182518507293, 4.5455077302225373,
        3.4883946582940575, 3.696364193602927, 3.7324645657697495,
        2.9570913548823414, 4.0973922409343695, 2.3276892140607814,
        4.5831776837879179, 1.808157771138247, 5.1851121501347208,
        1.4016361889118532, 5.8984868957791079, 1.1112636301787142,
        6.7233019207210756, 0.93704009493883111, 7.6595572249606292,
        0.87896558319220341, 8.5691296454247041, 0.94802716472873361,
        9.3766792749825409, 1.1552119093383244, 10.08220611363414,
        1.5005198170209759, 10.6857101613795, 1.9839508877766876,
        11.174634767030163, 2.5937332611162782, 11.523866628209209,
        3.3055384253621076, 11.733405744916634, 4.1193663805141743,
        11.803252117152445, 5.035217126572479, 11.731836163518079,
        6.0727104310189901, 11.517588302614978, 6.9752197351895564,
        11.160508534443146, 7.742745039084177, 10.660596859002581,
        8.3752863427028519, 10.022562020488955, 8.8751980181434167,
        9.2511127630979413, 9.232277786315251, 8.3462490868295376,
        9.4465256472183512, 7.3079709916837476, 9.5179416008527173,
        6.1150891287800437, 9.5179416008527173, 6.1150891287800437,
        10.798720022075642, 6.7429216882030456, 10.798720022075642,
        7.7725670856567692, 10.855224952423711, 8.6640893200374336,
        11.024739743467922, 9.4174883913450369, 11.307264395208273,
        10.032764299579579, 11.702798907644764, 10.516195370335291,
        12.218406397070906, 10.861503278017942, 12.848593328591743,
        11.068688022627532, 13.59335970220728, 11.137749604164062,
        14.452705517917515, 11.081244673815991, 15.226509147406366,
        10.91172988277178, 15.902998730184652, 10.629205231031431,
        16.482174266252372, 10.23367071859494, 16.964035755609526,
        9.7321894617558158, 17.348583198256115, 9.1318245768075705,
        17.623259943003678, 8.4325760637502007, 17.788065989852214,
        7.6344439225837091, 17.843001338801727, 6.83395740931938,
        17.792774734047885, 6.1276457799685033, 17.642094919786366,
        5.5155090345310764, 17.390961896017163, 4.9975471730070993,
        17.039375662740284, 4.5808233116900814, 16.588905801354279,
        4.2598439156850709, 16.04112189325771, 4.0346089849920688,
        15.396023938450575, 3.9051185196110749, 14.653611936932876,
        2.4987735865035496, 14.653611936932876,
    };
    ExpectPolygonOffset(p, sizeof(p) / sizeof(p[0]), -0.53348828302875251, 3);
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

namespace {

// A rectangle of random size and place whose corners are arcs of 1e-5 to 4e-4.
Shape TinyCornerArcs(std::mt19937& rng)
{
    const double r = LogUniform(rng, 1e-5, 4e-4);
    const CVector o(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    return MaybeReversed(rng, RoundedRectangle(o, LogUniform(rng, 0.5, 40), LogUniform(rng, 0.5, 40), r, 1, true));
}

// A ring open by a gap of 1e-3 to 2 (a C), or a circle with a slot to its outside (a keyhole).
Shape CAndKeyhole(std::mt19937& rng)
{
    const CVector o(0, 0, 0);
    const double ro = LogUniform(rng, 1, 30);
    const double gap = std::min(0.5 * ro, LogUniform(rng, 1e-3, 2.0));
    Shape s;
    if (Uniform(rng, 0, 1) < 0.5) {
        const double ri = ro * Uniform(rng, 0.3, 0.8);
        const double ao = std::asin(0.5 * gap / ro), ai = std::asin(0.5 * gap / ri);
        const double ho = 0.5 * (M_PI - ao), hi = 0.5 * (M_PI - ai);
        s.points = {PolarAt(o, ro, ao), PolarAt(o, ro, M_PI), PolarAt(o, ro, -ao),
                    PolarAt(o, ri, -ai), PolarAt(o, ri, M_PI), PolarAt(o, ri, ai)};
        s.bulge = {-ro * (1 - std::cos(ho)), -ro * (1 - std::cos(ho)), 0.0,
                   ri * (1 - std::cos(hi)), ri * (1 - std::cos(hi)), 0.0};
    } else {
        // The circle from the slot's top round to its bottom, then the slot out and back.
        const double a = std::asin(0.5 * gap / ro), len = LogUniform(rng, 0.1, 2 * ro);
        const double h = 0.5 * (M_PI - a);
        s.points = {PolarAt(o, ro, a), PolarAt(o, ro, M_PI), PolarAt(o, ro, -a),
                    CVector(ro * std::cos(a) + len, -0.5 * gap, 0),
                    CVector(ro * std::cos(a) + len, 0.5 * gap, 0)};
        s.bulge = {-ro * (1 - std::cos(h)), -ro * (1 - std::cos(h)), 0.0, 0.0, 0.0};
    }
    return MaybeReversed(rng, Translated(s, Uniform(rng, -50, 50), Uniform(rng, -50, 50)));
}

// A rectangle with steps of 1e-4 to 3e-4 along its top, at x = 1e5.
Shape TinyStepsFar(std::mt19937& rng)
{
    const double x = 1e5, w = LogUniform(rng, 1, 40), h = LogUniform(rng, 1, 20);
    const int steps = 1 + static_cast<int>(Uniform(rng, 0, 6));
    std::vector<CVector> p = {CVector(x, 0, 0), CVector(x + w, 0, 0), CVector(x + w, h, 0)};
    double y = h;
    for (int i = 1; i <= steps; ++i) {
        const double at = x + w * (1.0 - static_cast<double>(i) / (steps + 1));
        p.emplace_back(at, y, 0);
        y += LogUniform(rng, 1e-4, 3e-4) * (Uniform(rng, 0, 1) < 0.5 ? 1 : -1);
        p.emplace_back(at, y, 0);
    }
    p.emplace_back(x, y, 0);
    return MaybeReversed(rng, Polygon(p));
}

// A counter-clockwise rectangle with a slit of width w cut into it from its top side, the slit
// depth deep, its left wall at x from the rectangle's left.
Shape Slit(const CVector& o, double wx, double wy, double x, double w, double depth)
{
    return Polygon({o, o + CVector(wx, 0, 0), o + CVector(wx, wy, 0), o + CVector(x + w, wy, 0),
                    o + CVector(x + w, wy - depth, 0), o + CVector(x, wy - depth, 0), o + CVector(x, wy, 0),
                    o + CVector(0, wy, 0)});
}

// A rectangle of random size whose top side is an arc of radius 1e3 to 1e5, bulging out or in.
Shape LargeRadiusSide(std::mt19937& rng)
{
    const double w = LogUniform(rng, 5, 100), h = LogUniform(rng, 2, 50), R = LogUniform(rng, 1e3, 1e5);
    const CVector o(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    Shape s = Polygon({o, o + CVector(w, 0, 0), o + CVector(w, h, 0), o + CVector(0, h, 0)});
    // The bulge is the sagitta, to the left of the side's travel (from right to left: up).
    s.bulge[2] = (Uniform(rng, 0, 1) < 0.5 ? 1.0 : -1.0) * (R - std::sqrt(R * R - 0.25 * w * w));
    return MaybeReversed(rng, s);
}

// A rectangle with a half-circle notch of random radius in its top side.
Shape ConcaveNotch(std::mt19937& rng, double* radius)
{
    const double w = LogUniform(rng, 5, 100), h = LogUniform(rng, 5, 50);
    const double r = std::min(0.4 * w, 0.8 * h) * Uniform(rng, 0.05, 1.0);
    const double x = Uniform(rng, r + 0.05 * w, w - r - 0.05 * w);
    const CVector o(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    Shape s = Polygon({o, o + CVector(w, 0, 0), o + CVector(w, h, 0), o + CVector(x + r, h, 0),
                       o + CVector(x - r, h, 0), o + CVector(0, h, 0)});
    s.bulge[3] = r;  // from (x + r, h) to (x - r, h), its middle at (x, h - r): into the part
    *radius = r;
    return MaybeReversed(rng, s);
}

// A circle of arcs, one of them 1e-7 to 4e-4 long.
Shape MicroArcCircle(std::mt19937& rng)
{
    const double r = LogUniform(rng, 0.1, 30), t = LogUniform(rng, 1e-7, 4e-4) / r, at = Uniform(rng, -M_PI, M_PI);
    const CVector c(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    const std::vector<double> angles = {at, at + t, at + t + Uniform(rng, 1.0, 2.5), at + t + Uniform(rng, 3.0, 5.0)};
    Shape s;
    for (size_t i = 0; i < angles.size(); ++i) {
        const double a0 = angles[i], a1 = i + 1 < angles.size() ? angles[i + 1] : angles[0] + 2 * M_PI;
        s.points.push_back(PolarAt(c, r, a0));
        s.bulge.push_back(-r * (1.0 - std::cos(0.5 * (a1 - a0))));
    }
    return MaybeReversed(rng, s);
}

}  // namespace

TEST(OffsetHostileTest, CirclesHoldingAMicroArc)
{
    CheckFamily({"circle with a micro-arc", 400, [](std::mt19937& r, std::string*) { return One(MicroArcCircle(r)); }}, 15);
}

TEST(OffsetHostileTest, SidesOfLargeRadius)
{
    CheckFamily({"arc side of radius 1e3 to 1e5", 300, [](std::mt19937& r, std::string*) { return One(LargeRadiusSide(r)); }},
                13);
}

TEST(OffsetHostileTest, OutwardsByAConcaveArcsRadius)
{
    // Half of them offset outwards by the notch's radius to within 1e-3 of it (the notch
    // closes to a point), the rest by a random distance.
    IntersectionsScope intersections;
    const unsigned seed = SeedFromEnv(34014);
    std::mt19937 rng(seed);
    const int count = CountFromEnv(300);
    int failures = 0;
    for (int k = 0; k < count; ++k) {
        double r = 0.0;
        const Shape s = ConcaveNotch(rng, &r);
        const double d = k % 2 ? r * Uniform(rng, 0.999, 1.001) : RandomDistance(rng);
        const Outcome got = CheckOffset(s, d);
        if (!got.fault.empty() && ++failures <= 5)
            ADD_FAILURE() << "seed " << seed << " shape " << k << " notch radius " << r << " d " << d << ": "
                          << got.fault << "\n  " << Describe(s);
    }
    EXPECT_EQ(failures, 0) << "of " << count;
}

TEST(OffsetHostileTest, SlitsNarrowerThanTheTolerance)
{
    // Slits of 1e-7 to 2e-4 into rectangles, offset either way: inwards the loop keeps its
    // notch round the slit (the whole contour was lost in 192 of 300: the slit's bottom,
    // shorter than the tolerance, is taken into a wall, the chain folds back on itself there,
    // and the joint across the fold went through its tip), outwards the slit is gone. The
    // library, which rounds to 1e-6, is given the slit at least 4e-6 wide.
    IntersectionsScope intersections;
    const unsigned seed = SeedFromEnv(34012);
    std::mt19937 rng(seed);
    const int count = CountFromEnv(300);
    int failures = 0;
    for (int k = 0; k < count; ++k) {
        const double wx = LogUniform(rng, 2, 60), wy = LogUniform(rng, 2, 60);
        const double w = LogUniform(rng, 1e-7, 2e-4);
        const double x = wx * Uniform(rng, 0.2, 0.8), depth = wy * Uniform(rng, 0.1, 0.9);
        const CVector o(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
        // Inwards two times in three.
        const double d = LogUniform(rng, 0.01, 0.2 * std::min(wx, wy)) * (k % 3 == 0 ? 1.0 : -1.0);
        Shape s = Slit(o, wx, wy, x, w, depth), ref = Slit(o, wx, wy, x, std::max(w, 4e-6), depth);
        if (Uniform(rng, 0, 1) < 0.5) {
            std::reverse(s.points.begin(), s.points.end());
            std::reverse(ref.points.begin(), ref.points.end());
        }
        // One loop, or two where the slit's notch parts the neck below it (as the library's).
        const Outcome got = CheckOffset(s, d, &ref);
        if ((!got.fault.empty() || got.loops < 1) && ++failures <= 5)
            ADD_FAILURE() << "seed " << seed << " shape " << k << " " << wx << " x " << wy << " slit " << w
                          << " deep " << depth << " d " << d << ": loops " << got.loops << " " << got.fault;
    }
    EXPECT_EQ(failures, 0) << "of " << count;
}

TEST(OffsetHostileTest, TinyCornerArcs)
{
    CheckFamily({"tiny corner arcs", 400, [](std::mt19937& r, std::string*) { return One(TinyCornerArcs(r)); }}, 8);
}

TEST(OffsetHostileTest, CShapesAndKeyholes)
{
    CheckFamily({"C and keyhole", 100, [](std::mt19937& r, std::string*) { return One(CAndKeyhole(r)); }}, 10);
}

TEST(OffsetHostileTest, TinyStepsFarFromTheOrigin)
{
    CheckFamily({"tiny steps at 1e5", 300, [](std::mt19937& r, std::string*) { return One(TinyStepsFar(r)); }}, 11);
}

namespace {

// A polygon whose every corner is cut by a chamfer of 1e-5 to 1e-2 (each its own), far from
// the origin (1e3 to 1e6).
Shape TinyChamfersFar(std::mt19937& rng)
{
    Shape base = Uniform(rng, 0, 1) < 0.5 ? Star(rng, 5 + static_cast<int>(Uniform(rng, 0, 12)))
                                          : Polygon({CVector(0, 0, 0), CVector(LogUniform(rng, 1, 60), 0, 0),
                                                     CVector(LogUniform(rng, 1, 60), LogUniform(rng, 1, 60), 0),
                                                     CVector(0, LogUniform(rng, 1, 60), 0)});
    const size_t n = base.points.size();
    std::vector<CVector> p;
    for (size_t i = 0; i < n; ++i) {
        const CVector a = base.points[(i + n - 1) % n], b = base.points[i], c = base.points[(i + 1) % n];
        const double cut = LogUniform(rng, 1e-5, 1e-2);
        CVector u = a - b, v = c - b;
        u.SetLength(std::min(cut, 0.25 * (a - b).Length()));
        v.SetLength(std::min(cut, 0.25 * (c - b).Length()));
        p.push_back(b + u);
        p.push_back(b + v);
    }
    const double far = LogUniform(rng, 1e3, 1e6);
    return MaybeReversed(rng, Translated(Polygon(p), far * (Uniform(rng, 0, 1) < 0.5 ? 1 : -1),
                                         far * (Uniform(rng, 0, 1) < 0.5 ? 1 : -1)));
}

// A circle of 3 to 8 arcs, one of them 1e-8 to 5e-4 long, near the origin or at 1e5.
Shape ArcsCircleWithAMicroArc(std::mt19937& rng)
{
    const double r = LogUniform(rng, 0.1, 30), at = Uniform(rng, -M_PI, M_PI);
    const double t = LogUniform(rng, 1e-8, 5e-4) / r;
    const int n = 3 + static_cast<int>(Uniform(rng, 0, 6));
    const CVector c = Uniform(rng, 0, 1) < 0.5 ? CVector(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0)
                                               : CVector(1e5 + Uniform(rng, -50, 50), -1e5, 0);
    std::vector<double> angles = {at, at + t};
    for (int i = 2; i < n; ++i)
        angles.push_back(at + t + (2 * M_PI - t) * (i - 1 + Uniform(rng, -0.3, 0.3)) / (n - 1));
    Shape s;
    for (size_t i = 0; i < angles.size(); ++i) {
        const double a0 = angles[i], a1 = i + 1 < angles.size() ? angles[i + 1] : angles[0] + 2 * M_PI;
        s.points.push_back(PolarAt(c, r, a0));
        s.bulge.push_back(-r * (1.0 - std::cos(0.5 * (a1 - a0))));
    }
    return MaybeReversed(rng, s);
}

// An L of random size whose inner corner is rounded by an arc of radius r (concave seen
// from outside).
Shape InnerFilletL(std::mt19937& rng, double* radius)
{
    const double w = LogUniform(rng, 4, 80), h = LogUniform(rng, 4, 80);
    const double tx = w * Uniform(rng, 0.2, 0.7), ty = h * Uniform(rng, 0.2, 0.7);
    const double r = std::min(w - tx, h - ty) * LogUniform(rng, 0.01, 0.9);
    const CVector o(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    // Counter-clockwise: along the bottom, up the right, left along the top of the foot to
    // the fillet, the fillet up into the leg, up the leg's side, along its top, down.
    Shape s = Polygon({o, o + CVector(w, 0, 0), o + CVector(w, ty, 0), o + CVector(tx + r, ty, 0),
                       o + CVector(tx, ty + r, 0), o + CVector(tx, h, 0), o + CVector(0, h, 0)});
    // The quarter arc from (tx + r, ty) to (tx, ty + r) about (tx + r, ty + r): its middle lies
    // to the right of the chord's travel.
    s.bulge[3] = -r * (1.0 - std::cos(M_PI / 4));
    *radius = r;
    return MaybeReversed(rng, s);
}

// A shape that an inward offset of exactly the returned distance collapses to a line or a
// point: a rectangle by half its width, a circle by its radius, a slot (two half circles
// and two sides) by its half width, a regular polygon by its inner radius; turned by any
// angle about its first point.
Shape Collapsing(std::mt19937& rng, double* distance)
{
    const CVector o(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
    const double w = LogUniform(rng, 0.002, 40), l = w * LogUniform(rng, 1.0, 20);
    Shape s;
    const int kind = static_cast<int>(Uniform(rng, 0, 4));
    const double turn = Uniform(rng, -M_PI, M_PI);
    if (kind == 3) {
        const int n = 3 + static_cast<int>(Uniform(rng, 0, 10));
        std::vector<CVector> corners;
        const double outer = 0.5 * w / std::cos(M_PI / n);
        for (int i = 0; i < n; ++i)
            corners.push_back(PolarAt(o, outer, turn + 2 * M_PI * i / n));
        *distance = -0.5 * w;
        return MaybeReversed(rng, Polygon(corners));
    }
    switch (kind) {
    case 0:
        s = Polygon({o, o + CVector(l, 0, 0), o + CVector(l, w, 0), o + CVector(0, w, 0)});
        break;
    case 1:
        s.points = {o + CVector(0.5 * w, 0, 0), o - CVector(0.5 * w, 0, 0)};
        s.bulge = {0.5 * w, 0.5 * w};
        break;
    default:
        s.points = {o, o + CVector(l, 0, 0), o + CVector(l, w, 0), o + CVector(0, w, 0)};
        s.bulge = {0.0, 0.5 * w, 0.0, 0.5 * w};
        break;
    }
    const double c = std::cos(turn), sn = std::sin(turn);
    for (CVector& p : s.points) {
        const CVector v = p - o;
        p = o + CVector(c * v.x - sn * v.y, sn * v.x + c * v.y, 0);
    }
    *distance = -0.5 * w;
    return MaybeReversed(rng, s);
}

}  // namespace

TEST(OffsetHostileTest, AtTheToleranceDistance)
{
    // Every family offset by exactly the tolerance either way.
    Glyphs glyphs;
    auto at = [](std::mt19937& r, const Shape&) { return Uniform(r, 0, 1) < 0.5 ? 0.0005 : -0.0005; };
    CheckFamily({"star at 0.0005", 200, [](std::mt19937& r, std::string*) { return One(MixedStar(r)); }, at}, 20);
    CheckFamily({"1e-3 edges at 0.0005", 300, [](std::mt19937& r, std::string*) { return One(TinyEdges(r)); }, at}, 21);
    CheckFamily({"near-collinear at 0.0005", 200, [](std::mt19937& r, std::string*) { return One(NearCollinear(r)); }, at},
                22);
    CheckFamily({"spikes at 0.0005", 300, [](std::mt19937& r, std::string*) { return One(Spikes(r)); }, at}, 23);
    CheckFamily({"rounded at 0.0005", 300,
                 [](std::mt19937& r, std::string*) { return One(RoundedRectangle(r, Uniform(r, 0, 1) < 0.5)); }, at},
                24);
    CheckFamily({"tiny corner arcs at 0.0005", 200, [](std::mt19937& r, std::string*) { return One(TinyCornerArcs(r)); },
                 at},
                25);
    CheckFamily({"micro-arc circle at 0.0005", 200,
                 [](std::mt19937& r, std::string*) { return One(ArcsCircleWithAMicroArc(r)); }, at},
                26);
    CheckFamily({"combs at 0.0005", 100, [](std::mt19937& r, std::string*) { return One(Comb(r)); }, at}, 33);
    CheckFamily({"C and keyhole at 0.0005", 200, [](std::mt19937& r, std::string*) { return One(CAndKeyhole(r)); }, at},
                34);
    CheckFamily({"tiny steps far at 0.0005", 200, [](std::mt19937& r, std::string*) { return One(TinyStepsFar(r)); }, at},
                35);
    CheckFamily({"tiny chamfers far at 0.0005", 300,
                 [](std::mt19937& r, std::string*) { return One(TinyChamfersFar(r)); }, at},
                36);
    CheckFamily({"notches at 0.0005", 200,
                 [](std::mt19937& r, std::string*) {
                     double radius = 0.0;
                     return One(ConcaveNotch(r, &radius));
                 },
                 at},
                37);
    if (glyphs.Available())
        CheckFamily({"glyph at 0.0005", 300, [&](std::mt19937& r, std::string* name) { return glyphs.Random(r, name); },
                     at},
                    27);
}

TEST(OffsetHostileTest, CirclesOfArcsOneOfThemMicro)
{
    CheckFamily({"circle of arcs with a micro-arc", 600,
                 [](std::mt19937& r, std::string*) { return One(ArcsCircleWithAMicroArc(r)); }},
                28);
}

TEST(OffsetHostileTest, TinyChamfersFarFromTheOrigin)
{
    CheckFamily({"tiny chamfers far", 400, [](std::mt19937& r, std::string*) { return One(TinyChamfersFar(r)); }}, 29);
}

TEST(OffsetHostileTest, OutwardsByExactlyAConcaveRadius)
{
    // Notches and inner fillets offset outwards by their radius exactly: the concave arc's
    // offset closes to a point.
    double r = 0.0;
    CheckFamily({"notch by its radius", 300,
                 [&](std::mt19937& g, std::string*) { return One(ConcaveNotch(g, &r)); },
                 [&](std::mt19937&, const Shape&) { return r; }},
                30);
    CheckFamily({"inner fillet by its radius", 300,
                 [&](std::mt19937& g, std::string*) { return One(InnerFilletL(g, &r)); },
                 [&](std::mt19937&, const Shape&) { return r; }},
                31);
}

TEST(OffsetHostileTest, AtTheCollapseDistance)
{
    // Rectangles, circles and slots offset inwards by exactly half their width, by a hair
    // less (what is left is narrower than the tolerance) and by a hair more: nothing is left,
    // no remnant loop of (nearly) no area along the middle line (CheckOffset finds those).
    double d = 0.0;
    CheckFamily({"collapsing", 150, [&](std::mt19937& g, std::string*) { return One(Collapsing(g, &d)); },
                 [&](std::mt19937&, const Shape&) { return d; }},
                32);
    IntersectionsScope intersections;
    struct Near {
        const char* name;
        unsigned seed;
        double (*distance)(std::mt19937&, double half);
    };
    const Near nears[] = {
        {"beyond the collapse", 34041,
         [](std::mt19937& r, double half) { return half - LogUniform(r, 0.001, 0.1) * std::fabs(half); }},
        {"short of the collapse by less than the tolerance", 34042,
         [](std::mt19937& r, double half) { return std::min(0.0, half + LogUniform(r, 1e-9, 0.4 * GOUGE_TOL)); }},
    };
    for (const Near& n : nears) {
        std::mt19937 rng(SeedFromEnv(n.seed));
        int failures = 0;
        const int count = CountFromEnv(150);
        for (int k = 0; k < count; ++k) {
            double half = 0.0;
            const Shape s = Collapsing(rng, &half);
            const double d = n.distance(rng, half);
            const bool far = k % 2 == 1;
            const Outcome o = CheckOffset(far ? Translated(s, 1e5, -1e5) : s, d);
            if ((!o.fault.empty() || o.loops != 0 || std::fabs(o.area) > 1e-9) && ++failures <= 5)
                ADD_FAILURE() << n.name << ": shape " << k << (far ? " far" : "") << " d " << d << ", collapse at "
                              << half << ": " << o.loops << " loops of area " << o.area << " " << o.fault << "\n  "
                              << Describe(s);
        }
        EXPECT_EQ(failures, 0) << n.name << ": of " << count;
    }
}

TEST(OffsetHostileTest, CirclesOfThreePointArcsOneOfThemMicro)
{
    // Circles of 3 to 8 arcs, each made by the three-point constructor as a caller would, one
    // of them 1e-8 to 5e-4 long (too short for its points: an arc of length 0 at its start),
    // near the origin and at 1e5, offset either way (a fifth by the tolerance): the offset is
    // the circle of radius r + d, every point of it within the tolerance (a closed form), one
    // loop while r + d > 0.001, none while r + d < -0.001. Points of a piece left on the
    // source (0.0006 nearer than the distance) and loops lost outwards were found here.
    IntersectionsScope intersections;
    const unsigned seed = SeedFromEnv(34040);
    std::mt19937 rng(seed);
    const int count = CountFromEnv(2000);
    int failures = 0;
    for (int k = 0; k < count; ++k) {
        const double r = LogUniform(rng, 0.1, 30), at = Uniform(rng, -M_PI, M_PI);
        const double t = LogUniform(rng, 1e-8, 5e-4) / r;
        const int n = 3 + static_cast<int>(Uniform(rng, 0, 6));
        const CVector c = Uniform(rng, 0, 1) < 0.5 ? CVector(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0)
                                                   : CVector(1e5 + Uniform(rng, -50, 50), -1e5, 0);
        std::vector<double> angles = {at, at + t};
        for (int i = 2; i < n; ++i)
            angles.push_back(at + t + (2 * M_PI - t) * (i - 1 + Uniform(rng, -0.3, 0.3)) / (n - 1));
        std::vector<CGeometrie*> arcs;
        for (size_t i = 0; i < angles.size(); ++i) {
            const double a0 = angles[i], a1 = i + 1 < angles.size() ? angles[i + 1] : angles[0] + 2 * M_PI;
            arcs.push_back(new CArc_type(PolarAt(c, r, a0), PolarAt(c, r, 0.5 * (a0 + a1)), PolarAt(c, r, a1)));
        }
        if (Uniform(rng, 0, 1) < 0.5) {
            std::reverse(arcs.begin(), arcs.end());
            for (CGeometrie* e : arcs)
                e->Reverse();
        }
        OwnedTree source;
        for (CGeometrie* e : arcs)
            source.AddTail(e);
        const double d = k % 5 == 0 ? (Uniform(rng, 0, 1) < 0.5 ? 0.0005 : -0.0005) : RandomDistance(rng);
        CVector mn, mx;
        const signed char sense = GetListRunBox(source, 0, source.GetCount(), &mn, &mx);
        CProfileList result;
        Chain_Offset_Uniform(result, 0, sense == 1 ? d : -d, PATH_NO_CORNER_LIMIT, source);
        const double want = r + d;
        std::ostringstream fault;
        int loops = 0;
        double worst = 0.0;
        for (POSITION pos = result.GetHeadPosition(); pos;) {
            CProfile* p = result.GetNext(pos);
            ++loops;
            for (CGeometrie* e : GeomElems(*p))
                for (int i = 0; i <= 16; ++i) {
                    CVector q(0, 0, 0);
                    e->GetPointAt(i / 16.0, &q);
                    worst = std::max(worst, std::fabs(q.DistXY(c) - want));
                }
            delete p;
        }
        if (worst > GEOM_TOL)
            fault << " a point " << worst << " off the circle of radius r + d;";
        if ((want > 0.001 && loops != 1) || (want < -0.001 && loops != 0))
            fault << " " << loops << " loops;";
        if (!fault.str().empty() && ++failures <= 5)
            ADD_FAILURE() << "seed " << seed << " shape " << k << " r " << r << " micro-arc " << t * r << " of " << n
                          << " arcs at (" << c.x << ", " << c.y << ") d " << d << ":" << fault.str();
    }
    EXPECT_EQ(failures, 0) << "of " << count;
}
