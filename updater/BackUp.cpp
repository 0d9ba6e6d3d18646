#include "BackUp.h"

#include <sys/stat.h>

#include <vector>

#include "CopyThreads.h"
#include "FileFunctions.h"
#include "RegistryValue.h"
#include "StopPoint.h"
#include "Unzipper.h"
#include "UpdateErrors.h"
#include "UpdaterLog.h"
#include "base/widetext.h"

namespace {

std::u16string Slashes(std::u16string s)
{
    for (char16_t& c : s)
        if (c == u'\\')
            c = u'/';
    return s;
}

int Kind(const std::u16string& path)
{
    struct stat st{};
    if (::stat(Utf16ToUtf8(Slashes(path)).c_str(), &st) != 0)
        return 0;
    return S_ISDIR(st.st_mode) ? 2 : 1;
}

// The highest folder above the path that does not exist yet (the install creates it), empty
// when the parent exists.
std::u16string TopMissingFolder(const std::u16string& path)
{
    std::u16string p = Slashes(path), top;
    for (;;) {
        const size_t slash = p.rfind(u'/');
        if (slash == std::u16string::npos || slash == 0)
            return top;
        p = p.substr(0, slash);
        if (Kind(p) != 0)
            return top;
        top = p;
    }
}

}  // namespace

bool CBackUp::RecordCreation(CRollbackList& list, const std::u16string& path)
{
    // The folders the item will create go too, the highest first.
    const std::u16string top = TopMissingFolder(path);
    if (!top.empty() && !list.Covers(top) && !list.AddDelete(top))
        return false;
    return list.Covers(path) || list.AddDelete(path);
}

CBackUp::CBackUp(std::u16string rollbackFolder, CRollbackList& list)
    : m_rollbackFolder(std::move(rollbackFolder)), m_list(list)
{
    CUpdaterLog::Instance().Write(u"CBackUp::InitInstance");
}

