// The print dialog: the printer, the print range (all, selection, pages from/to) and the number
// of copies, with the flags and the hook procedure of the Windows print dialog. The hook is
// called with WM_INITDIALOG once the controls exist, on the dialog's window.
#pragma once

#include "base/CString.h"
#include "ui/Dialog.h"

enum : DWORD {
    PD_ALLPAGES = 0x0, PD_SELECTION = 0x1, PD_PAGENUMS = 0x2, PD_NOSELECTION = 0x4, PD_NOPAGENUMS = 0x8,
    PD_SHOWHELP = 0x800, PD_ENABLEPRINTHOOK = 0x1000, PD_USEDEVMODECOPIES = 0x40000,
};

typedef UINT_PTR (*LPPRINTHOOKPROC)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct PRINTDLG {
    DWORD Flags = PD_ALLPAGES;
    WORD nFromPage = 1, nToPage = 1, nMinPage = 1, nMaxPage = 0xFFFF, nCopies = 1;
    LPPRINTHOOKPROC lpfnPrintHook = nullptr;
};

class CPrintDialog : public CDialog {
public:
    // The Windows print dialog's control ids.
    enum {
        IDC_PD_PRINTER = 1139, IDC_PD_ALL = 1056, IDC_PD_SELECTION = 1057, IDC_PD_PAGES = 1058,
        IDC_PD_FROM = 1152, IDC_PD_TO = 1153, IDC_PD_FROM_LABEL = 1089, IDC_PD_TO_LABEL = 1090,
        IDC_PD_RANGE = 1072, IDC_PD_COPIES = 1154, IDC_PD_HELP = 1038,
        // Print to file: a PDF file of the name typed beside the box.
        IDC_PD_TOFILE = 1040, IDC_PD_FILENAME = 1041,
    };
    explicit CPrintDialog(BOOL printSetupOnly = FALSE, DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES, CWnd* parent = nullptr);

    PRINTDLG m_pd;

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The chosen printer's name; empty for the default printer.
    CString GetDeviceName() const { return m_Device; }
    // The PDF file printed into instead of a printer; empty: the printer.
    CString GetPrintFileName() const { return m_File; }
    int GetCopies() const { return m_pd.nCopies; }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }

private:
    CString m_Device;
    CString m_File;
};

// The default printer's name; empty when the system has none.
CString GetDefaultPrinterName();
// The printer's resolution in dots per inch across and down; FALSE when it cannot be read.
BOOL GetPrinterResolution(LPCTSTR printerName, int* dpiX, int* dpiY);
