// Fills the help tree of a generated help of 10 000 pages (100 chapters of 100 pages; one page
// in 200 holds 2 MB of text) and searches it for a phrase and for its words.
// Usage: helpnav_bench [folder]  (a temporary folder by default, removed at the end)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "HelpPaths.h"
#include "HelpStrings.h"
#include "LeftView.h"
#include "Search.h"
#include "ui/WinApp.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    AfxInitUi(0, nullptr);
    HelpSetLanguage(true);
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("helpnav-bench-" + std::to_string(getpid()));
    const fs::path lang = base / "Help" / "FR";
    fs::remove_all(base);
    const std::string filler = "Le cycle de finition suit la passe d'ebauche sur la machine. ";
    std::string big;
    while (big.size() < 2 * 1024 * 1024)
        big += filler + "\n";
    int pages = 0;
    for (int c = 0; c < 100; ++c) {
        char chapter[32];
        std::snprintf(chapter, sizeof chapter, "%02d_Chapitre%d", c, c);
        fs::create_directories(lang / chapter);
        std::ofstream(lang / chapter / "index.html") << "<html><body>Chapitre</body></html>\n";
        for (int p = 0; p < 100; ++p, ++pages) {
            char name[48];
            std::snprintf(name, sizeof name, "%06d_Page%d.html", c * 100 + p, p);
            std::ofstream f(lang / chapter / name);
            f << "<html><body><h1>Page " << pages << "</h1>\n";
            if (pages % 200 == 199)
                f << big;
            else
                for (int i = 0; i < 20; ++i)
                    f << filler << "\n";
            if (pages == 9876)
                f << "<p>broche de rectification</p>\n";
            f << "</body></html>\n";
        }
    }
    HelpSetProgramFolder(base.string().c_str());
    CWnd parent;
    parent.CreateEx(0, nullptr, "bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 600), nullptr, 0);
    CLeftView view;
    view.CreateView(&parent, 1);
    view.m_strTreeRoot = lang.string().c_str();

    using clock = std::chrono::steady_clock;
    auto t0 = clock::now();
    view.FillTree();
    const double fill = std::chrono::duration<double>(clock::now() - t0).count();

    CSearch search(&view, nullptr);
    search.m_strExpression = "broche de rectification";
    t0 = clock::now();
    search.OnSearch();
    const double phrase = std::chrono::duration<double>(clock::now() - t0).count();
    const int phraseHits = search.m_nResults;

    search.m_strExpression = "rectification absente";
    search.m_bWords = 1;
    t0 = clock::now();
    search.OnSearch();
    const double words = std::chrono::duration<double>(clock::now() - t0).count();

    std::printf("pages listed: %zu (of %d written)\n", view.m_pages.size(), pages);
    std::printf("fill tree: %.3f s\n", fill);
    std::printf("search phrase (whole help read, %d hit): %.3f s\n", phraseHits, phrase);
    std::printf("search words (two terms): %.3f s, %d hits\n", words, search.m_nResults);
    parent.DestroyWindow();
    if (argc <= 1)
        fs::remove_all(base);
    return phraseHits == 1 ? 0 : 1;
}
