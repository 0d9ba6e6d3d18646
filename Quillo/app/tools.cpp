/*
 * Turns mouse and key events on the sketch view into edits of the sketch, through a state machine
 * whose state is mode. StartTool arms a tool, ToolButtonDown creates its entity and enters an
 * inner mode, ToolMouseMove makes the loose point, line or radius follow the cursor, and a further
 * press fixes it. Dragging an existing item enters an inner mode too, but ToolButtonUp ends that
 * one. The handlers share placement, which says what is being moved, and hoverItem, which says
 * what lies under the cursor. InstallSketchTools has to run before the view's handler table leads
 * here.
 */
#include "Quillo/app/tools.h"

#include "Quillo/app/DynamicEditBox.h"
#include "Quillo/app/QuilloView.h"
#include "Quillo/app/SketchDC.h"
#include "Quillo/app/TextFontDialog.h"
#include "Quillo/app/draw_constraint.h"
#include "Quillo/app/selection.h"
#include "Quillo/app/status_texts.h"
#include "Quillo/constraint.h"
#include "Quillo/layers.h"
#include "Quillo/solve.h"
#include "Quillo/tempheap.h"
#include "Quillo/trace.h"
#include "Quillo/undoredo.h"
#include "Quillo/util.h"
#include "Quillo/utilgeom.h"
#include "Quillo/view.h"
#include "expressions/FormulaValue.h"
#include "geometry/Geometrie.h"

#include "ui/Wnd.h"

#include <algorithm>
#include <clocale>
#include <vector>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

// Holds either an armed tool (TOOL_ values) or an inner mode (MODE_ values) in which something
// already in the sketch follows the cursor. CheckPlacement tests the inner modes as a numeric
// range, so their order in the enumeration matters.
int mode = TOOL_IDLE;
// The tool to arm again once a placement is finished. Drags of existing items set it to TOOL_IDLE,
// so that no drawing tool comes back after them.
int lastTool = TOOL_IDLE;
// Set while the current inner mode came from a drag with the button held, and clear when it came
// from a click. It decides whether the release or the next press ends the placement.
int buttonDrag = 0;
// The inner mode that DropTool interrupted, kept so that a following SEL_CANCEL_TOOL knows which
// half-made entity to remove. It is 0 after an interrupted drag, because the dragged item existed
// before the drag.
int pendingMode = 0;
// Raised by mouse moves that changed geometry; the moves do not run the solver themselves.
int solvePending = 0;
ToolPlacement placement;
int guideShown = 0;
int guideLine[4] = {};

namespace {

// The geometry elements work in units 1000 times larger than the sketch's: a model coordinate of
// 2500 goes in as 2.5, and a result of 2.5 comes back as 2500.
constexpr double kToMm = 0.001;
constexpr double kToModel = 1000.0;
int g_NoValueText = 0;
// Cursor position of the last press or move on the dynamic edit box. MouseMove receives their
// addresses, so the press has to set them first.
int g_editLastX = 0, g_editLastY = 0;
ShiftStateHook g_Shift = nullptr;

// The accented letters in these prompts are single bytes (\xe9 is e acute in Latin-1), not UTF-8,
// so text added here must use the same encoding.
const char* const kPromptIdle =
    "Selectionnez une option des menu, faites glissez un objet pour le d\xe9placer, ou cliquez un objet pour le "
    "selectionner.";
const char* const kPromptPlace = "Cliquez pour placer l'objet.";
const char* const kPromptRelease = "Lachez le bouton de la souris pour placer l'objet.";

// The low 16 bits of a point handle are the point's index within its entity: a handle ending in
// 0x0002 gives 2.
int PointIndex(hPoint p) { return static_cast<int>(p & 0xffffu); }

void Invalidate() { InvalidateSketchView(); }

CQuilloView* View() { return CurrentSketchView(); }

// The command waiting for picks in the current view, or 0 when there is no view.
unsigned char Pending()
{
    CQuilloView* v = View();
    return v ? v->pendingCommand : 0;
}

// Asks the view to validate the pending command by posting it a middle button press. Posting
// rather than sending lets the press being handled finish first. Without a view or a window
// nothing happens.
void PostValidate()
{
    if (CQuilloView* v = View())
        if (v->m_hWnd)
            v->PostMessage(WM_MBUTTONDOWN, 0, 0);
}

void SendEscape()
{
    if (CQuilloView* v = View())
        v->RouteKey(VK_ESCAPE, false);
}

// Resets every field at once, so that no handle from a finished placement is left for the next
// tool to read.
void ClearPlacement() { placement = ToolPlacement(); }

void ScreenOf(hPoint p, int* x, int* y)
{
    double mx, my;
    SketchGetPoint(p, &mx, &my);
    *x = ToScreenX(mx);
    *y = ToScreenY(my);
}

// The point of the entity's element nearest to the model point.
bool NearestOnEntity(hEntity id, double x, double y, double* nx, double* ny)
{
    // The element is created for this call and owned here; the unique_ptr deletes it on both
    // return paths. When the entity yields no element the outputs stay untouched and the result is
    // false.
    CGeometrie* g = nullptr;
    SketchEntityToElem(id, &g);
    std::unique_ptr<CGeometrie> own(g);
    if (!g)
        return false;
    const CVector p(x * kToMm, y * kToMm, 0.0);
    CVector q;
    g->NearestPoint(&p, &q);
    *nx = q.x * kToModel;
    *ny = q.y * kToModel;
    return true;
}

// An arc keeps its ends at indices 0 and 1 and its centre at 2, while a circle has its centre at
// 0. Callers pass circles and arcs only.
hPoint CentreOf(const SketchEntity& e)
{
    return PointKey(e.id, e.kind == ENTITY_ARC ? 2 : 0);
}

void RefreshStatus() { UpdateStatusBar(); }

// In the manual and suspended modes this does nothing, so callers that want a suspended solver to
// resume must switch solveMode to SOLVE_AUTO first.
void SolveIfAuto()
{
    if (solveMode == SOLVE_AUTO)
        SketchSolve();
}

// The end of every button press: the rubber band and the hover item follow at once.
void EndOfPress(int px, int py)
{
    guideShown = 0;
    SketchRebuildParams();
    Invalidate();
    // Passing false for held keeps this artificial move from being taken for the start of a drag.
    ToolMouseMove(px, py, false);
}

// The value text of a dimension for the edit box.
bool ValueText(const SketchConstraint& c, char* text, size_t size)
{
    // For distances the diameter flag selects the factor 2.0 instead of 1.0. The radius case below
    // uses its own pair, 1.0 with the flag and 0.5 without, so the two must not be merged.
    const double diameter = (c.flags & CONSTRAINT_DIAMETER) ? 2.0 : 1.0;
    switch (c.kind) {
    case CONSTRAINT_PT_PT_DISTANCE:
        std::snprintf(text, size, "%s", FormatLength(c.value, diameter, -2));
        return true;
    case CONSTRAINT_PT_LINE_DISTANCE:
    case CONSTRAINT_LINE_LINE_DISTANCE:
        // These values can be negative, the sign telling the side of the line, so the user is
        // shown the magnitude only.
        std::snprintf(text, size, "%s", FormatLength(std::fabs(c.value), diameter, -2));
        return true;
    case CONSTRAINT_RADIUS:
        std::snprintf(text, size, "%s", FormatLength(c.value, (c.flags & CONSTRAINT_DIAMETER) ? 1.0 : 0.5, -2));
        return true;
    case CONSTRAINT_LINE_LINE_ANGLE:
        std::snprintf(text, size, "%.3f", std::fabs(c.value));
        return true;
    case CONSTRAINT_SCALE_MM:
    case CONSTRAINT_SCALE_INCH:
        std::snprintf(text, size, "%.9g", c.value);
        return true;
    default:
        ErrorBox("Erreur interne dans le fichier .\\draw_sketch ligne %d", 2373);
        DebugTrace("dans le fichier .\\draw_sketch ligne %d", 2373);
        ++g_NoValueText;
        // The caller ignores the result and shows the text anyway, so the buffer must hold a valid
        // empty string here.
        text[0] = 0;
        return false;
    }
}

// "%lf" in the C numeric locale, whatever the process's.
void FormatC(double v, char* text, size_t size)
{
    // In a locale with a decimal comma, 12.5 would print as "12,500000"; here it gives
    // "12.500000". uselocale changes the calling thread only. If the locale cannot be created, the
    // text is formatted in the current one.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    locale_t old = c ? uselocale(c) : static_cast<locale_t>(0);
    std::snprintf(text, size, "%lf", v);
    if (c) {
        // The previous locale goes back before the release, since a locale still in use by the
        // thread must not be freed.
        uselocale(old);
        freelocale(c);
    }
}

// A dragged point's coordinates carried along the equalities that tie parameters to them
// (coincidences, horizontals, verticals), the datum's and other layers' parameters left: the
// solve that follows keeps the point where the cursor is, whichever parameter of a tied pair
// its substitution keeps.
void CarryDraggedPoint(hPoint point)
{
    // The equalities are found by building the equations of the whole sketch and keeping those
    // that are a plain difference of two parameters.
    SketchBuildEquations();
    const hLayer active = GetActiveLayer();
    std::vector<hParam> carried = {PointX(point), PointY(point)};
    auto isCarried = [&](hParam id) { return std::find(carried.begin(), carried.end(), id) != carried.end(); };
    // Parameters of the reference entity and of layers other than the active one are never
    // written, so a point tied to the datum does not drag the datum along.
    auto movable = [&](hParam id) {
        const hEntity e = EntityOf(id);
        return e != REFERENCE_ENTITY && GetLayerOfEntity(e) == active && SketchFindParam(id);
    };
    // Repeats until a pass adds nothing, because an equality may come before the one that makes it
    // useful. With b = c listed before a = b and a dragged, the first pass carries b and the
    // second c. It ends because each change adds a parameter not yet carried.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < equations.count; ++i) {
            hParam a, b;
            if (!ExprIsParamDifference(equations.eq[i].expression, &a, &b) || a == b)
                continue;
            // An equality works both ways, so the pair is turned round to have the carried
            // parameter in a and the one to be set in b.
            if (isCarried(b) && !isCarried(a))
                std::swap(a, b);
            if (!isCarried(a) || isCarried(b) || !movable(b))
                continue;
            SketchSetParam(b, SketchGetParam(a));
            carried.push_back(b);
            changed = true;
        }
    }
    // The equations served only this search, so the list is emptied together with the temporary
    // heap and the next solve builds its own.
    equations.count = 0;
    TempHeapReset();
}

