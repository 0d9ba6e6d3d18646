// The contour strategies through the dispatcher on a real operation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "base/msgbox.h"
#include "geometry/Arc_type.h"
#include "milling/StrategyContour.h"
#include "milling/PathList.h"
#include "MillingFixture.h"
#include "SpatialTestUtil.h"

using namespace milling_fixture;
using namespace path_test;

namespace {

struct ContourTest : ::testing::Test, Milling {
    CGrElemTree* slot = nullptr;
    std::unique_ptr<CPathContext> context;
    ContourTest()
    {
        cycle->prof_pass_type = 1;
        cycle->z_prof_pass.SetValue(5.0);
        cycle->plunge_x = -20;
        cycle->plunge_y = -20;
        cycle->plunge_z = 2;
        cycle->overlap = "-2";
        ListTool().diameter.SetValue(6.0);
    }
    ~ContourTest() override { DeleteElems(slot); delete slot; }
    CTool& ListTool()
    {
        CToolListPage page(CToolListPage::IDD_DOCUMENT);
        return *page.GetTool(definition->tool_index);
    }
    // The rectangle 0..40 x 0..30, counter-clockwise or not.
    void Rectangle(bool ccw)
    {
        std::vector<CVector> p{CVector(0, 0, 0), CVector(40, 0, 0), CVector(40, 30, 0), CVector(0, 30, 0)};
        if (!ccw)
            std::reverse(p.begin(), p.end());
        AddPolygon(*op->geometry, p, true);
    }
    BYTE Compute(int strategy, double depth = 5.0)
    {
        cycle->strategy = strategy;
        context = Context(0.0, depth);
        context->profileSet.AddClosedRuns(*context);
        return Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot);
    }
};

// The signed distance of p from the rectangle 0..40 x 0..30 (negative inside).
double RectDistance(const CVector& p)
{
    return spatial_test::RectangleDistance(p, 0, 0, 40, 30);
}

// The contour moves of every chain: between the end of its lead-in block (or its first
// cutting move) and the start of its lead-out block, at the level z.
std::vector<CGeometrie*> ContourMoves(const CGraphicElemList& path, double z)
{
    std::vector<CGeometrie*> v;
    bool out = false;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() == 5) {
            const int k = static_cast<CTech_infos_type*>(e)->GetKind();
            if (k == TECH_EXIT_BEGIN || k == TECH_BLOCK_BEGIN)
                out = true;
            if (k == TECH_BLOCK_END || k == TECH_EXIT_END)
                out = false;
            continue;
        }
        if (out || !e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        if (std::fabs(Elem_StartPoint(*g).z - z) < 1e-9 && std::fabs(Elem_EndPoint(*g).z - z) < 1e-9)
            v.push_back(g);
    }
    return v;
}

// The side passes in cutting order: (level, distance from the rectangle) of each run of
// contour moves, consecutive repeats merged.
std::vector<std::pair<double, double>> SidePasses(const CGraphicElemList& path)
{
    std::vector<std::pair<double, double>> v;
    bool out = false;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() == 5) {
            const int k = static_cast<CTech_infos_type*>(e)->GetKind();
            out = k == TECH_EXIT_BEGIN || k == TECH_BLOCK_BEGIN ? true
                : k == TECH_BLOCK_END || k == TECH_EXIT_END     ? false
                                                                : out;
            continue;
        }
        if (out || !e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (std::fabs(a.z - b.z) > 1e-9 || a.z > 0.0 || a.DistXY(b) < 1e-6)
            continue;
        CVector m(0, 0, 0);
        g->GetPointAt(0.5, &m);
        const double d = std::round(RectDistance(m) * 1000.0) / 1000.0;
        if (v.empty() || v.back().first != a.z || v.back().second != d)
            v.emplace_back(a.z, d);
    }
    return v;
}

