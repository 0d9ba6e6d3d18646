/*
 * Turns picked drawing elements into hole positions in stages. Pick_ClassifyCandidates edits the
 * candidate list in place and must come first, because Pick_FoundRows and Pick_Result rely on its
 * PickClass and listed marks. The rows hold formatted text that the depth calculation, filters and
 * sorts parse back into numbers, so these work at the precision of the display format. Pick_Result
 * finally returns to the candidates to recover the order of picking.
 */
#include "drilling_turning/holes_dialog/PickPositions.h"

#include <algorithm>
#include <cmath>

#include "drilling_turning/holes_dialog/HoleForms.h"
#include "expressions/NumberText.h"
#include "expressions/RecordReaders.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Spline_type.h"

namespace {

constexpr BYTE kTypePoint = 1, kTypeArc = 3, kTypeSpline = 8;

bool Eq(double a, double b)
{
    // The square of this 0.0005 is the 2.5e-7 against which squared distances are compared further
    // down.
    return std::fabs(a - b) < 0.0005;
}

bool NormalIsVertical(const CVector& n)
{
    // Either direction along Z counts, so it does not matter which way round the circle was drawn.
    return std::fabs(n.z - 1.0) < 0.0005 || std::fabs(n.z + 1.0) < 0.0005;
}

CVector ArcStart(CArc_type& a)
{
    return a.GetStart();
}

CVector ArcMiddle(CArc_type& a)
{
    CVector m;
    a.GetMiddlePoint(m.x, m.y, m.z);
    return m;
}

CVector ArcCentre(CArc_type& a)
{
    CVector c;
    a.GetCenter(c.x, c.y, c.z);
    return c;
}

bool On(CArc_type& arc, const CVector& p, double tol)
{
    return arc.IsPointOn(&p, 1, tol) != 0;
}

} // namespace

