// The transformation dialogs: translation (298), rotation (299), scale (300), mirror (303)
// and pattern (304). Each computes its step matrices, copies and rows on OK (closing as
// cancelled when the transformation changes nothing) and picks its points in the view.
#pragma once

#include <memory>
#include <vector>

#include "contours/pages/Transformations.h"

// Only declared here, so code that dereferences or deletes a CPoint_type needs
// geometry/Point_type.h as well.
class CPoint_type;

// Among these dialogs this one alone overrides the preview hooks: it receives the picked records
// and operations before it opens and drops them after it has closed.
class CTranslationValues : public CTransformations {
public:
    enum { IDD = 298 };
    // Control ids are unique only within one dialog: 1401 is IDC_START_Z here but IDC_CX in
    // CRotations, so a handler cannot be shared by number.
    enum { IDC_COPIES = 1391, IDC_SPIN = 1129, IDC_END_X = 1395, IDC_END_Y = 1394, IDC_END_Z = 1402,
           IDC_START_X = 1397, IDC_START_Y = 1396, IDC_START_Z = 1401, IDC_POINT_POINT = 1398,
           IDC_VECTOR = 1399, IDC_END_LABEL = 1400, IDC_PICK_START = 1375, IDC_PICK_END = 1339 };
    explicit CTranslationValues(CWnd* parent = nullptr);
    ~CTranslationValues() override;

    // A plain point pick delivers the point in p1, in the document's current referential, and
    // zeros in p2. Neither argument tells which end was picked; Transform_GetPickMode still does
    // during the call.
    void SetPickedPoints(const CVector& p1, const CVector& p2) override;
    void SetPreviewElements(std::vector<ElPick*>& picked) override;
    void SetPreviewOperations(std::vector<COneUsinage*>& ops) override;
    void ClearPreview() override;
    void OnModeChange();
    void OnPickStartPoint();
    void OnPickEndPoint();

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CSpinButtonCtrl m_Spin;
    CFormulaValue m_EndX, m_EndY, m_EndZ;
    CFormulaValue m_StartX, m_StartY, m_StartZ;
    int m_Mode = 0;
    CString m_EndLabel;
};

class CRotations : public CTransformations {
public:
    enum { IDD = 299 };
    // 1376 is also the base's IDC_COPY_TOGGLE, so ShowCopyImage or OnToggleCopy would act on the
    // axis pick control in this dialog.
    enum { IDC_COPIES = 1391, IDC_ANGLE = 1134, IDC_CX = 1401, IDC_CY = 1402, IDC_CZ = 1403, IDC_2D = 1447,
           IDC_AXIS_X = 1449, IDC_AX = 1404, IDC_AY = 1405, IDC_AZ = 1406, IDC_PICK_CENTRE = 1375,
           IDC_PICK_AXIS = 1376 };
    explicit CRotations(CWnd* parent = nullptr);
    // Must be defined where CPoint_type is complete, because destroying m_Marker deletes one; an
    // implicit destructor would fail to compile for users of this header alone.
    ~CRotations() override;

    // A rotation centre pick gives the centre in p1 and a second point on the axis in p2. Equal
    // points mean that the picked element offers no direction.
    void SetPickedPoints(const CVector& p1, const CVector& p2) override;
    void OnRotationTypeChange();
    void OnAxisChoice();
    void UpdateCentreMarker();
    void OnPickCentre();
    void OnPickAxis();
    // Takes the marker out of the geometry pool (not deleted).
    void RemoveMarker();
    // The dialog keeps ownership; the pointer is valid no longer than m_Marker holds that object.
    CPoint_type* GetMarker() const { return m_Marker.get(); }

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CSpinButtonCtrl m_Spin;
    CFormulaValue m_Angle;
    CFormulaValue m_CX, m_CY, m_CZ;
    int m_Type = 0;
    int m_Axis = 0;
    CFormulaValue m_AX, m_AY, m_AZ;

private:
    // Owned here even while the geometry pool lists it, so it has to leave the pool through
    // RemoveMarker before it is deleted, or the pool would keep a dangling pointer.
    std::unique_ptr<CPoint_type> m_Marker;
};

class CScale : public CTransformations {
public:
    enum { IDD = 300 };
    // IDC_TOGGLE has to stay equal to the base's IDC_COPY_TOGGLE, since ShowCopyImage finds the
    // button by that id.
    enum { IDC_TOGGLE = 1376, IDC_FACTOR = 1404, IDC_CX = 1405, IDC_CY = 1406, IDC_CZ = 1657, IDC_2D = 1447,
           IDC_PICK_CENTRE = 1375 };
    explicit CScale(CWnd* parent = nullptr);

    void SetPickedPoints(const CVector& p1, const CVector& p2) override;
    void OnScaleTypeChange();
    void OnPickCentre();

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CButton m_CopyButton;
    CFormulaValue m_Factor;
    CFormulaValue m_CX, m_CY, m_CZ;
    int m_Type = 0;
};

class CSymmetry : public CTransformations {
public:
    enum { IDD = 303 };
    enum { IDC_TOGGLE = 1376, IDC_OFFSET = 1411, IDC_LINE = 1410, IDC_X = 1408, IDC_Y = 1409 };
    explicit CSymmetry(CWnd* parent = nullptr);

    // A line pick passes the segment's two ends in the current referential; an element that is not
    // a segment passes two zero points.
    void SetPickedPoints(const CVector& p1, const CVector& p2) override;
    // Called when the completion finds no current tool in the document; SetPickedPoints is not
    // called in that case.
    void PickCancelled() override;
    void OnPickAxis();
    void OnAxisChoice();

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CButton m_CopyButton;
    CFormulaValue m_Offset;
    // 0 the picked line, 1 "X", 2 "Y", -1 no valid choice.
    int m_Choice = 1;
    CVector m_LineStart, m_LineEnd;
};

// Here m_Copies counts the picked items too, unlike the base's number of added copies. Counts of 4
// and 3 give GetCopies 3 and GetRows 3: the first row holds the originals and 3 copies, two
// further rows hold 4 each, 12 places in all.
class CPattern : public CTransformations {
public:
    enum { IDD = 304 };
    enum { IDC_X2 = 1418, IDC_X1 = 1416, IDC_Y1 = 1415, IDC_Y2 = 1417, IDC_TOTAL1 = 1419, IDC_TOTAL2 = 1420 };
    explicit CPattern(CWnd* parent = nullptr);

    // The first count less the picked items; the second count.
    int GetCopies() override { return m_Copies - 1; }
    int GetRows() override { return m_Rows; }

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CSpinButtonCtrl m_SecondSpin, m_FirstSpin;
    CFormulaValue m_X2, m_X1, m_Y1, m_Y2;
};
