// The machining trees of the side panel, built headless in the main window on a document of
// test operations: the grouping modes with and without work planes, bold and colours, the
// multiple selection by the mouse and the pick modes, drag and drop into the machining order,
// the context menu and the keys of the "/Type" page.
#include "../../document/tests/DocFixture.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "document/KaldoApp.h"
#include "drilling_turning/Transformation.h"
#include "frame/Bom.h"
#include "frame/FrameCommands.h"
#include "frame/FrameMenus.h"
#include "frame/Graphic.h"
#include "frame/InfosOver.h"
#include "frame/MainFrame.h"
#include "frame/TreeCtrlKALDO.h"
#include "frame/UsinagesView.h"
#include "geometry/DialogReferentiel.h"
#include "geometry/DisplayState.h"
#include "geometry/Goto_type.h"
#include "geometry/Referentiel.h"
#include "operations/GeomPool.h"
#include "operations/tests/OperationTestKind.h"
#include "picking/Pick.h"
#include "picking/PickElem.h"
#include "geometry/Segment_type.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_tournage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "tools/pages/ToolUsiDlg.h"
#include "ui/HtmlBrowser.h"
#include "ui/Menu.h"
#include "ui/PrintDialog.h"
#include "ui/UiTest.h"

using namespace docfix;

namespace {

// Factory whose address SetUp gives to the document template. It keeps no pointer to the view it
// makes; the tests reach that view later through frame->GetGraphic().
CView* MakeTreeGraphic() { return new CGraphic; }

// A shape of the tests: its list text is its name.
class TreeShape : public CTestOperation {
public:
    // Passes a group number to the base class, where TreeMachining passes a shape and an order.
    // Each caller takes the number from GetNewGroupNumber(), so two shapes do not share a group.
    // The kind is a user profile whatever the name says; a test that needs another kind sets the
    // field afterwards.
    TreeShape(int group, const char* name) : CTestOperation(group, KIND_USER_PROFILE), m_Label(name) {}
    CString GetListText() override { return m_Label; }
    CString m_Label;
};

// A machining of a shape: its cycle text is its name, a tool index, one move at its end point.
class TreeMachining : public CTestOperation {
public:
    // The order is the machining's place in its shape's group and x the end of its only move. x
    // matters just where the linking of consecutive paths is checked; elsewhere the default 0 will
    // do.
    TreeMachining(TreeShape& shape, int order, const char* name, int tool, double x = 0)
        : CTestOperation(shape, order, KIND_USER_PROFILE), m_Label(name)
    {
        strategy = 0;
        auto* def = new CDefUsi;
        // The index is taken as given, without a check against the tool list. The document of the
        // fixture has two tools, so 0 and 1 find one and 7 serves as a machining without a tool.
        def->tool_index = tool;
        SetDefUsi(def);
        // The path needs one move to have an end point. The machining after this one in the order
        // gets its opening linked from that point: one built with x = 50 makes the next opening
        // start at x = 50.
        path->AddTail(new CGoto_type(1, x, 0, 5, 1000));
    }
    CString GetCycleText(int) override { return m_Label; }
    CString m_Label;
};

// A pick mode of the tests that takes or refuses operations and records what it was offered.
class TreeRecordingPick : public CPick {
public:
    TreeRecordingPick(CUsinagesDoc* doc, bool accept) : CPick(doc, 0, 1, 10, nullptr), m_Accept(accept) {}
    int GetKind() override { return PICK_KIND_ELEMENTS; }
    void ShowBar(bool) override {}
    void Draw(CDC*, const CMatrix44&, int) override {}
    void OnLButtonDblClk(UINT, int, int) override {}
    void OnRButtonDown(UINT, int, int) override {}
    void OnRButtonDblClk(UINT, int, int) override {}
    void OnMouseMove(UINT, int, int) override {}
    void SetFlags(int) override {}
    // Called by the tree when a click would change the selection; select is true for an item about
    // to be selected and false for one about to be taken out. The offer is recorded before the
    // answer is given, so a refused operation shows up in the list too.
    bool AddOperationPick(COneUsinage* op, bool select) override
    {
        offered.push_back({op, select});
        return m_Accept;
    }
    bool m_Accept;
    std::vector<std::pair<COneUsinage*, bool>> offered;
};

// The labels are held in code page 1252 while the expected texts with accents, such as "Triée",
// are compared as UTF-8. Without the conversion those comparisons would fail on each accented
// letter; plain ASCII comes out the same.
std::string TreeUtf8(const CString& s) { return std::string(Cp1252ToUtf8(s.GetString())); }

std::string TreeText(CTreeCtrl& t, HTREEITEM i) { return std::string(Cp1252ToUtf8(t.GetItemText(i).GetString())); }

// The tree as text: one line per item, indented by two blanks a level, "*" before bold items.
std::string TreeDump(CTreeCtrlKALDO& t, HTREEITEM parent = nullptr, int level = 0)
{
    std::string out;
    // A null parent means the top level, so the walk starts at the first root item and follows its
    // siblings. The recursion then enters each item's children before the next sibling, which
    // gives the order seen on screen with all branches open, whether they are open or not.
    for (HTREEITEM i = parent ? t.GetChildItem(parent) : t.GetRootItem(); i; i = t.GetNextSiblingItem(i)) {
        out += std::string(static_cast<size_t>(level) * 2, ' ');
        // The bold bit is how the tree marks what is active, so the "*" lets one string comparison
        // check structure, order and state together. A bold shape with one bold machining reads
        // "*Poche A", then "  *Ebauche A" on the next line.
        if (t.GetItemState(i, TVIS_BOLD) & TVIS_BOLD)
            out += "*";
        out += TreeText(t, i) + "\n";
        out += TreeDump(t, i, level + 1);
    }
    return out;
}

// Lists the machining order by name. Operations of another class are skipped, so the result may be
// shorter than the list; Order() of the fixture returns the whole list as pointers instead.
std::vector<std::string> TreeOrder(CUsinagesDoc& d)
{
    std::vector<std::string> names;
    for (POSITION pos = d.m_SortedUsinages.GetHeadPosition(); pos;)
        if (auto* m = dynamic_cast<TreeMachining*>(d.m_SortedUsinages.GetNext(pos)))
            names.push_back(m->m_Label.GetString());
    return names;
}

// Gives each test a main window with an empty document, two tools and the side panel, plus helpers
// that build operations and drive the trees with mouse and key messages. A test goes through three
// stages: make shapes and machinings, show a page so its items have positions, then click, drag or
// send commands.
class TreeTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDisplayMode(DISPLAY_GDI);
        // The template ties together the document class, the frame factory and the view factory.
        // Frame and document are both fetched from it below, so it has to stay alive as long as a
        // test uses them.
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeTreeGraphic);
        // A null path makes a new, empty document together with its frame. Nothing after this line
        // works without them, hence the fatal check.
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        // dynamic_cast gives null for an object of another class as well as for a null pointer, so
        // this one check covers both. A fatal failure here skips the test's body, but TearDown
        // still runs.
        ASSERT_TRUE(frame && d);
        side = frame->GetSideView();
        ASSERT_NE(side, nullptr);
        // A fixed size keeps the layout the same from run to run. Tests that use literal points,
        // such as (30, 300) in the context menu test, depend on it.
        frame->MoveWindow(0, 0, 900, 700);
        UiTestProcessEvents();
        // One local object is changed and added twice, and the tests find two separate tools:
        // index 0 is "fraise 6" in pocket 1, index 1 is "foret 5" in pocket 2. Index and pocket
        // number differ by one, which the report test relies on when it checks its pocket column.
        CTool tool;
        tool.description = "fraise 6";
        tool.poc_num.SetValue(1);
        d->m_DocTools->Add(&tool);
        tool.description = "foret 5";
        tool.poc_num.SetValue(2);
        d->m_DocTools->Add(&tool);
    }
    void TearDown() override
    {
        // The document pointer is null when SetUp stopped early. A pick mode left by a test was
        // built with the document's pointer, so it is deleted while the document still exists,
        // before the template goes.
        if (d)
            d->DeleteCurrentTool();
        tmpl.reset();
        DocTest::TearDown();
    }
    // Makes a shape in a group of its own. A shape goes into the operation list and is then
    // announced to the side view by hand; it does not enter the machining order, which holds
    // machinings. The fixture does not keep the pointer for deletion.
    TreeShape* Shape(const char* name)
    {
        auto* s = new TreeShape(d->GetNewGroupNumber(), name);
        d->m_Usinages.AddTail(s);
        side->AddUsinage(s);
        return s;
    }
    // Adds a machining at the next free place of the shape's group, so the first gets order 1, the
    // second order 2. The document's own AddUsinage takes care of the operation list, the
    // machining order and both trees. A work plane set on the result afterwards is not yet in the
    // trees: they must be rebuilt before it shows.
    TreeMachining* Machining(TreeShape* s, const char* name, int tool, double x = 0)
    {
        auto* m = new TreeMachining(*s, Group_Next_Order(s->group), name, tool, x);
        d->AddUsinage(m);
        return m;
    }
    // A work plane is a geometry element of the pool, not an operation of its own. Appending it to
    // the list does not tell the trees, so its item appears only after a build or a command that
    // rebuilds.
    CReferentiel* WorkPlane(const char* name, bool visible)
    {
        auto* ref = new CReferentiel;
        ref->GetDefinition().m_Name = name;
        ref->GetAttributes().SetVisible(visible);
        d->GetGeomPool()->geometry->AddTail(ref);
        return ref;
    }
    // The tree of page 0 in ShowPage; Sorted() is the tree of page 1. Both can be read and rebuilt
    // while the other page is in front, but mouse input needs the right page shown.
    CTreeCtrlKALDO& Type() { return side->GetTypeTree(); }
    CTreeCtrlKALDO& Sorted() { return side->GetSortedTree(); }
    std::vector<COneUsinage*> Order()
    {
        std::vector<COneUsinage*> v;
        for (POSITION p = d->m_SortedUsinages.GetHeadPosition(); p;)
            v.push_back(d->m_SortedUsinages.GetNext(p));
        return v;
    }
    // Shows the page with every branch of its tree open.
    void ShowPage(int page)
    {
        // The page is chosen first because GetActiveTree() depends on it. Opening the branches
        // matters for Label(): an item inside a closed parent has no rectangle to click on.
        side->GetSheet().SetActivePage(page);
        side->GetActiveTree().ExpandAll(TVE_EXPAND);
        UiTestProcessEvents();
    }
    // Each item carries the address of what it stands for, an operation, a work plane or a tool,
    // and the search compares that address without following it. The result is null when no item
    // has it, so the helper also proves that something is absent, even after the object has been
    // deleted.
    HTREEITEM Item(CTreeCtrlKALDO& t, const void* data) { return t.FindItemByData(reinterpret_cast<DWORD_PTR>(data)); }
    CPoint Label(CTreeCtrlKALDO& t, const void* data) { return Label(t, Item(t, data)); }
    CPoint Label(CTreeCtrlKALDO& t, HTREEITEM i)
    {
        CRect r;
        // TRUE asks for the rectangle of the text alone, so the centre is on the label and not on
        // the button or the image. The check is not a fatal one because those can only be used in
        // functions that return nothing.
        EXPECT_TRUE(t.GetItemRect(i, &r, TRUE));
        return r.CenterPoint();
    }
    // A full click: press and release at the same point. Ctrl or Shift comes in through keys and
    // is present in both messages, while the button flag is only in the first, since on release
    // the button is already up. A second plain click on the only selected item deselects it, so
    // repeated calls are not neutral.
    void Click(CTreeCtrlKALDO& t, HTREEITEM i, UINT keys = 0)
    {
        const CPoint p = Label(t, i);
        UiTestMouse(&t, WM_LBUTTONDOWN, p, keys | MK_LBUTTON);
        UiTestMouse(&t, WM_LBUTTONUP, p, keys);
        UiTestProcessEvents();
    }
    // Reads the selection through the tree's own function into a plain vector. Mode 0 gives shapes
    // and machinings, mode 1 machinings only, and mode 2 what was picked, without the machinings
    // whose shape is picked too. The click test below shows all three on one selection.
    std::vector<COneUsinage*> Selected(CTreeCtrlKALDO& t, int mode)
    {
        CUsinagePtrList list;
        t.GetSelectedUsinages(list, mode);
        std::vector<COneUsinage*> out;
        for (POSITION pos = list.GetHeadPosition(); pos;)
            out.push_back(list.GetNext(pos));
        return out;
    }
    // Presses on the item with Ctrl (which adds it to the selection), drags to the point and
    // releases there.
    void Drag(CTreeCtrlKALDO& t, HTREEITEM from, CPoint to)
    {
        const CPoint p = Label(t, from);
        UiTestMouse(&t, WM_LBUTTONDOWN, p, MK_LBUTTON | MK_CONTROL);
        // Six pixels from the press are enough to start the drag; the tree stays in a plain click
        // until then. The fatal check that follows leaves only this helper, so the calling test
        // goes on to its own expectations.
        UiTestMouse(&t, WM_MOUSEMOVE, p + CPoint(0, 6), MK_LBUTTON);
        ASSERT_TRUE(t.m_Dragging);
        UiTestMouse(&t, WM_MOUSEMOVE, to, MK_LBUTTON);
        UiTestMouse(&t, WM_LBUTTONUP, to, 0);
        UiTestProcessEvents();
    }

    // Owns the template and, through it, the document and the windows. The three raw pointers
    // below belong to that chain and are dangling once TearDown has reset it.
    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
    CUsinages_View* side = nullptr;
};

}  // namespace

TEST_F(TreeTest, ShapesGroupTheirMachiningsAndTheOrderRepeatsAShape)
{
    TreeShape* a = Shape("Poche A");
    TreeShape* b = Shape("Contour B");
    TreeMachining* a1 = Machining(a, "Ebauche A", 0);
    TreeMachining* b1 = Machining(b, "Finition B", 1);
    TreeMachining* a2 = Machining(a, "Finition A", 0);
    (void)a1, (void)b1, (void)a2;
    // "/Type": the operation list, each shape once; "Triée": the machining order.
    EXPECT_EQ(TreeDump(Type()), "Constructions\n*Poche A\n  *Ebauche A\n  *Finition A\n*Contour B\n  *Finition B\n");
    // The machinings were made in the order A, B, A, so shape A is met twice with B in between and
    // gets two items here. Neighbours of the same shape would share one. "/Type" goes by operation
    // list and shows A once with both its machinings.
    EXPECT_EQ(TreeDump(Sorted()), "*Poche A\n  *Ebauche A\n*Contour B\n  *Finition B\n*Poche A\n  *Finition A\n");
    // A rebuild gives the same trees.
    Type().BuildByShapes();
    // The first dumps came from items inserted one at a time as the operations were added.
    // Comparing them with a full build makes sure that both ways give the same tree.
    Sorted().BuildByShapes();
    EXPECT_EQ(TreeDump(Type()), "Constructions\n*Poche A\n  *Ebauche A\n  *Finition A\n*Contour B\n  *Finition B\n");
    EXPECT_EQ(TreeDump(Sorted()), "*Poche A\n  *Ebauche A\n*Contour B\n  *Finition B\n*Poche A\n  *Finition A\n");
    // The plain list shows machinings only.
    Type().BuildFlat();
    Sorted().BuildFlat();
    // The plain list has no bit of its own: it is the mode in which no grouping flag is set. The
    // shapes and the "Constructions" item are both missing from it.
    EXPECT_EQ(Type().m_ViewFlags, 0);
    EXPECT_EQ(TreeDump(Type()), "*Ebauche A\n*Finition B\n*Finition A\n");
    EXPECT_EQ(TreeDump(Sorted()), "*Ebauche A\n*Finition B\n*Finition A\n");
}