bool PointExists(hPoint p) { return SketchFindParam(PointX(p)) && SketchFindParam(PointY(p)); }

// An inner mode whose entity or points an undo, a redo or a deletion took away ends: the
// placement is dropped and the tool falls back to idle (nothing reads a vanished point).
void CheckPlacement()
{
    // Armed tools lie outside the range and have nothing placed yet. Dynamic edit is left out as
    // well, since it works on the selection and not on placement.
    if (mode < MODE_PLACE_POINT || mode > MODE_DYNAMIC_EDIT || mode == MODE_DYNAMIC_EDIT)
        return;
    bool ok = true;
    switch (mode) {
    case MODE_PLACE_POINT:
    case MODE_PLACE_ARC_3PT:
    case MODE_PLACE_SPLINE:
    case MODE_PLACE_ARC_CENTRE:
    case MODE_PLACE_FILLET: {
        const SketchEntity* e = SketchEntityById(placement.currentEntity);
        // The moving point must still belong to the entity being placed. A point entity has no
        // second point to stretch from, so its fixed point is not checked.
        ok = e && PointExists(placement.movingPoint) && EntityOf(placement.movingPoint) == e->id &&
             (e->kind == ENTITY_POINT || PointExists(PointKey(e->id, placement.fixedIndex)));
        // These modes read both ends on every move, and the two arc modes the centre too. The
        // fillet preview is a segment, which has no point 2.
        if (ok && (mode == MODE_PLACE_ARC_3PT || mode == MODE_PLACE_ARC_CENTRE || mode == MODE_PLACE_FILLET))
            ok = PointExists(PointKey(e->id, 0)) && PointExists(PointKey(e->id, 1)) &&
                 (mode == MODE_PLACE_FILLET || PointExists(PointKey(e->id, 2)));
        // The pole under the cursor is fixedIndex + 3: a first piece of four poles passes with 0 +
        // 3 < 4, and after one more piece 2 + 3 < 6.
        if (ok && mode == MODE_PLACE_SPLINE)
            ok = e->kind == ENTITY_SPLINE && placement.fixedIndex + 3 < e->pointCount;
        break;
    }
    case MODE_DRAG_ARC: {
        const SketchEntity* e = SketchEntityById(placement.currentEntity);
        ok = e && e->kind == ENTITY_ARC;
        break;
    }
    case MODE_DRAG_CENTRE: ok = PointExists(placement.movingPoint); break;
    case MODE_PLACE_LINE: ok = SketchFindParam(LineAngle(placement.lineId)) != nullptr; break;
    case MODE_PLACE_RADIUS: ok = SketchFindParam(placement.radiusParam) != nullptr; break;
    case MODE_DRAG_LABEL: ok = SketchFindConstraint(placement.dragLabel) != nullptr; break;
    default: break;
    }
    // buttonDrag is cleared too, otherwise the coming release would be treated as the end of a
    // drag that no longer exists.
    if (!ok) {
        ClearPlacement();
        mode = TOOL_IDLE;
        buttonDrag = 0;
    }
}

}  // namespace

void SetShiftStateHook(ShiftStateHook hook) { g_Shift = hook; }

// The hook, when set, replaces the keyboard entirely. GetKeyState has its high bit set while the
// key is down, which makes the result negative.
bool IsShiftHeld()
{
    if (g_Shift)
        return g_Shift();
    return GetKeyState(VK_SHIFT) < 0;
}

// Returns the prompt for the current mode and can also change that mode: a code without a prompt
// falls back to idle in the default branch. TOOL_MIRROR, which StartTool stores in mode, is such a
// code.
const char* GetToolPrompt()
{
    switch (mode) {
    case TOOL_IDLE: return kPromptIdle;
    case MODE_PLACE_POINT:
    case MODE_PLACE_ARC_3PT:
    case MODE_PLACE_SPLINE:
    case MODE_DRAG_ARC:
    case MODE_PLACE_ARC_CENTRE:
    case MODE_PLACE_FILLET:
    case MODE_DRAG_CENTRE:
    case MODE_PLACE_LINE:
    case MODE_PLACE_RADIUS:
    case MODE_DRAG_LABEL: return buttonDrag ? kPromptRelease : kPromptPlace;
    case MODE_DYNAMIC_EDIT: return "Ajoutez des \xe9l\xe9ments \xe0 d\xe9placer, ou d\xe9placez le rectangle.";
    // The literal is split after \xe9 because a hex escape takes in every hex digit that follows:
    // written in one piece, the f of "finir" would become part of the escape. The other prompts
    // split this way need it for the same reason.
    case TOOL_POINT: return "Cliquez pour d\xe9" "finir la position du point de construction.";
    case TOOL_LINE: return "Cliquez pour d\xe9" "finir un point sur la ligne de construction.";
    case TOOL_SEGMENT: return "Cliquez pour definir le debut du segment.";
    case TOOL_CIRCLE:
    case TOOL_CONSTRUCTION_CIRCLE: return "Cliquez pour d\xe9" "finir le point de centre du cercle.";
    case TOOL_SPLINE: return "Cliquez pour definir un point sur la spline.";
    case TOOL_CONCENTRIC_CIRCLE: return "Cliquez un cercle pour d\xe9" "finir le point de centre.";
    case TOOL_ARC_3PT: return "Cliquez pour d\xe9" "finir un point sur un arc.";
    case TOOL_ARC_CENTRE:
    case TOOL_CONCENTRIC_ARC: return "Cliquez pour d\xe9" "finir le centre de l'arc.";
    case TOOL_FILLET: return "Cliquez pour d\xe9" "finir un element Tangent.";
    case TOOL_EXTEND: return "Cliquez un point pour etendre ou raccourcir une entit\xe9.";
    default:
        mode = TOOL_IDLE;
        return "???";
    }
}

