// Mesh readers of the formats whose records are single lines: STL text, OBJ, OFF, SMF, TRI
// text, VLA, Movie.BYU and the faces of DXF files.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cad_io/FacetGroup.h"
#include "cad_io/MeshReader.h"

namespace {

// Reads eight formats made of lines into facet groups, taking each line through ReadLine into
// m_Input. A line's meaning comes from its first word (STL, OBJ, SMF, VLA), from counts or a
// keyword at the head (OFF, Movie.BYU, TRI) or from pairs of code and value (DXF). Vertices are
// added as they come. Faces use the indices AddVertex returned, or the file's own numbers, lowered
// by one where the format counts from 1. A return of 1 means the text could not be read through
// or, for STL, that it gave nothing.
constexpr int VERTEX_ROOM = 5000;
const double NOT_A_NUMBER = std::nan("");

// Skips blanks and the control characters tab to carriage return.
const char* SkipLead(const char* s)
{
    // The closing zero is outside the range, so the loop stops at the end of the text; callers see
    // an empty line as !*s.
    while (*s == ' ' || (*s >= 9 && *s <= 13))
        ++s;
    return s;
}

// The first word of s (up to a blank or control character); *rest points after it.
std::string FirstWord(const char* s, const char** rest = nullptr)
{
    // Gives an empty word when s starts with a blank, so callers go through SkipLead first. *rest
    // points into s itself and ends with it.
    const char* e = s;
    while (*e && *e != ' ' && !(*e >= 9 && *e <= 13))
        ++e;
    if (rest)
        *rest = e;
    return std::string(s, static_cast<size_t>(e - s));
}

bool Is(const std::string& word, const char* keyword)
{
    return Text_EqualNoCase(word.c_str(), keyword);
}

// Three coordinates after the line's position; a coordinate missing is not a number, so no
// face can use the vertex.
CVector Point3(const char* s, int* got = nullptr)
{
    double v[3] = {NOT_A_NUMBER, NOT_A_NUMBER, NOT_A_NUMBER};
    // sscanf stops at the first number it cannot read and leaves the others alone: "1.5 2" gives n
    // = 2 and a z that is not a number. On an empty line it returns a negative value, reported as
    // 0.
    const int n = std::sscanf(s, "%lf %lf %lf", &v[0], &v[1], &v[2]);
    if (got)
        *got = n < 0 ? 0 : n;
    return CVector(v[0], v[1], v[2]);
}

bool IsBlank(char c)
{
    // The closing zero is not a blank, so loops that look for the end of a word have to test for
    // it as well.
    return c == ' ' || (c >= 9 && c <= 13);
}

// Exact powers of ten: a whole number below 2^53 divided by one of them is the correctly
// rounded value of the decimal, as from_chars reads it.
constexpr double EXACT_TENS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal number ("-12.5", "3", "0.000001") of at most 15 significant digits that ends
// at a blank or the end of the line, read into *x; *end after it. False for any other form.
bool PlainDecimal(const char* s, double* x, const char** end)
{
    // Only '-' is taken as a sign; "+3" fails at the digit count and is left to the slower ways in
    // ReadReals.
    const bool minus = *s == '-';
    const char* p = s + (minus ? 1 : 0);
    uint64_t m = 0;
    int digits = 0, fraction = 0;
    while (*p >= '0' && *p <= '9') {
        // A very long number may wrap round here, which is defined for an unsigned type; the digit
        // limit below then refuses it.
        m = m * 10 + static_cast<uint64_t>(*p++ - '0');
        ++digits;
    }
    if (*p == '.') {
        // ".5" is accepted, but "5." has no digit after the point and is refused.
        const char* f = ++p;
        while (*p >= '0' && *p <= '9')
            m = m * 10 + static_cast<uint64_t>(*p++ - '0');
        fraction = static_cast<int>(p - f);
        digits += fraction;
        if (fraction == 0)
            return false;
    }
    // Leading zeros count as digits too, so "0.000001" has seven. Fifteen digits stay below 2^53,
    // so m is exact as a double. An exponent is refused as well, since 'e' is neither a blank nor
    // the end.
    if (digits == 0 || digits > 15 || fraction > 22 || (*p && !IsBlank(*p)))
        return false;
    // "-12.5" gives m = 125 and fraction = 1, so 125 / 10 = 12.5, then negated. With both operands
    // exact the single division rounds only once.
    const double v = static_cast<double>(m) / EXACT_TENS[fraction];
    *x = minus ? -v : v;
    *end = p;
    return true;
}

// What sscanf(s, "%*s ... %lf %lf ...") reads, with skip words ahead of count reals: the number
// of reals read. A plain decimal number is read without the C library's formatted input; any
// other form (a sign '+', hexadecimal, a number that runs into letters) as strtod reads it.
int ReadReals(const char* s, int skip, double* v, int count)
{
    // "facet normal 0 0 1" is read with two words skipped, "vertex 1 2 3" with one. A line that
    // ends among the skipped words gives 0.
    for (int w = 0; w < skip; ++w) {
        s = SkipLead(s);
        if (!*s)
            return 0;
        while (*s && !IsBlank(*s))
            ++s;
    }
    for (int i = 0; i < count; ++i) {
        s = SkipLead(s);
        // Returns how many numbers were read; the entries of v from there on keep what the caller
        // put in them.
        if (!*s)
            return i;
        const char* end = s;
        if (PlainDecimal(s, &v[i], &end)) {
            s = end;
            continue;
        }
        // PlainDecimal leaves end at s when it fails, so the end of the word is found here for
        // from_chars.
        while (*end && !IsBlank(*end))
            ++end;
        double x = 0;
        // Takes forms such as "1.5e-3". It must use up the whole word, or strtod gets its turn.
        const std::from_chars_result r = std::from_chars(s, end, x);
        if (r.ec == std::errc() && r.ptr == end) {
            v[i] = x;
            s = end;
            continue;
        }
        char* after = nullptr;
        x = std::strtod(s, &after);
        if (after == s)
            return i;
        v[i] = x;
        // Goes on right behind the number and not at the next blank: "1.5-2" gives 1.5 and then
        // -2, as formatted input would.
        s = after;
    }
    return count;
}

bool StartsWithInt(const char* s)
{
    // Looks at the first digit only, so "12 faces" passes. ReadTriText uses it to tell a leading
    // count from a keyword.
    s = SkipLead(s);
    if (*s == '+' || *s == '-')
        ++s;
    return *s >= '0' && *s <= '9';
}

} // namespace

