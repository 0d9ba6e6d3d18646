// The application's settings that the document reads: the start-up configuration's folders,
// machine database and background colours, and the program's folder. The application fills
// them at start; tests fill their own.
#pragma once

#include "base/CString.h"

struct CMivoSettings {
    CString machineDatabase;      // machine_database_name
    int activeMachine = 1;        // active_machine_number
    CString systemFilesFolder;    // system_files_folder (the data folder)
    CString usiFolder;            // usi_folder
    CString cyclesFolder;         // cycles_folder
    CString positionsFolder;      // positions_folder
    int bkgColor1 = -1;           // bkg_color_1, -1 none
    int bkgColor2 = -1;
    CString programFolder;        // without a trailing separator
    int units = 0;                // 0 mm, 1 inch
    CString siteAddress;          // the maker's site, without a trailing "/"
    float version = 11.0f;        // the running version
    CString buildTag;             // its last six characters are the build date DDMMYY
    CString videoLink = "https://www.tornvale.example/videos";   // the built-in video link
};

CMivoSettings& MivoSettings();
