// The side view's commands on the selection of the active tree, and the main frame's side of
// the document host that reaches the trees.
#include "frame/UsinagesView.h"

#include "document/UsinagesDoc.h"
#include "drilling_turning/Transformation.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/TreeCtrlKALDO.h"
#include "geometry/ActiveView.h"
#include "geometry/Referentiel.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "operations/GeomPool.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"
#include "tools/CyclesUsi.h"
#include "tools/DefUsi.h"

#include <algorithm>
#include <vector>

// Runs the side view's commands on the operations, shapes and work planes selected in the active
// tree. OnCommand calls the workers with a null operation, and CollectTargets then reads the
// tree's selection; RunWorker selects one given operation in the tree and passes it on. The
// workers change the document's operation list, bring both trees into line and mark the document
// modified, several of them through FinishChange. The trees, clipboard, pick list and simulation
// hold plain pointers to operations, so DestroyUsinages drops those before it deletes anything. A
// null work plane on an operation means the default one, which PlaneOf resolves before planes are
// compared.
enum : UINT {
    ID_SIDE_EDIT = 30032,
    ID_SIDE_DELETE = 30033,
    ID_SIDE_DESTROY = 30034,
    ID_SIDE_UNDELETE = 30035,
    ID_SIDE_SIMULATE = 30042,
    ID_SIDE_BY_SHAPES = 30069,
    ID_SIDE_BY_TOOLS = 30070,
    ID_SIDE_FLAT = 30072,
    ID_SIDE_COLLAPSE = 30076,
    ID_SIDE_EXPAND = 30077,
    ID_SIDE_DUPLICATE = 30709,
    ID_SIDE_MATERIAL = 30730,
    ID_SIDE_SKETCHER = 30765,
    ID_SIDE_WORK_PLANES = 30810,
    ID_SIDE_ACTIVATE = 30815,
    ID_SIDE_IMAGE_3D = 30025,
    ID_SIDE_FACETS = 30606,
    ID_SIDE_COPY = 57634,
    ID_SIDE_PASTE = 57637,
    ID_SIDE_SORT_BY_SHAPE = 30044,
    ID_SIDE_SORT_BY_TYPE = 30046,
    ID_SIDE_SORT_BY_TOOL = 30707,
    ID_SIDE_SORT_MULTI = 30812,
};

