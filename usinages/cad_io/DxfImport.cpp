/*
 * Reads a DXF drawing into the import's element, layer and line type lists. ReadDxfFile loads the
 * text, lets GuardPass check it, then has dxflib call dxf_adapter back for each pair and entity.
 * The add methods build elements and pass them to AddEntity, which puts them in the block being
 * defined or in m_Read. Block references become transformed copies through PlaceInsert and
 * PlaceBlock, which call each other for nested blocks. Finish must run before HandOver, since it
 * still adds copies to the list that HandOver passes on. The text helpers turn DXF codes into
 * plain Windows-1252 text.
 */
#include "cad_io/DxfImport.h"

#include <dl_dxf.h>
#include <sisl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>

#include <stdio_ext.h>
#include <strings.h>

#include "cad_io/DxfAdapter.h"
#include "geometry/Arc_type.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/SislCurve.h"
#include "geometry/Spline_type.h"
#include "geometry/Text_type.h"
#include "gl/wgl.h"

namespace {

constexpr double kDxfPi = 3.14159265358979323846;

// The hue and shade grid of colours 10 to 249: 24 hues of 15 degrees, five shades each in a
// full and a half-saturated form.
COLORREF GridColour(int index)
{
    // The tens give the hue and the last digit the shade. Index 30 is hue 30, shade 0: red is
    // full, green is (270 - 240) / 60 = 0.5 and blue is 0, so the colour is (255, 127, 0).
    const int k = (index - 10) / 10, shade = (index - 10) % 10;
    const double hue = 15.0 * k;
    double rgb[3];
    for (int c = 0; c < 3; ++c) {
        // Channel c of the fully saturated hue (HSV, value 1).
        const double h = std::fmod(hue + 360.0 - 120.0 * c, 360.0);
        double f;
        if (h <= 60.0 || h >= 300.0)
            f = 1.0;
        else if (h >= 120.0 && h <= 240.0)
            f = 0.0;
        else if (h < 120.0)
            f = (120.0 - h) / 60.0;
        else
            f = (h - 240.0) / 60.0;
        rgb[c] = 255.0 * f;
    }
    // Two neighbouring shades share a brightness: 0 and 1 use 255, 2 and 3 use 204, down to 8 and
    // 9 with 76.
    static const int values[5] = {255, 204, 153, 127, 76};
    const int v = values[shade / 2];
    BYTE out[3];
    for (int c = 0; c < 3; ++c) {
        double x = rgb[c];
        // An odd shade goes halfway to white before it is darkened. Index 31 turns (255, 127.5, 0)
        // into (255, 191.25, 127.5), which is stored as (255, 191, 127).
        if (shade % 2)
            x += (255.0 - x) / 2.0;
        // Fractions are cut rather than rounded: 127.5 is stored as 127.
        out[c] = static_cast<BYTE>(std::floor(x * v / 255.0 + 1e-9));
    }
    return RGB(out[0], out[1], out[2]);
}

struct Palette {
    COLORREF c[257];
    Palette()
    {
        c[0] = RGB(255, 255, 255);
        c[1] = RGB(255, 0, 0);
        c[2] = RGB(255, 255, 0);
        c[3] = RGB(0, 255, 0);
        c[4] = RGB(0, 255, 255);
        c[5] = RGB(0, 0, 255);
        c[6] = RGB(255, 0, 255);
        c[7] = RGB(255, 255, 255);
        c[8] = RGB(128, 128, 128);
        c[9] = RGB(192, 192, 192);
        for (int i = 10; i < 250; ++i)
            c[i] = GridColour(i);
        static const int greys[6] = {51, 91, 132, 173, 214, 255};
        for (int i = 0; i < 6; ++i)
            c[250 + i] = RGB(greys[i], greys[i], greys[i]);
        c[256] = RGB(0, 0, 0);
    }
};

// Palette entry at |c|, entry 1 beyond 256.
COLORREF ColourOf(int c)
{
    // INT32_MIN has no positive counterpart in an int, so it goes straight to 257, which the next
    // line maps to entry 1.
    const int a = c < 0 ? (c == INT32_MIN ? 257 : -c) : c;
    return DxfPaletteColour(a > 256 ? 1 : a);
}

bool ReadWholeFile(const char* path, std::string* out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    *out = ss.str();
    return true;
}

// Works on the half-open range a to b of the string. The carriage return is stripped too, so files
// with CRLF line ends give the same codes and values as files with LF.
std::string Trim(const std::string& s, size_t a, size_t b)
{
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r'))
        --b;
    return s.substr(a, b - a);
}

// The light pass ahead of dxflib: the group pairs must be pairs of an integer code and a
// value, and no count group may announce more items than pairs are left in the file (dxflib
// sizes its arrays from them before their data arrives). 0 when sound, else the line at fault.
int GuardPass(const std::string& text)
{
    // Lines are held as start and end offsets, so the text is copied only for the pair being
    // looked at.
    std::vector<std::pair<size_t, size_t>> lines;
    size_t a = 0;
    while (a < text.size()) {
        size_t b = text.find('\n', a);
        if (b == std::string::npos)
            b = text.size();
        lines.emplace_back(a, b);
        a = b + 1;
    }
    // A last line without a partner is left out of the count and is not examined.
    const long long pairs = static_cast<long long>(lines.size() / 2);
    if (pairs == 0)
        return 1;
    std::string entity;
    for (long long p = 0; p < pairs; ++p) {
        const std::string code = Trim(text, lines[2 * p].first, lines[2 * p].second);
        const std::string value = Trim(text, lines[2 * p + 1].first, lines[2 * p + 1].second);
        char* end = nullptr;
        errno = 0;
        const long c = std::strtol(code.c_str(), &end, 10);
        if (code.empty() || *end != '\0' || errno)
            return static_cast<int>(2 * p + 1);
        if (c == 0) {
            // What follows the end marker is not checked. A file without the marker passes as
            // well, once its last pair has been examined.
            if (value == "EOF")
                return 0;
            entity = value;
            continue;
        }
        const bool counted =
            (entity == "LWPOLYLINE" && c == 90) ||
            (entity == "SPLINE" && (c == 72 || c == 73 || c == 74)) ||
            (entity == "LEADER" && c == 76) ||
            (entity == "HATCH" && (c == 91 || c == 93 || c == 95 || c == 96 || c == 97 || c == 98));
        if (!counted)
            continue;
        errno = 0;
        const long long n = std::strtoll(value.c_str(), &end, 10);
        // Each announced item needs at least one pair of its own, so the pairs still to come are
        // an upper bound. With 100 pairs, a count read at p = 89 may announce at most 10 items.
        const long long left = pairs - p - 1;
        if (errno || n < 0 || n > left)
            return static_cast<int>(2 * p + 2);
    }
    return 0;
}

// The part of a SISL curve from parameter a to b.
SISLCurve* CurvePart(SISLCurve* curve, double a, double b)
{
    SISLCurve* part = nullptr;
    int st = 0;
    // A negative SISL status is an error and a positive one only a warning, so warnings still give
    // a curve. The caller owns the part returned.
    s1713(curve, a, b, &part, &st);
    if (st < 0) {
        if (part)
            freeCurve(part);
        return nullptr;
    }
    return part;
}

// Coordinates within the drawing range: finite and within a thousand kilometres. Beyond,
// the number is damage (curves of that size would take seconds to sample at the chord
// tolerance).
bool InRange(const CVector& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::fabs(p.x) <= DXF_RANGE &&
           std::fabs(p.y) <= DXF_RANGE && std::fabs(p.z) <= DXF_RANGE;
}

// An element whose points all lie in range (a damaged number gives none such).
bool Sane(CGraphicElem* e)
{
    // The specific types are tried first, each with its own points; the last branch checks another
    // CGeometrie by its two ends. An element that matches none of the casts passes.
    if (auto* a = dynamic_cast<CArc_type*>(e)) {
        CVector c(0, 0, 0);
        a->GetCenter(c.x, c.y, c.z);
        // The radius test is written as a negated "at most" so that a NaN, for which every such
        // comparison is false, is refused as well.
        if (!InRange(a->GetStart()) || !InRange(a->GetMiddle()) || !InRange(a->GetEnd()) || !InRange(c) ||
            !(std::fabs(a->GetRadius()) <= DXF_RANGE))
            return false;
    } else if (auto* p = dynamic_cast<CPolyline_type*>(e)) {
        for (UINT i = 0; i < p->GetCount(); ++i)
            if (!InRange(p->GetPoint(i)))
                return false;
    } else if (auto* s = dynamic_cast<CSpline_type*>(e)) {
        for (int i = 0; i < s->GetPoleCount(); ++i) {
            const C4dVector* q = s->GetPole(i);
            if (!InRange(CVector(q->x, q->y, q->z)) || !std::isfinite(q->w))
                return false;
        }
        // Poles in range are not enough: the sampled points are examined too when the spline has
        // them.
        if (const CPolyline_type* pl = s->GetPolyline())
            for (UINT i = 0; i < pl->GetCount(); ++i)
                if (!InRange(pl->GetPoint(i)))
                    return false;
    } else if (auto* t = dynamic_cast<CText_type*>(e)) {
        if (!InRange(t->GetPosition()) || !std::isfinite(t->GetHeight()) || !std::isfinite(t->GetAngle()))
            return false;
    } else if (auto* g = dynamic_cast<CGeometrie*>(e)) {
        CVector a(0, 0, 0), b(0, 0, 0);
        g->GetStartPoint(a.x, a.y, a.z);
        g->GetEndPoint(b.x, b.y, b.z);
        if (!InRange(a) || !InRange(b))
            return false;
    }
    return true;
}

}  // namespace

