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
};
