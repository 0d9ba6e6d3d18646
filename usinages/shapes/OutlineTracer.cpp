/*
 * Turns a picture into coloured curves made of lines and cubic Beziers. TraceOutlines runs the
 * chain: TraceQuantise gives each pixel a palette index, TraceDespeckle recolours small regions,
 * then each palette colour in use except the background becomes a mask that MaskOutlines follows
 * along its border or CentreLines reduces to a skeleton. TraceFitPoints cuts the resulting points
 * at corners, smooths them and lets Fitter turn each stretch into pieces. Data per pixel lies in
 * vectors ordered y * w + x, and the steps pass everything through arguments, with no state kept
 * between calls.
 */
#include "shapes/OutlineTracer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <utility>

#include "shapes/BitmapEx.h"

namespace outline_tracer {

constexpr double kPi = 3.14159265358979323846;

struct P2 {
    double x = 0, y = 0;
};
P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.y + b.y}; }
P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
P2 operator*(P2 a, double s) { return {a.x * s, a.y * s}; }
double Dot(P2 a, P2 b) { return a.x * b.x + a.y * b.y; }
double Len(P2 a) { return std::sqrt(Dot(a, a)); }
// A vector too short to have a direction gives (0, 0), which Fitter::Piece reads as "no tangent
// known".
P2 Unit(P2 a)
{
    const double l = Len(a);
    return l > 1e-12 ? a * (1 / l) : P2{0, 0};
}

// Channel 0 is the lowest byte; TraceQuantise uses 2 as red, 1 as green and 0 as blue. The top
// byte is not reached by the loops over three channels.
int Channel(std::uint32_t c, int k) { return static_cast<int>((c >> (8 * k)) & 0xFF); }
// The square of the distance, so limits compared with it must be squared too. Black to white gives
// 3 x 255 x 255 = 195075.
double ColourDistance2(std::uint32_t a, std::uint32_t b)
{
    double d = 0;
    for (int k = 0; k < 3; ++k) {
        const double t = Channel(a, k) - Channel(b, k);
        d += t * t;
    }
    return d;
}

// ---- fitting ----

P2 Bezier(const P2 c[4], double t)
{
    const double s = 1 - t;
    return c[0] * (s * s * s) + c[1] * (3 * s * s * t) + c[2] * (3 * s * t * t) + c[3] * (t * t * t);
}
P2 BezierD1(const P2 c[4], double t)
{
    const double s = 1 - t;
    return (c[1] - c[0]) * (3 * s * s) + (c[2] - c[1]) * (6 * s * t) + (c[3] - c[2]) * (3 * t * t);
}
P2 BezierD2(const P2 c[4], double t)
{
    return (c[2] - c[1] * 2 + c[0]) * (6 * (1 - t)) + (c[3] - c[2] * 2 + c[1]) * (6 * t);
}

// Measures to the endless line through a and b, not to the stretch between them: (3, 4) against
// (0, 0)-(10, 0) gives 4, and so does (30, 4). When a and b coincide, as on a loop that returns to
// its start, it is the distance to a.
double DistanceToChord(P2 p, P2 a, P2 b)
{
    const P2 d = b - a;
    const double l = Len(d);
    if (l < 1e-12)
        return Len(p - a);
    return std::fabs((p.x - a.x) * d.y - (p.y - a.y) * d.x) / l;
}

// The inner points lie at the thirds of the line, so the four points also describe it as a cubic
// of even speed: from (0, 0) to (9, 3) they are (3, 1) and (6, 2).
TracedSpline Line(P2 a, P2 b)
{
    TracedSpline s;
    s.degree = 1;
    s.p[0] = CVector(a.x, a.y, 0);
    s.p[3] = CVector(b.x, b.y, 0);
    s.p[1] = CVector(a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3, 0);
    s.p[2] = CVector(a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3, 0);
    return s;
}

// The cubic of least squares through the points with the end tangents' directions fixed
// (t1 out of the start, t2 out of the end back into the curve), for the parameters u.
void FitCubic(const std::vector<P2>& q, const std::vector<double>& u, P2 t1, P2 t2, P2 c[4])
{
    const size_t m = q.size();
    const P2 a = q.front(), b = q.back();
    // With ends and directions fixed only the two handle lengths al and ar are unknown. The sums
    // form their symmetric 2 x 2 system, solved below by Cramer's rule.
    double C00 = 0, C01 = 0, C11 = 0, X0 = 0, X1 = 0;
    for (size_t i = 0; i < m; ++i) {
        const double t = u[i], s = 1 - t;
        const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
        const P2 A1 = t1 * b1, A2 = t2 * b2;
        C00 += Dot(A1, A1);
        C01 += Dot(A1, A2);
        C11 += Dot(A2, A2);
        // What the handles have to explain: the point less the share of the fixed ends. The weight
        // b1 counts with a because c[1] is a plus its handle, and b2 counts with b in the same
        // way.
        const P2 r = q[i] - (a * (b0 + b1) + b * (b2 + b3));
        X0 += Dot(A1, r);
        X1 += Dot(A2, r);
    }
    const double det = C00 * C11 - C01 * C01;
    double al = 0, ar = 0;
    // A determinant near zero means the points do not settle both lengths; the zeros left in al
    // and ar then fail the test below.
    if (std::fabs(det) > 1e-12) {
        al = (X0 * C11 - X1 * C01) / det;
        ar = (C00 * X1 - C01 * X0) / det;
    }
    const double chord = Len(b - a);
    // Negative, vanishing or very long handles would make the curve turn back or loop. For a chord
    // of 9, a length above 37 sets both handles to 3. The negated comparisons also catch values
    // that are not numbers.
    if (!(al > 1e-6 * chord) || !(ar > 1e-6 * chord) || al > 4 * chord + 1 || ar > 4 * chord + 1)
        al = ar = chord / 3;
    c[0] = a;
    c[1] = a + t1 * al;
    c[2] = b + t2 * ar;
    c[3] = b;
}

// The error is taken between each point and the curve at that point's own parameter, so it can
// exceed the true distance to the curve until the parameters are improved. The end points are left
// out, as the curve meets them exactly.
double MaxError(const std::vector<P2>& q, const std::vector<double>& u, const P2 c[4], size_t* at)
{
    double worst = 0;
    *at = q.size() / 2;
    for (size_t i = 1; i + 1 < q.size(); ++i) {
        const double d = Len(Bezier(c, u[i]) - q[i]);
        if (d > worst) {
            worst = d;
            *at = i;
        }
    }
    return worst;
}

// Fits one stretch between two cuts, splitting it recursively where one piece is not enough.
// Pieces are appended in order along the stretch. The options are held by reference and the output
// by pointer, so both must outlive the object.
struct Fitter {
    const TraceFittingOptions& o;
    std::vector<TracedSpline>* out;

