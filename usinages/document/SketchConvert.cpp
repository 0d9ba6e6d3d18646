/*
 * Turns a machining profile into sketch entities and constraints. WriteExchangeUsi numbers the
 * elements, replaces them by turned copies in plane mode 1, then walks them in order, making one
 * entity per segment, spline or run of arcs on the same circle. A Placed record carries the
 * previous entity's points and elements forward, so that a joint can be tied by a coincidence and,
 * where it is smooth, a tangency. The model is added to and not emptied here, so the caller must
 * reset it first.
 */
#include "document/SketchConvert.h"

#include <cmath>
#include <memory>
#include <vector>

#include "document/SketchFile.h"
#include "geometry/Arc_type.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

// Tolerance in profile units, applied before the scaling by kMicro: 0.0005 comes to 0.5 in sketch
// coordinates.
constexpr double kTol = 0.0005;
constexpr double kMicro = 1000.0;

CVector Start(CGeometrie* g) { return Elem_StartPoint(*g); }
CVector End(CGeometrie* g) { return Elem_EndPoint(*g); }

bool Near(const CVector& a, const CVector& b) { return std::fabs(a.x - b.x) < kTol && std::fabs(a.y - b.y) < kTol; }

// A constraint on two points, or on a point (an arc's joining point) and a segment entity,
// which is side B as the sketcher's tangency has it (a segment with a point as one side is
// no direction the solver can take).
void Constraint(int kind, hPoint a, hPoint b, hEntity e = 0)
{
    SketchConstraint c;
    ClearConstraintRecord(c);
    c.kind = kind;
    c.pointA = a;
    c.pointB = b;
    c.entityB = e;
    // A full table is not handled here: AddConstraint marks the hand-over as refused and
    // WriteSketchFile then returns 0.
    AddConstraint(c);
}

// What the walk remembers of the entity before.
struct Placed {
    uint32_t entity = 0;
    int kind = -1;
    uint32_t startPoint = 0, endPoint = 0;  // the points standing for the element's ends
    CVector start, end;                     // the element's ends (sketch plane, before scaling)
    CGeometrie* first = nullptr;            // its first and last element, for the turns
    CGeometrie* last = nullptr;
};

// A segment or spline entity with point 0 at the element's start and point 1 at its end.
void AddTwoPointEntity(Placed& cur, int kind)
{
    cur.kind = kind;
    // The entity comes first: its id is part of the point keys, and its parameters must exist
    // before SetPointParams can give them values.
    cur.entity = AddEntityOfKind(kind);
    cur.startPoint = PointKey(cur.entity, 0);
    cur.endPoint = PointKey(cur.entity, 1);
    SetPointParams(cur.start.x * kMicro, cur.start.y * kMicro, cur.startPoint);
    SetPointParams(cur.end.x * kMicro, cur.end.y * kMicro, cur.endPoint);
}

}  // namespace

