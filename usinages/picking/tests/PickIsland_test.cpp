// The island pick and the material-side pick on the real graphic view: the automatic islands of
// a pocket against a closed-form containment test, clicks in and out, candidates cycled and
// withdrawn, the machining tree; the arrows of both forms of the material-side pick read back
// from the pixels they paint.
#include "PickFixture.h"

#include <cmath>
#include <vector>

#include "../../operations/tests/OperationTestKind.h"
#include "cad_io/FacetGroup.h"
#include "contours/Profile.h"
#include "contours/ProfileNest.h"
#include "controls/FlatToolBar.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemDraw.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "picking/PickIsland.h"
#include "picking/PickMaterialSide.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

namespace pickfix {
namespace {

const DWORD kIslandFlags = PICK_WHOLE_CONTOURS | PICK_POINTS | PICK_SEGMENTS | PICK_ARCS | PICK_SPLINES;

// The four sides of the square [x0, x1] x [y0, y1], counter-clockwise from (x0, y0).
std::vector<CGraphicElem*> Square(double x0, double y0, double x1, double y1)
{
    return {new CSegment_type(CVector(x0, y0, 0), CVector(x1, y0, 0)),
            new CSegment_type(CVector(x1, y0, 0), CVector(x1, y1, 0)),
            new CSegment_type(CVector(x1, y1, 0), CVector(x0, y1, 0)),
            new CSegment_type(CVector(x0, y1, 0), CVector(x0, y0, 0))};
}

class PickIslandTest : public PickViewTest {
protected:
    CTestOperation* Item(std::vector<CGraphicElem*> elems, double z = 0, double depth = 5, int kind = 5)
    {
        auto* op = new CTestOperation(d->GetNewGroupNumber(), kind);
        op->strategy = -1;
        for (CGraphicElem* e : elems)
            op->geometry->AddTail(e);
        op->SetReferences(0, 0, 0, z, depth);
        d->m_Usinages.AddTail(op);
        return op;
    }
    CPickIsland* Start(COneUsinage* pocket, UINT maxCount = 0xFFFFFFFF)
    {
        static const WORD prompts[5] = {10018, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
        auto* p = new CPickIsland(d, kIslandFlags, 0, maxCount, pocket, prompts);
        d->SetCurrentTool(p);
        return p;
    }
    CPickIsland* Mode() { return dynamic_cast<CPickIsland*>(d->GetCurrentTool()); }
    static std::vector<COneUsinage*> Owners(CPickList& list)
    {
        std::vector<COneUsinage*> v;
        for (POSITION p = list.GetHeadPosition(); p;)
            v.push_back(list.GetNext(p)->GetOwner());
        return v;
    }
    CFlatToolBar* Bar() { return frame->GetBar(CMainFrame::BAR_ISLANDS); }
    bool Checked(UINT id) { return (Bar()->GetButtonStyle(Bar()->CommandToIndex(id)) & TBBS_CHECKED) != 0; }
    bool Enabled(UINT id) { return !(Bar()->GetButtonStyle(Bar()->CommandToIndex(id)) & TBBS_DISABLED); }
    void Escape()
    {
        MSG m{};
        m.message = WM_KEYDOWN;
        m.wParam = VK_ESCAPE;
        frame->PreTranslateMessage(&m);
        UiTestProcessEvents();
    }
};

} // namespace

TEST_F(PickIslandTest, AutomaticIslandsOfAPocket)
{
    // The pocket: the square (0, 0)-(40, 40), from Z 0 down 10 (bottom -10).
    CTestOperation* pocket = Item(Square(0, 0, 40, 40), 0, 10);
    CTestOperation* inside = Item(Square(10, 10, 15, 15));
    CTestOperation* crossing = Item(Square(35, 35, 45, 45));
    Item(Square(100, 0, 110, 10));                           // outside
    Item(Square(20, 20, 25, 25), -20, 5);                    // top -20, below the bottom
    CTestOperation* atBottom = Item(Square(20, 30, 25, 35), -10, -2);  // top -8
    Item(Square(2, 2, 4, 4), 0, 5, KIND_HOLES);
    Item(Square(5, 30, 8, 33), 0, 5, KIND_IMAGE_ENGRAVING);
    Item(Square(30, 5, 33, 8))->state = USI_STATE_DISABLED;
    Item(Square(30, 12, 33, 15))->machinable = 0;
    Item({});                                                // no geometry at all
    // A machining of the pocket shares its geometry and is no island of it; one of an island
    // is a machining, not an island either.
    d->m_Usinages.AddTail(pocket->NewMachining(nullptr, 1));
    d->m_Usinages.AddTail(inside->NewMachining(nullptr, 1));

    CPickIsland* p = Start(pocket);
    EXPECT_TRUE(frame->GetBar(CMainFrame::BAR_ISLANDS)->IsWindowVisible());
    EXPECT_TRUE(Enabled(29038));
    EXPECT_TRUE(Checked(29039));
    p->SetFlags(29038);
    EXPECT_EQ(Owners(p->GetPicked()), (std::vector<COneUsinage*>{inside, crossing, atBottom}));
    // The record holds the island's first element and its start point.
    const ElPick* first = p->GetPicked().GetHead();
    EXPECT_EQ(first->GetElement(), inside->geometry->GetHead());
    EXPECT_TRUE(first->GetPickPoint().GetPosition().IsNear(CVector(10, 10, 0), 1e-12));
    // The bar is back to manual picking.
    EXPECT_TRUE(Checked(29039));
    EXPECT_FALSE(Checked(29038));
    EXPECT_EQ(p->GetOption(), 29039);
    // A second automatic selection replaces the first rather than adding to it.
    p->SetFlags(29038);
    EXPECT_EQ(p->GetPicked().GetCount(), 3);
    // Drawn selected with the mode.
    recorder.draws.clear();
    p->Draw(nullptr, CMatrix44(), 0);
    EXPECT_EQ(recorder.Count(inside, 2), 1);
    EXPECT_EQ(recorder.Count(crossing, 2), 1);

    // Validation completes with the islands as owners.
    Mouse(WM_MBUTTONDOWN, Px(-30, -20));
    EXPECT_EQ(Log().calls, 1);
    EXPECT_EQ(Log().owners, (std::vector<COneUsinage*>{inside, crossing, atBottom}));
}

TEST_F(PickIslandTest, AutomaticIslandsMatchAContainmentTest)
{
    // Squares scattered around a pocket: each is an island exactly when it crosses the pocket's
    // square or its first corner lies inside it, the closed form of the two tests.
    CTestOperation* pocket = Item(Square(-7.5, -3.25, 12.5, 9.75), 2, 4);
    std::vector<COneUsinage*> want;
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 10000) / 10000.0;
    };
    for (int i = 0; i < 60; ++i) {
        const double x = -20 + 45 * next(), y = -15 + 35 * next(), s = 0.5 + 6 * next();
        COneUsinage* op = Item(Square(x, y, x + s, y + s));
        const bool startInside = x > -7.5 && x < 12.5 && y > -3.25 && y < 9.75;
        const bool endInside = x + s > -7.5 && x + s < 12.5 && y + s > -3.25 && y + s < 9.75;
        const bool crosses = x < 12.5 && x + s > -7.5 && y < 9.75 && y + s > -3.25 && !(startInside && endInside) &&
                             !(x < -7.5 && x + s > 12.5 && y < -3.25 && y + s > 9.75);
        if (startInside || crosses)
            want.push_back(op);
    }
    CPickIsland* p = Start(pocket);
    p->SetFlags(29038);
    EXPECT_EQ(Owners(p->GetPicked()), want);
}

