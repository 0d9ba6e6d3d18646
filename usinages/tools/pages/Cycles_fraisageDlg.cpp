// The window of the milling cycle page (dialog 30116): its controls, the rules that show,
// enable and force what each strategy allows, the checks against the tool, the picks in the
// view with their point markers, and the levels list.
#include "tools/Cycles_fraisage.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "contours/Profile.h"
#include "controls/BitmapPickerCombo.h"
#include "document/UsinagesDoc.h"
#include "expressions/FormulaDDX.h"
#include "frame/MainFrame.h"
#include "geometry/ElemJoin.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "operations/OneUsinage.h"
#include "picking/PickIsland.h"
#include "picking/PickPoint.h"
#include "pp_host/PpInterface.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "contours/pages/Transformations.h"
#include "tools/pages/CyclePictures.h"
#include "tools/pages/PageControls.h"
#include "tools/pages/PropertyListNiveauxUsinages.h"
#include "ui/Controls.h"
#include "ui/Resources.h"

// What the page needs only while its window exists, apart from the cycle's own data. OnInitDialog
// creates it and ReleaseWindowState deletes it, so the methods that can also run without a window
// test m_pWnd first.
struct CMillingPageWnd {
    CPropertyListNiveauxUsinages levels;
    CBitmapPickerCombo corners;
    // Owns the bitmaps whose raw pointers are handed to the corner combo. They live until the next
    // FillCornerCombo or until this structure is deleted.
    std::vector<std::unique_ptr<CBitmap>> cornerPictures;
    // Runs parallel to the combo's entries: the selected index finds its description here.
    std::vector<CString> cornerDescriptions;
    CString labelPlungeX = "X", labelRetractX = "X";
    // display takes a point from the operation's coordinates to those of the view, inverse takes
    // it back. ToView and ToOperation are their readers.
    CMatrix44 display, inverse;
};

namespace {

// The pick state of the program: one definition dialog is open at a time.
struct MillingPickState {
    // One of the PICK_ values, stored when a point pick starts and read by its callback to choose
    // where the point goes.
    int kind = 0;
    COneUsinage* operation = nullptr;
    CWnd* hiddenDialog = nullptr;
    // Cleared by ReleaseWindowState when its window goes, so a callback that comes later finds
    // null and leaves the page alone.
    CCycles_fraisage* page = nullptr;
    CPagePointMarkers markers;
};

// The pick callbacks receive no page pointer, so what they need is kept here, in one object shared
// by all pages of this class. It outlives each page, which is why OnInitDialog resets the marker
// flags.
MillingPickState& PickState()
{
    static MillingPickState s;
    return s;
}

// The strategies for which UpdateControls turns position 2 of the plunge and of the retraction
// into 1, and greys the choice of entry and exit type.
bool InTestSet(int s) { return s == 0 || s == 1 || s == 2 || s == 3 || s == 5 || s == 8; }

// True when v equals one of the values: Is(st, 8, 5, 11) is true for 8, 5 or 11 and false for 6.
template <typename... T> bool Is(int v, T... values) { return ((v == values) || ...); }

CString Str(UINT id, const char* utf8) { return LoadStringOrRegister(id, utf8); }

void Message(UINT id, const char* utf8) { AfxMessageBox(Str(id, utf8), MB_OK | MB_ICONEXCLAMATION); }

// True for OK alone. Validate uses it for doubts the user may accept, and Message for errors that
// stop the check.
bool Question(UINT id, const char* utf8) { return AfxMessageBox(Str(id, utf8), MB_OKCANCEL | MB_ICONQUESTION) == IDOK; }

// To three decimals: 10 / 3 becomes 3333 / 1000 = 3.333. Picked coordinates and computed pass
// depths go through it before they are stored.
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

CUsinagesDoc* Doc()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetDoc() : nullptr;
}

CString LevelText(double value, char signMode)
{
    CString text;
    CPp::Format_Reel(value, &text, 9, 3, "0", 'N', 'N', signMode, '.', 'N');
    return text;
}

// The top Z and the depth of the owning operation (0 without one).
void OperationZ(COneUsinage* op, double& z, double& depth)
{
    // Both are zeroed before the test, so callers can compute with them even when the page has no
    // operation.
    z = depth = 0.0;
    if (!op)
        return;
    double a = 0, x = 0, y = 0;
    op->GetReferences(&a, &x, &y, &z, &depth);
}

} // namespace

// Called at the start of OnInitDialog, for a page shown again, and when the window is destroyed.
// The controls in the structure must be detached from their windows before this. The shared page
// pointer is cleared only if it is this page, so another page's entry stays.
void CCycles_fraisage::ReleaseWindowState()
{
    delete m_pWnd;
    m_pWnd = nullptr;
    if (PickState().page == this)
        PickState().page = nullptr;
}

CVector CCycles_fraisage::ToView(const CVector& p) const
{
    // Without window state there is no transform and the point comes back unchanged.
    CVector out = p;
    if (m_pWnd)
        TransformPoint(p, m_pWnd->display, out);
    return out;
}

// The way back from the view, used for picked points: the cycle stores its points relative to the
// operation, so they stay right when the operation is moved or turned.
CVector CCycles_fraisage::ToOperation(const CVector& p) const
{
    CVector out = p;
    if (m_pWnd)
        TransformPoint(p, m_pWnd->inverse, out);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Controls

void CCycles_fraisage::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Parametres").Font("MS Sans Serif", 8).KeepHiddenPlaces().MinSize(720, 640);
    const DWORD dropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const DWORD dropDown = CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL;
    t.Row().Static(0xFFFF, "Type de cycle", 80).Combo(IDC_STRATEGY, dropList, 210)
        .Static(0xFFFF, "Commentaire:", 70).Edit(IDC_COMMENT, 150).Grow()
        .Static(IDC_LBL_TOLERANCE, "Tol\xE9rance:", 60).Edit(IDC_TOLERANCE, 60);
    t.Row().BeginGroup(0xFFFF, "Passes");
    // The side allowance and the contact position sit side by side, but UpdateControls shows just
    // one of them: the contact combo for strategy 15, the edit field for the others.
    t.Row().Static(IDC_LBL_SIDE_OFFSET, "Sur-\xE9paisseurs Cot\xE9s", 130).Edit(IDC_SIDE_OFFSET, 60)
        .Combo(IDC_CONTACT, dropDown, 90).Button(IDC_LOCK, "", BS_PUSHBUTTON | BS_ICON | WS_TABSTOP, 24)
        .Static(IDC_LBL_ISLAND_OFFSET, "Sur-Ep Cot\xE9s Ilots", 110).Edit(IDC_ISLAND_OFFSET, 60);
    t.Row().Static(IDC_LBL_DEPTH_OFFSET, "Sur-\xE9paisseur Fond", 130).Edit(IDC_DEPTH_OFFSET, 60)
        .Static(IDC_LBL_LATERAL, "Nb pass Laterales mx", 130).Edit(IDC_LATERAL, 60);
    // The first button opens the group and the order gives the value of prof_pass_type: 0 tool, 1
    // depth, 2 count, 3 levels. Moving a button would change the meaning of stored cycles.
    t.Row().Radio(IDC_MODE_TOOL, "Valeur outil", true).Radio(IDC_MODE_DEPTH, "Profondeur", false)
        .Radio(IDC_MODE_COUNT, "Nombre", false).Radio(IDC_MODE_LEVELS, "Niveaux", false)
        .Edit(IDC_Z_PASSES, 50).Edit(IDC_Z_PASS_DEPTH, 60);
    t.Row().List(IDC_LEVELS, LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | WS_BORDER, 160, 70)
        .Button(IDC_LEVEL_ADD, "+", BS_PUSHBUTTON | WS_TABSTOP, 24).Button(IDC_LEVEL_REMOVE, "-", BS_PUSHBUTTON | WS_TABSTOP, 24);
    t.EndGroup();
    // The literal is split after the escape because a hexadecimal escape takes in all hex digits
    // that follow, and the letter e is one. The other split literals have the same reason.
    t.Row().BeginGroup(0xFFFF, "Plong\xE9" "e");
    t.Row().Combo(IDC_PLUNGE_POSITION, dropList, 130).Static(IDC_LBL_PLUNGE_X, "X", 50).Edit(IDC_PLUNGE_X, 60)
        .Static(0xFFFF, "Y", 12).Edit(IDC_PLUNGE_Y, 60).Static(0xFFFF, "Z", 12).Edit(IDC_PLUNGE_Z, 60)
        .Button(IDC_PICK_PLUNGE, "", BS_PUSHBUTTON | BS_ICON | WS_TABSTOP, 24);
    t.Row().Combo(IDC_PLUNGE_TYPE, dropList, 130).Static(0xFFFF, "Angle", 40).Combo(IDC_RAMP_ANGLE, dropDown, 70)
        .Static(IDC_LBL_PLUNGE_VALUE, "Longueur", 60).Combo(IDC_PLUNGE_VALUE, dropDown, 70)
        .Static(IDC_LBL_PLUNGE_LENGTH, "Longueur", 55).Edit(IDC_PLUNGE_LENGTH, 50)
        .Radio(IDC_PLUNGE_SHAPE_0, "", true).Radio(IDC_PLUNGE_SHAPE_1, "", false);
    t.EndGroup();
    t.Row().BeginGroup(0xFFFF, "Retrait");
    t.Row().Combo(IDC_RETRACT_POSITION, dropList, 130).Static(IDC_LBL_RETRACT_X, "X", 50).Edit(IDC_RETRACT_X, 60)
        .Static(0xFFFF, "Y", 12).Edit(IDC_RETRACT_Y, 60).Button(IDC_PICK_RETRACT, "", BS_PUSHBUTTON | BS_ICON | WS_TABSTOP, 24);
    t.Row().Combo(IDC_RETRACT_TYPE, dropList, 130).Static(IDC_LBL_RETRACT_VALUE, "Longueur", 60)
        .Combo(IDC_RETRACT_VALUE, dropDown, 70).Radio(IDC_RETRACT_SHAPE_0, "", true).Radio(IDC_RETRACT_SHAPE_1, "", false);
    t.EndGroup();
    t.Row().BeginGroup(0xFFFF, "Entr\xE9" "e / Sortie");
    t.Row().Radio(IDC_ENTRY_PERP, "", true).Radio(IDC_ENTRY_DIRECT, "", false).Static(0xFFFF, "Corr", 30)
        .Edit(IDC_ENTRY_CORR, 50).Static(0xFFFF, "D\xE9" "cal", 30).Edit(IDC_ENTRY_SHIFT, 50)
        .Static(0xFFFF, "Rayon", 35).Edit(IDC_ENTRY_RADIUS, 50).Button(IDC_PICK_START, "", BS_PUSHBUTTON | BS_ICON | WS_TABSTOP, 24);
    t.Row().Radio(IDC_EXIT_PERP, "", true).Radio(IDC_EXIT_DIRECT, "", false).Static(0xFFFF, "Corr", 30)
        .Edit(IDC_EXIT_CORR, 50).Static(0xFFFF, "D\xE9" "cal", 30).Edit(IDC_EXIT_SHIFT, 50)
        .Static(0xFFFF, "Rayon", 35).Edit(IDC_EXIT_RADIUS, 50).Button(IDC_PICK_END, "", BS_PUSHBUTTON | BS_ICON | WS_TABSTOP, 24);
    t.Row().Static(0xFFFF, "Correcteur", 60).Combo(IDC_CORRECTOR, dropList, 190).Check(IDC_CORRECTION_ACTIVE, "Correction Active")
        .Static(0xFFFF, "Incr. plong\xE9" "e", 70).Edit(IDC_INC_PLUNGE, 50);
    t.EndGroup();
    t.Row().BeginGroup(0xFFFF, "Options");
    t.Row().Radio(IDC_ISLAND_SIDE_0, "Poche", true).Radio(IDC_ISLAND_SIDE_1, "Ilot", false)
        .Button(IDC_PICK_ISLANDS, "", BS_PUSHBUTTON | BS_ICON | WS_TABSTOP, 24)
        .Radio(IDC_DIRECTION_0, "", true).Radio(IDC_DIRECTION_1, "", false).Radio(IDC_DIRECTION_2, "", false)
        .Static(0xFFFF, "+Recouvrement -Pas", 110).Combo(IDC_OVERLAP, dropDown, 70)
        .Static(0xFFFF, "Lissage", 40).Edit(IDC_SMOOTHING, 50);
    t.Row().Static(IDC_LBL_CORNER, "Angles Vifs", 70).Static(IDC_LBL_CORNER_12, "Forme", 40)
        .Combo(IDC_CORNER, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 90)
        .Static(IDC_LBL_MAX_ANGLE, "Valeur", 45).Edit(IDC_MAX_ANGLE, 50)
        .Check(IDC_FEED_MODULATION, "Modulation avance dans les arcs (G2/G3)");
    t.Row().Check(IDC_TABS, "Attaches Active").Check(IDC_Z_PRIORITY, "Priorit\xE9 aux passes en Z");
    t.EndGroup();
}

