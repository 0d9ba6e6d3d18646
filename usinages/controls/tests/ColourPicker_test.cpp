// The colour picker and its palette pop-up, driven by mouse and keys.
#include "ControlsTestKit.h"

#include "controls/ColourPalettePopup.h"
#include "controls/ColourPickerXP.h"
#include "base/strtable.h"
#include "ui/SysUi.h"

#include <memory>
#include <unistd.h>

namespace {

// Notifications from the picker carry this id in lParam; the colour of a change or an acceptance
// travels in wParam.
constexpr UINT kPickerId = 31;

// Gives each test a fresh host dialog with one picker on it. The host logs the watched CPN_
// messages in order of arrival, so a test opens the palette with Open(), sends mouse or key input
// to the pop-up and compares host->Sequence() with the expected order. The log is cleared just
// before the input under test, because opening the palette already logs CPN_DROPDOWN.
class PickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTestReset();
        RegisterColourPickerStrings();
        // Palette entry i takes its name from string 200 + i, so entry 16 reads string 216,
        // "Rouge".
        SetColorNames(200);
        host = std::make_unique<CHostDialog>();
        // RegisterHandlers() walks this list once when it runs, so the messages must be named
        // before Open() creates the dialog.
        host->watched = {CPN_SELCHANGE, CPN_DROPDOWN, CPN_CLOSEUP, CPN_SELENDOK, CPN_SELENDCANCEL};
        ASSERT_TRUE(host->Open());
        ASSERT_TRUE(picker.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(20, 20, 120, 46), host.get(), kPickerId));
        picker.SetCustomText(LoadString(199));
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, possibly with the palette still open, so the pop-up
        // is closed here before the picker and the host go.
        if (CColourPalettePopup* p = Popup())
            p->DestroyWindow();
        picker.DestroyWindow();
        host->DestroyWindow();
        // The names are shared by the whole process; going back to the defaults keeps the French
        // ones out of later tests.
        SetColorNames(0);
    }
    // An open palette holds the mouse capture, and that is how it is found. With no capture, or
    // with another window holding it, the cast gives null, which the tests read as "closed".
    CColourPalettePopup* Popup() const { return dynamic_cast<CColourPalettePopup*>(CWnd::GetCapture()); }
    // Clicks the middle of the 100 by 26 picker and returns the pop-up, or null when none opened.
    // Press and release are both sent, as a real click would do.
    CColourPalettePopup* Open()
    {
        UiTestMouse(&picker, WM_LBUTTONDOWN, CPoint(50, 13));
        UiTestMouse(&picker, WM_LBUTTONUP, CPoint(50, 13));
        UiTestProcessEvents();
        return Popup();
    }
    // A point over the element, as the pop-up hit-tests (one margin in).
    static CPoint Over(CColourPalettePopup* p, int element)
    {
        const CRect r = p->ElementRect(element);
        return CPoint(r.CenterPoint().x + p->Margin(), r.CenterPoint().y + p->Margin());
    }
    // Declared before the picker, so it is destroyed after it.
    std::unique_ptr<CHostDialog> host;
    CColourPickerXP picker;
};

} // namespace

