// The update description (updatefile.xml, root UPDATEINFO): its model, its readers for the
// plain and the "enc" form, the update events and the self-update description. Every file is
// taken only after its maker's signature verified (UpdateTrust.h).
#pragma once

#include "UpdateErrors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CXmlDocument;

// One source address of a download, the credentials kept apart from the address text.
struct CDownloadSource
{
    std::u16string address;
    std::u16string userName;
    std::u16string password;
};

class CFileAction
{
public:
    explicit CFileAction(std::u16string type) : m_type(std::move(type)) {}
    virtual ~CFileAction() = default;
    const std::u16string& GetType() const { return m_type; }

private:
    std::u16string m_type;
};

class CFileActionDownload : public CFileAction
{
public:
    static constexpr int kMaxLocations = 100;
    CFileActionDownload() : CFileAction(u"download") {}
    std::vector<CDownloadSource> sources;
    std::u16string destination;
    bool flag = true;
    // The SHA-256 digest (hexadecimal) of the file fetched, from the signed description.
    std::u16string sha256;
    int GetLocationCount() const { return static_cast<int>(sources.size()); }
    const std::u16string& GetLocation(int i) const { return sources[static_cast<size_t>(i)].address; }
};

class CFileActionCopy : public CFileAction
{
public:
    CFileActionCopy() : CFileAction(u"copy") {}
    std::u16string oldLocation, newLocation;
    bool overwrite = false;
};

class CFileActionRun : public CFileAction
{
public:
    CFileActionRun() : CFileAction(u"run") {}
    std::u16string location, parameters;
    bool wait = false;
};

class CFileActionDelete : public CFileAction
{
public:
    CFileActionDelete() : CFileAction(u"delete") {}
    std::u16string location;
    bool askUser = false;
};

class CFileActionUnzip : public CFileAction
{
public:
    CFileActionUnzip() : CFileAction(u"unzip") {}
    std::u16string location, destination;
};

class CFileActionSetFileAttr : public CFileAction
{
public:
    CFileActionSetFileAttr() : CFileAction(u"setfileattr") {}
    std::u16string location;
    uint32_t attributes = 0x80;
};

class CFileActionRegister : public CFileAction
{
public:
    CFileActionRegister() : CFileAction(u"register") {}
    std::u16string location;
    bool askUser = true;
};

class CSectionData
{
public:
    virtual ~CSectionData() = default;
    std::u16string name, title, version, description, parent, url;
    bool checked = true, enabled = true, selected = true;
    bool IsChecked() const { return checked; }
    bool IsEnabled() const { return enabled; }
    bool IsSelected() const { return selected; }
    void SetSelected(bool on) { selected = on; }
};

class CFileData
{
public:
    static constexpr int kMaxActions = 1024;
    virtual ~CFileData() = default;
    std::u16string name, location, version, date, hash, check, section;
    int GetActionCount() const { return static_cast<int>(m_actions.size()); }
    CFileAction* GetAction(int i) const { return m_actions[static_cast<size_t>(i)].get(); }
    // False (the action dropped) when the file holds kMaxActions already.
    bool AddAction(std::unique_ptr<CFileAction> action);
    bool IsPending() const { return m_pending; }
    void SetPending(bool on) { m_pending = on; }

private:
    std::vector<std::unique_ptr<CFileAction>> m_actions;
    bool m_pending = true;
};

class CIniData
{
public:
    virtual ~CIniData() = default;
    std::u16string location, group, key, value;
};

class CRegistryData
{
public:
    virtual ~CRegistryData() = default;
    std::u16string type, key, value;
};

class CShortcutData
{
public:
    virtual ~CShortcutData() = default;
    std::u16string targetFile, parameters, workingDirectory, linkFile, iconFile, description;
    int32_t showMode = 1;
    int32_t iconIndex = 0;
};

struct CPopupMenuItem
{
    std::u16string text, location, parameters, bitmap;
    // The bitmap's credentials, kept apart from its address.
    CDownloadSource bitmapSource;
};

struct CFeature
{
    std::u16string text, link;
};

// ---- Events ----

class CEventAction
{
public:
    std::u16string type;
    std::u16string location, parameters;   // run
    std::u16string mode;                   // setmode
    std::u16string title, fileName;        // closeapplication, shownotifier (title)
    bool askUser = true;                   // closeapplication
    std::u16string description;            // shownotifier
};

class CEventData
{
public:
    static constexpr int kMaxActions = 1024;
    virtual ~CEventData() = default;
    // The new action's index, -1 when the event holds kMaxActions already.
    int AddAction(const CEventAction& action);
    const CEventAction& GetAction(int i) const { return m_actions[static_cast<size_t>(i)]; }
    int GetActionCount() const { return static_cast<int>(m_actions.size()); }
    void Clear() { m_actions.clear(); }

private:
    std::vector<CEventAction> m_actions;
};

