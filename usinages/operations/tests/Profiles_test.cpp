// User and built profiles on the profile sheet: the picked chain made into a profile and its
// machinings, the built geometry, the copies and the machining's shape record.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "drilling_turning/Transformation.h"
#include "geometry/Arc_type.h"
#include "geometry/BuildProfile.h"
#include "geometry/ActiveDocument.h"
#include "geometry/DisplayState.h"
#include "gl/OffscreenGL.h"
#include "geometry/DocDrawState.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/IntersectArray.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Text_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/GeomPool.h"
#include "operations/Strategies.h"
#include "operations/ProfilsUser.h"
#include "operations/tests/OpeningTestUtil.h"
#include "operations/tests/VCarveCheck.h"
#include "pp_host/PpInterface.h"
#include "shapes/ProfilsPSheet.h"
#include "shapes/ProfilsUserElement.h"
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
    int CreateMachiningProfile(CGrElemTree* elements, const CProfileSheetData& s) override
    {
        lastResult = Profile_Create_From_Chain(elements, s.state, s.kind, s.a.GetValue(), s.d.GetValue(),
                                               s.x.GetValue(), s.y.GetValue(), s.z.GetValue());
        return lastResult;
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
    if (!machining->path->IsEmpty()) {
        EXPECT_GT(onContour, 0);
    }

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
    if (machining->GetPathStart(&x, &y, &z)) {
        EXPECT_EQ(CVector(info.Ref_X, info.Ref_Y, info.Ref_Z).Dist(CVector(x, y, z)), 0.0);
    }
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
    CVector approach(-1, -1, -1);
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

namespace {

// A sheet on the default page with the references and the given elements (taken over).
CProfils_PSheet* Sheet(const std::vector<CGeometrie*>& elements, double z, double d, int machType = 0)
{
    auto* sheet = new CProfils_PSheet(nullptr, CString());
    CGeomPage* page = sheet->GetGeomPage();
    page->z.SetValue(z);
    page->d.SetValue(d);
    page->machType = machType;
    for (CGeometrie* g : elements)
        sheet->elements.AddTail(static_cast<CGraphicElem*>(g));
    return sheet;
}

std::vector<CGeometrie*> AsGeometry(const std::vector<CSegment_type*>& v)
{
    return std::vector<CGeometrie*>(v.begin(), v.end());
}

// A geometry item with machinings on definitions of the strategy, in a document.
struct Item {
    IntersectionScope intersections;
    CTestDocument doc;
    CProfils_builded* item;
    std::vector<COneUsinage*> machinings;

    explicit Item(int machiningCount, double depth = 5.0)
    {
        Tool_DocumentList().DeleteTools();
        item = new CProfils_builded(
            Sheet(AsGeometry(Segments({CVector(0, 0, 0), CVector(0, 30, 0), CVector(40, 30, 0), CVector(40, 0, 0)},
                                      true)),
                  0.0, depth),
            1);
        doc.Add(item);
        for (int i = 0; i < machiningCount; ++i) {
            CDefUsi* def = MillingDefinition(5, 6.0);
            def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
            item->GetDefUsiList()->AddTail(def);
            COneUsinage* m = item->NewMachining(def, i + 1);
            doc.AddUsinage(m);
            machinings.push_back(m);
        }
    }
    ~Item() { Tool_DocumentList().DeleteTools(); }
};

}  // namespace

// Built geometry of milling, 3D and turning chains.
TEST(Profiles, BuiltGeometryLevelsWallsAndTurningPlanes)
{
    IntersectionScope intersections;
    CTestDocument doc;
    // Closed chain, D 4: the contour at Z - D below, Z above, a wall at every element end.
    const std::vector<CVector> square = {CVector(0, 0, 3), CVector(10, 0, 3), CVector(10, 10, 3), CVector(0, 10, 3)};
    struct Case {
        bool closed;
        size_t count;
        double d;
        int walls;
    } cases[] = {{true, 4, 4.0, 4}, {false, 3, 2.0, 4}, {true, 4, 0.0, 0}, {true, 4, -3.0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        std::vector<CVector> corners(square.begin(), square.begin() + (c.closed ? 4 : 4));
        auto segs = Segments(corners, c.closed);
        segs.resize(c.count);
        CProfils_builded p(Sheet(AsGeometry(segs), 12.0, c.d), 1);
        EXPECT_TRUE(p.GetRecord()->elements.IsEmpty());
        EXPECT_EQ(p.walls->GetCount(), c.walls);
        ASSERT_EQ(p.geometry->GetCount(), static_cast<int>(c.count));
        // D < 0 exchanges the levels: the geometry stays at Z, the second contour goes to Z - D.
        const double lower = c.d < 0 ? 12.0 : 12.0 - c.d, upper = c.d < 0 ? 12.0 - c.d : 12.0;
        EXPECT_NEAR(Elem_StartPoint(*At(p.geometry, 0)).z, lower, 1e-9);
        if (c.d != 0.0) {
            ASSERT_EQ(p.secondContour->GetCount(), static_cast<int>(c.count));
            EXPECT_NEAR(Elem_StartPoint(*At(p.secondContour, 0)).z, upper, 1e-9);
        }
        // An open chain has a wall at its start.
        if (!c.closed) {
            EXPECT_NEAR(Elem_StartPoint(*At(p.walls, 0)).DistXY(square[0]), 0.0, 1e-9);
        }
        for (POSITION pos = p.walls->GetHeadPosition(); pos;) {
            auto* w = static_cast<CGeometrie*>(p.walls->GetNext(pos));
            EXPECT_NEAR(Elem_StartPoint(*w).DistXY(Elem_EndPoint(*w)), 0.0, 1e-9);
        }
    }

    // A 3D chain: every element where it was drawn, no second level, no walls.
    {
        auto segs = Segments({CVector(0, 0, 0), CVector(10, 0, 5), CVector(10, 10, 0)}, false);
        CProfils_builded p(Sheet(AsGeometry(segs), 0.0, 4.0, 2), 1);
        EXPECT_EQ(p.geometry->GetCount(), 2);
        EXPECT_NEAR(Elem_EndPoint(*At(p.geometry, 0)).z, 5.0, 1e-9);
        EXPECT_TRUE(p.secondContour->IsEmpty());
        EXPECT_TRUE(p.walls->IsEmpty());
    }

    // A turning chain drawn below the axis lies in XZ with x >= 0 (the drawn X is the
    // spindle axis Z); one that starts on the axis loses that segment.
    struct Turning {
        std::vector<CVector> corners;
        int kept;
        CVector lastEnd;
    } turningCases[] = {
        {{CVector(0, -10, 0), CVector(20, -10, 0), CVector(20, -4, 0)}, 2, CVector(4, 0, 20)},
        {{CVector(-5, 0, 0), CVector(0, 0, 0), CVector(0, 10, 0), CVector(20, 10, 0)}, 2, CVector(10, 0, 20)},
    };
    for (const Turning& t : turningCases) {
        UiTestReset();
        CProfils_builded p(Sheet(AsGeometry(Segments(t.corners, false)), 0.0, 0.0, 1), 1);
        ASSERT_EQ(p.geometry->GetCount(), t.kept);
        for (POSITION pos = p.geometry->GetHeadPosition(); pos;) {
            auto* g = static_cast<CGeometrie*>(p.geometry->GetNext(pos));
            for (const CVector& e : {Elem_StartPoint(*g), Elem_EndPoint(*g)}) {
                EXPECT_GE(e.x, -1e-9);
                EXPECT_NEAR(e.y, 0.0, 1e-9);
            }
        }
        EXPECT_NEAR(Elem_EndPoint(*At(p.geometry, t.kept - 1)).Dist(t.lastEnd), 0.0, 1e-9);
        EXPECT_EQ(p.secondContour->GetCount(), 3 * t.kept);  // three quarter turns of each element
        EXPECT_TRUE(UiTestMessageBoxTexts().empty());
        // A turning machining's Rebuild changes nothing.
        COneUsinage* m = p.NewMachining(nullptr, 1);
        const int walls = p.walls->GetCount(), copies = p.secondContour->GetCount();
        m->Rebuild(0, 0, 0, 0, 0);
        EXPECT_EQ(p.walls->GetCount(), walls);
        EXPECT_EQ(p.secondContour->GetCount(), copies);
        delete m;
    }
    // A turning chain with a gap is reported and kept.
    {
        UiTestReset();
        std::vector<CGeometrie*> segs = {new CSegment_type(CVector(0, 5, 0), CVector(10, 5, 0)),
                                         new CSegment_type(CVector(12, 5, 0), CVector(20, 8, 0))};
        CProfils_builded p(Sheet(segs, 0.0, 0.0, 1), 1);
        EXPECT_EQ(p.geometry->GetCount(), 2);
        ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
        EXPECT_EQ(std::string(UiTestMessageBoxTexts()[0].GetString()),
                  Utf8ToCp1252("Erreur le contour support doit être continu"));
    }
}

TEST(Profiles, ThePickedChainsHeightIsRoundedAndANonFlatChainIsThreeDimensional)
{
    struct Host : Road {
        BYTE state = 0;
        int machType = -1;
        double z = 0;
        int CreateMachiningProfile(CGrElemTree* elements, const CProfileSheetData& s) override
        {
            state = s.state;
            machType = s.kind;
            z = s.z.GetValue();
            return Road::CreateMachiningProfile(elements, s);
        }
    };
    for (bool flat : {true, false}) {
        Host host;
        for (int i = 0; i < 4; ++i) {
            CSegment_type* s = host.sides[static_cast<size_t>(i)];
            CVector a = s->GetStart(), b = s->GetEnd();
            a.z = flat || i != 1 ? 12.3456789 : 20.0;
            b.z = flat || i != 0 ? 12.3456789 : 20.0;
            s->SetPoints(a, b);
        }
        host.Build([](CProfils_PSheet& sheet) { sheet.EndDialog(IDOK); });
        ASSERT_EQ(host.doc.usinages.GetCount(), 2);
        auto* p = static_cast<CProfils_user*>(host.Op(1));
        if (flat) {
            EXPECT_EQ(host.machType, 0);
            EXPECT_DOUBLE_EQ(p->GetPage()->z.GetValue(), 12.345679);
            EXPECT_TRUE(p->walls->IsEmpty());
            EXPECT_NEAR(Elem_StartPoint(*At(p->geometry, 0)).z, 12.345679, 1e-9);
        } else {
            EXPECT_EQ(host.machType, 2);
            EXPECT_EQ(host.state, 5);
            EXPECT_TRUE(p->secondContour->IsEmpty());
            EXPECT_TRUE(p->walls->IsEmpty());
        }
    }
}

TEST(Profiles, ListTextMatrixFingerprintAndClearPaths)
{
    Item g(1);
    CProfils_builded* item = g.item;
    item->GetPage()->name = "Poche";
    EXPECT_STREQ(item->GetListText().GetString(), "Poche");
    item->state = USI_STATE_DISABLED;
    EXPECT_STREQ(item->GetListText().GetString(), "XX Poche");
    item->state = USI_STATE_NORMAL;

    // Milling: identity. An inside turning groove turns by -pi about Y, another inside cycle
    // by -pi/2.
    CMatrix44 m;
    g.machinings[0]->GetMatrix(&m);
    EXPECT_EQ(m(0, 0), 1.0);
    item->GetPage()->machType = 1;
    auto* turning = new CCycles_tournage;
    turning->side = 1;
    turning->cycle_type = 6;
    g.machinings[0]->GetDefUsi()->SetCycle(turning);
    g.machinings[0]->GetMatrix(&m);
    CVector x(1, 0, 0);
    x.Transform(m);
    EXPECT_NEAR(x.Dist(CVector(-1, 0, 0)), 0.0, 1e-12);
    turning->cycle_type = 1;
    g.machinings[0]->GetMatrix(&m);
    x = CVector(1, 0, 0);
    x.Transform(m);
    EXPECT_NEAR(std::fabs(x.z), 1.0, 1e-12);
    turning->side = 0;
    g.machinings[0]->GetMatrix(&m);
    EXPECT_EQ(m(0, 0), 1.0);
    item->GetPage()->machType = 0;

    // The fingerprint follows every element end and the identifying bytes.
    int a0 = 0, b0 = 0, a = 0, b = 0;
    item->GetFingerprint(&a0, &b0);
    auto changed = [&](const char* what) {
        item->GetFingerprint(&a, &b);
        EXPECT_TRUE(a != a0 || b != b0) << what;
        a0 = a;
        b0 = b;
    };
    auto* seg = static_cast<CSegment_type*>(item->geometry->GetHead());
    seg->SetPoints(seg->GetStart(), seg->GetEnd() + CVector(0, 0, 0.001));
    changed("z");
    seg->SetPoints(seg->GetStart(), seg->GetEnd() + CVector(0, 0.001, 0));
    changed("y");
    seg->SetPoints(seg->GetStart(), seg->GetEnd() + CVector(0.001, 0, 0));
    changed("x");
    item->strategy = 3;
    changed("strategy");
    item->materialSide = -1;
    changed("side");
    item->group = 9;
    changed("group");
    item->orderNumber = 4;
    changed("order");
    item->strategy = -1;
    item->group = 1;
    item->orderNumber = 0;

    // The sheet's elements are gone after the build: ClearPaths keeps the lists.
    item->ClearPaths(false);
    EXPECT_EQ(item->geometry->GetCount(), 4);
    EXPECT_EQ(item->walls->GetCount(), 4);
}

TEST(Profiles, ClonesOfAnItemAndOfAMachining)
{
    Item g(2);
    COneUsinage* copy = g.item->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), KIND_BUILT_PROFILE);
    EXPECT_EQ(copy->group, 2);
    ASSERT_EQ(g.doc.usinages.GetCount(), 6);
    std::vector<COneUsinage*> group2;
    for (POSITION pos = g.doc.usinages.GetHeadPosition(); pos;)
        if (COneUsinage* op = g.doc.usinages.GetNext(pos); op->group == 2)
            group2.push_back(op);
    ASSERT_EQ(group2.size(), 3u);
    auto* copyItem = static_cast<CProfils_user*>(copy);
    EXPECT_NE(copyItem->GetRecord(), g.item->GetRecord());
    EXPECT_EQ(copyItem->GetDefUsiList()->GetCount(), 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(group2[static_cast<size_t>(i)]->orderNumber, i);
        EXPECT_EQ(group2[static_cast<size_t>(i)]->geometry, copy->geometry);
    }
    EXPECT_NE(copy->geometry, g.item->geometry);
    EXPECT_NE(group2[1]->GetDefUsi(), g.machinings[0]->GetDefUsi());
    EXPECT_EQ(copy->geometry->GetCount(), 4);
    EXPECT_EQ(copy->walls->GetCount(), 4);

    // A machining of an item with three definitions: order 5.
    Item h(3);
    COneUsinage* m = h.machinings[1]->Clone();
    EXPECT_EQ(m->orderNumber, 5);
    EXPECT_EQ(m->geometry, h.item->geometry);
    EXPECT_EQ(h.item->GetDefUsiList()->GetCount(), 4);
    EXPECT_EQ(h.doc.order.GetCount(), 4);
}

