// "Copier/Decaler" (30105): the side panel's page that offsets the picked chains by a value a
// number of times, on the side the arrows show, and adds the copies to the drawing (with 0
// copies one copy replaces the picked elements).
#pragma once

#include "frame/UviewPageEdit.h"
#include "geometry/Attributes.h"
#include "geometry/ElemJoin.h"
#include "geometry/GrElemTree.h"
#include "picking/Pick.h"
#include "ui/Controls.h"

class CUViewPageOffsetElems : public CUviewPageEdit {
public:
    enum { IDC_SELECT = 1000, IDC_ROUND = 1001, IDC_SHARP = 1002, IDC_FLIP = 1003 };
    // Kept for the run: every opening starts from the last use.
    struct Settings {
        double offset = 1.0;
        int copies = 1;
        double maxAngle = 80.0;   // degrees
        int corner = 1;           // 0 rounded, 1 sharp
    };
    static Settings& Kept();

    CUViewPageOffsetElems();
    ~CUViewPageOffsetElems() override;

    // The copies of the last computation (shown in the document's temporary elements).
    const CGrElemTree& Result() const { return m_Result; }
    const CGrElemTreeList& Chains() const { return m_Chains; }
    double Side() const { return m_Side; }
    int attributesChoice = 0;   // 0 "Originaux", 1 "Courants"
    int itemOffset = -1, itemCopies = -1, itemAngle = -1, itemAttributes = -1;

    // The selection's records become the page's; the chains are built from them.
    void TakeSelection(CPickList& picked);
    // Reads the grid and the radios, recomputes and shows the copies (not in manual mode).
    bool ApplyParameters();
    void FlipSide();
    // The copies of the chains, n times the offset on the side.
    void ComputeCopies();
    void ClearPreview();
    void ShowPreview();

    void DrawFeedback(CDocDrawState* doc, CDC* dc, CMatrix44* view, int drawType) override;
    void FillGrid(CPropertyGrid* grid, CGrElemTree* elems) override;
    bool ApplyGridChange(CPropertyGrid*, CGrElemTree*) override { return ApplyParameters(); }
    void UpdatePreview() override;
    void SetAutoUpdate() override;
    void SetManualUpdate() override;
    void OnViewMButtonDown(UINT, int, int) override { OnOK(); }
    void OnViewLButtonDown(UINT, int, int) override;
    void OnViewKeyDown(UINT key, UINT, LPARAM) override;
    void LayoutButtons(UINT type, int cx, int cy) override;
    LRESULT OnPickEnded(WPARAM w, LPARAM l) override;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void OnSelect();
    void StartSelection();
    void DeleteChains();
    void DeletePicks();

    CButton m_Select, m_Round, m_Sharp, m_Flip;
    CPickList m_Picks;
    CGrElemTreeList m_Chains;
    CGrElemTree m_Result;
    CAttributes m_Attributes;
    double m_Side = 1.0;
    bool m_Selecting = false;
};

// Installs the page's maker for command 30105.
void OffsetElemsPage_Install();
