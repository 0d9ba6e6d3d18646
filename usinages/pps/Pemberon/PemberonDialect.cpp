/*
 * Turns the shared Ostravel configuration and variables into those of the IMF dialect.
 * Pemberon_Defaults supplies the start and end texts and clears some forced decimal points;
 * Pemberon_ApplyDialect then imposes fixed settings on the pages and redeclares engine variables
 * with IMF words. The second step expects the standard variables to be declared already. The
 * engine keeps the addresses it is given, so the variables structure must live as long as blocks
 * are formatted.
 */
#include "PemberonDialect.h"

#include "pp_host/PpInterface.h"

#include "Engine.h"
#include "PpConfigDlg.h"
#include "RunVariables.h"

namespace {

// Used as starting last value: no ordinary coordinate equals it, so the first value is written
// even when it is 0.
const double kNever = 9999999999.99999;
// The second I word of the IMF set (no template of the dialect uses it).
double g_varI2 = 0;

} // namespace

// Converts millimetres per minute to thousandths of a millimetre per second, dropping the
// fraction: 6000 gives 100000, and 10000 gives 166666. The factor 1000.0 makes the product a
// double, so it cannot overflow an int.
int Pemberon_FastFeed(int maxFeedMmPerMin)
{
    return static_cast<int>(maxFeedMmPerMin * 1000.0 / 60.0);
}

void Pemberon_Defaults(CPpConfigDlg& config, COstravelVariables&)
{
    CGeneralPage& g = config.m_General;
    g.Char_Word_Separator = " ";
    CString start;
    // Reads the machine of the current run, which must therefore be filled in beforehand; a
    // maximum feed of 6000 gives "#FASTVEL 100000".
    start.Format("#IMF_PBL_V1.0\r\n#FASTVEL %d", Pemberon_FastFeed(Ostravel_Run().Machine.Max_Feed));
    g.Start_Prog = start;
    g.End_Prog = "#SPINDLE OFF\r\n#WPCLEAR\r\n#PROGEND";
    g.End_File.Empty();
    for (char letter : {'S', 'X', 'Y', 'Z', 'I', 'J'})
        config.m_WordFormats.Decim_Forced[CWordFormatsPage::IndexOf(letter)] = 0;
}

