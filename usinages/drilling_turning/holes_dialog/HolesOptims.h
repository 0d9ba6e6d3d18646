// The computation settings of the hole-picking dialog, "Reglages Calculs" (template 30160, no
// caption): the depth mode, the reference Z, the arc tolerance and the three filters. One panel
// lives for the program's run (HolesOptims). Beside it the state that the pick dialog keeps for
// the run: PickFlags, the applied tolerance and the found list's sort keys, stored in the
// profile value "CPickPositionsDrilling" of section "Settings".
#pragma once

#include "drilling_turning/holes_dialog/PickPositions.h"
#include "expressions/FormulaValue.h"
#include "ui/Dialog.h"

class CHolesOptims : public CDialog {
public:
    enum { IDD = 30160 };
    enum {
        IDC_DEPTH_MODE = 1699, IDC_REFERENCE_Z = 1808, IDC_ARC_TOLERANCE = 1809, IDC_KEEP_ZMAX = 1708,
        IDC_KEEP_DMAX = 1709, IDC_KEEP_CHAMFERS = 1710, IDC_SETTINGS_BUTTON = 1806,
    };

    explicit CHolesOptims(CWnd* parent = nullptr);

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The controls read, "Reference Z" enabled only in mode 3, the members written back.
    void OnDepthModeChanged();
    CHoleDepthSettings DepthSettings() const;

    int DepthMode = 1;
    CFormulaValue ReferenceZ;
    CFormulaValue ArcTolerance;
    int KeepZMax = 0;
    int KeepDMax = 0;
    int KeepChamfersOnly = 0;
};

CHolesOptims& HolesOptims();

// Bits of PickFlags.
enum : int {
    PICKFLAG_DEPTHS = 1, PICKFLAG_KEEP_ZMAX = 2, PICKFLAG_KEEP_DMAX = 4, PICKFLAG_SECTIONS = 8,
    PICKFLAG_CHAMFERS = 16, PICKFLAG_REFERENCE = 32,
};
struct CPickState {
    int PickFlags = 0;
    double Tolerance = 0.0005;
    signed char SortKeys[8] = {-20, -20, -20, -20, -20, -20, -20, -20};
};
CPickState& HolesPickState();
int HolesPick_Flags(const CHolesOptims& settings);
// "%d,%d,%d,%d,%d,%d,%d,%d,%d,%lf": the eight keys, the flags and the tolerance.
CString HolesPick_ProfileText();
// A text of ten values restores the sort keys; any other leaves them. True when it did.
bool HolesPick_ReadProfileText(const char* text);
// The profile value read at start and written at close by the main frame.
void HolesPick_LoadSettings();
void HolesPick_SaveSettings();