TEST(ColourPalette, FrenchNamesAndMissingStrings)
{
    UiTestReset();
    ASSERT_EQ(ColourPaletteCount(), 40);
    RegisterColourPickerStrings();
    SetColorNames(0);
    EXPECT_STREQ(ColourPaletteEntry(16).name.GetString(), "Red");
    // The colour belongs to the entry and does not depend on which names are loaded.
    EXPECT_EQ(ColourPaletteEntry(16).colour, RGB(255, 0, 0));
    SetColorNames(200);
    EXPECT_STREQ(ColourPaletteEntry(0).name.GetString(), "Noir");
    // The names are single-byte text: \xE9 is the e with an acute accent.
    EXPECT_STREQ(ColourPaletteEntry(3).name.GetString(), "Vert fonc\xE9");
    EXPECT_STREQ(ColourPaletteEntry(16).name.GetString(), "Rouge");
    EXPECT_STREQ(ColourPaletteEntry(39).name.GetString(), "Blanc");
    EXPECT_EQ(ColourPaletteEntry(35).colour, RGB(152, 251, 152));
    // The lookup needs an exact match on the colour; anything outside the palette gives -1, not
    // the nearest entry.
    EXPECT_EQ(ColourPaletteIndex(RGB(230, 230, 250)), 38);
    EXPECT_EQ(ColourPaletteIndex(RGB(1, 2, 3)), -1);
    EXPECT_STREQ(LoadString(199).GetString(), "Plus de couleurs");
    // Only the first ten strings exist: the others keep their default names.
    const StringTableRow rows[] = {{900, "n0"}, {901, "n1"}, {902, "n2"}, {903, "n3"}, {904, "n4"},
                                   {905, "n5"}, {906, "n6"}, {907, "n7"}, {908, "n8"}, {909, "n9"}};
    RegisterStringTable(rows, 10);
    // Entry 9 finds string 909, the last one registered. Entry 10 would need 910, so it falls back
    // to its default name and not to the French one loaded before.
    SetColorNames(900);
    EXPECT_STREQ(ColourPaletteEntry(9).name.GetString(), "n9");
    EXPECT_STREQ(ColourPaletteEntry(10).name.GetString(), "Dark yellow");
    EXPECT_STREQ(ColourPaletteEntry(39).name.GetString(), "White");
    SetColorNames(0);
}

