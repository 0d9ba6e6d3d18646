#include "updater/ui/WebBrowser.h"

#include "UpdaterLog.h"
#include "base/process.h"
#include "base/widetext.h"

#include <mutex>

namespace {
std::mutex g_openerLock;
std::function<bool(const std::string&)> g_opener;

void Log(const std::string& text) { CUpdaterLog::Instance().Write(Utf8ToUtf16(text)); }

// The address as the log may show it: without its query (it may carry a token).
std::string Shown(const CString& url)
{
    const std::string text = Cp1252ToUtf8(url.GetString());
    return text.substr(0, text.find('?'));
}

bool DesktopOpen(const std::string& url) { return OpenWebAddress(Utf8ToCp1252(url).c_str()) != FALSE; }
}  // namespace

bool CWebBrowser::IsAllowedAddress(const CString& url)
{
    const std::string text = url.GetString();
    if (text.size() <= 8 || CString(text.substr(0, 8).c_str()).MakeLower() != "https://")
        return false;
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>')
            return false;
    // A host follows the scheme.
    return text[8] != '/' && text[8] != '?' && text[8] != '#';
}

void CWebBrowser::SetOpener(std::function<bool(const std::string&)> opener)
{
    std::lock_guard<std::mutex> lock(g_openerLock);
    g_opener = std::move(opener);
}

BOOL CWebBrowser::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWebView::Create(style, rect, parent, id))
        return FALSE;
    SetHttpsOnly();
    SetLinkHandler([this](const CString& url) { OpenLink(url); });
    return TRUE;
}

BOOL CWebBrowser::Navigate(const CString& url)
{
    if (!IsAllowedAddress(url)) {
        Log("HTML MESSAGE: refused " + Shown(url) + " (only https addresses are shown)");
        return FALSE;
    }
    return CWebView::Navigate(url);
}

BOOL CWebBrowser::OpenLink(const CString& url)
{
    if (!IsAllowedAddress(url)) {
        Log("HTML MESSAGE: link refused: " + Shown(url));
        return FALSE;
    }
    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard<std::mutex> lock(g_openerLock);
        opener = g_opener;
    }
    const std::string text = Cp1252ToUtf8(url.GetString());
    const bool started = opener ? opener(text) : DesktopOpen(text);
    Log("HTML MESSAGE: link " + Shown(url) + (started ? " opened" : " could not be opened"));
    return started ? TRUE : FALSE;
}
