// The turning cycle page while it is shown (dialog 30112): the arrangement of its controls by
// cycle type, the thread values, the picture list, the strategies page's mode, the points
// picked in the view with their markers, and the special-thread profile picked from the
// drawing.
#include "tools/Cycles_tournage.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "contours/ChainElements.h"
#include "contours/Profile.h"
#include "controls/BitmapPickerCombo.h"
#include "document/UsinagesDoc.h"
#include "expressions/FormulaDDX.h"
#include "frame/MainFrame.h"
#include "geometry/ElPick.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "operations/OneUsinage.h"
#include "operations/StrategyDlg.h"
#include "operations/Strategies.h"
#include "picking/PickElem.h"
#include "picking/PickPoint.h"
#include "shapes/BitmapEx.h"
#include "shapes/MenuButton.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolShape.h"
#include "tools/pages/CyclePictures.h"
#include "tools/pages/PageControls.h"
#include "tools/pages/PageSketcher.h"
#include "ui/Controls.h"
#include "ui/GdiObjects.h"
#include "ui/Resources.h"
#include "ui/ToolTip.h"

using T = CCycles_tournage;

// State that exists just while the page has a window: OnInitDialog creates it and
// ReleaseWindowState deletes it, at WM_DESTROY or when the page is opened again. The cycle values
// themselves are members of the page and outlive it, so handlers test m_pWnd for null before they
// touch anything in here.
struct CTurningPageWnd {
    CBitmapPickerCombo pictures;
    CMenuButton profile;
    // Owns the pictures whose raw pointers the picture list holds. The list must be emptied before
    // this vector is cleared, as FillPictures and the WM_DESTROY handler do.
    std::vector<std::unique_ptr<CBitmap>> bitmaps;
    // One text per entry of the picture list, at the same index, so tips[mode_picture] belongs to
    // the selected picture.
    std::vector<CString> tips;
    CToolTipCtrl toolTip;
    // Above zero while a handler moves values between controls and members. Filling an edit field
    // sends EN_CHANGE, which would start another handler in the middle of the transfer; those
    // handlers return at once when this is set. Every path that raises the counter must lower it
    // again, early returns included, or the page stops reacting.
    int busy = 0;
};

namespace {

// The text passed here is UTF-8 (\xC3\xA9 for an accented e), while texts given straight to
// SetDlgItemText are single-byte (\xE9). Moving a literal from one form to the other needs its
// accents rewritten.
CString S(UINT id, const char* utf8) { return LoadStringOrRegister(id, utf8); }

// The two thread cycles: for 5 the pitch and depth can be derived from the tool's point angle, for
// 9 the pitch comes from a drawn profile. They share one set of controls, so most thread steps
// test both, but the depth calculation is for 5 alone.
bool IsThread(int type) { return type == 5 || type == 9; }

// The definition's tool is the parting-off or grooving tool.
bool IsGroovingTool(const CTool* tool) { return tool && tool->Family == TOOL_FAMILY_TURN && tool->type == 7; }

// The pick state of the program: one definition dialog is open at a time.
struct TurningPickState {
    // One of the PICK_ values while a pick runs, -1 otherwise. OnPointPicked reads it to decide
    // which values receive the result.
    int purpose = -1;
    COneUsinage* operation = nullptr;
    // Handed to PagePick_Begin when a pick starts and needed again by PagePick_Resume and
    // PagePick_End, so it has to survive between the click on the button and the pick in the view.
    CWnd* hiddenDialog = nullptr;
    // The page that gets the result, not owned. ReleaseWindowState clears it when that page goes
    // away, hence the null test in OnPointPicked.
    CCycles_tournage* page = nullptr;
    CPagePointMarkers markers;
    // placement takes a point from the operation's coordinates to the world, inverse takes it
    // back. Both are computed once, in OnInitDialog; stored points are in operation coordinates,
    // picked points and markers in world coordinates.
    CMatrix44 placement, inverse;
};

// A function-local static, built at the first call and shared by every page. It outlives them, so
// OnInitDialog has to reset what a former page left in it.
TurningPickState& PickState()
{
    static TurningPickState s;
    return s;
}

// CVector::Transform changes its object, so the work is done on a copy and the caller's point
// stays as it was.
CVector Transform(const CMatrix44& m, const CVector& p)
{
    CVector out = p;
    out.Transform(m);
    return out;
}

// Rounds through CFormulaValue, the type of the formula fields, so picked coordinates are rounded
// by the same routine as computed ones; 12.3456 becomes 12.346.
double Round3(double v)
{
    CFormulaValue f;
    f.SetValue(v);
    f.RoundTo(3);
    return f.GetValue();
}

// Null when there is no main frame; callers that use the document directly test for that.
CUsinagesDoc* Doc()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetDoc() : nullptr;
}

// Whether the test point lies on the operation's profile: the nearest point of a copy of the
// profile (coordinates exchanged), the point turned a quarter about X up to four times.
bool OnProfile(COneUsinage* op, const CVector& picked)
{
    // Without a profile there is nothing to lie on, so the answer is no rather than an error.
    if (!op || !op->geometry || op->geometry->IsEmpty())
        return false;
    // The point gets the same exchange of axes as the profile copy below, or the distance between
    // them would mean nothing: (10, 0, -5) becomes (-5, 10, 0).
    CVector q(picked.z, picked.x, picked.y);
    CProfile profile;
    // Works on a copy, because the exchange of axes must not reach the operation's own profile.
    profile.SetCopyOf(*op->geometry, true);
    if (profile.IsEmpty())
        return false;
    // A start value above the tolerance, so that the loop runs at least once.
    double distance = 1e300;
    CMatrix44 quarter;
    // After the exchange, X holds the former Z, so this quarter turn about X is a turn about the
    // original Z axis.
    quarter.SetRotationAxis(1, 0, 0, M_PI / 2);
    // Tries the point at 0, 90, 180 and 270 degrees and stops at the first position within 0.0005
    // of the profile. A point picked on the opposite side of the axis is thus still recognised.
    for (int i = 0; i < 4 && distance > 0.0005; ++i) {
        CVector nearest;
        CGraphicElem* elem = nullptr;
        POSITION pos = nullptr;
        double d = 1e300;
        Chain_Nearest_Point(profile, 0, profile.GetCount(), &q, &nearest, &elem, &pos, &d, 0);
        distance = d;
        // Turned just after a miss; the turns add up, since q itself is changed each time.
        if (distance > 0.0005)
            q.Transform(quarter);
    }
    return distance < 0.0005;
}

// The picture turned to the side: 1 mirrored top to bottom, 2 turned by 90 degrees, 3 by -90.
std::unique_ptr<CBitmap> TurnedPicture(UINT id, int side)
{
    // The result is never null. If the resource can't be loaded the bitmap object is returned
    // empty, and if the pixels can't be read or rebuilt the picture comes back unturned, so the
    // caller can add an entry in every case.
    auto picture = std::make_unique<CBitmap>();
    if (!LoadBitmapResource(id, *picture) || side == 0)
        return picture;
    CBitmapEx ex;
    ex.CopyFromHandle(static_cast<HBITMAP>(picture->GetSafeHandle()));
    if (!ex.HasPixels())
        return picture;
    // Any other side value leaves the pixels as loaded. Sides 2 and 3 are the face sides, where
    // the drawing has to stand at a right angle to its outside view.
    if (side == 1)
        ex.FlipVertical();
    else if (side == 2)
        ex.Rotate(90, 0x00FFFFFF);
    else if (side == 3)
        ex.Rotate(-90, 0x00FFFFFF);
    // CreateBitmap reads rows from the top down, so the rows are copied in reverse order: with a
    // height of 3, row 0 of the copy is row 2 of the source. It takes no row length either and
    // reads 4 * width bytes per row at 32 bits, so m_Stride must equal that.
    std::vector<unsigned char> top(ex.m_Pixels.size());
    for (int r = 0; r < ex.m_Height; ++r)
        std::memcpy(&top[static_cast<size_t>(r) * ex.m_Stride],
                    &ex.m_Pixels[static_cast<size_t>(ex.m_Height - 1 - r) * ex.m_Stride],
                    static_cast<size_t>(ex.m_Stride));
    auto turned = std::make_unique<CBitmap>();
    // Width and height are read after the turning, since a quarter turn exchanges them for a
    // picture that isn't square.
    if (!turned->CreateBitmap(ex.m_Width, ex.m_Height, 1, 32, top.data()))
        return picture;
    return turned;
}

// Texts of the cycle list in display order. The index is a list position and not a cycle type:
// Turn_Type_To_ListPos and Turn_ListPos_To_Type convert between the two, so a change of order here
// must go with them. The string id is kept as text and read with atoi.
const char* const kCycleNames[13][2] = {
    {"29208", "Dressage"}, {"29200", "Ebauche Balayage"}, {"29201", "Ebauche Copiage"},
    {"29202", "Ebauche mixte"}, {"29211", "Ebauche moindre usure"}, {"29203", "Finition profil"},
    {"29204", "Suivi de trajectoire"}, {"29206", "Gorge"}, {"29210", "Finition de gorge"},
    {"29212", "Chanfreins sur ar\xC3\xAAtes"}, {"29205", "Filetage"}, {"29209", "Filets Speciaux"},
    {"29207", "Tronconnage"},
};
// Here the index is the stored extension type itself, as DDX_CBIndex binds it directly. Inserting
// or moving an entry would change the meaning of saved values, and UpdateControls tests for 4, 6
// and 7 by number.
const char* const kExtensionNames[8][2] = {
    {"29222", "Aucune"}, {"29218", "Horizontale"}, {"29219", "Verticale"}, {"29220", "Tangente"},
    {"29221", "Angle/Tangente"}, {"29227", "Prolong Elem"}, {"29228", "Vertical+Horizontal"},
    {"29229", "Horizontal+Vertical"},
};

} // namespace

// ---------------------------------------------------------------------------------------------

void CCycles_tournage::ReleaseWindowState()
{
    // Deleting a null pointer does nothing, so this may be called when no window state exists, as
    // at a first opening.
    delete m_pWnd;
    m_pWnd = nullptr;
    if (PickState().page == this)
        PickState().page = nullptr;
}

// The markers live in the shared pick state, not in the page: the caller gets a borrowed pointer
// and must not delete it.
CGraphicElem* CCycles_tournage::StartMarker() { return &PickState().markers.start; }
CGraphicElem* CCycles_tournage::EndMarker() { return &PickState().markers.end; }

// The tool of the definition being edited, or null. The result depends on the window: a page in a
// dialog takes that dialog's definition, and otherwise the definition currently edited is asked.
CTool* CCycles_tournage::DefinitionTool() const
{
    // dynamic_cast of a null pointer gives null, so a page without a window simply goes on to the
    // second way.
    if (auto* owner = dynamic_cast<CDefUsi*>(m_hWnd ? GetTopLevelParent() : nullptr))
        return owner->tool;
    CDefUsi* edited = DefUsi_GetEdited();
    return edited ? edited->tool : nullptr;
}

