// "Points sur courbes": the spreading of points along chains by count, distance or both, the
// grid, and the page through the main frame's command 30163 (offset copies, median with the
// originals, circles, duplicates, the mode radios, one undo step).
#include "../../picking/tests/PickFixture.h"

#include <chrono>
#include <ctime>
#include <cmath>
#include <set>

#include "controls/PropertyGrid.h"
#include "drawing/AlongCurvePage.h"
#include "frame/GeomStarterHosts.h"
#include "frame/Graphic.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/Geometrie.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "ui/UiTest.h"

using namespace pickfix;

namespace {

// Joins successive points with new segments and hands the tree to the caller, who puts it in a
// list that frees it. With closed set, a last segment runs from the final point back to the first,
// so the first point is not repeated in the input: four points give three segments open and four
// closed.
CGrElemTree* Polygon(std::initializer_list<CVector> pts, bool closed)
{
    std::vector<CVector> p(pts);
    auto* t = new CGrElemTree();
    // Written as i + 1 < size because the size is unsigned: size - 1 would wrap round on an empty
    // list.
    for (size_t i = 0; i + 1 < p.size(); ++i)
        t->AddTail(new CSegment_type(p[i], p[i + 1]));
    if (closed)
        t->AddTail(new CSegment_type(p.back(), p.front()));
    return t;
}

// The curvilinear abscissa of a point on the square [0, 10]² run (0,0) (0,10) (10,10) (10,0).
double SquareAbscissa(const CVector& p)
{
    // The order of these tests settles the corners, which lie on two sides: (0,0) gives 0 and not
    // 40, (0,10) gives 10, (10,10) gives 20 and (10,0) gives 30. For example (10, 3.33) is on the
    // third side and gives 20 + 6.67 = 26.67, two thirds of the perimeter. The last return takes
    // whatever is left as the bottom side without checking y.
    if (std::fabs(p.x) < 1e-6)
        return p.y;
    if (std::fabs(p.y - 10) < 1e-6)
        return 10 + p.x;
    if (std::fabs(p.x - 10) < 1e-6)
        return 20 + (10 - p.y);
    return 30 + (10 - p.x);
}

// Owns the trees of its list. The destructor also runs when a failed ASSERT leaves the test body
// early, so the chains are freed on every way out.
struct Chains {
    CGrElemTreeList list;
    ~Chains() { DeleteListElems(list); }
};

}  // namespace

