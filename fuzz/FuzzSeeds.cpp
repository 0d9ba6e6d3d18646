// Writes the seed corpus of the fuzz targets with the project's own writers:
// <folder>/<target>/<seed>. Run by scripts/fuzz --seeds; the seeds are kept in fuzz/corpus.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzCycles.h"
#include "FuzzTarget.h"
#include "base/CString.h"
#include "document/ConfigFile.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordText.h"
#include "fleetbank/Fleetbank.h"
#include "fleetbank/OneMachine.h"
#include "geometry/Arc_type.h"
#include "geometry/Dimension_type.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Text_type.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_percages.h"
#include "tools/Cycles_tournage.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/Gravure_dialog.h"
#include "tools/HoleMillPhase.h"
#include "tools/Materials.h"
#include "tools/Pocket_dialog.h"
#include "tools/ToolFile.h"
#include "geometry/GrElemTree.h"

namespace fs = std::filesystem;

// The database's own writer, as its tests reach it.
struct FleetbankTestPeer {
    static int Write(CFleetbank& f) { return f.WriteMachineDatabase(); }
    static COneMachine& Add(CFleetbank& f)
    {
        f.m_Machines.push_back(std::make_unique<COneMachine>());
        f.m_Machines.back()->m_nNumber = static_cast<int>(f.m_Machines.size());
        return *f.m_Machines.back();
    }
};