TEST_F(TreeTest, ToolsGroupMachiningsAndAMachiningWithoutToolStandsApart)
{
    TreeShape* a = Shape("Poche A");
    TreeShape* b = Shape("Contour B");
    Machining(a, "Ebauche A", 0);
    Machining(b, "Finition B", 1);
    Machining(a, "Sans outil", 7);
    Machining(b, "Finition B2", 1);
    // The item texts are taken from the same function that labels a tool, so a change of its
    // format does not break the test. What is checked is the grouping, not the wording.
    const std::string mill = TreeUtf8(Tool_Description(d->m_DocTools->GetTool(0)));
    const std::string drill = TreeUtf8(Tool_Description(d->m_DocTools->GetTool(1)));
    // A null tool is accepted and yields the text used for a machining whose index finds no tool.
    // It is the parent label expected in the machining order below.
    const std::string none = TreeUtf8(Tool_Description(nullptr));
    Type().BuildByTools();
    Sorted().BuildByTools();
    EXPECT_EQ(Type().m_ViewFlags, TREE_BY_TOOLS);
    // On this tree the two drill machinings are gathered under one tool item although another one
    // was made between them, and the machining without a tool stands at the top level with no
    // parent.
    EXPECT_EQ(TreeDump(Type()), "*" + mill + "\n  *Ebauche A\n*" + drill + "\n  *Finition B\n  *Finition B2\n*Sans outil\n");
    // In the machining order a tool item covers only neighbours, so the drill appears twice,
    // before and after the machining without a tool. That one has a parent here, with the text for
    // no tool.
    EXPECT_EQ(TreeDump(Sorted()), "*" + mill + "\n  *Ebauche A\n*" + drill + "\n  *Finition B\n*" + none +
                                  "\n  *Sans outil\n*" + drill + "\n  *Finition B2\n");
}

TEST_F(TreeTest, WorkPlanesAreParentsWithTheirOwnToolItems)
{
    // Three cases in one document: a work plane in use and shown, one in use but hidden, and one
    // shown that nothing stands on. Shape A names no plane and therefore falls under the default
    // one.
    CReferentiel* face = WorkPlane("Face2", true);
    CReferentiel* hidden = WorkPlane("Dessous", false);
    CReferentiel* unused = WorkPlane("Vide", true);
    (void)unused;
    TreeShape* a = Shape("Poche A");
    TreeShape* b = Shape("Contour B");
    b->attributes.SetReferential(face);
    TreeShape* c = Shape("Trou C");
    c->attributes.SetReferential(hidden);
    TreeMachining* a1 = Machining(a, "Ebauche A", 0);
    TreeMachining* b1 = Machining(b, "Finition B", 0);
    // The shape's work plane is not passed on to its machining by the helper, so each machining is
    // given its own. The builds below read both.
    b1->attributes.SetReferential(face);
    TreeMachining* a2 = Machining(a, "Finition A", 0);
    TreeMachining* c1 = Machining(c, "Percage C", 1);
    c1->attributes.SetReferential(hidden);
    (void)a1, (void)a2;
    const std::string mill = TreeUtf8(Tool_Description(d->m_DocTools->GetTool(0)));
    const std::string drill = TreeUtf8(Tool_Description(d->m_DocTools->GetTool(1)));
    const std::string def = TreeUtf8(FormatWorkPlaneLabel(d->GetDefaultRef()->GetDefinition()));
    // The bit is written straight into both trees before they are built. The builders keep it and
    // add their own grouping below the work planes.
    Type().m_ViewFlags = TREE_WORK_PLANES;
    Sorted().m_ViewFlags = TREE_WORK_PLANES;
    // By tools: the machining on "Face2" gets its own tool item under its work plane.
    Type().BuildByTools();
    Sorted().BuildByTools();
    EXPECT_EQ(TreeDump(Type()), "*" + def + "\n  *" + mill + "\n    *Ebauche A\n    *Finition A\n*Face2()\n  *" + mill +
                                "\n    *Finition B\nDessous()\n  *" + drill + "\n    *Percage C\n");
    // "Triée": a new work-plane item each time the work plane changes, with a new tool item.
    EXPECT_EQ(TreeDump(Sorted()), "*" + def + "\n  *" + mill + "\n    *Ebauche A\n*Face2()\n  *" + mill +
                                  "\n    *Finition B\n*" + def + "\n  *" + mill + "\n    *Finition A\n*Dessous()\n  *" +
                                  drill + "\n    *Percage C\n");
    // By shapes on "/Type": a work plane without operations keeps its item until the refresh
    // that prunes empty parents.
    Type().BuildByShapes();
    const std::string byShapes = TreeDump(Type());
    EXPECT_NE(byShapes.find("*Vide()\n"), std::string::npos) << byShapes;
    EXPECT_NE(byShapes.find("*Face2()\n  *Contour B\n    *Finition B\n"), std::string::npos) << byShapes;
    // False updates the items without deleting any, so the unused plane is still there. True on
    // the next line also deletes parents that have no children left, and that is what removes it.
    Type().RefreshItems(false);
    EXPECT_NE(TreeDump(Type()).find("Vide()"), std::string::npos);
    Type().RefreshItems(true);
    EXPECT_EQ(TreeDump(Type()).find("Vide()"), std::string::npos);
    // A hidden work plane is not bold and is drawn grey, a shown one blue.
    HTREEITEM hiddenItem = Item(Type(), hidden);
    HTREEITEM faceItem = Item(Type(), face);
    // Both items must exist before their state and rectangles are read; a null item would make the
    // checks below meaningless.
    ASSERT_TRUE(hiddenItem && faceItem);
    EXPECT_FALSE(Type().GetItemState(hiddenItem, TVIS_BOLD) & TVIS_BOLD);
    EXPECT_TRUE(Type().GetItemState(faceItem, TVIS_BOLD) & TVIS_BOLD);
    // The page has to be in front and its branches open, or the labels would not be painted and
    // the picture would have nothing to count.
    ShowPage(0);
    CBitmap shot;
    ASSERT_TRUE(UiTestGrabWindow(&Type(), shot));
    BITMAP bm{};
    shot.GetBitmap(&bm);
    // Four bytes for each pixel, rows one after the other without gaps. The index used below
    // depends on this layout.
    std::vector<BYTE> px(static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight) * 4);
    shot.GetBitmapBits(static_cast<DWORD>(px.size()), px.data());
    // Pixels of the label's exact colour (bytes blue, green, red).
    const auto count = [&](HTREEITEM i, COLORREF c) {
        CRect r;
        Type().GetItemRect(i, &r, TRUE);
        int n = 0;
        // The loops stay inside both the label and the picture. A label can reach past the edge of
        // the window, and without the limits the index would leave the buffer.
        for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(r.bottom, bm.bmHeight); ++y)
            for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(r.right, bm.bmWidth); ++x) {
                // Offset of a pixel: row times width plus column, times four. In a picture 200
                // wide, the pixel at x = 10, y = 3 starts at byte (600 + 10) * 4 = 2440.
                const BYTE* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(bm.bmWidth) + static_cast<size_t>(x)) * 4];
                // The comparison counts as 1 or 0. Pixels at the edge of a letter may be blended
                // with the background and do not match, so the checks below ask only for more than
                // none of one colour and none at all of the other.
                n += p[2] == GetRValue(c) && p[1] == GetGValue(c) && p[0] == GetBValue(c);
            }
        return n;
    };
    EXPECT_GT(count(faceItem, TREE_WORK_PLANE_SHOWN), 0);
    EXPECT_EQ(count(faceItem, TREE_WORK_PLANE_HIDDEN), 0);
    EXPECT_GT(count(hiddenItem, TREE_WORK_PLANE_HIDDEN), 0);
    EXPECT_EQ(count(hiddenItem, TREE_WORK_PLANE_SHOWN), 0);
}

TEST_F(TreeTest, DisabledMachiningsAreNotBoldAndNeitherIsAParentWithoutAnActiveOne)
{
    TreeShape* a = Shape("Poche A");
    TreeShape* b = Shape("Contour B");
    TreeMachining* a1 = Machining(a, "Ebauche A", 0);
    TreeMachining* a2 = Machining(a, "Finition A", 0);
    TreeMachining* b1 = Machining(b, "Finition B", 0);
    // Shape A keeps one active machining and B has none. A therefore stays bold and B does not,
    // which is the rule the dump below checks.
    a1->state = USI_STATE_DISABLED;
    b1->state = USI_STATE_DISABLED;
    (void)a2;
    Type().BuildByShapes();
    EXPECT_EQ(TreeDump(Type()), "Constructions\n*Poche A\n  Ebauche A\n  *Finition A\nContour B\n  Finition B\n");
    // Relabelled with the given state: bold unless it is 1.
    CUsinagePtrList list;
    // b1 itself is still disabled at this point. The update uses the state passed with the list
    // and not the machining's own, so the item turns bold all the same.
    list.AddTail(b1);
    Type().UpdateUsinageItems(list, USI_STATE_NORMAL);
    EXPECT_TRUE(Type().GetItemState(Item(Type(), b1), TVIS_BOLD) & TVIS_BOLD);
    // The single update treats a partial state as bold, while the refresh after it does not. The
    // two differ on purpose in this test: the same b1 is bold before RefreshItems and plain after
    // it.
    b1->state = USI_STATE_PARTIAL;
    Type().UpdateUsinageItem(b1, b1);
    EXPECT_TRUE(Type().GetItemState(Item(Type(), b1), TVIS_BOLD) & TVIS_BOLD);
    // The refresh: only state 0 makes a machining bold, a parent bold only through one.
    Type().RefreshItems(false);
    EXPECT_EQ(TreeDump(Type()), "Constructions\n*Poche A\n  Ebauche A\n  *Finition A\nContour B\n  Finition B\n");
    // Removing the machinings' items leaves a leaf shape item, deleted by a pruning refresh.
    list.AddTail(a1);
    // The list holds b1 from above and now a1. Only their items go, the operations stay in the
    // document. B has lost its only child and remains as an item without children.
    Type().RemoveUsinages(list);
    EXPECT_EQ(TreeDump(Type()), "Constructions\n*Poche A\n  *Finition A\nContour B\n");
    Type().RefreshItems(true);
    // "Constructions" had no children either, so the pruning refresh removes it together with
    // shape B.
    EXPECT_EQ(TreeDump(Type()), "*Poche A\n  *Finition A\n");
}

TEST_F(TreeTest, ClicksMakeTheMultipleSelection)
{
    TreeShape* a = Shape("Poche A");
    TreeMachining* m[4];
    const char* names[4] = {"Un", "Deux", "Trois", "Quatre"};
    for (int i = 0; i < 4; ++i)
        m[i] = Machining(a, names[i], 0);
    ShowPage(0);
    CTreeCtrlKALDO& t = Type();
    // Collects the texts of the selected items by the tree's own iteration. GetNextSelectedItem
    // takes no argument, so the position is kept in the tree and two such loops must not be mixed.
    const auto selected = [&]() {
        std::vector<std::string> out;
        for (HTREEITEM i = t.GetFirstSelectedItem(); i; i = t.GetNextSelectedItem())
            out.push_back(TreeText(t, i));
        return out;
    };
    using V = std::vector<std::string>;
    Click(t, Item(t, m[0]));
    EXPECT_EQ(selected(), V({"Un"}));
    // The list of selected items and the highlighted state of an item are two separate things. The
    // test looks at both, since one could change without the other.
    EXPECT_TRUE(t.GetItemState(Item(t, m[0]), TVIS_SELECTED));
    Click(t, Item(t, m[2]), MK_CONTROL);
    Click(t, Item(t, m[3]), MK_CONTROL);
    EXPECT_EQ(selected(), V({"Un", "Trois", "Quatre"}));
    // Ctrl on a selected item takes that one out only.
    Click(t, Item(t, m[2]), MK_CONTROL);
    EXPECT_EQ(selected(), V({"Un", "Quatre"}));
    EXPECT_FALSE(t.GetItemState(Item(t, m[2]), TVIS_SELECTED));
    EXPECT_TRUE(t.GetItemState(Item(t, m[0]), TVIS_SELECTED));
    // A plain click: that item alone; again on it: nothing selected.
    Click(t, Item(t, m[1]));
    EXPECT_EQ(selected(), V({"Deux"}));
    Click(t, Item(t, m[1]));
    EXPECT_TRUE(selected().empty());
    // Shift: the range from the anchor (the caret) to the clicked item.
    Click(t, Item(t, m[0]));
    Click(t, Item(t, m[2]), MK_SHIFT);
    // The plain click before it made "Un" the caret, and Shift selects from there to "Trois".
    // "Deux" is taken in although it was not clicked.
    EXPECT_EQ(selected(), V({"Un", "Deux", "Trois"}));
    // The operations of the selection: a shape item stands for its subtree.
    Click(t, Item(t, a));
    Click(t, Item(t, m[3]), MK_CONTROL);
    // Shape A and its fourth machining are both picked. The shape brings in all four machinings
    // and the fourth is not listed twice; the shape itself comes after them.
    EXPECT_EQ(Selected(t, 0), (std::vector<COneUsinage*>{m[0], m[1], m[2], m[3], a}));
    // Mode 1 leaves the shape out of the same selection. Mode 2 below gives the shape alone,
    // because the machining picked with it is already covered by it.
    EXPECT_EQ(Selected(t, 1), (std::vector<COneUsinage*>{m[0], m[1], m[2], m[3]}));
    EXPECT_EQ(Selected(t, 2), (std::vector<COneUsinage*>{a}));
    Click(t, Item(t, m[1]));
    Click(t, Item(t, m[3]), MK_CONTROL);
    // With no shape picked, mode 2 gives the picked machinings themselves.
    EXPECT_EQ(Selected(t, 2), (std::vector<COneUsinage*>{m[1], m[3]}));
    // The focus going to the graphic view empties the selection.
    frame->GetGraphic()->SetFocus();
    // The focus change has to be handled before the selection is read. Other tests give the focus
    // back to the tree and clear the selection before they click, for the same reason.
    UiTestProcessEvents();
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(t.GetItemState(Item(t, m[3]), TVIS_SELECTED));
}

TEST_F(TreeTest, AnActivePickModeIsOfferedTheClickedOperations)
{
    TreeShape* a = Shape("Poche A");
    TreeMachining* a1 = Machining(a, "Ebauche A", 0);
    TreeMachining* a2 = Machining(a, "Finition A", 0);
    ShowPage(0);
    CTreeCtrlKALDO& t = Type();
    // A mode that refuses operations: nothing is selected.
    auto* refusing = new TreeRecordingPick(d, false);
    // From here on the document holds the pick and the tree consults it at each click.
    // DeleteCurrentTool() destroys it, so the pointer must not be used after that call.
    d->SetCurrentTool(refusing);
    Click(t, Item(t, a1));
    EXPECT_EQ(t.GetSelectionCount(), 0);
    // Fatal, because the next line reads the first entry. The operation was offered once even
    // though the mode turned it down.
    ASSERT_EQ(refusing->offered.size(), 1u);
    EXPECT_EQ(refusing->offered[0], std::make_pair(static_cast<COneUsinage*>(a1), true));
    d->DeleteCurrentTool();
    // An accepting mode: without Ctrl each click toggles its item, and the mode hears both.
    auto* taking = new TreeRecordingPick(d, true);
    d->SetCurrentTool(taking);
    Click(t, Item(t, a1));
    Click(t, Item(t, a2));
    // No Ctrl is held, yet the second click adds to the first. With a pick mode active a plain
    // click toggles its own item and leaves the others alone.
    EXPECT_EQ(Selected(t, 0), (std::vector<COneUsinage*>{a1, a2}));
    Click(t, Item(t, a1));
    EXPECT_EQ(Selected(t, 0), (std::vector<COneUsinage*>{a2}));
    ASSERT_EQ(taking->offered.size(), 3u);
    // The third offer is the one that takes a1 out again, so its flag is false. The mode hears of
    // a deselection in the same way as of a selection.
    EXPECT_EQ(taking->offered[2], std::make_pair(static_cast<COneUsinage*>(a1), false));
}

