// The profile sheet and its pages as windows, run from the main window's commands: captions,
// the button layout, the pages driven through their controls, the previews in the view, the
// machining definitions and their library, the point pick with the sheet hidden.
#include "../../../document/tests/DocFixture.h"

#include <sisl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "base/dynlib.h"
#include "base/filesys.h"
#include "frame/Graphic.h"
#include "geometry/ElPick.h"
#include "picking/Pick.h"
#include "frame/MainFrame.h"
#include "frame/UsinagesView.h"
#include "geometry/DisplayState.h"
#include "geometry/IntersectArray.h"
#include "geometry/Segment_type.h"
#include "operations/ProfilsUser.h"
#include "operations/Strategies.h"
#include "shapes/ProfilsPSheet.h"
#include "shapes/BitmapEx.h"
#include "shapes/ShapePages.h"
#include "shapes/ProfilsUserElement.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/ListCtrl.h"
#include "ui/UiTest.h"

using namespace docfix;
namespace fs = std::filesystem;

namespace {

// The view factory handed to the document template in SetUp, so that the frame opens with a
// CGraphic as its view.
CView* MakeGraphic() { return new CGraphic; }

// A control that does not exist gives an empty text, the same as an empty field.
CString Text(CWnd& w, int id)
{
    CString s;
    if (CWnd* c = w.GetDlgItem(id))
        c->GetWindowText(s);
    return s;
}

// False both for a disabled control and for one that does not exist.
bool Enabled(CWnd& w, int id)
{
    CWnd* c = w.GetDlgItem(id);
    return c && c->IsWindowEnabled();
}

// GetWindowRect answers in screen coordinates, so the rectangle is converted to the parent's
// client area before positions are compared. A missing control gives the default rectangle.
CRect ClientRectOf(CWnd& parent, int id)
{
    CRect r;
    CWnd* c = parent.GetDlgItem(id);
    if (!c)
        return r;
    c->GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

// Opens a new document with its frame and view for each test. A test queues what it will do in a
// dialog with UiTestPushDialogStep, then issues the command that opens the dialog. The queued step
// runs while the dialog is up and has to close it, and the checks after the command see the
// document as the closed sheet left it.
class SheetWindowTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        AllocIntersections();
        SetDisplayMode(DISPLAY_GDI);
        // The tool list is reached through a function and outlives the document, so it is emptied
        // before and after each test. Tools of one test would otherwise show up in the next.
        Tool_DocumentList().DeleteTools();
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeGraphic);
        // A null path makes a new, untitled document instead of loading one.
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        ASSERT_TRUE(frame && d);
        UiTestProcessEvents();
        // Whatever opening did to the document, each test starts with it marked unmodified.
        d->SetModifiedFlag(FALSE);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the template first, then the tools, the
        // intersection arrays and the base fixture. The pointers frame and d must not be used
        // after this line.
        tmpl.reset();
        Tool_DocumentList().DeleteTools();
        FreeIntersections();
        DocTest::TearDown();
    }
    // Calls the handler directly instead of posting a message. For a command that shows the sheet,
    // the call returns when the sheet has closed.
    BOOL Command(UINT id) { return frame->OnCommand(id, 0); }
    static void Save(CWnd& w, const char* name)
    {
        // The pictures of the documentation, when asked for (MIVO_DOC_IMAGES=folder).
        if (const char* folder = std::getenv("MIVO_DOC_IMAGES"))
            UiTestSaveWindowImage(&w, (std::string(folder) + "/" + name).c_str());
    }

    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
};

} // namespace

TEST_F(SheetWindowTest, GearSheetCaptionsButtonsDerivedValuesPreviewAndRefusal)
{
    // An ASSERT inside the step leaves only the lambda, and a sheet that never opened would skip
    // its checks without a word. The flag, tested after the command, catches the second case.
    bool ran = false;
    size_t previewAfterZ = 0;
    double previewRadius = 0;
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        ran = true;
        CString title;
        sheet->GetWindowText(title);
        // The literal is cut after \xE9 because a hexadecimal escape takes every hex digit that
        // follows, and the "f" of "finition" is one.
        EXPECT_EQ(title, "D\xE9" "finition de contours Utilisateurs");
        ASSERT_EQ(sheet->GetPageCount(), 2);
        auto* page = dynamic_cast<CDlgPignons*>(sheet->GetGeomPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(sheet->GetUsiPage().shapeKind, 0);
        // Cancel 10 pixels from the left edge, OK 10 from the right, no Apply.
        UiTestProcessEvents();
        CRect client;
        sheet->GetClientRect(&client);
        EXPECT_EQ(ClientRectOf(*sheet, IDCANCEL).left, 10);
        EXPECT_EQ(ClientRectOf(*sheet, IDOK).right, client.right - 10);
        CWnd* apply = sheet->GetDlgItem(0x3021);
        EXPECT_TRUE(!apply || !apply->IsWindowVisible());
        // External gear, z 20 and m 2 given.
        UiTestTypeText(page, 1515, "20");
        UiTestTypeText(page, 1514, "2");
        UiTestTypeText(page, 1785, "20");
        UiTestProcessEvents();
        // For z 20 and m 2: pitch diameter 20 * 2 = 40, circular pitch pi * 2 = 6.2832, tip 40 + 2
        // * 2 = 44 and root 40 - 2.5 * 2 = 35.
        EXPECT_EQ(Text(*page, 1516), "40");
        EXPECT_EQ(Text(*page, 1517), "6.2832");
        EXPECT_EQ(Text(*page, 1783), "44");
        EXPECT_EQ(Text(*page, 1784), "35");
        previewAfterZ = d->GetElemTree()->GetCount();
        // More elements than teeth: a tooth takes more than one element to draw.
        EXPECT_GT(previewAfterZ, 20u);
        // The preview's outer extent is the tip circle.
        CVector mn, mx;
        for (POSITION pos = d->GetElemTree()->GetHeadPosition(); pos;) {
            auto* g = dynamic_cast<CGeometrie*>(d->GetElemTree()->GetNext(pos));
            if (!g)
                continue;
            // Steps of 0.25 are exact in binary, so t reaches 1.0 and the end point of each
            // element is sampled. The largest distance from the origin is compared with the tip
            // radius after the sheet has closed.
            for (double t = 0; t <= 1.0; t += 0.25) {
                CVector p;
                g->GetPointAt(t, &p);
                previewRadius = std::max(previewRadius, std::hypot(p.x, p.y));
            }
        }
        // Internal: tip 45, root 36.
        auto* type = static_cast<CComboBox*>(page->GetDlgItem(1793));
        // SetCurSel does not send CBN_SELCHANGE, so the message a user's choice would cause is
        // sent by hand. Without it the page would not learn of the new type.
        type->SetCurSel(1);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(1793, CBN_SELCHANGE), reinterpret_cast<LPARAM>(type->GetSafeHwnd()));
        UiTestProcessEvents();
        // The two tooth heights change places on an internal gear: 40 + 2.5 * 2 = 45 and 40 - 2 *
        // 2 = 36.
        EXPECT_EQ(Text(*page, 1783), "45");
        EXPECT_EQ(Text(*page, 1784), "36");
        // Ticking "Pas" clears "Module"; clearing it ticks "Module" again.
        UiTestClickButton(page, 1791);
        EXPECT_EQ(page->IsDlgButtonChecked(1789), 0u);
        UiTestClickButton(page, 1791);
        EXPECT_EQ(page->IsDlgButtonChecked(1789), 1u);
        // Roller chains: z 20 and chain pitch 12.7 give D 81.1842; with the pitch and D given,
        // z 20.
        type->SetCurSel(2);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(1793, CBN_SELCHANGE), reinterpret_cast<LPARAM>(type->GetSafeHwnd()));
        UiTestTypeText(page, 1514, "12.7");
        UiTestProcessEvents();
        // The rollers sit on a polygon of 20 sides: D = 12.7 / sin(180 / 20 degrees) = 12.7 /
        // 0.156434 = 81.1842.
        EXPECT_EQ(Text(*page, 1516), "81.1842");
        UiTestClickButton(page, 1790);  // D given: the number of teeth is computed
        EXPECT_EQ(page->IsDlgButtonChecked(1788), 0u);
        UiTestTypeText(page, 1516, "81.1842");
        UiTestProcessEvents();
        // The same relation turned round: 180 / asin(12.7 / 81.1842) = 20 teeth.
        EXPECT_EQ(Text(*page, 1515), "20");
        UiTestClickButton(page, 1788);
        EXPECT_EQ(page->IsDlgButtonChecked(1790), 0u);
        type->SetCurSel(1);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(1793, CBN_SELCHANGE), reinterpret_cast<LPARAM>(type->GetSafeHwnd()));
        // The chain pitch was typed into the field that also holds the module, so both inputs are
        // typed again to get back to the values of the internal gear above.
        UiTestTypeText(page, 1515, "20");
        UiTestTypeText(page, 1514, "2");
        UiTestProcessEvents();
        EXPECT_EQ(Text(*page, 1783), "45");
        Save(*sheet, "sheet-gear.png");
        // 30 teeth drawn of 20 become 20 in the preview.
        const INT_PTR full = d->GetElemTree()->GetCount();
        UiTestClickButton(page, 1792);
        UiTestTypeText(page, 1203, "30");
        UiTestProcessEvents();
        EXPECT_EQ(Text(*page, 1203), "20");
        EXPECT_EQ(d->GetElemTree()->GetCount(), full);
        // Clicked a second time to undo the first click, so that the rest of the test works on the
        // complete gear again.
        UiTestClickButton(page, 1792);
        // Pressure angle 50 refuses OK.
        UiTestTypeText(page, 1785, "50");
        UiTestClickButton(sheet, IDOK);
        // A click may take effect only when events are processed. The sheet's visibility is
        // therefore read after them.
        UiTestProcessEvents();
        EXPECT_TRUE(sheet->IsWindowVisible());
        UiTestTypeText(page, 1785, "20");
        type->SetCurSel(0);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(1793, CBN_SELCHANGE), reinterpret_cast<LPARAM>(type->GetSafeHwnd()));
        UiTestProcessEvents();
        // Taken again because the type has changed several times since the first reading. This is
        // the preview of the external gear that OK is about to turn into the document's profile.
        previewAfterZ = d->GetElemTree()->GetCount();
        UiTestClickButton(sheet, IDOK);
    });
    Command(30912);
    EXPECT_TRUE(ran);
    // Half the tip diameter of 44 computed for the external gear, when the preview was sampled.
    EXPECT_NEAR(previewRadius, 22.0, 0.01);
    // The preview left the view with the sheet; the gear is in the document.
    EXPECT_TRUE(d->GetElemTree()->IsEmpty());
    // The new profile is appended to the document, so it is the last entry.
    auto* gear = dynamic_cast<CProfils_user*>(d->m_Usinages.GetTail());
    ASSERT_NE(gear, nullptr);
    auto* page = dynamic_cast<CDlgPignons*>(gear->GetRecord()->GetGeomPage());
    ASSERT_NE(page, nullptr);
    // The record's page still holds the sheet's values after the window has gone, both the typed
    // tooth count and the computed diameter.
    EXPECT_DOUBLE_EQ(page->teeth.GetValue(), 20);
    EXPECT_DOUBLE_EQ(page->tipDiameter.GetValue(), 44);
    ASSERT_TRUE(gear->geometry && !gear->geometry->IsEmpty());
    // The gear's outline is the preview's.
    EXPECT_EQ(static_cast<size_t>(gear->geometry->GetCount()), previewAfterZ);
}

