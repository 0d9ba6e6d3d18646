/*
 * Fills a tree with operations, tools and work planes and handles its multiple selection, context
 * menu and drag reordering. An item's image index tells what its data pointer refers to. Build
 * empties the tree and passes operations to InsertUsinage, which groups them by type or, on the
 * sorted page, follows the machining order; the update methods then change items in place. The
 * selection is held in m_Selection, beside the control's own single caret item. A drag runs from
 * OnBeginDrag through OnMouseMove and OnTimer to Drop, which reorders the document's list and
 * rebuilds the tree.
 */
#include "frame/TreeCtrlKALDO.h"

#include <algorithm>
#include <set>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "frame/FrameMenus.h"
#include "frame/UsinagesView.h"
#include "geometry/ActiveView.h"
#include "geometry/DialogReferentiel.h"
#include "geometry/GrElemTree.h"
#include "geometry/Referentiel.h"
#include "operations/OneUsinage.h"
#include "picking/Pick.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/Menu.h"
#include "ui/Resources.h"

namespace {

// The insertion marker, one for the process.
struct DropMarker {
    CRect row;
    int y = 0;
    bool shown = false;
};
// The marker is drawn by inverting pixels, so its row and height must be remembered exactly to
// erase it by drawing it again.
DropMarker& Marker()
{
    static DropMarker marker;
    return marker;
}

bool IsPool(const COneUsinage* op) { return op && op->GetKind() == KIND_GEOMETRY_POOL; }
bool IsShape(const COneUsinage* op) { return op && op->IsGeometryItem(); }

} // namespace

CTreeCtrlKALDO::CTreeCtrlKALDO() = default;

CTreeCtrlKALDO::~CTreeCtrlKALDO() = default;

void CTreeCtrlKALDO::RegisterHandlers(CHandlerTable& table)
{
    CTreeCtrl::RegisterHandlers(table);
    table.OnMouse(WM_LBUTTONDOWN, [this](UINT f, CPoint p) { OnLButtonDown(f, p); });
    table.OnMouse(WM_RBUTTONDOWN, [this](UINT f, CPoint p) { OnRButtonDown(f, p); });
    table.OnMouse(WM_MOUSEMOVE, [this](UINT f, CPoint p) { OnMouseMove(f, p); });
    table.OnMouse(WM_LBUTTONUP, [this](UINT f, CPoint p) { OnLButtonUp(f, p); });
    // The empty handler swallows the middle button, so the control's own handling does not see it.
    table.OnMouse(WM_MBUTTONDOWN, [](UINT, CPoint) {});
    table.OnTimer([this](UINT_PTR id) { OnTimer(id); });
    table.OnNotifyReflect(TVN_BEGINDRAG, [this](NMHDR* nm, LRESULT* r) { OnBeginDrag(nm, r); });
    table.OnNotifyReflect(TVN_SELCHANGED, [](NMHDR*, LRESULT* r) { *r = 0; });
    table.OnNotifyReflect(TVN_ITEMEXPANDING, [](NMHDR*, LRESULT* r) { *r = 0; });
    // Rebuilds the selection from the side view each time the tree gets the focus. SetItemSelected
    // runs with notify off, so the pick tool is not told and the view is not redrawn for a
    // selection they already have.
    table.OnNotifyReflect(NM_SETFOCUS, [this](NMHDR*, LRESULT* r) {
        ClearItemStates();
        if (m_SideView)
            for (COneUsinage* op : m_SideView->GetSelectedUsinages())
                if (HTREEITEM item = FindItemByData(reinterpret_cast<DWORD_PTR>(op)))
                    SetItemSelected(item, true, false);
        *r = 1;
    });
    table.OnNotifyReflect(NM_KILLFOCUS, [this](NMHDR*, LRESULT* r) {
        // Without a caret item the picks and the highlight stay as they are when the focus leaves.
        if (GetSelectedItem()) {
            if (m_SideView)
                m_SideView->ClearPickedUsinages();
            if (CActiveView* v = GetActiveView())
                v->UpdateNow();
            ClearItemStates();
        }
        *r = 1;
    });
    table.OnNotifyReflect(NM_CUSTOMDRAW, [this](NMHDR* nm, LRESULT* r) {
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(nm);
        // The control sends the per-item stages only when the first stage asks for them with
        // CDRF_NOTIFYITEMDRAW.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
            *r = CDRF_NOTIFYITEMDRAW;
            return;
        }
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            const auto item = reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec);
            // Only the text colour is changed; the default drawing that follows uses it. Other
            // items keep their normal colour.
            if (GetItemImageIndex(item) == TREE_IMAGE_WORK_PLANE)
                cd->clrText = WorkPlaneShown(item) ? TREE_WORK_PLANE_SHOWN : TREE_WORK_PLANE_HIDDEN;
        }
        *r = CDRF_DODEFAULT;
    });
}

// ---------------------------------------------------------------------------------------------
// Items and labels

int CTreeCtrlKALDO::GetItemImageIndex(HTREEITEM item) const
{
    int image = -1, selected = -1;
    return item && GetItemImage(item, image, selected) ? image : -1;
}

// Gives null for tool and work-plane items, so callers can pass it an item of whichever kind.
COneUsinage* CTreeCtrlKALDO::GetItemUsinage(HTREEITEM item) const
{
    return GetItemImageIndex(item) == TREE_IMAGE_OPERATION ? reinterpret_cast<COneUsinage*>(GetItemData(item)) : nullptr;
}

// An operation without a plane of its own belongs to the document's default plane. Grouping
// compares the pointer returned here, so both insertion methods and UpdateUsinageItem must resolve
// the plane this way.
CReferentiel* CTreeCtrlKALDO::WorkPlaneOf(COneUsinage* op) const
{
    if (CReferentiel* ref = op ? op->attributes.GetReferential() : nullptr)
        return ref;
    return m_Document ? m_Document->GetDefaultRef() : nullptr;
}

// Null data on a work-plane item stands for the default plane. The image must have been checked
// before, since the data is cast without a test.
CReferentiel* CTreeCtrlKALDO::ItemWorkPlane(HTREEITEM item) const
{
    auto* ref = reinterpret_cast<CReferentiel*>(GetItemData(item));
    return ref ? ref : (m_Document ? m_Document->GetDefaultRef() : nullptr);
}

CTool* CTreeCtrlKALDO::ToolOf(COneUsinage* op) const
{
    if (!m_Document || !op)
        return nullptr;
    return m_Document->GetToolTable().GetTool(op->GetToolIndex());
}

// A plane item with null data counts as shown; otherwise the plane itself is read, so it must
// still exist.
bool CTreeCtrlKALDO::WorkPlaneShown(HTREEITEM item) const
{
    auto* ref = reinterpret_cast<CReferentiel*>(GetItemData(item));
    return !ref || ref->GetAttributes().IsVisible();
}

// Does not dereference ref itself, so RefreshItems can ask about a stored pointer before it reads
// the plane. Null and the default plane are known as long as there is a document; others must be
// in the geometry pool.
bool CTreeCtrlKALDO::IsKnownWorkPlane(CReferentiel* ref) const
{
    if (!m_Document)
        return false;
    if (!ref || ref == m_Document->GetDefaultRef())
        return true;
    COneUsinage* pool = m_Document->GetGeomPool();
    return pool && pool->geometry && pool->geometry->Find(ref);
}

CString CTreeCtrlKALDO::MachiningLabel(COneUsinage* op, int state) const { return op->GetCycleText(state); }
CString CTreeCtrlKALDO::ShapeLabel(COneUsinage* op) const { return op ? op->GetListText() : CString(); }
CString CTreeCtrlKALDO::ToolLabel(CTool* tool) const { return Tool_Description(tool); }

CString CTreeCtrlKALDO::WorkPlaneLabel(CReferentiel* ref) const
{
    return ref ? FormatWorkPlaneLabel(ref->GetDefinition()) : CString();
}