// ---- STL text ------------------------------------------------------------------------------

int CMeshReader::ReadStlText(FILE* f)
{
    // The outer loop takes one keyword line at a time; the facet branch reads on by itself through
    // the end of its facet, so the loop meets only lines between facets.
    m_PlaceIsLine = true;
    CFacetGroup* g = NewGroup(VERTEX_ROOM);
    std::vector<int> face;
    while (ReadLine(f)) {
        const char* s = SkipLead(m_Input.c_str());
        if (!*s || *s == '!' || *s == '#' || *s == '$')
            continue;
        const char* rest = nullptr;
        const std::string word = FirstWord(s, &rest);
        if (Is(word, "facet")) {
            // Kept because reading the vertices moves the line count on.
            const int faceLine = m_TextLineCount;
            double n[3] = {0.0, 0.0, 0.0};
            // Numbers that are missing stay 0.
            ReadReals(s, 2, n, 3);
            CVector normal(n[0], n[1], n[2]);
            normal.Normalize();
            // A direction that is not finite after Normalize becomes zero, which further down
            // means that the file gave no normal.
            if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
                normal.Set(0, 0, 0);
            if (!ReadLine(f))  // outer loop
                break;
            const int before = g->GetVertexCount();
            face.clear();
            // Tells the line that closes the loop from the end of the file; only in the first case
            // is there another line of the facet to read.
            bool ended = false;
            while (ReadLine(f)) {
                double v[3];
                // A word with three numbers is a vertex whatever the word says; the first line
                // that does not fit, normally "endloop", ends the list.
                if (ReadReals(m_Input.c_str(), 1, v, 3) != 3) {
                    ended = true;
                    break;
                }
                face.push_back(AddVertex(g, CVector(v[0], v[1], v[2])));
            }
            if (ended)
                ReadLine(f);  // end facet
            if (face.size() >= 3) {
                // A facet for each three vertices of the room the vertices took.
                if (g->GetFacetCount() == g->GetFacetRoom())
                    g->ReserveFacets(std::max(g->GetVertexRoom() / 3, g->GetFacetCount() + g->GetFacetCount() / 2 + 16));
                // While the polygon is added the count stands at the facet's first line, so the
                // face is placed there and not at the last line read. It is put back afterwards to
                // keep later messages right.
                const int keep = m_TextLineCount;
                m_TextLineCount = faceLine;
                if (AddPolygon(g, face.data(), static_cast<int>(face.size()))) {
                    // The file's normal replaces that of the facet just added, the last in the
                    // group; a zero one leaves it alone.
                    if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 0.0)
                        g->GetFacet(g->GetFacetCount() - 1).m_Normal = normal;
                } else {
                    // When the polygon is refused its vertices go too, so the group is as it was
                    // before this facet.
                    TruncateVertices(g, before);
                }
                m_TextLineCount = keep;
            }
            if (!ended)
                break;
        } else if (Is(word, "color")) {
            // read and not used
        } else if (Is(word, "solid")) {
            ++m_ObjectCount;
            // Only a group that already has vertices is closed off for a new one, so the first
            // "solid" uses the group made at the start.
            if (g->GetVertexCount() > 0) {
                g->FreeExtraVertices();
                g = NewGroup(g->GetVertexRoom() > 0 ? VERTEX_ROOM : VERTEX_ROOM);
            }
        } else if (Is(word, "endsolid")) {
            g->FreeExtraVertices();
        } else {
            // An unknown first word ends the reading as a failure, though the facets read before
            // it stay in the group.
            g->FreeExtraVertices();
            m_Report.CountSkipped(word.substr(0, 40).c_str());
            return 1;
        }
    }
    g->FreeExtraVertices();
    // With at most one solid and no vertices there is nothing to keep: the empty group is removed
    // and the result is 1.
    if (m_ObjectCount >= 2 || g->GetVertexCount() > 0)
        return 0;
    DeleteGroup(g);
    return 1;
}

