// The side panel's edit page in the main window built headless: its controls and tips, its
// layout, the update button and its menu, OK and Cancel with the pending elements, the point
// pick from the grid, and the menu button it stands on.
#include "../../document/tests/DocFixture.h"

#include <filesystem>

#include "controls/PropertyGrid.h"
#include "document/AppPaths.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/UsinagesView.h"
#include "frame/UviewPageEdit.h"
#include "geometry/DisplayState.h"
#include "geometry/ElPick.h"
#include "geometry/Segment_type.h"
#include "operations/OneUsinage.h"
#include "picking/ConstructionDone.h"
#include "picking/PickPoint.h"
#include "ui/ToolTip.h"
#include "ui/UiTest.h"

using namespace docfix;
namespace fs = std::filesystem;

namespace edit_page_test {

CView* MakeEditPageGraphic() { return new CGraphic; }

// A segment that tells when it is deleted.
struct CountedSegment : CSegment_type {
    explicit CountedSegment(int* gone) : CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)), m_gone(gone) {}
    ~CountedSegment() override { ++*m_gone; }
    int* m_gone;
};

// A page with a few values and a point, counting the calls of its operations.
class TestPage : public CUviewPageEdit {
public:
    explicit TestPage(bool* deleted = nullptr, int rows = 3) : m_deleted(deleted), m_rows(rows) {}
    ~TestPage() override
    {
        if (m_deleted)
            *m_deleted = true;
    }
    void FillGrid(CPropertyGrid* g, CGrElemTree* tree) override
    {
        ++fills;
        filledTree = tree;
        section = g->AddSection(Utf8ToCp1252("Paramètres").c_str());
        for (int i = 0; i < m_rows; ++i)
            g->AddDoubleItem(section, CString("Valeur ") + CString(std::to_string(i).c_str()), i * 1.5);
        point = g->AddPoint3DItem(section, "Point", 1, 2, 3);
    }
    bool ApplyGridChange(CPropertyGrid*, CGrElemTree*) override
    {
        ++changes;
        return repaintOnChange;
    }
    void UpdatePreview() override { ++previews; }
    void DrawFeedback(CDocDrawState*, CDC*, CMatrix44*, int) override { ++drawn; }

    bool* m_deleted;
    int m_rows;
    int fills = 0, changes = 0, previews = 0, drawn = 0;
    CGrElemTree* filledTree = nullptr;
    int section = -1, point = -1;
    bool repaintOnChange = false;
};

class EditPageTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDisplayMode(DISPLAY_GDI);
        program = home->path() + "/install";
        fs::create_directories(program);
        MivoSettings().programFolder = program.c_str();
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeEditPageGraphic);
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(d, nullptr);
        frame->MoveWindow(0, 0, 1000, 700);
        frame->ShowWindow(SW_SHOW);
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        d->DeleteCurrentTool();
        frame->SetCommandCallback(nullptr);
        UiTestProcessEvents();
        tmpl.reset();
        CGraphic::SetOpenEditPage(nullptr);
        DocTest::TearDown();
    }
    CUviewPSheet& Sheet() { return frame->GetSideView()->GetSheet(); }
    TestPage* Open(bool* deleted = nullptr, int rows = 3)
    {
        auto* page = new TestPage(deleted, rows);
        EXPECT_TRUE(Sheet().OpenEditPage(page));
        UiTestProcessEvents();
        return page;
    }
    CRect ChildRect(CWnd* parent, CWnd* child)
    {
        CRect r;
        child->GetWindowRect(&r);
        parent->ScreenToClient(&r);
        return r;
    }
    CString Tip(TestPage* page, CWnd* w)
    {
        CString s;
        page->GetToolTip()->GetText(s, w);
        return s;
    }
    std::string program;
    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
};