// One list for both directions: UpdateData(TRUE) reads the fields into the members,
// UpdateData(FALSE) writes them out. The lock, the levels, the picked islands and the entry and
// exit points are not here; their own handlers keep them up to date.
void CCycles_fraisage::DoDataExchange(CDataExchange* pDX)
{
    CCyclesUsi::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_STRATEGY, strategy);
    DDX_Text(pDX, IDC_COMMENT, comment);
    DDX_Formula(pDX, IDC_TOLERANCE, tolerance);
    DDX_Formula(pDX, IDC_SIDE_OFFSET, side_offset);
    DDX_Formula(pDX, IDC_ISLAND_OFFSET, island_offset);
    DDX_FormulaCombo(pDX, IDC_CONTACT, contact_position);
    DDX_Text(pDX, IDC_DEPTH_OFFSET, depth_offset);
    DDX_Text(pDX, IDC_LATERAL, contour_number);
    DDX_Text(pDX, IDC_Z_PASSES, z_pass_number);
    DDX_Formula(pDX, IDC_Z_PASS_DEPTH, z_prof_pass);
    // The id is the group's first button; the index of the checked one is exchanged. The other
    // radio groups work the same way.
    DDX_Radio(pDX, IDC_MODE_TOOL, prof_pass_type);
    DDX_Text(pDX, IDC_PLUNGE_X, plunge_x);
    DDX_Text(pDX, IDC_PLUNGE_Y, plunge_y);
    DDX_Text(pDX, IDC_PLUNGE_Z, plunge_z);
    DDX_CBIndex(pDX, IDC_PLUNGE_POSITION, plunge_position);
    DDX_CBIndex(pDX, IDC_PLUNGE_TYPE, plunge_type);
    DDX_FormulaVarsCombo(pDX, IDC_RAMP_ANGLE, ramp_angle, FormulaVars_UnitsDegree);
    DDX_FormulaVarsCombo(pDX, IDC_PLUNGE_VALUE, plunge_value, FormulaVars_UnitsDegree);
    DDX_FormulaVars(pDX, IDC_PLUNGE_LENGTH, plunge_length, FormulaVars_Units);
    DDX_Radio(pDX, IDC_PLUNGE_SHAPE_0, plunge_shape);
    DDX_CBIndex(pDX, IDC_RETRACT_POSITION, retract_position);
    DDX_Text(pDX, IDC_RETRACT_X, retract_x);
    DDX_Text(pDX, IDC_RETRACT_Y, retract_y);
    DDX_CBIndex(pDX, IDC_RETRACT_TYPE, retract_type);
    DDX_FormulaVarsCombo(pDX, IDC_RETRACT_VALUE, retract_value, FormulaVars_Units);
    DDX_Radio(pDX, IDC_RETRACT_SHAPE_0, retract_shape);
    DDX_Radio(pDX, IDC_ENTRY_PERP, entry_type);
    DDX_Text(pDX, IDC_ENTRY_CORR, entry_corrector_distance);
    DDX_Text(pDX, IDC_ENTRY_SHIFT, entry_shift_distance);
    DDX_Text(pDX, IDC_ENTRY_RADIUS, entry_radius);
    DDX_Radio(pDX, IDC_EXIT_PERP, exit_type);
    DDX_Text(pDX, IDC_EXIT_CORR, exit_corrector_distance);
    DDX_Text(pDX, IDC_EXIT_SHIFT, exit_shift_distance);
    DDX_Text(pDX, IDC_EXIT_RADIUS, exit_radius);
    DDX_CBIndex(pDX, IDC_CORRECTOR, corrector);
    DDX_Text(pDX, IDC_INC_PLUNGE, inc_plunge);
    DDX_Radio(pDX, IDC_ISLAND_SIDE_0, island_geometry);
    DDX_Radio(pDX, IDC_DIRECTION_0, sens);
    // Exchanged as text, not as an index, since the user may type a value that is not in the list.
    DDX_CBString(pDX, IDC_OVERLAP, overlap);
    DDX_Text(pDX, IDC_SMOOTHING, smoothing_radius);
    DDX_CBIndex(pDX, IDC_CORNER, corner_type);
    DDX_Formula(pDX, IDC_MAX_ANGLE, max_angle);
    DDX_Check(pDX, IDC_FEED_MODULATION, feed_modulation);
    DDX_Check(pDX, IDC_TABS, tabs_on);
    DDX_Check(pDX, IDC_Z_PRIORITY, z_priority);
}

namespace {

void Fill(CWnd* page, int id, std::initializer_list<CString> entries) { FillCombo(PageCombo(page, id), entries); }

// The first entry serves as a mark of which list a combo holds now. UpdateControls compares it to
// decide on a refill; a missing or empty combo gives an empty text, which counts as the wrong
// list.
CString FirstEntryLower(CWnd* page, int id)
{
    CString text;
    if (CComboBox* c = PageCombo(page, id); c && c->GetCount() > 0)
        c->GetLBText(0, text);
    text.MakeLower();
    return text;
}

void Tip(CToolTipCtrl& tip, CWnd* page, int id, UINT string, const char* utf8)
{
    if (CWnd* w = page->GetDlgItem(id))
        tip.AddTool(w, Str(string, utf8));
}

} // namespace

