// The strategies in space, on the surface and with the tool's shape computed by real
// operations: picked chains made built profiles, each with its machining definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "geometry/Goto_type.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "operations/ProfilsUser.h"
#include "shapes/ProfilsPSheet.h"
#include "ui/UiTest.h"
#include "SpatialTestUtil.h"

using namespace milling_fixture;
using namespace path_test;
using namespace spatial_test;

namespace {

// A definition with a 10 mm flat end mill turning with sens 1, plunge and retract automatic
// on the chain, cutting sens 1, one pass by number; then the case's own settings.
CDefUsi* SpatialDefinition(int strategy, const std::function<void(CCycles_fraisage&, CTool&)>& set)
{
    CDefUsi* def = NewDefinition(strategy, 10.0);
    auto& cycle = static_cast<CCycles_fraisage&>(*def->cycle);
    cycle.plunge_x = 0;
    cycle.retract_position = 1;
    cycle.retract_x = 0;
    cycle.sens = 1;
    cycle.prof_pass_type = 2;
    cycle.z_pass_number = 1;
    def->tool->cut_conditions.sens = 1;
    set(cycle, *def->tool);
    return def;
}

// The built profile of the chain with the definitions, depth d, machining type machType; its
// machinings in order.
std::vector<COneUsinage*> BuiltProfile(Document& doc, CGrElemTree* chain, int machType, double d,
                                       const std::vector<CDefUsi*>& defs)
{
    UiTestReset();
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto& sheet = static_cast<CProfils_PSheet&>(dlg);
        for (CDefUsi* def : defs)
            sheet.GetDefinitions().AddTail(def);
        sheet.GetGeomPage()->d.SetValue(d);
        sheet.EndDialog(IDOK);
    });
    std::vector<COneUsinage*> machinings;
    if (Profile_Create_From_Chain(chain, 0, machType, 0, d, 0, 0, 0) != IDOK)
        return machinings;
    for (int i = 2; i < doc.usinages.GetCount(); ++i)
        machinings.push_back(doc.usinages.GetAt(doc.usinages.FindIndex(i)));
    return machinings;
}

struct Operations : ::testing::Test {
    IntersectionsScope intersections;
    Document doc;
    Operations()
    {
        doc.ownsOperations = true;
        Tool_DocumentList().DeleteTools();
        doc.Add(new CGeom_pool);
    }
    ~Operations() override { Tool_DocumentList().DeleteTools(); }
};

}  // namespace

TEST_F(Operations, APickedChainInSpaceFollowedAndContoured)
{
    const std::vector<CVector> poly{CVector(0, 0, 0), CVector(40, 0, -4), CVector(40, 30, -8)};
    auto* chain = new CGrElemTree;
    AddPolygon(*chain, poly, false);
    auto none = [](CCycles_fraisage&, CTool&) {};
    const std::vector<COneUsinage*> m =
        BuiltProfile(doc, chain, 2, 0.0, {SpatialDefinition(13, none), SpatialDefinition(14, none)});
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0]->strategy, 13);
    EXPECT_EQ(m[1]->strategy, 14);
    // Following: on the chain, at its height.
    const std::vector<CVector> on = AlongPoints(AcrossElems(*m[0]->path), 10);
    ASSERT_FALSE(on.empty()) << Describe(*m[0]->path);
    for (const CVector& p : on) {
        const auto [d, z] = PolygonPlanDistance(poly, false, p);
        EXPECT_LT(d, 1e-6) << Point(p);
        EXPECT_NEAR(p.z, z, 1e-6) << Point(p);
    }
    // Contouring: the tool radius beside it in plan, at its height.
    const std::vector<CVector> beside = AlongPoints(AcrossElems(*m[1]->path), 10);
    ASSERT_FALSE(beside.empty()) << Describe(*m[1]->path);
    for (const CVector& p : beside) {
        const auto [d, z] = PolygonPlanDistance(poly, false, p);
        EXPECT_NEAR(d, 5.0, 5e-4) << Point(p);
        EXPECT_NEAR(p.z, z, 1e-3) << Point(p);
    }
    EXPECT_EQ(PathGaps(*m[0]->path), 0);
    EXPECT_EQ(PathGaps(*m[1]->path), 0);
}