// The signed area the level's contour moves sweep round (positive counter-clockwise).
double TurnAt(const CGraphicElemList& path, double z)
{
    double area = 0.0;
    for (CGeometrie* g : ContourMoves(path, z)) {
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

}  // namespace

TEST_F(ContourTest, ContouringRunsAtTheRadiusAndTheAllowance)
{
    for (bool ccw : {true, false}) {
        SCOPED_TRACE(ccw ? "outside" : "inside");
        op->ClearToolpath();
        op->geometry->DeleteAll();
        Rectangle(ccw);
        cycle->side_offset.SetValue(0.5);
        ASSERT_EQ(Compute(6), 1);
        const std::vector<CGeometrie*> moves = ContourMoves(*op->path, -5.0);
        ASSERT_FALSE(moves.empty());
        int arcs = 0;
        for (CGeometrie* g : moves) {
            for (int i = 0; i <= 16; ++i) {
                CVector p(0, 0, 0);
                g->GetPointAt(i / 16.0, &p);
                EXPECT_NEAR(RectDistance(p), ccw ? 3.5 : -3.5, 0.0005) << Describe(g);
            }
            if (g->GetType() == 3) {
                ++arcs;
                const CVector c = static_cast<CArc_type*>(g)->GetCentre();
                EXPECT_NEAR(std::fabs(static_cast<CArc_type*>(g)->GetRadius()), 3.5, 1e-9);
                EXPECT_NEAR(std::min(c.x, 40 - c.x) + std::min(c.y, 30 - c.y), 0.0, 1e-9);
            }
        }
        EXPECT_EQ(arcs, ccw ? 4 : 0);
        EXPECT_EQ(Describe(op->path->GetHead()), "K7:12000");
        EXPECT_EQ(Describe(op->path->GetTail()), "K6:12000");
    }
}

TEST_F(ContourTest, SidePassesAndTheirOrder)
{
    Rectangle(true);
    // Path following with an allowance of 0 runs on the contour; it applies no side step.
    cycle->contour_number = 3.7;
    ASSERT_EQ(Compute(7), 1);
    for (const auto& p : SidePasses(*op->path))
        EXPECT_EQ(p.second, 0.0);
    // Contouring: 0 and 0.9 give one side pass, 3.7 three, the first 2 steps further out.
    struct Case {
        double number;
        int priority;
        std::vector<std::pair<double, double>> passes;
    };
    const Case cases[] = {
        {0.0, 0, {{-5, 3}, {-10, 3}}},
        {0.9, 0, {{-5, 3}, {-10, 3}}},
        {3.7, 0, {{-5, 7}, {-5, 5}, {-5, 3}, {-10, 7}, {-10, 5}, {-10, 3}}},
        {3.7, 1, {{-5, 7}, {-10, 7}, {-5, 5}, {-10, 5}, {-5, 3}, {-10, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.number << " priority " << c.priority);
        op->ClearToolpath();
        cycle->contour_number = c.number;
        cycle->z_priority = c.priority;
        ASSERT_EQ(Compute(6, 10.0), 1);
        EXPECT_EQ(SidePasses(*op->path), c.passes);
    }
}

// CORNER_TYPE 2 and 3 move every chain by the MAX_ANGLE value before the passes, one each
// way; below 2 or with a value of 0 the chain stays.
TEST_F(ContourTest, CornerTypeMovesTheChainsFirst)
{
    Rectangle(true);
    struct Case {
        int type;
        double value;
    } cases[] = {{1, 1.0}, {2, 0.0004}, {2, 1.0}, {3, 1.0}, {4, 1.0}};
    double moved[5] = {};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(::testing::Message() << cases[i].type << " " << cases[i].value);
        op->ClearToolpath();
        cycle->corner_type = cases[i].type;
        cycle->max_angle.SetValue(cases[i].value);
        ASSERT_EQ(Compute(7), 1);
        const auto passes = SidePasses(*op->path);
        ASSERT_EQ(passes.size(), 1u);
        EXPECT_EQ(passes[0].first, -5.0);
        moved[i] = passes[0].second;
        // The moved chain keeps its distance all round (arcs at the convex corners).
        for (CGeometrie* g : ContourMoves(*op->path, -5.0))
            for (int j = 0; j <= 8; ++j) {
                CVector p(0, 0, 0);
                g->GetPointAt(j / 8.0, &p);
                EXPECT_NEAR(RectDistance(p), moved[i], 0.0005) << Describe(g);
            }
    }
    EXPECT_EQ(moved[0], 0.0);
    EXPECT_EQ(moved[1], 0.0);
    EXPECT_EQ(std::fabs(moved[2]), 1.0);
    EXPECT_EQ(moved[3], -moved[2]);
    EXPECT_EQ(moved[4], -moved[2]);
}

TEST_F(ContourTest, BothWaysAlternateWithTheOffsetOnOneSide)
{
    Rectangle(true);
    cycle->sens = 2;
    for (int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        op->ClearToolpath();
        ListTool().cut_conditions.sens = flag;
        ASSERT_EQ(Compute(6, 15.0), 1);
        EXPECT_EQ(SidePasses(*op->path),
                  (std::vector<std::pair<double, double>>{{-5, 3}, {-10, 3}, {-15, 3}}));
        const double t0 = TurnAt(*op->path, -5), t1 = TurnAt(*op->path, -10), t2 = TurnAt(*op->path, -15);
        EXPECT_LT(t0 * t1, 0.0);
        EXPECT_GT(t0 * t2, 0.0);
        // Both ways writes no subprograms.
        EXPECT_EQ(SubprogramKinds(*op->path), "");
    }
}

TEST_F(ContourTest, SubprogramsAndCompensation)
{
    Rectangle(true);
    ASSERT_EQ(Compute(6, 15.0), 1);
    EXPECT_EQ(SubprogramKinds(*op->path), "2 3 4 3 4 3");
    EXPECT_TRUE(SubprogramsBalanced(*op->path));
    // A ramp plunge suppresses them.
    op->ClearToolpath();
    cycle->plunge_type = 2;
    ASSERT_EQ(Compute(6, 15.0), 1);
    EXPECT_EQ(SubprogramKinds(*op->path), "");
    cycle->plunge_type = 0;

    // The optimised part path: compensation records on the tool-centre path, the reference
    // path (the contour moved by the allowance) into the empty slot.
    op->ClearToolpath();
    cycle->corrector = 2;
    cycle->side_offset.SetValue(0.5);
    ListTool().cor_radius.SetValue(6);
    ASSERT_EQ(Compute(6), 1);
    const std::string path = Describe(*op->path);
    EXPECT_NE(path.find("K10:6"), std::string::npos) << path;
    EXPECT_NE(path.find("K11:6"), std::string::npos) << path;
    ASSERT_NE(slot, nullptr);
    const std::vector<CGeometrie*> reference = ContourMoves(*slot, -5.0);
    ASSERT_FALSE(reference.empty()) << Describe(*slot);
    for (CGeometrie* g : reference) {
        CVector m(0, 0, 0);
        g->GetPointAt(0.5, &m);
        EXPECT_NEAR(RectDistance(m), 0.5, 0.0005) << Describe(g);
    }
    // An existing slot is left as it is.
    const int kept = slot->GetCount();
    op->ClearToolpath();
    ASSERT_EQ(Compute(6), 1);
    EXPECT_EQ(slot->GetCount(), kept);
}

TEST_F(ContourTest, TooLargeAnApproachDistance)
{
    Rectangle(false);
    std::vector<std::string> shown;
    MessageBoxHandler old = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        shown.push_back(r.text.GetString());
        return IDOK;
    });
    cycle->plunge_position = 1;
    cycle->plunge_x = 40;  // no room inside a 40 x 30 rectangle
    ASSERT_EQ(Compute(6), 1);
    SetMessageBoxHandler(old);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Distance d'approche Trop Grande !");
    // The stored plunge X, Y (the page's fixed point) may lie in the material: the automatic
    // position stays and the tool goes down onto the pass's own start.
    EXPECT_EQ(cycle->plunge_position, 1);
    ASSERT_FALSE(ContourMoves(*op->path, -5.0).empty());
    CVector first(0, 0, 0);
    ASSERT_TRUE(Chain_First_Start(&first, op->path));
    CGeometrie* pass = nullptr;
    for (CGeometrie* g : GeomElems(*op->path))
        if (!pass && g && Elem_StartPoint(*g).z < -5.0 + 1e-9 && Elem_EndPoint(*g).z < -5.0 + 1e-9)
            pass = g;
    ASSERT_TRUE(pass);
    EXPECT_LT(first.DistXY(Elem_StartPoint(*pass)), 1e-6) << Describe(*op->path);
}

