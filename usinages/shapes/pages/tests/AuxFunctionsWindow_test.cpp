// The auxiliary-functions windows on the real main frame and document: command 30804 with the
// list dialog and its function pages driven by their controls, the group made in the machining
// order and the side panel's trees, the page's rows of each kind, "Pt Debut" with both windows
// hidden, the library file through the file dialogs, and a group edited from the side panel.
#include "../../../picking/tests/PickFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "controls/PropertyList.h"
#include "frame/FrameMenus.h"
#include "frame/GeomStarterHosts.h"
#include "frame/UsinagesView.h"
#include "frame/TreeCtrlKALDO.h"
#include "picking/PickPoint.h"
#include "geometry/Goto_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/FctAux.h"
#include "shapes/FonctionsAuxiliairesDlg.h"
#include "tools/FctAuxDefUsi.h"
#include "tools/Pocket_dialog.h"
#include "ui/ListCtrl.h"

namespace auxwindow_test {

using namespace pickfix;
using L = CFonctionsAuxiliairesDlg;
using P = CCycleFctAuxiliaire;

// Kept at namespace level because the folder source is set as a plain function pointer, which
// cannot carry the fixture with it.
std::string g_cycles;
CString CyclesFolder() { return g_cycles.c_str(); }

std::string S(const CString& s) { return std::string(s.GetString()); }

// A definition's "<machining_definition>" block as written.
std::string Block(CDefUsi* def)
{
    CMemFile mem;
    {
        // The inner scope ends the archive before the memory file is measured and read, as text
        // still in its buffer would be lacking from the block.
        CArchive ar(&mem, CArchive::store);
        def->Serialize(ar);
        ar.Close();
    }
    std::string out(static_cast<size_t>(mem.GetLength()), '\0');
    mem.Seek(0, CFile::begin);
    mem.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// Fixture for the dialogs as a user drives them. A modal dialog blocks its caller, so each test
// first queues steps, one for each dialog in the order they will open, and then sends the command.
// Checks inside a step run while its dialog is open; those after the command see the result in the
// document.
class AuxWindowTest : public PickViewTest {
protected:
    // The base set-up comes first because the frame and the home folder used here are made by it.
    // The two makers are what the command needs to build its dialog and its operations.
    void SetUp() override
    {
        PickViewTest::SetUp();
        frame->SetCommandCallback(nullptr);
        GeomDialogHosts().makeAuxDialog = &FctAux_MakeDialog;
        GeomDialogHosts().makeAuxOperation = &FctAux_MakeOperation;
        g_cycles = home->path() + "/cycles";
        std::filesystem::create_directories(g_cycles);
        CPocket_dialog::SetCyclesFolderSource(&CyclesFolder);
    }
    // The hooks are global and would reach the next test, so they are put back to null before the
    // base class takes down the frame and document.
    void TearDown() override
    {
        CPocket_dialog::SetCyclesFolderSource(nullptr);
        GeomDialogHosts().makeAuxDialog = nullptr;
        GeomDialogHosts().makeAuxOperation = nullptr;
        PickViewTest::TearDown();
    }
    static void Picture(CWnd& w, const char* name)
    {
        // The pictures of the documentation, when asked for (MIVO_DOC_IMAGES=folder).
        if (const char* folder = std::getenv("MIVO_DOC_IMAGES"))
            UiTestSaveWindowImage(&w, (std::string(folder) + "/" + name).c_str());
    }
    // What the view does when the user clicks a point: a record in the pick, then completion.
    void CompletePick(const CVector& at)
    {
        auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        ASSERT_NE(pick, nullptr);
        // The record takes only the coordinates, with no element behind it. The tool owns the
        // click from here on: CheckComplete sees the record and ends the pick.
        pick->GetPicked().AddTail(new ElPick(nullptr, nullptr, at.x, at.y, at.z));
        pick->CheckComplete();
        UiTestProcessEvents();
    }
    static CListCtrl* List(CDialog& dlg) { return static_cast<CListCtrl*>(dlg.GetDlgItem(L::IDC_LIST)); }
    static CPropertyList* Rows(CDialog& page) { return dynamic_cast<CPropertyList*>(page.GetDlgItem(P::IDC_ROWS)); }
    static CComboBox* Type(CDialog& page) { return static_cast<CComboBox*>(page.GetDlgItem(P::IDC_TYPE)); }
    static void ClickRow(CPropertyList& list, int row)
    {
        CRect r;
        list.GetItemRect(row, &r);
        // The click lands 20 pixels from the right edge, at mid-height, so that it falls in the
        // value column and opens the row's editor.
        const CPoint at(r.right - 20, r.CenterPoint().y);
        UiTestMouse(&list, WM_LBUTTONDOWN, at);
        UiTestMouse(&list, WM_LBUTTONUP, at);
        UiTestProcessEvents();
    }
    // A row's value typed in its edit box, or its choice taken in its drop-down list.
    static void TypeRow(CDialog& page, int row, const char* text)
    {
        CPropertyList* list = Rows(page);
        ASSERT_NE(list, nullptr);
        ClickRow(*list, row);
        // The click must have opened the edit box. A row with choices opens the drop-down list
        // instead and belongs to ChooseRow.
        ASSERT_TRUE(list->EditEditor().IsWindowVisible()) << row;
        UiTestChars(&list->EditEditor(), text);
        UiTestProcessEvents();
    }
    static void ChooseRow(CDialog& page, int row, int choice)
    {
        CPropertyList* list = Rows(page);
        ASSERT_NE(list, nullptr);
        ClickRow(*list, row);
        ASSERT_TRUE(list->ComboEditor().IsWindowVisible()) << row;
        ASSERT_TRUE(UiTestChooseComboItem(&list->ComboEditor(), choice));
        UiTestProcessEvents();
    }
    static void ChooseKind(CDialog& page, int kind)
    {
        ASSERT_TRUE(UiTestChooseComboItem(Type(page), kind));
        UiTestProcessEvents();
    }
    static std::vector<std::string> Labels(CDialog& page)
    {
        std::vector<std::string> out;
        if (CPropertyList* list = Rows(page))
            for (int i = 0; i < list->GetCount(); ++i)
                out.push_back(S(list->Row(i)->name));
        return out;
    }
    static std::string Value(CDialog& page, int row)
    {
        CPropertyList* list = Rows(page);
        return list && row < list->GetCount() ? S(list->Row(row)->value) : std::string("<none>");
    }
    // The list's first two columns, the kind and its summary, as pairs that can be compared in one
    // go.
    static std::vector<std::pair<std::string, std::string>> Shown(CDialog& dlg)
    {
        std::vector<std::pair<std::string, std::string>> out;
        if (CListCtrl* list = List(dlg))
            for (int i = 0; i < list->GetItemCount(); ++i)
                out.push_back({S(list->GetItemText(i, 0)), S(list->GetItemText(i, 1))});
        return out;
    }
    static void Select(CDialog& dlg, int row)
    {
        CListCtrl* list = List(dlg);
        // Every row is set, not only the wanted one, so that exactly one stays selected whatever
        // was selected before.
        for (int i = 0; i < list->GetItemCount(); ++i)
            list->SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    // A page step: the kind chosen (unless -1), then what the step does, then OK.
    static void PushPage(int kind, std::function<void(CDialog&)> fill, int button = IDOK)
    {
        // The step runs later, when the page opens, so it holds copies of its arguments. With kind
        // -1 the page keeps the kind it opened with, which lets a test check that starting state.
        UiTestPushDialogStep([kind, fill, button](CDialog& page) {
            if (kind >= 0)
                ChooseKind(page, kind);
            if (fill)
                fill(page);
            UiTestClickButton(&page, button);
        });
    }
    // The heads of the groups or the functions in them, in the document's machining order;
    // IsGeometryItem tells the two apart. Other machinings are skipped by the cast.
    std::vector<CFctAux*> Aux(bool heads)
    {
        std::vector<CFctAux*> out;
        for (POSITION p = d->m_Usinages.GetHeadPosition(); p;)
            if (auto* f = dynamic_cast<CFctAux*>(d->m_Usinages.GetNext(p)); f && f->IsGeometryItem() == heads)
                out.push_back(f);
        return out;
    }
    // A group of the functions given by kind and row values, made by the command.
    void MakeGroup(const std::vector<std::pair<int, std::vector<const char*>>>& functions)
    {
        // The list's step is queued before the pages' steps because its dialog opens first. Each
        // click on the add button then opens a page, which takes the next step in the queue.
        UiTestPushDialogStep([n = functions.size()](CDialog& dlg) {
            for (size_t i = 0; i < n; ++i)
                UiTestClickButton(&dlg, L::IDC_ADD);
            UiTestClickButton(&dlg, IDOK);
        });
        for (const auto& f : functions)
            PushPage(f.first, [values = f.second](CDialog& page) {
                for (size_t r = 0; r < values.size(); ++r)
                    if (values[r]) {
                        CPropertyList* list = Rows(page);
                        ASSERT_NE(list, nullptr);
                        // Free rows are typed through the editor. Rows with choices get their text
                        // written straight into the row, as the drop-down list has its own tests.
                        if (list->Row(static_cast<int>(r))->choices.IsEmpty())
                            TypeRow(page, static_cast<int>(r), values[r]);
                        else
                            list->Row(static_cast<int>(r))->value = values[r];
                    }
            });
        ASSERT_TRUE(frame->OnCommand(30804, 0));
        UiTestProcessEvents();
    }
};

// The whole way from the menu to the document: three functions are made with the real controls,
// then the list, the machining order, the side trees and the computed paths are compared with what
// was entered.
TEST_F(AuxWindowTest, CommandMakesTheGroupFromTheListDrivenByItsControls)
{
    // "Outils > Fonctions Auxiliaires" is enabled once the program has installed its makers.
    CMenu* tools = FindPopup(frame->GetMainMenu(), "&Outils");
    ASSERT_NE(tools, nullptr);
    // The message a menu sends before it opens; the frame sets the enabled and grayed states in
    // answer to it, so it must come before the state is read.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(tools->GetSafeHmenu()), 0);
    EXPECT_FALSE(tools->GetMenuState(30804, MF_BYCOMMAND) & MF_GRAYED);

    std::vector<std::pair<std::string, std::string>> shown, afterMoves;
    UiTestPushDialogStep([&](CDialog& dlg) {
        CString caption;
        dlg.GetWindowText(caption);
        EXPECT_EQ(S(caption), "Fonctions Auxiliaires");
        CListCtrl* list = List(dlg);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetItemCount(), 0);
        // "Sauvegarder" on an empty list shows no dialog.
        const size_t dialogs = UiTestFileDialogs().size();
        UiTestClickButton(&dlg, L::IDC_SAVE);
        EXPECT_EQ(UiTestFileDialogs().size(), dialogs);
        // Each click opens one page and returns when it closes, so the three page steps queued
        // below are used up in this loop.
        for (int i = 0; i < 3; ++i)
            UiTestClickButton(&dlg, L::IDC_ADD);
        shown = Shown(dlg);
        // The first row up and the last row down change nothing.
        Select(dlg, 0);
        UiTestClickButton(&dlg, L::IDC_UP);
        Select(dlg, 2);
        UiTestClickButton(&dlg, L::IDC_DOWN);
        // Read again after the two moves at the ends, to be compared with the same expected rows
        // as the first reading.
        afterMoves = Shown(dlg);
        Picture(dlg, "aux_functions_list.png");
        UiTestClickButton(&dlg, IDOK);
    });
    PushPage(-1, [](CDialog& page) {
        // A new list's first page: a comment, one free row.
        EXPECT_EQ(Type(page)->GetCurSel(), 0);
        EXPECT_EQ(Labels(page), std::vector<std::string>{"Commentaire"});
        TypeRow(page, 0, "RETOURNER, PIECE #2");
    });
    // The choices count from 0: the page opens on "Normal" and choice 1 gives "Optionnel". The
    // start point button belongs to moves, so a stop must not show it.
    PushPage(1, [](CDialog& page) {
        EXPECT_EQ(Labels(page), std::vector<std::string>{"Type d'arret"});
        EXPECT_EQ(Value(page, 0), "Normal");
        EXPECT_FALSE(page.GetDlgItem(P::IDC_START_POINT)->IsWindowVisible());
        ChooseRow(page, 0, 1);
    });
    PushPage(2, [](CDialog& page) { ChooseRow(page, 0, 3); });
    // The command returns only once the list dialog is closed, so everything below sees the
    // finished group.
    ASSERT_TRUE(frame->OnCommand(30804, 0));
    UiTestProcessEvents();
    // No step may be left over: fewer dialogs than expected would otherwise go unnoticed.
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Commentaire", "RETOURNER, PIECE #2"}, {"Arr\xEAt machine", "Optionnel"}, {"Control Arrosage", "Lateral + Centre"}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(afterMoves, expected);

    // One head and three functions numbered 1, 2, 3 in the machining order and both trees.
    const std::vector<CFctAux*> heads = Aux(true), functions = Aux(false);
    ASSERT_EQ(heads.size(), 1u);
    ASSERT_EQ(functions.size(), 3u);
    // The head carries strategy -1, while the definitions it lists are those of its three
    // functions.
    EXPECT_EQ(heads[0]->strategy, -1);
    EXPECT_EQ(heads[0]->GetDefUsiList()->GetCount(), 3);
    CUsinages_View* side = frame->GetSideView();
    ASSERT_NE(side, nullptr);
    for (int i = 0; i < 3; ++i) {
        // The order numbers start at 1 while the loop starts at 0; the shared group number ties
        // each function to its head.
        EXPECT_EQ(functions[i]->orderNumber, i + 1);
        EXPECT_EQ(functions[i]->group, heads[0]->group);
        EXPECT_NE(d->m_SortedUsinages.Find(functions[i]), nullptr);
        EXPECT_NE(side->GetTypeTree().FindItemByData(reinterpret_cast<DWORD_PTR>(functions[i])), nullptr) << i;
    }
    EXPECT_NE(side->GetTypeTree().FindItemByData(reinterpret_cast<DWORD_PTR>(heads[0])), nullptr);
    EXPECT_TRUE(d->IsModified());
    // Their paths: a comment, an optional stop, coolant 3.
    const int kinds[] = {23, 24, 25};
    // Each function computes a path of one technical element, whose kind differs for a comment, a
    // stop and the coolant.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(functions[i]->path->GetCount(), 1) << i;
        auto* t = dynamic_cast<CTech_infos_type*>(functions[i]->path->GetHead());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetKind(), kinds[i]);
    }
    EXPECT_EQ(S(static_cast<CTech_infos_type*>(functions[0]->path->GetHead())->GetText()), "RETOURNER, PIECE #2");
    EXPECT_EQ(static_cast<CTech_infos_type*>(functions[1]->path->GetHead())->GetValue(), 1.0);
    // The value is the index of the choice: "Lateral + Centre" was choice 3 in its row.
    EXPECT_EQ(static_cast<CTech_infos_type*>(functions[2]->path->GetHead())->GetValue(), 3.0);
}

