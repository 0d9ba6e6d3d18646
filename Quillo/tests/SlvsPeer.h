// One sketch description built twice: in the sketch model (micrometres) and in the
// independent constraint solver libslvs (millimetres, a workplane whose origin and axes stand
// for the datum). Used by the comparison tests and by sketch_bench; never by the programs.
#pragma once

// slvs.h uses memset without including its header.
#include <cstring>

#include <slvs.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Quillo/solve.h"
#include "Quillo/tempheap.h"

namespace peer {

// An entity with its own points, as the sketch holds them: SEGMENT p0 p1; ARC p0 p1 about
// p2 (clockwise from p0 to p1); CIRCLE centre p0 and radius.
struct Ent {
    int kind;
    // Rows beyond those the kind uses stay zero: a segment uses two, an arc three and a circle
    // one.
    double p[3][2];
    double radius;
};

// A point: entity index and point number; entity -1 is the datum's origin.
struct Ref {
    int ent;
    int k;
};
// Both special values are negative, so a test for ent >= 0 means a point of a real entity; code
// that has to tell none from the datum compares with -2 and -1.
constexpr Ref kNone = {-2, 0};
constexpr Ref kOrigin = {-1, 0};

// A constraint in the sketch's kinds and fields (value in the sketch's units).
struct Con {
    int kind;
    Ref a, b;
    int ea, eb;   // entity indices, -1 none
    double v;
};

// The common description from which both solvers are built. Each adder returns the index of what
// it appended, and later calls use that index in a Ref or as an entity number, so entries must not
// be removed or reordered.
struct Def {
    std::vector<Ent> ents;
    std::vector<Con> cons;
    // The geometry the rules were measured on, when known (its leading entities): the peer
    // takes the sides of its signed and unsigned forms from it rather than from the start.
    std::vector<Ent> target;
    // Entities past the end of target fall back to their starting geometry. With two target
    // entries, entities 0 and 1 come from target and entity 2 from ents.
    const Ent& Shape(int i) const
    {
        return static_cast<size_t>(i) < target.size() ? target[static_cast<size_t>(i)] : ents[static_cast<size_t>(i)];
    }

    int Segment(double x0, double y0, double x1, double y1)
    {
        ents.push_back({ENTITY_SEGMENT, {{x0, y0}, {x1, y1}, {0, 0}}, 0});
        return static_cast<int>(ents.size()) - 1;
    }
    int Arc(double x0, double y0, double x1, double y1, double cx, double cy)
    {
        ents.push_back({ENTITY_ARC, {{x0, y0}, {x1, y1}, {cx, cy}}, 0});
        return static_cast<int>(ents.size()) - 1;
    }
    int Circle(double cx, double cy, double r)
    {
        ents.push_back({ENTITY_CIRCLE, {{cx, cy}, {0, 0}, {0, 0}}, r});
        return static_cast<int>(ents.size()) - 1;
    }
    int Add(int kind, Ref a, Ref b, int ea = -1, int eb = -1, double v = 0)
    {
        cons.push_back({kind, a, b, ea, eb, v});
        return static_cast<int>(cons.size()) - 1;
    }
    int Coincident(Ref a, Ref b) { return Add(CONSTRAINT_POINTS_COINCIDENT, a, b); }
    int Distance(Ref a, Ref b, double v) { return Add(CONSTRAINT_PT_PT_DISTANCE, a, b, -1, -1, v); }
    // A length is the distance between the segment's own two ends and has no constraint kind of
    // its own.
    int Length(int seg, double v) { return Distance({seg, 0}, {seg, 1}, v); }
    int Horizontal(int seg) { return Add(CONSTRAINT_HORIZONTAL, {seg, 0}, {seg, 1}); }
    int Vertical(int seg) { return Add(CONSTRAINT_VERTICAL, {seg, 0}, {seg, 1}); }
};

// A solve's outcome: every entity's points (micrometres), the result and what was named.
struct Outcome {
    bool solved = false;
    // Stays -1 unless the solve succeeded, which keeps a failure apart from a sketch with 0
    // degrees of freedom.
    int dof = -1;
    std::vector<Ent> ents;
    std::vector<int> named;   // indices into Def::cons
    std::string status;
    double ms = 0;
    int newtonCalls = 0;
};

// Taken from a steady clock, so a change of the system time does not disturb it. Only the
// difference of two readings has a meaning.
inline double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- the sketch model ----------------------------------------------------------------------

struct ListingHost : SketchSolveHost {
    // Emptied whenever the solver clears its list, so it holds what was added since the last
    // clearing.
    std::vector<uint32_t> listed;
    std::string status;
    void SetStatusText(const char* t) override { status = t; }
    void InconsistentListClear() override { listed.clear(); }
    void InconsistentListAdd(const char*, uint32_t id) override { listed.push_back(id); }
    void SetWaitCursor(bool) override {}
};

// Runs a Def through the sketch solver. That solver works on globals, so constructing an object
// points SK and the host at its members, and a second one must not be alive at the same time.
// Build it, call Solve, then let it go.
struct Ours {
    std::unique_ptr<SketchModel> model = std::make_unique<SketchModel>();
    ListingHost host;
    std::vector<hEntity> ids;
    std::vector<hConstraint> cids;   // 0 when refused
    bool refused = false;            // a constraint or an entity did not fit

