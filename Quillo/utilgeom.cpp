/*
 * Carries sketch entities into the geometry engine and back, and builds two edits on that bridge.
 * Sketch points are in micrometres and engine elements in millimetres, so coordinates are scaled
 * at each crossing. Both edits follow one path: copy A and B into temporary elements, work out the
 * result on the copies, then write the points back and rework the constraints in SK. Failures are
 * found before A and B are written, which leaves them as they were. SketchGeometryInit has to run
 * first, as it sets the engine's build and allocates the intersection array.
 */
#include "Quillo/utilgeom.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "Quillo/constraint.h"
#include "Quillo/util.h"
#include "Quillo/view.h"
#include "base/msgbox.h"
#include "geometry/Arc_type.h"
#include "geometry/Fillet.h"
#include "geometry/GeomBuild.h"
#include "geometry/GrElemTree.h"
#include "geometry/IntersectArray.h"
#include "geometry/Intersect.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"

const char* const kJoinNoIntersection = "Erreur Pas d'intersection";
const char* const kJoinZeroLength = "Erreur element longueur Nulle";
const char* const kFilletImpossible = "Erreur Cong\xe9 impossible";

namespace {

constexpr double kToMm = 0.001;
constexpr double kToModel = 1000.0;
constexpr BYTE kPointKind = 5;
constexpr int kTypeSegment = 2;
constexpr int kTypeArc = 3;

CVector PointMm(hEntity e, int k)
{
    double x, y;
    SketchGetPoint(PointKey(e, k), &x, &y);
    return CVector(x * kToMm, y * kToMm, 0.0);
}

void SetPointMm(hPoint p, const CVector& v) { SketchSetPoint(p, v.x * kToModel, v.y * kToModel); }

CVector Start(CGeometrie& g)
{
    CVector v;
    g.GetStartPoint(v.x, v.y, v.z);
    return v;
}

CVector End(CGeometrie& g)
{
    CVector v;
    g.GetEndPoint(v.x, v.y, v.z);
    return v;
}

// The element of a SEGMENT or an ARC, or none.
std::unique_ptr<CGeometrie> EdgeElement(hEntity id)
{
    const SketchEntity* e = SketchEntityById(id);
    if (!e || (e->kind != ENTITY_SEGMENT && e->kind != ENTITY_ARC))
        return nullptr;
    // SketchEntityToElem allocates with new; the unique_ptr takes ownership, so each edit frees
    // its working copies on every return.
    CGeometrie* g = nullptr;
    SketchEntityToElem(id, &g);
    return std::unique_ptr<CGeometrie>(g);
}

CVector Nearest(CGeometrie& g, double x, double y)
{
    const CVector p(x * kToMm, y * kToMm, 0.0);
    // Starting from the pick itself gives a defined result even if the engine writes nothing.
    CVector out = p;
    g.NearestPoint(&p, &out);
    out.z = 0.0;
    return out;
}

void Message(const char* text) { AfxMessageBox(text, MB_OK); }

// The reflection of p across the line through o along the unit direction u.
CVector Mirror(const CVector& p, const CVector& o, const CVector& u)
{
    const CVector d = p - o;
    // t is the part of d along the axis; keeping it and negating the rest reflects the point. With
    // o (0, 0) and u (1, 0), (3, 4) has t = 3 and becomes (3, -4).
    const double t = d.x * u.x + d.y * u.y;
    return CVector(o.x + 2 * t * u.x - d.x, o.y + 2 * t * u.y - d.y, 0.0);
}

// A mirrored copy of a segment or an arc (a reflection turns an arc's sense).
std::unique_ptr<CGeometrie> MirrorCopy(CGeometrie& g, const CVector& o, const CVector& u)
{
    if (g.GetType() == kTypeSegment)
        return std::make_unique<CSegment_type>(Mirror(Start(g), o, u), Mirror(End(g), o, u));
    CArc_type& a = static_cast<CArc_type&>(g);
    double cx, cy, cz;
    a.GetCenter(cx, cy, cz);
    const CVector c = Mirror(CVector(cx, cy, 0), o, u);
    // A negative radius means clockwise here, so the sense passed is the opposite of the source
    // arc's; keeping the old sense would describe the complementary arc.
    auto m = std::make_unique<CArc_type>(Mirror(Start(g), o, u), Mirror(End(g), o, u),
                                         static_cast<signed char>(a.GetRadius() < 0 ? 1 : -1), c);
    if (a.IsFullCircle())
        m->SetFullCircle();
    return m;
}

std::vector<hConstraint> ConstraintsOnPoints(hPoint p, hPoint q)
{
    // Ids are gathered first and deleted by the caller afterwards, so the table does not shift
    // under this loop. Constraints that refer to an entity without naming either point are not
    // collected.
    std::vector<hConstraint> ids;
    for (int i = 0; i < SK->constraintCount; ++i) {
        const SketchConstraint& c = SK->constraints[i];
        if (c.pointA == p || c.pointB == p || c.pointA == q || c.pointB == q)
            ids.push_back(c.id);
    }
    return ids;
}

void AddPointsConstraint(int kind, hPoint a, hPoint b, hEntity entityB = 0)
{
    SketchConstraint c;
    InitConstraint(&c);
    c.kind = kind;
    c.pointA = a;
    c.pointB = b;
    c.entityB = entityB;
    c.value = 0.0;
    SketchAddConstraint(&c);
}

}  // namespace

