// The hole-milling phase: one phase of a "Contournage" or "Chanfreinage" cycle (a spiral,
// contour or path around the hole axis, optionally following a swept wall profile), its
// " <PHASE_CONTOURNAGE>" record, its depth, its checks and the swept-profile queries.
#pragma once

#include <vector>

#include "base/collections.h"
#include "tools/DrillPhase.h"

class CProfile;
class ElPick;
typedef CTypedPtrList<CPtrList, ElPick*> CPickListRef;

class CCycles_percage_phases_mill : public CCycles_percage_phases {
public:
    enum { IDD = 30117 };
    explicit CCycles_percage_phases_mill(CWnd* parent = nullptr);
    ~CCycles_percage_phases_mill() override;

    double GetDepth(const CTool* tool, double holeDiameter, double holeDepth) const override;
    double GetRapidApproach() const override { return rapid_approach.GetValue(); }
    CGrElemTree* GetSweptProfile() const override { return swept_profile; }
    void CopyFrom(const CCycles_percage_phases& other) override;
    void Serialize(CArchive& ar) override;

    void InitFromPrevious(int islandFlag, BYTE chamferFlag, const CFormulaValue& diam, const CFormulaValue& dep,
                          const CFormulaValue& altitude);
    // 0 when the phase may be kept, -1 when it must not; tool may be none.
    int CheckPhase(const CTool* tool);

    // Swept-profile queries (X the distance from the hole axis, Y the height).
    void GetRadialRange(double& smallest, double& largest) const;
    // Radial position of the tool's reference at a height (0 off the profile or without one).
    double GetToolRadiusAt(const CTool* tool, double atDepth) const;
    // Depth reached on the hole axis by the tool following the profile (0 without one).
    double GetProfileDepth(const CTool* tool) const;

    // The swept profile (owned; the former one is deleted) and the sketch bytes.
    void SetSweptProfile(CGrElemTree* profile);
    void SetSketchData(const BYTE* data, UINT size);
    const std::vector<BYTE>& GetSketchData() const { return sketch_data; }

    CFormulaValue diameter;
    CFormulaValue depth;
    CFormulaValue start_altitude;
    int type = 0;
    int correction = 0;
    int direction = 1;
    int feed_modulation = 0;
    int entry_type = 0;
    CFormulaValue lateral_passes;
    CFormulaValue lateral_overlap;
    int depth_pass_type = 0;
    int lateral_pass_type = 0;
    CFormulaValue depth_passes;
    CFormulaValue side_allowance;
    CFormulaValue bottom_allowance;
    CFormulaValue entry_radius;
    CFormulaValue exit_radius;
    CFormulaValue overlap;
    CFormulaValue entry_angle;
    int plunge_type = 0;
    int rise_type = 0;
    CFormulaValue plunge_value;
    CFormulaValue plunge_slope;
    CFormulaValue helix_diameter;
    CFormulaValue rise_value;
    CFormulaValue rise_slope;
    CFormulaValue rapid_approach;
    int island = 0;
    int plunge_value_type = 0;
    int rise_value_type = 0;
    BYTE chamfer = 0;
    CString type_name;
    CFormulaValue precision;

    // ---- The dialog "Définition de la Phase" (template 30117, tools/pages).
    enum {
        IDC_DIAMETER = 1484, IDC_DEPTH = 1202, IDC_START_ALTITUDE = 1492, IDC_PICK_DIAMETER = 1672,
        IDC_PICK_DEPTH = 1279, IDC_PICK_ALTITUDE = 1280, IDC_POCKET = 1255, IDC_ISLAND = 1256,
        IDC_CONVENTIONAL = 1446, IDC_CLIMB = 1478, IDC_TYPE = 1658, IDC_CORRECTION = 1313,
        IDC_LATERAL_PASS_TYPE = 1314, IDC_FEED_MODULATION = 1669, IDC_LATERAL_PASSES = 1495,
        IDC_LATERAL_OVERLAP = 1664, IDC_DEPTH_PASS_TYPE = 1663, IDC_DEPTH_PASSES = 1496,
        IDC_SIDE_ALLOWANCE = 1499, IDC_BOTTOM_ALLOWANCE = 1501, IDC_ENTRY_RADIUS = 1490, IDC_OVERLAP = 1491,
        IDC_ENTRY_ANGLE = 1662, IDC_PLUNGE_TYPE = 1659, IDC_PLUNGE_VALUE = 1661, IDC_PLUNGE_SLOPE = 1502,
        IDC_RAPID = 1184, IDC_RISE_TYPE = 1660, IDC_RISE_VALUE = 1666, IDC_RISE_SLOPE = 1503,
        IDC_ENTRY_TYPE1 = 1673, IDC_ENTRY_TYPE2 = 1448, IDC_PLUNGE_VALUE_TYPE = 1668, IDC_RISE_VALUE_TYPE = 1670,
        IDC_PRECISION = 1485, IDC_HELIX_DIAMETER = 1667, IDC_ACTIVE_CORRECTION = 1665,
        IDC_LATERAL_CAPTION = 1797, IDC_OVERLAP_CAPTION = 1798, IDC_PROFILE = 1780,
        IDC_SIDE_CAPTION = 2499, IDC_BOTTOM_CAPTION = 2501,
        ID_PROFILE_STRAIGHT = 1781, ID_PROFILE_EDIT = 1782, ID_PROFILE_PICK = 1783,
    };
    // The values that a pick from the drawing gives.
    enum { PICK_DIAMETER = 0, PICK_DEPTH = 1, PICK_ALTITUDE = 2, PICK_PROFILE = 10 };
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The enable rules and the lists that follow the choices; the controls read and shown.
    void Refresh();
    // The lateral overlap as the dialog keeps it: "auto", "N.NN%" (at most 100) or "N.NNmm".
    void NormaliseLateralOverlap();
    // A pick from the drawing for a value (PICK_*): the dialogs hidden, the main window works.
    void StartPick(int value);
    // The picked elements or point into the value; the controls shown again.
    void SetFromPick(const CPickListRef& picked);
    // The swept profile from picked elements (none: removed): moved to the reference point,
    // turned into the XZ plane, chained, on the positive X side, running up or inwards.
    void SetSweptProfileFromElements(const CPickListRef* picked);
    // The profile menu: "Profil droit" (the question, then the profile and sketch removed).
    void OnStraightProfile();
    // "Modifiez avec quillo": the swept profile edited in the sketcher (the owner hidden
    // meanwhile); what the run returns replaces the sketch data and the swept profile.
    void EditProfileInSketcher();
    // "Profilé" with a profile or sketch data (the values it replaces disabled), else
    // "Profil droit".
    void UpdateProfileButton();
    // The value being picked, -1 when none.
    static int PickingValue();

private:
    static bool OnPickDone(DWORD);
    void OnProfileButton();
    void OnLateralPassesEdited(bool fromList);
    void OnPlungeValueEdited(bool fromList);

    // The swept profile offset for the tool's shape (the caller deletes it), or none.
    CProfile* ToolCentreProfile(const CTool* tool, double* cornerRadius) const;
    CGrElemTree* swept_profile = nullptr;
    std::vector<BYTE> sketch_data;
};