TEST_F(TreeTest, DroppedMachiningsMoveAsOneBlockInTheMachiningOrder)
{
    TreeShape* a = Shape("Poche A");
    TreeShape* b = Shape("Contour B");
    TreeMachining* m[6];
    const char* names[6] = {"M0", "M1", "M2", "M3", "M4", "M5"};
    // M0 to M2 belong to shape A and M3 to M5 to shape B. Their paths end at x = 10, 20 and so on
    // up to 60, so the end point tells which machining came before an opening.
    for (int i = 0; i < 6; ++i)
        m[i] = Machining(i < 3 ? a : b, names[i], 0, 10.0 * (i + 1));
    TreeShape* empty = Shape("Vide");
    ShowPage(1);
    CTreeCtrlKALDO& t = Sorted();
    t.BuildFlat();
    using V = std::vector<std::string>;
    // Three selected machinings (M4, M0, M2 in selection order) dropped on the upper half of M3.
    const auto dragOnto = [&](std::vector<int> picks, COneUsinage* target, bool upper) {
        // The selection starts empty, since a Ctrl click on an item that is already selected would
        // take it out of the block.
        t.ClearSelection();
        // All picks but the last are clicked here; the last is added by the press that starts the
        // drag. The test is written k + 1 < size because size() - 1 would wrap round on an empty
        // list.
        for (size_t k = 0; k + 1 < picks.size(); ++k)
            Click(t, Item(t, m[picks[k]]), MK_CONTROL);
        CRect row;
        t.GetItemRect(Item(t, target), &row, FALSE);
        // Two pixels inside the upper or lower edge of the row. The half of the row decides
        // whether the block goes before or after the target.
        const CPoint to(row.CenterPoint().x, upper ? row.top + 2 : row.bottom - 2);
        Drag(t, Item(t, m[picks.back()]), to);
    };
    // The flag is cleared first so that the check after the drop proves that the drop itself
    // marked the document as modified.
    d->SetModifiedFlag(FALSE);
    dragOnto({4, 0, 2}, m[3], true);
    // Without M4, M0 and M2 the order is M1 M3 M5. The block goes in before M3 in the sequence in
    // which it was selected, and not in its former order.
    EXPECT_EQ(TreeOrder(*d), V({"M1", "M4", "M0", "M2", "M3", "M5"}));
    EXPECT_TRUE(d->IsModified());
    EXPECT_FALSE(t.m_Dragging);
    // The marker is a static of the class, shared by both trees, so one left behind by a drop
    // would be visible to the other tree as well.
    EXPECT_FALSE(CTreeCtrlKALDO::IsDropMarkerShown());
    // The paths are chained again in the new order: each opening starts where the path before
    // it ended (the machining before M0 is M4, which ends at x = 50).
    CGoto_type* first = nullptr;
    // The opening may begin with moves of another type. The loop passes over them and stops at the
    // first straight move.
    for (POSITION pos = m[0]->linkMoves.GetHeadPosition(); pos && !first;)
        first = dynamic_cast<CGoto_type*>(m[0]->linkMoves.GetNext(pos));
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->GetStart().x, 50.0);
    // On the lower half of M5: just after it, in selection order.
    dragOnto({1, 3}, m[5], false);
    // M1 and M3 are taken out, leaving M4 M0 M2 M5, and are put in after M5.
    EXPECT_EQ(TreeOrder(*d), V({"M4", "M0", "M2", "M5", "M1", "M3"}));
    // A target among the dragged machinings stays; the others gather after it.
    dragOnto({0, 4, 2}, m[2], false);
    // M2 is both target and part of the block, so it cannot be an insertion point outside it. It
    // keeps its place, M0 and M4 are taken out, leaving M2 M5 M1 M3, and they follow M2 in the
    // sequence in which they were selected.
    EXPECT_EQ(TreeOrder(*d), V({"M2", "M0", "M4", "M5", "M1", "M3"}));

    // On "/Type" by shapes: dropped on the shape item B, before its first machining in the order.
    ShowPage(0);
    CTreeCtrlKALDO& ty = Type();
    ty.BuildByShapes();
    // A build makes new items, so the branches are opened again before any position is asked for.
    // The same pair of calls is repeated after the next build.
    ty.ExpandAll(TVE_EXPAND);
    ty.ClearSelection();
    Click(ty, Item(ty, m[0]), MK_CONTROL);
    CRect shapeRow;
    ty.GetItemRect(Item(ty, b), &shapeRow, FALSE);
    Drag(ty, Item(ty, m[1]), CPoint(shapeRow.CenterPoint().x, shapeRow.bottom - 2));
    // Taking M0 and M1 out leaves M2 M4 M5 M3. They go in just before M3, the first machining
    // listed under B on this tree, although M4 and M5 come earlier in the machining order.
    const V afterShape({"M2", "M4", "M5", "M0", "M1", "M3"});
    EXPECT_EQ(TreeOrder(*d), afterShape);
    // The drop pruned the empty shape's item; built again, a drop on it leaves the order as it
    // is, and so does a drop on no item; both beep.
    ty.BuildByShapes();
    ty.ExpandAll(TVE_EXPAND);
    // The count runs on over the whole test, so the two refused drops below are measured against
    // this value.
    const int beeps = UiTestBeepCount();
    ty.ClearSelection();
    CRect emptyRow;
    ty.GetItemRect(Item(ty, empty), &emptyRow, FALSE);
    ASSERT_NE(Item(ty, empty), nullptr);
    Drag(ty, Item(ty, m[2]), emptyRow.CenterPoint());
    EXPECT_EQ(TreeOrder(*d), afterShape);
    CRect client;
    ty.GetClientRect(&client);
    ty.ClearSelection();
    // Three pixels above the lower edge of the tree, below its last item. There is no target to
    // insert at, so the order stays the same and the second beep is heard.
    Drag(ty, Item(ty, m[2]), CPoint(client.CenterPoint().x, client.bottom - 3));
    EXPECT_EQ(TreeOrder(*d), afterShape);
    EXPECT_EQ(UiTestBeepCount(), beeps + 2);
    EXPECT_FALSE(ty.m_Dragging);
}

