/*
 * Turns a SketchUp model into wireframe elements appended to a CGrElemTree. ImportSkpFile takes
 * the path from the archive and chooses the backend; ImportSkpModel opens the model, fills the
 * layer table and starts SkpWalkEntities with the unit scale as matrix. The walk calls itself for
 * groups and component definitions, handing down the accumulated matrix and the inherited layer,
 * and gives edge runs to SkpConvertEdges, which ends in ArcRun or SimpleRun. The layer table must
 * be filled before the walk, because SkpElementLayer finds layers in it by handle and counts on
 * them.
 */
#include "cad_io/SkpImport.h"

#include <cstring>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "cad_io/ImportReport.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"

namespace {

// The square of 0.0005, compared in local model coordinates before any matrix is applied: points
// 0.0004 apart give 1.6e-7 and are one, points 0.0006 apart give 3.6e-7 and stay two.
constexpr double kSame2 = 2.5e-7;  // squared distance below which two points are one

CVector At(const SkpPoint& p)
{
    return CVector(p.x, p.y, p.z);
}

CVector VertexAt(CSkpApi& api, SkpRef vertex)
{
    return At(api.VertexPosition(vertex));
}

bool Same(const CVector& a, const CVector& b)
{
    return a.Dist2(b) < kSame2;
}

// Elements arrive in the local coordinates of the entities being walked. The matrix holds all
// outer placements and the unit scale, so it must be applied once, here, and not again by a
// caller.
void Add(CGrElemTree* out, CGraphicElem* e, int layer, const CMatrix44& matrix)
{
    e->GetAttributes().Set(-1, layer, -1, nullptr);
    e->Transform(matrix);
    out->AddTail(e);
}

// A chain of 2 points becomes a segment unless they are one, a longer one a polyline.
void AddChain(CGrElemTree* out, const std::vector<CVector>& chain, int layer, const CMatrix44& matrix)
{
    if (chain.size() == 2) {
        if (!Same(chain[0], chain[1]))
            Add(out, new CSegment_type(chain[0], chain[1]), layer, matrix);
    } else if (chain.size() > 2) {
        Add(out, new CPolyline_type(static_cast<UINT>(chain.size()), chain.data()), layer, matrix);
    }
}

// The layer of a run or chain: the one given, else that of its first edge.
int RunLayer(int inherited, int own)
{
    // The test is against SKP_NO_LAYER and not -1, because -1 is itself a result of
    // SkpElementLayer: an inherited -1 wins over an own index of 3, while SKP_NO_LAYER lets the 3
    // through.
    return inherited != SKP_NO_LAYER ? inherited : own;
}

// Joins consecutive edges while each starts where the chain ends; edges are neither turned round
// nor reordered. Edges A-B, B-C, D-E give the polyline A B C and the segment D-E. The first edge
// of a chain decides layer and visibility for the whole chain.
void SimpleRun(CSkpApi& api, const std::vector<SkpRef>& edges, CGrElemTree* out, const CMatrix44& matrix,
               std::vector<SkpLayerRecord>& layers, int inherited)
{
    std::vector<CVector> chain;
    bool visible = false;
    int layer = -1;
    for (SkpRef edge : edges) {
        const CVector s = VertexAt(api, api.EdgeStart(edge)), e = VertexAt(api, api.EdgeEnd(edge));
        if (!chain.empty() && Same(chain.back(), s)) {
            chain.push_back(e);
            continue;
        }
        // The finished chain goes out before the next lookup, which overwrites visible and layer.
        if (visible)
            AddChain(out, chain, layer, matrix);
        chain.assign({s, e});
        // The lookup is needed even when an inherited layer wins, since it also sets visible and
        // counts the edge on its own layer.
        layer = RunLayer(inherited, SkpElementLayer(api, api.EdgeElement(edge), layers, &visible));
    }
    if (visible)
        AddChain(out, chain, layer, matrix);
}

// An arc run through its start, a middle vertex and its end (a full circle when closed); false
// when no usable middle vertex exists.
bool ArcRun(CSkpApi& api, const std::vector<SkpRef>& edges, CGrElemTree* out, const CMatrix44& matrix,
            std::vector<SkpLayerRecord>& layers, int inherited)
{
    const CVector S = VertexAt(api, api.EdgeStart(edges.front()));
    const CVector E = VertexAt(api, api.EdgeEnd(edges.back()));
    const bool closed = Same(S, E);
    CVector I = E;
    bool found = !closed;
    // In a closed run start and end coincide, so the first other vertex stands in as the third
    // point. For S, P1, P2, P3, S this makes I = P1, and M below becomes P2.
    if (closed) {
        for (SkpRef edge : edges) {
            const CVector end = VertexAt(api, api.EdgeEnd(edge));
            if (!Same(end, S)) {
                I = end;
                found = true;
                break;
            }
        }
    }
    if (!found)
        return false;
    CVector M;
    found = false;
    for (SkpRef edge : edges) {
        const CVector end = VertexAt(api, api.EdgeEnd(edge));
        if (!Same(end, S) && !Same(end, I)) {
            M = end;
            found = true;
            break;
        }
    }
    // A single open edge ends here. No layer has been looked up yet, so the caller can fall back
    // on SimpleRun without an edge being counted twice.
    if (!found)
        return false;
    bool visible = false;
    const int layer = RunLayer(inherited, SkpElementLayer(api, api.EdgeElement(edges.front()), layers, &visible));
    // True for a hidden run means "dealt with"; false would make SkpConvertEdges draw it as simple
    // edges.
    if (!visible)
        return true;
    // Points too close for the three-point form make no arc.
    if (auto* arc = Arc_From_3Points(S, M, I)) {
        if (closed)
            arc->SetFullCircle();
        Add(out, arc, layer, matrix);
    }
    return true;
}

// The 16 values are copied in the order the interface delivers them, without transposing. The copy
// length is that of the matrix member, so t must hold at least as much.
CMatrix44 Placement(const double t[16])
{
    CMatrix44 m;
    std::memcpy(m.m, t, sizeof m.m);
    return m;
}

// The name of the model (UTF-8) in the document's Windows-1252.
void SetName(SkpLayerRecord& r, const std::string& utf8)
{
    const std::string name = Utf8ToCp1252(utf8);
    // strncpy writes no terminator when the name fills the space, hence the explicit zero. Names
    // are cut at 2047 bytes.
    std::strncpy(r.name, name.c_str(), sizeof r.name - 1);
    r.name[sizeof r.name - 1] = '\0';
}

// The backend of a system without the SDK.
class CSkpNoLibrary : public CSkpApi {
public:
    // CreateModelFromFile returns 1, which makes ImportSkpModel stop before it asks for anything
    // else. The other answers are neutral: empty lists, null handles, elements hidden.
    bool Available() const override { return false; }
    void Initialize() override {}
    void Terminate() override {}
    int CreateModelFromFile(SkpRef* model, const std::string&) override
    {
        *model = nullptr;
        return 1;
    }
    void ReleaseModel(SkpRef) override {}
    std::vector<SkpRef> Layers(SkpRef) override { return {}; }
    std::string LayerName(SkpRef) override { return {}; }
    bool LayerColor(SkpRef, SkpColor*) override { return false; }
    bool LayerVisible(SkpRef) override { return false; }
    int ModelUnits(SkpRef) override { return 0; }
    SkpRef ModelEntities(SkpRef) override { return nullptr; }
    std::vector<SkpRef> Groups(SkpRef) override { return {}; }
    SkpRef GroupElement(SkpRef) override { return nullptr; }
    SkpRef GroupEntities(SkpRef) override { return nullptr; }
    // The caller's array is uninitialised, so even this backend has to fill it.
    void GroupTransform(SkpRef, double m[16]) override { CMatrix44 i; std::memcpy(m, i.m, sizeof i.m); }
    std::vector<SkpRef> Instances(SkpRef) override { return {}; }
    SkpRef InstanceElement(SkpRef) override { return nullptr; }
    SkpRef InstanceDefinition(SkpRef) override { return nullptr; }
    SkpRef DefinitionEntities(SkpRef) override { return nullptr; }
    void InstanceTransform(SkpRef, double m[16]) override { CMatrix44 i; std::memcpy(m, i.m, sizeof i.m); }
    std::vector<SkpRef> Faces(SkpRef) override { return {}; }
    SkpRef FaceElement(SkpRef) override { return nullptr; }
    std::vector<SkpRef> FaceEdges(SkpRef) override { return {}; }
    std::vector<SkpRef> Curves(SkpRef) override { return {}; }
    int CurveType(SkpRef) override { return 0; }
    std::vector<SkpRef> CurveEdges(SkpRef) override { return {}; }
    std::vector<SkpRef> StandAloneEdges(SkpRef) override { return {}; }
    int EdgeCurve(SkpRef, SkpRef* curve) override
    {
        *curve = nullptr;
        return 1;
    }
    std::vector<SkpRef> Polyline3ds(SkpRef) override { return {}; }
    SkpRef PolylineElement(SkpRef) override { return nullptr; }
    std::vector<SkpPoint> PolylinePoints(SkpRef) override { return {}; }
    SkpRef EdgeElement(SkpRef) override { return nullptr; }
    SkpRef EdgeStart(SkpRef) override { return nullptr; }
    SkpRef EdgeEnd(SkpRef) override { return nullptr; }
    SkpPoint VertexPosition(SkpRef) override { return {}; }
    bool ElementHidden(SkpRef) override { return true; }
    SkpRef ElementLayer(SkpRef) override { return nullptr; }
};

}  // namespace

