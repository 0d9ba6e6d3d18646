#include "ui/ModeFullSheet.h"

#include "ui/AuthenticationDlg.h"
#include "updater/ui/AboutDlg.h"
#include "ui/Controls.h"
#include "ui/DocView.h"
#include "ui/ImageIO.h"
#include "ui/Resources.h"
#include "ui/MessageDialogs.h"
#include "ui/UiTexts.h"

#include "DownloadTask.h"
#include "FileFunctions.h"
#include "SectionsFile.h"
#include "UpdateErrors.h"
#include "UpdateFile.h"
#include "UpdateProcess.h"
#include "UpdaterLog.h"
#include "UpdaterPaths.h"
#include "UpdaterSettings.h"

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {
std::u16string AppName() { return CUpdaterSettings::Instance().GetAppName(); }

std::u16string Num(long v)
{
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// A file name of a report: the last path part, cut at its last "(".
std::u16string NameOf(const std::u16string& text) { return RemoveBracketedSuffix(ExtractFileName(text)); }

void Log(const std::u16string& text) { CUpdaterLog::Instance().Write(text); }

constexpr int kCloseModeUser = 5;   // CLOSEAPPLICATION "user"
} // namespace

void CModeFullPage::SetText(UINT id, const std::u16string& text)
{
    if (CWnd* c = GetDlgItem(static_cast<int>(id)))
        c->SetWindowText(ToWin(text));
}

// ---- Welcome and finish ------------------------------------------------------------------

bool LoadExactBitmap(const std::u16string& path, int width, int height, CBitmap& bitmap)
{
    if (path.empty())
        return false;
    CBitmap loaded;
    BITMAP bm{};
    if (!LoadImageFile(Utf16ToCp1252(path).c_str(), loaded) || !loaded.GetBitmap(&bm) || bm.bmWidth != width ||
        bm.bmHeight != height)
        return false;
    bitmap.DeleteObject();
    bitmap.Attach(loaded.Detach());
    return true;
}

void MakeBuiltInSideLogo(CBitmap& bitmap)
{
    // A blue band darkening downwards.
    constexpr int w = 164, h = 314;
    std::vector<uint32_t> bits(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int shade = 200 - y * 120 / h;
            bits[static_cast<size_t>(y) * w + x] = 0xFF000000u | (static_cast<uint32_t>(shade / 3) << 16) |
                                                   (static_cast<uint32_t>(shade / 2) << 8) | static_cast<uint32_t>(shade);
        }
    bitmap.DeleteObject();
    bitmap.CreateBitmap(w, h, 1, 32, bits.data());
}

namespace {
constexpr UINT kSideLogoBitmap = 134;   // the built-in side picture
constexpr int kSideLogoW = 164, kSideLogoH = 314;

void LoadSideLogo(CBitmap& bitmap, bool* builtIn)
{
    static const bool registered = [] {
        RegisterBitmapResource(nullptr, kSideLogoBitmap, kSideLogoW, kSideLogoH, [](CDC& dc, int, int) {
            CBitmap picture;
            MakeBuiltInSideLogo(picture);
            CDC mem;
            mem.CreateCompatibleDC(&dc);
            CBitmap* old = mem.SelectObject(&picture);
            dc.BitBlt(0, 0, kSideLogoW, kSideLogoH, &mem, 0, 0, SRCCOPY);
            mem.SelectObject(old);
        });
        return true;
    }();
    (void)registered;
    const bool file = LoadExactBitmap(CUpdaterSettings::Instance().GetLogoLarge(), kSideLogoW, kSideLogoH, bitmap);
    if (!file) {
        bitmap.DeleteObject();
        LoadBitmapResource(kSideLogoBitmap, bitmap);
    }
    if (builtIn)
        *builtIn = !file;
}
}  // namespace

void PaintExteriorPage(CWnd* page, CBitmap& sideLogo)
{
    // White, the side picture at the top left; the texts lie on it transparently.
    CPaintDC dc(page);
    CRect client;
    page->GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    if (!sideLogo.GetSafeHandle())
        return;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&sideLogo);
    dc.BitBlt(0, 0, kSideLogoW, kSideLogoH, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
}

CModeFullPropWelcome::CModeFullPropWelcome(CModeFullSheet& sheet) : CModeFullPage(sheet) { m_bHideHeader = true; }

void CModeFullPropWelcome::BuildTemplate(CDialogTemplate& t)
{
    t.Font("MS Sans Serif", 8).UnitSize(276, 150).PlacedByCode();
    t.Place(CDlgItem{"STATIC", IDC_TITLE, "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{116, 6, 275, 40});
    t.Place(CDlgItem{"STATIC", IDC_EXPLANATION, "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{116, 40, 275, 150});
}

BOOL CModeFullPropWelcome::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    if (!m_titleFont.GetSafeHandle())
        m_titleFont.CreateFont(-19, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "Verdana Bold");
    LoadSideLogo(m_sideLogo, &m_sideLogoBuiltIn);
    if (CWnd* title = GetDlgItem(IDC_TITLE)) {
        title->SetFont(&m_titleFont);
        title->SetWindowText(ToWin(UiString(IDS_FULL_WELCOME_TITLE)));
    }
    return TRUE;
}

BOOL CModeFullPropWelcome::OnSetActive()
{
    SetText(IDC_EXPLANATION, FillText(UiString(IDS_FULL_WELCOME_EXPLANATION), {AppName(), AppName()}));
    return TRUE;
}

void CModeFullPropWelcome::RegisterHandlers(CHandlerTable& table)
{
    CModeFullPage::RegisterHandlers(table);
    table.OnPaint([this] { PaintExteriorPage(this, m_sideLogo); });
}

void CModeFullPropFinish::RegisterHandlers(CHandlerTable& table)
{
    CModeFullPage::RegisterHandlers(table);
    table.OnPaint([this] { PaintExteriorPage(this, m_sideLogo); });
}

LRESULT CModeFullPropWelcome::OnWizardNext()
{
    m_sheet.PressWizardButton(1);
    return -1;
}

CModeFullPropFinish::CModeFullPropFinish(CModeFullSheet& sheet) : CModeFullPage(sheet)
{
    m_bHideHeader = true;
    m_strHeaderTitle = ToWin(UiString(IDS_FULL_FINISH_TITLE));
    m_strHeaderSubTitle = ToWin(FillText(UiString(IDS_FULL_FINISH_SUBTITLE), {AppName()}));
}

void CModeFullPropFinish::BuildTemplate(CDialogTemplate& t)
{
    t.Font("MS Shell Dlg", 8).UnitSize(275, 150).PlacedByCode();
    t.Place(CDlgItem{"STATIC", IDC_EXPLANATION, "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{116, 9, 275, 120});
    t.Place(CDlgItem{"BUTTON", IDC_SHORTCUTS, "", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP}, RECT{116, 130, 275, 140});
}

BOOL CModeFullPropFinish::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    LoadSideLogo(m_sideLogo, nullptr);
    return TRUE;
}

BOOL CModeFullPropFinish::OnSetActive()
{
    SetText(IDC_EXPLANATION, FillText(UiString(IDS_FULL_FINISH_EXPLANATION), {AppName(), AppName()}));
    if (auto* box = static_cast<CButton*>(GetDlgItem(IDC_SHORTCUTS))) {
        box->SetWindowText(ToWin(FillText(UiString(IDS_FULL_FINISH_CREATESHORTCUTS), {AppName()})));
        const CUpdateFile& file = CUpdateFile::Instance();
        box->ShowWindow(file.IsShortcutsAskUser() && file.GetShortcutCount() > 0 ? SW_SHOW : SW_HIDE);
        box->SetCheck(BST_CHECKED);
    }
    return TRUE;
}

BOOL CModeFullPropFinish::OnWizardFinish()
{
    auto* box = static_cast<CButton*>(GetDlgItem(IDC_SHORTCUTS));
    CUpdateFile::Instance().SetCreateShortcuts(!box || box->GetCheck() == BST_CHECKED);
    m_sheet.PressWizardButton(4);
    return TRUE;
}

// ---- Check -------------------------------------------------------------------------------

CModeFullPropCheck::CModeFullPropCheck(CModeFullSheet& sheet) : CModeFullPage(sheet)
{
    m_strHeaderTitle = ToWin(UiString(IDS_FULL_CHECKVERSION_TITLE));
    m_strHeaderSubTitle = ToWin(UiString(IDS_FULL_CHECKVERSION_SUBTITLE));
}

void CModeFullPropCheck::BuildTemplate(CDialogTemplate& t)
{
    t.Font("Microsoft Sans Serif", 8).UnitSize(275, 142).PlacedByCode();
    t.Place(CDlgItem{"STATIC", IDC_EXPLANATION, "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{0, 0, 275, 67});
    t.Place(CDlgItem{"STATIC", IDC_STATUS, "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{0, 70, 275, 80});
    t.Place(CDlgItem{"STATIC", IDC_FEATURESTITLE, "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{0, 84, 275, 94});
    for (int i = 0; i < 5; ++i)
        t.Place(CDlgItem{"STATIC", static_cast<UINT>(IDC_FEATURE1 + i), "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOTIFY},
                RECT{0, 95 + 9 * i, 275, 104 + 9 * i});
}

BOOL CModeFullPropCheck::OnSetActive()
{
    SetText(IDC_EXPLANATION, FillText(UiString(IDS_FULL_CHECKVERSION_EXPLANATION), {AppName()}));
    SetText(IDC_STATUS, UiString(IDS_STATUS_CONNECTINGTOSERVER));
    for (UINT id = IDC_FEATURESTITLE; id <= IDC_FEATURESTITLE; ++id)
        if (CWnd* c = GetDlgItem(static_cast<int>(id)))
            c->ShowWindow(SW_HIDE);
    for (int i = 0; i < 5; ++i)
        if (CWnd* c = GetDlgItem(IDC_FEATURE1 + i))
            c->ShowWindow(SW_HIDE);
    m_sheet.PostMessage(PSM_SETWIZBUTTONS, 0, 0);
    return TRUE;
}

BOOL CModeFullPropCheck::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    for (int i = 0; i < 5; ++i)
        m_features[i].SubclassDlgItem(IDC_FEATURE1 + i, this);
    return TRUE;
}

LRESULT CModeFullPropCheck::OnWizardNext()
{
    m_sheet.PressWizardButton(1);
    return -1;
}

BOOL CModeFullPropCheck::OnWizardFinish()
{
    m_sheet.PressWizardButton(4);
    return TRUE;
}

std::u16string NewVersionSentence(const std::u16string& languageText, const std::u16string& version)
{
    const std::u16string text = FillText(languageText, {version});
    std::u16string v = text;
    const size_t open = v.find(u'(');
    if (open != std::u16string::npos)
        v = v.substr(open + 1);
    const size_t close = v.find(u')');
    if (close != std::u16string::npos)
        v = v.substr(0, close);
    // Major.minor then six date digits (yymmdd): "3.1.100915". Any other shape is shown as
    // it is, so that no position is read outside the text.
    bool shaped = v.size() == 10 && v[1] == u'.' && v[3] == u'.';
    for (size_t i : {0u, 2u, 4u, 5u, 6u, 7u, 8u, 9u})
        shaped = shaped && i < v.size() && v[i] >= u'0' && v[i] <= u'9';
    if (!shaped)
        return u"Nouvelle version disponible : " + v;
    const size_t n = v.size();
    return u"Nouvelle version disponible : " + v.substr(0, 3) + u" du " + v.substr(n - 2, 2) + u"/" +
           v.substr(n - 4, 2) + u"/" + v.substr(n - 6, 2);
}

void CModeFullPropCheck::ShowCheckResult(bool newVersion)
{
    const CUpdateFile& file = CUpdateFile::Instance();
    if (!newVersion) {
        SetText(IDC_STATUS, UiString(IDS_STATUS_NONEWVERSION));
        if (CWnd* fin = m_sheet.GetDlgItem(ID_WIZFINISH))
            fin->SetWindowText(ToWin(UiString(IDS_FULL_FINISH_TITLE)));
        return;
    }
    SetText(IDC_STATUS, NewVersionSentence(UiString(IDS_STATUS_NEWVERSION), file.GetVersion()));
    SetText(IDC_FEATURESTITLE, UiString(IDS_FULL_CHECKVERSION_FEATURES) + u":\n");
    const int n = std::min(file.GetFeatureCount(), 5);
    const CUpdaterSettings& settings = CUpdaterSettings::Instance();
    for (int i = 0; i < n; ++i) {
        CHyperlinkLabel& label = m_features[i];
        if (!label.m_hWnd)
            continue;
        label.SetWindowText(ToWin(u"  \u00BB " + file.GetFeature(i).text));
        label.SetTarget(ToWin(file.GetFeature(i).link));
        label.SetAutoSize(true);
        label.SetLinkColor(settings.GetLinkColor());
        label.SetHoverColor(settings.GetLinkHoverColor());
        label.ShowWindow(SW_SHOW);
    }
    if (n > 0)
        if (CWnd* title = GetDlgItem(IDC_FEATURESTITLE))
            title->ShowWindow(SW_SHOW);
}

// ---- HTML message and licence ------------------------------------------------------------

CModeFullPropHtmlMessage::CModeFullPropHtmlMessage(CModeFullSheet& sheet) : CModeFullPage(sheet)
{
    m_strHeaderTitle = ToWin(UiString(IDS_FULL_HTMLMESSAGE_TITLE));
    m_strHeaderSubTitle = ToWin(FillText(UiString(IDS_FULL_HTMLMESSAGE_SUBTITLE), {AppName()}));
}

void CModeFullPropHtmlMessage::BuildTemplate(CDialogTemplate& t)
{
    // The web view fills the page; it is made when a message is first shown.
    t.Font("MS Shell Dlg", 8).UnitSize(275, 134).PlacedByCode();
}

BOOL CModeFullPropHtmlMessage::OnSetActive()
{
    const CString url = ToWin(CUpdateFile::Instance().GetHtmlMessageUrl());
    if (CWebBrowser::IsAllowedAddress(url)) {
        if (!m_browser.m_hWnd) {
            CRect client;
            GetClientRect(&client);
            m_browser.Create(WS_CHILD | WS_VISIBLE, client, this, IDC_BROWSER);
        }
        m_browser.ShowWindow(SW_SHOW);
        m_browser.Navigate(url);
    } else {
        m_browser.Navigate(url);   // refused, and logged
        if (m_browser.m_hWnd)
            m_browser.ShowWindow(SW_HIDE);
    }
    const int wait = CUpdateFile::Instance().GetHtmlMessageTime();
    if (wait > 0) {
        m_countdown = wait + 1;
        OnTimer(1);
        SetTimer(1, 1000);   // the waiting time in seconds, one a tick
    }
    return TRUE;
}

void CModeFullPropHtmlMessage::OnTimer(UINT_PTR id)
{
    if (id != 1)
        return;
    --m_countdown;
    CWnd* next = m_sheet.GetDlgItem(ID_WIZNEXT);
    if (m_countdown < 1) {
        if (next)
            next->SetWindowText(ToWin(UiString(IDS_GENERAL_NEXT)));
        m_sheet.PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT);
        KillTimer(1);
    }
    else if (next)
        next->SetWindowText(ToWin(UiString(IDS_GENERAL_NEXT) + u" (" + Num(m_countdown) + u")"));
}

void CModeFullPropHtmlMessage::RegisterHandlers(CHandlerTable& table)
{
    CPropertyPage::RegisterHandlers(table);
    table.OnTimer([this](UINT_PTR id) { OnTimer(id); });
    // The message fills the page.
    table.OnSize([this](UINT, int cx, int cy) {
        if (m_browser.m_hWnd)
            m_browser.MoveWindow(0, 0, cx, cy);
    });
}

LRESULT CModeFullPropHtmlMessage::OnWizardNext()
{
    m_sheet.PressWizardButton(1);
    return -1;
}

CModeFullPropLicense::CModeFullPropLicense(CModeFullSheet& sheet) : CModeFullPage(sheet)
{
    m_strHeaderTitle = ToWin(UiString(IDS_FULL_LICENSE_TITLE));
    m_strHeaderSubTitle = ToWin(UiString(IDS_FULL_LICENSE_SUBTITLE));
}

void CModeFullPropLicense::BuildTemplate(CDialogTemplate& t)
{
    t.Font("MS Sans Serif", 8).UnitSize(275, 142).PlacedByCode();
    t.Place(CDlgItem{"EDIT", IDC_LICENSE, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER},
            RECT{0, 0, 275, 113});
    t.Place(CDlgItem{"BUTTON", IDC_AGREE, "", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP}, RECT{0, 119, 275, 128});
    t.Place(CDlgItem{"BUTTON", IDC_NOTAGREE, "", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON}, RECT{0, 131, 275, 140});
}

BOOL CModeFullPropLicense::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_text.SubclassDlgItem(IDC_LICENSE, this);
    return TRUE;
}

BOOL CModeFullPropLicense::OnSetActive()
{
    SetText(IDC_AGREE, UiString(IDS_FULL_LICENSE_AGREE));
    SetText(IDC_NOTAGREE, UiString(IDS_FULL_LICENSE_NOTAGREE));
    std::u16string text;
    // The edit shows its lines with the system's breaks.
    for (char16_t c : CUpdateFile::Instance().GetLicenseText()) {
        if (c == u'\n' && (text.empty() || text.back() != u'\r'))
            text += u'\r';
        text += c;
    }
    SetText(IDC_LICENSE, text);
    CheckRadioButton(IDC_AGREE, IDC_NOTAGREE, IDC_NOTAGREE);
    if (CWnd* no = GetDlgItem(IDC_NOTAGREE))
        no->SetFocus();
    return TRUE;
}

void CModeFullPropLicense::RegisterHandlers(CHandlerTable& table)
{
    CPropertyPage::RegisterHandlers(table);
    table.OnCommand(IDC_AGREE, [this]() { OnAgree(); });
    table.OnCommand(IDC_NOTAGREE, [this]() { OnNotAgree(); });
}

void CModeFullPropLicense::OnAgree() { m_sheet.PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT); }
void CModeFullPropLicense::OnNotAgree() { m_sheet.PostMessage(PSM_SETWIZBUTTONS, 0, 0); }

LRESULT CModeFullPropLicense::OnWizardNext()
{
    m_sheet.PressWizardButton(1);
    return -1;
}

// ---- Section selection -------------------------------------------------------------------

CModeFullPropSelectUpdate::CModeFullPropSelectUpdate(CModeFullSheet& sheet) : CModeFullPage(sheet)
{
    m_strHeaderTitle = ToWin(UiString(IDS_FULL_SELECTUPDATE_TITLE));
    m_strHeaderSubTitle = ToWin(UiString(IDS_FULL_SELECTUPDATE_SUBTITLE));
}

void CModeFullPropSelectUpdate::BuildTemplate(CDialogTemplate& t)
{
    t.Font("MS Sans Serif", 8).UnitSize(269, 134).PlacedByCode();
    t.Place(CDlgItem{"STATIC", IDC_EXPLANATION, "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{0, 0, 269, 29});
    t.Place(CDlgItem{"SysTreeView32", IDC_SECTIONTREE, "",
                     WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES | TVS_SHOWSELALWAYS |
                         WS_BORDER | WS_TABSTOP},
            RECT{0, 46, 169, 134});
    t.Place(CDlgItem{"STATIC", IDC_SECTIONTITLE, "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{179, 45, 269, 64});
    t.Place(CDlgItem{"STATIC", IDC_SECTIONDESCRIPTION, "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{179, 71, 269, 123});
}

HTREEITEM CTreeUpdater::AddSection(const CString& text, bool checked, bool changeable, HTREEITEM parent)
{
    HTREEITEM item = InsertItem(text, parent, TVI_LAST);
    if (!item)
        return nullptr;
    SetCheck(item, checked ? TRUE : FALSE);
    m_changeable[item] = changeable;
    Remember(item);
    if (checked)
        for (HTREEITEM a = GetParentItem(item); a; a = GetParentItem(a))
            if (!GetCheck(a)) {
                SetCheck(a, TRUE);
                Remember(a);
            }
    return item;
}

void CTreeUpdater::Remember(HTREEITEM item) { m_checked[item] = GetCheck(item) != FALSE; }

bool CTreeUpdater::IsChangeable(HTREEITEM item) const
{
    auto it = m_changeable.find(item);
    return it == m_changeable.end() || it->second;
}

void CTreeUpdater::Clear()
{
    DeleteAllItems();
    m_checked.clear();
    m_changeable.clear();
}

void CTreeUpdater::SetItemChecked(HTREEITEM item, bool checked)
{
    if (!item)
        return;
    SetCheck(item, checked ? TRUE : FALSE);
    Remember(item);
    if (checked) {
        for (HTREEITEM a = GetParentItem(item); a; a = GetParentItem(a)) {
            SetCheck(a, TRUE);
            Remember(a);
        }
        return;
    }
    for (HTREEITEM c = GetChildItem(item); c; c = GetNextSiblingItem(c))
        SetItemChecked(c, false);
}

void CTreeUpdater::SetAlwaysExpanded(bool on)
{
    m_alwaysExpanded = on;
    if (!on)
        return;
    std::function<void(HTREEITEM)> expand = [&](HTREEITEM i) {
        for (; i; i = GetNextSiblingItem(i)) {
            Expand(i, TVE_EXPAND);
            expand(GetChildItem(i));
        }
    };
    expand(GetRootItem());
}

void CTreeUpdater::OnClick()
{
    // The box that differs from what the tree last knew is the one the user turned over.
    for (auto& [item, was] : m_checked) {
        const bool now = GetCheck(item) != FALSE;
        if (now == was)
            continue;
        if (!IsChangeable(item)) {
            SetCheck(item, was ? TRUE : FALSE);
            continue;
        }
        SetItemChecked(item, now);
        break;
    }
    for (auto& [item, was] : m_checked)
        was = GetCheck(item) != FALSE;
    if (m_onClick)
        m_onClick();
}

void CTreeUpdater::RegisterHandlers(CHandlerTable& table)
{
    CTreeCtrl::RegisterHandlers(table);
    table.OnNotifyReflect(NM_CLICK, [this](NMHDR*, LRESULT*) { OnClick(); });
    table.OnNotifyReflect(TVN_ITEMEXPANDING, [this](NMHDR* h, LRESULT* result) {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(h);
        // An always-expanded tree does not fold.
        if (m_alwaysExpanded && nm->action == TVE_COLLAPSE)
            *result = TRUE;
    });
}

BOOL CModeFullPropSelectUpdate::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_tree.SubclassDlgItem(IDC_SECTIONTREE, this);
    m_tree.m_onClick = [this] { OnTreeClick(); };
    return TRUE;
}

BOOL CModeFullPropSelectUpdate::OnSetActive()
{
    SetText(IDC_EXPLANATION, FillText(UiString(IDS_FULL_SELECTUPDATE_EXPLANATION), {AppName()}));
    SetText(IDC_SECTIONTITLE, {});
    SetText(IDC_SECTIONDESCRIPTION, {});
    CTreeUpdater* tree = &m_tree;
    if (!tree->m_hWnd)
        return TRUE;
    tree->Clear();
    const CUpdateFile& file = CUpdateFile::Instance();
    for (int i = 0; i < file.GetSectionCount(); ++i)
        if (file.GetSection(i)->parent.empty())
            AddSectionItem(file.GetSection(i)->name, TVI_ROOT);
    tree->SetAlwaysExpanded(true);
    if (!tree->GetRootItem()) {
        m_sheet.PressWizardButton(1);
        return TRUE;
    }
    if (file.GetSectionCount() > 0) {
        SetText(IDC_SECTIONTITLE, file.GetSection(0)->title);
        SetText(IDC_SECTIONDESCRIPTION, file.GetSection(0)->description);
    }
    return TRUE;
}

void CModeFullPropSelectUpdate::AddSectionItem(const std::u16string& name, HTREEITEM parent)
{
    const CUpdateFile& file = CUpdateFile::Instance();
    const CSectionData* section = nullptr;
    for (int i = 0; i < file.GetSectionCount(); ++i)
        if (file.GetSection(i)->name == name)
            section = file.GetSection(i);
    CTreeUpdater* tree = &m_tree;
    if (!section || !tree->m_hWnd)
        return;
    const std::u16string installed = CSectionsFile::Instance().GetSectionVersion(name);
    if (CFileFunctions::CompareVersions(section->version, installed.empty() ? u"0.0.0.0" : installed) <= 0)
        return;
    HTREEITEM item = tree->AddSection(ToWin(section->title), section->checked, section->enabled, parent);
    if (parent != TVI_ROOT)
        tree->Expand(parent, TVE_EXPAND);
}

void CModeFullPropSelectUpdate::StoreChecks(HTREEITEM item)
{
    CTreeUpdater* tree = &m_tree;
    if (!tree->m_hWnd || !item)
        return;
    const std::u16string text = FromWin(tree->GetItemText(item));
    const bool checked = tree->GetCheck(item) != FALSE;
    CUpdateFile& file = CUpdateFile::Instance();
    for (int i = 0; i < file.GetSectionCount(); ++i)
        if (file.GetSection(i)->title == text) {
            // The user's choice is what the download and the installation take.
            file.GetSection(i)->checked = checked;
            file.GetSection(i)->SetSelected(checked);
        }
    for (HTREEITEM c = tree->GetChildItem(item); c; c = tree->GetNextSiblingItem(c))
        StoreChecks(c);
}

void CModeFullPropSelectUpdate::OnTreeClick()
{
    CTreeUpdater* tree = &m_tree;
    if (!tree->m_hWnd)
        return;
    HTREEITEM item = tree->GetSelectedItem();
    if (!item) {
        SetText(IDC_SECTIONTITLE, {});
        SetText(IDC_SECTIONDESCRIPTION, {});
        return;
    }
    const std::u16string text = FromWin(tree->GetItemText(item));
    std::u16string description;
    const CUpdateFile& file = CUpdateFile::Instance();
    for (int i = 0; i < file.GetSectionCount(); ++i)
        if (file.GetSection(i)->title == text)
            description = file.GetSection(i)->description;
    SetText(IDC_SECTIONTITLE, text);
    SetText(IDC_SECTIONDESCRIPTION, description);
}

void CModeFullPropSelectUpdate::RegisterHandlers(CHandlerTable& table)
{
    CPropertyPage::RegisterHandlers(table);
    table.OnNotify(TVN_SELCHANGED, IDC_SECTIONTREE, [this](NMHDR*, LRESULT*) { OnTreeClick(); });
}

LRESULT CModeFullPropSelectUpdate::OnWizardNext()
{
    if (m_tree.m_hWnd)
        for (HTREEITEM i = m_tree.GetRootItem(); i; i = m_tree.GetNextSiblingItem(i))
            StoreChecks(i);
    m_sheet.PressWizardButton(1);
    return -1;
}

// ---- Progress pages ----------------------------------------------------------------------

CModeFullPropDownload::CModeFullPropDownload(CModeFullSheet& sheet, Kind kind) : CModeFullPage(sheet), m_kind(kind)
{
    switch (kind) {
    case Kind::Download:
        m_strHeaderTitle = ToWin(UiString(IDS_FULL_DOWNLOAD_TITLE));
        m_strHeaderSubTitle = ToWin(UiString(IDS_FULL_DOWNLOAD_SUBTITLE));
        break;
    case Kind::Install:
        m_strHeaderTitle = ToWin(UiString(IDS_FULL_INSTALL_TITLE));
        m_strHeaderSubTitle = ToWin(FillText(UiString(IDS_FULL_INSTALL_SUBTITLE), {AppName()}));
        break;
    case Kind::Rollback:
        m_strHeaderTitle = ToWin(UiString(IDS_FULL_ROLLBACK_TITLE));
        m_strHeaderSubTitle = ToWin(FillText(UiString(IDS_FULL_ROLLBACK_SUBTITLE), {AppName()}));
        break;
    }
}

void CModeFullPropDownload::BuildTemplate(CDialogTemplate& t)
{
    t.Font("MS Shell Dlg", 8).UnitSize(275, 134).PlacedByCode();
    int y = 0;
    if (m_kind != Kind::Rollback) {
        t.Place(CDlgItem{"STATIC", IDC_ITEMLABEL, "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{0, 0, 245, 8});
        t.Place(CDlgItem{"msctls_progress32", IDC_ITEMPROGRESS, "", WS_CHILD | WS_VISIBLE | 0}, RECT{0, 12, 245, 26});
        t.Place(CDlgItem{"STATIC", IDC_ITEMPERCENT, "", WS_CHILD | WS_VISIBLE | SS_RIGHT}, RECT{248, 14, 275, 23});
        y = 35;
    }
    t.Place(CDlgItem{"STATIC", IDC_TOTALLABEL, "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{0, y, 245, y + 8});
    t.Place(CDlgItem{"msctls_progress32", IDC_TOTALPROGRESS, "", WS_CHILD | WS_VISIBLE | 0}, RECT{0, y + 12, 245, y + 26});
    t.Place(CDlgItem{"STATIC", IDC_TOTALPERCENT, "", WS_CHILD | WS_VISIBLE | SS_RIGHT}, RECT{248, y + 14, 275, y + 23});
    t.Place(CDlgItem{"STATIC", IDC_EXPLANATION, "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL}, RECT{0, y + 35, 275, 134});
}

BOOL CModeFullPropDownload::OnSetActive()
{
    const int key = m_kind == Kind::Download  ? IDS_FULL_DOWNLOAD_EXPLANATION
                    : m_kind == Kind::Install ? IDS_FULL_INSTALL_EXPLANATION
                                              : IDS_FULL_ROLLBACK_EXPLANATION;
    SetText(IDC_EXPLANATION, FillText(UiString(key), {AppName(), AppName()}));
    const std::u16string label =
        UiString(m_kind == Kind::Download ? IDS_STATUS_CONNECTINGTOSERVER : IDS_STATUS_INITIALIZING);
    if (m_kind != Kind::Rollback)
        SetText(IDC_ITEMLABEL, label);
    SetText(IDC_TOTALLABEL, label);
    for (UINT id : {IDC_ITEMPROGRESS, IDC_TOTALPROGRESS})
        if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(static_cast<int>(id))))
            bar->SetRange(0, 100);
    SetText(IDC_ITEMPERCENT, u"0%");
    SetText(IDC_TOTALPERCENT, u"0%");
    return TRUE;
}

void CModeFullPropDownload::OnFileProgress(long percent, const std::u16string& item)
{
    if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(IDC_ITEMPROGRESS)))
        bar->SetPos(static_cast<int>(percent));
    SetText(IDC_ITEMPERCENT, Num(percent) + u"%");
    // The same label again is not set: no flicker while one item advances.
    if (CWnd* label = GetDlgItem(IDC_ITEMLABEL))
        AfxSetWindowText(label->m_hWnd, ToWin(FillText(UiString(IDS_FULL_FILEPROGRESS), {item})));
}

void CModeFullPropDownload::OnTotalProgress(long percent)
{
    if (auto* bar = static_cast<CProgressCtrl*>(GetDlgItem(IDC_TOTALPROGRESS)))
        bar->SetPos(static_cast<int>(percent));
    SetText(IDC_TOTALPERCENT, Num(percent) + u"%");
    SetText(IDC_TOTALLABEL, UiString(IDS_FULL_TOTALPROGRESS));
}

LRESULT CModeFullPropDownload::OnWizardNext()
{
    m_sheet.PressWizardButton(m_kind == Kind::Install ? 4 : 1);
    return -1;
}

BOOL CModeFullPropDownload::OnWizardFinish()
{
    if (m_kind == Kind::Download)
        StartDownloadedSetup();
    else
        m_sheet.PressWizardButton(4);
    return TRUE;
}

void CModeFullPropDownload::StartDownloadedSetup()
{
    // The second file's first action, only when both exist and it is a run action; the
    // program itself is started only by the installation, where its digest is checked.
    const CUpdateFile& file = CUpdateFile::Instance();
    if (file.GetFileCount() < 2 || file.GetFile(1)->GetActionCount() < 1)
        Log(u"FULL: no downloaded setup to start (no second file or no action)");
    else if (file.GetFile(1)->GetAction(0)->GetType() != u"run")
        Log(u"FULL: the second file's first action is not a run action; nothing started");
    else
        Log(u"FULL: downloaded setup " + static_cast<const CFileActionRun*>(file.GetFile(1)->GetAction(0))->location +
            u" not started: it has no verified digest at this point");
    m_sheet.PressWizardButton(4);
}

std::u16string GetFolderPart(const std::u16string& text, char16_t separator)
{
    const size_t at = text.rfind(separator);
    return at == std::u16string::npos ? text : text.substr(0, at);
}

// ---- The sheet ---------------------------------------------------------------------------

CModeFullSheet::CModeFullSheet(CUpdateProcess& process, int task)
    : CPropertySheet(nullptr), m_welcome(*this), m_check(*this), m_html(*this), m_license(*this), m_select(*this),
      m_download(*this, CModeFullPropDownload::Kind::Download), m_install(*this, CModeFullPropDownload::Kind::Install),
      m_finishPage(*this), m_rollback(*this, CModeFullPropDownload::Kind::Rollback), m_process(process),
      m_createdAt(task), m_task(task)
{
    SetWizardMode();
    for (CPropertyPage* p : {static_cast<CPropertyPage*>(&m_welcome), static_cast<CPropertyPage*>(&m_check),
                             static_cast<CPropertyPage*>(&m_html), static_cast<CPropertyPage*>(&m_license),
                             static_cast<CPropertyPage*>(&m_select), static_cast<CPropertyPage*>(&m_download),
                             static_cast<CPropertyPage*>(&m_install), static_cast<CPropertyPage*>(&m_finishPage),
                             static_cast<CPropertyPage*>(&m_rollback)})
        AddPage(p);
    // The maker's header picture only at its exact size; the built-in band otherwise.
    if (LoadExactBitmap(CUpdaterSettings::Instance().GetLogoSmall(), 435, 58, m_headerLogo)) {
        m_headerBuiltIn = false;
        SetHeaderBitmap(&m_headerLogo);
    }
}

CModeFullSheet::~CModeFullSheet()
{
    if (m_hWnd)
        DestroyWindow();
}

CPropertyPage* CModeFullSheet::PageAt(int place)
{
    CPropertyPage* pages[] = {&m_welcome, &m_check, &m_html, &m_license, &m_select, &m_download, &m_install,
                              &m_finishPage, &m_rollback};
    return place >= 0 && place < 9 ? pages[place] : nullptr;
}

void CModeFullSheet::Post(unsigned message, long wParam, long lParam)
{
    if (m_poster)
        m_poster(message, wParam, lParam);
    else
        m_process.Post(message, wParam, lParam);
}

BOOL CModeFullSheet::OnInitDialog()
{
    CPropertySheet::OnInitDialog();
    m_icon.Apply(*this);
    m_rollbackFinished = false;
    SetWindowText(ToWin(FillText(UiString(IDS_GENERAL_TITLE), {AppName()})));
    if (CWnd* back = GetDlgItem(ID_WIZBACK)) {
        back->ShowWindow(SW_HIDE);
        back->EnableWindow(FALSE);
    }
    const std::pair<UINT, int> texts[] = {{ID_WIZNEXT, IDS_GENERAL_NEXT}, {ID_WIZFINISH, IDS_GENERAL_FINISH},
                                          {IDCANCEL, IDS_GENERAL_CANCEL}};
    for (const auto& [id, key] : texts)
        if (CWnd* b = GetDlgItem(static_cast<int>(id)))
            b->SetWindowText(ToWin(UiString(key)));
    SetWizardButtons(0);
    // The link label at the lower left, telling the sheet of a click.
    CRect client;
    GetClientRect(&client);
    if (!m_linkFont.GetSafeHandle())
        m_linkFont.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, "Verdana");
    if (m_aboutLink.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY,
                           CRect(client.left + 10, client.bottom - 30, client.left + 60, client.bottom - 15), this,
                           IDC_ABOUTLINK)) {
        m_aboutLink.SetTarget("-");
        m_aboutLink.SetOpenInShell(false);
        m_aboutLink.SetAutoSize(true);
        const CUpdaterSettings& s = CUpdaterSettings::Instance();
        m_aboutLink.SetLinkColor(s.GetLinkColor());
        m_aboutLink.SetHoverColor(s.GetLinkHoverColor());
        m_aboutLink.SetFont(&m_linkFont);
    }
    OnTaskStarted(m_createdAt);
    return TRUE;
}

void CModeFullSheet::OnHyperlinkClicked() { Post(WM_UPDATER_ABOUT); }

void CModeFullSheet::RegisterHandlers(CHandlerTable& table)
{
    CPropertySheet::RegisterHandlers(table);
    table.OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
        if (IsCloseEnabled())
            ConfirmStop();
        return 0;
    });
    // The window menu in place of the system menu: its About entry.
    table.OnMessage(WM_CONTEXTMENU, [this](WPARAM, LPARAM point) -> LRESULT {
        ShowAboutMenu(this, point);
        return 0;
    });
    table.OnMessage(CHyperlinkLabel::ClickedMessage(), [this](WPARAM, LPARAM) -> LRESULT {
        OnHyperlinkClicked();
        return 0;
    });
}

void CModeFullSheet::OnAbout()
{
    CAboutDlg dlg(this);
    dlg.DoModal();
}

void CModeFullSheet::Activate(CPropertyPage* page)
{
    const int index = GetPageIndex(page);
    if (index >= 0 && index != GetActiveIndex())
        SetActivePage(index);
    else if (index >= 0)
        page->OnSetActive();
}

void CModeFullSheet::OnTaskStarted(int task)
{
    m_task = task;
    switch (task) {
    case TASK_INIT: Activate(&m_welcome); break;
    case TASK_CHECKVERSION: Activate(&m_check); break;
    case TASK_HTMLMESSAGE: Activate(&m_html); SetWizardButtons(0); break;
    case TASK_LICENSE: Activate(&m_license); SetWizardButtons(0); break;
    case TASK_SELECTUPDATE: SetWizardButtons(PSWIZB_NEXT); Activate(&m_select); break;
    case TASK_DOWNLOAD: Activate(&m_download); SetWizardButtons(0); break;
    // Finish shows but waits for the end of the installation: a finish in the middle of it
    // would cut it short.
    case TASK_INSTALL: Activate(&m_install); SetWizardButtons(PSWIZB_DISABLEDFINISH); break;
    case TASK_ROLLBACK: {
        // Only the rollback page stays.
        for (int i = GetPageCount() - 1; i >= 0; --i)
            if (GetPage(i) != &m_rollback)
                RemovePage(i);
        Activate(&m_rollback);
        SetWizardButtons(0);
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->EnableWindow(FALSE);
        break;
    }
    default: break;
    }
    if (CUpdateFile::Instance().IsForceUpdate())
        UpdateCloseCommands();
}

void CModeFullSheet::OnTaskComplete(int task)
{
    switch (task) {
    case TASK_INIT: SetWizardButtons(PSWIZB_NEXT); break;
    case TASK_CHECKVERSION:
        // The user goes on with Next: the controller waits for the face after the check.
        m_check.ShowCheckResult(true);
        SetWizardButtons(PSWIZB_NEXT);
        break;
    // Next goes on to the installation (Finish alone would end the run with nothing
    // installed).
    case TASK_DOWNLOAD: SetWizardButtons(PSWIZB_NEXT); break;
    case TASK_INSTALL:
        // The closing page: what happened, and the shortcuts.
        Activate(&m_finishPage);
        SetWizardButtons(PSWIZB_FINISH);
        break;
    case TASK_ROLLBACK:
        SetWizardButtons(PSWIZB_FINISH);
        m_rollbackFinished = true;
        break;
    default: break;
    }
    if (CUpdateFile::Instance().IsForceUpdate())
        UpdateCloseCommands();
}

void CModeFullSheet::UpdateCloseCommands()
{
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(FALSE);
}

bool CModeFullSheet::IsCloseEnabled() const
{
    if (!CUpdateFile::Instance().IsForceUpdate())
        return true;
    CWnd* fin = GetDlgItem(ID_WIZFINISH);
    return fin && fin->IsWindowVisible();
}

void CModeFullSheet::PressWizardButton(int button)
{
    switch (button) {
    case 1:
        if (m_rollbackFinished) {
            SetWizardButtons(PSWIZB_FINISH);
            if (CWnd* cancel = GetDlgItem(IDCANCEL))
                cancel->EnableWindow(FALSE);
        }
        else if (m_task == TASK_LICENSE || m_task == TASK_SELECTUPDATE || m_task == TASK_HTMLMESSAGE)
            Post(WM_UPDATER_TASKCOMPLETE, m_task);   // the user's choice (or reading) completes the task
        else
            Post(WM_UPDATER_CONTROL, CTRL_NEXTTASK);
        break;
    case 4: Post(WM_UPDATER_CONTROL, CTRL_FINISH); break;
    default: PressButton(button); break;
    }
}

void CModeFullSheet::OnCancel() { ConfirmStop(); }

void CModeFullSheet::ConfirmStop()
{
    if (m_rollbackFinished) {
        Post(WM_UPDATER_CONTROL, CTRL_FINISH);
        return;
    }
    if (CUpdateFile::Instance().IsForceUpdate())
        return;
    CConfirmationDlg dlg;
    dlg.m_caption = UiString(IDS_CONFIRMATION_STOPUPDATING_TITLE);
    dlg.m_heading = UiString(IDS_CONFIRMATION_TITLE);
    dlg.m_text = FillText(UiString(IDS_CONFIRMATION_STOPUPDATING_EXPLANATION), {AppName(), AppName(), AppName()});
    dlg.m_button1 = UiString(IDS_GENERAL_YES);
    dlg.m_button2 = UiString(IDS_GENERAL_NO);
    if (dlg.DoModal() == IDYES)
        Post(WM_UPDATER_CONTROL, CTRL_CANCEL);
}

void CModeFullSheet::OnUpdaterError(long code, long value, const std::u16string& text)
{
    if (code == UPDATE_ERROR_NONEWVERSION) {
        m_check.ShowCheckResult(false);
        SetWizardButtons(PSWIZB_FINISH);
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->EnableWindow(FALSE);
        return;
    }
    CErrorDlg dlg;
    if (code >= UPDATE_ERROR_UNKNOWN && code <= UPDATE_ERROR_UNZIPFILE && code != UPDATE_ERROR_NONEWVERSION) {
        // Three keys per error, in the order of the codes (no-new-version has none).
        // The unknown error has no details key.
        const int index = static_cast<int>(code > UPDATE_ERROR_NONEWVERSION ? code - 1 : code);
        const int base = code == UPDATE_ERROR_UNKNOWN ? IDS_ERROR_UNKNOWN_TITLE : IDS_ERROR_UNKNOWN_TITLE + 2 + 3 * (index - 1);
        const std::u16string name = NameOf(text);
        dlg.m_caption = UiString(base);
        std::u16string explanation = UiString(base + 1), more = code == UPDATE_ERROR_UNKNOWN ? u"" : UiString(base + 2);
        switch (code) {
        case UPDATE_ERROR_NODISKSPACE: {
            const long long bytes = text.empty() ? value : std::stoll(std::string(text.begin(), text.end()));
            explanation = FillText(explanation, {Num(static_cast<long>(bytes / 1048576))});
            break;
        }
        case UPDATE_ERROR_CLOSEAPP:
            explanation = FillText(explanation, {text});
            more = FillText(more, {text});
            break;
        case UPDATE_ERROR_FILENOTFOUND:
        case UPDATE_ERROR_FILECORRUPT:
        case UPDATE_ERROR_UNZIPFILE:
            explanation = FillText(explanation, {name});
            more = FillText(more, {AppName()});
            break;
        case UPDATE_ERROR_COPYFILE:
        case UPDATE_ERROR_DELETEFILE:
        case UPDATE_ERROR_RUNFILE:
        case UPDATE_ERROR_WRITEFILE:
            explanation = FillText(explanation, {name});
            break;
        default: break;
        }
        dlg.m_text = explanation;
        dlg.m_details = more;
    } else if (code == UPDATE_ERROR_NOKEY) {
        dlg.m_caption = UiString(IDS_ERROR_NOKEY_TITLE);
        dlg.m_text = FillText(UiString(IDS_ERROR_NOKEY_EXPLANATION), {AppName()});
        dlg.m_details = UiString(IDS_ERROR_NOKEY_MORE);
    }
    dlg.m_heading = UiString(IDS_ERROR_TITLE);
    dlg.m_button1 = UiString(IDS_GENERAL_OK);
    dlg.m_button2 = UiString(IDS_ERROR_MORE);
    dlg.DoModal();
    if (code == UPDATE_ERROR_SERVER || code == UPDATE_ERROR_NOKEY)
        Post(WM_UPDATER_CONTROL, CTRL_FINISH);   // the run ends without a rollback
    else
        Post(WM_UPDATER_CONTROL, CTRL_STARTTASK, TASK_ROLLBACK);
}

void CModeFullSheet::OnUpdaterWarning(long code, const std::u16string& path)
{
    CWarningDlg dlg;
    if (code == WARNING_REGISTERFILE) {
        dlg.m_caption = UiString(IDS_WARNING_REGISTER_TITLE);
        dlg.m_text = FillText(UiString(IDS_WARNING_REGISTER_EXPLANATION), {NameOf(path), AppName()});
    }
    dlg.m_heading = UiString(IDS_WARNING_TITLE);
    dlg.m_button1 = UiString(IDS_GENERAL_OK);
    dlg.DoModal();
    Post(WM_UPDATER_CONTINUE, 0, 0);
}

void CModeFullSheet::OnUpdaterQuestion(long kind, const std::u16string& text)
{
    CConfirmationDlg dlg;
    if (!SetQuestionTexts(dlg, kind, text, CUpdateFile::Instance().GetCloseApplicationMode() == kCloseModeUser)) {
        Post(WM_UPDATER_ANSWER, kind, kind);
        return;
    }
    // Only Yes answers yes; Escape and the close button back out.
    const bool yes = dlg.DoModal() == IDYES;
    if (yes && kind == QUESTION_CLOSEAPPLICATION)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Post(WM_UPDATER_ANSWER, kind, yes ? 0 : 1);
}

bool CModeFullSheet::ConfirmCloseApplication(const std::u16string& title, const std::u16string& appName)
{
    CConfirmationDlg dlg;
    dlg.m_caption = title;
    dlg.m_heading = UiString(IDS_CONFIRMATION_TITLE);
    dlg.m_text = FillText(UiString(IDS_CONFIRMATION_CLOSEAPPLICATION_EXPLANATION), {appName, AppName(), appName});
    dlg.m_button1 = UiString(IDS_GENERAL_YES);
    dlg.m_button2 = UiString(IDS_GENERAL_NO);
    return dlg.DoModal() == IDYES;
}

void CModeFullSheet::Send(const UpdaterReport& m)
{
    switch (m.message) {
    case WM_UPDATER_TASKSTARTED: OnTaskStarted(static_cast<int>(m.wParam)); break;
    case WM_UPDATER_TASKCOMPLETE: OnTaskComplete(static_cast<int>(m.wParam)); break;
    case WM_UPDATER_ERROR: OnUpdaterError(m.wParam, m.lParam, m.text); break;
    case WM_UPDATER_WARNING: OnUpdaterWarning(m.wParam, m.text); break;
    case WM_UPDATER_QUESTION: OnUpdaterQuestion(m.wParam, m.text); break;
    case WM_UPDATER_FILEPROGRESS:
    case WM_UPDATER_TOTALPROGRESS: {
        auto* page = dynamic_cast<CModeFullPropDownload*>(GetActivePage());
        if (!page)
            break;
        if (m.message == WM_UPDATER_FILEPROGRESS && page->m_kind != CModeFullPropDownload::Kind::Rollback)
            page->OnFileProgress(m.wParam, m.text);
        else if (m.message == WM_UPDATER_TOTALPROGRESS)
            page->OnTotalProgress(m.wParam);
        break;
    }
    default: break;
    }
}

// ---- The mode ----------------------------------------------------------------------------

CModeFull::CModeFull(CUpdateProcess& process, int task) : m_process(process), m_task(task) {}
CModeFull::~CModeFull() { Destroy(); }

void CModeFull::Create()
{
    m_sheet = std::make_unique<CModeFullSheet>(m_process, m_task);
    if (!m_sheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE)) {
        Log(u"FULL: the wizard window cannot be made");
        m_sheet.reset();
        m_process.Post(WM_UPDATER_SETMODE, 0, 0, u"hidden");
        return;
    }
    m_sheet->ShowWindow(SW_SHOW);
}

void CModeFull::Send(const UpdaterReport& message)
{
    if (m_sheet)
        m_sheet->Send(message);
}

void CModeFull::Destroy()
{
    if (m_sheet) {
        if (m_sheet->m_hWnd)
            m_sheet->DestroyWindow();
        m_sheet.reset();
    }
}

bool CModeFull::ConfirmCloseApplication(const std::u16string& title, const std::u16string& appName)
{
    return m_sheet ? m_sheet->ConfirmCloseApplication(title, appName) : false;
}

void CModeFull::AskProxyCredentials() { AskProxyCredentialsByDialog(); }

void RegisterFullMode()
{
    CUpdateProcess::RegisterMode(u"full", [](CUpdateProcess& process, int task, const std::u16string&) {
        return std::unique_ptr<IUpdaterMode>(new CModeFull(process, task));
    });
}
