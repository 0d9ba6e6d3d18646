// The IMF dialect on the configurable engine: its defaults (before the configuration is read)
// and the values it imposes afterwards, with its output variables.
#pragma once

class CPpConfigDlg;
struct COstravelVariables;

// Defaults a configuration file may override; the machine record was read.
void Pemberon_Defaults(CPpConfigDlg& config, COstravelVariables& v);
// The imposed values and the redeclared words; the host's variables are declared.
void Pemberon_ApplyDialect(CPpConfigDlg& config, COstravelVariables& v);
// The machine's fastest feed in micrometres per second.
int Pemberon_FastFeed(int maxFeedMmPerMin);
