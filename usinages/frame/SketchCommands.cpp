// Geometry drawn in the sketcher: free elements into the geometry pool, and new built
// milling and turning profiles, drawn from nothing or from a sketch shape.
#include "frame/MainFrame.h"

#include "base/filesys.h"
#include "document/AppState.h"
#include "document/SketchExchange.h"
#include "document/UsinagesDoc.h"
#include "frame/FrameMenus.h"
#include "frame/Graphic.h"
#include "geometry/BuildProfile.h"
#include "geometry/Chains.h"
#include "geometry/Geometrie.h"
#include "operations/GeomPool.h"
#include "operations/ProfilsUser.h"
#include "operations/SketchHandOver.h"
#include "shapes/ProfilsPSheet.h"

#include <algorithm>

namespace {

void Widen(CVector& min, CVector& max, const CVector& a, const CVector& b)
{
    min.Set(std::min(min.x, a.x), std::min(min.y, a.y), std::min(min.z, a.z));
    max.Set(std::max(max.x, b.x), std::max(max.y, b.y), std::max(max.z, b.z));
}

// What the sketcher returned, seen: when part of its box lies outside the graphic window as it
// shows the drawing now, the whole drawing is fitted (as "Plein ecran"); a box in view leaves
// the view as the user set it.
void BringIntoView(CGraphic* view, const CVector& min, const CVector& max)
{
    if (!view || !view->m_hWnd || min.x > max.x)
        return;
    CMatrix44 screen;
    view->GetScreenMatrix(screen);
    CRect client;
    view->GetClientRect(&client);
    for (int i = 0; i < 8; ++i) {
        CVector c((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
        c.Transform(screen);
        if (!(c.x >= client.left && c.x <= client.right && c.y >= client.top && c.y <= client.bottom)) {
            view->ZoomAll();
            return;
        }
    }
}

}  // namespace

void CMainFrame::RegisterSketchCommands()
{
    SketchExchange_Install();
    const auto add = [this](UINT first, UINT last, std::function<void(UINT)> run) {
        FrameCommands_Register(first, last, std::move(run));
        m_Registered.push_back({first, last});
    };
    add(30793, 30793, [this](UINT) { OnDrawWithSketcher(); });
    add(30794, 30794, [this](UINT) { OnNewSketchContour(); });
    add(30795, 30795, [this](UINT) { OnNewParametricProfile(); });
    // The shape file: the data folder's shape folder and the text of the chosen item.
    const auto shapePath = [this](UINT id, const char* folder) {
        CString text;
        m_Menu.GetMenuString(id, text, MF_BYCOMMAND);
        CString path;
        path.Format("%s\\formes\\%s\\", MivoSettings().systemFilesFolder.GetString(), folder);
        return path + text;
    };
    add(ID_MILLING_SHAPE_FIRST, ID_MILLING_SHAPE_LAST,
        [this, shapePath](UINT id) { NewSketchContourFromShape(shapePath(id, "qilo_fraisage")); });
    add(ID_TURNING_SHAPE_FIRST, ID_TURNING_SHAPE_LAST,
        [this, shapePath](UINT id) { NewParametricProfileFromShape(shapePath(id, "qilo_tournage")); });
}

void CMainFrame::OnDrawWithSketcher()
{
    CUsinagesDoc* doc = GetDoc();
    auto* pool = doc ? dynamic_cast<CGeom_pool*>(doc->GetGeomPool()) : nullptr;
    if (!pool)
        return;
    // A file left by an earlier run is not taken for this run's drawing.
    const CString usi = ExchangeFilePath("exchange.usi");
    DeleteFile(usi);
    RunSketcher(CString());
    CGrElemTree read;
    if (!ReadExchangeUsi(read))
        return;
    int added = 0;
    CVector min(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), max(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    if (!read.IsEmpty()) {
        CGrElemTreeList chains;
        Elems_To_Chains(&read, &chains);
        pool->NewUndoStep();
        while (!chains.IsEmpty()) {
            CGrElemTree* chain = chains.RemoveHead();
            while (!chain->IsEmpty()) {
                auto* g = dynamic_cast<CGeometrie*>(chain->RemoveHead());
                if (!g || g->GetLength() < GEOM_TOL) {
                    delete g;
                    continue;
                }
                g->SetZ(0.0);
                g->GetAttributes() = doc->m_CurrentAttributes;
                pool->AddElem(g);
                CVector a, b;
                g->GetBoundingBox(&a, &b);
                Widen(min, max, a, b);
                ++added;
            }
            delete chain;
        }
    }
    read.DeleteAll();
    DeleteFile(usi);
    if (m_Graphic && m_Graphic->m_hWnd)
        m_Graphic->Invalidate(TRUE);
    BringIntoView(m_Graphic, min, max);
    // The drawing is part of the document: closing now asks to save it.
    if (added > 0)
        doc->SetModifiedFlag(TRUE);
}

void CMainFrame::NewSketchProfile(bool turning, bool shape, const CString& path)
{
    CUsinagesDoc* doc = GetDoc();
    if (!doc)
        return;
    auto* sheet = new CProfils_PSheet(nullptr, CString());
    CGeomPage* page = sheet->GetGeomPage();
    for (CFormulaValue* v : {&page->a, &page->x, &page->y, &page->z, &page->d})
        v->SetValue(0.0);
    if (turning)
        page->machType = 1;
    auto* op = new CProfils_builded(sheet, doc->GetNewGroupNumber());
    op->SetReferentiel(doc->m_CurrentAttributes.GetReferential(), false);
    if (shape)
        op->LoadParametricsData(CString(ToPosixPath(path.GetString()).c_str()));
    op->EditInSketcher();
    if (!op->geometry || op->geometry->IsEmpty()) {
        delete op;
        return;
    }
    BYTE sideRequest = 0;
    if (!turning) {
        auto* builder = new CBuildProfile(doc);
        doc->DeleteProfileBuilder();
        doc->m_ProfileBuilder = builder;
        CProfileSheetData data;
        builder->FillProfile(*op->geometry, data);
        page->z = data.z;
        page->machType = data.kind;
        // An open chain, or one that is not planar, asks its side.
        sideRequest = data.state != 0 ? 1 : 0;
        if (!shape)
            page->machType = 0;
        doc->DeleteProfileBuilder();
    } else if (!op->IsClosedProfile()) {
        sideRequest = 2;
    }
    doc->AppendUsinage(op);
    doc->ShowInSidePanel(op);
    if (sideRequest != 0)
        BeginOperationSidePick(op);
    doc->SetModifiedFlag(TRUE);
    doc->RecomputeToolpaths();
    doc->UpdateAllViews(nullptr);
    CVector min(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), max(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    op->ComputeBox(&min, &max);
    op->WidenByDrawnPath(min, max);
    BringIntoView(m_Graphic, min, max);
}

void CMainFrame::OnNewSketchContour() { NewSketchProfile(false, false, CString()); }
void CMainFrame::NewSketchContourFromShape(CString path) { NewSketchProfile(false, true, path); }
void CMainFrame::OnNewParametricProfile() { NewSketchProfile(true, false, CString()); }
void CMainFrame::NewParametricProfileFromShape(CString path) { NewSketchProfile(true, true, path); }
