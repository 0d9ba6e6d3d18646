// The main window's machining commands, headless: new operations from the editors, the
// databases, the machining order, the post-processing command, and the simulation playback
// with its ticks driven directly.
#include "../../document/tests/DocFixture.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "document/SortCriteria.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "fleetbank/Fleetbank.h"
#include "frame/TreeCtrlKALDO.h"
#include "frame/UsinagesView.h"
#include "frame/FrameBars.h"
#include "frame/FrameMenus.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/StatusBar_NC.h"
#include "frame/UsinagesView.h"
#include "geometry/ActiveView.h"
#include "geometry/DisplayState.h"
#include "geometry/IntersectArray.h"
#include "geometry/Referentiel.h"
#include "frame/ListCtrlLayer.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/Poches.h"
#include "operations/Strategies.h"
#include "shapes/ProfilsPSheet.h"
#include "tools/BdMaterials.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_tournage.h"
#include "tools/Gravure_dialog.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "tools/pages/ToolUsiDlg.h"
#include "ui/UiTest.h"
#include "document/KaldoApp.h"
#include "document/SiteConnection.h"
#include "net/tests/LocalHttpServer.h"

using namespace docfix;
namespace fs = std::filesystem;

namespace {

// Handed to the document template in SetUp as the maker of its view, next to CMainFrame::Make for
// the frame. The window of each test therefore carries a real CGraphic, which the simulation tests
// reach through frame->GetGraphic() to read its matrix or force a repaint.
CView* MakeMachiningGraphic() { return new CGraphic; }

// A pocket-milling definition whose destruction is counted.
int g_deletedDefinitions = 0;
// Tells who ended up with a definition that a dialog step put in a list. After a cancel the
// counter must equal the number of definitions added, since nobody else takes them; after OK it
// must stay at 0, since the new machinings hold them. SetUp zeroes the counter, and tests that
// loop zero it again in each turn.
class CountedDef : public CDefUsi {
public:
    // The commands know these objects only as CDefUsi, so the count relies on the base destructor
    // being virtual.
    ~CountedDef() override { ++g_deletedDefinitions; }
};
// Builds a definition complete enough for the OK path: a cycle, milling strategies and a mill of
// the given diameter. The pointer is raw and goes straight into the dialog's m_DefUsiList. Two
// calls with the same diameter give distinct but equal tools, which is what the "one tool added
// once" test needs.
CDefUsi* Milling(double diameter)
{
    auto* def = new CountedDef;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, nullptr, 0, 0);
    cycle->strategy = 0;
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    def->tool->Family = TOOL_FAMILY_MILL;
    def->tool->diameter.SetValue(diameter);
    def->tool->cut_conditions.DLD = "50%";
    return def;
}

// The segment lies in the plane Z = 0, so the playback tests follow the tool by X and Y alone. No
// feed is given to it; the status bar shows "F:MAX" for such a record.
CSegment_type* Seg(double x1, double y1, double x2, double y2)
{
    auto* s = new CSegment_type;
    s->SetPoints(CVector(x1, y1, 0), CVector(x2, y2, 0));
    return s;
}

// Opens a real frame and document without a user. A test first queues the answer to a dialog with
// UiTestPushDialogStep, then sends the command; the step runs while the dialog is open, so the
// order cannot be turned round. When Command returns, the dialog has been answered and the
// document can be checked.
class MachiningTest : public DocTest {
protected:
    // The UI test state, the intersection arrays, the display mode and the zero flash pause are
    // set before the template opens, because opening creates the windows that work with them. The
    // tool list is reached through a free function, not through the document, so tools of an
    // earlier test have to be removed here.
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        AllocIntersections();
        SetDisplayMode(DISPLAY_GDI);
        Flash_SetPauseMs(0);
        Tool_DocumentList().DeleteTools();
        g_deletedDefinitions = 0;
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeMachiningGraphic);
        // With a null path an MFC template makes a new untitled document with its frame. The
        // assertion leaves SetUp at once on failure, before the two pointers below are asked of
        // the template.
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        ASSERT_TRUE(frame && d);
        // Messages posted during the opening run now instead of in the middle of a test. The
        // modified flag is cleared after them, so that a later IsModified() speaks only of what
        // the test did.
        UiTestProcessEvents();
        d->SetModifiedFlag(FALSE);
    }
    // Undoes SetUp from the inside out: playback, windows, shared tools and settings, intersection
    // arrays, then the base fixture.
    void TearDown() override
    {
        // SetUp may have stopped at an assertion, hence the test on d. The stop command goes
        // through the frame, so it has to come before the template is reset.
        if (d && d->m_SimulatedUsinage)
            Command(ID_SIM_STOP);
        tmpl.reset();
        Tool_DocumentList().DeleteTools();
        // The library finder and the flash pause live outside the document and would last into the
        // next test. They are put back here because TearDown also runs after a failed assertion,
        // which the last lines of a test do not.
        MachineDatabase_SetLibraryFinder(nullptr);
        Flash_SetPauseMs(300);
        FreeIntersections();
        DocTest::TearDown();
    }
    // Calls the handler directly instead of posting WM_COMMAND, so the work is done on return.
    // What the handler itself posts still waits for UiTestProcessEvents().
    BOOL Command(UINT id) { return frame->OnCommand(id, 0); }
    // Takes a snapshot of the pointers in list order, so comparing two snapshots checks both
    // identity and order. GetNext returns the element at p and moves p on, to null after the last
    // one; an empty list gives an empty vector.
    std::vector<COneUsinage*> List(const CTypedPtrList<CObList, COneUsinage*>& l)
    {
        std::vector<COneUsinage*> out;
        for (POSITION p = l.GetHeadPosition(); p;)
            out.push_back(l.GetNext(p));
        return out;
    }
    // A machining of the tests in the machining order, its tool given.
    TestOp* Machining(int group, int order, CTool* tool = nullptr)
    {
        auto* op = new TestOp(1, -1);
        // Machinings with the same group belong to one shape, and order ranks them inside it:
        // Machining(1, 2) is the second machining of shape 1, Machining(2, 1) the first of shape
        // 2.
        op->group = group;
        op->orderNumber = order;
        // A new operation already has a tool of its own, which is deleted before the given one
        // takes its place. From then on the caller's pointer belongs to the operation. Without an
        // argument the original tool stays.
        if (tool) {
            delete op->defUsi->tool;
            op->defUsi->tool = tool;
        }
        d->AddUsinage(op);
        return op;
    }
    // The pocket is a text, not a number, and this matters to the sort by tool. For a tool of the
    // turning family the diameter field holds the nose radius: a value of 2 is compared as a
    // diameter of 4.
    static CTool* MakeTool(int family, int type, double diameter, const char* pocket = "1", double feed = 100)
    {
        auto* t = new CTool;
        t->Family = family;
        t->type = type;
        t->diameter.SetValue(diameter);
        t->poc_num.SetText(pocket);
        t->cut_conditions.feeds[FEED_WORK].SetValue(feed);
        return t;
    }

    // The template gives access to the window and the document; frame and d are plain pointers
    // taken from it in SetUp and must not be used once tmpl is reset.
    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
};

// ---------------------------------------------------------------------------------------------
// New operations

TEST_F(MachiningTest, PocketCancelLeavesTheListsAndDeletesTheDefinitions)
{
    const auto before = List(d->m_Usinages);
    UiTestPushDialogStep([](CDialog& dlg) {
        auto* rec = dynamic_cast<CPoches_dialog*>(&dlg);
        ASSERT_NE(rec, nullptr);
        // Two definitions are waiting in the dialog when it is cancelled, as if the user had
        // prepared them. The command has to delete both, hence the count of 2 below.
        rec->m_DefUsiList.AddTail(Milling(6));
        rec->m_DefUsiList.AddTail(Milling(8));
        dlg.EndDialog(IDCANCEL);
    });
    Command(30003);
    EXPECT_EQ(List(d->m_Usinages), before);
    EXPECT_TRUE(d->m_SortedUsinages.IsEmpty());
    EXPECT_EQ(g_deletedDefinitions, 2);
    EXPECT_FALSE(d->IsModified());
    EXPECT_EQ(Tool_DocumentList().GetCount(), 0);
}

