/*
 * Spreads points along picked contours and runs the property page that previews them and adds them
 * to the drawing. Picks become m_Chains; from these RebuildDerived makes m_Derived (offsets, hatch
 * rows or a median line), PlacePoints turns one of the two lists into m_Points, and ShowPreview
 * lends those to the document's temporary elements. The settings in s are shared by these steps,
 * and some of its fields change meaning with the mode. Points must leave the temporary elements
 * before they are deleted, so ClearPreview comes before PlacePoints. OnOK places the points once
 * more, drops coinciding ones and hands the rest to the geometry pool as points or circles.
 */
#include "drawing/AlongCurvePage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "base/strtable.h"
#include "contours/AxisOffset.h"
#include "contours/ChainNormalize.h"
#include "contours/Profile.h"
#include "contours/ProfileHatch.h"
#include "contours/ProfileNest.h"
#include "document/UsinagesDoc.h"
#include "frame/GeomStarterHosts.h"
#include "frame/MainFrame.h"
#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/ElPick.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "milling/MedianProfile.h"
#include "operations/GeomPool.h"
#include "operations/OneUsinage.h"
#include "picking/PickElem.h"
#include "ui/ToolTip.h"

namespace {

// Tolerance for lengths and coincidence, used also for the fraction of a column in
// AlongCurve_GridPlace. TakeSelection compares with its square, 2.5e-7.
constexpr double kAlongTol = 0.0005;
constexpr double kAlongPi = 3.14159265358979323846;

// Accented captions are held as UTF-8 in the source and must be converted to code page 1252 before
// the controls get them.
CString AlongText(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// Ticks or clears the menu item of the same command that AlongCurvePage_Install registers; without
// a main frame nothing happens.
void AlongCheckCommand(bool checked)
{
    if (CMainFrame* f = GetMainFrame())
        f->GetMainMenu().CheckMenuItem(30163, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// Null for a null element and for one that is not geometry, so the helpers below can be called
// without a check.
CGeometrie* AlongGeom(CGraphicElem* e) { return e ? e->AsGeometrie() : nullptr; }

// For an element without geometry the vector is returned as constructed, so callers that depend on
// the value must filter first.
CVector AlongStart(CGraphicElem* e)
{
    CVector p;
    if (CGeometrie* g = AlongGeom(e))
        g->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector AlongEnd(CGraphicElem* e)
{
    CVector p;
    if (CGeometrie* g = AlongGeom(e))
        g->GetEndPoint(p.x, p.y, p.z);
    return p;
}

// The absolute value keeps the sums and divisions of the spreader positive even if an element
// reports a signed length; no geometry counts as zero length.
double AlongLength(CGraphicElem* e)
{
    CGeometrie* g = AlongGeom(e);
    return g ? std::fabs(g->GetLength()) : 0.0;
}

// A count of steps that the caller can use: 0 for what is not a number or not positive,
// at most the points' cap (a huge value would only stall the page).
long long AlongSteps(double x)
{
    if (!std::isfinite(x) || x < 0)
        return 0;
    // The limit is applied before the cast because converting a double beyond the integer's range
    // is undefined. The fraction is dropped: 3.9 steps count as 3.
    return x > static_cast<double>(AlongCurve_MaxPoints) ? static_cast<long long>(AlongCurve_MaxPoints)
                                                          : static_cast<long long>(x);
}

// The spreading of one chain (step D).
class AlongSpreader {
public:
    // Both arguments are kept by reference and must outlive the spreader. Points are appended, so
    // the cap covers what the list already held as well as the chains done before.
    AlongSpreader(const AlongCurveSettings& s, std::vector<CVector>& out) : m_S(s), m_Out(out) {}

    void Chain(CGrElemTree& chain)
    {
        // Elements without geometry or length are left out here, so the later steps can divide by
        // an element's length and dereference its geometry.
        std::vector<CGraphicElem*> elems;
        for (POSITION pos = chain.GetHeadPosition(); pos;) {
            CGraphicElem* e = chain.GetNext(pos);
            if (AlongGeom(e) && AlongLength(e) > 0)
                elems.push_back(e);
        }
        if (elems.empty())
            return;
        const size_t n = elems.size();
        std::vector<bool> corner(n, false);
        for (size_t i = 0; i < n; ++i) {
            // The last element is treated as ending at a corner, which bounds the search for the
            // next corner further down.
            if (i + 1 == n) {
                corner[i] = true;
                continue;
            }
            double a = 0;
            // The turn comes back in radians while angleTol is in degrees. A turn of 10 degrees
            // with a tolerance of 5 is a corner; one of exactly 5 is not.
            elems[i]->GetTurnDirection(*elems[i + 1], &a);
            corner[i] = std::fabs(a * 180.0 / kAlongPi) > m_S.angleTol;
        }
        const bool open = Chain_Is_Open(&chain);
        double L = 0;
        for (CGraphicElem* e : elems)
            L += AlongLength(e);
        long long corners = std::count(corner.begin(), corner.end(), true) + (open ? 1 : 0);
        const bool closed = !open;
        const bool cg = m_S.countGiven, dg = m_S.distGiven;
        // A count without a distance is shared out over the whole chain at once. The loop below
        // walks element by element, so its corner branch is left with settings that include a
        // distance.
        if (m_S.forceCorners && cg && !dg) {
            ByCorners(elems, corner, open);
            return;
        }

        // m is the position of the next point measured from the start of the current element, v
        // the step for the chain, t the points counted so far and u the number aimed at.
        double m = 0, v = 0;
        long long t = 0, u = 0;
        for (size_t i = 0; i < n && m_Out.size() < AlongCurve_MaxPoints; ++i) {
            CGraphicElem* e = elems[i];
            const double len = AlongLength(e);
            const bool last = i + 1 == n;
            long long B = 0;
            double A = 0;
            if (m_S.forceCorners) {
                if (i == 0) {
                    u = N(L);
                    v = closed && cg && !dg ? S(u + 1, L) : S(u, L);
                    if (u < corners && v > 0 && !cg)
                        u = corners;
                }
                // The carry from the previous element can be negative; a point cannot lie before
                // the element's start.
                m = std::max(m, 0.0);
                B = N(len - m);
                A = S(B, len - m);
                // By distance alone an element ending at a corner is spread evenly too, so
                // that the corner gets its point.
                if (!corner[i] || !cg) {
                    // D is the length from this element's start to the next corner, so that smooth
                    // neighbours share one step.
                    double D = 0;
                    for (size_t k = i; k < n; ++k) {
                        D += AlongLength(elems[k]);
                        if (corner[k])
                            break;
                    }
                    // Stretches or shrinks the step so that a point falls on the corner. With 100
                    // to cover and a distance of 45, H is 3 and the leftover 10 adds 5 to the
                    // step, giving points at 0, 50 and 100.
                    const long long H = Div(D - m, v) + 1;
                    A = A + Adjust(H, D - m, v);
                    B = Div(len - m, A) + 1;
                    // The next point lies beyond this element. Div gives 0 for a negative length,
                    // so the added 1 would otherwise put a point here.
                    if (len < m)
                        B = 0;
                    if (cg && t + B >= u)
                        B = u - t;
                } else if (cg && dg) {
                    // The count is used up; A gets a harmless value because later lines compare
                    // with it and Place uses it for the carry.
                    if (t == u) {
                        A = 1;
                        B = 0;
                    } else {
                        // The distance is fitted to what remains of this element: 100 with a
                        // distance of 45 becomes a step of 50 and B is 3.
                        const long long H = Div(len - m, A) + 1;
                        A = A + Adjust(H, len - m, A);
                        B = Div(len - m, A) + 1;
                        if (t + B >= u || last) {
                            B = u - t;
                            // On a closed chain the end is the start again. With 100 left, a step
                            // of 50 and five points still due, B becomes 2, so points go to 0 and
                            // 50 and none to the end.
                            if (closed && last && len - m < A * (u - t - 1))
                                B = Div(len - m, A);
                        } else if (t > 0 && A > len - m - B * A) {
                            // One point is given back, because the end of this element is also the
                            // start of the next one. With points at 0 and 50 of 100 the carry is
                            // 0, so the next element begins with the corner.
                            B = B - 1;
                        }
                    }
                } else if (cg && B > 0) {
                    const double C = Adjust(B, len - m, A);
                    if (C < 0)
                        ++B;
                    A += C;
                    if (!last && B > 1)
                        --B;
                }
                if (len - m < A && (!last || !cg)) {
                    // The element is shorter than one step. If the carry already passes its
                    // middle, a point here would crowd the previous one, so it is skipped.
                    if (len / 2 < m)
                        B = 0;
                    A = len - m;
                    // An open chain must finish with a point at its end: a last element of length
                    // 10 with a distance of 30 gets points at 0 and 10.
                    if (last && open)
                        B = 2;
                }
                if (cg && last) {
                    if (m == 0 && B == 0 && u > 1 && t < u)
                        B = 1;
                    if (len < A)
                        A = len;
                }
            } else {
                if (i == 0) {
                    u = N(L);
                    // A closed chain with n points has n gaps, an open one n - 1. Four points on a
                    // length of 100 give a step of 25 when closed and 33.3 when open.
                    v = closed && cg && !dg ? S(u + 1, L) : S(u, L);
                    // On a closed chain the step is refitted when the requested count does not
                    // fit, or when the gap left before the start would be under half a step.
                    if (closed && dg && v > 0
                        && ((cg && u * v > L) || (!cg && v / 2 > L - v * (u - 1)))) {
                        // Length 100 with distance 45: H is 3, the leftover 10 adds 5, and v
                        // becomes 50. Two steps then fill the chain.
                        const long long H = Div(L, v) + 1;
                        v = v + Adjust(H, L, v);
                        const long long k = Div(L, v);
                        u = k + 1;
                        // When the adjusted steps end at the start point again, that point is not
                        // counted twice: in the case of 45 on 100, u becomes 2, for points at 0
                        // and 50.
                        if (v / 2 > L - v * k)
                            u = k;
                    }
                }
                B = Div(len - m, v) + 1;
                // The last element takes the whole remainder, so a quotient that rounds just below
                // a whole number does not cost the final point.
                if (t + B >= u || last)
                    B = u - t;
                A = v;
            }
            m = Place(B, e, len, A, m);
            // B can be negative once the target is passed; Place then adds nothing and the count
            // must not go down.
            t += std::max(B, 0LL);
        }
    }

private:
    // Count with the corners forced: the chain's start and the ends of the elements that
    // have a corner after them first, then the extra points one at a time to the stretch
    // between two corners whose length per point is largest, spread evenly along it.
    void ByCorners(const std::vector<CGraphicElem*>& elems, const std::vector<bool>& corner, bool open)
    {
        // Positions along the chain that must have a point. The start comes first, and the end of
        // a closed chain is left out because it is the start.
        std::vector<double> at{0.0};
        double x = 0;
        for (size_t i = 0; i < elems.size(); ++i) {
            x += AlongLength(elems[i]);
            if (corner[i] && (open || i + 1 < elems.size()))
                at.push_back(x);
        }
        const double total = x;
        const long long n = N(total);
        if (n <= 0)
            return;
        std::vector<double> out;
        if (n <= static_cast<long long>(at.size())) {
            // With fewer points than corners the first ones in chain order win; none is moved to
            // even out the gaps.
            out.assign(at.begin(), at.begin() + n);
        } else {
            // Stretches between consecutive corner points (a closed chain's last one back
            // to the start).
            std::vector<double> from = at, length;
            // An open chain's last corner has no stretch after it and gets length 0, so it
            // receives no extra points.
            for (size_t k = 0; k < at.size(); ++k)
                length.push_back((k + 1 < at.size() ? at[k + 1] : (open ? at[k] : total)) - at[k]);
            // share counts the points of a stretch, including the one at its start. An open chain
            // of 100 and 50 with a corner between, given 5 points, has 2 extra; both go to the
            // first stretch (100, then 50 against 50, where the earlier wins), giving 0, 33.3,
            // 66.7, 100 and 150.
            std::vector<long long> share(at.size(), 1);
            for (long long extra = n - static_cast<long long>(at.size()); extra > 0; --extra) {
                size_t best = 0;
                for (size_t k = 1; k < at.size(); ++k)
                    if (length[k] / share[k] > length[best] / share[best])
                        best = k;
                if (!(length[best] > 0))
                    break;
                ++share[best];
            }
            for (size_t k = 0; k < at.size(); ++k) {
                out.push_back(at[k]);
                for (long long j = 1; j < share[k]; ++j)
                    out.push_back(from[k] + length[k] * static_cast<double>(j) / static_cast<double>(share[k]));
            }
        }
        for (double a : out) {
            if (m_Out.size() >= AlongCurve_MaxPoints)
                break;
            // Turns a position on the chain into one on an element by subtracting the lengths
            // passed.
            double rest = a;
            for (size_t i = 0; i < elems.size(); ++i) {
                const double len = AlongLength(elems[i]);
                // The small margin keeps a corner on the end of the element before it despite
                // rounding. The last element accepts any remainder, and min keeps that within its
                // length.
                if (rest <= len + 1e-12 || i + 1 == elems.size()) {
                    CVector p;
                    AlongGeom(elems[i])->GetPointAt(len > 0 ? std::min(rest, len) / len : 0.0, &p);
                    m_Out.push_back(p);
                    break;
                }
                rest -= len;
            }
        }
    }
    // The number of points for a length: the given count limited to 0 and the cap, or else the
    // whole steps that fit plus one for the start, so 100 by 30 gives 4.
    long long N(double x) const
    {
        if (m_S.countGiven)
            return std::max(0, m_S.count) > static_cast<int>(AlongCurve_MaxPoints)
                       ? static_cast<long long>(AlongCurve_MaxPoints)
                       : std::max(0, m_S.count);
        return Div(x, m_S.distance) + 1;
    }
    // The step for a points over the length x. A given distance wins over the count; with fewer
    // than two points there is no gap to divide by and the length itself is returned.
    double S(long long a, double x) const
    {
        if (m_S.distGiven)
            return m_S.distance;
        if (a < 2)
            return x;
        return x / static_cast<double>(a - 1);
    }
    static long long Div(double x, double step)
    {
        // Written as a negation so that a step that is not a number is turned away together with
        // zero, negative and tiny ones.
        if (!(step > 1e-9))
            return 0;
        return AlongSteps(x / step);
    }
    // What to add to step c so that n points starting at 0 fit the length b evenly. f is the
    // leftover after the last point.
    static double Adjust(long long n, double b, double c)
    {
        const double f = n < 1 ? 0.0 : b - static_cast<double>(n - 1) * c;
        // With more than half a step left, one more gap fits better: b = 110, c = 30, n = 4 leaves
        // 20 and returns -2.5, so the step becomes 27.5, which is 110 / 4.
        if (f > c / 2)
            return n > 0 ? (f - c) / static_cast<double>(n) : 0.0;
        if (n < 2)
            return -f;
        // Otherwise the leftover is spread over the existing gaps: b = 100, c = 30, n = 4 leaves
        // 10 and returns 3.33, so the step becomes 33.33.
        return f / static_cast<double>(n - 1);
    }
    // n points from abscissa start every step along e; the carry for the next element.
    double Place(long long n, CGraphicElem* e, double len, double step, double start)
    {
        CGeometrie* g = AlongGeom(e);
        for (long long k = 0; k < n && m_Out.size() < AlongCurve_MaxPoints; ++k) {
            const double x = start + static_cast<double>(k) * step;
            CVector p;
            g->GetPointAt(len > 0 ? x / len : 0.0, &p);
            m_Out.push_back(p);
        }
        // For n = 0 this is one step before start, so the carry comes out as start - len: a carry
        // of 15 over an element of 10 leaves 5. With points placed, a last one at 90 of 100 and a
        // step of 30 carries 20.
        const double end = start + static_cast<double>(n - 1) * step;
        if (len > end)
            return step - (len - end);
        return 0.0;
    }

    // Held by reference for the duration of AlongCurve_Place.
    const AlongCurveSettings& m_S;
    std::vector<CVector>& m_Out;
};

void AlongRotateZ(CGraphicElem* e, double degrees)
{
    CMatrix44 r;
    r.SetRotation(2, degrees * kAlongPi / 180.0);
    e->Transform(r);
}

// Rotates anticlockwise about the origin for positive degrees: (10, 0) by 90 becomes (0, 10). It
// has to turn the same way as AlongRotateZ, since AlongCurve_GridPlace uses it to undo the
// rotation made in AlongCurve_Hatch.
CVector AlongRotatedZ(const CVector& p, double degrees)
{
    const double a = degrees * kAlongPi / 180.0, c = std::cos(a), s = std::sin(a);
    return CVector(p.x * c - p.y * s, p.x * s + p.y * c, p.z);
}

CGrElemTree* AlongCopyChain(const CGraphicElemList& chain)
{
    // The copy must be a CProfile: for repeated offsets RebuildDerived keeps the lists that cast
    // to that type and deletes the others. The caller owns the list and its clones.
    auto* copy = new CProfile();
    // The cast is for walking the list; its elements are cloned and not changed.
    auto& list = const_cast<CGraphicElemList&>(chain);
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (CGraphicElem* c = list.GetNext(pos)->Clone())
            copy->AddTail(c);
    return copy;
}

// Normalised copies of the chains (the caller deletes them).
void AlongNormalisedCopies(const CGrElemTreeList& chains, CGrElemTreeList& out)
{
    for (POSITION pos = chains.GetHeadPosition(); pos;) {
        CGrElemTree* copy = AlongCopyChain(*chains.GetNext(pos));
        // The normalising is done on the copy, so the picked chains keep their own elements and
        // direction.
        Chain_Normalize(*copy);
        out.AddTail(copy);
    }
}

// The chains offset by d; copies for a distance too small to offset.
void AlongOffsetOrCopy(CGrElemTreeList& normalised, double d, CGrElemTreeList& out)
{
    if (std::fabs(d) < kAlongTol) {
        for (POSITION pos = normalised.GetHeadPosition(); pos;)
            out.AddTail(AlongCopyChain(*normalised.GetNext(pos)));
        return;
    }
    Chains_Offset(normalised, false, d, out);
}

}  // namespace

void AlongCurve_Place(const CGrElemTreeList& chains, const AlongCurveSettings& s, std::vector<CVector>& out)
{
    if (!s.countGiven && !s.distGiven)
        return;
    // Without a distance to step by, a distance-led spreading has nothing to do.
    if (s.distGiven && !(s.distance > kAlongTol))
        return;
    // One spreader serves the chains in turn, but the count or distance starts afresh on each of
    // them; only the cap on points is common.
    AlongSpreader spread(s, out);
    for (POSITION pos = chains.GetHeadPosition(); pos && out.size() < AlongCurve_MaxPoints;)
        spread.Chain(*chains.GetNext(pos));
}

// Expects rows as AlongCurve_Hatch leaves them with keepRotated, before they are turned back by
// angle. The points are turned back here, after the columns have been worked out along x.
void AlongCurve_GridPlace(const CGrElemTreeList& rows, double x, double angle, std::vector<CVector>& out)
{
    if (!(x > kAlongTol) || !std::isfinite(x))
        return;
    // The smallest start over the rows is the common origin, so that the columns of different rows
    // line up.
    double x0 = 1e300;
    for (POSITION pos = rows.GetHeadPosition(); pos;) {
        CGrElemTree* row = rows.GetNext(pos);
        for (POSITION q = row->GetHeadPosition(); q;)
            x0 = std::min(x0, AlongStart(row->GetNext(q)).x);
    }
    for (POSITION pos = rows.GetHeadPosition(); pos && out.size() < AlongCurve_MaxPoints;) {
        CGrElemTree* row = rows.GetNext(pos);
        CGeometrie* g = row->IsEmpty() ? nullptr : AlongGeom(row->GetHead());
        if (!g)
            continue;
        const CVector s = AlongStart(g);
        // First column at or after the row's start. With the origin at 0 and x = 10, a row
        // starting at 23 gives 2.3 and begins at column 3, so at 30. A start that rounding puts at
        // 20.000001 must stay on column 2, which ceil alone would skip.
        double k = (s.x - x0) / x;
        if (std::fabs(k - std::round(k)) > kAlongTol)
            k = std::ceil(k);
        else
            k = std::round(k);
        for (; out.size() < AlongCurve_MaxPoints; k += 1) {
            const CVector p(x0 + k * x, s.y, s.z);
            // The row ends at the first column that is no longer on its segment.
            if (!g->IsPointOn(&p, 1, kAlongTol))
                break;
            out.push_back(AlongRotatedZ(p, angle));
        }
    }
}

// Turns the contour by -angle, hatches it in that position and returns one row per stretch between
// paired crossings. New rows belong to the caller and are turned back unless keepRotated is set.
void AlongCurve_Hatch(const CGrElemTreeList& chains, double step, double angle, bool keepRotated,
                      CGrElemTreeList& rows)
{
    if (!(step > kAlongTol) || !std::isfinite(step))
        return;
    CGrElemTree all;
    for (POSITION pos = chains.GetHeadPosition(); pos;) {
        CGrElemTree* chain = chains.GetNext(pos);
        for (POSITION q = chain->GetHeadPosition(); q;) {
            CGraphicElem* c = chain->GetNext(q)->Clone();
            if (!c)
                continue;
            AlongRotateZ(c, -angle);
            all.AddTail(c);
        }
    }
    CVector lo, hi;
    GetListBox(all, &lo, &hi);
    // More rows than points could ever be placed on would only stall the page.
    if (!all.IsEmpty() && (hi.y - lo.y) / step < static_cast<double>(AlongCurve_MaxPoints)) {
        CSweepLineList lines;
        Profile_Hatch(all, step, lines);
        while (!lines.IsEmpty()) {
            CSweepLine* line = lines.RemoveHead();
            std::vector<SweepCrossing*> pts;
            while (!line->IsEmpty())
                pts.push_back(line->RemoveHead());
            // Crossings are taken in pairs: 2, 5, 9 and 12 give rows from 2 to 5 and from 9 to 12,
            // leaving the gap between them open. An unpaired last crossing gives no row.
            for (size_t i = 0; i + 1 < pts.size(); i += 2) {
                const CVector a = SweepCrossing_Point(*pts[i]), b = SweepCrossing_Point(*pts[i + 1]);
                // A stretch no longer than the tolerance, such as a line touching the contour at a
                // point, makes no row.
                if (std::hypot(a.x - b.x, a.y - b.y) > kAlongTol) {
                    auto* seg = new CSegment_type(a, b);
                    if (!keepRotated)
                        AlongRotateZ(seg, angle);
                    auto* row = new CGrElemTree();
                    row->AddTail(seg);
                    rows.AddTail(row);
                }
            }
            // The crossings are released with free and the line with delete; the two must not be
            // exchanged.
            for (SweepCrossing* p : pts)
                std::free(p);
            delete line;
        }
    }
    // The rotated clones are this function's own and are deleted also when there were too many
    // rows to hatch.
    all.DeleteAll();
}

// Returns, in ascending order, the indices of points that coincide with an earlier one. Such
// doubles do arise, for instance where two elements both place a point on the corner they share.
std::vector<size_t> AlongCurve_Duplicates(const std::vector<CVector>& points)
{
    std::vector<size_t> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting by x lets the inner loop stop at the first point further away in x than the
    // tolerance, instead of comparing each pair.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return points[a].x < points[b].x; });
    std::vector<bool> dup(points.size(), false);
    for (size_t i = 0; i < order.size(); ++i) {
        const CVector& p = points[order[i]];
        for (size_t j = i + 1; j < order.size() && points[order[j]].x - p.x <= kAlongTol; ++j) {
            const CVector& q = points[order[j]];
            if (std::fabs(q.y - p.y) <= kAlongTol && std::fabs(q.z - p.z) <= kAlongTol) {
                // The later one in the list goes.
                dup[std::max(order[i], order[j])] = true;
            }
        }
    }
    std::vector<size_t> out;
    for (size_t i = 0; i < dup.size(); ++i)
        if (dup[i])
            out.push_back(i);
    return out;
}

CUviewPageAlongCurveEdit::CUviewPageAlongCurveEdit() = default;

CUviewPageAlongCurveEdit::~CUviewPageAlongCurveEdit()
{
    // The points shown belong to the document's temporary elements until they are cleared.
    if (CUsinagesDoc* doc = Doc(); doc && !m_Points.IsEmpty())
        if (CGrElemTree* shown = doc->GetElemTree())
            for (POSITION pos = m_Points.GetHeadPosition(); pos;)
                if (POSITION at = shown->Find(m_Points.GetNext(pos)))
                    shown->RemoveAt(at);
    // Deleted only after the loop above has taken them out of the document's list, which would
    // otherwise keep pointers to freed elements.
    m_Points.DeleteAll();
    DeletePicks();
    DeleteChains(m_Chains);
    DeleteChains(m_Derived);
}

void CUviewPageAlongCurveEdit::DeletePicks()
{
    while (!m_Picks.IsEmpty())
        delete m_Picks.RemoveHead();
}

void CUviewPageAlongCurveEdit::DeleteChains(CGrElemTreeList& list)
{
    while (!list.IsEmpty()) {
        CGrElemTree* chain = list.RemoveHead();
        chain->DeleteAll();
        delete chain;
    }
    // The copies of the original chains are counted from the tail of m_Derived, so the count is
    // void once that list is emptied.
    if (&list == &m_Derived)
        m_OriginalCopies = 0;
}

// Falls back to the stored mode when the buttons have no window or none is checked, so the page's
// logic also works before its controls exist.
int CUviewPageAlongCurveEdit::CheckedMode() const
{
    for (int i = 0; i < 4; ++i)
        if (m_Mode[i].m_hWnd && m_Mode[i].GetCheck())
            return i;
    return s.mode;
}

void CUviewPageAlongCurveEdit::DoDataExchange(CDataExchange* dx)
{
    CUviewPageEdit::DoDataExchange(dx);
    if (m_Mode[0].m_hWnd)
        DDX_Radio(dx, IDC_MODE_COUNT, s.mode);
}

BOOL CUviewPageAlongCurveEdit::OnInitDialog()
{
    const RECT r{0, 0, 25, 25};
    m_Select.Create(LoadStringOrRegister(140, "Selection entités"),
                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE, r, this, IDC_SELECT);
    const char* captions[4] = {"N", "D", "ND", "#"};
    // The identifiers must be consecutive: the radio exchange and RegisterHandlers both count up
    // from IDC_MODE_COUNT. The group style on the first button ties the four into one radio group.
    for (int i = 0; i < 4; ++i)
        m_Mode[i].Create(captions[i],
                         WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_PUSHLIKE | (i == 0 ? WS_GROUP | WS_TABSTOP : 0),
                         r, this, IDC_MODE_COUNT + i);
    m_Mode[0].SetCheck(1);
    CUviewPageEdit::OnInitDialog();
    if (toolTip) {
        const char* tips[4] = {"Placer points en spécifiant un nombre", "Placer points en spécifiant une distance",
                               "Placer points en spécifiant un nombre et une distance", "Placement des points par grille"};
        for (int i = 0; i < 4; ++i)
            toolTip->AddTool(&m_Mode[i], AlongText(tips[i]));
    }
    AdjustMiddleItems();
    m_Select.SetFocus();
    // Setting the check by code sends no click notification, so the selection is started
    // explicitly.
    m_Select.SetCheck(1);
    StartSelection();
    return 1;
}

void CUviewPageAlongCurveEdit::FillGrid(CPropertyGrid* g, CGrElemTree*)
{
    (void)g;
    FillGridFor(s.mode);
}

// Rebuilds the grid from s for one mode. In grid mode (3) the fields are reused: distance is the
// offset from the original, offset and repeat are the spacings in X and Y, and angleTol is the
// angle of the grid.
void CUviewPageAlongCurveEdit::FillGridFor(int mode)
{
    CPropertyGrid* g = &grid;
    g->ResetContents();
    // An item left at -1 does not exist in this mode; the readers test for it.
    itemCount = itemDistance = itemAngle = itemCorners = itemReverse = itemMiddle = itemOffset = itemRepeat =
        itemOriginal = -1;
    const int props = g->AddSection(AlongText("Propriétés"));
    itemType = g->AddComboItem(props, "Type de points", {"Points", "Cercles"}, s.pointType);
    itemDiameter = g->AddDoubleItem(props, "Diametre", s.diameter, "", s.pointType == 1, false, 1, 0, 100);
    if (mode == 3) {
        const int sec = g->AddSection(AlongText("Paramêtres"));
        itemDistance = g->AddDoubleItem(sec, AlongText("Décalage/Original"), s.distance, "", true, false, 1, 0, 100);
        itemOffset = g->AddDoubleItem(sec, "Dist X", s.offset, "", true, false, 1, 0, 100);
        itemRepeat = g->AddDoubleItem(sec, "Dist Y", s.repeat, "", true, false, 1, 0, 100);
        itemAngle = g->AddDoubleItem(sec, "Angle", s.angleTol, "", true, false, 1, 0, 90);
    } else {
        const int sec = g->AddSection("Parametres");
        if (mode == 1 || mode == 2)
            itemDistance = g->AddDoubleItem(sec, "Distance", s.distance, "", true, false, 1, 0, 1000);
        if (mode == 0 || mode == 2)
            itemCount = g->AddIntegerItem(sec, "Nbre de points", s.count);
        itemAngle = g->AddDoubleItem(sec, "Angle Tollerance tgte", s.angleTol, "", true, false, 0.01, 0, 10);
        itemCorners = g->AddBoolItem(sec, "Forcer coins", s.forceCorners);
        itemReverse = g->AddBoolItem(sec, "Inverser direction", s.reverse);
        itemMiddle = g->AddComboItem(sec, "Points millieux", {"Aucun", "Decalage", "Hachurage", "Milieu"}, s.middle);
        itemOffset = g->AddDoubleItem(sec, AlongText("Décalage"), s.offset, "", true, false, 1, 0, 1000);
        itemRepeat = g->AddDoubleItem(sec, "nb repet", s.repeat, "", true, false, 1, 0, 1000);
        itemOriginal = g->AddBoolItem(sec, "Points sur profil original", s.onOriginal);
    }
    g->FitNameColumn();
}

void CUviewPageAlongCurveEdit::AdjustMiddleItems()
{
    // Grid mode has no such item, so its offset and repeat are left to ReadGrid.
    if (!grid.m_hWnd || itemMiddle < 0)
        return;
    int middle = s.middle;
    if (grid.GetIntValue(itemMiddle, middle))
        s.middle = middle;
    // Offsetting uses the two values as distance and number of repetitions, hatching as row
    // spacing and angle, which is why the second item changes its name. The other choices use
    // neither.
    const bool values = s.middle == 1 || s.middle == 2;
    grid.EnableItem(itemOffset, values);
    grid.EnableItem(itemRepeat, values);
    grid.EnableItem(itemOriginal, s.middle != 0);
    if (s.middle == 1 || s.middle == 3)
        grid.SetItemName(itemRepeat, "Nb Repet");
    else if (s.middle == 2)
        grid.SetItemName(itemRepeat, "Angle");
    if (values) {
        double v = 0;
        if (grid.GetDoubleValue(itemOffset, v) && std::isfinite(v))
            s.offset = v;
        if (grid.GetDoubleValue(itemRepeat, v) && std::isfinite(v))
            s.repeat = v;
    }
    grid.Invalidate();
}

void CUviewPageAlongCurveEdit::LayoutButtons(UINT type, int cx, int cy)
{
    CUviewPageEdit::LayoutButtons(type, cx, cy);
    if (!grid.m_hWnd || !m_Select.m_hWnd)
        return;
    CRect g;
    grid.GetWindowRect(&g);
    ScreenToClient(&g);
    // The grid's place is read after the base class has laid it out, and the controls are stacked
    // from there: with top at 10 the selection button is at 10, the mode buttons at 39 and the
    // grid at 68.
    const int top = g.top, width = g.Width();
    m_Select.MoveWindow(g.left, top, width, 25);
    const int row = top + 25 + 4;
    for (int i = 0; i < 4; ++i)
        m_Mode[i].MoveWindow(g.left + i * 29, row, 25, 25);
    const int gridTop = row + 25 + 4;
    // The grid is as high as its content but stays 5 above the bottom edge, and never gets a
    // negative height.
    grid.MoveWindow(g.left, gridTop, width, std::max(0, std::min(grid.GetContentHeight() + 2, cy - gridTop - 5)));
}

void CUviewPageAlongCurveEdit::RegisterHandlers(CHandlerTable& table)
{
    CUviewPageEdit::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, IDC_SELECT, [this]() { OnSelect(); });
    for (int i = 0; i < 4; ++i)
        table.OnControl(BN_CLICKED, IDC_MODE_COUNT + i, [this]() { OnMode(); });
}

void CUviewPageAlongCurveEdit::OnSelect()
{
    if (m_Select.GetCheck())
        StartSelection();
    else
        OnPickEnded(0, 0);
}

void CUviewPageAlongCurveEdit::OnMode()
{
    const int mode = CheckedMode();
    if (mode == s.mode)
        return;
    // Stored before the grid is filled and laid out, because the steps that follow read the mode
    // from s.
    s.mode = mode;
    FillGridFor(mode);
    AdjustMiddleItems();
    CRect r;
    GetClientRect(&r);
    LayoutButtons(0, r.Width(), r.Height());
    // The update is forced because s.mode is already the new one, so the settings that
    // ApplyParameters compares would show no change of mode.
    if (autoUpdate)
        ApplyParameters(true);
    RepaintView();
}

void CUviewPageAlongCurveEdit::StartSelection()
{
    CUsinagesDoc* doc = Doc();
    if (!doc)
        return;
    ClearPreview();
    doc->DeleteCurrentTool();
    const WORD prompts[5] = {10007, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    auto* pick = new CPickElem(doc, 53243, 0, static_cast<UINT>(-1), prompts);
    // The tool starts with clones of the earlier picks, so a second selection extends the first
    // while m_Picks keeps its own records.
    for (POSITION pos = m_Picks.GetHeadPosition(); pos;)
        pick->GetPicked().AddTail(m_Picks.GetNext(pos)->Clone());
    doc->SetCurrentTool(pick);
    if (CMainFrame* frame = GetMainFrame())
        frame->SetCommandCallback(&EditPagePickDone);
    m_Selecting = true;
    RepaintView();
}

LRESULT CUviewPageAlongCurveEdit::OnPickEnded(WPARAM w, LPARAM l)
{
    CUviewPageEdit::OnPickEnded(w, l);
    if (m_Select.m_hWnd)
        m_Select.SetCheck(0);
    CUsinagesDoc* doc = Doc();
    // The picks are moved out before the tool that holds them is deleted.
    if (auto* pick = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr)
        TakeSelection(pick->GetPicked());
    // Must be cleared before ApplyParameters, which ends a running selection by calling this
    // method and would otherwise recurse without end.
    m_Selecting = false;
    if (doc)
        doc->DeleteCurrentTool();
    AlongCheckCommand(true);
    if (CMainFrame* frame = GetMainFrame())
        frame->SetCommandCallback(nullptr);
    ApplyParameters(true);
    RepaintView();
    return 0;
}

// Takes the records over from the tool and rebuilds m_Chains. Loose drawing elements are joined
// into chains by their ends, while an operation brings its contour along complete.
void CUviewPageAlongCurveEdit::TakeSelection(CPickList& picked)
{
    DeletePicks();
    while (!picked.IsEmpty())
        m_Picks.AddTail(picked.RemoveHead());
    DeleteChains(m_Chains);
    DeleteChains(m_Derived);
    CUsinagesDoc* doc = Doc();
    COneUsinage* drawing = doc ? doc->GetGeomPool() : nullptr;
    CReferentiel* frame = doc ? doc->GetCurrentRef() : nullptr;
    CGrElemTree loose;
    CGrElemTreeList operations;
    std::vector<COneUsinage*> done;
    for (POSITION pos = m_Picks.GetHeadPosition(); pos;) {
        ElPick* rec = m_Picks.GetNext(pos);
        COneUsinage* op = rec->GetOwner();
        if (!op || op == drawing) {
            CGraphicElem* e = rec->CreateResultElem();
            if (!e)
                continue;
            // Loose elements are brought into the current frame first, then those too short to
            // carry points are deleted.
            e->ChangeReferential(frame);
            if (AlongLength(e) > kAlongTol)
                loose.AddTail(e);
            else
                delete e;
            continue;
        }
        // A machining operation gives its whole contour, once.
        if (std::find(done.begin(), done.end(), op) != done.end())
            continue;
        done.push_back(op);
        if (op->IsDependent()) {
            auto* chain = new CGrElemTree();
            op->ForEachElemTransformed(chain, nullptr);
            operations.AddTail(chain);
        } else if (op->geometry) {
            CGrElemTree* chain = nullptr;
            CVector end;
            for (POSITION q = op->geometry->GetHeadPosition(); q;) {
                CGraphicElem* src = op->geometry->GetNext(q);
                if (!src->IsContourElement() || !AlongGeom(src))
                    continue;
                CGraphicElem* c = src->Clone();
                if (!c)
                    continue;
                const CVector st = AlongStart(c);
                const double dx = st.x - end.x, dy = st.y - end.y, dz = st.z - end.z;
                // A gap of more than 0.0005 (squared, 2.5e-7) between one end and the next start
                // opens a new chain. The test for a null chain comes first because end means
                // nothing before the first element.
                if (!chain || dx * dx + dy * dy + dz * dz > 2.5e-7) {
                    chain = new CGrElemTree();
                    operations.AddTail(chain);
                }
                chain->AddTail(c);
                end = AlongEnd(c);
            }
        }
    }
    Elems_To_Chains(&loose, &m_Chains);
    while (!operations.IsEmpty())
        m_Chains.AddTail(operations.RemoveHead());
    for (POSITION pos = m_Chains.GetHeadPosition(); pos;) {
        // GetNext moves pos on before the entry is removed, so the walk continues from a valid
        // position.
        POSITION at = pos;
        CGrElemTree* chain = m_Chains.GetNext(pos);
        if (chain->IsEmpty()) {
            delete chain;
            m_Chains.RemoveAt(at);
        } else if (s.reverse) {
            // Fresh chains have their own direction. Together with the flip in ReadGrid this keeps
            // m_Chains running the way s.reverse says.
            Elems_Reverse(*chain, 0, chain->GetCount(), true);
        }
    }
}

// Copies the grid into s. Missing items and values that are not finite leave the old setting in
// place.
void CUviewPageAlongCurveEdit::ReadGrid()
{
    if (!grid.m_hWnd)
        return;
    int n = 0;
    double v = 0;
    bool b = false;
    if (grid.GetIntValue(itemType, n))
        s.pointType = n == 1 ? 1 : 0;
    const bool circles = s.pointType == 1;
    if (grid.IsItemEnabled(itemDiameter) != circles)
        grid.EnableItem(itemDiameter, circles);
    if (circles && grid.GetDoubleValue(itemDiameter, v) && std::isfinite(v))
        s.diameter = v;
    auto readDouble = [&](int item, double& to) {
        if (item >= 0 && grid.GetDoubleValue(item, v) && std::isfinite(v))
            to = v;
    };
    if (s.mode == 3) {
        readDouble(itemDistance, s.distance);
        readDouble(itemOffset, s.offset);
        readDouble(itemRepeat, s.repeat);
        readDouble(itemAngle, s.angleTol);
        return;
    }
    if (itemCount >= 0 && grid.GetIntValue(itemCount, n))
        s.count = n;
    readDouble(itemDistance, s.distance);
    readDouble(itemAngle, s.angleTol);
    if (grid.GetBoolValue(itemCorners, b))
        s.forceCorners = b;
    // The chains are flipped only when the choice changes, otherwise each reading of the grid
    // would turn them round again.
    if (grid.GetBoolValue(itemReverse, b) && b != s.reverse) {
        s.reverse = b;
        for (POSITION pos = m_Chains.GetHeadPosition(); pos;) {
            CGrElemTree* chain = m_Chains.GetNext(pos);
            Elems_Reverse(*chain, 0, chain->GetCount(), true);
        }
    }
    if (grid.GetBoolValue(itemOriginal, b))
        s.onOriginal = b;
    // The choice for middle points with its two values is read there, not here.
    AdjustMiddleItems();
}

bool CUviewPageAlongCurveEdit::ApplyParameters(bool forced)
{
    // Copied before the grid is read, so that RebuildDerived can tell which values changed.
    const AlongCurveSettings before = s;
    s.mode = CheckedMode();
    if (m_Selecting)
        OnPickEnded(0, 0);
    ReadGrid();
    // In manual mode the values are kept in s, but no points are computed.
    if (!autoUpdate && !forced)
        return true;
    RebuildDerived(forced, before);
    if (grid.m_hWnd)
        grid.EnableWindow(FALSE);
    // Grid mode sets neither flag, since AlongCurve_GridPlace does not look at them.
    if (s.mode == 0) {
        s.countGiven = true;
        s.distGiven = false;
    } else if (s.mode == 1) {
        s.countGiven = false;
        s.distGiven = true;
    } else if (s.mode == 2) {
        s.countGiven = s.distGiven = true;
    }
    ClearPreview();
    PlacePoints();
    ShowPreview();
    if (grid.m_hWnd)
        grid.EnableWindow(TRUE);
    return true;
}

void CUviewPageAlongCurveEdit::RebuildDerived(bool forced, const AlongCurveSettings& before)
{
    auto same = [](double a, double b) { return std::fabs(a - b) <= kAlongTol; };
    if (s.mode == 3) {
        // Dist X is not compared, as it matters only in PlacePoints. The check of the earlier mode
        // is needed because the other modes use the same m_Derived for their own chains.
        if (!forced && same(before.distance, s.distance) && same(before.angleTol, s.angleTol)
            && same(before.repeat, s.repeat) && before.mode == 3 && !m_Derived.IsEmpty())
            return;
        DeleteChains(m_Derived);
        CGrElemTreeList normalised, offset;
        AlongNormalisedCopies(m_Chains, normalised);
        AlongOffsetOrCopy(normalised, s.distance, offset);
        // The rows stay rotated because AlongCurve_GridPlace turns the finished points back
        // itself.
        AlongCurve_Hatch(offset, s.repeat, s.angleTol, true, m_Derived);
        DeleteListElems(offset);
        DeleteListElems(normalised);
        return;
    }
    // Coming from grid mode counts as a change, because m_Derived then holds hatch rows.
    const bool choiceChanged = before.middle != s.middle || before.mode == 3;
    if (choiceChanged && s.middle != 0)
        DeleteChains(m_Derived);
    if (s.middle == 1) {
        if (!(forced || choiceChanged || before.onOriginal != s.onOriginal || !same(before.repeat, s.repeat)
              || !same(before.offset, s.offset) || m_Derived.IsEmpty()))
            return;
        DeleteChains(m_Derived);
        CGrElemTreeList normalised;
        AlongNormalisedCopies(m_Chains, normalised);
        CProfileList all;
        // The repeat value is limited before rounding, which bounds both the conversion and the
        // number of offsets.
        const long long end = std::llround(std::fmin(std::fmax(s.repeat, -1.0), 1000.0)) + (s.onOriginal ? 1 : 0);
        for (long long i = s.onOriginal ? 0 : 1; i < end; ++i) {
            CGrElemTreeList out;
            // For i = 0 the distance is zero and AlongOffsetOrCopy returns plain copies, which is
            // how the original profile joins the offsets.
            AlongOffsetOrCopy(normalised, static_cast<double>(i) * s.offset, out);
            while (!out.IsEmpty()) {
                CGrElemTree* c = out.RemoveHead();
                if (auto* p = dynamic_cast<CProfile*>(c); p && !p->IsEmpty())
                    all.AddTail(p);
                else {
                    c->DeleteAll();
                    delete c;
                }
            }
        }
        if (!all.IsEmpty())
            Profiles_Order(all);
        // Ownership passes to m_Derived; the local list ends empty.
        while (!all.IsEmpty())
            m_Derived.AddTail(all.RemoveHead());
        DeleteListElems(normalised);
    } else if (s.middle == 2) {
        if (!(forced || (s.offset > kAlongTol && (choiceChanged || before.onOriginal != s.onOriginal
                                             || !same(before.repeat, s.repeat) || !same(before.offset, s.offset)
                                             || m_Derived.IsEmpty()))))
            return;
        DeleteChains(m_Derived);
        CGrElemTreeList normalised, base;
        AlongNormalisedCopies(m_Chains, normalised);
        // The hatched area is bounded by the profile itself, or by the profile offset by one row
        // spacing.
        AlongOffsetOrCopy(normalised, s.onOriginal ? 0.0 : s.offset, base);
        AlongCurve_Hatch(base, s.offset, s.repeat, false, m_Derived);
        DeleteListElems(base);
        DeleteListElems(normalised);
    } else if (s.middle == 3) {
        bool rebuilt = false;
        if (forced || choiceChanged || m_Derived.IsEmpty()) {
            DeleteChains(m_Derived);
            CGrElemTreeList sorted;
            AlongNormalisedCopies(m_Chains, sorted);
            CPtrList lists;
            // The cast to the list base comes before the one to void pointer, since an untyped
            // pointer must be read back as the very type it was made from.
            for (POSITION pos = sorted.GetHeadPosition(); pos;)
                lists.AddTail(static_cast<void*>(static_cast<CGraphicElemList*>(sorted.GetNext(pos))));
            if (!lists.IsEmpty())
                Chains_Sort(lists);
            // The box starts inside out, so the first chain's corners replace both ends.
            CVector lo(1e12, 1e12, 1e12), hi(-1e12, -1e12, -1e12);
            for (POSITION pos = sorted.GetHeadPosition(); pos;) {
                CVector a, b;
                GetListBox(*sorted.GetNext(pos), &a, &b);
                lo = CVector(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
                hi = CVector(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
            }
            if (!sorted.IsEmpty()) {
                const double diagonal = std::sqrt((hi.x - lo.x) * (hi.x - lo.x) + (hi.y - lo.y) * (hi.y - lo.y)
                                                  + (hi.z - lo.z) * (hi.z - lo.z));
                // The tolerance follows the size of the drawing: a flat box of 100 by 100 has a
                // diagonal of 141.4 and gives 0.141.
                Compute_Median_Profile(sorted, m_Derived, 0.001 * diagonal);
            }
            DeleteListElems(sorted);
            rebuilt = true;
        }
        // Copies of the original go to the tail of m_Derived and are counted, so the option can be
        // switched on and off without computing the median line again. The test for zero prevents
        // adding them twice.
        if (s.onOriginal && (rebuilt || !before.onOriginal) && m_OriginalCopies == 0) {
            for (POSITION pos = m_Chains.GetHeadPosition(); pos;)
                m_Derived.AddTail(AlongCopyChain(*m_Chains.GetNext(pos)));
            m_OriginalCopies = m_Chains.GetCount();
        } else if (!s.onOriginal && m_OriginalCopies > 0) {
            for (; m_OriginalCopies > 0 && !m_Derived.IsEmpty(); --m_OriginalCopies) {
                CGrElemTree* c = m_Derived.RemoveTail();
                c->DeleteAll();
                delete c;
            }
            m_OriginalCopies = 0;
        }
    }
}

// Deletes the previous points, so the caller must have taken them out of the document's list with
// ClearPreview first.
void CUviewPageAlongCurveEdit::PlacePoints()
{
    m_Points.DeleteAll();
    std::vector<CVector> at;
    if (s.mode == 3)
        AlongCurve_GridPlace(m_Derived, s.offset, s.angleTol, at);
    else
        AlongCurve_Place(s.middle == 0 ? m_Chains : m_Derived, s, at);
    CUsinagesDoc* doc = Doc();
    for (const CVector& p : at) {
        // Preview points are of kind 9; OnOK changes those it keeps as points to kind 5.
        auto* point = new CPoint_type(p.x, p.y, p.z, 9);
        if (doc) {
            point->ChangeReferential(doc->GetCurrentRef());
            point->GetAttributes() = doc->m_CurrentAttributes;
        }
        m_Points.AddTail(point);
    }
}

void CUviewPageAlongCurveEdit::ClearPreview()
{
    if (CUsinagesDoc* doc = Doc())
        if (CGrElemTree* shown = doc->GetElemTree()) {
            // The page's points are taken out first. The list's DeleteAll would otherwise free
            // them, and m_Points would free them a second time.
            for (POSITION pos = m_Points.GetHeadPosition(); pos;)
                if (POSITION at = shown->Find(m_Points.GetNext(pos)))
                    shown->RemoveAt(at);
            shown->DeleteAll();
        }
    m_Points.DeleteAll();
}

void CUviewPageAlongCurveEdit::ShowPreview()
{
    CUsinagesDoc* doc = Doc();
    CGrElemTree* shown = doc ? doc->GetElemTree() : nullptr;
    if (!shown || m_Points.IsEmpty())
        return;
    // The document's list only borrows the points; m_Points goes on owning them.
    for (POSITION pos = m_Points.GetHeadPosition(); pos;)
        shown->AddTail(m_Points.GetNext(pos));
    RepaintView();
}

void CUviewPageAlongCurveEdit::SetAutoUpdate()
{
    CUviewPageEdit::SetAutoUpdate();
    ApplyParameters(true);
}

void CUviewPageAlongCurveEdit::SetManualUpdate()
{
    CUviewPageEdit::SetManualUpdate();
    ClearPreview();
    RepaintView();
}

void CUviewPageAlongCurveEdit::OnOK()
{
    CUsinagesDoc* doc = Doc();
    if (m_Selecting)
        OnPickEnded(0, 0);
    // The points of the current parameters, in manual mode too.
    ReadGrid();
    AlongCurveSettings before = s;
    RebuildDerived(false, before);
    ClearPreview();
    PlacePoints();
    std::vector<CGraphicElem*> points;
    std::vector<CVector> at;
    for (POSITION pos = m_Points.GetHeadPosition(); pos;) {
        auto* p = static_cast<CPoint_type*>(m_Points.GetNext(pos));
        points.push_back(p);
        CVector v;
        p->GetStartPoint(v.x, v.y, v.z);
        at.push_back(v);
    }
    for (size_t i : AlongCurve_Duplicates(at)) {
        // The slot is set to null instead of being erased, so the remaining indices still match.
        delete points[i];
        points[i] = nullptr;
    }
    // Empties the list without deleting; from here the vector holds the points until each is
    // deleted or handed to the pool.
    m_Points.RemoveAll();
    auto* pool = doc ? dynamic_cast<CGeom_pool*>(doc->GetGeomPool()) : nullptr;
    bool opened = false;
    for (CGraphicElem* e : points) {
        if (!e)
            continue;
        if (!pool) {
            delete e;
            continue;
        }
        // The undo step is opened with the first element that is really added, so one undo removes
        // the whole batch and an empty result leaves no step.
        if (!opened) {
            pool->NewUndoStep();
            opened = true;
        }
        auto* p = static_cast<CPoint_type*>(e);
        CGraphicElem* made = p;
        // A diameter within the tolerance would give a circle without size, so a point is made
        // instead.
        if (s.pointType == 0 || std::fabs(s.diameter) <= kAlongTol) {
            p->SetKind(5);
        } else {
            CVector c;
            p->GetStartPoint(c.x, c.y, c.z);
            const double r = s.diameter / 2;
            // The arc runs between the two ends of the horizontal diameter and is then made a full
            // circle: diameter 10 at (20, 5) uses (15, 5) and (25, 5).
            auto* circle = new CArc_type(CVector(c.x - r, c.y, c.z), CVector(c.x + r, c.y, c.z), 1, c);
            circle->SetFullCircle();
            // The centre was copied into c beforehand, so the point can go; the circle takes its
            // place.
            delete p;
            made = circle;
        }
        made->GetAttributes() = doc->m_CurrentAttributes;
        pool->AddElem(made);
        PickDrawElem(made, 254, nullptr);
    }
    if (opened)
        doc->SetModifiedFlag(TRUE);
    AlongCheckCommand(false);
    if (doc)
        doc->DeleteCurrentTool();
    CUviewPageEdit::OnOK();
}

void CUviewPageAlongCurveEdit::OnCancel()
{
    ClearPreview();
    AlongCheckCommand(false);
    if (CUsinagesDoc* doc = Doc())
        doc->DeleteCurrentTool();
    CUviewPageEdit::OnCancel();
}

// Registers how to create the page for its command and how to recognise an open page as this one.
void AlongCurvePage_Install()
{
    EditPages_Register(
        30163, []() -> CUviewPageEdit* { return new CUviewPageAlongCurveEdit; },
        [](CUviewPageEdit* page) { return dynamic_cast<CUviewPageAlongCurveEdit*>(page) != nullptr; });
}
