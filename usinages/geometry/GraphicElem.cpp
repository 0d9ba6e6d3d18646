/*
 * Gives every graphic element its default behaviour and the shared box and turn logic. The
 * optional operations here do nothing or answer 0 or null, so a class overrides just what it
 * supports. The box is a lazy cache in the element's own coordinates: queries test m_BoxValid and
 * call the virtual ComputeBox when it is 0, so a change of geometry has to clear that flag before
 * the next query. GetBoundingBox derives the world box from the cache each time and stores
 * nothing. The turn methods share one pair of helpers and differ in the angle they report.
 */
#include "geometry/GraphicElem.h"

#include <cfloat>
#include <cmath>

#include "geometry/ActiveDocument.h"
#include "geometry/GeomBuild.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Predicates.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"

IMPLEMENT_DYNAMIC(CGraphicElem, CObject)

// The element classes are created by class name when documents are read. Naming their
// run-time classes here keeps their object files (and so their registration) in every
// program that uses elements, also when linked from a static library.
const CRuntimeClass* const g_ElementClasses[] = {
    RUNTIME_CLASS(CPoint_type),
    RUNTIME_CLASS(CSegment_type),
    RUNTIME_CLASS(CReferentiel),
};

// Starting with an invalid box makes the first box query compute it, so the corners need no values
// here.
CGraphicElem::CGraphicElem()
    : m_BoxValid(0), m_Marker(ELEM_MARKER_NONE), m_Mark(0), m_Id(0)
{
}

CGraphicElem::~CGraphicElem() = default;

BYTE CGraphicElem::Draw(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType)
{
    // The result says the mode was known, not that something was drawn: a class without an
    // override still gives 1. DISPLAY_NONE also reaches an override, DrawAlt.
    switch (GetDisplayMode()) {
    case DISPLAY_GDI:
        DrawGDI(doc, dc, view, drawType);
        break;
    case DISPLAY_OPENGL:
        DrawGL(view, drawType);
        break;
    case DISPLAY_NONE:
        DrawAlt(view, drawType);
        break;
    default:
        return 0;
    }
    return 1;
}

void CGraphicElem::DrawGDI(CDocDrawState*, CDC*, const CMatrix44*, int) {}

void CGraphicElem::DrawGL(const CMatrix44*, int) {}

void CGraphicElem::DrawAlt(const CMatrix44*, int) {}

int CGraphicElem::HitTest(int, const CVector*, const CMatrix44*, CVector*)
{
    return 0;
}

int CGraphicElem::IsContourElement()
{
    return 0;
}

CGeometrie* CGraphicElem::AsGeometrie()
{
    return nullptr;
}

void CGraphicElem::AddTransformedCopy(CGrElemTree*, const CMatrix44*) {}

void CGraphicElem::WriteDXF(CPenAndLStyles*, FILE*) {}

void CGraphicElem::ChangeReferential(CReferentiel*) {}

// The box corners travel with their valid flag, so the geometry has to be copied as well;
// otherwise this element would answer box queries with the other's box. The id is duplicated too.
void CGraphicElem::CopyBase(const CGraphicElem& other)
{
    m_Mark = other.m_Mark;
    m_Id = other.m_Id;
    m_BoxValid = other.m_BoxValid;
    m_Marker = other.m_Marker;
    m_BoxMin = other.m_BoxMin;
    m_BoxMax = other.m_BoxMax;
    m_Attributes.CopyFrom(other.m_Attributes);
}

void CGraphicElem::ComputeBox()
{
    m_BoxMin.Set(0, 0, 0);
    m_BoxMax.Set(0, 0, 0);
    // Without the flag, every later box query would compute again; overrides have to set it as
    // well.
    m_BoxValid = 1;
}

// The corners are left inverted, min above max, so that the first ExtendBox sets both.
void CGraphicElem::ResetBox()
{
    if (IsSketcherGeomBuild()) {
        m_BoxMin.Set(GEOM_SKETCH_LIMIT, GEOM_SKETCH_LIMIT, GEOM_SKETCH_LIMIT);
        m_BoxMax.Set(-GEOM_SKETCH_LIMIT, -GEOM_SKETCH_LIMIT, -GEOM_SKETCH_LIMIT);
        return;
    }
    Box_Reset(m_BoxMin, m_BoxMax);
}

void CGraphicElem::ExtendBox(double x, double y, double z)
{
    Box_Extend(m_BoxMin, m_BoxMax, CVector(x, y, z));
}

void CGraphicElem::GetLocalBox(CVector* min, CVector* max)
{
    if (!m_BoxValid)
        ComputeBox();
    *min = m_BoxMin;
    *max = m_BoxMax;
}

