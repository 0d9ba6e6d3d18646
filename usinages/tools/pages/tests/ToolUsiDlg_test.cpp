// The tool page and the tool database dialog driven headless, on a scratch tool file and a
// fake document.
#include "ToolPagesTestKit.h"

#include <fstream>
#include <memory>
#include <sstream>

#include <unistd.h>

#include "controls/TabPages.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "tools/DefUsi.h"
#include "tools/MachiningDocument.h"
#include "tools/ToolShape.h"
#include "tools/pages/ToolDialogsFrame.h"
#include "tools/pages/ToolUsiCondCoupeDlg.h"
#include "tools/pages/ToolUsiDlg.h"
#include "tools/pages/ToolUsiParamsDlg.h"
#include "ui/ListCtrl.h"
#include "ui/SysUi.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the machining document while a test runs: the constructor installs the object as
// the current document and the destructor withdraws it, so two instances must not overlap in time.
// It owns the definitions added to it, counts the relink requests and answers the other queries
// with nothing.
class CFakeToolDocument : public CMachiningDocument {
public:
    CFakeToolDocument() { SetMachiningDocument(this); }
    ~CFakeToolDocument() override
    {
        // Withdrawn before the definitions are deleted, so that no one can ask this object for a
        // list of pointers already freed.
        SetMachiningDocument(nullptr);
        for (CDefUsi* d : definitions)
            delete d;
    }
    int GetGroupRenumbering(const int**, const int**) const override { return 0; }
    COneUsinage* GetEditedOperation() const override { return nullptr; }
    // Counting is the whole effect; the list passed in is left alone. The dialog tests expect 1
    // after OK and 0 after Cancel.
    void UpdateToolLinks(CTypedPtrList<CPtrList, CDefUsi*>*) override { ++relinks; }
    void ReportFileError(const char*, bool) override {}
    // Appends without emptying the list first and hands over the document's own pointers, so the
    // receiver must not delete them.
    void GetDefinitions(CTypedPtrList<CPtrList, CDefUsi*>& out) const override
    {
        for (CDefUsi* d : definitions)
            out.AddTail(d);
    }
    // The tool is copied into the definition's own, so the caller's local may change or go out of
    // scope afterwards. The returned pointer lives as long as the document, and its tool_index is
    // left for the test to set.
    CDefUsi* AddDefinition(const CTool& tool)
    {
        auto* d = new CDefUsi;
        Tool_Copy(tool, *d->tool);
        definitions.push_back(d);
        return d;
    }
    int relinks = 0;
    std::vector<CDefUsi*> definitions;
};