// ---- OBJ -----------------------------------------------------------------------------------

int CMeshReader::ReadObj(FILE* f)
{
    // Keywords known to the reader of which nothing is kept. Listing them keeps them out of the
    // bad data count.
    static const char* const ignored[] = {
        "BEVEL", "BMAT", "C_INTERP", "CON", "CSTYPE", "CTECH", "CURV", "CURV2", "D_INTERP", "DEG",
        "END", "G", "HOLE", "LOD", "MG", "MTLLIB", "O", "P", "PARM", "S", "SCRV", "SHADOW_OBJ", "SP",
        "STECH", "SURF", "TRACE_OBJ", "TRIM", "USEMTL", "VT", "VP"};
    m_PlaceIsLine = true;
    CFacetGroup* g = NewGroup(VERTEX_ROOM);
    std::vector<int> face;
    while (ReadLine(f)) {
        const char* s = SkipLead(m_Input.c_str());
        if (!*s || *s == '#' || *s == '$')
            continue;
        const char* rest = nullptr;
        const std::string word = FirstWord(s, &rest);
        if (Is(word, "V")) {
            int got = 0;
            // A vertex with missing coordinates is still added; leaving it out would shift the
            // number of each vertex after it.
            const CVector p = Point3(rest, &got);
            if (got < 3)
                m_Report.CountDamagedLine(m_TextLineCount);
            AddVertex(g, p);
        } else if (Is(word, "VN")) {
            const CVector n = Point3(rest);
            if (m_VertexNormalCount < MESH_NORMAL_MAX)
                m_VertexNormals.push_back(n);
            ++m_VertexNormalCount;
        } else if (Is(word, "F") || Is(word, "L")) {
            // Each word starts with a vertex number counted from 1, or from the last vertex
            // read backwards when negative; "n/t/m" keeps n.
            face.clear();
            // Negative numbers count back from the vertices read so far, so this is taken at each
            // line. With nv = 10, "3" gives 2, "-1" gives 9 and "-11" falls below zero and becomes
            // -1.
            const int nv = g->GetVertexCount();
            const char* p = rest;
            for (;;) {
                p = SkipLead(p);
                if (!*p)
                    break;
                const char* w = p;
                while (*p && *p != ' ' && !(*p >= 9 && *p <= 13))
                    ++p;
                char* end = nullptr;
                // strtoll stops at the first slash, so "7/2/5" gives 7. A word without a number,
                // like the number 0, gives -1.
                const long long v = std::strtoll(w, &end, 10);
                long long index = -1;
                if (end != w)
                    index = v > 0 ? v - 1 : (v < 0 ? nv + v : -1);
                face.push_back(index < 0 || index > INT_MAX ? -1 : static_cast<int>(index));
            }
            // A bad corner stays in a face as -1, so AddFan sees it. A polyline leaves such points
            // out and joins its neighbours.
            if (Is(word, "F")) {
                AddFan(g, face.data(), static_cast<int>(face.size()));
            } else {
                for (int v : face)
                    if (v >= 0)
                        AddLineItem(v);
                AddLineItem(-1);
            }
        } else {
            bool known = false;
            for (const char* k : ignored)
                known = known || Is(word, k);
            if (!known) {
                ++m_BadDataCount;
                m_Report.CountSkipped(word.substr(0, 40).c_str());
            }
        }
    }
    g->FreeExtraVertices();
    return 0;
}

