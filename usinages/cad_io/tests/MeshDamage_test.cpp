// Damaged input: seeded mutations of a fixture of every mesh format, of the facet group
// record and of the CAD formats (DXF, STEP, ISO). No case may crash, hang, allocate beyond a small multiple of its file's size, or
// leave a facet that reads outside its vertex table. MIVO_MESH_FUZZ_CASES sets the number of
// cases per format (300 by default).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "CadTestUtil.h"
#include "MeshTestUtil.h"
#include "base/CArchive.h"
#include "base/CFile.h"
#include "cad_io/DxfImport.h"
#include "cad_io/Gcode.h"
#include "cad_io/Iges.h"
#include "cad_io/StepData.h"
#include "geometry/Arc_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/ElemJoin.h"
#include "geometry/ElemRecords.h"
#include "geometry/tests/AllocTracker.h"
#include "geometry/tests/ElemTestUtil.h"

using namespace std::string_literals;

namespace {

// Fixtures small enough to check by hand are built in memory, damaged by one random edit and
// handed to the readers, with allocation tracking switched on around the call and, in the file
// tests, processor time usually taken as well. The first test walks the mesh formats and the
// second reloads a serialized facet group. The third runs DXF, STEP, IGES and ISO in separate
// blocks. The random generators have fixed seeds, so a case number reported by a failure can be
// run again. After a read, the tests check the result or the tables it left, whether or not the
// input was accepted.
int CaseCount()
{
    const char* v = std::getenv("MIVO_MESH_FUZZ_CASES");
    // atoi gives 0 for text that is not a number, so an unset, non-numeric, zero or negative
    // setting falls back to the default.
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 300;
}

// Lines keep their newline, so joining the pieces gives back the input byte for byte. "ab\ncd"
// splits into "ab\n" and "cd", and an empty string gives no lines.
std::vector<std::string> SplitLines(const std::string& s)
{
    std::vector<std::string> lines;
    size_t a = 0;
    while (a < s.size()) {
        size_t b = s.find('\n', a);
        // A last line without a newline ends at the last byte. The length b - a + 1 then covers
        // just what is left, and a moves to the end of the string and stops the loop.
        if (b == std::string::npos)
            b = s.size() - 1;
        lines.push_back(s.substr(a, b - a + 1));
        a = b + 1;
    }
    return lines;
}

// One mutation of the bytes: a cut, byte flips, a line deleted or repeated, or a number
// replaced by a huge, zero or negative value (or, for binary files, a 16- or 32-bit field).
std::string Mutate(const std::string& base, std::mt19937& rng, bool binary)
{
    std::string s = base;
    // Gives an index from 0 to n - 1. For n = 0 it gives 0, which keeps the distribution's range
    // valid but is no usable index, so callers that index with it test for empty first.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n ? n - 1 : 0)(rng); };
    // Kinds 4 and 5 both reach the number or field branch, which therefore gets two cases in six
    // on average, against one in six for a cut, byte flips, a deletion or a repetition.
    const int kind = static_cast<int>(rng() % 6);
    if (kind == 0) {
        // The + 1 lets the cut fall anywhere from 0 to the full size, so an empty file and an
        // undamaged one are both possible.
        s.resize(pick(s.size() + 1));
    } else if (kind == 1) {
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < flips && !s.empty(); ++i)
            s[pick(s.size())] = static_cast<char>(rng() & 0xFF);
    } else if (kind == 2 || kind == 3) {
        // Binary data goes through here as well, split wherever a byte happens to be 0x0A.
        // Removing or repeating such a piece shifts all the fields behind it.
        std::vector<std::string> lines = SplitLines(s);
        if (!lines.empty()) {
            // Kind 3 puts one to three extra copies in front of the chosen line, so that line then
            // occurs two to four times in a row.
            const size_t at = pick(lines.size());
            if (kind == 2)
                lines.erase(lines.begin() + static_cast<long>(at));
            else
                lines.insert(lines.begin() + static_cast<long>(at), 1 + rng() % 3, lines[at]);
        }
        s.clear();
        for (const std::string& l : lines)
            s += l;
    } else if (binary) {
        static const uint32_t values[] = {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 4000000000u, 0xFFFF, 1, 0x80000000u};
        if (s.size() >= 4) {
            // The last start is size - 4, so a four-byte write still ends inside the string. The
            // field need not be aligned with a real one and may straddle two.
            const size_t at = pick(s.size() - 3);
            const uint32_t v = values[rng() % (sizeof values / sizeof values[0])];
            const int width = (rng() % 2) ? 2 : 4;
            // Bytes go in low byte first. 4000000000 is 0xEE6B2800 and is written as 00 28 6B EE.
            // With a width of 2 just 00 28 is written, which reads as 10240.
            for (int i = 0; i < width; ++i)
                s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    } else {
        // The values sit on or past the limits of 32-bit integers, overflow a float (1e308), or
        // are no ordinary number at all (nan, -0).
        static const char* const numbers[] = {"2000000000", "0", "-1", "-2147483648", "99999999999999", "1e308",
                                              "nan", "-0", "4294967295"};
        // Replace the number at a random digit.
        std::vector<size_t> digits;
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] >= '0' && s[i] <= '9')
                digits.push_back(i);
        if (!digits.empty()) {
            // The pick is among digits, not numbers, so a long number is hit more often than a
            // short one. Digits inside names count too: the 1 of a layer L1 can be replaced.
            size_t a = digits[pick(digits.size())];
            size_t b = a;
            // The scan back takes in the sign and the decimal point, so the whole number goes. In
            // "v -1.5 0" a hit on the 5 replaces "-1.5", not just its last digit.
            while (a > 0 && ((s[a - 1] >= '0' && s[a - 1] <= '9') || s[a - 1] == '.' || s[a - 1] == '-'))
                --a;
            while (b < s.size() && ((s[b] >= '0' && s[b] <= '9') || s[b] == '.'))
                ++b;
            s.replace(a, b - a, numbers[rng() % (sizeof numbers / sizeof numbers[0])]);
        }
    }
    return s;
}

