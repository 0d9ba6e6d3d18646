/*
 * Picks the operations that serve as islands of a pocket, by a search through the document or by
 * clicks in the view. A left click gathers candidates: a single one is taken at once, while
 * several wait in m_Pending until the right button has turned them and Validate settles the first.
 * m_SelectState says what Validate does with it: 1 adds, 0 withdraws. Records belong to the lists
 * that hold them, so code that takes one out must delete it or pass it on.
 */
#include "picking/PickIsland.h"

#include <algorithm>

#include "contours/ChainContain.h"
#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "operations/OneUsinage.h"

namespace {

// One reach serves both buttons, so the right button finds a picked operation as far from the
// cursor as the left one does.
constexpr int kAperture = 8;

} // namespace

// The pocket may be null, which disables the automatic search button (29038). It is not owned, and
// must outlive this pick.
CPickIsland::CPickIsland(CUsinagesDoc* doc, DWORD flags, UINT minCount, UINT maxCount, COneUsinage* pocket,
                         const WORD* prompts)
    : CPick(doc, flags, minCount, maxCount, prompts), m_Pocket(pocket)
{
    ShowFrameBar(CMainFrame::BAR_ISLANDS, true, true);
    EnableBarButton(CMainFrame::BAR_ISLANDS, 29039, true);
    EnableBarButton(CMainFrame::BAR_ISLANDS, 29038, pocket != nullptr);
    EnableBarButton(CMainFrame::BAR_ISLANDS, 29024, true);
    EnableBarButton(CMainFrame::BAR_ISLANDS, 29025, true);
    SetFlags(29039);
}

// The bar is touched only while there is still a main frame.
CPickIsland::~CPickIsland()
{
    if (GetMainFrame())
        ShowFrameBar(CMainFrame::BAR_ISLANDS, false, true);
}

void CPickIsland::ShowBar(bool show)
{
    ShowFrameBar(CMainFrame::BAR_ISLANDS, show, false);
}

// Draws each record's whole operation, whichever element the record holds.
void CPickIsland::Draw(CDC*, const CMatrix44&, int)
{
    for (POSITION pos = m_Picked.GetHeadPosition(); pos;)
        PickDrawUsinage(m_Picked.GetNext(pos)->GetOwner(), 2);
}

// m_Option holds 29038 only while FindIslands runs; on return it is 29039 whatever value came in.
void CPickIsland::SetFlags(int value)
{
    m_Option = value;
    if (m_Pocket && value == 29038)
        FindIslands();
    if (!m_Pocket)
        EnableBarButton(CMainFrame::BAR_ISLANDS, 29038, false);
    // Automatic selection is a one-shot action: the bar returns to manual picking.
    CheckBarButton(CMainFrame::BAR_ISLANDS, 29038, false);
    CheckBarButton(CMainFrame::BAR_ISLANDS, 29039, true);
    m_Option = 29039;
}

// Needs a pocket, which SetFlags checks before calling. Earlier picks are dropped first, manual
// ones included, even if the pocket then proves to have no geometry.
void CPickIsland::FindIslands()
{
    while (!m_Picked.IsEmpty())
        delete m_Picked.RemoveHead();
    CUsinagesDoc* doc = m_Doc;
    CGrElemTree* pocket = m_Pocket->geometry;
    if (!doc || !pocket || pocket->IsEmpty())
        return;
    double a, x, y, z, d;
    m_Pocket->GetReferences(&a, &x, &y, &z, &d);
    // Taking the smaller value gives the pocket's bottom for either sign of d. It is worked out
    // before the loop, which reuses z and d for the other operations.
    const double bottom = std::min(z, z - d);
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
        // The pocket is recognised by its geometry list, so an operation sharing that list is left
        // out too.
        COneUsinage* g = doc->m_Usinages.GetNext(pos);
        const int kind = g->GetKind();
        // An operation without geometry has no start point to test.
        if (g->geometry == pocket || !g->geometry || g->geometry->IsEmpty() || !g->machinable ||
            g->GetState() != USI_STATE_NORMAL || g->strategy != -1 || kind == KIND_HOLES ||
            kind == KIND_IMAGE_ENGRAVING)
            continue;
        g->GetReferences(&a, &x, &y, &z, &d);
        // An operation lying wholly below the pocket cannot be an island. With z = 0 and d = 10
        // the bottom is -10: a top at -12 is skipped, one at exactly -10 stays.
        if (std::max(z, z - d) < bottom)
            continue;
        CGraphicElem* first = g->geometry->GetHead();
        // The record's pick point also serves as the test point. For a contour that does not meet
        // the pocket's, one point is enough to tell inside from outside.
        ElPick* record = PickRecordAtStart(first, g);
        if (Chains_Touch(*g->geometry, *pocket) || Chain_Contains_Point(*pocket, record->GetPickPoint().GetPosition()))
            m_Picked.AddTail(record);
        else
            delete record;
    }
    if (!m_Picked.IsEmpty())
        if (CGraphic* view = View())
            view->RedrawNow();
}