// Binary mode keeps every byte as stored, so that two readings can be compared for equality. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The process number in the folder's name keeps test programs running side by side out of each
// other's files. The tool file is only named here; it comes into being when a list is saved.
struct ScratchFolder {
    ScratchFolder()
    {
        dir = fs::temp_directory_path() / ("mivo_toolbd_" + std::to_string(getpid()));
        fs::create_directories(dir);
        file = dir / "outils.tls";
    }
    ~ScratchFolder()
    {
        // The overload with an error code ignores a failed removal. An exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir, file;
};

// A host with a tool page filling it.
struct ToolPageRig {
    // The host comes first because the page is created as its child. A failure at either step
    // leaves ok false, and the tests assert it before they touch the page.
    explicit ToolPageRig(CTool* tool)
    {
        UiTestReset();
        host = std::make_unique<CRecordingHost>();
        ok = host->Open();
        page = std::make_unique<CToolUsiDlg>(tool);
        ok = ok && page->Create(CToolUsiDlg::IDD, host.get());
        if (ok) {
            page->MoveWindow(0, 0, 740, 580);
            page->ShowWindow(SW_SHOW);
            UiTestProcessEvents();
        }
    }
    ~ToolPageRig()
    {
        // The page's window goes before its parent's, and only if it exists: its creation may have
        // failed.
        if (page && page->m_hWnd)
            page->DestroyWindow();
        host->DestroyWindow();
    }
    bool ok = false;
    // Declared before page and therefore destroyed after it, so the page object never outlives its
    // parent object.
    std::unique_ptr<CRecordingHost> host;
    std::unique_ptr<CToolUsiDlg> page;
};

// Folds two checks into one text: a tab whose image index differs from its own position gets a
// suffix. Tab 1 with image 0 would read "Cond.Coupe (image?)" and fail the plain comparison of its
// caption.
CString TabText(CTabCtrl* tabs, int i)
{
    char buf[128] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = buf;
    // The buffer holds single-byte characters, so its size in bytes is also the number of
    // characters allowed, the final zero included.
    item.cchTextMax = sizeof buf;
    tabs->GetItem(i, &item);
    return CString(buf) + (item.iImage == i ? "" : " (image?)");
}

// One tool as given to ValidateTool and what must come out. The four values after the call are
// compared for refused tools too, and a null message means that no message box may appear.
struct ValidateCase {
    const char* name;
    int family, type;
    double diameter, endLength, cutLength, endAngle, length;
    bool accepted;
    const char* message;   // the start of the refusal's text
    double cutAfter, lengthAfter, endLengthAfter, endAngleAfter;
};

// Checks the verdict, the message boxes and the corrected values together. The corrections are
// looked for in the tool itself and, for the cutting length, in the field of the parameters page.
TEST(ToolPage, ValidateToolAsAHostCallsIt)
{
    // The last four columns are cut length, length, end length and end angle after the call. The
    // centre drill enters with cut length 5 and leaves with 0; the reamer loses its angle of 118;
    // in the last row 50 and 30 come out exchanged, as cut length 30 and length 50. Both refused
    // tools keep the values they came with.
    const ValidateCase cases[] = {
        {"centre drill without pilot", 0, 0, 3, 0, 5, 60, 40, true, nullptr, 0, 40, 0, 60},
        {"reamer's point angle", 0, 3, 8, 0, 20, 118, 60, true, nullptr, 20, 60, 0, 0},
        {"torus radius too big", 1, 3, 4, 5, 10, 0, 40, false, "Erreur outil: Rayon torique trop grand", 10, 40, 5, 0},
        {"conical cutter with tip 0", 1, 4, 0, 0, 10, 30, 40, true, nullptr, 10, 40, 0, 30},
        {"conical cutter incomplete", 1, 4, 0, 0, 0, 0, 40, false, "Erreur: Definition d'outil incompl", 0, 40, 0, 0},
        {"cutting length longer than the tool", 1, 0, 10, 0, 50, 0, 30, true, nullptr, 30, 50, 0, 0},
    };
    for (const ValidateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Constructed before the rig and destroyed after it, so the shared lists are emptied once
        // the page that may show them is gone.
        ToolListsClean clean;
        CTool tool;
        SetTool(tool, c.family, c.type, c.diameter, c.cutLength, c.length);
        tool.end_length.SetValue(c.endLength);
        tool.end_angle.SetValue(c.endAngle);
        ToolPageRig rig(&tool);
        ASSERT_TRUE(rig.ok);
        // A second reset, after the page has opened, so that the message boxes counted below are
        // those of ValidateTool.
        UiTestReset();
        const bool accepted = rig.page->ValidateTool();
        EXPECT_EQ(accepted, c.accepted);
        if (c.message) {
            ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
            // Position 0 means that the box begins with the expected text. What follows that
            // beginning is not compared.
            EXPECT_EQ(UiTestMessageBoxTexts()[0].Find(c.message), 0);
            // The host stays open.
            EXPECT_TRUE(rig.page->IsWindowVisible());
        } else {
            EXPECT_TRUE(UiTestMessageBoxTexts().empty());
        }
        EXPECT_EQ(tool.cut_length.GetValue(), c.cutAfter);
        EXPECT_EQ(tool.length.GetValue(), c.lengthAfter);
        EXPECT_EQ(tool.end_length.GetValue(), c.endLengthAfter);
        EXPECT_EQ(tool.end_angle.GetValue(), c.endAngleAfter);
        // The page shows the corrections.
        EXPECT_EQ(ItemText(rig.page->GetParamsPage(), CToolUsiParamsDlg::IDC_CUT_LENGTH), tool.cut_length.GetText());
    }
}

// One page is carried through its opening, two resizings and an edit. Each stage works on the
// state left by the one before, so their order matters.
TEST(ToolPage, TabsEditToolResizeAndMode)
{
    ToolListsClean clean;
    CTool a, b, c;
    SetTool(a, 0, 1, 5);
    SetTool(b, 1, 0, 10);
    SetTool(c, 1, 2, 6);
    // The comma makes the append and the copy a single loop statement: the empty tool is appended
    // first, then GetTail fetches it to be filled.
    for (CTool* t : {&a, &b, &c})
        Tool_DocumentList().AddTail(new CTool), Tool_Copy(*t, *Tool_DocumentList().GetTail());
    CTool edited;
    UiTestReset();
    auto host = std::make_unique<CRecordingHost>();
    ASSERT_TRUE(host->Open());
    CToolUsiDlg page(&edited);
    // Given before Create, because the selection is made while the page opens. The number counts
    // from 1: 2 stands for tool b, which is row 1 of the list control.
    page.SetEditTool(2);
    ASSERT_TRUE(page.Create(CToolUsiDlg::IDD, host.get()));
    page.MoveWindow(0, 0, 720, 560);
    page.ShowWindow(SW_SHOW);
    UiTestProcessEvents();

    CTabCtrlPages* tools = page.GetToolTabs();
    CTabCtrlPages* lists = page.GetListTabs();
    ASSERT_EQ(tools->GetItemCount(), 2);
    ASSERT_EQ(lists->GetItemCount(), 2);
    EXPECT_EQ(TabText(tools, 0), CString("Parametres"));
    EXPECT_EQ(TabText(tools, 1), CString("Cond.Coupe"));
    EXPECT_EQ(TabText(lists, 0), CString("Bd Outils"));
    EXPECT_EQ(TabText(lists, 1), CString("Outils Utilis\xE9s"));
    // Opened on the used tools with the second tool selected and taken into the page's tool.
    EXPECT_EQ(lists->GetCurSel(), 1);
    CListCtrl* list = reinterpret_cast<CListCtrl*>(page.GetUsedToolsPage()->GetListCtrl());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 3);
    // The search starts before the first row, so an answer of 1 also proves that row 0 is not
    // selected.
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 1);
    // The tool handed to the page started out empty; it now holds b's values, while the list keeps
    // its own copy.
    EXPECT_TRUE(ToolParams_Equal(edited, b));
    // Mode 1 in a machining definition, handed to the conditions page on the tool's conditions.
    EXPECT_EQ(page.GetConditionsPage()->mode, 1);
    // The address is compared, not the values: the conditions page works directly on the record
    // inside the edited tool, which must therefore outlive the page.
    EXPECT_EQ(page.GetConditionsPage()->GetRecord(), &edited.cut_conditions);

    // Both tab controls take the page's width less 10; the lists reach the bottom.
    page.MoveWindow(0, 0, 700, 600);
    UiTestProcessEvents();
    CRect client, rt, rl;
    page.GetClientRect(&client);
    tools->GetWindowRect(&rt);
    lists->GetWindowRect(&rl);
    // Window rectangles come in screen coordinates. The widths would not mind, but the comparison
    // of the lower edge with the client area needs both in the page's coordinates.
    page.ScreenToClient(&rt);
    page.ScreenToClient(&rl);
    EXPECT_EQ(rt.Width(), client.Width() - 10);
    EXPECT_EQ(rl.Width(), client.Width() - 10);
    EXPECT_EQ(rl.bottom, client.bottom);
    // Kept for the next resizing: the page shrinks from 600 to 520 in height, and the upper tab
    // control must not give up any of its own.
    const int toolsHeight = rt.Height();
    page.MoveWindow(0, 0, 650, 520);
    UiTestProcessEvents();
    // Only the height is read this time, which does not depend on the coordinate system, so no
    // conversion is needed.
    tools->GetWindowRect(&rt);
    EXPECT_EQ(rt.Height(), toolsHeight);

    // The diameter left: the tool goes to the conditions page again and the owner hears 1500.
    host->commands.clear();
    UiTestTypeText(page.GetParamsPage(), CToolUsiParamsDlg::IDC_DIAMETER, "14");
    // Typing alone does not save. Moving the focus to the teeth field makes the diameter field
    // lose it, and that starts the save.
    UiTestFocus(page.GetParamsPage(), CToolUsiParamsDlg::IDC_TEETH);
    UiTestProcessEvents();
    EXPECT_EQ(edited.diameter.GetValue(), 14);
    // The list of commands was emptied just before the typing, so those of the opening and the
    // resizings are not in this count.
    EXPECT_EQ(host->Count(CToolUsiDlg::CMD_REFRESH_OWNER), 1);
    EXPECT_EQ(page.GetConditionsPage()->GetTool(), &edited);
    // No rig takes care of the windows here, so they are destroyed by hand, the child before its
    // parent.
    page.DestroyWindow();
    host->DestroyWindow();
}