// Forgets the outcome of the last solve: the list of inconsistencies, the status text and the
// assumed marks. DragPointFree reads those marks, so once they are cleared only forced parameters
// pass its test until marks are set again.
void MarkUnsolved()
{
    SketcherWindowHost().InconsistentListClear();
    SetStatusText(" Pas encore r\xe9solu.");
    if (!SK)
        return;
    for (int i = 0; i < SK->paramCount; ++i)
        SK->params[i].assumed = 0;
}

// The two mode commands only store the mode. SOLVE_CMD_NOW runs one solve in manual mode, which
// stays manual, and otherwise takes a suspended solver back to automatic.
void SetSolveMode(int code)
{
    switch (code) {
    case SOLVE_CMD_AUTO: solveMode = SOLVE_AUTO; break;
    case SOLVE_CMD_MANUAL: solveMode = SOLVE_MANUAL; break;
    case SOLVE_CMD_NOW:
        if (!SK)
            break;
        SK->changedSinceSolve = 1;
        if (solveMode == SOLVE_MANUAL) {
            // The state is remembered before the solve moves anything, so that the manual solve
            // can be undone.
            UndoRemember();
            SketchSolve();
            Invalidate();
        } else {
            if (solveMode == SOLVE_SUSPENDED) {
                solveMode = SOLVE_AUTO;
                RefreshStatus();
            }
            SolveIfAuto();
            Invalidate();
        }
        break;
    default: break;
    }
    RefreshStatus();
}

// Arms a tool, or runs a command that needs no further clicks. An open text box is closed first
// because the mouse handlers ignore events while it is shown. Toggling construction returns early
// and leaves the current tool as it was.
void StartTool(int code)
{
    if (IsTextEntryBoxShown())
        HideTextEntryBox();
    if (code == TOOL_TOGGLE_CONSTRUCTION) {
        ToggleConstructionOfSelection();
        return;
    }
    if (code == TOOL_MIRROR)
        MirrorSelection();
    // TOOL_ENTITY_INFO: the information window is shown by the frame's handler.
    mode = code;
    RefreshStatus();
}

// Ends whatever tool is active but leaves its half-made entity in the sketch; ToolSelectionCommand
// with SEL_CANCEL_TOOL removes it, guided by pendingMode. pendingMode must therefore be taken
// before mode and buttonDrag are reset.
void DropTool()
{
    if (Pending() == PENDING_DYNAMIC_EDIT)
        UndoCommit();
    pendingMode = buttonDrag ? 0 : mode;
    mode = TOOL_IDLE;
    RefreshStatus();
    buttonDrag = 0;
}

void ToolSelectionCommand(int code)
{
    if (!SK)
        return;
    if (code == SEL_CANCEL_TOOL) {
        if (pendingMode == MODE_PLACE_POINT || pendingMode == MODE_PLACE_LINE || pendingMode == MODE_PLACE_RADIUS ||
            pendingMode == MODE_PLACE_FILLET) {
            // The entity being placed is taken to be the last in the array, so nothing may add
            // another entity between its creation and the cancel.
            if (SK->entityCount > 0)
                SketchDeleteEntity(SK->entities[SK->entityCount - 1].id);
            pendingMode = 0;
        } else if (pendingMode == MODE_PLACE_SPLINE) {
            // The two poles that followed the cursor go; a spline left with fewer than the
            // four poles of one piece (no file reader takes it) goes whole.
            if (SK->entityCount > 0) {
                SketchEntity& e = SK->entities[SK->entityCount - 1];
                // With four poles, 4 - 2 leaves 2 and the spline is deleted; with six, four
                // remain, which is the last piece already fixed by a click.
                if (e.kind == ENTITY_SPLINE && e.pointCount - 2 < 4)
                    SketchDeleteEntity(e.id);
                else if (e.kind == ENTITY_SPLINE)
                    e.pointCount -= 2;
            }
            // Changing pointCount alone leaves the parameter table out of step with the entity,
            // hence the rebuild.
            SketchRebuildParams();
            pendingMode = 0;
        }
        guideShown = 0;
        ClearPlacement();
        ClearSelection();
        mode = TOOL_IDLE;
        RefreshStatus();
        SolveIfAuto();
        Invalidate();
    } else if (code == SEL_DYNAMIC_EDIT) {
        mode = MODE_DYNAMIC_EDIT;
        SolveIfAuto();
        Invalidate();
    }
}

// Puts a point at a screen position and ties it to what the cursor is over. Another point wins and
// gives a coincidence; next comes a line, segment, circle or arc, which gives an incidence
// constraint; otherwise the point goes to the cursor. Returns 1 when a constraint was added and 0
// when not, which ToolButtonDown uses to decide whether a chain of segments goes on.
int PlacePoint(hPoint point, int px, int py)
{
    const double x = ToModelX(px), y = ToModelY(py);
    if (hoverItem.kind == PICK_POINT && hoverItem.pointId != point) {
        double hx, hy;
        SketchGetPoint(hoverItem.pointId, &hx, &hy);
        // The point is moved onto the other one before the constraint is added, so the new
        // coincidence already holds when the solver meets it.
        SketchSetPoint(point, hx, hy);
        SketchAddCoincident(point, hoverItem.pointId);
        ClearSelection();
        return 1;
    }
    // The entity being placed lies under the cursor itself, so hits on the point's own owner are
    // excluded; otherwise a point could be constrained to its own segment.
    const hEntity owner = EntityOf(point);
    if ((hoverItem.kind == PICK_ENTITY && hoverItem.entityId != owner) ||
        (hoverItem.kind == PICK_LINE && EntityOf(hoverItem.lineId) != owner)) {
        SketchConstraint c;
        InitConstraint(&c);
        c.pointA = point;
        double nx = x, ny = y;
        bool made = true;
        if (hoverItem.kind == PICK_LINE) {
            double lx, ly, dx, dy;
            LineFromDatum(hoverItem.lineId, &lx, &ly, &dx, &dy);
            // The click rarely falls exactly on the line, so its projection is used: on the line y
            // = 0, a click at (30, 2) places the point at (30, 0).
            ProjectPointOnLine(&nx, &ny, x, y, lx, ly, dx, dy);
            c.kind = CONSTRAINT_POINT_ON_LINE;
            c.lineB = hoverItem.lineId;
        } else {
            const SketchEntity* e = SketchEntityById(hoverItem.entityId);
            const int kind = e ? e->kind : -1;
            if (kind == ENTITY_CIRCLE || kind == ENTITY_ARC) {
                NearestOnEntity(e->id, x, y, &nx, &ny);
                c.kind = CONSTRAINT_ON_CIRCLE;
                c.entityA = e->id;
            } else if (kind == ENTITY_SEGMENT || kind == ENTITY_LINE) {
                double lx, ly, dx, dy;
                // A segment's line comes from its two ends, an infinite line's from its own angle
                // and distance parameters. The resulting constraint has the same kind for both.
                if (kind == ENTITY_SEGMENT)
                    LineFromEntity(0, e->id, &lx, &ly, &dx, &dy);
                else
                    LineFromDatum(PointKey(e->id, 0), &lx, &ly, &dx, &dy);
                ProjectPointOnLine(&nx, &ny, x, y, lx, ly, dx, dy);
                c.kind = CONSTRAINT_POINT_ON_LINE;
                c.entityB = e->id;
            } else {
                // Over a spline, a text, a drawing or a point entity: the point is placed at
                // the cursor without a constraint (the model has none for these kinds).
                made = false;
            }
        }
        SketchSetPoint(point, nx, ny);
        if (made) {
            SketchAddConstraint(&c);
            ClearSelection();
            return 1;
        }
        return 0;
    }
    SketchSetPoint(point, x, y);
    return 0;
}

