// Geometry drawn in the sketcher, through the frame's commands: a test program stands in the
// sketcher's place, logs the argument vector it is started with and writes the reply that the
// test prepared as exchange.usi (and exchange.qilo), as a sketch would.
#include "PickFixture.h"
#include "SketcherStandIn.h"

#include <filesystem>

#include "Quillo/sketch.h"
#include "frame/FrameMenus.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "operations/ProfilsUser.h"
#include "tools/ToolList.h"

using pickfix::PickViewTest;
namespace fs = std::filesystem;

namespace {

using namespace sketchstandin;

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
        sketcher.Install(home->path(), data);
    }
    void TearDown() override
    {
        PickViewTest::TearDown();
        Tool_DocumentList().DeleteTools();
    }
    void Reply(std::initializer_list<Seg3> segs) { sketcher.Reply(segs); }
    std::vector<std::string> Args() { return sketcher.Args(); }
    std::vector<CProfils_builded*> Profiles()
    {
        std::vector<CProfils_builded*> out;
        for (POSITION p = d->m_Usinages.GetHeadPosition(); p;)
            if (auto* b = dynamic_cast<CProfils_builded*>(d->m_Usinages.GetNext(p)))
                out.push_back(b);
        return out;
    }
    CGeom_pool* geom = nullptr;
    SketcherStandIn sketcher;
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

// What the sketcher returns is seen: a drawing or a closed contour outside the window, wholly or
// in part, fits the drawing to the window; one within it leaves the view as the user set it.
TEST_F(SketchRunTest, WhatTheSketcherReturnsOutsideTheWindowIsBroughtIntoView)
{
    struct Case {
        const char* name;
        UINT command;
        double x0, y0, x1, y1;   // the returned square's corners
        bool fitted;
    };
    // The window shows x from -40 to 40 and y from -30 to 30.
    const Case cases[] = {
        {"drawing in view", 30793, -10, -10, 10, 10, false},
        {"drawing far away", 30793, 5000, 5000, 5020, 5020, true},
        {"drawing partly out", 30793, 20, 0, 60, 20, true},
        {"drawing below and left", 30793, -300, -200, -290, -190, true},
        {"contour in view", 30794, -5, -5, 5, 5, false},
        {"contour far away", 30794, -9000, 7000, -8990, 7010, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->GetViewMatrix().SetIdentity();
        view->SetScale(10);
        view->SetPanOffset(CVector(400, 300, 0));
        Reply({{c.x0, c.y0, 0, c.x1, c.y0, 0}, {c.x1, c.y0, 0, c.x1, c.y1, 0}, {c.x1, c.y1, 0, c.x0, c.y1, 0},
               {c.x0, c.y1, 0, c.x0, c.y0, 0}});
        ASSERT_TRUE(frame->OnCommand(c.command, 0));
        frame->OnPickCancel();
        EXPECT_EQ(view->GetScale() != 10, c.fitted);
        CMatrix44 screen;
        view->GetScreenMatrix(screen);
        CRect client;
        view->GetClientRect(&client);
        for (const auto& corner : {std::pair{c.x0, c.y0}, std::pair{c.x1, c.y1}}) {
            CVector p(corner.first, corner.second, 0);
            p.Transform(screen);
            EXPECT_TRUE(p.x >= client.left && p.x <= client.right && p.y >= client.top && p.y <= client.bottom)
                << corner.first << " " << corner.second << " at " << p.x << " " << p.y;
        }
    }
}

TEST_F(SketchRunTest, RunWithoutANewDrawingChangesNothing)
{
    // A file left by an earlier run that ended before removing it.
    WriteBytes(temp + "/exchange.usi", Records({{0, 0, 0, 10, 0, 0}}));
    d->SetModifiedFlag(FALSE);
    const INT_PTR before = pool->geometry->GetCount();
    frame->OnCommand(30793, 0);
    EXPECT_EQ(pool->geometry->GetCount(), before);
    EXPECT_FALSE(d->IsModified());
    // An empty drawing adds nothing either.
    WriteBytes(temp + "/reply.usi", Records({}));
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
    WriteBytes(shapes + "/carre.qilo", "QILO shape carre\n");
    frame->GetMainMenu().GetSubMenu(0)->AppendMenu(MF_STRING, ID_MILLING_SHAPE_FIRST, "carre.qilo");
    // The sketcher answers with its own sketch and a closed chain; the fill chooses the turning
    // kind (the turning construction checked), which the shape keeps.
    frame->GetMainMenu().CheckMenuItem(30159, MF_BYCOMMAND | MF_CHECKED);
    WriteBytes(temp + "/reply.qilo", "QILO shape carre, edited\n");
    Reply({{0, 0, 0, 10, 0, 0}, {10, 0, 0, 10, 8, 0}, {10, 8, 0, 0, 0, 0}});
    frame->OnCommand(ID_MILLING_SHAPE_FIRST, 0);
    // The shape's file was handed over as the sketch to edit.
    const std::vector<std::string> args = Args();
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], temp + "/exchange.qilo");
    EXPECT_EQ(ReadBytes(home->path() + "/given.qilo"), "QILO shape carre\n");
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

