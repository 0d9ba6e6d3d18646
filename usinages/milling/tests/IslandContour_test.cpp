// Island contouring: the loops grown around the islands, their walk, and the strategy
// through the dispatcher on a real operation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "geometry/Referentiel.h"
#include "milling/IslandLoops.h"
#include "milling/ProfileLoading.h"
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
    ~IslandTest() override { DeleteElems(slot); delete slot; }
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


namespace {

// The loops of the set built round the loaded islands at the level -5.
struct LoopsTest : IslandTest {
    COffsetSet* Load()
    {
        cycle->strategy = 9;
        context = Context(0.0, 5.0);
        BYTE draft = 0;
        int islands = 0;
        Profiles_Load_With_Islands(*context, &draft, &islands, -5.0, 0.0, 0.0, 6.0);
        return &context->profileSet;
    }
};

}  // namespace

TEST_F(LoopsTest, RingsRoundEachIslandLinkedGroupByGroup)
{
    Pocket();
    COffsetSet* set = Load();
    EXPECT_FALSE(set->BuildIslandLoops(0, 1, 0, 3.0, 3.0, 0.0, 0.0));  // no island
    EXPECT_EQ(set->profileCount, set->sourceCount);

    RoundIsland(2, 30, 30);
    RoundIsland(3, 70, 30);
    set = Load();
    ASSERT_EQ(set->sourceCount, 3);
    // One generation: one ring of radius r + allowance round each island.
    ASSERT_TRUE(set->BuildIslandLoops(1, 1, 0, 3.0, 3.0, 0.0, 0.5));
    ASSERT_EQ(set->profileCount - set->sourceCount, 2);
    for (int k = set->sourceCount; k < set->profileCount; ++k) {
        const std::vector<CGeometrie*> run = SetRun(*set, k);
        EXPECT_TRUE(RunClosed(run, 1e-6));
        const CVector c = Elem_StartPoint(*run.front()).x < 50 ? CVector(30, 30, 0) : CVector(70, 30, 0);
        for (CGeometrie* g : run)
            for (int i = 0; i <= 16; ++i) {
                CVector p(0, 0, 0);
                g->GetPointAt(i / 16.0, &p);
                EXPECT_NEAR(p.DistXY(c), 13.5, 1e-6);
            }
    }
    // Steps the loops cannot take.
    struct Bad {
        int count;
        double step;
    } bad[] = {{2, 6.5}, {0, 0.0004}, {1, 0.0}, {0, -2.0}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.step);
        set = Load();
        EXPECT_FALSE(set->BuildIslandLoops(b.count, 1, 0, 3.0, b.step, 0.0, 0.0));
        EXPECT_EQ(set->profileCount, set->sourceCount);
    }
    // Unlimited: the rings grow until they merge; each loop is linked with the loops of its
    // own pass and of the passes next to it, and with no other.
    set = Load();
    ASSERT_TRUE(set->BuildIslandLoops(0, 1, 0, 3.0, 3.0, 0.0, 0.0));
    int merged = 0;
    for (int i = set->sourceCount; i < set->profileCount; ++i) {
        const CVector a = Elem_StartPoint(*SetRun(*set, i).front());
        (void)a;
        CVector lo, hi;
        lo = set->boxMin[i];
        hi = set->boxMax[i];
        merged += lo.x < 30 && hi.x > 70 ? 1 : 0;
        for (int j = set->sourceCount; j < set->profileCount; ++j) {
            if (i == j)
                continue;
            const bool linked = std::find(set->links[i].begin(), set->links[i].end(), j) != set->links[i].end();
            EXPECT_EQ(linked, std::abs(set->pass[i] - set->pass[j]) <= 1) << i << " " << j;
        }
    }
    EXPECT_GE(merged, 1);
}

