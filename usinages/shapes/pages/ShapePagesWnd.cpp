// The windows of the built-in shape pages: image engraving, parting-off, facet model, gears
// and radial rectangles, with the live previews of the gears and the radial rectangles.
#include "shapes/pages/ShapePagesWnd.h"

#include <cmath>
#include <functional>

#include "base/filesys.h"
#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "expressions/FormulaDDX.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/Attributes.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"
#include "operations/EngravingText.h"
#include "operations/GearOutline.h"
#include "shapes/ShapePages.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/DocView.h"

#include <vector>

namespace {

// Control ids used by several pages at once. Ids need to be unique only within one page: 1514 is
// the module edit on the gears page and the preview area on the image page.
enum : UINT {
    IDC_ORIGIN = 999, IDC_REF_X = 1000, IDC_REF_Y = 1001, IDC_REF_Z = 1002, IDC_REF_A = 1003, IDC_DEPTH = 1202,
    IDC_NAME = 1267, IDC_PICK_ORIGIN = 1278
};

// An id that the page doesn't have is skipped silently, so callers can pass ids without checking
// that the control was built.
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

// Null while there is no main frame; the preview functions test for it before touching the
// document.
CUsinagesDoc* Doc()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetDoc() : nullptr;
}

// Rotation about Z by the angle (degrees), then the translation.
CMatrix44 Placement(double aDeg, double x, double y, double z)
{
    CMatrix44 m;
    // The rotation comes before the translation, so the shape turns about its own origin. With X =
    // 10 and any angle, the shape's origin still lands on X = 10; the other order would swing it
    // around the document's origin.
    m.SetRotation(2, DegToRad(aDeg));
    m.AddTranslation(x, y, z);
    return m;
}

// The window is cast to an edit without a check, so the id must belong to an edit control.
void Cue(CWnd& page, UINT id, const char* text)
{
    if (CWnd* w = page.GetDlgItem(id))
        static_cast<CEdit*>(w)->SetCueBanner(text);
}

} // namespace

// ---- previews ----

void ShapePreview_Clear()
{
    CUsinagesDoc* doc = Doc();
    if (!doc)
        return;
    // Noted before the elements are deleted, because afterwards the list can no longer tell
    // whether there was something to wipe off the view.
    const bool had = doc->GetElemTree() && !doc->GetElemTree()->IsEmpty();
    doc->DeleteAllElems();
    if (had)
        if (CMainFrame* frame = GetMainFrame())
            if (CGraphic* g = frame->GetGraphic())
                g->RedrawNow();
}

// Replaces everything in the document with the placed outline and, for a real depth, its
// extrusion. The function empties the caller's list: its elements go to the document, or are
// deleted when there is no document. The caller must not use element pointers from that list
// afterwards.
void ShapePreview_Show(CGrElemTree& outline, const CMatrix44& placement, double depth)
{
    CUsinagesDoc* doc = Doc();
    if (!doc) {
        outline.DeleteAll();
        return;
    }
    // Read before the document is emptied; it decides further down whether an empty outline still
    // calls for a redraw.
    const bool wasEmpty = !doc->GetElemTree() || doc->GetElemTree()->IsEmpty();
    doc->DeleteAllElems();
    // Receives the extrusion: the outline copies and the walls between them are built from the
    // outline after it has been transformed, so they need no placement of their own.
    CGrElemTree copies, walls;
    for (POSITION pos = outline.GetHeadPosition(); pos;)
        outline.GetNext(pos)->Transform(placement);
    // A depth below 0.0005 in either direction counts as flat and gives the outline alone. A
    // negative depth extrudes too, since the test takes the absolute value.
    if (!outline.IsEmpty() && std::fabs(depth) >= 0.0005)
        Chain_Extrude_Z(&outline, depth, &copies, &walls);
    CGrElemTree shown;
    // Drains the three lists in turn. Each element leaves its list before the document receives
    // it, so no element stays in both.
    for (CGrElemTree* list : {&outline, &copies, &walls})
        while (!list->IsEmpty()) {
            CGraphicElem* e = list->RemoveHead();
            // The whole attribute set is copied first and the colour set afterwards; in the other
            // order the copy would overwrite the preview colour.
            e->GetAttributes() = doc->m_CurrentAttributes;
            e->GetAttributes().SetColor(255);
            doc->AddElem(e);
            // A second list of the same pointers, used just to tell the view what to zoom to.
            shown.AddTail(e);
        }
    CGraphic* view = GetMainFrame() ? GetMainFrame()->GetGraphic() : nullptr;
    if (!view)
        return;
    // Zooming covers the case with new elements. With nothing to show, a redraw is needed only if
    // older elements were removed above.
    if (!shown.IsEmpty())
        view->ZoomToElements(&shown);
    else if (!wasEmpty)
        view->RedrawNow();
    shown.RemoveAll();
}

// ---- "**4**" gears ----

namespace {
enum : UINT {
    IDG_TEETH = 1515, IDG_MODULE = 1514, IDG_TIP_D = 1783, IDG_ROOT_D = 1784, IDG_TIP_R = 1537, IDG_ROOT_R = 1539,
    IDG_PRESSURE = 1785, IDG_SHIFT = 1786, IDG_THICKNESS = 1204, IDG_DRAWN = 1203, IDG_PITCH = 1517,
    IDG_PITCH_D = 1516, IDG_TYPE = 1793, IDG_MODULE_GIVEN = 1789, IDG_PITCH_GIVEN = 1791, IDG_TEETH_GIVEN = 1788,
    IDG_DRAWN_GIVEN = 1792, IDG_PITCH_D_GIVEN = 1790, IDG_PRESSURE_LABEL = 1834, IDG_SHIFT_LABEL = 1835,
    IDG_TIP_LABEL = 1843, IDG_ROOT_LABEL = 1844, IDG_THICKNESS_LABEL = 1845
};

// The star in the hint matches the test in UpdatePreview: a radius text that begins with "*" asks
// for an automatic radius.
CString RadiusCue() { return LoadStringOrRegister(507, "Rayon") + "(*)"; }

// Guards the divisions and the derived diameters against a zero tooth count or module, with the
// tolerance of IsEqual instead of an exact comparison.
bool NotZero(double v) { return !IsEqual(v, 0.0); }

// The pages' own updates write into their edits, whose change notices must not start them
// again.
bool g_updating = false;
// Wraps a handler so that notices raised while it writes into the edits are dropped instead of
// starting it again. The flag is one for all pages of this file, so a wrapped handler of one page
// also holds back those of the others while it runs.
template <class F>
std::function<void()> Guarded(F f)
{
    return [f]() {
        if (g_updating)
            return;
        g_updating = true;
        f();
        g_updating = false;
    };
}
} // namespace

