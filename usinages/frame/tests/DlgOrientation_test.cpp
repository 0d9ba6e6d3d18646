// The view orientation dialog turning a recorded view.
#include "frame/DlgOrientation.h"

#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Holds the matrix and the zoom that the dialog works on, so a test can still read the result
// after the dialog has closed. The zoom starts at 4, not 1, which tells a factor applied to the
// opening zoom from one that replaces it.
class CFakeView : public COrientationView
{
public:
    CMatrix44 matrix;
    double scale = 4.0;
    int invalidations = 0;
    CString help;
    CMatrix44& ViewMatrix() override { return matrix; }
    double GetViewScale() const override { return scale; }
    void SetViewScale(double s) override { scale = s; }
    void InvalidateView() override { ++invalidations; }
    void ShowHelp(const CString& topic) override { help = topic; }
};

using Id = aff_orientation;

// DoModal returns only once the dialog is closed, so the step is queued before it. The body runs
// inside the open dialog and must leave it open, as the click on OK comes after it.
void RunDialog(CFakeView& view, const std::function<void(aff_orientation&)>& body)
{
    UiTestReset();
    aff_orientation dlg(nullptr, &view);
    UiTestPushDialogStep([&](CDialog& d) {
        body(static_cast<aff_orientation&>(d));
        UiTestClickButton(&d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST(DlgOrientation, OpensWithNeutralValues)
{
    CFakeView view;
    RunDialog(view, [](aff_orientation& d) {
        CString s;
        d.GetDlgItemText(Id::IDC_ROT_X, s);
        EXPECT_EQ(s, "0");
        d.GetDlgItemText(Id::IDC_SCALE, s);
        EXPECT_EQ(s, "1");
        // The trackbar is not linear in the factor: position 10 stands for 0.01, 20 for 1 and 30
        // for 2.
        EXPECT_EQ(d.m_scaleSlider.GetPos(), 20);
        EXPECT_EQ(d.m_scaleSlider.GetRangeMin(), 10);
        EXPECT_EQ(d.m_rotXSlider.GetRangeMax(), 360);
        EXPECT_EQ(d.IsDlgButtonChecked(Id::IDC_AXES_SCREEN), 1u);
        d.GetWindowText(s);
        EXPECT_EQ(s, "Orientation de vue");
    });
    EXPECT_EQ(view.scale, 4.0);
}

TEST(DlgOrientation, ScaleTrackbarAtTenGivesOneHundredth)
{
    CFakeView view;
    RunDialog(view, [&](aff_orientation& d) {
        UiTestDragSlider(&d, Id::IDC_SCALE_SLIDER, 10);
        EXPECT_NEAR(d.m_scaleFactor.GetValue(), 0.01, 1e-12);
        CString s;
        d.GetDlgItemText(Id::IDC_SCALE, s);
        EXPECT_EQ(s, "0.01");
    });
    // The factor multiplies the zoom found on opening: 4 * 0.01 = 0.04.
    EXPECT_NEAR(view.scale, 0.04, 1e-12);
}

TEST(DlgOrientation, TypedScaleMovesTrackbarAndZoom)
{
    CFakeView view;
    RunDialog(view, [&](aff_orientation& d) {
        UiTestTypeText(&d, Id::IDC_SCALE, "2");
        EXPECT_EQ(d.m_scaleSlider.GetPos(), 30);
    });
    EXPECT_NEAR(view.scale, 8.0, 1e-12);
}

TEST(DlgOrientation, AnglesTurnTheViewOnce)
{
    CFakeView view;
    RunDialog(view, [&](aff_orientation& d) {
        UiTestTypeText(&d, Id::IDC_ROT_Z, "90");
        EXPECT_EQ(d.m_rotZSlider.GetPos(), 90);
        // An angle that does not evaluate changes nothing.
        const CMatrix44 before = view.matrix;
        d.SetDlgItemText(Id::IDC_ROT_Z, "3)+1");
        EXPECT_EQ(d.m_rotZSlider.GetPos(), 90);
        for (int i = 0; i < 16; ++i)
            EXPECT_DOUBLE_EQ(view.matrix.m[i], before.m[i]);
        // Back to a good angle: the view turns from where it is, by 30 more degrees.
        d.SetDlgItemText(Id::IDC_ROT_Z, "120");
        // Only the difference from the last good angle, 120 - 90 = 30, may reach the matrix.
        // Turning by the full 120 again would end at 210 degrees, with a cosine of -0.87 instead
        // of -0.5.
        EXPECT_EQ(d.m_rotZSlider.GetPos(), 120);
    });
    // Z turned by 120 degrees about the screen axis.
    EXPECT_NEAR(view.matrix(0, 0), std::cos(120 * M_PI / 180), 1e-9);
    EXPECT_NEAR(view.matrix(0, 1), std::sin(120 * M_PI / 180), 1e-9);
    EXPECT_GT(view.invalidations, 0);
}

TEST(DlgOrientation, TrackbarTurnsAboutWorkPlaneAxesAndKeepsTranslation)
{
    CFakeView view;
    // The view starts turned because from an identity rotation both choices of axes would give the
    // same matrix.
    view.matrix.SetRotation(0, M_PI / 2);
    view.matrix.SetTranslation(10, 20, 30);
    RunDialog(view, [&](aff_orientation& d) {
        // The axes are chosen before the drag, since the turn is applied with the choice in force
        // at that moment.
        UiTestClickButton(&d, Id::IDC_AXES_REF);
        UiTestDragSlider(&d, Id::IDC_ROT_Z_SLIDER, 90);
        CString s;
        d.GetDlgItemText(Id::IDC_ROT_Z, s);
        EXPECT_EQ(s, "90");
        EXPECT_EQ(d.m_axes, 1);
    });
    double x, y, z;
    view.matrix.GetTranslation(&x, &y, &z);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 20);
    EXPECT_DOUBLE_EQ(z, 30);
    // Turned in the model frame: inverse, times the turn, inverted back = Rz(90)^-1 * Rx(90).
    CMatrix44 expect;
    // Inverting the product reverses its order and the sign of the angle, hence -90 degrees, and
    // on the left of the starting rotation.
    expect.SetRotation(2, -M_PI / 2);
    CMatrix44 rx;
    rx.SetRotation(0, M_PI / 2);
    expect = expect * rx;
    // Only the rotation part is compared, as the expected matrix carries no translation.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(view.matrix(r, c), expect(r, c), 1e-9) << r << "," << c;
}

TEST(DlgOrientation, HelpTopicIsTheDialogNumber)
{
    CFakeView view;
    RunDialog(view, [&](aff_orientation& d) { UiTestPressKey(&d, VK_F1); });
    // The number 144 is padded with zeros to six digits.
    EXPECT_EQ(view.help, "000144");
}

} // namespace
