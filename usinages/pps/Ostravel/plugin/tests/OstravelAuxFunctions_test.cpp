// Auxiliary functions in the shop document's machining order, post-processed through the real
// plug-in: the NC file gains the plug-in's blocks for them where they stand, and nothing else.
#include "OstravelProgram.h"
#include "PpsAuxFunctions.h"
#include "PpsShopDocument.h"

namespace {

using OstravelAuxTest = OstravelProgramTest;

std::string Joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

TEST_F(OstravelAuxTest, FunctionsBetweenTheContourAndThePocketWriteTheirBlocksThere)
{
    const std::vector<std::pair<int, std::vector<const char*>>> group = {
        {1, {"Normal"}}, {2, {"Lateral"}}, {3, {"Marche Sens Anti-Horaire", "1500"}}, {0, {"RETOURNER PIECE"}}};
    auto run = [&](int after) {
        EXPECT_TRUE(shopdoc::OpenShopDocument(doc, data + "/part1.usi"));
        if (after >= 0)
            auxfn::AddGroup(doc, after, group);
        doc.RecomputeToolpaths();
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        RunTo(NcPath());
        WaitForEditor();
        return auxfn::Unnumbered(Read(NcPath()));
    };
    const std::vector<std::string> base = run(-1);
    const std::vector<std::string> afterContour = run(0);
    const std::vector<std::string> afterPocket = run(1);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const auxfn::Insertion a = auxfn::Inserted(base, afterContour);
    const auxfn::Insertion b = auxfn::Inserted(base, afterPocket);
    EXPECT_FALSE(a.other) << Joined(afterContour);
    EXPECT_FALSE(b.other) << Joined(afterPocket);
    // The stop, the side coolant, the spindle counter-clockwise at 1500 and the comment, in
    // that order, in the blocks of the run's dialect: every coolant starts with "ON 6", the
    // speed word is "MOTOR 1 " and the spindle has no direction words.
    const std::vector<std::string> expected = {"M00", "ON 6", "MOTOR 1 1500", "(RETOURNER PIECE)"};
    EXPECT_EQ(a.lines, expected);
    EXPECT_EQ(b.lines, expected);
    // Between the contour's lines and the pocket's: later when they follow the pocket.
    EXPECT_LT(a.at, b.at);
    EXPECT_GT(a.at, 3u);
}

}  // namespace