TEST_F(MachiningTest, PocketOkNumbersItsMachiningsOnOneToolAddedOnce)
{
    UiTestPushDialogStep([](CDialog& dlg) {
        auto* rec = dynamic_cast<CPoches_dialog*>(&dlg);
        ASSERT_NE(rec, nullptr);
        // Sizes far above the tool diameter of 6 leave the cutter room to move, which the check
        // for non-empty paths below depends on.
        rec->m_SizeX.SetValue(60);
        rec->m_SizeY.SetValue(40);
        rec->m_Radius.SetValue(5);
        rec->SetReferences(0, 0, 0, 0, 5);
        for (int i = 0; i < 3; ++i)
            rec->m_DefUsiList.AddTail(Milling(6));
        dlg.EndDialog(IDOK);
    });
    const INT_PTR count = d->m_Usinages.GetCount();
    Command(30003);
    // Four additions for three definitions: the shape itself and one machining for each. The
    // machining order holds only the machinings, so it has three entries, numbered from 1 inside
    // the shape.
    ASSERT_EQ(d->m_Usinages.GetCount(), count + 4);
    const auto order = List(d->m_SortedUsinages);
    ASSERT_EQ(order.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(order[i]->orderNumber, i + 1);
        // Each of the three definitions came with its own D6 mill. Being equal, they share one
        // entry of the document list, at index 0 because SetUp emptied that list.
        EXPECT_EQ(order[i]->GetToolIndex(), 0);
        EXPECT_FALSE(order[i]->path->IsEmpty());   // the paths were computed
    }
    EXPECT_EQ(Tool_DocumentList().GetCount(), 1);
    EXPECT_TRUE(d->IsModified());
    EXPECT_EQ(g_deletedDefinitions, 0);
}

TEST_F(MachiningTest, OkWithoutDefinitionAddsOnlyTheShapeOrTheHoleSet)
{
    for (UINT id : {30003u, 30917u}) {
        SCOPED_TRACE(id);
        // The document is kept from one turn to the next, so the flag is cleared and the count
        // taken again; otherwise the first command would make the second one's checks pass.
        d->SetModifiedFlag(FALSE);
        UiTestPushDialogStep([](CDialog& dlg) { dlg.EndDialog(IDOK); });
        const INT_PTR count = d->m_Usinages.GetCount();
        Command(id);
        // Without a definition there is nothing to machine: the one addition is the geometry item,
        // and the machining order stays empty even after both turns.
        ASSERT_EQ(d->m_Usinages.GetCount(), count + 1);
        EXPECT_TRUE(d->m_Usinages.GetTail()->IsGeometryItem());
        EXPECT_TRUE(d->m_SortedUsinages.IsEmpty());
        EXPECT_TRUE(d->IsModified());
    }
}

TEST_F(MachiningTest, SheetCommandsOpenTheirBuiltInPageAndOkAddsTheShape)
{
    // A built-in page is named by a marker such as "**2**" in the place where a plug-in would have
    // its file path. A kind of -1 means that the kind of the resulting shape is not compared.
    struct Case {
        UINT id;
        const char* code;
        int kind;
    } const cases[] = {{29085, "**1**", KIND_IMAGE_ENGRAVING}, {30714, "**2**", -1}, {30939, "**3**", KIND_FACET_MODEL},
                       {30912, "**4**", -1}, {30942, "**5**", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CString code;
        UiTestPushDialogStep([&](CDialog& dlg) {
            auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
            ASSERT_NE(sheet, nullptr);
            // The sheet exists only while the command runs, so its code is copied out and compared
            // after the command returns.
            code = sheet->pluginPath;
            dlg.EndDialog(IDOK);
        });
        d->SetModifiedFlag(FALSE);
        const INT_PTR count = d->m_Usinages.GetCount();
        Command(c.id);
        EXPECT_EQ(code, c.code);
        ASSERT_EQ(d->m_Usinages.GetCount(), count + 1);
        COneUsinage* shape = d->m_Usinages.GetTail();
        EXPECT_TRUE(shape->IsGeometryItem());
        if (c.kind != -1)
            EXPECT_EQ(shape->GetKind(), c.kind);
        EXPECT_TRUE(d->m_SortedUsinages.IsEmpty());
        EXPECT_TRUE(d->IsModified());
    }
}

TEST_F(MachiningTest, TextEngravingCancelAndOk)
{
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        g_deletedDefinitions = 0;
        UiTestPushDialogStep([answer](CDialog& dlg) {
            auto* rec = dynamic_cast<CGravure_dialog*>(&dlg);
            ASSERT_NE(rec, nullptr);
            rec->m_Text = "AB";
            // A definition is added only in the cancelled turn. Cancel must then leave the count
            // as it was and delete 1 definition; OK must add just the engraving's shape and delete
            // 0.
            if (answer == IDCANCEL)
                rec->m_DefUsiList.AddTail(Milling(2));
            dlg.EndDialog(answer);
        });
        const INT_PTR count = d->m_Usinages.GetCount();
        Command(30022);
        EXPECT_EQ(d->m_Usinages.GetCount(), count + (answer == IDOK ? 1 : 0));
        EXPECT_EQ(g_deletedDefinitions, answer == IDOK ? 0 : 1);
    }
}