TEST_F(PickerTest, TheSketchersVariantStopsTheOwnersRedrawWhileThePopupIsCreated)
{
    constexpr UINT kNcActivate = 0x0086;
    CHostDialog owner;
    owner.watched = {WM_SETREDRAW, kNcActivate};
    ASSERT_TRUE(owner.Open(300, 200, 500, 40));
    CColourPickerXP second;
    ASSERT_TRUE(second.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(20, 20, 120, 46), &owner, kPickerId + 1));
    UiTestProcessEvents();
    // Opens the second picker's palette and cancels it. Popup() goes by the capture, so it finds
    // this pop-up as well as the fixture's. The ASSERT returns from the lambda only, so the lines
    // after each call still run.
    auto open = [&] {
        UiTestMouse(&second, WM_LBUTTONDOWN, CPoint(50, 13));
        UiTestMouse(&second, WM_LBUTTONUP, CPoint(50, 13));
        UiTestProcessEvents();
        ASSERT_NE(Popup(), nullptr);
        UiTestKey(Popup(), VK_ESCAPE);
        UiTestProcessEvents();
    };
    // First round with the setting off: the owner must hear neither message.
    open();
    EXPECT_TRUE(owner.Of(WM_SETREDRAW).empty()) << "Mivo's pickers keep their behaviour";
    EXPECT_TRUE(owner.Of(kNcActivate).empty());
    // The setting is one static value behind a reference, shared by all pickers. It is put back
    // right after the second round, before any ASSERT that could leave the test with it still on.
    CColourPickerXP::OwnerRedrawAroundPopup() = true;
    owner.log.clear();
    open();
    CColourPickerXP::OwnerRedrawAroundPopup() = false;
    // Redraw goes off first, the activation message arrives while it is off, and redraw comes back
    // last. The wParam checks below tell the two WM_SETREDRAW messages apart: FALSE, then TRUE.
    const std::vector<UINT> expected = {WM_SETREDRAW, kNcActivate, WM_SETREDRAW};
    EXPECT_EQ(owner.Sequence(), expected);
    ASSERT_EQ(owner.Of(WM_SETREDRAW).size(), 2u);
    EXPECT_EQ(owner.Of(WM_SETREDRAW)[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(owner.Of(WM_SETREDRAW)[1].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(owner.Of(kNcActivate)[0].wParam, static_cast<WPARAM>(TRUE));
    second.DestroyWindow();
    owner.DestroyWindow();
}

TEST_F(PickerTest, TrackedSelectionThenEscapeRestoresTheColour)
{
    // With tracking on, the picker takes the colour under the mouse while the palette is still
    // open, so cancelling has something to undo.
    picker.SetTrackSelection(TRUE);
    picker.SetColor(RGB(1, 2, 3));
    CColourPalettePopup* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(picker.IsPopupOpen());
    ASSERT_EQ(host->Of(CPN_DROPDOWN).size(), 1u);
    EXPECT_EQ(host->Of(CPN_DROPDOWN)[0].lParam, static_cast<LPARAM>(kPickerId));
    // Drops CPN_DROPDOWN, so that the sequence below starts with the first hover.
    host->log.clear();
    // Elements 0, 16 and 27 are black, red and green; each move makes one of them hot and sends
    // one change.
    for (int element : {0, 16, 27})
        UiTestMouse(p, WM_MOUSEMOVE, Over(p, element));
    EXPECT_EQ(picker.GetColor(), RGB(0, 255, 0));   // followed the hot colour
    UiTestKey(p, VK_ESCAPE);
    UiTestProcessEvents();
    // Going back to the old colour sends no fourth CPN_SELCHANGE. An owner that previews the
    // tracked colours learns of the return from CPN_SELENDCANCEL.
    const std::vector<UINT> expected = {CPN_SELCHANGE, CPN_SELCHANGE, CPN_SELCHANGE, CPN_CLOSEUP, CPN_SELENDCANCEL};
    EXPECT_EQ(host->Sequence(), expected);
    const auto changes = host->Of(CPN_SELCHANGE);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].wParam, RGB(0, 0, 0));
    EXPECT_EQ(changes[1].wParam, RGB(255, 0, 0));
    EXPECT_EQ(changes[2].wParam, RGB(0, 255, 0));
    // WM_COMMAND and WM_NOTIFY are logged whether watched or not and have their own lParam, so
    // they are left out.
    for (const Logged& l : host->log) {
        if (l.message != WM_COMMAND && l.message != WM_NOTIFY) {
            EXPECT_EQ(l.lParam, static_cast<LPARAM>(kPickerId));
        }
    }
    EXPECT_EQ(picker.GetColor(), RGB(1, 2, 3));
    EXPECT_FALSE(picker.IsPopupOpen());
    EXPECT_EQ(Popup(), nullptr);
}

TEST_F(PickerTest, AcceptingSendsAChangeOnlyForANewColour)
{
    picker.SetColor(RGB(255, 0, 0));
    CColourPalettePopup* p = Open();
    ASSERT_NE(p, nullptr);
    // Red is palette entry 16, so the palette opens with that element marked.
    EXPECT_EQ(p->InitialElement(), 16);
    host->log.clear();
    // Enter accepts the colour the picker already has, so no CPN_SELCHANGE is sent, only the close
    // and the acceptance.
    UiTestKey(p, VK_RETURN);
    UiTestProcessEvents();
    EXPECT_EQ(host->Sequence(), (std::vector<UINT>{CPN_CLOSEUP, CPN_SELENDOK}));
    EXPECT_EQ(host->Of(CPN_SELENDOK)[0].wParam, RGB(255, 0, 0));

    // A click on another swatch: the new colour, then the change.
    p = Open();
    ASSERT_NE(p, nullptr);
    // Cleared before the hover, so the sequence covers both the move and the release.
    host->log.clear();
    UiTestMouse(p, WM_MOUSEMOVE, Over(p, 13));
    UiTestMouse(p, WM_LBUTTONUP, Over(p, 13));
    UiTestProcessEvents();
    // A new colour gives two changes: one before the palette closes and one after CPN_SELENDOK. An
    // owner must cope with hearing CPN_SELCHANGE twice for one pick.
    EXPECT_EQ(host->Sequence(), (std::vector<UINT>{CPN_SELCHANGE, CPN_CLOSEUP, CPN_SELENDOK, CPN_SELCHANGE}));
    EXPECT_EQ(picker.GetColor(), RGB(0, 0, 255));
}

