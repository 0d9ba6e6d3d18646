/*
 * Collects points click by click while a preview follows the mouse. A left click moves the head of
 * m_Pending into m_Picked, then either readies the entry panel for the next point or completes;
 * Validate completes or takes the last point back. The preview is drawn by XOR between
 * BeginRubberBand and EndRubberBand, so drawing it a second time removes it; in redraw mode the
 * view is repainted instead. Lists, frame and flags are shared statics that outlive the mode,
 * which matters because completion can delete the mode in the middle of a handler.
 */
#include "picking/PickPoint.h"

#include <cmath>

#include "document/UsinagesDoc.h"
#include "frame/FrameCommands.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/ActiveView.h"
#include "geometry/Arc_type.h"
#include "geometry/Dimension_type.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Referentiel.h"
#include "gl/wgl.h"
#include "operations/GeomPool.h"
#include "picking/PickPointMove.h"
#include "picking/PointEntry.h"
#include "tools/ToolShape.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/XorOverlay.h"

// ---- the shared state ------------------------------------------------------------------------

CPointPickShared& PointPickShared()
{
    static CPointPickShared state;
    return state;
}

CGrElemTree& PreviewList()
{
    // The list is created on first use and not destroyed at exit, so no element destructors run
    // from here during shutdown.
    static CGrElemTree* list = new CGrElemTree;
    return *list;
}

CGrElemTree& DragList()
{
    static CGrElemTree* list = new CGrElemTree;
    return *list;
}

ElPick& SegmentChainRecord()
{
    static ElPick* record = new ElPick;
    return *record;
}

CReferentiel& FeedbackFrame()
{
    static CReferentiel* frame = new CReferentiel;
    return *frame;
}

CMatrix44& DragMatrix()
{
    static CMatrix44 m;
    return m;
}

CTransformPreview::~CTransformPreview() = default;

// Returns the pointer by reference, so a caller can install or clear the preview through it.
CTransformPreview*& TransformPreview()
{
    static CTransformPreview* preview = nullptr;
    return preview;
}

namespace pointpick {

CUsinagesDoc* Doc()
{
    CMainFrame* f = GetMainFrame();
    return f ? f->GetDoc() : nullptr;
}

CReferentiel* CurrentPlane(CUsinagesDoc* doc)
{
    if (!doc)
        return nullptr;
    CReferentiel* current = doc->GetCurrentRef();
    // Falls back to the default plane, whereas PlaneMatrix below gives a default matrix when there
    // is no current one.
    return current ? current : doc->GetDefaultRef();
}

CMatrix44 PlaneMatrix(CUsinagesDoc* doc)
{
    CReferentiel* current = doc ? doc->GetCurrentRef() : nullptr;
    return current ? current->GetLocalToWorld() : CMatrix44();
}

CVector PlacedPoint(ElPick* r, CUsinagesDoc* doc)
{
    CVector out = r->GetPickPoint().GetPosition();
    // The pick is stored in its own referential; this converts it to the current one, so that
    // points picked in different planes can be compared.
    Ref2Ref_Point(out, r->GetPickPoint().GetAttributes().GetReferential(), doc ? doc->GetCurrentRef() : nullptr,
                  &out);
    return out;
}

RoutineKind CurrentKind()
{
    CMainFrame* f = GetMainFrame();
    // The running command is recognised by its callback, and without a frame the answer is Other.
    return f ? FrameCommands_KindOf(f->GetCommandCallback()) : RoutineKind::Other;
}

CGeom_pool* Pool(CUsinagesDoc* doc)
{
    // Null without a document or when the pool is of another type, so callers test it before
    // remembering elements.
    return doc ? dynamic_cast<CGeom_pool*>(doc->GetGeomPool()) : nullptr;
}

}  // namespace pointpick

using namespace pointpick;

// ---- the rubber band -------------------------------------------------------------------------

