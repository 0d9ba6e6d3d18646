#include "drawing/MathFunction.h"

#include <cctype>
#include <cmath>
#include <string>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "expressions/FormulaCalc.h"
#include "expressions/FormulaDDX.h"
#include "frame/MainFrame.h"
#include "geometry/ActiveView.h"
#include "geometry/GrElemTree.h"
#include "geometry/Polyline_type.h"
#include "geometry/Spline_type.h"
#include "operations/GeomPool.h"
#include "picking/Pick.h"
#include "picking/PickPoint.h"
#include "ui/Controls.h"
#include "ui/WindowPlacement.h"

namespace {

constexpr double kMinStep = 5e-7;
constexpr double kSameSample = 0.0005;

CString MathText(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// The text for the calculator: upper case, the words X and T both its variable X, the word
// PI its value; other words (the function names) as they are.
std::string PrepareExpression(const CString& expression)
{
    std::string in = expression.GetString(), out;
    for (size_t i = 0; i < in.size();) {
        if (!std::isalpha(static_cast<unsigned char>(in[i]))) {
            out += in[i++];
            continue;
        }
        std::string word;
        while (i < in.size() && std::isalpha(static_cast<unsigned char>(in[i])))
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(in[i++])));
        if (word == "X" || word == "T")
            out += "X";
        else if (word == "PI")
            out += "(3.14159265358979324)";
        else
            out += word;
    }
    return out;
}

class CurveEvaluator {
public:
    explicit CurveEvaluator(const CMathCurve& c) : m_Parametric(c.parametric != 0)
    {
        m_Texts[0] = PrepareExpression(c.x);
        m_Texts[1] = PrepareExpression(c.y);
        m_Texts[2] = PrepareExpression(c.z);
    }
    bool At(double p, CVector& point)
    {
        if (!m_Parametric)
            return Value(m_Texts[1], p, point.y) && ((point.x = p), (point.z = 0.0), true);
        return Value(m_Texts[0], p, point.x) && Value(m_Texts[1], p, point.y) && Value(m_Texts[2], p, point.z);
    }

private:
    bool Value(const std::string& text, double p, double& v)
    {
        WORD position = 0;
        CString error;
        v = m_Calc.Calculation(CString(text.c_str()), position, error, p);
        return position == 0 && std::isfinite(v);
    }
    bool m_Parametric;
    std::string m_Texts[3];
    CFormulaCalc m_Calc;
};

// The point's distance to the segment: to its foot when that lies on it, else to an end.
double DistanceToChord(const CVector& p, const CVector& a, const CVector& b)
{
    const CVector ab = b - a, ap = p - a;
    const double len2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    const double da = std::sqrt(ap.x * ap.x + ap.y * ap.y + ap.z * ap.z);
    const CVector bp = p - b;
    const double db = std::sqrt(bp.x * bp.x + bp.y * bp.y + bp.z * bp.z);
    double d = std::fmin(da, db);
    if (len2 > 0.0) {
        const double u = (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / len2;
        if (u >= 0.0 && u <= 1.0) {
            const CVector foot(a.x + u * ab.x, a.y + u * ab.y, a.z + u * ab.z);
            const CVector f = p - foot;
            d = std::fmin(d, std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z));
        }
    }
    return d;
}

double SampleDistance(const CVector& a, const CVector& b)
{
    const CVector d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

CDlgFctMath* g_MathReturning = nullptr;
WINDOWPLACEMENT g_MathPlacement{};
// The main window's state under the modal dialog, given back when the dialog returns.
BOOL g_FrameWasEnabled = FALSE;

bool PreviewPicked(DWORD)
{
    if (CDlgFctMath* dlg = g_MathReturning) {
        g_MathReturning = nullptr;
        dlg->ReturnFromView();
    }
    return true;
}

CGeom_pool* DrawingPool()
{
    CMainFrame* frame = GetMainFrame();
    CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr;
    return doc ? dynamic_cast<CGeom_pool*>(doc->GetGeomPool()) : nullptr;
}

}  // namespace

bool MathCurve_PointAt(const CMathCurve& curve, double p, CVector& point)
{
    return CurveEvaluator(curve).At(p, point);
}