// Pulls the loose end (x1, y1) onto a horizontal, vertical or 45 degree direction from (x0, y0)
// when it is less than 5 pixels off, and computes the guide line to draw. Returns 2 for
// horizontal, 1 for vertical and 0 otherwise, diagonals included. From (100, 100), a cursor at
// (180, 103) becomes (180, 100) with result 2.
int SnapRubberBand(int noDiagonal, int x0, int y0, int* x1, int* y1)
{
    guideShown = 0;
    int result = 0;
    if (std::abs(*y1 - y0) < 5) {
        *y1 = y0;
        guideShown = 1;
        result = 2;
    } else if (std::abs(*x1 - x0) < 5) {
        *x1 = x0;
        guideShown = 1;
        result = 1;
    } else if (!noDiagonal) {
        const double ox = ToModelX(x0), oy = ToModelY(y0), cx = ToModelX(*x1), cy = ToModelY(*y1);
        // Tries both diagonals by projecting the cursor on each. What counts is the perpendicular
        // distance on screen: an offset of (100, 104) is about 2.8 pixels off and snaps, while
        // (100, 108) is about 5.7 off and does not.
        for (const double dy : {100000.0, -100000.0}) {
            double fx, fy;
            ProjectPointOnLine(&fx, &fy, cx, cy, ox, oy, 100000.0, dy);
            if (ToScreenLength(std::hypot(fx - cx, fy - cy)) < 5) {
                *x1 = ToScreenX(fx);
                *y1 = ToScreenY(fy);
                guideShown = 1;
                break;
            }
        }
    }
    // Passed in as a start and a direction, the guide comes back from the clipping as two end
    // points, so bx and by change meaning across the call.
    double ax = ToModelX(x0), ay = ToModelY(y0), bx = ToModelX(*x1) - ax, by = ToModelY(*y1) - ay;
    ClipLineToView(static_cast<hLine>(-1), &ax, &ay, &bx, &by);
    guideLine[0] = ToScreenX(ax);
    guideLine[1] = ToScreenY(ay);
    guideLine[2] = ToScreenX(bx);
    guideLine[3] = ToScreenY(by);
    // The view keeps the guide's ends in model units (its paint maps them).
    if (CQuilloView* v = View()) {
        v->guideShown = guideShown;
        v->guideLine[0] = ax;
        v->guideLine[1] = ay;
        v->guideLine[2] = bx;
        v->guideLine[3] = by;
    }
    return result;
}

// Moves a point without overriding what the constraints determine. In automatic mode each
// coordinate is written only if it is free; in the other modes, or with Shift held, both are
// written as given. The shown tools use it for centres, whose position often depends on other
// geometry.
void DragPointFree(hPoint point, double x, double y)
{
    if (solveMode != SOLVE_AUTO || IsShiftHeld()) {
        SketchSetPoint(point, x, y);
        return;
    }
    auto freeParam = [&](hParam id) {
        const SketchParam* p = SketchFindParam(id);
        // A parameter counts as free if it carries the assumed mark or if a forcing constraint
        // names it. The angle form is matched by point, so it frees both coordinates.
        if (p && p->assumed == ASSUMED_MARK)
            return true;
        for (int i = 0; i < SK->constraintCount; ++i) {
            const SketchConstraint& c = SK->constraints[i];
            if ((c.kind == CONSTRAINT_FORCE_PARAM && c.paramA == id) || (c.kind == CONSTRAINT_FORCE_ANGLE && c.pointB == point))
                return true;
        }
        return false;
    };
    if (freeParam(PointX(point)))
        SketchSetParam(PointX(point), x);
    if (freeParam(PointY(point)))
        SketchSetParam(PointY(point), y);
}