// The order matters: pictures and window state first, then the lists, then the owner with its
// transforms and markers, and last the rules and the transfer to the fields. The combos have to be
// filled before the transfer, or their stored indexes would have nothing to select.
BOOL CCycles_fraisage::OnInitDialog()
{
    CCyclesUsi::OnInitDialog();
    // Must precede the button icons and the corner bitmaps below, which are loaded by the ids
    // registered here.
    CyclePictures_Register();
    ReleaseWindowState();
    m_pWnd = new CMillingPageWnd;
    // 1.
    if (strategy == -1)
        strategy = 0;
    // 2.
    for (int id : {IDC_PICK_PLUNGE, IDC_PICK_ISLANDS, IDC_PICK_START, IDC_PICK_END, IDC_PICK_RETRACT})
        SetButtonIcon(this, id, IDI_PICK);
    SetButtonIcon(this, IDC_ENTRY_PERP, IDI_PERPENDICULAR);
    SetButtonIcon(this, IDC_EXIT_PERP, IDI_PERPENDICULAR);
    SetButtonIcon(this, IDC_ENTRY_DIRECT, IDI_DIRECT);
    SetButtonIcon(this, IDC_EXIT_DIRECT, IDI_DIRECT);
    SetButtonIcon(this, IDC_DIRECTION_0, IDI_DIRECTION_CONVENTIONAL);
    SetButtonIcon(this, IDC_DIRECTION_1, IDI_DIRECTION_CLIMB);
    SetButtonIcon(this, IDC_DIRECTION_2, IDI_DIRECTION_ANY);
    // 3.
    if (CComboBox* c = PageCombo(this, IDC_STRATEGY)) {
        // The entry index is the strategy number itself, so the names must be added in order,
        // without a gap and without sorting.
        c->ResetContent();
        for (int i = 0; i < STRATEGY_COUNT; ++i)
            c->AddString(Strategy_Name(i));
    }
    Fill(this, IDC_CONTACT, {"Milieu", "Haut", "Bas", "Haut-0.2", "Bas+0.2"});
    // The indexes are the values the rules test: 0 is the fixed position, 1 automatic, 2 the
    // distance perpendicular to the path. The retraction list has a fourth, 3, which reuses the
    // plunge coordinates.
    Fill(this, IDC_PLUNGE_POSITION, {"Position Fixe", "Pos. Automatique", "Dist.Perp.Trajet"});
    Fill(this, IDC_RAMP_ANGLE, {"auto", "100%", "1", "0.1", "10\xB0"});
    Fill(this, IDC_RETRACT_POSITION, {"Position Fixe", "Pos. Automatique", "Dist.Perp.Trajet", "Util. Coord. Plong\xE9" "e"});
    Fill(this, IDC_RETRACT_VALUE, {"100%", "1", "0.1"});
    // Two entries for now. UpdateControls appends a third when the strategy is 6.
    Fill(this, IDC_CORRECTOR, {"Sans Correcteur", "Corr+ parcours centre outil"});
    Fill(this, IDC_OVERLAP, {"Auto", "1%", "30%", "50%", "70%", "0.5", "1", "5", "-1"});
    // 4.
    ShowControl(this, IDC_CORRECTOR, true);
    ShowControl(this, IDC_Z_PRIORITY, true);
    ShowControl(this, IDC_CORRECTION_ACTIVE, false);
    // 5.
    m_pWnd->corners.SubclassDlgItem(IDC_CORNER, this);
    // Needs the subclassed window of the line above; without it FillCornerCombo returns at once
    // and the list stays empty.
    FillCornerCombo();
    if (corner_type < 0)
        corner_type = 0;
    m_pWnd->corners.SetCurSel(corner_type);
    // 6.
    Fill(this, IDC_PLUNGE_TYPE, {});
    // The index is what gets stored, and it does not follow the string ids: 5033 comes before
    // 5032. So 2 is the ramp on the attack, 3 the ramp along the path, 4 the helix and 5 the
    // back-and-forth ramp.
    if (CComboBox* c = PageCombo(this, IDC_PLUNGE_TYPE)) {
        c->AddString(Str(5030, "Type Directe"));
        c->AddString(Str(5031, "Rampe Avant Attaque"));
        c->AddString(Str(5033, "Rampe Sur Attaque"));
        c->AddString(Str(5032, "Rampe Sur Parcours"));
        c->AddString(Str(5036, "Type Helicoidale"));
        c->AddString(Str(5037, "Rampe aller-retour"));
    }
    Fill(this, IDC_RETRACT_TYPE, {});
    // Another numbering than the plunge: here 1 is the ramp along the path and 2 the ramp on the
    // retraction.
    if (CComboBox* c = PageCombo(this, IDC_RETRACT_TYPE)) {
        c->AddString(Str(5030, "Type Directe"));
        c->AddString(Str(5032, "Rampe Sur Parcours"));
        c->AddString(Str(5035, "Rampe Sur Retraction"));
    }
    // 7.
    SetButtonIcon(this, IDC_PLUNGE_SHAPE_0, IDI_SHAPE_LINE);
    SetButtonIcon(this, IDC_RETRACT_SHAPE_0, IDI_SHAPE_LINE);
    SetButtonIcon(this, IDC_PLUNGE_SHAPE_1, IDI_SHAPE_ARC);
    SetButtonIcon(this, IDC_RETRACT_SHAPE_1, IDI_SHAPE_ARC);
    // 8.
    CUsinagesDoc* doc = Doc();
    // The owner can stay null, when there is no document or no operation uses the edited
    // definition. The page still opens, with an identity transform and without placed markers.
    if (!owner && doc)
        owner = doc->FindUsinageByDef(DefUsi_GetEdited());
    m_pWnd->display.SetIdentity();
    if (owner) {
        double a = 0, x = 0, y = 0, z = 0, d = 0;
        owner->GetReferences(&a, &x, &y, &z, &d);
        CMatrix44 rotation, translation;
        rotation.SetRotation(2, a * M_PI / 180.0);
        translation.SetTranslation(x, y, z);
        // For an origin of (100, 50) and an angle of 180 degrees, the local point (5, 0) turns to
        // (-5, 0) and then moves to (95, 50). The other order would turn the origin as well.
        m_pWnd->display = rotation * translation;   // the rotation first, then the translation
    }
    m_pWnd->inverse = m_pWnd->display;
    m_pWnd->inverse.Invert();
    MillingPickState& s = PickState();
    s.page = this;
    // The markers belong to the shared pick state and may still carry the flags of a page opened
    // before.
    s.markers.startPlaced = s.markers.endPlaced = false;
    s.markers.start.Set(0, 0, 0, 8);
    s.markers.end.Set(0, 0, 0, 9);
    for (CPoint_type* m : {&s.markers.start, &s.markers.end}) {
        CAttributes& at = m->GetAttributes();
        at.SetColor(-1);
        at.SetLayer(-1);
        at.SetLineStyle(-1);
        at.SetReferential(owner ? owner->attributes.GetReferential() : nullptr);
    }
    // Comes after the owner and the matrices are set, because it converts the stored points with
    // ToView and measures their distance to the owner's contour.
    UpdatePointMarkers();
    // 9.
    m_pWnd->levels.SubclassDlgItem(IDC_LEVELS, this);
    FillLevels('+');
    // 10.
    if (!Is(strategy, 6, 7, 12, 13, 14, 15))
        HidePointMarkers(0);
    // 11.
    if (doc)
        doc->RepaintViews();
    toolTip.Create(this);
    toolTip.Activate(TRUE);
    // The rules may force members to other values, so they run before the members are written to
    // the fields.
    UpdateControls();
    UpdateData(FALSE);
    // Has to stay last: it begins by reading all the fields back, and before the transfer above
    // those would be blank and would wipe the stored values.
    OnLockAllowances();
    // 12.
    Tip(toolTip, this, IDC_STRATEGY, 20000, "Selectionnez un type de cycle");
    Tip(toolTip, this, IDC_ISLAND_SIDE_0, 20001, "Ce selecteur permet de définir le coté du contour que vous souhaitez usiner");
    Tip(toolTip, this, IDC_PICK_ISLANDS, 20002, "Permet de selectionner les ilots à l'interieur du contour");
    Tip(toolTip, this, IDC_PICK_START, 20003, "Permet de selectionner le point de debut d'usinage en cliquant SUR le contour");
    Tip(toolTip, this, IDC_PICK_END, 20004, "Permet de selectionner le point de fin d'usinage en cliquant SUR le contour");
    Tip(toolTip, this, IDC_MAX_ANGLE, 20007, "Angle au dela duquel un rayon sera généré dans les angles");
    Tip(toolTip, this, IDC_DIRECTION_1, 20008, "Usinage en avalant");
    Tip(toolTip, this, IDC_DIRECTION_0, 20009, "Usinage en opposition");
    Tip(toolTip, this, IDC_DIRECTION_2, 20010, "Sens d'usinage indéfini");
    Tip(toolTip, this, IDC_CORRECTOR, 20012, "Gestion correction rayon (G41/G42) dans le Post-processeur et du parcours de référence.");
    Tip(toolTip, this, IDC_OVERLAP, 20015, "Valeur du chevauchement outil entre 2 passages en % du diametre d'outil ou en mm");
    Tip(toolTip, this, IDC_EXIT_RADIUS, 20017, "Entrez la valeur du rayon (à l'axe d'outil) pour la sortie (dégagement)");
    Tip(toolTip, this, IDC_ENTRY_SHIFT, 20018, "Entrez la valeur de décalage pour le point d'accostage du contour");
    Tip(toolTip, this, IDC_EXIT_SHIFT, 20019, "Entrez la valeur de décalage pour le point de dégagement du contour");
    Tip(toolTip, this, IDC_ENTRY_CORR, 20020, "Entrez la valeur de prise de correction lors de l'attaque du contour");
    Tip(toolTip, this, IDC_EXIT_CORR, 20021, "Entrez la valeur de perte de correction lors du retrait du contour");
    Tip(toolTip, this, IDC_ENTRY_PERP, 20022, "Selectionnez une approche perpendiculaire");
    Tip(toolTip, this, IDC_ENTRY_DIRECT, 20023, "Selectionnez une approche directe");
    Tip(toolTip, this, IDC_EXIT_PERP, 20024, "Selectionnez un dégagement perpendiculaire");
    Tip(toolTip, this, IDC_EXIT_DIRECT, 20025, "Selectionnez un dégagement directe");
    Tip(toolTip, this, IDC_MODE_TOOL, 20026, "Définir la profondeur de passe avec la valeur reglé dans les conditions de coupe de l'outil");
    Tip(toolTip, this, IDC_MODE_DEPTH, 20027, "Définir le nombre de passes en Z ou la profondeur des passes");
    Tip(toolTip, this, IDC_MODE_COUNT, 20028, "Definir le nombre de passes en Z en entrant le nombre de passes");
    Tip(toolTip, this, IDC_MODE_LEVELS, 20073, "Définir le nombre de passe en Z en ajoutant des niveaux d'usinages");
    Tip(toolTip, this, IDC_LEVELS, 20029, "Définir les niveaux d'usinages");
    Tip(toolTip, this, IDC_PLUNGE_POSITION, 20030, "Définition de la position de prise de passe");
    Tip(toolTip, this, IDC_PLUNGE_TYPE, 20031, "Définir le type de plongée (Directe, Rampe ou Helice)");
    Tip(toolTip, this, IDC_PLUNGE_X, 20032, "Entrez la position du point de plongé sur X");
    Tip(toolTip, this, IDC_PLUNGE_Y, 20033, "Entrez la position du point de plongé sur Y");
    Tip(toolTip, this, IDC_PLUNGE_Z, 20034, "Entrez l'altitude d'approche du point de plongé ou la hauteur d'approche rapide");
    Tip(toolTip, this, IDC_PICK_PLUNGE, 20035, "Permet de définir manuellement (en cliquant) les cotes de la position de plongée");
    Tip(toolTip, this, IDC_RETRACT_POSITION, 20036, "Définition de la position de fin d'usinage");
    Tip(toolTip, this, IDC_RETRACT_X, 20037, "Entrez la position de fin d'usinage sur X");
    Tip(toolTip, this, IDC_RETRACT_Y, 20038, "Entrez la position de fin d'usinage sur Y");
    Tip(toolTip, this, IDC_PICK_RETRACT, 20011, "Permet de définir manuellement (en cliquant) les cotes de la position de fin d'usinage");
    Tip(toolTip, this, IDC_LEVEL_ADD, 20085, "Ajoute un niveau en dessous de celui sélectionné ou à la fin de la liste.");
    Tip(toolTip, this, IDC_LEVEL_REMOVE, 20086, "Retire le niveau selectionné ou le dernier de la liste.");
    return TRUE;
}

// Loads the rows from the stored levels when the page opens. From then on the rows are the current
// values, and the vector is brought up to date only when the window is destroyed.
void CCycles_fraisage::FillLevels(char signMode)
{
    if (!m_pWnd || !m_pWnd->levels.m_hWnd)
        return;
    m_pWnd->levels.DeleteAllRows();
    for (double level : levels)
        m_pWnd->levels.AppendLevel(LevelText(level, signMode));
    m_pWnd->levels.FitNameColumn();
}

// Rebuilds the corner list for the current strategy. ResetContent drops the selection too, so the
// caller has to select an entry again or let UpdateData(FALSE) do it from corner_type.
void CCycles_fraisage::FillCornerCombo()
{
    if (!m_pWnd || !m_pWnd->corners.m_hWnd)
        return;
    // The entries go before the bitmaps they were added with are destroyed.
    m_pWnd->corners.ResetContent();
    m_pWnd->cornerPictures.clear();
    m_pWnd->cornerDescriptions.clear();
    struct Entry {
        UINT bitmap;
        const char* text;
        UINT description;
        const char* descriptionText;
    };
    // The same index means something else in each set. corner_type 1 is the U shape the other way
    // for strategy 12, the last pass reversed for strategy 4, and the sharp corner for the others.
    // Hence the reset to 0 when strategy 12 is entered or left.
    std::vector<Entry> entries;
    if (strategy == 12)
        entries = {{530, "U+", 20074, "U+"}, {531, "U-", 20075, "U-"}, {532, "U+-", 20078, "U+-"},
                   {533, "V+", 20080, "V+"}, {534, "V-", 20081, "V-"}, {535, "V+-", 20079, "V+-"}};
    else if (strategy == 4)
        entries = {{623, "OW", 20115, "Toutes les passes sont dans le même sens"},
                   {624, "LR", 20116, "Inverse le dernier passage"}};
    else
        entries = {{548, "", 20005, "Le parcour décalé contourne les angles"},
                   {547, "", 20006, "Le parcour décalé conserve les angles vifs"},
                   {549, "", 20077, "Rayon minimum dans les angles vifs et convexes"},
                   {550, "", 20076, "Chamfrein minimum dans les angles vifs et convexes"}};
    for (const Entry& e : entries) {
        auto picture = std::make_unique<CBitmap>();
        LoadBitmapResource(e.bitmap, *picture);
        // The raw pointer stays valid after the move below, since moving a unique_ptr does not
        // move the bitmap itself.
        m_pWnd->corners.AddBitmap(picture.get(), e.text);
        m_pWnd->cornerPictures.push_back(std::move(picture));
        m_pWnd->cornerDescriptions.push_back(Str(e.description, e.descriptionText));
    }
}

// ---------------------------------------------------------------------------------------------
// The rules

