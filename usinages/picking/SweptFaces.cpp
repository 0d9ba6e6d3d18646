/*
 * Attaches a swept section to a contour operation through a chain of callbacks, where each routine
 * ends its pick and starts the next one. SweptFacesDone keeps the picked record and checks the
 * guide contour, and SweptProfileDone copies the picked elements and makes them a plane section. A
 * vertical section is attached at once, a horizontal one waits in PendingSweptChain until
 * SweptDirectionDone has settled the direction of the guide. SweptSideDone then orients the
 * section and gives the lists to the group. SweptPickRecord carries the target from one routine to
 * the next.
 */
#include "picking/SweptFaces.h"

#include <cmath>

#include "base/msgbox.h"
#include "contours/Profile.h"
#include "document/GroupLists.h"
#include "document/UsinagesDoc.h"
#include "frame/FrameCommands.h"
#include "frame/GeomStarters.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/Chains.h"
#include "geometry/ElPick.h"
#include "geometry/ElemJoin.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "operations/GeomPool.h"
#include "operations/OneUsinage.h"
#include "picking/ContourTools.h"
#include "picking/Pick.h"
#include "picking/PickElem.h"
#include "picking/PickMaterialSide.h"
#include "picking/RoutineSupport.h"

namespace {

constexpr UINT CMD_SWEPT = 30139;
constexpr int KIND_POCKET = 1, KIND_USER_PROFILE = 5, KIND_BUILT_PROFILE = 6;
constexpr double kTol = 0.0005;

// The owner is read from the copied record, so the target can still be found after the pick itself
// has been deleted.
COneUsinage* Target() { return SweptPickRecord().GetOwner(); }

void EmptyElemList(CUsinagesDoc* doc)
{
    if (CGrElemTree* t = doc->GetElemTree())
        t->DeleteAll();
}

void EndPick(CUsinagesDoc* doc)
{
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
}

void DeleteList(CGrElemTree* list)
{
    if (!list)
        return;
    list->DeleteAll();
    delete list;
}

// Every other operation of the group takes the target's lists and is updated.
// The side that the running side pick gave (1 without one), the pick ended.
signed char TakeSide(CUsinagesDoc* doc)
{
    auto* side = dynamic_cast<CPickMaterialSide*>(doc->GetCurrentTool());
    // The side has to be read before EndPick, which deletes the tool that holds it. With another
    // kind of tool the answer is 1, which reverses nothing in the callers.
    const signed char chosen = side ? side->GetSide() : 1;
    EndPick(doc);
    return chosen;
}

void RedrawNow()
{
    if (CGraphic* view = GetActiveGraphic(); view && view->m_hWnd) {
        view->Invalidate(TRUE);
        // Makes the window paint now instead of when the message queue is next idle.
        view->UpdateWindow();
    }
}

void StartSidePick(CUsinagesDoc* doc, COneUsinage* t, BYTE variant, WORD prompt, CommandCallback next)
{
    // Only the first of the five prompt places is used; the others must say explicitly that they
    // have none.
    const WORD prompts[5] = {prompt, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    doc->DeleteCurrentTool();
    auto* pick = new CPickMaterialSide(doc, t, prompts, variant);
    pick->m_Object = t;
    doc->SetCurrentTool(pick);
    if (CMainFrame* f = GetMainFrame())
        f->SetCommandCallback(next);
    RedrawNow();
}

void Message(const char* utf8) { routine::Fail(utf8); }

// Removes the target's swept profile (Yes to "Transforme Contour 2,5 axes en 2 axes ?").
void RemoveSweptProfile(CUsinagesDoc* doc, COneUsinage* t)
{
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    // Read before any list changes, because the same values are handed to Rebuild at the end.
    t->GetReferences(&A, &X, &Y, &Z, &D);
    const int kind = t->GetKind();
    if (kind == KIND_BUILT_PROFILE || kind == KIND_USER_PROFILE) {
        for (CGrElemTree* l : {t->secondContour, t->walls})
            if (l)
                l->DeleteAll();
        // The machined list may be the contour list itself. Only a separate list is freed,
        // otherwise geometry would be destroyed along with it.
        if (t->machinedGeometry && t->machinedGeometry != t->geometry)
            DeleteList(t->machinedGeometry);
        if (t->machinedSecondContour && t->machinedSecondContour != t->secondContour)
            DeleteList(t->machinedSecondContour);
        t->machinedGeometry = t->machinedSecondContour = nullptr;
        CGrElemTree* g = t->geometry;
        if (g && !g->IsEmpty()) {
            const int n = static_cast<int>(g->GetCount());
            // A contour whose ends meet within kTol counts as closed and is reversed when
            // GetListRunBox answers 1. An open one is judged below by its start direction against
            // that of the section.
            if (StartOf(g->GetHead()).Dist(EndOf(g->GetTail())) <= kTol) {
                CVector mn, mx;
                if (GetListRunBox(*g, 0, n, &mn, &mx) == 1)
                    Elems_Reverse(*g, 0, n, false);
            } else if (t->sweptSection && !t->sweptSection->IsEmpty()) {
                CVector t1, t2;
                dynamic_cast<CGeometrie*>(g->GetHead())->GetStartDirection(t1.x, t1.y, t1.z);
                if (auto* s = dynamic_cast<CGeometrie*>(t->sweptSection->GetHead()))
                    s->GetStartDirection(t2.x, t2.y, t2.z);
                CMatrix44 f;
                // The frame is built from the guide's direction before that direction is turned,
                // so the order of these steps matters. Both directions get the same quarter turn
                // about axis 2, the guide's also goes through the frame, and a negative dot
                // product means that they oppose each other and the contour is reversed.
                CMatrix44::SetFromAxes(t1, CVector(0, 0, 1), f);
                CMatrix44 turn;
                turn.SetIdentity();
                turn.SetRotation(2, -M_PI / 2);
                t1.TransformDir(turn);
                t1.TransformDir(f);
                t2.TransformDir(turn);
                if (t1.Dot(t2) < 0)
                    Elems_Reverse(*g, 0, n, true);
            }
            g->ReindexAll();
        }
        // The section was still needed for the comparison of directions, so it is freed only here.
        DeleteList(t->sweptSection);
        t->sweptSection = nullptr;
        t->AnalyseProfile();
        // Without a section the machined lists are the contour lists themselves again, not copies.
        // Code that frees them has to compare the pointers first, as above.
        t->machinedGeometry = t->geometry;
        t->machinedSecondContour = t->secondContour;
    } else if (kind == KIND_POCKET) {
        // A pocket loses only its section; its contour lists keep their contents and direction.
        DeleteList(t->sweptSection);
        t->sweptSection = nullptr;
    } else {
        // Other kinds leave before the rebuild, with nothing changed.
        return;
    }
    t->Rebuild(A, X, Y, Z, D);
    // The group receives the changed lists before the toolpaths are recomputed, since its members
    // may have shared the ones just freed.
    Group_ShareLists(*doc, t, true);
    doc->SetModifiedFlag(TRUE);
    doc->RecomputeToolpaths();
    doc->UpdateAllViews(nullptr);
}

}  // namespace

ElPick& SweptPickRecord()
{
    static ElPick record;
    return record;
}

CGrElemTree*& PendingSweptChain()
{
    // The slot owns the list while the direction pick runs. It is filled by SweptProfileDone and
    // emptied by SweptDirectionDone.
    static CGrElemTree* chain = nullptr;
    return chain;
}

void SetSweptProfile(COneUsinage* op, CGrElemTree* list)
{
    // With a null operation the list is not taken over and still belongs to the caller.
    if (!op)
        return;
    CGrElemTree* old = op->sweptSection;
    op->sweptSection = list;
    // No operation of the group keeps pointing at the old profile once it is freed.
    if (COperationDocument* doc = GetOperationDocument())
        for (POSITION pos = doc->GetUsinages().GetHeadPosition(); pos;) {
            COneUsinage* other = doc->GetUsinages().GetNext(pos);
            // The test of old matters: without it, an operation that had no section before would
            // match all others without one, null being equal to null, and give them the new list.
            if (other != op && other->sweptSection == old && old)
                other->sweptSection = list;
        }
    // Freed only after the other operations have been moved to the new list. The list passed in
    // must therefore not be the one already attached.
    DeleteList(old);
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    // The references are read and passed back unchanged, so the rebuild concerns the section and
    // not the position.
    op->GetReferences(&a, &x, &y, &z, &d);
    op->Rebuild(a, x, y, z, d);
}

bool SweptFacesDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    bool answer = false;
    CPick* pick = routine::PickWithRecords(doc, answer);
    if (!pick)
        return answer;
    // Copied before EndPick, which deletes the pick and with it access to its records.
    SweptPickRecord().Copy(*pick->GetPicked().GetHead());
    EndPick(doc);
    COneUsinage* t = Target();
    if (!t)
        return false;
    if (t->sweptSection) {
        // Yes removes the section and ends here. No goes on with the chain, and the old section
        // stays attached until SetSweptProfile replaces it.
        if (AfxMessageBox(CString(Utf8ToCp1252("Transforme Contour 2,5 axes en 2 axes ?").c_str()), MB_YESNO) == IDYES) {
            RemoveSweptProfile(doc, t);
            return false;
        }
    }
    if (!t->geometry)
        return false;
    EmptyElemList(doc);
    CGrElemTree* marks = doc->GetElemTree();
    bool tangent = true;
    for (POSITION pos = t->geometry->GetHeadPosition(); pos;) {
        CGraphicElem* a = t->geometry->GetNext(pos);
        // The last element has no successor, so a contour of three elements gives two joints to
        // test.
        if (!pos)
            break;
        CGraphicElem* b = t->geometry->GetAt(pos);
        if (a->GetTurnDirection(*b) != 0) {
            const CVector p = EndOf(a);
            // Each joint that is not tangent gets a point in the document's element list. The loop
            // goes on to collect them all, and they stay there while the message is open.
            if (marks)
                marks->AddTail(new CPoint_type(p.x, p.y, p.z, 9));
            tangent = false;
        }
        // A gap ends the check at once: ends 0.001 apart are refused, ends 0.0003 apart still
        // count as joined.
        if (EndOf(a).Dist(StartOf(b)) > kTol) {
            Message("Erreur le contour support doit être continu");
            EmptyElemList(doc);
            return false;
        }
    }
    if (!tangent) {
        Message("Erreur le contour support doit être tangent");
        EmptyElemList(doc);
        return false;
    }
    routine::Check(CMD_SWEPT, true);
    static const WORD prompts[5] = {10024, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    doc->SetCurrentTool(new CPickElem(doc, 52974, 0, 0xFFFFFFFF, prompts));
    if (CMainFrame* f = GetMainFrame())
        f->SetCommandCallback(&SweptProfileDone);
    if (marks)
        for (CGrElemTree* l : {t->geometry, t->secondContour, t->walls})
            if (l)
                for (POSITION pos = l->GetHeadPosition(); pos;) {
                    // Clones are coloured and listed, so the contour keeps its own attributes and
                    // the list can be emptied without harm to it.
                    CGraphicElem* c = l->GetNext(pos)->Clone();
                    c->GetAttributes().SetColor(255);
                    marks->AddTail(c);
                }
    return true;
}

bool SweptProfileDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    if (!doc)
        return false;
    // Removes the coloured clones that SweptFacesDone left, before any of the exits below.
    EmptyElemList(doc);
    COneUsinage* t = Target();
    if (!doc->GetCurrentTool()) {
        if (t)
            DrawUsinageInActiveView(t, 1, 0);
        return false;
    }
    CPick* pick = routine::PickOf(doc);
    if (!pick || pick->GetPicked().IsEmpty() || !t) {
        if (t)
            DrawUsinageInActiveView(t, 1, 0);
        EndPick(doc);
        return true;
    }
    auto* profile = new CGrElemTree;
    for (POSITION pos = pick->GetPicked().GetHeadPosition(); pos;) {
        auto* g = dynamic_cast<CGeometrie*>(pick->GetPicked().GetNext(pos)->GetElement());
        if (!g)
            continue;
        // Done before the duplicate is taken, because the copy's coordinates are compared with the
        // guide, which lies in the target's work plane.
        g->ChangeReferential(t->attributes.GetReferential());
        if (CGeometrie* dup = g->Duplicate())
            profile->AddTail(dup);
    }
    EndPick(doc);
    // These defaults stand when no end of a picked element lies on the guide.
    CVector dir(0, 0, 1), ref(0, 0, 0);
    bool found = false;
    // The main contour is searched first, the second contour only if it is a different list. The
    // first end found on a guide element wins and gives both the reference point and the guide's
    // tangent there.
    for (CGrElemTree* guide : {t->geometry, t->secondContour != t->geometry ? t->secondContour : nullptr}) {
        if (!guide || found)
            continue;
        for (POSITION w = guide->GetHeadPosition(); w && !found;) {
            auto* wall = dynamic_cast<CGeometrie*>(guide->GetNext(w));
            if (!wall)
                continue;
            for (POSITION p = profile->GetHeadPosition(); p && !found;) {
                CGraphicElem* e = profile->GetNext(p);
                for (const CVector& q : {StartOf(e), EndOf(e)})
                    if (!found && wall->IsPointOn(&q, 1, kTol)) {
                        ref = q;
                        wall->GetTangentAt(&q, &dir);
                        dir.Normalize();
                        found = true;
                    }
            }
        }
    }
    for (POSITION p = profile->GetHeadPosition(); p;) {
        const POSITION at = p;
        CGraphicElem* e = profile->GetNext(p);
        // Point elements only help to locate the section and never become part of it. If no end
        // touched the guide, the first point supplies the reference while dir keeps its default.
        if (e->GetType() != 1)
            continue;
        if (!found) {
            ref = StartOf(e);
            if (auto* pt = dynamic_cast<CPoint_type*>(e))
                ref = pt->GetPosition();
            found = true;
        }
        // The position was saved before GetNext moved on, so removing this entry does not disturb
        // the walk.
        profile->RemoveAt(at);
        delete e;
    }
    CVector planeP = ref, planeN = dir;
    int fit = 1;
    if (!profile->IsEmpty()) {
        if (!found && !profile->IsEmpty())
            ref = StartOf(profile->GetHead());
        planeP = ref;
        // The reference point becomes the origin of the section: with ref at (10, 5, 0), an end at
        // (10, 5, -3) moves to (0, 0, -3).
        for (POSITION p = profile->GetHeadPosition(); p;)
            if (auto* g = dynamic_cast<CGeometrie*>(profile->GetNext(p)))
                g->Translate(-ref.x, -ref.y, -ref.z);
        CGrElemTreeList chains;
        Elems_To_Chains(profile, &chains);
        delete profile;
        // Only the first chain becomes the section. Elements that do not join it are freed with
        // the remaining chains.
        profile = chains.IsEmpty() ? new CGrElemTree : chains.RemoveHead();
        while (!chains.IsEmpty())
            DeleteList(chains.RemoveHead());
        planeP = CVector(0, 0, 0);
        CProfile shape;
        shape.Assign(*profile);
        fit = Chain_Fit_Plane(shape, &planeP, &planeN);
        shape.RemoveAll();
        // The chain is left unprojected only if its normal agrees with dir and is itself vertical
        // or horizontal. A normal exactly opposite to dir gives a dot product of -1, which is 2
        // away from 1, so that chain is projected.
        const bool keep = (fit == 1 || fit == 3) && std::fabs(planeN.Dot(dir) - 1) < 5e-7 &&
                          (std::fabs(std::fabs(planeN.z) - 1) < kTol || std::fabs(planeN.z) < kTol);
        if (!keep)
            for (POSITION p = profile->GetHeadPosition(); p;) {
                const POSITION at = p;
                auto* g = dynamic_cast<CGeometrie*>(profile->GetNext(p));
                CGeometrie* flat = g ? g->ProjectOnPlane(planeP, planeN) : nullptr;
                // An element that cannot be projected stays as it was. Otherwise the list gets the
                // flat one before the old one is deleted, so it never holds a freed element.
                if (flat) {
                    profile->SetAt(at, flat);
                    delete g;
                }
            }
        profile->ReindexAll();
    }
    // The names describe the section's plane, not its normal. A normal of (0, 0, -1) means a
    // horizontal section, (0.6, 0.8, 0) a vertical one, and (0, 0.7, 0.7) is neither and is
    // refused.
    const bool horizontal = std::fabs(std::fabs(planeN.z) - 1) < kTol;
    const bool vertical = std::fabs(planeN.z) < kTol;
    if (!horizontal && !vertical) {
        Message("Erreur: Les elements à balayer ne sont pas dans un plan perpendiculaire à la courbe guide...");
        DeleteList(profile);
        return false;
    }
    if (horizontal) {
        // Not attached yet, because the next pick may still reverse the guide contour.
        PendingSweptChain() = profile;
        StartSidePick(doc, t, CPickMaterialSide::VARIANT_DIRECTION, 10028, &SweptDirectionDone);
        return true;
    }
    if (!found) {
        Message("Erreur: Aucun point des elements à balayer n'a été trouvé sur la courbe guide...");
        DeleteList(profile);
        return false;
    }
    CMatrix44 m;
    m.SetIdentity();
    // Turns the upright section until it lies flat in its own xy plane. The first angle depends on
    // the guide: a direction of (1, 0, 0) has angle 0 and gives a turn of -90 degrees, (0, 1, 0)
    // gives -180. The second turn then lays the section down.
    m.Rotate(2, -dir.AngleXY() - M_PI / 2);
    m.Rotate(0, -M_PI / 2);
    for (POSITION p = profile->GetHeadPosition(); p;)
        profile->GetNext(p)->Transform(m);
    profile->ReindexAll();
    // From here the operation owns the section, and SweptSideDone works on it through the
    // operation.
    SetSweptProfile(t, profile);
    StartSidePick(doc, t, CPickMaterialSide::VARIANT_SIDE, 10026, &SweptSideDone);
    return true;
}