    // Tangent at point i of q (into increasing indices), from the points around it.
    static P2 TangentAt(const std::vector<P2>& q, size_t i, int surround)
    {
        const size_t m = q.size();
        const size_t k = static_cast<size_t>(std::max(1, surround));
        // The window is cut off at the ends, where the tangent becomes one-sided: with 10 points
        // and a surround of 3, point 1 uses points 0 to 4.
        const size_t lo = i >= k ? i - k : 0, hi = std::min(m - 1, i + k);
        return Unit(q[hi] - q[lo]);
    }

    // Tries a line, then a cubic, then two halves. Both tangents point into the stretch: t1
    // forwards from the start, t2 backwards from the end. A zero tangent means the direction is
    // free and is estimated here.
    void Piece(const std::vector<P2>& q, P2 t1, P2 t2, int depth)
    {
        const size_t m = q.size();
        if (m < 2)
            return;
        const P2 a = q.front(), b = q.back();
        double dev = 0;
        for (const P2& p : q)
            dev = std::max(dev, DistanceToChord(p, a, b));
        // The depth limit ends the recursion on points that no cubic fits; what is left then
        // becomes its chord.
        if (m == 2 || dev <= o.lineThreshold || depth > 40) {
            // A stretch that returns to its start within the line threshold has no length to draw
            // and gives no piece.
            if (Len(b - a) > 1e-9)
                out->push_back(Line(a, b));
            return;
        }
        // Parameters follow the length walked, scaled to 0 to 1: steps of 2, 1 and 1 give 0, 0.5,
        // 0.75 and 1.
        std::vector<double> u(m, 0);
        for (size_t i = 1; i < m; ++i)
            u[i] = u[i - 1] + Len(q[i] - q[i - 1]);
        // The total sits in the last entry, so the loop has to run upwards: that entry is divided
        // last, when the others no longer need it.
        for (size_t i = 1; i < m; ++i)
            u[i] /= u[m - 1] > 0 ? u[m - 1] : 1;
        // Tangents have length 1 or 0, so 0.5 merely tells the two apart.
        if (Len(t1) < 0.5)
            t1 = TangentAt(q, 0, o.tangentSurround);
        if (Len(t2) < 0.5)
            t2 = TangentAt(q, m - 1, o.tangentSurround) * -1;
        P2 c[4];
        FitCubic(q, u, t1, t2, c);
        size_t at = 0;
        double err = MaxError(q, u, c, &at);
        // Newton steps on the parameters while the fit is close.
        for (int it = 0; it < 4 && err > o.errorThreshold && err < 8 * o.errorThreshold; ++it) {
            for (size_t i = 1; i + 1 < m; ++i) {
                // A Newton step towards the parameter at which the curve comes closest to the
                // point, where d is perpendicular to d1. The first and last parameters stay at 0
                // and 1, so the ends remain fixed.
                const P2 d = Bezier(c, u[i]) - q[i], d1 = BezierD1(c, u[i]), d2 = BezierD2(c, u[i]);
                const double den = Dot(d1, d1) + Dot(d, d2);
                if (std::fabs(den) > 1e-12)
                    u[i] = std::clamp(u[i] - Dot(d, d1) / den, 0.0, 1.0);
            }
            FitCubic(q, u, t1, t2, c);
            err = MaxError(q, u, c, &at);
        }
        if (err <= o.errorThreshold) {
            // A cubic whose handles hardly leave the chord is replaced by a line. With a threshold
            // of 0.01 and a chord of 50, both inner control points must lie within 0.5 of it.
            const double chord = Len(b - a);
            if (chord > 1e-9 && DistanceToChord(c[1], a, b) < o.lineReversionThreshold * chord &&
                DistanceToChord(c[2], a, b) < o.lineReversionThreshold * chord) {
                out->push_back(Line(a, b));
                return;
            }
            // The degree is not set here, so it keeps the value TracedSpline starts with; only
            // Line sets it to 1.
            TracedSpline s;
            for (int k = 0; k < 4; ++k)
                s.p[k] = CVector(c[k].x, c[k].y, 0);
            out->push_back(s);
            return;
        }
        // Two halves at the worst point, joined smoothly.
        at = std::clamp<size_t>(at, 1, m - 2);
        // One tangent serves both halves, reversed for the left one, so the pieces meet there
        // without a kink.
        const P2 t = TangentAt(q, at, o.tangentSurround);
        // The split point goes into both halves, so no gap opens between them. As it is neither
        // the first nor the last point, each half has at least two points and fewer than q, and
        // the recursion shrinks.
        std::vector<P2> left(q.begin(), q.begin() + static_cast<long>(at) + 1), right(q.begin() + static_cast<long>(at), q.end());
        Piece(left, t1, t * -1, depth + 1);
        Piece(right, t, t2, depth + 1);
    }
};

// The angle at point i between the directions to its k-th neighbours on either side: 180 on a
// straight run, 90 at a square corner, near 0 at a spike. Where no angle can be formed it answers
// 180, which reads as "no corner".
double AngleAt(const std::vector<P2>& p, bool closed, size_t i, int surround)
{
    const long n = static_cast<long>(p.size());
    // On an open curve the reach shrinks near the ends so that both sides stay equally long and
    // inside the points; at the ends themselves it is 0.
    long k = std::max(1, surround);
    if (!closed)
        k = std::min<long>(k, std::min<long>(static_cast<long>(i), n - 1 - static_cast<long>(i)));
    if (k <= 0)
        return 180;
    // The remainder is taken twice because it can be negative in C++: with 8 points, i = 0 and k =
    // 3, it is first -3, then 5.
    const P2 a = p[static_cast<size_t>(((static_cast<long>(i) - k) % n + n) % n)] - p[i];
    const P2 b = p[static_cast<size_t>((static_cast<long>(i) + k) % n)] - p[i];
    const double la = Len(a), lb = Len(b);
    if (la < 1e-12 || lb < 1e-12)
        return 180;
    return std::acos(std::clamp(Dot(a, b) / (la * lb), -1.0, 1.0)) * 180 / kPi;
}

}  // namespace outline_tracer

