// The work-plane commands of the "&origines" menu and the two picked points of the view: a
// work plane edited with what stands on it, activated, operations assigned to a work plane,
// the program origin and the rotation centre.
#include "picking/RefDone.h"

#include <cmath>
#include <memory>
#include <vector>

#include "base/msgbox.h"
#include "contours/pages/OriginDialogs.h"
#include "document/UsinagesDoc.h"
#include "frame/FrameCommands.h"
#include "frame/GeomStarters.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/UsinagesView.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "operations/GeomPool.h"
#include "operations/OneUsinage.h"
#include "picking/Pick.h"
#include "picking/RoutineSupport.h"

namespace {

constexpr UINT CMD_EDIT_REF = 29045;
constexpr UINT CMD_ACTIVATE_REF = 30161;
constexpr UINT CMD_ASSIGN_REF = 30162;
constexpr UINT CMD_PICK_ORIGIN = 29041;
constexpr UINT CMD_PICK_ROTATION_CENTRE = 30705;

// The routine's common end: the pick mode deleted, the routine cleared.
bool Finish(CUsinagesDoc* doc)
{
    // Whatever a routine needs from the pick must be read before this call.
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    return true;
}

CUsinages_View* RefSideView()
{
    CMainFrame* f = GetMainFrame();
    return f ? f->GetSideView() : nullptr;
}

// The Z axis of the operation's work plane in the world.
CVector ToolAxis(const COneUsinage& op)
{
    CMatrix44 m;
    op.attributes.GetRefMatrix(&m);
    CVector z(0, 0, 1);
    z.TransformDir(m);
    return z;
}

void StopBox(const char* utf8) { AfxMessageBox(CString(Utf8ToCp1252(utf8).c_str()), MB_OK | MB_ICONSTOP); }

// Expects unit vectors and accepts opposite directions: a dot product of -1 gives |1 - 1| = 0. The
// tolerance on the cosine allows about 0.57 degrees.
bool Parallel(const CVector& a, const CVector& b) { return std::fabs(std::fabs(a.Dot(b)) - 1) < 5e-05; }

// W's matrices from its definition record.
void ComputePlane(CReferentiel& plane)
{
    CMatrix44 m;
    plane.GetDefinition().ComputeMatrix(m);
    plane.SetDefinitionMatrix(m);
    plane.UpdateMatrices();
}

} // namespace

