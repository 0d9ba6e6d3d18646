// Turning roughing passes over hatched areas: pass order and direction, links and records,
// the both-ways mode, degenerate pairs, fillets at the ends of the passes.
#include <algorithm>
#include <string>

#include "ChainTestUtil.h"
#include "contours/ProfileHatch.h"
#include "contours/TurnRough.h"
#include "geometry/Tech_infos_type.h"

namespace {

struct RoughTest : ChainTest {
    void TearDown() override
    {
        path.DeleteAll();
        contour.DeleteAll();
        ChainTest::TearDown();
    }
    // Hatches the contour and runs the passes on it; the lines are consumed.
    void Run(double step, int order, int dir, BYTE mode, int follow, int compensate, double band,
             double radius)
    {
        CSweepLineList lines;
        Profile_Hatch(contour, step, lines);
        ASSERT_FALSE(lines.IsEmpty());
        Turn_Rough_Passes(path, contour, lines, order, dir, mode, follow, compensate, 9, 3, band,
                          radius);
        EXPECT_TRUE(lines.IsEmpty());
    }
    // The path as text: "29", "22:1", "9:3" for records, "L" for link elements (between 29
    // and 30) and contour-following moves, "A" for arcs, ">" and "<" for the passes
    // (horizontal segments outside the links) running towards +X or -X.
    std::vector<std::string> Tokens()
    {
        std::vector<std::string> t;
        bool inLink = false;
        for (POSITION pos = path.GetHeadPosition(); pos;) {
            CGraphicElem* e = path.GetNext(pos);
            if (CTech_infos_type* r = dynamic_cast<CTech_infos_type*>(e)) {
                std::string s = std::to_string(r->GetKind());
                if (r->GetKind() == 29)
                    inLink = true;
                else if (r->GetKind() == 30)
                    inLink = false;
                else
                    s += ":" + std::to_string(static_cast<int>(r->GetValue()));
                t.push_back(s);
            } else if (e->GetType() == 3) {
                t.push_back("A");
            } else if (!inLink && IsLevel(e)) {
                t.push_back(EndOf(e).x > StartOf(e).x ? ">" : "<");
            } else {
                t.push_back("L");
            }
        }
        return t;
    }
    static bool IsLevel(CGraphicElem* e)
    {
        return e->GetType() == 2 && std::fabs(StartOf(e).y - EndOf(e).y) < 0.001
            && StartOf(e).DistXY(EndOf(e)) > 0.001;
    }
    std::vector<CGraphicElem*> Passes()
    {
        std::vector<CGraphicElem*> p;
        const std::vector<std::string> t = Tokens();
        int i = 0;
        for (POSITION pos = path.GetHeadPosition(); pos; ++i) {
            CGraphicElem* e = path.GetNext(pos);
            if (t[i] == ">" || t[i] == "<")
                p.push_back(e);
        }
        return p;
    }
    int Count(const std::string& token)
    {
        const auto t = Tokens();
        return static_cast<int>(std::count(t.begin(), t.end(), token));
    }

    CGrElemTree contour;
    CGrElemTree path;
};

// The bump of BumpContour: a notch rising from the bottom to (10,6), 20 wide, 10 high.
void BumpContour(CGraphicElemList& l)
{
    Polygon(l, {CVector(0, 0, 0), CVector(7, 0, 0), CVector(10, 6, 0), CVector(13, 0, 0),
                CVector(20, 0, 0), CVector(20, 10, 0), CVector(0, 10, 0)});
}

}

