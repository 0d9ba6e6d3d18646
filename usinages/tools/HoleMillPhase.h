// The hole-milling phase: one phase of a "Contournage" or "Chanfreinage" cycle (a spiral,
// contour or path around the hole axis, optionally following a swept wall profile), its
// " <PHASE_CONTOURNAGE>" record, its depth, its checks and the swept-profile queries.
#pragma once

#include <vector>

#include "tools/DrillPhase.h"

class CProfile;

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

private:
    // The swept profile offset for the tool's shape (the caller deletes it), or none.
    CProfile* ToolCentreProfile(const CTool* tool, double* cornerRadius) const;
    CGrElemTree* swept_profile = nullptr;
    std::vector<BYTE> sketch_data;
};