// A null parent means the root. The item starts not bold, as the state is 0 under the TVIS_BOLD
// mask, and the caller sets bold afterwards. One image serves both the normal and the selected
// look, which keeps the type tag the same in either.
HTREEITEM CTreeCtrlKALDO::AddItem(const CString& text, int image, DWORD_PTR data, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE, text, image, image, 0,
                      TVIS_BOLD, static_cast<LPARAM>(data), parent ? parent : TVI_ROOT, after);
}

// Ignores a null item, so callers can pass a group item that was not created.
void CTreeCtrlKALDO::SetBold(HTREEITEM item, bool bold)
{
    if (item)
        SetItemState(item, bold ? TVIS_BOLD : 0, TVIS_BOLD);
}

// Searches the roots alone, because plane items are always inserted there. The comparison goes
// through ItemWorkPlane, so an item with null data is found for the default plane and no second
// one is made.
HTREEITEM CTreeCtrlKALDO::FindOrAddWorkPlaneItem(CReferentiel* ref)
{
    for (HTREEITEM r = GetRootItem(); r; r = GetNextSiblingItem(r))
        if (GetItemImageIndex(r) == TREE_IMAGE_WORK_PLANE && ItemWorkPlane(r) == ref)
            return r;
    HTREEITEM item = AddItem(WorkPlaneLabel(ref), TREE_IMAGE_WORK_PLANE, reinterpret_cast<DWORD_PTR>(ref), TVI_ROOT);
    SetBold(item, !ref || ref->GetAttributes().IsVisible());
    return item;
}

// Searches in depth-first order, starting at the item that follows after, so passing the last hit
// back in walks through every item with the same data. The image is not compared; callers that
// need one kind of item test it themselves.
HTREEITEM CTreeCtrlKALDO::FindItemByData(DWORD_PTR data, HTREEITEM after) const
{
    HTREEITEM item = after ? GetNextItemDeep(after, false) : GetRootItem();
    for (; item; item = GetNextItemDeep(item, false))
        if (GetItemData(item) == data)
            return item;
    return nullptr;
}

// Order is first child, then next sibling, then the next sibling of the nearest ancestor that has
// one. With stayAtLevel the climb is left out and the walk ends at the last sibling.
HTREEITEM CTreeCtrlKALDO::GetNextItemDeep(HTREEITEM item, bool stayAtLevel) const
{
    if (!item)
        return nullptr;
    if (HTREEITEM child = GetChildItem(item))
        return child;
    if (HTREEITEM next = GetNextSiblingItem(item))
        return next;
    if (stayAtLevel)
        return nullptr;
    for (HTREEITEM p = GetParentItem(item); p; p = GetParentItem(p))
        if (HTREEITEM next = GetNextSiblingItem(p))
            return next;
    return nullptr;
}

HTREEITEM CTreeCtrlKALDO::GetPrevItemDeep(HTREEITEM item) const
{
    if (!item)
        return nullptr;
    if (HTREEITEM prev = GetPrevSiblingItem(item)) {
        if (HTREEITEM child = GetChildItem(prev)) {
            while (HTREEITEM next = GetNextSiblingItem(child))
                child = next;
            return child;
        }
        return prev;
    }
    return GetParentItem(item);
}

namespace {
// The item after the item's subtree in depth-first order.
HTREEITEM NextAfterSubtree(const CTreeCtrl& tree, HTREEITEM item)
{
    for (HTREEITEM i = item; i; i = tree.GetParentItem(i))
        if (HTREEITEM next = tree.GetNextSiblingItem(i))
            return next;
    return nullptr;
}
} // namespace

// The control cannot re-parent an item, so a copy is inserted, the children are moved over
// recursively and the original is deleted. The handle changes: the caller must go on with the
// returned one. Null means that nothing was moved.
HTREEITEM CTreeCtrlKALDO::MoveItem(HTREEITEM item, HTREEITEM newParent, HTREEITEM insertAfter)
{
    if (!item || item == newParent)
        return nullptr;
    // Already the last child of that parent, so there is nothing to do.
    if (newParent && newParent != TVI_ROOT && GetParentItem(item) == newParent && insertAfter == TVI_LAST &&
        !GetNextSiblingItem(item))
        return nullptr;
    // A move below one of its own descendants would put the copy inside the subtree that is
    // deleted at the end.
    for (HTREEITEM p = newParent == TVI_ROOT ? nullptr : newParent; p; p = GetParentItem(p))
        if (p == item)
            return nullptr;
    TVITEM it{};
    char text[1024] = "";
    it.hItem = item;
    it.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    it.pszText = text;
    it.cchTextMax = sizeof text;
    it.stateMask = 0xFFFF;
    GetItem(&it);
    // The copy starts collapsed because it has no children yet; the expanded state is applied once
    // they have arrived.
    HTREEITEM moved = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE, text, it.iImage,
                                 it.iSelectedImage, it.state & ~TVIS_EXPANDED, 0xFFFF & ~TVIS_EXPANDED, it.lParam,
                                 newParent ? newParent : TVI_ROOT, insertAfter);
    if (!moved)
        return nullptr;
    // Each successful move takes the first child away from the old item, so the loop always asks
    // for the first one. A child that cannot be moved is deleted, otherwise the loop would never
    // end.
    while (HTREEITEM child = GetChildItem(item))
        if (!MoveItem(child, moved, TVI_LAST))
            DeleteItem(child);
    if (it.state & TVIS_EXPANDED)
        Expand(moved, TVE_EXPAND);
    // Replaces the old handle in the selection list, so a selected item stays selected under its
    // new handle.
    for (POSITION pos = m_Selection.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        if (static_cast<HTREEITEM>(m_Selection.GetNext(pos)) == item)
            m_Selection.SetAt(at, moved);
    }
    DeleteItem(item);
    return moved;
}

// The code is passed on as the TVM_EXPAND action, so the same walk can expand or collapse. Leaves
// are skipped.
void CTreeCtrlKALDO::ExpandAll(UINT code)
{
    for (HTREEITEM item = GetRootItem(); item; item = GetNextItemDeep(item, false))
        if (GetChildItem(item))
            SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item));
}

// ---------------------------------------------------------------------------------------------
// Building

void CTreeCtrlKALDO::Build(BYTE viewFlags, bool machiningsOnly)
{
    if (!m_Document || !m_hWnd)
        return;
    const CUsinageList& source = m_SortedPage ? m_Document->GetMachiningOrder() : m_Document->GetUsinages();
    m_ViewFlags = viewFlags;
    SetRedraw(FALSE);
    // Must come before DeleteAllItems: ClearSelection walks the selected handles and redraws their
    // operations and planes.
    ClearSelection();
    // With no caret left, the control has no selection to pass from item to item during the
    // deletion.
    SelectItem(nullptr);
    DeleteAllItems();
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        COneUsinage* op = source.GetNext(pos);
        if (machiningsOnly && IsShape(op))
            continue;
        InsertUsinage(op);
    }
    // The operations have created the planes they use; this adds the unused ones. The sorted page
    // and the grouping by tools show no empty planes.
    if (!m_SortedPage && (m_ViewFlags & TREE_WORK_PLANES) && !(m_ViewFlags & TREE_BY_TOOLS))
        InsertWorkPlaneItems(m_Document->GetGeomPool());
    SetRedraw(TRUE);
    Invalidate();
}

// Shapes win if both grouping flags are set. The builders mask the flags, so the losing one is
// cleared when the tree is rebuilt.
void CTreeCtrlKALDO::RebuildByMode()
{
    if (m_ViewFlags & TREE_BY_SHAPES)
        BuildByShapes();
    else if (m_ViewFlags & TREE_BY_TOOLS)
        BuildByTools();
    else
        BuildFlat();
}

void CTreeCtrlKALDO::BuildFlat() { Build(m_ViewFlags & TREE_WORK_PLANES, false); }

