// The phases of a drilling cycle: the base of the drilling and hole-milling phases, and the
// drilling phase (one drilling step, a user cycle's NC lines or a thread-milling step) with
// its " <PHASE>" record and its depth. A phase is a dialog that doubles as its record.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"
#include "expressions/FormulaValue.h"
#include "ui/Dialog.h"
#include "ui/ToolTip.h"

class CArchive;
class CGrElemTree;
class CTool;

class CCycles_percage_phases : public CDialog {
public:
    CCycles_percage_phases(UINT templateId, CWnd* parent);
    ~CCycles_percage_phases() override;

    // The depth that the phase reaches for a tool (required) and a hole diameter and depth.
    virtual double GetDepth(const CTool* tool, double holeDiameter, double holeDepth) const;
    virtual CCycles_percage_phases* GetSelf(void*) { return this; }
    virtual double GetRapidApproach() const { return 0; }
    virtual CGrElemTree* GetSweptProfile() const { return nullptr; }
    // Copies the parameters of a phase of the same kind (nothing from another kind).
    virtual void CopyFrom(const CCycles_percage_phases& other) = 0;
    // The phase block; loading starts after its opening line.
    virtual void Serialize(CArchive& ar) = 0;

    // Enter without Ctrl posts OK (1) to the dialog's parent owner; the tooltips see the
    // mouse.
    BOOL PreTranslateMessage(MSG* msg) override;

    signed char cycle_type = 0;
    // The dialog's tips (made by the phase dialogs).
    CToolTipCtrl toolTip;
};

class CCycles_percage_phases_drill : public CCycles_percage_phases {
public:
    enum { IDD = 187 };
    explicit CCycles_percage_phases_drill(CWnd* parent = nullptr);

    double GetDepth(const CTool* tool, double holeDiameter, double holeDepth) const override;
    double GetRapidApproach() const override;
    void CopyFrom(const CCycles_percage_phases& other) override;
    void Serialize(CArchive& ar) override;

    // The values of a phase added by the cycle page.
    void SetNewPhaseDefaults();

    // The dialog "Définition de la Phase" (template 187), run modally on the phase.
    enum {
        IDC_PHASE_TYPE = 1213, IDC_DEPTH_TYPE = 1315, IDC_DEPTH = 1182, IDC_PASS_TYPE = 1533,
        IDC_PASSES = 1183, IDC_WORK_FEED = 1187, IDC_RETRACT_FEED = 1189, IDC_FINAL_RETRACT_FEED = 1190,
        IDC_SPINDLE_DOWN = 1191, IDC_SPINDLE_RETRACT = 1192, IDC_ATTACK_ANGLE = 1473,
        IDC_ATTACK_CAPTION = 1474, IDC_PAUSE_TYPE = 1211, IDC_PAUSE_DELAY = 1185, IDC_RAPID = 1184,
        IDC_RETRACT_DISTANCE = 1167, IDC_USER_CYCLE = 1441, IDC_ACTIVE_CORRECTION = 1665,
        IDC_READ_FILE = 1110, IDC_SAVE_FILE = 1126, IDC_RETRACT_CAPTION = 1439,
        IDC_DISTANCE_CAPTION = 1440, IDC_SPINDLE_DOWN_CAPTION = 1674, IDC_SPINDLE_RETRACT_CAPTION = 1675,
    };
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The passes, attack angle and spindle speeds checked after one of them lost the focus.
    void Refresh();

    CString depth;
    CString pause_delay;
    CFormulaValue passes;
    CString rapid_approach;
    CString retract_feed;
    CFormulaValue retract_distance;
    int pause_type = 0;
    int phase_type = 0;
    CString work_feed;
    int depth_type = 0;
    int pass_type = 0;
    int active_correction = 0;
    CString retract_label, retract_distance_label;
    CString user_cycle;
    CString final_retract_feed;
    CFormulaValue attack_angle;
    CFormulaValue spindle_down;
    CFormulaValue spindle_retract;
    CString pause_type_name, phase_type_name;

private:
    void OnPhaseTypeCloseUp();
    void OnPauseTypeCloseUp();
    void OnReadFile();
    void OnSaveFile();
    // A spindle speed text that is not "DEFAUT" evaluated with the error shown; true when
    // it is "DEFAUT" or valid.
    bool CheckSpindle(int id);
    void Enable(int id, bool on);
    void Show(int id, bool on);
};

// The user cycle file proposed by the phase: "<main folder>/cycles/user_cycle.txt".
CString DrillPhase_UserCycleDefaultPath(const char* mainFolder);
// Reads a user cycle file: every line whole, joined by "\r\n", with one more "\r\n" after
// the last line. False (text unchanged) when the file cannot be opened.
bool DrillPhase_ReadUserCycleFile(const char* path, CString& text);
// Writes the user cycle text cut at each "\r\n", one line per piece, in text mode.
bool DrillPhase_WriteUserCycleFile(const char* path, const CString& text);
