/*
 * Overwrites page settings in memory first, then redeclares output variables in the host's table
 * through Pp. The order matters because two declarations read the word page: the decimal flag of N
 * and the word of G. Words and formats of the other redeclared variables are literals here, so the
 * configured ones do not reach them. The declarations bind addresses inside v, which therefore has
 * to outlive the host's use of them.
 */
#include "Dialect.h"

#include "pp_host/PpInterface.h"

#include "PpConfigDlg.h"
#include "RunVariables.h"

namespace {

const double kNever = 9999999999.99999;

} // namespace

// Settings not assigned here keep their loaded values, such as the word page's formats. Page
// values are replaced and not appended to, so applying them again at the next run does not
// accumulate text.
void Ostravel_ApplyDialect(CPpConfigDlg& config, COstravelVariables& v)
{
    CGeneralPage& g = config.m_General;
    g.Numerotation = 0;
    g.Inc_Num = 1;
    g.first_num = 1;
    g.Char_End_Block.Empty();
    g.Arc_Format = 1;
    g.Arc_Z_Allowed = 0;
    g.RMaxRadius = 9999.999;
    g.RMinRadius = 0;
    g.RMaxOpenAngle = 180;
    g.Num_SProg = 21;

    CSubprogramPage& sp = config.m_Subprogram;
    sp.Sp_Management_Type = 0;
    sp.Start_SP = "FILE [''4$num_sp]\nDPATH XY L\nORGP X [#var_x]\nORGP Y [#var_y]\nCDEF 0.01";
    sp.Call_SP = "TOOLP $tool_num [''4$num_sp]\n\rCORR [''4$start_sub_nb]\n\rPATH [''4$start_sub_nb]";
    sp.End_SP.Empty();

    CDrillCyclesPage& d = config.m_DrillCycles;
    // This loop covers the whole table and must come before the next one, or it would wipe the
    // PECK texts. Afterwards entries 0 to 2 have Mode 0 and a template, the others Mode 1 and
    // none.
    for (int i = 0; i < 2 * PP_DRILL_TYPES; ++i) {
        d.m_Cycles[i].Template.Empty();
        d.m_Cycles[i].Recall.Empty();
        d.m_Cycles[i].Mode = 1;
    }
    for (int i = 0; i < 3; ++i) {
        d.m_Cycles[i].Template = "PECK %s %d %s 0";
        d.m_Cycles[i].Recall = "PECK %s %d %s 0";
        d.m_Cycles[i].Mode = 0;
    }
    d.cycle_cancel.Empty();
    // Called once m_Cycles is final; earlier, it could pick up entries that are about to be
    // replaced.
    d.LoadCurrent();

    CToolChangePage& t = config.m_ToolChange;
    t.ToolChangeMoves = 4;
    t.first_move_type = 0;
    t.ToolChangeBlocks = "['TOOL '2$tool_num]";
    // The coolant types all get the same pair of texts, so the type chosen makes no difference to
    // them.
    for (int c = 0; c < PP_COOLANT_TYPES; ++c) {
        t.Coolant_Start[c] = "ON 6";
        t.Coolant_Stop[c] = "OFF 6";
    }
    t.Output_When = 2;
    t.sm_2lines = 0;
    t.stop.Empty();
    t.start_cw.Empty();
    t.start_ccw.Empty();
    t.start_wc_cw.Empty();
    t.start_wc_ccw.Empty();
    t.m_bSpindleWithCoolant = 0;
    t.ToolGestCorrLength = 0;
    t.ToolGestCorrLengthString.Empty();
    t.ToolGestCorrRadString.Empty();
    t.VC.Empty();
    t.VM.Empty();
    t.Spindle_when = 0;
    t.AUTOMATIC_GEAR_BOX = 1;

    CMiscPage& m = config.m_Misc;
    m.Toll_Splines = 0.01;  // the host's split tolerance was taken from the loaded value
    m.Defaut_Dir.Empty();
    m.Comments_Start = ";";  // the comment variables were declared with the loaded characters
    m.Comments_End.Empty();
    m.Comments_Uppercase = 1;
    m.Comments_Spaces = 0;
    m.Incremental_moves_type = 0;
    m.Comments_Shape_name = 0;
    m.Comments_Tool = 0;
    m.Comments_Other = 0;

    COriginsPage& o = config.m_Origins;
    o.Defaut_Origin.Empty();
    o.User_Command.Empty();
    o.Origin_change_command.Empty();
    o.Output_Face_Change = 1;
    o.OriginType = 1;

    for (CString& f : config.m_MillTurn.Fct)
        f.Empty();
    config.m_MillTurn.m_strFunction.Empty();
    config.m_Sequence.ToolListFormat = "FDATA 0.000 ; ORIGIN X TOOL $tool_num ?\nFDATA 0.000 ; ORIGIN Y TOOL $tool_num ?\n"
                                       "FDATA 0.000 ; ORIGIN Z TOOL $tool_num ?\nFDATA 0.000 ; ORIGIN U TOOL $tool_num ?\n"
                                       "FDATA $tool_diam ; DIAMETRE TOOL $tool_num $tool_diam";

    CWordFormatsPage& w = config.m_WordFormats;
    const int s = CWordFormatsPage::IndexOf('S');
    w.Word[s].Empty();
    // The trailing blank separates the word from the number after it. The declaration of var_s
    // repeats this text as a literal, so change both together.
    w.Word[s] = "MOTOR 1 ";

    // Redeclarations: each finds its variable by the bound value and replaces its definition.
    const int n = CWordFormatsPage::IndexOf('N');
    const int gw = CWordFormatsPage::IndexOf('G');
    // The flag is passed as a small number, not as a digit character: a loaded "1" arrives as 1,
    // not as '1'.
    Pp.Init_Var("var_n", &v.var_n, CString(), "4 4", static_cast<char>(w.Decim_Forced[n]), kNever);
    Pp.Init_Var("var_goto", &v.var_goto, w.Word[gw], "2", 0, kNever);
    // An empty word leaves the value without a letter, here and for X, Y, Z and F.
    Pp.Init_Var("var_r", &v.var_r, CString(), "4.3", 0, kNever);
    Pp.Init_Var("var_x", &v.var_x, CString(), "4.3", 0, kNever);
    Pp.Init_Var("var_y", &v.var_y, CString(), "4.3", 0, kNever);
    Pp.Init_Var("var_z", &v.var_z, CString(), "4.3", 0, kNever);
    Pp.Init_Var("var_s", &v.var_s, "MOTOR 1 ", "5.4", 0, kNever);
    Pp.Init_Var("var_f", &v.var_f, CString(), CString(), 0, kNever);
    Pp.Init_Var("delay", &v.delay, " ", "1", 0, kNever);

    // move_type: a word-only variable; the motion writers put the keyword into its word.
    v.move_type = " ";
    // Declared from a one-blank text; the entry is then adjusted below, which has to follow this
    // call because a redeclaration replaces the definition.
    Pp.Init_Var_Str("move_type", &v.move_type, "FASTABS||");
    // If the lookup gives null, the three settings are skipped and the declaration stays as made.
    if (VARPP* e = Pp.Get_Var_Top_Address("move_type")) {
        e->Is_Text = 0;
        e->Scale = 0;
        e->Total_Digits = 0;
    }

    // Indexes 0, 1 and 2 stand for X, Y and Z; the letters are kept here because the words of
    // var_x, var_y and var_z are empty.
    v.AxisLetters[0] = "X";
    v.AxisLetters[1] = "Y";
    v.AxisLetters[2] = "Z";
}
