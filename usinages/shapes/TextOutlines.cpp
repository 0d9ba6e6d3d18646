/*
 * Converts a line of text into segments, splines and arcs in an element tree, from the native
 * outlines of a font. TextToOutlines drives the work: for each character GlyphToElements builds
 * the scaled outline at the pen, which is then set on a straight baseline or an arc, and the pen
 * advances. Strikeout and underline bars join the same temporary line, so that one last matrix
 * aligns and places everything together. The font must have been created successfully first,
 * otherwise no character is converted. Matrix products apply from left to right.
 */
#include "shapes/TextOutlines.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/CString.h"
#include "contours/Profile.h"
#include "contours/ProfileNest.h"
#include "geometry/Arc_type.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

CGeometrie* Geom(CGraphicElem* e)
{
    return dynamic_cast<CGeometrie*>(e);
}

CVector P3(const POINTFLOAT& p)
{
    return CVector(p.x, p.y, 0.0);
}

CMatrix44 Turn(double a)
{
    CMatrix44 m;
    m.SetRotation(2, a);
    return m;
}

CMatrix44 Move(double x, double y, double z)
{
    CMatrix44 m;
    m.SetTranslation(x, y, z);
    return m;
}

// Turns v about the Z axis by a radians, counterclockwise: (1, 0) turned by a quarter turn gives
// (0, 1).
CVector Turned(const CVector& v, double a)
{
    return CVector(v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a), v.z);
}

// The glyph's elements cut into closed contours and put in machining order.
void OrderContours(CGrElemTree* glyphs)
{
    CProfileList profiles;
    CGraphicElemList run;
    CVector start;
    for (POSITION pos = glyphs->GetHeadPosition(); pos;) {
        CGeometrie* g = Geom(glyphs->GetNext(pos));
        if (!g)
            continue;
        if (run.IsEmpty())
            start = Elem_StartPoint(*g);
        run.AddTail(g);
        // A contour ends where an element returns to the start of the run. GetNext has already
        // advanced pos, so a null pos marks the last element and closes the run even if it stays
        // open.
        if (Elem_EndPoint(*g).Dist(start) < GEOM_TOL || !pos) {
            auto* p = new CProfile;
            p->Assign(run);
            run.RemoveAll();
            profiles.AddTail(p);
        }
    }
    // The profiles hold the elements now; without emptying the tree, the loop below would list
    // each of them twice.
    glyphs->RemoveAll();
    Profiles_Order(profiles);
    for (POSITION pos = profiles.GetHeadPosition(); pos;) {
        CProfile* p = profiles.GetNext(pos);
        for (POSITION e = p->GetHeadPosition(); e;)
            glyphs->AddTail(p->GetNext(e));
        // The elements are back in the tree, so the profile lets go of them before it is deleted.
        p->RemoveAll();
        delete p;
    }
}

}  // namespace

void CGlyphFont::Reset()
{
    m_Font = LOGFONT{};
    m_Metrics = OUTLINEFONTMETRICS{};
    m_Created = false;
}

// The description is kept even when the metrics can't be read; only m_Created tells whether the
// font is usable.
void CGlyphFont::Create(const LOGFONT& description)
{
    Free();
    m_Font = description;
    m_Created = GetOutlineFontMetrics(description, &m_Metrics) != 0;
}

void CGlyphFont::Free()
{
    m_Created = false;
    m_Metrics = OUTLINEFONTMETRICS{};
}

// The advance is in the font's own units, before any text scale, and includes kerning towards
// next. A next of 0 means the end of the text; -1 reports a missing font or outline.
double GlyphAdvance(CGlyphFont& font, unsigned char c, unsigned char next)
{
    GLYPHNATIVEOUTLINE outline;
    if (!font.IsCreated() || !GetGlyphNativeOutline(font.Description(), c, &outline))
        return -1.0;
    return outline.advance + (next ? GetOutlineKerning(font.Description(), c, next) : 0.0);
}

