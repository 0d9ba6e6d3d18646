// The parallel-plane sweep of facet models (strategy 11) through the dispatcher: passes,
// bridging, directions, the sweep angle, the relief's upper limit, declined tools and
// models, the tolerance bound, the progress texts and the view feedback, and the exactness
// of a ball on a finely tessellated hemisphere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "contours/tests/ChainTestUtil.h"
#include "FacetMeshes.h"
#include "MillingFixture.h"
#include "geometry/ActiveView.h"
#include "geometry/Polyline_type.h"
#include "cad_io/MeshReader.h"
#include "milling/FacetContact.h"
#include "milling/FacetSweep.h"
#include "shapes/GravuresImages.h"
#include "shapes/ModelStl.h"
#include "shapes/ProfilsPSheet.h"
#include "shapes/ShapePages.h"
#include "FacetSweepRig.h"

using namespace facet_meshes;
using namespace milling_fixture;

namespace {

struct Sweep : ::testing::Test, facet_sweep_rig::Rig {
    // The pass polylines of the path, in order.
    std::vector<CPolyline_type*> Passes() const
    {
        std::vector<CPolyline_type*> v;
        for (POSITION pos = op->path->GetHeadPosition(); pos;) {
            CGraphicElem* e = op->path->GetNext(pos);
            if (e->GetType() == 4)
                v.push_back(static_cast<CPolyline_type*>(e));
        }
        return v;
    }
    int ContourElements() const
    {
        int n = 0;
        for (POSITION pos = op->path->GetHeadPosition(); pos;)
            n += op->path->GetNext(pos)->IsContourElement() ? 1 : 0;
        return n;
    }
};

// A box of height h over [x0, x1] x [y0, y1] (its top and four sides).
std::vector<Triangle> Box(double x0, double y0, double x1, double y1, double h)
{
    const CVector a(x0, y0, 0), b(x1, y0, 0), c(x1, y1, 0), d(x0, y1, 0);
    const CVector A(x0, y0, h), B(x1, y0, h), C(x1, y1, h), D(x0, y1, h);
    return {{A, B, C}, {A, C, D}, {a, b, B}, {a, B, A}, {b, c, C}, {b, C, B},
            {c, d, D}, {c, D, C}, {d, a, A}, {d, A, D}};
}

class RecordingView : public CActiveView {
public:
    RecordingView() { SetActiveView(this); }
    ~RecordingView() override { SetActiveView(nullptr); }
    void DrawElem(CGraphicElem* e, int drawType, COneUsinage*) override
    {
        drawTypes.push_back(drawType);
        types.push_back(e->GetType());
    }
    void DrawUsinage(COneUsinage*, int) override {}
    void UpdateNow() override {}
    std::vector<int> drawTypes, types;
};

std::vector<CVector> PathPoints(const CGraphicElemList& path)
{
    std::vector<CVector> pts;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() != 4)
            continue;
        auto* p = static_cast<CPolyline_type*>(e);
        for (UINT i = 0; i < p->GetCount(); ++i)
            pts.push_back(p->GetPoint(i));
    }
    return pts;
}

}  // namespace

TEST_F(Sweep, ALowBoxGivesOnePassAtTheExtendedMinimum)
{
    // 1 wide in Y, 7 with the tool's radius, step 8; high enough for the ball beside it to
    // stay above its floor.
    SetModel(Store(Box(0, 0, 20, 1, 5)));
    ASSERT_EQ(RunSweep(8.0), 1);
    const auto passes = Passes();
    ASSERT_EQ(passes.size(), 1u);
    for (UINT i = 0; i < passes[0]->GetCount(); ++i)
        EXPECT_NEAR(passes[0]->GetPoint(i).y, 0 - (3 - 0.0005), 1e-9);
}

