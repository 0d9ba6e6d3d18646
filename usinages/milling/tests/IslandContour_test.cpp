// Island contouring: the loops grown around the islands, their walk, and the strategy
// through the dispatcher on a real operation.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Referentiel.h"
#include "milling/IslandLoops.h"
#include "MillingFixture.h"

using namespace milling_fixture;
using namespace path_test;

namespace {

struct IslandTest : ::testing::Test, Milling {
    CGrElemTree* slot = nullptr;
    std::unique_ptr<CPathContext> context;
    std::vector<CVector> islandCentres;
    double islandRadius = 10.0;

    IslandTest()
    {
        cycle->prof_pass_type = 1;
        cycle->z_prof_pass.SetValue(5.0);
        cycle->overlap = "-3";
        cycle->plunge_x = 50;
        cycle->plunge_y = 5;
        cycle->plunge_z = 2;
        ListTool().diameter.SetValue(6.0);
    }
    ~IslandTest() override { delete slot; }
    CTool& ListTool()
    {
        CToolListPage page(CToolListPage::IDD_DOCUMENT);
        return *page.GetTool(definition->tool_index);
    }
    // The clockwise pocket 0..100 x 0..60.
    void Pocket()
    {
        AddPolygon(*op->geometry, {CVector(0, 0, 0), CVector(0, 60, 0), CVector(100, 60, 0), CVector(100, 0, 0)},
                   true);
    }
    void RoundIsland(int group, double x, double y)
    {
        CTestOperation* i = new CTestOperation(group, KIND_POCKET);
        // Clockwise, as the pocket: the loading turns the islands round.
        i->geometry->AddTail(NewArc(CVector(x, y, 0), islandRadius, 0, -M_PI, -1));
        i->geometry->AddTail(NewArc(CVector(x, y, 0), islandRadius, -M_PI, -2 * M_PI, -1));
        i->refs[3] = 0.0;
        doc.Add(i);
        cycle->island_groups.push_back(group);
        islandCentres.emplace_back(x, y, 0);
    }
    BYTE Compute(double depth = 5.0)
    {
        cycle->strategy = 9;
        context = Context(0.0, depth);
        return Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot);
    }
    // Nearest distance of p to the wall or an island (negative inside material).
    double Clearance(const CVector& p) const
    {
        double d = std::min({p.x, 100.0 - p.x, p.y, 60.0 - p.y});
        for (const CVector& c : islandCentres)
            d = std::min(d, p.DistXY(c) - islandRadius);
        return d;
    }
    // The loops emitted by the walk: the contour elements after each kind-22 record, up to
    // the next record of that kind or a move that leaves the level, with the record's value.
    struct Emitted {
        double direction;
        std::vector<CGeometrie*> elems;
    };
    static std::vector<Emitted> Loops(const CGraphicElemList& path)
    {
        std::vector<Emitted> v;
        bool in = false, frame = false;
        for (POSITION pos = path.GetHeadPosition(); pos;) {
            CGraphicElem* e = path.GetNext(pos);
            if (e->GetType() == 5) {
                auto* t = static_cast<CTech_infos_type*>(e);
                // (The kind 22 behind a frame record closes the frame.)
                if (t->GetKind() == 22 && !frame) {
                    v.push_back({t->GetValue(), {}});
                    in = true;
                }
                frame = t->GetKind() == TECH_MOVES_FRAME;
                in = in && !frame;
                continue;
            }
            if (in && e->IsContourElement() && e->GetType() == 3)
                v.back().elems.push_back(static_cast<CGeometrie*>(e));
        }
        return v;
    }
    // The loop of the set that holds the middle of the element; -1 for none.
    static int SetLoopOf(COffsetSet& set, CGeometrie& g)
    {
        CVector m(0, 0, 0);
        g.GetPointAt(0.5, &m);
        for (int k = set.sourceCount; k < set.profileCount; ++k)
            for (CGeometrie* e : SetRun(set, k)) {
                CVector q = m;
                if (e->IsPointOnXY(&q, 1, 1e-6))
                    return k;
            }
        return -1;
    }
};

// The signed area of the closed chain of arcs and segments (its polygon through points taken
// along it), positive counter-clockwise.
double Area(const std::vector<CGeometrie*>& elems)
{
    std::vector<CVector> p;
    for (CGeometrie* g : elems)
        for (int k = 0; k < 16; ++k) {
            CVector q(0, 0, 0);
            g->GetPointAt(k / 16.0, &q);
            p.push_back(q);
        }
    double a = 0.0;
    for (size_t i = 0; i < p.size(); ++i)
        a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return a / 2.0;
}

}  // namespace

