// "&Détruire" on picked records: the kept portions of trimmed elements in one undo step, work
// planes with what stands on them behind the warning, a machining group deleted once, and
// free elements deleted whole once a machining went.
#include "PickFixture.h"

#include <cmath>

#include "frame/FrameCommands.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "picking/EditDone.h"
#include "picking/PickElem.h"

namespace {

// Delete builds the pick records by hand, each with an owner and a portion of its element, then
// calls DeleteElements directly and drains the events. The command's own starter is swapped for a
// counter, so a restart shows up as a number and no new pick gets in the way of the checks.
class DeleteTest : public pickfix::PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        // Copied by value before the entry is replaced below, since TearDown needs it to put the
        // command back.
        if (const CFrameCommand* c = FrameCommands_Find(30104))
            starter = *c;
        // The handler captures this, so it must not stay registered once the fixture is gone;
        // TearDown overwrites it.
        FrameCommands_Register(30104, 30104, [this](UINT) { ++restarts; });
        geom = dynamic_cast<CGeom_pool*>(pool);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use geom
        // without a check.
        ASSERT_NE(geom, nullptr);
    }
    void TearDown() override
    {
        FrameCommands_Register(30104, 30104, starter.run, starter.update);
        PickViewTest::TearDown();
    }
    // One pick record. The parameters run from 0 to 1 along the element, and the defaults pick all
    // of it.
    struct Rec {
        CGraphicElem* elem;
        COneUsinage* owner;
        double s = 0, e = 1;
    };
    void Delete(std::vector<Rec> recs)
    {
        d->DeleteCurrentTool();
        frame->SetCommandCallback(&DeleteElements);
        auto* pick = new CPickElem(d, 59387, 0, 0xFFFFFFFF, nullptr);
        d->SetCurrentTool(pick);
        for (const Rec& r : recs) {
            auto* p = new ElPick(r.elem, r.owner, 0, 0, 0);
            // The constructor takes no portion, so the parameters are set afterwards.
            p->m_StartParam = r.s;
            p->m_EndParam = r.e;
            pick->GetPicked().AddTail(p);
        }
        // A failed assert leaves only this helper, and the calling test goes on. The events are
        // processed afterwards so that a posted restart is counted before the checks.
        ASSERT_TRUE(DeleteElements(0));
        UiTestProcessEvents();
    }
    // Keeps what casts to T, in list order. The pointers stay the pool's and go stale when a
    // command removes elements.
    template <class T>
    std::vector<T*> Drawn()
    {
        std::vector<T*> v;
        for (POSITION p = pool->geometry->GetHeadPosition(); p;)
            if (auto* e = dynamic_cast<T*>(pool->geometry->GetNext(p)))
                v.push_back(e);
        return v;
    }
    // The drawn segments as parameter pairs along the x axis from 0 to 10.
    std::vector<std::pair<double, double>> Pieces()
    {
        // Dividing by 10 turns x into a parameter, 3 into 0.3. It fits only segments drawn from 0
        // to 10 along x.
        std::vector<std::pair<double, double>> v;
        for (CSegment_type* s : Drawn<CSegment_type>())
            v.push_back({s->GetStart().x / 10, s->GetEnd().x / 10});
        // Sorted so that the comparison doesn't depend on the order in which the pieces were
        // added.
        std::sort(v.begin(), v.end());
        return v;
    }
    CGeom_pool* geom = nullptr;
    int restarts = 0;
    CFrameCommand starter;
};

// Compares the sizes first and returns on a mismatch, which keeps the index inside want.
void ExpectPieces(const std::vector<std::pair<double, double>>& got, const std::vector<std::pair<double, double>>& want,
                  const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << what << " " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << what << " " << i;
    }
}

}  // namespace

