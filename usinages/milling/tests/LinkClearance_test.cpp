// The height of a link over the other machinings of the document.
#include <gtest/gtest.h>

#include "cad_io/FacetGroup.h"
#include "geometry/Matrix44.h"
#include "geometry/Referentiel.h"
#include "milling/LinkClearance.h"
#include "operations/tests/OperationTestKind.h"
#include "MillingFixture.h"
#include "PathTestUtil.h"

using namespace path_test;

namespace {

// A test operation whose profile record names a shape-page source, and which may hold a
// facet model (its box is the model's).
struct ClearanceOperation : CTestOperation {
    using CTestOperation::CTestOperation;
    CString GetSourceFileName() const override { return sourceFile; }
    CFacetGroup* GetFacets() override { return facets.get(); }
    void ComputeBox(CVector* min, CVector* max, const CMatrix44* frame) override
    {
        if (facets)
            facets->GetBox(min, max);
        else
            CTestOperation::ComputeBox(min, max, frame);
    }
    CString sourceFile;
    std::unique_ptr<CFacetGroup> facets;
};

struct LinkClearanceTest : ::testing::Test {
    IntersectionsScope intersections;
    TestDocument doc;
    std::vector<std::unique_ptr<ClearanceOperation>> operations;

    ~LinkClearanceTest() override { doc.usinages.RemoveAll(); }

    // A geometry item of the kind whose contour is the square 40..60 x -10..10 at height z,
    // with the references Z = z, D = depth.
    ClearanceOperation& Add(int kind, double z, double depth = 0.0)
    {
        operations.emplace_back(milling_fixture::NewWall<ClearanceOperation>(
            static_cast<int>(operations.size()), kind, z, depth));
        ClearanceOperation& op = *operations.back();
        doc.usinages.AddTail(&op);
        return op;
    }
    // The height after a link along the X axis from A to B, starting at 5.
    double Link(CVector A, CVector B, double halfWidth = 3.0, const CReferentiel* frame = nullptr)
    {
        double h = 5.0;
        Path_Link_Clearance(A, B, h, frame, 2.0, halfWidth);
        return h;
    }
};

}  // namespace

TEST_F(LinkClearanceTest, TheBandOverAContourRaisesTheHeight)
{
    Add(KIND_BUILT_PROFILE, 10.0);
    // Across the contour at Z 10: 10 + 2.
    EXPECT_DOUBLE_EQ(Link(CVector(0, 0, 0), CVector(100, 0, 0)), 12.0);
    // Along the contour 12 beside it: the band of 3 on each side reaches it only when wider.
    EXPECT_DOUBLE_EQ(Link(CVector(0, 12, 0), CVector(100, 12, 0), 3.0), 12.0);
    EXPECT_DOUBLE_EQ(Link(CVector(0, 13.5, 0), CVector(100, 13.5, 0), 3.0), 5.0);
    // Zero half-width: the centre line only.
    EXPECT_DOUBLE_EQ(Link(CVector(0, 11, 0), CVector(100, 11, 0), 0.0), 5.0);
    EXPECT_DOUBLE_EQ(Link(CVector(0, 11, 0), CVector(100, 11, 0), 2.0), 12.0);
    // Shorter than 0.0005 in XY: nothing changes, whatever lies there.
    EXPECT_DOUBLE_EQ(Link(CVector(40, 0, 0), CVector(40.0004, 0, 30)), 5.0);
    // The height is only raised.
    double high = 50.0;
    Path_Link_Clearance(CVector(0, 0, 0), CVector(100, 0, 0), high, nullptr, 2.0, 3.0);
    EXPECT_DOUBLE_EQ(high, 50.0);
}

