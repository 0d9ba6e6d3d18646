// Page "Général": the settings of the section <MainTAB>, and the maximum spindle speed of
// a lathe, which is not stored in the file.
#pragma once

#include "expressions/FormulaValue.h"

#include "ConfigPage.h"

class CGeneralPage : public CConfigPage {
public:
    enum { IDD = 129 };
    explicit CGeneralPage(CPpConfigDlg* config);

    BOOL Load(CDppFile& file) override;
    BOOL Save(CDppFile& file) override;

    CString Partno;
    CString Start_Prog;
    CString End_Prog;
    CString Char_End_Block;
    CString Char_Word_Separator;
    int Numerotation;
    int Inc_Num;
    int first_num;
    int Arc_Format;  // 0 IJK relative, 1 IJK absolute, 2 R
    CString Editor;
    int Num_SProg;   // "Num SProg"
    CString End_File;
    int Arc_Z_Allowed;
    double RMaxOpenAngle;
    int ArcsLimitQuadrants;
    double RMaxRadius;
    double RMinRadius;
    int ArcInvG2G3;
    double RFlecheMini;
    // Shown for lathes only; never written.
    CFormulaValue m_MaxSpindleSpeed;
};
