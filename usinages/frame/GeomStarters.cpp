/*
 * Starts the geometry commands of the main frame, most of them from one table. A row describes the
 * pick tool to create and names the routine that takes the picked elements; starting a command
 * gives the tool to the document and sets that routine as the callback. Routines are found by name
 * at run time, so other modules can supply them, and a table command stays grayed until its
 * routine is there. The remaining commands open side-panel pages or dialogs, through makers
 * installed by their owners, or create a work plane. Data for a completion routine travels in the
 * pick's object pointer and argument.
 */
#include "frame/GeomStarters.h"

#include <cstring>

#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "tools/DefUsi.h"
#include "drawing/CoordBar.h"
#include "frame/GeomStarterHosts.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/UsinagesView.h"
#include "frame/UviewPageEdit.h"
#include "geometry/ActiveView.h"
#include "geometry/Referentiel.h"
#include "operations/GeomPool.h"
#include "operations/OneUsinage.h"
#include "picking/BoundingOutline.h"
#include "picking/ContourBuild.h"
#include "picking/PickElem.h"
#include "picking/PickMaterialSide.h"
#include "picking/PickPoint.h"
#include "picking/SplineConversion.h"
#include "picking/TransformDone.h"
#include "picking/MoveToOrigin.h"
#include "picking/WallCommands.h"
#include "picking/SweptFaces.h"
#include "picking/MedianProfileCommand.h"
#include "contours/ProfileNest.h"
#include "ui/CmdUI.h"
#include "ui/Menu.h"

