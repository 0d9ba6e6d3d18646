// The full-text search of the help pages: an expression, or its words one by one too, in the
// page files of the help tree; the pages found listed, one shown when chosen.
#pragma once

#include <vector>

#include "base/CString.h"
#include "ui/Dialog.h"
#include "ui/TreeCtrl.h"

class CLeftView;
class CHelpPageSink;

class CSearch : public CDialog
{
public:
    static constexpr int kMaxResults = 500;
    static constexpr int kMaxTerms = 10;

    CSearch(CLeftView* tree, CHelpPageSink* pages, CWnd* parent = nullptr);

    void OnSearch();
    // Looks through one page; a match goes to titles and m_results at count, which grows.
    void SearchPage(const CString& path, std::vector<CString>& titles, int& count);
    void OnResultSelChanged();
    void OnClearAll();

    CString m_strExpression;
    int m_bWords = 0;
    CTreeCtrl m_wndResults;
    std::vector<CString> m_results;
    int m_nResults = 0;

protected:
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    CLeftView* m_pTree;
    CHelpPageSink* m_pPages;
};
