// Shared by the tool pages' tests: a modeless top-level host that records the commands it
// gets, a child window that records the program message 0x8000, control queries and the
// folder of the documentation's pictures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/UiTest.h"

// Records WM_APP (the type names broadcast by the parameters page).
class CRecordingWnd : public CWnd {
public:
    std::vector<std::string> texts;
    void RegisterHandlers(CHandlerTable& t) override
    {
        CWnd::RegisterHandlers(t);
        t.OnMessage(WM_APP, [this](WPARAM w, LPARAM) {
            texts.push_back(w ? reinterpret_cast<const char*>(w) : "");
            return LRESULT(0);
        });
    }
};

class CRecordingHost : public CDialog {
public:
    std::vector<UINT> commands;
    CRecordingWnd recorder;
    int width = 760, height = 600;
    void BuildTemplate(CDialogTemplate& t) override
    {
        t.Caption("Test");
        t.MinSize(width, height);
    }
    void RegisterHandlers(CHandlerTable& t) override
    {
        CDialog::RegisterHandlers(t);
        t.OnMessage(WM_COMMAND, [this](WPARAM w, LPARAM) {
            commands.push_back(LOWORD(w));
            return LRESULT(0);
        });
    }
    bool Open()
    {
        if (!Create(0, nullptr))
            return false;
        MoveWindow(20, 20, width, height);
        CRect r(0, 0, 10, 10);
        recorder.Create(nullptr, "", WS_CHILD, r, this, 4242);
        ShowWindow(SW_SHOW);
        UiTestProcessEvents();
        return true;
    }
    int Count(UINT id) const
    {
        int n = 0;
        for (UINT c : commands)
            n += c == id ? 1 : 0;
        return n;
    }
};

inline bool Enabled(CWnd* d, int id)
{
    CWnd* w = d->GetDlgItem(id);
    return w && w->IsWindowEnabled();
}

inline bool Visible(CWnd* d, int id)
{
    CWnd* w = d->GetDlgItem(id);
    return w && (w->GetStyle() & WS_VISIBLE) != 0;
}

inline CString ItemText(CWnd* d, int id)
{
    CString s;
    d->GetDlgItemText(id, s);
    return s;
}

// The mouse on the arrow part of a menu button (its rightmost pixels): its menu or dialog.
inline void ClickArrowPart(CWnd* button)
{
    CRect r;
    button->GetClientRect(&r);
    const CPoint at(r.right - 5, r.Height() / 2);
    UiTestMouse(button, WM_LBUTTONDOWN, at, MK_LBUTTON);
    UiTestMouse(button, WM_LBUTTONUP, at, 0);
    UiTestProcessEvents();
}

inline std::string DocImage(const char* name)
{
    return UiTestDocImagePath((std::filesystem::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / ".." / "docs" / "images").string(), name);
}

// Empties both tool lists and forgets the tool file before and after a test.
struct ToolListsClean {
    ToolListsClean() { Clear(); }
    ~ToolListsClean() { Clear(); }
    static void Clear()
    {
        Tool_DatabaseList().DeleteTools();
        Tool_DocumentList().DeleteTools();
        Tool_DatabaseList().modified = 0;
        Tool_DocumentList().modified = 0;
        CToolListPage::SetToolFilePath("");
    }
};

inline void SetTool(CTool& t, int family, int type, double diameter, double cutLength = 10, double length = 40)
{
    t.Family = family;
    t.type = type;
    t.diameter.SetValue(diameter);
    t.cut_length.SetValue(cutLength);
    t.length.SetValue(length);
}
