/*
 * Lets the user pick elements or whole operations with clicks, a drag box or a chain walk. A left
 * click collects candidate records into the pending list: a single one moves to the picked list at
 * once, several wait there for the right button to cycle through or for validation. With nothing
 * pending, the right button removes picks by the same search. Both lists own their records, so
 * each one found is either handed on or deleted. Completion can delete the mode itself, which
 * dictates the order of the last steps in the click and validation handlers.
 */
#include "picking/PickElem.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "contours/ChainUtil.h"
#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/UsinagesView.h"
#include "geometry/ActiveView.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/SelRectElem.h"
#include "gl/wgl.h"
#include "operations/OneUsinage.h"
#include "picking/PickFilter.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

namespace {

// Shared by the left and right buttons, so a pick can be removed with the same reach that made it.
constexpr int kAperture = 8;
// Opens the search box in z when trimming, so that neighbours are found at whatever height they
// lie.
constexpr double kFar = 999999999999.0;

CUsinages_View* SideView()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetSideView() : nullptr;
}

// A drawing element that Shift trims: a segment, an arc or a spline of the geometry pool.
bool Trimmable(const ElPick* r, COneUsinage* pool)
{
    // With no pool, a record without an owner gets past this test; TrimAtCrossings then returns at
    // its own pool check.
    if (!r->GetElement() || r->GetOwner() != pool || r->GetSecondElement())
        return false;
    const BYTE type = r->GetElement()->GetType();
    return type == 2 || type == 3 || type == 8;
}

// |t - v - 1|, less 1 above 1: the distance round a closed element's parameters.
double RoundDistance(double t, double v)
{
    // In effect this measures upwards from t to v, wrapping at 1: t = 0.2, v = 0.9 gives 1.7 less
    // 1 = 0.7, while t = 0.9, v = 0.2 gives 0.3. Equal parameters give 1, a full turn, not 0.
    double d = std::fabs(t - v - 1);
    if (d > 1)
        d -= 1;
    return d;
}

// Expresses an element's point in the document's current work plane, so that Chain can compare
// points of elements that have different referentials. A missing element or document passes a null
// referential.
CVector InCurrentPlane(const CVector& p, CGraphicElem* e, CUsinagesDoc* doc)
{
    CVector out;
    Ref2Ref_Point(p, e ? e->GetAttributes().GetReferential() : nullptr, doc ? doc->GetCurrentRef() : nullptr, &out);
    return out;
}

} // namespace

// The rectangle is not held by the mode: it lives in the document's element tree between mouse
// moves and is found again by its type. The cast relies on type 50 belonging to CSelRectElem
// alone.
CSelRectElem* FindSelRectElem(CGrElemTree* list)
{
    if (!list)
        return nullptr;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CGraphicElem* e = list->GetNext(pos);
        if (e->GetType() == 50)
            return static_cast<CSelRectElem*>(e);
    }
    return nullptr;
}

// Puts the frame into picking state: selection bar shown, its buttons enabled and the filter
// button matching the shared filter state. The destructor hides the bar again and clears the side
// view's flag.
CPickElem::CPickElem(CUsinagesDoc* doc, DWORD flags, UINT minCount, UINT maxCount, const WORD* prompts)
    : CPick(doc, flags, minCount, maxCount, prompts)
{
    m_BoxRect = RECT{0, 0, 0, 0};
    for (UINT id : {29020u, 29024u, 29025u})
        EnableBarButton(CMainFrame::BAR_SELECTION, id, true);
    CheckBarButton(CMainFrame::BAR_SELECTION, 29020, PickFilterActive());
    // Tree selection makes sense when whole machinings are picked: flags 0x11 set the side view's
    // pick flag, 0x15 do not, because elements are then picked one by one. PickSelectInTree
    // depends on this flag.
    if ((flags & PICK_WHOLE_CONTOURS) && (flags & PICK_MACHININGS) && !(flags & PICK_CONTOUR_ELEMENTS)) {
        if (CUsinages_View* v = SideView()) {
            v->m_PickFlag = true;
            v->HighlightSelectionIfAny();
        }
    }
    ShowFrameBar(CMainFrame::BAR_SELECTION, true, true);
    m_BoxState = 0;
    m_Option = PICK_SEL_ONE_BY_ONE;
}

