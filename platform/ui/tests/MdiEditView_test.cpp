// The edit view (text, positions, undo, wrap, file form) and the multiple-document frame.
#include "ui/EditView.h"
#include "ui/MDI.h"
#include "ui/Menu.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"
#include "ui/Wnd_p.h"

#include "base/CArchive.h"
#include "base/CFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// The tests drive an edit view and a multiple-document frame and compare text, positions, menus
// and window geometry with expected values. CTextDoc passes its archive to its first view, so
// opening or saving a document moves that view's raw text. ViewFixture hosts one view in a plain
// frame, and a test that needs a document attaches one by hand; MdiFixture lets a document
// template make the document, child frame and view together. After closing children those tests
// pump messages before counting what is left.
class CTextDoc : public CDocument {
    DECLARE_DYNCREATE(CTextDoc)
public:
    void Serialize(CArchive& ar) override
    {
        // A document without a view reads and writes nothing. The cast is unchecked and relies on
        // the tests attaching only edit views.
        if (!m_views.empty())
            static_cast<CEditView*>(m_views.front())->SerializeRaw(ar);
    }
};
// Supplies the runtime class from which the template in MdiFixture creates its documents.
IMPLEMENT_DYNCREATE(CTextDoc, CDocument)

CView* MakeEditView() { return new CEditView; }
CFrameWnd* MakeChild() { return new CMDIChildWnd; }

void Pump()
{
    // One pass may post work for the next, such as a deferred deletion, so several are made. The
    // number is a fixed bound, not a wait until the queue is empty.
    for (int i = 0; i < 5; ++i)
        AfxPumpWaitingMessages();
}

std::string ScratchDir()
{
    // mkdtemp writes the final name over the X's, so this must be a writable array; the result
    // points into it and is copied into the string before the array goes.
    char tmpl[] = "/tmp/mdiedit_XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "/tmp";
}

// An edit view alone in a frame.
struct ViewFixture : ::testing::Test {
    CFrameWnd frame;
    // The fixture owns the view: TearDown first destroys the frame's window, then deletes the
    // view.
    CEditView* view = new CEditView;
    void SetUp() override
    {
        ASSERT_TRUE(frame.LoadFrame("t", nullptr, CRect(0, 0, 500, 300)));
        ASSERT_TRUE(view->CreateView(&frame, AFX_IDW_PANE_FIRST));
        frame.SetClientWindow(view);
    }
    void TearDown() override
    {
        frame.DestroyWindow();
        delete view;
    }
};

// Positions as the system counts them: the caret can stand before a CR LF, not inside it.
TEST_F(ViewFixture, PositionsCountCrLfAsTwoAgainstABruteForceReference)
{
    // The fixed seed gives the same twenty texts on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        std::string text;
        const int n = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) {
            const unsigned r = rng() % 10;
            // Two draws in ten add a line end, the others one capital letter. A CR therefore never
            // stands without its LF, which the counting below relies on.
            text += r < 2 ? "\r\n" : std::string(1, static_cast<char>('A' + rng() % 26));
        }
        view->SetEditText(text.c_str());
        ASSERT_EQ(std::string(view->GetEditText().GetString()), text);
        ASSERT_EQ(view->GetTextLength(), static_cast<int>(text.size()));
        int lines = 1;
        // One line more than there are CRs. Leaving out the last character loses nothing, as a CR
        // is never last: "A\r\nB" gives 2.
        for (size_t i = 0; i + 1 < text.size(); ++i)
            lines += text[i] == '\r';
        ASSERT_EQ(view->GetLineCount(), lines);
        int line = 0;
        for (int p = 0; p <= static_cast<int>(text.size()); ++p) {
            // In "A\r\nB" position 2 lies between CR and LF, so the caret is expected back at 1;
            // positions 1 and 3 stay as they are.
            const bool insideCrLf = p > 0 && text[static_cast<size_t>(p) - 1] == '\r';
            view->SetSel(p, p);
            int a, b;
            view->GetSel(a, b);
            EXPECT_EQ(a, insideCrLf ? p - 1 : p) << text << " at " << p;
            EXPECT_EQ(view->LineFromChar(p), line) << text << " at " << p;
            if (p < static_cast<int>(text.size()) && text[static_cast<size_t>(p)] == '\n')
                ++line;
        }
        // The start of each line.
        int start = 0;
        // For "A\r\nB" the starts are 0 and 1 + 2 = 3. After the last line no CR LF is found and
        // start falls to 0, but the loop ends before that value is compared.
        for (int l = 0; l < lines; ++l) {
            EXPECT_EQ(view->LineIndex(l), start);
            const size_t crlf = text.find("\r\n", static_cast<size_t>(start));
            start = crlf == std::string::npos ? 0 : static_cast<int>(crlf) + 2;
        }
        EXPECT_EQ(view->LineIndex(lines), -1);
    }
}

