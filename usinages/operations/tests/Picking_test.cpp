/*
 * Checks which elements of an operation a click or a region picks, and the profile questions that
 * rest on the same geometry. AddSquare fills an operation's lists, PointPick and RegionPick run
 * the query, and Take turns the answer into plain pointers and frees it, so tests compare element
 * identities. Layer switches are shared by the whole program, so a test that changes them has to
 * put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/DoubleArray.h"
#include "geometry/ElPick.h"
#include "geometry/LayerColors.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "operations/tests/OperationTestKind.h"
#include "operations/tests/TestDocument.h"

namespace {

// The sides run along Y 0, X s, Y s and X 0, closed by the modulo on the last one. The returned
// pointers follow that order, so e[0] is the lower side and e[3] the left one.
std::vector<CGraphicElem*> AddSquare(CGrElemTree& t, double s, double z = 0)
{
    const CVector p[4] = {CVector(0, 0, z), CVector(s, 0, z), CVector(s, s, z), CVector(0, s, z)};
    std::vector<CGraphicElem*> v;
    for (int i = 0; i < 4; ++i) {
        v.push_back(new CSegment_type(p[i], p[(i + 1) % 4]));
        t.AddTail(v.back());
    }
    return v;
}

// The picked elements, head first; the list is freed.
std::vector<CGraphicElem*> Take(CElPickList* list)
{
    // A null list gives an empty vector, so callers that must tell null from empty compare the raw
    // result. The picks and the list are deleted, but not the elements, which later picks still
    // use.
    std::vector<CGraphicElem*> v;
    if (!list)
        return v;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        ElPick* p = list->GetNext(pos);
        v.push_back(p->GetElement());
        delete p;
    }
    delete list;
    return v;
}

struct Layers {
    // Shows the three layers again even when the test leaves early.
    ~Layers()
    {
        SetGeometryLayerShown(1);
        SetProfilesLayerShown(1);
        SetMachiningsLayerShown(1);
    }
};

// Untransformed view along Z: in these tests a pick at (5, 0) means X 5, Y 0 of the model.
const CMatrix44 kView;

CElPickList* PointPick(COneUsinage& op, int x, int y, int tol = 2)
{
    const int pick[2] = {x, y};
    return op.BuildPathList(pick, kView, tol);
}

// a and b are opposite corners of the region; type selects inside, outside or crossing.
CElPickList* RegionPick(COneUsinage& op, int type, CVector a, CVector b)
{
    const CVector corners[2] = {a, b};
    return op.PickElements(type, corners, kView);
}

} // namespace

TEST(Picking, StateVisibilityLayersAndWorkPlanesDecideWhetherAnOperationIsPicked)
{
    CTestDocument doc;
    Layers layers;
    CReferentiel plane;
    struct Row {
        const char* name;
        std::function<void(CTestOperation& item, CTestOperation& machining)> setup;
        bool itemPicked, machiningPicked;
    } rows[] = {
        {"normal", [](CTestOperation&, CTestOperation&) {}, true, true},
        {"disabled", [](CTestOperation& i, CTestOperation& m) { i.state = m.state = USI_STATE_DISABLED; }, false, false},
        {"partial display", [](CTestOperation& i, CTestOperation& m) { i.state = m.state = USI_STATE_PARTIAL; }, false, false},
        {"hidden", [](CTestOperation& i, CTestOperation& m) {
             i.attributes.SetVisible(false);
             m.attributes.SetVisible(false);
         }, false, false},
        {"hidden work plane", [&](CTestOperation& i, CTestOperation& m) {
             plane.GetAttributes().SetVisible(false);
             i.attributes.SetReferential(&plane);
             m.attributes.SetReferential(&plane);
         }, false, false},
        {"profiles layer hidden", [](CTestOperation&, CTestOperation&) { SetProfilesLayerShown(0); }, false, true},
        {"machinings layer hidden", [](CTestOperation&, CTestOperation&) { SetMachiningsLayerShown(0); }, true, false},
        {"plain geometry, geometry layer hidden", [](CTestOperation& i, CTestOperation&) {
             i.machinable = 0;
             SetGeometryLayerShown(0);
         }, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The plane is shared by the rows, so the visibility switched off by one row is restored
        // before the next.
        plane.GetAttributes().SetVisible(true);
        CTestOperation item(1, 5);
        AddSquare(*item.geometry, 10);
        // Works on the item's lists. Declared after the item, it is destroyed first.
        CTestOperation machining(item, 1, 5);
        machining.strategy = 0;
        // Lies over the item's first side, so the pick at (5, 0) can reach either operation and
        // only the row's setup decides the answer.
        machining.path->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
        r.setup(item, machining);
        EXPECT_EQ(!Take(PointPick(item, 5, 0)).empty(), r.itemPicked);
        EXPECT_EQ(!Take(PointPick(machining, 5, 0)).empty(), r.machiningPicked);
        EXPECT_EQ(!Take(RegionPick(item, 2, CVector(-1, -1, -1), CVector(11, 11, 1))).empty(), r.itemPicked);
        // The next row must start with the three layers shown; the Layers object acts only at the
        // end of the test.
        SetGeometryLayerShown(1);
        SetProfilesLayerShown(1);
        SetMachiningsLayerShown(1);
    }
}

TEST(Picking, PointPicksPutTheNearestFirstAndMachiningsAnswerOnce)
{
    CTestDocument doc;
    CTestOperation item(1, 5);
    std::vector<CGraphicElem*> e = AddSquare(*item.geometry, 10);
    // (-1, -1) lies as far from the first side as from the last: the later one leads.
    std::vector<CGraphicElem*> got = Take(PointPick(item, -1, -1, 3));
    // Both sides are 1.41 away, within the tolerance of 3; the other two are 11 away.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], e[3]);
    EXPECT_EQ(got[1], e[0]);
    // Nearer first, farther behind: (9, 0) lies on the first side and 1 from the second.
    got = Take(PointPick(item, 9, 0, 3));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], e[0]);
    EXPECT_EQ(got[1], e[1]);

    CTestOperation machining(item, 1, 5);
    machining.strategy = 0;
    for (int i = 0; i < 3; ++i)
        machining.path->AddTail(new CSegment_type(CVector(0, i * 0.5, 0), CVector(10, i * 0.5, 0)));
    // The click lies on the third segment and 1 from the first, all three being in reach. A
    // machining still gives one record, and it holds the head of the path, not the nearest
    // element.
    got = Take(PointPick(machining, 5, 1, 3));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], machining.path->GetHead());
}

TEST(Picking, AProfileIsPickedWholeInARegion)
{
    CTestDocument doc;
    CTestOperation item(1, 5);
    AddSquare(*item.geometry, 10);
    const CVector all[2] = {CVector(-1, -1, -1), CVector(11, 11, 1)};
    // Cuts the square at X 5: the left side is inside, the lower and upper ones cross the border
    // and the right one is outside. That gives 1 element for type 2 and 3 for type 4 when each
    // counts by itself.
    const CVector half[2] = {CVector(-1, -1, -1), CVector(5, 11, 1)};
    struct Row {
        int type;
        const CVector* region;
        BYTE machinable;
        size_t records;
    } rows[] = {
        {2, all, 1, 1},  {2, half, 1, 0},  // inside: the whole profile or nothing
        {3, half, 1, 0},                   // outside: the side at X 0 is inside
        {4, half, 1, 1},                   // inside or crossing: one record at once
        {2, half, 0, 1},                   // plain geometry: every element by itself
        {4, half, 0, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.type << " " << int(r.machinable));
        // With 1 the item answers as one profile, with 0 as separate elements.
        item.machinable = r.machinable;
        EXPECT_EQ(Take(RegionPick(item, r.type, r.region[0], r.region[1])).size(), r.records);
    }
}

TEST(Picking, WallsBetweenTwoOpenElementsAreNotPicked)
{
    CTestDocument doc;
    CTestOperation item(1, 5);
    // The contour lies at Z -5 and its second contour at Z 0, so in the view along Z each side
    // covers its copy.
    AddSquare(*item.geometry, 10, -5);
    AddSquare(*item.secondContour, 10, 0);
    // Wall k stands at the end of element k.
    const CVector corners[4] = {CVector(10, 0, 0), CVector(10, 10, 0), CVector(0, 10, 0), CVector(0, 0, 0)};
    std::vector<CGraphicElem*> walls;
    for (const CVector& c : corners) {
        // A vertical wall appears as a single point in this view, which is why it is picked at its
        // corner.
        walls.push_back(new CSegment_type(CVector(c.x, c.y, -5), c));
        item.walls->AddTail(walls.back());
    }
    // 127 marks an open element, here elements 0 and 1. Wall k stands between element k and the
    // next one, counted round the square.
    for (BYTE t : {127, 127, 0, 0})
        item.draftTypes->Add(t);
    // Tells whether wall k is among the picks at its corner; the sides meeting there may be in the
    // list as well.
    auto picked = [&](int k) {
        const std::vector<CGraphicElem*> got =
            Take(PointPick(item, static_cast<int>(corners[k].x), static_cast<int>(corners[k].y), 1));
        return std::find(got.begin(), got.end(), walls[k]) != got.end();
    };
    EXPECT_FALSE(picked(0));  // elements 0 and 1 open
    EXPECT_TRUE(picked(1));   // only element 1 open
    EXPECT_TRUE(picked(2));
    EXPECT_TRUE(picked(3));   // element 3 and element 0 after the last
    // The open elements' second-contour copies are passed over.
    const std::vector<CGraphicElem*> got = Take(PointPick(item, 5, 0, 1));
    EXPECT_TRUE(std::find(got.begin(), got.end(), item.secondContour->GetHead()) == got.end());
    EXPECT_TRUE(std::find(got.begin(), got.end(), item.geometry->GetHead()) != got.end());
}

TEST(Picking, TouchingElementsAndProfileQueries)
{
    CTestDocument doc;
    CReferentiel plane, other;
    CMatrix44 m;
    m.SetTranslation(100, 0, 0);
    plane.SetPlacement(m);
    // The current plane differs from the one the elements stand in, so the match has to come from
    // the elements' own plane.
    doc.current = &other;
    CTestOperation item(1, 5);
    std::vector<CGraphicElem*> e = AddSquare(*item.geometry, 10);
    for (CGraphicElem* g : e)
        g->GetAttributes().SetReferential(&plane);
    // Another element in the same plane, 0.001 away from the corner: not touching.
    auto* near = new CSegment_type(CVector(10.001, 0, 0), CVector(20, 0, 0));
    near->GetAttributes().SetReferential(&plane);
    item.geometry->AddTail(near);
    // Starts 0.0004 from the corner (10, 0), where e[0] ends and e[1] begins, and about 0.0011
    // from the start of near. The first counts as touching, the second does not.
    CSegment_type probe(CVector(10, 0.0004, 0), CVector(20, 5, 0));
    probe.GetAttributes().SetReferential(&plane);
    std::vector<CGraphicElem*> got = Take(item.FindTouchingElems(&probe, 0));
    // The order of the answer is not part of the check, so both lists are sorted by address.
    std::sort(got.begin(), got.end());
    std::vector<CGraphicElem*> expected = {e[0], e[1]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    // An element of another plane touches nothing here.
    CSegment_type elsewhere(CVector(10, 0, 0), CVector(20, 5, 0));
    EXPECT_TRUE(Take(item.FindTouchingElems(&elsewhere, 0)).empty());
    item.state = USI_STATE_DISABLED;
    // A disabled operation gives null and not an empty list; Take would hide that difference.
    EXPECT_EQ(item.FindTouchingElems(&probe, 0), nullptr);
}

TEST(Picking, ClosedAndFlatProfiles)
{
    struct Row {
        const char* name;
        // n points make n - 1 segments, so a closed row repeats its first point at the end.
        std::vector<CVector> points;  // consecutive segments between the points
        bool closed, flat;
    } rows[] = {
        {"closed", {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 10, 0), CVector(0, 0, 0)}, true, true},
        {"open", {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 10, 0)}, false, true},
        {"first element rises", {CVector(0, 0, 0), CVector(10, 0, 5), CVector(10, 10, 0), CVector(0, 0, 0)}, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CTestOperation op(1, 5);
        for (size_t i = 0; i + 1 < r.points.size(); ++i)
            op.geometry->AddTail(new CSegment_type(r.points[i], r.points[i + 1]));
        EXPECT_EQ(op.IsClosedProfile(), r.closed);
        EXPECT_TRUE(op.AllElemsGeometric());
    }
    // A first element that rises, the others at its start height: flat.
    CTestOperation rising(1, 5);
    // The first element climbs to 5, but the heights are compared with its start, 0. The second
    // element at 0 keeps the profile flat; the third at 1 ends that.
    rising.geometry->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 5)));
    rising.geometry->AddTail(new CSegment_type(CVector(10, 0, 0), CVector(10, 10, 0)));
    EXPECT_TRUE(rising.IsFlat());
    rising.geometry->AddTail(new CSegment_type(CVector(10, 10, 1), CVector(0, 10, 1)));
    EXPECT_FALSE(rising.IsFlat());
    // A closed chain with a gap inside is not closed.
    CTestOperation gap(1, 5);
    gap.geometry->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    // Starts 0.01 past the end of the element before. The first and last points of the chain still
    // meet, so only the inner joint can make the answer false.
    gap.geometry->AddTail(new CSegment_type(CVector(10.01, 0, 0), CVector(10, 10, 0)));
    gap.geometry->AddTail(new CSegment_type(CVector(10, 10, 0), CVector(0, 0, 0)));
    EXPECT_FALSE(gap.IsClosedProfile());
}

TEST(Picking, SegmentsCrossingTheGeometryAndDraftFlags)
{
    CTestOperation item(1, 5);
    AddSquare(*item.geometry, 10);
    EXPECT_TRUE(item.SegmentHitsGeometry(CVector(5, -5, 0), CVector(5, 5, 0)));
    // Runs inside the square without reaching a side: only the contour is tested, not the area it
    // encloses.
    EXPECT_FALSE(item.SegmentHitsGeometry(CVector(2, 2, 0), CVector(8, 8, 0)));
    // Plain geometry is no obstacle, so the crossing found above is no longer reported.
    item.machinable = 0;
    EXPECT_FALSE(item.SegmentHitsGeometry(CVector(5, -5, 0), CVector(5, 5, 0)));

    // Started at 9 so that a flag left unwritten would show; with no draft data both must become
    // 0.
    BYTE open = 9, drafted = 9;
    item.GetDraftFlags(&open, &drafted);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(drafted, 0);
    for (double a : {0.00005, 0.0, 0.00005, 0.00005})
        item.draftAngles->Add(a);
    // One 127 among the four types is enough to set the open flag.
    for (BYTE t : {0, 0, 127, 0})
        item.draftTypes->Add(t);
    item.GetDraftFlags(&open, &drafted);
    EXPECT_EQ(open, 1);
    EXPECT_EQ(drafted, 0);  // 0 lies within 0.0005 of 0.00005
}
