// Scan lines across closed contours: heights, pairs, touching vertices, rings, circles.
#include <cstdlib>

#include "ChainTestUtil.h"
#include "contours/ProfileHatch.h"

namespace {

struct HatchTest : ChainTest {
    void TearDown() override
    {
        FreeLines();
        contour.DeleteAll();
        ChainTest::TearDown();
    }
    void FreeLines()
    {
        for (POSITION pos = lines.GetHeadPosition(); pos;) {
            CSweepLine* line = lines.GetNext(pos);
            for (POSITION q = line->GetHeadPosition(); q;)
                std::free(line->GetNext(q));
            delete line;
        }
        lines.RemoveAll();
    }
    // The x of every record of line i, left to right.
    std::vector<double> Xs(int i)
    {
        std::vector<double> xs;
        CSweepLine* line = lines.GetAt(lines.FindIndex(i));
        for (POSITION q = line->GetHeadPosition(); q;)
            xs.push_back(line->GetNext(q)->x);
        return xs;
    }
    // The height of line i: the y of its first record crossing an element of the given
    // parity (a side lying on the line gives its end point instead, up to 0.00015 off it).
    double Y(int i, int parity = -1)
    {
        CSweepLine* line = lines.GetAt(lines.FindIndex(i));
        for (POSITION q = line->GetHeadPosition(); q;) {
            const SweepCrossing* c = line->GetNext(q);
            if (parity < 0 || c->element % 2 == parity)
                return c->y;
        }
        return 1e300;
    }

    CGrElemTree contour;
    CSweepLineList lines;
};

void ExpectXs(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-4) << i;
}

}

TEST_F(HatchTest, RectangleLinesFromTheTopOneStepApart)
{
    struct Case {
        double step;
        std::vector<double> heights;
    } cases[] = {
        {3.0, {9.99995, 7, 4, 1, 0.00005}},
        {2.5, {9.99995, 7.5, 5, 2.5, 0.00005}},
    };
    Rect(contour, 0, 2, 6, 12);  // 10 high, its bottom at 2
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Profile_Hatch(contour, c.step, lines);
        ASSERT_EQ(lines.GetCount(), static_cast<int>(c.heights.size()));
        for (int i = 0; i < lines.GetCount(); ++i) {
            EXPECT_NEAR(Y(i, 1) - 2.0, c.heights[i], 1e-9) << i;  // the sides
            ExpectXs(Xs(i), {0, 6});
            CSweepLine* line = lines.GetAt(lines.FindIndex(i));
            EXPECT_EQ(line->GetHead()->profile, 0);
        }
        // A middle line: the left side (element 3) and the right side (element 1).
        CSweepLine* mid = lines.GetAt(lines.FindIndex(2));
        EXPECT_EQ(mid->GetHead()->element, 3);
        EXPECT_EQ(mid->GetTail()->element, 1);
        FreeLines();
    }
}

TEST_F(HatchTest, RingGivesTwoPairsOnTheMiddleLines)
{
    contour.AddTail(Circle(0, 0, 10));
    CArc_type* inner = Circle(0, 0, 4.5);
    inner->Reverse();
    contour.AddTail(inner);
    Profile_Hatch(contour, 3.0, lines);
    ASSERT_EQ(lines.GetCount(), 8);  // 9.99995, 7, 4, 1, -2, -5, -8, -9.99995
    for (int i = 0; i < 8; ++i) {
        const double y = Y(i);
        SCOPED_TRACE(y);
        const double xo = std::sqrt(100.0 - y * y);
        if (std::fabs(y) < 4.5) {
            const double xi = std::sqrt(4.5 * 4.5 - y * y);
            ExpectXs(Xs(i), {-xo, -xi, xi, xo});
        } else {
            ExpectXs(Xs(i), {-xo, xo});
        }
    }
}

TEST_F(HatchTest, TouchingVertexGivesNoExtraPair)
{
    // A notch hanging from the top down to (5,4): the line at 4 only touches it there.
    Polygon(contour, {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 10, 0), CVector(5, 4, 0),
                      CVector(0, 10, 0)});
    Profile_Hatch(contour, 3.0, lines);
    ASSERT_EQ(lines.GetCount(), 5);
    ExpectXs(Xs(1), {0, 2.5, 7.5, 10});  // 7: both sides of the notch
    EXPECT_NEAR(Y(2), 4.0, 1e-9);
    ExpectXs(Xs(2), {0, 10});
    ExpectXs(Xs(3), {0, 10});
}

TEST_F(HatchTest, BottomVertexIsWrittenTwice)
{
    Polygon(contour, {CVector(5, 0, 0), CVector(10, 10, 0), CVector(0, 10, 0)});
    Profile_Hatch(contour, 3.0, lines);
    ASSERT_EQ(lines.GetCount(), 5);
    CSweepLine* bottom = lines.GetTail();
    ASSERT_EQ(bottom->GetCount(), 2);
    EXPECT_NE(bottom->GetHead(), bottom->GetTail());  // two records
    EXPECT_NEAR(bottom->GetHead()->x, 5.0, 1e-4);
    EXPECT_NEAR(bottom->GetTail()->x, bottom->GetHead()->x, 0.0);
}

TEST_F(HatchTest, CircleLineThroughItsStartPoint)
{
    // The line at the centre's height passes the circle's start (5,0): still a pair.
    contour.AddTail(ArcAt(0, 0, 5, 0, GEOM_PI));
    contour.AddTail(ArcAt(0, 0, 5, GEOM_PI, 2 * GEOM_PI));
    Profile_Hatch(contour, 2.5, lines);
    ASSERT_EQ(lines.GetCount(), 5);
    ExpectXs(Xs(2), {-5, 5});
    FreeLines();
    contour.DeleteAll();
    contour.AddTail(Circle(0, 0, 5));
    contour.AddTail(Circle(20, 0, 1));  // two elements at least
    Profile_Hatch(contour, 2.5, lines);
    ASSERT_EQ(lines.GetCount(), 5);
    EXPECT_NEAR(Y(2), 0.0, 1e-9);
    ExpectXs(Xs(2), {-5, 5, 19, 21});
}

TEST_F(HatchTest, NothingForTooFewElementsOrNoStep)
{
    contour.AddTail(Circle(0, 0, 5));
    Profile_Hatch(contour, 1.0, lines);
    EXPECT_TRUE(lines.IsEmpty());
    contour.DeleteAll();
    Rect(contour, 0, 0, 4, 4);
    Profile_Hatch(contour, 0.0, lines);
    Profile_Hatch(contour, -1.0, lines);
    EXPECT_TRUE(lines.IsEmpty());
}
