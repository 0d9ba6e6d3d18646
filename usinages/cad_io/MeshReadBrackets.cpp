// Mesh readers of the text formats whose records nest in braces or brackets: ASE, Open
// Inventor, VRML and SoftImage HRC. A word "{" (or "[") opens a level named by the word
// before it; "}" (or "]") closes the innermost one.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cad_io/FacetGroup.h"
#include "cad_io/MeshReader.h"
#include "expressions/RecordReaders.h"

namespace {

// Reads four bracketed text formats into a facet group, with side tables for materials, normals,
// colours and texture names. A reader takes a line, cuts it into words and walks them with a
// CLevels stack: an opening bracket pushes the word held in previous, a closing one pops, and any
// other word is judged by the level it stands in and sometimes by the parent. Face indices in ASE,
// Inventor and VRML are shifted by the vertex count noted when the current vertex list opened, so
// several meshes share one group. A reader returns 0 at the end of the text and 1 on a fatal
// error.
constexpr int VERTEX_ROOM = 5000;

// Cuts the line into words; pad puts blanks round braces and brackets and turns commas
// into blanks first.
void SplitWords(const std::string& line, bool pad, std::vector<std::string>& words)
{
    // The caller keeps one vector for the whole file, so the words of the line before have to go
    // first.
    words.clear();
    std::string w;
    auto flush = [&]() {
        // Runs of blanks give no empty word. The readers rely on this when they look at w[0]
        // without testing the length.
        if (!w.empty())
            words.push_back(w);
        w.clear();
    };
    for (char c : line) {
        // With pad, "1,2,3" gives the three words "1", "2" and "3"; without it the comma stays
        // inside the word.
        if (pad && c == ',')
            c = ' ';
        // The range 9 to 13 covers tab, line feed, vertical tab, form feed and carriage return, so
        // a line that ends in a carriage return leaves none on its last word.
        if (c == ' ' || (c >= 9 && c <= 13)) {
            flush();
        } else if (pad && (c == '{' || c == '}' || c == '[' || c == ']')) {
            // The word in progress ends before the bracket becomes a word of its own: "point[0"
            // gives "point", "[" and "0". Without pad a bracket counts as one only when blanks
            // stand round it.
            flush();
            words.push_back(std::string(1, c));
        } else {
            w.push_back(c);
        }
    }
    // The last word of a line has no blank after it to flush it.
    flush();
}

// The whole word must be a finite number: "1.5" passes, while "1.5x", "nan" and "inf" fail. *v is
// written even on failure, so callers use it only after true.
bool ToDouble(const std::string& w, double* v)
{
    char* end = nullptr;
    *v = std::strtod(w.c_str(), &end);
    return end != w.c_str() && *end == '\0' && std::isfinite(*v);
}

bool ToInt(const std::string& w, int* v)
{
    char* end = nullptr;
    const long long x = std::strtoll(w.c_str(), &end, 10);
    // On overflow strtoll returns its own largest or smallest value, which lies outside the int
    // range, so the same test refuses it.
    if (end == w.c_str() || *end != '\0' || x < INT_MIN || x > INT_MAX)
        return false;
    *v = static_cast<int>(x);
    return true;
}

// An empty list gives false. The HRC table counts on that, since several of its rows leave one of
// their two lists empty.
bool OneOf(const std::string& w, std::initializer_list<const char*> list, bool noCase)
{
    for (const char* k : list)
        if (noCase ? Text_EqualNoCase(w.c_str(), k) : w == k)
            return true;
    return false;
}

// Index of a vertex base plus a number read, or -1 when it cannot name a vertex.
int Based(int base, long long i)
{
    // The sum is made in long long, so a large base and a large number cannot overflow before the
    // test. With base 8, number 2 gives 10; number -1 gives -1 and not 7, which would be a vertex
    // of an earlier mesh.
    const long long v = base + i;
    return (i < 0 || v > INT_MAX) ? -1 : static_cast<int>(v);
}

// Levels of a bracketed file. The reader's level-name table keeps the first ten; the walk
// keeps every name, so that geometry nested deeper is still found.
struct CLevels {
    // Borrowed from the reader, not owned, and must have MESH_LEVEL_MAX entries. Entries from 1 up
    // are written as levels open; nothing here writes entry 0 or clears one when its level closes.
    CString* names;
    // Entry 0 stands for the text outside all brackets, so depth 0 has a name too. The vector
    // always holds at least depth + 1 names, and more after a Close.
    std::vector<std::string> stack{"Top"};
    int depth = 0;

