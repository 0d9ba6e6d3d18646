// The dialog built in memory: its layout in dialog units, its template block, the ids it
// hands out, the forwarded commands, its data exchange and the controls it creates.
#include "ControlsTestKit.h"

#include "controls/DynDialog.h"
#include "ui/DateTimeCtrls.h"
#include "base/localmem.h"

#include <cstring>
#include <string>

namespace {

// A parent that records the commands it is sent.
class CommandParent : public CHostDialog
{
};

// The words of a template block as the platform sees them.
struct BlockReader
{
    // The reader only moves forward from this start and does not know where the block ends, so the
    // calls must follow the order of the fields exactly.
    const unsigned char* base;
    size_t at = 0;
    // Copied byte by byte because a field may lie at an address its type is not aligned for.
    WORD Word() { WORD w; std::memcpy(&w, base + at, 2); at += 2; return w; }
    DWORD Dword() { DWORD d; std::memcpy(&d, base + at, 4); at += 4; return d; }
    std::u16string Text()
    {
        // Takes 16-bit characters up to the zero word and consumes that too, so an empty text
        // still moves the reader by two bytes.
        std::u16string s;
        for (WORD w = Word(); w; w = Word())
            s.push_back(static_cast<char16_t>(w));
        return s;
    }
    // Rounds up to the next multiple of four, counted from the start of the block: 30 becomes 32,
    // and 32 stays.
    void Align() { at = (at + 3) & ~static_cast<size_t>(3); }
};

} // namespace

