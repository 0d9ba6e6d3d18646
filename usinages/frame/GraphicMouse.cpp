// The graphic view's mouse: rotation, pan and zoom by the view itself, the zoom window, and
// the rest handed to the document's pick mode or to the side panel's open edit page.
#include "frame/Graphic.h"

#include "base/strtable.h"
#include "base/timeutil.h"
#include "controls/FlatToolBar.h"
#include "document/UsinagesDoc.h"
#include "frame/FrameMenus.h"
#include "frame/MainFrame.h"
#include "frame/UsinagesView.h"
#include "operations/OneUsinage.h"
#include "ui/Menu.h"
#include "frame/UviewPageEdit.h"
#include "geometry/Referentiel.h"
#include "picking/PickElem.h"
#include "tools/Tool.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// A mode with this bit in its flags does not receive Shift moves, so Shift drags reach the view's
// own pan and zoom while it runs.
constexpr DWORD kKeepAsPicked = 0x800;

// Null when there is no document or its current tool is not a CPick. Callers read null as "no pick
// mode", and several then turn to the open edit page.
CPick* ModeOf(CUsinagesDoc* doc)
{
    return doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
}

// A step that brings the scale to zero, up to the rounding of the sum, or below.
bool ScaleGone(double scale, double d)
{
    // The tolerance is relative to the scale, so the test works the same at any zoom: at scale 2 a
    // step of -2 is refused and one of -1 passes. A scale of zero would break the divisions by
    // m_Scale in the pan and the wheel zoom.
    return scale + d <= std::fabs(scale) * 1e-9;
}

bool RubberBandRunning(CPick* mode)
{
    auto* elements = dynamic_cast<CPickElem*>(mode);
    return elements && elements->GetBoxState() == 2;
}

} // namespace

void CGraphic::RegisterMouseHandlers(CHandlerTable& table)
{
    table.OnMouse(WM_MOUSEMOVE, [this](UINT f, CPoint p) { OnViewMouseMove(f, p); });
    table.OnMouse(WM_LBUTTONDOWN, [this](UINT f, CPoint p) { OnViewLButtonDown(f, p); });
    table.OnMouse(WM_LBUTTONUP, [this](UINT f, CPoint p) { OnViewLButtonUp(f, p); });
    table.OnMouse(WM_LBUTTONDBLCLK, [this](UINT f, CPoint p) { OnViewLButtonDblClk(f, p); });
    table.OnMouse(WM_MBUTTONDOWN, [this](UINT f, CPoint p) { OnViewMButtonDown(f, p); });
    table.OnMouse(WM_RBUTTONDOWN, [this](UINT f, CPoint p) { OnViewRButtonDown(f, p); });
    table.OnMouse(WM_RBUTTONDBLCLK, [this](UINT f, CPoint p) { OnViewRButtonDblClk(f, p); });
    table.OnMessage(WM_MOUSEWHEEL, [this](WPARAM w, LPARAM l) {
        // The wheel delta and both coordinates are signed 16-bit values. Without the casts to
        // short, turning the wheel back or pointing at a monitor left of the main one would give
        // large positive numbers. The point is in screen coordinates, as ZoomAtCursor expects.
        ZoomAtCursor(static_cast<short>(HIWORD(w)), CPoint(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))));
        return LRESULT(0);
    });
}