// "Chaines à rouleaux" hides the pressure angle and leaves it empty: OK still makes the
// sprocket, whose teeth reach beyond its pitch circle.
TEST_F(SheetWindowTest, ASprocketSheetIsAcceptedWithoutAPressureAngle)
{
    // Starts as true, so a step that stops early or never runs fails the check after the command.
    bool stillOpen = true;
    CString tip;
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        auto* page = dynamic_cast<CDlgPignons*>(sheet->GetGeomPage());
        ASSERT_NE(page, nullptr);
        auto* type = static_cast<CComboBox*>(page->GetDlgItem(1793));
        type->SetCurSel(2);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(1793, CBN_SELCHANGE), reinterpret_cast<LPARAM>(type->GetSafeHwnd()));
        UiTestProcessEvents();
        EXPECT_FALSE(page->GetDlgItem(1785)->IsWindowVisible());
        UiTestTypeText(page, 1515, "20");
        UiTestTypeText(page, 1514, "12.7");
        UiTestTypeText(page, 1539, "7.95");
        UiTestProcessEvents();
        tip = Text(*page, 1783);
        UiTestClickButton(sheet, IDOK);
        UiTestProcessEvents();
        // A closed sheet may have no window left, so the handle is tested before its visibility is
        // asked.
        stillOpen = sheet->m_hWnd && sheet->IsWindowVisible();
        // If OK was refused, the sheet has to be cancelled here. The modal loop would otherwise
        // keep the command from returning.
        if (stillOpen)
            UiTestClickButton(sheet, IDCANCEL);
    });
    Command(30912);
    EXPECT_FALSE(stillOpen);
    auto* sprocket = dynamic_cast<CProfils_user*>(d->m_Usinages.GetTail());
    ASSERT_NE(sprocket, nullptr);
    ASSERT_TRUE(sprocket->geometry && !sprocket->geometry->IsEmpty());
    double reach = 0;
    for (POSITION pos = sprocket->geometry->GetHeadPosition(); pos;)
        if (auto* g = dynamic_cast<CGeometrie*>(sprocket->geometry->GetNext(pos)))
            for (double t = 0; t <= 1.0; t += 0.125) {
                CVector p;
                g->GetPointAt(t, &p);
                reach = std::max(reach, std::hypot(p.x, p.y));
            }
    // The tip diameter shown must exceed the pitch diameter, 81.1842 for 20 teeth at a pitch of
    // 12.7.
    EXPECT_GT(atof(tip), 81.1842);
    // The drawn outline is measured from the centre, so it is compared with the pitch radius,
    // 81.1842 / 2 = 40.5921.
    EXPECT_GT(reach, 81.1842 / 2);
}

TEST_F(SheetWindowTest, DefaultPageRulesAndTheDepthPickWithTheSheetHidden)
{
    CSegment_type* seg = new CSegment_type;
    seg->SetPoints(CVector(0, 0, 0), CVector(10, 0, 0));
    auto* chain = new CGrElemTree;
    chain->AddTail(seg);
    bool ran = false;
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        ran = true;
        auto* page = dynamic_cast<CProfils_Page_Geom_err*>(sheet->GetGeomPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(*page, 1267), "Profil Construit");
        // With one machining definition the milling and turning radios are locked.
        EXPECT_TRUE(Enabled(*page, 1551));
        // The definition is put into the list behind the page's back. The page looks at the list
        // when it becomes active, hence the move to the other page and back before the radios are
        // read.
        auto* def = new CDefUsi;
        sheet->GetDefinitions().AddTail(def);
        ASSERT_TRUE(sheet->SetActivePage(1));
        ASSERT_TRUE(sheet->SetActivePage(0));
        EXPECT_FALSE(Enabled(*page, 1551));
        EXPECT_FALSE(Enabled(*page, 1552));
        sheet->GetDefinitions().RemoveAll();
        // RemoveAll takes the pointer out of the list without deleting the definition, so it is
        // freed here.
        delete def;
        ASSERT_TRUE(sheet->SetActivePage(1));
        ASSERT_TRUE(sheet->SetActivePage(0));
        EXPECT_TRUE(Enabled(*page, 1551));
        EXPECT_TRUE(Enabled(*page, 1202));
        EXPECT_FALSE(Enabled(*page, 1568));
        Save(*sheet, "sheet-geometry.png");
        // Turning disables depth, Z and the picks and enables the cylinder box.
        UiTestClickButton(page, 1552);
        EXPECT_FALSE(Enabled(*page, 1202));
        EXPECT_FALSE(Enabled(*page, 1002));
        EXPECT_FALSE(Enabled(*page, 1457));
        EXPECT_FALSE(Enabled(*page, 1660));
        EXPECT_TRUE(Enabled(*page, 1568));
        // Back to milling, because turning has just disabled the Z field and the depth pick that
        // are used next.
        UiTestClickButton(page, 1551);
        // The depth pick: Z 10, a point at Z 2.0004 gives the depth 8.
        UiTestTypeText(page, 1002, "10");
        UiTestClickButton(page, 1457);
        UiTestProcessEvents();
        EXPECT_FALSE(sheet->IsWindowVisible());
        // While the pick is running the sheet is hidden, the frame holds a callback for its end
        // and the document's current tool is a CPick.
        EXPECT_NE(frame->GetCommandCallback(), nullptr);
        auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        ASSERT_NE(pick, nullptr);
        // The picked point is placed in the tool by hand, with no mouse involved. Only its Z
        // matters for the depth.
        pick->GetPicked().AddTail(new ElPick(nullptr, nullptr, 3, 4, 2.0004));
        // Called directly, as if the user had ended the pick. It must bring the sheet back and
        // clear the callback, which the next lines check.
        frame->GetCommandCallback()(0);
        UiTestProcessEvents();
        EXPECT_TRUE(sheet->IsWindowVisible());
        EXPECT_EQ(frame->GetCommandCallback(), nullptr);
        // 10 - 2.0004 = 7.9996 is rounded to 8 in the value itself and not merely in the text
        // shown.
        EXPECT_DOUBLE_EQ(page->d.GetValue(), 8.0);
        EXPECT_EQ(Text(*page, 1202), "8");
        dlg.EndDialog(IDCANCEL);
    });
    Profile_Create_From_Chain(chain, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(ran);
}