MathSampling MathCurve_Sample(const CMathCurve& c, std::vector<CVector>& points)
{
    points.clear();
    if (!std::isfinite(c.from) || !std::isfinite(c.to))
        return MathSampling::Done;
    CurveEvaluator eval(c);
    const bool precision = c.fixedStep == 0;
    double h = precision ? (c.to - c.from) / 10.0 : c.value;
    if (!(h > kMinStep))
        h = kMinStep;
    points.reserve(1000);
    double t = c.from, previousT = c.from;
    CVector previous;
    bool first = true;
    long evaluations = 0;
    while (t <= c.to) {
        CVector p;
        if (precision && !first) {
            for (;;) {
                evaluations += 2;
                if (evaluations > kMathCurveMaxSamples)
                    return MathSampling::TooManySamples;
                CVector half;
                if (!eval.At(t - h / 2, half) || !eval.At(t, p))
                    return MathSampling::BadExpression;
                // At the smallest step the point is taken as it is (a curve that is not
                // continuous never meets the tolerance).
                if (h <= kMinStep || DistanceToChord(half, previous, p) < c.value) {
                    h *= 2;
                    break;
                }
                h = std::fmax(h / 2, kMinStep);
                t = previousT + h;
            }
        } else {
            if (++evaluations > kMathCurveMaxSamples)
                return MathSampling::TooManySamples;
            if (!eval.At(t, p))
                return MathSampling::BadExpression;
        }
        if (first || SampleDistance(p, points.back()) > kSameSample)
            points.push_back(p);
        first = false;
        previous = p;
        if (t >= c.to)
            break;
        previousT = t;
        if (t + h >= c.to) {
            // The step shortened to end on the interval's end, which is tested like any other.
            h = c.to - t;
            t = c.to;
        } else {
            const double next = t + h;
            if (!(next > t))
                return MathSampling::TooManySamples;   // the step no longer moves t
            t = next;
        }
    }
    return MathSampling::Done;
}

// ---- the dialog ----

CDlgFctMath::CDlgFctMath() : CDialog(IDD)
{
    from.SetText("0.");
    to.SetText("100.");
    step.SetText("0.0005");
}

void CDlgFctMath::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Fonctions Mathematiques").Font("MS Sans Serif", 8);
    t.Row().Radio(IDC_SIMPLE, "Fct Simple (Y=F(x))", true).Radio(IDC_PARAMETRIC, "Fct Parametrique (F(t))", false);
    t.Row().Static(0xFFFF, "X = ", 24).Edit(IDC_X, 220);
    t.Row().Static(0xFFFF, "Y = ", 24).Edit(IDC_Y, 220);
    t.Row().Static(0xFFFF, "Z = ", 24).Edit(IDC_Z, 220);
    t.Row().Static(0xFFFF, MathText("Fontion évaluée entre:"), 115).Edit(IDC_FROM, 60).Edit(IDC_TO, 60);
    t.Row().Combo(IDC_STEP_KIND, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 90).Edit(IDC_STEP, 80);
    t.Row().BeginGroup(0xFFFF, MathText("Type d'entité générée"));
    t.Row().Radio(IDC_SPLINE, "Spline", true).Radio(IDC_POLYLINE, "Polyline", false);
    t.EndGroup();
    t.Row().Button(IDC_PREVIEW, "Apercu", BS_PUSHBUTTON | WS_TABSTOP, 70).Stretch().DefButton(IDOK, "OK", 70)
        .Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 70);
}

void CDlgFctMath::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_SIMPLE, functionKind);
    DDX_Radio(pDX, IDC_SPLINE, entityKind);
    DDX_Text(pDX, IDC_X, xText);
    DDX_Text(pDX, IDC_Y, yText);
    DDX_Text(pDX, IDC_Z, zText);
    DDX_Formula(pDX, IDC_FROM, from);
    DDX_Formula(pDX, IDC_TO, to);
    DDX_Formula(pDX, IDC_STEP, step);
    DDX_CBIndex(pDX, IDC_STEP_KIND, stepKind);
}

BOOL CDlgFctMath::OnInitDialog()
{
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_STEP_KIND)); combo && combo->GetCount() == 0) {
        combo->AddString("Precision");
        combo->AddString("Pas");
    }
    CDialog::OnInitDialog();
    UpdateData(TRUE);
    OnFunctionKind();
    previewShown = 0;
    m_Preview = nullptr;
    return TRUE;
}

void CDlgFctMath::OnFunctionKind()
{
    UpdateData(TRUE);
    const BOOL parametric = functionKind == 1;
    for (UINT id : {IDC_X, IDC_Z})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(parametric);
    for (UINT id : {IDC_FROM, IDC_TO})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(!parametric);
    if (parametric) {
        from.SetValue(0);
        to.SetValue(1);
        UpdateData(FALSE);
    }
}