namespace {

// Held between BeginRubberBand and EndRubberBand, so that whatever context was current before can
// be put back.
HDC g_SavedDC = nullptr;
HGLRC g_SavedRC = nullptr;
CDC* g_GlWindowDC = nullptr;

}  // namespace

void BeginRubberBand()
{
    CPointPickShared& s = PointPickShared();
    CGraphic* view = GetActiveGraphic();
    CUsinagesDoc* doc = view ? view->GetDocument() : nullptr;
    // A nested call must do nothing: it would save the XOR mode as the previous one, and the end
    // call would then restore the wrong state.
    if (s.rubberBand || !view || !doc)
        return;
    // Set before the device contexts are obtained, so EndRubberBand still resets the state when
    // obtaining one fails.
    s.rubberBand = true;
    if (GetDisplayMode() == DISPLAY_OPENGL) {
        g_SavedDC = wglGetCurrentDC();
        g_SavedRC = wglGetCurrentContext();
        g_GlWindowDC = view->GetDC();
        if (view->GetGLContext() && g_GlWindowDC)
            wglMakeCurrent(g_GlWindowDC->GetSafeHdc(), view->GetGLContext());
        glDisable(GL_BLEND);
        // Drawing goes straight to the visible buffer, so the band appears without a buffer swap
        // or a repaint of the scene.
        glDrawBuffer(GL_FRONT);
        glEnable(GL_COLOR_LOGIC_OP);
        // XOR with white inverts a colour and a second pass restores it: 0x20 becomes 0xDF, then
        // 0x20 again.
        glLogicOp(GL_XOR);
        glColor4ub(255, 255, 255, 255);
        return;
    }
    s.rubberDc = view->GetDC();
    if (!s.rubberDc)
        return;
    view->OnPrepareDC(s.rubberDc);
    s.rubberDc->SelectObject(&doc->GetWhitePen());
    // The old drawing mode is kept for EndRubberBand, which puts it back before releasing the
    // context.
    s.previousRop = s.rubberDc->SetROP2(R2_XORPEN);
}

void EndRubberBand()
{
    CPointPickShared& s = PointPickShared();
    if (!s.rubberBand)
        return;
    s.rubberBand = false;
    CGraphic* view = GetActiveGraphic();
    if (GetDisplayMode() == DISPLAY_OPENGL) {
        // These settings belong to the view's context, so they are restored before the saved
        // context is made current again.
        glDrawBuffer(GL_BACK);
        glDisable(GL_COLOR_LOGIC_OP);
        glEnable(GL_BLEND);
        wglMakeCurrent(g_SavedDC, g_SavedRC);
        if (g_GlWindowDC && view)
            view->ReleaseDC(g_GlWindowDC);
        g_GlWindowDC = nullptr;
        return;
    }
    if (s.rubberDc) {
        s.rubberDc->SetROP2(s.previousRop);
        if (view)
            view->ReleaseDC(s.rubberDc);
    }
    s.rubberDc = nullptr;
}

void ClearPointFeedbackLists()
{
    // In redraw mode the dragged elements are kept. Callers that want both lists emptied clear
    // redrawMode first.
    if (!PointPickShared().redrawMode)
        DeleteElems(&DragList());
    DeleteElems(&PreviewList());
}

