/*
 * Finds the item under the mouse, moves it in and out of the shared selection list, and runs the
 * commands that edit the sketch from that list. PickAt fills hoverItem; ToggleHoverInSelection or
 * PickPieceAt then adds it to the selection or takes it out, so PickAt has to run first. The
 * editing commands open an undo step with UndoRememberOnce, note changes with UndoRemember and
 * close the step with UndoCommit. Pieces of a curve are held as parameter ranges from 0 to 1,
 * worked out on geometry elements whose coordinates are the model's times 0.001.
 */
#include "Quillo/app/selection.h"

#include "Quillo/app/QuilloView.h"
#include "Quillo/app/SketchDC.h"
#include "Quillo/app/draw_constraint.h"
#include "Quillo/app/status_texts.h"
#include "Quillo/constraint.h"
#include "Quillo/sketch.h"
#include "Quillo/solve.h"
#include "Quillo/trace.h"
#include "Quillo/undoredo.h"
#include "Quillo/util.h"
#include "Quillo/utilgeom.h"
#include "Quillo/view.h"
#include "base/msgbox.h"
#include "geometry/Arc_type.h"
#include "geometry/Geometrie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {
// The model tells its selection changes: the view repaints and the texts describe it.
void SelectionChanged()
{
    InvalidateSketchView();
    DescribeSelection();
}
// The constructor of the static object below installs the hook during static initialisation, with
// no explicit call. SetSelectionChangedHook must therefore work that early, when static objects of
// other units may not exist yet.
struct InstallSelectionHook {
    InstallSelectionHook() { SetSelectionChangedHook(&SelectionChanged); }
} g_installSelectionHook;
}  // namespace

// Strict identity: two pieces of one entity are the same only when both bounds match exactly. Two
// empty items are not equal, because PICK_NONE falls to the default. Equal below is the looser
// test used for clicks.
bool SameItem(const SelectionItem& a, const SelectionItem& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case PICK_POINT: return a.pointId == b.pointId;
    case PICK_ENTITY:
        return a.entityId == b.entityId && a.isPiece == b.isPiece && (!a.isPiece || (a.tLow == b.tLow && a.tHigh == b.tHigh));
    case PICK_LINE: return a.lineId == b.lineId;
    case PICK_CONSTRAINT: return a.constraintId == b.constraintId;
    default: return false;
    }
}

// A point also counts as selected when its entity is, even if only a piece of that entity was
// picked.
bool IsPointSelected(uint32_t pointId)
{
    return std::any_of(selection.begin(), selection.end(), [&](const SelectionItem& s) {
        return (s.kind == PICK_POINT && s.pointId == pointId) ||
               (s.kind == PICK_ENTITY && s.entityId == EntityOf(pointId));
    });
}

bool IsLayerShown(uint32_t layer)
{
    if (!SK)
        return true;
    for (int i = 0; i < SK->layerCount; ++i)
        if (SK->layers[i].id == layer)
            return SK->layers[i].shown != 0;
    // A layer id missing from the list counts as shown, so geometry on an unlisted layer stays
    // visible and pickable.
    return true;
}

void EnsureActiveLayer()
{
    if (!SK)
        return;
    // An empty layer list gets one visible layer with id 1, named "Layer00000001" by the
    // eight-digit format.
    if (SK->layerCount == 0) {
        SketchLayer& l = SK->layers[0];
        std::memset(&l, 0, sizeof l);
        l.id = 1;
        std::snprintf(l.name, sizeof l.name, "Layer%08x", 1u);
        l.shown = 1;
        SK->layerCount = 1;
    }
    SetActiveLayer(GetActiveLayer());
}

const char* const kToggleConstructionRefused =
    "Mauvaise selection: Vous pouvez alterner le mode construction/traits forts d'un nombre quelconque d'entit\xe9s "
    "(Segments, cercles, arcs, etc.).";
const char* const kMirrorNeedsAxis = "Ajoutez un axe de symmetrie \xe0 votre selection";

