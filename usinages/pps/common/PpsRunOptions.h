// The option text of a post-processing run, as the host hands it over (CPp::Options): the
// machine token, the configuration path and whether the configuration dialog is asked for.
// Only whole words count: "-e" alone, and a word starting with "-m" (the machine token, up to
// the next blank); a hyphen inside a path is part of the path. What remains, blanks at both
// ends removed, is the configuration path.
#pragma once

#include "base/CString.h"

struct CPpsRunOptions {
    CString MachineToken;    // "-m..." or empty
    CString ConfigPath;      // what remains, trimmed
    bool EditAsked = false;  // "-e"
    // The dialog is shown: "-e", or no configuration named.
    bool ShowDialog() const { return EditAsked || ConfigPath.IsEmpty(); }
};

// ignoredWords: further whole words that a plug-in takes out without meaning (null-ended list,
// or null for none).
CPpsRunOptions Pps_ParseRunOptions(const CString& options, const char* const* ignoredWords = nullptr);
