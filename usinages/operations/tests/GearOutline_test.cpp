// Outlines of involute gears, roller-chain sprockets and radial rectangles, checked against
// the involute and chain-pitch formulas themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/IntersectArray.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "operations/GearOutline.h"

namespace {

// Holds the shared intersection storage for the length of a test. Each test declares it before its
// outlines, so C++ destroys it after them, and the elements are deleted while the storage still
// exists.
struct GearIntersections {
    GearIntersections() { AllocIntersections(); }
    ~GearIntersections() { FreeIntersections(); }
};

// An outline that deletes its elements.
struct Outline {
    CGrElemTree tree;
    ~Outline() { DeleteElems(&tree); }
    // The vector borrows the pointers: the tree still owns the elements, so they may be used as
    // long as the Outline lives, and changes made through them change the outline itself.
    std::vector<CGeometrie*> Elements() const
    {
        std::vector<CGeometrie*> v;
        for (POSITION pos = tree.GetHeadPosition(); pos;)
            v.push_back(dynamic_cast<CGeometrie*>(tree.GetNext(pos)));
        return v;
    }
    size_t Count() const { return static_cast<size_t>(tree.GetCount()); }
};

// The pitch diameter is z * m = 40, so 44 and 35 give the tip radius 22 and root radius 17.5 that
// the tests write as numbers. The base radius, 18.794, lies between them, which gives the flank
// both a radial and an involute part.
constexpr double kZ = 20, kM = 2, kDe = 44, kDs = 35;
const double kAlpha = 20.0 * GEOM_PI / 180.0;

// The tooth count of the full circle stays kZ; n says how many of those teeth are built. With n =
// 20 the chain closes, with fewer it stays open.
void StandardGear(Outline& o, double n = 20, double de = kDe, double rt = 0, double rr = 0, bool autoTip = false,
                  bool autoRoot = false)
{
    Gear_Build_Profile(kZ, n, 0, kM, de, kDs, kAlpha, 0, 0, rt, rr, autoTip, autoRoot, &o.tree);
}

double PolarAngle(const CVector& p) { return std::atan2(p.y, p.x); }

// The angle folded onto the first tooth: in (-pi/z, pi/z].
double FoldedAngle(const CVector& p, double z)
{
    const double step = 2.0 * GEOM_PI / z;
    double a = PolarAngle(p);
    // Takes off the nearest whole number of tooth steps. With z = 20 the step is 18 degrees, so
    // 100 degrees gives round(5.56) = 6 and folds to 100 - 108 = -8. A tooth's centre line folds
    // to 0; the middle of a gap lies half a step away, where rounding decides the sign.
    a -= step * std::round(a / step);
    return a;
}

// t runs from 0 at the element's start to 1 at its end, in the direction of the chain.
CVector PointAt(CGeometrie& e, double t)
{
    CVector p;
    e.GetPointAt(t, &p);
    return p;
}

// Every element starts where the one before ends (and, closed, the first where the last ends).
void ExpectChain(const std::vector<CGeometrie*>& v, bool closed, double tol = 1e-6)
{
    // Written as i + 1 < size because size() - 1 would wrap round to a huge value for an empty
    // vector. An empty chain passes this function without any check, so callers test for elements
    // themselves.
    for (size_t i = 0; i + 1 < v.size(); ++i)
        EXPECT_LT(Elem_EndPoint(*v[i]).Dist(Elem_StartPoint(*v[i + 1])), tol) << "joint " << i;
    if (!v.empty()) {
        // An open chain must have a real gap here, so a partial outline that closes on itself
        // fails too.
        const double gap = Elem_EndPoint(*v.back()).Dist(Elem_StartPoint(*v.front()));
        if (closed)
            EXPECT_LT(gap, tol);
        else
            EXPECT_GT(gap, tol);
    }
}

// Twice the signed area of the polygon through points sampled along the chain.
double SignedArea(const std::vector<CGeometrie*>& v)
{
    std::vector<CVector> pts;
    // Samples at 0 to 7/8 leave out each element's end, since the next element starts at that
    // point.
    for (CGeometrie* e : v)
        for (int k = 0; k < 8; ++k)
            pts.push_back(PointAt(*e, k / 8.0));
    double a = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const CVector& p = pts[i];
        const CVector& q = pts[(i + 1) % pts.size()];
        // The shoelace sum: positive for a counter-clockwise chain, negative for a clockwise one.
        // It reads x and y alone, so an outline standing edge-on to the XY plane gives 0. The
        // counter-clockwise unit square gives 2.
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

// Whether the chain turns smoothly from a into b: the direction in which it leaves a's end
// (from a point just before it) is the one in which it enters b (to a point just after).
bool Tangent(CGeometrie& a, CGeometrie& b, double tol = 1e-4)
{
    // Very short chords stand in for the tangents at the joint, which works for arcs and segments
    // alike.
    CVector u = Elem_EndPoint(a) - PointAt(a, 1 - 1e-6), w = PointAt(b, 1e-6) - Elem_StartPoint(b);
    // The chords' lengths depend on the elements' lengths; made unit vectors, their cross product
    // is the sine of the angle between them and can be compared with a fixed tolerance.
    u.Normalize();
    w.Normalize();
    // The cross product is also near 0 when the chain doubles back on itself, and the positive dot
    // product rules that out. A tolerance of 1e-4 allows about 0.006 degrees.
    return u.Dot(w) > 0 && std::fabs(u.x * w.y - u.y * w.x) < tol;
}

bool HasEndNear(const std::vector<CGeometrie*>& v, const CVector& p, double tol = 1e-6)
{
    for (CGeometrie* e : v)
        if (Elem_EndPoint(*e).Dist(p) < tol || Elem_StartPoint(*e).Dist(p) < tol)
            return true;
    return false;
}

// The involute's polar angle at radius r for the gear of the tests: psi_b - inv(alpha_r).
double InvolutePolarAngle(double r)
{
    // Half the tooth's angle at the base circle: pi/40 + 0.0149 = 0.0934 rad, about 5.35 degrees.
    // At the pitch radius 20 the pressure angle is kAlpha again, the involute terms cancel and
    // pi/40 remains, a quarter of the tooth step on each side of the centre line.
    const double psiB = GEOM_PI / (2.0 * kZ) + std::tan(kAlpha) - kAlpha;
    const double rb = kZ * kM * std::cos(kAlpha) / 2.0;
    // No involute exists inside the base circle; the flank runs radially there, at a constant
    // angle. The early return also keeps acos below from an argument above 1.
    if (r <= rb)
        return psiB;
    const double ar = std::acos(rb / r);
    return psiB - (std::tan(ar) - ar);
}

}  // namespace

TEST(GearOutline, TheInvoluteGearFollowsTheInvoluteFormula)
{
    GearIntersections scope;
    Outline o;
    StandardGear(o);
    const auto v = o.Elements();
    ASSERT_FALSE(v.empty());
    // All 20 teeth must contribute the same number of elements.
    EXPECT_EQ(v.size() % 20, 0u);
    ExpectChain(v, true);
    EXPECT_LT(SignedArea(v), 0.0) << "clockwise";
    for (CGeometrie* e : v) {
        const double rs = Elem_StartPoint(*e).Length(), re = Elem_EndPoint(*e).Length();
        EXPECT_GE(rs, 17.5 - 1e-9);
        EXPECT_LE(rs, 22 + 1e-9);
        EXPECT_GE(re, 17.5 - 1e-9);
        EXPECT_LE(re, 22 + 1e-9);
    }
    // Symmetric about the X axis, the tip arc of the first tooth through (22, 0).
    for (CGeometrie* e : v) {
        // Mirroring the start points is enough: in a closed chain each start is also the end of
        // the element before.
        const CVector s = Elem_StartPoint(*e);
        EXPECT_TRUE(HasEndNear(v, CVector(s.x, -s.y, s.z), 1e-5)) << s.x << " " << s.y;
    }
    bool tipOnAxis = false;
    for (CGeometrie* e : v) {
        const CVector p(22, 0, 0);
        // Type 3 marks an arc, and it is tested first so that the cast in the body is valid. The
        // radius is compared by absolute value, which leaves its sign out of the check.
        if (e->GetType() == 3 && e->IsPointOn(&p, 1, 1e-9)) {
            tipOnAxis = true;
            EXPECT_NEAR(std::fabs(static_cast<CArc_type*>(e)->GetRadius()), 22.0, 1e-9);
        }
    }
    EXPECT_TRUE(tipOnAxis);
    // Every flank point, on both sides of every tooth, at its polar angle: radial below the
    // base radius 18.794, psi_b - (tan a_r - a_r) above it.
    const double rb = kZ * kM * std::cos(kAlpha) / 2.0;
    EXPECT_NEAR(rb, 18.794, 5e-4);
    int radial = 0, involute = 0;
    for (CGeometrie* e : v)
        for (int k = 0; k <= 16; ++k) {
            const CVector p = PointAt(*e, k / 16.0);
            const double r = p.Length();
            // The small margin also drops the joints that lie on the two circles themselves, where
            // rounding could put a point on either side.
            if (r < 17.5 + 1e-6 || r > 22 - 1e-6)
                continue;  // root and tip arcs
            // The absolute value lays both flanks of a tooth on the same curve, so one formula
            // checks them both.
            const double a = std::fabs(FoldedAngle(p, kZ));
            // Dividing by r turns a distance of 0.005 along the circle into an angle, so the
            // allowed deviation from the curve is the same length at each radius.
            EXPECT_NEAR(a, InvolutePolarAngle(r), 0.005 / r) << "r " << r;
            if (r < rb)
                ++radial;
            else
                ++involute;
        }
    // Without these counts, an outline made of nothing but root and tip arcs would skip each
    // sample and pass.
    EXPECT_GT(radial, 20);
    EXPECT_GT(involute, 100);
}

TEST(GearOutline, TheFlankAloneIsOneSideOfTheFirstTooth)
{
    GearIntersections scope;
    Outline o;
    EXPECT_EQ(Gear_Involute_Flank(kZ, kM, kDe, kDs, kAlpha, 0, 0, &o.tree), 100);
    const auto v = o.Elements();
    ASSERT_FALSE(v.empty());
    ExpectChain(v, false);
    // The flank runs outwards, from the root circle to the tip circle, on the side of the tooth
    // where y is positive.
    EXPECT_NEAR(Elem_StartPoint(*v.front()).Length(), 17.5, 1e-9);
    EXPECT_NEAR(Elem_EndPoint(*v.back()).Length(), 22.0, 1e-9);
    for (CGeometrie* e : v)
        EXPECT_GT(Elem_EndPoint(*e).y, 0.0);
    // A profile shift and a thickness allowance change the half angle at the base circle.
    Outline shifted;
    Gear_Involute_Flank(kZ, kM, kDe, kDs, kAlpha, 0.5, 0.1, &shifted.tree);
    // With shift 0.5 and allowance 0.1 the bracket grows from 1.5708 to 1.7219, so the half angle
    // becomes 0.1010 rad instead of 0.0934. With both at 0 the formula falls back to the one in
    // InvolutePolarAngle.
    const double psiB = (GEOM_PI / 2 + 2 * (0.5 * std::tan(kAlpha) - 0.1 / std::cos(kAlpha))) / kZ +
                         std::tan(kAlpha) - kAlpha;
    // The flank starts at radius 17.5, below the base circle, so its first point lies on the
    // radial part and shows the base half angle directly.
    EXPECT_NEAR(PolarAngle(Elem_StartPoint(*shifted.Elements().front())), psiB, 1e-9);
    Outline none;
    EXPECT_EQ(Gear_Involute_Flank(kZ, 0, kDe, kDs, kAlpha, 0, 0, &none.tree), 0);
    EXPECT_EQ(none.Count(), 0u);
}

TEST(GearOutline, APointedToothEndsOnTheAxis)
{
    GearIntersections scope;
    Outline o;
    // A tip radius of 25 lies beyond the point where the two flanks of a tooth meet, at about
    // 23.08, so the tip circle cuts nothing.
    StandardGear(o, 20, 50);
    const auto v = o.Elements();
    ASSERT_FALSE(v.empty());
    ExpectChain(v, true);
    // Where the involute meets the X axis: inv(a_r) = psi_b.
    const double psiB = GEOM_PI / 40 + std::tan(kAlpha) - kAlpha;
    // tan(x) - x rises over this range, from 0.0003 at 0.1 to 1.37 at 1.2, so the root is
    // bracketed. Sixty halvings shrink the interval below the precision of a double.
    double lo = 0.1, hi = 1.2;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (std::tan(mid) - mid < psiB ? lo : hi) = mid;
    }
    const double rTip = 18.79385 / std::cos(lo);
    double rMax = 0;
    for (CGeometrie* e : v) {
        rMax = std::max(rMax, Elem_EndPoint(*e).Length());
        EXPECT_FALSE(e->GetType() == 3 && std::fabs(std::fabs(static_cast<CArc_type*>(e)->GetRadius()) - 25) < 1e-3)
            << "no tip arc";
    }
    // The height is compared loosely with the exact involute, while the next check uses the
    // measured rMax, so that the point's place on the axis can be held to 1e-6.
    EXPECT_NEAR(rMax, rTip, 0.01);
    EXPECT_TRUE(HasEndNear(v, CVector(rMax, 0, 0), 1e-6));
}