void CGraphic::OnViewMouseMove(UINT flags, CPoint p)
{
    CUsinagesDoc* doc = GetDocument();
    if (!doc)
        return;
    CPick* mode = ModeOf(doc);
    // A running selection box gets the moves before anything else, whatever keys are down, so the
    // view cannot turn or zoom under it.
    if (RubberBandRunning(mode)) {
        mode->OnMouseMove(flags, p.x, p.y);
        return;
    }
    const bool ctrl = (flags & MK_CONTROL) != 0, shift = (flags & MK_SHIFT) != 0;
    if (shift && mode && !(mode->GetModeFlags() & kKeepAsPicked)) {
        mode->OnMouseMove(flags, p.x, p.y);
        return;
    }
    if (m_ZoomWindowState == 2) {
        m_RubberBand = CRect(m_ZoomStart, p);
        // The pointer may lie above or left of the first corner, which would give a negative width
        // or height.
        m_RubberBand.NormalizeRect();
        Invalidate(FALSE);
        return;
    }
    int step = -1;
    // The order decides when both keys are down: Control+Shift+left turns, because the turn is
    // tested before the Shift+left zoom.
    if (ctrl && (flags & MK_LBUTTON))
        step = STEP_TURN;
    else if ((ctrl || shift) && (flags & MK_RBUTTON))
        step = STEP_PAN;
    else if (((ctrl || shift) && (flags & MK_MBUTTON)) || (shift && (flags & MK_LBUTTON)))
        step = STEP_ZOOM;
    if (step >= 0) {
        // A skipped step leaves m_LastX and m_LastY alone, so the next step that runs covers the
        // whole distance since the last one applied.
        if (!StepDue(step))
            return;
        const DWORD started = GetTickCount();
        if (step == STEP_TURN) {
            const CRect& r = m_RenderArea;
            // Dragging across the full render area turns the view by pi. With an area from 0 to
            // 800, a move from x 100 to 300 gives (-200 / -800) * pi, about 0.785398. An area
            // without width gives 0 instead of a division by zero.
            const double dA = r.left != r.right ? RoundTo((m_LastX - p.x) / (r.left - r.right) * kPi, 6) : 0;
            const double dB = r.bottom != r.top ? RoundTo((m_LastY - p.y) / (r.bottom - r.top) * kPi, 6) : 0;
            if (IsEqual(dA, 0) && IsEqual(dB, 0))
                return;
            CVector c;
            // Modes 1 to 3 turn about the centre stored in the document, which OnViewLButtonDown
            // refreshes for modes 1 and 3. Any other mode turns about the active work plane's
            // origin.
            if (doc->m_RotationCentreMode >= 1 && doc->m_RotationCentreMode <= 3)
                c = doc->m_RotationCentre;
            else if (CReferentiel* plane = GetActiveRef(doc))
                c = plane->GetOrigin();
            // The centre is carried through the current view matrix, the view is shifted to bring
            // it to the origin, turned and shifted back. The centre thus keeps its place on
            // screen; without the two shifts the drawing would swing around the origin.
            c.Transform(m_ViewMatrix);
            m_ViewMatrix.AddTranslation(-c.x, -c.y, -c.z);
            m_ViewMatrix.Rotate(1, dA);
            m_ViewMatrix.Rotate(0, -dB);
            m_ViewMatrix.AddTranslation(c.x, c.y, c.z);
            m_LastX = p.x;
            m_LastY = p.y;
        } else if (step == STEP_PAN) {
            if (p.x == m_LastX && p.y == m_LastY)
                return;
            // Pixels become view units by dividing by the scale: at scale 4, 20 pixels to the
            // right move the drawing by 5. Y is negated because window Y grows downwards.
            m_ViewMatrix.AddTranslation((p.x - m_LastX) / m_Scale, -(p.y - m_LastY) / m_Scale, 0);
            m_LastX = p.x;
            m_LastY = p.y;
        } else {
            // Moving up 100 pixels doubles the scale; 50 pixels up at scale 2 gives d = 1 and
            // scale 3. A step 100 pixels down would bring the scale to zero and is refused, with
            // m_LastY kept.
            const double d = RoundTo((m_LastY - p.y) / 100.0 * m_Scale, 6);
            if (IsEqual(d, 0) || ScaleGone(m_Scale, d))
                return;
            m_Scale += d;
            m_LastY = p.y;
        }
        Invalidate(TRUE);
        StepDone(step, started);
        return;
    }
    CVector model;
    ScreenToModel(p.x, p.y, model);
    if (CMainFrame* frame = GetMainFrame(); frame && frame->GetStatusBarNC().m_hWnd)
        frame->GetStatusBarNC().ShowPosition(model.x, model.y, model.z, Tool_GetDrawingUnits(), 0);
    // With a key held, only the position display follows the cursor; neither the pick mode nor the
    // edit page sees the move.
    if (ctrl || shift)
        return;
    if (mode)
        mode->OnMouseMove(flags, p.x, p.y);
    else if (CUviewPageEdit* page = GetOpenEditPage())
        page->OnViewMouseMove(flags, p.x, p.y, model.x, model.y, model.z);
}