TEST_F(PickerTest, ReleasesOnTheMarginAcceptOutsideCancel)
{
    // Not a palette colour, so an accepted swatch could not be mistaken for it.
    picker.SetColor(RGB(40, 40, 40));
    CColourPalettePopup* p = Open();
    ASSERT_NE(p, nullptr);
    UiTestMouse(p, WM_MOUSEMOVE, Over(p, 5));
    UiTestMouse(p, WM_MOUSEMOVE, CPoint(1, 1));   // back onto the margin: nothing hot
    EXPECT_EQ(p->HotElement(), CColourPalettePopup::kNone);
    host->log.clear();
    // The point lies inside the pop-up but over no element. With nothing hot the release accepts
    // the picker's present colour, so CPN_SELENDOK carries 40, 40, 40 and no change is sent.
    UiTestMouse(p, WM_LBUTTONUP, CPoint(1, 1));
    EXPECT_EQ(host->Sequence(), (std::vector<UINT>{CPN_CLOSEUP, CPN_SELENDOK}));
    EXPECT_EQ(host->Of(CPN_SELENDOK)[0].wParam, RGB(40, 40, 40));

    p = Open();
    ASSERT_NE(p, nullptr);
    UiTestMouse(p, WM_MOUSEMOVE, Over(p, 5));
    host->log.clear();
    // Negative client coordinates lie outside the pop-up. The release cancels even though element
    // 5 was hot a moment before, and the colour stays as it was.
    UiTestMouse(p, WM_LBUTTONUP, CPoint(-30, -30));
    EXPECT_EQ(host->Sequence(), (std::vector<UINT>{CPN_CLOSEUP, CPN_SELENDCANCEL}));
    EXPECT_EQ(picker.GetColor(), RGB(40, 40, 40));
}

TEST_F(PickerTest, TheColourDialogDecidesTheBottomButton)
{
    picker.SetColor(RGB(9, 8, 7));
    CColourPalettePopup* p = Open();
    ASSERT_NE(p, nullptr);
    // 9, 8, 7 is not in the palette, so the mark falls on the custom colour button.
    EXPECT_EQ(p->InitialElement(), CColourPalettePopup::kCustomButton);
    UiTestMouse(p, WM_MOUSEMOVE, Over(p, CColourPalettePopup::kCustomButton));
    ASSERT_EQ(p->HotElement(), CColourPalettePopup::kCustomButton);
    // The answer has to be queued before the key, since the colour dialog runs while the key is
    // being handled. FALSE stands for a cancelled dialog: its 1, 1, 1 is dropped and the whole
    // palette closes as cancelled.
    UiTestPushColorDialogAnswer(RGB(1, 1, 1), FALSE);
    host->log.clear();
    UiTestKey(p, VK_RETURN);
    UiTestProcessEvents();
    EXPECT_EQ(host->Sequence(), (std::vector<UINT>{CPN_CLOSEUP, CPN_SELENDCANCEL}));
    EXPECT_EQ(picker.GetColor(), RGB(9, 8, 7));

    p = Open();
    ASSERT_NE(p, nullptr);
    UiTestMouse(p, WM_MOUSEMOVE, Over(p, CColourPalettePopup::kCustomButton));
    // An accepted dialog: its colour becomes the picker's and goes out with CPN_SELENDOK.
    UiTestPushColorDialogAnswer(RGB(11, 22, 33), TRUE);
    UiTestMouse(p, WM_LBUTTONUP, Over(p, CColourPalettePopup::kCustomButton));
    UiTestProcessEvents();
    EXPECT_EQ(picker.GetColor(), RGB(11, 22, 33));
    EXPECT_EQ(host->Of(CPN_SELENDOK).back().wParam, RGB(11, 22, 33));
}

