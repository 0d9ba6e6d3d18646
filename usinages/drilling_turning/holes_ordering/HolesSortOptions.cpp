/*
 * Lets the user choose an ordering method and its values, and keeps the edits in step with that
 * choice. Each click on a method button reads the controls into the members, adjusts labels,
 * enabling and default value, and writes the members back. The caller sets the members before the
 * dialog runs and reads them afterwards.
 */
#include "drilling_turning/holes_ordering/HolesSortOptions.h"

#include "expressions/FormulaDDX.h"

CHolesSortOptions::CHolesSortOptions(CWnd* parent) : CDialog(IDD, parent)
{
    SortValue.SetInt(0);
    AlignmentTolerance.SetInt(1);
}

void CHolesSortOptions::BuildTemplate(CDialogTemplate& t)
{
    t.Style(WS_POPUP | WS_BORDER).Font("MS Sans Serif", 8);
    t.Row().Check(IDC_AUTO_FIRST, "1\xE8re position automatique");
    // DDX_Radio yields the index of the button within its group, so these five rows must stay in
    // the order of the METHOD_ values; the control ids themselves are not in sequence.
    t.Row().Radio(IDC_NEAREST, "De proche en proche", true);
    t.Row().Radio(IDC_ANGLE, "Selon angle", false);
    t.Row().Radio(IDC_SPIRAL_IN, "Spirale entrante", false);
    t.Row().Radio(IDC_SPIRAL_OUT, "Spirale sortante", false);
    t.Row().Radio(IDC_OPTIMAL, "Tri optimal", false);
    t.Row().Static(IDC_VALUE_LABEL, "Valeur de l'angle", 120).Edit(IDC_SORT_VALUE, 60);
    t.Row().Static(0xFFFF, "Tol\xE9rance d'alignement", 120).Edit(IDC_TOLERANCE, 60);
    t.Row().Stretch().DefButton(IDOK, "OK", 70).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 70);
}

void CHolesSortOptions::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Formula(pDX, IDC_SORT_VALUE, SortValue);
    DDX_Formula(pDX, IDC_TOLERANCE, AlignmentTolerance);
    DDX_Check(pDX, IDC_AUTO_FIRST, AutoFirstPosition);
    DDX_Radio(pDX, IDC_NEAREST, SortMethod);
}

BOOL CHolesSortOptions::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* parent = m_pParentWnd) {
        if (CWnd* button = parent->GetDlgItem(IDC_SORT_BUTTON)) {
            CRect r;
            button->GetWindowRect(&r);
            // The button's rectangle and a popup's position are both in screen coordinates, so no
            // conversion is needed; the zero sizes are ignored through SWP_NOSIZE.
            SetWindowPos(nullptr, r.left, r.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
    }
    SetForegroundWindow();
    OnMethodChanged();
    return TRUE;
}

void CHolesSortOptions::OnMethodChanged()
{
    // Taken before UpdateData, which overwrites SortMethod. Clicking the method already selected
    // thus keeps the typed value.
    const int previous = SortMethod;
    if (!UpdateData(TRUE))
        return;
    auto enable = [this](int id, bool on) {
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(on ? TRUE : FALSE);
    };
    switch (SortMethod) {
    case METHOD_NEAREST:
        enable(IDC_SORT_VALUE, false);
        enable(IDC_TOLERANCE, false);
        break;
    case METHOD_ANGLE:
        SetDlgItemText(IDC_VALUE_LABEL, "Valeur de l'angle");
        enable(IDC_SORT_VALUE, true);
        enable(IDC_TOLERANCE, true);
        if (previous != SortMethod)
            SortValue.SetInt(0);
        break;
    case METHOD_SPIRAL_IN:
    case METHOD_SPIRAL_OUT:
        enable(IDC_SORT_VALUE, false);
        enable(IDC_TOLERANCE, true);
        break;
    case METHOD_OPTIMAL:
        // The literal is split because the e is a hex digit and would otherwise be read as part of
        // the \xE9 escape.
        SetDlgItemText(IDC_VALUE_LABEL, "Dur\xE9" "e maximum");
        enable(IDC_SORT_VALUE, true);
        enable(IDC_TOLERANCE, false);
        if (previous != SortMethod)
            SortValue.SetInt(60);
        break;
    default:
        break;
    }
    // Without this the new 0 or 60 would not show, and the next read would replace it with the old
    // text.
    UpdateData(FALSE);
}

void CHolesSortOptions::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    // One handler serves all five, since the exchange tells which is selected.
    for (UINT id : {IDC_NEAREST, IDC_ANGLE, IDC_SPIRAL_IN, IDC_SPIRAL_OUT, IDC_OPTIMAL})
        table.OnControl(BN_CLICKED, id, [this]() { OnMethodChanged(); });
}
