// The element pick on the real graphic view: clicks and candidates, the box drag, Shift
// trimming, chaining, the machining tree, and the window selection of the base with its
// filters; the picked record's drawing and flashes.
#include "PickFixture.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "geometry/Arc_type.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/SelRectElem.h"
#include "geometry/Segment_type.h"
#include "frame/UsinagesView.h"
#include "picking/PickElem.h"
#include "shapes/ImageElem.h"
#include "ui/UiTest.h"

namespace pickfix {
namespace {

const DWORD kDrawing = PICK_GEOMETRY | PICK_POINTS | PICK_SEGMENTS | PICK_ARCS | PICK_SPLINES | PICK_DIMENSIONS |
                       PICK_TEXTS | PICK_PICTURES | PICK_WORK_PLANES;

class PickElemTest : public PickViewTest {
protected:
    CPickElem* Start(DWORD flags, UINT minCount = 0, UINT maxCount = 0xFFFFFFFF)
    {
        auto* p = new CPickElem(d, flags, minCount, maxCount, nullptr);
        d->SetCurrentTool(p);
        return p;
    }
    CPickElem* Mode() { return dynamic_cast<CPickElem*>(d->GetCurrentTool()); }
    std::vector<CGraphicElem*> Picked()
    {
        std::vector<CGraphicElem*> v;
        for (POSITION p = Mode()->GetPicked().GetHeadPosition(); p;)
            v.push_back(Mode()->GetPicked().GetNext(p)->GetElement());
        return v;
    }
    std::vector<CGraphicElem*> Pending()
    {
        std::vector<CGraphicElem*> v;
        for (POSITION p = Mode()->GetPending().GetHeadPosition(); p;)
            v.push_back(Mode()->GetPending().GetNext(p)->GetElement());
        return v;
    }
    CSegment_type* Seg(double x1, double y1, double x2, double y2)
    {
        return Draw(new CSegment_type(CVector(x1, y1, 0), CVector(x2, y2, 0)));
    }
    int SelRects()
    {
        int n = 0;
        for (POSITION p = d->GetElemTree()->GetHeadPosition(); p;)
            n += d->GetElemTree()->GetNext(p)->GetType() == 50;
        return n;
    }
};

} // namespace

TEST_F(PickElemTest, RecordDrawsAndFlashesThroughTheView)
{
    CSegment_type seg(CVector(0, 0, 0), CVector(8, 0, 0));
    CSegment_type other(CVector(0, 1, 0), CVector(8, 1, 0));
    ElPick whole(&seg, pool, 1, 0, 0);
    whole.Draw(0);
    ASSERT_EQ(recorder.draws.size(), 2u);
    EXPECT_EQ(recorder.draws[0].elem, &seg);
    EXPECT_EQ(recorder.draws[1].elem, &whole.GetPickPoint());

    // A portion draws a copy, not the element; a flash marks the point, shows the pieces in the
    // flash pen and ends with the final type, the second element too.
    recorder.draws.clear();
    ElPick cross(&seg, &other, 2, 0, 0, 3);
    cross.m_StartParam = 0.25;
    cross.Flash(-2);
    std::vector<int> types;
    for (const auto& dr : recorder.draws)
        types.push_back(dr.type);
    EXPECT_EQ(types, (std::vector<int>{3, 2, 254, 2, 254, 3}));
    EXPECT_NE(recorder.draws[1].elem, &seg);  // the trimmed copy
    EXPECT_EQ(recorder.draws[3].elem, &other);
    EXPECT_EQ(recorder.updates, 2);

    // In OpenGL the flash pen draws twice; an owner flashes with 7.
    SetDisplayMode(DISPLAY_OPENGL);
    recorder.draws.clear();
    whole.Flash(0);
    EXPECT_EQ(recorder.Count(&seg, 2), 2);
    whole.FlashOwner(1);
    EXPECT_EQ(recorder.Count(pool, 7), 2);
    SetDisplayMode(DISPLAY_GDI);
    recorder.draws.clear();
    whole.FlashOwner(1);
    EXPECT_EQ(recorder.Count(pool, 7), 1);
    EXPECT_EQ(recorder.Count(pool, 1), 1);
}

TEST_F(PickElemTest, WindowSelectionHonoursTheFilters)
{
    CSegment_type* seg = Seg(0, 0, 5, 0);
    CPoint_type* dot = Draw(new CPoint_type(2, 2, 0));
    // A machinable contour of two elements, and a plain geometry item with a wall element.
    auto* a = new CSegment_type(CVector(0, -3, 0), CVector(5, -3, 0));
    auto* b = new CSegment_type(CVector(5, -3, 0), CVector(5, -1, 0));
    CTestOperation* contour = Contour({a, b});
    auto* plain = Contour({}, 5, 0);
    plain->walls->AddTail(new CSegment_type(CVector(1, 1, 0), CVector(2, 1, 0)));

    CPickElem* p = Start(PICK_WHOLE_CONTOURS | PICK_SEGMENTS);
    p->SetFlags(PICK_SEL_INSIDE);
    const CPoint lo = Px(-1, 3), hi = Px(6, -4);
    p->SelectInWindow(lo.x, lo.y, hi.x, hi.y);
    // The contour as one record; no drawing element (0x2 missing), no wall.
    ASSERT_EQ(Picked().size(), 1u);
    EXPECT_EQ(p->GetPicked().GetHead()->GetOwner(), contour);

    d->DeleteCurrentTool();
    p = Start(PICK_GEOMETRY | PICK_SEGMENTS);
    p->SetFlags(PICK_SEL_INSIDE);
    p->SelectInWindow(lo.x, lo.y, hi.x, hi.y);
    // The drawing's segment; the point fails the kind filter, the wall is a third-list element.
    EXPECT_EQ(Picked(), (std::vector<CGraphicElem*>{seg}));

    // A second selection adds nothing picked already; the maximum completes.
    d->DeleteCurrentTool();
    p = Start(kDrawing, 0, 2);
    p->SetFlags(PICK_SEL_INSIDE);
    p->SelectInWindow(lo.x, lo.y, hi.x, hi.y);
    EXPECT_EQ(Log().calls, 1);
    EXPECT_EQ(Log().elements, (std::vector<CGraphicElem*>{seg, dot}));
}

// The box query of a long list skips, through its R-tree, what lies beyond the box: on a
// generated drawing (segments, arcs, polylines, points, tiny and long, some placed in space),
// under turned views and for many boxes, it finds the same elements in the same order as the
// window-selection test asked of every element.
TEST_F(PickElemTest, BoxQueryOfALongListFindsWhatEveryElementsTestFinds)
{
    std::mt19937 rng(132);
    std::uniform_real_distribution<double> pos(-40, 40), len(0.01, 12), ang(0, 2 * M_PI), z(-5, 5);
    for (int i = 0; i < 1500; ++i) {
        const CVector a(pos(rng), pos(rng), i % 7 == 0 ? z(rng) : 0);
        const double l = i % 40 == 0 ? 60 : len(rng), t = ang(rng);
        switch (i % 4) {
        case 0: Draw(new CSegment_type(a, a + CVector(l * std::cos(t), l * std::sin(t), i % 11 == 0 ? 3 : 0))); break;
        case 1: {
            const CVector c = a + CVector(l * std::cos(t), l * std::sin(t), 0);
            const CVector end = i % 3 == 0 ? a : c + CVector(l * std::cos(t + 2.5), l * std::sin(t + 2.5), 0);
            Draw(new CArc_type(a, end, i % 2 ? 1 : -1, c));
            break;
        }
        case 2: {
            CVector pts[3] = {a, a + CVector(l, 0, 0), a + CVector(l, l / 2, 0)};
            Draw(new CPolyline_type(3, pts));
            break;
        }
        default: Draw(new CPoint_type(a.x, a.y, a.z)); break;
        }
    }
    std::uniform_int_distribution<int> px(-50, 850), py(-50, 650);
    for (double turn : {0.0, 0.7, -1.2}) {
        view->GetViewMatrix().SetIdentity();
        view->GetViewMatrix().Rotate(0, turn);
        CMatrix44 screen;
        view->GetScreenMatrix(screen);
        for (int k = 0; k < 40; ++k) {
            const CVector corners[2] = {CVector(px(rng), py(rng), 0), CVector(px(rng), py(rng), 0)};
            const CVector box[2] = {CVector(std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y), 0),
                                    CVector(std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y), 0)};
            for (int mode : {2, 4}) {
                std::vector<CGraphicElem*> expected, found;
                for (POSITION p = pool->geometry->GetHeadPosition(); p;) {
                    CGraphicElem* e = pool->geometry->GetNext(p);
                    CVector point;
                    if (e->HitTest(mode, box, &screen, &point))
                        expected.push_back(e);
                }
                CElPickList* l = pool->PickElements(mode, box, screen);
                while (l && !l->IsEmpty()) {
                    ElPick* r = l->RemoveHead();
                    found.push_back(r->GetElement());
                    delete r;
                }
                delete l;
                ASSERT_EQ(found, expected) << "turn " << turn << " box " << k << " mode " << mode;
            }
        }
    }
}

