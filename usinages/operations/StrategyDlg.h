// The page "Transitions" (dialog 403) of the machining definition dialog: the linking
// strategies record of the definition, short and long transitions and, for turning, the
// retract between passes. The page never owns its record.
#pragma once

#include "ui/TabPage.h"

class CStrategies;

class CStrategyDlg : public CTabPageSSL {
public:
    enum { IDD = 403 };
    enum {
        IDC_SHORT_CURRENT = 1492, IDC_SHORT_APPROACH_ALT = 1493, IDC_SHORT_FIXED = 1257, IDC_SHORT_RELATIVE = 1260,
        IDC_SHORT_FIXED_VALUE = 1494, IDC_SHORT_UP = 1020, IDC_SHORT_MAX_DIST = 1496, IDC_SHORT_LISS = 1497,
        IDC_SHORT_APPROACH = 1495, IDC_SHORT_COOLANT = 1823, IDC_LBL_SHORT_LISS = 1684,
        IDC_LONG_CURRENT = 1259, IDC_LONG_APPROACH_ALT = 1261, IDC_LONG_FIXED = 1262, IDC_LONG_RELATIVE = 1263,
        IDC_LONG_FIXED_VALUE = 1018, IDC_LONG_UP = 1021, IDC_LONG_LISS = 1498, IDC_LONG_APPROACH = 1258,
        IDC_LONG_COOLANT = 1824, IDC_LBL_LONG_LISS = 1685,
        IDC_TURN_GROUP = 1599, IDC_LBL_RETRACT_ANGLE = 1598, IDC_RETRACT_ANGLE = 1520,
        IDC_LBL_RETRACT_LENGTH = 1597, IDC_RETRACT_LENGTH = 1527, IDC_LBL_RETRACT_RADIUS = 1770,
        IDC_RETRACT_RADIUS = 1521,
    };

    explicit CStrategyDlg(CWnd* parent = nullptr);
    ~CStrategyDlg() override;

    // Set by the owner before the page's window is made.
    CStrategies* strategies = nullptr;

    // Saves the controls into the record; false when a value does not evaluate (the faulty
    // field is then selected), so that the owner stays open. True without a window.
    bool Validate();

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnEnterPage() override { OnShowPage(); }
    void RegisterHandlers(CHandlerTable& table) override;
    // The controls shown, hidden and enabled by the record's mode again.
    void ShowControlsForMode() { OnShowPage(); }

private:
    void OnShortRadios();
    void OnLongRadios();
    void OnShowPage();
};
