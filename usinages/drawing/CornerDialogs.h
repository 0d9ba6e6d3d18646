// The value dialogs of the corner commands: "Définition de Chanfrein" (the chamfer's legs or
// angle, its mode and the trim switch) and "Définition de Rayon de congé" (the radius, the trim
// switch and, for a chain, which corners). One of each lives for the program's run, so the
// values typed last are proposed again.
#pragma once

#include "expressions/FormulaValue.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/GdiObjects.h"

enum : UINT {
    IDB_CHAMFER_45 = 409, IDB_CHAMFER_ANGLE = 410, IDB_CHAMFER_D1_D1 = 411, IDB_CHAMFER_D1_D2 = 412,
    IDB_TRIM_OFF = 439, IDB_TRIM_ON = 440,
};

class CChanfer_dialog : public CDialog {
public:
    enum { IDD = 402 };
    enum { IDC_CHAMFER_MODE = 1483, IDC_CHAMFER_D2 = 1484, IDC_CHAMFER_D1 = 1485, IDC_CHAMFER_PICTURE = 1487,
           IDC_TRIM = 1544 };
    enum Mode { MODE_45 = 0, MODE_ANGLE = 1, MODE_D1_D1 = 2, MODE_D1_D2 = 3 };
    CChanfer_dialog();

    CFormulaValue D1, D2;
    int mode = MODE_45;
    int trim = 1;
    CStatic picture;
    CBitmap pictures[4];
    CBitmap trimOn, trimOff;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnModeChanged();
    void OnTrim();

protected:
    void RegisterHandlers(CHandlerTable& table) override;
};

class CFilletDialog : public CDialog {
public:
    enum { IDD = 25000 };
    enum { IDC_FILLET_RADIUS = 1485, IDC_TRIM = 1544, IDC_CONCAVE = 1744, IDC_CONVEX = 1745, IDC_BOTH = 1746 };
    enum Corners { CORNERS_CONCAVE = 0, CORNERS_CONVEX = 1, CORNERS_BOTH = 2 };
    CFilletDialog();

    CFormulaValue radius;
    int trim = 1;
    BYTE chain = 0;
    int corners = CORNERS_BOTH;
    CBitmap trimOn, trimOff;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTrim();

protected:
    void RegisterHandlers(CHandlerTable& table) override;
};

// The one dialog of each kind, made at its first use.
CChanfer_dialog& ChamferDialog();
CFilletDialog& FilletDialog();