bool SweptDirectionDone(DWORD)
{
    CGrElemTree* profile = PendingSweptChain();
    // The slot is cleared as soon as the list is taken, so each exit below either deletes the list
    // or gives it to the operation.
    PendingSweptChain() = nullptr;
    CUsinagesDoc* doc = routine::Doc();
    if (!doc || !doc->GetCurrentTool()) {
        DeleteList(profile);
        routine::InvalidateView();
        return false;
    }
    const signed char chosen = TakeSide(doc);
    COneUsinage* t = Target();
    if (!t) {
        DeleteList(profile);
        return false;
    }
    // The guide is reversed before the section is attached, so the rebuild in SetSweptProfile
    // already sees the chosen direction.
    if (chosen == -1 && t->geometry) {
        Elems_Reverse(*t->geometry, 0, static_cast<int>(t->geometry->GetCount()), !t->IsClosedProfile());
        t->geometry->ReindexAll();
    }
    SetSweptProfile(t, profile);
    StartSidePick(doc, t, CPickMaterialSide::VARIANT_SIDE, 10026, &SweptSideDone);
    return true;
}

bool SweptSideDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    if (!doc || !doc->GetCurrentTool()) {
        routine::InvalidateView();
        return false;
    }
    const signed char chosen = TakeSide(doc);
    COneUsinage* t = Target();
    if (!t)
        return false;
    if (chosen == -1 && t->sweptSection && !t->sweptSection->IsEmpty()) {
        CGrElemTree* s = t->sweptSection;
        // Open means that the two ends lie further apart than kTol; the reversal is told which
        // case it has.
        const bool open = StartOf(s->GetHead()).Dist(EndOf(s->GetTail())) > kTol;
        Elems_Reverse(*s, 0, static_cast<int>(s->GetCount()), open);
        s->ReindexAll();
    }
    // Shared only after the possible reversal, so the whole group receives the section in its
    // final direction.
    Group_ShareLists(*doc, t, true);
    if (CGeom_pool* pool = routine::Pool(doc))
        pool->ClearUndo();
    doc->SetModifiedFlag(TRUE);
    doc->RecomputeToolpaths();
    doc->UpdateAllViews(nullptr);
    routine::Restart(CMD_SWEPT);
    return true;
}

void SweptFaces_Register()
{
    GeomStarters_SetRoutine("SweptFacesDone", &SweptFacesDone);
    // The first routine is bound by name to its starter. The other three are reached through
    // SetCommandCallback and are registered with the frame instead.
    FrameCommands_RegisterRoutine(&SweptProfileDone, CoordFieldSet::None, RoutineKind::Other, "SweptProfileDone");
    FrameCommands_RegisterRoutine(&SweptDirectionDone, CoordFieldSet::None, RoutineKind::Other, "SweptDirectionDone");
    FrameCommands_RegisterRoutine(&SweptSideDone, CoordFieldSet::None, RoutineKind::Other, "SweptSideDone");
}
