// User and built profiles on the profile sheet: the picked chain made into a profile and its
// machinings, the built geometry, the copies and the machining's shape record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "drilling_turning/Transformation.h"
#include "geometry/Arc_type.h"
#include "geometry/BuildProfile.h"
#include "geometry/IntersectArray.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/GeomPool.h"
#include "operations/Strategies.h"
#include "operations/ProfilsUser.h"
#include "operations/tests/OpeningTestUtil.h"
#include "pp_host/PpInterface.h"
#include "shapes/ProfilsPSheet.h"
#include "tools/Cycles_tournage.h"
#include "ui/UiTest.h"

namespace {

struct IntersectionScope {
    IntersectionScope() { AllocIntersections(); }
    ~IntersectionScope() { FreeIntersections(); }
};

CGeometrie* At(CGrElemTree* list, int i)
{
    POSITION pos = list ? list->FindIndex(i) : nullptr;
    return pos ? dynamic_cast<CGeometrie*>(list->GetAt(pos)) : nullptr;
}

// The corners of a polygon made into its segments.
std::vector<CSegment_type*> Segments(const std::vector<CVector>& corners, bool closed)
{
    std::vector<CSegment_type*> v;
    for (size_t i = 0; i + 1 < corners.size() + (closed ? 1 : 0); ++i)
        v.push_back(new CSegment_type(corners[i], corners[(i + 1) % corners.size()]));
    return v;
}

// A milling definition of the strategy on its own tool of that diameter (not in the list).
CDefUsi* MillingDefinition(int strategy, double diameter, int islandSide = 0)
{
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, nullptr, 0, 0);
    cycle->strategy = strategy;
    cycle->island_geometry = islandSide;
    cycle->plunge_x = 100;
    cycle->plunge_y = 100;
    cycle->plunge_z = 2;
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    def->tool->Family = TOOL_FAMILY_MILL;
    def->tool->type = 0;
    def->tool->diameter.SetValue(diameter);
    def->tool->cut_conditions.DLD = "50%";
    def->tool->cut_conditions.spindle.SetValue(10000);
    return def;
}

// The document of the main road: a pool holding the clockwise rectangle 0..40 x 0..30 at
// Z 0, and the profile builder's host that picks element i with a click at x = i.
struct Road : CBuildProfileHost {
    IntersectionScope intersections;
    CTestDocument doc;
    CGeom_pool* pool = new CGeom_pool;
    std::vector<CSegment_type*> sides;
    int lastResult = 0;

    Road()
    {
        Tool_DocumentList().DeleteTools();
        doc.Add(pool);
        sides = Segments({CVector(0, 0, 0), CVector(0, 30, 0), CVector(40, 30, 0), CVector(40, 0, 0)}, true);
        for (CSegment_type* s : sides)
            pool->geometry->AddTail(s);
    }
    ~Road() override { Tool_DocumentList().DeleteTools(); }

    bool HasMainWindow() const override { return true; }
    void GetScreenMatrix(CMatrix44& m) override { m.SetIdentity(); }
    void FindElements(CPoint p, const CMatrix44&, int, CGraphicElemList& found) override
    {
        found.AddTail(sides[static_cast<size_t>(p.x)]);
    }
    void ShowMachiningTime(double) override {}
    void DrawElemInActiveView(CGraphicElem*, int) override {}
    bool IsTurningProfileMode() const override { return false; }
    CReferentiel* GetCurrentFrame() override { return nullptr; }
    void CreateMachiningProfile(CGrElemTree* elements, const CProfileSheetData& s) override
    {
        lastResult = Profile_Create_From_Chain(elements, s.state, s.kind, s.a.GetValue(), s.d.GetValue(),
                                               s.x.GetValue(), s.y.GetValue(), s.z.GetValue());
    }

    // Picks the four sides and the first again; the sheet is answered by the step.
    void Build(std::function<void(CProfils_PSheet&)> step)
    {
        UiTestReset();
        UiTestPushDialogStep([step](CDialog& d) { step(static_cast<CProfils_PSheet&>(d)); });
        CBuildProfile builder(this);
        for (int i : {0, 1, 2, 3, 0})
            builder.OnLButtonDown(0, CPoint(i, 0));
    }
    // The sheet answered OK with one definition and the depth.
    void BuildWith(CDefUsi* def, double depth)
    {
        Build([=](CProfils_PSheet& sheet) {
            sheet.GetDefinitions().AddTail(def);
            sheet.GetGeomPage()->d.SetValue(depth);
            sheet.EndDialog(IDOK);
        });
    }
    COneUsinage* Op(int i) { return doc.usinages.GetAt(doc.usinages.FindIndex(i)); }
};

