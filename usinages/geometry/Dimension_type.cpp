/*
 * Measures lengths, angles and radii on its own flattened copies of one or two elements, and shows
 * the result as lines, arcs, arrow heads and a text. Compute is the hub: it chooses a layout from
 * the element types, the layout fills m_Drawn, m_Value and the text placement, and FormatText then
 * builds the text to display. These results are derived, so loading and transforming end with a
 * new Compute. The constructors only store the references and points; nothing is drawn until
 * Compute has run. Picking, hit tests and the box look at m_Drawn alone, while DrawGDI adds the
 * text.
 */
#include "geometry/Dimension_type.h"

#include <cstdio>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "base/CArchive.h"
#include "geometry/ActiveDocument.h"
#include "geometry/DocDrawState.h"
#include "expressions/RecordReaders.h"
#include "geometry/AnnotationSettings.h"
#include "geometry/FrameUtils.h"
#include "geometry/LayerColors.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/ElemDraw.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/ElemRecords.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Predicates.h"
#include "geometry/RealTextFormat.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Text_type.h"
#include "gl/wgl.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

IMPLEMENT_SERIAL(CDimension_type, CGraphicElem, 1)

namespace {

CObject* NewDimension()
{
    return new CDimension_type();
}

// The list reader creates dimensions from their opening line.
const bool g_dimensionKindRegistered = [] {
    // Runs during static initialisation, so the reader knows the opening line before any document
    // is loaded by the running program; the flag exists only to trigger the call.
    RegisterElemRecordKind({"<DIMENSION>", false, &NewDimension});
    return true;
}();

bool BeginsWith(const char* s, const char* prefix)
{
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

BYTE TypeOf(CGraphicElem* e)
{
    // Null gives type 0, which lets IsArc and IsSegment be called on a missing reference.
    return e ? e->GetType() : 0;
}

bool IsArc(CGraphicElem* e)
{
    return TypeOf(e) == 3;
}

bool IsSegment(CGraphicElem* e)
{
    return TypeOf(e) == 2;
}

CVector StartOf(CGeometrie* g)
{
    CVector p;
    g->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector EndOf(CGeometrie* g)
{
    CVector p;
    g->GetEndPoint(p.x, p.y, p.z);
    return p;
}

CVector CentreOf(CArc_type* a)
{
    CVector c;
    a->GetCenter(c.x, c.y, c.z);
    return c;
}

CVector FootOnLine(CGeometrie* seg, const CVector& p)
{
    // Starting from p means that p itself is returned if the projection writes nothing.
    CVector out = p;
    ProjectPointOnLine(StartOf(seg), EndOf(seg), p, &out);
    return out;
}

double WrapHalfTurn(double a)
{
    // Steps of half a turn keep the text on the same line but readable from left to right: 135
    // degrees becomes -45.
    return AngleInRange(-GEOM_PI_2, a, GEOM_PI_2, GEOM_PI);
}

// Unit direction of v, or (1, 0, 0) when it has no length.
CVector Unit(CVector v)
{
    if (v.Length() < 1e-12)
        return CVector(1.0, 0.0, 0.0);
    v.Normalize();
    return v;
}

// Rounded to n decimals, halves away from zero.
double RoundHalfAway(double v, int n)
{
    if (n < 0)
        n = 0;
    const double f = std::pow(10.0, n);
    const double r = std::round(v * f) / f;
    // Scaling a huge value can overflow, as with 1e300 at 10 decimals; the value is then returned
    // unrounded instead of as infinity.
    return std::isfinite(r) ? r : v;
}

// The arc from s to e about c the short way round (the quarter-turn point when that is the
// way), in the XY plane of c.
CArc_type* ShortArc(const CVector& c, const CVector& s, const CVector& e, double* degrees)
{
    // The sweep is first brought above 0 and up to a full turn, then values beyond half a turn are
    // taken the other way. From 10 to 350 degrees it is 340, then -20, with the middle point at 0
    // degrees. The radius comes from s alone; e only gives a direction.
    const double a1 = std::atan2(s.y - c.y, s.x - c.x);
    double sweep = std::atan2(e.y - c.y, e.x - c.x) - a1;
    while (sweep <= 0)
        sweep += GEOM_2PI;
    while (sweep > GEOM_2PI)
        sweep -= GEOM_2PI;
    if (sweep > GEOM_PI)
        sweep -= GEOM_2PI;  // the opposite direction
    const double r = s.DistXY(c);
    const double am = a1 + sweep / 2;
    const CVector m(c.x + r * std::cos(am), c.y + r * std::sin(am), c.z);
    *degrees = std::fabs(sweep) * 180.0 / GEOM_PI;
    // Points too close for the three-point form (a small dimension arc) take the centre.
    if (CArc_type* arc = Arc_From_3Points(s, m, e))
        return arc;
    // The sign of the sweep gives the direction of travel, which the three-point form would have
    // taken from the middle point.
    return new CArc_type(s, e, sweep >= 0.0 ? 1 : -1, c);
}

} // namespace

namespace {

RealTextFormat g_realTextFormat = nullptr;

} // namespace

void SetRealTextFormat(RealTextFormat format)
{
    g_realTextFormat = format;
}

CString Format_Real_Text(double value, int decimals, char decimalChar)
{
    if (g_realTextFormat)
        return g_realTextFormat(value, decimals, decimalChar);
    // The largest double has 309 digits before the decimal point, so they fit with room for
    // decimals; snprintf cuts a longer text short instead of writing past the buffer.
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals, value);
    for (char* c = text; *c; ++c)
        if (*c == '.')
            *c = decimalChar;
    return CString(text);
}

CDimension_type::CDimension_type()
    : m_Template("@DIM"),
      m_Kind(0),
      m_Decimals(3),
      m_TolKind(0),
      m_TolUpper(0.0),
      m_TolLower(0.0),
      m_AngleUnit(0),
      m_Prefix(0),
      m_Quadrant(0),
      m_Ext1Shown(1),
      m_Ext2Shown(1),
      m_Arrow1(0),
      m_Arrow2(0),
      m_Ref1(nullptr),
      m_Ref2(nullptr),
      m_TextPos(0.0, 0.0, 0.0),
      m_P1(0.0, 0.0, 0.0),
      m_P2(0.0, 0.0, 0.0),
      m_TextAnchor(0.0, 0.0, 0.0),
      m_Value(0.0),
      m_TextJust(1),
      m_TextAngle(0.0),
      m_RefCount(0)
{
}

// The points are set before Flatten because Flatten rewrites their z to the level of the copied
// element. An arc starts as a radius with prefix 1, anything else as a linear dimension.
CDimension_type::CDimension_type(CGraphicElem* elem, const CVector& picked, const CVector& textPos)
    : CDimension_type()
{
    m_RefCount = 1;
    m_Decimals = 2;
    m_P1 = picked;
    m_P2.Set(0.0, 0.0, 0.0);
    m_TextPos = textPos;
    Flatten(elem, nullptr);
    if (IsArc(elem)) {
        m_Kind = DIM_RADIUS;
        m_Prefix = 1;
    } else {
        m_Kind = DIM_LINEAR;
    }
}

CDimension_type::CDimension_type(CGraphicElem* first, CGraphicElem* second, const CVector& p1,
                                 const CVector& p2, const CVector& textPos)
    : CDimension_type()
{
    m_RefCount = 2;
    m_Decimals = 2;
    m_P1 = p1;
    m_P2 = p2;
    m_TextPos = textPos;
    Flatten(first, second);
    // Compute handles mixed pairs with the lower type first, and a missing reference stands for a
    // free point, the lowest type there. An arc (3) picked before a segment (2) is therefore
    // swapped, and each point must move with its element.
    if ((m_Ref1 && !m_Ref2) || (m_Ref1 && m_Ref2 && m_Ref2->GetType() < m_Ref1->GetType())) {
        std::swap(m_Ref1, m_Ref2);
        std::swap(m_P1, m_P2);
    }
}

CDimension_type::~CDimension_type()
{
    delete m_Ref1;
    delete m_Ref2;
    m_Drawn.DeleteAll();
}

void CDimension_type::Flatten(CGraphicElem* first, CGraphicElem* second)
{
    // Works on a copy, so the caller's element stays untouched. An element that is not a
    // CGeometrie is cloned as it is and its point keeps its z; if no flat copy can be made the
    // reference is null and the pick counts as a free point.
    auto flat = [](CGraphicElem* e, CVector& point, double* z) -> CGraphicElem* {
        CGeometrie* g = dynamic_cast<CGeometrie*>(e);
        if (!g)
            return e ? e->Clone() : nullptr;
        const CVector s = StartOf(g), en = EndOf(g);
        *z = std::min(s.z, en.z);
        CGeometrie* copy = g->DuplicateFlat();
        if (!copy)
            return nullptr;
        copy->SetZ(*z);
        point.z = *z;
        return copy;
    };
    double z1 = 0, z2 = 0;
    m_Ref1 = flat(first, m_P1, &z1);
    m_Ref2 = flat(second, m_P2, &z2);
    CGeometrie* g1 = dynamic_cast<CGeometrie*>(m_Ref1);
    CGeometrie* g2 = dynamic_cast<CGeometrie*>(m_Ref2);
    if (g1 && g2) {
        // Both elements share the lower level, so that distances are measured in one plane: a
        // segment from z 10 to z 4 and an arc at z 7 both end up at z 4. With a single element the
        // other point takes its level instead.
        const double z = std::min(z1, z2);
        g1->SetZ(z);
        g2->SetZ(z);
        m_P1.z = m_P2.z = z;
    } else if (g1) {
        m_P2.z = z1;
    } else if (g2) {
        m_P1.z = z2;
    } else {
        m_P1.z = m_P2.z = std::min(m_P1.z, m_P2.z);
    }
}

void CDimension_type::SetJustificationFromLine(CGeometrie* line, const CVector& t)
{
    // The centred value 1 stays when the text lies on the line. Otherwise the nearer end is pulled
    // out to the text and the text is placed beyond it. m_TextAngle must already be set, since the
    // side is judged along the reading direction.
    m_TextJust = 1;
    if (line->IsPointOnXY(&t, 0, GEOM_TOL) != 0)
        return;
    const double param = line->GetParameter(&t);
    CVector dir;
    // A negative parameter means the text lies before the start. The direction is read before the
    // end is moved, because moving the end of an arc changes its tangent there.
    const bool atStart = param < 0.0;
    if (atStart)
        line->GetStartDirection(dir.x, dir.y, dir.z);
    else
        line->GetEndDirection(dir.x, dir.y, dir.z);
    if (atStart)
        line->SetStartPoint(t.x, t.y, line->GetType() == 3 ? StartOf(line).z : t.z);
    else
        line->SetEndPoint(t.x, t.y, line->GetType() == 3 ? EndOf(line).z : t.z);
    // The text runs away from the line on the side of T.
    const CVector u(std::cos(m_TextAngle), std::sin(m_TextAngle), 0.0);
    // For a line from (0,0) to (10,0), text angle 0 and T at (-5,0), the start direction agrees
    // with the reading direction and gives 0, which DrawGDI draws as a text ending at T. Value 2
    // makes the text begin at T.
    m_TextJust = (dir.x * u.x + dir.y * u.y) >= 0.0 ? 0 : 2;
}

void CDimension_type::AddArrowsAndExtensions(CGeometrie* line, const CVector& p1, const CVector& p2)
{
    const CAnnotationSettings& set = GetAnnotationSettings();
    // Arrow code 0 gives a negative length, which turns the head the other way; code 2 is tested
    // by the callers below and draws none.
    auto arrowLength = [&set](signed char code) { return code == 0 ? -set.arrowLength : set.arrowLength; };
    CVector sd, ed;
    line->GetStartDirection(sd.x, sd.y, sd.z);
    line->GetEndDirection(ed.x, ed.y, ed.z);
    const CVector ls = StartOf(line), le = EndOf(line);
    if (m_Arrow1 != 2)
        AddArrowHeadStrokes(&m_Drawn, ls, sd, arrowLength(m_Arrow1));
    if (m_Arrow2 != 2)
        AddArrowHeadStrokes(&m_Drawn, le, ed, arrowLength(m_Arrow2));

    // Draws one extension line from the measured place to the matching end of the dimension line.
    // On a segment it starts at the end of the segment nearest to the dimension line, and nothing
    // is drawn when the dimension line's end already falls within the segment.
    auto extension = [&](BYTE shown, CGraphicElem* ref, const CVector& measured, const CVector& lineEnd) {
        if (!shown)
            return;
        CVector from = measured;
        if (IsSegment(ref)) {
            CGeometrie* seg = static_cast<CGeometrie*>(ref);
            const double t = seg->GetParameter(&lineEnd);
            if (t < 0.0)
                from = StartOf(seg);
            else if (t > 1.0)
                from = EndOf(seg);
            else
                return;
        }
        const double len = from.Dist(lineEnd);
        if (len <= GEOM_TOL)
            return;
        const CVector dir = (lineEnd - from) / len;
        // The line starts after the gap and passes the dimension line by the overshoot. With a
        // distance of 10, a gap of 1 and an overshoot of 2 it is 11 long and ends 12 from its
        // origin, 2 beyond.
        const double newLen = len - set.extensionGap + set.extensionOvershoot;
        if (newLen <= GEOM_TOL)
            return;
        const CVector a = from + dir * set.extensionGap;
        m_Drawn.AddTail(new CSegment_type(a, a + dir * newLen));
    };
    extension(m_Ext1Shown, m_Ref1, p1, ls);
    extension(m_Ext2Shown, m_Ref2, p2, le);
}

void CDimension_type::LayoutLinear(CVector p1, CVector p2, CVector t, bool chooseKind)
{
    // Everything is brought to the level of p1, so the lengths below are planar.
    p2.z = t.z = p1.z;
    const double minX = std::min(p1.x, p2.x), maxX = std::max(p1.x, p2.x);
    const double minY = std::min(p1.y, p2.y), maxY = std::max(p1.y, p2.y);
    if (chooseKind) {
        // The text position selects the direction. For points (0,0) and (10,5), a text at (20,2)
        // lies in the height band and gives a vertical dimension of 5, one at (4,9) a horizontal
        // one of 10, and one at (20,9) or inside the box an aligned one of about 11.18.
        const bool inside = t.x >= minX && t.x <= maxX && t.y >= minY && t.y <= maxY;
        if (inside)
            m_Kind = DIM_ALIGNED;
        else if (t.y > minY && t.y < maxY)
            m_Kind = DIM_VERTICAL;
        else if (t.x > minX && t.x < maxX)
            m_Kind = DIM_HORIZONTAL;
        else
            m_Kind = DIM_ALIGNED;
    } else if (m_Kind != DIM_VERTICAL && m_Kind != DIM_HORIZONTAL) {
        // A stored kind other than vertical or horizontal, the general linear one included, is
        // laid out as aligned.
        m_Kind = DIM_ALIGNED;
    }
    CVector a, b;
    if (m_Kind == DIM_VERTICAL) {
        a.Set(t.x, p1.y, p1.z);
        b.Set(t.x, p2.y, p1.z);
        m_Value = std::fabs(p1.y - p2.y);
    } else if (m_Kind == DIM_HORIZONTAL) {
        a.Set(p1.x, t.y, p1.z);
        b.Set(p2.x, t.y, p1.z);
        m_Value = std::fabs(p1.x - p2.x);
    } else {
        // The signed distance d from the measured line to the text shifts both ends, so the
        // dimension line passes through the text. For (0,0), (10,0) and a text at (4,3), right is
        // (0,-1), d is -3 and the line runs from (0,3) to (10,3).
        const CVector dir = Unit(p2 - p1);
        const CVector right(dir.y, -dir.x, 0.0);
        const double d = (t - p1).Dot(right);
        a = p1 + right * d;
        b = p2 + right * d;
        m_Value = p1.Dist(p2);
    }
    CSegment_type* line = new CSegment_type(a, b);

    // Offset direction and text angle from the line's direction.
    CVector sd;
    line->GetStartDirection(sd.x, sd.y, sd.z);
    // Kept when the line runs towards +X or, vertical, upwards.
    const signed char code = Elem_Direction_Code(line);
    if (code != 1 && code != -2)
        sd = sd * -1.0;
    // The angle has to be known before the justification is worked out. The offset is the
    // perpendicular of the reading direction and later moves the anchor 2 units off the text
    // point.
    m_TextAngle = WrapHalfTurn(std::atan2(sd.y, sd.x));
    const CVector offset(sd.y, -sd.x, 0.0);

    SetJustificationFromLine(line, t);
    // m_Drawn owns the line from here on; the pointer is still used for its ends, which the
    // justification may have moved.
    m_Drawn.AddTail(line);
    AddArrowsAndExtensions(line, p1, p2);
    m_TextAnchor = t + offset * 2.0;
}

void CDimension_type::LayoutAngular(CGeometrie* s1, CGeometrie* s2, const CVector& p1, const CVector& p2,
                                    const CVector& t, bool chooseKind)
{
    CVector c;
    // The sides are extended to their crossing point. Without one nothing is laid out and the
    // previous value remains.
    if (IntersectLines2D(StartOf(s1), EndOf(s1), StartOf(s2), EndOf(s2), &c) == 0)
        return;
    c.z = p1.z;
    const double r = c.DistXY(t);
    // Builds the arc of one of the four sectors formed by the two lines: 0 lies between the
    // directions to both measured points, 1 reverses the first, 2 the second and 3 both. The
    // radius is the distance of the text from the crossing point, so the arc goes through the
    // text.
    auto arcFor = [&](int q, double* deg) -> CArc_type* {
        CVector d1 = p1 - c, d2 = p2 - c;
        d1.z = d2.z = 0.0;
        d1 = Unit(d1) * r;
        d2 = Unit(d2) * r;
        if (q == 1 || q == 3)
            d1 = d1 * -1.0;
        if (q == 2 || q == 3)
            d2 = d2 * -1.0;
        return ShortArc(c, c + d1, c + d2, deg);
    };
    CArc_type* arc = nullptr;
    bool add = true;
    double deg = 0;
    if (chooseKind) {
        // The first sector whose arc holds the text wins and is remembered, so that later calls
        // without a choice return to it. Rejected arcs belong to nobody and are deleted at once.
        for (int q = 0; q < 4 && !arc; ++q) {
            CArc_type* a = arcFor(q, &deg);
            if (a->IsPointOnXY(&t, 1, GEOM_TOL) != 0) {
                arc = a;
                m_Quadrant = static_cast<signed char>(q);
            } else {
                delete a;
            }
        }
        if (!arc) {
            // When no sector accepts the text, the arc of sector 3 only serves to place the arrows
            // and extensions. It never enters m_Drawn, so it is deleted after that use.
            arc = arcFor(3, &deg);
            add = false;
        }
    } else {
        // A stored sector outside 0 to 3 draws nothing.
        if (m_Quadrant < 0 || m_Quadrant >= 4)
            return;
        arc = arcFor(m_Quadrant, &deg);
        if (arc->IsPointOnXY(&t, 1, GEOM_TOL) == 0) {
            const CVector s = arc->GetStart(), e = arc->GetEnd();
            double degOpp = 0;
            // The text may have been moved to the other side of the crossing point. Mirroring both
            // ends through c gives the opposite sector, which has the same angle; it replaces the
            // stored one if it holds the text or lies nearer, and m_Quadrant stays unchanged.
            CArc_type* opp = ShortArc(c, c * 2.0 - s, c * 2.0 - e, &degOpp);
            CVector nearFirst;
            arc->NearestPoint(&t, &nearFirst);
            CVector onOpp;
            opp->ProjectPoint2(&t, &onOpp);
            if (opp->IsPointOnXY(&t, 1, GEOM_TOL) != 0 || t.DistXY(nearFirst) > t.DistXY(onOpp)) {
                delete arc;
                arc = opp;
                deg = degOpp;
            } else {
                delete opp;
            }
        }
    }
    m_Value = deg;
    const double ct = std::atan2(t.y - c.y, t.x - c.x);
    // The text stands across the radius. The radial angle is brought into the half turn from 0 and
    // then reduced by a quarter turn: a text directly above or below the centre gets angle 0.
    m_TextAngle = AngleInRange(0.0, ct, GEOM_PI, GEOM_PI) - GEOM_PI_2;
    if (add) {
        SetJustificationFromLine(arc, t);
        m_Drawn.AddTail(arc);
    }
    AddArrowsAndExtensions(arc, p1, p2);
    if (!add)
        delete arc;
    m_TextAnchor = t + Unit(CVector(t.x - c.x, t.y - c.y, 0.0)) * 2.0;
}

void CDimension_type::LayoutRadius(CGeometrie* g, const CVector& t)
{
    CArc_type* arc = static_cast<CArc_type*>(g);
    const CAnnotationSettings& set = GetAnnotationSettings();
    const CVector c = CentreOf(arc);
    const double r = std::fabs(arc->GetRadius());
    const bool diameter = m_Prefix == 2;
    m_Value = diameter ? 2.0 * r : r;
    // p2 is the point of the circle towards the text and o the one opposite. A text exactly on the
    // centre has no direction, and Unit then supplies +X.
    CVector radial(t.x - c.x, t.y - c.y, 0.0);
    radial = Unit(radial);
    const CVector p2(c.x + radial.x * r, c.y + radial.y * r, c.z);
    const CVector o = c - (p2 - c);
    const CVector tz(t.x, t.y, c.z);
    const bool onArc = arc->IsPointOnXY(&tz, 1, GEOM_TOL) != 0;
    const bool p2OnArc = arc->IsPointOnXY(&p2, 1, GEOM_TOL) != 0;
    CVector a, b;
    // For a radius m_Ext2Shown controls the stretch inside the circle: without it the line runs
    // only from p2 to the text. A diameter starts at o in either case.
    if (m_Ext2Shown) {
        a = diameter ? o : c;
        b = onArc ? p2 : tz;
    } else if (!diameter) {
        a = p2;
        b = tz;
    } else {
        a = o;
        b = onArc ? p2 : tz;
    }
    CSegment_type* line = nullptr;
    // A line without length is left out; the direction taken from it below is then +X.
    if (a.Dist(b) > GEOM_TOL) {
        line = new CSegment_type(a, b);
        m_Drawn.AddTail(line);
    }
    // m_Ext1Shown here prolongs the arc instead of drawing an extension line. When p2 falls
    // outside the arc, a copy is stretched from the end nearer to p2, leaving the reference itself
    // as it was.
    if (m_Ext1Shown && !p2OnArc && !arc->IsFullCircle()) {
        CArc_type* ext = static_cast<CArc_type*>(arc->Duplicate());
        if (p2.DistXY(ext->GetStart()) <= p2.DistXY(ext->GetEnd()))
            ext->SetStartPoint(p2.x, p2.y, p2.z);
        else
            ext->SetEndPoint(p2.x, p2.y, p2.z);
        m_Drawn.AddTail(ext);
    }
    CVector dir = Unit(b - a);
    m_TextAngle = WrapHalfTurn(std::atan2(dir.y, dir.x));
    // The text is pushed to the upper side of the line: a direction of (1,0) gives (0,-1), which
    // is turned into (0,1). A vertical line has no upper side and uses the left.
    CVector offset(-1.0, 0.0, 0.0);
    if (std::fabs(dir.x) >= GEOM_TOL) {
        offset.Set(dir.y, -dir.x, 0.0);
        if (offset.y < 0.0)
            offset = offset * -1.0;
    }
    signed char j = onArc ? 2 : 0;
    // Left of the centre the reading direction runs against the radial one, so the values 0 and 2
    // change places.
    if (t.x < c.x)
        j = static_cast<signed char>(2 - j);
    m_TextJust = j;
    const double len1 = m_Arrow1 == 0 ? -set.arrowLength : set.arrowLength;
    // Only m_Arrow1 counts for this layout. A diameter repeats the head at the opposite point with
    // the length negated, because both calls pass the same direction.
    if (m_Arrow1 != 2) {
        AddArrowHeadStrokes(&m_Drawn, p2, radial, len1);
        if (diameter)
            AddArrowHeadStrokes(&m_Drawn, o, radial, -len1);
    }
    m_P2 = p2;
    m_TextAnchor = t + offset * 2.0;
}

// Rebuilds the whole appearance for a text position. chooseKind lets the position select kind and
// sector, as when placing a new dimension; without it the stored choice is kept. If the references
// give nothing to measure, m_Drawn is left empty while the text, the value and the position stay
// as they were.
void CDimension_type::Compute(const CVector& textPos, bool chooseKind)
{
    m_Drawn.DeleteAll();
    // Temporary points stand in for missing references, so a free point goes through the same
    // cases as a point element. They live on the stack and must not be kept beyond this call.
    CPoint_type sub1(m_P1.x, m_P1.y, m_P1.z), sub2(m_P2.x, m_P2.y, m_P2.z);
    CGraphicElem* r1 = m_Ref1 ? m_Ref1 : &sub1;
    CGraphicElem* r2 = m_Ref2 ? m_Ref2 : &sub2;
    CGeometrie* g1 = dynamic_cast<CGeometrie*>(r1);
    CGeometrie* g2 = dynamic_cast<CGeometrie*>(r2);
    const BYTE t1 = TypeOf(r1), t2 = TypeOf(r2);
    const CVector& t = textPos;

    CVector p1, p2;
    int layout = 0;  // 1 linear, 2 angular, 3 radius
    if (m_RefCount <= 1) {
        if (g1 && (t1 == 2 || t1 == 4 || t1 == 8)) {
            if (chooseKind)
                m_Kind = DIM_LINEAR;
            p1 = StartOf(g1);
            p2 = EndOf(g1);
            layout = 1;
        } else if (g1 && t1 == 3) {
            m_Kind = DIM_RADIUS;
            layout = 3;
        }
    } else if (g1 && g2) {
        if (t1 == 1 && t2 == 1) {
            p1 = m_P1;
            p2 = m_P2;
            layout = 1;
        } else if (t1 == 1 && t2 == 2) {
            p1 = m_P1;
            p2 = FootOnLine(g2, p1);
            layout = 1;
        } else if (t1 == 1 && t2 == 3) {
            CArc_type* arc = static_cast<CArc_type*>(g2);
            const CVector c = CentreOf(arc);
            const double r = std::fabs(arc->GetRadius());
            CVector d(m_P1.x - c.x, m_P1.y - c.y, 0.0);
            d = Unit(d);
            // The line through the centre meets the circle at two points, and the one nearer to
            // m_P2 is measured. With centre (0,0), radius 5, a point at (20,0) and m_P2 at (-4,1),
            // the squared distances are 82 and 2, so the far side is taken and the length is 25.
            const CVector a(c.x + d.x * r, c.y + d.y * r, c.z), b(c.x - d.x * r, c.y - d.y * r, c.z);
            p1 = m_P1;
            p2 = a.Dist2(m_P2) <= b.Dist2(m_P2) ? a : b;
            layout = 1;
        } else if (t1 == 2 && t2 == 2) {
            CSegment_type* s1 = static_cast<CSegment_type*>(g1);
            CSegment_type* s2 = static_cast<CSegment_type*>(g2);
            if (s1->IsParallelTo(*s2)) {
                // Both feet are taken from the text point, so the measure is the gap between the
                // lines at the place of the text.
                p1 = FootOnLine(g1, t);
                p2 = FootOnLine(g2, t);
                layout = 1;
            } else {
                if (chooseKind)
                    m_Kind = DIM_ANGULAR;
                p1 = m_P1;
                p2 = m_P2;
                // Crossing segments stay linear between the two points if a kind other than
                // angular is stored; only chooseKind forces the angle.
                layout = m_Kind == DIM_ANGULAR ? 2 : 1;
            }
        } else if (t1 == 2 && t2 == 3) {
            p2 = CentreOf(static_cast<CArc_type*>(g2));
            p1 = FootOnLine(g1, p2);
            layout = 1;
        } else if (t1 == 3 && t2 == 3) {
            p1 = CentreOf(static_cast<CArc_type*>(g1));
            p2 = CentreOf(static_cast<CArc_type*>(g2));
            layout = 1;
        } else if (t1 == 3) {
            p1 = CentreOf(static_cast<CArc_type*>(g1));
            g2->PerpendicularFoot(m_P2, &p2);
            layout = 1;
        }
        if (layout == 1 && chooseKind)
            m_Kind = DIM_LINEAR;
    }
    if (layout == 0)
        return;  // nothing to measure: no drawn elements, the text stays

    // The points actually measured replace the picked ones and are what gets stored. For a point
    // and an arc this makes the next Compute choose the same side again. The radius layout sets
    // m_P2 itself and keeps m_P1.
    if (layout != 3) {
        m_TextAngle = std::atan2(p2.y - p1.y, p2.x - p1.x);
        m_P1 = p1;
        m_P2 = p2;
    }
    if (layout == 1)
        LayoutLinear(p1, p2, t, chooseKind);
    else if (layout == 2)
        LayoutAngular(g1, g2, p1, p2, t, chooseKind);
    else
        LayoutRadius(g1, t);
    // The text needs the value and the kind that the layout has just set.
    FormatText();
    InvalidateBox();
    // textPos may refer to m_TextPos itself, as in Transform and Serialize, so nothing earlier in
    // this call may change that member.
    m_TextPos = t;
}

void CDimension_type::FormatText()
{
    const CAnnotationSettings& set = GetAnnotationSettings();
    // The value is rounded before it is split or converted, so degrees, minutes, other units and
    // limits all start from the same rounded number.
    const double v = RoundHalfAway(m_Value, m_Decimals);
    const auto number = [&](double x) { return Format_Real_Text(x, m_Decimals, set.decimalChar); };
    CString text;
    // Degrees and minutes need whole degrees an int holds; others show as decimals.
    if (m_Kind == DIM_ANGULAR && m_AngleUnit == 0 && std::fabs(v) < 2147483647.0) {
        // The number of decimals selects the detail: none shows degrees, one and two add minutes,
        // more add seconds. At three decimals 12.508 leaves 0.508 degrees, that is 30.48 minutes,
        // shown as 30 minutes and 28 seconds.
        const int d = static_cast<int>(v);
        const double frac = std::fabs(v) - std::fabs(static_cast<double>(d));
        // A small margin keeps minutes and seconds that the rounding made whole.
        const double minutes = frac * 60.0;
        const int wholeMin = static_cast<int>(minutes + 1e-9);
        const int wholeSec = static_cast<int>((minutes - wholeMin) * 60.0 + 1e-7);
        if (m_Decimals <= 0)
            text.Format("%d\xB0", d);
        else if (m_Decimals == 1)
            text.Format("%d\xB0%d'", d, static_cast<int>(std::lround(minutes)));
        else if (m_Decimals == 2)
            text.Format("%d\xB0%d'", d, wholeMin);
        else
            text.Format("%d\xB0%d'%d''", d, wholeMin, wholeSec);
    } else if (m_Kind == DIM_ANGULAR && m_AngleUnit > 3) {
        // no number text
    } else {
        // Unit 2 converts to radians and unit 3 multiplies by 10/9, so 90 becomes 100; unit 1
        // shows decimal degrees.
        double x = v;
        if (m_Kind == DIM_ANGULAR && m_AngleUnit == 2)
            x = x * GEOM_PI / 180.0;
        else if (m_Kind == DIM_ANGULAR && m_AngleUnit == 3)
            x = x * 1.1111111111111112;
        text = number(x);
    }
    // The lower tolerance is held as an amount to subtract. With 10, upper 0.2, lower 0.1 and one
    // decimal, kind 1 appends "@+0.2@-0.1@!", while kind 3 replaces the number by "10.2 - 9.9".
    switch (m_TolKind) {
    case 1:
        text += "@+" + number(m_TolUpper) + "@-" + number(m_TolLower) + "@!";
        break;
    case 2:
        text += "@|" + number(m_TolUpper);
        break;
    case 3:
        text = number(v + m_TolUpper) + " - " + number(v - m_TolLower);
        break;
    case 4:
        text += m_FitText;
        break;
    default:
        break;
    }
    // Added after the tolerances so that the prefix also stands before a pair of limits.
    if (m_Prefix == 1)
        text = set.radiusPrefix + text;
    else if (m_Prefix == 2)
        text = set.diameterPrefix + text;
    // m_Template keeps its "@DIM" marker for the next calculation; a template without the marker
    // is shown unchanged.
    m_DisplayText = m_Template;
    m_DisplayText.Replace("@DIM", text);
}

void CDimension_type::CopyFrom(const CDimension_type& other)
{
    // Copying onto itself must stop here, since the references are deleted before they are cloned.
    if (this == &other)
        return;
    delete m_Ref1;
    delete m_Ref2;
    m_Ref1 = other.m_Ref1 ? other.m_Ref1->Clone() : nullptr;
    m_Ref2 = other.m_Ref2 ? other.m_Ref2->Clone() : nullptr;
    m_TextPos = other.m_TextPos;
    m_P1 = other.m_P1;
    m_P2 = other.m_P2;
    m_Template = other.m_Template;
    m_Kind = other.m_Kind;
    m_Decimals = other.m_Decimals;
    m_TolKind = other.m_TolKind;
    m_TolUpper = other.m_TolUpper;
    m_TolLower = other.m_TolLower;
    m_FitText = other.m_FitText;
    m_AngleUnit = other.m_AngleUnit;
    m_Prefix = other.m_Prefix;
    m_Quadrant = other.m_Quadrant;
    // The drawn elements and the other derived values are copied as they stand, so the copy is
    // complete without a Compute. Clones are needed because each dimension deletes its own.
    m_Drawn.DeleteAll();
    for (POSITION pos = other.m_Drawn.GetHeadPosition(); pos;)
        if (CGraphicElem* c = other.m_Drawn.GetNext(pos)->Clone())
            m_Drawn.AddTail(c);
    m_TextAnchor = other.m_TextAnchor;
    m_Value = other.m_Value;
    m_DisplayText = other.m_DisplayText;
    m_TextJust = other.m_TextJust;
    m_TextAngle = other.m_TextAngle;
    m_Ext1Shown = other.m_Ext1Shown;
    m_Ext2Shown = other.m_Ext2Shown;
    m_Arrow1 = other.m_Arrow1;
    m_Arrow2 = other.m_Arrow2;
    m_RefCount = other.m_RefCount;
    CopyBase(other);
}

CDimension_type* CDimension_type::Duplicate()
{
    CDimension_type* d = new CDimension_type();
    d->CopyFrom(*this);
    return d;
}

void CDimension_type::Serialize(CArchive& ar)
{
    // Version 1.2 adds the tolerance line; a dimension without tolerances is written as
    // version 1.1, exactly as before.
    const bool tolerances = m_TolKind != 0 || m_TolUpper != 0.0 || m_TolLower != 0.0 || !m_FitText.IsEmpty();
    if (ar.IsStoring()) {
        CString line;
        ar.WriteString("<DIMENSION>\n");
        ar.WriteString(tolerances ? "<Version=\"1.2\">\n" : "<Version=\"1.1\">\n");
        line.Format("<DIMATT1 type=\"%d\", nbdec=\"%d\", ctype=\"%d\", cangtype=\"%d\", cquad=\"%d\">\n", m_Kind,
                    m_Decimals, m_Prefix, m_AngleUnit, m_Quadrant);
        ar.WriteString(line);
        line.Format("<DIMATT2 ptdx=\"%.18g\", ptdy=\"%.18g\", ptdz=\"%.18g\">\n", m_TextPos.x, m_TextPos.y,
                    m_TextPos.z);
        ar.WriteString(line);
        ar.WriteString("<DIMATT3 text=\"");
        ar.WriteString(Record_EncodeAnnotationText(m_Template));
        ar.WriteString("\">\n");
        line.Format("<DIMATT4 X1=\"%.18g\", Y1=\"%.18g\", Z1=\"%.18g\", X2=\"%.18g\", Y2=\"%.18g\", Z2=\"%.18g\">\n",
                    m_P1.x, m_P1.y, m_P1.z, m_P2.x, m_P2.y, m_P2.z);
        ar.WriteString(line);
        line.Format("<DIMATT5 LR1=\"%d\", LR2=\"%d\", AR1=\"%d\", AR2=\"%d\">\n", m_Ext1Shown, m_Ext2Shown, m_Arrow1,
                    m_Arrow2);
        ar.WriteString(line);
        // Two references with the first one missing are written as -2. The list then holds only
        // the second element, and without this mark the reader would take it for the first.
        const int count = (m_RefCount == 2 && !m_Ref1) ? -2 : m_RefCount;
        line.Format("<REFELS nbre=\"%d\">\n", count);
        ar.WriteString(line);
        if (m_Ref1)
            m_Ref1->Serialize(ar);
        if (m_Ref2)
            m_Ref2->Serialize(ar);
        ar.WriteString("</REFELS>\n");
        if (tolerances) {
            // The fit text follows three quoted numbers, which is why loading looks for it as the
            // fourth quoted text.
            line.Format("<DIMATT6 tol=\"%d\", up=\"%.18g\", low=\"%.18g\", fit=\"", m_TolKind, m_TolUpper,
                        m_TolLower);
            ar.WriteString(line);
            ar.WriteString(Record_EncodeAnnotationText(m_FitText));
            ar.WriteString("\">\n");
        }
        ar.WriteString("</DIMENSION>\n");
        return;
    }

    // The version has to be read before the REFELS line, which depends on it. The attribute lines
    // are recognised by their beginning in any order, and the first unknown line, normally the
    // closing tag, ends the loop.
    double version = 0.0;
    CString raw;
    while (ar.ReadString(raw)) {
        CString line = raw;
        line.TrimLeft();
        const char* s = line.GetString();
        if (BeginsWith(s, "<Version")) {
            Read_Double(s, version);
        } else if (BeginsWith(s, "<DIMATT1")) {
            int v[5] = {0};
            Read_Ints(s, v);
            m_Kind = static_cast<signed char>(v[0]);
            m_Decimals = static_cast<signed char>(v[1]);
            m_Prefix = static_cast<signed char>(v[2]);
            m_AngleUnit = static_cast<signed char>(v[3]);
            m_Quadrant = static_cast<signed char>(v[4]);
        } else if (BeginsWith(s, "<DIMATT2")) {
            double v[3] = {0};
            Read_Doubles(s, v);
            m_TextPos.Set(v[0], v[1], v[2]);
        } else if (BeginsWith(s, "<DIMATT3")) {
            CString quoted;
            Read_Quoted(s, quoted);
            m_Template = Record_DecodeAnnotationText(quoted);
        } else if (BeginsWith(s, "<DIMATT4")) {
            double v[6] = {0};
            Read_Doubles(s, v);
            m_P1.Set(v[0], v[1], v[2]);
            m_P2.Set(v[3], v[4], v[5]);
        } else if (BeginsWith(s, "<DIMATT5")) {
            int v[4] = {0};
            Read_Ints(s, v);
            m_Ext1Shown = v[0] != 0 ? 1 : 0;
            m_Ext2Shown = v[1] != 0 ? 1 : 0;
            m_Arrow1 = static_cast<signed char>(v[2]);
            m_Arrow2 = static_cast<signed char>(v[3]);
        } else if (BeginsWith(s, "<DIMATT6")) {
            double v[3] = {0};
            Read_Doubles(s, v, 3);
            m_TolKind = static_cast<signed char>(Record_TruncToInt(v[0]));
            m_TolUpper = v[1];
            m_TolLower = v[2];
            CString texts[4];
            if (Read_Quoted_List(s, texts) >= 4)
                m_FitText = Record_DecodeAnnotationText(texts[3]);
        } else if (BeginsWith(s, "<REFELS")) {
            int count = 0;
            if (version > 1.0)
                Read_Int(s, count);
            CGrElemTree refs;
            ReadElemList(ar, &refs, "</REFELS>");
            delete m_Ref1;
            delete m_Ref2;
            // The first two elements pass from the list to the dimension; further ones are deleted
            // with the rest of the list.
            m_Ref1 = refs.IsEmpty() ? nullptr : refs.RemoveHead();
            m_Ref2 = refs.IsEmpty() ? nullptr : refs.RemoveHead();
            refs.DeleteAll();
            // Below version 1.1 the count is taken from the elements found instead of the line.
            if (version < 1.1 - 1e-9)
                count = (m_Ref1 ? 1 : 0) + (m_Ref2 ? 1 : 0);
            // The single element read went into m_Ref1; the swap puts it back as the second
            // reference behind the free point.
            if (count == -2) {
                count = 2;
                std::swap(m_Ref1, m_Ref2);
            }
            m_RefCount = static_cast<signed char>(count < 0 ? 0 : (count > 2 ? 2 : count));
        } else {
            break;
        }
    }
    // Lines, value and text are not stored but rebuilt here, with the kind and the sector that
    // were read.
    Compute(m_TextPos, false);
}

void CDimension_type::CopyGeometry(const CGraphicElem& other)
{
    if (const CDimension_type* d = dynamic_cast<const CDimension_type*>(&other))
        CopyFrom(*d);
}

CGraphicElem* CDimension_type::Clone()
{
    CDimension_type* d = Duplicate();
    d->GetAttributes().CopyFrom(m_Attributes);
    return d;
}

void CDimension_type::Transform(const CMatrix44& m)
{
    if (m_Ref1)
        m_Ref1->Transform(m);
    if (m_Ref2)
        m_Ref2->Transform(m);
    // The drawn elements need no transform because Compute replaces them. The anchor is moved too,
    // as Compute leaves it alone when there is nothing to measure.
    m_TextPos.Transform(m);
    m_TextAnchor.Transform(m);
    Compute(m_TextPos, false);
}

double CDimension_type::PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest, int pickSize)
{
    CMatrix44 m;
    if (view)
        m = *view;
    // The drawn elements are held in the dimension's own frame, so its placement is applied before
    // the view. With nothing drawn the result stays GEOM_UNSET.
    if (CReferentiel* ref = m_Attributes.GetReferential())
        m = ref->GetLocalToWorld() * m;
    double best = GEOM_UNSET;
    for (POSITION pos = m_Drawn.GetHeadPosition(); pos;)
        best = std::min(best, m_Drawn.GetNext(pos)->PickDistance(pick, &m, nearest, pickSize));
    return best;
}