    explicit Ours(const Def& d)
    {
        std::memset(model.get(), 0, sizeof(SketchModel));
        SK = model.get();
        // State that outlives a model is reset here. A partition left from an earlier sketch would
        // otherwise be tried on this one, and the counters would include earlier solves.
        rememberedPartition->count = 0;
        newPartition->count = 0;
        lastSolvedParams.count = 0;
        preRebuildParams.count = 0;
        solveMode = SOLVE_AUTO;
        solveCounters = SolveCounters{};
        SetSketchSolveHost(&host);
        SketchRebuildParams();
        for (const Ent& e : d.ents) {
            const hEntity id = SketchNewEntity(e.kind);
            ids.push_back(id);
            // A refused entity keeps its place in ids with the value 0, so that ids stays parallel
            // to Def::ents. Solve skips it when reading points back.
            if (!id) {
                refused = true;
                continue;
            }
            const int n = e.kind == ENTITY_SEGMENT ? 2 : e.kind == ENTITY_ARC ? 3 : 1;
            for (int k = 0; k < n; ++k)
                SketchSetPoint(PointKey(id, k), e.p[k][0], e.p[k][1]);
            // The radius is kept under the plain key of point 0, while the centre's coordinates go
            // through SketchSetPoint.
            if (e.kind == ENTITY_CIRCLE)
                SketchSetParam(PointKey(id, 0), e.radius);
        }
        for (const Con& c : d.cons) {
            SketchConstraint k;
            InitConstraint(&k);
            k.kind = c.kind;
            k.pointA = Point(c.a);
            k.pointB = Point(c.b);
            // Turns the index of the Def into the handle the model gave out; 0 stands for no
            // entity.
            k.entityA = c.ea >= 0 ? ids[static_cast<size_t>(c.ea)] : 0;
            k.entityB = c.eb >= 0 ? ids[static_cast<size_t>(c.eb)] : 0;
            k.value = c.v;
            const bool ok = SketchAddConstraint(&k);
            // A refusal is stored as 0 rather than left out, so that cids stays parallel to
            // Def::cons and a listed id can be turned back into an index.
            cids.push_back(ok ? k.id : 0);
            refused |= !ok;
        }
    }
    ~Ours()
    {
        // The host and the model are members that are about to be destroyed, so the globals have
        // to let go of them first.
        SetSketchSolveHost(nullptr);
        SK = nullptr;
        TempHeapReset();
    }
    hPoint Point(Ref r) const
    {
        if (r.ent == -2)
            return 0;
        if (r.ent == -1)
            return PointKey(REFERENCE_ENTITY, 0);
        return PointKey(ids[static_cast<size_t>(r.ent)], r.k);
    }
    // Expects the Def the object was built from, because ids and cids are indexed by it. The time
    // covers SketchSolve alone and not the building of the model.
    Outcome Solve(const Def& d)
    {
        Outcome o;
        const double t0 = Now();
        SketchSolve();
        o.ms = Now() - t0;
        o.status = SketchLastStatus();
        // SketchSolve returns nothing, so success is read from the status text. The left side is a
        // std::string, which makes this a comparison of contents and not of pointers.
        o.solved = o.status == kStatusWellConstrained || o.status == kStatusUnderConstrained;
        o.dof = o.solved ? SketchLastDof() : -1;
        // Counted since construction, so a second Solve on the same object would include the calls
        // of the first.
        o.newtonCalls = solveCounters.newtonCalls;
        for (uint32_t id : host.listed)
            for (size_t i = 0; i < cids.size(); ++i)
                if (cids[i] == id)
                    o.named.push_back(static_cast<int>(i));
        // Starts as a copy of the description, so an entity that was refused keeps its starting
        // shape in the result.
        o.ents = d.ents;
        for (size_t i = 0; i < d.ents.size(); ++i) {
            if (!ids[i])
                continue;
            const Ent& e = d.ents[i];
            const int n = e.kind == ENTITY_SEGMENT ? 2 : e.kind == ENTITY_ARC ? 3 : 1;
            for (int k = 0; k < n; ++k)
                SketchGetPoint(PointKey(ids[i], k), &o.ents[i].p[k][0], &o.ents[i].p[k][1]);
            if (e.kind == ENTITY_CIRCLE)
                o.ents[i].radius = SketchGetParam(PointKey(ids[i], 0));
        }
        return o;
    }
};

// ---- libslvs -------------------------------------------------------------------------------

struct Slvs {
    // Runs the same Def through libslvs. The constructor fills these arrays and Solve hands them
    // over as they are; entities, parameters and constraints refer to each other by handle and not
    // by pointer, so the vectors may grow while they are being filled.
    std::vector<Slvs_Param> params;
    std::vector<Slvs_Entity> ents;
    std::vector<Slvs_Constraint> cons;
    std::vector<Slvs_hEntity> point[3];   // per entity, its points' handles
    std::vector<Slvs_hEntity> curve;      // per entity, the line, arc or circle
    std::vector<Slvs_hParam> radiusParam;
    Slvs_hEntity origin = 0;
    static constexpr Slvs_hEntity kWorkplane = 1, kNormal = 2;
    // Two groups keep the datum fixed: only kSketch is solved, and libslvs treats the parameters
    // of the other group as given.
    static constexpr Slvs_hGroup kDatum = 1, kSketch = 2;