class CEventList
{
public:
    enum { ONNEWVERSION = 0, ONNONEWVERSION = 1, BEFOREHTMLMESSAGE = 2, AFTERHTMLMESSAGE = 3,
           BEFORELICENSE = 4, AFTERLICENSE = 5, BEFORESELECTUPDATE = 8, AFTERSELECTUPDATE = 9,
           BEFOREDOWNLOAD = 10, AFTERDOWNLOAD = 11, BEFOREINSTALL = 12, AFTERINSTALL = 13,
           BEFOREROLLBACK = 14, AFTERROLLBACK = 15, ONCLOSE = 16, kEventCount = 17 };
    static CEventList& Instance();
    CEventData& GetEvent(int index) { return m_events[static_cast<size_t>(index)]; }
    // The cursor on EVENTS: reads every event element and returns to EVENTS.
    void ReadEvents(CXmlDocument& doc);
    // The cursor on one event element: one action per ACTION of a known type.
    void ReadEventActions(CXmlDocument& doc, CEventData& event);
    // The element name of an event, empty for 6 and 7.
    static const char16_t* EventName(int index);
    void Clear();

private:
    CEventData m_events[kEventCount];
};

// ---- Self-update ----

class CSelfUpdateInfo
{
public:
    static CSelfUpdateInfo& Instance();
    CSelfUpdateInfo();
    // Reads selfupdate.xml after its signature verified; false when it was refused.
    bool Read(const std::string& path);
    std::u16string location, version, sha256;
    // The running updater's "FileVersion".
    static std::u16string RunningVersion();
};

// ---- The update description ----

class CUpdateFile
{
public:
    static constexpr int kMaxSections = 1024, kMaxFiles = 1024, kMaxIni = 1024, kMaxRegistry = 1024;
    static constexpr int kMaxFeatures = 5, kMaxPopupItems = 10, kMaxShortcuts = 1024, kMaxConstants = 1024;

    static CUpdateFile& Instance();
    CUpdateFile() = default;

    // Loads, checks and reads one update file into the model; true when every element read.
    // A file whose signature does not verify is refused before anything of it is read
    // (GetLastError() then answers UPDATE_ERROR_FILECORRUPT with the file's name).
    bool Parse(const std::string& path);
    // The LOCATION of the file's SEQUENCE when the application is older than its
    // MINIMUMVERSION, else empty (also for a refused file: see GetLastError()).
    std::u16string GetSequenceLocation(const std::string& path);
    // Fills the document from a signed file of either form; false when refused.
    bool LoadDocument(const std::string& path, CXmlDocument& doc);
    // The document of a file's bytes of either form (no signature check: the caller has one).
    void DecodeDocument(const std::string& bytes, CXmlDocument& doc);
    // The text of a plain file's bytes: UTF-16LE after FF FE, else ANSI text to its first NUL.
    static std::u16string ReadTextFile(const std::string& bytes);
    bool ParseDocument(CXmlDocument& doc);
    // Adds the self-update to the description when it applies (the running updater older).
    void PrepareSelfUpdate(const std::string& path);

    std::u16string ReplaceConstants(const std::u16string& text) const;
    std::u16string ExpandValue(const std::u16string& text) const { return ReplaceConstants(text); }

    // Empties the tables and resets the values (the controller at the end of a run).
    void Clear();

    UpdateError GetLastError() const { return m_lastError; }
    const std::u16string& GetLastErrorFile() const { return m_lastErrorFile; }
    // Told the name of every reader step that sees the file's content (tests watch it).
    void SetReaderHook(std::function<void(const char*)> hook) { m_readerHook = std::move(hook); }

    const std::u16string& GetVersion() const { return m_version; }
    const std::u16string& GetLicenseText() const { return m_license; }
    const std::u16string& GetHtmlMessageUrl() const { return m_htmlUrl; }
    int32_t GetHtmlMessageTime() const { return m_htmlTime; }
    int GetCloseApplicationMode() const { return m_closeMode; }
    bool IsCheckSeparately() const { return m_checkSeparately; }
    bool IsRollbackEnabled() const { return m_rollback; }
    bool IsShowErrors() const { return m_showErrors; }
    bool IsSelfUpdate() const { return m_selfUpdate; }
    bool IsResumeDownloads() const { return m_resume; }
    bool IsForceUpdate() const { return m_forceUpdate; }
    bool IsAskUserForShortcuts() const { return m_askShortcuts; }
    bool IsShortcutsAskUser() const { return m_askShortcuts; }
    // Whether the shortcuts are made at the end of the installation (the wizard's finish page
    // sets the user's choice).
    bool IsCreateShortcuts() const { return m_createShortcuts; }
    void SetCreateShortcuts(bool on) { m_createShortcuts = on; }
    bool IsProceed() const { return m_proceed; }
    void SetProceed(bool on) { m_proceed = on; }