void CPickPoint::DrawFeedback()
{
    CPointPickShared& s = PointPickShared();
    CGraphic* view = GetActiveGraphic();
    CUsinagesDoc* doc = view ? view->GetDocument() : nullptr;
    if (!view || !doc)
        return;
    // No XOR here: the frame is updated, and the repaint places the elements through Draw.
    if (s.redrawMode) {
        FeedbackFrame().SetBaseMatrix(DragMatrix() * PlaneMatrix(doc));
        view->Invalidate(TRUE);
        return;
    }
    if (!s.feedbackShown)
        return;
    CMatrix44 screen;
    view->GetScreenMatrix(screen);
    FeedbackFrame().SetBaseMatrix(DragMatrix() * PlaneMatrix(doc));
    const bool gl = GetDisplayMode() == DISPLAY_OPENGL;
    // Under OpenGL the elements get a null device context; otherwise the rubber band must be open,
    // or nothing is drawn.
    CDC* dc = gl ? nullptr : s.rubberDc;
    if (gl || dc) {
        for (POSITION pos = DragList().GetHeadPosition(); pos;) {
            CGraphicElem* e = DragList().GetNext(pos);
            // Dragged elements share one frame, so changing its matrix moves them together.
            // Preview elements keep their own referential.
            e->GetAttributes().SetReferential(&FeedbackFrame());
            e->Draw(doc, dc, &screen, 0);
        }
        for (POSITION pos = PreviewList().GetHeadPosition(); pos;)
            PreviewList().GetNext(pos)->Draw(doc, dc, &screen, 0);
        // There is no buffer swap to push out what was drawn into the front buffer.
        if (gl)
            glFlush();
    }
    // Cleared after the pass, so that a second call does not XOR the picture back onto the screen.
    s.feedbackShown = false;
}

void CPickPoint::EraseFeedback()
{
    // The erasing pass has to meet the same elements and matrices as the pass that showed them, so
    // call this before changing the lists.
    BeginRubberBand();
    DrawFeedback();
    EndRubberBand();
}

// ---- the mode --------------------------------------------------------------------------------

CPickPoint::CPickPoint(CUsinagesDoc* doc, DWORD flags, UINT minCount, UINT maxCount, CTool* tool,
                       const WORD* prompts)
    : CPick(doc, flags, minCount, maxCount, prompts)
{
    m_Option = POINT_OPTION_CLICK;
    CPointPickShared& s = PointPickShared();
    DragList().RemoveAll();
    PreviewList().RemoveAll();
    // The flags are shared with earlier modes; a leftover true would make the next erase draw a
    // picture that is not on screen.
    s.feedbackShown = false;
    s.redrawMode = false;
    s.toolMark = tool;
    s.restricting = nullptr;
    m_Restriction = 0;
    // The first right click on a dimension preview therefore gives 0.
    m_Double = -1;
}

CPickPoint::~CPickPoint()
{
    if (CPointEntry* entry = GetPointEntry())
        entry->Hide();
    CPointPickShared& s = PointPickShared();
    // Erasing redraws the elements, so it comes before the lists are emptied.
    if (s.feedbackShown)
        EraseFeedback();
    // Must precede the clearing, which would otherwise keep the drag list.
    s.redrawMode = false;
    ClearPointFeedbackLists();
    s.toolMark = nullptr;
    ReleaseCapture();
    if (m_TimerId)
        if (CGraphic* view = GetActiveGraphic())
            view->KillTimer(m_TimerId);
}

void CPickReferencePoint::SetFlags(int)
{
    // The value is ignored: whatever is passed, the entry panel is hidden.
    if (CPointEntry* entry = GetPointEntry())
        entry->Hide();
}

void CPickPoint::Draw(CDC* dc, const CMatrix44& screen, int)
{
    CUsinagesDoc* doc = m_Doc;
    if (!doc)
        return;
    for (POSITION pos = m_Picked.GetHeadPosition(); pos;)
        m_Picked.GetNext(pos)->Draw(0);
    CPointPickShared& s = PointPickShared();
    // A full repaint replaces the XOR state.
    s.feedbackShown = false;
    // The overlay's record of what is on screen is dropped as well, since the repaint has covered
    // it.
    if (CGraphic* view = View())
        if (CXorOverlay* overlay = GetWindowXorOverlay(view))
            overlay->Clear();
    CMatrix44 m = screen;
    // Outside redraw mode the preview is left to the XOR pass; painting it here too would upset
    // the next erase.
    if (s.redrawMode)
        for (POSITION pos = PreviewList().GetHeadPosition(); pos;)
            PreviewList().GetNext(pos)->Draw(doc, dc, &m, 0);
    if (s.toolMark) {
        const CMatrix44 placement = FeedbackFrame().GetPlacement();
        Tool_Draw(dc, 1, placement * screen, *s.toolMark, doc);
        // Keeps the placement the tool was drawn with, so the next DrawFeedback starts from the
        // same position.
        DragMatrix() = placement;
    }
    for (POSITION pos = DragList().GetHeadPosition(); pos;) {
        CGraphicElem* e = DragList().GetNext(pos);
        e->GetAttributes().SetReferential(&FeedbackFrame());
        e->Draw(doc, dc, &m, 2);
    }
}

