// helpnav's folders and command line: the program and default help folders, the installation
// switch, the full path and tree root of the page first opened, and the page of a text handed
// over by a later start.
#pragma once

#include <vector>

#include "base/CString.h"

// The program folder with its trailing separator (tests may set another one).
CString HelpProgramFolder();
void HelpSetProgramFolder(const CString& folder);

// The default help folder: program folder + string 129 without its leading slashes, else the
// FR, else the EN form (used even when it does not exist).
void GetDefaultHelpFolder(CString* out1, CString* out2 = nullptr);

// The command line: a file to open, the installation flag and page.
class CHelpCommandLineInfo
{
public:
    // One parameter as the framework passes it (a leading "-" or "/" removed when isSwitch).
    void ParseParam(const char* param, bool isSwitch, bool isLast);
    // Every argument after the program's name.
    void ParseCommandLine(const std::vector<CString>& args);

    CString m_strFileName;
    BYTE m_bInstall = 0;
    CString m_strInstallPage;
    // The installation page was missing when the command line was read.
    bool m_bInstallPageMissing = false;
};

// The full path that the first open shows: a drive (or a rooted path) as is, a folder
// relative to the program folder, a bare name in the help of the table's language.
CString HelpFullPath(const CString& path);
// The tree root of that full path: up to its language folder below "Help\", its extension
// dropped.
CString HelpTreeRootOf(const CString& fullPath);
// The last quoted argument of a handed-over command line.
CString HelpLastQuotedArgument(const CString& text);
// The command line a later start hands over: the quoted program path and each quoted
// argument; empty when it would take 256 bytes or more.
CString HelpHandOverText(const CString& program, const std::vector<CString>& args);
