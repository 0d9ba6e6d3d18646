/*
 * Runs the picks that the transformation dialogs start in the view and holds the state they share.
 * A start function puts a pick tool in the document, hides the dialog and hands
 * Transform_OnPointPicked to the main window; that completion shows the dialog again, delivers
 * points in the current referential or an origin's name, and clears the receivers. There is a
 * single state, so a new pick replaces the receiver of the previous one. Transformations_Install
 * connects the completion and the moving preview to the rest of the program.
 */
#include "contours/pages/Transformations.h"

#include <functional>

#include "document/UsinagesDoc.h"
#include "frame/FrameCommands.h"
#include "frame/MainFrame.h"
#include "geometry/DialogReferentiel.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "picking/PickElem.h"
#include "picking/PickPoint.h"

namespace {

// The pointers do not own what they point to. A pick has one receiver, awaiting or originChoice:
// starting it for one clears the other, while window is set in both cases.
struct TransformState {
    BYTE mode = 0;
    CTransformations* awaiting = nullptr;
    // The window that hides during the pick, and for a plain dialog its origin choice.
    CDialog* window = nullptr;
    std::function<void(const CString&)> originChoice;
    CRect placement;
    // Stays true after the first hide; each later hide overwrites placement.
    bool placed = false;
    // The main window's state before the pick (a modal dialog may have disabled it).
    bool frameWasEnabled = false;
    CVector defaultPoint;
    CGrElemTree preview;
    CVector direction;
    HICON pick = nullptr;
    HICON transform = nullptr;
    HICON copy = nullptr;
};

TransformState& State()
{
    // Built on the first call, so it exists whenever another function asks for it.
    static TransformState s;
    return s;
}

// The translation's end point: the preview moves the picked items from the default point.
class CTransformDialogsPreview : public CTransformPreview {
public:
    // The mode keeps its value after a pick ends, so the preview also depends on the tree holding
    // elements.
    bool IsReady() override { return State().mode == TRANSFORM_PICK_END && !State().preview.IsEmpty(); }
    void GetElements(CGrElemTree& list) override
    {
        for (POSITION pos = State().preview.GetHeadPosition(); pos;)
            list.CGraphicElemList::AddTail(State().preview.GetNext(pos));
    }
    CVector GetBasePoint() override { return State().defaultPoint; }
};

CUsinagesDoc* TransformDoc()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetDoc() : nullptr;
}

// The dialog hides; the main window takes the input for the pick.
void LeaveDialog()
{
    CDialog* d = State().window;
    CMainFrame* frame = GetMainFrame();
    if (d && d->m_hWnd) {
        // Read before hiding, so that the completion can put the window back where the user had
        // it.
        d->GetWindowRect(&State().placement);
        State().placed = true;
        d->ShowWindow(SW_HIDE);
        // A dialog opened from another dialog would leave that one covering the view; the main
        // window is excluded because the pick takes place in it.
        if (CWnd* owner = d->GetOwner(); owner && owner != frame && owner->m_hWnd)
            owner->ShowWindow(SW_HIDE);
    }
    if (frame) {
        frame->RedrawView();
        // Must be read before EnableWindow(TRUE), otherwise the disabled state set by a modal
        // dialog would be lost and could not be restored.
        State().frameWasEnabled = frame->IsWindowEnabled() != FALSE;
        frame->EnableWindow(TRUE);
        frame->SetForegroundWindow();
        frame->SetCommandCallback(&Transform_OnPointPicked);
    }
}

}  // namespace

CTransformations::CTransformations(UINT templateId, CWnd* parent) : CDialog(templateId, parent)
{
    m_Step.SetIdentity();
    m_RowStep.SetIdentity();
    m_Copies = 0;
    m_Rows = 1;
    // The tree is shared by all these dialogs: constructing one drops the elements left by the
    // last, so it can be filled only after construction.
    State().preview.RemoveAll();
}

CTransformations::~CTransformations()
{
    // A pick may still be running when the dialog dies; clearing the pointers keeps the completion
    // from calling it. The comparison leaves another dialog's pick alone.
    if (State().awaiting == this)
        State().awaiting = nullptr;
    if (State().window == this)
        State().window = nullptr;
}

// A plain dialog has no destructor that clears the state, so it must call Transform_Forget before
// it goes away during a pick.
void Transform_StartOriginPickFor(CDialog* dialog, BYTE mode, std::function<void(const CString&)> choice)
{
    State().awaiting = nullptr;
    State().window = dialog;
    State().originChoice = std::move(choice);
    Transform_StartOriginPick(mode);
}

