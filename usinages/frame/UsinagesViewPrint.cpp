// The side view's printing: the graphic view drawn on the page, scaled to it with a margin and
// centred, and put back as it was on the screen afterwards.
#include "frame/UsinagesView.h"

#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "ui/DC.h"

#include <algorithm>
#include <cstdlib>

namespace {

CGraphic* Graphic()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetGraphic() : nullptr;
}

} // namespace

void CUsinages_View::OnDraw(CDC* dc)
{
    if (!dc || !dc->IsPrinting() || !GetUsinagesDoc())
        return;
    if (CGraphic* g = Graphic())
        g->OnPrint(dc, m_PrintInfo);
}

BOOL CUsinages_View::OnPreparePrinting(CPrintInfo* info)
{
    if (!info)
        return FALSE;
    CGraphic* g = Graphic();
    if (GetUsinagesDoc() && g) {
        m_SavedCentre = g->GetPanOffset();
        m_SavedZoom = g->GetScale();
        m_SavedArea = g->GetRenderArea();
        CRect client;
        g->GetClientRect(&client);
        client.NormalizeRect();
        info->m_rectDraw = client;
        info->m_nNumPreviewPages = 1;
    }
    return CView::OnPreparePrinting(info);
}

void CUsinages_View::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    m_PrintInfo = info;
    CGraphic* g = Graphic();
    if (!info || !g || !GetUsinagesDoc())
        return;
    // The page in device pixels, as logical units.
    CRect pageRect(0, 0, info->m_rectDraw.Width(), info->m_rectDraw.Height());
    if (dc)
        dc->DPtoLP(&pageRect);
    const CSize page(std::abs(pageRect.Width()), std::abs(pageRect.Height()));
    const double w = std::max(1, m_SavedArea.Width()), h = std::max(1, m_SavedArea.Height());
    double zoom = m_SavedZoom * std::min(page.cx / w, page.cy / h);
    zoom -= zoom * 0.1;
    g->SetScale(zoom);
    g->SetRenderArea(0, 0, page.cx, page.cy);
    // The screen's centre lands on the page's centre: the origin's place keeps its distance
    // from it, scaled as the drawing is.
    const double f = m_SavedZoom != 0 ? zoom / m_SavedZoom : 1.0;
    const CPoint c = m_SavedArea.CenterPoint();
    g->SetPanOffset(CVector(page.cx / 2.0 + (m_SavedCentre.x - c.x) * f, page.cy / 2.0 + (m_SavedCentre.y - c.y) * f,
                            m_SavedCentre.z));
    m_PrintedZoom = zoom;
    m_PrintedArea = g->GetRenderArea();
    m_PrintedCentre = g->GetPanOffset();
}

void CUsinages_View::OnEndPrinting(CDC*, CPrintInfo*)
{
    m_PrintInfo = nullptr;
    CGraphic* g = Graphic();
    if (!g || !GetUsinagesDoc())
        return;
    g->SetRenderArea(m_SavedArea.left, m_SavedArea.top, m_SavedArea.right, m_SavedArea.bottom);
    g->SetPanOffset(m_SavedCentre);
    g->SetScale(m_SavedZoom);
}
