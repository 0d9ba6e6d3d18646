// The window of the hole-milling phase: the modal dialog "Définition de la Phase" (template
// 30117) with its enable rules, the picks of the diameter, depth and start altitude from the
// drawing, and the swept profile of the wall.
#include "tools/HoleMillPhase.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "contours/ChainElements.h"
#include "contours/Profile.h"
#include "contours/ProfileShape.h"
#include "document/UsinagesDoc.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "expressions/FormulaDDX.h"
#include "frame/MainFrame.h"
#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/CurveApprox.h"
#include "geometry/ElPick.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "picking/PickElem.h"
#include "picking/PickPoint.h"
#include "shapes/MenuButton.h"
#include "tools/DefUsi.h"
#include "tools/ToolImages.h"
#include "tools/pages/CyclePictures.h"
#include "tools/pages/PageControls.h"
#include "tools/pages/PageSketcher.h"
#include "ui/Controls.h"
#include "ui/GdiObjects.h"
#include "ui/Menu.h"
#include "ui/Resources.h"
#include "ui/WinApp.h"

namespace {

using M = CCycles_percage_phases_mill;

// Takes UTF-8, so accents are written as two bytes here (\xC3\xA9), while captions given straight
// to the template or to a combo use the single code page 1252 byte (\xE9). Mixing the two would
// show wrong letters.
CString S(UINT id, const char* utf8) { return LoadStringOrRegister(id, utf8); }

// True when the word stands anywhere in the formula, in upper or lower case. It works on a copy,
// so the formula keeps its spelling. Refresh uses it beside numeric tests, where an automatic
// value must not be judged as a figure.
bool HoldsAuto(const CFormulaValue& f)
{
    CString t = f.text;
    t.MakeLower();
    return t.Find("auto") >= 0;
}

// The pick that the dialog started: the dialog, the windows it hid, the value.
struct PhasePickState {
    M* dialog = nullptr;
    int value = -1;
    std::vector<CWnd*> hidden;
};

// One shared state is enough because the dialog is modal. The completion routine is static and
// learns from here which dialog and which value it serves.
PhasePickState& PickState()
{
    static PhasePickState s;
    return s;
}

// The windows that a pick hides: the dialog (the sketcher leaves it), its owner (the
// definition dialog) and the owner's parent when it is not the main window.
void HideWindows(M* dialog, std::vector<CWnd*>& hidden, bool withDialog = true)
{
    hidden.clear();
    CWnd* main = GetMainFrame();
    // The definition dialog is looked for in three places: the parent, the owner, then the dialog
    // being edited. The main window is not accepted, because the pick takes place in it and it
    // must stay visible.
    CWnd* owner = dialog->GetParent();
    if (!owner || owner == main)
        owner = dialog->GetOwner();
    if ((!owner || owner == main) && DefUsi_GetEdited() && DefUsi_GetEdited()->m_hWnd)
        owner = DefUsi_GetEdited();
    // Null, destroyed or invisible windows are passed over. One that was not visible is not
    // recorded either, so restoring does not bring up a window that was closed to the user before.
    for (CWnd* w : {withDialog ? static_cast<CWnd*>(dialog) : nullptr, owner, owner ? owner->GetParent() : nullptr})
        if (w && w != main && w->m_hWnd && w->IsWindowVisible()) {
            w->ShowWindow(SW_HIDE);
            hidden.push_back(w);
        }
}

void RestoreWindows(std::vector<CWnd*>& hidden)
{
    // Goes backwards, so the window hidden first, the phase dialog in a pick, is shown last and
    // comes up over its owner. A window destroyed in the meantime has no handle and is skipped.
    for (auto it = hidden.rbegin(); it != hidden.rend(); ++it)
        if ((*it)->m_hWnd)
            (*it)->ShowWindow(SW_SHOW);
    hidden.clear();
}

// The profile menu button of the dialog that is open (the dialog is modal: one at a time).
std::unique_ptr<CMenuButton>& ProfileButton()
{
    static std::unique_ptr<CMenuButton> button;
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Template and exchange

void CCycles_percage_phases_mill::BuildTemplate(CDialogTemplate& t)
{
    // The literal is cut after \xE9 because a hex escape swallows every hex digit that follows:
    // \xE9f would be read as one character. Splits such as "Entr\xE9" "e 1" have the same reason.
    t.Caption("D\xE9" "finition de la Phase").Font("MS Sans Serif", 8);
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const DWORD edit = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
    const DWORD pick = BS_PUSHBUTTON | BS_ICON | WS_TABSTOP;
    // The radio marked true is the first of its pair, the one that DDX_Radio names in the
    // exchange. The field gets 0 for it and 1 for the other, so island is 0 for a pocket.
    t.Row().Static(0xFFFF, "Type", 90).Combo(IDC_TYPE, list, 170).Radio(IDC_POCKET, "Poche", true)
        .Radio(IDC_ISLAND, "Ilot", false).Stretch();
    t.Row().Static(0xFFFF, "Diametre", 90).Edit(IDC_DIAMETER, 90).Button(IDC_PICK_DIAMETER, "", pick, 24)
        .Static(0xFFFF, "Profondeur", 70).Edit(IDC_DEPTH, 90).Button(IDC_PICK_DEPTH, "", pick, 24)
        .Static(0xFFFF, "Altitude d\xE9part", 80).Edit(IDC_START_ALTITUDE, 80).Button(IDC_PICK_ALTITUDE, "", pick, 24);
    t.Row().Button(IDC_PROFILE, "Profil droit", BS_PUSHBUTTON | WS_TABSTOP, 170).Stretch();
    t.Row().Radio(IDC_CONVENTIONAL, "Opposition", true).Radio(IDC_CLIMB, "Avalant", false)
        .Static(0xFFFF, "Correction", 70).Combo(IDC_CORRECTION, list, 190)
        .Check(IDC_ACTIVE_CORRECTION, "Correction Active").Check(IDC_FEED_MODULATION, "Modulation avance");
    t.Row().Static(IDC_LATERAL_CAPTION, "Passes lat\xE9rales", 90).Combo(IDC_LATERAL_PASS_TYPE, list, 130)
        .Combo(IDC_LATERAL_PASSES, edit, 80).Static(IDC_OVERLAP_CAPTION, "Recouvrement lat.", 110)
        .Combo(IDC_LATERAL_OVERLAP, edit, 110);
    t.Row().Combo(IDC_DEPTH_PASS_TYPE, list, 150).Combo(IDC_DEPTH_PASSES, edit, 80)
        .Static(IDC_SIDE_CAPTION, "Surep cot\xE9s", 70).Edit(IDC_SIDE_ALLOWANCE, 60)
        .Static(IDC_BOTTOM_CAPTION, "Surep fond", 70).Edit(IDC_BOTTOM_ALLOWANCE, 60);
    t.Row().Radio(IDC_ENTRY_TYPE1, "Entr\xE9" "e 1", true).Radio(IDC_ENTRY_TYPE2, "Entr\xE9" "e 2", false)
        .Static(0xFFFF, "Rayon", 40).Edit(IDC_ENTRY_RADIUS, 60).Static(0xFFFF, "Recouvrement", 80)
        .Edit(IDC_OVERLAP, 60).Static(0xFFFF, "Angle", 40).Edit(IDC_ENTRY_ANGLE, 60);
    t.Row().Static(0xFFFF, "Plong\xE9" "e", 60).Combo(IDC_PLUNGE_TYPE, list, 100).Combo(IDC_PLUNGE_VALUE_TYPE, list, 120)
        .Combo(IDC_PLUNGE_VALUE, edit, 100).Static(0xFFFF, "Pente", 40).Combo(IDC_PLUNGE_SLOPE, edit, 70)
        .Static(0xFFFF, "Diam h\xE9lice", 60).Combo(IDC_HELIX_DIAMETER, edit, 100);
    t.Row().Static(0xFFFF, "Remont\xE9" "e", 60).Combo(IDC_RISE_TYPE, list, 100).Combo(IDC_RISE_VALUE_TYPE, list, 120)
        .Combo(IDC_RISE_VALUE, edit, 100).Static(0xFFFF, "Pente", 40).Combo(IDC_RISE_SLOPE, edit, 70).Stretch();
    t.Row().Static(0xFFFF, "Approche rapide", 90).Edit(IDC_RAPID, 70).Static(0xFFFF, "Pr\xE9" "cision", 60)
        .Edit(IDC_PRECISION, 70).Stretch();
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CCycles_percage_phases_mill::DoDataExchange(CDataExchange* pDX)
{
    const char* const* names = FormulaVars_AutoDiamDepthTooldiam;
    DDX_FormulaVars(pDX, IDC_DIAMETER, diameter, names);
    DDX_FormulaVars(pDX, IDC_DEPTH, depth, names);
    DDX_Formula(pDX, IDC_START_ALTITUDE, start_altitude);
    DDX_Radio(pDX, IDC_POCKET, island);
    DDX_Radio(pDX, IDC_CONVENTIONAL, direction);
    DDX_CBIndex(pDX, IDC_TYPE, type);
    DDX_CBIndex(pDX, IDC_CORRECTION, correction);
    DDX_CBIndex(pDX, IDC_LATERAL_PASS_TYPE, lateral_pass_type);
    DDX_Check(pDX, IDC_FEED_MODULATION, feed_modulation);
    DDX_FormulaCombo(pDX, IDC_LATERAL_PASSES, lateral_passes);
    // Evaluated on reading, because Refresh compares the number with 1.0 to detect a single
    // lateral pass.
    if (pDX->m_bSaveAndValidate)
        Evaluate_Formula(lateral_passes);
    DDX_FormulaCombo(pDX, IDC_LATERAL_OVERLAP, lateral_overlap);
    DDX_CBIndex(pDX, IDC_DEPTH_PASS_TYPE, depth_pass_type);
    DDX_FormulaVarsCombo(pDX, IDC_DEPTH_PASSES, depth_passes, names);
    DDX_Formula(pDX, IDC_SIDE_ALLOWANCE, side_allowance);
    DDX_Formula(pDX, IDC_BOTTOM_ALLOWANCE, bottom_allowance);
    DDX_Formula(pDX, IDC_ENTRY_RADIUS, entry_radius);
    DDX_Formula(pDX, IDC_OVERLAP, overlap);
    DDX_Formula(pDX, IDC_ENTRY_ANGLE, entry_angle);
    DDX_Formula(pDX, IDC_OVERLAP, overlap);
    DDX_CBIndex(pDX, IDC_PLUNGE_TYPE, plunge_type);
    DDX_FormulaCombo(pDX, IDC_PLUNGE_VALUE, plunge_value);
    DDX_FormulaVarsCombo(pDX, IDC_PLUNGE_SLOPE, plunge_slope, FormulaVars_UnitsDegree);
    DDX_Formula(pDX, IDC_RAPID, rapid_approach);
    DDX_CBIndex(pDX, IDC_RISE_TYPE, rise_type);
    DDX_FormulaCombo(pDX, IDC_RISE_VALUE, rise_value);
    DDX_FormulaVarsCombo(pDX, IDC_RISE_SLOPE, rise_slope, FormulaVars_UnitsDegree);
    DDX_Radio(pDX, IDC_ENTRY_TYPE1, entry_type);
    DDX_CBIndex(pDX, IDC_PLUNGE_VALUE_TYPE, plunge_value_type);
    DDX_CBIndex(pDX, IDC_RISE_VALUE_TYPE, rise_value_type);
    DDX_Formula(pDX, IDC_PRECISION, precision);
    DDX_FormulaVarsCombo(pDX, IDC_HELIX_DIAMETER, helix_diameter, names);
    if (pDX->m_bSaveAndValidate)
        helix_diameter.text.MakeLower();
}

// ---------------------------------------------------------------------------------------------
// Opening

BOOL CCycles_percage_phases_mill::OnInitDialog()
{
    ToolImages_Register();
    CyclePictures_Register();
    // The fixed lists, so that the first exchange selects the values.
    FillCombo(PageCombo(this, IDC_LATERAL_PASS_TYPE), {"Nbre maxi de passes", "Profondeur de passe"});
    FillCombo(PageCombo(this, IDC_LATERAL_PASSES), {"0", "auto", "1", "2", "3", "4"});
    FillCombo(PageCombo(this, IDC_LATERAL_OVERLAP), {"auto", "1%", "25%", "50%"});
    FillCombo(PageCombo(this, IDC_DEPTH_PASSES), {"auto", "1", "2", "3"});
    FillCombo(PageCombo(this, IDC_PLUNGE_TYPE), {"Directe", "H\xE9lico\xEF" "dale"});
    FillCombo(PageCombo(this, IDC_RISE_TYPE), {"Directe", "H\xE9lico\xEF" "dale", "Aucune"});
    FillCombo(PageCombo(this, IDC_PLUNGE_VALUE), {"0", "1", "2", "$tooldiam", "$tooldiam*2."});
    FillCombo(PageCombo(this, IDC_RISE_VALUE), {"0", "1", "2", "$tooldiam", "$tooldiam*2."});
    FillCombo(PageCombo(this, IDC_PLUNGE_VALUE_TYPE), {"Dist. du centre", "Dist. trajectoire"});
    FillCombo(PageCombo(this, IDC_RISE_VALUE_TYPE), {"Dist. du centre", "Dist. trajectoire"});
    FillCombo(PageCombo(this, IDC_PLUNGE_SLOPE), {"auto", "1", "5", "10", "5%", "10%"});
    FillCombo(PageCombo(this, IDC_RISE_SLOPE), {"auto", "1", "5", "10", "5%", "10%"});
    FillCombo(PageCombo(this, IDC_HELIX_DIAMETER), {"auto", "$tooldiam", "$tooldiam*2."});
    FillCombo(PageCombo(this, IDC_CORRECTION), {S(30915, "Sans Correcteur"), S(30916, "Corr+Parcours centre outil"),
                                       S(30917, "Corr+Parcours pi\xC3\xA8" "ce optimis\xC3\xA9")});
    CDialog::OnInitDialog();
    // 1. Images.
    auto setIcon = [this](int id, UINT icon) {
        if (auto* button = static_cast<CButton*>(GetDlgItem(id)))
            if (HICON h = LoadIconResource(icon)) {
                // The caption is cleared once the icon has loaded. A button whose icon is not
                // found keeps its text, so it can still be recognised.
                button->SetIcon(h);
                button->SetWindowText("");
            }
    };
    setIcon(IDC_CONVENTIONAL, IDI_DIRECTION_CONVENTIONAL);
    setIcon(IDC_CLIMB, IDI_DIRECTION_CLIMB);
    for (int id : {IDC_PICK_DIAMETER, IDC_PICK_DEPTH, IDC_PICK_ALTITUDE})
        setIcon(id, IDI_PICK);
    setIcon(IDC_ENTRY_TYPE1, IDI_ENTRY_TYPE1);
    setIcon(IDC_ENTRY_TYPE2, IDI_ENTRY_TYPE2);
    // 2.
    FillCombo(PageCombo(this, IDC_TYPE), {S(29394, "Spirale"), S(29395, "Contournage"), S(29396, "Suivi de Trajectoire")});
    FillCombo(PageCombo(this, IDC_DEPTH_PASS_TYPE), {S(5011, "Nbre de passes :"), S(5013, "Profondeur de passe:")});
    // These two lists are filled after the first exchange, so their selection has to be set here
    // by hand.
    if (auto* c = PageCombo(this, IDC_TYPE))
        c->SetCurSel(type);
    if (auto* c = PageCombo(this, IDC_DEPTH_PASS_TYPE))
        c->SetCurSel(depth_pass_type);
    // 3.
    ShowControl(this, IDC_CORRECTION, true);
    ShowControl(this, IDC_ACTIVE_CORRECTION, false);
    // 4. A chamfer phase: the contact position instead of the overlap, no allowances.
    const bool chamferPhase = chamfer != 0;
    ShowControl(this, IDC_LATERAL_PASS_TYPE, chamferPhase);
    if (chamferPhase) {
        ShowControl(this, IDC_LATERAL_CAPTION, false);
        SetDlgItemText(IDC_OVERLAP_CAPTION, S(560, "Position Pt Contact"));
        const CString high = S(302, "Haut"), low = S(303, "Bas");
        // Contact positions on the chamfer: the middle, an edge, or an edge with an offset. With
        // the default words, the last two entries read "Haut-0.2" and "Bas+0.2".
        FillCombo(PageCombo(this, IDC_LATERAL_OVERLAP), {S(304, "Milieu"), high, low, high + "-0.2", low + "+0.2"});
        CComboBox* c = PageCombo(this, IDC_LATERAL_OVERLAP);
        if (c)
            c->SetCurSel(depth_pass_type);
        // "1%" is an entry of the overlap list and does not name a contact position, so it gives
        // way to the first entry, the middle. Other text is taken as the phase's own position and
        // shown as it stands.
        if (lateral_overlap.text != "1%") {
            if (c)
                c->SetWindowText(lateral_overlap.text);
        } else if (c) {
            CString first;
            c->GetLBText(0, first);
            lateral_overlap.text = first;
            c->SetWindowText(first);
        }
        for (int id : {IDC_SIDE_ALLOWANCE, IDC_BOTTOM_ALLOWANCE, IDC_SIDE_CAPTION, IDC_BOTTOM_CAPTION})
            ShowControl(this, id, false);
    } else {
        ShowControl(this, IDC_LATERAL_CAPTION, true);
    }
    // 5.
    Refresh();
    // 6. Tips.
    toolTip.Create(this);
    toolTip.Activate(TRUE);
    const std::pair<int, std::pair<UINT, const char*>> tips[] = {
        {IDC_PICK_DIAMETER, {20045, "Cliquez pour prendre la valeur sur le dessin"}},
        {IDC_PICK_DEPTH, {20045, "Cliquez pour prendre la valeur sur le dessin"}},
        {IDC_PICK_ALTITUDE, {20045, "Cliquez pour prendre la valeur sur le dessin"}},
        {IDC_DIAMETER, {20046, "Diametre du trou ou de l'ilot"}},
        {IDC_DEPTH, {20047, "Profondeur a usiner"}},
        {IDC_START_ALTITUDE, {20048, "Altitude de depart de l'usinage"}},
        {IDC_POCKET, {20001, "Usinage a l'interieur (poche) ou a l'exterieur (ilot)"}},
        {IDC_ISLAND, {20001, "Usinage a l'interieur (poche) ou a l'exterieur (ilot)"}},
        {IDC_CORRECTION, {20012, "Type de correction de rayon"}},
        {IDC_FEED_MODULATION, {20049, "Modulation de l'avance dans les arcs"}},
        {IDC_LATERAL_PASSES, {20050, "Nombre de passes laterales"}},
        {IDC_LATERAL_OVERLAP, {20051, "Recouvrement entre passes laterales"}},
        {IDC_CONVENTIONAL, {20009, "Usinage en opposition"}},
        {IDC_CLIMB, {20008, "Usinage en avalant"}},
        {IDC_SIDE_ALLOWANCE, {20014, "Surepaisseur laterale"}},
        {IDC_BOTTOM_ALLOWANCE, {20013, "Surepaisseur au fond"}},
        {IDC_ENTRY_RADIUS, {20016, "Rayon d'entree et de sortie"}},
        {IDC_ENTRY_TYPE1, {20052, "Entree de type 1"}},
        {IDC_ENTRY_TYPE2, {20053, "Entree de type 2 (rayon direct)"}},
        {IDC_OVERLAP, {20054, "Recouvrement entre l'entree et la sortie"}},
        {IDC_PLUNGE_TYPE, {20055, "Type de plongee"}},
        {IDC_PLUNGE_VALUE_TYPE, {20084, "Type de la valeur de plongee"}},
        {IDC_PLUNGE_VALUE, {20058, "Position ou diametre de plongee"}},
        {IDC_RAPID, {20060, "Approche rapide en Z"}},
        {IDC_DEPTH_PASS_TYPE, {20027, "Type de passes en Z"}},
        {IDC_DEPTH_PASSES, {20061, "Nombre ou profondeur des passes en Z"}},
        {IDC_PLUNGE_SLOPE, {20062, "Pente maximale de l'helice"}},
        {IDC_RISE_TYPE, {20056, "Type de remontee"}},
        {IDC_RISE_VALUE_TYPE, {20057, "Type de la valeur de remontee"}},
        {IDC_RISE_VALUE, {20059, "Position ou diametre de remontee"}},
        {IDC_RISE_SLOPE, {20062, "Pente maximale de l'helice"}},
        {IDC_PRECISION, {20132, "Corde maximale des segments"}},
    };
    for (const auto& tip : tips)
        if (CWnd* w = GetDlgItem(tip.first))
            toolTip.AddTool(w, S(tip.second.first, tip.second.second));
    // 7. The profile button and its menu.
    if (!chamferPhase) {
        CWnd* pocket = GetDlgItem(IDC_POCKET);
        CWnd* islandButton = GetDlgItem(IDC_ISLAND);
        if (pocket && islandButton) {
            CRect p, i;
            pocket->GetWindowRect(&p);
            islandButton->GetWindowRect(&i);
            // SetWindowPos expects a child's position in the parent's client area, so the screen
            // rectangles are converted. With the pocket radio ending at x = 210, the island radio
            // starts at 215.
            ScreenToClient(&p);
            ScreenToClient(&i);
            islandButton->SetWindowPos(nullptr, p.right + 5, p.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
        }
        auto& button = ProfileButton();
        button = std::make_unique<CMenuButton>();
        ReplaceByMenuButton(this, IDC_PROFILE, *button, S(1123, "Profil droit"));
        button->ShowWindow(SW_SHOW);
        if (button->GetMenu().GetMenuItemCount() == 0) {
            button->AddMenuItem(MF_STRING, ID_PROFILE_STRAIGHT, S(1123, "Profil droit"));
            button->AddMenuItem(MF_STRING, ID_PROFILE_PICK, S(1125, "Selectionnez un profil"));
            button->AddMenuItem(MF_STRING, ID_PROFILE_EDIT, S(1126, "Modifiez avec quillo"));
        }
        UpdateProfileButton();
    } else {
        ShowControl(this, IDC_PROFILE, false);
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Rules

void CCycles_percage_phases_mill::Refresh()
{
    // Applies the dependencies between the fields: it reads the controls, corrects values that no
    // longer fit, opens or closes controls and writes the fields back. The order of the steps
    // counts, since a later one can override an earlier one: the spiral rule near the end closes
    // the radius and the overlap that a direct plunge has opened.
    if (!m_hWnd)
        return;
    // 1.
    UpdateData(TRUE);
    // Painting is off while lists and states change, which avoids flicker. Any path added below
    // must still reach SetRedraw(TRUE), or the dialog would stop repainting.
    SetRedraw(FALSE);
    depth_passes.text.MakeLower();
    plunge_slope.text.MakeLower();
    // 2.
    if (swept_profile && plunge_type == 1 && HoldsAuto(helix_diameter) && lateral_passes.GetValue() == 1.0) {
        // A swept wall cut by an automatic helix with a single lateral pass takes one depth pass,
        // expressed as a number of passes (type 0), whatever was entered before.
        depth_passes.SetValue(1);
        depth_pass_type = 0;
    }
    // 3.
    CComboBox* corrections = PageCombo(this, IDC_CORRECTION);
    if (corrections) {
        // Rebuilt at each refresh because its length depends on the phase type: type 2 has two
        // corrections, the others three. The reset loses the selection, and the UpdateData(FALSE)
        // at the end sets it again from correction.
        corrections->ResetContent();
        corrections->AddString(S(30915, "Sans Correcteur"));
        corrections->AddString(S(30916, "Corr+Parcours centre outil"));
        if (type != 2)
            corrections->AddString(S(30917, "Corr+Parcours pi\xC3\xA8" "ce optimis\xC3\xA9"));
    }
    // Index 2 does not exist in the shorter list. A phase with correction 2 that is switched to
    // type 2 falls back to 1, which still uses a corrector.
    if (type == 2 && correction > 1)
        correction = 1;
    // 4.
    EnableControl(this, IDC_ENTRY_TYPE1, true);
    EnableControl(this, IDC_ENTRY_TYPE2, true);
    EnableControl(this, IDC_OVERLAP, true);
    EnableControl(this, IDC_ENTRY_RADIUS, entry_type == 0);
    // 5.
    if (plunge_type == 1) {
        EnableControl(this, IDC_PLUNGE_SLOPE, true);
        EnableControl(this, IDC_HELIX_DIAMETER, true);
        // With several depth passes, or an automatic number that may give several, and a helix
        // away from the centre, the overlap is forced to 0 and closed. For example, 3 passes with
        // a plunge value of 5 lose the overlap, while with a plunge value of 0 the field stays
        // open.
        if ((HoldsAuto(depth_passes) || depth_passes.GetValue() > 1) && depth_pass_type == 0 &&
            std::fabs(plunge_value.GetValue()) > 0.0005) {
            EnableControl(this, IDC_OVERLAP, false);
            overlap.SetValue(0);
        }
        // A helix without a slope would not go down, so a slope of 0 becomes 1. An automatic slope
        // is left alone.
        if (!HoldsAuto(plunge_slope) && std::fabs(plunge_slope.GetValue()) <= 0.0005)
            plunge_slope.SetValue(1);
    } else {
        EnableControl(this, IDC_PLUNGE_SLOPE, false);
        EnableControl(this, IDC_HELIX_DIAMETER, false);
        EnableControl(this, IDC_OVERLAP, true);
        EnableControl(this, IDC_ENTRY_RADIUS, true);
        if (plunge_value_type > 1)
            plunge_value_type = 0;
    }
    // 6.
    CComboBox* riseTypes = PageCombo(this, IDC_RISE_VALUE_TYPE);
    if (rise_type == 2) {
        for (int id : {IDC_RISE_VALUE_TYPE, IDC_RISE_SLOPE, IDC_RISE_VALUE})
            EnableControl(this, id, false);
    } else if (rise_type == 1) {
        EnableControl(this, IDC_RISE_VALUE, true);
        // The third entry exists for a helical rise. The count test keeps it from being added
        // again at the next refresh. Index 2 is then forced and the combo closed, since the value
        // is a diameter in this case.
        if (riseTypes && riseTypes->GetCount() < 3)
            riseTypes->AddString(S(5018, "Diametre"));
        rise_value_type = 2;
        EnableControl(this, IDC_RISE_VALUE_TYPE, false);
        if (rise_slope.GetValue() < 0.0005)
            rise_slope.SetValue(1);
        EnableControl(this, IDC_RISE_SLOPE, true);
    } else {
        // Back to a direct rise: the entry added for the helix is removed, and an index that
        // pointed at it returns to 0. Without the second step the write-back would select a line
        // that is gone.
        if (riseTypes && riseTypes->GetCount() >= 3)
            riseTypes->DeleteString(2);
        if (rise_value_type > 1)
            rise_value_type = 0;
        EnableControl(this, IDC_RISE_VALUE_TYPE, true);
        EnableControl(this, IDC_RISE_VALUE, true);
        EnableControl(this, IDC_RISE_SLOPE, false);
    }
    // 7.
    if (type == 0) {
        EnableControl(this, IDC_ENTRY_TYPE1, true);
        EnableControl(this, IDC_ENTRY_TYPE2, true);
        EnableControl(this, IDC_ENTRY_RADIUS, false);
        EnableControl(this, IDC_OVERLAP, false);
    }
    // 8.
    EnableControl(this, IDC_PRECISION, swept_profile && plunge_type == 1 && HoldsAuto(helix_diameter));
    // 9.
    SetRedraw(TRUE);
    UpdateData(FALSE);
    Invalidate();
}

// Brings the overlap to a fixed spelling. "150%" becomes "100.00%", "3" becomes "3.00mm" and an
// empty field becomes "auto". Text without a leading number counts as 0, so "abc" gives "0.00mm".
// Text that contains "auto" is kept, trimmed and in lower case.
void CCycles_percage_phases_mill::NormaliseLateralOverlap()
{
    UpdateData(TRUE);
    CString text = lateral_overlap.text;
    text.MakeLower();
    text.Trim();
    if (text.IsEmpty()) {
        text = "auto";
    } else if (text.Find("auto") < 0) {
        double v = 0;
        if (std::sscanf(text.GetString(), "%lf", &v) != 1)
            v = 0;
        if (text.Find('%') >= 0) {
            if (v > 100)
                v = 100;
            text.Format("%1.2f%%", v);
        } else {
            text.Format("%1.2fmm", v);
        }
    }
    lateral_overlap = text.GetString();
    UpdateData(FALSE);
}

// Keeps the field in step while the user types or chooses, without writing to the controls, so the
// caret stays where it is. At CBN_SELCHANGE the edit part still shows the old text, hence the list
// is read in that case.
void CCycles_percage_phases_mill::OnLateralPassesEdited(bool fromList)
{
    CComboBox* c = PageCombo(this, IDC_LATERAL_PASSES);
    if (!c)
        return;
    CString text;
    if (fromList && c->GetCurSel() >= 0)
        c->GetLBText(c->GetCurSel(), text);
    else
        c->GetWindowText(text);
    lateral_passes.text = text;
    Evaluate_Formula(lateral_passes);
}

void CCycles_percage_phases_mill::OnPlungeValueEdited(bool fromList)
{
    CComboBox* c = PageCombo(this, IDC_PLUNGE_VALUE);
    if (!c)
        return;
    CString text;
    if (fromList && c->GetCurSel() >= 0) {
        c->GetLBText(c->GetCurSel(), text);
        plunge_value.text = text;
        return;
    }
    c->GetWindowText(text);
    plunge_value.text = text;
    Evaluate_Formula(plunge_value);
}

void CCycles_percage_phases_mill::OnOK()
{
    // The rules run once more, because pressing Enter does not take the focus from the field being
    // edited, so its last value may not have been through them.
    Refresh();
    // The name is copied from the list line at the type index. An index outside the list leaves
    // the old name.
    if (CComboBox* c = PageCombo(this, IDC_TYPE); c && type >= 0 && type < c->GetCount())
        c->GetLBText(type, type_name);
    if (CheckPhase(nullptr) == -1)
        return;
    CDialog::OnOK();
}

// ---------------------------------------------------------------------------------------------
// Profile

void CCycles_percage_phases_mill::UpdateProfileButton()
{
    // Either source counts as a profile: the elements themselves or sketch data alone. While one
    // is set, the diameter, the depth and the start altitude can be neither edited nor picked.
    const bool profiled = swept_profile || !sketch_data.empty();
    if (m_hWnd) {
        SetDlgItemText(IDC_PROFILE, profiled ? S(1124, "Profil\xC3\xA9") : S(1123, "Profil droit"));
        for (int id : {IDC_DIAMETER, IDC_DEPTH, IDC_START_ALTITUDE, IDC_PICK_DIAMETER, IDC_PICK_DEPTH,
                       IDC_PICK_ALTITUDE})
            EnableControl(this, id, !profiled);
    }
}

// The face of the profile button opens its menu too.
void CCycles_percage_phases_mill::OnProfileButton()
{
    CMenuButton* button = ProfileButton().get();
    if (!button || !button->m_hWnd)
        return;
    CRect r;
    button->GetWindowRect(&r);
    // TPM_RETURNCMD hands back the chosen id instead of sending a command, and 0 when the menu is
    // dismissed. The id is then sent as WM_COMMAND, so it reaches the handlers registered for the
    // three profile entries.
    const UINT chosen = static_cast<UINT>(
        button->GetMenu().TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD, r.left, r.bottom, this));
    if (chosen)
        SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

void CCycles_percage_phases_mill::EditProfileInSketcher()
{
    UpdateData(TRUE);
    // 1.
    std::vector<CWnd*> hidden;
    // The false argument keeps this dialog out of the list, so just its owners are hidden. A local
    // list is used and not PickState, as no pick is started here.
    HideWindows(this, hidden, false);
    // 2, 3.
    CPageSketchReply reply;
    const bool ran = RunPageSketcher(sketch_data, swept_profile, reply);
    // 4. The owner stays disabled under this modal dialog.
    RestoreWindows(hidden);
    if (CMainFrame* frame = GetMainFrame())
        frame->EnableWindow(FALSE);
    EnableWindow(TRUE);
    if (!ran)
        return;
    // 5.
    if (reply.hasSketch)
        SetSketchData(reply.sketch.data(), static_cast<UINT>(reply.sketch.size()));
    // 6.
    if (reply.hasGeometry)
        SetSweptProfile(reply.elements);
    UpdateProfileButton();
    // Some rules depend on swept_profile, such as the single depth pass and the precision field,
    // so they are applied again.
    Refresh();
}

void CCycles_percage_phases_mill::OnStraightProfile()
{
    if (swept_profile) {
        const CString question = S(53, "Etes vous sur de vouloir detruire les \xC3\xA9l\xC3\xA9ments s\xC3\xA9lectionn\xC3\xA9s ?");
        if (AfxMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
            SetSweptProfile(nullptr);
            SetSketchData(nullptr, 0);
        }
    }
    UpdateProfileButton();
}

// Turns elements picked in the drawing into the wall's profile in a plane of its own, with x as
// the distance from the reference and y as the height. The order of the steps matters: the shift
// to the origin comes before the turns, and the chain is put in order before its ends are
// compared.
void CCycles_percage_phases_mill::SetSweptProfileFromElements(const CPickListRef* picked)
{
    // 1.
    if (swept_profile)
        swept_profile->DeleteAll();
    else if (picked && !picked->IsEmpty())
        SetSweptProfile(new CGrElemTree);
    // 2.
    if (!picked || picked->IsEmpty()) {
        SetSweptProfile(nullptr);
        UpdateProfileButton();
        return;
    }
    // 3.
    CGrElemTree& profile = *swept_profile;
    bool haveReference = false;
    CVector reference;
    for (POSITION pos = picked->GetHeadPosition(); pos;) {
        ElPick* record = picked->GetNext(pos);
        CGraphicElem* elem = record ? record->GetElement() : nullptr;
        if (!elem)
            continue;
        if (auto* point = dynamic_cast<CPoint_type*>(elem)) {
            // The first point picked becomes the reference and further ones are ignored. Points do
            // not enter the profile itself.
            if (!haveReference) {
                reference = point->GetPosition();
                haveReference = true;
            }
            continue;
        }
        // Works on a clone, so moving and turning the profile leaves the drawing untouched.
        if (auto* g = dynamic_cast<CGeometrie*>(elem->Clone()))
            Elem_To_Path_Elems(g, &profile);
    }
    if (profile.IsEmpty()) {
        SetSweptProfile(nullptr);
        UpdateProfileButton();
        return;
    }
    if (!haveReference)
        if (auto* first = dynamic_cast<CGeometrie*>(profile.GetHead()))
            reference = Elem_StartPoint(*first);
    // 4.
    for (POSITION pos = profile.GetHeadPosition(); pos;)
        if (auto* g = dynamic_cast<CGeometrie*>(profile.GetNext(pos)))
            g->Translate(-reference.x, -reference.y, -reference.z);
    // 5.
    CVector planePoint, normal;
    Chain_Fit_Plane(profile, &planePoint, &normal);
    CMatrix44 m;
    // Both turns are about the origin, where the shift has put the reference. The first aims the
    // normal of the profile's plane along Y; for a profile already in XZ the angle is 0. The
    // second lays the profile down into XY, so that a height z becomes y: relative to the
    // reference, (10, 0, -10) becomes (10, -10, 0).
    m.SetRotationAxis(0, 0, 1, -normal.AngleTo(CVector(0, 1, 0)));
    m.RotateAxis(1, 0, 0, -M_PI / 2);
    Chain_Transform(profile, m);
    // 6.
    Chain_Reorder(profile);
    Chain_Clean(profile);
    // 7.
    CVector bmin, bmax;
    Chain_Box_New(profile, &bmin, &bmax, nullptr);
    // The whole profile lies on the negative side of x. Half a turn about Y brings it to the
    // positive side: x from -10 to 0 becomes 0 to 10, with the heights unchanged. A profile that
    // reaches beyond 0 is left as it is.
    if (bmax.x < 0.0005) {
        CMatrix44 turn;
        turn.SetRotationAxis(0, 1, 0, M_PI);
        Chain_Transform(profile, turn);
    }
    // 8.
    CVector s, sd, e, ed;
    Chain_End_Points(profile, &s, &sd, &e, &ed);
    bool reverse;
    // Fixes the running direction: from the larger x to the smaller, or upwards when both ends
    // have the same x. For a chain from (0, -10) to (10, 0), e.x - 0.0005 is 9.9995 and exceeds 0,
    // so it is reversed and begins at (10, 0).
    if (std::fabs(s.x - e.x) < 0.0005)
        reverse = e.y + 0.0005 < s.y;
    else
        reverse = e.x - 0.0005 > s.x;
    if (reverse) {
        const CVector d = e - s;
        // Compares the squared distance with 2.5e-7, which is 0.0005 squared, so no square root is
        // needed.
        const bool closed = d.x * d.x + d.y * d.y + d.z * d.z < 2.5e-7;
        Elems_Reverse(profile, 0, profile.GetCount(), !closed);
    }
    // 9.
    SetSketchData(nullptr, 0);
    UpdateProfileButton();
    Refresh();
}

// ---------------------------------------------------------------------------------------------
// Picks

int CCycles_percage_phases_mill::PickingValue() { return PickState().value; }

// Starts a pick in the drawing for one value. The dialog stays alive but hidden until OnPickDone
// reads the result and shows it again. Without a main window or a document nothing happens.
void CCycles_percage_phases_mill::StartPick(int value)
{
    CMainFrame* frame = GetMainFrame();
    CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr;
    if (!doc || !frame)
        return;
    UpdateData(TRUE);
    doc->DeleteCurrentTool();
    PhasePickState& s = PickState();
    s.dialog = this;
    s.value = value;
    HideWindows(this, s.hidden);
    CPick* pick = nullptr;
    if (value == PICK_DIAMETER) {
        LoadStringOrRegister(10006, "S\xC3\xA9lectionnez un arc");
        const WORD prompts[5] = {10006, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
        pick = new CPickElem(doc, 130, 1, 2, prompts);
    } else if (value == PICK_PROFILE) {
        LoadStringOrRegister(10024, "Selectionnez des \xC3\xA9l\xC3\xA9ments pour former un profil ouvert + "
                                    "optionnellement un point de r\xC3\xA9" "f\xC3\xA9rence");
        const WORD prompts[5] = {10024, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
        pick = new CPickElem(doc, 52974, 1, 1000, prompts);
    } else {
        LoadStringOrRegister(10019, "S\xC3\xA9lectionnez un point ou une entit\xC3\xA9");
        const WORD prompts[5] = {10019, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
        pick = new CPickPoint(doc, 0xffff, 1, 1, nullptr, prompts);
    }
    PagePick_Run(doc, frame, pick, &CCycles_percage_phases_mill::OnPickDone);
}

// Completes a pick, whether something was picked or not. The result must be read while the tool
// and PickState still hold it: DeleteCurrentTool removes the first, and SetFromPick needs the
// value that is reset to -1 afterwards.
bool CCycles_percage_phases_mill::OnPickDone(DWORD)
{
    PhasePickState& s = PickState();
    RestoreWindows(s.hidden);
    CMainFrame* frame = GetMainFrame();
    CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr;
    CPick* pick = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
    M* dialog = s.dialog;
    const int value = s.value;
    if (pick && dialog) {
        if (value == PICK_PROFILE) {
            // An empty pick is filtered out here, because SetSweptProfileFromElements would take
            // an empty list as an order to remove the profile.
            if (!pick->GetPicked().IsEmpty())
                dialog->SetSweptProfileFromElements(&pick->GetPicked());
        } else if (!pick->GetPicked().IsEmpty()) {
            dialog->SetFromPick(pick->GetPicked());
        }
    }
    s.dialog = nullptr;
    s.value = -1;
    if (doc)
        doc->DeleteCurrentTool();
    if (frame) {
        frame->SetCommandCallback(nullptr);
        // The view had to accept clicks during the pick. The phase dialog is modal again from here
        // on, so the main window is closed to input once more.
        frame->EnableWindow(FALSE);
    }
    if (dialog && dialog->m_hWnd) {
        if (CWnd* owner = dialog->GetParent(); owner && owner != frame)
            owner->EnableWindow(FALSE);   // the phase dialog is modal over its owner
        dialog->EnableWindow(TRUE);
    }
    return true;
}

void CCycles_percage_phases_mill::SetFromPick(const CPickListRef& picked)
{
    const int value = PickState().value;
    UpdateData(TRUE);
    ElPick* first = picked.IsEmpty() ? nullptr : picked.GetHead();
    if (!first)
        return;
    CGraphicElem* elem = first->GetElement();
    const CVector point = first->GetPickPoint().GetPosition();
    switch (value) {
    case PICK_DIAMETER: {
        double d = 0;
        int n = 0;
        // Looks at the first two picks at most and takes the first arc: a radius of 6.5 gives a
        // diameter of 13. If neither is an arc, the diameter becomes 0.
        for (POSITION pos = picked.GetHeadPosition(); pos && n < 2; ++n)
            if (auto* arc = dynamic_cast<CArc_type*>(picked.GetNext(pos)->GetElement())) {
                d = 2 * arc->GetRadius();
                break;
            }
        diameter.SetValue(std::fabs(d));
        break;
    }
    case PICK_DEPTH:
        // A segment gives its own length. Otherwise the depth runs from the start altitude down to
        // the picked point: from 5 to z = -15 makes 20. A point above the start gives a negative
        // depth.
        if (auto* seg = dynamic_cast<CSegment_type*>(elem))
            depth.SetValue(seg->GetLength());
        else
            depth.SetValue(start_altitude.GetValue() - point.z);
        break;
    case PICK_ALTITUDE:
        start_altitude.SetValue(point.z);
        break;
    default:
        break;
    }
    // Refresh begins by reading the controls, so the new value must reach them first, or the old
    // text would overwrite it.
    UpdateData(FALSE);
    Refresh();
}

// ---------------------------------------------------------------------------------------------

void CCycles_percage_phases_mill::RegisterHandlers(CHandlerTable& table)
{
    CCycles_percage_phases::RegisterHandlers(table);
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        const LRESULT r = Default();
        ProfileButton().reset();
        return r;
    });
    // Edits refresh when they lose the focus and not at each keystroke, since Refresh writes the
    // fields back and would disturb half-typed text.
    for (int id : {IDC_RAPID, IDC_DEPTH, IDC_DIAMETER, IDC_ENTRY_RADIUS, IDC_OVERLAP, IDC_START_ALTITUDE,
                   IDC_SIDE_ALLOWANCE, IDC_BOTTOM_ALLOWANCE, IDC_ENTRY_ANGLE})
        table.OnControl(EN_KILLFOCUS, id, [this]() { Refresh(); });
    for (int id : {IDC_CORRECTION, IDC_DEPTH_PASSES, IDC_RISE_SLOPE, IDC_DEPTH_PASS_TYPE, IDC_PLUNGE_VALUE_TYPE,
                   IDC_RISE_VALUE_TYPE})
        table.OnControl(CBN_KILLFOCUS, id, [this]() { Refresh(); });
    for (int id : {IDC_TYPE, IDC_PLUNGE_TYPE, IDC_RISE_TYPE})
        table.OnControl(CBN_SELCHANGE, id, [this]() { Refresh(); });
    for (int id : {IDC_POCKET, IDC_ISLAND, IDC_CONVENTIONAL, IDC_CLIMB, IDC_ENTRY_TYPE2, IDC_ENTRY_TYPE1})
        table.OnControl(BN_CLICKED, id, [this]() { Refresh(); });
    table.OnControl(CBN_EDITCHANGE, IDC_LATERAL_PASSES, [this]() { OnLateralPassesEdited(false); });
    table.OnControl(CBN_SELCHANGE, IDC_LATERAL_PASSES, [this]() { OnLateralPassesEdited(true); });
    table.OnControl(CBN_EDITCHANGE, IDC_PLUNGE_VALUE, [this]() { OnPlungeValueEdited(false); });
    table.OnControl(CBN_SELCHANGE, IDC_PLUNGE_VALUE, [this]() { OnPlungeValueEdited(true); });
    table.OnControl(CBN_KILLFOCUS, IDC_LATERAL_OVERLAP, [this]() {
        // A chamfer phase holds a contact position there, not an overlap.
        if (!chamfer)
            NormaliseLateralOverlap();
    });
    table.OnControl(BN_CLICKED, IDC_PICK_DIAMETER, [this]() { StartPick(PICK_DIAMETER); });
    table.OnControl(BN_CLICKED, IDC_PICK_DEPTH, [this]() { StartPick(PICK_DEPTH); });
    table.OnControl(BN_CLICKED, IDC_PICK_ALTITUDE, [this]() { StartPick(PICK_ALTITUDE); });
    table.OnControl(BN_CLICKED, IDC_PROFILE, [this]() { OnProfileButton(); });
    // These three ids come from the button's menu, and OnProfileButton sends the same ones.
    table.OnCommand(ID_PROFILE_STRAIGHT, [this]() { OnStraightProfile(); });
    table.OnCommand(ID_PROFILE_PICK, [this]() { StartPick(PICK_PROFILE); });
    table.OnCommand(ID_PROFILE_EDIT, [this]() { EditProfileInSketcher(); });
    table.OnMessage(WM_HELP, [](WPARAM, LPARAM) {
        Hole_Show_Help(IDD);
        return LRESULT(TRUE);
    });
}
