/*
 * Completes the dimension commands (create, move, edit) and the two dialogs that measure or
 * describe picked elements. The routines look up the document's pick, do their work, then drop the
 * tool, clear the routine and restart their command. A move spans two calls: DimensionMove_Begin
 * takes the dimension out of its list and remembers it in a shared static record, and
 * DimensionMoveDone puts it back before applying the new position. Until then no list of the
 * document need hold that dimension, so the record must not be overwritten without giving it back.
 */
#include "picking/DimensionDone.h"

#include <tuple>
#include <vector>

#include "document/UsinagesDoc.h"
#include "drawing/DimensionDialogs.h"
#include "frame/FrameCommands.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/ActiveView.h"
#include "geometry/AnnotationSettings.h"
#include "geometry/Dimension_type.h"
#include "geometry/ElPick.h"
#include "operations/GeomPool.h"
#include "frame/Graphic.h"
#include "picking/Pick.h"
#include "picking/PickPoint.h"
#include "picking/PickPointMove.h"
#include "picking/RoutineSupport.h"

namespace {

enum : UINT { CMD_CREATE_DIMENSION = 30127, CMD_EDIT_DIMENSIONS = 30156, CMD_MEASURE = 30111, CMD_INFO = 30110 };

// The dimension being moved, its document and the list it came from; dim is null when no move is
// under way. The list may disappear meanwhile, so the pointer has to be checked with
// ListOfDocument before use.
struct MovingDimension {
    CUsinagesDoc* doc = nullptr;
    CDimension_type* dim = nullptr;
    CGrElemTree* list = nullptr;
};

MovingDimension& Moving()
{
    // One record for the whole program, so one dimension can be on the move at a time.
    static MovingDimension moving;
    return moving;
}

// The list is still one of the document's: the pool's or a geometry item's.
bool ListOfDocument(CUsinagesDoc* doc, CGrElemTree* list)
{
    // Compares addresses without reading through list, so it can be asked about a list that no
    // longer exists.
    if (COneUsinage* pool = doc->GetGeomPool(); pool && pool->geometry == list)
        return true;
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc->m_Usinages.GetNext(pos);
        if (op->IsGeometryItem() && (op->geometry == list || op->secondContour == list || op->walls == list))
            return true;
    }
    return false;
}

// The dimension back into the list it was taken from (the geometry pool's when that list is
// gone), once.
void GiveBackMovingDimension(CUsinagesDoc* doc)
{
    // The record is copied and reset first, so a second call finds no dimension and does nothing.
    MovingDimension m = Moving();
    Moving() = MovingDimension();
    if (!m.dim || !doc || m.doc != doc)
        return;
    CGrElemTree* list = m.list && ListOfDocument(doc, m.list) ? m.list : nullptr;
    if (!list)
        if (COneUsinage* pool = doc->GetGeomPool())
            list = pool->geometry;
    // Find prevents a second entry for the same dimension. It returns at the tail, not at its
    // former position.
    if (list && !list->Find(m.dim))
        list->AddTail(m.dim);
    if (CGeom_pool* pool = routine::Pool(doc))
        pool->RefreshRecent();
}

CDimension_type* DimensionOf(ElPick* r) { return r ? dynamic_cast<CDimension_type*>(r->GetElement()) : nullptr; }

// What the edit may change of a dimension and of the shared style, for telling whether it did.
auto OptionsOf(const CDimension_type& d)
{
    // Taken before and after ApplyTo and compared. An option left out of this tuple could change
    // without the document being marked as modified.
    return std::make_tuple(d.m_Decimals, d.m_Ext1Shown, d.m_Ext2Shown, d.m_Arrow1, d.m_Arrow2, d.m_TolKind,
                           d.m_TolUpper, d.m_TolLower, d.m_FitText, d.m_AngleUnit, d.m_Prefix, d.m_Template);
}

auto StyleOf(const CAnnotationSettings& s)
{
    return std::make_tuple(s.radiusPrefix, s.diameterPrefix, s.fontFace, s.decimalChar, s.extensionOvershoot,
                           s.arrowLength, s.arrowAngle, s.textHeight);
}

}  // namespace

void DimensionMove_Begin(CUsinagesDoc* doc, CDimension_type* dim)
{
    // A move that was never completed is ended first; otherwise its dimension would stay outside
    // its list once the record is overwritten.
    GiveBackMovingDimension(doc);
    MovingDimension& m = Moving();
    m.doc = doc;
    m.dim = dim;
    // Null when no list holds the dimension; giving it back then falls to the geometry pool.
    m.list = routine::ListHolding(doc, dim);
    if (m.list)
        m.list->RemoveAt(m.list->Find(dim));
    if (CGeom_pool* pool = routine::Pool(doc))
        pool->RefreshRecent();
}

CDimension_type* DimensionMove_Current() { return Moving().dim; }

bool CreateDimensionDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_CREATE_DIMENSION, false);
    if (pick->GetPicked().IsEmpty())
        return routine::EndCommand(doc);
    CGrElemTree& preview = PreviewList();
    CDimension_type* dim = nullptr;
    if (!preview.IsEmpty())
        if (auto* last = dynamic_cast<CDimension_type*>(preview.GetTail())) {
            // The attributes are set before cloning so that the clone carries them. A clone is
            // needed because the preview element is not relied on after the tool and routine are
            // cleared below.
            last->GetAttributes() = doc->m_CurrentAttributes;
            dim = static_cast<CDimension_type*>(last->Clone());
        }
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    // With no dimension at the tail of the preview nothing is stored, but the command still
    // restarts.
    if (dim) {
        dim->Compute(dim->GetTextPosition(), true);
        routine::Store(doc, dim, false);
    }
    routine::Restart(CMD_CREATE_DIMENSION);
    return true;
}

