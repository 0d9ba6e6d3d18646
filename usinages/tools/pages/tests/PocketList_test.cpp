// The pocket definition list of a rectangular shape, end to end in a real document: "Ajouter"
// through the definition dialog (OK and Cancel), "Editer" then Cancel, the cycle library saved
// and read through the file dialogs, a file that cannot be opened, then OK and the shape's
// machinings with their paths.
#include "../../../document/tests/DocFixture.h"

#include "ToolPagesTestKit.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "geometry/IntersectArray.h"
#include "operations/Poches.h"
#include "operations/Strategies.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Pocket_dialog.h"
#include "tools/pages/ToolUsiDlg.h"
#include "ui/ListCtrl.h"

namespace pocketlist_test {

using docfix::DocTest;
using D = CPocket_dialog;
using C = CCycles_fraisage;

std::string g_cyclesFolder;
CString CyclesFolder() { return g_cyclesFolder.c_str(); }

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The definition dialog accepted with a usable tool: a cutter of diameter 8.
void AcceptWithATool(CDialog& d)
{
    auto& def = static_cast<CDefUsi&>(d);
    def.tool->Family = TOOL_FAMILY_MILL;
    def.tool->type = 0;
    def.tool->diameter.SetValue(8);
    def.tool->cut_length.SetValue(20);
    def.tool->length.SetValue(50);
    def.tool->cut_conditions.DLD = "50%";
    if (CToolUsiDlg* page = def.GetToolPage())
        page->RefreshPages();
    UiTestClickButton(&d, IDOK);
}

class PocketListTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        AllocIntersections();
        UiTestReset();
        g_cyclesFolder = home->path() + "/cycles";
        std::filesystem::create_directories(g_cyclesFolder);
        D::SetCyclesFolderSource(&CyclesFolder);
    }
    void TearDown() override
    {
        D::SetCyclesFolderSource(nullptr);
        DefUsi_SetWorkingOperation(nullptr);
        DefUsi_SetEdited(nullptr);
        UiTestReset();
        doc.reset();
        FreeIntersections();
        ToolListsClean::Clear();
        DocTest::TearDown();
    }
    ToolListsClean clean;
};

