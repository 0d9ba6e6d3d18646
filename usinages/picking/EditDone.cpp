/*
 * Finishes the commands that change the picked items in place, once the document's active pick
 * mode has gathered its picks. The routines take the document and the pick mode from the routine
 * helpers and return false when there is no pick mode. Both cleaning commands run the same body,
 * which builds cleaned copies first, deletes the originals next and hands the copies to the
 * geometry pool last. The attributes command reads the picks to fill a dialog, then writes back
 * what the user chose to apply. The pick mode owns the pick records, so the records are used up
 * before DeleteCurrentTool is called.
 */
#include "picking/EditDone.h"

#include <cmath>

#include "contours/ChainOverlap.h"
#include "document/UsinagesDoc.h"
#include "frame/AttributesDlg.h"
#include "frame/FrameCommands.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/Geometrie.h"
#include "operations/GeomPool.h"
#include "picking/Pick.h"
#include "picking/RoutineSupport.h"

namespace {

enum : UINT { CMD_CLEAN_2D = 30155, CMD_CLEAN_3D = 30154, CMD_ATTRIBUTES = 30143 };

// Heights closer than 0.0005 count as equal: 10 and 10.0004 match, 10 and 10.0006 do not.
bool SameHeight(double a, double b) { return std::fabs(a - b) < 0.0005; }

// The element deleted from the first operation that holds it, the geometry pool first; the
// pool's remembered elements and selection forget it.
void DeleteFromDocument(CUsinagesDoc* doc, CGraphicElem* elem)
{
    COneUsinage* pool = doc->GetGeomPool();
    bool done = pool && pool->DeletePathElem(elem);
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos && !done;) {
        COneUsinage* op = doc->m_Usinages.GetNext(pos);
        // The pool was already asked above, so it is passed over when the walk meets it in the
        // list of machinings.
        if (op != pool)
            done = op->DeletePathElem(elem);
    }
    if (pool)
        pool->CollectSelected();
}

// Works on duplicates until the overlap check is done, so the drawing is still untouched while the
// copies are prepared. With flat set, the copies are brought to height 0 and checked in 2D;
// otherwise they keep their heights and are checked in 3D.
bool Clean(bool flat, UINT command)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(command, false);
    CGrElemTree cleaned;
    for (POSITION pos = pick->GetPicked().GetHeadPosition(); pos;) {
        auto* g = dynamic_cast<CGeometrie*>(pick->GetPicked().GetNext(pos)->GetElement());
        if (!g)
            continue;
        CGeometrie* copy = g->Duplicate();
        if (flat) {
            // The middle point is tested as well as the ends because an arc can have level ends
            // and still rise between them: heights 0, 0 at the ends and 5 in the middle make it
            // tilted. A tilted arc keeps its heights, since one common height would not describe
            // it.
            bool tilted = false;
            if (auto* arc = dynamic_cast<CArc_type*>(copy)) {
                double xs, ys, zs, xe, ye, ze, xm, ym, zm;
                arc->GetStartPoint(xs, ys, zs);
                arc->GetEndPoint(xe, ye, ze);
                arc->GetMiddlePoint(xm, ym, zm);
                tilted = !(SameHeight(zs, ze) && SameHeight(zs, zm));
            }
            if (!tilted)
                copy->SetZ(0);
        }
        // The length is measured after the flattening, so an element that has shrunk to a point in
        // the plane is dropped along with those that were too short from the start.
        if (copy->GetLength() > 0.0005)
            cleaned.AddTail(copy);
        else
            delete copy;
    }
    if (flat)
        Chain_Check_Overlap(cleaned);
    else
        Chain_Check_Overlap_3D(cleaned);
    for (POSITION pos = pick->GetPicked().GetHeadPosition(); pos;) {
        ElPick* r = pick->GetPicked().GetNext(pos);
        if (CGraphicElem* e = r->GetElement()) {
            DeleteFromDocument(doc, e);
            // The element is gone from the document by now, so the record must let go of it before
            // the pick mode, which deletes its records, is itself deleted.
            r->ClearElement();
        }
    }
    doc->DeleteCurrentTool();
    COneUsinage* pool = doc->GetGeomPool();
    while (!cleaned.IsEmpty()) {
        CGraphicElem* e = cleaned.RemoveHead();
        // AddTail passes the copy to the pool's geometry. With no pool to take it, the copy still
        // belongs to this routine and has to be deleted here.
        if (pool && pool->geometry) {
            pool->geometry->AddTail(e);
            DrawElemInActiveView(e, -2, 0, nullptr);
        } else {
            delete e;
        }
    }
    if (pool)
        pool->CollectSelected();
    doc->SetModifiedFlag(TRUE);
    routine::ClearRoutine();
    return true;
}