TEST_F(ViewFixture, SelectionReplaceUndoAndTheModifiedFlag)
{
    CTextDoc doc;
    // The modified flag lives in the document, so the view needs one here. It is a local that goes
    // before the fixture's view, hence the RemoveView at the end.
    doc.AddView(view);
    view->SetEditText("N10 G0\r\nN20 T3\r\nN30");
    EXPECT_FALSE(doc.IsModified()) << "setting the text is not an edit";
    EXPECT_FALSE(view->CanUndo());
    // The first line takes 6 characters and its CR LF 2, so "N20 " covers 8 to 11 and "T3" covers
    // 12 and 13; the end position is exclusive.
    view->SetSel(12, 14);
    EXPECT_STREQ(view->GetSelText().GetString(), "T3");
    view->ReplaceSel("T12", TRUE);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_STREQ(view->GetEditText().GetString(), "N10 G0\r\nN20 T12\r\nN30");
    int a, b;
    view->GetSel(a, b);
    // The caret ends behind the inserted text: 12 + 3 = 15, with nothing selected.
    EXPECT_EQ(a, 15);
    EXPECT_EQ(b, 15);
    EXPECT_TRUE(view->Undo());
    EXPECT_STREQ(view->GetEditText().GetString(), "N10 G0\r\nN20 T3\r\nN30");
    // A replacement across a line end, and one that cannot be undone.
    view->SetSel(4, 10);
    // Positions 4 to 9 hold "G0", the CR LF and "N2", so the "0" of N20 is kept and follows the Y.
    // FALSE leaves no undo step, not even an earlier one.
    view->ReplaceSel("X\r\nY", FALSE);
    EXPECT_STREQ(view->GetEditText().GetString(), "N10 X\r\nY0 T3\r\nN30");
    EXPECT_FALSE(view->CanUndo());
    // Select all, and a search that wraps nowhere.
    view->SelectAll();
    view->GetSel(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, view->GetTextLength());
    view->SetSel(0, 0);
    // The lower-case text matches because the last argument is FALSE. The match starts at 5 + 2 +
    // 5 + 2 = 14 and is left selected, so the next search goes on from there.
    EXPECT_TRUE(view->FindText("n30", TRUE, FALSE));
    view->GetSel(a, b);
    EXPECT_EQ(a, 14);
    EXPECT_FALSE(view->FindText("N30", TRUE, TRUE)) << "no second N30 after the first";
    doc.RemoveView(view);
}

TEST_F(ViewFixture, WordWrapKeepsTextAndSelectionTabStopsFollowTheFont)
{
    // Far wider than the 500 pixel frame, so wrapping has to break it.
    const std::string line(400, 'X');
    view->SetEditText((line + "\r\nN2").c_str());
    view->SetSel(3, 250);
    view->SetWordWrap(TRUE);
    EXPECT_TRUE(view->GetWordWrap());
    int a, b;
    view->GetSel(a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 250);
    // 400 + 2 + 2: the breaks made by wrapping are display only and add no characters.
    EXPECT_EQ(view->GetTextLength(), 404);
    view->SetWordWrap(FALSE);
    EXPECT_FALSE(view->GetWordWrap());
    auto* edit = qobject_cast<QPlainTextEdit*>(WidgetOf(view));
    ASSERT_NE(edit, nullptr);
    // Tab stops count in quarters of the average character width, so 32 is eight characters and 16
    // is four. Only their ratio is compared, as the pixel distance depends on the font.
    view->SetTabStops(32);
    const double eight = edit->tabStopDistance();
    view->SetTabStops(16);
    EXPECT_NEAR(edit->tabStopDistance() * 2, eight, 0.01);
    EXPECT_GT(eight, 0);
}