    // A level out of range is named "", which matches no keyword; Parent at depth 0 therefore
    // needs no test of its own. The pointer leads into the stack, so it must not be kept across an
    // Open.
    const char* Name(int d) const { return d >= 0 && d <= depth ? stack[static_cast<size_t>(d)].c_str() : ""; }
    const char* Current() const { return Name(depth); }
    const char* Parent() const { return Name(depth - 1); }
    void Open(const std::string& name)
    {
        ++depth;
        // Also cuts off names left over from deeper levels closed earlier. Opening level 3 leaves
        // exactly four entries, 0 to 3.
        stack.resize(static_cast<size_t>(depth) + 1);
        stack[static_cast<size_t>(depth)] = name;
        if (depth < MESH_LEVEL_MAX)
            names[depth] = name.c_str();
    }
    // Callers must test for depth 0 first, as a further Close would make the depth negative. The
    // name stays in the stack until the next Open resizes it.
    void Close() { --depth; }
};

} // namespace

// ---- ASE -----------------------------------------------------------------------------------

int CMeshReader::ReadAse(FILE* f)
{
    // Keywords are compared with exact case. A keyword is judged by the level it stands in, finds
    // its operands by their position after it, and then normally uses up the rest of its line.
    m_PlaceIsLine = true;
    CFacetGroup* g = NewGroup(VERTEX_ROOM);
    CLevels lv{m_LevelNames};
    std::vector<std::string> words;
    // Last word taken that was not skipped. It outlives the line, so a "{" on the next line still
    // gets the keyword before it as its name.
    std::string previous;
    // Index in the group of the current mesh's vertex 0. After a first mesh of 8 vertices the next
    // vertex list sets it to 8, and "A: 2" in the faces that follow names vertex 10.
    int base = 0;
    // Vertex count the current mesh announced, or -1 while it has announced none.
    long long numVertex = -1;
    CMatrix44 node;
    // Lets bad see the keyword in hand. It points into words, so it holds only until the next line
    // is split; bad is called only from inside the word loop.
    const std::string* word = nullptr;
    auto bad = [&](const char* level) {
        ++m_BadDataCount;
        // A keyword of no use here is left out; anything else is damage.
        if (word && !word->empty() && (*word)[0] == '*')
            m_Report.CountSkipped(word->substr(0, 40).c_str());
        else
            m_Report.CountDamagedLine(m_TextLineCount);
        // A std::string is needed for the comparisons by value. The last branch drops the leading
        // asterisk, so "*MESH_FACE_LIST" is printed as MESH_FACE_LIST.
        const std::string l = level;
        if (l == "*GEOMOBJECT")
            std::printf("\nASE_READ - Error!\n  Bad data in GEOMOBJECT, line %d\n", m_TextLineCount);
        else if (l == "*MESH_CVERTLIST")
            std::printf("\nASE_READ - Warning!\n  Bad data in MESH_CVERTLIST, line %d\n", m_TextLineCount);
        else if (l == "*MESH_CFACELIST")
            std::printf("Bad data in MESH_CFACE, line %d\n", m_TextLineCount);
        else if (l == "*MESH_TFACELIST")
            std::printf("Bad data in MESH_TFACE_LIST, line %d\n", m_TextLineCount);
        else
            std::printf("Bad data in %s, line %d\n", l.size() > 1 ? l.c_str() + 1 : l.c_str(), m_TextLineCount);
    };
    while (ReadLine(f)) {
        SplitWords(m_Input, false, words);
        if (words.empty())
            continue;
        // The whole line is dropped before its brackets are looked at, because a "{" inside a
        // comment's text would open a level that nothing closes.
        if (words[0] == "*3DSMAX_ASCIIEXPORT" || words[0] == "*COMMENT")
            continue;
        // The rest of a line skipped after a keyword still opens and closes its levels.
        bool skipping = false;
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& w = words[i];
            word = &w;
            if (w == "{") {
                lv.Open(previous);
                // Looked up after Open, so this is the level just entered: "*MESH_VERTEX_LIST {"
                // notes the base before the first vertex of the list arrives.
                const std::string name = lv.Current();
                if (name == "*NODE_TM")
                    node.SetIdentity();
                else if (name == "*MESH_VERTEX_LIST")
                    base = g->GetVertexCount();
                previous = w;
                continue;
            }
            if (w == "}") {
                // Nothing is open, so the nesting can no longer be trusted and reading stops. The
                // vertices and faces gathered so far stay in the group.
                if (lv.depth == 0) {
                    std::printf("\nASE_READ - Fatal error!\n  Extraneous right bracket on line %d\n"
                                "  Currently processing field:\n%s\n", m_TextLineCount, lv.Current());
                    g->FreeExtraVertices();
                    return 1;
                }
                // The count belongs to one mesh. Forgetting it here makes a later mesh without a
                // count fall back on the limit from the file size. The test must come before
                // Close, while the level still has its name.
                if (std::string(lv.Current()) == "*MESH")
                    numVertex = -1;
                lv.Close();
                previous = w;
                continue;
            }
            if (skipping)
                continue;
            // Skipped words do not get here, so operands behind a keyword cannot become the name
            // of the next level.
            previous = w;
            const std::string level = lv.Current();
            // Reads the k-th word after the keyword; false when the line is too short or the word
            // is no number, so no operand is taken from beyond the line.
            auto num = [&](size_t k, double* v) { return i + k < words.size() && ToDouble(words[i + k], v); };
            // A word in a known level takes the rest of its line by default. Block names clear
            // this, so that words behind their "{" on the same line are read as well.
            bool skipRest = true;
            if (level == "*GEOMOBJECT") {
                if (w == "*NODE_TM" || w == "*MESH")
                    skipRest = false;
                else if (!OneOf(w, {"*NODE_NAME", "*PROP_CASTSHADOW", "*PROP_MOTIONBLUR", "*PROP_RECVSHADOW"}, false))
                    bad(level.c_str());
            } else if (level == "*NODE_TM") {
                // The length test comes first because w[7] is the row digit. "*TM_ROW3 5 6 7"
                // fills columns 0 to 2 of row 3; the last column keeps its identity values.
                if (w.size() == 8 && w.compare(0, 7, "*TM_ROW") == 0 && w[7] >= '0' && w[7] <= '3') {
                    double v[3];
                    if (num(1, &v[0]) && num(2, &v[1]) && num(3, &v[2]))
                        for (int c = 0; c < 3; ++c)
                            node(w[7] - '0', c) = v[c];
                    else
                        bad(level.c_str());
                } else if (!OneOf(w, {"*INHERIT_POS", "*INHERIT_ROT", "*INHERIT_SCL", "*NODE_NAME", "*TM_POS",
                                      "*TM_ROTANGLE", "*TM_ROTAXIS", "*TM_SCALE", "*TM_SCALEAXIS", "*TM_SCALEAXISANG"},
                                  false)) {
                    bad(level.c_str());
                }
            } else if (level == "*MESH") {
                if (OneOf(w, {"*MESH_VERTEX_LIST", "*MESH_FACE_LIST", "*MESH_NORMALS", "*MESH_CVERTLIST",
                              "*MESH_CFACELIST", "*MESH_TVERTLIST", "*MESH_TFACELIST"}, false)) {
                    skipRest = false;
                } else if (w == "*MESH_NUMVERTEX") {
                    // A count beyond the int range is damage; the file's size bounds the list.
                    double v;
                    // A count that cannot be read becomes 0, and then the limit below refuses each
                    // vertex of the mesh. One out of range leaves numVertex as it was.
                    if (!num(1, &v))
                        numVertex = 0;
                    else if (v >= 0 && v <= INT_MAX)
                        numVertex = Record_TruncToInt(v);
                    else
                        m_Report.CountDamagedLine(m_TextLineCount);
                } else if (!OneOf(w, {"*MESH_NUMFACES", "*MESH_NUMCVERTEX", "*MESH_NUMCVFACES", "*MESH_NUMTVERTEX",
                                      "*MESH_NUMTVFACES", "*TIMEVALUE"}, false)) {
                    bad(level.c_str());
                }
            } else if (level == "*MESH_VERTEX_LIST") {
                // v[0] is the vertex number, v[1] to v[3] the position; if one is missing or
                // unreadable the line goes to bad.
                double v[4];
                if (w == "*MESH_VERTEX" && num(1, &v[0]) && num(2, &v[1]) && num(3, &v[2]) && num(4, &v[3])) {
                    // A vertex number beyond the mesh's count, or beyond what the file can
                    // hold, is refused.
                    const long long n = Record_TruncToInt(v[0]);
                    // Without an announced count the file size gives the bound: 16000 bytes allow
                    // numbers up to 999. The sum with base is bounded too, here below 2682, since
                    // a single line with a huge number would make the loop below add that many
                    // vertices.
                    const long long limit = numVertex >= 0 ? numVertex : m_FileSize / 16;
                    if (!(v[0] >= 0 && v[0] < INT_MAX) || n >= limit || base + n >= m_FileSize / 6 + 16) {
                        m_Report.CountDamagedLine(m_TextLineCount);
                    } else {
                        // The vertex list holds world coordinates already: the node's
                        // matrix (its world placement) is not applied again.
                        const CVector p(v[1], v[2], v[3]);
                        const int at = static_cast<int>(base + n);
                        // Numbers may come out of order. If 3 follows 0, then 1 and 2 are added at
                        // the origin and 3 after them, so the index in the group stays base + n.
                        if (at >= g->GetVertexCount()) {
                            while (g->GetVertexCount() < at)
                                AddVertex(g, CVector(0, 0, 0));
                            AddVertex(g, p);
                        } else {
                            // Fills in a vertex added earlier as a gap, or replaces one given
                            // twice; the last line wins.
                            g->GetVertex(at).m_Position = p;
                        }
                    }
                } else {
                    bad(level.c_str());
                }
            } else if (level == "*MESH_FACE_LIST") {
                if (w == "*MESH_FACE") {
                    // n: A: a B: b C: c [D: d]
                    int ids[4];
                    // In "*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1" the loop starts at "A:", two words
                    // after the keyword, and takes three pairs. "AB:" is not the "D:" expected
                    // next, so it stops with count 3 and a triangle. Labels must come in the order
                    // A to D.
                    int count = 0;
                    for (size_t k = i + 2; k + 1 < words.size() && count < 4; k += 2) {
                        const std::string& label = words[k];
                        static const char* const labels[] = {"A:", "B:", "C:", "D:"};
                        int v = 0;
                        if (label != labels[count] || !ToInt(words[k + 1], &v))
                            break;
                        ids[count++] = Based(base, v);
                    }
                    // Three or four corners make a face. An index Based refused is still handed on
                    // as -1.
                    if (count >= 3)
                        AddFan(g, ids, count);
                    else
                        bad(level.c_str());
                } else {
                    bad(level.c_str());
                }
            } else if (level == "*MESH_NORMALS") {
                // Normals are recognised so that they do not count as bad data, but nothing of
                // them is kept.
                if (!OneOf(w, {"*MESH_FACENORMAL", "*MESH_VERTEXNORMAL"}, false))
                    bad(level.c_str());
            } else if (level == "*MESH_CVERTLIST") {
                // The vertex number v[0] must be readable but is not used; the other three values
                // become a material.
                double v[4];
                if (w == "*MESH_VERTCOL" && num(1, &v[0]) && num(2, &v[1]) && num(3, &v[2]) && num(4, &v[3]))
                    AddMaterial(static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3]), 1.0f);
                else
                    bad(level.c_str());
            } else if (level == "*MESH_CFACELIST" || level == "*MESH_TVERTLIST" || level == "*MESH_TFACELIST") {
                // For these three lists only the keyword is checked; their numbers are not kept.
                const char* expected = level == "*MESH_CFACELIST" ? "*MESH_CFACE"
                                       : level == "*MESH_TVERTLIST" ? "*MESH_TVERT" : "*MESH_TFACE";
                if (w != expected)
                    bad(level.c_str());
            } else if (level == "*SCENE") {
                if (!OneOf(w, {"*SCENE_AMBIENT_STATIC", "*SCENE_BACKGROUND_STATIC", "*SCENE_FILENAME",
                               "*SCENE_FIRSTFRAME", "*SCENE_FRAMESPEED", "*SCENE_LASTFRAME", "*SCENE_TICKSPERFRAME"},
                           false))
                    bad(level.c_str());
            } else {
                skipRest = false;  // a level it does not know takes every word
            }
            // The flag lives as long as the line, so the next line starts with its first word read
            // again.
            if (skipRest)
                skipping = true;
        }
    }
    g->FreeExtraVertices();
    return 0;
}