    // A handle is the parameter's index plus one, because libslvs reserves 0 for none. Reading the
    // values back in Solve depends on this.
    Slvs_hParam Param(Slvs_hGroup g, double v)
    {
        const Slvs_hParam h = static_cast<Slvs_hParam>(params.size() + 1);
        params.push_back(Slvs_MakeParam(h, g, v));
        return h;
    }
    Slvs_hEntity Entity(const Slvs_Entity& e)
    {
        ents.push_back(e);
        return e.h;
    }
    // With the three datum entities in place the first handle is 13, clear of the fixed handles 1
    // to 3. It depends on the current size, so the entity has to be appended before the next
    // handle is asked for.
    Slvs_hEntity NextEntity() const { return static_cast<Slvs_hEntity>(ents.size() + 10); }
    Slvs_hEntity Point2d(Slvs_hGroup g, double xMm, double yMm)
    {
        const Slvs_hParam u = Param(g, xMm), v = Param(g, yMm);
        return Entity(Slvs_MakePoint2d(NextEntity(), g, kWorkplane, u, v));
    }

    explicit Slvs(const Def& d)
    {
        // The datum: origin, normal along z, the workplane, and its origin as a 2D point.
        const Slvs_hParam ox = Param(kDatum, 0), oy = Param(kDatum, 0), oz = Param(kDatum, 0);
        // The quaternion 1, 0, 0, 0 is no rotation, so the workplane's axes fall on x and y and a
        // 2D point takes the sketch's coordinates unturned.
        const Slvs_hParam qw = Param(kDatum, 1), qx = Param(kDatum, 0), qy = Param(kDatum, 0), qz = Param(kDatum, 0);
        Slvs_Entity o3 = Slvs_MakePoint3d(3, kDatum, ox, oy, oz);
        // Names its origin and normal by handle, so it can be listed before both of them.
        ents.push_back(Slvs_MakeWorkplane(kWorkplane, kDatum, 3, kNormal));
        ents.push_back(Slvs_MakeNormal3d(kNormal, kDatum, qw, qx, qy, qz));
        ents.push_back(o3);
        origin = Point2d(kDatum, 0, 0);
        // Zero marks a point that the entity's kind does not have, such as the third point of a
        // segment.
        for (auto& v : point)
            v.assign(d.ents.size(), 0);
        curve.assign(d.ents.size(), 0);
        radiusParam.assign(d.ents.size(), 0);
        for (size_t i = 0; i < d.ents.size(); ++i) {
            const Ent& e = d.ents[i];
            const int n = e.kind == ENTITY_SEGMENT ? 2 : e.kind == ENTITY_ARC ? 3 : 1;
            // From micrometres to millimetres: 25400 becomes 25.4. Solve multiplies by 1000 on the
            // way back.
            for (int k = 0; k < n; ++k)
                point[k][i] = Point2d(kSketch, e.p[k][0] / 1000, e.p[k][1] / 1000);
            if (e.kind == ENTITY_SEGMENT) {
                curve[i] = Entity(Slvs_MakeLineSegment(NextEntity(), kSketch, kWorkplane, point[0][i], point[1][i]));
            } else if (e.kind == ENTITY_ARC) {
                // Counter-clockwise from its start: the sketch's point 1 to its point 0.
                curve[i] = Entity(Slvs_MakeArcOfCircle(NextEntity(), kSketch, kWorkplane, kNormal, point[2][i],
                                                       point[1][i], point[0][i]));
            } else if (e.kind == ENTITY_CIRCLE) {
                // libslvs takes a circle's radius from a distance entity, so the radius is a
                // parameter of its own. Its handle is kept to read the solved radius afterwards.
                radiusParam[i] = Param(kSketch, e.radius / 1000);
                const Slvs_hEntity dist = Entity(Slvs_MakeDistance(NextEntity(), kSketch, kWorkplane, radiusParam[i]));
                curve[i] = Entity(Slvs_MakeCircle(NextEntity(), kSketch, kWorkplane, point[0][i], kNormal, dist));
            }
        }
        // The handle is the constraint's index plus one; Solve subtracts one from the failed
        // handles to name constraints of the Def.
        for (size_t i = 0; i < d.cons.size(); ++i)
            AddConstraint(d, d.cons[i], static_cast<Slvs_hConstraint>(i + 1));
    }