// What stands for a record's attributes: its machining's, else its element's.
CAttributes* TargetOf(ElPick* r)
{
    // The pointer leads to the live attributes, so writing through it changes the document
    // directly. An element picked on a machinable item therefore stands for the whole item. The
    // result is null when the record has neither such an owner nor an element, and callers skip
    // it.
    COneUsinage* owner = r->GetOwner();
    if (owner && owner->machinable)
        return &owner->attributes;
    return r->GetElement() ? &r->GetElement()->GetAttributes() : nullptr;
}

}  // namespace

bool Clean2dDone(DWORD) { return Clean(true, CMD_CLEAN_2D); }

bool Clean3dDone(DWORD) { return Clean(false, CMD_CLEAN_3D); }

bool SetAttributesDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_ATTRIBUTES, false);
    // The values the picked items share, -2 where they differ.
    int common[3] = {-1, -1, -1};
    bool first = true;
    for (POSITION pos = pick->GetPicked().GetHeadPosition(); pos;) {
        CAttributes* a = TargetOf(pick->GetPicked().GetNext(pos));
        if (!a)
            continue;
        // A line style of -1 is read as 0, so items with styles -1 and 0 count as sharing one
        // style.
        const int values[3] = {a->GetColor(), a->GetLayer(), a->GetLineStyle() == -1 ? 0 : a->GetLineStyle()};
        // Each attribute is compared on its own. Colours 3, 3, 5 give 3, 3, then -2, while a layer
        // shared by the three items keeps its value.
        for (int i = 0; i < 3; ++i)
            if (first)
                common[i] = values[i];
            else if (common[i] != values[i])
                common[i] = -2;
        first = false;
        if (common[0] == -2 && common[1] == -2 && common[2] == -2)
            break;
    }
    CAttributesDlg dialog(GetMainFrame());
    dialog.attributes.SetColor(common[0]);
    dialog.attributes.SetLayer(common[1]);
    dialog.attributes.SetLineStyle(common[2]);
    if (dialog.DoModal() == IDOK) {
        for (POSITION pos = pick->GetPicked().GetHeadPosition(); pos;) {
            CAttributes* a = TargetOf(pick->GetPicked().GetNext(pos));
            if (!a)
                continue;
            // Just the attributes flagged in the dialog are written. The others keep their
            // separate values on each item, which matters when the dialog was opened with -2 for
            // them.
            if (dialog.m_ApplyColour)
                a->SetColor(dialog.attributes.GetColor());
            if (dialog.m_ApplyLayer)
                a->SetLayer(dialog.attributes.GetLayer());
            if (dialog.m_ApplyStyle)
                a->SetLineStyle(dialog.attributes.GetLineStyle());
        }
    }
    // The picks go with the pick mode here; pick must not be read below this line.
    doc->DeleteCurrentTool();
    doc->SetModifiedFlag(TRUE);
    doc->UpdateAllViews(nullptr);
    routine::ClearRoutine();
    routine::Restart(CMD_ATTRIBUTES);
    return true;
}

void EditRoutines_Install()
{
    FrameCommands_RegisterRoutine(&Clean2dDone, CoordFieldSet::None, RoutineKind::Other, "Clean2dDone");
    FrameCommands_RegisterRoutine(&Clean3dDone, CoordFieldSet::None, RoutineKind::Other, "Clean3dDone");
    FrameCommands_RegisterRoutine(&SetAttributesDone, CoordFieldSet::None, RoutineKind::Other, "SetAttributesDone");
    FrameCommands_RegisterRoutine(&DeleteElements, CoordFieldSet::None, RoutineKind::Other, "DeleteElements");
}