TEST_F(RoughTest, OneWayUnlimitedBandGivesOnePassPerLine)
{
    struct Case {
        int order, dir;
        const char* pass;
        bool topFirst;
    } cases[] = {{1, 1, ">", true}, {0, 1, ">", false}, {1, 0, "<", true}, {0, 0, "<", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order * 10 + c.dir);
        Rect(contour, 0, 0, 4, 10);
        Run(3.0, c.order, c.dir, 0, 0, 0, TURN_UNLIMITED_BAND, 0.0);
        EXPECT_EQ(Tokens(), std::vector<std::string>(5, c.pass));
        const std::vector<CGraphicElem*> passes = Passes();
        ASSERT_EQ(passes.size(), 5u);
        for (size_t i = 1; i < passes.size(); ++i) {
            if (c.topFirst)
                EXPECT_GT(StartOf(passes[i - 1]).y, StartOf(passes[i]).y);
            else
                EXPECT_LT(StartOf(passes[i - 1]).y, StartOf(passes[i]).y);
        }
        for (CGraphicElem* p : passes) {
            EXPECT_NEAR(std::fabs(EndOf(p).x - StartOf(p).x), 4.0, 1e-9);
            EXPECT_EQ(StartOf(p).z, 0.0);
        }
        path.DeleteAll();
        contour.DeleteAll();
    }
}

TEST_F(RoughTest, BothWaysMarksEveryPass)
{
    Rect(contour, 0, 0, 4, 10);
    Run(3.0, 1, 1, 2, 0, 1, TURN_UNLIMITED_BAND, 0.0);
    // The top line is reached along the top edge from its left crossing and run backward;
    // the lower lines alternate without link elements.
    const std::vector<std::string> want = {
        "29", "L", "22:0", "10:3", "30", "<",
        "29", "22:1", "9:3", "30", ">",
        "29", "22:0", "10:3", "30", "<",
        "29", "22:1", "9:3", "30", ">",
        "29", "22:0", "10:3", "30", "<"};
    EXPECT_EQ(Tokens(), want);
    // The link runs along the top edge.
    CGraphicElem* link = path.GetAt(path.FindIndex(1));
    EXPECT_NEAR(StartOf(link).y, 10.0, 1e-9);
    EXPECT_NEAR(EndOf(link).y, 10.0, 1e-9);

    // Without compensation: no side records.
    path.DeleteAll();
    Run(3.0, 1, 1, 2, 0, 0, TURN_UNLIMITED_BAND, 0.0);
    EXPECT_EQ(Count("9:3") + Count("10:3"), 0);
    EXPECT_EQ(Count("29"), 5);
}

TEST_F(RoughTest, BumpBetweenTwoPairsIsPassedOverByALink)
{
    BumpContour(contour);
    // Unlimited band: every second pair is reached over the bump; the first way tried along
    // the contour goes down from the bump, except on the bottom line, where it goes round the
    // top of the contour (nothing lies below that line).
    Run(2.5, 1, 1, 0, 0, 0, TURN_UNLIMITED_BAND, 0.0);
    const std::vector<std::string> unlimited = {">", ">", ">", "29", "L", "L", "30", ">",
                                                ">", "29", "L", "L", "30", ">",
                                                ">", "29", "L", "L", "L", "L", "L", "30", ">"};
    EXPECT_EQ(Tokens(), unlimited);
    // The link on the line at 5 climbs to the bump's top and comes back to the line.
    CGraphicElem* up = path.GetAt(path.FindIndex(4));
    CGraphicElem* down = path.GetAt(path.FindIndex(5));
    ExpectNear(StartOf(up), CVector(9.5, 5, 0), 1e-9);
    ExpectNear(EndOf(up), CVector(10, 6, 0), 1e-9);
    ExpectNear(EndOf(down), CVector(10.5, 5, 0), 1e-9);

    // A band of 2.5: the link over the bump at 5 (rising 1) stays; at 2.5 it would rise 3.5,
    // so that pair waits for an approach from a machined crossing.
    path.DeleteAll();
    Run(2.5, 1, 1, 0, 0, 0, 2.5, 0.0);
    EXPECT_EQ(Passes().size(), 8u);
    int bumpLinks = 0;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() == 2 && std::fabs(EndOf(e).y - 6.0) < 1e-9
            && std::fabs(EndOf(e).x - 10.0) < 1e-9)
            ++bumpLinks;
    }
    EXPECT_EQ(bumpLinks, 1);
    EXPECT_EQ(Count("29"), Count("30"));
}