// The file form is the bytes: CR LF and every byte from 0x80 on come back as they were.
TEST_F(ViewFixture, RawFileFormSavedAndReadByteForByte)
{
    std::string bytes = "%\r\nN10 G0 X1.\r\n(";
    // The counter is an int: a char could not pass 0xFF and end the loop.
    for (int c = 0x80; c <= 0xFF; ++c)
        bytes += static_cast<char>(c);
    // Also covers a tab, a control byte, an empty line and a last line without a line end.
    bytes += ")\r\n\tN20\x01\r\n\r\nM30";
    const std::string dir = ScratchDir();
    const std::string in = dir + "/in.iso", out = dir + "/out.iso";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the document opens it.
    std::ofstream(in, std::ios::binary) << bytes;
    CTextDoc doc;
    doc.AddView(view);
    ASSERT_TRUE(doc.OnOpenDocument(in.c_str()));
    EXPECT_EQ(std::string(view->GetEditText().GetString()), bytes);
    ASSERT_TRUE(doc.OnSaveDocument(out.c_str()));
    std::ifstream f(out, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string back((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, bytes);
    doc.RemoveView(view);
    std::remove(in.c_str());
    std::remove(out.c_str());
    // rmdir removes only an empty directory, so both files go first.
    rmdir(dir.c_str());
}

struct MdiFixture : ::testing::Test {
    // Frame and template are on the heap so that TearDown can set the order of their deletion and
    // pump after each. The menus are members and outlive both, which refer to them by pointer.
    CMDIFrameWnd* main = new CMDIFrameWnd;
    CMultiDocTemplate* tmpl = new CMultiDocTemplate(2, RUNTIME_CLASS(CTextDoc), MakeChild, MakeEditView);
    CMenu noDoc, withDoc;
    void SetUp() override
    {
        UiTestReset();
        noDoc.CreateMenu();
        CMenu file;
        file.CreatePopupMenu();
        file.AppendMenu(MF_STRING, ID_FILE_NEW, "&Nouveau");
        // Detach hands the popup to the menu bar; otherwise the local CMenu would destroy it at
        // the end of SetUp.
        noDoc.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.Detach()), "&Fichier");
        withDoc.CreateMenu();
        CMenu file2, win;
        file2.CreatePopupMenu();
        file2.AppendMenu(MF_STRING, ID_FILE_CLOSE, "&Fermer");
        win.CreatePopupMenu();
        win.AppendMenu(MF_STRING, ID_WINDOW_CASCADE, "&Cascade");
        withDoc.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file2.Detach()), "&Fichier");
        withDoc.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(win.Detach()), "Fe&netre");
        main->SetDefaultMenu(&noDoc);
        ASSERT_TRUE(main->LoadFrame("Telvo", nullptr, CRect(0, 0, 900, 700)));
        tmpl->SetMenu(&withDoc);
        tmpl->SetDocName("Telvo");
        main->AddDocTemplate(tmpl);
        main->ShowWindow(SW_SHOWNORMAL);
    }
    void TearDown() override
    {
        delete tmpl;
        Pump();
        delete main;
        Pump();
        UiTestReset();
    }
};