int CDimension_type::HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point)
{
    // Returns 1 only if every drawn element does, and also when there is none.
    for (POSITION pos = m_Drawn.GetHeadPosition(); pos;)
        if (m_Drawn.GetNext(pos)->HitTest(selMode, corners, view, point) != 1)
            return 0;
    return 1;
}

BYTE CDimension_type::GetType()
{
    return 10;
}

int CDimension_type::IsContourElement()
{
    return 0;
}

void CDimension_type::AddTransformedCopy(CGrElemTree* tree, const CMatrix44* m)
{
    if (!tree)
        return;
    // The tree receives the copy and its ownership; without a matrix the copy keeps its place.
    CGraphicElem* c = Clone();
    if (m)
        c->Transform(*m);
    tree->AddTail(c);
}

BYTE CDimension_type::TestBox(const CVector& min, const CVector& max)
{
    if (!m_BoxValid)
        ComputeBox();
    return static_cast<BYTE>(BoxesOverlap(m_BoxMin, m_BoxMax, min, max));
}

void CDimension_type::ComputeBox()
{
    ResetBox();
    for (POSITION pos = m_Drawn.GetHeadPosition(); pos;) {
        // The text takes no part in the box. Without drawn elements the box shrinks to the origin
        // point.
        CVector a, b;
        m_Drawn.GetNext(pos)->GetLocalBox(&a, &b);
        ExtendBox(a.x, a.y, a.z);
        ExtendBox(b.x, b.y, b.z);
    }
    if (m_Drawn.IsEmpty()) {
        m_BoxMin.Set(0.0, 0.0, 0.0);
        m_BoxMax.Set(0.0, 0.0, 0.0);
    }
    m_BoxValid = 1;
}