TEST_F(RoughTest, DegeneratePairWritesNoPass)
{
    // A triangle pointing down: the bottom line only touches its vertex (one record twice).
    Polygon(contour, {CVector(5, 0, 0), CVector(10, 10, 0), CVector(0, 10, 0)});
    Run(3.0, 1, 1, 2, 0, 1, TURN_UNLIMITED_BAND, 0.0);
    EXPECT_EQ(Passes().size(), 4u);
    EXPECT_EQ(Count("29"), 4);  // the bottom pair's records are dropped with it

    path.DeleteAll();
    Run(3.0, 1, 1, 2, 1, 1, TURN_UNLIMITED_BAND, 0.0);
    EXPECT_EQ(Passes().size(), 4u);
    EXPECT_EQ(Count("29"), 5);  // written when the contour is followed
}

TEST_F(RoughTest, CornerRadiusIsCutToTheShorterLength)
{
    // One-way, following the contour back up to the line before after each pass: the fillet
    // between a pass and the first following element (3 long, 1 from the bottom; the top
    // line's left record is the top side's end, at 10) takes the shorter of their lengths.
    struct Case {
        double width;
        std::vector<double> radii;
    } cases[] = {{4.0, {3, 3, 3, 1}}, {2.0, {2, 2, 2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        path.DeleteAll();
        contour.DeleteAll();
        Rect(contour, 0, 0, c.width, 10);
        Run(3.0, 1, 1, 0, 1, 0, TURN_UNLIMITED_BAND, 100.0);
        std::vector<double> radii;
        for (POSITION pos = path.GetHeadPosition(); pos;) {
            CGraphicElem* e = path.GetNext(pos);
            if (e->GetType() == 3)
                radii.push_back(std::fabs(static_cast<CArc_type*>(e)->GetRadius()));
        }
        ASSERT_EQ(radii.size(), c.radii.size());
        for (size_t i = 0; i < radii.size(); ++i)
            EXPECT_NEAR(radii[i], c.radii[i], 1e-6) << i;
        // Pass, fillet and followed element join up (a pass no longer than the radius is
        // used up by it).
        CGraphicElem* before = nullptr;
        for (POSITION pos = path.GetHeadPosition(); pos;) {
            CGraphicElem* e = path.GetNext(pos);
            if (e->GetType() == 3 && pos) {
                ExpectNear(EndOf(before), StartOf(e), 1e-6);
                ExpectNear(EndOf(e), StartOf(path.GetAt(pos)), 1e-6);
            }
            before = e;
        }
    }
    contour.DeleteAll();
    Rect(contour, 0, 0, 4, 10);

    // A small radius is kept; without following, only the arcs are written.
    path.DeleteAll();
    Run(3.0, 1, 1, 0, 0, 0, TURN_UNLIMITED_BAND, 0.5);
    EXPECT_EQ(Count("A"), 4);
    EXPECT_EQ(Count("L"), 0);
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() == 3) {
            EXPECT_NEAR(std::fabs(static_cast<CArc_type*>(e)->GetRadius()), 0.5, 1e-9);
        }
    }
}

TEST_F(RoughTest, EmptyLinesWriteNothing)
{
    Rect(contour, 0, 0, 4, 10);
    CSweepLineList lines;
    Turn_Rough_Passes(path, contour, lines, 1, 1, 0, 0, 0, 9, 0, 2.0, 0.0);
    EXPECT_TRUE(path.IsEmpty());
    lines.AddTail(new CSweepLine());  // a line without records is dropped
    Turn_Rough_Passes(path, contour, lines, 1, 1, 2, 1, 0, 9, 0, 2.0, 1.0);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_TRUE(lines.IsEmpty());
}