void Pick_ClassifyCandidates(CPickCandidates& c, CReferentiel* plane, double tol, const CAttributes& current)
{
    // Cached elements are dropped first, so that this run judges the candidates with its own plane
    // and tolerance.
    for (CPickCandidate& cand : c)
        if (cand.pick)
            cand.pick->FreeCache();
    // First pass.
    for (size_t i = 0; i < c.size();) {
        CPickCandidate& cand = c[i];
        cand.PickClass = PICK_POINT;
        cand.listed = true;
        CGraphicElem* e = cand.pick ? cand.pick->GetElement() : nullptr;
        const BYTE type = e ? e->GetType() : 0;
        // Whatever is not a point, an arc or a spline leaves the list altogether, as does a
        // candidate without an element.
        bool remove = !e || (type != kTypePoint && type != kTypeArc && type != kTypeSpline);
        if (!remove && type == kTypeSpline) {
            auto* placed = dynamic_cast<CSpline_type*>(cand.pick->GetPlacedElem(plane));
            if (!placed) {
                remove = true;
            } else {
                CVector bmin, bmax;
                placed->GetBoundingBox(&bmin, &bmax);
                const double top = bmax.z;
                CSpline_type* flat = static_cast<CSpline_type*>(placed->Clone());
                // The circle test works on a copy lowered so that its top lies at Z 0. The placed
                // spline itself is not moved, and the arc made from the copy is raised again by
                // the same amount.
                flat->Translate(0, 0, -top);
                CVector normal, centre;
                double radius = 0;
                if (!flat->IsCircle(&normal, &centre, &radius, tol)) {
                    // A spline that is no circle stays in the candidate list but gives no row,
                    // whereas a tilted circle is removed from the list.
                    cand.listed = false;
                } else if (!NormalIsVertical(normal)) {
                    remove = true;
                } else if (CPolyline_type* poly = flat->GetPolyline(); poly && poly->GetCount() >= 3) {
                    const UINT n = poly->GetCount();
                    CArc_type* arc;
                    // On a closed curve the first and last points coincide and cannot define an
                    // arc, so points from the first half are used: of 40 points, 0, 10 and 20. An
                    // open curve takes both ends and the middle: 0, 20 and 39.
                    if (flat->IsClosed()) {
                        arc = new CArc_type(poly->GetPoint(0), poly->GetPoint(static_cast<UINT>(n * 0.25)),
                                            poly->GetPoint(static_cast<UINT>(n * 0.5)));
                        arc->SetFullCircle();
                    } else {
                        arc = new CArc_type(poly->GetPoint(0), poly->GetPoint(static_cast<UINT>(n * 0.5)),
                                            poly->GetPoint(n - 1));
                    }
                    arc->GetAttributes().CopyFrom(current);
                    arc->Translate(0, 0, top);
                    // The arc is handed to the pick and not deleted here, unlike the temporary
                    // copy. From here on the candidate is expected to appear as an arc.
                    cand.pick->SetCache(arc, nullptr);
                } else {
                    cand.listed = false;
                }
                delete flat;
            }
        } else if (!remove && type == kTypeArc) {
            auto* placed = dynamic_cast<CArc_type*>(cand.pick->GetPlacedElem(plane));
            CVector n;
            if (placed)
                placed->GetNormal(n);
            remove = !placed || !NormalIsVertical(n);
        }
        // Erasing moves the next candidate into slot i, so i advances only when the current one is
        // kept.
        if (remove)
            c.erase(c.begin() + static_cast<long>(i));
        else
            ++i;
    }
    // Second pass.
    for (size_t di = 0; di < c.size(); ++di) {
        CPickCandidate& d = c[di];
        if (d.PickClass == PICK_DISCARDED || !d.listed)
            continue;
        CGraphicElem* h = d.pick->GetPlacedElem(plane);
        if (!h)
            continue;
        auto* hp = dynamic_cast<CPoint_type*>(h);
        auto* ha = dynamic_cast<CArc_type*>(h);
        if (!hp && !ha)
            continue;
        bool full = ha && ha->IsFullCircle();
        bool separate = false;
        for (size_t ui = 0; ui < c.size(); ++ui) {
            if (ui == di)
                continue;
            CPickCandidate& u = c[ui];
            if (u.PickClass == PICK_DISCARDED || !u.listed)
                continue;
            CGraphicElem* ue = u.pick->GetPlacedElem(plane);
            // Elements are compared only when they have the same type and the same referential.
            if (!ue || ue->GetType() != h->GetType() ||
                ue->GetAttributes().GetReferential() != h->GetAttributes().GetReferential())
                continue;
            if (hp) {
                auto* up = static_cast<CPoint_type*>(ue);
                // Of several coinciding points the last one survives: each earlier one is
                // discarded as soon as it meets another that is still in the list.
                if (hp->GetPosition().Dist(up->GetPosition()) < tol) {
                    d.PickClass = PICK_DISCARDED;
                    break;
                }
                continue;
            }
            auto* ua = static_cast<CArc_type*>(ue);
            // From here on both arcs lie on the same circle within tol. The radii are compared
            // without their sign.
            if (ArcCentre(*ha).Dist(ArcCentre(*ua)) >= tol ||
                std::fabs(std::fabs(ha->GetRadius()) - std::fabs(ua->GetRadius())) >= tol)
                continue;
            // A full circle absorbs every other arc of the same circle, with no need to look at
            // the ends.
            if (full) {
                u.PickClass = PICK_DISCARDED;
                continue;
            }
            const CVector us = ArcStart(*ua), um = ArcMiddle(*ua), ue2 = ua->GetEnd();
            // Counts how many of the other arc's start, middle and end lie on h. Three means that
            // h covers it, none that the two do not meet there, and one or two that they may
            // overlap.
            const int onH = (On(*ha, us, tol) ? 1 : 0) + (On(*ha, um, tol) ? 1 : 0) + (On(*ha, ue2, tol) ? 1 : 0);
            if (onH == 3) {
                u.PickClass = PICK_DISCARDED;
                continue;
            }
            if (onH == 0) {
                // Remembered rather than acted on, because a later arc may still join the two. If
                // the mark stands at the end, d is discarded in favour of the other arc, so the
                // circle still gives one row.
                separate = true;
                continue;
            }
            const CVector hs = ArcStart(*ha), hm = ArcMiddle(*ha), he = ha->GetEnd();
            if (On(*ua, hs, tol) && On(*ua, hm, tol) && On(*ua, he, tol)) {
                d.PickClass = PICK_DISCARDED;
                break;
            }
            // Joined into h.
            const bool usOn = On(*ha, us, tol), ueOn = On(*ha, ue2, tol);
            // h grows at whichever end lies on the other arc, up to that arc's far end. With h
            // from 0 to 90 degrees and the other from 270 to 30, the start of h moves to 270. When
            // both ends of the other arc lie on h, the two together close the circle.
            if (On(*ua, hs, tol)) {
                if (usOn && ueOn)
                    ha->SetFullCircle();
                else if (ueOn)
                    ha->SetStartPoint(us.x, us.y, us.z);
                else if (usOn)
                    ha->SetStartPoint(ue2.x, ue2.y, ue2.z);
            }
            // The test for a full circle prevents the end from being changed after the first
            // branch has closed the arc.
            if (!ha->IsFullCircle() && On(*ua, he, tol)) {
                if (usOn && ueOn)
                    ha->SetFullCircle();
                else if (usOn)
                    ha->SetEndPoint(ue2.x, ue2.y, ue2.z);
                else if (ueOn)
                    ha->SetEndPoint(us.x, us.y, us.z);
            }
            ha->Update(true);
            full = ha->IsFullCircle();
            u.PickClass = PICK_DISCARDED;
            separate = false;
            // The loop's ++ui wraps this to 0. The longer arc may now touch arcs that it missed
            // before, which is also why separate is cleared. The loop ends because each restart
            // has discarded one more candidate.
            ui = static_cast<size_t>(-1);  // the comparisons of d start again
        }
        if (d.PickClass == PICK_DISCARDED)
            continue;
        if (separate)
            d.PickClass = PICK_DISCARDED;
        else if (ha)
            d.PickClass = full ? PICK_FULL : PICK_PARTIAL;
        else
            d.PickClass = PICK_POINT;
    }
}