// The definition's tool outside the document's list: the path is built with it, and the
// definition names afterwards what it named before, not a removed entry.
TEST(Profiles, AMachiningOnAToolOutsideTheListKeepsItsIndex)
{
    Item g(0, 8.0);
    CDefUsi* def = MillingDefinition(5, 6.0);
    def->tool_index = 7;
    g.item->GetDefUsiList()->AddTail(def);
    COneUsinage* m = g.item->NewMachining(def, 1);
    g.doc.AddUsinage(m);
    EXPECT_EQ(def->tool_index, 7);
    EXPECT_EQ(Tool_DocumentList().GetCount(), 0);
    // The path was made with the definition's D6 tool: corners 3 inside.
    int plunges = 0;
    for (POSITION pos = m->path->GetHeadPosition(); pos;) {
        CGraphicElem* e = m->path->GetNext(pos);
        if (e->GetType() == 2 && Elem_EndPoint(*static_cast<CGeometrie*>(e)).z < -7) {
            ++plunges;
            EXPECT_NEAR(std::fmin(Elem_EndPoint(*static_cast<CGeometrie*>(e)).x, 40 - Elem_EndPoint(*static_cast<CGeometrie*>(e)).x), 3.0, 1e-6);
        }
    }
    EXPECT_EQ(plunges, 4);
}