void TraceFitPoints(const std::vector<CVector>& points, bool closed, const TraceFittingOptions& o,
                    std::vector<TracedSpline>* pieces)
{
    using namespace outline_tracer;
    // New pieces are added after those already in the vector. A closed curve may come with or
    // without its first point repeated at the end. Fewer than two different points, or three on a
    // closed curve, give nothing.
    if (!pieces)
        return;
    std::vector<P2> p;
    p.reserve(points.size());
    // Equal points in a row would give steps of length 0 and angles without a direction, so only
    // the first of them is kept.
    for (const CVector& v : points)
        if (p.empty() || Len(P2{v.x, v.y} - p.back()) > 1e-12)
            p.push_back({v.x, v.y});
    if (closed && p.size() > 1 && Len(p.front() - p.back()) < 1e-12)
        p.pop_back();
    const size_t n = p.size();
    if (n < 2 || (closed && n < 3))
        return;
    // Corners: the sharpest angle of its surroundings below the threshold, or any angle below
    // the always-threshold.
    std::vector<double> angle(n, 180);
    for (size_t i = 0; i < n; ++i)
        angle[i] = AngleAt(p, closed, i, o.cornerSurround);
    std::vector<char> corner(n, 0);
    const long k = std::max(1, o.cornerSurround);
    for (size_t i = 0; i < n; ++i) {
        if (!closed && (i == 0 || i + 1 == n))
            continue;
        if (angle[i] < o.cornerAlwaysThreshold) {
            corner[i] = 1;
            continue;
        }
        if (!(angle[i] < o.cornerThreshold))
            continue;
        bool sharpest = true;
        for (long d = -k; d <= k && sharpest; ++d) {
            if (d == 0)
                continue;
            long j = static_cast<long>(i) + d;
            if (closed)
                j = (j % static_cast<long>(n) + static_cast<long>(n)) % static_cast<long>(n);
            else if (j < 0 || j >= static_cast<long>(n))
                continue;
            const double aj = angle[static_cast<size_t>(j)];
            // Of equal angles the one marked earlier wins: if points 4 and 5 both have 90 degrees,
            // 4 is marked, and 5 then finds it and is passed over. Without this a flat-topped
            // corner would be marked twice.
            if (aj < angle[i] || (aj == angle[i] && j < static_cast<long>(i) && corner[static_cast<size_t>(j)]))
                sharpest = false;
        }
        if (sharpest)
            corner[i] = 1;
    }
    // Corners below the always-threshold skip the comparison with their neighbours, so two can
    // stand side by side. The sharper one stays, the earlier one when they are equal.
    if (o.removeAdjacentCorners)
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            if ((!closed && j == 0) || !corner[i] || !corner[j])
                continue;
            if (angle[j] < angle[i])
                corner[i] = 0;
            else
                corner[j] = 0;
        }
    // The ends of an open curve count as corners: smoothing leaves them in place, and the list of
    // cuts begins at 0 and ends at n - 1.
    if (!closed)
        corner[0] = corner[n - 1] = 1;
    // Smoothing of the points between corners.
    for (int it = 0; it < o.filterIterations; ++it) {
        // The pass writes into a copy, so each point is averaged from neighbours of the same pass.
        // Weights are 1/4, 1/2 and 1/4: heights 0, 4, 0 turn the middle one into 2. Open ends are
        // corners, so the wrap of the indices matters only for closed curves.
        std::vector<P2> s = p;
        for (size_t i = 0; i < n; ++i) {
            if (corner[i])
                continue;
            const P2 a = p[(i + n - 1) % n], b = p[(i + 1) % n];
            s[i] = (a + p[i] * 2 + b) * 0.25;
        }
        p.swap(s);
    }
    Fitter fit{o, pieces};
    std::vector<size_t> cuts;
    for (size_t i = 0; i < n; ++i)
        if (corner[i])
            cuts.push_back(i);
    // Stays zero at true corners, so Piece estimates a tangent for each side separately and the
    // corner remains sharp. Only the artificial cuts of a smooth loop get a shared tangent.
    std::vector<P2> joinTangent(n, P2{0, 0});
    if (closed && cuts.empty()) {
        // A smooth loop: two halves joined with the tangents of the loop.
        cuts = {0, n / 2};
        for (size_t c : cuts) {
            const size_t t = static_cast<size_t>(std::max(1, o.tangentSurround)) % n;
            joinTangent[c] = Unit(p[(c + t) % n] - p[(c + n - t) % n]);
        }
    }
    // A closed curve has one more stretch, from its last cut round to the first. Cuts 0, 4 and 9
    // make two stretches on an open curve and three on a closed one.
    const size_t pieceCount = closed ? cuts.size() : cuts.size() - 1;
    for (size_t c = 0; c < pieceCount; ++c) {
        const size_t from = cuts[c], to = cuts[(c + 1) % cuts.size()];
        std::vector<P2> q;
        for (size_t i = from;; i = (i + 1) % n) {
            q.push_back(p[i]);
            // A closed curve with a single corner has from equal to to. The size test makes the
            // walk go all the way round, so the corner is both the first and the last point of q.
            if (i == to && q.size() > 1)
                break;
        }
        fit.Piece(q, joinTangent[from], joinTangent[to] * -1, 0);
    }
}

