// Page "Fraisg/Tourng": milling with driven tools on a lathe: the function blocks, the axes
// driven, how X and I values are written, and the spindle and brake codes
// (section <FRAISAGE_TOURNAGE>).
#pragma once

#include "ConfigPage.h"
#include "ui/Controls.h"

#define PP_MILLTURN_FUNCTIONS 10

class CMillTurnPage : public CConfigPage {
public:
    enum { IDD = 153 };
    explicit CMillTurnPage(CPpConfigDlg* config);

    BOOL Load(CDppFile& file) override;
    BOOL Save(CDppFile& file) override;
    // Whether the profile's section keeps CREF (above version 2.0): the page shows it only then.
    bool WritesCref() const;

    // 0 start of front milling, 1 start of contouring, 2 end of contouring, 3 end of front
    // milling; 4 to 9 are kept but have no control.
    CString Fct[PP_MILLTURN_FUNCTIONS];
    int Output_XC;  // 0 XY, 1 XC (polar), 2 XC (Y)
    CString CREF;
    int Xvalues_type_radius;
    int TourelleInverseX;
    int InverseCorr;
    int Ivalues_type_radius;
    int InverseSign_I;
    int InverseG2G3;
    int Output_XC_drilling;
    int Xvalues_type_radius_drilling;
    int TourelleInverseX_drilling;
    CString SPINDLE_STOP;
    CString SPINDLE_START_CW;
    CString SPINDLE_START_CCW;
    CString SPINDLE_BRAKE_ON;
    CString SPINDLE_BRAKE_OFF;
    CString INDEXATION;

    // The function shown (0 to 3) and its text as the page shows it.
    int m_nFunction;
    CString m_strFunction;

    enum {
        IDC_FUNCTIONS = 1500, IDC_FUNCTION_TEXT, IDC_OUTPUT_XC, IDC_X_DIAM, IDC_X_RADIUS, IDC_INV_X, IDC_INV_CORR,
        IDC_I_DIAM, IDC_I_RADIUS, IDC_INV_I, IDC_INV_G2G3, IDC_CREF, IDC_OUTPUT_XC_DRILLING, IDC_XD_DIAM,
        IDC_XD_RADIUS, IDC_INV_X_DRILLING, IDC_INDEXATION, IDC_SPINDLE_STOP, IDC_SPINDLE_CW, IDC_SPINDLE_CCW,
        IDC_BRAKE_ON, IDC_BRAKE_OFF
    };
    CListBox m_List;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ShowSettings() override;
    void RegisterHandlers(CHandlerTable& table) override;
};