// Works in two passes over the same id: the first ends a running simulation where the command
// calls for it, the second runs the command. A handled command returns TRUE even when it had
// nothing to do, for example a tree mode chosen while the document has no operations; ids not
// listed go on to CView.
BOOL CUsinages_View::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The high word tells a menu choice (0) from an accelerator (1). Dropping it sends both to the
    // same case.
    const UINT id = LOWORD(wParam);
    CUsinagesDoc* doc = GetUsinagesDoc();
    const bool any = doc && !doc->GetUsinages().IsEmpty();
    CTreeCtrlKALDO& tree = GetActiveTree();
    // The commands that change or remove operations end a simulation first: it would go on
    // with an operation that is gone, disabled or edited, and with tools that the change may
    // take away. (Activating a work plane turns the view with the simulated tool.)
    switch (id) {
    case ID_SIDE_EDIT: case ID_SIDE_DELETE: case ID_SIDE_DESTROY: case ID_SIDE_UNDELETE: case ID_SIDE_DUPLICATE:
    case ID_SIDE_MATERIAL: case ID_SIDE_SKETCHER: case ID_SIDE_PASTE:
        // SendMessage returns once the frame has handled the command, so the worker below starts
        // after that. A posted message would be handled only after the worker had already changed
        // the operations.
        if (doc && doc->m_SimulatedUsinage)
            if (CMainFrame* frame = GetMainFrame(); frame && frame->m_hWnd)
                frame->SendMessage(WM_COMMAND, 29105, 0);
        break;
    default:
        break;
    }
    switch (id) {
    case ID_SIDE_BY_SHAPES:
        if (any)
            FillTree(TREE_BY_SHAPES);
        return TRUE;
    case ID_SIDE_BY_TOOLS:
        if (any)
            FillTree(TREE_BY_TOOLS);
        return TRUE;
    case ID_SIDE_FLAT:
        if (any)
            FillTree(0);
        return TRUE;
    case ID_SIDE_WORK_PLANES:
        if (any)
            for (CTreeCtrlKALDO* t : {&GetTypeTree(), &GetSortedTree()}) {
                // The flag is flipped in each tree on its own, and the tree is then rebuilt in its
                // own mode. Two trees that differ in this flag still differ afterwards.
                t->m_ViewFlags ^= TREE_WORK_PLANES;
                RefreshTree(t);
            }
        return TRUE;
    case ID_SIDE_SIMULATE:
        for (HTREEITEM item = tree.GetFirstSelectedItem(); item; item = tree.GetNextSelectedItem()) {
            // The walk over the selected items keeps its place in m_SelectionCursor, a member of
            // the tree. It is saved and put back around SimulateItem, so that a walk over the
            // selection started in there cannot make this loop skip or repeat items.
            const POSITION cursor = tree.m_SelectionCursor;
            tree.SimulateItem(item);
            tree.m_SelectionCursor = cursor;
        }
        return TRUE;
    case ID_SIDE_COLLAPSE:
        tree.ExpandAll(TVE_COLLAPSE);
        return TRUE;
    case ID_SIDE_EXPAND:
        tree.ExpandAll(TVE_EXPAND);
        return TRUE;
    case ID_SIDE_IMAGE_3D:
    case ID_SIDE_FACETS:
        ToggleModelDisplay();
        return TRUE;
    case ID_SIDE_DELETE:
        DeleteUsinages(nullptr);
        return TRUE;
    case ID_SIDE_UNDELETE:
        UndeleteUsinages(nullptr);
        return TRUE;
    case ID_SIDE_DESTROY:
        DestroyUsinages(nullptr, true);
        return TRUE;
    case ID_SIDE_COPY:
        CopyUsinages(nullptr);
        return TRUE;
    case ID_SIDE_PASTE:
        PasteUsinages(nullptr);
        return TRUE;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
        PrintPages(nullptr);
        return TRUE;
    case ID_FILE_PRINT_PREVIEW:
        PrintPreview(nullptr);
        return TRUE;
    case ID_SIDE_SKETCHER:
    case ID_SIDE_MATERIAL:
        // The sketcher command keeps its number on the way to the main window, while 30730 is sent
        // on as 29091.
        PostShapeCommand(id == ID_SIDE_SKETCHER ? 30765 : 29091);
        return TRUE;
    case ID_SIDE_EDIT:
        OnEdition();
        return TRUE;
    case ID_SIDE_DUPLICATE:
        DuplicateUsinages(nullptr);
        return TRUE;
    case ID_SIDE_ACTIVATE:
        ActivateOrigin();
        return TRUE;
    case ID_SIDE_SORT_BY_SHAPE:
    case ID_SIDE_SORT_BY_TOOL:
    case ID_SIDE_SORT_BY_TYPE:
    case ID_SIDE_SORT_MULTI:
        // The "Trier" entries of the trees' menu sort the document's machining order: the
        // main window's commands.
        if (CMainFrame* frame = GetMainFrame(); frame && frame->m_hWnd)
            return frame->OnCommand(wParam, lParam);
        return TRUE;
    default:
        break;
    }
    return CView::OnCommand(wParam, lParam);
}

namespace {

// Null without a document, and also when the document's pool is not a CGeom_pool, so callers test
// the result before using it.
CGeom_pool* PoolOf(CUsinagesDoc* doc) { return doc ? dynamic_cast<CGeom_pool*>(doc->GetGeomPool()) : nullptr; }

// A snapshot in list order. The callers go on to add or remove operations, which would upset a
// walk over the live list.
std::vector<COneUsinage*> ToVector(CUsinagePtrList& list)
{
    std::vector<COneUsinage*> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(list.GetNext(pos));
    return out;
}

// The work plane an operation or element lies in, the default one for none.
CReferentiel* PlaneOf(CUsinagesDoc* doc, CReferentiel* ref) { return ref ? ref : doc->GetDefaultRef(); }

} // namespace

// Common ending of SetUsinagesState, PasteUsinages and DuplicateUsinages; only the first asks for
// the tool links. DestroyUsinages has an ending of its own, because it can also run without
// refreshing anything.
void CUsinages_View::FinishChange(bool relinkTools)
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    RefreshTrees();
    if (!doc)
        return;
    doc->SetModifiedFlag(TRUE);
    doc->RecomputeToolpaths();
    if (relinkTools)
        doc->UpdateToolLinks(nullptr);
    doc->UpdateAllViews(nullptr);
}

