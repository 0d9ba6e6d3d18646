// The shop document of the plug-ins' end-to-end tests from a document file: real operations
// whose paths the real strategies compute. A flat end mill D6 in pocket 1 and a drill D5 in
// pocket 2; the contour of a 40 x 30 rectangle with corner arcs of radius 3 (outside, a lead-in
// and a lead-out arc, cutter compensation on the tool centre path); a pocket of 24 x 16 in two
// Z levels with a helical entry; four holes, three at Z 0 and one at Z -2, drilled in one phase;
// three holes drilled deep in passes of 3. BuildShopDocument makes it through the document's
// and the operations' own interfaces; testdata/documents/pp_shop.usi is the file the document
// saves (PPS_WRITE_SHOP_DOCUMENT names a file the tests write it into again).
#pragma once

#include "PpsProgram.h"

#include "document/UsinagesDoc.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "drilling_turning/holes/Percages.h"
#include "geometry/IntersectArray.h"
#include "operations/Poches.h"
#include "operations/Strategies.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace shopdoc {

struct IntersectionsScope {
    IntersectionsScope() { AllocIntersections(); }
    ~IntersectionsScope() { FreeIntersections(); }
};

// The feeds of a tool as the tool file keeps them: texts and their values; the work,
// approach and retract feeds given, plunges and rises at the approach feed, every other
// feed the work feed.
inline void SetFeeds(CTool& t, const char* work, const char* approach, const char* retract)
{
    for (int k = 1; k < TOOL_FEED_COUNT; ++k) {
        const char* text = k == FEED_APPROACH || k == FEED_PLUNGE || k == FEED_RISE ? approach
                           : k == FEED_RETRACT                                      ? retract
                                                                                    : work;
        t.cut_conditions.feeds[k] = text;
        t.cut_conditions.feed_values[k] = std::atof(text);
    }
}

// A milling definition of the mill.
inline CDefUsi* MillDefinition(int strategy)
{
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, nullptr, 0, 0);
    cycle->strategy = strategy;
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    CTool* t = def->tool;
    t->Family = TOOL_FAMILY_MILL;
    t->type = 0;
    t->description = "fraise D6";
    t->diameter.SetValue(6.0);
    t->poc_num.SetValue(1);
    t->cor_radius.SetValue(1);
    t->cut_conditions.DLD = "50%";
    t->cut_conditions.DSD.SetValue(2);
    t->cut_conditions.spindle.SetValue(3000);
    t->cut_conditions.sens = 1;
    SetFeeds(*t, "500", "300", "1000");
    return def;
}

// A rectangle of the sizes at (x, y) with its corner radius and depth, and its machining by
// the definition; the machining.
inline COneUsinage* AddRectangle(CUsinagesDoc& d, double sx, double sy, double x, double y, double radius,
                                 double depth, CDefUsi* def)
{
    auto* rec = new CPoches_dialog(nullptr, nullptr);
    auto* item = new CPoches(rec, d.GetNewGroupNumber());
    d.AppendUsinage(item);
    rec->SetOwner(item);
    rec->m_SizeX.SetValue(sx);
    rec->m_SizeY.SetValue(sy);
    rec->m_Radius.SetValue(radius);
    rec->SetReferences(0, x, y, 0, depth);
    rec->SetOriginName("DEFAULT");
    rec->m_DefUsiList.AddTail(def);
    item->Rebuild(0, 0, 0, 0, 0);
    def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
    COneUsinage* machining = item->NewMachining(def, rec->m_DefUsiList.GetCount());
    d.AddUsinage(machining);
    return machining;
}

// A hole set and its drilling by the drill: one phase of the description's depth, passes and
// feed, its approach distance and rapid approach.
inline COneUsinage* AddHoles(CUsinagesDoc& d, int drill, const HoleCycleSpec& spec)
{
    auto* record = new CPercage_dialog;
    record->SetReferences(0, 0, 0, 0, 0);
    for (const HolePoint& h : spec.holes) {
        auto* p = new CPosition;
        p->point = CVector(h.x, h.y, h.z);
        record->Positions.AddTail(p);
    }
    auto* set = new CPercages(d.GetNewGroupNumber(), record);
    set->SetOriginName("DEFAULT");
    d.AppendUsinage(set);
    set->BuildGeometry();
    auto* definition = new CDefUsi;
    auto* cycle = new CCycles_percages;
    definition->SetCycle(cycle);
    definition->tool_index = drill;
    cycle->cycle_type = spec.cycleType;
    cycle->approach_distance.SetValue(spec.safety);
    auto* phase = static_cast<CCycles_percage_phases_drill*>(cycle->AddPhase());
    phase->SetNewPhaseDefaults();
    CString text;
    text.Format("%g", spec.depth);
    phase->depth = text;
    phase->passes = spec.passes.c_str();
    phase->phase_type = spec.phaseType;
    text.Format("%g", spec.rapidApproach);
    phase->rapid_approach = text;
    text.Format("%g", spec.feed);
    phase->work_feed = text;
    record->m_DefUsiList.AddTail(definition);
    COneUsinage* m = set->NewMachining(definition, record->m_DefUsiList.GetCount());
    d.AddUsinage(m);
    return m;
}