// A new page is opened after each change of the setting, so mirror is seen as it is worked out
// from the setting at opening: 1.0 gives 1 and 0.0 gives 0.
TEST(ToolPage, LatheOnTheOtherSideMirrorsTheParametersPage)
{
    ToolListsClean clean;
    CTool tool;
    SetTool(tool, 2, 0, 0.4);
    Tool_SetMachineMechanics(2, 1.0);
    {
        ToolPageRig rig(&tool);
        ASSERT_TRUE(rig.ok);
        EXPECT_EQ(rig.page->GetParamsPage()->mirror, 1);
    }
    Tool_SetMachineMechanics(2, 0.0);
    {
        ToolPageRig rig(&tool);
        ASSERT_TRUE(rig.ok);
        EXPECT_EQ(rig.page->GetParamsPage()->mirror, 0);
    }
    // The setting belongs to no page and would last beyond this test, so later tests would inherit
    // the values given here.
    Tool_SetMachineMechanics(0, 0.0);
}

// Each test starts with two tools saved in a scratch file, the same two in the database list with
// its modified flag at zero, and a fake document installed.
class ToolBdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestReset();
        // Two tools in the database file.
        CTool a, b;
        SetTool(a, 0, 1, 6, 30, 60);
        a.description = "Foret 6";
        SetTool(b, 1, 0, 10, 20, 50);
        b.description = "Fraise 10";
        // A list page without a window is enough to work on a tool list. The list is shared by
        // identifier: other objects made with IDD_DATABASE, and the dialog itself, see the same
        // tools.
        CToolListPage db(CToolListPage::IDD_DATABASE);
        // The path must be known before Save. It is static, so it holds for each list page made
        // afterwards, not for this object alone.
        CToolListPage::SetToolFilePath(scratch.file.string().c_str());
        db.Add(&a);
        db.Add(&b);
        // A fatal failure in SetUp keeps the test body from running, so no test starts from a file
        // that was not written.
        ASSERT_TRUE(db.Save());
        // Read after the save, as the reference for both outcomes: OK must change the file, Cancel
        // must leave it the same byte for byte.
        before = ReadBytes(scratch.file);
        *db.GetModifiedFlag() = 0;
    }
    // The order of these members matters. Destruction runs backwards: the document is withdrawn
    // first, then the lists are emptied and the path is forgotten, and the folder is removed last.
    ScratchFolder scratch;
    ToolListsClean clean;
    CFakeToolDocument doc;
    std::string before;
};

