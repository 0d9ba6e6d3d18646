// The view of the update's HTML message: the platform's web view with few rights. It shows
// https pages only, runs none of their scripts and lets them reach no local file; a link the
// user follows is handed to the desktop's opener as one argument (no shell) when it is an
// https address without quotes, blanks or control characters, and refused otherwise.
#pragma once

#include "web/WebView.h"

#include <functional>
#include <string>

class CWebBrowser : public CWebView
{
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWebView::Create;
    // The page at the address, when it is an allowed one; FALSE (nothing shown) otherwise.
    BOOL Navigate(const CString& url);
    // A link the user followed: TRUE when it went to the opener.
    BOOL OpenLink(const CString& url);
    // An https address of one piece: no quote, blank, back-slash, angle bracket or control
    // character.
    static bool IsAllowedAddress(const CString& url);
    // What opens the links (the desktop's opener, xdg-open with the address as its one
    // argument); true when it started.
    static void SetOpener(std::function<bool(const std::string& url)> opener);
};
