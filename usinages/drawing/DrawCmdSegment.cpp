// The segment commands' object: the end of the segment under the typed values, and the
// drawing aids of the end (horizontal and vertical from the start, parallels, perpendiculars,
// tangents, alignment with the ends of recent elements, equal lengths).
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
#include "geometry/Predicates.h"
#include "geometry/Referentiel.h"
#include "geometry/SelRectElem.h"
#include "geometry/Segment_type.h"
#include "picking/Pick.h"
#include "picking/PickPoint.h"

using namespace drawcmd;

namespace {

double Rad(double deg) { return deg * M_PI / 180.0; }

// GetCenter fills three separate coordinates; this gathers them into one vector so the callers can
// do vector arithmetic on it.
CVector ArcCentre(CArc_type* a)
{
    CVector c;
    a->GetCenter(c.x, c.y, c.z);
    return c;
}

// A zero vector comes back as it is, since it has no direction to normalize. Code such as s +
// Unit(g - s) * L therefore gives s itself when g and s coincide.
CVector Unit(CVector v)
{
    if (v.Length() > 0)
        v.Normalize();
    return v;
}

// The cursor of an aid.
enum : UINT { CURSOR_HORIZONTAL = IDC_SNAP_CROSS, CURSOR_VERTICAL = IDC_SNAP_ON, CURSOR_TANGENT = IDC_SNAP_MIDDLE,
              CURSOR_PARALLEL = IDC_SNAP_END, CURSOR_PERPENDICULAR = IDC_SNAP_END, CURSOR_EQUAL = IDC_SNAP_MARKER };

}  // namespace

// Finds where a line of direction a, in radians, touches the whole circle of the arc. The two
// candidates lie one radius either side of the centre, at right angles to a: with a = 0 and radius
// 5 they are 5 below and 5 above it. The first is the default, and near switches to the second
// only when that one is strictly closer. An element that is not an arc gives false and leaves
// result alone.
bool TangentPointOnArc(double a, CGraphicElem* element, CVector* result, const CVector* near)
{
    auto* arc = dynamic_cast<CArc_type*>(element);
    if (!arc || !result)
        return false;
    const CVector c = ArcCentre(arc);
    // The radius may carry a sign, and only its size matters for the offset.
    const double r = std::fabs(arc->GetRadius());
    const CVector v(r * std::cos(a + M_PI / 2), r * std::sin(a + M_PI / 2), 0);
    *result = c - v;
    if (near && (c + v).Dist2(*near) < (c - v).Dist2(*near))
        *result = c + v;
    return true;
}