    // Gives 0 for no point, which libslvs reads as an empty field, and the datum's 2D origin for
    // -1.
    Slvs_hEntity P(Ref r) const
    {
        if (r.ent == -2)
            return 0;
        if (r.ent == -1)
            return origin;
        return point[r.k][static_cast<size_t>(r.ent)];
    }
    // libslvs's arc runs from the sketch's point 1 (its start) to point 0 (its end).
    static int ArcEndFlag(Ref r) { return r.k == 0 ? 1 : 0; }

    // Translates one constraint, with lengths in millimetres. The kinds differ in which field
    // holds the line: a point on a line or at a distance from it uses entityB, a midpoint or a
    // point on a circle uses entityA.
    void AddConstraint(const Def& d, const Con& c, Slvs_hConstraint h)
    {
        // The returned pointer is good only until the next constraint is appended, so the cases
        // below set their flags through it at once.
        auto make = [&](int type, double v, Slvs_hEntity pa, Slvs_hEntity pb, Slvs_hEntity ea, Slvs_hEntity eb) {
            cons.push_back(Slvs_MakeConstraint(h, kSketch, type, kWorkplane, v, pa, pb, ea, eb));
            return &cons.back();
        };
        const Slvs_hEntity ea = c.ea >= 0 ? curve[static_cast<size_t>(c.ea)] : 0;
        const Slvs_hEntity eb = c.eb >= 0 ? curve[static_cast<size_t>(c.eb)] : 0;
        switch (c.kind) {
        case CONSTRAINT_PT_PT_DISTANCE:
            // A distance of zero has no direction and so no usable derivative, hence coincidence
            // for values under one micrometre: 0.5 becomes coincidence, while 1.0 stays a distance
            // of 0.001 mm.
            if (std::fabs(c.v) < 1.0)
                make(SLVS_C_POINTS_COINCIDENT, 0, P(c.a), P(c.b), 0, 0);
            else
                make(SLVS_C_PT_PT_DISTANCE, c.v / 1000, P(c.a), P(c.b), 0, 0);
            break;
        case CONSTRAINT_POINTS_COINCIDENT:
            make(SLVS_C_POINTS_COINCIDENT, 0, P(c.a), P(c.b), 0, 0);
            break;
        case CONSTRAINT_POINT_ON_LINE:
            make(SLVS_C_PT_ON_LINE, 0, P(c.a), 0, eb, 0);
            break;
        case CONSTRAINT_PT_LINE_DISTANCE: {
            // Signed in both; libslvs counts positive to the right of its line's direction
            // (from its first point to its second), and the start says the side.
            const Ent& s = d.Shape(c.eb);
            const double* q = d.Shape(c.a.ent).p[c.a.k];
            const double dx = s.p[1][0] - s.p[0][0], dy = s.p[1][1] - s.p[0][1];
            // The cross product of the line's direction and the vector to the point, positive on
            // the left. For a line from (0, 0) to (1000, 0) and a point at (500, 200) it is
            // 200000, so a value of 200 is passed as -0.2.
            const double left = dx * (q[1] - s.p[0][1]) - dy * (q[0] - s.p[0][0]);
            make(SLVS_C_PT_LINE_DISTANCE, (left > 0 ? -1 : 1) * std::fabs(c.v) / 1000, P(c.a), 0, eb, 0);
            break;
        }
        case CONSTRAINT_RADIUS:
            make(SLVS_C_DIAMETER, c.v / 1000, 0, 0, ea, 0);
            break;
        case CONSTRAINT_LINE_LINE_ANGLE: {
            // The cosine form: the angle between the two directions at the start.
            const Ent& a = d.Shape(c.ea);
            const Ent& b = d.Shape(c.eb);
            const double ax = a.p[1][0] - a.p[0][0], ay = a.p[1][1] - a.p[0][1];
            const double bx = b.p[1][0] - b.p[0][0], by = b.p[1][1] - b.p[0][1];
            const double cosine = (ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by));
            // Rounding can push the cosine of two parallel directions slightly past 1, where acos
            // gives no number; the clamp prevents that.
            const double start = std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))) * 180 / M_PI;
            // The sketch's value holds modulo 180 degrees: the supplement when the start says so.
            double w = std::fmod(std::fabs(c.v), 180.0);
            Slvs_Constraint* k = make(SLVS_C_ANGLE, w, 0, 0, ea, eb);
            // Takes whichever of the two angles lies nearer to the start. With a value of 60 and a
            // start of 115 the gaps are 55 and 5, so the supplement of 120 is chosen.
            if (std::fabs(start - w) > std::fabs(start - (180 - w)))
                k->other = 1;
            break;
        }
        case CONSTRAINT_PARALLEL:
            // A point in a parallel constraint means tangency at that end of an arc: against a
            // line when entityB is set, against another arc when the second point is. With neither
            // form present it is plain parallelism of two lines.
            if (c.a.ent >= 0 && c.eb >= 0) {
                Slvs_Constraint* k = make(SLVS_C_ARC_LINE_TANGENT, 0, 0, 0, curve[static_cast<size_t>(c.a.ent)], eb);
                k->other = ArcEndFlag(c.a);
            } else if (c.a.ent >= 0 && c.b.ent >= 0) {
                Slvs_Constraint* k = make(SLVS_C_CURVE_CURVE_TANGENT, 0, 0, 0, curve[static_cast<size_t>(c.a.ent)],
                                          curve[static_cast<size_t>(c.b.ent)]);
                k->other = ArcEndFlag(c.a);
                k->other2 = ArcEndFlag(c.b);
            } else {
                make(SLVS_C_PARALLEL, 0, 0, 0, ea, eb);
            }
            break;
        case CONSTRAINT_PERPENDICULAR:
            make(SLVS_C_PERPENDICULAR, 0, 0, 0, ea, eb);
            break;
        case CONSTRAINT_AT_MIDPOINT:
            make(SLVS_C_AT_MIDPOINT, 0, P(c.a), 0, ea, 0);
            break;
        case CONSTRAINT_EQUAL_LENGTH:
            make(SLVS_C_EQUAL_LENGTH_LINES, 0, 0, 0, ea, eb);
            break;
        case CONSTRAINT_EQUAL_RADIUS:
            make(SLVS_C_EQUAL_RADIUS, 0, 0, 0, ea, eb);
            break;
        case CONSTRAINT_ON_CIRCLE:
            make(SLVS_C_PT_ON_CIRCLE, 0, P(c.a), 0, ea, 0);
            break;
        case CONSTRAINT_HORIZONTAL:
            make(SLVS_C_HORIZONTAL, 0, P(c.a), P(c.b), 0, 0);
            break;
        case CONSTRAINT_VERTICAL:
            make(SLVS_C_VERTICAL, 0, P(c.a), P(c.b), 0, 0);
            break;
        // Other kinds add nothing, so cons can be shorter than Def::cons. The handles still follow
        // the index in the Def, and the failed ones map back correctly.
        default:
            break;
        }
    }

    Outcome Solve(const Def& d)
    {
        Outcome o;
        // One slot more than there are constraints, so the buffer is not empty even for a sketch
        // without any.
        std::vector<Slvs_hConstraint> failed(cons.size() + 1);
        Slvs_System sys;
        std::memset(&sys, 0, sizeof(sys));
        // The library works on these arrays in place and writes the solved values into params,
        // from which they are read below. Nothing may be appended to the vectors while sys points
        // into them.
        sys.param = params.data();
        sys.params = static_cast<int>(params.size());
        sys.entity = ents.data();
        sys.entities = static_cast<int>(ents.size());
        sys.constraint = cons.data();
        sys.constraints = static_cast<int>(cons.size());
        sys.calculateFaileds = 1;
        sys.failed = failed.data();
        // Goes in as the room of the array and comes back as the number of failed constraints,
        // which bounds the loop below.
        sys.faileds = static_cast<int>(failed.size());
        // Only the solve is timed, as on the sketch's side; the arrays were filled in the
        // constructor.
        const double t0 = Now();
        Slvs_Solve(&sys, kSketch);
        o.ms = Now() - t0;
        o.solved = sys.result == SLVS_RESULT_OKAY;
        o.dof = o.solved ? sys.dof : -1;
        o.status = sys.result == SLVS_RESULT_OKAY ? "okay"
                   : sys.result == SLVS_RESULT_INCONSISTENT ? "inconsistent"
                   : sys.result == SLVS_RESULT_DIDNT_CONVERGE ? "didn't converge"
                                                              : "too many unknowns";
        if (!o.solved)
            for (int i = 0; i < sys.faileds; ++i)
                o.named.push_back(static_cast<int>(failed[static_cast<size_t>(i)]) - 1);
        o.ents = d.ents;
        // Undoes the numbering of Param, where handle 1 is index 0, and turns millimetres back
        // into micrometres.
        auto value = [&](Slvs_hParam h) { return params[h - 1].val * 1000; };
        // Searches by handle because an entity's handle is not its index. The first two parameters
        // of a 2D point are its coordinates in the workplane, which here are the sketch's x and y.
        auto at = [&](Slvs_hEntity e, double* xy) {
            for (const Slvs_Entity& s : ents)
                if (s.h == e) {
                    xy[0] = value(s.param[0]);
                    xy[1] = value(s.param[1]);
                }
        };
        for (size_t i = 0; i < d.ents.size(); ++i) {
            const int n = d.ents[i].kind == ENTITY_SEGMENT ? 2 : d.ents[i].kind == ENTITY_ARC ? 3 : 1;
            for (int k = 0; k < n; ++k)
                at(point[k][i], o.ents[i].p[k]);
            if (d.ents[i].kind == ENTITY_CIRCLE)
                o.ents[i].radius = value(radiusParam[i]);
        }
        return o;
    }
};