void CGraphic::ForgetHighlighted()
{
    if (COneUsinage* op = m_Highlighted) {
        // Cleared before the drawing call, so code reached from there already finds no highlighted
        // operation.
        m_Highlighted = nullptr;
        DrawUsinageInActiveView(op, 1, 0);
    }
}

// With a refresh time of 40 ms, a message 25 ms after the last step of its kind is skipped and one
// after 40 ms runs. An elapsed time of zero or less also runs. The stamps are kept per kind of
// step, but the refresh time is shared by all three.
bool CGraphic::StepDue(int step) const
{
    const LONG elapsed = GetMessageTime() - m_StepTime[step];
    return !(elapsed > 0 && elapsed < static_cast<LONG>(m_RefreshTime));
}

void CGraphic::StepDone(int step, DWORD started)
{
    // The stamp is the message's time, not the current tick count, because StepDue compares it
    // with the time of a later message.
    m_StepTime[step] = GetMessageTime();
    m_RefreshTime = GetTickCount() - started;
}

void CGraphic::OnViewLButtonDown(UINT flags, CPoint p)
{
    CUsinagesDoc* doc = GetDocument();
    if (!doc)
        return;
    if (m_ZoomWindowState != 2) {
        m_LastX = p.x;
        m_LastY = p.y;
    }
    // The centre is taken at the first left press and kept until a middle or right press clears
    // the flag. Mode 1 takes the middle of the render area, mode 3 the clicked point; mode 2 keeps
    // the stored one. This must precede the Control test below, since Control+left starts a turn.
    if (!m_RotationCentreFixed) {
        if (doc->m_RotationCentreMode == 1)
            ScreenToModel(m_RenderArea.CenterPoint().x, m_RenderArea.CenterPoint().y, doc->m_RotationCentre);
        else if (doc->m_RotationCentreMode == 3)
            ScreenToModel(p.x, p.y, doc->m_RotationCentre);
        m_RotationCentreFixed = 1;
    }
    if (flags & MK_CONTROL)
        return;
    if (m_ZoomWindowState == 2) {
        // The second click closes the window. The state is reset even when ZoomToRect refuses an
        // empty rectangle, so two clicks on one spot simply end the zoom window.
        ZoomToRect(m_ZoomStart, p);
        SetZoomWindowState(0);
        m_RubberBand.SetRectEmpty();
        Invalidate(TRUE);
        return;
    }
    if (m_ZoomWindowState == 1) {
        m_ZoomWindowState = 2;
        m_ZoomStart = p;
        m_RubberBand.SetRectEmpty();
        return;
    }
    // Unlike a move or a release, a click given to the pick mode also goes on to the profile
    // builder or the edit page below.
    if (CPick* mode = ModeOf(doc))
        mode->OnLButtonDown(flags, p.x, p.y);
    if (!GetParent())
        return;
    // The profile builder, when one is running, takes the click; else the open edit page.
    if (auto* builder = dynamic_cast<CBuildProfile*>(doc->GetCurrentTool()))
        builder->OnLButtonDown(flags, p);
    else if (CUviewPageEdit* page = GetOpenEditPage())
        page->OnViewLButtonDown(flags, p.x, p.y);
}