TEST(GearOutline, APartialGearBeginsAndEndsInTheMiddleOfAGap)
{
    GearIntersections scope;
    Outline full, part;
    StandardGear(full);
    // Five teeth have four whole gaps between them and half a gap at each end, so six root arcs
    // instead of five; hence the one element more than a quarter of the full gear.
    StandardGear(part, 5);
    const auto v = part.Elements();
    ASSERT_FALSE(v.empty());
    ExpectChain(v, false);
    const CVector s = Elem_StartPoint(*v.front()), e = Elem_EndPoint(*v.back());
    EXPECT_NEAR(s.Length(), 17.5, 1e-9);
    EXPECT_NEAR(PolarAngle(s), GEOM_PI / 20, 1e-9);
    EXPECT_NEAR(e.Length(), 17.5, 1e-9);
    // The chain runs clockwise: it starts at +9 degrees and covers five steps of 18, ending at 9 -
    // 90 = -81 degrees.
    EXPECT_NEAR(PolarAngle(e), GEOM_PI / 20 - 5 * 2 * GEOM_PI / 20, 1e-9);
    // Five teeth of the whole gear's, and the half gaps at both ends.
    EXPECT_EQ(v.size(), full.Count() / 4 + 1);
}

TEST(GearOutline, AutomaticFilletsAreTangentArcsThroughTipAndGapMiddle)
{
    GearIntersections scope;
    {
        Outline o;
        StandardGear(o, 20, kDe, 0, 0, true, false);
        const auto v = o.Elements();
        ASSERT_FALSE(v.empty());
        ExpectChain(v, true);
        // The size of the vector stands for "not found"; the assertion after the loop stops the
        // test before it could be used as an index.
        size_t tip = v.size();
        for (size_t i = 0; i < v.size(); ++i) {
            const CVector p(22, 0, 0);
            if (v[i]->IsPointOn(&p, 1, 1e-6))
                tip = i;
        }
        ASSERT_LT(tip, v.size());
        ASSERT_EQ(v[tip]->GetType(), 3);
        // The neighbours are taken without wrapping round, so the first tooth's tip arc must be
        // neither the first nor the last element of the chain.
        EXPECT_TRUE(Tangent(*v[tip - 1], *v[tip]));
        EXPECT_TRUE(Tangent(*v[tip], *v[tip + 1]));
        // A plain tip arc also passes through (22, 0) but has radius 22; a smaller radius shows
        // that the fillet has replaced it.
        EXPECT_LT(std::fabs(static_cast<CArc_type*>(v[tip])->GetRadius()), 22.0);
    }
    {
        Outline o;
        StandardGear(o, 20, kDe, 0, 0, false, true);
        const auto v = o.Elements();
        ASSERT_FALSE(v.empty());
        ExpectChain(v, true);
        const CVector gap(17.5 * std::cos(GEOM_PI / 20), 17.5 * std::sin(GEOM_PI / 20), 0);
        size_t root = v.size();
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i]->IsPointOn(&gap, 1, 1e-6))
                root = i;
        ASSERT_LT(root, v.size());
        ASSERT_EQ(v[root]->GetType(), 3);
        // Adding the size before taking 1 off keeps the unsigned index from wrapping when root is
        // 0, which then gives the last element.
        const size_t before = (root + v.size() - 1) % v.size(), after = (root + 1) % v.size();
        EXPECT_TRUE(Tangent(*v[before], *v[root]));
        EXPECT_TRUE(Tangent(*v[root], *v[after]));
    }
}