namespace {

constexpr WORD N = PICK_NO_PROMPT;
// The largest UINT, used as the maximum count of rows that accept any number of elements.
constexpr UINT ALL = static_cast<UINT>(-1);
using F = CoordFieldSet;

// Built at the first call and kept to the end of the run, so row pointers handed out by
// GeomStarter_Find stay valid.
const std::vector<CGeomStarter>& Table()
{
    // Taking 30099 as an example: a point pick with flags 52991, from 2 to 2 points, prompts 10000
    // and 10001, completed by "SegmentDone" with the Segment fields of the bar. The last two
    // entries are the remarks, which switch on special steps in StartGeomCommand, and a value that
    // matters there with STARTER_ARGUMENT or STARTER_KIND_BYTE. Rows that share a routine, such as
    // 30099 and 30133, must name the same field set, because GeomStarters_SetRoutine looks it up
    // by routine.
    static const std::vector<CGeomStarter> rows = {
        {30102, "Dépouille", "CMainFrame::OnDrafts", false, 709, 1, 2, {10011, 10012, N, N, N}, "DraftsDone", F::None, 0, 0},
        {30151, "Gestion Attaches", "CMainFrame::OnTabs", false, 1, 1, 1, {10015, N, N, N, N}, "TabsDone", F::None, 0, 0},
        {30139, "Faces non verticales (balayage)", "CMainFrame::OnSweptFaces", false, 1, 1, 1, {10015, N, N, N, N}, "SweptFacesDone", F::None, 0, 0},
        {30141, "Ouverture Paroi", "CMainFrame::OnWallOpening", false, 2757, 1, 2, {10011, 10012, N, N, N}, "WallOpeningDone", F::None, 0, 0},
        {30100, "Construction de Contours", "CMainFrame::OnBuildContour", false, 33486, 0, ALL, {10013, N, N, N, N}, "BuildContourByPointDone", F::None, 0, 0},
        {30140, "Construction de contours ouverts", "CMainFrame::OnBuildOpenContours", false, 33486, 0, ALL, {10007, N, N, N, N}, "BuildContoursDone", F::None, STARTER_ARGUMENT, 0},
        {30144, "Construction contour 3D", "CMainFrame::OnBuild3dContour", false, 33486, 0, ALL, {10013, N, N, N, N}, "BuildContoursDone", F::None, STARTER_ARGUMENT, 1},
        {30159, "Construction profil de tournage", "CMainFrame::OnBuildTurningProfile", false, 33486, 0, ALL, {10013, N, N, N, N}, "BuildContoursDone", F::None, STARTER_ARGUMENT, 2},
        {30164, "Profil median", "CMainFrame::OnMedianProfile", false, 705, 0, ALL, {10013, N, N, N, N}, "MedianProfileDone", F::None, 0, 0},
        {30023, "Contour Sélectionné", "CMainFrame::OnMachineSelectedContour", false, 1, 1, 1, {10015, N, N, N, N}, "SelectedContourDone", F::None, STARTER_KEEP_TOOL, 0},
        {30104, "&Détruire", "CMainFrame::OnDelete", false, 59387, 0, ALL, {10007, N, N, N, N}, "DeleteElements", F::None, 0, 0},
        {30143, "Regler Attrib&uts", "CMainFrame::OnSetAttributes", false, 61435, 0, ALL, {10007, N, N, N, N}, "SetAttributesDone", F::None, 0, 0},
        {30155, "Nettoyer 2D", "CMainFrame::OnClean2d", false, 51946, 0, ALL, {10007, N, N, N, N}, "Clean2dDone", F::None, STARTER_CLEAR_UNDO, 0},
        {30154, "Nettoyer 3D", "CMainFrame::OnClean3d", false, 51946, 0, ALL, {10007, N, N, N, N}, "Clean3dDone", F::None, STARTER_CLEAR_UNDO, 0},
        {30106, "Intersection", "CMainFrame::OnIntersection", false, 51938, 2, 2, {10009, 10010, N, N, N}, "IntersectionDone", F::None, 0, 0},
        {30103, "Casser", "CMainFrame::OnBreak", true, 60394, 1, 1, {10017, N, N, N, N}, "BreakDone", F::None, STARTER_CROSSINGS, 0},
        {30108, "Régler longueur", "CMainFrame::OnSetLength", false, 51938, 1, 1, {10008, N, N, N, N}, "SetLengthDone", F::None, 0, 0},
        {30152, "Mediatrice", "CMainFrame::OnBisector", false, 71, 2, 2, {10009, 10010, N, N, N}, "BisectorDone", F::None, 0, 0},
        {30099, "Point/Point", "CMainFrame::OnSegment", true, 52991, 2, 2, {10000, 10001, N, N, N}, "SegmentDone", F::Segment, STARTER_SEGMENT_CHAIN, 0},
        {30133, "", "CMainFrame::OnConnectedSegments", true, 52991, 2, 2, {10000, 10001, N, N, N}, "SegmentDone", F::Segment, STARTER_CONNECTED, 0},
        {30128, "Chanfreins", "CMainFrame::OnChamfer", false, 49890, 1, 2, {10009, 10010, N, N, N}, "ChamfersDone", F::None, 0, 0},
        {30129, "Points", "CMainFrame::OnPoints", true, 52991, 1, 1, {10002, N, N, N, N}, "PointsDone", F::Point, 0, 0},
        {30200, "Congés", "CMainFrame::OnFillet", false, 49890, 1, 2, {10009, 10010, N, N, N}, "FilletsDone", F::None, 0, 0},
        {30115, "3 points", "CMainFrame::OnArc3Points", true, 52991, 3, 3, {10000, 10001, 10003, N, N}, "Arc3PointsDone", F::ThreePoints, STARTER_REGISTER_FIRST, 0},
        {30150, "Centre - Début - Fin", "CMainFrame::OnArcCentreStartEnd", true, 52991, 3, 3, {10004, 10000, 10001, N, N}, "ArcCentreStartEndDone", F::Centre, STARTER_REFRESH_LOCKS, 0},
        {30118, "Arc Complémentaire", "CMainFrame::OnComplementaryArc", false, 12674, 1, 1, {10006, N, N, N, N}, "ComplementaryArcDone", F::None, 0, 0},
        {30149, "3 Points", "CMainFrame::OnCircle3Points", true, 52991, 3, 3, {10000, 10001, 10003, N, N}, "Circle3PointsDone", F::ThreePoints, 0, 0},
        {30148, "Centre/Point", "CMainFrame::OnCircleCentrePoint", true, 52991, 2, 2, {10004, 10000, N, N, N}, "CircleCentrePointDone", F::Centre, STARTER_REFRESH_LOCKS, 0},
        {30114, "Spline par points", "CMainFrame::OnSplineByPoints", true, 52991, 1, ALL, {10002, N, N, N, N}, "SplineByPointsDone", F::Spline, 0, 0},
        {30909, "Rectangulaire", "CMainFrame::OnBoundingRectangle", false, 52987, 0, ALL, {10048, N, N, N, N}, "BoundingRectangleDone", F::None, 0, 0},
        {30910, "Circulaire", "CMainFrame::OnBoundingCircle", false, 52987, 0, ALL, {10048, N, N, N, N}, "BoundingCircleDone", F::None, 0, 0},
        {30127, "Création de cote", "CMainFrame::OnCreateDimension", true, 60415, 1, ALL, {10046, N, N, N, N}, "CreateDimensionDone", F::Dimension, 0, 0},
        {30156, "Edition de cotes", "CMainFrame::OnEditDimensions", false, 258, 1, ALL, {10047, N, N, N, N}, "EditDimensionDone", F::None, 0, 0},
        {30122, "Translation", "CMainFrame::OnTranslate", false, 61435, 0, ALL, {10007, N, N, N, N}, "TransformDone", F::None, STARTER_KIND_BYTE, 0},
        {30123, "Rotation", "CMainFrame::OnRotate", false, 61435, 0, ALL, {10007, N, N, N, N}, "TransformDone", F::None, STARTER_KIND_BYTE, 1},
        {30126, "Echelle", "CMainFrame::OnScale", false, 61435, 0, ALL, {10007, N, N, N, N}, "TransformDone", F::None, STARTER_KIND_BYTE, 2},
        {30125, "Symmetrie", "CMainFrame::OnSymmetry", false, 61435, 0, ALL, {10007, N, N, N, N}, "TransformDone", F::None, STARTER_KIND_BYTE, 3},
        {30124, "Répétitions", "CMainFrame::OnRepeat", false, 61435, 0, ALL, {10007, N, N, N, N}, "TransformDone", F::None, STARTER_KIND_BYTE, 4},
        {30147, "Spline -> Segments/Arcs", "CMainFrame::OnSplineToArcs", false, 522, 0, ALL, {29084, N, N, N, N}, "SplineToArcsDone", F::None, 0, 0},
        {30110, "&Infos", "CMainFrame::OnElementInfo", false, 61438, 1, 1, {10008, N, N, N, N}, "ElemInfoDone", F::None, 0, 0},
        {30111, "Mesures", "CMainFrame::OnMeasure", true, 52991, 2, 2, {10009, 10010, N, N, N}, "MeasureDone", F::Point, 0, 0},
        {29045, "Edition", "CMainFrame::OnEditRef", false, 1026, 1, 1, {10025, N, N, N, N}, "EditRefDone", F::None, 0, 0},
        {30161, "Activer", "CMainFrame::OnActivateRef", false, 1026, 1, 1, {10025, N, N, N, N}, "ActivateRefDone", F::None, 0, 0},
        {30145, "Copier/Déplacer vers l'origine", "CMainFrame::OnMoveToRef", false, 61435, 0, ALL, {10007, N, N, N, N}, "MoveToOriginDone", F::None, STARTER_KIND_BYTE, 5},
        {30162, "Affecter", "CMainFrame::OnAssignRef", false, 9, 0, ALL, {10027, N, N, N, N}, "AssignRefDone", F::None, 0, 0},
        {29041, "Sélectionner &Origine", "CMainFrame::OnPickProgramOrigin", true, 61439, 1, 1, {10002, N, N, N, N}, "PickOriginDone", F::Point, 0, 0},
    };
    return rows;
}

CUsinagesDoc* Doc()
{
    CMainFrame* f = GetMainFrame();
    return f ? f->GetDoc() : nullptr;
}

// Does nothing without a document or when its pool is not a CGeom_pool.
void ClearPoolUndo(CUsinagesDoc* doc)
{
    if (auto* pool = doc ? dynamic_cast<CGeom_pool*>(doc->GetGeomPool()) : nullptr)
        pool->ClearUndo();
}

// The edit pages of the side panel, their commands and their makers (the drawing pages
// register theirs).
struct EditPageRow {
    UINT id;
    // Null until the owner registers; the command is grayed for that long.
    EditPageMaker make = nullptr;
    EditPageTest isOwn = nullptr;
};
// The ids are fixed here. EditPages_Register fills in these rows and ignores any other id, so a
// new page command needs a row first.
EditPageRow g_EditPages[] = {{30163}, {30105}, {30160}};

// Returns the row itself and not a copy, so the registration can write through the pointer.
EditPageRow* EditPageOf(UINT id)
{
    for (EditPageRow& r : g_EditPages)
        if (r.id == id)
            return &r;
    return nullptr;
}

CGeomDialogHosts g_Hosts;
// The curve dialog of 29082: one for the whole run.
CDialog* g_MathDialog = nullptr;

}  // namespace

