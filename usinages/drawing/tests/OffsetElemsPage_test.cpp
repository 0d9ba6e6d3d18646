// "Copier/Decaler" through the main frame's command 30105: the copies on the side shown, the
// side flipped, 0 copies replacing the originals in one undo step, the corner style and the
// values kept from one opening to the next.
#include "../../picking/tests/PickFixture.h"

#include <chrono>
#include <ctime>
#include <cmath>
#include <set>

#include "drawing/OffsetElemsPage.h"
#include "frame/Graphic.h"
#include "frame/GeomStarterHosts.h"
#include "geometry/ElPick.h"
#include "geometry/Geometrie.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "operations/GeomPool.h"
#include "ui/UiTest.h"

using namespace pickfix;

namespace {

// The distance of a point to the boundary of the square [0, s]², negative inside.
double SignedToSquare(double x, double y, double s)
{
    const double dx = std::max(-x, x - s), dy = std::max(-y, y - s);
    if (dx <= 0 && dy <= 0)
        return std::max(dx, dy);
    return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
}

}  // namespace

class OffsetPageTest : public PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        OffsetElemsPage_Install();
        geom = dynamic_cast<CGeom_pool*>(pool);
        ASSERT_NE(geom, nullptr);
        CUViewPageOffsetElems::Kept() = CUViewPageOffsetElems::Settings();
    }
    void TearDown() override
    {
        if (CUviewPageEdit* page = CGraphic::GetOpenEditPage())
            page->OnCancel();
        UiTestProcessEvents();
        EditPages_Register(30105, nullptr, nullptr);
        PickViewTest::TearDown();
    }
    std::vector<CGraphicElem*> Square(double s)
    {
        const CVector p[4] = {{0, 0, 0}, {0, s, 0}, {s, s, 0}, {s, 0, 0}};
        std::vector<CGraphicElem*> v;
        for (int i = 0; i < 4; ++i)
            v.push_back(Draw(new CSegment_type(p[i], p[(i + 1) % 4])));
        return v;
    }
    // Opens the page and picks the elements as the user does, then validates the pick.
    CUViewPageOffsetElems* Open(const std::vector<CGraphicElem*>& picked)
    {
        EXPECT_TRUE(frame->OnCommand(30105, 0));
        UiTestProcessEvents();
        auto* page = dynamic_cast<CUViewPageOffsetElems*>(CGraphic::GetOpenEditPage());
        if (!page)
            return nullptr;
        auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        EXPECT_NE(pick, nullptr) << "the selection starts with the page";
        if (!pick)
            return page;
        for (CGraphicElem* e : picked) {
            double x, y, z;
            dynamic_cast<CGeometrie*>(e)->GetStartPoint(x, y, z);
            pick->GetPicked().AddTail(new ElPick(e, pool, x, y, z));
        }
        pick->CheckComplete();
        UiTestProcessEvents();
        return page;
    }
    // The offsets at which the copies' element ends lie from the square.
    std::set<long> Offsets(const CGrElemTree& elems, double s)
    {
        std::set<long> out;
        for (POSITION pos = elems.GetHeadPosition(); pos;) {
            auto* g = dynamic_cast<CGeometrie*>(elems.GetNext(pos));
            double x, y, z;
            g->GetStartPoint(x, y, z);
            out.insert(std::lround(SignedToSquare(x, y, s) * 1000));
        }
        return out;
    }
    bool Checked() { return frame->GetMainMenu().GetMenuState(30105, MF_BYCOMMAND) & MF_CHECKED; }
    CGeom_pool* geom = nullptr;
};

TEST_F(OffsetPageTest, ThreeCopiesOnTheArrowSideAndTheButtonFlipsThem)
{
    CUViewPageOffsetElems::Kept().offset = 2;
    CUViewPageOffsetElems::Kept().copies = 3;
    CUViewPageOffsetElems::Kept().corner = 0;
    const auto square = Square(40);
    auto* page = Open(square);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Checked());
    EXPECT_EQ(d->GetCurrentTool(), nullptr) << "the pick ends when it is validated";
    ASSERT_EQ(page->Chains().GetCount(), 1);
    const std::set<long> first = Offsets(page->Result(), 40);
    const std::set<long> outside = {2000, 4000, 6000}, inside = {-2000, -4000, -6000};
    ASSERT_TRUE(first == outside || first == inside) << first.size();
    EXPECT_EQ(d->GetElemTree()->GetCount(), page->Result().GetCount()) << "the copies are shown";
    UiTestClickButton(page, CUViewPageOffsetElems::IDC_FLIP);
    EXPECT_EQ(Offsets(page->Result(), 40), first == outside ? inside : outside);
    EXPECT_LT(page->Side(), 0);

    const int before = pool->geometry->GetCount();
    const int copies = page->Result().GetCount();
    UiTestClickButton(page, IDOK);
    UiTestProcessEvents();
    EXPECT_EQ(CGraphic::GetOpenEditPage(), nullptr);
    EXPECT_FALSE(Checked());
    EXPECT_EQ(pool->geometry->GetCount(), before + copies);
    EXPECT_EQ(geom->GetStepCount(), 1);
    EXPECT_TRUE(d->IsModified());
    EXPECT_TRUE(d->GetElemTree()->IsEmpty());
}