// Each case removes the trims from one segment and expects the gaps between them as pieces.
// Removing 0.2 to 0.3 and 0.6 to 0.7 leaves 0 to 0.2, 0.3 to 0.6 and 0.7 to 1. Once the whole
// segment is picked, a further portion must bring nothing back.
TEST_F(DeleteTest, KeptPortionsOfTrimmedSegments)
{
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> trims;  // a pair (0, 1) picks the whole segment
        std::vector<std::pair<double, double>> kept;
    } cases[] = {
        {"middle third", {{1.0 / 3, 2.0 / 3}}, {{0, 1.0 / 3}, {2.0 / 3, 1}}},
        {"two portions", {{0.2, 0.3}, {0.6, 0.7}}, {{0, 0.2}, {0.3, 0.6}, {0.7, 1}}},
        {"from the start", {{0, 0.4}}, {{0.4, 1}}},
        {"to the end", {{0.5, 1}}, {{0, 0.5}}},
        {"whole, then a portion", {{0, 1}, {0.2, 0.4}}, {}},
    };
    for (const auto& c : cases) {
        auto* s = Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
        // Starts the count from zero, so that the single step found later is the deletion's.
        geom->ClearUndo();
        std::vector<Rec> recs;
        for (auto [a, b] : c.trims)
            recs.push_back({s, pool, a, b});
        Delete(recs);
        // The segment itself goes even when pieces of it stay; they are new elements.
        EXPECT_FALSE(pool->geometry->Find(s)) << c.what;
        ExpectPieces(Pieces(), c.kept, c.what);
        EXPECT_EQ(geom->GetStepCount(), 1) << c.what;
        geom->Undo();
        ExpectPieces(Pieces(), {{0, 1}}, c.what);
        EXPECT_TRUE(pool->geometry->Find(s)) << "one undo brings the segment back: " << c.what;
        // The undo put the segment back, so it is removed here to give the next case an empty
        // drawing.
        pool->DeletePathElem(s);
    }
    // Five cases, one restart each.
    EXPECT_EQ(restarts, 5);
}

