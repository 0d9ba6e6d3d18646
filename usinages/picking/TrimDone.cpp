/*
 * Carries out three edits on picked elements: trimming two of them at their intersection, setting
 * the length of one, and breaking two where they cross. Trimming and breaking work on clones and
 * swap the results into the geometry pool within one undo step. Setting a length takes two stages:
 * SetLengthDone takes the element out of its list and installs SetLengthEndDone as callback, which
 * puts it back and applies the previewed change. The two stages share SetLengthRecord and the
 * remembered list, so the second must run even when the command is abandoned.
 */
#include "picking/TrimDone.h"

#include <cmath>

#include "document/UsinagesDoc.h"
#include "frame/FrameCommands.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/Arc_type.h"
#include "geometry/ActiveView.h"
#include "geometry/ElPick.h"
#include "geometry/Geometrie.h"
#include "geometry/Intersect.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Spline_type.h"
#include "operations/GeomPool.h"
#include "picking/PickPoint.h"
#include "picking/PickPointMove.h"
#include "picking/RoutineSupport.h"

namespace {

enum : UINT { CMD_INTERSECTION = 30106, CMD_SET_LENGTH = 30108, CMD_BREAK = 30103 };
// Tolerance passed to IsPointOn when deciding which piece holds the pick.
constexpr double kOnTol = 0.0005;

// Where the element of "Régler longueur" was taken from: it goes back to that very list.
CGrElemTree* g_SetLengthList = nullptr;

bool ZeroLength(CGeometrie* g) { return std::fabs(g->ComputeLength()) < 1e-9; }

CVector Start(CGeometrie* g)
{
    CVector p;
    g->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector End(CGeometrie* g)
{
    CVector p;
    g->GetEndPoint(p.x, p.y, p.z);
    return p;
}

// A copy of the element with a full circle opened.
CGeometrie* OpenCopy(CGeometrie* g)
{
    auto* copy = dynamic_cast<CGeometrie*>(g->Clone());
    // A full circle has no ends to move, so it is opened before any start or end point is set. The
    // caller owns the copy.
    if (auto* arc = dynamic_cast<CArc_type*>(copy); arc && arc->IsFullCircle())
        arc->SetNotFullCircle();
    return copy;
}

// The element of "Régler longueur" back where it was taken from.
void GiveBackSetLengthElement(CUsinagesDoc* doc)
{
    // The Find tests make the return harmless if the element is already in the list. When no list
    // was remembered, the geometry of the document's pool receives it instead. The element goes to
    // the tail, not to its former position.
    CGraphicElem* e = SetLengthRecord().GetElement();
    if (e && g_SetLengthList && !g_SetLengthList->Find(e))
        g_SetLengthList->AddTail(e);
    else if (e && !g_SetLengthList)
        if (COneUsinage* pool = doc->GetGeomPool(); pool && pool->geometry && !pool->geometry->Find(e))
            pool->geometry->AddTail(e);
    // Forgotten after each return, so that a later command cannot put its element into a list
    // remembered for this one.
    g_SetLengthList = nullptr;
    if (CGeom_pool* pool = routine::Pool(doc))
        pool->RefreshRecent();
}

}  // namespace

ElPick& SetLengthRecord()
{
    // Made on the first call and never deleted, so the reference stays valid until the program
    // ends.
    static ElPick* record = new ElPick;
    return *record;
}

bool IntersectionDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_INTERSECTION, false);
    if (pick->GetPicked().GetCount() < 2)
        return routine::EndCommand(doc);
    CReferentiel* plane = pointpick::CurrentPlane(doc);
    ElPick* records[2] = {routine::Record(pick, 0), routine::Record(pick, 1)};
    CGeometrie* elems[2] = {dynamic_cast<CGeometrie*>(records[0]->GetElement()),
                            dynamic_cast<CGeometrie*>(records[1]->GetElement())};
    // Both picks must hold geometry; a plane or another kind of element ends the command with
    // nothing changed.
    if (!elems[0] || !elems[1])
        return routine::EndCommand(doc);
    CGeometrie* copies[2];
    CVector picked[2];
    for (int i = 0; i < 2; ++i) {
        // A pick on a spline moves onto it.
        if (auto* spline = dynamic_cast<CSpline_type*>(elems[i])) {
            // The nearest point replaces the picked one because the side to keep is later found by
            // testing whether the pick lies on a piece.
            CVector on;
            const CVector p = records[i]->GetPickPoint().GetPosition();
            spline->NearestPoint(&p, &on);
            records[i]->GetPickPoint().SetPosition(on.x, on.y, on.z);
        }
        copies[i] = dynamic_cast<CGeometrie*>(elems[i]->Clone());
        // Both clones go into the current plane, so that they are intersected in one frame. The
        // originals stay untouched until the pool step.
        copies[i]->ChangeReferential(plane);
        picked[i] = pointpick::PlacedPoint(records[i], doc);
    }
    CVector* hits = nullptr;
    const int n = Elem_Intersect(*copies[0], *copies[1], &hits);
    CGeom_pool* pool = routine::Pool(doc);
    if (n <= 0 || !pool) {
        routine::Fail("Pas d'intersection");
    } else {
        // Among several intersections the one nearest to the first pick wins, and both elements
        // are trimmed to that same point.
        CVector p = hits[0];
        for (int k = 1; k < n; ++k)
            if (hits[k].Dist(picked[0]) < p.Dist(picked[0]))
                p = hits[k];
        // Opened once before the loop, so a single undo restores both elements.
        pool->NewUndoStep();
        for (int i = 0; i < 2; ++i) {
            CGeometrie* c = copies[i];
            const CVector q = picked[i];
            // Trial pieces: a runs from the start to the intersection, b from the intersection to
            // the end. On a line from 0 to 10 cut at 4, a pick at 2 lies on a and keeps 0 to 4; a
            // pick at 8 lies on b and keeps 4 to 10.
            CGeometrie* a = OpenCopy(c);
            CGeometrie* b = OpenCopy(c);
            a->SetEndPoint(p.x, p.y, p.z);
            b->SetStartPoint(p.x, p.y, p.z);
            const bool onA = a->IsPointOn(&q, 1, kOnTol) != 0;
            const bool onB = b->IsPointOn(&q, 1, kOnTol) != 0;
            const bool bEmpty = ZeroLength(b);
            delete a;
            delete b;
            CGeometrie* kept = OpenCopy(c);
            // The pick fits both pieces, as when it sits on the intersection, so the longer side
            // by straight distance is kept. With ends 0 and 10 and a cut at 3, 7 is greater than 3
            // and the part from 3 to 10 stays.
            if (onA && onB) {
                if (End(c).Dist(p) > Start(c).Dist(p))
                    kept->SetStartPoint(p.x, p.y, p.z);
                else
                    kept->SetEndPoint(p.x, p.y, p.z);
            } else if (onA) {
                kept->SetEndPoint(p.x, p.y, p.z);
            } else if (bEmpty) {
                routine::Fail("Erreur: Element de longueur nulle");
                delete kept;
                kept = dynamic_cast<CGeometrie*>(c->Clone());
            } else {
                kept->SetStartPoint(p.x, p.y, p.z);
            }
            // The clone was worked on in the current plane and returns to the frame of the element
            // it replaces before it enters the pool.
            kept->ChangeReferential(elems[i]->GetAttributes().GetReferential());
            pool->RemoveElem(elems[i]);
            pool->AddElem(kept);
        }
        // The replaced elements now belong to the undo step.
        doc->SetModifiedFlag(TRUE);
    }
    // These were working clones that never entered the pool, so they are freed whether or not an
    // intersection was found.
    delete copies[0];
    delete copies[1];
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    routine::InvalidateView();
    routine::Restart(CMD_INTERSECTION);
    return true;
}