// A segment that counts its drawings.
class CountingSegment : public CSegment_type {
public:
    using CSegment_type::CSegment_type;
    void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType) override
    {
        ++draws;
        CSegment_type::DrawGDI(doc, dc, view, drawType);
    }
    int draws = 0;
};

// A box selection shows its picks at once over the picture on screen without drawing the
// rest of the scene again; the whole view is repainted when the program is next idle.
TEST_F(PickElemTest, WindowSelectionShowsItsPicksWithoutRedrawingTheScene)
{
    auto* inside = Draw(new CountingSegment(CVector(0, 0, 0), CVector(5, 0, 0)));
    auto* outside = Draw(new CountingSegment(CVector(20, 10, 0), CVector(25, 10, 0)));
    frame->ShowWindow(SW_SHOW);
    CPickElem* p = Start(kDrawing);
    p->SetFlags(PICK_SEL_INSIDE);
    view->RedrawNow();
    UiTestProcessEvents();
    const int insideBefore = inside->draws, outsideBefore = outside->draws;
    ASSERT_GT(outsideBefore, 0);
    const CPoint lo = Px(-1, 3), hi = Px(6, -4);
    p->SelectInWindow(lo.x, lo.y, hi.x, hi.y);
    EXPECT_EQ(Picked(), (std::vector<CGraphicElem*>{inside}));
    EXPECT_EQ(outside->draws, outsideBefore);
    EXPECT_EQ(inside->draws, insideBefore + 1);  // drawn as picked, over the picture
    UiTestProcessEvents();
    EXPECT_EQ(outside->draws, outsideBefore + 1);
    EXPECT_EQ(inside->draws, insideBefore + 3);  // the repaint: the drawing, then the pick
}

