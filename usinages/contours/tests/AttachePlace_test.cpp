// The tab's outline on its operation's contour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "contours/Attache.h"
#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "operations/OneUsinage.h"
#include "operations/tests/OperationTestKind.h"

namespace {

// Checks the outline a tab gets from PlaceOnContours: a foot on the contour, a top raised by the
// height, and flanks between them. A test builds a contour with AddPath or AddSquare, gives the
// tab a position as a fraction of the length, places it, and compares the result. Describe turns
// the outline into text in list order, so those tests fix the order of the pieces as well as their
// coordinates; OutlineLengthAtZ measures foot or top where the division into pieces does not
// matter.
class TabOperation : public CTestOperation {
public:
    TabOperation() : CTestOperation(1, 5) {}
};

// Segments through the points, closed back to the first one when asked.
void AddPath(CGrElemTree& tree, const std::vector<CVector>& pts, bool close)
{
    // Written as i + 1 < size() because size() - 1 would wrap round for an empty, unsigned size.
    // Closing the path calls back() and front() and so needs at least one point.
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        tree.AddTail(new CSegment_type(pts[i], pts[i + 1]));
    if (close)
        tree.AddTail(new CSegment_type(pts.back(), pts.front()));
}

// Starts at (0, 0) and runs along X first, with a length of 4 * side. For side 100 the position
// 0.125 is therefore 50, the middle of the first side.
void AddSquare(CGrElemTree& tree, double side, double z)
{
    AddPath(tree,
            {CVector(0, 0, z), CVector(side, 0, z), CVector(side, side, z), CVector(0, side, z)},
            true);
}

// Makes coordinates comparable as text at four decimals. Adding 0.0 turns a negative zero into a
// plain one, but a value such as -0.00001 still prints with a minus sign after rounding, which the
// loop below removes.
std::string Pt(double x, double y, double z)
{
    char b[96];
    std::snprintf(b, sizeof b, "%.4f,%.4f,%.4f", x + 0.0, y + 0.0, z + 0.0);
    // -0.0000 reads as 0.0000
    std::string s(b);
    for (size_t p; (p = s.find("-0.0000")) != std::string::npos;)
        s.replace(p, 7, "0.0000");
    return s;
}

// A segment from (a, b, c) to (d, e, f) as "start>end".
std::string S(double a, double b, double c, double d, double e, double f)
{
    return Pt(a, b, c) + ">" + Pt(d, e, f);
}

// Every outline element as "start>end".
std::vector<std::string> Describe(COneAttache& tab)
{
    // The pieces are listed in outline order and with their own direction, so a reversed segment
    // counts as a difference.
    std::vector<std::string> out;
    CGrElemTree& o = tab.GetOutline();
    for (POSITION pos = o.GetHeadPosition(); pos;) {
        CGeometrie* g = dynamic_cast<CGeometrie*>(o.GetNext(pos));
        double a, b, c, d, e, f;
        g->GetStartPoint(a, b, c);
        g->GetEndPoint(d, e, f);
        out.push_back(S(a, b, c, d, e, f));
    }
    return out;
}

// Adds up the pieces whose two ends both lie at height z. Sloped and upright flanks have ends at
// different heights and drop out, so with z at the foot or the top this gives the length of that
// part.
double OutlineLengthAtZ(COneAttache& tab, double z)
{
    double sum = 0;
    CGrElemTree& o = tab.GetOutline();
    for (POSITION pos = o.GetHeadPosition(); pos;) {
        CGeometrie* g = dynamic_cast<CGeometrie*>(o.GetNext(pos));
        double a, b, c, d, e, f;
        g->GetStartPoint(a, b, c);
        g->GetEndPoint(d, e, f);
        if (std::fabs(c - z) < 1e-9 && std::fabs(f - z) < 1e-9)
            sum += g->GetLength();
    }
    return sum;
}

} // namespace

