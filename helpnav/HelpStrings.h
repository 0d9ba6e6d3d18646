// helpnav's string tables (French and English) and its resource numbers.
#pragma once

#include "base/wintypes.h"

enum : UINT {
    IDS_HELP_OPEN_ERROR = 1,        // "Impossible de Modifier ou d'Ouvrir le Document:\n%s Erreur n°:%d"
    IDR_HELP_MAINFRAME = 128,
    IDS_HELP_FOLDER = 129,          // "/Help/FR"
    IDS_HELP_INSTALL_TITLE = 130,
    IDS_HELP_NO_FLASH = 131,
    IDD_HELP_ABOUT = 100,
    IDD_HELP_SEARCH = 171,
    IDD_HELP_DOWNLOAD = 203,
    IDS_HELP_APP_TITLE = 57344,

    ID_HELP_SEARCH = 32779,
    ID_HELP_PREVIOUS = 32780,
    ID_HELP_NEXT = 32781,
    ID_HELP_PRINT = 32782,
    ID_HELP_CONTACT = 32785,
    ID_HELP_DOWNLOAD_VIDEOS = 32792,
    ID_HELP_BACK_TO_INSTALL = 32797,
    ID_HELP_LANGUAGE_DUMMY = 32800,
    ID_HELP_LANGUAGE_FIRST = 221,
    ID_HELP_LANGUAGE_LAST = 240,
    ID_HELP_ABOUT = 57664,
    ID_HELP_FILE_OPEN = 57601,

    IDC_SEARCH_EXPRESSION = 1000,
    IDC_SEARCH_LABEL = 1001,
    IDC_SEARCH_RUN = 1002,
    IDC_SEARCH_RESULTS = 1004,
    IDC_SEARCH_CLEAR = 1006,
    IDC_SEARCH_WORDS = 1007,

    IDC_DOWNLOAD_ANIMATE = 1008,
    IDC_DOWNLOAD_STATUS = 1009,
    IDC_DOWNLOAD_FILE = 1010,
    IDC_DOWNLOAD_PROGRESS = 1011,
    IDC_DOWNLOAD_TIMELEFT = 1012,
    IDC_DOWNLOAD_RATE = 1013,
};

// Registers the table of the language (true: French); the French one unless the user's
// locale asks for English.
void HelpSetLanguage(bool french);
bool HelpLanguageIsFrench();
bool HelpUserLanguageIsFrench();

#include "base/CString.h"
// A text of this program's sources (UTF-8) as Windows-1252.
inline CString HelpT(const char* utf8) { return CString(Utf8ToCp1252(utf8)); }