TEST_F(PickIslandTest, WithoutAPocketTheAutomaticSelectionIsOff)
{
    Item(Square(0, 0, 10, 10));
    CPickIsland* p = Start(nullptr);
    EXPECT_FALSE(Enabled(29038));
    EXPECT_TRUE(Enabled(29039));
    p->SetFlags(29038);
    EXPECT_TRUE(p->GetPicked().IsEmpty());
    EXPECT_FALSE(Enabled(29038));
}

TEST_F(PickIslandTest, ClicksPickAndWithdrawIslands)
{
    CTestOperation* pocket = Item(Square(-30, -20, 30, 20));
    // Two islands sharing the side x = 5.
    CTestOperation* a = Item(Square(0, 0, 5, 5));
    CTestOperation* b = Item(Square(5, 0, 10, 5));
    CTestOperation* c = Item(Square(-20, -10, -15, -5));
    CPickIsland* p = Start(pocket);
    EXPECT_EQ(Prompt(), "Sélectionnez les ilôts (Bt Gauche=Select, Bt Droit=Dé-select, Bt Milieu=Fin de Sel)");

    // A click on one island picks it at once, drawn selected.
    recorder.draws.clear();
    Click(-20, -7);
    EXPECT_EQ(Owners(p->GetPicked()), (std::vector<COneUsinage*>{c}));
    EXPECT_EQ(recorder.Count(c, 2), 1);
    // On the shared side both are candidates (one record per operation); the middle button
    // takes the first.
    Click(5, 2.5);
    EXPECT_EQ(Owners(p->GetPending()), (std::vector<COneUsinage*>{a, b}));
    Mouse(WM_MBUTTONDOWN, Px(5, 2.5));
    EXPECT_EQ(Owners(p->GetPicked()), (std::vector<COneUsinage*>{c, a}));
    EXPECT_TRUE(p->GetPending().IsEmpty());
    EXPECT_EQ(d->GetCurrentTool(), p);  // two candidates: no completion yet
    // A click on the shared side again offers only b: a is picked.
    Click(5, 2.5);
    EXPECT_EQ(Owners(p->GetPicked()), (std::vector<COneUsinage*>{c, a, b}));

    // A right click on an island alone under the cursor withdraws it at once, drawn normal.
    recorder.draws.clear();
    Mouse(WM_RBUTTONDOWN, Px(-20, -7));
    EXPECT_EQ(Owners(p->GetPicked()), (std::vector<COneUsinage*>{a, b}));
    EXPECT_EQ(recorder.Count(c, 1), 1);
    // With two picked islands under the cursor both become candidates; the right button turns
    // them and the middle button withdraws the front one.
    Mouse(WM_RBUTTONDOWN, Px(5, 2.5));
    EXPECT_EQ(Owners(p->GetPending()), (std::vector<COneUsinage*>{a, b}));
    Mouse(WM_RBUTTONDOWN, Px(5, 2.5));
    EXPECT_EQ(Owners(p->GetPending()), (std::vector<COneUsinage*>{b, a}));
    Mouse(WM_MBUTTONDOWN, Px(5, 2.5));
    EXPECT_EQ(Owners(p->GetPicked()), (std::vector<COneUsinage*>{a}));
    EXPECT_EQ(d->GetCurrentTool(), p);
    // The pocket itself under the cursor: a right click on it withdraws nothing.
    Mouse(WM_RBUTTONDOWN, Px(30, 0));
    EXPECT_EQ(Owners(p->GetPicked()), (std::vector<COneUsinage*>{a}));
    // A validation with at most one candidate completes.
    Mouse(WM_MBUTTONDOWN, Px(50, 50));
    EXPECT_EQ(Log().calls, 1);
    EXPECT_EQ(Log().owners, (std::vector<COneUsinage*>{a}));
}