CDimension_type* CreateDimensionFromPicks(CTypedPtrList<CPtrList, ElPick*>* picks, const CVector& textPos,
                                          bool* made)
{
    if (made)
        *made = false;
    if (!picks)
        return nullptr;
    for (POSITION pos = picks->GetHeadPosition(); pos;) {
        // GetNext has already moved pos on, so the current entry can be removed. The caller's list
        // is changed: picks of types 10 and 14 leave it and are deleted.
        const POSITION cur = pos;
        ElPick* p = picks->GetNext(pos);
        const BYTE type = TypeOf(p ? p->GetElement() : nullptr);
        if (type == 10 || type == 14) {
            picks->RemoveAt(cur);
            delete p;
        }
    }
    const int n = static_cast<int>(picks->GetCount());
    if (n < 1 || n > 2)
        return nullptr;

    CReferentiel* current = GetActiveDocument() ? GetActiveDocument()->GetCurrentRef() : nullptr;
    // Elements and points re-expressed in the current frame.
    auto pointOf = [current](ElPick* p) {
        // Picks whose placed geometry is not a point yield (0,0,0).
        CVector v(0.0, 0.0, 0.0);
        if (CGraphicElem* g = p->GetPlacedGeometry(current))
            if (CPoint_type* pt = dynamic_cast<CPoint_type*>(g))
                v = pt->GetPosition();
        return v;
    };
    // Such a pick counts as a bare position: its element is not passed to the dimension, which
    // then measures from the point alone.
    auto freeOrEnd = [](ElPick* p) {
        const BYTE snap = p->GetPickPoint().GetKind();
        return !p->GetElement() || snap == 2 || snap == 3;
    };

    ElPick* first = picks->GetHead();
    const CVector p1 = pointOf(first);
    CDimension_type* dim = nullptr;
    if (n == 1) {
        const BYTE type = TypeOf(first->GetElement());
        // A lone pick must give something measurable by itself, so only a segment or an arc gets
        // beyond this point.
        if (freeOrEnd(first) || type == 1 || type == 8)
            return nullptr;
        if (type == 2 || type == 3)
            dim = new CDimension_type(first->GetPlacedElem(current), p1, textPos);
    } else {
        ElPick* second = picks->GetTail();
        CGraphicElem* e1 = freeOrEnd(first) ? nullptr : first->GetPlacedElem(current);
        CGraphicElem* e2 = freeOrEnd(second) ? nullptr : second->GetPlacedElem(current);
        const CVector p2 = pointOf(second);
        // The dimension makes its own copies of the placed elements. Only the first element is
        // tested here; a free point is accepted too.
        if (!e1 || e1->IsContourElement() || e1->GetType() == 110)
            dim = new CDimension_type(e1, e2, p1, p2, textPos);
    }
    if (!dim)
        return nullptr;
    // The colour of the dimensions layer as its own; layer and line style unset, visible,
    // in the document's current frame.
    dim->GetAttributes().Set(static_cast<int>(GetDimensionsLayerColor()), -1, -1, current);
    if (made)
        *made = true;
    return dim;
}

