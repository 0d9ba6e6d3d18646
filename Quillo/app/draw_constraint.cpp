/*
 * Draws the symbol or dimension of a sketch constraint, measures how far the pointer is from it,
 * or gives its label's position. DrawConstraint picks a function by the constraint's kind and
 * passes the mode on: 1 draws, 0 returns the distance from (*x, *y), and 2, known only to the
 * dimensions with a movable label, writes the label's position there. Each function works out its
 * geometry in model units from the sketch's current points, so drawing and hit testing rest on the
 * same figures. Symbol sizes are mostly given in pixels and converted by Px. A mode that a
 * function does not handle gives kNoHit.
 */
#include "Quillo/app/draw_constraint.h"

#include "Quillo/app/QuilloView.h"
#include "Quillo/app/SketchDC.h"
#include "Quillo/trace.h"
#include "Quillo/util.h"
#include "Quillo/view.h"
#include "geometry/AngleRange.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Serves both as a point and as a vector, in model units unless a step says otherwise.
struct V {
    double x = 0, y = 0;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(double k, V a) { return {k * a.x, k * a.y}; }
double Len(V a) { return std::sqrt(a.x * a.x + a.y * a.y); }
// Turns a by t radians from the x axis towards the y axis: (1, 0) turned by pi/2 becomes (0, 1).
V Turn(V a, double t) { return {a.x * std::cos(t) - a.y * std::sin(t), a.x * std::sin(t) + a.y * std::cos(t)}; }
// Keeps the direction and sets the length. A zero vector comes back unchanged, which avoids the
// division by zero, and a negative length reverses the direction, which Radius uses for its
// arrowheads.
V Scaled(V a, double length)
{
    const double n = Len(a);
    return n == 0 ? a : (length / n) * a;
}

// Takes whole pixels, so a halved text size is cut first: Px(s.cx / 2) with a width of 15 converts
// 7.
double Px(int n) { return ToModelLength(n); }
V Pt(hPoint p)
{
    V v;
    SketchGetPoint(p, &v.x, &v.y);
    return v;
}
void MoveTo(V p) { DrawMoveTo(ToScreenX(p.x), ToScreenY(p.y)); }
void LineTo(V p) { DrawLineTo(ToScreenX(p.x), ToScreenY(p.y)); }
void Line(V a, V b)
{
    MoveTo(a);
    LineTo(b);
}
double SegDist(V p, V a, V b)
{
    return PointLineDistance(p.x, p.y, a.x, a.y, b.x - a.x, b.y - a.y, true);
}

// Per-site counters of the reported internal errors.
int g_counters[16];
// Each call site has its own slot in g_counters, 0 to 13 so far out of 16; a new site needs an
// unused one. Returning kNoHit lets a caller report and leave in one statement.
double Report(int line, int slot)
{
    SketchInternalError("draw_constraint", line, &g_counters[slot]);
    return kNoHit;
}

// A datum line has no ends of its own, so the part inside the view stands in for it. Marks placed
// from these ends therefore move when the view is scrolled or zoomed.
V VisibleMiddle(hLine l, V* e0 = nullptr, V* e1 = nullptr)
{
    V a, b;
    ClipLineToView(l, &a.x, &a.y, &b.x, &b.y);
    if (e0)
        *e0 = a;
    if (e1)
        *e1 = b;
    return 0.5 * (a + b);
}

// The lines of sides A and B, their intersection and the corner of the constraint.
void PairCorner(const SketchConstraint& c, V base[2], V dir[2], V* inter, V* corner)
{
    // inter is where the two lines, prolonged if need be, cross; corner is where a symbol can sit
    // on the drawn geometry.
    LineFromEntity(c.lineA, c.entityA, &base[0].x, &base[0].y, &dir[0].x, &dir[0].y);
    LineFromEntity(c.lineB, c.entityB, &base[1].x, &base[1].y, &dir[1].x, &dir[1].y);
    V i;
    // For crossing lines the corner is the segment endpoint nearest to the crossing, or the
    // crossing itself when both sides are datum lines. Without a crossing both results fall back
    // to the base point of side A if it is an entity, else to that of side B, so callers still get
    // a position.
    if (LineIntersect(base[0].x, base[0].y, dir[0].x, dir[0].y, base[1].x, base[1].y, dir[1].x, dir[1].y, &i.x, &i.y)) {
        *inter = i;
        *corner = i;
        if (!c.entityA && !c.entityB)
            return;
        double best = 1e300;
        for (hEntity e : {c.entityA, c.entityB}) {
            if (!e)
                continue;
            for (int k = 0; k < 2; ++k) {
                const V p = Pt(PointKey(e, k));
                const double d = Len(p - i);
                if (d < best) {
                    best = d;
                    *corner = p;
                }
            }
        }
        return;
    }
    *corner = c.entityA ? base[0] : base[1];
    *inter = *corner;
}

SIZE Extent(const char* text, int bold = 0)
{
    SIZE s;
    MeasureText(text, bold, &s);
    return s;
}

// Distance to a disc lying to the right of the label's origin L, and 0 inside it. With offset 20
// and radius 10, a pointer level with L and 35 pixels to its right is 35 - 20 - 10 = 5 pixels
// away; from 10 to 30 pixels it is a hit.
double LabelHit(V L, double* x, double* y, int offset, int radius)
{
    const double d = Len(V{*x, *y} - V{L.x + Px(offset), L.y}) - Px(radius);
    return d < 0 ? 0 : d;
}

void Text(V at, const char* text, int bold = 0)
{
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    DrawTextF(ToScreenX(at.x), ToScreenY(at.y), bold, "%s", text);
}

// Horizontal and vertical.
double HorizontalVertical(int mode, const SketchConstraint& c, double* x, double* y)
{
    if (mode != 0 && mode != 1)
        return Report(269, 0);
    const bool horizontal = c.kind == CONSTRAINT_HORIZONTAL;
    V a, b;
    bool one;
    if (c.lineA) {
        VisibleMiddle(c.lineA, &a, &b);
        one = true;
    } else {
        a = Pt(c.pointA);
        b = Pt(c.pointB);
        // Two points of the same segment are treated like a line and get one mark at the middle.
        // Points of different entities, or of an entity that is not a segment, get a mark each.
        const SketchEntity* e = EntityOf(c.pointA) == EntityOf(c.pointB) ? SketchEntityById(EntityOf(c.pointA)) : nullptr;
        one = e && e->kind == ENTITY_SEGMENT;
    }
    if (one) {
        V m = 0.5 * (a + b);
        if (horizontal)
            m.y += Px(20);
        else
            m.x += Px(7);
        if (mode == 1) {
            Text(m, horizontal ? "_" : "|", 1);
            return 0;
        }
        return Len(V{*x, *y} - V{m.x + Px(3), m.y - Px(8)}) - 10;
    }
    // Puts the left or lower point first, so that the marks, drawn with s = 1 at a and s = -1 at
    // b, point towards each other.
    if (horizontal ? a.x > b.x : a.y > b.y)
        std::swap(a, b);
    if (mode == 1) {
        for (int i = 0; i < 2; ++i) {
            const V p = i == 0 ? a : b;
            const double s = i == 0 ? 1 : -1;
            if (horizontal) {
                Line(p, V{p.x + s * Px(10), p.y});
                // Five strokes one pixel apart make a thick bar from 10 to 16 pixels off the
                // point.
                for (int k = -2; k <= 2; ++k)
                    Line(V{p.x + s * Px(10), p.y + Px(k)}, V{p.x + s * Px(16), p.y + Px(k)});
            } else {
                Line(p, V{p.x, p.y + s * Px(10)});
                for (int k = -2; k <= 2; ++k)
                    Line(V{p.x + Px(k), p.y + s * Px(10)}, V{p.x + Px(k), p.y + s * Px(16)});
            }
        }
        return 0;
    }
    const V p = V{*x, *y};
    // 13 pixels is the middle of the bar drawn from 10 to 16, so the hit test aims at the bar and
    // not at the point.
    const V fa = horizontal ? V{a.x + Px(13), a.y} : V{a.x, a.y + Px(13)};
    const V fb = horizontal ? V{b.x - Px(13), b.y} : V{b.x, b.y - Px(13)};
    return std::fmin(Len(p - fa), Len(p - fb)) - 10;
}

double PointMarkers(int mode, const SketchConstraint& c, double* x, double* y)
{
    if (mode != 0 && mode != 1)
        return Report(317, 1);
    // Coincident points are marked separately, since the two can lie apart while the constraint is
    // not met; the other kinds mark pointA alone.
    const int n = c.kind == CONSTRAINT_POINTS_COINCIDENT ? 2 : 1;
    double best = 1e300;
    for (int i = 0; i < n; ++i) {
        const V p = Pt(i == 0 ? c.pointA : c.pointB);
        if (mode == 1)
            DrawCircleMark(ToScreenX(p.x), ToScreenY(p.y) - 1, 5);
        else
            best = std::fmin(best, std::fabs(Len(V{*x, *y} - p) - Px(5)));
    }
    return mode == 1 ? 0 : best;
}

double ForceParam(int mode, const SketchConstraint& c, double* x, double* y)
{
    if (mode != 0 && mode != 1)
        return Report(359, 2);
    // paramA packs two things: the low 28 bits are the point's handle, and the bit 0x10000000
    // picks the direction of the strokes. When it is set they run horizontally above and below the
    // point, otherwise vertically on either side of it. The mask must come off before the handle
    // is used.
    const V p = Pt(c.paramA & 0x0fffffffu);
    V s[2][2];
    if (c.paramA & 0x10000000u) {
        s[0][0] = V{p.x - Px(12), p.y + Px(5)};
        s[0][1] = V{p.x + Px(12), p.y + Px(5)};
        s[1][0] = V{p.x - Px(12), p.y - Px(5)};
        s[1][1] = V{p.x + Px(12), p.y - Px(5)};
    } else {
        s[0][0] = V{p.x + Px(5), p.y - Px(12)};
        s[0][1] = V{p.x + Px(5), p.y + Px(12)};
        s[1][0] = V{p.x - Px(5), p.y - Px(12)};
        s[1][1] = V{p.x - Px(5), p.y + Px(12)};
    }
    if (mode == 1) {
        Line(s[0][0], s[0][1]);
        Line(s[1][0], s[1][1]);
        return 0;
    }
    const V q{*x, *y};
    return std::fmin(SegDist(q, s[0][0], s[0][1]), SegDist(q, s[1][0], s[1][1]));
}

double ForceAngle(int mode, const SketchConstraint& c, double* x, double* y)
{
    if (mode != 0 && mode != 1)
        return Report(402, 3);
    const V a = Pt(c.pointA), b = Pt(c.pointB);
    const double t = std::atan2(a.y - b.y, a.x - b.x);
    const V u{std::cos(t), std::sin(t)}, n{-std::sin(t), std::cos(t)};
    V s[2][2];
    for (int i = 0; i < 2; ++i) {
        const V c0 = b + (i == 0 ? Px(5) : -Px(5)) * u;
        s[i][0] = c0 - Px(12) * n;
        s[i][1] = c0 + Px(12) * n;
    }
    if (mode == 1) {
        Line(s[0][0], s[0][1]);
        Line(s[1][0], s[1][1]);
        return 0;
    }
    const V q{*x, *y};
    return std::fmin(SegDist(q, s[0][0], s[0][1]), SegDist(q, s[1][0], s[1][1]));
}

double Symmetric(int mode, const SketchConstraint& c, double* x, double* y)
{
    if (mode != 0 && mode != 1)
        return Report(464, 4);
    const V a = Pt(c.pointA), b = Pt(c.pointB);
    V u = a - b;
    const double n = Len(u);
    // Coinciding points leave u at zero; both arrow tips then fall on the points themselves.
    if (n != 0)
        u = (1 / n) * u;
    double best = 1e300;
    for (int i = 0; i < 2; ++i) {
        const V p = i == 0 ? a : b;
        // u points from B to A, so -u at A and u at B make the arrows face each other.
        const V e = i == 0 ? -1.0 * u : u;
        const V tip = p + Px(22) * e;
        if (mode == 1) {
            Line(p, tip);
            // The head's two strokes lie 0.436 radians, or 25 degrees, to either side of the
            // shaft.
            Line(tip, tip - Px(11) * Turn(e, -0.4363323129985824));
            Line(tip, tip - Px(11) * Turn(e, 0.4363323129985824));
        } else
            best = std::fmin(best, Len(V{*x, *y} - tip));
    }
    return mode == 1 ? 0 : best - 9;
}

double Perpendicular(int mode, const SketchConstraint& c, double* x, double* y)
{
    if (mode != 0 && mode != 1)
        return Report(497, 5);
    V base[2], dir[2], inter, corner;
    PairCorner(c, base, dir, &inter, &corner);
    // The mark starts 12 pixels right of and above the corner: a base 15 pixels wide with a stem
    // of the same length from its middle.
    const V s = corner + V{Px(12), Px(12)};
    if (mode == 1) {
        Line(s, s + V{Px(15), 0});
        Line(s + V{Px(15) / 2, 0}, s + V{Px(15) / 2, Px(15)});
        return 0;
    }
    // The distance is taken from the left end of the base and is negative within 15 pixels of it,
    // unlike LabelHit, which stops at 0.
    return Len(V{*x, *y} - s) - Px(15);
}

double Parallel(int mode, const SketchConstraint& c, double* x, double* y)
{
    struct Side {
        bool point = false;
        V mark, d;
    } side[2];
    for (int k = 0; k < 2; ++k) {
        const hEntity e = k == 0 ? c.entityA : c.entityB;
        const hLine l = k == 0 ? c.lineA : c.lineB;
        const hPoint p = k == 0 ? c.pointA : c.pointB;
        // Each side must name exactly one of entity, line and point. This is checked before the
        // mode, so a bad constraint is fatal in all modes.
        if ((e != 0) + (l != 0) + (p != 0) != 1)
            SketchFatalError("draw_constraint", 526);
        if (p) {
            side[k].point = true;
            side[k].mark = Pt(p) + V{Px(10), Px(20)};
            continue;
        }
        V e0, e1;
        if (e) {
            e0 = Pt(PointKey(e, 0));
            e1 = Pt(PointKey(e, 1));
        } else
            VisibleMiddle(l, &e0, &e1);
        // A third of the way from e0: ends at 0 and 30 put the mark at 10. EqualLength uses two
        // thirds, so both marks fit on one segment.
        side[k].mark = (1.0 / 3) * (2.0 * e0 + e1);
        V d = e0 - e1;
        const double n = Len(d);
        // A side of nearly no length keeps its tiny vector instead of being divided by it.
        if (!IsNearlyEqual(n, 0))
            d = (1 / n) * d;
        side[k].d = d;
    }
    if (mode != 0 && mode != 1)
        return Report(591, 6);
    const bool anyPoint = side[0].point || side[1].point;
    if (mode == 1) {
        for (const Side& s : side) {
            if (s.point)
                Text(s.mark, "T", 1);
            else if (!anyPoint) {
                const double sx = ToScreenX(s.mark.x), sy = ToScreenY(s.mark.y);
                const V d = s.d, n{d.y, -d.x};
                // Worked in screen pixels: the two strokes pass 3 pixels on either side of the
                // mark and reach 6 pixels each way. Rounding comes last, so the offsets are not
                // distorted separately.
                for (int sign : {3, -3}) {
                    DrawMoveTo(RoundToInt(sx + sign * n.x - 6 * d.x), RoundToInt(sy + sign * n.y - 6 * d.y));
                    DrawLineTo(RoundToInt(sx + sign * n.x + 6 * d.x), RoundToInt(sy + sign * n.y + 6 * d.y));
                }
            }
        }
        return 0;
    }
    double best = 1e300;
    for (const Side& s : side) {
        double d = Len(V{*x, *y} - s.mark) - Px(10);
        if (d < 0)
            d = 0;
        // With a point on one side only its "T" is drawn, so the other side, which shows nothing,
        // must not be hit.
        if (!s.point && anyPoint)
            d = kNoHit;
        best = std::fmin(best, d);
    }
    return best;
}

double EqualLength(int mode, const SketchConstraint& c, double* x, double* y)
{
    if (mode != 0 && mode != 1)
        return Report(1367, 7);
    char text[32];
    // Both segments carry the constraint's id, which shows the reader which ones belong together.
    std::snprintf(text, sizeof text, "L%d", static_cast<int>(c.id));
    double best = 1e300;
    for (hEntity e : {c.entityA, c.entityB}) {
        const V m = (1.0 / 3) * (Pt(PointKey(e, 0)) + 2.0 * Pt(PointKey(e, 1)));
        if (mode == 1)
            Text(m, text);
        else {
            const double d = Len(V{*x, *y} - m) - Px(10);
            best = std::fmin(best, d < 0 ? 0 : d);
        }
    }
    return mode == 1 ? 0 : best;
}

double EqualRadius(int mode, const SketchConstraint& c, double* x, double* y)
{
    if (mode != 0 && mode != 1)
        return Report(1290, 8);
    char text[32];
    std::snprintf(text, sizeof text, "R%d", static_cast<int>(c.id));
    const SIZE ext = Extent(text);
    double best = 1e300;
    for (hEntity e : {c.entityA, c.entityB}) {
        const SketchEntity* en = SketchEntityById(e);
        V mark;
        // A circle keeps its centre as point 0 and its radius as the parameter e << 16, and the
        // mark goes to its highest y. Otherwise the entity is read as an arc with its ends as
        // points 0 and 1 and its centre as point 2; Radius relies on the same layout.
        if (en && en->kind == ENTITY_CIRCLE) {
            mark = Pt(PointKey(e, 0)) + V{0, SketchGetParam(e << 16)};
        } else {
            const V cc = Pt(PointKey(e, 2)), s = Pt(PointKey(e, 0)), t = Pt(PointKey(e, 1));
            const double as = std::atan2(s.y - cc.y, s.x - cc.x), ae = std::atan2(t.y - cc.y, t.x - cc.x);
            // The arc is followed from start to end with falling angle, and the loops bring the
            // sweep into 0 to 2 pi. A start at 90 degrees and an end at 0 give a sweep of 90 and a
            // middle at 45; swapped, the sweep is 270 and the middle lies at -135.
            double sweep = as - ae;
            while (sweep < 0)
                sweep += 2 * kPi;
            while (sweep >= 2 * kPi)
                sweep -= 2 * kPi;
            const double mid = as - sweep / 2;
            // The mean of both end distances keeps the mark near the arc when the two differ
            // slightly.
            const double rho = (Len(s - cc) + Len(t - cc)) / 2;
            mark = cc + rho * V{std::cos(mid), std::sin(mid)};
        }
        if (mode == 1)
            DrawTextF(ToScreenX(mark.x), ToScreenY(mark.y) + ext.cy + 2, 0, "%s", text);
        else {
            const V centre{mark.x + Px(ext.cx) / 2, mark.y + Px(ext.cy + 2) / 2};
            best = std::fmin(best, Len(V{*x, *y} - centre) - Px(ext.cy));
        }
    }
    return mode == 1 ? 0 : best;
}

// The linear figure between Pa and Pb with its label at L; which extension lines: bit 0 on
// Pb's side from `fromB`, bit 1 on Pa's side from `fromA`.
void LinearFigure(V pa, V pb, V L, const char* text, int ext, V fromA, V fromB, bool ptpt)
{
    const SIZE s = Extent(text);
    // L is taken as the label's upper left corner, T as its middle; the line is placed by T.
    const V T{L.x + Px(s.cx / 2), L.y - Px(s.cy / 2)};
    double len = Len(pb - pa);
    // The sign tells on which side of pa-pb the label lies, and a negative len turns the normal n
    // to that side. With pa (0, 0) and pb (10, 0), T at (5, 3) gives cross = 30 and n = (0, 1),
    // while T at (5, -3) gives -30 and n = (0, -1).
    const double cross = (pb.x - pa.x) * (T.y - pa.y) - (pb.y - pa.y) * (T.x - pa.x);
    if (cross < 0)
        len = -len;
    const double dd = PointLineDistance(T.x, T.y, pa.x, pa.y, pb.x - pa.x, pb.y - pa.y, false);
    const V n = (1 / len) * V{pa.y - pb.y, pb.x - pa.x};
    const V pa1 = pa + dd * n, pb1 = pb + dd * n;
    // The extension lines run half a text height past the dimension line.
    const V pae = pa + (dd + Px(s.cy / 2)) * n, pbe = pb + (dd + Px(s.cy / 2)) * n;
    if (ptpt) {
        Line(pb, pbe);
        Line(pa, pae);
    } else {
        if (ext & 2)
            Line(fromA, pae);
        if (ext & 1)
            Line(fromB, pbe);
    }
    const double gx0 = L.x - Px(2), gx1 = L.x + Px(s.cx + 2);
    const double gy0 = L.y - Px(s.cy / 2 + 5), gy1 = L.y + Px(s.cy / 2 + 2);
    // T lies between the ends when its distances to them add up to the line's length. On a line
    // from 0 to 10, T at 4 gives 4 + 6 - 10 = 0, but T at 12 gives 12 + 2 - 10 = 4 and takes the
    // other branch.
    if (std::fabs(Len(pb1 - T) + Len(pa1 - T) - Len(pb1 - pa1)) < 0.0005) {
        V pc = pb1, qc = pa1;
        // The clipped ends bound the part under the label; only the pieces outside it are drawn,
        // which leaves a gap for the text.
        if (ClipSegmentToRect(&pc.x, &pc.y, &qc.x, &qc.y, gx0, gy0, gx1, gy1)) {
            Line(pb1, pc);
            Line(qc, pa1);
        } else
            Line(pb1, pa1);
    } else {
        // With the label beyond one end, the line starts at the farther end, passes the nearer one
        // and stops at the label's box.
        const V far = Len(pa1 - T) > Len(pb1 - T) ? pa1 : pb1;
        V p = far, t = T;
        ClipSegmentToRect(&p.x, &p.y, &t.x, &t.y, gx0, gy0, gx1, gy1);
        Line(far, p);
    }
    const double h = Px(s.cy);
    for (double a : {15.0, -15.0}) {
        V v = Turn(Scaled(pb1 - pa1, h), a * kPi / 180);
        // When the line is shorter than three head lengths, the heads move outside and point
        // inwards: with h = 10, a line of 25 is too short.
        if (3 * h > Len(pb1 - pa1))
            v = -1.0 * v;
        Line(pb1, pb1 - v);
        Line(pa1, pa1 + v);
    }
    Text(L, text);
}

double PtPtDistance(int mode, const SketchConstraint& c, double* x, double* y)
{
    const V pa = Pt(c.pointA), pb = Pt(c.pointB);
    // The stored offset counts from the middle of the two points, so the label follows them when
    // they move.
    const V L = 0.5 * (pa + pb) + V{c.labelX, c.labelY};
    if (mode == 2) {
        *x = L.x;
        *y = L.y;
        return 0;
    }
    if (mode == 0)
        return LabelHit(L, x, y, 20, 10);
    if (mode != 1)
        return Report(1069, 9);
    LinearFigure(pa, pb, L, FormatLength(std::fabs(c.value), 1, -1), 0, V{}, V{}, true);
    return 0;
}

double LineDistance(int mode, const SketchConstraint& c, double* x, double* y)
{
    V p, base, dir;
    // Chooses a point p and a line to measure to. A segment gives its first endpoint; side A is
    // preferred for p, and side B takes its place when A is a datum line. For two datum lines the
    // base point of line A serves.
    if (c.kind == CONSTRAINT_PT_LINE_DISTANCE) {
        p = Pt(c.pointA);
        LineFromEntity(c.lineB, c.entityB, &base.x, &base.y, &dir.x, &dir.y);
    } else if (c.entityA) {
        p = Pt(PointKey(c.entityA, 0));
        LineFromEntity(c.lineB, c.entityB, &base.x, &base.y, &dir.x, &dir.y);
    } else if (c.entityB) {
        p = Pt(PointKey(c.entityB, 0));
        LineFromEntity(c.lineA, 0, &base.x, &base.y, &dir.x, &dir.y);
    } else {
        V d;
        LineFromDatum(c.lineA, &p.x, &p.y, &d.x, &d.y);
        LineFromEntity(c.lineB, 0, &base.x, &base.y, &dir.x, &dir.y);
    }
    V f;
    ProjectPointOnLine(&f.x, &f.y, p.x, p.y, base.x, base.y, dir.x, dir.y);
    const V q = c.entityB ? Pt(PointKey(c.entityB, 0)) : f;
    const V L = 0.5 * (p + f) + V{c.labelX, c.labelY};
    if (mode == 2) {
        *x = L.x;
        *y = L.y;
        return 0;
    }
    if (mode == 0)
        return LabelHit(L, x, y, 20, 10);
    if (mode != 1)
        return Report(756, 10);
    double factor = 1;
    // A diameter is drawn at twice the distance with the axis in the middle, and factor doubles
    // the number to match. With p at 10 and f at 0, f normally moves to -10; for two lines with an
    // entity as side A it is p that moves, to 20. L was computed before this, so the label stays
    // where modes 0 and 2 place it.
    if (c.flags & CONSTRAINT_DIAMETER) {
        if (c.kind == CONSTRAINT_LINE_LINE_DISTANCE && !c.lineA)
            p = f + 2.0 * (p - f);
        else
            f = p + 2.0 * (f - p);
        factor = 2;
    }
    // Two datum lines leave ext at 0 and get no extension lines.
    int ext = 0;
    if (c.entityA || (c.entityB && c.kind == CONSTRAINT_PT_LINE_DISTANCE))
        ext |= 2;
    if (c.entityA || c.entityB || c.pointA)
        ext |= 1;
    LinearFigure(f, p, L, FormatLength(std::fabs(c.value), factor, -1), ext, q, p, false);
    return 0;
}

double Angle(int mode, const SketchConstraint& c, double* x, double* y)
{
    V base[2], dir[2], inter, corner;
    PairCorner(c, base, dir, &inter, &corner);
    const V I = inter;
    const V L = I + V{c.labelX, c.labelY};
    if (mode == 2) {
        *x = L.x;
        *y = L.y;
        return 0;
    }
    if (mode == 0)
        return LabelHit(L, x, y, 20, 10);
    if (mode != 1)
        return Report(943, 11);
    char text[64];
    std::snprintf(text, sizeof text, "%.1f\xb0", std::fabs(c.value));
    Text(L, text);
    const SIZE s = Extent(text);
    const double W = Px(s.cx), H = Px(s.cy);
    const V T = L + V{W / 2, -H / 2};
    const double r = Len(T - I), phi = std::atan2(T.y - I.y, T.x - I.x);
    // Ends the arc short of the label, by the label's reach in direction phi plus 5 pixels: r =
    // 100, a reach of 15 and a 5 pixel gap worth 5 units give R = 80.
    const double R = r - EllipseRadius(W / 2, H / 2, phi) - Px(5);
    double a[2];
    for (int k = 0; k < 2; ++k) {
        const V end = base[k] - dir[k];
        // Finds the ray from the crossing along each side. Normally it runs against dir, but if
        // base - dir is the crossing itself the side lies the other way: base (10, 0) and dir (10,
        // 0) with the crossing at the origin give angle 0, not 180 degrees.
        a[k] = IsNearlyEqual(end.x, I.x) && IsNearlyEqual(end.y, I.y) ? std::atan2(dir[k].y, dir[k].x)
                                                                     : std::atan2(-dir[k].y, -dir[k].x);
    }
    double D = NormalizeAngle(a[1] - a[0]);
    const double deg = std::fabs(D) * 180 / kPi, v = std::fabs(c.value);
    // Two lines form an angle and its supplement; the one closer to the value is drawn. For a
    // value of 120 and a measured 60, the errors are 60 and 0, so the first ray is turned round.
    if (std::fabs(v - deg) > std::fabs(v - std::fabs(180 - deg))) {
        a[0] += kPi;
        D = NormalizeAngle(a[1] - a[0]);
    }
    // If the label lies behind the opening, both rays turn by pi. The opposite angle is equally
    // large, so the value still fits.
    if (std::fabs(NormalizeAngle(a[0] + D / 2 - phi)) > kPi / 2) {
        a[0] += kPi;
        a[1] += kPi;
    }
    MoveTo(I + R * V{std::cos(a[0]), std::sin(a[0])});
    for (int i = 1; i <= 29; ++i) {
        const double t = a[0] + i * D / 29;
        LineTo(I + R * V{std::cos(t), std::sin(t)});
    }
    for (int k = 0; k < 2; ++k) {
        const V E = I + R * V{std::cos(a[k]), std::sin(a[k])};
        V v0 = Scaled(Turn(k == 0 ? E - I : I - E, kPi / 2), H);
        V b1 = Turn(v0, 15 * kPi / 180), b2 = Turn(v0, -15 * kPi / 180);
        if (a[1] > a[0]) {
            b1 = -1.0 * b1;
            b2 = -1.0 * b2;
        }
        Line(E, E - b2);
        Line(E, E - b1);
    }
    for (int k = 0; k < 2; ++k) {
        const hEntity e = k == 0 ? c.entityA : c.entityB;
        if (!e)
            continue;
        const V S = Pt(PointKey(e, 0));
        // The line to the segment's first endpoint crosses the arc by 5 pixels whether that
        // endpoint is inside or outside it.
        const double rho = Len(S - I) <= R ? R + Px(5) : R - Px(5);
        Line(I + rho * V{std::cos(a[k]), std::sin(a[k])}, S);
    }
    return 0;
}

double Radius(int mode, const SketchConstraint& c, double* x, double* y)
{
    const SketchEntity* en = SketchEntityById(c.entityA);
    V C;
    double r;
    if (en && en->kind == ENTITY_CIRCLE) {
        C = Pt(PointKey(c.entityA, 0));
        r = SketchGetParam(c.entityA << 16);
    } else {
        C = Pt(PointKey(c.entityA, 2));
        r = Len(Pt(PointKey(c.entityA, 0)) - C);
    }
    const V L = C + V{c.labelX, c.labelY};
    if (mode == 2) {
        *x = L.x;
        *y = L.y;
        return 0;
    }
    if (mode == 0)
        return LabelHit(L, x, y, 20, 10);
    if (mode != 1)
        return kNoHit;
    const bool dia = (c.flags & CONSTRAINT_DIAMETER) != 0;
    char text[64];
    // The value is held as a diameter, so a radius label halves it: 10 reads as 10 after "D" but
    // as 5 after "R".
    std::snprintf(text, sizeof text, dia ? "D%s" : "R%s", FormatLength(c.value, dia ? 1 : 0.5, -1));
    Text(L, text);
    const SIZE s = Extent(text);
    const double W = Px(s.cx), H = Px(s.cy);
    const V T = L + V{W / 2, -H / 2};
    const V v = C - T;
    const double dc = Len(v);
    // A label centred on the circle's centre has no direction, so the x axis is used.
    const V u = dc == 0 ? V{1, 0} : (1 / dc) * v;
    const double phi = std::atan2(v.y, v.x);
    const double cs = std::cos(2 * (phi - kPi / 4));
    const double rho = EllipseRadius(W / 2, H / 2, phi) + Px(3) - Px(10) * cs * cs;
    // u points from the label to the centre, which makes pc the point of the circle nearest to the
    // label. q is the leader's end at the label, facing the circle from whichever side the label
    // is on.
    const V pc = C - r * u;
    const V q = dc > r ? T + rho * u : T - rho * u;
    if (!(dia && dc < r))
        Line(pc, q);
    // For a diameter with the label outside, the negative length turns the head over, so that it
    // lies inside the circle on the line drawn across it.
    V w = Scaled(pc - q, dia && dc > r ? -H : H);
    Line(pc, pc - Turn(w, 15 * kPi / 180));
    Line(pc, pc - Turn(w, -15 * kPi / 180));
    if (dia) {
        const V po = C + r * u;
        if (dc > r)
            Line(po, pc);
        else {
            V a = po, b = pc;
            const double gx0 = T.x - W / 2 - Px(2), gx1 = T.x + W / 2 + Px(2);
            const double gy0 = T.y - Px(s.cy / 2 + 2), gy1 = T.y + Px(s.cy + 2);
            // With the label inside, the diameter is broken where it would run through the text.
            if (ClipSegmentToRect(&a.x, &a.y, &b.x, &b.y, gx0, gy0, gx1, gy1)) {
                Line(po, a);
                Line(b, pc);
            } else
                Line(po, pc);
        }
        const V wo = Scaled(po - pc, H);
        Line(po, po - Turn(wo, 15 * kPi / 180));
        Line(po, po - Turn(wo, -15 * kPi / 180));
    }
    return 0;
}

double Scale(int mode, const SketchConstraint& c, double* x, double* y)
{
    const V s0 = Pt(PointKey(c.entityA, 0)), s1 = Pt(PointKey(c.entityA, 1));
    const V L = s0 + V{c.labelX, c.labelY};
    if (mode == 2) {
        *x = L.x;
        *y = L.y;
        return 0;
    }
    if (mode == 0)
        return LabelHit(L, x, y, 40, 20);
    if (mode != 1)
        return Report(1420, 12);
    const V u = Scaled(s1 - s0, 1);
    // t is the signed distance of the label from the segment's line, so both side lines end level
    // with it. Ends (0, 0) and (10, 0) and a label at (4, 7) give t = 7 and lines going up by 7.
    const double t = (L.y - s0.y) * u.x - (L.x - s0.x) * u.y;
    const V e = t * V{-u.y, u.x};
    Line(s0, s0 + e);
    Line(s1, s1 + e);
    DrawTextF(ToScreenX(L.x), ToScreenY(L.y), 0, "%.4g%s:1", c.value, c.kind == CONSTRAINT_SCALE_MM ? " mm" : "\"");
    return 0;
}

}  // namespace

