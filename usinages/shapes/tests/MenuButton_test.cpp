// The drop-down button: a click on its face sends its command once; its arrow part runs the
// attached dialog and sends the command on OK only, or shows its menu, whose command goes to
// the parent.
#include <gtest/gtest.h>

#include <vector>

#include "shapes/MenuButton.h"
#include "ui/UiTest.h"

namespace {

class CCommandParent : public CWnd {
public:
    std::vector<UINT> ids;
    void RegisterHandlers(CHandlerTable& t) override
    {
        // The low word of wParam is the command id for a button click and a menu choice alike. The
        // high word is dropped, so both kinds land in the same list in order of arrival.
        t.OnMessage(WM_COMMAND, [this](WPARAM w, LPARAM) {
            ids.push_back(LOWORD(w));
            return LRESULT(0);
        });
    }
};

class CPanel : public CDialog {
public:
    CPanel() : CDialog(9001) {}
    void BuildTemplate(CDialogTemplate& t) override
    {
        t.Caption("Panel");
        t.Row().DefButton(IDOK, "OK", 60).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 60);
    }
};

class MenuButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestReset();
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 330, 230), nullptr, 0));
        // The rectangle makes the button 120 wide and 30 high. ClickAt takes x in the button's own
        // coordinates: 20 falls on the face, 120 less half of kArrowWidth in the middle of the
        // arrow part, and y = 15 is mid-height.
        ASSERT_TRUE(button.Create("Trier", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 130, 40), &parent, 1120));
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        button.DestroyWindow();
        parent.DestroyWindow();
    }
    void ClickAt(int x)
    {
        UiTestMouse(&button, WM_LBUTTONDOWN, CPoint(x, 15), MK_LBUTTON);
        UiTestMouse(&button, WM_LBUTTONUP, CPoint(x, 15), 0);
        UiTestProcessEvents();
    }

    CCommandParent parent;
    CMenuButton button;
};

TEST_F(MenuButtonTest, FaceClickSendsOneCommand)
{
    CPanel panel;
    button.SetDropDown(&panel);
    ClickAt(20);
    // Comparing the whole list also checks the count: a second 1120 would fail.
    EXPECT_EQ(parent.ids, std::vector<UINT>({1120}));
}

TEST_F(MenuButtonTest, ArrowRunsTheDialogAndSendsOnOKOnly)
{
    CPanel panel;
    button.SetDropDown(&panel);
    // Queued before the click, because the dialog runs while the click is handled.
    UiTestPushDialogStep([](CDialog& d) { d.EndDialog(IDCANCEL); });
    ClickAt(120 - CMenuButton::kArrowWidth / 2);
    EXPECT_TRUE(parent.ids.empty());
    UiTestPushDialogStep([](CDialog& d) { d.EndDialog(IDOK); });
    ClickAt(120 - CMenuButton::kArrowWidth / 2);
    // The list is not cleared between the two clicks, so the single 1120 comes from the OK run.
    EXPECT_EQ(parent.ids, std::vector<UINT>({1120}));
}

TEST_F(MenuButtonTest, ArrowShowsTheMenu)
{
    button.AddMenuItem(MF_STRING, 4001, "Un");
    button.AddMenuItem(MF_STRING, 4002, "Deux");
    UiTestPushMenuAnswer(4002);
    ClickAt(120 - CMenuButton::kArrowWidth / 2);
    // The button's own 1120 must not appear beside the chosen item's id.
    EXPECT_EQ(parent.ids, std::vector<UINT>({4002}));
}

} // namespace