// The page is accepted but the list is cancelled, so the function lives only in the dialog and
// must not reach the document.
TEST_F(AuxWindowTest, CancelledCommandMakesNothing)
{
    UiTestPushDialogStep([](CDialog& dlg) {
        UiTestClickButton(&dlg, L::IDC_ADD);
        UiTestClickButton(&dlg, IDCANCEL);
    });
    PushPage(0, [](CDialog& page) { TypeRow(page, 0, "X"); });
    const int before = d->m_Usinages.GetCount();
    ASSERT_TRUE(frame->OnCommand(30804, 0));
    EXPECT_EQ(d->m_Usinages.GetCount(), before);
    EXPECT_TRUE(Aux(true).empty());
}

// Three pages are opened from one list: a move accepted, a new page cancelled after going through
// each kind, and an edit of the move cancelled after changes. The list must end with the first
// move alone and unchanged.
TEST_F(AuxWindowTest, PageRowsOfEachKindAMoveStartsTheNextPageAndAnnulerChangesNothing)
{
    std::vector<std::vector<std::string>> labels(6);
    std::string moveSummary, blockAfterAnnuler;
    UiTestPushDialogStep([&](CDialog& dlg) {
        // A move in mm/tour at F 0.2 to X 10, incremental.
        UiTestClickButton(&dlg, L::IDC_ADD);
        ASSERT_EQ(List(dlg)->GetItemCount(), 1);
        moveSummary = S(List(dlg)->GetItemText(0, 1));
        // The next page starts as a move with that unit and feed; each kind's rows, then Annuler.
        UiTestClickButton(&dlg, L::IDC_ADD);
        // The second page was cancelled, so the list still holds one function.
        EXPECT_EQ(List(dlg)->GetItemCount(), 1);
        // "Editer" of the move: rows changed, then Annuler: the record unchanged.
        const std::string before = Block(static_cast<L&>(dlg).GetAt(0));
        Select(dlg, 0);
        UiTestClickButton(&dlg, L::IDC_EDIT);
        EXPECT_EQ(S(List(dlg)->GetItemText(0, 1)), moveSummary);
        blockAfterAnnuler = Block(static_cast<L&>(dlg).GetAt(0));
        EXPECT_EQ(blockAfterAnnuler, before);
        UiTestClickButton(&dlg, IDCANCEL);
    });
    // Rows of a move: 0 is the displacement, 1 the feed unit, 2 the feed, and 3 to 6 are X, Y, Z
    // and C. Choice 1 is incremental in row 0 and "mm/tour" in row 1.
    PushPage(4, [](CDialog& page) {
        EXPECT_TRUE(page.GetDlgItem(P::IDC_START_POINT)->IsWindowVisible());
        ChooseRow(page, 0, 1);
        ChooseRow(page, 1, 1);
        TypeRow(page, 2, "0.2");
        TypeRow(page, 3, "10");
    });
    // No kind is chosen by the step, since the point is what the page starts with: the unit and
    // feed of the move before it.
    PushPage(-1, [&](CDialog& page) {
        EXPECT_EQ(Type(page)->GetCurSel(), P::FCT_MOVE);
        EXPECT_EQ(Value(page, 1), "mm/tour");
        EXPECT_EQ(Value(page, 2), "0.2");
        static const char* const names[] = {"comment", "stop", "coolant", "spindle", "move", "pp_function"};
        for (int k = 0; k < 6; ++k) {
            ChooseKind(page, k);
            labels[k] = Labels(page);
            // The start point button must appear for the move and disappear again for the other
            // kinds as the page is switched.
            EXPECT_EQ(page.GetDlgItem(P::IDC_START_POINT)->IsWindowVisible() != FALSE, k == P::FCT_MOVE) << k;
            Picture(page, (std::string("aux_function_page_") + names[k] + ".png").c_str());
        }
    }, IDCANCEL);
    // The edit changes values and then the kind itself, so that the cancel has to undo both.
    PushPage(-1, [&](CDialog& page) {
        ChooseRow(page, 0, 0);
        ChooseRow(page, 1, 0);
        TypeRow(page, 2, "5");
        TypeRow(page, 4, "7");
        ChooseKind(page, 0);
        TypeRow(page, 0, "autre");
    }, IDCANCEL);
    ASSERT_TRUE(frame->OnCommand(30804, 0));
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());

    // Only X was filled, so the summary names no other axis.
    EXPECT_EQ(moveSummary, "Incremental F0.2 mm/tour X10");
    const std::vector<std::vector<std::string>> expected = {
        {"Commentaire"},
        {"Type d'arret"},
        {"Control Arrosage"},
        {"Control Broche", "Vitesse"},
        {"D\xE9placement", "Unit\xE9s Avances", "Vitesse Avance (F 0=Rapid)", "X", "Y", "Z", "C"},
        {"Fonction Post-processeur"}};
    EXPECT_EQ(labels, expected);
    // The move as written: incremental, F 0.2 per revolution, X 10 alone.
    EXPECT_NE(blockAfterAnnuler.find("MOVE_TYPE=\"1\" FEED=\"0.2\" FEEDUNIT= \"1\""), std::string::npos)
        << blockAfterAnnuler;
    EXPECT_NE(blockAfterAnnuler.find("X=\"10\" Y= \"\" Z=\"\" C= \"\""), std::string::npos) << blockAfterAnnuler;
    // Annuler of the list: nothing made.
    EXPECT_TRUE(Aux(true).empty());
}