TEST_F(PickIslandTest, MaximumCompletesAndEscapeCancels)
{
    CTestOperation* pocket = Item(Square(-30, -20, 30, 20));
    CTestOperation* a = Item(Square(0, 0, 5, 5));
    Start(pocket, 1);
    Log().answer = true;
    Click(0, 2);
    EXPECT_EQ(Log().calls, 1);
    EXPECT_EQ(Log().owners, (std::vector<COneUsinage*>{a}));

    d->DeleteCurrentTool();
    Log().answer = false;
    Start(pocket);
    ASSERT_TRUE(frame->GetBar(CMainFrame::BAR_ISLANDS)->IsWindowVisible());
    Escape();
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    EXPECT_FALSE(frame->GetBar(CMainFrame::BAR_ISLANDS)->IsWindowVisible());
}

TEST_F(PickIslandTest, MachiningTreePicks)
{
    CTestOperation* pocket = Item(Square(-30, -20, 30, 20));
    CTestOperation* item = Item(Square(0, 0, 5, 5));
    COneUsinage* milling = item->NewMachining(nullptr, 1);
    d->m_Usinages.AddTail(milling);
    CTestOperation* holes = Item(Square(8, 8, 9, 9), 0, 5, KIND_HOLES);
    COneUsinage* drilling = holes->NewMachining(nullptr, 1);
    d->m_Usinages.AddTail(drilling);
    CTestOperation* empty = Item({});
    COneUsinage* emptyMilling = empty->NewMachining(nullptr, 1);
    d->m_Usinages.AddTail(emptyMilling);
    ASSERT_TRUE(emptyMilling->machinable);
    ASSERT_NE(emptyMilling->strategy, -1);
    CPickIsland* p = Start(pocket);
    EXPECT_FALSE(p->AddOperationPick(emptyMilling, true));  // no contour element: passed over
    EXPECT_TRUE(p->GetPicked().IsEmpty());
    EXPECT_FALSE(p->AddOperationPick(item, true));  // a geometry item
    EXPECT_FALSE(p->AddOperationPick(drilling, true));
    ASSERT_TRUE(p->AddOperationPick(milling, true));
    const ElPick* r = p->GetPicked().GetHead();
    EXPECT_EQ(r->GetOwner(), milling);
    EXPECT_EQ(r->GetElement(), milling->machinedGeometry->GetHead());
    EXPECT_TRUE(r->GetPickPoint().GetPosition().IsNear(CVector(0, 0, 0), 1e-12));
    EXPECT_TRUE(p->AddOperationPick(milling, false));
    EXPECT_FALSE(p->AddOperationPick(milling, false));
    EXPECT_TRUE(p->GetPicked().IsEmpty());
}