// Returns 1 without a font or outline, otherwise 0. A blank glyph also returns 0 but leaves *width
// untouched, which is why the caller sets the width of a space itself.
int GlyphToElements(CGlyphFont& font, unsigned char c, CGrElemTree* glyphs, double* left, double* width, bool order,
                    const CVector& pen, const CMatrix44& scale)
{
    *left = 0.0;
    GLYPHNATIVEOUTLINE outline;
    if (!font.IsCreated() || !GetGlyphNativeOutline(font.Description(), c, &outline))
        return 1;
    if (outline.contours.empty())
        return 0;
    double lo = 999999999999.0, hi = -999999999999.0;
    // The outline is scaled before it is moved, so the pen is counted in scaled units and isn't
    // scaled again.
    const CMatrix44 place = scale * Move(pen.x, pen.y, pen.z);
    auto add = [&](CGeometrie* e, bool ink) {
        e->Transform(place);
        if (ink) {
            CVector mn, mx;
            e->GetBoundingBox(&mn, &mx);
            lo = std::fmin(lo, mn.x);
            hi = std::fmax(hi, mx.x);
        }
        glyphs->AddTail(e);
    };
    for (const GLYPHNATIVEOUTLINE::Contour& contour : outline.contours) {
        const CVector start = P3(contour.start);
        CVector current = start;
        for (const GLYPHNATIVEOUTLINE::Curve& curve : contour.curves) {
            if (curve.kind == GLYPH_PRIM_LINE) {
                for (const POINTFLOAT& q : curve.points) {
                    const CVector p = P3(q);
                    if (p.Dist(current) > GEOM_TOL)
                        add(new CSegment_type(current, p), true);
                    // The point advances even when the step was too short for a segment, so short
                    // steps leave gaps of at most GEOM_TOL.
                    current = p;
                }
            } else if (curve.kind == GLYPH_PRIM_QSPLINE) {
                const size_t n = curve.points.size();
                for (size_t i = 0; i + 1 < n + 1 && i < n; ++i) {
                    const CVector b = P3(curve.points[i]);
                    if (i + 1 >= n)
                        break;
                    const bool last = i + 2 == n;
                    // All points but the last are control points, and the curve passes through the
                    // middle between two neighbouring ones. Three points c0, c1, e give two
                    // splines: one with control c0 ending at (c0 + c1) / 2, one with control c1
                    // ending at e.
                    const CVector e = last ? P3(curve.points[i + 1]) : (b + P3(curve.points[i + 1])) * 0.5;
                    const double poles[3][4] = {{current.x, current.y, 0, 1}, {b.x, b.y, 0, 1}, {e.x, e.y, 0, 1}};
                    // Three poles of weight 1 and degree 2 need 3 + 2 + 1 = 6 knots; the repeated
                    // end knots make the spline a Bezier curve from current to e.
                    const double knots[6] = {0, 0, 0, 1, 1, 1};
                    add(new CSpline_type(poles, 3, knots, 2, 0.0, 1.0), true);
                    current = e;
                    if (last)
                        break;
                }
            } else if (curve.kind == GLYPH_PRIM_CSPLINE) {
                // Cubic Beziers (PostScript outlines), two control points and an end each.
                for (size_t i = 0; i + 2 < curve.points.size(); i += 3) {
                    const CVector b = P3(curve.points[i]), c = P3(curve.points[i + 1]), e = P3(curve.points[i + 2]);
                    const double poles[4][4] = {
                        {current.x, current.y, 0, 1}, {b.x, b.y, 0, 1}, {c.x, c.y, 0, 1}, {e.x, e.y, 0, 1}};
                    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
                    add(new CSpline_type(poles, 4, knots, 3, 0.0, 1.0), true);
                    current = e;
                }
            }
        }
        // OrderContours finds contours by their return to the start, so an open one is closed
        // here. The closing segment is straight between points already reached and can't widen the
        // measured box.
        if (current.Dist(start) > GEOM_TOL)
            add(new CSegment_type(current, start), false);
    }
    *width = hi - lo;
    *left = lo - pen.x;
    if (order)
        OrderContours(glyphs);
    return 0;
}