// Every facet of every group names vertices of its group and has at least three.
void ExpectSoundGroups(CMeshReader& reader)
{
    // GetNext returns the element at pos and moves pos on, so pos becomes null after the last
    // group and ends the loop.
    for (POSITION pos = reader.m_Groups.GetHeadPosition(); pos;) {
        const CFacetGroup* g = static_cast<CFacetGroup*>(reader.m_Groups.GetNext(pos));
        for (int f = 0; f < g->GetFacetCount(); ++f) {
            // A fatal assertion returns from the function it stands in, which is why this helper
            // returns void. The groups behind a bad one are then left unchecked.
            ASSERT_GE(g->GetFacet(f).GetCount(), 3);
            for (int k = 0; k < g->GetFacet(f).GetCount(); ++k) {
                ASSERT_GE(g->GetFacetIds(f, k), 0);
                ASSERT_LT(g->GetFacetIds(f, k), g->GetVertexCount());
            }
        }
    }
}

std::string StlBinaryFixture()
{
    // The 80-byte header is filled with a letter so that it does not begin with "solid", the word
    // that opens a text STL.
    std::string s(80, 'h');
    PutU32(s, 3);
    // A row is a normal followed by three corners. With the two-byte field written after it a
    // triangle takes 50 bytes, so the fixture is 80 + 4 + 3 * 50 = 234 bytes long.
    const float tris[3][12] = {{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0},
                               {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0},
                               {1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1}};
    for (const auto& t : tris) {
        for (float x : t)
            PutF32(s, x);
        PutU16(s, 0);
    }
    return s;
}

std::string TdsFixture()
{
    // Wraps a body in an id and a length. The length counts the 6 header bytes too: the 8-byte
    // smoothing body gives 14. Nested chunks must be built from the inside out, because the outer
    // length depends on them.
    auto chunk = [](uint16_t id, const std::string& body) {
        std::string s;
        PutU16(s, id);
        PutU32(s, static_cast<uint32_t>(6 + body.size()));
        return s + body;
    };
    std::string pts;
    PutU16(pts, 4);
    for (float p : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f})
        PutF32(pts, p);
    std::string faces;
    PutU16(faces, 2);
    // A face has four 16-bit fields, its three corners and one more that is 0 here, so the eight
    // values make two faces.
    for (uint16_t i : {0, 1, 2, 0, 0, 2, 3, 0})
        PutU16(faces, i);
    std::string smooth;
    // One 32-bit value per face, so this must grow with the face count above.
    PutU32(smooth, 1);
    PutU32(smooth, 1);
    std::string ver;
    PutU32(ver, 3);
    // The smoothing chunk goes inside the body of the face chunk, behind the face records, so the
    // length of 0x4120 covers it as well.
    const std::string mesh = chunk(0x4110, pts) + chunk(0x4120, faces + chunk(0x4150, smooth));
    // The s suffix keeps the zero byte in "mat\0" and "box\0". Built from a plain literal, the
    // string would stop before it and the names would lose their terminator.
    const std::string editor = chunk(0x0100, std::string(20, '\x03')) + chunk(0xAFFF, chunk(0xA000, "mat\0"s)) +
                               chunk(0x4000, "box\0"s + chunk(0x4100, mesh));
    std::string s = chunk(0x4D4D, chunk(0x0002, ver) + chunk(0x3D3D, editor));
    // Offset 28 is the first body byte of chunk 0x0100: 6 for the outer header, 10 for chunk
    // 0x0002, then 6 for the 0x3D3D header and 6 for its own. Anything inserted before that chunk
    // moves it.
    s[28] = 3;
    return s;
}

