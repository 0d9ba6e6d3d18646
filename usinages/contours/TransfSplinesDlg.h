// "Lissage de Splines": how "Spline -> Segments/Arcs" converts the splines (splines, Bézier
// pieces, segments and arcs, or segments only) and the tolerance.
#pragma once

#include "expressions/FormulaValue.h"
#include "ui/Dialog.h"

class CTransfSplinesDlg : public CDialog {
public:
    enum { IDD = 553 };
    enum {
        IDC_SPLINES = 1623, IDC_BEZIERS = 1625, IDC_ARCS = 1624, IDC_SEGMENTS = 1226, IDC_TOLERANCE = 1540,
    };
    // The choice, in the order of the radio group.
    enum { CHOICE_SPLINES = 0, CHOICE_BEZIERS = 1, CHOICE_ARCS = 2, CHOICE_SEGMENTS = 3 };
    explicit CTransfSplinesDlg(CWnd* parent = nullptr);

    // Closes only when the tolerance evaluates; the fields are written back in every case.
    void OnOK() override;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;

    int m_Mode = CHOICE_ARCS;
    CFormulaValue m_Tolerance;
};
