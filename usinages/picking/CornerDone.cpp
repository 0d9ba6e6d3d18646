/*
 * Finishes the chamfer and fillet commands once the elements are picked. Both routines work on
 * copies of the picked elements, ask a modal dialog for the sizes, compute the new segment or
 * arcs, and then change the geometry pool inside one undo step. The sources stay in the pool until
 * a result exists; when trimming is asked, shortened copies replace them. Whatever is not handed
 * to the pool is deleted here, so ownership has to be followed along each way out. The normal end
 * drops the tool, clears the routine and restarts the same command.
 */
#include "picking/CornerDone.h"

#include <cmath>
#include <map>
#include <vector>

#include "document/UsinagesDoc.h"
#include "drawing/CornerDialogs.h"
#include "frame/FrameCommands.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/ElPick.h"
#include "geometry/ElemDistance.h"
#include "geometry/ElemJoin.h"
#include "geometry/Fillet.h"
#include "geometry/Intersect.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "operations/GeomPool.h"
#include "picking/Pick.h"
#include "picking/PickPointMove.h"
#include "picking/RoutineSupport.h"

namespace {

enum : UINT { CMD_CHAMFER = 30128, CMD_FILLET = 30200 };
constexpr double kOnTol = 0.0005;
const char* const kImpossible = "Erreur: Calcul impossible !";

CVector StartOf(CGeometrie* g)
{
    CVector p;
    g->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector EndOf(CGeometrie* g)
{
    CVector p;
    g->GetEndPoint(p.x, p.y, p.z);
    return p;
}

CVector PointAt(CGeometrie* g, double t)
{
    CVector p;
    g->GetPointAt(t, &p);
    return p;
}

// The kept piece of an element at the corner P (the trial-piece rule of "Intersection"):
// false with the zero-length message. atStart: P is the piece's start.
bool KeptPiece(CGeometrie* c, const CVector& p, const CVector& q, CGeometrie** kept, bool* atStart)
{
    // Two trial pieces are cut from clones at P: a runs from the start to P, b from P to the end,
    // and the one holding the picked point Q is kept. For a segment from x = 0 to 100 with P at 30
    // and Q at 80, Q lies on b (30 to 100), so b is returned and atStart is true.
    CGeometrie* a = dynamic_cast<CGeometrie*>(c->Clone());
    CGeometrie* b = dynamic_cast<CGeometrie*>(c->Clone());
    a->SetEndPoint(p.x, p.y, p.z);
    b->SetStartPoint(p.x, p.y, p.z);
    const bool onA = a->IsPointOn(&q, 1, kOnTol) != 0;
    const bool onB = b->IsPointOn(&q, 1, kOnTol) != 0;
    const bool bEmpty = std::fabs(b->ComputeLength()) < 1e-9;
    // Q can lie on both pieces, for instance when it coincides with P. The side whose end is
    // farther from P then wins: with ends at 0 and 100 and P at 30, 70 > 30 keeps b.
    if (onA && onB) {
        *atStart = EndOf(c).Dist(p) > StartOf(c).Dist(p);
    } else if (onA) {
        *atStart = false;
    } else if (bEmpty) {
        // Q is not on a, and b has no length, so nothing is left to keep. *kept stays as the
        // caller set it, which is why callers start from null.
        delete a;
        delete b;
        return false;
    } else {
        *atStart = true;
    }
    // The kept clone passes to the caller; c itself is unchanged and still the caller's.
    if (*atStart) {
        delete a;
        *kept = b;
    } else {
        delete b;
        *kept = a;
    }
    return true;
}

// The remainders of a trimmed pick: merged into the piece they continue, else added alone.
void PlaceRemainders(CGeom_pool* pool, std::vector<CGraphicElem*>& rest, CGeometrie* k1, CGeometrie* k2)
{
    // Takes over the elements in rest: a merged one is deleted because k1 or k2 now covers it, the
    // others go to the pool. k1 is tried before k2, and either may be null.
    for (CGraphicElem* r : rest) {
        auto* g = dynamic_cast<CGeometrie*>(r);
        if (g && ((k1 && Elem_Merge(*k1, *g)) || (k2 && Elem_Merge(*k2, *g)))) {
            delete r;
            continue;
        }
        pool->AddElem(r);
    }
    // Emptied so that the caller's later DeleteAll cannot free elements the pool now holds.
    rest.clear();
}

void Remainders(ElPick* r, std::vector<CGraphicElem*>& out)
{
    // Either remainder may be missing, for example when the trim starts at the element's own
    // start; those found are the caller's to place or delete.
    CGraphicElem *before = nullptr, *after = nullptr;
    r->GetTrimRemainders(&before, &after);
    for (CGraphicElem* e : {before, after})
        if (e)
            out.push_back(e);
}

void DeleteAll(std::vector<CGraphicElem*>& v)
{
    for (CGraphicElem* e : v)
        delete e;
    v.clear();
}

}  // namespace

bool ChamfersDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_CHAMFER, false);
    if (pick->GetPicked().GetCount() < 2)
        return routine::EndCommand(doc);
    CReferentiel* plane = pointpick::CurrentPlane(doc);
    // Head and tail are the two elements used; with more than two picks, those in between are
    // ignored.
    ElPick* r1 = pick->GetPicked().GetHead();
    ElPick* r2 = pick->GetPicked().GetTail();
    const CVector q1 = pointpick::PlacedPoint(r1, doc);
    const CVector q2 = pointpick::PlacedPoint(r2, doc);
    auto* a = dynamic_cast<CGeometrie*>(r1->CreateResultElem());
    // The second result is requested only if the first is a geometry, so on failure a is the one
    // copy left to free.
    auto* b = a ? dynamic_cast<CGeometrie*>(r2->CreateResultElem()) : nullptr;
    if (!a || !b) {
        delete a;
        return routine::EndCommand(doc);
    }
    std::vector<CGraphicElem*> rest;
    Remainders(r1, rest);
    Remainders(r2, rest);
    // Everything below is computed in the current plane. The remainders are not converted, so k1
    // and k2 must leave this plane again before any merge.
    a->ChangeReferential(plane);
    b->ChangeReferential(plane);
    // Reports an error but keeps the tool and its pick, without the clearing and restart of the
    // normal end. It frees a, b and rest, not k1 or k2, so those must be deleted before calling
    // it.
    auto keepPick = [&](const char* message) {
        routine::Fail(message);
        delete a;
        delete b;
        DeleteAll(rest);
        return true;
    };
    CVector* hits = nullptr;
    const int n = Elem_Intersect(*a, *b, &hits);
    if (n <= 0)
        return keepPick(kImpossible);
    // Elements may cross several times; the corner is the crossing nearest the first picked point.
    // Hits at 12 and 5 from q1 give the second one.
    CVector p = hits[0];
    for (int k = 1; k < n; ++k)
        if (hits[k].Dist(q1) < p.Dist(q1))
            p = hits[k];
    CChanfer_dialog& dialog = ChamferDialog();
    if (dialog.DoModal() != IDOK) {
        DrawElemInActiveView(r1->GetElement(), -2, 0, nullptr);
        DrawElemInActiveView(r2->GetElement(), -2, 0, nullptr);
        delete a;
        delete b;
        DeleteAll(rest);
        return routine::EndCommand(doc);
    }
    CGeometrie *k1 = nullptr, *k2 = nullptr;
    bool s1 = false, s2 = false;
    if (!KeptPiece(a, p, q1, &k1, &s1) || !KeptPiece(b, p, q2, &k2, &s2)) {
        delete k1;
        return keepPick("Erreur: Element de longueur nulle");
    }
    const double l1 = k1->ComputeLength(), l2 = k2->ComputeLength();
    const double d1 = dialog.D1.GetValue(), d2 = dialog.D2.GetValue();
    const int mode = dialog.mode;
    // D1 is a length along the first element in each mode. D2 is a length only in MODE_D1_D2; in
    // the free angle mode it holds degrees and must not be compared with l2.
    if (d1 > l1 || (mode == CChanfer_dialog::MODE_D1_D1 && d1 > l2) ||
        (mode == CChanfer_dialog::MODE_D1_D2 && d2 > l2)) {
        delete k1;
        delete k2;
        return keepPick(kImpossible);
    }
    // The leg ends, measured from the corner.
    auto fromCorner = [](CGeometrie* k, bool atStart, double f) { return PointAt(k, atStart ? f : 1 - f); };
    // The distance becomes a parameter from 0 to 1, counted from whichever end is the corner. With
    // l1 = 40 and d1 = 10 the point is at 0.25 if the piece starts at the corner, at 0.75 if it
    // ends there.
    const CVector c1 = fromCorner(k1, s1, l1 > 0 ? d1 / l1 : 0);
    CVector c2;
    bool found = true;
    if (mode == CChanfer_dialog::MODE_D1_D1 || mode == CChanfer_dialog::MODE_D1_D2) {
        const double d = mode == CChanfer_dialog::MODE_D1_D1 ? d1 : d2;
        c2 = fromCorner(k2, s2, l2 > 0 ? d / l2 : 0);
    } else {
        double angle = mode == CChanfer_dialog::MODE_45 ? M_PI / 4 : DegToRad(d2);
        CVector u;
        k1->GetTangentAt(&c1, &u);
        u.Normalize();
        // The tangent follows the element's own direction, so it is flipped where needed to point
        // from c1 back to the corner; the angle is measured from there.
        if (u.Dot(p - c1) < 0)
            u = u * -1.0;
        CVector foot;
        k1->ProjectPoint2(&q2, &foot);
        CVector w = q2 - foot;
        w.Normalize();
        // The side of k1 on which q2 lies gives the angle its sign. With the corner at (0,0), c1
        // at (10,0) and q2 at (0,20), u is (-1,0), w is (0,1) and the cross product is -1, so 45
        // degrees becomes -45 and the line heads for (0,10).
        if (u.Cross(w).z < 0)
            angle = -angle;
        CVector dir = u;
        dir.RotateXY(std::cos(angle), std::sin(angle));
        // The line ends 1000 units from c1; a crossing with k2 beyond that is not found.
        CSegment_type line(c1, c1 + dir * 1000.0);
        CVector* cross = nullptr;
        const int m = Elem_Intersect(*k2, line, &cross);
        found = m > 0;
        if (found) {
            c2 = cross[0];
            if (m >= 2 && cross[1].DistXY(c1) < c2.DistXY(c1))
                c2 = cross[1];
        }
    }
    CGeom_pool* pool = routine::Pool(doc);
    if (found && pool) {
        doc->SetModifiedFlag(TRUE);
        auto* chamfer = new CSegment_type(c1, c2);
        chamfer->GetAttributes() = doc->m_CurrentAttributes;
        // Opened before the first pool change, so one undo takes back the trims and the chamfer
        // together.
        pool->NewUndoStep();
        if (dialog.trim) {
            if (s1)
                k1->SetStartPoint(c1.x, c1.y, c1.z);
            else
                k1->SetEndPoint(c1.x, c1.y, c1.z);
            if (s2)
                k2->SetStartPoint(c2.x, c2.y, c2.z);
            else
                k2->SetEndPoint(c2.x, c2.y, c2.z);
            // Back to the planes of the sources, which must be read before the sources are removed
            // and before the remainders are merged.
            k1->ChangeReferential(r1->GetElement()->GetAttributes().GetReferential());
            k2->ChangeReferential(r2->GetElement()->GetAttributes().GetReferential());
            PlaceRemainders(pool, rest, k1, k2);
            pool->RemoveElem(r1->GetElement());
            pool->RemoveElem(r2->GetElement());
            pool->AddElem(k1);
            pool->AddElem(k2);
            // The pool holds both pieces now; null pointers turn the deletes below into no-ops.
            k1 = k2 = nullptr;
        }
        pool->AddElem(chamfer);
    } else {
        routine::Fail(kImpossible);
    }
    delete k1;
    delete k2;
    DeleteAll(rest);
    delete a;
    delete b;
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    routine::InvalidateView();
    routine::Restart(CMD_CHAMFER);
    return true;
}

