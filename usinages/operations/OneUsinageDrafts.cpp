// The drafted second contour: each geometry element offset by its draft over the wall height,
// the corners of the offset elements joined again, and the walls rebuilt.
#include <cmath>
#include <vector>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/Fillet.h"
#include "geometry/Geometrie.h"
#include "geometry/Intersect.h"
#include "geometry/Segment_type.h"
#include "operations/OneUsinage.h"

namespace {

constexpr UINT IDS_CALCUL_IMPOSSIBLE = 25;
constexpr BYTE DRAFT_FOLLOWS_PREVIOUS = 1;  // the offset runs from the previous angle to its own
// Tested as a bit in two places. On the previous element it makes a following arc end on its own
// angle; on the arc itself it rules out the fillet corner.
constexpr BYTE DRAFT_ARC_RULE = 4;
// Compared as a whole value: an element of this type counts as drafted even at angle 0. Since 127
// has the bits 1 and 4 set, both bit tests also match it.
constexpr BYTE DRAFT_MARKED = 127;

CString CalculImpossibleText()
{
    CString text;
    if (!AfxLoadString(IDS_CALCUL_IMPOSSIBLE, text)) {
        static const StringTableRow row = {IDS_CALCUL_IMPOSSIBLE, "Erreur: Calcul impossible !"};
        RegisterStringTable(&row, 1);
        text = row.text;
    }
    return text;
}

std::vector<CGeometrie*> Elements(CGrElemTree* tree)
{
    // An element that is not a CGeometrie leaves a null entry instead of being skipped, so index i
    // still names the i-th element of the tree. A null tree gives an empty vector.
    std::vector<CGeometrie*> v;
    if (tree)
        for (POSITION pos = tree->GetHeadPosition(); pos;)
            v.push_back(dynamic_cast<CGeometrie*>(tree->GetNext(pos)));
    return v;
}

bool IsSegment(CGeometrie* g)
{
    return g && g->GetType() == 2;
}

CArc_type* AsArc(CGeometrie* g)
{
    return g && g->GetType() == 3 ? static_cast<CArc_type*>(g) : nullptr;
}

// The junction from a into b is tangent: no turn, turn value 0.
bool Tangent(CGeometrie* a, CGeometrie* b)
{
    // Starting at 1.0 means that a call which leaves the value unwritten is not taken for a
    // tangent junction. Neither pointer is tested here, so callers must rule out null first.
    double value = 1.0;
    return a->GetTurnDirection(*b, &value) == 0 && IsEqual(value, 0.0);
}

CVector Middle(CGeometrie* g)
{
    CVector m;
    g->GetPointAt(0.5, &m);
    return m;
}

void SetStartAt(CGeometrie* g, const CVector& p, double h)
{
    // The height of p is ignored; h replaces it, so a point taken from another level can be passed
    // as it is.
    g->SetStartPoint(p.x, p.y, h);
}

void SetEndAt(CGeometrie* g, const CVector& p, double h)
{
    g->SetEndPoint(p.x, p.y, h);
}

// Segment-arc-segment corner: the top arc becomes the bottom arc's fillet between the top
// segments. True when the fillet was made.
bool FilletCorner(CGeometrie* prevTop, CArc_type* topArc, CGeometrie* nextTop, CArc_type* bottomArc, double h)
{
    CVector* points = nullptr;
    const int n = Elem_Intersect(*prevTop, *nextTop, &points);
    if (n < 1)
        return false;
    // When the top segments give several points, the one nearest in XY to the present end of the
    // previous segment becomes the corner.
    const CVector prevEnd = Elem_EndPoint(*prevTop);
    CVector P = points[0];
    for (int i = 1; i < n; ++i)
        if (points[i].DistXY(prevEnd) < P.DistXY(prevEnd))
            P = points[i];
    P.z = h;
    // The original ends are kept because both segments are reshaped for the fillet call and have
    // to be put back afterwards, whether it succeeds or not.
    const CVector prevStart = Elem_StartPoint(*prevTop);
    const CVector nextStart = Elem_StartPoint(*nextTop);
    const CVector nextEnd = Elem_EndPoint(*nextTop);
    const double r = std::fabs(bottomArc->GetRadius());
    const CVector back = Elem_StartDirection(*prevTop);
    const CVector ahead = Elem_EndDirection(*nextTop);
    // Both segments are temporarily made to meet at P, their other ends lying 2r along the
    // directions read above. With r = 5, that is P plus 10 times the direction. Their middles then
    // serve as the pick points of the fillet.
    SetStartAt(prevTop, P + back * (2.0 * r), h);
    SetEndAt(prevTop, P, h);
    SetStartAt(nextTop, P, h);
    SetEndAt(nextTop, P + ahead * (2.0 * r), h);
    if (Elem_Fillet(*topArc, *prevTop, *nextTop, r, 0.0, Middle(prevTop), Middle(nextTop), 0)) {
        topArc->SetFilletMark(1);
        // The radius sign has to agree with that of the bottom arc; if it differs, the arc is
        // turned into its complement before its ends are used to trim the segments.
        if (Sign(topArc->GetRadius()) != Sign(bottomArc->GetRadius()))
            topArc->MakeComplementary();
        SetStartAt(prevTop, prevStart, h);
        SetEndAt(prevTop, Elem_StartPoint(*topArc), h);
        SetStartAt(nextTop, Elem_EndPoint(*topArc), h);
        SetEndAt(nextTop, nextEnd, h);
        return true;
    }
    // Without a fillet the four ends return to their former XY, so JoinCorner can still treat this
    // corner from the untouched offsets.
    SetStartAt(prevTop, prevStart, h);
    SetEndAt(prevTop, prevEnd, h);
    SetStartAt(nextTop, nextStart, h);
    SetEndAt(nextTop, nextEnd, h);
    return false;
}

// The general corner rule; false when the two elements do not meet.
bool JoinCorner(CGeometrie* prevTop, CGeometrie* top, const CVector& bottomCorner, double h)
{
    if (Elem_EndPoint(*prevTop).Dist(Elem_StartPoint(*top)) < GEOM_TOL)
        return true;
    CVector* points = nullptr;
    const int n = Elem_Intersect(*prevTop, *top, &points);
    if (n < 1)
        return false;
    // The first intersection lying on both elements wins. If none does, the elements have to be
    // extended or cut back, and the point nearest in XY to the bottom corner is taken.
    int chosen = -1;
    for (int i = 0; i < n && chosen < 0; ++i)
        if (prevTop->IsPointOn(&points[i], 0, GEOM_TOL) && top->IsPointOn(&points[i], 0, GEOM_TOL))
            chosen = i;
    if (chosen < 0) {
        chosen = 0;
        for (int i = 1; i < n; ++i)
            if (points[i].DistXY(bottomCorner) < points[chosen].DistXY(bottomCorner))
                chosen = i;
    }
    const CVector p = points[chosen];
    SetEndAt(prevTop, p, h);
    SetStartAt(top, p, h);
    return true;
}

} // namespace

