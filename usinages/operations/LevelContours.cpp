// Level contours of geometry items: the walls (bottom contour to top contour) cut at a height,
// or the swept section's width at a height carried along the geometry, offset piece by piece.
#include "operations/LevelContours.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "cad_io/FacetGroup.h"
#include "contours/ChainContain.h"
#include "contours/Profile.h"
#include "contours/SectionQueries.h"
#include "geometry/Arc_type.h"
#include "geometry/CurveApprox.h"
#include "geometry/DoubleArray.h"
#include "geometry/Geometrie.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/VectorList.h"
#include "milling/ChainOffset.h"
#include "milling/OffsetTrim.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"

namespace {

// Value in draftTypes that marks an element's wall as open; in mode 1 such an element gets an
// extra shift on its offset distance.
constexpr BYTE OPEN_WALL = 127;

// (level - zb) / (zt - zb); 0 when the heights are equal or the fraction is within 0.0005 of 0.
double Fraction(double level, double zb, double zt)
{
    // Equal heights leave nothing to divide by; returning 0 makes At take the bottom point.
    if (IsEqual(zb, zt))
        return 0.0;
    // The fraction is not clamped, so a level outside the two heights extrapolates the wall: zb 0,
    // zt 10 and level 12 give 1.2.
    const double f = (level - zb) / (zt - zb);
    return std::fabs(f) < GEOM_TOL ? 0.0 : f;
}

// Point of the line from b to t at fraction f, in X and Y only. Z is set to the level itself, so
// rounding in f cannot move the piece off its plane. With b at (0, 0), t at (10, 4) and f 0.25 the
// result is (2.5, 1).
CVector At(const CVector& b, const CVector& t, double f, double level)
{
    return CVector(b.x + f * (t.x - b.x), b.y + f * (t.y - b.y), level);
}

CVector PointAt(CGeometrie& g, double t)
{
    CVector p;
    g.GetPointAt(t, &p);
    return p;
}

CVector Centre(CArc_type& a)
{
    double x = 0, y = 0, z = 0;
    a.GetCenter(x, y, z);
    return CVector(x, y, z);
}

// An element of another type that is shorter than the tolerance counts as a point too, so
// WallPieces does not treat a collapsed arc or segment as a real one.
bool IsPoint(CGeometrie& g)
{
    return g.GetType() == 1 || g.GetLength() < GEOM_TOL;
}

// Works on a duplicate, so the item's own element keeps its height. The caller owns the copy and
// must expect null when no duplicate was made.
CGeometrie* Lifted(CGeometrie& g, double level)
{
    CGeometrie* copy = g.Duplicate();
    if (copy)
        copy->SetZ(level);
    return copy;
}

// The arc through three points appended to out; points that define none give their chord,
// or nothing.
void AddArcThrough(std::vector<CGeometrie*>& out, const CVector& s, const CVector& m, const CVector& e)
{
    if (CGeometrie* g = Elem_From_3Points(s, m, e))
        out.push_back(g);
}

// Samples of an element for the ruled curve: its count, a spline not defined by points
// through its approximation within 0.005.
int SampleCount(CGeometrie& g)
{
    if (g.GetType() == 8 && !static_cast<CSpline_type&>(g).IsPointDefined()) {
        CVector* pts = nullptr;
        int n = 0;
        // Only the count is wanted here: Ruled_Level_Curve samples both elements again with one
        // common count, so this array is freed at once.
        static_cast<CSpline_type&>(g).GetPoints(&pts, &n, 0.005);
        std::free(pts);
        return n;
    }
    return g.CountPoints(0.005);
}

// True when two splines have the same course in X and Y, heights ignored. Points or poles are
// compared pairwise in order, so the same curve run the other way counts as different.
bool SameSplineXY(CSpline_type& b, CSpline_type& t)
{
    if (b.IsPointDefined() && t.IsPointDefined()) {
        CPolyline_type* pb = b.GetPolyline();
        CPolyline_type* pt = t.GetPolyline();
        if (!pb || !pt || pb->GetCount() != pt->GetCount())
            return false;
        for (UINT i = 0; i < pb->GetCount(); ++i)
            if (pb->GetPoint(i).DistXY(pt->GetPoint(i)) > GEOM_TOL)
                return false;
        return true;
    }
    if (b.GetDegree() != t.GetDegree() || !IsEqual(b.GetStartParam(), t.GetStartParam())
        || !IsEqual(b.GetEndParam(), t.GetEndParam()) || b.GetKind() != t.GetKind()
        || b.GetSense() != t.GetSense() || b.GetPoleCount() != t.GetPoleCount())
        return false;
    // The weight is compared along with the position, because two rational curves with equal poles
    // but different weights have different shapes.
    for (int i = 0; i < b.GetPoleCount(); ++i) {
        const C4dVector* p = b.GetPole(i);
        const C4dVector* q = t.GetPole(i);
        if (!p || !q || CVector(p->x, p->y, 0).DistXY(CVector(q->x, q->y, 0)) > GEOM_TOL || !IsEqual(p->w, q->w))
            return false;
    }
    return true;
}

// The pieces of the wall between bottom b and top t at the level.
void WallPieces(CGeometrie& b, CGeometrie& t, double level, bool keep, std::vector<CGeometrie*>& out)
{
    const CVector bs = Elem_StartPoint(b), be = Elem_EndPoint(b);
    const CVector ts0 = Elem_StartPoint(t), te0 = Elem_EndPoint(t);
    // Start and end have fractions of their own, since the wall may be higher at one end. With the
    // bottom at 0, tops at 10 and 20 and the level at 5, they are 0.5 and 0.25.
    const double ts = Fraction(level, bs.z, ts0.z), te = Fraction(level, be.z, te0.z);
    const bool bPoint = IsPoint(b), tPoint = IsPoint(t);
    const int bt = b.GetType(), tt = t.GetType();

    if (!bPoint && !tPoint && bt == 2 && tt == 2) {
        const CVector s = At(bs, ts0, ts, level), e = At(be, te0, te, level);
        // With keep set, a segment that has shrunk to nothing is still put out, so the element
        // stays represented in the level contour.
        if (keep || s.DistXY(e) >= GEOM_TOL)
            out.push_back(new CSegment_type(s, e));
        return;
    }
    if (!bPoint && !tPoint && bt == 3 && tt == 3) {
        CArc_type& ab = static_cast<CArc_type&>(b);
        CArc_type& at = static_cast<CArc_type&>(t);
        // Arcs are cut as arcs only when they are concentric with equal sweep, or start at the
        // same angle. Other pairs leave this branch and reach the ruled curve at the end.
        const bool alike = (IsEqual(ab.GetSweepAngle(), at.GetSweepAngle()) && Centre(ab).DistXY(Centre(at)) < GEOM_TOL)
            || IsEqual(ab.GetStartAngle(), at.GetStartAngle());
        if (alike) {
            const double rb = std::fabs(ab.GetRadius()), rt = std::fabs(at.GetRadius());
            // The radius serves only to detect a vanished arc; the arc itself is built from three
            // points. Radii 10 and 5 with ts 0.5 give 7.5, and with ts 2 they give 0.
            const double r = rb + ts * (rt - rb);
            if (IsEqual(r, 0.0)) {
                if (keep) {
                    CVector c1 = Centre(ab), c2 = Centre(at);
                    c1.z = c2.z = level;
                    // The arc has no radius left here, so the kept piece joins the two centres,
                    // both brought to the level.
                    out.push_back(new CSegment_type(c1, c2));
                }
                return;
            }
            const CVector bm = PointAt(ab, 0.5), tm0 = PointAt(at, 0.5);
            // The middle point has its own heights and therefore its own fraction, as the two ends
            // do.
            const double tm = Fraction(level, bm.z, tm0.z);
            const CVector s = At(bs, ts0, ts, level), m = At(bm, tm0, tm, level);
            // On a full circle start and end coincide, so start, middle and end cannot define it.
            // It is put out as two halves that meet at the middle point, each with a quarter point
            // between its ends.
            if (ab.IsFullCircle()) {
                const CVector q3 = At(PointAt(ab, 0.75), PointAt(at, 0.75), ts, level);
                const CVector q1 = At(PointAt(ab, 0.25), PointAt(at, 0.25), ts, level);
                AddArcThrough(out, s, q3, m);
                AddArcThrough(out, m, q1, s);
                return;
            }
            AddArcThrough(out, s, m, At(be, te0, te, level));
            return;
        }
    } else if ((bPoint && tt == 3 && !tPoint) || (tPoint && bt == 3 && !bPoint)) {
        // One side is a point and the other an arc: the point is taken as radius 0. A bottom point
        // under an arc of radius 8 gives radius 2 at ts 0.25.
        CArc_type& arc = static_cast<CArc_type&>(bPoint ? t : b);
        const CVector point = bPoint ? bs : ts0;
        const double rb = bPoint ? 0.0 : std::fabs(arc.GetRadius());
        const double rt = bPoint ? std::fabs(arc.GetRadius()) : 0.0;
        const double r = rb + ts * (rt - rb);
        CVector c = Centre(arc);
        if (IsEqual(r, 0.0)) {
            if (keep) {
                c.z = level;
                out.push_back(new CSegment_type(c, c));
            }
            return;
        }
        // Only a point on the arc's centre gives concentric arcs at the levels between. A point
        // off the centre goes on to the ruled curve.
        if (point.DistXY(c) < GEOM_TOL) {
            // Start, middle and end of the point counted as a circle of radius 0.
            const CVector bm = bPoint ? bs : PointAt(b, 0.5);
            const CVector tm0 = bPoint ? PointAt(t, 0.5) : ts0;
            AddArcThrough(out, At(bs, ts0, ts, level), At(bm, tm0, ts, level), At(be, te0, te, level));
            return;
        }
    } else if (!bPoint && !tPoint && bt == 8 && tt == 8) {
        // Equal courses in X and Y mean a vertical wall, so the bottom spline lifted to the level
        // is the cut and no sampling is needed.
        if (SameSplineXY(static_cast<CSpline_type&>(b), static_cast<CSpline_type&>(t))) {
            if (CGeometrie* g = Lifted(b, level))
                out.push_back(g);
            return;
        }
    }
    // Reached by the pairs no case above has settled: mixed types, arcs that are not alike,
    // splines of different course, a point off the arc's centre.
    if (CGeometrie* g = Ruled_Level_Curve(b, t, level))
        out.push_back(g);
}

// The pointers still belong to the tree. Entries that are not CGeometrie are left out, so an index
// into the result counts geometry elements only.
std::vector<CGeometrie*> Elements(CGrElemTree* tree)
{
    std::vector<CGeometrie*> v;
    if (tree)
        for (POSITION pos = tree->GetHeadPosition(); pos;)
            if (CGeometrie* g = dynamic_cast<CGeometrie*>(tree->GetNext(pos)))
                v.push_back(g);
    return v;
}

// The stretches of the machined geometry: index runs of connected elements, each ending where
// it closes; or the one run from first to last, wrapping over the end.
std::vector<std::vector<int>> Stretches(const std::vector<CGeometrie*>& g, int first, int last)
{
    std::vector<std::vector<int>> runs;
    const int n = static_cast<int>(g.size());
    if (n == 0)
        return runs;
    // A range with only its last element given is read as one that starts there.
    if (first == -1 && last != -1)
        std::swap(first, last);
    if (first != -1) {
        if (first < 0 || first >= n)
            return runs;
        std::vector<int> run;
        // A missing last, or one equal to first, means the whole ring; one out of range leaves
        // just the first element. With five elements, 3 to 1 gives 3, 4, 0, 1, and 3 with no last
        // gives 3, 4, 0, 1, 2.
        const int end = (last == -1 || last == first || last < 0 || last >= n) ? first : last;
        int i = first;
        do {
            run.push_back(i);
            if (i == end && last != -1 && last != first)
                break;
            i = (i + 1) % n;
        } while (i != first);
        runs.push_back(run);
        return runs;
    }
    int start = 0;
    while (start < n) {
        std::vector<int> run{start};
        const CVector s0 = Elem_StartPoint(*g[start]);
        CVector end = Elem_EndPoint(*g[start]);
        // A full circle, or a spline whose ends meet, is a stretch by itself. Without this test an
        // element that happens to start at the same point would be joined to it.
        bool closed = (g[start]->GetType() == 8 || (g[start]->GetType() == 3 && static_cast<CArc_type*>(g[start])->IsFullCircle()))
            && end.DistXY(s0) < GEOM_TOL;
        int j = start + 1;
        // Elements are joined only in list order, by squared distance in X and Y. A run stops as
        // soon as it returns to its start, even if the next element touches it.
        while (!closed && j < n && Elem_StartPoint(*g[j]).Dist2XY(end) < GEOM_TOL2) {
            run.push_back(j);
            end = Elem_EndPoint(*g[j]);
            closed = end.DistXY(s0) < GEOM_TOL;
            ++j;
        }
        runs.push_back(run);
        start = j;
    }
    return runs;
}

} // namespace

