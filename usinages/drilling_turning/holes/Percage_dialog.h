// The hole record of a hole operation ("Percages", dialog 174): the hole positions and
// the reference point and angle that place them, the machining type, the radial flag, the
// comment and the flag that gives every position its own diameter and depth. The record's
// data, its copy, its fingerprint, its accessors and its "<DRILL_PARAMETERS>" block; the
// working positions, their undo history and ordering options while the dialog runs, the
// check of the safety heights on OK. The dialog's window stands on the controls, the document
// and the main frame: the application installs its maker (drilling_turning/pages).
#pragma once

#include <memory>
#include <vector>

#include "drilling_turning/holes_ordering/HolesSortOptions.h"
#include "operations/UsiDialog.h"
#include "tools/Cycles_percages.h"

class CArchive;
class CPercage_dialog;

// Positions owned by the list that holds them.
typedef CTypedPtrList<CPtrList, CPosition*> CPositionList;

// One change of a working position in the undo history.
struct UndoRecord {
    enum : BYTE { ADDED = 0, DELETED = 1, MODIFIED = 2 };
    CVector point;  // in the form `form`
    double diameter = 0;
    double depth = 0;
    BYTE kind = ADDED;
    int index = 0;  // the row, from 0
    int form = 0;   // the entry form of the list when the values were taken
};
typedef std::vector<std::unique_ptr<UndoRecord>> CUndoStep;

// The exchange sort of a step's records before it is walked (undo removes added positions
// from the highest row down and puts deleted ones back from the lowest; redo the reverse);
// a step whose first record is "modified" stays as it is.
void Hole_SortUndoStep(CUndoStep& step, bool undo);

// The window of the hole dialog, made for each run (SetPercageWindowMaker).
class CPercageWindow {
public:
    virtual ~CPercageWindow() = default;
    virtual void BuildTemplate(CDialogTemplate& t) = 0;
    virtual void DoDataExchange(CDataExchange* pDX) = 0;
    virtual BOOL OnInitDialog() = 0;
    virtual void RegisterHandlers(CHandlerTable& table) = 0;
    virtual void OnOK() = 0;
    virtual void OnCancel() = 0;
    virtual BOOL PreTranslateMessage(MSG* msg) = 0;
};
typedef CPercageWindow* (*PercageWindowMaker)(CPercage_dialog& record);
void SetPercageWindowMaker(PercageWindowMaker maker);

// What the OK check found: the numbers (from 1) of the definitions whose absolute approach
// lies below the highest placed hole top, with the values of the correction.
struct CSafetyCheck {
    std::vector<int> listed;
    std::vector<double> top, depth;
    double maxTop = -1e12;
};

class CPercage_dialog : public CUsiDialog {
public:
    enum { IDD = 174 };
    // Machining types.
    enum { MACHINING_HOLES = 0, MACHINING_HOLES_MENU = 1, MACHINING_REPEAT = 2 };

    explicit CPercage_dialog(CWnd* parent = nullptr);
    // Deletes the positions; the definitions belong to the operation.
    ~CPercage_dialog() override;

    // Radial flag, entry form and choice, comment, entry values, machining type, the
    // diameters-and-depths flag, the base's parameters, then copies of the source's positions
    // in place of this record's (the working positions are emptied).
    CPercage_dialog& CopyParams(const CPercage_dialog& source);
    // Folds the record into the operation's two fingerprint words.
    void GetFingerprint(int& first, int& second) const;
    // The " <DRILL_PARAMETERS>" block. Loading starts after the block's first line (or the
    // older "DRILL PARAMETERS BEGIN") and ends after its end line or at the archive's end;
    // positions read are appended.
    void Serialize(CArchive& ar) override;
    // Deletes every position.
    void DeletePositions();

    // The dialog: a window from the installed maker for the run (none: no controls).
    INT_PTR DoModal() override;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    CPercageWindow* GetWindowPart() const { return m_Window.get(); }

    // The cartesian point of a working position (its entry form, the radial conversion).
    CVector WorkCartesian(const CPosition& p) const;
    // Positions takes the working positions' cartesian points, with their diameters and depths.
    void CommitPositions();
    // The world place of a point of the record: (X + x cos A - y sin A, Y + x sin A + y cos A, Z + z).
    CVector PlacePoint(const CVector& p) const;
    // The definitions whose absolute approach ("APPROACH DISTANCE" of type 1) lies below the
    // top of the highest placed hole of Positions (the reference Z added; for radial holes the
    // distance from the axis that the drilling path compares); a milling cycle without phases
    // counts a top of 0.
    CSafetyCheck CheckSafetyHeights() const;
    // Each listed definition's approach: highest top + top(i) - depth(i) when below 0, plus the
    // first phase's rapid approach or, when 0 or without phase, 2 mm in the document's units.
    void CorrectSafetyHeights(const CSafetyCheck& check);
    // Whether the working positions were committed while the dialog ran (a definition edited).
    bool m_Committed = false;

    void SetRadial(int flag) { Radial = flag != 0 ? 1 : 0; }
    int IsRadial() const { return Radial; }
    int GetModeFlag() const { return MachiningType; }

    CFormulaValue EntryValues[5];  // the entry fields: three coordinates, D and P
    int EntryForm = 0;             // 0 cartesian, 1 polar, 2 spherical
    int FormChoice = 0;
    CString Comment;
    int VariableDiamsDepths = 0;  // every position carries its own diameter and depth
    int MachiningType = MACHINING_HOLES;
    BYTE Radial = 0;
    // The operation's holes, cartesian, relative to the reference point turned by the
    // angle A (degrees); their order is the machining order.
    CPositionList Positions;
    // The dialog's working copy of the positions, in EntryForm.
    CPositionList WorkPositions;
    // The undo history of the working positions: steps 0 to UndoPos - 1 can be undone.
    std::vector<std::unique_ptr<CUndoStep>> UndoSteps;
    int UndoPos = 0;
    CUndoStep* CurrentStep = nullptr;
    // The options of the ordering methods (not stored, not copied).
    CHolesSortOptions SortOptions;

private:
    std::unique_ptr<CPercageWindow> m_Window;  // while the dialog runs
};
