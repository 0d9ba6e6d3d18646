// The curve from a function: its sampling against closed forms, and the dialog driven through
// the main frame's command 29082.
#include "../../picking/tests/PickFixture.h"

#include <chrono>
#include <ctime>
#include <cmath>

#include "drawing/MathFunction.h"
#include "frame/GeomStarterHosts.h"
#include "geometry/ElPick.h"
#include "geometry/Polyline_type.h"
#include "geometry/Spline_type.h"
#include "operations/GeomPool.h"
#include "ui/UiTest.h"

using namespace pickfix;

namespace {

CMathCurve Simple(const char* y, double from, double to, int fixedStep, double value)
{
    CMathCurve c;
    c.y = y;
    c.from = from;
    c.to = to;
    c.fixedStep = fixedStep;
    c.value = value;
    return c;
}

CMathCurve Parametric(const char* x, const char* y, const char* z, int fixedStep = 0, double value = 0.0005)
{
    CMathCurve c;
    c.parametric = 1;
    c.x = x;
    c.y = y;
    c.z = z;
    c.from = 0;
    c.to = 1;
    c.fixedStep = fixedStep;
    c.value = value;
    return c;
}

double DistToSegment(double px, double py, const CVector& a, const CVector& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double u = std::clamp(((px - a.x) * dx + (py - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - a.x - u * dx, py - a.y - u * dy);
}

}  // namespace

TEST(MathCurve, PointsFollowTheExpressionsWithFunctionNamesIntact)
{
    const double pi = 3.14159265358979324;
    struct Case { const char* y; double p; double expected; } const cases[] = {
        {"X*X", 3, 9},          {"x*x", 3, 9},            {"EXP(X)", 1.5, std::exp(1.5)}, {"exp(t)", 0.5, std::exp(0.5)},
        {"TAN(T)", 0.3, std::tan(0.3)}, {"ARCTAN(X)", 2, std::atan(2.0)}, {"SIN(PI*X)", 0.25, std::sin(pi / 4)},
        {"2*pi", 0, 2 * pi},     {"COSH(X)-SINH(X)", 1, std::exp(-1.0)},
    };
    for (const Case& c : cases) {
        CVector p;
        ASSERT_TRUE(MathCurve_PointAt(Simple(c.y, 0, 1, 0, 0.0005), c.p, p)) << c.y;
        EXPECT_NEAR(p.x, c.p, 1e-12) << c.y;
        EXPECT_NEAR(p.y, c.expected, 1e-9) << c.y;
        EXPECT_EQ(p.z, 0.0);
    }
    CVector p;
    ASSERT_TRUE(MathCurve_PointAt(Parametric("COS(2*PI*T)", "SIN(2*PI*T)", "3*t"), 0.125, p));
    EXPECT_NEAR(p.x, std::cos(pi / 4), 1e-12);
    EXPECT_NEAR(p.y, std::sin(pi / 4), 1e-12);
    EXPECT_NEAR(p.z, 0.375, 1e-12);
    for (const char* bad : {"X+@", "FOO(X)", "1/(X-2)", "LN(X-3)", "X+Y"})
        EXPECT_FALSE(MathCurve_PointAt(Simple(bad, 0, 1, 0, 0.0005), 2, p)) << bad;
}

TEST(MathCurve, ParabolaMeetsTheChordToleranceBetweenEverySample)
{
    std::vector<CVector> pts;
    ASSERT_EQ(MathCurve_Sample(Simple("X*X", 0, 100, 0, 0.0005), pts), MathSampling::Done);
    ASSERT_GT(pts.size(), 3u);
    EXPECT_EQ(pts.front().x, 0.0);
    EXPECT_NEAR(pts.back().x, 100.0, 1e-9);
    double worst = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        EXPECT_GT(pts[i].x, pts[i - 1].x);
        EXPECT_NEAR(pts[i].y, pts[i].x * pts[i].x, 1e-9);
        for (int k = 1; k < 64; ++k) {
            const double x = pts[i - 1].x + (pts[i].x - pts[i - 1].x) * k / 64;
            worst = std::max(worst, DistToSegment(x, x * x, pts[i - 1], pts[i]));
        }
    }
    // The half-way test bounds the parabola's whole deviation (its largest is half-way).
    EXPECT_LT(worst, 0.0005);
    EXPECT_GT(worst, 0.0001) << "the samples are not much denser than the tolerance asks";
}

TEST(MathCurve, FixedStepsCirclesConstantsAndSmallestSteps)
{
    std::vector<CVector> pts;
    ASSERT_EQ(MathCurve_Sample(Simple("X", 0, 100, 1, 10), pts), MathSampling::Done);
    ASSERT_EQ(pts.size(), 11u);
    for (int i = 0; i <= 10; ++i)
        EXPECT_NEAR(pts[static_cast<size_t>(i)].x, 10.0 * i, 1e-9);

    ASSERT_EQ(MathCurve_Sample(Parametric("COS(2*PI*T)", "SIN(2*PI*T)", "0"), pts), MathSampling::Done);
    ASSERT_GT(pts.size(), 20u);
    EXPECT_LT(std::hypot(pts.back().x - pts.front().x, pts.back().y - pts.front().y), 1e-9) << "closed";
    for (const CVector& p : pts)
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12);

