// Auxiliary functions in the shop document's machining order, post-processed through the real
// plug-in on its configuration fixture: the NC file gains the plug-in's blocks for them where
// they stand, and nothing else.
#include "NexolinEndToEnd.h"
#include "PpsAuxFunctions.h"
#include "PpsShopDocument.h"

namespace {

using NexolinAuxTest = NexolinEndToEndTest;

std::string Joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

TEST_F(NexolinAuxTest, FunctionsBetweenTheContourAndThePocketWriteTheirBlocksThere)
{
    const std::vector<std::pair<int, std::vector<const char*>>> group = {
        {1, {"Normal"}}, {2, {"Lateral"}}, {3, {"Marche Sens Anti-Horaire", "1500"}}, {0, {"RETOURNER PIECE"}}};
    auto run = [&](int after) {
        EXPECT_TRUE(shopdoc::OpenShopDocument(doc, data + "/part1.usi"));
        UseFixture();
        if (after >= 0)
            auxfn::AddGroup(doc, after, group);
        doc.RecomputeToolpaths();
        return auxfn::Unnumbered(RunFixture());
    };
    const std::vector<std::string> base = run(-1);
    const std::vector<std::string> afterFirst = run(0);
    const std::vector<std::string> afterSecond = run(1);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const auxfn::Insertion a = auxfn::Inserted(base, afterFirst);
    const auxfn::Insertion b = auxfn::Inserted(base, afterSecond);
    EXPECT_FALSE(a.other) << Joined(afterFirst);
    EXPECT_FALSE(b.other) << Joined(afterSecond);
    // The stop, the side coolant and the comment in the fixture's blocks; the spindle is modal
    // in this dialect (its M code and speed go with the next move, here the next operation's
    // own start), so it writes no block of its own.
    const std::vector<std::string> expected = {"M0", "M7", "(RETOURNER PIECE)"};
    EXPECT_EQ(a.lines, expected);
    EXPECT_EQ(b.lines, expected);
    EXPECT_LT(a.at, b.at);
    EXPECT_GT(a.at, 3u);
}

}  // namespace
