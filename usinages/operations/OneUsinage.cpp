#include "operations/OneUsinage.h"

#include <algorithm>

#include "contours/Attache.h"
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

int COneUsinage::GetToolIndex(int* out) const
{
    const int index = (strategy >= 0 && defUsi) ? defUsi->GetToolIndex() : -1;
    if (out)
        *out = index;
    return index;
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

BYTE COneUsinage::GetTreeInfo(PP_Mivo_SHAPE_INFOS*)
{
    return 0;
}
