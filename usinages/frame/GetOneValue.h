// "Saisie Valeur": asks for one number, which may be typed as a formula.
#pragma once

#include "expressions/FormulaValue.h"
#include "ui/Dialog.h"

class CGetOneValue : public CDialog
{
public:
    enum { IDD = 240 };
    enum { IDC_VALUE = 1268, IDC_PROMPT = 1269 };

    explicit CGetOneValue(CWnd* parent = nullptr);

    void SetLabel(const char* text) { m_label = text ? text : ""; }
    void SetValue(double v) { m_value.SetValue(v); }

    CString m_label;         // the prompt
    CFormulaValue m_value;   // 0 at construction

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void RegisterHandlers(CHandlerTable& table) override;
};