TEST_F(MdiFixture, ChildrenMenusTitlesAndClosing)
{
    EXPECT_EQ(main->GetMenu(), &noDoc);
    // Sent as a command, as a menu choice would be. With one template registered there is nothing
    // to choose between.
    main->SendMessage(WM_COMMAND, ID_FILE_NEW);
    CDocument* first = main->GetActiveDocument();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(main->GetMenu(), &withDoc) << "a document's menu while one is open";
    EXPECT_STREQ(first->GetTitle().GetString(), "Telvo1");
    CDocument* second = tmpl->OpenDocumentFile(nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(main->GetChildren().size(), 2u);
    EXPECT_EQ(main->GetActiveDocument(), second);
    CString caption;
    main->GetWindowText(caption);
    EXPECT_STREQ(caption.GetString(), "Telvo - Telvo2");
    // Commands of the active child reach its view's document.
    auto* view2 = static_cast<CEditView*>(main->MDIGetActive()->GetActiveView());
    // SetEditText leaves the document unmodified; the ReplaceSel at the end of "N1" is the edit
    // that makes closing ask.
    view2->SetEditText("N1");
    view2->SetSel(2, 2);
    view2->ReplaceSel("\r\nN2", TRUE);
    ASSERT_TRUE(second->IsModified());
    // Cancel at the question keeps the document; No closes it.
    UiTestPushMessageBoxAnswer(IDCANCEL);
    // The command goes to the active child, the second document. Cancel must leave both children
    // in place after exactly one question.
    main->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    Pump();
    EXPECT_EQ(main->GetChildren().size(), 2u);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    UiTestPushMessageBoxAnswer(IDNO);
    main->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    Pump();
    EXPECT_EQ(main->GetChildren().size(), 1u);
    EXPECT_EQ(tmpl->GetDocuments().size(), 1u);
    EXPECT_EQ(main->GetActiveDocument(), first);
    // The close box asks the child too.
    QWidget* w = WidgetOf(main->MDIGetActive());
    ASSERT_NE(w, nullptr);
    // The child's widget sits inside the QMdiSubWindow that carries the title bar, so closing that
    // parent acts like its close box. The first document was never edited, so no answer is queued.
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->close();
    Pump();
    EXPECT_TRUE(main->GetChildren().empty());
    EXPECT_TRUE(tmpl->GetDocuments().empty());
    EXPECT_EQ(main->GetMenu(), &noDoc) << "the frame's own menu again";
    EXPECT_EQ(main->GetActiveDocument(), nullptr);
}

TEST_F(MdiFixture, OpenFailureLeavesNothingAndTileShareTheClientArea)
{
    EXPECT_EQ(tmpl->OpenDocumentFile("/nonexistent/dir/x.iso"), nullptr);
    Pump();
    EXPECT_TRUE(main->GetChildren().empty());
    EXPECT_TRUE(tmpl->GetDocuments().empty());
    // Drops whatever the failed open recorded before the next part starts.
    UiTestReset();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
    // One child is maximised first, so tiling also has to bring it back to the normal state.
    main->MDIGetActive()->ActivateFrame(SW_SHOWMAXIMIZED);
    EXPECT_EQ(main->MDIGetActive()->GetShowCmd(), SW_SHOWMAXIMIZED);
    main->SendMessage(WM_COMMAND, ID_WINDOW_TILE_VERT);
    int x = 0;
    for (CMDIChildWnd* c : main->GetChildren()) {
        auto* sub = qobject_cast<QMdiSubWindow*>(WidgetOf(c)->parentWidget());
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->geometry().left(), x);
        EXPECT_EQ(sub->geometry().top(), 0);
        EXPECT_EQ(c->GetShowCmd(), SW_SHOWNORMAL);
        // Qt's right() is left + width - 1, so the next child must start one further: a child at 0
        // of width 300 has right() 299 and the next starts at 300.
        x = sub->geometry().right() + 1;
    }
    // The last child ends exactly at the client area's edge, also when the width does not divide
    // by three.
    EXPECT_EQ(x, WidgetOf(main->GetMDIClient())->width());
    main->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ);
    int y = 0;
    for (CMDIChildWnd* c : main->GetChildren()) {
        auto* sub = qobject_cast<QMdiSubWindow*>(WidgetOf(c)->parentWidget());
        EXPECT_EQ(sub->geometry().top(), y);
        y = sub->geometry().bottom() + 1;
    }
    main->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE);
    // Minimised children in a row at the bottom.
    for (CMDIChildWnd* c : main->GetChildren())
        c->ActivateFrame(2);
    main->SendMessage(WM_COMMAND, ID_WINDOW_ARRANGE);
    const int h = WidgetOf(main->GetMDIClient())->height();
    for (CMDIChildWnd* c : main->GetChildren()) {
        auto* sub = qobject_cast<QMdiSubWindow*>(WidgetOf(c)->parentWidget());
        EXPECT_EQ(c->GetShowCmd(), 2);
        // bottom() is inclusive too, so a child touching the lower edge has bottom() equal to h -
        // 1.
        EXPECT_EQ(sub->geometry().bottom() + 1, h);
    }
    // None of the three documents was edited, so closing them needs no answer.
    EXPECT_TRUE(main->CloseAllChildren());
    Pump();
    EXPECT_TRUE(main->GetChildren().empty());
}

} // namespace