double CFoundRow::X() const { return CAtof(x.GetString()); }
double CFoundRow::Y() const { return CAtof(y.GetString()); }
double CFoundRow::Z() const { return CAtof(z.GetString()); }
double CFoundRow::D() const { return CAtof(diameter.GetString()); }
double CFoundRow::P() const { return CAtof(depth.GetString()); }

// Without a depth column the type moves from column 6 to 5, so sort keys and filters must be used
// with the same withDepth as the list they were made for.
CString CFoundRow::Cell(int column, bool withDepth) const
{
    switch (column) {
    case 1: return x;
    case 2: return y;
    case 3: return z;
    case 4: return diameter;
    case 5: return withDepth ? depth : type;
    case 6: return withDepth ? type : CString();
    default: return CString();
    }
}

CFoundRows Pick_FoundRows(CPickCandidates& c, CReferentiel* plane)
{
    CFoundRows rows;
    for (size_t i = 0; i < c.size(); ++i) {
        CPickCandidate& cand = c[i];
        if (cand.PickClass == PICK_DISCARDED || !cand.listed)
            continue;
        CGraphicElem* e = cand.pick->GetPlacedElem(plane);
        CFoundRow row;
        if (auto* p = dynamic_cast<CPoint_type*>(e)) {
            row.x = Hole_FormatValue(p->GetPosition().x);
            row.y = Hole_FormatValue(p->GetPosition().y);
            row.z = Hole_FormatValue(p->GetPosition().z);
        } else if (auto* a = dynamic_cast<CArc_type*>(e)) {
            const CVector centre = ArcCentre(*a);
            row.x = Hole_FormatValue(centre.x);
            row.y = Hole_FormatValue(centre.y);
            row.z = Hole_FormatValue(centre.z);
            // The radius may carry a sign: -4 still gives a diameter of 8.
            row.diameter = Hole_FormatValue(2 * std::fabs(a->GetRadius()));
        } else {
            continue;
        }
        row.type = cand.PickClass == PICK_FULL ? "Complet" : cand.PickClass == PICK_PARTIAL ? "Partiel" : "Point";
        row.data = rows.size();
        rows.push_back(row);
    }
    return rows;
}

void Pick_SortByPosition(CFoundRows& rows, double tol)
{
    // Brings the circles of one axis together, from the top down and the widest first at equal Z.
    // Pick_ComputeDepths depends on this order.
    std::stable_sort(rows.begin(), rows.end(), [tol](const CFoundRow& a, const CFoundRow& b) {
        if (std::fabs(a.X() - b.X()) >= tol)
            return a.X() < b.X();
        if (std::fabs(a.Y() - b.Y()) >= tol)
            return a.Y() < b.Y();
        if (std::fabs(a.Z() - b.Z()) >= tol)
            return a.Z() > b.Z();
        return a.D() > b.D();
    });
}