TEST_F(TreeTest, ACollapsedParentStaysCollapsedAfterADropAndTheButtonToggles)
{
    TreeShape* a = Shape("Poche A");
    TreeShape* b = Shape("Contour B");
    TreeMachining* a1 = Machining(a, "Ebauche A", 0);
    TreeMachining* a2 = Machining(a, "Finition A", 0);
    TreeMachining* b1 = Machining(b, "Finition B", 0);
    ShowPage(0);
    CTreeCtrlKALDO& t = Type();
    t.ExpandAll(TVE_EXPAND);
    // B is closed before the drop. The drop rebuilds the tree, and the point is that the open or
    // closed state of each parent survives it.
    t.Expand(Item(t, b), TVE_COLLAPSE);
    t.ClearSelection();
    // Three pixels above the middle of a1's label is the upper half of its row, so the machining
    // goes in before a1.
    Drag(t, Item(t, a2), Label(t, a1) + CPoint(0, -3));
    EXPECT_EQ(TreeOrder(*d), (std::vector<std::string>{"Finition A", "Ebauche A", "Finition B"}));
    EXPECT_TRUE(t.GetItemState(Item(t, a), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_FALSE(t.GetItemState(Item(t, b), TVIS_EXPANDED) & TVIS_EXPANDED);
    (void)b1;
    // Held on the collapsed item's button while dragging: open after a tick, closed after the next.
    CRect row, label;
    t.GetItemRect(Item(t, b), &row, FALSE);
    t.GetItemRect(Item(t, b), &label, TRUE);
    // The button lies left of the label by the indent and the room for the image. The point is
    // only worked out here, so the hit test below confirms that it is on the button before the
    // drag relies on it.
    const CPoint button(label.left - static_cast<int>(t.GetIndent()) - 16 / 2 - 3, row.CenterPoint().y);
    UINT where = 0;
    t.HitTest(button, &where);
    ASSERT_EQ(where, TVHT_ONITEMBUTTON);
    const CPoint p = Label(t, a1);
    // The gesture is spelled out instead of using Drag(), which would release the button. This
    // drag has to stay open while the pointer rests on the item's button.
    UiTestMouse(&t, WM_LBUTTONDOWN, p, MK_LBUTTON | MK_CONTROL);
    UiTestMouse(&t, WM_MOUSEMOVE, p + CPoint(0, 6), MK_LBUTTON);
    ASSERT_TRUE(t.m_Dragging);
    UiTestMouse(&t, WM_MOUSEMOVE, button, MK_LBUTTON);
    EXPECT_NE(t.m_HoverTimer, 0u);
    EXPECT_EQ(t.m_DropTarget, Item(t, b));
    // The timer message is sent by hand, so the test does not wait for real time to pass. Each
    // message toggles the item under the pointer once: open after the first, closed after the
    // second.
    t.SendMessage(WM_TIMER, TREE_DRAG_TIMER);
    EXPECT_TRUE(t.GetItemState(Item(t, b), TVIS_EXPANDED) & TVIS_EXPANDED);
    t.SendMessage(WM_TIMER, TREE_DRAG_TIMER);
    EXPECT_FALSE(t.GetItemState(Item(t, b), TVIS_EXPANDED) & TVIS_EXPANDED);
    // Above the tree: one line at once, the hover timer replaced by the scroll timer.
    for (int i = 0; i < 30; ++i)
        Machining(b, "Encore", 0);
    // Thirty more machinings make the tree taller than its window so that it can scroll. The drag
    // started above is still going on during this build.
    t.BuildByShapes();
    t.ExpandAll(TVE_EXPAND);
    HTREEITEM lastItem = t.GetRootItem();
    // Walks over the items that are not inside a closed parent and ends at the last one. Making it
    // visible scrolls the tree to its end, which leaves room to scroll up.
    for (HTREEITEM i = lastItem; i; i = t.GetNextVisibleItem(i))
        lastItem = i;
    t.EnsureVisible(lastItem);
    HTREEITEM top = t.GetFirstVisibleItem();
    ASSERT_NE(top, t.GetRootItem());
    // A negative y is above the client area. A drag hears of it there and scrolls towards the
    // pointer.
    UiTestMouse(&t, WM_MOUSEMOVE, CPoint(20, -5), MK_LBUTTON);
    EXPECT_EQ(t.m_HoverTimer, 0u);
    EXPECT_NE(t.m_ScrollTimer, 0u);
    EXPECT_EQ(t.GetFirstVisibleItem(), t.GetPrevVisibleItem(top));
    // And one more line at each tick while the pointer stays there.
    t.SendMessage(WM_TIMER, TREE_DRAG_TIMER);
    // Two lines up from where it began: one from the move itself and one from the tick.
    EXPECT_EQ(t.GetFirstVisibleItem(), t.GetPrevVisibleItem(t.GetPrevVisibleItem(top)));
    EXPECT_EQ(t.m_DropTarget, nullptr);
    // Released where there is no target, so nothing is moved. What counts is that the timer and
    // the drag both end.
    UiTestMouse(&t, WM_LBUTTONUP, CPoint(20, -5), 0);
    EXPECT_EQ(t.m_ScrollTimer, 0u);
    EXPECT_FALSE(t.m_Dragging);
}

TEST_F(TreeTest, ContextMenuFollowsTheSelection)
{
    CReferentiel* face = WorkPlane("Face2", true);
    TreeShape* a = Shape("Poche A");
    TreeMachining* a1 = Machining(a, "Ebauche A", 0);
    TreeMachining* a2 = Machining(a, "Finition A", 0);
    ShowPage(0);
    CTreeCtrlKALDO& t = Type();
    const auto has = [](CMenu* m, UINT id) { return FindItem(*m, id) >= 0; };
    // The sort entry is found as the first one that opens a sub-menu, because such an entry has no
    // command number to look it up by. If the menu had no sub-menu the answer would be false.
    const auto sortGrey = [](CMenu* m) {
        for (int i = 0; i < m->GetMenuItemCount(); ++i)
            if (m->GetSubMenu(i))
                return (m->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
        return false;
    };
    const auto grey = [](CMenu* m, UINT id) { return (m->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    // Empty space: no "Supprimer", "Reprendre", "Dupliquer" or "Activer"; "Trier" grey on "/Type".
    {
        // The menu is loaded into this local object and m is used only inside the block, while the
        // local is still alive.
        CMenu menu;
        CMenu* m = t.LoadContextMenu(menu, false);
        ASSERT_NE(m, nullptr);
        for (UINT id : {30033u, 30035u, 30709u, 30815u})
            EXPECT_FALSE(has(m, id)) << id;
        EXPECT_TRUE(sortGrey(m));
        EXPECT_TRUE(grey(m, 30032));
        // 30069 is the view by shapes, the mode the tree starts in, and 30810 switches the work
        // planes, which are off at first. The check marks mirror the tree's flags.
        EXPECT_TRUE(m->GetMenuState(30069, MF_BYCOMMAND) & MF_CHECKED);
        EXPECT_FALSE(m->GetMenuState(30810, MF_BYCOMMAND) & MF_CHECKED);
    }
    // A right click on an unselected item selects it alone; "Simulation" for a machining.
    Click(t, Item(t, a2));
    // The answer is queued before the click, as the menu would otherwise wait for a choice. 0
    // means that it is closed without one, so just the effect of the right click on the selection
    // is left to check.
    UiTestPushMenuAnswer(0);
    const CPoint p = Label(t, a1);
    UiTestMouse(&t, WM_RBUTTONDOWN, p, MK_RBUTTON);
    UiTestMouse(&t, WM_RBUTTONUP, p, 0);
    UiTestProcessEvents();
    EXPECT_EQ(Selected(t, 0), (std::vector<COneUsinage*>{a1}));
    {
        CMenu menu;
        CMenu* m = t.LoadContextMenu(menu, true);
        EXPECT_FALSE(grey(m, 30042));
        EXPECT_FALSE(grey(m, 30032));
        EXPECT_FALSE(grey(m, 30033));
        // a1 is active, so there is nothing to take back and this entry is grey, while the one
        // that deletes is enabled.
        EXPECT_TRUE(grey(m, 30035));
        // These two are left out of the menu and not merely greyed: one takes a shape, the other a
        // work plane, and a machining is neither.
        EXPECT_FALSE(has(m, 30765));
        EXPECT_FALSE(has(m, 30815));
        EXPECT_FALSE(grey(m, 30709)) << "a machining is duplicated";
        EXPECT_TRUE(sortGrey(m)) << "on an item of /Type too";
    }
    // The geometry pool selected: no "Dupliquer" (nor copy, paste or edit).
    COneUsinage* pool = d->GetGeomPool();
    pool->geometry->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(5, 0, 0)));
    // Adding to the pool's list does not tell the tree, so it is built again and its branches
    // opened before the pool's item is clicked.
    t.BuildByShapes();
    t.ExpandAll(TVE_EXPAND);
    UiTestProcessEvents();
    ASSERT_NE(Item(t, pool), nullptr);
    t.EnsureVisible(Item(t, pool));
    Click(t, Item(t, pool));
    {
        CMenu menu;
        CMenu* m = t.LoadContextMenu(menu, true);
        for (UINT id : {30709u, 57634u, 57637u, 30032u})
            EXPECT_TRUE(grey(m, id)) << id;
        // Destroying is still offered for the pool. It empties the pool's lists and leaves the
        // pool itself in the document, as the test on destroying shows.
        EXPECT_FALSE(grey(m, 30034));
    }
    t.EnsureVisible(Item(t, a1));
    Click(t, Item(t, a1));
    // The work planes shown, one work plane selected: "Edition" and "Activer", no "Simulation".
    side->OnCommand(30810, 0);
    // The command flips the work plane bit in both trees and keeps their grouping. The commands
    // for the grouping, used further down, act on the active tree alone.
    EXPECT_EQ(t.m_ViewFlags, TREE_WORK_PLANES | TREE_BY_SHAPES);
    EXPECT_EQ(side->GetSortedTree().m_ViewFlags, TREE_WORK_PLANES | TREE_BY_SHAPES);
    Click(t, Item(t, face));
    {
        CMenu menu;
        CMenu* m = t.LoadContextMenu(menu, true);
        EXPECT_FALSE(grey(m, 30032));
        EXPECT_TRUE(has(m, 30815));
        EXPECT_FALSE(grey(m, 30815));
        EXPECT_FALSE(has(m, 30042));
        EXPECT_TRUE(grey(m, 30709)) << "a work plane is not duplicated";
        EXPECT_TRUE(m->GetMenuState(30810, MF_BYCOMMAND) & MF_CHECKED);
    }
    // On "Triée" the sort sub-menu is enabled; a chosen view command reaches the side view and
    // rebuilds the active tree only.
    ShowPage(1);
    {
        CMenu menu;
        CMenu* m = side->GetSortedTree().LoadContextMenu(menu, false);
        EXPECT_FALSE(sortGrey(m));
        Click(side->GetSortedTree(), Item(side->GetSortedTree(), a1));
        // A second menu object, so that the one loaded for empty space is not filled twice.
        CMenu onItem;
        m = side->GetSortedTree().LoadContextMenu(onItem, true);
        EXPECT_FALSE(sortGrey(m));
        for (UINT id : {30044u, 30707u, 30046u, 30812u})
            EXPECT_FALSE(grey(m, id)) << id;
    }
    // 30070 is the view by tools. The queued choice goes from the tree's menu to the side view as
    // if the user had picked it.
    UiTestPushMenuAnswer(30070);
    UiTestMouse(&side->GetSortedTree(), WM_RBUTTONDOWN, CPoint(30, 300), MK_RBUTTON);
    UiTestProcessEvents();
    EXPECT_EQ(side->GetSortedTree().m_ViewFlags, TREE_WORK_PLANES | TREE_BY_TOOLS);
    // "/Type" still groups by shapes, which proves that the command went to the tree in front
    // only.
    EXPECT_EQ(t.m_ViewFlags, TREE_WORK_PLANES | TREE_BY_SHAPES);
}

TEST_F(TreeTest, TheSortedTreesTrierEntriesSortTheMachiningOrder)
{
    // The drill's machining first; "par Outil" from the tree's own menu puts the smaller
    // cutter's first.
    TreeShape* a = Shape("Trous");
    TreeMachining* drill = Machining(a, "Percage", 1);
    TreeShape* b = Shape("Poche");
    TreeMachining* mill = Machining(b, "Ebauche", 0);
    // The diameters are set on the machinings' own tools, not on those of the document. The drill
    // gets the larger one although it comes first, so the sort has to swap the two.
    drill->GetDefUsi()->GetTool()->diameter.SetValue(8);
    mill->GetDefUsi()->GetTool()->diameter.SetValue(4);
    ShowPage(1);
    // Fatal, since the sort would prove nothing if the machinings did not start in the opposite
    // order.
    ASSERT_EQ(Order(), (std::vector<COneUsinage*>{drill, mill}));
    UiTestPushMenuAnswer(30707);
    // The press alone is enough: the menu opens on it and takes the queued answer.
    UiTestMouse(&Sorted(), WM_RBUTTONDOWN, Label(Sorted(), drill), MK_RBUTTON);
    UiTestProcessEvents();
    EXPECT_EQ(Order(), (std::vector<COneUsinage*>{mill, drill}));
    // "par Forme" puts them back in the shapes' order.
    ShowPage(1);
    UiTestPushMenuAnswer(30044);
    // The order has changed and the tree with it, so the item is looked up again at the top of the
    // tree.
    UiTestMouse(&Sorted(), WM_RBUTTONDOWN, Label(Sorted(), Sorted().GetRootItem()), MK_RBUTTON);
    UiTestProcessEvents();
    EXPECT_EQ(Order(), (std::vector<COneUsinage*>{drill, mill}));
}

TEST_F(TreeTest, EscapeInATreeLeavesTheSidePanelShown)
{
    TreeShape* a = Shape("Poche");
    Machining(a, "Ebauche", 0);
    for (int page : {1, 0}) {
        ShowPage(page);
        CTreeCtrlKALDO& t = side->GetActiveTree();
        t.SetFocus();
        Click(t, t.GetRootItem());
        // Windows dialogs take Escape as Cancel by default, and that could hide the page or the
        // whole sheet around the tree. Both must still be visible after the key.
        UiTestKey(&t, VK_ESCAPE);
        UiTestProcessEvents();
        EXPECT_TRUE(side->GetSheet().IsWindowVisible()) << page;
        EXPECT_TRUE(t.IsWindowVisible()) << page;
    }
}

TEST_F(TreeTest, SimulatingAParentStartsEachMachiningUnderIt)
{
    TreeShape* a = Shape("Poche A");
    TreeMachining* a1 = Machining(a, "Ebauche A", 0);
    TreeMachining* a2 = Machining(a, "Finition A", 0);
    // Called on the shape's item, not on a machining. Each machining below it is started in turn,
    // so both end in the partial state and the document remembers the last one.
    Type().SimulateItem(Item(Type(), a));
    EXPECT_EQ(a1->GetState(), USI_STATE_PARTIAL);
    EXPECT_EQ(a2->GetState(), USI_STATE_PARTIAL);
    EXPECT_EQ(d->m_SimulatedUsinage, a2);
}

TEST_F(TreeTest, Screenshots)
{
    CReferentiel* face = WorkPlane("Face2", true);
    CReferentiel* hidden = WorkPlane("Dessous", false);
    TreeShape* a = Shape("Poche rectangulaire");
    TreeShape* b = Shape("Contour exterieur");
    b->attributes.SetReferential(face);
    TreeShape* c = Shape("Trous de fixation");
    c->attributes.SetReferential(hidden);
    Machining(a, "Ebauche Escargot", 0);
    TreeMachining* b1 = Machining(b, "Finition contour", 0);
    b1->attributes.SetReferential(face);
    Machining(a, "Finition Poche", 0);
    TreeMachining* c1 = Machining(c, "Percage", 1);
    c1->attributes.SetReferential(hidden);
    TreeMachining* off = Machining(a, "Chanfrein (supprime)", 0);
    off->state = USI_STATE_DISABLED;
    // Shows the work planes in both trees. It also rebuilds them, which is needed because the
    // planes above were set on operations that already had their items.
    side->OnCommand(30810, 0);
    // The pictures go into the documentation folder of the source tree and replace those of the
    // last run.
    const std::string dir = std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/";
    struct Shot { int page; UINT view; const char* file; } shots[] = {
        {0, 30069, "tree_type_shapes.png"},
        {0, 30070, "tree_type_tools.png"},
        {1, 30069, "tree_sorted_shapes.png"},
        {1, 30072, "tree_sorted_flat.png"},
    };
    for (const Shot& s : shots) {
        ShowPage(s.page);
        // The view command acts on the active tree, so the page has to be shown first. It builds
        // new items, and that is why the branches are opened once more before the picture is
        // taken.
        side->OnCommand(s.view, 0);
        side->GetActiveTree().ExpandAll(TVE_EXPAND);
        UiTestProcessEvents();
        EXPECT_TRUE(UiTestSaveWindowImage(side, (dir + s.file).c_str())) << s.file;
    }
}

namespace {
std::vector<std::string>& DestroyedNames()
{
    // A local static is made on first use and lives until the program ends, so machinings
    // destroyed late, while the document is torn down, can still record their names.
    static std::vector<std::string> names;
    return names;
}
// A machining whose destruction is recorded.
class RecordedMachining : public TreeMachining {
public:
    using TreeMachining::TreeMachining;
    // The body of this destructor runs before the base class part is destroyed, so the label can
    // still be read here.
    ~RecordedMachining() override { DestroyedNames().push_back(m_Label.GetString()); }
};
}  // namespace

TEST_F(TreeTest, DeleteAndUndeleteFollowShapesMachiningsAndWorkPlanes)
{
    CReferentiel* used = WorkPlane("Face2", true);
    CReferentiel* bare = WorkPlane("Dessous", true);
    auto* drawing = new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0));
    // The segment lies on the plane that no shape uses. Hiding and showing that plane must take
    // the drawing with it.
    drawing->GetAttributes().SetReferential(bare);
    d->GetGeomPool()->geometry->AddTail(drawing);
    TreeShape* a = Shape("Poche A");
    TreeShape* b = Shape("Contour B");
    b->attributes.SetReferential(used);
    TreeMachining* a1 = Machining(a, "Ebauche A", 0);
    TreeMachining* a2 = Machining(a, "Finition A", 0);
    TreeMachining* b1 = Machining(b, "Finition B", 0);
    b1->attributes.SetReferential(used);
    ShowPage(0);
    CTreeCtrlKALDO& t = Type();
    // A shape deleted by the Delete key: its whole group.
    Click(t, Item(t, a));
    UiTestKey(&t, VK_DELETE);
    UiTestProcessEvents();
    // The click selected the shape only, yet both its machinings are disabled with it, and the
    // shape in the other group is untouched.
    EXPECT_EQ(a->GetState(), USI_STATE_DISABLED);
    EXPECT_EQ(a1->GetState(), USI_STATE_DISABLED);
    EXPECT_EQ(a2->GetState(), USI_STATE_DISABLED);
    EXPECT_EQ(b->GetState(), USI_STATE_NORMAL);
    EXPECT_FALSE(t.GetItemState(Item(t, a1), TVIS_BOLD) & TVIS_BOLD);
    // One machining taken back (Shift+Delete): its shape is active again, the other stays.
    Click(t, Item(t, a1));
    UiTestKey(&t, VK_DELETE, MK_SHIFT);
    UiTestProcessEvents();
    EXPECT_EQ(a1->GetState(), USI_STATE_NORMAL);
    // An active machining cannot stand under a disabled shape, so taking back a1 takes back the
    // shape. The reverse is not done: a2 stays disabled until it is taken back itself.
    EXPECT_EQ(a->GetState(), USI_STATE_NORMAL);
    EXPECT_EQ(a2->GetState(), USI_STATE_DISABLED);
    EXPECT_TRUE(t.GetItemState(Item(t, a), TVIS_BOLD) & TVIS_BOLD);
    // A machining alone: its shape stays active.
    Click(t, Item(t, b1));
    side->OnCommand(30033, 0);
    EXPECT_EQ(b1->GetState(), USI_STATE_DISABLED);
    EXPECT_EQ(b->GetState(), USI_STATE_NORMAL);
    // Work planes (on "Triée", where a work plane holds machinings only): one an active shape
    // stands on stays shown although its machining is deleted with it.
    side->OnCommand(30810, 0);
    ShowPage(1);
    // The plain list on the machining order, with the work planes still shown. A plane then has
    // machinings directly below it and no shape, which is the case to be tested.
    side->OnCommand(30072, 0);
    CTreeCtrlKALDO& s = Sorted();
    s.ExpandAll(TVE_EXPAND);
    s.ClearSelection();
    Click(s, Item(s, used));
    side->OnCommand(30033, 0);
    // Shape B is still active and stands on this plane, so the plane must not disappear. The next
    // checks use the plane without operations, which may be hidden.
    EXPECT_TRUE(used->GetAttributes().IsVisible());
    EXPECT_EQ(b->GetState(), USI_STATE_NORMAL);
    // On "/Type" the one without operations is hidden with the drawing in it, and shown again
    // by undeleting it.
    ShowPage(0);
    t.ClearSelection();
    Click(t, Item(t, bare));
    side->OnCommand(30033, 0);
    EXPECT_FALSE(bare->GetAttributes().IsVisible());
    EXPECT_FALSE(drawing->GetAttributes().IsVisible());
    t.ClearSelection();
    Click(t, Item(t, bare));
    side->OnCommand(30035, 0);
    EXPECT_TRUE(bare->GetAttributes().IsVisible());
    EXPECT_TRUE(drawing->GetAttributes().IsVisible());
    EXPECT_TRUE(d->IsModified());
}

TEST_F(TreeTest, DestroyAsksFirstAndTakesTheMachiningsThatRepeatAMachining)
{
    // The list of names is shared by the whole program and may hold entries from an earlier test
    // or its teardown.
    DestroyedNames().clear();
    TreeShape* a = Shape("Poche A");
    auto add = [&](const char* name) {
        auto* m = new RecordedMachining(*a, Group_Next_Order(a->group), name, 0);
        // The definition is also entered in the shape's record, as a shape edited by the user
        // would have it. The number of definitions is checked after the destruction.
        a->Record().definitions.AddTail(m->GetDefUsi());
        d->AddUsinage(m);
        return m;
    };
    RecordedMachining* a1 = add("Un");
    RecordedMachining* a2 = add("Deux");
    RecordedMachining* a3 = add("Trois");
    // A machining that repeats a2: same definition, dependence a2's place.
    auto* rep = new RecordedMachining(*a, Group_Next_Order(a->group), "Repete Deux", 0);
    // The constructor gave this machining a definition of its own. It is deleted before the shared
    // one is set, or nothing would point to it any more.
    delete rep->GetDefUsi();
    rep->SetDefUsi(a2->GetDefUsi());
    // The order number of the machining that is repeated: a2 is second in the group. It has to be
    // kept in step when the numbers change.
    rep->dependence = 2;
    d->AddUsinage(rep);
    auto* rep3 = new RecordedMachining(*a, Group_Next_Order(a->group), "Repete Trois", 0);
    delete rep3->GetDefUsi();
    rep3->SetDefUsi(a3->GetDefUsi());
    rep3->dependence = 3;
    d->AddUsinage(rep3);
    ShowPage(0);
    CTreeCtrlKALDO& t = Type();
    // The clipboard holds plain pointers to operations. Destroying one of the group empties it,
    // even though a1 itself is kept.
    side->GetClipboard().AddTail(a1);
    // No keeps everything.
    Click(t, Item(t, a2));
    // Queued before the key is sent, as the question is asked while the key is being handled.
    UiTestPushMessageBoxAnswer(IDNO);
    UiTestKey(&t, VK_DELETE, MK_CONTROL);
    UiTestProcessEvents();
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    EXPECT_EQ(TreeUtf8(UiTestMessageBoxTexts().back()), "Etes vous sur de vouloir detruire les éléments sélectionnés ?");
    EXPECT_TRUE(d->m_Usinages.Find(a2));
    EXPECT_TRUE(DestroyedNames().empty());
    // Yes: the repeating machining first, then a2; the group's numbers close the gap.
    t.SetFocus();
    UiTestProcessEvents();
    t.ClearSelection();
    Click(t, Item(t, a2));
    ASSERT_EQ(Selected(t, 0), (std::vector<COneUsinage*>{a2}));
    const size_t shown = UiTestMessageBoxTexts().size();
    UiTestPushMessageBoxAnswer(IDYES);
    side->OnCommand(30034, 0);
    EXPECT_EQ(UiTestMessageBoxTexts().size(), shown + 1);
    // The repeating machining uses a2's definition and goes first. The order of the names shows
    // that a2 was still there when it went.
    EXPECT_EQ(DestroyedNames(), (std::vector<std::string>{"Repete Deux", "Deux"}));
    // a3 was third and moves up to second. The machining that repeats it must follow from 3 to 2,
    // or it would point at the wrong place.
    EXPECT_EQ(a3->orderNumber, 2);
    EXPECT_EQ(rep3->dependence, 2);
    EXPECT_EQ(a1->orderNumber, 1);
    // Three definitions less one. The two destroyed machinings shared it, so it is removed once.
    EXPECT_EQ(a->Record().definitions.GetCount(), 2);
    EXPECT_EQ(Item(t, a2), nullptr);
    EXPECT_EQ(Item(Sorted(), a2), nullptr);
    EXPECT_TRUE(side->GetClipboard().IsEmpty());
    // The geometry pool stays; only its lists are emptied.
    COneUsinage* pool = d->GetGeomPool();
    pool->geometry->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(5, 0, 0)));
    Type().BuildByShapes();
    t.SetFocus();
    UiTestProcessEvents();
    Click(t, Item(t, pool));
    UiTestPushMessageBoxAnswer(IDYES);
    side->OnCommand(30034, 0);
    EXPECT_EQ(d->GetGeomPool(), pool);
    // The pool is part of each document and is looked up by many calls, so destroying it means
    // emptying it, and the same object remains.
    EXPECT_TRUE(d->m_Usinages.Find(pool));
}