// The first switch turns away foreign commands before the selection is touched, so a false return
// leaves the tree as it was. A null operation is refused in the same way.
bool CUsinages_View::RunWorker(UINT id, COneUsinage* op)
{
    switch (id) {
    case ID_SIDE_EDIT:
    case ID_SIDE_DELETE:
    case ID_SIDE_UNDELETE:
    case ID_SIDE_DESTROY:
    case ID_SIDE_DUPLICATE:
    case ID_SIDE_COPY:
    case ID_SIDE_PASTE:
    case ID_SIDE_SKETCHER:
    case ID_SIDE_MATERIAL:
    case ID_SIDE_SIMULATE:
        break;
    default:
        return false;
    }
    if (!op)
        return false;
    // Has to come before the dispatch: the commands of the default branch go through OnCommand,
    // which takes no operation and works on the active tree's selection.
    SelectUsinage(op);
    switch (id) {
    case ID_SIDE_EDIT: EditUsinage(op); break;
    case ID_SIDE_DELETE: DeleteUsinages(op); break;
    case ID_SIDE_UNDELETE: UndeleteUsinages(op); break;
    case ID_SIDE_DESTROY: DestroyUsinages(op, true); break;
    case ID_SIDE_DUPLICATE: DuplicateUsinages(op); break;
    case ID_SIDE_COPY: CopyUsinages(op); break;
    case ID_SIDE_PASTE: PasteUsinages(op); break;
    default: OnCommand(id, 0); break;
    }
    return true;
}

void CUsinages_View::PostShapeCommand(UINT command)
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    CTreeCtrlKALDO& tree = GetActiveTree();
    HTREEITEM item = tree.GetFirstSelectedItem();
    // The image index tells what an item's data points to. A work plane item carries a
    // CReferentiel, so the data may be read as an operation only after this test.
    if (!doc || doc->GetUsinages().IsEmpty() || !item || tree.GetItemImageIndex(item) != TREE_IMAGE_OPERATION)
        return;
    COneUsinage* op = tree.GetItemUsinage(item);
    CMainFrame* frame = GetMainFrame();
    // The message is posted, so this method returns before the frame acts. The operation travels
    // as a bare pointer and must still exist when the message is handled.
    if (op && op->IsGeometryItem() && frame)
        frame->PostMessage(WM_COMMAND, command, reinterpret_cast<LPARAM>(op));
}

void CUsinages_View::SelectUsinage(COneUsinage* op)
{
    CTreeCtrlKALDO& tree = GetActiveTree();
    // An operation with no item in the active tree leaves the caret and the selection unchanged.
    HTREEITEM item = tree.FindItemByData(reinterpret_cast<DWORD_PTR>(op));
    if (!item)
        return;
    tree.SelectItem(item);
    tree.SelectItemExclusive(item);
}

// Fills the list from one of two sources. A given operation wins and the tree is not read, so
// origins then stays as the caller passed it and no work plane is touched. Without one, the active
// tree's selection is taken, and its work planes are added when the caller wants them.
void CUsinages_View::CollectTargets(COneUsinage* op, CUsinagePtrList& list, std::vector<CReferentiel*>* origins, int mode)
{
    list.RemoveAll();
    CUsinagesDoc* doc = GetUsinagesDoc();
    if (op) {
        // Mode 2 as the trees give it: a shape stands for its machinings, which follow it.
        if (op->IsGeometryItem() && doc && mode != 2)
            for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;)
                if (COneUsinage* other = doc->m_Usinages.GetNext(pos); other != op && other->group == op->group)
                    list.AddTail(other);
        list.AddTail(op);
        return;
    }
    CTreeCtrlKALDO& tree = GetActiveTree();
    tree.GetSelectedUsinages(list, mode);
    if (origins && doc)
        for (HTREEITEM item = tree.GetFirstSelectedItem(); item; item = tree.GetNextSelectedItem())
            if (tree.GetItemImageIndex(item) == TREE_IMAGE_WORK_PLANE)
                origins->push_back(PlaneOf(doc, reinterpret_cast<CReferentiel*>(tree.GetItemData(item))));
}