void CPickPoint::Replay()
{
    // Runs the mouse move again at the last position, which rebuilds the preview after the panel
    // or the picks change without waiting for the mouse.
    OnMouseMove(POINT_MOVE_REPLAY, PointPickShared().lastX, PointPickShared().lastY);
}

void CPickPoint::OnLButtonDown(UINT flags, int x, int y)
{
    CUsinagesDoc* doc = m_Doc;
    // A document without operations takes no points.
    if (!doc || !GetMainFrame() || doc->m_Usinages.IsEmpty())
        return;
    CGraphicElem* rememberedArc =
        !PreviewList().IsEmpty() && PreviewList().GetTail()->GetType() == 3 ? PreviewList().GetTail() : nullptr;
    // The arc is kept past the clearing of the preview below.
    std::unique_ptr<CGraphicElem> arcCopy(rememberedArc ? rememberedArc->Clone() : nullptr);
    ElPick* taken = nullptr;
    if (!m_Pending.IsEmpty()) {
        ElPick* r = m_Pending.RemoveHead();
        // For an element of type 8 the pick is moved onto the curve at its nearest point, keeping
        // its referential.
        if (auto* spline = dynamic_cast<CGeometrie*>(r->GetElement()); spline && spline->GetType() == 8) {
            CVector p = r->GetPickPoint().GetPosition(), q;
            spline->NearestPoint(&p, &q);
            r->SetPickPoint(q, r->GetPickPoint().GetAttributes().GetReferential());
        }
        m_Picked.AddTail(r);
        LastPickedPoint() = PlacedPoint(r, doc);
        CGeom_pool* pool = Pool(doc);
        if (pool) {
            // An element is remembered if it belongs to the pool or has no owner; elements of
            // other owners are left out.
            if (r->GetElement() && (!r->GetOwner() || r->GetOwner() == pool))
                pool->Pick_Remember_Elem(r->GetElement());
            if (r->GetSecondElement() && (!r->GetSecondOwner() || r->GetSecondOwner() == pool))
                pool->Pick_Remember_Elem(r->GetSecondElement());
        }
        double angle = 0;
        auto* e = dynamic_cast<CGeometrie*>(r->GetElement());
        auto* e2 = dynamic_cast<CGeometrie*>(r->GetSecondElement());
        const CVector at = r->GetPickPoint().GetPosition();
        CVector t;
        // A type 2 element picked alone gives its own tangent angle; when the first element is of
        // another type, a second contour element gives it. Other cases leave 0. A tangent of (1,1)
        // gives 0.785 radian.
        if (e && e->GetType() == 2 && !e2) {
            e->GetTangentAt(&at, &t);
            angle = std::atan2(t.y, t.x);
        } else if (e && e->GetType() != 2 && e2 && e2->IsContourElement()) {
            e2->GetTangentAt(&at, &t);
            angle = std::atan2(t.y, t.x);
        }
        PointPickShared().segmentEndAngle = angle;
        // The remaining candidates belonged to this click and are owned by the list; the one taken
        // now belongs to m_Picked.
        while (!m_Pending.IsEmpty())
            delete m_Pending.RemoveHead();
        taken = r;
    }
    CPick::OnLButtonDown(flags, x, y);
    if (static_cast<UINT>(m_Picked.GetCount()) < m_MaxCount) {
        // True means that the feedback has been dealt with, or that the pick has completed, so the
        // clearing below must be skipped.
        if (PrepareNextPoint(taken, arcCopy.get()))
            return;
    } else {
        if (taken && taken->GetPickPoint().GetKind() != POINT_FREE)
            SegmentChainRecord().GetPickPoint().SetKind(0);
        CheckComplete();
    }
    // Static from here: the completion may have deleted the mode.
    EraseFeedback();
    // Reset between the erase and the clearing: the clearing keeps the drag list while this flag
    // is set.
    PointPickShared().redrawMode = false;
    ClearPointFeedbackLists();
}