void CCycles_fraisage::UpdateControls()
{
    if (!m_hWnd)
        return;
    const int s = strategy;
    const bool testSet = InTestSet(s);
    // 1.
    if (CComboBox* c = PageCombo(this, IDC_CORRECTOR)) {
        // Back to the two basic entries on each run. Step 13 appends the third again for strategy
        // 6; without this trimming it would be added once more at each update.
        while (c->GetCount() > 2)
            c->DeleteString(c->GetCount() - 1);
        if (c->GetCurSel() > 1)
            c->SetCurSel(1);
    }
    // Value 2 exists for strategy 6 alone, so it cannot be kept when another strategy is chosen.
    if (corrector > 1 && s != 6)
        corrector = 0;
    // 2.
    if (s == 12) {
        ShowControl(this, IDC_CONTACT, false);
        ShowControl(this, IDC_SIDE_OFFSET, true);
        ShowControl(this, IDC_LBL_CORNER_12, true);
        ShowControl(this, IDC_CORNER, true);
        ShowControl(this, IDC_PICK_ISLANDS, false);
        ShowControl(this, IDC_LBL_CORNER, false);
        ShowControl(this, IDC_LBL_MAX_ANGLE, false);
        ShowControl(this, IDC_MAX_ANGLE, false);
        // The two allowance fields are reused with another meaning for some strategies, so labels
        // and tips change with them. The members side_offset and depth_offset stay the same.
        SetDlgItemText(IDC_LBL_SIDE_OFFSET, Str(28002, "Sur-épaisseur Surf"));
        SetDlgItemText(IDC_LBL_DEPTH_OFFSET, Str(28003, "Décalage bords"));
        Tip(toolTip, this, IDC_DEPTH_OFFSET, 20013, "Entrez la valeur de la sur-épaisseur laisée sur le fond par cet usinage");
        Tip(toolTip, this, IDC_SIDE_OFFSET, 20014, "Entrez la valeur de la sur-épaisseur laisée sur les flans par cet usinage");
    } else {
        ShowControl(this, IDC_LBL_CORNER_12, false);
        ShowControl(this, IDC_PICK_ISLANDS, true);
        ShowControl(this, IDC_LBL_CORNER, true);
        // The same field holds an angle limit for corner type 1 and a plain value for the others,
        // and the label says which.
        SetDlgItemText(IDC_LBL_MAX_ANGLE, corner_type == 1 ? Str(5204, "Angle\nMax") : Str(5205, "Valeur"));
        ShowControl(this, IDC_LBL_MAX_ANGLE, true);
        ShowControl(this, IDC_MAX_ANGLE, true);
        if (s == 15) {
            // For strategy 15 depth_offset is the size of the chamfer or radius, not an allowance.
            // OnPassModeChanged therefore takes it as the depth to divide into passes.
            ShowControl(this, IDC_SIDE_OFFSET, false);
            ShowControl(this, IDC_CONTACT, true);
            SetDlgItemText(IDC_LBL_DEPTH_OFFSET, Str(530, "Valeur Chanfrein/Rayon"));
            SetDlgItemText(IDC_LBL_SIDE_OFFSET, Str(560, "Position Pt Contact"));
            if (contact_position.GetText().IsEmpty())
                contact_position = "Milieu";
            Tip(toolTip, this, IDC_DEPTH_OFFSET, 20123, "Profondeur de chanfrein ou profondeur du rayonnage");
            Tip(toolTip, this, IDC_CONTACT, 20124, "Position du point de contact sur l'outil");
        } else if (s == 13 || s == 14) {
            ShowControl(this, IDC_CONTACT, false);
            ShowControl(this, IDC_SIDE_OFFSET, true);
            SetDlgItemText(IDC_LBL_SIDE_OFFSET, Str(28005, "Decalage Lateral"));
            SetDlgItemText(IDC_LBL_DEPTH_OFFSET, Str(28004, "Decalage en Z"));
            Tip(toolTip, this, IDC_SIDE_OFFSET, 20082, "Entrez la valeur du decalage lateral du bout outil/trajectoire.");
            Tip(toolTip, this, IDC_DEPTH_OFFSET, 20083, "Entrez la valeur du decalage en Z du bout outil/trajectoire.");
        } else {
            ShowControl(this, IDC_CONTACT, false);
            ShowControl(this, IDC_SIDE_OFFSET, true);
            SetDlgItemText(IDC_LBL_SIDE_OFFSET, Str(28000, "Sur-épaisseurs Cotés"));
            SetDlgItemText(IDC_LBL_DEPTH_OFFSET, Str(28001, "Sur-épaisseur Fond"));
            Tip(toolTip, this, IDC_DEPTH_OFFSET, 20013, "Entrez la valeur de la sur-épaisseur laisée sur le fond par cet usinage");
            Tip(toolTip, this, IDC_SIDE_OFFSET, 20014, "Entrez la valeur de la sur-épaisseur laisée sur les flans par cet usinage");
        }
    }
    // 3.
    if (context == CONTEXT_PROFILE) {
        // A profile leaves no choice: strategy 11, the passes given by their number, and a side
        // allowance that copies the one on the bottom, which is why its field is greyed.
        strategy = 11;
        prof_pass_type = 2;
        EnableControl(this, IDC_SIDE_OFFSET, false);
        side_offset.SetValue(depth_offset);
    }
    // Read again because step 3 may just have forced 11. The steps below test this value, while
    // testSet still describes the strategy found on entry.
    const int st = strategy;
    // 4.
    EnableControl(this, IDC_SMOOTHING, false);
    // 5.
    if (context == CONTEXT_ENGRAVING) {
        EnableControl(this, IDC_INC_PLUNGE, false);
    } else if (context == CONTEXT_ENGRAVING_SYSTEM || (owner && owner->sweptSection)) {
        // For an engraving system or an operation with a swept section, the two radio buttons name
        // the material side and the machining side. Elsewhere they read pocket and island;
        // island_geometry stores 0 or 1 in both cases.
        SetDlgItemText(IDC_ISLAND_SIDE_0, Str(5200, "Coté Matière"));
        SetDlgItemText(IDC_ISLAND_SIDE_1, Str(5201, "Coté Usinage"));
    } else {
        SetDlgItemText(IDC_ISLAND_SIDE_0, Str(5202, "Poche"));
        SetDlgItemText(IDC_ISLAND_SIDE_1, Str(5203, "Ilot"));
    }
    // 6.
    for (int id : {IDC_DIRECTION_0, IDC_DIRECTION_1, IDC_DIRECTION_2})
        EnableControl(this, id, st != 5);
    // 7.
    if (st == 9) {
        // Strategy 9 finds both positions by itself, so the lists are forced to automatic and
        // greyed.
        plunge_position = 1;
        retract_position = 1;
        EnableControl(this, IDC_PLUNGE_POSITION, false);
        EnableControl(this, IDC_RETRACT_POSITION, false);
    } else if (Is(st, 8, 5, 11)) {
        plunge_position = 1;
        // Position 3 retracts at the plunge coordinates. It lasts for strategies 8 and 5; for 11,
        // step 27 below changes it to 1.
        retract_position = 3;
        EnableControl(this, IDC_PLUNGE_POSITION, false);
        EnableControl(this, IDC_RETRACT_POSITION, false);
    } else {
        EnableControl(this, IDC_PLUNGE_POSITION, true);
        EnableControl(this, IDC_RETRACT_POSITION, true);
    }
    // 8.
    if (Is(st, 8, 5, 2, 11, 9, 16)) {
        // These strategies plunge straight down. The zero also steers step 21, which then resets
        // the ramp angle to auto and greys the value list.
        plunge_type = 0;
        EnableControl(this, IDC_PLUNGE_TYPE, false);
    } else {
        EnableControl(this, IDC_PLUNGE_TYPE, true);
    }
    // 9.
    EnableControl(this, IDC_ISLAND_SIDE_0, true);
    EnableControl(this, IDC_ISLAND_SIDE_1, true);
    if (st == 3) {
        EnableControl(this, IDC_ISLAND_SIDE_0, false);
        EnableControl(this, IDC_ISLAND_SIDE_1, false);
        // Strategy 3 has no side to choose, so a value left by another strategy must not remain
        // behind the greyed buttons.
        island_geometry = 0;
    }
    // 10.
    EnableControl(this, IDC_CORNER, st == 12);
    // 11.
    EnableControl(this, IDC_MAX_ANGLE, false);
    EnableControl(this, IDC_TABS, false);
    max_angle.Recompute();
    side_offset.Recompute();
    if (st != 4)
        SetDlgItemText(IDC_LBL_CORNER, Str(5206, "Angles Vifs"));
    // 12.
    ShowControl(this, IDC_Z_PRIORITY, false);
    ShowControl(this, IDC_INC_PLUNGE, true);
    // Off for now; step 13 enables it for strategy 2, the one whose increment Validate checks.
    EnableControl(this, IDC_INC_PLUNGE, false);
    // 13.
    const int entryExit[] = {IDC_ENTRY_CORR, IDC_ENTRY_SHIFT, IDC_ENTRY_RADIUS, IDC_EXIT_CORR, IDC_EXIT_SHIFT, IDC_EXIT_RADIUS};
    // Step 13 has four families: this one clears areas, the next (6, 7, 13, 14, 15) follows the
    // contour, and 12 and 16 stand alone. Strategy 10 is in none of them, as OnStrategyChanged
    // refuses it.
    if (Is(st, 0, 1, 2, 3, 4, 5, 8, 9, 11)) {
        if (st == 4) {
            EnableControl(this, IDC_FEED_MODULATION, true);
            // With direction 2 the list that says how the last pass runs is not needed.
            // OnDirectionChanged applies the same rule when a direction button is clicked.
            EnableControl(this, IDC_CORNER, sens != 2);
            SetDlgItemText(IDC_LBL_CORNER, Str(563, "Def passes"));
        }
        if (st == 4 || st == 11) {
            EnableControl(this, IDC_ISLAND_SIDE_0, false);
            EnableControl(this, IDC_ISLAND_SIDE_1, false);
            // Strategies 4 and 11 work with side 1, whatever was chosen before.
            island_geometry = 1;
        }
        EnableControl(this, IDC_FEED_MODULATION, true);
        EnableControl(this, IDC_SIDE_OFFSET, st != 11 && context != CONTEXT_PROFILE);
        // The lateral field is shared: strategies 3, 4 and 11 take a sweep angle from it, the
        // others a number of passes, all in contour_number. GetString gives both branches the same
        // type, and the temporary string lives until the call returns.
        SetDlgItemText(IDC_LBL_LATERAL, Is(st, 3, 4, 11) ? "Angle de Balayage" : Str(280, "Nb pass Laterales mx").GetString());
        if (st == 2)
            EnableControl(this, IDC_INC_PLUNGE, true);
        for (int id : entryExit)
            EnableControl(this, id, false);
        EnableControl(this, IDC_CORRECTOR, false);
        EnableControl(this, IDC_LATERAL, Is(st, 0, 1, 2, 3, 4, 8, 11));
        for (int id : {IDC_Z_PASSES, IDC_PLUNGE_X, IDC_PLUNGE_Y, IDC_OVERLAP})
            EnableControl(this, id, st != 5);
        EnableControl(this, IDC_PICK_START, false);
        EnableControl(this, IDC_PICK_END, false);
        if (st == 4 || st == 11) {
            ShowControl(this, IDC_LBL_ISLAND_OFFSET, false);
            ShowControl(this, IDC_ISLAND_OFFSET, false);
            EnableControl(this, IDC_LBL_ISLAND_OFFSET, false);
            EnableControl(this, IDC_ISLAND_OFFSET, false);
            ShowControl(this, IDC_LOCK, false);
        } else {
            EnableControl(this, IDC_LBL_ISLAND_OFFSET, true);
            // While the lock is on, the island allowance follows the side allowance and cannot be
            // typed.
            EnableControl(this, IDC_ISLAND_OFFSET, !lock_on);
            ShowControl(this, IDC_LBL_ISLAND_OFFSET, true);
            ShowControl(this, IDC_ISLAND_OFFSET, true);
            ShowControl(this, IDC_LOCK, true);
        }
    } else if (Is(st, 6, 7, 13, 14, 15)) {
        if (st == 6 || st == 7) {
            // For strategies 6 and 7 the plunge increment is hidden and the box giving priority to
            // the Z passes is shown; step 12 has set the opposite as default.
            ShowControl(this, IDC_INC_PLUNGE, false);
            ShowControl(this, IDC_Z_PRIORITY, true);
            EnableControl(this, IDC_Z_PRIORITY, true);
        }
        EnableControl(this, IDC_FEED_MODULATION, true);
        if (st == 13 || st == 14) {
            EnableControl(this, IDC_CORNER, false);
            EnableControl(this, IDC_CORRECTOR, false);
        } else {
            EnableControl(this, IDC_CORNER, true);
            EnableControl(this, IDC_CORRECTOR, true);
            if (st == 6)
                if (CComboBox* c = PageCombo(this, IDC_CORRECTOR)) {
                    // The third entry must exist before it can be selected. With corrector 2, the
                    // index is valid only after this line.
                    c->AddString(Str(30917, "Corr+Parcours pièce optimisé"));
                    c->SetCurSel(corrector);
                }
        }
        for (int id : {IDC_TABS, IDC_Z_PASSES, IDC_PLUNGE_X, IDC_PLUNGE_Y, IDC_LATERAL, IDC_OVERLAP, IDC_PICK_START, IDC_PICK_END})
            EnableControl(this, id, true);
        for (int id : entryExit)
            EnableControl(this, id, true);
        // Corner type 0 goes round the corner and needs no value; the other types do.
        EnableControl(this, IDC_MAX_ANGLE, corner_type != 0);
        if (st == 6)
            EnableControl(this, IDC_SIDE_OFFSET, true);
        EnableControl(this, IDC_LBL_ISLAND_OFFSET, false);
        EnableControl(this, IDC_ISLAND_OFFSET, false);
        ShowControl(this, IDC_LBL_ISLAND_OFFSET, false);
        ShowControl(this, IDC_ISLAND_OFFSET, false);
        ShowControl(this, IDC_LOCK, false);
    } else if (st == 12) {
        for (int id : {IDC_FEED_MODULATION, IDC_Z_PASSES, IDC_PLUNGE_X, IDC_PLUNGE_Y, IDC_ENTRY_RADIUS, IDC_EXIT_RADIUS,
                       IDC_ENTRY_CORR, IDC_EXIT_CORR, IDC_ENTRY_SHIFT, IDC_EXIT_SHIFT, IDC_PICK_START, IDC_PICK_END,
                       IDC_CORNER, IDC_SIDE_OFFSET})
            EnableControl(this, id, true);
        for (int id : {IDC_CORRECTOR, IDC_OVERLAP, IDC_LATERAL, IDC_MAX_ANGLE})
            EnableControl(this, id, false);
        EnableControl(this, IDC_LBL_ISLAND_OFFSET, false);
        EnableControl(this, IDC_ISLAND_OFFSET, false);
        ShowControl(this, IDC_LBL_ISLAND_OFFSET, false);
        ShowControl(this, IDC_ISLAND_OFFSET, false);
        ShowControl(this, IDC_LOCK, false);
    } else if (st == 16) {
        EnableControl(this, IDC_Z_PASSES, true);
        for (int id : {IDC_FEED_MODULATION, IDC_CORRECTOR, IDC_PLUNGE_X, IDC_PLUNGE_Y, IDC_OVERLAP, IDC_PICK_START,
                       IDC_PICK_END, IDC_ENTRY_PERP, IDC_ENTRY_DIRECT, IDC_LATERAL, IDC_CORNER, IDC_MAX_ANGLE,
                       IDC_SIDE_OFFSET, IDC_LBL_ISLAND_OFFSET, IDC_ISLAND_OFFSET})
            EnableControl(this, id, false);
        for (int id : entryExit)
            EnableControl(this, id, false);
        ShowControl(this, IDC_LBL_ISLAND_OFFSET, false);
        ShowControl(this, IDC_ISLAND_OFFSET, false);
        ShowControl(this, IDC_LOCK, false);
    }
    // 14.
    const int modes[] = {IDC_MODE_TOOL, IDC_MODE_DEPTH, IDC_MODE_COUNT, IDC_MODE_LEVELS};
    // Strategies 5 and 11 always count their passes, so the mode is forced to 2 and all its
    // buttons are greyed. Strategies 12, 15 and 16 lose the levels button only; step 15 turns a
    // mode 3 brought from another strategy into 2.
    if (st == 5 || st == 11) {
        prof_pass_type = 2;
        for (int id : modes)
            EnableControl(this, id, false);
    } else {
        for (int id : modes)
            EnableControl(this, id, !(Is(st, 12, 15, 16) && id == IDC_MODE_LEVELS));
    }
    // 15.
    auto passControls = [this](bool count, bool depth, bool list) {
        ShowControl(this, IDC_Z_PASSES, count);
        ShowControl(this, IDC_Z_PASS_DEPTH, depth);
        for (int id : {IDC_LEVELS, IDC_LEVEL_ADD, IDC_LEVEL_REMOVE})
            ShowControl(this, id, list);
    };
    // The three flags show the count field, the depth field and the levels list with its two
    // buttons. Mode 0 shows none of them, 1 the depth, 2 the count and 3 the list, apart from the
    // exceptions handled first.
    if (st == 11) {
        passControls(false, false, false);
        EnableControl(this, IDC_DEPTH_OFFSET, true);
    } else if (Is(st, 4, 13, 14) && prof_pass_type != 3) {
        // Strategies 4, 13 and 14 need both a count and a depth per pass, since OnPassModeChanged
        // stacks their levels from the two. In mode 0 the depth comes from the tool and only the
        // count is asked; mode 1 becomes 2 here.
        if (prof_pass_type == 0) {
            passControls(true, false, false);
        } else {
            prof_pass_type = 2;
            passControls(true, true, false);
        }
        EnableControl(this, IDC_DEPTH_OFFSET, true);
    } else if (Is(st, 12, 15, 16) && prof_pass_type == 3) {
        prof_pass_type = 2;
        passControls(true, false, false);
    } else if (prof_pass_type == 0) {
        passControls(false, false, false);
        EnableControl(this, IDC_DEPTH_OFFSET, true);
    } else if (prof_pass_type == 1) {
        passControls(false, true, false);
        EnableControl(this, IDC_DEPTH_OFFSET, true);
    } else if (prof_pass_type == 2) {
        passControls(true, false, false);
        EnableControl(this, IDC_DEPTH_OFFSET, true);
    } else {
        passControls(false, false, true);
        // With explicit levels the bottom allowance is greyed, while the other modes enable it
        // again.
        EnableControl(this, IDC_DEPTH_OFFSET, false);
    }
    // 16.
    if (testSet && plunge_position == 2)
        plunge_position = 1;
    // 17.
    if (plunge_position != 0 || Is(st, 16, 5, 8)) {
        // When the position is not fixed, the X field holds a distance and Y has no meaning.
        // Strategies 16, 2, 8 and 11 do not ask for the distance either.
        EnableControl(this, IDC_PLUNGE_Y, false);
        if (Is(st, 16, 2, 8, 11))
            EnableControl(this, IDC_PLUNGE_X, false);
    } else {
        EnableControl(this, IDC_PLUNGE_X, st != 5);
        EnableControl(this, IDC_PLUNGE_Y, st != 5);
    }
    // 18.
    if (st == 16) {
        EnableControl(this, IDC_PLUNGE_POSITION, false);
        EnableControl(this, IDC_PICK_PLUNGE, false);
        plunge_position = 1;
        plunge_type = 0;
        retract_position = 1;
    } else if (plunge_position != 0) {
        SetDlgItemText(IDC_LBL_PLUNGE_X, "Distance");
        EnableControl(this, IDC_PICK_PLUNGE, false);
        // The entry type can be chosen for the automatic position but not for position 2. Step 19
        // takes it away again for the strategies that have no entry move.
        EnableControl(this, IDC_ENTRY_PERP, plunge_position == 1);
        EnableControl(this, IDC_ENTRY_DIRECT, plunge_position == 1);
    } else {
        SetDlgItemText(IDC_LBL_PLUNGE_X, "X");
        EnableControl(this, IDC_PICK_PLUNGE, true);
        EnableControl(this, IDC_ENTRY_PERP, true);
        EnableControl(this, IDC_ENTRY_DIRECT, true);
    }
    // 19.
    if (testSet || st == 11 || st == 16) {
        EnableControl(this, IDC_ENTRY_PERP, false);
        EnableControl(this, IDC_ENTRY_DIRECT, false);
    }
    // 20.
    if (plunge_type == 3 && !Is(st, 7, 6, 15)) {
        // A ramp along the path needs a contour to follow, which strategies 6, 7 and 15 have. The
        // combo is corrected by hand because the handler of the plunge type list does not write
        // the members back. SetCurSel sends no selection message, so this does not start the
        // handler again.
        Message(134, "La plongée en rampe n'est pas permise pour ce type de cycle...");
        plunge_type = 0;
        if (CComboBox* c = PageCombo(this, IDC_PLUNGE_TYPE))
            c->SetCurSel(0);
    }
    // 21.
    ShowControl(this, IDC_LBL_PLUNGE_LENGTH, false);
    ShowControl(this, IDC_PLUNGE_LENGTH, false);
    EnableControl(this, IDC_PLUNGE_LENGTH, false);
    // The value combo carries two lists: angles for types 1 and 5, sizes for types 2, 3 and 4. The
    // first entry tells which one is loaded, and it is refilled when that is wrong or when the
    // combo was greyed. Otherwise the user's value stays.
    if (plunge_type != 0) {
        EnableControl(this, IDC_RAMP_ANGLE, true);
        CWnd* valueList = GetDlgItem(IDC_PLUNGE_VALUE);
        // Read before the combo is enabled below: a greyed combo means the last type was direct,
        // so its text is stale.
        const bool listEnabled = valueList && valueList->IsWindowEnabled();
        if (plunge_type == 1 || plunge_type == 5) {
            // Going from type 4 to type 1, the first entry is 100%, which has no degree sign, so
            // the angles are loaded. Going from 1 to 5 it is already 0 degrees and the chosen
            // angle is kept.
            if (FirstEntryLower(this, IDC_PLUNGE_VALUE).Find("0\xB0") < 0 || !listEnabled) {
                Fill(this, IDC_PLUNGE_VALUE, {"0\xB0", "45\xB0", "90\xB0", "135\xB0", "180\xB0", "225\xB0", "-90\xB0", "-45\xB0"});
                EnableControl(this, IDC_PLUNGE_VALUE, true);
                PageCombo(this, IDC_PLUNGE_VALUE)->SetCurSel(0);
            }
            // The back-and-forth ramp needs a length as well as a direction, so it gets the extra
            // field hidden above.
            if (plunge_type == 5) {
                SetDlgItemText(IDC_LBL_PLUNGE_LENGTH, Str(545, "Longueur"));
                ShowControl(this, IDC_LBL_PLUNGE_LENGTH, true);
                ShowControl(this, IDC_PLUNGE_LENGTH, true);
                EnableControl(this, IDC_LBL_PLUNGE_LENGTH, true);
                EnableControl(this, IDC_PLUNGE_LENGTH, true);
            }
            SetDlgItemText(IDC_LBL_PLUNGE_VALUE, Str(29087, "Angle /X+"));
        } else {
            if (plunge_type == 2)
                EnableControl(this, IDC_RAMP_ANGLE, false);
            if (FirstEntryLower(this, IDC_PLUNGE_VALUE).Find("100%") < 0 || !listEnabled) {
                EnableControl(this, IDC_PLUNGE_VALUE, true);
                Fill(this, IDC_PLUNGE_VALUE, {"100%", "1", "0.1"});
                PageCombo(this, IDC_PLUNGE_VALUE)->SetCurSel(0);
                // Set together with the selection, because the test for type 3 just below reads
                // the member, not the combo.
                plunge_value = "100%";
            }
            // One value, two meanings: the diameter of the helix for type 4, the length of the
            // ramp for types 2 and 3.
            SetDlgItemText(IDC_LBL_PLUNGE_VALUE, plunge_type == 4 ? Str(536, "Diametre") : Str(545, "Longueur"));
            // The angle can be given only while the ramp has its full length, 100%. This is why
            // both handlers of the value combo call UpdateControls while the user selects or
            // types.
            if (plunge_type == 3)
                EnableControl(this, IDC_RAMP_ANGLE, plunge_value.GetText().Find("100%") >= 0);
        }
    } else {
        // A direct plunge has no ramp, so an angle left from another type is dropped.
        ramp_angle = "auto";
        EnableControl(this, IDC_RAMP_ANGLE, false);
        EnableControl(this, IDC_PLUNGE_VALUE, false);
    }
    // 22.
    EnableControl(this, IDC_PLUNGE_SHAPE_0, Is(plunge_type, 1, 2, 3, 5));
    EnableControl(this, IDC_PLUNGE_SHAPE_1, Is(plunge_type, 1, 2, 3, 5));
    // 23.
    EnableControl(this, IDC_RETRACT_VALUE, retract_type != 0);
    if (FirstEntryLower(this, IDC_RETRACT_VALUE).Find("100%") < 0) {
        Fill(this, IDC_RETRACT_VALUE, {"100%", "1", "0.1"});
        PageCombo(this, IDC_RETRACT_VALUE)->SetCurSel(0);
    }
    // An empty value selects the first entry, 100%, so that the field does not stay blank.
    if (retract_value.GetText().IsEmpty())
        if (CComboBox* c = PageCombo(this, IDC_RETRACT_VALUE))
            c->SetCurSel(0);
    // 24.
    if (retract_type == 1 && !Is(st, 7, 6, 15)) {
        // The same rule as for the plunge in step 20, with the retraction's own index 1 for the
        // ramp along the path.
        Message(133, "Erreur, Remontée en rampe sur parcours non autorisé pour ce type de cycle");
        retract_type = 0;
        if (CComboBox* c = PageCombo(this, IDC_RETRACT_TYPE))
            c->SetCurSel(0);
    }
    // 25.
    EnableControl(this, IDC_RETRACT_SHAPE_0, retract_type != 0);
    EnableControl(this, IDC_RETRACT_SHAPE_1, retract_type != 0);
    if (retract_type != 0)
        SetDlgItemText(IDC_LBL_RETRACT_VALUE, Str(545, "Longueur"));
    // 26.
    EnableControl(this, IDC_PICK_ISLANDS, context == CONTEXT_POCKET && Is(st, 0, 1, 2, 3, 8, 9, 16));
    // 27.
    if (testSet && retract_position == 2)
        retract_position = 1;
    if (st == 4 || st == 11)
        retract_position = 1;
    // Runs after the changes above and can follow on from them: strategy 2 with position 2 first
    // becomes 1, as a member of the test set, and then 3 here.
    if (retract_position == 1 && st == 2)
        retract_position = 3;
    // 28.
    const MillingPickState& ps = PickState();
    // With a fixed or reused position, the exit type can be chosen once a start or end point is
    // marked on the contour. SetContourPoint therefore calls UpdateControls after a pick.
    const bool exitFree = ps.markers.startPlaced || ps.markers.endPlaced || context == CONTEXT_ENGRAVING_SYSTEM;
    if (retract_position == 3 || retract_position == 0) {
        // Position 0 has coordinates of its own to type or pick; position 3 shows them greyed,
        // since the plunge ones are used.
        const bool fixed = retract_position == 0;
        EnableControl(this, IDC_RETRACT_X, fixed);
        EnableControl(this, IDC_RETRACT_Y, fixed);
        EnableControl(this, IDC_PICK_RETRACT, fixed);
        SetDlgItemText(IDC_LBL_RETRACT_X, "X");
        EnableControl(this, IDC_EXIT_PERP, exitFree);
        EnableControl(this, IDC_EXIT_DIRECT, exitFree);
    } else {
        // Positions 1 and 2 use the X field as a distance, so Y and the pick button have no use.
        EnableControl(this, IDC_RETRACT_X, true);
        EnableControl(this, IDC_RETRACT_Y, false);
        EnableControl(this, IDC_PICK_RETRACT, false);
        SetDlgItemText(IDC_LBL_RETRACT_X, "Distance");
        EnableControl(this, IDC_EXIT_PERP, retract_position == 1);
        EnableControl(this, IDC_EXIT_DIRECT, retract_position == 1);
    }
    // 29.
    if (testSet || st == 16) {
        EnableControl(this, IDC_EXIT_PERP, false);
        EnableControl(this, IDC_EXIT_DIRECT, false);
    }
    // 30.
    const int cornerShown = m_pWnd ? m_pWnd->corners.GetCurSel() : corner_type;
    // Smoothing applies to strategies 0, 1 and 3. For strategy 4 it needs passes that turn back:
    // direction 2, or corner entry 1, where the last pass is reversed.
    EnableControl(this, IDC_SMOOTHING, Is(st, 0, 1, 3) || (st == 4 && (sens == 2 || cornerShown == 1)));
    // 31.
    if (st == 4 || st == 11) {
        for (int id : {IDC_ENTRY_PERP, IDC_ENTRY_DIRECT, IDC_EXIT_PERP, IDC_EXIT_DIRECT, IDC_RETRACT_X, IDC_RETRACT_Y,
                       IDC_RETRACT_POSITION, IDC_RETRACT_TYPE})
            EnableControl(this, id, false);
        // Set after step 24, so for these strategies a type left by another one is cleared, and no
        // retraction ramp remains behind the greyed list.
        retract_type = 0;
    } else if (Is(st, 3, 8, 5, 2, 9, 16)) {
        EnableControl(this, IDC_RETRACT_TYPE, false);
        retract_type = 0;
    } else {
        EnableControl(this, IDC_RETRACT_TYPE, true);
    }
    // 32.
    if (st == 3 || st == 16)
        for (int id : {IDC_RETRACT_X, IDC_RETRACT_Y, IDC_RETRACT_POSITION})
            EnableControl(this, id, false);
    // 33.
    if (Is(st, 4, 12, 6, 7) && m_pWnd) {
        // The index is -1 when nothing is selected, which the range test below filters out. The
        // tip then describes the selected corner entry.
        const int sel = m_pWnd->corners.GetCurSel();
        if (sel >= 0 && sel < static_cast<int>(m_pWnd->cornerDescriptions.size()))
            toolTip.AddTool(&m_pWnd->corners, m_pWnd->cornerDescriptions[static_cast<size_t>(sel)]);
    }
    // 34.
    ShowControl(this, IDC_TOLERANCE, st == 16 || st == 11);
    ShowControl(this, IDC_LBL_TOLERANCE, st == 16 || st == 11);
}