TEST_F(MachiningTest, HoleDialogShownFirstTakesItsModeAndRadialFlag)
{
    struct Case {
        UINT id;
        int mode;
        int radial;
        int answer;
    } const cases[] = {{30917, 2, 0, IDOK}, {30725, 1, 0, IDOK}, {30934, 1, 1, IDOK}, {30934, 1, 1, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The starting values are ones that no case expects, and owned starts as true, so the
        // checks fail if the dialog step never runs.
        int mode = -1, radial = -1;
        bool owned = true;
        g_deletedDefinitions = 0;
        UiTestPushDialogStep([&](CDialog& dlg) {
            auto* rec = dynamic_cast<CPercage_dialog*>(&dlg);
            ASSERT_NE(rec, nullptr);
            mode = rec->GetModeFlag();
            radial = rec->IsRadial();
            owned = rec->m_Owner != nullptr;   // no operation exists yet
            rec->m_DefUsiList.AddTail(Milling(5));
            dlg.EndDialog(c.answer);
        });
        const INT_PTR count = d->m_Usinages.GetCount();
        Command(c.id);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(radial, c.radial);
        EXPECT_FALSE(owned);
        if (c.answer == IDCANCEL) {
            EXPECT_EQ(d->m_Usinages.GetCount(), count);
            EXPECT_EQ(g_deletedDefinitions, 1);
        } else {
            // Two additions: the hole set and the machining made from its single definition. The
            // last machining has number 1 in every turn, because each command creates a new hole
            // set and the numbering starts again inside it.
            EXPECT_EQ(d->m_Usinages.GetCount(), count + 2);
            EXPECT_EQ(d->m_SortedUsinages.GetTail()->orderNumber, 1);
        }
    }
}

// Escape in the hole dialog, opened by any of its four commands, leaves an unchanged document
// unchanged: the operation list, the machining order and the modified flag.
TEST_F(MachiningTest, EscapeInTheHoleDialogLeavesTheDocumentUnmodified)
{
    for (UINT id : {30006u, 30917u, 30725u, 30934u}) {
        SCOPED_TRACE(id);
        d->SetModifiedFlag(FALSE);
        const auto before = List(d->m_Usinages);
        bool shown = false;
        UiTestPushDialogStep([&](CDialog& dlg) {
            shown = dynamic_cast<CPercage_dialog*>(&dlg) != nullptr;
            // Sends the key instead of calling EndDialog, so the dialog's own treatment of Escape
            // is part of what is tested. The cast above confirms that the command opened the hole
            // dialog and not another one.
            UiTestPressKey(&dlg, VK_ESCAPE);
        });
        Command(id);
        EXPECT_TRUE(shown);
        EXPECT_EQ(List(d->m_Usinages), before);
        EXPECT_TRUE(d->m_SortedUsinages.IsEmpty());
        EXPECT_FALSE(d->IsModified());
    }
}

TEST_F(MachiningTest, PluginOutsideTheFormesFolderMakesPlainGeometry)
{
    // Only the folder in the plug-in's path differs between the two cases. Under /formes the
    // profile starts with colour 0 and is machinable; under /conf it starts with colour 2 and is
    // not.
    struct Case {
        std::string folder;
        signed char colour;
        BYTE machinable;
    } const cases[] = {{"/formes", 0, 1}, {"/conf", 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // -1 and 9 are values that neither case expects, so a sheet that never opened cannot pass
        // for a match.
        signed char colour = -1;
        BYTE machinable = 9;
        UiTestPushDialogStep([&](CDialog& dlg) {
            auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
            ASSERT_NE(sheet, nullptr);
            colour = sheet->GetProfile()->colour;
            machinable = sheet->GetProfile()->machinable;
            // The profile's values are read before the cancel. They are therefore set when the
            // sheet opens and do not depend on OK, and the cancelled sheet leaves no shape behind.
            dlg.EndDialog(IDCANCEL);
        });
        const INT_PTR count = d->m_Usinages.GetCount();
        frame->NewProfileMachining((data + c.folder + "/missing.so").c_str());
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(machinable, c.machinable);
        EXPECT_EQ(d->m_Usinages.GetCount(), count);
    }
}

TEST_F(MachiningTest, PluginSheetsRefreshTheLayersPageColoursAfterOk)
{
    // A shape of colour 5 that the layers page does not list yet.
    TestOp* shape = Machining(1, 1);
    shape->geometry = new CGrElemTree;
    shape->machinable = 1;
    shape->attributes.SetColor(5);
    ASSERT_NE(frame->GetSideView(), nullptr);
    CListCtrlLayer& layers = frame->GetSideView()->GetSheet().m_Page3.GetList();
    // Looks for a row of the colour kind that carries the shape's colour 5. Rows of other kinds
    // are passed over, whatever their background.
    auto colourListed = [&] {
        for (int i = 0; i < layers.GetRowCount(); ++i)
            if (CListCtrlLayer::KindOf(layers.GetRow(i)) == CListCtrlLayer::KIND_COLOUR && layers.GetRow(i).background0 == 5)
                return true;
        return false;
    };
    struct Case {
        const char* what;
        std::function<void()> run;
        bool posts;
    } const cases[] = {
        {"formes plug-in", [&] { frame->NewProfileMachining((data + "/formes/missing.so").c_str()); }, true},
        {"conf plug-in", [&] { frame->NewProfileMachining((data + "/conf/missing.so").c_str()); }, true},
        {"built-in page", [&] { Command(30714); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the list back to a state without colour 5, and the assertion proves it. Without
        // this the first case would leave the colour listed for the following ones.
        layers.InitRows();
        ASSERT_FALSE(colourListed());
        bool opened = false;
        UiTestPushDialogStep([&](CDialog& dlg) {
            opened = dynamic_cast<CProfils_PSheet*>(&dlg) != nullptr;
            dlg.EndDialog(IDOK);
        });
        c.run();
        // The refresh is a posted message, so the list changes only once the events are processed.
        // The built-in page posts none: its list is still without colour 5 after the same OK and
        // the same processing.
        UiTestProcessEvents();
        EXPECT_TRUE(opened);
        EXPECT_EQ(colourListed(), c.posts);
    }
}

// ---------------------------------------------------------------------------------------------
// Databases

TEST_F(MachiningTest, ToolAndMaterialsDatabasesMarkTheDocumentOnlyOnOk)
{
    for (UINT id : {30040u, 30873u})
        for (int answer : {IDCANCEL, IDOK}) {
            SCOPED_TRACE(id);
            d->SetModifiedFlag(FALSE);
            bool shown = false;
            UiTestPushDialogStep([&](CDialog& dlg) {
                // The two databases are told apart by the dialog class, so a command that opened
                // the other one would leave shown at false.
                shown = id == 30040 ? dynamic_cast<CToolBd*>(&dlg) != nullptr : dynamic_cast<CBdMaterials*>(&dlg) != nullptr;
                dlg.EndDialog(answer);
            });
            Command(id);
            EXPECT_TRUE(shown);
            // IsModified() returns a BOOL; comparing it with FALSE first gives a bool that can be
            // matched with the answer.
            EXPECT_EQ(d->IsModified() != FALSE, answer == IDOK);
        }
}

// A library finder that finds nothing, to play a machine without the database library whatever is
// installed. TearDown puts the normal finder back.
HMODULE NoLibrary(const char*) { return nullptr; }

TEST_F(MachiningTest, MachineDatabaseMissingLibraryChangesNothing)
{
    Boxes boxes;
    MachineDatabase_SetLibraryFinder(&NoLibrary);
    const CString name = d->m_Machine.name;
    Command(30002);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Impossible d'ouvrir:libfleetbank.so");
    EXPECT_EQ(d->m_Machine.name, name);
}

TEST_F(MachiningTest, MachineDatabaseOkCopiesTheMachineAndLoadsItsToolFile)
{
    // A second machine whose tool file is a bare name, then one with a folder.
    struct Case {
        // The three forms a machine's tool file can take: "DEFAULT" means tools.tls in the conf
        // folder, a bare name is looked for in that same folder, and a name with a full path is
        // used as it stands.
        const char* file;
        std::string expected;
    } const cases[] = {{"DEFAULT", data + "/conf/tools.tls"},
                       {"atelier.tls", data + "/conf/atelier.tls"},
                       {"/srv/outils/atelier.tls", "/srv/outils/atelier.tls"}};
    const std::string mch = ReadBytes(data + "/conf/machines.mch");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each turn starts from the text as first read, so the "Fraiseuse" entry and the original
        // tool_file element are there to be found again.
        std::string text = mch;
        const size_t at = text.find("<tool_file name=\"");
        text.replace(at, text.find("/>", at) + 2 - at, std::string("<tool_file name=\"") + c.file + "\"/>");
        text.replace(text.find("name=\"Fraiseuse\""), 16, "name=\"Atelier 2\"");
        WriteBytes(data + "/conf/machines.mch", text);
        // A French numeric locale before the run, when the system has one.
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
        UiTestPushDialogStep([](CDialog& dlg) { dlg.EndDialog(IDOK); });
        Command(30002);
        EXPECT_EQ(d->m_Machine.name, "Atelier 2");
        EXPECT_EQ(std::string(d->m_ToolFile.GetString()), c.expected);
        EXPECT_EQ(std::string(CToolListPage::GetToolFilePath().GetString()), c.expected);
        char printed[16];
        // printf follows LC_NUMERIC: with the French locale 1.5 would print as "1,5". Getting
        // "1.5" shows that the numeric locale is "C" again after the command. On a system without
        // that locale, setlocale returns null and changes nothing.
        std::snprintf(printed, sizeof printed, "%g", 1.5);
        EXPECT_STREQ(printed, "1.5");
    }
    // Cancel: nothing copied, the locale "C" all the same.
    WriteBytes(data + "/conf/machines.mch", mch);
    std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    UiTestPushDialogStep([](CDialog& dlg) { dlg.EndDialog(IDCANCEL); });
    Command(30002);
    EXPECT_EQ(d->m_Machine.name, "Atelier 2");
    // With a null second argument setlocale only reports the current locale.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

// ---------------------------------------------------------------------------------------------
// Machining order

// A change of machine puts the machinings on the new machine's tools: a tool that the machine
// holds in another pocket (the same cutter, long enough) is taken from its file, its pocket
// and conditions with it; a tool it holds nowhere, or only shorter, is named in the message.
TEST_F(MachiningTest, AChangeOfMachinePutsTheMachiningsOnItsToolsAndNamesTheOthers)
{
    auto tool = [](int family, int type, double d, double length, double cut, const char* pocket, const char* text) {
        auto* t = new CTool;
        t->Family = family;
        t->type = type;
        t->diameter.SetValue(d);
        t->length.SetValue(length);
        t->cut_length.SetValue(cut);
        t->poc_num.SetText(pocket);
        t->description = text;
        return t;
    };
    // The router's tool file: a D6 flat mill in pocket 3, a short D12 one, a D8 drill.
    const std::string file = data + "/conf/outils_routeur.tls";
    {
        // The router's tools are written through the database page, with the path set before Save.
        // DeleteAll empties the page before and after, so that the command finds these tools by
        // reading the file and not in a list left over from here.
        CToolListPage db(CToolListPage::IDD_DATABASE);
        CToolListPage::SetToolFilePath(file.c_str());
        db.DeleteAll();
        std::unique_ptr<CTool> a(tool(TOOL_FAMILY_MILL, 1, 6, 50, 18, "3", "Fraise 2T D6"));
        a->cut_conditions.spindle.SetValue(24000);
        std::unique_ptr<CTool> b(tool(TOOL_FAMILY_MILL, 1, 12, 30, 10, "6", "Fraise 2T D12 courte"));
        std::unique_ptr<CTool> c(tool(TOOL_FAMILY_DRILL, 1, 8, 60, 48, "16", "Meche D8"));
        db.Add(a.get());
        db.Add(b.get());
        db.Add(c.get());
        ASSERT_TRUE(db.Save());
        db.DeleteAll();
    }
    std::string text = ReadBytes(data + "/conf/machines.mch");
    const size_t at = text.find("<tool_file name=\"");
    text.replace(at, text.find("/>", at) + 2 - at, "<tool_file name=\"outils_routeur.tls\"/>");
    text.replace(text.find("name=\"Fraiseuse\""), 16, "name=\"Routeur\"");
    WriteBytes(data + "/conf/machines.mch", text);
    // Three machinings on the mill's tools.
    TestOp* pocket = Machining(1, 1, tool(TOOL_FAMILY_MILL, 1, 6, 40, 15, "5", "Fraise carbure 3 dents D6"));
    TestOp* drill = Machining(2, 1, tool(TOOL_FAMILY_DRILL, 1, 6, 60, 46, "36", "Foret HSS-Co D6"));
    TestOp* contour = Machining(3, 1, tool(TOOL_FAMILY_MILL, 1, 12, 48, 30, "8", "Fraise carbure 4 dents D12"));
    // Brings the document's tool table in line with the tools just given, since Machining puts
    // them in the operations directly.
    d->UpdateToolLinks(nullptr);
    UiTestPushDialogStep([](CDialog& dlg) { dlg.EndDialog(IDOK); });
    Command(30002);
    ASSERT_EQ(d->m_Machine.name, "Routeur");
    // The D6 mill is now the router's, its pocket and conditions with it.
    EXPECT_EQ(pocket->defUsi->tool->poc_num.GetText(), CString("3"));
    EXPECT_EQ(pocket->defUsi->tool->description, CString("Fraise 2T D6"));
    EXPECT_DOUBLE_EQ(pocket->defUsi->tool->cut_conditions.spindle.GetValue(), 24000);
    // The others stay as they were; the message names them and the replacement.
    EXPECT_EQ(drill->defUsi->tool->poc_num.GetText(), CString("36"));
    EXPECT_EQ(contour->defUsi->tool->poc_num.GetText(), CString("8"));
    // The boxes are counted from the start of the test, so this is the first one and the second
    // run is read at index 1.
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    const std::string said = UiTestMessageBoxTexts()[0].GetString();
    EXPECT_NE(said.find("Routeur"), std::string::npos) << said;
    // A replaced tool is written with its old pocket and name, an arrow, then the new ones. A tool
    // without replacement ends its line right after its name; the "\n" in the two texts below
    // checks that no arrow follows.
    EXPECT_NE(said.find(" T5 Fraise carbure 3 dents D6 -> T3 Fraise 2T D6\n"), std::string::npos) << said;
    EXPECT_NE(said.find(" T36 Foret HSS-Co D6\n"), std::string::npos) << said;
    EXPECT_NE(said.find(" T8 Fraise carbure 4 dents D12\n"), std::string::npos) << said;
    // The document's tool table holds the tools now in use.
    bool routerTool = false;
    for (int i = 0; i < d->m_DocTools->GetCount(); ++i)
        routerTool = routerTool || d->m_DocTools->GetTool(i)->poc_num.GetText() == "3";
    EXPECT_TRUE(routerTool);
    // The same machine again: every tool it has is in its pocket, nothing more to say.
    UiTestPushDialogStep([](CDialog& dlg) { dlg.EndDialog(IDOK); });
    Command(30002);
    // A second box still appears because T36 and T8 are still not available on this machine. It no
    // longer mentions T3, since the D6 mill was already exchanged in the first run.
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 2u);
    EXPECT_EQ(std::string(UiTestMessageBoxTexts()[1].GetString()).find("T3 Fraise"), std::string::npos);
}

TEST_F(MachiningTest, OrderedListsChangeNothingButOrderByShapeAlwaysRecomputes)
{
    CTool* small = MakeTool(TOOL_FAMILY_MILL, 0, 3);
    CTool* big = MakeTool(TOOL_FAMILY_MILL, 0, 6);
    Machining(1, 1, small);
    Machining(2, 1, big);
    for (UINT id : {30707u, 30046u, 30812u}) {
        SCOPED_TRACE(id);
        d->SetModifiedFlag(FALSE);
        // The step is queued for all three commands, but only 30812 needs it: other tests here run
        // 30707 and 30046 with no dialog step. The steps are identical, so it does not matter
        // which of them is taken.
        UiTestPushDialogStep([](CDialog& dlg) {
            auto& c = static_cast<CSortCriteria&>(dlg);
            c.m_Criteria[0] = CSortCriteria::SORT_TOOL_DIAMETERS;
            c.m_Directions[0] = 0;
            dlg.EndDialog(IDOK);
        });
        Command(id);
        EXPECT_FALSE(d->IsModified());
    }
    // Here the order is just as right as before, yet the document is marked: this command does not
    // compare first.
    Command(30044);
    EXPECT_TRUE(d->IsModified());
}

TEST_F(MachiningTest, OrderByToolKeepsAShapesIndependentMachiningsInTheirOrder)
{
    // One shape: its second machining has the smaller tool, yet stays second.
    TestOp* first = Machining(1, 1, MakeTool(TOOL_FAMILY_MILL, 0, 10));
    TestOp* second = Machining(1, 2, MakeTool(TOOL_FAMILY_MILL, 0, 2));
    // Another shape's turning tool of nose radius 2 (diameter 4) after a cutter of 3.
    TestOp* turning = Machining(2, 1, MakeTool(TOOL_FAMILY_TURN, 0, 2));
    TestOp* cutter = Machining(3, 1, MakeTool(TOOL_FAMILY_MILL, 0, 3));
    Command(30707);
    const auto order = List(d->m_SortedUsinages);
    // Turns a machining into its position in the order, so each check compares two positions and
    // does not depend on where the other shapes fall.
    auto at = [&](COneUsinage* op) { return std::find(order.begin(), order.end(), op) - order.begin(); };
    EXPECT_LT(at(first), at(second));
    EXPECT_LT(at(cutter), at(turning));
    EXPECT_TRUE(d->IsModified());
}

TEST_F(MachiningTest, PocketNumbersSortAsTexts)
{
    TestOp* nine = Machining(1, 1, MakeTool(TOOL_FAMILY_MILL, 0, 6, "9"));
    TestOp* ten = Machining(2, 1, MakeTool(TOOL_FAMILY_MILL, 0, 6, "10"));
    Command(30707);
    // Everything but the pocket is equal. As texts "10" comes before "9", because the first
    // characters decide; as numbers the order would be the reverse.
    EXPECT_EQ(List(d->m_SortedUsinages), (std::vector<COneUsinage*>{ten, nine}));
}

TEST_F(MachiningTest, MultiCriteriaSkipsAucunAndAppliesTheCriteriaAfterIt)
{
    TestOp* big = Machining(1, 1, MakeTool(TOOL_FAMILY_MILL, 0, 8));
    TestOp* small = Machining(2, 1, MakeTool(TOOL_FAMILY_MILL, 0, 4));
    // "Posages" (both on the default frame: equal), "Aucun", then the diameters descending,
    // then ascending.
    for (int direction : {1, 0}) {
        UiTestPushDialogStep([direction](CDialog& dlg) {
            auto& c = static_cast<CSortCriteria&>(dlg);
            // The first criterion finds both machinings equal and the second is "none", so the
            // third has to decide. If the sort stopped at the first "none", neither direction
            // could change the order.
            c.m_Criteria[0] = CSortCriteria::SORT_ORIGINS;
            c.m_Criteria[1] = CSortCriteria::SORT_NONE;
            c.m_Criteria[2] = CSortCriteria::SORT_TOOL_DIAMETERS;
            c.m_Criteria[3] = c.m_Criteria[4] = CSortCriteria::SORT_NONE;
            c.m_Directions[0] = 0;
            c.m_Directions[2] = direction;
            dlg.EndDialog(IDOK);
        });
        Command(30812);
        // Direction 1 is descending, so the 8 comes before the 4; direction 0 gives the 4 first.
        // The second turn therefore really has to move the machinings.
        const std::vector<COneUsinage*> expected = direction == 1 ? std::vector<COneUsinage*>{big, small}
                                                                  : std::vector<COneUsinage*>{small, big};
        EXPECT_EQ(List(d->m_SortedUsinages), expected);
    }
    // The dialog offers the last choices.
    int offered = -1;
    // Cancelled on purpose: the step only reads what the dialog shows on opening, which must be
    // the choice confirmed in the runs before.
    UiTestPushDialogStep([&](CDialog& dlg) {
        offered = static_cast<CSortCriteria&>(dlg).m_Criteria[2];
        dlg.EndDialog(IDCANCEL);
    });
    Command(30812);
    EXPECT_EQ(offered, CSortCriteria::SORT_TOOL_DIAMETERS);
}

TEST_F(MachiningTest, OrderByTypeFollowsKindsWithinTheShapesOrder)
{
    TestOp* b = Machining(1, 1);
    // The machining created first gets the higher kind, so order of creation and order by kind
    // disagree and only a real sort by kind gives {a, b}.
    b->kind = 3;
    TestOp* a = Machining(2, 1);
    a->kind = 1;
    Command(30046);
    EXPECT_EQ(List(d->m_SortedUsinages), (std::vector<COneUsinage*>{a, b}));
}

// ---------------------------------------------------------------------------------------------
// Simulation

class SimulationTest : public MachiningTest {
protected:
    // A machining of the given records, simulated (the bar shown, nothing played yet).
    TestOp* Simulate(std::initializer_list<CGraphicElem*> records)
    {
        TestOp* op = Machining(1, 1);
        // The records go into the path before BeginSimulation, which starts from the operation as
        // it stands. Tests that need another state change S() afterwards.
        for (CGraphicElem* e : records)
            op->path->AddTail(e);
        d->BeginSimulation(op, false);
        return op;
    }
    // Returns the document's own state by reference, not a copy. Some tests write to it to place
    // the playback at a chosen record without playing up to it.
    CSimulationState& S() { return d->m_Sim; }
    CVector Tool() { return S().toolPos; }
    // A work plane that the path's records name: it outlives the document (TearDown).
    std::unique_ptr<CReferentiel> plane;
    std::string Pane()
    {
        // The pane's text is in the Windows 1252 code page; it is converted so that it can be
        // compared with the UTF-8 literals of the tests.
        CStatusBar_NC& bar = frame->GetStatusBarNC();
        return Cp1252ToUtf8(bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_XYZ)).GetString());
    }
};

TEST_F(SimulationTest, TheToolAdvancesBySpeedAndStopsAtEachEndOfARecord)
{
    TestOp* op = Simulate({Seg(0, 0, 25, 0), Seg(25, 0, 25, 25), Seg(25, 25, 0, 25)});
    ASSERT_TRUE(frame->IsSimulationMode());
    // Play starts the timer, but the test advances by calling SimulationTick itself, so the
    // positions do not depend on elapsed time.
    Command(ID_SIM_PLAY);
    EXPECT_TRUE(frame->IsSimulationTimerRunning());
    EXPECT_TRUE(frame->IsSimButtonPressed(ID_SIM_PLAY));
    // The speed is 10 per tick and the record is 25 long, so the third tick stops at 25 instead of
    // reaching 30. The 5 left over are lost, not carried on: the fourth tick starts the next
    // record and goes a full 10 along it, to Y = 10.
    const double expected[] = {10, 20, 25};
    for (double x : expected) {
        frame->SimulationTick();
        EXPECT_NEAR(Tool().x, x, 1e-9);
        EXPECT_NEAR(Tool().y, 0, 1e-9);
        // The record being played already counts as shown, hence 1 from the first tick on and 2 as
        // soon as the second record is entered.
        EXPECT_EQ(op->shownCount, 1u);
    }
    frame->SimulationTick();
    EXPECT_EQ(op->shownCount, 2u);
    EXPECT_NEAR(Tool().x, 25, 1e-9);
    EXPECT_NEAR(Tool().y, 10, 1e-9);
    // The status bar: the position from the program origin, "F:MAX" for a rapid.
    EXPECT_EQ(Pane().substr(0, 36), "X:+0025.000 Y:+0010.000 Z:+0000.000 ");
    EXPECT_NE(Pane().find("F:MAX"), std::string::npos);
}

// A segment that runs a tick of its own while the playback copies it (a tick inside a tick).
struct ReentrantSegment : CSegment_type {
    std::function<void()> inside;
    CGeometrie* Duplicate() override
    {
        // The hook is empty until the test fills it, so the first ticks copy the segment normally.
        // It runs before the copy, while the outer tick is still at work.
        if (inside)
            inside();
        return CSegment_type::Duplicate();
    }
};

TEST_F(SimulationTest, ATickInsideATickDoesNothingAndTheTipIsTheToolsDescription)
{
    auto* reentrant = new ReentrantSegment;
    reentrant->SetPoints(CVector(25, 0, 0), CVector(25, 25, 0));
    TestOp* op = Simulate({Seg(0, 0, 25, 0), reentrant, Seg(25, 25, 0, 25)});
    Command(ID_SIM_PLAY);
    for (int i = 0; i < 3; ++i)
        frame->SimulationTick();
    ASSERT_NEAR(Tool().x, 25, 1e-9);
    // The next tick takes the second record; the tick started inside it changes nothing.
    int inner = 0;
    CVector during;
    reentrant->inside = [&] {
        // Keeps the hook from starting a further tick if the segment is copied again. The count of
        // 1 below then shows that the segment was copied once in all, so the inner tick did not
        // copy it.
        if (inner++)
            return;
        frame->SimulationTick();
        // Read right after the inner tick: the tool is still at (25, 0), where the third tick left
        // it. The outer tick then makes its own step of 10 and no more.
        during = Tool();
    };
    frame->SimulationTick();
    EXPECT_EQ(inner, 1);
    EXPECT_NEAR(during.x, 25, 1e-9);
    EXPECT_NEAR(during.y, 0, 1e-9);
    EXPECT_EQ(op->shownCount, 2u);
    EXPECT_NEAR(Tool().y, 10, 1e-9);
    // The tool's description is the position pane's tooltip.
    CStatusBar_NC& bar = frame->GetStatusBarNC();
    const CString tip = bar.GetTipText(bar.CommandToIndex(ID_INDICATOR_XYZ));
    EXPECT_EQ(tip, Tool_Description(d->simTool));
    EXPECT_FALSE(tip.IsEmpty());
}

TEST_F(SimulationTest, ShortRecordsPassInOneTickAndTheNextStartsOneStepIn)
{
    // The lengths are 2, 0, 3, 50 and 5. A single tick passes the first three and enters the
    // fourth, so four records count as shown. The 5 already travelled are not taken off the step:
    // the tool goes from X = 5 to X = 15.
    TestOp* op = Simulate({Seg(0, 0, 2, 0), new CSegment_type, Seg(2, 0, 5, 0), Seg(5, 0, 55, 0), Seg(55, 0, 55, 5)});
    // Gives the empty segment both its ends at (2, 0), where the first record stops, so that it
    // has zero length but still lies on the path.
    static_cast<CSegment_type*>(op->path->GetAt(op->path->FindIndex(1)))->SetPoints(CVector(2, 0, 0), CVector(2, 0, 0));
    Command(ID_SIM_PLAY);
    frame->SimulationTick();
    EXPECT_EQ(op->shownCount, 4u);   // the two short ones and the zero-length one passed
    EXPECT_NEAR(Tool().x, 15, 1e-9); // one full step (10) into the long record
}

TEST_F(SimulationTest, InfiniteAndZeroSpeeds)
{
    Simulate({Seg(0, 0, 30, 0), Seg(30, 0, 30, 30), Seg(30, 30, 0, 30), Seg(0, 30, 0, 0)});
    // End of element forward: one tick at infinite speed, the record whole.
    Command(ID_SIM_END_OF_ELEMENT);
    EXPECT_NEAR(Tool().x, 30, 1e-9);
    EXPECT_NEAR(Tool().y, 0, 1e-9);
    // The infinite speed holds for that one tick only; the normal speed is back afterwards.
    EXPECT_EQ(S().speed, 10.0);
    Command(ID_SIM_END_OF_ELEMENT);
    EXPECT_NEAR(Tool().y, 30, 1e-9);
    // Backward at infinite speed: the tool stands at the end of the record just taken.
    Command(ID_SIM_END_OF_ELEMENT_BACK);
    EXPECT_DOUBLE_EQ(S().dir, -1.0);
    EXPECT_NEAR(Tool().x, 30, 1e-9);
    EXPECT_NEAR(Tool().y, 0, 1e-9);
}

TEST_F(SimulationTest, AtSpeedZeroTheToolStaysAtTheRecordsStart)
{
    Simulate({Seg(5, 5, 30, 5), Seg(30, 5, 30, 30), Seg(30, 30, 0, 30)});
    // The bar's slider at 0.
    CFlatToolBarSlider* bar = frame->GetSimulationBar();
    bar->slider.SetPos(0);
    // Moving a slider from code sends no notification, so the scroll message that a user's drag
    // would produce is sent by hand; it is what carries the new position to the speed.
    bar->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(bar->slider.m_hWnd));
    EXPECT_EQ(S().speed, 0.0);
    Command(ID_SIM_PLAY);
    for (int i = 0; i < 3; ++i) {
        frame->SimulationTick();
        EXPECT_NEAR(Tool().x, 5, 1e-9);
        EXPECT_NEAR(Tool().y, 5, 1e-9);
    }
    // A speed of zero is not an end: the timer goes on, ready for the slider to be moved again.
    EXPECT_TRUE(frame->IsSimulationTimerRunning());
}