TEST_F(EditPageTest, OpensAsTheActivePageWithItsControlsAndTips)
{
    TestPage* page = Open();
    ASSERT_NE(page->m_hWnd, nullptr);
    EXPECT_EQ(CGraphic::GetOpenEditPage(), page);
    EXPECT_EQ(Sheet().GetActivePage(), page);
    EXPECT_EQ(Sheet().GetActiveIndex(), Sheet().GetPageCount() - 1);
    // A second page waits for the first to close.
    TestPage other;
    EXPECT_FALSE(Sheet().OpenEditPage(&other));
    // The grid on control 1813, filled once from the document's element tree.
    EXPECT_EQ(page->fills, 1);
    EXPECT_EQ(page->filledTree, d->GetElemTree());
    ASSERT_NE(page->grid.m_hWnd, nullptr);
    EXPECT_EQ(page->grid.GetDlgCtrlID(), 1813);
    EXPECT_FALSE(page->grid.showExpandBoxes);
    EXPECT_STREQ(page->grid.trueText, "Oui");
    EXPECT_STREQ(page->grid.falseText, "Non");
    // The update button in the hidden check box's place, 2 pixels larger and 25 wider.
    ASSERT_NE(page->updateButton.m_hWnd, nullptr);
    EXPECT_EQ(page->updateButton.GetDlgCtrlID(), 1814);
    EXPECT_TRUE(page->updateButton.IsWindowVisible());
    EXPECT_EQ(page->updateButton.GetStyle() & 0xFFFF, 0x8F40u | BS_OWNERDRAW);
    // The check box comes first among the children of id 1814.
    CWnd* check = page->GetDlgItem(1814);
    ASSERT_NE(check, nullptr);
    ASSERT_NE(check, &page->updateButton);
    EXPECT_FALSE(check->IsWindowVisible());
    const CRect cr = ChildRect(page, check), br = ChildRect(page, &page->updateButton);
    EXPECT_EQ(br.left, cr.left - 2);
    EXPECT_EQ(br.top, cr.top - 2);
    EXPECT_EQ(br.bottom, cr.bottom + 2);
    EXPECT_EQ(br.right, cr.right + 2 + 25);
    CMenu& menu = page->updateButton.GetMenu();
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    CString t;
    menu.GetMenuString(0, t, MF_BYPOSITION);
    EXPECT_EQ(menu.GetMenuItemID(0), 1815u);
    EXPECT_STREQ(t, Utf8ToCp1252("Mise à jour auto").c_str());
    menu.GetMenuString(1, t, MF_BYPOSITION);
    EXPECT_EQ(menu.GetMenuItemID(1), 1816u);
    EXPECT_STREQ(t, Utf8ToCp1252("Mise à jour manuelle").c_str());
    EXPECT_EQ(page->updateButton.GetIcon(), CUviewPageEdit::UpdateIcon(646));
    // The tips.
    EXPECT_STREQ(Tip(page, page->GetDlgItem(IDOK)), Utf8ToCp1252("Valide la fonction et ferme la fenêtre...").c_str());
    EXPECT_STREQ(Tip(page, page->GetDlgItem(IDCANCEL)), Utf8ToCp1252("Annule la fonction et ferme la fenêtre...").c_str());
    EXPECT_STREQ(Tip(page, &page->updateButton),
                 Utf8ToCp1252("Permet de choisir entre les mises à jour dynamiques ou manuelles...").c_str());
    // OK at the right edge, Cancel before it, the grid below them.
    CRect client;
    page->GetClientRect(&client);
    const CRect ok = ChildRect(page, page->GetDlgItem(IDOK));
    const CRect cancel = ChildRect(page, page->GetDlgItem(IDCANCEL));
    EXPECT_EQ(ok.left, client.Width() - ok.Width() - 10);
    EXPECT_LT(cancel.right, ok.left);
    const CRect g = ChildRect(page, &page->grid);
    EXPECT_EQ(g.left, 0);
    EXPECT_EQ(g.top, ok.bottom + 10);
    EXPECT_EQ(g.Width(), client.Width() - 10);
    EXPECT_EQ(g.Height(), page->grid.GetContentHeight() + 2);
    page->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiTestProcessEvents();
}

