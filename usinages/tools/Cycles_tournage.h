// The turning cycle page: the parameters of one turning machining (cycle type, side,
// passes, allowances, extensions, approach and retract moves, limits, chip breaking or
// thread data, the special-thread profile) and its " <cycle_params>" record.
#pragma once

#include <vector>

#include "base/CString.h"
#include "base/collections.h"
#include "base/wintypes.h"
#include "expressions/FormulaValue.h"
#include "geometry/Vector.h"
#include "tools/CyclesUsi.h"

class CArchive;
class CGrElemTree;
class COneUsinage;
class ElPick;
class CGraphicElem;
class CTool;
struct CTurningPageWnd;

// The list position of a turning cycle type and back; -1 outside 0..12.
int Turn_Type_To_ListPos(int type);
int Turn_ListPos_To_Type(int position);
// The name of a turning cycle type (string 29200 + type).
CString Turn_Cycle_Name(int type);

// A pass text as a length for a whole diameter D: empty gives D, a negative number its
// absolute value (a percentage of D with "%"), a positive one an overlap D - n (or
// D - D*n/100); "auto" takes the default text.
double Overlap_To_Step_D(const char* text, const char* defaultText, double D);

class CCycles_tournage : public CCyclesUsi {
public:
    enum { IDD = 30112 };

    CCycles_tournage(CWnd* parent = nullptr, BYTE pageKind = 0, COneUsinage* operation = nullptr);
    ~CCycles_tournage() override;

    void Serialize(CArchive& ar) override;
    void SerializeParams(CArchive& ar);

    int GetDialogId() const override { return IDD; }
    void GetTypes(int& first, int& second) const override;
    CCyclesUsi* Clone() const override;
    void CopyFrom(const CCyclesUsi& other) override;
    bool Validate(CTool* tool) override;
    CString GetDescription(int markFlag, int toolNumber) override;
    void FillListRow(CDefinitionListCells& list, const CTool* tool, int row) override;
    void RemapGroups() override {}
    void Notify() override {}

    // The thread profile (owned; the former one is deleted) and the sketch bytes.
    void SetThreadProfile(CGrElemTree* profile);
    CGrElemTree* GetThreadProfile() const { return thread_profile; }
    void SetParametricData(const BYTE* data, UINT length);
    const std::vector<BYTE>& GetParametricData() const { return parametric_data; }

    int& cycle_type = strategy;
    int side = 0;
    int direction = 0;
    double pass_count = 0;
    CFormulaValue OFFSETX;
    CFormulaValue OFFSETZ;
    int mode_picture = 0;
    CFormulaValue MAX_ANGLE;
    int OFFSET_LOCK = 0;
    CFormulaValue MACH_ANGLE;
    CFormulaValue MAX_BACK_ANGLE;
    int CORRECTOR = 0;
    int Coupant = 0;
    double INC_PLUNGE = 0;
    CFormulaValue Z_PROF_PASS;
    int BACK_ANGLE_TYPE = 0;
    int start_ext_type = 0;
    double start_ext_distance = 0;
    CFormulaValue start_ext_angle;
    CVector start_point;
    int end_ext_type = 0;
    double end_ext_distance = 0;
    CFormulaValue end_ext_angle;
    CVector end_point;
    int approach_type = 1;
    CFormulaValue approach_x, approach_z;
    int approach_order = 2;
    int approach2_type = 0;
    CFormulaValue approach2_x, approach2_z;
    int approach2_order = 2;
    int retract_type = 1;
    CFormulaValue retract_x, retract_z;
    int retract_order = 2;
    int retract2_type = 0;
    CFormulaValue retract2_x, retract2_z;
    int retract2_order = 2;
    int limits_on = 0;
    CFormulaValue limit_min, limit_max;
    int chip_break_type = 0;
    CFormulaValue STEP;
    CFormulaValue STEP2;
    CFormulaValue NB_FILETS;
    CFormulaValue DEPTH;
    CFormulaValue thread_angle;
    int VARIABLE = 0;
    int pitch_from_depth = 0;
    int depth_from_pitch = 0;
    CFormulaValue contact_position;
    BYTE page_kind = 0;
    COneUsinage* operation = nullptr;

    // The version of the last block read.
    double read_version = 0;

