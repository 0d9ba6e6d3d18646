// Telvo's small dialogs: the value prompt of the go-to commands, the tab stops and the line
// ends of the editor.
#pragma once

#include "ui/Dialog.h"

// A label over one edit. The mode filters the value at OK: 0 as typed, 1 its leading digits,
// 2 its leading digits and points.
class CValueDlg : public CDialog {
public:
    enum { IDD = 112, IDC_LABEL = 1054, IDC_VALUE = 1055 };
    CValueDlg() : CDialog(IDD, nullptr) {}
    CString m_strLabel;
    CString m_strValue;
    int m_nMode = 0;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

// The tab stop width in characters, 1 to 16.
class CSetTabStops : public CDialog {
public:
    enum { IDD = 1010, IDC_TABSTOPS = 1004 };
    CSetTabStops() : CDialog(IDD, nullptr) {}
    int m_nTabStops = 8;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// The characters to remove from and to add at the line ends.
class CLineEndsDlg : public CDialog {
public:
    enum { IDD = 117, IDC_REMOVE = 1056, IDC_ADD = 1057 };
    CLineEndsDlg() : CDialog(IDD, nullptr) {}
    CString m_strRemove;
    CString m_strAdd;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
};