// ---- what the constraints measure ----------------------------------------------------------

inline const double* At(const std::vector<Ent>& e, Ref r)
{
    // The datum's origin is at zero in both solvers, so one constant serves for either solution.
    static const double zero[2] = {0, 0};
    return r.ent < 0 ? zero : e[static_cast<size_t>(r.ent)].p[r.k];
}

// The quantities a constraint fixes, measured on a solution: distances in micrometres,
// angles in degrees (lines taken modulo 180).
struct Measure {
    // Entries follow the order of the constraints, so two solutions of one Def can be compared
    // entry by entry. Angles are kept apart because they wrap and have to be compared with
    // AngleGap.
    std::vector<double> lengths, angles;
};

inline double LineAngleDeg(const Ent& s)
{
    double a = std::atan2(s.p[1][1] - s.p[0][1], s.p[1][0] - s.p[0][0]) * 180 / M_PI;
    // Makes the angle independent of the direction in which the segment was drawn. A segment at
    // -30 becomes 330 and then 150, and the same one reversed, at 150, becomes 510 and then 150.
    a = std::fmod(a + 360.0, 180.0);
    return a;
}

inline double AngleGap(double a, double b)
{
    // Lines at 179 and 2 degrees are 3 apart and not 177: the difference is 177, and the smaller
    // of 177 and 180 - 177 is taken.
    double g = std::fmod(std::fabs(a - b), 180.0);
    return std::fmin(g, 180.0 - g);
}

