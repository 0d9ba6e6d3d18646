/*
 * Turns an engraving record into segments and arcs, either from a stroke font file parsed here or
 * from the outlines of a Windows font. Engraving_Build_Path picks the builder; both work line by
 * line, with yoff carrying the baseline from one line down to the next. The stroke builder reads a
 * glyph's elements, chains and measures them, places them with a matrix, then adds the rules and
 * justifies the line as a whole; the outline builder hands that layout to TextToOutlines through
 * flags. Mirroring comes before the extrusion, so the second contour and the walls follow the
 * mirrored text.
 */
#include "operations/EngravingText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/filesys.h"
#include "expressions/ParamLine.h"
#include "geometry/Arc_type.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Chains.h"
#include "geometry/Segment_type.h"
#include "shapes/TextOutlines.h"
#include "tools/Gravure_dialog.h"

namespace {

// Gives null for an element that is not a geometry. The mirror loops and the extrusion skip such
// elements, while Glyph_Chain_Measure uses the result unchecked.
CGeometrie* Geom(CGraphicElem* e)
{
    return dynamic_cast<CGeometrie*>(e);
}

// Up to n comma-separated numbers from p; the count read.
int CommaNumbers(const char* p, double* out, int n)
{
    // Stops at the first thing that is not a number, so "1, 2,,3" gives 2. Callers compare the
    // count with what they need and drop a line that falls short; numbers beyond n are ignored.
    int k = 0;
    while (k < n && *p) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p)
            break;
        out[k++] = v;
        p = end;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p != ',')
            break;
        ++p;
    }
    return k;
}

bool Begins(const std::string& s, const char* key)
{
    return s.compare(0, std::strlen(key), key) == 0;
}

// A value given as millimetres or as a percentage ("50%"); the number and whether it had "%".
double SpacingValue(const CString& text, bool* percent)
{
    // A decimal comma is accepted: "1,5" reads as 1.5. The conversion stops at the percent sign,
    // and a text without a number gives 0.
    CString t = text;
    t.Replace(',', '.');
    *percent = t.Find('%') >= 0;
    return std::atof(t.GetString());
}

// Moves the elements from index first to the tail, which is how a glyph or a line just appended is
// placed without touching earlier ones. When nothing was appended, FindIndex gives null and
// nothing moves.
void ForEachFrom(CGrElemTree* tree, int first, const CMatrix44& m)
{
    POSITION pos = tree->FindIndex(first);
    while (pos)
        tree->GetNext(pos)->Transform(m);
}

// The angle is in radians. In the products below the left factor acts first: Move(-X, -Y, -Z) *
// Turn(a) * Move(X, Y, Z) turns about the reference point.
CMatrix44 Turn(double angle)
{
    CMatrix44 m;
    m.SetRotation(2, angle);
    return m;
}

CMatrix44 Move(double x, double y, double z)
{
    CMatrix44 m;
    m.SetTranslation(x, y, z);
    return m;
}

// The lines of a text at each CR LF; a final line break starts no line.
std::vector<std::string> TextLines(const CString& value)
{
    // "A\r\n\r\nB\r\n" gives "A", "" and "B"; an empty text gives one empty line. The empty line
    // in the middle counts, because it still lowers the baseline.
    const std::string text = value.GetString();
    std::vector<std::string> lines;
    for (size_t at = 0;;) {
        const size_t br = text.find("\r\n", at);
        if (br == std::string::npos) {
            if (at < text.size() || lines.empty())
                lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, br - at));
        at = br + 2;
    }
    return lines;
}

}  // namespace

const CStrokeFont::Char* CStrokeFont::Find(unsigned char code) const
{
    // With two entries for the same code, the first in the file wins.
    for (const Char& c : chars)
        if (c.code == code)
            return &c;
    return nullptr;
}