TEST_F(Sweep, PassesWithoutContactGiveNothingAndGapsAreBridgedLow)
{
    // Two boxes along X (heights 2 and 5) crossed by the same passes; a third far in Y leaves
    // the passes between untouched.
    SetModel(Store(Join(Join(Box(0, 0, 10, 10, 2), Box(20, 0, 30, 10, 5)), Box(0, 40, 30, 50, 1))));
    cycle->depth_offset = 0.25;
    ASSERT_EQ(RunSweep(2.0), 1);
    const auto passes = Passes();
    // The tool grown by the allowance (radius 3.125); passes from y = -3.1245 every 2: those
    // nearer a box than the radius touch it, and they keep what reaches the model's floor: a
    // ball at d beside a box h high stands h - (r - sqrt(r^2 - d^2)) high, which the box 5
    // high keeps above 0 for the first two boxes; beside the third (1 high) that needs
    // d^2 <= 2r - 1.
    const double r = 3.125;
    int touching = 0;
    for (int i = 0; i * 2.0 - (r - 0.0005) <= 50 + r; ++i) {
        const double y = i * 2.0 - (r - 0.0005);
        const double d = std::max({0.0, 40.0 - y, y - 50.0});
        touching += (y > -r && y < 10 + r) || (y > 40 - r && y < 50 + r && d * d <= 2 * r - 1) ? 1 : 0;
    }
    EXPECT_EQ(static_cast<int>(passes.size()), touching);
    // A pass over both boxes is one polyline; across the gap where the tool touches nothing
    // (13.125 to 16.875) it runs level at the lower of the heights at the gap's two sides.
    const CPolyline_type* across = nullptr;
    for (auto* p : passes)
        if (std::fabs(p->GetPoint(0).y - 4.8755) < 1e-6)
            across = p;
    ASSERT_NE(across, nullptr);
    auto zAt = [&](double x) {
        for (UINT i = 1; i < across->GetCount(); ++i) {
            const CVector a = across->GetPoint(i - 1), b = across->GetPoint(i);
            if (a.x <= x && b.x >= x)
                return a.z + (b.z - a.z) * (x - a.x) / (b.x - a.x);
        }
        return 1e9;
    };
    const double z = zAt(15.0);
    EXPECT_NEAR(zAt(13.3), z, 1e-9);
    EXPECT_NEAR(zAt(16.7), z, 1e-9);
    // The ball leaving the first box's corner would hang below the model's floor: it stays
    // on the floor, plus the allowance.
    EXPECT_NEAR(z, 0.25, 1e-9);
    EXPECT_NEAR(zAt(5.0), 2.25, 0.0005);
    EXPECT_NEAR(zAt(25.0), 5.25, 0.0005);
}

TEST_F(Sweep, BothWaysKeepsAlternatingAcrossAnEmptyPass)
{
    SetModel(Store(Join(Box(0, 0, 20, 4, 1), Box(0, 14, 20, 18, 1))));
    cycle->sens = 2;
    ASSERT_EQ(RunSweep(3.5), 1);
    const auto passes = Passes();
    ASSERT_GE(passes.size(), 4u);
    for (size_t i = 0; i < passes.size(); ++i) {
        const bool forward = passes[i]->GetPoint(0).x < passes[i]->GetPoint(passes[i]->GetCount() - 1).x;
        EXPECT_EQ(forward, i % 2 == 0) << i;
    }
    cycle->sens = 1;
    ASSERT_EQ(RunSweep(3.5), 1);
    for (auto* p : Passes())
        EXPECT_GT(p->GetPoint(0).x, p->GetPoint(p->GetCount() - 1).x);
}