std::u16string CBackUp::BackupPath(const std::u16string& rollbackFolder, const std::u16string& itemPath)
{
    std::u16string item = Slashes(itemPath);
    // A drive root ("C:/") goes, and the leading "/" of an absolute path.
    if (item.size() >= 3 && item[1] == u':' && item[2] == u'/')
        item = item.substr(3);
    // The item's path as it resolves ("." and ".." taken out, never above its root), so the
    // saved copy stays inside the rollback folder whatever the path was written as.
    std::vector<std::u16string> parts;
    size_t pos = 0;
    while (pos <= item.size()) {
        size_t next = item.find(u'/', pos);
        if (next == std::u16string::npos)
            next = item.size();
        const std::u16string part = item.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == u".")
            continue;
        if (part == u"..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::u16string folder = Slashes(rollbackFolder);
    if (!folder.empty() && folder.back() != u'/')
        folder.push_back(u'/');
    for (size_t i = 0; i < parts.size(); ++i)
        folder += (i ? u"/" : u"") + parts[i];
    return folder;
}

std::u16string CBackUp::SlotFolder() const
{
    // One folder per saved item ("<rollback>/<n>/"), so a folder saved later never overwrites
    // a file saved inside it before.
    std::u16string folder = Slashes(m_rollbackFolder);
    if (!folder.empty() && folder.back() != u'/')
        folder.push_back(u'/');
    return folder + Utf8ToUtf16(std::to_string(m_list.GetCount())) + u"/";
}

void CBackUp::BackUpFile(const std::u16string& path)
{
    CUpdaterLog::Instance().Write(u"BACKUP: start backup of file " + path);
    m_itemPath = path;
    if (m_list.Covers(path)) {
        Done(0);  // its oldest state is saved already
        return;
    }
    if (Kind(path) == 0) {
        Done(RecordCreation(m_list, path) ? 0 : UPDATE_ERROR_COPYFILE);
        return;
    }
    m_backupPath = BackupPath(SlotFolder(), path);
    if (!CreateFilePath(m_backupPath)) {
        Done(UPDATE_ERROR_COPYFILE);
        return;
    }
    m_fileCopy = std::make_shared<CCopyFile>();
    m_fileCopy->SetOwner(std::static_pointer_cast<IUpdaterOwner>(shared_from_this()));
    m_fileCopy->Start();
    m_fileCopy->Start(path, m_backupPath, false);
}

void CBackUp::BackUpFolder(const std::u16string& path)
{
    CUpdaterLog::Instance().Write(u"BACKUP: start backup of folder " + path);
    m_itemPath = path;
    if (m_list.Covers(path)) {
        Done(0);
        return;
    }
    if (Kind(path) == 0) {
        Done(RecordCreation(m_list, path) ? 0 : UPDATE_ERROR_COPYFILE);
        return;
    }
    m_backupPath = BackupPath(SlotFolder(), path);
    // A saved copy left by an earlier run must not mix with this one.
    CFileFunctions::Instance().DeleteFolder(m_backupPath, true);
    if (!CreateFolder(m_backupPath)) {
        Done(UPDATE_ERROR_COPYFILE);
        return;
    }
    m_folderCopy = std::make_shared<CCopyFolder>();
    m_folderCopy->SetOwner(std::static_pointer_cast<IUpdaterOwner>(shared_from_this()));
    m_folderCopy->Start();
    m_folderCopy->Start(path, m_backupPath, false);
}

bool CBackUp::ReadRegistryValue(const std::u16string& keyText, std::u16string& value, int32_t& type)
{
    return ReadRegistryValueText(keyText, value, type);
}

void CBackUp::BackUpRegistryValue(const std::u16string& keyText)
{
    CUpdaterLog::Instance().Write(u"BACKUP: start backup of registry value " + keyText);
    std::u16string value;
    int32_t type = kRegistryTypeUnknown;
    const bool exists = ReadRegistryValue(keyText, value, type);
    const bool added = exists ? m_list.AddRegistry(keyText, value, type, false)
                              : m_list.AddRegistry(keyText, std::u16string(), kRegistryTypeUnknown, true);
    Done(added ? 0 : UPDATE_ERROR_COPYFILE);
}

void CBackUp::BackUpRegistration(const std::u16string& libraryPath)
{
    Done(m_list.AddUnregister(libraryPath) ? 0 : UPDATE_ERROR_COPYFILE);
}

void CBackUp::OnMessage(const UpdaterReport& r)
{
    switch (r.message) {
    case WM_UPDATER_COPYPROGRESS:
        Report(WM_UPDATER_BACKUPPROGRESS, r.wParam, r.lParam);
        break;
    case WM_UPDATER_COPYDONE:
        // The saved copy is whole and synced: only now may the item be changed.
        if (!m_list.AddCopy(m_backupPath, m_itemPath)) {
            Done(UPDATE_ERROR_COPYFILE);
            break;
        }
        UpdaterStopPoint("backup-done");
        Done(0);
        break;
    case WM_UPDATER_ERROR:
        CUpdaterLog::Instance().Write(u"BACKUP: the copy of " + m_itemPath + u" failed");
        Done(UPDATE_ERROR_COPYFILE);
        break;
    default: break;
    }
}

void CBackUp::Done(long result)
{
    Report(WM_UPDATER_BACKUPDONE, result, 0, m_itemPath);
}

int CBackUp::ExitInstance()
{
    for (const std::shared_ptr<CUpdaterTaskThread> w :
         {std::static_pointer_cast<CUpdaterTaskThread>(m_fileCopy), std::static_pointer_cast<CUpdaterTaskThread>(m_folderCopy)})
        if (w) {
            w->Post(WM_UPDATER_CONTROL, CTRL_FINISH);
            w->Join(std::chrono::hours(24));
        }
    CUpdaterLog::Instance().Write(u"CBackUp::ExitInstance");
    return 0;
}
