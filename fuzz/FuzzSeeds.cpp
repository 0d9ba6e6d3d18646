// Writes the seed corpus of the fuzz targets with the project's own writers:
// <folder>/<target>/<seed>. Run by scripts/fuzz --seeds; the seeds are kept in fuzz/corpus.
#include <algorithm>
#include <cstdio>
#include <cstring>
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
#include "FuzzDocument.h"
#include "GrisoldeConfig.h"
#include "NexolinConfig.h"
#include "PpConfigDlg.h"
#include "cad_io/StepData.h"
#include "FuzzSketch.h"
#include "Quillo/QuilloDoc_Serial.h"
#include "Quillo/cipher.h"
#include "Quillo/constraint.h"
#include "TaumbrelConfig.h"
#include "Telvo/Renumber.h"
#include "Telvo/TelvoConfig.h"
#include "Telvo/TelvoStrings.h"

namespace fs = std::filesystem;

// The database's own writer, as its tests reach it.
struct FleetbankTestPeer {
    static int Write(CFleetbank& f) { return f.WriteMachineDatabase(); }
    // Numbers the new machine by its place in the list: the size is read after the push, so the
    // first gets 1 and the second 2. The returned reference stays good when more machines are
    // added, because the list holds pointers and the machine itself does not move.
    static COneMachine& Add(CFleetbank& f)
    {
        f.m_Machines.push_back(std::make_unique<COneMachine>());
        f.m_Machines.back()->m_nNumber = static_cast<int>(f.m_Machines.size());
        return *f.m_Machines.back();
    }
};

namespace {

// Set once by main before the first writer runs; Seed reads it for each file, so no seed may be
// written earlier.
fs::path g_root;

// The target must be the exact name of a fuzz target: FuzzReplay counts a folder that matches none
// as a failure, and a target without a seed as another. Writing the same target and name twice
// keeps only the last bytes.
void Seed(const char* target, const char* name, const std::string& bytes)
{
    const fs::path dir = g_root / target;
    fs::create_directories(dir);
    // Binary mode keeps "\r\n" and zero bytes as they are in the string, and the truncation drops
    // the old content when a seed is written again over a longer one.
    std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads the whole file unchanged. One that is empty or cannot be opened gives an empty string,
// with no error, so callers that depend on a writer test that writer's result first.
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
    // Cuts up to and including the first newline: "<A>\nx\n" becomes "x\n". A block with no
    // newline gives an empty string, as does one whose only newline is its last character.
    const size_t nl = block.find('\n');
    return nl == std::string::npos ? std::string() : block.substr(nl + 1);
}

std::string Store(const std::function<void(CArchive&)>& write)
{
    return mivofuzz::Stored(write);
}

// Keeps the record whole, opening line included, unlike the seeds passed through Body. Element
// records can therefore be joined one after another, with the end marker added by the caller.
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
        // Each seed of this target has one byte before the text: 0 here, 1 for "comma" and 2 for
        // "auto" below. The zero is built with std::string(1, '\0') because a literal starting
        // with a zero byte would be taken as an empty C string.
        Seed("expression", ("e" + std::to_string(i++)).c_str(), std::string(1, '\0') + e);
    }
    Seed("expression", "comma", std::string(1, '\1') + "max(1,5;2)*a");
    Seed("expression", "auto", std::string(1, '\2') + "newname*2+a");

    // These go in without a leading byte. The third, "(1+2", leaves its parenthesis open, so the
    // corpus holds an incomplete formula beside the complete ones.
    const char* formulas[] = {"2*PI*X", "SQRT(16)+SIN(0)-3^2", "(1+2", "-X^2/4", "1.5E3*B", "ABS(-2)+LN(10)"};
    i = 0;
    for (const char* f : formulas)
        Seed("formula_calc", ("f" + std::to_string(i++)).c_str(), f);

    // The colour text comes from the project's own converter, so the COLOR line has the form the
    // program writes. Of the other lines, STRING holds a comma inside its value and BYTE holds
    // 300, above the 255 that fits in a byte.
    CString rgb;
    Color2RgbString(RGB(10, 200, 30), rgb);
    Seed("param_line", "lines",
         "! comment\nFORMULA = 2*3 # end\nSTRING = texte, avec virgule\nDOUBLE = 1.5\nINT = -7\nBYTE = 300\n"
         "COLOR = " + rgb.str() + "\n");

    // The text has quotes, a line break and backslashes, one of them just before a digit. It is
    // put between double quotes in the record below, so it goes through the project's encoder
    // first.
    const CString marked = Record_EncodeText(CString("dit \"bonjour\"\r\nC:\\chemin\\2"));
    // Both seeds of this target have a first line set apart from the record text by a newline; in
    // "bare" that first line is empty. The value 1e300 fits in a double but is far outside the
    // range of a float or an int.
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
    // A quarter circle of radius 10 about the origin, from (10,0,0) to (0,10,0).
    CArc_type arc(CVector(10, 0, 0), CVector(0, 10, 0), 1, CVector(0, 0, 0));
    list += Elem(arc);
    CArc_type circle(CVector(5, 0, 0), CVector(5, 0, 0), 1, CVector(0, 0, 0));
    // The start and end points are the same, so they alone cannot tell a full turn from an arc of
    // no length; this call settles it.
    circle.SetFullCircle();
    list += Elem(circle);
    Seed("elem_records", "primitives", list + "</END>\n");

    const CVector poles[4] = {CVector(0, 0, 0), CVector(1, 2, 0), CVector(3, 2, 0), CVector(4, 0, 0)};
    // Four poles at degree 3 need 4 + 3 + 1 = 8 knots. Four equal knots at each end make the curve
    // start on the first pole and end on the last. Changing the number of poles or the degree
    // means changing this table and its size too.
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    CSpline_type cubic(poles, 4, knots, 3, 0.0, 1.0);
    Seed("elem_records", "spline", Elem(cubic) + "</END>\n");
    // A spline built from an arc: the half circle of radius 10 from (10,0,0) to (-10,0,0) about
    // the origin.
    CSpline_type arcSpline(CVector(10, 0, 0), CVector(-10, 0, 0), 1, CVector(0, 0, 0));
    Seed("elem_records", "arc_spline", Elem(arcSpline) + "</END>\n");
    // Points given without knots or degree, for the constructor that takes only points. The last
    // one has z = 1, so the curve is not flat.
    const CVector through[5] = {CVector(0, 0, 0), CVector(1, 1, 0), CVector(2, 0, 0), CVector(3, 1, 0),
                                CVector(4, 0, 1)};
    CSpline_type interpolated(through, 5);
    Seed("elem_records", "interpolated", Elem(interpolated) + "</END>\n");

    CText_type text;
    text.SetText("Repere A");
    text.SetPosition(CVector(1, 1, 0));
    text.SetHeight(2.5);
    // Built on the address of the segment above, which is declared earlier and so is destroyed
    // later than the dimension. The first point, (5,0,0), is the middle of that 10-long segment;
    // the second lies 3 away from it.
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
    // Body drops the record's opening line, since the reader under test starts after it. The
    // description holds quotes, so the writer has to deal with them inside a record.
    Seed("tool_record", "mill", Body(Store([&](CArchive& ar) { Tool_Serialize(tool, ar); })));
    CTool drill;
    drill.Family = 0;
    drill.diameter.SetValue(8.5);
    Seed("tool_record", "drill", Body(Store([&](CArchive& ar) { Tool_Serialize(drill, ar); })));

    const std::string path = (fs::path(mivofuzz::ScratchDir()) / "seed.tls").string();
    // The path is set by a static call, so it is in place before the page is created and applies
    // to more than this page.
    CToolListPage::SetToolFilePath(path.c_str());
    {
        CToolListPage page(CToolListPage::IDD_DATABASE);
        page.DeleteAll();
        page.Add(&tool);
        page.Add(&drill);
        // Set by hand after the two tools are added and before Save, so that the list counts as
        // changed when the file is written.
        page.GetList()->modified = 1;
        page.Save();
        page.DeleteAll();
    }
    // The path outlives the page, so it is cleared once the page's scope has ended; otherwise
    // seed.tls would stay the tool file for the functions that run next.
    CToolListPage::SetToolFilePath("");
    Seed("tool_database", "two_tools", FileBytes(path));

    CMaterialDatabase materials;
    CMaterialRec steel;
    steel.designation = "Acier";
    steel.mode = 1;
    steel.coefficient = 80;
    materials.Add(steel);
    // Only the designation is set here, so the second record shows the values a new material
    // starts with, beside the first one with its mode and coefficient filled in.
    CMaterialRec alu;
    alu.designation = "Alu";
    materials.Add(alu);
    materials.Select(1);
    // Save writes to a path, so the list goes through a scratch file that is read back for the
    // seed.
    const std::string mpath = (fs::path(mivofuzz::ScratchDir()) / "materials.txt").string();
    materials.Save(mpath.c_str());
    Seed("materials", "two", FileBytes(mpath));
}