TEST_F(TreeTest, CopyRefusesMixturesAndPasteSetsTheProfileMode)
{
    TreeShape* a = Shape("Poche A");
    TreeShape* b = Shape("Contour B");
    TreeShape* open = Shape("Ouvert");
    TreeShape* closed = Shape("Ferme");
    for (auto pts : {std::vector<CVector>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
                     std::vector<CVector>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}}) {
        // Three points give two segments that stay open; four points with the last equal to the
        // first give three segments that close.
        TreeShape* s = pts.size() == 3 ? open : closed;
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            s->geometry->AddTail(new CSegment_type(pts[i], pts[i + 1]));
    }
    auto* text = new TreeShape(d->GetNewGroupNumber(), "Gravure");
    // The constructor of TreeShape sets the profile kind, so the kind is changed before the shape
    // is put into the list and the tree.
    text->kind = KIND_ENGRAVING;
    d->m_Usinages.AddTail(text);
    side->AddUsinage(text);
    const auto milling = [&](TreeShape* s, const char* name) {
        TreeMachining* m = Machining(s, name, 0);
        auto* page = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, m, 0, 0);
        // Some group numbers in the original, to see that a pasted copy starts without them and
        // that the original keeps its own.
        page->island_groups = {7, 8};
        m->GetDefUsi()->SetCycle(page);
        return m;
    };
    TreeMachining* m1 = milling(a, "Fraisage 1");
    TreeMachining* m2 = milling(b, "Fraisage 2");
    TreeMachining* drill = Machining(a, "Percage", 1);
    drill->kind = KIND_HOLES;
    TreeMachining* turn = Machining(b, "Tournage", 0);
    turn->GetDefUsi()->SetCycle(new CCycles_tournage(nullptr, 0, turn));
    ShowPage(0);
    CTreeCtrlKALDO& t = Type();
    const auto copy = [&](std::vector<COneUsinage*> ops) {
        // The message box of the last copy may have taken the focus (which empties the
        // selection when it leaves the tree): the tree has it again first.
        t.SetFocus();
        UiTestProcessEvents();
        t.ClearSelection();
        for (COneUsinage* o : ops)
            Click(t, Item(t, o), MK_CONTROL);
        UiTestKey(&t, 'C', MK_CONTROL);
        UiTestProcessEvents();
        // The return value is the number of operations on the clipboard after the key, 0 when the
        // copy was refused.
        return side->GetClipboard().GetCount();
    };
    const size_t boxes = UiTestMessageBoxTexts().size();
    EXPECT_EQ(copy({a, b}), 2);
    EXPECT_TRUE(side->m_ClipboardHoldsGeometry);
    EXPECT_EQ(copy({m1, m2}), 2);
    EXPECT_EQ(side->m_ClipboardFamily, 2);
    // No message so far: shapes among themselves and milling machinings among themselves can be
    // copied.
    EXPECT_EQ(UiTestMessageBoxTexts().size(), boxes);
    // Three mixtures that are refused: a shape with a machining, a drilling with a milling, and a
    // turning with a milling.
    for (std::vector<COneUsinage*> mix : {std::vector<COneUsinage*>{b, m1}, {drill, m1}, {turn, m2}}) {
        // The copy before left two operations on the clipboard, so 0 shows that a refusal empties
        // it and does not keep the old content.
        EXPECT_EQ(copy(mix), 0);
        ASSERT_FALSE(UiTestMessageBoxTexts().empty());
        EXPECT_EQ(TreeUtf8(UiTestMessageBoxTexts().back()), "\"Impossible de copier des usinages de types différents\"");
    }
    // Ctrl+Insert copies too.
    t.SetFocus();
    UiTestProcessEvents();
    t.ClearSelection();
    Click(t, Item(t, m2), MK_CONTROL);
    UiTestKey(&t, VK_INSERT, MK_CONTROL);
    UiTestProcessEvents();
    EXPECT_EQ(side->GetClipboard().GetCount(), 1);
    // Two milling machinings pasted (Shift+Insert) on the open, the closed and the text shape.
    ASSERT_EQ(copy({m1, m2}), 2);
    t.SetFocus();
    UiTestProcessEvents();
    t.ClearSelection();
    for (COneUsinage* target : {static_cast<COneUsinage*>(open), static_cast<COneUsinage*>(closed),
                                static_cast<COneUsinage*>(text)})
        Click(t, Item(t, target), MK_CONTROL);
    UiTestKey(&t, VK_INSERT, MK_SHIFT);
    UiTestProcessEvents();
    // Walks over the group of a shape in list order, leaves out the shape itself and collects the
    // profile mode of each milling page. Every page must have come without island groups.
    const auto pasted = [&](TreeShape* s) {
        std::vector<int> contexts;
        for (POSITION pos = d->m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* o = d->m_Usinages.GetNext(pos);
            if (o->group == s->group && !o->IsGeometryItem())
                if (auto* page = dynamic_cast<CCycles_fraisage*>(o->GetCycle())) {
                    contexts.push_back(page->context);
                    EXPECT_TRUE(page->island_groups.empty());
                }
        }
        return contexts;
    };
    // The mode follows the target: 2 on the open contour, 0 on the closed one. The originals had
    // the profile context, which is what the engraving keeps below. There are two values each
    // because two machinings were pasted on each shape.
    EXPECT_EQ(pasted(open), (std::vector<int>{2, 2}));
    EXPECT_EQ(pasted(closed), (std::vector<int>{0, 0}));
    EXPECT_EQ(pasted(text), (std::vector<int>{CCycles_fraisage::CONTEXT_PROFILE, CCycles_fraisage::CONTEXT_PROFILE}));
    // No item may be left with an empty address, which would be an entry without an operation
    // behind it.
    EXPECT_EQ(Item(Sorted(), nullptr), nullptr);
    EXPECT_EQ(dynamic_cast<CCycles_fraisage*>(m1->GetCycle())->island_groups, (std::vector<int>{7, 8}));
}

