// The updater's folders and the path-text helpers. Paths take "\" and "/" and come out in
// POSIX form; every folder text ends with "/". The working folders (log, downloads, backups)
// sit in a folder private to the user, $XDG_CACHE_HOME/mivo/updater/ (mode 0700, owner
// checked, never reached through a symbolic link), not in the shared temporary folder.
#pragma once

#include <string>

class CUpdaterPaths
{
public:
    static CUpdaterPaths& Instance();

    bool InitSystemPaths();
    // From the settings: application folder, updater_temp_<app>/<version>/ and its rollback/.
    bool InitUpdaterPaths();
    std::u16string ExpandVariables(const std::u16string& text) const;

    std::u16string GetUpdaterFolder() const { return m_updater; }
    std::u16string GetProgramFile() const { return m_programFile; }
    std::u16string GetAppFolder() const { return m_app; }
    std::u16string GetUpdaterTempFolder() const { return m_updaterTemp; }
    std::u16string GetRollbackFolder() const { return m_rollback; }
    std::u16string GetTempFolder() const { return m_temp; }
    std::u16string GetProgramFilesFolder() const { return m_programFiles; }
    std::u16string GetSystemFolder() const { return m_system; }
    std::u16string GetUserProfileFolder() const { return m_profile; }
    std::u16string GetAppDataFolder() const { return m_appData; }
    std::u16string GetCommonAppDataFolder() const { return m_commonAppData; }
    std::u16string GetQuickLaunchCurrentUser() const { return m_quickLaunchUser; }
    std::u16string GetStartMenuCurrentUser() const { return m_startMenuUser; }
    std::u16string GetDesktopCurrentUser() const { return m_desktopUser; }
    std::u16string GetQuickLaunchAllUsers() const { return m_quickLaunchAll; }
    std::u16string GetStartMenuAllUsers() const { return m_startMenuAll; }
    std::u16string GetDesktopAllUsers() const { return m_desktopAll; }
    std::u16string GetWindowsFolder() const { return m_windows; }
    std::u16string GetUpdateServerPath() const { return m_serverPath; }
    std::u16string GetUpdateServerFile() const { return m_serverFile; }

private:
    std::u16string m_updater, m_programFile, m_app, m_updaterTemp, m_rollback, m_temp;
    std::u16string m_programFiles, m_system, m_profile, m_appData, m_commonAppData;
    std::u16string m_quickLaunchUser, m_startMenuUser, m_desktopUser, m_quickLaunchAll;
    std::u16string m_startMenuAll, m_desktopAll, m_windows, m_serverPath, m_serverFile;
};

// The user's private folder of the updater, created (0700) when missing; empty when it cannot
// be made safe (not a folder of the user's own, a symbolic link, open to others).
std::string GetPrivateUpdaterFolder();
// Creates the folder and its missing levels below an existing safe base, each 0700, refusing
// symbolic links on the way; true when it exists afterwards as the user's own folder.
bool CreatePrivateFolderTree(const std::string& base, const std::string& relative);

std::u16string ExtractFileName(const std::u16string& path);
std::u16string ExtractFilePath(const std::u16string& path, char16_t separator = u'/');
std::u16string RemoveExtension(const std::u16string& path);
std::u16string GetFileExtension(const std::u16string& path);
// "/" for an absolute path (the one root of this platform), empty otherwise.
std::u16string GetDriveRoot(const std::u16string& path, char16_t separator = u'/');
// The absolute POSIX form (relative to the current folder); empty stays empty.
std::u16string GetFullPath(const std::u16string& path);