// Appends to the font it is given, so it expects a fresh one. Every line is kept, keyed or not,
// because a character refers to its strokes by line index.
void StrokeFont_Parse(const std::string& text, CStrokeFont& font)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 254)
            line.resize(254);
        font.lines.push_back(line);
        CString prepared, value;
        const bool keyed = Begins(line, "height") || Begins(line, "width") || Begins(line, "gap");
        if (keyed && Split_Param_Line(line.c_str(), prepared, value)) {
            const double v = std::atof(value.GetString());
            // "height gap" also begins with "height", so it has to be tested first or it would
            // overwrite the font height.
            if (Begins(line, "height gap"))
                font.lineGap = v;
            else if (Begins(line, "height"))
                font.height = v;
            else if (Begins(line, "width"))
                font.width = v;
            else
                font.gap = v < GEOM_TOL ? font.height / 6.0 : v;
        } else if (Begins(line, "[") && line.size() >= 2) {
            CStrokeFont::Char c;
            c.code = static_cast<unsigned char>(line[1]);
            // The header line is already stored, so the size is the index of the line after it,
            // where the strokes start.
            c.firstLine = font.lines.size();
            // The width follows the closing bracket: "[A] 7" gives 7. Without one, or with 0, the
            // character takes the font width read so far, so the width line has to come before the
            // characters.
            c.width = line.size() > 3 ? std::atof(line.c_str() + 3) : 0.0;
            if (c.width == 0.0)
                c.width = font.width;
            font.chars.push_back(c);
        }
    }
}

bool StrokeFont_Load(const CString& name, CStrokeFont& font)
{
    // The name comes from the document: a plain file name inside the folder, nothing else.
    const char* n = name.GetString();
    // The search for ".." covers the whole name, so "a..b" is refused as well.
    if (!*n || std::strpbrk(n, "/\\:") || std::strcmp(n, ".") == 0 || std::strstr(n, ".."))
        return false;
    const CString path = GetProgramFolder() + "/FontSyst/" + name;
    // Binary mode keeps the carriage returns, which the parser strips itself.
    std::ifstream file(ResolvePath(path.GetString()), std::ios::binary);
    if (!file)
        return false;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    StrokeFont_Parse(text, font);
    return true;
}

// Takes the elements from first on out of the tree, orders them into chains running end to start,
// puts them back at the tail and reports their extent in x. Between the two steps only the local
// vectors hold the elements, so an early return would lose them.
void Glyph_Chain_Measure(CGrElemTree* tree, int first, double* minX, double* width)
{
    std::vector<CGeometrie*> rest;
    while (POSITION pos = tree->FindIndex(first)) {
        rest.push_back(Geom(tree->GetAt(pos)));
        tree->RemoveAt(pos);
    }
    auto connected = [&](const CVector& p, const CGeometrie* self) {
        for (CGeometrie* g : rest)
            if (g != self && (Elem_StartPoint(*g).Dist(p) < GEOM_TOL || Elem_EndPoint(*g).Dist(p) < GEOM_TOL))
                return true;
        return false;
    };
    std::vector<CGeometrie*> result;
    while (!rest.empty()) {
        // Looks for an element with a free end, where an open chain must begin. If none has one, k
        // stops at the last element and a loop starts there. With a-b, c-b and c-d, the chain
        // starts at a-b, turns c-b round and ends with c-d.
        size_t k = 0;
        for (; k + 1 < rest.size(); ++k)
            if (!connected(Elem_StartPoint(*rest[k]), rest[k]) || !connected(Elem_EndPoint(*rest[k]), rest[k]))
                break;
        CGeometrie* start = rest[k];
        rest.erase(rest.begin() + static_cast<long>(k));
        // Only its end is free (or it closes a loop): the chain runs from there.
        if (connected(Elem_StartPoint(*start), start))
            start->Reverse();
        result.push_back(start);
        CVector end = Elem_EndPoint(*start);
        for (bool found = true; found;) {
            found = false;
            for (size_t i = 0; i < rest.size(); ++i) {
                CGeometrie* g = rest[i];
                const bool head = Elem_StartPoint(*g).Dist(end) < GEOM_TOL;
                // The first element touching the end is taken. Where three meet, the order in the
                // list decides, and the branch left over starts a chain of its own later.
                if (!head && Elem_EndPoint(*g).Dist(end) >= GEOM_TOL)
                    continue;
                if (!head)
                    g->Reverse();
                rest.erase(rest.begin() + static_cast<long>(i));
                result.push_back(g);
                end = Elem_EndPoint(*g);
                found = true;
                break;
            }
        }
    }
    // The flag keeps the initial zeros out of the extent: a glyph from 2 to 5 reports 2 and 3, not
    // 0 and 5. Without elements both results are 0.
    double lo = 0.0, hi = 0.0;
    bool any = false;
    for (CGeometrie* g : result) {
        CVector mn, mx;
        g->GetBoundingBox(&mn, &mx);
        lo = any ? std::fmin(lo, mn.x) : mn.x;
        hi = any ? std::fmax(hi, mx.x) : mx.x;
        any = true;
        tree->AddTail(g);
    }
    if (minX)
        *minX = lo;
    if (width)
        *width = hi - lo;
}