TEST_F(SketchRunTest, AProfileOfSeveralElementsIsHandedOverAsASketchAndKeptForTheNextEdit)
{
    Reply({{0, 0, 0, 10, 0, 0}, {10, 0, 0, 10, 8, 0}, {10, 8, 0, 0, 0, 0}});
    frame->OnCommand(30794, 0);
    ASSERT_EQ(Profiles().size(), 1u);
    CProfils_builded* p = Profiles()[0];
    ASSERT_EQ(p->parametricsData, nullptr);
    // The triangle goes to the sketcher converted: three segments, one horizontal and one
    // vertical, tied at their three joints.
    Reply({{0, 0, 0, 20, 0, 0}, {20, 0, 0, 20, 5, 0}, {20, 5, 0, 0, 5, 0}, {0, 5, 0, 0, 0, 0}});
    EXPECT_EQ(p->EditInSketcher(), 1);
    std::vector<std::string> args = Args();
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[1], temp + "/exchange.qilo");
    const std::string given = ReadBytes(home->path() + "/given.qilo");
    EXPECT_FALSE(given.empty());
    ASSERT_NE(SK, nullptr);
    EXPECT_EQ(SK->entityCount, 3);
    EXPECT_EQ(SK->constraintCount, 5);
    // The geometry comes back from the sketcher's reply; the sketch handed over stays with the
    // profile.
    EXPECT_EQ(p->geometry->GetCount(), 4);
    ASSERT_NE(p->parametricsData, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->parametricsData), p->parametricsSize), given);
    // A second edit starts on the kept sketch, not on a new conversion.
    fs::remove(home->path() + "/given.qilo");
    EXPECT_EQ(p->EditInSketcher(), 1);
    args = Args();
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[2], temp + "/exchange.qilo");
    EXPECT_EQ(ReadBytes(home->path() + "/given.qilo"), given);
}

