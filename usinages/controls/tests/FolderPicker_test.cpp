// The folder picker, run as the user runs it, in scratch folders that stand for drive C:.
#include "ControlsTestKit.h"

#include "controls/FolderPicker.h"
#include "base/filesys.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the folder picker as a real modal dialog against a temporary directory that takes the place
// of the home folder, and so of drive C:. Each test creates folders there, then hands Run a step
// that works the controls from inside the modal loop and either ends the dialog or leaves Run to
// cancel it. TypeInto builds on Run to type into the edit and report the completed text with its
// selection. Results are read from the dialog object after the loop, from the recorded message
// boxes and from the disk.
class FolderPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTestReset();
        const char* home = std::getenv("HOME");
        // getenv may return null when the variable is unset, and a string cannot be built from
        // that; the empty string stands in.
        savedHome = home ? home : "";
        // A writable array, because mkdtemp replaces the six X in place with the name it has
        // created.
        char dir[] = "/tmp/folderpickXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root = dir;
        setenv("HOME", dir, 1);   // every drive letter stands for the home folder
    }
    void TearDown() override
    {
        setenv("HOME", savedHome.c_str(), 1);
        std::error_code ec;
        // With an error code the call reports failure without throwing, so a leftover file cannot
        // break the clean-up.
        fs::remove_all(root, ec);
    }
    void Folders(std::initializer_list<const char*> names)
    {
        // Creates the parents too, so one name such as "Mivo/data" makes both levels.
        for (const char* n : names)
            fs::create_directories(root / n);
    }
    // Runs the picker with one step inside its modal loop.
    INT_PTR Run(CFolderPickerDialog& dlg, std::function<void(CFolderPickerDialog&)> step)
    {
        // The step is queued before DoModal, which does not return until the dialog ends. If the
        // step has not closed the dialog, it is cancelled here; so for the tests IDCANCEL means
        // that the dialog stayed open.
        UiTestPushDialogStep([step](CDialog& d) {
            auto& p = static_cast<CFolderPickerDialog&>(d);
            UiTestProcessEvents();
            step(p);
            if (IsWindow(p.m_hWnd) && p.IsWindowVisible())
                p.EndDialog(IDCANCEL);
        });
        return dlg.DoModal();
    }
    // The edit's text with its selection, start and end being character positions; equal values
    // mean a bare caret.
    struct Typed {
        CString text;
        int start = 0, end = 0;
    };
    Typed TypeInto(const char* typed, const char* png = nullptr)
    {
        Typed out;
        CFolderPickerDialog dlg("C:\\");
        Run(dlg, [&](CFolderPickerDialog& p) {
            // Emptied first so that the typed characters are the whole text and not an addition to
            // the starting folder.
            p.folderEdit.SetWindowText("");
            p.folderEdit.SetFocus();
            UiTestChars(&p.folderEdit, typed);
            UiTestProcessEvents();
            // Read while the dialog is still up, since its controls are gone once DoModal returns.
            p.folderEdit.GetWindowText(out.text);
            p.folderEdit.GetSel(out.start, out.end);
            if (png)
                UiTestSaveWindowImage(&p, DocImage(png).c_str());
        });
        return out;
    }
    std::string savedHome;
    fs::path root;
};

} // namespace