TEST_F(Sweep, AnAngleOf90RunsAlongYAndStaysOnTheSurface)
{
    // A ramp rising along X: the passes run along Y at constant X, each at its own height.
    SetModel(HeightField(0, 0, 30, 20, 30, 20, [](double x, double) { return 0.2 * x; }));
    cycle->contour_number = 90;
    SetTool(*Flat(4));
    ASSERT_EQ(RunSweep(2.0), 1);
    const auto passes = Passes();
    ASSERT_GT(passes.size(), 5u);
    for (auto* p : passes) {
        const CVector a = p->GetPoint(0), b = p->GetPoint(p->GetCount() - 1);
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_GT(std::fabs(a.y - b.y), 19.0);
        // The flat end rests on the ramp's uphill rim where the ramp is under it.
        for (UINT i = 0; i < p->GetCount(); ++i) {
            const CVector q = p->GetPoint(i);
            EXPECT_NEAR(q.x, a.x, 1e-9);
            if (q.y > 2 && q.y < 18)
                EXPECT_NEAR(q.z, 0.2 * std::min(q.x + 2, 30.0), 1e-6);
        }
    }
}

TEST_F(Sweep, DeclinedToolsModelsAndOperationsGiveNothing)
{
    SetModel(Store(Box(0, 0, 10, 10, 1)));
    RecordingSink sink;
    auto nothing = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(RunSweep(2.0), 1);
        EXPECT_EQ(ContourElements(), 0);
    };
    SetTool(*MillTool(5, 6));
    nothing("milling type 5");
    CTool turning;
    turning.Family = TOOL_FAMILY_TURN;
    turning.diameter.SetValue(1);
    SetTool(turning);
    nothing("turning tool");
    SetTool(*Ball(6));
    op->facets = nullptr;
    nothing("no model");
    auto empty = std::make_unique<CFacetGroup>();
    op->facets = empty.get();
    nothing("no facets");
    op->facets = model.get();
    op->kind = KIND_POCKET;
    nothing("a pocket");
    op->kind = KIND_FACET_MODEL;
    // A side step of zero (an overlap as wide as the tool) or below it: no path.
    EXPECT_EQ(RunSweep(0.0), 1);
    EXPECT_EQ(ContourElements(), 0);
    EXPECT_EQ(RunSweep(-1.0), 1);
    EXPECT_EQ(ContourElements(), 0);
    // Every early exit still ends the bar with an empty text.
    int begins = 0, ends = 0;
    for (const std::string& c : sink.calls) {
        begins += c == "begin";
        ends += c == "end";
    }
    EXPECT_EQ(begins, ends);
    EXPECT_EQ(sink.calls.back(), "end");
    EXPECT_EQ(sink.calls[sink.calls.size() - 2], "text ");
}

TEST_F(Sweep, TheSampleStepHasALowerBound)
{
    SetModel(HeightField(0, 0, 10, 10, 40, 40, [](double x, double y) { return std::sin(x) * std::cos(y); }));
    auto pathOf = [&](double tolerance) {
        cycle->tolerance.SetValue(tolerance);
        RunSweep(2.0);
        return PathPoints(*op->path);
    };
    const std::vector<CVector> a = pathOf(0.001), b = pathOf(0.01), c = pathOf(0.05);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].Dist(b[i]), 0.0);
    EXPECT_NE(b.size(), c.size());
}

TEST_F(Sweep, ProgressAndFeedback)
{
    SetModel(Store(Join(Box(0, 0, 10, 10, 1), Box(0, 20, 10, 30, 2))));
    RunSweep(2.0);
    const std::vector<CVector> quiet = PathPoints(*op->path);
    RecordingSink sink;
    RecordingView view;
    RunSweep(2.0);
    // The texts in order, the bar rising within each step, cleared and ended at the end.
    std::vector<std::string> texts;
    int last = -1;
    for (const std::string& c : sink.calls) {
        if (c.rfind("text ", 0) == 0) {
            texts.push_back(c.substr(5));
            last = -1;
        } else if (c != "begin" && c != "end") {
            const int p = std::stoi(c);
            EXPECT_GE(p, last);
            EXPECT_LE(p, 100);
            last = p;
        }
    }
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Etape 1 : COPY");
    EXPECT_EQ(texts[1], "Etape 2 : GRP-FAC");
    EXPECT_EQ(texts[2], "Etape 3 : STEP");
    EXPECT_EQ(texts[3], "");
    EXPECT_EQ(sink.calls.front(), "begin");
    EXPECT_EQ(sink.calls.back(), "end");
    // Each pass polyline went to the view with pen type 0.
    EXPECT_EQ(view.drawTypes.size(), Passes().size());
    for (size_t i = 0; i < view.drawTypes.size(); ++i) {
        EXPECT_EQ(view.drawTypes[i], 0);
        EXPECT_EQ(view.types[i], 4);
    }
    // The same path without them.
    const std::vector<CVector> shown = PathPoints(*op->path);
    ASSERT_EQ(shown.size(), quiet.size());
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].Dist(quiet[i]), 0.0);
}