void CTreeCtrlKALDO::BuildByShapes()
{
    // With no operations the method returns before Build, which leaves the tree and m_ViewFlags
    // unchanged.
    if (!m_Document || (m_SortedPage ? m_Document->GetMachiningOrder() : m_Document->GetUsinages()).IsEmpty())
        return;
    Build((m_ViewFlags & TREE_WORK_PLANES) | TREE_BY_SHAPES, false);
}

void CTreeCtrlKALDO::BuildByTools()
{
    if (!m_Document || (m_SortedPage ? m_Document->GetMachiningOrder() : m_Document->GetUsinages()).IsEmpty())
        return;
    Build((m_ViewFlags & TREE_WORK_PLANES) | TREE_BY_TOOLS, true);
}

// The common entry for one operation. It may return null for an operation that gets no item in the
// current layout, such as a shape on the sorted page.
HTREEITEM CTreeCtrlKALDO::InsertUsinage(COneUsinage* op)
{
    if (!op || !m_hWnd)
        return nullptr;
    return m_SortedPage ? InsertUsinageInOrder(op) : InsertUsinageByType(op);
}

// Groups by identity: an operation joins an existing plane, group or tool item wherever that is in
// the tree, and a new one is added when none exists. Compare InsertUsinageInOrder, which looks at
// the end of the tree alone.
HTREEITEM CTreeCtrlKALDO::InsertUsinageByType(COneUsinage* op)
{
    const bool workPlanes = (m_ViewFlags & TREE_WORK_PLANES) && !IsPool(op);
    HTREEITEM parent = TVI_ROOT;
    HTREEITEM groupItem = nullptr, toolItem = nullptr;
    if (m_ViewFlags & TREE_BY_SHAPES) {
        HTREEITEM wp = workPlanes ? FindOrAddWorkPlaneItem(WorkPlaneOf(op)) : nullptr;
        COneUsinage* head = m_Document ? m_Document->FindGroupHead(op->group) : nullptr;
        if (head) {
            // The group's item may already exist, because a machining met before its shape creates
            // the item for the head here. The shape, when its turn comes, then finds it and adds
            // no duplicate.
            groupItem = FindItemByData(reinterpret_cast<DWORD_PTR>(head));
            if (!groupItem)
                groupItem = AddItem(ShapeLabel(head), TREE_IMAGE_OPERATION, reinterpret_cast<DWORD_PTR>(head), wp);
            if (IsShape(op)) {
                if (op == head && op->GetState() == USI_STATE_NORMAL)
                    SetBold(groupItem, false);
                // Of a group's shapes only the head has an item; the others give null.
                return op == head ? groupItem : nullptr;
            }
            parent = groupItem;
        } else {
            // A shape outside any group stands by itself, under its plane when planes are shown.
            if (IsShape(op))
                return AddItem(ShapeLabel(op), TREE_IMAGE_OPERATION, reinterpret_cast<DWORD_PTR>(op), wp);
            parent = wp ? wp : TVI_ROOT;
        }
    } else if (IsShape(op)) {
        // Outside the grouping by shapes, shapes are not listed.
        return nullptr;
    } else if (m_ViewFlags & TREE_BY_TOOLS) {
        if (CTool* tool = ToolOf(op)) {
            const auto data = reinterpret_cast<DWORD_PTR>(tool);
            if (workPlanes) {
                HTREEITEM wp = FindOrAddWorkPlaneItem(WorkPlaneOf(op));
                // The search stays within the plane, since one tool may be used in several planes
                // and then has an item in each.
                for (HTREEITEM c = GetChildItem(wp); c && !toolItem; c = GetNextSiblingItem(c))
                    if (GetItemImageIndex(c) == TREE_IMAGE_TOOL && GetItemData(c) == data)
                        toolItem = c;
                if (!toolItem)
                    toolItem = AddItem(ToolLabel(tool), TREE_IMAGE_TOOL, data, wp);
            } else {
                // Data alone does not identify a tool item, so the search goes on until the image
                // fits too.
                for (HTREEITEM c = FindItemByData(data); c && !toolItem; c = FindItemByData(data, c))
                    if (GetItemImageIndex(c) == TREE_IMAGE_TOOL)
                        toolItem = c;
                if (!toolItem)
                    toolItem = AddItem(ToolLabel(tool), TREE_IMAGE_TOOL, data, TVI_ROOT);
            }
            parent = toolItem;
        }
    } else if (workPlanes) {
        parent = FindOrAddWorkPlaneItem(WorkPlaneOf(op));
    }
    HTREEITEM item = AddItem(MachiningLabel(op, op->GetState()), TREE_IMAGE_OPERATION, reinterpret_cast<DWORD_PTR>(op), parent);
    if (op->GetState() == USI_STATE_NORMAL) {
        SetBold(item, true);
        // An active machining makes its ancestors bold, except that a plane item follows its
        // plane's visible flag.
        for (HTREEITEM p = GetParentItem(item); p; p = GetParentItem(p))
            SetBold(p, GetItemImageIndex(p) == TREE_IMAGE_WORK_PLANE ? WorkPlaneShown(p) : true);
    }
    return item;
}

// Keeps the machining order visible: an operation may join only the last plane, tool or shape
// item, and a change opens a new one. Tools T1, T1, T2, T1 in turn give three tool items: T1 with
// two machinings, T2 and again T1. Operations must therefore arrive in machining order.
HTREEITEM CTreeCtrlKALDO::InsertUsinageInOrder(COneUsinage* op)
{
    if (IsShape(op))
        return nullptr;
    // The last chain of parents.
    HTREEITEM lastRoot = nullptr;
    for (HTREEITEM r = GetRootItem(); r; r = GetNextSiblingItem(r))
        lastRoot = r;
    // The last root is either a plane, whose last child is then the candidate group, or the
    // candidate group itself when planes are not shown.
    HTREEITEM wp = lastRoot && GetItemImageIndex(lastRoot) == TREE_IMAGE_WORK_PLANE ? lastRoot : nullptr;
    HTREEITEM last = wp ? nullptr : lastRoot;
    if (wp)
        for (HTREEITEM c = GetChildItem(wp); c; c = GetNextSiblingItem(c))
            last = c;
    HTREEITEM lastTool = last && GetItemImageIndex(last) == TREE_IMAGE_TOOL ? last : nullptr;
    HTREEITEM lastShape = last && IsShape(GetItemUsinage(last)) ? last : nullptr;

    bool newWorkPlane = false;
    if (m_ViewFlags & TREE_WORK_PLANES) {
        CReferentiel* ref = WorkPlaneOf(op);
        if (!wp || ItemWorkPlane(wp) != ref) {
            // An equal plane further up is not reused, as that would move the operation ahead of
            // those in between.
            wp = AddItem(WorkPlaneLabel(ref), TREE_IMAGE_WORK_PLANE, reinterpret_cast<DWORD_PTR>(ref), TVI_ROOT);
            newWorkPlane = true;
        }
    } else {
        wp = nullptr;
    }
    HTREEITEM under = wp ? wp : TVI_ROOT;
    HTREEITEM parent = under;
    HTREEITEM toolItem = nullptr;
    if (m_ViewFlags & TREE_BY_SHAPES) {
        COneUsinage* head = m_Document ? m_Document->FindGroupHead(op->group) : nullptr;
        if (head) {
            // After a new plane item the last shape belongs to the previous plane, so it must not
            // be reused even if it is the same head.
            if (lastShape && GetItemData(lastShape) == reinterpret_cast<DWORD_PTR>(head) && !newWorkPlane)
                parent = lastShape;
            else
                parent = AddItem(ShapeLabel(head), TREE_IMAGE_OPERATION, reinterpret_cast<DWORD_PTR>(head), under);
        }
    } else if (m_ViewFlags & TREE_BY_TOOLS) {
        CTool* tool = ToolOf(op);
        // A machining without a tool never joins an existing item: the test needs a tool, so each
        // one opens its own tool item with null data.
        if (tool && lastTool && GetItemData(lastTool) == reinterpret_cast<DWORD_PTR>(tool) && !newWorkPlane)
            parent = lastTool;
        else
            parent = AddItem(ToolLabel(tool), TREE_IMAGE_TOOL, reinterpret_cast<DWORD_PTR>(tool), under);
        toolItem = parent;
    }
    HTREEITEM item = AddItem(MachiningLabel(op, op->GetState()), TREE_IMAGE_OPERATION, reinterpret_cast<DWORD_PTR>(op), parent);
    if (op->GetState() == USI_STATE_NORMAL) {
        SetBold(item, true);
        // TVI_ROOT is a marker value, not an item whose state can be set.
        if (parent != TVI_ROOT)
            SetBold(parent, true);
        SetBold(toolItem, true);
        SetBold(wp, true);
    }
    return item;
}