CGeometrie* Ruled_Level_Curve(CGeometrie& bottom, CGeometrie& top, double level)
{
    // Both elements are sampled with the larger count so that point k of one pairs with point k of
    // the other: 12 and 30 samples make it 30 on each side.
    int n = std::max(SampleCount(bottom), SampleCount(top));
    if (n < 2)
        n = 2;
    CVector* pb = nullptr;
    CVector* pt = nullptr;
    bottom.GetPoints(n, &pb);
    top.GetPoints(n, &pt);
    CVectorList points;
    CVector last;
    bool any = false;
    if (pb && pt)
        for (int k = 0; k < n; ++k) {
            // Each pair has its own fraction, so the wall's height may vary along the element.
            // Pairs at equal height take the bottom point.
            const double f = IsEqual(pb[k].z, pt[k].z) ? 0.0 : (level - pb[k].z) / (pt[k].z - pb[k].z);
            const CVector p(pb[k].x + f * (pt[k].x - pb[k].x), pb[k].y + f * (pt[k].y - pb[k].y), level);
            // The comparison is with the last point kept, not the last one sampled, so a row of
            // tiny steps still yields a point once it has moved far enough.
            if (any && p.DistXY(last) < GEOM_TOL)
                continue;
            points.AddTail(new CVector(p));
            last = p;
            any = true;
        }
    std::free(pb);
    std::free(pt);
    CGeometrie* result = nullptr;
    const int count = points.GetCount();
    if (count > 2)
        result = new CSpline_type(new CPolyline_type(points));
    else if (count == 2)
        result = new CSegment_type(*points.GetHead(), *points.GetTail());
    DeletePtrList(points);
    return result;
}

