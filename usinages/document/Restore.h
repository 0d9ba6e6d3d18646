// "Restauration de fichier": offered at start when this installation has an autosaved copy;
// restores it under the name of the document it was made from, or purges the copies.
#pragma once

#include "base/CString.h"
#include "ui/Dialog.h"

class CUsinagesDoc;

class CRestore : public CDialog {
public:
    enum { IDD = 555, IDC_RESTORE = 1724, IDC_GO_ON = 1725, IDC_COPIES = 1726 };
    CRestore(CUsinagesDoc* doc, const CString& copyName, CWnd* parent = nullptr);

    // The parts of a copy's name: the document's name ("new" for a copy of an unnamed
    // document, whose name holds "@"), the time stamp (seconds since 1970, -1 when unreadable).
    static void ParseCopyName(const CString& copyName, CString& documentName, bool& unnamed, long long& stamp);
    // The three lines of the list.
    static void DescribeCopy(const CString& copyName, CString lines[3]);

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnRestore();
    void OnGoOn();

private:
    CUsinagesDoc* m_Doc;
    CString m_CopyName;
};

// The restore offer of the document (installed with CUsinagesDoc::SetRestoreDialog).
void RunRestoreDialog(CUsinagesDoc* doc, const CString& copyName);