namespace {

// A pocket-milling definition of the given tool diameter.
CDefUsi* Milling(double diameter, int strategy)
{
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, nullptr, 0, 0);
    cycle->strategy = strategy;
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    def->tool->Family = TOOL_FAMILY_MILL;
    def->tool->diameter.SetValue(diameter);
    // The caller owns the definition. The test below puts it into the page's list and deletes it
    // from there.
    return def;
}

// Read in binary so that line ends arrive as written, which the check for a missing final line
// feed needs. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(SheetWindowTest, MachiningPageAddCancelMovesAndTheCyclesLibrary)
{
    const fs::path library = fs::temp_directory_path() / "mivo_l85_poches.cyc";
    // A library left behind by an interrupted run must not be taken for the one this test writes.
    fs::remove(library);
    bool ran = false;
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        ran = true;
        CProfils_Page_Usi& usi = sheet->GetUsiPage();
        CRect before, after;
        sheet->GetWindowRect(&before);
        ASSERT_TRUE(sheet->SetActivePage(1));
        UiTestProcessEvents();
        sheet->GetWindowRect(&after);
        CListCtrl* list = usi.GetList();
        ASSERT_NE(list, nullptr);
        // The sheet had the page's size from the start; the list fills the display area
        // within the template's margins, the buttons in a row under it, and the ten columns
        // share the list's width without a scroll bar.
        EXPECT_EQ(after.Size(), before.Size());
        RECT area{};
        ASSERT_TRUE(sheet->GetPageArea(&area));
        CRect listRect, add, save, client;
        list->GetWindowRect(&listRect);
        usi.ScreenToClient(&listRect);
        usi.GetDlgItem(1032)->GetWindowRect(&add);
        usi.ScreenToClient(&add);
        usi.GetDlgItem(1126)->GetWindowRect(&save);
        usi.ScreenToClient(&save);
        EXPECT_EQ(listRect.left, add.left);
        // The left margin is repeated on the right: the list is as wide as the display area less
        // twice its left offset.
        EXPECT_EQ(listRect.Width(), (area.right - area.left) - 2 * listRect.left);
        EXPECT_EQ(add.top, save.top);
        // The margin under the buttons equals the one above the list.
        EXPECT_EQ(add.bottom, (area.bottom - area.top) - listRect.top);
        EXPECT_LT(listRect.bottom, add.top);
        list->GetClientRect(&client);
        int columns = 0;
        for (int c = 0; c < 10; ++c)
            columns += list->GetColumnWidth(c);
        EXPECT_LE(columns, client.Width());
        // The columns may fall short by up to 10 pixels, which leaves one pixel for each of the
        // ten widths.
        EXPECT_GE(columns, client.Width() - 10);
        // "Sauvegarder" of an empty list shows no dialog.
        UiTestClickButton(&usi, 1126);
        EXPECT_TRUE(UiTestFileDialogs().empty());
        // "Ajouter" opens the definition dialog with a preview machining; its Cancel leaves
        // the list as it was.
        bool previewShown = false;
        // Steps can be nested. This one is queued while the sheet's own step is running, and it is
        // used by the next dialog to open, the definition dialog shown by the click below.
        UiTestPushDialogStep([&](CDialog& def) {
            previewShown = DefUsi_GetWorkingOperation() != nullptr;
            EXPECT_FALSE(sheet->IsWindowVisible());
            def.EndDialog(IDCANCEL);
        });
        UiTestClickButton(&usi, 1032);
        EXPECT_TRUE(previewShown);
        // The preview machining exists only while the definition dialog is open.
        EXPECT_EQ(DefUsi_GetWorkingOperation(), nullptr);
        EXPECT_EQ(list->GetItemCount(), 0);
        EXPECT_TRUE(usi.definitions.IsEmpty());
        EXPECT_TRUE(sheet->IsWindowVisible());
        // OK adds one row.
        UiTestPushDialogStep([&](CDialog& def) { def.EndDialog(IDOK); });
        UiTestClickButton(&usi, 1032);
        EXPECT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(usi.definitions.GetCount(), 1);
        // Two definitions of their own, the rows filled by their cycle pages.
        delete usi.definitions.RemoveHead();
        // The rows and the definitions are two parallel lists. Since the definition was removed
        // directly, its row has to go as well.
        list->DeleteAllItems();
        CDefUsi* first = Milling(6, 0);
        CDefUsi* second = Milling(10, 4);
        first->tool->poc_num.SetText("3");
        second->tool->poc_num.SetText("7");
        for (CDefUsi* def : {first, second}) {
            // Row i of the list shows definition i, so both are appended in the same order. The
            // move buttons below must keep this pairing.
            usi.definitions.AddTail(def);
            usi.FillRow(list->InsertItem(list->GetItemCount(), ""), def);
        }
        // The last column's texts are kept from before the moves, to follow each row to its new
        // place.
        const CString cell0 = list->GetItemText(0, 9), cell1 = list->GetItemText(1, 9);
        // The first row up and the last down do nothing.
        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        UiTestClickButton(&usi, 155);
        EXPECT_EQ(usi.definitions.GetHead(), first);
        list->SetItemState(0, 0, LVIS_SELECTED);
        list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        UiTestClickButton(&usi, 136);
        EXPECT_EQ(usi.definitions.GetHead(), first);
        // Row 0 down: every cell goes with its definition.
        list->SetItemState(1, 0, LVIS_SELECTED);
        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        UiTestClickButton(&usi, 136);
        // Order is now second, first. The library saved next is written in this order.
        EXPECT_EQ(usi.definitions.GetHead(), second);
        EXPECT_EQ(list->GetItemText(0, 9), cell1);
        EXPECT_EQ(list->GetItemText(1, 9), cell0);
        // "Sauvegarder": the milling library, no final line feed; "Lire fichier" reads it back.
        UiTestPushFileDialogAnswer(CString(library.string().c_str()));
        UiTestClickButton(&usi, 1126);
        const std::string text = ReadAll(library);
        // rfind with position 0 can match only at the very start, so this tests how the text
        // begins.
        EXPECT_EQ(text.rfind("<CYCLES_POCHES>\n", 0), 0u);
        // The closing tag has 16 characters. With a shorter text the subtraction below would wrap
        // round, because size() is unsigned.
        ASSERT_GE(text.size(), 16u);
        EXPECT_EQ(text.substr(text.size() - 16), "</CYCLES_POCHES>");
        UiTestPushFileDialogAnswer(CString(library.string().c_str()));
        UiTestClickButton(&usi, 1114);
        // Reading a library appends to what is there: the 2 definitions on the page and the 2 from
        // the file make 4.
        ASSERT_EQ(usi.definitions.GetCount(), 4);
        EXPECT_EQ(list->GetItemCount(), 4);
        // Index 2 is the first definition read back. They come in the saved order: strategy 4 with
        // diameter 10, then strategy 0 with diameter 6.
        POSITION pos = usi.definitions.FindIndex(2);
        CDefUsi* r0 = usi.definitions.GetNext(pos);
        CDefUsi* r1 = usi.definitions.GetNext(pos);
        EXPECT_EQ(r0->cycle->strategy, 4);
        EXPECT_EQ(r1->cycle->strategy, 0);
        EXPECT_DOUBLE_EQ(r0->GetTool()->diameter.GetValue(), 10);
        EXPECT_DOUBLE_EQ(r1->GetTool()->diameter.GetValue(), 6);
        EXPECT_EQ(list->GetItemText(2, 9), cell1);
        // The test made or loaded these definitions itself, so it deletes them and leaves the
        // page's list empty before the sheet is cancelled.
        while (!usi.definitions.IsEmpty())
            delete usi.definitions.RemoveHead();
        dlg.EndDialog(IDCANCEL);
    });
    Command(30912);
    EXPECT_TRUE(ran);
    fs::remove(library);
}

