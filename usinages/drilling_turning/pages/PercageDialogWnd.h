// The window of the hole dialog "Percages" (template 174) on its record: the position list and
// its editing, the coordinate forms, the markers of the selected positions in the view, undo
// and redo, the machining definitions with their preview, the repetition layout, the sort
// button with its options, transformations, editing of several positions, picking, the
// positions files and the cycle library, and the check of the safety heights on OK.
#pragma once

#include "controls/ButtonXP.h"
#include "controls/ListCtrlEx.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "drilling_turning/holes_ordering/HoleOrdering.h"
#include "shapes/MenuButton.h"
#include "ui/ToolTip.h"

class CGraphicElem;
class CUsinagesDoc;

// Controls of template 174 besides the base record's.
enum : UINT {
    IDC_HOLE_MACHININGS = 1037, IDC_HOLE_POSITIONS = 1101,
    IDC_HOLE_ENTRY_1 = 1097, IDC_HOLE_ENTRY_2 = 1098, IDC_HOLE_ENTRY_3 = 1099, IDC_HOLE_ENTRY_D = 1100,
    IDC_HOLE_ENTRY_P = 1103,
    IDC_HOLE_LABEL_1 = 1740, IDC_HOLE_LABEL_2 = 1741, IDC_HOLE_LABEL_3 = 1742, IDC_HOLE_LABEL_D = 1743,
    IDC_HOLE_LABEL_P = 1744,
    IDC_HOLE_VARIABLE = 1707, IDC_HOLE_CARTESIAN = 1123, IDC_HOLE_POLAR = 1124, IDC_HOLE_SPHERICAL = 1125,
    IDC_HOLE_ADD = 1111, IDC_HOLE_DELETE = 1112, IDC_HOLE_UNDO = 1102, IDC_HOLE_REDO = 1105,
    IDC_HOLE_READ = 1110, IDC_HOLE_SAVE = 1119, IDC_HOLE_PICK = 1115, IDC_HOLE_TRANSFORM = 1113,
    IDC_HOLE_UP = 1121, IDC_HOLE_DOWN = 1122, IDC_HOLE_SORT = 1120, IDC_HOLE_COMMENT = 1522,
    IDC_HOLE_COMMENT_LABEL = 1687, IDC_HOLE_ORIGIN_LABEL = 1802, IDC_HOLE_ANGLE_LABEL = 1803,
    IDC_DEF_ADD = 1032, IDC_DEF_COPY = 1062, IDC_DEF_DELETE = 1033, IDC_DEF_EDIT = 1034, IDC_DEF_UP = 155,
    IDC_DEF_DOWN = 136, IDC_DEF_SAVE = 1126, IDC_DEF_READ = 1114,
    IDC_REPEAT_PICK = 1555, IDC_REPEAT_CYCLE = 1804, IDC_REPEAT_POSITION = 1805,
    ID_HOLE_EDIT_POSITIONS = 30819, ID_HOLE_MOVE_TO = 1035,
};