COLORREF DxfPaletteColour(int index)
{
    // Built on the first call and shared by later ones. An index outside 0 to 256 gets entry 1,
    // red.
    static const Palette palette;
    return index >= 0 && index <= 256 ? palette.c[index] : palette.c[1];
}

// Gives the point halfway along the arc that a bulge describes, so that the arc can be built from
// three points. The bulge is the arc's height over half its chord, positive when the arc runs
// counter-clockwise and so bows to the right of the chord. From (0, 0) to (2, 0) with bulge 1, h
// is (1, 0), s is 1 and u is (0, -1), which gives (1, -1): a half circle.
CVector BulgeMiddlePoint(const CVector& start, const CVector& end, double b)
{
    const CVector h = (end - start) / 2.0;
    const double xy = std::hypot(h.x, h.y);
    // Ends that coincide in plan give no direction to bow towards, and the division below would be
    // by zero.
    if (xy < 1e-12)
        return start;
    const double c = h.Length();
    const double s = b * c;
    const CVector u(h.y / xy, -h.x / xy, 0.0);
    return start + h + u * s;
}

std::string DxfCaretCodes(const std::string& text, const char* lineBreak)
{
    if (text.find('^') == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A caret that ends the text sees a zero here, matches no code and is copied as it is.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] != '^' || !(next == ' ' || next == 'I' || next == 'J')) {
            out += text[i];
            continue;
        }
        // "^ " stands for the caret itself, "^I" for a tab and "^J" for a line break, which each
        // caller writes its own way: MTEXT passes CR LF, TEXT an empty string.
        out += next == ' ' ? "^" : next == 'I' ? "\t" : lineBreak;
        ++i;
    }
    return out;
}

namespace {

// The length of a number (sign, digits, point, exponent) at raw[i], 0 when none is there.
size_t NumberLength(const std::string& raw, size_t i)
{
    size_t k = i;
    if (k < raw.size() && (raw[k] == '+' || raw[k] == '-'))
        ++k;
    const size_t digitsFrom = k;
    while (k < raw.size() && (std::isdigit(static_cast<unsigned char>(raw[k])) || raw[k] == '.'))
        ++k;
    // A sign alone is not a number, so "+;" gives 0.
    if (k == digitsFrom)
        return 0;
    if (k < raw.size() && (raw[k] == 'e' || raw[k] == 'E')) {
        size_t e = k + 1;
        if (e < raw.size() && (raw[e] == '+' || raw[e] == '-'))
            ++e;
        // The exponent is taken only when a digit follows it. "1.5e3" has length 5, while "2e" has
        // length 1 and its "e" stays in the text.
        if (e < raw.size() && std::isdigit(static_cast<unsigned char>(raw[e]))) {
            while (e < raw.size() && std::isdigit(static_cast<unsigned char>(raw[e])))
                ++e;
            k = e;
        }
    }
    return k - i;
}

}  // namespace

// Strips the formatting codes of a multi-line text in one pass over raw. Carets are resolved
// first, because a stack uses them as its separator: "\S1^ 2;" becomes "\S1^2;" and then gives
// "1^2". The input must already be in Windows-1252, as the \U case adds characters in that code
// page.
std::string MTextPlain(const std::string& text)
{
    const std::string raw = DxfCaretCodes(text, "\r\n");
    std::string out;
    out.reserve(raw.size());
    const size_t n = raw.size();
    // Skips a code's argument up to and including its ';' (to the end without one).
    auto skipArg = [&](size_t i) {
        const size_t semi = raw.find(';', i);
        return semi == std::string::npos ? n : semi + 1;
    };
    for (size_t i = 0; i < n;) {
        const char c = raw[i];
        // Bare braces only group formatting and are dropped; escaped ones reach the switch below
        // and are kept.
        if (c == '{' || c == '}') {
            ++i;
            continue;
        }
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= n)
            break;  // a lone backslash at the end
        const char code = raw[i + 1];
        switch (code) {
        case 'P':
        case 'N':
            out += "\r\n";
            i += 2;
            break;
        case '~':
            out += ' ';
            i += 2;
            break;
        case '\\':
        case '{':
        case '}':
            out += code;
            i += 2;
            break;
        case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': case 'X':
            // These codes switch a style on or off and take no argument, so what follows is text.
            i += 2;
            break;
        // The argument is measured instead of searched for up to the next ';', so a code written
        // without one does not swallow the text after it. "\H2.5x;abc" skips the number, the "x"
        // and the ';' and leaves "abc".
        case 'H': case 'W': case 'Q': case 'T': case 'A': case 'C': case 'c': {
            // A number (a height or width factor may end in "x"), then its ';' if it has one.
            i += 2 + NumberLength(raw, i + 2);
            if (i < n && raw[i] == 'x' && (code == 'H' || code == 'W' || code == 'T'))
                ++i;
            if (i < n && raw[i] == ';')
                ++i;
            break;
        }
        case 'f': case 'F': case 'p':
            i = skipArg(i + 2);
            break;
        case 'S': {
            // Stacked text: its parts as written around their '/', '#' or '^', up to ';'
            // (an escaped "\;" is a ';' of the text).
            i += 2;
            for (; i < n && raw[i] != ';'; ++i) {
                if (raw[i] == '\\' && i + 1 < n && raw[i + 1] == ';')
                    ++i;
                out += raw[i];
            }
            if (i < n)
                ++i;
            break;
        }
        case 'U':
            // \U+XXXX: the character where Windows-1252 has it.
            if (i + 6 < n && raw[i + 2] == '+') {
                // The four hexadecimal digits are encoded as UTF-8 because the conversion below
                // takes that form. E9 is two bytes long: C0 | 3 = C3, then 80 | 29 = A9.
                const unsigned long u = std::strtoul(raw.substr(i + 3, 4).c_str(), nullptr, 16);
                std::string utf8;
                if (u < 0x80) {
                    utf8 += static_cast<char>(u);
                } else if (u < 0x800) {
                    utf8 += static_cast<char>(0xC0 | (u >> 6));
                    utf8 += static_cast<char>(0x80 | (u & 0x3F));
                } else {
                    utf8 += static_cast<char>(0xE0 | (u >> 12));
                    utf8 += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                    utf8 += static_cast<char>(0x80 | (u & 0x3F));
                }
                out += Utf8ToCp1252(utf8);
                // Seven characters are used up: the backslash, the U, the plus sign and four
                // digits.
                i += 7;
                break;
            }
            out += '\\';
            out += code;
            i += 2;
            break;
        default:
            // An unknown code stays as it is written.
            out += '\\';
            out += code;
            i += 2;
            break;
        }
    }
    // A break that ends the text starts no line of its own.
    if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0)
        out.resize(out.size() - 2);
    return out;
}

// Replaces the %% codes of a text. The bytes written are Windows-1252, so the callers convert from
// UTF-8 with Text first; run in the other order, a lone D8 or B0 would be an invalid UTF-8
// sequence.
std::string DxfSpecialChars(const std::string& text)
{
    if (text.find("%%") == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        if (text[i] != '%' || i + 2 >= n || text[i + 1] != '%') {
            out += text[i++];
            continue;
        }
        const char code = text[i + 2];
        switch (code) {
        case 'c': case 'C':
            out += '\xD8';
            i += 3;
            continue;
        case 'd': case 'D':
            out += '\xB0';
            i += 3;
            continue;
        case 'p': case 'P':
            out += '\xB1';
            i += 3;
            continue;
        case '%':
            out += '%';
            i += 3;
            continue;
        // Underline, overline and strike-through switches have no plain text form and are dropped.
        case 'u': case 'U': case 'o': case 'O': case 'k': case 'K':
            i += 3;
            continue;
        default:
            break;
        }
        // Three digits name a character by its number: "%%065" gives "A". Zero and numbers above
        // 255 do not fit a character here, so "%%300" stays as written.
        if (i + 4 < n && std::isdigit(static_cast<unsigned char>(code)) && std::isdigit(static_cast<unsigned char>(text[i + 3]))
            && std::isdigit(static_cast<unsigned char>(text[i + 4]))) {
            const int v = std::atoi(text.substr(i + 2, 3).c_str());
            if (v > 0 && v < 256) {
                out += static_cast<char>(v);
                i += 5;
                continue;
            }
        }
        // Only one character is copied when no code matches, so the second '%' is looked at again
        // as a possible start.
        out += text[i++];
    }
    return out;
}