void CDlgPignons::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Pignons").Font("MS Sans Serif", 8).KeepHiddenPlaces();
    t.Row().Static(0xFFFF, "Nom du profil", 90).Edit(IDC_NAME, 160).Static(0xFFFF, "Type", 40)
        .Combo(IDG_TYPE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 150).Stretch();
    t.Row().Check(IDG_TEETH_GIVEN, "Nbre de dents").Edit(IDG_TEETH, 80).Check(IDG_MODULE_GIVEN, "Module")
        .Edit(IDG_MODULE, 80).Stretch();
    t.Row().Check(IDG_PITCH_GIVEN, "Pas").Edit(IDG_PITCH, 80).Check(IDG_PITCH_D_GIVEN, "D Prim")
        .Edit(IDG_PITCH_D, 80).Stretch();
    // The pressure, shift and thickness labels have ids of their own because the page hides them
    // together with their edits. Labels that no code addresses share 0xFFFF.
    t.Row().Check(IDG_DRAWN_GIVEN, "N Dnts Trac\xE9" "es").Edit(IDG_DRAWN, 80).Static(IDG_PRESSURE_LABEL, "Angle pression", 90)
        .Edit(IDG_PRESSURE, 80).Stretch();
    t.Row().Static(IDG_SHIFT_LABEL, "Deport", 90).Edit(IDG_SHIFT, 80).Static(IDG_THICKNESS_LABEL, "SurEpaisseur", 90)
        .Edit(IDG_THICKNESS, 80).Stretch();
    t.Row().Static(IDG_TIP_LABEL, "T\xEA" "te", 90).Edit(IDG_TIP_D, 80).Edit(IDG_TIP_R, 80).Stretch();
    t.Row().Static(IDG_ROOT_LABEL, "Pied", 90).Edit(IDG_ROOT_D, 80).Edit(IDG_ROOT_R, 80).Stretch();
    t.Row().Static(0xFFFF, "Profondeur", 90).Edit(IDC_DEPTH, 80).Static(0xFFFF, "Ang", 40).Edit(IDC_REF_A, 70).Stretch();
    t.BeginGroup(0xFFFF, "Position Origine");
    t.Row().Static(0xFFFF, "X", 16).Edit(IDC_REF_X, 70).Static(0xFFFF, "Y", 16).Edit(IDC_REF_Y, 70)
        .Static(0xFFFF, "Z", 16).Edit(IDC_REF_Z, 70).Button(IDC_PICK_ORIGIN, "...", BS_PUSHBUTTON | WS_TABSTOP, 28)
        .Stretch();
    t.EndGroup();
    t.Row().Static(0xFFFF, "Origine d'usinage", 110).Combo(IDC_ORIGIN, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 180)
        .Stretch();
}

void CDlgPignons::DoDataExchange(CDataExchange* pDX)
{
    CGeomPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NAME, name);
    // The list index is the gear type itself: 0 external, 1 internal, 2 roller-chain sprocket. The
    // order of the AddString calls in OnInitDialog must stay in step with the tests on type.
    DDX_CBIndex(pDX, IDG_TYPE, type);
    DDX_Check(pDX, IDG_TEETH_GIVEN, teethGiven);
    DDX_Check(pDX, IDG_MODULE_GIVEN, moduleGiven);
    DDX_Check(pDX, IDG_PITCH_GIVEN, pitchGiven);
    DDX_Check(pDX, IDG_PITCH_D_GIVEN, pitchDiameterGiven);
    DDX_Check(pDX, IDG_DRAWN_GIVEN, teethDrawnGiven);
    DDX_Formula(pDX, IDG_TEETH, teeth);
    DDX_Formula(pDX, IDG_MODULE, module);
    DDX_Formula(pDX, IDG_TIP_D, tipDiameter);
    DDX_Formula(pDX, IDG_ROOT_D, rootDiameter);
    DDX_Formula(pDX, IDG_TIP_R, tipRadius);
    DDX_Formula(pDX, IDG_ROOT_R, rootRadius);
    DDX_Formula(pDX, IDG_PRESSURE, pressureAngle);
    DDX_Formula(pDX, IDG_SHIFT, shift);
    DDX_Formula(pDX, IDG_THICKNESS, thickness);
    DDX_Formula(pDX, IDG_DRAWN, teethDrawn);
    DDX_Formula(pDX, IDG_PITCH, pitch);
    DDX_Formula(pDX, IDG_PITCH_D, pitchDiameter);
    DDX_Formula(pDX, IDC_DEPTH, d);
    DDX_Formula(pDX, IDC_REF_X, x);
    DDX_Formula(pDX, IDC_REF_Y, y);
    DDX_Formula(pDX, IDC_REF_Z, z);
    DDX_Formula(pDX, IDC_REF_A, a);
    DDX_Control(pDX, IDC_ORIGIN, originCombo);
    DDX_CBString(pDX, IDC_ORIGIN, originName);
}

BOOL CDlgPignons::OnInitDialog()
{
    const BOOL result = CGeomPage::OnInitDialog();
    // Runs after the base class call because it needs originCombo attached to its control, which
    // the exchange does.
    FillNamesList(originCombo, &originName, nullptr);
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDG_TYPE))) {
        combo->ResetContent();
        combo->AddString(LoadStringOrRegister(561, "Externe"));
        combo->AddString(LoadStringOrRegister(562, "Interne"));
        combo->AddString(LoadStringOrRegister(564, "Chaines à rouleaux"));
        // The list has just been emptied and refilled, which loses the selection, so it is set
        // again from the member.
        combo->SetCurSel(type);
    }
    Show(*this, IDG_THICKNESS, false);
    Show(*this, IDG_THICKNESS_LABEL, false);
    Cue(*this, IDG_TIP_D, "Diametre");
    Cue(*this, IDG_ROOT_D, "Diametre");
    const CString cue = RadiusCue();
    Cue(*this, IDG_TIP_R, cue.GetString());
    Cue(*this, IDG_ROOT_R, cue.GetString());
    // This method is not started through Guarded, so it sets the flag itself. Without it, filling
    // the edits would raise change notices and run UpdateDerived on a half-filled page.
    g_updating = true;
    // Must come before the tick rules below: each of them starts by reading the page back, and
    // would otherwise load the members from unfilled controls.
    UpdateData(FALSE);
    UpdateLayout();
    // Running every tick rule once brings the enabled state of the edits in line with the stored
    // flags and settles flags that contradict each other. The derived values themselves are not
    // recalculated here.
    OnTeethDrawnGiven();
    OnTeethGiven();
    OnModuleGiven();
    OnPitchGiven();
    OnPitchDiameterGiven();
    UpdatePreview();
    g_updating = false;
    return result;
}

