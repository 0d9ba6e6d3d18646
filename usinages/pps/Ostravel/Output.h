// The NC file of a run and its hand-off: the save dialog's proposal, the NC file and the first
// section file, the temporary section files, and the program the finished file goes to.
#pragma once

#include "base/CString.h"

#include <cstdio>

class CPpConfigDlg;
struct PP_Mivo_MACH_INFOS;

struct COstravelOutput {
    FILE* Nc = nullptr;
    CString NcPath;  // full path chosen in the save dialog ("$full_filename")
    CString NcName;  // its file name ("$filename")
    CString DocumentPath;
    CString DocumentName;  // without folder and extension, empty without document
    FILE* Section = nullptr;  // the first section file
    CString SectionName;

    // Closes and removes the section file, closes the NC file (leaving it under its name).
    void Close();
};

// The save dialog's set-up: the proposed full path, the default extension, the filter.
struct COstravelProposal {
    CString Path;
    CString DefaultExt;
    CString Filter;
};
COstravelProposal Ostravel_ProposeNcFile(const CString& defaultDir, const PP_Mivo_MACH_INFOS& machine,
                                         const CString& dataFolder, const CString& documentPath, const CString& partno);

// Asks for the NC file (the dialog comes back while the chosen path cannot be opened) and opens
// it with the first section file. FALSE on Cancel or when the section file fails.
BOOL Ostravel_Ask(COstravelOutput& out, const CPpConfigDlg& config, const PP_Mivo_MACH_INFOS& machine,
                  const CString& partno);

// A new empty file "TMP..." in the data folder's temp, open for reading and writing; its name
// in 'name'. None, after string 15's message, when it cannot be made.
FILE* Ostravel_OpenSectionFile(CString* name);
