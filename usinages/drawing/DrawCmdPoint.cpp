// The point command's object: one free point from the typed values, and the point drawing
// aids (extension crossings, normals, horizontals and verticals of nearby elements and their
// crossings) that the arc, circle and segment commands use for their first point too.
#include <cmath>
#include <memory>
#include <vector>

#include "document/UsinagesDoc.h"
#include "drawing/CoordBar.h"
#include "drawing/CoordEntry.h"
#include "drawing/DrawCmd.h"
#include "drawing/DrawCmdSupport.h"
#include "geometry/Arc_type.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Intersect.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "picking/Pick.h"
#include "ui/Wnd.h"

using namespace drawcmd;

namespace {

constexpr UINT kIdleUpdate = 0x0363;  // WM_IDLEUPDATECMDUI

// Typed angles are in degrees while CoordReferenceAngle gives radians, so the methods below
// convert one of them before adding the two.
double Rad(double deg) { return deg * M_PI / 180.0; }

// The "Param" point: t from the X value (a length along the element for "Longueur"), Q on
// the element there, stored as the record's pick point, N its normal.
CVector ParamBase(CCoordBar* bar, CGeometrie& e, ElPick* snapped, CVector* normal)
{
    // X is the parameter itself unless the length mode is selected: then X = 50 on an element 200
    // long gives t = 0.25. A zero length is not divided by.
    double t = bar->Val(FX);
    if (bar->lengthMode.m_hWnd && bar->lengthMode.GetCurSel() == 1 && e.ComputeLength() > 0)
        t /= e.ComputeLength();
    CVector q;
    e.GetPointAt(t, &q);
    // Side effect: the record's pick point moves to q, so later reads of the record see the
    // computed point. The record must not be null.
    snapped->SetPickPoint(q, Plane());
    *normal = NormalAt(e, q);
    return q;
}

// Q - N when strictly nearer to p than Q + N, else Q + N.
CVector OffsetSide(const CVector& q, CVector n, double d, const CVector& p)
{
    // The sign of d is dropped, since p decides the side. With q at (0, 0), n along +Y, d = -5 and
    // p = (1, -3), the squared distances are 65 to (0, 5) and 5 to (0, -5), so minus is returned.
    // A tie gives plus.
    n.SetLength(std::fabs(d));
    const CVector plus = q + n, minus = q - n;
    return minus.Dist2(p) < plus.Dist2(p) ? minus : plus;
}

}  // namespace

// Prepares the bar for a new entry. Index 2 gets the parameter fields and an immediate lock
// update, the others the ordinary layout. coordType is the index plus 1, so index 2 is stored as
// 3.
void CDrawCmdPoint::Begin(BYTE mode)
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return;
    const int index = ResetForBegin(mode, 0, ID_COORD_X);
    if (index == 2) {
        SetupParamFields();
        UpdateLocks();
    } else {
        SetupFields(FALSE);
    }
    bar->coordType = static_cast<signed char>(index + 1);
    bar->savedPick = nullptr;
    EnableFields();
    // Posted rather than sent, so the update is handled by the message loop after Begin has
    // returned.
    if (bar->m_hWnd)
        bar->PostMessage(kIdleUpdate, 1, 0x10001);
}

