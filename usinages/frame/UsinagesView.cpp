/*
 * Runs the side panel: a view holding a tabbed property sheet with two operation trees, a layer
 * list and, for a while, one operation edit page. The view hands its document to the trees before
 * it has them build, refresh or insert, and OnInitialUpdate must create the sheet before the trees
 * can be filled. The open edit page is shared through CGraphic, while closed ones wait in the
 * sheet's own list until a posted message deletes them. The view also keeps its own list of
 * selected operations, apart from the trees' item selections.
 */
#include "frame/UsinagesView.h"

#include <algorithm>

#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "geometry/ActiveView.h"
#include "frame/ListCtrlLayer.h"
#include "frame/UviewPageEdit.h"
#include "frame/TreeCtrlKALDO.h"

CUviewPPage3::CUviewPPage3() : CPropertyPage(IDD), m_List(new CListCtrlLayer)
{
    m_strCaption = "Calq";
}

CUviewPPage3::~CUviewPPage3() = default;

void CUviewPPage3::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Calq");
}

BOOL CUviewPPage3::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The list window is created once; a later call finds its handle and keeps it.
    if (!m_List->m_hWnd) {
        CRect r;
        GetClientRect(&r);
        m_List->CreateList(this, r, IDC_LAYERS_LIST);
    }
    return TRUE;
}

void CUviewPPage3::FitLayersList(int width, int height)
{
    // A size message can come before OnInitDialog has created the list, and a collapsed panel
    // gives zero sizes; both are ignored.
    if (m_List->m_hWnd && width > 0 && height > 0)
        m_List->MoveWindow(0, 0, width, height);
}

void CUviewPPage3::RegisterHandlers(CHandlerTable& table)
{
    CPropertyPage::RegisterHandlers(table);
    table.OnSize([this](UINT, int cx, int cy) { FitLayersList(cx, cy); });
    table.OnMessage(WM_LIST_CHECK_CHANGED, [this](WPARAM w, LPARAM) -> LRESULT {
        m_List->OnCheckChanged(static_cast<int>(w));
        return 0;
    });
    table.OnMessage(WM_LIST_CELL_EDITED, [this](WPARAM w, LPARAM l) -> LRESULT {
        m_List->OnCellEdited(static_cast<int>(w), static_cast<int>(l));
        return 0;
    });
}

CUviewPSheet::CUviewPSheet() : CPropertySheet("")
{
    AddPage(&m_Page1);
    AddPage(&m_Page2);
    AddPage(&m_Page3);
}

CUviewPSheet::~CUviewPSheet()
{
    // Pages whose delete message has not been handled yet are still owned here.
    for (CUviewPageEdit* page : m_closedPages)
        delete page;
    // The open page is shared through CGraphic, so it is deleted only if it sits in this sheet,
    // and taken out first so that the sheet keeps no pointer to it.
    if (CUviewPageEdit* page = CGraphic::GetOpenEditPage(); page && GetPageIndex(page) >= 0) {
        RemovePage(page);
        delete page;
    }
}

void CUviewPSheet::RegisterHandlers(CHandlerTable& table)
{
    CPropertySheet::RegisterHandlers(table);
    table.OnMessage(WM_DELETE_EDIT_PAGE, [this](WPARAM, LPARAM l) -> LRESULT {
        auto* page = reinterpret_cast<CUviewPageEdit*>(l);
        // The pointer is only compared until it is found in the list; an unknown one is ignored,
        // so no page is deleted twice.
        auto it = std::find(m_closedPages.begin(), m_closedPages.end(), page);
        if (it != m_closedPages.end()) {
            m_closedPages.erase(it);
            delete page;
        }
        return 0;
    });
    table.OnSize([this](UINT, int, int) { LayoutEditPage(); });
}

BOOL CUviewPSheet::OpenEditPage(CUviewPageEdit* page)
{
    // One edit page can be open at a time. On FALSE the page was neither added nor deleted, so it
    // stays with the caller.
    if (!page || CGraphic::GetOpenEditPage())
        return FALSE;
    CGraphic::SetOpenEditPage(page);
    AddPage(page);
    SetActivePage(page);
    return TRUE;
}

// Takes ownership of the page. Posting the deletion lets a handler of the page that is still
// running return first. Without a sheet window nothing can be posted and the page dies at once, so
// callers must not use it after this call.
void CUviewPSheet::DeletePageLater(CUviewPageEdit* page)
{
    if (!page)
        return;
    if (!m_hWnd) {
        delete page;
        return;
    }
    m_closedPages.push_back(page);
    PostMessage(WM_DELETE_EDIT_PAGE, 0, reinterpret_cast<LPARAM>(page));
}

void CUviewPSheet::LayoutEditPage()
{
    CUviewPageEdit* page = CGraphic::GetOpenEditPage();
    if (!page || !page->m_hWnd || GetPageIndex(page) < 0)
        return;
    CRect r;
    page->GetClientRect(&r);
    page->LayoutButtons(SIZE_RESTORED, r.Width(), r.Height());
}

CUsinages_View::CUsinages_View() = default;
CUsinages_View::~CUsinages_View() = default;