// Adds the bar as a closed outline of four sides. A straight bar starts at x = 0 and relies on the
// caller's final matrix, while one on an arc is built around p directly. Only the heights are
// multiplied by scaleY, as total is already scaled.
void AddTextBar(CGrElemTree* out, int flags, const CVector& p, double startAngle, double total, double radius,
                double scaleY, double position, double size)
{
    const double y1 = scaleY * position, y2 = scaleY * (position + size);
    const int mode = flags & 3;
    auto segment = [&](const CVector& a, const CVector& b) {
        if (a.Dist(b) > GEOM_TOL)
            out->AddTail(new CSegment_type(a, b));
    };
    if (mode == TEXT_ON_ARC || mode == TEXT_IN_ARC) {
        // On the arc, text runs towards smaller angles with its tops outward; in the arc, towards
        // larger angles with its tops inward. With R = 50 and heights 10 to 12 the radii are 60
        // and 62, or 40 and 38.
        const double s = mode == TEXT_ON_ARC ? 1.0 : -1.0, R = radius;
        if (std::fabs(R) < GEOM_TOL)
            return;
        const double a = startAngle, b = startAngle - s * total / R;
        const double r2 = R + s * y2, r1 = R + s * y1;
        auto at = [&](double r, double angle) { return p + CVector(r * std::cos(angle), r * std::sin(angle), 0); };
        const CVector u0 = at(r2, a), u1 = at(r2, b), l0 = at(r1, a), l1 = at(r1, b);
        // With s = 1 and positive radii the far edge sweeps clockwise, direction -1, and the near
        // edge returns with 1; s = -1 swaps the two.
        const signed char with = static_cast<signed char>((s > 0) == (r2 >= 0) ? -1 : 1);
        if (u0.Dist(u1) > GEOM_TOL)
            out->AddTail(new CArc_type(u0, u1, with, p));
        segment(u1, l1);
        const signed char against = static_cast<signed char>((s > 0) == (r1 >= 0) ? 1 : -1);
        if (l1.Dist(l0) > GEOM_TOL && std::fabs(r1) >= GEOM_TOL)
            out->AddTail(new CArc_type(l1, l0, against, p));
        segment(l0, u0);
        return;
    }
    segment(CVector(0, y2, 0), CVector(total, y2, 0));
    segment(CVector(total, y2, 0), CVector(total, y1, 0));
    segment(CVector(total, y1, 0), CVector(0, y1, 0));
    segment(CVector(0, y1, 0), CVector(0, y2, 0));
}

