// The origin dialogs (move or copy to an origin, 560; the origin to assign, 484), which list
// the document's origins and pick one in the view, and the spline smoothing dialog (553).
#pragma once

#include "contours/pages/Transformations.h"

class CMoveRef : public CTransformations {
public:
    enum { IDD = 560, IDC_ORIGIN = 999, IDC_PICK_ORIGIN = 1468 };
    explicit CMoveRef(CWnd* parent = nullptr);

    void OnPickFrame();
    // Selects every entry of exactly this name in turn.
    void SelectOrigin(const CString& name) override;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CComboBox originCombo;
    CButton copyButton;
    CString originName;
};

class CGetReferentielName : public CDialog {
public:
    enum { IDD = 484, IDC_ORIGIN = 999, IDC_PICK_ORIGIN = 1468 };
    explicit CGetReferentielName(CWnd* parent = nullptr);
    ~CGetReferentielName() override;

    void OnPickFrame();
    void SelectOrigin(const CString& name);

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CString originName;
    CComboBox originCombo;
    // Set by the caller: only the origins whose Z axis is parallel to it; none: all.
    CVector* direction = nullptr;
    CString initialName;
};

class CTransfSplinesDlg : public CDialog {
public:
    enum { IDD = 553, IDC_TOLERANCE = 1540 };
    explicit CTransfSplinesDlg(CWnd* parent = nullptr);

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    // 0 splines, 1 Beziers, 2 segments and arcs, 3 segments only (each with arcs and segments).
    int mode = 2;
    CFormulaValue tolerance;
};