bool SetLengthDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_SET_LENGTH, false);
    if (pick->GetPicked().GetCount() < 1)
        return routine::EndCommand(doc);
    ElPick& record = SetLengthRecord();
    // The pick is copied before the tool is deleted, since the record in the tool's list may not
    // outlive it.
    record.Copy(*pick->GetPicked().GetHead());
    doc->DeleteCurrentTool();
    CGraphicElem* elem = record.GetElement();
    auto* g = dynamic_cast<CGeometrie*>(elem);
    if (!elem || !elem->IsContourElement() || !g) {
        // An empty record tells the second stage that no element is waiting.
        record.Copy(ElPick());
        routine::ClearRoutine();
        return true;
    }
    routine::Check(CMD_SET_LENGTH, true);
    static const WORD prompts[5] = {10016, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    auto* next = new CPickPoint(doc, 51938, 2, 2, nullptr, prompts);
    doc->SetCurrentTool(next);
    next->GetPicked().AddTail(new ElPick(record));
    // The end nearer to the pick moves; the other is the anchor.
    const CVector at = record.GetPickPoint().GetPosition();
    const CVector anchor = g->GetParameter(&at) > 0.5 ? End(g) : Start(g);
    Ref2Ref_Point(anchor, elem->GetAttributes().GetReferential(), doc->GetCurrentRef(), &LastPickedPoint());
    // From here SetLengthEndDone ends the command, whether the limit is picked or another command
    // takes over.
    if (CMainFrame* f = GetMainFrame())
        f->SetCommandCallback(&SetLengthEndDone);
    // Out of its list while the limit is chosen; its list is remembered.
    COneUsinage* owner = nullptr;
    // When no list holds the element this is null, nothing is removed, and the return falls back
    // to the pool.
    g_SetLengthList = routine::ListHolding(doc, elem, &owner);
    if (g_SetLengthList)
        g_SetLengthList->RemoveAt(g_SetLengthList->Find(elem));
    if (CGeom_pool* pool = routine::Pool(doc))
        pool->RefreshRecent();
    // The limit is then chosen in the element's own frame.
    CReferentiel* own = elem->GetAttributes().GetReferential();
    if (own && own != doc->GetCurrentRef())
        doc->SetCurrentRef(own);
    return true;
}