TEST(AlongCurvePlace, CountDistanceAndBoth)
{
    struct Case {
        const char* what;
        // Mode 0 uses the count alone, 1 the distance alone and 2 both; the given flags set below
        // follow from it.
        int mode, count;
        double distance;
        bool corners, square;
        // By distance the last point is at 90, and the end at 95 gets none. On the closed square a
        // fourth step of 13.33 would land on 40, which is the start again, so three points make
        // three steps. With both values the points stop at 30 and the rest of the segment stays
        // empty.
        std::vector<double> at;   // abscissae along the chain
    } cases[] = {
        {"by distance on an open 95 mm segment", 1, 0, 10, false, false, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {"by count on a closed square: the perimeter in 3 steps", 0, 3, 0, false, true, {0, 40.0 / 3, 80.0 / 3}},
        {"count 1", 0, 1, 0, false, false, {0}},
        {"count and distance: 4 points 10 apart", 2, 4, 10, false, false, {0, 10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Chains chains;
        chains.list.AddTail(c.square ? Polygon({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, true)
                                     : Polygon({{0, 0, 0}, {95, 0, 0}}, false));
        AlongCurveSettings s;
        s.mode = c.mode;
        s.count = c.count;
        s.distance = c.distance;
        s.forceCorners = c.corners;
        s.countGiven = c.mode != 1;
        s.distGiven = c.mode != 0;
        std::vector<CVector> out;
        AlongCurve_Place(chains.list, s, out);
        // Fatal on purpose: the loop indexes c.at with the positions of out, so the sizes must
        // agree first.
        ASSERT_EQ(out.size(), c.at.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(c.square ? SquareAbscissa(out[i]) : out[i].x, c.at[i], 1e-6) << i;
    }
}

TEST(AlongCurvePlace, ForcedCornersGetAPointEach)
{
    // An L of 30 and 20 mm, spacing 7 by distance, corners forced: the corner and both ends
    // carry points, each stretch spread evenly (30 in four steps of 7.5, 20 in three). The
    // corner comes twice (end of one element, start of the next): OK keeps one.
    Chains chains;
    chains.list.AddTail(Polygon({{0, 0, 0}, {30, 0, 0}, {30, 20, 0}}, false));
    // forceCorners is left alone here and in the count cases below, so this test relies on the
    // settings starting with corners forced.
    AlongCurveSettings s;
    s.mode = 1;
    s.distance = 7;
    s.countGiven = false;
    s.distGiven = true;
    std::vector<CVector> out;
    AlongCurve_Place(chains.list, s, out);
    // The raw result has nine points, five on the first stretch and four on the second. The number
    // of steps is the nearest whole one: 30 / 7 = 4.29 gives 4 steps of 7.5, and 20 / 7 = 2.86
    // gives 3 steps of 6.67. The real spacing can therefore fall on either side of the 7 asked
    // for.
    const std::vector<size_t> dup = AlongCurve_Duplicates(out);
    ASSERT_EQ(dup.size(), 1u);
    // Erasing by index is right for a single duplicate; with several, each erase would shift the
    // indices after it.
    out.erase(out.begin() + static_cast<long>(dup[0]));
    const std::vector<std::pair<double, double>> want = {{0, 0},  {7.5, 0}, {15, 0},       {22.5, 0},
                                                         {30, 0}, {30, 20.0 / 3}, {30, 40.0 / 3}, {30, 20}};
    ASSERT_EQ(out.size(), want.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(out[i].x, want[i].first, 1e-6) << i;
        EXPECT_NEAR(out[i].y, want[i].second, 1e-6) << i;
    }

    // By count on a closed 30 by 10 rectangle: the corners first, the extra points to the
    // longest stretches (the earlier one first), spread evenly.
    struct Case {
        // With fewer points than corners, the first corners in chain order win. At 5 the extra
        // point halves the first long side, at 6 the other one. At 8 both halves of 15 are still
        // longer than the short sides of 10, so each long side is cut again, into steps of 10.
        int count;
        std::vector<std::pair<double, double>> at;
    } cases[] = {
        {2, {{0, 0}, {0, 10}}},
        {4, {{0, 0}, {0, 10}, {30, 10}, {30, 0}}},
        {5, {{0, 0}, {0, 10}, {15, 10}, {30, 10}, {30, 0}}},
        {6, {{0, 0}, {0, 10}, {15, 10}, {30, 10}, {30, 0}, {15, 0}}},
        {8, {{0, 0}, {0, 10}, {10, 10}, {20, 10}, {30, 10}, {30, 0}, {20, 0}, {10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Chains rect;
        rect.list.AddTail(Polygon({{0, 0, 0}, {0, 10, 0}, {30, 10, 0}, {30, 0, 0}}, true));
        AlongCurveSettings n;
        n.count = c.count;
        std::vector<CVector> got;
        AlongCurve_Place(rect.list, n, got);
        ASSERT_EQ(got.size(), c.at.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.at[i].first, 1e-6) << i;
            EXPECT_NEAR(got[i].y, c.at[i].second, 1e-6) << i;
        }
    }
}

TEST(AlongCurvePlace, GridColumnsLineUpAndHostileValuesEndQuickly)
{
    // The square [0, 40]² hatched every 10 at angle 0 (rows at y = 39.99995 .. 0.00005), columns
    // every 10 from the leftmost row start.
    Chains chains;
    chains.list.AddTail(Polygon({{0, 0, 0}, {0, 40, 0}, {40, 40, 0}, {40, 0, 0}}, true));
    CGrElemTreeList rows;
    AlongCurve_Hatch(chains.list, 10, 0, true, rows);
    ASSERT_GE(rows.GetCount(), 4);
    std::vector<CVector> out;
    AlongCurve_GridPlace(rows, 10, 0, out);
    ASSERT_FALSE(out.empty());
    for (const CVector& p : out) {
        // The small shift keeps a column that falls just short of a multiple from showing up as
        // almost 10: 9.99999999 becomes 10.00000009, whose remainder is near 0.
        EXPECT_NEAR(std::fmod(p.x + 1e-7, 10.0), 0.0, 1e-5) << p.x;
        EXPECT_GE(p.x, -1e-6);
        EXPECT_LE(p.x, 40 + 1e-6);
    }
    // The check on at least four rows above also keeps this remainder from dividing by zero.
    EXPECT_EQ(out.size() % rows.GetCount(), 0u) << "every row has the same columns";
    DeleteListElems(rows);

    // Turned by 30 degrees: every point stays inside the square.
    AlongCurve_Hatch(chains.list, 5, 30, true, rows);
    // Emptied so that the bounds below are checked on the turned grid alone.
    out.clear();
    AlongCurve_GridPlace(rows, 5, 30, out);
    ASSERT_FALSE(out.empty());
    for (const CVector& p : out) {
        EXPECT_GT(p.x, -1e-4);
        EXPECT_LT(p.x, 40 + 1e-4);
        EXPECT_GT(p.y, -1e-4);
        EXPECT_LT(p.y, 40 + 1e-4);
    }
    DeleteListElems(rows);

    // Values that break a plain "length / distance" count. On the perimeter of 160, a distance of
    // 1e-300 asks for 1.6e302 points, more than any integer type holds. NAN makes every ordered
    // comparison false, so a test such as distance <= 0 does not catch it. The placing must stay
    // within AlongCurve_MaxPoints for all of them, with and without forced corners.
    struct Hostile {
        int mode, count;
        double distance;
    } hostile[] = {{1, 0, 0}, {1, 0, 1e-300}, {1, 0, 1e300}, {0, 2000000000, 0}, {2, -5, 1e-9},
                   {0, 0, 0}, {1, 0, NAN}};
    for (const Hostile& h : hostile) {
        const std::clock_t t0 = std::clock();   // processor time: a busy machine does not count
        AlongCurveSettings s;
        s.mode = h.mode;
        s.count = h.count;
        s.distance = h.distance;
        s.countGiven = h.mode != 1;
        s.distGiven = h.mode != 0;
        for (bool corners : {true, false}) {
            s.forceCorners = corners;
            out.clear();
            AlongCurve_Place(chains.list, s, out);
            EXPECT_LE(out.size(), AlongCurve_MaxPoints);
        }
        EXPECT_LT(static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC, 10.0);
    }
    // The hatch itself is put to the same test, since a zero, negative or tiny step could
    // otherwise keep producing rows. The rows are freed on each pass because the list is filled
    // again on the next.
    for (double step : {0.0, -1.0, 1e-9, 1e300}) {
        AlongCurve_Hatch(chains.list, step, 0, true, rows);
        out.clear();
        AlongCurve_GridPlace(rows, step, 0, out);
        EXPECT_LE(out.size(), AlongCurve_MaxPoints);
        DeleteListElems(rows);
    }
}

// Drives the page as a user would: Open sends the menu command and feeds the picks to the running
// selection tool, SetItem edits a grid value, and the tests then read the page's chains, derived
// curves and preview points. OK and Cancel go through the real buttons.
class AlongCurvePageTest : public PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        AlongCurvePage_Install();
        // Undo and the step count are reached through this type, so the fixture needs the pool to
        // be one.
        geom = dynamic_cast<CGeom_pool*>(pool);
        ASSERT_NE(geom, nullptr);
    }
    void TearDown() override
    {
        // A test may end with the page still open, either by design or after a failed ASSERT. It
        // is cancelled and the events are run before the command is unregistered and the base
        // fixture takes the view down.
        if (CUviewPageEdit* page = CGraphic::GetOpenEditPage())
            page->OnCancel();
        UiTestProcessEvents();
        EditPages_Register(30163, nullptr, nullptr);
        PickViewTest::TearDown();
    }
    std::vector<CGraphicElem*> Square(double x0, double y0, double s)
    {
        // The corners run in the order SquareAbscissa measures, and the modulo closes the loop.
        // Each side is a separate element of the drawing, so the page has to link the four into
        // one chain itself.
        const CVector p[4] = {{x0, y0, 0}, {x0, y0 + s, 0}, {x0 + s, y0 + s, 0}, {x0 + s, y0, 0}};
        std::vector<CGraphicElem*> v;
        for (int i = 0; i < 4; ++i)
            v.push_back(Draw(new CSegment_type(p[i], p[(i + 1) % 4])));
        return v;
    }
    CUviewPageAlongCurveEdit* Open(const std::vector<CGraphicElem*>& picked)
    {
        EXPECT_TRUE(frame->OnCommand(30163, 0));
        UiTestProcessEvents();
        auto* page = dynamic_cast<CUviewPageAlongCurveEdit*>(CGraphic::GetOpenEditPage());
        if (!page)
            return nullptr;
        // Without a selection tool the failure is recorded and the page returned unfilled. A null
        // result means only that no page opened, and callers assert on it before using the page.
        auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        EXPECT_NE(pick, nullptr) << "the selection starts with the page";
        if (!pick)
            return page;
        // Each element is picked at its own start point, as if clicked there. CheckComplete then
        // lets the tool see that it has its picks, which ends the selection.
        for (CGraphicElem* e : picked) {
            double x, y, z;
            dynamic_cast<CGeometrie*>(e)->GetStartPoint(x, y, z);
            pick->GetPicked().AddTail(new ElPick(e, pool, x, y, z));
        }
        pick->CheckComplete();
        UiTestProcessEvents();
        return page;
    }
    // A grid value as the user leaves it, then the grid's change notice.
    void SetItem(CUviewPageAlongCurveEdit* page, int item, double v)
    {
        // Item ids are read from the page at the time of the call, because an item missing from
        // the current layout has a negative id. The ASSERT leaves only this helper, not the
        // calling test.
        PropertyGridItem* it = page->grid.FindItem(item);
        ASSERT_NE(it, nullptr);
        it->intValue = static_cast<int>(v);
        it->realValue = v;
        it->boolValue = v != 0;
        it->undefined = false;
        // SendMessage returns once the page has handled the notice, so its points and derived
        // curves can be read right after SetItem.
        page->SendMessage(GM_ITEMCHANGED, item, 0);
    }
    bool Checked() { return frame->GetMainMenu().GetMenuState(30163, MF_BYCOMMAND) & MF_CHECKED; }
    // The offsets (x 1000) at which the points lie from the square [0, s]² (negative inside).
    std::set<long> Offsets(const CGrElemTree& points, double s)
    {
        std::set<long> out;
        for (POSITION pos = points.GetHeadPosition(); pos;) {
            double x, y, z;
            dynamic_cast<CGeometrie*>(points.GetNext(pos))->GetStartPoint(x, y, z);
            // A signed distance to the square. Inside, both values are negative and the larger one
            // is the nearest side: with s = 40, (2, 20) gives -2 and -20, hence -2. Outside a
            // corner the distance is taken to the corner itself: (43, 44) gives 3 and 4, hence 5.
            // The round corners of an outward offset thus measure the same as its straight parts.
            const double dx = std::max(-x, x - s), dy = std::max(-y, y - s);
            const double sd = dx <= 0 && dy <= 0 ? std::max(dx, dy)
                                                 : std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
            // Rounding to thousandths turns nearly equal distances into one integer, so the set
            // holds one entry per offset curve and can be compared exactly.
            out.insert(std::lround(sd * 1000));
        }
        return out;
    }
    CGeom_pool* geom = nullptr;
};

TEST_F(AlongCurvePageTest, OpensWithTheSelectionAndOkAddsThePointsInOneUndoStep)
{
    const auto square = Square(0, 0, 10);
    auto* page = Open(square);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Checked());
    EXPECT_FALSE(page->Selecting());
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    ASSERT_EQ(page->Chains().GetCount(), 1);
    const int shown = page->Points().GetCount();
    EXPECT_GE(shown, 3) << "the count with the corners forced";
    // The preview lives in the document's own element tree, not in the pool. Its points have kind
    // 9, while those that OK stores have kind 5.
    EXPECT_EQ(d->GetElemTree()->GetCount(), shown) << "the points are previewed";
    for (POSITION pos = page->Points().GetHeadPosition(); pos;)
        EXPECT_EQ(static_cast<CPoint_type*>(page->Points().GetNext(pos))->GetKind(), 9);

    // "Forcer coins" off: three points a third of the perimeter apart.
    SetItem(page, page->itemCorners, 0);
    ASSERT_EQ(page->Points().GetCount(), 3);
    std::vector<double> at;
    for (POSITION pos = page->Points().GetHeadPosition(); pos;) {
        double x, y, z;
        static_cast<CPoint_type*>(page->Points().GetNext(pos))->GetStartPoint(x, y, z);
        at.push_back(SquareAbscissa(CVector(x, y, z)));
    }
    // Sorted because the check is on spacing, not on the order of the points. Two gaps of 13.33 on
    // a perimeter of 40 leave 13.33 for the gap across the start as well.
    std::sort(at.begin(), at.end());
    EXPECT_NEAR(at[1] - at[0], 40.0 / 3, 1e-6);
    EXPECT_NEAR(at[2] - at[1], 40.0 / 3, 1e-6);

    const int before = pool->geometry->GetCount();
    UiTestClickButton(page, IDOK);
    UiTestProcessEvents();
    EXPECT_EQ(CGraphic::GetOpenEditPage(), nullptr);
    EXPECT_FALSE(Checked());
    ASSERT_EQ(pool->geometry->GetCount(), before + 3);
    int points = 0;
    for (POSITION pos = pool->geometry->GetHeadPosition(); pos;)
        if (auto* p = dynamic_cast<CPoint_type*>(pool->geometry->GetNext(pos))) {
            EXPECT_EQ(p->GetKind(), 5);
            ++points;
        }
    EXPECT_EQ(points, 3);
    EXPECT_TRUE(d->IsModified());
    EXPECT_TRUE(d->GetElemTree()->IsEmpty());
    // The count is 1 although the square was drawn first, so the fixture's drawing makes no step
    // and the undo below can only concern the points.
    EXPECT_EQ(geom->GetStepCount(), 1);
    geom->Undo();
    EXPECT_EQ(pool->geometry->GetCount(), before) << "one undo takes every point away";
}

TEST_F(AlongCurvePageTest, OffsetCopiesWithAndWithoutTheOriginal)
{
    auto* page = Open(Square(0, 0, 40));
    ASSERT_NE(page, nullptr);
    // Three repeats of an offset of 2 give curves at 2 and 4 without the original, and at 0, 2, 4
    // and 6 with it.
    SetItem(page, page->itemOffset, 2);
    SetItem(page, page->itemRepeat, 3);
    SetItem(page, page->itemMiddle, 1);
    EXPECT_TRUE(page->grid.IsItemEnabled(page->itemOffset));
    EXPECT_TRUE(page->grid.IsItemEnabled(page->itemOriginal));
    EXPECT_EQ(CString(page->grid.FindItem(page->itemRepeat)->name), CString("Nb Repet"));
    ASSERT_EQ(page->Derived().GetCount(), 2) << "offsets 1 and 2 times the offset";
    std::set<long> got = Offsets(page->Points(), 40);
    // Either side of the square is accepted, but all copies must lie on the same one.
    const std::set<long> out2 = {2000, 4000}, in2 = {-2000, -4000};
    EXPECT_TRUE(got == out2 || got == in2) << got.size();
    // The side is remembered because switching the original on must add curves without moving the
    // copies across.
    const bool outside = got == out2;

    SetItem(page, page->itemOriginal, 1);
    ASSERT_EQ(page->Derived().GetCount(), 4) << "also 0 and 3 times";
    got = Offsets(page->Points(), 40);
    EXPECT_EQ(got, outside ? std::set<long>({0, 2000, 4000, 6000}) : std::set<long>({0, -2000, -4000, -6000}));

    SetItem(page, page->itemMiddle, 0);
    EXPECT_FALSE(page->grid.IsItemEnabled(page->itemOffset));
    EXPECT_FALSE(page->grid.IsItemEnabled(page->itemOriginal));
    EXPECT_EQ(Offsets(page->Points(), 40), std::set<long>({0})) << "Aucun: the picked square";
}

TEST_F(AlongCurvePageTest, MedianWithTheOriginalSwitchedOnAndOffKeepsOneSetOfCopies)
{
    // A 40 by 10 rectangle: its median is the middle line.
    const CVector p[4] = {{0, 0, 0}, {0, 10, 0}, {40, 10, 0}, {40, 0, 0}};
    std::vector<CGraphicElem*> rect;
    for (int i = 0; i < 4; ++i)
        rect.push_back(Draw(new CSegment_type(p[i], p[(i + 1) % 4])));
    auto* page = Open(rect);
    ASSERT_NE(page, nullptr);
    SetItem(page, page->itemMiddle, 3);
    // Taken as measured, since only the changes against it matter here.
    const int median = page->Derived().GetCount();
    ASSERT_GE(median, 1);
    // Switching back and forth would show copies left over from an earlier pass, as the count
    // would then grow each time.
    for (int i = 0; i < 3; ++i) {
        SetItem(page, page->itemOriginal, 1);
        EXPECT_EQ(page->Derived().GetCount(), median + 1) << i;
        SetItem(page, page->itemOriginal, 0);
        EXPECT_EQ(page->Derived().GetCount(), median) << i;
    }
    // Sending the same value twice must replace the derived curves, not add a second original.
    SetItem(page, page->itemOriginal, 1);
    SetItem(page, page->itemOriginal, 1);
    EXPECT_EQ(page->Derived().GetCount(), median + 1);
    // Points on the median lie on y = 5 between the ends.
    bool onMiddle = false;
    for (POSITION pos = page->Points().GetHeadPosition(); pos;) {
        double x, y, z;
        static_cast<CPoint_type*>(page->Points().GetNext(pos))->GetStartPoint(x, y, z);
        // The original is on here, so the rectangle itself may also carry points at y = 5, at (0,
        // 5) and (40, 5) on its short sides. The limits on x leave those out, and only the median
        // can satisfy the test.
        onMiddle = onMiddle || (std::fabs(y - 5) < 1e-3 && x > 4 && x < 36);
    }
    EXPECT_TRUE(onMiddle);
}

TEST_F(AlongCurvePageTest, CirclesOfDiameterZeroAreDotsAndTouchingChainsShareOnePoint)
{
    // Two squares touching at (10, 10): each has a point there.
    auto a = Square(0, 0, 10);
    const auto b = Square(10, 10, 10);
    a.insert(a.end(), b.begin(), b.end());
    auto* page = Open(a);
    ASSERT_NE(page, nullptr);
    // Four segments meet at (10, 10), yet the squares must stay two closed chains.
    ASSERT_EQ(page->Chains().GetCount(), 2);
    SetItem(page, page->itemType, 1);
    EXPECT_TRUE(page->grid.IsItemEnabled(page->itemDiameter));
    SetItem(page, page->itemDiameter, 0);
    int atCorner = 0;
    for (POSITION pos = page->Points().GetHeadPosition(); pos;) {
        double x, y, z;
        static_cast<CPoint_type*>(page->Points().GetNext(pos))->GetStartPoint(x, y, z);
        // Each comparison adds 0 or 1, so this counts the points at the shared corner.
        atCorner += std::hypot(x - 10, y - 10) < 1e-6;
    }
    ASSERT_EQ(atCorner, 2) << "both chains place a point at the shared corner";
    const int shown = page->Points().GetCount();
    const int before = pool->geometry->GetCount();
    UiTestClickButton(page, IDOK);
    UiTestProcessEvents();
    EXPECT_EQ(pool->geometry->GetCount(), before + shown - 1) << "one point at the shared corner";
    int corner = 0;
    for (POSITION pos = pool->geometry->GetHeadPosition(); pos;) {
        CGraphicElem* e = pool->geometry->GetNext(pos);
        // The segments are the eight drawn sides. Everything else in the pool came from OK and has
        // to be a point.
        if (dynamic_cast<CSegment_type*>(e))
            continue;
        auto* pt = dynamic_cast<CPoint_type*>(e);
        ASSERT_NE(pt, nullptr) << "diameter 0: points, not circles";
        EXPECT_EQ(pt->GetKind(), 5);
        double x, y, z;
        pt->GetStartPoint(x, y, z);
        corner += std::hypot(x - 10, y - 10) < 1e-6;
    }
    EXPECT_EQ(corner, 1);
}

TEST_F(AlongCurvePageTest, CirclesOfADiameterAndTheDistanceRadio)
{
    auto* page = Open({Draw(new CSegment_type(CVector(0, 0, 0), CVector(95, 0, 0)))});
    ASSERT_NE(page, nullptr);
    // A negative id marks an item that the current layout does not show: by count there is no
    // distance item, and after the radio below it is the other way round.
    EXPECT_GE(page->itemCount, 0);
    EXPECT_LT(page->itemDistance, 0);
    // The first click on the distance radio after opening: the distance layout.
    UiTestClickButton(page, CUviewPageAlongCurveEdit::IDC_MODE_DIST);
    EXPECT_EQ(page->s.mode, 1);
    EXPECT_GE(page->itemDistance, 0);
    EXPECT_LT(page->itemCount, 0);
    // With corners forced, the end at 95 would carry a point too and the spacing would no longer
    // be exactly 10.
    SetItem(page, page->itemCorners, 0);
    ASSERT_EQ(page->Points().GetCount(), 10) << "0, 10, ..., 90";
    SetItem(page, page->itemType, 1);
    SetItem(page, page->itemDiameter, 4);
    UiTestClickButton(page, IDOK);
    UiTestProcessEvents();
    int circles = 0;
    for (POSITION pos = pool->geometry->GetHeadPosition(); pos;)
        if (auto* arc = dynamic_cast<CArc_type*>(pool->geometry->GetNext(pos))) {
            EXPECT_TRUE(arc->IsFullCircle());
            EXPECT_NEAR(std::fabs(arc->GetRadius()), 2.0, 1e-9);
            ++circles;
        }
    EXPECT_EQ(circles, 10);
}

TEST_F(AlongCurvePageTest, GridModeAndCancelLeavesTheDrawing)
{
    auto* page = Open(Square(0, 0, 40));
    ASSERT_NE(page, nullptr);
    UiTestClickButton(page, CUviewPageAlongCurveEdit::IDC_MODE_GRID);
    ASSERT_EQ(page->s.mode, 3);
    SetItem(page, page->itemDistance, 0);
    SetItem(page, page->itemOffset, 10);
    SetItem(page, page->itemRepeat, 10);
    SetItem(page, page->itemAngle, 0);
    ASSERT_FALSE(page->Points().IsEmpty());
    for (POSITION pos = page->Points().GetHeadPosition(); pos;) {
        double x, y, z;
        static_cast<CPoint_type*>(page->Points().GetNext(pos))->GetStartPoint(x, y, z);
        EXPECT_NEAR(std::fmod(x + 1e-7, 10.0), 0.0, 1e-5);
        EXPECT_GE(y, 0);
        EXPECT_LE(y, 40);
    }
    // Empty or huge values: no hang, nothing out of reach.
    const std::clock_t t0 = std::clock();   // processor time
    // Each SetItem makes the page recompute, so the extreme values are also met in combination
    // with the ordinary ones still in place. The item marked undefined afterwards stands for a
    // field left empty.
    SetItem(page, page->itemOffset, 1e300);
    SetItem(page, page->itemRepeat, 1e-300);
    SetItem(page, page->itemDistance, 1e300);
    page->grid.FindItem(page->itemOffset)->undefined = true;
    page->SendMessage(GM_ITEMCHANGED, page->itemOffset, 0);
    EXPECT_LT(static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC, 10.0);
    // Counted while the preview is showing, so the comparison after Cancel proves that nothing
    // passed from the preview into the drawing.
    const int before = pool->geometry->GetCount();
    UiTestClickButton(page, IDCANCEL);
    UiTestProcessEvents();
    EXPECT_EQ(CGraphic::GetOpenEditPage(), nullptr);
    EXPECT_FALSE(Checked());
    EXPECT_EQ(pool->geometry->GetCount(), before);
    EXPECT_TRUE(d->GetElemTree()->IsEmpty());
}

TEST_F(AlongCurvePageTest, HatchLinesAtTheAngleCarryThePoints)
{
    auto* page = Open(Square(0, 0, 40));
    ASSERT_NE(page, nullptr);
    // With corners off, the count alone decides how many points a row gets. It is not set here, so
    // the page's starting value of 3 applies.
    SetItem(page, page->itemCorners, 0);
    SetItem(page, page->itemOriginal, 1);
    SetItem(page, page->itemOffset, 10);
    // This item is the number of repeats under middle 1 and the angle in degrees under middle 2.
    // The 30 is entered before the switch and must survive it.
    SetItem(page, page->itemRepeat, 30);
    SetItem(page, page->itemMiddle, 2);
    EXPECT_EQ(CString(page->grid.FindItem(page->itemRepeat)->name), CString("Angle"));
    // On the original: hatch segments across the square, 10 apart, at 30 degrees.
    ASSERT_GE(page->Derived().GetCount(), 4);
    // The unit vector of the 30 degree direction. Seen across it, the square is 40 * (0.866 + 0.5)
    // = 54.6 wide, which leaves room for about five rows 10 apart.
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    for (POSITION pos = page->Derived().GetHeadPosition(); pos;) {
        CGrElemTree* row = page->Derived().GetNext(pos);
        ASSERT_EQ(row->GetCount(), 1);
        double x0, y0, z0, x1, y1, z1;
        auto* g = dynamic_cast<CGeometrie*>(row->GetHead());
        g->GetStartPoint(x0, y0, z0);
        g->GetEndPoint(x1, y1, z1);
        const double len = std::hypot(x1 - x0, y1 - y0);
        // The cross product of the row with that direction, divided by the row's length, is the
        // sine of the angle between them. The absolute value accepts a row running either way.
        EXPECT_NEAR(std::fabs((x1 - x0) * s - (y1 - y0) * c) / len, 0.0, 1e-6) << "along 30 degrees";
        for (double v : {x0, y0, x1, y1}) {
            EXPECT_GT(v, -1e-3);
            EXPECT_LT(v, 40 + 1e-3);
        }
    }
    // Three points on every hatch segment.
    EXPECT_EQ(page->Points().GetCount(), 3 * page->Derived().GetCount());
    // Off the original: the hatch of the square offset by 10 (inside: a square of 20, or
    // outside: 60 with round corners).
    SetItem(page, page->itemOriginal, 0);
    ASSERT_FALSE(page->Derived().IsEmpty());
    bool allInner = true, someOuter = false;
    for (POSITION pos = page->Points().GetHeadPosition(); pos;) {
        double x, y, z;
        static_cast<CPoint_type*>(page->Points().GetNext(pos))->GetStartPoint(x, y, z);
        allInner = allInner && x > 10 - 1e-3 && x < 30 + 1e-3 && y > 10 - 1e-3 && y < 30 + 1e-3;
        someOuter = someOuter || x < -1 || x > 41 || y < -1 || y > 41;
    }
    // Exactly one of the two must hold. An inner offset gives true and false, an outer one false
    // and true. Rows on the square itself would reach its sides without passing them by 1, giving
    // false twice, and the test would fail.
    EXPECT_TRUE(allInner != someOuter) << "the offset region, not the square's own";
}
