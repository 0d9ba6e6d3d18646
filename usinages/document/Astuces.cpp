/*
 * Shows the tip pages in a modal dialog and hands back the tip reached and the show flag.
 * RunTipsDialog drives it: it checks that there are tips, passes the caller's values in with
 * SetTip, runs the dialog and reads them back with GetTip after OK. In between, the tip number and
 * the hide flag live in the dialog object. Each step lists the folder again through FindTipFile,
 * which also brings the number back into range.
 */
#include "document/Astuces.h"

#include <algorithm>
#include <cstdlib>

#include "base/filesys.h"
#include "document/AppState.h"
#include "ui/Controls.h"

CAstuces::CAstuces(CWnd* parent) : CDialog(IDD, parent) {}

void CAstuces::SetTip(int number, int show)
{
    m_TipNumber = number;
    // The caller's flag means show, the member means hide: 1 becomes 0 and 0 becomes 1. GetTip
    // turns it back with the same formula.
    m_Hide = std::abs(show - 1);
}

void CAstuces::GetTip(int* number, int* show) const
{
    if (number)
        *number = m_TipNumber;
    if (show)
        *show = std::abs(m_Hide - 1);
}

CString CAstuces::TipsFolder()
{
    // String 9000 is "Help\FR\Tornvale".
    return MivoSettings().programFolder + "/Help/FR/Tornvale/Astuces/";
}

std::vector<CString> CAstuces::TipFiles()
{
    std::vector<CString> files;
    CFileFind find;
    for (BOOL more = find.FindFile(TipsFolder() + "*.html"); more;) {
        // FindNextFile loads the entry that the lines below read and tells whether another
        // follows, so it comes first and the last file is still handled.
        more = find.FindNextFile();
        if (!find.IsDirectory())
            files.push_back(find.GetFilePath());
    }
    // The tip number is an index into this order; a file added in the middle shifts the tips after
    // it.
    std::sort(files.begin(), files.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    return files;
}

CString CAstuces::FindTipFile()
{
    const std::vector<CString> files = TipFiles();
    if (files.empty())
        return CString();
    if (m_TipNumber < 0)
        m_TipNumber = 0;
    // With three files, ">>" on number 2 gives 3 and returns to 0, while "<<" on 0 gives -1 and
    // stays at 0: the walk wraps forward only.
    if (m_TipNumber >= static_cast<int>(files.size()))
        m_TipNumber = 0;
    return files[static_cast<size_t>(m_TipNumber)];
}

void BuildReportDialogTemplate(CDialogTemplate& t)
{
    t.Caption("Nomenclature").Font("MS Sans Serif", 8).MinSize(620, 0);
    t.Row().Add(CDlgItem{"STATIC", CAstuces::IDC_BROWSER, "", SS_LEFT, 0, 600, 420, 1});
    t.Row()
        .Check(CAstuces::IDC_HIDE, "Ne plus afficher cette page")
        .Stretch()
        .Button(CAstuces::IDC_PREVIOUS, "Mise en page", BS_PUSHBUTTON | WS_TABSTOP, 90)
        .Button(CAstuces::IDC_NEXT, "Imprimer", BS_PUSHBUTTON | WS_TABSTOP, 90)
        .DefButton(IDOK, "OK", 80)
        .Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CAstuces::BuildTemplate(CDialogTemplate& t) { BuildReportDialogTemplate(t); }

BOOL CAstuces::OnInitDialog()
{
    CDialog::OnInitDialog();
    // String 20118.
    SetWindowText("Le saviez vous ?");
    // The shared layout labels these buttons for the report, so the tips relabel them here.
    SetDlgItemText(IDC_PREVIOUS, "<<");
    SetDlgItemText(IDC_NEXT, ">>");
    const CString file = FindTipFile();
    // RunTipsDialog has already looked for tips, but the dialog can be run directly or the folder
    // emptied since; it then closes before a browser is created.
    if (file.IsEmpty()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_Browser.CreateInPlaceOf(this, IDC_BROWSER);
    m_Browser.Navigate(file);
    if (CWnd* hide = GetDlgItem(IDC_HIDE))
        hide->ShowWindow(SW_SHOW);
    CheckDlgButton(IDC_HIDE, m_Hide ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CAstuces::Step(int delta)
{
    m_TipNumber += delta;
    const CString file = FindTipFile();
    if (file.IsEmpty())
        return;
    m_Browser.Navigate(file);
    if (delta < 0)
        m_Browser.Invalidate();
}

void CAstuces::OnOK()
{
    // The box is read before the base class ends the dialog, since GetTip is called after that and
    // reports the member.
    m_Hide = IsDlgButtonChecked(IDC_HIDE) ? 1 : 0;
    CDialog::OnOK();
}

void CAstuces::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_NEXT, [this]() { Step(1); });
    table.OnCommand(IDC_PREVIOUS, [this]() { Step(-1); });
}

int RunTipsDialog(int* number, int* show)
{
    if (CAstuces::TipFiles().empty())
        return TIPS_NONE;
    CAstuces dlg;
    // Null pointers stand for the first tip with tips shown.
    dlg.SetTip(number ? *number : 0, show ? *show : 1);
    const int result = static_cast<int>(dlg.DoModal());
    // After Cancel the caller's values stay as they were, even if the user walked through the
    // tips.
    if (result == IDOK)
        dlg.GetTip(number, show);
    return result;
}