TEST_F(ToolBdTest, OkWritesTheDatabaseAndRelinksTheDocument)
{
    CToolBd dlg;
    // A value of -1 means that the step never ran, and -2 below that the conditions page was gone.
    // Either makes a comparison fail instead of passing by chance.
    int modeBeforeClose = -1, modeAfterOk = -1;
    // Queued before DoModal because that call blocks until the dialog closes. The step runs while
    // the dialog is open and has to click a closing button itself.
    UiTestPushDialogStep([&](CDialog& base) {
        auto& d = static_cast<CToolBd&>(base);
        CString caption;
        d.GetWindowText(caption);
        // The literal is cut in two after \xE9 because the next letter, e, is also a hexadecimal
        // digit and would be read as part of the escape.
        EXPECT_EQ(caption, CString("Gestion de la Base de donn\xE9" "es Outils"));
        modeBeforeClose = d.GetToolPage().GetConditionsPage()->mode;
        // A tool added through the list model, as "Ajouter" does; a change of the used tools.
        CTool added;
        SetTool(added, 1, 2, 4, 8, 45);
        added.description = "Boule 4";
        CToolListPage db(CToolListPage::IDD_DATABASE);
        // The result is the position of the new tool. SetUp left two tools at 0 and 1, so the
        // third gets 2, the index used again after the file is read back.
        EXPECT_EQ(db.AddEdited(added), 2);
        CToolListPage used(CToolListPage::IDD_DOCUMENT);
        used.AddEdited(added);
        // Fills the rows again from the shared list, so that the picture taken next includes the
        // added tool.
        d.GetToolPage().GetDatabasePage()->FillList();
        EXPECT_TRUE(UiTestSaveWindowImage(&d, DocImage("tool_database_dialog.png").c_str()));
        d.GetToolPage().GetToolTabs()->SetActivePage(1);
        d.GetToolPage().GetListTabs()->SetActivePage(1);
        UiTestProcessEvents();
        EXPECT_TRUE(UiTestSaveWindowImage(&d, DocImage("tool_database_dialog_conditions.png").c_str()));
        UiTestClickButton(&d, IDOK);
        // Read inside the step, right after the click. The dialog object is a local of the test
        // and still exists, but the page pointer is tested before use.
        modeAfterOk = d.GetToolPage().GetConditionsPage() ? d.GetToolPage().GetConditionsPage()->mode : -2;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The conditions page works in mode 2 inside this dialog, against 1 in a machining definition,
    // and is back at 0 once OK has been handled.
    EXPECT_EQ(modeBeforeClose, 2);
    EXPECT_EQ(modeAfterOk, 0);
    EXPECT_EQ(doc.relinks, 1);
    EXPECT_NE(ReadBytes(scratch.file), before);
    // The file reads back with the new tool.
    ToolListsClean::Clear();
    // Clear has just emptied both lists and forgotten the path, so the path is set again and the
    // three tools found below can come from the file alone.
    CToolListPage::SetToolFilePath(scratch.file.string().c_str());
    CToolListPage db(CToolListPage::IDD_DATABASE);
    ASSERT_TRUE(db.Load(FALSE));
    ASSERT_EQ(db.GetCount(), 3);
    EXPECT_EQ(db.GetTool(2)->description, CString("Boule 4"));
}

// The first opening shows the tool page whole on a 1000-pixel screen: a dozen rows of the
// database list under its header and filter bar, and every control of the cutting-conditions
// page inside its tab, none over another, whatever the tool's family.
TEST_F(ToolBdTest, FirstOpeningShowsTheListRowsAndEveryConditionControl)
{
    // The screen size must be in place before the dialog opens, since the opening height is what
    // this test is about.
    UiTestSetScreenSize(1600, 1000);
    CToolListPage db(CToolListPage::IDD_DATABASE);
    // With the two tools of SetUp this makes 22 rows, so the number of whole rows shown is limited
    // by the height of the list and not by a lack of tools. Diameters run from 2 to 21.
    for (int i = 0; i < 20; ++i) {
        CTool t;
        SetTool(t, 1, 0, 2 + i, 10, 50);
        t.description.Format("Fraise %d", i);
        db.Add(&t);
    }
    *db.GetModifiedFlag() = 0;
    CToolBd dlg;
    int rowsShown = 0;
    // Layout faults are collected as texts and reported together after the dialog has closed, so a
    // single run names each control concerned.
    std::vector<std::string> problems;
    UiTestPushDialogStep([&](CDialog& base) {
        auto& d = static_cast<CToolBd&>(base);
        CRect window;
        d.GetWindowRect(&window);
        EXPECT_GE(window.Height(), CToolBd::MIN_HEIGHT);
        EXPECT_EQ(window.Width(), CToolBd::FIXED_WIDTH);
        CToolListPage* list = d.GetToolPage().GetDatabasePage();
        list->FillList();
        UiTestProcessEvents();
        auto* ctrl = static_cast<CListCtrl*>(list->GetDlgItem(CToolListPage::IDC_LIST));
        ASSERT_NE(ctrl, nullptr);
        CRect client;
        ctrl->GetClientRect(&client);
        // A row counts only if it is wholly visible. In a client area 200 pixels high, a row from
        // 190 to 207 would be left out.
        for (int row = 0; row < ctrl->GetItemCount(); ++row) {
            CRect r;
            if (ctrl->GetItemRect(row, &r, LVIR_BOUNDS) && r.top >= 0 && r.bottom <= client.bottom)
                ++rowsShown;
        }
        // The conditions page for each family of tools, in the tab that the tool page gives it.
        d.GetToolPage().GetToolTabs()->SetActivePage(1);
        CToolUsiCondCoupeDlg* page = d.GetToolPage().GetConditionsPage();
        for (int family : {TOOL_FAMILY_DRILL, TOOL_FAMILY_MILL, TOOL_FAMILY_TURN}) {
            // The family is changed in the tool the page already uses; SetTool then makes the page
            // arrange its controls for it before they are measured.
            d.GetToolPage().GetTool()->Family = family;
            page->SetTool(d.GetToolPage().GetTool());
            UiTestProcessEvents();
            CRect area;
            page->GetClientRect(&area);
            // Started afresh for each family. A control is compared with those recorded before it,
            // so each pair is tested once.
            std::vector<std::pair<int, CRect>> shown;
            using P = CToolUsiCondCoupeDlg;
            for (int id : {P::IDC_USE_TOOL, P::IDC_COPY, P::IDC_BY_SPINDLE, P::IDC_SPINDLE, P::IDC_BY_CUT_SPEED,
                           P::IDC_CUT_SPEED, P::IDC_ANTICLOCKWISE, P::IDC_CLOCKWISE, P::IDC_LBL_TOOTH_FEED,
                           P::IDC_TOOTH_FEED, P::IDC_LBL_FEED_CALC, P::IDC_FEED_CALC, P::IDC_LBL_FEEDS, P::IDC_FEEDS,
                           P::IDC_FEED_PICTURE, P::IDC_LBL_UNITS, P::IDC_UNITS, P::IDC_LBL_COOLANT, P::IDC_COOLANT,
                           P::IDC_COOLANT_PLAIN, P::IDC_LBL_DSD, P::IDC_DSD, P::IDC_LBL_DLD, P::IDC_DLD,
                           P::IDC_LBL_Z_ANGLE, P::IDC_Z_ANGLE}) {
                // A control hidden for this family is passed over, so it may share its place with
                // another one as long as the two are not visible together.
                CWnd* c = page->GetDlgItem(id);
                if (!c || !c->IsWindowVisible())
                    continue;
                CRect r;
                c->GetWindowRect(&r);
                page->ScreenToClient(&r);
                if (r.left < area.left || r.top < area.top || r.right > area.right || r.bottom > area.bottom)
                    problems.push_back("family " + std::to_string(family) + ": control " + std::to_string(id) +
                                       " outside the page");
                // Catches a field stretched in height, which could still lie inside the page and
                // overlap nothing. The two identifiers excluded may be taller than 26 pixels.
                if (r.Height() > 26 && id != CToolUsiCondCoupeDlg::IDC_FEEDS &&
                    id != CToolUsiCondCoupeDlg::IDC_FEED_PICTURE)
                    problems.push_back("control " + std::to_string(id) + " is " + std::to_string(r.Height()) +
                                       " pixels tall");
                for (const auto& [other, o] : shown) {
                    CRect both;
                    // True only for an intersection with an area. Two controls that merely touch,
                    // one ending at x = 100 and the next starting there, pass.
                    if (both.IntersectRect(r, o))
                        problems.push_back("family " + std::to_string(family) + ": controls " + std::to_string(id) +
                                           " and " + std::to_string(other) + " overlap");
                }
                shown.emplace_back(id, r);
            }
        }
        UiTestClickButton(&d, IDCANCEL);
    });
    dlg.DoModal();
    // The screen size is not tied to the dialog and would otherwise remain set for the tests that
    // follow.
    UiTestSetScreenSize(0, 0);
    // Checked after closing: had the step not run, rowsShown would still be 0 and the test would
    // fail here.
    EXPECT_GE(rowsShown, 10);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

// Changes both lists while the dialog is open, then cancels. The database must match the saved
// file again, and the document's list must match the tools held by its definitions.
TEST_F(ToolBdTest, CancelRestoresBothLists)
{
    // The document's list is what the operations' own tools give.
    CTool used1, used2;
    SetTool(used1, 0, 1, 6, 30, 60);
    SetTool(used2, 1, 3, 12, 25, 60);
    used2.end_length.SetValue(1);
    CDefUsi* d1 = doc.AddDefinition(used1);
    CDefUsi* d2 = doc.AddDefinition(used2);
    CToolListPage used(CToolListPage::IDD_DOCUMENT);
    // FindOrAdd gives the position of an equal tool, adding one if there is none. The two tools
    // differ, so the definitions start with two different indexes.
    d1->tool_index = used.FindOrAdd(d1->GetTool());
    d2->tool_index = used.FindOrAdd(d2->GetTool());
    *used.GetModifiedFlag() = 0;

    CToolBd dlg;
    UiTestPushDialogStep([&](CDialog& d) {
        CToolListPage db(CToolListPage::IDD_DATABASE);
        CTool extra;
        SetTool(extra, 1, 1, 3, 8, 40);
        db.AddEdited(extra);
        db.DeleteTool(db.GetTool(0));
        // The first used tool deleted from the document's list.
        CToolListPage docList(CToolListPage::IDD_DOCUMENT);
        // What remains is the second tool, now at position 0, so the positions noted in the
        // definitions need the list to be rebuilt.
        EXPECT_TRUE(docList.DeleteTool(docList.GetTool(0)));
        EXPECT_EQ(docList.GetCount(), 1);
        UiTestClickButton(&d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(ReadBytes(scratch.file), before);
    CToolListPage db(CToolListPage::IDD_DATABASE);
    ASSERT_EQ(db.GetCount(), 2);
    // The count alone proves little, since one tool was added and one deleted: 2 + 1 - 1 is 2
    // again. Finding the deleted tool back in first place shows that the list was restored.
    EXPECT_EQ(db.GetTool(0)->description, CString("Foret 6"));
    // Restoring the list must not count as an edit that still has to be saved.
    EXPECT_EQ(*db.GetModifiedFlag(), 0);
    EXPECT_EQ(doc.relinks, 0);
    // Rebuilt from the definitions' own tools, each definition with its index again.
    ASSERT_EQ(used.GetCount(), 2);
    EXPECT_EQ(*used.GetModifiedFlag(), 0);
    // Looked up through each definition's index and not at a fixed position: the order after
    // rebuilding is free, provided that each definition leads to its own tool.
    EXPECT_TRUE(ToolParams_Equal(*used.GetTool(d1->tool_index), used1));
    EXPECT_TRUE(ToolParams_Equal(*used.GetTool(d2->tool_index), used2));
    EXPECT_NE(d1->tool_index, d2->tool_index);
}

// The expected figures rest on the screen of 1280 by 900 set first; maximising, for instance, must
// give a top of 0 and a height of 900.
TEST_F(ToolBdTest, SizingSystemMenuPlacementAndHelp)
{
    UiTestSetScreenSize(1280, 900);
    CString topic;
    // The handler below captures nothing and can still use this pointer because it is static. It
    // is set again on each run, to lead to the local string of that run.
    static CString* s_topic = nullptr;
    s_topic = &topic;
    SetHoleHelpHandler([](const CString& t) { *s_topic = t; });
    CRect closedAt;
    {
        // The inner block destroys this dialog before the second is made, so the remembered place
        // has to be kept outside the dialog object.
        CToolBd dlg;
        UiTestPushDialogStep([&](CDialog& d) {
            CRect r;
            d.GetWindowRect(&r);
            // Dragging the right border wider and the bottom border up.
            UiTestDragBorder(&d, WMSZ_BOTTOMRIGHT, CRect(r.left, r.top, r.left + 900, r.top + 400));
            d.GetWindowRect(&r);
            // The drag asks for 900 by 400 and gets 750 by 568: the width is fixed and the height
            // has a lower limit.
            EXPECT_EQ(r.Width(), 750);
            EXPECT_EQ(r.Height(), 568);
            // Pulling the left border out by 80 must change neither the width nor the right edge,
            // so the correction falls on the dragged side. The height of 640 is above the limit
            // and is accepted.
            UiTestDragBorder(&d, WMSZ_LEFT, CRect(r.left - 80, r.top, r.right, r.top + 640));
            CRect r2;
            d.GetWindowRect(&r2);
            EXPECT_EQ(r2.Width(), 750);
            EXPECT_EQ(r2.right, r.right);
            EXPECT_EQ(r2.Height(), 640);
            // The buttons and the tab control after the size change.
            CRect client, ok, cancel, tabs, cancelBefore;
            d.GetClientRect(&client);
            // Gives a control's rectangle in the dialog's client coordinates. It is measured at
            // the time of the call, so it has to be called again after each resizing.
            auto rectOf = [&d](int id) {
                CRect x;
                d.GetDlgItem(id)->GetWindowRect(&x);
                d.ScreenToClient(&x);
                return x;
            };
            ok = rectOf(IDOK);
            cancel = rectOf(IDCANCEL);
            tabs = rectOf(CToolBd::IDC_TABS);
            EXPECT_EQ(ok.right, client.right - 10);
            EXPECT_EQ(ok.bottom, client.bottom - 8);
            EXPECT_EQ(cancel.bottom, client.bottom - 8);
            // The tab control has equal margins on both sides, and 45 pixels of the client height
            // stay outside it.
            EXPECT_EQ(tabs.Width(), client.Width() - 2 * tabs.left);
            EXPECT_EQ(tabs.Height(), client.Height() - 45);
            cancelBefore = cancel;
            UiTestDragBorder(&d, WMSZ_BOTTOM, CRect(r2.left, r2.top, r2.right, r2.top + 700));
            cancel = rectOf(IDCANCEL);
            // Only the height changed, from 640 to 700, so the button may move down but not
            // sideways.
            EXPECT_EQ(cancel.left, cancelBefore.left);
            // The system menu: minimise sets the height, maximise fills the screen's height.
            d.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
            d.GetWindowRect(&r);
            // Minimising does not turn the window into an icon: it stays in place with the least
            // height, the 568 reached by dragging above.
            EXPECT_EQ(r.Height(), 568);
            EXPECT_EQ(r.left, r2.left);
            d.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            d.GetWindowRect(&r);
            EXPECT_EQ(r.top, 0);
            EXPECT_EQ(r.Height(), 900);
            EXPECT_EQ(r.Width(), 750);
            // A usual place before closing, remembered for the next opening.
            UiTestDragBorder(&d, WMSZ_BOTTOM, CRect(r.left, 50, r.right, 50 + 610));
            // Taken before the closing click, while the window still exists, for comparison with
            // the place of the second dialog.
            d.GetWindowRect(&closedAt);
            UiTestPressKey(&d, VK_F1);
            UiTestClickButton(&d, IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    EXPECT_EQ(topic, CString("000390"));
    {
        CToolBd dlg;
        CRect openedAt;
        UiTestPushDialogStep([&](CDialog& d) {
            d.GetWindowRect(&openedAt);
            UiTestClickButton(&d, IDCANCEL);
        });
        dlg.DoModal();
        // The whole rectangle is compared, so both the position and the size must have been
        // carried over.
        EXPECT_EQ(openedAt, closedAt);
    }
    // The handler writes to a local of this test, so it has to be removed before the test returns;
    // a later help request would write through a dangling pointer.
    SetHoleHelpHandler(nullptr);
    UiTestSetScreenSize(0, 0);
}

} // namespace