void WriteExchangeUsi(CGrElemTree* elements, int planeMode)
{
    if (!elements || elements->IsEmpty())
        return;
    std::vector<CGeometrie*> source;
    for (POSITION pos = elements->GetHeadPosition(); pos;)
        if (auto* g = dynamic_cast<CGeometrie*>(elements->GetNext(pos)))
            source.push_back(g);
    if (source.empty())
        return;
    const bool closed = Near(Start(source.front()), End(source.back()));
    // The elements as the sketch sees them: in plane mode 1 permuted copies.
    std::vector<std::unique_ptr<CGeometrie>> copies;
    std::vector<CGeometrie*> used;
    for (size_t i = 0; i < source.size(); ++i) {
        CGeometrie* g = source[i];
        g->SetId(static_cast<int>(i) + 1);
        if (planeMode == 1) {
            // The turn and the zeroed z change the element in place, so they are done on a
            // duplicate and the caller's profile keeps its geometry. The duplicate gets the same
            // number as its source.
            CGeometrie* c = g->Duplicate();
            c->RotateAxesInv();
            c->SetZ(0);
            c->SetId(static_cast<int>(i) + 1);
            // The duplicates live until the function returns; the list of used elements holds bare
            // pointers to them.
            copies.emplace_back(c);
            g = c;
        }
        used.push_back(g);
    }

    Placed prev, first;
    bool onlyCircle = false;
    int entitiesMade = 0;
    for (size_t i = 0; i < used.size(); ++i) {
        CGeometrie* g = used[i];
        Placed cur;
        cur.first = cur.last = g;
        cur.start = Start(g);
        cur.end = End(g);
        bool circle = false;
        if (dynamic_cast<CSegment_type*>(g)) {
            AddTwoPointEntity(cur, ENTITY_SEGMENT);
            // Vertical is tested first, so a segment shorter than the tolerance both ways gets
            // that constraint alone. From (5, 0) to (5.0002, 20) the x gap is 0.0002, hence
            // vertical.
            if (std::fabs(cur.start.x - cur.end.x) < kTol)
                Constraint(CONSTRAINT_VERTICAL, cur.startPoint, cur.endPoint);
            else if (std::fabs(cur.start.y - cur.end.y) < kTol)
                Constraint(CONSTRAINT_HORIZONTAL, cur.startPoint, cur.endPoint);
        } else if (auto* arc = dynamic_cast<CArc_type*>(g)) {
            arc->Update();
            const CVector centre = arc->GetCentre();
            const double radius = arc->GetRadius();
            circle = arc->IsFullCircle();
            // The arcs that continue it on the same circle.
            while (!circle && i + 1 < used.size()) {
                auto* next = dynamic_cast<CArc_type*>(used[i + 1]);
                if (!next)
                    break;
                next->Update();
                const CVector c2 = next->GetCentre();
                // Radii are compared with their sign, so arcs of opposite sign stay apart. Two
                // half circles of radius 10 about the origin, (10, 0) to (-10, 0) and back, merge:
                // the end moves to (10, 0), meets the start, and the run becomes a circle.
                if ((c2 - centre).Length() >= kTol || std::fabs(next->GetRadius() - radius) >= kTol ||
                    !Near(Start(next), cur.end))
                    break;
                // Advancing the outer loop's index uses up the merged arc, so it gets no entity of
                // its own.
                ++i;
                cur.last = next;
                cur.end = End(next);
                circle = Near(cur.end, cur.start);
            }
            if (circle) {
                cur.kind = ENTITY_CIRCLE;
                cur.entity = AddEntityOfKind(ENTITY_CIRCLE);
                cur.startPoint = cur.endPoint = PointKey(cur.entity, 0);
                SetPointParams(centre.x * kMicro, centre.y * kMicro, cur.startPoint);
                // The radius is keyed by the bare entity key, without the x or y bit that the
                // centre's coordinates carry.
                SetParamValue(std::fabs(radius) * kMicro, PointKey(cur.entity, 0));
            } else {
                cur.kind = ENTITY_ARC;
                cur.entity = AddEntityOfKind(ENTITY_ARC);
                // A positive radius puts the element's end at point 0. With radius 10 from (10, 0)
                // to (0, 10), point 0 gets (0, 10) and startPoint is point 1, so the joints below
                // still follow the profile's direction.
                const bool exchanged = radius > 0;
                const uint32_t p0 = PointKey(cur.entity, 0), p1 = PointKey(cur.entity, 1);
                const CVector a = exchanged ? cur.end : cur.start, b = exchanged ? cur.start : cur.end;
                SetPointParams(a.x * kMicro, a.y * kMicro, p0);
                SetPointParams(b.x * kMicro, b.y * kMicro, p1);
                SetPointParams(centre.x * kMicro, centre.y * kMicro, PointKey(cur.entity, 2));
                cur.startPoint = exchanged ? p1 : p0;
                cur.endPoint = exchanged ? p0 : p1;
            }
        } else if (dynamic_cast<CSpline_type*>(g)) {
            AddTwoPointEntity(cur, ENTITY_SPLINE);
        } else {
            continue;
        }
        ++entitiesMade;
        if (entitiesMade == 1) {
            first = cur;
            onlyCircle = circle;
        } else {
            onlyCircle = false;
        }
        // The joints with the entity before (full circles take no part).
        if (prev.kind >= 0 && !circle && prev.kind != ENTITY_CIRCLE && Near(cur.start, prev.end)) {
            AddCoincidentConstraint(prev.endPoint, cur.startPoint);
            // After a merge the joint lies at the last arc of the run, hence prev.last and not
            // prev.first.
            const bool smooth = prev.last->GetTurnDirection(*cur.first) == 0;
            if (smooth) {
                // Two segments in line, or a joint with a spline, keep the coincidence alone.
                if (prev.kind == ENTITY_SEGMENT && cur.kind == ENTITY_ARC)
                    Constraint(CONSTRAINT_PARALLEL, cur.startPoint, 0, prev.entity);
                else if (prev.kind == ENTITY_ARC && cur.kind == ENTITY_SEGMENT)
                    Constraint(CONSTRAINT_PARALLEL, prev.endPoint, 0, cur.entity);
                else if (prev.kind == ENTITY_ARC && cur.kind == ENTITY_ARC)
                    Constraint(CONSTRAINT_PARALLEL, prev.endPoint, cur.startPoint);
            }
        }
        prev = cur;
    }
    // The last entity is tied back to the first. Circles are left out because their start and end
    // are the same point, which AddCoincidentConstraint reports as an error.
    if (closed && entitiesMade > 0 && !onlyCircle && prev.kind != ENTITY_CIRCLE && first.kind != ENTITY_CIRCLE)
        AddCoincidentConstraint(prev.endPoint, first.startPoint);
}