// Turns a complete entry into a point. Outside the parameter type the first typed pair that
// matches picks the formula, so the order of the tests decides when more than two values are
// typed. *point is also an input: it settles which of two solutions is taken, and it stays
// unchanged when no formula applies.
void CDrawCmdPoint::ApplyOnElement(CVector* point, ElPick* snapped)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !point)
        return;
    bar->UpdateData(TRUE);
    const double X = bar->Val(FX), Y = bar->Val(FY), Z = bar->Val(FZ), L = bar->Val(FL);
    const bool x = bar->Typed(FX), y = bar->Typed(FY), l = bar->Typed(FL), a = bar->Typed(FA);
    // X places Q on the element, Y is the offset along the normal there, and the incoming *point
    // chooses the side. Without a snapped element there is nothing to measure on, and *point is
    // kept.
    if (bar->coordType == COORD_PARAM) {
        auto* e = snapped && snapped->GetElement() ? dynamic_cast<CGeometrie*>(snapped->GetPlacedElem(Plane())) : nullptr;
        if (!e)
            return;
        CVector n;
        const CVector q = ParamBase(bar, *e, snapped, &n);
        *point = OffsetSide(q, n, Y, *point);
        return;
    }
    const CVector o = Origin(bar);
    // Base for the formulas with an angle: the origin, unless the type is incremental and
    // something has been picked. The pairs without an angle measure from o.
    CVector b = o;
    double deg = bar->Val(FA);
    if (a) {
        if (bar->coordType == COORD_INC && PickCount() > 0)
            b = BasePoint(bar);
        // Converted to degrees to match deg: a typed 30 on a reference of pi/2 makes 120.
        if (bar->coordType == COORD_REF)
            deg += CoordReferenceAngle() * 180.0 / M_PI;
    }
    const double r = Rad(deg);
    if (l && a) {
        *point = CVector(b.x + L * std::cos(r), b.y + L * std::sin(r), b.z + Z);
    } else if (x && y) {
        *point = CVector(o.x + X, o.y + Y, o.z + Z);
    } else if (x && a) {
        *point = CVector(b.x + X, b.y + X * std::tan(r), b.z + Z);
    } else if (x && l) {
        // An X beyond the length cannot lie on the circle and would put a negative number under
        // the root below. The point then goes to the circle's end on the X axis: X = -8 with L = 5
        // gives o.x - 5.
        if (std::fabs(X) > L) {
            *point = CVector(o.x + (X > 0 ? L : -L), o.y, o.z + Z);
        } else {
            // X = 3 with L = 5 gives s = 4, so the candidates lie 4 above and 4 below the origin's
            // Y, and the one nearer to *point is taken.
            const double s = std::sqrt(L * L - X * X);
            *point = Nearer3D(CVector(o.x + X, o.y + s, o.z + Z), CVector(o.x + X, o.y - s, o.z + Z), *point);
        }
    } else if (y && a) {
        // A horizontal line does not reach another Y, so *point is left alone when the tangent is
        // almost zero. At 45 degrees Y = 10 gives X = 10.
        const double t = std::tan(r);
        if (std::fabs(t) > 1e-12)
            *point = CVector(b.x + Y / t, b.y + Y, b.z + Z);
    } else if (y && l) {
        // The X and length case with the axes exchanged: Y = 4 with L = 5 gives points 3 to the
        // right and 3 to the left.
        if (std::fabs(Y) > L) {
            *point = CVector(o.x, o.y + (Y > 0 ? L : -L), o.z + Z);
        } else {
            const double s = std::sqrt(L * L - Y * Y);
            *point = Nearer3D(CVector(o.x + s, o.y + Y, o.z + Z), CVector(o.x - s, o.y + Y, o.z + Z), *point);
        }
    }
}

