// The picks of the milling page on the real main frame and document: the page's dialog hides,
// a pick mode completes as the view completes it, and the dialog comes back with the picked
// values; the start and end markers in the document.
#include "../../../picking/tests/PickFixture.h"

#include "ToolPagesTestKit.h"

#include <cmath>

#include "contours/pages/Transformations.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "picking/PickIsland.h"
#include "picking/PickPoint.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"

namespace millpicks_test {

using namespace pickfix;
using P = CCycles_fraisage;

class MillingPicksTest : public PickViewTest {
protected:
    void TearDown() override
    {
        if (page && page->m_hWnd)
            page->DestroyWindow();
        page.reset();
        if (host.m_hWnd)
            host.DestroyWindow();
        PickViewTest::TearDown();
    }
    void OpenPage(COneUsinage* owner, int strategy)
    {
        page = std::make_unique<CCycles_fraisage>(nullptr, 0, owner, 0.0, 0.0);
        page->strategy = strategy;
        ASSERT_TRUE(host.Open());
        ASSERT_TRUE(page->Create(P::IDD, &host));
        page->ShowWindow(SW_SHOW);
        UiTestProcessEvents();
    }
    // What the view does when the user clicks a point: a record in the mode, then completion.
    void CompletePick(const CVector& at, COneUsinage* owner = nullptr)
    {
        auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        ASSERT_NE(pick, nullptr);
        pick->GetPicked().AddTail(new ElPick(nullptr, owner, at.x, at.y, at.z));
        pick->CheckComplete();
        UiTestProcessEvents();
    }
    bool InDocument(CGraphicElem* e) { return d->GetElemTree()->Find(e) != nullptr; }
    CPoint_type* Marker(BYTE kind)
    {
        for (POSITION pos = d->GetElemTree()->GetHeadPosition(); pos;)
            if (auto* p = dynamic_cast<CPoint_type*>(d->GetElemTree()->GetNext(pos)); p && p->GetKind() == kind)
                return p;
        return nullptr;
    }