std::string GmodFixture()
{
    std::string v2;
    PutU16(v2, 4);  // vertices
    PutU16(v2, 1);  // animations
    // Names are written as a 16-bit length and then the letters, without a terminator, so the
    // number must match the text that follows.
    PutU16(v2, 2);
    v2 += "an";
    PutU16(v2, 1);  // frames
    const float pts[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const auto& p : pts) {
        for (float x : p)
            PutF32(v2, x);
        // Three more zero floats follow the position, which makes 24 bytes per vertex.
        for (int k = 0; k < 3; ++k)
            PutF32(v2, 0);
    }
    std::string fs;
    PutU16(fs, 2);
    // The facet record has four corner slots. The second facet holds 0xFFFF in its last one, a
    // value far beyond the four vertices.
    for (const auto& f : {std::vector<uint16_t>{0, 1, 2, 3}, std::vector<uint16_t>{0, 2, 3, 0xFFFF}}) {
        for (uint16_t c : f) {
            PutU16(fs, c);
            PutF32(fs, 0);
            PutF32(fs, 0);
        }
        // A facet takes four corners of 10 bytes and these 18, so 58 bytes. The two facets and
        // their count make fs 118 bytes long.
        fs += std::string(18, '\0');
    }
    std::string tex;
    PutU16(tex, 1);
    PutU16(tex, 3);
    tex += "abc";
    // The explicit length takes exactly these four bytes, whatever their values.
    std::string s("\xF9\xFA\x63\x1E", 4);
    PutU32(s, 3);
    // The sections start behind the 8-byte head and three directory entries of 8 bytes. With 106
    // bytes in v2 and 118 in fs, the offsets are 32, 138 and 256.
    const uint32_t dir = 8 + 24;
    PutU32(s, 20);
    PutU32(s, dir);
    PutU32(s, 18);
    PutU32(s, dir + static_cast<uint32_t>(v2.size()));
    PutU32(s, 19);
    PutU32(s, dir + static_cast<uint32_t>(v2.size() + fs.size()));
    // The order here must match the offsets written in the directory.
    return s + v2 + fs + tex;
}

// One mesh fixture. The name also labels the failures of its cases and goes into the name of the
// damaged file.
struct Format {
    const char* name;  // the fixture's file name, its extension choosing the reader
    std::string bytes;
    // Tells Mutate whether to overwrite a raw 16- or 32-bit field or to replace a number written
    // as text.
    bool binary;
};

