// The help tree: the pages found below the tree root, one item a page, and the page list the
// search and the hand-over of a page work on.
#pragma once

#include <vector>

#include "base/CString.h"
#include "ui/DocView.h"
#include "ui/TreeCtrl.h"

// Where the tree sends what it shows: the page view and the status bar.
class CHelpPageSink
{
public:
    virtual ~CHelpPageSink() = default;
    virtual void NavigatePage(const CString& path) = 0;
    virtual void SetStatusText(const CString& text) = 0;
};

// The title of an entry: its digit prefix dropped directly below the root, a prefix followed
// by "_" dropped at every depth; a page's title cut before its first ".html".
CString HelpEntryTitle(const CString& name, bool belowRoot, bool page);
// The digit prefix of a name.
CString HelpDigitPrefix(const CString& name);

class CLeftView : public CView
{
public:
    CLeftView();
    ~CLeftView() override;

    BOOL CreateView(CWnd* parent, UINT id) override;
    void OnDraw(CDC*) override {}
    void RegisterHandlers(CHandlerTable& table) override;

    void FillTree();
    bool FillFolder(HTREEITEM parent, const CString& folder);
    bool FolderHasPages(const CString& folder);
    void ShowPage(const CString& path, CHelpPageSink* frame = nullptr);
    void SelectPage(int index);
    void OnSelChanged();

    CTreeCtrl& GetTreeCtrl() { return m_tree; }
    void SetSink(CHelpPageSink* sink) { m_sink = sink; }

    CString m_strDefaultHelpFolder;
    CString m_strProgramFolder;
    CString m_strTreeRoot;
    std::vector<CString> m_pages;

private:
    CTreeCtrl m_tree;
    CHelpPageSink* m_sink = nullptr;
};
