// The side view's commands on the selection of the active tree, and the main frame's side of
// the document host that reaches the trees.
#include "frame/UsinagesView.h"

#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/TreeCtrlKALDO.h"
#include "geometry/ActiveView.h"
#include "geometry/Referentiel.h"
#include "operations/OneUsinage.h"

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
};

BOOL CUsinages_View::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    CUsinagesDoc* doc = GetUsinagesDoc();
    const bool any = doc && !doc->GetUsinages().IsEmpty();
    CTreeCtrlKALDO& tree = GetActiveTree();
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
                t->m_ViewFlags ^= TREE_WORK_PLANES;
                RefreshTree(t);
            }
        return TRUE;
    case ID_SIDE_SIMULATE:
        for (HTREEITEM item = tree.GetFirstSelectedItem(); item; item = tree.GetNextSelectedItem()) {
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
    default:
        break;
    }
    return CView::OnCommand(wParam, lParam);
}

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
        op->FreeGlResources();
    }
    doc->SetModifiedFlag(TRUE);
    doc->UpdateAllViews(nullptr);
}

// ---- The main frame's side of the document host.

void CMainFrame::AddUsinageToSideView(COneUsinage* op)
{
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