// Computes the segment's end from typed values, then from the given ones, then from the snap and
// the cursor. On entry *point is the cursor and on return the end. On entry *build asks for a
// segment: 1 whenever it is long enough, 2 only if the values fix the end, 0 never. On return it
// tells whether the end is fixed, even when no segment is returned. The caller owns the returned
// segment. A tangent start may also move the last pick.
CSegment_type* SegmentEndPoint(CPickList* picks, CVector* point, ElPick* snapped, BYTE* build, const double* givenX,
                               const double* givenY, const double* givenLength, const double* givenAngle)
{
    CCoordBar* bar = GetCoordBar();
    // The request is saved before the same byte is cleared to serve as output, so an early return
    // reports an end that is not fixed.
    const BYTE wanted = build ? *build : 0;
    if (build)
        *build = 0;
    if (!bar || !point)
        return nullptr;
    // The cursor is kept apart because it settles each choice between two solutions and is the
    // fallback when the computation fails.
    const CVector incoming = *point;
    ElPick* last = picks && !picks->IsEmpty() ? picks->GetTail() : nullptr;
    // In the parameter mode X and Y are a position along a curve and an offset from it, not
    // coordinates, so no origin applies.
    const CVector o = bar->coordType == COORD_PARAM ? CVector(0, 0, 0) : Origin(bar);
    // The segment starts at the last pick; without one, the origin stands in for it.
    CVector s = last ? Placed(last) : o;
    CGeometrie* e = SnappedElement(snapped, true, true);
    const bool hasG = snapped != nullptr;
    const CVector g = hasG ? Placed(snapped) : CVector();
    bool hasL = bar->Typed(FL) || givenLength;
    const double L = bar->Typed(FL) ? bar->Val(FL) : givenLength ? *givenLength : 0;
    bool hasA = bar->Typed(FA) || givenAngle;
    double a = 0;
    if (bar->Typed(FA)) {
        a = Rad(bar->Val(FA));
        // The reference angle is added to a typed angle only. An angle given by the caller is
        // already absolute, in degrees.
        if (bar->coordType == COORD_REF || (bar->coordType == COORD_INC && CoordReferenceAngle() != COORD_NOT_GIVEN))
            a += CoordReferenceAngle();
    } else if (givenAngle) {
        a = Rad(*givenAngle);
    }
    const bool hasX = bar->Typed(FX) || givenX, hasY = bar->Typed(FY) || givenY;
    double x = 0, y = 0;
    // Without a length, x is measured from the origin; with one, from the start, as the circle
    // computation below needs. Typed values are relative to the origin and given ones absolute:
    // with origin 10, start 30 and a length, typed 25 becomes 25 - 20 = 5, and given 35 becomes 35
    // - 30 = 5.
    if (bar->Typed(FX))
        x = bar->Val(FX) - (hasL ? s.x - o.x : 0);
    else if (givenX)
        x = *givenX - (hasL ? s.x : o.x);
    if (bar->Typed(FY))
        y = bar->Val(FY) - (hasL ? s.y - o.y : 0);
    else if (givenY)
        y = *givenY - (hasL ? s.y : o.y);
    // Without a typed Z the end takes the height of the snap, or else that of the start.
    double z = bar->Typed(FZ) ? bar->Val(FZ) - (hasL ? s.z - o.z : 0) : hasG ? g.z : s.z;
    CVector end = incoming;
    bool constrained = false;
    if (bar->coordType == COORD_PARAM) {
        if (e) {
            double t = x;
            // With selection 1 of the length mode X is a distance along the curve, turned here
            // into a fraction of its length: 20 on a curve of length 50 gives t = 0.4. A curve
            // without length keeps the value as typed.
            if (bar->lengthMode.m_hWnd && bar->lengthMode.GetCurSel() == 1 && e->ComputeLength() > 0)
                t /= e->ComputeLength();
            if (hasX) {
                CVector p;
                e->GetPointAt(t, &p);
                // The snapped pick is moved to the computed parameter, so it agrees with the point
                // the end is built from.
                snapped->SetPickPoint(p, Plane());
                CVector n = NormalAt(*e, p);
                if (hasY) {
                    // The sign of Y has no effect: the offset is tried on both sides of the curve
                    // and the side nearer the cursor wins.
                    n.SetLength(std::fabs(y));
                    end = Nearer3D(p + n, p - n, incoming);
                    constrained = true;
                } else if (n.Length() > 0) {
                    // With X alone, the end slides along the normal at p as the cursor moves, so
                    // it is not reported as fixed.
                    ProjectPointOnLine(p, p + n, incoming, &end);
                }
            } else if (hasY) {
                CVector q;
                // With Y alone, the foot follows the snapped position along the curve while the
                // offset stays constant, so the end remains free.
                e->ProjectPoint2(&g, &q);
                CVector n = NormalAt(*e, q);
                n.SetLength(std::fabs(y));
                end = Nearer3D(q + n, q - n, incoming);
            }
        }
    } else {
        if (hasA) {
            // fmod keeps the sign of its argument, so a negative angle is brought into one
            // positive turn before the comparisons: -90 degrees becomes 270. An angle just under a
            // full turn must also count as horizontal, hence the test against 2 pi.
            double folded = std::fmod(a, 2 * M_PI);
            if (folded < 0)
                folded += 2 * M_PI;
            auto near = [folded](double v) { return std::fabs(folded - v) <= kTol; };
            // A vertical line cannot be solved for a fixed X, since its tangent blows up, nor a
            // horizontal one for a fixed Y. The angle is dropped in those cases and the coordinate
            // is handled as if it had come alone.
            if ((hasX && (near(M_PI / 2) || near(3 * M_PI / 2))) ||
                (hasY && (near(0) || near(M_PI) || near(2 * M_PI))))
                hasA = false;
        }
        const CVector dir(std::cos(a), std::sin(a), 0);
        if (hasA) {
            if (hasX) {
                // The end is where the line through the start at angle a reaches the wanted X:
                // from (0, 0) at 45 degrees, X = 10 gives (10, 10).
                end = CVector(o.x + x, s.y + std::tan(a) * (o.x + x - s.x), end.z);
                constrained = true;
            } else if (hasY) {
                end.y = o.y + y;
                // Dividing by a nearly zero tangent would throw the end far away; in that case X
                // stays with the cursor and the end is not reported as fixed.
                if (std::fabs(std::tan(a)) > kTol) {
                    end.x = s.x + (end.y - s.y) / std::tan(a);
                    constrained = true;
                }
            } else if (hasL) {
                // The angle defines a line and not a ray: with angle 0 and length 10, a cursor
                // left of the start puts the end 10 to the left.
                end = NearerXY(s + dir * L, s - dir * L, incoming, true);
                constrained = true;
            } else if (e && last) {
                if (NearestCrossing(*e, s, s + dir * 10, incoming, &end))
                    constrained = true;
                else
                    ProjectPointOnLine(s, s + dir * 10, incoming, &end);
            } else if (last) {
                if (last->GetPickPoint().GetKind() == POINT_TANGENT)
                    TangentPointOnArc(a, last->GetElement(), &s, &s);
                // With the angle alone, the end is the cursor's projection on the line, which
                // still leaves the length free.
                ProjectPointOnLine(s, s + dir, incoming, &end);
                end.z = z;
            }
        }
        // This branch also receives the angles dropped above because they clashed with X or Y.
        if (!hasA) {
            if (!hasL && hasX) {
                end.x = o.x + x;
                if (hasY) {
                    end.y = o.y + y;
                    constrained = true;
                } else {
                    if (hasG)
                        end.y = g.y;
                    CVector hit;
                    // X fixes a vertical line; when it crosses the snapped element, the end goes
                    // to the crossing nearest the current end, otherwise Y comes from the snap or
                    // the cursor.
                    if (e && NearestCrossing(*e, CVector(end.x, 0, z), CVector(end.x, 10, z), end, &hit))
                        end = hit;
                }
            } else if (!hasL && hasY) {
                end.y = o.y + y;
                if (hasG)
                    end.x = g.x;
                CVector hit;
                if (e && NearestCrossing(*e, CVector(0, end.y, z), CVector(10, end.y, z), end, &hit))
                    end = hit;
            } else if (!hasL) {
                if (hasG)
                    end = g;
            } else if (hasX) {
                // X and length are two sides of a right triangle: L = 5 and x = 3 give r = 4, so
                // the end is 3 across and 4 up or down, whichever is nearer the cursor. If |x|
                // reaches |L| there is no triangle, r is 0 and X wins over the length: L = 5 with
                // x = 8 ends 8 away.
                const double sq = L * L - x * x;
                const double r = std::fabs(x) >= std::fabs(L) || sq <= 0 ? 0 : std::sqrt(sq);
                end = NearerXY(CVector(s.x + x, s.y + r, end.z), CVector(s.x + x, s.y - r, end.z), incoming, true);
                constrained = true;
            } else if (hasY) {
                const double sq = L * L - y * y;
                const double r = std::fabs(y) >= std::fabs(L) || sq <= 0 ? 0 : std::sqrt(sq);
                end = NearerXY(CVector(s.x + r, s.y + y, end.z), CVector(s.x - r, s.y + y, end.z), incoming, true);
                constrained = true;
            } else if (e && last) {
                // The points at distance L from the start form a circle, so its crossings with the
                // snapped element are the ends that satisfy both.
                CArc_type circle(CVector(s.x + L, s.y, s.z), CVector(s.x + L, s.y, s.z), 1, s);
                circle.SetFullCircle();
                CVector* found = nullptr;
                const int n = std::fabs(L) > kTol ? Elem_Intersect(circle, *e, &found) : 0;
                bool any = false;
                // At this point end still holds the cursor, at distance zero from itself. Without
                // the any flag no crossing could ever beat it, so the first one is taken
                // unconditionally.
                for (int i = 0; i < n; ++i)
                    if (!any || found[i].Dist2XY(incoming) < end.Dist2XY(incoming)) {
                        end = found[i];
                        any = true;
                    }
                // With no crossing the length is kept and the end points towards the snapped
                // position without lying on the element.
                if (!any)
                    end = s + Unit(g - s) * L;
            } else {
                if (hasG) {
                    end.x = g.x;
                    end.y = g.y;
                }
                // With the length alone, the snap or the cursor only gives the direction.
                end = s + Unit(end - s) * L;
            }
            end.z = bar->Typed(FZ) ? o.z + z : z;
        }
    }
    // A start snapped as a tangent to a curve.
    if (last && last->GetPickPoint().GetKind() == POINT_TANGENT) {
        auto* from = dynamic_cast<CArc_type*>(last->GetPlacedElem(Plane()));
        auto* to = dynamic_cast<CArc_type*>(snapped ? snapped->GetPlacedElem(Plane()) : nullptr);
        if (from && to && snapped->GetPickPoint().GetKind() == POINT_TANGENT) {
            // Room for four common tangents of six numbers each: two points of three coordinates.
            double lines[24];
            const int n = CircleTangentLines(ArcCentre(from), std::fabs(from->GetRadius()), ArcCentre(to),
                                             std::fabs(to->GetRadius()), lines);
            const CVector at = last->GetPickPoint().GetPosition();
            double best = 0;
            int chosen = -1;
            CVector bs, be;
            for (int i = 0; i < n; ++i) {
                CVector p(lines[6 * i], lines[6 * i + 1], end.z), q(lines[6 * i + 3], lines[6 * i + 4], end.z);
                // Each line is turned so that q is the point nearer the end and p the one for the
                // start.
                if (p.Dist2XY(end) < q.Dist2XY(end))
                    std::swap(p, q);
                // The sum of squared distances favours the tangent that disturbs both the current
                // end and the picked start least.
                const double score = q.Dist2XY(end) + p.Dist2XY(at);
                if (chosen < 0 || score < best) {
                    best = score;
                    chosen = i;
                    bs = p;
                    be = q;
                }
            }
            if (chosen >= 0) {
                end = be;
                s = bs;
                // The pick is updated along with s, so that later calls start from the new contact
                // point.
                last->SetPickPoint(s, Plane());
            } else {
                // No common tangent exists, so the end is demoted to an ordinary point on its
                // element.
                snapped->GetPickPoint().SetKind(POINT_ON_ELEMENT);
            }
        } else if (from) {
            CVector t;
            // Here the end stays put and the contact point on the start's circle is recomputed.
            // The shared last point and the pick must both follow, or later computations would
            // start from the old contact.
            if (TangentPointToCircle(end, ArcCentre(from), std::fabs(from->GetRadius()), s, &t)) {
                s = t;
                LastPickedPoint() = s;
                last->SetPickPoint(s, Plane());
            }
        }
    }
    // The limit is a squared distance, 0.0005 times itself. An end that collapses onto the start
    // gives way to the cursor if the cursor is farther off.
    if (end.Dist2(s) < 2.5e-7 && incoming.Dist2(s) >= 2.5e-7)
        end = incoming;
    // An infinite or undefined coordinate must not reach the caller or a segment; the cursor
    // replaces it and the end no longer counts as fixed.
    if (!std::isfinite(end.x) || !std::isfinite(end.y) || !std::isfinite(end.z)) {
        end = incoming;
        constrained = false;
    }
    *point = end;
    if (build)
        *build = constrained ? 1 : 0;
    // Nothing is built below the 0.0005 limit, so a caller that asked for a segment must still
    // expect null.
    if (end.Dist2(s) >= 2.5e-7 && (wanted == 1 || (wanted == 2 && constrained))) {
        auto* seg = new CSegment_type(s, end);
        seg->GetAttributes().SetReferential(Plane());
        return seg;
    }
    return nullptr;
}

