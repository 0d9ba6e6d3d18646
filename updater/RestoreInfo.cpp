#include "RestoreInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "SectionsFile.h"
#include "UpdaterLog.h"
#include "UpdaterSettings.h"
#include "XmlDocument.h"
#include "base/widetext.h"

namespace {

std::u16string Attr(const std::u16string& value)
{
    return EscapeXmlText(value, 0x100);
}

std::u16string Number(long v)
{
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

std::string Utf16LeWithMark(const std::u16string& text)
{
    std::string bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

std::unique_ptr<CRestoreActionBase> ActionOf(const RollbackEntry& e)
{
    switch (e.kind) {
    case RESTORE_COPY: return std::make_unique<CRestoreActionCopy>(e.first, e.second);
    case RESTORE_DELETE: return std::make_unique<CRestoreActionDelete>(e.first);
    case RESTORE_REGISTRY: return std::make_unique<CRestoreActionRegistry>(e.first, e.second, e.valueType, e.absent);
    case RESTORE_UNREGISTER: return std::make_unique<CRestoreActionUnregister>(e.first);
    default: return nullptr;
    }
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, unsigned mode)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : path.substr(0, slash));
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, mode) == 0;
    size_t at = 0;
    while (ok && at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0)
            ok = false;
        else
            at += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// ---------------------------------------------------------------- rollback list

CRollbackList& CRollbackList::Instance()
{
    static CRollbackList list;
    return list;
}

bool CRollbackList::Append(const RollbackEntry& entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_count >= kCapacity)
        return false;
    for (int i = 0; i < m_count; ++i) {
        const RollbackEntry& e = m_entries[static_cast<size_t>(i)];
        if (entry.kind == RESTORE_COPY && e.kind == RESTORE_COPY && e.second == entry.second)
            return false;
        if (entry.kind == RESTORE_DELETE && e.kind == RESTORE_DELETE && e.first == entry.first)
            return false;
    }
    m_entries.resize(static_cast<size_t>(m_count));
    m_entries.push_back(entry);
    ++m_count;
    if (!m_journal.empty() && !WriteJournal()) {
        // Not journalled, not done: the item stays untouched.
        m_entries.pop_back();
        --m_count;
        CUpdaterLog::Instance().Write(u"ROLLBACK: the journal could not be written");
        return false;
    }
    return true;
}

bool CRollbackList::AddCopy(const std::u16string& savedCopy, const std::u16string& location)
{
    return Append({RESTORE_COPY, savedCopy, location});
}

bool CRollbackList::AddDelete(const std::u16string& path)
{
    return Append({RESTORE_DELETE, path, {}});
}

bool CRollbackList::AddRegistry(const std::u16string& key, const std::u16string& oldValue, int32_t valueType, bool absent)
{
    return Append({RESTORE_REGISTRY, key, oldValue, valueType, absent});
}

bool CRollbackList::AddUnregister(const std::u16string& file)
{
    return Append({RESTORE_UNREGISTER, file, {}});
}

bool CRollbackList::Covers(const std::u16string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < m_count && static_cast<size_t>(i) < m_entries.size(); ++i) {
        const RollbackEntry& e = m_entries[static_cast<size_t>(i)];
        if ((e.kind == RESTORE_COPY && e.second == path) || (e.kind == RESTORE_DELETE && e.first == path))
            return true;
    }
    return false;
}

int CRollbackList::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

RollbackEntry CRollbackList::GetEntry(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 0 || index >= m_count || static_cast<size_t>(index) >= m_entries.size())
        return {};
    return m_entries[static_cast<size_t>(index)];
}

std::vector<RollbackEntry> CRollbackList::GetEntries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<RollbackEntry> out(m_entries.begin(),
                                   m_entries.begin() + std::min<size_t>(m_entries.size(), static_cast<size_t>(m_count)));
    return out;
}

void CRollbackList::DeleteAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

void CRollbackList::ClearCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count = 0;
    if (!m_journal.empty())
        WriteJournal();
}

bool CRollbackList::BeginJournal(const std::string& path, const std::u16string& version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_journal = path;
    m_journalVersion = version;
    if (path.empty())
        return true;
    if (!WriteJournal()) {
        m_journal.clear();
        return false;
    }
    return true;
}

void CRollbackList::EndJournal(bool remove)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (remove && !m_journal.empty())
        ::unlink(m_journal.c_str());
    m_journal.clear();
}

bool CRollbackList::WriteJournal() const
{
    CRestoreInfo info;
    std::vector<RollbackEntry> entries(m_entries.begin(),
                                       m_entries.begin() + std::min<size_t>(m_entries.size(), static_cast<size_t>(m_count)));
    info.Build(m_journalVersion, {}, entries);
    return info.Write(m_journal);
}

// ---------------------------------------------------------------- restore actions

std::u16string CRestoreActionCopy::GetLine() const
{
    return u"    <ACTION type=\"copy\" old=\"" + Attr(oldLocation) + u"\" new=\"" + Attr(newLocation) + u"\" />\r\n";
}

RollbackEntry CRestoreActionCopy::ToEntry() const
{
    return {RESTORE_COPY, oldLocation, newLocation};
}

std::u16string CRestoreActionDelete::GetLine() const
{
    return u"    <ACTION type=\"delete\" location=\"" + Attr(location) + u"\" />\r\n";
}

RollbackEntry CRestoreActionDelete::ToEntry() const
{
    return {RESTORE_DELETE, location, {}};
}

