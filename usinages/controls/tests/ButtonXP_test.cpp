// The themed button on template buttons, driven by mouse, keys and messages.
#include "ControlsTestKit.h"

#include "controls/ButtonXP.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"

#include <memory>

namespace {

constexpr UINT kPush = 50, kCheck = 51, kDefault = 52, kEdit = 53;
constexpr UINT kIcon = 6001;
// A colour no other part of the button is expected to use, so the icon can be found by its pixels
// alone.
const COLORREF kIconRed = RGB(200, 0, 0);

class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTestReset();
        // The red square covers 2 to 13 of the 16 pixels each way, which leaves a border of 2 that
        // the position checks must add.
        RegisterIconResource(nullptr, kIcon, 16, 16, [](CDC& dc, int, int) { dc.FillSolidRect(2, 2, 12, 12, kIconRed); });
        host = std::make_unique<CHostDialog>();
        host->minWidth = 280;
        host->minHeight = 100;
        host->build = [](CDialogTemplate& t) {
            // One maker for three template types (push, automatic check box, default push), so the
            // buttons differ only in id, text and the style read on attaching.
            auto button = [](UINT id, const char* text, DWORD style) {
                CDlgItem item;
                item.className = "BUTTON";
                item.id = id;
                item.text = text;
                item.style = style | WS_TABSTOP;
                item.width = 110;
                item.height = 36;
                return item;
            };
            t.Row().Add(button(kPush, "Percer", BS_PUSHBUTTON)).Add(button(kCheck, "Lubrifier", BS_AUTOCHECKBOX));
            t.Row().Add(button(kDefault, "Valider", BS_DEFPUSHBUTTON)).Edit(kEdit, 100);
        };
        ASSERT_TRUE(host->Open(300, 120));
        for (CButtonXP* b : {&push, &check, &def}) {
            const UINT id = b == &push ? kPush : b == &check ? kCheck : kDefault;
            ASSERT_TRUE(b->SubclassDlgItem(id, host.get()));
            // SetIcon answers 0 on success.
            EXPECT_EQ(b->SetIcon(LoadIconResource(kIcon)), 0u);
        }
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        // The buttons are detached while their windows still exist; the host destroys those
        // windows next.
        for (CButtonXP* b : {&push, &check, &def})
            b->UnsubclassWindow();
        host->DestroyWindow();
    }
    void Click(CButtonXP& b)
    {
        CRect r;
        b.GetClientRect(&r);
        UiTestMouse(&b, WM_LBUTTONDOWN, r.CenterPoint());
        UiTestMouse(&b, WM_LBUTTONUP, r.CenterPoint());
        // The queue is emptied so that the host has logged the click before a test counts it.
        UiTestProcessEvents();
    }
    size_t Clicks(UINT id) const
    {
        size_t n = 0;
        // The host logs the clicks of every button; the low word of wParam holds the id of the one
        // that sent it.
        for (const Logged& l : host->Of(WM_COMMAND, BN_CLICKED))
            n += LOWORD(l.wParam) == id ? 1 : 0;
        return n;
    }
    // The bounding box of the pixels of one colour.
    static CRect Box(const CGrab& g, COLORREF c)
    {
        // Starts inverted: if the colour is absent the width is negative, so a check for a width
        // above 0 proves that the icon was drawn.
        CRect box(10000, 10000, -1, -1);
        for (int y = 0; y < g.Height(); ++y)
            for (int x = 0; x < g.Width(); ++x)
                if (g.At(x, y) == c) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }
    std::unique_ptr<CHostDialog> host;
    CButtonXP push, check, def;
};

} // namespace