TEST_F(PickerTest, MarksLayoutTooltipsAndDeactivation)
{
    // One opening of the palette: the picker's colour, the text of the top button (empty for no
    // button) and the element that must be marked.
    struct Case { COLORREF colour; const char* defaultText; int marked; };
    const Case cases[] = {
        {CLR_AUTOMATIC, "Automatic", CColourPalettePopup::kDefaultButton},
        {RGB(0, 0, 255), "Automatic", 13},
        {RGB(3, 3, 3), "Automatic", CColourPalettePopup::kCustomButton},
        {CLR_AUTOMATIC, "", CColourPalettePopup::kCustomButton},   // no top button to mark
    };
    for (const Case& c : cases) {
        picker.SetDefaultText(c.defaultText);
        picker.SetColor(c.colour);
        CColourPalettePopup* p = Open();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->InitialElement(), c.marked);
        CRect client;
        p->GetClientRect(&client);
        // Eight columns of 18 pixels make 144, plus the margin on either side.
        EXPECT_EQ(client.Width(), 2 * p->Margin() + 8 * 18);
        // Without a default text the top button has an empty rectangle, so nothing can hit it.
        EXPECT_EQ(p->ElementRect(CColourPalettePopup::kDefaultButton).IsRectEmpty(), *c.defaultText == 0);
        // A tooltip with the French name over every swatch.
        EXPECT_EQ(p->ToolTip().GetToolCount(), 40);
        CString tip;
        // Tool ids run one above the element numbers: 17 is element 16. The 40 tools cover the
        // swatches only, not the buttons.
        p->ToolTip().GetText(tip, p, 17);
        EXPECT_STREQ(tip.GetString(), "Rouge");
        host->log.clear();
        // Losing the activation must end like Escape, with a cancel, so that no pop-up stays
        // behind holding the capture.
        UiTestActivateApp(FALSE);   // the application loses the activation
        UiTestProcessEvents();
        EXPECT_EQ(host->Sequence(), (std::vector<UINT>{CPN_CLOSEUP, CPN_SELENDCANCEL}));
        EXPECT_EQ(Popup(), nullptr);
    }
}

