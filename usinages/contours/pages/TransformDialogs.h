// The transformation dialogs: translation (298), rotation (299), scale (300), mirror (303)
// and pattern (304). Each computes its step matrices, copies and rows on OK (closing as
// cancelled when the transformation changes nothing) and picks its points in the view.
#pragma once

#include <memory>

#include "contours/pages/Transformations.h"

class CPoint_type;

class CTranslationValues : public CTransformations {
public:
    enum { IDD = 298 };
    explicit CTranslationValues(CWnd* parent = nullptr);
    ~CTranslationValues() override;

    void SetPickedPoints(CVector p1, CVector p2) override;
    void SetPreviewElements(CPickList* picked) override;
    void SetPreviewOperations(CTypedPtrList<CObList, COneUsinage*>* ops) override;
    void ClearPreview() override;
    void OnModeChange();
    void OnPickStartPoint();
    void OnPickEndPoint();

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CSpinButtonCtrl spin;
    CFormulaValue endX, endY, endZ;
    CFormulaValue startX, startY, startZ;
    int mode = 0;
    CString endLabel;
};

class CRotations : public CTransformations {
public:
    enum { IDD = 299 };
    explicit CRotations(CWnd* parent = nullptr);
    ~CRotations() override;

    void SetPickedPoints(CVector p1, CVector p2) override;
    void OnRotationTypeChange();
    void OnAxisChoice();
    void UpdateCentreMarker();
    void OnPickCentre();
    void OnPickAxis();
    // Takes the marker out of the geometry pool (not deleted).
    void RemoveMarker();
    CPoint_type* GetMarker() const { return marker.get(); }

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CSpinButtonCtrl spin;
    CFormulaValue angle;
    CFormulaValue centreX, centreY, centreZ;
    int rotationType = 0;
    int axisChoice = 0;
    CFormulaValue axisX, axisY, axisZ;

private:
    std::unique_ptr<CPoint_type> marker;
};

class CScale : public CTransformations {
public:
    enum { IDD = 300 };
    explicit CScale(CWnd* parent = nullptr);

    void SetPickedPoints(CVector p1, CVector p2) override;
    void OnScaleTypeChange();
    void OnPickCentre();

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CButton copyButton;
    CFormulaValue factor;
    CFormulaValue centreX, centreY, centreZ;
    int scaleType = 0;
};

class CSymmetry : public CTransformations {
public:
    enum { IDD = 303 };
    explicit CSymmetry(CWnd* parent = nullptr);

    void SetPickedPoints(CVector p1, CVector p2) override;
    void PickCancelled() override;
    void OnPickAxis();
    void OnAxisChoice();

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CButton copyButton;
    CFormulaValue offset;
    // 0 the picked line, 1 "X", 2 "Y", -1 no valid choice.
    int choice = 1;
    CVector lineStart, lineEnd;
};

class CPattern : public CTransformations {
public:
    enum { IDD = 304 };
    explicit CPattern(CWnd* parent = nullptr);

    // The first count less the picked items; the second count.
    int GetCopies() override { return copies - 1; }
    int GetRows() override { return rows; }

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CSpinButtonCtrl secondSpin, firstSpin;
    CFormulaValue secondX, firstX, firstY, secondY;
};
