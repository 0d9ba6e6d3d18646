// The milling cycle: the parameters of one milling machining (strategy, passes, allowances,
// entry, exit, plunge and retract moves, islands, levels, options) and its " <cycle_params>"
// record in the document. Cycle page 30116 of the machining definition dialog.
#pragma once

#include <vector>

#include "expressions/FormulaValue.h"
#include "geometry/Vector.h"
#include "tools/CyclesUsi.h"

class COneUsinage;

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

private:
    void Write(CArchive& ar) const;
    void Read(CArchive& ar, BYTE* state);
};
