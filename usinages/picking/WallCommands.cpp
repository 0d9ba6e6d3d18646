#include "picking/WallCommands.h"

#include <cmath>

#include "contours/pages/Attaches.h"

#include "document/UsinagesDoc.h"
#include "drawing/Drafts.h"
#include "frame/GeomStarters.h"
#include "frame/MainFrame.h"
#include "frame/UsinagesView.h"
#include "frame/UviewPageEdit.h"
#include "frame/Graphic.h"
#include "geometry/ElPick.h"
#include "geometry/Geometrie.h"
#include "operations/GeomPool.h"
#include "operations/OneUsinage.h"
#include "picking/Pick.h"
#include "picking/PocketOpen.h"
#include "picking/RoutineSupport.h"

namespace {

constexpr UINT CMD_DRAFTS = 30102;
constexpr UINT CMD_WALL_OPENING = 30141;
constexpr UINT CMD_TABS = 30151;

// The first operation of the document that holds the element in its contour lists.
COneUsinage* Holder(CUsinagesDoc* doc, CGraphicElem* e)
{
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc->m_Usinages.GetNext(pos);
        if (op->HasPathElem(e))
            return op;
    }
    return nullptr;
}

// Open in XY: the first element's start and the last one's end 0.0005 or more apart.
bool OpenInXY(COneUsinage* op)
{
    if (!op->geometry || op->geometry->IsEmpty())
        return true;
    auto* a = dynamic_cast<CGeometrie*>(op->geometry->GetHead());
    auto* b = dynamic_cast<CGeometrie*>(op->geometry->GetTail());
    if (!a || !b)
        return true;
    double x0, y0, z0, x1, y1, z1;
    a->GetStartPoint(x0, y0, z0);
    b->GetEndPoint(x1, y1, z1);
    return std::hypot(x1 - x0, y1 - y0) >= 0.0005;
}

void SelectInSideView(COneUsinage* op)
{
    if (CMainFrame* f = GetMainFrame())
        if (CUsinages_View* side = f->GetSideView())
            side->SelectUsinage(op);
}

void EndPick(CUsinagesDoc* doc)
{
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
}

// The two picked elements (the second only with exactly two records) and their operation;
// false (after the message) when the second lies on another contour.
bool PickedWalls(CUsinagesDoc* doc, CPick* pick, COneUsinage** op, CGraphicElem** e1, CGraphicElem** e2)
{
    CPickList& list = pick->GetPicked();
    *e1 = list.GetHead()->GetElement();
    *e2 = list.GetCount() == 2 ? list.GetTail()->GetElement() : nullptr;
    *op = Holder(doc, *e1);
    if (!*op)
        return false;
    if (*e2 && !(*op)->HasPathElem(*e2)) {
        routine::Fail("Les éléments doivent être choisis sur la meme surface");
        return false;
    }
    return true;
}

// The completion of a command on one or two walls of a machining: nothing without a running
// pick; the pick ended when it has no record; else body given the walls (unless the second one
// was refused), the command's button unchecked, its pick ended, the document marked modified
// and the command started again. With clearUndo the pool's undo is dropped whatever happened.
template <class Body>
bool RunWallCommand(UINT cmd, bool clearUndo, Body body)
{
    CUsinagesDoc* doc = routine::Doc();
    bool answer = false;
    CPick* pick = routine::PickWithRecords(doc, answer);
    if (!pick)
        return answer;
    COneUsinage* op = nullptr;
    CGraphicElem *e1 = nullptr, *e2 = nullptr;
    if (PickedWalls(doc, pick, &op, &e1, &e2))
        body(doc, op, e1, e2);
    if (clearUndo)
        if (CGeom_pool* pool = routine::Pool(doc))
            pool->ClearUndo();
    routine::Check(cmd, false);
    EndPick(doc);
    doc->SetModifiedFlag(TRUE);
    routine::Restart(cmd);
    return true;
}

}  // namespace

bool DraftsDone(DWORD)
{
    return RunWallCommand(CMD_DRAFTS, false, [](CUsinagesDoc* doc, COneUsinage* op, CGraphicElem* e1, CGraphicElem* e2) {
        if (OpenInXY(op)) {
            routine::Fail("Dépouilles non applicable sur les profils ouverts");
            return;
        }
        SelectInSideView(op);
        CDrafts dlg(op, e1, e2);
        // The rebuild on OK frees elements that the pick's records may point at.
        EndPick(doc);
        dlg.DoModal();
        if (CGeom_pool* pool = routine::Pool(doc))
            pool->ClearUndo();
    });
}

bool WallOpeningDone(DWORD)
{
    return RunWallCommand(CMD_WALL_OPENING, true, [](CUsinagesDoc* doc, COneUsinage* op, CGraphicElem* e1, CGraphicElem* e2) {
        SelectInSideView(op);
        CPocket_open dlg(op, e1, e2);
        // The rebuild on OK frees elements that the pick's records may point at.
        EndPick(doc);
        // Wall numbers outside the geometry list would index the per-wall arrays out of bounds.
        if (!dlg.HasValidWalls())
            routine::Fail("Paroi introuvable dans le contour de l'usinage");
        else
            dlg.DoModal();
    });
}

bool TabsDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    bool answer = false;
    CPick* pick = routine::PickWithRecords(doc, answer);
    if (!pick)
        return answer;
    COneUsinage* op = Holder(doc, pick->GetPicked().GetHead()->GetElement());
    if (op) {
        SelectInSideView(op);
        // The dialog's tab pick replaces the document's tool: this pick ends first.
        EndPick(doc);
        CAttaches dlg(op, GetMainFrame());
        dlg.DoModal();
        doc = routine::Doc();
        if (!doc || doc->m_Usinages.IsEmpty())
            return false;
        if (CGeom_pool* pool = routine::Pool(doc))
            pool->ClearUndo();
    }
    routine::Check(CMD_TABS, false);
    EndPick(doc);
    doc->SetModifiedFlag(TRUE);
    routine::Restart(CMD_TABS);
    return true;
}

void WallCommands_Register()
{
    GeomStarters_SetRoutine("TabsDone", &TabsDone);
    GeomStarters_SetRoutine("DraftsDone", &DraftsDone);
    GeomStarters_SetRoutine("WallOpeningDone", &WallOpeningDone);
    FrameCommands_RegisterRoutine(&EditPagePickDone, CoordFieldSet::None, RoutineKind::Other, "EditPagePickDone");
}
