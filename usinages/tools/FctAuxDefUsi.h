// One auxiliary function (a comment, a machine stop, a coolant or spindle command, a move or a
// free post-processor text): the function page CCycleFctAuxiliaire, record and dialog 556
// "Ajout fonction auxiliaire", and its machining definition CFctAuxDefUsi, which has no tool.
// The page's rows are kept here as plain records, so that the record is edited, checked and
// stored without a window.
#pragma once

#include <memory>
#include <vector>

#include "base/CString.h"
#include "base/wintypes.h"
#include "expressions/FormulaValue.h"
#include "tools/CyclesUsi.h"
#include "tools/DefUsi.h"

class CArchive;
class CListBox;

// One row of the page's property list: a label, a value and either a choice list (each choice
// followed by "|") or free text (no choices).
struct CFctAuxRow {
    CString label;
    CString value;
    CString choices;
};

class CCycleFctAuxiliaire : public CCyclesUsi {
public:
    enum { IDD = 556, IDC_TYPE = 1716, IDC_ROWS = 1728, IDC_START_POINT = 1729 };
    enum {
        FCT_COMMENT = 0,
        FCT_STOP = 1,
        FCT_COOLANT = 2,
        FCT_SPINDLE = 3,
        FCT_MOVE = 4,
        FCT_PP_FUNCTION = 5,
        FCT_KIND_COUNT = 6,
    };

    explicit CCycleFctAuxiliaire(CWnd* parent = nullptr);
    ~CCycleFctAuxiliaire() override;

    // "Commentaire", "Arrêt machine", ... (strings 516 + kind); empty for another kind.
    static CString KindName(int kind);
    // "Sans", "Lateral", "Centre", "Lateral + Centre" (strings 5000 + type); empty otherwise.
    static CString CoolantName(int type);
    // "Absolu" (531) or "Incremental" (532).
    static CString MoveTypeName(int type);

    // "XX " when the flag is 1, then a blank, the kind's name, a blank and the summary.
    CString GetDescription(int markFlag, int toolNumber) override;
    void FillListRow(CDefinitionListCells& list, const CTool* tool, int row) override;
    void RemapGroups() override {}
    CCyclesUsi* Clone() const override;
    void CopyFrom(const CCyclesUsi& other) override;
    int GetDialogId() const override { return IDD; }
    void GetTypes(int& first, int& second) const override
    {
        first = 0;
        second = 1;
    }

    // The rows the page shows for a kind, filled from the fields.
    std::vector<CFctAuxRow> BuildRows(int kind) const;
    // OK of the page: the kind and the fields taken from the rows of that kind, the summary
    // built, every formula value assigned and evaluated.
    void StoreRows(int kind, const std::vector<CFctAuxRow>& rows);
    // The summary of a move built again from its fields (after a transformation).
    void RebuildMoveSummary();

    // The " <cycle_params>" block; loading reads up to its closing line.
    void Serialize(CArchive& ar) override;

    CString fctComment;       // the comment of a comment function
    CString ppFunction;       // the free text of a post-processor function
    CString summary;          // one-line description, built on OK
    BYTE stopType = 0;        // 0 normal, 1 optional
    BYTE coolantType = 0;     // 0 none, 1 side, 2 centre, 3 side and centre
    BYTE spindleMode = 0;     // 0 stop, 1 clockwise, 2 counter-clockwise
    BYTE feedUnit = 0;        // 0 mm/min, 1 mm per revolution
    BYTE kind = 0;            // FCT_COMMENT ..; a kind read above 5 is kept
    BYTE moveType = 0;        // 0 absolute, 1 incremental
    CFormulaValue x, y, z, c;
    CFormulaValue spindleSpeed;
    CFormulaValue feed;       // 0 rapid

    // ---- the window (tools/pages): the type combo, the rows in a property list, "Pt Debut" ----
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    // OK: the rows of the chosen kind stored (StoreRows); "Annuler": the fields unchanged.
    void OnOK() override;
    void OnCancel() override;
    // Shown on its own: Enter and Escape are the page's OK and "Annuler".
    BOOL PreTranslateMessage(MSG* msg) override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The kind whose rows are shown (-1 without a window) and their values as shown.
    int ShownKind() const { return m_ShownKind; }
    std::vector<CFctAuxRow> ShownRows() const;
    // "Pt Debut" ended: the point written with "%f" into the rows X, Y and Z.
    void SetStartPoint(double px, double py, double pz);

private:
    void ShowRowsOfKind(int kind);
    void FreeRowList();
    void OnStartPoint();

    std::unique_ptr<CListBox> m_RowList;   // a CPropertyList, made by the window
    int m_ShownKind = -1;
};

class CFctAuxDefUsi : public CDefUsi {
public:
    // No tool, tool index -1, the tool's conditions flag 1, no strategies, no page.
    explicit CFctAuxDefUsi(CWnd* parent = nullptr);

    CTool* GetTool() const override { return nullptr; }
    CTool* GetDbTool() const override { return nullptr; }
    double GetToolDiameter() const override { return 0.0; }
    int GetToolIndex() const override { return -1; }
    CDefUsi* Clone() const override;
    void CreateStrategies(int) override {}
    // "<machining_definition>" .. "</machining_definition>"; loading starts after the opening
    // line and ends with the first line that is none of the block's, which it consumes.
    void Serialize(CArchive& ar) override;

    CCycleFctAuxiliaire* GetPage() const { return dynamic_cast<CCycleFctAuxiliaire*>(cycle); }
};
