/*
 * Offers to bring back an autosaved copy left by a session that ended abnormally. RunRestoreDialog
 * shows the dialog modally; the copy's file name is the sole source of what it displays and of the
 * name the document gets back, both through ParseCopyName. One button opens the copy and renames
 * the document, the other has the document's autosave object delete its files after a
 * confirmation.
 */
#include "document/Restore.h"

#include <cstdlib>
#include <ctime>

#include "base/msgbox.h"
#include "document/AppState.h"
#include "document/Autosave.h"
#include "document/UsinagesDoc.h"
#include "ui/Controls.h"
#include "ui/WinApp.h"

namespace {

// The literals here are UTF-8, while the strings given to the controls are in code page 1252.
CString Cp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

}  // namespace

CRestore::CRestore(CUsinagesDoc* doc, const CString& copyName, CWnd* parent)
    : CDialog(IDD, parent), m_Doc(doc), m_CopyName(copyName)
{
}

// Works from the end of the name, because the document's own name may hold underscores. For
// example "part_a_1700000000_T1_autosave.usi" gives "part_a" and the stamp 1700000000.
void CRestore::ParseCopyName(const CString& copyName, CString& documentName, bool& unnamed, long long& stamp)
{
    unnamed = copyName.Find('@') >= 0;
    stamp = -1;
    // "<name>_<stamp>_<installation tag>_autosave.usi": the last three underscores.
    CString rest = copyName;
    const CString tail = "_" + CAutosave::GetInstallationTag() + "_autosave.usi";
    // Matching this installation's whole tail keeps the cut right even if its tag holds an
    // underscore. The strict length test makes sure something is left before the tail.
    if (rest.GetLength() > tail.GetLength() && rest.Right(tail.GetLength()) == tail) {
        rest = rest.Left(rest.GetLength() - tail.GetLength());
    } else {
        // Another installation's tag: cut at the last three underscores.
        for (int i = 0; i < 2 && rest.ReverseFind('_') >= 0; ++i)
            rest = rest.Left(rest.ReverseFind('_'));
    }
    const int cut = rest.ReverseFind('_');
    if (cut >= 0) {
        const CString digits = rest.Mid(cut + 1);
        char* end = nullptr;
        const long long v = std::strtoll(digits.GetString(), &end, 10);
        // The whole part must be a number: "170x" leaves the stamp at -1, yet it is still cut off
        // the name.
        if (!digits.IsEmpty() && end && *end == 0)
            stamp = v;
        rest = rest.Left(cut);
    }
    documentName = unnamed ? CString("new") : rest;
}

void CRestore::DescribeCopy(const CString& copyName, CString lines[3])
{
    CString name;
    bool unnamed = false;
    long long stamp = -1;
    ParseCopyName(copyName, name, unnamed, stamp);
    lines[0].Format("Nom du fichier : %s", copyName.GetString());
    if (unnamed)
        lines[1] = Cp("Nom du fichier d'origine : fichier non nommé");
    else
        lines[1].Format("Nom du fichier d'origine : %s.usi", name.GetString());
    // These values stay when the stamp is unreadable, so the line then shows zeros for the date
    // and -1 for hour and minute.
    int day = 0, month = 0, year = 0, hour = -1, minute = -1;
    const std::time_t t = static_cast<std::time_t>(stamp);
    std::tm tm{};
    if (stamp >= 0 && localtime_r(&t, &tm)) {
        day = tm.tm_mday;
        // A std::tm counts months from 0 and years from 1900: 4 and 124 stand for May 2024.
        month = tm.tm_mon + 1;
        year = tm.tm_year + 1900;
        hour = tm.tm_hour;
        minute = tm.tm_min;
    }
    lines[2].Format("Date : %02d/%02d/%4d %02dH%02d", day, month, year, hour, minute);
}

void CRestore::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Restauration de fichier").Font("MS Sans Serif", 8).MinSize(380, 0);
    t.Row().Static(IDC_STATIC, Cp("Un fichier s'est fermé de façon anormale :")).Grow();
    t.Row().List(IDC_COPIES, WS_VSCROLL | WS_BORDER, 0, 60).Grow();
    t.Row().Stretch().Button(IDC_RESTORE, "Restaurer le fichier", BS_PUSHBUTTON | WS_TABSTOP, 120)
        .Button(IDC_GO_ON, Cp("Accéder à Mivo"), BS_PUSHBUTTON | WS_TABSTOP, 120);
}

BOOL CRestore::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_COPIES))) {
        CString lines[3];
        DescribeCopy(m_CopyName, lines);
        for (const CString& l : lines)
            list->AddString(l);
    }
    return TRUE;
}

void CRestore::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_RESTORE, [this] { OnRestore(); });
    table.OnCommand(IDC_GO_ON, [this] { OnGoOn(); });
}

void CRestore::OnRestore()
{
    CString name;
    bool unnamed = false;
    long long stamp = -1;
    ParseCopyName(m_CopyName, name, unnamed, stamp);
    const CString copy = CAutosave::GetFolder() + "/" + m_CopyName;
    // A copy that cannot be opened is reported by the opening, and the document keeps its
    // name: a later save must not write the current work over the real document.
    bool opened = false;
    // The application's opening is preferred; the document opens the copy itself only when there
    // is no application object.
    if (CWinApp* app = AfxGetApp())
        opened = app->OpenDocumentFile(copy) != nullptr;
    else if (m_Doc)
        opened = m_Doc->OnOpenDocument(copy) != FALSE;
    if (m_Doc && opened) {
        // Replaces the copy's path by the document's own in the .usi folder, so a plain save does
        // not go to the autosave file. A copy of an unnamed document becomes "new.usi" there.
        m_Doc->SetPathName(MivoSettings().usiFolder + "/" + name + ".usi", TRUE);
        // The copy stands for this document now: its next copy replaces it, saving removes
        // it. Not saved under its name yet, the document asks to be saved before it closes.
        if (m_Doc->m_Autosave)
            m_Doc->m_Autosave->SetDocumentCopy(m_CopyName);
        m_Doc->SetModifiedFlag(TRUE);
    }
    EndDialog(IDOK);
}

void CRestore::OnGoOn()
{
    // Anything but OK returns with the dialog still open and the copies untouched, so the user can
    // still restore.
    if (AfxMessageBox(Cp("Attention, le fichier non restauré sera détruit."), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    if (m_Doc && m_Doc->m_Autosave)
        m_Doc->m_Autosave->DeleteFiles();
    EndDialog(IDCANCEL);
}

void RunRestoreDialog(CUsinagesDoc* doc, const CString& copyName)
{
    // The result of DoModal is not needed: the button handlers have done the work before the
    // dialog closes.
    CRestore dlg(doc, copyName, AfxGetMainWnd());
    dlg.DoModal();
}
