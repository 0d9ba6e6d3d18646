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

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <unistd.h>

#include "base/filesys.h"
#include "operations/GeomPool.h"
#include "operations/Gravures.h"
#include "tools/Gravure_dialog.h"

namespace {

// A stroke font in the program's FontSyst folder: "I" one stroke, "V" two strokes meeting at
// the bottom; removed again at the end.
struct StrokeFontFile {
    // The folder is shared by every test program running at once.
    static std::string Name() { return "milling_engrave_" + std::to_string(getpid()) + ".fnc"; }
    std::filesystem::path path;
    StrokeFontFile()
    {
        const std::filesystem::path dir = std::filesystem::path(GetProgramFolder().GetString()) / "FontSyst";
        std::filesystem::create_directories(dir);
        path = dir / Name();
        std::ofstream(path, std::ios::binary)
            << "height = 10\nwidth = 10\ngap = 2\nheight gap = 2\n[I 0\nL0,0,0,10\n[V 8\nL4,0,8,10\nL4,0,0,10\n";
    }
    ~StrokeFontFile()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

// An unordered pair of XY points, rounded, for comparing strokes with the moves that cut them.
using Stroke = std::pair<std::pair<long, long>, std::pair<long, long>>;
Stroke StrokeOf(const CVector& a, const CVector& b)
{
    auto key = [](const CVector& p) { return std::make_pair(std::lround(p.x * 1e4), std::lround(p.y * 1e4)); };
    return std::minmax(key(a), key(b));
}

}  // namespace

// A stroke-font text (engraving mode 2) computes its path through its own operation: the
// tool follows every stroke of the item's geometry once at each level, straight down from and
// back up to the approach height, crossing between separate strokes at that height only.
TEST(EngravingFromATextOperation, StrokesFollowedLevelByLevel)
{
    IntersectionsScope intersections;
    StrokeFontFile font;
    struct Case {
        int sens;
        int corrector;
    } cases[] = {{1, 0}, {2, 1}, {0, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "sens " << k.sens << " corrector " << k.corrector);
        milling_fixture::Document doc;
        doc.ownsOperations = true;
        Tool_DocumentList().DeleteTools();
        doc.Add(new CGeom_pool);
        auto* rec = new CGravure_dialog(nullptr, nullptr);
        rec->m_FontType = CGravure_dialog::FONT_SYSTEM;
        rec->m_Context = CCycles_fraisage::CONTEXT_ENGRAVING_SYSTEM;
        rec->m_FontName = StrokeFontFile::Name().c_str();
        rec->m_Text = "IVI";
        rec->m_Height.SetValue(10);
        rec->m_Width.SetValue(100);
        rec->m_CharSpacing = "100%";
        rec->m_LineSpacing = "100%";
        rec->SetReferences(0, 10, 20, 0, 1);
        auto* item = new CGravures(rec, 3);
        doc.Add(item);
        ASSERT_EQ(item->geometry->GetCount(), 4);

        auto* def = new CDefUsi;
        auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_ENGRAVING_SYSTEM, nullptr, 0, 0);
        cycle->strategy = 7;
        cycle->prof_pass_type = 1;
        cycle->z_prof_pass.SetValue(0.5);
        cycle->plunge_x = 100;
        cycle->plunge_y = 100;
        cycle->plunge_z = 2;
        cycle->sens = k.sens;
        cycle->corrector = k.corrector;
        def->SetCycle(cycle);
        def->CreateStrategies(CStrategies::MODE_MILLING);
        CTool& t = *def->tool;
        t.Family = TOOL_FAMILY_MILL;
        t.diameter.SetValue(1.0);
        t.cor_radius.SetValue(4);
        t.cut_conditions.spindle.SetValue(12000);
        for (int i = 0; i < PATH_FEED_COUNT; ++i)
            t.cut_conditions.feed_values[i] = milling_fixture::FEEDS[i];
        def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
        rec->m_DefUsiList.AddTail(def);
        COneUsinage* m = item->NewMachining(def, 1);
        doc.AddUsinage(m);
        const CGraphicElemList& path = *m->path;
        ASSERT_FALSE(path.IsEmpty());
        const std::string text = Describe(path);

        // The strokes, as drawn.
        std::multiset<Stroke> strokes;
        for (POSITION pos = item->geometry->GetHeadPosition(); pos;) {
            auto* g = static_cast<CGeometrie*>(item->geometry->GetNext(pos));
            strokes.insert(StrokeOf(Elem_StartPoint(*g), Elem_EndPoint(*g)));
        }
        const double A = 2.0;
        std::map<long, std::multiset<Stroke>> cut;  // by level
        CVector first(0, 0, 0), end(0, 0, 0);
        bool started = false;
        double feed = -1;
        int plunges = 0, lifts = 0, cancels = 0;
        std::vector<int> compensations;
        for (POSITION pos = path.GetHeadPosition(); pos;) {
            CGraphicElem* e = path.GetNext(pos);
            if (e->GetType() == 5) {
                auto* r = static_cast<CTech_infos_type*>(e);
                if (r->GetKind() == TECH_FEED)
                    feed = r->GetValue();
                if (r->GetKind() == TECH_CUTCOM_LEFT || r->GetKind() == TECH_CUTCOM_RIGHT) {
                    compensations.push_back(r->GetKind());
                    EXPECT_EQ(r->GetValue(), 4.0);
                }
                if (r->GetKind() == TECH_CUTCOM_OFF)
                    ++cancels;
                continue;
            }
            if (e->GetType() == 7) {  // the final rise, at the rise feed
                auto* up = static_cast<CGoto_type*>(e);
                EXPECT_EQ(up->GetMoveType(), 6);
                EXPECT_EQ(up->GetSpeed(), milling_fixture::FEEDS[FEED_RISE]);
                EXPECT_NEAR(up->GetStoredEnd().DistXY(end), 0.0, 1e-9);
                end = up->GetStoredEnd();
                ++lifts;
                continue;
            }
            if (!e->IsContourElement())
                continue;
            auto* g = static_cast<CGeometrie*>(e);
            const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
            if (!started) {
                first = a;
                started = true;
            } else {
                EXPECT_LT(a.Dist(end), 1e-9) << text;  // one unbroken tool path
            }
            end = b;
            if (a.DistXY(b) < 1e-9) {  // vertical: down at the plunge feed, up at rapid or rise
                if (b.z < a.z) {
                    EXPECT_EQ(feed, milling_fixture::FEEDS[FEED_PLUNGE]) << text;
                    ++plunges;
                } else {
                    EXPECT_EQ(feed, milling_fixture::FEEDS[FEED_RAPID]) << text;
                    EXPECT_NEAR(b.z, A, 1e-9);
                    ++lifts;
                }
            } else if (std::fabs(a.z - A) < 1e-9 && std::fabs(b.z - A) < 1e-9) {
                EXPECT_TRUE(compensations.size() == static_cast<size_t>(cancels)) << "compensated traverse";
            } else {
                ASSERT_NEAR(a.z, b.z, 1e-9) << text;  // a cutting move, at its level, at the work feed
                EXPECT_EQ(feed, milling_fixture::FEEDS[FEED_WORK]) << text;
                cut[std::lround(a.z * 1e4)].insert(StrokeOf(a, b));
            }
        }
        // Two levels, every stroke once at each.
        ASSERT_EQ(cut.size(), 2u) << text;
        EXPECT_EQ(cut.begin()->first, -10000);
        EXPECT_EQ(cut.rbegin()->first, -5000);
        for (const auto& level : cut)
            EXPECT_EQ(level.second, strokes) << text;
        // The tool starts above the first stroke at the approach height and ends there.
        EXPECT_NEAR(first.z, A, 1e-9);
        EXPECT_NEAR(end.z, A, 1e-9);
        EXPECT_EQ(Describe(path.GetHead()), "K7:12000");
        EXPECT_EQ(Describe(path.GetTail()), "K6:12000");
        // The opening's approach move went above the first stroke.
        bool moved = false;
        for (POSITION pos = m->linkMoves.GetHeadPosition(); pos;)
            if (auto* g = dynamic_cast<CGoto_type*>(m->linkMoves.GetNext(pos)))
                if (g->GetMoveType() == 4 || g->GetMoveType() == 17)
                    moved = std::fabs(g->GetStoredEnd().x - first.x) < 1e-9
                         && std::fabs(g->GetStoredEnd().y - first.y) < 1e-9;
        EXPECT_TRUE(moved) << Describe(m->linkMoves);
        // "I", "V" and "I" are three separate runs: three plunges at each level, a lift after
        // each run; both ways the second level starts where the first ended, without a lift.
        EXPECT_EQ(plunges, 6) << text;
        EXPECT_EQ(lifts, k.sens == 2 ? 5 : 6) << text;
        // Compensation: each run's cut compensated, cancelled before the lift; both ways it
        // alternates from level to level.
        if (k.corrector == 0) {
            EXPECT_TRUE(compensations.empty());
        } else {
            ASSERT_EQ(compensations.size(), 6u) << text;
            EXPECT_EQ(cancels, 6);
            for (size_t i = 0; i < compensations.size(); ++i) {
                const int expected = k.sens == 0 ? TECH_CUTCOM_RIGHT
                                   : i < 3      ? TECH_CUTCOM_LEFT
                                                : TECH_CUTCOM_RIGHT;
                EXPECT_EQ(compensations[i], expected) << i;
            }
        }
        Tool_DocumentList().DeleteTools();
    }
}
