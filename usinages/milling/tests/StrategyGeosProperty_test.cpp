// Every pocketing and contouring strategy through the dispatcher, on pockets generated from
// seeds, judged by GEOS (an independent geometry library, tests only): the tool disc swept
// along the cutting moves stays inside the walls and off the islands, the material a disc of
// the tool's radius can reach is cut, and rapids run only where the material is gone.
// MIVO_GEOS_CASES sets the number of cases (a larger count by hand).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "base/msgbox.h"
#include "GeosJudge.h"
#include "MillingFixture.h"
#include "PocketCases.h"

using namespace milling_fixture;
using namespace pocket_cases;
using geos_judge::Geom;

namespace geos_property {

// The shape running clockwise, as the picking orients the contours of a pocket.
Shape Clockwise(const Shape& s)
{
    return SignedArea(Polygon(s)) < 0 ? s : Reversed(s);
}

// Facing's levels stand above the operation's Z (the face), the last at the face plus the
// floor allowance 0.5, the others 2 apart above it; the stock's top is 2 above the first.
constexpr double FACING_STEP = 2.0;
double FacingTop(int levels) { return 0.5 + FACING_STEP * levels; }

struct StrategyCase {
    unsigned seed = 0;
    int strategy = 0;
    double D = 10.0;
    int levels = 1;
    double step = 0.5;      // share of the diameter
    double approach = 2.0;  // rapid approach distance of the transitions
    double allowance = 0.0;
    int sens = 0;
    PocketCase pocket;

    std::string Text() const
    {
        char b[256];
        std::snprintf(b, sizeof b, "seed %u strategy %d tool %.0f levels %d step %.0f%% approach %.1f allowance %.1f sens %d: ",
                      seed, strategy, D, levels, step * 100, approach, allowance, sens);
        return b + pocket.name;
    }
};

// The operation of a case: the pocket in it, its islands as island operations with their tops at
// the stock's top 0, the cycle of the strategy.
struct CaseRun : Milling {
    CGrElemTree* slot = nullptr;
    std::unique_ptr<CDefUsi> previous;
    std::unique_ptr<CPathContext> context;
    BYTE result = 0;

    explicit CaseRun(const StrategyCase& k, bool asDrawn = false)
    {
        random_shapes::BuildChain(asDrawn ? k.pocket.outline : Clockwise(k.pocket.outline), *op->geometry);
        int group = 2;
        for (const Shape& s : k.pocket.islands) {
            CTestOperation* island = new CTestOperation(group, KIND_POCKET);
            random_shapes::BuildChain(Clockwise(s), *island->geometry);
            island->refs[3] = 0.0;
            doc.Add(island);
            cycle->island_groups.push_back(group++);
        }
        CToolListPage page(CToolListPage::IDD_DOCUMENT);
        page.GetTool(definition->tool_index)->diameter.SetValue(k.D);
        cycle->strategy = k.strategy;
        cycle->depth_offset = 0.5;
        cycle->prof_pass_type = 1;
        cycle->z_prof_pass.SetValue(2.0);
        cycle->overlap = std::to_string(-k.step * k.D).c_str();
        cycle->side_offset.SetValue(k.allowance);
        cycle->island_offset.SetValue(k.allowance);
        cycle->sens = k.sens;
        cycle->plunge_position = 1;
        cycle->plunge_x = 1;
        cycle->plunge_z = 2;
        cycle->inc_plunge = k.D * 0.5;
        if (k.strategy == 4) {
            cycle->z_pass_number = k.levels;
            cycle->z_prof_pass.SetValue(FACING_STEP);
            // The approach point above the stock's top (it is given from the face).
            cycle->plunge_z = FacingTop(k.levels) + k.approach;
        }
        definition->strategies->short_transitions.approach.SetValue(k.approach);
        definition->strategies->long_transitions.approach.SetValue(k.approach);
        if (k.strategy == 8) {
            // The earlier roughing: a tool twice as large (at least 20).
            previous = std::make_unique<CDefUsi>();
            CCycles_fraisage* pc = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, op, 0, 0);
            pc->strategy = 0;
            pc->plunge_position = 1;
            previous->SetCycle(pc);
            previous->tool->diameter.SetValue(EarlierDiameter(k.D));
            op->definitions.AddTail(previous.get());
            op->definitions.AddTail(definition);
        }
    }
    ~CaseRun()
    {
        op->definitions.RemoveAll();
        DeleteElems(slot);
        delete slot;
    }
    static double EarlierDiameter(double D) { return std::max(20.0, 2.0 * D) + (D >= 20.0 ? 10.0 : 0.0); }
    BYTE Compute(int levels)
    {
        context = Context(0.0, levels == 1 ? 2.5 : 6.5);
        context->profileSet.AddClosedRuns(*context);
        result = Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot);
        return result;
    }
};