TEST_F(ButtonTest, AttachingReadsTheTemplateType)
{
    EXPECT_FALSE(push.IsCheckBoxMode());
    EXPECT_TRUE(check.IsCheckBoxMode());
    EXPECT_TRUE(def.IsDefault());
    EXPECT_FALSE(push.IsDefault());
    // Attaching turns the type bits into BS_OWNERDRAW, so the check box and default roles must
    // have been read beforehand and can no longer be found in the style.
    EXPECT_EQ(push.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(check.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    // The dialog manager learns which button Enter presses from this message, so an owner-drawn
    // button has to report its default state itself.
    EXPECT_TRUE(push.SendMessage(WM_GETDLGCODE) & DLGC_UNDEFPUSHBUTTON);
    EXPECT_TRUE(def.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);
    // BM_SETSTYLE moves the default look and keeps the owner-drawn type.
    push.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_TRUE(push.IsDefault());
    EXPECT_EQ(push.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    push.SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_FALSE(push.IsDefault());
    // An icon whose information cannot be read.
    EXPECT_EQ(push.SetIcon(reinterpret_cast<HICON>(static_cast<UINT_PTR>(0x4321))), 1u);
    EXPECT_EQ(push.SetIcon(nullptr), 0u);
}

TEST_F(ButtonTest, CheckBoxModeTogglesAndDrawsPressedWhileChecked)
{
    CRect r;
    check.GetClientRect(&r);
    // The grab is taken while the box is unchecked and gives the position to compare with after
    // the click.
    const CRect iconBefore = [&] { CGrab g(&check); return Box(g, kIconRed); }();
    Click(check);
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), static_cast<LRESULT>(BST_CHECKED));
    {
        CGrab g(&check);
        EXPECT_EQ(g.At(0, 0), GetSysColor(COLOR_BTNSHADOW));   // the sunken frame of a pressed button
        EXPECT_EQ(Box(g, kIconRed), iconBefore);               // a check-box button does not move
    }
    Click(check);
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), static_cast<LRESULT>(BST_UNCHECKED));
    // Both clicks reach the host, the one that checks and the one that unchecks.
    EXPECT_EQ(Clicks(kCheck), 2u);
    check.SendMessage(BM_SETCHECK, BST_INDETERMINATE);
    // The button has two states only, so the indeterminate value is stored as checked.
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    check.SetCheck(BST_UNCHECKED);
    EXPECT_FALSE(check.IsChecked());
    // A push button keeps no check.
    push.SendMessage(BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(push.GetCheck(), BST_UNCHECKED);
}

TEST_F(ButtonTest, DoubleClickCountsTwice)
{
    CRect r;
    push.GetClientRect(&r);
    UiTestMouse(&push, WM_LBUTTONDOWN, r.CenterPoint());
    UiTestMouse(&push, WM_LBUTTONUP, r.CenterPoint());
    // Windows replaces the second button-down of a quick pair with WM_LBUTTONDBLCLK. The button
    // must treat it as a press, or fast clicking would lose every second click.
    UiTestMouse(&push, WM_LBUTTONDBLCLK, r.CenterPoint());
    UiTestMouse(&push, WM_LBUTTONUP, r.CenterPoint());
    UiTestProcessEvents();
    EXPECT_EQ(Clicks(kPush), 2u);
}

TEST_F(ButtonTest, PressedPushButtonMovesIconAndCaptionByOnePixel)
{
    CRect r;
    push.GetClientRect(&r);
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    CGrab up(&push);
    UiTestMouse(&push, WM_LBUTTONDOWN, r.CenterPoint());
    // This grab has to come between press and release, the only time the pressed look is on
    // screen.
    CGrab down(&push);
    UiTestMouse(&push, WM_LBUTTONUP, r.CenterPoint());
    const CRect iconUp = Box(up, kIconRed), iconDown = Box(down, kIconRed);
    ASSERT_GT(iconUp.Width(), 0);
    EXPECT_EQ(iconDown.left, iconUp.left + 1);
    EXPECT_EQ(iconDown.top, iconUp.top + 1);
    EXPECT_EQ(iconUp.left, 3 + 2);   // the image margin, then the picture's own border
    // The caption: the text pixels right of the icon.
    CRect captionUp(10000, 10000, -1, -1), captionDown = captionUp;
    // The scan starts at x = 22, past the image margin of 3, the 16-pixel icon and 3 more, and
    // skips 3 pixels at the other edges to keep clear of the frame. Left and top are enough to
    // measure the shift.
    for (const auto& pair : {std::make_pair(&up, &captionUp), std::make_pair(&down, &captionDown)})
        for (int y = 3; y < r.Height() - 3; ++y)
            for (int x = 22; x < r.Width() - 3; ++x)
                if (pair.first->At(x, y) == text) {
                    pair.second->left = std::min<LONG>(pair.second->left, x);
                    pair.second->top = std::min<LONG>(pair.second->top, y);
                }
    // Without this check two empty boxes could be compared without any caption having been found.
    ASSERT_LT(captionUp.left, 10000);
    EXPECT_EQ(captionDown.left, captionUp.left + 1);
    EXPECT_EQ(captionDown.top, captionUp.top + 1);
}