// Lets the user edit a copy of the picked plane and, on OK, records the change, rebuilds the
// matrices and, unless entities follow the plane, moves what stands on it the opposite way. The
// plane, its elements and the undo step belong together, so NewUndoStep comes before the first
// RecordChange.
bool EditRefDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_EDIT_REF, false);
    ElPick* record = routine::Record(pick, 0);
    auto* plane = record ? dynamic_cast<CReferentiel*>(record->GetElement()) : nullptr;
    CGeom_pool* pool = routine::Pool(doc);
    if (plane && pool) {
        // Read now, because RecordChange replaces the definition and the old name is still needed
        // for RenameOrigin.
        const CString oldName = plane->GetDefinition().m_Name;
        CReferentiel copy;
        copy = *plane;
        // The definition must name the copy as its owner while the dialog runs. It is pointed back
        // at the plane before recording, since the copy is a local that dies with this block.
        copy.GetDefinition().m_Owner = &copy;
        if (copy.GetDefinition().DoModal() == IDOK) {
            pool->NewUndoStep();
            // Must be taken before RecordChange and ComputePlane overwrite it; it is one half of
            // the compensating move below.
            const CMatrix44 before = plane->GetDefinitionMatrix();
            copy.GetDefinition().m_Owner = plane;
            pool->RecordChange(plane, copy);
            ComputePlane(*plane);
            bool operationsMoved = false;
            // When entities follow, their local coordinates stay as they are and the new matrices
            // carry them along, so nothing has to be rewritten.
            if (!plane->GetDefinition().m_EntitiesFollow) {
                // What stands on the plane keeps its place in the world.
                CMatrix44 inverse = plane->GetDefinitionMatrix();
                inverse.Invert();
                // Old local-to-world followed by new world-to-local. If the plane slides from x =
                // 10 to x = 15, the change is -5: an element at local 2 (world 12) becomes local
                // -3, and 15 - 3 is again 12.
                const CMatrix44 change = before * inverse;
                for (POSITION pos = pool->geometry->GetHeadPosition(); pos;) {
                    CGraphicElem* e = pool->geometry->GetNext(pos);
                    auto* g = dynamic_cast<CGeometrie*>(e);
                    if (!g || e == plane || e->GetAttributes().GetReferential() != plane)
                        continue;
                    // In the same undo step as the plane.
                    std::unique_ptr<CGeometrie> moved(g->Duplicate());
                    // The duplicate is transformed, not the element itself, so that RecordChange
                    // still finds the old state in the element.
                    moved->Transform(change);
                    pool->RecordChange(e, *moved);
                }
                for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
                    COneUsinage* op = doc->m_Usinages.GetNext(pos);
                    // The pool is skipped because its elements were handled by the loop above.
                    if (op == pool || op->attributes.GetReferential() != plane)
                        continue;
                    double a = 0, x = 0, y = 0, z = 0, d = 0;
                    // The references are read before RotateTo and put back afterwards for geometry
                    // items, so the rotation does not alter them.
                    op->GetReferences(&a, &x, &y, &z, &d);
                    op->RotateTo(change);
                    if (op->IsGeometryItem()) {
                        op->ApplyReferences(a, x, y, z, d);
                        op->PrepareLists();
                    } else if (!op->IsDependent()) {
                        op->UpdateAfterEdit();
                    }
                    // Undoing the plane's edit later would not bring these operations back, which
                    // is why the history is emptied below once one of them has moved.
                    operationsMoved = true;
                }
            }
            if (plane->GetDefinition().m_Name != oldName)
                doc->RenameOrigin(oldName, plane->GetDefinition().m_Name);
            // Operations are not part of the drawing's undo history.
            if (operationsMoved)
                pool->ClearUndo();
            doc->SetModifiedFlag(TRUE);
            doc->RecomputeToolpaths();
            if (CUsinages_View* side = RefSideView())
                side->RefreshTrees();
        } else {
            ComputePlane(*plane);
        }
    }
    Finish(doc);
    doc->UpdateAllViews(nullptr);
    return true;
}

bool ActivateRefDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_ACTIVATE_REF, false);
    ElPick* record = routine::Record(pick, 0);
    auto* plane = record ? dynamic_cast<CReferentiel*>(record->GetElement()) : nullptr;
    if (plane) {
        // The default frame is stored as a null current plane, so picking it clears the current
        // one.
        CReferentiel* target = plane == doc->GetDefaultRef() ? nullptr : plane;
        CMainFrame* f = GetMainFrame();
        // The graphic view, when there is one, makes the switch from the old plane to the new;
        // otherwise the document is set directly.
        if (f && f->GetGraphic())
            f->GetGraphic()->ActivateRef(doc->GetCurrentRef(), target, true);
        else
            doc->SetCurrentRef(target);
    }
    if (COneUsinage* pool = doc->GetGeomPool())
        pool->CollectSelected();
    Finish(doc);
    if (CUsinages_View* side = RefSideView())
        side->RefreshTree();
    doc->UpdateAllViews(nullptr);
    return true;
}

