// IGES files built column by column, read and converted.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CadTestUtil.h"
#include "cad_io/ImportReport.h"
#include "cad_io/Iges.h"
#include "contours/ChainOverlap.h"
#include "geometry/Arc_type.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

using namespace cadtest;

namespace {

struct IgesRead {
    CGrElemTree out;
    CImportReport report;
    bool ok = false;
    std::vector<CGraphicElem*> elems;
    std::string err;
    explicit IgesRead(const std::string& text)
    {
        const std::string path = WriteFile("t.igs", text);
        // Standard error into a file to read the messages.
        const std::string errPath = ScratchDir() + "/err.txt";
        std::fflush(stderr);
        const int saved = dup(2);
        const int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        close(fd);
        ok = ReadIgesFile(path.c_str(), &out, &report);
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        err = ReadFile(errPath);
        elems = Elems(out);
    }
    ~IgesRead() { out.DeleteAll(); }
};

}  // namespace

TEST(Iges, NamesValuesAndSections)
{
    EXPECT_TRUE(IsIgesFile("MODEL.IGS"));
    EXPECT_TRUE(IsIgesFile("model.iges"));
    EXPECT_FALSE(IsIgesFile("model.igs.bak"));

    // 1.2345678 split over two P lines; 1.5D2 and 1.5E2.
    {
        // Hand-made: a line entity whose first value spans two P lines.
        std::string s = Col("t", 72, false) + "S      1\n";
        std::string d = Num(110) + Num(1) + Num(0) + Num(0) + Num(0) + Num(0) + Num(0) + Num(0) + " 0 0 0 0D      1\n" +
                        Num(110) + Num(0) + Num(0) + Num(2) + Num(0) + Col("", 24) + Num(0) + "D      2\n";
        // "1.2345" ends the first line at its column 64.
        const std::string p1 = "110," + std::string(64 - 4 - 6, ' ') + "1.2345";
        std::string p = p1 + Num(1) + "P      1\n" + Col("678,1.5D2,1.5E2,0.,0.,0.;", 64, false) + Num(1) + "P      2\n";
        std::string t = Col("S      1G      0D      2P      2", 72, false) + "T      1\n";
        IgesRead r(s + d + p + t);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.elems.size(), 1u);
        EXPECT_NEAR_V(Start(r.elems[0]), CVector(1.2345678, 150, 150), 1e-12);
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
    // A file without a T line imports and says so three times.
    {
        IgesRead r(BuildIges({Entity{116, "1.,2.,3.,0"}}, false));
        ASSERT_EQ(r.elems.size(), 1u);
        EXPECT_EQ(r.err, "corrupt file\n\tinput file has corrupt Terminate Section\n\ttry to proceed anyway\n");
        EXPECT_EQ(r.report.m_Remarks.size(), 3u);
    }
    // A P line naming no entry adds nothing; blank and subordinate entities; matrices.
    {
        std::string text = BuildIges({Entity{116, "1.,2.,3.,0", 0, 1},               // blank: skipped
                                  Entity{110, "0.,0.,0.,1.,0.,0.", 0, 0, 1},    // subordinate
                                  Entity{102, "1,3"},                           // its parent
                                  Entity{116, "5.,0.,0.,0", 99},                // missing 124: untransformed
                                  Entity{124, "0.,-1.,0.,10.,1.,0.,0.,0.,0.,0.,1.,0."},
                                  Entity{116, "1.,0.,0.,0", 9},                 // turned, moved by 10
                                  Entity{999, "1."}});
        // An extra P line that names entry 77.
        text.insert(text.find(Col("", 0) + "S      1G"), Col("1.,2.;", 64, false) + Num(77) + "P" + Num(99, 7) + "\n");
        IgesRead r(text);
        ASSERT_EQ(r.elems.size(), 3u);
        EXPECT_NEAR_V(End(r.elems[0]), CVector(1, 0, 0), 0);
        EXPECT_NEAR_V(Start(r.elems[1]), CVector(5, 0, 0), 0);
        EXPECT_NEAR_V(Start(r.elems[2]), CVector(10, 1, 0), 1e-12);
        EXPECT_NE(r.err.find("unsupported entity: type 999\n"), std::string::npos);
        EXPECT_EQ(r.report.GetSkipped("type 999"), 1);
    }
}

