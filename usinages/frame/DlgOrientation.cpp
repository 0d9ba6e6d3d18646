/*
 * Keeps three angle sliders, a scale slider, their edits and the view's matrix in step. A slider
 * move arrives in OnHScroll and a typed or spun value in OnEditChange. Both read the controls
 * first, then pass an old and a new value to ApplyChange, which turns the matrix by the difference
 * or sets the scale. The four formula values hold what has already been applied, so they must be
 * updated along with the view. m_ready blocks both handlers while the dialog itself is filling its
 * controls.
 */
#include "frame/DlgOrientation.h"

#include "expressions/FormulaDDX.h"

#include <cmath>

namespace {
constexpr double kDegree = 3.14159265358979323846 / 180.0;
}

aff_orientation::aff_orientation(CWnd* parent, COrientationView* view) : CDialog(IDD, parent), m_view(view)
{
    // Factor 1 stands for the scale found here. Without a view m_initialScale keeps its default of
    // 1 and ApplyChange does nothing.
    if (m_view)
        m_initialScale = m_view->GetViewScale();
}

void aff_orientation::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Orientation de vue").Font("MS Sans Serif", 8);
    // The radios' order gives m_axes its value: the first is 0, the second 1. The hex escape \xE9
    // ends where it should because the "r" after it is not a hex digit; before a letter from a to
    // f the string would have to be split.
    t.Row().Radio(IDC_AXES_SCREEN, "Axes ecran", true).Radio(IDC_AXES_REF, "Axes ref\xE9rentiel courant", false).Stretch();
    t.Row().Space(90).Static(0xFFFF, "-360             0              360", 220);
    const struct { const char* label; UINT slider, edit, spin; } rows[] = {
        {"Rotation X", IDC_ROT_X_SLIDER, IDC_ROT_X, IDC_SPIN_X},
        {"Rotation Y", IDC_ROT_Y_SLIDER, IDC_ROT_Y, IDC_SPIN_Y},
        {"Rotation Z", IDC_ROT_Z_SLIDER, IDC_ROT_Z, IDC_SPIN_Z},
    };
    for (const auto& r : rows)
        t.Row().Static(0xFFFF, r.label, 84).Slider(r.slider, TBS_AUTOTICKS | WS_TABSTOP, 220).Edit(r.edit, 70)
            .Spin(r.spin, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS);
    t.Row().Space(90).Static(0xFFFF, "0                                      5", 220);
    t.Row().Static(0xFFFF, "Facteur d' echelle", 84).Slider(IDC_SCALE_SLIDER, TBS_AUTOTICKS | WS_TABSTOP, 220)
        .Edit(IDC_SCALE, 70).Spin(IDC_SPIN_SCALE, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void aff_orientation::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCALE_SLIDER, m_scaleSlider);
    DDX_Control(pDX, IDC_ROT_Z_SLIDER, m_rotZSlider);
    DDX_Control(pDX, IDC_ROT_Y_SLIDER, m_rotYSlider);
    DDX_Control(pDX, IDC_ROT_X_SLIDER, m_rotXSlider);
    DDX_Control(pDX, IDC_SPIN_X, m_spin1392);
    DDX_Control(pDX, IDC_SPIN_Y, m_spin1393);
    DDX_Control(pDX, IDC_SPIN_Z, m_spin1394);
    DDX_Control(pDX, IDC_SPIN_SCALE, m_spin1395);
    // ApplyChange reads m_axes, so a click on a radio takes effect at the next UpdateData(TRUE),
    // which both handlers run before they apply anything. The click alone does not turn the view.
    DDX_Radio(pDX, IDC_AXES_SCREEN, m_axes);
    DDX_Formula(pDX, IDC_ROT_X, m_rotX);
    DDX_Formula(pDX, IDC_ROT_Y, m_rotY);
    DDX_Formula(pDX, IDC_ROT_Z, m_rotZ);
    DDX_Formula(pDX, IDC_SCALE, m_scaleFactor);
}

BOOL aff_orientation::OnInitDialog()
{
    // Stays false until the ranges, positions and first texts are in place, so that notifications
    // raised by the set-up cannot turn or zoom the view.
    m_ready = false;
    // Bind the control objects before they are set up.
    CDataExchange bind(this, FALSE);
    DDX_Control(&bind, IDC_SCALE_SLIDER, m_scaleSlider);
    DDX_Control(&bind, IDC_ROT_Z_SLIDER, m_rotZSlider);
    DDX_Control(&bind, IDC_ROT_Y_SLIDER, m_rotYSlider);
    DDX_Control(&bind, IDC_ROT_X_SLIDER, m_rotXSlider);
    DDX_Control(&bind, IDC_SPIN_X, m_spin1392);
    DDX_Control(&bind, IDC_SPIN_Y, m_spin1393);
    DDX_Control(&bind, IDC_SPIN_Z, m_spin1394);
    DDX_Control(&bind, IDC_SPIN_SCALE, m_spin1395);

    m_rotX.SetValue(0);
    m_rotY.SetValue(0);
    m_rotZ.SetValue(0);
    m_scaleFactor.SetValue(1);
    for (CSliderCtrl* s : {&m_rotXSlider, &m_rotYSlider, &m_rotZSlider}) {
        s->SetRange(-360, 360);
        s->SetTicFreq(60);
        s->SetPos(0);
    }
    // Positions 10 to 60 stand for factors 0 to 5 in steps of 0.1, as OnHScroll converts them; the
    // start at 20 is therefore factor 1, matching the value set above.
    m_scaleSlider.SetRange(10, 60);
    m_scaleSlider.SetTicFreq(5);
    m_scaleSlider.SetPos(20);
    m_spin1392.SetRange(-360, 360);
    m_spin1393.SetRange(-360, 360);
    m_spin1394.SetRange(-360, 360);
    m_spin1395.SetRange(1, 1000);
    UpdateData(FALSE);
    m_ready = true;
    return TRUE;
}