void TraceQuantise(const CBitmapEx& picture, int colourCount, std::vector<int>* index,
                   std::vector<std::uint32_t>* palette)
{
    using namespace outline_tracer;
    // The index gets its w x h entries before the test for pixels; without pixels they are all 0
    // while the palette is empty, so a caller must not look them up.
    const int w = picture.m_Width, h = picture.m_Height;
    index->assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    palette->clear();
    if (!picture.HasPixels())
        return;
    // A count of 0 or less, or above 256, means 256.
    const int n = colourCount <= 0 || colourCount > 256 ? 256 : colourCount;
    // Buckets of 5 bits a channel with their mean colours.
    struct Bucket {
        double count = 0, r = 0, g = 0, b = 0;
    };
    std::vector<Bucket> buckets(32768);
    // Remembers the bucket of each pixel, so that the palette search below runs once per bucket
    // rather than once per pixel.
    std::vector<int> key(index->size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = picture.GetPixel(x, y);
            // Red 200, green 100 and blue 50 become 25, 12 and 6, and the key 25 x 1024 + 12 x 32
            // + 6 = 25990. Colours that differ only in the lowest three bits of a channel can
            // share a bucket.
            const int k = ((Channel(c, 2) >> 3) << 10) | ((Channel(c, 1) >> 3) << 5) | (Channel(c, 0) >> 3);
            key[static_cast<size_t>(y) * w + x] = k;
            Bucket& b = buckets[static_cast<size_t>(k)];
            b.count += 1;
            b.r += Channel(c, 2);
            b.g += Channel(c, 1);
            b.b += Channel(c, 0);
        }
    std::vector<int> used;
    for (int k = 0; k < 32768; ++k)
        if (buckets[static_cast<size_t>(k)].count > 0)
            used.push_back(k);
    // Must only be asked for buckets in use, since an empty one would divide by 0.
    auto mean = [&](int k) {
        const Bucket& b = buckets[static_cast<size_t>(k)];
        return (static_cast<std::uint32_t>(std::lround(b.r / b.count)) << 16) |
               (static_cast<std::uint32_t>(std::lround(b.g / b.count)) << 8) |
               static_cast<std::uint32_t>(std::lround(b.b / b.count));
    };
    std::vector<std::uint32_t> centres;
    if (static_cast<int>(used.size()) <= n) {
        for (int k : used)
            centres.push_back(mean(k));
    } else {
        // The most common colour, then farthest-first (weighted by how common), then Lloyd steps.
        int first = used[0];
        for (int k : used)
            if (buckets[static_cast<size_t>(k)].count > buckets[static_cast<size_t>(first)].count)
                first = k;
        centres.push_back(mean(first));
        std::vector<double> nearest(used.size(), 1e300);
        while (static_cast<int>(centres.size()) < n) {
            double best = -1;
            int pick = -1;
            for (size_t i = 0; i < used.size(); ++i) {
                // Only the newest centre is compared, as the earlier ones already went into this
                // minimum in former rounds.
                nearest[i] = std::min(nearest[i], ColourDistance2(mean(used[i]), centres.back()));
                // The square root softens the weight of the count: at the same distance a bucket
                // of 100 pixels scores ten times as much as one of a single pixel, not a hundred
                // times, so rare but distinct colours still get a centre.
                const double score = nearest[i] * std::sqrt(buckets[static_cast<size_t>(used[i])].count);
                if (score > best) {
                    best = score;
                    pick = static_cast<int>(i);
                }
            }
            // Each remaining bucket coincides with a centre already, so the palette may end up
            // smaller than asked for.
            if (pick < 0 || best <= 0)
                break;
            centres.push_back(mean(used[static_cast<size_t>(pick)]));
        }
        for (int it = 0; it < 10; ++it) {
            std::vector<Bucket> sum(centres.size());
            for (int k : used) {
                const std::uint32_t c = mean(k);
                size_t best = 0;
                for (size_t j = 1; j < centres.size(); ++j)
                    if (ColourDistance2(c, centres[j]) < ColourDistance2(c, centres[best]))
                        best = j;
                // Adds the bucket's raw sums, so the new centre is the mean over pixels and a
                // common colour pulls harder than a rare one.
                const Bucket& b = buckets[static_cast<size_t>(k)];
                sum[best].count += b.count;
                sum[best].r += b.r;
                sum[best].g += b.g;
                sum[best].b += b.b;
            }
            // A centre that attracted no bucket stays where it was; its mean would divide by 0.
            // Such a palette entry may end up with no pixel at all.
            for (size_t j = 0; j < centres.size(); ++j)
                if (sum[j].count > 0)
                    centres[j] = (static_cast<std::uint32_t>(std::lround(sum[j].r / sum[j].count)) << 16) |
                                 (static_cast<std::uint32_t>(std::lround(sum[j].g / sum[j].count)) << 8) |
                                 static_cast<std::uint32_t>(std::lround(sum[j].b / sum[j].count));
        }
    }
    *palette = centres;
    // Assigned again because the last step above moved the centres after its own assignment. Of
    // equally near centres the one with the lower index wins.
    std::unordered_map<int, int> of;
    for (int k : used) {
        const std::uint32_t c = mean(k);
        size_t best = 0;
        for (size_t j = 1; j < centres.size(); ++j)
            if (ColourDistance2(c, centres[j]) < ColourDistance2(c, centres[best]))
                best = j;
        of[k] = static_cast<int>(best);
    }
    for (size_t i = 0; i < key.size(); ++i)
        (*index)[i] = of[key[i]];
}

void TraceDespeckle(int w, int h, int level, double tightness, const std::vector<std::uint32_t>& palette,
                    std::vector<int>* index)
{
    using namespace outline_tracer;
    if (level <= 0 || w <= 0 || h <= 0 || !index)
        return;
    // Regions of up to 2^level - 1 pixels count as specks: 1 at level 1, 7 at level 3. The cap of
    // 30 keeps the shift within range.
    const long long limit = (1LL << std::min(level, 30)) - 1;
    std::vector<int>& id = *index;
    // Marks pixels already taken into a region. A recoloured pixel keeps its mark, so it is not
    // visited a second time and does not count towards the size of a later region.
    std::vector<int> region(id.size(), -1);
    std::vector<int> members;
    int next = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t s = static_cast<size_t>(y) * w + x;
            if (region[s] >= 0)
                continue;
            // The 4-connected region of this pixel's colour.
            members.clear();
            members.push_back(static_cast<int>(s));
            region[s] = next;
            const int colour = id[s];
            // The list serves as queue and result at once: it grows while it is walked, so its
            // size must be read anew on every turn.
            for (size_t m = 0; m < members.size(); ++m) {
                const int px = members[m] % w, py = members[m] / w;
                const int nx[4] = {px - 1, px + 1, px, px}, ny[4] = {py, py, py - 1, py + 1};
                for (int d = 0; d < 4; ++d) {
                    if (nx[d] < 0 || ny[d] < 0 || nx[d] >= w || ny[d] >= h)
                        continue;
                    const size_t t = static_cast<size_t>(ny[d]) * w + nx[d];
                    if (region[t] < 0 && id[t] == colour) {
                        region[t] = next;
                        members.push_back(static_cast<int>(t));
                    }
                }
            }
            ++next;
            if (static_cast<long long>(members.size()) > limit)
                continue;
            // Its neighbours' colours by the length of border they share.
            std::unordered_map<int, int> border;
            for (int m : members) {
                const int px = m % w, py = m / w;
                const int nx[4] = {px - 1, px + 1, px, px}, ny[4] = {py, py, py - 1, py + 1};
                for (int d = 0; d < 4; ++d) {
                    if (nx[d] < 0 || ny[d] < 0 || nx[d] >= w || ny[d] >= h)
                        continue;
                    // Reads the current colours, so specks recoloured earlier in the scan already
                    // count with their new colour.
                    const int c = id[static_cast<size_t>(ny[d]) * w + nx[d]];
                    if (c != colour)
                        ++border[c];
                }
            }
            // No neighbour has another colour, as in a picture of one colour, so there is nothing
            // to change to.
            if (border.empty())
                continue;
            // The nearest colours (within the tightness), the longest border among them.
            double nearest = 1e300;
            for (const auto& [c, len] : border)
                nearest = std::min(nearest, std::sqrt(ColourDistance2(palette[static_cast<size_t>(c)],
                                                                      palette[static_cast<size_t>(colour)])));
            // With the nearest colour at distance 10 and a tightness of 0.5, colours up to 15
            // compete by border length. Equal lengths go to the lower index, so the result does
            // not depend on the order of the hash map.
            int pick = -1, longest = -1;
            for (const auto& [c, len] : border) {
                const double d = std::sqrt(ColourDistance2(palette[static_cast<size_t>(c)], palette[static_cast<size_t>(colour)]));
                if (d <= nearest * (1 + tightness) + 1e-9 && (len > longest || (len == longest && c < pick))) {
                    longest = len;
                    pick = c;
                }
            }
            for (int m : members)
                id[static_cast<size_t>(m)] = pick;
        }
}

