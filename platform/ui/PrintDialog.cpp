/*
 * Lays out the print dialog, fills it from m_pd and writes the user's choices back to m_pd,
 * m_Device and m_File on OK. The flags decide both which range is checked at the start and which
 * controls are disabled or hidden. Two free functions ask Qt for the default printer and for a
 * printer's resolution, and need no dialog.
 */
#include "ui/PrintDialog.h"

#include <algorithm>
#include <cstdlib>

#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>

#include "base/msgbox.h"
#include "ui/Controls.h"
#include "ui/Wnd_p.h"

namespace {

// For captions with accented letters: the source text is UTF-8, the controls take code page 1252.
CString PrintDialogText(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

}  // namespace

CPrintDialog::CPrintDialog(BOOL, DWORD flags, CWnd* parent) : CDialog(0, parent)
{
    m_pd.Flags = flags;
}

void CPrintDialog::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Imprimer").Font("MS Sans Serif", 8).MinSize(360, 0).KeepHiddenPlaces();
    t.Row().Static(IDC_STATIC, "Nom :", 50).Combo(IDC_PD_PRINTER, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 250).Grow();
    t.BeginGroup(IDC_PD_RANGE, PrintDialogText("Etendue d'impression"));
    t.Row().Radio(IDC_PD_ALL, "Tout", true);
    t.Row()
        .Radio(IDC_PD_PAGES, "Pages", false)
        .Static(IDC_PD_FROM_LABEL, "de :", 25)
        .Edit(IDC_PD_FROM, 40)
        .Static(IDC_PD_TO_LABEL, PrintDialogText("à :"), 25)
        .Edit(IDC_PD_TO, 40);
    t.Row().Radio(IDC_PD_SELECTION, PrintDialogText("Sélection"), false);
    t.EndGroup();
    t.Row().Static(IDC_STATIC, "Copies :", 50).Edit(IDC_PD_COPIES, 40);
    t.Row().Check(IDC_PD_TOFILE, "Imprimer dans un &fichier PDF :").Edit(IDC_PD_FILENAME, 200).Grow();
    t.Row().Space(30);
    t.Row().Stretch().DefButton(IDOK, "OK", 75).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 75).Button(
        IDC_PD_HELP, "Aide", BS_PUSHBUTTON | WS_TABSTOP, 75);
}

// Fills the controls first, then applies the flags, and calls the hook last so that it finds the
// finished dialog and can still change it.
BOOL CPrintDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* printers = static_cast<CComboBox*>(GetDlgItem(IDC_PD_PRINTER))) {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        const QString fallback = QPrinterInfo::defaultPrinterName();
        for (const QString& name : names)
            printers->AddString(name.toLocal8Bit().constData());
        // The combo is created without CBS_SORT, so a position in names is also its index. The
        // first printer is chosen when there is no known default, and none when the list is empty.
        const int at = names.indexOf(fallback);
        printers->SetCurSel(at >= 0 ? at : (names.isEmpty() ? -1 : 0));
    }
    CString n;
    n.Format("%u", m_pd.nFromPage);
    SetDlgItemText(IDC_PD_FROM, n);
    n.Format("%u", m_pd.nToPage);
    SetDlgItemText(IDC_PD_TO, n);
    n.Format("%u", m_pd.nCopies);
    SetDlgItemText(IDC_PD_COPIES, n);
    // PD_SELECTION wins when both range flags are set.
    const int checked = (m_pd.Flags & PD_SELECTION) ? IDC_PD_SELECTION : (m_pd.Flags & PD_PAGENUMS) ? IDC_PD_PAGES : IDC_PD_ALL;
    // The id range 1056 to 1058 also covers IDC_PD_SELECTION, 1057.
    CheckRadioButton(IDC_PD_ALL, IDC_PD_PAGES, checked);
    if (m_pd.Flags & PD_NOPAGENUMS)
        for (int id : {IDC_PD_PAGES, IDC_PD_FROM, IDC_PD_TO, IDC_PD_FROM_LABEL, IDC_PD_TO_LABEL})
            if (CWnd* w = GetDlgItem(id))
                w->EnableWindow(FALSE);
    if (m_pd.Flags & PD_NOSELECTION)
        if (CWnd* w = GetDlgItem(IDC_PD_SELECTION))
            w->EnableWindow(FALSE);
    if (!(m_pd.Flags & PD_SHOWHELP))
        if (CWnd* w = GetDlgItem(IDC_PD_HELP))
            w->ShowWindow(SW_HIDE);
    if ((m_pd.Flags & PD_ENABLEPRINTHOOK) && m_pd.lpfnPrintHook)
        m_pd.lpfnPrintHook(m_hWnd, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&m_pd));
    return TRUE;
}

void CPrintDialog::OnOK()
{
    // Both flags are cleared first because PD_ALLPAGES is 0: "all" is the absence of the other
    // two.
    m_pd.Flags &= ~static_cast<DWORD>(PD_SELECTION | PD_PAGENUMS);
    if (IsDlgButtonChecked(IDC_PD_SELECTION))
        m_pd.Flags |= PD_SELECTION;
    else if (IsDlgButtonChecked(IDC_PD_PAGES))
        m_pd.Flags |= PD_PAGENUMS;
    CString text;
    GetDlgItemText(IDC_PD_FROM, text);
    m_pd.nFromPage = static_cast<WORD>(std::atoi(text.GetString()));
    GetDlgItemText(IDC_PD_TO, text);
    m_pd.nToPage = static_cast<WORD>(std::atoi(text.GetString()));
    GetDlgItemText(IDC_PD_COPIES, text);
    // An empty or unreadable field makes atoi give 0, which becomes one copy.
    m_pd.nCopies = static_cast<WORD>(std::max(1, std::atoi(text.GetString())));
    m_File.Empty();
    if (IsDlgButtonChecked(IDC_PD_TOFILE)) {
        GetDlgItemText(IDC_PD_FILENAME, m_File);
        m_File.Trim();
        if (m_File.IsEmpty()) {
            AfxMessageBox(PrintDialogText("Tapez le nom du fichier PDF."), MB_OK | MB_ICONEXCLAMATION);
            // Returning without CDialog::OnOK keeps the dialog open for a correction. The range
            // and copies are already stored in m_pd by now and are read again at the next OK.
            return;
        }
    }
    // Emptied first, so the name stays empty when no printer is selected.
    m_Device.Empty();
    if (auto* printers = static_cast<CComboBox*>(GetDlgItem(IDC_PD_PRINTER)); printers && printers->GetCurSel() >= 0)
        printers->GetLBText(printers->GetCurSel(), m_Device);
    CDialog::OnOK();
}

CString GetDefaultPrinterName()
{
    // These functions can be called before any window exists, and Qt's printer classes need the
    // application object.
    EnsureUiApplication();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? CString() : FromQString(info.printerName());
}

// Either pointer may be null when that value is not wanted. On FALSE neither is written.
BOOL GetPrinterResolution(LPCTSTR printerName, int* dpiX, int* dpiY)
{
    EnsureUiApplication();
    const QPrinterInfo info = QPrinterInfo::printerInfo(ToQString(printerName ? printerName : ""));
    if (info.isNull())
        return FALSE;
    // HighResolution makes the logical dpi that of the printer; the ScreenResolution mode would
    // give the screen's.
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid())
        return FALSE;
    if (dpiX)
        *dpiX = printer.logicalDpiX();
    if (dpiY)
        *dpiY = printer.logicalDpiY();
    return TRUE;
}