TEST_F(LoopsTest, APieceOnTheWallOffsetGoesAndItsLoopOpens)
{
    // A square island 6 above the pocket's bottom: its ring runs on the wall's offset there.
    Pocket();
    CTestOperation* i = new CTestOperation(2, KIND_POCKET);
    AddPolygon(*i->geometry, SquarePoints(40, 6, 14, false), true);
    doc.Add(i);
    cycle->island_groups.push_back(2);
    COffsetSet* set = Load();
    ASSERT_TRUE(set->BuildIslandLoops(1, 1, 0, 3.0, 3.0, 0.0, 0.0));
    ASSERT_EQ(set->profileCount - set->sourceCount, 1);
    const int k = set->sourceCount;
    EXPECT_NE(set->open[k], 0);
    const std::vector<CGeometrie*> run = SetRun(*set, k);
    EXPECT_FALSE(RunClosed(run, 1e-6));
    for (CGeometrie* g : run) {
        CVector m(0, 0, 0);
        g->GetPointAt(0.5, &m);
        EXPECT_GT(m.y, 3.0 + 1e-6) << Describe(g);
    }
    // Its ends are where the ring leaves the wall's offset.
    EXPECT_NEAR(Elem_StartPoint(*run.front()).y, 3.0, 1e-6);
    EXPECT_NEAR(Elem_EndPoint(*run.back()).y, 3.0, 1e-6);
}

TEST(CoversElem, SameSupportAndEveryPointOn)
{
    CGrElemTree list;
    list.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    list.AddTail(NewArc(CVector(0, 0, 0), 5, 0, M_PI, 1));
    struct Case {
        CGeometrie* e;
        bool covered;
    } cases[] = {
        {new CSegment_type(CVector(2, 0, 0), CVector(8, 0, 0)), true},
        {new CSegment_type(CVector(8, 0, 0), CVector(2, 0, 0)), true},    // either way
        {new CSegment_type(CVector(8, 0, 0), CVector(12, 0, 0)), false},  // beyond the end
        {new CSegment_type(CVector(2, 1, 0), CVector(8, 1, 0)), false},   // parallel
        {NewArc(CVector(0, 0, 0), 5, 0.5, 2.5, 1), true},
        {NewArc(CVector(0, 0, 0), 5, 2.5, 4.0, 1), false},  // leaves the arc
        {NewArc(CVector(0, 0, 0), 6, 0.5, 2.5, 1), false},  // other radius
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.e));
        EXPECT_EQ(Chain_Covers_Elem(*c.e, list), c.covered);
        delete c.e;
    }
    list.DeleteAll();
}

TEST_F(LoopsTest, TheWalkLinksAlongTheWallOffset)
{
    // Two square islands standing 6 above the bottom: their rings open on the wall's offset
    // (y = 3), and the walk goes from one to the other along it.
    Pocket();
    for (int g : {2, 3}) {
        CTestOperation* i = new CTestOperation(g, KIND_POCKET);
        AddPolygon(*i->geometry, SquarePoints(g == 2 ? 20 : 60, 6, 14, false), true);
        doc.Add(i);
        cycle->island_groups.push_back(g);
    }
    for (int sens : {0, 2}) {
        SCOPED_TRACE(sens);
        COffsetSet* set = Load();
        context->shortAltitudeType = 0;
        context->shortMaxDistance = 1000.0;
        ASSERT_TRUE(set->BuildIslandLoops(1, 1, 0, 3.0, 3.0, 0.0, 0.0));
        ASSERT_EQ(set->profileCount - set->sourceCount, 2);
        CGrElemTreeList out;
        ASSERT_TRUE(set->BeginLoopWalk(*context, out, 9, sens, 1));
        ASSERT_EQ(out.GetCount(), 1);
        CGrElemTree* path = out.GetHead();
        // Both loops cut, each once; the second reached along the wall's offset (the
        // rectangle 3..97 x 3..57), sens 0 the way it runs (clockwise, the long way round),
        // sens 2 the shorter way, entering the second ring at its end, backwards.
        std::vector<double> records;
        double along = 0.0;
        for (POSITION pos = path->GetHeadPosition(); pos;) {
            CGraphicElem* e = path->GetNext(pos);
            if (e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == 22)
                records.push_back(static_cast<CTech_infos_type*>(e)->GetValue());
            if (e->GetType() == 2) {
                CGeometrie* g = static_cast<CGeometrie*>(e);
                const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
                auto onWall = [](const CVector& p) {
                    return std::fabs(p.y - 3) < 1e-6 || std::fabs(p.y - 57) < 1e-6 || std::fabs(p.x - 3) < 1e-6
                        || std::fabs(p.x - 97) < 1e-6;
                };
                if (onWall(a) && onWall(b) && (std::fabs(a.x - b.x) < 1e-6 || std::fabs(a.y - b.y) < 1e-6))
                    along += g->GetLength();
            }
        }
        EXPECT_EQ(records, sens == 0 ? (std::vector<double>{0, 0}) : (std::vector<double>{0, 1}));
        EXPECT_EQ(PathGaps(*path), 0);
        for (int k = set->sourceCount; k < set->profileCount; ++k)
            EXPECT_FALSE(set->IsLinkedAnywhere(k));
        EXPECT_NEAR(along, sens == 0 ? 17 + 54 + 94 + 54 + 23 : 40, 1e-6) << Describe(*path);
        path->DeleteAll();
        delete path;
    }
}