// The ring runs top button, swatches 0 to 39, bottom button and round again. Left and Right move
// one place along it. Up and Down move a row of eight: 3 goes down to 11, while 35 + 8 = 43 is
// past the last swatch and lands on the bottom button, and 2 - 8 is before the first and lands on
// the top one. From the bottom button Up gives 39, whatever column was left before.
TEST_F(PickerTest, ArrowKeysWalkTheRing)
{
    const int kNone = CColourPalettePopup::kNone, kTop = CColourPalettePopup::kDefaultButton,
              kBottom = CColourPalettePopup::kCustomButton;
    // Whether the top button is there, the element hot before the key, the key, and the element
    // hot after it.
    struct Case { bool top; int from; UINT key; int to; };
    const Case cases[] = {
        // With both buttons.
        {true, kNone, VK_RIGHT, kTop}, {true, kNone, VK_DOWN, kTop}, {true, kNone, VK_LEFT, kBottom},
        {true, kNone, VK_UP, kBottom}, {true, kTop, VK_RIGHT, 0}, {true, 7, VK_RIGHT, 8}, {true, 39, VK_RIGHT, kBottom},
        {true, kBottom, VK_RIGHT, kTop}, {true, 0, VK_LEFT, kTop}, {true, kTop, VK_LEFT, kBottom},
        {true, kBottom, VK_LEFT, 39}, {true, 35, VK_DOWN, kBottom}, {true, 3, VK_DOWN, 11},
        {true, kBottom, VK_DOWN, kTop}, {true, kTop, VK_DOWN, 0}, {true, 2, VK_UP, kTop}, {true, 10, VK_UP, 2},
        {true, kTop, VK_UP, kBottom}, {true, kBottom, VK_UP, 39},
        // Without the top button, the ring skips it.
        {false, kNone, VK_RIGHT, 0}, {false, kNone, VK_DOWN, 0}, {false, kNone, VK_LEFT, kBottom},
        {false, kNone, VK_UP, kBottom}, {false, 39, VK_RIGHT, kBottom}, {false, kBottom, VK_RIGHT, 0},
        {false, 0, VK_LEFT, kBottom}, {false, kBottom, VK_DOWN, 0}, {false, 3, VK_UP, kBottom},
        {false, kBottom, VK_UP, 39}, {false, kBottom, VK_LEFT, 39},
    };
    for (const Case& c : cases) {
        picker.SetDefaultText(c.top ? "Automatic" : "");
        // A colour outside the palette marks the bottom button, but a mark is not a hot element:
        // the palette still opens with kNone hot.
        picker.SetColor(RGB(5, 5, 5));
        CColourPalettePopup* p = Open();
        ASSERT_NE(p, nullptr);
        if (c.from != kNone)
            UiTestMouse(p, WM_MOUSEMOVE, Over(p, c.from));
        // Checks the starting point first, so that a missed hover is not taken for a wrong key
        // step.
        ASSERT_EQ(p->HotElement(), c.from);
        UiTestKey(p, c.key);
        EXPECT_EQ(p->HotElement(), c.to) << c.top << " from " << c.from << " key " << c.key;
        // Each case starts from a newly opened palette, so no hot element carries over.
        UiTestKey(p, VK_ESCAPE);
        ASSERT_EQ(Popup(), nullptr);
    }
    // Without either button the ring closes on the swatches.
    picker.SetDefaultText("");
    // With both texts empty the two ends of the grid meet: Right from 39 gives 0, and Up from 0,
    // having no button to go to, gives 39.
    picker.SetCustomText("");
    CColourPalettePopup* p = Open();
    ASSERT_NE(p, nullptr);
    UiTestMouse(p, WM_MOUSEMOVE, Over(p, 39));
    UiTestKey(p, VK_RIGHT);
    EXPECT_EQ(p->HotElement(), 0);
    UiTestKey(p, VK_UP);
    EXPECT_EQ(p->HotElement(), 39);
    UiTestKey(p, VK_ESCAPE);
}

TEST_F(PickerTest, StaysOnTheScreenAndOpensAbovePickerAtTheBottom)
{
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // Puts the host in the lower right corner. The picker's left edge is then at most 110 pixels
    // from the right end of the work area, less than the 144 the swatches alone need, so the
    // pop-up has to shift left.
    host->MoveWindow(work.right - 130, work.bottom - 80, 130, 80);
    UiTestProcessEvents();
    CColourPalettePopup* p = Open();
    ASSERT_NE(p, nullptr);
    CRect popup, button;
    p->GetWindowRect(&popup);
    picker.GetWindowRect(&button);
    EXPECT_LE(popup.right, work.right);
    EXPECT_GE(popup.left, 0);
    EXPECT_GE(popup.top, work.top);
    // Opened upwards, the pop-up ends exactly where the picker begins and does not cover it.
    EXPECT_EQ(popup.bottom, button.top);
    UiTestKey(p, VK_ESCAPE);
}