TEST_F(SheetWindowTest, HostilePluginNamesLoadNothingFromOutsideAndKeepTheLines)
{
    struct Case {
        const char* name;
    } const cases[] = {{"../../x.so"}, {"/tmp/x.so"}, {"..\\x.so"}, {"c:x.so"}, {"missing.so"}};
    // None of these names can be opened as a plug-in: some carry a path or a drive, the last names
    // a file that does not exist. They must all end on the same error page, with the rest of the
    // record kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string block = std::string("  DLL NAME = ") + c.name +
                            "\n  DESCRIPTION = Rainure\n"
                            "  <REFERENCES X=\"1\" Y=\"2\" Z=\"3\" A=\"0\" D=\"1e308\" MACH_TYPE=\"0\" DISP_CYL=\"1\" />\n"
                            " PROFIL SPECIFICS PARAMETERS BEGIN\n"
                            "   EXTERNAL RADIUS= 20x\n"
                            "   ANGLE= 90\n"
                            " PROFIL SPECIFICS PARAMETERS END\n"
                            " </PROFIL_USER_PARAMETERS>\n"
                            "next line\n";
        CMemFile in;
        in.Write(block.data(), static_cast<UINT>(block.size()));
        in.SeekToBegin();
        CProfils_PSheet sheet(nullptr, CString());
        {
            CArchive ar(&in, CArchive::load);
            sheet.Serialize(ar);
            CString rest;
            // The sheet has to stop right after its closing tag. If it read a line too many or too
            // few, this line of the enclosing file would not come next.
            ASSERT_TRUE(ar.ReadString(rest));
            EXPECT_EQ(rest, "next line");
        }
        auto* page = dynamic_cast<CProfils_Page_Geom_err*>(sheet.GetGeomPage());
        ASSERT_NE(page, nullptr);
        // The prefix has exactly 20 characters. What follows it depends on the name and is not
        // compared.
        EXPECT_EQ(page->message.Left(20), "Impossible d'ouvrir:");
        EXPECT_EQ(page->name, "Rainure");
        // Written back, the shape's own lines are there unchanged.
        CMemFile out;
        {
            // The archive is buffered and written out when it is destroyed at the end of this
            // block, so the length is read only after it.
            CArchive ar(&out, CArchive::store);
            sheet.Serialize(ar);
        }
        const ULONGLONG n = out.GetLength();
        std::string written(static_cast<size_t>(n), '\0');
        out.SeekToBegin();
        out.Read(written.data(), static_cast<UINT>(n));
        // The lines of a shape that could not be loaded are kept as text and not interpreted:
        // "20x" comes back as it was, neither cut to 20 nor replaced.
        EXPECT_NE(written.find(" PROFIL SPECIFICS PARAMETERS BEGIN\n   EXTERNAL RADIUS= 20x\n   ANGLE= 90\n"
                               " PROFIL SPECIFICS PARAMETERS END\n"),
                  std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------------
// The profile plug-ins of the formes folder, through their pages in the sheet.

namespace {

CString Plugin(const char* name) { return CString(MIVO_FORMES_DIR) + "/" + name; }

// One entry for a page's field: the control's id and the text to type into it.
struct Typed {
    int id;
    const char* text;
};

// The plug-in's sheet shown, the fields typed, OK; the records it handed over.
std::vector<const CPROFILS_USER_ELEMENT*> RunPlugin(CProfils_PSheet& sheet, std::vector<Typed> fields,
                                                    const char* picture, CString* caption = nullptr)
{
    // The step refers to the parameters of this function. They are still there when it runs,
    // because DoModal below does not return before the step has clicked OK.
    UiTestPushDialogStep([&](CDialog& dlg) {
        CGeomPage* page = sheet.GetGeomPage();
        if (caption) {
            // The caption is read from a template the page fills in, so it does not depend on how
            // the sheet labels its tab.
            CDialogTemplate t;
            page->BuildTemplate(t);
            *caption = t.m_caption;
        }
        for (const Typed& f : fields)
            UiTestTypeText(page, f.id, f.text);
        if (const char* folder = std::getenv("MIVO_DOC_IMAGES"); folder && picture)
            UiTestSaveWindowImage(&dlg, (std::string(folder) + "/" + picture).c_str());
        UiTestClickButton(&dlg, IDOK);
    });
    sheet.DoModal();
    // The records stay in the sheet's list and only pointers are returned. They are valid as long
    // as the sheet lives and its list is not emptied.
    std::vector<const CPROFILS_USER_ELEMENT*> out;
    for (POSITION pos = sheet.elements.GetHeadPosition(); pos;)
        out.push_back(static_cast<const CPROFILS_USER_ELEMENT*>(sheet.elements.GetNext(pos)));
    return out;
}

// x1, y1 is the start, x2, y2 the end, and x3, y3 a point in between that settles which of the two
// possible arcs is meant. The tolerance of 1e-4 suits expected values written with four decimals.
void ExpectArc(const CPROFILS_USER_ELEMENT* r, double sx, double sy, double ex, double ey, double mx, double my)
{
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, PUE_ARC);
    EXPECT_NEAR(r->x1, sx, 1e-4);
    EXPECT_NEAR(r->y1, sy, 1e-4);
    EXPECT_NEAR(r->x2, ex, 1e-4);
    EXPECT_NEAR(r->y2, ey, 1e-4);
    EXPECT_NEAR(r->x3, mx, 1e-4);
    EXPECT_NEAR(r->y3, my, 1e-4);
    EXPECT_EQ(r->z1, 0.0);
    EXPECT_EQ(r->colour, -1);
}

} // namespace

TEST_F(SheetWindowTest, SlotPluginPageMakesTheFourArcsAndItsDescription)
{
    CProfils_PSheet sheet(nullptr, Plugin("slotshape.so"));
    ASSERT_EQ(sheet.GetPageCount(), 2);  // its path lies in a formes folder
    sheet.ownElements = 0;
    CString caption;
    // The angle is 90, the outer radius 20, the inner 10 and the depth 5, as the name checked
    // below repeats.
    auto r = RunPlugin(sheet, {{1002, "90"}, {1000, "20"}, {1001, "10"}, {1008, "5"}}, "plugin-slotshape.png",
                       &caption);
    EXPECT_EQ(caption, "D\xE9" "finition Oblong Circulaire");
    ASSERT_EQ(r.size(), 4u);
    // Each arc starts where the one before ends: (20, 0), (10, 0), (0, 10), (0, 20) and back to
    // (20, 0). The round ends have radius (20 - 10) / 2 = 5, so the first passes through (15, -5).
    // The middles of the long arcs lie at 45 degrees: 10 * 0.70711 = 7.0711 and 20 * 0.70711 =
    // 14.1421.
    ExpectArc(r[0], 20, 0, 10, 0, 15, -5);
    ExpectArc(r[1], 10, 0, 0, 10, 7.0711, 7.0711);
    ExpectArc(r[2], 0, 10, 0, 20, -5, 15);
    ExpectArc(r[3], 0, 20, 20, 0, 14.1421, 14.1421);
    EXPECT_EQ(sheet.GetGeomPage()->name, "Oblong circulaire P5.000 REXT20.000 RINT10.000 ANG90.000");
    // The record written and read back into a new sheet gives the same outline.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        sheet.Serialize(ar);
    }
    const ULONGLONG n = file.GetLength();
    std::string text(static_cast<size_t>(n), '\0');
    file.SeekToBegin();
    file.Read(text.data(), static_cast<UINT>(n));
    // Only the file name is written, without the folder the library was loaded from.
    EXPECT_NE(text.find("  DLL NAME = slotshape.so\n"), std::string::npos);
    EXPECT_NE(text.find("   EXTERNAL RADIUS=20.000000\n"), std::string::npos);
    // A range error keeps the page open on its field.
    CProfils_PSheet again(nullptr, Plugin("slotshape.so"));
    again.ownElements = 0;
    bool stayed = false;
    UiTestPushDialogStep([&](CDialog& dlg) {
        UiTestTypeText(again.GetGeomPage(), 1000, "-1");
        UiTestClickButton(&dlg, IDOK);
        // Events are processed first, so that an accepted OK would already have closed the sheet
        // when its visibility is read.
        UiTestProcessEvents();
        stayed = dlg.IsWindowVisible() != FALSE;
        dlg.EndDialog(IDCANCEL);
    });
    again.DoModal();
    EXPECT_TRUE(stayed);
    // The refused OK must not have handed over any record.
    EXPECT_TRUE(again.elements.IsEmpty());
}