CPickElem::~CPickElem()
{
    // A box still being dragged leaves no rectangle in the drawing.
    if (m_BoxState == 2)
        RemoveSelectionRect();
    // Without a main frame there is neither a bar nor a side view to restore.
    if (!GetMainFrame())
        return;
    ShowFrameBar(CMainFrame::BAR_SELECTION, false, true);
    if (CUsinages_View* v = SideView(); v && v->m_PickFlag) {
        v->m_PickFlag = false;
        v->HighlightSelectionIfAny();
    }
}

// Unlike the constructor and destructor, this does not ask for the layout to be recomputed.
void CPickElem::ShowBar(bool show)
{
    ShowFrameBar(CMainFrame::BAR_SELECTION, show, false);
}

// Leaves m_BoxState and m_BoxRect alone; callers reset those themselves. The overlay is
// invalidated even when no rectangle was found.
void CPickElem::RemoveSelectionRect()
{
    if (!m_Doc)
        return;
    if (CSelRectElem* r = FindSelRectElem(m_Doc->GetElemTree()))
        m_Doc->DeleteElem(r);
    if (CGraphic* view = View())
        view->InvalidateOverlay();
}

// Abandons the box without selecting anything. The picks and the selection option stay as they
// are.
void CPickElem::EndBox()
{
    m_BoxState = 0;
    m_BoxRect = RECT{0, 0, 0, 0};
    RemoveSelectionRect();
}

// Starts and follows the drag box, anchored at the last click. The box is drawn before the start
// test, so the move that starts it draws nothing and the rectangle appears on the next one. The
// following left click closes it.
void CPickElem::OnMouseMove(UINT flags, int x, int y)
{
    SetViewCursor(VIEW_CURSOR_DEFAULT);
    if (!m_Doc)
        return;
    const CPickClick& last = LastPickClick();
    if (m_BoxState == 2) {
        CRect r(std::min(last.x, x), std::min(last.y, y), std::max(last.x, x), std::max(last.y, y));
        CSelRectElem* rect = FindSelRectElem(m_Doc->GetElemTree());
        if (!rect) {
            rect = new CSelRectElem(r.left, r.top, r.right, r.bottom);
            m_Doc->AddElem(rect);
        }
        // The drag direction chooses the selection rule; client y grows downwards, so up means a
        // smaller y. From a click at (100, 100), moving to (160, 40) selects inside, while (40,
        // 160) selects outside or crossing, with the filled style.
        const bool right = x > last.x, up = y < last.y;
        const int style = up ? 0 : 1;
        const BYTE fill = right ? 0 : 127;
        rect->SetRect(r.left, r.top, r.right, r.bottom, style, 0x3232FF, 0xFFFFFF, 255, fill);
        SetFlags(right ? (up ? PICK_SEL_INSIDE : PICK_SEL_INSIDE_OR_CROSSING)
                       : (up ? PICK_SEL_OUTSIDE : PICK_SEL_OUTSIDE_OR_CROSSING));
        // The repaint covers the previous and the new rectangle together, otherwise a shrinking
        // box would leave its old outline behind. The 2 extra units take in the border.
        CRect area;
        if (CRect(m_BoxRect).IsRectEmpty())
            area = r;
        else
            area.UnionRect(m_BoxRect, r);
        area.InflateRect(2, 2);
        if (CGraphic* view = View())
            view->InvalidateOverlay(&area);
        m_BoxRect = r;
    }
    // A small tremor during a click must not start a box: from x = 100, moving to 103 does
    // nothing, 104 starts it. Ctrl or Shift held also prevents the start.
    if (!(flags & (MK_CONTROL | MK_SHIFT)) && (flags & MK_LBUTTON) &&
        (std::abs(x - last.x) > 3 || std::abs(y - last.y) > 3))
        m_BoxState = 2;
}