struct CaseOutcome {
    geos_judge::Verdict verdict;
    bool excursion = false, uncut = false, rapid = false;
};

// Which measures a strategy answers for: the contours, corner plunging and plunge milling clear
// no area, island contouring leaves the far corners (docs/DESIGN.md).
bool ClearsArea(int strategy)
{
    return strategy == 0 || strategy == 1 || strategy == 3 || strategy == 4 || strategy == 8;
}


CaseOutcome RunCase(const StrategyCase& k, bool asDrawn = false)
{
    CaseRun run(k, asDrawn);
    run.Compute(k.levels);
    geos_judge::JudgeOptions o;
    o.r = k.D / 2;
    o.allowance = k.allowance;
    o.top = 0.0;
    o.floor = k.levels == 1 ? -2.0 : -6.0;
    o.rapidFeed = FEEDS[0];
    // MIVO_GEOS_UNCUT_ALL=1 measures the uncut area of every strategy (printed in the tally,
    // asserted only for those that clear the area).
    o.uncut = ClearsArea(k.strategy) || std::getenv("MIVO_GEOS_UNCUT_ALL") != nullptr;
    geos_judge::Pocket2D pocket = Flat(k.pocket);
    if (k.strategy == 4) {
        // Facing faces the whole contour, above the islands' tops, running across its
        // concavities and past it by design: judged on what it leaves uncut inside the
        // outline and on rapids through the stock inside it.
        o.top = FacingTop(k.levels);
        o.floor = 0.5;
        o.facing = true;
        pocket.islands.clear();
    }
    if (k.strategy == 8) {
        // The earlier cycle keeps no side allowance (the case's own allowance is the current
        // cycle's): its reach runs to its radius from the walls.
        o.earlierRadius = CaseRun::EarlierDiameter(k.D) / 2;
        o.earlierAllowance = 0.0;
    }
    CaseOutcome out;
    out.verdict = geos_judge::Judge(pocket, *run.op->path, o);
    out.excursion = out.verdict.excursion > 0.001;
    out.uncut = ClearsArea(k.strategy) && out.verdict.uncut > 0.5;
    out.rapid = out.verdict.rapidsInMaterial > 0;
    return out;
}

StrategyCase MakeCase(unsigned seed, int strategy)
{
    std::mt19937 rng(seed * 7919u + 17u);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    static const double tools[] = {3, 6, 10, 20};
    StrategyCase k;
    k.seed = seed;
    k.strategy = strategy;
    k.D = tools[static_cast<int>(u(rng) * 4) % 4];
    k.levels = u(rng) < 0.5 ? 1 : 3;
    k.step = 0.1 + 0.8 * u(rng);
    if (k.step < 0.25 && k.D < 10)
        k.step += 0.2;  // keeps the count of passes of small tools in the CI budget
    static const double approaches[] = {0.5, 1.0, 2.0};
    k.approach = approaches[static_cast<int>(u(rng) * 3) % 3];
    k.allowance = u(rng) < 0.25 ? 0.3 : 0.0;
    k.sens = static_cast<int>(u(rng) * 3) % 3;
    k.pocket = Generate(seed, k.D);
    return k;
}

void DrawPicture(const StrategyCase& k, const std::string& file);

int CaseCount()
{
    const char* env = std::getenv("MIVO_GEOS_CASES");
    return env ? std::max(1, std::atoi(env)) : 0;
}

}  // namespace geos_property

using namespace geos_property;

TEST(StrategyGeosProperty, PocketingAndContouringAgainstGeos)
{
    std::vector<int> strategies{0, 1, 2, 3, 4, 5, 6, 8, 9};
    // MIVO_GEOS_STRATEGIES="3 8" runs only those.
    if (const char* only = std::getenv("MIVO_GEOS_STRATEGIES")) {
        strategies.clear();
        for (const char* p = only; *p;) {
            char* end = nullptr;
            const long v = std::strtol(p, &end, 10);
            if (end == p) {
                ++p;
                continue;
            }
            strategies.push_back(static_cast<int>(v));
            p = end;
        }
    }
    const int perStrategy = CaseCount() > 0 ? CaseCount() : 40;
    struct Tally {
        int runs = 0, excursions = 0, uncut = 0, rapids = 0;
        double worstExcursion = 0.0, worstUncut = 0.0;
    };
    std::map<int, Tally> tally;
    std::vector<std::string> failures;
    for (int s : strategies)
        for (int i = 0; i < perStrategy; ++i) {
            const StrategyCase k = MakeCase(static_cast<unsigned>(1000 + i), s);
            const CaseOutcome o = RunCase(k);
            Tally& t = tally[s];
            ++t.runs;
            t.excursions += o.excursion;
            t.uncut += o.verdict.uncut > 0.5;
            t.rapids += o.rapid;
            t.worstExcursion = std::max(t.worstExcursion, o.verdict.excursion);
            t.worstUncut = std::max(t.worstUncut, o.verdict.uncut);
            if (o.excursion || o.uncut || o.rapid)
                failures.push_back(k.Text() + " | " + o.verdict.Text());
        }
    for (auto& [s, t] : tally)
        std::printf("strategy %d: %d runs, %d excursions (worst %.4f), %d uncut (worst %.2f mm2), %d with rapids in material\n",
                    s, t.runs, t.excursions, t.worstExcursion, t.uncut, t.worstUncut, t.rapids);
    for (size_t i = 0; i < failures.size() && i < 60; ++i)
        std::printf("  %s\n", failures[i].c_str());
    EXPECT_TRUE(failures.empty()) << failures.size() << " failing cases";
}