namespace outline_tracer {

// Closed outlines on the pixel grid of the mask, the mask on the left (outer outlines
// counter-clockwise, holes clockwise); diagonal neighbours stay apart.
void MaskOutlines(const std::vector<char>& mask, int w, int h, std::vector<std::vector<CVector>>* loops)
{
    // Anything beyond the picture counts as outside, so a shape that touches the edge still gets a
    // closed outline.
    auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && mask[static_cast<size_t>(y) * w + x]; };
    struct Edge {
        int x0, y0, x1, y1;
    };
    std::vector<Edge> edges;
    std::unordered_map<long long, std::vector<int>> from;
    // A row of w pixels has w + 1 grid corners. With w as the factor, the right end of one row
    // would get the same key as the left end of the next.
    auto vkey = [&](int x, int y) { return static_cast<long long>(y) * (w + 1) + x; };
    auto add = [&](int x0, int y0, int x1, int y1) {
        from[vkey(x0, y0)].push_back(static_cast<int>(edges.size()));
        edges.push_back({x0, y0, x1, y1});
    };
    // Each side of a set pixel that faces outside gives one directed edge with the pixel on its
    // left. A lone pixel at (0, 0) gives (0, 0), (1, 0), (1, 1), (0, 1) and back; a side shared by
    // two set pixels gives none.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!in(x, y))
                continue;
            if (!in(x, y - 1))
                add(x, y, x + 1, y);
            if (!in(x + 1, y))
                add(x + 1, y, x + 1, y + 1);
            if (!in(x, y + 1))
                add(x + 1, y + 1, x, y + 1);
            if (!in(x - 1, y))
                add(x, y + 1, x, y);
        }
    std::vector<char> used(edges.size(), 0);
    for (size_t e0 = 0; e0 < edges.size(); ++e0) {
        if (used[e0])
            continue;
        std::vector<CVector> loop;
        size_t e = e0;
        while (!used[e]) {
            used[e] = 1;
            const Edge& E = edges[e];
            // Every unit step leaves a point, straight sides included, so a square of 10 x 10
            // pixels gives 40 evenly spaced points. The last edge leads back to the first point,
            // which is not repeated.
            loop.emplace_back(E.x0, E.y0, 0);
            const int dx = E.x1 - E.x0, dy = E.y1 - E.y0;
            const auto it = from.find(vkey(E.x1, E.y1));
            if (it == from.end())
                break;
            // At a crossing the left turn: round the same pixel.
            int best = -1, bestTurn = -2;
            for (int c : it->second) {
                if (used[static_cast<size_t>(c)])
                    continue;
                const Edge& F = edges[static_cast<size_t>(c)];
                const int ex = F.x1 - F.x0, ey = F.y1 - F.y0;
                // Positive for a left turn: from direction (1, 0) to (0, 1) it is 1.
                const int cross = dx * ey - dy * ex;
                const int turn = cross > 0 ? 1 : cross == 0 ? 0 : -1;
                if (turn > bestTurn) {
                    bestTurn = turn;
                    best = c;
                }
            }
            if (best < 0)
                break;
            e = static_cast<size_t>(best);
        }
        if (loop.size() >= 4)
            loops->push_back(loop);
    }
}

// Zhang and Suen's thinning of the mask in place; anchored pixels (when given) stay.
void Thin(std::vector<char>& m, int w, int h, const std::vector<char>* anchors = nullptr)
{
    auto at = [&](int x, int y) -> int { return x >= 0 && y >= 0 && x < w && y < h && m[static_cast<size_t>(y) * w + x] ? 1 : 0; };
    bool changed = true;
    // Removals wait until the scan of a pass is over, so each pixel is judged on the same mask.
    // Removing at once would let the scan eat a line away from one side.
    std::vector<size_t> gone;
    while (changed) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            gone.clear();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (!at(x, y) || (anchors && (*anchors)[static_cast<size_t>(y) * w + x]))
                        continue;
                    // p2..p9 clockwise from above (y upwards).
                    const int p[8] = {at(x, y + 1), at(x + 1, y + 1), at(x + 1, y), at(x + 1, y - 1),
                                      at(x, y - 1), at(x - 1, y - 1), at(x - 1, y), at(x - 1, y + 1)};
                    // b counts the set neighbours and a the changes from clear to set round the
                    // ring. With a = 1 the neighbours form a single run, so removing the pixel
                    // does not break a connection. Fewer than two neighbours means a line's tip,
                    // more than six the inside of a shape.
                    int b = 0, a = 0;
                    for (int k = 0; k < 8; ++k) {
                        b += p[k];
                        if (!p[k] && p[(k + 1) % 8])
                            ++a;
                    }
                    if (b < 2 || b > 6 || a != 1)
                        continue;
                    // The first pass peels mainly the right and lower borders, the second the left
                    // and upper ones (y upwards), so the line left over stays near the middle.
                    if (pass == 0 ? ((p[0] && p[2] && p[4]) || (p[2] && p[4] && p[6]))
                                  : ((p[0] && p[2] && p[6]) || (p[0] && p[4] && p[6])))
                        continue;
                    gone.push_back(static_cast<size_t>(y) * w + x);
                }
            for (size_t g : gone)
                m[g] = 0;
            if (!gone.empty())
                changed = true;
        }
    }
}

// Pixels that the thinning left two wide (the ridges it was held on) removed one at a time,
// the connections kept and the tips of lines too (one neighbour, or two that touch).
void ThinRemaining(std::vector<char>& m, int w, int h)
{
    auto at = [&](int x, int y) -> int { return x >= 0 && y >= 0 && x < w && y < h && m[static_cast<size_t>(y) * w + x] ? 1 : 0; };
    // Here a pixel goes at once and the next one is judged without it. That lets a line two pixels
    // wide lose one side and keep the other. Each round only removes pixels, so the loop comes to
    // an end.
    for (bool changed = true; changed;) {
        changed = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!at(x, y))
                    continue;
                const int p[8] = {at(x, y + 1), at(x + 1, y + 1), at(x + 1, y), at(x + 1, y - 1),
                                  at(x, y - 1), at(x - 1, y - 1), at(x - 1, y), at(x - 1, y + 1)};
                int b = 0, a = 0, first = -1, second = -1;
                for (int k = 0; k < 8; ++k) {
                    b += p[k];
                    if (!p[k] && p[(k + 1) % 8])
                        ++a;
                    // With more than two set neighbours second holds the last one found; it is
                    // read only when b is 2.
                    if (p[k])
                        (first < 0 ? first : second) = k;
                }
                if (b < 2 || b > 6 || a != 1)
                    continue;
                // Two neighbours next to each other on the ring: a line's tip.
                if (b == 2 && (second - first == 1 || (first == 0 && second == 7)))
                    continue;
                m[static_cast<size_t>(y) * w + x] = 0;
                changed = true;
            }
    }
}