// Narrows the record's parameter range to the portion around its pick point, bounded by the
// nearest crossings with other contour elements of the pool. Corners and screen are both given
// after a box selection and both null for a click. Without crossings the range stays unchanged.
void CPickElem::TrimAtCrossings(ElPick* record, const CVector* corners, const CMatrix44* screen)
{
    auto* e = dynamic_cast<CGeometrie*>(record->GetElement());
    COneUsinage* pool = m_Doc ? m_Doc->GetGeomPool() : nullptr;
    if (!e || !pool || !pool->geometry)
        return;
    const bool box = corners != nullptr;
    const CVector at = record->GetPickPoint().GetPosition();
    const double t = e->GetParameter(&at);
    const bool closed = e->IsClosed();
    bool firstHit = true;

    CVector lo, hi;
    e->GetBoundingBox(&lo, &hi);
    lo.z = -kFar;
    hi.z = kFar;
    std::vector<CGraphicElem*> near;
    pool->geometry->SearchNear(&near, nullptr, lo, hi);
    for (CGraphicElem* k : near) {
        if (k == e || !k->IsContourElement())
            continue;
        std::unique_ptr<CGraphicElem> copy;
        CGraphicElem* other = k;
        if (!box) {
            if (!k->GetAttributes().IsVisible())
                continue;
            // A click works on a clone brought into the element's referential, so the neighbour in
            // the drawing keeps its own. The clone is freed at the end of each turn.
            copy.reset(k->Clone());
            if (!copy)
                continue;
            copy->ChangeReferential(e->GetAttributes().GetReferential());
            other = copy.get();
        }
        auto* og = dynamic_cast<CGeometrie*>(other);
        if (!og)
            continue;
        for (const CVector& p : ElemHits(*e, *other)) {
            if (box) {
                // After a box, a crossing that the current window option accepts is no boundary.
                // The temporary point takes the element's referential because the crossing is
                // expressed in it.
                CPoint_type dot(p.x, p.y, p.z);
                dot.GetAttributes().SetReferential(e->GetAttributes().GetReferential());
                CVector hit;
                if (dot.HitTest(m_Option, corners, screen, &hit))
                    continue;
                if (!og->IsPointOn(&p, 0, GEOM_TOL) || !e->IsPointOn(&p, 0, GEOM_TOL))
                    continue;
            } else if (!og->IsPointOn(&p, 1, GEOM_TOL) || !e->IsPointOn(&p, 1, GEOM_TOL)) {
                continue;
            }
            const double u = e->GetParameter(&p);
            double& start = record->m_StartParam;
            double& end = record->m_EndParam;
            // Each crossing can only tighten the range. With t = 0.5 and a range of 0 to 1,
            // crossings at 0.3, 0.7 and 0.9 leave 0.3 to 0.7: 0.9 fails because the end is already
            // at 0.7.
            if (u >= t && (box ? u < end : u <= end)) {
                end = u;
                // On a closed element the first crossing sets both ends, meaning one full turn
                // from that crossing. Later crossings then move the ends apart from there.
                if (firstHit && closed) {
                    firstHit = false;
                    start = end;
                }
            }
            if (u <= t && (box ? u > start : u >= start)) {
                start = u;
                if (firstHit && closed) {
                    firstHit = false;
                    end = start;
                }
            }
            // The plain comparisons above miss neighbours across the seam, so distances round the
            // element decide here. With t = 0.1, a crossing at 0.3 sets both ends and one at 0.8
            // then moves the start, giving start 0.8 and end 0.3: a start above the end means the
            // portion runs through the seam.
            if (closed) {
                const double w = RoundDistance(t, u);
                double c = RoundDistance(t, end);
                if (u >= t && w < c)
                    end = u;
                if (u + 1 >= t && u + 1 - t < c)
                    end = u;
                // The nearest crossing below t is the farthest one going upwards, hence the
                // comparison reversed from that for the end.
                c = RoundDistance(t, start);
                if (u <= t && w > c)
                    start = u;
                if (u > t && u - t > c)
                    start = u;
            }
        }
    }
}

