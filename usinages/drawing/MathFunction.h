// "Fonctions Mathematiques": a curve given by y = F(x) over an interval, or by X(t), Y(t),
// Z(t) for t from 0 to 1, sampled to a chord tolerance or at a fixed step and drawn as one
// spline or one polyline through the samples. "Apercu" shows the curve and hands the view
// to the user until a point is picked.
#pragma once

#include <vector>

#include "base/CString.h"
#include "expressions/FormulaValue.h"
#include "geometry/Vector.h"
#include "ui/Dialog.h"

class CGraphicElem;

// What the sampling reads: the function's texts, the interval and the tolerance or step.
struct CMathCurve {
    int parametric = 0;   // 0: Y = F(X); 1: X(T), Y(T), Z(T)
    CString x, y, z;
    double from = 0.0, to = 100.0;
    int fixedStep = 0;    // 0: value is a chord tolerance; 1: a parameter step
    double value = 0.0005;
};

enum class MathSampling { Done, BadExpression, TooManySamples };

// The point at parameter p; false when an expression does not evaluate. X and T name the
// parameter (either case) and PI its constant; function names such as EXP or TAN stay intact.
bool MathCurve_PointAt(const CMathCurve& curve, double p, CVector& point);
// The retained samples (no two within 0.0005); halving stops at the smallest step and the
// count of evaluated samples is capped.
MathSampling MathCurve_Sample(const CMathCurve& curve, std::vector<CVector>& points);
// Evaluated samples at most.
constexpr int kMathCurveMaxSamples = 2000000;

class CDlgFctMath : public CDialog {
public:
    enum { IDD = 29082 };
    enum {
        IDC_X = 1501, IDC_Z = 1502, IDC_Y = 1503, IDC_SIMPLE = 1504, IDC_PARAMETRIC = 1505, IDC_SPLINE = 1506,
        IDC_POLYLINE = 1227, IDC_FROM = 1507, IDC_TO = 1508, IDC_STEP_KIND = 1509, IDC_STEP = 1510,
        IDC_PREVIEW = 3,
    };
    enum { kColor = 0xAAFFFF };
    CDlgFctMath();

    int functionKind = 0;
    int entityKind = 0;
    CString xText, yText, zText;
    CFormulaValue from, to, step;
    int stepKind = 0;
    BYTE previewShown = 0;

    // The curve element of the preview while it is shown (in the drawing's element list).
    CGraphicElem* Preview() const { return previewShown ? m_Preview : nullptr; }
    // Computes the curve and shows it; false (with a message) when nothing was made.
    bool ComputeCurve(bool handOver);
    // The picked point's return: the dialog shown and modal again.
    void ReturnFromView();

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void OnFunctionKind();
    void OnPreview();
    void RemovePreview();
    void HandOverView();

    CGraphicElem* m_Preview = nullptr;
};

// The maker the main frame's command 29082 calls once.
CDialog* FctMath_MakeDialog();