// Adds the planes that no operation brought in. The default plane comes first and needs its own
// test, since an existing item may stand for it with either null data or its pointer.
void CTreeCtrlKALDO::InsertWorkPlaneItems(COneUsinage* pool)
{
    if (!m_Document || !m_hWnd)
        return;
    CReferentiel* def = m_Document->GetDefaultRef();
    bool haveDefault = false;
    for (HTREEITEM r = GetRootItem(); r; r = GetNextSiblingItem(r))
        if (GetItemImageIndex(r) == TREE_IMAGE_WORK_PLANE && (!GetItemData(r) || ItemWorkPlane(r) == def))
            haveDefault = true;
    auto add = [this](CReferentiel* ref) {
        HTREEITEM item = AddItem(WorkPlaneLabel(ref), TREE_IMAGE_WORK_PLANE, reinterpret_cast<DWORD_PTR>(ref), TVI_ROOT);
        SetBold(item, !ref || ref->GetAttributes().IsVisible());
    };
    if (!haveDefault && def)
        add(def);
    if (!pool || !pool->geometry)
        return;
    for (POSITION pos = pool->geometry->GetHeadPosition(); pos;) {
        CGraphicElem* e = pool->geometry->GetNext(pos);
        // Pool elements that are not work planes are passed over.
        auto* ref = e && e->GetType() == 110 ? dynamic_cast<CReferentiel*>(e) : nullptr;
        if (!ref)
            continue;
        bool found = false;
        for (HTREEITEM r = GetRootItem(); r && !found; r = GetNextSiblingItem(r))
            found = GetItemImageIndex(r) == TREE_IMAGE_WORK_PLANE && GetItemData(r) == reinterpret_cast<DWORD_PTR>(ref);
        if (!found)
            add(ref);
    }
}

// ---------------------------------------------------------------------------------------------
// Updating

void CTreeCtrlKALDO::UpdateUsinageItem(void* data, COneUsinage* op)
{
    if (!op || !m_hWnd)
        return;
    HTREEITEM item = FindItemByData(reinterpret_cast<DWORD_PTR>(data));
    while (item) {
        SetItemData(item, reinterpret_cast<DWORD_PTR>(op));
        if (IsShape(op)) {
            SetItemText(item, ShapeLabel(op));
            bool bold = false;
            // A shape is bold when at least one of the items below it is bold.
            for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c))
                bold = bold || (GetItemState(c, TVIS_BOLD) & TVIS_BOLD);
            SetBold(item, bold);
        } else {
            SetItemText(item, MachiningLabel(op, op->GetState()));
            SetBold(item, op->GetState() != USI_STATE_DISABLED);
        }
        HTREEITEM parent = GetParentItem(item);
        CReferentiel* ref = WorkPlaneOf(op);
        // Applies only to items directly below a plane. Under a tool or a shape the item stays
        // where it is, even if the operation's plane has changed.
        if (parent && GetItemImageIndex(parent) == TREE_IMAGE_WORK_PLANE && ItemWorkPlane(parent) != ref) {
            HTREEITEM target = nullptr;
            // The sorted page may hold several items for one plane, so an existing one is not
            // taken as the target there.
            if (!m_SortedPage)
                for (HTREEITEM r = GetRootItem(); r && !target; r = GetNextSiblingItem(r))
                    if (GetItemImageIndex(r) == TREE_IMAGE_WORK_PLANE && ItemWorkPlane(r) == ref)
                        target = r;
            if (!target) {
                HTREEITEM after = TVI_LAST;
                // Places the new plane item just before the first item that already carries this
                // plane. With roots P1, P2 and ref P2, the walk back ends in P1 or below it,
                // climbs to P1, and the item goes in after it. If nothing precedes, it becomes the
                // first root.
                if (HTREEITEM first = FindItemByData(reinterpret_cast<DWORD_PTR>(ref))) {
                    HTREEITEM prev = GetPrevItemDeep(first);
                    while (prev && GetParentItem(prev))
                        prev = GetParentItem(prev);
                    after = prev ? prev : TVI_FIRST;
                }
                target = AddItem(WorkPlaneLabel(ref), TREE_IMAGE_WORK_PLANE, reinterpret_cast<DWORD_PTR>(ref), TVI_ROOT, after);
            }
            // The move gives the item a new handle, and the search below has to continue from that
            // one.
            if (HTREEITEM moved = MoveItem(item, target, TVI_LAST))
                item = moved;
        }
        item = FindItemByData(reinterpret_cast<DWORD_PTR>(data), item);
    }
}

// The parameter is a state value and not a yes/no flag: it is passed to the label and compared
// with USI_STATE_DISABLED. The state stored in the operation is not consulted.
void CTreeCtrlKALDO::UpdateUsinageItems(CUsinagePtrList& ops, int disabled)
{
    for (POSITION pos = ops.GetHeadPosition(); pos;) {
        COneUsinage* op = ops.GetNext(pos);
        for (HTREEITEM item = FindItemByData(reinterpret_cast<DWORD_PTR>(op)); item;
             item = FindItemByData(reinterpret_cast<DWORD_PTR>(op), item)) {
            SetItemText(item, IsShape(op) ? ShapeLabel(op) : MachiningLabel(op, disabled));
            SetBold(item, disabled != USI_STATE_DISABLED);
        }
    }
}

void CTreeCtrlKALDO::RemoveUsinages(CUsinagePtrList& ops)
{
    HTREEITEM item = GetRootItem();
    while (item) {
        // Compares pointers without reading the operation. After a deletion the walk resumes
        // behind the whole subtree, as the children went with it.
        if (GetItemImageIndex(item) == TREE_IMAGE_OPERATION && ops.Find(reinterpret_cast<COneUsinage*>(GetItemData(item)))) {
            HTREEITEM next = NextAfterSubtree(*this, item);
            DeleteItem(item);
            item = next;
        } else {
            item = GetNextItemDeep(item, false);
        }
    }
}

void CTreeCtrlKALDO::SetUsinageText(COneUsinage* op, const CString& text)
{
    for (HTREEITEM item = FindItemByData(reinterpret_cast<DWORD_PTR>(op)); item;
         item = FindItemByData(reinterpret_cast<DWORD_PTR>(op), item))
        SetItemText(item, text);
}

