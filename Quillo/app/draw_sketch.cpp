/*
 * Paints the sketch in three passes over the same lists: pass 0 in normal colours, pass 1 again
 * for what the mouse hovers over and pass 2 again for the selection, so highlights land on top.
 * DrawSketch first settles a pending solve, then stores the active layer and rebuilds the curves;
 * the pass functions read that layer and those edges, so both steps must come before them. In the
 * two highlight passes the colour is the one the caller set, while in pass 0 a function may choose
 * its own by layer and owner.
 */
#include "Quillo/app/draw_sketch.h"

#include "Quillo/app/DynamicEditBox.h"
#include "Quillo/app/tools.h"

#include "Quillo/app/QuilloView.h"
#include "Quillo/app/SketchDC.h"
#include "Quillo/app/draw_constraint.h"
#include "Quillo/app/selection.h"
#include "Quillo/curve.h"
#include "Quillo/sketch.h"
#include "Quillo/solve.h"
#include "Quillo/util.h"
#include "Quillo/view.h"

#include <cmath>

namespace {

// Written by DrawSketch before its passes. A pass function called on its own works with the value
// left by the last paint, or 0 before the first.
uint32_t g_activeLayer = 0;

// Each highlight pass has a single colour index for all kinds of item; normal counts only in pass
// 0.
int PassColour(int pass, int normal)
{
    return pass == 1 ? 0x10 : pass == 2 ? 0x11 : normal;
}

// The layer of a point or line of an entity (the datum's are always shown).
uint32_t LayerOf(hEntity e)
{
    if (e == REFERENCE_ENTITY)
        return 0;
    const SketchEntity* en = SketchEntityById(e);
    // An id without an entity falls back to layer 0, which counts as shown unless the sketch has a
    // hidden layer with that id.
    return en ? en->layer : 0;
}

bool ShownLayer(hEntity e)
{
    return e == REFERENCE_ENTITY || IsLayerShown(LayerOf(e));
}

// A free-standing point entity gets a cross; a point that belongs to another entity, such as the
// end of a segment, gets a small filled box. The colour is the caller's.
void Mark(hPoint p)
{
    double x, y;
    SketchGetPoint(p, &x, &y);
    const int sx = ToScreenX(x), sy = ToScreenY(y);
    const SketchEntity* e = SketchEntityById(EntityOf(p));
    if (e && e->kind == ENTITY_POINT) {
        DrawMoveTo(sx + 5, sy + 5);
        DrawLineTo(sx - 5, sy - 5);
        DrawMoveTo(sx - 5, sy + 5);
        DrawLineTo(sx + 5, sy - 5);
    } else
        DrawFillRect(sx - 2, sy - 3, sx + 3, sy + 2);
}

void Edge(const SketchEdge& e)
{
    DrawMoveTo(ToScreenX(e.x0), ToScreenY(e.y0));
    DrawLineTo(ToScreenX(e.x1), ToScreenY(e.y1));
}

const SketchCurve* CurveOfEntity(hEntity e)
{
    for (int i = 0; i < SK->curveCount; ++i)
        if (SK->curves[i].entity == e)
            return &SK->curves[i];
    return nullptr;
}

}  // namespace

