// The backup of one install item: the old file or folder copied into the rollback folder (the
// copy synced before it counts), the old registry value read with its type, or the library's
// registration noted, and the matching restore action appended to the rollback list (and so to
// its journal). Reports WM_UPDATER_BACKUPPROGRESS while copying and WM_UPDATER_BACKUPDONE at
// the end: wParam 0 when the old state is saved, else UPDATE_ERROR_COPYFILE (the copy failed or
// the action could not be recorded; the item must then not be touched).
#pragma once

#include <memory>
#include <string>

#include "RestoreInfo.h"
#include "TaskThread.h"

class CCopyFile;
class CCopyFolder;

class CBackUp : public CUpdaterTaskThread
{
public:
    CBackUp(std::u16string rollbackFolder, CRollbackList& list);
    // The operations are called right after Start, on the owner's thread.
    void BackUpFile(const std::u16string& path);
    void BackUpFolder(const std::u16string& path);
    void BackUpRegistryValue(const std::u16string& keyText);
    void BackUpRegistration(const std::u16string& libraryPath);

    // The rollback folder followed by the item's path without its root.
    static std::u16string BackupPath(const std::u16string& rollbackFolder, const std::u16string& itemPath);
    // Reads a registry value named by a key text (root name in any case, sub-key, value name):
    // its text, its type and whether it exists.
    // Records the deletes that undo the creation of the path: the highest folder above it that
    // does not exist yet, then the path itself. False when the list cannot take them.
    static bool RecordCreation(CRollbackList& list, const std::u16string& path);
    static bool ReadRegistryValue(const std::u16string& keyText, std::u16string& value, int32_t& type);

protected:
    void OnMessage(const UpdaterReport& report) override;
    int ExitInstance() override;

private:
    void Done(long result);

    std::u16string m_rollbackFolder;
    CRollbackList& m_list;
    std::u16string m_itemPath, m_backupPath;
    std::shared_ptr<CCopyFile> m_fileCopy;
    std::shared_ptr<CCopyFolder> m_folderCopy;
};
