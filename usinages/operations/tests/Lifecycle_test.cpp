#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/DoubleArray.h"
#include "geometry/Goto_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/tests/OperationTestKind.h"
#include "operations/tests/TestDocument.h"
#include "tools/DefUsi.h"

namespace {

// Segments through the points, closed back to the first when asked.
void AddChain(CGrElemTree& tree, const std::vector<CVector>& p, bool close)
{
    for (size_t i = 0; i + 1 < p.size(); ++i)
        tree.AddTail(new CSegment_type(p[i], p[i + 1]));
    if (close)
        tree.AddTail(new CSegment_type(p.back(), p.front()));
}

std::vector<CVector> Square(double s)
{
    return {CVector(0, 0, 0), CVector(s, 0, 0), CVector(s, s, 0), CVector(0, s, 0)};
}

CVector StartOf(CGraphicElem* e)
{
    return Elem_StartPoint(*static_cast<CGeometrie*>(e));
}

CVector EndOf(CGraphicElem* e)
{
    return Elem_EndPoint(*static_cast<CGeometrie*>(e));
}

// A kind whose geometry is picked elements: its own ClearPaths keeps them.
class CPickedKind : public CTestOperation {
public:
    CPickedKind() : CTestOperation(1, 6) {}
    void ClearPaths(bool keep) override
    {
        DeleteElems(secondContour);
        DeleteElems(walls);
        if (!keep && sweptSection) {
            DeleteElems(sweptSection);
            delete sweptSection;
            sweptSection = nullptr;
        }
    }
};

} // namespace

TEST(Lifecycle, RebuildMakesTheGeometryAgainOrMovesThePickedElements)
{
    // A kind that clears its geometry builds it again from its record.
    CTestOperation built(1, 5);
    built.onBuild = [](CTestOperation& op) { AddChain(*op.geometry, Square(10), true); };
    AddChain(*built.geometry, Square(3), true);
    built.Rebuild(0, 0, 0, 0, 0);
    EXPECT_EQ(built.built, 1);
    ASSERT_EQ(built.geometry->GetCount(), 4);
    EXPECT_NEAR(EndOf(built.geometry->GetHead()).x, 10.0, 1e-12);

    // A kind that keeps its elements moves them to the new references and drafts them.
    CPickedKind picked;
    AddChain(*picked.geometry, Square(10), true);
    picked.SetReferences(0, 0, 0, 0, 5);
    for (int i = 0; i < 4; ++i)
        picked.draftAngles->Add(DegToRad(5.0));
    picked.SetReferences(90, 100, 0, 0, 5);
    picked.Rebuild(0, 0, 0, 0, 5);
    EXPECT_EQ(picked.built, 0);
    ASSERT_EQ(picked.geometry->GetCount(), 4);
    const CVector p = EndOf(picked.geometry->GetHead());  // (10, 0) turned a quarter, moved by X 100
    EXPECT_NEAR(p.x, 100.0, 1e-9);
    EXPECT_NEAR(p.y, 10.0, 1e-9);
    EXPECT_NEAR(p.z, -5.0, 1e-9);
    ASSERT_EQ(picked.secondContour->GetCount(), 4);
    // The top contour is drafted: its corner lies off the bottom corner in plan.
    EXPECT_GT(EndOf(picked.secondContour->GetHead()).DistXY(p), 0.1);
    EXPECT_EQ(picked.walls->GetCount(), 4);
}

TEST(Lifecycle, ANegativeDepthBuildsTheGeometryFromTheSecondContour)
{
    CTestOperation op(1, 5);
    AddChain(*op.secondContour, Square(10), true);
    op.SetReferences(0, 0, 0, 10, -5);
    op.ApplyReferences(0, 0, 0, 10, -5);
    ASSERT_EQ(op.geometry->GetCount(), 4);
    ASSERT_EQ(op.secondContour->GetCount(), 4);
    EXPECT_NEAR(StartOf(op.geometry->GetHead()).z, 10.0, 1e-12);
    EXPECT_NEAR(StartOf(op.secondContour->GetHead()).z, 15.0, 1e-12);
}

