// Telvo's small dialogs: the value prompt of the go-to commands, the tab stops and the line
// ends of the editor.
#pragma once

#include "ui/Dialog.h"
#include "ui/GdiObjects.h"

#include <ctime>
#include <functional>

// A label over one edit. The mode filters the value at OK: 0 as typed, 1 its leading digits,
// 2 its leading digits and points.
class CValueDlg : public CDialog {
public:
    enum { IDD = 112, IDC_LABEL = 1054, IDC_VALUE = 1055 };
    CValueDlg() : CDialog(IDD, nullptr) {}
    CString m_strLabel;
    CString m_strValue;
    int m_nMode = 0;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

// The tab stop width in characters, 1 to 16.
class CSetTabStops : public CDialog {
public:
    enum { IDD = 1010, IDC_TABSTOPS = 1004 };
    CSetTabStops() : CDialog(IDD, nullptr) {}
    int m_nTabStops = 8;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// The characters to remove from and to add at the line ends.
class CLineEndsDlg : public CDialog {
public:
    enum { IDD = 117, IDC_REMOVE = 1056, IDC_ADD = 1057 };
    CLineEndsDlg() : CDialog(IDD, nullptr) {}
    CString m_strRemove;
    CString m_strAdd;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
};

// The page setup (template 101): the header and footer texts and whether their date is the
// file's or the system's, kept in the profile's "PageSetup" section. One for the process.
class CPageSetupDlg : public CDialog {
public:
    enum { IDD = 101, IDC_HEADER = 1002, IDC_FOOTER = 1003, IDC_HEADER_FILE_TIME = 1004, IDC_FOOTER_FILE_TIME = 1006 };
    CPageSetupDlg() : CDialog(IDD, nullptr) {}
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadSettings();
    // Writes the values that differ from those loaded.
    void SaveSettings();
    CString FormatHeader(time_t when, const CString& name, unsigned page) const;
    CString FormatFooter(time_t when, const CString& name, unsigned page) const;
    CString m_strHeader = "File: &f";
    CString m_strFooter = "Page: &p";
    int m_nHeaderTime = 0;   // 0 the file's time, 1 the system's
    int m_nFooterTime = 0;
    static CPageSetupDlg& Instance();

private:
    CString m_loadedHeader = "File: &f", m_loadedFooter = "Page: &p";
    int m_loadedHeaderTime = 0, m_loadedFooterTime = 0;
};

// The start-up splash (template 105): the program's picture (bitmap 102) and its notice,
// centred on the screen, without a caption bar. Its timer (500 ms) keeps the idle work going.
class CSplashDlg : public CDialog {
public:
    enum { IDD = 105, IDB_PICTURE = 102, IDC_PICTURE = 1000, IDC_NOTICE = 1001, ID_TIMER = 1 };
    CSplashDlg() : CDialog(IDD, nullptr) {}
    std::function<void()> onTimer;
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void CreateContents() override;
    CBitmap m_picture;
};

// The About dialog (template 512): the picture, the notice, the physical memory (101) and
// the free space of the current folder's disc (107).
class CAboutDlg : public CDialog {
public:
    enum { IDD = 512, IDC_MEMORY = 101, IDC_DISK = 107, IDC_PICTURE = 1000, IDC_NOTICE = 1001 };
    explicit CAboutDlg(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;

private:
    void CreateContents() override;
    CBitmap m_picture;
};

// The machine's physical memory in kilobytes (0 when unknown).
unsigned long Telvo_PhysicalMemoryKB();
// The space free for the user on the disc of the folder, in kilobytes; false when unknown.
bool Telvo_FreeDiskKB(const char* folder, unsigned long* kb);
// The texts of statics 101 and 107.
CString Telvo_MemoryText();
CString Telvo_DiskText(const char* folder);
// Registers the splash and About picture (bitmap 102) once.
void Telvo_RegisterPicture();