// Advances the state machine by one press. Pending commands are served first and return without
// EndOfPress. After that an armed tool creates its entity and enters an inner mode, and an inner
// mode fixes what was following the cursor. If an entity cannot be created, the tool stays armed.
void ToolButtonDown(int px, int py)
{
    if (IsTextEntryBoxShown() || !SK)
        return;
    // An undo or a deletion since the last event may have removed the entity being placed, so this
    // has to come before any branch uses placement.
    CheckPlacement();
    guideShown = 0;
    const unsigned char pending = Pending();
    if (pending == PENDING_TRIM_INTERSECTION) {
        ToggleHoverInSelection();
        // The trim needs two picked items, so the second pick validates the command without
        // another action by the user.
        if (selection.size() >= 2)
            PostValidate();
        return;
    }
    if (pending == PENDING_DELETE) {
        PickPieceAt(px, py);
        return;
    }
    switch (mode) {
    case TOOL_IDLE:
        ToggleHoverInSelection();
        if (pending == PENDING_INFO)
            PostValidate();
        break;
    case TOOL_POINT: {
        UndoRememberOnce();
        lastTool = mode;
        const hEntity e = SketchNewEntity(ENTITY_POINT);
        if (e)
            PlacePoint(PointKey(e, 0), px, py);
        // The commit comes before the tool is armed again, which makes each point its own undo
        // step while the tool stays ready.
        mode = TOOL_IDLE;
        UndoCommit();
        StartTool(TOOL_POINT);
        break;
    }
    case TOOL_LINE: {
        UndoRememberOnce();
        lastTool = mode;
        const hEntity e = SketchNewEntity(ENTITY_LINE);
        if (!e)
            break;
        mode = MODE_PLACE_LINE;
        // The first click only fixes a point the line passes through. Until the next click the
        // mouse moves turn the line around it, writing its angle and distance.
        placement.anchorX = ToModelX(px);
        placement.anchorY = ToModelY(py);
        placement.lineId = PointKey(e, 0);
        break;
    }
    case TOOL_SEGMENT:
    case TOOL_ARC_3PT:
    case TOOL_FILLET: {
        UndoRememberOnce();
        lastTool = mode;
        const bool arc = mode == TOOL_ARC_3PT;
        const hEntity e = SketchNewEntity(arc ? ENTITY_ARC : ENTITY_SEGMENT);
        if (!e)
            break;
        // Copied before PlacePoint, which can clear the selection. The fillet tool needs the first
        // picked entity later, as the front of the selection.
        const SelectionItem first = hoverItem;
        PlacePoint(PointKey(e, 0), px, py);
        placement.movingPoint = PointKey(e, 1);
        placement.currentEntity = e;
        if (mode == TOOL_FILLET) {
            SelectionAppend(first, true);
            // Clearing the hover keeps the first entity from being taken as the second one before
            // the mouse has picked again.
            hoverItem.kind = PICK_NONE;
            mode = MODE_PLACE_FILLET;
        } else {
            mode = arc ? MODE_PLACE_ARC_3PT : MODE_PLACE_POINT;
        }
        break;
    }
    case TOOL_CIRCLE:
    case TOOL_CONSTRUCTION_CIRCLE: {
        UndoRememberOnce();
        lastTool = mode;
        const hEntity e = SketchNewEntity(ENTITY_CIRCLE);
        if (!e)
            break;
        if (mode == TOOL_CONSTRUCTION_CIRCLE)
            SketchEntityById(e)->construction ^= 1;
        PlacePoint(PointKey(e, 0), px, py);
        // The circle's radius parameter is addressed by the same key value as its point 0,
        // although one names a parameter and the other a point.
        placement.radiusParam = PointKey(e, 0);
        placement.anchorX = ToModelX(px);
        placement.anchorY = ToModelY(py);
        mode = MODE_PLACE_RADIUS;
        break;
    }
    case TOOL_SPLINE: {
        UndoRememberOnce();
        lastTool = mode;
        const hEntity e = SketchNewEntity(ENTITY_SPLINE);
        if (!e)
            break;
        PlacePoint(PointKey(e, 0), px, py);
        // The first piece has poles 0 to 3. Pole 0 is fixed here and pole 3 follows the cursor;
        // the two between are computed on each move.
        placement.movingPoint = PointKey(e, 3);
        placement.currentEntity = e;
        placement.fixedIndex = 0;
        mode = MODE_PLACE_SPLINE;
        break;
    }
    case TOOL_CONCENTRIC_CIRCLE:
    case TOOL_CONCENTRIC_ARC: {
        const SketchEntity* h = hoverItem.kind == PICK_ENTITY ? SketchEntityById(hoverItem.entityId) : nullptr;
        if (!h || (mode == TOOL_CONCENTRIC_ARC && h->kind != ENTITY_CIRCLE && h->kind != ENTITY_ARC) ||
            (h->kind != ENTITY_CIRCLE && h->kind != ENTITY_ARC))
            break;
        const hPoint c = CentreOf(*h);
        double cx, cy;
        SketchGetPoint(c, &cx, &cy);
        UndoRememberOnce();
        if (mode == TOOL_CONCENTRIC_CIRCLE) {
            lastTool = mode;
            const hEntity e = SketchNewEntity(ENTITY_CIRCLE);
            if (!e)
                break;
            SketchAddCoincident(PointKey(e, 0), c);
            SketchSetPoint(PointKey(e, 0), cx, cy);
            placement.anchorX = cx;
            placement.anchorY = cy;
            placement.radiusParam = PointKey(e, 0);
            mode = MODE_PLACE_RADIUS;
        } else {
            const hEntity e = SketchNewEntity(ENTITY_ARC);
            if (!e)
                break;
            // The new centre is both tied to the picked centre and moved onto it, so the preview
            // is concentric before any solve has run.
            SketchAddCoincident(PointKey(e, 2), c);
            SketchSetPoint(PointKey(e, 2), cx, cy);
            SketchSetPoint(PointKey(e, 0), ToModelX(px), ToModelY(py));
            lastTool = mode;
            placement.movingPoint = PointKey(e, 1);
            placement.fixedIndex = 0;
            placement.currentEntity = e;
            mode = MODE_PLACE_ARC_CENTRE;
        }
        break;
    }
    case TOOL_ARC_CENTRE: {
        lastTool = mode;
        UndoRememberOnce();
        const hEntity e = SketchNewEntity(ENTITY_ARC);
        if (!e)
            break;
        PlacePoint(PointKey(e, 2), px, py);
        placement.movingPoint = PointKey(e, 1);
        placement.fixedIndex = 0;
        placement.currentEntity = e;
        mode = MODE_PLACE_ARC_CENTRE;
        break;
    }
    case TOOL_EXTEND: {
        UndoRememberOnce();
        lastTool = mode = TOOL_EXTEND;
        placement.currentEntity = 0;
        placement.movingPoint = 0;
        // Picks again with points and entities only, because the hover left by earlier moves may
        // be of a kind this tool cannot extend.
        PickAt(px, py, PICK_POINTS | PICK_ENTITIES);
        const double x = ToModelX(px), y = ToModelY(py);
        if (hoverItem.kind == PICK_ENTITY) {
            const SketchEntity* e = SketchEntityById(hoverItem.entityId);
            if (e && e->kind != ENTITY_CIRCLE && e->pointCount >= 2) {
                double sx, sy, ex, ey;
                SketchGetPoint(PointKey(e->id, 0), &sx, &sy);
                SketchGetPoint(PointKey(e->id, 1), &ex, &ey);
                // Takes the end closer to the click. On a segment from (0, 0) to (100, 0), a click
                // at x = 70 moves end 1 and one at x = 20 end 0; a tie goes to end 1.
                placement.movingPoint = PointKey(e->id, std::hypot(ex - x, ey - y) <= std::hypot(sx - x, sy - y) ? 1 : 0);
                placement.currentEntity = e->id;
            }
        } else if (hoverItem.kind == PICK_POINT) {
            const SketchEntity* e = SketchEntityById(EntityOf(hoverItem.pointId));
            const int k = PointIndex(hoverItem.pointId);
            // Circles have no end to pull, and point 2 of an arc is its centre, so neither is
            // accepted.
            if (e && e->kind != ENTITY_CIRCLE && !(e->kind == ENTITY_ARC && k == 2)) {
                placement.movingPoint = hoverItem.pointId;
                placement.currentEntity = e->id;
            }
        }
        if (placement.movingPoint) {
            // Constraints on the end would hold it in place, so they are removed before it is
            // dragged. A deletion changes the array being walked, hence the restart at 0 instead
            // of a step forward.
            for (int i = 0; i < SK->constraintCount;) {
                const SketchConstraint& c = SK->constraints[i];
                if (c.pointA == placement.movingPoint || c.pointB == placement.movingPoint) {
                    SketchDeleteConstraint(c.id);
                    UndoRemember();
                    i = 0;
                } else {
                    ++i;
                }
            }
        }
        break;
    }
    case MODE_PLACE_POINT:
    case MODE_PLACE_ARC_3PT:
    case MODE_PLACE_ARC_CENTRE: {
        if (!SketchEntityById(placement.currentEntity)) {
            ClearPlacement();
            mode = TOOL_IDLE;
            break;
        }
        int x = px, y = py;
        // Repeats the snap of the mouse move so that the click lands where the preview showed the
        // point. Over an existing point it is skipped, as the exact position of that point must
        // win.
        if (hoverItem.kind != PICK_POINT) {
            int fx, fy;
            ScreenOf(PointKey(placement.currentEntity, placement.fixedIndex), &fx, &fy);
            SnapRubberBand(0, fx, fy, &x, &y);
        }
        const hPoint moving = placement.movingPoint;
        const int r = PlacePoint(moving, x, y);
        UndoCommit();
        // The placed point closes one undo step and another opens at once, so in a chain of
        // segments each one can be undone separately.
        UndoRememberOnce();
        const SketchEntity* e = SketchEntityById(EntityOf(moving));
        // A segment whose end met nothing continues with a new one starting there, tied by a
        // coincidence. An end attached to a point, line or circle closes the chain and arms the
        // tool again.
        if (r == 0 && e && e->kind == ENTITY_SEGMENT && mode == MODE_PLACE_POINT) {
            const hEntity e2 = SketchNewEntity(ENTITY_SEGMENT);
            if (e2) {
                double mx, my;
                SketchGetPoint(moving, &mx, &my);
                SketchSetPoint(PointKey(e2, 0), mx, my);
                SketchAddCoincident(PointKey(e2, 0), moving);
                placement.movingPoint = PointKey(e2, 1);
                placement.currentEntity = e2;
                placement.fixedIndex = 0;
            }
        } else {
            const bool arc = e && e->kind == ENTITY_ARC;
            ClearPlacement();
            mode = TOOL_IDLE;
            if (arc) {
                SendEscape();
                UndoCommit();
            } else {
                StartTool(lastTool);
                UndoCommit();
            }
        }
        break;
    }
    case MODE_PLACE_SPLINE: {
        // Each click commits the piece just shaped before adding the next, so pieces are undone
        // one by one.
        UndoCommit();
        UndoRememberOnce();
        if (SketchSplineAddPiece(placement.currentEntity)) {
            // A new piece shares the last pole and brings two more: from fixedIndex 0 the moving
            // pole goes from 3 to 5 and fixedIndex to 2, then to 7 and 4. If no piece can be
            // added, the last one keeps following the cursor.
            placement.movingPoint = PointKey(placement.currentEntity, placement.fixedIndex + 5);
            placement.fixedIndex += 2;
        }
        break;
    }
    case MODE_PLACE_FILLET: {
        if (hoverItem.kind != PICK_ENTITY || selection.empty() || !SketchEntityById(placement.currentEntity))
            break;
        // The segment between the two clicks was only a preview. Its ends are read before it is
        // deleted, since they tell SketchFillet where each entity was clicked.
        double p1x, p1y, p2x, p2y;
        SketchGetPoint(PointKey(placement.currentEntity, 0), &p1x, &p1y);
        SketchGetPoint(PointKey(placement.currentEntity, 1), &p2x, &p2y);
        const hEntity firstEntity = selection.front().entityId, second = hoverItem.entityId;
        SketchDeleteEntity(placement.currentEntity);
        const hEntity arc = SketchNewEntity(ENTITY_ARC);
        if (arc && firstEntity && second)
            SketchFillet(firstEntity, second, p1x, p1y, p2x, p2y, arc);
        ClearSelection();
        ClearPlacement();
        mode = TOOL_IDLE;
        StartTool(lastTool);
        UndoCommit();
        break;
    }
    case MODE_PLACE_LINE:
        // The mouse moves have already written the line's parameters, so this click has only to
        // commit them.
        UndoCommit();
        ClearPlacement();
        StartTool(TOOL_LINE);
        break;
    case MODE_PLACE_RADIUS:
    case MODE_DRAG_ARC:
    case MODE_DRAG_LABEL:
        UndoCommit();
        ClearPlacement();
        mode = TOOL_IDLE;
        StartTool(lastTool);
        break;
    case MODE_DYNAMIC_EDIT: {
        // A press on a handle, a side or inside grabs; elsewhere, or inside, the item under
        // the cursor joins or leaves the selection and the box is fitted again.
        const int h = SketchEditFrame().MouseDown(px, py);
        g_editLastX = px;
        g_editLastY = py;
        if (h < 1 || h > 39)
            if (ToggleHoverInSelection())
                SketchEditFrame().Fit();
        break;
    }
    default:
        break;
    }
    EndOfPress(px, py);
}

