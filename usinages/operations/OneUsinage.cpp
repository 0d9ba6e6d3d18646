#include "operations/OneUsinage.h"

#include <algorithm>

#include "contours/Attache.h"
#include "geometry/Goto_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Referentiel.h"
#include "tools/CyclesUsi.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"

IMPLEMENT_DYNAMIC(COneUsinage, CObject)

COneUsinage::COneUsinage(int groupNumber)
    : path(new CGrElemTree), group(groupNumber), secondContour(new CGrElemTree), geometry(new CGrElemTree)
{
}

COneUsinage::~COneUsinage()
{
    if (dependence == 0) {
        if (secondPath && secondPath != path) {
            DeleteElems(secondPath);
            delete secondPath;
        }
        DeleteElems(path);
        delete path;
        delete defUsi;
    }
    secondPath = nullptr;
    path = nullptr;
    defUsi = nullptr;
    DeleteElems(geometry);
    delete geometry;
    DeleteElems(secondContour);
    delete secondContour;
    if (tabs) {
        for (POSITION pos = tabs->GetHeadPosition(); pos;)
            delete tabs->GetNext(pos);
        delete tabs;
    }
}

void COneUsinage::ReattachTabs()
{
    if (!tabs)
        return;
    for (POSITION pos = tabs->GetHeadPosition(); pos;)
        tabs->GetNext(pos)->PlaceOnUsinage(*this);
}

CCyclesUsi* COneUsinage::GetCycle() const
{
    return defUsi ? defUsi->cycle : nullptr;
}

CString COneUsinage::GetCycleText(int markFlag)
{
    CCyclesUsi* cycle = GetCycle();
    if (!cycle)
        return CString();
    const CTool* tool = defUsi->GetTool();
    const int toolNumber = tool ? static_cast<int>(tool->poc_num.value) : 0;
    return cycle->GetDescription(markFlag, toolNumber);
}

void COneUsinage::UpdateAfterEdit()
{
    if (CCyclesUsi* cycle = GetCycle())
        strategy = static_cast<signed char>(cycle->strategy);
    ComputeToolpath();
    time = -1.0;
}

// ---- The operation protocol: base behaviour.

int COneUsinage::GetToolIndex() const
{
    return defUsi ? defUsi->GetToolIndex() : -1;
}

int COneUsinage::GetPathEnd(double& x, double& y, double& z, CVector* toolAxis, CReferentiel** plane)
{
    CGrElemTree* path = GetPathList();
    if (!path)
        return 0;
    for (POSITION pos = path->GetTailPosition(); pos;) {
        CGraphicElem* e = path->GetPrev(pos);
        auto* move = dynamic_cast<CGoto_type*>(e);
        if (!move)
            continue;
        const CVector p = move->GetStoredEnd();
        x = p.x;
        y = p.y;
        z = p.z;
        if (toolAxis)
            toolAxis->Set(0, 0, 1);
        if (plane)
            *plane = attributes.GetReferential();
        return 1;
    }
    return 0;
}

double COneUsinage::GetMachiningTime()
{
    if (time < 0)
        time = 0;
    return time;
}

void COneUsinage::Draw(CDocDrawState* doc, CDC* dc, CMatrix44* screen, int mode)
{
    if (!geometry)
        return;
    for (POSITION pos = geometry->GetHeadPosition(); pos;) {
        CGraphicElem* e = geometry->GetNext(pos);
        if (e && e->GetAttributes().IsVisible())
            e->Draw(doc, dc, screen, mode);
    }
}

void COneUsinage::DrawOnDC(CDocDrawState* doc, CDC* dc, CMatrix44* screen, int mode)
{
    for (CGrElemTree* list : {GetLinkList(), GetPathList()}) {
        if (!list)
            continue;
        for (POSITION pos = list->GetHeadPosition(); pos;)
            if (CGraphicElem* e = list->GetNext(pos))
                e->Draw(doc, dc, screen, mode);
    }
}

bool COneUsinage::ComputeBox(CVector& min, CVector& max)
{
    bool any = false;
    for (CGrElemTree* list : {geometry, GetPathList()}) {
        if (!list)
            continue;
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            CGraphicElem* e = list->GetNext(pos);
            if (!e || dynamic_cast<CGoto_type*>(e))
                continue;
            CVector a, b;
            e->GetBoundingBox(&a, &b);
            if (!any) {
                min = a;
                max = b;
                any = true;
                continue;
            }
            min.Set(std::min(min.x, a.x), std::min(min.y, a.y), std::min(min.z, a.z));
            max.Set(std::max(max.x, b.x), std::max(max.y, b.y), std::max(max.z, b.z));
        }
    }
    return any;
}

void COneUsinage::GetExtentsInFrame(CVector& min, CVector& max, const char*)
{
    if (IsDependent() || !machiningFlag)
        return;
    CVector a, b;
    if (!ComputeBox(a, b))
        return;
    min.Set(std::min(min.x, a.x), std::min(min.y, a.y), std::min(min.z, a.z));
    max.Set(std::max(max.x, b.x), std::max(max.y, b.y), std::max(max.z, b.z));
}

bool COneUsinage::SegmentHits(const CVector&, const CVector&)
{
    return false;
}

void COneUsinage::UpdateBox(const CVector& min, const CVector& max)
{
    boxMin.Set(std::min(boxMin.x, min.x), std::min(boxMin.y, min.y), std::min(boxMin.z, min.z));
    boxMax.Set(std::max(boxMax.x, max.x), std::max(boxMax.y, max.y), std::max(boxMax.z, max.z));
}

void COneUsinage::ComputeBox(CVector* min, CVector* max, const CMatrix44* frame)
{
    boxMin.Set(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET);
    boxMax.Set(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    CMatrix44 m;
    const CMatrix44* used = frame;
    if (CReferentiel* ref = attributes.GetReferential()) {
        m = ref->GetLocalToWorld();
        if (frame)
            m = m * *frame;
        used = &m;
    }
    auto widen = [&](CGrElemTree* tree, bool visibleOnly, const CMatrix44* matrix, bool contourOnly) {
        if (!tree)
            return;
        for (POSITION pos = tree->GetHeadPosition(); pos;) {
            CGraphicElem* e = tree->GetNext(pos);
            if (visibleOnly && !e->GetAttributes().IsVisible())
                continue;
            if (contourOnly && !e->IsContourElement())
                continue;
            CVector lo, hi;
            e->GetBoundingBox(&lo, &hi, matrix);
            UpdateBox(lo, hi);
        }
    };
    if (strategy < 0) {
        widen(geometry, true, used, false);
        widen(secondContour, false, used, false);
    } else {
        if (state == 1 || dependence == 0)
            return;
        CMatrix44 p = placement;
        if (frame)
            p = p * *used;
        widen(path, false, &p, true);
    }
    if (min)
        *min = boxMin;
    if (max)
        *max = boxMax;
}

int COneUsinage::GetTreeInfo(PP_Mivo_SHAPE_INFOS*)
{
    return 0;
}