void DrawConstructionLines(int pass, bool activeOnly)
{
    for (int i = 0; i < SK->lineIdCount; ++i) {
        const hLine l = SK->lineIds[i];
        const hEntity owner = EntityOf(l);
        // In the highlight passes the lists are still walked in full, and whatever is not hovered
        // or selected is skipped here.
        if (pass == 1 && !(hoverItem.kind == PICK_LINE && hoverItem.lineId == l))
            continue;
        if (pass == 2 && !IsLineSelected(l))
            continue;
        if (!ShownLayer(owner))
            continue;
        // The datum counts as active whatever the layer, so activeOnly never drops it.
        const bool active = owner == REFERENCE_ENTITY || LayerOf(owner) == g_activeLayer;
        if (activeOnly && !active)
            continue;
        double x1, y1, x2, y2;
        // A construction line has no ends of its own, so its stretch across the view supplies the
        // two points to draw.
        ClipLineToView(l, &x1, &y1, &x2, &y2);
        // The colour is set only in the normal pass; setting it in the others would wipe out the
        // highlight colour chosen by DrawSketch.
        if (pass == 0)
            SetDrawColor(owner == REFERENCE_ENTITY ? 0x13 : active ? 0x12 : 0x16);
        SetDrawStyle(1);
        DrawMoveTo(ToScreenX(x1), ToScreenY(y1));
        DrawLineTo(ToScreenX(x2), ToScreenY(y2));
        SetDrawStyle(0);
    }
}

void DrawConstraintsPass(int pass, bool)
{
    for (int i = 0; i < SK->constraintCount; ++i) {
        const SketchConstraint& c = SK->constraints[i];
        // Constraints of other layers are not drawn at all, not even greyed, which is why the
        // activeOnly argument goes unused.
        if (c.layer != g_activeLayer)
            continue;
        if (pass == 1 && !(hoverItem.kind == PICK_CONSTRAINT && hoverItem.constraintId == c.id))
            continue;
        if (pass == 2 && !IsConstraintSelected(c.id))
            continue;
        DrawConstraint(1, c, nullptr, nullptr);
    }
}

void DrawEntityEdges(int pass, bool activeOnly)
{
    if (pass == 0) {
        for (int i = 0; i < SK->edgeCount; ++i) {
            const SketchEdge& e = SK->edges[i];
            if (!IsLayerShown(e.layer))
                continue;
            if (e.layer == g_activeLayer) {
                SetDrawColor(e.construction ? 0x15 : 0);
                SetDrawStyle(e.construction ? 1 : 0);
            } else {
                if (activeOnly)
                    continue;
                SetDrawColor(0x16);
            }
            Edge(e);
        }
        SetDrawStyle(0);
        return;
    }
    // Every edge of the hovered entity is redrawn, since a curve is held as many short edges that
    // share its id.
    if (pass == 1) {
        if (hoverItem.kind != PICK_ENTITY)
            return;
        for (int i = 0; i < SK->edgeCount; ++i)
            if (SK->edges[i].entity == hoverItem.entityId)
                Edge(SK->edges[i]);
        return;
    }
    for (const SelectionItem& it : selection) {
        if (it.kind != PICK_ENTITY || it.entityId == REFERENCE_ENTITY)
            continue;
        const SketchCurve* c = CurveOfEntity(it.entityId);
        if (!c)
            continue;
        if (!it.isPiece) {
            // The second bound keeps the walk inside the edge list should the curve's range reach
            // past it.
            for (int k = c->firstEdge; k < c->endEdge && k < SK->edgeCount; ++k)
                Edge(SK->edges[k]);
            continue;
        }
        const SketchEntity* en = SketchEntityById(it.entityId);
        double t0 = it.tLow, t1 = it.tHigh;
        // A circle's piece is stored in the opposite sense to the one the sampler takes, so both
        // bounds are mirrored about the middle and swapped: 0.2 to 0.5 becomes 0.5 to 0.8, still
        // in rising order.
        if (en && en->kind == ENTITY_CIRCLE) {
            t0 = std::fabs(it.tHigh - 1);
            t1 = std::fabs(it.tLow - 1);
        }
        // The sampler fills these fixed arrays, so its point count must stay within 210.
        double xs[210], ys[210];
        const int n = SketchSampleCurve(*c, t0, t1, xs, ys);
        for (int k = 0; k < n; ++k) {
            if (k == 0)
                DrawMoveTo(ToScreenX(xs[k]), ToScreenY(ys[k]));
            else
                DrawLineTo(ToScreenX(xs[k]), ToScreenY(ys[k]));
        }
    }
}