TEST_F(EditPageTest, LayoutOfNarrowAndShortPages)
{
    TestPage* page = Open(nullptr, 30);
    const CRect ok0 = ChildRect(page, page->GetDlgItem(IDOK));
    const CRect cancel0 = ChildRect(page, page->GetDlgItem(IDCANCEL));
    const int gap = ok0.left - cancel0.right;
    // Narrower than the two buttons: OK goes to a negative x.
    page->LayoutButtons(0, 30, 400);
    const CRect ok = ChildRect(page, page->GetDlgItem(IDOK));
    const CRect cancel = ChildRect(page, page->GetDlgItem(IDCANCEL));
    EXPECT_EQ(ok.left, 30 - ok0.Width() - 10);
    EXPECT_LT(ok.left, 0);
    EXPECT_EQ(ok.top, ok0.top);
    EXPECT_EQ(ok.Size(), ok0.Size());
    EXPECT_EQ(cancel.left, ok.left - gap - cancel0.Width());
    EXPECT_EQ(cancel.Size(), cancel0.Size());
    // More rows than the room below the buttons.
    ASSERT_GT(page->grid.GetContentHeight() + 2, 150 - ok.bottom - 15);
    page->LayoutButtons(0, 300, 150);
    const CRect g = ChildRect(page, &page->grid);
    EXPECT_EQ(g.Height(), 150 - ok.bottom - 15);
    EXPECT_EQ(g.Width(), 290);
    // The side view's resize lays the page out again.
    frame->GetSideView()->MoveWindow(0, 0, 260, 500);
    UiTestProcessEvents();
    CRect client;
    page->GetClientRect(&client);
    EXPECT_EQ(ChildRect(page, page->GetDlgItem(IDOK)).left, client.Width() - ok0.Width() - 10);
    page->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiTestProcessEvents();
}

TEST_F(EditPageTest, UpdateButtonAndItsMenu)
{
    TestPage* page = Open();
    // Automatic: the button does nothing.
    page->SendMessage(WM_COMMAND, 1814, 0);
    EXPECT_EQ(page->previews, 0);
    // "Mise à jour manuelle" twice: icon 645.
    page->SendMessage(WM_COMMAND, 1816, 0);
    EXPECT_FALSE(page->autoUpdate);
    EXPECT_EQ(page->updateButton.GetIcon(), CUviewPageEdit::UpdateIcon(645));
    page->SendMessage(WM_COMMAND, 1816, 0);
    EXPECT_EQ(page->updateButton.GetIcon(), CUviewPageEdit::UpdateIcon(645));
    // Manual: a click on the button's face rebuilds the preview and repaints the view.
    const int drawn = page->drawn;
    CRect r;
    page->updateButton.GetClientRect(&r);
    UiTestMouse(&page->updateButton, WM_LBUTTONDOWN, CPoint(5, r.Height() / 2));
    UiTestMouse(&page->updateButton, WM_LBUTTONUP, CPoint(5, r.Height() / 2));
    UiTestProcessEvents();
    EXPECT_EQ(page->previews, 1);
    EXPECT_GT(page->drawn, drawn);
    // Pressed, then released off the button: no command.
    UiTestMouse(&page->updateButton, WM_LBUTTONDOWN, CPoint(5, r.Height() / 2));
    UiTestMouse(&page->updateButton, WM_MOUSEMOVE, CPoint(-40, -40), MK_LBUTTON);
    UiTestMouse(&page->updateButton, WM_LBUTTONUP, CPoint(-40, -40));
    UiTestProcessEvents();
    EXPECT_EQ(page->previews, 1);
    // The menu of the arrow zone: "Mise à jour auto" restores 646.
    UiTestPushMenuAnswer(1815);
    UiTestMouse(&page->updateButton, WM_LBUTTONDOWN, CPoint(r.right - 5, r.Height() / 2));
    UiTestMouse(&page->updateButton, WM_LBUTTONUP, CPoint(r.right - 5, r.Height() / 2));
    UiTestProcessEvents();
    EXPECT_TRUE(page->autoUpdate);
    EXPECT_EQ(page->updateButton.GetIcon(), CUviewPageEdit::UpdateIcon(646));
    EXPECT_EQ(page->previews, 1);
    page->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiTestProcessEvents();
}