void Cycles()
{
    // Declared first, so it is destroyed last: the pages, phases and library below are made and
    // destroyed while it exists.
    mivofuzz::QuietMachiningDocument doc;
    // A new page for each strategy, so nothing set for one carries over to the next. The two
    // levels and two island groups give each record lists that are not empty.
    for (int strategy : {0, 3, 6, 15, 16}) {
        CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
        page.strategy = strategy;
        page.levels = {-1, -2.5};
        page.island_groups = {1, 2};
        Seed("milling_cycle", ("strategy" + std::to_string(strategy)).c_str(),
             Body(Store([&](CArchive& ar) { page.Serialize(ar); })));
    }
    // Each page gets two phases before it is stored. The record is kept whole here, without Body,
    // so its opening line is part of the seed.
    for (int type : {0, 5, 8, 9, 10}) {
        CCycles_percages page;
        page.cycle_type = type;
        page.AddPhase();
        page.AddPhase();
        Seed("drilling_cycle", ("type" + std::to_string(type)).c_str(),
             Store([&](CArchive& ar) { page.Serialize(ar); }));
    }
    // The seed is one byte, 1 for kind 4 and 0 for kind 0, followed by the whole record. The page
    // gets the same kind through its constructor, so byte and record agree.
    for (int kind : {0, 4}) {
        CCycles_tournage page(nullptr, static_cast<BYTE>(kind), nullptr);
        Seed("turning_cycle", ("kind" + std::to_string(kind)).c_str(),
             std::string(1, kind == 4 ? '\1' : '\0') + Store([&](CArchive& ar) { page.Serialize(ar); }));
    }

    CCycles_percage_phases_drill drill;
    drill.SetNewPhaseDefaults();
    Seed("drill_phase", "drill", std::string(1, '\0') + Body(Store([&](CArchive& ar) { drill.Serialize(ar); })));
    // The same phase is used again: the "user" seed keeps the defaults set above and differs only
    // in its cycle type and its command text, which spans two lines.
    drill.cycle_type = 8;
    drill.user_cycle = "G81 X0\r\nG80";
    // '\10' is an octal escape, so the leading byte is 8, the same as the cycle type set above,
    // not 10.
    Seed("drill_phase", "user", std::string(1, '\10') + Body(Store([&](CArchive& ar) { drill.Serialize(ar); })));

    CCycles_percage_phases_mill mill;
    mill.cycle_type = 9;
    Seed("holemill_phase", "plain", std::string(1, '\0') + Body(Store([&](CArchive& ar) { mill.Serialize(ar); })));
    // The tree and its segment are made with new and handed on, the segment to the tree and the
    // tree to the phase; nothing here deletes them. The profile is one straight line at x = 20,
    // from y = -10 to y = 0.
    CGrElemTree* wall = new CGrElemTree;
    wall->AddTail(new CSegment_type(CVector(20, -10, 0), CVector(20, 0, 0)));
    mill.SetSweptProfile(wall);
    // The type changes together with the profile, and the leading byte goes from 0 for the plain
    // seed to 1 for this one.
    mill.cycle_type = 10;
    Seed("holemill_phase", "swept", std::string(1, '\1') + Body(Store([&](CArchive& ar) { mill.Serialize(ar); })));

    CGravure_dialog engraving(nullptr, nullptr);
    Seed("engraving", "default", Body(Store([&](CArchive& ar) { engraving.Serialize(ar); })));

    CPercage_dialog holes;
    // Three holes 10 apart on one line, at (0,5,0), (10,5,0) and (20,5,0), each of diameter 6 and
    // depth 12.
    for (int i = 0; i < 3; ++i) {
        auto* p = new CPosition;
        p->point = CVector(10.0 * i, 5, 0);
        p->diameter = 6;
        p->depth = 12;
        holes.Positions.AddTail(p);
    }
    holes.Comment = "trous \"M6\"";
    Seed("hole_record", "three", Body(Store([&](CArchive& ar) { holes.Serialize(ar); })));

    // Adds only a constructor with fixed arguments and a destructor that frees the definitions
    // added below, which are made with new and put in the list as bare pointers.
    struct Library : CPocket_dialog {
        Library() : CPocket_dialog(134, nullptr, nullptr) {}
        ~Library() override
        {
            // GetNext moves p to the next entry before the definition is deleted, so the walk
            // never goes through a freed object. This runs before the base destructor, while the
            // list still exists.
            for (POSITION p = m_DefUsiList.GetHeadPosition(); p;)
                delete m_DefUsiList.GetNext(p);
        }
    } library;
    for (int strategy : {0, 6}) {
        CDefUsi* def = new CDefUsi;
        def->CreateStrategies(0);
        def->tool->Family = 1;
        // Gives the two definitions different tools: diameter 6 for strategy 0 and 12 for strategy
        // 6.
        def->tool->diameter.SetValue(6 + strategy);
        auto* page = new CCycles_fraisage(nullptr, 0, nullptr, 0.0, 0.0);
        page->strategy = strategy;
        def->SetCycle(page);
        // Taken before the tool is added, so it is the zero-based place the new tool will have:
        // with 4 tools in the list it is 4, and the AddTail below fills that place. The list is
        // shared and may already hold tools, so the index cannot be taken from the loop.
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
    // The name is also where the file goes: Write takes no path, so this must come before it, and
    // the same path is read back afterwards.
    db.SetDataBaseName(path.c_str());
    COneMachine& a = FleetbankTestPeer::Add(db);
    a.m_strName = "Fraiseuse 3 axes";
    a.m_strDescription = "atelier \"B\"";
    FleetbankTestPeer::Add(db).m_strName = "Tour";
    FleetbankTestPeer::Write(db);
    Seed("machine_database", "two", FileBytes(path));

    const std::string dir = mivofuzz::ScratchDir() + "/FuzzCfg_DATAS";
    // The writer is given no path. It works from the application name, so the folder and the file
    // read back below must both carry "FuzzCfg", and the folder has to be there before the
    // configuration is written.
    fs::create_directories(dir + "/conf");
    CConfig config;
    config.m_strAppName = "FuzzCfg";
    config.ReadConfigFile();
    config.FillRows();
    // The three rows are set after FillRows, so that filling does not replace them, and before
    // WriteConfigFile, which writes them out.
    config.m_strRowValue[CConfig::CFGKEY_ACTIVE_MACHINE_NUMBER] = "2";
    config.m_strRowValue[CConfig::CFGKEY_GRAPHIC_LIBRARY] = "OPENGL";
    config.m_strRowValue[CConfig::CFGKEY_USI_FOLDER] = "./docs";
    config.WriteConfigFile();
    Seed("startup_config", "written", FileBytes(dir + "/conf/FuzzCfg.cfg"));
}

// Appends the lowest byte first, whatever the byte order of the machine: 70 (0x46) becomes 46 00
// 00 00.
void Put32(std::string& s, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        s += static_cast<char>((v >> (8 * k)) & 0xFF);
}
void PutFloat(std::string& s, float f)
{
    std::uint32_t v;
    // Copies the bits of the float instead of converting its value: 1.0f is 0x3F800000 and is
    // written as 00 00 80 3F.
    std::memcpy(&v, &f, 4);
    Put32(s, v);
}

// A 2 x 2 picture of 24-bit pixels, bottom-up rows padded to 4 bytes.
std::string SmallBmp()
{
    std::string s = "BM";
    // The file size: a 14-byte file header and a 40-byte picture header make 54, then 16 bytes of
    // pixels. A row of two pixels takes 6 bytes, padded to 8, and there are two rows. The 54 below
    // is the offset of the pixels, and the later 16 is their size again.
    Put32(s, 54 + 16);
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, 2);
    Put32(s, 2);
    // Two 16-bit fields, one plane and 24 bits a pixel. The length is given because the text holds
    // zero bytes, which would otherwise end it after the first byte.
    s += std::string("\x01\x00\x18\x00", 4);
    Put32(s, 0);
    Put32(s, 16);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 0);
    Put32(s, 0);
    // Pixels are stored blue, green, red, so each row is one blue pixel, FF 00 00, one green
    // pixel, 00 FF 00, and two bytes of padding.
    for (int row = 0; row < 2; ++row)
        s += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8);
    return s;
}