TEST_F(SimulationTest, TechnologyRecordsInPlayback)
{
    CTool* t0 = MakeTool(TOOL_FAMILY_MILL, 0, 6);
    CTool* t1 = MakeTool(TOOL_FAMILY_MILL, 0, 8);
    // SetUp emptied the list, so these two tools get the indices 0 and 1 that the tool change
    // record refers to.
    Tool_DocumentList().AddTail(t0);
    Tool_DocumentList().AddTail(t1);
    plane = std::make_unique<CReferentiel>();
    auto* change = new CTech_infos_type(14, 0, 0, 1, 0);   // from tool 0 to tool 1
    auto* frameRecord = new CTech_infos_type(28, plane.get());
    auto* feed = new CTech_infos_type(0, 250);
    // The tick passes all four technology records before it moves along the segment, including the
    // one of code 99, which must not stop it. The tool, the frame and the feed are then all in
    // force after a single tick.
    Simulate({new CTech_infos_type(99, 5), change, frameRecord, feed, Seg(0, 0, 40, 0), Seg(40, 0, 40, 40)});
    Command(ID_SIM_PLAY);
    frame->SimulationTick();
    EXPECT_EQ(d->simTool, t1);
    EXPECT_EQ(d->GetCurrentRef(), plane.get());
    EXPECT_DOUBLE_EQ(S().feed, 250);
    // Backward over the tool change: the tool before it; with -1 before, the one after.
    S().dir = -1;
    S().t = 2;
    S().next = S().path.FindIndex(1);
    frame->SimulationTick();
    EXPECT_EQ(d->simTool, t0);
    // With no tool known before the change there is nothing to go back to, so the tool after it,
    // t1, is expected.
    change->SetPosition(-1, 1, 0);
    S().dir = -1;
    S().t = 2;
    S().next = S().path.FindIndex(1);
    frame->SimulationTick();
    EXPECT_EQ(d->simTool, t1);
    d->SetCurrentRef(nullptr);
}

