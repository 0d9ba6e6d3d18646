// The .skp import on an in-memory model behind the model interface (lengths in inches, as the
// SDK gives them), and the backend of this system, which opens nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/msgbox.h"
#include "cad_io/ImportReport.h"
#include "cad_io/SkpImport.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "CadTestUtil.h"

using namespace cadtest;

namespace {

// Stands in for the SDK with handles that are plain pointers to the nested structs below. Each
// query casts its handle back to the struct that the call implies, so a handle of the wrong kind
// goes unnoticed here. The builder methods only allocate: an item reaches the import once a test
// puts it in a list of top, of a group or of a definition.
class FakeModel : public CSkpApi {
public:
    // The part shared by edges, faces, polylines, groups and instances. It is handed out as a
    // handle of its own, through which the import asks for the layer and the hidden flag.
    struct Element {
        bool hidden = false;
        SkpRef layer = nullptr;
    };
    struct Vertex {
        SkpPoint p;
    };
    struct Curve;
    struct Edge {
        Element el;
        Vertex* s = nullptr;
        Vertex* e = nullptr;
        // Stays null for a loose edge. C() sets it, and EdgeCurve() reports from it.
        Curve* curve = nullptr;
    };
    struct Curve {
        int type = 0;
        std::vector<Edge*> edges;
    };
    struct Face {
        Element el;
        std::vector<Edge*> edges;
    };
    struct Poly {
        Element el;
        std::vector<SkpPoint> points;
    };
    struct Group;
    struct Instance;
    // One level of contents, used alike for the model's top, a group and a definition. The
    // pointers do not own anything; the deques at the end of the class do.
    struct Entities {
        std::vector<Group*> groups;
        std::vector<Instance*> instances;
        std::vector<Face*> faces;
        std::vector<Curve*> curves;
        std::vector<Edge*> loose;
        std::vector<Poly*> polys;
    };
    struct Group {
        Element el;
        Entities entities;
        double t[16];
    };
    // Contents without a placement of their own. The layer and the transform belong to the
    // Instance that points here, so several instances can share one definition.
    struct Definition {
        Entities entities;
    };
    struct Instance {
        Element el;
        Definition* definition = nullptr;
        double t[16];
    };
    struct Layer {
        std::string name;
        // LayerColor() returns this as its success flag. The colour is written out either way, so
        // a caller must test the result before using it.
        bool hasMaterial = true;
        SkpColor colour;
        bool visible = true;
    };