TEST_F(SheetWindowTest, EllipseAndCirclePluginRecords)
{
    {
        CProfils_PSheet sheet(nullptr, Plugin("ellipse.so"));
        sheet.ownElements = 0;
        CString caption;
        // The two fields are full diameters: 4 and 2 give half axes of 2 and 1.
        auto r = RunPlugin(sheet, {{1001, "4"}, {1000, "2"}}, "plugin-ellipse.png", &caption);
        EXPECT_EQ(caption, "D\xE9" "finition Ellipse");
        ASSERT_EQ(r.size(), 1u);
        const CPROFILS_USER_ELEMENT& s = *r[0];
        EXPECT_EQ(s.type, PUE_SPLINE);
        // A curve of degree 2 with 9 points needs 9 + 2 + 1 = 12 knots.
        ASSERT_EQ(s.count, 9);
        ASSERT_EQ(s.knots.size(), 12u);
        EXPECT_EQ(s.degree, 2);
        // The weight that turns a quadratic quarter into an exact ellipse arc, cos 45 degrees. It
        // goes to the corners of the enclosing rectangle, while the points on the curve have
        // weight 1.
        const double w = std::sqrt(2.0) / 2;
        // Even rows lie on the ellipse and odd rows are corners of its rectangle. The path starts
        // at (2, 0), runs clockwise through (0, -1) and closes by repeating its first point.
        const double expected[9][4] = {{2, 0, 0, 1},  {2, -1, 0, w}, {0, -1, 0, 1}, {-2, -1, 0, w}, {-2, 0, 0, 1},
                                       {-2, 1, 0, w}, {0, 1, 0, 1},  {2, 1, 0, w},  {2, 0, 0, 1}};
        for (int i = 0; i < 9; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(s.points[4 * i + k], expected[i][k], 1e-12) << i << " " << k;
        // The parameter range is an approximate perimeter, pi * sqrt(2 * (2 * 2 + 1 * 1)) = pi *
        // sqrt(10) = 9.9346. A quarter of it, 2.48365, is the first inner knot.
        const double L = 3.14159265358979323846 * std::sqrt(10.0);
        // Each inner knot is double, which for degree 2 makes the curve pass through the point
        // between two quarters.
        const double inner[6] = {L / 4, L / 4, L / 2, L / 2, 3 * L / 4, 3 * L / 4};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(s.knots[3 + i], inner[i], 1e-9);
        EXPECT_NEAR(s.knots[3], 2.48365, 1e-5);
        EXPECT_NEAR(s.knots[5], 4.96729, 1e-5);
        EXPECT_NEAR(s.knots[7], 7.45094, 1e-5);
        EXPECT_DOUBLE_EQ(s.param2, L);
        // The rational curve, evaluated by its own formula (de Boor on the weighted points),
        // lies on x^2/4 + y^2 = 1.
        for (int q = 0; q < 4; ++q)
            for (int j = 1; j < 20; ++j) {
                const double u = j / 20.0;  // Bernstein form of each quarter
                // Quarter q uses the points 2q, 2q + 1 and 2q + 2, so neighbours share a point.
                // With four numbers a point (x, y, z, weight), point i starts at index 4 * i.
                const double* p0 = &s.points[4 * (2 * q)];
                const double* p1 = &s.points[4 * (2 * q + 1)];
                const double* p2 = &s.points[4 * (2 * q + 2)];
                const double b0 = (1 - u) * (1 - u) * p0[3], b1 = 2 * u * (1 - u) * p1[3], b2 = u * u * p2[3];
                const double x = (b0 * p0[0] + b1 * p1[0] + b2 * p2[0]) / (b0 + b1 + b2);
                const double y = (b0 * p0[1] + b1 * p1[1] + b2 * p2[1]) / (b0 + b1 + b2);
                EXPECT_NEAR(x * x / 4 + y * y, 1.0, 1e-9);
            }
        // And through SISL, a rational B-spline library of its own: the record's points made
        // homogeneous, evaluated densely over the whole parameter range.
        std::vector<double> coef;
        for (int i = 0; i < 9; ++i) {
            const double* p = &s.points[4 * i];
            // The record holds plain coordinates beside the weight, while SISL wants them
            // multiplied by it. The corner (2, -1) with weight 0.7071 becomes (1.4142, -0.7071, 0,
            // 0.7071).
            coef.insert(coef.end(), {p[0] * p[3], p[1] * p[3], p[2] * p[3], p[3]});
        }
        std::vector<double> knots(s.knots.begin(), s.knots.end());
        // SISL takes the order, which is the degree plus one. Kind 2 is a rational B-spline, 3 is
        // the dimension without the weight, and the last 1 makes it copy the two arrays.
        SISLCurve* curve = newCurve(9, s.degree + 1, knots.data(), coef.data(), 2, 3, 1);
        ASSERT_NE(curve, nullptr);
        int left = 0, status = 0;
        double worst = 0;
        for (int j = 0; j <= 2000; ++j) {
            // For order 3 and 9 points the curve is defined from knot 2 to knot 9. The 2001
            // samples include both ends.
            const double t = knots[2] + (knots[9] - knots[2]) * j / 2000.0;
            double p[3];
            s1227(curve, 0, t, &left, p, &status);
            // SISL reports errors as negative values and warnings as positive ones, so a positive
            // status is accepted.
            ASSERT_GE(status, 0) << t;
            EXPECT_NEAR(p[2], 0.0, 1e-12);
            worst = std::max(worst, std::fabs(p[0] * p[0] / 4 + p[1] * p[1] - 1.0));
        }
        freeCurve(curve);
        EXPECT_LT(worst, 1e-9);
        EXPECT_EQ(sheet.GetGeomPage()->name.Left(18), "Contour elliptique");
    }
    // The sign of the diameter must make no difference: both values give the same two arcs, in the
    // same direction.
    for (const char* d : {"10", "-10"}) {
        SCOPED_TRACE(d);
        CProfils_PSheet sheet(nullptr, Plugin("cercle.so"));
        sheet.ownElements = 0;
        CString caption;
        auto r = RunPlugin(sheet, {{1001, d}}, std::string(d) == "10" ? "plugin-cercle.png" : nullptr, &caption);
        EXPECT_EQ(caption, "D\xE9" "finition Cercle");
        ASSERT_EQ(r.size(), 2u);
        // The upper half runs from left to right through (0, 5), and the lower half returns
        // through (0, -5).
        ExpectArc(r[0], -5, 0, 5, 0, 0, 5);
        ExpectArc(r[1], 5, 0, -5, 0, 0, -5);
    }
}

TEST_F(SheetWindowTest, PluginOkTwiceAppendsTwiceAndMenuNamesAreCopiedAsWritten)
{
    // The page never empties the list: a second OK appends the outline again.
    CProfils_PSheet sheet(nullptr, Plugin("cercle.so"));
    sheet.ownElements = 0;
    UiTestPushDialogStep([&](CDialog& dlg) {
        CGeomPage* page = sheet.GetGeomPage();
        UiTestTypeText(page, 1001, "10");
        // OnOK is called directly here, so the typed diameter has to be moved from the control
        // into the page's value first. The click that follows is the second OK and the one that
        // closes the sheet.
        ASSERT_TRUE(page->UpdateData(TRUE));
        page->OnOK();
        UiTestClickButton(&dlg, IDOK);
    });
    sheet.DoModal();
    std::vector<const CPROFILS_USER_ELEMENT*> r;
    for (POSITION pos = sheet.elements.GetHeadPosition(); pos;)
        r.push_back(static_cast<const CPROFILS_USER_ELEMENT*>(sheet.elements.GetNext(pos)));
    ASSERT_EQ(r.size(), 4u);
    // Records 0 and 1 come from the first OK, 2 and 3 from the second.
    for (int k : {0, 2}) {
        ExpectArc(r[k], -5, 0, 5, 0, 0, 5);
        ExpectArc(r[k + 1], 5, 0, -5, 0, 0, -5);
    }
    // Texts with "%" and format directives come out of the framework's entry unchanged.
    HMODULE lib = LoadLibrary(MIVO_PERCENT_PLUGIN);
    ASSERT_NE(lib, nullptr);
    typedef void (*GetMenuNameFn)(char*, char*);
    auto fn = reinterpret_cast<GetMenuNameFn>(GetProcAddress(lib, "GetMenuName"));
    ASSERT_NE(fn, nullptr);
    char text[256], description[256];
    // The buffers are filled with letters and hold no terminator. The comparisons below can
    // succeed only if the plug-in's entry writes the closing zero itself.
    std::memset(text, 'x', sizeof text);
    std::memset(description, 'x', sizeof description);
    fn(text, description);
    EXPECT_STREQ(text, "Rainure 100% %s %d %n");
    EXPECT_STREQ(description, "Remise 5 % %%x %p");
    FreeLibrary(lib);
}

TEST_F(SheetWindowTest, PluginPagesCopyKeepsTheTargetsFrameAndAFactoryPageShowsZeros)
{
    CProfils_PSheet a(nullptr, Plugin("cercle.so")), b(nullptr, Plugin("cercle.so"));
    a.GetGeomPage()->originName = "A";
    a.GetGeomPage()->d.SetValue(3);
    b.GetGeomPage()->originName = "B";
    // Only the shape's values are taken over, such as the depth 3. The origin name "B" belongs to
    // the target and stays.
    b.CopyFrom(a);
    EXPECT_EQ(b.GetGeomPage()->originName, "B");
    EXPECT_DOUBLE_EQ(b.GetGeomPage()->d.GetValue(), 3);
    CProfils_PSheet fresh(nullptr, Plugin("slotshape.so"));
    fresh.ownElements = 0;
    UiTestPushDialogStep([&](CDialog& dlg) {
        CGeomPage* page = fresh.GetGeomPage();
        // These three are compared as numbers, so that any way of writing zero will do. The fields
        // in the next loop must read exactly "0".
        for (int id : {1000, 1001, 1002})
            EXPECT_DOUBLE_EQ(std::atof(Text(*page, id).GetString()), 0.0) << id;
        for (int id : {1003, 1004, 1005, 1006, 1008})
            EXPECT_EQ(Text(*page, id), "0") << id;
        EXPECT_GE(page->originCombo.GetCurSel(), 0);
        dlg.EndDialog(IDCANCEL);
    });
    fresh.DoModal();
}

// The road of a drawn outline: the profile built from picked elements, a pocket and an
// outside contour added on the machining page, OK: the profile and its two machinings with
// their paths; editing the profile shows both again.
TEST_F(SheetWindowTest, BuiltProfileWithAPocketAndAContourThenEditShowsBoth)
{
    auto* chain = new CGrElemTree;
    // Four sides need five corners, and the last repeats the first to close the 40 x 20 rectangle.
    const double c[5][2] = {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        auto* s = new CSegment_type;
        s->SetPoints(CVector(c[i][0], c[i][1], 0), CVector(c[i + 1][0], c[i + 1][1], 0));
        chain->AddTail(s);
    }
    auto addDefinition = [&](CProfils_Page_Usi& usi, int strategy, double diameter) {
        // The values are captured by copy, so the queued step does not depend on the call that
        // queued it. The dialog it receives is the definition itself, which is why its cycle and
        // tool can be set directly.
        UiTestPushDialogStep([strategy, diameter](CDialog& dlg) {
            auto& def = static_cast<CDefUsi&>(dlg);
            def.cycle->strategy = strategy;
            def.GetTool()->diameter.SetValue(diameter);
            // Different numbers keep the two tools apart: 1 for the pocket, 2 for the contour.
            def.GetTool()->poc_num.SetText(strategy == 0 ? "1" : "2");
            dlg.EndDialog(IDOK);
        });
        UiTestClickButton(&usi, 1032);
    };
    int rows = -1;
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        UiTestTypeText(sheet->GetGeomPage(), 1202, "5");
        ASSERT_TRUE(sheet->SetActivePage(1));
        CProfils_Page_Usi& usi = sheet->GetUsiPage();
        addDefinition(usi, 0, 6);   // "Escargot"
        addDefinition(usi, 6, 10);  // "Contournage"
        rows = usi.GetList()->GetItemCount();
        Save(dlg, "sheet-built-profile-machinings.png");
        UiTestClickButton(&dlg, IDOK);
    });
    // Counted before the sheet opens, so that the new entries can be found by index however many
    // the document already had.
    const INT_PTR before = d->m_Usinages.GetCount();
    EXPECT_EQ(Profile_Create_From_Chain(chain, 0, 0, 0, 0, 0, 0, 0), IDOK);
    EXPECT_EQ(rows, 2);
    // Three new entries: the profile itself, then one machining for each definition, in the order
    // of the rows.
    ASSERT_EQ(d->m_Usinages.GetCount(), before + 3);
    POSITION pos = d->m_Usinages.FindIndex(before);
    auto* profile = dynamic_cast<CProfils_user*>(d->m_Usinages.GetNext(pos));
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->IsGeometryItem());
    EXPECT_DOUBLE_EQ(profile->GetPage()->d.GetValue(), 5);
    for (int strategy : {0, 6}) {
        COneUsinage* m = d->m_Usinages.GetNext(pos);
        ASSERT_NE(m, nullptr);
        // The common group is what ties a machining to its profile.
        EXPECT_EQ(m->group, profile->group);
        EXPECT_EQ(m->strategy, strategy);
        // The path must already be computed when the sheet has closed, without any further
        // command.
        ASSERT_NE(m->path, nullptr);
        EXPECT_FALSE(m->path->IsEmpty()) << strategy;
    }
    // "Edition": the sheet comes back with both definitions.
    int shown = -1;
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->SetActivePage(1));
        shown = sheet->GetUsiPage().GetList()->GetItemCount();
        dlg.EndDialog(IDCANCEL);
    });
    profile->Edit();
    EXPECT_EQ(shown, 2);
    // "Edition" from the tree: a row deleted, then the sheet cancelled: both machinings keep
    // their definitions and nothing is freed twice.
    ASSERT_NE(frame->GetSideView(), nullptr);
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->SetActivePage(1));
        CProfils_Page_Usi& usi = sheet->GetUsiPage();
        usi.GetList()->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        // Deleting the row also takes the definition out of the page's list at once, while the
        // machining in the document still refers to it. Cancel must therefore bring the profile's
        // list back to two.
        UiTestClickButton(&usi, 1033);
        EXPECT_EQ(usi.GetList()->GetItemCount(), 1);
        EXPECT_EQ(usi.definitions.GetCount(), 1);
        UiTestClickButton(&dlg, IDCANCEL);
    });
    frame->GetSideView()->EditUsinage(profile);
    CDefUsiList* defs = profile->GetDefUsiList();
    ASSERT_EQ(defs->GetCount(), 2);
    // Skips the profile at index before and starts at its first machining.
    pos = d->m_Usinages.FindIndex(before + 1);
    for (POSITION dp = defs->GetHeadPosition(); dp;) {
        COneUsinage* m = d->m_Usinages.GetNext(pos);
        // Pointers are compared, not contents: each machining must share the very object in the
        // profile's list, in the same order, and not hold a copy.
        EXPECT_EQ(m->GetDefUsi(), defs->GetNext(dp));
    }
}

