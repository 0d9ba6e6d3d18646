#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <random>
#include <vector>

#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "milling/tests/ClipperRef.h"
#include "operations/LevelContours.h"
#include "operations/tests/OperationTestKind.h"

namespace {

void AddPolygon(CGrElemTree& t, const std::vector<CVector>& p, double z, bool close = true)
{
    const size_t n = p.size();
    for (size_t i = 0; i + (close ? 0 : 1) < n; ++i)
        t.AddTail(new CSegment_type(CVector(p[i].x, p[i].y, z), CVector(p[(i + 1) % n].x, p[(i + 1) % n].y, z)));
}

const std::vector<CVector> kSquare = {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 10, 0), CVector(0, 10, 0)};

// Enclosed area of a closed profile, its arcs by their chords at fine steps.
double Area(CProfile& p)
{
    return std::fabs(clipper_ref::Area(ClipperLib::Paths{clipper_ref::ChainPath(p, 1e-4)}));
}

// The profiles appended, owned by the holder.
struct Profiles {
    CProfileList list;
    ~Profiles()
    {
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            CProfile* p = list.GetNext(pos);
            p->DeleteAll();
            delete p;
        }
    }
    CProfile& At(int i) { return *list.GetAt(list.FindIndex(i)); }
};

// An item with walls: bottom at Z -5 and top at Z 0 on the same square.
struct Walls {
    CTestOperation op{1, 5};
    Walls()
    {
        AddPolygon(*op.geometry, kSquare, -5);
        AddPolygon(*op.secondContour, kSquare, 0);
    }
};

} // namespace

TEST(LevelContours, AtTheBottomTheContourIsOffsetWithoutInterpolation)
{
    for (signed char side : {1, -1}) {
        SCOPED_TRACE(int(side));
        Walls w;
        Profiles out;
        w.op.Chain_Offset_Contour(&out.list, 0, -1, -1, side, 1, nullptr, -5.0, 2.0, 0.0, 2.0);
        ASSERT_EQ(out.list.GetCount(), 1);
        CProfile& p = out.At(0);
        for (POSITION pos = p.GetHeadPosition(); pos;)
            EXPECT_NEAR(Elem_StartPoint(*static_cast<CGeometrie*>(p.GetNext(pos))).z, -5.0, 1e-12);
        // Offset by 1: the square grown or shrunk (rounded outer corners of radius 1).
        const double expected = side > 0 ? 144.0 - (4.0 - GEOM_PI) : 64.0;
        EXPECT_NEAR(Area(p), expected, 0.01);
    }
}