    // Building the model.
    Layer* AddLayer(const std::string& name, SkpColor c = {}, bool visible = true)
    {
        layerStore.push_back({name, true, c, visible});
        layers.push_back(&layerStore.back());
        return &layerStore.back();
    }
    Vertex* V(double x, double y, double z = 0)
    {
        vertices.push_back({{x, y, z}});
        return &vertices.back();
    }
    // The direction from a to b matters: whether a face can become a single polyline depends on
    // its edges running head to tail.
    Edge* E(Vertex* a, Vertex* b, SkpRef layer = nullptr)
    {
        edges.push_back({});
        Edge* e = &edges.back();
        e->s = a;
        e->e = b;
        e->el.layer = layer;
        return e;
    }
    // The list is the outline in order. Nothing is checked or closed here, so the caller supplies
    // the last edge back to the first vertex when it wants one.
    Face* F(std::vector<Edge*> list, SkpRef layer = nullptr)
    {
        faces.push_back({});
        faces.back().edges = std::move(list);
        faces.back().el.layer = layer;
        return &faces.back();
    }
    // Besides storing the list, this links each edge back to the curve. The curve is not added to
    // any Entities, so a test can have edges that know their curve while the curve itself is not
    // listed.
    Curve* C(int type, std::vector<Edge*> list)
    {
        curves.push_back({type, std::move(list)});
        for (Edge* e : curves.back().edges)
            e->curve = &curves.back();
        return &curves.back();
    }
    Poly* P(std::vector<SkpPoint> points, SkpRef layer = nullptr)
    {
        polys.push_back({});
        polys.back().points = std::move(points);
        polys.back().el.layer = layer;
        return &polys.back();
    }
    Group* G(const CMatrix44& m = CMatrix44(), SkpRef layer = nullptr, bool hidden = false)
    {
        groups.push_back({});
        Group* g = &groups.back();
        // The 16 values are copied in the matrix's own storage order and GroupTransform() returns
        // them in the same order, so nothing is transposed on the way.
        for (int i = 0; i < 16; ++i)
            g->t[i] = m.m[i];
        g->el.layer = layer;
        g->el.hidden = hidden;
        return g;
    }
    Instance* I(Definition* d, const CMatrix44& m = CMatrix44(), SkpRef layer = nullptr)
    {
        instances.push_back({});
        Instance* in = &instances.back();
        in->definition = d;
        for (int i = 0; i < 16; ++i)
            in->t[i] = m.m[i];
        in->el.layer = layer;
        return in;
    }
    // A run of edges through the points.
    std::vector<Edge*> Run(const std::vector<Vertex*>& points, SkpRef layer = nullptr)
    {
        std::vector<Edge*> run;
        // n points give n - 1 edges. Writing i + 1 < size() keeps an empty list from wrapping the
        // unsigned count; zero or one point gives no edge. Repeating the first vertex at the end
        // closes the run.
        for (size_t i = 0; i + 1 < points.size(); ++i)
            run.push_back(E(points[i], points[i + 1], layer));
        return run;
    }
    // n + 1 vertices of an arc about (cx, cy) of radius r from angle a0 to a1.
    std::vector<Vertex*> ArcPoints(double cx, double cy, double r, double a0, double a1, int n, bool closed)
    {
        std::vector<Vertex*> p;
        for (int i = 0; i <= n; ++i) {
            // A closed arc ends on the very same vertex as it began. Computing the point at a1
            // again would give a different handle, and its coordinates could differ by rounding.
            if (closed && i == n) {
                p.push_back(p.front());
                break;
            }
            // With a0 = 0, a1 = 2 pi and n = 24 the step is 15 degrees: 24 distinct vertices and
            // 25 entries.
            const double a = a0 + (a1 - a0) * i / n;
            p.push_back(V(cx + r * std::cos(a), cy + r * std::sin(a)));
        }
        return p;
    }

    Entities top;
    std::vector<Layer*> layers;
    int units = 2;
    // When false, CreateModelFromFile() yields a null model and the code 1, which plays a file
    // that cannot be opened.
    bool opens = true;
    // Call counts, with which a test checks that opening and closing balance on success and on
    // failure.
    int initialized = 0, terminated = 0, released = 0;
    std::string openedPath;