// Brings labels and bold states up to date and drops items that have lost their meaning. It does
// nothing in the flat layout, where m_ViewFlags is 0. With pruneEmpty, childless planes and
// childless shapes go as well.
void CTreeCtrlKALDO::RefreshItems(bool pruneEmpty)
{
    if (m_ViewFlags == 0 || !m_hWnd)
        return;
    // An item whose operation has left the document goes without being read.
    std::set<const COneUsinage*> live;
    if (m_Document)
        for (POSITION pos = m_Document->GetUsinages().GetHeadPosition(); pos;)
            live.insert(m_Document->GetUsinages().GetNext(pos));
    // Without a document there is nothing to compare with, so each non-null pointer passes.
    auto alive = [&](const COneUsinage* op) { return op && (!m_Document || live.count(op) > 0); };
    HTREEITEM item = GetRootItem();
    while (item) {
        const int image = GetItemImageIndex(item);
        const bool children = GetChildItem(item) != nullptr;
        bool remove = false;
        if (image == TREE_IMAGE_WORK_PLANE) {
            // A childless plane item is kept only for a plane of the pool other than the default
            // one; with children, the default plane and null data pass too. The test must precede
            // WorkPlaneLabel and WorkPlaneShown, which read the plane.
            CReferentiel* ref = reinterpret_cast<CReferentiel*>(GetItemData(item));
            const bool known = children ? IsKnownWorkPlane(ref)
                                        : (m_Document && ref && ref != m_Document->GetDefaultRef() && IsKnownWorkPlane(ref));
            if ((!children && pruneEmpty) || !known) {
                remove = true;
            } else {
                SetItemText(item, WorkPlaneLabel(ItemWorkPlane(item)));
                SetBold(item, WorkPlaneShown(item));
            }
        } else if (children) {
            // A tool or shape with children is bold when one of its direct children is a live
            // machining in the normal state.
            bool bold = false;
            for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c)) {
                COneUsinage* op = GetItemUsinage(c);
                bold = bold || (alive(op) && !IsShape(op) && op->GetState() == USI_STATE_NORMAL);
            }
            SetBold(item, bold);
        } else if (image == TREE_IMAGE_TOOL) {
            // A tool item exists to group machinings, so without children it goes regardless of
            // pruneEmpty.
            remove = true;
        } else if (COneUsinage* op = GetItemUsinage(item)) {
            if (!alive(op)) {
                remove = true;
            } else if (IsShape(op)) {
                if (pruneEmpty)
                    remove = true;
                else
                    SetBold(item, false);
            } else {
                SetBold(item, op->GetState() == USI_STATE_NORMAL);
            }
        }
        if (remove) {
            HTREEITEM next = NextAfterSubtree(*this, item);
            DeleteItem(item);
            item = next;
        } else {
            item = GetNextItemDeep(item, false);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Multiple selection

bool CTreeCtrlKALDO::IsInSelection(HTREEITEM item) const { return item && m_Selection.Find(item) != nullptr; }

// Starts a walk over the selection in the order of selecting. There is one shared cursor, so walks
// must not be nested; starting a new one resets it.
HTREEITEM CTreeCtrlKALDO::GetFirstSelectedItem()
{
    m_SelectionCursor = m_Selection.GetHeadPosition();
    return GetNextSelectedItem();
}

// Returns the next handle for which GetItem succeeds and drops the others from the list on the
// way. The cursor has already moved on when the entry is removed, so the walk can continue.
HTREEITEM CTreeCtrlKALDO::GetNextSelectedItem()
{
    while (m_SelectionCursor) {
        const POSITION at = m_SelectionCursor;
        auto item = static_cast<HTREEITEM>(m_Selection.GetNext(m_SelectionCursor));
        TVITEM it{};
        it.hItem = item;
        it.mask = TVIF_PARAM;
        if (GetItem(&it))
            return item;
        m_Selection.RemoveAt(at);
    }
    return nullptr;
}

// Offers the item to the current tool when that is a CPick. Refusal is possible only while
// selecting; without a pick tool, or for a tool item, nothing is refused.
void CTreeCtrlKALDO::NotifyPick(HTREEITEM item, bool select, bool* refused)
{
    *refused = false;
    CPick* pick = m_Document ? dynamic_cast<CPick*>(m_Document->GetCurrentTool()) : nullptr;
    if (!pick)
        return;
    const int image = GetItemImageIndex(item);
    bool taken = true;
    if (image == TREE_IMAGE_OPERATION)
        taken = pick->AddOperationPick(GetItemUsinage(item), select);
    else if (image == TREE_IMAGE_WORK_PLANE)
        taken = pick->AddPick(ItemWorkPlane(item), m_Document->GetGeomPool(), select);
    *refused = select && !taken;
}

void CTreeCtrlKALDO::Redraw(HTREEITEM item, bool selected)
{
    CActiveView* view = GetActiveView();
    if (!view)
        return;
    const int image = GetItemImageIndex(item);
    if (image == TREE_IMAGE_OPERATION)
        view->DrawUsinage(GetItemUsinage(item), selected ? 2 : 1);
    else if (image == TREE_IMAGE_WORK_PLANE)
        view->DrawElem(ItemWorkPlane(item), selected ? 0 : 254, nullptr);
}

// The single place where an item enters or leaves the selection with its highlight. With notify
// the pick tool is asked first and may refuse, and the item is redrawn in the active view. Without
// it only the tree changes, as the focus handler needs.
void CTreeCtrlKALDO::SetItemSelected(HTREEITEM item, bool select, bool notify)
{
    if (!item)
        return;
    // The caret is the control's own selected item and its highlight is separate from m_Selection.
    // If it is this item it is released, otherwise its state is saved here and put back below.
    HTREEITEM caret = GetSelectedItem();
    const UINT caretState = caret ? GetItemState(caret, TVIS_SELECTED) : 0;
    if (item == caret)
        SelectItem(nullptr);
    // Taking the focus can run the NM_SETFOCUS handler, which rebuilds m_Selection, so membership
    // is read after this line. That handler calls back into this method, but by then the focus is
    // already here.
    SetFocus();
    bool selected = IsInSelection(item);
    if (select) {
        bool refused = false;
        if (notify)
            NotifyPick(item, true, &refused);
        // An item already in the list is not added again, so one removal is enough to deselect it.
        if (!refused && !selected) {
            m_Selection.AddTail(item);
            selected = true;
        }
    } else {
        if (POSITION pos = m_Selection.Find(item))
            m_Selection.RemoveAt(pos);
        selected = false;
        bool refused = false;
        if (notify)
            NotifyPick(item, false, &refused);
    }
    // The highlight follows the outcome: an item the pick tool refused is shown as not selected.
    SetItemState(item, selected ? TVIS_SELECTED : 0, TVIS_SELECTED);
    if (caret && caret != item)
        SetItemState(caret, caretState, TVIS_SELECTED);
    if (notify)
        Redraw(item, selected);
}

// Clears the highlight on every item, not just the listed ones, and empties the list and its
// cursor. It tells neither the pick tool nor the view.
void CTreeCtrlKALDO::ClearItemStates()
{
    for (HTREEITEM item = GetRootItem(); item; item = GetNextItemDeep(item, false))
        SetItemState(item, 0, TVIS_SELECTED);
    m_Selection.RemoveAll();
    m_SelectionCursor = nullptr;
}

// The redraw comes first because it walks the list that is then emptied. The pick tool is not
// told. It also works without a window, in which case only the list and the side view's picks are
// cleared.
void CTreeCtrlKALDO::ClearSelection()
{
    if (m_hWnd)
        for (HTREEITEM item = GetFirstSelectedItem(); item; item = GetNextSelectedItem())
            Redraw(item, false);
    m_Selection.RemoveAll();
    m_SelectionCursor = nullptr;
    if (m_SideView)
        m_SideView->ClearPickedUsinages();
    if (m_hWnd)
        ClearItemStates();
}

void CTreeCtrlKALDO::SelectItemExclusive(HTREEITEM item)
{
    ClearSelection();
    // The handle is compared with the items present before it is used; one that is no longer in
    // the tree selects nothing.
    for (HTREEITEM i = GetRootItem(); i; i = GetNextItemDeep(i, false))
        if (i == item) {
            SetItemSelected(item, true, true);
            return;
        }
}

// Selects from one end to the other in depth-first order, including the children of collapsed
// items. The ends may come in either order.
void CTreeCtrlKALDO::SelectRange(HTREEITEM anchor, HTREEITEM item)
{
    ClearSelection();
    if (!anchor || !item)
        return;
    HTREEITEM end = nullptr;
    HTREEITEM i = GetRootItem();
    for (; i; i = GetNextItemDeep(i, false))
        if (i == anchor || i == item) {
            // The end met first starts the range and the other closes it. If both are the same
            // item, the loop below stops after that one.
            end = i == anchor ? item : anchor;
            break;
        }
    for (; i; i = GetNextItemDeep(i, false)) {
        SetItemSelected(i, true, true);
        if (i == end)
            break;
    }
}

// Children go into the list before their parent, so the last entry for a selected operation is the
// operation itself. Find keeps an operation selected both directly and through its parent from
// being listed twice. Mode 1 leaves out shapes.
void CTreeCtrlKALDO::CollectSubtree(HTREEITEM item, CUsinagePtrList& list, int mode)
{
    for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c))
        CollectSubtree(c, list, mode);
    COneUsinage* op = GetItemUsinage(item);
    if (op && !list.Find(op) && !(mode == 1 && IsShape(op)))
        list.AddTail(op);
}

