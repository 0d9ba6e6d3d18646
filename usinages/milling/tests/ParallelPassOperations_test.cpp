// Sweeping, facing and rest roughing computed by real operations: a pocket on a picked contour
// (a built profile made from the chain the profile builder hands over) and a rectangular
// shape, each with its machining definitions in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "operations/Poches.h"
#include "operations/ProfilsUser.h"
#include "shapes/ProfilsPSheet.h"
#include "ui/UiTest.h"
#include "MillingFixture.h"

using namespace milling_fixture;
using namespace path_test;

namespace {

CDefUsi* Definition(int strategy, double diameter)
{
    return NewDefinition(strategy, diameter);
}

// The distance of p from the rectangle's outline (x0, y0)-(x1, y1), p inside it.
double InsideDistance(const CVector& p, double x0, double y0, double x1, double y1)
{
    return std::min({p.x - x0, x1 - p.x, p.y - y0, y1 - p.y});
}

// Sampled points of the path's moves at height z, with the feed in force.
struct Sample {
    CVector p;
    double feed;
};

std::vector<Sample> CuttingPoints(const CGraphicElemList& path, double z)
{
    std::vector<Sample> v;
    double feed = 0.0;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == TECH_FEED)
            feed = static_cast<CTech_infos_type*>(e)->GetValue();
        if (!e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        for (int k = 0; k <= 20; ++k) {
            CVector q(0, 0, 0);
            g->GetPointAt(k / 20.0, &q);
            if (std::fabs(q.z - z) < 1e-9)
                v.push_back({q, feed});
        }
    }
    return v;
}

// The Y of the straight moves along X at height z longer than 1, distinct, from the top down.
std::vector<double> PassLines(const CGraphicElemList& path, double z)
{
    std::vector<double> ys;
    for (CGeometrie* g : GeomElems(path)) {
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (g->GetType() != 2 || std::fabs(a.z - z) > 1e-9 || std::fabs(b.z - z) > 1e-9 || std::fabs(a.y - b.y) > 1e-9
            || std::fabs(a.x - b.x) < 1.0)
            continue;
        if (std::none_of(ys.begin(), ys.end(), [&](double y) { return std::fabs(y - a.y) < 1e-6; }))
            ys.push_back(a.y);
    }
    std::sort(ys.rbegin(), ys.rend());
    return ys;
}

// Rest roughing of the 100 x 50 rectangle (x0, y0) up with a 6 mm tool after a 20 mm one:
// the moves keep 3 from the walls and stay in the corners the rougher could not reach; each
// of the four corners is cleared.
void ExpectCornersCleared(const CGraphicElemList& path, double x0, double y0)
{
    int corners[4] = {0, 0, 0, 0};
    for (const Sample& s : CuttingPoints(path, -5.0)) {
        const CVector p = s.p;
        ASSERT_GE(InsideDistance(p, x0, y0, x0 + 100, y0 + 50), 3.0 - 0.0005) << Point(p);
        if (s.feed == FEEDS[FEED_RAPID])
            continue;
        const double t = 10.0 + 1e-6;
        const bool left = p.x < x0 + t, right = p.x > x0 + 100 - t, low = p.y < y0 + t, high = p.y > y0 + 50 - t;
        ASSERT_TRUE((left || right) && (low || high)) << Point(p);
        ++corners[(right ? 1 : 0) + (high ? 2 : 0)];
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_GT(corners[k], 0) << k;
}

}  // namespace