// The button click returns with the pick still running, so the step can look at the hidden
// windows, complete the pick and then check that both dialogs are back and the frame is disabled
// again.
TEST_F(AuxWindowTest, StartPointPickedWithThePageAndTheListHidden)
{
    bool hiddenDuringPick = false, listHidden = false;
    std::vector<std::string> xyz;
    UiTestPushDialogStep([&](CDialog& dlg) {
        UiTestClickButton(&dlg, L::IDC_ADD);
        UiTestClickButton(&dlg, IDCANCEL);
    });
    UiTestPushDialogStep([&](CDialog& page) {
        ChooseKind(page, P::FCT_MOVE);
        // The page's parent is the list dialog, which has to be hidden along with it to leave the
        // view free.
        CWnd* list = page.m_pParentWnd;
        ASSERT_NE(list, nullptr);
        UiTestClickButton(&page, P::IDC_START_POINT);
        hiddenDuringPick = !page.IsWindowVisible();
        listHidden = !list->IsWindowVisible();
        EXPECT_NE(dynamic_cast<CPickPoint*>(d->GetCurrentTool()), nullptr);
        EXPECT_TRUE(frame->IsWindowEnabled());
        CompletePick(CVector(12.5, -3, 4));
        EXPECT_TRUE(page.IsWindowVisible());
        EXPECT_TRUE(list->IsWindowVisible());
        // The completed pick must also have removed its tool from the document.
        EXPECT_EQ(d->GetCurrentTool(), nullptr);
        EXPECT_FALSE(frame->IsWindowEnabled());
        // Rows 3, 4 and 5 are X, Y and Z. The picked numbers are written with six decimals, so
        // 12.5 becomes "12.500000".
        for (int r = 3; r < 6; ++r)
            xyz.push_back(Value(page, r));
        UiTestClickButton(&page, IDCANCEL);
    });
    ASSERT_TRUE(frame->OnCommand(30804, 0));
    EXPECT_TRUE(hiddenDuringPick);
    EXPECT_TRUE(listHidden);
    EXPECT_EQ(xyz, (std::vector<std::string>{"12.500000", "-3.000000", "4.000000"}));
}