TEST_F(OffsetPageTest, NoCopiesReplacesTheOriginalsInOneUndoStep)
{
    CUViewPageOffsetElems::Kept().offset = 2;
    CUViewPageOffsetElems::Kept().copies = 0;
    const auto square = Square(40);
    auto* page = Open(square);
    ASSERT_NE(page, nullptr);
    const std::set<long> at = Offsets(page->Result(), 40);
    EXPECT_EQ(at.size(), 1u) << "one copy";
    UiTestClickButton(page, IDOK);
    UiTestProcessEvents();
    ASSERT_EQ(pool->geometry->GetCount(), 4) << "four new sides, the four old ones gone";
    for (CGraphicElem* e : square)
        EXPECT_FALSE(pool->geometry->Find(e));
    EXPECT_EQ(Offsets(*pool->geometry, 40), at);
    EXPECT_EQ(geom->GetStepCount(), 1);
    geom->Undo();
    ASSERT_EQ(pool->geometry->GetCount(), 4);
    for (CGraphicElem* e : square)
        EXPECT_TRUE(pool->geometry->Find(e)) << "one undo gives the originals back";
}

TEST_F(OffsetPageTest, ClosedSplineAloneIsCutInHalvesThatChainClosed)
{
    std::vector<CVector> pts;
    for (int i = 0; i <= 16; ++i)
        pts.emplace_back(20 * std::cos(i * M_PI / 8), 20 * std::sin(i * M_PI / 8), 0);
    auto* spline = Draw(new CSpline_type(pts.data(), static_cast<int>(pts.size())));
    auto* page = Open({spline});
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Chains().GetCount(), 1);
    const CGrElemTree& chain = *page->Chains().GetHead();
    ASSERT_EQ(chain.GetCount(), 2) << "cut in halves";
    double sx, sy, sz, ex, ey, ez;
    dynamic_cast<CGeometrie*>(chain.GetHead())->GetStartPoint(sx, sy, sz);
    dynamic_cast<CGeometrie*>(chain.GetTail())->GetEndPoint(ex, ey, ez);
    EXPECT_LT(std::hypot(sx - ex, sy - ey), 0.0005) << "one closed chain";
    EXPECT_NEAR(dynamic_cast<CGeometrie*>(chain.GetHead())->GetLength(),
                dynamic_cast<CGeometrie*>(chain.GetTail())->GetLength(), 1e-4);
    // The copy is one closed loop at the offset (1 mm by default) from the circle-like spline.
    const CGrElemTree& copy = page->Result();
    ASSERT_FALSE(copy.IsEmpty()) << "a closed spline gives a copy";
    double x0, y0, z0, x1, y1, z1;
    dynamic_cast<CGeometrie*>(copy.GetHead())->GetStartPoint(x0, y0, z0);
    dynamic_cast<CGeometrie*>(copy.GetTail())->GetEndPoint(x1, y1, z1);
    EXPECT_LT(std::hypot(x0 - x1, y0 - y1), 0.0005) << "closed";
    double lo = 1e300, hi = 0;
    for (POSITION pos = copy.GetHeadPosition(); pos;) {
        auto* g = dynamic_cast<CGeometrie*>(copy.GetNext(pos));
        for (int i = 0; i <= 10; ++i) {
            CVector p;
            g->GetPointAt(i / 10.0, &p);
            lo = std::min(lo, std::hypot(p.x, p.y));
            hi = std::max(hi, std::hypot(p.x, p.y));
        }
    }
    // The spline through the 16 points strays from the circle by less than 0.01.
    EXPECT_TRUE((lo > 20.98 && hi < 21.02) || (lo > 18.98 && hi < 19.02)) << lo << " " << hi;
}

