/*
 * Lays out and runs the transitions page, moving values between its controls and the strategies
 * record it points to. DoDataExchange is the single path both ways: radio clicks, lost focus and
 * Validate all save through UpdateData, which handles the whole page at once. The radio handlers
 * then enable the fields that suit the chosen altitude type, while OnShowPage shows, hides and
 * disables controls by the record's mode. OnShowPage has to run after the radio handlers at
 * start-up, since both set the state of some of the same controls.
 */
#include "operations/StrategyDlg.h"

#include "expressions/FormulaDDX.h"
#include "operations/Strategies.h"
#include "ui/Controls.h"

namespace {

// An id without a control is ignored, so callers can pass whole lists of ids.
void EnableId(CWnd* page, int id, bool on)
{
    if (CWnd* w = page->GetDlgItem(id))
        w->EnableWindow(on ? TRUE : FALSE);
}

void ShowId(CWnd* page, int id, bool on)
{
    if (CWnd* w = page->GetDlgItem(id))
        w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

// Empties the list before filling it, so a repeated call leaves no duplicates.
void FillCombo(CWnd* page, int id, std::initializer_list<const char*> entries)
{
    auto* combo = static_cast<CComboBox*>(page->GetDlgItem(id));
    if (!combo)
        return;
    combo->ResetContent();
    for (const char* e : entries)
        combo->AddString(e);
}

} // namespace

CStrategyDlg::CStrategyDlg(CWnd* parent) : CTabPageSSL(IDD, parent) {}

CStrategyDlg::~CStrategyDlg() { strategies = nullptr; }

// The order of the four radios in each group is part of the data: DDX_Radio is given only the
// first one, and altitude_type is the position of the checked button, 0 for current up to 3 for
// relative. Moving a row would change the meaning of stored values.
void CStrategyDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Transitions").Font("MS Shell Dlg", 8).KeepHiddenPlaces();
    t.Row().Static(0xFFFF, "Transition = D\xE9placement d'une position \xE0 une autre sans mati\xE8re \xE0 enlever");
    t.Row().BeginGroup(0xFFFF, "Transitions Courtes");
    t.Row().Radio(IDC_SHORT_CURRENT, "Altitude Courante", true).Static(0xFFFF, "Distance maxi transitions courtes", 190)
        .Combo(IDC_SHORT_MAX_DIST, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 90);
    t.Row().Radio(IDC_SHORT_APPROACH_ALT, "Altitude d'approche", false).Static(0xFFFF, "Distance d'approche rapide", 190)
        .Edit(IDC_SHORT_APPROACH, 90);
    // The literal is split after \xE9 because a hex escape takes in every hex digit that follows;
    // the "e" would otherwise become part of the character code.
    t.Row().Radio(IDC_SHORT_FIXED, "Altitude fix\xE9" "e", false).Edit(IDC_SHORT_FIXED_VALUE, 80)
        .Static(IDC_LBL_SHORT_LISS, "Rayon de lissage connection", 160).Edit(IDC_SHORT_LISS, 60);
    t.Row().Radio(IDC_SHORT_RELATIVE, "Remont\xE9" "e relative", false).Edit(IDC_SHORT_UP, 80)
        .Check(IDC_SHORT_COOLANT, "Suspendre Arrosage");
    t.EndGroup();
    t.Row().BeginGroup(0xFFFF, "Transitions Longues");
    t.Row().Radio(IDC_LONG_CURRENT, "Altitude Courante", true).Static(0xFFFF, "Distance d'approche rapide", 190)
        .Edit(IDC_LONG_APPROACH, 90);
    t.Row().Radio(IDC_LONG_APPROACH_ALT, "Altitude d'approche", false).Static(IDC_LBL_LONG_LISS, "Rayon de lissage connection", 190)
        .Edit(IDC_LONG_LISS, 60);
    t.Row().Radio(IDC_LONG_FIXED, "Altitude fix\xE9" "e", false).Edit(IDC_LONG_FIXED_VALUE, 80);
    t.Row().Radio(IDC_LONG_RELATIVE, "Remont\xE9" "e relative", false).Edit(IDC_LONG_UP, 80)
        .Check(IDC_LONG_COOLANT, "Suspendre Arrosage");
    t.EndGroup();
    t.Row().BeginGroup(IDC_TURN_GROUP, "Entre passes");
    t.Row().Static(IDC_LBL_RETRACT_ANGLE, "Angle de retrait", 130).Edit(IDC_RETRACT_ANGLE, 80)
        .Static(IDC_LBL_RETRACT_LENGTH, "Longueur de retrait", 130)
        .Combo(IDC_RETRACT_LENGTH, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 90);
    t.Row().Static(IDC_LBL_RETRACT_RADIUS, "Rayon de d\xE9gagement maxi", 130).Edit(IDC_RETRACT_RADIUS, 80);
    t.EndGroup();
}

void CStrategyDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabPageSSL::DoDataExchange(pDX);
    // A page without a record exchanges nothing of its own, so the pointer has to be set before
    // the controls are first loaded.
    if (!strategies)
        return;
    CTransitionSettings& s = strategies->short_transitions;
    CTransitionSettings& l = strategies->long_transitions;
    DDX_Radio(pDX, IDC_SHORT_CURRENT, s.altitude_type);
    DDX_Formula(pDX, IDC_SHORT_FIXED_VALUE, s.altitude_value);
    DDX_Formula(pDX, IDC_SHORT_UP, s.up);
    DDX_FormulaCombo(pDX, IDC_SHORT_MAX_DIST, s.max_dist);
    DDX_Formula(pDX, IDC_SHORT_LISS, s.liss_rad);
    DDX_Formula(pDX, IDC_SHORT_APPROACH, s.approach);
    DDX_Check(pDX, IDC_SHORT_COOLANT, s.StopCoolant);
    DDX_Radio(pDX, IDC_LONG_CURRENT, l.altitude_type);
    DDX_Formula(pDX, IDC_LONG_FIXED_VALUE, l.altitude_value);
    DDX_Formula(pDX, IDC_LONG_UP, l.up);
    DDX_Formula(pDX, IDC_LONG_LISS, l.liss_rad);
    DDX_Formula(pDX, IDC_LONG_APPROACH, l.approach);
    DDX_Check(pDX, IDC_LONG_COOLANT, l.StopCoolant);
    DDX_Formula(pDX, IDC_RETRACT_ANGLE, strategies->retract_angle);
    DDX_FormulaCombo(pDX, IDC_RETRACT_LENGTH, strategies->retract_length);
    DDX_Formula(pDX, IDC_RETRACT_RADIUS, strategies->retract_radius);
}

BOOL CStrategyDlg::OnInitDialog()
{
    // The lists are filled before the base class starts the page: ResetContent also clears a
    // combo's edit field and would wipe a value already put there.
    FillCombo(this, IDC_SHORT_MAX_DIST, {"100%", "200%", "500%", "1000%", "5 mm", "10mm", "20mm", "50mm", "100mm"});
    FillCombo(this, IDC_RETRACT_LENGTH, {"1%", "10%", "50%", "100%", "0.1 mm", "1 mm", "2 mm", "5 mm", "10mm"});
    CTabPageSSL::OnInitDialog();
    // These handlers save the controls into the record first, so they must follow the loading of
    // the controls. OnShowPage comes last because in drilling it disables fields that they may
    // just have enabled, such as the approach distance for type 1.
    OnShortRadios();
    OnLongRadios();
    OnShowPage();
    return TRUE;
}

bool CStrategyDlg::Validate()
{
    // A page that was never opened has no controls to read; its record stands as it is and must
    // not block the owner.
    if (!m_hWnd)
        return true;
    return UpdateData(TRUE) != FALSE;
}

void CStrategyDlg::OnShortRadios()
{
    if (!strategies)
        return;
    // Saving first brings the clicked button into altitude_type, on which the choices below
    // depend. With type 2, the approach distance and fixed altitude are enabled and the lift is
    // disabled; with type 0 all three are disabled.
    UpdateData(TRUE);
    const int type = strategies->short_transitions.altitude_type;
    EnableId(this, IDC_SHORT_APPROACH, type != 0);
    EnableId(this, IDC_SHORT_FIXED_VALUE, type == 2);
    EnableId(this, IDC_SHORT_UP, type == 3);
    // Writes the record back, so the fields show the values as stored.
    UpdateData(FALSE);
}

// Same sequence as OnShortRadios, on the long transitions. Each handler reads the whole page but
// changes the enabling of its own group only.
void CStrategyDlg::OnLongRadios()
{
    if (!strategies)
        return;
    UpdateData(TRUE);
    const int type = strategies->long_transitions.altitude_type;
    EnableId(this, IDC_LONG_APPROACH, type != 0);
    EnableId(this, IDC_LONG_FIXED_VALUE, type == 2);
    EnableId(this, IDC_LONG_UP, type == 3);
    UpdateData(FALSE);
}