std::vector<Format> Fixtures()
{
    std::string trib;
    // Two triangles of three corners with three coordinates, hence the 18 floats below.
    PutU32(trib, 2);
    for (float x : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 1.f, 1.f, 1.f, 2.f, 1.f, 1.f, 1.f, 2.f, 1.f})
        PutF32(trib, x);
    const std::string stl = "solid a\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                            "   vertex 0 1 0\n  endloop\n endfacet\n facet normal 0 0 1\n  outer loop\n"
                            "   vertex 1 0 0\n   vertex 1 1 0\n   vertex 0 1 0\n  endloop\n endfacet\nendsolid a\n";
    // A new entry must give at least one facet when read undamaged, or the clean check of the test
    // fails. The samples differ in how they number vertices: OBJ counts from 1 and also back from
    // the end with negative numbers, OFF counts from 0, and the BYU sample ends a polygon with a
    // negative index.
    return {
        {"a.stl", stl, false},
        {"b.stl", StlBinaryFixture(), true},
        {"c.stlb", StlBinaryFixture(), true},
        {"a.obj", "# box\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nvn 0 0 1\nf 1 2 3 4\nf 1/1/1 2/2/2 5/5/5\n"
                  "f -1 -2 -3\nl 1 2 3\ng x\n", false},
        {"a.off", "OFF\n# c\n5 3 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n4 0 1 2 3\n3 0 1 4\n3 1 2 4\n", false},
        {"a.smf", "bind c face\nc 1 0 0\ntrans 1 2 3\nrot z 0.5\nscale 1 2 1\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                  "f 1 2 3\nbegin\nv 0 0 1\nv 1 0 1\nv 0 1 1\nt 1 2 3\nend\ntex a.png\n", false},
        {"a.tri", "2\n0 0 0 1 1 1\n1 0 0 1 1 1\n0 1 0 1 1 1\n1 1 1 1 1 1\n2 1 1 1 1 1\n1 2 1 1 1 1\n", false},
        {"b.tri", "TRIANGLE\nx\n0 0 0 1 1 1\n1 0 0 1 1 1\n0 1 0 1 1 1\nTRIANGLE\nx\n0 0 1 0 0 0\n1 0 1 0 0 0\n"
                  "0 1 1 0 0 0\n", false},
        {"a.trib", trib, true},
        {"a.vla", "set a\nP 0 0 0\nL 1 0 0\nL 1 1 0\nL 0 1 0\nP 5 5 5\nL 6 5 5\nL 6 6 5\n", false},
        {"a.byu", "1 4 2 0\n1 2\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n1 2 3 -4\n1 2 -3\n", false},
        {"a.dxf", "0\nSECTION\n0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n13\n0\n23\n"
                  "1\n33\n0\n0\nLINE\n10\n0\n20\n0\n30\n0\n11\n5\n21\n5\n31\n5\n0\nEOF\n", false},
        {"a.gmod", GmodFixture(), true},
        {"a.3ds", TdsFixture(), true},
        {"a.ase", "*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT {\n *NODE_TM {\n  *TM_ROW3 1 2 3\n }\n *MESH {\n"
                  "  *MESH_NUMVERTEX 4\n  *MESH_VERTEX_LIST {\n   *MESH_VERTEX 0 0 0 0\n   *MESH_VERTEX 1 1 0 0\n"
                  "   *MESH_VERTEX 2 1 1 0\n   *MESH_VERTEX 3 0 1 0\n  }\n  *MESH_FACE_LIST {\n"
                  "   *MESH_FACE 0: A: 0 B: 1 C: 2 D: 3\n   *MESH_FACE 1: A: 0 B: 2 C: 3\n  }\n"
                  "  *MESH_CVERTLIST {\n   *MESH_VERTCOL 0 1 0 0\n  }\n }\n}\n", false},
        {"a.iv", "#Inventor V2.1 ascii\nSeparator {\n MatrixTransform { matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 5 1 }\n"
                 " Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
                 " IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1 ] }\n"
                 " IndexedTriangleStripSet { coordIndex [ 0, 1, 2, 3, -1 ] }\n"
                 " BaseColor { rgb [ 1 0 0 ] }\n Texture2 { filename \"a.png\" }\n}\n", false},
        {"a.wrl", "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\n coord Coordinate { point [\n"
                  "  0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n # comment\n coordIndex [ 0, 1, 2, -1,\n 0, 2, 3, -1 ] } }\n",
         false},
        {"a.hrc", "HRCH: Softimage 4D Creative Environment v3.00\nmodel\n{\n  name \"c\"\n  mesh\n  {\n"
                  "    vertices 4\n    {\n      [0] position 0 0 0\n      [1] position 1 0 0\n"
                  "      [2] position 1 1 0\n      [3] position 0 1 0\n    }\n    polygons 1\n    {\n"
                  "      [0] nodes 4\n      {\n        [0] vertex 0\n        [1] vertex 1\n"
                  "        [2] vertex 2\n        [3] vertex 3\n      }\n    }\n    edges 1\n    {\n"
                  "      [0] vertices 0 1\n    }\n  }\n}\n", false},
    };
}

} // namespace

TEST(MeshDamage, MutatedFilesOfEveryFormat)
{
    const int cases = CaseCount();
    for (const Format& fmt : Fixtures()) {
        SCOPED_TRACE(fmt.name);
        {
            // The fixture itself reads cleanly.
            MeshRead clean;
            ReadText(clean, fmt.name, fmt.bytes);
            EXPECT_EQ(clean.result, 0);
            // A fixture that was accepted but gave no facet would leave the index checks on the
            // damaged cases with little to look at.
            int facets = 0;
            for (int g = 0; g < clean.Groups(); ++g)
                facets += clean.Group(g).GetFacetCount();
            EXPECT_GT(facets, 0);
        }
        // A format has its own generator, so adding or removing another format does not change its
        // cases. Changing the length of a fixture does. The distribution in Mutate is left to the
        // standard library, so another library may give other cases from the same seed.
        std::mt19937 rng(20240611u + static_cast<unsigned>(fmt.bytes.size()));
        // The readers' diagnostics of the damaged cases go nowhere.
        std::fflush(stdout);
        // The copy keeps the real output reachable while descriptor 1 points elsewhere. The flush
        // before it sends text already buffered to the real output.
        const int savedOut = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        // Descriptor 1 is now a duplicate of its own, so this one can go. Left open, it would cost
        // one descriptor per format.
        close(null);
        // Puts the output back when the scope ends, including when a fatal assertion returns from
        // the test in the middle of the loop. The flush comes first, so that text still buffered
        // from the readers goes to /dev/null and not to the real output.
        struct Restore {
            int fd;
            ~Restore()
            {
                std::fflush(stdout);
                dup2(fd, 1);
                close(fd);
            }
        } restore{savedOut};
        for (int i = 0; i < cases; ++i) {
            const std::string bytes = Mutate(fmt.bytes, rng, fmt.binary);
            const std::string path = WriteFixture(std::string("fuzz_") + fmt.name, bytes);
            MeshRead r;
            // The maximum starts again for each case and tracking covers just the read, so neither
            // the mutation nor the writing of the file counts against the limit.
            alloc_tracker::g_maxAlloc = 0;
            alloc_tracker::g_trackAlloc = true;
            const std::clock_t start = std::clock();
            r.result = r.reader.Read(path.c_str());
            alloc_tracker::g_trackAlloc = false;
            const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;  // processor time
            ASSERT_LT(seconds, 5.0) << "case " << i;
            // Tables of fixed-size records: a vertex or a facet costs 48 bytes and takes at
            // least 6 bytes of a file; doubling tables may hold twice that.
            ASSERT_LE(alloc_tracker::g_maxAlloc, 32 * bytes.size() + (256u << 10)) << "case " << i;
            ASSERT_TRUE(r.result == 0 || r.result == 1) << "case " << i;
            // A failure always says so.
            if (r.result != 0) {
                ASSERT_NE(r.reader.GetReport().m_Failure, IMPORT_OK);
            }
            // This also runs after a failed read: groups filled before the failure must hold valid
            // indices too.
            ExpectSoundGroups(r.reader);
        }
    }
}