// Reduces the stacked circles of each hole to one row per section, with its depth. Example: D20 at
// Z 0 and -5, D10 at Z -5 and -30. Mode 1 gives D20 with depth 5 and D10 with depth 30, both from
// Z 0; mode 2 gives the D10 section Z -5 and depth 25. Rows of type "Point" take no part and
// return at the end with depth 0.
void Pick_ComputeDepths(CFoundRows& rows, const CHoleDepthSettings& s, double tol)
{
    if (s.DepthMode == 0)
        return;
    Pick_SortByPosition(rows, tol);
    struct Entry {
        CVector point;
        double diameter, depth;
        CString type;
    };
    std::vector<Entry> e;
    for (const CFoundRow& r : rows)
        if (r.type.Find("Point") < 0)
            e.push_back({CVector(r.X(), r.Y(), r.Z()), r.D(), 0.0, r.type});
    auto sameXY = [](const CVector& a, const CVector& b) { return a.Dist2XY(b) < 2.5e-7; };
    double lastZ = 0, groupTop = 0;
    // A place no hole can match, so that the first entry opens a new group.
    CVector prev(999999999999.0, 999999999999.0, 999999999999.0);
    size_t t = 0;
    while (t < e.size()) {
        const CVector P = e[t].point;
        if (!sameXY(P, prev)) {
            // The reference replaces the top of the hole, both for measuring and in the resulting
            // row. P keeps the original Z.
            if (s.DepthMode == 3) {
                groupTop = s.ReferenceZ;
                e[t].point.z = s.ReferenceZ;
            } else {
                groupTop = P.z;
            }
        }
        prev = P;
        const double dT = e[t].diameter;
        double depth = 0;
        bool widening = false, headRemoved = false;
        const size_t G = t + 1;  // every examined entry is removed, so the next one moves to G
        while (G < e.size() && sameXY(e[G].point, P)) {
            if (!widening && Eq(e[G].diameter, dT)) {
                // Two equal diameters form a straight cylinder, which is no chamfer, so both go.
                // With D12 at Z 0 and D10 at Z -1 and -20, the D12 row stays with depth 1 and the
                // D10 pair disappears. G is erased before t because erasing t first would shift
                // it.
                if (s.KeepChamfersOnly) {
                    e.erase(e.begin() + static_cast<long>(G));
                    e.erase(e.begin() + static_cast<long>(t));
                    headRemoved = true;
                    break;
                }
                // The first deeper circle of the same diameter sets the depth; later ones only
                // move lastZ.
                if (Eq(depth, 0))
                    depth = (s.DepthMode == 2 ? P.z : groupTop) - e[G].point.z;
                lastZ = e[G].point.z;
                e.erase(e.begin() + static_cast<long>(G));
            } else if (!widening && e[G].diameter < dT) {
                // A narrower circle at the Z where the current diameter ended is a shoulder, and
                // the depth found so far stands. At another Z it marks the end of a taper, and the
                // depth runs down to it.
                if (!Eq(lastZ, e[G].point.z)) {
                    depth = P.z - e[G].point.z;
                } else if (s.KeepChamfersOnly) {
                    e.erase(e.begin() + static_cast<long>(G));
                    e.erase(e.begin() + static_cast<long>(t));
                    headRemoved = true;
                }
                // The narrower circle is not erased: it becomes the head of the next section.
                break;
            } else {
                // A wider circle is dropped. If no later entry at the same point is as narrow as
                // the head, the hole is taken to open out, and the remaining circles of this axis
                // are dropped as well.
                bool narrower = false;
                for (size_t k = G + 1; k < e.size() && !narrower; ++k)
                    narrower = e[k].point.Dist2(e[G].point) < 2.5e-7 && e[k].diameter <= dT + 0.0005;
                if (!narrower)
                    widening = true;
                e.erase(e.begin() + static_cast<long>(G));
            }
        }
        // t stays where it is, because the following entry has moved into its place.
        if (headRemoved)
            continue;
        if (!Eq(depth, 0))
            e[t].depth = depth;
        ++t;
    }
    for (const CFoundRow& r : rows)
        if (r.type.Find("Point") >= 0)
            e.push_back({CVector(r.X(), r.Y(), r.Z()), 0.0, 0.0, r.type});
    rows.resize(e.size());
    for (size_t i = 0; i < e.size(); ++i) {
        CFoundRow& r = rows[i];
        double z = e[i].point.z;
        // Except in mode 2, sections of one hole share the Z of the first, from which their depths
        // are measured. rows[i - 1] has already been rewritten, so that Z passes on from section
        // to section.
        if (s.DepthMode != 2 && i > 0 && sameXY(e[i].point, e[i - 1].point))
            z = rows[i - 1].Z();
        r.x = Hole_FormatValue(e[i].point.x);
        r.y = Hole_FormatValue(e[i].point.y);
        r.z = Hole_FormatValue(z);
        r.diameter = Hole_FormatValue(e[i].diameter);
        r.depth = Hole_FormatValue(e[i].depth);
        r.type = e[i].type;
        r.data = i;
    }
}