    // The interface.
    bool Available() const override { return true; }
    void Initialize() override { ++initialized; }
    void Terminate() override { ++terminated; }
    int CreateModelFromFile(SkpRef* model, const std::string& path) override
    {
        // Recorded before the outcome is decided, so the path can be inspected even when opening
        // fails.
        openedPath = path;
        *model = opens ? this : nullptr;
        // Zero means success, as in EdgeCurve().
        return opens ? 0 : 1;
    }
    void ReleaseModel(SkpRef) override { ++released; }
    // The order of this list matters: the import numbers layers by their position in it.
    std::vector<SkpRef> Layers(SkpRef) override { return {layers.begin(), layers.end()}; }
    std::string LayerName(SkpRef l) override { return L(l)->name; }
    bool LayerColor(SkpRef l, SkpColor* c) override
    {
        *c = L(l)->colour;
        return L(l)->hasMaterial;
    }
    bool LayerVisible(SkpRef l) override { return L(l)->visible; }
    int ModelUnits(SkpRef) override { return units; }
    SkpRef ModelEntities(SkpRef) override { return &top; }
    std::vector<SkpRef> Groups(SkpRef e) override { return {N(e)->groups.begin(), N(e)->groups.end()}; }
    SkpRef GroupElement(SkpRef g) override { return &static_cast<const Group*>(g)->el; }
    SkpRef GroupEntities(SkpRef g) override { return &static_cast<const Group*>(g)->entities; }
    // Gives the group's own placement relative to its parent. Combining nested placements is left
    // to the import.
    void GroupTransform(SkpRef g, double m[16]) override
    {
        for (int i = 0; i < 16; ++i)
            m[i] = static_cast<const Group*>(g)->t[i];
    }
    std::vector<SkpRef> Instances(SkpRef e) override { return {N(e)->instances.begin(), N(e)->instances.end()}; }
    SkpRef InstanceElement(SkpRef i) override { return &static_cast<const Instance*>(i)->el; }
    // Several instances may return the same handle here, since the definition is shared and not
    // copied.
    SkpRef InstanceDefinition(SkpRef i) override { return static_cast<const Instance*>(i)->definition; }
    SkpRef DefinitionEntities(SkpRef d) override { return &static_cast<const Definition*>(d)->entities; }
    void InstanceTransform(SkpRef in, double m[16]) override
    {
        for (int i = 0; i < 16; ++i)
            m[i] = static_cast<const Instance*>(in)->t[i];
    }
    std::vector<SkpRef> Faces(SkpRef e) override { return {N(e)->faces.begin(), N(e)->faces.end()}; }
    SkpRef FaceElement(SkpRef f) override { return &static_cast<const Face*>(f)->el; }
    std::vector<SkpRef> FaceEdges(SkpRef f) override
    {
        const auto& l = static_cast<const Face*>(f)->edges;
        return {l.begin(), l.end()};
    }
    std::vector<SkpRef> Curves(SkpRef e) override { return {N(e)->curves.begin(), N(e)->curves.end()}; }
    int CurveType(SkpRef c) override { return static_cast<const Curve*>(c)->type; }
    std::vector<SkpRef> CurveEdges(SkpRef c) override
    {
        const auto& l = static_cast<const Curve*>(c)->edges;
        return {l.begin(), l.end()};
    }
    std::vector<SkpRef> StandAloneEdges(SkpRef e) override { return {N(e)->loose.begin(), N(e)->loose.end()}; }
    // A nonzero code together with a null curve says that the edge belongs to no curve.
    int EdgeCurve(SkpRef e, SkpRef* curve) override
    {
        *curve = static_cast<const Edge*>(e)->curve;
        return *curve ? 0 : 1;
    }
    std::vector<SkpRef> Polyline3ds(SkpRef e) override { return {N(e)->polys.begin(), N(e)->polys.end()}; }
    SkpRef PolylineElement(SkpRef p) override { return &static_cast<const Poly*>(p)->el; }
    std::vector<SkpPoint> PolylinePoints(SkpRef p) override { return static_cast<const Poly*>(p)->points; }
    SkpRef EdgeElement(SkpRef e) override { return &static_cast<const Edge*>(e)->el; }
    SkpRef EdgeStart(SkpRef e) override { return static_cast<const Edge*>(e)->s; }
    SkpRef EdgeEnd(SkpRef e) override { return static_cast<const Edge*>(e)->e; }
    // The coordinates are returned as stored, in inches, whatever ModelUnits() reports.
    SkpPoint VertexPosition(SkpRef v) override { return static_cast<const Vertex*>(v)->p; }
    bool ElementHidden(SkpRef el) override { return static_cast<const Element*>(el)->hidden; }
    SkpRef ElementLayer(SkpRef el) override { return static_cast<const Element*>(el)->layer; }

private:
    static const Layer* L(SkpRef l) { return static_cast<const Layer*>(l); }
    static const Entities* N(SkpRef e) { return static_cast<const Entities*>(e); }
    // Deques, because push_back at the end leaves the addresses of existing elements valid. The
    // builders hand out pointers to their elements and the model links them together; in a vector,
    // growth would leave those pointers dangling.
    std::deque<Layer> layerStore;
    std::deque<Vertex> vertices;
    std::deque<Edge> edges;
    std::deque<Face> faces;
    std::deque<Curve> curves;
    std::deque<Poly> polys;
    std::deque<Group> groups;
    std::deque<Instance> instances;

public:
    // Public because definitions have no builder method: a test pushes an empty one, takes its
    // address from back() and fills it.
    std::deque<Definition> definitions;
};

// Runs the import in its constructor, so the model must be complete before this is declared. Later
// changes to the model have no effect on the results held here.
struct Imported {
    CGrElemTree elems;
    std::vector<SkpLayerRecord> layers;
    CImportReport report;
    // The same elements as in elems, in tree order, for access by index. These pointers do not own
    // the elements and must not be used after this object is gone.
    std::vector<CGraphicElem*> list;
    int result = -1;
    // inch = 0 gives lengths in millimetres and 1 leaves them in inches.
    Imported(FakeModel& m, int inch = 0)
    {
        // The drive and backslashes are deliberate input: one test checks the form in which this
        // path reaches the SDK. No such file is needed, as the model is in memory.
        result = ImportSkpModel(m, "C:\\models\\house.skp", &elems, &layers, inch, &report);
        // GetNext() returns the element at p and moves p on, which is why the loop header has no
        // step.
        for (POSITION p = elems.GetHeadPosition(); p;)
            list.push_back(elems.GetNext(p));
    }
    ~Imported() { DeleteElems(&elems); }
};

// A model with a base layer (the first, which gets no record) and two more.
struct Base {
    FakeModel m;
    FakeModel::Layer* first;
    FakeModel::Layer* walls;
    FakeModel::Layer* roof;
    Base()
    {
        // The order of these calls fixes the layer numbers seen in the results: elements on Layer0
        // get -1, on Walls 1 and on Roof 2.
        first = m.AddLayer("Layer0");
        walls = m.AddLayer("Walls", {200, 10, 20, 255});
        // The last argument makes this layer invisible.
        roof = m.AddLayer("Roof", {0, 128, 255, 255}, false);
    }
};

}  // namespace