bool CPickPoint::PrepareNextPoint(ElPick* taken, CGraphicElem* rememberedArc)
{
    CPointEntry* entry = GetPointEntry();
    const RoutineKind kind = CurrentKind();
    const INT_PTR n = m_Picked.GetCount();
    auto reset = [entry](BYTE argument) {
        if (entry)
            entry->Reset(argument);
    };
    // Without a panel this gives a default field, so the code below need not test for one before
    // saving.
    auto save = [entry](CPointEntry::Field f) { return entry ? entry->SaveField(f) : CPointEntry::SavedField(); };
    auto restore = [entry](CPointEntry::Field f, const CPointEntry::SavedField& v) {
        if (entry) {
            entry->RestoreField(f, v);
            entry->UpdateLocks();
        }
    };
    // A pick that also has a second element does not count, whatever the first one is.
    auto onArcOrSegmentAlone = [taken](bool segmentsToo) {
        CGraphicElem* e = taken ? taken->GetElement() : nullptr;
        return e && !taken->GetSecondElement() && (e->GetType() == 3 || (segmentsToo && e->GetType() == 2));
    };
    auto eraseAndReplay = [this]() {
        EraseFeedback();
        Replay();
    };

    // For a dimension whose preview exists, a click that took a point refreshes the preview, and a
    // click that took none places the dimension.
    if (kind == RoutineKind::CreateDimension && !PreviewList().IsEmpty()) {
        if (taken)
            eraseAndReplay();
        else
            CheckComplete();
        return true;
    }
    if (kind == RoutineKind::Segment && n == 1 && onArcOrSegmentAlone(false)) {
        EraseFeedback();
        reset(ENTRY_RESET_KEEP);
        Replay();
        return true;
    }
    // Records that the panel has been reset with fields restored, so the last block does not reset
    // it again and lose them.
    bool applied = false;
    if ((kind == RoutineKind::Arc3Points || kind == RoutineKind::Circle3Points) && n == 1) {
        // The reset would drop a typed length, so it is saved before and put back after; the cases
        // below do the same.
        const CPointEntry::SavedField length = save(CPointEntry::FIELD_LENGTH);
        reset(ENTRY_RESET_KEEP);
        restore(CPointEntry::FIELD_LENGTH, length);
        applied = true;
        if (onArcOrSegmentAlone(true)) {
            eraseAndReplay();
            return true;
        }
    }
    if (kind == RoutineKind::CircleCentrePoint && n == 1 && entry && entry->IsFieldLocked(CPointEntry::FIELD_LENGTH)) {
        const CVector first = PlacedPoint(m_Picked.GetHead(), m_Doc);
        // A locked length stands for the radius, and the second point is made without a click:
        // centre (10,5) with length -4 gives (14,5).
        const double r = std::fabs(entry->GetFieldValue(CPointEntry::FIELD_LENGTH));
        auto* second = new ElPick(nullptr, nullptr, first.x + r, first.y, first.z);
        second->GetPickPoint().SetKind(POINT_FREE);
        m_Picked.AddTail(second);
        CheckComplete();
        // Completion may have deleted the mode, so this returns at once; the caller's clearing
        // uses shared state alone.
        return false;
    }
    if (kind == RoutineKind::Circle3Points || kind == RoutineKind::CircleCentrePoint) {
        if (n >= 1) {
            const CPointEntry::SavedField length = save(CPointEntry::FIELD_LENGTH);
            reset(ENTRY_RESET_KEEP);
            restore(CPointEntry::FIELD_LENGTH, length);
            Replay();
            applied = true;
        }
    } else if (kind == RoutineKind::ArcCentreStartEnd && n > 1) {
        const CPointEntry::SavedField length = save(CPointEntry::FIELD_LENGTH);
        reset(ENTRY_RESET_WITH_ANGLE);
        restore(CPointEntry::FIELD_LENGTH, length);
        Replay();
        applied = true;
    } else if ((kind == RoutineKind::Arc3Points && n >= 1) || (kind == RoutineKind::ArcCentreStartEnd && n == 1)) {
        const CPointEntry::SavedField length = save(CPointEntry::FIELD_LENGTH);
        const CPointEntry::SavedField angle = save(CPointEntry::FIELD_ANGLE);
        if (entry && angle.locked) {
            if (entry->GetCoordType() == ENTRY_ABS && taken) {
                // A locked absolute angle is stored with the point as a direction a quarter turn
                // further, in radians: 30 degrees becomes 120, or 2.094.
                taken->GetPickPoint().SetKind(POINT_DIRECTION);
                taken->GetPickPoint().SetCachedLength(DegToRad(angle.value + 90.0));
            }
            if (n > 1 && taken && rememberedArc) {
                CVector end;
                // The click may lie off the typed angle, so the point is moved to the end of the
                // previewed arc. The cast relies on the caller having kept an element of type 3.
                static_cast<CGeometrie*>(rememberedArc)->GetEndPoint(end.x, end.y, end.z);
                taken->SetPickPoint(end, CurrentPlane(m_Doc));
            }
        }
        reset(ENTRY_RESET_WITH_ANGLE);
        restore(CPointEntry::FIELD_LENGTH, length);
        restore(CPointEntry::FIELD_ANGLE, angle);
        Replay();
        applied = true;
    }
    if (entry) {
        const int type = entry->GetCoordType();
        // Reference entry is reset even after a restore above; parameter entry keeps its value if
        // locked; other types are reset unless already handled.
        if (type == ENTRY_REF) {
            reset(ENTRY_RESET_KEEP);
        } else if (type == ENTRY_PARAM) {
            const CPointEntry::SavedField param = save(CPointEntry::FIELD_PARAM);
            reset(ENTRY_RESET_KEEP);
            if (param.locked)
                restore(CPointEntry::FIELD_PARAM, param);
        } else if (!applied) {
            reset(ENTRY_RESET_KEEP);
        }
    }
    return false;
}