TEST(GearOutline, FilletsOfARadius)
{
    GearIntersections scope;
    Outline o;
    StandardGear(o, 20, kDe, 0.5, 0.5);
    const auto v = o.Elements();
    ASSERT_FALSE(v.empty());
    ExpectChain(v, true, 1e-4);
    int fillets = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        CGeometrie* e = v[i];
        if (e->GetType() == 3 && std::fabs(std::fabs(static_cast<CArc_type*>(e)->GetRadius()) - 0.5) < 1e-6) {
            ++fillets;
            EXPECT_TRUE(Tangent(*v[(i + v.size() - 1) % v.size()], *e, 2e-3)) << i;
            EXPECT_TRUE(Tangent(*e, *v[(i + 1) % v.size()], 2e-3)) << i;
        }
    }
    // Each tooth has two fillets at its tip and two at its root.
    EXPECT_EQ(fillets, 4 * 20);
    // A radius that fits nowhere: no gear.
    Outline tooBig;
    // A fillet that can't be fitted leaves the tree empty rather than giving a gear without
    // fillets.
    StandardGear(tooBig, 20, kDe, 40, 0);
    EXPECT_EQ(tooBig.Count(), 0u);
    Outline rootTooBig;
    StandardGear(rootTooBig, 20, kDe, 0, 40);
    EXPECT_EQ(rootTooBig.Count(), 0u);
}