void SketchGeometryInit()
{
    SetGeomBuild(GeomBuild::Sketcher);
    AllocIntersections();
}

void SketchGeometryExit() { FreeIntersections(); }

// The caller must set *element to null beforehand if it wants to detect that nothing was made, as
// EdgeElement does.
void SketchEntityToElem(hEntity id, CGeometrie** element)
{
    const SketchEntity* e = SketchEntityById(id);
    if (!e)
        return;
    switch (e->kind) {
    case ENTITY_POINT: {
        const CVector p = PointMm(id, 0);
        *element = new CPoint_type(p.x, p.y, p.z, kPointKind);
        return;
    }
    case ENTITY_SEGMENT:
        *element = new CSegment_type(PointMm(id, 0), PointMm(id, 1));
        return;
    // Sense -1 is clockwise from point 0 to point 1. ElemToSketchEntity and SketchFillet swap ends
    // to keep this same convention.
    case ENTITY_ARC:
        *element = new CArc_type(PointMm(id, 0), PointMm(id, 1), -1, PointMm(id, 2));
        return;
    case ENTITY_CIRCLE: {
        const CVector c = PointMm(id, 0);
        // The radius is a parameter stored under the key of the circle's centre point, not a
        // second point.
        const double r = SketchGetParam(PointKey(id, 0)) * kToMm;
        // Two opposite points stand in for the ends before the arc is marked full: radius 5000
        // about the origin gives (5, 0) and (-5, 0).
        CArc_type* a = new CArc_type(CVector(c.x + r, c.y, 0), CVector(c.x - r, c.y, 0), 1, c);
        a->SetFullCircle();
        *element = a;
        return;
    }
    default:
        return;
    }
}

void ElemToSketchEntity(CGeometrie* element, hEntity* id)
{
    *id = 0;
    if (!element)
        return;
    switch (element->GetType()) {
    case 1: {
        CVector p = Start(*element);
        if (auto* pt = dynamic_cast<CPoint_type*>(element))
            p = pt->GetPosition();
        // SketchNewEntity returns 0 when it makes nothing, so *id stays 0 and no points are
        // written.
        if ((*id = SketchNewEntity(ENTITY_POINT)))
            SetPointMm(PointKey(*id, 0), p);
        return;
    }
    case kTypeSegment:
        if ((*id = SketchNewEntity(ENTITY_SEGMENT))) {
            SetPointMm(PointKey(*id, 0), Start(*element));
            SetPointMm(PointKey(*id, 1), End(*element));
        }
        return;
    case kTypeArc: {
        CArc_type* a = static_cast<CArc_type*>(element);
        double cx, cy, cz;
        a->GetCenter(cx, cy, cz);
        const CVector c(cx, cy, 0.0);
        // Full circles are taken before arcs: they become a CIRCLE with a centre and a positive
        // radius, and their sense is dropped.
        if (a->IsFullCircle()) {
            if ((*id = SketchNewEntity(ENTITY_CIRCLE))) {
                SetPointMm(PointKey(*id, 0), c);
                SketchSetParam(PointKey(*id, 0), std::fabs(a->GetRadius()) * kToModel);
            }
            return;
        }
        if (!(*id = SketchNewEntity(ENTITY_ARC)))
            return;
        // Sketch arcs run clockwise from point 0 to point 1, so a counterclockwise element has its
        // ends exchanged.
        const bool clockwise = a->GetRadius() < 0;
        SetPointMm(PointKey(*id, 0), clockwise ? Start(*a) : End(*a));
        SetPointMm(PointKey(*id, 1), clockwise ? End(*a) : Start(*a));
        SetPointMm(PointKey(*id, 2), c);
        return;
    }
    default:
        return;
    }
}