TEST(MeshDamage, MutatedGroupRecords)
{
    CFacetGroup g;
    // The third triangle is the one that leaves the plane z = 0, through vertex 4 at z = 1. It
    // gives the slice further down something to cut.
    const int ids[][3] = {{0, 1, 2}, {0, 2, 3}, {1, 4, 2}};
    for (const CVector& p : {CVector(0, 0, 0), CVector(1, 0, 0), CVector(1, 1, 0), CVector(0, 1, 0), CVector(2, 0, 1)})
        g.AddVertex(p);
    // Passing the current count as the index appends the facet at the end.
    for (const auto& t : ids)
        ASSERT_TRUE(g.AddFacet(g.GetFacetCount(), t[0], t[1], t[2]));
    // The extra line stands for what follows the record in an archive, so the data does not end
    // exactly where the record does.
    const std::string base = StoreToString([&](CArchive& ar) { g.Serialize(ar); }) + "<NEXT/>\n";
    std::mt19937 rng(77);
    const int cases = CaseCount();
    for (int i = 0; i < cases; ++i) {
        const std::string s = Mutate(base, rng, false);
        CFacetGroup back;
        alloc_tracker::g_maxAlloc = 0;
        alloc_tracker::g_trackAlloc = true;
        // The first line is taken off here, so Serialize starts reading at the second one. Damage
        // to the first line therefore reaches it just when lines were added, removed or run
        // together.
        LoadFromString(s, [&](CArchive& ar) {
            CString line;
            ar.ReadString(line);
            back.Serialize(ar);
        });
        alloc_tracker::g_trackAlloc = false;
        Record_TakeFailed();
        // The same limit as for the files. A 200-byte record may reach 32 * 200 + 262144 = 268544
        // bytes, so for small input the constant part dominates.
        ASSERT_LE(alloc_tracker::g_maxAlloc, 32 * s.size() + (256u << 10)) << "case " << i;
        for (int f = 0; f < back.GetFacetCount(); ++f) {
            ASSERT_GE(back.GetFacet(f).GetCount(), 3);
            for (int k = 0; k < back.GetFacet(f).GetCount(); ++k)
                ASSERT_LT(back.GetFacetIds(f, k), back.GetVertexCount());
        }
        // The references from a vertex back to its facets must agree with the facet table as well.
        // They are unsigned, so the upper bound is enough.
        for (int v = 0; v < back.GetVertexCount(); ++v)
            for (uint32_t f : back.GetVertex(v).m_Facets)
                ASSERT_LT(f, static_cast<uint32_t>(back.GetFacetCount()));
        // What was read slices and hits without reading outside its tables.
        CGrElemTreeList list;
        // In the undamaged group this plane crosses the edges 1-4 and 4-2 at (1.5, 0, 0.5) and
        // (1.5, 0.5, 0.5). The result is not compared, because the damage may have changed the
        // shape.
        back.SliceAtZ(&list, 0.5);
        DeleteListElems(list);
    }
}

// ---------------------------------------------------------------------------------------
// The CAD readers on damaged input: DXF (through dxflib), STEP records and ISO programs.