TEST(GearOutline, DegenerateGearsAreEmpty)
{
    GearIntersections scope;
    // The columns are tooth count, module, tip diameter and root diameter. In turn: no module, no
    // teeth, no root circle, and a tip circle equal to the root circle, which leaves no tooth
    // height.
    const double cases[][4] = {{20, 0, 44, 35}, {0, 2, 44, 35}, {20, 2, 44, 0}, {20, 2, 35, 35}};
    for (const auto& c : cases) {
        Outline o;
        Gear_Build_Profile(c[0], c[0], 0, c[1], c[2], c[3], kAlpha, 0, 0, 0, 0, false, false, &o.tree);
        EXPECT_EQ(o.Count(), 0u) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    }
}

// ---- sprockets ----

namespace {

constexpr double kPitch = 12.7, kRoller = 8.51, kTeeth = 18;

// Neighbouring roller centres are one pitch apart as a chord, so R = p / (2 sin(pi/z)); for 18
// teeth the half angle is 10 degrees and R is about 36.57.
double PitchRadius() { return 6.35 / std::sin(10.0 * GEOM_PI / 180.0); }

void Sprocket(Outline& o, double dt, double n = kTeeth, double rt = 0, bool autoTip = false)
{
    Gear_Build_Profile_Alt(kTeeth, n, 2, kPitch, dt, kRoller, 0, rt, autoTip, &o.tree);
}

}  // namespace

