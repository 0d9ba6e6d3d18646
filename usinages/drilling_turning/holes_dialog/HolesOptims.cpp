/*
 * Holds the user's choices for computing hole depths and filtering picked circles, and hands them
 * on as a settings struct or as bit flags. Control values reach the members through UpdateData, so
 * DepthSettings and HolesPick_Flags see what the last exchange stored. The pick state is separate
 * from the panel and travels to and from the profile as one line of text.
 */
#include "drilling_turning/holes_dialog/HolesOptims.h"

#include <cstdio>

#include "base/profile.h"
#include "expressions/FormulaDDX.h"
#include "ui/Controls.h"

CHolesOptims::CHolesOptims(CWnd* parent) : CDialog(IDD, parent)
{
    ReferenceZ.SetValue(0);
    ArcTolerance.SetValue(0.0005);
}

CHolesOptims& HolesOptims()
{
    // Built at the first call and the same object afterwards, so the members keep their values
    // between two openings of the dialog.
    static CHolesOptims panel;
    return panel;
}

CPickState& HolesPickState()
{
    static CPickState state;
    return state;
}

void CHolesOptims::BuildTemplate(CDialogTemplate& t)
{
    t.Style(WS_POPUP | WS_BORDER).Font("MS Sans Serif", 8);
    t.Row().Combo(IDC_DEPTH_MODE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 220);
    t.Row().Static(0xFFFF, "Reference Z", 150).Edit(IDC_REFERENCE_Z, 70);
    t.Row().Static(0xFFFF, "Tolerance detection des arcs", 150).Edit(IDC_ARC_TOLERANCE, 70);
    t.Row().Check(IDC_KEEP_ZMAX, "Conserve seulement le Z max");
    t.Row().Check(IDC_KEEP_DMAX, "Conserve seulement le D max");
    t.Row().Check(IDC_KEEP_CHAMFERS, "Conserve seulement les chanfreins");
    t.Row().Stretch().DefButton(IDOK, "OK", 70).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 70);
}

void CHolesOptims::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_DEPTH_MODE, DepthMode);
    DDX_Check(pDX, IDC_KEEP_ZMAX, KeepZMax);
    DDX_Check(pDX, IDC_KEEP_DMAX, KeepDMax);
    DDX_Check(pDX, IDC_KEEP_CHAMFERS, KeepChamfersOnly);
    DDX_Formula(pDX, IDC_ARC_TOLERANCE, ArcTolerance);
    DDX_Formula(pDX, IDC_REFERENCE_Z, ReferenceZ);
}

BOOL CHolesOptims::OnInitDialog()
{
    // The items must be in the list before the data exchange selects one by index, and their order
    // defines DepthMode: 0 no depths, 1 from the highest Z, 2 by section, 3 from the reference.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_DEPTH_MODE)))
        for (const char* item : {"Sans calcul des profondeurs", "Profondeurs depuis Z max", "Profondeurs par tron\xE7ons",
                                 "Profondeur depuis r\xE9" "f\xE9rence"})
            combo->AddString(item);
    CDialog::OnInitDialog();
    if (CWnd* parent = m_pParentWnd)
        if (CWnd* button = parent->GetDlgItem(IDC_SETTINGS_BUTTON)) {
            CRect b, me;
            button->GetWindowRect(&b);
            GetWindowRect(&me);
            // Places the panel under the settings button with right edges aligned: a button ending
            // at x = 500 and a panel 300 wide give a left edge of 200.
            SetWindowPos(nullptr, b.right - me.Width(), b.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
    SetForegroundWindow();
    OnDepthModeChanged();
    return TRUE;
}

void CHolesOptims::OnDepthModeChanged()
{
    // DepthMode must be read from the combo before it decides whether the reference field is
    // enabled. When the exchange fails, the controls stay as they are.
    if (!UpdateData(TRUE))
        return;
    if (CWnd* w = GetDlgItem(IDC_REFERENCE_Z))
        w->EnableWindow(DepthMode == 3 ? TRUE : FALSE);
    UpdateData(FALSE);
}

void CHolesOptims::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnControl(CBN_SELENDOK, IDC_DEPTH_MODE, [this]() { OnDepthModeChanged(); });
}

CHoleDepthSettings CHolesOptims::DepthSettings() const
{
    CHoleDepthSettings s;
    s.DepthMode = DepthMode;
    s.ReferenceZ = ReferenceZ.GetValue();
    s.KeepChamfersOnly = KeepChamfersOnly != 0;
    return s;
}

int HolesPick_Flags(const CHolesOptims& o)
{
    // Modes 2 and 3 add their own bit to the general depth bit: mode 2 gives 1 + 8 = 9, mode 3
    // gives 1 + 32 = 33, and mode 3 with the Z max filter gives 35.
    int f = 0;
    if (o.DepthMode != 0)
        f |= PICKFLAG_DEPTHS;
    if (o.KeepZMax)
        f |= PICKFLAG_KEEP_ZMAX;
    if (o.KeepDMax)
        f |= PICKFLAG_KEEP_DMAX;
    if (o.DepthMode == 2)
        f |= PICKFLAG_SECTIONS;
    if (o.KeepChamfersOnly)
        f |= PICKFLAG_CHAMFERS;
    if (o.DepthMode == 3)
        f |= PICKFLAG_REFERENCE;
    return f;
}

CString HolesPick_ProfileText()
{
    const CPickState& s = HolesPickState();
    CString text;
    // The order and number of fields must match the sscanf in HolesPick_ReadProfileText, which
    // refuses a text that does not yield all ten.
    text.Format("%d,%d,%d,%d,%d,%d,%d,%d,%d,%lf", s.SortKeys[0], s.SortKeys[1], s.SortKeys[2], s.SortKeys[3],
                s.SortKeys[4], s.SortKeys[5], s.SortKeys[6], s.SortKeys[7], s.PickFlags, s.Tolerance);
    return text;
}

bool HolesPick_ReadProfileText(const char* text)
{
    // Parsing goes into locals so that a text that breaks off halfway leaves the shared state
    // untouched instead of partly overwritten.
    int k[8], flags = 0;
    double tol = 0;
    if (!text || std::sscanf(text, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%lf", &k[0], &k[1], &k[2], &k[3], &k[4], &k[5], &k[6],
                             &k[7], &flags, &tol) != 10)
        return false;
    CPickState& s = HolesPickState();
    for (int i = 0; i < 8; ++i)
        s.SortKeys[i] = static_cast<signed char>(k[i]);
    s.PickFlags = flags;
    s.Tolerance = tol;
    return true;
}

void HolesPick_LoadSettings()
{
    // The result is ignored on purpose of the fallback: when the text cannot be read, the state
    // keeps the values it already has.
    HolesPick_ReadProfileText(GetProfileString("Settings", "CPickPositionsDrilling", "").GetString());
}

void HolesPick_SaveSettings()
{
    WriteProfileString("Settings", "CPickPositionsDrilling", HolesPick_ProfileText().GetString());
}