// ---- Inventor and VRML ---------------------------------------------------------------------

int CMeshReader::ReadIv(FILE* f)
{
    m_PlaceIsLine = true;
    CFacetGroup* g = NewGroup(VERTEX_ROOM);
    CLevels lv{m_LevelNames};
    std::vector<std::string> words;
    std::string previous;
    int base = 0;
    std::vector<double> values;  // numbers waiting for their group
    std::vector<int> face;
    // Numbers of a matrix still to come: 16 after the MATRIX keyword, 0 when none is being read.
    int matrixLeft = 0;
    double matrix[16];
    bool valueNext = false;   // the word after VALUE is a binding
    bool fileNameNext = false;
    bool first = true;
    auto is = [](const char* a, const char* b) { return Text_EqualNoCase(a, b); };
    while (ReadLine(f)) {
        // Padding is needed because brackets and commas may touch their neighbours: "point [0 0
        // 0,1 0 0]" must give six numbers and two brackets.
        SplitWords(m_Input, true, words);
        if (first) {
            first = false;
            // The first word must match with exact case, unlike the keywords below. An empty first
            // line is refused too.
            if (words.empty() || words[0] != "#Inventor") {
                std::printf("\nIV_READ - Fatal error!\n  The input file has a bad header.\n");
                return 1;
            }
            continue;
        }
        for (const std::string& w : words) {
            // A word that starts with '#' turns the rest of the line into a comment; a '#' further
            // inside a word does not.
            if (w[0] == '#')
                break;
            if (w == "{" || w == "[") {
                lv.Open(previous);
                // Numbers left from an incomplete group must go. Two of them kept here would
                // become the x and y of the next list's first point.
                values.clear();
                face.clear();
                // Only "[" counts, as it opens the list of points itself. Index lists read later
                // count from this base until another point list opens.
                if (w == "[" && ((is(lv.Current(), "POINT") && is(lv.Parent(), "COORDINATE3")) ||
                                 (is(lv.Current(), "VERTEX") && is(lv.Parent(), "VERTEXPROPERTY"))))
                    base = g->GetVertexCount();
                previous = w;
                continue;
            }
            if (w == "}" || w == "]") {
                if (lv.depth == 0) {
                    std::printf("\nIV_READ - Fatal error!\n  Extraneous right bracket on line %d.\n"
                                "  Currently processing field %s\n", m_TextLineCount, lv.Current());
                    g->FreeExtraVertices();
                    return 1;
                }
                // Raised when the node closes, so its file name was stored under the old count. A
                // TEXTURE2 without a file name still takes a number.
                if (is(lv.Current(), "TEXTURE2"))
                    ++m_TextureCount;
                lv.Close();
                previous = w;
                continue;
            }
            previous = w;
            // Both point into the level stack and hold for this word only; no level opens or
            // closes before the next one.
            const char* cur = lv.Current();
            const char* par = lv.Parent();
            double d = 0;
            int k = 0;
            // While a matrix is being read its numbers go first, whatever the level. A word that
            // is no number gives the matrix up and is itself used up; m_Transform changes only
            // when the sixteenth number is in.
            if (matrixLeft > 0) {
                if (ToDouble(w, &d)) {
                    // The first number goes to slot 16 - 16 = 0, the last to 16 - 1 = 15.
                    matrix[16 - matrixLeft] = d;
                    if (--matrixLeft == 0)
                        for (int i = 0; i < 16; ++i)
                            m_Transform.m[i] = matrix[i];
                } else {
                    matrixLeft = 0;
                }
                continue;
            }
            // VALUE sets this flag only in the three binding levels, so for the word right behind
            // it the last branch means TEXTURECOORDINATEBINDING.
            if (valueNext) {
                valueNext = false;
                if (is(cur, "MATERIALBINDING"))
                    m_ColorBinding = w.c_str();
                else if (is(cur, "NORMALBINDING"))
                    m_NormalBinding = w.c_str();
                else
                    m_TextureBinding = w.c_str();
                continue;
            }
            if (fileNameNext) {
                fileNameNext = false;
                std::string name = w;
                // Quotes are part of the word when the line is split: "\"wood.rgb\"" is stored as
                // wood.rgb.
                name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
                if (m_TextureCount < MESH_TEXTURE_MAX)
                    m_TextureNames[static_cast<size_t>(m_TextureCount)] = name.c_str();
                continue;
            }
            const bool point = (is(cur, "POINT") && is(par, "COORDINATE3")) || (is(cur, "VERTEX") && is(par, "VERTEXPROPERTY"));
            if (point || (is(cur, "VECTOR") && is(par, "NORMAL")) || (is(cur, "RGB") && is(par, "BASECOLOR")) ||
                (is(cur, "POINT") && is(par, "TEXTURECOORDINATE2"))) {
                if (!ToDouble(w, &d)) {
                    ++m_BadDataCount;
                    m_Report.CountDamagedLine(m_TextLineCount);
                    if (is(cur, "POINT") && is(par, "TEXTURECOORDINATE2"))
                        std::printf("TextureCoordinate2 { Point [: Bad data\n");
                    else if (is(par, "COORDINATE3"))
                        std::printf("COORDINATE3: Bad data %s\n", w.c_str());
                    else if (is(par, "NORMAL"))
                        std::printf("NORMAL VECTOR: bad data %s\n", w.c_str());
                    else
                        std::printf("Bad data %s\n", w.c_str());
                    continue;
                }
                values.push_back(d);
                // Texture coordinates come in pairs, the others in threes. The numbers wait in
                // values, so a group may run over several lines.
                const size_t group = is(par, "TEXTURECOORDINATE2") ? 2 : 3;
                if (values.size() < group)
                    continue;
                if (point) {
                    CVector p(values[0], values[1], values[2]);
                    // COORDINATE3 points pass through the last complete matrix; points of a
                    // VERTEXPROPERTY are taken as they stand.
                    if (is(par, "COORDINATE3"))
                        p.Transform(m_Transform);
                    AddVertex(g, p);
                } else if (is(cur, "VECTOR")) {
                    // Past the limit normals are counted but no longer stored, so the count can
                    // exceed the table's size. Colours and texture coordinates below work the same
                    // way; m_Colors takes three floats a colour, so colour i starts at 3 * i.
                    if (m_VertexNormalCount < MESH_NORMAL_MAX)
                        m_VertexNormals.emplace_back(values[0], values[1], values[2]);
                    ++m_VertexNormalCount;
                } else if (is(cur, "RGB")) {
                    if (m_ColorCount < MESH_COLOR_MAX)
                        m_Colors.insert(m_Colors.end(), {static_cast<float>(values[0]), static_cast<float>(values[1]),
                                                         static_cast<float>(values[2])});
                    ++m_ColorCount;
                } else {
                    if (m_TexCoordCount < MESH_TEXCOORD_MAX) {
                        m_TexU.push_back(static_cast<float>(values[0]));
                        m_TexV.push_back(static_cast<float>(values[1]));
                    }
                    ++m_TexCoordCount;
                }
                values.clear();
                continue;
            }
            if (is(cur, "RGB")) {
                std::printf("HALSBAND DES TODES!\n");
                continue;
            }
            if (is(cur, "COORDINDEX") &&
                (is(par, "INDEXEDFACESET") || is(par, "INDEXEDTRIANGLESTRIPSET") || is(par, "INDEXEDLINESET"))) {
                if (!ToInt(w, &k)) {
                    ++m_BadDataCount;
                    m_Report.CountDamagedLine(m_TextLineCount);
                    std::printf("Bad data %s\n", w.c_str());
                    continue;
                }
                // Lines go into the line list item by item, with -1 kept as the end of a polyline;
                // numbers below -1 are dropped.
                if (is(par, "INDEXEDLINESET")) {
                    if (k >= -1 && m_LineCount < MESH_LINES_MAX)
                        AddLineItem(k == -1 ? -1 : Based(base, k));
                    continue;
                }
                // For a face set -1 completes the face: "0, 1, 2, 3, -1" calls AddFan once with
                // four corners. A strip made its triangles as its vertices came, so here it is
                // only cleared.
                if (k == -1) {
                    if (is(par, "INDEXEDFACESET"))
                        AddFan(g, face.data(), static_cast<int>(face.size()));
                    face.clear();
                    continue;
                }
                face.push_back(Based(base, k));
                if (is(par, "INDEXEDTRIANGLESTRIPSET") && face.size() >= 3) {
                    // From the third vertex on, each one makes a triangle with the two before it,
                    // and every second triangle is turned to keep the same winding. The strip 4 5
                    // 6 7 gives (4, 5, 6) and then (7, 6, 5).
                    const size_t n = face.size() - 1;
                    if (n == 2 || n % 2 == 0)
                        AddTriangle(g, face[n - 2], face[n - 1], face[n]);
                    else
                        AddTriangle(g, face[n], face[n - 1], face[n - 2]);
                }
                continue;
            }
            if (is(cur, "MATRIXTRANSFORM") && is(w.c_str(), "MATRIX")) {
                matrixLeft = 16;
                continue;
            }
            if (is(cur, "TEXTURE2") && is(w.c_str(), "FILENAME")) {
                fileNameNext = true;
                continue;
            }
            if ((is(cur, "MATERIALBINDING") || is(cur, "NORMALBINDING") || is(cur, "TEXTURECOORDINATEBINDING")) &&
                is(w.c_str(), "VALUE")) {
                valueNext = true;
                continue;
            }
            // Other levels take their words and keep nothing; unknown levels are walked over.
        }
    }
    // The points were transformed as they were read, so the matrix of the last node must not stay
    // behind in the reader.
    m_Transform.SetIdentity();
    g->FreeExtraVertices();
    return 0;
}

