// Hole positions from picked elements, headless on element lists: classification and merging,
// the depths of stacked circles, the Z-max and D-max filters, the header text filters and sort
// keys, the result's order and the profile value of the pick state.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "drilling_turning/holes_dialog/HolesOptims.h"
#include "drilling_turning/holes_dialog/PickPositions.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "geometry/Spline_type.h"

namespace {

// The same value as the default arc tolerance checked in the last test.
constexpr double kTol = 0.0005;

// The picked elements of a test: the elements live as long as the list.
struct PickedList {
    // Declared before the candidates, so it is destroyed after them and no pick outlives its
    // element.
    std::vector<std::unique_ptr<CGraphicElem>> elems;
    CPickCandidates candidates;

    // Takes ownership of the element and picks it once. Calling Pick again with the same element
    // adds a second candidate for it, as a repeated click would.
    CGraphicElem* Add(CGraphicElem* e)
    {
        elems.emplace_back(e);
        Pick(e);
        return e;
    }
    void Pick(CGraphicElem* e)
    {
        CPickCandidate c;
        c.pick.reset(new ElPick(e, nullptr, 0, 0, 0));
        candidates.push_back(std::move(c));
    }
    void Circle(double x, double y, double z, double d)
    {
        // Start and end are the same point, which does not tell a whole turn from an arc of no
        // length, so the circle is declared full before the update.
        auto* a = new CArc_type(CVector(x + d / 2, y, z), CVector(x + d / 2, y, z), 1, CVector(x, y, z));
        a->SetFullCircle();
        a->Update(true);
        Add(a);
    }
    void Arc(CVector s, CVector m, CVector e) { Add(new CArc_type(s, m, e)); }
    void Point(double x, double y, double z) { Add(new CPoint_type(x, y, z)); }
    // Classification must come first, because the rows are made from the classes it sets. It
    // changes the candidates in place, so a test can still inspect them afterwards.
    CFoundRows Rows()
    {
        Pick_ClassifyCandidates(candidates, nullptr, kTol, CAttributes());
        return Pick_FoundRows(candidates, nullptr);
    }
};

// A full circle made of a closed rational quadratic spline of nine poles.
CSpline_type* SplineCircle(double cx, double cy, double z, double r)
{
    // Each quarter is a quadratic arc whose middle pole lies on a corner of the enclosing square.
    // Such a corner has the weight cos 45° = √0.5, and the poles on the circle have 1.
    const double w = std::sqrt(0.5);
    const double px[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, py[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    double poles[9][4];
    for (int i = 0; i < 9; ++i) {
        const double wi = (i % 2) ? w : 1.0;
        poles[i][0] = cx + r * px[i];
        poles[i][1] = cy + r * py[i];
        poles[i][2] = z;
        poles[i][3] = wi;
    }
    // Nine poles of degree 2 need 9 + 2 + 1 = 12 knots. The doubled inner knots separate the four
    // quarters.
    const double knots[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    return new CSpline_type(poles, 9, knots, 2, 0, 1);
}

// Builds the texts as the list would hold them. "%g" keeps six significant digits, enough for the
// values used here.
CFoundRow Row(double x, double y, double z, double d, const char* type = "Complet", double p = 0)
{
    CFoundRow r;
    r.x.Format("%g", x);
    r.y.Format("%g", y);
    r.z.Format("%g", z);
    r.diameter.Format("%g", d);
    r.depth.Format("%g", p);
    r.type = type;
    return r;
}

// Takes the rows by value, so one constant list can be run through several modes.
CFoundRows Depths(CFoundRows rows, int mode, double refZ = 0, bool chamfers = false)
{
    CHoleDepthSettings s;
    s.DepthMode = mode;
    s.ReferenceZ = refZ;
    s.KeepChamfersOnly = chamfers;
    Pick_ComputeDepths(rows, s, kTol);
    return rows;
}

// Finds a row by its diameter, so the tests do not depend on the order in which the depths leave
// the rows. The pointer is valid only while the list passed in lives unchanged.
const CFoundRow* Find(const CFoundRows& rows, double d)
{
    for (const CFoundRow& r : rows)
        if (std::fabs(r.D() - d) < 1e-9)
            return &r;
    return nullptr;
}

// Two arcs of 180° share centre, radius 5 and both ends. Together they close the circle, which
// gives one full row of diameter 10.
TEST(PickClassify, HalvesOfACircleMakeOneCompleteRow)
{
    PickedList l;
    l.Arc(CVector(5, 0, 0), CVector(0, 5, 0), CVector(-5, 0, 0));
    l.Arc(CVector(-5, 0, 0), CVector(0, -5, 0), CVector(5, 0, 0));
    const CFoundRows rows = l.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, "Complet");
    EXPECT_NEAR(rows[0].X(), 0, 1e-9);
    EXPECT_NEAR(rows[0].D(), 10, 1e-9);
}

TEST(PickClassify, RepeatedPicksGiveOneRow)
{
    PickedList l;
    l.Circle(10, 10, 0, 6);
    l.Pick(l.elems.back().get());
    l.Point(3, 4, 0);
    l.Pick(l.elems.back().get());
    const CFoundRows rows = l.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].type, "Complet");
    EXPECT_EQ(rows[1].type, "Point");
    EXPECT_NEAR(rows[0].X(), 10, 1e-9);
    EXPECT_NEAR(rows[0].D(), 6, 1e-9);
}

// The arcs run from 0° to 90° and from 180° to 270°. They touch nowhere and cover only half the
// circle, so the result stays partial.
TEST(PickClassify, SeparateArcsOfOneCircleGiveTheLaterPartial)
{
    PickedList l;
    const double s = 5 * std::sqrt(0.5);
    l.Arc(CVector(5, 0, 0), CVector(s, s, 0), CVector(0, 5, 0));
    l.Arc(CVector(-5, 0, 0), CVector(-s, -s, 0), CVector(0, -5, 0));
    const CFoundRows rows = l.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, "Partiel");
    EXPECT_EQ(rows[0].data, 0u);
    // The row is the second candidate's.
    EXPECT_EQ(l.candidates[0].PickClass, PICK_DISCARDED);
    EXPECT_EQ(l.candidates[1].PickClass, PICK_PARTIAL);
}

