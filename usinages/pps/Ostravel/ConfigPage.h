// A page of the post-processor configuration dialog and, at the same time, the record of
// one group of its settings: the settings are members, whether or not the page's window
// exists. Load reads the group's lines from an open configuration file, Save writes them.
#pragma once

#include "controls/TabPages.h"

#include "DppFile.h"

#include <initializer_list>

class CPpConfigDlg;

// Styles the pages' templates share: multi-line template edits (wrapped or scrolled
// sideways), drop-down lists, and the grouped list boxes.
inline constexpr DWORD PP_WRAPPED_EDIT = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP;
inline constexpr DWORD PP_TEMPLATE_EDIT = PP_WRAPPED_EDIT | ES_AUTOHSCROLL;
inline constexpr DWORD PP_DROP_LIST = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
inline constexpr DWORD PP_LBS_NOINTEGRALHEIGHT = 0x100;
inline constexpr DWORD PP_GROUP_LIST =
    LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | PP_LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;

class CConfigPage : public CTabPageSSL {
public:
    CConfigPage(UINT templateId, CPpConfigDlg* config);

    // Read and write the group at the current position of the file; both return TRUE.
    virtual BOOL Load(CDppFile& file) = 0;
    virtual BOOL Save(CDppFile& file) = 0;

    // The configuration object that owns the page.
    CPpConfigDlg* GetConfig() const { return m_pConfig; }
    // The steps that act only on a page shown in the dialog ask this.
    bool HasWindow() const { return GetSafeHwnd() != nullptr; }

    // With a window: the settings into the controls, then the page's enabling rules; after
    // a file was read.
    virtual void ShowSettings();
    // With a window: the controls into the settings; FALSE when a control refused its text.
    BOOL StoreControls();
    // With a window: the settings into the controls. The change notifications that this
    // sends never store the controls back half-way.
    void ShowControls();
    // The page's rules that enable, disable, show or hide its controls.
    virtual void ApplyRules() {}

    BOOL OnInitDialog() override;
    // Enter without Ctrl: the page's OK, then the dialog's; Ctrl+Enter in a multi-line edit
    // types a line break (CR LF in the settings).
    BOOL PreTranslateMessage(MSG* msg) override;
    // The page's OK command only stores the controls.
    void OnOK() override;
    // Called each time the tab control shows the page.
    void OnEnterPage() override { OnActivate(); }
    virtual void OnActivate() {}

protected:
    void EnableControl(int id, BOOL enable);
    void ShowControl(int id, BOOL show);
    // The items of a drop-down list (before the controls show the settings).
    void FillCombo(int id, std::initializer_list<const char*> items);

    CPpConfigDlg* m_pConfig;
    int m_nShowing = 0;
};