// Closes a box in progress and selects in it, or else gathers the candidates under the cursor. The
// box branch returns early and does not go through the base handler.
void CPickElem::OnLButtonDown(UINT flags, int x, int y)
{
    CUsinagesDoc* doc = m_Doc;
    CGraphic* view = View();
    if (!doc || !view || doc->m_Usinages.IsEmpty())
        return;
    CMatrix44 screen;
    view->GetScreenMatrix(screen);
    COneUsinage* pool = doc->GetGeomPool();

    if (m_BoxState == 2) {
        m_BoxState = 0;
        const CPickClick last = LastPickClick();
        const CVector corners[2] = {CVector(std::min(last.x, x), std::min(last.y, y), 0),
                                    CVector(std::max(last.x, x), std::max(last.y, y), 0)};
        // The rectangle goes first: the selection may complete the mode.
        RemoveSelectionRect();
        m_BoxRect = RECT{0, 0, 0, 0};
        // The corners are already computed from the old click, so it can be replaced here; the
        // base handler that normally remembers the click is not reached on this path.
        LastPickClick().x = x;
        LastPickClick().y = y;
        const bool shift = (flags & MK_SHIFT) != 0;
        // Relies on the four window options being consecutive in their enumeration, from inside to
        // outside or crossing.
        if (m_Option >= PICK_SEL_INSIDE && m_Option <= PICK_SEL_OUTSIDE_OR_CROSSING)
            SelectInWindow(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
        if (shift && !(GetModeFlags() & PICK_AS_PICKED) && IsCurrent(doc, this)) {
            // The whole picked list is trimmed, including records picked before this box.
            for (POSITION pos = m_Picked.GetHeadPosition(); pos;) {
                ElPick* r = m_Picked.GetNext(pos);
                if (Trimmable(r, pool))
                    TrimAtCrossings(r, corners, &screen);
            }
        }
        return;
    }

    const DWORD f = FilterModeFlags(m_Flags);
    const bool wholeMode = (f & PICK_WHOLE_CONTOURS) && !(f & PICK_CONTOUR_ELEMENTS);
    ClearPending(wholeMode);
    const int cursor[2] = {x, y};
    bool first = true;
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc->m_Usinages.GetNext(pos);
        // Evaluated before any skip, so that the first flag is cleared even when the geometry pool
        // is hidden; otherwise the next operation would be taken for the pool.
        const bool shown = PickOperationShown(op, first);
        first = false;
        if (!shown || !PickAcceptsOperation(op, f))
            continue;
        // The list and its records belong to the caller: each record moves to the pending list or
        // is deleted, then the emptied list is freed.
        CElPickList* found = op->BuildPathList(cursor, screen, kAperture);
        if (!found)
            continue;
        while (!found->IsEmpty()) {
            ElPick* t = found->RemoveHead();
            bool keep = true;
            // The kind bits are not applied to elements of machinable operations when contours or
            // machinings are wanted. An arc in such a contour therefore remains a candidate
            // although PICK_ARCS is missing.
            if (t->GetOwner() && t->GetElement() &&
                (!t->GetOwner()->machinable || !(f & (PICK_WHOLE_CONTOURS | PICK_CONTOUR_ELEMENTS | PICK_MACHININGS))))
                keep = PickAcceptsKind(t->GetElement(), f);
            // Drops what is already picked, wall elements, and further hits on a machinable
            // operation already pending. A click near a corner that touches two elements of one
            // contour thus gives one candidate, not two.
            if (keep && (FindRecord(m_Picked, t, false) || PickInThirdList(op, t->GetElement()) ||
                         ((f & (PICK_WHOLE_CONTOURS | PICK_MACHININGS)) && op->machinable &&
                          FindByOwner(m_Pending, t->GetOwner()))))
                keep = false;
            if (keep)
                m_Pending.AddTail(t);
            else
                delete t;
        }
        delete found;
    }

    // A picture gives way to the other candidates.
    if (m_Pending.GetCount() > 1) {
        POSITION picture = nullptr;
        int pictures = 0;
        for (POSITION pos = m_Pending.GetHeadPosition(); pos;) {
            POSITION at = pos;
            ElPick* r = m_Pending.GetNext(pos);
            if (r->GetElement() && r->GetElement()->GetType() == 13) {
                ++pictures;
                picture = at;
            }
        }
        // Only a lone picture is removed; with two or more, all candidates stay. Since there were
        // at least two candidates, one is sure to remain.
        if (pictures == 1) {
            delete m_Pending.GetAt(picture);
            m_Pending.RemoveAt(picture);
        }
    }
    NarrowCandidates();

    if (m_Pending.GetCount() == 1) {
        ElPick* p = m_Pending.RemoveHead();
        if (PickWholeContour(f, p)) {
            p->FlashOwner(1);
            PickDrawUsinage(p->GetOwner(), 2);
            PickSelectInTree(p->GetOwner(), true);
        } else {
            // Trimming precedes Flash and Draw so that they receive the narrowed range.
            if ((flags & MK_SHIFT) && !(m_Flags & PICK_AS_PICKED) && Trimmable(p, pool))
                TrimAtCrossings(p, nullptr, nullptr);
            p->Flash(-2);
            p->Draw(0);
        }
        // Ownership passes to the picked list before chaining, because Chain starts from its tail.
        m_Picked.AddTail(p);
        if (m_Option == PICK_SEL_CHAIN)
            Chain(1);
    } else if (!m_Pending.IsEmpty()) {
        PickFlash(f, m_Pending.GetHead(), false);
    }

    CPick::OnLButtonDown(flags, x, y);
    // Chaining can add several records at once, so the count may exceed the maximum. The mode may
    // no longer exist after CheckComplete, hence the immediate return.
    if (static_cast<UINT>(m_Picked.GetCount()) >= m_MaxCount) {
        CheckComplete();
        return;
    }
    CMainFrame* frame = GetMainFrame();
    // While a dimension is being created, a first pick of type 10 asks for completion without
    // waiting for the maximum count.
    if (frame && FrameCommands_KindOf(frame->GetCommandCallback()) == RoutineKind::CreateDimension &&
        !m_Picked.IsEmpty() && m_Picked.GetHead()->GetElement() && m_Picked.GetHead()->GetElement()->GetType() == 10)
        CheckComplete();
}

