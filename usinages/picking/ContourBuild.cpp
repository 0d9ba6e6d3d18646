/*
 * Copies the picked elements into the current working frame and carries the copies through
 * cleaning and chaining to a built profile. For open, 3D and turning contours the work is split:
 * BuildContoursDone gives the chains to the frame's material-side pick, and MaterialSideDone later
 * moves the nested result into the document's profile builder. BuildContourByPointDone reaches the
 * builder directly when it finds one closed chain, and otherwise starts an inside-point pick.
 * Ownership of the copies passes along with these steps. A pick has to be read before
 * EndContourPick, which deletes it.
 */
#include "picking/ContourBuild.h"

#include <cmath>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "cad_io/FacetGroup.h"
#include "contours/ChainOverlap.h"
#include "contours/ChainElements.h"
#include "contours/ProfileNest.h"
#include "document/UsinagesDoc.h"
#include "frame/GeomStarters.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/UsinagesView.h"
#include "frame/FrameBars.h"
#include "controls/FlatToolBar.h"
#include "geometry/Arc_type.h"
#include "geometry/BuildProfile.h"
#include "geometry/Chains.h"
#include "geometry/Referentiel.h"
#include "geometry/Spline_type.h"
#include "operations/GeomPool.h"
#include "operations/OneUsinage.h"
#include "picking/ContourTools.h"
#include "picking/PickMaterialSide.h"

