// Geometry drawn in the sketcher, through the frame's commands: a test program stands in the
// sketcher's place, logs the argument vector it is started with and writes the reply that the
// test prepared as exchange.usi (and exchange.qilo), as a sketch would.
#include "PickFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "frame/FrameMenus.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "operations/ProfilsUser.h"
#include "tools/ToolList.h"

using pickfix::PickViewTest;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

struct Seg3 {
    double xs, ys, zs, xe, ye, ze;
};

// The element records of a reply, closed by ENDOFFILE.
std::string Records(std::initializer_list<Seg3> segs)
{
    std::ostringstream s;
    s.precision(17);
    for (const Seg3& g : segs)
        s << "SEG DEFINITION ID=\"0\"\nSEG XS=" << g.xs << " YS=" << g.ys << " ZS=" << g.zs << " XE=" << g.xe
          << " YE=" << g.ye << " ZE=" << g.ze << "\n";
    s << "ENDOFFILE\n";
    return s.str();
}

class SketchRunTest : public PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        frame->SetCommandCallback(nullptr);
        Tool_DocumentList().DeleteTools();
        geom = static_cast<CGeom_pool*>(pool);
        temp = data + "/temp";
        fs::create_directories(temp);
        // The sketcher in the program folder: it logs its arguments and the sketch it was given,
        // then hands over the prepared reply.
        const std::string program = home->path() + "/Quillo.exe";
        WriteAll(program, "#!/bin/sh\n"
                          "printf '%s\\n' \"$@\" >> '" + home->path() + "/args.txt'\n"
                          "if [ -f \"$1\" ]; then cp \"$1\" '" + home->path() + "/given.qilo'; fi\n"
                          "t='" + temp + "'\n"
                          "if [ -f \"$t/reply.usi\" ]; then mv \"$t/reply.usi\" \"$t/exchange.usi\"; fi\n"
                          "if [ -f \"$t/reply.qilo\" ]; then mv \"$t/reply.qilo\" \"$t/exchange.qilo\"; fi\n"
                          "exit 0\n");
        chmod(program.c_str(), 0755);
    }
    void TearDown() override
    {
        PickViewTest::TearDown();
        Tool_DocumentList().DeleteTools();
    }
    void Reply(std::initializer_list<Seg3> segs) { WriteAll(temp + "/reply.usi", Records(segs)); }
    std::vector<std::string> Args()
    {
        std::vector<std::string> out;
        std::istringstream s(ReadAll(home->path() + "/args.txt"));
        for (std::string line; std::getline(s, line);)
            out.push_back(line);
        return out;
    }
    std::vector<CProfils_builded*> Profiles()
    {
        std::vector<CProfils_builded*> out;
        for (POSITION p = d->m_Usinages.GetHeadPosition(); p;)
            if (auto* b = dynamic_cast<CProfils_builded*>(d->m_Usinages.GetNext(p)))
                out.push_back(b);
        return out;
    }
    CGeom_pool* geom = nullptr;
    std::string temp;
};

}  // namespace

TEST_F(SketchRunTest, DrawnElementsGoFlatIntoThePoolInOneUndoStep)
{
    d->m_CurrentAttributes.SetLayer(3);
    d->m_CurrentAttributes.SetColor(5);
    d->m_CurrentAttributes.SetLineStyle(2);
    Reply({{0, 0, 5, 10, 0, 5}, {10, 0, -2, 10, 8, 4}, {20, 0, 0, 20.0002, 0, 0}});
    geom->NewUndoStep();
    geom->ClearUndo();
    d->SetModifiedFlag(FALSE);
    const INT_PTR before = pool->geometry->GetCount();
    ASSERT_TRUE(frame->OnCommand(30793, 0));
    // A new sketch: the argument is the exchange folder followed by "/.".
    const std::vector<std::string> args = Args();
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], temp + "/.");
    ASSERT_EQ(pool->geometry->GetCount(), before + 2);
    POSITION pos = pool->geometry->FindIndex(before);
    for (int i = 0; i < 2; ++i) {
        auto* g = dynamic_cast<CGeometrie*>(pool->geometry->GetNext(pos));
        ASSERT_NE(g, nullptr);
        double x, y, z, xe, ye, ze;
        g->GetStartPoint(x, y, z);
        g->GetEndPoint(xe, ye, ze);
        EXPECT_EQ(z, 0.0) << i;
        EXPECT_EQ(ze, 0.0) << i;
        EXPECT_EQ(g->GetAttributes().GetLayer(), 3);
        EXPECT_EQ(g->GetAttributes().GetColor(), 5);
        EXPECT_EQ(g->GetAttributes().GetLineStyle(), 2);
        EXPECT_EQ(g->GetAttributes().GetReferential(), d->m_CurrentAttributes.GetReferential());
    }
    EXPECT_FALSE(fs::exists(temp + "/exchange.usi"));
    EXPECT_TRUE(d->IsModified());
    EXPECT_EQ(geom->GetStepCount(), 1);
    geom->Undo();
    EXPECT_EQ(pool->geometry->GetCount(), before);
}