namespace {

constexpr double kToMm = 0.001;
constexpr double kToModel = 1000.0;

std::unique_ptr<CGeometrie> ElementOf(hEntity id)
{
    // Starts as null so that a failed conversion gives an empty pointer, which callers test for.
    // The returned element belongs to the caller and is freed with the unique_ptr.
    CGeometrie* g = nullptr;
    SketchEntityToElem(id, &g);
    return std::unique_ptr<CGeometrie>(g);
}

// The curve parameter of the model point's projection on the entity's element; -1 without one.
double CurveParameter(const CGeometrie& g, double x, double y)
{
    // Scales to the element's units first: a model x of 2500 becomes 2.5. The casts are there
    // because the two geometry methods are not const.
    const CVector p(x * kToMm, y * kToMm, 0.0);
    CVector q;
    const_cast<CGeometrie&>(g).NearestPoint(&p, &q);
    return const_cast<CGeometrie&>(g).GetParameter(&q);
}

// The kinds with a bounded curve that can be cut into pieces; points and construction lines are
// left out.
bool IsCurveKind(int kind)
{
    return kind == ENTITY_SEGMENT || kind == ENTITY_CIRCLE || kind == ENTITY_ARC || kind == ENTITY_SPLINE;
}

// The order of arguments matters: s is the selected item and h the hovered one. A whole entity
// matches a hover anywhere on it, while a piece matches only if the click projects into its range:
// a piece from 0.25 to 0.6 matches a click at 0.4 but not at 0.7.
bool Equal(const SelectionItem& s, const SelectionItem& h)
{
    if (s.kind != h.kind)
        return false;
    switch (s.kind) {
    case PICK_POINT: return s.pointId == h.pointId;
    case PICK_LINE: return s.lineId == h.lineId;
    case PICK_CONSTRAINT: return s.constraintId == h.constraintId;
    case PICK_ENTITY: {
        if (s.entityId != h.entityId)
            return false;
        if (!s.isPiece)
            return true;
        std::unique_ptr<CGeometrie> g = ElementOf(s.entityId);
        if (!g)
            return false;
        const double u = CurveParameter(*g, h.x, h.y);
        return s.tLow <= u && u <= s.tHigh;
    }
    default: return false;
    }
}

// The end of SEL_DELETE and SEL_TRIM_TO_INTERSECTION.
void FinishEdit()
{
    // Cleared first, because its items may name entities that the edit has just deleted.
    ClearSelection();
    MarkUnsolved();
    // An edit ends a suspended solve: the mode goes back to automatic and the solve below runs at
    // once. It runs before UndoCommit, so the step closes on solved geometry.
    if (solveMode == SOLVE_SUSPENDED) {
        solveMode = SOLVE_AUTO;
        UpdateStatusBar();
    }
    if (solveMode == SOLVE_AUTO)
        SketchSolve();
    InvalidateSketchView();
    UndoCommit();
    InvalidateSketchView();
}

// The parts of the entity's curve outside its selected pieces become new entities; the entity
// goes.
void DeletePieces(hEntity id, std::vector<std::pair<double, double>> pieces)
{
    std::unique_ptr<CGeometrie> g = ElementOf(id);
    if (g) {
        // Needs at least one piece, since front and back are read without a test; DeleteSelection
        // passes at least the one it started from. Pieces 0.2 to 0.4 and 0.6 to 0.8 leave 0 to
        // 0.2, 0.4 to 0.6 and 0.8 to 1.
        std::sort(pieces.begin(), pieces.end());
        std::vector<std::pair<double, double>> rest;
        if (pieces.front().first > 0)
            rest.emplace_back(0.0, pieces.front().first);
        // Pieces that touch or overlap leave no part between them, so no entity of zero length is
        // made.
        for (size_t i = 0; i + 1 < pieces.size(); ++i)
            if (pieces[i].second < pieces[i + 1].first)
                rest.emplace_back(pieces[i].second, pieces[i + 1].first);
        if (pieces.back().second < 1)
            rest.emplace_back(pieces.back().second, 1.0);
        for (const auto& [a, b] : rest) {
            // Each part is a copy of the whole curve with new ends. The ends are computed on g,
            // which stays unchanged, so the parameters keep their meaning for every part.
            std::unique_ptr<CGeometrie> part(g->Duplicate());
            CVector pa, pb;
            g->GetPointAt(a, &pa);
            g->GetPointAt(b, &pb);
            // Moving the ends is not enough for an arc: it is rebuilt about its old centre, and
            // the sign of its radius is handed on as the direction so that it keeps turning the
            // same way.
            if (auto* arc = dynamic_cast<CArc_type*>(part.get())) {
                double cx, cy, cz;
                arc->GetCenter(cx, cy, cz);
                arc->SetByCentre(pa, pb, arc->GetRadius() < 0 ? -1 : 1, CVector(cx, cy, 0.0));
            } else {
                part->SetStartPoint(pa.x, pa.y, pa.z);
                part->SetEndPoint(pb.x, pb.y, pb.z);
            }
            hEntity made = 0;
            ElemToSketchEntity(part.get(), &made);
        }
    }
    // Also reached when no element could be made; the entity is then removed whole, with nothing
    // in its place.
    SketchDeleteEntity(id);
    UndoRemember();
}

void DeleteSelection()
{
    // Deletion works only while no tool is running.
    if (mode != TOOL_IDLE)
        return;
    UndoRememberOnce();
    // Entities in descending id, pieces of one entity in ascending tLow; other items stay.
    std::vector<size_t> slots;
    // The sorted entities go back into the slots that entities held, so other items keep their
    // index: entity 3, a constraint, entity 7 becomes entity 7, the constraint, entity 3.
    std::vector<SelectionItem> ents;
    for (size_t i = 0; i < selection.size(); ++i)
        if (selection[i].kind == PICK_ENTITY) {
            slots.push_back(i);
            ents.push_back(selection[i]);
        }
    std::stable_sort(ents.begin(), ents.end(), [](const SelectionItem& a, const SelectionItem& b) {
        if (a.entityId != b.entityId)
            return a.entityId > b.entityId;
        return a.tLow < b.tLow;
    });
    for (size_t k = 0; k < slots.size(); ++k)
        selection[slots[k]] = ents[k];
    // The loop walks a copy, so changes to the selection during the deletions cannot upset its
    // indexes.
    const std::vector<SelectionItem> items = selection;
    for (size_t i = 0; i < items.size(); ++i) {
        const SelectionItem& s = items[i];
        switch (s.kind) {
        case PICK_CONSTRAINT:
            // Looked up again because an earlier deletion in this loop may already have taken the
            // constraint away; the entity cases test for the same reason.
            if (SketchFindConstraint(s.constraintId)) {
                SketchDeleteConstraint(s.constraintId);
                UndoRemember();
            }
            break;
        case PICK_POINT: {
            const hEntity e = EntityOf(s.pointId);
            const SketchEntity* en = SketchEntityById(e);
            // Only a free-standing point can be deleted this way; picking the end of a segment
            // does not delete the segment.
            if (e != REFERENCE_ENTITY && en && en->kind == ENTITY_POINT) {
                SketchDeleteEntity(e);
                UndoRemember();   // every deletion is a change of the step
            }
            break;
        }
        case PICK_LINE: {
            const hEntity e = EntityOf(s.lineId);
            if (e != REFERENCE_ENTITY && SketchEntityById(e)) {
                SketchDeleteEntity(e);
                UndoRemember();
            }
            break;
        }
        case PICK_ENTITY: {
            if (s.entityId == REFERENCE_ENTITY || !SketchEntityById(s.entityId))
                break;
            if (!s.isPiece) {
                SketchDeleteEntity(s.entityId);
                UndoRemember();
                break;
            }
            // Consecutive pieces of the entity are gathered for a single call, because
            // DeletePieces removes the entity and a second call would no longer find it.
            std::vector<std::pair<double, double>> pieces;
            size_t j = i;
            while (j < items.size() && items[j].kind == PICK_ENTITY && items[j].entityId == s.entityId) {
                if (items[j].isPiece)
                    pieces.emplace_back(items[j].tLow, items[j].tHigh);
                ++j;
            }
            DeletePieces(s.entityId, pieces);
            // Steps to the last item taken, so that the loop's own increment lands on the first
            // one not yet handled.
            i = j - 1;
            break;
        }
        default:
            break;
        }
    }
    FinishEdit();
}

void TrimToIntersection()
{
    // Takes the first two entities in selection order and ignores the datum and other kinds. With
    // fewer than two it returns before any undo step is opened.
    const SelectionItem* found[2] = {nullptr, nullptr};
    int n = 0;
    for (const SelectionItem& s : selection) {
        if (s.kind != PICK_ENTITY || s.entityId == REFERENCE_ENTITY)
            continue;
        found[n++] = &s;
        if (n == 2)
            break;
    }
    if (n != 2)
        return;
    // Copied because the pointers lead into the selection, which FinishEdit clears. The x and y
    // passed on are the places where each entity was picked.
    const SelectionItem a = *found[0], b = *found[1];
    UndoRememberOnce();
    UndoRemember();
    SketchJoinAtIntersection(a.entityId, b.entityId, a.x, a.y, b.x, b.y);
    FinishEdit();
}

void ComplementArcs()
{
    UndoRememberOnce();
    for (const SelectionItem& s : std::vector<SelectionItem>(selection)) {
        if (s.kind != PICK_ENTITY)
            continue;
        const SketchEntity* e = SketchEntityById(s.entityId);
        if (!e || e->kind != ENTITY_ARC)
            continue;
        // Swapping the two end points makes the arc run the other way round between the same
        // places, so a quarter circle becomes the remaining three quarters. Its other points are
        // left alone.
        const hPoint p0 = PointKey(e->id, 0), p1 = PointKey(e->id, 1);
        double x0, y0, x1, y1;
        SketchGetPoint(p0, &x0, &y0);
        SketchGetPoint(p1, &x1, &y1);
        SketchSetPoint(p0, x1, y1);
        SketchSetPoint(p1, x0, y0);
        for (int i = 0; i < SK->constraintCount; ++i) {
            SketchConstraint& c = SK->constraints[i];
            // Constraints change over to the other point key, so each stays attached to the same
            // place in the drawing. The else matters: with two plain tests, a key just changed
            // from p0 to p1 would be changed straight back.
            for (hPoint* q : {&c.pointA, &c.pointB}) {
                if (*q == p0)
                    *q = p1;
                else if (*q == p1)
                    *q = p0;
            }
        }
        // Only flags the change; unlike FinishEdit, this command starts no solve and keeps the
        // selection.
        SK->changedSinceSolve = 1;
        UndoRemember();
    }
    UndoCommit();
    InvalidateSketchView();
}

}  // namespace