void CCycles_fraisage::OnStrategyChanged()
{
    // Kept before UpdateData overwrites the member; it decides whether the corner list changes and
    // is the value to return to when the new strategy is refused.
    const int old = strategy;
    UpdateData(TRUE);
    const int now = strategy;
    if (now == old)
        return;
    // Entering or leaving strategy 12 changes the meaning of the index, so the choice starts again
    // at the first entry.
    auto refillCorners = [this]() {
        FillCornerCombo();
        if (m_pWnd)
            m_pWnd->corners.SetCurSel(0);
        corner_type = 0;
    };
    if (old == 12 || now == 12)
        refillCorners();
    else if (old == 4 || now == 4)
        FillCornerCombo();
    bool refused = false;
    // Strategies 3 and 4 are refused for an engraving system without a swept section, 5 and 9
    // outside a pocket, and 10 in each case. The refusal is noted and handled once below.
    if (now == 3 || now == 4) {
        if (context == CONTEXT_ENGRAVING_SYSTEM && !(owner && owner->sweptSection)) {
            Message(39, "Erreur: Fonction non supportée pour Profils ouverts...");
            refused = true;
        }
        HidePointMarkers(-1);
    } else if (now == 5 || now == 9) {
        if (context != CONTEXT_POCKET) {
            Message(40, "Erreur: Fonction non supportée pour les gravures...");
            refused = true;
        } else {
            contour_number = 0;
        }
        HidePointMarkers(-1);
    } else if (Is(now, 6, 7, 15)) {
        ShowPointMarkers(-1);
        // Choosing strategy 6, 7 or 15 switches the holding tabs on; the user can clear the box
        // afterwards.
        tabs_on = 1;
    } else if (now == 10) {
        Message(41, "Erreur: Fonction non supportée dans cette version");
        refused = true;
        HidePointMarkers(-1);
    } else if (Is(now, 12, 13, 14)) {
        ShowPointMarkers(-1);
        contour_number = 1;
        if (corner_type < 0 || corner_type > 5)
            corner_type = 0;
    }
    // Goes back to the former strategy and rebuilds the list for it, because the list was already
    // filled for the new one. UpdateData(FALSE) at the end then sets the strategy combo back.
    if (refused) {
        strategy = old;
        refillCorners();
    }
    UpdateControls();
    UpdateData(FALSE);
}

