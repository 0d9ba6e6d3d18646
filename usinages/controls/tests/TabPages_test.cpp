// Tab pages: a hosting dialog with a tab control and three modeless pages.
#include "ControlsTestKit.h"

#include "controls/TabPages.h"

#include <memory>
#include <string>

namespace {

constexpr UINT kTabId = 1100;
constexpr UINT kEdit1 = 1201, kEdit2 = 1202, kEdit3 = 1203;

std::vector<std::string> g_hooks;

class Page : public CTabPageSSL
{
public:
    explicit Page(std::string n, const char* c1, const char* c2, const char* c3) : name(std::move(n)), captions{c1, c2, c3} {}
    void BuildTemplate(CDialogTemplate& t) override
    {
        const UINT edits[] = {kEdit1, kEdit2, kEdit3};
        for (int i = 0; i < 3; ++i)
            t.Row().Static(0xFFFF, captions[i], 140).Edit(edits[i], 120);
    }
    void OnEnterPage() override { g_hooks.push_back("enter " + name + (IsWindowVisible() ? " shown" : " hidden")); }
    void OnLeavePage() override { g_hooks.push_back("leave " + name + (IsWindowVisible() ? " shown" : " hidden")); }
    std::string name;
    const char* captions[3];
};

// A hosting dialog with its tab control and pages.
struct Rig
{
    Rig(DWORD tabStyle, int tabWidth)
    {
        host = std::make_unique<CHostDialog>();
        host->build = [=](CDialogTemplate& t) {
            CDlgItem item;
            item.className = WC_TABCONTROL;
            item.id = kTabId;
            item.style = tabStyle;
            item.width = tabWidth;
            item.height = 200;
            t.Row().Add(item);
        };
        ok = host->Open(tabWidth + 40, 260) && tabs.SubclassDlgItem(kTabId, host.get());
    }
    ~Rig()
    {
        for (auto& p : pages)
            p->DestroyWindow();
        tabs.UnsubclassWindow();
        host->DestroyWindow();
    }
    void AddThree()
    {
        pages.push_back(std::make_unique<Page>("cycle", "Profondeur", "Avance", "Sur\xE9paisseur"));
        pages.push_back(std::make_unique<Page>("outil", "Diam\xE8tre", "Longueur", "Nombre de dents"));
        pages.push_back(std::make_unique<Page>("conditions", "Vitesse de coupe", "Avance par dent", "Rotation"));
        const char* titles[] = {"Cycle", "Outil", "Conditions de coupe"};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(pages[static_cast<size_t>(i)]->Create(0, host.get()));
            EXPECT_EQ(tabs.AddPage(titles[i], -1, pages[static_cast<size_t>(i)].get(), 10 + i), i);
        }
        UiTestProcessEvents();
    }
    void ClickTab(int i)
    {
        CRect r;
        ASSERT_TRUE(tabs.GetItemRect(i, &r));
        UiTestMouse(&tabs, WM_LBUTTONDOWN, r.CenterPoint());
        UiTestMouse(&tabs, WM_LBUTTONUP, r.CenterPoint());
        UiTestProcessEvents();
    }
    std::vector<bool> Shown() const
    {
        std::vector<bool> v;
        for (const auto& p : pages)
            v.push_back(p->IsWindowVisible() != FALSE);
        return v;
    }
    CRect PageRect(int i) const
    {
        CRect r;
        pages[static_cast<size_t>(i)]->GetWindowRect(&r);
        tabs.ScreenToClient(&r);
        return r;
    }
    bool ok = false;
    std::unique_ptr<CHostDialog> host;
    CTabCtrlPages tabs;
    std::vector<std::unique_ptr<Page>> pages;
};

class TabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTestReset();
        g_hooks.clear();
    }
    // The usual rig: tabs on top, wide enough for one row.
    void Open()
    {
        rig = std::make_unique<Rig>(WS_TABSTOP, 380);
        ASSERT_TRUE(rig->ok);
    }
    void TearDown() override { rig.reset(); }
    std::unique_ptr<Rig> rig;
};

} // namespace

TEST_F(TabTest, WithoutPagesNothingHappens)
{
    Open();
    EXPECT_EQ(rig->tabs.GetPageCount(), 0);
    EXPECT_FALSE(rig->tabs.SetActivePage(0));
    rig->tabs.MoveWindow(0, 0, 300, 150);
    UiTestProcessEvents();
    EXPECT_EQ(rig->tabs.GetPageCount(), 0);
    // A null page leaves no tab behind.
    EXPECT_EQ(rig->tabs.AddPage("Vide", -1, nullptr, 1), -1);
    EXPECT_EQ(rig->tabs.GetItemCount(), 0);
    EXPECT_TRUE(rig->tabs.pages.empty());
}