namespace {

// DXF is pairs of lines, a group code and its value, so losing a single line shifts the meaning of
// all that follows. Block B inserts itself, so expanding it has to end somewhere. The arc runs
// from 350 to 10 degrees across zero, one spline has fit points but no poles, and the last insert
// is an array of 3 by 2.
const char* const kDxfEntities =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nL1\n70\n0\n62\n-3\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
    "0\nCIRCLE\n8\n0\n10\n1\n20\n0\n30\n0\n40\n1\n0\nINSERT\n8\n0\n2\nB\n10\n5\n20\n0\n30\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nL1\n62\n1\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
    "0\nARC\n8\n0\n10\n0\n20\n0\n30\n5\n40\n3\n50\n350\n51\n10\n"
    "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n1\n10\n0\n20\n0\n42\n1\n10\n2\n20\n0\n10\n2\n20\n2\n"
    "0\nPOLYLINE\n8\n0\n66\n1\n70\n8\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n1\n70\n32\n0\nVERTEX\n8\n0\n10\n1\n20\n1\n30\n2\n70\n32\n0\nSEQEND\n"
    "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n8\n73\n4\n74\n0\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
    "10\n0\n20\n0\n30\n0\n10\n1\n20\n1\n30\n0\n10\n2\n20\n1\n30\n0\n10\n3\n20\n0\n30\n0\n"
    "0\nSPLINE\n8\n0\n71\n3\n74\n3\n11\n0\n21\n0\n31\n0\n11\n1\n21\n1\n31\n0\n11\n2\n21\n0\n31\n0\n"
    "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n2\n21\n0\n31\n0\n40\n0.5\n41\n0.5\n42\n2\n"
    "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n1\nabc\n50\n30\n72\n2\n"
    "0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n71\n5\n1\ndef\n50\n30\n"
    "0\nINSERT\n8\n0\n2\nB\n10\n100\n20\n0\n30\n0\n41\n2\n42\n1\n50\n90\n70\n3\n71\n2\n44\n10\n45\n10\n"
    "0\nHATCH\n8\n0\n0\nENDSEC\n0\nEOF\n";

// With #A = 2 the variable #B is 6, the loop gives X10, X20 and X30, and the jump to block 40
// passes over N30. Damage can turn the step into 0 or the jump target into a block that does not
// exist.
const char* const kIsoProgram =
    "N1 G90 G17\n#A=2\n#B=#A*3\nG0 X0 Y0 Z5\nG1 Z-1\nFOR(#I=1 TO 3 STEP 1\nX#I*10 Y#B\nNEXT #I\n"
    "IF #A==2 THEN GOTO 40 ELSE X99\nN30 X-5\nN40 G2 X20 Y0 R10\nG3 X0 Y0 I-10 J0\nG18 G2 X10 Z0 I5 K0\n"
    "G91 X1\nG90 G92 X0\nG1 X5 Y5\n#C=SIN(0.5)+COS(#A)\nX#C\nN50 M30\n";

// Every STEP reader over every record of the table.
void ReadEveryStepRecord(const CStepTable& t)
{
    for (const auto& kv : t.Records()) {
        const CString type = StepGetEntityType(kv.second);
        std::vector<CString> params;
        StepSplitParams(kv.second, params);
        CVector p(0, 0, 0), a(0, 0, 0), r(0, 0, 0);
        // The readers are called whatever the type of the record is, so they meet parameters of
        // the wrong kind and number. Their results are ignored, as refusing is a proper answer.
        StepReadPoint(kv.first, t, &p);
        StepReadPlacement(kv.first, t, &p);
        StepReadCircle(t, &p, &a, kv.first, &r);
        StepReadConicPlacement(&p, &a, &r, kv.first, t);
        for (const CString& param : params) {
            double v = 0;
            long long ref = 0;
            StepReadParameterValue(param, &v, &ref);
            std::vector<CVector> pts;
            StepReadPointList(t, pts, param);
            std::vector<int> ints;
            StepReadIntList(ints, param);
        }
        // The spline reader takes its data as separate parts. For a plain
        // B_SPLINE_CURVE_WITH_KNOTS the two parts are put together here: parameters 1 and 2 are
        // the degree and the poles, 6 and 7 the multiplicities and the knots. Index 7 needs at
        // least 8 parameters. Other types leave the list empty.
        std::vector<CString> parts;
        if (type.IsEmpty())
            StepReadHeaderRef(kv.second, parts);
        else if (type == "B_SPLINE_CURVE_WITH_KNOTS" && params.size() >= 8)
            parts = {CString("#000=B_SPLINE_CURVE(") + params[1] + "," + params[2] + ")",
                     CString("#000=B_SPLINE_CURVE_WITH_KNOTS(") + params[6] + "," + params[7] + ")"};
        std::vector<C4dVector> cp;
        std::vector<double> knots;
        int n = 0, d = 0;
        if (StepReadBSpline(t, cp, &n, &d, knots, parts)) {
            // An accepted spline must have as many knots as poles plus degree plus one: 4 poles of
            // degree 3 need 8. Code that walks the knots by this rule would otherwise read past
            // the table.
            ASSERT_EQ(static_cast<size_t>(n), cp.size());
            ASSERT_EQ(knots.size(), cp.size() + static_cast<size_t>(d) + 1);
        }
    }
}

}  // namespace