int CMeshReader::ReadWrl(FILE* f)
{
    // Only points and face indices are kept; the rest is walked over so that the levels stay
    // right.
    m_PlaceIsLine = true;
    CFacetGroup* g = NewGroup(VERTEX_ROOM);
    CLevels lv{m_LevelNames};
    std::vector<std::string> words;
    std::string previous;
    int base = 0;
    std::vector<double> values;
    std::vector<int> face;
    auto is = [](const char* a, const char* b) { return Text_EqualNoCase(a, b); };
    // Asks the stack afresh on each call, so it can be used right after an Open. VRML 1.0 names
    // the node Coordinate3, VRML 2.0 Coordinate.
    auto inPoints = [&]() {
        return is(lv.Current(), "POINT") && (is(lv.Parent(), "COORDINATE") || is(lv.Parent(), "COORDINATE3"));
    };
    // The header is read past without a check; a file with no line at all gives an empty group and
    // no error.
    if (!ReadLine(f))  // the header
        return 0;
    while (ReadLine(f)) {
        SplitWords(m_Input, true, words);
        for (const std::string& w : words) {
            if (w[0] == '#')
                break;
            if (w == "{" || w == "[") {
                lv.Open(previous);
                values.clear();
                face.clear();
                // Must follow Open: in "Coordinate { point [" the test holds only once the level
                // "point" is on the stack.
                if (inPoints())
                    base = g->GetVertexCount();
                previous = w;
                continue;
            }
            if (w == "}" || w == "]") {
                if (lv.depth == 0) {
                    std::printf("\nWRL_READ - Fatal error!\n  Extraneous right bracket on line %d.\n"
                                "  Currently processing field %s\n", m_TextLineCount, lv.Current());
                    g->FreeExtraVertices();
                    return 1;
                }
                lv.Close();
                previous = w;
                continue;
            }
            previous = w;
            double d = 0;
            int k = 0;
            if (inPoints()) {
                if (!ToDouble(w, &d)) {
                    m_Report.CountDamagedLine(m_TextLineCount);
                    continue;
                }
                values.push_back(d);
                if (values.size() == 3) {
                    CVector p(values[0], values[1], values[2]);
                    p.Transform(m_Transform);
                    AddVertex(g, p);
                    values.clear();
                }
            } else if (is(lv.Current(), "COORDINDEX")) {
                if (!ToInt(w, &k)) {
                    m_Report.CountDamagedLine(m_TextLineCount);
                    continue;
                }
                // -1 hands the gathered corners to AddFan. Based turns any lower number into -1,
                // which stays in the face as a corner without a vertex.
                if (k == -1) {
                    AddFan(g, face.data(), static_cast<int>(face.size()));
                    face.clear();
                } else {
                    face.push_back(Based(base, k));
                }
            }
        }
    }
    g->FreeExtraVertices();
    return 0;
}