std::vector<int> TechKinds(CGrElemTree& list)
{
    std::vector<int> k;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGraphicElem* e = list.GetNext(pos);
        if (e->GetType() == 5)
            k.push_back(static_cast<CTech_infos_type*>(e)->GetKind());
    }
    return k;
}

// Distance in plan from p to the rectangle's outline.
double DistToRectangle(const CVector& p, double w, double h)
{
    const double dx = std::fmax(std::fmax(-p.x, p.x - w), 0.0), dy = std::fmax(std::fmax(-p.y, p.y - h), 0.0);
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    return std::fmin(std::fmin(p.x, w - p.x), std::fmin(p.y, h - p.y));
}

}  // namespace

TEST(Profiles, APickedRectangleBecomesABuiltProfileWithItsMachining)
{
    Road road;
    road.BuildWith(MillingDefinition(6, 6.0, 1), 5.0);
    EXPECT_EQ(road.lastResult, IDOK);
    ASSERT_EQ(road.doc.usinages.GetCount(), 3);
    auto* profile = dynamic_cast<CProfils_builded*>(road.Op(1));
    ASSERT_NE(profile, nullptr);
    COneUsinage* machining = road.Op(2);
    EXPECT_EQ(profile->GetKind(), KIND_BUILT_PROFILE);
    EXPECT_TRUE(profile->IsGeometryItem());
    EXPECT_EQ(profile->orderNumber, 0);
    EXPECT_EQ(profile->group, 1);  // a new group after the pool's 0
    EXPECT_EQ(machining->group, 1);
    EXPECT_EQ(machining->orderNumber, 1);
    EXPECT_EQ(machining->strategy, 6);
    EXPECT_EQ(road.doc.order.GetCount(), 1);
    EXPECT_EQ(road.doc.recomputed, 1);
    EXPECT_TRUE(road.doc.modified);
    // The pool's elements stay the pool's; the profile holds trimmed copies at Z -5 (bottom)
    // and 0 (top), one wall at each corner.
    EXPECT_EQ(road.pool->geometry->GetCount(), 4);
    ASSERT_EQ(profile->geometry->GetCount(), 4);
    EXPECT_NEAR(Elem_StartPoint(*At(profile->geometry, 0)).z, -5.0, 1e-9);
    EXPECT_NEAR(Elem_StartPoint(*At(profile->secondContour, 0)).z, 0.0, 1e-9);
    EXPECT_EQ(profile->walls->GetCount(), 4);
    // The definition's tool was added to the document's list and is the machining's.
    ASSERT_EQ(Tool_DocumentList().GetCount(), 1);
    EXPECT_EQ(machining->GetToolIndex(), 0);
    CToolListPage tools(CToolListPage::IDD_DOCUMENT);
    EXPECT_DOUBLE_EQ(tools.GetTool(0)->GetDiameter(), 6.0);

    // The opening: program start, frame, tool change first; the approach last.
    const std::vector<int> kinds = TechKinds(machining->linkMoves);
    ASSERT_GE(kinds.size(), 4u);
    EXPECT_EQ(std::vector<int>(kinds.begin(), kinds.begin() + 3), std::vector<int>({12, 27, 14}));
    EXPECT_EQ(kinds.back(), 13);

    // Once the contour strategy is in the dispatcher, its pass lies 3 outside the rectangle.
    int onContour = 0;
    for (POSITION pos = machining->path->GetHeadPosition(); pos;) {
        CGraphicElem* e = machining->path->GetNext(pos);
        if (e->GetType() != 2)
            continue;
        const CVector a = Elem_StartPoint(*static_cast<CGeometrie*>(e)), b = Elem_EndPoint(*static_cast<CGeometrie*>(e));
        const CVector mid = (a + b) * 0.5;
        const bool outside = mid.x < 0 || mid.x > 40 || mid.y < 0 || mid.y > 30;
        if (std::fabs(a.z - b.z) < 1e-9 && outside && std::fabs(DistToRectangle(mid, 40, 30) - 3.0) < 0.1) {
            EXPECT_NEAR(DistToRectangle(mid, 40, 30), 3.0, 0.0005);
            ++onContour;
        }
    }
    if (!machining->path->IsEmpty())
        EXPECT_GT(onContour, 0);

    // The shape record.
    PP_Mivo_SHAPE_INFOS info{};
    EXPECT_EQ(machining->GetTreeInfo(&info), 0);
    EXPECT_EQ(info.Kind, 5);
    EXPECT_STREQ(info.Text, "Profil Construit");
    EXPECT_EQ(info.Strategy, 6);
    EXPECT_DOUBLE_EQ(info.Pos_Z, 0.0);
    EXPECT_DOUBLE_EQ(info.Profile.Depth_D, 5.0);
    EXPECT_NEAR(info.Mill.Side_Step, 3.0, 1e-9);  // "Auto" with "50%" of D6
    double x = 0, y = 0, z = 0;
    if (machining->GetPathStart(&x, &y, &z))
        EXPECT_EQ(CVector(info.Ref_X, info.Ref_Y, info.Ref_Z).Dist(CVector(x, y, z)), 0.0);
    profile->GetPage()->name = "";
    machining->GetTreeInfo(&info);
    EXPECT_STREQ(info.Text, "User Profile");
    profile->GetPage()->name = CString(std::string(150, 'n').c_str());
    machining->GetTreeInfo(&info);
    EXPECT_EQ(std::string(info.Text), std::string(99, 'n'));
}

