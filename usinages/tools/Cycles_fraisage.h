// The milling cycle: the parameters of one milling machining (strategy, passes, allowances,
// entry, exit, plunge and retract moves, islands, levels, options) and its " <cycle_params>"
// record in the document. Cycle page 30116 of the machining definition dialog.
#pragma once

#include <vector>

#include "expressions/FormulaValue.h"
#include "geometry/Vector.h"
#include "tools/CyclesUsi.h"

class COneUsinage;
class CMatrix44;
struct CMillingPageWnd;

// The side step between two passes across for a tool of cutting diameter D and corner
// radius R: "auto" (the default text's step taken as an overlap), a length overlap, a
// percentage overlap (of D - 2R when that is positive, else of D), or a negative value for
// the step itself. An empty text gives D.
double Overlap_To_Step(const char* text, const char* defaultText, double D, double R);

// The strategy names (string 29351 + index).
enum { IDS_STRATEGY_FIRST = 29351, STRATEGY_COUNT = 17 };
CString Strategy_Name(int strategy);

class CCycles_fraisage : public CCyclesUsi {
public:
    enum { IDD = 30116 };
    // Machining contexts of the creating page.
    enum { CONTEXT_POCKET = 0, CONTEXT_ENGRAVING = 1, CONTEXT_ENGRAVING_SYSTEM = 2, CONTEXT_PROFILE = 3,
           CONTEXT_SURFACE = 5 };
    static constexpr double UNSET = 1.7976931348623157e308;

    // The defaults; a non-zero context selects "Suivi Trajectoire" with an automatic plunge
    // and a direct exit (islands for contexts 2 and 3); an owner with a swept section
    // machines the outside with an automatic plunge and a direct exit.
    CCycles_fraisage(CWnd* parent, BYTE context, COneUsinage* owner, double plungeX, double plungeY);
    ~CCycles_fraisage() override;

    // Writes the block when storing; reads it otherwise (from the line after
    // " <cycle_params>" up to its closing line). An older "STATE" line goes to *state.
    void SerializeParams(CArchive& ar, BYTE* state = nullptr);
    void Serialize(CArchive& ar) override { SerializeParams(ar, nullptr); }

    int GetDialogId() const override { return IDD; }
    void GetTypes(int& first, int& second) const override
    {
        first = 0;
        second = 1;
    }
    CCyclesUsi* Clone() const override;
    // Every field but the owner.
    void CopyFrom(const CCyclesUsi& other) override;
    void RemapGroups() override;
    CString GetDescription(int markFlag, int toolNumber) override;
    void FillListRow(CDefinitionListCells& list, const CTool* tool, int row) override;

    CFormulaValue side_offset;       // "Sur-épaisseurs Cotés"
    CFormulaValue island_offset;     // "Sur-Ep Cotés Ilots"
    CFormulaValue contact_position;  // chamfering contact point on the tool (strategy 15)
    double depth_offset = 0.0;       // floor allowance; chamfer depth for strategy 15
    double contour_number = 0.0;     // lateral passes (whole); sweep angle for 3, 4 and 11
    int z_pass_number = 1;           // passes in depth
    double plunge_x = 0.0;           // plunge point X, or the plunge distance
    double plunge_y = 0.0;
    double plunge_z = 2.0;           // approach height
    double entry_corrector_distance = 0.0;
    double entry_shift_distance = 0.0;
    double entry_radius = 0.0;
    double exit_corrector_distance = 0.0;
    double exit_shift_distance = 0.0;
    double exit_radius = 0.0;
    int corrector = 0;               // 0 none, 1 tool centre path, 2 optimised part path
    double inc_plunge = 0.0;         // depth increment between plunges (strategy 2)
    int island_geometry = 0;         // 0 pocket (inside), 1 island (outside)
    int plunge_position = 0;         // 0 fixed, 1 automatic, 2 distance along the path
    CString overlap = "Auto";
    int plunge_type = 0;             // 0 direct, 1-3 and 5 ramps, 4 helix
    CFormulaValue ramp_angle;
    CFormulaValue tolerance;
    CFormulaValue plunge_value;
    CFormulaValue plunge_length;     // back-and-forth ramp length (type 5)
    CFormulaValue retract_value;
    int plunge_shape = 0;
    int retract_shape = 0;
    int retract_type = 0;            // 0 direct, 1 ramp on the path, 2 ramp on retraction
    double old_plunge_value = 0.0;   // older blocks only; copied, never written
    double smoothing_radius = 0.0;
    int entry_type = 0;              // 0 perpendicular, 1 direct
    double retract_x = 0.0;          // retract point X, or the retract distance
    double retract_y = 0.0;
    int exit_type = 0;               // 0 perpendicular, 1 direct
    int retract_position = 3;        // 0 fixed, 1 automatic, 2 distance, 3 the plunge's
    int sens = 0;                    // 0 conventional, 1 climb, 2 undefined
    CFormulaValue z_prof_pass;       // depth of one pass
    int prof_pass_type = 2;          // 0 tool value, 1 depth per pass, 2 count, 3 levels
    int corner_type = 0;
    CFormulaValue max_angle;
    int feed_modulation = 0;
    int tabs_on = 0;
    int z_priority = 0;
    int lock_on = 1;                 // the island allowance follows the side allowance
    CVector entry_point;             // UNSET coordinates until picked
    CVector exit_point;
    std::vector<int> island_groups;  // group numbers of the island operations
    COneUsinage* owner = nullptr;
    std::vector<double> levels;      // Z levels (pass mode 3), in list order
    BYTE context = CONTEXT_POCKET;