TEST(SprocketOutline, SeatsLieOnThePitchCircleAndFlanksAreTangent)
{
    GearIntersections scope;
    EXPECT_NEAR(PitchRadius(), 36.57, 0.005);
    EXPECT_NEAR(PitchRadius(), kPitch / std::sin(GEOM_PI / kTeeth) / 2, 1e-9);
    // At 100 the flanks meet before the tip circle and the teeth are pointed; at 80 the circle of
    // radius 40 cuts them and each tooth gets a tip arc.
    for (double dt : {100.0, 80.0}) {
        Outline o;
        Sprocket(o, dt);
        const auto v = o.Elements();
        ASSERT_FALSE(v.empty()) << dt;
        ExpectChain(v, true);
        EXPECT_LT(SignedArea(v), 0.0);
        int seats = 0, tips = 0;
        for (CGeometrie* e : v) {
            // The whole outline consists of arcs; stopping here on any other type keeps the cast
            // below valid.
            ASSERT_EQ(e->GetType(), 3);
            auto* a = static_cast<CArc_type*>(e);
            a->Update();
            if (std::fabs(std::fabs(a->GetRadius()) - kRoller / 2) < 1e-9) {
                ++seats;
                EXPECT_NEAR(a->GetCentre().Length(), PitchRadius(), 1e-9);
            }
            if (a->GetMark() == 1) {
                ++tips;
                EXPECT_NEAR(std::fabs(a->GetRadius()), dt / 2, 1e-9);
                EXPECT_NEAR(a->GetCentre().Length(), 0.0, 1e-9);
                // It crosses its tooth's centre line at R_t.
                const CVector m = PointAt(*a, 0.5);
                EXPECT_NEAR(m.Length(), dt / 2, 1e-9);
                EXPECT_NEAR(FoldedAngle(m, kTeeth), 0.0, 1e-9);
            }
        }
        EXPECT_EQ(seats, 18);
        EXPECT_EQ(tips, dt == 80.0 ? 18 : 0);
        // Flank arcs meet tangentially; corners only at the tips.
        for (size_t i = 0; i < v.size(); ++i) {
            CGeometrie& a = *v[i];
            CGeometrie& b = *v[(i + 1) % v.size()];
            // A corner is allowed at either end of a tip arc, or, on a pointed tooth, where the
            // joint lies on the centre line.
            const bool atTip = a.GetMark() == 1 || b.GetMark() == 1 ||
                               std::fabs(FoldedAngle(Elem_EndPoint(a), kTeeth)) < 1e-9;
            if (!atTip)
                EXPECT_TRUE(Tangent(a, b)) << "joint " << i << " dt " << dt;
        }
        if (dt == 100.0) {
            // Each tooth ends in a point on its centre line, inside the tip circle.
            int points = 0;
            for (CGeometrie* e : v) {
                const CVector p = Elem_EndPoint(*e);
                // Counting end points alone counts each tooth's point once, although two elements
                // share it.
                if (std::fabs(FoldedAngle(p, kTeeth)) < 1e-9 && p.Length() > PitchRadius()) {
                    ++points;
                    EXPECT_LT(p.Length(), 50.0);
                }
            }
            EXPECT_EQ(points, 18);
        }
    }
}