bool SetLengthEndDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick) {
        // Another command took over: the element back as it was.
        if (doc)
            GiveBackSetLengthElement(doc);
        // Cleared only after the return above, which reads the element from this record.
        SetLengthRecord().Copy(ElPick());
        return false;
    }
    routine::Check(CMD_SET_LENGTH, false);
    CGraphicElem* elem = SetLengthRecord().GetElement();
    CGrElemTree& preview = PreviewList();
    // The last preview is the result to apply. It is cloned while the preview still exists, before
    // the tool is deleted. With no preview or no element the command changes nothing.
    CGraphicElem* candidate = preview.IsEmpty() || !elem ? nullptr : preview.GetTail()->Clone();
    // The element must be back in its list before the change is recorded on it, and it goes back
    // even when there is no candidate.
    GiveBackSetLengthElement(doc);
    if (candidate) {
        // RecordChange compares like with like only if the candidate is expressed in the element's
        // own frame.
        candidate->ChangeReferential(elem->GetAttributes().GetReferential());
        // Changed in place: the element stays in the list it belongs to.
        if (CGeom_pool* pool = routine::Pool(doc)) {
            pool->NewUndoStep();
            pool->RecordChange(elem, *candidate);
            doc->SetModifiedFlag(TRUE);
        }
        delete candidate;
    }
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    routine::InvalidateView();
    routine::Restart(CMD_SET_LENGTH);
    SetLengthRecord().Copy(ElPick());
    return true;
}

