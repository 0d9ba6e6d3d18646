// 3DM models through openNURBS's Node build: the fixtures are written fresh by
// fixtures/make_3dm_fixtures.js with the same package, the damaged copies derived from them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "cad_io/ImportReport.h"
#include "cad_io/Model3dm.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "CadTestUtil.h"
#include "geometry/tests/AllocTrackerState.h"


using namespace cadtest;

namespace {

// The converter script and the node_modules folder with its package are both looked for under this
// bin folder. kScript is built from kBin, so kBin must stay defined first: namespace-scope objects
// of one source file are initialised in the order they are written.
const std::string kBin = std::string(MIVO_BINARY_DIR) + "/bin";
const std::string kScript = kBin + "/mivo-3dm-read.js";

// The fixtures are generated on the first call, and later calls return the same folder. An empty
// dir means "not tried yet", so a failed generation stores a non-empty path and is not repeated
// for each test.
std::string Folder()
{
    static std::string dir;
    if (dir.empty()) {
        // mkdtemp overwrites the X's in place, so the pattern has to be a writable array and not a
        // string literal.
        char name[] = "/tmp/mivo-3dm-XXXXXX";
        dir = mkdtemp(name);
        // NODE_PATH is set for this one command only, which lets the generator find the package
        // although it lies in the source tree, away from bin/node_modules.
        const std::string cmd = "NODE_PATH='" + kBin + "/node_modules' node '" + std::string(MIVO_TEST_SOURCE_DIR) +
                                "/fixtures/make_3dm_fixtures.js' '" + dir + "' >/dev/null 2>&1";
        // The path stored on failure makes the stat in HaveFixtures fail, which turns a missing
        // node or package into skipped tests.
        if (std::system(cmd.c_str()) != 0)
            dir = "/nonexistent";
    }
    return dir;
}

bool HaveFixtures()
{
    struct stat st;
    // wires.3dm stands for the whole set: the other fixtures are not looked for here.
    return stat((Folder() + "/wires.3dm").c_str(), &st) == 0;
}

// Truncation matters because damaged.3dm is rewritten for each copy, and a short copy must not
// keep the tail of a longer one. The stream closes on return, so the bytes are in the file before
// the converter opens it.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// One import with everything it yields. The elements live as long as this object: list only
// borrows the pointers, in tree order, and the destructor deletes what they point to.
struct Read {
    CGrElemTree elems;
    CImportReport report;
    std::string log;
    int result = -1;
    std::vector<CGraphicElem*> list;
    explicit Read(const std::string& path)
    {
        result = Read3dmFile(path.c_str(), &elems, &report, &log);
        for (POSITION p = elems.GetHeadPosition(); p;)
            list.push_back(elems.GetNext(p));
    }
    ~Read() { DeleteElems(&elems); }
};

// Model3dmConverter() hands out settings shared by the whole process, so a test may change node,
// script or timeoutMs freely and the next one still starts from the saved values.
class Model3dmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saving comes before anything that can skip, because googletest runs TearDown even after
        // a skip in SetUp and would otherwise write back unset settings.
        saved = Model3dmConverter();
        Model3dmConverter().script = kScript.c_str();
        if (!HaveFixtures())
            GTEST_SKIP() << "node or the package rhino3dm is missing (scripts/install-deps installs them)";
    }
    void TearDown() override { Model3dmConverter() = saved; }
    C3dmConverter saved;
};

}  // namespace

// A plain TEST, as judging a name needs neither node nor fixtures. "3dm" without a dot is no
// ending, and a null name answers false.
TEST(Model3dmNames, TheEndingDecidesInAnyCase)
{
    EXPECT_TRUE(Is3dmFile("a.3dm"));
    EXPECT_TRUE(Is3dmFile("A.3DM"));
    EXPECT_FALSE(Is3dmFile("a.3dm.bak"));
    EXPECT_FALSE(Is3dmFile("3dm"));
    EXPECT_FALSE(Is3dmFile(nullptr));
}

