// The help browser's tree reader: the bytes are a help folder, one line a path below it ("/"
// between names, a folder when it ends in "/", else a page), made in the scratch folder; the
// tree is filled from it, every page selected and every path handed to the page finder.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "HelpStrings.h"
#include "LeftView.h"
#include "base/msgbox.h"
#include "ui/WinApp.h"

namespace {

struct Sink : CHelpPageSink {
    void NavigatePage(const CString&) override {}
    void SetStatusText(const CString&) override {}
};

// The names of a line, without empty, "." and ".." names: nothing lands outside the root.
std::vector<std::string> Names(const std::string& line)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= line.size() && out.size() < 8) {
        size_t end = line.find('/', start);
        if (end == std::string::npos)
            end = line.size();
        std::string name = line.substr(start, std::min<size_t>(end - start, 200));
        if (!name.empty() && name != "." && name != "..")
            out.push_back(name);
        start = end + 1;
    }
    return out;
}

}  // namespace

MIVO_FUZZ_TARGET(help_tree)
{
    namespace fs = std::filesystem;
    // The toolkit's message boxes wait for a click: the answering ones of the set-up stay, for
    // this target and the ones replayed after it.
    static const bool ui = [] {
        AfxInitUi(0, nullptr);
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        SetBeepHandler([](UINT) {});
        return true;
    }();
    (void)ui;
    HelpSetLanguage(true);
    const fs::path root = fs::path(mivofuzz::ScratchDir()) / "Help" / "FR";
    std::error_code ec;
    fs::remove_all(root.parent_path(), ec);
    fs::create_directories(root, ec);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < text.size() && paths.size() < 64) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.find('\0') != std::string::npos)
            continue;
        const std::vector<std::string> names = Names(line);
        if (names.empty())
            continue;
        fs::path p = root;
        for (const std::string& n : names)
            p /= n;
        const bool folder = line.back() == '/';
        fs::create_directories(folder ? p : p.parent_path(), ec);
        if (!folder)
            std::ofstream(p, std::ios::binary) << "<p>" << names.back() << "</p>\n";
        paths.push_back(p.string());
    }
    {
        CWnd parent;
        parent.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 600), nullptr, 0);
        CLeftView view;
        Sink sink;
        view.CreateView(&parent, 1);
        view.SetSink(&sink);
        view.m_strTreeRoot = root.string().c_str();
        view.FillTree();
        for (size_t i = 0; i < view.m_pages.size(); ++i)
            view.SelectPage(static_cast<int>(i));
        for (const std::string& p : paths)
            view.ShowPage(p.c_str());
        parent.DestroyWindow();
    }
    fs::remove_all(root.parent_path(), ec);
    return 0;
}
