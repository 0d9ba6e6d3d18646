// The default geometry page's window (template 107): depth, reference Z, name, origin and the
// machining type, the message of a plug-in that could not be used, and the two point picks.
#include "shapes/ProfilsPSheet.h"

#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "expressions/FormulaDDX.h"
#include "geometry/Vector.h"
#include "geometry/Referentiel.h"
#include "shapes/pages/ShapePagesWnd.h"

namespace {

enum : UINT {
    IDC_ORIGIN = 999, IDC_REF_X = 1000, IDC_REF_Y = 1001, IDC_REF_Z = 1002, IDC_REF_A = 1003, IDC_DEPTH = 1202,
    IDC_MESSAGE = 1244, IDC_NAME = 1267, IDC_PICK_DEPTH = 1457, IDC_MILLING = 1551, IDC_TURNING = 1552,
    IDC_SOLID = 1555, IDC_FULL_CYLINDER = 1568, IDC_PICK_Z = 1660, IDC_LABEL_X = 1704, IDC_LABEL_Y = 1705,
    IDC_LABEL_A = 1706, IDC_LABEL_DEPTH = 1707, IDC_LABEL_Z = 1708, IDC_LABEL_NAME = 1709, IDC_LABEL_ORIGIN = 1710
};

// The values handed to StartPointPick and compared with pickTarget in OnPointPicked; 0 is left
// free to mean that no pick is running.
enum { PICK_DEPTH = 1, PICK_Z = 2 };

// An id without a control on the page is passed over silently, so callers can go through a fixed
// list of ids.
void Enable(CWnd& page, UINT id, bool on)
{
    if (CWnd* w = page.GetDlgItem(id))
        w->EnableWindow(on ? TRUE : FALSE);
}

void Show(CWnd& page, UINT id, bool on)
{
    if (CWnd* w = page.GetDlgItem(id))
        w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

} // namespace

void CProfils_Page_Geom_err::BuildTemplate(CDialogTemplate& t)
{
    // The literal is split after the escape because f is a hexadecimal digit: written in one
    // piece, the escape would take it in as well.
    t.Caption("D\xE9" "finition de la forme").Font("MS Sans Serif", 8).KeepHiddenPlaces();
    t.Row().Static(IDC_LABEL_DEPTH, "Profondeur", 170).Edit(IDC_DEPTH, 90)
        .Button(IDC_PICK_DEPTH, "...", BS_PUSHBUTTON | WS_TABSTOP, 28).Stretch();
    t.Row().Static(IDC_LABEL_Z, "Position de r\xE9" "f\xE9rence Z", 170).Edit(IDC_REF_Z, 90)
        .Button(IDC_PICK_Z, "...", BS_PUSHBUTTON | WS_TABSTOP, 28).Stretch();
    t.Row().Static(IDC_LABEL_NAME, "Nom du Contour", 170).Edit(IDC_NAME, 220).Stretch();
    t.Row().Static(IDC_LABEL_ORIGIN, "Nom de l'origine d'usinage", 170)
        .Combo(IDC_ORIGIN, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 220).Stretch();
    // The flag on the first button starts the radio group. The order of the three gives machType
    // its values: 0 milling, 1 turning, 2 solid.
    t.Row().Radio(IDC_MILLING, "Profil de Fraisage", true).Radio(IDC_TURNING, "Profil de Tournage", false)
        .Radio(IDC_SOLID, "Profil 3D", false).Stretch();
    t.Row().Static(IDC_LABEL_X, "Position de r\xE9" "f\xE9rence X", 170).Edit(IDC_REF_X, 90).Stretch();
    t.Row().Static(IDC_LABEL_Y, "Position de r\xE9" "f\xE9rence Y", 170).Edit(IDC_REF_Y, 90).Stretch();
    t.Row().Static(IDC_LABEL_A, "Angle d'orientation", 170).Edit(IDC_REF_A, 90).Stretch();
    t.Row().Check(IDC_FULL_CYLINDER, "Affiche le cylindre complet en 3D").Stretch();
    t.Row().Static(IDC_MESSAGE, "", 420).Grow();
}

void CProfils_Page_Geom_err::DoDataExchange(CDataExchange* pDX)
{
    CGeomPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MESSAGE, message);
    DDX_Formula(pDX, IDC_REF_A, a);
    DDX_Formula(pDX, IDC_DEPTH, d);
    DDX_Formula(pDX, IDC_REF_X, x);
    DDX_Formula(pDX, IDC_REF_Y, y);
    DDX_Formula(pDX, IDC_REF_Z, z);
    DDX_Text(pDX, IDC_NAME, name);
    // Only the first button of the group is named; the value exchanged is the position of the
    // checked one within the group.
    DDX_Radio(pDX, IDC_MILLING, machType);
    DDX_Check(pDX, IDC_FULL_CYLINDER, dispCyl);
    DDX_Control(pDX, IDC_ORIGIN, originCombo);
    DDX_CBString(pDX, IDC_ORIGIN, originName);
}