TEST(Profiles, AnOpenContourUnderASpiralIsRefused)
{
    IntersectionScope intersections;
    CTestDocument doc;
    Tool_DocumentList().DeleteTools();
    auto* item = new CProfils_builded(
        Sheet(AsGeometry(Segments({CVector(0, 0, 0), CVector(0, 30, 0), CVector(40, 30, 0)}, false)), 0.0, 5.0), 1);
    doc.Add(item);
    CDefUsi* def = MillingDefinition(0, 6.0);
    def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
    item->GetDefUsiList()->AddTail(def);
    UiTestReset();
    COneUsinage* m = item->NewMachining(def, 1);
    doc.AddUsinage(m);
    EXPECT_TRUE(m->path->IsEmpty());
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(std::string(UiTestMessageBoxTexts()[0].GetString()),
              Utf8ToCp1252("Impossible de trouver un contour fermé..."));
    Tool_DocumentList().DeleteTools();
}

TEST(Profiles, PatternStepsMoveTheReferencesOrChangeNothing)
{
    Item g(1);
    g.item->SetReferences(10, 1, 2, 0, 5);
    CTransformation t;
    t.Kind = CTransformation::KIND_ROTATION;
    t.AngleText = "90";
    g.item->ApplyPatternStep(&t, 2, 0);
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    g.item->GetReferences(&a, &x, &y, &z, &d);
    EXPECT_NEAR(a, 190.0, 1e-9);
    EXPECT_NEAR(x, -1.0, 1e-9);  // (1, 2) turned by 180 degrees about the origin
    EXPECT_NEAR(y, -2.0, 1e-9);
    // A symmetry without an axis: nothing moves.
    t.Kind = CTransformation::KIND_SYMMETRY;
    t.FirstX.SetValue(3);
    const CVector before = Elem_StartPoint(*At(g.item->geometry, 1));
    g.item->ApplyPatternStep(&t, 1, 0);
    EXPECT_EQ(Elem_StartPoint(*At(g.item->geometry, 1)).Dist(before), 0.0);
    // Mirrored in x = 3.
    t.MirrorX = 1;
    g.item->ApplyPatternStep(&t, 1, 0);
    bool found = false;
    for (POSITION pos = g.item->geometry->GetHeadPosition(); pos;) {
        auto* s = static_cast<CGeometrie*>(g.item->geometry->GetNext(pos));
        found = found || Elem_StartPoint(*s).DistXY(CVector(6 - before.x, before.y, 0)) < 1e-9;
    }
    EXPECT_TRUE(found);
}