void DrawPointMarks(int pass, bool activeOnly)
{
    for (int i = 0; i < SK->pointIdCount; ++i) {
        const hPoint p = SK->pointIds[i];
        const hEntity owner = EntityOf(p);
        // Hovering over an entity also lights up its points; IsPointSelected does the same for a
        // selected entity.
        if (pass == 1 && !((hoverItem.kind == PICK_POINT && hoverItem.pointId == p) ||
                           (hoverItem.kind == PICK_ENTITY && hoverItem.entityId == owner)))
            continue;
        if (pass == 2 && !IsPointSelected(p))
            continue;
        if (!ShownLayer(owner))
            continue;
        const bool active = owner == REFERENCE_ENTITY || LayerOf(owner) == g_activeLayer;
        if (activeOnly && !active)
            continue;
        if (pass == 0)
            SetDrawColor(owner == REFERENCE_ENTITY ? 0x13 : active ? 0x12 : 0x16);
        Mark(p);
    }
}

void DrawFreePoints(int pass, bool)
{
    if (pass != 0)
        return;
    SetDrawColor(0x19);
    for (int i = 0; i < SK->paramCount; ++i) {
        const SketchParam& prm = SK->params[i];
        if (prm.assumed != ASSUMED_MARK)
            continue;
        // Only ids with both of these bits set are dropped; an id with just one of them goes on to
        // the next tests.
        if ((prm.id & 0x30000000u) == 0x30000000u)
            continue;
        const hEntity owner = EntityOf(prm.id);
        const SketchEntity* e = SketchEntityById(owner);
        if (e && e->kind == ENTITY_LINE)
            continue;
        if (owner == REFERENCE_ENTITY && (prm.id & 0xc0000000u))
            continue;
        // Clearing the top four bits turns a parameter id into the key of its point. The lookup of
        // the x parameter below then drops keys that name no point.
        const hPoint p = prm.id & 0x0fffffffu;
        if (!ShownLayer(owner))
            continue;
        if (!SketchFindParam(PointX(p)))
            continue;
        Mark(p);
    }
}

void DrawSketch(CQuilloView* view)
{
    if (!SK)
        return;
    // The flag is cleared in every solve mode; outside SOLVE_AUTO the pending request leads only
    // to a repaint. MirrorSelection relies on this to get its result solved.
    if (solvePending) {
        if (solveMode == SOLVE_AUTO)
            SketchSolve();
        InvalidateSketchView();
        solvePending = 0;
    }
    g_activeLayer = GetActiveLayer();
    // Comes after the solve, so that the edges follow the solved positions.
    SketchBuildCurves(-1.0);
    const bool constructions = AreConstructionsShown() != 0;
    const bool constraints = AreConstraintsShown() != 0;
    for (int pass = 0; pass < 3; ++pass) {
        SetDrawStyle(0);
        if (constructions) {
            SetDrawColor(PassColour(pass, 0x12));
            DrawConstructionLines(pass);
        }
        if (constraints) {
            SetDrawColor(PassColour(pass, 0x14));
            DrawConstraintsPass(pass);
        }
        // Edges come after the construction lines and constraints, and point marks after the
        // edges, so within a pass the marks stay visible where they overlap.
        SetDrawColor(PassColour(pass, 0));
        DrawEntityEdges(pass);
        if (constructions) {
            SetDrawColor(PassColour(pass, 0x12));
            DrawPointMarks(pass);
        }
        DrawFreePoints(pass);
    }
    if (view && view->guideShown == 1) {
        SetDrawStyle(2);
        DrawMoveTo(ToScreenX(view->guideLine[0]), ToScreenY(view->guideLine[1]));
        DrawLineTo(ToScreenX(view->guideLine[2]), ToScreenY(view->guideLine[3]));
        SetDrawStyle(0);
    }
    // The dynamic edit box round the selection while "Edition Dynamique" runs.
    if (mode == MODE_DYNAMIC_EDIT)
        DynamicEditFrameDraw();
}