// Adds the line a-b as a guide and moves *point onto it. The first guide projects the point and
// returns false; a second one moves it to the crossing and returns true, meaning the point is
// settled. A horizontal guide at Y = 10 followed by a vertical one at X = 5 gives (5, 10).
// Coincident a and b are refused. The arrays need room for two entries.
bool AddGuideLine(const CVector& a, const CVector& b, CSegment_type* guides, int* count, CVector* point, bool* drawn,
                  bool drawnValue, BYTE* markers, BYTE marker)
{
    if (!guides || !count || !point || a.Dist(b) <= 1e-12)
        return false;
    if (*count == 0) {
        CVector q = *point;
        ProjectPointOnLine(a, b, *point, &q);
        *point = q;
        guides[0].SetStartPoint(a.x, a.y, a.z);
        guides[0].SetEndPoint(q.x, q.y, q.z);
        drawn[0] = drawnValue;
        markers[0] = marker;
        *count = 1;
        return false;
    }
    if (*count >= 2)
        return true;
    CVector p;
    if (!IntersectLines2D(guides[0].GetStart(), guides[0].GetEnd(), a, b, &p)) {
        // Parallel guides: the first one keeps the point.
        return false;
    }
    // The crossing is found in the plane only, so the height of the point is carried over.
    p.z = point->z;
    *point = p;
    // The first guide was drawn to the earlier projection and must be redrawn to the crossing.
    guides[0].SetEndPoint(p.x, p.y, p.z);
    guides[1].SetStartPoint(a.x, a.y, a.z);
    guides[1].SetEndPoint(p.x, p.y, p.z);
    drawn[1] = drawnValue;
    markers[1] = marker;
    *count = 2;
    return true;
}

