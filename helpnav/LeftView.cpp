/*
 * Scans a folder tree for html files and shows it in a tree control. An item's data is the index
 * of its path in m_pages, so the two must be filled in step. A selection, made by the user or
 * through SelectPage, ends in OnSelChanged, which hands the indexed path to the sink. ShowPage
 * works the other way round: it looks a path up in the list and selects the item it finds.
 */
#include "LeftView.h"

#include "HelpPaths.h"
#include "base/filesys.h"
#include "base/pathsplit.h"
#include "ui/Resources.h"

namespace {

constexpr UINT kTreeId = 100;

int FindNoCase(const CString& s, const char* sub) { return s.Find(sub); }

CString BackSlashed(CString s)
{
    s.Replace('/', '\\');
    return s;
}

}  // namespace

CString HelpDigitPrefix(const CString& name) { return name.SpanIncluding("0123456789"); }

// With page true "01_Start.html" becomes "Start". The folder name "01Start" becomes "Start"
// directly below the root but stays "01Start" deeper down. The length test comes first so that a
// name of digits alone is not read past its end.
CString HelpEntryTitle(const CString& name, bool belowRoot, bool page)
{
    const CString digits = HelpDigitPrefix(name);
    CString title;
    if (name.GetLength() > digits.GetLength() && name[digits.GetLength()] == '_')
        title = name.Mid(digits.GetLength() + 1);
    else
        title = belowRoot ? name.Mid(digits.GetLength()) : name;
    if (page) {
        const int h = FindNoCase(title, ".html");
        if (h >= 0)
            title = title.Left(h);
    }
    return title;
}

CLeftView::CLeftView()
{
    GetDefaultHelpFolder(&m_strDefaultHelpFolder);
    m_strProgramFolder = HelpProgramFolder();
    m_strTreeRoot = m_strDefaultHelpFolder.Left(771);
}

CLeftView::~CLeftView() = default;

BOOL CLeftView::CreateView(CWnd* parent, UINT id)
{
    if (!CView::CreateView(parent, id))
        return FALSE;
    CRect r;
    GetClientRect(&r);
    return m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                         r, this, kTreeId);
}

void CLeftView::RegisterHandlers(CHandlerTable& table)
{
    CView::RegisterHandlers(table);
    // A size message can arrive before CreateView has made the tree, hence the handle test.
    table.OnSize([this](UINT, int cx, int cy) {
        if (m_tree.m_hWnd)
            m_tree.MoveWindow(0, 0, cx, cy);
    });
    table.OnNotify(TVN_SELCHANGED, kTreeId, [this](NMHDR*, LRESULT* result) {
        OnSelChanged();
        *result = 0;
    });
    // A result of 0 lets the item expand; a nonzero one would stop it.
    table.OnNotify(TVN_ITEMEXPANDING, kTreeId, [](NMHDR*, LRESULT* result) { *result = 0; });
}

// Does nothing while m_pages holds entries, so a caller that changes the root must clear the list
// first.
void CLeftView::FillTree()
{
    if (!m_pages.empty())
        return;
    m_tree.DeleteAllItems();
    CFileFind find;
    BOOL more = find.FindFile(m_strTreeRoot + "\\*");
    while (more) {
        // The result tells whether another entry follows; the entry just read is still valid when
        // it is FALSE, so the last one is handled too.
        more = find.FindNextFile();
        const CString name = find.GetFileName();
        if (!find.IsDirectory() || name.Left(1) == ".")
            continue;
        HTREEITEM item = m_tree.InsertItem(HelpEntryTitle(name, true, false), TVI_ROOT, TVI_LAST);
        m_pages.push_back(m_strTreeRoot + "\\" + name + "\\index.html");
        m_tree.SetItemData(item, m_pages.size() - 1);
        // FillFolder returns false before it adds anything, so the last element of m_pages is
        // still this folder's own and one pop_back undoes it.
        if (!FillFolder(item, m_strTreeRoot + "\\" + name)) {
            m_tree.DeleteItem(item);
            m_pages.pop_back();
        }
    }
    if (HTREEITEM first = m_tree.GetRootItem())
        m_tree.Expand(first, TVE_EXPAND);
}

// Looks at the files directly in the folder, not at those in subfolders. An index.html alone is
// enough.
bool CLeftView::FolderHasPages(const CString& folder)
{
    CFileFind find;
    BOOL more = find.FindFile(folder + "\\*.*");
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDirectory() && find.GetFileName().Find("html") >= 0)
            return true;
    }
    return false;
}