TEST_F(Model3dmTest, TheFixtureGivesEachObjectItsElements)
{
    Read r(Folder() + "/wires.3dm");
    ASSERT_EQ(r.result, MODEL3DM_OK) << r.report.GetText().GetString();
    EXPECT_EQ(r.log, "Successfully read.\nModel is valid.\n");
    // Fatal, because the steps below index the list without further range checks.
    ASSERT_EQ(r.list.size(), 28u);
    // i counts elements while the numbers in the comments count objects of the file. They part
    // after object 8, which gives two elements: the box, object 12, fills list[12] to list[23],
    // and the extrusion, object 13, is list[24].
    size_t i = 0;
    // 0 the line
    auto* seg = dynamic_cast<CSegment_type*>(r.list[i++]);
    ASSERT_TRUE(seg);
    ExpectPointNear(Start(seg), 1, 2, 3);
    ExpectPointNear(End(seg), 4, 6, 3);
    // 1 the polyline
    auto* pl = dynamic_cast<CPolyline_type*>(r.list[i++]);
    ASSERT_TRUE(pl);
    ASSERT_EQ(pl->GetCount(), 4u);
    ExpectPointNear(pl->GetPoint(3), 0, 5, 2);
    // 2 the open arc: three points
    auto* arc = dynamic_cast<CArc_type*>(r.list[i++]);
    ASSERT_TRUE(arc);
    EXPECT_FALSE(arc->IsFullCircle());
    ExpectPointNear(arc->GetStart(), 10, 0, 0);
    ExpectPointNear(arc->GetEnd(), -10, 0, 0);
    // The ends lie 20 apart, twice the radius, so they span a diameter and the centre can only be
    // the origin.
    EXPECT_NEAR(arc->GetRadius(), 10, 1e-9);
    // 3 the circle
    arc = dynamic_cast<CArc_type*>(r.list[i++]);
    ASSERT_TRUE(arc);
    EXPECT_TRUE(arc->IsFullCircle());
    ExpectPointNear(arc->GetCentre(), 5, 5, 1);
    EXPECT_NEAR(arc->GetRadius(), 3, 1e-9);
    // 4 the open circle-like NURBS curve: an arc through its polyline's first, middle, last
    arc = dynamic_cast<CArc_type*>(r.list[i++]);
    ASSERT_TRUE(arc);
    EXPECT_FALSE(arc->IsFullCircle());
    ExpectPointNear(arc->GetStart(), 30, 0, 0, 1e-6);
    ExpectPointNear(arc->GetEnd(), 25, -5, 0, 1e-6);
    // The radius follows as 30 - 25 = 5. The centre is computed from three points on the curve,
    // hence a wider tolerance than for the ends.
    ExpectPointNear(arc->GetCentre(), 25, 0, 0, 1e-3);
    // 5 the closed one: a full circle
    arc = dynamic_cast<CArc_type*>(r.list[i++]);
    ASSERT_TRUE(arc);
    EXPECT_TRUE(arc->IsFullCircle());
    ExpectPointNear(arc->GetCentre(), 40, 0, 0, 1e-3);
    EXPECT_NEAR(arc->GetRadius(), 4, 1e-3);
    // 6 the straight NURBS curve
    seg = dynamic_cast<CSegment_type*>(r.list[i++]);
    ASSERT_TRUE(seg);
    ExpectPointNear(Start(seg), 0, 20, 0, 1e-9);
    ExpectPointNear(End(seg), 6, 26, 0, 1e-9);
    // 7 the rational free-form curve: the file's control points and weights, the knots with
    // the end knots repeated, degree = order - 1, the curve's domain
    auto* sp = dynamic_cast<CSpline_type*>(r.list[i++]);
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->GetDegree(), 3);
    ASSERT_EQ(sp->GetPoleCount(), 5);
    const C4dVector* p2 = sp->GetPole(2);
    EXPECT_NEAR(p2->x, 5, 1e-12);
    EXPECT_NEAR(p2->y, 29, 1e-12);
    EXPECT_NEAR(p2->z, 2, 1e-12);
    EXPECT_NEAR(p2->w, 2, 1e-12);
    EXPECT_NEAR(sp->GetPole(1)->w, 1, 1e-12);
    // Nine knots fit five poles of degree 3: 5 + 3 + 1 = 9. The comparison is exact, without a
    // tolerance.
    const std::vector<double> knots{0, 0, 0, 0, 1, 2, 2, 2, 2};
    EXPECT_EQ(sp->GetKnots(), knots);
    EXPECT_EQ(sp->GetStartParam(), 0);
    EXPECT_EQ(sp->GetEndParam(), 2);
    // 8 the poly curve: a segment and an arc with its attributes
    seg = dynamic_cast<CSegment_type*>(r.list[i++]);
    ASSERT_TRUE(seg);
    // The layer belongs to the poly curve as a whole, and both of its pieces must carry it.
    EXPECT_EQ(seg->GetAttributes().GetLayer(), 2);
    arc = dynamic_cast<CArc_type*>(r.list[i++]);
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->GetAttributes().GetLayer(), 2);
    ExpectPointNear(arc->GetStart(), 70, 0, 0, 1e-9);
    ExpectPointNear(arc->GetEnd(), 60, 0, 0, 1e-9);
    // 9, 10 the visible and the hidden point; 11 the hidden curve gives nothing
    auto* pt = dynamic_cast<CPoint_type*>(r.list[i++]);
    ASSERT_TRUE(pt);
    ExpectPointNear(pt->GetPosition(), 1, 1, 1);
    pt = dynamic_cast<CPoint_type*>(r.list[i++]);
    ASSERT_TRUE(pt);
    ExpectPointNear(pt->GetPosition(), 2, 2, 2);
    // 12 the box brep: 12 straight elements
    for (int k = 0; k < 12; ++k) {
        seg = dynamic_cast<CSegment_type*>(r.list[i++]);
        ASSERT_TRUE(seg) << "edge " << k;
        const CVector a = Start(seg), b = End(seg);
        // The box measures 10 by 20 by 30, and the expected length is picked by the axis the edge
        // runs along: ends that differ in y but not in x give 20. The coordinates are compared
        // exactly, so the ends must agree to the last bit across the edge.
        EXPECT_NEAR(a.Dist(b), (a.x != b.x ? 10 : a.y != b.y ? 20 : 30), 1e-9);
    }
    // 13 the extrusion's profile where the extrusion stands (turned a quarter about X)
    pl = dynamic_cast<CPolyline_type*>(r.list[i++]);
    ASSERT_TRUE(pl);
    // The four corners checked below form a 4 by 3 rectangle in the plane y = 10. The fifth point
    // is only counted.
    ASSERT_EQ(pl->GetCount(), 5u);
    ExpectPointNear(pl->GetPoint(0), 200, 10, 5);
    ExpectPointNear(pl->GetPoint(1), 204, 10, 5);
    ExpectPointNear(pl->GetPoint(2), 204, 10, 8);
    ExpectPointNear(pl->GetPoint(3), 200, 10, 8);
    // 14, 15 on layer 3 with and without a plot colour; the line type index as the package gives it
    seg = dynamic_cast<CSegment_type*>(r.list[i++]);
    ASSERT_TRUE(seg);
    EXPECT_EQ(seg->GetAttributes().GetLayer(), 3);
    // The first component sits in the low byte: 10 + 20 * 256 + 30 * 65536 = 1971210. An object
    // without a plot colour gives -1.
    EXPECT_EQ(seg->GetAttributes().GetColor(), 10 | (20 << 8) | (30 << 16));
    EXPECT_EQ(seg->GetAttributes().GetLineStyle(), -1);
    seg = dynamic_cast<CSegment_type*>(r.list[i++]);
    ASSERT_TRUE(seg);
    EXPECT_EQ(seg->GetAttributes().GetLayer(), 3);
    EXPECT_EQ(seg->GetAttributes().GetColor(), -1);
    // 16 the two-dimensional NURBS curve: z = 0
    sp = dynamic_cast<CSpline_type*>(r.list[i++]);
    ASSERT_TRUE(sp);
    for (int k = 0; k < sp->GetPoleCount(); ++k)
        EXPECT_EQ(sp->GetPole(k)->z, 0.0);
    EXPECT_EQ(sp->GetPole(1)->y, 74.0);
    // Confirms that the walk used up the list, so no element went unexamined.
    EXPECT_EQ(i, r.list.size());
    EXPECT_EQ(r.report.m_Elements, 28);
}

