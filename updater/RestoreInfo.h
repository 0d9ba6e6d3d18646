// The rollback list that the backups fill while an update installs, its journal on disk, the
// restore actions and restoreinfo.xml (the restore information of the last update).
//
// restoreinfo.xml: UTF-16LE after FF FE, root RESTOREINFO (version) with SECTIONS (SECTION name,
// version) and ACTIONS (ACTION type="copy" old new | "delete" location | "registry" key value |
// "unregister" file). Attribute values are escaped. A registry action also carries
// valuetype="<REG_ type number>" and, for a value that did not exist, absent="true"; readers
// that do not know them pass them over.
//
// The journal is the same form, written whole after every action added (temporary file beside
// it, fsync, rename, fsync of the folder), so that a kill never leaves it cut; an updater that
// finds one at its next start rolls the installation back from it
// (RollBackInterruptedInstallation, RollbackTask.h).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

enum RestoreActionKind {
    RESTORE_COPY = 0,
    RESTORE_DELETE = 1,
    RESTORE_REGISTRY = 2,
    RESTORE_UNREGISTER = 3,
};

// The registry value's type recorded with a registry action; kRegistryAbsent: the value did
// not exist (the rollback deletes it).
constexpr int32_t kRegistryTypeUnknown = -1;

struct RollbackEntry {
    int kind = RESTORE_COPY;
    std::u16string first;   // copy: the saved copy; delete: the path; registry: the key; unregister: the file
    std::u16string second;  // copy: the item's location; registry: the old value
    int32_t valueType = kRegistryTypeUnknown;  // registry: REG_SZ, REG_DWORD, REG_BINARY ...
    bool absent = false;                        // registry: the value did not exist
};

class CRollbackList
{
public:
    static constexpr int kCapacity = 1024;
    static CRollbackList& Instance();

    // Each returns whether the entry was added (false for a duplicate, a full list, or a
    // journal that could not be written: the caller must not touch the item then).
    bool AddCopy(const std::u16string& savedCopy, const std::u16string& location);
    bool AddDelete(const std::u16string& path);
    bool AddRegistry(const std::u16string& key, const std::u16string& oldValue, int32_t valueType = REGISTRY_TEXT,
                     bool absent = false);
    bool AddUnregister(const std::u16string& file);

    // Whether a copy or delete entry for the path is listed (its oldest state is saved).
    bool Covers(const std::u16string& path) const;
    int GetCount() const;
    RollbackEntry GetEntry(int index) const;
    std::vector<RollbackEntry> GetEntries() const;
    // Deletes the entries (the count stays until ClearCount); emptying takes both, in order.
    void DeleteAll();
    void ClearCount();
    void Clear()
    {
        DeleteAll();
        ClearCount();
    }

    // From now on the list is journalled to the path with the version text (the application
    // version the rollback returns to). The journal is written at once (empty).
    bool BeginJournal(const std::string& path, const std::u16string& version);
    // Stops journalling; the journal file is removed when remove is set.
    void EndJournal(bool remove);
    const std::string& GetJournalPath() const { return m_journal; }

    static constexpr int32_t REGISTRY_TEXT = 1;  // REG_SZ

private:
    bool Append(const RollbackEntry& entry);
    bool WriteJournal() const;

    mutable std::mutex m_mutex;
    std::vector<RollbackEntry> m_entries;
    int m_count = 0;
    std::string m_journal;
    std::u16string m_journalVersion;
};

class CRestoreActionBase
{
public:
    explicit CRestoreActionBase(int kind) : m_kind(kind) {}
    virtual ~CRestoreActionBase() = default;
    int GetKind() const { return m_kind; }
    // Its line of restoreinfo.xml ("    <ACTION ... />\r\n"), values escaped.
    virtual std::u16string GetLine() const = 0;
    // The action as a rollback entry (the executor takes both forms).
    virtual RollbackEntry ToEntry() const = 0;

private:
    int m_kind;
};

