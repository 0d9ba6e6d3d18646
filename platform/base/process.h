// Starting programs. A program is always started from an argument vector by
// posix_spawn, never through a shell, so no text of an argument can change
// what runs. Arguments are Windows-1252 text and reach the program in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "base/CString.h"
#include "base/dynlib.h"
#include "base/wintypes.h"

struct HWND__;
typedef HWND__* HWND;

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259u

// ShellExecute results at or below 32 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

struct ProcessObject;
typedef ProcessObject* HPROCESS;

// argv[0] names the program: a path ("\" separators accepted; a relative path
// counts from the current folder) or a bare name searched in PATH. A name
// ending in ".exe" that is not found is tried without that extension. The
// child gets the standard streams and the environment of the caller, and no
// other open file. Null on failure, with the reason in GetLastErrorText().
HPROCESS StartProcess(const std::vector<CString>& argv, LPCTSTR workingDirectory = nullptr);
// WAIT_OBJECT_0 when the process has ended, WAIT_TIMEOUT, WAIT_FAILED.
DWORD WaitForProcess(HPROCESS process, DWORD timeoutMs = INFINITE);
// STILL_ACTIVE while it runs; its exit status once ended (128 + the signal
// number when a signal ended it, the code given to TerminateProcess when
// that did).
BOOL GetExitCodeProcess(HPROCESS process, DWORD* exitCode);
BOOL TerminateProcess(HPROCESS process, UINT exitCode);
DWORD GetProcessId(HPROCESS process);
// Frees the handle; a process still running goes on and is reaped when it ends.
BOOL CloseProcessHandle(HPROCESS process);

// Starts, waits without time limit and gives the exit code; false when the
// program could not be started.
BOOL RunProcess(const std::vector<CString>& argv, DWORD* exitCode, LPCTSTR workingDirectory = nullptr);

// Starts the program with its standard output on a pipe, reads that output until the program
// closes it, and waits for its end, all within timeoutMs; a program that overruns the time or
// writes more than maxOutput bytes is ended (by its own id). exitCode is its exit status.
enum { RUN_DONE = 0, RUN_NOT_STARTED, RUN_TIMED_OUT, RUN_TOO_MUCH_OUTPUT };
int RunProcessForOutput(const std::vector<CString>& argv, DWORD timeoutMs, size_t maxOutput, std::string* output,
                        DWORD* exitCode);

// The arguments of a Windows command line, by the Windows rules: blanks and
// tabs separate; double quotes group; 2n back-slashes before a quote give n
// and the quote groups, 2n+1 give n and a literal quote; "" inside a quoted
// part is a literal quote; the first argument (the program) ends at its
// closing quote or first blank, its back-slashes taken as they are.
std::vector<CString> SplitCommandLine(LPCTSTR commandLine);
// Starts the program of a Windows command line (split as above), without
// waiting; above 31 on success, 2 when the program is not found.
UINT WinExec(LPCSTR commandLine, UINT showCommand);

// verb null, "" or "open" (also "explore" for a folder): an executable file
// is started with the parameters (split as a command line) in the folder;
// any other file, folder or link (scheme:...) is handed to xdg-open. Paths
// take "\" separators. Returns a value above 32 on success, else SE_ERR_*.
// Nothing is waited for.
HINSTANCE ShellExecute(HWND owner, LPCTSTR verb, LPCTSTR file, LPCTSTR parameters, LPCTSTR directory,
                       int showCommand);

// Opens a web address with the desktop's opener (xdg-open), the address as its one argument,
// without waiting: only "http://" and "https://" addresses with a host and without
// line breaks or other control characters; FALSE for any other address or when the opener
// cannot be started.
BOOL OpenWebAddress(LPCTSTR address);

#define SEE_MASK_DEFAULT 0x00000000u
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u

struct SHELLEXECUTEINFO {
    DWORD cbSize = sizeof(SHELLEXECUTEINFO);
    ULONG fMask = 0;
    HWND hwnd = nullptr;
    LPCTSTR lpVerb = nullptr;
    LPCTSTR lpFile = nullptr;
    LPCTSTR lpParameters = nullptr;
    LPCTSTR lpDirectory = nullptr;
    int nShow = SW_SHOWNORMAL;
    HINSTANCE hInstApp = nullptr;  // the ShellExecute result
    HPROCESS hProcess = nullptr;   // with SEE_MASK_NOCLOSEPROCESS: the started process (caller closes)
};
typedef SHELLEXECUTEINFO* LPSHELLEXECUTEINFO;

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info);
