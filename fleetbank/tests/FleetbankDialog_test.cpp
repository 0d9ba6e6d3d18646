// The machine database dialog and its pages, run headless through the test hooks on a
// scratch database.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <pty.h>
#include <unistd.h>

#include "FleetbankTestUtil.h"
#include "base/profile.h"
#include "base/filesys.h"
#include "controls/FolderPicker.h"
#include "controls/ListCtrlEx.h"
#include "controls/TabPages.h"
#include "fleetbank/Fleetbank.h"
#include "fleetbank/OneMachine.h"
#include "serial/SerialDevice.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

namespace fs = std::filesystem;
using fbtest::ReadBytes;

namespace {

// The main window of the calling thread in the help test: it records its commands.
class CCommandRecorder : public CDialog {
public:
    // Command id (low word of WPARAM) and LPARAM of the WM_COMMAND messages, in the order
    // received.
    std::vector<std::pair<UINT, LPARAM>> commands;
    void BuildTemplate(CDialogTemplate& t) override { t.Caption("Main").MinSize(200, 100); }
    void RegisterHandlers(CHandlerTable& t) override
    {
        CDialog::RegisterHandlers(t);
        // Registered after the base class's handlers. It swallows the commands: they are recorded
        // and answered with 0, and nothing acts on them.
        t.OnMessage(WM_COMMAND, [this](WPARAM w, LPARAM l) {
            commands.push_back({LOWORD(w), l});
            return LRESULT(0);
        });
    }
};

std::string DocImage(const char* name)
{
    return UiTestDocImagePath((fs::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / "docs" / "images").string(), name);
}

// Reads the control's own WS_VISIBLE bit. IsWindowVisible would also need the parents to be
// visible and would say false for a control on a tab that is not in front. A missing control
// counts as hidden.
bool Visible(CWnd* page, int id)
{
    CWnd* w = page->GetDlgItem(id);
    return w && (w->GetStyle() & WS_VISIBLE) != 0;
}

// A missing control counts as disabled, so an EXPECT_FALSE on it passes too; the tests pair it
// with a check that expects true.
bool Enabled(CWnd* page, int id)
{
    CWnd* w = page->GetDlgItem(id);
    return w && w->IsWindowEnabled();
}

CString Text(CWnd* page, int id)
{
    CString s;
    page->GetDlgItemText(id, s);
    return s;
}

// The texts of a combo box from top to bottom. A missing control gives an empty vector through the
// test of c in the loop condition.
std::vector<CString> Items(CWnd* page, int id)
{
    std::vector<CString> out;
    auto* c = static_cast<CComboBox*>(page->GetDlgItem(id));
    for (int i = 0; c && i < c->GetCount(); ++i) {
        CString s;
        c->GetLBText(i, s);
        out.push_back(s);
    }
    return out;
}

CComboBox* Combo(CWnd* page, int id) { return static_cast<CComboBox*>(page->GetDlgItem(id)); }

// Runs the database dialog on a file in a scratch folder. db is both the database and the dialog:
// a test prepares its machines, opens it with Run, works on it inside the step, then looks at the
// members and the file that remain afterwards.
class FleetbankDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hooks left by an earlier test, such as an unused dialog step, would otherwise be met by
        // this one. TearDown does the same for the next.
        UiTestReset();
        env.Set("HOME", home.path());
        env.Set("XDG_CONFIG_HOME", home / "config");
        env.Set("XDG_DATA_DIRS", home / "shared");
        env.Unset("ALLUSERSPROFILE");
        env.Unset("USERPROFILE");
        // The application name decides which pages the dialog shows. It is global to the process,
        // so it is kept here and put back in TearDown.
        savedName = AfxGetAppName();
        AfxSetAppName("Mivo");
        db.SetDataBaseName(Path().c_str());
    }
    void TearDown() override
    {
        AfxSetAppName(savedName.c_str());
        UiTestReset();
    }
    std::string Path() const { return dir / "machines.mch"; }
    // Machines named A, B, C... written to the database.
    void Machines(int count)
    {
        // Machine i gets the letter 'A' + i and a maximum feed of 1000 * (i + 1): A has 1000, B
        // 2000 and C 3000, which lets a test tell from the feed whose record a page shows.
        for (int i = 0; i < count; ++i) {
            COneMachine& m = FleetbankTestPeer::Add(db);
            m.m_strName = CString(std::string(1, static_cast<char>('A' + i)).c_str());
            m.m_strDescription = CString(("Machine " + std::to_string(i + 1)).c_str());
            m.m_pMeca->m_MaxFeed = std::to_string(1000 * (i + 1)).c_str();
        }
        // Written at once because the dialog works from the file. A test that changes List()
        // afterwards writes again before opening. A failure here ends this helper only, not the
        // test.
        ASSERT_EQ(FleetbankTestPeer::Write(db), 1);
    }
    // Opens the dialog modally and runs step inside its loop. DoModal blocks, so the step has to
    // be queued beforehand; the return value is the code the dialog ended with.
    INT_PTR Run(std::function<void(CFleetbank&)> step)
    {
        UiTestPushDialogStep([step](CDialog& d) {
            auto& f = static_cast<CFleetbank&>(d);
            // Lets the messages of the opening be handled first, so that the step meets a settled
            // dialog.
            UiTestProcessEvents();
            step(f);
            // Closes a dialog the step left open, also when an ASSERT returned from the step
            // early; DoModal would not return otherwise. A step that clicked OK has already closed
            // it, and the test keeps its result IDOK.
            if (IsWindow(f.m_hWnd) && f.IsWindowVisible())
                f.EndDialog(IDCANCEL);
        });
        return db.DoModal();
    }
    // Goes through all rows to clear the others as well, leaving a single row selected. A row
    // outside the list, such as -1, clears the selection.
    static void Select(CFleetbank& f, int row)
    {
        CListCtrlEx* list = f.GetList();
        for (int r = 0; r < list->GetItemCount(); ++r)
            list->SetItemState(r, r == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    // Brings the page's tab to the front, as a click on the tab does.
    static void ShowTab(CFleetbank& f, int templateId)
    {
        // The tab is found by the template id of its page, since its position changes with the
        // application name. With no such page the active tab stays.
        CTabCtrlPages* tabs = f.GetTabs();
        for (int i = 0; i < tabs->GetItemCount(); ++i)
            if (tabs->pageIds[static_cast<size_t>(i)] == templateId)
                tabs->SetActivePage(i);
        UiTestProcessEvents();
    }
    // Column 0 holds the number, with a "*" before it for the active machine, and column 1 the
    // name.
    static std::string Cell(CFleetbank& f, int row, int col) { return f.GetList()->GetItemText(row, col).str(); }
    static int SelectedRow(CFleetbank& f) { return f.GetList()->GetNextItem(-1, LVNI_SELECTED); }
    // The machines as the list holds them, in order: index 0 is machine number 1.
    std::vector<std::unique_ptr<COneMachine>>& List() { return FleetbankTestPeer::Machines(db); }
    // The record the dialog's fields edit. It is separate from the machines of the list, so an
    // edit reaches the list only when a command stores it.
    COneMachine& Current() { return FleetbankTestPeer::Current(db); }

    // Members are destroyed in reverse order: db goes first, while the folders, the environment
    // and the message recorder it was used with still exist.
    fbtest::TempDir dir, home;
    fbtest::EnvGuard env;
    fbtest::MessageRecorder messages;
    std::string savedName;
    CFleetbank db;
};

} // namespace