// Returns 1 only when the hovered item was added, in which case it is the last element of the
// selection; PickPieceAt depends on that. Returns 0 when a match was removed or nothing is
// hovered.
int ToggleHoverInSelection()
{
    if (hoverItem.kind == PICK_NONE)
        return 0;
    for (auto it = selection.begin(); it != selection.end(); ++it)
        if (Equal(*it, hoverItem)) {
            // Erasing invalidates the iterator, so the function returns from here without going on
            // with the loop.
            selection.erase(it);
            InvalidateSketchView();
            DescribeSelection();
            return 0;
        }
    selection.push_back(hoverItem);
    InvalidateSketchView();
    DescribeSelection();
    return 1;
}

// Kinds are tried in a fixed order: points, constraints, entities, construction lines, then
// circles and arcs. A later kind is tried only if nothing was found before, so a point within
// reach wins even over a nearer edge.
void PickAt(int px, int py, int flags)
{
    if (!SK)
        return;
    // What is not displayed cannot be picked, whatever the caller asked for.
    if (!AreConstructionsShown())
        flags &= ~(PICK_POINTS | PICK_LINES);
    if (!AreConstraintsShown())
        flags &= ~PICK_CONSTRAINTS;
    const SelectionItem old = hoverItem;
    hoverItem = SelectionItem();
    hoverItem.tHigh = 0;
    // The reach is 5 screen units turned into model length, so it feels the same at any zoom.
    const double x = ToModelX(px), y = ToModelY(py), t = ToModelLength(5);
    hEntity movingOwner = 0;
    hPoint moving = 0;
    // While a point is being placed it follows the mouse and would be hit itself, so it is left
    // out of the point search, and its entity out of the edge search.
    if (mode >= 0x10 && mode <= 0x1f && placement.movingPoint) {
        moving = placement.movingPoint;
        movingOwner = EntityOf(moving);
    }
    const hLayer active = GetActiveLayer();
    bool found = false;
    if (flags & PICK_POINTS) {
        hPoint best = 0;
        double bestD = 0;
        bool bestActive = false;
        for (int i = 0; i < SK->pointIdCount; ++i) {
            const hPoint p = SK->pointIds[i];
            // The list follows the entities at the next rebuild: a point of an entity deleted
            // since then is passed over.
            if (p == moving || !SketchFindParam(PointX(p)) || !SketchFindParam(PointY(p)))
                continue;
            const hLayer layer = GetLayerOfPoint(p);
            if (!IsLayerShown(layer))
                continue;
            double qx, qy;
            SketchGetPoint(p, &qx, &qy);
            const double d = std::hypot(qx - x, qy - y);
            // Written as a negated test so that a distance that is not a number is rejected too.
            if (!(d < t))
                continue;
            const bool isActive = layer == active;
            if (!best) {
                best = p;
                bestD = d;
                bestActive = isActive;
                continue;
            }
            // The datum's origin gives way to a point not more than 10 units farther; a point
            // of another layer never replaces one of the active layer, and a point of the
            // active layer always replaces one of another layer; else the nearer wins only
            // when it is more than 10 units nearer.
            const bool datum = best == PointKey(REFERENCE_ENTITY, 0);
            bool replace;
            // With the datum at distance 3, a point at 12 takes over (12 < 13) but one at 14 does
            // not. Between two points of the same layer, one at 22 does not displace one at 30 (22
            // is not below 20), but one at 19 does. The margin makes the earlier point in the list
            // win near ties.
            if (datum)
                replace = d < bestD + 10.0;
            else if (bestActive != isActive)
                replace = isActive;
            else
                replace = d < bestD - 10.0;
            if (replace) {
                best = p;
                bestD = d;
                bestActive = isActive;
            }
        }
        if (best) {
            hoverItem.kind = PICK_POINT;
            hoverItem.pointId = best;
            found = true;
        }
    }
    if (!found && (flags & PICK_CONSTRAINTS)) {
        double bestD = t;
        for (int i = 0; i < SK->constraintCount; ++i) {
            const SketchConstraint& c = SK->constraints[i];
            if ((c.flags & CONSTRAINT_HIDDEN) || c.layer != active || !IsLayerShown(c.layer))
                continue;
            // Passed as copies because DrawConstraint takes pointers, and x and y are still needed
            // afterwards. Its 1e40 answer for a failure can never be below bestD, so it needs no
            // test of its own.
            double hx = x, hy = y;
            const double d = DrawConstraint(0, c, &hx, &hy);
            if (d < bestD) {
                bestD = d;
                hoverItem.kind = PICK_CONSTRAINT;
                hoverItem.constraintId = c.id;
                found = true;
            }
        }
    }
    // Shared by the entity search and by the circle search, which looks only at edges of circles
    // and arcs. Of equally near edges the first in the list wins, because the comparison is
    // strict.
    auto pickEdges = [&](bool roundOnly) {
        double bestD = t;
        for (int i = 0; i < SK->edgeCount; ++i) {
            const SketchEdge& e = SK->edges[i];
            if (!IsLayerShown(e.layer) || (movingOwner && e.entity == movingOwner))
                continue;
            if (roundOnly) {
                const SketchEntity* en = SketchEntityById(e.entity);
                if (!en || (en->kind != ENTITY_CIRCLE && en->kind != ENTITY_ARC))
                    continue;
            }
            // A cheap box test before the exact distance. With t = 2, an edge from x 10 to 20 is
            // examined for a mouse x from 2 to 28; the margin is wider than the reach, so no hit
            // is lost.
            const double g = 4 * t;
            if (x < std::min(e.x0, e.x1) - g || x > std::max(e.x0, e.x1) + g || y < std::min(e.y0, e.y1) - g ||
                y > std::max(e.y0, e.y1) + g)
                continue;
            const double d = PointLineDistance(x, y, e.x0, e.y0, e.x1 - e.x0, e.y1 - e.y0, true);
            if (d < bestD) {
                bestD = d;
                hoverItem.kind = PICK_ENTITY;
                hoverItem.entityId = e.entity;
                found = true;
            }
        }
    };
    if (!found && (flags & PICK_ENTITIES))
        pickEdges(false);
    if (!found && (flags & PICK_LINES)) {
        double bestD = t;
        for (int i = 0; i < SK->lineIdCount; ++i) {
            const hLine l = SK->lineIds[i];
            // The same case as for points: the id list may still hold lines whose parameters have
            // gone since the last rebuild.
            if (!SketchFindParam(LineAngle(l)) || !SketchFindParam(LineDistance(l)))
                continue;
            if (!IsLayerShown(GetLayerOfEntity(EntityOf(l))))
                continue;
            double lx, ly, dx, dy;
            LineFromDatum(l, &lx, &ly, &dx, &dy);
            const double d = PointLineDistance(x, y, lx, ly, dx, dy, false);
            if (d < bestD) {
                bestD = d;
                hoverItem.kind = PICK_LINE;
                hoverItem.lineId = l;
                found = true;
            }
        }
    }
    if (!found && (flags & PICK_CIRCLES))
        pickEdges(true);
    if (hoverItem.kind != PICK_NONE) {
        // Stores the mouse position itself, not the nearest place on the item; CurveParameter
        // projects it onto the curve when a piece is needed.
        hoverItem.x = x;
        hoverItem.y = y;
        hoverItem.tHigh = hoverItem.kind == PICK_ENTITY ? 1.0 : 0.0;
    }
    // Repaints only when a different item is hovered, so moving along the same one costs nothing.
    if (hoverItem.kind != old.kind || hoverItem.pointId != old.pointId || hoverItem.entityId != old.entityId ||
        hoverItem.lineId != old.lineId || hoverItem.constraintId != old.constraintId)
        InvalidateSketchView();
}

