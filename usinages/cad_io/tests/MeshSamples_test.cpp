// The sample models of Debian's assimp-testmodels against the counts that assimp's own
// importer (assimp info) gives for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "MeshTestUtil.h"

namespace {

const std::string MODELS = "/usr/share/assimp/models/";

struct Counts {
    int meshes = -1, vertices = -1, faces = -1;
};

// assimp info on the file: raw (as the file holds it) or with its default post-processing,
// which triangulates polygons.
Counts AssimpInfo(const std::string& path, bool raw)
{
    Counts c;
    const std::string cmd = "assimp info '" + path + "'" + (raw ? " -r" : "") + " -s 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return c;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        std::sscanf(line, "Meshes: %d", &c.meshes);
        std::sscanf(line, "Vertices: %d", &c.vertices);
        std::sscanf(line, "Faces: %d", &c.faces);
    }
    pclose(p);
    return c;
}

bool HaveSamples()
{
    return access("/usr/bin/assimp", X_OK) == 0 && access((MODELS + "STL/Wuson.stl").c_str(), R_OK) == 0;
}

struct Ours {
    int result = 0, groups = 0, vertices = 0, facets = 0, dropped = 0;
};

Ours ReadSample(const std::string& path, MeshRead& r)
{
    ReadMesh(r, path);
    Ours o;
    o.result = r.result;
    o.groups = r.Groups();
    for (int g = 0; g < r.Groups(); ++g) {
        o.vertices += r.Group(g).GetVertexCount();
        o.facets += r.Group(g).GetFacetCount();
    }
    o.dropped = r.reader.GetReport().m_Dropped;
    return o;
}

int CountLinesStarting(const std::string& path, const char* prefix)
{
    std::ifstream in(path);
    int n = 0;
    for (std::string l; std::getline(in, l);)
        n += l.rfind(prefix, 0) == 0;
    return n;
}

} // namespace

TEST(MeshSamples, CountsAgreeWithAssimp)
{
    if (!HaveSamples())
        GTEST_SKIP() << "assimp-utils and assimp-testmodels are not installed";
    enum Rule {
        // STL: one facet a triangle and three vertices a facet, never shared; the triangles
        // dropped as degenerate leave none. assimp's raw import keeps them all.
        STL,
        // Shared vertex tables as the file gives them (OFF: assimp keeps them too), faces
        // triangulated by the fan; triangle-only files are compared with assimp's raw faces,
        // polygon files with its triangulated ones.
        OFF_RAW, OFF_TRIANGULATED,
        // OBJ, 3DS and ASE: assimp makes a vertex of every face corner, so only the faces
        // compare; the vertices are the file's vertex records (counted here for OBJ).
        OBJ_RAW, OBJ_TRIANGULATED, CORNERS_RAW,
    };
    struct Sample {
        const char* file;
        Rule rule;
    };
    const Sample samples[] = {
        {"STL/triangle.stl", STL},          {"STL/triangle_with_two_solids.stl", STL},
        {"STL/Spider_ascii.stl", STL},      {"STL/Spider_binary.stl", STL},
        {"STL/Wuson.stl", STL},             {"STL/sphereWithHole.stl", STL},
        {"STL/3DSMaxExport.STL", STL},      {"OFF/Wuson.off", OFF_RAW},
        {"OFF/Cube.off", OFF_TRIANGULATED}, {"OBJ/spider.obj", OBJ_RAW},
        {"OBJ/WusonOBJ.obj", OBJ_RAW},      {"OBJ/box.obj", OBJ_TRIANGULATED},
        {"OBJ/concave_polygon.obj", OBJ_TRIANGULATED},
        {"3DS/test1.3ds", CORNERS_RAW},     {"3DS/fels.3ds", CORNERS_RAW},
        {"3DS/RotatingCube.3DS", CORNERS_RAW}, {"3DS/cubes_with_alpha.3DS", CORNERS_RAW},
        {"ASE/ThreeCubesGreen.ASE", CORNERS_RAW}, {"ASE/RotatingCube.ASE", CORNERS_RAW},
        {"ASE/anim.ASE", CORNERS_RAW},      {"ASE/MotionCaptureROM.ase", CORNERS_RAW},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.file);
        const std::string path = MODELS + s.file;
        MeshRead r;
        const Ours o = ReadSample(path, r);
        ASSERT_EQ(o.result, 0);
        const bool raw = s.rule == STL || s.rule == OFF_RAW || s.rule == OBJ_RAW || s.rule == CORNERS_RAW;
        const Counts a = AssimpInfo(path, raw);
        ASSERT_GT(a.faces, 0);
        EXPECT_EQ(o.facets + o.dropped, a.faces);
        switch (s.rule) {
        case STL:
            EXPECT_EQ(o.vertices, 3 * o.facets);
            EXPECT_EQ(a.vertices, 3 * a.faces);
            EXPECT_EQ(o.groups, a.meshes);
            break;
        case OFF_RAW:
        case OFF_TRIANGULATED:
            EXPECT_EQ(o.vertices, AssimpInfo(path, true).vertices);
            break;
        case OBJ_RAW:
        case OBJ_TRIANGULATED:
            EXPECT_EQ(o.vertices, CountLinesStarting(path, "v "));
            break;
        case CORNERS_RAW:
            EXPECT_EQ(a.vertices, 3 * a.faces);
            EXPECT_LE(o.vertices, a.vertices);
            if (s.file[0] == '3') {
                EXPECT_EQ(o.groups, a.meshes);  // one group a mesh object
            }
            break;
        }
    }
}