TEST_F(LoopsTest, LoopsNoSearchReachesStayUncut)
{
    // One ring round each of two round islands: nothing joins them, the walk ends after the
    // first and the second is still to be cut.
    Pocket();
    RoundIsland(2, 30, 30);
    RoundIsland(3, 70, 30);
    COffsetSet* set = Load();
    ASSERT_TRUE(set->BuildIslandLoops(1, 1, 0, 3.0, 3.0, 0.0, 0.0));
    ASSERT_EQ(set->profileCount - set->sourceCount, 2);
    CGrElemTreeList out;
    ASSERT_TRUE(set->BeginLoopWalk(*context, out, 9, 0, 1));
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_EQ(context->passFlag, 0);  // the walk starts on its first loop
    EXPECT_EQ(Records(*out.GetHead()).find("K22:0"), 0u);
    EXPECT_EQ(CountElems(*out.GetHead(), 5) > 0, true);
    int uncut = 0;
    for (int k = set->sourceCount; k < set->profileCount; ++k)
        uncut += set->IsLinkedAnywhere(k) ? 1 : 0;
    EXPECT_EQ(uncut, 1);
    // The first loop begins where the walk starts: no move in front of it.
    CGraphicElem* first = nullptr;
    for (POSITION pos = out.GetHead()->GetHeadPosition(); pos && !first;) {
        CGraphicElem* e = out.GetHead()->GetNext(pos);
        if (e->IsContourElement())
            first = e;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetType(), 3);
    out.GetHead()->DeleteAll();
    delete out.GetHead();
}

#include <random>

#include "RandomPockets.h"

namespace {

using namespace random_shapes;

random_shapes::Shape IslandClockwiseShape(random_shapes::Shape s)
{
    const size_t n = s.points.size();
    double area = 0.0;
    for (size_t i = 0; i < n; ++i)
        area += s.points[i].x * s.points[(i + 1) % n].y - s.points[(i + 1) % n].x * s.points[i].y;
    if (area < 0.0)
        return s;
    std::reverse(s.points.begin(), s.points.end());
    std::vector<double> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = -s.bulge[(2 * n - 2 - i) % n];
    s.bulge = b;
    return s;
}

}  // namespace