TEST_F(Sweep, ABallOnAFineHemisphereFollowsTheOffsetSphere)
{
    SetModel(Hemisphere100k());
    EXPECT_GT(model->GetFacetCount(), 90000);
    cycle->tolerance.SetValue(0.1);
    ASSERT_EQ(RunSweep(1.5), 1);
    int checked = 0;
    double worst = 0;
    for (const CVector& p : PathPoints(*op->path)) {
        const double d = std::hypot(p.x, p.y);
        if (d > 20)
            continue;
        worst = std::max(worst, std::fabs(p.z - (std::sqrt(23.0 * 23.0 - d * d) - 3)));
        ++checked;
    }
    EXPECT_GT(checked, 1000);
    EXPECT_LT(worst, 0.001);
}

namespace {

// A picture of w x h pixels of the given grey (by column and row), RGBA.
std::vector<unsigned char> Picture(int w, int h, unsigned char (*grey)(int c, int r))
{
    std::vector<unsigned char> px;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const unsigned char v = grey(c, r);
            px.insert(px.end(), {v, v, v, 255});
        }
    return px;
}

// An image engraving in the rig's document: the geometry item with its picture over W x H
// millimetres, depth D and minimum depth, and its machining of strategy 11 with a
// definition of its own on the rig's tool. The document owns both.
struct Engraving {
    CGravuresImages* item;
    COneUsinage* machining;
    CCycles_fraisage* cycle;
};

Engraving NewEngraving(facet_sweep_rig::Rig& rig, int w, int h, unsigned char (*grey)(int, int), double W,
                       double H, double D, double minDepth)
{
    auto* sheet = new CProfils_PSheet(nullptr, CString("**1**"));
    auto* page = static_cast<CDlgGravuresImages*>(sheet->GetGeomPage());
    page->picture.SetPixels(w, h, Picture(w, h, grey));
    page->lengthX.SetValue(W);
    page->lengthY.SetValue(H);
    page->d.SetValue(D);
    page->minDepth.SetValue(minDepth);
    page->name = "";
    auto* item = new CGravuresImages(sheet, 7);
    rig.doc.Add(item);
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, nullptr, 0, 0);
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    cycle->strategy = 11;
    cycle->plunge_z = 2;
    cycle->tolerance.SetValue(0.1);
    cycle->sens = 0;
    cycle->overlap = "50%";
    def->tool_index = rig.definition->tool_index;
    item->GetDefUsiList()->AddTail(def);
    COneUsinage* m = item->NewMachining(def, 1);
    rig.doc.Add(m);
    return {item, m, cycle};
}

std::vector<CPolyline_type*> PolylinesOf(const CGraphicElemList& path)
{
    std::vector<CPolyline_type*> v;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() == 4)
            v.push_back(static_cast<CPolyline_type*>(e));
    }
    return v;
}

}  // namespace

