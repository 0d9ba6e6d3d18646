/*
 * Builds the editor's small dialogs and fetches the figures they show. BuildTemplate lays out the
 * controls in rows, DoDataExchange moves values between controls and members in both directions,
 * and callers read the members after OK. Page setup is one shared object whose settings must be
 * loaded from the profile before they are compared and saved. The splash and about boxes share a
 * picture that is drawn by code: their templates register it, and CreateContents then loads it
 * into the static control.
 */
#include "TelvoDialogs.h"

#include "PageText.h"
#include "TelvoSearch.h"
#include "TelvoStrings.h"

#include "base/CString.h"
#include "base/profile.h"
#include "base/strtable.h"
#include "ui/Controls.h"
#include "ui/DC.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>

namespace {
// Texts of this source are UTF-8; the windows take Windows-1252.
CString U(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }
} // namespace

void CValueDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Row().Static(IDC_LABEL, m_strLabel, 200);
    t.Row().Edit(IDC_VALUE, 200);
    t.Row().Stretch().DefButton(IDOK, "OK").Button(IDCANCEL, "Annuler");
}

void CValueDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_LABEL, m_strLabel);
    DDX_Text(pDX, IDC_VALUE, m_strValue);
}

// The text passes through Telvo_FilterValue under m_nMode, so m_strValue may differ from what was
// typed. The second UpdateData puts the filtered text back in the edit control, keeping control
// and member equal when the dialog ends. A failed first exchange leaves the dialog open.
void CValueDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_strValue = Telvo_FilterValue(m_strValue, m_nMode);
    UpdateData(FALSE);
    EndDialog(IDOK);
}

void CSetTabStops::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Set Tab Stops");
    t.Row().Static(0xFFFF, "&Tab Stops:", 80).Edit(IDC_TABSTOPS, 60);
    t.Row().Stretch().DefButton(IDOK, "OK").Button(IDCANCEL, "Annuler");
}

void CSetTabStops::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_TABSTOPS, m_nTabStops);
    // Comes after DDX_Text because it checks the number just transferred: 1 and 16 pass, 0 and 17
    // do not.
    DDV_MinMaxInt(pDX, m_nTabStops, 1, 16);
}

void CLineEndsDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(LoadString(IDS_TELVO_LINE_ENDS_CAPTION));
    t.Row().Static(0xFFFF, U("Caractères à enlever"), 140).Edit(IDC_REMOVE, 120);
    t.Row().Static(0xFFFF, U("Caractères à ajouter"), 140).Edit(IDC_ADD, 120);
    t.Row().Stretch().DefButton(IDOK, "OK").Button(IDCANCEL, "Annuler");
}

void CLineEndsDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_REMOVE, m_strRemove);
    DDX_Text(pDX, IDC_ADD, m_strAdd);
}

// Created on the first call and kept until the program ends, so header, footer and the loaded
// copies outlive any one showing of the dialog.
CPageSetupDlg& CPageSetupDlg::Instance()
{
    static CPageSetupDlg dlg;
    return dlg;
}

void CPageSetupDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Page Setup");
    t.Row().Static(0xFFFF, "&Header:", 60).Edit(IDC_HEADER, 260);
    // The two buttons need consecutive ids, and the true flag marks the first of the group.
    // DDX_Radio exchanges the index within it: 0 for File Time, 1 for System Time.
    t.Row().Radio(IDC_HEADER_FILE_TIME, "File Time", true).Radio(IDC_HEADER_FILE_TIME + 1, "System Time", false).Stretch();
    t.Row().Static(0xFFFF, "&Footer:", 60).Edit(IDC_FOOTER, 260);
    t.Row().Radio(IDC_FOOTER_FILE_TIME, "File Time", true).Radio(IDC_FOOTER_FILE_TIME + 1, "System Time", false).Stretch();
    t.Row().Stretch().DefButton(IDOK, "OK").Button(IDCANCEL, "Cancel");
}

void CPageSetupDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_HEADER, m_strHeader);
    DDX_Text(pDX, IDC_FOOTER, m_strFooter);
    DDX_Radio(pDX, IDC_HEADER_FILE_TIME, m_nHeaderTime);
    DDX_Radio(pDX, IDC_FOOTER_FILE_TIME, m_nFooterTime);
}