// Ignores its arguments and works from hoverItem, as left by PickAt.
void PickPieceAt(int, int)
{
    if (hoverItem.kind == PICK_POINT) {
        const hEntity e = EntityOf(hoverItem.pointId);
        const SketchEntity* en = SketchEntityById(e);
        // A click on an end or centre stands for its entity, so the hover is rewritten as an
        // entity that keeps the click position. The datum and free-standing points stay as they
        // are.
        if (e != REFERENCE_ENTITY && en && en->kind != ENTITY_POINT) {
            const double x = hoverItem.x, y = hoverItem.y;
            hoverItem = SelectionItem();
            hoverItem.kind = PICK_ENTITY;
            hoverItem.entityId = e;
            hoverItem.x = x;
            hoverItem.y = y;
        }
    }
    // A click inside a selected piece removes it; elsewhere on the entity it adds the piece
    // around the click.
    if (hoverItem.kind == PICK_ENTITY) {
        for (const SelectionItem& s : selection)
            if (s.kind == PICK_ENTITY && s.isPiece && Equal(s, hoverItem)) {
                ToggleHoverInSelection();
                return;
            }
    }
    if (!ToggleHoverInSelection() || hoverItem.kind != PICK_ENTITY)
        return;
    // Toggle returned 1, so the last element is the item just added. The reference holds because
    // nothing below adds to or removes from the selection.
    SelectionItem& item = selection.back();
    // Starts from the whole curve and is narrowed by crossings. If none is found, or the curve
    // cannot be cut, the item remains a whole entity.
    item.tLow = 0.0;
    item.tHigh = 1.0;
    const SketchEntity* en = SketchEntityById(item.entityId);
    std::unique_ptr<CGeometrie> g = ElementOf(item.entityId);
    if (!en || !g || !IsCurveKind(en->kind))
        return;
    const double c = CurveParameter(*g, item.x, item.y);
    for (int i = 0; i < SK->edgeCount; ++i) {
        const SketchEdge& a = SK->edges[i];
        if (a.entity != item.entityId)
            continue;
        for (int j = 0; j < SK->edgeCount; ++j) {
            const SketchEdge& b = SK->edges[j];
            // Edges of the same entity are skipped, so a curve that crosses itself is not cut
            // there.
            if (b.entity == item.entityId)
                continue;
            const SketchEntity* other = SketchEntityById(b.entity);
            if (!other || !IsCurveKind(other->kind))
                continue;
            double ta, tb;
            if (!LineIntersectParams(a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, &ta, &tb))
                continue;
            // ta and tb are fractions along the two edges, and both must lie within 0 to 1. A ta
            // of 1.2 means that the lines meet beyond the end of edge a, which is no crossing.
            if (ta < 0 || ta > 1 || tb < 0 || tb > 1)
                continue;
            const double ix = a.x0 + ta * (a.x1 - a.x0), iy = a.y0 + ta * (a.y1 - a.y0);
            const double u = CurveParameter(*g, ix, iy);
            // Keeps the nearest crossing on either side of the click: with the click at 0.5 and
            // crossings at 0.2, 0.35 and 0.8, the piece becomes 0.35 to 0.8. The 1e-12 stops a
            // crossing right at the start of the curve from counting as a cut.
            if (c < u && u < item.tHigh) {
                item.tHigh = u;
                item.highBoundEntity = b.entity;
                item.isPiece = 1;
            } else if (u < c && item.tLow + 1e-12 < u) {
                item.tLow = u;
                item.lowBoundEntity = b.entity;
                item.isPiece = 1;
            }
        }
    }
    InvalidateSketchView();
}