// Lays out the controls row by row. Their order here is also the tab order and sets the bounds of
// the radio groups that DDX_Radio relies on, so moving a control can change more than its place.
// Controls for all cycle types are created; OnCycleTypeChanged and UpdateControls then show, hide,
// rename and enable them.
void CCycles_tournage::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Parametres").Font("MS Sans Serif", 8).KeepHiddenPlaces().MinSize(820, 620);
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const DWORD editCombo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
    const DWORD iconRadio = BS_AUTORADIOBUTTON | BS_ICON | BS_PUSHLIKE | WS_TABSTOP;
    const DWORD pick = BS_PUSHBUTTON | BS_ICON | WS_TABSTOP;
    const DWORD hiddenCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
    // Labels with id 0xFFFF can't be addressed later. A label whose text or state changes with the
    // cycle type needs an id of its own, as the IDC_LBL_ ones have.
    t.Row().Static(0xFFFF, "Type de cycle", 80).Combo(IDC_CYCLE_TYPE, list, 200).Static(0xFFFF, "Commentaire:", 70)
        .Edit(IDC_COMMENT, 200).Grow();
    t.Row().Radio(IDC_SIDE_0, "Exterieur", true).Radio(IDC_SIDE_1, "Interieur", false)
        .Radio(IDC_SIDE_2, "Frontal", false).Radio(IDC_SIDE_3, "Frontal Arri\xE8re", false)
        .Static(0xFFFF, "Sens d'usinage :", 90);
    {
        // One item is filled three times. The first button carries WS_GROUP and opens the group;
        // the third keeps the style set for the second. The side radios form a separate group
        // before this one.
        CDlgItem b;
        b.className = "BUTTON";
        b.width = 40;
        b.height = 40;
        b.id = IDC_DIR_0;
        b.text = "aval";
        b.style = iconRadio | WS_GROUP;
        t.Add(b);
        b.id = IDC_DIR_1;
        b.text = "opp";
        b.style = iconRadio;
        t.Add(b);
        b.id = IDC_DIR_2;
        b.text = "bothway";
        t.Add(b);
    }
    // WS_GROUP on this edit field ends the group of the direction buttons; DDX_Radio walks from
    // the first button until it meets the next control with that style.
    t.Row().Static(0xFFFF, "Nb passes", 60).Edit(IDC_PASS_COUNT, 50, ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP)
        .Static(IDC_LBL_PASS_DEPTH, "Profondeur passes", 120).Combo(IDC_PASS_DEPTH, editCombo, 80)
        .Static(IDC_LBL_SWEEP_ANGLE, "Angle de balayage", 120).Edit(IDC_SWEEP_ANGLE, 60);
    t.Row().Combo(IDC_BACK_ANGLE_TYPE, list, 150).Edit(IDC_BACK_ANGLE, 50)
        .Static(IDC_LBL_OFFSET_X, "Sur-\xE9paisseur X", 120).Edit(IDC_OFFSET_X, 60)
        .Static(IDC_LBL_OFFSET_Z, "Sur-\xE9paisseur Z", 110).Edit(IDC_OFFSET_Z, 60)
        .Combo(IDC_CONTACT, editCombo, 90)
        .Button(IDC_LOCK, "Lock_surep", BS_AUTOCHECKBOX | BS_PUSHLIKE | BS_ICON | WS_TABSTOP, 24);
    // The pictures have an owner-drawn list, since the entries are bitmaps. OnInitDialog attaches
    // the CBitmapPickerCombo that fills it to this control.
    t.Row().Static(IDC_LBL_PICTURES, "Angles Vifs", 80)
        .Combo(IDC_PICTURES, CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | WS_VSCROLL | WS_TABSTOP, 90)
        .Static(IDC_LBL_MAX_ANGLE, "Angle\nMax", 50).Edit(IDC_MAX_ANGLE, 60)
        .Combo(IDC_CORRECTOR, list, 190).Combo(IDC_CUTTING_EDGE, list, 150);
    // These radio buttons are hidden in OnInitDialog; the corrector is chosen in the IDC_CORRECTOR
    // list.
    t.Row().Radio(IDC_CORR_RADIO_0, "Corr 0", true).Radio(IDC_CORR_RADIO_0 + 1, "Corr 1", false)
        .Radio(IDC_CORR_RADIO_0 + 2, "Corr 2", false).Radio(IDC_CORR_RADIO_3, "Corr 3", false);
    t.Row().BeginGroup(0xFFFF, "Extentions de la zone \xE0 usiner");
    t.Row().Static(0xFFFF, "D\xE9" "but", 50).Combo(IDC_START_EXT_TYPE, list, 150).Static(0xFFFF, "Distance", 60)
        .Edit(IDC_START_EXT_DISTANCE, 60).Static(0xFFFF, "Angle ou D2", 70).Edit(IDC_START_EXT_ANGLE, 60)
        .Button(IDC_PICK_START, "Pt Debut", BS_PUSHBUTTON | WS_TABSTOP, 70);
    t.Row().Static(0xFFFF, "Fin", 50).Combo(IDC_END_EXT_TYPE, list, 150).Static(0xFFFF, "Distance", 60)
        .Edit(IDC_END_EXT_DISTANCE, 60).Static(0xFFFF, "Angle ou D2", 70).Edit(IDC_END_EXT_ANGLE, 60)
        .Button(IDC_PICK_END, "Pt Fin", BS_PUSHBUTTON | WS_TABSTOP, 70);
    t.Row().Check(IDC_LIMITS, "Limites angulaires").Edit(IDC_LIMIT_MIN, 60).Edit(IDC_LIMIT_MAX, 60);
    t.Row().EndGroup();
    t.Row().Static(0xFFFF, "Point d'approche", 100).Static(0xFFFF, "1er", 30).Combo(IDC_APPROACH_TYPE, list, 130)
        .Static(0xFFFF, "X ou Dist", 55).Edit(IDC_APPROACH_X, 60).Static(0xFFFF, "Z", 15).Edit(IDC_APPROACH_Z, 60)
        .Button(IDC_PICK_APPROACH, "", pick, 24).Static(0xFFFF, "Ordre des mouvements", 120)
        .Combo(IDC_APPROACH_ORDER, list, 150);
    t.Row().Static(0xFFFF, "", 100).Static(0xFFFF, "2eme", 30).Combo(IDC_APPROACH2_TYPE, list, 130)
        .Static(0xFFFF, "X ou Dist", 55).Edit(IDC_APPROACH2_X, 60).Static(0xFFFF, "Z", 15).Edit(IDC_APPROACH2_Z, 60)
        .Button(IDC_PICK_APPROACH2, "", pick, 24).Static(0xFFFF, "", 120).Combo(IDC_APPROACH2_ORDER, list, 150);
    t.Row().Static(0xFFFF, "Point de Retrait", 100).Static(0xFFFF, "1er", 30).Combo(IDC_RETRACT_TYPE, list, 130)
        .Static(0xFFFF, "X ou Dist", 55).Edit(IDC_RETRACT_X, 60).Static(0xFFFF, "Z", 15).Edit(IDC_RETRACT_Z, 60)
        .Button(IDC_PICK_RETRACT, "", pick, 24).Static(0xFFFF, "", 120).Combo(IDC_RETRACT_ORDER, list, 150);
    t.Row().Static(0xFFFF, "", 100).Static(0xFFFF, "2eme", 30).Combo(IDC_RETRACT2_TYPE, list, 130)
        .Static(0xFFFF, "X ou Dist", 55).Edit(IDC_RETRACT2_X, 60).Static(0xFFFF, "Z", 15).Edit(IDC_RETRACT2_Z, 60)
        .Button(IDC_PICK_RETRACT2, "", pick, 24).Static(0xFFFF, "", 120).Combo(IDC_RETRACT2_ORDER, list, 150);
    // This group serves twice. Thread cycles use it for pitch, depth and number of starts, other
    // cycles for chip breaking, with the same fields under other captions: the starts field then
    // holds the pause time.
    t.Row().BeginGroup(IDC_THREAD_GROUP, "Informations de filetage");
    t.Row().Combo(IDC_CHIP_BREAK, list, 150).Check(IDC_PITCH_FROM_DEPTH, "Valeur du Pas", hiddenCheck)
        .Edit(IDC_STEP, 60).Check(IDC_VARIABLE, "Pas Variable", hiddenCheck).Edit(IDC_STEP2, 60);
    t.Row().Check(IDC_DEPTH_FROM_PITCH, "Profondeur filets").Edit(IDC_DEPTH, 60)
        .Static(IDC_LBL_STARTS, "Nombre de filets", 90).Edit(IDC_STARTS, 50)
        .Static(IDC_LBL_THREAD_ANGLE, "Angle entre filets", 90).Edit(IDC_THREAD_ANGLE, 50)
        .Button(IDC_PROFILE, "Select profil", BS_PUSHBUTTON | WS_TABSTOP, 110);
    t.Row().EndGroup();
}

