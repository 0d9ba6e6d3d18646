/*
 * Gives the completion routines their common steps: finding the document and its pick, ending or
 * restarting a command, and putting new elements into the geometry pool. PickWithRecords serves
 * the start of a routine, StoreAndRestart its end, where the element goes on to Store. The helpers
 * that reach the main window or the active view do nothing when there is none.
 */
#include "picking/RoutineSupport.h"

#include "base/msgbox.h"
#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/ElPick.h"
#include "operations/GeomPool.h"
#include "picking/Pick.h"
#include "picking/PickPointMove.h"
#include "ui/Menu.h"

namespace routine {

CUsinagesDoc* Doc() { return pointpick::Doc(); }

CPick* PickOf(CUsinagesDoc* doc) { return doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr; }

ElPick* Record(CPick* pick, int index)
{
    CPickList& list = pick->GetPicked();
    POSITION pos = list.FindIndex(index);
    return pos ? list.GetAt(pos) : nullptr;
}

void Check(UINT id, bool checked)
{
    if (CMainFrame* f = GetMainFrame())
        f->GetMainMenu().CheckMenuItem(id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void ClearRoutine()
{
    if (CMainFrame* f = GetMainFrame())
        f->SetCommandCallback(nullptr);
}

void Restart(UINT id)
{
    CMainFrame* f = GetMainFrame();
    // Posted rather than sent, so this call returns before the command runs and the caller can
    // still finish its own cleaning up.
    if (f && f->m_hWnd)
        f->PostMessage(WM_COMMAND, id, 0);
}

bool EndCommand(CUsinagesDoc* doc)
{
    doc->DeleteCurrentTool();
    ClearRoutine();
    return true;
}

CGeom_pool* Pool(CUsinagesDoc* doc) { return pointpick::Pool(doc); }

CGrElemTree* ListHolding(CUsinagesDoc* doc, CGraphicElem* elem, COneUsinage** owner)
{
    auto holds = [elem](CGrElemTree* t) { return t && t->Find(elem) ? t : nullptr; };
    auto found = [owner](CGrElemTree* t, COneUsinage* op) {
        if (owner)
            *owner = op;
        return t;
    };
    // The pool is searched before the operations. owner is written only on success, so after a
    // null result it still holds the caller's value.
    if (COneUsinage* pool = doc->GetGeomPool())
        if (CGrElemTree* t = holds(pool->geometry))
            return found(t, pool);
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc->m_Usinages.GetNext(pos);
        if (!op->IsGeometryItem())
            continue;
        for (CGrElemTree* t : {op->geometry, op->secondContour, op->walls})
            if (holds(t))
                return found(t, op);
    }
    return nullptr;
}

void Store(CUsinagesDoc* doc, CGraphicElem* elem, bool takeAttributes)
{
    if (takeAttributes)
        elem->GetAttributes() = doc->m_CurrentAttributes;
    CGeom_pool* pool = Pool(doc);
    // Store takes ownership of elem and frees it here when there is no pool, so a caller must not
    // touch the element afterwards.
    if (!pool) {
        delete elem;
        return;
    }
    pool->NewUndoStep();
    pool->AddElem(elem);
    DrawElemInActiveView(elem, -2, 0, nullptr);
    doc->SetModifiedFlag(TRUE);
}

bool StoreAndRestart(CUsinagesDoc* doc, CGraphicElem* elem, const char* failText, UINT id)
{
    // The pick is deleted before the element is stored, so elem must not depend on the pick's
    // records.
    doc->DeleteCurrentTool();
    if (elem)
        Store(doc, elem);
    else
        Fail(failText);
    ClearRoutine();
    Restart(id);
    return true;
}

void Fail(const char* text) { AfxMessageBox(CString(Utf8ToCp1252(text).c_str()), MB_OK); }

void InvalidateView()
{
    if (CGraphic* view = GetActiveGraphic())
        if (view->m_hWnd)
            view->Invalidate(TRUE);
}

CPick* PickWithRecords(CUsinagesDoc* doc, bool& answer)
{
    answer = false;
    if (!doc || !doc->GetCurrentTool())
        return nullptr;
    CPick* pick = PickOf(doc);
    if (pick && !pick->GetPicked().IsEmpty())
        return pick;
    // A caller that gets null returns answer as its own result.
    answer = EndCommand(doc);
    return nullptr;
}

}  // namespace routine