// Sets the state on the targets, then repairs what depends on it: shapes that must stay active,
// planes that must show, and the drawing elements in the selected planes. No operation leaves the
// document here.
void CUsinages_View::SetUsinagesState(COneUsinage* op, BYTE state)
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    if (!doc)
        return;
    CUsinagePtrList list;
    std::vector<CReferentiel*> origins;
    CollectTargets(op, list, &origins, 0);
    for (POSITION pos = list.GetHeadPosition(); pos;)
        list.GetNext(pos)->state = static_cast<signed char>(state);
    // A shape stays while one of its machinings is active; active operations show their planes.
    std::vector<COneUsinage*> all;
    // Flat copy of the whole document list, so that the inner loop below can look ahead from any
    // shape by index.
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;)
        all.push_back(doc->m_Usinages.GetNext(pos));
    for (size_t i = 0; i < all.size(); ++i) {
        COneUsinage* o = all[i];
        // The search starts at i + 1 and so relies on a shape standing before its machinings in
        // the document's list. With a disabled shape at 0, a disabled machining at 1 and an active
        // one at 2, the shape becomes normal again. This is also how restoring a single machining
        // brings its shape back.
        if (o->IsGeometryItem() && o->GetState() == USI_STATE_DISABLED)
            for (size_t j = i + 1; j < all.size(); ++j)
                if (all[j]->group == o->group && all[j]->GetState() != USI_STATE_DISABLED) {
                    o->state = USI_STATE_NORMAL;
                    GetTypeTree().UpdateUsinageItem(o, o);
                    GetSortedTree().UpdateUsinageItem(o, o);
                    break;
                }
        // Tested after the repair above, so a shape that has just been made active again shows its
        // plane too.
        if (o->GetState() == USI_STATE_NORMAL)
            if (CReferentiel* plane = PlaneOf(doc, o->attributes.GetReferential()))
                plane->GetAttributes().SetVisible(true);
    }
    GetTypeTree().UpdateUsinageItems(list, state);
    GetSortedTree().UpdateUsinageItems(list, state);
    CGeom_pool* pool = PoolOf(doc);
    for (CReferentiel* origin : origins) {
        // A plane is not hidden while a normal shape lies in it; disabled shapes do not hold it.
        // The test runs after the states are final, so disabling a plane's last active shape
        // together with the plane does hide it.
        if (state == USI_STATE_DISABLED) {
            bool used = false;
            for (COneUsinage* o : all)
                used = used || (o->IsGeometryItem() && o->GetState() == USI_STATE_NORMAL &&
                                PlaneOf(doc, o->attributes.GetReferential()) == origin);
            if (used)
                continue;
        }
        const bool shown = state != USI_STATE_DISABLED;
        origin->GetAttributes().SetVisible(shown);
        if (!pool)
            continue;
        // The elements follow their plane in each of the three lists, any of which may be null. An
        // element without a plane of its own counts as lying in the default one.
        for (CGrElemTree* elems : {pool->geometry, pool->walls, pool->secondContour}) {
            if (!elems)
                continue;
            for (POSITION pos = elems->GetHeadPosition(); pos;) {
                CGraphicElem* e = elems->GetNext(pos);
                if (e != origin && PlaneOf(doc, e->GetAttributes().GetReferential()) == origin)
                    e->GetAttributes().SetVisible(shown);
            }
        }
    }
    FinishChange(true);
}

// Disables and removes nothing: the operations stay in the document, and UndeleteUsinages sets
// them back to normal. DestroyUsinages is the one that deletes.
void CUsinages_View::DeleteUsinages(COneUsinage* op) { SetUsinagesState(op, USI_STATE_DISABLED); }

void CUsinages_View::UndeleteUsinages(COneUsinage* op) { SetUsinagesState(op, USI_STATE_NORMAL); }

