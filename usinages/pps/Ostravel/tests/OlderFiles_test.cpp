// Older configuration files: every migration of the readers, one table over small
// fixture files, each made of a short <MainTAB>, a drilling section and the section
// under test.
#include "OstravelTestUtil.h"

#include <functional>

namespace {

// Every case but the first starts with this text. It carries revision 1.1 and the optional lines
// after Arc_Z_Allowed, which the first case leaves out, so that case writes its own main tab. A
// change here reaches all the other cases.
const char kMainTab[] =
    "<MainTAB>\n<Revision=\"1.1\"/>\nPartno = \"P\"\ndummy = \"0\"\nStart_Prog = \"S\"\n<End_Prog = \"E\"/>\n"
    "<Char_End_Block = \";\"/>\n<Char_Word_Separator = \" \"/>\n<Numerotation = \"0\"/>\n"
    "<Inc_Num = \"10\", first_num=\"10\"/>\n<Arc_Format = \"0\"/>\n<dummy = \"0\"/>\n<Editor = \"\"/>\n"
    "<Num SProg = \"1\"/>\n<End_File = \"M30\"/>\n<Arc_Z_Allowed = \"0\"/>\n<RMaxOpenAngle=\"360.000\"/>\n"
    "<ArcsLimitQuadrants=\"0\"/>\n<RMaxRadius=\"9999.999\"/>\n<RMinRadius=\"  0.000\"/>\n<ArcInvG2G3=\"0\"/>\n"
    "<RFlecheMini=\"  0.001\"/>\n</MainTAB>\n";
// A drilling section that reads nothing but the tag layout's end.
const char kNoDrilling[] = "<G_DRILL_CODES>\n<Version=\"3.0\"/>\n</G_DRILL_CODES>\n";

// Cycle blocks of the current layout: 'groups' × 'types' entries; entry i gets the
// mode i % 2, the template "T<i>" (or 'templ' when given) and the recall template "R<i>".
std::string Blocks(int groups, int types, const char* templ = nullptr, const char* recall = nullptr)
{
    std::string s;
    for (int g = 0; g < groups; ++g)
        for (int t = 0; t < types; ++t) {
            // The step between groups is 10 whatever 'types' is, so the numbers run on without a
            // gap only with ten types: Blocks(2, 10) ends at T19, Blocks(1, 9) at T8.
            const int i = g * 10 + t;
            // The parity travels with the entry, so a check can tell a moved entry from one that
            // stayed: entry 3 is written with enable 1, and still has it if it lands in place 4.
            s += "<cycle enable=\"" + std::to_string(i % 2) + "\">\n";
            // The pointer is tested, not the text: nullptr asks for the numbered text, while ""
            // writes an empty line.
            s += (templ ? std::string(templ) : "T" + std::to_string(i)) + "\n";
            // An empty recall still takes its line, so each block keeps its two text lines between
            // the tags.
            s += (recall ? std::string(recall) : "R" + std::to_string(i)) + "\n";
            s += "</cycle>\n";
        }
    // The cancel line is written once, after the last block, not once per block.
    return s + "<cycle_cancel=\"G80\"/>\n";
}

// Makes 'count' lines from a prefix that stops before the opening quote; the index from 0 goes to
// 'text'. Lines("<Fct =", 10, ...) with "F" + i starts with <Fct ="F0"/> and ends with <Fct
// ="F9"/>.
std::string Lines(const char* prefix, int count, const std::function<std::string(int)>& text)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += std::string(prefix) + "\"" + text(i) + "\"/>\n";
    return s;
}

// One turning entry with two text lines only. The 3.5 case expects them as Threading and Recall,
// in that order, with Preparation left empty.
const char kTurnEntryV35[] = "<tool_return_managed_by_cycle=\"1\"/>\nTHREAD\nRECALL\n</cycle>\n";

