// The mesh reader: its frame, the number readers and the fan, and each format's reader on
// small fixtures made here.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "MeshTestUtil.h"

using Faces = std::vector<std::vector<int>>;

namespace {

// One facet record of a binary STL before packing: the normal, then three corners as x y z.
// StlBinary writes the floats one by one, so the struct's own layout never reaches the file.
struct Tri {
    float n[3];
    float v[9];
};

// Packs a binary STL in memory. The count is a separate argument, not tris.size(), so that a test
// can announce more facets than it writes. A truthful file of two facets is 80 + 4 + 2 * 50 = 184
// bytes.
std::string StlBinary(const std::string& header, const std::vector<Tri>& tris, uint32_t count)
{
    std::string s = header;
    // The header is exactly 80 bytes: a short text is padded with blanks, a longer one would be
    // cut.
    s.resize(80, ' ');
    PutU32(s, count);
    for (const Tri& t : tris) {
        for (float x : t.n)
            PutF32(s, x);
        for (float x : t.v)
            PutF32(s, x);
        // Two closing bytes bring the record to 50: twelve floats are 48. Without them the next
        // facet would be read two bytes off.
        PutU16(s, 0);
    }
    return s;
}

// The given normal agrees with the winding: (1,0,0) x (0,1,0) = (0,0,1).
const Tri T1 = {{0, 0, 1}, {0, 0, 0, 1, 0, 0, 0, 1, 0}};
// The zero normal gives no direction, yet the corners have an area, so this facet must be kept.
const Tri T2 = {{0, 0, 0}, {1, 0, 0, 1, 1, 0, 0, 1, 0}};
// Three equal corners span no area, although the normal looks valid. Readers are expected to drop
// the facet together with its corners.
const Tri POINT3 = {{0, 0, 1}, {2, 2, 2, 2, 2, 2, 2, 2, 2}};

} // namespace

TEST(MeshReader, FrameNamesFormatsAndReportsFailures)
{
    struct Name {
        const char* name;
        bool mesh;
    };
    // The extension counts from the last dot and without regard to case. A dot in a folder's name
    // is no extension, as "dir.obj\\file" shows.
    for (const Name& n : {Name{"part.Stl", true}, Name{"model.3ds", true}, Name{"a.b.wrl", true},
                          Name{"C:\\x\\y.TRIB", true}, Name{"part.step", false}, Name{"model", false},
                          Name{"dir.obj\\file", false}}) {
        EXPECT_EQ(IsMeshFile(n.name), n.mesh) << n.name;
    }
    // The result code separates the three refusals, while the failure kind is the same for a name
    // without an extension (-1) and for an extension that has no reader (-3).
    struct Case {
        const char* path;
        int result;
        int failure;
    };
    const std::string missing = ScratchFolder() + "mivo_mesh_missing_x.obj";
    // This file must really exist: otherwise the case would stop at -2, cannot open, and not reach
    // the check of its format.
    const std::string xyz = WriteFixture("x.xyz", "1 2 3\n");
    for (const Case& c : {Case{"model", -1, IMPORT_UNKNOWN_FORMAT}, Case{missing.c_str(), -2, IMPORT_CANNOT_OPEN},
                          Case{xyz.c_str(), -3, IMPORT_UNKNOWN_FORMAT}}) {
        MeshRead r;
        ReadMesh(r, c.path);
        EXPECT_EQ(r.result, c.result) << c.path;
        EXPECT_EQ(r.Groups(), 0);
        EXPECT_EQ(r.reader.GetReport().m_Failure, c.failure);
        EXPECT_TRUE(r.reader.GetReport().HasNews());
    }
    MeshRead cannot;
    ReadMesh(cannot, missing);
    // The message carries the bare file name, without the scratch folder put before it above.
    EXPECT_EQ(cannot.reader.GetReport().GetText(), "Impossible d'ouvrir le fichier mivo_mesh_missing_x.obj");
}

TEST(MeshReader, BinaryStlNamedStlFallsBackOnlyWhenItIsBinary)
{
    // The second header starts with "solid", the word that opens a text STL, so the first word
    // alone cannot decide between the two forms.
    for (const char* header : {"binary model", "solid but binary all the same"}) {
        SCOPED_TRACE(header);
        MeshRead r;
        ReadText(r, "bin.stl", StlBinary(header, {T1, T2}, 2));
        EXPECT_EQ(r.result, 0);
        ASSERT_EQ(r.Groups(), 1);
        // Corners are not merged: T1 and T2 share (1,0,0) and (0,1,0), and still 2 * 3 = 6
        // vertices are stored.
        EXPECT_EQ(r.Group(0).GetVertexCount(), 6);
        EXPECT_EQ(r.Facets(), (Faces{{0, 1, 2}, {3, 4, 5}}));
        // A successful second attempt as binary must leave no trace of the failed text attempt in
        // the report.
        EXPECT_FALSE(r.reader.GetReport().HasNews());
    }
    // A text file damaged after its first facet keeps that facet and is not read as binary.
    const std::string text = "solid part\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                             "   vertex 0 1 0\n  endloop\n endfacet\ngarbage here\n";
    MeshRead r;
    ReadText(r, "damaged.stl", text);
    EXPECT_EQ(r.result, 1);
    ASSERT_EQ(r.Groups(), 1);
    EXPECT_EQ(r.Group(0).GetFacetCount(), 1);
    EXPECT_EQ(r.reader.GetReport().m_Failure, IMPORT_DAMAGED);
    EXPECT_GT(r.reader.GetReport().m_FailureLine, 8);
}

TEST(MeshReader, MaterialsAndDataCheck)
{
    MeshRead r;
    ReadText(r, "one.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ASSERT_EQ(r.result, 0);
    // The OBJ names no material, yet one default material is expected, so that a mesh does not end
    // up without any.
    EXPECT_EQ(r.reader.m_MaterialCount, 1);
    EXPECT_EQ(r.reader.m_MaterialNames[0], "Material_0000");
    // The colours lie flat, four floats per material: index 0 is the red of material 0 and index 3
    // its alpha. The size is asserted first because the next lines index the array.
    ASSERT_GE(r.reader.m_MaterialRgba.size(), 4u);
    EXPECT_FLOAT_EQ(r.reader.m_MaterialRgba[0], 0.7f);
    EXPECT_FLOAT_EQ(r.reader.m_MaterialRgba[3], 1.0f);
    EXPECT_EQ(r.out, "\nDATA_CHECK - Data checked.\n");
    EXPECT_TRUE(r.Group(0).IsBoxValid());

    // CheckData is run here on a reader that has opened no file. InitData comes first, and the
    // fields set after it are the ones under test.
    CMeshReader c;
    c.InitData();
    // Each count is one above its limit, 1000 colours and 100000 line items, the smallest excess
    // that must warn.
    c.m_ColorCount = 1001;
    c.m_LineCount = 100001;
    c.m_MaterialNames[3] = "";
    // The warnings go to standard output, so the capture has to start before the call and is ended
    // by GetCapturedStdout.
    testing::internal::CaptureStdout();
    c.CheckData();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nDATA_CHECK - Warning!\n  The input data requires 1001 colors.\n  There was only room for 1000\n"
              "  To correct this problem, you can change the internal\n"
              "  value of COLOR_MAX, recompile, and rerun the program.\n"
              "\nDATA_CHECK - Warning!\n  The input data requires 100001 line items.\n"
              "  There was only room for 100000.\n"
              "  To correct this problem, you can change the internal\n"
              "  value of LINES_MAX, recompile, and rerun the program.\n"
              "\nDATA_CHECK - Data checked.\n");
    // After the warning the counts are cut back to the limits, so later loops over them stay
    // within the room there is.
    EXPECT_EQ(c.m_ColorCount, 1000);
    EXPECT_EQ(c.m_LineCount, 100000);
    // An empty name is filled in. The number in it is 0000 although the slot is 3: it does not
    // follow the index.
    EXPECT_EQ(c.m_MaterialNames[3], "Material_0000");
}