void COneUsinage::Chain_Offset_Contour(CProfileList* out, BYTE keepDegenerate, int first, int last,
                                       signed char side, int mode, CDefUsi* definition, double level,
                                       double offsetDiameter, double R, double D)
{
    if (!out)
        return;
    const int kind = GetKind();
    // Faceted items are cut directly by a plane at the level. Their slices go to out as they are,
    // and the range, side, mode and offset arguments have no effect on them.
    if (kind == KIND_FACET_MODEL || kind == KIND_IMAGE_ENGRAVING) {
        if (const CFacetGroup* facets = GetFacets()) {
            CGrElemTreeList slices;
            facets->SliceAtZ(&slices, level);
            for (POSITION pos = slices.GetHeadPosition(); pos;) {
                CGrElemTree* slice = slices.GetNext(pos);
                if (CProfile* p = dynamic_cast<CProfile*>(slice)) {
                    out->AddTail(p);
                } else if (slice) {
                    // out holds profiles only, so the elements of any other kind of list are
                    // handed to a new profile and the old list is then deleted.
                    CProfile* copy = new CProfile;
                    copy->TakeElems(*slice);
                    DeleteElems(slice);
                    delete slice;
                    out->AddTail(copy);
                }
            }
        }
        return;
    }

    // Section points: where the section profile is as wide as the contour at the level.
    int passType = 0;
    // The dialog id must be tested before the cast, which is valid only for a milling cycle; other
    // cycles leave passType at 0.
    if (definition && definition->cycle && definition->cycle->GetDialogId() == CCyclesUsi::IDD_MILLING)
        passType = static_cast<CCycles_fraisage*>(definition->cycle)->prof_pass_type;
    const bool plain = !sweptSection && (mode == 1 || !currentSection);
    std::vector<CVector> sectionPoints;
    bool fractionMode = false;
    CProfile work;
    if (!plain) {
        if (!currentSection)
            return;
        if (passType == 3 || mode == 1) {
            // A horizontal line across the section at level + R, long enough to pass its full
            // width. Each crossing becomes a section point whose X is the width there.
            CSegment_type line(CVector(-GEOM_UNSET, level + R, 0), CVector(GEOM_UNSET, level + R, 0));
            CVectorList points;
            Chain_Intersect_Elem(CHAIN_HIT_ALL | CHAIN_HIT_ON_ELEM | CHAIN_HIT_ON_CHAIN, line, currentSection,
                                 &points, nullptr);
            for (POSITION pos = points.GetHeadPosition(); pos;)
                sectionPoints.push_back(*points.GetNext(pos));
            DeletePtrList(points);
            if (sectionPoints.empty())
                return;
        } else {
            CVector p(0, 0, 0);
            POSITION at = nullptr;
            Chain_Point_At_Ratio(&p, &at, *currentSection, level);
            sectionPoints.push_back(p);
            // Here level came in as a ratio along the section and is replaced by a height for the
            // rest of the method: a point at Y 12 with R 3 gives level 9.
            level = p.y - R;
            fractionMode = true;
        }
        if (geometry)
            work.SetCopyOf(*geometry, false);
    }
    // Without a swept section the section width applies only in fraction mode; elsewhere
    // there is no section offset (and no side test).
    const bool sectionWidth = sweptSection || fractionMode;
    // A swept section is run once per crossing, so a section cut twice at this height gives two
    // sets of contours.
    const int rounds = sweptSection ? static_cast<int>(sectionPoints.size()) : 1;
    const std::vector<CGeometrie*> bottom = Elements(machinedGeometry);
    const std::vector<CGeometrie*> topList = Elements(machinedSecondContour);
    const std::vector<CGeometrie*> workList = Elements(&work);
    const bool haveTop = machinedSecondContour && !machinedSecondContour->IsEmpty();
    const bool drafts = draftTypes && draftTypes->GetSize() > 0 && draftOverlaps;

    for (int round = 0; round < rounds; ++round) {
        const CVector P = sectionWidth ? sectionPoints[round] : CVector(0, 0, 0);
        signed char sideP = side;
        bool reverse = false;
        if (sectionWidth) {
            // The side test decides between two corrections: either the finished profiles are
            // reversed, or the side used in the distance below changes sign.
            int flag = 0;
            if (Section_Point_Side(currentSection, geometry, P, &flag))
                reverse = true;
            else
                sideP = static_cast<signed char>(-side);
        }
        for (const std::vector<int>& run : Stretches(bottom, first, last)) {
            CProfile* levelProfile = new CProfile;
            out->AddTail(levelProfile);
            CDoubleArray distances;
            bool offsetting = false;
            for (int i : run) {
                double d = 0.0;
                // Mode 0 gives the contour itself, moved only by the section width. Otherwise the
                // tool counts too: side -1 and diameter 10 give -5; with a swept section, P.x 20,
                // sideP 1 and R 3 give -17.
                if (mode == 0)
                    d = sectionWidth ? -P.x : 0.0;
                else if (!sweptSection)
                    d = side * offsetDiameter / 2.0;
                else
                    d = -(P.x - sideP * R);
                if (mode == 1 && drafts && i < draftTypes->GetSize() && draftTypes->GetAt(i) == OPEN_WALL
                    && i < draftOverlaps->GetSize()) {
                    // On an open wall the overlap text replaces the usual clearance. With side 1,
                    // offset diameter and D both 10 and a step of 4, d goes from 5 to -1.
                    const double step = Overlap_To_Step(draftOverlaps->GetAt(i).GetString(), "", D, R);
                    d += side * (step - D);
                }
                // One element with a distance is enough to send the whole stretch through the
                // offset.
                if (std::fabs(d) >= GEOM_TOL)
                    offsetting = true;

                std::vector<CGeometrie*> pieces;
                if (sweptSection) {
                    if (i < static_cast<int>(workList.size()))
                        if (CGeometrie* g = Lifted(*workList[i], level))
                            pieces.push_back(g);
                } else {
                    CGeometrie& B = *bottom[i];
                    const double bz = Elem_StartPoint(B).z;
                    // At the height of the bottom or of the top the element there is copied
                    // unchanged, which avoids rounding and keeps its type.
                    if (IsEqual(level, bz)) {
                        pieces.push_back(B.Duplicate());
                    } else if (!haveTop || i >= static_cast<int>(topList.size())) {
                        pieces.push_back(Lifted(B, level));
                    } else {
                        CGeometrie& T = *topList[i];
                        if (IsEqual(level, Elem_StartPoint(T).z))
                            pieces.push_back(T.Duplicate());
                        else
                            WallPieces(B, T, level, keepDegenerate != 0, pieces);
                    }
                }
                for (CGeometrie* piece : pieces) {
                    if (!piece)
                        continue;
                    // One piece may become several path elements. The distance is added once for
                    // each, because the offset reads distances in step with the profile's
                    // elements.
                    const int n = Elem_To_Path_Elems(piece, levelProfile);
                    for (int k = 0; k < n; ++k)
                        distances.Add(d);
                }
            }
            levelProfile->CheckOpen();
            const int open = levelProfile->IsOpen();
            // With no distance to apply, the profile already placed in out is the result.
            if (!offsetting) {
                levelProfile->ComputeOrientation();
                if (reverse)
                    levelProfile->Reverse();
                continue;
            }
            CGrElemTree raw;
            Chain_Offset(*levelProfile, &raw, levelProfile->GetCount(), distances, open, GEOM_2PI);
            const signed char orientation = levelProfile->ComputeOrientation();
            CProfileList result;
            Chain_Trim_Offset(result, *levelProfile, open ? 1 : orientation, 0, open, raw, distances);
            DeleteElems(&raw);
            // The unoffset profile leaves the list before it is deleted, so out never holds a dead
            // pointer. The trimmed profiles take its place, and there may be several or none.
            if (POSITION pos = out->Find(levelProfile))
                out->RemoveAt(pos);
            delete levelProfile;
            for (POSITION pos = result.GetHeadPosition(); pos;) {
                CProfile* p = result.GetNext(pos);
                if (reverse)
                    p->Reverse();
                out->AddTail(p);
            }
        }
    }

    // With a swept section in mode 1 the enclosing profile leads.
    if (sweptSection && mode == 1 && out->GetCount() >= 2) {
        // The candidate moves on to each profile whose first element's midpoint it does not
        // enclose. From an inner contour followed by an outer one the outer is chosen, then the
        // two swap places and the rest keep their order.
        POSITION headPos = out->GetHeadPosition();
        CProfile* head = out->GetAt(headPos);
        POSITION candidatePos = headPos;
        CProfile* candidate = head;
        POSITION pos = headPos;
        out->GetNext(pos);
        while (pos) {
            POSITION here = pos;
            CProfile* p = out->GetNext(pos);
            CGeometrie* g = p->IsEmpty() ? nullptr : dynamic_cast<CGeometrie*>(p->GetHead());
            if (g && !candidate->IsOpen() && Chain_Contains_Point(*candidate, PointAt(*g, 0.5)))
                continue;
            candidate = p;
            candidatePos = here;
        }
        if (candidatePos != headPos) {
            out->SetAt(headPos, candidate);
            out->SetAt(candidatePos, head);
        }
    }
    // The elements copied from geometry belong to this call. The early returns above all come
    // before work is filled.
    work.DeleteAll();
}