namespace {

CVector StartOfElement(CGrElemTree* list, int index)
{
    CVector p;
    dynamic_cast<CGeometrie*>(list->GetAt(list->FindIndex(index)))->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector EndOfElement(CGrElemTree* list, int index)
{
    CVector p;
    dynamic_cast<CGeometrie*>(list->GetAt(list->FindIndex(index)))->GetEndPoint(p.x, p.y, p.z);
    return p;
}

// Twice the signed area of a closed chain of segments in XY: positive counter-clockwise.
double SignedArea(CGrElemTree* list)
{
    double a = 0;
    for (int i = 0; i < static_cast<int>(list->GetCount()); ++i) {
        const CVector s = StartOfElement(list, i), e = EndOfElement(list, i);
        a += s.x * e.y - e.x * s.y;
    }
    return a;
}

}  // namespace

TEST_F(SketchRunTest, AOneElementProfileStartsANewSketchAndOldExchangeFilesAreNotTaken)
{
    Reply({{0, 0, 0, 10, 0, 0}});
    frame->OnCommand(30794, 0);
    frame->OnPickCancel();
    ASSERT_EQ(Profiles().size(), 1u);
    CProfils_builded* p = Profiles()[0];
    ASSERT_EQ(p->geometry->GetCount(), 1);
    // Left by a hand-over that ended abnormally.
    WriteBytes(temp + "/exchange.qilo", "QILO old\n");
    Reply({{0, 0, 0, 10, 0, 0}, {10, 0, 0, 10, 4, 0}});
    EXPECT_EQ(p->EditInSketcher(), 1);
    const std::vector<std::string> args = Args();
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[1], temp + "/.");
    EXPECT_EQ(p->parametricsData, nullptr);
    EXPECT_EQ(p->geometry->GetCount(), 2);
    EXPECT_FALSE(fs::exists(temp + "/exchange.qilo"));
    EXPECT_FALSE(fs::exists(temp + "/exchange.usi"));
}

TEST_F(SketchRunTest, AnotherKindWithSeveralElementsIsRefusedBeforeAnythingIsWritten)
{
    pool->geometry->AddTail(new CSegment_type(0, 0, 0, 10, 0, 0));
    pool->geometry->AddTail(new CSegment_type(10, 0, 0, 10, 5, 0));
    EXPECT_EQ(pool->EditInSketcher(), 0);
    EXPECT_TRUE(Args().empty());
    EXPECT_FALSE(fs::exists(temp + "/exchange.qilo"));
}

TEST_F(SketchRunTest, AClockwiseReturnComesBackCounterClockwiseWithItsFirstElementFirst)
{
    Reply({{0, 0, 0, 10, 0, 0}, {10, 0, 0, 10, 8, 0}, {10, 8, 0, 0, 0, 0}});
    frame->OnCommand(30794, 0);
    CProfils_builded* p = Profiles()[0];
    Reply({{0, 0, 0, 0, 5, 0}, {0, 5, 0, 20, 5, 0}, {20, 5, 0, 20, 0, 0}, {20, 0, 0, 0, 0, 0}});
    EXPECT_EQ(p->EditInSketcher(), 1);
    ASSERT_EQ(p->geometry->GetCount(), 4);
    EXPECT_GT(SignedArea(p->geometry), 0);
    // The first element read, reversed, is still the first.
    EXPECT_NEAR(StartOfElement(p->geometry, 0).y, 5, 1e-9);
    EXPECT_NEAR(EndOfElement(p->geometry, 0).y, 0, 1e-9);
    EXPECT_NEAR(StartOfElement(p->geometry, 0).x, 0, 1e-9);
}

TEST_F(SketchRunTest, ALathePlaneReturnIsPermutedBackWithoutItsAxisAndMirroredFromBelow)
{
    Reply({{0, 5, 0, 10, 5, 0}, {10, 5, 0, 10, 9, 0}});
    frame->OnCommand(30795, 0);
    frame->OnPickCancel();
    CProfils_builded* p = Profiles()[0];
    ASSERT_EQ(p->GetProfileMachType(), 1);
    // Sketch X is the lathe axis: the first segment lies on it, the rest below it.
    Reply({{0, 0, 0, 5, 0, 0}, {5, 0, 0, 5, -3, 0}, {5, -3, 0, 10, -3, 0}});
    EXPECT_EQ(p->EditInSketcher(), 1);
    ASSERT_EQ(p->geometry->GetCount(), 2);
    const CVector s = StartOfElement(p->geometry, 0), e = EndOfElement(p->geometry, 0);
    const CVector e2 = EndOfElement(p->geometry, 1);
    EXPECT_NEAR(s.x, 0, 1e-9);
    EXPECT_NEAR(s.z, 5, 1e-9);
    EXPECT_NEAR(e.x, 3, 1e-9);
    EXPECT_NEAR(e.z, 5, 1e-9);
    EXPECT_NEAR(e2.x, 3, 1e-9);
    EXPECT_NEAR(e2.z, 10, 1e-9);
    EXPECT_NEAR(e2.y, 0, 1e-9);
}