// The pick tool itself keeps running; its completion then finds no receiver and only cleans up.
// Releasing the function also frees what it captured.
void Transform_Forget(CDialog* dialog)
{
    if (State().window == dialog) {
        State().window = nullptr;
        State().originChoice = nullptr;
    }
}

void CTransformations::ShowCopyImage()
{
    // Dialogs without a button under this id leave here unchanged.
    auto* b = dynamic_cast<CButton*>(GetDlgItem(IDC_COPY_TOGGLE));
    if (!b)
        return;
    HICON image = m_Copies ? State().copy : State().transform;
    if (image) {
        // A button draws its icon instead of its text only with this style.
        b->ModifyStyle(0, BS_ICON);
        b->SetIcon(image);
    } else {
        b->SetWindowText(m_Copies ? "Copie" : "Transforme");
    }
}

void CTransformations::OnToggleCopy()
{
    // Only 0 and 1 alternate; a larger count such as 5 stays 5.
    m_Copies = m_Copies == 1 ? 0 : (m_Copies == 0 ? 1 : m_Copies);
    ShowCopyImage();
}

void CTransformations::StartPick(BYTE mode)
{
    // The receiver is set first because the start functions store only the mode.
    State().awaiting = this;
    State().window = this;
    State().originChoice = nullptr;
    if (mode == TRANSFORM_PICK_MOVE_ORIGIN || mode == TRANSFORM_PICK_ORIGIN_NAME)
        Transform_StartOriginPick(mode);
    else
        Transform_StartPointPick(mode);
}