TEST_F(SimulationTest, ARotaryRecordTurnsTheView)
{
    // A table axis about Z, free sense, 0..300 degrees; the record turns it from 10 to 100.
    d->m_Axes.axe[0] = 1;
    d->m_Axes.dz[0] = 1;
    d->m_Axes.sens_rotation[0] = 0;
    d->m_Axes.limit_moins[0] = 0;
    d->m_Axes.limit_plus[0] = 300;
    const double deg = M_PI / 180;
    CGraphic* view = frame->GetGraphic();
    ASSERT_NE(view, nullptr);
    // The record's angles are in radians, hence the factor deg, while the limits of the axis above
    // are in degrees.
    Simulate({new CTech_infos_type(26, 10 * deg, 0, 100 * deg, 0), Seg(0, 0, 40, 0), Seg(40, 0, 40, 40)});
    // Starts from a default matrix, so that what the view holds after the tick is the effect of
    // the rotary record alone.
    view->GetViewMatrix() = CMatrix44();
    Command(ID_SIM_PLAY);
    frame->SimulationTick();
    CMatrix44 expected;
    // The view turns by the difference, 100 - 10 = 90 degrees, and not to the final angle of 100.
    d->RotaryAxesMatrix(expected, 90 * deg, 0);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(view->GetViewMatrix().m[k], expected.m[k], 1e-9) << k;
    EXPECT_EQ(view->GetRotaryFrames(), 30);
}