// Arranges the fields for the current type. A sprocket uses no root diameter, pitch, pressure
// angle or shift, so these are hidden; their members keep their values and come back when the type
// changes.
void CDlgPignons::UpdateLayout()
{
    // Remembers which type the layout fits, so that UpdateDerived rebuilds it only after a change
    // of type.
    shownType = type;
    // All four are hidden first and then shown again as needed; of these, only the root diameter
    // depends on the type.
    for (UINT id : {IDG_TIP_D, IDG_TIP_R, IDG_ROOT_D, IDG_ROOT_R})
        Show(*this, id, false);
    const bool sprocket = type == 2;
    Show(*this, IDG_TIP_R, true);
    Show(*this, IDG_ROOT_D, !sprocket);
    static CString cues[2];
    cues[0] = "Diametre";
    cues[1] = RadiusCue();
    // For a sprocket this edit takes a diameter although its member is rootRadius. UpdateDerived
    // therefore halves the value before using it in the tip formula.
    Cue(*this, IDG_ROOT_R, sprocket ? cues[0].GetString() : cues[1].GetString());
    // For a sprocket the module field holds the chain pitch, and the formulas in UpdateDerived use
    // it in that sense.
    SetDlgItemText(IDG_MODULE_GIVEN, sprocket ? LoadStringOrRegister(148, "Pas de la chaine")
                                              : LoadStringOrRegister(147, "Module"));
    for (UINT id : {IDG_PITCH_GIVEN, IDG_PITCH, IDG_PRESSURE, IDG_PRESSURE_LABEL, IDG_SHIFT, IDG_SHIFT_LABEL})
        Show(*this, id, !sprocket);
    Show(*this, IDG_TIP_D, true);
    Show(*this, IDG_ROOT_R, true);
}

namespace {
// A tick changed in code: its flag, the box, and its own rule.
template <class F>
void SetTick(CDlgPignons& page, int& flag, int value, F handler)
{
    flag = value;
    // The box must show the new flag before the handler runs, because the handler begins with
    // UpdateData(TRUE) and would read the old tick back over the flag.
    page.UpdateData(FALSE);
    (page.*handler)();
}
} // namespace

// The four tick handlers keep the given values from contradicting each other: module and pitch
// express the same size, and teeth, module and pitch diameter determine one another. They call
// each other through SetTick, so a tick may travel through several handlers. A flag is only passed
// to SetTick when it holds the opposite value, so a settled combination starts no more calls.
void CDlgPignons::OnTeethGiven()
{
    UpdateData(TRUE);
    if (teethGiven) {
        Enable(*this, IDG_TEETH, true);
        // Teeth and module already fix the pitch and the pitch diameter, so both of those become
        // calculated values.
        if (moduleGiven) {
            if (pitchDiameterGiven)
                SetTick(*this, pitchDiameterGiven, 0, &CDlgPignons::OnPitchDiameterGiven);
            if (pitchGiven)
                SetTick(*this, pitchGiven, 0, &CDlgPignons::OnPitchGiven);
        } else {
            // Without the module, one of pitch and pitch diameter is enough beside the teeth. If
            // both are ticked, the pitch is kept.
            if (pitchGiven && pitchDiameterGiven)
                SetTick(*this, pitchDiameterGiven, 0, &CDlgPignons::OnPitchDiameterGiven);
            if (pitchDiameterGiven && pitchGiven)
                SetTick(*this, pitchGiven, 0, &CDlgPignons::OnPitchGiven);
            // Teeth alone do not fix the size, so the pitch is taken as the second given value.
            if (!pitchGiven && !pitchDiameterGiven)
                SetTick(*this, pitchGiven, 1, &CDlgPignons::OnPitchGiven);
        }
    } else {
        Enable(*this, IDG_TEETH, false);
        if (moduleGiven) {
            // Module and pitch cannot both be given; here the module wins.
            if (pitchGiven)
                SetTick(*this, pitchGiven, 0, &CDlgPignons::OnPitchGiven);
        } else {
            if (!pitchGiven)
                SetTick(*this, pitchGiven, 1, &CDlgPignons::OnPitchGiven);
            if (!pitchDiameterGiven)
                SetTick(*this, pitchDiameterGiven, 1, &CDlgPignons::OnPitchDiameterGiven);
        }
    }
    UpdateData(FALSE);
}

void CDlgPignons::OnModuleGiven()
{
    UpdateData(TRUE);
    if (moduleGiven) {
        Enable(*this, IDG_MODULE, true);
        // The pitch is pi times the module, so ticking the module turns the pitch into a
        // calculated value.
        if (pitchGiven)
            SetTick(*this, pitchGiven, 0, &CDlgPignons::OnPitchGiven);
        // The module needs one partner. With the teeth given, the pitch diameter is calculated;
        // without them, the pitch diameter has to be given.
        if (teethGiven) {
            if (pitchDiameterGiven)
                SetTick(*this, pitchDiameterGiven, 0, &CDlgPignons::OnPitchDiameterGiven);
        } else if (!pitchDiameterGiven) {
            SetTick(*this, pitchDiameterGiven, 1, &CDlgPignons::OnPitchDiameterGiven);
        }
    } else {
        Enable(*this, IDG_MODULE, false);
        // Example: teeth and module are ticked and the user clears the module. Neither pitch nor
        // pitch diameter is given, so the pitch gets ticked, and the page ends with teeth and
        // pitch.
        if (teethGiven) {
            if (!pitchDiameterGiven && !pitchGiven)
                SetTick(*this, pitchGiven, 1, &CDlgPignons::OnPitchGiven);
        } else {
            if (!pitchGiven)
                SetTick(*this, pitchGiven, 1, &CDlgPignons::OnPitchGiven);
            if (!pitchDiameterGiven)
                SetTick(*this, pitchDiameterGiven, 1, &CDlgPignons::OnPitchDiameterGiven);
        }
    }
    UpdateData(FALSE);
}

void CDlgPignons::OnPitchGiven()
{
    UpdateData(TRUE);
    if (pitchGiven) {
        Enable(*this, IDG_PITCH, true);
        // Example: teeth and module are ticked and the user ticks the pitch. The module is cleared
        // here, its handler finds the teeth and the pitch given and changes nothing more, and the
        // page ends with teeth and pitch.
        if (moduleGiven)
            SetTick(*this, moduleGiven, 0, &CDlgPignons::OnModuleGiven);
        if (teethGiven) {
            if (pitchDiameterGiven)
                SetTick(*this, pitchDiameterGiven, 0, &CDlgPignons::OnPitchDiameterGiven);
        } else if (!pitchDiameterGiven) {
            SetTick(*this, pitchDiameterGiven, 1, &CDlgPignons::OnPitchDiameterGiven);
        }
    } else {
        Enable(*this, IDG_PITCH, false);
        // Clearing the pitch hands the role to the module. From teeth and pitch, the page goes to
        // teeth and module.
        if (!moduleGiven)
            SetTick(*this, moduleGiven, 1, &CDlgPignons::OnModuleGiven);
    }
    UpdateData(FALSE);
}