// Carries the pass setting over when the mode changes: a count becomes a depth, a depth a count,
// and either one a list of levels, so the user starts from a matching value.
void CCycles_fraisage::OnPassModeChanged()
{
    CTool* tool = DefUsi_GetEdited() ? DefUsi_GetEdited()->tool : nullptr;
    const double dsd = tool ? tool->cut_conditions.DSD.GetValue() : 0.0;
    double z = 0, depth = 0;
    OperationZ(owner, z, depth);
    // Strategy 15 cuts the chamfer or radius, so that size is divided, not the depth of the
    // operation.
    if (strategy == 15)
        depth = depth_offset;
    const int old = prof_pass_type;
    UpdateData(TRUE);
    int mode = prof_pass_type;
    if (mode == old)
        return;
    // Strategies 4, 13 and 14 have no depth-only mode; they show count and depth together in mode
    // 2.
    if (mode == 1 && Is(strategy, 4, 13, 14))
        mode = prof_pass_type = 2;
    // Taken now, after the fields were read and before mode 0 overwrites the member with the
    // tool's depth.
    const double perPass = z_prof_pass.GetValue();
    switch (mode) {
    case 0:
        // The depth comes from the tool's cutting conditions. Without a tool, or with none set
        // there, it is 0 and the warning below is shown.
        z_prof_pass.SetValue(dsd);
        if (std::fabs(dsd) <= 0.0005)
            Message(74, "Attention Profondeur passe non défini dans les conditions de coupe outil");
        break;
    case 1:
        // A depth of 10 in 4 passes gives 2.5, and in 3 passes 3.333. A count of 0 leaves the
        // depth as it was, which avoids the division. Coming from the levels, the number of rows
        // is the divisor.
        if (old == 2 && z_pass_number != 0)
            z_prof_pass.SetValue(Round3(depth / z_pass_number));
        else if (old == 3 && m_pWnd && m_pWnd->levels.GetCount() > 0)
            z_prof_pass.SetValue(Round3(depth / m_pWnd->levels.GetCount()));
        break;
    case 2:
        if (old == 0 || old == 1) {
            // Rounds to the nearest count: a depth of 10 with 3 per pass gives 3.33, so 3 passes.
            // A pass depth near zero gives 1 instead of a division by zero, and a result of 0 is
            // raised to 1.
            int n = std::fabs(perPass) <= 0.0005 ? 1 : static_cast<int>(std::lround(depth / perPass));
            z_pass_number = n == 0 ? 1 : n;
        } else if (old == 3 && m_pWnd) {
            z_pass_number = m_pWnd->levels.GetCount();
        }
        break;
    case 3: {
        // Coming from mode 2 the count is used as it is; from a depth it is worked out as above.
        // The two tests further down make sure the list starts with at least two levels.
        int n = z_pass_number;
        if (old == 0 || old == 1) {
            const long r = std::fabs(perPass) <= 0.0005 ? 0 : std::lround(depth / perPass);
            n = r > 0 ? static_cast<int>(r) : 1;
        }
        if (n == 1)
            n = 2;
        if (n < 1)
            n = 2;
        if (!m_pWnd)
            break;
        CPropertyListNiveauxUsinages& list = m_pWnd->levels;
        // Surplus rows are removed from the end; the loop below rewrites those that stay and
        // appends the missing ones.
        while (list.GetCount() > n)
            list.DeleteRow(list.GetCount() - 1);
        const char sign = depth < 0 ? '-' : '+';
        for (int i = 0; i < n; ++i) {
            double level;
            // Strategies 4, 13 and 14 stack their passes upwards and end at z: with z = 0, 2 per
            // pass and 3 passes the levels are 4, 2 and 0. The others divide the depth: z = 0 and
            // depth 9 give -3, -6 and -9, with the last one at full depth.
            if (Is(strategy, 4, 13, 14))
                level = z + perPass * (n - i - 1);
            else
                level = z - depth * (i + 1) / n;
            const CString text = LevelText(Round3(level), sign);
            if (i < list.GetCount()) {
                list.Row(i)->name.Format("%d", i + 1);
                list.Row(i)->value = text;
            } else {
                list.AppendLevel(text);
            }
        }
        list.FitNameColumn();
        list.Invalidate();
        break;
    }
    default:
        break;
    }
    UpdateControls();
    UpdateData(FALSE);
}

// Turns typed text into an overlap that is auto, a percentage or a length. Text that does not
// start like a number becomes auto.
CString CCycles_fraisage::NormaliseOverlap(const char* text)
{
    CString t = text ? text : "";
    t.MakeLower();
    // The test for an empty text is needed: strchr also finds the terminating zero, so an empty
    // string would pass as a number.
    if (t.IsEmpty() || !std::strchr("+-0123456789,.", t[0]))
        return "auto";
    if (t.Find("auto") >= 0)
        return t;
    CString number = t;
    number.Replace(",", ".");
    // The conversion stops at the first character that is not part of a number, so a percent sign
    // or a unit does no harm. The decimal comma was replaced above, because the comma would end
    // the number too.
    double v = std::strtod(number.GetString(), nullptr);
    const bool percent = t.Find('%') >= 0;
    if (percent && v > 100.0)
        v = 100.0;
    CFormulaValue f;
    f.SetValue(std::round(v * 1e6) / 1e6);
    // A percentage keeps its sign and a length gets a space in its place. So 150% is capped to 100
    // and stays a percentage, while 0,5 becomes the length 0.5.
    return f.GetText() + (percent ? "%" : " ");
}

