// The engraving path on a real operation: the contour as drawn, level after level.
#include <gtest/gtest.h>

#include "milling/EngravingPath.h"
#include "MillingFixture.h"

using namespace milling_fixture;
using namespace path_test;

namespace {

struct EngravingTest : ::testing::Test, Milling {
    std::unique_ptr<CPathContext> context;
    EngravingTest()
    {
        cycle->strategy = 7;
        cycle->prof_pass_type = 1;
        cycle->z_prof_pass.SetValue(2.0);
        cycle->plunge_z = 2;
        cycle->sens = 1;
    }
    void Square(double x, double y)
    {
        AddPolygon(*op->geometry, SquarePoints(x, y, 10, false), true);
    }
    std::string Run()
    {
        context = Context(0.0, 4.0);
        Engraving_Path(*context, *context->tool);
        return Describe(*op->path);
    }
};

}  // namespace

TEST_F(EngravingTest, OneContourTwoLevelsWithoutLift)
{
    Square(0, 0);
    EXPECT_EQ(Run(),
              "K7:12000 F300 S(0,0,2)-(0,0,-2) F1000 S(0,0,-2)-(0,10,-2) S(0,10,-2)-(10,10,-2) "
              "S(10,10,-2)-(10,0,-2) S(10,0,-2)-(0,0,-2) F300 S(0,0,-2)-(0,0,-4) F1000 "
              "S(0,0,-4)-(0,10,-4) S(0,10,-4)-(10,10,-4) S(10,10,-4)-(10,0,-4) S(10,0,-4)-(0,0,-4) "
              "G6(0,0,2) K6:12000");
    EXPECT_FALSE(op->linkMoves.IsEmpty());
}

TEST_F(EngravingTest, BothWaysAlternatesWithItsCompensation)
{
    Square(0, 0);
    cycle->sens = 2;
    cycle->corrector = 1;
    CToolListPage page(CToolListPage::IDD_DOCUMENT);
    page.GetTool(definition->tool_index)->cor_radius.SetValue(3);
    EXPECT_EQ(Run(),
              "K7:12000 F300 S(0,0,2)-(0,0,-2) F1000 K9:3 S(0,0,-2)-(0,10,-2) S(0,10,-2)-(10,10,-2) "
              "S(10,10,-2)-(10,0,-2) S(10,0,-2)-(0,0,-2) K11:3 F300 S(0,0,-2)-(0,0,-4) F1000 K10:3 "
              "S(0,0,-4)-(10,0,-4) S(10,0,-4)-(10,10,-4) S(10,10,-4)-(0,10,-4) S(0,10,-4)-(0,0,-4) "
              "K11:3 G6(0,0,2) K6:12000");
}

TEST_F(EngravingTest, SeparateRunsAndTheEntryPoint)
{
    Square(0, 0);
    Square(30, 0);
    cycle->prof_pass_type = 2;  // one level
    cycle->z_pass_number = 1;
    const std::string path = Run();
    // From the first square's end: up at rapid, across at the approach height, down.
    EXPECT_NE(path.find("S(0,0,-4)-(0,0,2) S(0,0,2)-(30,0,2) F300 S(30,0,2)-(30,0,-4) F1000"),
              std::string::npos)
        << path;
    // An entry point 0.0004 from the contour opens it there.
    op->ClearToolpath();
    op->geometry->DeleteAll();
    Square(0, 0);
    cycle->entry_point = CVector(0.0004, 5, 0);
    const std::string opened = Run();
    EXPECT_EQ(opened.substr(0, 59), "K7:12000 F300 S(0,5,2)-(0,5,-4) F1000 S(0,5,-4)-(0,10,-4) S");
    // Nothing to cut: nothing written, not even the opening.
    op->ClearToolpath();
    op->geometry->DeleteAll();
    EXPECT_EQ(Run(), "");
    EXPECT_TRUE(op->linkMoves.IsEmpty());
}