// Deletes the operations for good. The order matters: collect the targets, add the dependents,
// drop the pointers held elsewhere, delete, and then look at the work planes. Without interactive
// there is no question, and the final refresh, tool links, tool paths and view update are left
// out.
void CUsinages_View::DestroyUsinages(COneUsinage* op, bool interactive)
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    if (!doc)
        return;
    CUsinagePtrList list;
    std::vector<CReferentiel*> origins;
    // Read before the caret is cleared below, since the targets come from that same tree.
    // Answering No leaves the operations untouched but the caret cleared.
    CollectTargets(op, list, &origins, 0);
    if (interactive) {
        GetActiveTree().SelectItem(nullptr);
        if (AfxMessageBox(LoadString(53), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    CGeom_pool* pool = PoolOf(doc);
    std::vector<COneUsinage*> ops = ToVector(list);
    std::vector<COneUsinage*> targets;
    for (COneUsinage* o : ops) {
        // The pool belongs to the document and is never put among the targets; it is emptied and
        // stays in place.
        if (o == pool) {
            o->ClearAndReselect();
            continue;
        }
        targets.push_back(o);
    }
    // The operations that machine a destroyed machining go with it.
    for (size_t i = 0; i < targets.size(); ++i) {
        COneUsinage* o = targets[i];
        if (o->IsGeometryItem() || o->IsDependent() || !o->GetDefUsi())
            continue;
        for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* other = doc->m_Usinages.GetNext(pos);
            if (other != o && other->GetDefUsi() == o->GetDefUsi() &&
                std::find(targets.begin(), targets.end(), other) == targets.end())
                targets.push_back(other);
        }
    }
    // Dependents are deleted ahead of the machining whose definition they share. With machining M,
    // its dependent D and shape S, the order M, D, S becomes D, M, S; the partition is stable, so
    // the rest keeps its order.
    std::stable_partition(targets.begin(), targets.end(), [](COneUsinage* o) { return o->IsDependent(); });
    CUsinagePtrList removed;
    for (COneUsinage* o : targets)
        removed.AddTail(o);
    // The tree items go while the operations still exist, because they refer to them by pointer.
    GetTypeTree().RemoveUsinages(removed);
    GetSortedTree().RemoveUsinages(removed);
    // Neither list owns its operations; both are emptied before the deletes so that no pointer to
    // a deleted one remains.
    m_Clipboard.RemoveAll();
    m_Selected.clear();
    for (COneUsinage* o : targets) {
        if (POSITION at = doc->m_Usinages.Find(o))
            doc->m_Usinages.RemoveAt(at);
        if (POSITION at = doc->m_SortedUsinages.Find(o))
            doc->m_SortedUsinages.RemoveAt(at);
        // A dependent only borrows its definition, so deleting it leaves the group's definition
        // list and numbering alone.
        if (!o->IsGeometryItem() && !o->IsDependent()) {
            COneUsinage* head = doc->FindGroupHead(o->group);
            CDefUsiList* defs = head ? head->GetDefUsiList() : nullptr;
            int index = -1;
            POSITION entry = nullptr;
            // Leaves index as the zero-based place of the definition: it starts at -1 and goes up
            // once per entry passed and once on the match, so a match on the third entry gives 2.
            // Without a match entry stays null and index is not used. When the group's head is
            // already gone, defs may be null and the loop does not run.
            for (POSITION pos = defs ? defs->GetHeadPosition() : nullptr; pos && !entry; ++index) {
                const POSITION at = pos;
                if (defs->GetNext(pos) == o->GetDefUsi()) {
                    entry = at;
                    ++index;
                    break;
                }
            }
            if (entry) {
                for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
                    COneUsinage* other = doc->m_Usinages.GetNext(pos);
                    if (other->group != o->group)
                        continue;
                    // Dependence is an index into the definition list, so values behind the
                    // removed entry move down: with index 1 removed, 3 becomes 2, while 0 and 1
                    // stay. Order numbers close up in the same way. The operation itself has
                    // already left the list and is not renumbered.
                    if (other->dependence > index)
                        --other->dependence;
                    if (other->orderNumber > o->orderNumber)
                        --other->orderNumber;
                }
                defs->RemoveAt(entry);
            }
        }
        // OnCommand tests this pointer to know whether a simulation is running, so it must not
        // outlive the operation.
        if (doc->m_SimulatedUsinage == o)
            doc->m_SimulatedUsinage = nullptr;
        delete o;
    }
    // Work planes no shape stands on any more go, with the drawing in them.
    for (CReferentiel* origin : origins) {
        if (!pool || origin == doc->GetDefaultRef())
            continue;
        bool used = false;
        for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos && !used;) {
            COneUsinage* o = doc->m_Usinages.GetNext(pos);
            // Any shape keeps the plane, a disabled one included, unlike the hiding test in
            // SetUsinagesState. The direct comparison is enough because the default plane was
            // skipped above.
            used = o->IsGeometryItem() && o->attributes.GetReferential() == origin;
        }
        if (used)
            continue;
        // Null puts the default plane in force, so the current plane never points to one about to
        // be deleted.
        if (doc->GetCurrentRef() == origin)
            doc->SetCurrentRef(nullptr);
        // The elements are gathered first, so nothing is deleted while the pool's list is being
        // walked. The plane goes last, since the elements refer to it.
        std::vector<CGraphicElem*> inside;
        for (POSITION pos = pool->geometry->GetHeadPosition(); pos;)
            if (CGraphicElem* e = pool->geometry->GetNext(pos); e != origin && e->GetAttributes().GetReferential() == origin)
                inside.push_back(e);
        for (CGraphicElem* e : inside)
            pool->DeletePathElem(e);
        pool->DeletePathElem(origin);
    }
    if (interactive)
        RefreshTrees();
    if (pool)
        pool->ClearUndo();
    doc->SetModifiedFlag(TRUE);
    if (interactive) {
        doc->UpdateToolLinks(nullptr);
        doc->RecomputeToolpaths();
        doc->UpdateAllViews(nullptr);
    }
    m_Clipboard.RemoveAll();
}