CDxfImport::CDxfImport() = default;

// The layer and line type records are owned here through raw pointers, created in addLayer and
// addLinetype.
CDxfImport::~CDxfImport()
{
    for (CDxfLayerRecord* r : m_LayerRecords)
        delete r;
    for (CDxfLineTypeRecord* r : m_LineTypeRecords)
        delete r;
    m_Elements.RemoveAll();
}

// Returns 1 when the whole file was read and 0 when it failed, with the reason in the report.
// After a failure inside dxflib or during placing, the elements read so far are still handed over,
// so a result of 0 does not mean an empty list.
int ReadDxfFile(CDxfImport* import, const char* path)
{
    import->m_Report.Reset(path);
    std::string text;
    if (!path || !ReadWholeFile(path, &text)) {
        import->m_Report.Fail(IMPORT_CANNOT_OPEN);
        return 0;
    }
    if (const int line = GuardPass(text)) {
        import->m_Report.Fail(IMPORT_DAMAGED, line);
        return 0;
    }
    dxf_adapter adapter;
    adapter.SetImport(import);
    import->m_Adapter = &adapter;
    bool ok = false;
    // The list may already hold elements from before, so the report gets the difference.
    const int before = import->m_Elements.GetCount();
    try {
        // The file form: only it hands every group pair to the adapter. The file is read
        // here rather than by DL_Dxf::in so that its two stdio calls a line (fgets, feof)
        // skip the stream's lock, which a program with threads otherwise takes each time.
        DL_Dxf reader;
        // Closes the file when the try block is left, by an exception too.
        struct Close {
            void operator()(FILE* f) const { std::fclose(f); }
        };
        // If the file cannot be opened this second time, ok stays false and the read ends as
        // damaged.
        std::unique_ptr<FILE, Close> file(std::fopen(path, "r"));
        if (file) {
            __fsetlocking(file.get(), FSETLOCKING_BYCALLER);
            // dxflib reads numbers through streams of the global locale: the classic one
            // (a dot) for the time of the read.
            struct GlobalLocale {
                // The initialiser installs the classic locale and keeps the one it replaces; the
                // destructor puts that back, also when dxflib or a callback throws. The change
                // applies to the whole program while the read lasts.
                std::locale previous = std::locale::global(std::locale::classic());
                ~GlobalLocale() { std::locale::global(previous); }
            } classic;
            while (reader.readDxfGroups(file.get(), &adapter)) {
            }
            ok = true;
        }
        // Inside the try block, so that an exception while late references are placed counts as a
        // failed read instead of leaving this function.
        adapter.Finish();
    } catch (...) {
        ok = false;
    }
    // Must come after Finish, which still adds copies, and before the adapter is destroyed, since
    // its destructor deletes what is left in m_Read.
    adapter.HandOver();
    import->m_Adapter = nullptr;
    import->m_Report.m_Elements = import->m_Elements.GetCount() - before;
    if (!ok) {
        import->m_Report.Fail(IMPORT_DAMAGED);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------

dxf_adapter::~dxf_adapter()
{
    // m_Read holds elements here only if HandOver did not run. Block definitions are always
    // deleted, since placing a block adds copies and not the elements themselves. An item that is
    // a reference has a null element, which delete accepts.
    for (CGraphicElem* e : m_Read)
        delete e;
    for (auto& kv : m_Blocks)
        for (Item& it : kv.second.items)
            delete it.elem;
}

// The result depends on $ACADVER having been met already, so names and texts read before it are
// taken as they are.
std::string dxf_adapter::Text(const std::string& s) const
{
    return m_Utf8 ? Utf8ToCp1252(s) : s;
}

void dxf_adapter::SkipKind(const char* kind)
{
    if (m_Import)
        m_Import->m_Report.CountSkipped(kind);
}

// Sees each pair ahead of the add call it leads to, and collects what that call does not deliver:
// dashes, MTEXT rotation, vertex flags and the names of entities that are not imported. The
// m_Current members belong to the entity being read, the m_Finishing ones to the entity that
// dxflib is about to deliver.
void dxf_adapter::processCodeValuePair(unsigned int groupCode, const std::string& groupValue)
{
    if (groupCode == 0) {
        // A 0 group opens a new entity and at the same time makes dxflib deliver the previous one.
        // The collected values move over now, before the next entity's pairs can overwrite them.
        m_Finishing = m_Current;
        m_FinishingRotation = m_CurrentRotation;
        // The swap hands over the pieces without copying; the clear removes what the previous
        // entity had left in the other string.
        m_FinishingChunks.swap(m_CurrentChunks);
        m_CurrentChunks.clear();
        m_FinishingDashes.swap(m_CurrentDashes);
        m_CurrentDashes.clear();
        m_Current = groupValue;
        m_CurrentRotation = TextRotation();
        m_FinishingVertexFlags = m_CurrentVertexFlags;
        m_CurrentVertexFlags = 0;
        // The name of a section or block arrives in a later group 2, so a flag marks that the next
        // one is that name.
        if (groupValue == "SECTION")
            m_SectionNameNext = true;
        else if (groupValue == "ENDSEC")
            m_Section.clear();
        else if (groupValue == "BLOCK")
            m_BlockNameNext = true;
        else if (groupValue == "ENDBLK")
            m_PairBlock.clear();
        else if (m_Section == "ENTITIES" || m_Section == "BLOCKS") {
            static const char* const handled[] = {
                "POINT", "LINE", "ARC", "CIRCLE", "ELLIPSE", "LWPOLYLINE", "POLYLINE", "VERTEX",
                "SEQEND", "SPLINE", "TEXT", "MTEXT", "INSERT"};
            bool known = false;
            for (const char* h : handled)
                known = known || groupValue == h;
            if (known)
                return;
            // In a block, counted each time the block is placed.
            if (m_Section == "BLOCKS") {
                // Kept by block name, with a count for each kind. PlaceInsert multiplies the
                // counts by the number of cells it places.
                auto& kinds = m_BlockSkipped[m_PairBlock];
                auto it = std::find_if(kinds.begin(), kinds.end(),
                                       [&](const std::pair<std::string, int>& k) { return k.first == groupValue; });
                if (it == kinds.end())
                    kinds.emplace_back(groupValue, 1);
                else
                    ++it->second;
            } else {
                SkipKind(groupValue.c_str());
            }
        }
        return;
    }
    // Only the first group 2 after BLOCK is its name. The flag is cleared so that a group 2 of an
    // entity in the block does not rename it.
    if (groupCode == 2 && m_BlockNameNext) {
        m_PairBlock = groupValue;
        m_BlockNameNext = false;
        return;
    }
    if (groupCode == 2 && m_SectionNameNext) {
        m_Section = groupValue;
        m_SectionNameNext = false;
        return;
    }
    if (m_Current == "MTEXT" && (groupCode == 50 || groupCode == 11 || groupCode == 21)) {
        std::istringstream in(groupValue);
        // A new stream takes the global locale, so the dot is set as the decimal sign for this one
        // explicitly.
        in.imbue(std::locale::classic());
        double v = 0;
        // A value that does not parse leaves its flag unset, so addMText falls back to the
        // direction or to no rotation.
        if (in >> v) {
            if (groupCode == 50) {
                m_CurrentRotation.hasAngle = true;
                m_CurrentRotation.degrees = v;
            } else {
                m_CurrentRotation.hasDirection = true;
                (groupCode == 11 ? m_CurrentRotation.dx : m_CurrentRotation.dy) = v;
            }
        }
    }
    if (m_Current == "LTYPE" && groupCode == 49) {
        std::istringstream in(groupValue);
        in.imbue(std::locale::classic());
        double v = 0;
        if (in >> v && std::isfinite(v))
            m_CurrentDashes.push_back(v);
    }
    // addVertex needs these flags to tell the face records of a polyface mesh from real vertices.
    if (m_Current == "VERTEX" && groupCode == 70)
        m_CurrentVertexFlags = std::atoi(groupValue.c_str());
}

void dxf_adapter::setVariableString(const std::string& key, const std::string& value, int)
{
    // Texts are UTF-8 from AC1021 on.
    if (key == "$ACADVER")
        m_Utf8 = value.size() >= 6 && value.compare(0, 2, "AC") == 0 && std::atoi(value.c_str() + 2) >= 1021;
}

// Builds the axes of an object coordinate system from its normal by the DXF arbitrary axis rule.
// It reads the extrusion that dxflib holds at the moment, so it must be called while the entity is
// being delivered.
CMatrix44 dxf_adapter::GetExtrusionMatrix()
{
    CMatrix44 m;
    const double* d = getExtrusion()->getDirection();
    CVector n(d[0], d[1], d[2]);
    // The usual upward normal needs no change, and leaving here gives an identity without rounding
    // errors.
    if (std::fabs(n.x) < 5e-7 && std::fabs(n.y) < 5e-7 && std::fabs(n.z - 1.0) < 5e-7)
        return m;
    // A zero or non-finite normal has no direction to normalise, so the entity is kept as if it
    // were in world coordinates.
    if (!(n.Length() > 1e-12) || !std::isfinite(n.Length()))
        return m;
    n.Normalize();
    // Crossing with Z would degenerate for a normal close to Z, so Y is used there. For (0, 0, -1)
    // this gives the X axis (-1, 0, 0) and the Y axis (0, 1, 0): the point (5, 2, 0) lands on (-5,
    // 2, 0), mirrored.
    CVector ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? CVector(0, 1, 0).Cross(n)
                                                                          : CVector(0, 0, 1).Cross(n);
    ax.Normalize();
    CVector ay = n.Cross(ax);
    ay.Normalize();
    // The inverse of the matrix of columns Ax, Ay, N: its rows.
    m.SetRows(ax, ay, n);
    return m;
}

// The comparison is case-sensitive. The index serves the name, used-flag and record lists alike,
// which addLayer fills in step.
int dxf_adapter::FindLayer(const std::string& rawName)
{
    const std::string name = Text(rawName);
    for (size_t i = 0; i < m_Import->m_LayerRecords.size(); ++i)
        if (name == m_Import->m_LayerRecords[i]->name) {
            m_Import->m_LayerUsed[static_cast<INT_PTR>(i)] = 1;
            return static_cast<int>(i);
        }
    return -1;
}

void dxf_adapter::ApplyAttributes(CGraphicElem* e, bool objectCoordinates)
{
    const DL_Attributes a = getAttributes();
    const int c = a.getColor();
    // 0 is BYBLOCK and 256 is BYLAYER; both are stored as -1, meaning no colour of its own.
    // CurrentByBlock keeps the difference for entities in a block.
    const int colour = (c == 0 || c == 256) ? -1 : static_cast<int>(ColourOf(c));
    const int layer = FindLayer(a.getLayer());
    e->GetAttributes().Set(colour, layer, FindLineType(a.getLinetype(), layer), nullptr);
    // The matrix goes on last, when the element has its full geometry in object coordinates.
    // Callers pass false for entities whose points are already in world coordinates.
    if (objectCoordinates)
        e->Transform(GetExtrusionMatrix());
}

// Takes ownership of the element, so the caller must not use it afterwards: it is stored or, when
// a coordinate is out of range, counted as damaged and deleted.
void dxf_adapter::AddEntity(CGraphicElem* e)
{
    if (!Sane(e)) {
        m_Import->m_Report.CountDamaged(m_Finishing.c_str());
        delete e;
        return;
    }
    if (m_Block) {
        Item it;
        it.elem = e;
        // The flags are taken now because dxflib's attributes will belong to another entity by the
        // time the block is placed.
        it.byBlock = CurrentByBlock();
        m_Block->items.push_back(it);
    } else {
        m_Read.push_back(e);
    }
}

void dxf_adapter::HandOver()
{
    m_Import->m_Elements.AddTailElems(m_Read);
    // Emptied so that the destructor does not delete elements that now belong to the import.
    m_Read.clear();
}

// Appends to four parallel lists, the three of the import and m_LayerLineTypes. They must grow
// together, because one index addresses them all. A repeated name adds a second entry, but
// FindLayer returns the first.
void dxf_adapter::addLayer(const DL_LayerData& data)
{
    CDxfLayerRecord* r = new CDxfLayerRecord;
    const std::string name = Text(data.name);
    // A longer name is cut to the record's fixed buffer, with one byte kept for the terminating
    // zero.
    const size_t n = std::min<size_t>(name.size(), sizeof(r->name) - 1);
    std::memcpy(r->name, name.data(), n);
    r->name[n] = 0;
    const int c = getAttributes().getColor();
    r->colour = ColourOf(c);
    // A negative colour number marks a layer that is switched off; ColourOf uses its absolute
    // value, so the colour itself is kept.
    r->visible = c >= 0;
    m_Import->m_LayerNames.Add(CString(r->name));
    m_Import->m_LayerUsed.Add(0);
    m_Import->m_LayerRecords.push_back(r);
    m_LayerLineTypes.push_back(getAttributes().getLinetype());
}

// Turns signed dash lengths into alternating dash and gap lengths that start with a dash and end
// with a gap. For 12.7, -6.35, 0, -6.35 the four runs stay apart and give 13, 6, 1, 6: the zero is
// a dot, raised to the minimum of 1.
std::vector<unsigned> DxfDashPattern(const std::vector<double>& dashes)
{
    // Runs of dashes (and dots) and of gaps, each the sum of its elements.
    std::vector<std::pair<bool, double>> runs;
    for (double d : dashes) {
        const bool on = d >= 0;
        if (!runs.empty() && runs.back().first == on)
            runs.back().second += std::fabs(d);
        else
            runs.emplace_back(on, std::fabs(d));
    }
    if (runs.size() < 2)
        return {};  // all dash: continuous; all gap: nothing to draw with
    // Starting with a dash: a leading gap moves to the end, or joins a trailing one.
    if (!runs.front().first) {
        // The pattern repeats, so moving its start changes only the phase. -3, 5 becomes 5, 3, and
        // -3, 5, -2 becomes 5, 5 because the two gaps meet at the seam.
        if (!runs.back().first) {
            runs.back().second += runs.front().second;
        } else {
            runs.push_back(runs.front());
        }
        runs.erase(runs.begin());
    }
    // A dash at the end meets the first one when the pattern repeats, so they are merged: 5, -3, 2
    // becomes 7, 3.
    if (runs.back().first && runs.size() > 1) {
        runs.front().second += runs.back().second;
        runs.pop_back();
    }
    std::vector<unsigned> pattern;
    // Each length is rounded and kept between 1 and 255; a zero would make a dash or gap vanish.
    for (const auto& r : runs)
        pattern.push_back(static_cast<unsigned>(std::max(1.0, std::min(255.0, std::round(r.second)))));
    return pattern;
}

// The dashes come from m_FinishingDashes, which the pair reader filled as this line type was read.
// The names, used flags and records are parallel lists that FindLineType addresses by one index.
void dxf_adapter::addLinetype(const DL_LinetypeData& data)
{
    auto* r = new CDxfLineTypeRecord;
    r->definition = CString(Text(data.description).c_str());
    r->pattern = DxfDashPattern(m_FinishingDashes);
    m_FinishingDashes.clear();
    m_Import->m_LineTypeNames.Add(CString(Text(data.name).c_str()));
    m_Import->m_LineTypeUsed.Add(0);
    m_Import->m_LineTypeRecords.push_back(r);
}

int dxf_adapter::FindLineType(const std::string& rawName, int layer)
{
    std::string name = rawName;
    if (name.empty() || (strcasecmp(name.c_str(), "BYLAYER") == 0)) {
        // An entity without a known layer has nothing to inherit from and is drawn continuous.
        if (layer < 0 || static_cast<size_t>(layer) >= m_LayerLineTypes.size())
            return -1;
        name = m_LayerLineTypes[static_cast<size_t>(layer)];
    }
    // Tested again because the name may now be the layer's own, which can itself be empty or
    // continuous.
    if (name.empty() || (strcasecmp(name.c_str(), "BYBLOCK") == 0) || (strcasecmp(name.c_str(), "BYLAYER") == 0)
        || (strcasecmp(name.c_str(), "CONTINUOUS") == 0))
        return -1;
    const CString wanted(Text(name).c_str());
    for (INT_PTR i = 0; i < m_Import->m_LineTypeNames.GetSize(); ++i)
        if (m_Import->m_LineTypeNames[i].CompareNoCase(wanted) == 0) {
            // A line type without dashes is the same as a continuous line, so it is not marked
            // used.
            if (m_Import->m_LineTypeRecords[static_cast<size_t>(i)]->pattern.empty())
                return -1;
            m_Import->m_LineTypeUsed[i] = 1;
            return static_cast<int>(i);
        }
    return -1;
}

void dxf_adapter::addBlock(const DL_BlockData& data)
{
    // A block defined twice keeps its last definition: the old elements are deleted before the
    // entry is reset. m_Block may point into the map because std::map does not move its entries
    // when others are added.
    Block& b = m_Blocks[data.name];
    for (Item& it : b.items)
        delete it.elem;
    b = Block();
    b.base = CVector(data.bpx, data.bpy, data.bpz);
    m_Block = &b;
}

void dxf_adapter::endBlock()
{
    m_Block = nullptr;
}

void dxf_adapter::addPoint(const DL_PointData& d)
{
    CPoint_type* p = new CPoint_type(d.x, d.y, d.z);
    // Points, like lines, are given in world coordinates, so the extrusion matrix must not be
    // applied to them.
    ApplyAttributes(p, false);
    AddEntity(p);
}

void dxf_adapter::addLine(const DL_LineData& d)
{
    const CVector a(d.x1, d.y1, d.z1), b(d.x2, d.y2, d.z2);
    // Short lines are kept (a drawing's fine detail); only a line without length is dropped.
    if (!(a.Dist2(b) > 0)) {
        m_Import->m_Report.CountDropped("lignes de longueur nulle");
        return;
    }
    CSegment_type* s = new CSegment_type(d.x1, d.y1, d.z1, d.x2, d.y2, d.z2);
    ApplyAttributes(s, false);
    AddEntity(s);
}

// The arc is rebuilt from three points, its start, middle and end, in object coordinates;
// ApplyAttributes then brings it to the world. Radius, angles and centre are checked first, so
// that the points are computed from finite numbers.
void dxf_adapter::addArc(const DL_ArcData& d)
{
    if (!(d.radius > 0 && d.radius <= DXF_RANGE) || !std::isfinite(d.angle1) || !std::isfinite(d.angle2) ||
        !InRange(CVector(d.cx, d.cy, d.cz))) {
        m_Import->m_Report.CountDamaged("ARC");
        return;
    }
    double a1 = d.angle1 * kDxfPi / 180.0, a2 = d.angle2 * kDxfPi / 180.0;
    // The double fmod brings a negative sweep into one positive turn. From 350 to 10 degrees the
    // difference is -340, which becomes 20, so the end is 370 and the middle 360, on the short
    // side where it belongs.
    a2 = a1 + std::fmod(std::fmod(a2 - a1, 2 * kDxfPi) + 2 * kDxfPi, 2 * kDxfPi);  // a2 >= a1, in one turn
    const double am = (a1 + a2) / 2.0;
    const double r = d.radius;
    const CVector s(d.cx + r * std::cos(a1), d.cy + r * std::sin(a1), d.cz);
    const CVector m(d.cx + r * std::cos(am), d.cy + r * std::sin(am), d.cz);
    const CVector e(d.cx + r * std::cos(a2), d.cy + r * std::sin(a2), d.cz);
    // An arc too small for its three points is its chord, or nothing.
    CGeometrie* arc = Elem_From_3Points(s, m, e);
    if (!arc)
        return;
    ApplyAttributes(arc);
    AddEntity(arc);
}

void dxf_adapter::addCircle(const DL_CircleData& d)
{
    if (!(d.radius > 0 && d.radius <= DXF_RANGE) || !InRange(CVector(d.cx, d.cy, d.cz))) {
        m_Import->m_Report.CountDamaged("CIRCLE");
        return;
    }
    const double r = d.radius;
    const CVector right(d.cx + r, d.cy, d.cz), top(d.cx, d.cy + r, d.cz), left(d.cx - r, d.cy, d.cz),
        bottom(d.cx, d.cy - r, d.cz);
    // A circle is stored as two counter-clockwise half arcs, since three points cannot describe a
    // closed turn. They share their end points, and each gets its own attributes and matrix.
    CArc_type* upper = Arc_From_3Points(right, top, left);
    CArc_type* lower = upper ? Arc_From_3Points(left, bottom, right) : nullptr;
    if (!lower) {
        // A circle too small for the three-point form.
        delete upper;
        return;
    }
    ApplyAttributes(upper);
    AddEntity(upper);
    ApplyAttributes(lower);
    AddEntity(lower);
}

void dxf_adapter::addEllipse(const DL_EllipseData& d)
{
    // The negated form refuses NaN along with zero, negative ratios and ratios above 1, before the
    // ratio is used as a divisor.
    if (!(d.ratio > 0.0 && d.ratio <= 1.0)) {
        m_Import->m_Report.CountDamaged("ELLIPSE");
        return;
    }
    const double* ext = getExtrusion()->getDirection();
    double normal[3] = {ext[0], ext[1], ext[2]};
    double centre[3] = {d.cx, d.cy, d.cz};
    double major[3] = {d.mx, d.my, d.mz};
    const CVector mj(d.mx, d.my, d.mz), nv(ext[0], ext[1], ext[2]);
    if (!(mj.Length() > 1e-9) || !(nv.Length() > 1e-9) || !std::isfinite(d.angle1) || !std::isfinite(d.angle2) ||
        !InRange(mj) || !InRange(nv) || !InRange(CVector(d.cx, d.cy, d.cz))) {
        m_Import->m_Report.CountDamaged("ELLIPSE");
        return;
    }
    CSislCurve full;
    int st = 0;
    // SISL wants the major axis over the minor one, the inverse of the DXF ratio: 0.5 is passed as
    // 2.
    s1522(normal, centre, major, 1.0 / d.ratio, 3, full.Out(), &st);
    if (st < 0 || !full)
        return;
    CSpline_type* spline = new CSpline_type();
    // Only angles of 0 and a full turn, within a small tolerance, take the complete curve. Other
    // pairs are cut out of it below.
    const bool isFull = std::fabs(d.angle1) < 5e-5 && std::fabs(d.angle2 - 2 * kDxfPi) < 5e-5;
    if (isFull) {
        // Release gives up the wrapper's hold on the curve, so its destructor does not free what
        // the spline now has.
        spline->SetDefinition(full.Release());
    } else {
        // s1522 starts at the major axis end and runs counter-clockwise about the normal over
        // four equal quarters, each the image of a quarter of the circle: the parameter of
        // angle t is found on the curve itself.
        CVector n = nv;
        n.Normalize();
        // Normal cross major points a quarter turn counter-clockwise from the major axis, the
        // direction in which the DXF angles grow. Its length is then set to the minor half axis.
        CVector minor = n.Cross(mj);
        minor.SetLength(mj.Length() * d.ratio);
        const CVector c(d.cx, d.cy, d.cz);
        double t1 = d.angle1, t2 = d.angle2;
        t1 = std::fmod(std::fmod(t1, 2 * kDxfPi) + 2 * kDxfPi, 2 * kDxfPi);
        t2 = std::fmod(std::fmod(t2, 2 * kDxfPi) + 2 * kDxfPi, 2 * kDxfPi);
        // The curve's parameter of the point at angle t (0 is the curve's start).
        auto paramOf = [&](double t, double* out) {
            // At the seam the start and the end of the closed curve are the same point, so a
            // nearest-point search could answer with either. The start is chosen here and the end
            // is corrected after both calls.
            if (t < 1e-9 || t > 2 * kDxfPi - 1e-9) {
                *out = full.StartParam();
                return true;
            }
            const CVector p = c + mj * std::cos(t) + minor * std::sin(t);
            double pt[3] = {p.x, p.y, p.z}, par = 0, dist = 0;
            int s = 0;
            // Finds the parameter of the curve point closest to p, which lies on the ellipse by
            // construction.
            s1957(full.Get(), pt, 3, 0.0, 1e-9, &par, &dist, &s);
            if (s < 0)
                return false;
            *out = par;
            return true;
        };
        double p1 = 0, p2 = 0;
        if (!paramOf(t1, &p1) || !paramOf(t2, &p2)) {
            delete spline;
            return;
        }
        // An end angle on the seam means the end of the curve. From pi to a full turn, t2 wraps to
        // 0 and yields the start parameter; without this step the part would run back to the
        // start.
        if (p2 <= full.StartParam() + 1e-12)
            p2 = full.EndParam();
        // Across the seam (p2 below p1) s1713 runs round the closed curve.
        SISLCurve* part = CurvePart(full.Get(), p1, p2);
        if (!part) {
            delete spline;
            return;
        }
        spline->SetDefinition(part);
    }
    // Samples the curve before AddEntity, so that its check also sees the sampled points.
    spline->UpdatePolyline();
    ApplyAttributes(spline, false);
    AddEntity(spline);
}

// Frees the vertex memory as well, so that one very large polyline does not hold it for the rest
// of the read. m_Poly is left alone: FinishPolyline still reads its flags after this call.
void dxf_adapter::ResetPolyline()
{
    m_Kind = KIND_NONE;
    m_Vertices.clear();
    m_Vertices.shrink_to_fit();
    m_PolyOld = m_PolyMesh = false;
}

void dxf_adapter::addPolyline(const DL_PolylineData& d)
{
    ResetPolyline();
    ResetSpline();
    m_Kind = KIND_POLYLINE;
    m_Poly = d;
    // dxflib delivers both polyline forms through this method, so the entity name tells them
    // apart.
    m_PolyOld = m_Finishing == "POLYLINE";
    // Flag 16 marks a polygon mesh and 64 a polyface mesh. Flag 8, tested next, marks a 3D
    // polyline, whose vertices are in world coordinates.
    m_PolyMesh = m_PolyOld && (d.flags & (16 | 64)) != 0;
    m_PolyObject = !(m_PolyOld && (d.flags & 8));
    m_FaceRecords = 0;
    // The kind stays KIND_POLYLINE with m_PolyMesh set, so addVertex ignores the mesh's vertices
    // until endSequence resets the state.
    if (m_PolyMesh) {
        SkipKind((d.flags & 64) ? "POLYLINE (maillage polyface)" : "POLYLINE (maillage)");
        return;
    }
    if (!m_PolyOld) {
        // The guard pass bounded the count by the file's pairs.
        m_Vertices.reserve(4 * (static_cast<size_t>(d.number) + 1));
        // Without vertices addVertex is not reached, and nothing else would end this polyline.
        if (d.number == 0)
            ResetPolyline();
    }
}

void dxf_adapter::addVertex(const DL_VertexData& d)
{
    if (m_Kind != KIND_POLYLINE || m_PolyMesh)
        return;
    // In a polyface mesh, flag 128 without 64 describes a face by vertex numbers and carries no
    // position of its own.
    if (m_PolyOld && (m_FinishingVertexFlags & 128) && !(m_FinishingVertexFlags & 64))
        return;  // a face record
    // An LWPOLYLINE gives one elevation for the whole outline, while the vertices of a POLYLINE
    // carry their own height.
    const double z = m_PolyOld ? d.z : d.z + m_Poly.elevation;
    m_Vertices.insert(m_Vertices.end(), {d.x, d.y, z, d.bulge});
    // An LWPOLYLINE has no closing entity, so the announced count ends it. A POLYLINE waits for
    // SEQEND in endSequence.
    if (!m_PolyOld && m_Vertices.size() / 4 >= m_Poly.number)
        FinishPolyline();
}

void dxf_adapter::endSequence()
{
    if (m_Kind == KIND_POLYLINE && m_PolyOld) {
        if (m_PolyMesh)
            ResetPolyline();
        else
            FinishPolyline();
    }
}

// Turns the collected vertices into elements. The values are moved into locals and the state is
// reset first, so that each return below leaves the adapter ready for the next entity.
void dxf_adapter::FinishPolyline()
{
    std::vector<double> v;
    v.swap(m_Vertices);
    const bool objectCoordinates = m_PolyObject;
    ResetPolyline();
    size_t n = v.size() / 4;
    if (n == 0)
        return;
    // A closed outline repeats its first vertex, so the closing edge is handled like the others.
    // The bulge of the last entry is not used, as no edge starts there.
    if (m_Poly.flags & 1) {
        v.insert(v.end(), v.begin(), v.begin() + 4);
        ++n;
    }
    for (size_t i = 0; i < n; ++i)
        if (!InRange(CVector(v[4 * i], v[4 * i + 1], v[4 * i + 2]))) {
            m_Import->m_Report.CountDamaged(m_PolyOld ? "POLYLINE" : "LWPOLYLINE");
            return;
        }
    const char* kind = m_PolyOld ? "POLYLINE" : "LWPOLYLINE";
    bool anyArc = false;
    // A bulge counts only if its edge has a length in plan. When none does, the outline stays one
    // polyline element.
    for (size_t i = 0; i + 1 < n && !anyArc; ++i)
        anyArc = v[4 * i + 3] != 0.0 && std::isfinite(v[4 * i + 3]) &&
                 std::hypot(v[4 * (i + 1)] - v[4 * i], v[4 * (i + 1) + 1] - v[4 * i + 1]) >= 1e-9;
    if (!anyArc) {
        std::vector<CVector> pts;
        pts.reserve(n);
        for (size_t i = 0; i < n; ++i)
            pts.emplace_back(v[4 * i], v[4 * i + 1], v[4 * i + 2]);
        CPolyline_type* poly = new CPolyline_type(static_cast<UINT>(pts.size()), pts.data());
        ApplyAttributes(poly, objectCoordinates);
        AddEntity(poly);
        return;
    }
    // With bulges: each bulged edge is its own arc, each run of straight edges a segment or a
    // polyline, in the order of the vertices.
    std::vector<CGraphicElem*> out;
    std::vector<CVector> run;
    auto flushRun = [&]() {
        // A run of a single point comes from coincident vertices and yields nothing.
        if (run.size() == 2)
            out.push_back(new CSegment_type(run[0], run[1]));
        else if (run.size() > 2)
            out.push_back(new CPolyline_type(static_cast<UINT>(run.size()), run.data()));
        run.clear();
    };
    bool damaged = false;
    // Edge i runs from vertex i - 1 to i and takes its bulge from its first vertex. With vertices
    // A, B, C, D and a bulge at B only, the result is segment AB, arc BC and segment CD.
    for (size_t i = 1; i < n && !damaged; ++i) {
        const CVector a(v[4 * (i - 1)], v[4 * (i - 1) + 1], v[4 * (i - 1) + 2]);
        const CVector b(v[4 * i], v[4 * i + 1], v[4 * i + 2]);
        const double bulge = v[4 * (i - 1) + 3];
        // A bulge between coincident vertices is taken as straight.
        if (bulge == 0.0 || !std::isfinite(bulge) || std::hypot(b.x - a.x, b.y - a.y) < 1e-9) {
            if (run.empty())
                run.push_back(a);
            // A vertex that repeats the previous one is dropped, so the run has no edge without
            // length.
            if (b.Dist2(run.back()) > 0)
                run.push_back(b);
            continue;
        }
        // The straight edges before the arc are stored first, which keeps the elements in drawing
        // order.
        flushRun();
        const CVector middle = BulgeMiddlePoint(a, b, bulge);
        if (!InRange(middle) || std::fabs(bulge) > 1e6) {
            // An arc of a thousand kilometres, or a full turn within a micron of closing.
            damaged = true;
            break;
        }
        if (CGeometrie* arc = Elem_From_3Points(a, middle, b))
            out.push_back(arc);
    }
    flushRun();
    // Nothing has been handed to AddEntity yet, so a damaged polyline is dropped as a whole and
    // its pieces are deleted here.
    if (damaged) {
        for (CGraphicElem* e : out)
            delete e;
        m_Import->m_Report.CountDamaged(kind);
        return;
    }
    for (CGraphicElem* e : out) {
        ApplyAttributes(e, objectCoordinates);
        AddEntity(e);
    }
}

void dxf_adapter::ResetSpline()
{
    // The kind is cleared only if a spline is under construction, so this call leaves a polyline's
    // state alone.
    if (m_Kind == KIND_SPLINE)
        m_Kind = KIND_NONE;
    m_Knots.clear();
    m_Control.clear();
    m_Fit.clear();
    m_KnotIndex = m_ControlIndex = 0;
}

void dxf_adapter::addSpline(const DL_SplineData& d)
{
    ResetPolyline();
    ResetSpline();
    m_Kind = KIND_SPLINE;
    m_Spline = d;
    // The data are kept as they come; the counts announced only size the first allocation
    // (a damaged one asked for 128 GB).
    const auto first = [](unsigned n) { return std::min<size_t>(n, 4096); };
    // Capped at 4096 entries; beyond that the vectors grow with the data that really arrive.
    m_Knots.reserve(first(d.nKnots));
    m_Control.reserve(first(d.nControl));
    m_Fit.reserve(first(d.nFit) + 1);
}

void dxf_adapter::addControlPoint(const DL_ControlPointData& d)
{
    // Points that arrive while no spline is being built are ignored, here and in the two methods
    // below.
    if (m_Kind == KIND_SPLINE)
        m_Control.emplace_back(d.x, d.y, d.z, d.w);
}

void dxf_adapter::addFitPoint(const DL_FitPointData& d)
{
    if (m_Kind == KIND_SPLINE)
        m_Fit.emplace_back(d.x, d.y, d.z);
}

void dxf_adapter::addKnot(const DL_KnotData& d)
{
    if (m_Kind == KIND_SPLINE)
        m_Knots.push_back(d.k);
}

// Builds the spline once its knots and points have arrived. Other kinds return at once, since
// polylines are finished by their vertex count or by SEQEND. Control points take precedence; fit
// points are used only when there are none, and a single fit point gives no element.
void dxf_adapter::endEntity()
{
    if (m_Kind != KIND_SPLINE)
        return;
    m_Kind = KIND_NONE;
    CGraphicElem* e = nullptr;
    const int degree = static_cast<int>(m_Spline.degree);
    const size_t nc = m_Control.size();
    if (nc > 0) {
        // Knot count, degree and weights must fit the control points.
        bool fits = degree >= 1 && degree <= 25 && nc > static_cast<size_t>(degree) &&
                    m_Knots.size() == nc + static_cast<size_t>(degree) + 1;
        // Knots must not decrease, though equal neighbours are allowed.
        for (size_t i = 1; fits && i < m_Knots.size(); ++i)
            fits = std::isfinite(m_Knots[i]) && m_Knots[i] >= m_Knots[i - 1];
        // A weight has to be positive, as the curve's points are divided by a weighted sum.
        for (size_t i = 0; fits && i < nc; ++i)
            fits = m_Control[i].w > 0 && m_Control[i].w < 1e12 &&
                   InRange(CVector(m_Control[i].x, m_Control[i].y, m_Control[i].z));
        // With equal first and last knots the curve would have no parameter range.
        if (fits)
            fits = m_Knots.back() > m_Knots.front();
        if (!fits) {
            m_Import->m_Report.CountDamaged("SPLINE");
            ResetSpline();
            return;
        }
        std::vector<double> poles(4 * nc);
        for (size_t i = 0; i < nc; ++i) {
            poles[4 * i] = m_Control[i].x;
            poles[4 * i + 1] = m_Control[i].y;
            poles[4 * i + 2] = m_Control[i].z;
            poles[4 * i + 3] = m_Control[i].w;
        }
        e = new CSpline_type(reinterpret_cast<const double(*)[4]>(poles.data()), static_cast<int>(nc),
                             m_Knots.data(), static_cast<BYTE>(degree), m_Knots.front(), m_Knots.back());
    } else if (std::any_of(m_Fit.begin(), m_Fit.end(), [](const CVector& p) { return !InRange(p); })) {
        m_Import->m_Report.CountDamaged("SPLINE");
    } else if (m_Fit.size() == 2) {
        e = new CSegment_type(m_Fit[0], m_Fit[1]);
    } else if (m_Fit.size() >= 3) {
        // Three or more fit points go through a temporary polyline, which produces the fitted
        // element.
        CPolyline_type poly(static_cast<UINT>(m_Fit.size()), m_Fit.data());
        e = poly.ToFittedElement();
    }
    // Done before the null test, so the arrays are emptied whether or not an element was made.
    ResetSpline();
    if (!e)
        return;
    ApplyAttributes(e, false);
    AddEntity(e);
}

namespace {

// Where a text's box stands from its anchor, which the text element takes as the top of its
// box: the height of the box, and the first baseline, below the top.
struct TextBoxDepth {
    double box = 0, baseline = 0, descent = 0;
};

// Measures the box in drawing units from the number of CR LF breaks and the font's metrics, with
// the text height taken as the em height.
TextBoxDepth TextDepth(const CText_type& t)
{
    TextBoxDepth r;
    const std::string& s = t.GetText().str();
    size_t lines = 1;
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '\r' && s[i + 1] == '\n')
            ++lines;
    const double h = t.GetHeight();
    if (const FONTDESIGNMETRICS* fm = GetTextFontMetrics("Arial")) {
        const double k = h / fm->emHeight, gap = fm->lineSpacing - fm->ascent - fm->descent;
        r.box = (static_cast<double>(lines) * fm->lineSpacing + gap) * k;
        r.baseline = (gap + fm->ascent) * k;
        r.descent = fm->descent * k;
    } else {
        // Fixed proportions stand in when the font has no metrics. Two lines of height 10 give a
        // box of 23, a baseline at 9 and a descent of 2.
        r.box = static_cast<double>(lines) * 1.15 * h;
        r.baseline = 0.9 * h;
        r.descent = 0.2 * h;
    }
    return r;
}

// Moves the anchor up (along the text's own up direction) by the depth given, so that the
// point of the entity meets the box where the entity says.
void RaiseAnchor(CText_type* t, double depth)
{
    // The up direction is the writing direction turned by a quarter: (0, 1) at angle 0 and (-1, 0)
    // at 90 degrees.
    const double a = t->GetAngle();
    t->SetPosition(t->GetPosition() + CVector(-std::sin(a), std::cos(a), 0.0) * depth);
}

}  // namespace

void dxf_adapter::addMText(const DL_MTextData& d)
{
    CText_type* t = new CText_type();
    // The whole text (its pieces, then the last) without its formatting codes.
    t->SetText(CString(MTextPlain(DxfSpecialChars(Text(m_FinishingChunks + d.text))).c_str()));
    // Cleared once used, so that the pieces cannot reach another text.
    m_FinishingChunks.clear();
    t->SetPosition(CVector(d.ipx, d.ipy, d.ipz));
    t->SetHeight(d.height);
    // Group 50 (degrees) wins over the direction vector (11, 21), as in the format.
    const TextRotation& r = m_FinishingRotation;
    if (r.hasAngle)
        t->SetAngle(r.degrees * kDxfPi / 180.0);
    else if (r.hasDirection && (r.dx != 0 || r.dy != 0))
        t->SetAngle(std::atan2(r.dy, r.dx));
    else
        t->SetAngle(0.0);
    const int ap = d.attachmentPoint;
    // The attachment points run in rows of three from left to right, so 1, 4 and 7 are left (0),
    // 2, 5 and 8 centred (1) and the others right (2).
    t->SetJustification((ap == 1 || ap == 4 || ap == 7) ? 0 : (ap == 2 || ap == 5 || ap == 8) ? 1 : 2);
    // The attachment's row: the box's top (1 to 3), middle (4 to 6) or bottom (7 to 9) on the
    // insertion point.
    const TextBoxDepth depth = TextDepth(*t);
    if (ap >= 4 && ap <= 6)
        RaiseAnchor(t, depth.box / 2);
    else if (ap >= 7 && ap <= 9)
        RaiseAnchor(t, depth.box);
    // No frame: the entity draws none (a frame of the text's box is not in the drawing).
    t->SetStyle(0);
    ApplyAttributes(t, false);
    AddEntity(t);
}

void dxf_adapter::addMTextChunk(const std::string& text)
{
    m_CurrentChunks += text;
}

void dxf_adapter::addText(const DL_TextData& d)
{
    CText_type* t = new CText_type();
    // A one-line text: a caret line break is dropped.
    t->SetText(CString(DxfSpecialChars(DxfCaretCodes(Text(d.text), "")).c_str()));
    // A justified text stands at its alignment point (the insertion point of such a text is
    // what the writer computed, if anything); a left, aligned or fitted one at its insertion
    // point.
    const int hj = d.hJustification, vj = d.vJustification;
    // A non-finite alignment point is not used, and the text falls back to its insertion point.
    const bool aligned = (hj == 1 || hj == 2 || hj == 4 || (hj == 0 && vj != 0)) && std::isfinite(d.apx) &&
                         std::isfinite(d.apy) && std::isfinite(d.apz);
    t->SetPosition(aligned ? CVector(d.apx, d.apy, d.apz) : CVector(d.ipx, d.ipy, d.ipz));
    t->SetHeight(d.height);
    t->SetAngle(d.angle);  // dxflib converts a TEXT's rotation to radians
    // The text element knows left, centre and right: "middle" is centred, "aligned" and
    // "fit" start at the insertion point.
    t->SetJustification(hj == 1 || hj == 4 ? 1 : hj == 2 ? 2 : 0);
    // The point is on the baseline (or the text's bottom, middle or top): the box's top above.
    const TextBoxDepth depth = TextDepth(*t);
    // The middle case raises the anchor by half the baseline depth, bottom by baseline plus
    // descent, and plain baseline by the baseline alone; top (3) needs no move. With the fallback
    // proportions and height 10 these are 4.5, 11 and 9.
    if (hj == 4 || vj == 2)
        RaiseAnchor(t, depth.baseline / 2);
    else if (vj == 1)
        RaiseAnchor(t, depth.baseline + depth.descent);
    else if (vj != 3)
        RaiseAnchor(t, depth.baseline);
    t->SetStyle(0);
    // A TEXT is given in object coordinates, so the anchor is moved in that system first and the
    // matrix comes after.
    ApplyAttributes(t);
    AddEntity(t);
}

// ---------------------------------------------------------------------------------------
// Block references.

dxf_adapter::Insert dxf_adapter::MakeInsert(const DL_InsertData& data)
{
    // Stores the matrix, colour, layer and line style with the reference, because it may be placed
    // much later, when dxflib's current attributes are those of another entity.
    Insert ins;
    ins.data = data;
    ins.ocs = GetExtrusionMatrix();
    const DL_Attributes a = getAttributes();
    const int c = a.getColor();
    ins.colour = (c == 0 || c == 256) ? -1 : static_cast<int>(ColourOf(c));
    ins.layer = FindLayer(a.getLayer());
    ins.style = FindLineType(a.getLinetype(), ins.layer);
    ins.byBlock = CurrentByBlock();
    return ins;
}

// Notes what the entity leaves to the reference that will place it. ApplyAttributes cannot keep
// this, as it stores BYBLOCK and BYLAYER colours alike as -1.
dxf_adapter::ByBlock dxf_adapter::CurrentByBlock()
{
    const DL_Attributes a = getAttributes();
    const std::string& lt = a.getLinetype();
    ByBlock b;
    b.colour = a.getColor() == 0;
    b.lineType = strcasecmp(lt.c_str(), "BYBLOCK") == 0;
    b.lineTypeByLayer = lt.empty() || strcasecmp(lt.c_str(), "BYLAYER") == 0;
    b.layerZero = Text(a.getLayer()) == "0";
    return b;
}

// A reference inside a block is only recorded, and its target is looked up when the outer block is
// placed. At the top level it is placed at once, or put aside when its block is not known yet.
void dxf_adapter::addInsert(const DL_InsertData& data)
{
    Insert ins = MakeInsert(data);
    if (m_Block) {
        Item it;
        // The item holds the index of the reference pushed next. An index stays valid when the
        // vector grows, which a pointer would not, and the item keeps the reference's place among
        // the elements.
        it.insert = static_cast<int>(m_Block->inserts.size());
        m_Block->inserts.push_back(ins);
        m_Block->items.push_back(it);
        return;
    }
    if (m_Blocks.find(data.name) == m_Blocks.end()) {
        m_Deferred.push_back(ins);
        return;
    }
    PlaceInsert(ins, CMatrix44(), 0);
}

// Runs when the whole file has been read, so a block still not found here is really absent from
// the drawing. These copies follow the elements already read, whatever the place of their
// references in the file.
void dxf_adapter::Finish()
{
    for (const Insert& ins : m_Deferred) {
        if (m_Blocks.find(ins.data.name) == m_Blocks.end()) {
            CString what;
            what.Format("INSERT du bloc absent %s", Text(ins.data.name).c_str());
            m_Import->m_Report.CountDamaged(what);
            continue;
        }
        PlaceInsert(ins, CMatrix44(), 0);
    }
    m_Deferred.clear();
}

// Places one reference cell by cell and recurses through PlaceBlock for the references inside its
// block. outer is the matrix of the enclosing placement, an identity at the top level, and from is
// null there because nothing is inherited.
void dxf_adapter::PlaceInsert(const Insert& ins, const CMatrix44& outer, int depth, const Placing* from)
{
    const DL_InsertData& d = ins.data;
    // The reference's own colour, layer and line type, or what it takes from the one placing
    // its own block.
    Placing by{ins.colour, ins.layer, ins.style};
    if (from) {
        if (ins.byBlock.colour)
            by.colour = from->colour;
        // On layer "0" the reference moves to the layer of the one that places it. The layer is
        // set first, because a BYLAYER line type must then be looked up on that new layer.
        if (ins.byBlock.layerZero) {
            by.layer = from->layer;
            if (ins.byBlock.lineTypeByLayer)
                by.style = FindLineType("BYLAYER", by.layer);
        }
        if (ins.byBlock.lineType)
            by.style = from->style;
    }
    auto found = m_Blocks.find(d.name);
    if (found == m_Blocks.end()) {
        CString what;
        what.Format("INSERT du bloc absent %s", Text(d.name).c_str());
        m_Import->m_Report.CountDamaged(what);
        return;
    }
    // A block already being placed would contain itself and recurse without end; the depth limit
    // also bounds long chains that have no cycle.
    if (depth >= DXF_INSERT_DEPTH_MAX || m_Active.count(d.name)) {
        if (m_Active.count(d.name)) {
            // insert reports whether the name was new, so each such block gets one remark however
            // often it is met.
            if (m_CycleReported.insert(d.name).second) {
                CString what;
                what.Format("Le bloc %s s'ins\xE8re lui-m\xEAme : insertion arr\xEAt\xE9"
                            "e", Text(d.name).c_str());
                m_Import->m_Report.AddRemark(what);
            }
        } else if (!m_DepthReported) {
            m_DepthReported = true;
            m_Import->m_Report.AddRemark("Blocs imbriqu\xE9s trop profond\xE9ment : insertion arr\xEAt\xE9"
                                         "e");
        }
        return;
    }
    // A scale of zero would flatten the block, so it is read as 1.
    const double sx = d.sx == 0 ? 1 : d.sx, sy = d.sy == 0 ? 1 : d.sy, sz = d.sz == 0 ? 1 : d.sz;
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sz) || !std::isfinite(d.angle))
        return;
    // Signs are ignored: -1, 1, 1 is a mirror image that keeps arcs circular, so it counts as
    // uniform.
    const bool uniform = std::fabs(std::fabs(sx) - std::fabs(sy)) <= 1e-9 * std::fabs(sx) &&
                         std::fabs(std::fabs(sx) - std::fabs(sz)) <= 1e-9 * std::fabs(sx);
    const int cols = std::max(1, std::min(d.cols, 100000)), rows = std::max(1, std::min(d.rows, 100000));
    const double angle = d.angle * kDxfPi / 180.0;
    const Block& b = found->second;
    // Entities of the block that are not imported are counted for each cell: 2 of a kind in a grid
    // of 3 by 4 add 24. The product is formed in 64 bits and capped to fit an int.
    auto skipped = m_BlockSkipped.find(d.name);
    if (skipped != m_BlockSkipped.end())
        for (const auto& k : skipped->second)
            m_Import->m_Report.CountSkipped(k.first.c_str(),
                                            static_cast<int>(std::min<long long>(INT32_MAX, 1LL * k.second * cols * rows)));
    // Marked only while its content is being placed, so the same block may be used again by a
    // later reference.
    m_Active.insert(d.name);
    // The bound includes the limit itself: PlaceBlock must be entered once more at exactly that
    // count to give its remark, which raises the counter and ends both loops.
    for (int r = 0; r < rows && m_Placed <= DXF_COPIES_MAX; ++r)
        for (int c = 0; c < cols && m_Placed <= DXF_COPIES_MAX; ++c) {
            // The order matters: the base point goes to the origin first, so that scale and
            // rotation turn about it, and only then is the block moved to its place.
            CMatrix44 m;
            m.AddTranslation(-b.base.x, -b.base.y, -b.base.z);
            m.ApplyScale(sx, sy, sz);
            m.Rotate(2, angle);
            // The grid steps are turned with the reference but not scaled. At 90 degrees with a
            // column step of 10, the second column lies at (0, 10) from the insertion point.
            CVector off(c * d.colSp, r * d.rowSp, 0.0);
            const double co = std::cos(angle), si = std::sin(angle);
            m.AddTranslation(d.ipx + co * off.x - si * off.y, d.ipy + si * off.x + co * off.y, d.ipz);
            // The leftmost matrix acts first: the reference's own placement, then its object
            // coordinates, then the enclosing placement.
            m = m * ins.ocs * outer;
            PlaceBlock(b, m, uniform, depth, by);
        }
    m_Active.erase(d.name);
}