TEST(ParallelPassesFromOperations, APickedContourSweptThenRestRoughed)
{
    // The rectangle 0..100 x 0..50 picked and made a built profile of depth 5, with two
    // definitions: "Balayage" with a 20 mm tool, then "Reprise d'Ebauche" with a 6 mm one.
    IntersectionsScope intersections;
    Document doc;
    doc.ownsOperations = true;
    Tool_DocumentList().DeleteTools();
    doc.Add(new CGeom_pool);
    auto* chain = new CGrElemTree;
    AddPolygon(*chain, {CVector(0, 0, 0), CVector(0, 50, 0), CVector(100, 50, 0), CVector(100, 0, 0)}, true);
    UiTestReset();
    UiTestPushDialogStep([](CDialog& d) {
        auto& sheet = static_cast<CProfils_PSheet&>(d);
        sheet.GetDefinitions().AddTail(Definition(3, 20.0));
        sheet.GetDefinitions().AddTail(Definition(8, 6.0));
        sheet.GetGeomPage()->d.SetValue(5.0);
        sheet.EndDialog(IDOK);
    });
    ASSERT_EQ(Profile_Create_From_Chain(chain, 0, 0, 0, 5, 0, 0, 0), IDOK);
    ASSERT_EQ(doc.usinages.GetCount(), 4);
    COneUsinage* sweep = doc.usinages.GetAt(doc.usinages.FindIndex(2));
    COneUsinage* rest = doc.usinages.GetAt(doc.usinages.FindIndex(3));
    EXPECT_EQ(sweep->strategy, 3);
    EXPECT_EQ(rest->strategy, 8);

    // The sweep: four lines 10 apart across the tool-centre boundary (10, 10)-(90, 40), then
    // the pass round that boundary (its sides at Y 40 and 10), every move 10 from the walls, up
    // to the approach height at the end.
    const std::vector<double> lines = PassLines(*sweep->path, -5.0);
    ASSERT_EQ(lines.size(), 6u) << Describe(*sweep->path);
    EXPECT_NEAR(lines[1], 39.99995, 1e-6);
    EXPECT_NEAR(lines[4], 10.00005, 1e-6);
    EXPECT_NEAR(lines.front(), 40.0, 1e-6);
    EXPECT_NEAR(lines.back(), 10.0, 1e-6);
    for (const Sample& s : CuttingPoints(*sweep->path, -5.0))
        ASSERT_GE(InsideDistance(s.p, 0, 0, 100, 50), 10.0 - 0.0005) << Point(s.p);
    // The last move rises where the boundary pass ends, beside the last line's end (90, 10).
    auto* rise = dynamic_cast<CGeometrie*>(sweep->path->GetTail());
    ASSERT_TRUE(rise);
    EXPECT_LT(Elem_StartPoint(*rise).Dist(CVector(90, 10, -5)), 1e-4);
    EXPECT_LT(Elem_EndPoint(*rise).Dist(CVector(90, 10, 2)), 1e-4);

    // Rest roughing after it: the corners.
    ExpectCornersCleared(*rest->path, 0, 0);
    CToolListPage tools(CToolListPage::IDD_DOCUMENT);
    EXPECT_DOUBLE_EQ(tools.GetTool(rest->GetToolIndex())->GetDiameter(), 6.0);
    Tool_DocumentList().DeleteTools();
}

TEST(ParallelPassesFromOperations, ARectangularShapeFacedSweptAndRestRoughed)
{
    // The rectangular shape 100 x 50 about (50, 25), depth 5, with a facing, a sweep at 90
    // degrees and a rest roughing after them: the rest roughing takes the sweep's 20 mm tool
    // as the previous roughing (a facing is none).
    IntersectionsScope intersections;
    Document doc;
    doc.ownsOperations = true;
    Tool_DocumentList().DeleteTools();
    doc.Add(new CGeom_pool);
    auto* rec = new CPoches_dialog(nullptr, nullptr);
    rec->m_SizeX.SetValue(100);
    rec->m_SizeY.SetValue(50);
    rec->m_Radius.SetValue(0);
    rec->SetReferences(0, 50, 25, 0, 5);
    auto* item = new CPoches(rec, 3);
    doc.Add(item);
    CDefUsi* defs[3] = {Definition(4, 20.0), Definition(3, 20.0), Definition(8, 6.0)};
    static_cast<CCycles_fraisage*>(defs[1]->cycle)->contour_number = 90;
    std::vector<COneUsinage*> m;
    for (int i = 0; i < 3; ++i) {
        defs[i]->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(defs[i]->GetTool());
        rec->m_DefUsiList.AddTail(defs[i]);
        m.push_back(item->NewMachining(defs[i], i + 1));
        doc.AddUsinage(m.back());
    }
    // Facing: passes along X over the whole top (at the reference Z), the tool's edge beyond
    // the box at both ends.
    const std::vector<double> faced = PassLines(*m[0]->path, 0.0);
    ASSERT_GE(faced.size(), 2u) << Describe(*m[0]->path);
    EXPECT_GE(faced.front() + 10.0, 50.0);
    EXPECT_LE(faced.back() - 10.0, 0.0);
    // The sweep at 90 degrees: its passes run along Y, 10 from the walls.
    int alongY = 0;
    for (CGeometrie* g : GeomElems(*m[1]->path)) {
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        alongY += g->GetType() == 2 && std::fabs(a.z + 5) < 1e-9 && std::fabs(b.z + 5) < 1e-9
               && std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) > 20.0;
    }
    // X 10..90, 10 apart, and the boundary pass's two sides at X 10 and 90.
    EXPECT_EQ(alongY, 11) << Describe(*m[1]->path);
    for (const Sample& s : CuttingPoints(*m[1]->path, -5.0))
        ASSERT_GE(InsideDistance(s.p, 0, 0, 100, 50), 10.0 - 0.0005) << Point(s.p);
    // Rest roughing.
    ExpectCornersCleared(*m[2]->path, 0, 0);
    Tool_DocumentList().DeleteTools();
}