// Fills the page from the operation being edited or, without one, from the document's current
// attributes. The sheet, the operation and the document may each be missing. The order counts:
// swept and the members reach the controls before ApplyMachType reads them back, and the origin
// name is settled before the list of names is filled.
BOOL CProfils_Page_Geom_err::OnInitDialog()
{
    const BOOL result = CGeomPage::OnInitDialog();
    // Starts as the Z axis and is turned by the reference matrix below; FillNamesList receives it
    // together with the current name.
    CVector direction(0, 0, 1);
    CProfils_PSheet* sheet = dynamic_cast<CProfils_PSheet*>(GetSheet());
    COneUsinage* op = sheet ? sheet->GetProfile() : nullptr;
    CUsinagesDoc* doc = sheet ? sheet->GetUsiPage().document : nullptr;
    swept = 0;
    CMatrix44 m;
    if (op) {
        if (op->sweptSection && !op->sweptSection->IsEmpty())
            swept = 1;
        // Only a sketched profile is placed in X, Y and angle here.
        const bool placed = op->parametricsData && op->parametricsSize > 0 && machType != 1;
        for (UINT id : {IDC_REF_X, IDC_REF_Y, IDC_REF_A, IDC_LABEL_X, IDC_LABEL_Y, IDC_LABEL_A})
            Show(*this, id, placed);
        op->attributes.GetRefMatrix(&m);
    } else {
        // Without an operation there is no sketched profile to place, so these fields are hidden.
        for (UINT id : {IDC_REF_X, IDC_REF_Y, IDC_REF_A, IDC_LABEL_X, IDC_LABEL_Y, IDC_LABEL_A})
            Show(*this, id, false);
        if (doc)
            doc->m_CurrentAttributes.GetRefMatrix(&m);
    }
    direction.TransformDir(m);
    // ApplyMachType begins with UpdateData(TRUE), so the controls must show the members' values by
    // now or they would be overwritten with old contents.
    UpdateData(FALSE);
    Enable(*this, IDC_DEPTH, swept == 0);
    Enable(*this, IDC_REF_Z, swept == 0);
    ApplyMachType();
    // An operation's own frame comes first. The document's current frame is asked for only when
    // there is no operation at all; an operation without a frame gets the document's default
    // origin name instead.
    CReferentiel* frame = op ? op->attributes.GetReferential() : doc ? doc->GetCurrentRef() : nullptr;
    if (frame)
        originName = frame->GetDefinition().m_Name;
    else if (doc)
        originName = doc->GetDefaultOriginName();
    UpdateData(FALSE);
    FillNamesList(originCombo, &originName, &direction);
    return result;
}

// Sets what can be edited from the machining type. It reads the controls first, as it also runs on
// a click, and writes them back at the end. Type 2 shows the third button and locks the other two;
// the remaining types hide it.
void CProfils_Page_Geom_err::ApplyMachType()
{
    UpdateData(TRUE);
    bool turning = false;
    if (machType == 2) {
        Show(*this, IDC_SOLID, true);
        Enable(*this, IDC_MILLING, false);
        Enable(*this, IDC_TURNING, false);
    } else {
        Show(*this, IDC_SOLID, false);
        turning = machType == 1;
    }
    // Turning disables all four. Otherwise a swept section disables only the two edit fields and
    // leaves both pick buttons enabled; without a swept section all four are enabled.
    for (UINT id : {IDC_DEPTH, IDC_REF_Z, IDC_PICK_Z, IDC_PICK_DEPTH})
        Enable(*this, id, !turning && (swept == 0 || (id != IDC_DEPTH && id != IDC_REF_Z)));
    Enable(*this, IDC_FULL_CYLINDER, turning);
    Enable(*this, IDC_ORIGIN, true);
    UpdateData(FALSE);
    Invalidate();
}

// Once the sheet has definitions, the choice between milling and turning is locked. This is
// checked on each activation because definitions can change while another page is shown. Type 2 is
// left out, since ApplyMachType has already disabled both buttons.
BOOL CProfils_Page_Geom_err::OnSetActive()
{
    if (!CGeomPage::OnSetActive())
        return FALSE;
    if (machType != 2) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(GetSheet());
        const bool free = !sheet || sheet->GetDefinitions().IsEmpty();
        Enable(*this, IDC_MILLING, free);
        Enable(*this, IDC_TURNING, free);
    }
    return TRUE;
}

void CProfils_Page_Geom_err::RegisterHandlers(CHandlerTable& table)
{
    CGeomPage::RegisterHandlers(table);
    for (UINT id : {IDC_MILLING, IDC_TURNING, IDC_SOLID})
        table.OnCommand(id, [this]() { ApplyMachType(); });
    table.OnCommand(IDC_PICK_DEPTH, [this]() {
        // Saves what has been typed into the members before the pick starts; OnPointPicked ends by
        // writing the members back to the controls, which would otherwise lose those entries.
        UpdateData(TRUE);
        StartPointPick(PICK_DEPTH, 4, 10000);
    });
    table.OnCommand(IDC_PICK_Z, [this]() {
        UpdateData(TRUE);
        StartPointPick(PICK_Z, 4, 10000);
    });
}

// Ends a pick for either button and uses only the Z of the point. The target is cleared for a
// cancelled pick too, and the controls are refreshed only if the page still has a window.
void CProfils_Page_Geom_err::OnPointPicked(BOOL picked, double, double, double pz)
{
    if (picked) {
        if (pickTarget == PICK_Z)
            z.SetValue(RoundTo(pz, 3));
        else if (pickTarget == PICK_DEPTH)
            d.SetValue(z.GetValue() - RoundTo(pz, 3));
    }
    pickTarget = 0;
    if (GetSafeHwnd())
        UpdateData(FALSE);
}