class CPercageDialogWnd : public CPercageWindow {
public:
    explicit CPercageDialogWnd(CPercage_dialog& record);
    ~CPercageDialogWnd() override;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // ---- The position list.
    // Replaces row r's position (replace) or adds one at row r; without replace an equal
    // position found first updates its row instead. 1 when a row was updated, 0 when added.
    int AddOrUpdatePosition(int r, int replace, double x, double y, double z, double diameter, double depth);
    void RefreshPositionRows();
    void RebuildColumns();
    int RowCount() const;
    void OnAddPosition();
    void OnDeletePositions();
    void OnPositionUp();
    void OnPositionDown();
    void OnMovePositionTo();
    void OnVariableDiamsDepths();
    void OnPositionDblClk(int row);
    void OnPositionClick(int row);
    void OnPositionColumnClick();
    void OnPositionRightClick();
    void OnHelpInfo();
    void OnDestroy();
    // ---- Forms and markers.
    void OnEntryFormChange();
    void OnPositionSelChange(int row, UINT oldState, UINT newState);
    void RefreshPreview();
    // ---- Undo.
    bool BeginUndoStep();
    bool RecordAdded(const CPosition& p);
    bool RecordDeleted(const CPosition& p, int index);
    bool RecordModified(const CPosition& p, int index);
    void UpdateUndoButtons();
    void ClearUndo(bool fromDestroy);
    void DropLastUndoStep();
    void OnUndo();
    void OnRedo();
    // ---- Machining definitions.
    void OnAddMachining();
    void OnEditMachining();
    void OnCopyMachining();
    void OnDeleteMachining();
    void OnMachiningUp();
    void OnMachiningDown();
    bool OnAddMachiningPicked();
    // ---- Ordering.
    void OnSort();
    void SortNearestFirst();
    void SortNearestAutoFirst();
    void SortByAngle(int keepFirst);
    void SortSpiralIn();
    void SortSpiralInKeepFirst();
    void SortSpiralOut();
    void SortSpiralOutKeepFirst();
    void SortOptimalKeepFirst();
    void SortOptimalAutoFirst();
    void StartAtPosition(const CPosition& position);
    // ---- Bulk changes.
    void OnTransformations();
    void OnEditPositions();
    // ---- Picking in the drawing.
    void OnPickPositions();
    bool OnPickPositionsDone();
    void AddPickedPositions(const std::vector<CPosition>& positions);
    // ---- Files.
    void OnSavePositions();
    void OnReadPositions();
    void OnSaveCycles();
    void OnReadCycles();

    CListCtrlEx MachiningList;
    CListCtrlEx PositionList;
    CButtonXP DeleteButton, UndoButton, RedoButton, AddButton, ReadButton, SaveButton;
    CMenuButton SortButton;
    CToolTipCtrl ToolTip;
    // The icon state of 1126: 1 a filled library.
    int LibraryIconFilled = 0;
    // The first pick point of the repetition mode's last pick, in the current work plane.
    CVector RepetitionPickPoint;
    bool HasRepetitionPick = false;
    // The three header rows (cartesian, polar, spherical) of six texts.
    CString Headers[3][6];

    CPercage_dialog& Record() { return m_Rec; }
    static CPercageDialogWnd* Active();

private:
    CUsinagesDoc* Doc() const;
    CWnd* Item(UINT id) const { return m_Rec.GetDlgItem(id); }
    void Show(UINT id, bool on);
    void Enable(UINT id, bool on);
    CPosition* WorkAt(int index) const;
    void WriteRow(int row, const CPosition& p);
    void Renumber(int from);
    std::vector<int> SelectedRows() const;
    void SwapRows(int a, int b);
    // Removes the working position at index (its row too); its values into out.
    void RemovePositionAt(int index, CPosition* out);
    CGraphicElem* NewMarker(int row);
    void DeleteMarker(int row);
    void SetupMachiningColumns();
    void AppendMachiningRow(CDefUsi* def);
    void FillMachiningRow(int row, CDefUsi* def);
    // Runs the definition's dialog with the preview; true on OK.
    bool RunDefinition(CDefUsi* def);
    void StartRepetitionPick();
    void ShowRepetitionLayout();
    // Undo bookkeeping of a handler: a failure clears the history.
    void RecordFailed();
    void WalkRecord(UndoRecord& r, bool undo);
    void SetSortText(int method);
    // The shared start of methods 0 to 4: the controls read, nothing below two rows, the
    // button's text, the history cleared and the working positions taken out in order.
    bool BeginOrdering(int method, CPositionOrder& order);
    void SortSpiral(bool outward, bool keepFirst);
    void ReadControls() { m_Rec.UpdateData(TRUE); }

    CPercage_dialog& m_Rec;
    bool m_RecordingFailed = false;
};

// Installs the window of the hole dialog (CPercage_dialog::DoModal makes one per run).
void PercageDialog_Install();
// Every text that the sort button takes, as it takes it (tests); none by default.
extern void (*PercageDialog_SortTextHook)(const char* text);