TEST_F(PickerTest, ComboTextsAndTheDisabledLook)
{
    picker.SetComboLook(TRUE);
    picker.SetColor(RGB(255, 0, 0));
    EXPECT_STREQ(picker.ComboText().GetString(), "Rouge");
    picker.SetShowValuesWithName(TRUE);
    EXPECT_STREQ(picker.ComboText().GetString(), "Rouge (R:255 G:0 B:0)");
    picker.SetColor(RGB(1, 2, 3));
    // A colour without a palette name shows its values alone, even with names asked for.
    EXPECT_STREQ(picker.ComboText().GetString(), "R:1 G:2 B:3");
    picker.SetValueLetters("X");
    // Letters missing from the string become spaces, so with "X" the green and blue values keep
    // their colons but lose their letters.
    EXPECT_STREQ(picker.ComboText().GetString(), "X:1  :2  :3");
    picker.SetValueLetters("RGB");
    picker.SetColor(CLR_AUTOMATIC);
    // The literal is split because a hex escape takes in every hex digit after it: the "fa" of
    // "faut" would otherwise join \xE9.
    picker.SetDefaultText("Par d\xE9""faut");
    EXPECT_STREQ(picker.ComboText().GetString(), "Par d\xE9""faut");

    // The swatch shows only while the picker is enabled.
    picker.SetComboLook(FALSE);
    picker.SetColor(RGB(255, 0, 0));
    CRect all;
    picker.GetClientRect(&all);
    {
        CGrab g(&picker);
        ASSERT_TRUE(g.ok);
        // A loose lower bound, so the test does not depend on the exact size of the swatch.
        EXPECT_GT(g.Count(RGB(255, 0, 0), all), 100);
    }
    picker.EnableWindow(FALSE);
    {
        // CGrab processes the waiting events before it takes the pixels, so the picture already
        // shows the disabled state.
        CGrab g(&picker);
        EXPECT_EQ(g.Count(RGB(255, 0, 0), all), 0);
    }
}

TEST_F(PickerTest, Screenshots)
{
    host->MoveWindow(40, 40, 330, 150);
    picker.SetColor(RGB(255, 0, 0));
    // These are locals and go before TearDown() destroys the host, so the test destroys their
    // windows itself at the end.
    CColourPickerXP combo, off;
    ASSERT_TRUE(combo.Create("", WS_CHILD | WS_VISIBLE, CRect(140, 20, 310, 44), host.get(), 32));
    combo.SetComboLook(TRUE);
    combo.SetShowValuesWithName(TRUE);
    combo.SetColor(RGB(255, 0, 0));
    ASSERT_TRUE(off.Create("", WS_CHILD | WS_VISIBLE | WS_DISABLED, CRect(20, 60, 120, 86), host.get(), 33));
    off.SetColor(RGB(0, 0, 255));
    CColourPickerXP combo2;
    ASSERT_TRUE(combo2.Create("", WS_CHILD | WS_VISIBLE, CRect(140, 60, 310, 84), host.get(), 34));
    combo2.SetComboLook(TRUE);
    combo2.SetColor(RGB(12, 200, 90));
    UiTestProcessEvents();
    EXPECT_TRUE(UiTestSaveWindowImage(host.get(), DocImage("colour_picker.png").c_str()));

    picker.SetDefaultText("Automatic");
    CColourPalettePopup* p = Open();
    ASSERT_NE(p, nullptr);
    UiTestMouse(p, WM_MOUSEMOVE, Over(p, 16));
    // The tooltip shows after its delay.
    for (int i = 0; i < 20 && p->ToolTip().GetShownText().IsEmpty(); ++i) {
        // At most 20 waits of 50 ms, about a second; a tooltip that never shows fails the check
        // below and does not hang the test.
        usleep(50000);
        UiTestProcessEvents();
    }
    EXPECT_STREQ(p->ToolTip().GetShownText().GetString(), "Rouge");
    CRect h, w;
    host->GetWindowRect(&h);
    p->GetWindowRect(&w);
    // The pop-up may reach past the host on the right and at the bottom, so the area takes the
    // larger edge of the two. The screen is grabbed here because the pop-up is a window of its
    // own, which an image of the host would leave out.
    const RECT area{h.left - 10, h.top - 10, std::max(h.right, w.right) + 60, std::max(h.bottom, w.bottom) + 40};
    EXPECT_TRUE(UiTestSaveScreenImage(area, DocImage("colour_palette_popup.png").c_str()));
    UiTestKey(p, VK_ESCAPE);
    combo.DestroyWindow();
    combo2.DestroyWindow();
    off.DestroyWindow();
}
