// Simulation playback: the 50 ms tick that moves the tool along the simulated operation's path
// records, and the commands of the simulation bar.
#include "frame/MainFrame.h"

#include <cmath>
#include <memory>

#include "controls/FlatToolBar.h"
#include "document/UsinagesDoc.h"
#include "frame/FrameBars.h"
#include "frame/Graphic.h"
#include "frame/UsinagesView.h"
#include "geometry/Goto_IJK_type.h"
#include "geometry/Goto_type.h"
#include "geometry/PolylineIJK_type.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "geometry/Tech_infos_type.h"
#include "operations/OneUsinage.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/CmdUI.h"

namespace {

// A mark rather than a real speed: when the tick finds it in s.speed, it takes a whole record at
// once instead of computing a step from the length.
constexpr double kInfiniteSpeed = 999999999999.0;

// The record being traversed (not owned) and the tick in progress.
CGraphicElem* g_Current = nullptr;
bool g_Busy = false;
// The frame of the displayed position when the frame in use has no origin number.
CReferentiel& ScratchFrame()
{
    static CReferentiel frame;
    return frame;
}

CMatrix44 PlacementOf(const COneUsinage& op) { return op.IsDependent() ? op.placement : CMatrix44(); }

// The rotation that turns +Z onto the axis.
CMatrix44 AxisMatrix(CVector axis)
{
    // The dot product below is the cosine of the angle only for unit vectors. For the axis (1, 0,
    // 0) the cross product is (0, 1, 0) and the angle acos(0), a quarter turn about Y.
    axis.Normalize();
    const CVector z(0, 0, 1);
    CVector r = z.Cross(axis);
    if (IsEqual(r.Length(), 5e-7))
        r = z;
    else
        r.Normalize();
    CMatrix44 m;
    // Rounding can push the dot product slightly past 1 or -1, where acos would return NaN, so it
    // is clamped first.
    m.SetRotationAxis(r.x, r.y, r.z, std::acos(std::fmax(-1.0, std::fmin(1.0, z.Dot(axis)))));
    return m;
}

// Stops on the last record instead of running off the list, so a valid position never becomes null
// here. From the fourth of five records, two steps end on the fifth.
void MoveForward(CGrElemTree& list, POSITION& pos, int steps)
{
    for (int i = 0; i < steps && pos; ++i) {
        POSITION next = pos;
        list.GetNext(next);
        if (!next)
            return;
        pos = next;
    }
}

// False when a move leaves the list.
bool MoveBackward(CGrElemTree& list, POSITION& pos, int steps)
{
    for (int i = 0; i < steps; ++i) {
        if (!pos)
            return false;
        // A move past the head leaves pos null, so a caller that gets false must set a new
        // position. Two steps back from the third record reach the first; from the second they
        // fail.
        list.GetPrev(pos);
        if (!pos)
            return false;
    }
    return true;
}

// The operation owns this copy of the record being traversed. Clearing the pointer lets the
// function be called again without a second delete.
void DeletePartial(COneUsinage& op)
{
    delete op.simulation;
    op.simulation = nullptr;
}

} // namespace