TEST_F(Sweep, AReliefAboveItsUpperLimitGivesNoCuttingElements)
{
    // Rows 0 to 9 of the picture black (2 mm deep), the rest white (at the picture's plane):
    // the relief lies at -2 for y up to 18 and at 0 from y = 20 on. A flat end stays on the
    // relief's height up to the ends of the passes.
    SetTool(*Flat(6));
    auto halves = [](int, int r) -> unsigned char { return r < 10 ? 0 : 255; };
    const Engraving e = NewEngraving(*this, 20, 20, halves, 40, 40, 2, 0.5);
    ASSERT_EQ(e.machining->GetKind(), KIND_IMAGE_ENGRAVING);
    ASSERT_NE(e.machining->GetFacets(), nullptr);
    struct Case {
        double minDepth;
        bool whitePasses;
    } cases[] = {{0.5, false}, {-1.0, true}};  // upper limit -0.5 (below the white), then 1
    for (const Case& k : cases) {
        SCOPED_TRACE(k.minDepth);
        e.item->GetImagePage()->minDepth.SetValue(k.minDepth);
        ASSERT_EQ(RunSweep(3.0, e.machining), 1);
        int black = 0, white = 0;
        for (CPolyline_type* p : PolylinesOf(*e.machining->path))
            for (UINT i = 0; i < p->GetCount(); ++i) {
                const CVector v = p->GetPoint(i);
                // The tool (radius 3) over the white only, or over the black only.
                white += v.y > 23.5;
                black += v.y < 14.5;
                if (v.y < 14.5)
                    EXPECT_NEAR(v.z, -2.0, 1e-6);
                EXPECT_LE(v.z, -k.minDepth + 1e-9);
            }
        EXPECT_GT(black, 0);
        EXPECT_EQ(white > 0, k.whitePasses);
    }
}

TEST_F(Sweep, AReliefAtRightAnglesIsSampledAtItsPixelSize)
{
    // A flat relief (uniform grey) of 20 x 10 pixels over 30 x 20 mm: pixels of 1.5 in X and
    // 2 in Y. With a TOLERANCE above the spacing of the samples each pass of n samples makes
    // exactly one midpoint drop between two of them (the grazing first pass too): the drops
    // tell the sample step.
    SetTool(*Flat(6));
    auto grey = [](int, int) -> unsigned char { return 128; };
    const Engraving e = NewEngraving(*this, 20, 10, grey, 30, 20, 2, 0.0);
    cycle->tolerance.SetValue(6.0);
    const double r = 3.0 - 0.0005;
    struct Case {
        double angle;
        double length;  // the relief's extent along the passes
        double step;    // the pixel size along them
    } cases[] = {{0, 30, 1.5}, {90, 20, 2.0}, {180, 30, 1.5}, {270, 20, 2.0}, {-90, 20, 2.0}};
    long long atZero = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle);
        cycle->contour_number = k.angle;
        ASSERT_EQ(RunSweep(3.0, e.machining), 1);
        const long long passes = static_cast<long long>(PolylinesOf(*e.machining->path).size());
        ASSERT_GT(passes, 0);
        const long long n = static_cast<long long>((k.length + 2 * r) / k.step);
        EXPECT_EQ(Facet_Sweep_Last_Drops(), passes * (2 * n - 1));
        if (k.angle == 0)
            atZero = Facet_Sweep_Last_Drops();
    }
    // At another angle the step is the tolerance: far fewer drops.
    cycle->contour_number = 45;
    ASSERT_EQ(RunSweep(3.0, e.machining), 1);
    EXPECT_GT(Facet_Sweep_Last_Drops(), 0);
    EXPECT_LT(Facet_Sweep_Last_Drops(), atZero);
}

namespace {

// Every point of the path's polylines.
std::vector<CVector> PolylinePoints(const CGraphicElemList& path)
{
    std::vector<CVector> pts;
    for (CPolyline_type* p : PolylinesOf(path))
        for (UINT i = 0; i < p->GetCount(); ++i)
            pts.push_back(p->GetPoint(i));
    return pts;
}

// The triangles as an ASCII STL file.
void WriteStl(const std::string& path, const std::vector<Triangle>& tris)
{
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "solid boxes\n");
    for (const Triangle& t : tris) {
        std::fprintf(f, " facet normal 0 0 0\n  outer loop\n");
        for (const CVector& v : {t.a, t.b, t.c})
            std::fprintf(f, "   vertex %.17g %.17g %.17g\n", v.x, v.y, v.z);
        std::fprintf(f, "  endloop\n endfacet\n");
    }
    std::fprintf(f, "endsolid boxes\n");
    std::fclose(f);
}

}  // namespace