// ---- material side ----------------------------------------------------------------------------

namespace {

class MaterialSideTest : public PickViewTest {
protected:
    void TearDown() override
    {
        d->DeleteCurrentTool();
        for (ProfileNestNode* n : nodes)
            delete n;
        for (CProfile* p : profiles)
            delete p;
        PickViewTest::TearDown();
    }
    // A nesting record of a new profile of the elements.
    ProfileNestNode* Node(std::vector<CGraphicElem*> elems, unsigned level)
    {
        auto* profile = new CProfile;
        for (CGraphicElem* e : elems)
            profile->AddTail(e);
        profiles.push_back(profile);
        auto* n = new ProfileNestNode;
        n->profile = profile;
        n->level = level;
        nodes.push_back(n);
        list.AddTail(n);
        return n;
    }
    CPickMaterialSide* Start(CPtrList* contours, BYTE variant = 0)
    {
        auto* p = new CPickMaterialSide(d, contours, Prompts(), variant);
        d->SetCurrentTool(p);
        return p;
    }
    CPickMaterialSide* Start(COneUsinage* op, BYTE variant = 0)
    {
        auto* p = new CPickMaterialSide(d, op, Prompts(), variant);
        d->SetCurrentTool(p);
        return p;
    }
    static const WORD* Prompts()
    {
        static const WORD prompts[5] = {10026, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
        return prompts;
    }
    // The mode drawn into a white picture of the view's size with the view's screen matrix.
    void Paint(CPick* mode)
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        bitmap.DeleteObject();
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 800, 600));
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 800, 600, RGB(255, 255, 255));
        CMatrix44 screen;
        view->GetScreenMatrix(screen);
        mode->Draw(&dc, screen, 0);
        pixels.assign(800 * 600, 0);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                pixels[y * 800 + x] = dc.GetPixel(x, y);
        dc.SelectObject(old);
    }
    bool Red(CPoint p) const
    {
        if (p.x < 0 || p.y < 0 || p.x >= 800 || p.y >= 600)
            return false;
        return pixels[p.y * 800 + p.x] == RGB(255, 0, 0);
    }
    // An arrow at the model point pointing along the model direction (XY, unit): red on its
    // shaft 15 pixels ahead, white 15 pixels behind.
    bool ArrowAt(double x, double y, double dx, double dy) const
    {
        const CPoint at = Px(x, y);
        const int ox = static_cast<int>(std::lround(15 * dx)), oy = static_cast<int>(std::lround(-15 * dy));
        return Red(CPoint(at.x + ox, at.y + oy)) && !Red(CPoint(at.x - ox, at.y - oy));
    }
    int RedCount() const
    {
        int n = 0;
        for (COLORREF c : pixels)
            n += c == RGB(255, 0, 0);
        return n;
    }

    CPtrList list;
    std::vector<ProfileNestNode*> nodes;
    std::vector<CProfile*> profiles;
    CBitmap bitmap;
    std::vector<COLORREF> pixels;
};

} // namespace