const std::vector<CGeomStarter>& GeomStarters() { return Table(); }

// 30712 has no row of its own and runs as 30023, so the row returned for it carries the id 30023.
// Null for an id without a row.
const CGeomStarter* GeomStarter_Find(UINT id)
{
    if (id == 30712)
        id = 30023;
    for (const CGeomStarter& r : Table())
        if (r.id == id)
            return &r;
    return nullptr;
}

// The name must match the table's text exactly, as StartGeomCommand later asks for the routine by
// that text. "SegmentDone" is registered with the Segment fields; a name found in no row gets
// None.
void GeomStarters_SetRoutine(const char* name, CommandCallback routine, RoutineKind kind)
{
    CoordFieldSet set = CoordFieldSet::None;
    for (const CGeomStarter& r : Table())
        if (std::strcmp(r.routine, name) == 0)
            set = r.fieldSet;
    FrameCommands_RegisterRoutine(routine, set, kind, name);
}

// One byte for the whole run, because its address is handed to the pick as m_Object and has to
// stay valid until the completion. The rows store 0 to 5 in it.
BYTE& TransformKind()
{
    static BYTE kind = 0;
    return kind;
}

// Gives a completion routine the object attached to the pick. When no pick is current any more,
// the object the frame kept from the cancelled one is returned instead; null without a frame.
void* CompletionObject()
{
    CMainFrame* f = GetMainFrame();
    if (!f)
        return nullptr;
    if (CPick* pick = f->GetCurrentPick())
        return pick->m_Object;
    return f->GetCancelledObject();
}