// ---- OFF -----------------------------------------------------------------------------------

namespace {
// Only prints; the caller still has to trim the group and return 1. The text passed must end with
// a line break.
void OffFatal(const char* what, int lines)
{
    std::printf("\nOFF_READ - Fatal error!\n%s  Number of text lines read = %d\n", what, lines);
}
} // namespace

int CMeshReader::ReadOff(FILE* f)
{
    m_PlaceIsLine = true;
    CFacetGroup* g = NewGroup(VERTEX_ROOM);
    int dataLines = 0;
    int vertexCount = 0, faceCount = 0;
    int stage = 0;  // 0 counts, 1 vertices, 2 faces
    // Vertices or faces read in the present stage; set back to 0 at each change.
    int done = 0;
    std::vector<int> ids;
    for (;;) {
        // A good file leaves the loop by a break once its counts are met, so running out of lines
        // is an error at any stage.
        if (!ReadLine(f)) {
            if (stage == 0)
                OffFatal("  End-of-file before anything was read.\n", m_TextLineCount);
            else if (stage == 1)
                OffFatal("  End of file while reading X Y Z coordinate data.\n", m_TextLineCount);
            else
                OffFatal("  End of file while reading face data.\n", m_TextLineCount);
            g->FreeExtraVertices();
            return 1;
        }
        const char* s = m_Input.c_str();
        // '#' marks a comment only in the first column.
        if (*s == '#' || Text_LenTrim(s) == 0)
            continue;
        // Blank and comment lines are not counted, so the OFF tag may follow them and still be the
        // first data line.
        ++dataLines;
        if (std::strncmp(s, "OFF", 3) == 0) {
            if (dataLines == 1)
                continue;
            OffFatal("  The 'OFF' tag, if used, must be the first noncomment\n  line in the file.\n",
                     m_TextLineCount);
            g->FreeExtraVertices();
            return 1;
        }
        if (stage == 0) {
            int counts[3];
            if (Text_ToIntVec(s, 3, counts)) {
                OffFatal("  Error from S_TO_I4VEC while trying to extract\n  COR3_NUM FACE_NUM EDGE_NUM record.\n",
                         m_TextLineCount);
                std::printf("  Current line = \"%s\"\n", s);
                g->FreeExtraVertices();
                return 1;
            }
            // A negative count is taken as 0, and the reader then goes straight to the faces.
            vertexCount = std::max(counts[0], 0);
            faceCount = counts[1];
            // Room for the vertices the count and the file can both hold.
            g->ReserveVertices(static_cast<int>(std::min<long long>(vertexCount, BytesLeft(f) / 6 + 16)));
            stage = vertexCount > 0 ? 1 : 2;
            done = 0;
            // With neither vertices nor faces announced the file is complete, and this counts as
            // success.
            if (stage == 2 && faceCount < 1)
                break;
            continue;
        }
        if (stage == 1) {
            double v[3];
            if (Text_ToRealVec(s, v)) {
                g->FreeExtraVertices();
                return 1;
            }
            AddVertex(g, CVector(v[0], v[1], v[2]));
            if (++done == vertexCount) {
                if (faceCount < 1)
                    break;
                stage = 2;
                done = 0;
            }
            continue;
        }
        int used = 0;
        bool error = false;
        // The line's first number says how many corner indices follow.
        const int n = Text_ToInt(s, &used, &error);
        if (error) {
            OffFatal("  Error from S_TO_I4 while extracting face order.\n", m_TextLineCount);
            g->FreeExtraVertices();
            return 1;
        }
        // The line must hold the n indices the face announces.
        const long long room = static_cast<long long>(std::strlen(s)) / 2 + 1;
        // The tests run from left to right, so ids grows only after n is known to fit the line. "3
        // 0 1 2" has 7 characters, so room is 7 / 2 + 1 = 4, just the n + 1 = 4 numbers needed.
        if (n < 0 || n + 1LL > room || Text_ToIntVec(s, n + 1, (ids.resize(static_cast<size_t>(n) + 1), ids.data()))) {
            OffFatal("  Error from S_TO_I4VEC while extracting face indices.\n", m_TextLineCount);
            g->FreeExtraVertices();
            return 1;
        }
        // ids[0] is the corner count itself. Indices in OFF count from 0 and go on unchanged.
        AddFan(g, ids.data() + 1, n);
        if (++done == faceCount)
            break;
    }
    g->FreeExtraVertices();
    return 0;
}