// The name ends in .3dm but the content is text, so the refusal has to come from the content.
TEST_F(Model3dmTest, AFileThatIsNotA3dmFileImportsNothingAndSaysSo)
{
    const std::string path = Folder() + "/text.3dm";
    WriteBytes(path, "solid nothing\nendsolid\n");
    Read r(path);
    EXPECT_EQ(r.result, MODEL3DM_NOT_3DM);
    EXPECT_TRUE(r.list.empty());
    EXPECT_NE(r.report.GetText().Find("pas un fichier 3DM"), -1) << r.report.GetText().GetString();
}

TEST_F(Model3dmTest, AMissingFileIsReported)
{
    Read r(Folder() + "/none.3dm");
    EXPECT_EQ(r.result, MODEL3DM_CANNOT_OPEN);
    EXPECT_TRUE(r.list.empty());
    EXPECT_EQ(r.report.m_Failure, IMPORT_CANNOT_OPEN);
}

// Two separate failures: first a node program that cannot be started, then a node that runs but
// cannot load the package.
TEST_F(Model3dmTest, WithoutNodeOrThePackageTheMessageNamesWhatIsMissing)
{
    Model3dmConverter().node = "/nonexistent/node";
    {
        Read r(Folder() + "/line.3dm");
        EXPECT_EQ(r.result, MODEL3DM_NO_NODE);
        EXPECT_TRUE(r.list.empty());
        EXPECT_NE(r.report.GetText().Find("node"), -1) << r.report.GetText().GetString();
    }
    // The converter beside no package folder.
    Model3dmConverter().node = "node";
    // Node searches for packages from the script's own folder upwards, so a copy of the script in
    // a folder without node_modules no longer finds the one in bin.
    const std::string lone = Folder() + "/lone";
    mkdir(lone.c_str(), 0700);
    WriteBytes(lone + "/mivo-3dm-read.js", ReadFile(kScript));
    Model3dmConverter().script = (lone + "/mivo-3dm-read.js").c_str();
    const char* nodePath = std::getenv("NODE_PATH");
    // Copied before unsetenv, since the pointer from getenv need not stay valid once the
    // environment changes. NODE_PATH has to go because the converter could still find the package
    // through it, and it is put back right after the read, ahead of the checks.
    const std::string savedPath = nodePath ? nodePath : "";
    unsetenv("NODE_PATH");
    Read r(Folder() + "/line.3dm");
    if (!savedPath.empty())
        setenv("NODE_PATH", savedPath.c_str(), 1);
    EXPECT_EQ(r.result, MODEL3DM_NO_PACKAGE);
    EXPECT_TRUE(r.list.empty());
    EXPECT_NE(r.report.GetText().Find("rhino3dm"), -1) << r.report.GetText().GetString();
}

