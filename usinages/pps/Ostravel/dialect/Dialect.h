// The built-in path dialect of the Ostravel plug-in: fixed values imposed on part of the
// configuration and on some output variables after the configuration was read or edited, so
// that every run writes numbered path sections (FILE, DPATH, ORGP, CDEF), TOOLP / CORR / PATH
// headers, one axis per motion line, MOTOR spindle words and ON 6 / OFF 6 coolant texts.
// The configuration file itself is never changed: the dialog is not shown after this step.
#pragma once

class CPpConfigDlg;
struct COstravelVariables;

// Applies every imposed value, in the order of the configuration's sections, then redeclares
// the dialect's output variables. The host's variables must be declared already.
void Ostravel_ApplyDialect(CPpConfigDlg& config, COstravelVariables& v);
