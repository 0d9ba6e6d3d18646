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

    enum {
        IDC_PARTNO = 1000, IDC_START_PROG, IDC_END_PROG, IDC_END_FILE, IDC_CHAR_END_BLOCK, IDC_CHAR_WORD_SEP,
        IDC_NUMEROTATION, IDC_INC_NUM, IDC_FIRST_NUM, IDC_ARC_IJK_REL, IDC_ARC_IJK_ABS, IDC_ARC_R, IDC_ARC_Z,
        IDC_RMAX, IDC_RMIN, IDC_ANGMAX, IDC_QUADRANTS, IDC_INV_G2G3, IDC_EDITOR, IDC_EDITOR_BROWSE, IDC_NUM_SPROG,
        IDC_MAX_SPINDLE_LABEL, IDC_MAX_SPINDLE, IDC_LAST_CONFIG, IDC_INC_NUM_LABEL, IDC_FIRST_NUM_LABEL
    };
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void ApplyRules() override;
    void ShowSettings() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnActivate() override;
    // "Dernière configuration chargée:%s" with the last configuration read.
    void ShowLastConfig();
};
