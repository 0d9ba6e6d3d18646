// "Orientation de vue": turns the graphic view about the screen axes or the axes of the
// current work plane, and zooms it relative to the zoom it had when the dialog opened.
#pragma once

#include "expressions/FormulaValue.h"
#include "geometry/Matrix44.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

// What the dialog turns: the graphic view's matrix and scale, and the application's help.
class COrientationView
{
public:
    virtual ~COrientationView() = default;
    virtual CMatrix44& ViewMatrix() = 0;
    virtual double GetViewScale() const = 0;
    virtual void SetViewScale(double scale) = 0;
    virtual void InvalidateView() = 0;
    virtual void ShowHelp(const CString& topic) = 0;
};

class aff_orientation : public CDialog
{
public:
    enum { IDD = 144 };
    enum {
        IDC_ROT_X_SLIDER = 1026, IDC_ROT_Y_SLIDER = 1027, IDC_ROT_Z_SLIDER = 1028, IDC_SCALE_SLIDER = 1029,
        IDC_SPIN_X = 1392, IDC_SPIN_Y = 1393, IDC_SPIN_Z = 1394, IDC_SPIN_SCALE = 1395,
        IDC_SCALE = 1404, IDC_ROT_X = 1517, IDC_ROT_Y = 1518, IDC_ROT_Z = 1519,
        IDC_AXES_SCREEN = 1736, IDC_AXES_REF = 1737
    };

    aff_orientation(CWnd* parent, COrientationView* view);

    CSliderCtrl m_scaleSlider;     // 1029
    CSliderCtrl m_rotZSlider;      // 1028
    CSliderCtrl m_rotYSlider;      // 1027
    CSliderCtrl m_rotXSlider;      // 1026
    CSpinButtonCtrl m_spin1392;
    CSpinButtonCtrl m_spin1393;
    CSpinButtonCtrl m_spin1394;
    CSpinButtonCtrl m_spin1395;
    int m_axes = 0;                // 0 "Axes ecran", 1 "Axes reférentiel courant"
    CFormulaValue m_rotX;          // degrees
    CFormulaValue m_rotY;
    CFormulaValue m_rotZ;
    CFormulaValue m_scaleFactor;
    double m_initialScale = 1.0;
    COrientationView* m_view = nullptr;

    // kind 0, 1, 2: turn about X, Y, Z by (new - old) degrees; 3: scale factor.
    void ApplyChange(int kind, double oldValue, double newValue);

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void OnHScroll(UINT code, UINT pos, CWnd* bar);
    void OnEditChange();
    bool m_ready = false;
};