TEST(SkpNames, TheEndingDecidesInAnyCase)
{
    EXPECT_TRUE(IsSkpFile("house.skp"));
    EXPECT_TRUE(IsSkpFile("HOUSE.SKP"));
    // The ending must be the last thing in the name; .skp in the middle does not count.
    EXPECT_FALSE(IsSkpFile("house.skp.bak"));
    EXPECT_FALSE(IsSkpFile(nullptr));
}

TEST(SkpImport, LengthsComeInInchesWhateverTheDisplayUnit)
{
    // The model's display unit runs through 0 to 5 and must change nothing; only the inch argument
    // may.
    for (int units = 0; units <= 5; ++units) {
        for (int inch = 0; inch <= 1; ++inch) {
            Base b;
            b.m.units = units;
            // With inch = 0 the end (2, 1, 3) must come out as (50.8, 25.4, 76.2). The nonzero z
            // shows that the third coordinate is scaled too.
            b.m.top.loose = b.m.Run({b.m.V(0, 0), b.m.V(2, 1, 3)});
            Imported r(b.m, inch);
            ASSERT_EQ(r.result, 0);
            ASSERT_EQ(r.list.size(), 1u);
            const double f = inch ? 1.0 : 25.4;
            ExpectPointNear(End(r.list[0]), 2 * f, 1 * f, 3 * f);
        }
    }
    EXPECT_EQ(SkpUnitFactor(0), 25.4);
    EXPECT_EQ(SkpUnitFactor(1), 1.0);
}