TEST_F(MaterialSideTest, ListFormShowsOnlyOpenContours)
{
    // Three closed contours (a square, an island of it, one circle) and one open one.
    Node(Square(-20, -20, 20, 20), 0);
    ProfileNestNode* island = Node(Square(-5, -5, 5, 5), 1);
    nodes.front()->inner.AddTail(island);
    auto* circle = new CArc_type;
    circle->SetCircle(CVector(25, 5, 0), CVector(28, 5, 0), CVector(0, 0, 1));
    Node({circle}, 0);
    ProfileNestNode* open = Node({new CSegment_type(CVector(-10, 25, 0), CVector(10, 25, 0))}, 0);
    // The open contour comes after the closed ones here, as a caller may give them.
    CPickMaterialSide* p = Start(&list);
    EXPECT_TRUE(frame->GetBar(CMainFrame::BAR_MATERIAL_SIDE)->IsWindowVisible());
    EXPECT_EQ(Prompt(), "Définition du coté matière (Bt Gauche: Inverser, Bt Milieu Valider)");
    EXPECT_EQ(frame->GetActiveView(), view);
    Paint(p);
    EXPECT_EQ(p->GetCurrentIndex(), 3);
    // One arrow at the middle of the segment, along T x N = (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
    EXPECT_TRUE(ArrowAt(0, 25, 0, -1));
    EXPECT_FALSE(Red(Px(0, -20) + CPoint(0, 15)));  // nothing on the square

    // A left click reverses the open contour: the arrow turns round.
    Mouse(WM_LBUTTONDOWN, Px(0, 0), MK_LBUTTON);
    Paint(p);
    EXPECT_TRUE(ArrowAt(0, 25, 0, 1));
    CVector s;
    dynamic_cast<CGeometrie*>(open->profile->GetHead())->GetStartPoint(s.x, s.y, s.z);
    EXPECT_TRUE(s.IsNear(CVector(10, 25, 0), 1e-12));
    // The bar's invert command does the same.
    frame->SendMessage(WM_COMMAND, 30727, 0);
    Paint(p);
    EXPECT_TRUE(ArrowAt(0, 25, 0, -1));
    // After its validation the mode completes with the list.
    Mouse(WM_MBUTTONDOWN, Px(0, 0));
    EXPECT_EQ(Log().calls, 1);
}

TEST_F(MaterialSideTest, AllClosedCompletesWhenDrawn)
{
    Node(Square(-20, -20, 20, 20), 0);
    auto* circle = new CArc_type;
    circle->SetCircle(CVector(25, 5, 0), CVector(28, 5, 0), CVector(0, 0, 1));
    Node({circle}, 0);
    CPickMaterialSide* p = Start(&list);
    Paint(p);
    EXPECT_EQ(RedCount(), 0);
    EXPECT_EQ(Log().calls, 0);
    Paint(p);  // a second draw before the command arrives posts nothing more
    UiTestProcessEvents();
    EXPECT_EQ(Log().calls, 1);
}