namespace {

CPROFILS_USER_ELEMENT* Record(signed char type, CVector a, CVector b, CVector c = CVector(0, 0, 0))
{
    auto* r = new CPROFILS_USER_ELEMENT;
    r->type = type;
    r->x1 = a.x, r->y1 = a.y, r->z1 = a.z;
    r->x2 = b.x, r->y2 = b.y, r->z2 = b.z;
    r->x3 = c.x, r->y3 = c.y, r->z3 = c.z;
    return r;
}

CPROFILS_USER_ELEMENT* PointList(const std::vector<CVector>& pts)
{
    auto* r = Record(PUE_POINT_LIST, pts.front(), pts.back());
    r->count = static_cast<int>(pts.size());
    for (const CVector& p : pts)
        r->points.insert(r->points.end(), {p.x, p.y, p.z});
    return r;
}

// A user profile on a plug-in's element records with the references.
std::unique_ptr<CProfils_user> UserProfile(std::vector<CPROFILS_USER_ELEMENT*> records, double z, double d,
                                           double a = 0, double x = 0)
{
    auto* sheet = new CProfils_PSheet(nullptr, CString("/opt/mivo/formes/slot.so"));
    sheet->ownElements = 0;
    CGeomPage* page = sheet->GetGeomPage();
    page->z.SetValue(z);
    page->d.SetValue(d);
    page->a.SetValue(a);
    page->x.SetValue(x);
    for (CPROFILS_USER_ELEMENT* r : records)
        sheet->elements.AddTail(r);
    return std::make_unique<CProfils_user>(sheet, 1);
}

}  // namespace

// V-carving reached from real operations: a built profile and a user profile on the rectangle
// 40 by 30 at Z 0, depth 5. The V cutter follows the rectangle's medial axis, its flanks never
// past the walls, down to the level at -5 along the middle, in one continuous path.
TEST(Profiles, VCarvingOfABuiltAndOfAUserProfile)
{
    IntersectionScope intersections;
    const std::vector<CVector> corners{CVector(0, 0, 0), CVector(0, 30, 0), CVector(40, 30, 0), CVector(40, 0, 0)};
    for (bool built : {true, false}) {
        SCOPED_TRACE(built ? "built profile" : "user profile");
        CTestDocument doc;
        Tool_DocumentList().DeleteTools();
        CProfils_user* item = nullptr;
        if (built) {
            item = new CProfils_builded(Sheet(AsGeometry(Segments(corners, true)), 0.0, 5.0), 1);
        } else {
            std::vector<CPROFILS_USER_ELEMENT*> records;
            for (size_t i = 0; i < corners.size(); ++i)
                records.push_back(Record(PUE_SEGMENT, corners[i], corners[(i + 1) % corners.size()]));
            item = UserProfile(records, 0.0, 5.0).release();
        }
        doc.Add(item);
        ASSERT_EQ(item->geometry->GetCount(), 4);
        CDefUsi* def = vcarve_check::MakeVCarving(MillingDefinition(16, 0.0));
        def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
        item->GetDefUsiList()->AddTail(def);
        COneUsinage* m = item->NewMachining(def, 1);
        doc.AddUsinage(m);
        EXPECT_EQ(m->strategy, 16);
        const vcarve_check::Carved c = vcarve_check::Check(*m->path, vcarve_check::Walls({item->geometry}), 0.0);
        EXPECT_GT(c.points, 0);
        EXPECT_EQ(c.intoWall, 0);
        EXPECT_NEAR(c.lowest, -5.0, 1e-6);
        EXPECT_EQ(c.gaps, 0);
        // The middle line, 15 from the long sides, is cut at the level.
        int middle = 0;
        for (POSITION pos = m->path->GetHeadPosition(); pos;) {
            CGraphicElem* e = m->path->GetNext(pos);
            if (e->GetType() != 4)
                continue;
            auto* poly = static_cast<CPolyline_type*>(e);
            for (UINT i = 0; i < poly->GetCount(); ++i) {
                const CVector q = poly->GetPoint(i);
                if (std::fabs(q.y - 15) < 1e-6 && q.x > 15 - 1e-6 && q.x < 25 + 1e-6) {
                    EXPECT_NEAR(q.z, -5.0, 1e-6);
                    ++middle;
                }
            }
        }
        EXPECT_GT(middle, 0);
        Tool_DocumentList().DeleteTools();
    }
}