void CDlgPignons::OnPitchDiameterGiven()
{
    UpdateData(TRUE);
    if (pitchDiameterGiven) {
        Enable(*this, IDG_PITCH_D, true);
        // With a third value ticked, the teeth give way. From teeth and module, ticking the pitch
        // diameter clears the teeth, and the count is then calculated from the other two.
        if ((pitchGiven || moduleGiven) && teethGiven)
            SetTick(*this, teethGiven, 0, &CDlgPignons::OnTeethGiven);
        else if (!teethGiven && !moduleGiven)
            SetTick(*this, moduleGiven, 1, &CDlgPignons::OnModuleGiven);
    } else {
        Enable(*this, IDG_PITCH_D, false);
        // Without the pitch diameter the tooth count must be given. From module and pitch
        // diameter, clearing the latter leads to teeth and module.
        if (!teethGiven)
            SetTick(*this, teethGiven, 1, &CDlgPignons::OnTeethGiven);
    }
    UpdateData(FALSE);
}

void CDlgPignons::OnTeethDrawnGiven()
{
    UpdateData(TRUE);
    if (teethDrawnGiven) {
        Enable(*this, IDG_DRAWN, true);
    } else {
        Enable(*this, IDG_DRAWN, false);
        // While the box is clear, the number of teeth to draw follows the full tooth count, so the
        // whole gear is drawn.
        teethDrawn = teeth;
    }
    UpdateData(FALSE);
}

// Calculates the values that are not ticked from those that are, then the tip and root diameters,
// and draws the preview. The order matters: module, pitch diameter, teeth, pitch, each step using
// the local results of the earlier ones. If the page cannot be read, nothing changes.
void CDlgPignons::UpdateDerived()
{
    if (!UpdateData(TRUE))
        return;
    // Comes after the read, since a new choice in the type list reaches the member only through
    // it.
    if (type != shownType)
        UpdateLayout();
    const bool sprocket = type == 2;
    const double pi = 3.14159265358979323846;
    double zt = teeth.GetValue(), m = module.GetValue(), D = pitchDiameter.GetValue(), p = pitch.GetValue();
    if (!moduleGiven) {
        if (!sprocket) {
            // The pitch is preferred over the pitch diameter. A pitch of 6.2832 gives module 2,
            // and so does a pitch diameter of 40 with 20 teeth. If neither case applies, the
            // module keeps its value.
            if (pitchGiven)
                m = RoundTo(p / pi, 4);
            else if (pitchDiameterGiven && teethGiven && NotZero(zt))
                m = RoundTo(D / zt, 4);
        } else if (NotZero(zt)) {
            // On a sprocket the chain pitch is the chord between neighbouring roller centres on
            // the pitch circle. For diameter 20 and 6 teeth it is 20 * sin(30°) = 10.
            m = RoundTo(D * std::sin(pi / zt), 4);
        }
        module.SetValue(m);
    }
    // The inverse of the step above: 20 teeth of module 2 give 40, and a sprocket with 6 teeth and
    // chain pitch 10 gives 10 / 0.5 = 20. A sprocket with zero teeth keeps its old diameter.
    if (!pitchDiameterGiven) {
        if (!sprocket)
            D = RoundTo(m * zt, 4);
        else if (NotZero(zt))
            D = RoundTo(m / std::sin(pi / zt), 4);
        pitchDiameter.SetValue(D);
    }
    if (!teethGiven && NotZero(m)) {
        if (!sprocket) {
            // The result need not be whole: diameter 41 with module 2 gives 20.5 teeth.
            zt = RoundTo(D / m, 4);
            teeth.SetValue(zt);
        } else if (m < D) {
            zt = RoundTo(pi / std::asin(m / D), 2);
            teeth.SetValue(zt);
        }
    }
    // Uses the module as just calculated, so the pitch stays consistent with it.
    if (!pitchGiven)
        pitch.SetValue(RoundTo(m * pi, 4));
    if (!teethDrawnGiven)
        teethDrawn = teeth;
    // With zero teeth or a zero module the old tip and root diameters stay. Otherwise they are
    // overwritten on each run, so a tip diameter typed by hand holds until the next change of
    // teeth, module, pitch, pitch diameter, type or one of their ticks.
    if (NotZero(zt) && NotZero(m)) {
        if (type == 0) {
            // Module 2 on pitch diameter 40 gives tip 44 and root 35.
            tipDiameter.SetValue(RoundTo(D + 2 * m, 4));
            rootDiameter.SetValue(RoundTo(D - 2.5 * m, 4));
        } else if (type == 1) {
            // The two allowances trade places for an internal gear: module 2 on pitch diameter 40
            // gives 45 and 36.
            tipDiameter.SetValue(RoundTo(D + 2.5 * m, 4));
            rootDiameter.SetValue(RoundTo(D - 2 * m, 4));
        } else if (zt > 0) {
            // h is the distance from the centre to the middle of the chord between two roller
            // centres, v half that chord, and u the chain pitch less half the diameter entered in
            // the root field. An arc of radius u about one roller centre meets the tooth's centre
            // line sqrt(u² - v²) beyond the chord. With 6 teeth, pitch 10, diameter 20 and a root
            // entry of 6, h = 8.66, u = 7, v = 5, and the tip diameter is about 27.12.
            const double an = pi / zt, h = std::cos(an) * D / 2, u = m - rootRadius.GetValue() / 2, v = m / 2;
            // Without a positive difference the arc does not rise above the chord, and the tip
            // diameter keeps its value. Pitch 10 with a root entry of 10 gives u = v = 5, for
            // example.
            if (u * u - v * v > 0)
                tipDiameter.SetValue(RoundTo(2 * (h + std::sqrt(u * u - v * v)), 4));
        }
    }
    // The results must be in the edits before UpdatePreview, which reads the page again and would
    // otherwise bring back the old values.
    UpdateData(FALSE);
    UpdatePreview();
}

void CDlgPignons::UpdatePreview()
{
    // Without a window the members are used as they stand. With one, unreadable input leaves the
    // last preview on screen.
    if (GetSafeHwnd() && !UpdateData(TRUE))
        return;
    // More teeth than the gear has cannot be drawn: 25 of 20 becomes 20, both in the member and in
    // the field.
    if (!teethDrawnGiven || teethDrawn.GetValue() > teeth.GetValue()) {
        teethDrawn = teeth;
        if (GetSafeHwnd())
            UpdateData(FALSE);
    }
    // The flags come from the text, not from the number: a leading "*" leaves the radius to the
    // outline builder.
    const bool autoTip = tipRadius.GetText().Left(1) == "*";
    const bool autoRoot = rootRadius.GetText().Left(1) == "*";
    CGrElemTree outline;
    // The sprocket has a builder of its own, which takes neither root diameter, pressure angle nor
    // shift. Its rootRadius argument carries the diameter typed in the root field.
    if (type < 2)
        Gear_Build_Profile(teeth.GetValue(), teethDrawn.GetValue(), static_cast<BYTE>(type), module.GetValue(),
                           tipDiameter.GetValue(), rootDiameter.GetValue(), DegToRad(pressureAngle.GetValue()),
                           shift.GetValue(), thickness.GetValue(), tipRadius.GetValue(), rootRadius.GetValue(),
                           autoTip, autoRoot, &outline);
    else
        Gear_Build_Profile_Alt(teeth.GetValue(), teethDrawn.GetValue(), static_cast<BYTE>(type), module.GetValue(),
                               tipDiameter.GetValue(), rootRadius.GetValue(), thickness.GetValue(),
                               tipRadius.GetValue(), autoTip, &outline);
    ShapePreview_Show(outline, Placement(a.GetValue(), x.GetValue(), y.GetValue(), z.GetValue()), d.GetValue());
}