// Only turning tools have an offset. The orientation picks a sign for X and for Z: with
// orientation 2 and a value of 0.8 the result is (-0.8, 0, 0.8). An orientation outside 0 to 7
// gives no offset.
CVector Simulation_NoseOffset(const CTool* tool)
{
    if (!tool || tool->Family != TOOL_FAMILY_TURN)
        return CVector(0, 0, 0);
    const double r = tool->diameter.GetValue();
    static const int sx[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    static const int sz[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    const int o = tool->orient_type;
    if (o < 0 || o > 7)
        return CVector(0, 0, 0);
    return CVector(sx[o] * r, 0, sz[o] * r);
}

void Simulation_TimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    if (CMainFrame* frame = GetMainFrame())
        frame->SimulationTick();
}

// Fills in doc even when it returns false, so callers may rely on doc and its simulated operation
// only after a true result.
bool CMainFrame::SimulationReady(CUsinagesDoc*& doc)
{
    doc = GetDoc();
    return doc && m_SimulationMode && doc->m_SimulatedUsinage;
}

void CMainFrame::PressSimButton(UINT id, bool pressed)
{
    CFlatToolBar* bar = m_Bars[BAR_SIMULATION].get();
    if (!bar)
        return;
    const int i = bar->CommandToIndex(id);
    if (i < 0)
        return;
    const UINT style = bar->GetButtonStyle(i);
    // Only the checked bit changes; the other style bits of the button are kept.
    bar->SetButtonStyle(i, pressed ? style | TBBS_CHECKED : style & ~TBBS_CHECKED);
}

bool CMainFrame::IsSimButtonPressed(UINT id) const
{
    CFlatToolBar* bar = m_Bars[BAR_SIMULATION].get();
    const int i = bar ? bar->CommandToIndex(id) : -1;
    return i >= 0 && (bar->GetButtonStyle(i) & TBBS_CHECKED) != 0;
}

void CMainFrame::StartSimulationTimer()
{
    if (m_Graphic && m_Graphic->m_hWnd)
        m_Graphic->Invalidate(TRUE);
    // The flag is set only when Windows really granted the timer, since the pause and play
    // commands read it to know whether playback is running. Setting the same timer id again
    // replaces the timer and does not add a second one.
    if (m_hWnd && SetTimer(ID_SIMULATION_TIMER, SIMULATION_PERIOD_MS))
        m_SimulationTimer = true;
}

// Does nothing when no timer runs, so the commands can call it without testing first.
void CMainFrame::StopSimulationTimer()
{
    if (!m_SimulationTimer)
        return;
    KillTimer(ID_SIMULATION_TIMER);
    m_SimulationTimer = false;
}

// Called by the tick for records without length. They move nothing but change the state that the
// following moves are shown with: feed, tool, offset, frame and tool matrix.
void CMainFrame::ApplySimulationTech(CUsinagesDoc& doc, COneUsinage& op, CTech_infos_type& tech)
{
    CSimulationState& s = doc.m_Sim;
    const double v = tech.GetValue();
    const CVector xyz = tech.GetPosition();
    const bool forward = s.dir > 0;
    const bool placed = op.IsDependent();
    switch (tech.GetKind()) {
    case 0:
        s.feed = v;
        break;
    case 14: {
        // The record holds two tool indices: y applies when playing forward, x when playing back.
        // With x = 3 and y = 5, going forward selects 5 and going back returns to 3. An x of -1
        // makes y apply in both directions.
        const int index = static_cast<int>(forward || xyz.x == -1 ? xyz.y : xyz.x);
        // An index outside the document's tool list leaves the simulation without a tool instead
        // of reading past the list.
        doc.simTool = index >= 0 && doc.m_DocTools && index < doc.m_DocTools->GetCount() ? doc.m_DocTools->GetTool(index)
                                                                                           : nullptr;
        m_StatusBar->SetRelativeOrigin(Simulation_NoseOffset(doc.simTool));
        CReferentiel* plane = op.attributes.GetReferential();
        const CMatrix44 m = plane ? plane->GetLocalToWorld() : CMatrix44();
        s.toolMatrix = placed ? op.placement * m : m;
        break;
    }
    case 16:
        // The tick adds this offset after the operation's placement and before the transform of
        // the frame in use.
        s.offset = xyz;
        break;
    case 26: {
        if (m_Graphic)
            m_Graphic->AnimateRotaryAxes(forward, true, v, xyz.x, xyz.y, xyz.z);
        CMatrix44 m;
        op.attributes.GetRefMatrix(&m);
        s.toolMatrix = placed ? m * op.placement : m;
        break;
    }
    case 27:
    case 28:
    case 37: {
        // Kind 27 changes the frame only when playing back, while 28 and 37 act in both
        // directions.
        if (tech.GetKind() == 27 && forward)
            break;
        CReferentiel* frame = tech.GetLinkedFrame();
        doc.SetCurrentRef(frame);
        const CMatrix44 m = frame ? frame->GetLocalToWorld() : CMatrix44();
        s.toolMatrix = placed ? op.placement * m : m;
        break;
    }
    default:
        break;
    }
}

void CMainFrame::SimulationTick()
{
    // A tick that starts while another is still running returns at once; otherwise both would
    // advance the same path position and free the same partial record.
    if (g_Busy)
        return;
    CUsinagesDoc* doc = GetDoc();
    COneUsinage* op = doc ? doc->m_SimulatedUsinage : nullptr;
    if (!op)
        return;
    g_Busy = true;
    CSimulationState& s = doc->m_Sim;
    bool reachedEnd = false;
    // From 0 to 1, t is the place on the current record. Outside that range the record is finished
    // and the loop takes the next one in the playing direction.
    if (s.t > 1 || s.t < 0) {
        double accumulated = 0;
        for (;;) {
            if (!s.next) {
                reachedEnd = true;
                break;
            }
            // The partial copy of the previous record goes before the pointer is overwritten
            // below, or it would leak.
            DeletePartial(*op);
            g_Current = s.path.GetAt(s.next);
            if (s.dir > 0) {
                s.path.GetNext(s.next);
                ++op->shownCount;
            } else {
                s.path.GetPrev(s.next);
                // The count of shown records follows the direction, and the test keeps it from
                // going below zero.
                if (op->shownCount > 0)
                    --op->shownCount;
            }
            auto* g = dynamic_cast<CGeometrie*>(g_Current);
            // A duplicate is kept because its end point is moved with the tool, while the record
            // in the path has to stay whole.
            op->simulation = g ? g->Duplicate() : nullptr;
            s.length = g ? g->GetLength() : 0;
            if (IsEqual(s.length, 0)) {
                if (auto* tech = dynamic_cast<CTech_infos_type*>(g_Current))
                    ApplySimulationTech(*doc, *op, *tech);
                // A record without length takes no time, so the loop goes on within the same tick.
                // Should the path end here, t stays out of range and marks the record as finished.
                s.t = 2;
                continue;
            }
            if (IsEqual(s.speed, kInfiniteSpeed)) {
                // Both values give t = 1 below: forward it is the step itself, going back it is 1
                // - 0.
                s.step = s.dir < 0 ? 0 : 1;
                break;
            }
            // The speed is a length per tick, and records too short to fill a tick are skipped
            // together. At speed 10, lengths of 4 and 3 give 0.4 and 0.7 and are passed; a
            // following length of 20 gives 2.7 and is taken, with a step of 1 / (20 / 10) = 0.5.
            s.step = (accumulated + s.length) / s.speed;
            if (s.step < 1) {
                accumulated += s.length;
                continue;
            }
            s.step = 1 / (s.length / s.speed);
            break;
        }
        if (!reachedEnd) {
            s.t = s.dir > 0 ? s.step : 1 - s.step;
            // The step exceeds 1 when skipped lengths helped a short record to fill the tick. With
            // 9 skipped, a length of 2 and speed 10, it is 5, which the clamp brings back to the
            // record's end.
            s.t = std::fmax(0.0, std::fmin(1.0, s.t));
        }
    }
    auto* g = dynamic_cast<CGeometrie*>(g_Current);
    if (!reachedEnd && g) {
        CVector p;
        const BYTE type = g->GetType();
        // These two types carry a tool axis along with the point, so the tool matrix follows the
        // path. For the others it keeps what the last technical record set.
        if (type == 11 || type == 12) {
            CVector axis(0, 0, 1);
            if (type == 11)
                static_cast<CPolylineIJK_type*>(g)->GetPointAt(s.t, &p, &axis);
            else
                static_cast<CGoto_IJK_type*>(g)->Interpolate(s.t, &p, &axis);
            s.toolMatrix = AxisMatrix(axis);
        } else {
            g->GetPointAt(s.t, &p);
        }
        if (type == 7 && op->simulation)
            s.feed = static_cast<CGoto_type*>(g)->GetSpeed();
        // The tool in the world.
        const CMatrix44 place = PlacementOf(*op);
        CReferentiel* current = doc->GetCurrentRef();
        // Without a current frame the position is read in the document's default frame.
        const CReferentiel* inUse = current ? current : doc->GetDefaultRef();
        CVector world = p;
        world.Transform(place);
        world = world + s.offset;
        // The order matters: placement, then offset, then frame. p itself stays untouched, as the
        // partial record and the displayed position start from it again.
        world.Transform(inUse->GetLocalToWorld());
        s.toolPos = world;
        // The drawn part of the record ends at the tool.
        if (op->simulation && (op->simulation->GetType() == 4 || op->simulation->GetType() == 11)) {
            DeletePartial(*op);
            op->simulation = g->Duplicate();
        }
        // At t = 0 nothing of the record has been covered yet, so no part of it is drawn.
        if (IsEqual(s.t, 0))
            DeletePartial(*op);
        else if (auto* partial = dynamic_cast<CGeometrie*>(op->simulation))
            partial->SetEndPoint(p.x, p.y, p.z);
        // The position shown, from the program origin.
        CVector shown = p;
        shown.Transform(place);
        const CVector origin = doc->GetProgramOrigin();
        if (!inUse->GetDefinition().m_OrigNumber.GetText().IsEmpty()) {
            ApplyAxisMode(current, &shown);
            shown = shown - origin;
        } else {
            CReferentiel& scratch = ScratchFrame();
            // Work is done on a copy, so that the document's own frame keeps its link and
            // placement. The link is cleared before the matrix is read, and then only the
            // translation is replaced by the program origin.
            scratch = *inUse;
            scratch.GetAttributes().SetReferential(nullptr);
            CMatrix44 m = scratch.GetLocalToWorld();
            m.SetTranslation(origin.x, origin.y, origin.z);
            scratch.SetPlacement(m);
            Ref2Ref_Point(shown, current, &scratch, &shown);
            ApplyAxisMode(current, &shown);
        }
        ShowToolPosition(Tool_Description(doc->simTool), Tool_GetDrawingUnits(), shown, s.feed);
        // Each end of a record is shown once before the next record is taken.
        if (s.t == 1) {
            // The end has just been shown; a value above 1 makes the next tick take a new record.
            s.t = 2;
        } else {
            // This prepares the position of the next tick. From 0.9 with a step of 0.3 the sum is
            // 1.2, which is held at 1 so that the end is shown; going back, 0.2 becomes -0.1 and
            // is held at 0.
            const double n = s.t + s.step * s.dir;
            if (n > 1 && s.t < 1)
                s.t = 1;
            else if (n < 0 && s.t > 0)
                s.t = 0;
            else
                s.t = n;
        }
    }
    // next is already null once the last record in the playing direction has been taken, so
    // playback closes in that same tick.
    if (!s.next) {
        if (s.dir > 0)
            OnSimEndOfOperation();
        else
            OnSimPause();
    }
    InvalidateView();
    g_Busy = false;
}

// ---------------------------------------------------------------------------------------------
// Commands

void CMainFrame::OnSimPlay()
{
    CUsinagesDoc* doc;
    if (!SimulationReady(doc))
        return;
    CSimulationState& s = doc->m_Sim;
    COneUsinage* op = doc->m_SimulatedUsinage;
    if (static_cast<INT_PTR>(op->shownCount) == s.path.GetCount() - 1 && s.t == 2) {
        PressSimButton(ID_SIM_PLAY, false);
        PressSimButton(ID_SIM_PAUSE, false);
        PressSimButton(ID_SIM_BACK, false);
        return;
    }
    // While playing back, next stands before the current record. With record 5 current, next is 4,
    // and two steps forward give 6, the one after it.
    if (s.next && s.dir == -1)
        MoveForward(s.path, s.next, 2);
    if (!s.next)
        s.next = s.path.GetHeadPosition();
    // The direction is set only now, because the test above needs the old one.
    s.dir = 1;
    if (!m_SimulationTimer)
        StartSimulationTimer();
    PressSimButton(ID_SIM_PLAY, true);
    PressSimButton(ID_SIM_PAUSE, false);
    PressSimButton(ID_SIM_BACK, false);
}

void CMainFrame::OnSimPlayBack()
{
    CUsinagesDoc* doc;
    if (!SimulationReady(doc))
        return;
    CSimulationState& s = doc->m_Sim;
    // The reverse of the correction in OnSimPlay: with record 5 current, next is 6 and two steps
    // back give 4. If that leaves the list, playback goes on from the first record.
    if (s.next && s.dir == 1 && !MoveBackward(s.path, s.next, 2))
        s.next = s.path.GetHeadPosition();
    else if (!s.next)
        s.next = s.path.GetTailPosition();
    s.dir = -1;
    if (!m_SimulationTimer)
        StartSimulationTimer();
    PressSimButton(ID_SIM_BACK, true);
    PressSimButton(ID_SIM_PAUSE, false);
    PressSimButton(ID_SIM_PLAY, false);
}

void CMainFrame::OnSimPause()
{
    CUsinagesDoc* doc;
    if (!SimulationReady(doc))
        return;
    // The same command pauses and resumes. Resuming keeps the direction stored in the simulation
    // state and presses the button that belongs to it.
    if (m_SimulationTimer) {
        StopSimulationTimer();
        PressSimButton(ID_SIM_PAUSE, true);
        PressSimButton(ID_SIM_PLAY, false);
        PressSimButton(ID_SIM_BACK, false);
        return;
    }
    StartSimulationTimer();
    PressSimButton(ID_SIM_PAUSE, false);
    const bool back = doc->m_Sim.dir < 0;
    PressSimButton(ID_SIM_BACK, back);
    PressSimButton(ID_SIM_PLAY, !back);
}

void CMainFrame::OnSimStop()
{
    CUsinagesDoc* doc = GetDoc();
    // SimulationReady is not used here, so the bar can also be closed when no operation is being
    // simulated.
    if (!doc || !m_SimulationMode)
        return;
    if (COneUsinage* op = doc->m_SimulatedUsinage) {
        // This has to run before the operation pointer is cleared, since it works on the simulated
        // operation. Afterwards the operation gets back the state saved in the simulation.
        OnSimEndOfOperation();
        DeletePartial(*op);
        op->state = static_cast<signed char>(doc->m_Sim.savedState);
    }
    doc->m_SimulatedUsinage = nullptr;
    doc->footprints = false;
    PressSimButton(ID_SIM_FULL_TOOL, false);
    m_StatusBar->FitPositionPane();
    ShowSimulationBar(0);
    if (m_Graphic)
        m_Graphic->RedrawNow();
}

void CMainFrame::OnSimRestart()
{
    CUsinagesDoc* doc;
    if (!SimulationReady(doc))
        return;
    StopSimulationTimer();
    InvalidateView();
    COneUsinage* op = doc->m_SimulatedUsinage;
    // The full tool choice is kept across the restart and written back to both the simulation
    // state and the operation.
    const int full = doc->m_Sim.fullTool;
    doc->BeginSimulation(op, true);
    doc->m_Sim.fullTool = full;
    op->solidTool = static_cast<BYTE>(full);
    DeletePartial(*op);
    for (UINT id : {ID_SIM_RESTART, ID_SIM_PLAY, ID_SIM_PAUSE, ID_SIM_BACK})
        PressSimButton(id, false);
}

void CMainFrame::OnSimNextOperation()
{
    CUsinagesDoc* doc;
    if (!SimulationReady(doc))
        return;
    // The search comes before OnSimStop, which clears the simulated operation it starts from. If
    // there is no next operation, the running simulation is left alone.
    COneUsinage* found = doc->FindNextUsinage(doc->m_SimulatedUsinage);
    if (!found)
        return;
    StopSimulationTimer();
    InvalidateView();
    // Read before the stop and the new start, so that the next operation is shown with the same
    // choice.
    const int full = doc->m_Sim.fullTool;
    OnSimStop();
    doc->BeginSimulation(found, false);
    if (m_SideView) {
        m_SideView->HighlightSelectionIfAny();
        m_SideView->SetUsinageSelected(found, true, 1);
    }
    doc->m_Sim.fullTool = full;
    found->solidTool = static_cast<BYTE>(full);
    DeletePartial(*found);
    for (UINT id : {ID_SIM_RESTART, ID_SIM_PLAY, ID_SIM_PAUSE, ID_SIM_BACK})
        PressSimButton(id, false);
}

void CMainFrame::OnSimPrevOperation()
{
    CUsinagesDoc* doc;
    if (!SimulationReady(doc))
        return;
    COneUsinage* found = doc->FindPrevUsinage(doc->m_SimulatedUsinage);
    if (!found)
        return;
    StopSimulationTimer();
    OnSimStop();
    doc->BeginSimulation(found, false);
    if (m_SideView) {
        m_SideView->HighlightSelectionIfAny();
        m_SideView->SetUsinageSelected(found, true, 1);
        m_SideView->OnCommand(30042, 0);
    }
}

void CMainFrame::OnSimEndOfOperation()
{
    CUsinagesDoc* doc;
    if (!SimulationReady(doc))
        return;
    StopSimulationTimer();
    CSimulationState& s = doc->m_Sim;
    COneUsinage* op = doc->m_SimulatedUsinage;
    // The state is set as if the whole path had been played forward: all records count as shown,
    // and t is past the end.
    s.dir = 1;
    op->shownCount = static_cast<UINT>(s.path.GetCount());
    s.t = 2;
    double x = 0, y = 0, z = 0;
    CReferentiel* endFrame = nullptr;
    CVector end(0, 0, 0);
    // When the operation gives no path end, the point stays at zero and the transform below puts
    // the tool at the origin of the default frame.
    if (op->GetPathEnd(&x, &y, &z, nullptr, &endFrame))
        end.Set(x, y, z);
    CReferentiel* defaultRef = doc->GetDefaultRef();
    // The default frame is current just while the program origin takes it as its active frame;
    // after that no current frame is left set.
    doc->SetCurrentRef(defaultRef);
    doc->m_ProgramOrigin->SetActiveFrame(defaultRef);
    doc->SetCurrentRef(nullptr);
    const bool placed = op->IsDependent();
    if (placed) {
        // The placement acts in the end frame's coordinates.
        CVector local = end;
        if (endFrame)
            local.Transform(endFrame->GetWorldToLocal());
        local.Transform(op->placement);
        if (endFrame)
            local.Transform(endFrame->GetLocalToWorld());
        end = local;
    }
    end.Transform(defaultRef->GetLocalToWorld());
    s.toolPos = end;
    const CMatrix44 m = endFrame ? endFrame->GetLocalToWorld() : CMatrix44();
    s.toolMatrix = placed ? op->placement * m : m;
    DeletePartial(*op);
    s.next = s.path.GetTailPosition();
    const int index = op->GetToolIndex();
    // An index of -1 means that the operation has no tool, and the tool last selected by the path
    // stays.
    if (index != -1 && doc->m_DocTools)
        doc->simTool = doc->m_DocTools->GetTool(index);
    PressSimButton(ID_SIM_PAUSE, false);
    PressSimButton(ID_SIM_PLAY, false);
    PressSimButton(ID_SIM_BACK, false);
    InvalidateView();
}

// Runs one tick directly, without the timer, then puts the user's speed and step back. With a step
// of 1, a record only partly covered jumps to its end: t = 0.3 going forward becomes 1.3 and is
// held at 1.
void CMainFrame::SimulationTickAtInfiniteSpeed(CSimulationState& s)
{
    const double step = s.step, speed = s.speed;
    s.speed = kInfiniteSpeed;
    s.step = 1;
    InvalidateView();
    SimulationTick();
    s.step = step;
    s.speed = speed;
}

void CMainFrame::OnSimEndOfElement()
{
    CUsinagesDoc* doc;
    if (!SimulationReady(doc))
        return;
    CSimulationState& s = doc->m_Sim;
    if (s.next && s.dir == -1)
        MoveForward(s.path, s.next, 2);
    s.dir = 1;
    // With the timer running, setting t is enough: its next tick shows the end of the record. When
    // paused, one tick is made here.
    if (m_SimulationTimer)
        s.t = 1;
    else
        SimulationTickAtInfiniteSpeed(s);
}

void CMainFrame::OnSimEndOfElementBack()
{
    CUsinagesDoc* doc;
    if (!SimulationReady(doc))
        return;
    CSimulationState& s = doc->m_Sim;
    COneUsinage* op = doc->m_SimulatedUsinage;
    if (s.next && s.dir == 1) {
        // Nothing lies before the first record, so the path starts again from its head with no
        // record counted as shown.
        if (!MoveBackward(s.path, s.next, 2)) {
            s.next = s.path.GetHeadPosition();
            op->shownCount = 0;
        }
    } else if (!s.next) {
        s.next = s.path.GetTailPosition();
        op->shownCount = static_cast<UINT>(s.path.GetCount());
    }
    s.dir = -1;
    if (m_SimulationTimer)
        s.t = 0;
    else
        SimulationTickAtInfiniteSpeed(s);
    // This button acts once and does not stay pressed.
    PressSimButton(ID_SIM_END_OF_ELEMENT_BACK, false);
}

void CMainFrame::SetSimulationSpeed(double speed)
{
    CUsinagesDoc* doc = GetDoc();
    if (!doc)
        return;
    CSimulationState& s = doc->m_Sim;
    s.speed = speed;
    // The step is the share of the record covered per tick: speed 5 on a length of 20 gives 0.25.
    // t is left alone, so the tool continues from where it is. Without a length there is nothing
    // to divide by.
    if (s.length > 0)
        s.step = s.speed / s.length;
}

void CMainFrame::OnSimSpeed()
{
    CUsinagesDoc* doc;
    // The factors 1.1 and 0.9 do not cancel out: a speed of 100 becomes 110 and then 99.
    if (SimulationReady(doc))
        SetSimulationSpeed(doc->m_Sim.speed * 1.1);
}

void CMainFrame::OnSimSlower()
{
    CUsinagesDoc* doc;
    if (SimulationReady(doc))
        SetSimulationSpeed(doc->m_Sim.speed * 0.9);
}

void CMainFrame::OnSimFullTool()
{
    CUsinagesDoc* doc;
    if (!SimulationReady(doc))
        return;
    CSimulationState& s = doc->m_Sim;
    // Switches between 0 and 1: 1 gives 0, and 0 gives |-1| = 1.
    s.fullTool = std::abs(s.fullTool - 1);
    doc->m_SimulatedUsinage->solidTool = static_cast<BYTE>(s.fullTool);
    PressSimButton(ID_SIM_FULL_TOOL, s.fullTool != 0);
}

void CMainFrame::RegisterSimulationCommands()
{
    struct Row {
        UINT id;
        void (CMainFrame::*run)();
    } static const rows[] = {
        {ID_SIM_PLAY, &CMainFrame::OnSimPlay},
        {ID_SIM_BACK, &CMainFrame::OnSimPlayBack},
        {ID_SIM_PAUSE, &CMainFrame::OnSimPause},
        {ID_SIM_STOP, &CMainFrame::OnSimStop},
        {ID_SIM_RESTART, &CMainFrame::OnSimRestart},
        {ID_SIM_NEXT, &CMainFrame::OnSimNextOperation},
        {ID_SIM_PREVIOUS, &CMainFrame::OnSimPrevOperation},
        {ID_SIM_END_OF_OPERATION, &CMainFrame::OnSimEndOfOperation},
        {ID_SIM_END_OF_ELEMENT, &CMainFrame::OnSimEndOfElement},
        {ID_SIM_END_OF_ELEMENT_BACK, &CMainFrame::OnSimEndOfElementBack},
        {ID_SIM_FASTER, &CMainFrame::OnSimSpeed},
        {ID_SIM_SLOWER, &CMainFrame::OnSimSlower},
        {ID_SIM_FULL_TOOL, &CMainFrame::OnSimFullTool},
    };
    for (const Row& r : rows) {
        const auto run = r.run;
        // Each row registers a range of a single id. The handlers keep a pointer to this frame, so
        // they must not be called once it is gone. The buttons are enabled only in simulation
        // mode.
        FrameCommands_Register(r.id, r.id, [this, run](UINT) { (this->*run)(); },
                               [this](CCmdUI* ui) { ui->Enable(m_SimulationMode ? TRUE : FALSE); });
        m_Registered.push_back({r.id, r.id});
    }
}
