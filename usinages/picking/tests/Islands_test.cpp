// The islands of milling machinings in the transformation commands: the island operations
// moved before the entry that brings their machining, each at most once in a walk (so that two
// machinings naming each other's groups end), and the islands of copies turned to the copies.
#include "PickFixture.h"

#include "picking/TransformSelection.h"
#include "tools/Cycles_fraisage.h"

using pickfix::PickViewTest;

namespace {

struct MillingOp : CTestOperation {
    explicit MillingOp(int group) : CTestOperation(group, 5), cycle(nullptr, 0, nullptr, 0, 0) {}
    CCyclesUsi* GetCycle() const override { return const_cast<CCycles_fraisage*>(&cycle); }
    CCycles_fraisage cycle;
};

class IslandsTest : public PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        frame->SetCommandCallback(nullptr);
    }
    // A milling machining (its own group head is another item) with its island groups.
    MillingOp* Machining(std::initializer_list<int> islands)
    {
        auto* item = new CTestOperation(d->GetNewGroupNumber(), 5);
        item->strategy = -1;
        d->m_Usinages.AddTail(item);
        auto* m = new MillingOp(item->group);
        m->strategy = 0;
        m->cycle.island_groups = islands;
        d->m_Usinages.AddTail(m);
        return m;
    }
    COneUsinage* Item()
    {
        auto* item = new CTestOperation(d->GetNewGroupNumber(), 5);
        item->strategy = -1;
        d->m_Usinages.AddTail(item);
        return item;
    }
};

}  // namespace

TEST_F(IslandsTest, IslandsComeBeforeTheirMachining)
{
    COneUsinage* island1 = Item();
    COneUsinage* island2 = Item();
    MillingOp* m = Machining({island1->group, island2->group});
    COneUsinage* other = Item();
    std::vector<COneUsinage*> list = {other, m, island1, island2};
    Order_Islands_First(d, list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], other);
    EXPECT_EQ(list[1], island1);
    EXPECT_EQ(list[2], island2);
    EXPECT_EQ(list[3], m);
}

TEST_F(IslandsTest, MachiningsNamingEachOthersIslandsEnd)
{
    MillingOp* a = Machining({});
    MillingOp* b = Machining({});
    COneUsinage* headA = d->FindUsinageByGroup(a->group);
    COneUsinage* headB = d->FindUsinageByGroup(b->group);
    a->cycle.island_groups = {b->group};
    b->cycle.island_groups = {a->group};
    std::vector<COneUsinage*> list = {a, b};
    // The heads of the groups are the islands: put them in the list too.
    list.push_back(headA);
    list.push_back(headB);
    Order_Islands_First(d, list);
    EXPECT_EQ(list.size(), 4u);
}

TEST_F(IslandsTest, CopiesReferToTheIslandsCopies)
{
    COneUsinage* island = Item();
    COneUsinage* kept = Item();
    MillingOp* m = Machining({island->group, kept->group});
    COneUsinage* copy = Item();
    const int keptGroup = kept->group;
    Remap_Island_Copies(d, {{island, copy}}, m);
    ASSERT_EQ(m->cycle.island_groups.size(), 2u);
    EXPECT_EQ(m->cycle.island_groups[0], copy->group);
    EXPECT_EQ(m->cycle.island_groups[1], keptGroup);
}