// The hole operations of the document, in machining order after the two milling operations:
// four holes, three at Z 0 and one at Z -2, drilled 8 deep; three holes drilled 12 deep in
// four passes.
inline std::vector<HoleCycleSpec> ShopHoleSpecs()
{
    HoleCycleSpec simple;
    simple.text = "Percage simple";
    simple.cycleType = 1;
    simple.holes = {{5, 5, 0}, {35, 5, 0}, {35, 25, 0}, {5, 25, -2}};
    HoleCycleSpec deep;
    deep.text = "Percage profond";
    deep.cycleType = 1;
    deep.holes = {{10, 40, 0}, {20, 40, 0}, {30, 40, 0}};
    deep.depth = 12;
    deep.passes = "4";
    return {simple, deep};
}
constexpr int SHOP_FIRST_HOLE_OP = 2;

// The drill of the document's tool list; its index.
inline int AddDrill(CUsinagesDoc& d)
{
    CTool t;
    t.Family = TOOL_FAMILY_DRILL;
    t.type = 1;
    t.description = "foret D5";
    t.diameter.SetValue(5);
    t.poc_num.SetValue(2);
    t.end_angle.SetValue(118);
    t.cut_conditions.spindle.SetValue(2000);
    t.cut_conditions.sens = 1;
    t.cut_conditions.coolant = 1;
    SetFeeds(t, "100", "100", "300");
    return d.m_DocTools->Add(&t);
}

// A new document (the geometry pool heads it) keeping the name and machine settings it had.
inline void NewShopDocument(CUsinagesDoc& d)
{
    const CString path = d.GetPathName();
    const MachMecaProperties meca = d.m_Meca;
    d.OnNewDocument();
    d.m_Meca = meca;
    d.SetPathName(path, FALSE);
}

inline void BuildShopDocument(CUsinagesDoc& d)
{
    NewShopDocument(d);
    IntersectionsScope intersections;
    // The contour: outside the rectangle, the tool centre path with compensation, arcs in and out.
    CDefUsi* contour = MillDefinition(6);
    {
        auto* c = static_cast<CCycles_fraisage*>(contour->cycle);
        c->island_geometry = 1;
        c->corrector = 1;
        c->entry_radius = 4;
        c->exit_radius = 4;
        c->z_pass_number = 1;
        c->prof_pass_type = 2;
        c->plunge_position = 0;
        c->plunge_x = 0;  // above the top side, outside (from the rectangle's centre)
        c->plunge_y = 22;
    }
    AddRectangle(d, 40, 30, 20, 15, 3, 2, contour);
    // The pocket: two levels, a helical entry.
    CDefUsi* pocket = MillDefinition(0);
    {
        auto* c = static_cast<CCycles_fraisage*>(pocket->cycle);
        c->z_pass_number = 2;
        c->prof_pass_type = 2;
        c->plunge_type = 4;
        c->plunge_value = "4";  // the helix diameter
        c->ramp_angle = "1";    // its descent per turn
    }
    AddRectangle(d, 24, 16, 20, 15, 2, 4, pocket);
    const int drill = AddDrill(d);
    for (const HoleCycleSpec& spec : ShopHoleSpecs())
        AddHoles(d, drill, spec);
    d.RecomputeToolpaths();
}

// The document file of the shop document kept in the tests.
inline std::string ShopDocumentFile()
{
    return MIVO_TESTDATA_DIR "/documents/pp_shop.usi";
}

// Every operation of the document gone, then the file opened into it (copied first to 'path',
// the name the document then has), the machine settings kept; whether it was read whole.
// A document of testdata/documents (its file name), copied to 'path' and opened as the
// program opens it, the paths computed by the strategies; the machine stays the test's.
inline bool OpenTestDocument(CUsinagesDoc& d, const std::string& source, const std::string& path)
{
    while (!d.m_Usinages.IsEmpty())
        delete d.m_Usinages.RemoveHead();
    d.m_SortedUsinages.RemoveAll();
    std::error_code ec;
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        return false;
    IntersectionsScope intersections;
    const MachMecaProperties meca = d.m_Meca;
    const bool whole = d.OnOpenDocument(path.c_str()) && d.IsReadWhole();
    // As the framework names a document it opened.
    d.SetPathName(path.c_str(), FALSE);
    d.m_Meca = meca;
    return whole;
}

#ifdef MIVO_PP_CONFIG_DIR
// The example plate the installation's data folder ships (the shop document's file).
inline std::string ExamplePlateFile()
{
    return MIVO_PP_CONFIG_DIR "/../data/plaque_contour_poche_percages.usi";
}
#endif

inline bool OpenShopDocument(CUsinagesDoc& d, const std::string& path)
{
    return OpenTestDocument(d, ShopDocumentFile(), path);
}

}  // namespace shopdoc