// Copies one block's items through m into m_Read, in their order. The block itself stays
// unchanged, so it can be placed again.
void dxf_adapter::PlaceBlock(const Block& b, const CMatrix44& m, bool uniform, int depth, const Placing& by)
{
    for (const Item& it : b.items) {
        if (it.elem) {
            if (m_Placed >= DXF_COPIES_MAX) {
                // The increment takes the counter past the limit, so the remark is given once and
                // the loops in PlaceInsert stop.
                if (m_Placed++ == DXF_COPIES_MAX)
                    m_Import->m_Report.AddRemark("Trop de copies de blocs : insertion arr\xEAt\xE9"
                                                 "e");
                return;
            }
            ++m_Placed;
            CGraphicElem* copy = nullptr;
            // A circle stretched unevenly is an ellipse, which only a spline can follow. If the
            // conversion yields nothing, the arc is cloned as it is.
            if (!uniform && it.elem->GetType() == 3)
                copy = static_cast<CArc_type*>(it.elem)->ToSpline();  // an arc cannot carry the scale
            if (!copy)
                copy = it.elem->Clone();
            if (!copy)
                continue;
            copy->Transform(m);
            // Checked again after the transformation, since a large scale or offset can take sound
            // coordinates out of range.
            if (!Sane(copy)) {
                m_Import->m_Report.CountDamaged("INSERT");
                delete copy;
                continue;
            }
            const ByBlock& f = it.byBlock;
            if (f.colour || f.lineType || f.layerZero) {
                CAttributes& a = copy->GetAttributes();
                // The layer comes first because a BYLAYER line type depends on it. An element on
                // layer "0" thus takes the placing reference's layer and that layer's line type,
                // while a BYBLOCK line type takes the reference's own style.
                const int layer = f.layerZero ? by.layer : a.GetLayer();
                int style = a.GetLineStyle();
                if (f.lineType)
                    style = by.style;
                else if (f.layerZero && f.lineTypeByLayer)
                    style = FindLineType("BYLAYER", layer);
                a.Set(f.colour ? by.colour : a.GetColor(), layer, style, nullptr);
            }
            m_Read.push_back(copy);
        } else if (it.insert >= 0) {
            // The nested reference gets this matrix as its outer one and this placing as its
            // source of inherited attributes, one level deeper.
            PlaceInsert(b.inserts[static_cast<size_t>(it.insert)], m, depth + 1, &by);
        }
    }
}
