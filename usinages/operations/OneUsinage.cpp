#include "operations/OneUsinage.h"

#include "contours/Attache.h"
#include "geometry/GrElemTree.h"
#include "tools/CyclesUsi.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"

IMPLEMENT_DYNAMIC(COneUsinage, CObject)

COneUsinage::COneUsinage(int groupNumber)
    : group(groupNumber), secondContour(new CGrElemTree), geometry(new CGrElemTree)
{
}

COneUsinage::~COneUsinage()
{
    if (dependence == 0)
        delete defUsi;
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