bool ConstraintHasValue(const SketchConstraint& c)
{
    // These are the kinds whose drawing functions also answer mode 2; a new dimension has to be
    // added here as well as to the switch in DrawConstraint.
    switch (c.kind) {
    case CONSTRAINT_PT_PT_DISTANCE:
    case CONSTRAINT_PT_LINE_DISTANCE:
    case CONSTRAINT_LINE_LINE_DISTANCE:
    case CONSTRAINT_RADIUS:
    case CONSTRAINT_LINE_LINE_ANGLE:
    case CONSTRAINT_SCALE_MM:
    case CONSTRAINT_SCALE_INCH: return true;
    default: return false;
    }
}

double DrawConstraint(int mode, const SketchConstraint& c, double* x, double* y)
{
    // A hidden constraint can be neither drawn nor hit, and in mode 2 *x and *y keep their old
    // values.
    if (c.flags & CONSTRAINT_HIDDEN)
        return kNoHit;
    int remembered = -1;
    if ((c.flags & CONSTRAINT_TOGETHER) && mode == 1) {
        // SetDrawColor returns the colour it replaces. If that was 16 or 17 it is put back at once
        // and takes precedence over 24; any other is remembered and restored after drawing, so
        // later figures are unaffected.
        const int before = SetDrawColor(24);
        if (before == 16 || before == 17)
            SetDrawColor(before);
        else
            remembered = before;
    }
    double result;
    switch (static_cast<unsigned>(c.kind)) {
    case CONSTRAINT_HORIZONTAL:
    case CONSTRAINT_VERTICAL: result = HorizontalVertical(mode, c, x, y); break;
    case CONSTRAINT_POINTS_COINCIDENT:
    case CONSTRAINT_POINT_ON_LINE:
    case CONSTRAINT_AT_MIDPOINT:
    case CONSTRAINT_ON_CIRCLE: result = PointMarkers(mode, c, x, y); break;
    case CONSTRAINT_FORCE_PARAM: result = ForceParam(mode, c, x, y); break;
    case CONSTRAINT_FORCE_ANGLE: result = ForceAngle(mode, c, x, y); break;
    case CONSTRAINT_SYMMETRIC: result = Symmetric(mode, c, x, y); break;
    case CONSTRAINT_PERPENDICULAR: result = Perpendicular(mode, c, x, y); break;
    case CONSTRAINT_PARALLEL: result = Parallel(mode, c, x, y); break;
    case CONSTRAINT_EQUAL_LENGTH: result = EqualLength(mode, c, x, y); break;
    case CONSTRAINT_EQUAL_RADIUS: result = EqualRadius(mode, c, x, y); break;
    case CONSTRAINT_PT_PT_DISTANCE: result = PtPtDistance(mode, c, x, y); break;
    case CONSTRAINT_PT_LINE_DISTANCE:
    case CONSTRAINT_LINE_LINE_DISTANCE: result = LineDistance(mode, c, x, y); break;
    case CONSTRAINT_LINE_LINE_ANGLE: result = Angle(mode, c, x, y); break;
    case CONSTRAINT_RADIUS: result = Radius(mode, c, x, y); break;
    case CONSTRAINT_SCALE_MM:
    case CONSTRAINT_SCALE_INCH: result = Scale(mode, c, x, y); break;
    default:
        result = Report(1425, 13);
        break;
    }
    if (remembered >= 0)
        SetDrawColor(remembered);
    return result;
}
