// The start of a simulation and the next and previous operations of the simulation bar.
#include "document/DocumentHost.h"
#include "document/UsinagesDoc.h"
#include "geometry/Referentiel.h"
#include "operations/OneUsinage.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

bool IsEnabledMachining(const COneUsinage* op)
{
    return op && op->state == USI_STATE_NORMAL && !op->IsGeometryItem();
}

} // namespace

namespace {

// The nearest enabled machining after (forward) or before the operation's entry; an operation
// not in the list counts as its first (forward) or last entry.
COneUsinage* FindEnabled(const CUsinageList& order, COneUsinage* op, bool forward)
{
    POSITION pos = op ? order.Find(op) : nullptr;
    if (!pos)
        pos = forward ? order.GetHeadPosition() : order.GetTailPosition();
    const auto step = [&](POSITION& p) { return forward ? order.GetNext(p) : order.GetPrev(p); };
    if (pos)
        step(pos);
    while (pos) {
        COneUsinage* candidate = step(pos);
        if (IsEnabledMachining(candidate))
            return candidate;
    }
    return nullptr;
}

} // namespace

COneUsinage* CUsinagesDoc::FindNextUsinage(COneUsinage* op)
{
    return FindEnabled(GetMachiningOrder(), op, true);
}

COneUsinage* CUsinagesDoc::FindPrevUsinage(COneUsinage* op)
{
    return FindEnabled(GetMachiningOrder(), op, false);
}

void CUsinagesDoc::BeginSimulation(COneUsinage* op, bool changeWorkPlane)
{
    if (!op)
        return;
    CDocumentHost* host = GetDocumentHost();
    if (host && host->IsSimulationTimerRunning() && m_SimulatedUsinage)
        host->StopSimulation();
    if (host) {
        host->ShowSimulationBar();
        host->FitSimulationPane();
    }
    CSimulationState& sim = m_Sim;
    m_SimulatedUsinage = op;
    sim.path.RemoveAll();
    sim.path.AddTailList(&op->linkMoves);
    if (op->path)
        sim.path.AddTailList(op->path);
    sim.t = 2.0;
    sim.step = 2.0;
    sim.dir = 1.0;
    sim.elapsed = 0.0;
    sim.offset = CVector(0, 0, 0);
    sim.feed = 0.0;
    sim.fullTool = 0;
    sim.next = nullptr;
    sim.nextCount = 0;
    sim.savedState = static_cast<BYTE>(op->state);
    op->state = USI_STATE_PARTIAL;
    op->SetShownCount(0);
    // The material the tool takes away shows along the path played: its footprints.
    footprints = true;

    // The tool in the spindle: the one before the operation, else its own.
    const int before = GetSimToolIndex(op);
    const int own = op->GetToolIndex();
    const int toolIndex = before != -1 ? before : own;
    if (toolIndex != -1 && m_DocTools)
        simTool = m_DocTools->GetTool(toolIndex);

    COneUsinage* previous = GetPrevPathUsinage(op);
    CVector position;
    CVector axis(0, 0, 1);
    CReferentiel* startPlane = GetSimStart(previous, toolIndex, &position, &axis);
    CMatrix44 frame;
    if (previous) {
        CReferentiel* plane = previous->attributes.GetReferential();
        if (changeWorkPlane && plane != GetCurrentRef() && host)
            host->ActivateRef(op->attributes.GetReferential(), plane);
        SetCurrentRef(plane);
        previous->attributes.GetRefMatrix(&frame);
        if (previous->IsDependent())
            frame = frame * previous->placement;
    } else {
        SetCurrentRef(nullptr);
    }
    sim.toolPos = position;
    sim.toolMatrix = startPlane ? startPlane->GetLocalToWorld() : frame;
    sim.next = sim.path.GetHeadPosition();
    if (host) {
        host->ShowToolPosition(Tool_Description(simTool), Tool_GetDrawingUnits(), sim.toolPos, sim.feed);
        host->InvalidateView();
    }
}