TEST_F(ButtonTest, FramesOfTheFlatAndRaisedLooks)
{
    CRect r;
    def.GetClientRect(&r);
    // The first argument chooses the flat look; false gives the raised one.
    def.SetStyle(false, true);
    {
        CGrab g(&def);
        EXPECT_EQ(g.At(0, 0), RGB(0, 0, 0));   // the default button's black outer frame
        EXPECT_EQ(g.At(r.Width() - 1, r.Height() - 1), RGB(0, 0, 0));
        // The black frame takes the outermost pixel, so the raised edge's highlight moves one
        // pixel inwards.
        EXPECT_EQ(g.At(1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    def.SetStyle(true, true);
    {
        CGrab g(&def);
        EXPECT_EQ(g.At(0, 0), GetSysColor(COLOR_BTNFACE));   // flat: no frame at rest
    }
    UiTestMouse(&def, WM_MOUSEMOVE, r.CenterPoint());
    EXPECT_TRUE(def.IsHovering());
    {
        CGrab g(&def);
        // Under the mouse the flat button gets a raised frame: light at the top left, shadow at
        // the bottom right. Even on the default button the corner is not black here.
        EXPECT_EQ(g.At(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
        EXPECT_EQ(g.At(r.Width() - 1, r.Height() - 1), GetSysColor(COLOR_BTNSHADOW));
    }
    UiTestMouseLeave(&def);
    EXPECT_FALSE(def.IsHovering());
    // Held from outside and dragged over: no hot look.
    UiTestMouse(&push, WM_MOUSEMOVE, CPoint(20, 10), MK_LBUTTON);
    EXPECT_FALSE(push.IsHovering());
    // The same move without the mouse button lights it up, so the held button alone made the
    // difference above.
    UiTestMouse(&push, WM_MOUSEMOVE, CPoint(20, 10));
    EXPECT_TRUE(push.IsHovering());
    // A raised button never lights up.
    UiTestMouseLeave(&push);
    push.SetStyle(false, true);
    // Same point and no mouse button held, as in the move that lit the button; only the raised
    // style has changed.
    UiTestMouse(&push, WM_MOUSEMOVE, CPoint(20, 10));
    EXPECT_FALSE(push.IsHovering());
}

TEST_F(ButtonTest, DisabledButtonIsEngravedAndGivesUpTheFocus)
{
    push.SetFocus();
    UiTestProcessEvents();
    ASSERT_EQ(CWnd::GetFocus(), &push);
    // A disabled window gets no keyboard input, so a focus left on it would make the keys dead for
    // the dialog. It goes to the next button in tab order.
    push.EnableWindow(FALSE);
    UiTestProcessEvents();
    EXPECT_EQ(CWnd::GetFocus(), &check);
    CGrab g(&push);
    CRect all(0, 0, g.Width(), g.Height());
    EXPECT_EQ(g.Count(kIconRed, all), 0);                          // the icon is greyed
    EXPECT_EQ(g.Count(GetSysColor(COLOR_BTNTEXT), all), 0);        // no plain caption
    // The caption's area: right of the icon and clear of the 3-pixel frame, so edge pixels of the
    // same two colours at the right do not count.
    const CRect caption(22, 0, g.Width() - 3, g.Height());
    // Engraved text is drawn in shadow and highlight colours, so both must appear; the low
    // threshold keeps the check independent of the font.
    EXPECT_GT(g.Count(GetSysColor(COLOR_BTNSHADOW), caption), 10);
    EXPECT_GT(g.Count(GetSysColor(COLOR_BTNHIGHLIGHT), caption), 10);
    // 16 wide like the icon and a little taller, starting at the image margin of 3; the greyed
    // picture should show up here in the shadow colour.
    const CRect icon(3, 8, 19, 28);
    EXPECT_GT(g.Count(GetSysColor(COLOR_BTNSHADOW), icon), 30);
}

TEST_F(ButtonTest, NewSystemColoursAreTakenUp)
{
    const COLORREF before = GetSysColor(COLOR_BTNFACE);
    const int index = COLOR_BTNFACE;
    const COLORREF tan = RGB(210, 180, 140);
    SetSysColors(1, &index, &tan);
    {
        CGrab g(&push);
        // A point near the top edge, above icon and caption, shows the plain face colour. A button
        // holding on to a brush made earlier would fail here.
        EXPECT_EQ(g.At(g.Width() / 2, 2), tan);
    }
    // Going back serves twice: it checks a second change and leaves the colours as other tests
    // expect them.
    SetSysColors(1, &index, &before);
    CGrab g(&push);
    EXPECT_EQ(g.At(g.Width() / 2, 2), before);
}

TEST_F(ButtonTest, TooltipAndMemberMenuKeys)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and the "a"
    // of "age" is one.
    push.SetTipText("Per\xE7""age", true);
    EXPECT_EQ(push.ToolTip().GetToolCount(), 1);
    CString tip;
    push.ToolTip().GetText(tip, &push, 1);
    EXPECT_STREQ(tip.GetString(), "Per\xE7""age");
    push.SetTipText("Lamage", true);
    push.ToolTip().GetText(tip, &push, 1);
    EXPECT_STREQ(tip.GetString(), "Lamage");
    // Setting a tip again changes the text of the one tool and adds no second.
    EXPECT_EQ(push.ToolTip().GetToolCount(), 1);

    // MF_END closes each level: the popup is the last entry of the bar, and item 102 the last of
    // the popup.
    RegisterMenuResource(nullptr, 7100, {{MF_POPUP | MF_END, 0, "Usinage"},
                                         {0, 100, "&Percer\tCtrl+P"},
                                         {0, 101, "&Lamer"},
                                         {MF_END, 102, "&Tarauder"}});
    ASSERT_TRUE(push.menu.LoadMenu(7100));
    CMenu* popup = push.menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(LumiMenu::IsRegistered(popup));
    // WM_MENUCHAR carries the typed character in the low word. The answer holds the item's
    // position, not its command id: "l" finds "&Lamer" at 1 whatever the case.
    EXPECT_EQ(push.SendMessage(WM_MENUCHAR, MAKEWPARAM('l', MF_POPUP), reinterpret_cast<LPARAM>(popup->m_hMenu)),
              MAKELRESULT(1, MNC_EXECUTE));
    EXPECT_EQ(push.SendMessage(WM_MENUCHAR, MAKEWPARAM('T', MF_POPUP), reinterpret_cast<LPARAM>(popup->m_hMenu)),
              MAKELRESULT(2, MNC_EXECUTE));
    // No item has this mnemonic, so the answer is 0, which leaves the key to the menu's ordinary
    // handling.
    EXPECT_EQ(push.SendMessage(WM_MENUCHAR, MAKEWPARAM('z', MF_POPUP), reinterpret_cast<LPARAM>(popup->m_hMenu)), 0);
    // For a popup entry the item id is its menu handle, cut to 32 bits; itemData points to the
    // menu's own item record, which the measuring needs.
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, static_cast<UINT>(reinterpret_cast<UINT_PTR>(popup->m_hMenu)), 0, 0,
                          reinterpret_cast<ULONG_PTR>(push.menu.items[0])};
    // The message goes to the button and not to the menu, so a height above 0 shows that the
    // button passes it on.
    EXPECT_TRUE(push.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis)));
    EXPECT_GT(mis.itemHeight, 0u);
}

TEST_F(ButtonTest, Screenshot)
{
    host->MoveWindow(40, 40, 280, 100);
    // Each button is put in a different state, so one image shows the checked, the raised default
    // and the hot flat look.
    check.SetCheck(BST_CHECKED);
    def.SetStyle(false, true);
    push.SetStyle(true, true);
    CRect r;
    push.GetClientRect(&r);
    // The move comes last, because the hot frame lasts only while the mouse is over the button.
    UiTestMouse(&push, WM_MOUSEMOVE, r.CenterPoint());
    UiTestProcessEvents();
    EXPECT_TRUE(UiTestSaveWindowImage(host.get(), DocImage("button_xp.png").c_str()));
}
