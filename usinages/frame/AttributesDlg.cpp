/*
 * Lets the user edit one colour, one layer and one line style held in `attributes`. OnInitDialog
 * turns the values set by the caller into control selections and check boxes, and a click on a box
 * updates which controls are enabled. OnOK reads the controls back into `attributes`; the boxes
 * stay in the m_Apply members for the caller to consult.
 */
#include "frame/AttributesDlg.h"

#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "frame/FrameBars.h"
#include "frame/MainFrame.h"
#include "geometry/Layers.h"
#include "geometry/PenAndLStyles.h"

CAttributesDlg::CAttributesDlg(CWnd* parent) : CDialog(IDD, parent)
{
    attributes.SetColor(-1);
    attributes.SetLayer(-1);
    attributes.SetLineStyle(-1);
}

void CAttributesDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Reglages des attributs").Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, "Couleur", 90).Button(IDC_ATTR_COLOUR, "", BS_OWNERDRAW | WS_TABSTOP, 160)
        .Check(IDC_ATTR_APPLY_COLOUR, "");
    t.Row().Static(0xFFFF, "Calque", 90).Combo(IDC_ATTR_LAYER, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 160)
        .Check(IDC_ATTR_APPLY_LAYER, "");
    t.Row().Static(0xFFFF, "Style de ligne", 90)
        .Combo(IDC_ATTR_STYLE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 160).Check(IDC_ATTR_APPLY_STYLE, "");
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CAttributesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ATTR_COLOUR, m_Colour);
    DDX_Control(pDX, IDC_ATTR_LAYER, m_Layers);
    DDX_Control(pDX, IDC_ATTR_STYLE, m_Styles);
    DDX_Check(pDX, IDC_ATTR_APPLY_COLOUR, m_ApplyColour);
    DDX_Check(pDX, IDC_ATTR_APPLY_LAYER, m_ApplyLayer);
    DDX_Check(pDX, IDC_ATTR_APPLY_STYLE, m_ApplyStyle);
}

BOOL CAttributesDlg::OnInitDialog()
{
    // Attaches the three controls by hand, because the code below fills them before
    // CDialog::OnInitDialog runs.
    CDataExchange bind(this, FALSE);
    DDX_Control(&bind, IDC_ATTR_COLOUR, m_Colour);
    DDX_Control(&bind, IDC_ATTR_LAYER, m_Layers);
    DDX_Control(&bind, IDC_ATTR_STYLE, m_Styles);
    CMainFrame* frame = GetMainFrame();
    CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr;

    // Colour.
    const int colour = attributes.GetColor();
    // -2 marks a value that differs among the picked items, so its box starts clear and the
    // control disabled. A value of -1 or above starts with the box checked.
    m_ApplyColour = colour == -2 ? 0 : 1;
    RegisterColourPickerStrings();
    // Both -1 and -2 show the automatic colour; the clear box is what tells a mixed value apart.
    m_Colour.SetColor(colour < 0 ? ATTRIBUTES_AUTO_COLOUR : static_cast<COLORREF>(colour));
    m_Colour.SetDefaultColor(ATTRIBUTES_AUTO_COLOUR);
    m_Colour.SetCustomText(LoadString(199));
    m_Colour.SetComboLook(FALSE);
    SetColorNames(200);

    // Line style: "name definition" of the style.
    if (frame)
        frame->FillLineStyleCombo(&m_Styles, doc);
    const int style = attributes.GetLineStyle();
    m_ApplyStyle = style == -2 ? 0 : 1;
    if (style == -1) {
        m_Styles.SetCurSel(0);
    } else if (style >= 0 && doc) {
        CString name, definition;
        doc->GetLineStyles().GetStyle(style, name, definition);
        // The text must be composed as in the combo's rows, name, blank, definition, since the
        // match is on the whole string. Without a match the index is -1, which clears the
        // selection.
        m_Styles.SetCurSel(m_Styles.FindStringExact(-1, name + " " + definition));
    }

    // Layer: the user layer of that name.
    if (frame)
        frame->FillLayerCombo(&m_Layers, doc);
    const int layer = attributes.GetLayer();
    m_ApplyLayer = layer == -2 ? 0 : 1;
    if (layer == -1) {
        m_Layers.SetCurSel(0);
    } else if (layer >= 0) {
        CString name;
        GetLayerName(layer, name);
        m_Layers.SetCurSel(m_Layers.FindStringExact(-1, name));
    }

    // Comes after the m_Apply members are set: as in MFC, the base class transfers them to the
    // boxes here.
    CDialog::OnInitDialog();
    UpdateEnableStates();
    return TRUE;
}

// Works from the m_Apply members and not from the boxes, so after a click UpdateData(TRUE) has to
// run first.
void CAttributesDlg::UpdateEnableStates()
{
    m_Colour.EnableWindow(m_ApplyColour != 0);
    m_Layers.EnableWindow(m_ApplyLayer != 0);
    m_Styles.EnableWindow(m_ApplyStyle != 0);
}

void CAttributesDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const COLORREF c = m_Colour.GetColor();
    // Either automatic value is stored as -1, the reverse of the mapping in OnInitDialog.
    attributes.SetColor(c == ATTRIBUTES_AUTO_COLOUR || c == CLR_AUTOMATIC ? -1 : static_cast<int>(c));
    attributes.SetLayer(GetComboLayerId(m_Layers.GetCurSel()));
    attributes.SetLineStyle(m_Styles.GetCurSel());
    EndDialog(IDOK);
}

void CAttributesDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    for (UINT id : {IDC_ATTR_APPLY_COLOUR, IDC_ATTR_APPLY_LAYER, IDC_ATTR_APPLY_STYLE})
        table.OnControl(BN_CLICKED, id, [this]() {
            UpdateData(TRUE);
            UpdateEnableStates();
        });
}