TEST_F(Model3dmTest, AConverterOverItsLimitIsEndedAndReported)
{
    const std::string slow = Folder() + "/slow.js";
    // The script would keep node alive for 60 seconds against a limit of 500 ms, so only the time
    // limit can end this read early.
    WriteBytes(slow, "setTimeout(() => {}, 60000);\n");
    Model3dmConverter().script = slow.c_str();
    Model3dmConverter().timeoutMs = 500;
    Read r(Folder() + "/line.3dm");
    EXPECT_EQ(r.result, MODEL3DM_TIMED_OUT);
    EXPECT_TRUE(r.list.empty());
    EXPECT_NE(r.report.GetText().Find("limite"), -1);
}

TEST_F(Model3dmTest, CutAndFlippedFixturesNeverImportHalfAModel)
{
    // A fixed seed draws the same numbers on every run.
    std::mt19937 random(53);
    for (const char* name : {"line.3dm", "wires.3dm"}) {
        const std::string bytes = ReadFile(Folder() + "/" + name);
        ASSERT_GT(bytes.size(), 100u);
        const std::string damaged = Folder() + "/damaged.3dm";
        for (int k = 0; k < 24; ++k) {
            // Even copies are cut to between 0 and size - 1 bytes, so at least one byte is lost.
            // Odd ones get eight flips with a mask from 1 to 255, never 0, so each flip changes
            // its byte.
            std::string copy = bytes;
            if (k % 2 == 0) {
                copy.resize(static_cast<size_t>(random() % bytes.size()));
            } else {
                for (int f = 0; f < 8; ++f)
                    copy[random() % copy.size()] ^= static_cast<char>(1 + random() % 255);
            }
            WriteBytes(damaged, copy);
            Read r(damaged);
            // Damage may go unnoticed when it hits data that does not matter, so success is
            // allowed. A failure must leave no elements and name its cause, and a model logged as
            // not valid must be mentioned in the report.
            if (r.result != MODEL3DM_OK) {
                EXPECT_TRUE(r.list.empty()) << name << " copy " << k;
                EXPECT_NE(r.report.m_Failure, IMPORT_OK) << name << " copy " << k;
            } else if (r.log.find("not valid") != std::string::npos) {
                EXPECT_NE(r.report.GetText().Find("openNURBS"), -1);
            }
        }
    }
}