TEST(CadDamage, MutatedDxfStepIgesAndIsoFiles)
{
    const int cases = CaseCount();
    // DXF: the hand-made drawing and what the writers and ezdxf-free text give.
    {
        SCOPED_TRACE("dxf");
        std::mt19937 rng(77u);
        const std::string base = kDxfEntities;
        {
            CDxfImport clean;
            ASSERT_EQ(ReadDxfFile(&clean, cadtest::WriteFile("clean.dxf", base).c_str()), 1);
            // A low count here means that some entities of the drawing no longer reach the
            // importer, and the damaged cases would then test less than they seem to.
            EXPECT_GE(clean.m_Elements.GetCount(), 10);
            clean.m_Elements.DeleteAll();
        }
        for (int i = 0; i < cases; ++i) {
            const std::string bytes = Mutate(base, rng, false);
            const std::string path = cadtest::WriteFile("fuzz.dxf", bytes);
            CDxfImport imp;
            alloc_tracker::g_maxAlloc = 0;
            alloc_tracker::g_trackAlloc = true;
            const std::clock_t start = std::clock();
            const int rc = ReadDxfFile(&imp, path.c_str());
            alloc_tracker::g_trackAlloc = false;
            const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;  // processor time
            ASSERT_LT(seconds, 5.0) << "case " << i;
            ASSERT_LE(alloc_tracker::g_maxAlloc, 32 * bytes.size() + (256u << 10)) << "case " << i;
            // A refusal must carry both a reason and a text for the user. On success the number of
            // elements in the report must match the list.
            if (rc == 0) {
                ASSERT_NE(imp.m_Report.m_Failure, IMPORT_OK) << "case " << i;
                ASSERT_FALSE(imp.m_Report.GetText().IsEmpty());
            } else {
                ASSERT_EQ(imp.m_Report.m_Elements, imp.m_Elements.GetCount());
            }
            for (POSITION pos = imp.m_Elements.GetHeadPosition(); pos;) {
                CGraphicElem* e = imp.m_Elements.GetNext(pos);
                // The list may hold elements that are not geometry, and the cast passes over
                // those. Asking for the start point makes the others use the data they were built
                // from.
                if (CGeometrie* g = dynamic_cast<CGeometrie*>(e)) {
                    CVector p(0, 0, 0);
                    g->GetStartPoint(p.x, p.y, p.z);
                    (void)p;
                }
            }
            imp.m_Elements.DeleteAll();
        }
    }
    // STEP: the export's own file, loaded and read record by record.
    {
        SCOPED_TRACE("step");
        CGrElemTree list;
        list.AddTail(new CSegment_type(0, 0, 0, 10, 0, 0));
        list.AddTail(new CArc_type(CVector(5, 0, 0), CVector(0, 5, 0), CVector(-5, 0, 0)));
        const CVector pts[3] = {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}};
        list.AddTail(new CPolyline_type(3, pts));
        // The fourth value is the weight of the pole, and the 0.7 makes this spline rational. The
        // second spline has the same poles without weights, so both kinds are in the exported
        // file.
        const double poles[4][4] = {{0, 0, 0, 1}, {1, 1, 0, 0.7}, {2, 1, 0, 1}, {3, 0, 0, 1}};
        // Four poles of degree 3 need 4 + 3 + 1 = 8 knots. Four equal knots at either end make the
        // curve start and end on its outer poles.
        const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        list.AddTail(new CSpline_type(poles, 4, knots, 3, 0, 1));
        const CVector p2[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
        list.AddTail(new CSpline_type(p2, 4, knots, 3, 0, 1));
        const std::string path = cadtest::ScratchDir() + "/base.stp";
        ASSERT_TRUE(WriteStepFile(path.c_str(), &list));
        list.DeleteAll();
        const std::string base = cadtest::ReadFile(path);
        std::mt19937 rng(78u);
        for (int i = 0; i < cases; ++i) {
            const std::string bytes = Mutate(base, rng, false);
            CMemFile mem;
            mem.Write(bytes.data(), static_cast<UINT>(bytes.size()));
            // Writing leaves the position at the end, so without this step the archive would find
            // nothing to load.
            mem.Seek(0, CFile::begin);
            // Declared after the memory file, so it is destroyed first, while the file it refers
            // to still exists.
            CArchive ar(&mem, CArchive::load);
            CStepTable t;
            alloc_tracker::g_maxAlloc = 0;
            alloc_tracker::g_trackAlloc = true;
            // The table must be filled before its records are read. Tracking spans both steps, so
            // the limit also covers the points and knots collected from the records.
            StepLoadData(t, ar);
            ReadEveryStepRecord(t);
            alloc_tracker::g_trackAlloc = false;
            ASSERT_LE(alloc_tracker::g_maxAlloc, 32 * bytes.size() + (256u << 10)) << "case " << i;
        }
    }
    // IGES: curves, a conic, a B-spline, a composite, a trimmed surface and a subfigure.
    {
        SCOPED_TRACE("iges");
        using cadtest::Entity;
        // Entities refer to one another by directory number, which goes up by two: the n-th has
        // the number 2n - 1. The composite "2,3,5" joins the line and the arc, the second and
        // third entries, and 15 in entity 408 is the eighth, the subfigure 308. Inserting an
        // entity shifts the numbers of those behind it.
        const std::string base = cadtest::BuildIges({
            Entity{124, "1.,0.,0.,7.,0.,1.,0.,0.,0.,0.,1.,0."},
            Entity{110, "0.,0.,0.,1.,0.,0.", 0, 0, 1},
            Entity{100, "1.,5.,5.,7.,5.,5.,7."},
            Entity{104, "0.25,0.,1.,0.,0.,-1.,0.,2.,0.,0.,1."},
            Entity{126, "3,3,0,0,0,0,0.,0.,0.,0.,1.,1.,1.,1.,1.,1.,1.,1.,0.,0.,0.,1.,1.,0.,2.,1.,0.,3.,0.,0.,0.,1."},
            Entity{102, "2,3,5", 1},
            Entity{144, "0,1,1,3,5"},
            Entity{308, "0,1HA,2,3,5", 0, 0, 1},
            Entity{408, "15,1.,2.,3.,1.", 1},
            Entity{106, "1,3,0.,0.,0.,1.,1.,2.,0."},
            Entity{116, "1.,2.,3.,0"},
            Entity{504, "1,3,0,0,0,0"},
        });
        {
            CGrElemTree clean;
            ASSERT_TRUE(ReadIgesFile(cadtest::WriteFile("clean.igs", base).c_str(), &clean));
            EXPECT_GE(clean.GetCount(), 8);
            clean.DeleteAll();
        }
        std::fflush(stderr);
        // The same redirection as in the mesh test, but for the error output. It ends with this
        // block, before the ISO cases start.
        const int savedErr = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
        struct Restore {
            int fd;
            ~Restore()
            {
                std::fflush(stderr);
                dup2(fd, 2);
                close(fd);
            }
        } restore{savedErr};
        std::mt19937 rng(80u);
        for (int i = 0; i < cases; ++i) {
            const std::string bytes = Mutate(base, rng, false);
            const std::string path = cadtest::WriteFile("fuzz.igs", bytes);
            CGrElemTree out;
            CImportReport report;
            alloc_tracker::g_maxAlloc = 0;
            alloc_tracker::g_trackAlloc = true;
            const std::clock_t start = std::clock();
            // Unlike the DXF import, this reader is expected to return true for damaged content
            // too.
            ASSERT_TRUE(ReadIgesFile(path.c_str(), &out, &report));
            alloc_tracker::g_trackAlloc = false;
            const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
            // The elements are released before the checks, since a failing check returns from the
            // test at once.
            out.DeleteAll();
            ASSERT_LT(seconds, 5.0) << "case " << i;
            ASSERT_LE(alloc_tracker::g_maxAlloc, 32 * bytes.size() + (256u << 10)) << "case " << i;
        }
    }
    // ISO: a program with loops, jumps and arcs, run block by block.
    {
        SCOPED_TRACE("iso");
        std::mt19937 rng(79u);
        const std::string base = kIsoProgram;
        for (int i = 0; i < cases; ++i) {
            const std::string bytes = Mutate(base, rng, false);
            const std::string path = cadtest::WriteFile("fuzz.iso", bytes);
            // The interpreter gets the same open file as the reading loop, so a jump or a loop in
            // the program can change which line is read next.
            FILE* f = std::fopen(path.c_str(), "rb");
            ASSERT_TRUE(f);
            GcodeState state;
            CImportReport report;
            state.report = &report;
            CVector current(0, 0, 0);
            std::string line;
            alloc_tracker::g_maxAlloc = 0;
            alloc_tracker::g_trackAlloc = true;
            const std::clock_t start = std::clock();
            while (GcodeReadLine(f, &line)) {
                GcodeTokenList tokens;
                GcodeTokenizeLine(tokens, line.c_str());
                GcodeInterpretBlock(tokens, state, f);
                // The target is worked out from the position before the block, and the arc centre
                // needs both ends. So current may move on just at the end of the pass.
                const CVector t = GcodeTargetPosition(current, state);
                if (state.motion == GC_G2 || state.motion == GC_G3) {
                    bool invalid = false;
                    GcodeArcCenter(state, current, t, &invalid);
                }
                // G92 is meant for one block. Left in place, the following blocks without a motion
                // word of their own would be taken as G92 again.
                if (state.motion == GC_G92)
                    state.motion = GC_G1;
                current = t;
            }
            alloc_tracker::g_trackAlloc = false;
            std::fclose(f);
            const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;  // processor time
            ASSERT_LT(seconds, 5.0) << "case " << i;
            ASSERT_LE(alloc_tracker::g_maxAlloc, 32 * bytes.size() + (256u << 10)) << "case " << i;
        }
    }
}