TEST(Profiles, UserProfileGeometryFromElementRecords)
{
    IntersectionScope intersections;
    CTestDocument doc;
    const CVector a(0, 0, 0), b(10, 0, 0), c(10, 10, 0);
    // D 0: the lower list only; D -5 at Z 10: geometry at 10, second contour at 15.
    struct Case {
        double d;
        int seconds;
        double geometryZ, secondZ;
        int walls;
    } cases[] = {{0.0, 0, 10.0, 0.0, 0}, {-5.0, 2, 10.0, 15.0, 2}, {3.0, 2, 7.0, 10.0, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.d);
        auto p = UserProfile({Record(PUE_SEGMENT, a, b), Record(PUE_SEGMENT, b, c)}, 10.0, k.d);
        ASSERT_EQ(p->geometry->GetCount(), 2);
        EXPECT_EQ(p->secondContour->GetCount(), k.seconds);
        EXPECT_NEAR(Elem_StartPoint(*At(p->geometry, 0)).z, k.geometryZ, 1e-9);
        if (k.seconds) {
            EXPECT_NEAR(Elem_StartPoint(*At(p->secondContour, 0)).z, k.secondZ, 1e-9);
        }
        // One wall at every record's end, none at the open contour's start.
        EXPECT_EQ(p->walls->GetCount(), k.walls);
        // The sheet keeps its records, so the geometry can be built again.
        EXPECT_EQ(p->GetRecord()->elements.GetCount(), 2);
    }
    // Z unset: the records' own heights, and the page's Z reads 0 afterwards.
    {
        auto p = UserProfile({Record(PUE_SEGMENT, CVector(0, 0, 4), CVector(10, 0, 6))}, 999999999999.0, 0.0);
        EXPECT_NEAR(Elem_StartPoint(*At(p->geometry, 0)).z, 4.0, 1e-9);
        EXPECT_NEAR(Elem_EndPoint(*At(p->geometry, 0)).z, 6.0, 1e-9);
        EXPECT_EQ(p->GetPage()->z.GetValue(), 0.0);
    }
    // An arc record through collinear points: a segment on each level.
    {
        auto p = UserProfile({Record(PUE_ARC, a, b, CVector(5, 0.00001, 0))}, 0.0, 2.0);
        ASSERT_EQ(p->geometry->GetCount(), 1);
        EXPECT_EQ(p->geometry->GetHead()->GetType(), CSegment_type(a, b).GetType());
        EXPECT_EQ(p->secondContour->GetHead()->GetType(), CSegment_type(a, b).GetType());
    }
    // Point lists: four collinear points give one segment; eight points on an open arc the arc
    // through points 0, 4 and 7.
    {
        std::vector<CVector> line = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(2, 0, 0), CVector(3, 0, 0)};
        std::vector<CVector> arc;
        for (int i = 0; i < 8; ++i)
            arc.push_back(CVector(20 * std::cos(0.2 * i), 20 * std::sin(0.2 * i), 0));
        auto p = UserProfile({PointList(line), PointList(arc)}, 0.0, 0.0);
        ASSERT_EQ(p->geometry->GetCount(), 2);
        auto* s = dynamic_cast<CSegment_type*>(At(p->geometry, 0));
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(s->GetEnd().Dist(CVector(3, 0, 0)), 0.0, 1e-9);
        auto* r = dynamic_cast<CArc_type*>(At(p->geometry, 1));
        ASSERT_NE(r, nullptr);
        EXPECT_NEAR(Elem_StartPoint(*r).Dist(arc[0]), 0.0, 1e-6);
        EXPECT_NEAR(Elem_EndPoint(*r).Dist(arc[7]), 0.0, 1e-6);
        CVector mid;
        r->GetPointAt(0.5, &mid);
        EXPECT_NEAR(mid.Length(), 20.0, 1e-6);
    }
    // The placement turns and moves the records: (10, 0) turned by 90 degrees and moved by X
    // 100 lands at (100, 10).
    {
        auto p = UserProfile({Record(PUE_SEGMENT, CVector(10, 0, 0), CVector(20, 0, 0))}, 0.0, 0.0, 90.0, 100.0);
        EXPECT_NEAR(Elem_StartPoint(*At(p->geometry, 0)).Dist(CVector(100, 10, 0)), 0.0, 1e-9);
    }
    // A record type the build does not know makes no element.
    {
        auto p = UserProfile({Record(9, a, b), Record(PUE_SEGMENT, a, b)}, 0.0, 0.0);
        EXPECT_EQ(p->geometry->GetCount(), 1);
    }
}

namespace {

CPROFILS_USER_ELEMENT* SplineRecord(const std::vector<CVector>& pts, const std::vector<double>& weights = {},
                                    const std::vector<double>& knots = {}, unsigned char degree = 255)
{
    auto* r = Record(PUE_SPLINE, pts.front(), pts.back());
    r->count = static_cast<int>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        r->points.insert(r->points.end(), {pts[i].x, pts[i].y, pts[i].z, weights.empty() ? 1.0 : weights[i]});
    r->knots = knots;
    r->degree = degree;
    r->param1 = knots.empty() ? 0.0 : knots.front();
    r->param2 = knots.empty() ? 0.0 : knots.back();
    return r;
}

std::vector<CVector> CirclePoints(double radius, int n, double turn)
{
    std::vector<CVector> v;
    for (int i = 0; i <= n; ++i)
        v.push_back(CVector(radius * std::cos(turn * i / n), radius * std::sin(turn * i / n), 0));
    v.back() = v.front();
    return v;
}

// The application's layer table as the build reaches it: each new name gets the next number.
struct LayerTableDocument : CTestDocument {
    std::vector<std::string> names;
    int refreshed = 0;
    int MergeUserLayer(const CString& name, int, int) override
    {
        names.push_back(name.GetString());
        return 20 + static_cast<int>(names.size());
    }
    void RefreshLayers(bool shown) override { refreshed += shown ? 1 : 0; }
};

}  // namespace

