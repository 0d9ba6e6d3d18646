// The configurations that ship (pp_config/ISO_Fraisage.dpp for the three-axis mill,
// pp_config/ISO_Tour.dpp for the lathe): each file is what the plug-in's own configuration
// writer writes for its settings (OSTRAVEL_WRITE_SHIPPED=1 writes them again), and reads back
// as the same record.
#include "OstravelTestUtil.h"

#include "PpConfigDlg.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace {

// What both share: ISO blocks, numbered by 10, absolute millimetres, centres relative to the
// start, the spindle and coolant M-words, the tool change with its length offset, the canned
// drilling cycles of the common controllers and G80, numbered subprograms called by M98.
void IsoCommon(CPpConfigDlg& c, const char* plane)
{
    CGeneralPage& g = c.m_General;
    g.Partno = "";
    g.Start_Prog = CString("%\r\n#G21 G90 ") + plane + " G40 G49 G80";
    g.End_Prog = "#M5\r\n#M9\r\n#M30";
    g.Char_End_Block = "";
    g.Char_Word_Separator = " ";
    g.Numerotation = 1;
    g.Inc_Num = 10;
    g.first_num = 10;
    g.Arc_Format = 0;
    g.Editor = "";
    g.End_File = "%";
    g.Arc_Z_Allowed = 1;
    CToolChangePage& t = c.m_ToolChange;
    t.ToolChangeBlocks = "T$tool_num M06 $comments\r\nG43 H$tool_num";
    t.stop = "M5";
    t.start_cw = "M3";
    t.start_ccw = "M4";
    t.m_bSpindleWithCoolant = 0;
    t.ToolGestCorrLength = 0;  // the tool change carries G43
    t.Coolant_Start[0] = "M8";
    t.Coolant_Stop[0] = "M9";
    t.Coolant_Start[1] = "M7";
    t.Coolant_Stop[1] = "M9";
    CSubprogramPage& s = c.m_Subprogram;
    s.Sp_Management_Type = 0;
    s.Start_SP = "O$num_sp";
    s.End_SP = "M99";
    s.Call_SP = "M98 P$num_sp";
    CDrillCyclesPage& d = c.m_DrillCycles;
    // The R plane is the level the tool stands at when the cycle starts (absolute, as RS274NGC
    // reads it). Holes of several passes (entries 1 and 2) and tapping (6 to 9) are written as
    // the path's own moves (mode 1): the pecks of G83 and G73 go back to levels of their own,
    // and RS274NGC has no tapping cycle of a floating holder (G84 and G74 are other
    // controllers'); the path feeds in, reverses and feeds out.
    const char* const cycles[PP_DRILL_TYPES] = {
        "G81 $xycur['Z'+4.3DN$depth]$feed['R'+4.3DN$retabs]",
        "G81 $xycur['Z'+4.3DN$depth]$feed['R'+4.3DN$retabs]",
        "G83 $xycur['Z'+4.3DN$depth]$feed['R'+4.3DN$retabs]['Q'4.3$stepinc]",
        "G82 $xycur['Z'+4.3DN$depth]$feed['R'+4.3DN$retabs]['P'4.3$pause]",
        "G85 $xycur['Z'+4.3DN$depth]$feed['R'+4.3DN$retabs]",
        "G86 $xycur['Z'+4.3DN$depth]$feed['R'+4.3DN$retabs]",
        "G84 $xycur['Z'+4.3DN$depth]$feed['R'+4.3DN$retabs]",
        "G84 $xycur['Z'+4.3DN$depth]['F'4.3$tool_thrds]['R'+4.3DN$retabs]",
        "G74 $xycur['Z'+4.3DN$depth]$feed['R'+4.3DN$retabs]",
        "G74 $xycur['Z'+4.3DN$depth]['F'4.3$tool_thrds]['R'+4.3DN$retabs]",
    };
    for (int group = 0; group < 2; ++group)
        for (int i = 0; i < PP_DRILL_TYPES; ++i) {
            d.m_Cycles[group * PP_DRILL_TYPES + i].Template = cycles[i];
            d.m_Cycles[group * PP_DRILL_TYPES + i].Mode = i == 1 || i == 2 || i >= 6 ? 1 : 0;
        }
    d.cycle_cancel = "G80";
    // Curves that go out as points (arcs off the X-Y plane, splines) within half a micrometre.
    c.m_Misc.Toll_Splines = 0.0005;
    // Millimetres whatever the document's unit (G21 above): the host converts inch documents.
    c.m_Misc.Units = 1;
    // Block numbers of up to eight digits: a program of a million blocks keeps its numbers.
    c.m_WordFormats.Format[CWordFormatsPage::IndexOf('N')] = "8";
}

void MillSettings(CPpConfigDlg& c) { IsoCommon(c, "G17"); }

// The lathe: the X-Z plane, X values as diameters (G7 tells an RS274NGC lathe so). Each tool
// change says how its feeds count: per revolution (G95) for a tool whose feeds are per
// revolution, per minute (G94) otherwise; the feeds keep three decimals (0.05 mm per
// revolution). The spindle runs at a speed (G97) or, for a tool at constant cutting speed,
// at a cutting speed (G96).
void LatheSettings(CPpConfigDlg& c)
{
    IsoCommon(c, "G18 G7");
    c.m_TurningCycles.Xvalues_type_radius = 0;
    c.m_TurningCycles.Ivalues_type_radius = 1;
    // Milling on the lathe: no polar-interpolation words of another controller (G112, G113),
    // which rs274 refuses.
    c.m_MillTurn.Fct[1].Empty();
    c.m_MillTurn.Fct[2].Empty();
    c.m_ToolChange.ToolChangeBlocks =
        "T$tool_num M06 $comments\r\nG43 H$tool_num\r\n"
        "<lua>local t = Mivo_gettool() if t and t.feed_units == 1 then Mivo_write('G95') else Mivo_write('G94') end</lua>";
    c.m_ToolChange.VR = "G97 ";
    c.m_ToolChange.VC = "G96 ";
    c.m_WordFormats.Format[CWordFormatsPage::IndexOf('F')] = "4.3";
}

class OstravelShippedTest : public OstravelTest {};

TEST_F(OstravelShippedTest, TheShippedConfigurationsAreWhatTheWriterWrites)
{
    const std::vector<std::pair<const char*, std::function<void(CPpConfigDlg&)>>> files = {
        {"ISO_Fraisage.dpp", MillSettings}, {"ISO_Tour.dpp", LatheSettings}};
    for (const auto& f : files) {
        const std::string path = std::string(MIVO_PP_CONFIG_DIR) + "/" + f.first;
        CPpConfigDlg c;
        f.second(c);
        const std::string text = c.SaveToText();
        if (getenv("OSTRAVEL_WRITE_SHIPPED"))
            ASSERT_TRUE(c.SaveTo(path.c_str())) << path;
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str(), text) << f.first;
        CPpConfigDlg read;
        ASSERT_TRUE(read.Load(path.c_str())) << f.first;
        EXPECT_EQ(read.SaveToText(), text) << f.first;
    }
}

}  // namespace