TEST_F(Operations, APickedContourChamferedInThreePasses)
{
    const std::vector<CVector> rect{CVector(0, 0, 0), CVector(0, 30, 0), CVector(40, 30, 0), CVector(40, 0, 0)};
    auto* chain = new CGrElemTree;
    AddPolygon(*chain, rect, true);
    auto vCutter = [](CCycles_fraisage& cy, CTool& t) {
        t.type = 4;
        t.diameter.SetValue(2.0);
        t.end_angle.SetValue(45.0);
        t.end_length.SetValue(0.0);
        t.cut_length.SetValue(10.0);
        cy.depth_offset = 2.0;
        cy.z_pass_number = 3;
        cy.plunge_position = 0;
        cy.retract_position = 3;
        cy.plunge_x = 20;
        cy.plunge_y = 15;
    };
    const std::vector<COneUsinage*> m = BuiltProfile(doc, chain, 0, 5.0, {SpatialDefinition(15, vCutter)});
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]->strategy, 15);
    // The passes at the depths 5 + k/3 with the tool axis 6 - k/3 inside the edge.
    std::vector<std::pair<double, double>> passes;
    for (CGeometrie* g : AcrossElems(*m[0]->path)) {
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (std::fabs(a.z - b.z) > 1e-9 || g->GetLength() < 10.0)
            continue;
        CVector mid(0, 0, 0);
        g->GetPointAt(0.5, &mid);
        const double d = std::round(PolygonPlanDistance(rect, true, mid).first * 1e4) / 1e4;
        if (passes.empty() || std::fabs(passes.back().first - a.z) > 1e-9)
            passes.emplace_back(a.z, d);
    }
    ASSERT_EQ(passes.size(), 3u) << Describe(*m[0]->path);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(passes[k].first, -(5.0 + (k + 1) / 3.0), 1e-9) << k;
        EXPECT_NEAR(passes[k].second, 6.0 - (k + 1) / 3.0, 1e-4) << k;
    }
    EXPECT_EQ(PathGaps(*m[0]->path), 0);
}

TEST_F(Operations, APickedContourSurfaceSweptAcrossAndAlong)
{
    const std::vector<CVector> rect{CVector(0, 0, 0), CVector(40, 0, 0), CVector(40, 30, 0), CVector(0, 30, 0)};
    auto* chain = new CGrElemTree;
    AddPolygon(*chain, rect, true);
    auto across = [](CCycles_fraisage& cy, CTool&) {
        cy.corner_type = 0;  // "U+"
        cy.z_pass_number = 3;
    };
    auto along = [](CCycles_fraisage& cy, CTool&) {
        cy.corner_type = 3;  // "V+"
        cy.z_pass_number = 5;
    };
    const std::vector<COneUsinage*> m =
        BuiltProfile(doc, chain, 0, 10.0, {SpatialDefinition(12, across), SpatialDefinition(12, along)});
    ASSERT_EQ(m.size(), 2u);
    // Across the wall: three passes round the contour from its foot to its top.
    std::vector<double> heights;
    double distance = -1.0;
    for (CGeometrie* g : AcrossElems(*m[0]->path)) {
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (std::fabs(a.z - b.z) > 1e-9 || a.z > 1.0 || g->GetLength() < 5.0)
            continue;
        for (const CVector& p : AlongPoints({g}, 10)) {
            const double d = PolygonPlanDistance(rect, true, p).first;
            if (distance < 0)
                distance = d;
            EXPECT_NEAR(d, distance, 1e-6) << Point(p);
        }
        if (heights.empty() || std::fabs(heights.back() - a.z) > 1e-9)
            heights.push_back(a.z);
    }
    ASSERT_EQ(heights.size(), 3u) << Describe(*m[0]->path);
    EXPECT_NEAR(heights[0], -10.0, 1e-6);
    EXPECT_NEAR(heights[1], -5.0, 1e-6);
    EXPECT_NEAR(heights[2], 0.0, 1e-6);
    EXPECT_EQ(PathGaps(*m[0]->path), 0);
    // Along the contour: the wall's section at five places, a quarter of the perimeter
    // apart (0, 35, 70, 105, 140 along it), the first and the last at the start.
    const std::vector<CVector> places = VerticalSpots(*m[1]->path);
    const CVector expected[] = {CVector(0, 0, 0), CVector(35, 0, 0), CVector(40, 30, 0), CVector(5, 30, 0),
                                CVector(0, 0, 0)};
    ASSERT_EQ(places.size(), 5u) << Describe(*m[1]->path);
    for (int i = 0; i < 5; ++i)
        EXPECT_LT(places[i].DistXY(expected[i]), 1e-3) << i << " " << Point(places[i]);
}