// Turns the selected items into operations, including those below selected tools, planes and
// shapes. Mode 0 keeps everything, mode 1 skips shapes and mode 2 lets a shape stand for its
// group.
void CTreeCtrlKALDO::GetSelectedUsinages(CUsinagePtrList& list, int mode)
{
    list.RemoveAll();
    for (HTREEITEM item = GetFirstSelectedItem(); item; item = GetNextSelectedItem())
        CollectSubtree(item, list, mode);
    if (mode != 2)
        return;
    // The shapes are copied out first because the list shrinks in the next loop. With shape S and
    // machinings M1 and M2 in one group, only S remains.
    std::vector<COneUsinage*> shapes;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (COneUsinage* op = list.GetNext(pos); IsShape(op))
            shapes.push_back(op);
    for (COneUsinage* shape : shapes)
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            const POSITION at = pos;
            COneUsinage* op = list.GetNext(pos);
            if (op != shape && op->group == shape->group)
                list.RemoveAt(at);
        }
}

// Walks down to the leaves and starts the simulation for each machining, from top to bottom. An
// item with children only passes the call on, and a leaf that is a shape, tool or plane does
// nothing.
void CTreeCtrlKALDO::SimulateItem(HTREEITEM item)
{
    if (!item || !m_Document)
        return;
    if (!GetChildItem(item)) {
        if (COneUsinage* op = GetItemUsinage(item); op && !IsShape(op))
            m_Document->BeginSimulation(op, true);
        return;
    }
    for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c))
        SimulateItem(c);
}

// ---------------------------------------------------------------------------------------------
// Mouse

void CTreeCtrlKALDO::OnLButtonDown(UINT flags, CPoint point)
{
    UINT where = 0;
    HTREEITEM item = HitTest(point, &where);
    // Clicks that are not on an item's row go straight to the control.
    if (!item || !(where & (TVHT_ONITEM | TVHT_ONITEMRIGHT))) {
        Default();
        return;
    }
    const bool pick = m_Document && dynamic_cast<CPick*>(m_Document->GetCurrentTool());
    // Ctrl toggles one item. While a pick tool is active a plain click does the same, so picks add
    // up without a key held.
    if ((flags & MK_CONTROL) || (pick && !(flags & MK_SHIFT))) {
        HTREEITEM caret = GetSelectedItem();
        const UINT caretState = caret ? GetItemState(caret, TVIS_SELECTED) : 0;
        SetItemSelected(item, !IsInSelection(item), true);
        if (item == GetSelectedItem())
            SelectItem(nullptr);
        Default();
        // The control's click handling can run other code before it returns, so the window is
        // checked before it is used again.
        if (!m_hWnd)
            return;
        // Default may have moved the caret and the highlight, so both are put back from
        // m_Selection and the saved state.
        SetItemState(item, IsInSelection(item) ? TVIS_SELECTED : 0, TVIS_SELECTED);
        if (caret && caret != item)
            SetItemState(caret, caretState, TVIS_SELECTED);
        m_RangeAnchor = nullptr;
    } else if (flags & MK_SHIFT) {
        // The anchor survives further Shift clicks, so the range is stretched or shrunk from the
        // same end; the other kinds of click reset it.
        if (!m_RangeAnchor)
            m_RangeAnchor = GetSelectedItem() ? GetSelectedItem() : item;
        if (GetSelectedItem() == item)
            SelectItem(nullptr);
        Default();
        // The range is applied after Default, as the control's own handling would otherwise change
        // the highlight again.
        if (m_hWnd)
            SelectRange(m_RangeAnchor, item);
    } else {
        // Read before ClearSelection empties the list; a plain click on an item that was selected
        // thus leaves it deselected.
        const bool wasSelected = IsInSelection(item);
        ClearSelection();
        SetItemSelected(item, !wasSelected, true);
        m_RangeAnchor = nullptr;
        Default();
    }
}

void CTreeCtrlKALDO::OnRButtonDown(UINT flags, CPoint point)
{
    UINT where = 0;
    HTREEITEM hit = HitTest(point, &where);
    if (hit && (where == TVHT_ONITEM || where == TVHT_ONITEMLABEL || where == TVHT_ONITEMRIGHT)) {
        // A right click inside the present selection keeps it, so the menu applies to all the
        // selected items.
        if (!IsInSelection(hit)) {
            // As a left click with the same keys would.
            const bool pick = m_Document && dynamic_cast<CPick*>(m_Document->GetCurrentTool());
            if ((flags & MK_CONTROL) || (pick && !(flags & MK_SHIFT))) {
                SetItemSelected(hit, true, true);
            } else if (flags & MK_SHIFT) {
                if (!m_RangeAnchor)
                    m_RangeAnchor = GetSelectedItem() ? GetSelectedItem() : hit;
                SelectRange(m_RangeAnchor, hit);
            } else {
                ClearSelection();
                SetItemSelected(hit, true, true);
                m_RangeAnchor = nullptr;
            }
        }
        // The pick tool may have refused the item, or the range may not have kept it; it is listed
        // here without notice so that the menu has something to act on.
        if (!IsInSelection(hit)) {
            m_Selection.AddTail(hit);
            SetItemState(hit, TVIS_SELECTED, TVIS_SELECTED);
        }
        if (GetSelectedItem() != hit) {
            SelectItem(hit);
            // Moving the caret can change the highlight, so it is set again.
            SetItemState(hit, TVIS_SELECTED, TVIS_SELECTED);
        }
    }

    CMenu menu;
    CMenu* popup = LoadContextMenu(menu, hit != nullptr);
    if (!popup)
        return;
    CPoint at = point;
    ClientToScreen(&at);
    // Menu commands go to the side view when it has a window, otherwise to the tree's parent.
    CWnd* target = m_SideView && m_SideView->m_hWnd ? static_cast<CWnd*>(m_SideView) : GetParent();
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, target);
}