namespace {

fs::path g_root;

void Seed(const char* target, const char* name, const std::string& bytes)
{
    const fs::path dir = g_root / target;
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << bytes;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What follows the opening line that the caller of a block reader consumes.
std::string Body(const std::string& block)
{
    const size_t nl = block.find('\n');
    return nl == std::string::npos ? std::string() : block.substr(nl + 1);
}

std::string Store(const std::function<void(CArchive&)>& write)
{
    return mivofuzz::Stored(write);
}

std::string Elem(CGraphicElem& e)
{
    return Store([&](CArchive& ar) { e.Serialize(ar); });
}

void Texts()
{
    const char* expressions[] = {"a+b*x-2", "min(a,b)+max(1,2,3)", "f(a,(b))*-x", "sin(x)^2+cos(x)^2",
                                 "(a)*(b)", "a<b&b<=x|!(a==b)", "2^-2+.5", "sum(1,2,3)/avg(a,b)"};
    int i = 0;
    for (const char* e : expressions) {
        Seed("expression", ("e" + std::to_string(i++)).c_str(), std::string(1, '\0') + e);
    }
    Seed("expression", "comma", std::string(1, '\1') + "max(1,5;2)*a");
    Seed("expression", "auto", std::string(1, '\2') + "newname*2+a");

    const char* formulas[] = {"2*PI*X", "SQRT(16)+SIN(0)-3^2", "(1+2", "-X^2/4", "1.5E3*B", "ABS(-2)+LN(10)"};
    i = 0;
    for (const char* f : formulas)
        Seed("formula_calc", ("f" + std::to_string(i++)).c_str(), f);

    CString rgb;
    Color2RgbString(RGB(10, 200, 30), rgb);
    Seed("param_line", "lines",
         "! comment\nFORMULA = 2*3 # end\nSTRING = texte, avec virgule\nDOUBLE = 1.5\nINT = -7\nBYTE = 300\n"
         "COLOR = " + rgb.str() + "\n");

    const CString marked = Record_EncodeText(CString("dit \"bonjour\"\r\nC:\\chemin\\2"));
    Seed("record_values", "line",
         "*DEF?N*\n<DEFINITION A=\"1.5\" B=\"-2\" C=\"" + marked.str() + "\" D=\"texte\" E=\"1e300\"/>");
    Seed("record_values", "bare", "\nKEY=12 VALUE=3.25 OTHER=x");
}

void Elements()
{
    std::string list;
    CPoint_type point(1, 2, 3);
    point.SetId(1);
    list += Elem(point);
    CSegment_type segment(CVector(0, 0, 0), CVector(10, 0, 0));
    segment.SetId(2);
    list += Elem(segment);
    CArc_type arc(CVector(10, 0, 0), CVector(0, 10, 0), 1, CVector(0, 0, 0));
    list += Elem(arc);
    CArc_type circle(CVector(5, 0, 0), CVector(5, 0, 0), 1, CVector(0, 0, 0));
    circle.SetFullCircle();
    list += Elem(circle);
    Seed("elem_records", "primitives", list + "</END>\n");

    const CVector poles[4] = {CVector(0, 0, 0), CVector(1, 2, 0), CVector(3, 2, 0), CVector(4, 0, 0)};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    CSpline_type cubic(poles, 4, knots, 3, 0.0, 1.0);
    Seed("elem_records", "spline", Elem(cubic) + "</END>\n");
    CSpline_type arcSpline(CVector(10, 0, 0), CVector(-10, 0, 0), 1, CVector(0, 0, 0));
    Seed("elem_records", "arc_spline", Elem(arcSpline) + "</END>\n");
    const CVector through[5] = {CVector(0, 0, 0), CVector(1, 1, 0), CVector(2, 0, 0), CVector(3, 1, 0),
                                CVector(4, 0, 1)};
    CSpline_type interpolated(through, 5);
    Seed("elem_records", "interpolated", Elem(interpolated) + "</END>\n");

    CText_type text;
    text.SetText("Repere A");
    text.SetPosition(CVector(1, 1, 0));
    text.SetHeight(2.5);
    CDimension_type dimension(&segment, CVector(5, 0, 0), CVector(5, 3, 0));
    Seed("elem_records", "annotations", Elem(text) + Elem(dimension) + "</END>\n");
}

void Tools()
{
    CTool tool;
    tool.Family = 1;
    tool.diameter.SetValue(6);
    tool.description = "fraise \"6\" 2 dents";
    tool.cut_conditions.feeds[1] = "900";
    Seed("tool_record", "mill", Body(Store([&](CArchive& ar) { Tool_Serialize(tool, ar); })));
    CTool drill;
    drill.Family = 0;
    drill.diameter.SetValue(8.5);
    Seed("tool_record", "drill", Body(Store([&](CArchive& ar) { Tool_Serialize(drill, ar); })));

    const std::string path = (fs::path(mivofuzz::ScratchDir()) / "seed.tls").string();
    CToolListPage::SetToolFilePath(path.c_str());
    {
        CToolListPage page(CToolListPage::IDD_DATABASE);
        page.DeleteAll();
        page.Add(&tool);
        page.Add(&drill);
        page.GetList()->modified = 1;
        page.Save();
        page.DeleteAll();
    }
    CToolListPage::SetToolFilePath("");
    Seed("tool_database", "two_tools", FileBytes(path));

    CMaterialDatabase materials;
    CMaterialRec steel;
    steel.designation = "Acier";
    steel.mode = 1;
    steel.coefficient = 80;
    materials.Add(steel);
    CMaterialRec alu;
    alu.designation = "Alu";
    materials.Add(alu);
    materials.Select(1);
    const std::string mpath = (fs::path(mivofuzz::ScratchDir()) / "materials.txt").string();
    materials.Save(mpath.c_str());
    Seed("materials", "two", FileBytes(mpath));
}

void Cycles()
{
    mivofuzz::QuietMachiningDocument doc;
    for (int strategy : {0, 3, 6, 15, 16}) {
        CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
        page.strategy = strategy;
        page.levels = {-1, -2.5};
        page.island_groups = {1, 2};
        Seed("milling_cycle", ("strategy" + std::to_string(strategy)).c_str(),
             Body(Store([&](CArchive& ar) { page.Serialize(ar); })));
    }
    for (int type : {0, 5, 8, 9, 10}) {
        CCycles_percages page;
        page.cycle_type = type;
        page.AddPhase();
        page.AddPhase();
        Seed("drilling_cycle", ("type" + std::to_string(type)).c_str(),
             Store([&](CArchive& ar) { page.Serialize(ar); }));
    }
    for (int kind : {0, 4}) {
        CCycles_tournage page(nullptr, static_cast<BYTE>(kind), nullptr);
        Seed("turning_cycle", ("kind" + std::to_string(kind)).c_str(),
             std::string(1, kind == 4 ? '\1' : '\0') + Store([&](CArchive& ar) { page.Serialize(ar); }));
    }

    CCycles_percage_phases_drill drill;
    drill.SetNewPhaseDefaults();
    Seed("drill_phase", "drill", std::string(1, '\0') + Body(Store([&](CArchive& ar) { drill.Serialize(ar); })));
    drill.cycle_type = 8;
    drill.user_cycle = "G81 X0\r\nG80";
    Seed("drill_phase", "user", std::string(1, '\10') + Body(Store([&](CArchive& ar) { drill.Serialize(ar); })));

    CCycles_percage_phases_mill mill;
    mill.cycle_type = 9;
    Seed("holemill_phase", "plain", std::string(1, '\0') + Body(Store([&](CArchive& ar) { mill.Serialize(ar); })));
    CGrElemTree* wall = new CGrElemTree;
    wall->AddTail(new CSegment_type(CVector(20, -10, 0), CVector(20, 0, 0)));
    mill.SetSweptProfile(wall);
    mill.cycle_type = 10;
    Seed("holemill_phase", "swept", std::string(1, '\1') + Body(Store([&](CArchive& ar) { mill.Serialize(ar); })));

    CGravure_dialog engraving(nullptr, nullptr);
    Seed("engraving", "default", Body(Store([&](CArchive& ar) { engraving.Serialize(ar); })));

    CPercage_dialog holes;
    for (int i = 0; i < 3; ++i) {
        auto* p = new CPosition;
        p->point = CVector(10.0 * i, 5, 0);
        p->diameter = 6;
        p->depth = 12;
        holes.Positions.AddTail(p);
    }
    holes.Comment = "trous \"M6\"";
    Seed("hole_record", "three", Body(Store([&](CArchive& ar) { holes.Serialize(ar); })));

    struct Library : CPocket_dialog {
        Library() : CPocket_dialog(134, nullptr, nullptr) {}
        ~Library() override
        {
            for (POSITION p = m_DefUsiList.GetHeadPosition(); p;)
                delete m_DefUsiList.GetNext(p);
        }
    } library;
    for (int strategy : {0, 6}) {
        CDefUsi* def = new CDefUsi;
        def->CreateStrategies(0);
        def->tool->Family = 1;
        def->tool->diameter.SetValue(6 + strategy);
        auto* page = new CCycles_fraisage(nullptr, 0, nullptr, 0.0, 0.0);
        page->strategy = strategy;
        def->SetCycle(page);
        def->tool_index = Tool_DocumentList().GetCount();
        Tool_DocumentList().AddTail(new CTool);
        Tool_Copy(*def->tool, *Tool_DocumentList().GetTail());
        library.m_DefUsiList.AddTail(def);
    }
    const std::string lpath = (fs::path(mivofuzz::ScratchDir()) / "poches.cyc").string();
    library.WriteCycleLibrary(lpath.c_str());
    Seed("pocket_library", "two", FileBytes(lpath));
}

void Machines()
{
    const std::string path = (fs::path(mivofuzz::ScratchDir()) / "machines.mch").string();
    CFleetbank db;
    db.SetDataBaseName(path.c_str());
    COneMachine& a = FleetbankTestPeer::Add(db);
    a.m_strName = "Fraiseuse 3 axes";
    a.m_strDescription = "atelier \"B\"";
    FleetbankTestPeer::Add(db).m_strName = "Tour";
    FleetbankTestPeer::Write(db);
    Seed("machine_database", "two", FileBytes(path));

    const std::string dir = mivofuzz::ScratchDir() + "/FuzzCfg_DATAS";
    fs::create_directories(dir + "/conf");
    CConfig config;
    config.m_strAppName = "FuzzCfg";
    config.ReadConfigFile();
    config.FillRows();
    config.m_strRowValue[CConfig::CFGKEY_ACTIVE_MACHINE_NUMBER] = "2";
    config.m_strRowValue[CConfig::CFGKEY_GRAPHIC_LIBRARY] = "OPENGL";
    config.m_strRowValue[CConfig::CFGKEY_USI_FOLDER] = "./docs";
    config.WriteConfigFile();
    Seed("startup_config", "written", FileBytes(dir + "/conf/FuzzCfg.cfg"));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    mivofuzz::SetUp();
    g_root = argv[1];
    Texts();
    Elements();
    Tools();
    Cycles();
    Machines();
    return 0;
}