TEST(PickClassify, AnArcOutOfTheXYPlanesGivesNoRow)
{
    PickedList l;
    // The middle point has z = 5, so the arc stands upright in the XZ plane.
    l.Arc(CVector(5, 0, 0), CVector(0, 0, 5), CVector(-5, 0, 0));
    EXPECT_TRUE(l.Rows().empty());
}

TEST(PickClassify, AClosedSplineCircleIsCompleteAtItsTop)
{
    PickedList l;
    l.Add(SplineCircle(20, 30, -4, 3));
    const CFoundRows rows = l.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, "Complet");
    // The circle is recognised from a spline, so the check allows 0.001 here instead of the 1e-9
    // used for true arcs.
    EXPECT_NEAR(rows[0].X(), 20, 1e-3);
    EXPECT_NEAR(rows[0].Y(), 30, 1e-3);
    EXPECT_NEAR(rows[0].Z(), -4, 1e-3);
    EXPECT_NEAR(rows[0].D(), 6, 1e-3);
}

TEST(PickResult, RepeatedPlacesAndTheOrderOfPicking)
{
    PickedList l;
    l.Point(30, 0, 0);
    l.Point(10, 0, 0);
    l.Point(20, 0, 0);
    CFoundRows rows = l.Rows();
    // Retrieved in another order, one row twice.
    CFoundRows retrieved = {rows[2], rows[1], rows[0], rows[2]};
    // The retrieved x values are 20, 10, 30 and 20. The second 20 is left out as a repeated place,
    // and the other three are put back in the order picked: 30, 10, 20.
    std::vector<CPosition> r = Pick_Result(retrieved, l.candidates, nullptr, false);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].point.x, 30);
    EXPECT_EQ(r[1].point.x, 10);
    EXPECT_EQ(r[2].point.x, 20);
}

// Tests both sides of the limit with the rows reversed. With 199 the order of picking returns and
// x = 0 is first; with 200 the reversed order stays and x = 199 is first.
TEST(PickResult, From200PositionsTheRetrievedOrder)
{
    for (int n : {199, 200}) {
        PickedList l;
        for (int i = 0; i < n; ++i)
            l.Point(i, 0, 0);
        CFoundRows rows = l.Rows();
        CFoundRows retrieved(rows.rbegin(), rows.rend());
        std::vector<CPosition> r = Pick_Result(retrieved, l.candidates, nullptr, false);
        ASSERT_EQ(static_cast<int>(r.size()), n);
        EXPECT_EQ(r.front().point.x, n == 199 ? 0 : n - 1) << n;
        EXPECT_EQ(r.back().point.x, n == 199 ? n - 1 : 0) << n;
    }
}