TEST(SkpImport, AHiddenGroupImportsNothingOfItsContents)
{
    Base b;
    // Only the group is hidden. Its edge and its polyline are not, so an empty result shows that
    // the flag reaches down to the contents.
    FakeModel::Group* g = b.m.G(CMatrix44(), b.walls, true);
    g->entities.loose = b.m.Run({b.m.V(0, 0), b.m.V(1, 0)}, b.walls);
    g->entities.polys.push_back(b.m.P({{0, 0, 0}, {1, 1, 1}}));
    b.m.top.groups.push_back(g);
    Imported r(b.m);
    EXPECT_TRUE(r.list.empty());
    // Items left out must not be counted either, although the edge names this layer.
    EXPECT_EQ(r.layers[1].count, 0);
}

TEST(SkpImport, EverythingInsideLandsOnTheOutermostLayer)
{
    Base b;
    // A group on the walls holding a group on the roof holding a face and a polyline on the roof.
    FakeModel::Group* outer = b.m.G(CMatrix44(), b.walls);
    // The inner group's own layer would be 2. It must lose against the outer group's layer, 1.
    FakeModel::Group* inner = b.m.G(CMatrix44(), b.roof);
    // Three points make two edges, an open chain, which still arrives as a single element.
    inner->entities.faces.push_back(b.m.F(b.m.Run({b.m.V(0, 0), b.m.V(1, 0), b.m.V(1, 1)}, b.roof), b.roof));
    inner->entities.polys.push_back(b.m.P({{0, 0, 0}, {3, 0, 0}}, b.roof));
    outer->entities.groups.push_back(inner);
    b.m.top.groups.push_back(outer);
    // An instance on the first layer holding edges on the walls: -1 is inherited too.
    b.m.definitions.push_back({});
    FakeModel::Definition* d = &b.m.definitions.back();
    // These edges name layer 1, but the instance that holds them is on the first layer.
    d->entities.loose = b.m.Run({b.m.V(5, 5), b.m.V(6, 5)}, b.walls);
    b.m.top.instances.push_back(b.m.I(d, CMatrix44(), b.first));
    // An edge of its own on the first layer.
    b.m.top.loose = b.m.Run({b.m.V(9, 9), b.m.V(9, 10)}, b.first);
    Imported r(b.m);
    // One element each from the face, the polyline, the instance and the loose edge, with the
    // contents of groups first, then instances, then loose edges.
    ASSERT_EQ(r.list.size(), 4u);
    EXPECT_EQ(r.list[0]->GetAttributes().GetLayer(), 1);
    EXPECT_EQ(r.list[1]->GetAttributes().GetLayer(), 1);
    // This edge is on Walls in its definition. Getting -1 and not 1 shows that -1 counts as a
    // layer to inherit and not as a missing value to be filled in from the edge.
    EXPECT_EQ(r.list[2]->GetAttributes().GetLayer(), -1);
    EXPECT_EQ(r.list[3]->GetAttributes().GetLayer(), -1);
    for (CGraphicElem* e : r.list) {
        // Walls has a colour, yet its elements give -1: the colour is kept in the layer record and
        // not copied to each element.
        EXPECT_EQ(e->GetAttributes().GetColor(), -1);
        EXPECT_EQ(e->GetAttributes().GetLineStyle(), -1);
    }
}

TEST(SkpImport, AGroupsTransformAppliesBeforeItsParents)
{
    Base b;
    CMatrix44 shift;
    shift.SetTranslation(10, 0, 0);
    CMatrix44 turn;
    // A quarter turn in the xy plane, about the z axis.
    turn.SetRotation(2, M_PI / 2);
    FakeModel::Group* outer = b.m.G(shift);
    FakeModel::Group* inner = b.m.G(turn);
    inner->entities.loose = b.m.Run({b.m.V(0, 0), b.m.V(1, 0)});
    outer->entities.groups.push_back(inner);
    b.m.top.groups.push_back(outer);
    Imported r(b.m, 1);
    ASSERT_EQ(r.list.size(), 1u);
    // The turn leaves the origin where it is, so only the shift shows here.
    ExpectPointNear(Start(r.list[0]), 10, 0, 0);
    const CVector e = End(r.list[0]);
    // turned first (1, 0) -> (0, +-1), then shifted: x stays 10
    EXPECT_NEAR(e.x, 10, 1e-9);
    // The absolute value leaves the sense of the rotation open; this test is about the order
    // alone.
    EXPECT_NEAR(std::fabs(e.y), 1, 1e-9);
}

