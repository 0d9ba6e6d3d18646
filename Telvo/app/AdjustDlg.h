// The feed (template 125) and spindle-speed (template 1012) adjustment dialogs of an editor:
// the percentage (slider and formula), the minimum, the maximum, the decimals and the tools
// concerned; OK rewrites the words of the letter in the editor's text.
#pragma once

#include "Adjust.h"

#include "expressions/FormulaValue.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

class CPadView;

class CAdjustDlg : public CDialog {
public:
    enum {
        IDC_SLIDER = 1083, IDC_PERCENT = 1084, IDC_DECIMALS = 1085, IDC_SPIN = 1086, IDC_MAXIMUM = 1087,
        IDC_MINIMUM = 1088, IDC_TOOL_MODE = 1091, IDC_TOOL_LIST = 1092,
    };
    CAdjustDlg(UINT templateId, char letter, CPadView* view) : CDialog(templateId, nullptr), m_letter(letter), m_pView(view) {}

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CFormulaValue m_maximum;
    CFormulaValue m_minimum;
    int m_nDecimals = 0;
    CFormulaValue m_percent;
    // Kept from one use to the next in the view.
    int m_nToolMode = 0;
    CString m_strToolList;
    // Words rewritten by the last OK.
    int m_nChanged = 0;

protected:
    virtual CString Caption() const = 0;
    virtual CString PercentLabel() const = 0;

private:
    void OnPercentKillFocus();
    void OnLimitsKillFocus();
    void OnSliderMoved();
    void EnableToolList();
    char m_letter;
    CPadView* m_pView;
    CSliderCtrl m_slider;
    CSpinButtonCtrl m_spin;
};

// "Ajuster les vitesses d'avances": the F words.
class CFeedAdjustDlg : public CAdjustDlg {
public:
    enum { IDD = 125 };
    explicit CFeedAdjustDlg(CPadView* view = nullptr) : CAdjustDlg(IDD, 'F', view) {}

protected:
    CString Caption() const override;
    CString PercentLabel() const override;
};

// "Ajuster les vitesses de rotation de broche": the S words.
class CSpindleAdjustDlg : public CAdjustDlg {
public:
    enum { IDD = 1012 };
    explicit CSpindleAdjustDlg(CPadView* view = nullptr) : CAdjustDlg(IDD, 'S', view) {}

protected:
    CString Caption() const override;
    CString PercentLabel() const override;
};