// Highlights a recent element by giving the preview a recoloured clone, so the element itself
// keeps its colour. The done flags prevent a second copy when several aids use the same element;
// without them each call adds one.
void AddPreviewCopy(CGraphicElem* element, CUsinagesDoc*, CGrElemTree* preview, bool* done, int index)
{
    if (!element || !preview || (done && done[index]))
        return;
    CGraphicElem* copy = element->Clone();
    if (!copy)
        return;
    copy->ChangeReferential(Plane());
    copy->GetAttributes().SetColor(static_cast<int>(RGB(255, 170, 170)));
    preview->AddTail(copy);
    if (done)
        done[index] = true;
}

// ---------------------------------------------------------------------------------------------

void CDrawCmdSegment::Begin(BYTE mode)
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return;
    // The index selects the kind of input: 2 sets up the parameter fields, the others the
    // coordinate fields, and index + 1 is stored as the bar's type below.
    const int index = ResetForBegin(mode, 1, ID_COORD_X);
    if (index == 2) {
        SetupParamFields();
        UpdateLocks();
    } else {
        SetupFields(FALSE);
    }
    bar->coordType = static_cast<signed char>(index + 1);
    bar->savedPick = nullptr;
    EnableFields();
}

void CDrawCmdSegment::EnableFields()
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return;
    bar->EnableField(FZ, true);
    // Once the entry is complete, only the typed fields stay open, so a value can still be
    // corrected but no extra one added. Z takes no part in this and stays enabled.
    for (int n : {FX, FY, FL, FA})
        bar->EnableField(n, !bar->complete || bar->Field(n).typed);
    bool any = false;
    for (int n : {FX, FY, FL, FA})
        any = any || bar->IsFieldEnabled(n);
    if (bar->typeSelector.m_hWnd)
        bar->typeSelector.EnableWindow(any ? TRUE : FALSE);
}

