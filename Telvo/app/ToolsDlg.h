// The statistics dialog (template 128) and the tool renumbering dialog (template 1013) of the
// active editor.
#pragma once

#include "ToolWords.h"

#include "controls/PropertyList.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/ListCtrl.h"

#include <vector>

class CPadView;

class CStatisticsDlg : public CDialog {
public:
    enum { IDD = 128, IDC_LIST = 1094 };
    explicit CStatisticsDlg(CPadView* view) : CDialog(IDD, nullptr), m_pView(view) {}
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    CListCtrl m_list;

private:
    CPadView* m_pView;
    CButton m_ok;
};

class CToolRenumberDlg : public CDialog {
public:
    enum { IDD = 1013, IDC_LIST = 1095, IDC_ORDER = 1112, IDC_T = 1113, IDC_H = 1114, IDC_D = 1115 };
    // The text is the view's, copied now.
    explicit CToolRenumberDlg(CPadView* view);
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnChangeOrder();
    void OnSize(int cx, int cy);

    CPropertyList m_list;
    int m_nOrder = 0;   // 0 order of appearance, 1 order of numbers
    int m_bT = 1, m_bH = 1, m_bD = 1;

private:
    void ShowRows(const std::vector<ToolRow>& rows);
    std::vector<ToolRow> RowsShown() const;
    void DeleteRows();
    CPadView* m_pView;
    CString m_text;
    std::vector<ToolWordOccurrence> m_words;
    std::vector<ToolRow> m_firstRows;   // in the order of their first appearance
    CButton m_order, m_ok, m_cancel, m_group, m_checkT, m_checkH, m_checkD;
};
