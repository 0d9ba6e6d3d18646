/*
 * Answers direction questions about a chain by reducing it to its geometric elements and comparing
 * directions turned a quarter turn right. ContourSide supplies the reference vector for both side
 * tests, and the sign of its dot product with the other turned vector is the answer.
 * Section_Point_Side can move along the section when the product is too small to trust, while
 * Chain_Swept_Side_Reversed makes a single comparison at the first element.
 */
#include "contours/SectionQueries.h"

#include <cmath>
#include <vector>

#include "contours/Profile.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"

namespace {

std::vector<CGeometrie*> GeometricElements(const CGraphicElemList& list)
{
    // The pointers are borrowed from the list. Entries of other kinds are dropped, so an index
    // into this vector is not a position in the list.
    std::vector<CGeometrie*> v;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (CGeometrie* g = dynamic_cast<CGeometrie*>(list.GetNext(pos)))
            v.push_back(g);
    return v;
}

// The direction leaving the element at that end; for mode 1 an arc by its chord.
CVector EndDirection(CGeometrie& g, bool atEnd, bool chord)
{
    if (chord && g.GetType() == 3) {
        // Both chords point away from the element: from (0, 0) to (3, 4) the end gives (0.6, 0.8)
        // and the start (-0.6, -0.8).
        CVector d = atEnd ? Elem_EndPoint(g) - Elem_StartPoint(g) : Elem_StartPoint(g) - Elem_EndPoint(g);
        d.Normalize();
        return d;
    }
    return atEnd ? Elem_EndDirection(g) : Elem_StartDirection(g);
}

// -90 degrees about Z.
CVector TurnRight(const CVector& v)
{
    return CVector(v.y, -v.x, v.z);
}

// The contour's start direction turned by -90 degrees about Z, in the frame built from that
// direction and Z.
CVector ContourSide(CGeometrie& first)
{
    const CVector s = Elem_StartDirection(first);
    CMatrix44 frame;
    CMatrix44::SetFromAxes(s, CVector(0, 0, 1), frame);
    CVector side = TurnRight(s);
    side.TransformDir(frame);
    return side;
}

} // namespace

CVector Chain_End_Direction(const CGraphicElemList& chain, int atEnd, int mode)
{
    const std::vector<CGeometrie*> elems = GeometricElements(chain);
    if (elems.empty())
        return CVector(0, 0, 0);
    const int n = static_cast<int>(elems.size());
    CVector d(0, 0, 0);
    for (int k = 0; k < n; ++k) {
        // The walk goes inwards from the chosen end, and d keeps the last direction when no
        // element stops it.
        CGeometrie* g = elems[atEnd ? n - 1 - k : k];
        d = EndDirection(*g, atEnd != 0, mode == 1);
        if (mode != 1 || std::fabs(d.y) >= 0.00005)
            break;
    }
    return d;
}

bool Section_Point_Side(CProfile* section, const CGraphicElemList* contour, const CVector& point, int* flag)
{
    if (flag)
        *flag = 0;
    if (!section)
        return false;
    if (!contour || contour->IsEmpty() || section->IsEmpty())
        return true;
    // The contour's head itself must be geometric, whereas the section skips entries that are not.
    CGeometrie* first = dynamic_cast<CGeometrie*>(contour->GetHead());
    const std::vector<CGeometrie*> elems = GeometricElements(*section);
    if (!first || elems.empty())
        return true;
    const CVector side = ContourSide(*first);

    // The section element holding the point and the parameter there.
    const int n = static_cast<int>(elems.size());
    int index = 0;
    double t = 0.0;
    // The first match wins, so a point on a joint belongs to the earlier element. A point on no
    // element leaves index 0 and t 0.
    for (int i = 0; i < n; ++i)
        if (elems[i]->IsPointOn(&point, 0, GEOM_TOL) != 0) {
            index = i;
            t = elems[i]->GetParameter(&point);
            break;
        }
    CVector p = point;
    int step = 1;
    // Bounded walk: every element once in each direction, ten steps each.
    for (int tries = 0; tries < 20 * n + 2; ++tries) {
        CVector tangent;
        elems[index]->GetTangentAt(&p, &tangent);
        const double dot = side.Dot(TurnRight(tangent));
        if (std::fabs(dot) >= 5e-7)
            return dot < 0.0;
        t += 0.1 * step;
        if (t > 1.0) {
            if (index + 1 < n) {
                ++index;
                // The joint is not tested twice: from 0.95 the step gives 1.05, which becomes 0.1
                // on the next element.
                t = 0.1;
            } else {
                step = -1;
                t = 0.9;
            }
        } else if (t < 0.0) {
            if (index > 0) {
                --index;
                t = 0.9;
            } else {
                // Running back past the start of the first element ends the walk, and the answer
                // is then false.
                break;
            }
        }
        elems[index]->GetPointAt(t, &p);
    }
    return false;
}

bool Chain_Swept_Side_Reversed(const CGraphicElemList* contour, const CGraphicElemList* swept)
{
    if (!swept)
        return false;
    if (!contour || contour->IsEmpty() || swept->IsEmpty())
        return true;
    CGeometrie* first = dynamic_cast<CGeometrie*>(contour->GetHead());
    const std::vector<CGeometrie*> elems = GeometricElements(*swept);
    if (!first || elems.empty())
        return true;
    // There is no walk here, so perpendicular directions give 0 and therefore false.
    return ContourSide(*first).Dot(TurnRight(Elem_StartDirection(*elems.front()))) < 0.0;
}