TEST_F(MaterialSideTest, ReversingAClosedContourTurnsItsNest)
{
    // Records: two outer squares, the first with an island, then a record of another depth,
    // then an outer square again. Reversing the first outer square (current before any draw
    // passes the closed ones over) turns its island and the following outer square, up to the
    // record of another depth.
    ProfileNestNode* outer = Node(Square(-20, -20, 20, 20), 0);
    ProfileNestNode* inner = Node(Square(-5, -5, 5, 5), 1);
    outer->inner.AddTail(inner);
    list.RemoveTail();  // the island is reached through its outer contour only
    ProfileNestNode* second = Node(Square(30, 0, 40, 10), 0);
    ProfileNestNode* deep = Node(Square(31, 1, 32, 2), 1);
    ProfileNestNode* third = Node(Square(50, 0, 60, 10), 0);
    auto orientation = [](ProfileNestNode* n) { return n->profile->ComputeOrientation(); };
    const int o1 = orientation(outer), o2 = orientation(inner), o3 = orientation(second), o4 = orientation(deep),
              o5 = orientation(third);
    CPickMaterialSide* p = Start(&list);
    ASSERT_EQ(p->GetCurrentIndex(), 0);
    p->OnLButtonDown(0, 0, 0);
    EXPECT_EQ(orientation(outer), -o1);
    EXPECT_EQ(orientation(inner), -o2);
    EXPECT_EQ(orientation(second), -o3);
    EXPECT_EQ(orientation(deep), o4);
    EXPECT_EQ(orientation(third), o5);

    // A closed record of depth 1 turns the records nested in it, not its neighbours.
    d->DeleteCurrentTool();
    list.RemoveAll();
    list.AddTail(deep);
    list.AddTail(third);
    ProfileNestNode* core = Node(Square(31.2, 1.2, 31.8, 1.8), 2);
    list.RemoveTail();
    deep->inner.AddTail(core);
    const int o6 = orientation(core);
    p = Start(&list);
    p->OnLButtonDown(0, 0, 0);
    EXPECT_EQ(orientation(deep), -o4);
    EXPECT_EQ(orientation(core), -o6);
    EXPECT_EQ(orientation(third), o5);
}

TEST_F(MaterialSideTest, OperationFormFlipsAndCompletesAtOnce)
{
    CTestOperation* op = Contour({new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0)),
                                  new CSegment_type(CVector(20, 0, 0), CVector(20, 10, 0))});
    op->materialSide = -1;
    CPickMaterialSide* p = Start(op);
    EXPECT_EQ(p->GetSide(), -1);
    Paint(p);
    // T x N x side: (1, 0, 0) x (0, 0, 1) x -1 = (0, 1, 0) on the first side, (0, 1, 0) x
    // (0, 0, 1) x -1 = (-1, 0, 0) on the second.
    EXPECT_TRUE(ArrowAt(10, 0, 0, 1));
    EXPECT_TRUE(ArrowAt(20, 5, -1, 0));
    Mouse(WM_LBUTTONDOWN, Px(0, 0), MK_LBUTTON);
    EXPECT_EQ(p->GetSide(), 1);
    EXPECT_EQ(op->materialSide, -1);  // the completion applies it
    Paint(p);
    EXPECT_TRUE(ArrowAt(10, 0, 0, -1));
    EXPECT_TRUE(ArrowAt(20, 5, 1, 0));
    Mouse(WM_MBUTTONDOWN, Px(0, 0));
    EXPECT_EQ(Log().calls, 1);

    // The direction variant: one arrow at the end of the last element with side +1, at the
    // start of the first, pointing out of it, with -1.
    d->DeleteCurrentTool();
    op->materialSide = 1;
    p = Start(op, CPickMaterialSide::VARIANT_DIRECTION);
    Paint(p);
    EXPECT_TRUE(ArrowAt(20, 10, 0, 1));
    EXPECT_FALSE(Red(Px(10, 0) + CPoint(0, -15)));
    p->OnLButtonDown(0, 0, 0);
    Paint(p);
    EXPECT_FALSE(Red(Px(20, 10) + CPoint(0, -15)));
    EXPECT_TRUE(ArrowAt(0, 0, -1, 0));
}