TEST(SkpImport, ARectangleFaceIsOnePolylineUnlessAnEdgeTurnsAround)
{
    Base b;
    FakeModel::Vertex* p[4] = {b.m.V(0, 0), b.m.V(4, 0), b.m.V(4, 3), b.m.V(0, 3)};
    // Four edges head to tail, the last one back on p[0]. The polyline therefore has five points,
    // with the first repeated at the end.
    b.m.top.faces.push_back(b.m.F(b.m.Run({p[0], p[1], p[2], p[3], p[0]})));
    Imported r(b.m);
    ASSERT_EQ(r.list.size(), 1u);
    auto* pl = dynamic_cast<CPolyline_type*>(r.list[0]);
    ASSERT_TRUE(pl);
    EXPECT_EQ(pl->GetCount(), 5u);
    ExpectPointNear(pl->GetPoint(2), 4 * 25.4, 3 * 25.4, 0);

    Base c;
    FakeModel::Vertex* q[4] = {c.m.V(0, 0), c.m.V(4, 0), c.m.V(4, 3), c.m.V(0, 3)};
    // The same outline, but the second edge runs from q[2] to q[1] against the others. The test
    // asks only for more than one element and does not fix how the outline is divided.
    c.m.top.faces.push_back(
        c.m.F({c.m.E(q[0], q[1]), c.m.E(q[2], q[1]), c.m.E(q[2], q[3]), c.m.E(q[3], q[0])}));
    Imported s(c.m);
    EXPECT_GT(s.list.size(), 1u);
}

TEST(SkpImport, ArcCurvesBecomeArcs)
{
    Base b;
    // The closed point list ends on its first vertex, from which a full circle is expected instead
    // of an arc whose ends happen to meet.
    b.m.top.curves.push_back(b.m.C(1, b.m.Run(b.m.ArcPoints(0, 0, 5, 0, 2 * M_PI, 24, true))));
    // Kept in a variable because a vertex of this run is compared with the finished arc below.
    const std::vector<FakeModel::Vertex*> open = b.m.ArcPoints(20, 0, 3, 0, M_PI / 2, 12, false);
    b.m.top.curves.push_back(b.m.C(1, b.m.Run(open)));
    // An arc curve of one edge has no middle vertex: a simple run.
    b.m.top.curves.push_back(b.m.C(1, b.m.Run({b.m.V(40, 0), b.m.V(41, 0)})));
    Imported r(b.m, 1);
    ASSERT_EQ(r.list.size(), 3u);
    auto* circle = dynamic_cast<CArc_type*>(r.list[0]);
    ASSERT_TRUE(circle);
    EXPECT_TRUE(circle->IsFullCircle());
    ExpectPointNear(circle->GetCentre(), 0, 0, 0, 1e-9);
    EXPECT_NEAR(circle->GetRadius(), 5, 1e-9);
    auto* arc = dynamic_cast<CArc_type*>(r.list[1]);
    ASSERT_TRUE(arc);
    EXPECT_FALSE(arc->IsFullCircle());
    ExpectPointNear(arc->GetStart(), 23, 0, 0);
    // The end is computed with cos(pi / 2), which is not exactly zero in floating point, hence the
    // explicit tolerance.
    ExpectPointNear(arc->GetEnd(), 20, 3, 0, 1e-9);
    ExpectPointNear(arc->GetCentre(), 20, 0, 0, 1e-9);
    // through the end of the first edge
    const SkpPoint m = open[1]->p;
    // open[1] lies 7.5 degrees along, 90 / 12. Its distance to the imported centre must equal the
    // radius of 3.
    EXPECT_NEAR(CVector(m.x, m.y, m.z).Dist(arc->GetCentre()), 3, 1e-9);
    EXPECT_TRUE(dynamic_cast<CSegment_type*>(r.list[2]));
}