// The answer reader alone, fed cut, flipped and miscounted answers.
TEST_F(Model3dmTest, TheAnswerReaderSurvivesDamagedAnswers)
{
    std::string answer;
    {
        const std::string out = Folder() + "/answer.txt";
        // The real converter runs once and its output is kept. Everything after works on that text
        // in memory, which makes hundreds of damaged variants cheap.
        const std::string cmd = "node '" + kScript + "' '" + Folder() + "/wires.3dm' > '" + out + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        answer = ReadFile(out);
    }
    {
        CGrElemTree out;
        std::string log;
        ASSERT_EQ(Walk3dmOutput(answer, &out, nullptr, &log), MODEL3DM_OK);
        EXPECT_EQ(out.GetCount(), 28);
        DeleteElems(&out);
    }
    std::mt19937 random(1053);
    size_t worst = 0;  // the largest single allocation, in bytes per byte of answer
    // Tracking is on only around the walk, so the set-up and DeleteElems do not count. The added
    // 4096 keeps small fixed allocations from dominating short texts: 10000 bytes for an empty
    // answer scores 10000 / 4096 = 2.
    auto feed = [&worst](const std::string& text) {
        CGrElemTree out;
        std::string log;
        CImportReport report;
        alloc_tracker::g_maxAlloc = 0;
        alloc_tracker::g_trackAlloc = true;
        const int r = Walk3dmOutput(text, &out, &report, &log);
        alloc_tracker::g_trackAlloc = false;
        const int n = out.GetCount();
        DeleteElems(&out);
        worst = std::max(worst, alloc_tracker::g_maxAlloc / (text.size() + 4096));
        return std::make_pair(r, n);
    };
    for (int k = 0; k < 200; ++k) {
        const auto r = feed(answer.substr(0, random() % answer.size()));
        if (r.first != MODEL3DM_OK)
            EXPECT_EQ(r.second, 0);
    }
    for (int k = 0; k < 200; ++k) {
        std::string copy = answer;
        for (int f = 0; f < 4; ++f)
            copy[random() % copy.size()] ^= static_cast<char>(1 + random() % 255);
        const auto r = feed(copy);
        if (r.first != MODEL3DM_OK)
            EXPECT_EQ(r.second, 0);
    }
    // Counts and sizes replaced by 0, huge and negative values.
    for (const char* key : {"\"objects\":", "\"order\":", "\"dimension\":", "\"layer\":", "\"index\":"}) {
        // The values include zero, negatives, numbers just outside the 32-bit range on both sides,
        // one too large for 64 bits and a huge floating-point number.
        for (const char* value : {"0", "2147483648", "99999999999999999999", "-1", "-2147483649", "1e308"}) {
            size_t at = 0;
            int replaced = 0;
            // Each pass edits a fresh copy at one occurrence, so a variant has a single wrong
            // number. At most six occurrences of a key are tried.
            while ((at = answer.find(key, at)) != std::string::npos && replaced < 6) {
                std::string copy = answer;
                const size_t v = at + std::strlen(key);
                size_t e = v;
                // Finds the end of the old number: in "order":4, only the 4 is replaced. The cast
                // is needed because isdigit is undefined for negative char values.
                while (e < copy.size() && (std::isdigit(static_cast<unsigned char>(copy[e])) || copy[e] == '-'))
                    ++e;
                copy.replace(v, e - v, value);
                const auto r = feed(copy);
                if (r.first != MODEL3DM_OK)
                    EXPECT_EQ(r.second, 0) << key << value;
                // Moves past this key in the unchanged answer, so that the next find reaches the
                // following occurrence.
                at = v;
                ++replaced;
            }
        }
    }
    EXPECT_EQ(feed("").first, MODEL3DM_BAD_OUTPUT);
    // A huge array claims nothing beyond what it holds.
    std::string big = "{\"kind\":\"header\",\"signature\":true,\"read\":true,\"valid\":true,\"version\":80,"
                      "\"objects\":2147483647}\n{\"kind\":\"object\",\"index\":0,\"layer\":0,\"linetype\":-1,"
                      "\"color\":-1,\"visible\":true,\"geometry\":{\"type\":\"polyline\",\"points\":[";
    // Each point after the first adds 8 characters, about 160000 in all, while the header
    // announces 2147483647 objects and one follows. Reserving even a byte per announced object
    // would push worst far over the limit.
    for (int k = 0; k < 20000; ++k)
        big += k ? ",[1,2,3]" : "[1,2,3]";
    big += "]}}\n";
    EXPECT_EQ(feed(big).first, MODEL3DM_BAD_OUTPUT);
    // Has to follow the feeds above, since each of them can raise worst. The limit leaves room for
    // numbers that take more space in memory than as text: a point of three doubles is 24 bytes
    // against 8 characters.
    EXPECT_LT(worst, 8u) << "bytes of the largest allocation per byte of answer";
    // A missing package reaches the reader as an error record in the answer, so this result can be
    // checked without removing the package.
    EXPECT_EQ(feed("{\"kind\":\"error\",\"missing\":\"rhino3dm\"}\n").first, MODEL3DM_NO_PACKAGE);
}
