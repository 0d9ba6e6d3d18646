// The medial axis computed by separate parts of the material: which contours make a part,
// the chains equal to those of all the contours computed together, the same with one thread
// and with several, and a part that cannot be built leaving the others' chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GlyphOutlines.h"
#include "MedialTestUtil.h"

using namespace medial_test;

namespace {

// Sets how the computations run for one test, and puts the automatic run back.
struct RunAs {
    RunAs(int threads, bool split)
    {
        CMedialRun run;
        run.threads = threads;
        run.split = split;
        Medial_Set_Run(run);
    }
    ~RunAs() { Medial_Set_Run(CMedialRun()); }
};

struct Computed {
    bool ok = false;
    std::vector<CMedialChain> chains;
    CMedialTimes times;
};

Computed Compute(const std::vector<CContourSample>& cs, int threads, bool split)
{
    const RunAs as(threads, split);
    Computed c;
    c.ok = Compute_Medial_Chains(cs, c.chains);
    c.times = Medial_Last_Times();
    return c;
}

// Every point of both, in order.
void ExpectSameChains(const std::vector<CMedialChain>& a, const std::vector<CMedialChain>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size()) << "chain " << i;
        for (size_t j = 0; j < a[i].size(); ++j) {
            ASSERT_EQ(a[i][j].size(), b[i][j].size());
            for (size_t k = 0; k < a[i][j].size(); ++k) {
                const CMedialPoint &p = a[i][j][k], &q = b[i][j][k];
                ASSERT_NEAR(p.x, q.x, 1e-9);
                ASSERT_NEAR(p.y, q.y, 1e-9);
                ASSERT_NEAR(p.r, q.r, 1e-9);
            }
        }
    }
}

// The edges of the chains (point lists turned to start at their lower end), sorted: the
// axis whatever the order of the walk.
std::vector<CMedialPointList> SortedEdges(const std::vector<CMedialChain>& chains)
{
    auto less = [](const CMedialPoint& p, const CMedialPoint& q) {
        return p.x != q.x ? p.x < q.x : (p.y != q.y ? p.y < q.y : p.r < q.r);
    };
    std::vector<CMedialPointList> edges;
    for (const CMedialChain& c : chains)
        for (CMedialPointList l : c) {
            if (less(l.back(), l.front()))
                std::reverse(l.begin(), l.end());
            edges.push_back(l);
        }
    std::sort(edges.begin(), edges.end(), [&](const CMedialPointList& a, const CMedialPointList& b) {
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            // Ends within rounding sort as equal, the next point decides.
            const CMedialPoint &p = a[i], &q = b[i];
            if (std::fabs(p.x - q.x) > 1e-7)
                return p.x < q.x;
            if (std::fabs(p.y - q.y) > 1e-7)
                return p.y < q.y;
        }
        return a.size() < b.size();
    });
    return edges;
}

// The same axis as the contours computed together: the same chains (as many) and edges.
void ExpectAxisOfAll(const std::vector<CContourSample>& cs, const std::vector<CMedialChain>& byParts)
{
    const Computed together = Compute(cs, 1, false);
    ASSERT_TRUE(together.ok);
    EXPECT_EQ(together.times.parts, 1);
    EXPECT_EQ(byParts.size(), together.chains.size());
    const std::vector<CMedialPointList> a = SortedEdges(byParts), b = SortedEdges(together.chains);
    ASSERT_EQ(a.size(), b.size());
    double worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size());
        for (size_t k = 0; k < a[i].size(); ++k)
            worst = std::max({worst, std::fabs(a[i][k].x - b[i][k].x), std::fabs(a[i][k].y - b[i][k].y),
                              std::fabs(a[i][k].r - b[i][k].r)});
    }
    EXPECT_LT(worst, 1e-9);
}

CContourSample Reversed(CContourSample c)
{
    std::reverse(c.begin(), c.end());
    return c;
}

// A line of DejaVu Sans at an em of 20 mm, and an O at an em of 60 mm with an x in its hole.
std::vector<CContourSample> TextLine()
{
    glyph_test::GlyphReader reader(glyph_test::DejaVuPath("DejaVuSans.ttf"), 20.0, 0.005);
    std::vector<CContourSample> line;
    double x = 0;
    for (unsigned char ch : std::string("Sphinx of black quartz, judge my vow! 0123456789 &@%")) {
        double advance = 0;
        const std::vector<CContourSample> g = reader.Outline(ch, x, 0, &advance);
        line.insert(line.end(), g.begin(), g.end());
        x += advance;
    }
    return line;
}

