#include "Search.h"

#include "HelpStrings.h"
#include "LeftView.h"
#include "base/CFile.h"
#include "base/msgbox.h"

namespace {

void LowerAZ(CString& s)
{
    for (char& c : s.str())
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

}  // namespace

CSearch::CSearch(CLeftView* tree, CHelpPageSink* pages, CWnd* parent)
    : CDialog(IDD_HELP_SEARCH, parent), m_results(kMaxResults), m_pTree(tree), m_pPages(pages)
{
}

void CSearch::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Rechercher").Font("MS Sans Serif", 8);
    t.Row().Static(IDC_SEARCH_LABEL, HelpT("Expression à rechercher :"), 0);
    t.Row().Edit(IDC_SEARCH_EXPRESSION, 260).Grow().DefButton(IDC_SEARCH_RUN, "Rechercher", 80);
    t.Row().Check(IDC_SEARCH_WORDS, HelpT("Rechercher aussi les mots séparément"));
    CDlgItem tree;
    tree.className = "SysTreeView32";
    tree.id = IDC_SEARCH_RESULTS;
    tree.style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_SHOWSELALWAYS;
    tree.width = 350;
    tree.height = 220;
    tree.stretch = 1;
    t.Row().Add(tree).Grow();
    t.Row().Button(IDC_SEARCH_CLEAR, "Tout effacer", BS_PUSHBUTTON | WS_TABSTOP, 80).Stretch().Button(IDCANCEL, "Fermer", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

BOOL CSearch::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_wndResults.SubclassDlgItem(IDC_SEARCH_RESULTS, this);
    return TRUE;
}

void CSearch::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_SEARCH_EXPRESSION, m_strExpression);
    DDX_Check(dx, IDC_SEARCH_WORDS, m_bWords);
}

void CSearch::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_SEARCH_RUN, [this] { OnSearch(); });
    table.OnCommand(IDC_SEARCH_CLEAR, [this] { OnClearAll(); });
    table.OnNotify(TVN_SELCHANGED, IDC_SEARCH_RESULTS, [this](NMHDR*, LRESULT* result) {
        OnResultSelChanged();
        *result = 0;
    });
}

void CSearch::OnSearch()
{
    if (m_hWnd)
        UpdateData(TRUE);
    if (m_strExpression.IsEmpty()) {
        ::MessageBox(m_hWnd, HelpT("Sasissez une expression à rechercher"), "Rechercher", MB_OK);
        return;
    }
    std::vector<CString> titles(kMaxResults);
    m_results.assign(kMaxResults, CString());
    int count = 0;
    if (m_pTree)
        for (const CString& page : m_pTree->m_pages)
            SearchPage(page, titles, count);
    m_nResults = count;
    if (count == 0) {
        ::MessageBox(m_hWnd, HelpT("Aucun résultat n'a été trouvé"), HelpT("Résultat"), MB_OK);
        return;
    }
    if (!m_wndResults.m_hWnd)
        return;
    for (int i = 0; i < count; ++i)
        if (titles[i] != "index")
            m_wndResults.InsertItem(titles[i], TVI_ROOT, TVI_LAST);
}

void CSearch::SearchPage(const CString& path, std::vector<CString>& titles, int& count)
{
    CStdioFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText))
        return;
    LowerAZ(m_strExpression);
    std::vector<CString> terms{m_strExpression};
    if (m_bWords) {
        int start = 0;
        for (;;) {
            const int blank = m_strExpression.Find(' ', start);
            const CString piece = blank < 0 ? m_strExpression.Mid(start) : m_strExpression.Mid(start, blank - start);
            if (piece.GetLength() > 2 && static_cast<int>(terms.size()) < kMaxTerms)
                terms.push_back(piece);
            if (blank < 0)
                break;
            start = blank + 1;
        }
    }
    char buffer[255];
    while (file.ReadString(buffer, sizeof buffer)) {
        CString piece(buffer);
        LowerAZ(piece);
        for (const CString& term : terms) {
            if (piece.Find(term) < 0)
                continue;
            if (count >= kMaxResults)
                return;
            CString title = path;
            const int h = title.Find(".html");
            if (h >= 0)
                title = title.Left(h);
            const int help = title.Find("Help");
            if (help >= 0)
                title = title.Mid(help + 8);
            titles[count] = title;
            m_results[count] = path;
            ++count;
            return;
        }
    }
}

void CSearch::OnResultSelChanged()
{
    HTREEITEM item = m_wndResults.GetSelectedItem();
    if (!item || m_wndResults.GetChildItem(item))
        return;
    const CString key = m_wndResults.GetItemText(item) + ".html";
    for (int i = 0; i < m_nResults; ++i)
        if (m_results[i].Find(key) >= 0) {
            if (m_pPages)
                m_pPages->NavigatePage(m_results[i]);
            return;
        }
}

void CSearch::OnClearAll()
{
    if (m_wndResults.m_hWnd)
        m_wndResults.DeleteAllItems();
}