TEST_F(PickElemTest, CandidatesUnderTheCursor)
{
    CSegment_type* near = Seg(0, 0, 10, 0);
    CSegment_type* far = Seg(0, 0.5, 10, 0.5);
    const WORD prompts[5] = {10007, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    auto* p = new CPickElem(d, kDrawing, 0, 0xFFFFFFFF, prompts);
    d->SetCurrentTool(p);
    Click(5, 0.1);
    EXPECT_EQ(Pending(), (std::vector<CGraphicElem*>{near, far}));
    EXPECT_TRUE(Picked().empty());
    EXPECT_EQ(recorder.Count(near, 2), 1);  // the nearer flashes
    EXPECT_EQ(recorder.Count(far, 2), 0);

    Mouse(WM_RBUTTONDOWN, Px(5, 0.1));
    EXPECT_EQ(Pending(), (std::vector<CGraphicElem*>{far, near}));
    EXPECT_EQ(recorder.Count(far, 2), 1);
    Mouse(WM_MBUTTONDOWN, Px(5, 0.1));
    EXPECT_EQ(Picked(), (std::vector<CGraphicElem*>{far}));
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(Log().calls, 0);

    // Nothing under the cursor: only the prompt and the last click change.
    frame->SetMessageText("");
    Click(20, 20);
    EXPECT_EQ(Picked(), (std::vector<CGraphicElem*>{far}));
    EXPECT_EQ(LastPickClick().x, Px(20, 20).x);
    EXPECT_EQ(LastPickClick().y, Px(20, 20).y);
    EXPECT_EQ(Prompt(), "Sélectionnez des elements (Bt Gauche Select - Bt Droit Dé-Select - Bt Mileu=Fin Selection)");

    // A right click on a picked element alone under the cursor withdraws it.
    Mouse(WM_RBUTTONDOWN, Px(5, 0.5));
    EXPECT_TRUE(Picked().empty());
    EXPECT_EQ(recorder.Count(far, 254), 2);
}

TEST_F(PickElemTest, APictureGivesWayToAnElement)
{
    auto* picture = Draw(new CImageElem);
    picture->m_SizeX = 20;
    picture->m_SizeY = 20;
    CSegment_type* seg = Seg(0, 5, 10, 5);
    Start(kDrawing);
    Click(5, 5);
    EXPECT_EQ(Picked(), (std::vector<CGraphicElem*>{seg}));
    EXPECT_TRUE(Pending().empty());
    // The picture alone is picked.
    Click(15, 15);
    EXPECT_EQ(Picked(), (std::vector<CGraphicElem*>{seg, picture}));
}

TEST_F(PickElemTest, BoxDragFromTheDirection)
{
    CSegment_type* inside = Seg(1, -1, 3, -1);
    CSegment_type* crossing = Seg(2, -2, 30, -2);
    CSegment_type* outside = Seg(-10, 10, -8, 10);
    struct Case {
        double tx, ty;  // the far corner
        int mode;
        int style;
        BYTE fill;
        std::vector<CGraphicElem*> picked;
    };
    const Case cases[] = {
        {5, -3, PICK_SEL_INSIDE_OR_CROSSING, 1, 0, {inside, crossing}},
        {0, 0, PICK_SEL_OUTSIDE, 0, 127, {outside}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        d->DeleteCurrentTool();
        CPickElem* p = Start(kDrawing);
        const double sx = c.mode == PICK_SEL_OUTSIDE ? 4 : 0, sy = c.mode == PICK_SEL_OUTSIDE ? -3 : 0;
        Mouse(WM_LBUTTONDOWN, Px(sx, sy), MK_LBUTTON);
        EXPECT_EQ(p->GetBoxState(), 0);
        // Beyond 3 pixels the box starts; it is drawn from the next move on.
        Mouse(WM_MOUSEMOVE, Px(sx, sy) + CPoint(c.tx > sx ? 4 : -4, c.ty < sy ? 4 : -4), MK_LBUTTON);
        EXPECT_EQ(p->GetBoxState(), 2);
        EXPECT_EQ(SelRects(), 0);
        Mouse(WM_LBUTTONUP, Px(sx, sy) + CPoint(5, 5));
        // The box follows the cursor with the button released.
        Mouse(WM_MOUSEMOVE, Px(c.tx, c.ty));
        ASSERT_EQ(SelRects(), 1);
        CSelRectElem* r = FindSelRectElem(d->GetElemTree());
        EXPECT_EQ(p->GetOption(), c.mode);
        EXPECT_EQ(r->IsDashed(), c.style);
        EXPECT_EQ(r->GetFillAlpha(), c.fill);
        EXPECT_EQ(r->GetOutlineColor(), COLORREF(0x3232FF));
        Mouse(WM_MOUSEMOVE, Px(c.tx, c.ty) + CPoint(1, 1));
        EXPECT_EQ(SelRects(), 1);
        // The next click applies the selection and removes the rectangle.
        Click(c.tx, c.ty);
        EXPECT_EQ(p->GetBoxState(), 0);
        EXPECT_EQ(SelRects(), 0);
        auto got = Picked();
        std::sort(got.begin(), got.end());
        auto want = c.picked;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }

    // The middle and right buttons and Escape end the box without selecting.
    for (int end = 0; end < 3; ++end) {
        SCOPED_TRACE(end);
        d->DeleteCurrentTool();
        CPickElem* p = Start(kDrawing);
        Mouse(WM_LBUTTONDOWN, Px(0, 0), MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, Px(5, -3), MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, Px(5, -3) + CPoint(1, 1), MK_LBUTTON);
        ASSERT_EQ(SelRects(), 1);
        if (end == 0)
            Mouse(WM_MBUTTONDOWN, Px(5, -3));
        else if (end == 1)
            Mouse(WM_RBUTTONDOWN, Px(5, -3));
        else
            frame->PreTranslateMessage([] {
                static MSG m;
                m.message = WM_KEYDOWN;
                m.wParam = VK_ESCAPE;
                return &m;
            }());
        EXPECT_EQ(p->GetBoxState(), 0);
        EXPECT_EQ(SelRects(), 0);
        EXPECT_TRUE(Picked().empty());
        EXPECT_EQ(d->GetCurrentTool(), p);
    }
}

TEST_F(PickElemTest, ShiftKeepsThePortionBetweenCrossings)
{
    CSegment_type* seg = Seg(0, 0, 10, 0);
    Seg(2, -1, 2, 1);
    Seg(7, -1, 7, 1);
    Seg(4, 5, 4, 6);  // no crossing
    Start(kDrawing);
    Click(5, 0, MK_SHIFT);
    ASSERT_EQ(Picked(), (std::vector<CGraphicElem*>{seg}));
    const ElPick* r = Mode()->GetPicked().GetHead();
    EXPECT_NEAR(r->m_StartParam, 0.2, 1e-9);
    EXPECT_NEAR(r->m_EndParam, 0.7, 1e-9);

    // A full circle crossed twice on each side: the arc between the crossings that holds the
    // click. Centre (20, 0), radius 5, starting at (25, 0); lines x = 23 and x = 17 cross it at
    // the angles +-53.13 and 180 -+ 53.13 degrees.
    auto* circle = Draw(new CArc_type);
    circle->SetCircle(CVector(25, 0, 0), CVector(20, 0, 0), CVector(0, 0, 1));
    Seg(23, -6, 23, 6);
    Seg(17, -6, 17, 6);
    d->DeleteCurrentTool();
    Start(kDrawing);
    Click(20, 5, MK_SHIFT);  // the top of the circle
    ASSERT_EQ(Picked(), (std::vector<CGraphicElem*>{circle}));
    r = Mode()->GetPicked().GetHead();
    const double a0 = std::atan2(4.0, 3.0) / (2 * 3.14159265358979323846);
    EXPECT_NEAR(r->m_StartParam, a0, 1e-6);
    EXPECT_NEAR(r->m_EndParam, 0.5 - a0, 1e-6);

    // Without a crossing the record stays whole.
    d->DeleteCurrentTool();
    CSegment_type* lone = Seg(40, 40, 45, 40);
    Start(kDrawing);
    Click(42, 40, MK_SHIFT);
    ASSERT_EQ(Picked(), (std::vector<CGraphicElem*>{lone}));
    EXPECT_FALSE(Mode()->GetPicked().GetHead()->HasTrim());
}

TEST_F(PickElemTest, ShiftWithABoxCutsAtCrossingsOutside)
{
    CSegment_type* seg = Seg(0, 0, 10, 0);
    Seg(2, -1, 2, 1);
    Seg(7, -1, 7, 1);
    CPickElem* p = Start(PICK_GEOMETRY | PICK_SEGMENTS);
    // A box from (3, 2) to (6, -2) holding the crossings of none; the segment crosses it.
    Mouse(WM_LBUTTONDOWN, Px(3, 2), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, Px(6, -2), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, Px(6, -2) + CPoint(1, 1), MK_LBUTTON);
    Mouse(WM_LBUTTONDOWN, Px(6, -2), MK_LBUTTON | MK_SHIFT);
    ASSERT_EQ(p->GetOption(), PICK_SEL_INSIDE_OR_CROSSING);
    ASSERT_EQ(Picked(), (std::vector<CGraphicElem*>{seg}));
    const ElPick* r = p->GetPicked().GetHead();
    EXPECT_NEAR(r->m_StartParam, 0.2, 1e-9);
    EXPECT_NEAR(r->m_EndParam, 0.7, 1e-9);
}

TEST_F(PickElemTest, ChainsAndTheirBranches)
{
    // A closed chain of four segments.
    CSegment_type* s1 = Seg(0, 0, 10, 0);
    CSegment_type* s2 = Seg(10, 0, 10, 10);
    CSegment_type* s3 = Seg(0, 10, 10, 10);  // reversed on purpose
    CSegment_type* s4 = Seg(0, 10, 0, 0);
    Start(kDrawing);
    Mouse(WM_LBUTTONDOWN, Px(5, 0), MK_LBUTTON);
    Mouse(WM_LBUTTONDBLCLK, Px(5, 0), MK_LBUTTON);
    auto got = Picked();
    ASSERT_EQ(got.size(), 4u);
    std::sort(got.begin(), got.end());
    std::vector<CGraphicElem*> all{s1, s2, s3, s4};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(got, all);
    // The right double click withdraws every pick.
    Mouse(WM_RBUTTONDBLCLK, Px(5, 0));
    EXPECT_TRUE(Picked().empty());

    // A branch of three: the chain stops at the corner (10, 0)...
    CSegment_type* branch = Seg(10, 0, 20, 0);
    d->DeleteCurrentTool();
    Start(kDrawing);
    Mouse(WM_LBUTTONDOWN, Px(15, 0), MK_LBUTTON);
    Mouse(WM_LBUTTONDBLCLK, Px(15, 0), MK_LBUTTON);
    EXPECT_EQ(Picked(), (std::vector<CGraphicElem*>{branch}));
    // ...unless only one branch lies flat.
    s2->SetEndPoint(10, 10, 5);
    s3->SetStartPoint(0, 10, 5);
    s3->SetEndPoint(10, 10, 5);
    pool->geometry->ReindexAll();
    d->DeleteCurrentTool();
    Start(kDrawing);
    Mouse(WM_LBUTTONDOWN, Px(15, 0), MK_LBUTTON);
    Mouse(WM_LBUTTONDBLCLK, Px(15, 0), MK_LBUTTON);
    // From the branch over s1 to s4, which no longer meets s3 at (0, 10).
    EXPECT_EQ(Picked(), (std::vector<CGraphicElem*>{branch, s1, s4}));
}

TEST_F(PickElemTest, WholeContoursAndTheMachiningTree)
{
    auto* a = new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0));
    auto* b = new CSegment_type(CVector(0, 0.3, 0), CVector(10, 0.3, 0));
    CTestOperation* contour = Contour({a, b});
    CPickElem* p = Start(PICK_WHOLE_CONTOURS | PICK_MACHININGS | PICK_SEGMENTS);
    CUsinages_View* side = frame->GetSideView();
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(side->m_PickFlag);
    Click(5, 0.1);
    ASSERT_EQ(p->GetPicked().GetCount(), 1);
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(p->GetPicked().GetHead()->GetOwner(), contour);
    EXPECT_EQ(recorder.Count(contour, 7), 1);  // flashed as a whole
    EXPECT_EQ(recorder.Count(contour, 2), 1);
    EXPECT_EQ(side->GetSelectedUsinages(), (std::vector<COneUsinage*>{contour}));

    // The tree adds an element without any kind filter and removes it again.
    CPoint_type* dot = Draw(new CPoint_type(1, 1, 0));
    EXPECT_TRUE(p->AddPick(dot, pool, true));
    EXPECT_EQ(p->GetPicked().GetCount(), 2);
    EXPECT_TRUE(p->AddPick(dot, pool, true));
    EXPECT_EQ(p->GetPicked().GetCount(), 2);
    EXPECT_TRUE(p->AddPick(dot, pool, false));
    EXPECT_EQ(p->GetPicked().GetCount(), 1);
    EXPECT_FALSE(p->AddPick(dot, pool, false));
    // An operation from the tree passes the operation filter.
    EXPECT_FALSE(p->AddOperationPick(pool, true));
    EXPECT_TRUE(p->AddOperationPick(contour, false));
    EXPECT_TRUE(p->GetPicked().IsEmpty());
    EXPECT_TRUE(p->AddOperationPick(contour, true));
    EXPECT_EQ(p->GetPicked().GetHead()->GetElement(), a);
    d->DeleteCurrentTool();
    EXPECT_FALSE(side->m_PickFlag);
}

