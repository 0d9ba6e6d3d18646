// The modeless find and replace dialogs: the text to find (and its replacement), whole
// case, the direction of a find, and the buttons Find Next, Replace, Replace All and Cancel.
// Each press is handed to the owner's callback, which reads what was asked.
#pragma once

#include "ui/Dialog.h"

#include <functional>

enum : DWORD {
    FR_DOWN = 0x1,
    FR_MATCHCASE = 0x4,
    FR_FINDNEXT = 0x8,
    FR_REPLACE = 0x10,
    FR_REPLACEALL = 0x20,
    FR_DIALOGTERM = 0x40,
};

class CFindReplaceDialog : public CDialog {
public:
    enum {
        IDC_FR_FIND_LABEL = 1088, IDC_FR_FIND = 1152, IDC_FR_REPLACE_LABEL = 1089, IDC_FR_REPLACE = 1153,
        IDC_FR_MATCHCASE = 1041, IDC_FR_UP = 1056, IDC_FR_DOWN = 1057, IDC_FR_REPLACE_ONE = 1024,
        IDC_FR_REPLACE_ALL = 1025,
    };
    CFindReplaceDialog();

    // Modeless, shown at once; flags FR_DOWN and FR_MATCHCASE give the start state.
    BOOL Create(BOOL findDialogOnly, LPCTSTR findWhat, LPCTSTR replaceWith = nullptr, DWORD flags = FR_DOWN,
                CWnd* parent = nullptr);
    BOOL IsFindOnly() const { return m_bFindOnly; }

    CString GetFindString() const { return m_strFind; }
    CString GetReplaceString() const { return m_strReplace; }
    BOOL SearchDown() const { return (m_flags & FR_DOWN) != 0; }
    BOOL MatchCase() const { return (m_flags & FR_MATCHCASE) != 0; }
    BOOL FindNext() const { return (m_flags & FR_FINDNEXT) != 0; }
    BOOL ReplaceCurrent() const { return (m_flags & FR_REPLACE) != 0; }
    BOOL ReplaceAll() const { return (m_flags & FR_REPLACEALL) != 0; }
    BOOL IsTerminating() const { return (m_flags & FR_DIALOGTERM) != 0; }

    // Called for each press (and with IsTerminating once the dialog closes).
    std::function<void(CFindReplaceDialog&)> onRequest;

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void Request(DWORD what);
    BOOL m_bFindOnly = TRUE;
    CString m_strFind;
    CString m_strReplace;
    DWORD m_flags = FR_DOWN;
};
