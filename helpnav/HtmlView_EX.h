// The page view: the help pages on the web engine, their "app:" commands run instead of
// navigating, and the placeholders "app_root:" and "app_root_lang:" of each loaded page
// replaced by the help folders.
#pragma once

#include <functional>
#include <string>

#include "base/CString.h"
#include "ui/DocView.h"

class CLeftView;
class CWebView;

// The body text with the placeholders replaced; changed tells whether any was.
std::string HelpSubstituteRootsText(const std::string& body, const std::string& helpRoot,
                                    const std::string& languageRoot, bool* changed);
// A text as a script's string literal.
std::string HelpScriptString(const std::string& text);

class CHtmlView_EX : public CView
{
public:
    CHtmlView_EX();
    ~CHtmlView_EX() override;

    BOOL CreateView(CWnd* parent, UINT id) override;
    void OnDraw(CDC*) override {}
    void RegisterHandlers(CHandlerTable& table) override;

    void Navigate(const CString& address);
    // True when the navigation is cancelled.
    bool OnBeforeNavigate(const CString& address);
    void OnDocumentComplete(const CString& address, bool ok);
    void RunAppCommand(const CString& command);
    void SubstituteRoots();
    // The folders the pages are kept to: the help folder and the tree's root.
    void UpdateLocalFolders();

    void GoBack();
    void GoForward();
    void Refresh();
    CString GetLocationURL() const;
    CWebView* GetBrowser() const { return m_pBrowser; }

    CLeftView* m_pTree = nullptr;
    // The help layout brought back ("accesaide").
    std::function<void()> m_onHelpLayout;
    // A page has loaded and had its placeholders replaced (changed: the body was set).
    std::function<void(bool changed)> m_onPageReady;
    int m_nLoads = 0;

private:
    CWebView* m_pBrowser = nullptr;
    bool m_bHasDocument = false;
};