// ---- SMF -----------------------------------------------------------------------------------

int CMeshReader::ReadSmf(FILE* f)
{
    m_PlaceIsLine = true;
    CFacetGroup* g = NewGroup(VERTEX_ROOM);
    int depth = 0;
    int base = 0;
    int badShown = 0;
    // Always gives 1, so a branch can end the reading with "return fatal(...)".
    auto fatal = [&](const char* what) {
        std::printf("\nSMF_READ - Fatal error!\n%s", what);
        g->FreeExtraVertices();
        return 1;
    };
    while (ReadLine(f)) {
        const char* s = SkipLead(m_Input.c_str());
        if (!*s || *s == '#' || *s == '$')
            continue;
        const char* rest = nullptr;
        const std::string word = FirstWord(s, &rest);
        if (Is(word, "BEGIN")) {
            ++depth;
            // A block numbers its vertices from 1 again and starts with a fresh matrix.
            base = g->GetVertexCount();
            m_Transform.SetIdentity();
        } else if (Is(word, "END")) {
            if (--depth < 0)
                return fatal("  More END statements than BEGINs!\n");
        } else if (Is(word, "V")) {
            CVector p = Point3(rest);
            // The matrix is applied as it stands at this line, so a later ROT, SCALE or TRANS
            // touches only the vertices after it.
            p.Transform(m_Transform);
            AddVertex(g, p);
        } else if (Is(word, "F") || Is(word, "T")) {
            int v[3];
            if (std::sscanf(rest, "%d %d %d", &v[0], &v[1], &v[2]) == 3) {
                // With base 8, number 1 gives index 8. Numbers below 1 give -1, and the sum is
                // made in long long and held to the int range.
                auto index = [&](int k) {
                    return k >= 1 ? static_cast<int>(std::min<long long>(INT_MAX, k - 1LL + base)) : -1;
                };
                AddTriangle(g, index(v[0]), index(v[1]), index(v[2]));
            }
        } else if (Is(word, "BIND")) {
            char what[16] = "", how[16] = "";
            // The widths of 15 leave room for the closing zero. "BIND C FACE" sets the colour
            // binding to PER_FACE; any second word but VERTEX or FACE leaves the bindings as they
            // are.
            std::sscanf(rest, "%15s %15s", what, how);
            const char* binding = Text_EqualNoCase(how, "VERTEX") ? "PER_VERTEX"
                                  : Text_EqualNoCase(how, "FACE") ? "PER_FACE" : nullptr;
            if (binding) {
                if (Text_EqualNoCase(what, "C"))
                    m_ColorBinding = binding;
                else if (Text_EqualNoCase(what, "N"))
                    m_NormalBinding = binding;
                else if (Text_EqualNoCase(what, "R"))
                    m_TextureBinding = binding;
            }
        } else if (Is(word, "C")) {
            float c[3] = {0, 0, 0};
            std::sscanf(rest, "%f %f %f", &c[0], &c[1], &c[2]);
            AddMaterial(c[0], c[1], c[2], 1.0f);
            // Colours, normals and texture coordinates need a binding first; without one the file
            // is refused. Of the three only the colour is kept, as a material.
            if (m_ColorBinding != "PER_FACE" && m_ColorBinding != "PER_VERTEX")
                return fatal("  Material binding undefined!\n");
        } else if (Is(word, "N")) {
            if (m_NormalBinding != "PER_FACE" && m_NormalBinding != "PER_VERTEX")
                return fatal("  Normal binding undefined!\n");
        } else if (Is(word, "R")) {
            if (m_TextureBinding != "PER_FACE" && m_TextureBinding != "PER_VERTEX")
                return fatal("  Texture binding undefined!\n");
        } else if (Is(word, "ROT")) {
            // "ROT X 90" has the axis letter first and the angle after it. The test of axis keeps
            // the read at a + 1 from starting beyond the end of the line.
            const char* a = SkipLead(rest);
            const char axis = *a;
            double angle = 0;
            if (axis)
                std::sscanf(a + 1, "%lf", &angle);
            const int k = (axis == 'x' || axis == 'X') ? 0 : (axis == 'y' || axis == 'Y') ? 1
                          : (axis == 'z' || axis == 'Z') ? 2 : -1;
            // Any letter but x, y or z gives -1 and turns nothing.
            if (k >= 0)
                m_Transform.Rotate(k, angle);
        } else if (Is(word, "SCALE")) {
            // Numbers left out keep the factor 1, so "SCALE 2" stretches x alone. TRANS does the
            // same with 0.
            double v[3] = {1, 1, 1};
            std::sscanf(rest, "%lf %lf %lf", &v[0], &v[1], &v[2]);
            m_Transform.ApplyScale(v[0], v[1], v[2]);
        } else if (Is(word, "TRANS")) {
            double v[3] = {0, 0, 0};
            std::sscanf(rest, "%lf %lf %lf", &v[0], &v[1], &v[2]);
            m_Transform.AddTranslation(v[0], v[1], v[2]);
        } else if (Is(word, "SET") || Is(word, "T_SCALE") || Is(word, "T_TRANS")) {
            // read and not used
        } else if (Is(word, "TEX")) {
            char name[256] = "";
            std::sscanf(rest, "%255s", name);
            if (m_TextureCount < MESH_TEXTURE_MAX)
                m_TextureNames[static_cast<size_t>(m_TextureCount)] = name;
            // Counts on past the table's limit, although further names are not stored.
            ++m_TextureCount;
        } else {
            ++m_BadDataCount;
            m_Report.CountSkipped(word.substr(0, 40).c_str());
            // Only the first ten messages are printed; the counts above take in all of them.
            if (badShown++ < 10)
                std::printf("\nSMF_READ: Bad data on line %d.\n", m_TextLineCount);
        }
    }
    g->FreeExtraVertices();
    return 0;
}