// One file is written by the first command and read twice by the second, into an empty list and
// after an existing row. Three unusable files follow, and none may change the list.
TEST_F(AuxWindowTest, LibraryFileSavedAndReadThroughTheFileDialogs)
{
    const std::string file = g_cycles + "/deux.cyc";
    std::vector<std::pair<std::string, std::string>> saved, loaded, appended, afterBad;
    // Two functions saved.
    UiTestPushDialogStep([&](CDialog& dlg) {
        UiTestClickButton(&dlg, L::IDC_ADD);
        UiTestClickButton(&dlg, L::IDC_ADD);
        saved = Shown(dlg);
        // The answer is queued before the click because the file dialog opens and closes within
        // it.
        UiTestPushFileDialogAnswer(file.c_str());
        UiTestClickButton(&dlg, L::IDC_SAVE);
        // Cancelling the list drops the functions but not the file already saved.
        UiTestClickButton(&dlg, IDCANCEL);
    });
    PushPage(5, [](CDialog& page) { TypeRow(page, 0, "M100 P2, Q#1"); });
    PushPage(3, [](CDialog& page) {
        ChooseRow(page, 0, 1);
        TypeRow(page, 1, "800");
    });
    ASSERT_TRUE(frame->OnCommand(30804, 0));
    ASSERT_FALSE(UiTestFileDialogs().empty());
    const UiTestFileDialogRecord& f = UiTestFileDialogs().back();
    EXPECT_FALSE(f.open);
    EXPECT_EQ(S(f.defExt), "cyc");
    // The name proposed by the dialog, before the queued answer replaces it.
    EXPECT_NE(S(f.fileName).find("cycles.cyc"), std::string::npos);
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // file begins with the tag.
    EXPECT_EQ(text.str().rfind("<FCT_AUXILIAIRES>\n", 0), 0u);
    // The closing tag is 18 characters long and must be the very end of the file, with no line end
    // after it.
    EXPECT_EQ(text.str().substr(text.str().size() - 18), "</FCT_AUXILIAIRES>");

    // A damaged file (random bytes) and a file without the header add nothing.
    const std::string noise = g_cycles + "/bruit.cyc", other = g_cycles + "/autre.cyc";
    {
        // The seed is fixed, so the random bytes are the same on each run. The scope closes both
        // files before the dialogs read them.
        std::mt19937 rng(7);
        std::ofstream out(noise, std::ios::binary);
        for (int i = 0; i < 4096; ++i)
            out.put(static_cast<char>(rng() & 0xFF));
        std::ofstream o(other, std::ios::binary);
        // Well-formed blocks under another library's header: the header alone must be enough to
        // turn the file away.
        o << "<CYCLES_POCHES>\n<machining_definition>\n</machining_definition>\n</CYCLES_POCHES>";
    }
    // Read into an empty list, then into a list of three (appended).
    UiTestPushDialogStep([&](CDialog& dlg) {
        UiTestPushFileDialogAnswer(file.c_str());
        UiTestClickButton(&dlg, L::IDC_LOAD);
        loaded = Shown(dlg);
        UiTestClickButton(&dlg, L::IDC_ADD);
        UiTestPushFileDialogAnswer(file.c_str());
        UiTestClickButton(&dlg, L::IDC_LOAD);
        appended = Shown(dlg);
        UiTestPushFileDialogAnswer(noise.c_str());
        UiTestClickButton(&dlg, L::IDC_LOAD);
        UiTestPushFileDialogAnswer(other.c_str());
        UiTestClickButton(&dlg, L::IDC_LOAD);
        // A file that cannot be opened: the document's message, the list unchanged.
        const size_t boxes = UiTestMessageBoxTexts().size();
        UiTestPushFileDialogAnswer((g_cycles + "/absent.cyc").c_str());
        UiTestClickButton(&dlg, L::IDC_LOAD);
        // Exactly one message for the absent file; the two files before it were counted out by
        // taking the number just beforehand.
        EXPECT_EQ(UiTestMessageBoxTexts().size(), boxes + 1);
        afterBad = Shown(dlg);
        UiTestClickButton(&dlg, IDCANCEL);
    });
    PushPage(0, [](CDialog& page) { TypeRow(page, 0, "trois"); });
    ASSERT_TRUE(frame->OnCommand(30804, 0));
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    const std::vector<std::pair<std::string, std::string>> two = {
        {"Fonction Post-processeur", "M100 P2, Q#1"}, {"Control Broche", "Marche Sens Horaire S800"}};
    EXPECT_EQ(saved, two);
    EXPECT_EQ(loaded, two);
    // Two rows from the first reading, one added by hand and two from the second reading make
    // five, in that order.
    ASSERT_EQ(appended.size(), 5u);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>(appended.begin(), appended.begin() + 2)), two);
    EXPECT_EQ(appended[2], (std::pair<std::string, std::string>{"Commentaire", "trois"}));
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>(appended.begin() + 3, appended.end())), two);
    EXPECT_EQ(afterBad, appended);
}

