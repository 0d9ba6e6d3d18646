// The output variables that the run start declares in the host's variable table, bound to the
// values and texts that the engine keeps, and the handles of the entries that the writers
// change directly (word text, format fields, suffix).
#pragma once

#include "base/CString.h"

struct VARPP;
class CPpConfigDlg;

struct COstravelVariables {
    double test = 0, var_goto = 0, var_x = 0, var_y = 0, var_z = 0, var_a = 0, var_b = 0, var_c = 0;
    double var_na = 0, var_nb = 0, var_nc = 0, var_xn = 0, var_yn = 0, var_zn = 0, var_r = 0, var_q = 0;
    double var_i = 0, var_j = 0, var_k = 0, var_g = 0, var_abs_incre = 0, var_corr_rad = 0, rad_corr_num = 0;
    double var_f = 0, var_p = 0, var_m = 0, var_stop = 0, var_n = 0, feedrate = 0, radius = 0, var_s = 0;
    double var_ltl = 0, var_def_sp = 0, var_def_sp_ext = 0, var_redefinable = 0;
    CString var_pprint, var_partno, var_coolant, var_broche, var_corr_len, gear_code, var_origin;
    // Declared by the dialect: the pause delay and the motion keyword of moves.
    double delay = 0;
    CString move_type;
    // The letters of the three linear axes as the motion lines write them.
    CString AxisLetters[3] = {"X", "Y", "Z"};

    // Looked up once the variables are declared.
    VARPP* h_x = nullptr;
    VARPP* h_y = nullptr;
    VARPP* h_z = nullptr;
    VARPP* h_a = nullptr;
    VARPP* h_b = nullptr;
    VARPP* h_c = nullptr;
    VARPP* h_i = nullptr;
    VARPP* h_j = nullptr;
    VARPP* h_k = nullptr;
    VARPP* h_s = nullptr;
    VARPP* h_corr_rad = nullptr;
    VARPP* h_redefinable = nullptr;
};

// The configuration items that a loaded file may leave untouched, before the run's
// configuration is read: one blank between words, no program and file end blocks, and the
// decimal point of the words I, J, S, X, Y and Z not forced.
void Ostravel_ResetRunConfiguration(CPpConfigDlg& config);
// Once the configuration is known: the host's split tolerance and word separator.
void Ostravel_ApplyRunConfiguration(const CPpConfigDlg& config);

// Declares the run's output variables in the host's table in their order, with the words and
// formats of the configuration, then sets the starting values and last values the run needs
// (on a lathe, machineType 2, the last Y value 0), and the part name into var_partno. FALSE
// when the host refused a declaration (the others are declared and set all the same).
BOOL Ostravel_DeclareVariables(COstravelVariables& v, const CPpConfigDlg& config, int machineType);