// ---- TRI text ------------------------------------------------------------------------------

int CMeshReader::ReadTriText(FILE* f)
{
    m_PlaceIsLine = true;
    CFacetGroup* g = NewGroup(VERTEX_ROOM);
    // Indices of the vertices read, three in a row for each triangle. Faces are built after
    // reading, and an incomplete last triple is left out.
    std::vector<int> ids;
    auto vertexLine = [&]() {
        if (!ReadLine(f))
            return false;
        ids.push_back(AddVertex(g, Point3(m_Input.c_str())));
        return true;
    };
    if (ReadLine(f)) {
        if (StartsWithInt(m_Input.c_str())) {
            // The first line gives the number of triangles, with three vertex lines for each. The
            // loop also stops when the lines run out, so a count that is too high does no harm.
            const long long count = std::strtoll(m_Input.c_str(), nullptr, 10);
            for (long long t = 0; t < count; ++t)
                if (!vertexLine() || !vertexLine() || !vertexLine())
                    break;
        } else {
            std::string word = FirstWord(SkipLead(m_Input.c_str()));
            while (Is(word, "TRIANGLE")) {
                // Each TRIANGLE line is followed by one line that is read past, three vertex lines
                // and then the line with the next keyword. Another word or the end of the file
                // stops the loop.
                if (!ReadLine(f) || !vertexLine() || !vertexLine() || !vertexLine() || !ReadLine(f))
                    break;
                word = FirstWord(SkipLead(m_Input.c_str()));
            }
        }
    }
    // Lines are counted already: faces are named by their first vertex line.
    for (size_t i = 0; i + 2 < ids.size(); i += 3)
        AddPolygon(g, &ids[i], 3);
    g->FreeExtraVertices();
    return 0;
}