TEST(PickDepths, ModeZeroKeepsEveryRow)
{
    const CFoundRows rows = Depths({Row(0, 0, 0, 10), Row(0, 0, -15, 10)}, 0);
    EXPECT_EQ(rows.size(), 2u);
}

// The deeper circle is given first, so the result cannot depend on the input order. From Z max the
// depth is 0 - (-15) = 15. From the reference at 5 it is 5 - (-15) = 20, and the row's Z moves up
// to 5.
TEST(PickDepths, FromZMaxAndFromTheReference)
{
    CFoundRows rows = Depths({Row(0, 0, -15, 10), Row(0, 0, 0, 10)}, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].Z(), 0, 1e-9);
    EXPECT_NEAR(rows[0].P(), 15, 1e-9);
    rows = Depths({Row(0, 0, -15, 10), Row(0, 0, 0, 10)}, 3, 5);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].Z(), 5, 1e-9);
    EXPECT_NEAR(rows[0].P(), 20, 1e-9);
}

// By sections the depth stops at the next circle below: 0 - (-5) = 5, although the same diameter
// goes on to -15.
TEST(PickDepths, BySectionsTheFirstStep)
{
    const CFoundRows rows = Depths({Row(0, 0, 0, 10), Row(0, 0, -5, 10), Row(0, 0, -15, 10)}, 2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].P(), 5, 1e-9);
}

// Ø20 goes from 0 to -5 and Ø10 from there to -15. From Z max both rows start at 0, with depths 5
// and 15. By sections Ø10 starts at its own top, -5, and is 10 deep.
TEST(PickDepths, Counterbore)
{
    const CFoundRows counterbore = {Row(0, 0, 0, 20), Row(0, 0, -5, 20), Row(0, 0, -5, 10), Row(0, 0, -15, 10)};
    CFoundRows rows = Depths(counterbore, 1);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_TRUE(Find(rows, 20) && Find(rows, 10));
    EXPECT_NEAR(Find(rows, 20)->P(), 5, 1e-9);
    EXPECT_NEAR(Find(rows, 10)->P(), 15, 1e-9);
    EXPECT_NEAR(Find(rows, 20)->Z(), 0, 1e-9);
    EXPECT_NEAR(Find(rows, 10)->Z(), 0, 1e-9);
    rows = Depths(counterbore, 2);
    ASSERT_TRUE(Find(rows, 10));
    EXPECT_NEAR(Find(rows, 10)->Z(), -5, 1e-9);
    EXPECT_NEAR(Find(rows, 10)->P(), 10, 1e-9);
}

TEST(PickDepths, ChamferAndKeepChamfersOnly)
{
    // A chamfer: Ø12 at the top, Ø10 one below, the hole down to -20.
    const CFoundRows chamfer = {Row(0, 0, 0, 12), Row(0, 0, -1, 10), Row(0, 0, -20, 10)};
    // Ø12 has a single circle, so its depth ends at the next one below, 1 lower. Ø10 is measured
    // from the top of the stack down to -20.
    CFoundRows rows = Depths(chamfer, 1);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_TRUE(Find(rows, 12) && Find(rows, 10));
    EXPECT_NEAR(Find(rows, 12)->P(), 1, 1e-9);
    EXPECT_NEAR(Find(rows, 10)->P(), 20, 1e-9);
    // Only the Ø12 row of the chamfer is kept; the hole under it goes.
    rows = Depths(chamfer, 1, 0, true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].D(), 12, 1e-9);
    // A straight hole: both rows go.
    rows = Depths({Row(5, 5, 0, 8), Row(5, 5, -10, 8)}, 1, 0, true);
    EXPECT_TRUE(rows.empty());
}