// Moves the cursor to the point the typed values describe and returns whether they fix it. Before
// the first pick there is no segment yet, so the start is handled by the point command, which must
// be given the bar first.
bool CDrawCmdSegment::ApplyTypedValues(CVector* result, CVector cursor, ElPick* snapped)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !result)
        return false;
    bar->UpdateData(FALSE);
    if (PickCount() == 0) {
        bar->cmdPoint.m_Bar = bar;
        return bar->cmdPoint.ApplyTypedValues(result, cursor, snapped);
    }
    CVector p = cursor;
    // Zero asks for the point only, so no segment is allocated that would have to be deleted here.
    BYTE build = 0;
    SegmentEndPoint(Picks(), &p, snapped, &build, nullptr, nullptr, nullptr, nullptr);
    *result = p;
    return build != 0;
}

void CDrawCmdSegment::ShowPointValues(const CVector& p, const CVector& q, ElPick* snapped, double length,
                                      double refAngle, const double* angle)
{
    // A missing length is filled in with the distance from the base point, except in the parameter
    // mode.
    if (length == COORD_NOT_GIVEN && m_Bar && m_Bar->coordType != COORD_PARAM)
        length = p.Dist(BasePoint(m_Bar));
    CDrawCmdShared::ShowPointValues(p, q, snapped, length, refAngle, angle);
}

namespace {

// The working records of the aids.
struct SegmentAids {
    // The first six fields are filled by position in ComputeCandidates, so their order must not
    // change.
    CCoordBar* bar;
    CGrElemTree* preview;
    double scale;
    CVector s;
    // The working end, moved by each guide; the caller's result is written only when a segment has
    // been built.
    CVector end;
    ElPick* snapped;
    CSegment_type guides[2];
    bool drawn[2] = {false, false};
    // Zero means that the guide gets no marker.
    BYTE markers[2] = {0, 0};
    int count = 0;
    bool highlighted[4] = {false, false, false, false};
    // In radians; Build converts it to the degrees SegmentEndPoint expects.
    double angle = 0;
    bool hasAngle = false;
    double length = 0;
    bool hasLength = false;
    bool hasX = false, hasY = false;
    // Absolute coordinates, passed on as givenX and givenY.
    double gx = 0, gy = 0;
    int alignments = 0;

    // The scale turns a distance into pixels: at scale 4, 1.5 units are 6 pixels and pass, while 2
    // units are 8 and do not.
    bool Within(double d) const { return std::fabs(d) * scale < 8; }
    // The line through a along d is within 8 pixels of p.
    bool NearLine(const CVector& a, const CVector& d, const CVector& p, double pixels = 8) const
    {
        CVector f = p;
        ProjectPointOnLine(a, a + d, p, &f);
        return f.DistXY(p) * scale < pixels;
    }
    // Passes the values fixed by the aids to SegmentEndPoint, where typed values still take
    // precedence. The start comes from the last pick and not from s. The caller owns the segment
    // until it is added to the preview; flag receives whether the end is fixed.
    CSegment_type* Build(CVector* point, BYTE* flag)
    {
        BYTE b = 1;
        const double deg = angle * 180.0 / M_PI;
        CSegment_type* seg = SegmentEndPoint(Picks(), point, snapped, &b, hasX ? &gx : nullptr, hasY ? &gy : nullptr,
                                             hasLength ? &length : nullptr, hasAngle ? &deg : nullptr);
        if (flag)
            *flag = b;
        return seg;
    }
};

}  // namespace