void CPickIsland::OnLButtonDown(UINT flags, int x, int y)
{
    CUsinagesDoc* doc = m_Doc;
    CGraphic* view = View();
    if (!doc || !view || doc->m_Usinages.IsEmpty())
        return;
    // Makes a later Validate add the candidate, even after a right click had set withdrawal.
    m_SelectState = 1;
    const DWORD f = m_Flags;
    ClearPending((f & PICK_WHOLE_CONTOURS) && !(f & PICK_CONTOUR_ELEMENTS));
    CMatrix44 screen;
    view->GetScreenMatrix(screen);
    const int cursor[2] = {x, y};
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc->m_Usinages.GetNext(pos);
        if (!PickAcceptsOperation(op, f))
            continue;
        CElPickList* found = op->BuildPathList(cursor, screen, kAperture);
        if (!found)
            continue;
        TakeFound(op, found, f);
    }
    // One candidate leaves no doubt and is picked without validation; with several, the first is
    // flashed and they stay pending.
    if (m_Pending.GetCount() == 1) {
        ElPick* p = m_Pending.RemoveHead();
        if (PickWholeContour(f, p)) {
            p->FlashOwner(1);
            PickDrawUsinage(p->GetOwner(), 2);
            PickSelectInTree(p->GetOwner(), true);
        } else {
            p->Flash(-2);
            PickDrawElem(p->GetElement(), 0, p->GetOwner());
        }
        m_Picked.AddTail(p);
    } else if (!m_Pending.IsEmpty()) {
        PickFlash(f, m_Pending.GetHead(), false);
    }
    CPick::OnLButtonDown(flags, x, y);
    // CheckComplete may end the pick, so nothing of this object is used after it.
    if (static_cast<UINT>(m_Picked.GetCount()) >= m_MaxCount)
        CheckComplete();
}

void CPickIsland::Validate(UINT, int, int)
{
    // Counted before the list is emptied, because the test further down needs the number as it
    // stood at the click.
    const INT_PTR pending = m_Pending.GetCount();
    if (!m_Pending.IsEmpty()) {
        ElPick* r = m_Pending.RemoveHead();
        // An operation already picked is not added twice: the new record is dropped, and with
        // state 0 the old one goes as well.
        if (POSITION at = FindByOwner(m_Picked, r->GetOwner())) {
            PickDrawUsinage(r->GetOwner(), 1);
            if (m_SelectState == 0) {
                delete m_Picked.GetAt(at);
                m_Picked.RemoveAt(at);
            }
            delete r;
        } else if (m_SelectState == 1) {
            m_Picked.AddTail(r);
        } else {
            PickDrawUsinage(r->GetOwner(), 1);
            delete r;
        }
        while (!m_Pending.IsEmpty()) {
            ElPick* other = m_Pending.RemoveHead();
            PickDrawUsinage(other->GetOwner(), m_SelectState == 1 ? 1 : 2);
            delete other;
        }
    }
    CUsinagesDoc* doc = m_Doc;
    // With two or more pending, the click only chose between them, so picking goes on unless the
    // maximum is reached. With none or one, it means the user has finished.
    if (pending < 2 || static_cast<UINT>(m_Picked.GetCount()) >= m_MaxCount)
        CheckComplete();
    // CheckComplete may have ended this pick, so IsCurrent is asked, with the copied document
    // pointer, before m_Picked is read.
    if (IsCurrent(doc, this) && !m_Picked.IsEmpty())
        PickDrawUsinage(m_Picked.GetTail()->GetOwner(), 2);
}

void CPickIsland::OnRButtonDown(UINT, int x, int y)
{
    if (m_Pending.GetCount() >= 2) {
        // The last candidate comes to the front: A B C becomes C A B, then B C A. The early return
        // leaves m_SelectState alone, so turning does not change adding into withdrawing.
        m_Pending.AddHead(m_Pending.RemoveTail());
        m_Pending.GetHead()->FlashOwner(1);
        return;
    }
    if (m_Pending.GetCount() == 1)
        return;
    CUsinagesDoc* doc = m_Doc;
    CGraphic* view = View();
    if (doc && view && !doc->m_Usinages.IsEmpty()) {
        CMatrix44 screen;
        view->GetScreenMatrix(screen);
        const int cursor[2] = {x, y};
        for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* op = doc->m_Usinages.GetNext(pos);
            CElPickList* found = op->BuildPathList(cursor, screen, kAperture);
            if (!found)
                continue;
            // One record stands for the operation, and only if it is already picked; the rest of
            // the list is deleted with it.
            if (!found->IsEmpty()) {
                ElPick* first = found->RemoveHead();
                if (FindByOwner(m_Picked, first->GetOwner()))
                    m_Pending.AddTail(first);
                else
                    delete first;
            }
            while (!found->IsEmpty())
                delete found->RemoveHead();
            delete found;
        }
        // A single hit is withdrawn at once; several stay pending for Validate.
        if (m_Pending.GetCount() == 1) {
            ElPick* p = m_Pending.RemoveHead();
            if (POSITION at = FindByOwner(m_Picked, p->GetOwner())) {
                delete m_Picked.GetAt(at);
                m_Picked.RemoveAt(at);
            }
            PickDrawUsinage(p->GetOwner(), 1);
            delete p;
        }
        // The pending count is not written into the status bar's time pane: it is no time.
    }
    // A validation of pending candidates now withdraws the first one.
    m_SelectState = 0;
}

// Answers whether the picks changed: false for an operation refused, or for a withdrawal that
// finds no record of it.
bool CPickIsland::AddOperationPick(COneUsinage* op, bool select)
{
    if (!m_Doc || m_Doc->m_Usinages.IsEmpty() || !op || !op->machinable || op->strategy == -1)
        return false;
    if (!select) {
        POSITION at = FindByOwner(m_Picked, op);
        if (!at)
            return false;
        delete m_Picked.GetAt(at);
        m_Picked.RemoveAt(at);
        return true;
    }
    const int kind = op->GetKind();
    if (kind == KIND_HOLES || kind == KIND_IMAGE_ENGRAVING)
        return false;
    // An operation without a contour element (an engraving of an empty text, a profile with
    // no geometry) is passed over (fault of 14.104 mended).
    if (!op->machinedGeometry || op->machinedGeometry->IsEmpty() || !op->machinedGeometry->GetHead())
        return false;
    m_Picked.AddTail(PickRecordAtStart(op->machinedGeometry->GetHead(), op));
    return true;
}