// Copies each geometry lowered by depth, or raised when depth is negative, and joins the two
// contours with wall segments. The source tree keeps its elements; the copies and walls are new
// ones handed to the other two lists.
void Chain_Extrude_Z(CGrElemTree* tree, double depth, CGrElemTree* copies, CGrElemTree* walls)
{
    if (!tree || !copies || !walls)
        return;
    CVector prevEnd, prevCopyEnd;
    bool first = true;
    for (POSITION pos = tree->GetHeadPosition(); pos;) {
        CGeometrie* g = Geom(tree->GetNext(pos));
        if (!g)
            continue;
        CGeometrie* c = g->Duplicate();
        c->Translate(0, 0, -depth);
        copies->AddTail(c);
        const CVector s = Elem_StartPoint(*g), cs = Elem_StartPoint(*c);
        // A wall at the start is needed only where a chain begins, as the previous element's end
        // wall already stands at a joint. An open chain of three elements gets four walls. At zero
        // depth the walls have no length and are left out.
        if ((first || s.Dist(prevEnd) > GEOM_TOL || cs.Dist(prevCopyEnd) > GEOM_TOL) && s.Dist(cs) > GEOM_TOL)
            walls->AddTail(new CSegment_type(s, cs));
        prevEnd = Elem_EndPoint(*g);
        prevCopyEnd = Elem_EndPoint(*c);
        if (prevEnd.Dist(prevCopyEnd) > GEOM_TOL)
            walls->AddTail(new CSegment_type(prevEnd, prevCopyEnd));
        first = false;
    }
}

// Draws a line of the given length at height y over the baseline. In modes 1 and 2, p is the arc's
// centre and radiusOrSlant its radius; otherwise p is the start of the baseline and radiusOrSlant
// its slope in radians.
void Engraving_Add_Rule(CGrElemTree* tree, int mode, const CVector& p, double startAngle, double length,
                        double radiusOrSlant, double y)
{
    if (!tree)
        return;
    if (mode == 1 || mode == 2) {
        // Text on the outside runs clockwise with its top away from the centre; text on the inside
        // runs the other way with its top towards it. Sigma carries both signs.
        const double sigma = mode == 1 ? 1.0 : -1.0;
        const double rho = radiusOrSlant, r = rho + sigma * y;
        if (std::fabs(rho) < GEOM_TOL)
            return;
        // The angle is taken at the baseline radius, not at the rule's own, so the rule spans the
        // same angle as the letters. With radius 50, y 10 and length 100 in mode 1, it sweeps 2
        // radians clockwise at radius 60.
        const double end = startAngle - sigma * length / rho;
        const CVector a = p + CVector(r * std::cos(startAngle), r * std::sin(startAngle), 0);
        const CVector b = p + CVector(r * std::cos(end), r * std::sin(end), 0);
        if (a.Dist(b) > GEOM_TOL)
            tree->AddTail(new CArc_type(a, b, static_cast<signed char>(-sigma * r < 0 ? -1 : 1), p));
        return;
    }
    auto* s = new CSegment_type(CVector(0, y, 0), CVector(length, y, 0));
    if (s->GetLength() <= GEOM_TOL) {
        delete s;
        return;
    }
    // Turning before moving keeps y measured across the slanted baseline.
    s->Transform(Turn(radiusOrSlant) * Move(p.x, p.y, p.z));
    tree->AddTail(s);
}