void CStrategyDlg::OnShowPage()
{
    // Without a record the page is laid out as for milling.
    const int mode = strategies ? strategies->mode : CStrategies::MODE_MILLING;
    const int turning[] = {IDC_TURN_GROUP, IDC_LBL_RETRACT_ANGLE, IDC_RETRACT_ANGLE, IDC_LBL_RETRACT_LENGTH,
                           IDC_RETRACT_LENGTH};
    if (mode == CStrategies::MODE_TURNING) {
        for (int id : turning)
            ShowId(this, id, true);
        for (int id : {IDC_RETRACT_LENGTH, IDC_RETRACT_ANGLE, IDC_LBL_RETRACT_RADIUS, IDC_RETRACT_RADIUS})
            EnableId(this, id, true);
    } else {
        for (int id : turning)
            ShowId(this, id, false);
        ShowId(this, IDC_LBL_RETRACT_RADIUS, false);
        ShowId(this, IDC_RETRACT_RADIUS, false);
        // Drilling keeps the transitions visible but locks their radios, distances and radii. The
        // coolant boxes are not in this list and stay usable.
        if (mode == CStrategies::MODE_DRILLING)
            for (int id : {IDC_SHORT_CURRENT, IDC_SHORT_APPROACH_ALT, IDC_SHORT_FIXED, IDC_SHORT_RELATIVE,
                           IDC_LONG_CURRENT, IDC_LONG_APPROACH_ALT, IDC_LONG_FIXED, IDC_LONG_RELATIVE,
                           IDC_SHORT_MAX_DIST, IDC_SHORT_APPROACH, IDC_LONG_APPROACH, IDC_LONG_LISS, IDC_SHORT_LISS})
                EnableId(this, id, false);
    }
    // Never edited here: they keep their stored values.
    for (int id : {IDC_SHORT_LISS, IDC_LBL_SHORT_LISS, IDC_LONG_LISS, IDC_LBL_LONG_LISS, IDC_LBL_RETRACT_RADIUS,
                   IDC_RETRACT_RADIUS})
        ShowId(this, id, false);
}

BOOL CStrategyDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        CWnd* parent = GetParent();
        CWnd* owner = parent ? parent->GetTopLevelParent() : nullptr;
        // Return anywhere on the page acts as the OK button of the top-level window. The command
        // is posted, not sent, so that window handles it only after this key message is finished.
        if (owner)
            owner->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // FALSE lets the key message continue to its control; the base class is not asked about
        // Return.
        return FALSE;
    }
    return CTabPageSSL::PreTranslateMessage(msg);
}

void CStrategyDlg::RegisterHandlers(CHandlerTable& table)
{
    CTabPageSSL::RegisterHandlers(table);
    for (UINT id : {IDC_SHORT_CURRENT, IDC_SHORT_APPROACH_ALT, IDC_SHORT_FIXED, IDC_SHORT_RELATIVE})
        table.OnControl(BN_CLICKED, id, [this]() { OnShortRadios(); });
    for (UINT id : {IDC_LONG_CURRENT, IDC_LONG_APPROACH_ALT, IDC_LONG_FIXED, IDC_LONG_RELATIVE})
        table.OnControl(BN_CLICKED, id, [this]() { OnLongRadios(); });
    // Leaving a field saves the entire page, so the short maximum distance, absent here, is saved
    // along with the next one.
    for (UINT id : {IDC_SHORT_FIXED_VALUE, IDC_SHORT_UP, IDC_SHORT_APPROACH, IDC_LONG_FIXED_VALUE, IDC_LONG_UP,
                    IDC_LONG_APPROACH, IDC_RETRACT_LENGTH, IDC_RETRACT_ANGLE, IDC_LONG_LISS, IDC_SHORT_LISS,
                    IDC_RETRACT_RADIUS})
        table.OnControl(id == IDC_RETRACT_LENGTH ? CBN_KILLFOCUS : EN_KILLFOCUS, id, [this]() { UpdateData(TRUE); });
    // The mode's layout is applied again whenever the page becomes visible, and Default() then
    // leaves the message to its normal handling.
    table.OnMessage(WM_SHOWWINDOW, [this](WPARAM show, LPARAM) {
        if (show)
            OnShowPage();
        return Default();
    });
}
