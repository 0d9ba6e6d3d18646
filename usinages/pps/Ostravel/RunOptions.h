// The option text of a post-processing run (the machine's options, as the host hands them
// over): the machine token, the configuration path and whether the configuration dialog is
// asked for. Only whole words count: "-ngc" and "-e" alone, and a word starting with "-m"
// (the machine token, up to the next blank); a hyphen inside a path is part of the path.
#pragma once

#include "base/CString.h"

#include "PpsRunOptions.h"

class CPpConfigDlg;

// Ostravel's options: "-ngc" is taken out as well.
CPpsRunOptions Ostravel_ParseRunOptions(const CString& options);

// Whether the options hold the word "-ngc": RS274NGC output in the configuration's own words
// instead of the path dialect.
bool Ostravel_NgcAsked(const CString& options);

// The configuration step of the run start: reads the configuration the options name, or shows
// the dialog (which loads the remaining option text itself, from Pp.Options). FALSE when the
// user cancels the dialog or when the named configuration cannot be opened (after Load's
// message), so that the run stops before any file is written. The machine token goes to
// config.m_strMachineToken.
BOOL Ostravel_ConfigureRun(CPpConfigDlg& config, const CString& options);
