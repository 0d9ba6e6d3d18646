// Shared by the tests of the tool dialogs: a document that only knows its data folder.
#pragma once

#include <string>

#include "base/CString.h"
#include "tools/MachiningDocument.h"

// Installed as the machining document while it lives.
class CDataFolderDocument : public CMachiningDocument {
public:
    explicit CDataFolderDocument(const std::string& folder) : m_folder(folder.c_str()) { SetMachiningDocument(this); }
    ~CDataFolderDocument() override { SetMachiningDocument(nullptr); }
    int GetGroupRenumbering(const int**, const int**) const override { return 0; }
    COneUsinage* GetEditedOperation() const override { return nullptr; }
    void UpdateToolLinks(CTypedPtrList<CPtrList, CDefUsi*>*) override {}
    void ReportFileError(const char*, bool) override {}
    CString GetDataFolder() const override { return m_folder; }

private:
    CString m_folder;
};