namespace {

// The last row's texts into row i, the last row removed.
void RemoveRow(CFoundRows& rows, size_t i)
{
    if (i + 1 < rows.size())
        rows[i] = rows.back();
    rows.pop_back();
}

// The Z-max and D-max scans: remove(r, q) answers 0 to keep both, 1 to remove q, 2 to remove r.
template <class Rule>
void Scan(CFoundRows& rows, Rule rule)
{
    // Removal puts the last row into the gap, so the same index is examined again without
    // advancing. When r goes, its replacement is compared with all the rows after it. The original
    // order is lost, so sorting belongs after these filters.
    for (size_t r = 0; r < rows.size();) {
        bool rRemoved = false;
        for (size_t q = r + 1; q < rows.size();) {
            const int what = rule(rows[r], rows[q]);
            if (what == 1) {
                RemoveRow(rows, q);
            } else if (what == 2) {
                RemoveRow(rows, r);
                rRemoved = true;
                break;
            } else {
                ++q;
            }
        }
        if (!rRemoved)
            ++r;
    }
}

bool IsComplete(const CString& type)
{
    return type.GetLength() >= 4 && type.Left(4).CompareNoCase("comp") == 0;
}

} // namespace

void Pick_KeepZMaxFilter(CFoundRows& rows, bool keepDMax)
{
    // Rows on the same X and Y compete and the highest Z wins. At equal Z and different diameters
    // keepDMax decides: of D10 and D20 it leaves D20, without it D10 stays.
    Scan(rows, [keepDMax](const CFoundRow& r, const CFoundRow& q) {
        const CVector a(r.X(), r.Y(), 0), b(q.X(), q.Y(), 0);
        if (a.Dist2XY(b) >= 2.5e-7)
            return 0;
        if (Eq(r.Z(), q.Z())) {
            if (Eq(r.D(), q.D()))
                return 1;
            const bool rLarger = r.D() > q.D();
            return (keepDMax ? rLarger : !rLarger) ? 1 : 2;
        }
        return r.Z() > q.Z() ? 1 : 2;
    });
}

void Pick_KeepDMaxFilter(CFoundRows& rows, double tol)
{
    Scan(rows, [tol](const CFoundRow& r, const CFoundRow& s) {
        // Rows compete only at the same point and with equal depths. A complete circle beats a
        // partial one even when it is smaller; between equals in that respect the larger diameter
        // wins.
        const CVector a(r.X(), r.Y(), r.Z()), b(s.X(), s.Y(), s.Z());
        if (a.Dist2(b) >= tol * tol || !Eq(r.P(), s.P()))
            return 0;
        const bool rc = IsComplete(r.type), sc = IsComplete(s.type);
        if (rc != sc)
            return rc ? 1 : 2;
        if (Eq(r.D(), s.D()))
            return 1;
        return r.D() > s.D() ? 1 : 2;
    });
}

