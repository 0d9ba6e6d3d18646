// The set-length object: the moving end of the element (the one nearer to where it was
// picked) under the typed X, Y or length, and the preview of the changed element with the
// drawing aids of a limit.
#include <cmath>
#include <memory>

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
#include "geometry/SelRectElem.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "picking/Pick.h"
#include "picking/PickPoint.h"

using namespace drawcmd;

namespace {

// The element being changed: the first record's, placed in the current work plane.
struct Changed {
    ElPick* record = nullptr;
    // Null when there is no record, when its element is not a contour element or when the cast
    // fails. The length and the moving end are then not worked out, so callers test this member
    // first.
    CGeometrie* element = nullptr;
    double length = 0;
    bool atEnd = false;  // the end (parameter 1) moves, else the start
    CVector moving;

    explicit Changed(ElPick* first)
    {
        record = first;
        CGraphicElem* e = first ? first->GetElement() : nullptr;
        if (!e || !e->IsContourElement())
            return;
        element = dynamic_cast<CGeometrie*>(first->GetPlacedElem(Plane()));
        if (!element)
            return;
        length = element->ComputeLength();
        const CVector at = Placed(first);
        // The pick decides which end moves: at parameter 0.8 it is the end, at 0.3 the start, and
        // exactly at 0.5 also the start.
        atEnd = element->GetParameter(&at) > 0.5;
        if (atEnd)
            element->GetEndPoint(moving.x, moving.y, moving.z);
        else
            element->GetStartPoint(moving.x, moving.y, moving.z);
    }
};

ElPick* FirstRecord()
{
    CPickList* p = Picks();
    return p && !p->IsEmpty() ? p->GetHead() : nullptr;
}

// Picks out the splines that are not defined by points, which the code below lengthens with Extend
// and crosses with a longer guide line. A null argument gives false, since the cast yields null.
bool IsPlainSpline(CGeometrie* g)
{
    auto* s = dynamic_cast<CSpline_type*>(g);
    return s && !s->IsPointDefined();
}

// The line x = value (vertical) or y = value meets the element.
bool AxisLineMeets(CGeometrie& e, bool vertical, double value, const CVector& near, CVector* out)
{
    // Two points one unit apart fix the line: a vertical at 25 goes through (25, 0) and (25, 1).
    const CVector a = vertical ? CVector(value, 0, 0) : CVector(0, value, 0);
    const CVector b = vertical ? CVector(value, 1, 0) : CVector(1, value, 0);
    return NearestCrossing(e, a, b, near, out);
}

void SetMovingEnd(CGeometrie* g, bool atEnd, const CVector& p)
{
    if (atEnd)
        g->SetEndPoint(p.x, p.y, p.z);
    else
        g->SetStartPoint(p.x, p.y, p.z);
}

CVector MovingEnd(CGeometrie* g, bool atEnd)
{
    CVector p;
    if (atEnd)
        g->GetEndPoint(p.x, p.y, p.z);
    else
        g->GetStartPoint(p.x, p.y, p.z);
    return p;
}

// The point of the element's support nearest p (a segment's line, an arc's circle).
CVector OnSupport(CGeometrie& e, const CVector& p)
{
    CVector q = p;
    // Types 2 and 3 are projected onto the whole support, so the result may lie beyond their ends,
    // which is what allows them to be lengthened.
    if (e.GetType() == 2 || e.GetType() == 3)
        e.ProjectPoint2(&p, &q);
    else
        e.NearestPoint(&p, &q);
    return q;
}

}  // namespace

// Resets the bar and lays out the fields before reading the type list, because SetupFields refills
// that list. EnableFields comes last, as it depends on the complete flag.
void CDrawCmdLength::Begin(BYTE mode)
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return;
    ResetForBegin(mode, 0, ID_COORD_LENGTH);
    SetupFields(FALSE);
    const int shown = bar->TypeIndex();
    // coordType counts from 1 and the list index from 0: index 0 gives 1, index 1 gives 2, and no
    // selection is taken as index 1.
    bar->coordType = static_cast<signed char>((shown >= 0 ? shown : 1) + 1);
    bar->savedPick = nullptr;
    EnableFields();
}