class CRestoreActionCopy : public CRestoreActionBase
{
public:
    CRestoreActionCopy(std::u16string o, std::u16string n)
        : CRestoreActionBase(RESTORE_COPY), oldLocation(std::move(o)), newLocation(std::move(n)) {}
    std::u16string GetLine() const override;
    RollbackEntry ToEntry() const override;
    std::u16string oldLocation, newLocation;
};

class CRestoreActionDelete : public CRestoreActionBase
{
public:
    explicit CRestoreActionDelete(std::u16string l) : CRestoreActionBase(RESTORE_DELETE), location(std::move(l)) {}
    std::u16string GetLine() const override;
    RollbackEntry ToEntry() const override;
    std::u16string location;
};

class CRestoreActionRegistry : public CRestoreActionBase
{
public:
    CRestoreActionRegistry(std::u16string k, std::u16string v, int32_t type = CRollbackList::REGISTRY_TEXT,
                           bool wasAbsent = false)
        : CRestoreActionBase(RESTORE_REGISTRY), key(std::move(k)), value(std::move(v)), valueType(type),
          absent(wasAbsent) {}
    std::u16string GetLine() const override;
    RollbackEntry ToEntry() const override;
    std::u16string key, value;
    int32_t valueType;
    bool absent;
};

class CRestoreActionUnregister : public CRestoreActionBase
{
public:
    explicit CRestoreActionUnregister(std::u16string f) : CRestoreActionBase(RESTORE_UNREGISTER), file(std::move(f)) {}
    std::u16string GetLine() const override;
    RollbackEntry ToEntry() const override;
    std::u16string file;
};

class CRestoreInfo
{
public:
    static constexpr int kCapacity = 1024;
    static CRestoreInfo& Instance();

    void Clear();
    // From the settings' application version, the sections file and the rollback list.
    void Build();
    // The same from given parts (Build's work; also the journal's form).
    void Build(const std::u16string& version, const std::vector<std::pair<std::u16string, std::u16string>>& sections,
               const std::vector<RollbackEntry>& entries);
    // The whole file replaced at once (temporary file, fsync, rename); true on success.
    bool Write(const std::string& path) const;
    // The text Write puts in the file (without its mark).
    std::u16string GetText() const;
    // Clears and reads; true when the file held a well-formed RESTOREINFO element. A damaged
    // file (cut, not well formed) reads nothing.
    bool Read(const std::string& path);
    bool ReadText(const std::u16string& text);

    const std::u16string& GetVersion() const { return m_version; }
    void SetVersion(const std::u16string& v) { m_version = v; }
    int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
    std::pair<std::u16string, std::u16string> GetSection(int index) const { return m_sections[static_cast<size_t>(index)]; }
    void AddSection(const std::u16string& name, const std::u16string& version);
    int GetActionCount() const { return static_cast<int>(m_actions.size()); }
    const CRestoreActionBase* GetAction(int index) const { return m_actions[static_cast<size_t>(index)].get(); }
    void AddAction(std::unique_ptr<CRestoreActionBase> action);
    std::vector<RollbackEntry> GetEntries() const;

private:
    std::u16string m_version;
    std::vector<std::pair<std::u16string, std::u16string>> m_sections;
    std::vector<std::unique_ptr<CRestoreActionBase>> m_actions;
};

// The user's private state folder of the updater, $XDG_STATE_HOME/mivo/updater/<app>/ (each
// level 0700, the user's own, no symbolic link), created when missing; empty when it cannot be
// made safe or the name is no plain folder name.
std::string GetUpdaterStateFolder(const std::u16string& appName);
// restoreinfo.xml and the rollback journal in that folder (empty when there is none).
std::string GetRestoreInfoPath(const std::u16string& appName);
std::string GetRollbackJournalPath(const std::u16string& appName);

// Replaces the file by the bytes at once: a new file beside it (O_EXCL, mode), fsync, rename
// over it, fsync of the folder. False, the old file untouched, on any failure.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, unsigned mode = 0600);