TEST_F(ContourTest, ASweptSectionStartingDownwardsTurnsTheApproachSide)
{
    // An approach distance of 20 has room beside the rectangle only on its outside: which
    // side it goes to follows the swept section's start direction.
    Rectangle(true);
    cycle->plunge_position = 1;
    cycle->plunge_x = 20;
    struct Case {
        double dy;  // the section's start direction, Y up
        bool tooFar;
    } cases[] = {{0.0, false}, {1.0, false}, {-1.0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dy);
        CGrElemTree section;
        if (k.dy != 0.0)
            section.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(0.5, 5 * k.dy, 0)));
        op->sweptSection = k.dy != 0.0 ? &section : nullptr;
        op->ClearToolpath();
        cycle->plunge_position = 1;
        std::vector<std::string> shown;
        MessageBoxHandler old = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
            shown.push_back(r.text.GetString());
            return IDOK;
        });
        Compute(6);
        SetMessageBoxHandler(old);
        op->sweptSection = nullptr;
        section.DeleteAll();
        // Without a section and with an upward one the distance keeps its sign (to the
        // right of the counter-clockwise contour: outside); downwards it is negated.
        EXPECT_EQ(!shown.empty(), k.tooFar);
    }
}

TEST_F(ContourTest, TooLargeARetractDistance)
{
    Rectangle(false);
    std::vector<std::string> shown;
    MessageBoxHandler old = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        shown.push_back(r.text.GetString());
        return IDOK;
    });
    cycle->retract_position = 1;
    cycle->retract_x = 40;
    // The plunge where the tool fits (the fixed default, the rectangle's corner, is refused
    // with a message of its own).
    cycle->plunge_position = 1;
    ASSERT_EQ(Compute(6), 1);
    SetMessageBoxHandler(old);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Distance de retraction Trop Grande !");
    EXPECT_EQ(cycle->retract_position, 2);
}

