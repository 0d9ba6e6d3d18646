// Test helper of the real-program test of the long computations (mivo_long_computations):
//   speedcheck make OUT          a document with three operations whose machinings have no path
//                                yet: a hemisphere of facets swept with a 90-degree V cutter
//                                (strategy 11), a line of text in an outline font V-carved
//                                (strategy 16), and 1 000 holes (MIVO_SPEEDCHECK_HOLES) in a
//                                seeded random order with one drilling machining
//   speedcheck dump IN OUT       IN read as Mivo reads it (a machining without a path computes
//                                it), then every machining's path, element by element at full
//                                precision, and the hole set's positions in their order
//   speedcheck holes FIXTURE IN  the holes of IN against those of FIXTURE: each one exactly once,
//                                the closed order at least 10 % shorter than the
//                                nearest-neighbour order from the first hole, and not
//                                FIXTURE's own order
// The machine database is $MIVO_MACHINES. Exit 0 on success, 1 otherwise.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FacetMeshes.h"
#include "cad_io/FacetGroup.h"
#include "document/AppState.h"
#include "document/DocumentHost.h"
#include "document/UsinagesDoc.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "drilling_turning/holes/Percages.h"
#include "frame/LayerListHost.h"
#include "frame/ListCtrlLayer.h"
#include "geometry/Geometrie.h"
#include "geometry/Goto_type.h"
#include "geometry/IntersectArray.h"
#include "operations/Gravures.h"
#include "operations/Strategies.h"
#include "shapes/ModelStl.h"
#include "shapes/ProfilsPSheet.h"
#include "shapes/ShapePages.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/Gravure_dialog.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

// The fixture's holes: 1 000, or MIVO_SPEEDCHECK_HOLES (a set beyond the optimiser's dense
// form takes its sparse graph).
int HoleCount()
{
    const char* v = std::getenv("MIVO_SPEEDCHECK_HOLES");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 1000;
}

// The layer services of the list, without its window.
struct LayerHost : CLayerListHost {
    CListCtrlLayer list;
};

void Feeds(CTool& t)
{
    t.cut_conditions.spindle.SetValue(12000);
    t.cut_conditions.sens = 1;
    t.cut_conditions.DLD = "50%";
    t.cut_conditions.DSD.SetValue(2);
    const std::pair<int, const char*> feeds[] = {{FEED_WORK, "600"}, {FEED_APPROACH, "300"}, {FEED_RETRACT, "1000"}};
    for (const auto& [k, text] : feeds) {
        t.cut_conditions.feeds[k] = text;
        t.cut_conditions.feed_values[k] = std::atof(text);
    }
}

// A sharp 90-degree V cutter on the definition.
void VCutter(CTool& t, const char* name)
{
    t.Family = TOOL_FAMILY_MILL;
    t.type = 4;
    t.description = name;
    t.diameter.SetValue(0);
    t.end_length.SetValue(0);
    t.end_angle.SetValue(45);
    t.cut_length.SetValue(20);
    Feeds(t);
}

CDefUsi* MillingDefinition(BYTE context, int strategy)
{
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, context, nullptr, 0, 0);
    cycle->strategy = strategy;
    cycle->plunge_x = 0;
    cycle->plunge_y = 0;
    cycle->plunge_z = 2;
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    return def;
}

void AddFacetModel(CUsinagesDoc& d)
{
    // A hemisphere of radius 20 in about 9 000 triangles.
    auto mesh = facet_meshes::Hemisphere(20.0, 40, 150);
    CPtrList meshes;
    meshes.AddTail(mesh.release());
    d.AddMeshesAsModels(meshes, "hemisphere.stl");
    auto* model = dynamic_cast<CModelStl*>(d.m_Usinages.GetTail());
    if (!model)
        std::exit(1);
    CDefUsi* def = MillingDefinition(CCycles_fraisage::CONTEXT_POCKET, 11);
    auto* cycle = static_cast<CCycles_fraisage*>(def->cycle);
    cycle->tolerance.SetValue(0.05);
    cycle->sens = 0;
    cycle->overlap = "-0.5";  // a side step of 0.5 mm
    VCutter(*def->tool, "V 90 sweep");
    def->tool_index = d.m_DocTools->FindOrAdd(def->GetTool());
    model->GetDefUsiList()->AddTail(def);
    d.AddUsinage(model->NewMachining(def, 1));
}