// Stores pointers to the live operations; the cloning happens in PasteUsinages, so changes made to
// the originals in between show up in the paste. The clipboard is emptied first, so copying with
// nothing selected leaves it empty.
void CUsinages_View::CopyUsinages(COneUsinage* op)
{
    m_Clipboard.RemoveAll();
    CTreeCtrlKALDO& tree = GetActiveTree();
    if (!op && tree.GetSelectionCount() == 0)
        return;
    if (op)
        m_Clipboard.AddTail(op);
    else
        tree.GetSelectedUsinages(m_Clipboard, 2);
    m_ClipboardFamily = 255;
    m_ClipboardHoldsGeometry = 0;
    m_ClipboardHoldsMachinings = 0;
    bool failed = false;
    // The clipboard may hold shapes or machinings, not both, and never the pool. The first
    // machining sets the family and the later ones must match it: a hole sets 0, and a milling
    // after it fails. Holes are tested before turning, and whatever is neither counts as 2.
    for (POSITION pos = m_Clipboard.GetHeadPosition(); pos && !failed;) {
        COneUsinage* o = m_Clipboard.GetNext(pos);
        if (o->GetKind() == KIND_GEOMETRY_POOL) {
            failed = true;
        } else if (o->IsGeometryItem()) {
            failed = m_ClipboardHoldsMachinings != 0;
            m_ClipboardHoldsGeometry = 1;
        } else {
            failed = m_ClipboardHoldsGeometry != 0;
            m_ClipboardHoldsMachinings = 1;
            const CCyclesUsi* cycle = o->GetCycle();
            const bool turning = cycle && cycle->GetDialogId() == CCyclesUsi::IDD_TURNING;
            const bool holes = o->GetKind() == KIND_HOLES;
            if (m_ClipboardFamily == 0 && !holes)
                failed = true;
            else if (m_ClipboardFamily == 1 && !turning)
                failed = true;
            else if (m_ClipboardFamily == 2 && (holes || turning))
                failed = true;
            if (!failed)
                m_ClipboardFamily = holes ? 0 : turning ? 1 : 2;
        }
    }
    if (failed) {
        AfxMessageBox(LoadString(28), MB_OK | MB_ICONEXCLAMATION);
        m_Clipboard.RemoveAll();
    }
}

void CUsinages_View::PasteUsinages(COneUsinage* op)
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    CTreeCtrlKALDO& tree = GetActiveTree();
    if (!doc || (!op && tree.GetSelectionCount() == 0))
        return;
    CUsinagePtrList targets;
    std::vector<CReferentiel*> origins;
    // Mode 2 keeps a selected shape as a single target instead of adding its machinings.
    CollectTargets(op, targets, &origins, 2);
    std::vector<COneUsinage*> ops = ToVector(targets);
    // An origin takes the place of the operations on it.
    ops.erase(std::remove_if(ops.begin(), ops.end(), [&](COneUsinage* o) {
                  return std::find(origins.begin(), origins.end(), PlaneOf(doc, o->attributes.GetReferential())) != origins.end();
              }), ops.end());
    const std::vector<COneUsinage*> clip = ToVector(m_Clipboard);
    for (CReferentiel* origin : origins) {
        const bool isDefault = origin == doc->GetDefaultRef();
        for (COneUsinage* src : clip) {
            if (!src->IsGeometryItem())
                continue;
            // Clone is expected to append the copy and its machinings to the document's list. With
            // 12 operations before, the scan below starts at index 11, the last old one, whose
            // group differs from the copy's, and then reaches the new ones.
            const int before = doc->m_Usinages.GetCount();
            COneUsinage* copy = src->Clone();
            if (!copy)
                continue;
            copy->SetOriginName(isDefault ? doc->GetDefaultOriginName() : origin->GetDefinition().m_Name);
            std::vector<COneUsinage*> group;
            for (POSITION pos = doc->m_Usinages.FindIndex(before - 1); pos;) {
                COneUsinage* o = doc->m_Usinages.GetNext(pos);
                if (o->group != copy->group)
                    continue;
                // The default plane is stored as null. The plane is set before UpdateAfterEdit, so
                // the machinings are updated in their new place.
                o->attributes.SetReferential(isDefault ? nullptr : origin);
                if (!o->IsGeometryItem())
                    o->UpdateAfterEdit();
                group.push_back(o);
            }
            ReinsertInTrees(group);
        }
    }
    for (COneUsinage* target : ops) {
        // Copied machinings go to shapes only, just as copied shapes went to work planes only in
        // the loop above.
        if (!target->IsGeometryItem())
            continue;
        int order = Group_Next_Order(target->group);
        for (COneUsinage* src : clip) {
            if (src->IsGeometryItem() || !src->GetDefUsi())
                continue;
            // Each target gets its own definition, so editing the pasted machining leaves the
            // source alone. The milling pointer reaches into this clone; its list of island groups
            // is emptied, as those belong to the source's surroundings.
            CDefUsi* def = src->GetDefUsi()->Clone();
            auto* milling = dynamic_cast<CCycles_fraisage*>(def->cycle);
            if (milling)
                milling->island_groups.clear();
            COneUsinage* made = target->NewMachining(def, order++);
            if (!made) {
                // Without a machining nothing has taken the definition over, so it is deleted
                // here. Otherwise it also joins the shape's definition list below.
                delete def;
                continue;
            }
            const int kind = target->GetKind();
            // The context depends on the new shape, not on the source: 0 for a closed profile, 2
            // for an open one. Holes and engravings keep the value that was copied.
            if (milling && kind != KIND_HOLES && kind != KIND_ENGRAVING)
                milling->context = static_cast<BYTE>(target->IsClosedProfile() ? 0 : 2);
            if (CDefUsiList* defs = target->GetDefUsiList())
                defs->AddTail(def);
            doc->AddUsinage(made);
        }
    }
    if (CGeom_pool* pool = PoolOf(doc))
        pool->ClearUndo();
    FinishChange(false);
}

