// A window that shows web pages on the toolkit's web engine (scripts, style sheets, forms,
// video), with a hook on every navigation request, the page-loaded event, the history and
// script calls into the loaded page. No dialog of the engine's own is ever shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/CString.h"
#include "ui/Wnd.h"

class CWebView : public CWnd {
public:
    CWebView();
    ~CWebView() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;

    // A local path (back-slashes allowed) or an address with its scheme.
    BOOL Navigate(const CString& address);
    void GoBack();
    void GoForward();
    void Refresh();
    // The address of the page shown (a local page as its path), empty before the first one.
    CString GetLocation() const;

    // Asked before each navigation of the main frame, a link's or a script's: true cancels it.
    void SetBeforeNavigate(std::function<bool(const CString& address)> hook);
    // A page has loaded (ok false: it failed).
    void SetDocumentComplete(std::function<void(const CString& address, bool ok)> hook);
    // Runs the script in the page; the callback gets its result as text (Windows-1252).
    void RunScript(const CString& script, std::function<void(const CString& result)> done = nullptr);
    // The same as UTF-8 both ways, for texts outside Windows-1252.
    void RunScriptUtf8(const std::string& script, std::function<void(const std::string& result)> done = nullptr);

    // Pages from elsewhere shown with few rights: scripts off, no access from the page to
    // local files, no plug-ins, a profile of its own that keeps nothing on disk; every
    // request whose scheme is not https is refused (the page's images and frames too) and so
    // is every certificate error. Set before the first Navigate.
    void SetHttpsOnly();
    // Links the user follows (a click, a page's new window): given to the hook, never
    // followed in the view.
    void SetLinkHandler(std::function<void(const CString& address)> hook);
    // Local pages kept to their folders: every request of a page for a file: address outside
    // the folders is refused (its images, frames and its scripts' reads), and so is every
    // request of any other scheme but "app", data: and blob:; a navigation that the page
    // itself starts (a link, a form, a script, a refresh) goes on only when the user has just
    // clicked or pressed a key in the view, each click or key serving one navigation, and
    // only to "app:", to a page inside the folders or to http(s) (which the hook hands on).
    // The program's own Navigate, history and reload are not limited. The folders may
    // change while pages are shown. Set before the first Navigate.
    void SetLocalFolders(std::vector<std::string> folders);
    // Whether a local path lies inside the folders (links resolved), as the view judges it.
    bool IsInsideLocalFolders(const std::string& path) const;
    // The text of the page shown (UTF-8), read without the page's scripts.
    void GetPageText(std::function<void(const std::string& text)> done);

    struct Impl;

private:
    void ConnectPage();
    Impl* m_Impl = nullptr;
};

// Prepares the engine; called once before the toolkit starts (AfxInitUi). The engine's
// sandbox cannot run for the super-user: sandboxOffForRoot turns it off then (a program that
// shows only pages of its own); otherwise only the environment can
// (QTWEBENGINE_DISABLE_SANDBOX).
void WebViewPrepare(bool sandboxOffForRoot = true);
