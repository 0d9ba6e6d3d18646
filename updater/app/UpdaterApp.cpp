#include "app/UpdaterApp.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <exception>

#include "CheckVersion.h"
#include "CommandLineParser.h"
#include "DownloadTask.h"
#include "FileFunctions.h"
#include "InstallTask.h"
#include "RestoreInfo.h"
#include "RollbackTask.h"
#include "RunningApps.h"
#include "Internet.h"
#include "UpdateFile.h"
#include "UpdaterLanguage.h"
#include "UpdaterLog.h"
#include "UpdaterPaths.h"
#include "UpdaterSettings.h"
#include "VersionInfo.h"
#include "XmlDocument.h"
#include "base/widetext.h"

namespace {

CUpdaterApp::Windows& AppWindows()
{
    static CUpdaterApp::Windows windows;
    return windows;
}

std::string Narrow(const std::u16string& s)
{
    return Utf16ToUtf8(s);
}

bool IsFile(const std::string& path)
{
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The maker's contact in the parameter error's advice (none in this build: a blank).
constexpr char16_t kDeveloperContact[] = u" ";
constexpr char16_t kDeveloperCredit[] = u"KALDO";
constexpr char16_t kWebAddress[] = u" ";

}  // namespace

CUpdaterApp::CUpdaterApp(std::u16string commandLine) : m_commandLine(std::move(commandLine)) {}

CUpdaterApp::~CUpdaterApp()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

CUpdaterApp::Windows CUpdaterApp::GetWindows() { return AppWindows(); }

void CUpdaterApp::SetWindows(Windows windows)
{
    AppWindows() = std::move(windows);
}

std::u16string CUpdaterApp::JoinArguments(int argc, char** argv)
{
    std::u16string line;
    for (int i = 1; i < argc; ++i) {
        std::u16string a = Utf8ToUtf16(argv[i]);
        if (!line.empty())
            line += u' ';
        if (a.find_first_of(u" \t") != std::u16string::npos && a.find(u'"') == std::u16string::npos)
            line += u"\"" + a + u"\"";
        else
            line += a;
    }
    return line;
}

std::u16string CUpdaterApp::TakeCallerVersion(std::u16string& line)
{
    const size_t at = line.find(u"-cvers=");
    if (at == std::u16string::npos)
        return {};
    size_t end = line.find_first_of(u";, ", at);
    if (end == std::u16string::npos)
        end = line.size();
    std::u16string token = line.substr(at, end - at);
    line.erase(at, std::min(line.size(), end + 1) - at);
    std::u16string v = token.substr(7);
    if (v.size() >= 6) {
        const std::u16string head = v.substr(0, v.size() - 6);
        const std::u16string d = v.substr(v.size() - 6);
        v = head + d.substr(4, 2) + d.substr(2, 2) + d.substr(0, 2);
    }
    return v;
}

CUpdaterApp::RunKind CUpdaterApp::ChooseRun(const std::u16string& line)
{
    if (line.find(u"-proxysettings") != std::u16string::npos)
        return RunKind::ProxySettings;
    if (line.find(u"-restore") != std::u16string::npos)
        return RunKind::Restore;
    if (line.find(u"-log") != std::u16string::npos)
        return RunKind::Log;
    if (line.find(u"-checkforupdates") != std::u16string::npos)
        return RunKind::CheckForUpdates;
    return RunKind::Update;
}

bool CUpdaterApp::TakeSingleInstanceLock(const std::u16string& appName)
{
    const std::string folder = GetPrivateUpdaterFolder();
    if (folder.empty() || appName.empty() || appName.find_first_of(u"/\\") != std::u16string::npos)
        return false;
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + "updater_" + Narrow(appName);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

int CUpdaterApp::Main()
{
    m_exitCode = 0;
    try {
        Start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "updater: %s\n", e.what());
        m_exitCode = -1;
    } catch (...) {
        m_exitCode = -1;
    }
    return m_exitCode;
}

bool CUpdaterApp::Start()
{
    CUpdaterSettings& settings = CUpdaterSettings::Instance();
    CUpdaterPaths& paths = CUpdaterPaths::Instance();
    // (A process of the user's session is an interactive user's: nothing to test.)
    if (!paths.InitSystemPaths())
        return false;
    std::u16string line = m_commandLine;
    m_callerVersion = TakeCallerVersion(line);
    settings.SetCallerVersion(m_callerVersion);
    try {
        const std::u16string named = CUpdaterSettings::GetSettingsFileFromCommandLine(line);
        std::string file = Narrow(named);
        if (!IsFile(file))
            file = Narrow(paths.GetUpdaterFolder()) + "settings.ini";
        settings.LoadSettings(file);
        CUpdaterRunState::Instance().SetSettingsFilePath(file);
        settings.ApplyCommandLine(line);
    } catch (const std::runtime_error& e) {
        const std::u16string message = u"The following exception occurred when parsing parameters:\n\n\"" +
                                       Utf8ToUtf16(e.what()) + u"\".\nCommandline: " + line;
        const std::u16string detail =
            u"Check if the parameters being used are correct.\n\nIf the error keeps occurring, contact the developer at " +
            std::u16string(kDeveloperContact) + u".";
        if (AppWindows().errorDialog)
            AppWindows().errorDialog(u"Parameter parsing error", message, detail);
        else
            std::fprintf(stderr, "Parameter parsing error\n%s\n\n%s\n", Narrow(message).c_str(), Narrow(detail).c_str());
        return false;
    }
    // (No self-update helper is left behind on this platform: the new updater replaces the
    // running one in place.)
    if (!TakeSingleInstanceLock(settings.GetAppName()))
        return false;
    if (!paths.InitUpdaterPaths())
        return false;
    CUpdaterLanguage& language = CUpdaterLanguage::Instance();
    if (settings.GetLanguage() == u"user" && AppWindows().selectLanguage)
        AppWindows().selectLanguage();
    const std::u16string lang = settings.GetLanguage();
    if (lang.empty())
        language.ChooseBySystemLanguage(SystemLanguageId(), paths.GetUpdaterFolder());
    else if (lang != u"user")
        language.Load(Narrow(paths.GetUpdaterFolder()) + "lng/" + Narrow(lang) + ".xml", lang, true);
    // "user" still (the choice closed without OK, or no dialog): the built-in English texts.
    m_commandLine = line;
    // An installation that was killed half way is put back before anything else (the update
    // run does it after its log header, so that its log tells).
    if (ChooseRun(line) != RunKind::Update)
        RollBackInterruptedInstallation();
    RunMode(line);
    language.Reset();
    return true;
}

void CUpdaterApp::RunMode(const std::u16string& line)
{
    switch (ChooseRun(line)) {
    case RunKind::ProxySettings: ShowProxySettings(); break;
    case RunKind::Restore: ShowRestore(); break;
    case RunKind::Log: ShowLog(); break;
    case RunKind::CheckForUpdates: RunCheckForUpdates(); break;
    case RunKind::Update: RunUpdate(); break;
    }
}

void CUpdaterApp::RunCheckForUpdates()
{
    auto run = std::make_shared<CCheckForUpdatesProcess>(CInternet::Instance());
    m_exitCode = run->Run(std::chrono::hours(24));
}

void CUpdaterApp::ShowProxySettings()
{
    if (AppWindows().proxySettings)
        AppWindows().proxySettings();
    else
        std::fprintf(stderr, "updater: the proxy settings dialog is not part of this program\n");
}

void CUpdaterApp::ShowRestore()
{
    if (AppWindows().restore)
        AppWindows().restore();
    else
        std::fprintf(stderr, "updater: the restore dialog is not part of this program\n");
}

void CUpdaterApp::ShowLog()
{
    if (AppWindows().logViewer) {
        AppWindows().logViewer();
        return;
    }
    // Without the viewer's window the last update's log goes to the standard output.
    const std::string path = Narrow(CUpdaterPaths::Instance().GetTempFolder()) +
                             CUpdaterLog::LogFileName(CUpdaterSettings::Instance().GetAppName());
    const std::u16string text = ReadTextFile(path);
    std::string out = Narrow(text);
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void CUpdaterApp::RunUpdate()
{
    const auto started = std::chrono::steady_clock::now();
    CUpdaterSettings& settings = CUpdaterSettings::Instance();
    CUpdaterPaths& paths = CUpdaterPaths::Instance();
    CUpdaterLog& log = CUpdaterLog::Instance();
    log.Open(Narrow(paths.GetTempFolder()) + CUpdaterLog::LogFileName(settings.GetAppName()), false);
    const std::u16string stars = u"*****************************************************";
    log.Write(u"UPDATER LOG FILE");
    log.Write(u"================");
    log.Write(u"");
    log.Write(u"Updater is developed by " + std::u16string(kDeveloperCredit));
    log.Write(u"");
    log.Write(u"Visit " + std::u16string(kWebAddress) + u" for more information.");
    log.Write(u"");
    log.Write(stars);
    CVersionInfo info;
    if (!settings.GetAppLocation().empty() && info.Load(Narrow(settings.GetAppLocation()))) {
        log.Write(u"");
        log.Write(u"Application: " + settings.GetAppName());
        log.Write(u"");
        log.Write(u"Additional application data (begin)");
        log.Write(u"  Application data - product name:    " + Utf8ToUtf16(info.GetProductName()));
        log.Write(u"  Application data - current version: " + Utf8ToUtf16(info.GetFileVersion()));
        log.Write(u"  Application data - developer:       " + Utf8ToUtf16(info.GetCompanyName()));
        log.Write(u"  Application data - internal name:   " + Utf8ToUtf16(info.GetInternalName()));
        log.Write(u"  Application data - copyright:       " + Utf8ToUtf16(info.GetLegalCopyright()));
        log.Write(u"Additional application data (end)");
        log.Write(u"");
        log.Write(stars);
    }
    log.Write(u"");
    log.Write(u"Commandline: " + MaskCommandLinePasswords(m_commandLine));
    log.Write(u"");
    log.Write(stars);
    log.Write(u"");
    log.SetTimestamps(true);
    const int failed = RollBackInterruptedInstallation();
    if (failed >= 0)
        log.Write(u"interrupted installation rolled back from its journal (" + Utf8ToUtf16(std::to_string(failed)) +
                  u" action(s) failed)");

    const std::u16string temp = paths.GetUpdaterTempFolder();
    std::shared_ptr<CUpdaterLoop> loop = AppWindows().makeLoop ? AppWindows().makeLoop(settings.GetMode()) : nullptr;
    auto process = std::make_shared<CUpdateProcess>([temp](int task) -> std::shared_ptr<CUpdaterTaskThread> {
        switch (task) {
        case TASK_CHECKVERSION:
            return std::make_shared<CCheckVersion>(CInternet::Instance());
        case TASK_DOWNLOAD:
            return std::make_shared<CDownload>(CUpdateFile::Instance(), CInternet::Instance(), temp);
        case TASK_INSTALL:
            return std::make_shared<CInstall>(CUpdateFile::Instance(), InstallSetup::FromServices());
        case TASK_ROLLBACK:
            return CRollback::FromServices();
        default:
            return nullptr;
        }
    }, loop);
    CUpdateProcess::Services services;
    services.isApplicationRunning = [](const std::u16string& program) {
        return CFileFunctions::Instance().IsApplicationRunning(program);
    };
    // Asked politely; never ended by force from an event action.
    services.closeApplication = [](const std::u16string& program) {
        return CFileFunctions::Instance().EnsureApplicationClosed(CUpdaterSettings::Instance().GetAppName(), program,
                                                                  10000, nullptr);
    };
    services.closedApplication = [] { return CUpdaterRunState::Instance().IsApplicationClosed(); };
    // restoreinfo.xml in the state folder, and a copy in the sub-folder named by the version
    // installed, which the restore dialog of that running version reads.
    services.writeRestoreInfo = [] {
        const std::u16string app = CUpdaterSettings::Instance().GetAppName();
        const std::string path = GetRestoreInfoPath(app);
        CRestoreInfo& info = CRestoreInfo::Instance();
        info.Build();
        if (path.empty() || !info.Write(path))
            return false;
        const std::u16string version = CUpdateFile::Instance().GetVersion();
        if (version.empty() || version[0] == u'.' || version.find(u'/') != std::u16string::npos)
            return true;
        const std::string folder = GetUpdaterStateFolder(app) + Narrow(version);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        return info.Write(folder + "/restoreinfo.xml");
    };
    services.endInstallation = [] { CRollbackList::Instance().EndJournal(true); };
    services.clearRollbackList = [] { CRollbackList::Instance().Clear(); };
    process->SetServices(services);
    if (AppWindows().prepareProcess)
        AppWindows().prepareProcess(*process);
    process->Run();
    process.reset();

    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    log.SetTimestamps(false);
    log.Write(u"");
    log.Write(u"-------------------------------------");
    log.Write(u"Update took " + FormatElapsedTime(ms) + u" (hh:mm:ss:ms)");
    log.Write(u"-------------------------------------");
    log.Write(u"");
    log.Write(u"Close Updater");
    log.Close();
}