// Tries the drawing aids in order of priority and fills the preview with the segment, its guides
// and its highlights. Each aid that applies clears bits in the guide flags, which keeps later aids
// from fixing the same thing again. A tangent, or an axis that fixes the end, returns at once; the
// others add up and are resolved together in the last step. False means that no segment was added.
bool CDrawCmdSegment::ComputeCandidates(ElPick* first, ElPick* snapped, CVector cursor, CVector* result, double scale,
                                        BYTE flags, CGrElemTree* recent, CGrElemTree* preview, BYTE* guideFlags,
                                        CUsinagesDoc* doc, int unused)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !result || !preview)
        return false;
    if (!first) {
        bar->cmdPoint.m_Bar = bar;
        return bar->cmdPoint.ComputeCandidates(first, snapped, cursor, result, scale, flags, recent, preview, guideFlags,
                                               doc, unused);
    }
    if (scale <= 0)
        return false;
    BYTE local = bar->freeBits | 0x60;
    // Through this reference the used bits go back to a caller that passed its flags; otherwise
    // they change only the local copy, and the bar's own bits stay intact.
    BYTE& gf = guideFlags ? *guideFlags : local;
    const DWORD options = SnapOptions();
    SegmentAids aids{bar, preview, scale, Placed(first), *result, snapped};
    CGeometrie* e = SnappedElement(snapped, true, true);
    const CVector start = aids.s;
    // Ends an aid that settles the segment by itself. *result must be set before the call, because
    // the pick is moved to it, and the preview takes over seg.
    auto finish = [&](CSegment_type* seg, UINT cursorId) {
        SetSnapCursor(cursorId);
        if (snapped)
            snapped->SetPickPoint(*result, Plane());
        CurrentAttributes(seg);
        seg->GetAttributes().SetReferential(Plane());
        preview->AddTail(seg);
        return true;
    };
    // 1. Horizontal and vertical from the start.
    if ((options & 0x01) && (gf & 0x01)) {
        const CVector snap = e ? Placed(snapped) : *result;
        CVector aligned = *result;
        UINT cursorId = 0;
        // Horizontal is tried first, so a cursor close to the start in both directions gives a
        // horizontal segment.
        if ((gf & 0x08) && aids.Within(snap.y - start.y)) {
            aligned.y = start.y;
            gf &= static_cast<BYTE>(~(0x08 | 0x20));
            aids.angle = 0;
            aids.hasAngle = true;
            cursorId = CURSOR_HORIZONTAL;
        } else if ((gf & 0x10) && aids.Within(snap.x - start.x)) {
            aligned.x = start.x;
            gf &= static_cast<BYTE>(~(0x10 | 0x40));
            aids.angle = M_PI / 2;
            aids.hasAngle = true;
            cursorId = CURSOR_VERTICAL;
        }
        if (cursorId) {
            SetSnapCursor(cursorId);
            ++aids.alignments;
            CVector p = aligned;
            BYTE constrained = 0;
            CSegment_type* seg = aids.Build(&p, &constrained);
            // The axis alone leaves the length free, so this succeeds only when another value,
            // such as a typed length, completes it. Otherwise the trial segment is deleted, not
            // yet being in the preview, and the axis becomes the first guide.
            if (seg && constrained) {
                *result = p;
                return finish(seg, cursorId);
            }
            delete seg;
            aids.end = aligned;
            // AddGuideLine refuses two coincident points, so when the aligned point falls on the
            // start, the second point is taken from the angle instead.
            AddGuideLine(start, aligned.Dist(start) > 1e-9 ? aligned : start + CVector(std::cos(aids.angle),
                                                                                        std::sin(aids.angle), 0),
                         aids.guides, &aids.count, &aids.end, aids.drawn, false, aids.markers, 0);
        }
    }
    // 2. The recent elements.
    int index = 0;
    CGraphicElem* startElement = first->GetElement();
    // Two guides settle the point, so the search stops there. The index also advances past the
    // elements skipped with continue.
    for (POSITION pos = recent ? recent->GetHeadPosition() : nullptr; pos && aids.count < 2; ++index) {
        CGraphicElem* r = recent->GetNext(pos);
        int freeCount = 0;
        if (CheckLockCombination(&freeCount, gf & 0x1F, start, aids.end) || bar->complete)
            break;
        // The work is done on a clone because it is moved into the current referential; r is kept
        // for highlighting and for identity tests.
        std::unique_ptr<CGeometrie> k(r && r->IsContourElement() ? dynamic_cast<CGeometrie*>(r->Clone()) : nullptr);
        if (!k)
            continue;
        k->ChangeReferential(Plane());
        auto* arc = dynamic_cast<CArc_type*>(k.get());
        const bool fullCircle = arc && arc->IsFullCircle();
        // Parallels and perpendiculars use only the first two recent elements, and only while no
        // direction or alignment has been fixed.
        if (index < 2 && (options & 0x02) && (gf & 0x01) && (gf & 0x20) && (gf & 0x40) && !fullCircle &&
            !aids.hasAngle) {
            // Parallel.
            if (options & 0x10) {
                std::vector<std::pair<CVector, CVector>> dirs;  // point, direction
                CVector ps, pe, ds, de;
                k->GetStartPoint(ps.x, ps.y, ps.z);
                k->GetEndPoint(pe.x, pe.y, pe.z);
                k->GetStartDirection(ds.x, ds.y, ds.z);
                k->GetEndDirection(de.x, de.y, de.z);
                if (k->GetType() == 2) {
                    dirs.push_back({pe, pe - ps});
                } else {
                    if (ps.Dist2(start) <= pe.Dist2(start))
                        dirs.push_back({ps, ds});
                    else
                        dirs.push_back({pe, de});
                    dirs.push_back({pe, de});
                }
                for (const auto& [at, d] : dirs) {
                    // A direction with no extent in the plane has no angle. Otherwise the line is
                    // drawn from the start, and the aid applies when the working end is close to
                    // it.
                    if (d.LengthXY() <= 1e-12 || !aids.NearLine(start, d, aids.end))
                        continue;
                    aids.angle = std::atan2(d.y, d.x);
                    aids.hasAngle = true;
                    SetSnapCursor(CURSOR_PARALLEL);
                    AddPreviewCopy(r, doc, preview, aids.highlighted, index);
                    AddConstructionLine(preview, at, d, 1);
                    if (k->GetType() != 2)
                        AddMarker(preview, at, 13, true);
                    CVector onLine = aids.end;
                    ProjectPointOnLine(start, start + d, aids.end, &onLine);
                    AddGuideLine(start, start + d, aids.guides, &aids.count, &aids.end, aids.drawn, false, aids.markers,
                                 0);
                    // The direction is now taken, which also keeps the tangent aid below from
                    // replacing it.
                    gf &= static_cast<BYTE>(~0x01);
                    break;
                }
            }
            // Perpendicular.
            if (!aids.hasAngle) {
                CVector f;
                if (k->GetType() == 2 || k->GetType() == 3)
                    k->ProjectPoint2(&start, &f);
                else
                    k->NearestPoint(&start, &f);
                CVector n = NormalAt(*k, f);
                // The perpendicular runs from the start to its foot on the element. When the start
                // lies on the element that vector vanishes, and the normal at the foot is used.
                if (f.DistXY(start) > kTol)
                    n = f - start;
                n.z = 0;
                if (n.LengthXY() > 1e-12 && aids.NearLine(start, n, cursor)) {
                    aids.angle = std::atan2(n.y, n.x);
                    aids.hasAngle = true;
                    SetSnapCursor(CURSOR_PERPENDICULAR);
                    AddPreviewCopy(r, doc, preview, aids.highlighted, index);
                    AddGuideLine(start, start + n, aids.guides, &aids.count, &aids.end, aids.drawn, false, aids.markers,
                                 0);
                    AddConstructionLine(preview, aids.end, n, 2);
                    AddMarker(preview, aids.end, 7, true);
                    gf &= static_cast<BYTE>(~0x01);
                    if (auto* seg = dynamic_cast<CSegment_type*>(k.get()))
                        if (!seg->IsPointOn(&aids.end, 1, kTol) && !seg->IsPointOn(&start, 1, kTol))
                            AddConstructionLine(preview, seg->GetStart(), seg->GetEnd() - seg->GetStart(), 1);
                }
            }
        }
        // Tangent to a circle.
        if ((options & 0x02) && (gf & 0x01) && (gf & 0x08) && (gf & 0x10) && arc && r != startElement) {
            const CVector c = ArcCentre(arc);
            const double rad = std::fabs(arc->GetRadius());
            const double d = start.DistXY(c);
            // From inside or on the circle there is no tangent to draw; the test also keeps the
            // square root and the arcsine below within their range.
            if (d > rad + kTol) {
                // The start, the centre and the contact point form a right triangle. With the
                // start at (0, 0), the centre at (10, 0) and radius 6, h is 8, half is about 36.87
                // degrees, and the contacts are (6.4, 4.8) and (6.4, -4.8).
                const double h = std::sqrt(d * d - rad * rad);
                const double base = std::atan2(c.y - start.y, c.x - start.x), half = std::asin(rad / d);
                const CVector t1 = start + CVector(std::cos(base + half), std::sin(base + half), 0) * h;
                const CVector t2 = start + CVector(std::cos(base - half), std::sin(base - half), 0) * h;
                CVector t = NearerXY(t1, t2, cursor);
                t.z = start.z;
                if (aids.Within(t.DistXY(cursor)) && PointOnSegmentXY(start, cursor, t, 1, 8 / scale)) {
                    // A typed length keeps the tangent's direction but moves the end off the
                    // contact point.
                    if (bar->Typed(FL))
                        t = start + Unit(t - start) * bar->Val(FL);
                    aids.angle = std::atan2(t.y - start.y, t.x - start.x);
                    aids.hasAngle = true;
                    aids.hasLength = true;
                    aids.length = t.DistXY(start);
                    // The kind must be set before Build, because SegmentEndPoint reads it to look
                    // for a common tangent when the start is tangent too. It is put back below if
                    // no segment results.
                    if (snapped)
                        snapped->GetPickPoint().SetKind(POINT_TANGENT);
                    CVector p = t;
                    BYTE constrained = 0;
                    if (CSegment_type* seg = aids.Build(&p, &constrained)) {
                        *result = p;
                        AddPreviewCopy(r, doc, preview, aids.highlighted, index);
                        auto* circle = dynamic_cast<CArc_type*>(arc->Clone());
                        // The contact was computed on the whole circle and may lie outside the
                        // arc, so the full circle is shown.
                        circle->SetFullCircle();
                        WhiteStyle(circle, 1);
                        preview->AddHead(circle);
                        return finish(seg, CURSOR_TANGENT);
                    }
                    if (snapped)
                        snapped->GetPickPoint().SetKind(POINT_ON_ELEMENT);
                    aids.hasAngle = aids.hasLength = false;
                }
            }
        }
        // Alignment with the element's ends.
        if (!fullCircle && (!snapped || snapped->GetElement() != r)) {
            CVector ends[2], dirs[2];
            k->GetStartPoint(ends[0].x, ends[0].y, ends[0].z);
            k->GetEndPoint(ends[1].x, ends[1].y, ends[1].z);
            k->GetStartDirection(dirs[0].x, dirs[0].y, dirs[0].z);
            k->GetEndDirection(dirs[1].x, dirs[1].y, dirs[1].z);
            for (int i = 0; i < 2 && aids.count < 2; ++i) {
                const CVector& p = ends[i];
                if ((options & 0x01) && (gf & 0x08) && (gf & 0x20) && aids.NearLine(p, CVector(1, 0, 0), cursor, 4)) {
                    CVector at = aids.end;
                    at.y = p.y;
                    CVector hit;
                    // When an element is snapped, the end goes to its crossing with the alignment
                    // line, so both conditions hold.
                    if (e && NearestCrossing(*e, CVector(p.x - 1, p.y, p.z), CVector(p.x + 1, p.y, p.z), at, &hit))
                        at = hit;
                    aids.end = at;
                    AddGuideLine(p, p + CVector(1, 0, 0), aids.guides, &aids.count, &aids.end, aids.drawn, true,
                                 aids.markers, 17);
                    // Only the horizontal bits are used up, so a vertical alignment with this or
                    // another end can still add the second guide.
                    gf &= static_cast<BYTE>(~(0x08 | 0x20));
                    aids.hasY = true;
                    aids.gy = p.y;
                    ++aids.alignments;
                    SetSnapCursor(CURSOR_HORIZONTAL);
                }
                if (aids.count < 2 && (options & 0x01) && (gf & 0x10) && (gf & 0x40) &&
                    aids.NearLine(p, CVector(0, 1, 0), cursor, 4)) {
                    CVector at = aids.end;
                    at.x = p.x;
                    CVector hit;
                    if (e && NearestCrossing(*e, CVector(p.x, p.y - 1, p.z), CVector(p.x, p.y + 1, p.z), at, &hit))
                        at = hit;
                    aids.end = at;
                    AddGuideLine(p, p + CVector(0, 1, 0), aids.guides, &aids.count, &aids.end, aids.drawn, true,
                                 aids.markers, 16);
                    gf &= static_cast<BYTE>(~(0x10 | 0x40));
                    aids.hasX = true;
                    aids.gx = p.x;
                    ++aids.alignments;
                    SetSnapCursor(CURSOR_VERTICAL);
                }
                // The end's direction turned by a quarter: (1, 0) becomes (0, -1). This guide
                // continues the element at right angles to its end.
                const CVector n(dirs[i].y, -dirs[i].x, 0);
                if (aids.count < 2 && (options & 0x02) && (gf & 0x08) && (gf & 0x10) && n.LengthXY() > 1e-12 &&
                    aids.NearLine(p, n, cursor, 4)) {
                    CVector m;
                    // The end goes where that perpendicular meets the line from the start to the
                    // cursor, unless the meeting point is the start itself.
                    if (IntersectLines2D(p, p + n, start, cursor, &m) && m.DistXY(start) > kTol) {
                        aids.end = m;
                        AddGuideLine(p, p + n, aids.guides, &aids.count, &aids.end, aids.drawn, true, aids.markers, 7);
                        SetSnapCursor(CURSOR_PERPENDICULAR);
                    }
                }
            }
        }
    }
    // 3. Equal length with the first recent segment.
    if ((gf & 0x02) && (options & 0x20) && recent && !recent->IsEmpty()) {
        int freeCount = 0;
        CheckLockCombination(&freeCount, gf & 0x1F, start, aids.end);
        // Alignments already used count against the remaining freedom; a length is proposed only
        // if enough of it is left.
        freeCount -= aids.alignments;
        if (auto* seg = dynamic_cast<CSegment_type*>(recent->GetHead()); seg && freeCount >= 4) {
            const double l = seg->GetStart().Dist(seg->GetEnd());
            if (aids.Within(aids.end.DistXY(start) - l) && l > kTol) {
                aids.length = l;
                aids.hasLength = true;
                SetSnapCursor(CURSOR_EQUAL);
                // Index 0 is the head of the recent list, the same slot the loop uses, so an
                // element already highlighted is not copied twice.
                AddPreviewCopy(seg, doc, preview, aids.highlighted, 0);
                gf &= static_cast<BYTE>(~0x02);
            }
        }
    }
    // 4. The guides.
    for (int i = 0; i < aids.count; ++i) {
        // A guide whose origin coincides with the end would have no length to draw.
        if (aids.guides[i].GetStart().Dist(aids.guides[i].GetEnd()) <= kTol)
            continue;
        auto* g = new CSegment_type(aids.guides[i].GetStart(), aids.guides[i].GetEnd());
        CurrentAttributes(g);
        g->GetAttributes().SetReferential(Plane());
        g->GetAttributes().SetColor(static_cast<int>(RGB(200, 150, 150)));
        preview->AddHead(g);
        if (aids.markers[i])
            AddMarker(preview, aids.guides[i].GetStart(), aids.markers[i], true);
    }
    // 5. The segment with the values the aids fixed.
    CVector p = aids.count ? aids.end : *result;
    // Two guides fix the point completely, so it is passed as X and Y. The angle and length must
    // be dropped, because SegmentEndPoint would otherwise solve with them and leave the crossing.
    if (aids.count == 2) {
        aids.hasX = aids.hasY = true;
        aids.gx = p.x;
        aids.gy = p.y;
        aids.hasAngle = aids.hasLength = false;
    }
    // The end may still move here, since typed values win over the aids. If it falls on the start
    // no segment results, and the guides and highlights already added stay in the preview.
    CSegment_type* seg = aids.Build(&p, nullptr);
    if (!seg)
        return false;
    if (e)
        AddMarker(preview, p, IsSnapCursor() ? 13 : 5, true);
    *result = p;
    if (snapped)
        snapped->SetPickPoint(p, Plane());
    CurrentAttributes(seg);
    seg->GetAttributes().SetReferential(Plane());
    preview->AddTail(seg);
    return true;
}
