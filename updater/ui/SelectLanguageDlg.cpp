#include "updater/ui/SelectLanguageDlg.h"

#include "updater/ui/UpdaterUiText.h"
#include "updater/FileFunctions.h"
#include "updater/RunningApps.h"
#include "updater/UpdaterLanguage.h"
#include "updater/UpdaterPaths.h"
#include "updater/UpdaterSettings.h"

#include "base/privateprofile.h"
#include "ui/Controls.h"
#include "ui/GdiObjects.h"
#include "ui/Resources.h"

#include <dirent.h>

namespace {
// The picture: a blue speech bubble holding "Aa", on magenta (transparent). Registered at the
// picture's size unless a picture of that number is registered already.
void RegisterLanguagePicture(int width, int height)
{
    CBitmap present;
    if (LoadBitmapResource(CSelectLanguageDlg::IDB_PICTURE, present))
        return;
    RegisterBitmapResource(nullptr, CSelectLanguageDlg::IDB_PICTURE, width, height, [](CDC& dc, int w, int h) {
        dc.FillSolidRect(0, 0, w, h, RGB(255, 0, 255));
        const COLORREF blue = RGB(40, 90, 190);
        CBrush brush(blue);
        CPen pen(PS_SOLID, 1, blue);
        CBrush* oldBrush = dc.SelectObject(&brush);
        CPen* oldPen = dc.SelectObject(&pen);
        const CRect bubble(1, 1, w - 1, h * 3 / 4);
        dc.Ellipse(&bubble);
        dc.FillSolidRect(w / 4, h * 3 / 4 - 4, w / 8 + 1, h / 5, blue);   // the bubble's tail
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
        CFont font;
        font.CreateFont(-(bubble.Height() / 2), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, 0,
                        nullptr);
        CFont* oldFont = dc.SelectObject(&font);
        dc.SetTextColor(RGB(255, 255, 255));
        dc.SetBkMode(TRANSPARENT);
        CRect text = bubble;
        dc.DrawText("Aa", &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        dc.SelectObject(oldFont);
    }, RGB(255, 0, 255));
}
}  // namespace

CSelectLanguageDlg::CSelectLanguageDlg(std::string folder) : CDialog(IDD, nullptr), m_folder(std::move(folder)) {}

void CSelectLanguageDlg::ListLanguageFiles(const std::string& folder)
{
    CUpdaterLanguage& lng = CUpdaterLanguage::Instance();
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (m_entries.size() >= kMaxEntries)
                break;
            const std::string name = e->d_name;
            if (name.size() < 5 || name.compare(name.size() - 4, 4, ".xml") != 0)
                continue;
            const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
            if (!lng.Load(path, u"", false))
                continue;
            if (CFileFunctions::CompareVersions(lng.GetLanguageVersion(), REQUIRED_LANGUAGE_VERSION) == 2)
                continue;
            m_entries.push_back({Utf8ToUtf16(name.substr(0, name.size() - 4)), lng.GetLanguageName()});
        }
        ::closedir(d);
    }
    lng.Reset();
}

void CSelectLanguageDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Updater - Select language").Font("Microsoft Sans Serif", 8).Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    t.UnitSize(209, 62).PlacedByCode();
    t.Place(CDlgItem{"STATIC", IDC_PICTURE, "", WS_VISIBLE | SS_LEFT}, RECT{7, 7, 39, 37});
    t.Place(CDlgItem{"STATIC", 0xFFFF, "Select the language to use during the update:", WS_VISIBLE | SS_LEFT}, RECT{50, 7, 202, 19});
    t.Place(CDlgItem{"COMBOBOX", IDC_LANGUAGES, "", WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP},
            RECT{50, 23, 202, 37});
    t.Place(CDlgItem{"BUTTON", IDC_REMEMBER, "Remember my preference", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP},
            RECT{50, 44, 151, 53});
    t.Place(CDlgItem{"BUTTON", IDC_OK, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP}, RECT{152, 41, 202, 55});
}

BOOL CSelectLanguageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* picture = GetDlgItem(IDC_PICTURE)) {
        CRect r;
        picture->GetClientRect(&r);
        RegisterLanguagePicture(r.Width(), r.Height());
        m_picture.SubclassDlgItem(IDC_PICTURE, this);
        m_picture.LoadBitmapResource(IDB_PICTURE);
    }
    m_entries.clear();
    ListLanguageFiles(m_folder.empty() ? Utf16ToUtf8(CUpdaterPaths::Instance().GetUpdaterFolder()) + "lng/" : m_folder);
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_LANGUAGES));
    if (!combo)
        return TRUE;
    for (const LanguageEntry& e : m_entries)
        combo->AddString(ToUiText(e.name));
    for (int i = 0; i < combo->GetCount(); ++i) {
        CString text;
        combo->GetLBText(i, text);
        if (std::string(text.GetString()).rfind("English (original)", 0) == 0) {
            combo->SetCurSel(i);
            break;
        }
    }
    return TRUE;
}

void CSelectLanguageDlg::OnOK()
{
    std::u16string key = u"default";
    CString current;
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_LANGUAGES))) {
        const int sel = combo->GetCurSel();
        if (sel >= 0)
            combo->GetLBText(sel, current);
    }
    const std::u16string text = FromUiText(current);
    if (!current.IsEmpty())
        for (const LanguageEntry& e : m_entries)
            if (e.name == text)
                key = e.key;
    CUpdaterSettings::Instance().SetLanguage(key);
    if (IsDlgButtonChecked(IDC_REMEMBER) == BST_CHECKED) {
        const std::string& file = CUpdaterRunState::Instance().GetSettingsFilePath();
        if (!file.empty())
            WritePrivateProfileStringW(u"UPDATER", u"language", key.c_str(), file.c_str());
    }
    EndDialog(IDOK);
}
