// The origin dialogs (move or copy to an origin, 560; the origin to assign, 484), which list
// the document's origins and pick one in the view, and the spline smoothing dialog (553).
#pragma once

#include "contours/pages/Transformations.h"

class CMoveRef : public CTransformations {
public:
    enum { IDD = 560, IDC_ORIGIN = 999, IDC_PICK_ORIGIN = 1468, IDC_TOGGLE = 1376 };
    explicit CMoveRef(CWnd* parent = nullptr);

    void OnPickFrame();
    // Selects every entry of exactly this name in turn (the last equal entry stays).
    void SelectFrameOf(const CString& name) override;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CComboBox m_OriginCombo;
    CButton m_CopyButton;
    CString m_OriginName;
};

class CGetReferentielName : public CDialog {
public:
    enum { IDD = 484, IDC_ORIGIN = 999, IDC_PICK_ORIGIN = 1468 };
    explicit CGetReferentielName(CWnd* parent = nullptr);
    ~CGetReferentielName() override;

    void OnPickFrame();
    void SelectFrameOf(const CString& name);

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CString m_OriginName;
    CComboBox m_OriginCombo;
    // Set by the caller: only the origins whose Z axis is parallel to it; none: all.
    CVector* m_Direction = nullptr;
    CString m_InitialName;
};

class CTransfSplinesDlg : public CDialog {
public:
    enum { IDD = 553 };
    enum {
        IDC_SPLINES = 1623, IDC_BEZIERS = 1625, IDC_ARCS = 1624, IDC_SEGMENTS = 1226, IDC_TOLERANCE = 1540,
    };
    // The choice, in the order of the radio group.
    enum { CHOICE_SPLINES = 0, CHOICE_BEZIERS = 1, CHOICE_ARCS = 2, CHOICE_SEGMENTS = 3 };
    explicit CTransfSplinesDlg(CWnd* parent = nullptr);

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    // 0 splines, 1 Beziers, 2 segments and arcs, 3 segments only (each with arcs and segments).
    int m_Mode = 2;
    CFormulaValue m_Tolerance;
};