TEST(MeshSamples, DamagedSamplesFailWithAReport)
{
    if (!HaveSamples())
        GTEST_SKIP() << "assimp-utils and assimp-testmodels are not installed";
    enum Outcome { FAILS, NOTHING, DAMAGE_REPORTED, READ_WHOLE };
    struct Sample {
        const char* file;
        Outcome outcome;
        int facets;
    };
    const Sample samples[] = {
        {"invalid/OutOfMemory.off", FAILS, 0},    {"invalid/empty.3ds", FAILS, 0},
        {"invalid/empty.off", FAILS, 0},          {"OFF/invalid.off", FAILS, 0},
        {"invalid/empty.ase", NOTHING, 0},        {"invalid/empty.obj", NOTHING, 0},
        {"invalid/malformed.obj", DAMAGE_REPORTED, 7},
        // An empty face line and an unknown material: its five quads come in whole.
        {"invalid/malformed2.obj", READ_WHOLE, 10},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.file);
        MeshRead r;
        const Ours o = ReadSample(MODELS + s.file, r);
        const CImportReport& report = r.reader.GetReport();
        EXPECT_EQ(o.facets, s.facets);
        EXPECT_EQ(report.HasNews(), s.outcome != READ_WHOLE);
        if (s.outcome == FAILS) {
            EXPECT_NE(o.result, 0);
            EXPECT_EQ(report.m_Failure, IMPORT_DAMAGED);
        } else {
            EXPECT_EQ(o.result, 0);
        }
        if (s.outcome == DAMAGE_REPORTED) {
            EXPECT_GT(report.m_Damaged, 0);
        }
        if (s.outcome != READ_WHOLE) {
            EXPECT_FALSE(report.GetText().IsEmpty());
        }
    }
}