// Puts the picked operations on one named work plane. Both checks, of the operations against each
// other and against the chosen plane, run before the first assignment, so a refusal leaves every
// operation where it was.
bool AssignRefDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_ASSIGN_REF, false);
    // The records are the routine's from now on.
    std::vector<std::unique_ptr<ElPick>> records;
    // Taking the records out of the pick lets them outlive Finish, which deletes the pick mode;
    // the vector frees them on every return path.
    while (!pick->GetPicked().IsEmpty())
        records.emplace_back(pick->GetPicked().RemoveHead());
    std::vector<COneUsinage*> ops;
    // Records without an owner, or owned by the geometry pool, are not operations and are dropped.
    for (const auto& r : records)
        if (r->GetOwner() && r->GetOwner() != doc->GetGeomPool())
            ops.push_back(r->GetOwner());
    if (ops.empty())
        return Finish(doc);
    // The first operation's axis is the reference that the others are compared with.
    const CVector axis = ToolAxis(*ops[0]);
    CReferentiel* common = ops[0]->attributes.GetReferential();
    for (size_t i = 1; i < ops.size(); ++i) {
        if (!Parallel(ToolAxis(*ops[i]), axis)) {
            StopBox("ERREUR Impossible d'affecter à un unique reférentiel, des usinages présents sur des origines "
                    "avec l'axe Z non homogène.");
            return Finish(doc);
        }
        // One differing plane is enough to clear this for good, and the dialog then gets no
        // initial name.
        if (ops[i]->attributes.GetReferential() != common)
            common = nullptr;
    }
    CGetReferentielName dialog;
    // The dialog keeps a pointer to this local, so it must stay alive until DoModal returns.
    CVector along = axis;
    dialog.m_Direction = &along;
    if (common)
        dialog.m_InitialName = common->GetDefinition().m_Name;
    if (dialog.DoModal() == IDOK) {
        CReferentiel* plane = Find_Referentiel_By_Name(dialog.m_OriginName);
        CVector normal(0, 0, 1);
        // When no plane is found under the chosen name, the default frame supplies the normal.
        normal.TransformDir((plane ? plane : doc->GetDefaultRef())->GetLocalToWorld());
        for (COneUsinage* op : ops)
            if (!Parallel(ToolAxis(*op), normal)) {
                StopBox("Erreur, Impossible d'affecter un usinage sur une origine avec l'axe outil orienté de "
                        "manière différente de l'origine actuelle.");
                return Finish(doc);
            }
        for (COneUsinage* op : ops) {
            op->SetOriginName(dialog.m_OriginName);
            op->SetReferentiel(plane, true);
        }
    }
    doc->SetModifiedFlag(TRUE);
    doc->RecomputeToolpaths();
    if (CUsinages_View* side = RefSideView())
        side->RefreshTree();
    return Finish(doc);
}

bool PickOriginDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_PICK_ORIGIN, false);
    ReleaseCapture();
    if (ElPick* record = routine::Record(pick, 0)) {
        // Changing the frame of a duplicate leaves the record's own point untouched.
        std::unique_ptr<CGeometrie> point(record->GetPickPoint().Duplicate());
        point->ChangeReferential(nullptr);
        double x = 0, y = 0, z = 0;
        point->GetStartPoint(x, y, z);
        doc->m_ProgramOrigin->SetStartPoint(x, y, z);
        // The coordinates are stored without a work plane, so the plane current at the time of the
        // pick is kept beside them.
        doc->m_ProgramOrigin->SetActiveFrame(doc->GetCurrentRef());
        doc->SetModifiedFlag(TRUE);
    }
    Finish(doc);
    doc->RecomputeToolpaths();
    if (CUsinages_View* side = RefSideView())
        side->RefreshTree();
    doc->UpdateAllViews(nullptr);
    return true;
}

bool PickRotationCentreDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    // The centre changes only when the placed geometry is a point; it is expressed in the current
    // work plane.
    if (ElPick* record = routine::Record(pick, 0))
        if (auto* placed = dynamic_cast<CPoint_type*>(record->GetPlacedGeometry(doc->GetCurrentRef())))
            doc->m_RotationCentre = placed->GetPosition();
    doc->m_RotationCentreMode = 2;
    // The four commands 30703 to 30706 behave as one choice: the other three are unchecked and
    // this one stays checked, whereas the other routines here uncheck their own command.
    for (UINT id : {30703u, 30704u, 30706u})
        routine::Check(id, false);
    routine::Check(CMD_PICK_ROTATION_CENTRE, true);
    return Finish(doc);
}

void RefDone_Register()
{
    // These four only attach a function to a name; the rotation centre routine is registered here
    // together with its coordinate field set and kind.
    GeomStarters_SetRoutine("EditRefDone", &EditRefDone);
    GeomStarters_SetRoutine("ActivateRefDone", &ActivateRefDone);
    GeomStarters_SetRoutine("AssignRefDone", &AssignRefDone);
    GeomStarters_SetRoutine("PickOriginDone", &PickOriginDone);
    FrameCommands_RegisterRoutine(&PickRotationCentreDone, CoordFieldSet::Point, RoutineKind::Other,
                                  "PickRotationCentreDone");
}