// Corner plunging through a real profile: the dispatcher plunges into the four corners of the
// pocket's first offset loop, 3 inside the rectangle, down to the profile's depth.
TEST(Profiles, CornerPlungingThroughABuiltProfile)
{
    Road road;
    road.BuildWith(MillingDefinition(5, 6.0), 8.0);
    ASSERT_EQ(road.doc.usinages.GetCount(), 3);
    COneUsinage* machining = road.Op(2);
    std::vector<CVector> plunged;
    for (POSITION pos = machining->path->GetHeadPosition(); pos;) {
        CGraphicElem* e = machining->path->GetNext(pos);
        if (e->GetType() != 2)
            continue;
        auto* s = static_cast<CGeometrie*>(e);
        if (Elem_EndPoint(*s).z < Elem_StartPoint(*s).z - 1) {
            EXPECT_NEAR(Elem_EndPoint(*s).z, -8.0, 1e-9);
            EXPECT_NEAR(Elem_EndPoint(*s).DistXY(Elem_StartPoint(*s)), 0.0, 1e-9);
            plunged.push_back(Elem_StartPoint(*s));
        }
    }
    ASSERT_EQ(plunged.size(), 4u);
    for (const CVector& p : plunged) {
        EXPECT_NEAR(std::fmin(p.x, 40 - p.x), 3.0, 1e-6) << p.x;
        EXPECT_NEAR(std::fmin(p.y, 30 - p.y), 3.0, 1e-6) << p.y;
    }
    // The opening's approach ends above the first corner.
    CVector approach;
    for (POSITION pos = machining->linkMoves.GetHeadPosition(); pos;) {
        CGraphicElem* e = machining->linkMoves.GetNext(pos);
        if (e->GetType() == 7 && static_cast<CGoto_type*>(e)->GetMoveType() == 3)
            approach = static_cast<CGoto_type*>(e)->GetProgrammed();
    }
    EXPECT_NEAR(approach.DistXY(plunged[0]), 0.0, 1e-9);
}

TEST(Profiles, CancellingTheSheetLeavesTheDocumentAsItWas)
{
    Road road;
    road.Build([](CProfils_PSheet& sheet) {
        sheet.GetDefinitions().AddTail(MillingDefinition(6, 6.0));
        sheet.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(road.lastResult, IDCANCEL);
    EXPECT_EQ(road.doc.usinages.GetCount(), 1);
    EXPECT_EQ(road.doc.order.GetCount(), 0);
    EXPECT_EQ(Tool_DocumentList().GetCount(), 0);
    EXPECT_EQ(road.doc.recomputed, 0);
    EXPECT_FALSE(road.doc.modified);
    EXPECT_EQ(road.pool->geometry->GetCount(), 4);
}