void CUsinages_View::OnInitialUpdate()
{
    for (CTreeCtrlKALDO* tree : {&GetTypeTree(), &GetSortedTree()}) {
        tree->m_Document = GetUsinagesDoc();
        tree->m_SideView = this;
    }
    // The sheet is built and the trees are filled only on the first call; later calls just renew
    // the trees' pointers.
    if (!m_Sheet.m_hWnd) {
        m_Sheet.SetTabStyle(true, 0);
        m_Sheet.Create(this, WS_CHILD | WS_VISIBLE);
        // Every page window exists; the first page shows.
        for (int page : {2, 1, 0})
            m_Sheet.SetActivePage(page);
        // What the document held before the trees existed.
        for (CTreeCtrlKALDO* tree : {&GetTypeTree(), &GetSortedTree()})
            tree->RebuildByMode();
        CRect r;
        GetClientRect(&r);
        m_Sheet.MoveWindow(0, 0, r.Width(), r.Height());
    }
    CView::OnInitialUpdate();
}

CUsinagesDoc* CUsinages_View::GetUsinagesDoc() const
{
    return dynamic_cast<CUsinagesDoc*>(GetDocument());
}

CTreeCtrlKALDO& CUsinages_View::GetActiveTree()
{
    // Any index other than 0 gives the sorted tree, also when the layer or edit page is in front.
    return m_Sheet.GetActiveIndex() == 0 ? GetTypeTree() : GetSortedTree();
}

void CUsinages_View::AddUsinage(COneUsinage* op)
{
    for (CTreeCtrlKALDO* tree : {&GetTypeTree(), &GetSortedTree()}) {
        tree->m_Document = GetUsinagesDoc();
        tree->InsertUsinage(op);
    }
}

void CUsinages_View::FillTree(BYTE viewFlags)
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    // An empty document leaves the old items in place; ClearTrees is what removes them.
    if (!doc || doc->GetUsinages().IsEmpty())
        return;
    CTreeCtrlKALDO& tree = GetActiveTree();
    tree.m_Document = doc;
    // The tree keeps its own work-plane bit and takes the other bits from the argument: 3 (work
    // planes, shapes) with an argument of 4 becomes 5. If both shape and tool bits are given,
    // shapes win below.
    tree.m_ViewFlags = static_cast<BYTE>((tree.m_ViewFlags & TREE_WORK_PLANES) | (viewFlags & ~TREE_WORK_PLANES));
    if (viewFlags & TREE_BY_SHAPES)
        tree.BuildByShapes();
    else if (viewFlags & TREE_BY_TOOLS)
        tree.BuildByTools();
    else
        tree.BuildFlat();
}

void CUsinages_View::RefreshTree(CTreeCtrlKALDO* tree)
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    if (!doc || doc->GetUsinages().IsEmpty())
        return;
    CTreeCtrlKALDO& t = tree ? *tree : GetActiveTree();
    t.m_Document = doc;
    SetRedraw(FALSE);
    t.RebuildByMode();
    SetRedraw(TRUE);
}

void CUsinages_View::RefreshTrees()
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    CTreeCtrlKALDO& type = GetTypeTree();
    type.m_Document = doc;
    type.RefreshItems(false);
    // Work-plane items are added for flags 1 or 3, but not for 5, where tools are the parents.
    if (doc && (type.m_ViewFlags & TREE_WORK_PLANES) && !(type.m_ViewFlags & TREE_BY_TOOLS))
        type.InsertWorkPlaneItems(doc->GetGeomPool());
    GetSortedTree().m_Document = doc;
    GetSortedTree().RefreshItems(true);
}

void CUsinages_View::ClearTrees()
{
    for (CTreeCtrlKALDO* tree : {&GetTypeTree(), &GetSortedTree()}) {
        if (!tree->m_hWnd)
            continue;
        // The selection goes first because it holds item handles, which DeleteAllItems makes
        // invalid.
        tree->SelectItem(nullptr);
        tree->ClearSelection();
        tree->DeleteAllItems();
    }
    m_Clipboard.RemoveAll();
}

void CUsinages_View::RegisterHandlers(CHandlerTable& table)
{
    CView::RegisterHandlers(table);
    table.OnSize([this](UINT, int cx, int cy) {
        if (m_Sheet.m_hWnd) {
            // Tabs of equal width in one line at the bottom.
            m_Sheet.SetTabStyle(true, std::max(20, (cx - 10) / std::max(1, m_Sheet.GetPageCount())));
            m_Sheet.MoveWindow(0, 0, cx, cy);
        }
    });
}

// Keeps each operation at most once and never adds null; deselecting one that is not listed
// changes nothing.
void CUsinages_View::SetUsinageSelected(COneUsinage* op, bool select, int)
{
    auto at = std::find(m_Selected.begin(), m_Selected.end(), op);
    if (select && op && at == m_Selected.end())
        m_Selected.push_back(op);
    else if (!select && at != m_Selected.end())
        m_Selected.erase(at);
}

void CUsinages_View::HighlightSelectionIfAny()
{
    if (!m_Sheet.m_hWnd)
        return;
    // Only operations still in the document.
    auto* doc = dynamic_cast<CUsinagesDoc*>(GetDocument());
    // Entries that have left the document are skipped here but stay in the list.
    for (COneUsinage* op : m_Selected)
        if (doc && doc->m_Usinages.Find(op))
            if (CActiveView* v = GetActiveView())
                v->DrawUsinage(op, 2);
}