bool DimensionMoveDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    routine::Check(CMD_CREATE_DIMENSION, false);
    // Read before the call below, which resets the record.
    CDimension_type* dim = Moving().dim;
    // Back where it was taken from, not into the geometry pool: its operation keeps it.
    GiveBackMovingDimension(doc);
    // Checked after the dimension is back, so that leaving here without a pick cannot lose it.
    CPick* pick = routine::PickOf(doc);
    if (!pick) {
        routine::Restart(CMD_CREATE_DIMENSION);
        return false;
    }
    CGrElemTree& preview = PreviewList();
    if (dim && !preview.IsEmpty())
        if (auto* moved = dynamic_cast<CDimension_type*>(preview.GetHead()))
            if (CGeom_pool* pool = routine::Pool(doc)) {
                pool->NewUndoStep();
                // The preview holds a moved copy; the change is recorded on the original object,
                // so the list that holds it keeps the same pointer.
                pool->RecordChange(dim, *moved);
                DrawElemInActiveView(dim, -2, 0, nullptr);
                doc->SetModifiedFlag(TRUE);
            }
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    routine::Restart(CMD_CREATE_DIMENSION);
    return true;
}

bool EditDimensionDone(DWORD)
{
    CEditDimension& dialog = EditDimensionDialog();
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_EDIT_DIMENSIONS, false);
    CPickList& picks = pick->GetPicked();
    if (picks.IsEmpty())
        return routine::EndCommand(doc);
    CDimension_type* reference = DimensionOf(picks.GetHead());
    std::vector<CDimension_type*> dims;
    CDimensionShared shared;
    // Picks that are not dimensions are passed over. The first pick is the reference the others
    // are compared with, so that the dialog knows which values they share.
    for (POSITION pos = picks.GetHeadPosition(); pos;)
        if (CDimension_type* d = DimensionOf(picks.GetNext(pos))) {
            dims.push_back(d);
            if (reference && d != reference)
                shared.Compare(*reference, *d);
        }
    // Without the dialog shown (the last record is no dimension) nothing is written: its values
    // would be those of an earlier edit.
    const bool shown = reference && DimensionOf(picks.GetTail());
    if (shown) {
        dialog.Load(*reference, shared);
        dialog.DoModal();
    }
    if (shown) {
        // Whatever closed the dialog, its values are written: Cancel writes the loaded ones.
        const auto style = StyleOf(GetAnnotationSettings());
        bool changed = false;
        for (CDimension_type* d : dims) {
            // The snapshot must precede ApplyTo. One dimension that differs is enough, and changed
            // then stays true.
            const auto before = OptionsOf(*d);
            dialog.ApplyTo(*d);
            changed = changed || OptionsOf(*d) != before;
        }
        dialog.ApplyStyle();
        // A second loop, because the style is shared by the dimensions: it must be written before
        // any of them is recomputed.
        for (CDimension_type* d : dims)
            d->Compute(d->GetTextPosition(), false);
        // The edit has no undo step, but closing the program must still ask to save it.
        if (changed || StyleOf(GetAnnotationSettings()) != style)
            doc->SetModifiedFlag(TRUE);
    }
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    routine::InvalidateView();
    routine::Restart(CMD_EDIT_DIMENSIONS);
    return true;
}

bool MeasureDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_MEASURE, false);
    if (pick->GetPicked().GetCount() < 2)
        return routine::EndCommand(doc);
    // Mouse capture would keep sending mouse input to the capturing window while the dialog is
    // open.
    ReleaseCapture();
    {
        // The inner block destroys the dialog before the tool is deleted, as it was given the
        // pick's records by reference. Measuring changes nothing in the document, so there is no
        // undo step or modified flag.
        CMesureElem dialog;
        dialog.SetPicks(*routine::Record(pick, 0), *routine::Record(pick, 1), doc->GetCurrentRef());
        dialog.DoModal();
    }
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    routine::Restart(CMD_MEASURE);
    return true;
}

bool ElemInfoDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_INFO, false);
    if (pick->GetPicked().IsEmpty())
        return routine::EndCommand(doc);
    {
        // Same scoping as in MeasureDone, with a single record: the first pick is described and
        // further ones are ignored.
        CInfoElem dialog;
        dialog.SetElements(*routine::Record(pick, 0), doc->GetCurrentRef());
        dialog.DoModal();
    }
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    routine::Restart(CMD_INFO);
    routine::InvalidateView();
    return true;
}

void DimensionRoutines_Install()
{
    // Creating and moving have kinds of their own and share the Dimension coordinate fields; the
    // other three are registered as Other.
    FrameCommands_RegisterRoutine(&CreateDimensionDone, CoordFieldSet::Dimension, RoutineKind::CreateDimension, "CreateDimensionDone");
    FrameCommands_RegisterRoutine(&DimensionMoveDone, CoordFieldSet::Dimension, RoutineKind::DimensionMove, "DimensionMoveDone");
    FrameCommands_RegisterRoutine(&EditDimensionDone, CoordFieldSet::None, RoutineKind::Other, "EditDimensionDone");
    FrameCommands_RegisterRoutine(&MeasureDone, CoordFieldSet::Point, RoutineKind::Other, "MeasureDone");
    FrameCommands_RegisterRoutine(&ElemInfoDone, CoordFieldSet::None, RoutineKind::Other, "ElemInfoDone");
}