TEST_F(FolderPickerTest, SetsUpAsAFolderChooser)
{
    CFolderPickerDialog dlg("C:\\");
    EXPECT_EQ(dlg.m_strFilter.Find("Affiche Seulement les Dossiers|.|"), 0);
    // The folder filter with its pattern and both separators is 33 characters long, so this is all
    // that comes after it.
    EXPECT_STREQ(dlg.m_strFilter.Mid(33).GetString(), "All Files (*.*)|*.*||");
    EXPECT_STREQ(dlg.m_ofn.strTitle.GetString(), "Selectionner un dossier");
    // Comparing with the mask requires all of its bits to be set; other flags may be set as well.
    EXPECT_EQ(dlg.m_ofn.Flags & 0x800806u, 0x800806u);
    // The literal is split after \xE8 because the following c and e are hexadecimal digits and
    // would be read as part of the escape.
    CFolderPickerDialog extra("C:\\", "Pi\xE8" "ces|*.usi||");
    EXPECT_STREQ(extra.m_strFilter.GetString(), "Affiche Seulement les Dossiers|.|Pi\xE8" "ces|*.usi||");
    Folders({"Mivo"});
    std::ofstream(root / "notes.txt") << "x";
    Run(dlg, [](CFolderPickerDialog& p) {
        CString label;
        p.GetDlgItemText(1090, label);
        EXPECT_STREQ(label.GetString(), "Dossier:");
        EXPECT_FALSE(p.GetDlgItem(1152)->IsWindowVisible());
        EXPECT_FALSE(p.GetDlgItem(IDOK)->IsWindowVisible());
        ASSERT_TRUE(p.folderEdit.m_hWnd);
        EXPECT_EQ(p.folderEdit.GetDlgCtrlID(), 181);
        CString caption;
        p.selectButton.GetWindowText(caption);
        EXPECT_STREQ(caption.GetString(), "Selectionner");
        EXPECT_EQ(LOWORD(p.GetDefID()), 182);
        // Folders only in the list.
        auto* entries = static_cast<CListBox*>(p.GetDlgItem(1120));
        ASSERT_NE(entries, nullptr);
        // The scratch drive also holds notes.txt, so a count of 1 shows that the file was left
        // out.
        ASSERT_EQ(entries->GetCount(), 1);
        CString e;
        entries->GetText(0, e);
        EXPECT_STREQ(e.GetString(), "[Mivo]");
    });
}

TEST_F(FolderPickerTest, TypeAheadCompletesTheOnlyMatchingFolder)
{
    Folders({"Program Files", "Mivo"});
    const Typed mixed = TypeInto("C:\\Prog", "folder_picker.png");
    EXPECT_STREQ(mixed.text.GetString(), "C:\\Program Files");
    // The 7 typed characters stay unselected and the 9 added ones are selected up to 16, so
    // further typing replaces the proposal.
    EXPECT_EQ(mixed.start, 7);
    EXPECT_EQ(mixed.end, 16);   // "ram Files" selected
    // Several capitals typed in a row turn the completion into capitals, although the folder on
    // disk is in mixed case.
    EXPECT_STREQ(TypeInto("C:\\PROG").text.GetString(), "C:\\PROGRAM FILES");
    // Two folders start with "M": no completion.
    Folders({"Machines"});
    const Typed two = TypeInto("C:\\M");
    EXPECT_STREQ(two.text.GetString(), "C:\\M");
    EXPECT_EQ(two.start, two.end);
}

TEST_F(FolderPickerTest, AnUpperCaseNameFollowsTheTypedCase)
{
    Folders({"WINDOWS"});
    // The name on disk is all capitals, so the typed letters decide: a small w gives small
    // letters, and a single capital W gives a capital followed by small letters.
    EXPECT_STREQ(TypeInto("C:\\w").text.GetString(), "C:\\windows");
    EXPECT_STREQ(TypeInto("C:\\W").text.GetString(), "C:\\Windows");
}

TEST_F(FolderPickerTest, SelectWithAnEmptyEditTakesTheFolderShown)
{
    Folders({"Mivo"});
    CFolderPickerDialog dlg("C:\\Mivo");
    EXPECT_EQ(Run(dlg, [](CFolderPickerDialog& p) {
                  p.folderEdit.SetWindowText("");
                  UiTestClickButton(&p, 182);
              }),
              IDOK);
    // The result ends with a back-slash even though the starting folder was given without one.
    EXPECT_STREQ(dlg.folder.GetString(), "C:\\Mivo\\");
}