TEST_F(MaterialSideTest, OperationInItsWorkPlane)
{
    // The arrows take the operation's work plane: shifted by (5, 3) here.
    CReferentiel* plane = new CReferentiel;
    CMatrix44 at;
    at.SetTranslation(5, 3, 0);
    plane->SetPlacement(at);
    Draw(plane);
    CTestOperation* op = Contour({new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0))});
    op->attributes.SetReferential(plane);
    CPickMaterialSide* p = Start(op);
    Paint(p);
    EXPECT_TRUE(ArrowAt(15, 3, 0, -1));
}

TEST_F(MaterialSideTest, SweptProfileArrowsSitOnTheSection)
{
    // A guide of two segments along X and a section of one upright segment 3 across from the
    // guide: at the middle of each guide element the section's middle lands 3 to one side
    // (sign k) and its arrow, T x N = the section's across direction, points the same way.
    CTestOperation* op = Contour({new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0)),
                                  new CSegment_type(CVector(20, 0, 0), CVector(40, 0, 0))});
    op->sweptSection = new CGrElemTree;
    op->sweptSection->AddTail(new CSegment_type(CVector(3, 0, 0), CVector(3, 4, 0)));
    op->materialSide = 1;
    CPickMaterialSide* p = Start(op);
    Paint(p);
    const int k = ArrowAt(10, 3, 0, 1) ? 1 : -1;
    EXPECT_TRUE(ArrowAt(10, 3 * k, 0, k));
    EXPECT_TRUE(ArrowAt(30, 3 * k, 0, k));
    EXPECT_FALSE(Red(Px(10, 0) + CPoint(0, 15)));  // none on the guide itself
    EXPECT_FALSE(Red(Px(10, 0) + CPoint(0, -15)));
    p->OnLButtonDown(0, 0, 0);
    Paint(p);
    EXPECT_TRUE(ArrowAt(10, 3 * k, 0, -k));
    EXPECT_TRUE(ArrowAt(30, 3 * k, 0, -k));
    // The direction variant ignores the section: one arrow at the guide's start (side -1).
    d->DeleteCurrentTool();
    op->materialSide = -1;
    p = Start(op, CPickMaterialSide::VARIANT_DIRECTION);
    Paint(p);
    EXPECT_TRUE(ArrowAt(0, 0, -1, 0));
    EXPECT_FALSE(Red(Px(10, 3 * k) + CPoint(0, 15 * -k)));
}

TEST_F(MaterialSideTest, TurningProfileArrowsTurnAboutYOnTheDrawnProfile)
{
    // A turning profile keeps its elements in machine axes (X the radius, Z along the axis) and
    // its plane normal is Y: on the diameter 20 drawn from X 0 to X -20 (kept as radius 10 from
    // Z 0 to Z -20), T x N = (0, 0, -1) x (0, 1, 0) = (1, 0, 0), away from the axis; the arrow
    // shows on the drawn profile, at its middle (-10, 10), along +Y. A profile page plug-in
    // keeps the normal Z and its elements as they are.
    struct Turning : CTestOperation {
        explicit Turning(int group) : CTestOperation(group, KIND_USER_PROFILE) {}
        int GetProfileMachType() override { return 1; }
        CString GetSourceFileName() const override { return plugin; }
        CString plugin;
    };
    auto* op = new Turning(d->GetNewGroupNumber());
    op->geometry->AddTail(new CSegment_type(CVector(10, 0, 0), CVector(10, 0, -20)));
    d->m_Usinages.AddTail(op);
    CPickMaterialSide* p = Start(op);
    Paint(p);
    EXPECT_TRUE(ArrowAt(-10, 10, 0, 1));
    EXPECT_FALSE(ArrowAt(10, 0, 1, 0));  // not where the kept elements lie in the drawing's plane
    d->DeleteCurrentTool();
    op->plugin = "profile.dll";
    p = Start(op);
    Paint(p);
    EXPECT_FALSE(ArrowAt(-10, 10, 0, 1));
}