void CPickElem::Validate(UINT flags, int x, int y)
{
    if (m_BoxState == 2) {
        EndBox();
        return;
    }
    // Kept in a local because the mode may be deleted by the base call below, and IsCurrent must
    // then be asked without reading a member.
    CUsinagesDoc* doc = m_Doc;
    if (!doc || doc->m_Usinages.IsEmpty())
        return;
    CPick::Validate(flags, x, y);
    if (!IsCurrent(doc, this))
        return;
    if (!m_Picked.IsEmpty()) {
        ElPick* last = m_Picked.GetTail();
        if (PickWholeContour(m_Flags, last)) {
            PickDrawUsinage(last->GetOwner(), 2);
            PickSelectInTree(last->GetOwner(), true);
        } else {
            last->Draw(0);
        }
        if (m_Option == PICK_SEL_CHAIN)
            Chain(1);
    }
}

// Cancels a box, cycles through several candidates, or, with nothing pending, looks for picks
// under the cursor to remove. A single pending record is left alone.
void CPickElem::OnRButtonDown(UINT, int x, int y)
{
    if (m_BoxState == 2) {
        EndBox();
        return;
    }
    if (m_Pending.GetCount() >= 2) {
        // The tail comes to the front: A, B, C becomes C, A, B. Repeated clicks show every
        // candidate in turn.
        m_Pending.AddHead(m_Pending.RemoveTail());
        ElPick* front = m_Pending.GetHead();
        // The pending list also serves for removal, so a candidate may already be picked and must
        // then be drawn back as picked.
        PickFlash(m_Flags, front, FindRecord(m_Picked, front, false) != nullptr);
        return;
    }
    if (m_Pending.GetCount() == 1)
        return;
    CUsinagesDoc* doc = m_Doc;
    CGraphic* view = View();
    if (!doc || !view || doc->m_Usinages.IsEmpty())
        return;
    CMatrix44 screen;
    view->GetScreenMatrix(screen);
    const int cursor[2] = {x, y};
    bool first = true;
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc->m_Usinages.GetNext(pos);
        const bool shown = PickOperationShown(op, first);
        first = false;
        // Neither the pick filter nor PickAcceptsOperation is consulted here, so a filter switched
        // on after a pick does not prevent its removal.
        if (!shown)
            continue;
        CElPickList* found = op->BuildPathList(cursor, screen, kAperture);
        if (!found)
            continue;
        while (!found->IsEmpty()) {
            ElPick* t = found->RemoveHead();
            const bool mine = (PickWholeContour(m_Flags, t) && FindByOwner(m_Picked, t->GetOwner())) ||
                              FindRecord(m_Picked, t, false);
            if (mine)
                m_Pending.AddTail(t);
            else
                delete t;
        }
        delete found;
    }
    if (m_Pending.GetCount() == 1) {
        ElPick* p = m_Pending.RemoveHead();
        // The clicked record is a fresh one from the search, not the object in the picked list.
        // For a whole contour the click may hit another element than the stored one, so the owner
        // is tried next.
        POSITION at = FindRecord(m_Picked, p, false);
        if (!at)
            at = FindByOwner(m_Picked, p->GetOwner());
        if (at) {
            delete m_Picked.GetAt(at);
            m_Picked.RemoveAt(at);
        }
        if ((m_Flags & PICK_WHOLE_CONTOURS) && p->GetOwner() && p->GetOwner()->machinable) {
            PickDrawUsinage(p->GetOwner(), 1);
            PickSelectInTree(p->GetOwner(), false);
        } else if (p->GetElement()) {
            PickDrawElem(p->GetElement(), 254, p->GetOwner());
        }
        delete p;
    } else if (!m_Pending.IsEmpty()) {
        PickFlash(m_Flags, m_Pending.GetHead(), true);
    }
    // The pending count is not written into the status bar's time pane: it is no time.
}