// ---- VLA -----------------------------------------------------------------------------------

int CMeshReader::ReadVla(FILE* f)
{
    m_PlaceIsLine = true;
    CFacetGroup* g = NewGroup(VERTEX_ROOM);
    std::vector<int> polyline;
    // Finishes the polyline in hand and does nothing when there is none, so the first P of a file
    // adds no -1. The points also go to AddFan as the outline of a face.
    auto close = [&]() {
        if (!polyline.empty()) {
            if (m_LineCount > 0 && m_LineCount < MESH_LINES_MAX)
                AddLineItem(-1);
            AddFan(g, polyline.data(), static_cast<int>(polyline.size()));
        }
        polyline.clear();
    };
    while (ReadLine(f)) {
        const char* s = SkipLead(m_Input.c_str());
        if (!*s || *s == ';')
            continue;
        const char* rest = nullptr;
        const std::string word = FirstWord(s, &rest);
        if (Is(word, "set"))
            continue;
        const bool penUp = Is(word, "P");
        if (!penUp && !Is(word, "L")) {
            std::printf("\nVLA_READ - Fatal error!\n  Unrecognized first word on line.\n");
            m_Report.CountSkipped(word.substr(0, 40).c_str());
            g->FreeExtraVertices();
            return 1;
        }
        // The old polyline must be closed before this vertex is added, since P gives the first
        // point of the next one and L carries it on.
        if (penUp)
            close();
        const int v = AddVertex(g, Point3(rest));
        polyline.push_back(v);
        // The limit holds for the line list only; vertices and faces are still gathered beyond it.
        if (m_LineCount < MESH_LINES_MAX)
            AddLineItem(v);
    }
    // No P follows the last polyline, so it is closed here.
    close();
    g->FreeExtraVertices();
    return 0;
}

// ---- Movie.BYU -----------------------------------------------------------------------------