std::vector<CContourSample> GlyphInAHole()
{
    glyph_test::GlyphReader big(glyph_test::DejaVuPath("DejaVuSans.ttf"), 60.0, 0.005);
    glyph_test::GlyphReader small(glyph_test::DejaVuPath("DejaVuSans.ttf"), 8.0, 0.005);
    std::vector<CContourSample> cs = big.Outline('O');
    // The x's box (about 5 mm) about the centre of the O's box, well inside the hole.
    const CMedialSiteSet box = Medial_Site_Set(cs);
    const std::vector<CContourSample> x = small.Outline('x', box.cx - 2.5, box.cy - 2.5);
    cs.insert(cs.end(), x.begin(), x.end());
    return cs;
}

}  // namespace

TEST(MedialParts, WhichContoursMakeAPart)
{
    struct Case {
        const char* name;
        std::vector<CContourSample> contours;
        int parts;
    };
    const CContourSample triangleAtCorner{CVector(10, 0, 0), CVector(20, 10, 0), CVector(10, 10, 0)};
    const Case cases[] = {
        {"two squares apart", {RectContour(0, 0, 10, 10), RectContour(20, 0, 30, 10)}, 2},
        {"an outer with its island", {RectContour(0, 0, 30, 30), Reversed(RectContour(10, 10, 20, 20))}, 1},
        {"a square in a hole", {RectContour(0, 0, 100, 100), RectContour(10, 10, 90, 90), RectContour(40, 40, 60, 60)}, 2},
        {"four deep", {RectContour(0, 0, 100, 100), RectContour(10, 10, 90, 90), RectContour(20, 20, 80, 80),
                       RectContour(30, 30, 70, 70)}, 2},
        // The repair must see contours that touch or cross together.
        {"sharing an edge part", {RectContour(0, 0, 10, 10), RectContour(10, 2, 20, 8)}, 1},
        {"an island at a point, a square apart", {RectContour(0, 0, 30, 30), triangleAtCorner, RectContour(40, 0, 50, 10)}, 2},
        {"a square in a hole touching it", {RectContour(0, 0, 100, 100), RectContour(10, 10, 90, 90), RectContour(10, 40, 30, 60)}, 1},
        {"a triangle in a hole at its corner", {RectContour(0, 0, 100, 100), RectContour(10, 10, 90, 90),
                                               {CVector(10, 10, 0), CVector(20, 12, 0), CVector(12, 20, 0)}}, 1},
        {"crossing squares", {RectContour(0, 0, 20, 20), RectContour(10, 10, 30, 30)}, 1},
        {"closer than the repair's moves", {RectContour(0, 0, 10, 10), RectContour(10.00002, 0, 20, 10)}, 1},
        {"a hundredth apart", {RectContour(0, 0, 10, 10), RectContour(10.01, 0, 20, 10)}, 2},
        // Inside both of two crossing squares (outside their material): a part of its own;
        // inside one of them: an island of theirs.
        {"in both of two crossing squares", {RectContour(0, 0, 20, 20), RectContour(10, 10, 30, 30), RectContour(12, 12, 18, 18)}, 2},
        {"in one of two crossing squares", {RectContour(0, 0, 20, 20), RectContour(10, 10, 30, 30), RectContour(2, 2, 8, 8)}, 1},
        // A contour of two points makes no site and no part.
        {"with a contour of two points", {RectContour(0, 0, 10, 10), {CVector(20, 0, 0), CVector(30, 0, 0)}, RectContour(40, 0, 50, 10)}, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Computed one = Compute(k.contours, 1, true);
        ASSERT_TRUE(one.ok);
        EXPECT_EQ(one.times.parts, k.parts);
        EXPECT_EQ(one.times.failed, 0);
        EXPECT_EQ(one.times.threads, 1);
        const AxisCheck check = CheckAxis(k.contours, one.chains);
        EXPECT_GT(check.points, 0);
        EXPECT_LT(check.worstClearance, 0.001);
        EXPECT_EQ(check.outside, 0);
        ExpectAxisOfAll(k.contours, one.chains);
        // On worker threads: the same chains in the same order.
        const Computed many = Compute(k.contours, 3, true);
        ASSERT_TRUE(many.ok);
        EXPECT_EQ(many.times.threads, std::min(3, k.parts));
        ExpectSameChains(one.chains, many.chains);
    }
}

TEST(MedialParts, GlyphsByPartsAsTogetherWhateverTheThreads)
{
    const std::pair<const char*, std::vector<CContourSample>> inputs[] = {{"text line", TextLine()},
                                                                         {"glyph in a hole", GlyphInAHole()}};
    for (const auto& [name, cs] : inputs) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(cs.empty());
        const Computed one = Compute(cs, 1, true);
        ASSERT_TRUE(one.ok);
        EXPECT_EQ(one.times.failed, 0);
        EXPECT_GT(one.times.parts, 1);
        if (std::string(name) == "glyph in a hole")
            EXPECT_EQ(one.times.parts, 2);
        ExpectAxisOfAll(cs, one.chains);
        for (int threads : {2, 4}) {
            const Computed many = Compute(cs, threads, true);
            ASSERT_TRUE(many.ok);
            EXPECT_EQ(many.times.parts, one.times.parts);
            EXPECT_EQ(many.times.threads, std::min(threads, one.times.parts));
            ExpectSameChains(one.chains, many.chains);
        }
        // The automatic run (threads by the machine's cores) gives them too.
        std::vector<CMedialChain> automatic;
        ASSERT_TRUE(Compute_Medial_Chains(cs, automatic));
        ExpectSameChains(one.chains, automatic);
    }
}