TEST_F(PocketListTest, AddEditLibraryAndOk)
{
    CUsinagesDoc& d = NewDoc();
    auto* rec = new CPoches_dialog(nullptr, nullptr);
    auto* item = new CPoches(rec, d.GetNewGroupNumber());
    d.AppendUsinage(item);
    rec->SetOwner(item);
    rec->m_SizeX.SetValue(100);
    rec->m_SizeY.SetValue(50);
    rec->m_Radius.SetValue(5);
    rec->SetReferences(0, 10, 20, 0, 5);
    rec->SetOriginName("DEFAULT");
    const std::string library = g_cyclesFolder + "/poches.cyc";

    // Dialog 134.
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto& r = static_cast<CPoches_dialog&>(dlg);
        CListCtrl* list = static_cast<CListCtrl*>(r.GetDlgItem(D::IDC_DEFINITION_LIST));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetItemCount(), 0);
        // "Ajouter", OK: one row of ten cells.
        UiTestClickButton(&dlg, D::IDC_ADD);
        ASSERT_EQ(r.m_DefUsiList.GetCount(), 1);
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(r.m_DefinitionRows.GetCount(), 1);
        for (int c = 0; c < CDefinitionRows::COLUMN_COUNT; ++c)
            EXPECT_EQ(list->GetItemText(0, c), r.m_DefinitionRows.GetItemText(0, c)) << c;
        EXPECT_FALSE(r.m_DefinitionRows.GetItemText(0, 0).IsEmpty());
        EXPECT_EQ(r.m_DefinitionRows.GetItemText(0, 8), CString("8.000"));
        EXPECT_EQ(DefUsi_GetWorkingOperation(), nullptr);
        // "Ajouter", Cancel: nothing kept.
        UiTestClickButton(&dlg, D::IDC_ADD);
        EXPECT_EQ(r.m_DefUsiList.GetCount(), 1);
        EXPECT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(DefUsi_GetWorkingOperation(), nullptr);
        // "Editer" then Cancel: every parameter back, the cycle page's included.
        CDefUsi* first = r.m_DefUsiList.GetHead();
        auto* cycle = static_cast<C*>(first->cycle);
        const int strategy = cycle->strategy;
        const double plungeX = cycle->plunge_x;
        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        UiTestClickButton(&dlg, D::IDC_EDIT);
        EXPECT_EQ(cycle->strategy, strategy);
        EXPECT_EQ(cycle->plunge_x, plungeX);
        EXPECT_EQ(first->tool->diameter.GetValue(), 8);
        // The library saved: its end tag and no line feed after it.
        UiTestPushFileDialogAnswer(library.c_str());
        UiTestClickButton(&dlg, D::IDC_SAVE_LIBRARY);
        const std::string text = ReadAll(library);
        const std::string tail = "</CYCLES_POCHES>";
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        // Read twice: its definition appended twice.
        UiTestPushFileDialogAnswer(library.c_str());
        UiTestClickButton(&dlg, D::IDC_LOAD_LIBRARY);
        EXPECT_EQ(r.m_DefUsiList.GetCount(), 2);
        EXPECT_EQ(list->GetItemCount(), 2);
        EXPECT_TRUE(UiTestSaveWindowImage(&dlg, DocImage("dialog_134_two_definitions.png").c_str()));
        UiTestPushFileDialogAnswer(library.c_str());
        UiTestClickButton(&dlg, D::IDC_LOAD_LIBRARY);
        EXPECT_EQ(r.m_DefUsiList.GetCount(), 3);
        EXPECT_EQ(list->GetItemCount(), 3);
        // A file that cannot be opened: the document's file error, nothing changed.
        const size_t shown = UiTestMessageBoxTexts().size();
        UiTestPushFileDialogAnswer((home->path() + "/none/poches.cyc").c_str());
        UiTestClickButton(&dlg, D::IDC_LOAD_LIBRARY);
        EXPECT_EQ(UiTestMessageBoxTexts().size(), shown + 1);
        EXPECT_EQ(r.m_DefUsiList.GetCount(), 3);
        EXPECT_EQ(list->GetItemCount(), 3);
        UiTestClickButton(&dlg, IDOK);
    });
    // The first "Ajouter": the page carries the record's context byte; the working operation is
    // the shape's new machining.
    UiTestPushDialogStep([&](CDialog& dd) {
        auto& def = static_cast<CDefUsi&>(dd);
        auto* page = dynamic_cast<C*>(def.cycle);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->context, rec->m_Context);
        COneUsinage* working = DefUsi_GetWorkingOperation();
        ASSERT_NE(working, nullptr);
        EXPECT_NE(working, item);
        EXPECT_EQ(working->GetKind(), item->GetKind());
        EXPECT_FALSE(working->IsGeometryItem());
        EXPECT_EQ(working->GetDefUsi(), &def);
        EXPECT_EQ(DefUsi_GetEdited(), &def);
        AcceptWithATool(dd);
    });
    // The second: cancelled.
    UiTestPushDialogStep([](CDialog& dd) { UiTestClickButton(&dd, IDCANCEL); });
    // "Editer": a new strategy and plunge point, then cancelled.
    UiTestPushDialogStep([](CDialog& dd) {
        auto& def = static_cast<CDefUsi&>(dd);
        auto* page = static_cast<C*>(def.cycle);
        UiTestChooseComboItem(page->GetDlgItem(C::IDC_STRATEGY), 1);
        page->plunge_x = 33;
        def.tool->diameter.SetValue(3);
        UiTestClickButton(&dd, IDCANCEL);
    });
    ASSERT_EQ(rec->DoModal(), IDOK);
    EXPECT_EQ(UiTestUnansweredDialogs().size(), 0u);
    ASSERT_EQ(rec->m_DefUsiList.GetCount(), 3);

    // The shape's machinings and their paths, as the creation command makes them.
    item->Rebuild(0, 10, 20, 0, 5);
    int order = 1;
    std::vector<COneUsinage*> machinings;
    for (POSITION pos = rec->m_DefUsiList.GetHeadPosition(); pos;) {
        CDefUsi* def = rec->m_DefUsiList.GetNext(pos);
        def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
        COneUsinage* m = item->NewMachining(def, order++);
        d.AddUsinage(m);
        machinings.push_back(m);
    }
    d.RecomputeToolpaths();
    for (COneUsinage* m : machinings) {
        ASSERT_NE(m->path, nullptr);
        EXPECT_FALSE(m->path->IsEmpty());
    }
    // One tool in the document's list for the three definitions.
    EXPECT_EQ(Tool_DocumentList().GetCount(), 1);
    // The file dialogs started in the cycles folder on poches.cyc.
    ASSERT_GE(UiTestFileDialogs().size(), 1u);
    EXPECT_EQ(UiTestFileDialogs()[0].fileName, CString((g_cyclesFolder + "\\poches.cyc").c_str()));
    EXPECT_FALSE(UiTestFileDialogs()[0].open);
    EXPECT_TRUE(UiTestFileDialogs()[1].open);
}

} // namespace pocketlist_test