// Sets every value together with its loaded copy, which SaveSettings later compares. A default
// taken here counts as unchanged, so it is not written to the profile until the user alters it.
void CPageSetupDlg::LoadSettings()
{
    m_strHeader = m_loadedHeader = GetProfileString("PageSetup", "Header", "File: &f");
    m_strFooter = m_loadedFooter = GetProfileString("PageSetup", "Footer", "Page: &p");
    m_nHeaderTime = m_loadedHeaderTime = static_cast<int>(GetProfileInt("PageSetup", "HeaderTime", 0));
    m_nFooterTime = m_loadedFooterTime = static_cast<int>(GetProfileInt("PageSetup", "FooterTime", 0));
}

void CPageSetupDlg::SaveSettings()
{
    if (m_strHeader != m_loadedHeader)
        WriteProfileString("PageSetup", "Header", m_strHeader);
    if (m_strFooter != m_loadedFooter)
        WriteProfileString("PageSetup", "Footer", m_strFooter);
    if (m_nHeaderTime != m_loadedHeaderTime)
        WriteProfileInt("PageSetup", "HeaderTime", m_nHeaderTime);
    if (m_nFooterTime != m_loadedFooterTime)
        WriteProfileInt("PageSetup", "FooterTime", m_nFooterTime);
    // The saved values become the new baseline; without this, a second save would write the same
    // entries again, and a change back to the old value would be missed.
    m_loadedHeader = m_strHeader;
    m_loadedFooter = m_strFooter;
    m_loadedHeaderTime = m_nHeaderTime;
    m_loadedFooterTime = m_nFooterTime;
}

// Uses the time it is given and does not look at m_nHeaderTime, so the caller has to choose
// between file and system time.
CString CPageSetupDlg::FormatHeader(time_t when, const CString& name, unsigned page) const
{
    return Telvo_FormatPageText(m_strHeader, when, name, page);
}

CString CPageSetupDlg::FormatFooter(time_t when, const CString& name, unsigned page) const
{
    return Telvo_FormatPageText(m_strFooter, when, name, page);
}

// ---------------------------------------------------------------------------------------------

void Telvo_RegisterPicture()
{
    // Both picture dialogs call this whenever they build their template; the flag keeps the
    // registration to one per run.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterBitmapResource(nullptr, CSplashDlg::IDB_PICTURE, 360, 120, [](CDC& dc, int w, int h) {
        // A band from dark to light blue, the name over it, a line of program text under it.
        for (int x = 0; x < w; ++x) {
            // k grows from 0 to just under 255. With w at 360, the last column has k = 359 * 255 /
            // 360 = 254, giving RGB(83, 124, 237) from RGB(20, 40, 110) at the left, so no channel
            // passes 255.
            const int k = x * 255 / w;
            const CRect r(x, 0, x + 1, h);
            dc.FillSolidRect(&r, RGB(20 + k / 4, 40 + k / 3, 110 + k / 2));
        }
        dc.SetBkMode(TRANSPARENT);
        CFont big;
        big.CreatePointFont(280, "DejaVu Sans");
        CFont* old = dc.SelectObject(&big);
        dc.SetTextColor(RGB(255, 255, 255));
        CRect title(0, 10, w, 70);
        dc.DrawText("TELVO", &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        CFont small;
        small.CreatePointFont(90, "DejaVu Sans Mono");
        dc.SelectObject(&small);
        dc.SetTextColor(RGB(200, 230, 255));
        CRect line(0, 78, w, 110);
        dc.DrawText("N10 G0 X0 Y0  N20 G1 Z-2 F200  N30 M30", &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // The original font goes back before big and small are destroyed at the end of the block;
        // a font must not be deleted while selected in a DC.
        dc.SelectObject(old);
    });
}

namespace {
// Loads the bitmap into the dialog's own member on first use and reuses it afterwards. The member
// must live as long as the control shows it. With no such static control, or when loading fails,
// nothing changes.
void ShowPicture(CDialog& dlg, int id, CBitmap& picture)
{
    auto* control = dynamic_cast<CStatic*>(dlg.GetDlgItem(id));
    if (!control)
        return;
    if (picture.GetSafeHandle() || LoadBitmapResource(CSplashDlg::IDB_PICTURE, picture)) {
        control->SetBitmap(picture);
        BITMAP bm{};
        picture.GetBitmap(&bm);
        // Fits the control to the bitmap's pixels, since the template gave it no width; the flags
        // keep its position and z-order.
        control->SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER);
    }
}
}  // namespace