void CGraphic::OnViewLButtonUp(UINT flags, CPoint p)
{
    CUsinagesDoc* doc = GetDocument();
    if (!doc)
        return;
    // An open pull-out gets the release, in its own coordinates.
    if (CFlatToolBarPalette* palette = CFlatToolBar::OpenPalette()) {
        // The point goes through screen coordinates into the palette's own. The casts to WORD keep
        // the low 16 bits, so a negative coordinate does not spill into the other half of the
        // parameter.
        CPoint q = p;
        ClientToScreen(&q);
        palette->ScreenToClient(&q);
        palette->SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(static_cast<WORD>(q.x), static_cast<WORD>(q.y)));
    }
    ForgetHighlighted();
    if (CPick* mode = ModeOf(doc))
        mode->OnLButtonUp(flags, p.x, p.y);
    else if (CUviewPageEdit* page = GetOpenEditPage())
        page->OnViewLButtonUp(flags, p.x, p.y);
}

void CGraphic::OnViewLButtonDblClk(UINT flags, CPoint p)
{
    CUsinagesDoc* doc = GetDocument();
    if (!doc || m_ZoomWindowState != 0)
        return;
    const bool keys = (flags & (MK_CONTROL | MK_SHIFT)) != 0;
    if (CPick* mode = ModeOf(doc); mode && !keys)
        mode->OnLButtonDblClk(flags, p.x, p.y);
    else if (!keys)
        if (CUviewPageEdit* page = GetOpenEditPage())
            page->OnViewLButtonDblClk(flags, p.x, p.y);
}

void CGraphic::OnViewMButtonDown(UINT flags, CPoint p)
{
    CUsinagesDoc* doc = GetDocument();
    if (!doc)
        return;
    // The next left press takes a new rotation centre.
    m_RotationCentreFixed = 0;
    m_LastX = p.x;
    m_LastY = p.y;
    ForgetHighlighted();
    if (CUviewPageEdit* page = GetOpenEditPage())
        page->OnViewMButtonDown(flags, p.x, p.y);
    const bool keys = (flags & (MK_CONTROL | MK_SHIFT)) != 0;
    // Without keys, a middle click validates the running mode, but only when no zoom window is
    // pending; a pending one is cancelled instead.
    if (CPick* mode = ModeOf(doc); mode && !keys && m_ZoomWindowState == 0)
        mode->Validate(flags, p.x, p.y);
    if (m_ZoomWindowState != 0 && !keys)
        CancelZoomWindow();
}

void CGraphic::OnViewRButtonDown(UINT flags, CPoint p)
{
    CUsinagesDoc* doc = GetDocument();
    if (!doc)
        return;
    m_RotationCentreFixed = 0;
    m_LastX = p.x;
    m_LastY = p.y;
    // The drag origin is already stored, so a pan with a key held still starts from this point
    // while the zoom window waits for its first corner.
    if (m_ZoomWindowState != 0)
        return;
    const bool keys = (flags & (MK_CONTROL | MK_SHIFT)) != 0;
    CPick* mode = ModeOf(doc);
    // A plain right click goes to the mode, or without one opens the operation menu. The edit page
    // gets it afterwards, except with Control down or when no operation was hit.
    if (mode && !keys)
        mode->OnRButtonDown(flags, p.x, p.y);
    else if (!mode && !keys && !OpenOperationMenu(p))
        return;   // no operation under the cursor
    if (!(flags & MK_CONTROL))
        if (CUviewPageEdit* page = GetOpenEditPage())
            page->OnViewRButtonDown(flags, p.x, p.y);
}

void CGraphic::OnViewRButtonDblClk(UINT flags, CPoint p)
{
    CUsinagesDoc* doc = GetDocument();
    if (!doc || m_ZoomWindowState != 0 || (flags & (MK_CONTROL | MK_SHIFT)))
        return;
    if (CPick* mode = ModeOf(doc))
        mode->OnRButtonDblClk(flags, p.x, p.y);
}

