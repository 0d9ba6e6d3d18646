// helpnav's main window: the help tree beside the page view in a splitter whose tree column
// can hide, a one-pane status bar and the menu; the help and installation layouts and the
// language menu.
#pragma once

#include <vector>

#include "LeftView.h"
#include "base/CString.h"
#include "ui/DocView.h"
#include "ui/HideSplitterWnd.h"
#include "ui/Menu.h"

class CHtmlView_EX;

// A handed-over text waits; the timer of the tests' commands.
enum : UINT { WM_HELP_TEXT_WAITING = WM_APP + 20 };
inline constexpr UINT_PTR kHelpTestTimer = 77;

// The installation layout's place on a desktop: 800 x 600 in its middle, or the whole extent
// when the desktop is smaller.
CRect HelpInstallationRect(const CRect& desktop);
// The left edge of a frame shown from the hidden or minimised state: its right edge, or 560
// from the desktop's right edge when that would pass it.
int HelpActivationLeft(int frameRight, int desktopRight);

// The language folders beside the tree root: folders whose name without extension has two
// characters, at most 20.
std::vector<CString> HelpLanguageFolders(const CString& treeRoot);

class CMainFrame : public CFrameWnd, public CHelpPageSink
{
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL LoadFrame(LPCTSTR title, CCreateContext* context, const RECT& rect) override;
    BOOL OnCreateClient(CCreateContext* context) override;
    void ActivateFrame(int showCommand = -1) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void RegisterHandlers(CHandlerTable& table) override;

    void ShowInstallationLayout();
    void RestoreHelpLayout();
    void BuildLanguageMenu();
    void OnLanguage(UINT command);
    // Loads menu 128 of the table's language as the frame's menu.
    void LoadHelpMenu();
    // Whether the frame reports the command enabled.
    bool IsCommandEnabled(UINT command) const;
    // The menu bar shown again after a change of its menu.
    void DrawMenuBar();

    void NavigatePage(const CString& path) override;
    void SetStatusText(const CString& text) override;

    CLeftView* GetTree() const { return m_pTreeView; }
    CHtmlView_EX* GetPageView() const { return m_pHtmlView; }
    CHideSplitterWnd& GetSplitter() { return m_wndSplitter; }

    std::vector<CString> m_languages;
    // The desktop the layouts use (tests set another one; empty: the screen's work area).
    static CRect s_desktop;
    static CRect DesktopRect();

private:
    CHideSplitterWnd m_wndSplitter;
    CStatusBar m_wndStatusBar;
    CMenu m_menu;
    CLeftView* m_pTreeView = nullptr;
    CHtmlView_EX* m_pHtmlView = nullptr;
};