void EditPages_Register(UINT id, EditPageMaker make, EditPageTest isOwn)
{
    if (EditPageRow* r = EditPageOf(id)) {
        r->make = make;
        r->isOwn = isOwn;
    }
}

CGeomDialogHosts& GeomDialogHosts() { return g_Hosts; }

// The pointer is cleared so that a later use of 29082 makes a new dialog instead of touching the
// deleted one. Deleting null is allowed, so the dialog need not have been used.
void MathFunctionDialog_Destroy()
{
    delete g_MathDialog;
    g_MathDialog = nullptr;
}

CDialog* MathFunctionDialog() { return g_MathDialog; }

// ---------------------------------------------------------------------------------------------

void CMainFrame::StartGeomCommand(UINT id)
{
    // Everything is checked before anything changes: with an unknown id, no document or no
    // registered routine, the running tool and the menu checks stay as they are.
    const CGeomStarter* row = GeomStarter_Find(id);
    CUsinagesDoc* doc = GetDoc();
    CommandCallback routine = row ? FrameCommands_RoutineNamed(row->routine) : nullptr;
    if (!row || !doc || !routine)
        return;
    // The transform rows are told apart by this byte alone where they share "TransformDone": 30122
    // stores 0, 30125 stores 3.
    if (row->remarks & STARTER_KIND_BYTE)
        TransformKind() = static_cast<BYTE>(row->value);
    // 1. The prompts.
    WORD prompts[5];
    std::memcpy(prompts, row->prompts, sizeof prompts);
    // 3, 4. The running tool goes (its destructor clears every check); the item is checked.
    if (!(row->remarks & STARTER_KEEP_TOOL)) {
        doc->DeleteCurrentTool();
        // Has to follow the deletion, which would clear the check again. 30133 has no item in the
        // main menu, so the check goes to 30099, the command it continues. 30023 keeps the tool
        // and skips both steps.
        m_Menu.CheckMenuItem(row->remarks & STARTER_CONNECTED ? 30099 : row->id, MF_BYCOMMAND | MF_CHECKED);
    }
    // Only 30115 sets its callback before the pick exists; the other rows do so after the pick has
    // become current.
    if (row->remarks & STARTER_REGISTER_FIRST)
        SetCommandCallback(routine);
    // 5, 6.
    CPick* pick = nullptr;
    if (row->pointPick)
        pick = new CPickPoint(doc, row->flags, row->minCount, row->maxCount, nullptr, prompts);
    else
        pick = new CPickElem(doc, row->flags, row->minCount, row->maxCount, prompts);
    doc->SetCurrentTool(pick);
    if (row->remarks & STARTER_CROSSINGS)
        pick->SetFlags(POINT_OPTION_CROSSINGS_ONLY);
    // 7.
    if (row->remarks & STARTER_KIND_BYTE)
        pick->m_Object = &TransformKind();
    // The record is shared between successive segment commands, which is how a 30133 start learns
    // where the last segment ended.
    ElPick& chain = SegmentChainRecord();
    if (row->remarks & (STARTER_SEGMENT_CHAIN | STARTER_CONNECTED))
        pick->m_Object = &chain;
    // 8.
    if (!(row->remarks & STARTER_REGISTER_FIRST))
        SetCommandCallback(routine);
    // Lets one routine serve several commands: "BuildContoursDone" gets 0 from 30140, 1 from 30144
    // and 2 from 30159.
    if (row->remarks & STARTER_ARGUMENT)
        pick->m_Argument = row->value;
    if (row->remarks & (STARTER_SEGMENT_CHAIN | STARTER_CONNECTED)) {
        // The bar's typed values are taken over.
        if (m_CoordBar->m_hWnd)
            m_CoordBar->UpdateData(TRUE);
        if (row->remarks & STARTER_SEGMENT_CHAIN) {
            // A start by 30099 marks the record with kind 7. A 30133 start that still finds 7
            // there adds no first point, and the user picks both.
            chain.GetPickPoint().SetKind(7);
        } else if (chain.GetPickPoint().GetKind() == 7) {
            // The new segment starts at the end of the last one.
            ElPick* first = chain.Clone();
            // Set on the clone, so the shared record keeps its own kind.
            first->GetPickPoint().SetKind(0);
            pick->GetPicked().AddTail(first);
        }
    }
    // Used by the rows that begin with a centre, 30150 and 30148. The bar may have no current
    // command, in which case nothing is refreshed.
    if (row->remarks & STARTER_REFRESH_LOCKS)
        if (CDrawCmd* cmd = m_CoordBar->GetCurrentCommand())
            cmd->UpdateLocks();
    // Set for the two cleaning commands. The undo steps go as the command starts, not when it
    // completes, so cancelling the pick does not bring them back.
    if (row->remarks & STARTER_CLEAR_UNDO)
        ClearPoolUndo(doc);
}