// Overrides whatever the loaded configuration says for these fields, without conditions. What the
// engine took from the configuration earlier does not follow by itself, hence the redeclarations
// at the end.
void Pemberon_ApplyDialect(CPpConfigDlg& config, COstravelVariables& v)
{
    CGeneralPage& g = config.m_General;
    g.RMaxRadius = 9999.999;
    g.RMinRadius = 0;
    g.Numerotation = 1;
    g.Inc_Num = 1;
    g.Char_End_Block.Empty();
    g.Arc_Format = 1;
    g.Arc_Z_Allowed = 0;

    // IMF counts thousandths of a millimetre: the host hands an inch document's lengths over in
    // millimetres (a document's own unit was written 25.4 times too small).
    config.m_Misc.Units = 1;

    CSubprogramPage& sp = config.m_Subprogram;
    sp.Sp_Management_Type = 2;
    sp.Start_SP.Empty();
    sp.End_SP.Empty();
    sp.Call_SP.Empty();

    CWordFormatsPage& w = config.m_WordFormats;
    // Clears only the configured word; var_s receives its own word, RPM, further down.
    w.Word[CWordFormatsPage::IndexOf('S')].Empty();

    CDrillCyclesPage& d = config.m_DrillCycles;
    for (int i = 0; i < 2 * PP_DRILL_TYPES; ++i) {
        d.m_Cycles[i].Template.Empty();
        d.m_Cycles[i].Recall.Empty();
        d.m_Cycles[i].Mode = 1;
    }
    // Comes after the loop so that it works on the emptied entries.
    d.LoadCurrent();

    CToolChangePage& t = config.m_ToolChange;
    t.ToolChangeMoves = 0;
    t.ToolChangeBlocks = "['#GETTOOL '4$tool_num] ;$comments";
    t.Output_When = 2;
    t.ToolGestCorrLength = 0;
    t.ToolGestCorrLengthString.Empty();
    t.ToolGestCorrRadString.Empty();
    for (int c = 0; c < PP_COOLANT_TYPES; ++c) {
        t.Coolant_Start[c] = "COOLANT ON";
        t.Coolant_Stop[c] = "COOLANT OFF";
    }
    // In the template writer a bracketed group without N in its format vanishes for a zero value,
    // so speed 0 drops the RPM part and leaves the rest of the line.
    t.start_cw = "SPINDLE CW ['RPM'6$spindle] TIME 1000";
    t.start_ccw = "SPINDLE CCW ['RPM'6$spindle] TIME 1000";
    t.stop.Empty();
    t.start_wc_cw.Empty();
    t.start_wc_ccw.Empty();
    t.m_bSpindleWithCoolant = 0;
    t.sm_2lines = 0;
    t.Spindle_when = 0;
    t.AUTOMATIC_GEAR_BOX = 1;
    t.VC.Empty();
    t.VM.Empty();
    t.first_move_type = 0;
    // Copied after the codes above are set; done earlier, the mill-turn page would receive the
    // loaded ones.
    config.m_MillTurn.SPINDLE_STOP = t.stop;
    config.m_MillTurn.SPINDLE_START_CW = t.start_cw;
    config.m_MillTurn.SPINDLE_START_CCW = t.start_ccw;

    CMiscPage& m = config.m_Misc;
    m.Toll_Splines = 0.01;  // the host's split tolerance was taken from the loaded value
    m.Defaut_Dir.Empty();
    m.Comments_Uppercase = 1;
    m.Comments_Spaces = 0;
    m.Comments_Start = ";";  // the comment variable was declared with the loaded characters
    m.Comments_End.Empty();
    m.Incremental_moves_type = 0;
    m.Comments_Shape_name = 0;
    m.Comments_Tool = 0;
    m.Comments_Other = 0;

    for (CString& f : config.m_MillTurn.Fct)
        f.Empty();
    config.m_Origins.Defaut_Origin.Empty();
    config.m_Origins.Output_Face_Change = 0;

    // The IMF words: each redeclaration finds its variable by the bound value.
    const int n = CWordFormatsPage::IndexOf('N');
    const int gw = CWordFormatsPage::IndexOf('G');
    const int p = CWordFormatsPage::IndexOf('P');
    const int z = CWordFormatsPage::IndexOf('Z');
    // "06" pads with zeros to six digits, so block 1 is numbered 000001 after the configured N
    // word.
    Pp.Init_Var("var_n", &v.var_n, w.Word[n], "06", static_cast<char>(w.Decim_Forced[n]), kNever);
    Pp.Init_Var("var_goto", &v.var_goto, w.Word[gw], "2", 0, kNever);
    Pp.Init_Var("var_p", &v.var_p, "X", w.Format[p], static_cast<char>(w.Decim_Forced[p]), kNever);
    // B borrows the format and decimal flag of Z from the configuration, so a change to the Z
    // entry also changes B, though var_z itself has a fixed format below.
    Pp.Init_Var("var_b", &v.var_b, "B", w.Format[z], static_cast<char>(w.Decim_Forced[z]), kNever);
    Pp.Init_Var("var_q", &v.var_q, "K", "4N03", 0, kNever);
    Pp.Init_Var("var_i2", &g_varI2, "I", "4", 0, kNever);
    // Lengths count thousandths of a millimetre, so the three decimals must keep their trailing
    // zeros: 12.5 has to read 12500, not 125.
    Pp.Init_Var("var_x", &v.var_x, "X", "4N03", 0, kNever);
    Pp.Init_Var("var_y", &v.var_y, "Y", "4N03", 0, kNever);
    Pp.Init_Var("var_z", &v.var_z, "Z", "4N03", 0, kNever);
    Pp.Init_Var("var_i", &v.var_i, "I", "4N03", 0, kNever);
    Pp.Init_Var("var_j", &v.var_j, "J", "4N03", 0, kNever);
    Pp.Init_Var("var_s", &v.var_s, "RPM", "0", 0, kNever);
    // The space belongs to the word and separates VEL from its number.
    Pp.Init_Var("var_f", &v.var_f, "VEL ", "6", 0, kNever);

    // move_type: a word-only variable; the move writers put the keyword into its word.
    v.move_type = " ";
    Pp.Init_Var_Str("move_type", &v.move_type, "FASTABS||");
    // The entry is declared as a string, then changed in place so that no value follows its word;
    // the test guards against a name that is not found.
    if (VARPP* e = Pp.Get_Var_Top_Address("move_type")) {
        e->Is_Text = 0;
        e->Scale = 0;
        e->Total_Digits = 0;
    }
}