    // ---- The page's window (tools/pages).
    enum {
        IDC_STRATEGY = 1038, IDC_COMMENT = 1522, IDC_TOLERANCE = 1540, IDC_LBL_TOLERANCE = 1688,
        IDC_SIDE_OFFSET = 1019, IDC_LBL_SIDE_OFFSET = 1682, IDC_ISLAND_OFFSET = 1022, IDC_LBL_ISLAND_OFFSET = 1684,
        IDC_LOCK = 1652, IDC_CONTACT = 1311, IDC_DEPTH_OFFSET = 1018, IDC_LBL_DEPTH_OFFSET = 1683,
        IDC_LATERAL = 1017, IDC_LBL_LATERAL = 1259, IDC_Z_PASSES = 1043, IDC_Z_PASS_DEPTH = 1045, IDC_LEVELS = 1460,
        IDC_LEVEL_ADD = 1738, IDC_LEVEL_REMOVE = 1739, IDC_MODE_TOOL = 1315, IDC_MODE_DEPTH = 1316,
        IDC_MODE_COUNT = 1317, IDC_MODE_LEVELS = 1318, IDC_PLUNGE_X = 1039, IDC_PLUNGE_Y = 1040,
        IDC_PLUNGE_Z = 1046, IDC_LBL_PLUNGE_X = 1307, IDC_PICK_PLUNGE = 1278, IDC_PLUNGE_POSITION = 1306,
        IDC_PLUNGE_TYPE = 1308, IDC_RAMP_ANGLE = 1044, IDC_PLUNGE_VALUE = 1047, IDC_LBL_PLUNGE_VALUE = 1336,
        IDC_PLUNGE_LENGTH = 1048, IDC_LBL_PLUNGE_LENGTH = 1772, IDC_PLUNGE_SHAPE_0 = 1451, IDC_PLUNGE_SHAPE_1 = 1448,
        IDC_RETRACT_POSITION = 1309, IDC_RETRACT_X = 1049, IDC_RETRACT_Y = 1051, IDC_LBL_RETRACT_X = 1310,
        IDC_PICK_RETRACT = 1280, IDC_RETRACT_TYPE = 1595, IDC_RETRACT_VALUE = 1050, IDC_LBL_RETRACT_VALUE = 1337,
        IDC_RETRACT_SHAPE_0 = 1452, IDC_RETRACT_SHAPE_1 = 1450, IDC_ENTRY_PERP = 1341, IDC_ENTRY_DIRECT = 1342,
        IDC_ENTRY_CORR = 1058, IDC_ENTRY_SHIFT = 1056, IDC_ENTRY_RADIUS = 1054, IDC_EXIT_PERP = 1343,
        IDC_EXIT_DIRECT = 1344, IDC_EXIT_CORR = 1059, IDC_EXIT_SHIFT = 1057, IDC_EXIT_RADIUS = 1055,
        IDC_PICK_START = 1338, IDC_PICK_END = 1339, IDC_CORRECTOR = 1313, IDC_INC_PLUNGE = 1254,
        IDC_ISLAND_SIDE_0 = 1255, IDC_ISLAND_SIDE_1 = 1256, IDC_PICK_ISLANDS = 1279, IDC_DIRECTION_0 = 1446,
        IDC_DIRECTION_1 = 1478, IDC_DIRECTION_2 = 1479, IDC_OVERLAP = 1305, IDC_SMOOTHING = 1021,
        IDC_CORNER = 1678, IDC_LBL_CORNER = 1680, IDC_LBL_CORNER_12 = 1679, IDC_MAX_ANGLE = 1020,
        IDC_LBL_MAX_ANGLE = 1681, IDC_FEED_MODULATION = 1669, IDC_TABS = 1178, IDC_Z_PRIORITY = 1179,
        IDC_CORRECTION_ACTIVE = 1177,
    };
    // The point picks: 0 plunge point, 1 start point, 2 end point, 3 retract point.
    enum { PICK_PLUNGE = 0, PICK_START = 1, PICK_END = 2, PICK_RETRACT = 3 };

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // The values against the tool, with the page's messages; false refuses.
    bool Validate(CTool* tool) override;

    void OnStrategyChanged();
    // Shows, hides, enables and forces what the strategy and the choices allow.
    void UpdateControls();
    void OnPassModeChanged();
    void OnOverlapKillFocus();
    void OnRampAngleKillFocus();
    void OnLockAllowances();
    void OnSideAllowanceChanged();
    void OnDirectionChanged();
    void FillCornerCombo();
    // The overlap text as the page normalises it.
    static CString NormaliseOverlap(const char* text);
    static CString NormaliseRampAngle(const char* text);

    // Picks in the view.
    void StartPointPick(int kind);
    static bool OnPointPicked(DWORD argument);
    void SetPlungeXY(const CVector& p);
    void SetRetractXY(const CVector& p);
    void SetContourPoint(const CVector& p);
    void UpdatePointMarkers();
    void ShowPointMarkers(int redraw);
    void HidePointMarkers(int redraw);
    void OnPickIslands();
    static bool OnIslandsPicked(DWORD argument);
    // The page's display placement (operation to view coordinates) and its inverse.
    CVector ToView(const CVector& p) const;
    CVector ToOperation(const CVector& p) const;
    CMillingPageWnd* GetWindowState() const { return m_pWnd; }

private:
    void ReleaseWindowState();
    void FillLevels(char signMode);
    CMillingPageWnd* m_pWnd = nullptr;

    void Write(CArchive& ar) const;
    void Read(CArchive& ar, BYTE* state);
};