TEST_F(FolderPickerTest, SelectRefusesAFileAndCreatesAMissingFolder)
{
    Folders({"Mivo"});
    std::ofstream(root / "Mivo" / "notes.txt") << "x";
    CFolderPickerDialog dlg("C:\\Mivo");
    bool stayed = false, focused = false;
    EXPECT_EQ(Run(dlg, [&](CFolderPickerDialog& p) {
                  p.folderEdit.SetWindowText("C:\\Mivo\\notes.txt");
                  UiTestClickButton(&p, 182);
                  UiTestProcessEvents();
                  // Noted inside the step, because Run cancels the dialog straight afterwards; the
                  // checks on both flags come after the loop.
                  stayed = IsWindow(p.m_hWnd) && p.IsWindowVisible();
                  focused = CWnd::GetFocus() == &p.folderEdit;
              }),
              IDCANCEL);
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    EXPECT_STREQ(UiTestMessageBoxTexts().back().GetString(), "C:\\Mivo\\notes.txt\nCe fichier n'est pas un dossier.");
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focused);

    // A missing folder: Yes creates it, and the dialog ends on it.
    UiTestPushMessageBoxAnswer(IDYES);
    // The answer has to be queued before the run, as the question appears while the dialog is
    // handling the click.
    EXPECT_EQ(Run(dlg, [](CFolderPickerDialog& p) {
                  p.folderEdit.SetWindowText("C:\\Mivo\\Nouveau\\");
                  UiTestClickButton(&p, 182);
              }),
              IDOK);
    // The question shows the path without the back-slash typed at its end, while the folder
    // returned below has it.
    EXPECT_STREQ(UiTestMessageBoxTexts().back().GetString(),
                 "C:\\Mivo\\Nouveau\nThis folder does not exist.\n\nDo you want to create it?");
    EXPECT_TRUE(fs::is_directory(root / "Mivo" / "Nouveau"));
    EXPECT_STREQ(dlg.folder.GetString(), "C:\\Mivo\\Nouveau\\");

    // No: nothing is created, the dialog stays.
    UiTestPushMessageBoxAnswer(IDNO);
    // The same dialog object is run again, and IDCANCEL here comes from Run closing a dialog that
    // the refusal left open.
    EXPECT_EQ(Run(dlg, [](CFolderPickerDialog& p) {
                  p.folderEdit.SetWindowText("C:\\Mivo\\Autre");
                  UiTestClickButton(&p, 182);
              }),
              IDCANCEL);
    EXPECT_FALSE(fs::exists(root / "Mivo" / "Autre"));
    // Two back-slashes are no folder.
    Run(dlg, [](CFolderPickerDialog& p) {
        p.folderEdit.SetWindowText("\\\\");
        UiTestClickButton(&p, 182);
    });
    EXPECT_STREQ(UiTestMessageBoxTexts().back().GetString(), "\\\\\nThis is not a valid folder.");
}

TEST_F(FolderPickerTest, EnterMovesIntoTheFolderAndTabGoesToSelect)
{
    Folders({"Mivo/data"});
    CFolderPickerDialog dlg("C:\\");
    CString shown;
    bool onSelect = false;
    Run(dlg, [&](CFolderPickerDialog& p) {
        p.folderEdit.SetWindowText("C:\\Mivo\\data");
        p.folderEdit.SetFocus();
        // Enter in the edit opens the folder instead of pressing the default button, so the dialog
        // is still there for the Tab that follows.
        UiTestKey(&p.folderEdit, VK_RETURN);
        UiTestProcessEvents();
        p.folderEdit.GetWindowText(shown);
        UiTestKey(&p.folderEdit, VK_TAB);
        onSelect = CWnd::GetFocus() == &p.selectButton;
    });
    EXPECT_STREQ(shown.GetString(), "C:\\Mivo\\data\\");
    // The folder member was updated by Enter and keeps its value although the dialog was then
    // cancelled by Run.
    EXPECT_STREQ(dlg.folder.GetString(), "C:\\Mivo\\data\\");
    EXPECT_TRUE(onSelect);
}