void aff_orientation::ApplyChange(int kind, double oldValue, double newValue)
{
    if (!m_view)
        return;
    if (kind >= 0 && kind <= 2) {
        // Only the difference is turned, because the matrix already contains the old angle: going
        // from 30 to 45 degrees adds 15 degrees, about 0.2618 radians.
        const double angle = (newValue - oldValue) * kDegree;
        CMatrix44& m = m_view->ViewMatrix();
        if (m_axes == 0) {
            m.Rotate(kind, angle);
        } else {
            // In the model frame: turn the inverse, then invert back, translation kept.
            double tx = 0, ty = 0, tz = 0;
            // The translation is saved before the two inversions because the rotation between them
            // would change it, and the view would shift as well as turn.
            m.GetTranslation(&tx, &ty, &tz);
            m.Invert();
            m.Rotate(kind, angle);
            m.Invert();
            m.SetTranslation(tx, ty, tz);
        }
    } else if (kind == 3) {
        m_scaleFactor.SetValue(newValue);
        // The scale is absolute, unlike the angles: with an initial scale of 2.5, factor 2 gives 5
        // whatever the factor was before, so oldValue plays no part here.
        m_view->SetViewScale(newValue * m_initialScale);
    }
    m_view->InvalidateView();
}

void aff_orientation::OnHScroll(UINT, UINT, CWnd* bar)
{
    // The bar is null when the message comes from a window's own scroll bar and not from a slider
    // control.
    if (!bar || !m_ready)
        return;
    UpdateData(TRUE);
    const HWND h = bar->m_hWnd;
    CFormulaValue* angle = nullptr;
    int kind = -1;
    if (h == m_rotXSlider.m_hWnd) { angle = &m_rotX; kind = 0; }
    else if (h == m_rotYSlider.m_hWnd) { angle = &m_rotY; kind = 1; }
    else if (h == m_rotZSlider.m_hWnd) { angle = &m_rotZ; kind = 2; }
    if (angle) {
        const int pos = static_cast<CSliderCtrl*>(bar)->GetPos();
        // The stored angle must still be the old one at this call; it takes the slider's position
        // only afterwards.
        ApplyChange(kind, angle->GetValue(), pos);
        angle->SetInt(pos);
    } else if (h == m_scaleSlider.m_hWnd) {
        // Inverse of the conversion in OnEditChange: position 25 gives 1.5. The left end, position
        // 10, would give 0 and collapse the picture, so 0.01 replaces it.
        double factor = (m_scaleSlider.GetPos() - 10) / 10.0;
        if (factor == 0)
            factor = 0.01;
        ApplyChange(3, m_scaleFactor.GetValue(), factor);
        m_scaleFactor.SetValue(factor);
    }
    Default();
    UpdateData(FALSE);
}

void aff_orientation::OnEditChange()
{
    if (!m_ready || !m_hWnd)
        return;
    m_ready = false;   // refilling the edits changes them again
    CFormulaValue* values[4] = {&m_rotX, &m_rotY, &m_rotZ, &m_scaleFactor};
    // The old values are copied before UpdateData(TRUE) overwrites them; afterwards there would be
    // no difference left to apply.
    double old[4];
    for (int i = 0; i < 4; ++i)
        old[i] = values[i]->GetValue();
    UpdateData(TRUE);
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i) {
        WORD position = 0;
        CString error;
        Evaluate_Formula(*values[i], &position, &error);
        // A position of 0 is taken as a formula without error. The loop stops at the first bad
        // one, and then none of the four changes reaches the view.
        ok = position == 0;
    }
    if (ok) {
        // The sliders hold whole degrees, so 30.7 puts the slider at 30 while the view turns by
        // the exact value. Beyond 360 the slider stops at its end.
        m_rotXSlider.SetPos(static_cast<int>(m_rotX.GetValue()));
        m_rotYSlider.SetPos(static_cast<int>(m_rotY.GetValue()));
        m_rotZSlider.SetPos(static_cast<int>(m_rotZ.GetValue()));
        m_scaleSlider.SetPos(static_cast<int>(std::lround(m_scaleFactor.GetValue() * 10 + 10)));
        for (int kind = 0; kind < 4; ++kind) {
            const double now = values[kind]->GetValue();
            // The threshold skips values that did not really change, so editing one field does not
            // apply the other three again.
            if (std::fabs(now - old[kind]) > 0.0005)
                ApplyChange(kind, old[kind], now);
        }
    } else {
        // Nothing is applied: the values stay those the view shows, so that the next change
        // turns the view by what the user sees.
        for (int i = 0; i < 4; ++i)
            values[i]->value = old[i];
    }
    UpdateData(FALSE);
    m_ready = true;
}

void aff_orientation::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnHScroll([this](UINT code, UINT pos, CWnd* bar) { OnHScroll(code, pos, bar); });
    for (UINT id : {IDC_ROT_X, IDC_ROT_Y, IDC_ROT_Z, IDC_SCALE})
        table.OnControl(EN_CHANGE, id, [this]() { OnEditChange(); });
    table.OnMessage(WM_HELP, [this](WPARAM, LPARAM) {
        CString topic;
        // The help topic is the dialog number padded to six digits: 144 is formatted with three
        // leading spaces, which become zeros, giving "000144".
        topic.Format("%6d", IDD);
        topic.Replace(' ', '0');
        if (m_view)
            m_view->ShowHelp(topic);
        return LRESULT(TRUE);
    });
}