// One case by hand: MIVO_GEOS_CASE=seed:strategy prints the path and the verdict.
TEST(StrategyGeosProperty, OneCaseByHand)
{
    const char* env = std::getenv("MIVO_GEOS_CASE");
    if (!env)
        GTEST_SKIP() << "MIVO_GEOS_CASE=seed:strategy";
    unsigned seed = 0;
    int strategy = 0;
    std::sscanf(env, "%u:%d", &seed, &strategy);
    const StrategyCase k = MakeCase(seed, strategy);
    CaseRun run(k);
    std::printf("%s\nresult %d\n", k.Text().c_str(), run.Compute(k.levels));
    std::printf("step %.4f levels %d sources %d tool %.3f geometry %d\n", run.context->sideStep, run.context->levelCount,
                run.context->profileSet.sourceCount, run.context->tool ? run.context->tool->GetDiameter() : -1.0,
                static_cast<int>(run.op->geometry->GetCount()));
    int i = 0;
    for (POSITION p = run.op->path->GetHeadPosition(); p; ++i)
        std::printf("%4d %s\n", i, path_test::Describe(run.op->path->GetNext(p)).c_str());
    std::printf("%s\n", RunCase(k).verdict.Text().c_str());
    if (const char* dir = std::getenv("MIVO_GEOS_PICTURES"))
        DrawPicture(k, std::string(dir) + "/case-" + std::to_string(seed) + "-" + std::to_string(strategy));
}

namespace geos_property {

// A case of its own: the pocket, the strategy and its settings.
StrategyCase Fixed(const PocketCase& pocket, int strategy, double D, double step, double approach, double allowance,
                   int sens, int levels = 1)
{
    StrategyCase k;
    k.seed = 0;
    k.strategy = strategy;
    k.D = D;
    k.levels = levels;
    k.step = step;
    k.approach = approach;
    k.allowance = allowance;
    k.sens = sens;
    k.pocket = pocket;
    return k;
}

void ExpectSound(const StrategyCase& k, bool mustCut = true)
{
    const CaseOutcome o = RunCase(k);
    EXPECT_FALSE(o.excursion) << k.Text() << " | " << o.verdict.Text();
    EXPECT_FALSE(o.rapid) << k.Text() << " | " << o.verdict.Text();
    EXPECT_FALSE(o.uncut) << k.Text() << " | " << o.verdict.Text();
    if (mustCut)
        EXPECT_GT(o.verdict.cuttingMoves, 0) << k.Text();
}

}  // namespace geos_property