void CPickPoint::OnLButtonUp(UINT, int, int)
{
    CMainFrame* frame = GetMainFrame();
    if (!m_Doc || m_Doc->m_Usinages.IsEmpty() || !frame)
        return;
    // Moving a dimension ends on the button's release, so the command's callback is run from here;
    // other commands ignore the release.
    if (CurrentKind() == RoutineKind::DimensionMove && frame->GetCommandCallback())
        frame->GetCommandCallback()(m_Argument);
}

void CPickPoint::Validate(UINT, int x, int y)
{
    CUsinagesDoc* doc = m_Doc;
    if (!m_Picked.IsEmpty()) {
        ElPick* last = m_Picked.GetTail();
        last->Draw(-2);
        LastPickedPoint() = PlacedPoint(last, doc);
    }
    if (CGraphic* view = View()) {
        CMatrix44 screen;
        view->GetScreenMatrix(screen);
        screen.Invert();
        // The inverse screen matrix takes the mouse position back to model space, with depth taken
        // as 0.
        TransformPoint(CVector(x, y, 0), screen, m_ValidationPoint);
        // The screen gives no depth, so restriction 0 puts the point at the drawing height and
        // restriction 1 sets Y to 0.
        if (m_Restriction == 0 && doc)
            m_ValidationPoint.z = doc->GetDrawingHeight();
        else if (m_Restriction == 1)
            m_ValidationPoint.y = 0;
    }
    // Completion can delete this mode, so the local doc is used to ask whether it is still current
    // before a member is touched again. If it is, the last point is taken back.
    if (CheckComplete() && !IsCurrent(doc, this))
        return;
    UndoLastPoint();
}