// Spline records simplified against the circle they lie on (closed form).
TEST(Profiles, SplineRecordsBecomeSegmentsArcsAndCircles)
{
    IntersectionScope intersections;
    CTestDocument doc;
    // Through points: a closed circle turning about +Z is one full circle; turning the other
    // way, two halves of it, both with the record's attributes and both copied to the upper level.
    for (double turn : {2 * M_PI, -2 * M_PI}) {
        SCOPED_TRACE(turn);
        auto* rec = SplineRecord(CirclePoints(20, 12, turn));
        rec->colour = 3;
        auto p = UserProfile({rec}, 0.0, 2.0);
        const int expected = turn > 0 ? 1 : 2;
        ASSERT_EQ(p->geometry->GetCount(), expected);
        ASSERT_EQ(p->secondContour->GetCount(), expected);
        double length = 0;
        for (int i = 0; i < expected; ++i) {
            auto* arc = dynamic_cast<CArc_type*>(At(p->geometry, i));
            ASSERT_NE(arc, nullptr);
            EXPECT_NEAR(std::fabs(arc->GetRadius()), 20.0, 1e-6);
            EXPECT_NEAR(Elem_StartPoint(*arc).z, -2.0, 1e-9);
            EXPECT_EQ(arc->GetAttributes().GetColor(), 3);
            length += arc->GetLength();
            EXPECT_NEAR(Elem_StartPoint(*At(p->secondContour, i)).z, 0.0, 1e-9);
            EXPECT_EQ(At(p->secondContour, i)->GetAttributes().GetColor(), 3);
        }
        EXPECT_NEAR(length, 2 * M_PI * 20, 1e-6);
        if (expected == 1) {
            EXPECT_TRUE(static_cast<CArc_type*>(At(p->geometry, 0))->IsFullCircle());
        }
    }
    // Collinear points: the segment from the first to the last.
    {
        auto p = UserProfile({SplineRecord({CVector(0, 0, 0), CVector(1, 1, 0), CVector(2, 2, 0), CVector(5, 5, 0)})},
                             0.0, 0.0);
        auto* s = dynamic_cast<CSegment_type*>(At(p->geometry, 0));
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(s->GetEnd().Dist(CVector(5, 5, 0)), 0.0, 1e-9);
    }
    // Control points: the rational quadratic of a quarter circle is the arc; a cubic that is no
    // circle stays a spline; knots that do not fit the poles make nothing.
    {
        const double w = std::sqrt(0.5);
        auto p = UserProfile(
            {SplineRecord({CVector(20, 0, 0), CVector(20, 20, 0), CVector(0, 20, 0)}, {1, w, 1}, {0, 0, 0, 1, 1, 1}, 2),
             SplineRecord({CVector(0, 0, 0), CVector(5, 10, 0), CVector(10, -10, 0), CVector(15, 0, 0)}, {},
                          {0, 0, 0, 0, 1, 1, 1, 1}, 3),
             SplineRecord({CVector(0, 0, 0), CVector(5, 10, 0), CVector(15, 0, 0)}, {}, {0, 0, 1, 1}, 2)},
            0.0, 0.0, 90.0, 100.0);
        ASSERT_EQ(p->geometry->GetCount(), 2);
        auto* arc = dynamic_cast<CArc_type*>(At(p->geometry, 0));
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(std::fabs(arc->GetRadius()), 20.0, 1e-4);
        // Turned by 90 degrees and moved by X 100: (20, 0) lands at (100, 20).
        EXPECT_NEAR(Elem_StartPoint(*arc).Dist(CVector(100, 20, 0)), 0.0, 1e-6);
        EXPECT_NEAR(Elem_EndPoint(*arc).Dist(CVector(80, 0, 0)), 0.0, 1e-6);
        EXPECT_NE(dynamic_cast<CSpline_type*>(At(p->geometry, 1)), nullptr);
    }
}

// Layer, line-style and text records: the attribute maps they build and the texts at the end.
TEST(Profiles, LayerStyleAndTextRecords)
{
    IntersectionScope intersections;
    LayerTableDocument doc;
    CDocDrawState drawState;
    SetCurrentUsinagesDoc(&drawState);
    auto layer = [](const char* name) {
        auto* r = Record(PUE_LAYER, CVector(0, 0, 0), CVector(0, 0, 0));
        r->name = name;
        r->value1 = 255;
        r->value2 = 1;
        return r;
    };
    auto style = Record(PUE_LINE_STYLE, CVector(0, 0, 0), CVector(0, 0, 0));
    style->name = "Tirets";
    style->pattern = "111000";
    auto text = Record(PUE_TEXT, CVector(10, 0, 0), CVector(10, 0, 0));
    text->text = "REP 1";
    text->height = 3.5;
    auto seg = [](int layerNumber, int styleNumber) {
        auto* r = Record(PUE_SEGMENT, CVector(0, 0, 0), CVector(10, 0, 0));
        r->layer = layerNumber;
        r->lineStyle = styleNumber;
        return r;
    };
    // Records: layer 0 "Trous", layer 1 "Cotes", a style, then segments on layers 1, 0, 7
    // (none defined), -1 and styles 0, 5 (outside the map).
    auto p = UserProfile({text, layer("Trous"), layer("Cotes"), style, seg(1, 0), seg(0, 5), seg(7, -1), seg(-1, -1)},
                         0.0, 0.0, 90.0, 100.0);
    ASSERT_EQ(p->geometry->GetCount(), 5);
    EXPECT_EQ(doc.names, (std::vector<std::string>{"Trous", "Cotes"}));
    EXPECT_EQ(At(p->geometry, 0)->GetAttributes().GetLayer(), 22);
    EXPECT_EQ(At(p->geometry, 1)->GetAttributes().GetLayer(), 21);
    EXPECT_EQ(At(p->geometry, 2)->GetAttributes().GetLayer(), 0);
    EXPECT_EQ(At(p->geometry, 3)->GetAttributes().GetLayer(), -1);
    EXPECT_FALSE(At(p->geometry, 3)->GetAttributes().HasOwnAttributes());
    // The style went into the document's table as runs of three.
    const int s0 = At(p->geometry, 0)->GetAttributes().GetLineStyle();
    ASSERT_GE(s0, 0);
    int runs = 0;
    const unsigned* pattern = drawState.GetLineStyles().GetPattern(s0, &runs);
    ASSERT_EQ(runs, 2);
    EXPECT_EQ(pattern[0], 3u);
    EXPECT_EQ(pattern[1], 3u);
    EXPECT_EQ(At(p->geometry, 1)->GetAttributes().GetLineStyle(), -1);
    // The text comes last, where the record put it: not turned or moved by the placement.
    auto* t = dynamic_cast<CText_type*>(p->geometry->GetTail());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CString(t->GetText()), CString("REP 1"));
    EXPECT_NEAR(t->GetPosition().Dist(CVector(10, 0, 0)), 0.0, 1e-12);
    EXPECT_EQ(t->GetHeight(), 3.5);
    EXPECT_EQ(doc.refreshed, 1);
    SetCurrentUsinagesDoc(nullptr);
}

