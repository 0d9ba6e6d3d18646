#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "contours/Profile.h"
#include "geometry/Segment_type.h"
#include "operations/tests/OperationTestKind.h"

namespace {

void AddChainSections(CGrElemTree& tree, const std::vector<CVector>& p, bool close)
{
    for (size_t i = 0; i + 1 < p.size(); ++i)
        tree.AddTail(new CSegment_type(p[i], p[i + 1]));
    if (close)
        tree.AddTail(new CSegment_type(p.back(), p.front()));
}

const std::vector<CVector> kSquareSections = {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 10, 0), CVector(0, 10, 0)};

CVector Start(CGraphicElem* e)
{
    return Elem_StartPoint(*static_cast<CGeometrie*>(e));
}

CVector EndSections(CGraphicElem* e)
{
    return Elem_EndPoint(*static_cast<CGeometrie*>(e));
}

} // namespace

TEST(Sections, TheSweptSectionDecidesTheDepth)
{
    CTestOperation op(1, 5);
    AddChainSections(*op.geometry, kSquareSections, true);
    op.sweptSection = new CGrElemTree;
    op.sweptSection->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(5, -10, 0)));
    op.SetReferences(0, 0, 0, 2, 3);
    EXPECT_TRUE(op.BuildSweep(0, 0, 0));
    EXPECT_NEAR(op.refs[4], 10.0, 1e-12);
    // The start list is the machined geometry: the geometry at Z, the section's start x 0.
    ASSERT_NE(op.machinedGeometry, op.geometry);
    ASSERT_EQ(op.machinedGeometry->GetCount(), 4);
    EXPECT_NEAR(Start(op.machinedGeometry->GetHead()).z, 2.0, 1e-12);
    EXPECT_NEAR(Start(op.machinedGeometry->GetHead()).y, 0.0, 1e-12);
    // The end list is the second contour: offset by the section's end x, 10 lower.
    EXPECT_EQ(op.secondContour, op.machinedSecondContour);
    ASSERT_EQ(op.secondContour->GetCount(), 4);
    const CVector e = Start(op.secondContour->GetHead());
    EXPECT_NEAR(e.z, -8.0, 1e-12);
    EXPECT_NEAR(std::fabs(e.y), 5.0, 1e-9);
    // The geometry stays where it is, at Z.
    EXPECT_NEAR(Start(op.geometry->GetHead()).z, 2.0, 1e-12);

    // No swept section, or an empty one: false.
    CTestOperation plain(1, 5);
    EXPECT_FALSE(plain.BuildSweep(0, 0, 0));
    plain.sweptSection = new CGrElemTree;
    EXPECT_FALSE(plain.BuildSweep(0, 0, 0));
}

TEST(Sections, AnOpenGeometryGetsTheSectionAtItsEndToo)
{
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        CTestOperation op(1, 5);
        AddChainSections(*op.geometry, kSquareSections, closed);
        op.sweptSection = new CGrElemTree;
        AddChainSections(*op.sweptSection, {CVector(0, 0, 0), CVector(2, -1, 0), CVector(3, -5, 0)}, false);
        op.BuildSweep(0, 0, 0);
        const int n = op.geometry->GetCount();
        // Per element: the two placed section elements and one offset copy between them.
        EXPECT_EQ(op.walls->GetCount(), 3 * n + (closed ? 0 : 2));
        if (!closed) {
            // The last placed element ends at the last element's end, 5 down.
            const CVector p = EndSections(op.walls->GetTail());
            EXPECT_NEAR(p.z, -5.0, 1e-9);
            EXPECT_NEAR(p.DistXY(CVector(0, 10, 0)), 3.0, 1e-9);
        }
    }
}

TEST(Sections, SectionProfilesOfTheStrategies)
{
    CTestOperation op(1, 5);
    op.SetReferences(0, 0, 0, 0, 10);
    // Mode 1 without a swept section: nothing.
    op.BuildSections(1, 1, nullptr, 0, 1, 0);
    EXPECT_EQ(op.sectionProfiles, nullptr);
    EXPECT_EQ(op.currentSection, nullptr);

    struct Row {
        double e;
        int elements;
        double length;
        bool reversed;
    } rows[] = {
        {0.0, 1, 10.0, false},
        {2.0, 3, 14.0, false},   // extended by 2 at both ends
        {-4.0, 1, 6.0, true},    // shortened to 0.6 of its length, reversed
        {-20.0, 1, 10.0, true},  // beyond its length: reversed, not split
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.e);
        op.BuildSections(1, 0, nullptr, 0, 1, r.e);
        ASSERT_NE(op.currentSection, nullptr);
        EXPECT_EQ(op.currentSection, op.sectionProfiles->GetHead());
        EXPECT_EQ(op.sectionIndex, 0);
        EXPECT_EQ(op.sectionParam, 0.0);
        CProfile& s = *op.currentSection;
        EXPECT_EQ(s.GetCount(), r.elements);
        EXPECT_NEAR(s.GetLength(), r.length, 1e-9);
        // The tool-centre section runs 1 beside the depth line x = 0, from -10 up to 0.
        const CVector a = Start(s.GetHead()), b = EndSections(s.GetTail());
        EXPECT_NEAR(std::fabs(a.x), 1.0, 1e-9);
        EXPECT_EQ(a.y > b.y, r.reversed);
        op.DeleteProfiles();
        EXPECT_EQ(op.sectionProfiles, nullptr);
        op.DeleteProfiles();
    }
}

TEST(Sections, FrameAtAFractionOfAProfile)
{
    CTestOperation op(1, 5);
    op.SetReferences(0, 0, 0, 0, 10);
    op.BuildSections(1, 0, nullptr, 0, 1, 0);
    CProfile guide;
    AddChainSections(guide, {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 10, 0)}, false);
    CProfileList copies;
    CMatrix44 m;
    op.Profile_Frame_At_Ratio(&copies, &guide, &m, 0.75, 3.0);
    // At 0.75 of 20 the guide runs up Y at (10, 5): the frame's origin there, 3 down.
    CVector o(0, 0, 0);
    o.Transform(m);
    EXPECT_NEAR(o.x, 10, 1e-9);
    EXPECT_NEAR(o.y, 5, 1e-9);
    EXPECT_NEAR(o.z, -3, 1e-9);
    CVector along(0, 0, 1);
    along.TransformDir(m);
    EXPECT_NEAR(along.y, 1.0, 1e-9);
    ASSERT_EQ(copies.GetCount(), 1);
    EXPECT_EQ(copies.GetHead()->GetCount(), op.currentSection->GetCount());
    delete copies.RemoveHead();
    op.DeleteProfiles();
}