TEST_F(SimulationTest, TurningToolNoseOffsetsByOrientation)
{
    CTool* t = MakeTool(TOOL_FAMILY_TURN, 0, 0.8);
    // The 0.8 stored in the diameter field is used whole as the nose radius: the offsets are 0.8,
    // not 0.4.
    const double r = 0.8;
    // Indexed by orient_type. The offset goes round the nose in eight steps, corners and sides in
    // turn, in X and Z only; Y stays 0.
    const CVector expected[8] = {{-r, 0, -r}, {-r, 0, 0}, {-r, 0, r}, {0, 0, r},
                                 {r, 0, r},   {r, 0, 0},  {r, 0, -r}, {0, 0, -r}};
    for (int o = 0; o < 8; ++o) {
        t->orient_type = o;
        EXPECT_LT(Simulation_NoseOffset(t).Dist(expected[o]), 1e-12) << o;
    }
    // An orientation outside 0..7 gives no offset, and neither does a milling tool, even with an
    // orientation that is valid for turning.
    t->orient_type = 8;
    EXPECT_LT(Simulation_NoseOffset(t).Length(), 1e-12);
    t->Family = TOOL_FAMILY_MILL;
    t->orient_type = 0;
    EXPECT_LT(Simulation_NoseOffset(t).Length(), 1e-12);
    // This tool was never given to an operation or to a list, so the test deletes it itself.
    delete t;
}

TEST_F(SimulationTest, PlayOnceFinishedOnlyReleasesTheButtons)
{
    TestOp* op = Simulate({Seg(0, 0, 10, 0), Seg(10, 0, 10, 10)});
    // Puts the state by hand where nothing is left to play. Play must then start no timer, and its
    // button must not stay pressed.
    op->shownCount = 1;
    S().t = 2;
    Command(ID_SIM_PLAY);
    EXPECT_FALSE(frame->IsSimulationTimerRunning());
    EXPECT_FALSE(frame->IsSimButtonPressed(ID_SIM_PLAY));
}

