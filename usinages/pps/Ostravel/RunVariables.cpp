/*
 * Declares the output variables of a run to the host, gives them their starting state and passes
 * run-wide settings on. The word formats and comment characters come from the configuration, so it
 * must be loaded before Ostravel_DeclareVariables is called. Within that function the order is
 * fixed: declare, then set values and old values, then fetch the addresses by name.
 */
#include "RunVariables.h"

#include "pp_host/PpInterface.h"

#include "PpConfigDlg.h"

namespace {

const double kNever = 9999999999.99999;  // a last value no real value equals

} // namespace

// The host receives the addresses of members of v, so v must stay in place as long as the host
// uses them.
BOOL Ostravel_DeclareVariables(COstravelVariables& v, const CPpConfigDlg& config, int machineType)
{
    const CWordFormatsPage& words = config.m_WordFormats;
    bool ok = true;
    // A failure only clears ok: the remaining variables are still declared, and the caller learns
    // of it from the final FALSE. The index is tested first, so the format arrays are not read for
    // an unknown letter.
    auto word = [&](const char* name, double* value, char letter, double initial) {
        const int i = CWordFormatsPage::IndexOf(letter);
        if (i < 0 || Pp.Init_Var(name, value, words.Word[i], words.Format[i], static_cast<char>(words.Decim_Forced[i]),
                                 initial) != 0)
            ok = false;
    };
    auto text = [&](const char* name, CString* value, const CString& descriptor) {
        if (Pp.Init_Var_Str(name, value, descriptor) != 0)
            ok = false;
    };
    if (Pp.Init_Var("test", &v.test, "X|9999.999|1|N|N|1||", kNever) != 0)
        ok = false;
    word("var_goto", &v.var_goto, 'G', 99);
    word("var_x", &v.var_x, 'X', kNever);
    word("var_y", &v.var_y, 'Y', kNever);
    word("var_z", &v.var_z, 'Z', kNever);
    word("var_a", &v.var_a, 'A', kNever);
    word("var_b", &v.var_b, 'B', kNever);
    word("var_c", &v.var_c, 'C', kNever);
    // Several variables may share a letter. var_na takes the same format as var_a but has its own
    // storage and its own name at the host.
    word("var_na", &v.var_na, 'A', kNever);
    word("var_nb", &v.var_nb, 'B', kNever);
    word("var_nc", &v.var_nc, 'C', kNever);
    word("var_xn", &v.var_xn, 'X', kNever);
    word("var_yn", &v.var_yn, 'Y', kNever);
    word("var_zn", &v.var_zn, 'Z', kNever);
    word("var_r", &v.var_r, 'R', kNever);
    word("var_q", &v.var_q, 'Q', kNever);
    word("var_i", &v.var_i, 'I', kNever);
    word("var_j", &v.var_j, 'J', kNever);
    word("var_k", &v.var_k, 'K', kNever);
    word("var_g", &v.var_g, 'G', 99);
    word("var_abs_incre", &v.var_abs_incre, 'G', 99);
    word("var_corr_rad", &v.var_corr_rad, 'G', 99);
    word("rad_corr_num", &v.rad_corr_num, 'D', 99);
    word("var_f", &v.var_f, 'F', kNever);
    word("var_p", &v.var_p, 'P', kNever);
    word("var_m", &v.var_m, 'M', kNever);
    word("var_stop", &v.var_stop, 'M', kNever);
    word("var_n", &v.var_n, 'N', kNever);
    word("feedrate", &v.feedrate, 'F', kNever);
    word("radius", &v.radius, 'R', kNever);
    word("var_s", &v.var_s, 'S', kNever);
    word("var_ltl", &v.var_ltl, 'T', kNever);
    if (Pp.Init_Var("var_def_sp", &v.var_def_sp, "N|9999|1|No|N|1||||", 0) != 0)
        ok = false;
    word("var_def_sp_ext", &v.var_def_sp_ext, 'O', 9999);
    // Comments go between the configured comment characters.
    const CString comment = config.m_Misc.Comments_Start + "|" + config.m_Misc.Comments_End + "|";
    text("var_pprint", &v.var_pprint, comment);
    text("var_partno", &v.var_partno, comment);
    text("var_coolant", &v.var_coolant, "||");
    text("var_broche", &v.var_broche, "||");
    text("var_corr_len", &v.var_corr_len, "||");
    text("gear_code", &v.gear_code, "||");
    text("var_origin", &v.var_origin, "||");
    if (Pp.Init_Var("var_redefinable", &v.var_redefinable, CString(), CString(), 1, 999999999.999) != 0)
        ok = false;
    // Comes after the declarations because those carry initial values of their own. The value and
    // the host's old value are set in pairs, for example 0 and 0 for rad_corr_num instead of the
    // declared 99.
    v.var_partno = config.m_General.Partno;
    v.rad_corr_num = 0;
    v.var_corr_rad = 0;
    Pp.Set_Old_Value("rad_corr_num", 0);
    Pp.Set_Old_Value("var_corr_rad", 0);
    Pp.Set_Old_Value_Str("var_corr_len", CString());
    v.var_def_sp_ext = 0;
    v.var_abs_incre = 90;
    Pp.Set_Old_Value("var_abs_incre", 90);
    v.var_coolant.Empty();
    // Only the host's old value is set here, not v.var_c; machine type 2 gets the same treatment
    // for var_y.
    Pp.Set_Old_Value("var_c", 0);
    if (machineType == 2)
        Pp.Set_Old_Value("var_y", 0);

    // Looked up by the names declared above, so this block cannot move ahead of the declarations.
    v.h_x = Pp.Get_Var_Top_Address("var_x");
    v.h_y = Pp.Get_Var_Top_Address("var_y");
    v.h_z = Pp.Get_Var_Top_Address("var_z");
    v.h_a = Pp.Get_Var_Top_Address("var_a");
    v.h_b = Pp.Get_Var_Top_Address("var_b");
    v.h_c = Pp.Get_Var_Top_Address("var_c");
    v.h_i = Pp.Get_Var_Top_Address("var_i");
    v.h_j = Pp.Get_Var_Top_Address("var_j");
    v.h_k = Pp.Get_Var_Top_Address("var_k");
    v.h_s = Pp.Get_Var_Top_Address("var_s");
    v.h_corr_rad = Pp.Get_Var_Top_Address("var_corr_rad");
    v.h_redefinable = Pp.Get_Var_Top_Address("var_redefinable");
    return ok ? TRUE : FALSE;
}

// Changes the configuration in memory only; the file is not written. The decimal flag is cleared
// for these six letters, and the others keep theirs.
void Ostravel_ResetRunConfiguration(CPpConfigDlg& config)
{
    config.m_General.Char_Word_Separator = " ";
    config.m_General.End_Prog.Empty();
    config.m_General.End_File.Empty();
    for (char letter : {'I', 'J', 'S', 'X', 'Y', 'Z'})
        config.m_WordFormats.Decim_Forced[CWordFormatsPage::IndexOf(letter)] = 0;
}

// Run after Ostravel_ResetRunConfiguration, it finds a blank as separator and so switches the
// spacing on.
void Ostravel_ApplyRunConfiguration(const CPpConfigDlg& config)
{
    Pp.Set_Split_Tolerance(config.m_Misc.Toll_Splines);
    const CString& separator = config.m_General.Char_Word_Separator;
    if (separator.IsEmpty()) {
        Pp.Set_Word_Spacing(0, " ");
    } else {
        // Only the first character of the separator counts, so "ab" gives "a"; the array adds the
        // terminating zero that the call needs.
        const char first[2] = {separator[0], 0};
        Pp.Set_Word_Spacing(1, first);
    }
}