// Cases of the sweep that the judge found cutting the part or leaving material before they
// were mended, each on its own shape: the plunge at the stored point (1, 0) in a slot and an
// L, the rapids down to the level plus the approach distance, the crescents along a circle's
// wall and the L's walls; the same plunge in the inside contour of the slots; and plunge
// milling's link between two loops straight across an island (3.3 mm into it); rest roughing
// leaving the letters' legs and bowls; and the contour's lead-in to the second chain of a
// letter C from the approach contour of the first, 36 mm across the material; the contour's
// plunge on approach contours built without the islands (they were loaded above the stock,
// where none stands: up to 1.25 mm into an island), and on a stroke narrower than the tool and
// the approach distance (1 mm into a letter's wall); the sweep's transitions above the level
// cut before whose straight way left the tool-centre region (across a star's or a letter's
// wall, which stands up to the top); the contour's lead-in and lead-out beside a star's notch
// (the foot on the normal at the pass's start lay in the wall: up to 4.55 mm), and a short
// transition at the level between two loops of the letter x across the wall between them;
// the letter 2 whose nearly straight sides the loading merged into one segment, its corner
// 0.0024 mm off it (every pocketing strategy came that much nearer the wall); the spirals'
// link at the level from the end of a level to the next level's start, straight across the
// rounding arc of the wall's loop at a star's notch (up to 0.26 mm into the wall).
TEST(StrategyGeosProperty, SeedsThatCutThePartBefore)
{
    const std::pair<unsigned, int> cases[] = {{1001, 3}, {1002, 3}, {1006, 3}, {1009, 3}, {1012, 3}, {1016, 3},
                                              {1017, 3}, {1025, 3}, {1029, 3}, {1010, 0}, {1023, 0}, {1016, 6},
                                              {1017, 6}, {1021, 2}, {1010, 8}, {1023, 8}, {1156, 6}, {1210, 6},
                                              {1630, 6}, {1903, 6}, {1261, 6}, {1281, 6}, {1054, 3},
                                              {1215, 3}, {1310, 3}, {1378, 3}, {1130, 6},
                                              {1166, 6}, {1533, 6}, {1561, 6}, {1741, 6},
                                              {2015, 6}, {2090, 6}, {2283, 6}, {2367, 6},
                                              {2435, 6}, {1392, 0}, {1392, 2}, {1392, 3},
                                              {1392, 8}, {1085, 1}, {1162, 1}, {1964, 1},
                                              {1561, 0}, {1561, 1}, {2339, 1}};
    for (const auto& [seed, strategy] : cases)
        ExpectSound(MakeCase(seed, strategy));
}

// Facing with a positive side allowance runs its links at the rapid feed, outside the material
// by design; the judge found them in the stock: a zigzag link across a slot's or a circle's
// round end (a leg along Y between two pass ends at one X, 0.29 mm into a slot's end, up to
// 124 mm2 of a circle), and on the letter e a pass's left end beside the mouth taken for the
// right side (measured against the first pass's middle), its link run along Y first, through
// the lower arm (4.9 mm2). Such links now run at the work feed, and the side is the pass's own.
TEST(StrategyGeosProperty, FacingLinksNeverRapidThroughTheStock)
{
    const std::pair<unsigned, int> cases[] = {{1283, 4}, {2331, 4}, {1072, 4}, {1149, 4}, {1428, 4}, {1000, 4},
                                              {1011, 4}, {1015, 4}, {1021, 4}, {1035, 4}};
    for (const auto& [seed, strategy] : cases)
        ExpectSound(MakeCase(seed, strategy));
}

// The letter S of DejaVu Sans at 110 and 115 mm: its strokes are wider than a 10 mm tool (and its
// allowance) but narrower than the automatic plunge's offset D + 2 (1 beside the tool): the
// sweep and the inside contour plunge where the tool fits, never at the stored point.
TEST(StrategyGeosProperty, LetterSWithATenMillimetreTool)
{
    PocketCase s;
    ASSERT_TRUE(Letter(0, 'S', 110.0, s));
    ExpectSound(Fixed(s, 3, 10.0, 0.5, 1.0, 0.0, 2));
    ASSERT_TRUE(Letter(0, 'S', 115.0, s));
    ExpectSound(Fixed(s, 3, 10.0, 0.5, 1.0, 0.5, 0));
    std::vector<std::string> shown;
    MessageBoxHandler old = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        shown.push_back(r.text.GetString());
        return IDOK;
    });
    ExpectSound(Fixed(s, 6, 10.0, 0.5, 1.0, 0.5, 0));
    SetMessageBoxHandler(old);
}

// A counter-clockwise star with deep notches: the sweep's lines through the notches' points
// stay inside, and nothing the tool reaches is left.
TEST(StrategyGeosProperty, StarWithNotchesSwept)
{
    for (double D : {6.0, 10.0})
        for (int n : {5, 6, 7}) {
            PocketCase star;
            star.outline = Star(n, 40.0, 18.0, M_PI / 2);
            star.name = "star " + std::to_string(n);
            for (int sens : {0, 2})
                ExpectSound(Fixed(star, 3, D, 0.45, 1.0, 0.0, sens));
        }
}