// Deleting renumbers the machines without gaps. The active number follows its machine when another
// is deleted, and becomes -1 when the active one goes.
TEST_F(FleetbankDialog, DeletingRenumbersAndFollowsTheActiveMachine)
{
    Machines(3);
    db.m_nActiveMachine = 2;
    Run([&](CFleetbank& f) {
        EXPECT_EQ(Cell(f, 1, 0), "*2");
        EXPECT_EQ(SelectedRow(f), 1);
        // Deletes machine 1 while 2 is active: B moves from number 2 to 1, and the active number
        // goes from 2 to 1 with it.
        Select(f, 0);
        UiTestClickButton(&f, CFleetbank::IDC_DELETE);
        ASSERT_EQ(List().size(), 2u);
        EXPECT_EQ(List()[0]->m_strName, CString("B"));
        EXPECT_EQ(List()[0]->m_nNumber, 1);
        EXPECT_EQ(List()[1]->m_nNumber, 2);
        EXPECT_EQ(f.m_nActiveMachine, 1);
        EXPECT_EQ(Current().m_nNumber, 1);
        EXPECT_EQ(f.GetList()->GetItemCount(), 2);
        EXPECT_EQ(Cell(f, 0, 0), "*1");
        EXPECT_EQ(Cell(f, 0, 1), "B");
    });
    // The first run was cancelled, so this opening reads three machines from the file again.
    // Deleting B, the active one, leaves A and C, with C now number 2.
    db.m_nActiveMachine = 2;
    Run([&](CFleetbank& f) {
        Select(f, 1);
        UiTestClickButton(&f, CFleetbank::IDC_DELETE);
        EXPECT_EQ(f.m_nActiveMachine, -1);
        EXPECT_EQ(Current().m_nNumber, -1);
        ASSERT_EQ(List().size(), 2u);
        EXPECT_EQ(List()[1]->m_strName, CString("C"));
        EXPECT_EQ(List()[1]->m_nNumber, 2);
    });
}

// With a limit of 2 and two machines, adding is refused with a message and the list stays as it
// is. A limit of 0 means no limit.
TEST_F(FleetbankDialog, TheMaximumNumberOfMachines)
{
    Machines(2);
    db.SetDataBaseMaxMachNb(2);
    db.m_nActiveMachine = 1;
    Run([&](CFleetbank& f) {
        UiTestClickButton(&f, CFleetbank::IDC_ADD);
        ASSERT_EQ(messages.boxes().size(), 1u);
        EXPECT_EQ(messages.boxes()[0].text,
                  CString("Erreur: Le Nombre maximum de machine que vous pouvez d\xE9" "finir est d\xE9pass\xE9."));
        EXPECT_EQ(messages.boxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
        EXPECT_EQ(List().size(), 2u);
    });
    db.SetDataBaseMaxMachNb(0);
    Run([&](CFleetbank& f) {
        // Two machines from the file and four added make six; the last one added becomes the
        // active one.
        for (int i = 0; i < 4; ++i)
            UiTestClickButton(&f, CFleetbank::IDC_ADD);
        EXPECT_EQ(List().size(), 6u);
        EXPECT_EQ(f.GetList()->GetItemCount(), 6);
        EXPECT_EQ(List()[5]->m_nNumber, 6);
        EXPECT_EQ(f.m_nActiveMachine, 6);
        EXPECT_EQ(Cell(f, 5, 0), "*6");
        // The recorder spans both runs: the single box is the refusal of the first one, so the
        // four additions raised none.
        EXPECT_EQ(messages.boxes().size(), 1u);
    });
}

// Modify and delete without a selected row give an error box; activating without one does nothing
// and says nothing.
TEST_F(FleetbankDialog, CommandsThatNeedARow)
{
    Machines(2);
    db.m_nActiveMachine = -1;
    Run([&](CFleetbank& f) {
        EXPECT_EQ(SelectedRow(f), -1);
        for (int id : {CFleetbank::IDC_MODIFY, CFleetbank::IDC_DELETE}) {
            UiTestClickButton(&f, id);
            // An ASSERT before back(), which must not be called on an empty vector.
            ASSERT_FALSE(messages.boxes().empty());
            EXPECT_EQ(messages.boxes().back().text, CString("Erreur: Aucune Machine Selectionn\xE9" "e"));
            EXPECT_EQ(messages.boxes().back().type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
        }
        EXPECT_EQ(messages.boxes().size(), 2u);
        UiTestClickButton(&f, CFleetbank::IDC_ACTIVATE);
        EXPECT_EQ(messages.boxes().size(), 2u);
        EXPECT_EQ(f.m_nActiveMachine, -1);
        EXPECT_EQ(List().size(), 2u);
    });
}

TEST_F(FleetbankDialog, ActivatingStoresTheEditsIntoTheActiveMachineFirst)
{
    Machines(3);
    db.m_nActiveMachine = 3;
    Run([&](CFleetbank& f) {
        EXPECT_EQ(Text(&f, CFleetbank::IDC_NAME), CString("C"));
        // This reference is still used after the activation below: activating loads the new
        // machine into the same page object and does not replace it.
        CMecaPage& meca = *Current().m_pMeca;
        EXPECT_EQ(Text(&meca, CMecaPage::IDC_MAX_FEED), CString("3000"));
        // Both edits live in the fields of the current record at this point; machine 3 of the list
        // still has the old values.
        UiTestTypeText(&f, CFleetbank::IDC_NAME, "C edited");
        UiTestTypeText(&meca, CMecaPage::IDC_MAX_FEED, "3333");
        Select(f, 0);
        // Activating works in two steps: the fields are stored into machine 3, which was active,
        // then machine 1 is loaded into them. In the other order the edits would be lost.
        UiTestClickButton(&f, CFleetbank::IDC_ACTIVATE);
        EXPECT_EQ(List()[2]->m_strName, CString("C edited"));
        EXPECT_EQ(List()[2]->m_pMeca->m_MaxFeed.text, CString("3333"));
        EXPECT_EQ(f.m_nActiveMachine, 1);
        EXPECT_EQ(Current().m_strName, CString("A"));
        EXPECT_EQ(Text(&f, CFleetbank::IDC_NAME), CString("A"));
        EXPECT_EQ(Text(&meca, CMecaPage::IDC_MAX_FEED), CString("1000"));
        EXPECT_EQ(Cell(f, 0, 0), "*1");
        EXPECT_EQ(Cell(f, 2, 0), "3");
        EXPECT_EQ(SelectedRow(f), 0);
        // "Modifier" on the second row copies the current record into it.
        Select(f, 1);
        UiTestClickButton(&f, CFleetbank::IDC_MODIFY);
        EXPECT_EQ(List()[1]->m_strName, CString("A"));
        // The copied record does not bring its number along: the row keeps number 2, or two
        // machines would share number 1.
        EXPECT_EQ(List()[1]->m_nNumber, 2);
        EXPECT_EQ(f.m_nActiveMachine, 2);
    });
}

TEST_F(FleetbankDialog, OnCancelActivatesTheNumberOfTheOpening)
{
    Machines(3);
    // The dialog remembers the active number it was opened with, 2 here, and goes back to it on
    // cancel.
    db.m_nActiveMachine = 2;
    Run([&](CFleetbank& f) {
        Select(f, 2);
        UiTestClickButton(&f, CFleetbank::IDC_ACTIVATE);
        EXPECT_EQ(f.m_nActiveMachine, 3);
        // Called directly, without the button, so that the lists and fields can be examined right
        // after it.
        f.OnCANCEL();
        EXPECT_EQ(f.m_nActiveMachine, 2);
        // The activating steps store the current record into the machine of the opening first:
        // it takes what the current record held.
        EXPECT_EQ(List()[1]->m_strName, CString("C"));
        EXPECT_EQ(Current().m_strName, CString("C"));
        EXPECT_EQ(Current().m_nNumber, 2);
        EXPECT_EQ(Cell(f, 1, 0), "*2");
        EXPECT_EQ(SelectedRow(f), 1);
    });
}

// Number 7 in a database of two machines matches no row: nothing is selected, no number gets a
// star, and the current record keeps what it held before the opening.
TEST_F(FleetbankDialog, AnActiveNumberBeyondTheFileSelectsNothing)
{
    Machines(2);
    Current().m_strName = "Kept";
    db.m_nActiveMachine = 7;
    Run([&](CFleetbank& f) {
        EXPECT_EQ(SelectedRow(f), -1);
        EXPECT_EQ(Text(&f, CFleetbank::IDC_NAME), CString("Kept"));
        EXPECT_EQ(Cell(f, 0, 0), "1");
        EXPECT_EQ(Cell(f, 1, 0), "2");
    });
    EXPECT_EQ(Current().m_strName, CString("Kept"));
}

TEST_F(FleetbankDialog, OkWritesWhatTheDialogShows)
{
    Machines(2);
    // The bytes of the file are compared whole, so a change of order or layout would show as well
    // as a change of value.
    const std::string before = ReadBytes(Path());
    // No active machine: nothing stored into the machines, the file written as it was.
    db.m_nActiveMachine = -1;
    EXPECT_EQ(Run([&](CFleetbank& f) {
                  UiTestTypeText(&f, CFleetbank::IDC_NAME, "Nobody");
                  UiTestClickButton(&f, IDOK);
              }),
              IDOK);
    EXPECT_EQ(ReadBytes(Path()), before);
    // With machine 2 active, its edits are written and read back.
    db.m_nActiveMachine = 2;
    EXPECT_EQ(Run([&](CFleetbank& f) {
                  UiTestTypeText(&f, CFleetbank::IDC_DESCRIPTION, "Tour repris");
                  // Typed without bringing the tab to the front: the page has its window and its
                  // fields from the opening on.
                  UiTestTypeText(Current().m_pFiles.get(), CFilesPage::IDC_EXTENSION, "nc");
                  UiTestClickButton(&f, IDOK);
              }),
              IDOK);
    // Nothing refused on the way: the factor read back ("$rc/$rb") is checked in either case.
    EXPECT_EQ(UiTestBeepCount(), 0);
    // A second object with nothing in memory, so what it holds can only come from the file.
    CFleetbank again;
    again.SetDataBaseName(Path().c_str());
    ASSERT_EQ(FleetbankTestPeer::Read(again), 1);
    auto& read = FleetbankTestPeer::Machines(again);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1]->m_strDescription, CString("Tour repris"));
    EXPECT_EQ(read[1]->m_pFiles->m_strExtension, CString("nc"));
    // Written again from what was read: the very same bytes.
    const std::string written = ReadBytes(Path());
    // Writing what was read must give the same bytes: a value that reading alters or drops would
    // show here.
    ASSERT_EQ(FleetbankTestPeer::Write(again), 1);
    EXPECT_EQ(ReadBytes(Path()), written);
}