namespace {

// The XY extent of the geometry elements of a list, sampled.
void Extent(CGrElemTree* list, CVector& mn, CVector& mx)
{
    // The bounds start inside out, so that the first point sets them. For a null list, or one
    // without geometry, they stay that way: mn at 1e300 and mx at -1e300.
    mn = CVector(1e300, 1e300, 1e300);
    mx = CVector(-1e300, -1e300, -1e300);
    if (!list)
        return;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* g = dynamic_cast<CGeometrie*>(list->GetNext(pos));
        if (!g)
            continue;
        // Nine points on each element, both ends and the middle included. A curve's extreme is
        // exact only if it falls on one of them, which holds for the symmetrical arcs measured
        // here. Z is not followed.
        for (int i = 0; i <= 8; ++i) {
            CVector p;
            g->GetPointAt(i / 8.0, &p);
            mn.x = std::min(mn.x, p.x), mn.y = std::min(mn.y, p.y);
            mx.x = std::max(mx.x, p.x), mx.y = std::max(mx.y, p.y);
        }
    }
}

// Choosing by code sends no notification, so the page is told by the message a user's choice would
// cause. SendMessage returns after the handler has run, and the result can be checked straight
// away.
void Choose(CWnd& page, int comboId, int index)
{
    auto* combo = static_cast<CComboBox*>(page.GetDlgItem(comboId));
    combo->SetCurSel(index);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->GetSafeHwnd()));
}

} // namespace