void CPickPoint::UndoLastPoint()
{
    CPointEntry* entry = GetPointEntry();
    // Nothing is undone while the entry panel is hidden.
    if (!entry || !entry->IsShown())
        return;
    if (!m_Picked.IsEmpty()) {
        delete m_Picked.RemoveTail();
        if (CGraphic* view = View())
            view->Invalidate(TRUE);
    }
    CMainFrame* frame = GetMainFrame();
    const RoutineKind kind = CurrentKind();
    // Read after the removal: with one point picked this is false, and the plain reset at the end
    // applies.
    const bool left = !m_Picked.IsEmpty();
    if (kind == RoutineKind::SetLengthEnd || kind == RoutineKind::BisectorEnd) {
        if (frame) {
            // The two commands are posted, so they run in this order after the handler returns and
            // not while the mode is still in use.
            frame->PostMessage(WM_COMMAND, 29025, 0);
            frame->PostMessage(WM_COMMAND, kind == RoutineKind::SetLengthEnd ? 30108 : 30152, 0);
        }
    } else if ((kind == RoutineKind::Circle3Points || kind == RoutineKind::CircleCentrePoint) && left) {
        entry->Reset(ENTRY_RESET_KEEP);
        Replay();
    } else if ((kind == RoutineKind::Arc3Points || kind == RoutineKind::ArcCentreStartEnd) && left) {
        entry->Reset(ENTRY_RESET_WITH_ANGLE);
        Replay();
    } else {
        entry->Reset(ENTRY_RESET_KEEP);
    }
}

void CPickPoint::OnRButtonDown(UINT, int x, int y)
{
    CPointPickShared& s = PointPickShared();
    const RoutineKind kind = CurrentKind();
    if (kind == RoutineKind::Arc3Points || kind == RoutineKind::ArcCentreStartEnd) {
        // Switches the arc between its two sides, and the refresh rebuilds the preview with the
        // new sign.
        s.arcSide = static_cast<signed char>(-s.arcSide);
        OnMouseMove(POINT_MOVE_REFRESH, x, y);
    }
    if (kind == RoutineKind::CreateDimension && !PreviewList().IsEmpty() && PreviewList().GetTail()->GetType() == 10) {
        // Starting from -1, clicks give 0, 1, 2, 3 and then 1 again; 0 does not come back.
        double v = m_Double + 1;
        if (v < 0 || v > 3)
            v = 1;
        m_Double = v;
        OnMouseMove(POINT_MOVE_REFRESH, x, y);
    }
    if (kind == RoutineKind::DimensionMove && m_Object) {
        auto* dim = static_cast<CDimension_type*>(m_Object);
        // Both arrow settings step through 0, 1, 2 and back to 0. The cast above relies on
        // m_Object being a dimension during this command.
        dim->m_Arrow1 = static_cast<signed char>((dim->m_Arrow1 + 1) % 3);
        dim->m_Arrow2 = static_cast<signed char>((dim->m_Arrow2 + 1) % 3);
        OnMouseMove(POINT_MOVE_REFRESH, x, y);
    }
    if (!m_Pending.IsEmpty())
        m_Pending.AddTail(m_Pending.RemoveHead());
    OnMouseMove(POINT_MOVE_REFRESH, x, y);
}

void CPickPoint::StopTimer(UINT_PTR event)
{
    // Events other than 5 leave the timer running.
    if (event != 5)
        return;
    if (CGraphic* view = GetActiveGraphic(); view && m_TimerId)
        view->KillTimer(m_TimerId);
    // Zeroed so that the destructor does not kill the timer a second time.
    m_TimerId = 0;
    // When the timer fires, the element under the first candidate is remembered without a click.
    if (!m_Pending.IsEmpty() && m_Pending.GetHead()->GetElement())
        if (CGeom_pool* pool = Pool(m_Doc))
            pool->Pick_Remember_Elem(m_Pending.GetHead()->GetElement());
}