bool FilletsDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_FILLET, false);
    const INT_PTR count = pick->GetPicked().GetCount();
    if (count < 2)
        return routine::EndCommand(doc);
    CReferentiel* plane = pointpick::CurrentPlane(doc);
    ElPick* r1 = pick->GetPicked().GetHead();
    ElPick* r2 = pick->GetPicked().GetTail();
    const CVector q1 = pointpick::PlacedPoint(r1, doc);
    const CVector q2 = pointpick::PlacedPoint(r2, doc);
    const bool pair = count < 3;

    // The working copies with their sources.
    std::vector<CGeometrie*> copies;
    std::map<CGraphicElem*, CGraphicElem*> sourceOf;
    std::vector<CGraphicElem*> rest;
    if (pair) {
        // Two picks use the trimmed results, in pick order, so copies[0] belongs to q1 and
        // copies[1] to q2.
        for (ElPick* r : {r1, r2}) {
            auto* c = dynamic_cast<CGeometrie*>(r->CreateResultElem());
            if (!c) {
                for (CGeometrie* g : copies)
                    delete g;
                return routine::EndCommand(doc);
            }
            sourceOf[c] = r->GetElement();
            copies.push_back(c);
        }
        Remainders(r1, rest);
        Remainders(r2, rest);
    } else {
        CGrElemTree all;
        for (POSITION pos = pick->GetPicked().GetHeadPosition(); pos;) {
            CGraphicElem* e = pick->GetPicked().GetNext(pos)->GetElement();
            if (!e)
                continue;
            CGraphicElem* c = e->Clone();
            // Chaining may reorder the clones, so each is tied to its source by pointer and not by
            // index. The chain case clones whole elements and ignores trims.
            sourceOf[c] = e;
            all.AddTail(c);
        }
        CGrElemTreeList chains;
        Elems_To_Chains(&all, &chains);
        while (!chains.IsEmpty()) {
            CGrElemTree* chain = chains.RemoveHead();
            while (!chain->IsEmpty())
                if (auto* g = dynamic_cast<CGeometrie*>(chain->RemoveHead()))
                    copies.push_back(g);
            delete chain;
        }
    }
    CFilletDialog& dialog = FilletDialog();
    dialog.chain = copies.size() > 2 ? 1 : 0;
    if (dialog.chain) {
        // The arrow at the middle of the first element, to the right of its direction.
        if (auto* first = dynamic_cast<CGeometrie*>(r1->GetElement())) {
            const CVector mid = PointAt(first, 0.5);
            auto* arrow = new CPoint_type(mid.x, mid.y, mid.z, 6);
            arrow->GetAttributes().SetReferential(first->GetAttributes().GetReferential());
            doc->AddElem(arrow);
            routine::InvalidateView();
        }
    }
    const int answer = dialog.DoModal();
    // Runs whatever the answer, so the arrow added for the dialog does not stay after a cancel.
    doc->DeleteAllElems();
    const double radius = dialog.radius.GetValue();
    // A radius of practically zero counts as a cancel. This way out does not restart the command.
    if (answer != IDOK || std::fabs(radius) < 0.0005) {
        for (CGeometrie* g : copies)
            delete g;
        DeleteAll(rest);
        doc->DeleteCurrentTool();
        routine::ClearRoutine();
        routine::InvalidateView();
        return true;
    }
    for (CGeometrie* g : copies)
        g->ChangeReferential(plane);

    CGeom_pool* pool = routine::Pool(doc);
    std::vector<bool> placed(copies.size(), false);
    bool failed = false, opened = false;
    // A chain tries as many corners as it has elements, the last one joining the last element to
    // the first. An open chain of four is worked at 0-1, 1-2 and 2-3, then the gap from 3 to 0
    // ends the loop.
    const size_t corners = pair ? 1 : copies.size();
    for (size_t i = 0; i < corners && pool; ++i) {
        CGeometrie* cur = copies[i];
        CGeometrie* next = copies[(i + 1) % copies.size()];
        CVector m1 = q1, m2 = q2;
        if (!pair) {
            if (EndOf(cur).Dist(StartOf(next)) > 0.0005)
                break;
            CVector de, ds;
            cur->GetEndDirection(de.x, de.y, de.z);
            next->GetStartDirection(ds.x, ds.y, ds.z);
            de.Normalize();
            ds.Normalize();
            // The sign tells the turning side. Going along (1,0) and then (0,1), a left turn,
            // gives -1 and is skipped for CORNERS_CONVEX; a right turn gives +1 and is skipped for
            // CORNERS_CONCAVE.
            const double turn = de.Cross(ds * -1.0).z;
            if ((dialog.corners == CFilletDialog::CORNERS_CONCAVE && turn > 0) ||
                (dialog.corners == CFilletDialog::CORNERS_CONVEX && turn < 0))
                continue;
            // The elements already run on tangentially, so there is no corner to round.
            if (std::fabs(de.Dot(ds) - 1) < 0.0005)
                continue;
            if (cur->ComputeLength() < radius || next->ComputeLength() < radius)
                continue;
            const bool curCurve = cur->GetType() == 3 || cur->GetType() == 8;
            const bool nextCurve = next->GetType() == 3 || next->GetType() == 8;
            // The corner is at parameter 1 of cur and 0 of next, so for types 3 and 8 these points
            // move from the middle toward it.
            m1 = PointAt(cur, curCurve ? 0.75 : 0.5);
            m2 = PointAt(next, nextCurve ? 0.25 : 0.5);
        }
        auto* arc = new CArc_type;
        if (!Elem_Fillet(*arc, *cur, *next, radius, 0, m1, m2, 1)) {
            delete arc;
            failed = true;
            continue;
        }
        // Opened at the first arc that succeeds, so a run without any result leaves no empty undo
        // step.
        if (!opened) {
            pool->NewUndoStep();
            opened = true;
        }
        arc->SetFilletMark(1);
        arc->GetAttributes() = doc->m_CurrentAttributes;
        if (dialog.trim) {
            for (size_t k : {i, (i + 1) % copies.size()}) {
                // In a chain an element belongs to two corners; placed keeps it from being added
                // to the pool twice.
                if (placed[k] || copies[k]->ComputeLength() <= 0.0005)
                    continue;
                CGraphicElem* source = sourceOf.count(copies[k]) ? sourceOf[copies[k]] : nullptr;
                if (source)
                    copies[k]->ChangeReferential(source->GetAttributes().GetReferential());
                if (source)
                    pool->RemoveElem(source);
                pool->AddElem(copies[k]);
                placed[k] = true;
            }
            if (pair)
                PlaceRemainders(pool, rest, copies[0], copies[1]);
        }
        pool->AddElem(arc);
        doc->SetModifiedFlag(TRUE);
    }
    // Copies in the pool must survive; the others, all of them when trimming is off, are freed
    // here.
    for (size_t k = 0; k < copies.size(); ++k)
        if (!placed[k])
            delete copies[k];
    DeleteAll(rest);
    // One message however many corners failed; the arcs that did succeed stay.
    if (failed)
        routine::Fail("Impossible de calculer le rayon de raccord");
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    routine::InvalidateView();
    routine::Restart(CMD_FILLET);
    return true;
}

void CornerRoutines_Install()
{
    FrameCommands_RegisterRoutine(&ChamfersDone, CoordFieldSet::None, RoutineKind::Other, "ChamfersDone");
    FrameCommands_RegisterRoutine(&FilletsDone, CoordFieldSet::None, RoutineKind::Other, "FilletsDone");
}