TEST(AttachePlace, TheLowerGeometryTreeCarriesTheTab)
{
    // secondZ is the height of the second contour, footZ the height where the tab's foot must then
    // lie.
    struct Case {
        double secondZ;
        double footZ;
    };
    // Lower by more than 5e-7: the second tree; level or higher: the first.
    for (const Case c : {Case{-5.0, -5.0}, Case{-4e-7, 0.0}, Case{5.0, 0.0}}) {
        TabOperation op;
        AddSquare(*op.geometry, 100, 0.0);
        AddSquare(*op.secondContour, 100, c.secondZ);
        COneAttache tab(10, 2, 0, 0);
        tab.SetParam(0.125);
        tab.PlaceOnContours(op.geometry, op.secondContour);
        ASSERT_FALSE(tab.GetOutline().IsEmpty()) << c.secondZ;
        // The narrow tolerance of 1e-9 tells the two trees apart even when the second lies just
        // 4e-7 lower.
        EXPECT_NEAR(OutlineLengthAtZ(tab, c.footZ), 10.0, 1e-9) << c.secondZ;
        EXPECT_NEAR(OutlineLengthAtZ(tab, c.footZ + 2), 10.0, 1e-9) << c.secondZ;
    }
}

TEST(AttachePlace, WithoutContourTheOutlineIsGone)
{
    TabOperation op;
    COneAttache tab(10, 2, 0, 0);
    // A leftover piece, so that the test shows the old outline being dropped and not merely one
    // that was empty from the start.
    tab.GetOutline().AddTail(new CSegment_type(CVector(0, 0, 0), CVector(1, 0, 0)));
    tab.PlaceOnContours(op.geometry, op.secondContour);
    EXPECT_TRUE(tab.GetOutline().IsEmpty());
    // A second contour alone is not the operation's contour.
    AddSquare(*op.secondContour, 10, -1);
    tab.PlaceOnContours(op.geometry, op.secondContour);
    EXPECT_TRUE(tab.GetOutline().IsEmpty());
}

TEST(AttachePlace, AtTheStartOfAnOpenContourTheTabIsClampedWithoutFlankThere)
{
    // The contour is 100 long and open, so a foot reaching past an end cannot wrap and is cut
    // there.
    TabOperation op;
    AddPath(*op.geometry, {CVector(0, 0, 0), CVector(100, 0, 0)}, false);
    // Sloped: run r = 2 at the end only; the top starts at the contour's start.
    COneAttache sloped(10, 2, 45, 0);
    // The run is 2 * tan(45) = 2, so the full foot is 10 + 2 * 2 = 14. Centred on the start, 7 of
    // it remains, and of the top 5.
    sloped.PlaceOnContours(op.geometry, op.secondContour);
    EXPECT_EQ(Describe(sloped), (std::vector<std::string>{
                                    S(0, 0, 0, 7, 0, 0),  // foot: B/2 = 7 after the start
                                    S(7, 0, 0, 5, 0, 2),  // end flank
                                    S(0, 0, 2, 5, 0, 2),  // top
                                }));
    // Vertical flanks: the two uprights stand at both ends of the clamped foot.
    COneAttache vertical(10, 2, 0, 0);
    // With slope 0 there is no run: foot and top have the same length of 5, and uprights join
    // them.
    vertical.PlaceOnContours(op.geometry, op.secondContour);
    EXPECT_EQ(Describe(vertical), (std::vector<std::string>{
                                      S(0, 0, 0, 5, 0, 0),
                                      S(0, 0, 2, 5, 0, 2),
                                      S(0, 0, 0, 0, 0, 2),
                                      S(5, 0, 0, 5, 0, 2),
                                  }));
    // At the end: clamped there, no flank at the end.
    COneAttache last(10, 2, 45, 0);
    // Position 1.0 is the far end, at 100: the foot keeps 93 to 100 and the top 95 to 100.
    last.SetParam(1.0);
    last.PlaceOnContours(op.geometry, op.secondContour);
    EXPECT_EQ(Describe(last), (std::vector<std::string>{
                                  S(93, 0, 0, 100, 0, 0),
                                  S(93, 0, 0, 95, 0, 2),
                                  S(95, 0, 2, 100, 0, 2),
                              }));
}

TEST(AttachePlace, OnAClosedContourTheTabWrapsAroundTheStart)
{
    TabOperation op;
    AddSquare(*op.geometry, 100, 1.0);
    COneAttache tab(20, 3, 0, 1);
    tab.SetParam(0.01);  // 4 mm after the start: the tab runs from 394 to 14
    // Half the width is 10, so the tab starts at 4 - 10 = -6, which is 394 on the closed contour,
    // at (0, 6) on the last side. Foot and top are each split in two at the corner, and both
    // uprights stand at the real ends.
    tab.PlaceOnContours(op.geometry, op.secondContour);
    EXPECT_EQ(Describe(tab), (std::vector<std::string>{
                                 S(0, 6, 1, 0, 0, 1),
                                 S(0, 0, 1, 14, 0, 1),
                                 S(0, 6, 4, 0, 0, 4),
                                 S(0, 0, 4, 14, 0, 4),
                                 S(0, 6, 1, 0, 6, 4),
                                 S(14, 0, 1, 14, 0, 4),
                             }));
}