TEST_F(TreeTest, SideViewLaysOutItsThreePagesWithTheTabsBelow)
{
    CUviewPSheet& sheet = side->GetSheet();
    ASSERT_EQ(sheet.GetPageCount(), 3);
    EXPECT_TRUE(sheet.m_Page1.m_hWnd && sheet.m_Page2.m_hWnd && sheet.m_Page3.m_hWnd);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    const char* captions[3] = {"Type", "Triée", "Calq"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TreeUtf8(sheet.GetPage(i)->m_strCaption), captions[i]);
    // The view resized: the sheet fills it, the tabs share one line below the pages, and the
    // tree fills its page.
    side->MoveWindow(0, 0, 300, 500);
    UiTestProcessEvents();
    CRect view, sheetRect, area, tree;
    side->GetClientRect(&view);
    sheet.GetWindowRect(&sheetRect);
    // The window rectangle is in screen coordinates and the client rectangle is not, so it is
    // converted before the two are compared.
    side->ScreenToClient(&sheetRect);
    EXPECT_EQ(sheetRect, view);
    ASSERT_TRUE(sheet.GetPageArea(&area));
    CRect tabs[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(sheet.GetTabRect(i, &tabs[i]));
        EXPECT_GE(tabs[i].top, area.bottom) << i;
        EXPECT_EQ(tabs[i].top, tabs[0].top) << i;
        // (300 - 10) / 3 is 96 in whole numbers. Two pixels either way are allowed for the
        // rounding of three tabs on one line.
        EXPECT_NEAR(tabs[i].Width(), (300 - 10) / 3, 2) << i;
    }
    Type().GetWindowRect(&tree);
    EXPECT_EQ(tree.Width(), area.Width());
    EXPECT_EQ(tree.Height(), area.Height());
    // A new operation goes into both trees, each in its own mode.
    TreeShape* a = Shape("Poche A");
    // "/Type" is switched to tools and the other tree left on shapes, so the one new machining
    // must get a tool as parent in the first and its shape in the second.
    Type().m_ViewFlags = TREE_BY_TOOLS;
    TreeMachining* a1 = Machining(a, "Ebauche A", 0);
    HTREEITEM inType = Item(Type(), a1);
    HTREEITEM inSorted = Item(Sorted(), a1);
    ASSERT_TRUE(inType && inSorted);
    EXPECT_EQ(Type().GetItemImageIndex(Type().GetParentItem(inType)), TREE_IMAGE_TOOL);
    EXPECT_EQ(Sorted().GetItemUsinage(Sorted().GetParentItem(inSorted)), a);
    Type().m_ViewFlags = TREE_BY_SHAPES;
    // Changing the flags alone does not touch the items. This builds the tree again for the mode
    // they now stand for.
    Type().RebuildByMode();
    Type().ExpandAll(TVE_EXPAND);
    UiTestProcessEvents();
    EXPECT_TRUE(UiTestSaveWindowImage(side, (std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/side_view.png").c_str()));
}

namespace {

// The cells handed to the operations by the duplicate command.
struct DupCell {
    COneUsinage* op;
    int first, second;
};
// Shared by all the objects below and never cleared by them. Whoever checks it has to empty it
// before the command.
std::vector<DupCell> g_DupCells;

// (A cycle page gives it its strategy again when it is rebuilt.)
class DupMachining : public TreeMachining {
public:
    DupMachining(TreeShape& shape, int order, const char* name, int tool) : TreeMachining(shape, order, name, tool)
    {
        GetDefUsi()->SetCycle(new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, this, 0, 0));
    }
    // Notes the cell and does not transform anything, so the test sees who was asked to go where
    // without comparing geometry.
    void ApplyPatternStep(CTransformation*, int i, int j) override { g_DupCells.push_back({this, i, j}); }
};

// A shape whose copy (made in the document with its machinings) records its cells too.
class DupShape : public TreeShape {
public:
    DupShape(CUsinagesDoc* doc, const char* name) : TreeShape(doc->GetNewGroupNumber(), name), m_Doc(doc) {}
    void ApplyPatternStep(CTransformation*, int i, int j) override { g_DupCells.push_back({this, i, j}); }
    COneUsinage* Clone() override
    {
        // The copy takes a new group number, so its machinings do not mix with those of the
        // original.
        auto* copy = new DupShape(m_Doc, m_Label.GetString());
        m_Doc->m_Usinages.AddTail(copy);
        // The machinings are gathered first and copied in a second loop. AddUsinage appends to the
        // very list that is walked here, so copying during the walk would extend it.
        std::vector<DupMachining*> machinings;
        for (POSITION pos = m_Doc->m_Usinages.GetHeadPosition(); pos;)
            if (auto* m = dynamic_cast<DupMachining*>(m_Doc->m_Usinages.GetNext(pos)); m && m->group == group)
                machinings.push_back(m);
        for (DupMachining* m : machinings)
            m_Doc->AddUsinage(new DupMachining(*copy, m->orderNumber, m->m_Label.GetString(), 0));
        ++clones;
        return copy;
    }
    CUsinagesDoc* m_Doc;
    static int clones;
};
int DupShape::clones = 0;

}  // namespace

TEST_F(TreeTest, DuplicateCopiesAMachiningInPlaceAndAShapeIntoTheDialogsCells)
{
    // Built by hand because the Shape() helper makes a plain TreeShape, whose copy would not
    // record its cells.
    auto* s = new DupShape(d, "Poche A");
    d->m_Usinages.AddTail(s);
    side->AddUsinage(s);
    auto* m = new DupMachining(*s, 1, "Ebauche A", 0);
    d->AddUsinage(m);
    ShowPage(0);
    CTreeCtrlKALDO& t = Type();
    // All operations of a group in list order: the shape comes first and the latest copy last.
    const auto groupOf = [&](COneUsinage* op) {
        std::vector<COneUsinage*> out;
        for (POSITION pos = d->m_Usinages.GetHeadPosition(); pos;)
            if (COneUsinage* o = d->m_Usinages.GetNext(pos); o->group == op->group)
                out.push_back(o);
        return out;
    };
    const auto run = [&](COneUsinage* op) {
        t.SetFocus();
        UiTestProcessEvents();
        t.ClearSelection();
        Click(t, Item(t, op), MK_CONTROL);
        g_DupCells.clear();
        // SendMessage returns after the command is done, so the cells are complete when the caller
        // looks at them.
        side->SendMessage(WM_COMMAND, 30709, 0);
        UiTestProcessEvents();
    };
    // A machining: one copy at cell (1, 1) of the initial record, without the dialog.
    // (The test operation's copy is made by its own clone.)
    m->onClone = [&](CTestOperation& src) -> COneUsinage* {
        // The clone puts itself into the document, just as the command expects the copy to be
        // there already.
        auto* copy = new DupMachining(*s, Group_Next_Order(s->group), static_cast<DupMachining&>(src).m_Label.GetString(), 0);
        d->AddUsinage(copy);
        return copy;
    };
    // A dialog opened without a queued answer is counted here. An unchanged number proves that no
    // dialog came up.
    const size_t unanswered = UiTestUnansweredDialogs().size();
    run(m);
    EXPECT_EQ(UiTestUnansweredDialogs().size(), unanswered);
    std::vector<COneUsinage*> group = groupOf(s);
    // The shape, the machining and its copy. Fatal because the copy is taken from the end of this
    // list.
    ASSERT_EQ(group.size(), 3u);
    COneUsinage* copy = group.back();
    ASSERT_EQ(g_DupCells.size(), 1u);
    EXPECT_EQ(g_DupCells[0].op, copy);
    EXPECT_EQ(g_DupCells[0].first, 1);
    EXPECT_EQ(g_DupCells[0].second, 1);
    EXPECT_NE(Item(Type(), copy), nullptr);
    EXPECT_NE(Item(Sorted(), copy), nullptr);
    // Puts the document back for the next part. The copy leaves both lists, then the trees are
    // refreshed while the object still exists, and it is deleted last, as items and lists hold its
    // address.
    d->m_Usinages.RemoveAt(d->m_Usinages.Find(copy));
    d->m_SortedUsinages.RemoveAt(d->m_SortedUsinages.Find(copy));
    side->RefreshTree(&Type());
    side->RefreshTree(&Sorted());
    delete copy;
    ShowPage(0);

    // The graphic view's "Dupliquer" on the machining under the cursor while the tree holds
    // the shape: the machining is copied (no dialog), not the shape the tree had selected.
    t.SetFocus();
    UiTestProcessEvents();
    t.ClearSelection();
    Click(t, Item(t, s), MK_CONTROL);
    g_DupCells.clear();
    // The second argument names the operation to work on and takes precedence over what the tree
    // has selected.
    ASSERT_TRUE(side->RunWorker(30709, m));
    UiTestProcessEvents();
    EXPECT_EQ(UiTestUnansweredDialogs().size(), unanswered) << "no transformation dialog: not the shape";
    group = groupOf(s);
    ASSERT_EQ(group.size(), 3u);
    copy = group.back();
    EXPECT_NE(dynamic_cast<DupMachining*>(copy), nullptr);
    ASSERT_EQ(g_DupCells.size(), 1u);
    EXPECT_EQ(g_DupCells[0].op, copy);
    d->m_Usinages.RemoveAt(d->m_Usinages.Find(copy));
    d->m_SortedUsinages.RemoveAt(d->m_SortedUsinages.Find(copy));
    side->RefreshTree(&Type());
    side->RefreshTree(&Sorted());
    delete copy;
    ShowPage(0);

    // The shape through the dialog: the counts, the kind, OK or Cancel.
    const auto answer = [&](const char* first, const char* second, int kind, int button) {
        // The step runs later, when the next dialog opens, so it captures by value: the arguments
        // of this call are gone by then.
        UiTestPushDialogStep([=](CDialog& dlg) {
            dlg.SetDlgItemText(CTransformation::IDC_FIRST_COUNT, first);
            dlg.SetDlgItemText(CTransformation::IDC_SECOND_COUNT, second);
            static_cast<CComboBox*>(dlg.GetDlgItem(CTransformation::IDC_KIND))->SetCurSel(kind);
            UiTestClickButton(&dlg, button);
        });
    };
    const auto shapes = [&]() {
        std::vector<COneUsinage*> out;
        for (POSITION pos = d->m_Usinages.GetHeadPosition(); pos;)
            if (COneUsinage* o = d->m_Usinages.GetNext(pos); dynamic_cast<DupShape*>(o))
                out.push_back(o);
        return out;
    };
    using Cells = std::multiset<std::pair<int, int>>;
    const auto shapeCells = [&](bool original) {
        Cells out;
        for (const DupCell& c : g_DupCells)
            if (dynamic_cast<DupShape*>(c.op) && (c.op == s) == original)
                out.insert({c.first, c.second});
        return out;
    };
    answer("2", "3", 0, IDCANCEL);
    run(s);
    // Cancel leaves the one shape that was there, and no cell was asked for.
    EXPECT_EQ(shapes().size(), 1u);
    EXPECT_TRUE(g_DupCells.empty());

    // Mode 0, counts 2 and 3: six copies, cells (1..2, 1..3), their machinings with them.
    answer("2", "3", 0, IDOK);
    run(s);
    std::vector<COneUsinage*> all = shapes();
    // The original and 2 x 3 copies. In this mode the cells count from 1 and the original is not
    // moved.
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(shapeCells(false), (Cells{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}));
    EXPECT_TRUE(shapeCells(true).empty());
    // Starts at 1 because the first shape in the list is the original.
    for (size_t k = 1; k < all.size(); ++k) {
        std::vector<COneUsinage*> g = groupOf(all[k]);
        ASSERT_EQ(g.size(), 2u);
        // Each copied machining must be moved once. If it were done both with its shape and on its
        // own, the count would be 2.
        EXPECT_EQ(std::count_if(g_DupCells.begin(), g_DupCells.end(), [&](const DupCell& c) { return c.op == g[1]; }), 1);
        EXPECT_NE(Item(Type(), all[k]), nullptr);
        EXPECT_NE(Item(Type(), g[1]), nullptr);
        EXPECT_NE(Item(Sorted(), g[1]), nullptr);
    }

    // Mode 3: cell (0, 0) is the shape itself, five copies for the other cells.
    answer("2", "3", 3, IDOK);
    run(s);
    // The cells run from 0 here, 2 x 3 = 6 of them. The first is taken by the shape itself, so
    // five copies are added to the seven shapes.
    EXPECT_EQ(shapes().size(), 12u);
    EXPECT_EQ(shapeCells(true), (Cells{{0, 0}}));
    EXPECT_EQ(shapeCells(false), (Cells{{0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));

    // A count of 0: the shape itself transformed, no copy.
    answer("0", "1", 0, IDOK);
    run(s);
    EXPECT_EQ(shapes().size(), 12u);
    // A zero count makes no copy but still transforms by one step, given as cell (1, 1).
    EXPECT_EQ(shapeCells(true), (Cells{{1, 1}}));
    EXPECT_TRUE(shapeCells(false).empty());
    // Its machining with it.
    ASSERT_EQ(g_DupCells.size(), 2u);
    EXPECT_EQ(g_DupCells[1].op, m);
    EXPECT_TRUE(d->IsModified());

    // The graphic view's "Dupliquer" on the shape under the cursor: as the tree's, through the
    // dialog, the shape copied with its machining; the original keeps its own.
    const size_t shapesBefore = shapes().size(), ownGroup = groupOf(s).size();
    answer("1", "1", 0, IDOK);
    ASSERT_TRUE(side->RunWorker(30709, s));
    UiTestProcessEvents();
    EXPECT_EQ(UiTestUnansweredDialogs().size(), unanswered);
    ASSERT_EQ(shapes().size(), shapesBefore + 1);
    // If the copy's machining had landed in the group of the original, this number would have
    // grown.
    EXPECT_EQ(groupOf(s).size(), ownGroup);
    EXPECT_EQ(groupOf(shapes().back()).size(), 2u);
}

TEST_F(TreeTest, PasteOntoAWorkPlaneCopiesTheShapesIntoItAndIgnoresItsMachinings)
{
    CReferentiel* face = WorkPlane("Face2", true);
    auto* s = new DupShape(d, "Poche A");
    d->m_Usinages.AddTail(s);
    side->AddUsinage(s);
    d->AddUsinage(new DupMachining(*s, 1, "Ebauche A", 0));
    auto* onFace = new DupShape(d, "Contour B");
    onFace->attributes.SetReferential(face);
    d->m_Usinages.AddTail(onFace);
    side->AddUsinage(onFace);
    auto* onFaceMachining = new DupMachining(*onFace, 1, "Finition B", 0);
    onFaceMachining->attributes.SetReferential(face);
    d->AddUsinage(onFaceMachining);
    Type().m_ViewFlags = TREE_WORK_PLANES | TREE_BY_SHAPES;
    // The flags were set by hand and the planes were assigned to the operations directly, so the
    // tree has to be built before the plane has an item.
    Type().RebuildByMode();
    ShowPage(0);
    CTreeCtrlKALDO& t = Type();
    t.ClearSelection();
    Click(t, Item(t, s), MK_CONTROL);
    UiTestKey(&t, 'C', MK_CONTROL);
    UiTestProcessEvents();
    ASSERT_EQ(side->GetClipboard().GetCount(), 1);
    // The work plane and the shape on it selected: the shape is left out.
    t.SetFocus();
    t.ClearSelection();
    // The plane and a shape on it are both selected. Pasting a shape onto the plane makes sense,
    // onto the shape it does not, so only the plane counts as target.
    Click(t, Item(t, face), MK_CONTROL);
    Click(t, Item(t, onFace), MK_CONTROL);
    UiTestKey(&t, 'V', MK_CONTROL);
    UiTestProcessEvents();
    std::vector<COneUsinage*> onPlane;
    for (POSITION pos = d->m_Usinages.GetHeadPosition(); pos;)
        if (COneUsinage* o = d->m_Usinages.GetNext(pos); o->attributes.GetReferential() == face)
            onPlane.push_back(o);
    // The shape that was on the plane, its machining, the pasted shape and the pasted machining,
    // in list order. The last two are therefore at places 2 and 3.
    ASSERT_EQ(onPlane.size(), 4u);
    auto* copy = dynamic_cast<DupShape*>(onPlane[2]);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, s);
    EXPECT_EQ(copy->m_Label, CString("Poche A"));
    EXPECT_EQ(onPlane[3]->group, copy->group);
    EXPECT_FALSE(onPlane[3]->IsGeometryItem());
    CString name;
    // The name of the plane is read through the operation as well, to see that the copy really
    // refers to it.
    copy->GetOriginName(&name);
    EXPECT_EQ(name, CString("Face2"));
    // No machining pasted onto the shape of the work plane.
    int onFaceOps = 0;
    for (POSITION pos = d->m_Usinages.GetHeadPosition(); pos;)
        onFaceOps += d->m_Usinages.GetNext(pos)->group == onFace->group;
    // The shape itself and the one machining it had before.
    EXPECT_EQ(onFaceOps, 2);
    // The copy stands under the work plane's item in the tree.
    HTREEITEM item = Item(t, copy);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(t.GetItemData(t.GetParentItem(item)), reinterpret_cast<DWORD_PTR>(face));
    EXPECT_NE(Item(t, onPlane[3]), nullptr);
}

namespace {

// A machining whose working copy answers as the test asks and records the current work plane
// while it is open.
class EditedMachining : public TreeMachining {
public:
    EditedMachining(TreeShape& s, int order, const char* name, int strategyNumber)
        : TreeMachining(s, order, name, 0)
    {
        auto* page = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, this, 0, 0);
        page->strategy = strategyNumber;
        GetDefUsi()->SetCycle(page);
        // TreeMachining does not do this. The shape's list must hold the definition because
        // editing the shape works on that list and gives its entries back to the machinings.
        s.definitions.AddTail(GetDefUsi());
    }
    // Takes the place of the machining's dialog: it counts the call, notes the current work plane
    // and returns the answer set by the test. The label changes only on OK, as a cancelled dialog
    // must leave no trace.
    int MakeWorkingCopy() override
    {
        ++opened;
        if (CUsinagesDoc* doc = dynamic_cast<CUsinagesDoc*>(GetOperationDocument()))
            planeWhileOpen = doc->GetCurrentRef();
        if (answer == IDOK)
            m_Label = "Finition modifiee";
        return answer;
    }
    int answer = IDCANCEL;
    int opened = 0;
    CReferentiel* planeWhileOpen = nullptr;
};

// A shape whose dialog runs the test's body on its definition list.
class EditedShape : public TreeShape {
public:
    using TreeShape::TreeShape;
    // Without a body from the test the dialog counts as cancelled.
    int Edit() override { return onEdit ? onEdit(*this) : IDCANCEL; }
    std::function<int(EditedShape&)> onEdit;
};

}  // namespace

TEST_F(TreeTest, EditingAMachiningUsesItsWorkPlaneAndRebuildsTheRestMachiningsAfterIt)
{
    CReferentiel* face = WorkPlane("Face2", true);
    CReferentiel* other = WorkPlane("Dessus", true);
    auto* s = new TreeShape(d->GetNewGroupNumber(), "Poche A");
    s->attributes.SetReferential(face);
    d->m_Usinages.AddTail(s);
    side->AddUsinage(s);
    // This one and "rest" both have strategy 8 and stand on either side of the edited machining.
    // Only the place in the order can explain why one is rebuilt and the other is not.
    auto* before = new EditedMachining(*s, 1, "Reprise avant", 8);
    d->AddUsinage(before);
    auto* m = new EditedMachining(*s, 2, "Finition", 0);
    m->attributes.SetReferential(face);
    d->AddUsinage(m);
    auto* rest = new EditedMachining(*s, 3, "Reprise apres", 8);
    d->AddUsinage(rest);
    auto* plain = new EditedMachining(*s, 4, "Contournage", 0);
    d->AddUsinage(plain);
    // A plane other than the machining's. That way the test can see both the change while the
    // machining is open and the return afterwards.
    d->SetCurrentRef(other);
    ShowPage(0);
    CTreeCtrlKALDO& t = Type();
    t.ClearSelection();
    Click(t, Item(t, m), MK_CONTROL);
    // Adding the machinings may already have computed them, so the checks compare with these
    // numbers and not with 0. Entry 0 is before, 1 is rest and 2 is plain.
    const int counts[3] = {before->computed, rest->computed, plain->computed};
    const int own = m->computed;
    d->SetModifiedFlag(FALSE);
    // Cancel: the work plane is the machining's while it is open, nothing else changes.
    side->SendMessage(WM_COMMAND, 30032, 0);
    EXPECT_EQ(m->opened, 1);
    EXPECT_EQ(m->planeWhileOpen, face);
    EXPECT_EQ(d->GetCurrentRef(), other);
    EXPECT_EQ(m->computed, own);
    EXPECT_FALSE(d->IsModified());
    // OK: rebuilt, its new text in both trees, the rest machining after it rebuilt too.
    m->answer = IDOK;
    side->SendMessage(WM_COMMAND, 30032, 0);
    EXPECT_EQ(d->GetCurrentRef(), other);
    // Rebuilt once and no more. The machining before it and the later one with the other strategy
    // keep their counts.
    EXPECT_EQ(m->computed, own + 1);
    EXPECT_EQ(TreeText(Type(), Item(Type(), m)), "Finition modifiee");
    EXPECT_EQ(TreeText(Sorted(), Item(Sorted(), m)), "Finition modifiee");
    EXPECT_EQ(rest->computed, counts[1] + 1);
    EXPECT_EQ(before->computed, counts[0]);
    EXPECT_EQ(plain->computed, counts[2]);
    EXPECT_TRUE(d->IsModified());
}

TEST_F(TreeTest, EditingAShapeReattachesItsMachiningsToItsNewDefinitions)
{
    auto* s = new EditedShape(d->GetNewGroupNumber(), "Poche A");
    d->m_Usinages.AddTail(s);
    side->AddUsinage(s);
    auto* m1 = new EditedMachining(*s, 1, "Ebauche", 0);
    d->AddUsinage(m1);
    auto* m2 = new EditedMachining(*s, 2, "Finition", 0);
    d->AddUsinage(m2);
    // One machining is disabled beforehand, so that the former states differ and a return to one
    // common state would be noticed.
    m2->state = USI_STATE_DISABLED;
    // The addresses are kept to tell the original definitions from the copies the dialog works on.
    CDefUsi* def1 = m1->GetDefUsi();
    CDefUsi* def2 = m2->GetDefUsi();
    ShowPage(0);
    CTreeCtrlKALDO& t = Type();
    const auto edit = [&]() {
        t.SetFocus();
        UiTestProcessEvents();
        t.ClearSelection();
        Click(t, Item(t, s), MK_CONTROL);
        side->SendMessage(WM_COMMAND, 30032, 0);
        UiTestProcessEvents();
    };
    const auto machinings = [&]() {
        std::vector<COneUsinage*> out;
        for (POSITION pos = d->m_Usinages.GetHeadPosition(); pos;)
            if (COneUsinage* o = d->m_Usinages.GetNext(pos); o->group == s->group && !o->IsGeometryItem())
                out.push_back(o);
        return out;
    };
    // Cancel: the former definitions and states come back.
    std::vector<int> statesWhileOpen;
    s->onEdit = [&](EditedShape& shape) {
        statesWhileOpen = {m1->GetState(), m2->GetState()};
        // The dialog edits copies.
        EXPECT_NE(shape.definitions.GetHead(), def1);
        EXPECT_EQ(shape.definitions.GetCount(), 2);
        return IDCANCEL;
    };
    edit();
    // While the shape is open both machinings are in the partial state, the disabled one too. That
    // is why their own states have to be saved and put back.
    EXPECT_EQ(statesWhileOpen, (std::vector<int>{USI_STATE_PARTIAL, USI_STATE_PARTIAL}));
    ASSERT_EQ(s->definitions.GetCount(), 2);
    // The very same objects are back in the list and in their order, so the machinings' pointers
    // to them are still good.
    EXPECT_EQ(s->definitions.GetHead(), def1);
    EXPECT_EQ(s->definitions.GetTail(), def2);
    EXPECT_EQ(m1->GetState(), USI_STATE_NORMAL);
    EXPECT_EQ(m2->GetState(), USI_STATE_DISABLED);
    EXPECT_EQ(m1->GetDefUsi(), def1);

    // OK with a third definition: the two machinings take the first two in order, a new
    // machining is made for the third after them, and the states are kept.
    s->onEdit = [&](EditedShape& shape) {
        auto* third = new CDefUsi;
        // The page gets a null machining because none exists yet for this definition; the edit
        // makes it afterwards.
        third->SetCycle(new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, nullptr, 0, 0));
        shape.definitions.AddTail(third);
        return IDOK;
    };
    const int built = m1->computed;
    edit();
    std::vector<COneUsinage*> ms = machinings();
    ASSERT_EQ(ms.size(), 3u);
    EXPECT_EQ(ms[0], m1);
    EXPECT_EQ(ms[1], m2);
    ASSERT_EQ(s->definitions.GetCount(), 3);
    EXPECT_EQ(m1->GetDefUsi(), s->definitions.GetHead());
    // FindIndex counts from 0, so this is the second definition, which goes to the second
    // machining.
    EXPECT_EQ(m2->GetDefUsi(), s->definitions.GetAt(s->definitions.FindIndex(1)));
    EXPECT_EQ(ms[2]->GetDefUsi(), s->definitions.GetTail());
    // Taking over the new definition rebuilds the machining once.
    EXPECT_EQ(m1->computed, built + 1);
    EXPECT_EQ(m1->GetState(), USI_STATE_NORMAL);
    EXPECT_EQ(m2->GetState(), USI_STATE_DISABLED);
    EXPECT_EQ(std::vector<int>({ms[0]->orderNumber, ms[1]->orderNumber, ms[2]->orderNumber}), (std::vector<int>{1, 2, 3}));
    EXPECT_NE(Item(Type(), ms[2]), nullptr);
    EXPECT_NE(Item(Sorted(), ms[2]), nullptr);
    EXPECT_NE(d->m_SortedUsinages.Find(ms[2]), nullptr);

    // OK with the last definition removed: its machining is gone.
    COneUsinage* third = ms[2];
    s->onEdit = [&](EditedShape& shape) {
        // RemoveTail only unlinks the entry and returns it, so it is deleted here. One definition
        // fewer than machinings is what makes the last machining go.
        delete shape.definitions.RemoveTail();
        return IDOK;
    };
    edit();
    ms = machinings();
    ASSERT_EQ(ms.size(), 2u);
    // The pointer is used from here on as an address to search for and is not followed, since its
    // object is gone.
    EXPECT_EQ(d->m_SortedUsinages.Find(third), nullptr);
    EXPECT_EQ(Item(Type(), third), nullptr);
    EXPECT_EQ(Item(Sorted(), third), nullptr);
}

TEST_F(TreeTest, EditingAWorkPlaneItemOpensItsEditorThroughAnElementPick)
{
    CReferentiel* face = WorkPlane("Face2", true);
    auto* s = new TreeShape(d->GetNewGroupNumber(), "Poche A");
    s->attributes.SetReferential(face);
    d->m_Usinages.AddTail(s);
    side->AddUsinage(s);
    auto* m = new TreeMachining(*s, 1, "Finition", 0);
    m->attributes.SetReferential(face);
    d->AddUsinage(m);
    Type().m_ViewFlags = TREE_WORK_PLANES | TREE_BY_SHAPES;
    Type().RebuildByMode();
    ShowPage(0);
    CTreeCtrlKALDO& t = Type();
    t.ClearSelection();
    Click(t, Item(t, face), MK_CONTROL);
    CDialog* shown = nullptr;
    // The step captures by reference, which works because it runs before SendMessage returns,
    // while the locals are alive.
    UiTestPushDialogStep([&](CDialog& dlg) {
        shown = &dlg;
        dlg.EndDialog(IDCANCEL);
    });
    side->SendMessage(WM_COMMAND, 30032, 0);
    // The work plane's own editor (the element pick that leads there is the document's tool
    // until the editor's own picks take over).
    EXPECT_EQ(shown, &face->GetDefinition());
}

TEST_F(TreeTest, PrintingScalesTheViewToThePageAndPutsItBack)
{
    TreeShape* s = Shape("Poche A");
    s->geometry->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(50, 20, 0)));
    CGraphic* g = frame->GetGraphic();
    ASSERT_NE(g, nullptr);
    g->SetRenderArea(0, 0, 400, 300);
    g->SetScale(2.0);
    g->SetPanOffset(CVector(150, 120, 0));
    CPrintInfo info;
    // With a target file set, the pages are printed without asking. The test on the print dialog
    // leaves it empty and gets the dialog.
    info.m_strPdfPath = Path("page.pdf").c_str();
    ASSERT_TRUE(side->PrintPages(&info));
    EXPECT_GT(std::filesystem::file_size(Path("page.pdf")), 500u);
    // Zoom x the smaller page-to-drawing ratio, 10 % off; the page is the drawing rectangle.
    const CRect page = side->GetPrintedArea();
    ASSERT_GT(page.Width(), 400);
    // The smaller ratio makes the whole view fit. With a page of 4000 x 6000 the ratios are 10 and
    // 20, and the zoom would be 2 * 10 * 0.9 = 18.
    const double ratio = std::min(page.Width() / 400.0, page.Height() / 300.0);
    EXPECT_NEAR(side->GetPrintedZoom(), 2.0 * ratio * 0.9, 1e-9);
    // Centred: the screen's centre (200, 150) lands on the page's centre.
    const double f = side->GetPrintedZoom() / 2.0;
    // The centre of the screen is 50 to the right of the pan offset and 30 below it. On the page
    // the vertical part is added with the opposite sign, as 150 - 120 shows.
    EXPECT_NEAR(side->GetPrintedCentre().x + (200 - 150) * f, page.Width() / 2.0, 1e-6);
    EXPECT_NEAR(side->GetPrintedCentre().y + (150 - 120) * f, page.Height() / 2.0, 1e-6);
    // The screen view exactly as before.
    EXPECT_EQ(g->GetRenderArea(), CRect(0, 0, 400, 300));
    EXPECT_EQ(g->GetScale(), 2.0);
    EXPECT_EQ(g->GetPanOffset().x, 150);
    EXPECT_EQ(g->GetPanOffset().y, 120);
}