// An arc stores no radius, so it is measured from its centre, point 2, to its point 0.
inline double Radius(const Ent& e)
{
    return e.kind == ENTITY_CIRCLE ? e.radius : std::hypot(e.p[0][0] - e.p[2][0], e.p[0][1] - e.p[2][1]);
}

// Measures a solution without asking either solver, so both outcomes go through the same formulas.
// The values are what the geometry shows and not how far it is from the wanted value; a constraint
// that demands equality should give about zero.
inline Measure MeasureAll(const Def& d, const std::vector<Ent>& e)
{
    Measure m;
    auto dist = [](const double* p, const double* q) { return std::hypot(p[0] - q[0], p[1] - q[1]); };
    auto lineDist = [](const double* p, const Ent& s) {
        const double dx = s.p[1][0] - s.p[0][0], dy = s.p[1][1] - s.p[0][1];
        // The cross product divided by the segment's length is the distance to the endless line
        // through it. For a line from (0, 0) to (4, 0) and a point at (1, 3) it is 12 / 4 = 3. The
        // side is lost, so solutions mirrored about the line measure alike.
        return std::fabs(dx * (p[1] - s.p[0][1]) - dy * (p[0] - s.p[0][0])) / std::hypot(dx, dy);
    };
    for (const Con& c : d.cons) {
        const Ent* ea = c.ea >= 0 ? &e[static_cast<size_t>(c.ea)] : nullptr;
        const Ent* eb = c.eb >= 0 ? &e[static_cast<size_t>(c.eb)] : nullptr;
        switch (c.kind) {
        case CONSTRAINT_PT_PT_DISTANCE:
        case CONSTRAINT_POINTS_COINCIDENT:
            m.lengths.push_back(dist(At(e, c.a), At(e, c.b)));
            break;
        case CONSTRAINT_POINT_ON_LINE:
        case CONSTRAINT_PT_LINE_DISTANCE:
            m.lengths.push_back(lineDist(At(e, c.a), *eb));
            break;
        case CONSTRAINT_RADIUS:
            m.lengths.push_back(Radius(*ea));
            break;
        case CONSTRAINT_EQUAL_RADIUS:
            m.lengths.push_back(Radius(*ea) - Radius(*eb));
            break;
        case CONSTRAINT_ON_CIRCLE:
            // The centre is point 0 of a circle but point 2 of an arc. The result is signed:
            // negative inside the circle, positive outside.
            m.lengths.push_back(dist(At(e, c.a), ea->p[ea->kind == ENTITY_CIRCLE ? 0 : 2]) - Radius(*ea));
            break;
        case CONSTRAINT_EQUAL_LENGTH:
            m.lengths.push_back(dist(ea->p[0], ea->p[1]) - dist(eb->p[0], eb->p[1]));
            break;
        case CONSTRAINT_AT_MIDPOINT: {
            const double mid[2] = {(ea->p[0][0] + ea->p[1][0]) / 2, (ea->p[0][1] + ea->p[1][1]) / 2};
            m.lengths.push_back(dist(At(e, c.a), mid));
            break;
        }
        case CONSTRAINT_HORIZONTAL:
            // Signed, unlike the distances above, so a small error shows its direction as well.
            m.lengths.push_back(At(e, c.a)[1] - At(e, c.b)[1]);
            break;
        case CONSTRAINT_VERTICAL:
            m.lengths.push_back(At(e, c.a)[0] - At(e, c.b)[0]);
            break;
        case CONSTRAINT_LINE_LINE_ANGLE:
        case CONSTRAINT_PARALLEL:
        case CONSTRAINT_PERPENDICULAR:
            if (ea && eb) {
                // Adding 360 keeps the difference positive before the remainder is taken: a line
                // at 10 against one at 170 gives -160, then 200, then 20.
                m.angles.push_back(std::fmod(LineAngleDeg(*eb) - LineAngleDeg(*ea) + 360.0, 180.0));
            } else if (c.a.ent >= 0 && eb) {
                // An arc's tangent at its end against a line: the radius there is normal to it.
                const Ent& arc = e[static_cast<size_t>(c.a.ent)];
                const double* p = arc.p[c.a.k];
                // A segment from the arc's centre to the touched end, built only to reuse
                // LineAngleDeg. Where the line is tangent the result is 90.
                Ent radius = {ENTITY_SEGMENT, {{arc.p[2][0], arc.p[2][1]}, {p[0], p[1]}, {0, 0}}, 0};
                m.angles.push_back(std::fmod(LineAngleDeg(*eb) - LineAngleDeg(radius) + 360.0, 180.0));
            } else if (c.a.ent >= 0 && c.b.ent >= 0) {
                const Ent& a = e[static_cast<size_t>(c.a.ent)];
                const Ent& b = e[static_cast<size_t>(c.b.ent)];
                // Two arcs that are tangent where they meet have their radii in one line, so the
                // result is near 0 or just under 180, which AngleGap treats as the same.
                Ent ra = {ENTITY_SEGMENT, {{a.p[2][0], a.p[2][1]}, {a.p[c.a.k][0], a.p[c.a.k][1]}, {0, 0}}, 0};
                Ent rb = {ENTITY_SEGMENT, {{b.p[2][0], b.p[2][1]}, {b.p[c.b.k][0], b.p[c.b.k][1]}, {0, 0}}, 0};
                m.angles.push_back(std::fmod(LineAngleDeg(rb) - LineAngleDeg(ra) + 360.0, 180.0));
            }
            break;
        default:
            break;
        }
    }
    return m;
}

}  // namespace peer