// Extends the selection from both ends of a segment or arc along entities that join end to end.
// The starting entity is not added here, and other kinds are neither accepted as a start nor
// followed.
void SelectChain(hEntity id)
{
    const SketchEntity* start = SketchEntityById(id);
    if (!start || (start->kind != ENTITY_SEGMENT && start->kind != ENTITY_ARC))
        return;
    auto isChainKind = [](const SketchEntity& e) { return e.kind == ENTITY_SEGMENT || e.kind == ENTITY_ARC; };
    // Ends count as joined when they differ by at most 0.0005 in x and in y separately.
    auto near = [](hPoint p, double x, double y) {
        double px, py;
        SketchGetPoint(p, &px, &py);
        return std::fabs(px - x) <= 0.0005 && std::fabs(py - y) <= 0.0005;
    };
    for (int k = 0; k < 2; ++k) {
        hEntity current = id;
        int end = k;
        // The walk normally ends at the test below; the bound guarantees that it ends in any case.
        for (int guard = 0; guard < MAX_ENTITIES; ++guard) {
            double x, y;
            SketchGetPoint(PointKey(current, end), &x, &y);
            hEntity next = 0;
            int nextEnd = 0, count = 0;
            for (int i = 0; i < SK->entityCount; ++i) {
                const SketchEntity& e = SK->entities[i];
                if (e.id == current || !isChainKind(e))
                    continue;
                for (int j = 0; j < 2; ++j)
                    if (near(PointKey(e.id, j), x, y)) {
                        ++count;
                        next = e.id;
                        // The walk goes on from the far end of the neighbour. The break then
                        // counts each entity once, even if both of its ends touch the place.
                        nextEnd = 1 - j;
                        break;
                    }
            }
            // Stops at a loose end (count 0), at a fork (2 or more), where the way on is
            // ambiguous, and at an entity already selected, which also ends a walk round a closed
            // loop.
            if (count != 1 || FindSelectedEntity(next))
                break;
            SelectionItem s;
            s.kind = PICK_ENTITY;
            s.entityId = next;
            s.tHigh = 1.0;
            SelectionAppend(s);
            current = next;
            end = nextEnd;
        }
    }
    InvalidateSketchView();
}