// The documents of testdata as they are, and as Mivo writes them again; the DXF that the
// document's own export writes.
void Documents()
{
    mivofuzz::Installation();
    const fs::path docs = fs::path(MIVO_SOURCE_DIR) / "testdata" / "documents";
    for (const char* name : {"rectangle_40x30.usi", "mivo_sample.usi", "pp_shop.usi"}) {
        const std::string path = (docs / name).string();
        const std::string bytes = FileBytes(path);
        // The file as it is becomes a seed before the document is opened, so it is kept even when
        // opening fails; the seeds written again need an open document.
        Seed("document", name, bytes);
        CUsinagesDoc doc;
        if (!doc.OnOpenDocument(path.c_str()))
            continue;
        const std::string again = mivofuzz::ScratchDir() + "/again.usi";
        // The scratch name is the same for each document, so a failed save could leave the
        // previous one's file there. The test keeps that from being stored under the wrong name;
        // the DXF below follows the same rule.
        if (doc.OnSaveDocument(again.c_str())) {
            Seed("document", (std::string("written_") + name).c_str(), FileBytes(again));
            Seed("preview_block", name, FileBytes(again));
        }
        const std::string dxf = mivofuzz::ScratchDir() + "/again.dxf";
        if (doc.WriteDxfFile(dxf.c_str()))
            Seed("import_dxf", (std::string(name) + ".dxf").c_str(), FileBytes(dxf));
    }
    Seed("import_dxf", "road_part.dxf", FileBytes(MIVO_SOURCE_DIR "/usinages/app/tests/road/road_part.dxf"));
    const std::string bmp = SmallBmp();
    Seed("import_image", "small.bmp", bmp);
    std::string block = "<MIVO_DOCUMENT>\n<PREVIEW_DATA version=\"1.0\">\n";
    // Two 32-bit words stand between the opening tag and the picture: its length in bytes, 70 for
    // this one, then zero. The length comes from the string itself, so it follows any change to
    // SmallBmp.
    Put32(block, static_cast<std::uint32_t>(bmp.size()));
    Put32(block, 0);
    Seed("preview_block", "small", block + bmp + "\n</PREVIEW_DATA>\n");

    // The sketcher's exchange file: element records up to ENDOFFILE.
    CSegment_type segment(CVector(0, 0, 0), CVector(10, 0, 0));
    segment.SetId(1);
    CArc_type arc(CVector(10, 0, 0), CVector(0, 10, 0), 1, CVector(0, 0, 0));
    arc.SetId(2);
    // The same element records as in elem_records, but this list ends with ENDOFFILE instead of
    // the </END> tag.
    Seed("sketch_exchange", "two", Elem(segment) + Elem(arc) + "ENDOFFILE\n");

    // STEP as the wireframe export writes it.
    CGrElemTree list;
    list.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    list.AddTail(new CArc_type(CVector(10, 0, 0), CVector(0, 10, 0), 1, CVector(0, 0, 0)));
    const CVector poles[4] = {CVector(0, 0, 0), CVector(1, 2, 0), CVector(3, 2, 0), CVector(4, 0, 0)};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    list.AddTail(new CSpline_type(poles, 4, knots, 3, 0.0, 1.0));
    const std::string step = mivofuzz::ScratchDir() + "/wire.stp";
    if (WriteStepFile(step.c_str(), &list))
        Seed("import_step", "wire", FileBytes(step));
    // Frees the elements made with new above, after the STEP writer has finished with them.
    list.DeleteAll();

    // IGES: one line entity, column by column.
    auto col = [](std::string t, size_t w) { t.resize(w, ' '); return t; };
    // Right-aligns a number in a field: num(110) is five spaces and "110". The number must not be
    // longer than the field, or the unsigned subtraction wraps round to a huge count. The col
    // helper above pads on the right instead, and cuts what is too long.
    auto num = [](int v, size_t w = 8) { std::string t = std::to_string(v); return std::string(w - t.size(), ' ') + t; };
    // An IGES line has 80 columns: 72 of data, the section letter, and a sequence number 7 wide.
    // The padding has to be exact, since the fields are found by column.
    std::string iges = col("Mivo", 72) + "S      1\n";
    iges += col("1H,,1H;,,,,,32,38,6,308,15,,1.,2,2HMM,1,1.,,1.E-06,100.,,,11,0,;", 72) + "G      1\n";
    iges += num(110) + num(1) + num(0) + num(0) + num(0) + num(0) + num(0) + num(0) + col(" 0 0 0 0", 8) + "D      1\n";
    iges += num(110) + num(0) + num(0) + num(1) + num(0) + col("", 24) + num(0) + "D      2\n";
    iges += col("110,0.,0.,0.,10.,5.,0.;", 64) + num(1) + "P      1\n";
    // The closing line counts the lines of each section: one S, one G, two D and one P. Adding an
    // entity means changing these counts as well.
    iges += col("S      1G      1D      2P      1", 72) + "T      1\n";
    Seed("import_iges", "line", iges);

    // ISO programs: what the post-processors write, and the interpreter's own statements.
    Seed("import_iso", "ostravel_run", FileBytes(MIVO_SOURCE_DIR "/usinages/pps/Ostravel/plugin/tests/fixtures/expected_run.ISO"));
    Seed("import_iso", "nexolin_run", FileBytes(MIVO_SOURCE_DIR "/usinages/pps/Nexolin/tests/fixtures/expected_run.iso"));
    // As the text reads, the loop runs with #I = 1, 2, 3 and #A = 2, giving X2 Y-1, X4 Y-2 and X6
    // Y-3. The condition then holds, so the jump goes to N40 and passes over the arc at N30.
    Seed("import_iso", "statements",
         "%\nN10 G90 G17 G0 X0 Y0 Z5\n#A=2\nFOR(#I=1 TO 3 STEP 1\nG1 X#I*#A Y-#I F300\nNEXT #I\n"
         "IF #A>=2 THEN GOTO 40 ELSE X99\nN30 G2 X10 Y0 I5 J0\nN40 G3 X0 Y0 R5\nG92 X1 Y1\nG91 X1\nM30\n");

    // Meshes, one small file per format.
    const std::string stl = "solid a\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                            "   vertex 0 1 0\n  endloop\n endfacet\nendsolid a\n";
    // Binary STL: an 80-byte header, a 32-bit facet count, then for each facet 12 floats (the
    // normal and three corners) and 2 more bytes. One facet makes 80 + 4 + 48 + 2 = 134 bytes. The
    // blank header does not begin with "solid", the word that opens the text form.
    std::string stlb(80, ' ');
    Put32(stlb, 1);
    for (float f : {0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        PutFloat(stlb, f);
    stlb += std::string(2, '\0');
    // Only a count and nine floats, three corners with no normal: 4 + 36 = 40 bytes.
    std::string trib;
    Put32(trib, 1);
    for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        PutFloat(trib, f);
    // The first face names four corners and the second three, so both shapes are in the seed.
    // Their numbers start at 0 and stay below the vertex count of 4.
    const std::string ase = "*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT {\n *NODE_TM {\n  *TM_ROW3 1 2 3\n }\n *MESH {\n"
                            "  *MESH_NUMVERTEX 4\n  *MESH_VERTEX_LIST {\n   *MESH_VERTEX 0 0 0 0\n   *MESH_VERTEX 1 1 0 0\n"
                            "   *MESH_VERTEX 2 1 1 0\n   *MESH_VERTEX 3 0 1 0\n  }\n  *MESH_FACE_LIST {\n"
                            "   *MESH_FACE 0: A: 0 B: 1 C: 2 D: 3\n   *MESH_FACE 1: A: 0 B: 2 C: 3\n  }\n }\n}\n";
    // Pairs each target with the bytes of its file. They are held as std::string because the
    // binary formats contain zero bytes; those written as literals give their length for the same
    // reason. The first corner is numbered 1 in the OBJ, SMF and BYU texts but 0 in the OFF,
    // Inventor and VRML ones, so an index list cannot be copied between them as it stands.
    const struct {
        const char* target;
        std::string bytes;
    } meshes[] = {
        {"mesh_stl", stl},
        {"mesh_stla", stl},
        {"mesh_stlb", stlb},
        {"mesh_trib", trib},
        {"mesh_ase", ase},
        {"mesh_obj", "# box\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nvn 0 0 1\nf 1 2 3 4\nf 1/1/1 2/2/2 5/5/5\n"},
        {"mesh_off", "OFF\n5 3 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n4 0 1 2 3\n3 0 1 4\n3 1 2 4\n"},
        {"mesh_smf", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nbegin\nv 0 0 1\nv 1 0 1\nv 0 1 1\nt 1 2 3\nend\n"},
        {"mesh_tri", "TRIANGLE\nx\n0 0 0 1 1 1\n1 0 0 1 1 1\n0 1 0 1 1 1\n"},
        {"mesh_tria", "2\n0 0 0 1 1 1\n1 0 0 1 1 1\n0 1 0 1 1 1\n1 1 1 1 1 1\n2 1 1 1 1 1\n1 2 1 1 1 1\n"},
        {"mesh_vla", "set a\nP 0 0 0\nL 1 0 0\nL 1 1 0\nL 0 1 0\n"},
        {"mesh_byu", "1 4 2 0\n1 2\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n1 2 3 -4\n1 2 -3\n"},
        {"mesh_dxf", "0\nSECTION\n0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n13\n0\n23\n"
                     "1\n33\n0\n0\nEOF\n"},
        {"mesh_iv", "#Inventor V2.1 ascii\nSeparator {\n Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
                    " IndexedFaceSet { coordIndex [ 0, 1, 2, 3, -1 ] }\n}\n"},
        {"mesh_wrl", "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet {\n coord Coordinate { point [\n"
                     "  0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n coordIndex [ 0, 1, 2, -1,\n 0, 2, 3, -1 ] } }\n"},
        {"mesh_hrc", "HRCH: Softimage 4D Creative Environment v3.00\nmodel\n{\n  name \"c\"\n  mesh\n  {\n"
                     "    vertices 3\n    {\n      [0] position 0 0 0\n      [1] position 1 0 0\n"
                     "      [2] position 1 1 0\n    }\n    polygons 1\n    {\n"
                     "      [0] nodes 3\n      {\n        [0] vertex 0\n        [1] vertex 1\n"
                     "        [2] vertex 2\n      }\n    }\n  }\n}\n"},
        {"mesh_3ds", std::string("\x4D\x4D\x06\x00\x00\x00", 6)},
        {"mesh_gmod", std::string("\xF9\xFA\x63\x1E\x00\x00\x00\x00", 8)},
    };
    // One seed named "small" for each row, so a new mesh target needs a row in the table to have
    // the seed that FuzzReplay asks for.
    for (const auto& m : meshes)
        Seed(m.target, "small", m.bytes);

    // The post-processors' configurations: the shipped ones, the tests' fixtures, the defaults
    // as the plug-ins write them.
    const std::string pp = MIVO_SOURCE_DIR "/usinages/app/data/pp_config/";
    Seed("ostravel_config", "ISO_Fraisage.dpp", FileBytes(pp + "ISO_Fraisage.dpp"));
    Seed("ostravel_config", "ISO_Tour.dpp", FileBytes(pp + "ISO_Tour.dpp"));
    Seed("ostravel_config", "fixture.dpp", FileBytes(MIVO_SOURCE_DIR "/usinages/pps/Ostravel/plugin/tests/fixtures/ostravel.dpp"));
    {
        CPpConfigDlg defaults;
        // The configuration gives its text directly, with no scratch file. The object has not been
        // changed since it was made, so the seed holds the default settings.
        Seed("ostravel_config", "defaults.dpp", defaults.SaveToText());
    }
    Seed("nexolin_config", "Nexolin_Defonceuse.dpp", FileBytes(pp + "Nexolin_Defonceuse.dpp"));
    Seed("nexolin_config", "fixture.dpp", FileBytes(MIVO_SOURCE_DIR "/usinages/pps/Nexolin/tests/fixtures/nexolin.dpp"));
    {
        CNexolinConfig defaults;
        Seed("nexolin_config", "defaults.dpp", defaults.SaveText());
    }
    {
        // The same class as for the Ostravel seeds, made with another profile.
        CPpConfigDlg defaults(Grisolde_Profile());
        Seed("grisolde_config", "defaults.dpp", defaults.SaveToText());
        // A panel machine's options: numbering, feeds per minute, corner pauses, a tool list,
        // gear rows, origins on every face change, a long start text.
        CPpConfigDlg c(Grisolde_Profile());
        c.m_General.Numerotation = 1;
        c.m_General.first_num = 10;
        // The CString on the left is what makes the + signs join the texts; the default start
        // program follows the two added lines.
        c.m_General.Start_Prog = CString("#($filename)\r\n$tool_list\r\n") + kGrisoldeStartProg;
        c.m_Misc.Feed_Units = 1;
        c.m_Misc.ActivateInsertPause = 1;
        c.m_Misc.PauseCommand2Insert = "KM=\"pause\"";
        c.m_Sequence.ToolListFormat = "KM=\"['T'03$tool_num] ['D'4.3$tool_diam]\"";
        c.m_ToolChange.AUTOMATIC_GEAR_BOX = 0;
        // Two gear rows, 0 to 1000 and 800 to 3000, which overlap between 800 and 1000. They go
        // into grid rows 1 and 2; row 0 is left alone.
        const char* rows[][3] = {{"0", "1000", "M41"}, {"800", "3000", "M42"}};
        for (int i = 0; i < 2; ++i)
            for (int col = 0; col < 3; ++col)
                c.m_ToolChange.m_Grid.SetItemText(i + 1, col, rows[i][col]);
        c.m_Origins.Output_Face_Change = 2;
        Seed("grisolde_config", "options.dpp", c.SaveToText());
    }

    // A report template with every marker.
    Seed("bom_template", "every_marker",
         "<html><body>\n<h1><!--ADD_FILE_NAME all_path=\"0\"--></h1>\n<img src=\"logo.png\">\n"
         "<img src=\"<!--SCREEN_COPY width=\"120\", height=\"90\", background-color=\"white\"-->\">\n"
         "<p><!--TOTAL_MACHINING_TIME--></p>\n<table><tr>\n<!--ADD_DESCRIPTION name=\"Outil\", align=\"left\"-->\n"
         "<!--ADD_MACHINING_TIME-->\n<!--ADD_POCKET_NUMBER format=\"N+3.2\"-->\n</tr>\n<!--USED_TOOL_LIST-->\n</table>\n"
         "<table><tr>\n<!--ADD_ORDER_NUM-->\n<!--ADD_FORM-->\n</tr>\n<!--OPERATIONS_LIST-->\n</table>\n</body></html>\n");
}

// The sketcher's picture of a sketch as the preview block holds it: a 1 x 1 PNG.
struct SeedPicture : SketchPictureSource {
    std::string PreviewPng() override
    {
        // The length is given because the picture holds zero bytes: 8 for the signature, 25 for
        // IHDR, 25 for IDAT and 12 for IEND make 70. It must be changed together with the literal.
        return std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00"
                           "\x1f\x15\xc4\x89\x00\x00\x00\x0dIDAT\x78\xda\x63\x64\x60\xf8\x5f\x0f\x00\x02\x87\x01\x80"
                           "\xeb\x47\xba\x92\x00\x00\x00\x00IEND\xae\x42\x60\x82",
                           70);
    }
};

// A sketch of every common kind with two constraints, as the sketcher writes it.
std::string SketchBytes(bool preview)
{
    SeedPicture picture;
    // Registers the address of a local object, so it is taken back before the return; left in
    // place, it would point to a picture that no longer exists.
    SetSketchPictureSource(&picture);
    // Must come before the entities: the calls below name no sketch and work on the current one.
    mivofuzz::ScratchSketch sketch;
    const hEntity seg = SketchNewEntity(ENTITY_SEGMENT), seg2 = SketchNewEntity(ENTITY_SEGMENT);
    const hEntity circle = SketchNewEntity(ENTITY_CIRCLE), arc = SketchNewEntity(ENTITY_ARC);
    const hEntity text = SketchNewEntity(ENTITY_TEXT);
    // The first segment ends at (10,0), where the second starts before going up to (10,5), so the
    // coincidence constraint added later already holds. Points that are not set here keep the
    // place they got when created.
    SketchSetPoint(PointKey(seg, 1), 10, 0);
    SketchSetPoint(PointKey(seg2, 0), 10, 0);
    SketchSetPoint(PointKey(seg2, 1), 10, 5);
    SketchSetPoint(PointKey(arc, 1), 4, 0);
    SketchSetPoint(PointKey(arc, 2), 0, 4);
    if (SketchEntity* t = SketchEntityById(text))
        std::strcpy(t->text, "Deux\r\nlignes");
    SketchConstraint c;
    InitConstraint(&c);
    c.kind = CONSTRAINT_POINTS_COINCIDENT;
    c.pointA = PointKey(seg, 1);
    c.pointB = PointKey(seg2, 0);
    SketchAddConstraint(&c);
    // Clears the constraint before it is used again, so the radius constraint does not carry the
    // two points of the first one.
    InitConstraint(&c);
    c.kind = CONSTRAINT_RADIUS;
    c.entityA = circle;
    c.value = 20000;
    SketchAddConstraint(&c);
    std::string out;
    SketchWriteBytes(out, preview, kSketchPassPhrase);
    SetSketchPictureSource(nullptr);
    return out;
}

// The readers of the programs around Mivo: the sketcher's files and drawings, Telvo's
// settings, the conversational post-processor's configuration, the update description, the
// thumbnailer's documents and the help folder.
void Programs()
{
    // Kept in a variable because the thumbnail seed at the end uses the same bytes.
    const std::string sketch = SketchBytes(true);
    Seed("sketch_file", "every_kind.qilo", sketch);
    Seed("sketch_file", "no_preview.qilo", SketchBytes(false));
    // The plots mix upper and lower case, pen commands with and without coordinates, and commas or
    // spaces between numbers. In the second, pa20,10 is absolute and pr0,10 relative, so the pen
    // goes to (20,10) and then (20,20).
    const char* plots[] = {"PU0,0;PD1000,0,1000,500,0,500,0,0;", "pu10,10;pd;pa20,10;pr0,10;pu;pa50,50;pr5,5;",
                           "IN;SP1;PU 0 0;PD 10 0 10 10;\nPU;"};
    for (int i = 0; i < 3; ++i)
        Seed("sketch_hpgl", ("plot" + std::to_string(i)).c_str(), plots[i]);
    // The first line has all its coordinates, z included. The second stops after group 11, with no
    // y for its end point, and a circle follows the third.
    Seed("sketch_dxf", "lines.dxf",
         "  0\nSECTION\n  2\nENTITIES\n"
         "  0\nLINE\n  8\n0\n 10\n1.5\n 20\n2.5\n 30\n7.0\n 11\n11.5\n 21\n-3.0\n 31\n9.0\n"
         "  0\nLINE\n 10\n0\n 20\n0\n 11\n5\n  0\nLINE\n 10\n4\n 20\n4\n 11\n6\n 21\n6\n"
         "  0\nCIRCLE\n 10\n0\n 20\n0\n 40\n100\n  0\nENDSEC\n  0\nEOF\n");
    Seed("sketch_dxf", "road_part.dxf", FileBytes(MIVO_SOURCE_DIR "/usinages/app/tests/road/road_part.dxf"));

    Seed("taumbrel_config", "fixture.dpp", FileBytes(MIVO_SOURCE_DIR "/usinages/pps/Taumbrel/tests/fixtures/taumbrel.dpp"));
    {
        CTaumbrelConfig defaults;
        Seed("taumbrel_config", "defaults.dpp", defaults.SaveText());
    }

    {
        // The language is set for the whole program, not for one configuration, and before the
        // rows are made.
        TelvoSetLanguage(TELVO_LANGUAGE_FRENCH);
        CTelvoConfig config;
        config.m_strMachDbName = "/opt/mivo/conf/machines.mch";
        config.m_nActiveMachine = 3;
        config.m_bDeleteBeforeReceive = TRUE;
        // One text for each key, placed at the key's own index, which is the form ConfigText
        // takes.
        CString rows[CTelvoConfig::ROW_COUNT];
        for (int key = 0; key < CTelvoConfig::ROW_COUNT; ++key)
            rows[key] = config.MakeRow(key).value;
        Seed("telvo_config", "written.cfg", CTelvoConfig::ConfigText(rows));
    }
    {
        RenumberSettings s;
        const std::string path = mivofuzz::ScratchDir() + "/seed.ren";
        if (Renumber_WriteSettings(path.c_str(), s))
            Seed("telvo_renumber", "defaults.ren", FileBytes(path));
        // Changes the settings already written as defaults, so the fields not named here are the
        // same in both seeds. The same scratch file is written again, and it is read only if that
        // write succeeds.
        s.headText = "N";
        s.width = 5;
        s.leadingZeros = 1;
        s.jumpManagement = 1;
        s.replace = "G00";
        s.replaceBy = "G0";
        s.range = 2;
        if (Renumber_WriteSettings(path.c_str(), s))
            Seed("telvo_renumber", "jumps.ren", FileBytes(path));
    }

    // The constant v is given the value 2.1 at the top and used as %v% further on, in a version,
    // an attribute and a value, so the seed holds both the definition and its uses.
    Seed("update_file", "rich.xml",
         "<?xml version=\"1.0\"?>\r\n<UPDATEINFO><CONSTANTS><CONSTANT name=\"v\" value=\"2.1\"/></CONSTANTS>"
         "<GENERAL><VERSION>%v%.150326</VERSION><LICENSE>Licence\nsecond</LICENSE></GENERAL>"
         "<FEATURES><FEATURE><TEXT>Faster</TEXT></FEATURE></FEATURES>"
         "<FILES><FILE name=\"Mivo\" location=\"%app%mivo\" version=\"%v%\" check=\"version\" section=\"base\">"
         "<ACTION type=\"download\"><LOCATION>https://updates.example.com/mivo/mivo-2.1.zip</LOCATION>"
         "<SHA256>9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08</SHA256></ACTION>"
         "<ACTION type=\"unzip\"><LOCATION>%updatertemp%mivo-2.1.zip</LOCATION><DESTINATION>%app%</DESTINATION></ACTION>"
         "<ACTION type=\"copy\"><OLDLOCATION>%app%a</OLDLOCATION><NEWLOCATION>%app%b</NEWLOCATION><OVERWRITE>TRUE</OVERWRITE></ACTION>"
         "<ACTION type=\"run\"><LOCATION>%app%post</LOCATION><PARAMETERS>-q</PARAMETERS></ACTION></FILE></FILES>"
         "<INI><ITEM><LOCATION>%app%mivo.ini</LOCATION><GROUP>G</GROUP><KEY>K</KEY><VALUE>%v%</VALUE></ITEM></INI>"
         "<REGISTRY><ITEM type=\"dword\"><KEY>HKCU\\Software\\Mivo\\V</KEY><VALUE>1</VALUE></ITEM></REGISTRY>"
         "<EVENTS><ONCLOSE><ACTION type=\"run\"><LOCATION>%updatertemp%x</LOCATION></ACTION></ONCLOSE></EVENTS>"
         "<POPUPMENU><ITEM><TEXT>Ouvrir</TEXT><BITMAP>https://updates.example.com/b.png</BITMAP></ITEM></POPUPMENU>"
         "<SHORTCUTS><SHORTCUT><TARGETFILE>%app%mivo</TARGETFILE><LINKFILE>%desktopcurrentuser%Mivo</LINKFILE></SHORTCUT></SHORTCUTS>"
         "<SECTIONS><SECTION name=\"base\" title=\"Base\"><SECTION name=\"extra\"/></SECTION></SECTIONS></UPDATEINFO>");
    {
        // The same kind of description in its UTF-16 form.
        const std::string plain = "<UPDATEINFO><HTMLMESSAGE><URL>http://h/m.html</URL><TIME> 12s</TIME></HTMLMESSAGE>"
                                  "<GENERAL><VERSION>2.0.311299</VERSION><CHECKSEPARATELY>TRUE</CHECKSEPARATELY>"
                                  "<ENABLEROLLBACK>true</ENABLEROLLBACK></GENERAL><SEQUENCE><MINIMUMVERSION>1.5"
                                  "</MINIMUMVERSION><LOCATION>https://updates.example.com/seq.xml</LOCATION></SEQUENCE>"
                                  "</UPDATEINFO>";
        // The two bytes are the mark of little-endian UTF-16. The loop then writes each character
        // followed by a zero byte, so "<" becomes 3C 00. This is right only while the text is
        // plain ASCII.
        std::string wide = "\xFF\xFE";
        for (char ch : plain) {
            wide += ch;
            wide += '\0';
        }
        Seed("update_file", "utf16.xml", wide);
    }

    const fs::path docs = fs::path(MIVO_SOURCE_DIR) / "testdata" / "documents";
    // Each thumbnail seed has one byte before the file: 0x40 for the Mivo document and 0x41 for
    // the sketch.
    Seed("thumbnail", "rectangle.usi", std::string(1, '\x40') + FileBytes((docs / "rectangle_40x30.usi").string()));
    Seed("thumbnail", "sketch.qilo", std::string(1, '\x41') + sketch);

    // The help folder of the help browser's tests, one line a path.
    const fs::path help = fs::path(MIVO_SOURCE_DIR) / "helpnav" / "tests" / "fixture" / "Help";
    for (const char* language : {"FR", "EN"}) {
        std::vector<std::string> lines;
        // With an error code the iterator reports a missing folder without throwing. The loop then
        // does not run, and the seed is an empty text.
        std::error_code ec;
        // Paths are written relative to the language folder, so the seed does not depend on where
        // the sources are; a folder is marked by a closing "/".
        for (fs::recursive_directory_iterator i(help / language, ec), end; !ec && i != end; i.increment(ec))
            lines.push_back(fs::relative(i->path(), help / language).string() + (i->is_directory() ? "/" : ""));
        // The order in which a folder is listed is not specified, so sorting keeps the seed the
        // same from one run or machine to another.
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& l : lines)
            text += l + "\n";
        Seed("help_tree", language, text);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    mivofuzz::SetUp();
    // Nothing empties this folder first: seeds are replaced by name, so one that is renamed in the
    // code leaves its old file behind.
    g_root = argv[1];
    Texts();
    Elements();
    Tools();
    Cycles();
    Machines();
    Documents();
    Programs();
    return 0;
}