// Moves all values in both directions. Most lists are bound by index, so a list must hold its
// entries before values are loaded: an index without an entry leaves no selection, and the next
// save would store -1 in the member.
void CCycles_tournage::DoDataExchange(CDataExchange* pDX)
{
    // The list order differs from the type numbers, so the type is converted to a position before
    // the exchange and, when saving, back afterwards.
    int position = Turn_Type_To_ListPos(cycle_type);
    DDX_CBIndex(pDX, IDC_CYCLE_TYPE, position);
    if (pDX->m_bSaveAndValidate)
        cycle_type = Turn_ListPos_To_Type(position);
    DDX_Radio(pDX, IDC_SIDE_0, side);
    DDX_Radio(pDX, IDC_DIR_0, direction);
    DDX_Text(pDX, IDC_PASS_COUNT, pass_count);
    DDX_FormulaVarsCombo(pDX, IDC_PASS_DEPTH, Z_PROF_PASS, FormulaVars_Auto);
    DDX_Formula(pDX, IDC_SWEEP_ANGLE, MACH_ANGLE);
    DDX_CBIndex(pDX, IDC_BACK_ANGLE_TYPE, BACK_ANGLE_TYPE);
    DDX_Formula(pDX, IDC_BACK_ANGLE, MAX_BACK_ANGLE);
    DDX_Formula(pDX, IDC_OFFSET_X, OFFSETX);
    DDX_Formula(pDX, IDC_OFFSET_Z, OFFSETZ);
    DDX_Check(pDX, IDC_LOCK, OFFSET_LOCK);
    DDX_FormulaCombo(pDX, IDC_CONTACT, contact_position);
    // The meaning of this index depends on which picture set is loaded: corners, thread or special
    // thread. Changing the set therefore goes with checking mode_picture.
    DDX_CBIndex(pDX, IDC_PICTURES, mode_picture);
    DDX_Formula(pDX, IDC_MAX_ANGLE, MAX_ANGLE);
    DDX_CBIndex(pDX, IDC_CORRECTOR, CORRECTOR);
    DDX_CBIndex(pDX, IDC_CUTTING_EDGE, Coupant);
    DDX_CBIndex(pDX, IDC_START_EXT_TYPE, start_ext_type);
    DDX_Text(pDX, IDC_START_EXT_DISTANCE, start_ext_distance);
    DDX_Formula(pDX, IDC_START_EXT_ANGLE, start_ext_angle);
    DDX_CBIndex(pDX, IDC_END_EXT_TYPE, end_ext_type);
    DDX_Text(pDX, IDC_END_EXT_DISTANCE, end_ext_distance);
    DDX_Formula(pDX, IDC_END_EXT_ANGLE, end_ext_angle);
    DDX_Check(pDX, IDC_LIMITS, limits_on);
    DDX_Formula(pDX, IDC_LIMIT_MIN, limit_min);
    DDX_Formula(pDX, IDC_LIMIT_MAX, limit_max);
    DDX_CBIndex(pDX, IDC_APPROACH_TYPE, approach_type);
    DDX_Formula(pDX, IDC_APPROACH_X, approach_x);
    DDX_Formula(pDX, IDC_APPROACH_Z, approach_z);
    DDX_CBIndex(pDX, IDC_APPROACH_ORDER, approach_order);
    DDX_CBIndex(pDX, IDC_APPROACH2_TYPE, approach2_type);
    DDX_Formula(pDX, IDC_APPROACH2_X, approach2_x);
    DDX_Formula(pDX, IDC_APPROACH2_Z, approach2_z);
    DDX_CBIndex(pDX, IDC_APPROACH2_ORDER, approach2_order);
    DDX_CBIndex(pDX, IDC_RETRACT_TYPE, retract_type);
    DDX_Formula(pDX, IDC_RETRACT_X, retract_x);
    DDX_Formula(pDX, IDC_RETRACT_Z, retract_z);
    DDX_CBIndex(pDX, IDC_RETRACT_ORDER, retract_order);
    DDX_CBIndex(pDX, IDC_RETRACT2_TYPE, retract2_type);
    DDX_Formula(pDX, IDC_RETRACT2_X, retract2_x);
    DDX_Formula(pDX, IDC_RETRACT2_Z, retract2_z);
    DDX_CBIndex(pDX, IDC_RETRACT2_ORDER, retract2_order);
    DDX_CBIndex(pDX, IDC_CHIP_BREAK, chip_break_type);
    DDX_Formula(pDX, IDC_STEP, STEP);
    DDX_Check(pDX, IDC_VARIABLE, VARIABLE);
    DDX_Formula(pDX, IDC_STEP2, STEP2);
    DDX_Check(pDX, IDC_DEPTH_FROM_PITCH, depth_from_pitch);
    DDX_Formula(pDX, IDC_DEPTH, DEPTH);
    DDX_Formula(pDX, IDC_STARTS, NB_FILETS);
    DDX_Formula(pDX, IDC_THREAD_ANGLE, thread_angle);
    DDX_Check(pDX, IDC_PITCH_FROM_DEPTH, pitch_from_depth);
    DDX_Text(pDX, IDC_COMMENT, comment);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

BOOL CCycles_tournage::OnInitDialog()
{
    CyclePictures_Register();
    // Drops window state left from an earlier opening, so the new allocation below can't lose the
    // old one.
    ReleaseWindowState();
    m_pWnd = new CTurningPageWnd;
    // 1.
    if (cycle_type == -1)
        cycle_type = 8;
    // The lists of the template.
    const CString orders[4] = {"X puis Z", "Z puis X", "X et Z en m\xEAme temps", "Auto AntiCollision"};
    // All four order lists get the same entries, so an order value means the same for each point.
    for (int id : {IDC_APPROACH_ORDER, IDC_APPROACH2_ORDER, IDC_RETRACT_ORDER, IDC_RETRACT2_ORDER})
        FillCombo(PageCombo(this, id), {orders[0], orders[1], orders[2], orders[3]});
    FillCombo(PageCombo(this, IDC_APPROACH_TYPE), {"Position Fixe", "Pos. Automatique", "Dist.Perp.Trajet",
                                          "Dist verticale (X)", "Dist Horizontale (Z)"});
    // The lists of the second points begin with "Aucun", so every further choice lies one higher
    // than in the first point's list: a fixed position is 0 there and 1 here. UpdateControls
    // depends on this shift.
    FillCombo(PageCombo(this, IDC_APPROACH2_TYPE), {"Aucun", "Position Fixe", "Pos. Automatique", "Dist.Perp.Trajet",
                                           "Dist verticale (X)", "Dist Horizontale (Z)"});
    FillCombo(PageCombo(this, IDC_RETRACT_TYPE), {"Position Fixe", "Pos. Automatique", "Dist.Perp.Trajet",
                                         "Dist verticale (X)", "Dist Horizontale (Z)", "Util. Coord. Approche"});
    FillCombo(PageCombo(this, IDC_RETRACT2_TYPE), {"Aucun", "Position Fixe", "Pos. Automatique", "Dist.Perp.Trajet",
                                          "Dist verticale (X)", "Dist Horizontale (Z)", "Util. Coord. Approche"});
    FillCombo(PageCombo(this, IDC_CHIP_BREAK), {"Sans Brise Copeaux", "Prof Passe", "Nb Brises Copeaux"});
    FillCombo(PageCombo(this, IDC_BACK_ANGLE_TYPE), {"Sans re-Plong\xE9" "e", "Angle S\xE9" "cu Plong\xE9" "es"});
    FillCombo(PageCombo(this, IDC_CONTACT), {"Milieu", "Haut", "Bas", "Haut-0.2", "Bas+0.2"});
    FillCombo(PageCombo(this, IDC_PASS_DEPTH), {"auto"});
    FillCombo(PageCombo(this, IDC_CUTTING_EDGE), {"Corr 1 actif", "Corr 2 actif", "Pilote les 2 coupants"});
    // Attached before any filling, because FillPictures does nothing while this object has no
    // window.
    m_pWnd->pictures.SubclassDlgItem(IDC_PICTURES, this);
    // 3.
    if (CComboBox* c = PageCombo(this, IDC_CYCLE_TYPE)) {
        // Filled before the values are loaded, as the current type is shown by selecting an entry
        // by index.
        c->ResetContent();
        for (const auto& n : kCycleNames)
            c->AddString(S(static_cast<UINT>(std::atoi(n[0])), n[1]));
    }
    for (int id : {IDC_START_EXT_TYPE, IDC_END_EXT_TYPE})
        if (CComboBox* c = PageCombo(this, id)) {
            c->ResetContent();
            for (const auto& n : kExtensionNames)
                c->AddString(S(static_cast<UINT>(std::atoi(n[0])), n[1]));
        }
    // 2.
    CCyclesUsi::OnInitDialog();
    for (int id : {IDC_PICK_APPROACH, IDC_PICK_APPROACH2, IDC_PICK_RETRACT, IDC_PICK_RETRACT2})
        SetButtonIcon(this, id, IDI_PICK);
    SetButtonIcon(this, IDC_DIR_0, 458);
    SetButtonIcon(this, IDC_DIR_1, 460);
    SetButtonIcon(this, IDC_DIR_2, 517);
    // 4.
    CUsinagesDoc* doc = Doc();
    // An operation already given to the page is kept; otherwise it is looked up by the edited
    // definition. It may stay null, and then the placement is the identity and no markers are
    // shown.
    if (!operation && doc)
        operation = doc->FindUsinageByDef(DefUsi_GetEdited());
    TurningPickState& s = PickState();
    s.page = this;
    s.placement.SetIdentity();
    if (operation) {
        double a = 0, x = 0, y = 0, z = 0, d = 0;
        operation->GetReferences(&a, &x, &y, &z, &d);
        CMatrix44 rotation, translation;
        // The reference angle is in degrees and the matrix takes radians: 90 becomes 1.5708.
        rotation.SetRotation(2, a * M_PI / 180.0);
        translation.SetTranslation(x, y, z);
        s.placement = rotation * translation;   // the rotation first, then the translation
    }
    // Invert works in place, so it is applied to a copy and the forward matrix is kept for the
    // markers.
    s.inverse = s.placement;
    s.inverse.Invert();
    // The shared state may still carry the flags of the page shown before; ShowPointMarkers then
    // places what this page has stored.
    s.markers.startPlaced = s.markers.endPlaced = false;
    // The markers get the operation's referential so that they are displayed in the same frame;
    // without an operation it is null.
    CReferentiel* frame = operation ? operation->attributes.GetReferential() : nullptr;
    s.markers.start.GetAttributes().SetReferential(frame);
    s.markers.end.GetAttributes().SetReferential(frame);
    ShowPointMarkers();
    // 5.
    if (doc)
        doc->RepaintViews();
    // 6.
    RefillPictures();
    UpdateData(FALSE);
    // 7.
    m_pWnd->toolTip.Create(this);
    m_pWnd->toolTip.Activate(TRUE);
    ShowControls(this, {IDC_CORRECTOR, IDC_CUTTING_EDGE}, true);
    // Relies on the ids of the four radio buttons being consecutive.
    for (int id = IDC_CORR_RADIO_0; id <= IDC_CORR_RADIO_3; ++id)
        ShowControl(this, id, false);
    // 8. The profile button (for the special thread only): a menu button in the template
    // button's place, with its id.
    ReplaceByMenuButton(this, IDC_PROFILE, m_pWnd->profile, CString("Select profil"));
    // Added just when the menu is empty, so the entry can't appear twice.
    if (m_pWnd->profile.GetMenu().GetMenuItemCount() == 0)
        m_pWnd->profile.AddMenuItem(MF_STRING, ID_EDIT_IN_SKETCHER, S(30910, "Modifier avec Quillo"));
    // The thread controls wait for the thread cycles.
    ShowControls(this, {IDC_PITCH_FROM_DEPTH, IDC_VARIABLE, IDC_LBL_THREAD_ANGLE, IDC_STEP2, IDC_THREAD_ANGLE, IDC_CONTACT},
          false);
    // 9.
    cycle_type = -1;
    // The member was set to -1 while the list still shows the real type. OnCycleTypeChanged reads
    // the type back from the list, sees a change and does the full arrangement; with the member
    // left alone it would find no difference and return. The values must therefore have been
    // loaded into the controls before this.
    OnCycleTypeChanged();
    // Runs ahead of OnPitchFromDepth: for type 5, if both options are ticked, the depth is
    // computed from the pitch and the other option is cleared.
    OnDepthFromPitch();
    OnPassCountChanged();
    OnPitchFromDepth();
    OnCorrectorChanged();
    return TRUE;
}

// Loads the picture set that fits cycle_type and side, then selects mode_picture. Both members
// must be up to date, as the controls are not read here.
void CCycles_tournage::RefillPictures()
{
    if (cycle_type == 9)
        FillSpecialThreadCombo();
    else if (cycle_type == 5)
        FillThreadCombo();
    else
        FillCornerCombo();
}

namespace {

// A picture's resource id, with the string id and UTF-8 text of its tip.
struct PictureEntry {
    UINT bitmap;
    UINT tip;
    const char* text;
};

} // namespace

// Replaces the entries of the picture list, the owned bitmaps and the tips together, so that the
// three keep the same indexes. With turned set the picture follows the side. A selection outside
// the new list leaves nothing selected.
static void FillPictures(CTurningPageWnd* w, std::initializer_list<PictureEntry> entries, int side, bool turned,
                         int selection)
{
    if (!w || !w->pictures.m_hWnd)
        return;
    // The list goes first: it holds pointers to the bitmaps that the next line frees.
    w->pictures.ResetContent();
    w->bitmaps.clear();
    w->tips.clear();
    for (const PictureEntry& e : entries) {
        std::unique_ptr<CBitmap> picture;
        if (turned) {
            picture = TurnedPicture(e.bitmap, side);
        } else {
            picture = std::make_unique<CBitmap>();
            LoadBitmapResource(e.bitmap, *picture);
        }
        // An entry is added even if its bitmap failed to load, which keeps the positions in step
        // with the tips. The pointer stays valid after the move, because the vector takes over
        // ownership and the bitmap object itself does not move.
        w->pictures.AddBitmap(picture.get(), "");
        w->bitmaps.push_back(std::move(picture));
        w->tips.push_back(S(e.tip, e.text));
    }
    if (selection >= 0 && selection < w->pictures.GetCount())
        w->pictures.SetCurSel(selection);
}

// The order defines mode_picture: 0 needs no value, 1 takes a maximum angle, 2 and 3 take a size.
// angleRule in UpdateControls enables and names the field to match. These pictures do not depend
// on the side.
void CCycles_tournage::FillCornerCombo()
{
    FillPictures(m_pWnd,
                 {{548, 20005, "Le parcour d\xC3\xA9" "cal\xC3\xA9 contourne les angles"},
                  {547, 20006, "Le parcour d\xC3\xA9" "cal\xC3\xA9 conserve les angles vifs"},
                  {549, 20077, "Rayon minimum dans les angles vifs et convexes"},
                  {550, 20076, "Chamfrein minimum dans les angles vifs et convexes"}},
                 side, false, mode_picture);
}

// Four ways to feed in, values 0 to 3; OnCycleTypeChanged resets anything outside that range
// before this is called.
void CCycles_tournage::FillThreadCombo()
{
    FillPictures(m_pWnd,
                 {{626, 20119, "Usinage avec passes radiales"},
                  {627, 20120, "Usinage avec prise de passes vers la gauche"},
                  {628, 20121, "Usinage avec prise de passe vers la droite"},
                  {629, 20122, "Alternance de passes"}},
                 side, true, mode_picture);
}

// Six strategies, values 0 to 5. The entries are not in the order of their resource numbers, and
// the position is what gets stored, so they must not be sorted.
void CCycles_tournage::FillSpecialThreadCombo()
{
    FillPictures(m_pWnd,
                 {{619, 20109, "Usinage de la forme depuis le milieu vers les bords"},
                  {617, 20110, "Usinage de la forme depuis la droite vers la gauche"},
                  {618, 20111, "Usinage de la forme depuis la gauche vers la droite"},
                  {622, 20114, "Usinage de la forme par contournage des bords vers le milieu"},
                  {620, 20112, "Usinage de la forme par contournage de droite \xC3\xA0 gauche"},
                  {621, 20113, "Usinage de la forme par contournage de gauche \xC3\xA0 droite"}},
                 side, true, mode_picture);
}

BOOL CCycles_tournage::PreTranslateMessage(MSG* msg)
{
    // The tool tip gets its mouse messages through this relay and shows nothing without it.
    if (m_pWnd && m_pWnd->toolTip.m_hWnd)
        m_pWnd->toolTip.RelayEvent(msg);
    // Enter in any field confirms the whole definition dialog instead of the page. The command is
    // posted, so the key is fully handled before the dialog starts to close, and the key is
    // swallowed even when the page has no other window above it.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        if (CWnd* top = GetTopLevelParent(); top && top != this)
            top->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    }
    return CCyclesUsi::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------------------------------------
// The cycle type

void CCycles_tournage::OnCycleTypeChanged()
{
    // Shows and hides controls on the way from the former type to the new one, and adapts values
    // that the new type can't hold. What depends on the current values alone is left to
    // UpdateControls.
    if (!m_hWnd)
        return;
    // Taken before UpdateData, which overwrites the member with the choice in the list.
    const int before = cycle_type;
    UpdateData(TRUE);
    // A page of kind 4 is tied to type 7: another choice is undone and put back in the list.
    if (page_kind == 4 && cycle_type != 7) {
        cycle_type = 7;
        UpdateData(FALSE);
    }
    if (cycle_type == before)
        return;
    const int now = cycle_type;
    // 1.
    if (IsThread(before)) {
        // Going from one thread cycle to the other hides these for a moment; the case for 5 and 9
        // below shows them again.
        ShowControls(this, {IDC_PITCH_FROM_DEPTH, IDC_VARIABLE, IDC_LBL_THREAD_ANGLE, IDC_STEP2, IDC_THREAD_ANGLE}, false);
        ShowControl(this, IDC_DIR_2, true);
    }
    // 2.
    if (before == 12 && now != 12) {
        // Undoes what type 12 changed: its contact list stands in place of the Z allowance, and
        // the lock and both captions have to come back.
        ShowControl(this, IDC_CONTACT, false);
        ShowControls(this, {IDC_LOCK, IDC_OFFSET_Z}, true);
        SetDlgItemText(IDC_LBL_OFFSET_X, S(29300, "Sur-\xC3\xA9paisseur X"));
        SetDlgItemText(IDC_LBL_OFFSET_Z, S(29301, "Sur-\xC3\xA9paisseur Z"));
    }
    // 3.
    if (IsThread(before) && !IsThread(now)) {
        ShowControl(this, IDC_PROFILE, false);
        // Thread strategies and corner modes share this member but not its meaning, and strategy 5
        // has no entry in the corner list. It is reset before FillCornerCombo, which selects it.
        if (mode_picture > 0)
            mode_picture = 0;
        FillCornerCombo();
        SetDlgItemText(IDC_LBL_PICTURES, "Angles Vifs");
        ShowControls(this, {IDC_LBL_MAX_ANGLE, IDC_MAX_ANGLE}, true);
        // Outside the thread cycles the same field is the pause time, so a number of starts must
        // not remain there as a pause.
        NB_FILETS.SetValue(0);
    }
    // 4.
    auto chipBreaking = [this]() {
        // Turns the thread group into the chip-breaking group: the pitch, depth and starts fields
        // stay in place and get captions for their other use.
        SetDlgItemText(IDC_THREAD_GROUP, "Reglage du brise copeaux");
        ShowControls(this, {IDC_THREAD_GROUP, IDC_CHIP_BREAK}, true);
        SetDlgItemText(IDC_DEPTH_FROM_PITCH, "Valeur du retrait");
        SetDlgItemText(IDC_LBL_STARTS, "Tps de Pause");
        ShowControls(this, {IDC_DEPTH_FROM_PITCH, IDC_LBL_STARTS, IDC_STEP, IDC_DEPTH, IDC_STARTS}, true);
    };
    switch (now) {
    case 3:
    case 4:
    case 10:
    case 7:
        chipBreaking();
        // These cycles work outside or inside only, so a face side left from another type falls
        // back to 0.
        ShowControls(this, {IDC_SIDE_2, IDC_SIDE_3}, false);
        if (side == 2 || side == 3)
            side = 0;
        break;
    case 5:
    case 9:
        // The opening (no former type) keeps the number of starts that the record holds.
        if (!IsThread(before) && before != -1)
            NB_FILETS.SetValue(1);
        // The field for a corner angle has no meaning when the pictures show thread strategies.
        ShowControls(this, {IDC_LBL_MAX_ANGLE, IDC_MAX_ANGLE}, false);
        if (now == 9) {
            // The check precedes the filling, because FillSpecialThreadCombo selects this index.
            if (mode_picture < 0 || mode_picture > 5)
                mode_picture = 0;
            FillSpecialThreadCombo();
            ShowControl(this, IDC_PROFILE, true);
            SetDlgItemText(IDC_LBL_PICTURES, "Strategie");
            ShowControls(this, {IDC_DEPTH_FROM_PITCH, IDC_DEPTH}, false);
        } else {
            // This list is shorter than that of type 9: arriving with strategy 4 gives 0, while 2
            // is kept.
            if (mode_picture < 0 || mode_picture > 3)
                mode_picture = 0;
            FillThreadCombo();
            ShowControl(this, IDC_PROFILE, false);
            SetDlgItemText(IDC_DEPTH_FROM_PITCH, "Profondeur filets");
            ShowControls(this, {IDC_DEPTH_FROM_PITCH, IDC_DEPTH}, true);
        }
        ShowControls(this, {IDC_SIDE_2, IDC_SIDE_3}, true);
        ShowControl(this, IDC_CHIP_BREAK, false);
        SetDlgItemText(IDC_THREAD_GROUP, "R\xE9glages des informations de filetage");
        SetDlgItemText(IDC_LBL_STARTS, "Nombre de filets");
        ShowControls(this, {IDC_THREAD_GROUP, IDC_PITCH_FROM_DEPTH, IDC_VARIABLE, IDC_LBL_STARTS, IDC_LBL_THREAD_ANGLE,
                     IDC_STEP, IDC_STEP2, IDC_STARTS, IDC_THREAD_ANGLE},
              true);
        // Threads have no cut in both directions, so the button disappears and a stored 2 becomes
        // 0.
        ShowControl(this, IDC_DIR_2, false);
        if (direction == 2)
            direction = 0;
        EnableControls(this, {IDC_VARIABLE, IDC_LBL_THREAD_ANGLE, IDC_PITCH_FROM_DEPTH, IDC_DEPTH_FROM_PITCH, IDC_LBL_STARTS,
                     IDC_STEP, IDC_STEP2, IDC_DEPTH, IDC_STARTS, IDC_THREAD_ANGLE},
              true);
        break;
    case 8:
        chipBreaking();
        ShowControls(this, {IDC_SIDE_2, IDC_SIDE_3}, true);
        // This cycle works on the face sides only, so side 0 or 1 becomes 2; UpdateControls
        // disables the first two buttons to match.
        if (side != 2 && side != 3)
            side = 2;
        if (direction == 2)
            direction = 0;
        break;
    case 12:
        ShowControls(this, {IDC_SIDE_2, IDC_SIDE_3, IDC_LOCK, IDC_OFFSET_Z}, false);
        ShowControl(this, IDC_CONTACT, true);
        SetDlgItemText(IDC_LBL_OFFSET_X, "Valeur Chanfrein/Rayon");
        SetDlgItemText(IDC_LBL_OFFSET_Z, "Position Pt Contact");
        // Just a missing contact position gets this default; one entered earlier, text or formula,
        // is kept.
        if (contact_position.text.IsEmpty())
            contact_position.text = "Milieu";
        break;
    default:   // 0, 1, 2, 6, 11
        ShowControls(this, {IDC_SIDE_2, IDC_SIDE_3}, true);
        chipBreaking();
        break;
    }
    // 5.
    Invalidate();
    // Writes the members adapted above to the controls. It has to come before SyncStrategiesPage,
    // which reads the controls back and would otherwise restore the old side, direction or
    // picture.
    UpdateControls();
    SyncStrategiesPage();
}

// ---------------------------------------------------------------------------------------------
// The arrangement

void CCycles_tournage::UpdateControls()
{
    // Arranges everything that follows from the current values: list contents, icons, captions,
    // enabled state and forced values. It works from the members and writes them to the controls
    // at the end, so an edit handler must read the controls first, as OnControlChanged does, or
    // the user's input is lost. It may run any number of times.
    if (!m_hWnd || !m_pWnd || cycle_type < 0)
        return;
    // 1.
    if (page_kind == 4)
        cycle_type = 7;
    const int type = cycle_type;
    CTool* tool = DefinitionTool();
    // 2.
    {
        // The third entry exists for types 3, 7 and 10 only. Emptying the list loses its
        // selection, which the UpdateData near the end restores.
        std::vector<CString> items = {S(30915, "Sans Correcteur"), S(30916, "Corr+Parcours centre outil")};
        if (type == 3 || type == 7 || type == 10)
            items.push_back(S(30917, "Corr+Parcours pi\xC3\xA8" "ce optimis\xC3\xA9"));
        if (CComboBox* c = PageCombo(this, IDC_CORRECTOR)) {
            c->ResetContent();
            for (const CString& i : items)
                c->AddString(i);
        }
        // Done after the list is shortened: a stored 2 would point past the two remaining entries,
        // so it becomes 1.
        if (CORRECTOR > 1 && !(type == 3 || type == 7 || type == 10))
            CORRECTOR = 1;
        if (IsGroovingTool(tool)) {
            std::vector<CString> edges = {S(299, "Correcteur 1 actif"), S(300, "Correcteur 2 actif")};
            // Using both edges at once is offered for types 6 and 10 only.
            if (type == 6 || type == 10)
                edges.push_back(S(301, "Utilise les 2 correcteurs"));
            if (CComboBox* c = PageCombo(this, IDC_CUTTING_EDGE)) {
                c->ResetContent();
                for (const CString& e : edges)
                    c->AddString(e);
            }
        }
    }
    // 3.
    SetDlgItemText(IDC_LBL_SWEEP_ANGLE, "Angle de balayage");
    {
        // On a mirrored lathe the first two direction icons trade places for type 7 and for the
        // face sides. The pictures alone change; the stored direction keeps its meaning.
        const bool swap = Tool_IsMirroredLathe();
        UINT icons[3];
        const bool face = side == 2 || side == 3;
        // The order of the tests matters: type 7 has its icons whatever the side, type 6 has one
        // set for the face and one for the other sides, and the rest depend on the side.
        if (type == 7)
            icons[0] = 514, icons[1] = 515, icons[2] = 516;
        else if (type == 6 && face)
            icons[0] = 521, icons[1] = 522, icons[2] = 523;
        else if (type == 6)
            icons[0] = 518, icons[1] = 519, icons[2] = 520;
        else if (face)
            icons[0] = 514, icons[1] = 515, icons[2] = 516;
        else
            icons[0] = 458, icons[1] = 460, icons[2] = 517;
        const bool exchange = swap && (type == 7 || face);
        SetButtonIcon(this, IDC_DIR_0, exchange ? icons[1] : icons[0]);
        SetButtonIcon(this, IDC_DIR_1, exchange ? icons[0] : icons[1]);
        SetButtonIcon(this, IDC_DIR_2, icons[2]);
    }
    // 4.
    EnableControl(this, IDC_LBL_OFFSET_X, true);
    // Set again on each run, because the thread cycles shorten this caption further down.
    SetDlgItemText(IDC_LBL_OFFSET_Z, type == 12 ? "Position Pt Contact" : "Sur-\xE9paisseur Z");
    // 5.
    auto lockRule = [this]() {
        // With the lock on, the X allowance follows Z and can't be typed. The copying is done in
        // OnAllowanceChanged, here just the icon and the field are set.
        SetButtonIcon(this, IDC_LOCK, OFFSET_LOCK == 1 ? IDI_LOCKED : IDI_UNLOCKED);
        EnableControl(this, IDC_OFFSET_X, OFFSET_LOCK != 1);
    };
    auto angleRule = [this]() {
        // Mode 0 goes round the corners and needs no number, mode 1 takes an angle limit, and the
        // others take a size.
        EnableControl(this, IDC_MAX_ANGLE, mode_picture != 0);
        SetDlgItemText(IDC_LBL_MAX_ANGLE, mode_picture == 1 ? "Angle\nMax" : "Valeur");
    };
    auto sides = [this]() {
        // Restores the captions that type 7 replaces with the tool's position.
        SetDlgItemText(IDC_SIDE_0, "Exterieur");
        SetDlgItemText(IDC_SIDE_1, "Interieur");
    };
    switch (type) {
    case 12:
        EnableControls(this, {IDC_PASS_COUNT, IDC_PASS_DEPTH, IDC_START_EXT_TYPE, IDC_END_EXT_TYPE, IDC_SWEEP_ANGLE}, false);
        // The extension lists are disabled for this type, so the values are cleared too and
        // nothing chosen earlier stays in effect unseen.
        start_ext_type = end_ext_type = 0;
        SetDlgItemText(IDC_LBL_OFFSET_X, "Valeur Chanfrein/Rayon");
        SetDlgItemText(IDC_LBL_OFFSET_Z, "Position Pt Contact");
        break;
    case 8:
        CORRECTOR = 0;
        EnableControls(this, {IDC_PASS_COUNT, IDC_PASS_DEPTH, IDC_DIR_0, IDC_DIR_1, IDC_PICTURES, IDC_SWEEP_ANGLE, IDC_BACK_ANGLE,
                     IDC_BACK_ANGLE_TYPE, IDC_OFFSET_Z, IDC_START_EXT_TYPE, IDC_END_EXT_TYPE, IDC_LOCK},
              true);
        EnableControls(this, {IDC_SIDE_0, IDC_SIDE_1, IDC_DIR_2}, false);
        angleRule();
        lockRule();
        break;
    case 0:
    case 1:
    case 2:
    case 11:
        sides();
        EnableControls(this, {IDC_SIDE_0, IDC_SIDE_1, IDC_PASS_COUNT, IDC_PASS_DEPTH, IDC_DIR_0, IDC_DIR_1, IDC_PICTURES,
                     IDC_BACK_ANGLE, IDC_BACK_ANGLE_TYPE, IDC_OFFSET_Z, IDC_START_EXT_TYPE, IDC_END_EXT_TYPE, IDC_LOCK},
              true);
        EnableControl(this, IDC_CORRECTOR, false);
        // These cycles run without a corrector; the list is locked and the stored choice cleared
        // with it.
        CORRECTOR = 0;
        // Of this group, type 1 alone may cut in both directions.
        if (type == 1) {
            EnableControl(this, IDC_DIR_2, true);
        } else {
            EnableControl(this, IDC_DIR_2, false);
            if (direction == 2)
                direction = 0;
            CheckDlgButton(IDC_DIR_2, BST_UNCHECKED);
        }
        // Type 1 is the one of the four that takes no sweep angle.
        EnableControl(this, IDC_SWEEP_ANGLE, type != 1);
        angleRule();
        lockRule();
        break;
    case 6:
        sides();
        EnableControls(this, {IDC_CORRECTOR, IDC_LOCK, IDC_SIDE_0, IDC_SIDE_1, IDC_PASS_COUNT, IDC_PASS_DEPTH, IDC_SWEEP_ANGLE,
                     IDC_DIR_0, IDC_DIR_1, IDC_DIR_2, IDC_BACK_ANGLE_TYPE, IDC_OFFSET_Z, IDC_START_EXT_TYPE,
                     IDC_END_EXT_TYPE},
              true);
        EnableControls(this, {IDC_PICTURES, IDC_BACK_ANGLE}, false);
        // Cleared here, and step 12 then locks the angle field because the type is 0.
        BACK_ANGLE_TYPE = 0;
        angleRule();
        lockRule();
        break;
    case 3:
    case 4:
    case 10:
        sides();
        EnableControls(this, {IDC_CORRECTOR, IDC_SIDE_0, IDC_SIDE_1, IDC_LOCK, IDC_PASS_COUNT, IDC_PASS_DEPTH, IDC_PICTURES,
                     IDC_BACK_ANGLE, IDC_BACK_ANGLE_TYPE, IDC_OFFSET_Z, IDC_START_EXT_TYPE, IDC_END_EXT_TYPE},
              true);
        EnableControl(this, IDC_SWEEP_ANGLE, false);
        // Type 10 runs in both directions only, so the choice is locked and the value forced to 2.
        if (type == 10) {
            EnableControls(this, {IDC_DIR_0, IDC_DIR_1}, false);
            EnableControl(this, IDC_DIR_2, true);
            direction = 2;
        } else {
            EnableControls(this, {IDC_DIR_0, IDC_DIR_1, IDC_DIR_2}, true);
        }
        angleRule();
        lockRule();
        break;
    case 7:
        EnableControl(this, IDC_CORRECTOR, true);
        EnableControl(this, IDC_SIDE_0, true);
        EnableControl(this, IDC_SIDE_1, true);
        // For this type the side tells on which hand of the path the tool runs, with the same
        // values 0 and 1.
        SetDlgItemText(IDC_SIDE_0, "Outil \xE0 Gauche");
        SetDlgItemText(IDC_SIDE_1, "Outil \xE0 Droite");
        EnableControl(this, IDC_LOCK, false);
        SetButtonIcon(this, IDC_LOCK, IDI_LOCKED);
        EnableControls(this, {IDC_OFFSET_X, IDC_DIR_0, IDC_DIR_1, IDC_DIR_2, IDC_SWEEP_ANGLE, IDC_PICTURES, IDC_PASS_COUNT,
                     IDC_PASS_DEPTH, IDC_BACK_ANGLE, IDC_BACK_ANGLE_TYPE, IDC_OFFSET_Z},
              false);
        // One allowance applies to both axes here, so X copies Z while its field and the lock are
        // disabled.
        OFFSETX = OFFSETZ;
        if (direction == 2)
            direction = 0;
        BACK_ANGLE_TYPE = 0;
        angleRule();
        // On a page of kind 4 this type has no extensions either, so the lists are locked and the
        // values cleared.
        if (page_kind == 4) {
            EnableControls(this, {IDC_START_EXT_TYPE, IDC_END_EXT_TYPE}, false);
            start_ext_type = end_ext_type = 0;
        } else {
            EnableControls(this, {IDC_START_EXT_TYPE, IDC_END_EXT_TYPE}, true);
        }
        break;
    case 5:
    case 9: {
        sides();
        EnableControls(this, {IDC_CORRECTOR, IDC_SIDE_0, IDC_SIDE_1, IDC_PICTURES, IDC_PASS_COUNT}, true);
        EnableControl(this, IDC_LOCK, false);
        SetButtonIcon(this, IDC_LOCK, IDI_LOCKED);
        EnableControls(this, {IDC_LBL_OFFSET_X, IDC_OFFSET_X, IDC_START_EXT_TYPE, IDC_END_EXT_TYPE, IDC_BACK_ANGLE,
                     IDC_BACK_ANGLE_TYPE},
              false);
        OFFSETX = OFFSETZ;
        SetDlgItemText(IDC_LBL_OFFSET_Z, "Sur-\xE9paisseur");
        // The thread's run-in and run-out use type 4 with the lists locked. The distance and angle
        // fields stay open, as step 8 enables them for that type.
        start_ext_type = end_ext_type = 4;
        BACK_ANGLE_TYPE = 0;
        if (type == 5) {
            EnableControl(this, IDC_SWEEP_ANGLE, false);
            // Type 5 needs at least one pass. Type 9 has no such limit, which OnPassCountChanged
            // also respects.
            if (pass_count < 1)
                pass_count = 1;
            SetDlgItemText(IDC_LBL_PASS_DEPTH, "Prof derni\xE8re passe");
        } else {
            EnableControl(this, IDC_SWEEP_ANGLE, true);
            // The sweep angle field has another use for type 9, so its caption changes. Step 3
            // sets the normal caption on every run, which is why nothing resets it here.
            SetDlgItemText(IDC_LBL_SWEEP_ANGLE, "Largr pass/(-)HCr\xEAte");
            SetDlgItemText(IDC_LBL_PASS_DEPTH, "Prof Penetration filet");
        }
        // The number of starts may be a formula, so it is evaluated before its value is tested.
        // Anything below 1 becomes 1, and an angle between starts is asked for from two starts on.
        Evaluate_Formula(NB_FILETS);
        if (NB_FILETS.GetValue() < 1)
            NB_FILETS.SetValue(1);
        EnableControl(this, IDC_THREAD_ANGLE, NB_FILETS.GetValue() > 1);
        // A pitch that is calculated must not be typed; OnPitchFromDepth fills it.
        if (pitch_from_depth)
            EnableControl(this, IDC_STEP, false);
        EnableControl(this, IDC_STEP2, VARIABLE == 1);
        break;
    }
    default:
        break;
    }
    // 6.
    if (!IsThread(type)) {
        // The thread cycles set these captions in their own case above, so they are left out here.
        if (type == 6) {
            SetDlgItemText(IDC_LBL_PASS_DEPTH, "Prof passe lat\xE9rale");
            SetDlgItemText(IDC_LBL_SWEEP_ANGLE, "Nb etap degagmnts");
        } else {
            SetDlgItemText(IDC_LBL_PASS_DEPTH, "Profondeur passes");
        }
    }
    // 7.
    if ((type >= 0 && type <= 4) || type == 6 || type == 7 || type == 8 || type == 11) {
        // The pitch and depth fields act as chip-breaking values for these types, and are closed
        // while chip breaking is off (0).
        EnableControls(this, {IDC_STEP, IDC_DEPTH}, chip_break_type != 0);
        EnableControl(this, IDC_STARTS, true);
    }
    // 8.
    EnableControl(this, IDC_START_EXT_DISTANCE, start_ext_type != 0);
    // Type 4 needs an angle, types 6 and 7 a second distance for the second leg; the other types
    // work with the distance alone.
    EnableControl(this, IDC_START_EXT_ANGLE, start_ext_type == 4 || start_ext_type == 6 || start_ext_type == 7);
    EnableControl(this, IDC_END_EXT_DISTANCE, end_ext_type != 0);
    EnableControl(this, IDC_END_EXT_ANGLE, end_ext_type == 4 || end_ext_type == 6 || end_ext_type == 7);
    // 9.
    EnableControl(this, IDC_APPROACH_X, true);
    // A fixed position (0) takes X and Z and can be picked in the view. The other types take one
    // number at most, entered in the X field.
    EnableControls(this, {IDC_APPROACH_Z, IDC_PICK_APPROACH}, approach_type == 0);
    if (approach2_type == 1)
        EnableControls(this, {IDC_APPROACH2_X, IDC_APPROACH2_Z, IDC_PICK_APPROACH2, IDC_APPROACH2_ORDER}, true);
    else if (approach2_type >= 2 && approach2_type <= 5) {
        EnableControls(this, {IDC_APPROACH2_X, IDC_APPROACH2_ORDER}, true);
        EnableControls(this, {IDC_APPROACH2_Z, IDC_PICK_APPROACH2}, false);
    } else {
        // With "Aucun" the second point has no values and no order of movements.
        EnableControls(this, {IDC_APPROACH2_X, IDC_APPROACH2_Z, IDC_PICK_APPROACH2, IDC_APPROACH2_ORDER}, false);
    }
    // 10.
    if (retract_type == 0)
        EnableControls(this, {IDC_RETRACT_X, IDC_RETRACT_Z, IDC_PICK_RETRACT}, true);
    else if (retract_type >= 1 && retract_type <= 4) {
        EnableControl(this, IDC_RETRACT_X, true);
        EnableControls(this, {IDC_RETRACT_Z, IDC_PICK_RETRACT}, false);
    } else {
        // Type 5 of the first retract point reuses the approach coordinates, so it has none of its
        // own.
        EnableControls(this, {IDC_RETRACT_X, IDC_RETRACT_Z, IDC_PICK_RETRACT}, false);
    }
    if (retract2_type == 1)
        EnableControls(this, {IDC_RETRACT2_X, IDC_RETRACT2_Z, IDC_PICK_RETRACT2, IDC_RETRACT2_ORDER}, true);
    else if (retract2_type >= 2 && retract2_type <= 5) {
        EnableControls(this, {IDC_RETRACT2_X, IDC_RETRACT2_ORDER}, true);
        EnableControls(this, {IDC_RETRACT2_Z, IDC_PICK_RETRACT2}, false);
    } else {
        EnableControls(this, {IDC_RETRACT2_X, IDC_RETRACT2_Z, IDC_PICK_RETRACT2}, false);
        // Type 6 reuses the approach coordinates too but may still be reached in its own order,
        // while 0 means no second point at all.
        EnableControl(this, IDC_RETRACT2_ORDER, retract2_type == 6);
    }
    // 11.
    if (type == 3 || type == 4) {
        EnableControl(this, IDC_LIMITS, true);
        EnableControls(this, {IDC_LIMIT_MIN, IDC_LIMIT_MAX}, limits_on == 1);
    } else {
        EnableControls(this, {IDC_LIMITS, IDC_LIMIT_MIN, IDC_LIMIT_MAX}, false);
    }
    // 12.
    EnableControl(this, IDC_BACK_ANGLE, BACK_ANGLE_TYPE != 0);
    // 13.
    if (m_pWnd->toolTip.m_hWnd && mode_picture >= 0 && mode_picture < static_cast<int>(m_pWnd->tips.size()))
        m_pWnd->toolTip.AddTool(&m_pWnd->pictures, m_pWnd->tips[static_cast<size_t>(mode_picture)]);
    // Loading the fields sends EN_CHANGE for several of them. Without the counter those handlers
    // would read controls that are half old and half new back into the members.
    m_pWnd->busy++;
    UpdateData(FALSE);
    m_pWnd->busy--;
    // Called once the counter is down again, as all three return at once while it is raised. They
    // read the controls, so the loading above must be complete.
    OnDepthFromPitch();
    OnPassCountChanged();
    OnCorrectorChanged();
}

// ---------------------------------------------------------------------------------------------
// Small handlers

void CCycles_tournage::OnCorrectorChanged()
{
    if (!m_hWnd || !m_pWnd || m_pWnd->busy)
        return;
    UpdateData(TRUE);
    const int type = cycle_type;
    // The choice of edge makes sense when a corrector is active, the cycle is not one of the four
    // roughing types, and the tool is a grooving tool with two edges.
    EnableControl(this, IDC_CUTTING_EDGE, CORRECTOR != 0 && !(type == 0 || type == 1 || type == 2 || type == 11) &&
                                   IsGroovingTool(DefinitionTool()));
}

// The thread pictures are drawn turned to the side, so they are loaded again when it changes. The
// controls are read first, since the filling uses side and mode_picture from the members; it also
// selects the picture again, so the next read doesn't store -1.
void CCycles_tournage::OnSideChanged()
{
    if (!m_hWnd)
        return;
    if (IsThread(cycle_type)) {
        UpdateData(TRUE);
        RefillPictures();
    }
    OnControlChanged();
}

// The common answer to a changed choice: read all controls, then arrange the page by the new
// values.
void CCycles_tournage::OnControlChanged()
{
    if (!m_hWnd || !m_pWnd || m_pWnd->busy)
        return;
    UpdateData(TRUE);
    UpdateControls();
}

// Decides whether the pass depth can be entered. For type 9 a count of 1 closes it and 0 leaves it
// open; for type 5 a 0 is raised to 1, which closes it. This runs at each keystroke, so it does
// far less than UpdateControls.
void CCycles_tournage::OnPassCountChanged()
{
    if (!m_hWnd || !m_pWnd || m_pWnd->busy)
        return;
    m_pWnd->busy++;
    UpdateData(TRUE);
    if (cycle_type == 9) {
        EnableControl(this, IDC_PASS_DEPTH, pass_count != 1);
    } else if (cycle_type == 5) {
        if (pass_count < 1)
            pass_count = 1;
        EnableControl(this, IDC_PASS_DEPTH, pass_count > 1);
    }
    UpdateData(FALSE);
    m_pWnd->busy--;
}

// Keeps X equal to Z while the lock is on, at each change of either field. Writing X back sends
// EN_CHANGE again, which the raised counter stops.
void CCycles_tournage::OnAllowanceChanged()
{
    if (!m_hWnd || !m_pWnd || m_pWnd->busy)
        return;
    m_pWnd->busy++;
    UpdateData(TRUE);
    if (OFFSET_LOCK == 1)
        OFFSETX = OFFSETZ;
    UpdateData(FALSE);
    m_pWnd->busy--;
}

// A single start has no angle to a neighbour, so that field opens from two starts on.
void CCycles_tournage::OnStartsChanged()
{
    if (!m_hWnd || !m_pWnd || m_pWnd->busy)
        return;
    m_pWnd->busy++;
    UpdateData(TRUE);
    EnableControl(this, IDC_THREAD_ANGLE, NB_FILETS.GetValue() > 1);
    UpdateData(FALSE);
    m_pWnd->busy--;
}

namespace {

// The half point angle of the definition's tool, 30 degrees for a point angle of 0.
double HalfAngle(const CTool* tool)
{
    // For this tool end_length is read as the full point angle in degrees. Dividing by 360 instead
    // of 180 halves it on the way to radians: 60 gives 0.5236, which is 30 degrees. A missing tool
    // counts as angle 0 and takes the default.
    const double angle = tool ? tool->end_length.GetValue() : 0.0;
    return angle == 0.0 ? 0.5235987755982988 : angle * M_PI / 360.0;
}

} // namespace

// Derives the pitch while its option is ticked: for type 5 from the depth and the tool's point,
// for type 9 from the span of the profile. When the option is off, it just opens the pitch field
// for typing. Runs at each change of the depth too.
void CCycles_tournage::OnPitchFromDepth()
{
    if (!m_hWnd || !m_pWnd || m_pWnd->busy || !IsThread(cycle_type))
        return;
    m_pWnd->busy++;
    UpdateData(TRUE);
    if (!pitch_from_depth) {
        EnableControl(this, IDC_STEP, true);
        // The counter has to come down on this early way out as well.
        m_pWnd->busy--;
        return;
    }
    // Pitch and depth can't each be derived from the other, so switching this one on switches the
    // opposite one off and opens its field.
    depth_from_pitch = 0;
    EnableControl(this, IDC_DEPTH, true);
    EnableControl(this, IDC_STEP, false);
    if (cycle_type == 5) {
        // Width of a V groove at the given depth: a depth of 1 with a half angle of 30 degrees
        // gives 2 * 1 * 0.5774 = 1.1547.
        STEP.SetValue(2 * DEPTH.GetValue() * std::tan(HalfAngle(DefinitionTool())));
    } else if (!thread_profile || thread_profile->IsEmpty()) {
        // Without a profile there is nothing to measure, so the pitch shows 0.
        STEP.SetValue(0);
    } else {
        CVector s, e;
        if (auto* first = dynamic_cast<CGeometrie*>(thread_profile->GetHead()))
            s = Elem_StartPoint(*first);
        if (auto* last = dynamic_cast<CGeometrie*>(thread_profile->GetTail())) {
            double x, y, z;
            last->GetEndPoint(x, y, z);
            e = CVector(x, y, z);
        }
        const CVector d = e - s;
        const double squared = d.x * d.x + d.y * d.y + d.z * d.z;
        // The limit is 0.0005 squared, which compares without a root. An open profile gives the
        // straight distance from its start to its end, so ends 2 apart make a pitch of 2. If the
        // ends meet, that distance is of no use and the width of the bounding box along X is
        // taken.
        if (squared >= 2.5e-7) {
            STEP.SetValue(std::sqrt(squared));
        } else {
            CVector bmin, bmax;
            Chain_Box_New(*thread_profile, &bmin, &bmax, nullptr);
            STEP.SetValue(bmax.x - bmin.x);
        }
    }
    STEP.RoundTo(4);
    UpdateData(FALSE);
    m_pWnd->busy--;
}

// The counterpart of OnPitchFromDepth, for type 5 only. Runs at each change of the pitch, and with
// the option off it just opens the depth field.
void CCycles_tournage::OnDepthFromPitch()
{
    if (!m_hWnd || !m_pWnd || m_pWnd->busy || cycle_type != 5)
        return;
    m_pWnd->busy++;
    UpdateData(TRUE);
    if (!depth_from_pitch) {
        EnableControl(this, IDC_DEPTH, true);
        m_pWnd->busy--;
        return;
    }
    // Clears the opposite option, so the two calculations can't feed each other.
    pitch_from_depth = 0;
    EnableControl(this, IDC_STEP, true);
    EnableControl(this, IDC_DEPTH, false);
    const CTool* tool = DefinitionTool();
    const double a = HalfAngle(tool);
    // The tool's diameter value serves as the radius of the rounded tip in the formula below.
    const double r = tool ? tool->diameter.GetValue() : 0.0;
    // Height of the sharp triangle over one pitch: a pitch of 2 at 30 degrees gives 1.7321. Inside
    // threads (side 1) lose a quarter, leaving 1.2990, outside threads (side 0) an eighth, leaving
    // 1.5155; the face sides keep the full height.
    double depth = (STEP.GetValue() * 0.5) / std::tan(a);
    if (side == 1)
        depth -= depth / 4;
    else if (side == 0)
        depth -= depth / 8;
    // Takes off the part of the sharp point that a rounded tip does not reach: a radius of 0.1 at
    // 30 degrees removes 0.1 / 0.5 - 0.1 = 0.1, so the outside depth of 1.5155 becomes 1.4155.
    depth -= r / std::sin(a) - r;
    DEPTH.SetValue(depth);
    DEPTH.RoundTo(4);
    UpdateData(FALSE);
    m_pWnd->busy--;
}

void CCycles_tournage::SyncStrategiesPage()
{
    // Reads the list first so that the mode follows the choice on screen. Members that were
    // changed must be in the controls by then, or they are overwritten here.
    if (m_hWnd)
        UpdateData(TRUE);
    auto* owner = dynamic_cast<CDefUsi*>(m_hWnd ? GetTopLevelParent() : nullptr);
    if (!owner)
        owner = DefUsi_GetEdited();
    CStrategyDlg* page = owner ? owner->GetStrategyPage() : nullptr;
    // The strategies page may not have been opened yet; then nothing is passed on now.
    if (!page || !page->m_hWnd || !page->strategies)
        return;
    // Type 6 has a mode of its own, all other cycles share mode 1. The page is told at once so
    // that its controls fit.
    page->strategies->mode = cycle_type == 6 ? 4 : 1;
    page->ShowControlsForMode();
}

// ---------------------------------------------------------------------------------------------
// Picks (the definition dialog hidden, the main window works)

namespace {

// Starts a pick and fills doc and frame for the caller. On false nothing is recorded and the
// caller must stop; on true the pick has to end in FinishPick, which brings the dialog back.
bool BeginPick(CCycles_tournage* page, CUsinagesDoc*& doc, CMainFrame*& frame)
{
    TurningPickState& s = PickState();
    if (!PagePick_Begin(page, s.hiddenDialog, doc, frame))
        return false;
    s.page = page;
    s.operation = page->operation;
    return true;
}

// Ends a pick whatever its outcome, and sets the purpose back to -1 so that no later result is
// taken for this one.
void FinishPick(CMainFrame* frame, CUsinagesDoc* doc)
{
    TurningPickState& s = PickState();
    PagePick_End(s.hiddenDialog, frame, doc);
    s.purpose = -1;
}

} // namespace

void CCycles_tournage::StartPointPick(int purpose)
{
    CUsinagesDoc* doc = nullptr;
    CMainFrame* frame = nullptr;
    if (!BeginPick(this, doc, frame))
        return;
    // Approach and retract points are positions the tool moves to, so they are picked with the
    // definition's tool. The start and end points belong to the contour and get other pick flags
    // and prompts.
    const bool move = purpose == PICK_APPROACH1 || purpose == PICK_APPROACH2 || purpose == PICK_RETRACT1 ||
                      purpose == PICK_RETRACT2;
    CTool* tool = nullptr;
    WORD prompt = 10002;
    DWORD flags = 0xffff;
    if (move) {
        tool = DefinitionTool();
        // Drops the shape the tool still holds before it is handed to the pick.
        if (tool)
            Tool_Clear_Shape(*tool);
    } else {
        flags = 4;
        prompt = purpose == PICK_START ? 10000 : 10001;
    }
    // Set after BeginPick has succeeded and before the pick runs, because OnPointPicked finds out
    // from it what the point is for.
    PickState().purpose = purpose;
    PagePick_Run(doc, frame, PagePick_PointTool(doc, flags, prompt, tool), &CCycles_tournage::OnPointPicked);
}

bool CCycles_tournage::OnPointPicked(DWORD)
{
    // Everything comes from the shared state, including the page, which may have gone since the
    // pick began. FinishPick runs in every case, so the dialog returns also when no point was
    // given.
    TurningPickState& s = PickState();
    CUsinagesDoc* doc = nullptr;
    CMainFrame* frame = nullptr;
    CPick* pick = PagePick_Resume(s.hiddenDialog, doc, frame);
    if (CVector p; s.page && PagePick_Point(pick, s.operation, doc, p)) {
        switch (s.purpose) {
        case PICK_APPROACH1: s.page->SetApproachXZ(false, p); break;
        case PICK_APPROACH2: s.page->SetApproachXZ(true, p); break;
        case PICK_RETRACT1: s.page->SetRetractXZ(false, p); break;
        case PICK_RETRACT2: s.page->SetRetractXZ(true, p); break;
        case PICK_PROFILE: s.page->SetThreadProfileFromPick(pick->GetPicked()); break;
        // The contour's start and end points arrive here; SetContourPoint tells them apart by the
        // purpose.
        default: s.page->SetContourPoint(s.purpose, p); break;
        }
    }
    FinishPick(frame, doc);
    return true;
}

// Ends the same way as a point pick; the purpose PICK_PROFILE leads the result to the profile.
bool CCycles_tournage::OnProfilePicked(DWORD flags) { return OnPointPicked(flags); }

void CCycles_tournage::SetApproachXZ(bool second, const CVector& p)
{
    // Takes in what was typed before the pick, or the UpdateData(FALSE) below would replace it
    // with older member values.
    if (m_hWnd)
        UpdateData(TRUE);
    // Y is set to 0 because the point is entered as X and Z alone. The inverse then takes it to
    // the operation's coordinates: with a placement that only shifts by 50 along Z, a pick at (20,
    // 3, 55) gives X 20 and Z 5.
    const CVector q = Transform(PickState().inverse, CVector(p.x, 0, p.z));
    (second ? approach2_x : approach_x).SetValue(Round3(q.x));
    (second ? approach2_z : approach_z).SetValue(Round3(q.z));
    if (m_hWnd)
        UpdateData(FALSE);
}

// The same path as SetApproachXZ, from world to operation coordinates and rounded, with the
// retract values as the target.
void CCycles_tournage::SetRetractXZ(bool second, const CVector& p)
{
    if (m_hWnd)
        UpdateData(TRUE);
    const CVector q = Transform(PickState().inverse, CVector(p.x, 0, p.z));
    (second ? retract2_x : retract_x).SetValue(Round3(q.x));
    (second ? retract2_z : retract_z).SetValue(Round3(q.z));
    if (m_hWnd)
        UpdateData(FALSE);
}

void CCycles_tournage::SetContourPoint(int purpose, const CVector& p)
{
    if (m_hWnd)
        UpdateData(TRUE);
    TurningPickState& s = PickState();
    CUsinagesDoc* doc = Doc();
    if (operation && (purpose == PICK_START || purpose == PICK_END)) {
        const bool start = purpose == PICK_START;
        // The marker gets the world point while the member stores it in operation coordinates, so
        // the stored point stays right if the operation is placed elsewhere. Whether the point
        // lies on the profile is passed on to the marker.
        s.markers.Place(doc, start, OnProfile(operation, p), p);
        (start ? start_point : end_point) = Transform(s.inverse, p);
    }
    if (doc)
        doc->RepaintViews();
    // Also writes the members back to the controls, so no separate UpdateData is needed.
    UpdateControls();
}

void CCycles_tournage::ShowPointMarkers()
{
    TurningPickState& s = PickState();
    // Without an operation there is neither a placement nor a profile to test against.
    if (!operation)
        return;
    CUsinagesDoc* doc = Doc();
    // The largest double marks a point that was never chosen. Such a point must not be
    // transformed, so its marker is taken away instead.
    const double unset = 1.7976931348623157e308;
    for (bool first : {true, false}) {
        const CVector& stored = first ? start_point : end_point;
        if (stored.x >= unset) {
            s.markers.Unplace(doc, first);
            continue;
        }
        // The reverse of SetContourPoint: from the stored operation coordinates back to the world.
        const CVector world = Transform(s.placement, stored);
        s.markers.Place(doc, first, OnProfile(operation, world), world);
    }
}

void CCycles_tournage::HidePointMarkers(int redraw) { PickState().markers.Hide(Doc(), redraw); }

// ---------------------------------------------------------------------------------------------
// The special-thread profile

void CCycles_tournage::OnPickProfile()
{
    CUsinagesDoc* doc = nullptr;
    CMainFrame* frame = nullptr;
    if (!BeginPick(this, doc, frame))
        return;
    PickState().purpose = PICK_PROFILE;
    // Called for its effect and not for its result: it makes the prompt text known under the id
    // that the pick is given below.
    LoadStringOrRegister(10015, "S\xC3\xA9lectionnez un contour d'usinage");
    // Just the first prompt has a text; the other places are filled with PICK_NO_PROMPT.
    const WORD prompts[5] = {10015, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    PagePick_Run(doc, frame, new CPickElem(doc, 57070, 0, static_cast<UINT>(-1), prompts),
                 &CCycles_tournage::OnProfilePicked);
}

void CCycles_tournage::OnEditInSketcher()
{
    // 1.
    CWnd* dialog = GetTopLevelParent();
    if (!dialog)
        dialog = this;
    // Hidden while the sketcher runs, and shown again below before the result is looked at, so the
    // dialog returns also if the sketcher did not run.
    dialog->ShowWindow(SW_HIDE);
    // 2, 3.
    CPageSketchReply reply;
    const bool ran = RunPageSketcher(parametric_data, thread_profile, reply);
    // 4.
    dialog->ShowWindow(SW_SHOW);
    // Puts back the state of a modal dialog: the main window locked, the dialog usable.
    if (CMainFrame* frame = GetMainFrame())
        frame->EnableWindow(FALSE);
    dialog->EnableWindow(TRUE);
    if (!ran)
        return;
    // 5.
    if (reply.hasSketch)
        SetParametricData(reply.sketch.data(), static_cast<UINT>(reply.sketch.size()));
    // 6.
    if (reply.hasGeometry)
        SetThreadProfile(reply.elements);
    if (m_hWnd)
        UpdateControls();
}

// Replaces the profile with copies of the picked elements, ordered into a chain and shifted so
// that its origin is at zero. A picked point sets that origin; otherwise the start of the first
// element does. The parametric sketch is dropped at the end, since it no longer describes this
// profile.
void CCycles_tournage::SetThreadProfileFromPick(const CTypedPtrList<CPtrList, ElPick*>& picked)
{
    // 1.
    if (thread_profile)
        thread_profile->DeleteAll();
    else if (!picked.IsEmpty())
        SetThreadProfile(new CGrElemTree);
    // 2.
    if (picked.IsEmpty()) {
        // An empty pick removes the profile altogether, after its elements were deleted above. All
        // the steps below can therefore count on thread_profile being set.
        SetThreadProfile(nullptr);
        return;
    }
    // 3.
    bool haveOrigin = false;
    CVector origin(0, 0, 0);
    for (POSITION pos = picked.GetHeadPosition(); pos;) {
        ElPick* record = picked.GetNext(pos);
        CGraphicElem* elem = record ? record->GetElement() : nullptr;
        if (!elem)
            continue;
        // Points are not part of the contour. The first one gives the origin and further ones are
        // skipped: a point at (10, 0, 5) shifts the whole profile by (-10, 0, -5).
        if (elem->GetType() == 1) {
            if (!haveOrigin)
                if (auto* point = dynamic_cast<CPoint_type*>(elem)) {
                    origin = point->GetPosition();
                    haveOrigin = true;
                }
            continue;
        }
        // A copy, because the profile is reordered and moved afterwards and the drawing must stay
        // unchanged.
        thread_profile->AddTail(elem->Clone());
    }
    // 4.
    Chain_Reorder(*thread_profile);
    // 5.
    if (!haveOrigin && !thread_profile->IsEmpty())
        if (auto* first = dynamic_cast<CGeometrie*>(thread_profile->GetHead()))
            origin = Elem_StartPoint(*first);
    // 6.
    for (POSITION pos = thread_profile->GetHeadPosition(); pos;)
        if (auto* g = dynamic_cast<CGeometrie*>(thread_profile->GetNext(pos)))
            g->Translate(-origin.x, -origin.y, -origin.z);
    // 7.
    SetParametricData(nullptr, 0);
}

// ---------------------------------------------------------------------------------------------

void CCycles_tournage::RegisterHandlers(CHandlerTable& table)
{
    // The base class enters its handlers first, then the page adds its own.
    CCyclesUsi::RegisterHandlers(table);
    table.OnControl(CBN_SELCHANGE, IDC_CYCLE_TYPE, [this]() { OnCycleTypeChanged(); });
    table.OnControl(CBN_SELCHANGE, IDC_CORRECTOR, [this]() { OnCorrectorChanged(); });
    for (int id : {IDC_SIDE_0, IDC_SIDE_1, IDC_SIDE_2, IDC_SIDE_3})
        table.OnControl(BN_CLICKED, id, [this]() { OnSideChanged(); });
    for (int id : {IDC_APPROACH_TYPE, IDC_APPROACH2_TYPE, IDC_RETRACT_TYPE, IDC_RETRACT2_TYPE, IDC_START_EXT_TYPE,
                   IDC_END_EXT_TYPE, IDC_BACK_ANGLE_TYPE, IDC_CHIP_BREAK, IDC_PICTURES})
        table.OnControl(CBN_SELCHANGE, id, [this]() { OnControlChanged(); });
    for (int id : {IDC_VARIABLE, IDC_LOCK, IDC_LIMITS})
        table.OnControl(BN_CLICKED, id, [this]() { OnControlChanged(); });
    // Leaving one of these fields arranges the whole page. While typing, the lighter EN_CHANGE
    // handlers further down do the work, so that the page isn't rebuilt at each key.
    for (int id : {IDC_PASS_COUNT, IDC_STARTS, IDC_OFFSET_Z})
        table.OnControl(EN_KILLFOCUS, id, [this]() { OnControlChanged(); });
    table.OnControl(EN_KILLFOCUS, IDC_MAX_ANGLE, [this]() {
        // The value is stored and nothing else depends on it, so no arrangement follows.
        if (m_pWnd && !m_pWnd->busy)
            UpdateData(TRUE);
    });
    table.OnControl(EN_CHANGE, IDC_PASS_COUNT, [this]() { OnPassCountChanged(); });
    table.OnControl(EN_CHANGE, IDC_OFFSET_Z, [this]() { OnAllowanceChanged(); });
    table.OnControl(EN_CHANGE, IDC_OFFSET_X, [this]() { OnAllowanceChanged(); });
    table.OnControl(EN_CHANGE, IDC_STARTS, [this]() { OnStartsChanged(); });
    table.OnControl(BN_CLICKED, IDC_PITCH_FROM_DEPTH, [this]() { OnPitchFromDepth(); });
    // Depth and pitch each trigger the calculation of the other. No loop comes of it, as the
    // counter blocks the echo of a written field and at most one of the two options stays on.
    table.OnControl(EN_CHANGE, IDC_DEPTH, [this]() { OnPitchFromDepth(); });
    table.OnControl(BN_CLICKED, IDC_DEPTH_FROM_PITCH, [this]() { OnDepthFromPitch(); });
    table.OnControl(EN_CHANGE, IDC_STEP, [this]() { OnDepthFromPitch(); });
    table.OnControl(BN_CLICKED, IDC_PICK_APPROACH, [this]() { StartPointPick(PICK_APPROACH1); });
    table.OnControl(BN_CLICKED, IDC_PICK_APPROACH2, [this]() { StartPointPick(PICK_APPROACH2); });
    table.OnControl(BN_CLICKED, IDC_PICK_RETRACT, [this]() { StartPointPick(PICK_RETRACT1); });
    table.OnControl(BN_CLICKED, IDC_PICK_RETRACT2, [this]() { StartPointPick(PICK_RETRACT2); });
    table.OnControl(BN_CLICKED, IDC_PICK_START, [this]() { StartPointPick(PICK_START); });
    table.OnControl(BN_CLICKED, IDC_PICK_END, [this]() { StartPointPick(PICK_END); });
    table.OnControl(BN_CLICKED, IDC_PROFILE, [this]() { OnPickProfile(); });
    table.OnCommand(ID_EDIT_IN_SKETCHER, [this]() { OnEditInSketcher(); });
    table.OnMessage(WM_SHOWWINDOW, [this](WPARAM show, LPARAM) {
        // Values may have been changed while the page was hidden, such as the tool on another
        // page, so the arrangement is renewed when it appears.
        if (show)
            UpdateControls();
        return Default();
    });
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        // The list window still exists during WM_DESTROY, so it can be emptied here before
        // ReleaseWindowState frees the bitmaps it points to. The markers are hidden as well, since
        // they live in the shared state and would stay in the view.
        const LRESULT r = Default();
        if (m_pWnd && m_pWnd->pictures.m_hWnd)
            m_pWnd->pictures.ResetContent();
        HidePointMarkers(1);
        ReleaseWindowState();
        return r;
    });
}
