// "Reglages des attributs": the colour, the layer and the line style of the picked elements
// and operations. The caller gathers the picked items' attributes into `attributes` (-2 for a
// value that differs among them), runs the dialog and applies each value whose box is
// checked.
#pragma once

#include "controls/ColourPickerXP.h"
#include "geometry/Attributes.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

// The picker's automatic colour, which stands for "no colour of its own".
inline constexpr COLORREF ATTRIBUTES_AUTO_COLOUR = RGB(96, 192, 200);

class CAttributesDlg : public CDialog {
public:
    enum { IDD = 546 };
    enum {
        IDC_ATTR_LAYER = 1692,
        IDC_ATTR_STYLE = 1693,
        IDC_ATTR_COLOUR = 1694,
        IDC_ATTR_APPLY_COLOUR = 1695,
        IDC_ATTR_APPLY_LAYER = 1696,
        IDC_ATTR_APPLY_STYLE = 1697,
    };
    explicit CAttributesDlg(CWnd* parent = nullptr);

    CAttributes attributes;
    CColourPickerXP m_Colour;
    CComboBox m_Layers;
    CComboBox m_Styles;
    int m_ApplyColour = 0;
    int m_ApplyLayer = 0;
    int m_ApplyStyle = 0;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    // The three controls enabled by their boxes.
    void UpdateEnableStates();
};