// Looks at the first character alone: an empty text or one starting with a letter becomes auto,
// anything else is kept in lower case, with its degree or percent sign.
CString CCycles_fraisage::NormaliseRampAngle(const char* text)
{
    CString t = text ? text : "";
    t.MakeLower();
    if (t.IsEmpty() || !std::strchr("+-0123456789,.", t[0]))
        return "auto";
    return t;
}

// Runs when the user leaves the field, so half-typed text is not changed under the cursor. It
// reads and writes this one field, not the whole page.
void CCycles_fraisage::OnOverlapKillFocus()
{
    CString text;
    GetDlgItemText(IDC_OVERLAP, text);
    overlap = NormaliseOverlap(text);
    SetDlgItemText(IDC_OVERLAP, overlap);
}

void CCycles_fraisage::OnRampAngleKillFocus()
{
    CString text;
    GetDlgItemText(IDC_RAMP_ANGLE, text);
    const CString normal = NormaliseRampAngle(text);
    if (normal != text)
        SetDlgItemText(IDC_RAMP_ANGLE, normal);
    ramp_angle = normal.GetString();
}

// Shows the state of the lock on its button and in the island field. The lock handler calls it
// after switching lock_on, and OnInitDialog calls it once for the stored state.
void CCycles_fraisage::OnLockAllowances()
{
    UpdateData(TRUE);
    if (auto* b = static_cast<CButton*>(GetDlgItem(IDC_LOCK)))
        if (HICON h = LoadIconResource(lock_on ? IDI_LOCKED : IDI_UNLOCKED))
            b->SetIcon(h);
    EnableControl(this, IDC_ISLAND_OFFSET, !lock_on);
    UpdateData(FALSE);
    // Comes after UpdateData(FALSE), which would otherwise write the old island allowance over the
    // copied one.
    OnSideAllowanceChanged();
}

// Copies the side allowance to the islands at each keystroke while the lock is on. The text is
// copied, not the value, so a formula stays a formula.
void CCycles_fraisage::OnSideAllowanceChanged()
{
    if (!lock_on || !m_hWnd)
        return;
    CString text;
    GetDlgItemText(IDC_SIDE_OFFSET, text);
    island_offset = text.GetString();
    CString shown;
    GetDlgItemText(IDC_ISLAND_OFFSET, shown);
    // Writes only a different text, so the field is not redrawn for nothing. The island field has
    // no change handler, so the copy does not come back here.
    if (shown != text)
        SetDlgItemText(IDC_ISLAND_OFFSET, text);
}

// Only strategy 4 has controls that depend on the direction; for the others reading the fields is
// enough.
void CCycles_fraisage::OnDirectionChanged()
{
    UpdateData(TRUE);
    if (strategy != 4)
        return;
    if (sens == 2) {
        EnableControl(this, IDC_CORNER, false);
    } else {
        EnableControl(this, IDC_CORNER, true);
        FillCornerCombo();
        // The list of strategy 4 has two entries, so an index kept from a longer list is brought
        // back to 0 or 1.
        corner_type = std::clamp(corner_type, 0, 1);
        if (m_pWnd)
            m_pWnd->corners.SetCurSel(corner_type);
    }
    const int shown = m_pWnd ? m_pWnd->corners.GetCurSel() : corner_type;
    // The same condition as step 30 of UpdateControls, applied here because this handler does not
    // run the full rules.
    EnableControl(this, IDC_SMOOTHING, sens == 2 || shown == 1);
}