TEST_F(LinkClearanceTest, OperationsPassedOver)
{
    struct Case {
        const char* name;
        int kind;
        int state;
        bool machining;
        const char* source;
        double refZ;  // the references' Z (the contour stays at 10)
        double expected;
    };
    const Case cases[] = {
        {"a disabled operation", KIND_BUILT_PROFILE, USI_STATE_DISABLED, false, "", 10, 5},
        {"a machining (its item is tested)", KIND_BUILT_PROFILE, 0, true, "", 10, 5},
        {"the geometry pool", KIND_GEOMETRY_POOL, 0, false, "", 10, 5},
        {"an auxiliary function", KIND_AUX_FUNCTION, 0, false, "", 10, 5},
        // The references put its top below the height: not even intersected.
        {"below the height in the caller's frame", KIND_POCKET, 0, false, "", 0, 5},
        {"a profile of a plug-in", KIND_USER_PROFILE, 0, false, "C:\\plug\\slot.dll", 10, 5},
        {"a profile of the shapes folder", KIND_USER_PROFILE, 0, false, "C:\\app\\formes\\slot.dll", 10, 12},
        {"a rectangular shape", KIND_POCKET, 0, false, "", 10, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.usinages.RemoveAll();
        operations.clear();
        ClearanceOperation& op = Add(c.kind, 10.0);
        op.refs[3] = c.refZ;
        op.state = static_cast<signed char>(c.state);
        if (c.machining)
            op.strategy = 6;
        op.sourceFile = c.source;
        EXPECT_DOUBLE_EQ(Link(CVector(0, 0, 0), CVector(100, 0, 0)), c.expected);
    }
}

TEST_F(LinkClearanceTest, AnOperationOfAnotherFrame)
{
    // The operation's frame lies 20 higher: its contour at its own Z 0 stands at 20.
    CReferentiel frame;
    CMatrix44 up;
    up.SetTranslation(0, 0, 20);
    frame.SetPlacement(up);
    ClearanceOperation& op = Add(KIND_POCKET, 0.0);
    op.attributes.SetReferential(&frame);
    EXPECT_DOUBLE_EQ(Link(CVector(0, 0, 0), CVector(100, 0, 0)), 22.0);
    // From the same frame, its top at 0 lies below the height: passed over.
    EXPECT_DOUBLE_EQ(Link(CVector(0, 0, 0), CVector(100, 0, 0), 3.0, &frame), 5.0);
    op.attributes.SetReferential(nullptr);
}

TEST_F(LinkClearanceTest, WithoutADocumentNothingChanges)
{
    Add(KIND_POCKET, 10.0);
    SetMillingDocument(nullptr);
    EXPECT_DOUBLE_EQ(Link(CVector(0, 0, 0), CVector(100, 0, 0)), 5.0);
    SetMillingDocument(&doc);
}

TEST_F(LinkClearanceTest, FacetModelsAndImageReliefs)
{
    for (int kind : {KIND_FACET_MODEL, KIND_IMAGE_ENGRAVING}) {
        SCOPED_TRACE(kind);
        doc.usinages.RemoveAll();
        operations.clear();
        // A triangle over 40..60 x -10..10 rising to 8. A facet model is tested whatever its
        // references say; an image engraving's references reach up to its relief.
        ClearanceOperation& op = Add(kind, 0.0, kind == KIND_IMAGE_ENGRAVING ? -8.0 : 0.0);
        DeleteElems(op.geometry);
        op.facets = std::make_unique<CFacetGroup>();
        const int a = op.facets->AddVertex(CVector(40, -10, 2));
        const int b = op.facets->AddVertex(CVector(60, -10, 4));
        const int c = op.facets->AddVertex(CVector(50, 10, 8));
        ASSERT_TRUE(op.facets->AddFacet(0, a, b, c));
        // Through the model: the top of its box plus the clearance.
        EXPECT_DOUBLE_EQ(Link(CVector(0, 0, 5), CVector(100, 0, 5)), 10.0);
        // Beside it, the band missing it: nothing.
        EXPECT_DOUBLE_EQ(Link(CVector(0, 20, 5), CVector(100, 20, 5)), 5.0);
        // Under the link from ends lower than the model, which stands between them: what the
        // tool passes over counts, not the line at the ends' heights.
        EXPECT_DOUBLE_EQ(Link(CVector(0, 0, 0), CVector(100, 0, 0)), 10.0);
        EXPECT_DOUBLE_EQ(Link(CVector(0, 0, -3), CVector(100, 5, -3), 0.0), 10.0);
        // Only the band's edge passes over the model's tip (within 1 of y = 10).
        EXPECT_DOUBLE_EQ(Link(CVector(0, 12, 5), CVector(100, 12, 5), 3.0), 10.0);
        EXPECT_DOUBLE_EQ(Link(CVector(0, 12, 5), CVector(100, 12, 5), 1.5), 5.0);
        // In a frame of its own 100 along X and 7 up: over it where it stands, to its top there.
        CReferentiel frame;
        CMatrix44 moved;
        moved.SetTranslation(100, 0, 7);
        frame.SetPlacement(moved);
        op.attributes.SetReferential(&frame);
        EXPECT_DOUBLE_EQ(Link(CVector(0, 0, 0), CVector(100, 0, 0)), 5.0);
        EXPECT_DOUBLE_EQ(Link(CVector(100, 0, 0), CVector(200, 0, 0)), 17.0);
        op.attributes.SetReferential(nullptr);
        // A model without facets has nothing to hit.
        op.facets.reset();
        EXPECT_DOUBLE_EQ(Link(CVector(0, 0, 5), CVector(100, 0, 5)), 5.0);
    }
}

// The opening sequence of a machining rises over the operations between the previous
// machining's end and its own first point.
TEST(LinkClearanceOpening, TheRiseOfTheOpeningClearsTheOperationsOnTheWay)
{
    IntersectionsScope intersections;
    milling_fixture::Milling m;
    // The previous machining of the same tool ends at (0, 0, 0).
    CTestOperation* previous = new CTestOperation(5, KIND_POCKET);
    previous->strategy = 6;
    previous->path->AddTail(Seg(-10, 0, 0, 0, 0, 0));
    CDefUsi* definition = new CDefUsi;
    definition->tool_index = m.definition->tool_index;
    previous->SetDefUsi(definition);
    m.doc.order.AddHead(previous);
    m.doc.usinages.AddTail(previous);
    m.op->strategy = 5;
    m.doc.order.AddTail(m.op);
    // A geometry item with a contour at Z 10 across the way to (100, 0).
    m.doc.Add(milling_fixture::NewWall(6, KIND_POCKET, 10.0));

    CGrElemTree opening;
    CVector start;
    ToolpathStartArgs args{&opening, &start, 0, CVector(100, 0, 2), CVector(0, 0, 1)};
    m.op->BuildToolpath(args);
    bool rose = false;
    for (POSITION p = opening.GetHeadPosition(); p;) {
        CGraphicElem* e = opening.GetNext(p);
        if (e->GetType() == 7 && static_cast<CGoto_type*>(e)->GetMoveType() == 2) {
            EXPECT_DOUBLE_EQ(static_cast<CGoto_type*>(e)->GetProgrammed().z, 12.0);
            rose = true;
        }
    }
    EXPECT_TRUE(rose) << Describe(opening);
    opening.DeleteAll();
}

// Many elements: the height over a comb of 200 teeth of different heights, for links in
// every direction (some through the teeth's ends), computed here by plain segment crossings. The same
// elements entered without the index give the same heights.
TEST_F(LinkClearanceTest, ManyElementsGiveTheHeightOfTheHighestCrossing)
{
    struct Tooth {
        CVector a, b;
    };
    std::vector<Tooth> teeth;
    for (int i = 0; i < 200; ++i) {
        const double x = 0.5 * i, z0 = 10 + 5 * std::sin(i * 0.7), z1 = z0;
        teeth.push_back({CVector(x, -10 + (i % 7), z0), CVector(x + 0.2, 10 - (i % 5), z1)});
    }
    ClearanceOperation& op = Add(KIND_POCKET, 20.0);
    DeleteElems(op.geometry);
    for (const Tooth& t : teeth)
        op.geometry->AddTail(Seg(t.a.x, t.a.y, t.a.z, t.b.x, t.b.y, t.b.z));
    // The highest crossing of the line from p to q with a tooth, plus 2; 5 at least.
    auto expected = [&](CVector p, CVector q, double halfWidth) {
        double h = 5.0;
        const double len = p.DistXY(q);
        const double nx = -(q.y - p.y) / len, ny = (q.x - p.x) / len;
        for (double side : {0.0, halfWidth, -halfWidth}) {
            const CVector s(p.x + side * nx, p.y + side * ny, 0), e(q.x + side * nx, q.y + side * ny, 0);
            for (const Tooth& t : teeth) {
                const double dx = e.x - s.x, dy = e.y - s.y, ux = t.b.x - t.a.x, uy = t.b.y - t.a.y;
                const double den = dx * uy - dy * ux;
                if (std::fabs(den) < 1e-12)
                    continue;
                const double u = ((t.a.x - s.x) * dy - (t.a.y - s.y) * dx) / den;  // along the tooth
                const double v = ((t.a.x - s.x) * uy - (t.a.y - s.y) * ux) / den;  // along the line
                if (u < -1e-9 || u > 1 + 1e-9 || v < -1e-9 || v > 1 + 1e-9)
                    continue;
                h = std::max(h, t.a.z + u * (t.b.z - t.a.z) + 2.0);
            }
        }
        return h;
    };
    std::vector<std::pair<CVector, CVector>> links;
    std::uint64_t r = 7;
    auto next = [&] {
        r = r * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(r >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < 150; ++i)
        links.push_back({CVector(-5 + 110 * next(), -15 + 30 * next(), 0), CVector(-5 + 110 * next(), -15 + 30 * next(), 0)});
    // Through the ends of teeth, and short links between two teeth.
    links.push_back({teeth[10].a - CVector(1, 0, 0), teeth[10].a + CVector(1, 0, 0)});
    links.push_back({teeth[50].b - CVector(0.3, 1, 0), teeth[50].b + CVector(0.3, 1, 0)});
    links.push_back({CVector(20.1, 0, 0), CVector(20.4, 0.1, 0)});
    int raised = 0;
    for (bool indexed : {true, false}) {
        if (!indexed) {
            // The same elements through the plain list operations: not in the index.
            std::vector<CGraphicElem*> elems;
            for (POSITION pos = op.geometry->GetHeadPosition(); pos;)
                elems.push_back(op.geometry->GetNext(pos));
            op.geometry->RemoveAll();
            for (CGraphicElem* e : elems)
                op.geometry->CGraphicElemList::AddTail(e);
        }
        for (const auto& [p, q] : links)
            for (double halfWidth : {0.0, 1.5}) {
                const double want = expected(p, q, halfWidth);
                EXPECT_NEAR(Link(p, q, halfWidth), want, 1e-9) << p.x << " " << p.y << " " << q.x << " " << q.y;
                raised += indexed && want > 5.0;
            }
    }
    EXPECT_GT(raised, 100);
}