void CSplashDlg::BuildTemplate(CDialogTemplate& t)
{
    Telvo_RegisterPicture();
    t.Caption("Telvo 1.0").Style(WS_POPUP | WS_BORDER).Font("MS Sans Serif", 8);
    t.Row().Static(IDC_PICTURE, "", 0, SS_BITMAP).Stretch();
    t.Row().Static(IDC_NOTICE, LoadString(IDS_TELVO_SPLASH_NOTICE)).Grow();
}

void CSplashDlg::CreateContents() { ShowPicture(*this, IDC_PICTURE, m_picture); }

BOOL CSplashDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect r;
    GetWindowRect(&r);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Centres on the screen: a 400 pixel wide window on a 1920 pixel screen starts at 760. The
    // zero sizes are ignored because of SWP_NOSIZE.
    SetWindowPos(nullptr, (sw - r.Width()) / 2, (sh - r.Height()) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
}

void CSplashDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnTimer([this](UINT_PTR id) {
        // onTimer is optional, so it is tested before the call; other timer ids are ignored.
        if (id == ID_TIMER && onTimer)
            onTimer();
    });
}

void CAboutDlg::BuildTemplate(CDialogTemplate& t)
{
    Telvo_RegisterPicture();
    t.Caption(LoadString(IDS_TELVO_ABOUT_CAPTION)).Font("MS Sans Serif", 8);
    t.Row().Static(IDC_PICTURE, "", 0, SS_BITMAP).Stretch();
    t.Row().Static(IDC_NOTICE, LoadString(IDS_TELVO_SPLASH_NOTICE)).Grow();
    const bool fr = TelvoLanguage() == TELVO_LANGUAGE_FRENCH;
    t.Row().Static(0xFFFF, U(fr ? "Mémoire physique :" : "Physical memory:"), 110).Static(IDC_MEMORY, "", 150).Grow();
    t.Row().Static(0xFFFF, U(fr ? "Espace disque :" : "Disk space:"), 110).Static(IDC_DISK, "", 150).Grow();
    t.Row().Stretch().DefButton(IDOK, "OK", 80);
}

void CAboutDlg::CreateContents() { ShowPicture(*this, IDC_PICTURE, m_picture); }

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Filled in after the base call, as the template creates both fields empty. The disk figure is
    // for the file system holding the current directory.
    SetDlgItemText(IDC_MEMORY, Telvo_MemoryText());
    SetDlgItemText(IDC_DISK, Telvo_DiskText("."));
    CenterWindow(m_pParentWnd);
    return TRUE;
}

// Returns 0 when sysinfo fails, which Telvo_MemoryText then shows as the amount.
unsigned long Telvo_PhysicalMemoryKB()
{
    struct sysinfo si{};
    if (sysinfo(&si) != 0)
        return 0;
    // In 64 bits: totalram counts units of mem_unit bytes.
    const unsigned long long bytes = static_cast<unsigned long long>(si.totalram) * si.mem_unit;
    return static_cast<unsigned long>(bytes / 1024);
}

// Counts the space open to ordinary users, without the blocks reserved for root: 1000000 free
// blocks of 4096 bytes give 4000000 KB. On failure kb is left untouched; on success it is written
// without a null check, so it must point to a variable.
bool Telvo_FreeDiskKB(const char* folder, unsigned long* kb)
{
    struct statvfs st{};
    if (!folder || statvfs(folder, &st) != 0)
        return false;
    const unsigned long long bytes = static_cast<unsigned long long>(st.f_bavail) * st.f_frsize;
    *kb = static_cast<unsigned long>(bytes / 1024);
    return true;
}

CString Telvo_MemoryText()
{
    CString text;
    // The loaded string is itself the format, so its conversion must match an unsigned long; the
    // same holds for the disk text.
    text.Format(LoadString(IDS_TELVO_MEMORY), Telvo_PhysicalMemoryKB());
    return text;
}

CString Telvo_DiskText(const char* folder)
{
    unsigned long kb = 0;
    if (!Telvo_FreeDiskKB(folder, &kb))
        return LoadString(IDS_TELVO_DISK_UNAVAILABLE);
    CString text;
    text.Format(LoadString(IDS_TELVO_DISK_FREE), kb);
    return text;
}