TEST(MeshReader, NumberReaders)
{
    // last is the number of characters used, which is also the index of the first unread one. A
    // negative last in the table means that the value is not compared, as for the failing texts.
    struct IntCase {
        const char* text;
        int value;
        int last;
        bool error;
    };
    // "  -12x" uses two blanks, the sign and two digits: last is 5, at the x. Blanks may stand
    // between sign and digits. A number too large stops at 2147483647 and is no error, unlike the
    // real reader's overflow.
    for (const IntCase& c : {IntCase{"  -12x", -12, 5, false}, IntCase{"- 5", -5, 3, false}, IntCase{"-x", 0, -1, true},
                             IntCase{"", 0, -1, true}, IntCase{"abc", 0, -1, true}, IntCase{"+7 8", 7, 2, false},
                             IntCase{"99999999999", 2147483647, 11, false}}) {
        int last = 0;
        bool error = false;
        EXPECT_EQ(Text_ToInt(c.text, &last, &error), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        if (c.last >= 0) {
            EXPECT_EQ(last, c.last) << c.text;
        }
    }
    struct RealCase {
        const char* text;
        double value;
        int last;
        bool error;
    };
    // Here the separator after a number is counted too: "3," and "7 8" both give 2, where the
    // integer reader leaves the blank in "+7 8" unread. A d works as exponent letter, and "E5"
    // without a mantissa is 0 without error. Overflow, as in 1e999, gives 0 with the error set.
    for (const RealCase& c : {RealCase{"1.5E2", 150, 5, false}, RealCase{"-2.5d-1", -0.25, 7, false},
                              RealCase{"3,", 3, 2, false}, RealCase{"E", 0, -1, true}, RealCase{"E5", 0, 2, false},
                              RealCase{"7 8", 7, 2, false}, RealCase{"  .5", 0.5, 4, false},
                              RealCase{"1e999", 0, -1, true}, RealCase{"-", 0, -1, true}}) {
        int last = 0;
        bool error = false;
        EXPECT_DOUBLE_EQ(Text_ToReal(c.text, &last, &error), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        if (c.last >= 0) {
            EXPECT_EQ(last, c.last) << c.text;
        }
    }
    int v[3];
    // The vector readers return true on failure, so EXPECT_FALSE is the successful case.
    EXPECT_FALSE(Text_ToIntVec("3 -4 5", 3, v));
    EXPECT_EQ(v[1], -4);
    testing::internal::CaptureStdout();
    // Two numbers for three places: the message counts items from 1, so the missing one is item 3.
    EXPECT_TRUE(Text_ToIntVec("3 4", 3, v));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nS_TO_I4VEC - Fatal error!\n  S_TO_I4 returned error while reading item 3\n");
    double r[3];
    EXPECT_FALSE(Text_ToRealVec("1 2.5 -3e1", r));
    EXPECT_DOUBLE_EQ(r[2], -30);
    EXPECT_TRUE(Text_ToRealVec("1 2", r));
    EXPECT_EQ(Text_LenTrim("ab  "), 2);
    // Trailing blanks do not count in the comparison, but a longer word is not equal to its
    // beginning, as the next line checks.
    EXPECT_TRUE(Text_EqualNoCase("Facet", "fACET  "));
    EXPECT_FALSE(Text_EqualNoCase("facets", "facet"));
    EXPECT_EQ(Text_DigitValue('7'), 7);
    // A blank counts as the digit 0; -1 is kept for characters that are no digit.
    EXPECT_EQ(Text_DigitValue(' '), 0);
    EXPECT_EQ(Text_DigitValue('x'), -1);
}

TEST(MeshReader, PolygonFan)
{
    // A square and a pentagon in one plane; vertex 6 lies on the line of 0 and 1.
    const std::string v = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 0.5 2 0\nv 3 0 0\n";
    struct Case {
        const char* faces;
        Faces expected;
    };
    // The OBJ text counts vertices from 1, the expected facets from 0. The fan turns around the
    // first corner, so n corners give n - 2 triangles. In the last case the corners are 0 1 6 2 3:
    // triangle (0 1 6) has no area and is left out, the other two stay. A face of two corners
    // gives nothing and does not disturb the next one.
    for (const Case& c : {Case{"f 1 2 3 4\n", {{0, 1, 2}, {0, 2, 3}}},
                          Case{"f 1 2 3 6 4\n", {{0, 1, 2}, {0, 2, 5}, {0, 5, 3}}},
                          Case{"f 1 2\nf 1 2 3\n", {{0, 1, 2}}},
                          Case{"f 1 2 7 3 4\n", {{0, 6, 2}, {0, 2, 3}}}}) {
        SCOPED_TRACE(c.faces);
        MeshRead r;
        ReadText(r, "fan.obj", v + c.faces);
        EXPECT_EQ(r.Facets(), c.expected);
    }
}

TEST(MeshReader, StlText)
{
    // The normal has length 2 on purpose: the check on m_Normal.z below expects 1.0, which tells a
    // normalised normal from a copied one.
    const std::string facet = " facet normal 0 0 2\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                              "   vertex 0 1 0\n  endloop\n endfacet\n";
    // Three points on the line x = y = z: no area, whatever the normal says.
    const std::string collinear = " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 1 1\n"
                                  "   vertex 2 2 2\n  endloop\n endfacet\n";
    MeshRead two;
    // Each solid becomes a group of its own. The second holds the same facet twice, and both
    // copies stay with three vertices each, so duplicates are not removed.
    ReadText(two, "two.stl", "solid a\n" + facet + "endsolid a\nsolid b\n" + facet + facet + "endsolid b\n");
    EXPECT_EQ(two.result, 0);
    ASSERT_EQ(two.Groups(), 2);
    EXPECT_EQ(two.Group(0).GetFacetCount(), 1);
    EXPECT_EQ(two.Group(1).GetFacetCount(), 2);
    EXPECT_EQ(two.Group(1).GetVertexCount(), 6);

    MeshRead empty;
    ReadText(empty, "empty.stl", "solid\nendsolid\n");
    // A solid without facets is a failure, not an empty success: no group is left behind for the
    // caller to use.
    EXPECT_NE(empty.result, 0);
    EXPECT_EQ(empty.Groups(), 0);

    MeshRead col;
    ReadText(col, "col.stl", "solid x\n" + facet + collinear + "endsolid x\n");
    EXPECT_EQ(col.result, 0);
    ASSERT_EQ(col.Groups(), 1);
    EXPECT_EQ(col.Group(0).GetFacetCount(), 1);
    // The dropped facet must not leave its vertices behind: 3 remain, not 6.
    EXPECT_EQ(col.Group(0).GetVertexCount(), 3);
    // The file's normal replaces the computed one, normalised.
    EXPECT_EQ(col.Group(0).GetFacet(0).m_Normal.z, 1.0);
    // Dropping a facet without area does not change the result code, which is 0 above, but it is
    // counted in the report.
    EXPECT_EQ(col.reader.GetReport().m_Dropped, 1);
}

// The coordinates of STL text lines in every form the C library reads: each vertex is the
// point that sscanf's "%lf" gives for its three words, CRLF line ends and tabs included.
TEST(MeshReader, StlTextNumbers)
{
    // Signs, missing digits before or after the point, hexadecimal with a binary exponent, leading
    // zeros, and 1e-310, which is below the smallest normal double. A reader that handles plain
    // decimals only would fail on several of these.
    const char* const words[] = {"1",        "-2.5",   "+3.25",    ".5",     "-.125",     "1e2",   "1.5E-3",
                                 "0x1p3",    "-0X.8p1", "007.50",  "12345678.875", "1e-310", "5e+1", "2."};
    const size_t n = sizeof words / sizeof *words;
    std::string text = "solid n\r\n";
    std::vector<std::array<double, 3>> expected;
    // The window moves by one word, so a word between the ends is tried as x, as y and as z.
    // Fourteen words give 12 points, thus 4 facets.
    for (size_t i = 0; i + 2 < n; ++i) {
        std::array<double, 3> p{};
        // The C library sets the expected value, and the assertion makes sure that it read the
        // word at all.
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(std::sscanf(words[i + k], "%lf", &p[static_cast<size_t>(k)]), 1);
        expected.push_back(p);
    }
    // Facets of three consecutive points: (0 1 2), (3 4 5)...
    for (size_t f = 0; f + 3 <= expected.size(); f += 3) {
        text += "facet normal 0 0 1\r\n outer loop\r\n";
        for (size_t v = f; v < f + 3; ++v)
            text += std::string("\tvertex ") + words[v] + "\t" + words[v + 1] + "  " + words[v + 2] + "\r\n";
        text += " endloop\r\nendfacet\r\n";
    }
    text += "endsolid n\r\n";
    MeshRead r;
    ReadText(r, "numbers.stl", text);
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.Groups(), 1);
    CFacetGroup& g = r.Group(0);
    const size_t facets = expected.size() / 3;
    ASSERT_EQ(static_cast<size_t>(g.GetVertexCount()), 3 * facets);
    for (size_t v = 0; v < 3 * facets; ++v) {
        const CVector& p = g.GetVertex(static_cast<int>(v)).m_Position;
        // Exact equality is meant: a last bit rounded differently from the C library is a failure.
        EXPECT_EQ(p.x, expected[v][0]) << "vertex " << v;
        EXPECT_EQ(p.y, expected[v][1]) << "vertex " << v;
        EXPECT_EQ(p.z, expected[v][2]) << "vertex " << v;
    }
}

// A text STL of several megabytes, read in blocks: decimals of every length (from_chars' fast
// and exact forms, and those beyond 15 digits), lines across the blocks' boundaries, a comment
// longer than a block, a vertex line padded beyond a block, zero bytes between words, CRLF and
// LF line ends and a last line without its end. Each vertex is what strtod gives for its words.
TEST(MeshReader, StlTextInBlocksReadsEveryLineAndNumber)
{
    // The fixed seed gives the same file on each run, so a failing vertex number can be found
    // again.
    std::mt19937_64 rng(130);
    // Makes a random decimal of 1 to 19 digits with an optional sign. Above 15 digits a shortcut
    // through an exact integer in a double no longer holds for all values, so both the short and
    // the long path are used.
    auto decimal = [&]() {
        std::string w = rng() % 4 == 0 ? "-" : "";
        const int digits = 1 + static_cast<int>(rng() % 19);
        const int point = static_cast<int>(rng() % (digits + 2));  // digits + 1: no point
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                w += '.';
            // The first digit is drawn from 1 to 9 two times out of three and otherwise from all
            // ten, so some numbers begin with zeros.
            w += static_cast<char>('0' + (d == 0 && rng() % 3 ? 1 + rng() % 9 : rng() % 10));
        }
        // A point before the first digit is added after the loop, behind the sign: "-12" becomes
        // "-0.12".
        if (point == 0)
            w = (w[0] == '-' ? "-0." : "0.") + w.substr(w[0] == '-' ? 1 : 0);
        return w;
    };
    std::string text = "solid big\n";
    std::vector<std::array<double, 3>> expected;
    // The two fixed corners lie thousands apart, to give the facets a clear area whatever the
    // first corner is. A dropped facet would shift all vertex numbers compared below. The two
    // lines also end differently, one with LF and one with CRLF.
    const std::string far = "   vertex 5000 0 0\n   vertex 0 5000 7\r\n";
    int facet = 0;
    // The size, not a number of facets, ends the loop: at least 5 MiB, so the text spans several
    // blocks.
    while (text.size() < (5u << 20)) {
        std::array<std::string, 3> w = {decimal(), decimal(), decimal()};
        std::array<double, 3> p{};
        // The expected value comes from the same word that is written to the file, so no
        // formatting step lies between the two.
        for (int k = 0; k < 3; ++k)
            p[static_cast<size_t>(k)] = std::strtod(w[static_cast<size_t>(k)].c_str(), nullptr);
        expected.push_back(p);
        expected.push_back({5000, 0, 0});
        expected.push_back({0, 5000, 7});
        // One facet in seven has a zero byte in place of the blank between x and y. Code that
        // takes the line as a C string would end it there.
        std::string sep = facet % 7 == 3 ? std::string(1, '\0') : " ";
        // One vertex line gets 1048593 blanks, 17 more than 1 MiB, between its first two numbers.
        if (facet == 20000)
            sep = std::string((1 << 20) + 17, ' ');
        // Indentation and line ends alternate from facet to facet, so the text does not repeat at
        // a fixed length and block boundaries fall at varying places within a line.
        text += facet % 2 ? " facet normal 0 0 1\r\n  outer loop\r\n" : "facet normal 0 0 1\n outer loop\n";
        text += "   vertex " + w[0] + sep + w[1] + " " + w[2] + (facet % 3 ? "\n" : "\r\n") + far;
        text += "  endloop\n endfacet\n";
        // The long comment follows a complete facet: 1572864 characters, 1.5 MiB, that have to be
        // passed over without losing the line after them.
        if (facet == 10000)
            text += "#" + std::string((3 << 20) / 2, 'c') + "\n";
        ++facet;
    }
    // No line end here: the last line has to be handled when the data runs out.
    text += "endsolid big";
    MeshRead r;
    ReadText(r, "blocks.stl", text);
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.Groups(), 1);
    CFacetGroup& g = r.Group(0);
    EXPECT_EQ(g.GetFacetCount(), facet);
    // The assertion guards the loop below, which uses the indices of expected on the group.
    ASSERT_EQ(static_cast<size_t>(g.GetVertexCount()), expected.size());
    int wrong = 0;
    for (size_t v = 0; v < expected.size(); ++v) {
        const CVector& p = g.GetVertex(static_cast<int>(v)).m_Position;
        if (p.x != expected[v][0] || p.y != expected[v][1] || p.z != expected[v][2]) {
            // Only the first five differences are printed; the total is checked after the loop.
            // One slip in the order could otherwise print tens of thousands of lines.
            if (++wrong <= 5)
                ADD_FAILURE() << "vertex " << v << ": " << p.x << " " << p.y << " " << p.z << " instead of "
                              << expected[v][0] << " " << expected[v][1] << " " << expected[v][2];
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(r.reader.GetReport().m_Dropped, 0);
}

TEST(MeshReader, ObjFaces)
{
    const std::string v4 = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    // Twelve points on the unit circle, half a radian apart. The last is at 5.5, less than a full
    // turn, so none repeats, and the fan gives 12 - 2 = 10 triangles.
    std::string twelve;
    for (int i = 0; i < 12; ++i)
        twelve += "v " + std::to_string(std::cos(i * 0.5)) + " " + std::to_string(std::sin(i * 0.5)) + " 0\n";
    twelve += "f 1 2 3 4 5 6 7 8 9 10 11 12\n";
    struct Case {
        const char* what;
        std::string text;
        size_t facets;
        Faces first;
    };
    // A negative number counts back from the vertices read so far: with five of them, -3 is index
    // 5 - 3 = 2. With four, -5 falls before the first one. A face with a bad number is refused as
    // a whole, the faces after it are still read, and the result stays 0.
    for (const Case& c : {Case{"slashes", v4 + "f 1/1/1 2/2/2 3/3/3 4/4/4\n", 2, {{0, 1, 2}, {0, 2, 3}}},
                          Case{"two vertices, then a face", v4 + "f 1 2\nf 2 3 4\n", 1, {{1, 2, 3}}},
                          Case{"twelve vertices", twelve, 10, {}},
                          Case{"relative", "v 5 5 5\n" + v4 + "f -3 -2 -1\n", 1, {{2, 3, 4}}},
                          Case{"zero names no vertex", v4 + "f 0 1 2\nf 1 2 3\n", 1, {{0, 1, 2}}},
                          Case{"beyond the vertices", v4 + "f 1 2 5\nf 2 3 4\n", 1, {{1, 2, 3}}},
                          Case{"relative beyond", v4 + "f -5 1 2\n", 0, {}}}) {
        SCOPED_TRACE(c.what);
        MeshRead r;
        ReadText(r, "faces.obj", c.text);
        EXPECT_EQ(r.result, 0);
        const Faces got = r.Facets();
        EXPECT_EQ(got.size(), c.facets);
        // An empty list means that only the number of facets is checked. The min keeps the slice
        // within the facets read when there are fewer than expected.
        if (!c.first.empty()) {
            EXPECT_EQ(Faces(got.begin(), got.begin() + static_cast<long>(std::min(got.size(), c.first.size()))), c.first);
        }
    }
    MeshRead bad;
    ReadText(bad, "bad.obj", v4 + "f 1 2 9\nxyz 1\nxyz 2\nf 1 2 3\n");
    EXPECT_EQ(bad.reader.GetReport().m_Damaged, 1);
    EXPECT_EQ(bad.reader.GetReport().m_DamagedPlaces[0], "ligne 5");
    EXPECT_EQ(bad.reader.GetReport().GetSkipped("xyz"), 2);
    EXPECT_EQ(bad.reader.m_BadDataCount, 2);
}

TEST(MeshReader, OffSmfTriVlaByuDxf)
{
    MeshRead off;
    // OFF counts vertices from 0, and each face line starts with its number of corners: "4 0 1 2
    // 3" is one square, two triangles.
    ReadText(off, "sq.off", "OFF\n# comment\n4 1 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n");
    EXPECT_EQ(off.result, 0);
    EXPECT_EQ(off.Facets(), (Faces{{0, 1, 2}, {0, 2, 3}}));

    MeshRead offTag;
    // The tag may be missing, as here, where the counts come first. Once data has begun, a later
    // OFF is fatal; the message gives 3 lines read, the tag's own included.
    ReadText(offTag, "tag.off", "3 1 0\n0 0 0\nOFF\n");
    EXPECT_EQ(offTag.result, 1);
    EXPECT_EQ(offTag.out, "\nOFF_READ - Fatal error!\n  The 'OFF' tag, if used, must be the first noncomment\n"
                          "  line in the file.\n  Number of text lines read = 3\n");
    MeshRead offHuge;
    // The face announces 2000000000 corners and lists three. It has to end as a reading error, not
    // as an attempt to use that many indices.
    ReadText(offHuge, "huge.off", "3 1 0\n0 0 0\n1 0 0\n0 1 0\n2000000000 0 1 2\n");
    EXPECT_EQ(offHuge.result, 1);
    EXPECT_NE(offHuge.out.find("Error from S_TO_I4VEC while extracting face indices."), std::string::npos);

    MeshRead smf;
    // A colour line before any binding is fatal: nothing says whether it belongs to a face or to a
    // vertex.
    ReadText(smf, "c.smf", "v 0 0 0\nc 1 0 0\n");
    EXPECT_EQ(smf.result, 1);
    EXPECT_EQ(smf.out, "\nSMF_READ - Fatal error!\n  Material binding undefined!\n");
    MeshRead smfBlocks;
    // A begin block counts its vertices anew: the second "f 1 2 3" means 3, 4 and 5 of the whole
    // group. The trans given outside moves vertex 0 to x = 100, but does not reach into the block,
    // where vertex 3 stays at 0.
    ReadText(smfBlocks, "b.smf",
             "trans 100 0 0\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nbegin\nv 0 0 5\nv 1 0 5\nv 0 1 5\nf 1 2 3\nend\n");
    EXPECT_EQ(smfBlocks.result, 0);
    EXPECT_EQ(smfBlocks.Facets(), (Faces{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(smfBlocks.Group(0).GetVertex(0).m_Position.x, 100.0);
    EXPECT_EQ(smfBlocks.Group(0).GetVertex(3).m_Position.x, 0.0);

    // Six numbers per line; the first three are the position.
    const std::string tv = "0 0 0 1 1 1\n1 0 0 1 1 1\n0 1 0 1 1 1\n";
    MeshRead triKey;
    ReadText(triKey, "k.tri", "TRIANGLE\nskipped\n" + tv + "TRIANGLE\nskipped\n" + tv);
    EXPECT_EQ(triKey.Facets(), (Faces{{0, 1, 2}, {3, 4, 5}}));
    MeshRead triCount;
    // Five triangles are announced and two are there: the reader keeps what it finds.
    ReadText(triCount, "n.tri", "5\n" + tv + tv);  // fewer triangles than counted
    EXPECT_EQ(triCount.Facets(), (Faces{{0, 1, 2}, {3, 4, 5}}));

    MeshRead vla;
    // P starts a new outline and L continues it, so the three lines are one triangle. The "set"
    // line is passed over, whereas an unknown first word such as Q is fatal.
    ReadText(vla, "a.vla", "set x\nP 0 0 0\nL 1 0 0\nL 1 1 0\n");
    EXPECT_EQ(vla.Facets(), (Faces{{0, 1, 2}}));
    MeshRead vlaBad;
    ReadText(vlaBad, "b.vla", "P 0 0 0\nQ 1 1 1\n");
    EXPECT_EQ(vlaBad.result, 1);
    EXPECT_EQ(vlaBad.out, "\nVLA_READ - Fatal error!\n  Unrecognized first word on line.\n");

    // The head gives one part, four vertices and two polygons.
    const std::string byuHead = "1 4 2 0\n1 2\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n";
    MeshRead byu;
    // Vertices count from 1, and a negative number is the last corner of its polygon: "1 2 3 -4"
    // is a square and gives two triangles, "1 2 -3" gives one.
    ReadText(byu, "a.byu", byuHead + "1 2 3 -4\n1 2 -3\n");
    EXPECT_EQ(byu.result, 0);
    EXPECT_EQ(byu.Facets(), (Faces{{0, 1, 2}, {0, 2, 3}, {0, 1, 2}}));
    MeshRead byuHuge;
    // Two billion vertices are announced and one is there. The reader has to fail and not trust
    // the count.
    ReadText(byuHuge, "h.byu", "1 2000000000 1 0\n1 2\n0 0 0\n");
    EXPECT_EQ(byuHuge.result, 1);

    MeshRead dxf;
    // The text is pairs of lines, a group code and then its value. Codes 10, 20, 30 are the first
    // corner and 13, 23, 33 the fourth. The fourth repeats the third, the usual way to write a
    // triangle as a 3DFACE, so the second half of the fan has no area and one facet remains.
    ReadText(dxf, "f.dxf",
             "0\nSECTION\n0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n"
             "13\n1\n23\n1\n33\n0\n0\nEOF\n");
    EXPECT_EQ(dxf.result, 0);
    EXPECT_EQ(dxf.Facets(), (Faces{{0, 1, 2}}));
}

TEST(MeshReader, BinaryFormats)
{
    MeshRead stl;
    // The facet without area stands between two good ones: the third must follow on directly, as
    // vertices 3 to 5, with no gap.
    ReadText(stl, "b.stlb", StlBinary("x", {T1, POINT3, T2}, 3));
    EXPECT_EQ(stl.Group(0).GetVertexCount(), 6);
    EXPECT_EQ(stl.Facets(), (Faces{{0, 1, 2}, {3, 4, 5}}));
    MeshRead more;
    ReadText(more, "more.stlb", StlBinary("x", {T1, T2}, 7));
    EXPECT_EQ(more.Group(0).GetFacetCount(), 2);
    MeshRead huge;
    ReadText(huge, "huge.stlb", StlBinary("x", {T1}, 4000000000u));
    EXPECT_EQ(huge.Group(0).GetFacetCount(), 1);
    // The room reserved must follow from the bytes in the file and not from the announced
    // 4000000000 facets, which would take many gigabytes.
    EXPECT_LE(huge.Group(0).GetVertexRoom(), 3);

    std::string tri;
    // This format is the triangle count and then nine floats per triangle, with neither normal nor
    // closing bytes. Triangle t lies at height t, so the three are distinct.
    PutU32(tri, 3);
    for (int t = 0; t < 3; ++t)
        for (float x : {0.f, 0.f, float(t), 1.f, 0.f, float(t), 0.f, 1.f, float(t)})
            PutF32(tri, x);
    MeshRead trib;
    ReadText(trib, "a.trib", tri);
    EXPECT_EQ(trib.Group(0).GetVertexCount(), 9);
    EXPECT_EQ(trib.Facets(), (Faces{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}));
}

namespace {

// A GMOD file: a face section (listed first), then a vertex section of the unit square
// (and a point 4 off it), each face's corners given.
std::string Gmod(const std::vector<std::vector<uint16_t>>& faces, uint32_t sections = 2, bool magic = true)
{
    // The sections are built apart from the head, because the directory needs the length of the
    // face section to say where the vertices start.
    std::string verts;
    PutU16(verts, 5);
    PutU16(verts, 1);
    // The length of the name that follows, which has no zero at its end.
    PutU16(verts, 4);
    verts += "anim";
    PutU16(verts, 1);
    const float pts[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
    for (const auto& p : pts) {
        for (float x : p)
            PutF32(verts, x);
        // A point record is six floats; the three after the position are left at zero.
        for (int k = 0; k < 3; ++k)
            PutF32(verts, 0);
    }
    std::string fs;
    PutU16(fs, static_cast<uint16_t>(faces.size()));
    for (const auto& f : faces) {
        // A corner is an index and two floats, 10 bytes. With the 18 closing bytes a face of four
        // corners takes 58.
        for (uint16_t c : f) {
            PutU16(fs, c);
            PutF32(fs, 0);
            PutF32(fs, 0);
        }
        fs += std::string(18, '\0');
    }
    std::string s = magic ? std::string("\xF9\xFA\x63\x1E", 4) : std::string("GMOD");
    // The number of sections is written as given, though the directory below has two entries in
    // any case. This lets a test announce too many.
    PutU32(s, sections);
    // Magic and count take 8 bytes, the two directory entries 8 each, so the first section starts
    // at 24. With four faces the face section is 2 + 4 * 58 = 234 bytes and the vertices start at
    // 258.
    const uint32_t dir = 8 + 16;
    PutU32(s, 18);
    PutU32(s, dir);
    PutU32(s, 20);
    PutU32(s, dir + static_cast<uint32_t>(fs.size()));
    return s + fs + verts;
}

} // namespace

TEST(MeshReader, Gmod)
{
    MeshRead r;
    // 0xFFFF stands for a corner that is not there. In fourth place it makes the face a triangle;
    // in first place the face gives nothing. The last face is listed as 0 1 3 2, and the fan keeps
    // that order. The faces come before the vertices in the file, so their indices cannot be
    // checked while they are being read in order.
    ReadText(r, "a.gmod", Gmod({{0, 1, 2, 3}, {0, 1, 2, 0xFFFF}, {0xFFFF, 1, 2, 3}, {0, 1, 3, 2}}));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.Facets(), (Faces{{0, 1, 2}, {0, 2, 3}, {0, 1, 2}, {0, 1, 3}, {0, 3, 2}}));
    EXPECT_EQ(r.reader.m_AnimationName, "anim");

    MeshRead magic;
    ReadText(magic, "m.gmod", Gmod({}, 2, false));
    EXPECT_EQ(magic.result, 1);
    EXPECT_EQ(magic.out, "GMOD_READ - Bad magic number on GMOD file.\n");
    MeshRead many;
    ReadText(many, "s.gmod", Gmod({}, 32));
    EXPECT_EQ(many.result, 1);
    EXPECT_EQ(many.out, "\nGMOD_READ - Fatal error!\n  Too many sections (32) in GMOD file.\n"
                        "  Please increase static limit GMOD_MAX_SECTIONS\n");
    MeshRead beyond;
    // Corner 9 is beyond the five points. The face is refused and the good one after it kept, but
    // here the result is 1, unlike the text formats, where a refused face leaves 0.
    ReadText(beyond, "b.gmod", Gmod({{0, 1, 9, 2}, {0, 1, 2, 3}}));
    EXPECT_EQ(beyond.result, 1);
    EXPECT_EQ(beyond.Facets(), (Faces{{0, 1, 2}, {0, 2, 3}}));
    EXPECT_EQ(beyond.reader.GetReport().m_Damaged, 1);
}

namespace {

// Wraps a body as a chunk: a two-byte id, then a four-byte length that includes these 6 bytes.
// Nesting calls builds the tree, and the parents' lengths come out right because the inner chunks
// are finished first.
std::string Chunk(uint16_t id, const std::string& body)
{
    std::string s;
    PutU16(s, id);
    PutU32(s, static_cast<uint32_t>(6 + body.size()));
    return s + body;
}

// Builds a named object with one triangle at height z. With lengthZero, a chunk announcing length
// 0 is put between points and faces. Such a chunk would never move a walk forward, so the reader
// has to stop there, and the faces behind it are lost.
std::string TdsMesh(const char* name, float z, bool lengthZero = false)
{
    std::string pts;
    PutU16(pts, 3);
    for (float p : {0.f, 0.f, z, 1.f, 0.f, z, 0.f, 1.f, z})
        PutF32(pts, p);
    std::string faces;
    PutU16(faces, 1);
    // A face record is four words: three corners and one more, here 0.
    for (uint16_t i : {0, 1, 2, 0})
        PutU16(faces, i);
    std::string mesh = Chunk(0x4110, pts);
    if (lengthZero) {
        PutU16(mesh, 0x4111);
        PutU32(mesh, 0);
    }
    mesh += Chunk(0x4120, faces);
    // The zero byte ends the name; the mesh chunk starts right after it.
    return Chunk(0x4000, std::string(name) + '\0' + Chunk(0x4100, mesh));
}

std::string Tds(const std::string& editor, unsigned char version = 3)
{
    std::string ver;
    PutU32(ver, version);
    std::string main = Chunk(0x0002, ver) + Chunk(0x3D3D, Chunk(0x3D3E, ver) + editor);
    std::string s = Chunk(0x4D4D, main);
    // The version sits at offset 28 in the files that this reader takes.
    if (s.size() > 28)
        s[28] = static_cast<char>(version);
    return s;
}

} // namespace

TEST(MeshReader, Tds)
{
    const std::string pad = Chunk(0x0100, std::string(20, '\x03'));  // room so that offset 28 is data
    MeshRead two;
    ReadText(two, "two.3ds", Tds(pad + TdsMesh("a", 0) + TdsMesh("b", 5)));
    EXPECT_EQ(two.result, 0);
    ASSERT_EQ(two.Groups(), 2);
    // The file lists the corners as 0 1 2, and the reader stores them in reverse.
    EXPECT_EQ(two.Facets(0), (Faces{{2, 1, 0}}));
    EXPECT_EQ(two.Group(1).GetVertex(0).m_Position.z, 5.0);
    // The name is a single field of the reader, so after two objects it holds the last one.
    EXPECT_EQ(two.reader.m_ObjectName, "b");

    MeshRead old;
    ReadText(old, "old.3ds", Tds(pad + TdsMesh("a", 0), 2));
    EXPECT_EQ(old.result, 1);
    EXPECT_EQ(old.out, "\nTDS_READ - Fatal error!\n  This routine can only read 3DS version 3 or later.\n"
                       "  The input file is version 2.\n");
    std::string notMain = Tds(pad + TdsMesh("a", 0));
    // The id is stored low byte first, so this turns 0x4D4D into 0x4D3D, which is not the main
    // section.
    notMain[0] = 0x3D;
    MeshRead other;
    ReadText(other, "other.3ds", notMain);
    EXPECT_EQ(other.result, 1);
    EXPECT_EQ(other.out, "\nTDS_READ - Fatal error!\n  Could not find the main section tag.\n");

    // A sub-chunk of length 0, and one reaching beyond its parent, end the walk of that
    // parent: the points before stay, the file is reported damaged.
    MeshRead zero;
    ReadText(zero, "zero.3ds", Tds(pad + TdsMesh("a", 0, true)));
    EXPECT_EQ(zero.result, 0);
    ASSERT_EQ(zero.Groups(), 1);
    EXPECT_EQ(zero.Group(0).GetVertexCount(), 3);
    EXPECT_EQ(zero.Group(0).GetFacetCount(), 0);
    EXPECT_EQ(zero.reader.GetReport().m_Damaged, 1);
    std::string longer = Tds(pad + TdsMesh("a", 0));
    // The id 0x4110 as it lies in the file, low byte first.
    const size_t at = longer.find(std::string("\x10\x41", 2));
    ASSERT_NE(at, std::string::npos);
    // The length starts at at + 2, so this is its third byte: 0x7F there adds 0x7F0000, over 8
    // million bytes, far beyond the end of the file.
    longer[at + 4] = 0x7F;  // the point chunk's length beyond its mesh
    MeshRead beyond;
    ReadText(beyond, "beyond.3ds", longer);
    EXPECT_EQ(beyond.reader.GetReport().m_Damaged, 1);
    EXPECT_EQ(beyond.Group(0).GetVertexCount(), 0);
}

TEST(MeshReader, Ase)
{
    // TM_ROW3 moves the node by 10 in x. If the reader applied the matrix, vertex 0 would come out
    // at x = 10 and not at 0.
    std::string mesh = "*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT {\n *NODE_NAME \"Box\"\n *NODE_TM {\n"
                       "  *TM_ROW0 1 0 0\n  *TM_ROW1 0 1 0\n  *TM_ROW2 0 0 1\n  *TM_ROW3 10 0 0\n }\n"
                       " *MESH {\n  *TIMEVALUE 0\n  *MESH_NUMVERTEX 8\n  *MESH_NUMFACES 12\n  *MESH_VERTEX_LIST {\n";
    // The bits of i are the corner's coordinates: 5 is 101 in binary, so x = 1, y = 0, z = 1.
    for (int i = 0; i < 8; ++i)
        mesh += "   *MESH_VERTEX " + std::to_string(i) + " " + std::to_string(i & 1) + " " +
                std::to_string((i >> 1) & 1) + " " + std::to_string((i >> 2) & 1) + "\n";
    mesh += "  }\n  *MESH_FACE_LIST {\n";
    const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                              {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (int i = 0; i < 12; ++i)
        mesh += "   *MESH_FACE " + std::to_string(i) + ": A: " + std::to_string(faces[i][0]) + " B: " +
                std::to_string(faces[i][1]) + " C: " + std::to_string(faces[i][2]) + " AB: 1 BC: 1 CA: 0\n";
    // Closes the face list and the mesh, then adds an unknown block before closing the object. The
    // block must be skipped with its content and counted once, and its own closing bracket must
    // not end the object.
    const std::string tail = "  }\n }\n *TM_ANIMATION {\n  *NODE_NAME \"Box\"\n }\n}\n";
    MeshRead r;
    ReadText(r, "box.ase", mesh + tail);
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.Group(0).GetVertexCount(), 8);
    EXPECT_EQ(r.Group(0).GetFacetCount(), 12);
    // The vertex list is in world coordinates: the node's matrix is not applied again.
    EXPECT_EQ(r.Group(0).GetVertex(0).m_Position.x, 0.0);
    EXPECT_EQ(r.Group(0).GetVertex(7).m_Position.x, 1.0);
    EXPECT_EQ(r.reader.GetReport().GetSkipped("*TM_ANIMATION"), 1);

    MeshRead quad;
    // A fourth corner D makes the face a square. Vertex 9 is refused because the mesh announces
    // four vertices.
    ReadText(quad, "quad.ase", "*GEOMOBJECT {\n *MESH {\n *MESH_NUMVERTEX 4\n *MESH_VERTEX_LIST {\n"
                               "  *MESH_VERTEX 0 0 0 0\n  *MESH_VERTEX 1 1 0 0\n  *MESH_VERTEX 2 1 1 0\n"
                               "  *MESH_VERTEX 3 0 1 0\n  *MESH_VERTEX 9 5 5 5\n }\n *MESH_FACE_LIST {\n"
                               "  *MESH_FACE 0: A: 0 B: 1 C: 2 D: 3\n }\n }\n}\n");
    EXPECT_EQ(quad.Facets(), (Faces{{0, 1, 2}, {0, 2, 3}}));
    EXPECT_EQ(quad.Group(0).GetVertexCount(), 4);  // vertex 9 is beyond the mesh's count
    EXPECT_EQ(quad.reader.GetReport().m_Damaged, 1);

    // Vertex numbers and counts out of every integer range are damaged lines; vertex 0 stays.
    const std::string head = "*GEOMOBJECT {\n *MESH {\n";
    const std::string three = "  *MESH_VERTEX 0 0 0 0\n  *MESH_VERTEX 1 1 0 0\n  *MESH_VERTEX 2 1 1 0\n";
    struct Huge {
        const char* what;
        std::string text;
        int vertices, damaged;
    };
    // Converting a double beyond the int range to int is undefined in C++, so the range has to be
    // checked first. 2147483648 is the first value too large. In the fourth case the count line
    // and the vertex line are both damaged, hence 2.
    for (const Huge& c : {Huge{"number 1e82", head + " *MESH_NUMVERTEX 4\n *MESH_VERTEX_LIST {\n" + three +
                                                   "  *MESH_VERTEX 1e82 9 9 9\n }\n }\n}\n", 3, 1},
                          Huge{"number -1e82", head + " *MESH_VERTEX_LIST {\n" + three + "  *MESH_VERTEX -1e82 9 9 9\n }\n }\n}\n", 3, 1},
                          Huge{"number 2^31", head + " *MESH_VERTEX_LIST {\n" + three + "  *MESH_VERTEX 2147483648 9 9 9\n }\n }\n}\n", 3, 1},
                          Huge{"count 1e82", head + " *MESH_NUMVERTEX 1e82\n *MESH_VERTEX_LIST {\n" + three +
                                                  "  *MESH_VERTEX 1e82 9 9 9\n }\n }\n}\n", 3, 2},
                          Huge{"count -1e82", head + " *MESH_NUMVERTEX -1e82\n *MESH_VERTEX_LIST {\n" + three + " }\n }\n}\n", 3, 1}}) {
        SCOPED_TRACE(c.what);
        MeshRead h;
        ReadText(h, "huge.ase", c.text);
        ASSERT_EQ(h.Groups(), 1);
        EXPECT_EQ(h.Group(0).GetVertexCount(), c.vertices);
        // A refused number must not fall back to index 0: the point 9 9 9 would then overwrite the
        // first vertex.
        EXPECT_EQ(h.Group(0).GetVertex(0).m_Position.x, 0.0);
        EXPECT_EQ(h.Group(0).GetVertex(0).m_Position.z, 0.0);
        EXPECT_EQ(h.reader.GetReport().m_Damaged, c.damaged);
    }

    MeshRead extra;
    // The text is complete before the extra bracket, so the nesting would drop below zero. This is
    // fatal, although the whole mesh has been read.
    ReadText(extra, "extra.ase", mesh + tail + "}\n");
    EXPECT_EQ(extra.result, 1);
    EXPECT_NE(extra.out.find("\nASE_READ - Fatal error!\n  Extraneous right bracket on line "), std::string::npos);
}

TEST(MeshReader, InventorVrmlHrc)
{
    MeshRead header;
    ReadText(header, "h.iv", "#VRML V1.0\nSeparator { }\n");
    EXPECT_EQ(header.result, 1);
    EXPECT_EQ(header.out, "\nIV_READ - Fatal error!\n  The input file has a bad header.\n");

    const std::string points = "Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n";
    MeshRead faces;
    // The same four indices are read as a polygon, giving a fan, and as a strip. In the strip each
    // second triangle is turned, 3 2 1 and not 1 2 3, to keep the facing of the first.
    ReadText(faces, "f.iv", "#Inventor V2.1 ascii\nSeparator {\n" + points +
                                "IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1 ] }\n"
                                "IndexedTriangleStripSet { coordIndex [ 0, 1, 2, 3, -1 ] }\n}\n");
    EXPECT_EQ(faces.result, 0);
    EXPECT_EQ(faces.Facets(), (Faces{{0, 1, 2}, {0, 2, 3}, {0, 1, 2}, {3, 2, 1}}));

    MeshRead moved;
    // The matrix runs over two lines, with the shift of 5 in z on the second. The Coordinate3
    // points are moved by it; those of VertexProperty, which follow as vertices 4 and 5, stay at z
    // = 0.
    ReadText(moved, "m.iv", "#Inventor V2.1 ascii\nSeparator {\n"
                            "MatrixTransform { matrix 1 0 0 0 0 1 0 0 0 0 1 0\n 0 0 5 1 }\n" + points +
                                "VertexProperty { vertex [ 0 0 0, 1 0 0 ] }\n}\n");
    ASSERT_EQ(moved.Group(0).GetVertexCount(), 6);
    EXPECT_EQ(moved.Group(0).GetVertex(3).m_Position.z, 5.0);
    EXPECT_EQ(moved.Group(0).GetVertex(4).m_Position.z, 0.0);

    const std::string wrl = "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\n coord Coordinate { point [\n"
                            "  0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n coordIndex [ 0, 1, 2, -1,\n 0, 2, 3, -1 ] } }\n";
    MeshRead plain, commented, open;
    ReadText(plain, "a.wrl", wrl);
    std::string withComment = wrl;
    // The comment contains opening brackets: if they were counted, the nesting of the real ones
    // would be wrong.
    withComment.insert(withComment.find(" coordIndex"), "# a comment line { [\n");
    ReadText(commented, "b.wrl", withComment);
    std::string lastOpen = wrl;
    // Removes the last ", -1", so the second face is not ended. An open face is not kept, and one
    // facet remains.
    lastOpen.replace(lastOpen.rfind(", -1"), 4, "");
    ReadText(open, "c.wrl", lastOpen);
    EXPECT_EQ(plain.Facets(), (Faces{{0, 1, 2}, {0, 2, 3}}));
    EXPECT_EQ(commented.Facets(), plain.Facets());
    EXPECT_EQ(open.Facets(), (Faces{{0, 1, 2}}));

    // The head stops inside the vertex block and the tail closes it, so each test supplies just
    // the position lines.
    const std::string hrcHead = "HRCH: Softimage 4D Creative Environment v3.00\n\nmodel\n{\n  name \"cube\"\n  mesh\n  {\n"
                                "    flag ( PROCESS )\n    vertices 4\n    {\n";
    const std::string hrcTail = "    }\n    polygons 1\n    {\n      [0] nodes 4\n      {\n        [0] vertex 0\n"
                                "            normal 0 0 1\n        [1] vertex 1\n        [2] vertex 2\n"
                                "        [3] vertex 3\n      }\n    }\n  }\n}\n";
    MeshRead hrc;
    ReadText(hrc, "a.hrc", hrcHead + "      [0] position 0 0 0\n      [1] position 1 0 0\n      [2] position 1 1 0\n"
                                     "      [3] position 0 1 0\n" + hrcTail);
    EXPECT_EQ(hrc.result, 0);
    EXPECT_EQ(hrc.Facets(), (Faces{{0, 1, 2}, {0, 2, 3}}));
    MeshRead hrcBad;
    // "place" stands where "position" is expected. The message quotes the word found, and the
    // result is 1.
    ReadText(hrcBad, "b.hrc", hrcHead + "      [0] place 0 0 0\n" + hrcTail);
    EXPECT_EQ(hrcBad.result, 1);
    EXPECT_EQ(hrcBad.out, "VERTICES: Bad data place\n");
}

TEST(MeshReader, FacesNamingNoVertexAreRefusedAndReported)
{
    // Each file: three vertices, a face naming a vertex that was not read, then a good face.
    struct Case {
        const char* name;
        std::string text;
    };
    // The bad index is just past the end (4 counting from 1, 3 counting from 0), farther out, 0 in
    // a format that counts from 1, or -1 in one that counts from 0. In the BYU text -9 ends the
    // polygon and names vertex 9.
    const Case cases[] = {
        {"i.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\nf 1 2 3\n"},
        {"z.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\nf 1 2 3\n"},
        {"i.off", "3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n3 0 1 2\n"},
        {"n.off", "3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 -1 2\n3 0 1 2\n"},
        {"i.smf", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\nf 1 2 3\n"},
        {"i.byu", "1 3 2 0\n1 2\n0 0 0\n1 0 0\n0 1 0\n1 2 -9\n1 2 -3\n"},
        {"i.iv", "#Inventor V2.1 ascii\nCoordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                 "IndexedFaceSet { coordIndex [ 0, 1, 7, -1, 0, 1, 2, -1 ] }\n"},
        {"i.wrl", "#VRML V2.0 utf8\nCoordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }\ncoordIndex [ 0, 5, 2, -1, 0, 1, 2, -1 ]\n"},
        {"i.hrc", "HRCH: x\nmodel\n{\nmesh\n{\nvertices 3\n{\n[0] position 0 0 0\n[1] position 1 0 0\n"
                  "[2] position 0 1 0\n}\npolygons 2\n{\nnodes 3\n{\nvertex 0\nvertex 1\nvertex 3\n}\n"
                  "nodes 3\n{\nvertex 0\nvertex 1\nvertex 2\n}\n}\n}\n}\n"},
        {"i.ase", "*GEOMOBJECT {\n*MESH {\n*MESH_NUMVERTEX 3\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 0 0 0\n"
                  "*MESH_VERTEX 1 1 0 0\n*MESH_VERTEX 2 0 1 0\n}\n*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 3\n"
                  "*MESH_FACE 1: A: 0 B: 1 C: 2\n}\n}\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRead r;
        ReadText(r, c.name, c.text);
        // A refused face is reported but does not fail the read, and the good face after it proves
        // that the reader found its place again. One damaged entry is expected per face, not one
        // per corner.
        EXPECT_EQ(r.result, 0);
        ASSERT_EQ(r.Groups(), 1);
        EXPECT_EQ(r.Group(0).GetFacetCount(), 1);
        EXPECT_EQ(r.reader.GetReport().m_Damaged, 1);
        EXPECT_TRUE(r.reader.GetReport().HasNews());
    }
}