    ASSERT_EQ(MathCurve_Sample(Parametric("5", "2", "1", 1, 0.01), pts), MathSampling::Done);
    EXPECT_EQ(pts.size(), 1u) << "samples at one place are dropped";

    // A step of 0 is the smallest step; an empty interval gives the one sample.
    ASSERT_EQ(MathCurve_Sample(Simple("0", 0, 0.002, 1, 0), pts), MathSampling::Done);
    ASSERT_EQ(pts.size(), 4u) << "5e-7 steps, a sample kept once 0.0005 away";
    EXPECT_GT(pts[1].x, 0.0005);
    EXPECT_LT(pts[1].x, 0.0005 + 1e-6);
    ASSERT_EQ(MathCurve_Sample(Simple("X", 5, 5, 0, 0.0005), pts), MathSampling::Done);
    EXPECT_EQ(pts.size(), 1u);
}

TEST(MathCurve, HostileInputEndsWithoutACurve)
{
    struct Case { CMathCurve curve; MathSampling expected; } const cases[] = {
        {Simple("X+@", 0, 10, 0, 0.0005), MathSampling::BadExpression},
        {Simple("1/(X-5)", 0, 10, 1, 1), MathSampling::BadExpression},
        {Simple("X", 0, 1e12, 1, 1e-9), MathSampling::TooManySamples},
        {Simple("X*X", 0, 100, 0, 0), MathSampling::TooManySamples},
        {Simple("X*X", 0, 100, 0, -1), MathSampling::TooManySamples},
        {Simple("X", 1e300, 1e300 * 1.5, 1, 1), MathSampling::TooManySamples},
    };
    for (const Case& c : cases) {
        std::vector<CVector> pts;
        const std::clock_t start = std::clock();   // processor time
        EXPECT_EQ(MathCurve_Sample(c.curve, pts), c.expected) << c.curve.y.GetString() << " " << c.curve.to;
        EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 10.0);
    }
    // A jump never meets the tolerance: the smallest step takes the point and sampling goes on
    // to the end.
    std::vector<CVector> pts;
    ASSERT_EQ(MathCurve_Sample(Simple("INT(X)", 0, 3.5, 0, 0.0005), pts), MathSampling::Done);
    EXPECT_EQ(pts.back().x, 3.5);
    EXPECT_EQ(pts.back().y, 3.0);
}

class MathDialogTest : public PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        GeomDialogHosts().makeMathDialog = &FctMath_MakeDialog;
        geom = dynamic_cast<CGeom_pool*>(pool);
        ASSERT_NE(geom, nullptr);
    }
    void TearDown() override
    {
        GeomDialogHosts().makeMathDialog = nullptr;
        UiTestReset();
        PickViewTest::TearDown();
    }
    int Curves()
    {
        int n = 0;
        for (POSITION pos = pool->geometry->GetHeadPosition(); pos;) {
            CGraphicElem* e = pool->geometry->GetNext(pos);
            n += dynamic_cast<CSpline_type*>(e) || dynamic_cast<CPolyline_type*>(e);
        }
        return n;
    }
    CString Text(CDialog& w, int id)
    {
        CString s;
        w.GetDlgItemText(id, s);
        return s;
    }
    CGeom_pool* geom = nullptr;
};

