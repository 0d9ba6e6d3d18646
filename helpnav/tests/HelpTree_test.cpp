// The help tree on the fixture folder: titles, the pages listed and left out, and the page a
// path names.
#include "HelpTestSupport.h"

using namespace helptest;

namespace {

class HelpTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi();
        program = MakeProgramFolder("tree");
        HelpSetProgramFolder(program.c_str());
        root = CString(program.c_str()) + "Help/FR";
        host = std::make_unique<TreeHost>(root);
        host->view->FillTree();
    }
    void TearDown() override
    {
        host.reset();
        HelpSetProgramFolder("");
        RemoveProgramFolders();
    }
    int IndexOf(const std::string& tail)
    {
        for (size_t i = 0; i < host->view->m_pages.size(); ++i) {
            const std::string p = host->view->m_pages[i].GetString();
            if (p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0)
                return static_cast<int>(i);
        }
        return -1;
    }
    CString Selected()
    {
        HTREEITEM item = host->view->GetTreeCtrl().GetSelectedItem();
        return item ? host->view->GetTreeCtrl().GetItemText(item) : CString("<none>");
    }
    std::string program;
    CString root;
    std::unique_ptr<TreeHost> host;
};

}  // namespace

TEST(HelpTitles, DigitPrefixesByDepth)
{
    struct Case {
        const char* name;
        bool belowRoot;
        bool page;
        const char* title;
    } cases[] = {
        {"03_Reglages", true, false, "Reglages"},
        {"03Reglages", true, false, "Reglages"},
        {"03_Reglages", false, false, "Reglages"},
        {"03Reglages", false, false, "03Reglages"},
        {"000361_Cycle.html", false, true, "Cycle"},
        {"notes.html.bak", false, true, "notes"},
        {"12", true, false, ""},
        {"_x", false, false, "x"},
        {"a.html.html", false, true, "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpEntryTitle(c.name, c.belowRoot, c.page), CString(c.title)) << c.name;
    EXPECT_EQ(HelpDigitPrefix("000361_Cycle"), CString("000361"));
    EXPECT_EQ(HelpDigitPrefix("Cycle1"), CString(""));
}

TEST_F(HelpTreeTest, TheFixtureGivesTheItemsOfTheRules)
{
    // Folders in name order ("03R" before "03_"), files directly in the root left out, a
    // folder without a page of its own (NoPages, even with pages below) left out, dot names,
    // ".htm" and index pages left out.
    const std::vector<std::string> expected = {
        "Reglages",
        "  page",
        "Reglages",
        "  Cycle",
        "  03Reglages",
        "    page",
        "  Reglages",
        "    page",
        "  notes",
        "Install",
        "  welcome",
        "NoIndex",
        "  only",
        "Pages",
        "  links",
        "  plain",
        "  roots",
        "Tornvale",
        "  Orientation",
        "  Contournage",
    };
    const std::vector<std::string> items = host->Items();
    EXPECT_EQ(items, expected);
    for (const std::string& bad : {"NoPages", "  Deep", "  deep", "  .dot", ".hidden", "  x", "  index"})
        EXPECT_EQ(std::find(items.begin(), items.end(), bad), items.end()) << bad;
    EXPECT_EQ(IndexOf("Cycle.htm"), -1);
    EXPECT_GE(IndexOf("notes.html.bak"), 0);
    // Each item's data is its page's index; a folder's page is its index.html, there or not.
    EXPECT_GE(IndexOf("NoIndex\\index.html"), 0);
    EXPECT_FALSE(fs::exists(ToPosixPath(host->view->m_pages[IndexOf("NoIndex\\index.html")])));
}

TEST_F(HelpTreeTest, AFolderWithoutIndexNavigatesToItsMissingIndex)
{
    host->view->SelectPage(IndexOf("NoIndex\\index.html"));
    EXPECT_EQ(Selected(), CString("NoIndex"));
    ASSERT_FALSE(host->sink.pages.empty());
    EXPECT_EQ(host->sink.pages.back(), root + "\\NoIndex\\index.html");
}

TEST_F(HelpTreeTest, ShowPageFindsTopicsPathsAndFolders)
{
    // A topic number anywhere in the name's digit prefix: the first page holding it.
    host->view->ShowPage(CString(program.c_str()) + "Help\\FR\\Tornvale\\000361_Autre_nom");
    EXPECT_EQ(Selected(), CString("Cycle"));
    EXPECT_EQ(host->sink.pages.back(), root + "\\03_Reglages\\000361_Cycle.html");

    // The page's own path.
    host->view->ShowPage(root + "\\Pages\\plain.html");
    EXPECT_EQ(Selected(), CString("plain"));

    // A path not in the list: its folder's index.html, the path in the status bar.
    const size_t before = host->sink.pages.size();
    host->view->ShowPage(root + "\\Pages\\absent.html");
    ASSERT_EQ(host->sink.pages.size(), before + 1);
    EXPECT_EQ(host->sink.pages.back(), root + "\\Pages\\index.html");
    ASSERT_FALSE(host->sink.status.empty());
    EXPECT_EQ(host->sink.status.back(), root + "\\Pages\\absent.html");
    EXPECT_EQ(Selected(), CString("plain"));

    // An empty text: the first entry (every entry contains it).
    host->view->ShowPage("");
    EXPECT_EQ(host->view->GetTreeCtrl().GetItemData(host->view->GetTreeCtrl().GetSelectedItem()), 0u);
}

TEST_F(HelpTreeTest, FillTreeRunsOnlyOnAnEmptyList)
{
    const size_t n = host->view->m_pages.size();
    host->view->FillTree();
    EXPECT_EQ(host->view->m_pages.size(), n);
    host->view->m_strTreeRoot = CString(program.c_str()) + "Help/EN";
    host->view->m_pages.clear();
    host->view->FillTree();
    EXPECT_EQ(host->Items(), (std::vector<std::string>{"Start", "  roots", "  start"}));
}