TEST_F(ContourTest, EntryPointOnTheContourOpensThePassThereAndTheToolRisesAtTheEnd)
{
    Rectangle(true);
    // 0.0004 from the contour: on it; the pass starts beside it. 0.001: off it.
    struct Case {
        double offset;
        CVector start;
    };
    for (const Case& c : {Case{0.0004, CVector(20, -3, -5)}, Case{0.001, CVector(0, -3, -5)}}) {
        SCOPED_TRACE(c.offset);
        op->ClearToolpath();
        cycle->entry_point = CVector(20, c.offset, 0);
        ASSERT_EQ(Compute(6), 1);
        const std::vector<CGeometrie*> moves = ContourMoves(*op->path, -5.0);
        ASSERT_FALSE(moves.empty());
        EXPECT_NEAR(Elem_StartPoint(*moves.front()).Dist(c.start), 0.0, 1e-6) << Describe(*op->path);
        // The last point lies 7 below the approach height: a type-6 rise to it, then the
        // spindle stop.
        CGraphicElem* tail = op->path->GetTail();
        POSITION pos = op->path->GetTailPosition();
        op->path->GetPrev(pos);
        CGraphicElem* rise = op->path->GetAt(pos);
        EXPECT_EQ(Describe(tail), "K6:12000");
        ASSERT_EQ(rise->GetType(), 7);
        EXPECT_EQ(static_cast<CGoto_type*>(rise)->GetMoveType(), 6);
        EXPECT_NEAR(static_cast<CGoto_type*>(rise)->GetProgrammed().z, 2.0, 1e-9);
        EXPECT_EQ(static_cast<CGoto_type*>(rise)->GetSpeed(), FEEDS[FEED_RISE]);
    }
}

#include "operations/ProfilsUser.h"