namespace {

int g_InfoCalls = 0;
DWORD g_InfoArgument = 0;
bool InfoRoutine(DWORD argument)
{
    ++g_InfoCalls;
    g_InfoArgument = argument;
    // With a routine pending, the popup leaves closing to it. The routine hides the window itself,
    // and the test later finds it hidden.
    InfosOver().ShowWindow(SW_HIDE);
    return true;
}

}  // namespace

TEST_F(TreeTest, TheInfoPopupSitsAtTheMainWindowsCornerAndClosesThroughThePendingRoutine)
{
    CInfosOver& popup = InfosOver();
    popup.Open("Segment", "Longueur : 10");
    ASSERT_TRUE(popup.m_hWnd);
    CRect main, r;
    frame->GetWindowRect(&main);
    popup.GetWindowRect(&r);
    // The popup is placed five pixels in from the corner of the main window, in screen
    // coordinates.
    EXPECT_EQ(r.TopLeft(), main.TopLeft() + CPoint(5, 5));
    CString text;
    popup.GetWindowText(text);
    EXPECT_EQ(text, CString("Segment"));
    popup.GetDlgItemText(CInfosOver::IDC_TEXT, text);
    EXPECT_EQ(text, CString("Longueur : 10"));
    const CSize size = r.Size();
    // Its size stays when it is opened again after the main window moved.
    frame->MoveWindow(20, 30, 900, 700);
    UiTestProcessEvents();
    popup.Open("Arc", "Rayon : 5");
    frame->GetWindowRect(&main);
    popup.GetWindowRect(&r);
    EXPECT_EQ(r.TopLeft(), main.TopLeft() + CPoint(5, 5));
    EXPECT_EQ(r.Size(), size);
    // Close box, Enter and Escape call the pending routine with the pick's argument.
    auto* pick = new TreeRecordingPick(d, true);
    // The routine must receive this value. It comes from the pick that is active at the time, so
    // the pick is set before the routine.
    pick->m_Argument = 77;
    d->SetCurrentTool(pick);
    frame->SetCommandCallback(&InfoRoutine);
    g_InfoCalls = 0;
    popup.SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(g_InfoCalls, 1);
    EXPECT_EQ(g_InfoArgument, 77u);
    EXPECT_FALSE(popup.IsWindowVisible());
    for (UINT key : {UINT(VK_RETURN), UINT(VK_ESCAPE)}) {
        popup.Open("Arc", "Rayon : 5");
        popup.SendMessage(WM_KEYDOWN, key, 0);
        UiTestProcessEvents();
    }
    // One call from the close box and one for each of the two keys.
    EXPECT_EQ(g_InfoCalls, 3);
    frame->SetCommandCallback(nullptr);
    // The pick is taken out of the document before it is deleted, so the document does not keep a
    // dead pointer. The routine was removed a line earlier.
    d->SetCurrentTool(nullptr);
    delete pick;
    // Without a pending routine it only hides.
    popup.Open("Arc", "Rayon : 5");
    popup.SendMessage(WM_CLOSE, 0, 0);
    EXPECT_FALSE(popup.IsWindowVisible());
    // The window was hidden without the routine, so the count has not moved.
    EXPECT_EQ(g_InfoCalls, 3);
    // The popup is one shared object that outlives the test. Its window is destroyed here so that
    // it does not stay on after the main window.
    popup.DestroyWindow();
}

TEST_F(TreeTest, ThePrintDialogShowsTheScreenChoiceAndTheScaleField)
{
    CGraphic* g = frame->GetGraphic();
    ASSERT_NE(g, nullptr);
    g->SetRenderArea(0, 0, 400, 300);
    g->SetScale(2.0);
    // The checks inside the step run only if the dialog opens. This flag shows that it did.
    bool shown = false;
    UiTestPushDialogStep([&](CDialog& dlg) {
        shown = true;
        // A control that does not exist counts as not visible, so the list below accepts both a
        // hidden and a missing one.
        const auto visible = [&](int id) { return dlg.GetDlgItem(id) && dlg.GetDlgItem(id)->IsWindowVisible(); };
        for (int id : {CPrintDialog::IDC_PD_FROM, CPrintDialog::IDC_PD_TO, CPrintDialog::IDC_PD_FROM_LABEL,
                       CPrintDialog::IDC_PD_TO_LABEL, CPrintDialog::IDC_PD_SELECTION, CPrintDialog::IDC_PD_HELP})
            EXPECT_FALSE(visible(id)) << id;
        CWnd* pages = dlg.GetDlgItem(CPrintDialog::IDC_PD_PAGES);
        // Within the step a fatal failure leaves just this lambda, so the dialog would not be
        // ended by the click at its end.
        ASSERT_NE(pages, nullptr);
        EXPECT_TRUE(pages->IsWindowEnabled());
        CString text;
        pages->GetWindowText(text);
        EXPECT_EQ(text, CString("Ecran"));
        CWnd* scale = dlg.GetDlgItem(IDC_PRINT_SCALE);
        ASSERT_NE(scale, nullptr);
        scale->GetWindowText(text);
        EXPECT_EQ(text, CString("1.0"));
        EXPECT_TRUE(scale->IsWindowVisible());
        // The label at the range group's left edge, both 20 above the OK button.
        CRect ok, group, field;
        dlg.GetDlgItem(IDOK)->GetWindowRect(&ok);
        dlg.GetDlgItem(CPrintDialog::IDC_PD_RANGE)->GetWindowRect(&group);
        scale->GetWindowRect(&field);
        EXPECT_EQ(field.top, ok.top - 20);
        EXPECT_EQ(field.left, group.left + 70);
        EXPECT_EQ(field.Width(), 40);
        UiTestClickButton(&dlg, IDCANCEL);
    });
    CPrintInfo info;
    // No target file is given, so the dialog is shown. Cancelling it makes the call return false,
    // and the view's scale is left as it was.
    EXPECT_FALSE(side->PrintPages(&info));
    EXPECT_TRUE(shown);
    EXPECT_EQ(g->GetScale(), 2.0);
}

