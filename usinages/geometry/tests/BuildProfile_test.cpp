/*
 * Drives the profile builder with simulated clicks and also calls its FillProfile directly on
 * hand-made chains. FakeHost stands in for the document: it answers which elements lie under a
 * click and records what the builder shows, draws and creates, for the tests to compare. The x of
 * a click is an index into the table of hits, not a place on the drawing. The fixture sets up the
 * intersection storage and the beep handler before each test and takes both down afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/msgbox.h"
#include "geometry/BuildProfile.h"
#include "geometry/IntersectArray.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"

namespace {

// A document double: the click's X selects which elements lie under the cursor.
class FakeHost : public CBuildProfileHost {
public:
    bool HasMainWindow() const override { return window; }
    void GetScreenMatrix(CMatrix44& m) override { m.SetIdentity(); }
    // point.x must be a valid index of under, as nothing checks it here. The list receives plain
    // pointers; elems goes on owning the elements.
    void FindElements(CPoint point, const CMatrix44&, int pickDistance, CGraphicElemList& found) override
    {
        lastPick = pickDistance;
        for (int i : under[point.x])
            found.AddTail(elems[static_cast<size_t>(i)].get());
    }
    // The tests expect the number of elements found here, whatever the name says: 1.0 after a
    // single hit, 2.0 after a click on two.
    void ShowMachiningTime(double minutes) override { shown.push_back(minutes); }
    void DrawElemInActiveView(CGraphicElem* e, int pen) override { drawn.push_back({e, pen}); }
    bool IsTurningProfileMode() const override { return turning; }
    CReferentiel* GetCurrentFrame() override { return nullptr; }
    int CreateMachiningProfile(CGrElemTree* elements, const CProfileSheetData& s) override
    {
        // Takes ownership of the tree. The destructor deletes its elements with DeleteAll before
        // the pointer deletes the tree itself.
        created.reset(elements);
        sheet = s;
        ++creations;
        return 1;
    }

    bool window = true;
    bool turning = false;
    int lastPick = 0;
    std::vector<std::unique_ptr<CSegment_type>> elems;
    std::vector<std::vector<int>> under;
    std::vector<double> shown;
    std::vector<std::pair<CGraphicElem*, int>> drawn;
    std::unique_ptr<CGrElemTree> created;
    CProfileSheetData sheet;
    int creations = 0;
    ~FakeHost() override
    {
        if (created)
            created->DeleteAll();
    }
};

// The beep handler captures nothing, so its count has to live outside the fixture; SetUp puts it
// back to 0 for each test.
UINT g_Beeps = 0;

struct BuildProfileTest : ::testing::Test {
    void SetUp() override
    {
        AllocIntersections();
        // The sides of the square (0,0) (10,0) (10,10) (0,10), each drawn past the corners.
        host.elems.push_back(std::make_unique<CSegment_type>(-2, 0, 0, 12, 0, 0));
        host.elems.push_back(std::make_unique<CSegment_type>(10, -2, 0, 10, 12, 0));
        host.elems.push_back(std::make_unique<CSegment_type>(12, 10, 0, -2, 10, 0));
        host.elems.push_back(std::make_unique<CSegment_type>(0, 12, 0, 0, -2, 0));
        host.elems.push_back(std::make_unique<CSegment_type>(20, 5, 0, 25, 5, 0));  // parallel to side 0
        // By click x: 0 to 3 hit one side each, 4 hits nothing, 5 hits the parallel element, 6
        // hits sides 1 and 3 together.
        host.under = {{0}, {1}, {2}, {3}, {}, {4}, {1, 3}};
        g_Beeps = 0;
        SetBeepHandler([](UINT) { ++g_Beeps; });
    }
    void TearDown() override
    {
        SetBeepHandler(nullptr);
        FreeIntersections();
    }
    void Click(CBuildProfile& b, int x) { b.OnLButtonDown(0, CPoint(x, 0)); }
    FakeHost host;
};

}

TEST_F(BuildProfileTest, ClickingTheFirstElementAgainClosesAndCreatesTheProfile)
{
    CBuildProfile builder(&host);
    for (int i : {0, 1, 2, 3})
        Click(builder, i);
    EXPECT_EQ(host.lastPick, 8);
    EXPECT_EQ(builder.GetChain().GetCount(), 4);
    EXPECT_EQ(builder.GetPicked().GetCount(), 4);
    // The first pick is the document's own element, while the trimmed pieces are separate objects,
    // as the unchanged start of side 0 shows further down.
    EXPECT_EQ(builder.GetFirst(), host.elems[0].get());
    // Four joined sides create nothing yet. Picking side 0 again closes the chain and settles the
    // last corner, (0,0), where side 3 ends and side 0 begins.
    EXPECT_EQ(host.creations, 0);
    Click(builder, 0);
    ASSERT_EQ(host.creations, 1);
    // The closed square, each side trimmed at the corners; the document's elements are
    // untouched.
    ASSERT_EQ(host.created->GetCount(), 4);
    // The first corner is repeated at the end, so piece i runs from corners[i] to corners[i + 1]
    // without wrapping: piece 3 goes from (0,10) to (0,0).
    const double corners[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    int i = 0;
    for (POSITION pos = host.created->GetHeadPosition(); pos; ++i) {
        CSegment_type* s = static_cast<CSegment_type*>(host.created->GetNext(pos));
        EXPECT_LT(s->GetStart().Dist(CVector(corners[i][0], corners[i][1], 0)), 1e-9) << i;
        EXPECT_LT(s->GetEnd().Dist(CVector(corners[i + 1][0], corners[i + 1][1], 0)), 1e-9) << i;
    }
    EXPECT_EQ(host.sheet.state, 0);
    EXPECT_EQ(host.sheet.kind, 0);
    EXPECT_LT(host.elems[0]->GetStart().Dist(CVector(-2, 0, 0)), 1e-12);
    EXPECT_EQ(host.shown.back(), 1.0);
}

TEST_F(BuildProfileTest, MissesAmbiguityAndBeeps)
{
    CBuildProfile builder(&host);
    Click(builder, 4);  // nothing under the cursor
    EXPECT_TRUE(builder.GetChain().IsEmpty());
    Click(builder, 6);  // two elements: highlighted and shown, nothing added
    EXPECT_TRUE(builder.GetChain().IsEmpty());
    EXPECT_EQ(host.shown.back(), 2.0);
    Click(builder, 0);
    ASSERT_EQ(builder.GetChain().GetCount(), 1);
    // Side 0 lies on y = 0 and this element on y = 5, so they have no point to join at.
    Click(builder, 5);  // parallel to the last piece: beep, nothing else
    EXPECT_EQ(g_Beeps, 1u);
    EXPECT_EQ(builder.GetChain().GetCount(), 1);
    // Sides 1 and 3 cross side 0 at (10,0) and (0,0), so the builder cannot choose between them.
    // The chain stays usable, and side 1 alone is accepted next.
    Click(builder, 6);  // both meet the last piece: ambiguous
    EXPECT_EQ(builder.GetChain().GetCount(), 1);
    Click(builder, 1);
    EXPECT_EQ(builder.GetChain().GetCount(), 2);

    // Side 2 would meet side 1, but without a main window the click is ignored.
    host.window = false;
    Click(builder, 2);
    EXPECT_EQ(builder.GetChain().GetCount(), 2);
}

TEST_F(BuildProfileTest, FillProfileChecksContinuityAndFlatness)
{
    CBuildProfile builder(&host);
    {
        CGrElemTree open;
        open.AddTail(new CSegment_type(0, 0, 3.1234567, 5, 0, 3.1234567));
        open.AddTail(new CSegment_type(5, 0, 3.1234567, 5, 5, 3.1234567));
        CProfileSheetData s;
        // The 7 shows that FillProfile resets x. The height is rounded to six decimals, 3.1234567
        // becoming 3.123457.
        s.x.SetValue(7);
        builder.FillProfile(open, s);
        EXPECT_EQ(s.state, 2);  // not closed
        EXPECT_EQ(s.x.GetValue(), 0.0);
        EXPECT_DOUBLE_EQ(s.z.GetValue(), 3.123457);
        open.DeleteAll();
    }
    {
        // The chain goes out and back to its start, so it is closed; only the rise from z = 0 to z
        // = 1 can account for this result.
        CGrElemTree sloped;
        sloped.AddTail(new CSegment_type(0, 0, 0, 5, 0, 1));
        sloped.AddTail(new CSegment_type(5, 0, 1, 0, 0, 0));
        CProfileSheetData s;
        builder.FillProfile(sloped, s);
        EXPECT_EQ(s.kind, 2);
        EXPECT_EQ(s.state, 5);
        sloped.DeleteAll();
    }
}

TEST_F(BuildProfileTest, TurningProfileInAVerticalPlaneIsLaidFlat)
{
    host.turning = true;
    CBuildProfile builder(&host);
    // A rectangle in the vertical plane along the direction at 150 degrees.
    const CVector u(std::cos(DegToRad(150)), std::sin(DegToRad(150)), 0);
    // Gives the point at distance t along u and height h: P(5, 4) is about (-4.33, 2.5, 4). Laid
    // flat it passes through (5, 0, 4) and ends at (4, 5, 0), hence the bounds of 0 to 4 in x and
    // 1 to 5 in y below.
    auto P = [&](double t, double h) { return u * t + CVector(0, 0, h); };
    CGrElemTree chain;
    chain.AddTail(new CSegment_type(P(1, 0), P(5, 0)));
    chain.AddTail(new CSegment_type(P(5, 0), P(5, 4)));
    chain.AddTail(new CSegment_type(P(5, 4), P(1, 4)));
    chain.AddTail(new CSegment_type(P(1, 4), P(1, 0)));
    CProfileSheetData s;
    // The chain is changed in place, so the loop below reads the new coordinates from the same
    // tree.
    builder.FillProfile(chain, s);
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.state, 2);
    ASSERT_EQ(chain.GetCount(), 4);
    // Turned into the XZ plane on the side of positive X, then (x, y, z) -> (z, x, y).
    for (POSITION pos = chain.GetHeadPosition(); pos;) {
        CSegment_type* e = static_cast<CSegment_type*>(chain.GetNext(pos));
        for (const CVector& p : {e->GetStart(), e->GetEnd()}) {
            EXPECT_NEAR(p.z, 0.0, 1e-6);
            EXPECT_GT(p.y, 1.0 - 1e-6);
            EXPECT_LT(p.y, 5.0 + 1e-6);
            EXPECT_GT(p.x, -1e-6);
            EXPECT_LT(p.x, 4.0 + 1e-6);
        }
    }
    CProfileSheetData flat;
    CGrElemTree square;
    square.AddTail(new CSegment_type(0, 0, 0, 1, 0, 0));
    builder.FillProfile(square, flat);
    EXPECT_EQ(flat.kind, 1);  // a flat chain in turning mode
    chain.DeleteAll();
    square.DeleteAll();
}