TEST(SkpImport, ThreeDPolylines)
{
    Base b;
    b.m.top.polys.push_back(b.m.P({{0, 0, 0}, {1, 0, 0}}));
    // Two points only 0.0001 apart: no element results, but this is not counted as having too few
    // points either.
    b.m.top.polys.push_back(b.m.P({{0, 0, 0}, {0.0001, 0, 0}}));
    b.m.top.polys.push_back(b.m.P({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}, {0, 0, 2}}));
    b.m.top.polys.push_back(b.m.P({{5, 5, 5}}));
    b.m.top.polys.push_back(b.m.P({}));
    Imported r(b.m, 1);
    // Of the five polylines only the first and the third give elements.
    ASSERT_EQ(r.list.size(), 2u);
    EXPECT_TRUE(dynamic_cast<CSegment_type*>(r.list[0]));
    auto* pl = dynamic_cast<CPolyline_type*>(r.list[1]);
    ASSERT_TRUE(pl);
    EXPECT_EQ(pl->GetCount(), 5u);
    // The single point and the empty list are the two counted here. The text is the key of the
    // count, so it must match the import's wording exactly.
    EXPECT_EQ(r.report.GetSkipped("polyligne 3D de moins de 2 points"), 2);
}

TEST(SkpImport, StandAloneEdgesFollowTheCurveTheyBelongTo)
{
    Base b;
    // The twelve edges of an arc curve first, then three loose edges elsewhere.
    std::vector<FakeModel::Edge*> arcEdges = b.m.Run(b.m.ArcPoints(0, 0, 2, 0, M_PI, 12, false));
    // Called for its side effect of linking the edges to the curve. The curve is not put in
    // top.curves, so the import can learn of it only by asking each edge.
    b.m.C(1, arcEdges);
    std::vector<FakeModel::Edge*> loose = arcEdges;
    // Four vertices give three edges without a curve. They follow the arc's edges in one list, so
    // the import has to notice where the curve ends.
    for (FakeModel::Edge* e : b.m.Run({b.m.V(10, 10), b.m.V(20, 10), b.m.V(20, 30), b.m.V(50, 30)}))
        loose.push_back(e);
    b.m.top.loose = loose;
    Imported r(b.m, 1);
    // Fifteen edges become two elements, split where the curve of the edges changes.
    ASSERT_EQ(r.list.size(), 2u);
    auto* arc = dynamic_cast<CArc_type*>(r.list[0]);
    ASSERT_TRUE(arc);
    EXPECT_NEAR(arc->GetRadius(), 2, 1e-9);
    auto* pl = dynamic_cast<CPolyline_type*>(r.list[1]);
    ASSERT_TRUE(pl);
    EXPECT_EQ(pl->GetCount(), 4u);
}

