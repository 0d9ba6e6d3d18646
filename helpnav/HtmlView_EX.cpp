#include "HtmlView_EX.h"

#include "HelpApp.h"
#include "HelpStrings.h"
#include "LeftView.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/process.h"
#include "base/strtable.h"
#include "ui/WinApp.h"
#include "web/WebView.h"

namespace {

constexpr UINT kBrowserId = 101;

void ReplaceAll(std::string& s, const std::string& from, const std::string& to, bool* changed)
{
    size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        at += to.size();
        *changed = true;
    }
}

}  // namespace

std::string HelpSubstituteRootsText(const std::string& body, const std::string& helpRoot,
                                    const std::string& languageRoot, bool* changed)
{
    bool any = false;
    std::string s = body;
    ReplaceAll(s, "app_root:", helpRoot, &any);
    ReplaceAll(s, "app_root_lang:", languageRoot, &any);
    if (changed)
        *changed = any;
    return s;
}

std::string HelpScriptString(const std::string& text)
{
    std::string r = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': r += "\\\""; break;
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        case '<': r += "\\x3c"; break;
        default:
            if (c < 0x20) {
                char b[8];
                std::snprintf(b, sizeof b, "\\x%02x", c);
                r += b;
            } else {
                r += static_cast<char>(c);
            }
        }
    }
    r += "\"";
    // Line and paragraph separators end a literal in older engines.
    size_t at = 0;
    while ((at = r.find("\xE2\x80\xA8", at)) != std::string::npos)
        r.replace(at, 3, "\\u2028");
    at = 0;
    while ((at = r.find("\xE2\x80\xA9", at)) != std::string::npos)
        r.replace(at, 3, "\\u2029");
    return r;
}

CHtmlView_EX::CHtmlView_EX() = default;

CHtmlView_EX::~CHtmlView_EX()
{
    delete m_pBrowser;
}

BOOL CHtmlView_EX::CreateView(CWnd* parent, UINT id)
{
    if (!CView::CreateView(parent, id))
        return FALSE;
    CRect r;
    GetClientRect(&r);
    m_pBrowser = new CWebView;
    if (!m_pBrowser->Create(WS_CHILD | WS_VISIBLE, r, this, kBrowserId))
        return FALSE;
    m_pBrowser->SetBeforeNavigate([this](const CString& a) { return OnBeforeNavigate(a); });
    m_pBrowser->SetDocumentComplete([this](const CString& a, bool ok) { OnDocumentComplete(a, ok); });
    UpdateLocalFolders();
    return TRUE;
}

void CHtmlView_EX::UpdateLocalFolders()
{
    // The help folder (every language) and the folder the tree lists: what pages may read
    // and where their links may lead.
    std::vector<std::string> folders;
    if (m_pTree) {
        const CString language = m_pTree->m_strDefaultHelpFolder;
        folders.push_back(ToPosixPath(language.Left(language.GetLength() - 3).GetString()));
        folders.push_back(ToPosixPath(m_pTree->m_strTreeRoot.GetString()));
    }
    if (m_pBrowser)
        m_pBrowser->SetLocalFolders(std::move(folders));
}

void CHtmlView_EX::RegisterHandlers(CHandlerTable& table)
{
    CView::RegisterHandlers(table);
    table.OnSize([this](UINT, int cx, int cy) {
        if (m_pBrowser && m_pBrowser->m_hWnd)
            m_pBrowser->MoveWindow(0, 0, cx, cy);
    });
}

void CHtmlView_EX::Navigate(const CString& address)
{
    m_bHasDocument = false;
    UpdateLocalFolders();
    if (m_pBrowser)
        m_pBrowser->Navigate(address);
}

bool CHtmlView_EX::OnBeforeNavigate(const CString& address)
{
    if (address.Left(4) == "app:") {
        RunAppCommand(address.Mid(4));
        return true;
    }
    // Pages of the web are for the desktop's browser (the view lets a page ask for one only
    // on the user's click).
    const CString lower = CString(address).MakeLower();
    if (lower.Left(7) == "http://" || lower.Left(8) == "https://") {
        ShellExecute(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
        return true;
    }
    m_bHasDocument = false;
    return false;
}

void CHtmlView_EX::OnDocumentComplete(const CString&, bool ok)
{
    // A navigation that was cancelled (an "app:" command) ends as a failed load of nothing:
    // the page shown stays the document.
    if (!ok)
        return;
    ++m_nLoads;
    m_bHasDocument = true;
    SubstituteRoots();
}

void CHtmlView_EX::RunAppCommand(const CString& command)
{
    if (command == "Minimise") {
        if (CWnd* main = AfxGetMainWnd())
            main->ShowWindow(SW_MINIMIZE);
    } else if (command == "Beep") {
        MessageBeep(MB_ICONASTERISK);
    } else if (command == "InstallFlash") {
        const CString folder = m_pTree ? m_pTree->m_strProgramFolder : CString();
        CFileFind find;
        if (find.FindFile(folder + "install_flash*.exe")) {
            find.FindNextFile();
            const CString path = find.GetFilePath();
            const HINSTANCE r = ShellExecute(m_hWnd, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
            const INT_PTR code = reinterpret_cast<INT_PTR>(r);
            if (code <= 32) {
                CString text;
                text.Format(LoadString(IDS_HELP_OPEN_ERROR).GetString(), path.GetString(), static_cast<int>(code));
                AfxMessageBox(text, MB_ICONEXCLAMATION);
            }
        } else {
            AfxMessageBox(LoadString(IDS_HELP_NO_FLASH), MB_ICONEXCLAMATION);
        }
    } else if (command == "accesaide") {
        if (m_onHelpLayout)
            m_onHelpLayout();
    } else {
        ::MessageBox(m_hWnd, command, "Unexpected Command", MB_ICONQUESTION | MB_OK);
    }
    if (CHelpApp* app = HelpApp())
        app->WriteState();
}

void CHtmlView_EX::SubstituteRoots()
{
    if (!m_pBrowser || !m_bHasDocument)
        return;
    const CString languageRoot = m_pTree ? m_pTree->m_strDefaultHelpFolder : CString();
    const CString helpRoot = languageRoot.Left(languageRoot.GetLength() - 3);
    const std::string help = Cp1252ToUtf8(helpRoot.GetString());
    const std::string lang = Cp1252ToUtf8(languageRoot.GetString());
    m_pBrowser->RunScriptUtf8("document.body ? document.body.innerHTML : null", [this, help, lang](const std::string& body) {
        bool changed = false;
        const std::string text = HelpSubstituteRootsText(body, help, lang, &changed);
        if (changed && m_pBrowser)
            m_pBrowser->RunScriptUtf8("if (document.body) document.body.innerHTML = " + HelpScriptString(text) + ";",
                                      [this](const std::string&) {
                                          if (m_onPageReady)
                                              m_onPageReady(true);
                                      });
        else if (m_onPageReady)
            m_onPageReady(false);
    });
}

void CHtmlView_EX::GoBack()
{
    if (m_pBrowser) {
        m_pBrowser->GoBack();
    }
}

void CHtmlView_EX::GoForward()
{
    if (m_pBrowser)
        m_pBrowser->GoForward();
}

void CHtmlView_EX::Refresh()
{
    if (m_pBrowser)
        m_pBrowser->Refresh();
}

CString CHtmlView_EX::GetLocationURL() const
{
    return m_pBrowser ? m_pBrowser->GetLocation() : CString();
}