// Sets the enabled and checked states from the view flags and the selection. The pop-up belongs to
// the caller's menu, which must outlive it. Without an item under the pointer the commands for a
// selection are removed.
CMenu* CTreeCtrlKALDO::LoadContextMenu(CMenu& menu, bool onItem)
{
    CMenu* popup = LoadOperationPopup(menu);
    if (!popup)
        return nullptr;
    const auto state = [popup](UINT id, bool enabled) {
        popup->EnableMenuItem(id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    };
    // This entry is addressed by position, so it must be handled before entries are removed or
    // inserted below.
    popup->EnableMenuItem(17, MF_BYPOSITION | (m_SortedPage ? MF_ENABLED : MF_GRAYED));
    popup->CheckMenuItem(30810, MF_BYCOMMAND | ((m_ViewFlags & TREE_WORK_PLANES) ? MF_CHECKED : MF_UNCHECKED));
    popup->CheckMenuItem(30070, MF_BYCOMMAND | ((m_ViewFlags & TREE_BY_TOOLS) ? MF_CHECKED : MF_UNCHECKED));
    popup->CheckMenuItem(30069, MF_BYCOMMAND | ((m_ViewFlags & TREE_BY_SHAPES) ? MF_CHECKED : MF_UNCHECKED));
    popup->CheckMenuItem(30072, MF_BYCOMMAND | (m_ViewFlags == 0 ? MF_CHECKED : MF_UNCHECKED));
    // Starts these commands as disabled; the branches below enable the ones the selection allows.
    for (UINT id : {30032u, 30730u, 30765u, 57634u, 57637u, 30042u, 30034u})
        state(id, false);

    if (onItem) {
        bool allWorkPlanes = true, workPlaneSelected = false, workPlaneActive = false;
        // The walks use the shared cursor one after the other. Leaving the second one early does
        // no harm, since the next walk starts again from the head.
        for (HTREEITEM i = GetFirstSelectedItem(); i; i = GetNextSelectedItem())
            allWorkPlanes = allWorkPlanes && GetItemImageIndex(i) == TREE_IMAGE_WORK_PLANE;
        for (HTREEITEM i = GetFirstSelectedItem(); i; i = GetNextSelectedItem())
            if (GetItemImageIndex(i) == TREE_IMAGE_WORK_PLANE) {
                workPlaneSelected = true;
                workPlaneActive = WorkPlaneShown(i);
                break;
            }
        CUsinagePtrList ops;
        GetSelectedUsinages(ops, 0);
        bool poolSelected = false, anyShape = false, anyActive = false, anySuppressed = false;
        for (POSITION pos = ops.GetHeadPosition(); pos;) {
            COneUsinage* op = ops.GetNext(pos);
            poolSelected = poolSelected || IsPool(op);
            anyShape = anyShape || IsShape(op);
            anyActive = anyActive || op->GetState() == USI_STATE_NORMAL;
            anySuppressed = anySuppressed || op->GetState() == USI_STATE_DISABLED;
        }
        // A selected work plane counts by its visible flag.
        anyActive = anyActive || (workPlaneSelected && workPlaneActive);
        anySuppressed = anySuppressed || (workPlaneSelected && !workPlaneActive);
        state(30033, anyActive);
        state(30035, anySuppressed);
        state(30709, !poolSelected && !workPlaneSelected);
        state(30034, true);
        // A selected shape enables this command only while work planes are shown; the pool or a
        // selected plane disables it in any case.
        state(57634, !poolSelected && !workPlaneSelected && !(anyShape && !(m_ViewFlags & TREE_WORK_PLANES)));
        const bool copies = m_SideView && m_SideView->HasCopies();
        const bool clipMachinings = m_SideView && m_SideView->m_ClipboardHoldsMachinings;
        const bool clipShapes = m_SideView && m_SideView->m_ClipboardHoldsGeometry;
        // Needs copies and a target that suits them. With shapes on the clipboard and no
        // machinings, a selection of planes alone passes, while a selected shape fails the last
        // condition because not all items are planes.
        state(57637, !poolSelected && copies && (anyShape || (workPlaneSelected && !clipMachinings)) &&
                         (allWorkPlanes || !clipShapes));
        const int count = GetSelectionCount();
        if (workPlaneSelected && count == 1) {
            state(30032, true);
            state(30815, true);
            popup->RemoveMenu(30042, MF_BYCOMMAND);
        } else {
            popup->RemoveMenu(30815, MF_BYCOMMAND);
        }
        HTREEITEM only = count == 1 ? GetFirstSelectedItem() : nullptr;
        // The tail is the selected operation itself, since CollectSubtree adds children first. For
        // a tool item it is the last operation collected below it.
        COneUsinage* op = ops.IsEmpty() ? nullptr : ops.GetTail();
        if (only && !workPlaneSelected && !poolSelected && op) {
            state(30032, true);
            const int kind = op->GetKind();
            if (IsShape(op)) {
                const bool fixedKind = kind == KIND_HOLES || kind == KIND_ENGRAVING || kind == KIND_GEOMETRY_POOL ||
                                       kind == KIND_IMAGE_ENGRAVING || kind == KIND_PARTING_OFF || kind == KIND_AUX_FUNCTION;
                const bool closedFlat = op->IsClosedProfile() && !op->sweptSection && op->IsFlat();
                const bool profile = kind == KIND_USER_PROFILE || kind == KIND_BUILT_PROFILE;
                // Three cases block the command: the fixed kinds, a closed flat profile without a
                // swept section, and a user or built profile with an element that is not
                // geometric.
                if (!fixedKind && !closedFlat && !(profile && !op->AllElemsGeometric()))
                    state(30730, true);
                if (op->machinable && profile && op->GetSourceFileName().IsEmpty())
                    state(30765, true);
                if (kind == KIND_IMAGE_ENGRAVING || kind == KIND_FACET_MODEL) {
                    const bool image = kind == KIND_IMAGE_ENGRAVING;
                    const BYTE* flag = op->GetDisplaySwitch();
                    // The position counts after the removals above. The check mark shows the
                    // operation's display switch, and a null switch shows as unchecked.
                    popup->InsertMenu(7, MF_BYPOSITION | MF_STRING | (flag && *flag ? MF_CHECKED : MF_UNCHECKED),
                                      image ? ID_SHOW_IMAGE_3D : ID_SHOW_FACETS, LoadString(image ? 10021 : 10042));
                    if (image)
                        state(30730, false);
                }
            } else {
                popup->RemoveMenu(30765, MF_BYCOMMAND);
                state(30042, true);
            }
        }
    } else {
        for (UINT id : {30033u, 30035u, 30709u, 30815u})
            popup->RemoveMenu(id, MF_BYCOMMAND);
    }
    return popup;
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

bool CTreeCtrlKALDO::IsDropMarkerShown() { return Marker().shown; }
int CTreeCtrlKALDO::GetDropMarkerY() { return Marker().y; }

// Action 0 erases the marker, 1 draws it unless one is shown, 2 moves it and 3 draws without
// erasing the old one. Besides drawing, it sets m_DropBefore, which Drop reads.
void CTreeCtrlKALDO::DrawDropMarker(HTREEITEM item, int action, int y)
{
    DropMarker& m = Marker();
    const auto draw = [this](const CRect& row, int at) {
        CDC* dc = GetDC();
        if (!dc)
            return;
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        CBrush brush(RGB(0, 0, 0));
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = dc->SelectObject(&brush);
        // With a black pen and brush this mode inverts the pixels, so drawing the same shape twice
        // restores the screen.
        const int mode = dc->SetROP2(R2_NOTXORPEN);
        const POINT pts[6] = {{row.left, at - 5}, {row.left + 4, at - 1}, {row.right, at - 1},
                              {row.right, at + 1}, {row.left + 4, at + 1}, {row.left, at + 5}};
        dc->Polygon(pts, 6);
        dc->SetROP2(mode);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
        ReleaseDC(dc);
    };
    if (action == 0) {
        if (m.shown) {
            draw(m.row, m.y);
            m.shown = false;
        }
        return;
    }
    if (action == 1 && m.shown)
        return;
    CRect row;
    if (!item || !GetItemRect(item, &row, FALSE))
        return;
    int at;
    // The nearer edge of the row decides. For a row from 40 to 56, y = 47 puts the marker at 40
    // and drops before the item; y = 49 puts it at 56 and drops after.
    if ((row.top + row.bottom) / 2 >= y) {
        m_DropBefore = 1;
        at = row.top;
    } else {
        m_DropBefore = 0;
        at = row.bottom;
    }
    if (action != 3 && m.shown) {
        // The bottom of one row is the top of the next, so the marker may stay while its meaning
        // changes; m_DropBefore has therefore been set before this return.
        if (at == m.y)
            return;
        draw(m.row, m.y);
    }
    draw(row, at);
    m.row = row;
    m.y = at;
    m.shown = true;
}

void CTreeCtrlKALDO::OnBeginDrag(NMHDR* nm, LRESULT* result)
{
    auto* tv = reinterpret_cast<NMTREEVIEW*>(nm);
    HTREEITEM item = tv->itemNew.hItem;
    // Makes sure the dragged item is part of the selection, because Drop moves the selected
    // operations.
    if (item && !IsInSelection(item)) {
        SelectItem(item);
        SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
        m_Selection.AddTail(item);
    }
    m_Dragging = 1;
    // With the capture, moves and the button release arrive even when the pointer is outside the
    // tree.
    SetCapture();
    // Forgets a marker left from earlier; otherwise a later erase could invert pixels that carry
    // no marker.
    Marker().shown = false;
    DrawDropMarker(item, 3, tv->ptDrag.y);
    *result = 0;
}

// Hovering and scrolling share one timer id, so a single kill stops either of them and both flags
// are cleared together.
void CTreeCtrlKALDO::StopDragTimers()
{
    if (m_HoverTimer || m_ScrollTimer)
        KillTimer(TREE_DRAG_TIMER);
    m_HoverTimer = m_ScrollTimer = 0;
}

void CTreeCtrlKALDO::OnMouseMove(UINT flags, CPoint point)
{
    if (m_Dragging) {
        m_LastDragPoint = point;
        UINT where = 0;
        HTREEITEM item = HitTest(point, &where);
        // Over an item the scroll timer is stopped and the hover timer may start; elsewhere it is
        // the reverse. So at most one of the two runs, which the shared id requires.
        if (item && !(where & (TVHT_ABOVE | TVHT_BELOW))) {
            DrawDropMarker(item, 2, point.y);
            m_DropTarget = item;
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
            if (m_ScrollTimer) {
                KillTimer(TREE_DRAG_TIMER);
                m_ScrollTimer = 0;
            }
            // The hover timer starts only over an expand button and opens or closes that item in
            // OnTimer.
            if ((where & TVHT_ONITEMBUTTON) && !m_HoverTimer)
                m_HoverTimer = SetTimer(TREE_DRAG_TIMER, TREE_DRAG_PERIOD);
        } else {
            // The marker goes before any scrolling: it is drawn at fixed coordinates, and the
            // scrolled pixels would no longer match when it is erased.
            DrawDropMarker(nullptr, 0, 0);
            SetCursor(LoadCursor(nullptr, IDC_NO));
            m_DropTarget = nullptr;
            if (m_HoverTimer) {
                KillTimer(TREE_DRAG_TIMER);
                m_HoverTimer = 0;
            }
            CRect client;
            GetClientRect(&client);
            if (point.y < client.top) {
                // Each move outside scrolls one line at once, and the timer carries on while the
                // pointer rests.
                SendMessage(WM_VSCROLL, SB_LINEUP);
                if (!m_ScrollTimer)
                    m_ScrollTimer = SetTimer(TREE_DRAG_TIMER, TREE_DRAG_PERIOD);
            } else if (point.y > client.bottom) {
                SendMessage(WM_VSCROLL, SB_LINEDOWN);
                if (!m_ScrollTimer)
                    m_ScrollTimer = SetTimer(TREE_DRAG_TIMER, TREE_DRAG_PERIOD);
            }
        }
    }
    (void)flags;
    Default();
}

void CTreeCtrlKALDO::OnTimer(UINT_PTR id)
{
    // Ticks that do not belong to a running drag go to the control.
    if (id != TREE_DRAG_TIMER || (!m_HoverTimer && !m_ScrollTimer)) {
        Default();
        return;
    }
    // The pointer is where the last move of the drag put it (the capture holds it).
    CPoint screen = m_LastDragPoint;
    ClientToScreen(&screen);
    if (m_HoverTimer) {
        const CPoint p = m_LastDragPoint;
        UINT where = 0;
        HTREEITEM item = HitTest(p, &where);
        // The pointer must still be on the button of the item that the last move recorded. The
        // marker is erased before expanding, as the rows below shift.
        if (item && item == m_DropTarget && (where & TVHT_ONITEMBUTTON) && GetChildItem(item)) {
            DrawDropMarker(nullptr, 0, 0);
            Expand(item, (GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND);
        }
        return;
    }
    CRect window;
    GetWindowRect(&window);
    // Works in screen coordinates with a margin of 10 pixels inside the window: with the top edge
    // at 100, a pointer above 110 scrolls up.
    if (screen.y < window.top + 10) {
        DrawDropMarker(nullptr, 0, 0);
        SendMessage(WM_VSCROLL, SB_LINEUP);
    } else if (screen.y > window.bottom - 10) {
        DrawDropMarker(nullptr, 0, 0);
        SendMessage(WM_VSCROLL, SB_LINEDOWN);
    }
}

void CTreeCtrlKALDO::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    if (!m_Dragging) {
        Default();
        return;
    }
    Drop();
}

// Moves the selected machinings next to the target in m_SortedUsinages, then rebuilds the tree
// from the document. Each way out must call end, or the capture and m_Dragging would stay set.
void CTreeCtrlKALDO::Drop()
{
    StopDragTimers();
    DrawDropMarker(nullptr, 0, 0);
    const auto end = [this]() {
        ReleaseCapture();
        m_Dragging = 0;
    };
    if (!m_DropTarget || !m_Document) {
        MessageBeep(0);
        end();
        return;
    }
    // Remembers collapsed items by their data, because the rebuild replaces the handles. Items
    // without children count as collapsed too, which makes no difference for them.
    std::set<DWORD_PTR> collapsed;
    for (HTREEITEM item = GetRootItem(); item; item = GetNextItemDeep(item, false))
        if (!(GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED))
            collapsed.insert(GetItemData(item));
    // Where the block goes: a parent item stands for its first leaf, before it.
    CTypedPtrList<CObList, COneUsinage*>& order = m_Document->m_SortedUsinages;
    auto* target = reinterpret_cast<COneUsinage*>(GetItemData(m_DropTarget));
    // Only an operation item can be in the order. Planes, tools and shapes not found there fall
    // through to their first leaf below.
    POSITION targetPos = GetItemImageIndex(m_DropTarget) == TREE_IMAGE_OPERATION ? order.Find(target) : nullptr;
    if (!targetPos) {
        // A group has no position of its own, so the block goes in front of its first machining,
        // whichever half of the row was hit.
        m_DropBefore = 1;
        HTREEITEM leaf = m_DropTarget;
        while (HTREEITEM child = GetChildItem(leaf))
            leaf = child;
        target = GetItemUsinage(leaf);
        targetPos = target ? order.Find(target) : nullptr;
    }
    if (!targetPos) {
        // Nothing under the item is machined: the order stays.
        MessageBeep(0);
        end();
        return;
    }
    CUsinagePtrList moved;
    // Mode 1 leaves out shapes, which are not moved in the machining order.
    GetSelectedUsinages(moved, 1);
    RemoveUsinages(moved);
    // In order A B C D with B and D moved to A: before A gives B D A C, as each goes in right
    // before the target; after A gives A B D C, because the insertion point advances with each
    // operation. Both ways keep the block's own order.
    POSITION after = targetPos;
    for (POSITION pos = moved.GetHeadPosition(); pos;) {
        COneUsinage* op = moved.GetNext(pos);
        // A target that is itself being moved keeps its place, since its list position is the
        // anchor for the others.
        if (op == target)
            continue;
        POSITION at = order.Find(op);
        if (!at)
            continue;
        order.RemoveAt(at);
        if (m_DropBefore)
            order.InsertBefore(targetPos, op);
        else
            after = order.InsertAfter(after, op);
    }
    // The side view refills the tree when there is one; otherwise the tree rebuilds itself with
    // the present flags.
    if (m_SideView)
        m_SideView->FillTree(m_ViewFlags);
    else
        RebuildByMode();
    RefreshItems(true);
    // Items whose data was not recorded as collapsed are opened. If the same tool or plane has
    // several items, one collapsed item keeps them all closed.
    for (HTREEITEM item = GetRootItem(); item; item = GetNextItemDeep(item, false))
        if (!collapsed.count(GetItemData(item)))
            Expand(item, TVE_EXPAND);
    m_Document->SetModifiedFlag(TRUE);
    // The toolpaths are recomputed for the new order before the views are told to update.
    m_Document->RecomputeToolpaths();
    m_Document->UpdateAllViews(nullptr);
    end();
}