// The same deletion is done twice from the side panel. Cancelled, it must leave the very same
// objects in place; accepted, it must remove one function and renumber the others.
TEST_F(AuxWindowTest, GroupEditedFromTheSidePanelDeleteThenAnnulerThenOk)
{
    MakeGroup({{0, {"A"}}, {1, {}}, {0, {"C"}}});
    std::vector<CFctAux*> functions = Aux(false);
    ASSERT_EQ(functions.size(), 3u);
    CFctAux* head = Aux(true).at(0);
    CUsinages_View* side = frame->GetSideView();
    ASSERT_NE(side, nullptr);

    // "Detruire" of the middle row, then "Annuler": the group as it was.
    UiTestPushDialogStep([](CDialog& dlg) {
        Select(dlg, 1);
        UiTestClickButton(&dlg, L::IDC_DELETE);
        EXPECT_EQ(List(dlg)->GetItemCount(), 2);
        // The next row takes the selection.
        EXPECT_EQ(List(dlg)->GetNextItem(-1, LVNI_SELECTED), 1);
        UiTestClickButton(&dlg, IDCANCEL);
    });
    side->EditUsinage(head);
    // The pointers are compared, so the functions must be the same objects and not equal copies.
    ASSERT_EQ(Aux(false), functions);
    ASSERT_EQ(head->GetDefUsiList()->GetCount(), 3);
    // The head's list and the functions must still go together one by one, in the same order.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(head->GetDefUsiList()->GetAt(head->GetDefUsiList()->FindIndex(i)), functions[i]->GetDefUsi());

    // Again with OK: the function of that row goes, the others are numbered 1, 2.
    UiTestPushDialogStep([](CDialog& dlg) {
        Select(dlg, 1);
        UiTestClickButton(&dlg, L::IDC_DELETE);
        UiTestClickButton(&dlg, IDOK);
    });
    side->EditUsinage(head);
    const std::vector<CFctAux*> left = Aux(false);
    ASSERT_EQ(left.size(), 2u);
    // The functions kept are the original first and third objects; the third changes its number
    // from 3 to 2.
    EXPECT_EQ(left[0], functions[0]);
    EXPECT_EQ(left[1], functions[2]);
    EXPECT_EQ(left[0]->orderNumber, 1);
    EXPECT_EQ(left[1]->orderNumber, 2);
    EXPECT_EQ(head->GetDefUsiList()->GetCount(), 2);
    // The removed function serves here only as an address to look for in the tree; it is not read.
    EXPECT_EQ(side->GetTypeTree().FindItemByData(reinterpret_cast<DWORD_PTR>(functions[1])), nullptr);
}

} // namespace auxwindow_test