TEST(MedialParts, APartThatCannotBeBuiltLeavesTheOthers)
{
    // Between the O's part and the x's, a closed contour of no area (there and back): a part
    // the repair cannot make a region of. Against the same with a thin square in its place
    // (the same box, so the same grid), whose chains come between the O's and the x's.
    const std::vector<CContourSample> glyphs = GlyphInAHole();
    const size_t ring = 2;  // the O's two contours come first
    const CContourSample flat{CVector(-50, 0, 0), CVector(-40, 0, 0), CVector(-45, 0, 0)};
    auto with = [&](const CContourSample& c) {
        std::vector<CContourSample> cs(glyphs.begin(), glyphs.begin() + ring);
        cs.push_back(c);
        cs.insert(cs.end(), glyphs.begin() + ring, glyphs.end());
        return cs;
    };
    const Computed ref = Compute(with(RectContour(-50, 0, -40, 1)), 1, true);
    ASSERT_TRUE(ref.ok);
    ASSERT_EQ(ref.times.parts, 3);
    const size_t oChains = Compute(std::vector<CContourSample>(glyphs.begin(), glyphs.begin() + ring), 1, true).chains.size();
    const size_t squareChains = Compute({RectContour(-50, 0, -40, 1)}, 1, true).chains.size();
    std::vector<CMedialChain> expected(ref.chains.begin(), ref.chains.begin() + oChains);
    expected.insert(expected.end(), ref.chains.begin() + oChains + squareChains, ref.chains.end());
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        const RunAs as(threads, true);
        // The chains are appended to those given.
        std::vector<CMedialChain> chains(1);
        EXPECT_TRUE(Compute_Medial_Chains(with(flat), chains));
        EXPECT_EQ(Medial_Last_Times().parts, 3);
        EXPECT_EQ(Medial_Last_Times().failed, 1);
        ASSERT_FALSE(chains.empty());
        EXPECT_TRUE(chains.front().empty());
        ExpectSameChains(expected, std::vector<CMedialChain>(chains.begin() + 1, chains.end()));
        // No part built: false, nothing appended.
        const size_t before = chains.size();
        EXPECT_FALSE(Compute_Medial_Chains({flat, {CVector(0, 0, 0), CVector(10, 0, 0), CVector(5, 0, 0)}}, chains));
        EXPECT_EQ(Medial_Last_Times().parts, 2);
        EXPECT_EQ(Medial_Last_Times().failed, 2);
        EXPECT_EQ(chains.size(), before);
    }
}

TEST(MedialParts, TimesAddUpOverTheParts)
{
    const std::vector<CContourSample> cs = TextLine();
    const Computed one = Compute(cs, 1, true);
    const CMedialTimes& t = one.times;
    EXPECT_GT(t.diagram, 0.0);
    EXPECT_GE(t.split, 0.0);
    // On one thread the stages fill the wall time.
    EXPECT_LE(t.split + t.sites + t.diagram + t.walk, t.wall + 1e-6);
    EXPECT_GT(t.split + t.sites + t.diagram + t.walk, 0.5 * t.wall);
}