TEST_F(MaterialSideTest, Screenshot)
{
    // The main window with the material side of a contour shown (docs/images/material_side.png).
    CTestOperation* op = Contour({new CSegment_type(CVector(-20, -10, 0), CVector(20, -10, 0)),
                                  new CArc_type(CVector(20, -10, 0), CVector(20, 10, 0), 1, CVector(20, 0, 0)),
                                  new CSegment_type(CVector(20, 10, 0), CVector(-20, 10, 0)),
                                  new CSegment_type(CVector(-20, 10, 0), CVector(-20, -10, 0))});
    op->materialSide = 1;
    SetActiveView(nullptr);  // the real view draws
    Start(op);
    view->RedrawNow();
    UiTestProcessEvents();
    const std::string out = std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/material_side.png";
    EXPECT_TRUE(UiTestSaveWindowImage(frame, out.c_str()));
}

TEST_F(MaterialSideTest, FacetModelStartsWithoutASide)
{
    // Eight triangles standing in planes X = 3i, their right-hand normals along +X.
    struct FacetModel : CTestOperation {
        FacetModel(int group) : CTestOperation(group, KIND_FACET_MODEL) {}
        CFacetGroup* GetFacets() override { return &facets; }
        CFacetGroup facets;
    };
    auto* op = new FacetModel(d->GetNewGroupNumber());
    d->m_Usinages.AddTail(op);
    CFacetGroup* mesh = &op->facets;
    for (int i = 0; i < 8; ++i) {
        mesh->AddVertex(CVector(3.0 * i, 0, 0));
        mesh->AddVertex(CVector(3.0 * i, 1, 0));
        mesh->AddVertex(CVector(3.0 * i, 0, 1));
        ASSERT_TRUE(mesh->AddFacet(i, 3 * i, 3 * i + 1, 3 * i + 2));
    }
    ASSERT_TRUE(mesh->GetFacet(0).m_Normal.IsNear(CVector(1, 0, 0), 1e-12));
    op->materialSide = 0;
    CPickMaterialSide* p = Start(op);
    Paint(p);
    EXPECT_EQ(RedCount(), 0);
    p->OnLButtonDown(0, 0, 0);
    EXPECT_EQ(p->GetSide(), 1);
    EXPECT_EQ(op->materialSide, 1);
    Paint(p);
    // Arrows on the facets 0 and 4 only, along normal x side x -1 = (-1, 0, 0).
    EXPECT_TRUE(ArrowAt(0, 0, -1, 0));
    EXPECT_TRUE(ArrowAt(12, 0, -1, 0));
    EXPECT_FALSE(Red(Px(6, 0) + CPoint(-15, 0)));
    EXPECT_FALSE(Red(Px(3, 0) + CPoint(-15, 0)));
}

TEST_F(MaterialSideTest, OwnPlaneContourIsOriented)
{
    // Contours in the plane 0.6 y + 0.8 z = c: the fitted normal is neither Z nor X, so it is
    // turned to point up Y, (0, 0.6, 0.8), and flipped when the contour goes below Y = 0. On a
    // segment along X: T x N = (0, -0.8, 0.6), drawn towards -Y; flipped, towards +Y.
    Node({new CSegment_type(CVector(0, 4, 0), CVector(10, 4, 0)), new CSegment_type(CVector(10, 4, 0), CVector(10, 0, 3))},
         0);
    CPickMaterialSide* p = Start(&list, CPickMaterialSide::VARIANT_OWN_PLANE);
    Paint(p);
    EXPECT_TRUE(ArrowAt(5, 4, 0, -1));

    d->DeleteCurrentTool();
    list.RemoveAll();
    Node({new CSegment_type(CVector(0, -6, 0), CVector(10, -6, 0)),
          new CSegment_type(CVector(10, -6, 0), CVector(10, -10, 3))},
         0);
    p = Start(&list, CPickMaterialSide::VARIANT_OWN_PLANE);
    Paint(p);
    EXPECT_TRUE(ArrowAt(5, -6, 0, 1));
    // Without the variant the plane is the XY plane: T x Z = (0, -1, 0) on the first segment.
    d->DeleteCurrentTool();
    p = Start(&list);
    Paint(p);
    EXPECT_TRUE(ArrowAt(5, -6, 0, -1));
}

} // namespace pickfix
