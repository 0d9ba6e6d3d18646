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

// A folder of its own under the test temp folder, removed at exit.
inline const std::string& ScratchDir()
{
    static std::string dir;
    if (dir.empty()) {
        std::string tmpl = testing::TempDir() + "mivo_cad_XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        dir = mkdtemp(buf.data());
        static struct Cleanup {
            ~Cleanup() { (void)!std::system(("rm -rf '" + dir + "'").c_str()); }
        } cleanup;
    }
    return dir;
}

inline std::string WriteFile(const std::string& name, const std::string& bytes)
{
    const std::string path = ScratchDir() + "/" + name;
    std::ofstream f(path, std::ios::binary);
    f << bytes;
    return path;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline std::vector<CGraphicElem*> Elems(CGrElemTree& tree)
{
    std::vector<CGraphicElem*> v;
    POSITION pos = tree.GetHeadPosition();
    while (pos)
        v.push_back(tree.GetNext(pos));
    return v;
}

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

#define EXPECT_NEAR_V(a, b, tol)                                                                  \
    do {                                                                                         \
        const CVector _a = (a), _b = (b);                                                        \
        EXPECT_NEAR(_a.x, _b.x, tol);                                                            \
        EXPECT_NEAR(_a.y, _b.y, tol);                                                            \
        EXPECT_NEAR(_a.z, _b.z, tol);                                                            \
    } while (0)

}  // namespace cadtest