TEST(SprocketOutline, PartialAndUnbuildableSprockets)
{
    GearIntersections scope;
    Outline part, full;
    Sprocket(part, 80, 4);
    Sprocket(full, 80);
    const auto v = part.Elements();
    ASSERT_FALSE(v.empty());
    ExpectChain(v, false);
    // Multiplied crosswise so that no integer division hides a remainder. Unlike the partial gear,
    // the open sprocket has no extra element.
    EXPECT_EQ(v.size() * 18, full.Count() * 4);
    // Open at roller seat points: each end lies a roller radius from a roller centre on the
    // pitch circle.
    for (const CVector& p : {Elem_StartPoint(*v.front()), Elem_EndPoint(*v.back())}) {
        double best = 1e9;
        for (int i = 0; i < 18; ++i) {
            // Roller centres sit halfway between the teeth, at 10, 30, 50 degrees and so on.
            const double a = (i + 0.5) * 2 * GEOM_PI / 18;
            const CVector c(PitchRadius() * std::cos(a), PitchRadius() * std::sin(a), 0);
            best = std::min(best, std::fabs(p.Dist(c) - kRoller / 2));
        }
        EXPECT_LT(best, 1e-9);
    }
    // The columns are tooth count, pitch, roller diameter and tip diameter; the call below passes
    // the last two in the opposite order. In turn: a single tooth, rollers as wide as the pitch,
    // no roller, and a tip radius of 15 inside the pitch circle.
    const double bad[][4] = {{1, kPitch, kRoller, 80}, {18, kPitch, kPitch, 80}, {18, kPitch, 0, 80},
                             {18, kPitch, kRoller, 30}};
    for (const auto& c : bad) {
        Outline o;
        Gear_Build_Profile_Alt(c[0], c[0], 2, c[1], c[3], c[2], 0, 0, false, &o.tree);
        EXPECT_EQ(o.Count(), 0u) << c[0] << " " << c[2] << " " << c[3];
    }
}

