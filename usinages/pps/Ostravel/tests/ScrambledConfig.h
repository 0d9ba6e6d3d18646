// A configuration whose every stored setting differs from its default: texts hold double
// quotes and line breaks, two of them are far longer than a line of the older readers.
#pragma once

#include <string>

#include "PpConfigDlg.h"

// Fills a configuration with recognisable values, page by page, so that a setting lost, cut short
// or stored in the wrong place can be told by its content. Scrambled builds the usual text from a
// key and a number: "cycle" and 2 give the line cycle 2 "q", then (2e ligne), then fin. Scramble
// changes the object it is given and uses loop indexes as the numbers, which keeps the entries of
// an array apart. It neither saves nor loads; that is left to the caller.
inline CString Scrambled(const char* key, int n = 0)
{
    CString s;
    s.Format("%s %d \"q\"\r\n(2e ligne)\r\nfin", key, n);
    return s;
}

// Meant for a freshly built configuration: the decimal flags are flipped from their current state,
// so a second call would turn them back to where they began.
inline void Scramble(CPpConfigDlg& c)
{
    CGeneralPage& g = c.m_General;
    // The text has quotes inside and one at its very end; a reader stopping at the first quote
    // would return only "PIECE ".
    g.Partno = "PIECE \"A\" 1/2\"";
    // 1500 characters without a break, then three lines with quotes: length, line breaks and
    // quotes are tried in one value.
    g.Start_Prog = CString(std::string(1500, 'S')) + "\r\n" + Scrambled("Start_Prog");
    g.End_Prog = Scrambled("End_Prog");
    g.Char_End_Block = "\"$";
    g.Char_Word_Separator = "_";
    g.Numerotation = 1;
    g.Inc_Num = 5;
    g.first_num = 100;
    g.Arc_Format = 2;
    g.Editor = "C:\\Prog\\edit \"x\".exe";
    g.Num_SProg = 9000;
    g.End_File = Scrambled("End_File");
    g.Arc_Z_Allowed = 1;
    // 90.125, 500.5 and 0.25 are exact in binary, but 0.002 below is not and depends on the digits
    // written and read.
    g.RMaxOpenAngle = 90.125;
    g.ArcsLimitQuadrants = 1;
    g.RMaxRadius = 500.5;
    g.RMinRadius = 0.25;
    g.ArcInvG2G3 = 1;
    g.RFlecheMini = 0.002;

    CDrillCyclesPage& d = c.m_DrillCycles;
    for (int i = 0; i < PP_DRILL_ENTRIES; ++i) {
        d.m_Cycles[i].Template = Scrambled("cycle", i);
        // Modes alternate 0, 1, 0, 1, so entries shifted by one place show up.
        d.m_Cycles[i].Mode = i % 2;
        d.m_Cycles[i].Recall = Scrambled("recall", i);
        d.m_Cycles[i].RecallFlag = 1;
    }
    d.cycle_cancel = "G80 \"c\"";
    d.z_approach_managed_by_cycle = 1;

    CWordFormatsPage& w = c.m_WordFormats;
    for (int i = 0; i < PP_WORD_COUNT; ++i) {
        w.Word[i].Format("W\"%d", i);
        // Odd entries have a plus sign, a leading zero and a point, even ones a minus sign and a
        // comma. The comma also separates the attributes of a stored word line, so it must be read
        // as part of the quoted value.
        w.Format[i] = i % 2 ? "+05.2" : "-3,1";
        w.Decim_Forced[i] = 1 - w.Decim_Forced[i];
    }

    CToolChangePage& t = c.m_ToolChange;
    t.ToolGestCorrLength = 0;
    t.cradius_output_alone = 1;
    t.cancel_cradius_alone = 1;
    t.ToolGestCorrLengthString = "G43 \"H\"";
    t.ToolGestCorrRadString = "D\"1";
    t.ToolChangeMoves = 3;
    t.first_move_type = 4;
    t.stop = "M05\"";
    t.start_cw = "M03\"";
    t.start_ccw = "M04\"";
    // These two codes go with the switch m_bSpindleWithCoolant, left here at its default of 1. On
    // loading, one non-empty code is enough to turn the switch on.
    t.start_wc_cw = "M13\"";
    t.start_wc_ccw = "M14\"";
    t.stop_before_reverse = 1;
    t.Output_When = 2;
    t.sm_2lines = 1;
    for (int k = 0; k < PP_COOLANT_TYPES; ++k) {
        t.Coolant_Start[k] = Scrambled("Start", k);
        t.Coolant_Stop[k] = Scrambled("Stop", k);
    }
    t.Coolant_output = 1;
    t.forced = 1;
    t.Spindle_when = 3;
    t.Reload_first_tool = 1;
    t.ToolChangeBlocks = Scrambled("ToolChangeBlocks");
    t.VR = "G96\"";
    t.VC = "G97\"";
    t.VM = "G92\"";
    // Has to be 0 for the grid below to be stored: with the automatic gearbox no range is written.
    t.AUTOMATIC_GEAR_BOX = 0;
    // Row 0 is the header. Every cell of the other rows is filled, because saving stops at the
    // first incomplete row.
    for (int r = 1; r < PP_GEAR_ROWS; ++r)
        for (int col = 0; col < 3; ++col) {
            CString cell;
            // Row 2, column 1 gives 200"1, so both coordinates can be read back from the text.
            cell.Format("%d\"%d", r * 100, col);
            t.m_Grid.SetItemText(r, col, cell);
        }

    CSubprogramPage& s = c.m_Subprogram;
    s.Sp_Management_Type = 1;
    s.Start_SP = Scrambled("Start_SP");
    s.End_SP = Scrambled("End_SP");
    s.Call_SP = Scrambled("Call_SP");

    CMiscPage& m = c.m_Misc;
    m.Toll_Splines = 0.05;
    m.Defaut_Dir = "C:\\NC \"progs\"";
    m.m_bDefaultDir = 1;
    m.Comments_Spaces = 3;
    m.Comments_Uppercase = 0;
    m.Comments_Start = "\"(";
    m.Comments_End = ")\"";
    m.Incremental_moves_type = 2;
    m.Comments_Shape_name = 0;
    m.Comments_Tool = 0;
    m.Comments_Other = 1;
    m.Pause_Command = "G4 \"P\"";
    m.Feed_Units = 2;
    m.ActivateInsertPause = 1;
    m.Tangency_value = 12.5;
    m.PauseCommand2Insert = "M0 \"x\"";
    m.Units = 2;
    m.Modal_G0 = 1;
    m.Modal_G1 = 1;
    m.Modal_F = 1;

    CTurningCyclesPage& u = c.m_TurningCycles;
    for (int i = 0; i < PP_TURN_ENTRIES; ++i) {
        CTurningCycleEntry& e = u.m_Cycles[i];
        e.Preparation = Scrambled("prep", i);
        e.Threading = Scrambled("thread", i);
        e.Recall = Scrambled("recall", i);
        // The two flags are opposites, 0 and 1 for entry 0, 1 and 0 for entry 1, so an exchange of
        // the two fields is noticed.
        e.RecallFlag = i % 2;
        e.ToolReturn = 1 - i % 2;
        e.Cancel = Scrambled("cancel", i);
    }
    u.ToolPilotPoint = 0;
    u.Xvalues_type_radius = 1;
    u.TourelleInverseX = 1;
    u.InverseCorr = 1;
    u.Ivalues_type_radius = 1;
    u.InverseSign_I = 1;
    u.InverseG2G3 = 1;

    CMillTurnPage& f = c.m_MillTurn;
    for (int i = 0; i < PP_MILLTURN_FUNCTIONS; ++i)
        f.Fct[i] = Scrambled("Fct", i);
    f.Output_XC = 2;
    f.CREF = "$ccur \"c\"";
    f.Xvalues_type_radius = 1;
    f.TourelleInverseX = 1;
    f.InverseCorr = 1;
    f.Ivalues_type_radius = 1;
    f.InverseSign_I = 1;
    f.InverseG2G3 = 1;
    f.Output_XC_drilling = 1;
    f.Xvalues_type_radius_drilling = 1;
    f.TourelleInverseX_drilling = 1;
    f.SPINDLE_STOP = Scrambled("SPINDLE_STOP");
    f.SPINDLE_START_CW = Scrambled("SPINDLE_START_CW");
    f.SPINDLE_START_CCW = Scrambled("SPINDLE_START_CCW");
    f.SPINDLE_BRAKE_ON = Scrambled("SPINDLE_BRAKE_ON");
    f.SPINDLE_BRAKE_OFF = Scrambled("SPINDLE_BRAKE_OFF");
    f.INDEXATION = Scrambled("INDEXATION");

    CSequencePage& q = c.m_Sequence;
    // The number tells the three indexes apart as long as there are at most 3 groups and 20 kinds:
    // block 1, group 2, kind 5 gives (1 * 3 + 2) * 20 + 5 = 105.
    for (int b = 0; b < PP_SEQ_BLOCKS; ++b)
        for (int g2 = 0; g2 < PP_SEQ_GROUPS; ++g2)
            for (int k = 0; k < PP_SEQ_KINDS; ++k)
                q.Fct[b][g2][k] = Scrambled("seq", (b * 3 + g2) * 20 + k);
    // Must follow the loops, which would otherwise replace this long text with the ordinary "seq
    // 105" one.
    q.Fct[1][2][5] = CString(std::string(600, 'L')) + " \"600\"";
    q.ToolListFormat = Scrambled("ToolListFormat");

    COriginsPage& o = c.m_Origins;
    o.Defaut_Origin = "G59 \"P1\"";
    o.Output_Face_Change = 3;
    o.Origin_change_command = Scrambled("Origin_change_command");
    o.User_Command = Scrambled("User_Command");
    o.RotAxis_Command = Scrambled("RotAxis_Command");
    o.OriginType = 2;
}