// ---- HRC -----------------------------------------------------------------------------------

int CMeshReader::ReadHrc(FILE* f)
{
    // Stricter than the other readers: in a level with its own code or a row in the table below,
    // an unexpected word ends the reading with 1.
    m_PlaceIsLine = true;
    CFacetGroup* g = NewGroup(VERTEX_ROOM);
    CLevels lv{m_LevelNames};
    std::vector<std::string> words;
    std::string previous;
    std::vector<int> polygon;
    bool first = true;
    // Both lists are tested together and have the same effect; the split only shows which keywords
    // open a block.
    struct Accept {
        const char* level;
        std::initializer_list<const char*> blocks;  // keywords that name a block
        std::initializer_list<const char*> words;   // keywords whose values are skipped
    };
    // Levels vertices, controlpoints, nodes and edges have no row here, because the word loop
    // handles them before it searches the table.
    static const Accept accepts[] = {
        {"mesh", {"discontinuity", "edges", "flag", "polygons", "vertices"}, {}},
        {"model", {"material", "mesh", "name", "patch", "rotation", "scaling", "spline", "translation"}, {}},
        {"polygons", {"nodes"}, {"material"}},
        {"material", {}, {"ambient", "coc", "diffuse", "exponent", "glow", "name", "reflectivity", "refracindex",
                          "specular", "transparency", "type"}},
        {"patch", {}, {"approx_type", "controlpoints", "curv_u", "curv_v", "recmin", "recmax", "recursion", "spacial",
                       "taggedpoints", "ucurve", "ustep", "utension", "utype", "vclose", "vcurve", "viewdep", "vpoint",
                       "vstep", "vtension", "vtype"}},
        {"spline", {}, {"controlpoints", "name", "nbKeys", "step", "tension", "type"}},
        {"taggedpoints", {}, {"tagged"}},
        {"texture", {}, {"ambient", "anim", "blending", "diffuse", "effect", "glbname", "method", "name", "offset",
                         "pixelinterp", "reflect", "reflmap", "repeat", "rotation", "roughness", "scaling", "specular",
                         "transp", "txtsup_rot", "txtsup_scal", "txtsup_trans"}},
    };
    // Always gives 1, so a caller can write "return fail(...)". The group is trimmed and the line
    // counted as damaged on the way.
    auto fail = [&](const char* level, const std::string& w) {
        std::string upper = level;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::printf("%s: Bad data %s\n", upper.c_str(), w.c_str());
        m_Report.CountDamagedLine(m_TextLineCount);
        g->FreeExtraVertices();
        return 1;
    };
    // Reads the three words after word i. *p is set only when all three are numbers.
    auto point = [&](const std::vector<std::string>& ws, size_t i, CVector* p) {
        double v[3];
        if (i + 3 >= ws.size())
            return false;
        for (int k = 0; k < 3; ++k)
            if (!ToDouble(ws[i + 1 + k], &v[k]))
                return false;
        p->Set(v[0], v[1], v[2]);
        return true;
    };
    while (ReadLine(f)) {
        // Without padding "[0]" stays one word, which the loop can then pass over by its first
        // character.
        SplitWords(m_Input, false, words);
        if (first) {
            first = false;
            if (words.empty() || words[0] != "HRCH:") {
                std::printf("\nHRC_READ - Fatal error!\n  The input file has a bad header.\n");
                return 1;
            }
            continue;
        }
        bool skipping = false;
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& w = words[i];
            if (w == "{") {
                lv.Open(previous);
                if (std::string(lv.Current()) == "nodes")
                    polygon.clear();
                previous = w;
                continue;
            }
            if (w == "}") {
                if (lv.depth == 0) {
                    std::printf("\nHRC_READ - Fatal error!\n  Extraneous right bracket on line %d.\n"
                                "  Processing field %s\n", m_TextLineCount, lv.Current());
                    g->FreeExtraVertices();
                    return 1;
                }
                // Copied before Close, which makes the parent the current level.
                const std::string closing = lv.Current();
                // The closing bracket completes the polygon. For control points it ends the
                // polyline with -1.
                if (closing == "nodes") {
                    AddFan(g, polygon.data(), static_cast<int>(polygon.size()));
                    polygon.clear();
                } else if (closing == "controlpoints") {
                    AddLineItem(-1);
                }
                lv.Close();
                previous = w;
                continue;
            }
            if (skipping)
                continue;
            // In "nodes 4 {" the keyword starts skipping, so the "4" is not remembered and the
            // level is rightly named "nodes".
            previous = w;
            if (w[0] == '[')
                continue;
            const std::string level = lv.Current();
            CVector p;
            int k = 0;
            if (level == "vertices" || level == "controlpoints") {
                if (w != "position" || !point(words, i, &p))
                    return fail(level.c_str(), w);
                // The index AddVertex returns goes into the line list as well for control points,
                // so a curve is kept as the polyline through them.
                const int at = AddVertex(g, p);
                if (level == "controlpoints")
                    AddLineItem(at);
                skipping = true;
                continue;
            }
            if (level == "nodes") {
                if (w == "vertex") {
                    if (i + 1 >= words.size() || !ToInt(words[i + 1], &k))
                        return fail(level.c_str(), w);
                    polygon.push_back(k);
                } else if (!OneOf(w, {"normal", "uvTexture", "vertexColor"}, false)) {
                    return fail(level.c_str(), w);
                }
                skipping = true;
                continue;
            }
            if (level == "edges") {
                // "vertices 3 7" gives the line items 3, 7 and -1, a separate line for each edge.
                int a = 0, b = 0;
                if (w != "vertices" || i + 2 >= words.size() || !ToInt(words[i + 1], &a) || !ToInt(words[i + 2], &b))
                    return fail(level.c_str(), w);
                AddLineItem(a);
                AddLineItem(b);
                AddLineItem(-1);
                skipping = true;
                continue;
            }
            const Accept* acc = nullptr;
            for (const Accept& a : accepts)
                if (level == a.level)
                    acc = &a;
            if (!acc)
                continue;  // levels of other names are walked over
            if (OneOf(w, acc->blocks, false) || OneOf(w, acc->words, false)) {
                skipping = true;  // the rest of the line belongs to the keyword
                continue;
            }
            return fail(level.c_str(), w);
        }
    }
    g->FreeExtraVertices();
    return 0;
}