void CDimension_type::DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType)
{
    if (!dc || !view)
        return;
    COLORREF outline = RGB(0, 0, 75), fill = RGB(255, 255, 0);
    int handedOn = drawType;
    CPen* previous = nullptr;
    switch (drawType) {
    case 0:
    case 11:
        // With a marker set, the default outline and fill colours and the given draw type stay in
        // force; otherwise both colours come from the layer and the lines are drawn as type 0.
        if (m_Marker == ELEM_MARKER_NONE) {
            const COLORREF layer = GetDimensionsLayerColor();
            if (doc)
                previous = doc->GetLineStyles().SelectPen(m_Attributes, dc, static_cast<int>(layer));
            outline = fill = layer;
            handedOn = 0;
        }
        break;
    case 1:
        if (doc)
            previous = dc->SelectObject(&doc->GetYellowPen());
        break;
    case 2:
        if (doc)
            previous = dc->SelectObject(&doc->GetHighlightPen());
        break;
    case 3:
        if (doc)
            previous = dc->SelectObject(&doc->GetToolOutlinePen());
        break;
    default:
        break;
    }
    const CMatrix44 m = ElemPlacement(m_Attributes, *view);
    const double s = view->GetAxisLength(0);

    // The text laid out on one line at the configured height, its top at y = 0 (y down).
    const double height = GetAnnotationSettings().textHeight;
    CTextPath path;
    path.emSize = height;
    CTextLayoutRect bounds;
    bool inked = false;
    if (const FONTDESIGNMETRICS* fm = GetTextFontMetrics("Arial")) {
        const std::string& text = m_DisplayText.str();
        // At most 99 characters are laid out. Advances add up in units of the character height, so
        // an advance of 0.5 at height 5 puts the next glyph 2.5 further on.
        const size_t n = std::min<size_t>(text.size(), 99);
        const double baseline = fm->emHeight > 0 ? fm->ascent / fm->emHeight * height : 0.0;
        double pen = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            path.glyphs.push_back({c, pen * height, baseline});
            pen += fm->advance[c];
        }
        inked = GetTextPathBounds(path, "Arial", &bounds);
    }
    const double bw = bounds.width, bh = bounds.height;
    // l and r are the extents of the text before and after the anchor: justification 0 puts all of
    // it before, 1 half on each side, 2 all of it after.
    double l = bw, r = 0.0;
    if (m_TextJust == 1) {
        l = bw / 2;
        r = bw / 2;
    } else if (m_TextJust == 2) {
        l = 0.0;
        r = bw;
    }
    const double a = m_TextAngle;
    const CVector u(std::cos(a), std::sin(a), 0.0);
    const CVector v(std::cos(a + GEOM_PI_2), std::sin(a + GEOM_PI_2), 0.0);
    const CVector shift(bounds.x, bounds.y, 0.0);
    const CVector& T = m_TextAnchor;
    CVector bottomLeft = T - u * l + shift, bottomRight = T + u * r + shift;
    CVector topRight = T + u * r + v * bh + shift, topLeft = T - u * l + v * bh + shift;
    bottomLeft.Transform(m);
    bottomRight.Transform(m);
    topRight.Transform(m);
    topLeft.Transform(m);

    // In XOR mode, or when the text would be less than 6 units high on the device, only its frame
    // is drawn. A height of 3 at scale 1.5 gives 4.5 and so a frame.
    if (dc->GetROP2() == R2_XORPEN || bh * s < 6.0) {
        const int h = a < 0 ? -1 : 1;
        // The first corner is repeated to close the frame.
        const CVector* loop[5] = {&bottomLeft, &bottomRight, &topRight, &topLeft, &bottomLeft};
        for (int i = 0; i < 5; ++i) {
            const int x = static_cast<int>(loop[i]->x) - h, y = static_cast<int>(loop[i]->y) - 1;
            if (i == 0)
                dc->MoveTo(x, y);
            else
                dc->LineTo(x, y);
        }
    } else if (inked) {
        DrawTextPathGDI(dc, path, "Arial", bounds, topLeft, topRight, bottomRight, bottomLeft, outline, 1, fill);
    }
    // The lines get the combined placement and not the bare view, as they are held in the
    // dimension's frame.
    for (POSITION pos = m_Drawn.GetHeadPosition(); pos;)
        m_Drawn.GetNext(pos)->Draw(doc, dc, &m, handedOn);
    // The pen selected above is taken out of the device context again before returning, so the
    // caller finds its own pen in place.
    if (previous)
        dc->SelectObject(previous);
}