BOOL CDlgPignons::OnApply()
{
    UpdateData(TRUE);
    // A roller-chain sprocket has no pressure angle: the page hides the field and leaves it empty.
    const double alpha = pressureAngle.GetValue();
    // Accepts angles above 0 and up to 45 degrees inclusive. Written as a negated range, the test
    // also rejects a value that is not a number.
    if (type != 2 && !(alpha > 0.0 && alpha <= 45.0)) {
        if (CWnd* w = GetDlgItem(IDG_PRESSURE)) {
            // The page may be behind another one when the sheet is applied, so it is brought
            // forward before its edit gets the focus.
            if (GetSheet())
                GetSheet()->SetActivePage(this);
            w->SetFocus();
        }
        // FALSE tells the property sheet that the page refused, so the sheet stays open.
        return FALSE;
    }
    return CGeomPage::OnApply();
}

void CDlgPignons::OnPointPicked(BOOL picked, double px, double py, double pz)
{
    if (picked) {
        x.SetValue(px);
        y.SetValue(py);
        z.SetValue(pz);
        // The picked point must be written to the edits first, because UpdatePreview reads them
        // back and would otherwise replace it with the old position.
        if (GetSafeHwnd())
            UpdateData(FALSE);
    }
    // Also runs after a pick that gave no point; the position is then unchanged.
    UpdatePreview();
}

void CDlgPignons::RegisterHandlers(CHandlerTable& table)
{
    CGeomPage::RegisterHandlers(table);
    // The tick rule runs before the calculation, which relies on the flags to know which values to
    // derive. Both run under one guard, so their writes start nothing else.
    table.OnCommand(IDG_TEETH_GIVEN, Guarded([this]() { OnTeethGiven(); UpdateDerived(); }));
    table.OnCommand(IDG_MODULE_GIVEN, Guarded([this]() { OnModuleGiven(); UpdateDerived(); }));
    table.OnCommand(IDG_PITCH_GIVEN, Guarded([this]() { OnPitchGiven(); UpdateDerived(); }));
    table.OnCommand(IDG_PITCH_D_GIVEN, Guarded([this]() { OnPitchDiameterGiven(); UpdateDerived(); }));
    // The number of teeth drawn affects no other size, so the preview alone is renewed.
    table.OnCommand(IDG_DRAWN_GIVEN, Guarded([this]() { OnTeethDrawnGiven(); UpdatePreview(); }));
    table.OnControl(CBN_SELCHANGE, IDG_TYPE, Guarded([this]() { UpdateDerived(); }));
    for (UINT id : {IDG_TEETH, IDG_MODULE, IDG_PITCH_D, IDG_PITCH})
        table.OnControl(EN_CHANGE, id, Guarded([this]() { UpdateDerived(); }));
    // The ids come from two different enums, and a braced list in a range-for needs a single
    // element type, hence the casts.
    for (UINT id : {UINT(IDG_TIP_D), UINT(IDG_ROOT_D), UINT(IDG_TIP_R), UINT(IDG_ROOT_R), UINT(IDG_PRESSURE), UINT(IDG_SHIFT), UINT(IDG_DRAWN), UINT(IDC_DEPTH),
                    UINT(IDC_REF_X), UINT(IDC_REF_Y), UINT(IDC_REF_Z), UINT(IDC_REF_A)})
        table.OnControl(EN_CHANGE, id, Guarded([this]() { UpdatePreview(); }));
    table.OnCommand(IDC_PICK_ORIGIN, [this]() {
        // Brings the members up to date before the pick. OnPointPicked later writes all of them
        // back, and stale ones would replace what the user has typed.
        UpdateData(TRUE);
        StartPointPick(1, 0xceff, 10002);
    });
}

// ---- "**5**" radial rectangles ----

namespace {
enum : UINT {
    IDR_LENGTH = 1838, IDR_WIDTH = 1837, IDR_DEPTH = 1839, IDR_RADIUS = 1519, IDR_TILT = 1518, IDR_ZPOS = 1840,
    IDR_DIAMETER = 1841, IDR_XYZC = 1836, IDR_XCZ = 1817
};
} // namespace

void CDlgRectangRadial::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Rectangle radial").Font("MS Sans Serif", 8).KeepHiddenPlaces();
    t.Row().Static(0xFFFF, "Nom du profil", 110).Edit(IDC_NAME, 180).Stretch();
    t.Row().Static(0xFFFF, "A. Largeur", 110).Edit(IDR_WIDTH, 80).Static(0xFFFF, "B. Longueur", 110)
        .Edit(IDR_LENGTH, 80).Stretch();
    t.Row().Static(0xFFFF, "P. Profondeur", 110).Edit(IDR_DEPTH, 80).Static(0xFFFF, "Rayons de coins", 110)
        .Edit(IDR_RADIUS, 80).Stretch();
    t.Row().Static(0xFFFF, "Angle inclinaison", 110).Edit(IDR_TILT, 80).Static(0xFFFF, "D. Pos Z", 110)
        .Edit(IDR_ZPOS, 80).Stretch();
    t.Row().Static(0xFFFF, "Diametre cylindre", 110).Edit(IDR_DIAMETER, 80).Stretch();
    t.Row().Radio(IDR_XYZC, "XYZC", true).Radio(IDR_XCZ, "XCZ", false).Stretch();
    t.Row().Static(0xFFFF, "Origine d'usinage", 110).Combo(IDC_ORIGIN, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 180)
        .Edit(IDC_REF_A, 40, ES_AUTOHSCROLL).Stretch();
}