TEST_F(SimulationTest, StopDuringPlaybackEndsTheOperationFirst)
{
    TestOp* op = Simulate({Seg(0, 0, 50, 0), Seg(50, 0, 50, 50), Seg(50, 50, 0, 50)});
    // The state to give back at the end is kept in the simulation's own data, so it is read before
    // the stop.
    const signed char saved = S().savedState;
    Command(ID_SIM_PLAY);
    frame->SimulationTick();
    ASSERT_NE(op->simulation, nullptr);
    Command(ID_SIM_STOP);
    EXPECT_FALSE(frame->IsSimulationTimerRunning());
    // Only 10 of the 150 had been played. The stop takes the rest in one go: all three records
    // count as shown and the tool stands at (0, 50). S() can still be read because it belongs to
    // the document.
    EXPECT_NEAR(Tool().x, 0, 1e-9);   // the end of the path
    EXPECT_NEAR(Tool().y, 50, 1e-9);
    EXPECT_EQ(op->shownCount, 3u);
    EXPECT_EQ(op->simulation, nullptr);
    EXPECT_EQ(op->state, saved);
    EXPECT_EQ(d->m_SimulatedUsinage, nullptr);
    EXPECT_FALSE(frame->IsSimulationMode());
}

// What changes the operations or the tools while a simulation plays: the simulation ends
// first, or keeps a tool of the document's table; nothing is left pointing at what went
// ("Supprimer" from the tree's keys crashed the program in the next repaint).
TEST_F(SimulationTest, ChangesDuringPlaybackEndTheSimulationOrKeepItsToolValid)
{
    // Starts a playback whose spindle tool is the document table's own entry, and not the
    // operation's copy, because the table is what the changes below rebuild. Each call adds
    // another machining to the same document.
    auto play = [&] {
        TestOp* op = Simulate({Seg(0, 0, 50, 0), Seg(50, 0, 50, 50), Seg(50, 50, 0, 50)});
        op->defUsi->tool->diameter.SetValue(6);
        op->defUsi->tool_index = d->m_DocTools->FindOrAdd(op->defUsi->tool);
        d->simTool = d->m_DocTools->GetTool(op->defUsi->tool_index);
        Command(ID_SIM_PLAY);
        frame->SimulationTick();
        return op;
    };
    // Compares addresses only and never reads through t, so it may be asked about a pointer whose
    // tool is gone.
    auto inTable = [&](const CTool* t) {
        for (int i = 0; i < d->m_DocTools->GetCount(); ++i)
            if (d->m_DocTools->GetTool(i) == t)
                return true;
        return false;
    };
    // The tool table rebuilt: the tool in the spindle is the table's equal one.
    {
        TestOp* op = play();
        d->UpdateToolLinks(nullptr);
        ASSERT_NE(d->simTool, nullptr);
        EXPECT_TRUE(inTable(d->simTool));
        EXPECT_DOUBLE_EQ(d->simTool->diameter.GetValue(), 6);
        EXPECT_EQ(d->m_SimulatedUsinage, op);
        // A repaint draws from the state of the simulation, so it would use any pointer left
        // behind by the change.
        frame->GetGraphic()->RedrawNow();
        Command(ID_SIM_STOP);
    }
    // The paths computed again: their openings are new, the simulation has ended.
    {
        TestOp* op = play();
        // Has to be read before the paths are computed again, since that ends the simulation.
        const signed char saved = S().savedState;
        d->RecomputeToolpaths();
        EXPECT_EQ(d->m_SimulatedUsinage, nullptr);
        EXPECT_FALSE(frame->IsSimulationMode());
        EXPECT_FALSE(d->footprints);
        EXPECT_EQ(op->state, saved);
    }
    // "Supprimer" on the machining being played: the simulation ends, the machining stays
    // disabled (the end of the simulation does not give it its old state back).
    {
        TestOp* op = play();
        CUsinages_View* side = frame->GetSideView();
        ASSERT_NE(side, nullptr);
        CTreeCtrlKALDO& tree = side->GetActiveTree();
        const HTREEITEM item = tree.FindItemByData(reinterpret_cast<DWORD_PTR>(op));
        ASSERT_NE(item, nullptr);
        tree.SelectItemExclusive(item);
        // Sent to the side view, which acts on its tree's selection, and not to the frame; this is
        // why the machining is selected first.
        side->OnCommand(30033, 0);
        EXPECT_EQ(d->m_SimulatedUsinage, nullptr);
        EXPECT_EQ(op->GetState(), USI_STATE_DISABLED);
        EXPECT_TRUE(d->simTool == nullptr || inTable(d->simTool));
        frame->GetGraphic()->RedrawNow();
    }
}

TEST_F(SimulationTest, PauseBackAndRestart)
{
    TestOp* op = Simulate({Seg(0, 0, 50, 0), Seg(50, 0, 50, 50), Seg(50, 50, 0, 50)});
    Command(ID_SIM_PLAY);
    frame->SimulationTick();
    Command(ID_SIM_PAUSE);
    EXPECT_FALSE(frame->IsSimulationTimerRunning());
    EXPECT_TRUE(frame->IsSimButtonPressed(ID_SIM_PAUSE));
    EXPECT_FALSE(frame->IsSimButtonPressed(ID_SIM_PLAY));
    // Resumed backward: Back pressed, the tool goes back along the record.
    Command(ID_SIM_BACK);
    EXPECT_TRUE(frame->IsSimulationTimerRunning());
    EXPECT_TRUE(frame->IsSimButtonPressed(ID_SIM_BACK));
    EXPECT_DOUBLE_EQ(S().dir, -1.0);
    // Restart keeps the full-tool choice and begins again.
    Command(ID_SIM_FULL_TOOL);
    Command(ID_SIM_RESTART);
    EXPECT_FALSE(frame->IsSimulationTimerRunning());
    // Restart returns to the state before Play: no record shown, the next one at the head of the
    // path, the timer stopped and the four buttons released. Only the full-tool choice survives,
    // in the state and in the operation alike.
    EXPECT_EQ(op->shownCount, 0u);
    EXPECT_EQ(S().next, S().path.GetHeadPosition());
    EXPECT_EQ(S().fullTool, 1);
    EXPECT_EQ(op->solidTool, 1);
    for (UINT id : {ID_SIM_PLAY, ID_SIM_PAUSE, ID_SIM_BACK, ID_SIM_RESTART})
        EXPECT_FALSE(frame->IsSimButtonPressed(id));
}

TEST_F(SimulationTest, NextAndPreviousFollowTheMachiningOrder)
{
    TestOp* first = Simulate({Seg(0, 0, 10, 0), Seg(10, 0, 10, 10)});
    TestOp* second = Machining(2, 1);
    second->path->AddTail(Seg(20, 0, 30, 0));
    Command(ID_SIM_FULL_TOOL);
    EXPECT_EQ(first->solidTool, 1);
    Command(ID_SIM_NEXT);
    EXPECT_EQ(d->m_SimulatedUsinage, second);
    // The full-tool choice goes along to the next operation, but not to the previous one: after
    // the Previous command below it is 0 again.
    EXPECT_EQ(S().fullTool, 1);
    EXPECT_EQ(second->solidTool, 1);
    EXPECT_TRUE(frame->IsSimulationMode());
    Command(ID_SIM_PREVIOUS);
    EXPECT_EQ(d->m_SimulatedUsinage, first);
    EXPECT_EQ(S().fullTool, 0);
}

// ---------------------------------------------------------------------------------------------
// Post-processing, updates and links

int g_loads = 0;
// Called at each attempt to load a library. The observer is given as a plain function pointer, so
// the count has to be kept in a global, and each run zeroes it first.
void CountLoad(LPCTSTR) { ++g_loads; }

TEST_F(MachiningTest, PostProcessRunsThePostProcessorOnce)
{
    // The machine's post-processor is missing: one attempt to load it, then the file dialog
    // that would choose another, answered by cancel.
    d->m_Meca.postprocessor = (data + "/pps/missing.dll").c_str();
    SetLoadLibraryObserver(&CountLoad);
    for (UINT id : {29042u, 30700u}) {
        g_loads = 0;
        // Queued before the command because the file dialog opens inside it. FALSE stands for
        // cancel, after which no second load may be tried: the count must be exactly 1.
        UiTestPushFileDialogAnswer("", FALSE);
        Command(id);
        EXPECT_EQ(g_loads, 1) << id;
    }
    SetLoadLibraryObserver(nullptr);
}