void AddText(CUsinagesDoc& d)
{
    auto* rec = new CGravure_dialog(nullptr, nullptr);
    rec->m_FontType = CGravure_dialog::FONT_WINDOWS;
    rec->SetFaceName("Liberation Sans");
    rec->m_Text = "Mivo V-carving 0123456789";
    rec->m_Height.SetValue(12);
    rec->m_Width.SetValue(100);
    rec->SetReferences(0, -90, -60, 0, 2);
    rec->SetOriginName("DEFAULT");
    auto* item = new CGravures(rec, d.GetNewGroupNumber());
    d.AppendUsinage(item);
    d.ShowInSidePanel(item);
    CDefUsi* def = MillingDefinition(CCycles_fraisage::CONTEXT_ENGRAVING, 16);
    auto* cycle = static_cast<CCycles_fraisage*>(def->cycle);
    cycle->prof_pass_type = 2;
    cycle->z_pass_number = 1;
    cycle->tolerance.SetValue(0.01);
    cycle->sens = 0;
    cycle->depth_offset = 0;
    VCutter(*def->tool, "V 90 carving");
    def->tool_index = d.m_DocTools->FindOrAdd(def->GetTool());
    rec->m_DefUsiList.AddTail(def);
    d.AddUsinage(item->NewMachining(def, 1));
}

void AddHoles(CUsinagesDoc& d)
{
    CTool t;
    t.Family = TOOL_FAMILY_DRILL;
    t.type = 1;
    t.description = "Foret 3";
    t.diameter.SetValue(3);
    t.end_angle.SetValue(118);
    Feeds(t);
    const int tool = d.m_DocTools->Add(&t);

    auto* record = new CPercage_dialog;
    record->SetReferences(0, 0, 0, 0, 0);
    std::mt19937 random(20261219);
    std::uniform_real_distribution<double> x(100.0, 600.0), y(-250.0, 250.0);
    for (int i = 0, holes = HoleCount(); i < holes; ++i) {
        auto* p = new CPosition;
        p->point = CVector(std::round(x(random) * 1000) / 1000, std::round(y(random) * 1000) / 1000, 0);
        record->Positions.AddTail(p);
    }
    auto* set = new CPercages(d.GetNewGroupNumber(), record);
    set->SetOriginName("DEFAULT");
    d.AppendUsinage(set);
    d.ShowInSidePanel(set);
    set->BuildGeometry();

    auto* definition = new CDefUsi;
    auto* cycle = new CCycles_percages;
    definition->SetCycle(cycle);
    definition->tool_index = tool;
    cycle->cycle_type = 1;
    cycle->approach_distance.SetValue(2);
    auto* phase = static_cast<CCycles_percage_phases_drill*>(cycle->AddPhase());
    phase->SetNewPhaseDefaults();
    phase->depth = "5";
    phase->passes = "auto";
    phase->work_feed = "auto";
    record->m_DefUsiList.AddTail(definition);
    d.AddUsinage(set->NewMachining(definition, record->m_DefUsiList.GetCount()));
}

// A move by its programmed point and type (its end is resolved against the position before
// it when the document relinks its paths), another element by its ends.
void Element(FILE* out, CGraphicElem* e)
{
    std::fprintf(out, "%d", e->GetType());
    if (auto* m = dynamic_cast<CGoto_type*>(e)) {
        const CVector& p = m->GetProgrammed();
        std::fprintf(out, " move %d %.17g %.17g %.17g %.17g", m->GetMoveType(), p.x, p.y, p.z, m->GetSpeed());
    } else if (auto* g = dynamic_cast<CGeometrie*>(e)) {
        CVector a, b;
        g->GetStartPoint(a.x, a.y, a.z);
        g->GetEndPoint(b.x, b.y, b.z);
        std::fprintf(out, " %.17g %.17g %.17g %.17g %.17g %.17g", a.x, a.y, a.z, b.x, b.y, b.z);
    }
    std::fprintf(out, "\n");
}

CPercage_dialog* HoleRecord(CUsinagesDoc& d)
{
    for (POSITION pos = d.m_Usinages.GetHeadPosition(); pos;)
        if (auto* p = dynamic_cast<CPercages*>(d.m_Usinages.GetNext(pos)); p && p->IsGeometryItem())
            return p->GetRecord();
    return nullptr;
}

std::vector<CVector> Holes(CUsinagesDoc& d)
{
    std::vector<CVector> v;
    if (CPercage_dialog* r = HoleRecord(d))
        for (POSITION pos = r->Positions.GetHeadPosition(); pos;)
            v.push_back(r->Positions.GetNext(pos)->point);
    return v;
}

// The machinings' paths, and the holes in order, as written by dump.
bool Dump(CUsinagesDoc& d, const char* file)
{
    FILE* out = std::fopen(file, "w");
    if (!out)
        return false;
    int machinings = 0;
    for (POSITION pos = d.m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = d.m_Usinages.GetNext(pos);
        if (op->IsGeometryItem())
            continue;
        ++machinings;
        std::fprintf(out, "machining %s kind %d strategy %d elements %d\n", op->GetListText().GetString(),
                     op->GetKind(), op->strategy, op->path ? op->path->GetCount() : 0);
        for (POSITION p = op->path ? op->path->GetHeadPosition() : nullptr; p;)
            Element(out, op->path->GetNext(p));
    }
    for (const CVector& h : Holes(d))
        std::fprintf(out, "hole %.17g %.17g %.17g\n", h.x, h.y, h.z);
    return std::fclose(out) == 0 && machinings == 3;
}