TEST_F(SheetWindowTest, RadialRectanglePreviewFollowsTheArrangementAndMatchesTheOperation)
{
    CVector pmn, pmx;
    bool redrawn = false;
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        CGeomPage* page = sheet->GetGeomPage();
        UiTestTypeText(page, 1837, "20");
        UiTestTypeText(page, 1838, "50");
        // Moves the focus off the last field typed, so that the page also takes in that value
        // before the preview is looked at.
        UiTestFocus(page, 1839);
        UiTestProcessEvents();
        EXPECT_FALSE(d->GetElemTree()->IsEmpty());
        // The preview is emptied first. If elements are there after the click, the click itself
        // has drawn them.
        d->DeleteAllElems();
        UiTestClickButton(page, 1836);  // "XYZC" redraws at once
        // Read without processing events in between, since the redraw must not wait for a later
        // message.
        redrawn = !d->GetElemTree()->IsEmpty();
        Extent(d->GetElemTree(), pmn, pmx);
        Save(dlg, "sheet-radial-rectangle.png");
        UiTestClickButton(&dlg, IDOK);
    });
    Command(30942);
    EXPECT_TRUE(redrawn);
    EXPECT_TRUE(d->GetElemTree()->IsEmpty());
    auto* op = dynamic_cast<CProfils_user*>(d->m_Usinages.GetTail());
    ASSERT_NE(op, nullptr);
    CVector omn, omx;
    Extent(op->geometry, omn, omx);
    // Widths and heights are compared instead of positions, so the placement of the outline does
    // not enter.
    EXPECT_NEAR(pmx.x - pmn.x, omx.x - omn.x, 1e-6);
    EXPECT_NEAR(pmx.y - pmn.y, omx.y - omn.y, 1e-6);
    // Two empty lists would also agree above, both with a width of -2e300. This makes sure that
    // something was drawn.
    EXPECT_GT(pmx.x - pmn.x, 0.0);
    // Read back into a new sheet, the arrangement is "XCZ" again.
    auto* page = dynamic_cast<CDlgRectangRadial*>(op->GetPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->mode, 0);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        op->GetRecord()->Serialize(ar);
    }
    file.SeekToBegin();
    CString first;
    CProfils_PSheet read(nullptr, CString());
    {
        CArchive ar(&file, CArchive::load);
        // The record starts with a line that the sheet does not expect when it loads itself. It is
        // taken off first, so that loading begins at the line after it.
        ar.ReadString(first);
        read.Serialize(ar);
    }
    auto* back = dynamic_cast<CDlgRectangRadial*>(read.GetGeomPage());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mode, 1);
    EXPECT_DOUBLE_EQ(back->length.GetValue(), 50);
}

TEST_F(SheetWindowTest, PartingOffCornerKindsAndItsFirstRecordLine)
{
    {
        // A page that was never shown can be written too. Two of the values come out empty and the
        // end diameter as 0, so "empty" and "zero" must stay distinct.
        CDlgTurnTronconnage fresh(106, nullptr);
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            fresh.Serialize(ar);
        }
        const ULONGLONG n = file.GetLength();
        std::string text(static_cast<size_t>(n), '\0');
        file.SeekToBegin();
        file.Read(text.data(), static_cast<UINT>(n));
        EXPECT_NE(text.find(" <PARAMS1 z_pos= \"\" diam_debut=\"\" diam_fin=\"0\" />\n"), std::string::npos);
    }
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetUsiPage().shapeKind, 4);
        CGeomPage* page = sheet->GetGeomPage();
        // With no corner kind chosen both size fields are locked. "rayon" frees 1831 alone.
        EXPECT_FALSE(Enabled(*page, 1831));
        EXPECT_FALSE(Enabled(*page, 1830));
        Choose(*page, 1832, 1);  // "rayon"
        EXPECT_TRUE(Enabled(*page, 1831));
        EXPECT_FALSE(Enabled(*page, 1830));
        Save(dlg, "sheet-parting-off.png");
        dlg.EndDialog(IDCANCEL);
    });
    Command(30714);
    // type1="2" read back selects "chanfrein".
    const std::string block = " <version = \"1.0\" />\n <PARAMS2 partdiam= \"30\" val1=\"1\" val2=\"\" type1=\"2\" type2=\"0\" />\n"
                              " PROFIL SPECIFICS PARAMETERS END\n";
    CMemFile in;
    // The block starts after the line that opens the specific parameters, because the page reads
    // just its own lines up to the END line.
    in.Write(block.data(), static_cast<UINT>(block.size()));
    in.SeekToBegin();
    CDlgTurnTronconnage page(106, nullptr);
    CArchive ar(&in, CArchive::load);
    page.Serialize(ar);
    // The page has no window here, so the choice is read from its member and not from a combo box.
    EXPECT_EQ(page.type1, 2);
}

TEST_F(SheetWindowTest, ImagePageTakesThePictureSizeAndKeepsItsProportions)
{
    const fs::path png = fs::temp_directory_path() / "mivo_l85_400x200.png";
    const fs::path bad = fs::temp_directory_path() / "mivo_l85_bad.png";
    {
        // A 400 x 200 picture through the platform's image writer, and a file that is none.
        CBitmapEx picture;
        std::vector<unsigned char> bgra(400 * 200 * 4, 200);
        picture.SetPixels(400, 200, bgra);
        ASSERT_TRUE(picture.SaveBmpFile((png.string() + ".bmp").c_str()));
        // Only the name changes: the file still holds what SaveBmpFile wrote, and the page must
        // read it although its name ends in .png.
        fs::rename(png.string() + ".bmp", png);
        std::ofstream(bad) << "not a picture";
    }
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        auto* page = dynamic_cast<CDlgGravuresImages*>(sheet->GetGeomPage());
        ASSERT_NE(page, nullptr);
        UiTestPushFileDialogAnswer(CString(png.string().c_str()));
        UiTestClickButton(page, 1457);
        // A newly chosen picture gives its size in pixels as the starting size, one unit a pixel.
        EXPECT_EQ(Text(*page, 1511), "400");
        EXPECT_EQ(Text(*page, 1512), "200");
        EXPECT_EQ(Text(*page, 1513), "Taille 400 X 200");
        UiTestTypeText(page, 1511, "100");
        // Leaving the width field makes the page work out the height: 100 * 200 / 400 = 50.
        UiTestFocus(page, 1512);
        UiTestProcessEvents();
        EXPECT_EQ(Text(*page, 1512), "50");
        Save(dlg, "sheet-image-engraving.png");
        UiTestPushFileDialogAnswer(CString(bad.string().c_str()));
        UiTestClickButton(page, 1457);
        // A file that is no picture leaves this control empty, and the sheet stays open for
        // another choice.
        EXPECT_EQ(Text(*page, 1267), "");
        dlg.EndDialog(IDCANCEL);
    });
    Command(29085);
    fs::remove(png);
    fs::remove(bad);
}