std::u16string CRestoreActionRegistry::GetLine() const
{
    std::u16string line = u"    <ACTION type=\"registry\" key=\"" + Attr(key) + u"\" value=\"" + Attr(value) + u"\"";
    if (valueType >= 0)
        line += u" valuetype=\"" + Number(valueType) + u"\"";
    if (absent)
        line += u" absent=\"true\"";
    return line + u" />\r\n";
}

RollbackEntry CRestoreActionRegistry::ToEntry() const
{
    return {RESTORE_REGISTRY, key, value, valueType, absent};
}

std::u16string CRestoreActionUnregister::GetLine() const
{
    return u"    <ACTION type=\"unregister\" file=\"" + Attr(file) + u"\" />\r\n";
}

RollbackEntry CRestoreActionUnregister::ToEntry() const
{
    return {RESTORE_UNREGISTER, file, {}};
}

// ---------------------------------------------------------------- restore information

CRestoreInfo& CRestoreInfo::Instance()
{
    static CRestoreInfo info;
    return info;
}

void CRestoreInfo::Clear()
{
    m_version.clear();
    m_sections.clear();
    m_actions.clear();
}

void CRestoreInfo::AddSection(const std::u16string& name, const std::u16string& version)
{
    if (static_cast<int>(m_sections.size()) < kCapacity)
        m_sections.emplace_back(name, version);
}

void CRestoreInfo::AddAction(std::unique_ptr<CRestoreActionBase> action)
{
    if (action && static_cast<int>(m_actions.size()) < kCapacity)
        m_actions.push_back(std::move(action));
}

void CRestoreInfo::Build()
{
    const CSectionsFile& sections = CSectionsFile::Instance();
    std::vector<std::pair<std::u16string, std::u16string>> list;
    for (int i = 0; i < sections.GetCount(); ++i)
        list.push_back(sections.GetAt(i));
    Build(CUpdaterSettings::Instance().GetAppVersion(), list, CRollbackList::Instance().GetEntries());
}

void CRestoreInfo::Build(const std::u16string& version,
                         const std::vector<std::pair<std::u16string, std::u16string>>& sections,
                         const std::vector<RollbackEntry>& entries)
{
    Clear();
    m_version = version;
    for (const auto& s : sections)
        AddSection(s.first, s.second);
    for (const RollbackEntry& e : entries)
        AddAction(ActionOf(e));
}

std::vector<RollbackEntry> CRestoreInfo::GetEntries() const
{
    std::vector<RollbackEntry> out;
    for (const auto& a : m_actions)
        out.push_back(a->ToEntry());
    return out;
}

std::u16string CRestoreInfo::GetText() const
{
    std::u16string text = u"<RESTOREINFO version=\"" + Attr(m_version) + u"\">\r\n  <SECTIONS>\r\n";
    for (const auto& s : m_sections)
        text += u"    <SECTION name=\"" + Attr(s.first) + u"\" version=\"" + Attr(s.second) + u"\" />\r\n";
    text += u"  </SECTIONS>\r\n  <ACTIONS>\r\n";
    for (const auto& a : m_actions)
        text += a->GetLine();
    text += u"  </ACTIONS>\r\n</RESTOREINFO>";
    return text;
}

bool CRestoreInfo::Write(const std::string& path) const
{
    if (path.empty())
        return false;
    return ReplaceFileAtomically(path, Utf16LeWithMark(GetText()), 0600);
}

bool CRestoreInfo::Read(const std::string& path)
{
    Clear();
    return ReadText(ReadTextFile(path));
}

bool CRestoreInfo::ReadText(const std::u16string& text)
{
    Clear();
    if (text.empty())
        return false;
    CXmlDocument doc;
    if (!doc.SetDoc(text) || !doc.IsWellFormed())
        return false;
    if (!doc.FindElem(u"RESTOREINFO"))
        return false;
    m_version = doc.GetAttrib(u"version");
    doc.IntoElem();
    if (doc.FindElem(u"SECTIONS")) {
        doc.IntoElem();
        while (doc.FindElem(u"SECTION"))
            AddSection(doc.GetAttrib(u"name"), doc.GetAttrib(u"version"));
        doc.OutOfElem();
    }
    doc.ResetMainPos();
    if (!doc.FindElem(u"ACTIONS"))
        return true;
    doc.IntoElem();
    while (doc.FindElem(u"ACTION")) {
        const std::u16string type = doc.GetAttrib(u"type");
        if (type == u"copy")
            AddAction(std::make_unique<CRestoreActionCopy>(doc.GetAttrib(u"old"), doc.GetAttrib(u"new")));
        else if (type == u"delete")
            AddAction(std::make_unique<CRestoreActionDelete>(doc.GetAttrib(u"location")));
        else if (type == u"registry") {
            const std::u16string t = doc.GetAttrib(u"valuetype");
            int32_t valueType = kRegistryTypeUnknown;  // restored as text
            if (!t.empty()) {
                const std::string n = Utf16ToUtf8(t);
                char* end = nullptr;
                const long v = std::strtol(n.c_str(), &end, 10);
                if (end && *end == 0 && v >= 0 && v <= 11)
                    valueType = static_cast<int32_t>(v);
            }
            AddAction(std::make_unique<CRestoreActionRegistry>(doc.GetAttrib(u"key"), doc.GetAttrib(u"value"), valueType,
                                                               doc.GetAttrib(u"absent") == u"true"));
        }
        else if (type == u"unregister")
            AddAction(std::make_unique<CRestoreActionUnregister>(doc.GetAttrib(u"file")));
    }
    doc.OutOfElem();
    return true;
}
