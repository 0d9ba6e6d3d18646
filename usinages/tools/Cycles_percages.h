// The drilling cycle page: the cycle type, the approach settings and the ordered, owned
// list of phases (drilling phases for types 0 to 8, hole-milling phases for 9 and 10) of a
// hole machining, and its " <cycle_params>" record with the older forms still read.
#pragma once

#include <memory>
#include <vector>

#include "base/CString.h"
#include "base/wintypes.h"
#include "expressions/FormulaValue.h"
#include "geometry/Vector.h"
#include "tools/CyclesUsi.h"

class CArchive;
class CCycles_percage_phases;
class CListCtrlEx;

// A hole position as the drilling formulas read it.
class CPosition {
public:
    CPosition() = default;
    CPosition(const CPosition&) = default;
    CPosition& operator=(const CPosition& other) = default;
    // Points nearer than a squared distance of 2.5e-7, diameters and depths within 0.0005.
    bool operator==(const CPosition& other) const;
    bool operator!=(const CPosition& other) const { return !(*this == other); }
    CVector point;
    double diameter = 0;
    double depth = 0;
};

// The name of a drilling cycle type (string 29372 + type).
CString Drill_Cycle_Name(int type);

// The value of a drilling formula: "$tooldiam" is the tool's cutting diameter (with a
// tool), "$diam" and "$depth" the hole's (with a position); the formula is not changed.
double Drill_Eval_Formula(const CTool* tool, const CPosition* hole, const CFormulaValue& formula);
double Drill_Eval_Formula_For_Hole(const CTool* tool, const CFormulaValue& formula, double holeDiameter,
                                   double holeDepth);

class CCycles_percages : public CCyclesUsi {
public:
    enum { IDD = 175 };

    explicit CCycles_percages(CWnd* parent = nullptr);
    ~CCycles_percages() override;

    void Serialize(CArchive& ar) override { SerializeParams(ar, nullptr); }
    // Loading starts after the opening line; state receives an older form's STATE value.
    void SerializeParams(CArchive& ar, BYTE* state = nullptr);
    void ComputeTotalDepth(const CTool* tool);

    int GetDialogId() const override { return IDD; }
    void GetTypes(int& first, int& second) const override;
    CCyclesUsi* Clone() const override;
    void CopyFrom(const CCyclesUsi& other) override;
    bool Validate(CTool* tool) override;
    CString GetDescription(int markFlag, int toolNumber) override;
    void FillListRow(CDefinitionListCells& list, const CTool* tool, int row) override;
    void RemapGroups() override {}

    // A new empty phase of the kind of the cycle type, owned by the page, appended.
    CCycles_percage_phases* AddPhase();
    // Takes a phase (owned from now on).
    void AppendPhase(CCycles_percage_phases* phase);
    void DeletePhase(size_t index);
    void DeletePhases();
    size_t GetPhaseCount() const { return phases.size(); }
    CCycles_percage_phases* GetPhase(size_t index) const { return index < phases.size() ? phases[index] : nullptr; }
    // True when the type holds hole-milling phases.
    static bool IsMillType(int type) { return type > 8; }

    int& cycle_type = strategy;
    int stop_before = 0;
    CFormulaValue approach_distance;
    double total_depth = 0;
    int approach_order = 0;
    int retract_order = 1;
    int approach_distance_type = 1;

    // ---- The page's window "Parametres" (template 175, tools/pages).
    enum {
        IDC_TYPE = 1117, IDC_STOP_BEFORE = 1142, IDC_APPROACH_DISTANCE = 1160, IDC_APPROACH_TYPE = 1819,
        IDC_TOTAL_DEPTH = 1210, IDC_APPROACH_ORDER = 1647, IDC_RETRACT_ORDER = 1648, IDC_COMMENT = 1522,
        IDC_PHASES = 1153, IDC_ADD = 1154, IDC_DELETE = 1155, IDC_EDIT = 1158,
    };
    enum { MAX_PHASES = 8 };
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The type combo's choice: the phases kept, or deleted after the question when they are
    // of the other kind; the list's columns and rows again.
    void OnTypeChanged();
    // "Ajouter", "Détruire", "Editer" (and a double click): the phase dialogs run modally.
    void OnAddPhase();
    void OnDeletePhase();
    void OnEditPhase();
    // The phase list while the window exists, else none.
    CListCtrlEx* GetPhaseList() const { return m_pPhaseList; }
    // The columns of the phase list for the cycle type (widths in proportion to the titles).
    void BuildPhaseColumns();
    // The cells of a phase's row.
    void WritePhaseRow(int row, const CCycles_percage_phases* phase);
    // The texts of a phase's row for a cycle type.
    static std::vector<CString> PhaseRowTexts(int type, const CCycles_percage_phases* phase);

private:
    // The definition's own tool: the dialog that owns the page, else the edited definition.
    CTool* DefinitionTool() const;
    void ReadComputeShow();
    void SelectRow(int row);
    INT_PTR RunPhaseDialog(CCycles_percage_phases* phase);
    std::vector<CCycles_percage_phases*> phases;
    CListCtrlEx* m_pPhaseList = nullptr;
    std::unique_ptr<CWnd> m_phaseListOwner;
};
