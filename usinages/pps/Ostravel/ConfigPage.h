// A page of the post-processor configuration dialog and, at the same time, the record of
// one group of its settings: the settings are members, whether or not the page's window
// exists. Load reads the group's lines from an open configuration file, Save writes them.
#pragma once

#include "ui/Dialog.h"

#include "DppFile.h"

class CPpConfigDlg;

class CConfigPage : public CDialog {
public:
    CConfigPage(UINT templateId, CPpConfigDlg* config);

    // Read and write the group at the current position of the file; both return TRUE.
    virtual BOOL Load(CDppFile& file) = 0;
    virtual BOOL Save(CDppFile& file) = 0;

    // The configuration object that owns the page.
    CPpConfigDlg* GetConfig() const { return m_pConfig; }
    // The steps that act only on a page shown in the dialog ask this.
    bool HasWindow() const { return GetSafeHwnd() != nullptr; }

protected:
    CPpConfigDlg* m_pConfig;
};