void CGraphicElem::GetBoundingBox(CVector* min, CVector* max, const CMatrix44* m)
{
    if (!m_BoxValid)
        ComputeBox();
    CVector a = m_BoxMin, b = m_BoxMax;
    // The sketcher has no frames: its boxes are the stored corners.
    CReferentiel* ref = IsSketcherGeomBuild() ? nullptr : m_Attributes.GetReferential();
    if (IsSketcherGeomBuild())
        m = nullptr;
    if (ref || m) {
        CMatrix44 t;
        // With row vectors the left factor acts first: own frame to world, then m.
        if (ref)
            t = m ? ref->GetLocalToWorld() * (*m) : ref->GetLocalToWorld();
        else
            t = *m;
        a.Transform(t);
        b.Transform(t);
    }
    // A transform can swap the corners, so they are sorted again per axis. A half turn about Z
    // takes (0,0,0) and (2,1,0) to (0,0,0) and (-2,-1,0); min becomes (-2,-1,0).
    min->Set(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z));
    max->Set(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z));
}

BYTE CGraphicElem::TestBoxWith(const CGraphicElem& other)
{
    if (!m_BoxValid)
        ComputeBox();
    // Filling the other's box cache does not change its geometry.
    CGraphicElem& o = const_cast<CGraphicElem&>(other);
    if (!o.m_BoxValid)
        o.ComputeBox();
    return static_cast<BYTE>(BoxesOverlap(m_BoxMin, m_BoxMax, o.m_BoxMin, o.m_BoxMax));
}

double CGraphicElem::GetBoxGap(const CVector& min, const CVector& max)
{
    if (TestBox(min, max) != BOX_DISJOINT)
        return 0.0;
    if (!m_BoxValid)
        ComputeBox();
    const CVector& a0 = m_BoxMin;
    const CVector& a1 = m_BoxMax;
    // The diagonal cases must precede the single-axis ones, whose tests hold there too. With this
    // box ending at (1,1) and the other starting at (4,5), the gap is hypot(3,4) = 5; the X test
    // alone would give 3. The sign of a difference does not matter to hypot.
    if (a1.x < min.x && a1.y < min.y)
        return std::hypot(min.x - a1.x, min.y - a1.y);
    if (a1.x < min.x && a0.y > max.y)
        return std::hypot(min.x - a1.x, max.y - a0.y);
    if (a0.x > max.x && a1.y < min.y)
        return std::hypot(max.x - a0.x, min.y - a1.y);
    if (a0.x > max.x && a0.y > max.y)
        return std::hypot(max.x - a0.x, max.y - a0.y);
    if (a1.x < min.x)
        return min.x - a1.x;
    if (a0.x > max.x)
        return a0.x - max.x;
    if (a1.y < min.y)
        return min.y - a1.y;
    // Boxes apart only in Z (or within the box slack in X and Y) have no XY gap.
    if (a0.y > max.y)
        return a0.y - max.y;
    return 0.0;
}

namespace {

// Directions A (leaving this element at its end) and B (travel at the next one's start).
bool TurnDirections(CGraphicElem* self, const CGraphicElem& next, CVector& a, CVector& b)
{
    CGeometrie* g1 = AsGeom(self);
    CGeometrie* g2 = AsGeom(const_cast<CGraphicElem*>(&next));
    if (!g1 || !g2)
        return false;
    g1->GetEndDirection(a.x, a.y, a.z);
    g2->GetStartDirection(b.x, b.y, b.z);
    // The start direction points back out of the next element, so it is reversed to give the
    // direction of travel.
    b = b * -1.0;
    return true;
}

signed char TurnCode(const CVector& a, const CVector& b)
{
    // Z part of the cross product, so only the XY view counts. Going along (1,0) then (0,1) gives
    // 1, a left turn. A full reversal gives 0, like straight on.
    double c = a.x * b.y - a.y * b.x;
    if (std::fabs(c) < 0.00005)
        return 0;
    return c > 0 ? 1 : -1;
}

}  // namespace

signed char CGraphicElem::GetTurnDirection(const CGraphicElem& next, double* angle)
{
    CVector a, b;
    // When either element is not a shape the result is 0 and the caller's angle stays unwritten.
    if (!TurnDirections(this, next, a, b))
        return 0;
    if (angle)
        *angle = a.AngleTo(b);
    return TurnCode(a, b);
}

signed char CGraphicElem::GetCornerTurn(const CGraphicElem& next, double* angle)
{
    CVector a, b;
    if (!TurnDirections(this, next, a, b))
        return 0;
    // Reversing A alone measures the angle between the two sides at the corner: a deflection of 30
    // degrees encloses 150. The turn code still uses the unreversed A, so both methods return the
    // same sign.
    if (angle)
        *angle = (a * -1.0).AngleTo(b);
    return TurnCode(a, b);
}

void Box_Reset(CVector& min, CVector& max)
{
    min.Set(DBL_MAX, DBL_MAX, DBL_MAX);
    max.Set(-DBL_MAX, -DBL_MAX, -DBL_MAX);
}

void Box_Extend(CVector& min, CVector& max, const CVector& p)
{
    // Both sides are tested independently, since the first point after Box_Reset has to become min
    // and max at once. A NaN coordinate fails both comparisons and leaves its axis unchanged.
    if (p.x < min.x)
        min.x = p.x;
    if (p.x > max.x)
        max.x = p.x;
    if (p.y < min.y)
        min.y = p.y;
    if (p.y > max.y)
        max.y = p.y;
    if (p.z < min.z)
        min.z = p.z;
    if (p.z > max.z)
        max.z = p.z;
}