TEST_F(DeleteTest, PortionAcrossTheSeamOfACircle)
{
    auto* circle = new CArc_type;
    circle->SetCircle(CVector(0, 0, 0), CVector(10, 0, 0), CVector(0, 0, 1));
    Draw(circle);
    // The points are taken before the deletion, which removes the circle they are computed from.
    CVector at[4];
    for (int i = 0; i < 4; ++i)
        circle->GetPointAt(std::vector<double>{0.1, 0.3, 0.4, 0.8}[i], &at[i]);
    Delete({{circle, pool, 0.3, 0.4}, {circle, pool, 0.8, 0.1}});
    std::vector<CArc_type*> arcs = Drawn<CArc_type>();
    ASSERT_EQ(arcs.size(), 2u);
    // Start and end must match in this order: swapped ends would describe the complementary arc. A
    // full circle never counts.
    auto has = [&](const CVector& a, const CVector& b) {
        for (CArc_type* arc : arcs) {
            CVector s, e;
            arc->GetStartPoint(s.x, s.y, s.z);
            arc->GetEndPoint(e.x, e.y, e.z);
            if (s.IsNear(a, 1e-6) && e.IsNear(b, 1e-6) && !arc->IsFullCircle())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has(at[0], at[1])) << "0.1 to 0.3";
    EXPECT_TRUE(has(at[2], at[3])) << "0.4 to 0.8";
}

// Only the plane is picked; the segment and the operation that refer to it have to be found by the
// command. The segment without that reference must survive.
TEST_F(DeleteTest, WorkPlaneTakesItsElementsAndOperationsBehindTheWarning)
{
    auto* plane = new CReferentiel;
    Draw(plane);
    auto* onPlane = Draw(new CSegment_type(CVector(0, 0, 0), CVector(5, 0, 0)));
    onPlane->GetAttributes().SetReferential(plane);
    auto* elsewhere = Draw(new CSegment_type(CVector(0, 5, 0), CVector(5, 5, 0)));
    auto* contour = new CSegment_type(CVector(0, 9, 0), CVector(5, 9, 0));
    CTestOperation* item = Contour({contour});
    item->attributes.SetReferential(plane);
    // Makes the plane current, so the deletion also has to clear the document's reference to it.
    d->SetCurrentRef(plane);

    // Queued before Delete, because the warning comes up inside that call.
    UiTestPushMessageBoxAnswer(IDCANCEL);
    Delete({{plane, pool}});
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    // The message is in code page 1252 and is converted to compare with the UTF-8 literal.
    EXPECT_EQ(Cp1252ToUtf8(UiTestMessageBoxTexts().back().GetString()),
              "Attention, Les entités présentes sur les origines ont été automatiquement ajoutées à votre sélection. "
              "Elle seront donc détruites egalement.");
    EXPECT_TRUE(pool->geometry->Find(plane)) << "Cancel deletes nothing";
    EXPECT_TRUE(pool->geometry->Find(onPlane));
    EXPECT_TRUE(d->m_Usinages.Find(item));
    EXPECT_EQ(d->GetCurrentRef(), plane);
    EXPECT_EQ(restarts, 1) << "the command starts again after Cancel too";

    UiTestPushMessageBoxAnswer(IDOK);
    // Cancel left everything in place, so the same plane can be picked again. After this call the
    // removed pointers serve only as keys for Find and must not be dereferenced.
    Delete({{plane, pool}});
    EXPECT_FALSE(pool->geometry->Find(plane));
    EXPECT_FALSE(pool->geometry->Find(onPlane));
    EXPECT_TRUE(pool->geometry->Find(elsewhere));
    EXPECT_FALSE(d->m_Usinages.Find(item));
    EXPECT_EQ(d->GetCurrentRef(), nullptr) << "the default frame is current again";
    EXPECT_EQ(geom->GetStepCount(), 0) << "an item went: no undo";
}

TEST_F(DeleteTest, MachiningWithItsItemGoesOnceAndLaterFreeElementsGoWhole)
{
    auto* contour = new CSegment_type(CVector(0, 9, 0), CVector(5, 9, 0));
    CTestOperation* item = Contour({contour});
    auto* machining = new CTestOperation(*item, 1, 5);
    machining->strategy = 6;
    // Contour lists its own operation in the document; this one is built by hand and has to be
    // added.
    d->m_Usinages.AddTail(machining);
    auto* other = new CSegment_type(CVector(0, 20, 0), CVector(5, 20, 0));
    CTestOperation* second = Contour({other});
    auto* free1 = Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    auto* free2 = Draw(new CSegment_type(CVector(0, 3, 0), CVector(10, 3, 0)));
    geom->ClearUndo();
    // The machining and item records come before the free ones. By itself, the portion 0.2 to 0.4
    // of free1 would leave two pieces; here the whole segment goes.
    Delete({{contour, machining},
            {contour, item},
            {other, second},
            {other, second},
            {free1, pool, 0.2, 0.4},
            {free2, pool}});
    EXPECT_FALSE(d->m_Usinages.Find(item));
    EXPECT_FALSE(d->m_Usinages.Find(machining));
    EXPECT_FALSE(d->m_Usinages.Find(second)) << "two records of one item: destroyed once";
    EXPECT_TRUE(Drawn<CSegment_type>().empty()) << "after a machining, no portion comes back";
    EXPECT_EQ(geom->GetStepCount(), 0);
    EXPECT_TRUE(d->IsModified());
}

TEST_F(DeleteTest, ThroughTheCommandAndClicksInTheView)
{
    // Puts the real starter back in place of the counter, since this test needs the command to
    // open a pick.
    FrameCommands_Register(30104, 30104, starter.run, starter.update);
    // Cleared so that the callback found after the command must have been set by it.
    frame->SetCommandCallback(nullptr);
    auto* s = Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    auto* t = Draw(new CSegment_type(CVector(0, 5, 0), CVector(10, 5, 0)));
    geom->ClearUndo();
    ASSERT_TRUE(frame->OnCommand(30104, 0));
    ASSERT_NE(frame->GetCurrentPick(), nullptr);
    EXPECT_EQ(frame->GetCommandCallback(), &DeleteElements);
    // Hits the middle of s; t lies 5 above and must stay untouched.
    Click(5, 0);
    ASSERT_EQ(frame->GetCurrentPick()->GetPicked().GetCount(), 1);
    // The middle button ends the pick, and the deletion and the restart are done once the events
    // have run.
    Mouse(WM_MBUTTONDOWN, Px(0, 0), MK_MBUTTON);
    UiTestProcessEvents();
    EXPECT_FALSE(pool->geometry->Find(s));
    EXPECT_TRUE(pool->geometry->Find(t));
    EXPECT_EQ(geom->GetStepCount(), 1);
    ASSERT_NE(frame->GetCurrentPick(), nullptr) << "a new delete pick has started";
    EXPECT_TRUE(frame->GetCurrentPick()->GetPicked().IsEmpty());
    geom->Undo();
    EXPECT_TRUE(pool->geometry->Find(s));
}