// In the shaded mode of a top view a flat milling profile stays lines; one with a depth is a
// lit solid, compiled once into its display list.
TEST(Profiles, ShadedModeDrawsProfilesWithDepthAsSolids)
{
    IntersectionScope intersections;
    CTestDocument doc;
    COffscreenGL gl;
    ASSERT_TRUE(gl.Create(64, 64) && gl.MakeCurrent()) << "OSMesa is not available";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-50, 50, -50, 50, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const BYTE mode = GetDisplayMode(), shaded = GetShadedMode();
    SetDisplayMode(DISPLAY_OPENGL);
    SetShadedMode(1);
    const CVector c[4] = {CVector(0, 0, 0), CVector(20, 0, 0), CVector(20, 20, 0), CVector(0, 20, 0)};
    for (double d : {0.0, 3.0}) {
        SCOPED_TRACE(d);
        std::vector<CPROFILS_USER_ELEMENT*> records;
        for (int i = 0; i < 4; ++i)
            records.push_back(Record(PUE_SEGMENT, c[i], c[(i + 1) % 4]));
        auto p = UserProfile(records, 0.0, d);
        std::vector<GLfloat> buffer(100000);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        CMatrix44 top;
        p->Draw(nullptr, nullptr, &top, 0);
        const GLint n = glRenderMode(GL_RENDER);
        int polygons = 0, lines = 0;
        for (GLint i = 0; i < n; ++i) {
            if (buffer[i] == GL_POLYGON_TOKEN) {
                ++polygons;
                i += 1 + 3 * static_cast<int>(buffer[i + 1]);
            } else if (buffer[i] == GL_LINE_TOKEN || buffer[i] == GL_LINE_RESET_TOKEN) {
                ++lines;
                i += 6;
            }
        }
        if (d == 0.0) {
            EXPECT_EQ(polygons, 0);
            EXPECT_GT(lines, 0);
            EXPECT_EQ(p->glList, 0u);
        } else {
            // Four walls, as quads or as pairs of triangles.
            EXPECT_TRUE(polygons == 4 || polygons == 8) << polygons;
            EXPECT_EQ(lines, 0);
            EXPECT_TRUE(glIsList(p->glList));
        }
        p->FreeGlResources();
        EXPECT_EQ(p->glList, 0u);
    }
    SetShadedMode(shaded);
    SetDisplayMode(mode);
    gl.DoneCurrent();
}