TEST_F(PickElemTest, TheFilterDialogAndItsButton)
{
    Seg(0, 0, 10, 0);
    Draw(new CPoint_type(0, 3, 0));
    const CVector ends[2] = {CVector(0, 6, 0), CVector(10, 6, 0)};
    auto* poly = Draw(new CPolyline_type(2, ends));
    Contour({new CSegment_type(CVector(0, 9, 0), CVector(10, 9, 0))});
    CPickElem* p = Start(kDrawing | PICK_WHOLE_CONTOURS | PICK_MACHININGS);

    // Check none, then OK: the button is pressed and only kinds without a box pass.
    UiTestPushDialogStep([](CDialog& dlg) {
        UiTestClickButton(&dlg, CPickFilter::IDC_NONE);
        UiTestClickButton(&dlg, IDOK);
    });
    frame->OnCommand(29020, 0);
    EXPECT_TRUE(PickFilterActive());
    EXPECT_EQ(PickFilter().m_Segments, 0);
    for (double y : {0.0, 3.0, 9.0})
        Click(5, y);
    EXPECT_TRUE(p->GetPicked().IsEmpty());
    Click(5, 6);
    EXPECT_EQ(Picked(), (std::vector<CGraphicElem*>{poly}));

    // Pressed again: released, no dialog.
    frame->OnCommand(29020, 0);
    EXPECT_FALSE(PickFilterActive());
    // Cancel after check-all: the ints keep what the button set, the filter stays released.
    UiTestPushDialogStep([](CDialog& dlg) {
        UiTestClickButton(&dlg, CPickFilter::IDC_ALL);
        UiTestClickButton(&dlg, IDCANCEL);
    });
    frame->OnCommand(29020, 0);
    EXPECT_FALSE(PickFilterActive());
    EXPECT_EQ(PickFilter().m_Segments, 1);
    EXPECT_EQ(PickFilter().m_Pictures, 1);
    UiTestPushDialogStep([](CDialog& dlg) {
        UiTestClickButton(&dlg, CPickFilter::IDC_INVERT);
        UiTestClickButton(&dlg, IDCANCEL);
    });
    frame->OnCommand(29020, 0);
    EXPECT_FALSE(PickFilterActive());
    EXPECT_EQ(PickFilter().m_Segments, 0);
    EXPECT_EQ(PickFilter().m_Machinings, 0);
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
}

TEST_F(PickElemTest, FilterDialogPicture)
{
    PickFilter().m_Splines = 0;
    PickFilter().m_AllowedKinds = 0xFFFF & ~DWORD(PICK_PICTURES);
    UiTestPushDialogStep([](CDialog& dlg) {
        CRect r;
        dlg.GetWindowRect(&r);
        CBitmap shot;
        ASSERT_TRUE(UiTestGrabWindow(&dlg, shot));
        UiTestSaveScreenImage(r, (std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/pick_filter.png").c_str());
        // A kind that is not allowed is disabled and unticked.
        EXPECT_FALSE(dlg.GetDlgItem(CPickFilter::IDC_PICTURES)->IsWindowEnabled());
        dlg.EndDialog(IDCANCEL);
    });
    PickFilter().DoModal();
    EXPECT_EQ(PickFilter().m_Pictures, 0);
}

} // namespace pickfix
