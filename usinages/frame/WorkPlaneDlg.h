// The window of the work-plane dialog "Edition de l'origine" run on a work plane's definition
// record: its controls, the rotary-axis solutions of the active machine, the live preview of
// the plane, the picks of the origin and of the direction vectors in the drawing, and the
// adjust dialog "Ajuster les vecteurs" for two vectors that are not perpendicular.
#pragma once

#include <functional>

#include "controls/ListCtrlEx.h"
#include "geometry/DialogReferentiel.h"
#include "ui/Dialog.h"
#include "ui/ToolTip.h"

class CPick;
class CPoint_type;
class CUsinagesDoc;

// Controls of dialog 270.
enum : UINT {
    IDC_WP_NAME = 999,
    IDC_WP_COMMENT = 1522,
    IDC_WP_PARENT = 1554,
    IDC_WP_ORIGIN_X = 1518,
    IDC_WP_ORIGIN_Y = 1525,
    IDC_WP_ORIGIN_Z = 1530,
    IDC_WP_PICK_ORIGIN = 1555,
    IDC_WP_DEFTYPE = 1353,
    IDC_WP_ROW1_X = 1534, IDC_WP_ROW1_Y = 1537, IDC_WP_ROW1_Z = 1541,
    IDC_WP_ROW2_X = 1535, IDC_WP_ROW2_Y = 1538, IDC_WP_ROW2_Z = 1542,
    IDC_WP_ROW3_X = 1536, IDC_WP_ROW3_Y = 1539, IDC_WP_ROW3_Z = 1543,
    IDC_WP_PICK_ROW1 = 1730, IDC_WP_PICK_ROW2 = 1339, IDC_WP_PICK_ROW3 = 1340,
    IDC_WP_REVERSE_ROW1 = 1731, IDC_WP_REVERSE_ROW2 = 1341, IDC_WP_REVERSE_ROW3 = 1342,
    IDC_WP_SOLUTIONS = 1734,
    IDC_WP_ORIG_NUMBER = 1519,
    IDC_WP_ORIENTATION = 1733,
    IDC_WP_USE_START = 1707,
    IDC_WP_START_X = 1520, IDC_WP_START_Y = 1523, IDC_WP_START_Z = 1524,
    IDC_WP_USE_END = 1708,
    IDC_WP_END_X = 1526, IDC_WP_END_Y = 1527, IDC_WP_END_Z = 1528,
    IDC_WP_ENTITIES_FOLLOW = 1739,
};

// "Ajuster les vecteurs" (dialog 609): which of the two vectors of a definition type is
// adjusted. Button 1768 ends with 3 (types 2, 3) or 2 (type 4), button 1769 with 2 (type 2)
// or 4 (types 3, 4), kept as the answer; closed otherwise (Escape, the close box) it leaves the
// answer 0, which cancels the adjustment.
class CReferentielAdjustVector : public CDialog {
public:
    enum { IDD = 609, IDC_ADJUST_FIRST = 1768, IDC_ADJUST_SECOND = 1769 };
    CReferentielAdjustVector(int defType, CWnd* parent = nullptr);
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    int m_DefType;
    int m_Answer = 0;
};

// How the dialog makes its picks: a point pick (flags 0xffff, counts 1 and 1, prompt 10002) and
// an element pick (flags 710, counts 1 and 1, prompt 10029), installed by the picking modes.
typedef CPick* (*WorkPlanePickMaker)(CUsinagesDoc* doc, DWORD flags, UINT minCount, UINT maxCount,
                                     const WORD* prompts);
void WorkPlaneDialog_SetPickMakers(WorkPlanePickMaker point, WorkPlanePickMaker element);
// The element pick that shows the working frame highlighted during the preview.
void WorkPlaneDialog_SetPreviewPickMaker(WorkPlanePickMaker element);
// Where the help topic goes (the application's help).
void WorkPlaneDialog_SetHelp(std::function<void(const CString& topic)> help);
// Installs the window of the dialog (CDialogReferentiel::DoModal makes one per run) and the
// view's point and element picks as its picks.
void WorkPlaneDialog_Install();

class CWorkPlaneDialog : public CWorkPlaneWindow {
public:
    explicit CWorkPlaneDialog(CDialogReferentiel& record);
    ~CWorkPlaneDialog() override;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnOK() override;

    void EnableControls();
    void RefreshSolutions();
    void UpdatePreview();
    void ShowRowVector(int row);
    void ShowMarker();
    void ReverseVector(int row);
    void StartPointPick();
    void StartVectorPick(int row);
    // Takes a picked point (pick mode 0) or direction (1 to 3), in the document's current
    // work plane.
    void SetFromPick(double x, double y, double z);
    // False when the adjust dialog was closed without an answer (the vectors stay as they are).
    bool AdjustVectors();
    void OnOriginNumberChanged();
    // The completion routines of the two picks.
    bool OnPointPicked();
    bool OnVectorPicked();

    CListCtrlEx m_Solutions;
    CToolTipCtrl m_Tips;
    int m_PickMode = 0;
    bool m_Marker = false;
    // The row (1 to 3) whose edit has the focus, 0 none.
    int m_FocusedRow = 0;
    // The orientation combo's index while it is enabled.
    int m_OrientationIndex = 0;

private:
    CUsinagesDoc* Doc() const;
    CFormulaValue* Row(int row);
    void OnDestroy();
    void EndPick();
    void StartPick(WorkPlanePickMaker maker, DWORD flags, WORD prompt, int mode, bool (*done)(DWORD));
    CReferentiel* PreviewTarget();

    CDialogReferentiel& m_Dlg;
};