// Takes over the chains and the list that holds them: both are deleted here. If the document or
// the list is missing, it returns before touching anything, and the chains remain the caller's.
void CMainFrame::BeginSidePickOfChains(CGrElemTreeList* chains, BYTE variant)
{
    static const WORD prompts[5] = {10026, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    CUsinagesDoc* doc = GetDoc();
    if (!doc || !chains)
        return;
    doc->DeleteCurrentTool();
    CProfileList work;
    for (POSITION pos = chains->GetHeadPosition(); pos;) {
        // GetNext moves pos on before the chain is deleted, so the loop never reads through a
        // deleted element.
        CGrElemTree* chain = chains->GetNext(pos);
        auto* profile = new CProfile;
        // The profile must take the elements before RemoveAll empties the chain.
        profile->Assign(*chain);
        chain->RemoveAll();
        delete chain;
        work.AddTail(profile);
    }
    CPtrList* nested = nullptr;
    Profiles_Nest(work, nested, 1);
    auto* pick = new CPickMaterialSide(doc, nested, prompts, variant);
    // The same list goes to the pick and into m_Object, where the completion routine can fetch it
    // through CompletionObject.
    pick->m_Object = nested;
    doc->SetCurrentTool(pick);
    // DeleteCurrentTool above has cleared the checks, so the item is checked anew.
    // IsTurningProfileMode reads this check, and without it the mode would seem to have ended
    // between the two picks.
    if (variant == CPickMaterialSide::VARIANT_OWN_PLANE)
        m_Menu.CheckMenuItem(30159, MF_BYCOMMAND | MF_CHECKED);
    // Only the list object is left at this point; its chains were deleted in the loop.
    delete chains;
    SetCommandCallback(FrameCommands_RoutineNamed("MaterialSideDone"));
    if (m_Graphic) {
        // Invalidate marks the whole window and UpdateWindow paints it at once instead of waiting
        // for the next paint message.
        m_Graphic->Invalidate(TRUE);
        m_Graphic->UpdateWindow();
    }
}

// Picks the side for an existing operation, which is given both to the tool and to its completion
// routine. The result is 0 on every path, so it does not tell whether a pick was started.
int CMainFrame::BeginOperationSidePick(COneUsinage* op)
{
    static const WORD prompts[5] = {10026, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    CUsinagesDoc* doc = GetDoc();
    if (!doc || !op)
        return 0;
    doc->DeleteCurrentTool();
    auto* pick = new CPickMaterialSide(doc, op, prompts, 0);
    pick->m_Object = op;
    doc->SetCurrentTool(pick);
    SetCommandCallback(FrameCommands_RoutineNamed("OperationSideDone"));
    if (m_Graphic) {
        m_Graphic->Invalidate(TRUE);
        m_Graphic->UpdateWindow();
    }
    return 0;
}

// The drawing is repainted even when there is no operation; the result is 0 in both cases.
int CMainFrame::EditOperationInSketcher(COneUsinage* op)
{
    if (op)
        op->EditInSketcher();
    if (m_Graphic) {
        m_Graphic->Invalidate(TRUE);
        m_Graphic->UpdateWindow();
    }
    return 0;
}

// Asks for exactly one point. The elements are merely passed along in m_Object for
// "InsidePointPickDone"; this function neither reads nor frees them, and without a document it
// drops out leaving them untouched.
void CMainFrame::BeginInsidePointPick(CGrElemTree* elements)
{
    static const WORD prompts[5] = {10014, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    CUsinagesDoc* doc = GetDoc();
    if (!doc)
        return;
    doc->DeleteCurrentTool();
    auto* pick = new CPickPoint(doc, 52991, 1, 1, nullptr, prompts);
    pick->m_Object = elements;
    doc->SetCurrentTool(pick);
    SetCommandCallback(FrameCommands_RoutineNamed("InsidePointPickDone"));
}

// The check on item 30159 is the only record of this mode read here. StartGeomCommand and
// BeginSidePickOfChains set it, and it goes with the tool, so code that changes this check also
// changes the mode.
bool CMainFrame::IsTurningProfileMode() const
{
    return (m_Menu.GetMenuState(30159, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// ---------------------------------------------------------------------------------------------
// Edit pages, the curve dialog, auxiliary functions, a new work plane

void CMainFrame::OnEditPageCommand(UINT id)
{
    // Unknown ids, pages without a maker and a frame without a side view are turned away before
    // the menu or the sheet changes.
    EditPageRow* row = EditPageOf(id);
    if (!row || !row->make || !m_SideView)
        return;
    m_Menu.CheckMenuItem(id, MF_BYCOMMAND | MF_CHECKED);
    CUviewPSheet& sheet = m_SideView->GetSheet();
    if (CUviewPageEdit* open = CGraphic::GetOpenEditPage()) {
        // A page of the same command stays open with what was typed into it. If no test was
        // registered, the open page is always replaced.
        if (row->isOwn && row->isOwn(open))
            return;
        // Discarded without its own OK or Cancel.
        sheet.RemovePage(open);
        // The sheet and the graphic both let go of the page before it is deleted, so neither is
        // left pointing at freed memory.
        sheet.SetActivePage(0);
        CGraphic::SetOpenEditPage(nullptr);
        delete open;
    }
    CUviewPageEdit* page = row->make();
    if (!page)
        return;
    CGraphic::SetOpenEditPage(page);
    sheet.AddPage(page);
    // Index 3 is the added page only while three other pages stand before it; changing the number
    // of fixed pages means changing this index.
    sheet.SetActivePage(3);
    // Of the three page commands, only 30160 drops the callback left by an earlier command.
    if (id == 30160)
        SetCommandCallback(nullptr);
}

void CMainFrame::OnPointsAlongCurve() { OnEditPageCommand(30163); }
void CMainFrame::OnCopyOffset() { OnEditPageCommand(30105); }
void CMainFrame::OnTexts() { OnEditPageCommand(30160); }

// The dialog is made once and reused, so it is the same object at each run. It is modal: the lines
// after DoModal wait until it closes.
void CMainFrame::OnMathFunction()
{
    CUsinagesDoc* doc = GetDoc();
    if (!g_MathDialog && g_Hosts.makeMathDialog)
        g_MathDialog = g_Hosts.makeMathDialog();
    if (!g_MathDialog || !doc)
        return;
    doc->DeleteCurrentTool();
    m_Menu.CheckMenuItem(29082, MF_BYCOMMAND | MF_CHECKED);
    g_MathDialog->DoModal();
    // Removes a tool that was started while the dialog was open; the callback is dropped as well,
    // so no later pick can reach it.
    doc->DeleteCurrentTool();
    SetCommandCallback(nullptr);
    m_Menu.CheckMenuItem(29082, MF_BYCOMMAND | MF_UNCHECKED);
}

// Both makers are required before the dialog is shown, since without the second the confirmed
// input could not become an operation.
void CMainFrame::OnAuxFunctions()
{
    CUsinagesDoc* doc = GetDoc();
    if (!doc || !g_Hosts.makeAuxDialog || !g_Hosts.makeAuxOperation)
        return;
    CDialog* dlg = g_Hosts.makeAuxDialog();
    if (!dlg)
        return;
    if (dlg->DoModal() == IDCANCEL) {
        // The dialog is deleted here on cancel, and below when no operation results. On success
        // the operation owns it, so it must not be deleted on that path.
        delete dlg;
        return;
    }
    // The group number is asked for only after the dialog has been confirmed.
    COneUsinage* op = g_Hosts.makeAuxOperation(dlg, doc->GetNewGroupNumber());
    if (!op) {
        delete dlg;
        return;
    }
    // The operation itself enters the document first; the machinings made from its definitions
    // follow.
    doc->AppendUsinage(op);
    doc->ShowInSidePanel(op);
    if (CDefUsiList* defs = op->GetDefUsiList()) {
        int number = 1;
        for (POSITION pos = defs->GetHeadPosition(); pos;) {
            CDefUsi* def = defs->GetNext(pos);
            def->tool_index = -1;
            // The number advances even when no machining is made, so it follows the definition's
            // place in the list. With three definitions of which the second yields none, the
            // machinings are numbered 1 and 3.
            if (COneUsinage* m = op->NewMachining(def, number++))
                doc->AddUsinage(m);
        }
    }
    doc->SetModifiedFlag(TRUE);
    // The toolpaths are recomputed before the views are told to update, so that they draw the new
    // state.
    doc->RecomputeToolpaths();
    doc->UpdateAllViews(nullptr);
}

// Until the pool receives it, the new plane belongs to this function, which deletes it on cancel
// and when the document has no suitable pool.
void CMainFrame::OnNewRef()
{
    CUsinagesDoc* doc = GetDoc();
    if (!doc)
        return;
    doc->DeleteCurrentTool();
    auto* plane = new CReferentiel;
    // The definition needs its way back to the plane before its dialog runs.
    plane->GetDefinition().m_Owner = plane;
    if (plane->GetDefinition().DoModal() == IDCANCEL) {
        delete plane;
        return;
    }
    CMatrix44 m;
    // The confirmed entries become a matrix, which is stored in the plane before UpdateMatrices is
    // called, and all of this precedes the first drawing.
    plane->GetDefinition().ComputeMatrix(m);
    plane->SetDefinitionMatrix(m);
    plane->UpdateMatrices();
    auto* pool = dynamic_cast<CGeom_pool*>(doc->GetGeomPool());
    if (!pool) {
        delete plane;
        return;
    }
    // Opened before the plane is added, so that undoing takes back this plane and not part of an
    // earlier change.
    pool->NewUndoStep();
    pool->AddElem(plane);
    // Draws just the new plane into the active view, if there is one, without repainting the whole
    // window.
    if (CActiveView* view = ::GetActiveView())
        view->DrawElem(plane, -2, nullptr);
    RefreshSideTrees();
}

// ---------------------------------------------------------------------------------------------

void CMainFrame::RegisterGeomCommands()
{
    // The row and its routine are looked up each time the menu is updated, not now. A routine
    // registered later therefore enables its item without further work.
    const auto enabledIf = [](UINT id) {
        return [id](CCmdUI* ui) {
            const CGeomStarter* row = GeomStarter_Find(id);
            ui->Enable(row && FrameCommands_RoutineNamed(row->routine) ? TRUE : FALSE);
        };
    };
    // Registers a range of one id and notes it in m_Registered. The handlers capture the frame by
    // pointer and must not run once it is gone.
    const auto add = [this](UINT id, std::function<void(UINT)> run, std::function<void(CCmdUI*)> update = nullptr) {
        FrameCommands_Register(id, id, std::move(run), std::move(update));
        m_Registered.push_back({id, id});
    };
    for (const CGeomStarter& row : GeomStarters())
        add(row.id, [this](UINT id) { StartGeomCommand(id); }, enabledIf(row.id));
    // Registered apart because the table has no row for it; the lookup in GeomStarter_Find turns
    // it into 30023.
    add(30712, [this](UINT id) { StartGeomCommand(id); }, enabledIf(30712));
    // The update handler uses the row without a null test, which holds because these three ids are
    // the ones in g_EditPages. An id added here needs a row there too.
    for (UINT id : {30163u, 30105u, 30160u})
        add(id, [this](UINT i) { OnEditPageCommand(i); },
            [id](CCmdUI* ui) { ui->Enable(EditPageOf(id)->make ? TRUE : FALSE); });
    // A dialog that already exists is enough, even if its maker has been taken away since.
    add(29082, [this](UINT) { OnMathFunction(); },
        [](CCmdUI* ui) { ui->Enable(g_MathDialog || g_Hosts.makeMathDialog ? TRUE : FALSE); });
    // Asks for the same two makers as OnAuxFunctions, so the item is not offered when the command
    // would return at once.
    add(30804, [this](UINT) { OnAuxFunctions(); },
        [](CCmdUI* ui) { ui->Enable(g_Hosts.makeAuxDialog && g_Hosts.makeAuxOperation ? TRUE : FALSE); });
    add(29044, [this](UINT) { OnNewRef(); });
    // m_CommandOperation is read when the command runs, so it acts on the operation set at that
    // moment. Both called functions accept null.
    add(ID_OPERATION_SIDE_PICK, [this](UINT) { BeginOperationSidePick(m_CommandOperation); });
    add(ID_EDIT_IN_SKETCHER, [this](UINT) { EditOperationInSketcher(m_CommandOperation); });
    // These calls may come after the table commands, as routine names are resolved only when a
    // command is updated or started.
    RegisterSketchCommands();
    ContourBuild_Register();
    BoundingOutline_Register();
    SplineConversion_Register();
    TransformDone_Register();
    MoveToOrigin_Register();
    WallCommands_Register();
    SweptFaces_Register();
    MedianProfile_Register();
}

// True means that the request reached the side view; it says nothing about what was removed.
// Without a side view or an operation nothing happens and the caller gets false.
bool CMainFrame::DestroyInSideView(COneUsinage* op)
{
    if (!m_SideView || !op)
        return false;
    m_SideView->DestroyUsinages(op, false);
    return true;
}
