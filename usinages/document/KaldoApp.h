// The maker-wide application base and the shell services that the application, the start-up
// configuration, the main frame and the post-processing host share.
#pragma once

#include <ctime>

#include "base/CString.h"
#include "base/profile.h"
#include "ui/WinApp.h"

// The maker's web site and support address, settings of the build that every program's help
// menu uses (an installation may name others in its profile).
inline constexpr char kKaldoSiteAddress[] = "https://www.tornvale.example";
inline constexpr char kKaldoContactAddress[] = "contact@tornvale.example";

class CKaldoApp : public CWinApp {
public:
    // The program path and its folder (without a trailing separator).
    CKaldoApp();

    CString m_strProgramPath;
    CString m_strProgramFolder;
    CString m_strOtherFolder;   // stays empty in this program
    CString m_strBuildTag;      // its last six characters are the build date DDMMYY
    CString m_strSiteAddress;   // without a trailing "/"
    // The program that the exit starts (the update and version-restore commands set it), and
    // its argument line (split by the command-line rules).
    CString m_strExitProgram;
    CString m_strExitArguments;
};

// Local time through strftime into a 128-character buffer: empty when the time cannot be
// converted, the result does not fit or the format is null. Returns out.
CString& FormatTime(const char* format, CString& out, std::time_t time);
// Opens a file, link or mail address with the desktop's handler, the target passed as one
// argument ("\" turned into "/"); no command line is ever built from the target. The
// launcher's result (above 32 on success).
INT_PTR OpenWithShell(const char* target, int showCommand);
// A web page opened in the desktop's browser; when the desktop has none (its opener missing or
// failing at once), a message says so and gives the address to open by hand. False then.
bool OpenWebPageOrSay(const char* address);
// Starts "<folder>/<program>" with its one argument, without waiting. Nothing for an empty
// program name; false when it could not be started.
bool StartHelpBrowser(const char* folder, const char* program, const char* argument);
// 0 and the value in the buffer, else the system error code.
LONG ReadRegistryString(HKEY root, const char* subKey, char* buffer, DWORD size, const char* valueName);
void GetScreenSize(int& width, int& height);