TEST_F(EditPageTest, CancelDeletesThePendingElements)
{
    bool deleted = false;
    TestPage* page = Open(&deleted);
    int gone = 0;
    d->GetElemTree()->AddTail(new CountedSegment(&gone));
    d->GetElemTree()->AddTail(new CountedSegment(&gone));
    d->SetModifiedFlag(FALSE);
    page->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(gone, 2);
    EXPECT_TRUE(d->GetElemTree()->IsEmpty());
    EXPECT_FALSE(d->IsModified());
    EXPECT_EQ(CGraphic::GetOpenEditPage(), nullptr);
    EXPECT_EQ(Sheet().GetActiveIndex(), 0);
    EXPECT_EQ(Sheet().GetPageIndex(page), -1);
    UiTestProcessEvents();
    EXPECT_TRUE(deleted);
}

TEST_F(EditPageTest, OkMovesThePendingElementsIntoTheGeometryPool)
{
    bool deleted = false;
    TestPage* page = Open(&deleted);
    // The pool deletes them with the document, after this body: a counter that outlives it.
    static int gone;
    gone = 0;
    auto* a = new CountedSegment(&gone);
    auto* b = new CountedSegment(&gone);
    d->GetElemTree()->AddTail(a);
    d->GetElemTree()->AddTail(b);
    d->SetModifiedFlag(FALSE);
    COneUsinage* pool = d->GetGeomPool();
    ASSERT_NE(pool, nullptr);
    const INT_PTR before = pool->geometry->GetCount();
    // The button itself: a click on OK.
    ASSERT_TRUE(UiTestClickButton(page, IDOK));
    UiTestProcessEvents();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(gone, 0);
    EXPECT_TRUE(d->GetElemTree()->IsEmpty());
    EXPECT_EQ(pool->geometry->GetCount(), before + 2);
    EXPECT_EQ(pool->geometry->GetTail(), b);
    EXPECT_TRUE(d->IsModified());
    EXPECT_EQ(CGraphic::GetOpenEditPage(), nullptr);
    EXPECT_EQ(Sheet().GetActiveIndex(), 0);
    // OK with nothing pending leaves the document unmodified.
    Open();
    d->SetModifiedFlag(FALSE);
    CGraphic::GetOpenEditPage()->SendMessage(WM_COMMAND, IDOK, 0);
    UiTestProcessEvents();
    EXPECT_FALSE(d->IsModified());
    EXPECT_EQ(pool->geometry->GetCount(), before + 2);
}

TEST_F(EditPageTest, PointPickFromTheGrid)
{
    TestPage* page = Open();
    page->grid.EditItem(page->section, page->point);
    UiTestProcessEvents();
    ASSERT_EQ(page->grid.GetSelectedItem(), page->point);
    // The grid's pick button asks for the pick.
    EXPECT_EQ(page->SendMessage(GM_PICKPOINT, static_cast<WPARAM>(page->point), 0), 1);
    auto* pick = dynamic_cast<CPickPoint*>(d->GetCurrentTool());
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->GetModeFlags(), 0xCEFFu);
    EXPECT_EQ(frame->GetCommandCallback(), &EditPagePointDone);
    // A picked point reaches the selected item, which reports the change and ends the pick.
    pick->GetPicked().AddTail(new ElPick(nullptr, static_cast<COneUsinage*>(nullptr), 4, 5, 6));
    LastPickedPoint() = CVector(4, 5, 6);   // as the pick mode keeps it
    EXPECT_TRUE(EditPagePointDone(0));
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(page->grid.GetPointValue(page->point, x, y, z));
    EXPECT_DOUBLE_EQ(x, 4);
    EXPECT_DOUBLE_EQ(y, 5);
    EXPECT_DOUBLE_EQ(z, 6);
    EXPECT_EQ(page->changes, 1);
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    // A pick without a point: the routine ends it.
    page->SendMessage(GM_PICKPOINT, static_cast<WPARAM>(page->point), 0);
    ASSERT_NE(d->GetCurrentTool(), nullptr);
    EXPECT_TRUE(EditPagePointDone(0));
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    EXPECT_EQ(frame->GetCommandCallback(), nullptr);
    // With another page shown the routine leaves the pick alone.
    page->SendMessage(GM_PICKPOINT, static_cast<WPARAM>(page->point), 0);
    Sheet().SetActivePage(0);
    EXPECT_TRUE(EditPagePointDone(0));
    EXPECT_NE(d->GetCurrentTool(), nullptr);
    page->SendMessage(WM_COMMAND, CUviewPageEdit::ID_END_POINT_PICK, 0);
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    EXPECT_FALSE(EditPagePointDone(0));
    page->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiTestProcessEvents();
}

