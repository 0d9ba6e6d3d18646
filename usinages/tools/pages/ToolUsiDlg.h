// The tool page "Outil" (dialog 161): the edited tool's parameters and cutting conditions in
// one tab control (1452), the tool database and the tools of the document in another (1453).
// The machining definition dialog shows it on its definition's own tool; the tool database
// dialog "Gestion de la Base de données Outils" (CToolBd, dialog 390) shows it alone.
#pragma once

#include <memory>

#include "tools/Tool.h"
#include "ui/Dialog.h"
#include "ui/TabPage.h"

class CDefUsi;
class CImageList;
class CTabCtrlPages;
class CToolListPage;
class CToolUsiCondCoupeDlg;
class CToolUsiParamsDlg;

class CToolUsiDlg : public CTabPageSSL {
public:
    enum { IDD = 161 };
    enum { IDC_TOOL_TABS = 1452, IDC_LIST_TABS = 1453, CMD_TOOL_CHANGED = 1047, CMD_REFRESH_OWNER = 1500 };

    // The page's own tool.
    CToolUsiDlg();
    explicit CToolUsiDlg(CTool* tool);
    ~CToolUsiDlg() override;

    // Before the window is made: a tool of the document's list (counted from 1) that the page
    // opens on, selected in "Outils Utilisés"; 0 none.
    void SetEditTool(int index);
    // The checks of the tool before the host accepts it: the parameters page is saved first
    // and shows the corrections. False (with a message) when the tool is refused.
    bool ValidateTool();
    // The pages bring their values into the tool; false when a value does not evaluate.
    bool SaveTool();
    // The tool becomes a copy of source; the conditions page keeps its choice of using the
    // tool's conditions. The pages show it again.
    void TakeTool(const CTool& source);
    // The pages show the tool again.
    void RefreshPages();

    CTool* GetTool() const { return m_pTool; }
    CToolUsiParamsDlg* GetParamsPage() const { return m_params.get(); }
    CToolUsiCondCoupeDlg* GetConditionsPage() const { return m_conditions.get(); }
    CToolListPage* GetDatabasePage() const { return m_database.get(); }
    CToolListPage* GetUsedToolsPage() const { return m_used.get(); }
    CTabCtrlPages* GetToolTabs() const { return m_toolTabs.get(); }
    CTabCtrlPages* GetListTabs() const { return m_listTabs.get(); }

    // 1 in a machining definition, 2 in the tool database dialog.
    int mode = 1;
    // The machining definition whose tool this is (its flag for the tool's conditions).
    CDefUsi* owner = nullptr;

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void OnToolChanged();
    void OnSize(int cx, int cy);
    void DestroyPages();

    CTool m_ownTool;
    CTool* m_pTool;
    int m_editIndex = 0;
    std::unique_ptr<CTabCtrlPages> m_toolTabs, m_listTabs;
    std::unique_ptr<CToolUsiParamsDlg> m_params;
    std::unique_ptr<CToolUsiCondCoupeDlg> m_conditions;
    std::unique_ptr<CToolListPage> m_database, m_used;
};

// The two 16 x 16 image lists of the tool pages' tab controls, made once.
CImageList& Tool_ToolTabImages();
CImageList& Tool_ListTabImages();

// "Gestion de la Base de données Outils": the tool page alone, on the tool database and the
// document's tools. OK keeps the changes of both lists (writes the tool file, re-links the
// operations), "Annuler" throws them away.
class CToolBd : public CDialog {
public:
    enum { IDD = 390, IDC_TABS = 1451 };
    enum { FIXED_WIDTH = 750, MIN_HEIGHT = 568 };

    explicit CToolBd(CWnd* parent = nullptr);
    ~CToolBd() override;

    // F1: the help topic of the dialog.
    virtual void ShowHelp();

    CToolUsiDlg& GetToolPage() { return m_toolPage; }

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void OnSizing(WPARAM edge, RECT* rect);
    void OnSize(int cx, int cy);
    bool OnSysCommand(WPARAM command);

    CToolUsiDlg m_toolPage;
    std::unique_ptr<CImageList> m_images;
    std::unique_ptr<CTabCtrlPages> m_tabs;
};
