// Page "Chgmnt Outils": the settings of the section <ToolChange>: tool-change moves and
// blocks, length and radius compensation, spindle and coolant codes, speed ranges and
// the gear table.
#pragma once

#include "ui/Controls.h"
#include "ui/GridCtrl.h"

#include "ConfigPage.h"

#define PP_COOLANT_TYPES 4
#define PP_GEAR_ROWS 10  // the header and nine ranges

class CToolChangePage : public CConfigPage {
public:
    enum { IDD = 156 };
    explicit CToolChangePage(CPpConfigDlg* config);

    BOOL Load(CDppFile& file) override;
    BOOL Save(CDppFile& file) override;

    int ToolGestCorrLength;
    int cradius_output_alone;
    int cancel_cradius_alone;
    CString ToolGestCorrLengthString;
    CString ToolGestCorrRadString;
    int ToolChangeMoves;  // 0 to 3
    int first_move_type;  // 0 to 4
    CString stop;
    CString start_cw;
    CString start_ccw;
    CString start_wc_cw;
    CString start_wc_ccw;
    int stop_before_reverse;
    int m_bSpindleWithCoolant;  // "Broche + lubrifiant"
    int Output_When;            // 0 to 2
    int sm_2lines;
    CString Coolant_Start[PP_COOLANT_TYPES];
    CString Coolant_Stop[PP_COOLANT_TYPES];
    int Coolant_output;
    int forced;
    int Spindle_when;  // 0 to 3
    int Reload_first_tool;
    CString ToolChangeBlocks;
    CString VR;
    CString VC;
    CString VM;
    int AUTOMATIC_GEAR_BOX;
    // Row 0 is the header; rows 1 to 9 hold the ranges (from, to, machine code).
    CGridCtrl m_Grid;

    // The coolant type shown and its two codes as the page shows them.
    int m_nCoolantType;
    CString m_strCoolantStart;
    CString m_strCoolantStop;

    // The complete ranges of the table from row 1 on, up to the first row with an empty cell.
    int GetGearRangeCount() const;
    // The page's OK command empties the table from its first empty cell on.
    void CleanGearTable();

    enum {
        IDC_FIRST_MOVE = 1400, IDC_TOOLCHANGE_MOVES, IDC_CORR_LENGTH, IDC_CORR_LENGTH_STRING, IDC_CRADIUS_ALONE,
        IDC_CANCEL_CRADIUS_ALONE, IDC_CORR_RAD_STRING, IDC_STOP, IDC_START_CW, IDC_START_CCW, IDC_SPINDLE_COOLANT,
        IDC_START_WC_CW, IDC_START_WC_CCW, IDC_STOP_BEFORE_REVERSE, IDC_SPINDLE_WHEN, IDC_SM_2LINES, IDC_VR, IDC_VM,
        IDC_VC, IDC_AUTO_GEARBOX, IDC_GRID, IDC_TOOLCHANGE_BLOCKS, IDC_RELOAD_FIRST, IDC_OUTPUT_WHEN,
        IDC_COOLANT_TYPE, IDC_COOLANT_START, IDC_COOLANT_STOP, IDC_COOLANT_OUTPUT, IDC_FORCED
    };
    CListBox m_CoolantList;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void ApplyRules() override;
    void ShowSettings() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The table is shown without automatic gearbox and hidden with it.
    void GearboxRule();
};
