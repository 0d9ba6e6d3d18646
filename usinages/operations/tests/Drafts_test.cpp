/*
 * Checks the second contour and walls that PrepareLists makes from a geometry with draft angles.
 * Each test loads a Drafted item with elements, angles and types, runs PrepareLists, then compares
 * the second contour with the geometry, element by element at the same index. The cases cover
 * closed squares, zero angles, profiles that are left as they were, corner arcs and corners that
 * cannot be solved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/Segment_type.h"
#include "operations/tests/OperationTestKind.h"
#include "ui/UiTest.h"

namespace {

// The cast is unchecked, so the list may hold only CGeometrie elements. The pointers still belong
// to the list; collect them again after a call that rebuilds it.
std::vector<CGeometrie*> Elems(CGrElemTree* t)
{
    std::vector<CGeometrie*> v;
    for (POSITION pos = t->GetHeadPosition(); pos;)
        v.push_back(static_cast<CGeometrie*>(t->GetNext(pos)));
    return v;
}

// Distance in plan of p from the line through a and b.
double LineDistance(const CVector& p, const CVector& a, const CVector& b)
{
    // Cross product of ab and ap over the length of ab, so a and b must differ in plan. The result
    // is unsigned and does not tell on which side p lies.
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::fabs(dx * (p.y - a.y) - dy * (p.x - a.x)) / std::hypot(dx, dy);
}

// An item with its geometry at Z z, references Z and D, and one angle (degrees) and type per
// element.
struct Drafted {
    CTestOperation op{1, 5};
    Drafted(const std::vector<CGeometrie*>& elements, double Z, double D, const std::vector<double>& degrees,
            const std::vector<int>& types)
    {
        // The elements are handed over to the item's geometry list; the tests do not delete them
        // afterwards.
        for (CGeometrie* g : elements)
            op.geometry->AddTail(g);
        // The three draft arrays grow together, one entry per angle. Types missing at the end
        // count as 0, and an empty angle list leaves all three arrays empty.
        for (size_t i = 0; i < degrees.size(); ++i) {
            op.draftAngles->Add(DegToRad(degrees[i]));
            op.draftTypes->Add(static_cast<BYTE>(i < types.size() ? types[i] : 0));
            op.draftOverlaps->Add("");
        }
        op.SetReferences(0, 0, 0, Z, D);
    }
};

std::vector<CGeometrie*> SquareDrafts(double s, double z)
{
    const CVector p[4] = {CVector(0, 0, z), CVector(s, 0, z), CVector(s, s, z), CVector(0, s, z)};
    std::vector<CGeometrie*> v;
    // The modulo closes the square: for i = 3 the segment runs from (0, s) back to (0, 0).
    for (int i = 0; i < 4; ++i)
        v.push_back(new CSegment_type(p[i], p[(i + 1) % 4]));
    return v;
}

// A 20 x 10 rectangle with quarter-circle corners of radius 2, counter-clockwise from (2, 0).
std::vector<CGeometrie*> RoundedRectangle(double z)
{
    // Distance of an arc's midpoint from both sides of its corner: 2 - 2 cos 45° = 0.586. The
    // first arc, centred on (18, 2), thus passes through (19.414, 0.586).
    const double c = 2.0 - 2.0 * std::cos(GEOM_PI / 4);
    return {
        new CSegment_type(CVector(2, 0, z), CVector(18, 0, z)),
        new CArc_type(CVector(18, 0, z), CVector(20 - c, c, z), CVector(20, 2, z)),
        new CSegment_type(CVector(20, 2, z), CVector(20, 8, z)),
        new CArc_type(CVector(20, 8, z), CVector(20 - c, 10 - c, z), CVector(18, 10, z)),
        new CSegment_type(CVector(18, 10, z), CVector(2, 10, z)),
        new CArc_type(CVector(2, 10, z), CVector(c, 10 - c, z), CVector(0, 8, z)),
        new CSegment_type(CVector(0, 8, z), CVector(0, 2, z)),
        new CArc_type(CVector(0, 2, z), CVector(c, c, z), CVector(2, 0, z)),
    };
}

void ExpectConnected(CGrElemTree* t)
{
    // The last element is compared with the first, so this holds for closed contours only. An
    // empty list would pass unnoticed, which is why the callers assert the element count first.
    const std::vector<CGeometrie*> e = Elems(t);
    for (size_t i = 0; i < e.size(); ++i)
        EXPECT_LT(Elem_EndPoint(*e[i]).Dist(Elem_StartPoint(*e[(i + 1) % e.size()])), GEOM_TOL) << i;
}

} // namespace

TEST(Drafts, ASquareDraftedOnEverySideClosesAtTheRightDistance)
{
    for (double D : {5.0, -5.0}) {
        SCOPED_TRACE(D);
        // D > 0: top at Z (0), geometry 5 below; D < 0: top at Z - D (5) above the geometry at 0.
        Drafted d(SquareDrafts(10, D > 0 ? -5 : 0), 0, D, {5, 5, 5, 5}, {});
        d.op.PrepareLists();
        const std::vector<CGeometrie*> bottom = Elems(d.op.geometry), top = Elems(d.op.secondContour);
        ASSERT_EQ(top.size(), 4u);
        // The height times the tangent of the angle: 5 tan 5° = 0.437.
        const double offset = 5.0 * std::tan(DegToRad(5.0));
        const double h = D > 0 ? 0.0 : 5.0;
        for (size_t i = 0; i < 4; ++i) {
            const CVector a = Elem_StartPoint(*bottom[i]), b = Elem_EndPoint(*bottom[i]);
            // Measured to the line of the bottom side, not to its end point: a corner shifts along
            // both of its sides, so it lies 0.619 from the bottom corner in plan but 0.437 from
            // each side's line.
            for (const CVector& p : {Elem_StartPoint(*top[i]), Elem_EndPoint(*top[i])}) {
                EXPECT_NEAR(LineDistance(p, a, b), offset, 1e-9);
                EXPECT_NEAR(p.z, h, 1e-12);
            }
        }
        ExpectConnected(d.op.secondContour);
        // Compares pointers: the machined lists are the very same lists, not copies.
        EXPECT_EQ(d.op.machinedSecondContour, d.op.secondContour);
        EXPECT_EQ(d.op.machinedGeometry, d.op.geometry);
        // One wall per element, from each bottom end to the top end.
        ASSERT_EQ(d.op.walls->GetCount(), 4);
        EXPECT_EQ(d.op.draftAngles->GetCount(), 4);
    }
}

TEST(Drafts, ZeroAnglesGiveZeroOffsetsAndEmptyTheArrays)
{
    // Types 1 and 4 stand among the zeros to show that they do not keep the arrays when every
    // angle is 0.
    Drafted d(SquareDrafts(10, -5), 0, 5, {0, 0, 0, 0}, {0, 1, 4, 0});
    d.op.PrepareLists();
    const std::vector<CGeometrie*> bottom = Elems(d.op.geometry), top = Elems(d.op.secondContour);
    ASSERT_EQ(top.size(), 4u);
    // Compared in plan only, because the top contour lies 5 above the geometry.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LT(Elem_StartPoint(*top[i]).DistXY(Elem_StartPoint(*bottom[i])), 1e-12);
    EXPECT_EQ(d.op.draftAngles->GetCount(), 0);
    EXPECT_EQ(d.op.draftTypes->GetSize(), 0);
    EXPECT_EQ(d.op.draftOverlaps->GetSize(), 0);

    // Type 127 keeps an element drafted even at angle 0: the arrays stay.
    Drafted marked(SquareDrafts(10, -5), 0, 5, {0, 0, 0, 0}, {0, 127, 0, 0});
    marked.op.PrepareLists();
    EXPECT_EQ(marked.op.draftTypes->GetSize(), 4);
}

TEST(Drafts, OpenProfilesAndMissingAnglesKeepTheWallsOfTheReferences)
{
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "open profile" : "no angles");
        std::vector<CGeometrie*> sq = SquareDrafts(10, 0);
        if (open) {
            // This segment never enters the item's list, so it has to be deleted here.
            delete sq.back();
            sq.pop_back();
        }
        Drafted d(sq, 0, 5, open ? std::vector<double>{5, 5, 5} : std::vector<double>{}, {});
        // Builds the walls and second contour from the references alone; they are the baseline
        // that PrepareLists must leave unchanged in both cases.
        d.op.ApplyReferences(0, 0, 0, 0, 5);
        const int walls = d.op.walls->GetCount();
        const int top = d.op.secondContour->GetCount();
        // Copied by value, so the comparison holds even if PrepareLists replaces the element.
        const CVector corner = Elem_StartPoint(*static_cast<CGeometrie*>(d.op.secondContour->GetHead()));
        d.op.PrepareLists();
        EXPECT_EQ(d.op.walls->GetCount(), walls);
        EXPECT_EQ(d.op.secondContour->GetCount(), top);
        EXPECT_LT(Elem_StartPoint(*static_cast<CGeometrie*>(d.op.secondContour->GetHead())).Dist(corner), 1e-12);
    }
}

TEST(Drafts, CornerArcsBetweenTangentSegmentsBecomeFilletsOfTheBottomRadius)
{
    // Bit 2 on the second corner arc: that corner keeps the general rule. Every other corner
    // arc is filleted; the draft types are read in step with the elements all round.
    Drafted d(RoundedRectangle(-5), 0, 5, std::vector<double>(8, 5.0), {0, 0, 0, 4, 0, 0, 0, 0});
    d.op.PrepareLists();
    const std::vector<CGeometrie*> top = Elems(d.op.secondContour);
    ASSERT_EQ(top.size(), 8u);
    // Corner arcs sit at the odd indices of RoundedRectangle. Index 3, from (20, 8) to (18, 10),
    // is the one given type 4, that is bit 2.
    for (size_t i = 1; i < 8; i += 2) {
        SCOPED_TRACE(i);
        auto* arc = static_cast<CArc_type*>(top[i]);
        // The cast above is unchecked; this assertion stops the test before an arc member is read
        // from another kind of element.
        ASSERT_EQ(arc->GetType(), 3);
        EXPECT_EQ(arc->GetFilletMark(), i == 3 ? 0 : 1);
        // A fillet keeps the bottom radius of 2 rather than growing or shrinking by the 0.437
        // offset. The radius of the arc at index 3 is left unchecked.
        if (i != 3) {
            EXPECT_NEAR(std::fabs(arc->GetRadius()), 2.0, 1e-6);
        }
    }
    ExpectConnected(d.op.secondContour);

    // A slot's half circles are no corner arcs.
    const std::vector<CGeometrie*> slot = {
        new CSegment_type(CVector(0, 0, -5), CVector(10, 0, -5)),
        new CArc_type(CVector(10, 0, -5), CVector(12, 2, -5), CVector(10, 4, -5)),
        new CSegment_type(CVector(10, 4, -5), CVector(0, 4, -5)),
        new CArc_type(CVector(0, 4, -5), CVector(-2, 2, -5), CVector(0, 0, -5)),
    };
    Drafted s(slot, 0, 5, {5, 5, 5, 5}, {});
    s.op.PrepareLists();
    const std::vector<CGeometrie*> slotTop = Elems(s.op.secondContour);
    ASSERT_EQ(slotTop.size(), 4u);
    // Each half circle joins two parallel sides running in opposite directions, a turn of 180°
    // instead of the rectangle's 90°, so no fillet mark is expected.
    EXPECT_EQ(static_cast<CArc_type*>(slotTop[1])->GetFilletMark(), 0);
    EXPECT_EQ(static_cast<CArc_type*>(slotTop[3])->GetFilletMark(), 0);
    ExpectConnected(s.op.secondContour);
}

TEST(Drafts, AnUnresolvedCornerIsReportedOnce)
{
    // Clears message boxes recorded earlier, which would otherwise be counted below.
    UiTestReset();
    // Two collinear halves of one side drafted differently: their offsets never meet, twice.
    const std::vector<CGeometrie*> e = {
        new CSegment_type(CVector(0, 0, -5), CVector(5, 0, -5)),
        new CSegment_type(CVector(5, 0, -5), CVector(10, 0, -5)),
        new CSegment_type(CVector(10, 0, -5), CVector(10, 10, -5)),
        new CSegment_type(CVector(10, 10, -5), CVector(5, 10, -5)),
        new CSegment_type(CVector(5, 10, -5), CVector(0, 10, -5)),
        new CSegment_type(CVector(0, 10, -5), CVector(0, 0, -5)),
    };
    // At (5, 0) and (5, 10) the neighbours are offset by 5 tan 5° = 0.437 and 5 tan 10° = 0.882:
    // parallel lines that never cross.
    Drafted d(e, 0, 5, {5, 10, 5, 5, 10, 5}, {});
    d.op.PrepareLists();
    // Two corners fail but a single message is expected. The assertion also protects the access to
    // the first text.
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_STREQ(UiTestMessageBoxTexts()[0].GetString(), "Erreur: Calcul impossible !");
}
