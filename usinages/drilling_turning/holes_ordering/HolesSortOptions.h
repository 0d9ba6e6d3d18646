// The ordering options of the hole dialog (template 646, no caption): the method, the
// automatic first position, the angle or time value and the alignment tolerance. It drops down
// under the sort button 1120 of its parent and is run modally.
#pragma once

#include "expressions/FormulaValue.h"
#include "ui/Dialog.h"

class CHolesSortOptions : public CDialog {
public:
    enum { IDD = 646 };
    enum {
        IDC_SORT_VALUE = 1517, IDC_TOLERANCE = 1518, IDC_AUTO_FIRST = 1707, IDC_NEAREST = 1816,
        IDC_ANGLE = 1226, IDC_SPIRAL_IN = 1464, IDC_SPIRAL_OUT = 1737, IDC_OPTIMAL = 1817,
        IDC_VALUE_LABEL = 1818, IDC_SORT_BUTTON = 1120,
    };
    enum { METHOD_NEAREST = 0, METHOD_ANGLE = 1, METHOD_SPIRAL_IN = 2, METHOD_SPIRAL_OUT = 3, METHOD_OPTIMAL = 4 };

    explicit CHolesSortOptions(CWnd* parent = nullptr);

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // A method button clicked: the controls read, the edits enabled by the method, and the
    // value set to 0 (angle) or 60 (time) when the method changed to one of these.
    void OnMethodChanged();

    CFormulaValue SortValue;
    CFormulaValue AlignmentTolerance;
    int AutoFirstPosition = 1;
    int SortMethod = METHOD_NEAREST;
};