// Applies what has been typed so far to the cursor. A complete entry, or the parameter type with a
// snapped element, returns true. The other paths return false, though *result may already have
// been adjusted by the partial values.
bool CDrawCmdPoint::ApplyTypedValues(CVector* result, CVector c, ElPick* snapped)
{
    CCoordBar* bar = m_Bar;
    if (!result)
        return false;
    *result = c;
    if (!bar)
        return false;
    bar->UpdateData(FALSE);
    CGeometrie* e = SnappedElement(snapped);
    const bool hasG = snapped != nullptr;
    const CVector g = hasG ? Placed(snapped) : c;
    if (bar->complete) {
        ApplyOnElement(result, snapped);
        return true;
    }
    const bool x = bar->Typed(FX), y = bar->Typed(FY), l = bar->Typed(FL);
    bool a = bar->Typed(FA) && bar->fieldLayout != 3;
    double ang = Rad(bar->Val(FA));
    if (bar->coordType == COORD_REF)
        ang += CoordReferenceAngle();
    const CVector o = Origin(bar);
    bool hasZ = bar->Typed(FZ);
    double z = hasZ ? bar->Val(FZ) : 0;
    // With no typed Z the snapped point supplies the height, stored relative to the origin because
    // o.z is added back at the end: origin 5 and point 12 give z = 7.
    if (!hasZ && hasG) {
        z = g.z - o.z;
        hasZ = true;
    }
    if (bar->coordType == COORD_PARAM) {
        if (!e)
            return false;
        if (x) {
            CVector n;
            const CVector q = ParamBase(bar, *e, snapped, &n);
            // The cursor slides along the normal at Q. A zero normal gives no line to project on,
            // and the cursor is returned as it came.
            if (n.LengthXY() > 0)
                ProjectPointOnLine(q, q + n, c, result);
        } else if (y) {
            // With Y alone, Q is the projection of the snapped point, and the cursor picks the
            // side of the offset.
            CVector q;
            const CVector at = Placed(snapped);
            e->ProjectPoint2(&at, &q);
            *result = OffsetSide(q, NormalAt(*e, q), bar->Val(FY), c);
        }
        return true;
    }
    // An angle along the line of the typed coordinate is ignored.
    if (a && (x || y)) {
        // fmod keeps the sign, so -90 degrees is first -pi/2 and then becomes 3 pi/2. The test
        // below includes 2 pi as well as 0, because a tiny negative angle folds to just under 2
        // pi.
        double folded = std::fmod(ang, 2 * M_PI);
        if (folded < 0)
            folded += 2 * M_PI;
        auto near = [folded](double v) { return std::fabs(folded - v) <= kTol; };
        if ((x && (near(M_PI / 2) || near(3 * M_PI / 2))) || (y && (near(0) || near(M_PI) || near(2 * M_PI))))
            a = false;
    }
    const INT_PTR records = PickCount();
    const CVector b = BasePoint(bar);
    // With an angle alone the point goes on the line through the base at that angle: to a crossing
    // with the snapped element if there is one, else to the foot of the cursor. The 10 units only
    // set the direction. Before the first pick the cursor is kept.
    if (a && !x && !y && !l) {
        if (records > 0) {
            const double lz = bar->Typed(FZ) || hasG ? z : c.z;
            const CVector p0(b.x, b.y, lz), p1(b.x + 10 * std::cos(ang), b.y + 10 * std::sin(ang), lz);
            if (!e || !NearestCrossing(*e, p0, p1, c, result))
                ProjectPointOnLine(p0, p1, c, result);
        }
    } else if (x) {
        // X is fixed first and Y taken from the snapped point; a crossing of the vertical line
        // with the element then replaces both. Going 10 beyond the box at each end makes the line
        // pass the whole element.
        result->x = o.x + bar->Val(FX);
        if (hasG)
            result->y = g.y;
        if (e) {
            CVector lo, hi;
            e->GetBoundingBox(&lo, &hi);
            CVector hit;
            if (NearestCrossing(*e, CVector(result->x, lo.y - 10, result->z), CVector(result->x, hi.y + 10, result->z),
                                *result, &hit))
                *result = hit;
        }
    } else if (y) {
        // As for X with the axes exchanged, except that the nearest crossing is judged from the
        // cursor c.
        result->y = o.y + bar->Val(FY);
        if (hasG)
            result->x = g.x;
        if (e) {
            CVector lo, hi;
            e->GetBoundingBox(&lo, &hi);
            CVector hit;
            if (NearestCrossing(*e, CVector(lo.x - 10, result->y, result->z), CVector(hi.x + 10, result->y, result->z), c,
                                &hit))
                *result = hit;
        }
    } else if (l) {
        const double L = bar->Val(FL);
        bool done = false;
        if (records > 0 && e) {
            // Start and end coincide at distance L from the base, and SetFullCircle makes the
            // whole circle out of them.
            CArc_type circle(CVector(b.x + L, b.y, b.z), CVector(b.x + L, b.y, b.z), 1, b);
            circle.SetFullCircle();
            CVector* found = nullptr;
            // A radius within kTol of zero is not intersected; the count of 0 leads to the
            // fallback below.
            const int n = std::fabs(L) > kTol ? Elem_Intersect(circle, *e, &found) : 0;
            // *result still holds the cursor, at distance 0, so the first crossing has to be
            // accepted through done and not by comparison.
            for (int i = 0; i < n; ++i)
                if (!done || found[i].Dist2XY(c) < result->Dist2XY(c)) {
                    *result = found[i];
                    done = true;
                }
            // Without a crossing the point lies at L from the origin toward the snapped point. If
            // the two coincide, d stays zero and the origin results.
            if (!done) {
                CVector d = g - o;
                if (d.Length() > 0)
                    d.SetLength(L);
                *result = o + d;
                done = true;
            }
        }
        if (!done) {
            // Reached when the element or an earlier pick is missing: L is laid off toward the
            // snapped point, taken at the cursor's height, or toward the cursor.
            CVector d = (hasG ? CVector(g.x, g.y, c.z) : c) - o;
            if (d.Length() > 0)
                d.SetLength(L);
            *result = o + d;
        }
    } else if (hasG) {
        *result = g;
    }
    // The height on the element, or above the origin.
    if (hasZ) {
        // With no element or a flat one the height is simply written. Otherwise a level line at
        // that height is crossed with the element and the crossing nearest to *result is taken; if
        // there is none, *result stays as it is.
        if (!e || e->IsFlat()) {
            result->z = o.z + z;
        } else {
            const double h = o.z + z;
            // The level line runs along X through the origin, unless X or Y is typed: then it
            // passes through that coordinate, parallel to the other axis.
            CVector p0(o.x, o.y, h), p1(o.x + 100, o.y, h);
            if (x) {
                p0 = CVector(o.x + bar->Val(FX), o.y, h);
                p1 = CVector(o.x + bar->Val(FX), o.y + 100, h);
            } else if (y) {
                p0 = CVector(o.x, o.y + bar->Val(FY), h);
                p1 = CVector(o.x + 100, o.y + bar->Val(FY), h);
            }
            CSegment_type line(p0, p1);
            CVector* found = nullptr;
            const int n = Elem_Intersect(line, *e, &found);
            CVector best = *result;
            bool any = false;
            for (int i = 0; i < n; ++i)
                if (!any || found[i].Dist2(*result) < best.Dist2(*result)) {
                    best = found[i];
                    any = true;
                }
            *result = best;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The point drawing aids

namespace {

struct Guide {
    // second is another point on the line, so the direction is second - origin.
    CVector origin, second;
    int kind;  // 0, 4 normals; 1, 5 horizontals; 2, 6 verticals
    bool Normal() const { return kind == 0 || kind == 4; }
    // Adding 4 to a kind marks a guide from a middle or an arc's centre. Guides from the centre of
    // a full circle use 1 and 2, so they do not get the extra marker.
    bool Middle() const { return kind >= 4; }
    BYTE Marker() const { return Normal() ? 7 : (kind == 1 || kind == 5) ? 17 : 16; }
};

struct Aids {
    CGrElemTree* preview;
    double tol2;

    void Extension(CGeometrie* d) const
    {
        // A segment gets its whole line and an open arc the missing part of its circle. A full
        // circle or another type draws nothing.
        if (auto* s = dynamic_cast<CSegment_type*>(d)) {
            AddConstructionLine(preview, s->GetStart(), s->GetEnd() - s->GetStart(), 1);
        } else if (auto* arc = dynamic_cast<CArc_type*>(d); arc && !arc->IsFullCircle()) {
            auto* c = dynamic_cast<CArc_type*>(arc->Clone());
            if (!c)
                return;
            c->MakeComplementary();
            c->ChangeReferential(Plane());
            WhiteStyle(c, 1);
            preview->AddHead(c);
        }
    }
    void GuideLine(const Guide& g) const
    {
        AddConstructionLine(preview, g.origin, g.second - g.origin, g.Normal() ? 2 : 1);
    }
    void OriginMarkers(const Guide& g) const
    {
        AddMarker(preview, g.origin, g.Marker(), true);
        if (g.Middle())
            AddMarker(preview, g.origin, 11, false);
    }
    bool Near(const CVector& p, const CVector& c) const { return p.Dist2XY(c) < tol2; }
};

void Add(std::vector<Guide>& guides, const CVector& o, const CVector& d, int kind)
{
    // Four elements with at most nine guides each (two normals, two horizontals, two verticals and
    // three at the middle) make 36, so the cap matches the longest possible list. A zero direction
    // would define no line.
    if (guides.size() < 36 && d.Length() > 1e-12)
        guides.push_back({o, o + d, kind});
}

CVector Turned(CVector d)
{
    // Quarter turn clockwise at unit length: (3, 4) becomes (0.6, 0.8) and then (0.8, -0.6).
    d.NormalizeXY();
    return CVector(d.y, -d.x, 0);
}

CVector TangentDirection(CGeometrie* e, const CVector& m)
{
    CVector t;
    e->GetTangentAt(&m, &t);
    return t;
}

bool SameX(const CVector& a, const CVector& b) { return std::fabs(a.x - b.x) <= kTol; }
bool SameY(const CVector& a, const CVector& b) { return std::fabs(a.y - b.y) <= kTol; }

}  // namespace

// Gathers up to four elements, derives guides from them and tries the aids in a fixed order until
// one comes within reach of the cursor c. The point goes to *result and the drawing to preview. A
// length typed alone enters neither branch and gives false.
bool CDrawCmdPoint::ComputeCandidates(ElPick*, ElPick* snapped, CVector c, CVector* result, double scale, BYTE,
                                      CGrElemTree* recent, CGrElemTree* preview, BYTE*, CUsinagesDoc*, int)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !result || !preview || scale <= 0 || bar->fieldLayout == 1)
        return false;
    // Keeps the incoming z for the end of the method, where a typed height must win over that of a
    // crossing.
    const CVector entry = *result;
    const bool xf = !bar->Typed(FX), yf = !bar->Typed(FY), lf = !bar->Typed(FL), af = !bar->Typed(FA);
    // Passes with at most one of X, Y, length and angle typed. X alone passes; X with Y fails the
    // first group because yf is false, and length with angle fails the last.
    if (!((xf || (yf && lf && af)) && (yf || (lf && af)) && (lf || af)))
        return false;
    const DWORD options = SnapOptions();
    // The element list: the snapped element, then the recent ones, in the current work plane.
    std::vector<std::unique_ptr<CGeometrie>> owned;
    // Plain pointers: owned keeps the clones alive until the method returns, while the snapped
    // element is not owned here. It goes in first and so is tried before the recent ones.
    std::vector<CGeometrie*> elements;
    CGeometrie* snappedElement = nullptr;
    if (snapped && snapped->GetElement() && snapped->GetElement()->IsContourElement() && !snapped->GetSecondElement() &&
        snapped->GetPickPoint().GetKind() != 2 && snapped->GetPickPoint().GetKind() != 11)
        snappedElement = dynamic_cast<CGeometrie*>(snapped->GetPlacedElem(Plane()));
    if (snappedElement)
        elements.push_back(snappedElement);
    for (POSITION pos = recent ? recent->GetHeadPosition() : nullptr; pos && elements.size() < 4;) {
        CGraphicElem* r = recent->GetNext(pos);
        auto* copy = r && r->IsContourElement() ? dynamic_cast<CGeometrie*>(r->Clone()) : nullptr;
        if (!copy)
            continue;
        copy->ChangeReferential(Plane());
        owned.emplace_back(copy);
        elements.push_back(copy);
    }
    // The guides.
    std::vector<Guide> guides;
    for (CGeometrie* e : elements) {
        auto* arc = dynamic_cast<CArc_type*>(e);
        // A full circle has no ends to start from, so it offers just a horizontal and a vertical
        // through its centre.
        if (arc && arc->IsFullCircle()) {
            if (options & 0x04) {
                CVector centre;
                arc->GetCenter(centre.x, centre.y, centre.z);
                Add(guides, centre, CVector(10, 0, 0), 1);
                Add(guides, centre, CVector(0, 10, 0), 2);
            }
            continue;
        }
        CVector s, f, u, v;
        e->GetStartPoint(s.x, s.y, s.z);
        e->GetEndPoint(f.x, f.y, f.z);
        // Normals are dropped when the ends share X or Y and the horizontals and verticals are
        // switched on: for a segment from (0, 0) to (10, 0) they would repeat the verticals at its
        // ends.
        if ((options & 0x02) && !((options & 0x01) && (SameX(s, f) || SameY(s, f)))) {
            e->GetStartDirection(u.x, u.y, u.z);
            e->GetEndDirection(v.x, v.y, v.z);
            Add(guides, s, Turned(u), 0);
            Add(guides, f, Turned(v), 0);
        }
        if (options & 0x01) {
            // With Y typed the point moves along a horizontal, which another horizontal cannot
            // cross, so these guides are left out. xf does the same for verticals.
            if (yf) {
                Add(guides, s, CVector(1, 0, 0), 1);
                Add(guides, f, CVector(1, 0, 0), 1);
            }
            if (xf) {
                Add(guides, s, CVector(0, 1, 0), 2);
                Add(guides, f, CVector(0, 1, 0), 2);
            }
        }
        if (options & 0x04) {
            CVector m;
            if (arc)
                arc->GetCenter(m.x, m.y, m.z);
            else
                e->GetPointAt(0.5, &m);
            if ((options & 0x02) && !((options & 0x01) && (SameX(m, s) || SameY(m, s))))
                Add(guides, m, Turned(TangentDirection(e, m)), 4);
            if (options & 0x01) {
                if (yf)
                    Add(guides, m, CVector(1, 0, 0), 5);
                if (xf)
                    Add(guides, m, CVector(0, 1, 0), 6);
            }
        }
    }
    // At scale 2 the reach is 2 units, stored here as 4 because Near compares squared distances;
    // tol keeps the plain value.
    const Aids aids{preview, (4 / scale) * (4 / scale)};
    const double tol = 4 / scale;
    bool answer = false;
    // fired ends the search, while answer is what the method returns. They differ in step d, which
    // places the point but still reports false.
    bool fired = false;
    if (xf && yf && lf) {
        // a. Crossings of two elements off at least one of them.
        for (size_t i = 0; i < elements.size() && !fired; ++i)
            for (size_t j = i + 1; j < elements.size() && !fired; ++j) {
                if (elements[i] == elements[j])
                    continue;
                CVector* found = nullptr;
                const int n = Elem_Intersect(*elements[i], *elements[j], &found);
                // Copied before the loop, so the calls inside it cannot disturb the crossings. A
                // count of 0 or less gives an empty list.
                const std::vector<CVector> xs(found, found + (n > 0 ? n : 0));
                for (const CVector& p : xs) {
                    if (!aids.Near(p, c))
                        continue;
                    // A crossing that lies on both elements is passed over, as there is no
                    // extension to show.
                    const bool offI = !elements[i]->IsPointOn(&p, 1, kTol), offJ = !elements[j]->IsPointOn(&p, 1, kTol);
                    if (!offI && !offJ)
                        continue;
                    *result = p;
                    if (offI)
                        aids.Extension(elements[i]);
                    if (offJ)
                        aids.Extension(elements[j]);
                    AddMarker(preview, p, 3, false);
                    fired = answer = true;
                    break;
                }
            }
        // b. A guide on an element.
        for (size_t g = 0; g < guides.size() && !fired; ++g)
            for (CGeometrie* e : elements) {
                CSegment_type line(guides[g].origin, guides[g].second);
                CVector* found = nullptr;
                const int n = Elem_Intersect(line, *e, &found);
                const std::vector<CVector> xs(found, found + (n > 0 ? n : 0));
                for (const CVector& p : xs) {
                    if (!aids.Near(p, c))
                        continue;
                    *result = p;
                    aids.GuideLine(guides[g]);
                    if (!e->IsPointOn(&p, 1, tol))
                        aids.Extension(e);
                    AddMarker(preview, p, 3, false);
                    aids.OriginMarkers(guides[g]);
                    fired = answer = true;
                    break;
                }
                if (fired)
                    break;
            }
        // c. Two guides crossing.
        for (size_t i = 0; i < guides.size() && !fired; ++i)
            for (size_t j = i + 1; j < guides.size() && !fired; ++j) {
                CVector p;
                // A pair without a crossing is skipped, and so is one whose crossing is out of
                // reach; the first pair that passes wins, even if a later one is nearer.
                if (!IntersectLines2D(guides[i].origin, guides[i].second, guides[j].origin, guides[j].second, &p) ||
                    !aids.Near(p, c))
                    continue;
                *result = p;
                aids.GuideLine(guides[i]);
                aids.GuideLine(guides[j]);
                AddMarker(preview, p, 3, false);
                aids.OriginMarkers(guides[i]);
                aids.OriginMarkers(guides[j]);
                fired = answer = true;
            }
        // d. The support of an element draws the point (no aid).
        for (CGeometrie* e : elements) {
            if (fired)
                break;
            CVector f;
            // Types 2 and 3 are projected onto the whole line or circle, so the foot may lie past
            // the ends, and the drawing below then shows the part in between.
            if (e->GetType() == 2 || e->GetType() == 3)
                e->ProjectPoint2(&c, &f);
            else
                e->NearestPoint(&c, &f);
            if (!aids.Near(f, c))
                continue;
            *result = f;
            fired = true;
            if (!e->IsPointOn(&f, 1, tol)) {
                if (auto* s = dynamic_cast<CSegment_type*>(e)) {
                    // The extension starts at the nearer end: for a segment from (0, 0) to (10, 0)
                    // and f = (14, 0) the squared distances are 196 and 16, so it runs from (10,
                    // 0).
                    const CVector from = s->GetStart().Dist2(f) <= s->GetEnd().Dist2(f) ? s->GetStart() : s->GetEnd();
                    auto* ext = new CSegment_type(from, f);
                    CurrentAttributes(ext);
                    ext->GetAttributes().SetReferential(Plane());
                    WhiteStyle(ext, 1);
                    preview->AddHead(ext);
                } else {
                    aids.Extension(e);
                }
            }
        }
        // e. The foot on a guide.
        for (size_t g = 0; g < guides.size() && !fired; ++g) {
            CVector f;
            ProjectPointOnLine(guides[g].origin, guides[g].second, c, &f);
            if (!aids.Near(f, c))
                continue;
            *result = f;
            // Drawn from the guide's origin to the foot, unlike the construction lines of the
            // earlier steps, and handed over to preview.
            auto* seg = new CSegment_type(guides[g].origin, f);
            CurrentAttributes(seg);
            seg->GetAttributes().SetReferential(Plane());
            WhiteStyle(seg, guides[g].Normal() ? 2 : 1);
            preview->AddHead(seg);
            aids.OriginMarkers(guides[g]);
            fired = answer = true;
        }
    } else if (xf != yf && lf) {
        // The line of the typed coordinate.
        const CVector a = !xf ? CVector(result->x, 1000, 0) : CVector(1000, result->y, 0);
        // The line is built from the coordinate already in *result, so the typed value must have
        // been applied before the call: X = 25 gives the points (25, 1000) and (25, 0).
        const CVector b = !xf ? CVector(result->x, 0, 0) : CVector(0, result->y, 0);
        CSegment_type line(a, b);
        bool met = false;
        if (snappedElement) {
            CVector* found = nullptr;
            const int n = Elem_Intersect(line, *snappedElement, &found);
            CVector best;
            for (int i = 0; i < n; ++i)
                if (!met || found[i].Dist2(c) < best.Dist2(c)) {
                    best = found[i];
                    met = true;
                }
            if (met) {
                *result = best;
                answer = true;
            }
        }
        // Guides are tried when the snapped element gave no crossing. The first test keeps a guide
        // that passes within tol of *result, and the exact crossing with the typed line then
        // replaces the point.
        for (size_t g = 0; g < guides.size() && !met; ++g) {
            CVector onGuide;
            ProjectPointOnLine(guides[g].origin, guides[g].second, *result, &onGuide);
            CVector p;
            if (onGuide.Dist(*result) < tol && IntersectLines2D(a, b, guides[g].origin, guides[g].second, &p)) {
                *result = p;
                aids.GuideLine(guides[g]);
                met = answer = true;
            }
        }
    }
    // The steps above may have brought in a z of their own, so a typed height is put back last.
    if (bar->Typed(FZ))
        result->z = entry.z;
    return answer;
}