TEST(AttachePlace, AFootNotShorterThanTheContourCoversItWhole)
{
    {
        TabOperation op;
        AddSquare(*op.geometry, 10, 0.0);
        COneAttache tab(40, 1, 0, 0);  // B = L
        // A position in the middle of a side shows that it plays no part once the foot covers the
        // contour.
        tab.SetParam(0.3);
        tab.PlaceOnContours(op.geometry, op.secondContour);
        EXPECT_NEAR(OutlineLengthAtZ(tab, 0.0), 40.0, 1e-9);
        EXPECT_NEAR(OutlineLengthAtZ(tab, 1.0), 40.0, 1e-9);
        // Four sides for the foot, four for the top and two uprights. A foot started at an offset
        // would cut one side in two and give more pieces.
        EXPECT_EQ(tab.GetOutline().GetCount(), 10);  // foot, top, two uprights
    }
    {
        TabOperation op;
        AddPath(*op.geometry, {CVector(0, 0, 0), CVector(10, 0, 0)}, false);
        COneAttache tab(-25, 1, 0, 0);  // the width counts by its size
        // Position 0.9 would normally reach past the end, but a width of 25 on a length of 10
        // covers the segment from end to end.
        tab.SetParam(0.9);
        tab.PlaceOnContours(op.geometry, op.secondContour);
        EXPECT_EQ(tab.GetWidth(), 25);
        EXPECT_EQ(Describe(tab), (std::vector<std::string>{
                                     S(0, 0, 0, 10, 0, 0),
                                     S(0, 0, 1, 10, 0, 1),
                                     S(0, 0, 0, 0, 0, 1),
                                     S(10, 0, 0, 10, 0, 1),
                                 }));
    }
}

TEST(AttachePlace, HeightZeroGivesTheFootAlone)
{
    TabOperation op;
    AddSquare(*op.geometry, 100, 0.0);
    // The slope of 30 has no effect: the run is height * tan(slope), which is 0. The foot is then
    // just the width, 50 - 10 to 50 + 10.
    COneAttache tab(20, 0.0, 30, 0);
    tab.SetParam(0.125);
    tab.PlaceOnContours(op.geometry, op.secondContour);
    EXPECT_EQ(Describe(tab), (std::vector<std::string>{S(40, 0, 0, 60, 0, 0)}));
}