int CMeshReader::ReadByu(FILE* f)
{
    m_PlaceIsLine = true;
    // No room is asked for yet, as the header gives the number of vertices.
    CFacetGroup* g = NewGroup(0);
    int parts = 0, vertices = 0, polygons = 0, edges = 0;
    // The edge count may be missing, but the first three numbers are needed.
    if (!ReadLine(f) || std::sscanf(m_Input.c_str(), "%d %d %d %d", &parts, &vertices, &polygons, &edges) < 3)
        return 1;
    // The second line is read past; its contents are not used.
    if (!ReadLine(f))
        return 1;
    // The vertex table holds what the count and the file can both hold.
    g->ReserveVertices(static_cast<int>(std::min<long long>(std::max(vertices, 0), BytesLeft(f) / 6 + 16)));
    for (int i = 0; i < vertices; ++i) {
        if (!ReadLine(f)) {
            g->FreeExtraVertices();
            return 1;
        }
        AddVertex(g, Point3(m_Input.c_str()));
    }
    std::vector<int> face;
    for (int p = 0; p < polygons; ++p) {
        if (!ReadLine(f)) {
            g->FreeExtraVertices();
            return 1;
        }
        face.clear();
        const char* s = m_Input.c_str();
        bool ended = false;
        int v = 0, used = 0;
        // %n gives the characters used, so s moves on number by number through the line.
        while (std::sscanf(s, "%d%n", &v, &used) == 1) {
            s += used;
            if (v < 0) {
                // A negative number marks the last corner: "1 2 -4" gives the indices 0, 1 and 3.
                // INT_MIN is taken apart because its negative does not fit an int.
                face.push_back(v == INT_MIN ? -1 : -v - 1);
                ended = true;
                break;
            }
            face.push_back(v - 1);
        }
        // The closing negative number must stand on the same line as the face's other corners.
        if (!ended) {
            g->FreeExtraVertices();
            return 1;
        }
        AddFan(g, face.data(), static_cast<int>(face.size()));
    }
    g->FreeExtraVertices();
    return 0;
}

// ---- DXF faces -----------------------------------------------------------------------------

int CMeshReader::ReadDxf(FILE* f)
{
    // The text is pairs of lines, a group code and then its value. A first line that is no number
    // ends the reading without an error.
    m_PlaceIsLine = true;
    CFacetGroup* g = NewGroup(VERTEX_ROOM);
    enum { NONE, LINES, FACES } mode = NONE;
    double x = 0, y = 0, z = 0;
    std::vector<int> corners;
    while (ReadLine(f)) {
        int code = 0;
        if (std::sscanf(m_Input.c_str(), "%d", &code) != 1)
            break;
        // Taken now because the next ReadLine overwrites m_Input with the value.
        const char first = *SkipLead(m_Input.c_str());
        if (!ReadLine(f))
            break;
        const char* value = SkipLead(m_Input.c_str());
        if (code == 0) {
            // A new entity starts without the corners of the last one, so an incomplete face
            // cannot take points from the next.
            corners.clear();
            if (std::strncmp(value, "LINE", 4) == 0)
                mode = LINES;
            else if (std::strncmp(value, "3DFACE", 6) == 0)
                mode = FACES;
            continue;
        }
        // The first digit picks the coordinate: 10 to 13 carry x, 20 to 23 y and 30 to 33 z.
        if (first != '1' && first != '2' && first != '3')
            continue;
        double v = 0;
        // A value that cannot be read or is not finite leaves the coordinate at its last value.
        const bool number = std::sscanf(value, "%le", &v) == 1 && std::isfinite(v);
        if (first == '1') {
            if (mode == LINES && m_LineCount > 0)
                AddLineItem(-1);
            if (number)
                x = v;
        } else if (first == '2') {
            if (number)
                y = v;
        } else {
            if (number)
                z = v;
            // z comes last of the three, so it completes the point and adds the vertex.
            const int at = AddVertex(g, CVector(x, y, z));
            if (mode == LINES) {
                AddLineItem(at);
            } else if (mode == FACES) {
                corners.push_back(at);
                // Four corners, from codes 10 to 13 and their y and z, make one face; the list is
                // then cleared.
                if (corners.size() == 4) {
                    AddFan(g, corners.data(), 4);
                    corners.clear();
                }
            }
        }
    }
    if (mode == LINES && m_LineCount > 0)
        AddLineItem(-1);
    g->FreeExtraVertices();
    return 0;
}
