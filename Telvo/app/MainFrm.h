// Telvo's main window: the editors' frame with its menus, its toolbar with the machine list
// and its status bar.
#pragma once

#include "RenumberDlg.h"

#include "ui/Controls.h"
#include "ui/MDI.h"
#include "ui/Menu.h"
#include "ui/ToolBar.h"

class CPadView;

// The toolbar that holds the machine list (combo 30042).
class CToolBarCombo : public CToolBar {
public:
    CComboBox m_combo;
    std::function<void(int)> onSelect;
    void RegisterHandlers(CHandlerTable& table) override;
};

class CMainFrame : public CMDIFrameWnd {
public:
    enum { ID_OPEN_REQUESTS_TIMER = 7 };
    CMainFrame();
    ~CMainFrame() override;

    // The window with its menus, toolbar and status bar; FALSE when any part fails.
    BOOL CreateMainWindow();
    // Machine index (0-based) active: the options record, the database and the records.
    void SelectMachine(int index);
    // Fills the machine list from the database and selects the active machine's row.
    void FillMachineCombo();
    // The next word of one of the letters whose value is not 0, from the active view's
    // selection; selects it. FALSE when none (message 5000 unless quiet).
    BOOL FindNextLetterNumber(const char* letters, BOOL quiet, BOOL wrap);
    CPadView* GetActivePadView() const;
    // Whether the frame's command is enabled now.
    bool CommandEnabled(UINT id) const;
    // "Ln %u" for the active view's caret line.
    void UpdateLinePane();
    // The window placement of the profile ("Settings", "WindowPos") shown with showCmd.
    void ShowWithPlacement(int showCmd);
    void SavePlacement();

    void OnGotoLine();
    void OnFindBlock();
    void OnFindTool();
    void OnMachineDatabase();
    // The options dialog with the editor colours handed to it and taken back.
    void OnOptions();
    void OnAbout();
    // The transfer dialog in send mode; in receive mode into the active editor (a new one
    // when none is open), saved afterwards when the options ask for it.
    void OnSend();
    void OnReceive();
    // 30017: the renumbering dialog, then the renumbering of the active editor's text.
    void OnRenumber();
    // 30040 and 30052: the statistics and the tool renumbering of the active editor.
    void OnStatistics();
    void OnToolsRenumber();
    // The renumbering settings live as long as the frame.
    CRenumberDlg m_renumberDlg;
    void OnCalculator();
    void OnWeb();
    void OnMail();
    void OnRecommend();
    // 30050 / 30051: the profile's "General Settings" "Language", then the restart message.
    void OnSetLanguageValue(const char* value);

    CToolBarCombo m_wndToolBar;
    CStatusBar m_wndStatusBar;
    CMenu m_menuNoDoc;
    CMenu m_menuDoc;

    void RegisterHandlers(CHandlerTable& table) override;
    void OnClose() override;
};

// The link handed to the shell's open as one argument.
BOOL OpenLink(const CString& link, int show = SW_SHOWNORMAL);
// The recommend command's link: no recipient, the subject "a propos de <web>", the author in
// copy and the web address as body, each value percent-encoded.
CString Telvo_RecommendLink(const CString& web, const CString& author);

// Telvo's menus: resource 1 (no document) and resource 2 (an editor), in French (language 12)
// or English.
void BuildTelvoMenu(CMenu& menu, int resource, int language);
// Whether the toolbar's button of the command has its picture in the program.
bool HasToolbarPicture(UINT id);