// A machining whose kind does not suit the document's machine is refused (turning on a mill)
// or asked about (milling on a lathe) before the post-processor is loaded.
TEST_F(MachiningTest, PostProcessAsksWhetherTheMachiningsSuitTheMachine)
{
    d->m_Meca.postprocessor = (data + "/pps/missing.dll").c_str();
    d->m_Machine.name = "Fraiseuse";
    SetLoadLibraryObserver(&CountLoad);
    std::vector<std::string> shown;
    int answer = IDNO;
    // The handler refers to local variables of this test, so the previous one has to be put back
    // before the test returns. It records each text and gives the same answer to every box of a
    // run.
    auto previous = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        shown.push_back(Cp1252ToUtf8(r.text.str()));
        return answer;
    });
    auto* turning = Machining(1, 1);
    // The turning cycle is what makes this machining count as turning; the other one keeps the
    // cycle it was built with.
    turning->defUsi->SetCycle(new CCycles_tournage);
    auto* milling = Machining(2, 2);
    auto run = [&]() {
        shown.clear();
        g_loads = 0;
        UiTestPushFileDialogAnswer("", FALSE);
        Command(29042);
        return g_loads;
    };
    const struct {
        int machine;
        bool turningOn, millingOn;
        int answer;
        int loads;
        const char* said;
    } cases[] = {
        {1, true, false, IDNO, 0, "n'est pas un tour"},   // turning on a mill: refused
        {1, true, true, IDYES, 0, "n'est pas un tour"},   // whatever else the order holds
        {1, false, true, IDNO, 1, nullptr},               // milling on a mill
        {2, true, false, IDNO, 1, nullptr},               // turning on a lathe
        {2, true, true, IDNO, 0, "est un tour"},          // milling on a lathe, not gone on with
        {2, false, true, IDYES, 1, "est un tour"},        // ... gone on with
    };
    for (const auto& c : cases) {
        // Packs the case into one number for the failure message: machine 2 with both machinings
        // on reads 211.
        SCOPED_TRACE(c.machine * 100 + c.turningOn * 10 + c.millingOn);
        d->m_Meca.type = c.machine;
        // A disabled machining does not count in the check: with the turning one disabled, the
        // mill case goes on to the load without a question.
        turning->state = c.turningOn ? USI_STATE_NORMAL : USI_STATE_DISABLED;
        milling->state = c.millingOn ? USI_STATE_NORMAL : USI_STATE_DISABLED;
        answer = c.answer;
        // In the second row the answer is IDYES and the load count still 0: turning on a mill is a
        // refusal, not a question. Milling on a lathe is a question, where IDNO gives 0 loads and
        // IDYES gives 1.
        EXPECT_EQ(run(), c.loads);
        if (c.said) {
            ASSERT_FALSE(shown.empty());
            EXPECT_NE(shown[0].find(c.said), std::string::npos) << shown[0];
            EXPECT_NE(shown[0].find("Fraiseuse"), std::string::npos) << shown[0];
        } else {
            // Only the missing post-processor's own message, if any.
            for (const std::string& m : shown)
                EXPECT_EQ(m.find("tour"), std::string::npos) << m;
        }
    }
    SetMessageBoxHandler(previous);
    SetLoadLibraryObserver(nullptr);
}

class LinkTest : public MachiningTest {
protected:
    // The base fixture comes first because the program folder is built from its home folder.
    void SetUp() override
    {
        MachiningTest::SetUp();
        MivoSettings().programFolder = (home->path() + "/install").c_str();
        MivoSettings().version = 11.0f;
        MivoSettings().buildTag = "BC:231116";
        MivoSettings().contactAddress = "contact@atelier.example";
    }
    // The shell opener of the desktop replaced by one that writes its arguments.
    std::string Opened(UINT id)
    {
        // A small script named xdg-open is put at the front of PATH, so the command starts it in
        // place of the desktop's opener. It writes one argument per line to a ".part" file and
        // then renames it, so the output file appears only when it is complete.
        const std::string bin = home->path() + "/bin", out = home->path() + "/opened.txt";
        fs::create_directories(bin);
        std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << out << ".part\"\nmv \"" << out
                                         << ".part\" \"" << out << "\"\n";
        fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
        const std::string path = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", (bin + ":" + path).c_str(), 1);
        // A result left by an earlier call would otherwise end the wait at once and be taken for
        // the new one.
        fs::remove(out);
        Command(id);
        // The opener is another process, so its output is waited for: at most 200 times 20 ms,
        // that is 4 seconds.
        for (int i = 0; i < 200 && !fs::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        setenv("PATH", path.c_str(), 1);
        std::string text = ReadBytes(out);
        // Takes off the newline that the script adds after the last argument, so a link can be
        // compared as it stands.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    static std::string UpdateReply(const std::string& version)
    {
        return "define CONSTANT \"%version%\" \"" + version + "\";\n";
    }
    // The commands leave here the program and arguments to start at exit, and the tests read them
    // back. The object is a member, so it exists before SetUp runs and until after TearDown.
    CKaldoApp app;
};

TEST_F(LinkTest, UpdateAndRestoreStoreTheProgramStartedAtExit)
{
    // "Mettre à jour": version 0.0 whatever the running one.
    Command(30823);
    EXPECT_EQ(app.m_strExitProgram, (home->path() + "/install/updater").c_str());
    EXPECT_EQ(app.m_strExitArguments, "-cvers=0.0.000000");
    // The restore command asks first; Cancel stores nothing, OK the restore program.
    app.m_strExitProgram.Empty();
    Boxes boxes;
    boxes.answers = {IDCANCEL, IDOK};
    Command(30746);
    EXPECT_TRUE(app.m_strExitProgram.IsEmpty());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("ATTENTION: Vous souhaitez récupérer une version précédente de Mivo.\n", 0), 0u);
    // A value left from before: the restore program takes no arguments, so OK has to clear the
    // field and not just leave it alone.
    app.m_strExitArguments = "x";
    Command(30746);
    EXPECT_EQ(app.m_strExitProgram, (home->path() + "/install/restore_backup").c_str());
    EXPECT_EQ(app.m_strExitArguments, "");
}

TEST_F(LinkTest, ImmediateCheckPostsOnlyWithTheOption)
{
    LocalHttpServer server([](const std::string&) -> std::optional<std::string> {
        return LocalHttpServer::Ok(UpdateReply("12.0.010117"));
    });
    MivoSettings().siteAddress = server.Base().c_str();
    // The update command is the application's; here it only counts the posts.
    int checks = 0;
    // The handler holds a reference to the local counter, so it is unregistered before the test
    // ends.
    FrameCommands_Register(30747, 30747, [&](UINT) { ++checks; });
    for (bool option : {false, true}) {
        SCOPED_TRACE(option);
        MivoSettings().checkForUpdates = option;
        checks = 0;
        Command(30748);
        // The command only posts the check; without this call the count would be 0 in both turns.
        UiTestProcessEvents();
        EXPECT_EQ(checks, option ? 1 : 0);
    }
    FrameCommands_Unregister(30747, 30747);
}

TEST_F(LinkTest, LinksToTheMaker)
{
    MivoSettings().siteAddress = "https://www.atelier.example";
    fs::create_directories(home->path() + "/install/conf");
    // The licence command opens a file of the installation, so one is created first at the path
    // that is expected below.
    std::ofstream(home->path() + "/install/conf/contrat_licence_kaldo.htm") << "<html/>";
    EXPECT_EQ(Opened(29052), "mailto:contact@atelier.example");
    EXPECT_EQ(Opened(29054), "https://www.atelier.example");
    EXPECT_EQ(Opened(29057), home->path() + "/install/conf/contrat_licence_kaldo.htm");
    EXPECT_EQ(Opened(29053), "mailto:?subject=a propos de https://www.atelier.example &cc=contact@atelier.example"
                             "&body=https://www.atelier.example");
}

} // namespace