void CDrawCmdLength::SetupFields(BOOL)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !bar->m_hWnd)
        return;
    // Read before FillTypes replaces the list. A selection other than 0 or 1 falls back to 1.
    const int sel = bar->TypeIndex();
    SegmentLayout();
    for (CWnd* w : {static_cast<CWnd*>(&bar->labelA), static_cast<CWnd*>(&bar->fieldA),
                    static_cast<CWnd*>(&bar->labelZ), static_cast<CWnd*>(&bar->fieldZ)})
        w->ShowWindow(SW_HIDE);
    bar->FillTypes(2, sel == 0 || sel == 1 ? sel : 1);
    bar->ShowItems(13, 5, false);
    bar->focusedField = ID_COORD_LENGTH;
    bar->Relayout();
    bar->fieldLayout = 4;
}

// Works out which fields are still free and whether the typed values determine the moving end. One
// usable value is enough: an X or Y whose line meets the element, or a length.
BOOL CDrawCmdLength::UpdateLocks()
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return FALSE;
    bool complete = false;
    const Changed c(FirstRecord());
    // Incremental values count from the last picked point, so X = 5 with that point at 40 tests
    // the line x = 45.
    const CVector o = bar->coordType == COORD_INC ? LastPickedPoint() : CVector(0, 0, 0);
    BYTE free = 0x60;
    // Receives the crossing, but only its existence matters here; ApplyOnElement works out the
    // point.
    CVector hit;
    if (!bar->Typed(FX))
        free |= COORD_FREE_X;
    else if (c.element && AxisLineMeets(*c.element, true, o.x + bar->Val(FX), c.moving, &hit))
        complete = true;
    if (!bar->Typed(FY))
        free |= COORD_FREE_Y;
    else if (c.element && AxisLineMeets(*c.element, false, o.y + bar->Val(FY), c.moving, &hit))
        complete = true;
    bar->freeBits = free;
    if (!bar->Typed(FL)) {
        bar->freeBits |= COORD_FREE_L;
    } else {
        const double v = bar->Val(FL);
        // An absolute length must exceed kTol. Otherwise the value is a change of the current
        // length: with 50 now, -50 leaves nothing and does not complete the entry, while -20 does.
        if (bar->coordType == COORD_ABS) {
            if (v > kTol)
                complete = true;
        } else if (std::fabs(v + c.length) <= kTol) {
            // Shortened to nothing: the flag stays as the other fields left it.
        } else {
            complete = true;
        }
    }
    // A bad field blocks completion even when another field would be enough.
    bar->complete = complete && !bar->AnyBad() ? TRUE : FALSE;
    return bar->complete;
}

// Once the entry is complete, X, Y and length stay enabled only where something was typed, so that
// value can be corrected but no second one added.
void CDrawCmdLength::EnableFields()
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return;
    bar->EnableField(FZ, true);
    for (int n : {FX, FY, FL})
        bar->EnableField(n, !bar->complete || bar->Field(n).typed);
}

// Moves *point to where the typed values put the moving end. A typed length wins over X and Y, and
// X wins over Y unless its line misses the element. If nothing applies, *point keeps its incoming
// value, which also serves to choose the nearest crossing.
void CDrawCmdLength::ApplyOnElement(CVector* point, ElPick*)
{
    CCoordBar* bar = m_Bar;
    const Changed c(FirstRecord());
    // A zero length must stop here, because the change is divided by it below.
    if (!bar || !point || !c.element || c.length <= 0)
        return;
    bar->UpdateData(TRUE);
    const bool abs = bar->coordType != COORD_INC;
    // The change as a fraction of the current length: with 100 now, an absolute 120 and a relative
    // 20 both give 0.2.
    double b = 0;
    if (bar->Typed(FL))
        b = abs ? (bar->Val(FL) - c.length) / c.length : bar->Val(FL) / c.length;
    const double xc = bar->Val(FX) + (abs ? 0 : c.moving.x);
    const double yc = bar->Val(FY) + (abs ? 0 : c.moving.y);
    if (bar->Typed(FL)) {
        // Growth of such a spline is done by extending a duplicate and reading its end back, which
        // leaves the picked element as it was.
        if (IsPlainSpline(c.element) && b > 0) {
            std::unique_ptr<CGeometrie> copy(c.element->Duplicate());
            copy->Extend(c.atEnd ? 0 : 1, b * c.length);
            *point = MovingEnd(copy.get(), c.atEnd);
        } else {
            // The parameter is 0 at the start and 1 at the end. With b = -0.25 a moving end lands
            // at 0.75 and a moving start at 0.25; with b = 0.2 they land outside the element, at
            // 1.2 and -0.2.
            c.element->GetPointAt(c.atEnd ? 1 + b : -b, point);
        }
        return;
    }
    CVector hit;
    if (bar->Typed(FX) && AxisLineMeets(*c.element, true, xc, *point, &hit))
        *point = hit;
    else if (bar->Typed(FY) && AxisLineMeets(*c.element, false, yc, *point, &hit))
        *point = hit;
}