TEST_F(SketchRunTest, ASketcherClosedWithoutSavingOrADamagedReplyLeavesTheGeometry)
{
    Reply({{0, 0, 0, 10, 0, 0}, {10, 0, 0, 10, 8, 0}, {10, 8, 0, 0, 0, 0}});
    frame->OnCommand(30794, 0);
    CProfils_builded* p = Profiles()[0];
    d->SetModifiedFlag(FALSE);
    // Closed without saving the geometry: only the sketch it wrote is kept.
    WriteBytes(temp + "/reply.qilo", "QILO edited\n");
    EXPECT_EQ(p->EditInSketcher(), 1);
    EXPECT_EQ(p->geometry->GetCount(), 3);
    EXPECT_FALSE(d->IsModified());
    ASSERT_NE(p->parametricsData, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->parametricsData), p->parametricsSize), "QILO edited\n");
    // A reply cut in its middle, and one with flipped bytes.
    std::string cut = Records({{0, 0, 0, 30, 0, 0}, {30, 0, 0, 30, 4, 0}});
    cut.resize(cut.size() / 2 + 3);
    WriteBytes(temp + "/reply.usi", cut);
    p->EditInSketcher();
    EXPECT_EQ(p->geometry->GetCount(), 3);
    std::string flipped = Records({{0, 0, 0, 30, 0, 0}, {30, 0, 0, 30, 4, 0}});
    for (size_t i = 3; i < flipped.size(); i += 7)
        flipped[i] = static_cast<char>(~flipped[i]);
    WriteBytes(temp + "/reply.usi", flipped);
    p->EditInSketcher();
    EXPECT_EQ(p->geometry->GetCount(), 3);
    EXPECT_FALSE(fs::exists(temp + "/exchange.usi"));
}

TEST_F(SketchRunTest, TheSketchersReplyWithoutEndMarkerAndTheClosedFormOfOlderFilesAreRead)
{
    Reply({{0, 0, 0, 10, 0, 0}, {10, 0, 0, 10, 8, 0}, {10, 8, 0, 0, 0, 0}});
    frame->OnCommand(30794, 0);
    CProfils_builded* p = Profiles()[0];
    // The sketcher's form: CR LF lines, the list ending with the file.
    sketcher.Reply({{0, 0, 0, 30, 0, 0}, {30, 0, 0, 30, 4, 0}, {30, 4, 0, 0, 4, 0}, {0, 4, 0, 0, 0, 0}});
    EXPECT_EQ(p->EditInSketcher(), 1);
    EXPECT_EQ(p->geometry->GetCount(), 4);
    // The closed form.
    sketcher.Reply({{0, 0, 0, 20, 0, 0}, {20, 0, 0, 20, 4, 0}, {20, 4, 0, 0, 0, 0}}, true);
    EXPECT_EQ(p->EditInSketcher(), 1);
    EXPECT_EQ(p->geometry->GetCount(), 3);
    // The sketcher's form cut in a line, or with a byte that is not text, leaves the geometry.
    const std::string whole = Records({{0, 0, 0, 50, 0, 0}, {50, 0, 0, 50, 9, 0}, {50, 9, 0, 0, 0, 0}});
    WriteBytes(temp + "/reply.usi", whole.substr(0, whole.size() - 4));
    EXPECT_EQ(p->EditInSketcher(), 1);
    EXPECT_EQ(p->geometry->GetCount(), 3);
    std::string damaged = whole;
    damaged[whole.size() / 2] = static_cast<char>(0xE9);
    WriteBytes(temp + "/reply.usi", damaged);
    EXPECT_EQ(p->EditInSketcher(), 1);
    EXPECT_EQ(p->geometry->GetCount(), 3);
}

