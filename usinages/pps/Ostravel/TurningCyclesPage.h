// Page "Cycls Tournage": the lathe threading cycles (a preparation template, the threading
// template, a recall template, a cancel template and two flags for each of ten entries)
// and how X and I values are written (section <CYCLES_TOURNAGE>).
#pragma once

#include "ConfigPage.h"
#include "ui/Controls.h"

#define PP_TURN_ENTRIES 10
#define PP_TURN_LISTED 7  // entries 7 to 9 exist only in the file

struct CTurningCycleEntry {
    CString Preparation;
    CString Threading;
    CString Recall;
    int RecallFlag = 0;
    int ToolReturn = 0;  // the cycle manages the tool's return
    CString Cancel;
};

class CTurningCyclesPage : public CConfigPage {
public:
    enum { IDD = 151 };
    explicit CTurningCyclesPage(CPpConfigDlg* config);

    BOOL Load(CDppFile& file) override;
    BOOL Save(CDppFile& file) override;

    static const char* EntryName(int entry);

    CTurningCycleEntry m_Cycles[PP_TURN_ENTRIES];
    int ToolPilotPoint;  // 0 centre of the insert radius, 1 imaginary tool point
    int Xvalues_type_radius;
    int TourelleInverseX;
    int InverseCorr;
    int Ivalues_type_radius;
    int InverseSign_I;
    int InverseG2G3;

    // The entry shown and its working copies, which the controls edit.
    int m_nCurrent;
    CTurningCycleEntry m_Work;
    void StoreCurrent();
    void LoadCurrent();

    enum {
        IDC_LIST = 1032, IDC_INV_X = 1123, IDC_CANCEL = 1124, IDC_INV_CORR = 1126, IDC_INV_I = 1128, IDC_INV_G2G3 = 1129,
        IDC_THREADING = 1132, IDC_TOOL_RETURN = 1133, IDC_RECALL_CHECK = 1134, IDC_PILOT_CENTRE = 1135,
        IDC_PILOT_POINT = 1136, IDC_X_DIAM = 1137, IDC_X_RADIUS = 1138, IDC_I_DIAM = 1139, IDC_I_RADIUS = 1140,
        IDC_RECALL = 1141, IDC_PREPARATION = 1142
    };
    CListBox m_List;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void ApplyRules() override;
    void ShowSettings() override;
    void RegisterHandlers(CHandlerTable& table) override;
};