TEST_F(Sweep, FacetModelsAndImageEngravingsComputeTheirOwnPaths)
{
    // Two boxes of heights 4 and 2 written as an STL file and read back by the mesh reader.
    const std::vector<Triangle> boxes = Join(Box(0, 0, 10, 10, 4), Box(0, 14, 10, 24, 2));
    const std::string file = ::testing::TempDir() + "facet-sweep-boxes.stl";
    WriteStl(file, boxes);
    CMeshReader reader;
    ASSERT_EQ(reader.Read(file.c_str()), 0);
    ASSERT_EQ(reader.m_Groups.GetCount(), 1);
    auto* read = static_cast<CFacetGroup*>(reader.m_Groups.RemoveHead());
    std::remove(file.c_str());

    // The facet model with its machining of strategy 11 (a definition of its own, the rig's
    // tool and cycle values).
    auto* head = new CModelStl(new CProfils_PSheet(nullptr, CString("**3**")), 3);
    head->SetFacets(read);
    doc.Add(head);
    auto* def = new CDefUsi;
    auto* own = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, nullptr, 0, 0);
    def->SetCycle(own);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    own->strategy = 11;
    own->plunge_z = cycle->plunge_z;
    own->tolerance.SetValue(cycle->tolerance.GetValue());
    own->sens = cycle->sens;
    own->overlap = cycle->overlap;
    def->tool_index = definition->tool_index;
    head->GetDefUsiList()->AddTail(def);
    COneUsinage* machining = head->NewMachining(def, 1);
    doc.Add(machining);
    ASSERT_EQ(machining->GetKind(), KIND_FACET_MODEL);
    ASSERT_EQ(machining->GetFacets(), read);
    machining->ClearToolpath();
    machining->ComputeToolpath();
    const std::vector<CVector> fromFile = PolylinePoints(*machining->path);

    // The same passes as the in-memory model's through the dispatcher (a 6 mm ball at 50 %
    // overlap: a 3 mm side step), on the tops wherever the axis lies over them.
    SetModel(Store(boxes));
    ASSERT_EQ(RunSweep(3.0), 1);
    const std::vector<CVector> inMemory = PolylinePoints(*op->path);
    ASSERT_GT(fromFile.size(), 10u);
    ASSERT_EQ(fromFile.size(), inMemory.size());
    int onTops = 0;
    for (size_t i = 0; i < fromFile.size(); ++i) {
        const CVector& p = fromFile[i];
        EXPECT_LT(p.Dist(inMemory[i]), 1e-9);
        if (p.x >= 0 && p.x <= 10 && p.y >= 0 && p.y <= 10) {
            EXPECT_NEAR(p.z, 4.0, 1e-9);
            ++onTops;
        } else if (p.x >= 0 && p.x <= 10 && p.y >= 14 && p.y <= 24) {
            EXPECT_NEAR(p.z, 2.0, 1e-9);
            ++onTops;
        }
    }
    EXPECT_GT(onTops, 0);

    // An image engraving's machining computes the path the dispatcher gives its relief.
    auto halves = [](int, int r) -> unsigned char { return r < 10 ? 0 : 255; };
    const Engraving e = NewEngraving(*this, 20, 20, halves, 40, 40, 2, 0.5);
    e.machining->ClearToolpath();
    e.machining->ComputeToolpath();
    const std::vector<CVector> computed = PolylinePoints(*e.machining->path);
    ASSERT_EQ(RunSweep(3.0, e.machining), 1);
    const std::vector<CVector> dispatched = PolylinePoints(*e.machining->path);
    ASSERT_GT(computed.size(), 10u);
    ASSERT_EQ(computed.size(), dispatched.size());
    for (size_t i = 0; i < computed.size(); ++i)
        EXPECT_LT(computed[i].Dist(dispatched[i]), 1e-9);
}