TEST_F(EditPageTest, MessagesPassedOnOrSwallowed)
{
    TestPage* page = Open();
    page->repaintOnChange = true;
    const int drawn = page->drawn;
    EXPECT_EQ(page->SendMessage(GM_ITEMCHANGED, static_cast<WPARAM>(page->point), 0), 0);
    EXPECT_EQ(page->changes, 1);
    EXPECT_GT(page->drawn, drawn);
    // The list's cell-edited notice, the pick's end without a point, the request with nothing
    // selected: nothing happens.
    EXPECT_EQ(page->SendMessage(CUviewPageEdit::WM_CELL_EDITED, 1, 2), 0);
    EXPECT_EQ(page->SendMessage(GM_SETPOINTVALUE, 0, 0), 0);
    EXPECT_EQ(page->SendMessage(GM_NOSELECTION, 0, 0), 0);
    EXPECT_EQ(page->changes, 1);
    // The element picks' routine: no tool, the request goes to the page.
    EXPECT_TRUE(EditPagePickDone(0));
    // The point of the pick reaches a selected point item through 1515 from the page.
    page->grid.EditItem(page->section, page->point);
    const double p[3] = {7, 8, 9};
    page->SendMessage(GM_SETPOINT, reinterpret_cast<WPARAM>(p), 0);
    double x = 0, y = 0, z = 0;
    page->grid.GetPointValue(page->point, x, y, z);
    EXPECT_DOUBLE_EQ(z, 9);
    // The grid losing the focus clears its selection.
    page->grid.EditItem(page->section, page->point);
    NMHDR h{page->grid.m_hWnd, 1813, NM_KILLFOCUS};
    page->SendMessage(WM_NOTIFY, 1813, reinterpret_cast<LPARAM>(&h));
    EXPECT_EQ(page->grid.GetSelectedItem(), -1);
    page->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiTestProcessEvents();
}

TEST_F(EditPageTest, PictureOfThePageBesideTheView)
{
    // Icons of the test in place of the program's.
    auto paint = [](COLORREF c) {
        return [c](CDC& dc, int w, int h) {
            CPen pen(PS_SOLID, 3, c);
            CPen* old = dc.SelectObject(&pen);
            dc.MoveTo(3, 3);
            dc.LineTo(w - 4, h - 4);
            dc.MoveTo(w - 4, 3);
            dc.LineTo(3, h - 4);
            dc.SelectObject(old);
        };
    };
    RegisterIconResource(nullptr, 9901, 16, 16, paint(RGB(0, 140, 0)));
    RegisterIconResource(nullptr, 9902, 16, 16, paint(RGB(200, 0, 0)));
    HICON ok = LoadIconResource(9901), cancel = LoadIconResource(9902);
    UviewPageEdit_SetButtonIcons(ok, cancel);
    auto* page = new TestPage(nullptr, 5);
    page->m_strCaption = "Texte";
    ASSERT_TRUE(Sheet().OpenEditPage(page));
    UiTestProcessEvents();
    page->SendMessage(WM_COMMAND, 1816, 0);
    UiTestProcessEvents();
    const std::string out = std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/edit_page.png";
    EXPECT_TRUE(UiTestSaveWindowImage(frame->GetSideView(), out.c_str()));
    EXPECT_EQ(dynamic_cast<CButton*>(page->GetDlgItem(IDOK))->GetIcon(), ok);
    page->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiTestProcessEvents();
    UviewPageEdit_SetButtonIcons(nullptr, nullptr);
    DestroyIcon(ok);
    DestroyIcon(cancel);
}

}  // namespace edit_page_test