// Chamfer (3-4) distance of every mask pixel to the nearest pixel outside, in pixels.
std::vector<double> DistanceToOutside(const std::vector<char>& mask, int w, int h)
{
    // Larger than the distances met here, yet far enough below the limit of int for a step of 4 to
    // be added.
    const int big = 1 << 28;
    std::vector<int> d(mask.size());
    for (size_t i = 0; i < mask.size(); ++i)
        d[i] = mask[i] ? big : 0;
    auto get = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0 : d[static_cast<size_t>(y) * w + x]; };
    // This scan brings distances from the left and the row before, the one below from the right
    // and the row after; only both together reach each pixel from all sides.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int& v = d[static_cast<size_t>(y) * w + x];
            if (!v)
                continue;
            v = std::min({v, get(x - 1, y) + 3, get(x, y - 1) + 3, get(x - 1, y - 1) + 4, get(x + 1, y - 1) + 4});
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            int& v = d[static_cast<size_t>(y) * w + x];
            if (!v)
                continue;
            v = std::min({v, get(x + 1, y) + 3, get(x, y + 1) + 3, get(x + 1, y + 1) + 4, get(x - 1, y + 1) + 4});
        }
    // A side step costs 3 and a diagonal one 4, so dividing by 3 gives pixels, with 1.33 for a
    // diagonal instead of 1.41. The middle of a 3 x 3 block has 6 / 3 = 2.
    std::vector<double> out(d.size());
    for (size_t i = 0; i < d.size(); ++i)
        out[i] = d[i] / 3.0;
    return out;
}

// A view of the mask, not a copy: pixels cleared later are missing from the next Neighbours call
// at once. Chains are lists of their own and have to be built again after such a change.
struct Skeleton {
    std::vector<char>& m;
    int w, h;
    bool On(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && m[static_cast<size_t>(y) * w + x]; }
    // Neighbours of the graph: the 4 sides, and a diagonal only where neither side next to it
    // is set (a staircase is a line, not a crossing).
    int Neighbours(int x, int y, int nx[8], int ny[8]) const
    {
        // Answers how many entries of nx and ny were filled: 1 marks a line's tip, 2 the run of a
        // line, 3 or more a crossing.
        int k = 0;
        static const int sx[4] = {1, 0, -1, 0}, sy[4] = {0, 1, 0, -1};
        for (int d = 0; d < 4; ++d)
            if (On(x + sx[d], y + sy[d]))
                nx[k] = x + sx[d], ny[k] = y + sy[d], ++k;
        static const int dx[4] = {1, -1, -1, 1}, dy[4] = {1, 1, -1, -1};
        for (int d = 0; d < 4; ++d)
            if (On(x + dx[d], y + dy[d]) && !On(x + dx[d], y) && !On(x, y + dy[d]))
                nx[k] = x + dx[d], ny[k] = y + dy[d], ++k;
        return k;
    }
};

struct Chain {
    std::vector<int> pixels;   // y * w + x
    bool closed = false;
};

std::vector<Chain> Chains(Skeleton& s)
{
    const int w = s.w, h = s.h;
    std::vector<int> degree(static_cast<size_t>(w) * h, 0);
    int nx[8], ny[8];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (s.On(x, y))
                degree[static_cast<size_t>(y) * w + x] = s.Neighbours(x, y, nx, ny);
    std::vector<char> visited(degree.size(), 0);
    std::vector<Chain> chains;
    // Two crossings side by side have no pixel between them that could be marked as visited, so
    // the first and last steps of each walk are remembered as well.
    std::unordered_map<long long, char> links;
    // The smaller index always goes into the upper half, so a step has the same key in both
    // directions.
    auto linkKey = [](int a, int b) { return static_cast<long long>(std::min(a, b)) << 32 | static_cast<unsigned>(std::max(a, b)); };
    auto walk = [&](int start, int first) {
        Chain c;
        c.pixels.push_back(start);
        int prev = start, cur = first;
        while (true) {
            c.pixels.push_back(cur);
            // The pixel that ends the walk is already in the chain, so chains that meet at a
            // crossing each contain it and their curves touch.
            if (degree[static_cast<size_t>(cur)] != 2 || cur == start)
                break;
            visited[static_cast<size_t>(cur)] = 1;
            int n = s.Neighbours(cur % w, cur / w, nx, ny), nextPixel = -1;
            for (int k = 0; k < n; ++k) {
                const int q = ny[k] * w + nx[k];
                // A pixel with two neighbours has one way on besides the one it was reached by.
                if (q != prev) {
                    nextPixel = q;
                    break;
                }
            }
            if (nextPixel < 0)
                break;
            prev = cur;
            cur = nextPixel;
        }
        links[linkKey(c.pixels[c.pixels.size() - 2], c.pixels.back())] = 1;
        links[linkKey(c.pixels[0], c.pixels[1])] = 1;
        c.closed = c.pixels.back() == c.pixels.front();
        return c;
    };
    for (int i = 0; i < w * h; ++i) {
        const int d = degree[static_cast<size_t>(i)];
        if (!s.On(i % w, i / w) || d == 2 || d == 0)
            continue;
        visited[static_cast<size_t>(i)] = 1;
        const int n = s.Neighbours(i % w, i / w, nx, ny);
        for (int k = 0; k < n; ++k) {
            const int q = ny[k] * w + nx[k];
            if (links.count(linkKey(i, q)) || (degree[static_cast<size_t>(q)] == 2 && visited[static_cast<size_t>(q)]))
                continue;
            chains.push_back(walk(i, q));
        }
    }
    // Rings: pixels of two neighbours only.
    for (int i = 0; i < w * h; ++i) {
        if (visited[static_cast<size_t>(i)] || degree[static_cast<size_t>(i)] != 2)
            continue;
        visited[static_cast<size_t>(i)] = 1;
        const int n = s.Neighbours(i % w, i / w, nx, ny);
        if (n > 0) {
            Chain c = walk(i, ny[0] * w + nx[0]);
            c.closed = true;
            // A ring's walk ends on its own start pixel; the repeat is removed because a closed
            // curve joins its ends by itself.
            if (c.pixels.size() > 1 && c.pixels.back() == c.pixels.front())
                c.pixels.pop_back();
            chains.push_back(c);
        }
    }
    return chains;
}