    int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
    CSectionData* GetSection(int i) const { return m_sections[static_cast<size_t>(i)].get(); }
    int GetFileCount() const { return static_cast<int>(m_files.size()); }
    CFileData* GetFile(int i) const { return m_files[static_cast<size_t>(i)].get(); }
    int GetIniCount() const { return static_cast<int>(m_ini.size()); }
    CIniData* GetIni(int i) const { return m_ini[static_cast<size_t>(i)].get(); }
    int GetRegistryCount() const { return static_cast<int>(m_registry.size()); }
    CRegistryData* GetRegistry(int i) const { return m_registry[static_cast<size_t>(i)].get(); }
    int GetFeatureCount() const { return static_cast<int>(m_features.size()); }
    const CFeature& GetFeature(int i) const { return m_features[static_cast<size_t>(i)]; }
    int GetPopupMenuItemCount() const { return static_cast<int>(m_popup.size()); }
    const CPopupMenuItem& GetPopupMenuItem(int i) const { return m_popup[static_cast<size_t>(i)]; }
    int GetShortcutCount() const { return static_cast<int>(m_shortcuts.size()); }
    CShortcutData* GetShortcut(int i) const { return m_shortcuts[static_cast<size_t>(i)].get(); }
    int GetConstantCount() const { return static_cast<int>(m_constants.size()); }

    // The readers, on their element; false after a parse-error log line.
    bool ReadConstants(CXmlDocument& doc);
    bool ReadHtmlMessage(CXmlDocument& doc);
    bool ReadGeneral(CXmlDocument& doc);
    bool ReadFeatures(CXmlDocument& doc);
    bool ReadSections(CXmlDocument& doc, const std::u16string& parent);
    bool ReadFiles(CXmlDocument& doc);
    bool ReadDownloadAction(CXmlDocument& doc, CFileData& file);
    bool ReadCopyAction(CXmlDocument& doc, CFileData& file);
    bool ReadDeleteAction(CXmlDocument& doc, CFileData& file);
    bool ReadRunAction(CXmlDocument& doc, CFileData& file);
    bool ReadUnzipAction(CXmlDocument& doc, CFileData& file);
    bool ReadSetFileAttrAction(CXmlDocument& doc, CFileData& file);
    bool ReadRegisterAction(CXmlDocument& doc, CFileData& file);
    bool ReadIni(CXmlDocument& doc);
    bool ReadRegistry(CXmlDocument& doc);
    bool ReadPopupMenu(CXmlDocument& doc);
    bool ReadShortcuts(CXmlDocument& doc);

    // A download address with the credential variables: they become the source's credentials
    // when the address's host is the configured update host, and are dropped from the text
    // in every case.
    CDownloadSource MakeDownloadSource(const std::u16string& expanded) const;

private:
    void Hook(const char* step) const
    {
        if (m_readerHook)
            m_readerHook(step);
    }
    void Refuse(const std::u16string& name);
    std::u16string DownloadDestination(const std::u16string& destination, bool hasDestination,
                                       const std::vector<CDownloadSource>& sources) const;

    std::vector<std::unique_ptr<CSectionData>> m_sections;
    std::vector<std::unique_ptr<CFileData>> m_files;
    std::vector<std::unique_ptr<CIniData>> m_ini;
    std::vector<std::unique_ptr<CRegistryData>> m_registry;
    std::vector<CFeature> m_features;
    std::vector<CPopupMenuItem> m_popup;
    std::vector<std::unique_ptr<CShortcutData>> m_shortcuts;
    std::vector<std::pair<std::u16string, std::u16string>> m_constants;
    std::u16string m_version, m_license, m_htmlUrl;
    int32_t m_htmlTime = 0;
    int m_closeMode = 1;
    bool m_checkSeparately = false, m_rollback = false, m_showErrors = true, m_selfUpdate = true;
    bool m_resume = true, m_forceUpdate = false, m_askShortcuts = true, m_proceed = true;
    bool m_createShortcuts = true;
    UpdateError m_lastError = UPDATE_ERROR_NONE;
    std::u16string m_lastErrorFile;
    std::function<void(const char*)> m_readerHook;
};

// Four-digit hexadecimal groups to characters (an incomplete last group counts its digits).
std::u16string DecodeHexText(const std::u16string& text);
// The progress weight of one file action for the installation ("registry" and "ini" too).
int GetInstallActionWeight(const CFileAction& action);
int GetInstallActionWeight(const std::u16string& type, const std::u16string& location);
// The number of entries of a zip archive (its end record), 0 when it is none.
int CountZipEntries(const std::u16string& path);
