/*
 * Shows a modeless find or replace dialog and turns its button presses into calls of the onRequest
 * callback. Create stores the start state, then BuildTemplate lays out one of two forms and
 * OnInitDialog fills the controls. Find Next, Replace and Replace All go through Request, which
 * copies the controls into the members before the callback runs, so the owner reads the request
 * from the dialog it is given. Cancel destroys the window first and then reports termination.
 */
#include "ui/FindReplaceDlg.h"

#include "base/CString.h"
#include "ui/Controls.h"

namespace {
CString Cp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }
}  // namespace

CFindReplaceDialog::CFindReplaceDialog() : CDialog(0, nullptr) {}

BOOL CFindReplaceDialog::Create(BOOL findDialogOnly, LPCTSTR findWhat, LPCTSTR replaceWith, DWORD flags, CWnd* parent)
{
    // The members must be set before CDialog::Create, because BuildTemplate picks the form from
    // m_bFindOnly and OnInitDialog reads the strings and flags.
    m_bFindOnly = findDialogOnly;
    m_strFind = findWhat ? findWhat : "";
    m_strReplace = replaceWith ? replaceWith : "";
    // Action bits are dropped: FR_DOWN | FR_FINDNEXT (0x9) leaves 0x1, so no request appears
    // pending.
    m_flags = flags & (FR_DOWN | FR_MATCHCASE);
    if (m_bFindOnly == FALSE)
        m_flags |= FR_DOWN;   // a replacement always goes down
    if (!CDialog::Create(0, parent))
        return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CFindReplaceDialog::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(m_bFindOnly ? "Rechercher" : "Remplacer").Font("MS Sans Serif", 8);
    t.Row().Static(IDC_FR_FIND_LABEL, Cp("&Rechercher :"), 70).Edit(IDC_FR_FIND, 160).Grow()
        .DefButton(IDOK, "&Suivant", 90);
    if (!m_bFindOnly) {
        t.Row().Static(IDC_FR_REPLACE_LABEL, Cp("Rem&placer par :"), 70).Edit(IDC_FR_REPLACE, 160).Grow()
            .Button(IDC_FR_REPLACE_ONE, "&Remplacer", BS_PUSHBUTTON | WS_TABSTOP, 90);
        t.Row().Check(IDC_FR_MATCHCASE, "Respecter la &casse").Stretch()
            .Button(IDC_FR_REPLACE_ALL, "Remplacer &tout", BS_PUSHBUTTON | WS_TABSTOP, 90);
        t.Row().Stretch().Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 90);
    } else {
        t.Row().Check(IDC_FR_MATCHCASE, "Respecter la &casse").Radio(IDC_FR_UP, "&Haut", true)
            .Radio(IDC_FR_DOWN, "&Bas", false).Stretch().Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 90);
    }
}

BOOL CFindReplaceDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_FR_FIND, m_strFind);
    if (!m_bFindOnly)
        SetDlgItemText(IDC_FR_REPLACE, m_strReplace);
    CheckDlgButton(IDC_FR_MATCHCASE, MatchCase() ? BST_CHECKED : BST_UNCHECKED);
    if (m_bFindOnly)
        CheckRadioButton(IDC_FR_UP, IDC_FR_DOWN, SearchDown() ? IDC_FR_DOWN : IDC_FR_UP);
    // FALSE tells the dialog code that the focus has already been set here.
    if (CWnd* find = GetDlgItem(IDC_FR_FIND)) {
        GotoDlgCtrl(find);
        return FALSE;
    }
    return TRUE;
}

void CFindReplaceDialog::Request(DWORD what)
{
    GetDlgItemText(IDC_FR_FIND, m_strFind);
    if (!m_bFindOnly)
        GetDlgItemText(IDC_FR_REPLACE, m_strReplace);
    // Built afresh, so the action of the previous press does not linger.
    DWORD flags = what;
    if (IsDlgButtonChecked(IDC_FR_MATCHCASE) == BST_CHECKED)
        flags |= FR_MATCHCASE;
    // The replace form has no direction buttons, so it counts as down.
    if (!m_bFindOnly || IsDlgButtonChecked(IDC_FR_DOWN) == BST_CHECKED)
        flags |= FR_DOWN;
    m_flags = flags;
    if (onRequest)
        onRequest(*this);
}

// Find Next: the dialog stays open.
void CFindReplaceDialog::OnOK() { Request(FR_FINDNEXT); }

void CFindReplaceDialog::OnCancel()
{
    m_flags = (m_flags & (FR_DOWN | FR_MATCHCASE)) | FR_DIALOGTERM;
    // The copy keeps the function alive while it runs, even if it reassigns onRequest. The strings
    // it sees are those of the last Request.
    std::function<void(CFindReplaceDialog&)> callback = onRequest;
    DestroyWindow();
    if (callback)
        callback(*this);
}

void CFindReplaceDialog::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_FR_REPLACE_ONE, [this] { Request(FR_REPLACE); });
    table.OnCommand(IDC_FR_REPLACE_ALL, [this] { Request(FR_REPLACEALL); });
}