// Two passes per tree: all old items go before the first insertion, because deleting a tree item
// takes its children along and could remove an operation just inserted. The while loop handles an
// operation shown by several items. A tree without a window is skipped.
void CUsinages_View::ReinsertInTrees(const std::vector<COneUsinage*>& ops)
{
    for (CTreeCtrlKALDO* tree : {&GetTypeTree(), &GetSortedTree()}) {
        if (!tree->m_hWnd)
            continue;
        tree->m_Document = GetUsinagesDoc();
        for (COneUsinage* o : ops)
            while (HTREEITEM item = tree->FindItemByData(reinterpret_cast<DWORD_PTR>(o)))
                tree->DeleteItem(item);
        for (COneUsinage* o : ops)
            tree->InsertUsinage(o);
    }
}

void CUsinages_View::DuplicateUsinages(COneUsinage* op)
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    CTreeCtrlKALDO& tree = GetActiveTree();
    if (!doc || (!op && tree.GetSelectionCount() == 0))
        return;
    CUsinagePtrList list;
    CollectTargets(op, list, nullptr, 2);
    const std::vector<COneUsinage*> ops = ToVector(list);
    CTransformation t(this);
    // One machining in the list is enough to skip the dialog; the values set by CTransformation's
    // constructor then apply.
    const bool onlyItems = std::all_of(ops.begin(), ops.end(), [](COneUsinage* o) { return o->IsGeometryItem(); });
    if (onlyItems && t.DoModal() != IDOK)
        return;
    // The loops run over the second direction's count and, inside, the first direction's
    // (the count that may be 0); a cell is handed as (first, second).
    const int outer = static_cast<int>(t.SecondCount);
    // A first count of 0 means no copies: the single inner pass applies the transformation to the
    // source itself.
    const bool noCopy = t.FirstCount == 0;
    const int inner = noCopy ? 1 : static_cast<int>(t.FirstCount);
    const bool repetition = t.Kind == CTransformation::KIND_REPETITION;
    for (int i = 0; i < outer; ++i) {
        for (int j = 0; j < inner; ++j) {
            // A repetition counts its cells from 0 and the source fills cell (0, 0); the other
            // kinds count from 1 and copy into each cell. With counts of 3 and 2, a repetition
            // makes 5 copies beside the source, another kind makes 6.
            const int ii = repetition ? i : i + 1, jj = repetition ? j : j + 1;
            for (COneUsinage* src : ops) {
                const bool copying = !noCopy && !(repetition && i == 0 && j == 0);
                COneUsinage* target = src;
                if (copying) {
                    const bool text = src->IsGeometryItem() && src->GetKind() == KIND_ENGRAVING && t.Kind == 2;
                    target = text ? src->Duplicate() : src->Clone();
                    if (!target)
                        continue;
                }
                if (target->IsGeometryItem()) {
                    double a = 0, x = 0, y = 0, z = 0, d = 0;
                    // The references are read from the source before the step is applied and
                    // written back after it, so the moved shape keeps the source's values.
                    src->GetReferences(&a, &x, &y, &z, &d);
                    std::vector<COneUsinage*> group;
                    // The whole group moves with its shape. It is gathered from the document's
                    // list, so a clone's machinings have to be in there already.
                    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;)
                        if (COneUsinage* o = doc->m_Usinages.GetNext(pos); o->group == target->group)
                            group.push_back(o);
                    for (COneUsinage* o : group) {
                        o->ApplyPatternStep(&t, jj, ii);
                        if (o->IsGeometryItem()) {
                            o->ApplyReferences(a, x, y, z, d);
                            o->PrepareLists();
                        } else {
                            o->UpdateAfterEdit();
                        }
                    }
                    // Copies are inserted into the trees anew; an operation changed in place keeps
                    // its items, which are only updated.
                    if (copying)
                        ReinsertInTrees(group);
                    else
                        for (CTreeCtrlKALDO* tr : {&GetTypeTree(), &GetSortedTree()})
                            for (COneUsinage* o : group)
                                tr->UpdateUsinageItem(o, o);
                } else {
                    target->ApplyPatternStep(&t, jj, ii);
                    target->UpdateAfterEdit();
                    if (copying)
                        ReinsertInTrees({target});
                    else
                        for (CTreeCtrlKALDO* tr : {&GetTypeTree(), &GetSortedTree()})
                            tr->UpdateUsinageItem(target, target);
                }
            }
        }
    }
    FinishChange(false);
}