void Engraving_Build_StrokeText(CGravure_dialog* record, CGrElemTree* geometry, CGrElemTree* secondContour,
                                CGrElemTree* walls)
{
    if (!record || !geometry)
        return;
    const double height = record->m_Height.GetValue(), widthPercent = record->m_Width.GetValue();
    if (std::fabs(height) < GEOM_TOL || std::fabs(widthPercent) < GEOM_TOL)
        return;
    // When several layouts are ticked, outside the arc wins over inside, and both win over
    // slanted. The same m_Value is the radius for the arcs and the slope in degrees for slanted
    // text.
    const bool onRadius = record->m_TextOnArc != 0, inRadius = !onRadius && record->m_TextInArc != 0;
    const bool slanted = !onRadius && !inRadius && record->m_Slanted != 0;
    const double R = record->m_Value.GetValue();
    if ((onRadius || inRadius) && std::fabs(R) < GEOM_TOL)
        return;
    CStrokeFont font;
    if (!StrokeFont_Load(record->m_FontName, font))
        return;
    const double X = record->m_RefX.GetValue(), Y = record->m_RefY.GetValue(), Z = record->m_RefZ.GetValue();
    const double D = record->m_RefD.GetValue();
    const CVector P(X, Y, Z);
    // s and w turn font units into drawing units. A height of 5 with a font height of 10 gives s =
    // 0.5, and a width of 80 percent then gives w = 0.4.
    double s = height / font.height, w = widthPercent * s / 100.0, yoff = 0.0;
    if (record->m_Subscript) {
        // The shift uses the full scale; taken after the halving it would be half as large.
        yoff = 0.5 * s;
        s /= 2.0;
        w /= 2.0;
    } else if (record->m_Superscript) {
        yoff = 1.5 * s;
        s /= 2.0;
        w /= 2.0;
    }
    bool percent = false;
    double v = SpacingValue(record->m_CharSpacing, &percent);
    // The gap is kept in font units, as the advance multiplies it by w: 2 mm at w = 0.4 is 5
    // units, and comes out as 2 mm again. The line gap is handled the same way with s.
    const double gap = percent ? v / 100.0 * font.gap : v / w;
    v = SpacingValue(record->m_LineSpacing, &percent);
    const double lineGap = percent ? v / 100.0 * font.lineGap : v / s;
    const double sigma = inRadius ? -1.0 : 1.0;
    const double startAngle = DegToRad(record->m_StartAngle.GetValue());
    const double slant = DegToRad(R);

    const std::vector<std::string> lines = TextLines(record->m_Text);
    for (const std::string& line : lines) {
        double x = 0.0, L = 0.0;
        const int lineFirst = geometry->GetCount();
        // The line's own baseline radius. As yoff falls, lines outside the arc move towards the
        // centre and lines inside move away: R = 50 and yoff = -12 give 38 and 62.
        const double Rp = R + sigma * yoff;
        for (size_t k = 0; k < line.size(); ++k) {
            const unsigned char code = static_cast<unsigned char>(line[k]);
            const bool last = k + 1 == line.size();
            const CStrokeFont::Char* c = code == ' ' ? nullptr : font.Find(code);
            // A space or a character the font lacks advances by 0.6 of the font width. It counts
            // in the line length, so trailing spaces shift centred and right-justified text.
            if (!c) {
                x += 0.6 * font.width * w;
                L = x;
                continue;
            }
            const int first = geometry->GetCount();
            // A glyph's strokes end at an empty line, the next header or a line starting with a
            // space. Other lines that cannot be read as a stroke are skipped without ending the
            // glyph.
            for (size_t i = c->firstLine; i < font.lines.size(); ++i) {
                const std::string& l = font.lines[i];
                if (l.empty() || l[0] == '[' || l[0] == ' ')
                    break;
                double n[5] = {0, 0, 0, 0, 0};
                CGeometrie* e = nullptr;
                // L holds two end points. A and R hold a centre, a radius and two angles in
                // degrees; A runs counter-clockwise, R clockwise with its numbers after the second
                // character.
                if (l[0] == 'L' && CommaNumbers(l.c_str() + 1, n, 4) == 4) {
                    e = new CSegment_type(CVector(n[0], n[1], 0), CVector(n[2], n[3], 0));
                } else if ((l[0] == 'A' && CommaNumbers(l.c_str() + 1, n, 5) == 5) ||
                           (l[0] == 'R' && l.size() > 2 && CommaNumbers(l.c_str() + 2, n, 5) == 5)) {
                    const CVector centre(n[0], n[1], 0);
                    const double a1 = DegToRad(n[3]), a2 = DegToRad(n[4]);
                    e = new CArc_type(centre + CVector(n[2] * std::cos(a1), n[2] * std::sin(a1), 0),
                                      centre + CVector(n[2] * std::cos(a2), n[2] * std::sin(a2), 0),
                                      static_cast<signed char>(l[0] == 'A' ? 1 : -1), centre);
                }
                if (!e)
                    continue;
                const CVector scale(w, s, 1.0);
                e->ScaleXYZ(&scale);
                // Tested after scaling, and before the list takes the element, so a stroke that
                // shrank to nothing is freed here.
                if (e->GetLength() < GEOM_TOL) {
                    delete e;
                    continue;
                }
                geometry->AddTail(e);
            }
            double minX = 0.0, W = 0.0;
            Glyph_Chain_Measure(geometry, first, &minX, &W);
            minX /= w;
            W /= w;
            // The glyph's left edge is put at x, whatever margin it has in the font. With x = 10,
            // minX = 1, W = 6, gap = 2 and w = 0.5, the origin goes to 9.5, the strokes cover 10
            // to 13 and the next glyph starts at 14.
            const double left = x;
            x -= minX * w;
            CMatrix44 M;
            if (onRadius || inRadius) {
                // The glyph stays rigid: its origin sits on the circle at phi, and it is turned to
                // the tangent at thetaC, half its width further on. With Rp = 50, x = 20 and a
                // width of 10 outside the arc, phi is -0.4 and thetaC -0.5 radians.
                const double thetaC = -sigma * (W * w / 2.0 + x) / Rp;
                const double beta = CVector(std::cos(thetaC - sigma * GEOM_PI_2), std::sin(thetaC - sigma * GEOM_PI_2), 0)
                                        .AngleXY();
                const double phi = -sigma * x / Rp;
                M = Turn(beta) * Move(Rp * std::cos(phi), Rp * std::sin(phi), 0) * Turn(startAngle) * Move(X, Y, Z);
            } else if (slanted) {
                M = Move(x, yoff, 0) * Turn(slant) * Move(X, Y, Z);
            } else {
                M = Move(X + x, Y + yoff, Z);
            }
            ForEachFrom(geometry, first, M);
            x += (W + minX + gap) * w;
            // After the last glyph the length stops at its right edge, without the gap, so that
            // justification and rules fit the visible text.
            L = last ? left + W * w : x;
        }
        // The rules, then the justification of the line with them.
        const int mode = onRadius ? 1 : inRadius ? 2 : slanted ? 3 : 0;
        const double ruleRadius = (mode == 1 || mode == 2) ? Rp : mode == 3 ? slant : 0.0;
        // On an arc the radius Rp already contains yoff; adding it here would count it twice.
        const double along = (mode == 1 || mode == 2) ? 0.0 : yoff;
        if (record->m_Strikeout)
            Engraving_Add_Rule(geometry, mode, P, startAngle, L, ruleRadius, 0.3 * font.height * s + along);
        if (record->m_Underline)
            Engraving_Add_Rule(geometry, mode, P, startAngle, L, ruleRadius, -s + along);
        const double shift = record->m_Justification == CGravure_dialog::JUSTIFY_CENTRE  ? L / 2.0
                             : record->m_Justification == CGravure_dialog::JUSTIFY_RIGHT ? L
                                                                                          : 0.0;
        if (shift != 0.0) {
            CMatrix44 J;
            // The letters run by -sigma * x / Rp, so the opposite sign turns the line back along
            // its arc. A centred line of length 50 at radius 50 turns by 0.5 radians.
            if (mode == 1 || mode == 2)
                J = Move(-X, -Y, -Z) * Turn(sigma * shift / Rp) * Move(X, Y, Z);
            else if (mode == 3)
                J = Move(-shift * std::cos(slant), -shift * std::sin(slant), 0);
            else
                J = Move(-shift, 0, 0);
            // Starting at lineFirst takes the rules along with the letters and leaves the lines
            // already justified in place.
            ForEachFrom(geometry, lineFirst, J);
        }
        yoff -= (font.height + lineGap) * s;
    }
    // Works on the whole list, as does the extrusion after it, so elements the caller left in
    // geometry would be mirrored too. The axis is the vertical line through X: right-justified
    // text ends up starting there.
    if (record->m_Mirror)
        for (POSITION pos = geometry->GetHeadPosition(); pos;)
            if (CGeometrie* g = Geom(geometry->GetNext(pos))) {
                g->Translate(-X, 0, 0);
                g->MirrorX();
                g->Translate(X, 0, 0);
            }
    if (std::fabs(D) > GEOM_TOL)
        Chain_Extrude_Z(geometry, D, secondContour, walls);
}