void CDlgRectangRadial::DoDataExchange(CDataExchange* pDX)
{
    CGeomPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NAME, name);
    DDX_Formula(pDX, IDR_LENGTH, length);
    DDX_Formula(pDX, IDR_WIDTH, width);
    DDX_Formula(pDX, IDR_DEPTH, depth);
    DDX_Formula(pDX, IDR_RADIUS, radius);
    DDX_Formula(pDX, IDR_TILT, tilt);
    DDX_Formula(pDX, IDR_ZPOS, zPos);
    DDX_Formula(pDX, IDR_DIAMETER, diameter);
    DDX_Formula(pDX, IDC_REF_A, a);
    DDX_Control(pDX, IDC_ORIGIN, originCombo);
    DDX_CBString(pDX, IDC_ORIGIN, originName);
    // Gives the position in the radio group: 0 for XYZC, 1 for XCZ. This requires the XYZC button
    // to start the group, as the template sets it.
    DDX_Radio(pDX, IDR_XYZC, mode);
}

BOOL CDlgRectangRadial::OnInitDialog()
{
    const BOOL result = CGeomPage::OnInitDialog();
    // The angle has no visible field on this page, yet it stays in the exchange and in the
    // placement, so its stored value goes through unchanged.
    Show(*this, IDC_REF_A, false);
    g_updating = true;
    // The list is filled before the write below, so that the stored origin name can be found and
    // selected.
    FillNamesList(originCombo, &originName, nullptr);
    UpdateData(FALSE);
    g_updating = false;
    return result;
}

void CDlgRectangRadial::UpdatePreview()
{
    if (GetSafeHwnd() && !UpdateData(TRUE))
        return;
    CGrElemTree outline;
    Build_Radial_Rectangle(width.GetValue(), length.GetValue(), depth.GetValue(), radius.GetValue(), tilt.GetValue(),
                           zPos.GetValue(), diameter.GetValue(), 0.0, mode, &outline);
    // The position comes from the members x, y and z, for which this page's template has no edits.
    ShapePreview_Show(outline, Placement(a.GetValue(), x.GetValue(), y.GetValue(), z.GetValue()), depth.GetValue());
}

void CDlgRectangRadial::RegisterHandlers(CHandlerTable& table)
{
    CGeomPage::RegisterHandlers(table);
    // The preview is rebuilt when the user leaves a field, not at each keystroke as on the gears
    // page.
    for (UINT id : {IDR_LENGTH, IDR_WIDTH, IDR_DEPTH, IDR_RADIUS, IDR_TILT, IDR_ZPOS, IDR_DIAMETER})
        table.OnControl(EN_KILLFOCUS, id, Guarded([this]() { UpdatePreview(); }));
    for (UINT id : {IDR_XYZC, IDR_XCZ})
        table.OnCommand(id, Guarded([this]() { UpdatePreview(); }));
}

// ---- "**2**" parting-off ----

namespace {
enum : UINT {
    IDT_DIAM_START = 1521, IDT_DIAM_END = 1528, IDT_PART_DIAM = 1529, IDT_ZPOS = 1532, IDT_VAL1 = 1831,
    IDT_VAL2 = 1830, IDT_TYPE1 = 1832, IDT_TYPE2 = 1833, IDT_FULL_CYLINDER = 1568
};
} // namespace

void CDlgTurnTronconnage::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Tronconnage").Font("MS Sans Serif", 8).KeepHiddenPlaces();
    t.Row().Static(0xFFFF, "Nom du Contour", 100).Edit(IDC_NAME, 180).Stretch();
    t.Row().Static(0xFFFF, "Diam Barre", 100).Edit(IDT_DIAM_START, 80).Static(0xFFFF, "Diam Final", 80)
        .Edit(IDT_DIAM_END, 80).Stretch();
    t.Row().Static(0xFFFF, "Diam Pi\xE8" "ce", 100).Edit(IDT_PART_DIAM, 80).Static(0xFFFF, "Pos Z", 80)
        .Edit(IDT_ZPOS, 80).Stretch();
    t.Row().Static(0xFFFF, "Coin 1", 100).Combo(IDT_TYPE1, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 100)
        .Edit(IDT_VAL1, 80).Stretch();
    t.Row().Static(0xFFFF, "Coin 2", 100).Combo(IDT_TYPE2, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 100)
        .Edit(IDT_VAL2, 80).Stretch();
    t.Row().Check(IDT_FULL_CYLINDER, "Affiche le cylindre complet en 3D").Stretch();
}

void CDlgTurnTronconnage::DoDataExchange(CDataExchange* pDX)
{
    CGeomPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NAME, name);
    DDX_FormulaMsg(pDX, IDT_DIAM_START, diamDebut);
    DDX_FormulaMsg(pDX, IDT_DIAM_END, diamFin);
    DDX_FormulaMsg(pDX, IDT_ZPOS, zPos);
    DDX_FormulaMsg(pDX, IDT_PART_DIAM, partDiam);
    DDX_FormulaMsg(pDX, IDT_VAL1, val1);
    DDX_FormulaMsg(pDX, IDT_VAL2, val2);
    DDX_Check(pDX, IDT_FULL_CYLINDER, dispCyl);
    DDX_CBIndex(pDX, IDT_TYPE1, type1);
    DDX_CBIndex(pDX, IDT_TYPE2, type2);
}

BOOL CDlgTurnTronconnage::OnInitDialog()
{
    const BOOL result = CGeomPage::OnInitDialog();
    // The corner type is stored as a list index: 0 none, 1 radius, 2 chamfer. The lists must be
    // filled in this order, and before the write below, which selects by index.
    for (UINT id : {IDT_TYPE1, IDT_TYPE2})
        if (auto* combo = static_cast<CComboBox*>(GetDlgItem(id))) {
            combo->ResetContent();
            for (const char* item : {"Aucun", "rayon", "chanfrein"})
                combo->AddString(item);
        }
    // The hidden box still takes part in the exchange, so dispCyl keeps its stored value.
    Show(*this, IDT_FULL_CYLINDER, false);
    UpdateData(FALSE);
    // Has to follow the write, since it starts by reading the page back.
    ApplyCornerRules();
    return result;
}

// A corner value can be edited only when its corner has a type other than 0. A disabled value
// stays in its field and is still read.
void CDlgTurnTronconnage::ApplyCornerRules()
{
    UpdateData(TRUE);
    Enable(*this, IDT_VAL1, type1 != 0);
    Enable(*this, IDT_VAL2, type2 != 0);
}

void CDlgTurnTronconnage::RegisterHandlers(CHandlerTable& table)
{
    CGeomPage::RegisterHandlers(table);
    // Leaving one of these fields reads the whole page into the members; the corner rules
    // themselves do not depend on them.
    for (UINT id : {IDT_DIAM_START, IDT_DIAM_END, IDT_ZPOS})
        table.OnControl(EN_KILLFOCUS, id, Guarded([this]() { ApplyCornerRules(); }));
    for (UINT id : {IDT_TYPE1, IDT_TYPE2})
        table.OnControl(CBN_SELCHANGE, id, Guarded([this]() { ApplyCornerRules(); }));
}

// ---- "**3**" facet model ----

