// The dialog "Filtre des positions de percages" (template 259): hole positions from the
// elements picked in the drawing, with the found and retrieved lists, the computation settings
// panel, the header filters and sort keys, markers of the selected rows and the zoom/pan pick
// with its information window.
#pragma once

#include <utility>
#include <vector>

#include "controls/ListCtrlEx.h"
#include "picking/Pick.h"
#include "drilling_turning/holes_dialog/HolesOptims.h"
#include "drilling_turning/holes_dialog/PickPositions.h"
#include "shapes/MenuButton.h"
#include "ui/Dialog.h"

class CGraphicElem;
class CReferentiel;
class CUsinagesDoc;
class ElPick;

enum : UINT {
    IDC_PICK_FOUND = 1320, IDC_PICK_RETRIEVED = 1321, IDC_PICK_TRANSFER = 1332, IDC_PICK_DELETE = 1113,
    IDC_PICK_FOUND_ALL = 1422, IDC_PICK_FOUND_NONE = 1423, IDC_PICK_FOUND_INVERT = 1424,
    IDC_PICK_RETRIEVED_ALL = 1425, IDC_PICK_RETRIEVED_NONE = 1426, IDC_PICK_RETRIEVED_INVERT = 1427,
    IDC_PICK_SETTINGS = 1806, IDC_PICK_ZOOM = 1428, IDC_INFO_TEXT = 1829,
};

// The title and text of the information window for an element at a position.
bool PickInfo_Describe(CGraphicElem* element, const CVector& position, CString& title, CString& text);

// "Infos Element" (template 657): one static text.
class CPickInfoWindow : public CDialog {
public:
    enum { IDD = 657 };
    CPickInfoWindow() : CDialog(IDD) {}
    void BuildTemplate(CDialogTemplate& t) override;
};

class CPercagesPickPositions : public CDialog {
public:
    enum { IDD = 259 };

    // Copies of the picked records; the document's running tool is ended.
    CPercagesPickPositions(CPickList& picked, CWnd* parent = nullptr);
    ~CPercagesPickPositions() override;

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnOK() override;
    void OnCancel() override;

    void ApplySettings(bool first);
    void ClassifyCandidates();
    void FreeCandidateCaches();
    void SetupColumns();
    void FillFoundList();
    void ComputeDepths();
    void KeepZMaxFilter();
    void KeepDMaxFilter();
    void OnFilterChange();
    // column -1: the found list sorted again by its keys.
    void OnFoundColumnClick(int column);
    void OnRetrievedColumnClick(int column);
    void OnTransfer();
    void OnDeleteRetrieved();
    void OnFoundItemChanged(int row, UINT oldState, UINT newState);
    void OnRetrievedItemChanged(int row, UINT oldState, UINT newState);
    void OnZoomPan();
    bool OnZoomPanEnd();
    static void ShowPickedElementInfo(UINT flags, int x, int y, CVector point);
    bool WithDepth() const { return (HolesPickState().PickFlags & PICKFLAG_DEPTHS) != 0; }
    // The rows as the list shows them.
    CFoundRows Rows(CListCtrlEx& list) const;

    CListCtrlEx RetrievedList;
    CListCtrlEx FoundList;
    CPickCandidates Candidates;
    CMenuButton SettingsButton;
    std::vector<CPosition> Result;
    std::vector<std::pair<int, CGraphicElem*>> FoundMarkers;
    std::vector<std::pair<int, CGraphicElem*>> RetrievedMarkers;
    CPickInfoWindow* InfoWindow = nullptr;

private:
    void AddCandidate(ElPick* record);
    void EndCurrentTool();
    CUsinagesDoc* Doc() const;
    CReferentiel* Plane() const;
    void WriteRows(CListCtrlEx& list, const CFoundRows& rows, bool numbered);
    void RemoveMarkers(std::vector<std::pair<int, CGraphicElem*>>& markers);
    void ItemChanged(CListCtrlEx& list, std::vector<std::pair<int, CGraphicElem*>>& markers, BYTE kind, int row,
                     UINT oldState, UINT newState);
    void SelectRows(CListCtrlEx& list, int how);
    void StoreSortKeys();
    void Renumber(CListCtrlEx& list);

    CFoundRows m_Found;
    int m_PreviousMode = -1, m_PreviousZMax = -1, m_PreviousDMax = -1, m_PreviousChamfers = -1;
};