// Centres of maximal discs of the chamfer (3-4) distance: no neighbour's disc holds this
// pixel's disc. They keep the thinning on the middle of broad shapes (a square's diagonals).
std::vector<char> MedialPixels(const std::vector<char>& mask, const std::vector<double>& dist, int w, int h)
{
    std::vector<char> anchor(mask.size(), 0);
    // Turned back into whole chamfer units, so the comparisons below are exact.
    auto d3 = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0L : std::lround(3 * dist[static_cast<size_t>(y) * w + x]);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!mask[static_cast<size_t>(y) * w + x])
                continue;
            // In a 3 x 3 block the middle has 6 and the other pixels 3. The middle of a side is
            // dropped because 6 >= 3 + 3, while a corner stays because a diagonal step asks for 3
            // + 4 = 7.
            const long d = d3(x, y);
            bool maximal = true;
            for (int dy = -1; dy <= 1 && maximal; ++dy)
                for (int dx = -1; dx <= 1 && maximal; ++dx)
                    if ((dx || dy) && d3(x + dx, y + dy) >= d + (dx && dy ? 4 : 3))
                        maximal = false;
            // One pixel of a ridge two pixels wide: the one above its neighbour on some line.
            static const int dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
            bool ridge = false;
            for (const auto& dv : dirs) {
                const long before = d3(x - dv[0], y - dv[1]), after = d3(x + dv[0], y + dv[1]);
                // Unequal signs settle a tie: across values 3, 6, 6, 3 the first 6 passes and the
                // second fails, as the value before it is not lower.
                ridge = ridge || (d > before && d >= after);
            }
            anchor[static_cast<size_t>(y) * w + x] = maximal && ridge ? 1 : 0;
        }
    return anchor;
}

double ChainLength(const std::vector<int>& pixels, int w)
{
    double l = 0;
    // A side step counts 1 and a diagonal one 1.41, so this differs from the number of pixels used
    // elsewhere as a measure.
    for (size_t i = 1; i < pixels.size(); ++i)
        l += std::hypot(pixels[i] % w - pixels[i - 1] % w, pixels[i] / w - pixels[i - 1] / w);
    return l;
}

void CentreLines(std::vector<char> mask, int w, int h, const TraceFittingOptions& o, std::vector<std::vector<CVector>>* open,
                 std::vector<std::vector<CVector>>* closed)
{
    // Measured on the full shape before the thinning; later steps read it at a skeleton pixel as
    // half the width of the stroke there.
    const std::vector<double> dist = DistanceToOutside(mask, w, h);
    // Thinned down to the centres of maximal discs, then to lines one pixel wide.
    const std::vector<char> anchors = MedialPixels(mask, dist, w, h);
    Thin(mask, w, h, &anchors);
    ThinRemaining(mask, w, h);
    Skeleton s{mask, w, h};
    std::vector<Chain> chains = Chains(s);
    // A skeleton that lies wholly within the widest disc of its shape is a dot's: no line
    // (the chamfer distance falls up to 8 % short of the true one).
    auto dropDots = [&]() {
        std::vector<char> seen(mask.size(), 0);
        std::vector<int> part;
        for (int i = 0; i < w * h; ++i) {
            if (!mask[static_cast<size_t>(i)] || seen[static_cast<size_t>(i)])
                continue;
            part.assign(1, i);
            seen[static_cast<size_t>(i)] = 1;
            int deepest = i;
            // Gathers a skeleton part over all eight neighbours and finds its pixel farthest from
            // the outside, the centre of the widest disc.
            for (size_t k = 0; k < part.size(); ++k) {
                const int px = part[k] % w, py = part[k] / w;
                if (dist[static_cast<size_t>(part[k])] > dist[static_cast<size_t>(deepest)])
                    deepest = part[k];
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = px + dx, qy = py + dy;
                        if (qx < 0 || qy < 0 || qx >= w || qy >= h)
                            continue;
                        const size_t q = static_cast<size_t>(qy) * w + qx;
                        if (mask[q] && !seen[q]) {
                            seen[q] = 1;
                            part.push_back(static_cast<int>(q));
                        }
                    }
            }
            // Without preserveWidth this starts false and nothing is dropped. With a factor of 1
            // and a depth of 5, each pixel must lie within 1.1 x 5 + 1 = 6.5 pixels of the deepest
            // one.
            bool inside = o.preserveWidth;
            for (size_t k = 0; k < part.size() && inside; ++k)
                inside = std::hypot(part[k] % w - deepest % w, part[k] / w - deepest / w) <=
                         o.widthWeightFactor * 1.1 * dist[static_cast<size_t>(deepest)] + 1;   // the chamfer's error
            // A fragment no longer than the stroke is wide beside the stroke's line goes too.
            if (o.preserveWidth && part.size() <= 2 * o.widthWeightFactor * dist[static_cast<size_t>(deepest)] + 2)
                inside = true;
            // A single pixel can stay in the mask, since Chains makes nothing of a pixel without
            // neighbours.
            if (inside && part.size() > 1)
                for (int p : part)
                    mask[static_cast<size_t>(p)] = 0;
        }
    };
    dropDots();
    chains = Chains(s);
    // Spurs: from a loose end to a crossing that lies within the stroke's half width of it
    // (the corners of a stroke's end, ragged edges; a round dot has nothing else and no centre
    // line; a square's corners lie farther than that and keep their diagonals).
    auto within = [&](int e, int q) {
        // With a factor of 1 and a half width of 4 at the crossing, a tip up to 4.5 pixels away
        // counts as part of the stroke's end.
        return std::hypot(e % w - q % w, e / w - q / w) <= o.widthWeightFactor * dist[static_cast<size_t>(q)] + 0.5;
    };
    // Taking away a spur can turn a crossing into a plain run and bring a new spur to light, so
    // the search is repeated, at most four times.
    for (int round = 0; round < 4 && o.preserveWidth; ++round) {
        int nx[8], ny[8];
        std::unordered_map<int, std::vector<std::pair<double, size_t>>> spurs;   // junction: (length, chain)
        for (size_t i = 0; i < chains.size(); ++i) {
            const Chain& c = chains[i];
            if (c.closed || c.pixels.size() < 2)
                continue;
            const int a = c.pixels.front(), b = c.pixels.back();
            // Counted from the mask, as a chain does not record what its ends are.
            const int da = s.Neighbours(a % w, a / w, nx, ny), db = s.Neighbours(b % w, b / w, nx, ny);
            if (!((da == 1 && db >= 3) || (db == 1 && da >= 3)))
                continue;
            const int junction = da >= 3 ? a : b, end = da >= 3 ? b : a;
            if (within(end, junction))
                spurs[junction].push_back({ChainLength(c.pixels, w), i});
        }
        bool pruned = false;
        // Small bubbles: of several short paths between the same two crossings the shortest stays.
        std::unordered_map<long long, size_t> shortest;
        for (size_t i = 0; i < chains.size(); ++i) {
            const Chain& c = chains[i];
            if (c.closed || c.pixels.size() < 2)
                continue;
            const int a = c.pixels.front(), b = c.pixels.back();
            if (a == b || s.Neighbours(a % w, a / w, nx, ny) < 3 || s.Neighbours(b % w, b / w, nx, ny) < 3)
                continue;
            // Built like linkKey, so paths between two crossings meet under one key whichever way
            // they were walked.
            const long long key = static_cast<long long>(std::min(a, b)) << 32 | static_cast<unsigned>(std::max(a, b));
            const auto it = shortest.find(key);
            if (it == shortest.end()) {
                shortest[key] = i;
                continue;
            }
            const size_t keep = chains[it->second].pixels.size() <= c.pixels.size() ? it->second : i;
            const size_t drop = keep == i ? it->second : i;
            const std::vector<int>& px = chains[drop].pixels;
            // A direct step between the two holds them together only when it is a side step.
            const bool sideStep = std::abs(a % w - b % w) + std::abs(a / w - b / w) == 1;
            // The dropped path may be no longer than about the stroke's width, so true loops
            // survive: with a depth of 3 at crossing a the limit is 2 x 3 + 2 = 8.
            if ((chains[keep].pixels.size() > 2 || sideStep) && ChainLength(px, w) <= 2 * dist[static_cast<size_t>(a)] + 2) {
                // The first and last pixels are the crossings themselves and stay, because other
                // lines run through them.
                for (size_t k = 1; k + 1 < px.size(); ++k)
                    mask[static_cast<size_t>(px[k])] = 0;
                // A path of two pixels has nothing between its ends to clear, so it does not count
                // as a change and does not cause another round.
                pruned = pruned || px.size() > 2;
            }
            it->second = keep;
        }
        for (auto& [junction, list] : spurs)
            for (const auto& spur : list) {
                // The crossing is spared, otherwise the remaining lines would come apart there.
                for (int p : chains[spur.second].pixels)
                    if (p != junction)
                        mask[static_cast<size_t>(p)] = 0;
                pruned = true;
            }
        if (!pruned)
            break;
        chains = Chains(s);
    }
    // Pieces the pruning cut off from the lines.
    dropDots();
    chains = Chains(s);
    // A loose end goes back to the widest point of the stroke near it when it lies within that
    // point's half width (the thinning bends the ends towards a corner).
    for (Chain& c : chains) {
        if (c.closed || !o.preserveWidth || c.pixels.size() < 3)
            continue;
        int nx[8], ny[8];
        for (int side = 0; side < 2; ++side) {
            std::vector<int>& px = c.pixels;
            // The second end is brought to the front, trimmed by the same code and turned back,
            // which keeps the direction of the chain.
            if (side == 1)
                std::reverse(px.begin(), px.end());
            const int e = px.front();
            if (s.Neighbours(e % w, e / w, nx, ny) == 1) {
                size_t best = 0;
                // Looks at most 4 x depth + 8 pixels inwards, 12 for a depth of 1. Stopping two
                // short of the size leaves at least two pixels, enough for a line, even after both
                // ends were trimmed.
                const size_t reach = std::min(px.size() - 2, static_cast<size_t>(4 * dist[static_cast<size_t>(e)] + 8));
                for (size_t k = 1; k <= reach; ++k)
                    if (dist[static_cast<size_t>(px[k])] > dist[static_cast<size_t>(px[best])])
                        best = k;
                if (best > 0 && within(e, px[best]))
                    px.erase(px.begin(), px.begin() + static_cast<long>(best));
            }
            if (side == 1)
                std::reverse(px.begin(), px.end());
        }
    }
    for (const Chain& c : chains) {
        std::vector<CVector> pts;
        // Moved to the middle of the pixel: (3, 2) becomes (3.5, 2.5). MaskOutlines uses pixel
        // corners, so both kinds of curve fit the same coordinates.
        for (int p : c.pixels)
            pts.emplace_back(p % w + 0.5, p / w + 0.5, 0);
        if (c.closed)
            closed->push_back(pts);
        else if (pts.size() >= 2)
            open->push_back(pts);
    }
}

}  // namespace outline_tracer

