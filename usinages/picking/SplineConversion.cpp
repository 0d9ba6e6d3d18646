/*
 * Replaces the picked splines by the pieces that Spline_To_Elems makes of them, with the tolerance
 * and mode of a dialog that stays alive between runs. The routine checks the pick, asks the
 * dialog, converts spline by spline, then ends the pick and posts the command again.
 */
#include "picking/SplineConversion.h"

#include <memory>

#include "contours/pages/OriginDialogs.h"
#include "document/UsinagesDoc.h"
#include "frame/GeomStarters.h"
#include "geometry/CurveApprox.h"
#include "geometry/ElPick.h"
#include "geometry/GrElemTree.h"
#include "geometry/Spline_type.h"
#include "operations/GeomPool.h"
#include "picking/Pick.h"
#include "picking/RoutineSupport.h"

namespace {

constexpr UINT CMD_SPLINE_TO_ARCS = 30147;
constexpr int TYPE_SPLINE = 8;

// The dialog's choice, in the order of its radio group, to the conversion mode.
BYTE ModeOfChoice(int choice)
{
    switch (choice) {
    case CTransfSplinesDlg::CHOICE_SPLINES: return SPLINE_TO_SPLINE_PIECES;
    case CTransfSplinesDlg::CHOICE_BEZIERS: return SPLINE_TO_BEZIER_PIECES;
    case CTransfSplinesDlg::CHOICE_SEGMENTS: return SPLINE_TO_SEGMENTS;
    // Arcs are also the answer for a choice outside the known ones.
    default: return SPLINE_TO_ARCS;
    }
}

}  // namespace

CTransfSplinesDlg& SplineDialog()
{
    static std::unique_ptr<CTransfSplinesDlg> dialog;
    if (!dialog)
        dialog = std::make_unique<CTransfSplinesDlg>();
    return *dialog;
}

bool SplineToArcsDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    if (!doc || !doc->GetCurrentTool())
        return false;
    routine::Check(CMD_SPLINE_TO_ARCS, false);
    CPick* pick = routine::PickOf(doc);
    if (!pick || pick->GetPicked().IsEmpty())
        return routine::EndCommand(doc);
    CTransfSplinesDlg& dlg = SplineDialog();
    // Cancel leaves the pick running with its records.
    if (dlg.DoModal() != IDOK)
        return true;
    CGeom_pool* pool = routine::Pool(doc);
    const double tolerance = dlg.m_Tolerance.GetValue();
    const BYTE mode = ModeOfChoice(dlg.m_Mode);
    bool first = true;
    for (POSITION pos = pick->GetPicked().GetHeadPosition(); pos && pool;) {
        ElPick* record = pick->GetPicked().GetNext(pos);
        auto* spline = record ? dynamic_cast<CSpline_type*>(record->GetElement()) : nullptr;
        // The class alone does not decide: an element of the spline class with another type code
        // is left as it is.
        if (!spline || spline->GetType() != TYPE_SPLINE)
            continue;
        // The undo step is opened at the first real spline, so a pick without one adds no empty
        // step, and later splines join the same step.
        if (first) {
            pool->NewUndoStep();
            first = false;
        }
        CGrElemTree made;
        int count = 0;
        Spline_To_Elems(*spline, &count, &made, tolerance, mode);
        // Each piece leaves the local list before the pool receives it, so the two never hold it
        // together.
        while (!made.IsEmpty()) {
            CGraphicElem* e = made.RemoveHead();
            e->GetAttributes() = spline->GetAttributes();
            pool->AddElem(e);
        }
        // Removed last, because the pieces take their attributes from the spline.
        pool->RemoveElem(spline);
    }
    doc->SetModifiedFlag(TRUE);
    // The loop walks the pick's own records, so the pick can be deleted only after it.
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    routine::InvalidateView();
    routine::Restart(CMD_SPLINE_TO_ARCS);
    return true;
}

void SplineConversion_Register() { GeomStarters_SetRoutine("SplineToArcsDone", &SplineToArcsDone); }