TEST_F(SketchRunTest, RunWithoutANewDrawingChangesNothing)
{
    // A file left by an earlier run that ended before removing it.
    WriteAll(temp + "/exchange.usi", Records({{0, 0, 0, 10, 0, 0}}));
    d->SetModifiedFlag(FALSE);
    const INT_PTR before = pool->geometry->GetCount();
    frame->OnCommand(30793, 0);
    EXPECT_EQ(pool->geometry->GetCount(), before);
    EXPECT_FALSE(d->IsModified());
    // An empty drawing adds nothing either.
    WriteAll(temp + "/reply.usi", Records({}));
    frame->OnCommand(30793, 0);
    EXPECT_EQ(pool->geometry->GetCount(), before);
    EXPECT_FALSE(d->IsModified());
    EXPECT_EQ(Args().size(), 2u);
}

TEST_F(SketchRunTest, NewContourAsksTheSideOfAnOpenChainOnly)
{
    // Open: the profile is added and its material-side pick starts.
    Reply({{0, 0, 0, 10, 0, 0}, {10, 0, 0, 10, 8, 0}});
    frame->OnCommand(30794, 0);
    ASSERT_EQ(Profiles().size(), 1u);
    EXPECT_NE(frame->GetCurrentPick(), nullptr);
    EXPECT_EQ(Profiles()[0]->geometry->GetCount(), 2);
    EXPECT_TRUE(d->IsModified());
    frame->OnPickCancel();
    // Closed and planar: no side asked.
    Reply({{0, 0, 0, 10, 0, 0}, {10, 0, 0, 10, 8, 0}, {10, 8, 0, 0, 0, 0}});
    frame->OnCommand(30794, 0);
    ASSERT_EQ(Profiles().size(), 2u);
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
    EXPECT_EQ(Profiles()[1]->GetProfileMachType(), 0);
    // With the turning construction checked the fill chooses the turning kind: the new
    // contour keeps milling.
    frame->GetMainMenu().CheckMenuItem(30159, MF_BYCOMMAND | MF_CHECKED);
    Reply({{0, 0, 0, 10, 0, 0}, {10, 0, 0, 10, 8, 0}, {10, 8, 0, 0, 0, 0}});
    frame->OnCommand(30794, 0);
    ASSERT_EQ(Profiles().size(), 3u);
    EXPECT_EQ(Profiles()[2]->GetProfileMachType(), 0);
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
    frame->GetMainMenu().CheckMenuItem(30159, MF_BYCOMMAND | MF_UNCHECKED);
    // A sketch that returns nothing adds nothing.
    frame->OnCommand(30794, 0);
    EXPECT_EQ(Profiles().size(), 3u);
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
}

TEST_F(SketchRunTest, ShapeIsLoadedBeforeTheSketcherAndKeepsTheFillsKind)
{
    const std::string shapes = data + "/formes/qilo_fraisage";
    fs::create_directories(shapes);
    WriteAll(shapes + "/carre.qilo", "QILO shape carre\n");
    frame->GetMainMenu().GetSubMenu(0)->AppendMenu(MF_STRING, ID_MILLING_SHAPE_FIRST, "carre.qilo");
    // The sketcher answers with its own sketch and a closed chain; the fill chooses the turning
    // kind (the turning construction checked), which the shape keeps.
    frame->GetMainMenu().CheckMenuItem(30159, MF_BYCOMMAND | MF_CHECKED);
    WriteAll(temp + "/reply.qilo", "QILO shape carre, edited\n");
    Reply({{0, 0, 0, 10, 0, 0}, {10, 0, 0, 10, 8, 0}, {10, 8, 0, 0, 0, 0}});
    frame->OnCommand(ID_MILLING_SHAPE_FIRST, 0);
    // The shape's file was handed over as the sketch to edit.
    const std::vector<std::string> args = Args();
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], temp + "/exchange.qilo");
    EXPECT_EQ(ReadAll(home->path() + "/given.qilo"), "QILO shape carre\n");
    ASSERT_EQ(Profiles().size(), 1u);
    CProfils_builded* p = Profiles()[0];
    EXPECT_EQ(p->GetProfileMachType(), 1);
    // The returned sketch is kept with the profile; the exchange files are gone.
    ASSERT_NE(p->parametricsData, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->parametricsData), p->parametricsSize),
              "QILO shape carre, edited\n");
    EXPECT_FALSE(fs::exists(temp + "/exchange.qilo"));
    EXPECT_FALSE(fs::exists(temp + "/exchange.usi"));
    frame->OnPickCancel();
}

TEST_F(SketchRunTest, NewTurningProfileAsksTheSideOfAnOpenProfileOnly)
{
    // Drawn in the sketcher's plane, above the axis: a closed outline asks nothing.
    Reply({{0, 5, 0, 10, 5, 0}, {10, 5, 0, 10, 9, 0}, {10, 9, 0, 0, 9, 0}, {0, 9, 0, 0, 5, 0}});
    frame->OnCommand(30795, 0);
    ASSERT_EQ(Profiles().size(), 1u);
    EXPECT_EQ(Profiles()[0]->GetProfileMachType(), 1);
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
    // An open one asks its side.
    Reply({{0, 5, 0, 10, 5, 0}, {10, 5, 0, 10, 9, 0}});
    frame->OnCommand(30795, 0);
    ASSERT_EQ(Profiles().size(), 2u);
    EXPECT_NE(frame->GetCurrentPick(), nullptr);
    frame->OnPickCancel();
}