// Starts drags in idle mode, then updates whatever the current mode moves, or refreshes the hover
// item for an armed tool. It also runs without a real mouse move, from EndOfPress and
// ToolRightButton, to redraw the preview at once.
void ToolMouseMove(int px, int py, bool held)
{
    if (!SK)
        return;
    CheckPlacement();
    const hLayer active = GetActiveLayer();
    // A drag starts when the pressed button moves more than 3 pixels over an item.
    if (held && mode == TOOL_IDLE && std::hypot(px - pressX, py - pressY) > 3.0) {
        if (hoverItem.kind == PICK_POINT) {
            int x = px, y = py;
            SnapRubberBand(0, pressX, pressY, &x, &y);
            const hPoint p = hoverItem.pointId;
            const hEntity owner = EntityOf(p);
            // Points of the reference entity and of other layers cannot be dragged; the mode then
            // stays idle and the same test is made on the next move.
            if (owner != REFERENCE_ENTITY && GetLayerOfPoint(p) == active) {
                const SketchEntity* e = SketchEntityById(owner);
                ClearSelection();
                placement.currentEntity = owner;
                placement.movingPoint = p;
                const int k = PointIndex(p);
                // The opposite end serves as the origin of the snap: dragging point 0 gives 1,
                // dragging point 1 gives 0.
                placement.fixedIndex = std::abs(k - 1);
                mode = MODE_PLACE_POINT;
                if (e && ((e->kind == ENTITY_CIRCLE && k == 0) || (e->kind == ENTITY_ARC && k == 2))) {
                    placement.fixedIndex = k;
                    mode = MODE_DRAG_CENTRE;
                }
                lastTool = TOOL_IDLE;
            }
        } else if (hoverItem.kind == PICK_CONSTRAINT) {
            SketchConstraint* c = SketchFindConstraint(hoverItem.constraintId);
            if (c && ConstraintHasValue(*c)) {
                ClearSelection();
                placement.dragLabel = c->id;
                // Keeps the grip offset so that the label does not jump to the cursor. Pressed at
                // x = 500 on a label at 480, the offset is 20, and a cursor at 530 then puts the
                // label at 510.
                placement.anchorX = ToModelX(pressX) - c->labelX;
                placement.anchorY = ToModelY(pressY) - c->labelY;
                mode = MODE_DRAG_LABEL;
                lastTool = TOOL_IDLE;
            }
        } else if (hoverItem.kind == PICK_ENTITY) {
            const SketchEntity* e = SketchEntityById(hoverItem.entityId);
            if (e && e->layer == active && e->kind == ENTITY_CIRCLE) {
                ClearSelection();
                SketchGetPoint(PointKey(e->id, 0), &placement.anchorX, &placement.anchorY);
                placement.radiusParam = PointKey(e->id, 0);
                mode = MODE_PLACE_RADIUS;
                lastTool = TOOL_IDLE;
            } else if (e && e->layer == active && e->kind == ENTITY_ARC) {
                double sx, sy, ex, ey, cx, cy;
                SketchGetPoint(PointKey(e->id, 0), &sx, &sy);
                SketchGetPoint(PointKey(e->id, 1), &ex, &ey);
                const hEntity id = e->id;
                // The arc is reshaped to pass through the cursor with its ends kept: ends (0, 0)
                // and (10, 0) with the cursor at (5, 5) give the centre (5, 0). When no circle
                // fits, as with three points in line, the drag does not start yet.
                if (CircleCentreFrom3Points(sx, sy, ToModelX(px), ToModelY(py), ex, ey, &cx, &cy)) {
                    ClearSelection();
                    DragPointFree(PointKey(id, 2), cx, cy);
                    placement.currentEntity = id;
                    mode = MODE_DRAG_ARC;
                    lastTool = TOOL_IDLE;
                }
            }
        }
        if (mode != TOOL_IDLE) {
            buttonDrag = 1;
            // The drag is one undo step, committed at the release.
            UndoRememberOnce();
            UndoRemember();
        }
    }
    switch (mode) {
    case MODE_PLACE_POINT:
    case MODE_PLACE_ARC_3PT:
    case MODE_PLACE_SPLINE:
    case MODE_PLACE_ARC_CENTRE:
    case MODE_PLACE_FILLET: {
        const SketchEntity* e = SketchEntityById(placement.currentEntity);
        if (!e)
            break;
        int x = px, y = py;
        const bool onePoint = e->kind == ENTITY_POINT;
        if (mode != MODE_PLACE_FILLET) {
            PickAt(px, py, PICK_POINTS | PICK_ENTITIES | PICK_LINES);
            if (hoverItem.kind == PICK_POINT || onePoint) {
                guideShown = 0;
            } else {
                int fx, fy;
                ScreenOf(PointKey(e->id, placement.fixedIndex), &fx, &fy);
                SnapRubberBand(0, fx, fy, &x, &y);
            }
        }
        const hPoint moving = placement.movingPoint;
        SketchSetPoint(moving, ToModelX(x), ToModelY(y));
        const hEntity id = e->id;
        if (mode == MODE_PLACE_ARC_3PT || mode == MODE_PLACE_FILLET) {
            double sx, sy, ex, ey;
            SketchGetPoint(PointKey(id, 0), &sx, &sy);
            SketchGetPoint(PointKey(id, 1), &ex, &ey);
            // Coinciding ends would make an arc or segment of no size, so end 1 is pushed two
            // pixels to the right. This is the case right after the first click, before the mouse
            // has moved.
            if (IsNearlyEqual(sx, ex) && IsNearlyEqual(sy, ey))
                SketchSetPoint(PointKey(id, 1), ToModelX(x + 2), ToModelY(y));
            if (mode == MODE_PLACE_FILLET) {
                // The second fillet pick must be an entity, so points and datum lines are left out
                // here.
                PickAt(px, py, PICK_ENTITIES);
            } else {
                SketchGetPoint(PointKey(id, 1), &ex, &ey);
                // The preview is a half circle, with the centre midway between the ends: ends at x
                // = 0 and x = 10 give a centre at x = 5. The ends are read again because the step
                // above may have moved one.
                SketchSetPoint(PointKey(id, 2), (sx + ex) / 2, (sy + ey) / 2);
            }
        } else if (mode == MODE_PLACE_ARC_CENTRE) {
            const int k = std::abs(placement.fixedIndex - 1);
            double mx, my, cx, cy;
            SketchGetPoint(PointKey(id, k), &mx, &my);
            SketchGetPoint(PointKey(id, 2), &cx, &cy);
            if (IsNearlyEqual(mx, cx) && IsNearlyEqual(my, cy)) {
                mx = ToModelX(x + 2);
                SketchSetPoint(PointKey(id, k), mx, my);
            }
            // The fixed end is mirrored through the centre to show a half circle: centre (10, 10)
            // and moving end (14, 10) put the other end at (6, 10).
            SketchSetPoint(PointKey(id, placement.fixedIndex), 2 * cx - mx, 2 * cy - my);
        } else if (mode == MODE_PLACE_SPLINE) {
            const int j = placement.fixedIndex;
            double a[2], b[2], c[2];
            if (j == 0) {
                SketchGetPoint(PointKey(id, 0), &a[0], &a[1]);
                SketchGetPoint(PointKey(id, 3), &c[0], &c[1]);
                // The inner poles of the first piece sit at one and two thirds of the chord, which
                // draws a straight line: from x = 0 to x = 90 they are at 30 and 60.
                SketchSetPoint(PointKey(id, 1), (2 * a[0] + c[0]) / 3, (2 * a[1] + c[1]) / 3);
                SketchSetPoint(PointKey(id, 2), (a[0] + 2 * c[0]) / 3, (a[1] + 2 * c[1]) / 3);
            } else {
                SketchGetPoint(PointKey(id, j + 1), &b[0], &b[1]);
                SketchGetPoint(PointKey(id, j + 3), &c[0], &c[1]);
                // In later pieces the pole between the previous one and the cursor is kept at
                // their midpoint. With fixedIndex 2, pole 4 lies halfway between poles 3 and 5.
                SketchSetPoint(PointKey(id, j + 2), (b[0] + c[0]) / 2, (b[1] + c[1]) / 2);
            }
        }
        // Linked geometry is moved before the equalities are followed, as CarryDraggedPoint starts
        // from the coordinates of the dragged point. Holding Shift leaves the tied parameters
        // alone.
        SketchDragPropagate(moving);
        if (buttonDrag && !IsShiftHeld())
            CarryDraggedPoint(moving);
        solvePending = 1;
        Invalidate();
        break;
    }
    case MODE_DRAG_ARC: {
        const hEntity id = placement.currentEntity;
        if (!SketchEntityById(id))
            break;
        double sx, sy, ex, ey, cx, cy;
        SketchGetPoint(PointKey(id, 0), &sx, &sy);
        SketchGetPoint(PointKey(id, 1), &ex, &ey);
        if (CircleCentreFrom3Points(sx, sy, ToModelX(px), ToModelY(py), ex, ey, &cx, &cy))
            DragPointFree(PointKey(id, 2), cx, cy);
        solvePending = 1;
        Invalidate();
        break;
    }
    case MODE_DRAG_CENTRE:
        guideShown = 0;
        PickAt(px, py, PICK_POINTS | PICK_ENTITIES | PICK_LINES);
        DragPointFree(placement.movingPoint, ToModelX(px), ToModelY(py));
        SketchDragPropagate(placement.movingPoint);
        solvePending = 1;
        Invalidate();
        break;
    case MODE_PLACE_LINE: {
        int x = px, y = py;
        if (hoverItem.kind != PICK_POINT)
            SnapRubberBand(0, ToScreenX(placement.anchorX), ToScreenY(placement.anchorY), &x, &y);
        double angle, distance;
        PointDirToLineParams(placement.anchorX, placement.anchorY, ToModelX(x) - placement.anchorX,
                             ToModelY(y) - placement.anchorY, &angle, &distance);
        SketchSetParam(LineDistance(placement.lineId), distance);
        SketchSetParam(LineAngle(placement.lineId), angle);
        Invalidate();
        break;
    }
    case MODE_PLACE_RADIUS:
        SketchSetParam(placement.radiusParam,
                       std::hypot(ToModelX(px) - placement.anchorX, ToModelY(py) - placement.anchorY));
        solvePending = 1;
        Invalidate();
        break;
    case MODE_DRAG_LABEL:
        if (SketchConstraint* c = SketchFindConstraint(placement.dragLabel)) {
            c->labelX = ToModelX(px) - placement.anchorX;
            c->labelY = ToModelY(py) - placement.anchorY;
        }
        Invalidate();
        break;
    case MODE_DYNAMIC_EDIT:
        if (held)
            SketchEditFrame().MouseMove(px, py, &g_editLastX, &g_editLastY);
        else
            PickAt(px, py, PICK_ALL);
        break;
    case TOOL_POINT:
    case TOOL_SEGMENT:
    case TOOL_CIRCLE:
    case TOOL_SPLINE:
    case TOOL_CONSTRUCTION_CIRCLE:
    case TOOL_ARC_3PT:
        if (hoverItem.kind != PICK_NONE && hoverItem.kind != PICK_POINT) {
            hoverItem.kind = PICK_NONE;
            Invalidate();
        }
        PickAt(px, py, PICK_POINTS | PICK_ENTITIES | PICK_LINES);
        break;
    case TOOL_LINE:
        if (hoverItem.kind != PICK_NONE) {
            hoverItem.kind = PICK_NONE;
            Invalidate();
        }
        break;
    case TOOL_CONCENTRIC_CIRCLE:
        if (hoverItem.kind != PICK_NONE && hoverItem.kind != PICK_ENTITY) {
            hoverItem.kind = PICK_NONE;
            Invalidate();
        }
        PickAt(px, py, PICK_CIRCLES);
        break;
    case TOOL_EXTEND:
        // Slides the end along the entity's own geometry, so a segment keeps its direction and an
        // arc its circle. Nothing happens when the press found no end to move.
        if (held && std::hypot(px - pressX, py - pressY) > 3.0 && placement.currentEntity) {
            double nx, ny;
            if (NearestOnEntity(placement.currentEntity, ToModelX(px), ToModelY(py), &nx, &ny))
                SketchSetPoint(placement.movingPoint, nx, ny);
            buttonDrag = 1;
            Invalidate();
        }
        break;
    default:
        // With the button held the hover item must stay the one that was pressed: a drag starts
        // only after 3 pixels, and by then the cursor may have left the item.
        if (!held)
            PickAt(px, py, PICK_ALL);
        break;
    }
}