// Return acts as validation without modifier flags at (0, 0). Escape ends a box and otherwise does
// nothing here.
void CPickElem::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_RETURN)
        Validate(0, 0, 0);
    else if (key == VK_ESCAPE && m_BoxState == 2)
        EndBox();
}

// Extends the last pick along touching elements, first from its end 1, then from its end 0. With
// keep at 0 the picks are redrawn with -2 and then deleted, leaving the list empty.
void CPickElem::Chain(int keep)
{
    CUsinagesDoc* doc = m_Doc;
    if (!doc || !GetMainFrame())
        return;
    CPickList candidates;
    auto clear = [&candidates]() {
        while (!candidates.IsEmpty())
            delete candidates.RemoveHead();
    };
    if (!m_Picked.IsEmpty()) {
        ElPick* first = m_Picked.GetTail();
        for (int pass = 0; pass < 2; ++pass) {
            ElPick* r = first;
            int d = pass == 0 ? 1 : 0;
            // Each step adds an element not picked yet, so the walk ends.
            for (;;) {
                bool firstOp = true;
                // Two candidates already prove a branch, so no further operation is searched.
                for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos && candidates.GetCount() <= 1;) {
                    COneUsinage* op = doc->m_Usinages.GetNext(pos);
                    const bool shown = PickOperationShown(op, firstOp);
                    firstOp = false;
                    if (!shown)
                        continue;
                    if (CElPickList* touching = op->FindTouchingElems(r->GetElement(), d)) {
                        while (!touching->IsEmpty())
                            candidates.AddTail(touching->RemoveHead());
                        delete touching;
                    }
                }
                if (candidates.GetCount() > 1) {
                    // Only flat candidates compete at a branch.
                    for (POSITION pos = candidates.GetHeadPosition(); pos;) {
                        POSITION at = pos;
                        ElPick* c = candidates.GetNext(pos);
                        auto* g = dynamic_cast<CGeometrie*>(c->GetElement());
                        if (!g)
                            continue;
                        const CVector s = InCurrentPlane(Elem_StartPoint(*g), g, doc);
                        const CVector e = InCurrentPlane(Elem_EndPoint(*g), g, doc);
                        // Heights are compared in the current work plane: an element running from
                        // z = 0 to z = -5 is dropped, a level one stays. Candidates that are not
                        // CGeometrie are kept.
                        if (std::fabs(s.z - e.z) >= GEOM_TOL) {
                            delete c;
                            candidates.RemoveAt(at);
                        }
                    }
                }
                // None means the chain ends here; several mean the branch is ambiguous, and this
                // pass stops rather than choose one.
                if (candidates.GetCount() != 1) {
                    clear();
                    break;
                }
                ElPick* k = candidates.RemoveHead();
                // Meeting an element already picked, as when a closed contour comes round, ends
                // the pass.
                if (FindRecord(m_Picked, k, false)) {
                    delete k;
                    break;
                }
                m_Picked.AddTail(k);
                auto* rg = dynamic_cast<CGeometrie*>(r->GetElement());
                auto* kg = dynamic_cast<CGeometrie*>(k->GetElement());
                if (rg && kg) {
                    CVector p1, p2;
                    rg->GetPointAt(d, &p1);
                    kg->GetPointAt(d, &p2);
                    p1 = InCurrentPlane(p1, rg, doc);
                    p2 = InCurrentPlane(p2, kg, doc);
                    // If both elements meet at the same numbered end, the new one is traversed
                    // backwards. Leaving r at its end 1 and arriving at end 1 of k means the walk
                    // goes on from end 0 of k.
                    if (p1.IsNear(p2, GEOM_TOL2))
                        d = 1 - d;
                }
                r = k;
            }
            clear();
        }
    }
    for (POSITION pos = m_Picked.GetHeadPosition(); pos;) {
        ElPick* r = m_Picked.GetNext(pos);
        if ((m_Flags & PICK_WHOLE_CONTOURS) && r->GetOwner() && r->GetOwner()->machinable)
            PickDrawUsinage(r->GetOwner(), 2);
        else
            r->Draw(keep ? 0 : -2);
    }
    if (!keep)
        while (!m_Picked.IsEmpty())
            delete m_Picked.RemoveHead();
}

