// Scratch files and element access for the CAD import and export tests.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Geometrie.h"

namespace cadtest {

constexpr double kPi = 3.14159265358979323846;

// A folder of its own under the test temp folder, removed at exit.
inline const std::string& ScratchDir()
{
    static std::string dir;
    // The folder is made on the first call only; later calls find dir filled and return the same
    // path.
    if (dir.empty()) {
        std::string tmpl = testing::TempDir() + "mivo_cad_XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        // mkdtemp rewrites the X characters in place, so it needs a writable buffer with a closing
        // zero.
        buf.push_back(0);
        dir = mkdtemp(buf.data());
        // cleanup is constructed after dir, so at exit it is destroyed first and its destructor
        // can still read dir.
        static struct Cleanup {
            ~Cleanup() { (void)!std::system(("rm -rf '" + dir + "'").c_str()); }
        } cleanup;
    }
    return dir;
}

// Writing the same name again replaces the earlier file. The stream closes on return, so the
// caller can open the path at once.
inline std::string WriteFile(const std::string& name, const std::string& bytes)
{
    const std::string path = ScratchDir() + "/" + name;
    std::ofstream f(path, std::ios::binary);
    f << bytes;
    return path;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The vector holds the tree's own pointers in list order; nothing is copied, so they are of no use
// once the tree deletes its elements.
inline std::vector<CGraphicElem*> Elems(CGrElemTree& tree)
{
    std::vector<CGraphicElem*> v;
    POSITION pos = tree.GetHeadPosition();
    while (pos)
        v.push_back(tree.GetNext(pos));
    return v;
}

// The cast is unchecked: the element must really be a CGeometrie.
inline CVector Start(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    static_cast<CGeometrie*>(e)->GetStartPoint(p.x, p.y, p.z);
    return p;
}

inline CVector End(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    static_cast<CGeometrie*>(e)->GetEndPoint(p.x, p.y, p.z);
    return p;
}

inline CVector Middle(CArc_type* a)
{
    CVector p(0, 0, 0);
    a->GetMiddlePoint(p.x, p.y, p.z);
    return p;
}

inline CVector Centre(CArc_type* a)
{
    CVector p(0, 0, 0);
    a->GetCenter(p.x, p.y, p.z);
    return p;
}

// The point is (x, y, z) within tol.
inline void ExpectPointNear(const CVector& a, double x, double y, double z, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, x, tol);
    EXPECT_NEAR(a.y, y, tol);
    EXPECT_NEAR(a.z, z, tol);
}

// An IGES entity for BuildIges.
struct Entity {
    int type;
    std::string params;  // "1.,2.,3." without the type number and the ";"
    int matrix = 0;
    int blank = 0;
    int subordinate = 0;
    int form = 0;
    int hierarchy = 0;
};

// Fits s to exactly width characters: longer text loses its end, shorter text is padded on the
// left, or on the right when right is false. Col("7", 3) gives "  7".
inline std::string Col(const std::string& s, size_t width, bool right = true)
{
    if (s.size() >= width)
        return s.substr(0, width);
    return right ? std::string(width - s.size(), ' ') + s : s + std::string(width - s.size(), ' ');
}

inline std::string Num(int v, size_t width = 8)
{
    return Col(std::to_string(v), width);
}

// The file: S, G, D (two lines an entity, sequence numbers 1, 3, 5 ...), P and T sections.
// pSplit moves the P data of one entity across lines at the given column.
inline std::string BuildIges(const std::vector<Entity>& ents, bool terminate = true, bool badCounts = false)
{
    std::string s, d, p;
    s += Col("test", 72, false) + "S" + Num(1, 7) + "\n";
    s += Col("1H,,1H;;", 72, false) + "G" + Num(1, 7) + "\n";
    int pLine = 1;
    for (size_t i = 0; i < ents.size(); ++i) {
        const Entity& e = ents[i];
        // Each entity takes two D lines, so the third one (i = 2) has sequence numbers 5 and 6.
        const int seq = static_cast<int>(2 * i + 1);
        std::string data = std::to_string(e.type) + "," + e.params + ";";
        std::vector<std::string> lines;
        while (!data.empty()) {
            lines.push_back(data.substr(0, 64));
            data.erase(0, 64);
        }
        // pLine is still the number of this entity's first P line here, as its P lines are added
        // below. Eight fields of 8 and four status pairs make 72 columns, then "D" and 7 digits
        // make 80.
        d += Num(e.type) + Num(pLine) + Num(0) + Num(0) + Num(0) + Num(0) + Num(e.matrix) + Num(0) +
             Col(std::to_string(e.blank), 2) + Col(std::to_string(e.subordinate), 2) + "00" +
             Col(std::to_string(e.hierarchy), 2) + "D" + Num(seq, 7) + "\n";
        d += Num(e.type) + Num(0) + Num(0) + Num(static_cast<int>(lines.size())) + Num(e.form) + Col("", 24) +
             Num(0) + "D" + Num(seq + 1, 7) + "\n";
        // Columns 65 to 72 point back to the entity's first D line; pLine runs on across entities.
        for (const std::string& l : lines)
            p += Col(l, 64, false) + Num(seq) + "P" + Num(pLine++, 7) + "\n";
    }
    // pLine is the next free number, hence the 1 taken off. With two entities the D count is 4, or
    // a wrong 5 with badCounts.
    std::string t = "S" + Num(1, 7) + "G" + Num(1, 7) + "D" + Num(static_cast<int>(2 * ents.size()) + (badCounts ? 1 : 0), 7) +
                    "P" + Num(pLine - 1, 7);
    t = Col(t, 72, false) + "T" + Num(1, 7) + "\n";
    return s + d + p + (terminate ? t : "");
}

// A macro, so a failure is reported at the caller's line. The local copies evaluate a and b once
// each, but tol is expanded three times.
#define EXPECT_NEAR_V(a, b, tol)                                                                  \
    do {                                                                                         \
        const CVector _a = (a), _b = (b);                                                        \
        EXPECT_NEAR(_a.x, _b.x, tol);                                                            \
        EXPECT_NEAR(_a.y, _b.y, tol);                                                            \
        EXPECT_NEAR(_a.z, _b.z, tol);                                                            \
    } while (0)

}  // namespace cadtest