// Ends a drag. After a plain click buttonDrag is clear, so an inner mode started by that click
// survives the release and waits for the next press. A release does not go through PlacePoint, so
// dropping a point on another adds no coincidence.
void ToolButtonUp(int, int)
{
    if (IsTextEntryBoxShown())
        return;
    guideShown = 0;
    if (CQuilloView* v = View())
        v->guideShown = 0;
    // The extend tool's press removed the end's constraints: its release always ends the
    // step, so that the removal is undone as one and marks the sketch modified.
    if (mode == TOOL_EXTEND && !buttonDrag) {
        UndoCommit();
        return;
    }
    // A drag of the dynamic edit box is one undo step.
    if (mode == MODE_DYNAMIC_EDIT && SketchEditFrame().mode) {
        UndoCommit();
        return;
    }
    if (buttonDrag) {
        UndoCommit();
        // The extend tool stays armed for another end, while other drags go back to idle.
        if (mode != TOOL_EXTEND) {
            mode = TOOL_IDLE;
            ClearPlacement();
        }
        RefreshStatus();
        buttonDrag = 0;
    }
}

// While an arc is being placed, exchanges the roles of its two ends; otherwise it only refreshes
// the view. With end 1 moving and end 0 fixed, end 0 takes over the cursor position, end 1 the
// fixed position, and fixedIndex goes from 0 to 1.
void ToolRightButton(int px, int py)
{
    if (IsTextEntryBoxShown() || !SK)
        return;
    CheckPlacement();
    if ((mode == MODE_PLACE_ARC_3PT || mode == MODE_PLACE_ARC_CENTRE) && SketchEntityById(placement.currentEntity)) {
        const hEntity id = placement.currentEntity;
        const hPoint p0 = PointKey(id, 0), p1 = PointKey(id, 1);
        double x0, y0, x1, y1;
        SketchGetPoint(p0, &x0, &y0);
        SketchGetPoint(p1, &x1, &y1);
        SketchSetPoint(p0, x1, y1);
        SketchSetPoint(p1, x0, y0);
        const hPoint oldMoving = placement.movingPoint;
        placement.movingPoint = oldMoving == p1 ? p0 : p1;
        placement.fixedIndex = std::abs(placement.fixedIndex - 1);
        // Constraints made at the first click belong to the fixed position and not to its index,
        // so they are moved to the point that now lies there. Otherwise a coincidence would hold
        // the end that follows the cursor.
        for (int i = 0; i < SK->constraintCount; ++i) {
            SketchConstraint& c = SK->constraints[i];
            if (c.pointA == placement.movingPoint)
                c.pointA = oldMoving;
            if (c.pointB == placement.movingPoint)
                c.pointB = oldMoving;
        }
    }
    SketchRebuildParams();
    Invalidate();
    ToolMouseMove(px, py, false);
}