TEST(SkpImport, LayerRecords)
{
    FakeModel m;
    m.AddLayer("Layer0");
    // The literal is split because a, d and e are hexadecimal digits: unsplit, they would be read
    // as part of the \xA7 escape.
    m.AddLayer("Fa\xC3\xA7" "ade \xE2\x82\xAC \xE4\xB8\x80", {255, 255, 255, 255});  // UTF-8
    m.AddLayer("Empty", {1, 2, 3, 255}, false);
    FakeModel::Layer* none = m.AddLayer("NoMaterial");
    none->hasMaterial = false;
    m.top.loose = m.Run({m.V(0, 0), m.V(1, 0)}, m.layers[1]);
    m.top.polys.push_back(m.P({{0, 0, 0}, {1, 1, 1}}, m.layers[1]));
    Imported r(m);
    ASSERT_EQ(r.layers.size(), 4u);
    // The first layer keeps its place as a blank entry, so the index of a record still equals the
    // position of its layer in the model.
    EXPECT_STREQ(r.layers[0].name, "");
    EXPECT_EQ(r.layers[0].layer, nullptr);
    EXPECT_EQ(r.layers[0].count, 0);
    // The name is turned from UTF-8 into the Windows-1252 code page: the c with cedilla becomes E7
    // and the euro sign 80. The Chinese character has no place there and becomes a question mark.
    EXPECT_STREQ(r.layers[1].name, "Fa\xE7" "ade \x80 ?");
    // Pure white is recorded as -1, the same value as for a layer without a material.
    EXPECT_EQ(r.layers[1].color, -1);
    EXPECT_EQ(r.layers[1].visible, 1);
    // One edge and one polyline lie on this layer.
    EXPECT_EQ(r.layers[1].count, 2);
    // Red is in the low byte, then green, then blue: 1 + 512 + 196608 = 197121.
    EXPECT_EQ(r.layers[2].color, 1 | (2 << 8) | (3 << 16));
    EXPECT_EQ(r.layers[2].visible, 0);
    EXPECT_EQ(r.layers[2].count, 0);
    EXPECT_EQ(r.layers[3].color, -1);
    for (CGraphicElem* e : r.list)
        EXPECT_EQ(e->GetAttributes().GetLayer(), 1);
}

TEST(SkpImport, TheSdkIsOpenedWithTheUtf8PathAndClosedOnEveryPath)
{
    Base b;
    Imported r(b.m);
    // The backslashes given to the import arrive as forward slashes.
    EXPECT_EQ(b.m.openedPath, "C:/models/house.skp");
    EXPECT_EQ(b.m.initialized, 1);
    EXPECT_EQ(b.m.terminated, 1);
    EXPECT_EQ(b.m.released, 1);
    Base c;
    c.m.opens = false;
    Imported s(c.m);
    EXPECT_EQ(s.result, 1);
    // A failed opening must still end the SDK session, but there is no model to release, so
    // released stays at 0.
    EXPECT_EQ(c.m.terminated, 1);
    EXPECT_EQ(c.m.released, 0);
    EXPECT_TRUE(s.list.empty());
    EXPECT_EQ(AnsiToUtf8("Fa\xE7" "ade"), "Fa\xC3\xA7" "ade");
}

TEST(SkpImport, OnThisSystemTheFormatIsNotSupported)
{
    std::vector<std::string> boxes;
    // Collects the message text and answers at once, so no box waits for a user. The handler
    // refers to the local boxes and therefore has to be taken out before this function returns.
    SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text.GetString());
        return IDOK;
    });
    // A writable array, since mkstemp() puts the real name in place of the X characters.
    char name[] = "/tmp/mivo-skp-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ::write(fd, "SketchUp Model", 14);
    ::close(fd);
    CFile file;
    ASSERT_TRUE(file.Open(name, CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    CGrElemTree out;
    std::vector<SkpLayerRecord> layers;
    // The result is 1 and both outputs stay empty; the user is told by exactly one message.
    EXPECT_EQ(ImportSkpFile(ar, &out, &layers, 0), 1);
    EXPECT_EQ(out.GetCount(), 0);
    EXPECT_TRUE(layers.empty());
    ASSERT_EQ(boxes.size(), 1u);
    // \xE8 is the e with grave accent in the single-byte code page: the message text is not UTF-8.
    EXPECT_NE(boxes[0].find("Format .skp non pris en charge sur ce syst\xE8me"), std::string::npos) << boxes[0];
    SetMessageBoxHandler(nullptr);
    // The archive works on the file, so it is closed first.
    ar.Close();
    file.Close();
    unlink(name);
}