// Returns the number of characters converted; fewer than the text's length means that a character
// had no outline and ended the run. startAngle is in radians, but radiusOrAngle is a radius on
// arcs and degrees for inclined text.
int TextToOutlines(CGlyphFont& font, CGrElemTree* out, const char* text, const CString& spacing, double* total,
                   int flags, bool order, const CVector& p, const CVector& offset, double startAngle, double scaleX,
                   double scaleY, double radiusOrAngle)
{
    *total = 0.0;
    CMatrix44 scale;
    scale.Scale3(scaleX, scaleY, 1.0);
    double space = 0.0;
    // "120%" scales each advance, while "1.5" is a gap added between characters. Text that doesn't
    // start with a number leaves 0.
    std::sscanf(spacing.GetString(), "%lf", &space);
    const bool percent = spacing.Find('%') >= 0;
    const int mode = flags & 3;
    const bool arc = mode == TEXT_ON_ARC || mode == TEXT_IN_ARC;
    const double s = mode == TEXT_IN_ARC ? -1.0 : 1.0;
    double R = 0.0;
    CVector V;
    if (arc) {
        if (std::fabs(radiusOrAngle) < GEOM_TOL)
            return 0;
        // offset.y shifts the baseline towards the glyph tops: radius 50 with offset 5 gives 55 on
        // the arc and 45 in it. offset.x has no effect on arcs.
        R = radiusOrAngle + s * offset.y;
        V = CVector(R * std::cos(startAngle), R * std::sin(startAngle), 0);
    }
    CGrElemTree line, glyph;
    CVector pen(0, 0, 0);
    int converted = 0;
    const size_t n = std::strlen(text);
    double width = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        const unsigned char next = k + 1 < n ? static_cast<unsigned char>(text[k + 1]) : 0;
        double left = 0.0;
        const int status = GlyphToElements(font, c, &glyph, &left, &width, order, pen, scale);
        CMatrix44 m;
        if (arc) {
            const double x = pen.x, h = left + width / 2.0;
            const CVector dir = Turned(V, -s * (x + h) / R);
            const double theta = dir.AngleXY();
            const CVector origin = p + Turned(V, -s * x / R);
            // The glyph goes back to x = 0, turns to the tangent at the middle of its ink, then
            // moves to the pen's place on the arc. On the arc a glyph at 90 degrees stays upright;
            // in the arc, one at -90 degrees does.
            m = Move(-x, 0, 0) * Turn(theta - s * GEOM_PI_2) * Move(origin.x, origin.y, origin.z);
        } else if (!percent) {
            // Removes the left bearing, so that the ink starts at the pen and the spacing is a gap
            // between inks.
            m = Move(-left, 0, 0);
        }
        for (POSITION pos = glyph.GetHeadPosition(); pos;) {
            CGraphicElem* e = glyph.GetNext(pos);
            e->Transform(m);
            line.AddTail(e);
        }
        // The elements belong to line now; left here, they would be transformed again with the
        // next character.
        glyph.RemoveAll();
        double a = GlyphAdvance(font, c, next) * scaleX;
        if (c == ' ')
            width = a;
        // An advance of 10 at "120%" steps 12; an ink width of 8 with a gap of 1.5 steps 9.5. The
        // last character adds no gap, so centring isn't pulled aside.
        const double step = percent ? a * space / 100.0 : width + (next ? space : 0.0);
        pen.x += step;
        *total += step;
        if (status != 0)
            break;
        ++converted;
    }
    const OUTLINEFONTMETRICS& fm = font.Metrics();
    const double barRadius = arc ? R : radiusOrAngle;
    if (flags & TEXT_STRIKEOUT)
        AddTextBar(&line, flags, p, startAngle, *total, barRadius, scaleY, fm.strikeoutPosition, fm.strikeoutSize);
    if (flags & TEXT_UNDERLINE)
        AddTextBar(&line, flags, p, startAngle, *total, barRadius, scaleY, fm.underscorePosition, fm.underscoreSize);
    CMatrix44 M;
    // Text on an arc is aligned by turning it back about p: a total of 20 at R = 40 is centred by
    // 0.25 radians. Centring wins if both flags are set.
    if (flags & TEXT_CENTRE)
        M = arc ? Move(-p.x, -p.y, -p.z) * Turn(s * (*total / 2.0) / R) * Move(p.x, p.y, p.z) : Move(-*total / 2.0, 0, 0);
    else if (flags & TEXT_RIGHT)
        M = arc ? Move(-p.x, -p.y, -p.z) * Turn(s * *total / R) * Move(p.x, p.y, p.z) : Move(-*total, 0, 0);
    if (mode == TEXT_INCLINED) {
        const double a = radiusOrAngle * GEOM_PI / 180.0;
        // The offset turns with the text, so its y part stays perpendicular to the baseline.
        const CVector o = Turned(offset, a);
        M = M * Turn(a) * Move(p.x + o.x, p.y + o.y, p.z);
    } else if (mode == TEXT_LINE) {
        M = M * Move(p.x + offset.x, p.y + offset.y, p.z);
    }
    for (POSITION pos = line.GetHeadPosition(); pos;) {
        CGraphicElem* e = line.GetNext(pos);
        e->Transform(M);
        out->AddTail(e);
    }
    line.RemoveAll();
    return converted;
}
