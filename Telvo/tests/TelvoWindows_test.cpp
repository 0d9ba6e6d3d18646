// The main window's commands on an editor window, in the process: searches, the line pane,
// the enabling of the commands, the text commands and the modified flag, the file dialogs'
// start names and filters.
#include "MainFrm.h"
#include "PadView.h"
#include "TelvoApp.h"
#include "TelvoStrings.h"

#include "base/strtable.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include <gtest/gtest.h>

namespace {

// Drives a real main window inside the test process: commands go in as WM_COMMAND messages, and
// the tests then look at the selection, the status bar, the modified flag and the message boxes
// recorded. The Editor fixture builds a frame, a document template and one empty document for each
// test and takes them down in a fixed order. Pump handles waiting messages in five rounds, so that
// messages posted while others are handled get their turn too. The file dialog test needs no
// window and calls the functions that work out names and filters directly.
void Pump()
{
    for (int i = 0; i < 5; ++i)
        AfxPumpWaitingMessages();
}

struct Editor : ::testing::Test {
    CMainFrame* frame = new CMainFrame;
    CMultiDocTemplate* tmpl = new CMultiDocTemplate(
        2, RUNTIME_CLASS(CPadDoc), []() -> CFrameWnd* { return new CPadFrame; }, []() -> CView* { return new CPadView; });
    // Borrowed from the frame's active window, so TearDown does not delete it; frame and tmpl are
    // the fixture's own.
    CPadView* view = nullptr;
    void SetUp() override
    {
        UiTestReset();
        TelvoSetLanguage(TELVO_LANGUAGE_FRENCH);
        ASSERT_TRUE(frame->CreateMainWindow());
        tmpl->SetMenu(&frame->m_menuDoc);
        frame->AddDocTemplate(tmpl);
        // A null path asks for a new, empty document together with its frame and view. The
        // template has to be added and have its menu by then, and there is no active view to fetch
        // before this call.
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        view = frame->GetActivePadView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        // The template goes before the frame, and each deletion is followed by pumping, so that
        // messages still waiting are handled before the next step.
        delete tmpl;
        Pump();
        delete frame;
        Pump();
        UiTestReset();
    }
    CString Selected() const { return view->GetSelText(); }
};

TEST_F(Editor, NextLetterSearchesSelectWordsWrapAndReportNothingFound)
{
    view->SetEditText("G1 F0 F200\r\nN10 T3 F 350\r\nN20 T0 T5");
    view->SetSel(0, 0);
    frame->SendMessage(WM_COMMAND, ID_TELVO_NEXT_F);
    EXPECT_STREQ(Selected().GetString(), "F200") << "F0 has the value 0";
    // Each search goes on from the selection the one before left, so the order of these commands
    // matters: F200, then F 350, then past T0 to T5, then round to T3.
    frame->SendMessage(WM_COMMAND, ID_TELVO_NEXT_F);
    EXPECT_STREQ(Selected().GetString(), "F 350") << "letter, blank and digits";
    frame->SendMessage(WM_COMMAND, ID_TELVO_NEXT_T);
    EXPECT_STREQ(Selected().GetString(), "T5") << "T0 has the value 0";
    frame->SendMessage(WM_COMMAND, ID_TELVO_NEXT_T);
    EXPECT_STREQ(Selected().GetString(), "T3 ") << "wraps to the first; the run takes the blank after it";
    EXPECT_TRUE(UiTestMessageBoxTexts().empty());
    // No S word: message 5000 and the selection stays.
    frame->SendMessage(WM_COMMAND, ID_TELVO_NEXT_S);
    EXPECT_STREQ(Selected().GetString(), "T3 ");
    // Exactly one box, so neither the four hits nor the wrap before it reported anything.
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_STREQ(UiTestMessageBoxTexts()[0].GetString(), LoadString(IDS_TELVO_NOT_FOUND).GetString());
}

TEST_F(Editor, LinePaneAndCommandEnablingFollowTheView)
{
    frame->UpdateLinePane();
    EXPECT_STREQ(frame->m_wndStatusBar.GetPaneText(1).GetString(), "Ln 1");
    // With no text there is nothing to go to, search or change, so all ten commands have to be
    // off.
    for (UINT id : {ID_TELVO_GOTO_LINE, ID_TELVO_FIND_BLOCK, ID_TELVO_FIND_TOOL, ID_TELVO_NEXT_F, ID_TELVO_NEXT_S,
                    ID_TELVO_NEXT_T, ID_TELVO_GO_END, ID_TELVO_GO_TOP, ID_TELVO_CLEAN, ID_TELVO_LINE_ENDS})
        EXPECT_FALSE(frame->CommandEnabled(id)) << id << " on an empty view";
    // A command refused by its enabling does nothing (the accelerator or the button too).
    frame->SendMessage(WM_COMMAND, ID_TELVO_NEXT_F);
    EXPECT_TRUE(UiTestMessageBoxTexts().empty());
    CString text;
    for (int i = 1; i <= 20; ++i) {
        CString line;
        // Every line ends in CR LF, the last included, so the view holds 21 lines with an empty
        // one at the end. That is why the end of the text shows as "Ln 21".
        line.Format("N%d G1 X%d\r\n", i * 10, i);
        text += line;
    }
    view->SetEditText(text);
    for (UINT id : {ID_TELVO_GOTO_LINE, ID_TELVO_FIND_BLOCK, ID_TELVO_NEXT_F, ID_TELVO_GO_END, ID_TELVO_CLEAN})
        EXPECT_TRUE(frame->CommandEnabled(id)) << id;
    view->SetSel(view->LineIndex(11) + 2, view->LineIndex(11) + 2);
    frame->UpdateLinePane();
    EXPECT_STREQ(frame->m_wndStatusBar.GetPaneText(1).GetString(), "Ln 12");
    frame->SendMessage(WM_COMMAND, ID_TELVO_GO_END);
    frame->UpdateLinePane();
    EXPECT_STREQ(frame->m_wndStatusBar.GetPaneText(1).GetString(), "Ln 21");
}

TEST_F(Editor, TextCommandsMarkTheDocumentOnlyWhenTheyChangeIt)
{
    CDocument* doc = view->GetDocument();
    view->SetEditText("N10 G01 X5. Y3\r\nN20\r\n");
    // Cleared after the text is set, so that the flag seen afterwards comes from the command
    // alone. The same is done before each later check.
    doc->SetModifiedFlag(FALSE);
    frame->SendMessage(WM_COMMAND, ID_TELVO_INSERT_SPACES);
    EXPECT_FALSE(doc->IsModified()) << "nothing to insert";
    frame->SendMessage(WM_COMMAND, ID_TELVO_REMOVE_SPACES);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_STREQ(view->GetEditText().GetString(), "N10G01X5.Y3\r\nN20\r\n");
    doc->SetModifiedFlag(FALSE);
    frame->SendMessage(WM_COMMAND, ID_TELVO_INSERT_SPACES);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_STREQ(view->GetEditText().GetString(), "N10 G01 X5. Y3\r\nN20\r\n");
    // RemoveEmptyLines takes out the line of blanks and the empty one, then Clean drops the tab,
    // which joins "N2" and "X1" into "N2X1".
    view->SetEditText("N1\r\n   \r\n\r\nN2\tX1\r\n");
    doc->SetModifiedFlag(FALSE);
    frame->SendMessage(WM_COMMAND, ID_TELVO_REMOVE_EMPTY_LINES);
    frame->SendMessage(WM_COMMAND, ID_TELVO_CLEAN);
    EXPECT_STREQ(view->GetEditText().GetString(), "N1\r\nN2X1\r\n");
    EXPECT_TRUE(doc->IsModified());
    // Going to the top leaves a bare caret at 0, with both ends of the selection equal.
    frame->SendMessage(WM_COMMAND, ID_TELVO_GO_TOP);
    int a, b;
    view->GetSel(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

TEST(TelvoFileDialogs, StartNamesAndFiltersFollowTheMachineExtension)
{
    struct Case {
        const char* docPath;
        const char* ext;
        const char* saveName;
        const char* saveFilter;
        const char* openName;
    } cases[] = {
        {"", "-", "/nc/*", "Tous les fichiers (*.*)|*.*||", "/nc/"},
        {"", "", "/nc/*.ISO", "Fichier (*.ISO)|*.ISO|Tous les fichiers (*.*)|*.*||", "/nc/*.ISO"},
        {"/w/part.iso", "H", "/nc/part.H", "Fichier (*.H)|*.H|Tous les fichiers (*.*)|*.*||", "/nc/*.H"},
        {"/w/prog", "-", "/nc/prog", "Tous les fichiers (*.*)|*.*||", "/nc/"},
    };
    for (const Case& c : cases) {
        CString name, filter;
        CPadDoc::SaveAsStart(c.docPath, "/nc/", c.ext, name, filter);
        EXPECT_STREQ(name.GetString(), c.saveName) << c.docPath << " " << c.ext;
        EXPECT_STREQ(filter.GetString(), c.saveFilter);
        MachFilesProperties files;
        // The open dialog takes folder and extension from the machine's record and knows no
        // document, so its name is the folder with a pattern, or the folder alone for "-".
        files.default_dir = "/nc/";
        files.ext_file = c.ext;
        CTelvoApp::OpenDialogStart(files, name, filter);
        EXPECT_STREQ(name.GetString(), c.openName);
        EXPECT_STREQ(filter.GetString(), c.saveFilter) << "the open dialog's filter is Save As's";
    }
}

} // namespace
