// Damaged help folders: many pages, long and non-Windows-1252 names, a very large page and
// binary files named ".html". The tree fills and the search runs through them.
#include "HelpTestSupport.h"

#include <fstream>
#include <random>

#include "Search.h"
#include "ui/UiTest.h"

using namespace helptest;

TEST(HelpDamagedInput, LargeLongOddAndBinaryPagesStillWork)
{
    StartUi();
    UiTestReset();
    const fs::path base = fs::temp_directory_path() / ("helpnav-damaged-" + std::to_string(getpid()));
    const fs::path lang = base / "Help" / "FR";
    fs::remove_all(base);
    // 10 000 small pages in 50 chapters.
    for (int c = 0; c < 50; ++c) {
        const fs::path ch = lang / ("1" + std::to_string(c) + "_Chap");
        fs::create_directories(ch);
        for (int p = 0; p < 200; ++p)
            std::ofstream(ch / (std::to_string(p) + "_p.html")) << "<p>page " << p << "</p>\n";
    }
    const fs::path odd = lang / "0_Odd";
    fs::create_directories(odd);
    // The longest names the file system takes, in a deep path of more than 300 characters.
    fs::path deep = odd;
    for (int i = 0; i < 3; ++i) {
        deep /= std::string(200, 'd');
        fs::create_directories(deep);
        std::ofstream(deep / "level.html") << "<p>niveau</p>";  // a folder is listed when it holds a page
    }
    std::ofstream(deep / (std::string(245, 'n') + ".html")) << "<p>tres profond</p>";
    std::ofstream(odd / (std::string(250, 'l') + ".html")) << "<p>long</p>";
    // Names outside Windows-1252 (UTF-8 of Chinese and Cyrillic letters, and bytes that are no UTF-8).
    std::ofstream(odd / "\xE9\xA1\xB5\xE9\x9D\xA2.html") << "<p>chinois</p>";
    std::ofstream(odd / "\xD1\x81\xD1\x82\xD1\x80.html") << "<p>cyrillique</p>";
    std::ofstream(odd / "bad\xFF\xFE.html") << "<p>octets</p>";
    // A page of 50 MB without a line end, and binary files named ".html".
    {
        std::ofstream big(odd / "big.html", std::ios::binary);
        const std::string block(1 << 20, 'z');
        for (int i = 0; i < 50; ++i)
            big << block;
        big << "aiguille";
    }
    std::mt19937 rng(7);
    for (int i = 0; i < 5; ++i) {
        std::ofstream bin(odd / ("bin" + std::to_string(i) + ".html"), std::ios::binary);
        for (int k = 0; k < 100000; ++k)
            bin.put(static_cast<char>(rng()));
    }
    std::ofstream(odd / "needle.html") << "<p>une aiguille dans la botte</p>";

    TreeHost host(lang.string().c_str());
    host.view->FillTree();
    EXPECT_GE(host.view->m_pages.size(), 10000u + 50u);
    // Every page shows and selects; one with a long deep path among them.
    host.view->ShowPage(CString((deep / (std::string(245, 'n') + ".html")).string().c_str()));
    ASSERT_NE(host.view->GetTreeCtrl().GetSelectedItem(), nullptr);
    EXPECT_EQ(host.view->GetTreeCtrl().GetItemText(host.view->GetTreeCtrl().GetSelectedItem()), CString(std::string(245, 'n')));

    CSearch s(host.view, nullptr);
    s.m_strExpression = "aiguille";
    s.OnSearch();
    std::vector<CString> found(s.m_results.begin(), s.m_results.begin() + s.m_nResults);
    ASSERT_FALSE(found.empty());
    bool needle = false;
    for (const CString& f : found)
        needle = needle || f.Find("needle.html") >= 0;
    EXPECT_TRUE(needle);
    // The 50 MB page is read in pieces: its last word is found too.
    bool big = false;
    for (const CString& f : found)
        big = big || f.Find("big.html") >= 0;
    EXPECT_TRUE(big);
    fs::remove_all(base);
}