TEST_F(MathDialogTest, PreviewHandsTheViewOverAndCancelLeavesTheDrawing)
{
    const int before = pool->geometry->GetCount();
    int previews = -1;
    bool hidden = false, backModal = false, checkedWhileOpen = false;
    UiTestPushDialogStep([&](CDialog& w) {
        // The main window's state under the modal dialog (enabled on this platform), given back.
        const BOOL enabled = frame->IsWindowEnabled();
        checkedWhileOpen = (frame->GetMainMenu().GetMenuState(29082, MF_BYCOMMAND) & MF_CHECKED) != 0;
        auto& dlg = dynamic_cast<CDlgFctMath&>(w);
        UiTestTypeText(&w, CDlgFctMath::IDC_Y, "X*X");
        for (int i = 0; i < 2; ++i) {
            UiTestClickButton(&w, CDlgFctMath::IDC_PREVIEW);
            hidden = hidden || !w.IsWindowVisible();
            EXPECT_TRUE(frame->IsWindowEnabled()) << "the view is the user's";
            // The point that gives the dialog back.
            auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
            ASSERT_NE(pick, nullptr);
            pick->GetPicked().AddTail(new ElPick(nullptr, nullptr, 1, 1, 0));
            pick->CheckComplete();
            UiTestProcessEvents();
        }
        backModal = w.IsWindowVisible() && frame->IsWindowEnabled() == enabled;
        previews = Curves();
        EXPECT_NE(dlg.Preview(), nullptr);
        EXPECT_EQ(dlg.Preview()->GetAttributes().GetColor(), CDlgFctMath::kColor);
        UiTestClickButton(&w, IDCANCEL);
    });
    ASSERT_TRUE(frame->OnCommand(29082, 0));
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(backModal);
    EXPECT_TRUE(checkedWhileOpen);
    EXPECT_FALSE(frame->GetMainMenu().GetMenuState(29082, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(previews, 1) << "a second preview replaces the first";
    EXPECT_EQ(pool->geometry->GetCount(), before);
    EXPECT_EQ(geom->GetStepCount(), 0);
    EXPECT_FALSE(d->IsModified());
}

TEST_F(MathDialogTest, OkAddsOneCurveInOneUndoStepAndTheNextOpeningKeepsTheTexts)
{
    d->SetModifiedFlag(FALSE);
    CString from, to;
    BOOL fromEnabled = TRUE;
    int failedOk = -1;
    UiTestPushDialogStep([&](CDialog& w) {
        // Three points or fewer: no element and the dialog stays.
        UiTestClickButton(&w, CDlgFctMath::IDC_PARAMETRIC);
        from = Text(w, CDlgFctMath::IDC_FROM);
        to = Text(w, CDlgFctMath::IDC_TO);
        fromEnabled = w.GetDlgItem(CDlgFctMath::IDC_FROM)->IsWindowEnabled();
        UiTestTypeText(&w, CDlgFctMath::IDC_X, "1");
        UiTestTypeText(&w, CDlgFctMath::IDC_Y, "1");
        UiTestTypeText(&w, CDlgFctMath::IDC_Z, "0");
        UiTestClickButton(&w, IDOK);
        failedOk = w.IsWindowVisible() ? Curves() : -2;
        UiTestTypeText(&w, CDlgFctMath::IDC_X, "COS(2*PI*T)");
        UiTestTypeText(&w, CDlgFctMath::IDC_Y, "SIN(2*PI*T)");
        UiTestClickButton(&w, IDOK);
    });
    ASSERT_TRUE(frame->OnCommand(29082, 0));
    EXPECT_EQ(from, "0");
    EXPECT_EQ(to, "1");
    EXPECT_FALSE(fromEnabled);
    EXPECT_EQ(failedOk, 0);
    ASSERT_EQ(Curves(), 1);
    auto* curve = dynamic_cast<CSpline_type*>(pool->geometry->GetTail());
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetAttributes().GetColor(), CDlgFctMath::kColor);
    EXPECT_TRUE(curve->IsClosed());
    EXPECT_EQ(geom->GetStepCount(), 1);
    EXPECT_TRUE(d->IsModified());
    geom->Undo();
    EXPECT_EQ(Curves(), 0);

    CString kept;
    UiTestPushDialogStep([&](CDialog& w) {
        kept = Text(w, CDlgFctMath::IDC_X);
        UiTestClickButton(&w, IDCANCEL);
    });
    ASSERT_TRUE(frame->OnCommand(29082, 0));
    EXPECT_EQ(kept, "COS(2*PI*T)");
}

TEST_F(MathDialogTest, RefusedToleranceAndBadExpressionsShowAMessage)
{
    for (const char* tolerance : {"0", "-1"}) {
        UiTestPushMessageBoxAnswer(IDOK);
        UiTestPushDialogStep([&](CDialog& w) {
            UiTestClickButton(&w, CDlgFctMath::IDC_SIMPLE);
            UiTestTypeText(&w, CDlgFctMath::IDC_Y, "X*X");
            UiTestTypeText(&w, CDlgFctMath::IDC_STEP, tolerance);
            UiTestClickButton(&w, IDOK);
            UiTestClickButton(&w, IDCANCEL);
        });
        ASSERT_TRUE(frame->OnCommand(29082, 0));
    }
    UiTestPushMessageBoxAnswer(IDOK);
    UiTestPushDialogStep([&](CDialog& w) {
        UiTestTypeText(&w, CDlgFctMath::IDC_STEP, "0.0005");
        UiTestTypeText(&w, CDlgFctMath::IDC_Y, "LN(X-50)");
        UiTestClickButton(&w, CDlgFctMath::IDC_PREVIEW);
        UiTestClickButton(&w, IDCANCEL);
    });
    ASSERT_TRUE(frame->OnCommand(29082, 0));
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 3u);
    EXPECT_EQ(Cp1252ToUtf8(UiTestMessageBoxTexts()[0].GetString()), "La précision doit être supérieure à 0");
    EXPECT_EQ(Cp1252ToUtf8(UiTestMessageBoxTexts()[2].GetString()), "La fonction ne peut pas être évaluée sur l'intervalle");
    EXPECT_EQ(Curves(), 0);
    EXPECT_EQ(geom->GetStepCount(), 0);
}