TEST(Iges, Conversions)
{
    // Arcs: a full circle in two halves, 350 to 10 degrees through 0.
    {
        const double c = std::cos(10 * kPi / 180), s = std::sin(10 * kPi / 180);
        char arc[200];
        std::snprintf(arc, sizeof arc, "0.,0.,0.,%.15g,%.15g,%.15g,%.15g", 2 * c, -2 * s, 2 * c, 2 * s);
        IgesRead r(BuildIges({Entity{100, "1.,5.,5.,7.,5.,7.,5."}, Entity{100, arc}}));
        ASSERT_EQ(r.elems.size(), 3u);
        EXPECT_NEAR_V(Start(r.elems[0]), CVector(7, 5, 1), 1e-12);
        EXPECT_NEAR_V(Middle(static_cast<CArc_type*>(r.elems[0])), CVector(5, 7, 1), 1e-12);
        EXPECT_NEAR_V(Middle(static_cast<CArc_type*>(r.elems[2])), CVector(2, 0, 0), 1e-12);
        EXPECT_NEAR(static_cast<CArc_type*>(r.elems[2])->GetSweepAngle(), 20 * kPi / 180, 1e-9);
    }
    // Line of form 2; B-spline of degree 1 and two control points: trimmed segment, or spline.
    {
        const std::string bs = "1,1,0,0,0,0,0.,0.,2.,2.,1.,1.,0.,0.,0.,4.,0.,0.,0.5,1.5";
        const std::string whole = "1,1,0,0,0,0,0.,0.,2.,2.,1.,1.,0.,0.,0.,4.,0.,0.,0.,9.";
        IgesRead r(BuildIges({Entity{110, "0.,0.,0.,3.,0.,0.", 0, 0, 0, 2}, Entity{126, bs}, Entity{126, bs, 0, 0, 0, 1},
                          Entity{126, whole}}));
        ASSERT_EQ(r.elems.size(), 4u);
        EXPECT_NEAR_V(End(r.elems[0]), CVector(3, 0, 0), 0);
        ASSERT_EQ(r.elems[1]->GetType(), 2);
        EXPECT_NEAR_V(Start(r.elems[1]), CVector(1, 0, 0), 1e-12);
        EXPECT_NEAR_V(End(r.elems[1]), CVector(3, 0, 0), 1e-12);
        EXPECT_EQ(r.elems[2]->GetType(), 8);
        // V1 beyond the last knot: the whole knot range.
        EXPECT_NEAR_V(Start(r.elems[3]), CVector(0, 0, 0), 1e-12);
        EXPECT_NEAR_V(End(r.elems[3]), CVector(4, 0, 0), 1e-12);
        // Equal second and third knots: no division by zero, reported.
        IgesRead z(BuildIges({Entity{126, "1,1,0,0,0,0,0.,1.,1.,2.,1.,1.,0.,0.,0.,4.,0.,0.,0.,2."}}));
        EXPECT_TRUE(z.elems.empty());
        EXPECT_EQ(z.report.m_Damaged, 1);
    }
    // Ellipse x^2/4 + y^2 = 1 from (2, 0) to (0, 1): a quarter.
    {
        IgesRead r(BuildIges({Entity{104, "0.25,0.,1.,0.,0.,-1.,0.,2.,0.,0.,1."}}));
        ASSERT_EQ(r.elems.size(), 1u);
        auto* s = dynamic_cast<CSpline_type*>(r.elems[0]);
        ASSERT_TRUE(s);
        const CPolyline_type* pl = s->GetPolyline();
        ASSERT_TRUE(pl && pl->GetCount() > 4);
        for (UINT i = 0; i < pl->GetCount(); ++i) {
            const CVector q = pl->GetPoint(i);
            EXPECT_NEAR(q.x * q.x / 4 + q.y * q.y, 1.0, 1e-6);
            EXPECT_GE(q.x, -1e-9);
            EXPECT_GE(q.y, -1e-9);
        }
        EXPECT_NEAR_V(pl->GetPoint(0), CVector(2, 0, 0), 1e-9);
        EXPECT_NEAR_V(pl->GetPoint(pl->GetCount() - 1), CVector(0, 1, 0), 1e-9);
        // A parabola is never drawn as an ellipse: skipped and reported.
        IgesRead h(BuildIges({Entity{104, "0.,0.,1.,-1.,0.,0.,0.,0.,0.,1.,1."}}));
        EXPECT_TRUE(h.elems.empty());
        EXPECT_EQ(h.report.m_Skipped.size(), 1u);
    }
    // Trimmed surface with three holes; subfigure instance; composite in a subfigure.
    {
        std::vector<Entity> e = {
            Entity{110, "0.,0.,0.,1.,0.,0.", 0, 0, 1},    // 1
            Entity{110, "0.,1.,0.,1.,1.,0.", 0, 0, 1},    // 3
            Entity{110, "0.,2.,0.,1.,2.,0.", 0, 0, 1},    // 5
            Entity{110, "0.,3.,0.,1.,3.,0.", 0, 0, 1},    // 7
            Entity{144, "0,1,3,1,3,5,7"},                 // 9
        };
        IgesRead r(BuildIges(e));
        EXPECT_EQ(r.elems.size(), 4u);
    }
    {
        std::vector<Entity> e = {
            Entity{124, "1.,0.,0.,0.,0.,1.,0.,5.,0.,0.,1.,0."},           // 1: move by (0, 5)
            Entity{124, "1.,0.,0.,7.,0.,1.,0.,0.,0.,0.,1.,0."},           // 3: move by (7, 0)
            Entity{110, "0.,0.,0.,1.,0.,0.", 0, 0, 1},                    // 5
            Entity{102, "1,5", 1, 0, 1},                                  // 7: composite, own matrix
            Entity{308, "0,1HA,1,7", 0, 0, 1},                            // 9: definition
            Entity{408, "9,100.,0.,0.,1.", 3},                            // 11: instance, X = 100 not applied
        };
        IgesRead r(BuildIges(e));
        ASSERT_EQ(r.elems.size(), 1u);
        // The composite's matrix first, then the instance's: (0,0) -> (0,5) -> (7,5).
        EXPECT_NEAR_V(Start(r.elems[0]), CVector(7, 5, 0), 1e-12);
        EXPECT_NEAR_V(End(r.elems[0]), CVector(8, 5, 0), 1e-12);
    }
    // A composite that points to itself, directly and through a subfigure.
    {
        std::vector<Entity> e = {
            Entity{110, "0.,0.,0.,1.,0.,0.", 0, 0, 1},  // 1
            Entity{102, "3,1,3,7"},                     // 3: itself
            Entity{308, "0,1HB,1,3", 0, 0, 1},          // 5
            Entity{408, "5,0.,0.,0.,1.", 0, 0, 1},      // 7
        };
        IgesRead r(BuildIges(e));
        EXPECT_EQ(r.elems.size(), 1u);  // the line; the composite is not entered again
        EXPECT_GE(r.report.m_Remarks.size(), 1u);
    }
    // Counts beyond what an entry holds: nothing, reported.
    {
        IgesRead r(BuildIges({Entity{102, "5,1"}, Entity{106, "2,1000,0.,0.,0."}, Entity{126, "20,3,0,0,0,0,0."}}));
        EXPECT_TRUE(r.elems.empty());
        EXPECT_EQ(r.report.m_Damaged, 3);
    }
}

