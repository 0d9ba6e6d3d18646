// The search: terms, case, the 254-character pieces, what is listed, and two searches in one
// dialog.
#include "HelpTestSupport.h"

#include <fstream>

#include "Search.h"
#include "ui/UiTest.h"

using namespace helptest;

namespace {

class HelpSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi();
        UiTestReset();
        program = MakeProgramFolder("search");
        HelpSetProgramFolder(program.c_str());
        lang = program + "Help/FR";
    }
    void TearDown() override
    {
        HelpSetProgramFolder("");
        RemoveProgramFolders();
    }
    CString Page(const std::string& relative, const std::string& text)
    {
        const fs::path p = fs::path(lang) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return CString(p.string().c_str());
    }
    // The pages the search finds for the expression, by their results' paths.
    std::vector<CString> Find(CSearch& s, const char* expression, int words)
    {
        s.m_strExpression = expression;
        s.m_bWords = words;
        s.OnSearch();
        return std::vector<CString>(s.m_results.begin(), s.m_results.begin() + s.m_nResults);
    }
    std::string program, lang;
};

}  // namespace

TEST_F(HelpSearchTest, TermsCaseAndPieces)
{
    CLeftView tree;
    const CString phrase = Page("a/phrase.html", "<p>Le cycle de finition</p>");
    const CString alone = Page("a/alone.html", "<p>Un CYCLE seul</p>");
    const CString de = Page("a/de.html", "<p>de la matière</p>");
    const CString accent = Page("a/accent.html", HelpT("<p>ÉCROU</p>").GetString());
    // "profondeur" cut by the 254-character pieces: 250 characters, then the word.
    const CString cut = Page("a/cut.html", std::string(250, 'x') + "profondeur\n");
    const CString whole = Page("a/whole.html", std::string(240, 'x') + "profondeur\n");
    tree.m_pages = {phrase, alone, de, accent, cut, whole};
    CSearch s(&tree, nullptr);

    EXPECT_EQ(Find(s, "cycle de", 0), (std::vector<CString>{phrase}));
    // With the words: "cycle" is a term of its own, "de" (two characters) is none.
    EXPECT_EQ(Find(s, "cycle de", 1), (std::vector<CString>{phrase, alone}));
    EXPECT_EQ(Find(s, "CYCLE", 0), (std::vector<CString>{phrase, alone}));
    EXPECT_EQ(s.m_strExpression, CString("cycle"));
    // Only A to Z fold: the accented capital is found as written, not in lower case.
    EXPECT_EQ(Find(s, HelpT("ÉCROU"), 0), (std::vector<CString>{accent}));
    EXPECT_TRUE(Find(s, HelpT("écrou"), 0).empty());
    EXPECT_EQ(Find(s, "profondeur", 0), (std::vector<CString>{whole}));
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    EXPECT_EQ(UiTestMessageBoxTexts().back(), HelpT("Aucun résultat n'a été trouvé"));
    EXPECT_EQ(UiTestMessageBoxCaptions().back(), HelpT("Résultat"));
}

TEST_F(HelpSearchTest, AnEmptyExpressionSearchesNothing)
{
    CLeftView tree;
    tree.m_pages = {Page("a/x.html", "anything")};
    CSearch s(&tree, nullptr);
    s.m_nResults = 7;
    s.OnSearch();
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0], HelpT("Sasissez une expression à rechercher"));
    EXPECT_EQ(UiTestMessageBoxCaptions()[0], CString("Rechercher"));
    EXPECT_EQ(s.m_nResults, 7);
}

TEST_F(HelpSearchTest, TheDialogListsBothSearchesAndShowsOnlyPathsOfTheLast)
{
    // The fixture's tree: its root index is found but not listed; sub-folders' index pages are
    // listed with their folder path.
    TreeHost host(lang.c_str());
    host.view->FillTree();
    host.view->m_pages.push_back(CString(lang.c_str()) + "\\index.html");
    RecordingSink pages;
    CSearch s(host.view, &pages);
    std::vector<std::string> first, both;
    CString shownFirst, shownAfter;
    UiTestPushDialogStep([&](CDialog& d) {
        UiTestTypeText(&d, IDC_SEARCH_EXPRESSION, "bienvenue");
        UiTestClickButton(&d, IDC_SEARCH_RUN);
        CTreeCtrl& t = s.m_wndResults;
        for (HTREEITEM i = t.GetRootItem(); i; i = t.GetNextSiblingItem(i))
            first.push_back(t.GetItemText(i).GetString());
        UiTestTypeText(&d, IDC_SEARCH_EXPRESSION, "cycle");
        UiTestClickButton(&d, IDC_SEARCH_RUN);
        for (HTREEITEM i = t.GetRootItem(); i; i = t.GetNextSiblingItem(i))
            both.push_back(t.GetItemText(i).GetString());
        // The first search's item names no path of the second: nothing shown.
        t.SelectItem(t.GetRootItem());
        shownFirst = pages.pages.empty() ? CString() : pages.pages.back();
        HTREEITEM last = t.GetRootItem();
        while (t.GetNextSiblingItem(last))
            last = t.GetNextSiblingItem(last);
        t.SelectItem(last);
        shownAfter = pages.pages.empty() ? CString() : pages.pages.back();
        UiTestClickButton(&d, IDC_SEARCH_CLEAR);
        EXPECT_EQ(t.GetRootItem(), nullptr);
        d.EndDialog(IDCANCEL);
    });
    s.DoModal();
    // "Bienvenue" is in the root index (not listed) and in Install/welcome.html.
    EXPECT_EQ(first, (std::vector<std::string>{"Install\\welcome"}));
    ASSERT_GT(both.size(), first.size());
    EXPECT_EQ(both[0], "Install\\welcome");
    EXPECT_NE(std::find(both.begin(), both.end(), "03_Reglages\\000361_Cycle"), both.end());
    EXPECT_NE(std::find(both.begin(), both.end(), "03_Reglages\\03_Reglages\\page"), both.end());
    EXPECT_TRUE(shownFirst.IsEmpty());
    EXPECT_FALSE(shownAfter.IsEmpty());
    EXPECT_NE(std::find(s.m_results.begin(), s.m_results.begin() + s.m_nResults, shownAfter),
              s.m_results.begin() + s.m_nResults);
}
