// The dialogs of the transformation commands: each gives a step matrix (and, for the
// pattern, a row-step matrix), a number of copies and a number of rows, and moves nothing
// itself. Matrices in row-vector form: a point p maps to p x M.
#pragma once

#include <vector>

#include "expressions/FormulaValue.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"
#include "ui/Dialog.h"

class COneUsinage;
class ElPick;

class CTransformations : public CDialog {
public:
    CTransformations(UINT templateId, CWnd* parent);

    // The copies to make: 0 transforms the picked items in place.
    virtual int GetCopies() { return m_Copies; }
    virtual int GetRows() { return m_Rows; }
    // Two points of a completed pick in the view.
    virtual void SetPickedPoints(const CVector& p1, const CVector& p2) { (void)p1, (void)p2; }
    virtual void PickCancelled() {}
    // The picked records and operations before the dialog opens; the end of the dialog.
    virtual void SetPreviewElements(std::vector<ElPick*>& records) { (void)records; }
    virtual void SetPreviewOperations(std::vector<COneUsinage*>& operations) { (void)operations; }
    virtual void ClearPreview() {}
    // "Copie ou Transforme" (1376): copies 1 becomes 0 and 0 becomes 1.
    void OnToggleCopy();

    CMatrix44 m_Step;
    CMatrix44 m_RowStep;
    int m_Copies = 0;
    int m_Rows = 1;
};

// "Translations" (298): a vector, or a start and an arrival point (at most one copy).
class CTranslationValues : public CTransformations {
public:
    enum { IDD = 298 };
    enum { IDC_COPIES = 1391, IDC_SPIN = 1129, IDC_END_X = 1395, IDC_END_Y = 1394, IDC_END_Z = 1402,
           IDC_START_X = 1397, IDC_START_Y = 1396, IDC_START_Z = 1401, IDC_POINT_POINT = 1398,
           IDC_VECTOR = 1399, IDC_END_LABEL = 1400 };
    explicit CTranslationValues(CWnd* parent = nullptr);
    void OnOK() override;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;

    CFormulaValue m_EndX, m_EndY, m_EndZ, m_StartX, m_StartY, m_StartZ;
    int m_Mode = 0;  // 0 point to point, 1 vector
};

// "Rotations" (299): an angle about an axis through a centre.
class CRotations : public CTransformations {
public:
    enum { IDD = 299 };
    enum { IDC_COPIES = 1391, IDC_ANGLE = 1134, IDC_CX = 1401, IDC_CY = 1402, IDC_CZ = 1403, IDC_2D = 1447,
           IDC_AXIS_X = 1449, IDC_AX = 1404, IDC_AY = 1405, IDC_AZ = 1406 };
    explicit CRotations(CWnd* parent = nullptr);
    void OnOK() override;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;

    CFormulaValue m_Angle, m_CX, m_CY, m_CZ, m_AX, m_AY, m_AZ;
    int m_Type = 0;   // 0 2D, 1 3D
    int m_Axis = 2;   // 0 X, 1 Y, 2 Z, 3 any direction
};

// "Echelle" (300): a factor about an origin point, "2D" keeping Z; copy or transform.
class CScale : public CTransformations {
public:
    enum { IDD = 300 };
    enum { IDC_TOGGLE = 1376, IDC_FACTOR = 1404, IDC_CX = 1405, IDC_CY = 1406, IDC_CZ = 1657, IDC_2D = 1447 };
    explicit CScale(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void RegisterHandlers(CHandlerTable& table) override;

    CFormulaValue m_Factor, m_CX, m_CY, m_CZ;
    int m_Type = 0;  // 0 2D, 1 3D
};

// "Symmetries" (303): a mirror in a vertical plane (a picked line, or y = v, or x = v).
class CSymmetry : public CTransformations {
public:
    enum { IDD = 303 };
    enum { IDC_TOGGLE = 1376, IDC_OFFSET = 1411, IDC_LINE = 1410, IDC_X = 1408, IDC_Y = 1409 };
    explicit CSymmetry(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void SetPickedPoints(const CVector& p1, const CVector& p2) override;
    void PickCancelled() override { m_Choice = -1; }
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void RegisterHandlers(CHandlerTable& table) override;

    CFormulaValue m_Offset;
    int m_Choice = 1;  // 0 picked line, 1 "X", 2 "Y", -1 none
    CVector m_LineStart, m_LineEnd;
};

// "Répétitions" (304): two steps; the totals count the picked items themselves.
class CPattern : public CTransformations {
public:
    enum { IDD = 304 };
    enum { IDC_X2 = 1418, IDC_X1 = 1416, IDC_Y1 = 1415, IDC_Y2 = 1417, IDC_TOTAL1 = 1419, IDC_TOTAL2 = 1420 };
    explicit CPattern(CWnd* parent = nullptr);
    int GetCopies() override { return m_Copies - 1; }
    void OnOK() override;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;

    CFormulaValue m_X1, m_Y1, m_X2, m_Y2;
};

// "Déplacer/Copier vers une origine" (560): the target work plane by name; copy or move.
class CMoveRef : public CTransformations {
public:
    enum { IDD = 560 };
    enum { IDC_ORIGIN = 999, IDC_TOGGLE = 1376 };
    explicit CMoveRef(CWnd* parent = nullptr);
    // The names offered, the default work plane first (set by the command before it opens).
    std::vector<CString> m_Names;
    CString m_OriginName;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The entry of the picked work plane's name selected (the last equal entry stays).
    void SelectFrameOf(const CString& name);
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    int m_Selected = 0;
};