// Closed length of the order, each edge rounded to a whole millimetre as the ordering counts it.
double Closed(const std::vector<CVector>& v)
{
    double length = 0;
    for (size_t i = 0; i < v.size(); ++i)
        length += std::round(v[i].Dist(v[(i + 1) % v.size()]));
    return length;
}

// The greedy order from the first hole (the lower index on a tie).
std::vector<CVector> NearestNeighbour(const std::vector<CVector>& v)
{
    std::vector<CVector> out;
    std::vector<bool> used(v.size(), false);
    size_t at = 0;
    used[0] = true;
    out.push_back(v[0]);
    for (size_t k = 1; k < v.size(); ++k) {
        size_t best = v.size();
        double bestD = 0;
        for (size_t j = 0; j < v.size(); ++j)
            if (!used[j] && (best == v.size() || std::round(v[at].Dist(v[j])) < bestD)) {
                best = j;
                bestD = std::round(v[at].Dist(v[j]));
            }
        used[best] = true;
        out.push_back(v[best]);
        at = best;
    }
    return out;
}

int CheckHoles(const std::vector<CVector>& fixture, const std::vector<CVector>& sorted)
{
    std::map<std::pair<double, double>, int> count;
    for (const CVector& h : fixture)
        ++count[{h.x, h.y}];
    for (const CVector& h : sorted)
        --count[{h.x, h.y}];
    for (const auto& [where, n] : count)
        if (n != 0) {
            std::printf("hole %g %g: %d too many in the sorted order\n", where.first, where.second, -n);
            return 1;
        }
    if (sorted.size() != fixture.size()) {
        std::printf("%zu holes, the fixture has %zu\n", sorted.size(), fixture.size());
        return 1;
    }
    const double length = Closed(sorted), given = Closed(fixture), nearest = Closed(NearestNeighbour(fixture));
    std::printf("holes %zu: sorted %.0f mm, fixture's order %.0f mm, nearest neighbour %.0f mm\n", sorted.size(),
                length, given, nearest);
    if (length > nearest) {
        std::printf("the sorted order is longer than the nearest-neighbour order\n");
        return 1;
    }
    // On uniform random holes a greedy order runs about a quarter above the optimum: 10 % or
    // less below it means that no optimising sort ran.
    if (length > 0.9 * nearest) {
        std::printf("the sorted order is not 10 %% shorter than the nearest-neighbour order\n");
        return 1;
    }
    bool same = true;
    for (size_t i = 0; i < sorted.size() && same; ++i)
        same = sorted[i].x == fixture[i].x && sorted[i].y == fixture[i].y && sorted[i].z == fixture[i].z;
    if (same) {
        std::printf("the holes are in the fixture's order: no sort ran\n");
        return 1;
    }
    return 0;
}

std::unique_ptr<CUsinagesDoc> Open(const char* file)
{
    auto doc = std::make_unique<CUsinagesDoc>();
    if (!doc->OnNewDocument() || !doc->OnOpenDocument(file) || !doc->IsReadWhole())
        return nullptr;
    return doc;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    if (const char* m = std::getenv("MIVO_MACHINES"))
        MivoSettings().machineDatabase = m;
    AllocIntersections();
    LayerHost host;
    SetDocumentHost(&host);
    int status = 1;
    if (!std::strcmp(argv[1], "make")) {
        auto doc = std::make_unique<CUsinagesDoc>();
        if (doc->OnNewDocument()) {
            AddFacetModel(*doc);
            AddText(*doc);
            AddHoles(*doc);
            // No path is saved: the program computes them when it reads the document.
            for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;)
                if (COneUsinage* op = doc->m_Usinages.GetNext(pos); !op->IsGeometryItem())
                    op->ClearToolpath();
            doc->m_CopyBeingWritten = 1;
            status = doc->CDocument::OnSaveDocument(argv[2]) ? 0 : 1;
        }
    } else if (!std::strcmp(argv[1], "dump") && argc >= 4) {
        if (auto doc = Open(argv[2]))
            status = Dump(*doc, argv[3]) ? 0 : 1;
    } else if (!std::strcmp(argv[1], "holes") && argc >= 4) {
        auto fixture = Open(argv[2]);
        const std::vector<CVector> given = fixture ? Holes(*fixture) : std::vector<CVector>();
        fixture.reset();
        auto sorted = Open(argv[3]);
        if (!given.empty() && sorted)
            status = CheckHoles(given, Holes(*sorted));
    } else {
        status = 2;
    }
    SetDocumentHost(nullptr);
    FreeIntersections();
    return status;
}