// One row of the table. The members are filled by position, so their order matters to every
// push_back below; a new member belongs at the end, with a default.
struct OlderCase {
    // Shown by SCOPED_TRACE with each failure, since all the rows run inside a single test.
    const char* name;
    std::function<std::string()> file;  // the whole file, LF line ends
    // Handed to SetMachineType before the configuration is built and read; only the sequence 1.0
    // cases give something other than 0.
    int machineType = 0;
    // May be nullptr: the test looks at it before the call. It is for values that the read must
    // keep or clear, which a new configuration alone would not show.
    std::function<void(CPpConfigDlg&)> before;  // settings before the read
    // Must be set in every row: it is called without a test, and an empty std::function throws
    // std::bad_function_call.
    std::function<void(const CPpConfigDlg&)> check;
};

// Builds the whole table anew at each call. The lambdas capture nothing, so they stay valid once
// the function has returned.
std::vector<OlderCase> Cases()
{
    std::vector<OlderCase> cases;
    // This file also shows where each reader stops: the word format line is read only if the
    // drilling tags before it were taken by the drilling reader, up to its end tag.
    cases.push_back(
        {"main tab ending after Arc_Z_Allowed",
         [] {
             // No revision, no optional lines: the next section's first line (here a
             // drilling tag of the oldest layout) goes to the next reader.
             return std::string("<MainTAB>\nPartno = \"P1\"\ndummy = \"0\"\nStart_Prog = \"S\"\n<End_Prog = \"E\"/>\n"
                                "<Char_End_Block = \";\"/>\n<Char_Word_Separator = \" \"/>\n<Numerotation = \"1\"/>\n"
                                "<Inc_Num = \"5\", first_num=\"50\"/>\n<Arc_Format = \"2\"/>\n<dummy = \"0\"/>\n"
                                "<Editor = \"\"/>\n<Num SProg = \"3\"/>\n<End_File = \"M30\"/>\n<Arc_Z_Allowed = \"1\"/>\n"
                                "<GSimple=\"81\" enable=\"1\"/>\n</G_DRILL_CODES>\n"
                                "<A word=\"AA\", format=\"3.2\", decim_forced=\"0\"></A>\n"
                                "<Divers>\n</Divers>\n<RMaxOpenAngle=\"123.000\"/>\n");
         },
         0, nullptr,
         [](const CPpConfigDlg& c) {
             EXPECT_EQ(c.m_General.Partno, "P1");
             EXPECT_EQ(c.m_General.Numerotation, 1);
             EXPECT_EQ(c.m_General.Inc_Num, 5);
             // The file gives 50 for first_num, so 10 shows that the value on the line was passed
             // over.
             EXPECT_EQ(c.m_General.first_num, 10);  // revision 0 reads the increment only
             EXPECT_EQ(c.m_General.Arc_Format, 2);
             EXPECT_EQ(c.m_General.Num_SProg, 3);
             EXPECT_EQ(c.m_General.Arc_Z_Allowed, 1);
             // In the oldest tags the sense is turned round: enable="1" gives Mode 0, and
             // enable="0" gives Mode 1. The <cycle enable> blocks of later versions give Mode the
             // number as written.
             EXPECT_EQ(c.m_DrillCycles.m_Cycles[0].Mode, 0);
             // The old tag holds the bare number 81; the G and the rest of the template are added
             // by the migration.
             EXPECT_EQ(c.m_DrillCycles.m_Cycles[0].Template,
                       "G81$xycur['Z'+4.3DN$depth]$feed['R'4.3$retrel]['Q'4.3$depthrel]['P'4$pause]");
             EXPECT_EQ(c.m_WordFormats.Word[0], "AA");
             EXPECT_DOUBLE_EQ(c.m_General.RMaxOpenAngle, 123.0);  // the later line still counts
         }});
    // Pairs with the next case: the same two origin lines stand in the Divers section, and the
    // revision alone decides whether they reach m_Origins.
    cases.push_back({"divers revision 1.0 moves the origin settings",
                     [] {
                         return std::string(kMainTab) + kNoDrilling +
                                "<Divers>\n<Revision=\"1.0\"/>\n<Defaut_Origin=\"G55\"/>\n<Output_Face_Change=\"2\"/>\n"
                                "<Incremental_moves_by_slash=\"1\"/>\n</Divers>\n";
                     },
                     0, nullptr,
                     [](const CPpConfigDlg& c) {
                         EXPECT_EQ(c.m_Origins.Defaut_Origin, "G55");
                         EXPECT_EQ(c.m_Origins.Output_Face_Change, 2);
                         EXPECT_EQ(c.m_Misc.Incremental_moves_type, 1);
                     }});
    cases.push_back({"divers revision 1.1 leaves them",
                     [] {
                         return std::string(kMainTab) + kNoDrilling +
                                "<Divers>\n<Revision=\"1.1\"/>\n<Defaut_Origin=\"G55\"/>\n<Output_Face_Change=\"2\"/>\n"
                                "</Divers>\n";
                     },
                     0, nullptr,
                     [](const CPpConfigDlg& c) {
                         // The file says G55 and 2, so G54 and 0 are what a configuration holds
                         // when these lines are not taken.
                         EXPECT_EQ(c.m_Origins.Defaut_Origin, "G54");
                         EXPECT_EQ(c.m_Origins.Output_Face_Change, 0);
                     }});
    // The values in the file are chosen to differ from the expected ones wherever revision 1.4
    // must not take them as written, so a plain copy of the line would fail.
    cases.push_back(
        {"tool change revision 1.4 with CorrRadius 0",
         [] {
             return std::string(kMainTab) + kNoDrilling +
                    "<ToolChange>\n<Revision=\"1.4\"/>\n"
                    "<ToolGestCorrLength=\"1\" CorrRadius=\"0\" cradius_output_alone=\"1\" cancel_cradius_alone=\"0\"/>\n"
                    "<ToolGestCorrRadString=\"D$tool_num\"/>\n"
                    "<ToolStartStop stop=\"M05\" start_cw=\"M3\" start_ccw=\"M4\" start_wc_cw=\"\" start_wc_ccw=\"\" "
                    "stop_before_reverse=\"1\"/>\n"
                    "<Output_When=\"2\" sm_2lines=\"1\"/>\n<Coolant_output=\"1\" forced=\"1\"/>\n<Spindle_when=\"2\"/>\n"
                    "<Lateral=\"M7\"/>\n<Stop_Coolant=\"M19\"/>\n<ToolChange=\"T1 M6  \"/>\n</ToolChange>\n";
         },
         0, nullptr,
         [](const CPpConfigDlg& c) {
             const CToolChangePage& t = c.m_ToolChange;
             // With CorrRadius 0 the string in the file, D$tool_num, is replaced and not kept.
             EXPECT_EQ(t.ToolGestCorrRadString, "$tool_corr_rad_num");
             // The file has 1 for both stop_before_reverse and forced, yet 0 is expected.
             // Coolant_output stands on the same line as forced and is taken, so the line itself
             // is read.
             EXPECT_EQ(t.stop_before_reverse, 0);
             EXPECT_EQ(t.forced, 0);
             EXPECT_EQ(t.Coolant_output, 1);
             EXPECT_EQ(t.sm_2lines, 1);
             EXPECT_EQ(t.cradius_output_alone, 1);
             // The file has 0 here.
             EXPECT_EQ(t.cancel_cradius_alone, 1);  // from value 3 before revision 1.7
             EXPECT_EQ(t.Spindle_when, 2);          // one is added only below 1.3
             EXPECT_EQ(t.m_bSpindleWithCoolant, 0);
             // The single Lateral and Stop_Coolant lines of this revision land in the first place
             // of the start and stop arrays.
             EXPECT_EQ(t.Coolant_Start[0], "M7");
             EXPECT_EQ(t.Coolant_Stop[0], "M19");
             // The two spaces at the end of the block in the file are dropped.
             EXPECT_EQ(t.ToolChangeBlocks, "T1 M6");
             // The mill-turn spindle codes follow the tool change's.
             EXPECT_EQ(c.m_MillTurn.SPINDLE_STOP, "M05");
         }});
    cases.push_back({"mill-turn version 1.0",
                     [] {
                         return std::string(kMainTab) + kNoDrilling + "<FRAISAGE_TOURNAGE>\n<Version=\"1.0\"/>\n" +
                                Lines("<Fct =", 10, [](int i) { return "F" + std::to_string(i); }) +
                                "<Output_XC=\"1\", CREF=\"ignored\"/>\n<Xvalues_type_radius=\"1\"/>\n"
                                "<TourelleInverseX=\"1\", InverseCorr=\"1\"/>\n<Output_XC_drilling=\"2\"/>\n"
                                "</FRAISAGE_TOURNAGE>\n";
                     },
                     0, nullptr,
                     [](const CPpConfigDlg& c) {
                         const CMillTurnPage& m = c.m_MillTurn;
                         // No line of the file goes to place 2: F2 is expected one place further
                         // on, in Fct[3]. The move does not run to the end, as F9 is still in
                         // place 9.
                         EXPECT_EQ(m.Fct[2], "");
                         EXPECT_EQ(m.Fct[3], "F2");
                         EXPECT_EQ(m.Fct[9], "F9");
                         // The file holds a CREF text on the Output_XC line, and the expected
                         // value shows that it is not used in version 1.0.
                         EXPECT_EQ(m.CREF, "$ccur");
                         EXPECT_EQ(m.Output_XC, 1);
                         EXPECT_EQ(m.Output_XC_drilling, 2);
                         EXPECT_EQ(m.InverseSign_I, 1);
                         EXPECT_EQ(m.Ivalues_type_radius, 1);
                     }});
    // Shared by the next two cases: the same bytes are read under machine types 3 and 1, so any
    // difference in the result comes from the machine type.
    auto laserV1 = [] {
        return std::string(kMainTab) + kNoDrilling + "<LASER>\n<Version=\"1.0\"/>\n" +
               Lines("<Fct =", 10, [](int i) { return "L" + std::to_string(i); }) + "</LASER>\n";
    };
    cases.push_back({"sequence version 1.0 on a laser cutting machine", laserV1, 3, nullptr,
                     [](const CPpConfigDlg& c) {
                         for (int k = 0; k < PP_SEQ_KINDS; ++k) {
                             // One old line fills a whole row: L0 goes to every kind of the first
                             // block and L1 to every kind of the second, both under middle index
                             // 1.
                             EXPECT_EQ(c.m_Sequence.Fct[0][1][k], "L0") << k;
                             EXPECT_EQ(c.m_Sequence.Fct[1][1][k], "L1") << k;
                         }
                     }});
    cases.push_back({"sequence version 1.0 on a milling machine", laserV1, 1,
                     [](CPpConfigDlg& c) {
                         // Without these two texts the check for empty rows could pass on a
                         // configuration that the read never touched. They sit at different kinds
                         // in the two blocks.
                         c.m_Sequence.Fct[0][1][15] = "before";
                         c.m_Sequence.Fct[1][1][3] = "before";
                     },
                     [](const CPpConfigDlg& c) {
                         for (int k = 0; k < PP_SEQ_KINDS; ++k) {
                             // The row must be cleared, the preset text included, and L0 must not
                             // appear as it does for machine type 3.
                             EXPECT_EQ(c.m_Sequence.Fct[0][1][k], "") << k;
                             EXPECT_EQ(c.m_Sequence.Fct[1][1][k], "") << k;
                         }
                     }});
    cases.push_back({"sequence version 3.0 re-orders the turning kinds",
                     [] {
                         return std::string(kMainTab) + kNoDrilling + "<LASER>\n<Version=\"3.0\"/>\n" +
                                Lines("<Fct =", 240, [](int i) {
                                    return (i / 20) % 3 == 2 ? "K" + std::to_string(i % 20) : std::string();
                                }) +
                                "<ToolListFormat =\"$tool_num\"/>\n</LASER>\n";
                     },
                     0, nullptr,
                     [](const CPpConfigDlg& c) {
                         // Read as new place to old kind: place 0 gets K10, place 4 gets K12 and
                         // place 10 gets K5. Each number from 0 to 19 must appear once, or a kind
                         // would be lost. Kinds 8, 9, 11 and those from 13 on keep their place.
                         const int from[PP_SEQ_KINDS] = {10, 0, 1, 2, 12, 3, 4, 6, 8, 9, 5, 11, 7, 13, 14, 15, 16, 17, 18, 19};
                         for (int b = 0; b < PP_SEQ_BLOCKS; ++b)
                             for (int k = 0; k < PP_SEQ_KINDS; ++k)
                                 EXPECT_EQ(c.m_Sequence.Fct[b][2][k], CString(("K" + std::to_string(from[k])).c_str()))
                                     << b << " " << k;
                         // This line comes right after the 240 Fct lines, so it also shows that
                         // the reader took the right number of them.
                         EXPECT_EQ(c.m_Sequence.ToolListFormat, "$tool_num");
                     }});
    cases.push_back({"drilling without version, oldest tags",
                     [] {
                         return std::string(kMainTab) +
                                "<G_DRILL_CODES>\n<GSimple=\"81\" enable=\"1\"/>\n<GDeep=\"83\" enable=\"0\"/>\n"
                                "<GThread2=\"84\" enable=\"1\" x=\"['F'$tool_thrds]\"/>\n<GThread3=\"G74 $zcur\" enable=\"1\"/>\n"
                                "</G_DRILL_CODES>\n";
                     },
                     0, nullptr,
                     [](const CPpConfigDlg& c) {
                         const CDrillCycleEntry* e = c.m_DrillCycles.m_Cycles;
                         EXPECT_EQ(e[0].Mode, 0);
                         EXPECT_EQ(e[0].Template,
                                   "G81$xycur['Z'+4.3DN$depth]$feed['R'4.3$retrel]['Q'4.3$depthrel]['P'4$pause]");
                         // The cycle is written with enable 0, and its template is still built
                         // from the number 83.
                         EXPECT_EQ(e[1].Mode, 1);
                         EXPECT_EQ(e[1].Template,
                                   "G83$xycur['Z'+4.3DN$depth]$feed['R'4.3$retrel]['Q'4.3$depthrel]['P'4$pause]");
                         // The x text of the tag closes the template, and the groups for $feed,
                         // $depthrel and $pause are not there, unlike the G81 and G83 templates
                         // above.
                         EXPECT_EQ(e[6].Template, "G84$xycur['Z'+4.3DN$depth]['R'4.3$retrel]['F'$tool_thrds]");
                         // Here the tag holds a whole template in place of a number: its text is
                         // kept and only $zcur is rewritten, as the Z group on $depth.
                         EXPECT_EQ(e[7].Template, "G74 ['Z'+4.3DN$depth]");
                         EXPECT_EQ(e[2].Mode, 1);  // a type the section does not mention
                         // No word format line in this file, so the word keeps its own value;
                         // compare "AA" in the first case.
                         EXPECT_EQ(c.m_WordFormats.Word[0], "A");
                     }});
    // In version 2.0 the letter, format and decimal flag stand in lines of their own, and the
    // templates only name the variables. The migration has to join the two.
    cases.push_back({"drilling version 2.0 builds the number groups",
                     [] {
                         return std::string(kMainTab) +
                                "<G_DRILL_CODES>\n<Version=\"2.0\"/>\n<GDEPTH=\"Q\" f=\"4.3\" d=\"1\"/>\n"
                                "<GRETRACT=\"R\" f=\"+4.3\" d=\"0\"/>\n<GPAUSE=\"P\" f=\"4\" d=\"0\"/>\n"
                                "<GSimple=\"G81 $xyzcur$retrel$depthinc$pause $tool_thrds\" enable=\"1\"/>\n"
                                "<GBore=\"G85 $retabs\" enable=\"1\"/>\n</G_DRILL_CODES>\n";
                     },
                     0, nullptr,
                     [](const CPpConfigDlg& c) {
                         // Traced: $depthinc takes Q, 4.3 and d="1" from GDEPTH and becomes
                         // ['Q'4.3D$stepinc]; d="0" leaves the D out, as in ['R'+4.3$retrel].
                         // $xyzcur splits into $xycur and a Z group. The F group for $tool_thrds
                         // has no line of its own in the file.
                         EXPECT_EQ(c.m_DrillCycles.m_Cycles[0].Template,
                                   "G81 $xycur['Z'+4.3DN$depth]['R'+4.3$retrel]['Q'4.3D$stepinc]['P'4$pause] "
                                   "['F'4.3$tool_thrds]");
                         // $retabs takes its letter and format from the same GRETRACT line as
                         // $retrel.
                         EXPECT_EQ(c.m_DrillCycles.m_Cycles[4].Template, "G85 ['R'+4.3$retabs]");
                     }});
    cases.push_back({"drilling version 5.0 makes room for type 3",
                     [] {
                         // Nine types, T0 to T8, where the current layout has ten in a group.
                         return std::string(kMainTab) + "<G_DRILL_CODES>\n<Version=\"5.0\"/>\n" + Blocks(1, 9) +
                                "</G_DRILL_CODES>\n";
                     },
                     0, nullptr,
                     [](const CPpConfigDlg& c) {
                         const CDrillCycleEntry* e = c.m_DrillCycles.m_Cycles;
                         EXPECT_EQ(e[2].Template, "T2");
                         // T3 is expected twice: old type 3 moves up to place 4, and the new type
                         // in place 3 starts with the same text. T8 therefore ends in place 9.
                         EXPECT_EQ(e[3].Template, "T3");
                         EXPECT_EQ(e[4].Template, "T3");
                         EXPECT_EQ(e[4].Recall, "R3");
                         // Old entry 3 was written with enable 1, so the mode moved together with
                         // the texts.
                         EXPECT_EQ(e[4].Mode, 1);
                         EXPECT_EQ(e[9].Template, "T8");
                         // The block holds no recall flag: 1 goes with the recall text R8. The
                         // version 9.0 case shows the other side, an empty text with flag 0.
                         EXPECT_EQ(e[9].RecallFlag, 1);
                     }});
    cases.push_back({"drilling version 6.0 gives $clearplane_inc",
                     [] {
                         return std::string(kMainTab) + "<G_DRILL_CODES>\n<Version=\"6.0\"/>\n" +
                                Blocks(1, 10, "G81 Z$clearplane") + "</G_DRILL_CODES>\n";
                     },
                     0, nullptr,
                     [](const CPpConfigDlg& c) {
                         // The last entry of the group is checked, so the renaming is not limited
                         // to the first ones.
                         EXPECT_EQ(c.m_DrillCycles.m_Cycles[9].Template, "G81 Z$clearplane_inc");
                         // The file stops at entry 9. This entry is outside what was read and must
                         // not take the text of the first group.
                         EXPECT_EQ(c.m_DrillCycles.m_Cycles[10].Template, "G81 $xycur['Z'+4.3DN$depth]$feed['R'+4.3$retrel]['Q'4.3$stepinc]['P'4.3$pause]");
                     }});
    cases.push_back({"drilling version 8.0 keeps $clearplane",
                     [] {
                         return std::string(kMainTab) + "<G_DRILL_CODES>\n<Version=\"8.0\"/>\n" +
                                Blocks(2, 10, "G81 Z$clearplane") + "</G_DRILL_CODES>\n";
                     },
                     0, nullptr,
                     [](const CPpConfigDlg& c) {
                         // Same template as in the version 6.0 case, but here the name must come
                         // through without the _inc ending.
                         EXPECT_EQ(c.m_DrillCycles.m_Cycles[0].Template, "G81 Z$clearplane");
                         EXPECT_EQ(c.m_DrillCycles.m_Cycles[19].Template, "G81 Z$clearplane");
                     }});
    cases.push_back({"drilling version 7.0 holds two groups",
                     [] {
                         return std::string(kMainTab) + "<G_DRILL_CODES>\n<Version=\"7.0\"/>\n" + Blocks(2, 10) +
                                "<z_approach_managed_by_cycle=\"1\"/>\n</G_DRILL_CODES>\n";
                     },
                     0,
                     [](CPpConfigDlg& c) {
                         // Marks the third group, entries 20 to 29, for which the file has no
                         // blocks.
                         for (int t = 0; t < PP_DRILL_TYPES; ++t)
                             c.m_DrillCycles.m_Cycles[20 + t].Template = "PREV";
                     },
                     [](const CPpConfigDlg& c) {
                         // The last entry of the file; the next one, 20, already belongs to the
                         // group that is kept.
                         EXPECT_EQ(c.m_DrillCycles.m_Cycles[19].Template, "T19");
                         for (int t = 0; t < PP_DRILL_TYPES; ++t) {
                             EXPECT_EQ(c.m_DrillCycles.m_Cycles[20 + t].Template, "PREV");
                             // The template is kept from before the read, and the mode must be 1
                             // for the whole group, although the step above sets no mode.
                             EXPECT_EQ(c.m_DrillCycles.m_Cycles[20 + t].Mode, 1);
                         }
                         // Stands after the twenty blocks and the cancel line, so it is reached
                         // only if the reader stops after two groups and does not look for a
                         // third.
                         EXPECT_EQ(c.m_DrillCycles.z_approach_managed_by_cycle, 1);
                     }});
    cases.push_back({"drilling version 9.0 with an empty recall line",
                     [] {
                         // The recall is "" and not nullptr, which would give R0 to R29.
                         return std::string(kMainTab) + "<G_DRILL_CODES>\n<Version=\"9.0\"/>\n" +
                                Blocks(3, 10, nullptr, "") + "</G_DRILL_CODES>\n";
                     },
                     0, nullptr,
                     [](const CPpConfigDlg& c) {
                         for (const CDrillCycleEntry& e : c.m_DrillCycles.m_Cycles) {
                             EXPECT_EQ(e.RecallFlag, 0);
                             EXPECT_EQ(e.Recall, "");
                         }
                         // Three groups of ten: the last block, i = 2 * 10 + 9 = 29, must land in
                         // the last place, with the mode 29 % 2 = 1.
                         EXPECT_EQ(c.m_DrillCycles.m_Cycles[29].Template, "T29");
                         EXPECT_EQ(c.m_DrillCycles.m_Cycles[29].Mode, 1);
                     }});
    cases.push_back({"turning version 3.5 has no preparation templates",
                     [] {
                         std::string s = std::string(kMainTab) + kNoDrilling + "<CYCLES_TOURNAGE>\n<Version=\"3.5\"/>\n";
                         // All entries get the same text, so one loop can check them; an entry
                         // read one line out of step would show THREAD or RECALL in the wrong
                         // member.
                         for (int i = 0; i < PP_TURN_ENTRIES; ++i)
                             s += kTurnEntryV35;
                         return s + "</CYCLES_TOURNAGE>\n";
                     },
                     0, nullptr,
                     [](const CPpConfigDlg& c) {
                         for (const CTurningCycleEntry& e : c.m_TurningCycles.m_Cycles) {
                             EXPECT_EQ(e.Preparation, "");
                             EXPECT_EQ(e.Threading, "THREAD");
                             EXPECT_EQ(e.Recall, "RECALL");
                             EXPECT_EQ(e.RecallFlag, 1);
                             EXPECT_EQ(e.ToolReturn, 1);
                         }
                     }});
    cases.push_back({"turning without version",
                     [] {
                         // The byte \x03 stands for a double quote inside a quoted value. In the
                         // C++ text the letter after it must not be a hex digit, or it would
                         // become part of the escape; x ends it.
                         return std::string(kMainTab) + kNoDrilling +
                                "<CYCLES_TOURNAGE>\n<cycle_cancel=\"G80 \x03x\x03\"/>\n<cycle_recall=\"1\"/>\n"
                                "</CYCLES_TOURNAGE>\n";
                     },
                     0, nullptr,
                     [](const CPpConfigDlg& c) {
                         const CTurningCycleEntry* e = c.m_TurningCycles.m_Cycles;
                         // The section has one cancel line and one recall line for all the cycles,
                         // and both must reach every entry.
                         for (int i = 0; i < PP_TURN_ENTRIES; ++i) {
                             EXPECT_EQ(e[i].Recall, e[i].Threading) << i;
                             EXPECT_EQ(e[i].Cancel, "G80 \"x\"") << i;
                             EXPECT_EQ(e[i].RecallFlag, 1) << i;
                         }
                         // Pins one real text, as the comparison in the loop would also hold if
                         // both members were empty.
                         EXPECT_EQ(e[1].Recall, "G84 $xycur['Z'+4.3DN$depth]$feed");
                     }});
    cases.push_back({"turning version 1.0: I values follow the X values",
                     [] {
                         return std::string(kMainTab) + kNoDrilling +
                                "<CYCLES_TOURNAGE>\n<Version=\"1.0\"/>\n<ToolPilotPoint=\"0\", Xvalues_type_radius=\"1\"/>\n"
                                "<TourelleInverseX=\"1\", InverseCorr=\"0\"/>\n</CYCLES_TOURNAGE>\n";
                     },
                     0, nullptr,
                     [](const CPpConfigDlg& c) {
                         const CTurningCyclesPage& t = c.m_TurningCycles;
                         EXPECT_EQ(t.ToolPilotPoint, 0);
                         EXPECT_EQ(t.Xvalues_type_radius, 1);
                         EXPECT_EQ(t.Ivalues_type_radius, 1);
                         EXPECT_EQ(t.InverseSign_I, 1);
                     }});
    cases.push_back({"turning version 2.0 has no G2/G3 inversion",
                     [] {
                         return std::string(kMainTab) + kNoDrilling +
                                "<CYCLES_TOURNAGE>\n<Version=\"2.0\"/>\n"
                                "<Ivalues_type_radius=\"1\", InverseSign_I=\"1\", InverseG2G3=\"1\"/>\n"
                                "</CYCLES_TOURNAGE>\n";
                     },
                     0, nullptr,
                     [](const CPpConfigDlg& c) {
                         EXPECT_EQ(c.m_TurningCycles.Ivalues_type_radius, 1);
                         EXPECT_EQ(c.m_TurningCycles.InverseSign_I, 1);
                         // The line in the file does hold InverseG2G3="1"; in version 2.0 only its
                         // first two values count.
                         EXPECT_EQ(c.m_TurningCycles.InverseG2G3, 0);
                     }});
    return cases;
}

} // namespace

using OlderFilesTest = OstravelTest;

// Runs each row through the same steps: build the text, write it with CRLF line ends, set the
// machine type, prepare a configuration, load, check.
TEST_F(OlderFilesTest, EveryMigrationOfTheReaders)
{
    for (const OlderCase& c : Cases()) {
        // Lasts until the end of the loop body, so a failure in the load or in the check names its
        // case.
        SCOPED_TRACE(c.name);
        std::string text = c.file();
        std::string crlf;
        for (char ch : text) {
            // Each LF gets a CR before it. The case texts must hold LF alone: a CR already there
            // would be doubled.
            if (ch == '\n')
                crlf += '\r';
            crlf += ch;
        }
        const std::string path = WriteFile("older.dpp", crlf);
        // Set for every case, 0 included, so that the type 3 of the laser case does not carry over
        // to the rows after it.
        SetMachineType(c.machineType);
        // A new configuration for each case: several checks compare with values the file does not
        // give, and these must not come from an earlier row.
        CPpConfigDlg config;
        if (c.before)
            c.before(config);
        // EXPECT and not ASSERT: after a failed load the check still runs, and so do the remaining
        // cases.
        EXPECT_TRUE(config.Load(path.c_str()));
        c.check(config);
    }
}