TEST(IslandContourProperty, RandomPocketsStayClearOfWallAndIslands)
{
    // Random pockets with islands, a 10 mm cutter, random steps and allowances: every cutting
    // point lies in the pocket, out of the islands, at least radius + allowance from both
    // (dense sampling against the drawn shapes). MIVO_ISLAND_DUMP prints the loaded profiles
    // and the moves that fail.
    std::mt19937 rng(6142);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int withLoops = 0;
    double worst = 1e300;
    std::string worstOn, gouges;
    for (int k = 0; k < 40; ++k) {
        const double allowance = k % 2 ? 0.5 : 0.0;
        const double step = 2.0 + 6.0 * unit(rng);
        const Pocket p = RandomPocket(rng, 5.0 + allowance);
        SCOPED_TRACE(::testing::Message() << "pocket " << k << " islands " << p.islands.size() << " step "
                                          << step << " allowance " << allowance);
        Milling m;
        // Every other pocket as drawn (either direction), the others clockwise.
        BuildChain(k % 4 < 2 ? IslandClockwiseShape(p.outline) : p.outline, *m.op->geometry);
        int group = 2;
        for (const Shape& s : p.islands) {
            CTestOperation* island = new CTestOperation(group, KIND_POCKET);
            BuildChain(k % 4 < 2 ? IslandClockwiseShape(s) : s, *island->geometry);
            island->refs[3] = 0.0;
            m.doc.Add(island);
            m.cycle->island_groups.push_back(group++);
        }
        m.cycle->strategy = 9;
        m.cycle->depth_offset = 0.5;
        m.cycle->prof_pass_type = 1;
        m.cycle->z_prof_pass.SetValue(3.0);
        m.cycle->overlap = std::to_string(-step).c_str();
        m.cycle->side_offset.SetValue(allowance);
        m.cycle->island_offset.SetValue(allowance);
        m.cycle->plunge_z = 2;
        m.definition->strategies->short_transitions.altitude_type = 3;
        m.definition->strategies->short_transitions.up.SetValue(1.0);
        std::unique_ptr<CPathContext> c = m.Context(0.0, 2.5);
        CGrElemTree* slot = nullptr;
        ASSERT_EQ(Compute_Strategy_Path(m.op->path, *c, &m.op->linkMoves, &slot), 1);
        OwnedTree outline;
        BuildChain(p.outline, outline);
        std::vector<std::unique_ptr<OwnedTree>> islands;
        for (const Shape& s : p.islands) {
            islands.push_back(std::make_unique<OwnedTree>());
            BuildChain(s, *islands.back());
        }
        if (std::getenv("MIVO_ISLAND_DUMP")) {
            COffsetSet& set = c->profileSet;
            int out = 0;
            for (CGeometrie* w : GeomElems(set.wallOffset)) {
                CVector mid(0, 0, 0);
                w->GetPointAt(0.5, &mid);
                mid.z = 0;
                out += Chain_Contains_Point(outline, mid) ? 0 : 1;
            }
            std::printf("pocket %d: sources %d orientations", k, set.sourceCount);
            for (int i = 0; i < set.sourceCount; ++i)
                std::printf(" %d/%d", set.orientation[i], set.count[i]);
            std::printf(" wall offset pieces outside the outline %d of %d\n", out, set.wallOffset.GetCount());
        }
        int cutting = 0;
        bool gouged = false;
        for (CGeometrie* g : GeomElems(*m.op->path)) {
            const int n = std::max(2, static_cast<int>(std::ceil(g->GetLength() / 0.1)));
            for (int i = 0; i <= n; ++i) {
                CVector q(0, 0, 0);
                g->GetPointAt(static_cast<double>(i) / n, &q);
                // At the level (the links lift 1 above it, as the cycle's transitions say).
                if (q.z > -2.0 + 1e-6)
                    continue;
                ++cutting;
                q.z = 0.0;
                double d = DistanceToChain(q, outline);
                bool inside = Chain_Contains_Point(outline, q);
                for (const auto& island : islands) {
                    d = std::min(d, DistanceToChain(q, *island));
                    inside = inside && !Chain_Contains_Point(*island, q);
                }
                if (!inside && std::getenv("MIVO_ISLAND_DUMP"))
                    std::printf("outside %d: %s mark %d in wall offset %d\n", k, Describe(g).c_str(),
                                g->GetType() == 3 ? static_cast<CArc_type*>(g)->GetFilletMark() : -1,
                                Chain_Contains_Point(c->profileSet.wallOffset, CVector(q.x, q.y, -2)) ? 1 : 0);
                if (!inside && !gouged) {
                    gouged = true;
                    gouges += " " + std::to_string(k) + "(outside)";
                }
                if (d - 5.0 - allowance < worst) {
                    worst = d - 5.0 - allowance;
                    worstOn = Describe(g) + " in pocket " + std::to_string(k);
                }
                if (d < 5.0 + allowance - 0.0005 && !gouged) {
                    gouged = true;
                    gouges += " " + std::to_string(k);
                }
            }
        }
        if (p.islands.empty())
            EXPECT_EQ(cutting, 0);
        withLoops += cutting > 0 ? 1 : 0;
        DeleteElems(slot);
        delete slot;
    }
    EXPECT_GE(withLoops, 10);
    std::printf("island contouring: nearest cutting point %.4g beyond radius + allowance, on %s\n", worst,
                worstOn.c_str());
    EXPECT_TRUE(gouges.empty()) << "cutting moves nearer a wall or an island than radius + allowance in pockets"
                                << gouges;
}