namespace {

std::string ReadText(const std::string& path)
{
    // A file that cannot be opened gives an empty text and no error. The searches in the page then
    // fail and print what was read.
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(TreeTest, TheReportFillsItsTemplateIntoAFreshFolder)
{
    TreeShape* s = Shape("Poche A");
    // Tools 2, 1, 2 in the machining order (document tools 1 and 0), and a disabled one.
    TreeMachining* m1 = Machining(s, "Ebauche", 1);
    TreeMachining* m2 = Machining(s, "Finition", 0);
    TreeMachining* m3 = Machining(s, "Reprise", 1);
    TreeMachining* off = Machining(s, "Chanfrein", 1);
    // The times tell the machinings apart in the totals: 10 and 20 belong to the second tool and 5
    // to the first. The 40 of the disabled one would show up at once if it were counted.
    m1->time = 10;
    m2->time = 5;
    m3->time = 20;
    off->time = 40;
    off->state = USI_STATE_DISABLED;
    d->SetPathName(Path("piece.usi").c_str(), FALSE);
    const std::string templates = data + "/conf/Templates_docs_HTML";
    std::filesystem::create_directories(templates);
    std::ofstream(templates + "/logo.png") << "png";
    std::ofstream(templates + "/Fiche.html")
        << "<html><body>\n"
        << "<h1><!--ADD_FILE_NAME all_path=\"0\"--></h1>\n"
        << "<img src=\"logo.png\">\n"
        << "<img src=\"<!--SCREEN_COPY width=\"120\", height=\"90\", background-color=\"white\"-->\">\n"
        << "<table><tr><!--OPERATIONS_LIST--></tr></table>\n"
        << "<table><tr>\n"
        << "<!--ADD_DESCRIPTION name=\"Outil\", align=\"left\"-->\n"
        << "<!--ADD_MACHINING_TIME-->\n"
        << "<!--ADD_POCKET_NUMBER format=\"N+3.2\"-->\n"
        << "</tr>\n<!--USED_TOOL_LIST-->\n</table>\n"
        << "<table><tr>\n<!--ADD_ORDER_NUM-->\n</tr>\n<!--OPERATIONS_LIST-->\n</table>\n"
        << "</body></html>\n";
    // An earlier report of the day is emptied.
    char date[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(date, sizeof date, "%d-%m-%y", &tm);
    // The report's folder carries the day's date. The name is built here in the same format, so
    // that an older file can be put in its way.
    const std::string folder = data + "/temp/" + date + "_Temp";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/old.txt") << "x";
    CBom bom(frame);
    bom.m_TemplateName = "Fiche.html";
    std::string page;
    // The report exists only while the dialog is open, since its folder is removed on closing.
    // Files are therefore checked and the page read within this step, and the text is compared
    // afterwards.
    UiTestPushDialogStep([&](CDialog& dlg) {
        EXPECT_EQ(std::string(bom.m_OutputPath.GetString()), folder + "/fiche_tempo.html");
        page = ReadText(folder + "/fiche_tempo.html");
        EXPECT_FALSE(std::filesystem::exists(folder + "/old.txt"));
        EXPECT_TRUE(std::filesystem::exists(folder + "/logo.png"));
        EXPECT_TRUE(std::filesystem::exists(folder + "/screen_copy_white.png"));
        // The browser in the dialog shows the same file that was written, not the template.
        EXPECT_EQ(bom.m_Browser.GetLocation(), bom.m_OutputPath);
        EXPECT_FALSE(dlg.GetDlgItem(CBom::IDC_HIDE)->IsWindowVisible());
        // "Imprimer" and "Mise en page" ask the page view for its print preview and page setup.
        const size_t asked = UiTestBrowserCommands().size();
        UiTestClickButton(&dlg, CBom::IDC_PRINT);
        UiTestClickButton(&dlg, CBom::IDC_PAGE_SETUP);
        ASSERT_EQ(UiTestBrowserCommands().size(), asked + 2);
        EXPECT_EQ(UiTestBrowserCommands()[asked], 7);
        EXPECT_EQ(UiTestBrowserCommands()[asked + 1], 8);
        UiTestProcessEvents();
        EXPECT_TRUE(UiTestSaveWindowImage(&dlg, (std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/report_dialog.png").c_str()));
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(bom.DoModal(), IDOK);
    EXPECT_FALSE(std::filesystem::exists(folder));
    // With all_path set to 0 the file name stands alone, without its folder.
    EXPECT_NE(page.find("<h1>piece.usi</h1>"), std::string::npos) << page;
    // The marker was inside the quotes of src. The picture's name closes them, and width and
    // height follow as attributes of their own.
    EXPECT_NE(page.find("<img src=\"screen_copy_white.png\" width=\"120\" height=\"90\">"), std::string::npos) << page;
    // A list before any column: rows of nothing, three enabled operations.
    EXPECT_NE(page.find("<tr><tr></tr><tr></tr><tr></tr><!--OPERATIONS_LIST_SUITE--></tr>"), std::string::npos) << page;
    // The tool list: tool 1 (pocket 1) alone, tool 2 (pocket 2) with 10 + 20 minutes.
    EXPECT_NE(page.find("<th align=\"left\" width=\"60\">Outil</th>"), std::string::npos) << page;
    EXPECT_NE(page.find("<th align=\"center\" width=\"60\">Temps d'usinage</th>"), std::string::npos) << page;
    // One row for each tool used, with the tool in the lower pocket first although the other one
    // is used first. 5 minutes read 00:05'00 and 10 + 20 read 00:30'00. The plus sign in the
    // format gives "+1" and "+2".
    EXPECT_NE(page.find("<tr><td align=\"left\">fraise 6</td><td align=\"center\">00:05'00</td><td align=\"center\">+1</td></tr>"
                        "<tr><td align=\"left\">foret 5</td><td align=\"center\">00:30'00</td><td align=\"center\">+2</td></tr>"
                        "<!--USED_TOOL_LIST_SUITE-->"),
              std::string::npos)
        << page;
    // The second table has its own column: the order numbers, without a sign.
    EXPECT_NE(page.find("<th align=\"center\" width=\"60\">Num Ordre</th>"), std::string::npos) << page;
    // Three rows because the disabled machining is left out. The columns of the first table do not
    // carry over to this one.
    EXPECT_NE(page.find("<tr><td align=\"center\">1</td></tr><tr><td align=\"center\">2</td></tr><tr><td align=\"center\">3</td></tr>"
                        "<!--OPERATIONS_LIST_SUITE-->"),
              std::string::npos)
        << page;
}

TEST_F(TreeTest, TheReportsFormatsAndItsMissingImage)
{
    // The value is in minutes: 125.5 is 2 hours, 5 minutes and half a minute, which gives 30
    // seconds.
    EXPECT_EQ(CBom::FormatTime(125.5), CString("02:05'30"));
    EXPECT_EQ(CBom::FormatNumber(1234, "N"), CString("1234"));
    EXPECT_EQ(CBom::FormatNumber(12.4, "N"), CString("12"));
    // The "+" in the format writes the sign. Two decimals are allowed, but the trailing zero is
    // dropped.
    EXPECT_EQ(CBom::FormatNumber(3.5, "N+3.2"), CString("+3.5"));
    // The 0 before the number of decimals keeps the trailing zero, so 3.5 becomes +3.50.
    EXPECT_EQ(CBom::FormatNumber(3.5, "N+3.02"), CString("+3.50"));
    EXPECT_EQ(CBom::FormatNumber(3.5, "N3.2"), CString("3.5"));
    const std::string templates = data + "/conf/Templates_docs_HTML";
    std::filesystem::create_directories(templates);
    // The template names a picture that does not exist. The report must warn about it and still be
    // written to the end.
    std::ofstream(templates + "/Simple.html") << "<html>\n<img src=\"absent.png\">\n<p>Texte</p>\n"
                                              << "<p><!--TOTAL_MACHINING_TIME--></p>\n"
                                              << "<img src=\"<!--SCREEN_COPY-->\">\n</html>\n";
    // Forgets the messages recorded so far, so the last caption below comes from this report.
    UiTestReset();
    CBom bom(frame);
    bom.m_TemplateName = "Simple.html";
    std::string page;
    UiTestPushDialogStep([&](CDialog& dlg) {
        page = ReadText(bom.m_OutputPath.GetString());
        UiTestClickButton(&dlg, IDCANCEL);
    });
    EXPECT_EQ(bom.DoModal(), IDCANCEL);
    ASSERT_FALSE(UiTestMessageBoxCaptions().empty());
    EXPECT_EQ(UiTestMessageBoxCaptions().back(), CString("Avertissement"));
    EXPECT_NE(page.find("<p>Texte</p>\n"), std::string::npos);
    // No machining was made, so the total is zero and not an empty text.
    EXPECT_NE(page.find("<p>00:00'00</p>"), std::string::npos) << page;
    // A marker without any options falls back on a width of 350, a height of 250 and the blue
    // background.
    EXPECT_NE(page.find("screen_copy_blue.png\" width=\"350\" height=\"250\""), std::string::npos) << page;
    // The folder is removed after Cancel just as it is after OK.
    EXPECT_FALSE(std::filesystem::exists(bom.m_ReportFolder.GetString()));
}

TEST_F(TreeTest, TheReportCopiesPicturesFromTheTemplatesFolderOnly)
{
    const std::string templates = data + "/conf/Templates_docs_HTML";
    std::filesystem::create_directories(templates + "/sub");
    std::ofstream(templates + "/sub/logo.png") << "png";
    // These two files really exist outside the templates folder. If they are not copied, it is
    // because of where they are and not because they could not be found.
    std::ofstream(data + "/secret.txt") << "secret";
    std::ofstream(data + "/other.txt") << "other";
    // Different ways to write a path that leaves the folder: going up with either kind of slash,
    // going into a sub-folder first, starting from the root, and naming a drive.
    const std::vector<std::string> outside = {"../../secret.txt", "..\\..\\secret.txt", "sub/../../../other.txt",
                                              data + "/other.txt", "\\other.txt", "C:\\other.txt",
                                              "../../../../../../../../../../etc/passwd"};
    std::string html = "<html>\n<img src=\"sub/logo.png\">\n";
    for (const std::string& name : outside)
        html += "<img src=\"" + name + "\">\n";
    std::ofstream(templates + "/Pictures.html") << html << "</html>\n";
    UiTestReset();
    CBom bom(frame);
    bom.m_TemplateName = "Pictures.html";
    std::vector<std::string> copied;
    UiTestPushDialogStep([&](CDialog& dlg) {
        // Lists what is in the report folder while the dialog is open, as it is gone afterwards.
        for (const auto& e : std::filesystem::directory_iterator(bom.m_ReportFolder.GetString()))
            copied.push_back(e.path().filename().string());
        UiTestClickButton(&dlg, IDCANCEL);
    });
    EXPECT_EQ(bom.DoModal(), IDCANCEL);
    // A directory is listed in no fixed order, so the names are sorted before the comparison.
    std::sort(copied.begin(), copied.end());
    // The picture from the sub-folder is copied directly into the report folder, without its "sub"
    // part. Beside it there is only the page itself.
    EXPECT_EQ(copied, (std::vector<std::string>{"logo.png", "pictures_tempo.html"}));
    // Each refused name is kept once, and the message must list every one of them on a line of its
    // own.
    ASSERT_EQ(bom.m_RefusedImages.size(), outside.size());
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    const std::string message = UiTestMessageBoxTexts().back().GetString();
    for (const std::string& name : outside)
        EXPECT_NE(message.find("\n" + name), std::string::npos) << name << " in " << message;
    // Two dots inside a file name do not lead out of the folder, so such names are accepted. Only
    // a path part that consists of the dots would go up.
    EXPECT_TRUE(CBom::PictureInTemplates("a..b.png"));
    EXPECT_TRUE(CBom::PictureInTemplates("sub/x..png"));
}

TEST_F(TreeTest, TheReportShowsTheDocumentsTextsAsTextAndReadsLongLinesWhole)
{
    // The shape, the machining and the file are given names with characters that mean something in
    // HTML, so a name written without conversion would change the page.
    TreeShape* s = Shape("<b>Poche</b>");
    Machining(s, "Ebauche & \"finition\"", 0);
    d->SetPathName(Path("a<i>&b.usi").c_str(), FALSE);
    const std::string templates = data + "/conf/Templates_docs_HTML";
    std::filesystem::create_directories(templates);
    // Long enough to put the marker far behind the start of its line.
    const std::string padding(300, 'x');
    std::ofstream(templates + "/Long.html") << "<html>\n<h1><!--ADD_FILE_NAME--></h1>\n"
                                            << "<p>" << padding << "<!--TOTAL_MACHINING_TIME--></p>\n"
                                            << "<table><tr>\n<!--ADD_FORM-->\n</tr>\n<!--OPERATIONS_LIST-->\n</table>\n"
                                            << "</html>\n";
    CBom bom(frame);
    bom.m_TemplateName = "Long.html";
    std::string page;
    UiTestPushDialogStep([&](CDialog& dlg) {
        page = ReadText(bom.m_OutputPath.GetString());
        UiTestClickButton(&dlg, IDCANCEL);
    });
    EXPECT_EQ(bom.DoModal(), IDCANCEL);
    EXPECT_NE(page.find("<h1>a&lt;i&gt;&amp;b.usi</h1>"), std::string::npos) << page;
    // The marker beyond the 254th character is still found, on the same line.
    EXPECT_NE(page.find("<p>" + padding + "00:00'00</p>\n"), std::string::npos) << page;
    // The template has neither of these tags. If one turns up, it came from a name that was
    // written as it is.
    EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<i>"), std::string::npos) << page;
}

TEST_F(TreeTest, TheSketcherAndMaterialSideCommandsHandTheShapeToTheMainWindow)
{
    TreeShape* s = Shape("Contour A");
    TreeMachining* m = Machining(s, "Finition", 0);
    ShowPage(0);
    std::vector<std::pair<UINT, COneUsinage*>> seen;
    // The frame's own handlers, if any, come back afterwards.
    std::vector<std::pair<UINT, CFrameCommand>> kept;
    for (UINT id : {30765u, 29091u})
        if (const CFrameCommand* c = FrameCommands_Find(id))
            kept.push_back({id, *c});
    for (UINT id : {30765u, 29091u})
        FrameCommands_Register(id, id, [&](UINT cmd) { seen.push_back({cmd, frame->GetCommandOperation()}); });
    CTreeCtrlKALDO& t = Type();
    t.ClearSelection();
    Click(t, Item(t, m), MK_CONTROL);
    side->SendMessage(WM_COMMAND, 30765, 0);
    UiTestProcessEvents();
    // The click before it selected a machining, and this command passes on shapes only, so the
    // main window has heard nothing yet.
    EXPECT_TRUE(seen.empty()) << "a machining is not handed over";
    t.ClearSelection();
    Click(t, Item(t, s), MK_CONTROL);
    side->SendMessage(WM_COMMAND, 30765, 0);
    side->SendMessage(WM_COMMAND, 30730, 0);
    UiTestProcessEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(30765u, static_cast<COneUsinage*>(s)));
    // The side view's own command number differs from the one that reaches the main window: 30730
    // arrives there as 29091.
    EXPECT_EQ(seen[1], std::make_pair(29091u, static_cast<COneUsinage*>(s)));
    // The handlers refer to local variables of this test, so they have to go before it ends.
    FrameCommands_Unregister(30765, 30765);
    FrameCommands_Unregister(29091, 29091);
    for (const auto& k : kept)
        FrameCommands_Register(k.first, k.first, k.second.run, k.second.update);
}

TEST_F(TreeTest, TheGraphicViewsMenuRunsTheWorkersOnTheOperationUnderTheCursor)
{
    TreeShape* s = Shape("Contour A");
    TreeMachining* m1 = Machining(s, "Ebauche", 0);
    TreeMachining* m2 = Machining(s, "Finition", 0);
    ShowPage(0);
    CTreeCtrlKALDO& t = Type();
    t.ClearSelection();
    Click(t, Item(t, m1), MK_CONTROL);
    // A view command is not a worker that runs on an operation, so the call refuses it by
    // returning false.
    EXPECT_FALSE(side->RunWorker(30069, m2));
    ASSERT_TRUE(side->RunWorker(30033, m2));
    // The operation is the tree's only selected item and the worker ran on it alone.
    EXPECT_EQ(Selected(t, 0), (std::vector<COneUsinage*>{m2}));
    // m1 was selected in the tree when the worker was called. That it is still active shows that
    // the old selection played no part.
    EXPECT_EQ(m2->GetState(), USI_STATE_DISABLED);
    EXPECT_EQ(m1->GetState(), USI_STATE_NORMAL);
    ASSERT_TRUE(side->RunWorker(57634, m1));
    EXPECT_EQ(side->GetClipboard().GetCount(), 1);
}

TEST_F(TreeTest, EditingAToolItemCopiesTheToolIntoTheMachiningsBelowIt)
{
    TreeShape* a = Shape("Poche A");
    TreeShape* b = Shape("Contour B");
    TreeMachining* m1 = Machining(a, "Ebauche A", 0);
    TreeMachining* m2 = Machining(b, "Percage B", 1);
    TreeMachining* m3 = Machining(b, "Finition B", 0);
    // Notes, at each rebuild, the tool description the machining had at that moment. This shows
    // whether a rebuild happened, how often, and whether the tool had been replaced before it.
    std::map<COneUsinage*, std::vector<std::string>> rebuiltWith;
    for (TreeMachining* m : {m1, m2, m3}) {
        // The helper sets only the tool's index. The machining's own tool is filled from the
        // document here, so that it has a description to start with.
        Tool_Copy(*d->m_DocTools->GetTool(m->GetToolIndex()), *m->GetDefUsi()->GetTool());
        auto* page = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, m, 0, 0);
        page->strategy = 0;
        m->GetDefUsi()->SetCycle(page);
        m->onCompute = [&rebuiltWith](CTestOperation& op) {
            rebuiltWith[&op].push_back(TreeUtf8(op.GetDefUsi()->GetTool()->description));
        };
    }
    Type().m_ViewFlags = TREE_BY_TOOLS;
    Type().RebuildByMode();
    ShowPage(0);
    const auto edit = [&](int answer) {
        CTreeCtrlKALDO& t = Type();
        t.SetFocus();
        UiTestProcessEvents();
        t.ClearSelection();
        // A tool's item carries the address of the tool in the document, so it is looked up on
        // each call and not kept from an earlier build.
        Click(t, Item(t, d->m_DocTools->GetTool(0)), MK_CONTROL);
        std::string shown;
        UiTestPushDialogStep([&](CDialog& dlg) {
            auto& bd = static_cast<CToolBd&>(dlg);
            // The description is read before it is changed, so the return value is what the dialog
            // showed on opening. The changes are made in the dialog's tool whatever the answer
            // will be.
            shown = TreeUtf8(bd.GetToolPage().GetTool()->description);
            bd.GetToolPage().GetTool()->description = "fraise 8";
            bd.GetToolPage().GetTool()->diameter.SetValue(8);
            dlg.EndDialog(answer);
        });
        side->SendMessage(WM_COMMAND, 30032, 0);
        UiTestProcessEvents();
        return shown;
    };
    // Cancel: the machinings keep their tools and nothing is rebuilt.
    EXPECT_EQ(edit(IDCANCEL), "fraise 6");
    EXPECT_TRUE(rebuiltWith.empty());
    EXPECT_EQ(TreeUtf8(m1->GetDefUsi()->GetTool()->description), "fraise 6");
    // OK: the machinings under the mill's item get the edited tool before they are rebuilt;
    // the drill's machining keeps its own and is not rebuilt.
    EXPECT_EQ(edit(IDOK), "fraise 6");
    // One entry means one rebuild, and the new name in it means that the tool was copied before
    // the rebuild.
    EXPECT_EQ(rebuiltWith[m1], std::vector<std::string>{"fraise 8"});
    EXPECT_EQ(rebuiltWith[m3], std::vector<std::string>{"fraise 8"});
    // The drill's machining has no entry; looking it up this way makes an empty one, which is what
    // is expected.
    EXPECT_TRUE(rebuiltWith[m2].empty());
    EXPECT_DOUBLE_EQ(m3->GetDefUsi()->GetTool()->diameter.GetValue(), 8);
    EXPECT_EQ(TreeUtf8(m2->GetDefUsi()->GetTool()->description), "foret 5");
    // The document's tools follow, and so does the rebuilt tree.
    EXPECT_EQ(TreeUtf8(d->m_DocTools->GetTool(m1->GetToolIndex())->description), "fraise 8");
    const std::string mill = TreeUtf8(Tool_Description(d->m_DocTools->GetTool(m1->GetToolIndex())));
    // Both mill machinings stand under the tool's new label, in operation list order, though one
    // belongs to each shape.
    EXPECT_NE(TreeDump(Type()).find(mill + "\n  *Ebauche A\n  *Finition B\n"), std::string::npos) << TreeDump(Type());
}
