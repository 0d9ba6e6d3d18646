// Running applications: the processes of this machine from /proc, found by the base name of
// their program (/proc/<pid>/exe; "comm" is cut to 15 characters and is not used), asked to
// close (SIGTERM) or ended (SIGKILL), only processes of the user. The snapshot method compares
// the whole name without regard to case; the process-status method is the same list with a
// substring test.
#pragma once

#include <string>
#include <sys/types.h>

// -1 and "<unknown>": this is no Windows version of the table.
int GetWindowsVersionName(std::u16string& name, int& platformId);
// Whether the process list can be read (/proc); the tests and the close functions do nothing
// without it.
bool LoadProcessFunctions();
void ReleaseProcessFunctions();

bool IsApplicationRunningToolhelp(const std::u16string& programFileName);
bool IsApplicationRunningPsapi(const std::u16string& programFileName);
void CloseApplicationToolhelp(const std::u16string& programFileName, bool force);
void CloseApplicationPsapi(const std::u16string& programFileName, bool force);
// The lower-case base name of the process's program, "<unknown>" when it cannot be read.
std::u16string GetProcessName(pid_t pid);
// Asks the process to close (SIGTERM, the windows' WM_CLOSE); true to go on (always).
bool CloseProcessWindows(pid_t pid);

class CUpdaterRunState
{
public:
    static CUpdaterRunState& Instance();
    bool IsApplicationClosed() const { return m_closed; }
    void SetApplicationClosed(bool on)
    {
        if (on)
            m_closed = true;
    }
    const std::string& GetSettingsFilePath() const { return m_settingsFile; }
    void SetSettingsFilePath(const std::string& path) { m_settingsFile = path; }

private:
    bool m_closed = false;
    std::string m_settingsFile;
};
