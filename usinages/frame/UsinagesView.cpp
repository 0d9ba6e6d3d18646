#include "frame/UsinagesView.h"

#include <algorithm>

#include "document/UsinagesDoc.h"
#include "operations/OneUsinage.h"
#include "frame/Graphic.h"
#include "geometry/ActiveView.h"
#include "frame/ListCtrlLayer.h"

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

void CUsinages_View::SelectUsinage(COneUsinage* op)
{
    m_Selected.clear();
    if (op)
        m_Selected.push_back(op);
}

void CUsinages_View::OnEdition()
{
    if (m_Selected.empty())
        return;
    COneUsinage* op = m_Selected.front();
    if (op->Edit() != IDOK)
        return;
    op->UpdateAfterEdit();
    if (auto* doc = dynamic_cast<CUsinagesDoc*>(GetDocument())) {
        doc->SetModifiedFlag(TRUE);
        doc->RecomputeToolpaths();
        doc->UpdateAllViews(nullptr);
    }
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