TEST_F(Sweep, EveryDropOfAPassLiesOnTheModel)
{
    // TOLERANCE 1 mm over a plate of 10 x 10 with a thin wall 5 high at x 8.94 to 8.98: the
    // passes run from x = -2.9995 to 12.9995 in 15 samples, the last interval twice as long
    // as the others; its midpoint (x 11.93) rests on the wall, which lies more than a step
    // plus the radius from the last sample. A facet far off at -3 sets the model's floor
    // below the last sample, which hangs over the plate's edge: the passes end there.
    SetModel(Store(Join(Join(Box(0, 0, 10, 10, 0.5), Box(8.94, 0, 8.98, 10, 5)),
                        {{CVector(0, 30, -3), CVector(1, 30, -3), CVector(0, 31, -3)}})));
    cycle->tolerance.SetValue(1.0);
    ASSERT_EQ(RunSweep(2.0), 1);
    // Each polyline point against the ball dropped on every facet of the model (the passes
    // touch the model all along), within the rules' 0.0005 either way of the order.
    const ToolPtr ball = Ball(6);
    int checked = 0, nearWall = 0;
    for (const CVector& p : PathPoints(*op->path)) {
        CVector P(p.x, p.y, FACET_NO_CONTACT), C;
        for (int k = 0; k < model->GetFacetCount(); ++k)
            Facet_Contact_Ball(*ball, *model, model->GetFacet(k), P, C);
        EXPECT_NEAR(p.z, P.z, 0.001) << p.x << " " << p.y;
        ++checked;
        nearWall += p.x > 11.5 && p.x < 12.5 && p.z > 1.0;
    }
    EXPECT_GT(checked, 20);
    EXPECT_GT(nearWall, 0);
}

// Sharp V cutters, whose drops pass over the index's nodes and the facets by their cone
// bounds: every polyline point against the cone dropped on every facet of the model (within
// the rules' 0.0005 either way of the order), over a plate, a thin wall, a steep-sided
// coarse dome (flank contacts on its steep facets, the apex on its top) and a spike.
TEST_F(Sweep, AVCutterRestsWhereTheConeOnEveryFacetDoes)
{
    std::vector<Triangle> spike = {{CVector(2, 12, 0), CVector(3, 12, 0), CVector(2.5, 12.5, 6)},
                                   {CVector(3, 12, 0), CVector(3, 13, 0), CVector(2.5, 12.5, 6)}};
    auto dome = Hemisphere(4.0, 10, 24);
    std::vector<Triangle> domeTris;
    for (int k = 0; k < dome->GetFacetCount(); ++k) {
        CFacetTriangle t;
        ASSERT_TRUE(Facet_Triangle(*dome, dome->GetFacet(k), t));
        domeTris.push_back({t.v[0] + CVector(14, 14, 0.5), t.v[1] + CVector(14, 14, 0.5), t.v[2] + CVector(14, 14, 0.5)});
    }
    SetModel(Store(Join(Join(Join(Box(0, 0, 20, 20, 0.5), Box(8.94, 0, 8.98, 10, 5)), domeTris), spike)));
    cycle->tolerance.SetValue(0.05);
    int checked = 0, high = 0;
    for (double included : {90.0, 60.0}) {
        SCOPED_TRACE(included);
        const ToolPtr v = VCutter(included, 10);
        SetTool(*v);
        ASSERT_EQ(RunSweep(0.7), 1);
        for (const CVector& p : PathPoints(*op->path)) {
            CVector P(p.x, p.y, FACET_NO_CONTACT), C;
            for (int k = 0; k < model->GetFacetCount(); ++k)
                Facet_Contact_Cone(*v, *model, model->GetFacet(k), P, C);
            ASSERT_NEAR(p.z, P.z, 0.001) << p.x << " " << p.y;
            ++checked;
            high += p.z > 1.0;
        }
    }
    EXPECT_GT(checked, 500);
    EXPECT_GT(high, 50);
}