TEST(SprocketOutline, TipFilletsKeepTheChainWhole)
{
    GearIntersections scope;
    for (bool autoTip : {false, true}) {
        Outline o;
        Sprocket(o, 80, kTeeth, autoTip ? 0 : 1.0, autoTip);
        const auto v = o.Elements();
        ASSERT_FALSE(v.empty());
        ExpectChain(v, true, 1e-4);
        EXPECT_LT(SignedArea(v), 0.0);
        int fillets = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            auto* a = static_cast<CArc_type*>(v[i]);
            // An automatic fillet has no known radius, so it is recognised by its place: an
            // unmarked arc whose middle lies on a tooth's centre line well outside the pitch
            // circle. A fillet of given radius is recognised by that radius.
            if (autoTip ? a->GetMark() != 1 && std::fabs(FoldedAngle(PointAt(*a, 0.5), kTeeth)) < 1e-6 &&
                              PointAt(*a, 0.5).Length() > PitchRadius() + 1
                        : std::fabs(std::fabs(a->GetRadius()) - 1.0) < 1e-6) {
                ++fillets;
                EXPECT_TRUE(Tangent(*v[(i + v.size() - 1) % v.size()], *a, 2e-3)) << i << " auto " << autoTip;
                EXPECT_TRUE(Tangent(*a, *v[(i + 1) % v.size()], 2e-3)) << i << " auto " << autoTip;
            }
        }
        // An automatic fillet is one arc over the whole tip, while a given radius rounds both
        // corners of the tip arc.
        EXPECT_EQ(fillets, autoTip ? 18 : 36) << autoTip;
    }
    // A pointed tooth with a radius: the flanks are joined by the fillet.
    Outline pointed;
    Sprocket(pointed, 100, kTeeth, 1.0);
    ASSERT_FALSE(pointed.Elements().empty());
    ExpectChain(pointed.Elements(), true, 1e-4);
}

// ---- radial rectangles ----

namespace {

void Bounds(const std::vector<CGeometrie*>& v, CVector* lo, CVector* hi)
{
    *lo = CVector(1e9, 1e9, 1e9);
    *hi = CVector(-1e9, -1e9, -1e9);
    // Nine samples give exact bounds for these rectangles, since the rounded corners reach their
    // extremes at their ends, where they meet the edges.
    for (CGeometrie* e : v)
        for (int k = 0; k <= 8; ++k) {
            const CVector p = PointAt(*e, k / 8.0);
            lo->x = std::min(lo->x, p.x);
            lo->y = std::min(lo->y, p.y);
            lo->z = std::min(lo->z, p.z);
            hi->x = std::max(hi->x, p.x);
            hi->y = std::max(hi->y, p.y);
            hi->z = std::max(hi->z, p.z);
        }
}

int CountType(const std::vector<CGeometrie*>& v, BYTE type)
{
    int n = 0;
    for (CGeometrie* e : v)
        n += e->GetType() == type ? 1 : 0;
    return n;
}

}  // namespace