    // ---- The page's window (dialog 30112, tools/pages).
    enum {
        IDC_CYCLE_TYPE = 1038, IDC_SIDE_0 = 1565, IDC_SIDE_1 = 1566, IDC_SIDE_2 = 1567, IDC_SIDE_3 = 1568,
        IDC_DIR_0 = 1569, IDC_DIR_1 = 1570, IDC_DIR_2 = 1571, IDC_PASS_COUNT = 1017, IDC_PASS_DEPTH = 1021,
        IDC_LBL_PASS_DEPTH = 1621, IDC_SWEEP_ANGLE = 1572, IDC_LBL_SWEEP_ANGLE = 1776, IDC_BACK_ANGLE_TYPE = 1649,
        IDC_BACK_ANGLE = 1255, IDC_OFFSET_X = 1574, IDC_LBL_OFFSET_X = 1779, IDC_OFFSET_Z = 1573,
        IDC_LBL_OFFSET_Z = 1778, IDC_LOCK = 1652, IDC_CONTACT = 1311, IDC_PICTURES = 1678,
        IDC_LBL_PICTURES = 1680, IDC_MAX_ANGLE = 1020, IDC_LBL_MAX_ANGLE = 1681, IDC_CORRECTOR = 1313,
        IDC_CUTTING_EDGE = 1314, IDC_START_EXT_TYPE = 1583, IDC_START_EXT_DISTANCE = 1056,
        IDC_START_EXT_ANGLE = 1578, IDC_PICK_START = 1338, IDC_END_EXT_TYPE = 1584, IDC_END_EXT_DISTANCE = 1057,
        IDC_END_EXT_ANGLE = 1579, IDC_PICK_END = 1339, IDC_LIMITS = 1716, IDC_LIMIT_MIN = 1058,
        IDC_LIMIT_MAX = 1582, IDC_APPROACH_TYPE = 1306, IDC_APPROACH_X = 1581, IDC_APPROACH_Z = 1580,
        IDC_PICK_APPROACH = 1278, IDC_APPROACH_ORDER = 1647, IDC_APPROACH2_TYPE = 1308,
        IDC_APPROACH2_X = 1588, IDC_APPROACH2_Z = 1589, IDC_PICK_APPROACH2 = 1279, IDC_APPROACH2_ORDER = 1651,
        IDC_RETRACT_TYPE = 1309, IDC_RETRACT_X = 1049, IDC_RETRACT_Z = 1052, IDC_PICK_RETRACT = 1280,
        IDC_RETRACT_ORDER = 1648, IDC_RETRACT2_TYPE = 1312, IDC_RETRACT2_X = 1050, IDC_RETRACT2_Z = 1053,
        IDC_PICK_RETRACT2 = 1281, IDC_RETRACT2_ORDER = 1653, IDC_THREAD_GROUP = 1614, IDC_CHIP_BREAK = 1650,
        IDC_STEP = 1256, IDC_VARIABLE = 1613, IDC_STEP2 = 1257, IDC_DEPTH_FROM_PITCH = 1616, IDC_DEPTH = 1258,
        IDC_LBL_STARTS = 1617, IDC_STARTS = 1260, IDC_LBL_THREAD_ANGLE = 1618, IDC_THREAD_ANGLE = 1261,
        IDC_PITCH_FROM_DEPTH = 1615, IDC_PROFILE = 1775, IDC_COMMENT = 1522,
        IDC_CORR_RADIO_0 = 1622, IDC_CORR_RADIO_3 = 1625, ID_EDIT_IN_SKETCHER = 30910,
    };
    // The pick purposes (10 the thread profile).
    enum {
        PICK_APPROACH1 = 0, PICK_START = 1, PICK_END = 2, PICK_RETRACT1 = 3, PICK_RETRACT2 = 4,
        PICK_APPROACH2 = 5, PICK_PROFILE = 10,
    };
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnEnterPage() override { UpdateControls(); }
    void SyncStrategiesPage() override;

    // The arrangement of the controls for the current values.
    void UpdateControls();
    void OnCycleTypeChanged();
    void OnCorrectorChanged();
    void OnSideChanged();
    // Saves the controls, then arranges them.
    void OnControlChanged();
    void OnPassCountChanged();
    void OnAllowanceChanged();
    void OnStartsChanged();
    // The thread pitch from the depth (check 1615) and the depth from the pitch (1616).
    void OnPitchFromDepth();
    void OnDepthFromPitch();
    void FillCornerCombo();
    void FillThreadCombo();
    void FillSpecialThreadCombo();

    // Picks in the view (the definition dialog hidden meanwhile).
    void StartPointPick(int purpose);
    void OnPickProfile();
    static bool OnPointPicked(DWORD);
    static bool OnProfilePicked(DWORD);
    void SetApproachXZ(bool second, const CVector& point);
    void SetRetractXZ(bool second, const CVector& point);
    void SetContourPoint(int purpose, const CVector& point);
    // The thread profile from picked records: copies in connected order, the first picked
    // point (else the start of the profile) at the origin; no sketch data.
    void SetThreadProfileFromPick(const CTypedPtrList<CPtrList, ElPick*>& picked);
    // Menu command 30910: the thread profile edited in the sketcher (the definition dialog
    // hidden meanwhile); what the run returns replaces the sketch data and the thread profile.
    void OnEditInSketcher();
    void ShowPointMarkers();
    void HidePointMarkers(int redraw);
    // The two markers shared by the turning pages (kinds 8 and 9).
    static CGraphicElem* StartMarker();
    static CGraphicElem* EndMarker();

    // The definition's own tool, none without a definition.
    CTool* DefinitionTool() const;

private:
    void ReleaseWindowState();
    void RefillPictures();
    CTurningPageWnd* m_pWnd = nullptr;

    CGrElemTree* thread_profile = nullptr;
    std::vector<BYTE> parametric_data;
};