TEST(DynDialog, DefaultButtonsAndLayoutInDialogUnits)
{
    UiTestReset();
    CDynDialogEx dlg(nullptr);
    EXPECT_EQ(dlg.GetNextY(), 10);
    // The checks run inside a callback; this flag proves that it was called at all.
    bool checked = false;
    // Queued before DoModal(), which does not return until the dialog ends. The step therefore has
    // to finish by clicking a button.
    UiTestPushDialogStep([&](CDialog& d) {
        auto& dyn = static_cast<CDynDialogEx&>(d);
        EXPECT_EQ(dyn.GetNextY(), 16 + 24);   // moved by 6, then 12 per button
        ASSERT_EQ(dyn.GetItems().size(), 2u);
        const CDynDialogItem* ok = dyn.GetItems()[0];
        const CDynDialogItem* cancel = dyn.GetItems()[1];
        // Both buttons are 50 units wide on one row with a gap of 5, although each of them moves
        // the next free line on.
        EXPECT_EQ(CRect(ok->m_rect), CRect(10, 16, 60, 30));
        EXPECT_EQ(CRect(cancel->m_rect), CRect(65, 16, 115, 30));
        EXPECT_STREQ(ok->m_caption.GetString(), "OK");
        EXPECT_STREQ(cancel->m_caption.GetString(), "Annuleren");
        EXPECT_EQ(ok->m_id, static_cast<UINT>(IDOK));
        EXPECT_EQ(cancel->m_id, static_cast<UINT>(IDCANCEL));
        // The right and bottom edges of the last button plus 5 units: 115 + 5 and 30 + 5.
        EXPECT_EQ(dyn.GetCX(), 120);
        EXPECT_EQ(dyn.GetCY(), 35);
        // The buttons exist at their rectangles mapped with the dialog's font.
        CWnd* b = d.GetDlgItem(IDOK);
        ASSERT_NE(b, nullptr);
        // The expected rectangle goes through the dialog's own mapping, so the comparison holds
        // for whatever font is in use.
        RECT expected{10, 16, 60, 30};
        d.MapDialogRect(&expected);
        CRect r;
        b->GetWindowRect(&r);
        d.ScreenToClient(&r);
        EXPECT_EQ(r, CRect(expected));
        checked = true;
        UiTestClickButton(&d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(checked);
}

TEST(DynDialog, ControlsWithoutRectanglesAndTypeCodes)
{
    CDynDialogEx dlg(nullptr);
    // With no rectangle each control goes on the next free line, 12 units below the one before:
    // 10, 22, 34.
    for (int i = 0; i < 3; ++i)
        dlg.AddDlgControl(130, "Texte", WS_CHILD | WS_VISIBLE, 0, nullptr, nullptr, 0);
    ASSERT_EQ(dlg.GetItems().size(), 3u);
    EXPECT_EQ(dlg.GetItems()[0]->m_rect.top, 10);
    EXPECT_EQ(dlg.GetItems()[1]->m_rect.top, 22);
    EXPECT_EQ(dlg.GetItems()[2]->m_rect.top, 34);
    EXPECT_EQ(dlg.GetItems()[0]->m_rect.right, 120);   // by type code
    EXPECT_EQ(dlg.GetItems()[0]->m_rect.bottom, 22);
    dlg.AddDlgControl("EDIT", "", WS_CHILD, 0);
    // The two overloads have different default widths: a control added by class name reaches
    // further right than one added by type code.
    EXPECT_EQ(dlg.GetItems()[3]->m_rect.right, 270);   // by class name
    EXPECT_STREQ(dlg.GetItems()[0]->m_strClassName.GetString(), "STATIC");

    struct Case { const char* name; int code; };
    // A longer name matches by its beginning, with case respected: "BUTTONX" counts as a button
    // and "buttonx" does not. A name that matches nothing, such as the bare "Sys", gives 0.
    const Case cases[] = {{"BUTTON", 128}, {"BUTTONX", 128}, {"buttonx", 0}, {"SysMonthCal32", 144},
                          {"SysDateTimePick32", 143}, {"ComboBoxEx32", 146}, {"COMBOBOX", 133}, {"Sys", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CDynDialogItem::TypeCodeOf(c.name), c.code) << c.name;
    EXPECT_STREQ(CDynDialogItem::ClassNameOf(136).GetString(), "msctls_trackbar32");
    // 127 and 147 lie just outside the known codes, which run from 128 to 146; both give an empty
    // name.
    EXPECT_TRUE(CDynDialogItem::ClassNameOf(127).IsEmpty());
    EXPECT_TRUE(CDynDialogItem::ClassNameOf(147).IsEmpty());
}

TEST(DynDialog, IdsZeroComeFromOneCounterForEveryDialog)
{
    CDynDialogEx a(nullptr), b(nullptr);
    const UINT first = a.AddDlgControl("STATIC", "", WS_CHILD, 0);
    const UINT second = b.AddDlgControl(129, "", WS_CHILD, 0);
    const UINT given = a.AddDlgControl("STATIC", "", WS_CHILD, 0, nullptr, nullptr, 77);
    // Only a lower bound is checked, because dialogs made by other tests may have moved the
    // counter already.
    EXPECT_GE(first, 1024u);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(given, 77u);
    // The id given as 77 used up no number: the counter gave first to a, first + 1 to b, and now
    // gives first + 2.
    EXPECT_EQ(a.AddDlgControl("STATIC", "", WS_CHILD, 0), first + 2);
}

TEST(DynDialog, TemplateBlockItemsStartOnFourByteBoundaries)
{
    CDynDialogEx dlg(nullptr);
    dlg.SetWindowTitle("Essai");
    const RECT r1{5, 6, 50, 20}, r2{7, 30, 90, 44};
    // Captions of odd and even lengths.
    dlg.AddSubclassedDlgControl("BUTTON", "Oui", WS_CHILD | WS_VISIBLE, 0, &r1, 301);
    dlg.AddSubclassedDlgControl("EDIT", "ab", WS_CHILD | WS_VISIBLE, 0x200, &r2, 302);
    dlg.AddSubclassedDlgControl("STATIC", "Texte", WS_CHILD | WS_VISIBLE, 0, nullptr, 303);
    EXPECT_EQ(dlg.GetTemplateItemCount(), 3);
    // The block belongs to the caller: it is locked for each reading and freed with LocalFree() at
    // the end.
    HLOCAL block = dlg.BuildTemplateBlock("MS Sans Serif", 8);
    ASSERT_NE(block, nullptr);
    BlockReader rd{static_cast<const unsigned char*>(LocalLock(block))};
    // The header comes in the fixed order of a dialog template: style, extended style, number of
    // items, rectangle, menu, class, title, then font size and face.
    EXPECT_EQ(rd.Dword(), 0x10C80040u);
    EXPECT_EQ(rd.Dword(), 1u);
    EXPECT_EQ(rd.Word(), 3);
    rd.at += 8;   // x, y, cx, cy
    EXPECT_EQ(rd.Word(), 0);   // menu
    EXPECT_EQ(rd.Word(), 0);   // class
    EXPECT_EQ(rd.Text(), u"Essai");
    EXPECT_EQ(rd.Word(), 8);
    EXPECT_EQ(rd.Text(), u"MS Sans Serif");
    // With its closing zero "Oui" takes four words and "ab" three, so the items need different
    // padding before the next one.
    const std::u16string captions[] = {u"Oui", u"ab", u"Texte"};
    // The predefined class atoms of button, edit and static; the word 0xFFFF before each says that
    // an atom follows and not a class name.
    const WORD atoms[] = {0x80, 0x81, 0x82};
    for (int i = 0; i < 3; ++i) {
        rd.Align();
        EXPECT_EQ(rd.at % 4, 0u);
        rd.at += 4 + 4 + 8;   // styles and rectangle
        EXPECT_EQ(rd.Word(), 301 + i);
        EXPECT_EQ(rd.Word(), 0xFFFF);
        EXPECT_EQ(rd.Word(), atoms[i]);
        EXPECT_EQ(rd.Text(), captions[i]);
        // The length of the creation data, none here; the next item starts at the following
        // four-byte boundary.
        EXPECT_EQ(rd.Word(), 0);
    }
    LocalUnlock(block);

    // The platform reads the same block back into its description.
    CDialogTemplate t;
    ASSERT_TRUE(ReadDialogTemplateBlock(static_cast<LPCDLGTEMPLATE>(LocalLock(block)), t));
    EXPECT_STREQ(t.m_caption.GetString(), "Essai");
    EXPECT_STREQ(t.m_fontFace.GetString(), "MS Sans Serif");
    EXPECT_EQ(t.m_fontSize, 8);
    ASSERT_EQ(t.m_entries.size(), 3u);
    EXPECT_EQ(t.m_entries[1].item.className, "EDIT");
    EXPECT_STREQ(t.m_entries[1].item.text.GetString(), "ab");
    // A template item stores a position and a size, so 83 by 14 at 7, 30 has to come back as right
    // 90 and bottom 44.
    EXPECT_EQ(CRect(t.m_entries[1].item.units), CRect(7, 30, 90, 44));
    EXPECT_EQ(t.m_entries[2].item.id, 303u);
    LocalUnlock(block);
    LocalFree(block);
}

TEST(DynDialog, TemplateControlsAreMadeAndCommandsReachTheParentFirst)
{
    UiTestReset();
    CHostDialog parent;
    ASSERT_TRUE(parent.Open());
    CDynDialogEx dlg(&parent);
    const RECT r{10, 10, 80, 24};
    dlg.AddSubclassedDlgControl("BUTTON", "Appliquer", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, &r, 401);
    CString text = "d\xE9part";
    // The dialog works on the string through this pointer: its text fills the edit when the dialog
    // opens, and OK writes the edited text back into it.
    dlg.AddDlgControl("EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, nullptr, &text, 402);
    bool seen = false;
    UiTestPushDialogStep([&](CDialog& d) {
        CWnd* apply = d.GetDlgItem(401);
        ASSERT_NE(apply, nullptr);
        CString caption;
        apply->GetWindowText(caption);
        EXPECT_STREQ(caption.GetString(), "Appliquer");
        CString shown;
        d.GetDlgItemText(402, shown);
        EXPECT_STREQ(shown.GetString(), "d\xE9part");
        // Forgets what the parent heard while the dialog was opening, so that the click alone is
        // counted.
        parent.log.clear();
        UiTestClickButton(&d, 401);
        const auto commands = parent.Of(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(LOWORD(commands[0].wParam), 401);
        // The literal is split because "e" is a hex digit and would be read as part of the escape.
        d.SetDlgItemText(402, "arriv\xE9" "e");
        seen = true;
        UiTestClickButton(&d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(seen);
    EXPECT_STREQ(text.GetString(), "arriv\xE9" "e");
    // OK and Cancel are the dialog's own: the parent heard neither.
    for (const Logged& l : parent.Of(WM_COMMAND))
        EXPECT_NE(LOWORD(l.wParam), IDOK);
    parent.DestroyWindow();
}

TEST(DynDialog, AnActiveXItemIsRefusedAndTheDialogStillRuns)
{
    UiTestReset();
    CDynDialogEx dlg(nullptr);
    // The name is no known window class, so creating the item fails. The user gets a message, and
    // the dialog opens without that control.
    dlg.AddDlgControl("Shell.Explorer.2", "", WS_CHILD | WS_VISIBLE, 0);
    UiTestPushDialogStep([](CDialog& d) { UiTestClickButton(&d, IDCANCEL); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    // The message box is recorded and does not wait for an answer, so the dialog can go on to its
    // queued step.
    EXPECT_STREQ(UiTestMessageBoxTexts().back().GetString(), "Failed to create DlgItem.");
}

TEST(DynDialog, DateExchangeAndModelessRun)
{
    UiTestReset();
    CDynDialogEx dlg(nullptr);
    COleDateTime date(2024, 2, 29, 0, 0, 0);
    CTime time(2024, 2, 29, 13, 45, 10);
    const RECT dp{7, 13, 60, 26}, tp{67, 13, 120, 26};
    // The dialog writes through these addresses on OK, so date and time must live as long as its
    // window is open.
    dlg.AddDlgControl("SysDateTimePick32", "", 0x50010020, 0, &dp, &date, 501);
    dlg.AddDlgControl("SysDateTimePick32", "", 0x50010029, 0, &tp, &time, 502);
    // There is no OK button to click now, which is why the test sends the IDOK command itself
    // further down.
    dlg.SetUseSystemButtons(false);
    dlg.SetUseModeless(true);
    // In modeless use DoModal() returns at once with the window open, so the result tells success
    // and not which button was pressed.
    ASSERT_TRUE(dlg.DoModal());
    ASSERT_NE(dlg.m_hWnd, nullptr);
    SYSTEMTIME st{};
    ASSERT_EQ(dlg.GetDlgItem(501)->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), GDT_VALID);
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 29);
    ASSERT_EQ(dlg.GetDlgItem(502)->SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), GDT_VALID);
    EXPECT_EQ(st.wHour, 13);
    EXPECT_EQ(st.wMinute, 45);
    // The structure still holds the time just read, so only the hour changes.
    st.wHour = 8;
    dlg.GetDlgItem(502)->SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(dlg.m_hWnd, nullptr);   // a modeless OK destroys the window
    // The exchange with the bound variable took place before the window went, so the edited hour
    // has arrived.
    EXPECT_EQ(time.GetHour(), 8);
}
