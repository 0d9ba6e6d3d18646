// Shared set-up of helpnav's tests: the toolkit started offscreen, the French table, a copy of
// the fixture help folder under a program folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HelpPaths.h"
#include "HelpStrings.h"
#include "base/filesys.h"
#include "LeftView.h"
#include "ui/WinApp.h"

namespace helptest {

namespace fs = std::filesystem;

inline void StartUi()
{
    static bool started = false;
    if (!started) {
        AfxInitUi(0, nullptr);
        started = true;
    }
    HelpSetLanguage(true);
}

// A fresh program folder holding a copy of the fixture's Help folder.
inline std::string MakeProgramFolder(const std::string& name)
{
    const fs::path dir = fs::temp_directory_path() / ("helpnav-test-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(HELPNAV_SOURCE_DIR) / "tests" / "fixture" / "Help", dir / "Help", fs::copy_options::recursive);
    return dir.string() + "/";
}

inline void RemoveProgramFolders()
{
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / ("helpnav-test-" + std::to_string(getpid())), ec);
}

struct RecordingSink : CHelpPageSink {
    std::vector<CString> pages;
    std::vector<CString> status;
    void NavigatePage(const CString& path) override { pages.push_back(path); }
    void SetStatusText(const CString& text) override { status.push_back(text); }
};

// A tree view in a window of its own, its sink recording.
struct TreeHost {
    CWnd parent;
    std::unique_ptr<CLeftView> owned;
    CLeftView* view = nullptr;
    RecordingSink sink;

    explicit TreeHost(const CString& root)
    {
        parent.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 600), nullptr, 0);
        owned = std::make_unique<CLeftView>();
        view = owned.get();
        view->CreateView(&parent, 1);
        view->SetSink(&sink);
        view->m_strTreeRoot = root;
    }
    ~TreeHost() { parent.DestroyWindow(); }

    // "title" of each item in pre-order, indented by two blanks a level.
    std::vector<std::string> Items()
    {
        std::vector<std::string> out;
        Walk(view->GetTreeCtrl().GetRootItem(), 0, out);
        return out;
    }
    void Walk(HTREEITEM item, int depth, std::vector<std::string>& out)
    {
        CTreeCtrl& t = view->GetTreeCtrl();
        for (; item; item = t.GetNextSiblingItem(item)) {
            out.push_back(std::string(depth * 2, ' ') + t.GetItemText(item).GetString());
            Walk(t.GetChildItem(item), depth + 1, out);
        }
    }
};

}  // namespace helptest
