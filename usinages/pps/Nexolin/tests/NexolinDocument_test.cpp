// The shop document from its file: real operations whose paths the strategies compute,
// post-processed through the real plug-in and read back by the independent reader against the
// host's elements.
#include "NexolinEndToEnd.h"
#include "PpsShopDocument.h"

namespace {

class NexolinDocumentTest : public NexolinEndToEndTest {
protected:
    // The shop document opened from its file, with the machine settings of the run fixture.
    void OpenShop()
    {
        const bool whole = shopdoc::OpenShopDocument(doc, data + "/part1.usi");
        ASSERT_TRUE(whole);
        UseFixture();
        specs = shopdoc::ShopHoleSpecs();
        firstHoleOp = shopdoc::SHOP_FIRST_HOLE_OP;
    }
    // The fixture's dialect; the operations' frame writes its origin name as a block.
    GcodeDialect ShopDialect() const
    {
        GcodeDialect d = Dialect();
        d.originCommands = {"DEFAULT"};
        return d;
    }
};

TEST_F(NexolinDocumentTest, TheBuiltDocumentAndItsFilePostProcessAlike)
{
    UseFixture();
    shopdoc::BuildShopDocument(doc);
    const std::string built = RunFixture();
    ASSERT_FALSE(built.empty());
    if (const char* out = getenv("PPS_WRITE_SHOP_DOCUMENT"))
        ASSERT_TRUE(doc.OnSaveDocument(out));
    OpenShop();
    EXPECT_EQ(RunFixture(), built);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_F(NexolinDocumentTest, TheShopDocumentReadsBackAsTheHostsElements)
{
    OpenShop();
    // Real operations: two rectangles machined by the mill, two hole sets by the drill, each
    // with its opening sequence and its computed passes.
    std::vector<COneUsinage*> order;
    for (POSITION pos = doc.m_SortedUsinages.GetHeadPosition(); pos;)
        order.push_back(doc.m_SortedUsinages.GetNext(pos));
    ASSERT_EQ(order.size(), 4u);
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i]->GetKind(), i < 2 ? KIND_POCKET : KIND_HOLES) << i;
        EXPECT_FALSE(order[i]->IsGeometryItem()) << i;
        EXPECT_FALSE(order[i]->path->IsEmpty()) << i;
        EXPECT_FALSE(order[i]->linkMoves.IsEmpty()) << i;
    }

    const std::vector<HostMove> host = HostMoves();
    ASSERT_GT(host.size(), 30u);
    const std::string nc = RunFixture();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const GcodeProgram p = ReadGcode(nc, ShopDialect());
    EXPECT_EQ(Compare(p, host, CycleHoles(), HolesPerOp(specs), 0.01), std::vector<std::string>());
    // The tools loaded in turn; the contour cut by its tool centre path (the mill's corrector
    // is 1: the path is offset already and no compensation is asked); the pocket's entries as helical blocks; its second level a repeat of the first.
    EXPECT_EQ(p.tools, (std::vector<int>{1, 2}));
    int compensated = 0, helical = 0, holes = 0;
    for (const GcodeMove& m : p.moves) {
        if (m.compensation != 40) {
            EXPECT_EQ(m.corrector, 1);
            ++compensated;
        }
        helical += m.k != 0 ? 1 : 0;
        holes += m.kind == GcodeMove::Hole ? 1 : 0;
    }
    EXPECT_EQ(compensated, 0);
    EXPECT_GE(helical, 2);
    EXPECT_EQ(holes, 7);
    EXPECT_EQ(p.ranges, 1);

    // A centre or a depth changed in a copy makes the reader fail.
    for (const auto& d : std::vector<std::pair<std::string, std::string>>{{" I3 J27", " I3 J28"}, {" Z-12 ", " Z-11 "}}) {
        const std::string damaged = ReplaceFirst(nc, d.first, d.second);
        ASSERT_NE(damaged, nc) << d.first;
        EXPECT_FALSE(Compare(ReadGcode(damaged, ShopDialect()), host, CycleHoles(), HolesPerOp(specs), 0.01).empty())
            << d.first;
    }
    // The other subprogram forms give the same motion.
    for (const char* form : {"0", "2"}) {
        Configure({{"Sp_Management_Type = \"1\"", std::string("Sp_Management_Type = \"") + form + "\""}});
        const GcodeProgram q = ReadGcode(RunFixture(), ShopDialect());
        EXPECT_EQ(Compare(q, host, CycleHoles(), HolesPerOp(specs), 0.01), std::vector<std::string>()) << form;
        EXPECT_EQ(q.moves.size(), p.moves.size()) << form;
    }
}

}  // namespace
