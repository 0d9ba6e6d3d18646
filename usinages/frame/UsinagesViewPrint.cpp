// The side view's printing: the graphic view drawn on the page, scaled to it with a margin and
// centred, and put back as it was on the screen afterwards.
#include "frame/UsinagesView.h"

#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "ui/Controls.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/PrintDialog.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

CGraphic* Graphic()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetGraphic() : nullptr;
}

// The scale field the hook adds to a print dialog, kept until the next dialog.
struct ScaleField {
    CFont font;
    CStatic label;
    CEdit edit;
};
std::unique_ptr<ScaleField> g_ScaleField;

} // namespace

UINT_PTR PrintDialogHook(HWND dialog, UINT message, WPARAM, LPARAM)
{
    CWnd* dlg = message == WM_INITDIALOG ? CWnd::FromHandle(dialog) : nullptr;
    if (!dlg)
        return 0;
    for (int id : {CPrintDialog::IDC_PD_FROM, CPrintDialog::IDC_PD_TO, CPrintDialog::IDC_PD_FROM_LABEL,
                   CPrintDialog::IDC_PD_TO_LABEL, CPrintDialog::IDC_PD_SELECTION, CPrintDialog::IDC_PD_HELP})
        if (CWnd* w = dlg->GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    if (CWnd* pages = dlg->GetDlgItem(CPrintDialog::IDC_PD_PAGES)) {
        pages->EnableWindow(TRUE);
        pages->SetWindowText("Ecran");
    }
    // "Echelle :" and "1.0", 20 units above the OK button, from the range group's left edge.
    CRect ok, group;
    CWnd* okButton = dlg->GetDlgItem(IDOK);
    CWnd* range = dlg->GetDlgItem(CPrintDialog::IDC_PD_RANGE);
    if (okButton)
        okButton->GetWindowRect(&ok);
    if (range)
        range->GetWindowRect(&group);
    dlg->ScreenToClient(&ok);
    dlg->ScreenToClient(&group);
    g_ScaleField = std::make_unique<ScaleField>();
    ScaleField& f = *g_ScaleField;
    f.font.CreateFont(-11, 0, 0, 0, FW_MEDIUM, FALSE, FALSE, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_DECORATIVE, nullptr);
    const int top = ok.top - 20;
    f.label.Create("Echelle :", WS_CHILD | WS_VISIBLE, CRect(group.left, top, group.left + 60, top + 15), dlg);
    f.edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                  CRect(group.left + 70, top, group.left + 110, top + 15), dlg, IDC_PRINT_SCALE);
    f.edit.SetWindowText("1.0");
    f.label.SetFont(&f.font);
    f.edit.SetFont(&f.font);
    return 0;
}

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
    if (info->m_pPD) {
        info->m_pPD->m_pd.nMaxPage = 1;
        info->m_pPD->m_pd.Flags |= PD_ENABLEPRINTHOOK;
        info->m_pPD->m_pd.lpfnPrintHook = &PrintDialogHook;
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