void Transform_StartPointPick(BYTE mode)
{
    CUsinagesDoc* doc = TransformDoc();
    if (!doc)
        return;
    doc->DeleteCurrentTool();
    State().mode = mode;
    const WORD prompts[5] = {10019, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    LeaveDialog();
    // Set after LeaveDialog, so the main window is already enabled and has its callback when the
    // tool becomes current. DeleteCurrentTool disposes of the tool later.
    doc->SetCurrentTool(new CPickPoint(doc, 0xFFFF, 1, 1, nullptr, prompts));
}

void Transform_StartOriginPick(BYTE mode)
{
    CUsinagesDoc* doc = TransformDoc();
    if (!doc)
        return;
    doc->DeleteCurrentTool();
    State().mode = mode;
    const WORD prompts[5] = {10025, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    LeaveDialog();
    doc->SetCurrentTool(new CPickElem(doc, 1026, 1, 1, prompts));
}

// Brings the window back first, then delivers, then restores the main window and clears the state.
// A tool with nothing picked delivers nothing, and PickCancelled is called only when there is no
// tool at all.
bool Transform_OnPointPicked(DWORD)
{
    CUsinagesDoc* doc = TransformDoc();
    CMainFrame* frame = GetMainFrame();
    CTransformations* d = State().awaiting;
    CDialog* w = State().window;
    if (w && w->m_hWnd) {
        if (CWnd* owner = w->GetOwner(); owner && owner != frame && owner->m_hWnd)
            owner->ShowWindow(SW_SHOW);
        if (State().placed)
            w->MoveWindow(&State().placement);
        w->ShowWindow(SW_RESTORE);
        w->ShowWindow(SW_SHOW);
    }
    CPick* pick = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
    if (doc && doc->GetCurrentTool()) {
        if (pick && !pick->GetPicked().IsEmpty() && (d || State().originChoice)) {
            ElPick* record = pick->GetPicked().GetHead();
            CReferentiel* current = doc->GetCurrentRef();
            CVector P;
            // The position is stored in the referential it was picked in, which may differ from
            // the current one.
            Ref2Ref_Point(record->GetPickPoint().GetPosition(), record->GetPickPoint().GetAttributes().GetReferential(),
                          current, &P);
            CGraphicElem* e = record->GetElement();
            const BYTE mode = State().mode;
            if (mode == TRANSFORM_PICK_MOVE_ORIGIN || mode == TRANSFORM_PICK_ORIGIN_NAME) {
                // Any other element is ignored and the dialog hears nothing. The outer condition
                // guarantees that either d or originChoice is set.
                if (auto* origin = dynamic_cast<CReferentiel*>(e)) {
                    if (d)
                        d->SelectFrameOf(origin->GetDefinition().m_Name);
                    else
                        State().originChoice(origin->GetDefinition().m_Name);
                }
            } else if (!d) {
            } else if (mode == TRANSFORM_PICK_LINE || mode == TRANSFORM_PICK_LINE2) {
                if (auto* seg = dynamic_cast<CSegment_type*>(e)) {
                    CVector a, b;
                    CReferentiel* own = seg->GetAttributes().GetReferential();
                    Ref2Ref_Point(seg->GetStart(), own, current, &a);
                    Ref2Ref_Point(seg->GetEnd(), own, current, &b);
                    d->SetPickedPoints(a, b);
                } else {
                    d->SetPickedPoints(CVector(0, 0, 0), CVector(0, 0, 0));
                }
            } else if (mode == TRANSFORM_PICK_ROTATION_CENTRE) {
                if (!e) {
                    // Without an element the axis is the vertical through the point: a pick at
                    // (10, 5, 3) gives (10, 5, 0) and (10, 5, 1).
                    d->SetPickedPoints(CVector(P.x, P.y, 0), CVector(P.x, P.y, 1));
                } else if (dynamic_cast<CSegment_type*>(e) || dynamic_cast<CPoint_type*>(e)) {
                    auto* g = static_cast<CGeometrie*>(e);
                    double sx, sy, sz, ex, ey, ez;
                    g->GetStartPoint(sx, sy, sz);
                    g->GetEndPoint(ex, ey, ez);
                    CVector dir;
                    // A direction is converted as a vector, so that the offset between the origins
                    // does not enter. Within one referential, a segment from (0, 0, 0) to (0, 0,
                    // 5) picked at (2, 3, 0) gives (2, 3, 0) and (2, 3, 5); the length is not
                    // normalised.
                    Ref2Ref_Vector(CVector(ex - sx, ey - sy, ez - sz), g->GetAttributes().GetReferential(), current, &dir);
                    d->SetPickedPoints(P, P + dir);
                } else {
                    d->SetPickedPoints(P, P);
                }
            } else {
                d->SetPickedPoints(P, CVector(0, 0, 0));
            }
        }
        // Comes after the delivery because the record was read from this tool's list.
        doc->DeleteCurrentTool();
    } else if (d) {
        d->PickCancelled();
    }
    if (frame) {
        frame->SetCommandCallback(nullptr);
        // Returns the main window to its earlier state, so it is disabled again under a modal
        // dialog.
        frame->EnableWindow(State().frameWasEnabled ? TRUE : FALSE);
    }
    if (w && w->m_hWnd)
        w->EnableWindow(TRUE);
    if (doc && doc->GetCurrentTool())
        doc->DeleteCurrentTool();
    // Whatever a receiver starts during delivery is undone by now: its tool is deleted, its
    // callback removed and its receiver cleared. SetPickedPoints must therefore not start another
    // pick.
    State().awaiting = nullptr;
    State().window = nullptr;
    State().originChoice = nullptr;
    return true;
}

bool Transform_RefreshFields(CDialog* dialog)
{
    // When a field fails to read, nothing is written back and the user's input stays as typed.
    if (!dialog || !dialog->UpdateData(TRUE))
        return false;
    dialog->UpdateData(FALSE);
    return true;
}

CGrElemTree* Transform_GetPreviewTree() { return &State().preview; }
BYTE Transform_GetPickMode() { return State().mode; }
CVector Transform_GetDefaultPoint() { return State().defaultPoint; }
// The moving preview measures from this point, so it has to be set before the end point is picked.
void Set_Default_Point(const CVector& point) { State().defaultPoint = point; }
// Returned by reference, so a caller can replace or clear the receiver.
CTransformations*& Transform_AwaitingDialog() { return State().awaiting; }
CVector& Transform_SharedDirection() { return State().direction; }

void Transform_SetImages(HICON pick, HICON transform, HICON copy)
{
    // Only the handles are stored, so the icons must outlive the dialogs that show them.
    State().pick = pick;
    State().transform = transform;
    State().copy = copy;
}

HICON Transform_PickIcon() { return State().pick; }

void Transformations_Install()
{
    // Static because its address stays registered after this function returns.
    static CTransformDialogsPreview preview;
    TransformPreview() = &preview;
    FrameCommands_RegisterRoutine(&Transform_OnPointPicked, CoordFieldSet::Point, RoutineKind::TransformPoint);
}

double FormulaNumber(const CFormulaValue& v) { return v.GetValue(); }