bool BreakDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_BREAK, false);
    ElPick* r = pick->GetPicked().IsEmpty() ? nullptr : pick->GetPicked().GetHead();
    auto* e1 = r ? dynamic_cast<CGeometrie*>(r->GetElement()) : nullptr;
    auto* e2 = r ? dynamic_cast<CGeometrie*>(r->GetSecondElement()) : nullptr;
    // One record carries both elements. Without a second one there is no crossing to break at, so
    // the command restarts with nothing changed.
    if (!e1 || !e2) {
        doc->DeleteCurrentTool();
        routine::ClearRoutine();
        routine::Restart(CMD_BREAK);
        return true;
    }
    const CVector p = pointpick::PlacedPoint(r, doc);
    CGeom_pool* pool = routine::Pool(doc);
    bool opened = false;
    for (CGeometrie* e : {e1, e2}) {
        auto* x1 = dynamic_cast<CGeometrie*>(e->Clone());
        auto* x2 = dynamic_cast<CGeometrie*>(e->Clone());
        auto* a1 = dynamic_cast<CArc_type*>(x1);
        if (a1 && a1->IsFullCircle()) {
            double cx, cy, cz;
            a1->GetCenter(cx, cy, cz);
            // A circle needs two cuts, so the second is the point opposite the first through the
            // centre: centre 5, 5 and cut 8, 5 give 2, 5. Both clones first become the same arc
            // between the cuts, and the complement turns x2 into the other half.
            const CVector q(2 * cx - p.x, 2 * cy - p.y, 2 * cz - p.z);
            for (CGeometrie* x : {x1, x2}) {
                auto* a = dynamic_cast<CArc_type*>(x);
                a->SetNotFullCircle();
                a->SetStartPoint(p.x, p.y, p.z);
                a->SetEndPoint(q.x, q.y, q.z);
            }
            dynamic_cast<CArc_type*>(x2)->MakeComplementary();
        } else {
            // x2 keeps the part before the point and x1 the part after it; a line from 0 to 10
            // broken at 4 gives 0 to 4 and 4 to 10.
            x2->SetEndPoint(p.x, p.y, p.z);
            x1->SetStartPoint(p.x, p.y, p.z);
        }
        // A piece without length means the point lies on an end of this element. It then stays
        // whole, while the other one can still be broken.
        bool broken = true;
        if (ZeroLength(x1)) {
            x1->CopyGeometry(*x2);
            broken = false;
        } else if (ZeroLength(x2)) {
            broken = false;
        }
        if (!broken || !pool) {
            delete x1;
            delete x2;
            continue;
        }
        // The undo step waits for the first real break, so a command that breaks nothing leaves no
        // empty step, and two breaks share one.
        if (!opened) {
            pool->NewUndoStep();
            opened = true;
        }
        // From here the pool has the two pieces in place of the element; they must not be deleted
        // here.
        pool->RemoveElem(e);
        pool->AddElem(x1);
        pool->AddElem(x2);
        for (CGeometrie* x : {x1, x2}) {
            DrawElemInActiveView(x, 2, 0, nullptr);
            Flash_PauseFor(200);
            DrawElemInActiveView(x, -2, 0, nullptr);
            Flash_PauseFor(200);
        }
    }
    // The document counts as modified only when at least one element was really broken.
    if (opened)
        doc->SetModifiedFlag(TRUE);
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    routine::InvalidateView();
    routine::Restart(CMD_BREAK);
    return true;
}

void TrimRoutines_Install()
{
    // SetLengthEndDone is registered besides being set as a callback, and it alone asks for the
    // length field.
    FrameCommands_RegisterRoutine(&IntersectionDone, CoordFieldSet::None, RoutineKind::Other, "IntersectionDone");
    FrameCommands_RegisterRoutine(&SetLengthDone, CoordFieldSet::None, RoutineKind::Other, "SetLengthDone");
    FrameCommands_RegisterRoutine(&SetLengthEndDone, CoordFieldSet::Length, RoutineKind::SetLengthEnd, "SetLengthEndDone");
    FrameCommands_RegisterRoutine(&BreakDone, CoordFieldSet::None, RoutineKind::Other, "BreakDone");
}
