// The tabs of a machining: the dialog "Gestion des attaches" (30102) with its automatic
// placement by number or spacing, and the pick mode in which the user adds, moves and deletes
// tabs on the operation's contour. The geometry item owns the group's one tab list; its
// machinings hold the same pointer, re-pointed together whenever the list changes.
#pragma once

#include <memory>
#include <vector>

#include "contours/Profile.h"
#include "expressions/FormulaValue.h"
#include "operations/OneUsinage.h"
#include "picking/Pick.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

class COneAttache;
class CPickPoint;
class CUsinagesDoc;

// Sub-modes of the tab pick (the tabs tool bar's commands).
enum : UINT {
    ID_TABS_DELETE = 30894,
    ID_TABS_MOVE = 30896,
    ID_TABS_ADD = 30897,
    ID_TABS_VALIDATE = 30898,
};

// Every operation of the document in the operation's group gets the list (none: no list).
void Tabs_SetGroupList(CUsinagesDoc* doc, COneUsinage* op, CAttacheList* list);
// Deletes the tabs and the list, and leaves the group without one.
void Tabs_DeleteGroupList(CUsinagesDoc* doc, COneUsinage* op);

class CAttaches : public CDialog {
public:
    enum {
        IDD = 30102,
        IDC_HEIGHT = 1517, IDC_WIDTH = 1518, IDC_SLOPE = 1519, IDC_VALUE = 1520, IDC_MIN_RADIUS = 1521,
        IDC_END_DISTANCE = 1522, IDC_TYPE_0 = 1761, IDC_TYPE_1 = 1762, IDC_REMOVE_ALL = 1763,
        IDC_EDIT_POSITIONS = 1764, IDC_PLACE_AUTO = 1765, IDC_MODE = 1766,
    };
    CAttaches(COneUsinage* op, CWnd* parent);
    ~CAttaches() override;

    // Height and width of 0 or below corrected (written back).
    void CheckValues();
    void OnPlaceAuto();
    void OnRemoveAll();
    void OnEditPositions();
    // How many tabs the placement asks for and its step (fractions of the length l); false
    // when the value places nothing.
    static bool CountAndStep(int mode, double value, double l, int& count, double& step);

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

    COneUsinage* operation;
    CFormulaValue height, width, slope, value, minRadius, endDistance;
    int type = 0;
    // 0 "Espacement", 1 "Nombre".
    int mode = 1;
    // Clones of the tabs at opening; none when there was no list.
    std::unique_ptr<CAttacheList> backup;

private:
    void PlaceTabs(CProfile& work, CAttacheList& tabs, int count, double step);
};

// The dialog the pick mode takes its new tabs' values from.
CAttaches*& Tabs_ActiveDialog();
// The pick mode's end: the dialog comes back.
bool Tabs_PickDone(DWORD);

class CPickAttaches : public CPick {
public:
    CPickAttaches(CUsinagesDoc* doc, DWORD flags, UINT minCount, UINT maxCount, COneUsinage* op, const WORD* prompts);
    ~CPickAttaches() override;

    int GetKind() override { return PICK_KIND_TABS; }
    void ShowBar(bool show) override;
    void Draw(CDC* dc, const CMatrix44& screen, int mode) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void Validate(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void SetFlags(int value) override;
    void OnLButtonDblClk(UINT, int, int) override {}
    void OnRButtonDown(UINT, int, int) override {}
    void OnRButtonDblClk(UINT, int, int) override {}

    UINT GetSubMode() const { return m_SubMode; }
    COneAttache* GetEdited() const { return m_Edited; }
    const std::vector<COneAttache*>& GetHighlighted() const { return m_Highlighted; }
    CPickPoint* GetPointPicker() const { return m_Picker.get(); }
    // The tab being added or moved follows the point picker's record (none: off the contour).
    void FollowRecord(ElPick* held);
    // The tab's place from a picked record: the fraction of the contour's length.
    bool PlaceFromRecord(ElPick* record, COneAttache& tab);

private:
    void FinishEdit();
    void UpdateHighlight(int x, int y);
    void StartPicker();
    CAttacheList* Tabs() const { return m_Op ? m_Op->tabs : nullptr; }

    COneUsinage* m_Op;
    std::unique_ptr<COneAttache> m_Work;
    CProfile m_Contour;
    COneAttache* m_Edited = nullptr;
    bool m_Added = false;
    std::unique_ptr<CPickPoint> m_Picker;
    UINT m_SubMode = ID_TABS_MOVE;
    std::vector<COneAttache*> m_Highlighted;
};