// Adding, selecting and deleting change the list in memory; the cancelled dialog must leave the
// file byte for byte as it was.
TEST_F(FleetbankDialog, CancelLeavesTheFile)
{
    Machines(3);
    const std::string before = ReadBytes(Path());
    db.m_nActiveMachine = 1;
    EXPECT_EQ(Run([&](CFleetbank& f) {
                  UiTestClickButton(&f, CFleetbank::IDC_ADD);
                  Select(f, 0);
                  UiTestClickButton(&f, CFleetbank::IDC_DELETE);
                  UiTestClickButton(&f, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(ReadBytes(Path()), before);
}

TEST_F(FleetbankDialog, AWriteThatFailsKeepsTheDialogOpen)
{
    // The folder does not exist, so the opening finds no machines and the write on OK cannot
    // create the file.
    db.SetDataBaseName((dir / "missing-folder/machines.mch").c_str());
    db.m_nActiveMachine = -1;
    EXPECT_EQ(Run([&](CFleetbank& f) {
                  UiTestClickButton(&f, CFleetbank::IDC_ADD);
                  UiTestClickButton(&f, IDOK);
                  // After the failed write the dialog must stay open with its machine still in the
                  // list, so that the work is not lost. The message has to name the path and give
                  // the system's reason.
                  EXPECT_TRUE(f.IsWindowVisible());
                  ASSERT_EQ(messages.boxes().size(), 1u);
                  const std::string text = messages.boxes()[0].text.str();
                  EXPECT_NE(text.find("missing-folder/machines.mch"), std::string::npos) << text;
                  EXPECT_NE(text.find("No such file"), std::string::npos) << text;
                  // The step ends with the dialog open, so Run cancels it: hence the IDCANCEL
                  // expected below.
                  EXPECT_EQ(List().size(), 1u);
              }),
              IDCANCEL);
}

TEST_F(FleetbankDialog, ADatabaseNotReadWholeIsNeverOverwritten)
{
    Machines(2);
    std::string bytes = ReadBytes(Path());
    // A line that is no machine, between the two machines.
    const size_t second = bytes.find("<MACHINE_DESCRIPTION", bytes.find("<MACHINE_DESCRIPTION") + 1);
    ASSERT_NE(second, std::string::npos);
    bytes.insert(second, "garbage\r\n");
    fbtest::WriteBytes(Path(), bytes);
    db.m_nActiveMachine = 1;
    Run([&](CFleetbank& f) {
        // OK would write back the machines that could be read and lose the rest. The dialog
        // refuses, says at which line reading stopped and stays open; the file is compared below.
        UiTestClickButton(&f, IDOK);
        EXPECT_TRUE(f.IsWindowVisible());
        ASSERT_EQ(messages.boxes().size(), 1u);
        const std::string text = messages.boxes()[0].text.str();
        EXPECT_NE(text.find("la ligne"), std::string::npos) << text;
    });
    EXPECT_EQ(ReadBytes(Path()), bytes);
}

// The application name decides the pages. The serial pages appear for the first row only; the
// second and third rows differ in case alone and must give the same pages.
TEST_F(FleetbankDialog, TheHostKindChoosesThePages)
{
    Machines(1);
    struct Row {
        const char* app;
        std::vector<const char*> tabs;
    };
    const Row rows[] = {
        {"Telvo", {"Propri\xE9t\xE9s", "Ports", "Reception", "Emission", "Dossier"}},
        {"Mivo", {"Propri\xE9t\xE9s", "Dossier", "Modulation des Avances", "Axes Suppl\xE9mentaires"}},
        {"MIVO", {"Propri\xE9t\xE9s", "Dossier", "Modulation des Avances", "Axes Suppl\xE9mentaires"}},
        {"tornvale", {"Propri\xE9t\xE9s", "Dossier", "Modulation des Avances", "Axes Suppl\xE9mentaires"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.app);
        AfxSetAppName(row.app);
        // Set before each opening, so that every round starts with machine 1 active whatever the
        // round before left.
        db.m_nActiveMachine = 1;
        Run([&](CFleetbank& f) {
            CTabCtrlPages* tabs = f.GetTabs();
            ASSERT_EQ(tabs->GetItemCount(), static_cast<int>(row.tabs.size()));
            for (int i = 0; i < tabs->GetItemCount(); ++i) {
                char text[64] = {};
                TCITEM item{};
                item.mask = TCIF_TEXT | TCIF_IMAGE;
                item.pszText = text;
                // GetItem copies at most this many characters into text, the terminating zero
                // included.
                item.cchTextMax = sizeof text;
                tabs->GetItem(i, &item);
                EXPECT_STREQ(text, row.tabs[static_cast<size_t>(i)]);
                // Picture i belongs to tab i, and the image list checked below holds exactly one
                // picture for each tab shown.
                EXPECT_EQ(item.iImage, i);
            }
            EXPECT_EQ(tabs->GetImageList()->GetImageCount(), static_cast<int>(row.tabs.size()));
            CListCtrlEx* list = f.GetList();
            LVCOLUMN c{};
            char title[32] = {};
            c.mask = LVCF_FMT | LVCF_TEXT;
            c.pszText = title;
            c.cchTextMax = sizeof title;
            ASSERT_TRUE(list->GetColumn(0, &c));
            EXPECT_STREQ(title, "Numero");
            EXPECT_EQ(c.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
            CRect client;
            list->GetClientRect(&client);
            // The number column is as wide as its title plus 15 pixels. The two others share what
            // is left of the client area equally; the integer division can leave one pixel over.
            const int number = list->GetStringWidth("Numero") + 15;
            EXPECT_EQ(list->GetColumnWidth(0), number);
            EXPECT_EQ(list->GetColumnWidth(1), (client.Width() - number) / 2);
            EXPECT_EQ(list->GetColumnWidth(2), (client.Width() - number) / 2);
            EXPECT_EQ(f.IsMachiningHost() != FALSE, std::string(row.app) != "Telvo");
            if (std::string(row.app) == "Telvo")
                EXPECT_TRUE(UiTestSaveWindowImage(&f, DocImage("machine_database_telvo.png").c_str()));
            // The comparison is exact, so the row in capitals does not write the same picture a
            // second time.
            if (std::string(row.app) == "Mivo")
                EXPECT_TRUE(UiTestSaveWindowImage(&f, DocImage("machine_database_mivo.png").c_str()));
        });
    }
}

// The current record outlives the dialog and is used for the next opening. The second one must
// show machine 2's feed, 2000, just as the first did.
TEST_F(FleetbankDialog, OpeningTwiceShowsTheSameValues)
{
    Machines(2);
    db.m_nActiveMachine = 2;
    CString first, second;
    Run([&](CFleetbank&) { first = Text(Current().m_pMeca.get(), CMecaPage::IDC_MAX_FEED); });
    Run([&](CFleetbank&) { second = Text(Current().m_pMeca.get(), CMecaPage::IDC_MAX_FEED); });
    EXPECT_EQ(first, CString("2000"));
    EXPECT_EQ(second, first);
    // The page object remains after the dialog is closed, but its window handle must be cleared:
    // code that tests m_hWnd would otherwise use a destroyed window.
    EXPECT_EQ(Current().m_pMeca->m_hWnd, nullptr);
}

// The machine type decides what one place of the page asks for. A lathe (type 2, "Tour") shows the
// turret side in place of the minimum height, and the label changes its text to suit.
TEST_F(FleetbankDialog, MechanicsTypeAndTurretSide)
{
    Machines(1);
    db.m_nActiveMachine = 1;
    Run([&](CFleetbank& f) {
        CMecaPage& meca = *Current().m_pMeca;
        const std::vector<CString> types = Items(&meca, CMecaPage::IDC_TYPE);
        ASSERT_EQ(types.size(), 4u);
        EXPECT_EQ(types[0], CString("Centre d'usinage"));
        EXPECT_EQ(types[1], CString("Fraiseuse"));
        EXPECT_EQ(types[2], CString("Tour"));
        EXPECT_EQ(types[3], CString("Machine Decoupe Laser"));
        EXPECT_TRUE(Visible(&meca, CMecaPage::IDC_H_MINI));
        EXPECT_FALSE(Visible(&meca, CMecaPage::IDC_TURRET_SIDE));
        EXPECT_EQ(Text(&meca, CMecaPage::IDC_H_MINI_LABEL), CString("H mini entre usinages"));
        UiTestChooseComboItem(Combo(&meca, CMecaPage::IDC_TYPE), 2);
        EXPECT_FALSE(Visible(&meca, CMecaPage::IDC_H_MINI));
        EXPECT_TRUE(Visible(&meca, CMecaPage::IDC_TURRET_SIDE));
        EXPECT_EQ(Text(&meca, CMecaPage::IDC_H_MINI_LABEL), CString("Cot\xE9 Tourelle"));
        EXPECT_EQ(Items(&meca, CMecaPage::IDC_TURRET_SIDE), (std::vector<CString>{"X+", "X-"}));
        // The turret side is stored as its position in the attribute of the field it replaces:
        // "X-" is entry 1, so the file gets h_mini="1" beside type="2".
        UiTestChooseComboItem(Combo(&meca, CMecaPage::IDC_TURRET_SIDE), 1);
        UiTestClickButton(&f, IDOK);
    });
    EXPECT_NE(ReadBytes(Path()).find("h_mini=\"1\""), std::string::npos);
    EXPECT_NE(ReadBytes(Path()).find("type=\"2\""), std::string::npos);
}

TEST_F(FleetbankDialog, MechanicsChoosers)
{
    // The drive C: of the paths below is the scratch home, so this folder is C:\\Mivo_DATAS to the
    // program.
    const fs::path data = fs::path(home.path()) / "Mivo_DATAS";
    fs::create_directories(data / "pp_config");
    fs::create_directories(data / "conf");
    Machines(1);
    // The options hold a configuration file followed by flags. Choosing another configuration must
    // replace the first part and keep " -m -ngc".
    List()[0]->m_pMeca->m_strPpOptions = "old.dpp -m -ngc";
    ASSERT_EQ(FleetbankTestPeer::Write(db), 1);
    db.m_nActiveMachine = 1;
    Run([&](CFleetbank&) {
        CMecaPage& meca = *Current().m_pMeca;
        // A configuration of the data folder's pp_config: its name and the flags.
        UiTestPushFileDialogAnswer("C:\\Mivo_DATAS\\pp_config\\new.dpp");
        UiTestClickButton(&meca, CMecaPage::IDC_PP_OPTIONS_BROWSE);
        ASSERT_EQ(UiTestFileDialogs().size(), 1u);
        EXPECT_EQ(UiTestFileDialogs()[0].fileName, CString("C:\\Mivo_DATAS\\pp_config\\*.dpp"));
        EXPECT_EQ(UiTestFileDialogs()[0].filter, CString("PP Configuration (*.DPP)|*.dpp||"));
        EXPECT_EQ(Text(&meca, CMecaPage::IDC_PP_OPTIONS), CString("new.dpp -m -ngc"));
        // One of another folder: its full path.
        UiTestPushFileDialogAnswer("C:\\autres\\x.dpp");
        UiTestClickButton(&meca, CMecaPage::IDC_PP_OPTIONS_BROWSE);
        EXPECT_EQ(Text(&meca, CMecaPage::IDC_PP_OPTIONS), CString("C:\\autres\\x.dpp -m -ngc"));
        // Hyphens inside a name are no flags.
        meca.SetDlgItemText(CMecaPage::IDC_PP_OPTIONS, "my-mill.dpp");
        UiTestPushFileDialogAnswer("C:\\Mivo_DATAS\\pp_config\\b.dpp");
        UiTestClickButton(&meca, CMecaPage::IDC_PP_OPTIONS_BROWSE);
        EXPECT_EQ(Text(&meca, CMecaPage::IDC_PP_OPTIONS), CString("b.dpp"));
        // Hyphens occur here in the folder "a-e" and in the name, and a real flag follows the
        // space. Only " -e" must survive the choice of b.dpp.
        meca.SetDlgItemText(CMecaPage::IDC_PP_OPTIONS, "c:\\a-e\\my-mill.dpp -e");
        UiTestPushFileDialogAnswer("C:\\Mivo_DATAS\\pp_config\\b.dpp");
        UiTestClickButton(&meca, CMecaPage::IDC_PP_OPTIONS_BROWSE);
        EXPECT_EQ(Text(&meca, CMecaPage::IDC_PP_OPTIONS), CString("b.dpp -e"));
        // A cancelled chooser changes nothing.
        UiTestPushFileDialogAnswer("C:\\autres\\y.dpp", FALSE);
        UiTestClickButton(&meca, CMecaPage::IDC_PP_OPTIONS_BROWSE);
        EXPECT_EQ(Text(&meca, CMecaPage::IDC_PP_OPTIONS), CString("b.dpp -e"));

        // The post-processor "DEFAULT": the program's pps folder.
        const size_t before = UiTestFileDialogs().size();
        // This pps folder is not the one of the program folder, so the field keeps the full path.
        UiTestPushFileDialogAnswer("C:\\pps\\Ostravel.dll");
        UiTestClickButton(&meca, CMecaPage::IDC_POSTPROCESSOR_BROWSE);
        ASSERT_EQ(UiTestFileDialogs().size(), before + 1);
        EXPECT_EQ(UiTestFileDialogs().back().fileName, GetProgramFolder() + "\\pps\\*.dll");
        EXPECT_EQ(UiTestFileDialogs().back().filter, CString("Extention d'application (*.DLL)|*.dll||"));
        EXPECT_TRUE(UiTestFileDialogs().back().flags & OFN_HIDEREADONLY);
        EXPECT_EQ(Text(&meca, CMecaPage::IDC_POSTPROCESSOR), CString("C:\\pps\\Ostravel.dll"));

        // The tool file.
        UiTestPushFileDialogAnswer("C:\\Mivo_DATAS\\conf\\fraises.tls");
        UiTestClickButton(&meca, CMecaPage::IDC_TOOL_FILE_BROWSE);
        EXPECT_EQ(UiTestFileDialogs().back().fileName, CString("C:\\Mivo_DATAS\\conf\\*.tls"));
        EXPECT_EQ(UiTestFileDialogs().back().filter, CString("Fichiers d'outils (*.TLS)|*.tls||"));
        EXPECT_EQ(Text(&meca, CMecaPage::IDC_TOOL_FILE), CString("C:\\Mivo_DATAS\\conf\\fraises.tls"));
    });
}

// A post-processor of the installation's pps folder is stored by its name (the host finds it
// there wherever the installation lies), another by its full path; choosing another one drops
// the previous one's configuration from the options and keeps the host's flags; the same one
// chosen again keeps them whole. The database file holds what the page shows.
TEST_F(FleetbankDialog, ChoosingAPostProcessorStoresItMovablyAndDropsTheOthersConfiguration)
{
    Machines(1);
    List()[0]->m_pMeca->m_strPostProcessor = "DEFAULT";
    List()[0]->m_pMeca->m_strPpOptions = "fraise3x.dpp -e -ngc";
    ASSERT_EQ(FleetbankTestPeer::Write(db), 1);
    db.m_nActiveMachine = 1;
    const CString program = GetProgramFolder();
    struct Step {
        CString answer;     // the file chosen
        CString options;    // typed before choosing (empty: as they are)
        CString stored, optionsAfter;
    };
    // The steps build on one another: each starts from the post-processor, and where no options
    // are typed from the options, that the previous one left. In the second only the slashes and
    // the case of the folder differ, so it is the same post-processor and "iso.dpp -m2" stays
    // whole; the third drops "iso.dpp" and keeps "-m2". The fourth lies in a folder below pps, not
    // in pps itself, and is stored by its full path.
    const Step steps[] = {
        {program + "/pps/Ostravel.dll", "", "Ostravel.dll", "-e -ngc"},
        {program + "\\PPS\\Ostravel.dll", "iso.dpp -m2", "Ostravel.dll", "iso.dpp -m2"},
        {"/opt/autres/Grisolde.dll", "", "/opt/autres/Grisolde.dll", "-m2"},
        {program + "/pps/sub/Ostravel.dll", "a.dpp", program + "/pps/sub/Ostravel.dll", ""},
    };
    Run([&](CFleetbank& f) {
        CMecaPage& meca = *Current().m_pMeca;
        for (const Step& st : steps) {
            // An entry without options leaves the field as the previous step filled it, which is
            // how the third step comes to start from "iso.dpp -m2".
            if (!st.options.IsEmpty())
                meca.SetDlgItemText(CMecaPage::IDC_PP_OPTIONS, st.options);
            UiTestPushFileDialogAnswer(st.answer);
            UiTestClickButton(&meca, CMecaPage::IDC_POSTPROCESSOR_BROWSE);
            EXPECT_EQ(Text(&meca, CMecaPage::IDC_POSTPROCESSOR), st.stored) << st.answer;
            EXPECT_EQ(Text(&meca, CMecaPage::IDC_PP_OPTIONS), st.optionsAfter) << st.answer;
        }
        // The page now holds the file of pps/sub. The one chosen next has the same file name in
        // another folder and counts as the same post-processor, so "x.dpp" is expected to stay in
        // the options.
        meca.SetDlgItemText(CMecaPage::IDC_PP_OPTIONS, "x.dpp -e");
        UiTestPushFileDialogAnswer(program + "/pps/Ostravel.dll");
        UiTestClickButton(&meca, CMecaPage::IDC_POSTPROCESSOR_BROWSE);
        UiTestClickButton(&f, IDOK);
    });
    const std::string file = ReadBytes(Path());
    // The stored name and the options are checked as one piece of text, so both must belong to the
    // same machine and stand in this order.
    EXPECT_NE(file.find("<postprocessor name=\"Ostravel.dll\" options=\"x.dpp -e\"/>"), std::string::npos) << file;
}

TEST_F(FleetbankDialog, MechanicsNumericCheckStopsAtTheFirstFieldInItsOrder)
{
    Machines(1);
    db.m_nActiveMachine = 1;
    Run([&](CFleetbank&) {
        CMecaPage& meca = *Current().m_pMeca;
        // 1021 comes before 1026 in the check, though after it in the page.
        UiTestTypeText(&meca, CMecaPage::IDC_TOOL_CHANGE_TIME, "2O2");
        // Both values contain the letter O where a zero belongs, so each is an invalid number and
        // the order of the check decides which is reported.
        UiTestTypeText(&meca, CMecaPage::IDC_START_X, "10O5");
        const int beeps = UiTestBeepCount();
        // The focus goes into one field and on to another because leaving a field is what starts
        // the check; neither of these two holds a wrong value itself.
        UiTestFocus(&meca, CMecaPage::IDC_MAX_FEED);
        UiTestFocus(&meca, CMecaPage::IDC_MIN_FEED);
        UiTestProcessEvents();
        EXPECT_GT(UiTestBeepCount(), beeps);
        EXPECT_TRUE(UiTestHasFocus(&meca, CMecaPage::IDC_START_X));
        int caret = -1;
        ASSERT_TRUE(UiTestEditCaret(&meca, CMecaPage::IDC_START_X, caret));
        // The caret stands just after the character that stopped the reading: in "10O5" the O is
        // at index 2, so the caret is at 3.
        EXPECT_EQ(caret, 3);
        // The text is left as typed for the user to correct.
        EXPECT_EQ(Text(&meca, CMecaPage::IDC_START_X), CString("10O5"));
    });
}

// A folder of stand-in devices searched instead of /dev: the page lists what is there.
class SerialDevices {
public:
    // Creates the devices as empty files, enough for a search by name; they cannot be opened as
    // serial ports. The names may contain the "by-id/" folder, which is why it is made first.
    explicit SerialDevices(const fs::path& root, const std::vector<std::string>& names) : root(root)
    {
        fs::create_directories(root / "by-id");
        for (const std::string& n : names)
            fbtest::WriteBytes((root / n).string(), "");
        // The order of the patterns is the order of the groups in the port list: ttyUSB, then
        // ttyACM, then by-id.
        SerialSetDevicePatterns({(root / "ttyUSB*").string(), (root / "ttyACM*").string(), (root / "by-id/*").string()});
    }
    // The patterns are global to the process. Without this, later tests would search a folder that
    // no longer exists.
    ~SerialDevices() { SerialSetDevicePatterns({}); }
    std::string operator/(const std::string& n) const { return (root / n).string(); }
    fs::path root;
};

// The number a new device takes: the lowest with neither a stored device nor a /dev/ttyS<n-1>.
int FirstFreePort()
{
    // Port n corresponds to /dev/ttyS(n-1), so numbering starts at 1. On a machine with ttyS0 to
    // ttyS3 the loop stops at 5. Stored devices are not looked at, so the result holds only while
    // the test has stored none itself.
    int n = 1;
    while (fs::exists("/dev/ttyS" + std::to_string(n - 1)))
        ++n;
    return n;
}

// Goes through the three serial pages in a single opening, then saves, and checks that the values
// reach the properties handed to the transfer code and the file.
TEST_F(FleetbankDialog, SerialPages)
{
    AfxSetAppName("Telvo");
    // Given out of order on purpose: the list must put ttyUSB2 before ttyUSB10, by number, where a
    // plain text sort would put "10" first.
    const SerialDevices devices(dir / "dev", {"ttyUSB10", "ttyUSB2", "ttyACM0", "by-id/usb-FTDI_FT232R_A1-if00-port0"});
    // A current record whose port names no device present.
    Current().m_pPort->m_nPort = 300;
    db.m_nActiveMachine = -1;
    Run([&](CFleetbank& f) {
        ShowTab(f, CPortPage::IDD);
        CPortPage& port = *Current().m_pPort;
        // Kept for the whole step: changing tabs hides the page but does not destroy its controls,
        // so the pointer still serves further down.
        CComboBox* ports = Combo(&port, CPortPage::IDC_PORT);
        EXPECT_EQ(Items(&port, CPortPage::IDC_PORT),
                  (std::vector<CString>{(devices / "ttyUSB2").c_str(), (devices / "ttyUSB10").c_str(),
                                        (devices / "ttyACM0").c_str(),
                                        (devices / "by-id/usb-FTDI_FT232R_A1-if00-port0").c_str(),
                                        "/dev/ttyS299 (absent)"}));
        // The four devices present take the entries 0 to 3; port 300 belongs to none of them and
        // was added as entry 4, named after ttyS299.
        EXPECT_EQ(ports->GetCurSel(), 4);
        EXPECT_EQ(static_cast<int>(ports->GetItemData(4)), 300);
        EXPECT_EQ(Items(&port, CPortPage::IDC_PARITY),
                  (std::vector<CString>{"Aucun", "Impaire", "Paire", "Marque", "Espace"}));
        EXPECT_EQ(Items(&port, CPortPage::IDC_FLOW_CONTROL),
                  (std::vector<CString>{"Aucun", "CtsRts", "CtsDtr", "DsrRts", "DsrDtr", "XonXoff",
                                        "XonXoff + RtsCts", "Tous Controles materiel", "Tous Controles"}));
        struct Flow {
            int index;
            bool rts, dtr;
        };
        // The order jumps about so that successive entries change the state of the boxes, and a
        // box left as it was by the previous choice shows up. The handler of the list does the
        // work here, with no UpdateData in between.
        for (const Flow& fl : {Flow{1, false, true}, Flow{5, true, true}, Flow{8, false, false}, Flow{4, true, false},
                               Flow{6, false, true}, Flow{2, false, false}, Flow{0, true, true}}) {
            UiTestChooseComboItem(Combo(&port, CPortPage::IDC_FLOW_CONTROL), fl.index);
            EXPECT_EQ(Enabled(&port, CPortPage::IDC_RTS), fl.rts) << fl.index;
            EXPECT_EQ(Enabled(&port, CPortPage::IDC_DTR), fl.dtr) << fl.index;
        }
        ShowTab(f, CReceivePage::IDD);
        CReceivePage& receive = *Current().m_pReceive;
        EXPECT_EQ(Items(&receive, CReceivePage::IDC_IGNORED_CHARS),
                  (std::vector<CString>{"Aucun", "ASCII 0", "Tous ASCII < 32"}));
        EXPECT_EQ(Items(&receive, CReceivePage::IDC_END_OF_LINE),
                  (std::vector<CString>{"", "\\13", "\\10", "\\13\\10", "\\10\\13", "\\10\\10\\13", "\\13\\13\\10"}));
        receive.SetDlgItemText(CReceivePage::IDC_END_OF_LINE, "\\13\\10");
        ShowTab(f, CSendPage::IDD);
        CSendPage& send = *Current().m_pSend;
        EXPECT_EQ(Items(&send, CSendPage::IDC_END_OF_LINE),
                  (std::vector<CString>{"\\13", "\\10", "\\13\\10", "\\10\\13", "\\13\\10\\10", "\\10\\10\\13"}));
        // The delay accepts decimals in its field but is used in whole milliseconds: 12.7 becomes
        // 12 in the properties and in the file, cut and not rounded.
        UiTestTypeText(&send, CSendPage::IDC_DELAY, "12.7");
        // A device of the list: it takes the first free number, stored with its device.
        ShowTab(f, CPortPage::IDD);
        // Entry 2 is ttyACM0, which has no number yet. Choosing it allots one, so the page's
        // member is checked right away, before anything is saved.
        UiTestChooseComboItem(ports, 2);
        EXPECT_EQ(port.m_nPort, FirstFreePort());
        EXPECT_EQ(SerialDeviceOfPort(port.m_nPort), CString((devices / "ttyACM0").c_str()));
        // Kept as machine 1.
        UiTestClickButton(&f, CFleetbank::IDC_ADD);
        UiTestClickButton(&f, IDOK);
    });
    EXPECT_EQ(Current().m_pReceive->m_strEndOfLine, CString("\\13\\10"));
    MachReceiveProperties r;
    db.GetCurReceiveProperties(&r);
    // The record keeps the written form \\13\\10; the properties deliver the two characters
    // themselves, CR and LF.
    EXPECT_EQ(r.endoflines, CString("\r\n"));
    MachSendProperties s;
    db.GetCurSendProperties(&s);
    EXPECT_EQ(s.delay_before_next_line, 12);
    EXPECT_NE(ReadBytes(Path()).find("delay_before_next_line=\"12\""), std::string::npos);
    MachPortsProperties p;
    db.GetCurPortProperties(&p);
    EXPECT_EQ(p.number, FirstFreePort());
    EXPECT_NE(ReadBytes(Path()).find("number=\"" + std::to_string(FirstFreePort()) + "\""), std::string::npos);
}

TEST_F(FleetbankDialog, PortCopySelectsTheCopiedPort)
{
    AfxSetAppName("Telvo");
    Machines(2);
    // Machine 2 gets port 17, and the registry entry below ties COM17 to the one device present.
    // The number is thus known before the page opens, and choosing the device is not needed.
    List()[1]->m_pPort->m_nPort = 17;
    ASSERT_EQ(FleetbankTestPeer::Write(db), 1);
    db.m_nActiveMachine = 2;
    const SerialDevices devices(dir / "dev", {"ttyUSB0"});
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\KALDO\\SerialPorts", 0, nullptr, 0, KEY_WRITE, nullptr,
                                 &key, nullptr), ERROR_SUCCESS);
        const std::string usb = devices / "ttyUSB0";
        // As for other REG_SZ values, the size includes the terminating zero.
        RegSetValueEx(key, "COM17", 0, REG_SZ, reinterpret_cast<const BYTE*>(usb.c_str()),
                      static_cast<DWORD>(usb.size() + 1));
        RegCloseKey(key);
    }
    Run([&](CFleetbank& f) {
        CComboBox* ports = Combo(Current().m_pPort.get(), CPortPage::IDC_PORT);
        EXPECT_EQ(ports->GetCurSel(), 0);
        // The item carries 17 from the opening: the number was looked up, not newly allotted.
        EXPECT_EQ(static_cast<int>(ports->GetItemData(0)), 17);
        // A machine of the list with a port whose device is not there.
        List()[0]->m_pPort->m_nPort = 200;
        // Activating machine 1 copies its port into the page whose window is open. The list must
        // follow at once: port 200 has no device present, so an entry named after ttyS199 is added
        // and selected.
        Select(f, 0);
        UiTestClickButton(&f, CFleetbank::IDC_ACTIVATE);
        CString text;
        ports->GetLBText(ports->GetCurSel(), text);
        EXPECT_EQ(text, CString("/dev/ttyS199 (absent)"));
    });
}

// A pseudo-terminal reached through a by-id link stands for a USB adapter: chosen in the page,
// its number goes into the database and the number opens that terminal, which carries bytes
// both ways.
TEST_F(FleetbankDialog, ADeviceChosenInThePortPageIsTheOneTheNumberOpens)
{
    AfxSetAppName("Telvo");
    int master = -1, slave = -1;
    char name[256] = {};
    // The test holds both ends: it plays the machine at the master end, while the program opens
    // the slave end by its name.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    // Has to come before the link below, since it creates the by-id folder the link goes into. No
    // devices are given, so the link is the first entry of the list.
    const SerialDevices devices(dir / "dev", {});
    const std::string link = devices / "by-id/usb-Mivo_Test_Adapter_0001-if00-port0";
    // The link is made before the dialog opens because the page searches the devices when it is
    // initialised.
    fs::create_symlink(name, link);
    Machines(1);
    db.m_nActiveMachine = 1;
    Run([&](CFleetbank& f) {
        ShowTab(f, CPortPage::IDD);
        CComboBox* ports = Combo(Current().m_pPort.get(), CPortPage::IDC_PORT);
        ASSERT_GE(ports->GetCount(), 1);
        CString first;
        ports->GetLBText(0, first);
        EXPECT_EQ(first, CString(link.c_str()));
        UiTestChooseComboItem(ports, 0);
        UiTestClickButton(&f, IDOK);
    });
    // From here on nothing may come from the first object: its machines are dropped, and a second
    // one gets the port from the file.
    FleetbankTestPeer::Machines(db).clear();
    CFleetbank again;
    again.SetDataBaseName(Path().c_str());
    again.ActiveMachine(1);
    MachPortsProperties p;
    again.GetCurPortProperties(&p);
    // The number must be one that was allotted, so above 0, and at most 255.
    ASSERT_GT(p.number, 0);
    ASSERT_LE(p.number, 255);
    // The number leads back to the by-id link and not to the terminal behind it: a link of this
    // kind keeps its name when the adapter is plugged in elsewhere.
    EXPECT_EQ(SerialDeviceOfPort(p.number), CString(link.c_str()));
    CSerialDevice port;
    ASSERT_TRUE(port.Open(SerialDeviceOfPort(p.number).GetString())) << port.LastError();
    ASSERT_TRUE(port.Configure(SerialSettings{}));
    // Nine characters and CR LF make the 11 bytes expected at the other end.
    EXPECT_EQ(port.Write("N10 G0 X5\r\n", 11), 11);
    // Waits for the bytes to leave before the master end is read, so that one read can take them
    // together.
    EXPECT_TRUE(port.Drain(1000));
    char buf[32] = {};
    EXPECT_EQ(read(master, buf, sizeof buf), 11);
    EXPECT_EQ(std::string(buf, 11), "N10 G0 X5\r\n");
    ASSERT_EQ(write(master, "%\r\n", 3), 3);
    std::string got;
    // A read may bring nothing yet or only a part, so the bytes are gathered until three have
    // come. 200 tries with 5 ms between them limit the wait to about a second.
    for (int i = 0; i < 200 && got.size() < 3; ++i) {
        const ssize_t n = port.Read(buf, sizeof buf);
        if (n > 0)
            got.append(buf, static_cast<size_t>(n));
        else
            usleep(5000);
    }
    EXPECT_EQ(got, "%\r\n");
    // The port is closed before the two ends of the terminal that the test opened itself.
    port.Close();
    close(slave);
    close(master);
}

TEST_F(FleetbankDialog, FilesAndFeedPages)
{
    fs::create_directories(fs::path(home.path()) / "nc" / "progs");
    Machines(1);
    db.m_nActiveMachine = 1;
    Run([&](CFleetbank& f) {
        ShowTab(f, CFilesPage::IDD);
        CFilesPage& files = *Current().m_pFiles;
        files.SetDlgItemText(CFilesPage::IDC_DEFAULT_DIR, "C:\\nc\\");
        CString startedOn;
        // Queued from within a step: the click below opens the folder picker, which takes this
        // one. The captures by reference hold because the click does not return until the picker
        // is closed.
        UiTestPushDialogStep([&](CDialog& d) {
            auto& picker = static_cast<CFolderPickerDialog&>(d);
            UiTestProcessEvents();
            startedOn = picker.GetFolderPath();
            // The folder is put straight into the edit field and confirmed with Select, in place
            // of walking through the tree.
            picker.folderEdit.SetWindowText("C:\\nc\\progs\\");
            picker.Select();
        });
        UiTestClickButton(&files, CFilesPage::IDC_BROWSE);
        // Both sides are compared as real paths, so the way the picker writes its starting folder
        // does not matter.
        EXPECT_EQ(fs::path(ResolvePath(startedOn)), fs::path(home.path()) / "nc");
        EXPECT_EQ(files.m_strDefaultDir, CString("C:\\nc\\progs\\"));
        EXPECT_EQ(Text(&files, CFilesPage::IDC_DEFAULT_DIR), CString("C:\\nc\\progs\\"));

        // The feed check in its order: 1062 before 1059.
        ShowTab(f, CFeedPage::IDD);
        CFeedPage& feed = *Current().m_pFeed;
        EXPECT_EQ(Text(&feed, CFeedPage::IDC_FACTOR), CString("$RC/$RB"));
        // Two wrong values, each with the letter O in place of a zero. The check must stop at the
        // first in its own order, which is the feed, although the radius was typed first.
        UiTestTypeText(&feed, CFeedPage::IDC_RADIUS_MAX, "4O0");
        UiTestTypeText(&feed, CFeedPage::IDC_FEED_MAX, "9O9");
        const int beeps = UiTestBeepCount();
        EXPECT_FALSE(feed.Check());
        UiTestProcessEvents();
        // One beep for two wrong fields: the check ends at the first and does not go on to report
        // the second.
        EXPECT_EQ(UiTestBeepCount(), beeps + 1);
        EXPECT_TRUE(UiTestHasFocus(&feed, CFeedPage::IDC_FEED_MAX));
        UiTestTypeText(&feed, CFeedPage::IDC_FEED_MAX, "900");
        // With the feed corrected, the next check gets as far as the radius. The user is led from
        // one wrong field to the next.
        EXPECT_FALSE(feed.Check());
        UiTestProcessEvents();
        EXPECT_TRUE(UiTestHasFocus(&feed, CFeedPage::IDC_RADIUS_MAX));
        UiTestTypeText(&feed, CFeedPage::IDC_RADIUS_MAX, "40");
        UiTestTypeText(&feed, CFeedPage::IDC_FACTOR, "$RC/($RB+1)");
        EXPECT_TRUE(feed.Check());
        // A check that passes leaves the typed values in the members, so they can be read here
        // without closing the dialog.
        EXPECT_EQ(feed.m_FeedMax.GetValue(), 900);
        EXPECT_EQ(feed.m_Factor.text, CString("$RC/($RB+1)"));
    });
}

// The direction of an axis is stored as three numbers, and the page works out from them which of
// X, Y, Z or free to tick.
TEST_F(FleetbankDialog, AxesPage)
{
    Machines(2);
    CAxisPage& first = *List()[0]->m_pAxis;
    first.m_Axis[0].m_bActive = 1;
    first.m_Axis[0].m_DirX = "0";
    first.m_Axis[0].m_DirY = "0";
    // Slightly off 1 on purpose: the page must still take the direction as Z, so the comparison
    // has to allow a small difference.
    first.m_Axis[0].m_DirZ = "1.0000001";
    first.m_Axis[1].m_bActive = 1;
    first.m_Axis[1].m_DirX = "0";
    // A direction between Y and Z matches none of the three main axes, so the free choice must be
    // ticked and the fields open for typing.
    first.m_Axis[1].m_DirY = "0.7071";
    first.m_Axis[1].m_DirZ = "0.7071";
    List()[1]->m_pAxis->m_Axis[0].m_bActive = 1;
    ASSERT_EQ(FleetbankTestPeer::Write(db), 1);
    db.m_nActiveMachine = 1;
    Run([&](CFleetbank& f) {
        ShowTab(f, CAxisPage::IDD);
        CAxisPage& axes = *Current().m_pAxis;
        auto checked = [&](int id) {
            return static_cast<CButton*>(axes.GetDlgItem(id))->GetCheck() == BST_CHECKED;
        };
        EXPECT_TRUE(checked(CAxisPage::IDC_DIR_CHOICE_Z));
        // While a main axis is ticked, its direction is fixed and the three fields are greyed.
        EXPECT_FALSE(Enabled(&axes, CAxisPage::IDC_DIR_X));
        auto* list = static_cast<CListBox*>(axes.GetDlgItem(CAxisPage::IDC_AXES));
        ASSERT_EQ(list->GetCount(), 2);
        list->SetCurSel(1);
        // SetCurSel sends no notification to the parent, so the LBN_SELCHANGE a click would cause
        // is sent by hand.
        axes.SendMessage(WM_COMMAND, MAKEWPARAM(CAxisPage::IDC_AXES, LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list->m_hWnd));
        EXPECT_EQ(axes.m_nCurrentAxis, 1);
        EXPECT_TRUE(checked(CAxisPage::IDC_DIR_CHOICE_FREE));
        EXPECT_TRUE(Enabled(&axes, CAxisPage::IDC_DIR_X));
        EXPECT_EQ(Text(&axes, CAxisPage::IDC_DIR_Y), CString("0.7071"));
        // Back to the fourth axis; "Y" sets 0, 1, 0 and disables the direction; "?" keeps it.
        list->SetCurSel(0);
        axes.SendMessage(WM_COMMAND, MAKEWPARAM(CAxisPage::IDC_AXES, LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list->m_hWnd));
        UiTestClickButton(&axes, CAxisPage::IDC_DIR_CHOICE_Y);
        EXPECT_EQ(Text(&axes, CAxisPage::IDC_DIR_X), CString("0"));
        EXPECT_EQ(Text(&axes, CAxisPage::IDC_DIR_Y), CString("1"));
        EXPECT_EQ(Text(&axes, CAxisPage::IDC_DIR_Z), CString("0"));
        for (int id : {CAxisPage::IDC_DIR_X, CAxisPage::IDC_DIR_Y, CAxisPage::IDC_DIR_Z})
            EXPECT_FALSE(Enabled(&axes, id));
        // The free choice opens the fields and leaves the numbers that "Y" put there, as a
        // starting point for typing.
        UiTestClickButton(&axes, CAxisPage::IDC_DIR_CHOICE_FREE);
        for (int id : {CAxisPage::IDC_DIR_X, CAxisPage::IDC_DIR_Y, CAxisPage::IDC_DIR_Z})
            EXPECT_TRUE(Enabled(&axes, id));
        EXPECT_TRUE(UiTestSaveWindowImage(&f, DocImage("machine_database_axes.png").c_str()));
        EXPECT_EQ(Text(&axes, CAxisPage::IDC_DIR_Y), CString("1"));
        // Limits the wrong way round are put in order by Enter in the page.
        UiTestTypeText(&axes, CAxisPage::IDC_LIMIT_MINUS, "10");
        UiTestTypeText(&axes, CAxisPage::IDC_LIMIT_PLUS, "9");
        UiTestFocus(&axes, CAxisPage::IDC_LIMIT_PLUS);
        // No click on OK follows, yet the file is examined below: Enter in the page has to put the
        // limits in order and then store and write the machine as OK does.
        UiTestKey(&axes, VK_RETURN);
        UiTestProcessEvents();
    });
    ASSERT_EQ(List().size(), 2u);
    EXPECT_EQ(List()[0]->m_pAxis->m_Axis[0].m_LimitMinus.GetValue(), 9);
    EXPECT_EQ(List()[0]->m_pAxis->m_Axis[0].m_LimitPlus.GetValue(), 10);
    EXPECT_NE(ReadBytes(Path()).find("limit_moins=\"9\" limit_plus=\"10\""), std::string::npos);

    // Unticking "Actif": everything but the list and the box is disabled; the axis is not
    // written.
    db.m_nActiveMachine = 2;
    Run([&](CFleetbank& f) {
        ShowTab(f, CAxisPage::IDD);
        CAxisPage& axes = *Current().m_pAxis;
        EXPECT_TRUE(Enabled(&axes, CAxisPage::IDC_NAME));
        // The axis was stored as active, so this click unticks the box.
        UiTestClickButton(&axes, CAxisPage::IDC_ACTIVE);
        for (int id : {CAxisPage::IDC_SPINDLE_AXIS, CAxisPage::IDC_DIR_X, CAxisPage::IDC_DIR_Y, CAxisPage::IDC_DIR_Z,
                       CAxisPage::IDC_ORG_X, CAxisPage::IDC_ORG_Y, CAxisPage::IDC_ORG_Z, CAxisPage::IDC_NAME,
                       CAxisPage::IDC_ROTATION_SENSE, CAxisPage::IDC_DIR_CHOICE_X, CAxisPage::IDC_DIR_CHOICE_Y,
                       CAxisPage::IDC_DIR_CHOICE_Z, CAxisPage::IDC_DIR_CHOICE_FREE, CAxisPage::IDC_FREQ_MIN,
                       CAxisPage::IDC_FREQ_MAX, CAxisPage::IDC_FREQ_RAPID, CAxisPage::IDC_LIMIT_MINUS,
                       CAxisPage::IDC_LIMIT_PLUS})
            EXPECT_FALSE(Enabled(&axes, id)) << id;
        // The list and the box must stay usable, or the user could neither go to the other axis
        // nor make this one active again.
        EXPECT_TRUE(Enabled(&axes, CAxisPage::IDC_AXES));
        EXPECT_TRUE(Enabled(&axes, CAxisPage::IDC_ACTIVE));
        UiTestClickButton(&f, IDOK);
    });
    const std::string bytes = ReadBytes(Path());
    // Machine 2 is the last of the file, so a search from its first tag to the end covers it alone
    // and passes over the axes of machine 1.
    const size_t second = bytes.find("<MACHINE_DESCRIPTION", bytes.find("<MACHINE_DESCRIPTION") + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(bytes.find("<parameters1 axe=", second), std::string::npos);
}

// No machines and none active: the page shows what a freshly made record holds, so the factor must
// have its default.
TEST_F(FleetbankDialog, ANewMachineFactor)
{
    db.m_nActiveMachine = -1;
    Run([&](CFleetbank&) { EXPECT_EQ(Text(Current().m_pFeed.get(), CFeedPage::IDC_FACTOR), CString("$RC/$RB")); });
}

TEST_F(FleetbankDialog, HelpGoesToTheMainWindow)
{
    CWinApp app;
    CCommandRecorder main;
    // The recorder needs a real window of its own, since the help command reaches it as a window
    // message.
    ASSERT_TRUE(main.Create(0, nullptr));
    app.m_pMainWnd = &main;
    Machines(1);
    db.m_nActiveMachine = 1;
    // The dialog does not show help itself: F1 must arrive as one command at the application's
    // main window, with the id and the LPARAM checked below.
    Run([&](CFleetbank& f) { UiTestPressKey(&f, VK_F1); });
    ASSERT_EQ(main.commands.size(), 1u);
    EXPECT_EQ(main.commands[0].first, 57670u);
    EXPECT_EQ(main.commands[0].second, 1500);
    // The application must let go of the window before it is destroyed, or it would keep a pointer
    // to a dead one.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}