void CDlgFctMath::RemovePreview()
{
    if (!previewShown || !m_Preview)
        return;
    if (CGeom_pool* pool = DrawingPool(); pool && pool->geometry)
        if (POSITION pos = pool->geometry->Find(m_Preview))
            pool->geometry->RemoveAt(pos);
    delete m_Preview;
    m_Preview = nullptr;
    previewShown = 0;
    if (CMainFrame* frame = GetMainFrame())
        if (CUsinagesDoc* doc = frame->GetDoc())
            doc->UpdateAllViews(nullptr);
}

bool CDlgFctMath::ComputeCurve(bool handOver)
{
    RemovePreview();
    if (!UpdateData(TRUE))
        return false;
    CMathCurve curve;
    curve.parametric = functionKind;
    curve.x = xText;
    curve.y = yText;
    curve.z = zText;
    curve.from = from.Recompute();
    curve.to = to.Recompute();
    curve.value = step.Recompute();
    curve.fixedStep = stepKind;
    if (curve.fixedStep == 0 && !(curve.value > 0.0)) {
        AfxMessageBox(MathText("La précision doit être supérieure à 0"), MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* w = GetDlgItem(IDC_STEP))
            GotoDlgCtrl(w);
        return false;
    }
    std::vector<CVector> points;
    const MathSampling result = MathCurve_Sample(curve, points);
    if (result == MathSampling::BadExpression) {
        AfxMessageBox(MathText("La fonction ne peut pas être évaluée sur l'intervalle"), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (result == MathSampling::TooManySamples) {
        AfxMessageBox(MathText("Trop de points : augmentez la précision ou le pas"), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (points.size() <= 3)
        return false;
    CGeometrie* elem = nullptr;
    if (entityKind == 0)
        elem = new CSpline_type(points.data(), static_cast<int>(points.size()));
    else
        elem = new CPolyline_type(static_cast<UINT>(points.size()), points.data());
    elem->GetAttributes().SetColor(kColor);
    CGeom_pool* pool = DrawingPool();
    if (!pool || !pool->geometry) {
        delete elem;
        return false;
    }
    pool->geometry->AddTail(elem);
    m_Preview = elem;
    previewShown = 1;
    PickDrawElem(elem, 254, nullptr);
    if (handOver)
        HandOverView();
    return true;
}

void CDlgFctMath::HandOverView()
{
    CMainFrame* frame = GetMainFrame();
    CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr;
    if (!frame || !doc)
        return;
    doc->DeleteCurrentTool();
    g_MathPlacement.length = sizeof g_MathPlacement;
    GetWindowPlacement(this, &g_MathPlacement);
    ShowWindow(SW_HIDE);
    frame->UpdateWindow();
    doc->SetCurrentTool(new CPickPoint(doc, 0xffff, 1, 1, nullptr, nullptr));
    g_MathReturning = this;
    g_FrameWasEnabled = frame->IsWindowEnabled();
    frame->EnableWindow(TRUE);
    frame->SetForegroundWindow();
    frame->SetCommandCallback(&PreviewPicked);
}

void CDlgFctMath::ReturnFromView()
{
    SetWindowPlacement(this, &g_MathPlacement);
    ShowWindow(SW_SHOW);
    CMainFrame* frame = GetMainFrame();
    if (CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr)
        doc->DeleteCurrentTool();
    if (frame) {
        frame->SetCommandCallback(nullptr);
        frame->EnableWindow(g_FrameWasEnabled);
    }
    EnableWindow(TRUE);
}

void CDlgFctMath::OnPreview() { ComputeCurve(true); }

void CDlgFctMath::OnOK()
{
    if (!ComputeCurve(false))
        return;
    CGeom_pool* pool = DrawingPool();
    if (pool && pool->geometry && m_Preview) {
        if (POSITION pos = pool->geometry->Find(m_Preview))
            pool->geometry->RemoveAt(pos);
        pool->NewUndoStep();
        pool->AddElem(m_Preview);
        m_Preview = nullptr;
        if (CMainFrame* frame = GetMainFrame())
            if (CUsinagesDoc* doc = frame->GetDoc()) {
                doc->SetModifiedFlag(TRUE);
                doc->UpdateAllViews(nullptr);
            }
    }
    EndDialog(IDOK);
}

void CDlgFctMath::OnCancel()
{
    if (g_MathReturning == this)
        g_MathReturning = nullptr;
    RemovePreview();
    EndDialog(IDCANCEL);
}

void CDlgFctMath::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, IDC_SIMPLE, [this]() { OnFunctionKind(); });
    table.OnControl(BN_CLICKED, IDC_PARAMETRIC, [this]() { OnFunctionKind(); });
    table.OnControl(BN_CLICKED, IDC_PREVIEW, [this]() { OnPreview(); });
}

CDialog* FctMath_MakeDialog() { return new CDlgFctMath; }