// A picture of a lit profile with depth, seen tilted (docs/images/shaded_profile.png).
TEST(Profiles, PictureOfAShadedProfile)
{
    IntersectionScope intersections;
    CTestDocument doc;
    COffscreenGL gl;
    ASSERT_TRUE(gl.Create(320, 240) && gl.MakeCurrent()) << "OSMesa is not available";
    glViewport(0, 0, 320, 240);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-40, 40, -30, 30, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = {0.3f, 0.5f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glRotated(-55, 1, 0, 0);
    glRotated(-30, 0, 0, 1);
    const BYTE mode = GetDisplayMode(), shaded = GetShadedMode();
    SetDisplayMode(DISPLAY_OPENGL);
    SetShadedMode(1);
    std::vector<CPROFILS_USER_ELEMENT*> records;
    const CVector c[6] = {CVector(-20, -15, 0), CVector(20, -15, 0), CVector(20, 5, 0),
                          CVector(0, 15, 0),    CVector(-20, 15, 0), CVector(-20, -15, 0)};
    for (int i = 0; i < 4; ++i)
        records.push_back(Record(PUE_SEGMENT, c[i], c[i + 1]));
    records.push_back(Record(PUE_ARC, c[4], c[5], CVector(-26, 0, 0)));
    auto p = UserProfile(records, 0.0, 10.0);
    p->attributes.Set(RGB(90, 140, 220), -1, -1, nullptr);
    CMatrix44 view;
    p->Draw(nullptr, nullptr, &view, 0);
    glFinish();
    EXPECT_NE(p->glList, 0u);
    // Some pixels are lit shades of the colour, not the white background.
    int coloured = 0;
    for (int y = 0; y < 240; y += 4)
        for (int x = 0; x < 320; x += 4)
            coloured += gl.GetPixel(x, y) != RGB(255, 255, 255) ? 1 : 0;
    EXPECT_GT(coloured, 200);
    const std::filesystem::path dir = std::filesystem::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / "docs" / "images";
    EXPECT_TRUE(gl.SavePng((dir / "shaded_profile.png").string()));
    p->FreeGlResources();
    SetShadedMode(shaded);
    SetDisplayMode(mode);
    gl.DoneCurrent();
}

TEST(Profiles, DepthContourOfAReadProfileAndItsTurningDisplay)
{
    IntersectionScope intersections;
    CTestDocument doc;
    // Read profiles: an open contour gets a wall at its start and at every end, a closed one
    // at the ends only; a zero-length element goes.
    for (bool closed : {false, true}) {
        CProfils_builded p(1);
        auto* sheet = new CProfils_PSheet(nullptr, CString());
        sheet->GetGeomPage()->d.SetValue(3.0);
        sheet->GetGeomPage()->z.SetValue(0.0);
        auto r = new CProfils_builded(sheet, 1);
        std::unique_ptr<CProfils_builded> owner(r);
        auto segs = Segments({CVector(0, 0, -3), CVector(10, 0, -3), CVector(10, 10, -3)}, closed);
        for (CSegment_type* s : segs)
            r->geometry->AddTail(s);
        r->geometry->AddTail(new CSegment_type(CVector(0, 0, -3), CVector(0, 0, -3)));
        r->BuildDepthContour();
        EXPECT_EQ(r->geometry->GetCount(), static_cast<int>(segs.size()));
        EXPECT_EQ(r->GetRecord()->contourState, closed ? 0 : 2);
        EXPECT_EQ(r->walls->GetCount(), static_cast<int>(segs.size()) + (closed ? 0 : 1));
        EXPECT_EQ(r->secondContour->GetCount(), static_cast<int>(segs.size()));
    }
    // A turning profile drawn at x <= 0 is turned by pi about Z before its copies.
    auto* sheet = new CProfils_PSheet(nullptr, CString());
    sheet->GetGeomPage()->machType = 1;
    CProfils_builded t(sheet, 1);
    t.geometry->AddTail(new CSegment_type(CVector(-5, 0, 0), CVector(-5, 0, 20)));
    t.BuildTurnDisplay();
    EXPECT_NEAR(Elem_StartPoint(*At(t.geometry, 0)).x, 5.0, 1e-9);
    EXPECT_EQ(t.secondContour->GetCount(), 3);
    EXPECT_FALSE(t.walls->IsEmpty());
}

// The analysis after a swept profile went: the state found again from the geometry (a closed
// contour that was recorded open becomes closed) and its lists made once, not added to.
TEST(Profiles, AnalyseProfileFindsTheStateAndRemakesTheLists)
{
    IntersectionScope intersections;
    CTestDocument doc;
    auto* sheet = new CProfils_PSheet(nullptr, CString());
    sheet->GetGeomPage()->d.SetValue(3.0);
    CProfils_builded r(sheet, 1);
    for (CSegment_type* s : Segments({CVector(0, 0, -3), CVector(10, 0, -3), CVector(10, 10, -3)}, true))
        r.geometry->AddTail(s);
    r.GetRecord()->contourState = 2;
    r.secondContour->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(1, 0, 0)));
    for (int run = 0; run < 2; ++run) {
        r.AnalyseProfile();
        EXPECT_EQ(r.GetRecord()->contourState, 0) << run;
        EXPECT_EQ(r.secondContour->GetCount(), 3) << run;
        EXPECT_EQ(r.walls->GetCount(), 3) << run;
    }
    // Opened: a wall at its start as well.
    delete r.geometry->RemoveTail();
    r.AnalyseProfile();
    EXPECT_EQ(r.GetRecord()->contourState, 2);
    EXPECT_EQ(r.secondContour->GetCount(), 2);
    EXPECT_EQ(r.walls->GetCount(), 3);
}

// Scaled or mirrored, a plug-in's profile loses its plug-in and keeps its references; a
// built-in page's name and an empty one stay.
TEST(Profiles, ReleaseShapePageKeepsTheReferencesOnThePlainPage)
{
    for (const char* path : {"/opt/formes/roue.so", "**2**", ""}) {
        auto* sheet = new CProfils_PSheet(nullptr, CString(path));
        sheet->BuildPages();
        CProfils_builded r(sheet, 1);
        r.SetReferences(30, 1, 2, 3, -4);
        r.ReleaseShapePage();
        const std::string name = path;
        EXPECT_EQ(std::string(r.GetRecord()->pluginPath.GetString()), name.find('/') == 0 ? "" : name);
        double a, x, y, z, d;
        r.GetReferences(&a, &x, &y, &z, &d);
        EXPECT_EQ(std::vector<double>({a, x, y, z, d}), std::vector<double>({30, 1, 2, 3, -4})) << path;
        EXPECT_NE(r.GetPage(), nullptr);
    }
}

// Editing runs the item's own sheet; anything but OK gives the values back.
TEST(Profiles, EditRestoresTheSheetUnlessConfirmed)
{
    Item g(1);
    g.item->GetPage()->name = "avant";
    for (int answer : {IDCANCEL, IDOK}) {
        UiTestReset();
        COneUsinage* seen = nullptr;
        UiTestPushDialogStep([&](CDialog& d) {
            auto& sheet = static_cast<CProfils_PSheet&>(d);
            seen = sheet.GetProfile();
            sheet.GetGeomPage()->name = "après";
            sheet.GetGeomPage()->d.SetValue(9.0);
            sheet.EndDialog(answer);
        });
        EXPECT_EQ(g.item->Edit(), answer);
        EXPECT_EQ(seen, g.item);
        const bool kept = answer == IDOK;
        EXPECT_STREQ(g.item->GetPage()->name.GetString(), kept ? "après" : "avant");
        EXPECT_EQ(g.item->GetPage()->d.GetValue(), kept ? 9.0 : 5.0);
        // The definitions are the edit's either way.
        EXPECT_EQ(g.item->GetDefUsiList()->GetCount(), 1);
    }
    // The machining's shape record names the path's start.
    PP_Mivo_SHAPE_INFOS info{};
    g.machinings[0]->GetTreeInfo(&info);
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(g.machinings[0]->GetPathStart(&x, &y, &z), 1);
    EXPECT_EQ(CVector(info.Ref_X, info.Ref_Y, info.Ref_Z).Dist(CVector(x, y, z)), 0.0);
    EXPECT_EQ(info.Strategy, 5);
}