int SketchJoinAtIntersection(hEntity a, hEntity b, double pickAx, double pickAy, double pickBx, double pickBy)
{
    std::unique_ptr<CGeometrie> el[2] = {EdgeElement(a), EdgeElement(b)};
    if (!el[0] || !el[1])
        return 1;
    const CVector pick[2] = {Nearest(*el[0], pickAx, pickAy), Nearest(*el[1], pickBx, pickBy)};
    CVector* pts = nullptr;
    const int n = Elem_Intersect(*el[0], *el[1], &pts);
    if (n <= 0 || !pts) {
        Message(kJoinNoIntersection);
        return 1;
    }
    // Only pick A chooses among several intersections; pick B merely decides which side of B is
    // kept.
    CVector x = pts[0];
    for (int i = 1; i < n; ++i)
        if (pts[i].DistXY(pick[0]) < x.DistXY(pick[0]))
            x = pts[i];
    x.z = 0.0;

    // Which end of each moves to X; nothing changes before both are known.
    int moved[2];
    for (int i = 0; i < 2; ++i) {
        CGeometrie& g = *el[i];
        const CVector s = Start(g), e = End(g);
        // Two trial copies stand for the pieces [S, X] and [X, E], and the one holding the pick is
        // kept. On a segment from 0 to 10 with X at 6, a pick at 2 moves the end and a pick at 8
        // moves the start. With X at 15, a pick at 2 lies in [0, 15] but not in [15, 10], so the
        // end is extended.
        std::unique_ptr<CGeometrie> toX(g.Duplicate()), fromX(g.Duplicate());
        toX->SetEndPoint(x.x, x.y, x.z);
        fromX->SetStartPoint(x.x, x.y, x.z);
        const bool inSX = toX->IsPointOn(&pick[i], 1, GEOM_TOL) != 0;
        const bool inXE = fromX->IsPointOn(&pick[i], 1, GEOM_TOL) != 0;
        // A pick at X lies in both pieces; the end nearer X moves then, and a tie moves end 1.
        if (inSX && inXE)
            moved[i] = e.DistXY(x) <= s.DistXY(x) ? 1 : 0;
        else if (inSX)
            moved[i] = 1;
        else if (e.DistXY(x) < GEOM_TOL) {
            // The kept piece [X, E] would have no length.
            Message(kJoinZeroLength);
            return 1;
        } else
            moved[i] = 0;
    }
    const hEntity ids[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        if (moved[i])
            el[i]->SetEndPoint(x.x, x.y, x.z);
        else
            el[i]->SetStartPoint(x.x, x.y, x.z);
        // No exchange of ends is needed, because EdgeElement built the element in the sketch's own
        // point order.
        SetPointMm(PointKey(ids[i], 0), Start(*el[i]));
        SetPointMm(PointKey(ids[i], 1), End(*el[i]));
    }
    const hPoint movedA = PointKey(a, moved[0]), movedB = PointKey(b, moved[1]);
    // Every constraint naming a moved end goes, dimensions included, since it described the old
    // position. This precedes the new coincidence, which would otherwise be deleted too.
    const std::vector<hConstraint> old = ConstraintsOnPoints(movedA, movedB);
    DeleteConstraints(old.data(), static_cast<int>(old.size()));
    AddPointsConstraint(CONSTRAINT_POINTS_COINCIDENT, movedB, movedA);
    return 1;
}