TEST_F(OffsetPageTest, CornerStyleEnablesTheAngleAndTheValuesAreKept)
{
    const auto square = Square(40);
    auto* page = Open(square);
    ASSERT_NE(page, nullptr);
    CPropertyGrid& g = page->grid;
    EXPECT_TRUE(g.IsItemEnabled(page->itemAngle)) << "sharp corners at first";
    UiTestClickButton(page, CUViewPageOffsetElems::IDC_ROUND);
    EXPECT_FALSE(g.IsItemEnabled(page->itemAngle));
    UiTestClickButton(page, CUViewPageOffsetElems::IDC_SHARP);
    EXPECT_TRUE(g.IsItemEnabled(page->itemAngle));
    g.SetDoubleValue(page->itemOffset, 2.5);
    g.SetDoubleValue(page->itemAngle, 45);
    UiTestClickButton(page, CUViewPageOffsetElems::IDC_SHARP);
    UiTestClickButton(page, CUViewPageOffsetElems::IDC_ROUND);
    UiTestClickButton(page, IDCANCEL);
    UiTestProcessEvents();
    EXPECT_EQ(CGraphic::GetOpenEditPage(), nullptr);
    EXPECT_FALSE(Checked());
    EXPECT_EQ(pool->geometry->GetCount(), 4);

    page = Open({});
    ASSERT_NE(page, nullptr);
    double v = 0;
    ASSERT_TRUE(page->grid.GetDoubleValue(page->itemOffset, v));
    EXPECT_EQ(v, 2.5);
    EXPECT_FALSE(page->grid.IsItemEnabled(page->itemAngle)) << "rounded corners kept";
    EXPECT_EQ(page->grid.GetItemValueText(page->itemAttributes), "Originaux");
    EXPECT_EQ(CUViewPageOffsetElems::Kept().maxAngle, 45);
    EXPECT_TRUE(page->Result().IsEmpty()) << "nothing picked, nothing shown";
}

TEST_F(OffsetPageTest, MiddleButtonEndsTheSelectionThenValidates)
{
    CUViewPageOffsetElems::Kept().offset = 2;
    const auto square = Square(40);
    ASSERT_TRUE(frame->OnCommand(30105, 0));
    UiTestProcessEvents();
    auto* page = dynamic_cast<CUViewPageOffsetElems*>(CGraphic::GetOpenEditPage());
    ASSERT_NE(page, nullptr);
    auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
    ASSERT_NE(pick, nullptr);
    for (CGraphicElem* e : square)
        pick->GetPicked().AddTail(new ElPick(e, pool, 0, 0, 0));
    Mouse(WM_MBUTTONDOWN, Px(20, 20), MK_MBUTTON);
    Mouse(WM_MBUTTONUP, Px(20, 20));
    UiTestProcessEvents();
    EXPECT_EQ(CGraphic::GetOpenEditPage(), nullptr) << "validated";
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    EXPECT_TRUE(d->GetElemTree()->IsEmpty());
    EXPECT_EQ(pool->geometry->GetCount(), 8) << "the square and its copy";
    EXPECT_EQ(geom->GetStepCount(), 1);
    EXPECT_TRUE(d->IsModified());
}

TEST_F(OffsetPageTest, HugeOrEmptyValuesEndQuicklyWithoutCopiesOutOfReach)
{
    const auto square = Square(40);
    auto* page = Open(square);
    ASSERT_NE(page, nullptr);
    CPropertyGrid& g = page->grid;
    const std::clock_t start = std::clock();   // processor time
    g.SetDoubleValue(page->itemOffset, 1e300);
    g.SetTextValue(page->itemCopies, "");
    UiTestClickButton(page, CUViewPageOffsetElems::IDC_ROUND);
    g.SetTextValue(page->itemOffset, "");
    g.SetTextValue(page->itemCopies, "2000000000");
    UiTestClickButton(page, CUViewPageOffsetElems::IDC_SHARP);
    EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 10.0);
    for (POSITION pos = page->Result().GetHeadPosition(); pos;) {
        double x, y, z;
        dynamic_cast<CGeometrie*>(page->Result().GetNext(pos))->GetStartPoint(x, y, z);
        ASSERT_TRUE(std::isfinite(x) && std::isfinite(y));
    }
    UiTestClickButton(page, IDCANCEL);
    UiTestProcessEvents();
    EXPECT_EQ(pool->geometry->GetCount(), 4);
}
