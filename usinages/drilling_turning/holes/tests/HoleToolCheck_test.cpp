// The holes that the machinings of a hole set leave smaller than drawn.
#include <gtest/gtest.h>

#include <string>

#include "drilling_turning/holes/HoleToolCheck.h"

namespace {

using M = HoleMachiningTool;

TEST(HoleLeftSmall, ADrillSmallerThanItsHoleIsNamedUnlessAnotherMachiningFinishesIt)
{
    // Holes are given by diameter, machinings by type, tool diameter and name. A boring bar of 16
    // clears a hole of 30, and a milling tool of 10 one of 50, so these types count as finishing
    // whatever their diameter. A drill must reach the size itself: 5.9996 passes for 6, but 12 in
    // 50 is reported.
    struct Case {
        const char* name;
        std::vector<double> holes;
        std::vector<M> machinings;
        std::vector<std::pair<double, double>> small;  // hole, tool
    } const cases[] = {
        {"a D12 drill in D50 holes", {50, 50}, {{1, 12, "D12"}}, {{50, 12}}},
        {"the drill of the hole's size", {6}, {{1, 6, "D6"}}, {}},
        {"a larger drill", {6}, {{1, 8, "D8"}}, {}},
        {"within the tolerance", {6}, {{1, 5.9996, "D6"}}, {}},
        {"a pre-drill and a reamer", {6}, {{0, 6, "A"}, {1, 5.8, "D5.8"}, {4, 6, "H7"}}, {}},
        {"a pre-drill and hole milling", {50}, {{1, 12, "D12"}, {9, 10, "F10"}}, {}},
        {"a boring bar", {30}, {{2, 10, "D10"}, {5, 16, "Barre"}}, {}},
        {"two drills, both small: the larger named", {20}, {{1, 5, "D5"}, {2, 10, "D10"}}, {{20, 10}}},
        {"a tap of the thread's size", {6}, {{1, 5, "D5"}, {6, 6, "M6"}}, {}},
        {"each diameter once, the finished one left out", {6, 50, 6, 12, 50}, {{1, 12, "D12"}}, {{50, 12}}},
        {"points only (no diameter)", {0, 0}, {{1, 6, "D6"}}, {}},
        {"centring alone drills nothing to size", {6}, {{0, 6, "A"}}, {}},
        {"no machining", {6}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto got = Hole_LeftSmall(c.holes, c.machinings);
        // The sizes must match before the loop indexes both lists.
        ASSERT_EQ(got.size(), c.small.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i].hole, c.small[i].first) << c.name;
            EXPECT_DOUBLE_EQ(got[i].tool, c.small[i].second) << c.name;
        }
    }
    // The accented letters are single bytes written as hex escapes, not UTF-8. A hex digit typed
    // directly after such an escape would be absorbed into it.
    const std::string text = Hole_LeftSmallText(Hole_LeftSmall({50}, {{1, 12, "Foret HSS-Co D12"}})).GetString();
    EXPECT_EQ(text, "Attention: les trous de diam\xE8tre D50 ne sont perc\xE9s qu'au diam\xE8tre D12 (Foret HSS-Co D12): "
                    "aucun usinage ne les am\xE8ne \xE0 leur diam\xE8tre.\n");
    // No small holes gives an empty text, without the "Attention" wording.
    EXPECT_TRUE(Hole_LeftSmallText({}).IsEmpty());
}

} // namespace