TEST(AttachePlace, SlopedFlanksRiseLinearlyOverTheRun)
{
    // Flanks of run r = 3 crossing a corner; width 0 leaves no top.
    {
        TabOperation op;
        AddPath(*op.geometry, {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 10, 0)}, false);
        COneAttache tab(0, 3, 45, 0);
        // The middle is at 0.45 * 20 = 9 and the foot runs from 6 to 12, that is to (10, 2) past
        // the corner. The second flank is split at the corner, 2 from the tab's end, where its
        // height is 2 * 3 / 3 = 2.
        tab.SetParam(0.45);
        tab.PlaceOnContours(op.geometry, op.secondContour);
        EXPECT_EQ(Describe(tab), (std::vector<std::string>{
                                     S(6, 0, 0, 10, 0, 0),
                                     S(10, 0, 0, 10, 2, 0),
                                     S(6, 0, 0, 9, 0, 3),
                                     S(10, 2, 0, 10, 0, 2),
                                     S(10, 0, 2, 9, 0, 3),
                                 }));
    }
    // On an arc the flank follows the arc's points; Z grows with the distance from the
    // tab's end along the contour: z = s * height / r.
    {
        TabOperation op;
        const double R = 10;
        const double h = R * std::sqrt(0.5);
        // A quarter circle about the origin, given by start, middle and end; h is the coordinate
        // of its middle at 45 degrees.
        op.geometry->AddTail(new CArc_type(CVector(R, 0, 0), CVector(h, h, 0), CVector(0, R, 0)));
        const double height = 2, slope = 60, width = 2;
        // The run is 2 * tan(60), about 3.46, so the foot is about 8.93. It fits in the arc's
        // length of about 15.71, so no end is clamped.
        const double r = height * std::tan(slope * M_PI / 180);
        const double L = R * M_PI / 2;
        const double foot = width + 2 * r;
        COneAttache tab(width, height, slope, 0);
        tab.SetParam(0.5);
        tab.PlaceOnContours(op.geometry, op.secondContour);
        const double a0 = (L / 2 - foot / 2) / R, a1 = (L / 2 + foot / 2) / R;  // tab ends, radians
        int rising = 0;
        CGrElemTree& o = tab.GetOutline();
        for (POSITION pos = o.GetHeadPosition(); pos;) {
            CGeometrie* g = dynamic_cast<CGeometrie*>(o.GetNext(pos));
            CVector p[2];
            g->GetStartPoint(p[0].x, p[0].y, p[0].z);
            g->GetEndPoint(p[1].x, p[1].y, p[1].z);
            // Level pieces belong to the foot or the top; what is left are the chords of the
            // flanks.
            if (std::fabs(p[0].z - p[1].z) < 1e-12)
                continue;
            ++rising;
            for (const CVector& q : p) {
                const double a = std::atan2(q.y, q.x);
                // The distance is taken to the nearer end of the tab, since a piece may belong to
                // either flank. Multiplying the angle by R turns it into a length along the arc.
                const double s = std::fmin(std::fabs(a - a0), std::fabs(a - a1)) * R;
                EXPECT_NEAR(q.z, s * height / r, 1e-9);
                EXPECT_LE(s, r + 1e-9);
                // The ends of the chords lie on the circle even though the chords between them do
                // not.
                EXPECT_NEAR(std::hypot(q.x, q.y), R, 1e-9);
            }
        }
        EXPECT_GT(rising, 4);  // more than one chord per flank
        EXPECT_NEAR(OutlineLengthAtZ(tab, height), width, 1e-6);
        EXPECT_NEAR(OutlineLengthAtZ(tab, 0.0), foot, 1e-6);
    }
}

TEST(AttachePlace, ScaledTabOnScaledContourKeepsItsPlace)
{
    TabOperation op;
    AddSquare(*op.geometry, 100, 0.0);
    COneAttache tab(10, 2, 0, 0);
    tab.SetParam(0.125);
    tab.PlaceOnContours(op.geometry, op.secondContour);
    CMatrix44 twice;
    twice.Scale(2);
    // Width and height double but the position stays, because it is a fraction of the length and
    // not a distance.
    tab.Transform(twice);
    EXPECT_EQ(tab.GetWidth(), 20);
    EXPECT_EQ(tab.GetHeight(), 4);
    EXPECT_EQ(tab.GetParam(), 0.125);
    EXPECT_EQ(Describe(tab)[0], S(90, 0, 0, 110, 0, 0));  // the outline went along
    // Until here the contour still has its old size. Once it is scaled too, 0.125 * 800 = 100 is
    // the middle, and placing again gives the same foot as the transformed outline.
    Chain_Transform(*op.geometry, twice);
    tab.PlaceOnContours(op.geometry, op.secondContour);
    EXPECT_EQ(Describe(tab), (std::vector<std::string>{
                                 S(90, 0, 0, 110, 0, 0),
                                 S(90, 0, 4, 110, 0, 4),
                                 S(90, 0, 0, 90, 0, 4),
                                 S(110, 0, 0, 110, 0, 4),
                             }));
}

TEST(AttachePlace, ReattachPlacesEveryTabOfTheList)
{
    TabOperation op;
    AddSquare(*op.geometry, 100, 0.0);
    op.tabs = new CAttacheList;
    // On the contour of 400 these positions are 50 and 250: the middle of the first side and the
    // middle of the third.
    for (double p : {0.125, 0.625}) {
        COneAttache* t = new COneAttache(10, 2, 0, 0);
        t->SetParam(p);
        op.tabs->AddTail(t);
    }
    op.ReattachTabs();
    EXPECT_EQ(Describe(*op.tabs->GetHead())[0], S(45, 0, 0, 55, 0, 0));
    // The third side runs from (100, 100) back to (0, 100), so this foot goes from the larger X to
    // the smaller one.
    EXPECT_EQ(Describe(*op.tabs->GetTail())[0], S(55, 100, 0, 45, 100, 0));
}