TEST(Lifecycle, WallsStandAtEveryEndAndAtStartsAfterGaps)
{
    struct Row {
        const char* name;
        std::vector<CVector> points;
        bool close;
        double gap;        // moves the third element's start this far in X
        int startWalls;    // walls from a bottom start
    } rows[] = {
        {"closed", Square(10), true, 0.0, 0},
        {"open", Square(10), false, 0.0, 1},
        {"closed with a gap", Square(10), true, 0.01, 1},
        {"gap within the tolerance", Square(10), true, 0.0004, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CTestOperation op(1, 5);
        AddChain(*op.geometry, r.points, r.close);
        if (r.gap != 0.0) {
            POSITION pos = op.geometry->FindIndex(2);
            CGeometrie* g = static_cast<CGeometrie*>(op.geometry->GetAt(pos));
            const CVector s0 = Elem_StartPoint(*g);
            g->SetStartPoint(s0.x + r.gap, s0.y, s0.z);
        }
        op.SetReferences(0, 0, 0, 0, 5);
        op.ApplyReferences(0, 0, 0, 0, 5);
        const int elements = op.geometry->GetCount();
        EXPECT_EQ(op.walls->GetCount(), elements + r.startWalls);
        // Every wall stands upright from the bottom (Z -5) to the top (Z 0).
        for (POSITION pos = op.walls->GetHeadPosition(); pos;) {
            CGraphicElem* w = op.walls->GetNext(pos);
            EXPECT_NEAR(StartOf(w).z, -5.0, 1e-12);
            EXPECT_NEAR(EndOf(w).z, 0.0, 1e-12);
            EXPECT_NEAR(StartOf(w).DistXY(EndOf(w)), 0.0, 1e-12);
        }
    }
}

TEST(Lifecycle, BoxesOfItemsAndMachinings)
{
    CTestOperation item(1, 5);
    AddChain(*item.geometry, Square(10), true);
    CVector lo(1, 2, 3), hi(4, 5, 6);
    item.ComputeBox(&lo, &hi);
    EXPECT_NEAR(lo.x, 0, 1e-12);
    EXPECT_NEAR(hi.y, 10, 1e-12);

    // An independent machining: the stored box is reset, the caller's vectors untouched.
    CTestOperation machining(item, 1, 5);
    machining.strategy = 0;
    machining.path->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(5, 5, 5)));
    lo.Set(1, 2, 3);
    hi.Set(4, 5, 6);
    machining.ComputeBox(&lo, &hi);
    EXPECT_EQ(lo.x, 1);
    EXPECT_EQ(hi.z, 6);
    EXPECT_EQ(machining.boxMin.x, GEOM_UNSET);
    EXPECT_EQ(machining.boxMax.x, -GEOM_UNSET);

    // A dependent one measures the shared path through its placement, in partial display only
    // the elements before the shown count.
    CTestOperation dependent(item, 2, 5);
    dependent.strategy = 0;
    dependent.CopyAsDependent(&machining);
    machining.path->AddTail(new CSegment_type(CVector(5, 5, 5), CVector(50, 50, 50)));
    dependent.placement.SetTranslation(100, 0, 0);
    dependent.ComputeBox(&lo, &hi);
    EXPECT_NEAR(lo.x, 100, 1e-12);
    EXPECT_NEAR(hi.x, 150, 1e-12);
    dependent.state = USI_STATE_PARTIAL;
    dependent.SetShownCount(2);
    dependent.ComputeBox(&lo, &hi);
    EXPECT_NEAR(hi.x, 105, 1e-12);
}

TEST(Lifecycle, MachiningTimeWithinTheMachineLimits)
{
    CTestDocument doc;
    doc.meca.rapid_feed = 0;
    CTestOperation item(1, 5);
    CTestOperation op(item, 1, 5);
    op.strategy = 0;
    auto* rapid = new CGoto_type(0, 10, 0, 0, 0.0);
    rapid->SetStartPoint(0, 0, 0);
    op.path->AddTail(rapid);
    op.path->AddTail(new CTech_infos_type(TECH_PAUSE, 2.5));
    EXPECT_NEAR(op.GetMachiningTime(), 10.0 / 999999999.0 + 2.5, 1e-15);
    EXPECT_NEAR(op.time, 10.0 / 999999999.0 + 2.5, 1e-15);

    op.time = 7.0;
    op.state = USI_STATE_DISABLED;
    EXPECT_EQ(op.GetMachiningTime(), 0.0);
    EXPECT_EQ(op.time, 7.0);
}

TEST(Lifecycle, ToolIndexAndUpdateAfterEdit)
{
    CTestOperation item(1, 5);
    auto* def = new CDefUsi;
    def->tool_index = 3;
    item.definitions.AddTail(def);
    item.SetDefUsi(def);
    int out = 9;
    EXPECT_EQ(item.GetToolIndex(&out), -1);
    EXPECT_EQ(out, -1);
    item.SetDefUsi(nullptr);

    auto* m = static_cast<CTestOperation*>(item.NewMachining(def, 1));
    m->strategy = 0;
    EXPECT_EQ(m->GetToolIndex(&out), 3);
    EXPECT_EQ(out, 3);
    // An independent machining recomputes its path and forgets its time; without a cycle page
    // its strategy becomes -1.
    m->time = 4.0;
    EXPECT_TRUE(m->UpdateAfterEdit());
    EXPECT_EQ(m->computed, 1);
    EXPECT_EQ(m->time, -1.0);
    EXPECT_EQ(m->strategy, -1);
    delete m;
}