void ToolDoubleClick(int px, int py)
{
    if (IsTextEntryBoxShown() || !SK)
        return;
    guideShown = 0;
    if (mode == MODE_DYNAMIC_EDIT) {
        // The first click of the pair may have just added this entity to the selection. In that
        // case the double click is meant for the entity, handled further down, and not for the
        // edit box.
        const bool onLast = !selection.empty() && hoverItem.kind == PICK_ENTITY && selection.back().kind == PICK_ENTITY &&
                            selection.back().entityId == hoverItem.entityId;
        if (!onLast) {
            const int h = SketchEditFrame().MouseDown(px, py);
            // The handle number picks the quantity to type: 11 to 19 the angle, 21 to 29 the scale
            // and 31 to 39 a translation, along X for even numbers and Y for odd ones. For 32 the
            // label is the X one.
            const char* label = h >= 11 && h <= 19   ? "Angle"
                                : h >= 21 && h <= 29 ? "Echelle"
                                : h >= 31 && h <= 39 ? (h % 2 == 0 ? "Transltn_X" : "Transltn_Y")
                                                     : nullptr;
            if (label) {
                ShowTextEntryBox(label, px, py + 4);
                // The hover item carries the request over to ToolKey, which repeats the MouseDown
                // at this position when Enter is pressed.
                hoverItem = SelectionItem();
                hoverItem.kind = PICK_EDIT_FIELD;
                hoverItem.tLow = h;
                hoverItem.x = px;
                hoverItem.y = py;
                return;
            }
        }
    }
    if (hoverItem.kind == PICK_CONSTRAINT) {
        SketchConstraint* c = SketchFindConstraint(hoverItem.constraintId);
        if (c && ConstraintHasValue(*c)) {
            double ax = 0, ay = 0;
            // Called here for the label position returned in ax and ay, which places the text box
            // over the dimension.
            DrawConstraint(2, *c, &ax, &ay);
            char text[64];
            ValueText(*c, text, sizeof text);
            // The id is copied first because the hover item is written again after the selection
            // is cleared; ToolKey later finds the constraint through it.
            const hConstraint id = c->id;
            ShowTextEntryBox(text, ToScreenX(ax), ToScreenY(ay) + 4);
            ClearSelection();
            hoverItem.kind = PICK_CONSTRAINT;
            hoverItem.constraintId = id;
            Invalidate();
            return;
        }
    }
    hEntity id = 0;
    if (hoverItem.kind == PICK_ENTITY)
        id = hoverItem.entityId;
    else if (hoverItem.kind == PICK_POINT && EntityOf(hoverItem.pointId) != REFERENCE_ENTITY)
        id = EntityOf(hoverItem.pointId);
    const SketchEntity* e = id ? SketchEntityById(id) : nullptr;
    if (!e)
        return;
    // Remembered before the dialog, which receives the entity's own text and font buffers and can
    // change them in place.
    if (e->kind == ENTITY_GEOMETRY || e->kind == ENTITY_TEXT)
        UndoRemember();
    if (e->kind == ENTITY_TEXT) {
        SketchEntity* t = SketchEntityById(id);
        if (ChooseTextAndFont(t->text, t->fontFile, &t->textSpacing)) {
            SK->changedSinceSolve = 1;
            SketchRebuildParams();
        }
    }
    const double x = hoverItem.x, y = hoverItem.y;
    // Rebuilt as an entity pick, so that a double click on a point acts on the entity that owns
    // it. The selection calls below work from this item.
    hoverItem = SelectionItem();
    hoverItem.kind = PICK_ENTITY;
    hoverItem.entityId = id;
    hoverItem.x = x;
    hoverItem.y = y;
    if (e->kind == ENTITY_SEGMENT || e->kind == ENTITY_ARC) {
        // The start of the chain must itself be selected. The toggle is guarded because on an
        // entity already selected it would take it out.
        if (!FindSelectedEntity(id))
            ToggleHoverInSelection();
        SelectChain(id);
    }
    if (mode == MODE_DYNAMIC_EDIT)
        SketchEditFrame().Fit();
    Invalidate();
    (void)px;
    (void)py;
}

// Without a text box the key with code 9 (Tab) switches the solving mode; with one, code 13
// (Enter) applies the typed value to what hoverItem names. Other keys are ignored.
void ToolKey(int key)
{
    if (!SK)
        return;
    if (!IsTextEntryBoxShown()) {
        if (key == 9) {
            // A suspended solver counts as not manual, so the first Tab makes it manual.
            solveMode = solveMode == SOLVE_MANUAL ? SOLVE_AUTO : SOLVE_MANUAL;
            RefreshStatus();
        }
        return;
    }
    if (key != 13)
        return;
    char text[16] = {};
    GetTextEntryText(text);
    // The entry is evaluated as a formula, so the user may type an expression and not just a
    // number.
    CFormulaValue formula;
    formula = text;
    const double value = formula.GetValue();
    bool applied = false;
    if (hoverItem.kind == PICK_CONSTRAINT) {
        UndoRememberOnce();
        if (SketchConstraint* c = SketchFindConstraint(hoverItem.constraintId)) {
            if (ConstraintHasValue(*c)) {
                char number[64];
                // The result goes back through text because SetDimensionFromText takes a string;
                // the C locale fixes the decimal point whatever the user's settings.
                FormatC(value, number, sizeof number);
                SetDimensionFromText(c, number);
                UndoRemember();
                applied = true;
            }
        }
        ClearSelection();
    } else if (hoverItem.kind == PICK_EDIT_FIELD) {
        // The handle under the position where the typing began, then the value (a zero
        // changes nothing).
        DynamicEditBox& box = SketchEditFrame();
        box.MouseDown(static_cast<int>(hoverItem.x), static_cast<int>(hoverItem.y));
        if (std::fabs(value) >= 0.0005) {
            box.ApplyValue(value);
            applied = true;
        }
    } else {
        ClearSelection();
    }
    HideTextEntryBox();
    // A typed value takes a suspended solver back to automatic; otherwise SolveIfAuto would do
    // nothing and the change would not show.
    if (solveMode == SOLVE_SUSPENDED) {
        solveMode = SOLVE_AUTO;
        RefreshStatus();
    }
    SolveIfAuto();
    Invalidate();
    // Committed after the solve, so that one undo takes back both the typed value and the geometry
    // that moved because of it.
    if (applied)
        UndoCommit();
}

// Fills the table of function pointers through which the view calls these handlers.
void InstallSketchTools()
{
    sketchTools.buttonDown = &ToolButtonDown;
    sketchTools.buttonUp = &ToolButtonUp;
    sketchTools.doubleClick = &ToolDoubleClick;
    sketchTools.rightButton = &ToolRightButton;
    sketchTools.mouseMove = &ToolMouseMove;
    sketchTools.key = &ToolKey;
    sketchTools.dropTool = &DropTool;
}