TEST_F(SheetWindowTest, HostileSheetBlocksGiveTheErrorPageOrDefaultsAndNoCrash)
{
    // A library in the formes folder that is no ELF file.
    const fs::path formes = fs::path(GetProgramFolder().GetString()) / "formes";
    fs::create_directories(formes);
    const fs::path junk = formes / "mivo_l85_junk.so";
    std::ofstream(junk) << "not a library";
    // The first and last blocks name a library that cannot be loaded. The two in between name
    // built-in shapes and break off inside their own lines. In the picture record the literal is
    // cut before "BM12", because "B" is a hex digit and would be taken into the escape.
    const char* const blocks[] = {
        "  DLL NAME = mivo_l85_junk.so\n PROFIL SPECIFICS PARAMETERS BEGIN\n   DIAMETRE=1\n"
        " PROFIL SPECIFICS PARAMETERS END\n </PROFIL_USER_PARAMETERS>\n",
        // Truncated in the middle of the specific lines.
        "  DLL NAME = **4**\n  <REFERENCES X=\"1e308\" Y=\"abc\" Z=\"1,5\" A=\"\" D=\"2\" MACH_TYPE=\"7\" DISP_CYL=\"1\" />\n"
        " PROFIL SPECIFICS PARAMETERS BEGIN\n <nb_dents= \"2x0\" module=\"1e308\"",
        // A picture record whose data is cut short.
        "  DLL NAME = **1**\n PROFIL SPECIFICS PARAMETERS BEGIN\n <version = \"2.0\" />\n"
        " <FILE_DATA version=\"1.0\">\n\xff\xff\xff\x7f" "BM12",
        "  DLL NAME = ../../../../tmp/x.so\n",
    };
    for (const char* block : blocks) {
        SCOPED_TRACE(block);
        const std::string b(block);
        CMemFile in;
        in.Write(b.data(), static_cast<UINT>(b.size()));
        in.SeekToBegin();
        CProfils_PSheet sheet(nullptr, CString());
        CArchive ar(&in, CArchive::load);
        sheet.Serialize(ar);
        // Whatever the block holds, the sheet must end up with a geometry page, since its other
        // parts reach the shape through it.
        ASSERT_NE(sheet.GetGeomPage(), nullptr);
        // A block may also give the real page with default values. The message is checked only
        // where the error page was chosen.
        if (auto* err = dynamic_cast<CProfils_Page_Geom_err*>(sheet.GetGeomPage()))
            EXPECT_EQ(err->message.Left(20), "Impossible d'ouvrir:");
    }
    fs::remove(junk);
}

// Each plug-in shape becomes a placed profile of the document, saved and read back with its
// own lines and the same outline.
TEST_F(SheetWindowTest, PluginShapesBecomeProfilesSavedAndReadBack)
{
    const fs::path formes = fs::path(GetProgramFolder().GetString()) / "formes";
    fs::create_directories(formes);
    struct Case {
        const char* library;
        std::vector<Typed> fields;
        const char* line;
    } const cases[] = {
        {"cercle.so", {{1001, "10"}, {1004, "100"}, {1005, "50"}, {1008, "5"}}, "   DIAMETRE=10.000000\n"},
        {"slotshape.so", {{1002, "90"}, {1000, "20"}, {1001, "10"}, {1003, "90"}, {1008, "5"}},
         "   EXTERNAL RADIUS=20.000000\n"},
        {"ellipse.so", {{1001, "4"}, {1000, "2"}, {1008, "2"}}, "   GRAND DIAMETRE=4.000000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        // The libraries are copied to the program's own folder because a saved document names only
        // the file. Reading it back has to find the library there.
        fs::copy_file(fs::path(MIVO_FORMES_DIR) / c.library, formes / c.library, fs::copy_options::overwrite_existing);
        const CString path((formes / c.library).string().c_str());
        UiTestPushDialogStep([&](CDialog& dlg) {
            auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
            ASSERT_NE(sheet, nullptr);
            for (const Typed& f : c.fields)
                UiTestTypeText(sheet->GetGeomPage(), f.id, f.text);
            UiTestClickButton(&dlg, IDOK);
        });
        frame->NewProfileMachining(path);
        auto* op = dynamic_cast<CProfils_user*>(d->m_Usinages.GetTail());
        ASSERT_NE(op, nullptr);
        ASSERT_TRUE(op->geometry && !op->geometry->IsEmpty());
        CVector mn, mx;
        Extent(op->geometry, mn, mx);
        if (std::string(c.library) == "cercle.so") {
            // A diameter of 10 centred at (100, 50) reaches from 95 to 105 in x and from 45 to 55
            // in y.
            EXPECT_NEAR(mn.x, 95, 1e-6);
            EXPECT_NEAR(mx.x, 105, 1e-6);
            EXPECT_NEAR(mn.y, 45, 1e-6);
            EXPECT_NEAR(mx.y, 55, 1e-6);
        } else if (std::string(c.library) == "slotshape.so") {
            // Drawn in x, y from -5 to 20; turned by 90 degrees: x from -20 to 5.
            EXPECT_NEAR(mx.x, 5, 1e-3);
            EXPECT_NEAR(mn.x, -20, 1e-3);
            EXPECT_NEAR(mn.y, -5, 1e-3);
            EXPECT_NEAR(mx.y, 20, 1e-3);
        } else {
            // Only the size is checked here, the two diameters 4 and 2, since no position was
            // typed for the ellipse.
            EXPECT_NEAR(mx.x - mn.x, 4, 1e-3);
            EXPECT_NEAR(mx.y - mn.y, 2, 1e-3);
        }
        EXPECT_DOUBLE_EQ(op->GetPage()->d.GetValue(), std::string(c.library) == "ellipse.so" ? 2 : 5);
        // Copied now, because opening the saved file below replaces the document's content and op
        // must not be used after that.
        const int count = static_cast<int>(op->geometry->GetCount());
        const std::string file = Path(std::string("plugin_") + c.library + ".usi");
        ASSERT_TRUE(d->OnSaveDocument(file.c_str()));
        const std::string text = ReadBytes(file);
        EXPECT_NE(text.find(c.line), std::string::npos);
        ASSERT_TRUE(d->OnOpenDocument(file.c_str()));
        // The document still holds the shapes of the earlier cases. The loop therefore keeps the
        // last profile it meets, the one added in this round.
        CProfils_user* back = nullptr;
        for (POSITION pos = d->m_Usinages.GetHeadPosition(); pos;)
            if (auto* p = dynamic_cast<CProfils_user*>(d->m_Usinages.GetNext(pos)))
                back = p;
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->geometry, nullptr);
        EXPECT_EQ(static_cast<int>(back->geometry->GetCount()), count);
        CVector bmn, bmx;
        Extent(back->geometry, bmn, bmx);
        // One bound on each axis is enough: together with the equal element count, a shift in x or
        // y on reading would show.
        EXPECT_NEAR(bmn.x, mn.x, 1e-6);
        EXPECT_NEAR(bmx.y, mx.y, 1e-6);
    }
}

// With the shape kind 3 (image engraving, facet models) the page never treats the profile as
// turned: its new definitions are milling ones and a turning library is not read.
TEST_F(SheetWindowTest, ShapeKindThreeAddsMillingAndReadsNoTurningLibrary)
{
    const fs::path library = fs::temp_directory_path() / "mivo_l85_tour.cyc";
    // A well-formed turning library with one empty definition, so what keeps it out is its kind
    // and not a broken file.
    std::ofstream(library) << "<CYCLES_TOUR>\n<machining_definition>\n</machining_definition>\n</CYCLES_TOUR>\n";
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        CProfils_Page_Usi& usi = sheet->GetUsiPage();
        EXPECT_EQ(usi.shapeKind, 3);
        // Set as if turning had been chosen on the geometry page. The shape kind must outweigh it
        // when the machining page becomes active.
        sheet->GetGeomPage()->machType = 1;
        ASSERT_TRUE(sheet->SetActivePage(1));
        EXPECT_FALSE(usi.IsTurning());
        bool milling = false;
        UiTestPushDialogStep([&](CDialog& def) {
            // The kind of the definition shows in the type of its cycle. It is read while the
            // dialog is open, because Cancel discards the definition.
            milling = dynamic_cast<CCycles_fraisage*>(static_cast<CDefUsi&>(def).cycle) != nullptr;
            def.EndDialog(IDCANCEL);
        });
        UiTestClickButton(&usi, 1032);
        EXPECT_TRUE(milling);
        UiTestPushFileDialogAnswer(CString(library.string().c_str()));
        UiTestClickButton(&usi, 1114);
        // The cancelled definition left nothing behind and the turning library added nothing.
        EXPECT_TRUE(usi.definitions.IsEmpty());
        dlg.EndDialog(IDCANCEL);
    });
    Command(29085);
    fs::remove(library);
}