TEST_F(IslandTest, TwoRoundIslandsEveryLoopOnceAndClearOfTheMaterial)
{
    Pocket();
    RoundIsland(2, 30, 30);
    RoundIsland(3, 70, 30);
    CReferentiel frame;
    op->attributes.SetReferential(&frame);
    ASSERT_EQ(Compute(10.0), 1);
    op->attributes.SetReferential(nullptr);
    ASSERT_NEAR(context->sideStep, 3.0, 1e-9);
    const CGrElemTree& path = *op->path;
    EXPECT_EQ(Describe(path.GetHead()), "K7:12000");
    EXPECT_EQ(Describe(path.GetTail()), "K6:12000");
    std::vector<std::string> tail;
    for (POSITION pos = path.GetTailPosition(); pos && tail.size() < 3;)
        tail.insert(tail.begin(), Describe(path.GetPrev(pos)));
    EXPECT_EQ(tail[1], "K22:0");
    EXPECT_EQ(path.GetAt(path.FindIndex(path.GetCount() - 3))->GetType(), 5);
    // No cutting move comes nearer the wall or an island than the tool radius (dense
    // sampling against the pocket's own geometry).
    double worst = 1e300;
    for (CGeometrie* g : GeomElems(path))
        for (int k = 0; k <= 200; ++k) {
            CVector p(0, 0, 0);
            g->GetPointAt(k / 200.0, &p);
            if (p.z < -1e-9)
                worst = std::min(worst, Clearance(p));
            if (p.z < -1e-9 && Clearance(p) < 3.0 - 0.0005) {
                ADD_FAILURE() << Describe(g);
                break;
            }
        }
    EXPECT_GE(worst, 3.0 - 0.0005);
    // Every loop of the last level emitted exactly once, forwards.
    COffsetSet& set = context->profileSet;
    const int loops = set.profileCount - set.sourceCount;
    EXPECT_GE(loops, 7);  // three rings round each island and the merged ones round both
    const std::vector<Emitted> emitted = Loops(path);
    ASSERT_EQ(static_cast<int>(emitted.size()), 2 * loops) << Describe(path);  // two levels
    std::vector<int> seen(static_cast<size_t>(set.profileCount), 0);
    for (size_t i = emitted.size() / 2; i < emitted.size(); ++i) {
        EXPECT_EQ(emitted[i].direction, 0.0);
        ASSERT_FALSE(emitted[i].elems.empty());
        const int k = SetLoopOf(set, *emitted[i].elems.front());
        ASSERT_GE(k, 0);
        ++seen[static_cast<size_t>(k)];
        // A closed loop comes only once the loops of the next pass number are cut.
        for (size_t j = emitted.size() / 2; j < emitted.size(); ++j) {
            const int m = SetLoopOf(set, *emitted[j].elems.front());
            if (m >= 0 && set.pass[m] == set.pass[k] + 1)
                EXPECT_LT(j, i) << k << " before " << m;
        }
    }
    for (int k = set.sourceCount; k < set.profileCount; ++k)
        EXPECT_EQ(seen[static_cast<size_t>(k)], 1) << k;
}

TEST_F(IslandTest, WithoutIslandsOnlyTheRecords)
{
    Pocket();
    ASSERT_EQ(Compute(), 1);
    for (CGeometrie* g : GeomElems(*op->path))
        EXPECT_GE(std::min(Elem_StartPoint(*g).z, Elem_EndPoint(*g).z), 0.0) << Describe(g);
    EXPECT_EQ(Describe(op->path->GetTail()), "K6:12000");
}

TEST_F(IslandTest, SenseOneCutsEveryLoopTheOtherWay)
{
    Pocket();
    RoundIsland(2, 30, 30);
    RoundIsland(3, 70, 30);
    std::vector<double> areas[2];
    for (int sens : {0, 1}) {
        op->ClearToolpath();
        cycle->sens = sens;
        ASSERT_EQ(Compute(), 1);
        for (const Emitted& e : Loops(*op->path)) {
            EXPECT_EQ(e.direction, 0.0);
            areas[sens].push_back(Area(e.elems));
        }
    }
    ASSERT_EQ(areas[0].size(), areas[1].size());
    ASSERT_FALSE(areas[0].empty());
    for (size_t i = 0; i < areas[0].size(); ++i)
        EXPECT_LT(areas[0][i] * areas[1][i], 0.0) << i;
}

TEST_F(IslandTest, AutomaticPlungeBesideTheFirstLoopAndRetractToItsRight)
{
    Pocket();
    RoundIsland(2, 30, 30);
    RoundIsland(3, 70, 30);
    cycle->plunge_position = 1;
    cycle->plunge_x = 2.0;
    cycle->retract_position = 1;
    cycle->retract_x = 1.5;
    ASSERT_EQ(Compute(), 1);
    const std::vector<Emitted> emitted = Loops(*op->path);
    ASSERT_FALSE(emitted.empty());
    CGeometrie* first = emitted.front().elems.front();
    const CVector S = Elem_StartPoint(*first);
    double dx = 0, dy = 0, dz = 0;
    first->GetStartDirection(dx, dy, dz);
    const CVector A = context->approachPoint;
    EXPECT_NEAR(A.DistXY(S), 2.0, 1e-6);
    EXPECT_GT(dx * (A.y - S.y) - dy * (A.x - S.x), 0.0);  // to the left
    // The retract point to the right of the last element's end.
    CGeometrie* last = emitted.back().elems.back();
    const CVector E = Elem_EndPoint(*last);
    const CVector Rp = context->retractPoint;
    EXPECT_NEAR(Rp.DistXY(E), 1.5, 1e-6);
    CVector t(0, 0, 0), e = E;
    last->GetTangentAt(&e, &t);
    EXPECT_LT(t.x * (Rp.y - E.y) - t.y * (Rp.x - E.x), 0.0);
}