void Pick_TextFilter(CFoundRows& rows, int column, const CString& text, bool withDepth)
{
    if (text.IsEmpty())
        return;
    CString pattern = text;
    // A text made of question marks alone matches everything. The empty text has to be handled
    // before this, since it would pass the same test.
    if (pattern.SpanIncluding("?") == pattern)
        pattern = "*";
    // A text without a star is searched for anywhere in the cell: "12" becomes "*12*" and keeps
    // "112.5". Both sides are put in upper case, so case does not count.
    if (pattern.Find('*') < 0)
        pattern = "*" + pattern + "*";
    pattern.MakeUpper();
    for (size_t i = 0; i < rows.size();) {
        CString cell = rows[i].Cell(column, withDepth);
        cell.MakeUpper();
        if (!Match_Wildcard(pattern.GetString(), cell.GetString()))
            rows.erase(rows.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

int Pick_CompareRowsByKeys(const CFoundRow& a, const CFoundRow& b, const signed char keys[8], bool withDepth)
{
    // A key is the column number plus one, negative for descending order, and -20 ends the list.
    // Key 2 sorts by x ascending, key -3 by y descending. Columns without a comparison count as
    // equal and leave the decision to the next key.
    for (int k = 0; k < 8 && keys[k] != -20; ++k) {
        const int column = std::abs(keys[k]) - 1;
        const int direction = keys[k] < 0 ? -1 : 1;
        int cmp = 0;
        const bool number = (column >= 1 && column <= 4) || (column == 5 && withDepth);
        if (number) {
            const double va = CAtof(a.Cell(column, withDepth).GetString()),
                         vb = CAtof(b.Cell(column, withDepth).GetString());
            cmp = va < vb ? -1 : va > vb ? 1 : 0;
        } else if (column == 5 || column == 6) {
            const int c = a.Cell(column, withDepth).Compare(b.Cell(column, withDepth).GetString());
            cmp = c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        if (cmp != 0)
            return direction * cmp;
    }
    return 0;
}

void Pick_SortByKeys(CFoundRows& rows, const signed char keys[8], bool withDepth)
{
    // The stable sort keeps rows with equal keys in their present order.
    std::stable_sort(rows.begin(), rows.end(), [&](const CFoundRow& a, const CFoundRow& b) {
        return Pick_CompareRowsByKeys(a, b, keys, withDepth) < 0;
    });
}

std::vector<CPosition> Pick_Result(const CFoundRows& retrieved, CPickCandidates& c, CReferentiel* plane,
                                   bool withDepth)
{
    std::vector<CPosition> result;
    for (const CFoundRow& r : retrieved) {
        CPosition p;
        p.point = CVector(r.X(), r.Y(), r.Z());
        p.diameter = r.D();
        p.depth = withDepth ? r.P() : 0.0;
        // Rows within 0.0005 of an accepted position are skipped, so the first row decides the
        // diameter and depth.
        bool repeated = false;
        for (const CPosition& q : result)
            repeated = repeated || q.point.Dist2(p.point) < 2.5e-7;
        if (!repeated)
            result.push_back(p);
    }
    // From 200 positions on, the order of the rows is returned as it is; below that, the order of
    // picking is restored.
    if (result.empty() || result.size() >= 200)
        return result;
    // The order of picking.
    std::vector<CVector> picked;
    for (CPickCandidate& cand : c) {
        if (cand.PickClass == PICK_DISCARDED || !cand.listed)
            continue;
        CGraphicElem* e = cand.pick->GetPlacedElem(plane);
        if (auto* p = dynamic_cast<CPoint_type*>(e))
            picked.push_back(p->GetPosition());
        else if (auto* a = dynamic_cast<CArc_type*>(e))
            picked.push_back(ArcCentre(*a));
    }
    const size_t none = static_cast<size_t>(-1);
    std::vector<std::pair<size_t, CPosition>> pairs;
    for (const CPosition& p : result) {
        size_t number = none;
        // Only X and Y are compared, because the depth calculation may have given the row another
        // Z. The lowest matching number counts.
        for (size_t k = 0; k < picked.size() && number == none; ++k)
            if (picked[k].Dist2XY(p.point) < 1e-5)
                number = k;
        pairs.push_back({number, p});
    }
    // Positions that match no candidate carry the largest possible number, so they sort to the end
    // and are left out of the result below.
    for (size_t i = 0; i < pairs.size(); ++i)
        for (size_t j = i + 1; j < pairs.size(); ++j)
            if (pairs[j].first < pairs[i].first)
                std::swap(pairs[i], pairs[j]);
    result.clear();
    for (const auto& pr : pairs)
        if (pr.first != none)
            result.push_back(pr.second);
    return result;
}