TEST_F(SketchRunTest, AReturnWhoseMirrorStateDiffersFromTheFlagIsTurnedRound)
{
    // A lathe-plane return below the axis is mirrored; a plane return never is.
    const std::string belowAxis = Records({{0, -3, 0, 5, -3, 0}, {5, -3, 0, 5, -6, 0}});
    const std::string square = Records({{0, 0, 0, 20, 0, 0}, {20, 0, 0, 20, 5, 0}, {20, 5, 0, 0, 5, 0}, {0, 5, 0, 0, 0, 0}});
    struct Case {
        int command;  // 30794 a profile, 30795 a lathe-plane profile
        BYTE flag;
        const std::string& reply;
        bool turned;
    } cases[] = {
        {30795, 0, belowAxis, true},
        {30795, 1, belowAxis, false},
        {30794, 1, square, true},
        {30794, 0, square, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " flag " << int(c.flag));
        // The profile keeps a sketch, so the edit hands it over and the flag stays.
        Reply({{0, 5, 0, 10, 5, 0}, {10, 5, 0, 10, 9, 0}});
        sketcher.ReplySketch("QILO kept\n");
        const size_t before = Profiles().size();
        frame->OnCommand(c.command, 0);
        frame->OnPickCancel();
        ASSERT_EQ(Profiles().size(), before + 1);
        CProfils_builded* p = Profiles().back();
        ASSERT_NE(p->parametricsData, nullptr);
        p->ToBeReversed = c.flag;
        WriteBytes(temp + "/reply.usi", c.reply);
        EXPECT_EQ(p->EditInSketcher(), 1);
        EXPECT_EQ(p->ToBeReversed, c.flag);
        if (c.command == 30795) {
            // Back in the lathe's plane: radius in X, mirrored to the positive side, axis in Z.
            ASSERT_EQ(p->geometry->GetCount(), 2);
            const CVector s = StartOfElement(p->geometry, 0), e = EndOfElement(p->geometry, 1);
            EXPECT_NEAR(s.x, c.turned ? 6 : 3, 1e-9);
            EXPECT_NEAR(s.z, c.turned ? 5 : 0, 1e-9);
            EXPECT_NEAR(e.x, c.turned ? 3 : 6, 1e-9);
            EXPECT_NEAR(e.z, c.turned ? 0 : 5, 1e-9);
        } else {
            // A closed one keeps its first element first.
            ASSERT_EQ(p->geometry->GetCount(), 4);
            EXPECT_EQ(SignedArea(p->geometry) < 0, c.turned);
            const CVector s = StartOfElement(p->geometry, 0), e = EndOfElement(p->geometry, 0);
            EXPECT_NEAR(s.x, c.turned ? 20 : 0, 1e-9);
            EXPECT_NEAR(e.x, c.turned ? 0 : 20, 1e-9);
            EXPECT_NEAR(s.y, 0, 1e-9);
            EXPECT_NEAR(e.y, 0, 1e-9);
        }
    }
}

TEST_F(SketchRunTest, MakingTheSketchClearsTheMirroredFlag)
{
    Reply({{0, 0, 0, 10, 0, 0}, {10, 0, 0, 10, 8, 0}, {10, 8, 0, 0, 0, 0}});
    frame->OnCommand(30794, 0);
    CProfils_builded* p = Profiles()[0];
    ASSERT_EQ(p->parametricsData, nullptr);
    p->ToBeReversed = 1;
    Reply({{0, 0, 0, 20, 0, 0}, {20, 0, 0, 20, 5, 0}, {20, 5, 0, 0, 5, 0}, {0, 5, 0, 0, 0, 0}});
    EXPECT_EQ(p->EditInSketcher(), 1);
    EXPECT_EQ(p->ToBeReversed, 0);
    // Read back with the cleared flag: as drawn.
    ASSERT_EQ(p->geometry->GetCount(), 4);
    EXPECT_GT(SignedArea(p->geometry), 0);
    EXPECT_NEAR(EndOfElement(p->geometry, 0).x, 20, 1e-9);
    // The converted sketch is kept; it was saved with the flag it was made with.
    ASSERT_NE(p->parametricsData, nullptr);
}
