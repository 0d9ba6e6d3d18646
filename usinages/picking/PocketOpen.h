// "Contours Ouverts": marks a wall of a machining's contour, or a run of walls between two
// picked ones, as open (with the overlap of the tool past it) or closed.
#pragma once

#include "ui/Dialog.h"

class CGraphicElem;
class COneUsinage;

class CPocket_open : public CDialog {
public:
    enum { IDD = 307 };
    enum { IDC_CLOSED = 1426, IDC_OPEN = 1425, IDC_OVERLAP = 1428 };
    CPocket_open(COneUsinage* op, CGraphicElem* first, CGraphicElem* second, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnOpenClosed();
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void RegisterHandlers(CHandlerTable& table) override;
    // Both walls are positions of the geometry list (checked before the dialog opens).
    bool HasValidWalls() const;

    int Open_Mode = 0;  // 0 "Fermé", 1 "Ouvert"
    CString Overlap_Text;
    COneUsinage* m_Op;
    CGraphicElem* m_First;
    CGraphicElem* m_Second;
    int m_FirstWall = -1;
    int m_LastWall = -1;
};