void Engraving_Build_OutlineText(CGravure_dialog* record, CGrElemTree* geometry, CGrElemTree* secondContour,
                                 CGrElemTree* walls, bool forPath)
{
    if (!record || !geometry)
        return;
    LOGFONT lf = record->m_LogFont;
    // Only the local copy is changed. The size set here does not reach the result, because the
    // scale below divides by the cell height measured from this font.
    lf.lfHeight = -96;
    lf.lfWeight = 400;
    lf.lfOutPrecision = 8;
    lf.lfClipPrecision = 0;
    lf.lfQuality = 2;
    CGlyphFont font;
    font.Reset();
    font.Create(lf);
    // A font without outline metrics has no cell height to scale by: nothing is built.
    if (!font.IsCreated() || font.Metrics().cellHeight <= 0.0)
        return;
    const OUTLINEFONTMETRICS& m = font.Metrics();
    const double cell = m.cellHeight;
    double s = record->m_Height.GetValue() / cell, w = record->m_Width.GetValue() * s / 100.0, yoff = 0.0;
    if (record->m_Subscript) {
        // The offset is scaled before s shrinks. Both scales then shrink by the same vertical
        // ratio, which keeps the letters' proportions.
        yoff = -m.subscriptOffsetY * s;
        s *= m.subscriptSizeY / cell;
        w *= m.subscriptSizeY / cell;
    } else if (record->m_Superscript) {
        yoff = m.superscriptOffsetY * s;
        s *= m.superscriptSizeY / cell;
        w *= m.superscriptSizeY / cell;
    }
    bool percent = false;
    const double v = SpacingValue(record->m_LineSpacing, &percent);
    // The pitch between lines in font units. A percentage applies to the whole pitch here, so 100%
    // is the font's own spacing, while a value in millimetres is added to it; the stroke builder
    // applies both to the gap alone.
    const double step = percent ? v / 100.0 * (cell + m.externalLeading) : cell + m.externalLeading + v / s;
    const double X = record->m_RefX.GetValue(), Y = record->m_RefY.GetValue(), Z = record->m_RefZ.GetValue();
    const double D = record->m_RefD.GetValue();
    // The text is built at the lower of the two heights whatever the sign of D: with Z = 0, D = 5
    // gives -5 to 0 and D = -5 gives 0 to 5.
    const double top = std::fmax(Z, Z - D), depth = std::fabs(D), bottom = top - depth;
    // The layout takes the values 0 to 3 and the options add separate bits: centred, underlined
    // text outside an arc is 1 + 4 + 32 = 37.
    int flags = record->m_TextOnArc ? 1 : record->m_TextInArc ? 2 : record->m_Slanted ? 3 : 0;
    if (record->m_Justification == CGravure_dialog::JUSTIFY_CENTRE)
        flags += 4;
    else if (record->m_Justification == CGravure_dialog::JUSTIFY_RIGHT)
        flags += 8;
    if (record->m_Strikeout)
        flags += 16;
    if (record->m_Underline)
        flags += 32;
    const std::vector<std::string> lines = TextLines(record->m_Text);
    for (const std::string& line : lines) {
        // A list for this line alone, so that mirroring and reversing do not touch the lines
        // before it.
        CGrElemTree temp;
        double length = 0.0;
        TextToOutlines(font, &temp, line.c_str(), record->m_CharSpacing, &length, flags, forPath, CVector(X, Y, bottom),
                       CVector(0, yoff, 0), DegToRad(record->m_StartAngle.GetValue()), w, s, record->m_Value.GetValue());
        if (record->m_Mirror) {
            for (POSITION pos = temp.GetHeadPosition(); pos;)
                if (CGeometrie* g = Geom(temp.GetNext(pos))) {
                    g->Translate(-X, 0, 0);
                    g->MirrorX();
                    g->Translate(X, 0, 0);
                }
            // A mirror turns the loops round: a path keeps its machining direction.
            if (forPath)
                Chains_Reverse(temp);
        }
        for (POSITION pos = temp.GetHeadPosition(); pos;)
            geometry->AddTail(temp.GetNext(pos));
        // RemoveAll rather than DeleteAll: geometry now holds the same element pointers.
        temp.RemoveAll();
        yoff -= step * s;
    }
    font.Free();
    // The contour lies at the bottom, so the negative depth raises the copies to the top.
    if (secondContour && walls && std::fabs(D) > GEOM_TOL)
        Chain_Extrude_Z(geometry, -depth, secondContour, walls);
}

void Engraving_Build_Path(CGravure_dialog* record, CGrElemTree* geometry, CGrElemTree* secondContour,
                          CGrElemTree* walls, bool forPath)
{
    // Both builders divide by scales made from the height and the width, so a zero in either ends
    // here with nothing built.
    if (!record || std::fabs(record->m_Height.GetValue()) < GEOM_TOL || std::fabs(record->m_Width.GetValue()) < GEOM_TOL)
        return;
    if (record->m_FontType == CGravure_dialog::FONT_WINDOWS)
        Engraving_Build_OutlineText(record, geometry, secondContour, walls, forPath);
    else
        Engraving_Build_StrokeText(record, geometry, secondContour, walls);
}