void SelectionCommand(int code)
{
    if (!SK)
        return;
    switch (code) {
    case SEL_DELETE: DeleteSelection(); break;
    case SEL_TRIM_TO_INTERSECTION: TrimToIntersection(); break;
    case SEL_COMPLEMENT_ARCS: ComplementArcs(); break;
    case SEL_CANCEL_TOOL:
    case SEL_DYNAMIC_EDIT: ToolSelectionCommand(code); break;
    default: break;
    }
}

void ToggleConstructionOfSelection()
{
    const SelectionSummary sum;
    // A single point or construction line in the selection refuses the whole command, before any
    // undo step is opened. Constraints are not looked at.
    if (sum.entities.empty() || !sum.points.empty() || !sum.lines.empty()) {
        ErrorBox("%s", kToggleConstructionRefused);
        return;
    }
    UndoRememberOnce();
    for (hEntity id : sum.entities)
        if (SketchEntityById(id) && id != REFERENCE_ENTITY)
            SketchEntityById(id)->construction ^= 1;
    SK->changedSinceSolve = 1;
    ClearSelection();
    UndoRemember();
    UndoCommit();
    SketchRebuildParams();
    InvalidateSketchView();
}

void MirrorSelection()
{
    // The size of the selection stands for "no axis yet". The first construction line or
    // construction segment in selection order becomes the axis; further ones are mirrored like any
    // other item.
    size_t axis = selection.size();
    for (size_t i = 0; i < selection.size() && axis == selection.size(); ++i) {
        const SelectionItem& s = selection[i];
        if (s.kind == PICK_LINE)
            axis = i;
        else if (s.kind == PICK_ENTITY) {
            const SketchEntity* e = SketchEntityById(s.entityId);
            if (e && e->kind == ENTITY_SEGMENT && e->construction == 1)
                axis = i;
        }
    }
    if (axis == selection.size()) {
        MessageBox(nullptr, kMirrorNeedsAxis, "", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    const SelectionItem a = selection[axis];
    double ax, ay, dx, dy;
    if (a.kind == PICK_LINE)
        LineFromEntity(a.lineId, 0, &ax, &ay, &dx, &dy);
    else
        LineFromEntity(0, a.entityId, &ax, &ay, &dx, &dy);
    // Removed so that the axis is not mirrored onto itself; a keeps a copy of it. With nothing
    // else selected, no undo step is opened or committed.
    selection.erase(selection.begin() + static_cast<long>(axis));
    const bool snapshot = !selection.empty();
    if (snapshot)
        UndoRememberOnce();
    // The direction must have length 1, because reflect uses the dot product as a distance along
    // the axis. For an axis through (0,0) along (1,0), point (3,2) gives t = 3, foot (3,0) and
    // image (3,-2).
    PointNormalize(&dx, &dy);
    auto reflect = [&](double x, double y, double* rx, double* ry) {
        const double t = (x - ax) * dx + (y - ay) * dy;
        const double fx = ax + t * dx, fy = ay + t * dy;
        *rx = 2 * fx - x;
        *ry = 2 * fy - y;
    };
    const std::vector<SelectionItem> items = selection;
    for (const SelectionItem& s : items) {
        hEntity src = 0;
        if (s.kind == PICK_POINT)
            src = EntityOf(s.pointId);
        else if (s.kind == PICK_LINE)
            src = EntityOf(s.lineId);
        else if (s.kind == PICK_ENTITY)
            src = s.entityId;
        if (!src || src == REFERENCE_ENTITY)
            continue;
        const SketchEntity* e = SketchEntityById(src);
        if (!e)
            continue;
        // Read before the new entity is made, since that may move the storage e points into; e is
        // not used afterwards.
        const int kind = e->kind, points = e->pointCount;
        const hEntity made = SketchNewEntity(kind);
        if (!made)
            continue;
        // A circle has one value that is not part of its points, and mirroring does not alter it,
        // so it is copied as it is.
        if (kind == ENTITY_CIRCLE)
            SketchSetParam(PointKey(made, 0), SketchGetParam(PointKey(src, 0)));
        const SketchEntity* m = SketchEntityById(made);
        for (int k = 0; m && k < points && k < m->pointCount; ++k) {
            double x, y, rx, ry;
            SketchGetPoint(PointKey(src, k), &x, &y);
            reflect(x, y, &rx, &ry);
            SketchSetPoint(PointKey(made, k), rx, ry);
        }
        // A reflection reverses the sense of turning. Without this swap of the ends, the copy
        // would show the complementary arc, just as ComplementArcs produces it.
        if (kind == ENTITY_ARC) {
            double x0, y0, x1, y1;
            SketchGetPoint(PointKey(made, 0), &x0, &y0);
            SketchGetPoint(PointKey(made, 1), &x1, &y1);
            SketchSetPoint(PointKey(made, 0), x1, y1);
            SketchSetPoint(PointKey(made, 1), x0, y0);
        }
        UndoRemember();
    }
    ClearSelection();
    // The solve is left to the next DrawSketch, which finds this flag.
    solvePending = 1;
    if (snapshot)
        UndoCommit();
    InvalidateSketchView();
}

// Goes through the selection from the newest item backwards and returns the first owner found, so
// the last pick decides. Constraints and the datum are passed over, and 0 means that there is
// nothing to describe.
hEntity EntityForInformation()
{
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        hEntity e = 0;
        if (it->kind == PICK_POINT)
            e = EntityOf(it->pointId);
        else if (it->kind == PICK_LINE)
            e = EntityOf(it->lineId);
        else if (it->kind == PICK_ENTITY)
            e = it->entityId;
        if (e && e != REFERENCE_ENTITY)
            return e;
    }
    return 0;
}