void CGraphic::ZoomAtCursor(int delta, CPoint screenPoint)
{
    CUsinagesDoc* doc = GetDocument();
    if (!doc || RubberBandRunning(ModeOf(doc)) || m_ZoomWindowState == 2)
        return;
    const double d = RoundTo(delta / 1000.0 * m_Scale, 6);
    if (IsEqual(d, 0) || ScaleGone(m_Scale, d))
        return;
    CPoint client = screenPoint;
    ScreenToClient(&client);
    CVector cursor(client.x, client.y, 0);
    // A cursor left of or above the client area zooms about the pan offset: v becomes zero and no
    // shift is added.
    if (cursor.x < -0.0005 || cursor.y < -0.0005)
        cursor = m_PanOffset;
    const CVector v(cursor.x - m_PanOffset.x, cursor.y - m_PanOffset.y, 0);
    // Scaling moves the point under the cursor away from the pan offset by the ratio r. With delta
    // 120 at scale 2, d is 0.24 and r is 1.12, so a point 100 pixels to the right would drift by
    // 12.
    const double r = (m_Scale + d) / m_Scale;
    const double sx = v.x * r - v.x, sy = v.y * r - v.y;
    m_Scale += d;
    // The drift is taken back in view units of the new scale, so m_Scale must be updated first: 12
    // pixels at 2.24 give about -5.357.
    m_ViewMatrix.AddTranslation(-sx / m_Scale, sy / m_Scale, 0);
    Invalidate(TRUE);
}

void CGraphic::ZoomToRect(CPoint corner1, CPoint corner2)
{
    CRect r(corner1, corner2);
    r.NormalizeRect();
    CRect client;
    GetClientRect(&client);
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    // The smaller ratio keeps the whole rectangle visible: 200 x 100 in a client area of 800 x 600
    // gives 4 and 6, so 4 is used.
    const double factor = std::min(static_cast<double>(client.Width()) / r.Width(), static_cast<double>(client.Height()) / r.Height());
    const double dx = client.CenterPoint().x - r.CenterPoint().x;
    const double dy = client.CenterPoint().y - r.CenterPoint().y;
    // The shift is measured in pixels of the old scale, so it must be applied before the factor:
    // 100 pixels at scale 2 are 50 units.
    m_ViewMatrix.AddTranslation(dx / m_Scale, -dy / m_Scale, 0);
    m_Scale *= factor;
    RedrawNow();
    // The zoom button comes up (the frame's 30016 would arm the zoom window again here).
    if (CMainFrame* frame = GetMainFrame(); frame && frame->m_hWnd)
        frame->SetViewButtonState(ID_ZOOM_WINDOW, 0);
}