TEST(MeshSamples, StlWrittenByNumpyStl)
{
    if (access("/usr/bin/python3", X_OK) != 0 || std::system("/usr/bin/python3 -c 'import stl' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-stl is not installed";
    const std::string dir = ScratchFolder();
    const std::string script = dir + "mivo_stlgen.py", ascii = dir + "mivo_np_a.stl", binary = dir + "mivo_np_b.stl",
                      dump = dir + "mivo_np_v.txt";
    {
        std::ofstream py(script);
        py << "import sys\nimport numpy as np\nfrom stl import mesh, Mode\n"
              "rng = np.random.default_rng(int(sys.argv[4]))\nn = 300\n"
              "m = mesh.Mesh(np.zeros(n, dtype=mesh.Mesh.dtype))\n"
              "m.vectors = rng.uniform(-1000, 1000, (n, 3, 3)).astype(np.float32) + np.float32(5000)\n"
              "m.update_normals()\nm.save(sys.argv[1], mode=Mode.ASCII)\nm.save(sys.argv[2], mode=Mode.BINARY)\n"
              "np.savetxt(sys.argv[3], m.vectors.reshape(-1, 3).astype(np.float64), fmt='%.17g')\n";
    }
    const std::string cmd = "/usr/bin/python3 -W ignore '" + script + "' '" + ascii + "' '" + binary + "' '" + dump + "' 3";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<CVector> expected;
    {
        std::ifstream in(dump);
        for (double x, y, z; in >> x >> y >> z;)
            expected.emplace_back(x, y, z);
    }
    ASSERT_EQ(expected.size(), 900u);
    for (const std::string& path : {ascii, binary}) {
        SCOPED_TRACE(path);
        MeshRead r;
        ReadMesh(r, path);
        ASSERT_EQ(r.result, 0);
        ASSERT_EQ(r.Groups(), 1);
        CFacetGroup& g = r.Group(0);
        ASSERT_EQ(g.GetFacetCount(), 300);
        ASSERT_EQ(g.GetVertexCount(), 900);
        const double tol = path == ascii ? 1e-6 : 0.0;  // the text form has six decimals
        for (int v = 0; v < 900; ++v) {
            const CVector& p = g.GetVertex(v).m_Position;
            ASSERT_NEAR(p.x, expected[static_cast<size_t>(v)].x, tol) << v;
            ASSERT_NEAR(p.y, expected[static_cast<size_t>(v)].y, tol) << v;
            ASSERT_NEAR(p.z, expected[static_cast<size_t>(v)].z, tol) << v;
        }
        // The file's normals, normalised, agree with the right-hand normals of the vertices.
        for (int f = 0; f < 300; ++f) {
            const CVector& a = g.GetVertex(g.GetFacetIds(f, 0)).m_Position;
            const CVector& b = g.GetVertex(g.GetFacetIds(f, 1)).m_Position;
            const CVector& c = g.GetVertex(g.GetFacetIds(f, 2)).m_Position;
            const CVector n = UnitVector((b - a).Cross(c - a));
            EXPECT_NEAR(g.GetFacet(f).m_Normal.Length(), 1.0, 1e-9);
            EXPECT_GT(g.GetFacet(f).m_Normal.Dot(n), 0.9999);
        }
    }
}

// ASE vertex lists hold world coordinates: every vertex stays where the file puts it, and the
// model's box is the one assimp finds for the scene.
TEST(MeshSamples, AseVerticesAtTheFileCoordinates)
{
    if (!HaveSamples())
        GTEST_SKIP() << "assimp-utils and assimp-testmodels are not installed";
    const std::string path = MODELS + "ASE/ThreeCubesGreen.ASE";
    // The file's own *MESH_VERTEX coordinates.
    std::vector<CVector> file;
    {
        std::ifstream in(path);
        for (std::string l; std::getline(in, l);) {
            std::istringstream ls(l);
            std::string word;
            int n = 0;
            double x, y, z;
            if (ls >> word && word == "*MESH_VERTEX" && ls >> n >> x >> y >> z)
                file.emplace_back(x, y, z);
        }
    }
    ASSERT_EQ(file.size(), 24u);
    MeshRead r;
    ReadMesh(r, path);
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.Groups(), 1);
    CFacetGroup& g = r.Group(0);
    ASSERT_EQ(g.GetVertexCount(), 24);
    CVector lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (int i = 0; i < 24; ++i) {
        const CVector& p = g.GetVertex(i).m_Position;
        EXPECT_LT(p.Dist(file[static_cast<size_t>(i)]), 1e-9) << "vertex " << i;
        lo.Set(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi.Set(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    // assimp's own reading, exported as OBJ (which turns the axes to Y up: the file's
    // (x, y, z) is written (x, z, -y)); every vertex of ours is one of assimp's and back.
    const std::string obj = testing::TempDir() + "/three_cubes_assimp.obj";
    ASSERT_EQ(std::system(("assimp export '" + path + "' '" + obj + "' >/dev/null 2>&1").c_str()), 0);
    std::vector<CVector> theirs;
    {
        std::ifstream in(obj);
        for (std::string l; std::getline(in, l);) {
            std::istringstream ls(l);
            std::string tag;
            double x, y, z;
            if (ls >> tag && tag == "v" && ls >> x >> y >> z)
                theirs.emplace_back(x, -z, y);
        }
    }
    std::remove(obj.c_str());
    ASSERT_FALSE(theirs.empty());
    auto nearest = [](const std::vector<CVector>& set, const CVector& p) {
        double best = 1e300;
        for (const CVector& q : set)
            best = std::min(best, p.Dist(q));
        return best;
    };
    std::vector<CVector> ours;
    for (int i = 0; i < 24; ++i)
        ours.push_back(g.GetVertex(i).m_Position);
    for (const CVector& p : ours)
        EXPECT_LT(nearest(theirs, p), 1e-3) << p.x << " " << p.y << " " << p.z;
    for (const CVector& p : theirs)
        EXPECT_LT(nearest(ours, p), 1e-3) << p.x << " " << p.y << " " << p.z;
    (void)lo;
    (void)hi;
}