// Skipped entity types are named in words in the report.
TEST(Iges, SkippedKindsInWords)
{
    IgesRead r(BuildIges({Entity{110, "0.,0.,0.,1.,0.,0."}, Entity{402, "7,0"}, Entity{999, "1."}}));
    EXPECT_EQ(r.elems.size(), 1u);
    EXPECT_EQ(r.report.GetSkipped("groupe (402)"), 1);
    const std::string text = r.report.GetText().GetString();
    EXPECT_NE(text.find("groupe (402) (1)"), std::string::npos) << text;
    EXPECT_NE(text.find("type 999 (1)"), std::string::npos) << text;
}

// A solid's face boundaries name each edge curve once per face: after the overlap check that
// the import runs, an elliptic prism (written by OpenCASCADE's Draw) keeps its two ellipses
// once each, as it keeps its lines once.
TEST(Iges, SolidBoundaryDuplicatesMergedSplinesToo)
{
    if (std::system("command -v occt-draw >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "occt-draw missing";
    const std::string dir = ScratchDir() + "/occ";
    const std::string lib = dir + "/lib";
    std::filesystem::create_directories(lib);
    for (const auto& f : std::filesystem::directory_iterator("/usr/lib/x86_64-linux-gnu")) {
        const std::string name = f.path().filename().string();
        if (name.rfind("libTK", 0) == 0 && name.size() > 5 && name.compare(name.size() - 5, 5, ".so.7") == 0)
            std::filesystem::create_symlink(f.path(), lib + "/" + name.substr(0, name.size() - 2));
    }
    const std::string out = dir + "/prism.igs", tcl = dir + "/p.tcl";
    std::ofstream(tcl) << "pload MODELING DATAEXCHANGE\nellipse el 0 0 0 0 0 1 10 5\nmkedge ed el\nwire w ed\n"
                          "mkplane f w\nprism p f 0 0 8\nbrepiges p " << out << "\nexit\n";
    ASSERT_EQ(std::system(("LD_LIBRARY_PATH='" + lib + "' occt-draw -b -f '" + tcl + "' >/dev/null 2>&1").c_str()), 0);
    CGrElemTree elems;
    CImportReport report;
    ASSERT_TRUE(ReadIgesFile(out.c_str(), &elems, &report));
    int splinesBefore = 0;
    for (CGraphicElem* e : Elems(elems))
        splinesBefore += e->GetType() == 8;
    EXPECT_GE(splinesBefore, 4);
    Chain_Check_Overlap_3D(elems);
    std::vector<CSpline_type*> splines;
    int lines = 0;
    for (CGraphicElem* e : Elems(elems)) {
        if (auto* s = dynamic_cast<CSpline_type*>(e))
            splines.push_back(s);
        lines += e->GetType() == 2;
    }
    EXPECT_LE(lines, 1);  // the seam line of the side face, once
    ASSERT_EQ(splines.size(), 2u);
    // One ellipse at z = 0 and one at z = 8, each the whole ellipse 10 x 5.
    std::vector<double> heights;
    for (CSpline_type* s : splines) {
        EXPECT_NEAR(s->GetLength(), 48.44224110273838, 1e-4);
        CVector p(0, 0, 0);
        for (int k = 0; k <= 20; ++k) {
            s->GetPointAt(k / 20.0, &p);
            EXPECT_NEAR(p.x * p.x / 100 + p.y * p.y / 25, 1, 1e-6);
        }
        heights.push_back(p.z);
    }
    std::sort(heights.begin(), heights.end());
    EXPECT_NEAR(heights[0], 0, 1e-9);
    EXPECT_NEAR(heights[1], 8, 1e-9);
    elems.DeleteAll();
}