namespace {
enum : UINT { IDS_DISPLAY = 1516 };
} // namespace

void CDlgSTL::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Modele STL").Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, "Nom modele", 90).Edit(IDC_NAME, 200).Stretch();
    t.BeginGroup(0xFFFF, "Position Origine");
    t.Row().Static(0xFFFF, "X", 16).Edit(IDC_REF_X, 70).Static(0xFFFF, "Y", 16).Edit(IDC_REF_Y, 70)
        .Static(0xFFFF, "Z", 16).Edit(IDC_REF_Z, 70).Static(0xFFFF, "Ang", 30).Edit(IDC_REF_A, 60).Stretch();
    t.EndGroup();
    t.Row().Static(0xFFFF, "Origine d'usinage", 110).Combo(IDC_ORIGIN, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 180)
        .Stretch();
    t.Row().Check(IDS_DISPLAY, "Affichage facettes").Stretch();
}

void CDlgSTL::DoDataExchange(CDataExchange* pDX)
{
    CGeomPage::DoDataExchange(pDX);
    DDX_Formula(pDX, IDC_REF_A, a);
    DDX_Formula(pDX, IDC_REF_X, x);
    DDX_Formula(pDX, IDC_REF_Y, y);
    DDX_Formula(pDX, IDC_REF_Z, z);
    DDX_Text(pDX, IDC_NAME, name);
    DDX_Check(pDX, IDS_DISPLAY, displayCheck);
    DDX_Control(pDX, IDC_ORIGIN, originCombo);
    DDX_CBString(pDX, IDC_ORIGIN, originName);
}

BOOL CDlgSTL::OnInitDialog()
{
    const BOOL result = CGeomPage::OnInitDialog();
    FillNamesList(originCombo, &originName, nullptr);
    // While the page is open, display is forced to 1 and the box works on displayCheck instead.
    // The stored value is saved before it is overwritten. With display = 0, the box starts clear,
    // display becomes 1, and both Cancel and OK with an unchanged box bring back 0.
    savedDisplay = display;
    displayCheck = display;
    display = 1;
    UpdateData(FALSE);
    UpdateData(TRUE);
    return result;
}

void CDlgSTL::OnOK()
{
    // If the input cannot be read, the base class OnOK is not called, and display is still the
    // forced 1.
    if (!UpdateData(TRUE))
        return;
    CGeomPage::OnOK();
    // Assigned after the base class call, which therefore still runs with the forced value.
    display = displayCheck;
}

void CDlgSTL::OnCancel()
{
    // Restores the value saved at opening before the base class finishes the cancel.
    display = savedDisplay;
    CGeomPage::OnCancel();
}

void CDlgSTL::RegisterHandlers(CHandlerTable& table)
{
    CGeomPage::RegisterHandlers(table);
    // Keeps displayCheck in step with the box; display itself changes only on OK or Cancel.
    table.OnCommand(IDS_DISPLAY, [this]() { UpdateData(TRUE); });
}

// ---- "**1**" image engraving ----

namespace {
enum : UINT {
    IDI_SIZE = 1513, IDI_PREVIEW = 1514, IDI_LENGTH_X = 1511, IDI_LENGTH_Y = 1512, IDI_MIN_DEPTH = 1536,
    IDI_PROPORTIONAL = 1515, IDI_3D = 1516, IDI_BROWSE = 1457
};
} // namespace

void CDlgGravuresImages::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Gravures Images").Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, "Fichier Image", 90).Edit(IDC_NAME, 260).Grow()
        .Button(IDI_BROWSE, "...", BS_PUSHBUTTON | WS_TABSTOP, 28);
    t.Row().Static(IDI_SIZE, "", 200).Stretch();
    // A plain empty static that reserves room for the picture. The paint handler takes its
    // rectangle and draws there itself.
    CDlgItem preview;
    preview.className = "STATIC";
    preview.id = IDI_PREVIEW;
    preview.style = SS_LEFT;
    preview.width = 240;
    preview.height = 120;
    t.Row().Add(preview).Stretch();
    t.Row().Static(0xFFFF, "Longueur X", 90).Edit(IDI_LENGTH_X, 80).Static(0xFFFF, "Longueur Y", 90)
        .Edit(IDI_LENGTH_Y, 80).Stretch();
    t.Row().Static(0xFFFF, "Prof Maxi", 90).Edit(IDC_DEPTH, 80).Static(0xFFFF, "Prof Mini", 90)
        .Edit(IDI_MIN_DEPTH, 80).Stretch();
    t.Row().Check(IDI_PROPORTIONAL, "Conserve proportns X/Y").Check(IDI_3D, "Affichage Image 3D").Stretch();
    t.BeginGroup(0xFFFF, "Position Origine");
    t.Row().Static(0xFFFF, "X", 16).Edit(IDC_REF_X, 70).Static(0xFFFF, "Y", 16).Edit(IDC_REF_Y, 70)
        .Static(0xFFFF, "Z", 16).Edit(IDC_REF_Z, 70).Static(0xFFFF, "Ang", 30).Edit(IDC_REF_A, 60).Stretch();
    t.EndGroup();
    t.Row().Static(0xFFFF, "Origine d'usinage", 110).Combo(IDC_ORIGIN, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 180)
        .Stretch();
}

void CDlgGravuresImages::DoDataExchange(CDataExchange* pDX)
{
    CGeomPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDI_SIZE, sizeText);
    DDX_Formula(pDX, IDC_REF_A, a);
    DDX_Formula(pDX, IDC_DEPTH, d);
    DDX_Formula(pDX, IDI_MIN_DEPTH, minDepth);
    DDX_Formula(pDX, IDC_REF_X, x);
    DDX_Formula(pDX, IDC_REF_Y, y);
    DDX_Formula(pDX, IDC_REF_Z, z);
    DDX_Formula(pDX, IDI_LENGTH_X, lengthX);
    DDX_Formula(pDX, IDI_LENGTH_Y, lengthY);
    DDX_Text(pDX, IDC_NAME, name);
    DDX_Check(pDX, IDI_PROPORTIONAL, proportional);
    DDX_Check(pDX, IDI_3D, display3D);
    DDX_Control(pDX, IDC_ORIGIN, originCombo);
    DDX_CBString(pDX, IDC_ORIGIN, originName);
}

BOOL CDlgGravuresImages::OnInitDialog()
{
    const BOOL result = CGeomPage::OnInitDialog();
    FillNamesList(originCombo, &originName, nullptr);
    UpdateData(FALSE);
    UpdateData(TRUE);
    UpdateSize();
    // UpdateSize works between two exchanges: the read before it supplies the members, and this
    // write shows what it changed in them.
    UpdateData(FALSE);
    return result;
}