TEST(ContourFromAProfileOperation, TheOperationComputesItsContour)
{
    // A user profile's and a built profile's machining on a counter-clockwise rectangle
    // compute their path through the dispatcher: "Contournage" beside the rectangle at the
    // tool radius, "Suivi Trajectoire" on it.
    struct Case {
        bool built;
        int strategy;
        double distance;
    } cases[] = {{false, 6, 5.0}, {true, 6, 5.0}, {true, 7, 0.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.built << " " << k.strategy);
        Milling m;
        CGrElemTree geometry, walls, second;
        AddPolygon(geometry, {CVector(0, 0, 0), CVector(40, 0, 0), CVector(40, 30, 0), CVector(0, 30, 0)}, true);
        CDoubleArray angles;
        CByteArray types;
        CStringArray overlaps;
        CDefUsi* definition = new CDefUsi;
        CCycles_fraisage* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, nullptr, 0, 0);
        cycle->strategy = k.strategy;
        cycle->plunge_x = -20;
        cycle->plunge_y = -20;
        definition->SetCycle(cycle);
        definition->CreateStrategies(CStrategies::MODE_MILLING);
        definition->tool_index = m.definition->tool_index;
        CProfils_user* op = k.built
            ? new CProfils_builded(nullptr, definition, 7, 0, &geometry, &walls, &second, &geometry, &second,
                                   nullptr, &angles, &types, &overlaps, nullptr)
            : new CProfils_user(nullptr, definition, 7, 0, &geometry, &walls, &second, &geometry, &second,
                                nullptr, &angles, &types, &overlaps, nullptr);
        m.doc.Add(op);
        op->ComputeToolpath();
        const std::vector<std::pair<double, double>> passes = SidePasses(*op->path);
        ASSERT_FALSE(passes.empty()) << Describe(*op->path);
        for (const auto& p : passes)
            EXPECT_EQ(p.second, k.distance) << Describe(*op->path);
        EXPECT_EQ(Describe(op->path->GetTail()), "K6:12000");
        geometry.DeleteAll();
    }
}

TEST_F(ContourTest, TheStartPassesOverLeadingRoundingArcs)
{
    // Followed as drawn: a counter-clockwise rectangle that starts with two arcs at its corner
    // (0, 0). Marked as rounding arcs they are passed over and the pass starts in the middle
    // of the side after them; unmarked, in the middle of the first arc.
    for (bool marked : {true, false}) {
        SCOPED_TRACE(marked);
        op->ClearToolpath();
        op->geometry->DeleteAll();
        CArc_type* a1 = NewArc(CVector(3, 3, 0), 3, M_PI, 1.25 * M_PI, 1);
        CArc_type* a2 = NewArc(CVector(3, 3, 0), 3, 1.25 * M_PI, 1.5 * M_PI, 1);
        if (marked) {
            a1->SetFilletMark(2);
            a2->SetFilletMark(2);
        }
        op->geometry->AddTail(a1);
        op->geometry->AddTail(a2);
        AddPolygon(*op->geometry,
                   {CVector(3, 0, 0), CVector(40, 0, 0), CVector(40, 30, 0), CVector(0, 30, 0), CVector(0, 3, 0)},
                   false);
        cycle->plunge_position = 2;
        cycle->plunge_x = 0;
        cycle->retract_position = 2;
        cycle->retract_x = 1;
        ASSERT_EQ(Compute(7), 1);
        const std::vector<CGeometrie*> moves = ContourMoves(*op->path, -5.0);
        ASSERT_FALSE(moves.empty());
        const CVector expected =
            marked ? CVector(21.5, 0, -5) : CVector(3 - 3 * std::cos(0.125 * M_PI), 3 - 3 * std::sin(0.125 * M_PI), -5);
        EXPECT_LT(Elem_StartPoint(*moves.front()).Dist(expected), 1e-6) << Describe(*op->path);
    }
}

TEST_F(ContourTest, AnEndAboveTheApproachHeightRisesAboveTheGroup)
{
    // The approach height 8 below the top, the level 5 below it: the path ends above the
    // approach height and rises to 2 above the top of the group head's box (the rectangle
    // at 0).
    Rectangle(true);
    cycle->plunge_z = -8;
    ASSERT_EQ(Compute(6), 1);
    CGraphicElem* rise = nullptr;
    for (POSITION pos = op->path->GetHeadPosition(); pos;) {
        CGraphicElem* e = op->path->GetNext(pos);
        if (e->GetType() == 7)
            rise = e;
    }
    ASSERT_NE(rise, nullptr) << Describe(*op->path);
    EXPECT_EQ(static_cast<CGoto_type*>(rise)->GetMoveType(), 6);
    EXPECT_NEAR(static_cast<CGoto_type*>(rise)->GetProgrammed().z, 2.0, 1e-9) << Describe(*op->path);
    EXPECT_EQ(Describe(op->path->GetTail()), "K6:12000");
}
