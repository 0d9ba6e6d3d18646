#include "frame/UsinagesView.h"

#include <algorithm>

#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "geometry/ActiveView.h"
#include "frame/ListCtrlLayer.h"
#include "frame/UviewPageEdit.h"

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
    if (!m_List->m_hWnd) {
        CRect r;
        GetClientRect(&r);
        m_List->CreateList(this, r, IDC_LAYERS_LIST);
    }
    return TRUE;
}

void CUviewPPage3::FitLayersList(int width, int height)
{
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
    AddPage(&m_Page3);
}

CUviewPSheet::~CUviewPSheet()
{
    for (CUviewPageEdit* page : m_closedPages)
        delete page;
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
    if (!page || CGraphic::GetOpenEditPage())
        return FALSE;
    CGraphic::SetOpenEditPage(page);
    AddPage(page);
    SetActivePage(page);
    return TRUE;
}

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

void CUsinages_View::OnDraw(CDC*) {}

void CUsinages_View::OnInitialUpdate()
{
    if (!m_Sheet.m_hWnd) {
        m_Sheet.Create(this, WS_CHILD | WS_VISIBLE);
        CRect r;
        GetClientRect(&r);
        m_Sheet.MoveWindow(0, 0, r.Width(), r.Height());
    }
    CView::OnInitialUpdate();
}

void CUsinages_View::RegisterHandlers(CHandlerTable& table)
{
    CView::RegisterHandlers(table);
    table.OnSize([this](UINT, int cx, int cy) {
        if (m_Sheet.m_hWnd)
            m_Sheet.MoveWindow(0, 0, cx, cy);
    });
}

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
    for (COneUsinage* op : m_Selected)
        if (doc && doc->m_Usinages.Find(op))
            if (CActiveView* v = GetActiveView())
                v->DrawUsinage(op, 2);
}