void CDlgGravuresImages::LoadPicture(const CString& path)
{
    // The file is read into a bitmap of its own, and the page's picture is then either replaced or
    // emptied. A failed load thus also drops the previous picture and clears the name.
    CBitmapEx read;
    read.Load(path.GetString());
    if (read.HasPixels())
        picture.CopyFrom(read);
    else
        picture.SetPixels(0, 0, {});  // no picture when the file holds none
    if (picture.HasPixels()) {
        name = path;
        // The new name must reach its edit before OnLengthX, which starts by reading the page and
        // would bring back the old name.
        if (GetSafeHwnd())
            UpdateData(FALSE);
        // Treats the new picture like a change of length X: X is kept and, with proportions
        // locked, Y is fitted to the new picture.
        OnLengthX();
    } else {
        name.Empty();
        if (GetSafeHwnd())
            UpdateData(FALSE);
        UpdateSize();
    }
}

void CDlgGravuresImages::OnBrowse()
{
    // LoadPicture writes all members back to the page, so values typed since the last read must be
    // fetched first.
    UpdateData(TRUE);
    CFileDialog dlg(TRUE, nullptr, "*.*", OFN_HIDEREADONLY | OFN_ENABLESIZING,
                    "PNG Files (*.png)|*.png|Bitmap Files (*.bmp)|*.bmp|JPEG Files (*.jpg)|*.jpg|"
                    "Tous les fichiers (*.*)|*.*||",
                    this);
    // Filter indices start at 1, so 4 preselects the entry for all files.
    dlg.m_ofn.nFilterIndex = 4;
    if (dlg.DoModal() != IDOK)
        return;
    const CString path = dlg.GetPathName();
    // For a path that does not exist, the current picture and name stay.
    if (PathFileExists(path))
        LoadPicture(path);
}

void CDlgGravuresImages::OnLengthX()
{
    if (GetSafeHwnd())
        UpdateData(TRUE);
    UpdateSize();
    if (!picture.HasPixels())
        return;
    // X leads and Y follows the pixel proportions: 800 x 600 pixels with X = 100 gives 100 * 600 /
    // 800 = 75. The width test avoids a division by zero.
    if (proportional && picture.m_Width > 0)
        lengthY.SetValue(lengthX.GetValue() * picture.m_Height / picture.m_Width);
    if (GetSafeHwnd()) {
        UpdateData(FALSE);
        // The preview's shape depends on the two lengths, so a new length needs a repaint.
        Invalidate();
    }
}

void CDlgGravuresImages::OnLengthY()
{
    if (GetSafeHwnd())
        UpdateData(TRUE);
    UpdateSize();
    if (!picture.HasPixels())
        return;
    // The mirror case, where Y leads: 800 x 600 pixels with Y = 75 gives X = 100.
    if (proportional && picture.m_Height > 0)
        lengthX.SetValue(lengthY.GetValue() * picture.m_Width / picture.m_Height);
    if (GetSafeHwnd()) {
        UpdateData(FALSE);
        Invalidate();
    }
}

void CDlgGravuresImages::OnOK()
{
    UpdateSize();
    CGeomPage::OnOK();
}

void CDlgGravuresImages::RegisterHandlers(CHandlerTable& table)
{
    CGeomPage::RegisterHandlers(table);
    table.OnCommand(IDI_BROWSE, [this]() { OnBrowse(); });
    table.OnPaint([this]() {
        // Created before the early exits: its constructor and destructor perform BeginPaint and
        // EndPaint, without which Windows would keep sending paint messages.
        CPaintDC dc(this);
        CWnd* area = GetDlgItem(IDI_PREVIEW);
        if (!area || !picture.HasPixels())
            return;
        UpdateData(TRUE);
        CRect r;
        area->GetWindowRect(&r);
        // GetWindowRect gives screen coordinates, while the paint DC draws in those of the page.
        ScreenToClient(&r);
        dc.FillSolidRect(&r, RGB(255, 255, 255));
        // The picture fitted into the area with the proportions of the two lengths, centred.
        const double lx = lengthX.GetValue(), ly = lengthY.GetValue();
        // Both lengths are divisors below. With one of them missing, the area stays white.
        if (lx <= 0 || ly <= 0)
            return;
        const int W = r.Width(), H = r.Height();
        int w = W, h = H;
        // Fits one side and corrects if the other overflows. In an area of 240 x 120, lengths 300
        // x 100 first give a width of 360, which is cut to 240 with height 80. Lengths 50 x 100
        // first give a height of 480, cut to 120 with width 60.
        if (lx > ly) {
            w = static_cast<int>(lx * H / ly);
            if (w > W) {
                w = W;
                h = static_cast<int>(ly * W / lx);
            }
        } else {
            h = static_cast<int>(ly * W / lx);
            if (h > H) {
                h = H;
                w = static_cast<int>(lx * H / ly);
            }
        }
        // Rows top first for the device bitmap.
        const int pw = picture.m_Width, ph = picture.m_Height;
        // The cast comes first so that the product is calculated in size_t and not in int, which a
        // large picture could overflow.
        std::vector<unsigned char> top(static_cast<size_t>(pw) * ph * 4);
        for (int row = 0; row < ph; ++row)
            for (int col = 0; col < pw; ++col) {
                BYTE red = 0, green = 0, blue = 0;
                // The picture counts its rows from the bottom, so the index is reversed: with 3
                // rows, the top row 0 reads picture row 2.
                picture.GetPixelRGB(col, ph - 1 - row, &red, &green, &blue);
                unsigned char* q = &top[(static_cast<size_t>(row) * pw + col) * 4];
                // A 32-bit device bitmap stores its bytes as blue, green, red and a fourth one.
                q[0] = blue, q[1] = green, q[2] = red, q[3] = 255;
            }
        CBitmap bitmap;
        if (!bitmap.CreateBitmap(pw, ph, 1, 32, top.data()))
            return;
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        CBitmap* old = memory.SelectObject(&bitmap);
        // Averages source pixels when shrinking, so fine lines of a large picture don't simply
        // drop out.
        dc.SetStretchBltMode(HALFTONE);
        // Half of the unused space goes on each side: a 240 x 80 image in a 240 x 120 area starts
        // 20 pixels down.
        dc.StretchBlt(r.left + (W - w) / 2, r.top + (H - h) / 2, w, h, &memory, 0, 0, pw, ph, SRCCOPY);
        // The bitmap must be out of the DC before it is destroyed, since GDI does not delete a
        // bitmap that is still selected.
        memory.SelectObject(old);
    });
    table.OnControl(EN_KILLFOCUS, IDI_LENGTH_X, Guarded([this]() { OnLengthX(); }));
    // Ticking the box keeps X and adjusts Y to it at once; clearing it leaves both lengths as they
    // are.
    table.OnCommand(IDI_PROPORTIONAL, Guarded([this]() { OnLengthX(); }));
    table.OnControl(EN_KILLFOCUS, IDI_LENGTH_Y, Guarded([this]() { OnLengthY(); }));
}