// Checks the cycle against the tool and the operation and stops at the first error, after telling
// the user. It can also run without a window, on the stored members. It is not a pure test: the
// rules may force values, and mode 0 stores the tool's pass depth.
bool CCycles_fraisage::Validate(CTool* tool)
{
    if (m_hWnd) {
        // UpdateData returns false when a field does not hold a valid value, and the check ends
        // there. Otherwise the rules run first, so the tests see the values the strategy allows.
        if (!UpdateData(TRUE))
            return false;
        UpdateControls();
        UpdateData(FALSE);
    }
    double D = 0, R = 0;
    // Used when there is no tool: an overlap of 50% together with a diameter and a radius of 0.
    CString dld = "50%";
    double dsd = 0;
    if (tool) {
        // For turning tools the stored value is doubled to get a diameter.
        D = tool->Family == TOOL_FAMILY_TURN ? 2.0 * tool->diameter.GetValue() : tool->diameter.GetValue();
        R = tool->GetCornerRadius();
        dld = tool->cut_conditions.DLD.GetText();
        dsd = tool->cut_conditions.DSD.GetValue();
    }
    const double step = Overlap_To_Step(overlap, dld, D, R);
    // 1.
    if (strategy == 4 && prof_pass_type != 3) {
        // The passes of strategy 4 are stacked upwards, so the first one is the highest. Three
        // passes of 2 reach 6, and with plunge_z at 5 the rapid approach would arrive below it.
        if (z_prof_pass.GetValue() * z_pass_number > plunge_z) {
            Message(58, "ERREUR: Hauteur d'approche rapide inferieure au Z de la première passe");
            return false;
        }
        if (z_pass_number > 1 && z_prof_pass.GetValue() == 0.0) {
            Message(59, "ERREUR: Nombre de passes superieur à 1 avec profondeur = 0");
            return false;
        }
    } else if (strategy != 4 && contour_number != std::floor(contour_number)) {
        // 2.5 passes are refused, since the rounded-down value differs. Strategy 4 is left out
        // because the field holds an angle there.
        Message(33, "Erreur: Le nombre de passe laterales devrait etre un nombre entier");
        return false;
    }
    // 2.
    if (strategy == 3 && step / 2.0 < smoothing_radius) {
        // A step of 6 allows a smoothing radius of up to 3; a larger one does not fit between two
        // neighbouring passes.
        Message(34, "Erreur: Rayon de lissage >= passe laterale/2...");
        return false;
    }
    // 3.
    if (Is(strategy, 0, 1, 2)) {
        if (step > D) {
            // A step wider than the tool would leave uncut strips between the passes.
            Message(35, "Erreur: Prof passe laterale > Diametre d'outil...");
            return false;
        }
        if (step <= 0.0) {
            // A step of zero or less comes from an overlap as large as the tool or larger, and the
            // passes would never advance.
            Message(36, "Erreur: Le recouvrement ne peut être superieur au diametre de l'outil...");
            return false;
        }
        if (strategy == 2 && inc_plunge <= 0.0) {
            Message(1, "Erreur: Increment de plongé inférieur ou égal à 0 !");
            return false;
        }
    }
    // 4.
    if (Is(strategy, 6, 7, 12) && (plunge_position == 1 || plunge_position == 2)) {
        // In positions 1 and 2 plunge_x is a distance from the path, and the entry arc has to fit
        // in it: a radius of 6 with a distance of 5 is refused. Signs do not count.
        if (std::fabs(entry_radius) > std::fabs(plunge_x)) {
            Message(10, "Rayon d'entré Trop Grand ! Votre distance de plongé est trop faible ou le rayon est trop grand");
            return false;
        }
        // Position 3 retracts at the plunge point, so the exit arc is compared with plunge_x;
        // position 2 has a distance of its own in retract_x.
        if ((retract_position == 3 && std::fabs(plunge_x) < std::fabs(exit_radius)) ||
            (retract_position == 2 && std::fabs(exit_radius) > std::fabs(retract_x))) {
            Message(11, "Rayon de sortie Trop Grand ! Distance de retrait < au rayon de sortie");
            return false;
        }
    }
    // 5.
    if (prof_pass_type == 0) {
        // Refreshes the pass depth from the tool, whose conditions may have changed since the mode
        // was chosen.
        z_prof_pass.SetValue(dsd);
        return true;
    }
    if (prof_pass_type != 3)
        return true;
    // 6.
    std::vector<double> shown = levels;
    // While the window is open the rows are the current levels; the vector still holds those from
    // when the page opened. Without a window the vector is used.
    if (m_pWnd && m_pWnd->levels.m_hWnd) {
        shown.clear();
        for (int i = 0; i < m_pWnd->levels.GetCount(); ++i)
            shown.push_back(m_pWnd->levels.LevelValue(i));
    }
    if (shown.empty())
        return true;
    // Without an operation the depth of the shape is unknown, so only the approach height is
    // compared.
    if (!owner) {
        if (shown.front() > plunge_z && !Question(58, "ERREUR: Hauteur d'approche rapide inferieure au Z de la première passe"))
            return false;
        return true;
    }
    double top = 0, depth = 0;
    OperationZ(owner, top, depth);
    // For a swept section the heights come from the Y extent of the section. With z = 0 and Y from
    // -5 to 15, depth is 20 and top is 15, so the lowest point tested below is -5.
    if (owner->sweptSection) {
        CVector bmin, bmax;
        GetListBox(*owner->sweptSection, &bmin, &bmax);
        const double z = top;
        depth = (bmax.y - bmin.y) + z;
        top = bmax.y + z;
    }
    // Counts on levels listed from the highest to the deepest, so the last one is the deepest.
    // With top 0 and depth 10, a last level of -12 lies below -10 and the user is asked.
    if (top - std::fabs(depth) > shown.back() &&
        !Question(37, "Au moins une passe est plus profonde que la forme à usiner"))
        return false;
    // With top 0 and plunge_z 2, a first level of 3 lies above the approach height and brings up
    // the question. Here too the user may go on.
    if (top + plunge_z < shown.front() &&
        !Question(58, "ERREUR: Hauteur d'approche rapide inferieure au Z de la première passe"))
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Picks

namespace {

// The pick started by the page: the dialog hidden, the main window enabled.
bool BeginPick(CCycles_fraisage* page, CUsinagesDoc*& doc, CMainFrame*& frame)
{
    MillingPickState& s = PickState();
    if (!PagePick_Begin(page, s.hiddenDialog, doc, frame))
        return false;
    // Set after the pick has really begun; a refused start leaves the shared page pointer as it
    // was.
    s.page = page;
    return true;
}

// The shortest distance from p to either contour of the operation. Missing and empty contours are
// skipped, and with none at all the result stays 1e300, which callers read as not on the contour.
double DistanceToContour(COneUsinage* op, const CVector& p)
{
    double best = 1e300;
    for (CGrElemTree* list : {op->geometry, op->secondContour}) {
        if (!list || list->IsEmpty())
            continue;
        CVector nearest;
        CGraphicElem* elem = nullptr;
        POSITION pos = nullptr;
        double d = 1e300;
        Chain_Nearest_Point(*list, 0, list->GetCount(), &p, &nearest, &elem, &pos, &d, 0);
        best = std::min(best, d);
        // Close enough to count as on the contour, so the second one need not be searched.
        if (best <= 0.0005)
            break;
    }
    return best;
}

} // namespace

// Starts the pick of one point: plunge, retraction, start or end. The method returns at once; the
// result arrives in OnPointPicked, which finds its details in the shared state.
void CCycles_fraisage::StartPointPick(int kind)
{
    CUsinagesDoc* doc = nullptr;
    CMainFrame* frame = nullptr;
    if (!BeginPick(this, doc, frame))
        return;
    CDefUsi* definition = DefUsi_GetEdited();
    CTool* tool = nullptr;
    // The tool is passed along for the plunge and retraction points; for the start and end of the
    // contour it stays null.
    if (kind == PICK_PLUNGE || kind == PICK_RETRACT) {
        tool = definition ? definition->tool : nullptr;
        if (tool)
            Tool_Clear_Shape(*tool);
    }
    if (kind == PICK_PLUNGE)
        Set_Default_Point(CVector(0, 0, 0));
    DWORD filter = 0xffff;
    WORD prompt = 10002;
    if (kind == PICK_START) {
        filter = 4;
        prompt = 10000;
    } else if (kind == PICK_END) {
        filter = 4;
        prompt = 10001;
    }
    MillingPickState& s = PickState();
    // Stored before the pick runs, because the callback has nothing else to tell it which point
    // was asked for.
    s.kind = kind;
    s.operation = owner;
    PagePick_Run(doc, frame, PagePick_PointTool(doc, filter, prompt, tool), &CCycles_fraisage::OnPointPicked);
}

// Called when the pick ends. If no point was given or the page is gone, nothing is stored, but the
// pick is still closed at the end.
bool CCycles_fraisage::OnPointPicked(DWORD)
{
    MillingPickState& s = PickState();
    CUsinagesDoc* doc = nullptr;
    CMainFrame* frame = nullptr;
    CPick* pick = PagePick_Resume(s.hiddenDialog, doc, frame);
    if (CVector p; s.page && PagePick_Point(pick, s.operation, doc, p)) {
        switch (s.kind) {
        case PICK_PLUNGE: s.page->SetPlungeXY(p); break;
        case PICK_RETRACT: s.page->SetRetractXY(p); break;
        // Covers both the start and the end point; SetContourPoint looks at the kind again to tell
        // them apart.
        default: s.page->SetContourPoint(p); break;
        }
    }
    PagePick_End(s.hiddenDialog, frame, doc);
    return true;
}

// Reads the fields first, so what the user typed before the pick is not lost when the members are
// written back below.
void CCycles_fraisage::SetPlungeXY(const CVector& p)
{
    if (m_hWnd)
        UpdateData(TRUE);
    // The picked point is in the coordinates of the view, the field in those of the operation. The
    // height is dropped, since only X and Y are picked.
    const CVector q = ToOperation(CVector(p.x, p.y, 0.0));
    plunge_x = Round3(q.x);
    plunge_y = Round3(q.y);
    if (m_hWnd)
        UpdateData(FALSE);
}

void CCycles_fraisage::SetRetractXY(const CVector& p)
{
    if (m_hWnd)
        UpdateData(TRUE);
    const CVector q = ToOperation(CVector(p.x, p.y, 0.0));
    retract_x = Round3(q.x);
    retract_y = Round3(q.y);
    if (m_hWnd)
        UpdateData(FALSE);
}

void CCycles_fraisage::SetContourPoint(const CVector& p)
{
    if (m_hWnd)
        UpdateData(TRUE);
    MillingPickState& s = PickState();
    CUsinagesDoc* doc = Doc();
    if (owner && (s.kind == PICK_START || s.kind == PICK_END)) {
        const bool start = s.kind == PICK_START;
        // The marker takes the point as picked, while the stored point is converted to the
        // operation's coordinates. The flag tells whether the point lies on the contour, within
        // 0.0005.
        s.markers.Place(doc, start, DistanceToContour(owner, p) < 0.0005, p);
        (start ? entry_point : exit_point) = ToOperation(p);
    }
    if (doc)
        doc->RepaintViews();
    if (m_hWnd) {
        UpdateData(FALSE);
        // The rules run again because a placed marker can make the exit type available.
        UpdateControls();
    }
}

// Sets both markers from the stored points when the page opens. Image engravings are left out, as
// are pages without an operation.
void CCycles_fraisage::UpdatePointMarkers()
{
    if (!owner || owner->GetKind() == KIND_IMAGE_ENGRAVING)
        return;
    MillingPickState& s = PickState();
    CUsinagesDoc* doc = Doc();
    for (bool first : {true, false}) {
        const CVector& stored = first ? entry_point : exit_point;
        // An X of UNSET or more means that no point was stored, so the marker is taken away
        // instead of being placed far outside the drawing.
        if (stored.x >= UNSET)
            s.markers.Unplace(doc, first);
        else
            s.markers.Place(doc, first, DistanceToContour(owner, ToView(stored)) < 0.0005, ToView(stored));
    }
}

void CCycles_fraisage::ShowPointMarkers(int redraw) { PickState().markers.Show(Doc(), redraw); }

void CCycles_fraisage::HidePointMarkers(int redraw) { PickState().markers.Hide(Doc(), redraw); }

void CCycles_fraisage::OnPickIslands()
{
    CUsinagesDoc* doc = nullptr;
    CMainFrame* frame = nullptr;
    if (!BeginPick(this, doc, frame))
        return;
    auto* pick = new CPickIsland(doc, 737, 0, 1000, owner, nullptr);
    doc->SetCurrentTool(pick);
    // The islands already chosen are put into the selection first. OnIslandsPicked rebuilds the
    // list from the selection alone, so without this a second pick would lose them. Groups with no
    // operation in the document are skipped.
    for (int group : island_groups)
        if (COneUsinage* island = doc->FindUsinageByGroup(group))
            pick->GetPicked().AddTail(new ElPick(nullptr, island, 0, 0, 0));
    doc->RepaintViews();
    // No tool is passed, because the island pick was already made the document's current tool
    // above.
    PagePick_Run(doc, frame, nullptr, &CCycles_fraisage::OnIslandsPicked);
}

bool CCycles_fraisage::OnIslandsPicked(DWORD)
{
    MillingPickState& s = PickState();
    CUsinagesDoc* doc = nullptr;
    CMainFrame* frame = nullptr;
    // The cast gives null when the pick was cut short or another tool is active; the stored
    // islands then stay as they are.
    auto* pick = dynamic_cast<CPickIsland*>(PagePick_Resume(s.hiddenDialog, doc, frame));
    if (pick && s.page) {
        // Replaces the whole list, so ending with an empty selection removes all islands.
        s.page->island_groups.clear();
        for (POSITION p = pick->GetPicked().GetHeadPosition(); p;) {
            ElPick* record = pick->GetPicked().GetNext(p);
            COneUsinage* op = record ? record->GetOwner() : nullptr;
            // Hole operations are ignored even if picked. What is stored is the group number, by
            // which OnPickIslands finds the operation again.
            if (op && op->GetKind() != KIND_HOLES)
                s.page->island_groups.push_back(op->group);
        }
    }
    PagePick_End(s.hiddenDialog, frame, doc);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Messages

void CCycles_fraisage::RegisterHandlers(CHandlerTable& table)
{
    CCyclesUsi::RegisterHandlers(table);
    table.OnControl(CBN_SELCHANGE, IDC_STRATEGY, [this]() { OnStrategyChanged(); });
    for (UINT id : {IDC_MODE_TOOL, IDC_MODE_DEPTH, IDC_MODE_COUNT, IDC_MODE_LEVELS})
        table.OnControl(BN_CLICKED, id, [this]() { OnPassModeChanged(); });
    // For controls whose change can force other values: read the fields, apply the rules, show the
    // outcome.
    auto refresh = [this]() {
        UpdateData(TRUE);
        UpdateControls();
        UpdateData(FALSE);
    };
    table.OnControl(BN_CLICKED, IDC_ISLAND_SIDE_0, refresh);
    table.OnControl(BN_CLICKED, IDC_ISLAND_SIDE_1, refresh);
    table.OnControl(CBN_SELCHANGE, IDC_PLUNGE_POSITION, refresh);
    table.OnControl(CBN_SELCHANGE, IDC_RETRACT_POSITION, refresh);
    table.OnControl(CBN_SELCHANGE, IDC_CORNER, refresh);
    // No UpdateData(FALSE) here: UpdateControls may just have loaded another value list and
    // selected its first entry, and writing the old member back would put the former text over it.
    auto saveAndUpdate = [this]() {
        UpdateData(TRUE);
        UpdateControls();
    };
    table.OnControl(CBN_SELCHANGE, IDC_PLUNGE_TYPE, saveAndUpdate);
    table.OnControl(CBN_SELCHANGE, IDC_RETRACT_TYPE, saveAndUpdate);
    for (UINT id : {IDC_DIRECTION_0, IDC_DIRECTION_1, IDC_DIRECTION_2})
        table.OnControl(BN_CLICKED, id, [this]() { OnDirectionChanged(); });
    table.OnControl(CBN_KILLFOCUS, IDC_OVERLAP, [this]() { OnOverlapKillFocus(); });
    table.OnControl(CBN_KILLFOCUS, IDC_RAMP_ANGLE, [this]() { OnRampAngleKillFocus(); });
    table.OnControl(CBN_SELCHANGE, IDC_PLUNGE_VALUE, [this]() {
        CComboBox* c = PageCombo(this, IDC_PLUNGE_VALUE);
        CString text;
        // When the selection message arrives, the edit part of the combo still shows the old text,
        // so the new one is taken from the list by its index.
        if (c && c->GetCurSel() >= 0)
            c->GetLBText(c->GetCurSel(), text);
        else
            GetDlgItemText(IDC_PLUNGE_VALUE, text);
        plunge_value = text.GetString();
        UpdateControls();
    });
    // Typing has its own message. The member follows each keystroke so that the ramp angle is
    // enabled or greyed at once.
    table.OnControl(CBN_EDITUPDATE, IDC_PLUNGE_VALUE, [this]() {
        CString text;
        GetDlgItemText(IDC_PLUNGE_VALUE, text);
        plunge_value = text.GetString();
        UpdateControls();
    });
    table.OnControl(EN_CHANGE, IDC_SIDE_OFFSET, [this]() { OnSideAllowanceChanged(); });
    table.OnControl(EN_KILLFOCUS, IDC_Z_PASS_DEPTH, [this]() { UpdateData(TRUE); });
    table.OnControl(EN_KILLFOCUS, IDC_MAX_ANGLE, [this]() { UpdateData(TRUE); });
    table.OnControl(BN_CLICKED, IDC_LOCK, [this]() {
        // The lock is a plain push button without a checked state, so the member is switched by
        // hand and the icon is updated afterwards.
        lock_on = lock_on ? 0 : 1;
        OnLockAllowances();
    });
    table.OnControl(BN_CLICKED, IDC_PICK_PLUNGE, [this]() { StartPointPick(PICK_PLUNGE); });
    table.OnControl(BN_CLICKED, IDC_PICK_RETRACT, [this]() { StartPointPick(PICK_RETRACT); });
    table.OnControl(BN_CLICKED, IDC_PICK_START, [this]() { StartPointPick(PICK_START); });
    table.OnControl(BN_CLICKED, IDC_PICK_END, [this]() { StartPointPick(PICK_END); });
    table.OnControl(BN_CLICKED, IDC_PICK_ISLANDS, [this]() { OnPickIslands(); });
    table.OnControl(BN_CLICKED, IDC_LEVEL_ADD, [this]() {
        if (m_pWnd)
            m_pWnd->levels.AddLevel();
    });
    table.OnControl(BN_CLICKED, IDC_LEVEL_REMOVE, [this]() {
        if (m_pWnd)
            m_pWnd->levels.RemoveLevel();
    });
    // The last moment at which the controls can still be read. The rows are copied to the levels,
    // the subclassed controls are detached, and only then is the structure that owns their objects
    // deleted.
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        if (m_pWnd) {
            // The levels from the list's rows.
            CPropertyListNiveauxUsinages& list = m_pWnd->levels;
            if (list.m_hWnd) {
                // Makes the vector as long as the list, so levels added or removed by the user are
                // kept when the page closes.
                levels.resize(static_cast<size_t>(list.GetCount()));
                for (int i = 0; i < list.GetCount(); ++i)
                    levels[static_cast<size_t>(i)] = list.LevelValue(i);
                list.DeleteAllRows();
                list.UnsubclassWindow();
            }
            if (m_pWnd->corners.m_hWnd)
                m_pWnd->corners.UnsubclassWindow();
        }
        // The markers live in the shared state, not in the window, so they have to be taken out of
        // the view here.
        HidePointMarkers(1);
        ReleaseWindowState();
        return Default();
    });
}

BOOL CCycles_fraisage::PreTranslateMessage(MSG* msg)
{
    // Enter confirms the whole definition, not just this page. The command is posted, not sent, so
    // the dialog closes after this message is done and the page is not destroyed while its own
    // code is running.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        // With or without Ctrl: the definition dialog's OK.
        if (CWnd* top = GetTopLevelParent(); top && top != this)
            top->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        if (toolTip.m_hWnd)
            toolTip.RelayEvent(msg);
        return FALSE;
    }
    return CCyclesUsi::PreTranslateMessage(msg);
}