TEST_F(TabTest, MouseSelectionSwitchesPagesAndCallsTheHooksAroundTheSwitch)
{
    Open();
    rig->AddThree();
    EXPECT_EQ(rig->tabs.GetPageCount(), 3);
    EXPECT_EQ(rig->Shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(rig->tabs.GetCurSel(), 0);
    rig->ClickTab(2);
    EXPECT_EQ(rig->tabs.GetCurSel(), 2);
    EXPECT_EQ(rig->Shown(), (std::vector<bool>{false, false, true}));
    // The first page is left while it still shows, the third entered once it shows.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"leave cycle shown", "enter conditions shown"}));

    // Programmatic selection: the page changes, no hook runs.
    g_hooks.clear();
    EXPECT_TRUE(rig->tabs.SetActivePage(2));
    EXPECT_EQ(rig->Shown(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(rig->tabs.SetActivePage(1));
    EXPECT_EQ(rig->Shown(), (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(rig->tabs.SetActivePage(3));
    EXPECT_EQ(rig->tabs.GetCurSel(), 1);
    EXPECT_TRUE(g_hooks.empty());
}

TEST_F(TabTest, APageGetsItsFocusBack)
{
    Open();
    rig->AddThree();
    Page& first = *rig->pages[0];
    ASSERT_TRUE(UiTestFocus(&first, kEdit3));
    rig->ClickTab(1);
    // Page 1 never had the focus: its first child takes it.
    EXPECT_EQ(CWnd::GetFocus(), rig->pages[1]->GetTopWindow());
    ASSERT_TRUE(UiTestFocus(rig->pages[1].get(), kEdit2));
    rig->ClickTab(0);
    EXPECT_TRUE(UiTestHasFocus(&first, kEdit3));
    rig->ClickTab(1);
    EXPECT_TRUE(UiTestHasFocus(rig->pages[1].get(), kEdit2));
}

TEST_F(TabTest, PagePlacement)
{
    struct Case { DWORD style; int width; int rows; };
    const Case cases[] = {
        {WS_TABSTOP, 380, 1},
        {WS_TABSTOP | TCS_BOTTOM, 380, 1},
        {WS_TABSTOP | TCS_MULTILINE, 120, 2},   // three tabs do not fit on one row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        rig = std::make_unique<Rig>(c.style, c.width);
        ASSERT_TRUE(rig->ok);
        rig->AddThree();
        // Leaving and entering the tab places the page for the rows there are now.
        rig->ClickTab(1);
        rig->ClickTab(0);
        CRect client, item;
        rig->tabs.GetClientRect(&client);
        ASSERT_TRUE(rig->tabs.GetItemRect(0, &item));
        const int h = item.Height();
        ASSERT_EQ(rig->tabs.GetRowCount(), c.rows);
        const CRect r = rig->PageRect(0);
        EXPECT_EQ(r.left, 4);
        EXPECT_EQ(r.top, (c.style & TCS_BOTTOM) ? 4 : c.rows * h + 4);
        EXPECT_EQ(r.Width(), client.Width() - 8);
        EXPECT_EQ(r.Height(), client.Height() - c.rows * h - 8);
        // WM_SIZE places the shown page for the new size.
        rig->tabs.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.width, 150));
        EXPECT_EQ(rig->PageRect(0).Height(), 150 - c.rows * h - 8);
        EXPECT_EQ(rig->PageRect(0).Width(), c.width - 8);
    }
}

TEST_F(TabTest, VerticalTabsPlaceThePageBesideThem)
{
    rig = std::make_unique<Rig>(WS_TABSTOP | TCS_VERTICAL | TCS_MULTILINE, 380);
    ASSERT_TRUE(rig->ok);
    rig->AddThree();
    CRect client, item;
    rig->tabs.GetClientRect(&client);
    ASSERT_TRUE(rig->tabs.GetItemRect(0, &item));
    const int r = rig->tabs.GetRowCount();
    EXPECT_EQ(rig->PageRect(0).left, r * item.Width() + 4);
    EXPECT_EQ(rig->PageRect(0).top, 4);
    EXPECT_EQ(rig->PageRect(0).Width(), client.Width() - r * item.Width() - 8);
}

TEST_F(TabTest, EnterGivesTheHostItsOkCommand)
{
    Open();
    rig->AddThree();
    Page& first = *rig->pages[0];
    auto okCommands = [&]() {
        size_t n = 0;
        for (const Logged& l : rig->host->Of(WM_COMMAND))
            n += LOWORD(l.wParam) == IDOK && l.lParam == 0 ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(UiTestFocus(&first, kEdit2));
    UiTestKey(rig->host.get(), VK_RETURN);
    UiTestProcessEvents();
    EXPECT_EQ(okCommands(), 1u);
    UiTestKey(rig->host.get(), VK_RETURN, MK_CONTROL);
    UiTestProcessEvents();
    EXPECT_EQ(okCommands(), 1u);
    // Escape and Enter end nothing in the page.
    UiTestKey(rig->host.get(), VK_ESCAPE);
    UiTestProcessEvents();
    EXPECT_TRUE(IsWindow(first.m_hWnd));
    EXPECT_TRUE(first.IsWindowVisible());
    EXPECT_TRUE(UiTestHasFocus(&first, kEdit2));
}

TEST_F(TabTest, CommandsOnTheTabControlReachTheHostUnchanged)
{
    Open();
    rig->AddThree();
    CButton onTab;
    ASSERT_TRUE(onTab.Create("Aide", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(300, 2, 370, 20), &rig->tabs, 77));
    rig->host->log.clear();
    ASSERT_TRUE(UiTestClickButton(&rig->tabs, 77));
    UiTestProcessEvents();
    const auto commands = rig->host->Of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(77, BN_CLICKED));
    EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(onTab.m_hWnd));
    // A notification reaches it too, as it was sent.
    NMHDR hdr{onTab.m_hWnd, 77, 12345};
    rig->tabs.SendMessage(WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&hdr));
    ASSERT_EQ(rig->host->Of(WM_NOTIFY, 12345).size(), 1u);
    EXPECT_EQ(rig->host->Of(WM_NOTIFY, 12345)[0].lParam, reinterpret_cast<LPARAM>(&hdr));
    onTab.DestroyWindow();
}

TEST_F(TabTest, Screenshot)
{
    Open();
    rig->AddThree();
    rig->ClickTab(1);
    EXPECT_TRUE(UiTestSaveWindowImage(rig->host.get(), DocImage("tab_pages.png").c_str()));
}