TEST(PickFilters, KeepZMaxAndKeepDMax)
{
    CFoundRows rows = {Row(0, 0, 0, 8), Row(0, 0, 0, 10)};
    // Both rows lie at the same Z. Without the D-max flag the Ø8 row, which stands first, is kept;
    // with it, the larger Ø10.
    Pick_KeepZMaxFilter(rows, false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].D(), 8, 1e-9);
    rows = {Row(0, 0, 0, 8), Row(0, 0, 0, 10)};
    Pick_KeepZMaxFilter(rows, true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].D(), 10, 1e-9);
    // With different heights the higher row wins, although it stands second.
    rows = {Row(0, 0, -3, 8), Row(0, 0, 0, 10)};
    Pick_KeepZMaxFilter(rows, false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].Z(), 0, 1e-9);
    // A full circle goes before a partial one: Ø6 is kept although the partial Ø8 is larger.
    rows = {Row(1, 1, 0, 8, "Partiel"), Row(1, 1, 0, 6, "Complet")};
    Pick_KeepDMaxFilter(rows, kTol);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].D(), 6, 1e-9);
}

// Column 1 is x, since column 0 is the row number. The filter looks at the text of the cell and
// not at its value.
TEST(PickFilters, HeaderTextFilters)
{
    const CFoundRows all = {Row(1, 0, 0, 5), Row(12, 0, 0, 5), Row(21, 0, 0, 5), Row(123, 0, 0, 5), Row(7, 0, 0, 5)};
    CFoundRows rows = all;
    Pick_TextFilter(rows, 1, "1?", false);
    // "12" and "123" hold a "1" followed by one more character; "1" and "21" do not.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].X(), 12);
    EXPECT_EQ(rows[1].X(), 123);
    rows = all;
    // Made of "?" only, the filter lets everything through, so the one-character cells "1" and "7"
    // stay too.
    Pick_TextFilter(rows, 1, "??", false);
    EXPECT_EQ(rows.size(), all.size());
    // A long filter text and long cells: no fixed buffers.
    CFoundRows longRows = all;
    // Without the depth column, column 5 is the type. The 600 letters are found inside the 2000,
    // while the other rows hold "Complet" and go.
    longRows[0].type = CString('A', 2000);
    Pick_TextFilter(longRows, 5, CString('A', 600), false);
    ASSERT_EQ(longRows.size(), 1u);
}

// A key is the column plus one, so 2 is x and -3 is y downward. The two rows with x = 1 come
// first, and between them y = 2 goes before y = 1.
TEST(PickFilters, SortKeys)
{
    CFoundRows rows = {Row(2, 1, 0, 5), Row(1, 2, 0, 5), Row(1, 1, 0, 5)};
    const signed char keys[8] = {2, -3, -20, -20, -20, -20, -20, -20};  // x up, then y down
    Pick_SortByKeys(rows, keys, false);
    EXPECT_EQ(rows[0].Y(), 2);
    EXPECT_EQ(rows[1].Y(), 1);
    EXPECT_EQ(rows[2].X(), 2);
}

TEST(HolesPickProfile, TenValuesRestoreTheKeysNineLeaveThem)
{
    CPickState& s = HolesPickState();
    // The pick state is shared by the whole program, so it is copied here and put back at the end.
    const CPickState saved = s;
    for (int k = 0; k < 8; ++k)
        s.SortKeys[k] = static_cast<signed char>(k < 2 ? k + 2 : -20);
    const CString text = HolesPick_ProfileText();
    // Only the start is compared, since the text ends with a value that this test does not set.
    EXPECT_EQ(text.Left(10), "2,3,-20,-2");
    // The keys are wiped so that the values checked next can come only from the text.
    for (signed char& k : s.SortKeys)
        k = -20;
    EXPECT_TRUE(HolesPick_ReadProfileText(text.GetString()));
    EXPECT_EQ(s.SortKeys[0], 2);
    EXPECT_EQ(s.SortKeys[1], 3);
    // One value too few: the text is refused as a whole and its leading 4 does not replace the 2.
    EXPECT_FALSE(HolesPick_ReadProfileText("4,5,-20,-20,-20,-20,-20,-20,0"));
    EXPECT_EQ(s.SortKeys[0], 2);
    s = saved;
}

// Reads the shared options as they stand, so it holds only while no earlier test has changed them.
// Depth mode 1 measures from Z max.
TEST(HolesOptimsPanel, Defaults)
{
    CHolesOptims& o = HolesOptims();
    EXPECT_EQ(o.DepthMode, 1);
    EXPECT_NEAR(o.ArcTolerance.GetValue(), 0.0005, 1e-12);
}

} // namespace