TEST(LevelContours, WallsGiveThePiecesOfTheirKind)
{
    // Coinciding point-defined splines: the bottom spline lifted.
    {
        CTestOperation op(1, 5);
        const CVector pts[4] = {CVector(0, 0, -5), CVector(3, 2, -5), CVector(6, 1, -5), CVector(9, 4, -5)};
        CVector top[4];
        for (int i = 0; i < 4; ++i)
            top[i] = CVector(pts[i].x, pts[i].y, 0);
        auto* bottom = new CSpline_type(new CPolyline_type(4, pts));
        op.geometry->AddTail(bottom);
        op.secondContour->AddTail(new CSpline_type(new CPolyline_type(4, top)));
        Profiles out;
        op.Chain_Offset_Contour(&out.list, 0, -1, -1, 1, 1, nullptr, -2.0, 0.0, 0.0, 2.0);
        ASSERT_EQ(out.list.GetCount(), 1);
        CProfile& p = out.At(0);
        ASSERT_GT(p.GetCount(), 0);
        for (POSITION pos = p.GetHeadPosition(); pos;) {
            CGeometrie* g = static_cast<CGeometrie*>(p.GetNext(pos));
            for (double t : {0.0, 0.5, 1.0}) {
                CVector q, onBottom;
                g->GetPointAt(t, &q);
                EXPECT_NEAR(q.z, -2.0, 1e-9);
                CVector flat(q.x, q.y, -5);
                bottom->NearestPoint(&flat, &onBottom);
                EXPECT_LT(onBottom.DistXY(q), 0.01);
            }
        }
    }
    // A cone: the point under the centre of the top arc gives an arc of the interpolated radius.
    {
        CTestOperation op(1, 5);
        op.geometry->AddTail(new CPoint_type(0, 0, -10));
        op.secondContour->AddTail(new CArc_type(CVector(10, 0, 0), CVector(0, 10, 0), CVector(-10, 0, 0)));
        Profiles out;
        op.Chain_Offset_Contour(&out.list, 0, -1, -1, 1, 1, nullptr, -2.5, 0.0, 0.0, 2.0);
        ASSERT_EQ(out.list.GetCount(), 1);
        CProfile& p = out.At(0);
        ASSERT_EQ(p.GetCount(), 1);
        ASSERT_EQ(p.GetHead()->GetType(), 3);
        auto* arc = static_cast<CArc_type*>(p.GetHead());
        EXPECT_NEAR(std::fabs(arc->GetRadius()), 7.5, 1e-9);
        double cx = 1, cy = 1, cz = 0;
        arc->GetCenter(cx, cy, cz);
        EXPECT_NEAR(std::hypot(cx, cy), 0.0, 1e-9);
        EXPECT_NEAR(cz, -2.5, 1e-9);
    }
    // Segments leaning out: the interpolated segment between them, unoffset in mode 1 with
    // diameter 0; an open wall (127) takes its overlap into the offset.
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open wall" : "plain");
        CTestOperation op(1, 5);
        AddPolygon(*op.geometry, kSquare, -5);
        const std::vector<CVector> wide = {CVector(-1, -1, 0), CVector(11, -1, 0), CVector(11, 11, 0), CVector(-1, 11, 0)};
        AddPolygon(*op.secondContour, wide, 0);
        for (int i = 0; i < 4; ++i) {
            op.draftTypes->Add(open && i == 0 ? 127 : 0);
            op.draftOverlaps->Add(open && i == 0 ? "-3" : "");
        }
        Profiles out;
        op.Chain_Offset_Contour(&out.list, 0, -1, -1, 1, 1, nullptr, -2.5, 0.0, 0.0, 2.0);
        ASSERT_EQ(out.list.GetCount(), 1);
        CProfile& p = out.At(0);
        // Half way up: the square from -0.5 to 10.5; the open side moves out by step - D = 1.
        EXPECT_NEAR(Area(p), open ? 11.0 * 12.0 : 11.0 * 11.0, 0.2);
    }
}

TEST(LevelContours, ASweptSectionCrossedTwiceGivesTwoSetsOfProfiles)
{
    CTestOperation op(1, 5);
    AddPolygon(*op.geometry, kSquare, 0);
    op.sweptSection = new CGrElemTree;
    AddPolygon(*op.sweptSection, {CVector(0, 0, 0), CVector(3, -5, 0), CVector(6, 0, 0)}, 0, false);
    // The working section: the swept one as the section profiles hold it.
    CProfile section;
    section.SetCopyOf(*op.sweptSection, false);
    op.currentSection = &section;
    Profiles out;
    op.Chain_Offset_Contour(&out.list, 0, -1, -1, 1, 1, nullptr, -3.0, 0.0, 0.0, 2.0);
    ASSERT_EQ(out.list.GetCount(), 2);
    // The level meets the section at x 1.8 and 4.2: the square offset by each.
    std::vector<double> areas = {Area(out.At(0)), Area(out.At(1))};
    std::sort(areas.begin(), areas.end());
    EXPECT_GT(areas[1] - areas[0], 10.0);
    section.DeleteAll();
    op.currentSection = nullptr;
}

TEST(LevelContours, AFirstAndLastIndexGiveOnlyThatStretch)
{
    Walls w;
    Profiles out;
    w.op.Chain_Offset_Contour(&out.list, 0, 3, 0, 1, 1, nullptr, -2.0, 0.0, 0.0, 2.0);
    ASSERT_EQ(out.list.GetCount(), 1);
    CProfile& p = out.At(0);
    ASSERT_EQ(p.GetCount(), 2);
    // The last side, then the first, wrapping over the end.
    EXPECT_LT(Elem_StartPoint(*static_cast<CGeometrie*>(p.GetHead())).DistXY(CVector(0, 10, 0)), 1e-9);
    EXPECT_LT(Elem_EndPoint(*static_cast<CGeometrie*>(p.GetTail())).DistXY(CVector(10, 0, 0)), 1e-9);
    EXPECT_TRUE(p.IsOpen());
}

