// The shop document from its file: real operations whose paths the strategies compute,
// post-processed through the real plug-in and read back by the independent CL reader against
// the host's elements.
#include "DruvaneEndToEnd.h"
#include "PpsShopDocument.h"

namespace {

class DruvaneDocumentTest : public DruvaneEndToEndTest {
protected:
    void OpenShop()
    {
        ASSERT_TRUE(shopdoc::OpenShopDocument(doc, data + "/part1.usi"));
        specs = shopdoc::ShopHoleSpecs();
        firstHoleOp = shopdoc::SHOP_FIRST_HOLE_OP;
    }
};

TEST_F(DruvaneDocumentTest, TheBuiltDocumentAndItsFilePostProcessAlike)
{
    shopdoc::BuildShopDocument(doc);
    const std::string built = RunProgram();
    ASSERT_FALSE(built.empty());
    OpenShop();
    EXPECT_EQ(RunProgram(), built);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_F(DruvaneDocumentTest, TheShopDocumentReadsBackAsTheHostsElements)
{
    OpenShop();
    const std::vector<HostMove> host = HostMoves();
    ASSERT_GT(host.size(), 30u);
    const std::string cl = RunProgram();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const ClProgram p = ReadCl(cl);
    EXPECT_EQ(p.partno, "P1");
    EXPECT_EQ(Compare(p, host, specs, 0.01), std::vector<std::string>());
    // The tools loaded in turn with their radii; the contour by its tool centre path, with no
    // compensation record; the four holes of one pass drilled in their cycle, the holes of four
    // passes (no pause) by a subprogram of relative moves called at each hole.
    EXPECT_EQ(p.tools, (std::vector<int>{1, 2}));
    EXPECT_EQ(p.cutters, (std::vector<double>{3, 2.5}));
    // The contour's corrector is 1, the tool centre path: its path is offset already and no
    // compensation is asked of the controller.
    EXPECT_EQ(p.cutcoms, std::vector<std::string>());
    int holes = 0, circles = 0;
    for (const ClMove& m : p.moves) {
        holes += m.kind == ClMove::Hole ? 1 : 0;
        circles += m.kind == ClMove::Circle ? 1 : 0;
    }
    EXPECT_EQ(holes, 4);
    EXPECT_EQ(p.defined, 1);
    EXPECT_EQ(p.called, 2);
    EXPECT_GE(circles, 6);
    // A radius or a depth changed in a copy makes the reader fail.
    for (const auto& d : std::vector<std::pair<std::string, std::string>>{{"DEPTH, 8.", "DEPTH, 7."}, {"CIRCLE / 20., 33., -2.,0.,0.,-1., 4.", "CIRCLE / 20., 33., -2.,0.,0.,-1., 4.5"}}) {
        std::string damaged = ReplaceFirst(cl, d.first, d.second);
        ASSERT_NE(damaged, cl) << d.first;
        EXPECT_FALSE(Compare(ReadCl(damaged), host, specs, 0.01).empty()) << d.first;
    }
}

}  // namespace