// Acts on the first selected item and only if it is a work plane; the views are updated in either
// case.
void CUsinages_View::ActivateOrigin()
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    if (!doc)
        return;
    CTreeCtrlKALDO& tree = GetActiveTree();
    HTREEITEM item = tree.GetFirstSelectedItem();
    if (item && tree.GetItemImageIndex(item) == TREE_IMAGE_WORK_PLANE) {
        auto* ref = reinterpret_cast<CReferentiel*>(tree.GetItemData(item));
        // The document stores null for the default plane, so the pointer is converted before it is
        // handed on.
        if (ref == doc->GetDefaultRef())
            ref = nullptr;
        CReferentiel* current = doc->GetCurrentRef();
        // The work planes carry no flag byte of their own here: the view always turns.
        const bool turn = true;
        CMainFrame* frame = GetMainFrame();
        // With a graphic view the change goes through it, as it needs both the old and the new
        // plane to turn the view. Without one the document is set directly.
        if (CGraphic* g = frame ? frame->GetGraphic() : nullptr)
            g->ActivateRef(current, ref, turn);
        else
            doc->SetCurrentRef(ref);
        if (CGeom_pool* pool = PoolOf(doc))
            pool->ClearUndo();
    }
    doc->UpdateAllViews(nullptr);
}

// Both commands arrive here without their id: the operation's kind and its own display switch
// decide what is toggled. Other kinds in the selection are passed over.
void CUsinages_View::ToggleModelDisplay()
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    if (!doc)
        return;
    CUsinagePtrList ops;
    GetActiveTree().GetSelectedUsinages(ops, 0);
    for (POSITION pos = ops.GetHeadPosition(); pos;) {
        COneUsinage* op = ops.GetNext(pos);
        if (!op->IsGeometryItem() || (op->GetKind() != KIND_IMAGE_ENGRAVING && op->GetKind() != KIND_FACET_MODEL))
            continue;
        if (BYTE* flag = op->GetDisplaySwitch())
            *flag = *flag ? 0 : 1;
        // The GL resources were made for the previous display, so they are freed before the views
        // are updated.
        op->FreeGlResources();
    }
    doc->SetModifiedFlag(TRUE);
    doc->UpdateAllViews(nullptr);
}

// ---- The main frame's side of the document host.

void CMainFrame::AddUsinageToSideView(COneUsinage* op)
{
    // Without a side view the call does nothing; the same holds for the two methods below.
    if (m_SideView)
        m_SideView->AddUsinage(op);
}

void CMainFrame::EmptySideTrees()
{
    if (m_SideView)
        m_SideView->ClearTrees();
}

void CMainFrame::RefreshSideTrees()
{
    if (m_SideView)
        m_SideView->RefreshTrees();
}