int SketchFillet(hEntity a, hEntity b, double p1x, double p1y, double p2x, double p2y, hEntity arcId)
{
    std::unique_ptr<CGeometrie> ea = EdgeElement(a), eb = EdgeElement(b);
    const SketchEntity* arc = SketchEntityById(arcId);
    if (!ea || !eb || !arc || arc->kind != ENTITY_ARC)
        return 1;
    const CVector p1 = Nearest(*ea, p1x, p1y), p2 = Nearest(*eb, p2x, p2y);

    // The radius: the first circle tangent to A, B and A mirrored about B's normal at P2,
    // nearest to the circle through P1, P2 and P1 mirrored (which touches B at P2).
    CVector t(1, 0, 0);
    eb->GetTangentAt(&p2, &t);
    // u is B's normal at P2. Mirroring P1 across it gives Q, and a circle through P1, P2 and Q has
    // its centre on that normal. With B along x, P2 (0, 0) and P1 (-3, 1), Q is (3, 1), the centre
    // (0, 5) and the radius 5.
    CVector u(-t.y, t.x, 0.0);
    u.Normalize();
    const CVector q = Mirror(p1, p2, u);
    // This midpoint remains in use when the three points give no circle, for instance when P1 lies
    // on the normal and equals Q.
    double cx = 0.5 * (p1.x + p2.x), cy = 0.5 * (p1.y + p2.y);
    CircleCentreFrom3Points(p1.x, p1.y, p2.x, p2.y, q.x, q.y, &cx, &cy);
    const double refRadius = std::hypot(p2.x - cx, p2.y - cy);
    std::unique_ptr<CGeometrie> mirrored = MirrorCopy(*ea, p2, u);
    CGeometrie* const items[3] = {mirrored.get(), eb.get(), ea.get()};
    // Fallback radius in millimetres, kept when the search yields no circle.
    double r = 5.0;
    std::unique_ptr<CGrElemTree> circles(Elem_FilletPoints(items, cx, cy, 0.0, refRadius));
    if (circles && !circles->IsEmpty()) {
        // Rounded to 0.001 mm, one model unit, with the sign of the sense dropped: -7.1234 becomes
        // 7.123.
        if (auto* c = dynamic_cast<CArc_type*>(circles->GetHead()))
            r = std::fabs(std::round(c->GetRadius() * 1000.0) / 1000.0);
    }
    if (circles)
        DeleteElems(circles.get());

    // The fillet first: when it cannot be made, the new arc goes and A and B stay as they are.
    CArc_type f;
    // The negated comparison also rejects a NaN radius. Elem_Fillet works on the copies ea and eb,
    // whose ends are written back further down.
    if (!(r > 0.0) || !Elem_Fillet(f, *ea, *eb, r, 0.0, p1, p2, 1)) {
        SketchDeleteEntity(arcId);
        Message(kFilletImpossible);
        return 1;
    }

    // The constraints that joined an end of A with an end of B.
    std::vector<hConstraint> joined;
    // The low 16 bits of a point key are the point's number; 0 and 1 are ends, and an arc's
    // centre, 2, does not count.
    auto isEnd = [](hPoint p, hEntity e) { return EntityOf(p) == e && (p & 0xffffu) <= 1; };
    for (int i = 0; i < SK->constraintCount; ++i) {
        const SketchConstraint& c = SK->constraints[i];
        if ((isEnd(c.pointA, a) && isEnd(c.pointB, b)) || (isEnd(c.pointA, b) && isEnd(c.pointB, a)))
            joined.push_back(c.id);
    }
    DeleteConstraints(joined.data(), static_cast<int>(joined.size()));

    CVector s = Start(f), e = End(f);
    double fx, fy, fz;
    f.GetCenter(fx, fy, fz);
    const CVector centre(fx, fy, 0.0);
    // A positive radius is counterclockwise, so the ends are exchanged to match the clockwise
    // storage of an ARC.
    if (f.GetRadius() > 0)
        std::swap(s, e);
    s.z = e.z = 0.0;
    SetPointMm(PointKey(arcId, 0), s);
    SetPointMm(PointKey(arcId, 1), e);
    SetPointMm(PointKey(arcId, 2), centre);
    SetPointMm(PointKey(a, 0), Start(*ea));
    SetPointMm(PointKey(a, 1), End(*ea));
    SetPointMm(PointKey(b, 0), Start(*eb));
    SetPointMm(PointKey(b, 1), End(*eb));

    // Touching ends, and the arc end each lies at.
    auto touching = [&](CGeometrie& g, hEntity id, hPoint* end, hPoint* arcEnd) {
        const CVector gs = Start(g), ge = End(g);
        // If neither arc end is within tolerance of the start, end 1 is taken as the touching one
        // without a further test.
        const bool startTouches = gs.DistXY(s) < GEOM_TOL || gs.DistXY(e) < GEOM_TOL;
        *end = PointKey(id, startTouches ? 0 : 1);
        const CVector at = startTouches ? gs : ge;
        *arcEnd = PointKey(arcId, at.DistXY(e) < at.DistXY(s) ? 1 : 0);
    };
    hPoint endA, arcAtA, endB, arcAtB;
    touching(*ea, a, &endA, &arcAtA);
    touching(*eb, b, &endB, &arcAtB);
    // B always gets the arc end that A did not, replacing the one just measured, so both
    // coincidences cannot land on the same end of a very short arc.
    arcAtB = PointKey(arcId, arcAtA == PointKey(arcId, 0) ? 1 : 0);

    AddPointsConstraint(CONSTRAINT_POINTS_COINCIDENT, endA, arcAtA);
    AddPointsConstraint(CONSTRAINT_POINTS_COINCIDENT, endB, arcAtB);
    const bool segA = SketchEntityById(a)->kind == ENTITY_SEGMENT, segB = SketchEntityById(b)->kind == ENTITY_SEGMENT;
    // A segment is named as an entity beside the arc's end; an arc is tied through the pair of
    // touching points instead.
    if (segA)
        AddPointsConstraint(CONSTRAINT_PARALLEL, arcAtA, 0, a);
    else
        AddPointsConstraint(CONSTRAINT_PARALLEL, endA, arcAtA);
    if (segB)
        AddPointsConstraint(CONSTRAINT_PARALLEL, arcAtB, 0, b);
    else
        AddPointsConstraint(CONSTRAINT_PARALLEL, endB, arcAtB);
    SketchConstraint radius;
    InitConstraint(&radius);
    radius.kind = CONSTRAINT_RADIUS;
    radius.entityA = arcId;
    // The value is the diameter in micrometres although the kind is a radius: r = 5 mm is stored
    // as 10000.
    radius.value = 2.0 * r * kToModel;
    double mx, my, mz;
    f.GetMiddlePoint(mx, my, mz);
    CVector ray(mx - centre.x, my - centre.y, 0.0);
    ray.Normalize();
    // The label sits 40 pixels outside the arc, on the ray through its middle, so its model
    // distance depends on the zoom at this moment.
    const double labelRadius = r * kToModel + ToModelLength(40);
    radius.labelX = centre.x * kToModel + ray.x * labelRadius;
    radius.labelY = centre.y * kToModel + ray.y * labelRadius;
    SketchAddConstraint(&radius);

    // Dimensions on what moved take the new geometry's values.
    for (int i = 0; i < SK->constraintCount; ++i) {
        // Measured before the solve, which would otherwise work from the dimensions as they were
        // before A and B were trimmed.
        SketchConstraint& c = SK->constraints[i];
        if (c.pointA == endA || c.pointB == endA || c.pointA == endB || c.pointB == endB || c.entityA == a
            || c.entityB == a || c.entityA == b || c.entityB == b)
            MeasureConstraintValue(&c);
    }
    SolveAndRedraw(0);
    return 1;
}
