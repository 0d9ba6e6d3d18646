#include "drawing/DrawCmd.h"

#include <cmath>

#include "document/UsinagesDoc.h"
#include "drawing/CoordBar.h"
#include "drawing/CoordEntry.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/GraphicElem.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "picking/Pick.h"
#include "picking/PickPoint.h"

namespace {

CUsinagesDoc* Doc()
{
    CMainFrame* f = GetMainFrame();
    return f ? f->GetDoc() : nullptr;
}

}  // namespace

void CDrawCmd::OnValuesChanged()
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return;
    const signed char before = bar->coordType;
    bar->UpdateData(TRUE);
    const bool changed = before != bar->coordType;
    if (changed) {
        for (CCoordEdit* f : {&bar->fieldX, &bar->fieldY, &bar->fieldZ, &bar->fieldA})
            f->Clear();
        if (bar->fieldLayout != 2)
            bar->fieldL.Clear();
        for (CFormulaValue* v : {&bar->x, &bar->y, &bar->z, &bar->angle})
            *v = "";
        if (bar->fieldLayout != 2)
            bar->length = "";
        if (bar->coordType == COORD_PARAM) {
            SetupParamFields();
        } else {
            switch (bar->fieldLayout) {
            case 3: case 6: SetupFields(TRUE); break;
            case 4:
                bar->cmdLength.m_Bar = bar;
                bar->cmdLength.SetupFields(FALSE);
                break;
            default: SetupFields(FALSE); break;
            }
        }
    }
    UpdateLocks();
    CMainFrame* frame = GetMainFrame();
    if (changed && bar->coordType == COORD_REF && !bar->savedPick && !bar->referencePick) {
        bar->focusedField = ID_COORD_TYPE;
        for (CCoordEdit* f : {&bar->fieldA, &bar->fieldL, &bar->fieldX, &bar->fieldY, &bar->fieldZ})
            if (f->m_hWnd)
                f->EnableWindow(FALSE);
        bar->StartReferencePick();
    } else {
        bar->referencePick = FALSE;
        bar->savedPick = nullptr;
        if (frame && frame->m_hWnd)
            frame->PostMessage(WM_COMMAND, ID_COORD_TYPE, 0);
        EnableFields();
    }
    bar->UpdateData(FALSE);
    // The preview and the free fields follow the typed value at once.
    if (CUsinagesDoc* doc = Doc())
        if (CPick* pick = dynamic_cast<CPick*>(doc->GetCurrentTool()))
            pick->OnMouseMove(POINT_MOVE_REPLAY, PointPickShared().lastX, PointPickShared().lastY);
    if (CWnd* c = bar->ControlOf(static_cast<UINT>(bar->focusedField)); c && c->m_hWnd && bar->IsWindowVisible())
        c->SetFocus();
    bar->UpdateButtons();
}

void CDrawCmd::ApplyOnElement(CVector*, ElPick*) {}

void CDrawCmdNone::Begin(BYTE)
{
    if (m_Bar)
        m_Bar->coordType = COORD_ABS;
    if (CGraphic* g = GetActiveGraphic(); g && g->m_hWnd)
        g->SetFocus();
}

bool CDrawCmdNone::ApplyTypedValues(CVector* result, CVector cursor, ElPick* snapped)
{
    if (!result)
        return false;
    *result = cursor;
    CGraphicElem* e = snapped ? snapped->GetElement() : nullptr;
    if (!e || !(e->IsContourElement() || e->GetType() == 110))
        return false;
    // The snapped point, in the document's current work plane.
    CUsinagesDoc* doc = Doc();
    if (auto* p = dynamic_cast<CPoint_type*>(snapped->GetPlacedGeometry(doc ? doc->GetCurrentRef() : nullptr)))
        *result = p->GetPosition();
    return false;
}

bool CheckLockCombination(int* count, BYTE free, const CVector& a, const CVector& b)
{
    free &= 0x1F;
    int n = 0;
    for (int bit = 0; bit < 5; ++bit)
        if (free & (1 << bit))
            ++n;
    if (count)
        *count = n;
    if (n >= 4)
        return false;
    if (n < 3)
        return true;
    const bool lengthFree = (free & 0x02) != 0;
    const bool angleFree = (free & 0x01) != 0;
    if (lengthFree == angleFree)
        return true;
    double deg = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / M_PI;
    deg = std::fmod(deg, 180.0);
    if (deg < 0)
        deg += 180.0;
    const bool horizontal = std::fabs(deg) <= 0.0005 || std::fabs(deg - 180.0) <= 0.0005;
    const bool vertical = std::fabs(deg - 90.0) <= 0.0005;
    if (horizontal && !(free & 0x08))
        return false;
    if (vertical && !(free & 0x10))
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

UINT g_Cursor = IDC_SNAP_FREE;

UINT MarkedOf(UINT cursor)
{
    switch (cursor) {
    case IDC_SNAP_FREE: return IDC_SNAP_FREE_MARKED;
    case IDC_SNAP_END: return IDC_SNAP_END_MARKED;
    case IDC_SNAP_MIDDLE: return IDC_SNAP_MIDDLE_MARKED;
    case IDC_SNAP_CROSS: return IDC_SNAP_CROSS_MARKED;
    case IDC_SNAP_ON: return IDC_SNAP_ON_MARKED;
    default: return 0;
    }
}

}  // namespace

bool IsSnapCursor() { return g_Cursor == IDC_SNAP_FREE || g_Cursor == IDC_SNAP_FREE_MARKED; }

void SetSnapCursor(UINT cursor)
{
    if (cursor == IDC_SNAP_MARKER) {
        const UINT marked = MarkedOf(g_Cursor);
        g_Cursor = marked ? marked : IDC_SNAP_MARKER;
    } else if (g_Cursor == IDC_SNAP_MARKER) {
        const UINT marked = MarkedOf(cursor);
        g_Cursor = marked ? marked : cursor;
    } else {
        g_Cursor = cursor;
    }
}

UINT GetSnapCursor() { return g_Cursor; }
