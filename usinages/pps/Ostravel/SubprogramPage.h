// Page "Conf S/P": how subprograms are managed and the templates of their start, end and
// call (section <ConfigSP>).
#pragma once

#include "ConfigPage.h"

class CSubprogramPage : public CConfigPage {
public:
    enum { IDD = 142 };
    explicit CSubprogramPage(CPpConfigDlg* config);

    BOOL Load(CDppFile& file) override;
    BOOL Save(CDppFile& file) override;

    int Sp_Management_Type;  // 0 external, 1 internal, 2 no subprograms
    CString Start_SP;
    CString End_SP;
    CString Call_SP;

    enum { IDC_START_SP = 1088, IDC_END_SP = 1089, IDC_CALL_SP = 1090, IDC_TYPE = 1140 };
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void ShowSettings() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The type change: with 'ask', offers the type's default templates again.
    void OnTypeChange(bool ask);
};