TEST(RadialRectangle, LaidOnThePlaneTouchingTheCylinder)
{
    GearIntersections scope;
    Outline o;
    Build_Radial_Rectangle(10, 20, 0, 2, 0, 5, 40, 0, 0, &o.tree);
    auto v = o.Elements();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(CountType(v, 2), 4);
    EXPECT_EQ(CountType(v, 3), 4);
    ExpectChain(v, true);
    CVector lo, hi;
    Bounds(v, &lo, &hi);
    // The permutation sends (x, y, z) to (y, z, x): the corner (-15, -10, 20) ends up at (-10, 20,
    // -15). The constant y of 20 is half the diameter 40.
    EXPECT_NEAR(lo.x, -10, 1e-9);
    EXPECT_NEAR(hi.x, 10, 1e-9);
    EXPECT_NEAR(lo.y, 20, 1e-9);
    EXPECT_NEAR(hi.y, 20, 1e-9);
    EXPECT_NEAR(lo.z, -15, 1e-9);
    EXPECT_NEAR(hi.z, -5, 1e-9);
    // Before the permutation: X -15 to -5, Y -10 to 10 at Z 20, counter-clockwise.
    for (CGeometrie* e : v)
        e->RotateAxesInv();
    // The elements have been turned back in place. SignedArea needs this, because in the final
    // position y is constant and the area would be 0.
    Bounds(v, &lo, &hi);
    EXPECT_NEAR(lo.x, -15, 1e-9);
    EXPECT_NEAR(hi.x, -5, 1e-9);
    EXPECT_NEAR(lo.y, -10, 1e-9);
    EXPECT_NEAR(hi.y, 10, 1e-9);
    EXPECT_NEAR(lo.z, 20, 1e-9);
    EXPECT_NEAR(hi.z, 20, 1e-9);
    EXPECT_GT(SignedArea(v), 0.0);

    Outline sharp;
    Build_Radial_Rectangle(10, 20, 0, 0, 0, 5, 40, 0, 0, &sharp.tree);
    EXPECT_EQ(sharp.Count(), 4u);
    EXPECT_EQ(CountType(sharp.Elements(), 2), 4);
    Outline narrow;
    // A width of 4 is used up by two corner radii of 2, so two of the edges vanish and 4 arcs and
    // 2 segments remain.
    Build_Radial_Rectangle(4, 20, 0, 2, 0, 5, 40, 0, 0, &narrow.tree);
    EXPECT_EQ(narrow.Count(), 6u);
    EXPECT_EQ(CountType(narrow.Elements(), 3), 4);
    ExpectChain(narrow.Elements(), true);
    Outline none;
    Build_Radial_Rectangle(0, 0, 0, 0, 0, 5, 40, 0, 0, &none.tree);
    EXPECT_EQ(none.Count(), 0u);
}

TEST(RadialRectangle, WrappedOntoTheCylinder)
{
    GearIntersections scope;
    // Mode 1 without a diameter: at Z 0 before the permutation, not wrapped.
    Outline flat;
    Build_Radial_Rectangle(10, 20, 0, 2, 0, 5, 0, 0, 1, &flat.tree);
    auto v = flat.Elements();
    ASSERT_EQ(v.size(), 8u);
    CVector lo, hi;
    Bounds(v, &lo, &hi);
    EXPECT_NEAR(lo.y, 0, 1e-9);
    EXPECT_NEAR(hi.y, 0, 1e-9);
    EXPECT_NEAR(lo.z, -15, 1e-9);
    EXPECT_NEAR(hi.x, 10, 1e-9);

    Outline wrapped;
    Build_Radial_Rectangle(10, 20, 0, 2, 0, 5, 40, 0, 1, &wrapped.tree);
    v = wrapped.Elements();
    ASSERT_FALSE(v.empty());
    // Every point of the wound elements (the vertices of the polylines that the crossing
    // edges and the corners become, the ends of the edges along the axis).
    std::vector<CVector> points;
    for (CGeometrie* e : v) {
        // Only the vertices of a polyline are taken, because the straight pieces between them cut
        // inside the cylinder and would fail the radius check.
        if (auto* poly = dynamic_cast<CPolyline_type*>(e)) {
            for (UINT i = 0; i < poly->GetCount(); ++i)
                points.push_back(poly->GetPoint(i));
        } else {
            points.push_back(Elem_StartPoint(*e));
            points.push_back(Elem_EndPoint(*e));
        }
    }
    double aMin = 1e9, aMax = -1e9, zMin = 1e9, zMax = -1e9;
    for (const CVector& p : points) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 20.0, 1e-6);
        aMin = std::min(aMin, PolarAngle(p));
        aMax = std::max(aMax, PolarAngle(p));
        zMin = std::min(zMin, p.z);
        zMax = std::max(zMax, p.z);
    }
    // The length 20 wound round a radius of 20 covers 1 radian. Taking the difference of the
    // extremes works as long as the shape stays clear of the negative X axis, where PolarAngle
    // jumps by a full turn.
    EXPECT_NEAR(aMax - aMin, 20.0 / 20.0, 1e-6);
    EXPECT_NEAR(zMin, -15, 1e-6);
    EXPECT_NEAR(zMax, -5, 1e-6);
}