    CRecordingHost host;
    std::unique_ptr<CCycles_fraisage> page;
};

TEST_F(MillingPicksTest, PlungePointInOperationCoordinates)
{
    CTestOperation* shape = Contour({new CSegment_type(0, 0, 0, 50, 0, 0)});
    shape->refs[0] = 90;   // angle
    shape->refs[1] = 10;   // X
    shape->refs[2] = -4;   // Y
    OpenPage(shape, 0);
    Set_Default_Point(CVector(3, 4, 5));
    UiTestClickButton(page.get(), P::IDC_PICK_PLUNGE);
    UiTestProcessEvents();
    // The dialog waits hidden, the main window works, the point pick runs; the drawing pages'
    // default point is back at the origin.
    EXPECT_FALSE(host.IsWindowVisible());
    EXPECT_EQ(Transform_GetDefaultPoint().Dist(CVector(0, 0, 0)), 0.0);
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_NE(dynamic_cast<CPickPoint*>(d->GetCurrentTool()), nullptr);
    const CVector picked(12.34567, 1.1111, 7);
    CompletePick(picked);
    // Back: the view point moved back by the operation's translation and turned back by its
    // angle, Z dropped, rounded to 3 decimals.
    const double dx = picked.x - 10, dy = picked.y + 4;
    const double a = -90 * M_PI / 180;
    EXPECT_DOUBLE_EQ(page->plunge_x, std::round((dx * std::cos(a) - dy * std::sin(a)) * 1000) / 1000);
    EXPECT_DOUBLE_EQ(page->plunge_y, std::round((dx * std::sin(a) + dy * std::cos(a)) * 1000) / 1000);
    EXPECT_EQ(ItemText(page.get(), P::IDC_PLUNGE_X), CString("5.111"));
    EXPECT_TRUE(host.IsWindowVisible());
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    EXPECT_EQ(frame->GetCommandCallback(), nullptr);
}

TEST_F(MillingPicksTest, StartAndEndPointsWithTheirMarkers)
{
    CTestOperation* shape = Contour({new CSegment_type(0, 0, 0, 50, 0, 0)});
    OpenPage(shape, 6);
    // On the contour: stored and marked (kind 8 for the start).
    UiTestClickButton(page.get(), P::IDC_PICK_START);
    CompletePick(CVector(20, 0, 0));
    ASSERT_NE(Marker(8), nullptr);
    EXPECT_TRUE(page->entry_point.IsNear(CVector(20, 0, 0), 1e-9));
    // The end point on the contour, then off it: stored, its marker taken out of the view.
    UiTestClickButton(page.get(), P::IDC_PICK_END);
    CompletePick(CVector(30, 0, 0));
    ASSERT_NE(Marker(9), nullptr);
    UiTestClickButton(page.get(), P::IDC_PICK_END);
    CompletePick(CVector(30, 3, 0));
    EXPECT_EQ(Marker(9), nullptr);
    EXPECT_NE(Marker(8), nullptr);
    EXPECT_TRUE(page->exit_point.IsNear(CVector(30, 3, 0), 1e-9));
    EXPECT_TRUE(host.IsWindowVisible());
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    // Other strategies leave them; the strategies 3 to 5, 9 and 10 take them out; closing the
    // page too.
    UiTestChooseComboItem(page->GetDlgItem(P::IDC_STRATEGY), 0);
    EXPECT_NE(Marker(8), nullptr);
    UiTestChooseComboItem(page->GetDlgItem(P::IDC_STRATEGY), 3);
    EXPECT_EQ(Marker(8), nullptr);
    UiTestChooseComboItem(page->GetDlgItem(P::IDC_STRATEGY), 7);
    EXPECT_NE(Marker(8), nullptr);
    page->DestroyWindow();
    EXPECT_EQ(Marker(8), nullptr);
}

TEST_F(MillingPicksTest, AStoredEndPointOnTheContourIsMarkedAtOnce)
{
    CTestOperation* shape = Contour({new CSegment_type(0, 0, 0, 50, 0, 0)});
    page = std::make_unique<CCycles_fraisage>(nullptr, 0, shape, 0.0, 0.0);
    page->strategy = 6;
    page->exit_point = CVector(10, 0, 0);
    ASSERT_TRUE(host.Open());
    ASSERT_TRUE(page->Create(P::IDD, &host));
    EXPECT_NE(Marker(9), nullptr);
    EXPECT_EQ(Marker(8), nullptr);   // never picked
}

TEST_F(MillingPicksTest, IslandsLeaveHoleOperationsOut)
{
    CTestOperation* pocket = Contour({new CSegment_type(0, 0, 0, 50, 0, 0)});
    CTestOperation* island = Contour({new CSegment_type(10, 10, 0, 20, 10, 0)});
    CTestOperation* holes = Contour({new CSegment_type(30, 10, 0, 40, 10, 0)}, KIND_HOLES);
    OpenPage(pocket, 0);
    page->island_groups = {island->group};
    UiTestClickButton(page.get(), P::IDC_PICK_ISLANDS);
    UiTestProcessEvents();
    auto* pick = dynamic_cast<CPickIsland*>(d->GetCurrentTool());
    ASSERT_NE(pick, nullptr);
    // The current islands start picked.
    ASSERT_EQ(pick->GetPicked().GetCount(), 1);
    EXPECT_EQ(pick->GetPicked().GetHead()->GetOwner(), island);
    CompletePick(CVector(0, 0, 0), holes);
    EXPECT_EQ(page->island_groups, (std::vector<int>{island->group}));
    EXPECT_TRUE(host.IsWindowVisible());
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
}

TEST_F(MillingPicksTest, APickWithoutAPointChangesNothing)
{
    CTestOperation* shape = Contour({new CSegment_type(0, 0, 0, 50, 0, 0)});
    OpenPage(shape, 0);
    page->plunge_x = 3;
    UiTestClickButton(page.get(), P::IDC_PICK_PLUNGE);
    // The frame's cancel: the routine runs with no picked record.
    frame->OnPickCancel();
    UiTestProcessEvents();
    EXPECT_EQ(page->plunge_x, 3);
    EXPECT_TRUE(host.IsWindowVisible());
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
}

} // namespace millpicks_test
