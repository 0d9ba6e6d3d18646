// "Réglages dépouilles": the draft angle of one wall, or of the run of walls between two
// picked ones, of a closed contour, how the draft changes and the corner mode.
#pragma once

#include "ui/Dialog.h"

class CGraphicElem;
class COneUsinage;

class CDrafts : public CDialog {
public:
    enum { IDD = 331 };
    enum { IDC_AT_START = 1312, IDC_ALONG = 1319, IDC_ANGLE = 1308, IDC_CORNER = 1322 };
    CDrafts(COneUsinage* op, CGraphicElem* first, CGraphicElem* second, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    // 1322: the corner mode toggled between 0 and 1.
    void OnCornerMode();
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void RegisterHandlers(CHandlerTable& table) override;

    int m_ChangeMode = 0;   // 0 at the start of the element, 1 along it
    double m_Angle = 0;     // degrees
    int m_CornerMode = 0;
    COneUsinage* m_Op;
    int m_First = -1;
    int m_Last = -1;
};