int TraceOutlines(const CBitmapEx& picture, const TraceFittingOptions& o, std::vector<TracedCurve>* out)
{
    using namespace outline_tracer;
    if (!out || !picture.HasPixels())
        return 0;
    const int w = picture.m_Width, h = picture.m_Height;
    std::vector<int> index;
    std::vector<std::uint32_t> palette;
    TraceQuantise(picture, o.colourCount, &index, &palette);
    // Uses the palette but does not change it, so a colour may lose its last pixel here; the test
    // on the mask below skips it.
    TraceDespeckle(w, h, o.despeckleLevel, o.despeckleTightness, palette, &index);
    // The background: the palette colour nearest the background colour, when it is near.
    int background = -1;
    double best = 1e300;
    for (size_t j = 0; j < palette.size(); ++j) {
        const double d = ColourDistance2(palette[j], o.background & 0xFFFFFF);
        if (d < best) {
            best = d;
            background = static_cast<int>(j);
        }
    }
    // The limit is 48 in each channel, squared and summed: 6912. For a white background a palette
    // colour of 240, 240, 240 is 675 away and is left out; with nothing that near, all colours are
    // traced.
    if (best > 3.0 * 48 * 48)
        background = -1;
    // The curves are appended to what the caller already has, so the answer is the difference in
    // size.
    const size_t before = out->size();
    for (size_t j = 0; j < palette.size(); ++j) {
        if (static_cast<int>(j) == background)
            continue;
        std::vector<char> mask(index.size(), 0);
        bool any = false;
        for (size_t i = 0; i < index.size(); ++i)
            if (index[i] == static_cast<int>(j))
                mask[i] = 1, any = true;
        if (!any)
            continue;
        std::vector<std::vector<CVector>> open, closed;
        if (o.centreline)
            CentreLines(std::move(mask), w, h, o, &open, &closed);
        else
            MaskOutlines(mask, w, h, &closed);
        // Closed curves of a colour come before its open ones; only centre lines can give open
        // ones.
        for (int pass = 0; pass < 2; ++pass)
            for (const std::vector<CVector>& pts : pass == 0 ? closed : open) {
                TracedCurve c;
                c.colour = palette[j];
                c.closed = pass == 0;
                TraceFitPoints(pts, c.closed, o, &c.pieces);
                // Points too few or too close together give no pieces, and such a curve is neither
                // stored nor counted.
                if (!c.pieces.empty())
                    out->push_back(std::move(c));
            }
    }
    return static_cast<int>(out->size() - before);
}
