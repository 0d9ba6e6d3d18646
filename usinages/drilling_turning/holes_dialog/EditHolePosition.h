// The dialog "Edtion des positions à usiner" (template 566): new X, Y, Z, diameter and depth
// for the selected positions, each applied only when its box is checked.
#pragma once

#include "expressions/FormulaValue.h"
#include "ui/Dialog.h"

class CEDitHolePosition : public CDialog {
public:
    enum { IDD = 566 };
    enum {
        IDC_APPLY_X = 1041, IDC_APPLY_Y = 1042, IDC_APPLY_Z = 1043, IDC_APPLY_DIAMETER = 1710,
        IDC_APPLY_DEPTH = 1711, IDC_VALUE_X = 1517, IDC_VALUE_Y = 1518, IDC_VALUE_Z = 1519,
        IDC_VALUE_DIAMETER = 1520, IDC_VALUE_DEPTH = 1521,
    };

    // Every flag 0, every value with the empty text.
    explicit CEDitHolePosition(CWnd* parent = nullptr);

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void RegisterHandlers(CHandlerTable& table) override;

    int ApplyX = 0, ApplyY = 0, ApplyZ = 0, ApplyDiameter = 0, ApplyDepth = 0;
    // The diameter and depth rows are shown only when set.
    int OfferDiameterDepth = 0;
    CFormulaValue ValueX, ValueY, ValueZ, ValueDiameter, ValueDepth;

private:
    // Each value edit enabled exactly when its box is checked.
    void UpdateControls();
};