// Returns true when the point is settled: by a complete entry with a snapped record, or, with
// nothing typed, by the snapped point or the cursor. Values typed but not yet usable give false
// and the cursor flattened to z = 0.
bool CDrawCmdLength::ApplyTypedValues(CVector* result, CVector cursor, ElPick* snapped)
{
    CCoordBar* bar = m_Bar;
    if (!result)
        return false;
    *result = cursor;
    result->z = 0;
    if (!bar)
        return false;
    bar->UpdateData(FALSE);
    if (bar->complete && snapped) {
        ApplyOnElement(result, snapped);
        return true;
    }
    if (bar->Typed(FX) || bar->Typed(FY) || bar->Typed(FL))
        return false;
    if (snapped)
        *result = Placed(snapped);
    return true;
}

// Finds a guide, crosses it with a duplicate of the changed element, moves the duplicate's end
// there and adds it to preview. The picked element keeps its shape. On success *result holds the
// new end.
bool CDrawCmdLength::ComputeCandidates(ElPick* first, ElPick* snapped, CVector, CVector* result, double scale, BYTE,
                                       CGrElemTree* recent, CGrElemTree* preview, BYTE*, CUsinagesDoc* doc, int)
{
    CCoordBar* bar = m_Bar;
    const Changed c(first);
    if (!bar || !result || !preview || !c.element || scale <= 0)
        return false;
    const DWORD options = SnapOptions();
    // Catch distance in drawing units, which shrinks as the scale grows: 4 at scale 2, 0.5 at
    // scale 16.
    const double eight = 8 / scale;
    // The guide: the snapped element, or a line of a recent element near the point.
    std::unique_ptr<CGeometrie> guideOwned;
    CGeometrie* guide = nullptr;
    bool guideIsSnapped = false;
    bool aidFired = false;
    // Kept so that the fallback further down can take these two items out of preview again.
    CGraphicElem* aidLine = nullptr;
    CGraphicElem* aidMarker = nullptr;
    const UINT previousCursor = GetSnapCursor();
    // The changed element cannot guide itself. Without a usable snapped element the recent ones
    // are searched, unless the typed values are already complete.
    if (snapped && snapped->GetPickPoint().GetKind() == POINT_ON_ELEMENT && snapped->GetElement() &&
        snapped->GetElement()->IsContourElement() && snapped->GetElement() != first->GetElement()) {
        guide = dynamic_cast<CGeometrie*>(snapped->GetPlacedElem(Plane()));
        guideIsSnapped = guide != nullptr;
    } else if (!bar->complete && recent) {
        for (POSITION pos = recent->GetHeadPosition(); pos && !guide;) {
            CGraphicElem* r = recent->GetNext(pos);
            if (r == first->GetElement() || !r->IsContourElement())
                continue;
            // A clone is used because ChangeReferential would otherwise alter the recent element
            // itself.
            std::unique_ptr<CGeometrie> k(dynamic_cast<CGeometrie*>(r->Clone()));
            if (!k)
                continue;
            k->ChangeReferential(Plane());
            auto* arc = dynamic_cast<CArc_type*>(k.get());
            CVector s, e, ds, de;
            k->GetStartPoint(s.x, s.y, s.z);
            k->GetEndPoint(e.x, e.y, e.z);
            k->GetStartDirection(ds.x, ds.y, ds.z);
            k->GetEndDirection(de.x, de.y, de.z);
            struct Line {
                CVector p, d;
                UINT cursor;
                BYTE marker;
            };
            std::vector<Line> lines;
            // Lines along the end directions and square to them: (3, 4) turns into (-4, 3), and
            // their product is -12 + 12 = 0.
            if ((options & 0x02) && !(arc && arc->IsFullCircle())) {
                lines.push_back({s, ds, IDC_SNAP_END, 13});
                lines.push_back({e, de, IDC_SNAP_END, 13});
                lines.push_back({s, CVector(-ds.y, ds.x, 0), IDC_SNAP_END, 7});
                lines.push_back({e, CVector(-de.y, de.x, 0), IDC_SNAP_END, 7});
            }
            if (options & 0x01) {
                lines.push_back({s, CVector(1, 0, 0), IDC_SNAP_CROSS, 2});
                lines.push_back({e, CVector(1, 0, 0), IDC_SNAP_CROSS, 2});
                lines.push_back({s, CVector(0, 1, 0), IDC_SNAP_ON, 2});
                lines.push_back({e, CVector(0, 1, 0), IDC_SNAP_ON, 2});
            }
            // Order is priority: the first line within reach becomes the guide even if a later one
            // is nearer, and setting guide also ends the outer loop.
            for (const Line& l : lines) {
                if (l.d.LengthXY() <= 1e-12)
                    continue;
                CVector f;
                ProjectPointOnLine(l.p, l.p + l.d, *result, &f);
                if (f.DistXY(*result) >= eight)
                    continue;
                AddConstructionLine(preview, l.p, l.d, 1);
                // Reading the head directly after each call relies on the helper having put its
                // item there.
                aidLine = preview->GetHead();
                AddMarker(preview, l.p, l.marker, true);
                aidMarker = preview->GetHead();
                SetSnapCursor(l.cursor);
                guideOwned = std::make_unique<CSegment_type>(l.p, l.p + l.d);
                guideOwned->GetAttributes().SetReferential(Plane());
                guide = guideOwned.get();
                aidFired = true;
                break;
            }
        }
    }
    // The changed copy.
    std::unique_ptr<CGeometrie> copy(c.element->Duplicate());
    if (!copy)
        return false;
    // A full circle has no free end to move, so the copy is opened first.
    if (auto* a = dynamic_cast<CArc_type*>(copy.get()); a && a->IsFullCircle())
        a->SetNotFullCircle();
    CVector newEnd = *result;
    bool met = true;
    bool gaveCrossing = false;
    if (guide && guide->GetType() != 1) {
        std::unique_ptr<CGeometrie> g(guide->Duplicate());
        // Against such a spline the arc is widened to its whole circle, on a duplicate so that the
        // guide keeps its own extent.
        if (auto* ga = dynamic_cast<CArc_type*>(g.get()); ga && IsPlainSpline(copy.get()))
            ga->SetFullCircle();
        CGeometrie* line = g.get();
        std::unique_ptr<CSegment_type> clipped;
        if (auto* gs = dynamic_cast<CSegment_type*>(g.get()); gs && IsPlainSpline(copy.get())) {
            CVector lo, hi;
            copy->GetBoundingBox(&lo, &hi);
            CVector d = gs->GetEnd() - gs->GetStart();
            if (d.Length() > 0) {
                // Stretches the guide relative to the spline's size: with a box diagonal of 10, d
                // becomes 12 long and the line runs 24 to each side of the guide's start.
                d.SetLength(hi.Dist(lo) + 2);
                clipped = std::make_unique<CSegment_type>(gs->GetStart() - d * 2, gs->GetStart() + d * 2);
                line = clipped.get();
            }
        }
        CVector* xs = nullptr;
        const int n = Elem_Intersect(*line, *copy, &xs);
        // newEnd begins at *result, at distance 0, so without this flag no crossing could count as
        // nearer.
        bool any = false;
        for (int i = 0; i < n; ++i)
            if (std::isfinite(xs[i].x) && (!any || xs[i].Dist2XY(*result) < newEnd.Dist2XY(*result))) {
                newEnd = xs[i];
                any = true;
            }
        if (!any) {
            newEnd = *result;
            met = false;
        }
        gaveCrossing = any;
    } else if (guide) {
        CVector p;
        guide->GetStartPoint(p.x, p.y, p.z);
        newEnd = OnSupport(*c.element, p);
    } else {
        newEnd = OnSupport(*c.element, *result);
    }
    // Whatever gave the point, it is brought back onto the support, so a segment keeps its line
    // and an arc its circle.
    newEnd = OnSupport(*c.element, newEnd);
    // A typed length on such a spline overrides the projected point, with the same fraction and
    // the same split between shortening and growth as in ApplyOnElement.
    if (IsPlainSpline(copy.get()) && bar->complete && bar->Typed(FL)) {
        const double b = bar->coordType == COORD_INC ? bar->Val(FL) / c.length : (bar->Val(FL) - c.length) / c.length;
        if (b <= 0) {
            CVector p;
            c.element->GetPointAt(c.atEnd ? 1 + b : -b, &p);
            SetMovingEnd(copy.get(), c.atEnd, p);
        } else {
            copy->Extend(c.atEnd ? 0 : 1, b * c.length);
        }
        newEnd = MovingEnd(copy.get(), c.atEnd);
    } else {
        SetMovingEnd(copy.get(), c.atEnd, newEnd);
    }

    // Falls back to projecting the incoming point when the copy has shrunk to almost nothing or
    // the aid's line gave no crossing. The aid is withdrawn, since it no longer explains the
    // result.
    if (copy->ComputeLength() < kTol || (aidFired && !met)) {
        newEnd = OnSupport(*c.element, *result);
        SetMovingEnd(copy.get(), c.atEnd, newEnd);

        if (aidFired) {
            for (CGraphicElem* item : {aidLine, aidMarker})
                if (POSITION at = item ? preview->Find(item) : nullptr) {
                    // RemoveAt drops the list entry and delete frees the item, so both are needed.
                    preview->RemoveAt(at);
                    delete item;
                }
            SetSnapCursor(previousCursor);
            aidFired = false;
            guide = nullptr;
        }
        if (copy->ComputeLength() < kTol)
            return false;
    }
    *result = newEnd;
    if (guideIsSnapped && gaveCrossing)
        AddMarker(preview, newEnd, 5, true);
    // Equal length with a recent segment.
    if ((options & 0x20) && !guide && !aidFired && recent) {
        for (POSITION pos = recent->GetHeadPosition(); pos;) {
            auto* seg = dynamic_cast<CSegment_type*>(recent->GetNext(pos));
            if (!seg || seg == first->GetElement())
                continue;
            const double l = seg->GetStart().Dist(seg->GetEnd());
            // At scale 4 the limit is 2 units, so a copy 49 long takes over the length of a recent
            // segment of 50, while one of 47 does not. The first match in list order is used.
            if (std::fabs(copy->ComputeLength() - l) >= eight || l <= kTol)
                continue;
            CVector p;
            if (auto* cs = dynamic_cast<CSegment_type*>(copy.get())) {
                const CVector fixed = c.atEnd ? cs->GetStart() : cs->GetEnd();
                p = fixed + UnitVector(MovingEnd(cs, c.atEnd) - fixed) * l;
            } else {
                // The length becomes a parameter of the unchanged element: with 100 now and l =
                // 80, the end goes to 0.8 or the start to 0.2.
                c.element->GetPointAt(c.atEnd ? l / c.length : 1 - l / c.length, &p);
            }
            SetMovingEnd(copy.get(), c.atEnd, p);

            *result = p;
            SetSnapCursor(IDC_SNAP_MARKER);
            if (CGraphicElem* m = seg->Clone()) {
                m->ChangeReferential(Plane());
                m->GetAttributes().SetColor(static_cast<int>(RGB(200, 150, 150)));
                preview->AddHead(m);
            }
            break;
        }
    }
    // Ownership passes to preview; without release the unique_ptr would delete an element the list
    // still holds.
    CGeometrie* changed = copy.release();
    CurrentAttributes(changed);
    changed->GetAttributes().SetReferential(Plane());
    preview->AddTail(changed);
    first->m_StartParam = 0;
    (void)doc;
    return true;
}

// Shows a computed point in the fields, relative to the last picked point for the incremental
// type: from (10, 20) to (13, 24) gives X 3, Y 4 and, when no length is passed in, 5.
void CDrawCmdLength::ShowPointValues(const CVector& p, const CVector&, ElPick*, double length, double, const double*)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !bar->m_hWnd)
        return;
    bar->UpdateData(TRUE);
    const CVector o = bar->coordType == COORD_INC ? LastPickedPoint() : CVector(0, 0, 0);
    const CVector d = p - o;
    ShowFieldValue(bar, FX, d.x, 3);
    ShowFieldValue(bar, FY, d.y, 3);
    ShowFieldValue(bar, FZ, d.z, 3);
    ShowFieldValue(bar, FL, length != COORD_NOT_GIVEN ? length : d.LengthXY(), 3);
    FinishShow(bar);
}