void COneUsinage::PrepareLists()
{
    if (!geometry || geometry->IsEmpty())
        return;
    CGraphicElem* head = geometry->GetHead();
    CGraphicElem* tail = geometry->GetTail();
    if (!head->IsContourElement() || !tail->IsContourElement())
        return;
    CGeometrie* first = dynamic_cast<CGeometrie*>(head);
    CGeometrie* last = dynamic_cast<CGeometrie*>(tail);
    // Only a closed contour goes on: its start and end must agree within GEOM_TOL, heights
    // included. Otherwise the method leaves before it has changed any list.
    if (!first || !last || Elem_StartPoint(*first).Dist(Elem_EndPoint(*last)) > GEOM_TOL)
        return;

    // The machined lists are the geometry and the second contour themselves.
    if (machinedSecondContour && machinedSecondContour != secondContour && machinedSecondContour != geometry) {
        // Freed only when it is a tree of its own. When it is one of the two shared trees,
        // deleting it would destroy elements still in use.
        DeleteElems(machinedSecondContour);
        delete machinedSecondContour;
    }
    machinedSecondContour = secondContour;
    if (machinedGeometry && machinedGeometry != geometry && machinedGeometry != secondContour) {
        DeleteElems(machinedGeometry);
        delete machinedGeometry;
    }
    machinedGeometry = geometry;
    if (!draftAngles || draftAngles->GetCount() == 0 || !draftTypes || !draftOverlaps || !secondContour)
        return;

    const int n = geometry->GetCount();
    // The loops below read the draft data at each index up to n - 1, so the arrays are lengthened
    // to the element count first.
    if (draftAngles->GetCount() < n)
        draftAngles->SetSize(n);
    if (draftTypes->GetSize() < n)
        draftTypes->SetSize(n, 10);
    if (draftOverlaps->GetSize() < n)
        draftOverlaps->SetSize(n, 10);
    // Decides only whether the draft data survives to the end of the method; the offsets are
    // computed in both cases.
    bool drafted = false;
    for (int i = 0; i < n && !drafted; ++i)
        drafted = !IsEqual(draftAngles->ElementAt(i), 0.0) || draftTypes->GetAt(i) == DRAFT_MARKED;

    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    // The upper level for either sign of D: Z = 0 with D = -10 gives 10, and Z = 0 with D = 10
    // gives 0. An element 10 below h at an angle of pi/4 is offset by 10.
    const double h = std::fmax(Z, Z - D);
    auto offset = [&](double angle, double z) { return (h - z) * std::tan(angle); };

    DeleteElems(secondContour);
    const std::vector<CGeometrie*> bottom = Elements(geometry);
    for (int i = 0; i < n; ++i) {
        CGeometrie* g = bottom[i];
        if (!g || !g->IsContourElement())
            return;
        const int p = (i + n - 1) % n;
        const double own = draftAngles->ElementAt(i);
        const double before = draftAngles->ElementAt(p);
        const double zs = Elem_StartPoint(*g).z, ze = Elem_EndPoint(*g).z;
        double ds = offset(own, zs), de = offset(own, ze);
        // A following element starts with the offset of the previous angle and, unless it is an
        // arc that keeps it, ends with its own. With 0 before, 0.1 rad of its own and a height of
        // 10, a segment's offset runs from 0 to about 1.003.
        if ((draftTypes->GetAt(i) & DRAFT_FOLLOWS_PREVIOUS) && !IsEqual(before, own)) {
            ds = offset(before, zs);
            const bool arcKeepsPrevious = g->GetType() == 3 && !(draftTypes->GetAt(p) & DRAFT_ARC_RULE);
            de = arcKeepsPrevious ? offset(before, ze) : offset(own, ze);
        }
        if (CGeometrie* copy = g->OffsetCopyTapered(h, ds, de))
            secondContour->AddTail(copy);
    }

    // Corners, walked from the last element round to it again.
    bool failed = false;
    const std::vector<CGeometrie*> top = Elements(secondContour);
    const int m = static_cast<int>(top.size());
    // Bottom and top are paired by index, so corners are joined only when each bottom element has
    // produced a copy.
    if (m == n) {
        for (int i = 0; i < n; ++i) {
            const int p = (i + n - 1) % n, q = (i + 1) % n;
            CGeometrie* prevTop = top[p];
            CGeometrie* cur = top[i];
            CArc_type* bottomArc = AsArc(bottom[i]);
            CArc_type* topArc = AsArc(cur);
            // The type tests stand first because they reject null elements; the sweep and tangency
            // tests after them dereference the pointers.
            const bool sasRule = !(draftTypes->GetAt(i) & DRAFT_ARC_RULE) && IsSegment(bottom[p]) && bottomArc
                && IsSegment(bottom[q]) && topArc && IsSegment(prevTop) && IsSegment(top[q])
                && bottomArc->GetSweepAngle() < GEOM_PI && Tangent(bottom[p], bottom[i])
                && Tangent(bottom[i], bottom[q]);
            if (sasRule) {
                CVector* points = nullptr;
                if (Elem_Intersect(*bottom[p], *bottom[q], &points) > 0
                    && FilletCorner(prevTop, topArc, top[q], bottomArc, h)) {
                    // The corner between the arc and the next segment is made; its draft type
                    // index moves on with the element index.
                    ++i;
                    // Together with the loop's own step this skips one corner: an arc at index 1
                    // is followed by index 3.
                    continue;
                }
            }
            if (!JoinCorner(prevTop, cur, Elem_EndPoint(*bottom[p]), h))
                failed = true;
        }
        secondContour->ReindexAll();
    }

    // One wall per element, from its bottom end to its top end, is enough: on a closed contour
    // each start is the end of the element before it.
    if (walls) {
        DeleteElems(walls);
        const std::vector<CGeometrie*> topNow = Elements(machinedSecondContour);
        for (size_t i = 0; i < bottom.size() && i < topNow.size(); ++i)
            if (bottom[i] && topNow[i])
                walls->AddTail(new CSegment_type(Elem_EndPoint(*bottom[i]), Elem_EndPoint(*topNow[i])));
    }
    if (!drafted) {
        draftAngles->Clear();
        draftTypes->RemoveAll();
        draftOverlaps->RemoveAll();
    }
    DeleteGlList();
    // Shown last because a message box pumps window messages, and a repaint during it should find
    // the lists, walls and draft data already finished.
    if (failed)
        AfxMessageBox(CalculImpossibleText().GetString(), MB_OK);
}