TEST(LevelContours, TheRuledCurveInterpolatesPointByPoint)
{
    CSegment_type bottom(CVector(0, 0, 0), CVector(10, 0, 0));
    CSegment_type top(CVector(0, 10, 10), CVector(10, 20, 10));
    std::unique_ptr<CGeometrie> c(Ruled_Level_Curve(bottom, top, 5));
    ASSERT_NE(c, nullptr);
    EXPECT_LT(Elem_StartPoint(*c).Dist(CVector(0, 5, 5)), 1e-9);
    EXPECT_LT(Elem_EndPoint(*c).Dist(CVector(10, 10, 5)), 1e-9);
    // Both ends on one point in plan: nothing.
    CSegment_type flat(CVector(0, 0, 0), CVector(0, 0, 0.00001));
    CSegment_type up(CVector(0, 0, 10), CVector(0, 0, 10));
    EXPECT_EQ(Ruled_Level_Curve(flat, up, 5), nullptr);
}

// Drafted pockets on random convex polygons: the level contour offset by the tool radius
// encloses the area that the reference library gives for the same offsets of the bottom
// polygon (the draft at the level as a mitred offset, then the tool as a round one).
TEST(LevelContours, DraftedPocketLevelsAgreeWithTheReferenceLibrary)
{
    std::mt19937 random(20260317);
    std::uniform_real_distribution<double> radius(20, 60), draft(1, 10), level(0.1, 0.9);
    double worst = 0.0;
    for (int shape = 0; shape < 40; ++shape) {
        const int n = 3 + shape % 6;
        std::vector<CVector> poly;
        for (int i = 0; i < n; ++i) {
            const double a = GEOM_2PI * (i + 0.3 * std::uniform_real_distribution<double>(0, 1)(random)) / n;
            const double r = radius(random);
            poly.push_back(CVector(1000 + r * std::cos(a), -2000 + r * std::sin(a), 0));
        }
        const double angle = DegToRad(draft(random));
        CTestOperation op(1, 5);
        AddPolygon(*op.geometry, poly, -10);
        for (int i = 0; i < n; ++i) {
            op.draftAngles->Add(angle);
            op.draftTypes->Add(0);
            op.draftOverlaps->Add("");
        }
        op.SetReferences(0, 0, 0, 0, 10);
        op.PrepareLists();
        const double z = -10 + 10 * level(random);
        Profiles out;
        for (signed char side : {1, -1}) {
            const double tool = 2.0;
            op.Chain_Offset_Contour(&out.list, 0, -1, -1, side, 1, nullptr, z, 2 * tool, 0.0, 2 * tool);
        }
        ASSERT_EQ(out.list.GetCount(), 2) << shape;
        ClipperLib::Path bottom;
        for (const CVector& p : poly)
            bottom.push_back(clipper_ref::ToInt(p));
        // The draft leans the walls: at the level the contour lies (z + 10) tan(angle) from the
        // bottom, on the side the drafted top contour took.
        const double draftOffset = (z + 10) * std::tan(angle);
        CProfile top;
        top.SetCopyOf(*op.secondContour, false);
        const double bottomArea = std::fabs(ClipperLib::Area(bottom)) / (clipper_ref::SCALE * clipper_ref::SCALE);
        const double sign = Area(top) > bottomArea ? 1.0 : -1.0;
        top.DeleteAll();
        const ClipperLib::Paths atLevel = clipper_ref::Offset(bottom, sign * draftOffset, 1e-4, ClipperLib::jtMiter, 1e6);
        // One side grows the level contour by the tool radius, the other shrinks it.
        std::vector<double> reference = {std::fabs(clipper_ref::Area(clipper_ref::Offset(atLevel, 2.0, 1e-4))),
                                         std::fabs(clipper_ref::Area(clipper_ref::Offset(atLevel, -2.0, 1e-4)))};
        std::vector<double> mine = {Area(out.At(0)), Area(out.At(1))};
        std::sort(reference.begin(), reference.end());
        std::sort(mine.begin(), mine.end());
        for (int k = 0; k < 2; ++k) {
            const double diff = std::fabs(mine[k] - reference[k]);
            worst = std::fmax(worst, diff);
            EXPECT_LT(diff, 0.01) << "shape " << shape;
        }
    }
    std::printf("largest enclosed-area difference of the level offsets: %.3g mm2\n", worst);
}
