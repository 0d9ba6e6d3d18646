/*
 * Gives the contour routines null-tolerant access to the document, pick and view, and judges
 * chains by the end points of their elements.
 */
#include "picking/ContourTools.h"

#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/Chains.h"
#include "geometry/Geometrie.h"
#include "picking/Pick.h"

CUsinagesDoc* ContourDoc()
{
    CMainFrame* f = GetMainFrame();
    return f ? f->GetDoc() : nullptr;
}

// Null also when another kind of tool is running, which the completion routines take as a reason
// to stop.
CPick* CurrentPickOf(CUsinagesDoc* doc)
{
    return doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
}

void EndContourPick(CUsinagesDoc* doc)
{
    if (doc)
        doc->DeleteCurrentTool();
    if (CMainFrame* f = GetMainFrame())
        f->SetCommandCallback(nullptr);
}

void RedrawContourView()
{
    CMainFrame* f = GetMainFrame();
    if (CGraphic* g = f ? f->GetGraphic() : nullptr; g && g->m_hWnd) {
        // UpdateWindow paints what was already pending; the area invalidated next is painted when
        // messages are processed again, for instance while a message box is open.
        g->UpdateWindow();
        g->Invalidate(TRUE);
    }
}

void InvalidateContourView()
{
    CMainFrame* f = GetMainFrame();
    if (CGraphic* g = f ? f->GetGraphic() : nullptr; g && g->m_hWnd)
        g->Invalidate(TRUE);
}

CVector StartOf(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    if (auto* g = dynamic_cast<CGeometrie*>(e))
        g->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector EndOf(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    if (auto* g = dynamic_cast<CGeometrie*>(e))
        g->GetEndPoint(p.x, p.y, p.z);
    return p;
}

// Elements must already be in running order and direction. An empty chain is not closed; a single
// element is when its own ends meet.
bool Chain_Closes(const CGraphicElemList& chain)
{
    if (chain.IsEmpty())
        return false;
    POSITION pos = chain.GetHeadPosition();
    CVector end = EndOf(chain.GetNext(pos));
    while (pos) {
        CGraphicElem* e = chain.GetNext(pos);
        if (StartOf(e).Dist(end) > GEOM_TOL)
            return false;
        end = EndOf(e);
    }
    return end.Dist(StartOf(chain.GetHead())) <= GEOM_TOL;
}

void OrientClockwise(CGraphicElemList& chain)
{
    CVector min, max;
    const int n = static_cast<int>(chain.GetCount());
    // Only a result of 1 triggers the reversal; any other leaves the chain as it is.
    if (GetListRunBox(chain, 0, n, &min, &max) == 1)
        Elems_Reverse(chain, 0, n, false);
}