// Redraws the picks highlighted, with the document's pen on a device context or in red under
// OpenGL. Whole contours are drawn through their operation, other records one by one.
void CPickElem::Draw(CDC* dc, const CMatrix44& screen, int)
{
    CUsinagesDoc* doc = m_Doc;
    if (!doc)
        return;
    const bool gl = GetDisplayMode() == DISPLAY_OPENGL;
    CPen* old = nullptr;
    if (!gl && dc)
        old = dc->SelectObject(&doc->GetHighlightPen());
    else if (gl)
        glColor3ub(255, 0, 0);
    CMatrix44 m = screen;
    for (POSITION pos = m_Picked.GetHeadPosition(); pos;) {
        ElPick* r = m_Picked.GetNext(pos);
        COneUsinage* owner = r->GetOwner();
        if (PickWholeContour(m_Flags, r)) {
            if (owner->strategy == -1)
                owner->Draw(doc, dc, &m, 8);
            else
                owner->DrawOnDC(doc, dc, &m, 8);
            continue;
        }
        CGraphicElem* e = r->GetElement();
        if (!e)
            continue;
        // An element of a machinable operation lies in the operation's work plane.
        CReferentiel* own = e->GetAttributes().GetReferential();
        const bool placed = owner && owner->machinable;
        // The referential is swapped on the shared element itself, so it must be put back right
        // after drawing; leaving the loop in between would displace the element in its document.
        if (placed)
            e->GetAttributes().SetReferential(owner->attributes.GetReferential());
        r->DrawOnDC(doc, dc, &m);
        if (placed)
            e->GetAttributes().SetReferential(own);
    }
    if (!gl && dc)
        dc->SelectObject(old);
    else if (gl)
        glDisable(GL_COLOR_MATERIAL);
}

// Works as a toggle: an active filter is switched off without a dialog, an inactive one comes on
// only if the dialog ends with OK.
void CPickElem::OpenFilter()
{
    if (PickFilterActive()) {
        PickFilterActive() = false;
        CheckBarButton(CMainFrame::BAR_SELECTION, 29020, false);
        return;
    }
    CPickFilter& filter = PickFilter();
    if (filter.DoModal() == IDOK) {
        PickFilterActive() = true;
        CheckBarButton(CMainFrame::BAR_SELECTION, 29020, true);
    }
}

// Picks or removes an element without a click. Selecting one already picked succeeds without a
// duplicate; removing one not picked returns false. Nothing is drawn and completion is not checked
// here.
bool CPickElem::AddPick(CGraphicElem* elem, COneUsinage* owner, bool select)
{
    if (!m_Doc || m_Doc->m_Usinages.IsEmpty())
        return false;
    ElPick query(elem, owner, 0, 0, 0);
    POSITION at = FindRecord(m_Picked, &query, false);
    if (select) {
        if (at)
            return true;
        m_Picked.AddTail(PickRecordAtStart(elem, owner));
        return true;
    }
    if (!at)
        return false;
    delete m_Picked.GetAt(at);
    m_Picked.RemoveAt(at);
    return true;
}

// The counterpart of AddPick for whole operations, matched by owner. The filter test comes first
// and so applies to selecting and removing alike.
bool CPickElem::AddOperationPick(COneUsinage* op, bool select)
{
    if (!m_Doc || !GetMainFrame() || m_Doc->m_Usinages.IsEmpty())
        return false;
    if (!PickAcceptsOperation(op, FilterModeFlags(m_Flags)))
        return false;
    POSITION at = FindByOwner(m_Picked, op);
    if (!select) {
        if (!at)
            return false;
        delete m_Picked.GetAt(at);
        m_Picked.RemoveAt(at);
        return true;
    }
    if (at)
        return true;
    // The first machined element stands for the operation in the record. An operation without
    // geometry is still accepted, with a null element and (0, 0, 0) as its pick point.
    CGraphicElem* first = op->machinedGeometry && !op->machinedGeometry->IsEmpty() ? op->machinedGeometry->GetHead() : nullptr;
    m_Picked.AddTail(PickRecordAtStart(first, op));
    return true;
}