namespace geos_property {

// A picture of a path over its pocket: the walls and islands black, the cutting moves at the
// floor blue, those above it green, rapids red, written as PPM and turned into PNG by
// ImageMagick's convert.
void DrawPicture(const StrategyCase& k, const std::string& file)
{
    CaseRun run(k);
    run.Compute(k.levels);
    const geos_judge::Pocket2D flat = Flat(k.pocket);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const CVector& p : flat.outline) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    const int W = 900, H = 900, M = 30;
    const double scale = std::min((W - 2 * M) / (x1 - x0), (H - 2 * M) / (y1 - y0));
    std::vector<unsigned char> img(static_cast<size_t>(W * H * 3), 255);
    auto plot = [&](double x, double y, unsigned char r, unsigned char g, unsigned char b) {
        const int px = M + static_cast<int>((x - x0) * scale), py = H - M - static_cast<int>((y - y0) * scale);
        for (int dx = 0; dx < 2; ++dx)
            for (int dy = 0; dy < 2; ++dy) {
                const int X = px + dx, Y = py + dy;
                if (X < 0 || Y < 0 || X >= W || Y >= H)
                    continue;
                unsigned char* c = &img[static_cast<size_t>((Y * W + X) * 3)];
                c[0] = r;
                c[1] = g;
                c[2] = b;
            }
    };
    auto line = [&](const CVector& a, const CVector& b, unsigned char r, unsigned char g, unsigned char bl) {
        const int n = std::max(1, static_cast<int>(a.DistXY(b) * scale));
        for (int i = 0; i <= n; ++i)
            plot(a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n, r, g, bl);
    };
    auto ring = [&](const std::vector<CVector>& p) {
        for (size_t i = 0; i < p.size(); ++i)
            line(p[i], p[(i + 1) % p.size()], 0, 0, 0);
    };
    const double floor = k.levels == 1 ? -2.0 : -6.0;
    for (const geos_judge::Move& m : geos_judge::PathMoves(*run.op->path, FEEDS[0]))
        for (size_t i = 0; i + 1 < m.pts.size(); ++i) {
            if (m.rapid)
                line(m.pts[i], m.pts[i + 1], 220, 0, 0);
            else if (m.zmin <= floor + 1e-6)
                line(m.pts[i], m.pts[i + 1], 0, 60, 220);
            else if (m.zmin < 0.0)
                line(m.pts[i], m.pts[i + 1], 0, 160, 0);
        }
    ring(flat.outline);
    for (const std::vector<CVector>& is : flat.islands)
        ring(is);
    // What the tool reaches and the floor moves leave, outlined in orange.
    if (ClearsArea(k.strategy) && k.strategy != 8) {
        std::vector<std::vector<CVector>> low;
        for (const geos_judge::Move& m : geos_judge::PathMoves(*run.op->path, FEEDS[0]))
            if (!m.rapid)
                geos_judge::RunsBelow(m, floor, low);
        const double keep = k.D / 2 + k.allowance;
        const Geom region = geos_judge::Region(flat.outline, flat.islands);
        const Geom reach = geos_judge::Buffer(geos_judge::Buffer(region, -keep), k.D / 2);
        const Geom left = geos_judge::Buffer(geos_judge::Difference(reach, geos_judge::Swept(low, k.D / 2 + 0.002)), -0.02);
        const Geom edge(GEOSBoundary_r(geos_judge::Ctx(), left.get()));
        const int parts = edge ? GEOSGetNumGeometries_r(geos_judge::Ctx(), edge.get()) : 0;
        for (int i = 0; i < parts; ++i) {
            const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(geos_judge::Ctx(), GEOSGetGeometryN_r(geos_judge::Ctx(), edge.get(), i));
            unsigned n = 0;
            if (!seq || !GEOSCoordSeq_getSize_r(geos_judge::Ctx(), seq, &n))
                continue;
            for (unsigned j = 0; j + 1 < n; ++j) {
                double ax = 0, ay = 0, bx = 0, by = 0;
                GEOSCoordSeq_getXY_r(geos_judge::Ctx(), seq, j, &ax, &ay);
                GEOSCoordSeq_getXY_r(geos_judge::Ctx(), seq, j + 1, &bx, &by);
                line(CVector(ax, ay, 0), CVector(bx, by, 0), 255, 140, 0);
            }
        }
    }
    const std::string ppm = file + ".ppm";
    if (FILE* f = std::fopen(ppm.c_str(), "wb")) {
        std::fprintf(f, "P6 %d %d 255\n", W, H);
        std::fwrite(img.data(), 1, img.size(), f);
        std::fclose(f);
        const std::string cmd = "convert '" + ppm + "' '" + file + ".png' && rm -f '" + ppm + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

}  // namespace geos_property

// The pictures of docs/images: MIVO_GEOS_PICTURES=folder draws them.
TEST(StrategyGeosProperty, Pictures)
{
    const char* dir = std::getenv("MIVO_GEOS_PICTURES");
    if (!dir)
        GTEST_SKIP() << "MIVO_GEOS_PICTURES=folder";
    PocketCase star;
    star.outline = Star(6, 40.0, 18.0, M_PI / 2);
    star.name = "star";
    DrawPicture(Fixed(star, 3, 6.0, 0.45, 1.0, 0.0, 2), std::string(dir) + "/sweep-star");
    PocketCase s;
    ASSERT_TRUE(Letter(0, 'S', 110.0, s));
    DrawPicture(Fixed(s, 3, 10.0, 0.5, 1.0, 0.0, 2), std::string(dir) + "/sweep-letter-s-10mm");
    PocketCase r;
    ASSERT_TRUE(Letter(0, 'R', 120.0, r));
    DrawPicture(Fixed(r, 8, 10.0, 0.4, 1.0, 0.0, 0), std::string(dir) + "/rest-roughing-letter-r");
    PocketCase three;
    three.outline = Circle(26, 18, 31.3);
    three.islands = {Rect(33.3, 26.9, 5.1, 5.1), Rect(10.2, 4.2, 19.4, 19.4), Rect(36, 10.5, 7.9, 7.9)};
    three.name = "circle with three islands";
    DrawPicture(Fixed(three, 8, 6.0, 0.4, 1.0, 0.0, 0), std::string(dir) + "/rest-roughing-three-islands");
}

std::vector<int> Ccw_Strategies()
{
    std::vector<int> v{0, 1, 3, 9};
    if (const char* one = std::getenv("MIVO_CCW_STRATEGY"))
        v = {std::atoi(one)};
    return v;
}

// Outlines drawn counter-clockwise, as they come: every pocketing strategy still cuts inside.
TEST(StrategyGeosProperty, CounterClockwiseOutlines)
{
    PocketCase l;
    l.outline = LShape(60.0, 45.0, 18.0);
    l.name = "counter-clockwise L";
    PocketCase c;
    c.outline = Circle(0, 0, 25.0);
    c.name = "counter-clockwise circle";
    for (const PocketCase* p : {&l, &c})
        for (int strategy : Ccw_Strategies()) {
            const StrategyCase k = Fixed(*p, strategy, 6.0, 0.5, 1.0, 0.0, 0);
            ASSERT_GT(SignedArea(Polygon(p->outline)), 0.0);
            const CaseOutcome o = RunCase(k, true);
            EXPECT_FALSE(o.excursion) << k.Text() << " | " << o.verdict.Text();
            EXPECT_FALSE(o.rapid) << k.Text() << " | " << o.verdict.Text();
            if (ClearsArea(strategy)) {
                EXPECT_FALSE(o.uncut) << k.Text() << " | " << o.verdict.Text();
                EXPECT_GT(o.verdict.cuttingMoves, 0) << k.Text();
            }
        }
}

// Corner plunging in letters whose counters are islands of the cycle: the plunges go into the
// corners of the loop round the outline and the counters, never into a counter (they went
// 1.2 to 8.7 mm into the counters of g, B and R when only the outline was offset).
TEST(StrategyGeosProperty, CornerPlungingKeepsOffTheCounters)
{
    for (int face : {0, 1})
        for (char code : {'g', 'B', 'R'})
            for (double D : {6.0, 10.0, 20.0}) {
                PocketCase letter;
                ASSERT_TRUE(Letter(face, code, 12.0 * D, letter));
                ASSERT_FALSE(letter.islands.empty()) << letter.name;
                const StrategyCase k = Fixed(letter, 5, D, 0.5, 1.0, D == 10.0 ? 0.3 : 0.0, 0);
                const CaseOutcome o = RunCase(k);
                EXPECT_FALSE(o.excursion) << k.Text() << " | " << o.verdict.Text();
                EXPECT_FALSE(o.rapid) << k.Text() << " | " << o.verdict.Text();
                // Liberation Serif's thin strokes leave no room for the 10 mm tool and its allowance.
                if (face == 0 || D < 10.0)
                    EXPECT_GT(o.verdict.cuttingMoves, 0) << k.Text();
            }
}

// The letter H and a 20 mm tool, from sizes where the tool fits nowhere, through those where it
// fits only where the bar meets the stems (regions smaller than the side step that no scan
// line crossed: no path at all before), to those where it fits everywhere: the sweep cuts
// what the tool reaches.
TEST(StrategyGeosProperty, LetterHSweptWithATwentyMillimetreTool)
{
    for (int face : {0, 1})
        for (double em = 160.0; em <= 360.0; em += 20.0) {
            PocketCase h;
            ASSERT_TRUE(Letter(face, 'H', em, h));
            for (int sens : {0, 2})
                ExpectSound(Fixed(h, 3, 20.0, 0.5, 1.0, 0.0, sens), em >= 240.0);
        }
}

// Rest roughing where the earlier, larger tool entered nowhere (a slot and letters narrower than
// it): everything the current tool reaches is rest material, and the islands stay untouched.
TEST(StrategyGeosProperty, RestRoughingWhereTheEarlierToolNeverEntered)
{
    PocketCase slot;
    slot.outline = Slot(100.0, 15.0);
    slot.name = "slot 100 x 15";
    ExpectSound(Fixed(slot, 8, 10.0, 0.4, 1.0, 0.0, 0));
    PocketCase ring;
    ring.outline = Circle(0, 0, 30.0);
    ring.islands.push_back(Circle(0, 0, 16.0));
    ring.name = "ring 30 / 16";
    ExpectSound(Fixed(ring, 8, 10.0, 0.4, 1.0, 0.0, 0));
}

// Rest roughing on letters after a larger tool (20 mm after the 10 mm tool, 50 after the 20):
// what the earlier tool left is cut, the counters stay untouched, and the transitions between
// the rest paths come down above the material standing there. Where the rest region's loops
// parted (the tool fits the stem, the bowl and the leg but not between them) only the first
// path was kept: R, h and B kept up to 3 781 mm² uncut.
TEST(StrategyGeosProperty, RestRoughingOnLettersAfterALargerTool)
{
    for (int face : {0, 1})
        for (char code : {'R', 'B', 'g', 'h'})
            for (const auto& [D, em, levels] : {std::tuple{10.0, 171.0, 1}, std::tuple{20.0, 254.0, 3}}) {
                PocketCase letter;
                ASSERT_TRUE(Letter(face, code, em, letter));
                ExpectSound(Fixed(letter, 8, D, 0.4, 1.0, 0.0, 0, levels), false);
            }
}

// Rest roughing after a 20 mm tool where its reach closes the rest material against an island
// or a notch: an island nearer the wall than the earlier tool (the gap was left: its reach arcs
// run from the wall to the island), a ring whose island sits off the centre, two islands
// between whose sides the pass's corners lie nearer each other than the reach (their arcs
// cross across an island's side: the region crossed itself and lost its loops; with three
// islands the wrong way round the region went and nothing was left of it), an L whose legs
// the earlier tool cannot enter (its reach ends on the inner corner), stars whose tips it
// cannot enter (the tips meet at the notches; the way from one tip to the next passed the
// notch at the level).
TEST(StrategyGeosProperty, RestRoughingClosedByIslandsAndNotches)
{
    PocketCase gap;
    gap.outline = Rect(0, 0, 100, 60);
    gap.islands = {Rect(40, 8, 20, 20)};
    gap.name = "rectangle with an island 8 from its wall";
    PocketCase ring;
    ring.outline = Circle(0, 0, 38);
    ring.islands = {Circle(10, -8, 9.4)};
    ring.name = "circle with an island off its centre";
    PocketCase two;
    two.outline = Rect(0, 0, 45, 32);
    two.islands = {Circle(13.5, 8.7, 1.9), Circle(15.3, 21, 1.9)};
    two.name = "rectangle with two islands the earlier tool passes on one side";
    PocketCase three;
    three.outline = Circle(26, 18, 31.3);
    three.islands = {Rect(33.3, 26.9, 5.1, 5.1), Rect(10.2, 4.2, 19.4, 19.4), Rect(36, 10.5, 7.9, 7.9)};
    three.name = "circle with three islands the earlier tool enters only between two of them";
    PocketCase l;
    l.outline = LShape(60, 45, 18);
    l.name = "L with legs of 18";
    PocketCase star;
    star.outline = Star(8, 18.5, 10.8, 0.0);
    star.name = "star 8 18.5/10.8";
    PocketCase wide;
    wide.outline = Star(8, 36.75, 17.43, 0.0);
    wide.name = "star 8 36.75/17.43";
    for (const auto& [pocket, D] : {std::pair{&gap, 6.0}, std::pair{&ring, 6.0}, std::pair{&two, 6.0}, std::pair{&three, 6.0},
                                    std::pair{&l, 6.0},
                                    std::pair{&star, 6.0}, std::pair{&wide, 10.0}})
        for (int sens : {0, 2})
            ExpectSound(Fixed(*pocket, 8, D, 0.4, 1.0, 0.0, sens));
}

namespace geos_property {

// The share of the band the tool sweeps round an island (from its wall out to the tool's
// diameter and the allowance) that the floor moves of the path leave uncut.
double IslandBandLeft(const StrategyCase& k, const Shape& island)
{
    CaseRun run(k);
    run.Compute(k.levels);
    const double r = k.D / 2, floor = k.levels == 1 ? -2.0 : -6.0;
    std::vector<std::vector<CVector>> low;
    for (const geos_judge::Move& m : geos_judge::PathMoves(*run.op->path, FEEDS[0]))
        if (!m.rapid)
            geos_judge::RunsBelow(m, floor, low);
    const Geom cut = geos_judge::Swept(low, r + 0.002);
    const Geom wall = geos_judge::Ring(Polygon(island));
    const Geom band = geos_judge::Difference(geos_judge::Buffer(wall, 2 * r + k.allowance - 0.05),
                                             geos_judge::Buffer(wall, k.allowance + 0.05));
    return geos_judge::Difference(band, cut).Area() / band.Area();
}

}  // namespace geos_property

// Island contouring round three islands with a 10 mm tool: every island the tool fits round
// gets its loop (once one loop went round one island and the others got nothing).
TEST(StrategyGeosProperty, IslandContouringRoundThreeIslands)
{
    PocketCase p;
    p.outline = Rect(0, 0, 120, 80);
    p.islands = {Circle(30, 40, 10), Rect(57, 32, 16, 16), Circle(95, 25, 6)};
    p.name = "rectangle with three islands";
    for (int sens : {0, 1})
        for (double allowance : {0.0, 0.3}) {
            const StrategyCase k = Fixed(p, 9, 10.0, 0.5, 1.0, allowance, sens);
            const CaseOutcome o = RunCase(k);
            EXPECT_FALSE(o.excursion) << k.Text() << " | " << o.verdict.Text();
            EXPECT_FALSE(o.rapid) << k.Text() << " | " << o.verdict.Text();
            for (size_t i = 0; i < p.islands.size(); ++i)
                EXPECT_LT(IslandBandLeft(k, p.islands[i]), 0.01) << k.Text() << ": island " << i;
        }
}

// The contour of a pocket wall whose cycle names an island nearer the wall than the tool's
// diameter: the pass keeps off the island (it ran along the wall straight through it) and
// goes on round the rest of the wall.
TEST(StrategyGeosProperty, ContourKeepsOffAnIslandNearTheWall)
{
    PocketCase p;
    p.outline = Rect(0, 0, 60, 40);
    p.islands = {Rect(20, 4, 20, 12)};
    p.name = "rectangle with an island 4 from its wall";
    for (int sens : {0, 1, 2})
        for (double allowance : {0.0, 0.3})
            for (int levels : {1, 3})
                ExpectSound(Fixed(p, 6, 10.0, 0.5, 1.0, allowance, sens, levels));
    PocketCase r;
    ASSERT_TRUE(Letter(0, 'R', 150.0, r));
    ExpectSound(Fixed(r, 6, 10.0, 0.5, 1.0, 0.0, 0));
}

// Spiral pocketing at step-overs above half the tool: where the band between an island's loop
// and the wall's loop is wider than the tool but narrower than two step-overs, the next pass
// has no loop in it and the band's middle stood uncut (a ring with its island off the centre,
// and the seeds of the sweep: circles and rectangles with one to three islands, up to
// 839 mm²). Rest roughing leaves the same bands with its small tools.
TEST(StrategyGeosProperty, SpiralBandsBetweenIslandAndWall)
{
    PocketCase ring;
    ring.outline = Circle(0, 0, 30.0);
    ring.islands = {Circle(5.0, 0, 12.0)};
    ring.name = "circle with an island 5 off its centre";
    for (int strategy : {0, 1})
        for (double step : {0.6, 0.8})
            for (int sens : {0, 1})
                ExpectSound(Fixed(ring, strategy, 6.0, step, 1.0, 0.0, sens));
    for (unsigned seed : {1066u, 1100u, 1151u, 1231u, 1240u, 1296u, 1384u, 1456u, 1494u})
        for (int strategy : {0, 1})
            ExpectSound(MakeCase(seed, strategy));
}

// An island that parts the pocket in two where the tool cannot pass beside it, with the
// short transitions at their default "current altitude": the way from one part to the other
// goes over the island, never through it at the level (the pocketing strategies, one level
// and three; 2 mm beside the island the parts touch only where the tool cannot pass).
TEST(StrategyGeosProperty, TransitionOverAnIslandAtTheCurrentAltitude)
{
    PocketCase p;
    p.outline = Rect(0, 0, 100, 40);
    p.islands = {Rect(45, 2, 10, 36)};
    p.name = "rectangle parted by an island";
    for (int strategy : {0, 1, 2, 3, 8})
        for (int levels : {1, 3}) {
            const StrategyCase k = Fixed(p, strategy, 6.0, 0.5, 1.0, 0.0, 0, levels);
            const CaseOutcome o = RunCase(k);
            EXPECT_FALSE(o.excursion) << k.Text() << " | " << o.verdict.Text();
            EXPECT_FALSE(o.rapid) << k.Text() << " | " << o.verdict.Text();
            if (ClearsArea(strategy))
                EXPECT_FALSE(o.uncut) << k.Text() << " | " << o.verdict.Text();
            EXPECT_GT(o.verdict.cuttingMoves, 0) << k.Text();
        }
}