// One shared object, built at the first call and kept until the program ends, so the reference may
// be stored.
CSkpApi& SkpSystemApi()
{
    static CSkpNoLibrary api;
    return api;
}

// Any value other than 1 selects millimetres: a length of 2 inches becomes 50.8.
double SkpUnitFactor(int inch)
{
    return inch == 1 ? 1.0 : 25.4;
}

std::string AnsiToUtf8(const char* text)
{
    return text ? Cp1252ToUtf8(text) : std::string();
}

// Finds the layer by comparing handles and returns its index in the table. An element that is
// shown but has no listed layer gives -1 with visible true, so callers must test visible and not
// the index.
int SkpElementLayer(CSkpApi& api, SkpRef element, std::vector<SkpLayerRecord>& layers, bool* visible)
{
    if (api.ElementHidden(element)) {
        *visible = false;
        return -1;
    }
    *visible = true;
    const SkpRef layer = api.ElementLayer(element);
    // Null has to be caught before the search: ImportSkpModel leaves record 0 with a null handle,
    // which would match.
    if (!layer)
        return -1;
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].layer == layer) {
            ++layers[i].count;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void SkpConvertEdges(CSkpApi& api, int curveType, const std::vector<SkpRef>& edges, CGrElemTree* out,
                     const CMatrix44& matrix, std::vector<SkpLayerRecord>& layers, int inherited)
{
    // ArcRun reads the first and last edge, so an empty run must not reach it.
    if (edges.empty())
        return;
    if (curveType == 1 && ArcRun(api, edges, out, matrix, layers, inherited))
        return;
    SimpleRun(api, edges, out, matrix, layers, inherited);
}

// Within one set of entities the order is groups, instances, faces, curves, loose edges, 3D
// polylines. A hidden group or instance is skipped with all it holds. The outermost layer wins, as
// RunLayer passes an inherited index on unchanged.
void SkpWalkEntities(CSkpApi& api, CGrElemTree* out, SkpRef entities, const CMatrix44& matrix,
                     std::vector<SkpLayerRecord>& layers, int inherited, CImportReport* report)
{
    if (!entities)
        return;
    bool visible = false;
    for (SkpRef group : api.Groups(entities)) {
        const int own = SkpElementLayer(api, api.GroupElement(group), layers, &visible);
        if (!visible)
            continue;
        double t[16];
        api.GroupTransform(group, t);
        // The local placement stands to the left of the outer matrix at every level, with the unit
        // scale rightmost; matrix products do not commute, so this order must stay.
        SkpWalkEntities(api, out, api.GroupEntities(group), Placement(t) * matrix, layers, RunLayer(inherited, own),
                        report);
    }
    for (SkpRef instance : api.Instances(entities)) {
        const int own = SkpElementLayer(api, api.InstanceElement(instance), layers, &visible);
        if (!visible)
            continue;
        double t[16];
        api.InstanceTransform(instance, t);
        SkpWalkEntities(api, out, api.DefinitionEntities(api.InstanceDefinition(instance)), Placement(t) * matrix,
                        layers, RunLayer(inherited, own), report);
    }
    // The outline goes out as type 0, so it yields segments and polylines, not arcs.
    for (SkpRef face : api.Faces(entities)) {
        const int own = SkpElementLayer(api, api.FaceElement(face), layers, &visible);
        const std::vector<SkpRef> edges = api.FaceEdges(face);
        if (visible && !edges.empty())
            SkpConvertEdges(api, 0, edges, out, matrix, layers, RunLayer(inherited, own));
    }
    for (SkpRef curve : api.Curves(entities))
        SkpConvertEdges(api, api.CurveType(curve), api.CurveEdges(curve), out, matrix, layers, inherited);
    // Stand-alone edges: the edges of one arc curve, one after the other, form an arc run; the
    // others go together as simple runs.
    std::vector<SkpRef> run;
    SkpRef runCurve = nullptr;
    bool runIsArc = false;
    for (SkpRef edge : api.StandAloneEdges(entities)) {
        SkpRef curve = nullptr;
        const bool onArc = api.EdgeCurve(edge, &curve) == 0 && curve && api.CurveType(curve) == 1;
        // A run ends when arc and non-arc edges meet or the arc curve changes. Edges a1, a2 of arc
        // A, b1 of arc B, then plain s1, s2 give the runs a1 a2, b1 and s1 s2.
        if (!run.empty() && (onArc != runIsArc || (onArc && curve != runCurve))) {
            SkpConvertEdges(api, runIsArc ? 1 : 0, run, out, matrix, layers, inherited);
            run.clear();
        }
        run.push_back(edge);
        runIsArc = onArc;
        runCurve = onArc ? curve : nullptr;
    }
    // The loop flushes only on a change, so the last run is still pending; an empty one is
    // ignored.
    SkpConvertEdges(api, runIsArc ? 1 : 0, run, out, matrix, layers, inherited);
    for (SkpRef polyline : api.Polyline3ds(entities)) {
        const int own = SkpElementLayer(api, api.PolylineElement(polyline), layers, &visible);
        if (!visible)
            continue;
        const int layer = RunLayer(inherited, own);
        const std::vector<SkpPoint> points = api.PolylinePoints(polyline);
        if (points.size() < 2) {
            if (report)
                report->CountSkipped("polyligne 3D de moins de 2 points");
        } else if (points.size() == 2) {
            if (!Same(At(points[0]), At(points[1])))
                Add(out, new CSegment_type(At(points[0]), At(points[1])), layer, matrix);
        } else {
            std::vector<CVector> p;
            for (const SkpPoint& q : points)
                p.push_back(At(q));
            Add(out, new CPolyline_type(static_cast<UINT>(p.size()), p.data()), layer, matrix);
        }
    }
}

int ImportSkpModel(CSkpApi& api, const char* path, CGrElemTree* out, std::vector<SkpLayerRecord>* layers, int inch,
                   CImportReport* report)
{
    api.Initialize();
    CString p = path ? path : "";
    p.Replace('\\', '/');
    SkpRef model = nullptr;
    // On failure there is no model to release, but Initialize still needs its Terminate. The layer
    // table is left as it was.
    if (api.CreateModelFromFile(&model, AnsiToUtf8(p)) != 0) {
        api.Terminate();
        return 1;
    }
    const std::vector<SkpRef> modelLayers = api.Layers(model);
    layers->assign(modelLayers.size(), SkpLayerRecord());
    // Starts at 1: record 0 keeps its defaults, so elements on the model's first layer get the
    // index -1.
    for (size_t i = 1; i < modelLayers.size(); ++i) {
        SkpLayerRecord& r = (*layers)[i];
        const SkpRef layer = modelLayers[i];
        SetName(r, api.LayerName(layer));
        SkpColor c;
        // Red goes into the lowest byte: red 200, green 100, blue 50 give 0x003264C8.
        if (!api.LayerColor(layer, &c) || (c.red == 255 && c.green == 255 && c.blue == 255))
            r.color = -1;
        else
            r.color = c.red | (c.green << 8) | (c.blue << 16);
        r.visible = api.LayerVisible(layer) ? 1 : 0;
        r.layer = layer;
        r.count = 0;
    }
    // Lengths come in inches whatever the model's display unit.
    api.ModelUnits(model);
    CMatrix44 matrix;
    matrix.Scale(SkpUnitFactor(inch));
    // The tree may already hold elements, so the report gets the difference.
    const int before = out->GetCount();
    SkpWalkEntities(api, out, api.ModelEntities(model), matrix, *layers, SKP_NO_LAYER, report);
    if (report)
        report->m_Elements += out->GetCount() - before;
    // Handles come from the open model, so the walk must be over before the release, and the
    // release precedes Terminate.
    api.ReleaseModel(model);
    api.Terminate();
    return 0;
}

int ImportSkpFile(CArchive& ar, CGrElemTree* out, std::vector<SkpLayerRecord>* layers, int inch, CSkpApi* api,
                  CImportReport* report)
{
    CSkpApi& a = api ? *api : SkpSystemApi();
    CFile* f = ar.GetFile();
    const CString path = f ? f->GetFilePath() : CString();
    // Stands in when the caller passes no report, so the message below can be shown either way.
    CImportReport own;
    CImportReport& r = report ? *report : own;
    r.Reset(path);
    const int result = ImportSkpModel(a, path, out, layers, inch, &r);
    // A file that fails although the library is available returns 1 without this message.
    if (result != 0 && !a.Available()) {
        r.AddRemark("Format .skp non pris en charge sur ce syst\xE8me");
        ImportReport_Show(r);
    }
    return result;
}