namespace {

// The literals are UTF-8, while the message boxes take code page 1252 text, so the accented
// messages go through this conversion.
CString Cp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

void Uncheck(UINT id)
{
    if (CMainFrame* f = GetMainFrame())
        f->GetMainMenu().CheckMenuItem(id, MF_BYCOMMAND | MF_UNCHECKED);
}

void Check(UINT id)
{
    if (CMainFrame* f = GetMainFrame())
        f->GetMainMenu().CheckMenuItem(id, MF_BYCOMMAND | MF_CHECKED);
}

// Posted, not sent: the command runs from the message loop once the calling routine has returned
// and its cleanup is done.
void PostCommand(UINT id)
{
    if (CMainFrame* f = GetMainFrame())
        f->PostMessage(WM_COMMAND, id, 0);
}

// The routine chose a first point: P0, the start of the first record's element in the
// working frame.
CVector FirstPoint(CPick& pick, CReferentiel* frame)
{
    // The origin is the answer both for an empty pick and for a first record that holds no
    // geometry.
    CVector p0(0, 0, 0);
    if (pick.GetPicked().IsEmpty())
        return p0;
    ElPick* first = pick.GetPicked().GetHead();
    auto* g = dynamic_cast<CGeometrie*>(first->GetElement());
    if (!g)
        return p0;
    CVector s = StartOf(g);
    // The start point is expressed in the element's own frame, so it is converted before its z can
    // serve as the height of a contour in the working frame.
    Ref2Ref_Point(s, g->GetAttributes().GetReferential(), frame, &p0);
    return p0;
}

// The record's result element in the working frame, none when the record gives none.
CGeometrie* ResultIn(ElPick* record, CReferentiel* frame)
{
    // The result element belongs to the caller. One that is not geometry is deleted here, so a
    // null return leaves nothing to free.
    CGraphicElem* e = record->CreateResultElem();
    auto* g = dynamic_cast<CGeometrie*>(e);
    if (!g) {
        delete e;
        return nullptr;
    }
    g->ChangeReferential(frame);
    return g;
}

// Frees the nest's list and nodes. Pass true for withContours while the nodes still own their
// profiles, false once the profiles' elements have moved to a builder.
void DeleteNest(CPtrList* nest, bool withContours)
{
    if (!nest)
        return;
    for (POSITION pos = nest->GetHeadPosition(); pos;) {
        auto* node = static_cast<ProfileNestNode*>(nest->GetNext(pos));
        if (withContours)
            delete node->profile;
        delete node;
    }
    delete nest;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Open, 3D and turning contours

bool BuildContoursDone(DWORD mode)
{
    CUsinagesDoc* doc = ContourDoc();
    CPick* pick = CurrentPickOf(doc);
    if (!pick)
        return false;
    // Only needed to uncheck the right menu entry when nothing usable was picked: 0 gives 30140, 2
    // gives 30159, any other mode 30144.
    const UINT command = mode == 0 ? 30140 : mode == 2 ? 30159 : 30144;
    CReferentiel* frame = doc->GetCurrentRef();
    const CVector p0 = FirstPoint(*pick, frame);
    CGrElemTree work;
    for (POSITION pos = pick->GetPicked().GetHeadPosition(); pos;) {
        CGeometrie* e = ResultIn(pick->GetPicked().GetNext(pos), frame);
        if (!e)
            continue;
        // Outside turning mode an arc that is not flat goes on as a spline. The attributes are
        // copied before the arc is deleted, and when ToSpline gives nothing the arc itself stays.
        if (mode != 2 && e->GetType() == 3 && !e->IsFlat()) {
            auto* arc = static_cast<CArc_type*>(e);
            CSpline_type* spline = arc->ToSpline();
            if (spline) {
                spline->GetAttributes() = arc->GetAttributes();
                delete arc;
                e = spline;
            }
        }
        // An open contour lies at one height, that of the first pick's start; the other two modes
        // keep the z of the elements.
        if (mode == 0)
            e->SetZ(p0.z);
        // Measured after SetZ, so the length tested is the one the element has in the contour.
        // Elements no longer than the tolerance are dropped.
        if (e->GetLength() > GEOM_TOL)
            work.AddTail(e);
        else
            delete e;
    }
    if (work.IsEmpty()) {
        Uncheck(command);
        EndContourPick(doc);
        return true;
    }
    // The overlap check changes the work list in place before the user is asked, so clones are
    // taken first to make a "no" possible.
    CGrElemTree backup;
    for (POSITION pos = work.GetHeadPosition(); pos;)
        backup.AddTail(work.GetNext(pos)->Clone());
    const bool simplified = mode == 0 ? Chain_Check_Overlap(work) : Chain_Check_Overlap_3D(work);
    if (simplified &&
        AfxMessageBox(Cp("Eléments à concaténer ou qui se chevauchent détectés. Voulez vous simplifier le profil ?"),
                      MB_YESNO | MB_ICONQUESTION) == IDNO) {
        // On "no" the simplified elements are destroyed and the clones take their place in the
        // same order.
        work.DeleteAll();
        while (!backup.IsEmpty())
            work.AddTail(backup.RemoveHead());
    } else {
        backup.DeleteAll();
    }
    // The chains now carry the elements. They are freed here only when there is no frame to
    // receive them.
    auto* chains = new CGrElemTreeList;
    Elems_To_Chains(&work, chains);
    CMainFrame* f = GetMainFrame();
    if (!f) {
        DeleteListElems(*chains);
        delete chains;
        return true;
    }
    // EndContourPick is not called on this path: the command continues with the material-side
    // pick, which MaterialSideDone completes.
    if (mode == 2)
        f->BeginMaterialSidePickEx(chains);
    else
        f->BeginMaterialSidePick(chains);
    return true;
}

bool MaterialSideDone(DWORD)
{
    CMainFrame* f = GetMainFrame();
    CUsinagesDoc* doc = ContourDoc();
    const bool turning = f && f->IsTurningProfileMode();
    // Fetched while the pick still exists, because the nest is the pick's object. Both the early
    // return and the normal path free it.
    auto* nest = static_cast<CPtrList*>(CompletionObject());
    CPick* pick = CurrentPickOf(doc);
    if (!pick) {
        DeleteNest(nest, true);
        RedrawContourView();
        return false;
    }
    // The pick shows the nested contours until it goes.
    doc->DeleteCurrentTool();
    auto* builder = new CBuildProfile(doc);
    // The previous builder is deleted before the slot is overwritten, otherwise its pointer would
    // be lost.
    doc->DeleteProfileBuilder();
    doc->m_ProfileBuilder = builder;
    if (nest)
        for (POSITION pos = nest->GetHeadPosition(); pos;) {
            auto* node = static_cast<ProfileNestNode*>(nest->GetNext(pos));
            if (CProfile* contour = node->profile) {
                // The builder takes over the elements themselves, not copies. The contour is
                // therefore detached from them before it is deleted.
                for (POSITION p = contour->GetHeadPosition(); p;)
                    builder->GetElements().AddTail(contour->GetNext(p));
                contour->Detach();
                delete contour;
            }
            // The profile is gone, so the node must not keep its address; the later DeleteNest
            // frees only nodes and list.
            node->profile = nullptr;
        }
    if (f)
        f->SetCommandCallback(nullptr);
    if (turning)
        Check(30159);
    // Only a result of 1 counts as a profile created; with any other the document's modified flag
    // is left alone.
    if (builder->CreateProfile() == 1)
        doc->SetModifiedFlag(TRUE);
    DeleteNest(nest, false);
    for (UINT id : {30140u, 30144u, 30159u})
        Uncheck(id);
    // The next command is the first button of the construction bar, provided that the bar has a
    // window and at least one button.
    if (f)
        if (CFlatToolBar* bar = f->GetBar(CMainFrame::BAR_CONSTRUCTION))
            if (bar->m_hWnd && bar->GetCount() > 0)
                PostCommand(bar->GetItemID(0));
    doc->DeleteProfileBuilder();
    EndContourPick(doc);
    RedrawContourView();
    return true;
}

bool OperationSideDone(DWORD)
{
    CUsinagesDoc* doc = ContourDoc();
    CMainFrame* f = GetMainFrame();
    auto* op = static_cast<COneUsinage*>(CompletionObject());
    auto* pick = dynamic_cast<CPickMaterialSide*>(CurrentPickOf(doc));
    if (!pick) {
        if (f)
            f->SetCommandCallback(nullptr);
        RedrawContourView();
        return false;
    }
    // A facet model has no contour to turn round; its facets are reversed whatever side was
    // picked.
    if (op && op->GetKind() == KIND_FACET_MODEL) {
        if (CFacetGroup* facets = op->GetFacets())
            facets->ReverseFacets();
    } else if (op && pick->GetSide() != 1) {
        // Side 1 means the contour already runs the right way, and nothing is changed. For another
        // side the references are read before the reversal and handed back to Rebuild, so the
        // operation keeps its reference values.
        double a = 0, x = 0, y = 0, z = 0, d = 0;
        op->GetReferences(&a, &x, &y, &z, &d);
        if (op->sweptSection && !op->sweptSection->IsEmpty()) {
            // The section counts as open when the start of its first element and the end of its
            // last lie more than the tolerance apart; Elems_Reverse is told which case it has.
            const bool open =
                StartOf(op->sweptSection->GetHead()).Dist(EndOf(op->sweptSection->GetTail())) > GEOM_TOL;
            Elems_Reverse(*op->sweptSection, 0, static_cast<int>(op->sweptSection->GetCount()), open);
        } else {
            // Both contours are reversed together, so their directions stay consistent with each
            // other.
            if (op->geometry)
                Chains_Reverse(*op->geometry);
            if (op->secondContour)
                Chains_Reverse(*op->secondContour);
        }
        // The flag is toggled rather than set, so reversing twice returns to 0: 0 becomes 1, then
        // 1 becomes 0.
        if (op->parametricsData && op->parametricsSize > 0)
            op->ToBeReversed = op->ToBeReversed ? 0 : 1;
        op->Rebuild(a, x, y, z, d);
        // Operations of the same group with dependence 0 take over the item lists of the reversed
        // one and are then updated, so that the group keeps agreeing on the contour.
        for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* other = doc->m_Usinages.GetNext(pos);
            if (other == op || other->group != op->group || other->dependence != 0)
                continue;
            other->ShareItemLists(*op);
            other->UpdateAfterEdit();
        }
        if (auto* geom = dynamic_cast<CGeom_pool*>(doc->GetGeomPool()))
            geom->ClearUndo();
        doc->SetModifiedFlag(TRUE);
        doc->RecomputeToolpaths();
    }
    EndContourPick(doc);
    RedrawContourView();
    return true;
}

// ---------------------------------------------------------------------------------------------
// One closed contour

void Contour_Prune_Dangling(CGrElemTree& elems)
{
    // Each removal restarts the scan, since it can free the end of an element already passed. Take
    // a square with T1 on a corner and T2 on the end of T1: T2 goes first, T1 then has a free end
    // and goes next, and the four sides stay. A segment joining two closed loops also stays, as
    // both its ends are touched.
    POSITION pos = elems.GetHeadPosition();
    while (pos) {
        POSITION here = pos;
        auto* x = dynamic_cast<CGeometrie*>(elems.GetNext(pos));
        bool startTouched = false, endTouched = false;
        if (x) {
            const CVector s = StartOf(x), e = EndOf(x);
            if (s.Dist(e) < GEOM_TOL) {
                // An element whose own ends meet, such as a full circle, is a contour by itself
                // and needs no neighbour.
                startTouched = endTouched = true;
            } else if (!IsEqual(x->GetLength(), 0.0)) {
                for (POSITION p = elems.GetHeadPosition(); p && !(startTouched && endTouched);) {
                    auto* y = dynamic_cast<CGeometrie*>(elems.GetNext(p));
                    if (!y || y == x)
                        continue;
                    // Ends are compared in XY only, so a difference in height does not count as a
                    // gap.
                    const CVector ys = StartOf(y), ye = EndOf(y);
                    if (ys.DistXY(s) < GEOM_TOL || ye.DistXY(s) < GEOM_TOL)
                        startTouched = true;
                    if (ys.DistXY(e) < GEOM_TOL || ye.DistXY(e) < GEOM_TOL)
                        endTouched = true;
                }
            }
        }
        // Objects in the list that are not geometry never set the two flags, so they are removed
        // too.
        if (startTouched && endTouched)
            continue;
        CGraphicElem* gone = elems.GetAt(here);
        elems.RemoveAt(here);
        delete gone;
        pos = elems.GetHeadPosition();
    }
}

// Completes the closed-contour command in one of three ways: an error message when pruning leaves
// nothing, an inside-point pick when the chains are ambiguous, or a direct build from a single
// closed chain.
bool BuildContourByPointDone(DWORD)
{
    CUsinagesDoc* doc = ContourDoc();
    CPick* pick = CurrentPickOf(doc);
    CMainFrame* f = GetMainFrame();
    if (!pick)
        return false;
    if (pick->GetPicked().IsEmpty()) {
        Uncheck(30100);
        EndContourPick(doc);
        return true;
    }
    CReferentiel* frame = doc->GetCurrentRef();
    const CVector p0 = FirstPoint(*pick, frame);
    auto* work = new CGrElemTree;
    for (POSITION pos = pick->GetPicked().GetHeadPosition(); pos;) {
        CGeometrie* e = ResultIn(pick->GetPicked().GetNext(pos), frame);
        if (!e)
            continue;
        // The flat duplicate takes over the attributes and is then set to the working frame. If no
        // duplicate can be made, the element goes on as it is.
        if (!e->IsFlat()) {
            CGeometrie* flat = e->DuplicateFlat();
            if (flat) {
                flat->GetAttributes() = e->GetAttributes();
                flat->GetAttributes().SetReferential(frame);
                delete e;
                e = flat;
            }
        }
        e->SetZ(p0.z);
        work->AddTail(e);
    }
    // Overlaps are simplified without a question here, unlike in BuildContoursDone. Pruning comes
    // after the degenerate elements have gone, so that free ends are judged by the elements that
    // remain.
    Chain_Check_Overlap(*work);
    Chain_Remove_Degenerate(*work);
    Contour_Prune_Dangling(*work);
    work->ReindexAll();
    if (work->IsEmpty()) {
        AfxMessageBox(Cp("Impossible de construire un contour fermé avec les éléments sélectionnés"), MB_OK);
        delete work;
    } else {
        auto* chains = new CGrElemTreeList;
        Elems_To_Chains(work, chains);
        bool allClosed = true;
        for (POSITION pos = chains->GetHeadPosition(); pos;)
            if (!Chain_Closes(*chains->GetNext(pos)))
                allClosed = false;
        // One closed chain is the only unambiguous case. Two separate squares, for example, give
        // two chains, and the user has to show which one is meant.
        if (!allClosed || chains->GetCount() > 1) {
            AfxMessageBox(Cp("Plusieurs Solutions,  Montrez un point à l'interieur du contour"), MB_OK);
            // The old pick must end before the new one begins: EndContourPick deletes the current
            // tool and clears the completion routine, and would otherwise take the new pick with
            // it.
            EndContourPick(doc);
            // The oriented chains are emptied back into the one work list, which becomes the
            // object of the inside-point pick; InsidePointPickDone frees it.
            while (!chains->IsEmpty()) {
                CGrElemTree* chain = chains->RemoveHead();
                OrientClockwise(*chain);
                while (!chain->IsEmpty())
                    work->AddTail(chain->RemoveHead());
                delete chain;
            }
            delete chains;
            if (f)
                f->BeginInsidePointPick(work);
            else
                DeleteElems(work);
            return true;
        }
        if (!chains->IsEmpty()) {
            CGrElemTree* chain = chains->GetHead();
            OrientClockwise(*chain);
            CGrElemTree* marks = doc->GetElemTree();
            // The crossing marks are appended to the drawing's elements. The count taken
            // beforehand lets exactly those be removed from the tail after the message, which
            // itself does not stop the build.
            const INT_PTR before = marks ? marks->GetCount() : 0;
            if (Chain_Mark_Crossings(*chain, marks)) {
                RedrawContourView();
                AfxMessageBox(Cp("Erreur, profil présentant des auto-intersections détectés"), MB_OK);
                while (marks && marks->GetCount() > before)
                    delete marks->RemoveTail();
            }
            Uncheck(30100);
            auto* builder = new CBuildProfile(doc);
            doc->DeleteProfileBuilder();
            doc->m_ProfileBuilder = builder;
            // The elements move to the builder one by one, after which the emptied chain is
            // deleted and its pointer taken out of the list before the list goes.
            while (!chain->IsEmpty())
                builder->GetElements().AddTail(chain->RemoveHead());
            delete chain;
            chains->RemoveAll();
            delete chains;
            // The pick's records stay in the view until the sheet is answered.
            if (builder->CreateProfile() == 1) {
                // A new profile also ends the geometry pool's undo history.
                if (auto* geom = dynamic_cast<CGeom_pool*>(doc->GetGeomPool()))
                    geom->ClearUndo();
                doc->SetModifiedFlag(TRUE);
            }
        } else {
            delete chains;
        }
        delete work;
        // As a posted command it starts only after the builder and the pick have been removed
        // below.
        PostCommand(30100);
    }
    doc->DeleteProfileBuilder();
    EndContourPick(doc);
    InvalidateContourView();
    return true;
}

bool SelectedContourDone(DWORD)
{
    CUsinagesDoc* doc = ContourDoc();
    CPick* pick = CurrentPickOf(doc);
    if (!pick)
        return false;
    if (!pick->GetPicked().IsEmpty()) {
        // Only the first record counts. The first operation in document order whose path holds its
        // element is the owner; without one, the pick simply ends.
        CGraphicElem* e = pick->GetPicked().GetHead()->GetElement();
        COneUsinage* owner = nullptr;
        for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos && !owner;) {
            COneUsinage* op = doc->m_Usinages.GetNext(pos);
            if (e && op->HasPathElem(e))
                owner = op;
        }
        CMainFrame* f = GetMainFrame();
        if (owner && f && f->GetSideView()) {
            // The owner is selected before the edit is started, and the pick is ended only after
            // that.
            f->GetSideView()->SelectUsinage(owner);
            f->GetSideView()->OnEdition();
        }
    }
    EndContourPick(doc);
    InvalidateContourView();
    return true;
}

// Enters the completion routines under string names. The compiler does not check these strings, so
// a renamed routine needs its string kept in step with the name the starters use.
void ContourBuild_Register()
{
    GeomStarters_SetRoutine("BuildContoursDone", &BuildContoursDone);
    GeomStarters_SetRoutine("MaterialSideDone", &MaterialSideDone);
    GeomStarters_SetRoutine("OperationSideDone", &OperationSideDone);
    GeomStarters_SetRoutine("BuildContourByPointDone", &BuildContourByPointDone);
    GeomStarters_SetRoutine("InsidePointPickDone", &InsidePointPickDone);
    GeomStarters_SetRoutine("SelectedContourDone", &SelectedContourDone);
}