// Recurses depth first, so a folder's index comes before those of its contents. A folder with no
// html file of its own is refused with everything below it.
bool CLeftView::FillFolder(HTREEITEM parent, const CString& folder)
{
    CString dir = folder;
    if (dir.Right(1) != "\\")
        dir += "\\";
    if (!FolderHasPages(folder))
        return false;
    CFileFind find;
    BOOL more = find.FindFile(dir + "*.*");
    if (!more)
        return false;
    CWaitCursor wait;
    while (more) {
        more = find.FindNextFile();
        const CString name = find.GetFileName();
        if (find.IsDirectory()) {
            if (name.Left(1) == ".")
                continue;
            HTREEITEM item = m_tree.InsertItem(HelpEntryTitle(name, false, false), parent, TVI_LAST);
            m_pages.push_back(dir + name + "\\index.html");
            m_tree.SetItemData(item, m_pages.size() - 1);
            if (!FillFolder(item, dir + name)) {
                m_tree.DeleteItem(item);
                m_pages.pop_back();
            }
            continue;
        }
        if (name.Left(1) == ".")
            continue;
        // The folder's own item already opens index.html, so it gets no second item.
        if (name.Find("index.html") >= 0)
            continue;
        if (name.Find(".html") < 0)
            continue;
        m_pages.push_back(dir + name);
        HTREEITEM item = m_tree.InsertItem(HelpEntryTitle(name, false, true), parent, TVI_LAST);
        m_tree.SetItemData(item, m_pages.size() - 1);
    }
    return true;
}

// Tries three matches in turn, and the first hit in list order wins: the digit prefix of the file
// name anywhere in a stored path, then the whole path, then the path as part of a stored one. For
// "012_Open.html" the first pass looks for "012".
void CLeftView::ShowPage(const CString& path, CHelpPageSink* frame)
{
    CString drive, dir, name;
    SplitPath(path, &drive, &dir, &name, nullptr);
    const CString digits = HelpDigitPrefix(name);
    int found = -1;
    if (!digits.IsEmpty())
        for (size_t i = 0; i < m_pages.size() && found < 0; ++i)
            if (m_pages[i].Find(digits) >= 0)
                found = static_cast<int>(i);
    // Either separator names the same folder.
    CString wanted = path;
    wanted.Replace('/', '\\');
    for (size_t i = 0; i < m_pages.size() && found < 0; ++i)
        if (BackSlashed(m_pages[i]) == wanted)
            found = static_cast<int>(i);
    for (size_t i = 0; i < m_pages.size() && found < 0; ++i)
        if (BackSlashed(m_pages[i]).Find(wanted) >= 0)
            found = static_cast<int>(i);
    if (found >= 0) {
        SelectPage(found);
        return;
    }
    // Without a match the index page of the path's folder is opened, through the view's own sink
    // if set, else through the one passed in.
    CHelpPageSink* sink = m_sink ? m_sink : frame;
    if (!sink)
        return;
    sink->NavigatePage(drive + dir + "index.html");
    sink->SetStatusText(path);
}

void CLeftView::SelectPage(int index)
{
    HTREEITEM item = m_tree.GetRootItem();
    while (item) {
        if (static_cast<int>(m_tree.GetItemData(item)) == index) {
            // Selecting the item that is already selected sends no TVN_SELCHANGED, so the page is
            // opened by a direct call.
            if (m_tree.GetSelectedItem() == item)
                OnSelChanged();
            else
                m_tree.SelectItem(item);
            return;
        }
        if (HTREEITEM child = m_tree.GetChildItem(item)) {
            item = child;
            continue;
        }
        // At the end of a branch, climbs to the nearest ancestor that has a next sibling; with
        // none left item becomes null and the walk ends.
        while (item && !m_tree.GetNextSiblingItem(item))
            item = m_tree.GetParentItem(item);
        if (item)
            item = m_tree.GetNextSiblingItem(item);
    }
}

void CLeftView::OnSelChanged()
{
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item)
        return;
    const size_t index = m_tree.GetItemData(item);
    // While the tree is being emptied after a change of root the list is already clear, so an old
    // index fails this test.
    if (index < m_pages.size() && m_sink)
        m_sink->NavigatePage(m_pages[index]);
}