namespace auxwindow_test {

// A single function opens its own page instead of the group's list, so only page steps are queued
// here.
TEST_F(AuxWindowTest, FunctionEditedFromTheSidePanelOnItsPage)
{
    MakeGroup({{0, {"AVANT"}}, {2, {}}});
    const std::vector<CFctAux*> functions = Aux(false);
    ASSERT_EQ(functions.size(), 2u);
    CUsinages_View* side = frame->GetSideView();
    ASSERT_NE(side, nullptr);
    CFctAux* comment = functions[0];
    // "Annuler": the page and the path as they were.
    PushPage(-1, [](CDialog& page) { TypeRow(page, 0, "RIEN"); }, IDCANCEL);
    // The typed text must stay in the page's working copy when it is cancelled, and the function
    // keeps "AVANT".
    side->EditUsinage(comment);
    EXPECT_EQ(S(comment->GetPage()->fctComment), "AVANT");
    // OK: the function's page changed, its path computed again.
    PushPage(-1, [](CDialog& page) {
        // Opening on "AVANT" shows that nothing of the cancelled text was kept for the next edit.
        EXPECT_EQ(Value(page, 0), "AVANT");
        TypeRow(page, 0, "APRES");
    });
    side->EditUsinage(comment);
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    EXPECT_EQ(S(comment->GetPage()->fctComment), "APRES");
    EXPECT_EQ(S(comment->GetPage()->summary), "APRES");
    // The path is replaced and not added to: it still holds one element, now with the new text.
    ASSERT_EQ(comment->path->GetCount(), 1);
    EXPECT_EQ(S(static_cast<CTech_infos_type*>(comment->path->GetHead())->GetText()), "APRES");
    // The copy edited was the function's own page's: the list record still names its definition.
    EXPECT_EQ(Aux(true).at(0)->GetRecord()->GetAt(0), comment->GetDefUsi());
}

} // namespace auxwindow_test