// The operation must not be null. The caller keeps the menu object alive as long as it uses the
// returned pop-up.
CMenu* LoadOperationMenu(CMenu& menu, COneUsinage* op)
{
    CMenu* popup = LoadOperationPopup(menu);
    if (!popup)
        return nullptr;
    // The higher position goes first, since removing 14 would move item 15 down to 14.
    popup->RemoveMenu(15, MF_BYPOSITION);
    popup->RemoveMenu(14, MF_BYPOSITION);
    for (UINT id : {30070u, 30069u, 30072u})
        popup->RemoveMenu(id, MF_BYCOMMAND);

    const bool shape = op->IsGeometryItem();   // depends on no other operation
    const int kind = op->GetKind();
    const bool pool = kind == KIND_GEOMETRY_POOL;
    const auto state = [&](UINT id, bool enabled) {
        popup->EnableMenuItem(id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    };
    CMainFrame* frame = GetMainFrame();
    CUsinages_View* side = frame ? frame->GetSideView() : nullptr;
    state(57637, shape && side && side->HasCopies() && !pool);
    state(30815, false);
    state(30035, false);
    state(57634, !shape);
    state(30042, !shape);
    bool materialSide = false;
    if (shape) {
        const bool fixedKind = kind == KIND_HOLES || kind == KIND_ENGRAVING || kind == KIND_GEOMETRY_POOL ||
                               kind == KIND_IMAGE_ENGRAVING || kind == KIND_PARTING_OFF || kind == KIND_AUX_FUNCTION;
        // A closed, flat profile without a swept section has 30730 greyed; the same profile with
        // one has it enabled, unless its kind is in the list above.
        const bool closedFlat = op->IsClosedProfile() && op->IsFlat() && !op->sweptSection;
        materialSide = !fixedKind && !closedFlat;
    }
    state(30730, materialSide);
    state(30032, !pool);
    state(30709, !pool);
    state(30765, !pool && shape && (kind == KIND_USER_PROFILE || kind == KIND_BUILT_PROFILE) && op->machinable &&
                     op->GetSourceFileName().IsEmpty());
    state(30033, true);
    state(30034, true);
    if (shape && (kind == KIND_IMAGE_ENGRAVING || kind == KIND_FACET_MODEL)) {
        const bool image = kind == KIND_IMAGE_ENGRAVING;
        const UINT id = image ? ID_SHOW_IMAGE_3D : ID_SHOW_FACETS;
        const BYTE* flag = op->GetDisplaySwitch();
        // Inserted after the removals, so position 7 counts the items that are left. A null switch
        // shows as unchecked.
        popup->InsertMenu(7, MF_BYPOSITION | MF_STRING | (flag && *flag ? MF_CHECKED : MF_UNCHECKED), id,
                          LoadString(image ? 10021 : 10042));
        if (image)
            state(30730, false);
    }
    return popup;
}

bool CGraphic::OpenOperationMenu(CPoint p)
{
    CUsinagesDoc* doc = GetDocument();
    if (!doc || doc->GetUsinages().IsEmpty())
        return false;
    CMatrix44 screen;
    GetScreenMatrix(screen);
    const int pick[2] = {p.x, p.y};
    COneUsinage* hit = nullptr;
    const CUsinageList& ops = doc->GetUsinages();
    // The search stops at the first operation in list order that has a record near the point, not
    // at the nearest one.
    for (POSITION pos = ops.GetHeadPosition(); pos && !hit;) {
        COneUsinage* op = ops.GetNext(pos);
        CElPickList* records = op ? op->BuildPathList(pick, screen, 8) : nullptr;
        if (!records)
            continue;
        if (!records->IsEmpty())
            hit = op;
        // The list and its records belong to the caller here, so both are deleted for every
        // operation tested, hit or not.
        while (!records->IsEmpty())
            delete records->RemoveHead();
        delete records;
    }
    if (!hit)
        return false;
    // Set before the menu opens, because OnCommand finds its target here. It stays set after the
    // menu is dismissed, until a command, a left release or a middle press clears it.
    m_Highlighted = hit;

    CMenu menu;
    CMenu* popup = LoadOperationMenu(menu, hit);
    // Still true, since an operation was hit even though no menu could be shown.
    if (!popup)
        return true;
    CPoint at = p;
    ClientToScreen(&at);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
    return true;
}

BOOL CGraphic::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (COneUsinage* op = m_Highlighted; op && (id == ID_SHOW_FACETS || id == ID_SHOW_IMAGE_3D)) {
        if (BYTE* flag = op->GetDisplaySwitch())
            *flag = *flag ? 0 : 1;
        op->FreeGlResources();
        Invalidate(TRUE);
        m_Highlighted = nullptr;
        return TRUE;
    }
    // The side view's workers run on the operation under the cursor.
    if (COneUsinage* op = m_Highlighted) {
        CMainFrame* main = GetMainFrame();
        CUsinages_View* side = main ? main->GetSideView() : nullptr;
        // Cleared before the worker runs, so the view keeps no pointer to the operation whatever
        // the worker does with it. If the worker declines, the command follows the usual routing.
        m_Highlighted = nullptr;
        if (side && side->RunWorker(id, op))
            return TRUE;
    }
    m_Highlighted = nullptr;
    if (CView::OnCommand(wParam, lParam))
        return TRUE;
    // A command of the view's own menu goes on to the main window, whose routing comes back
    // to the active view: only once.
    static bool forwarding = false;
    CMainFrame* frame = GetMainFrame();
    // When the frame's routing comes back here, the nested call returns FALSE, which ends what
    // would otherwise be an endless loop between view and frame.
    if (forwarding || !frame || !frame->m_hWnd)
        return FALSE;
    forwarding = true;
    const BOOL done = frame->OnCommand(wParam, lParam);
    forwarding = false;
    return done;
}
