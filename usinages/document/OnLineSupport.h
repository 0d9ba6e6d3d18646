// The online-support dialog (resource 643, "Support en ligne"): asks the maker's site for
// the parameters of a screen-sharing session and starts the remote-assistance program with
// them, or towards the built-in support endpoint when the site gives none.
#pragma once

#include <vector>

#include "ui/Dialog.h"

class COnLineSupport : public CDialog {
public:
    enum { IDD = 643, IDC_START = 1812, IDC_START_WITH = 1813, IDC_NUMBER = 1820 };
    // The settings of the request and of the built-in endpoint.
    static constexpr const char* kProductCode = "11020161";
    static constexpr const char* kPlaceholderMail = "support@tornvale.example";
    static constexpr const char* kSupportHost = "support.tornvale.example";

    explicit COnLineSupport(CWnd* parent = nullptr);

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void RegisterHandlers(CHandlerTable& table) override;
    // Command 1812: the request, the start of the program, then the dialog ends as cancelled.
    void OnStartSupport();

    // The request's address for the support number's index on the site's address, its
    // object path's accented letters folded (and any byte that is no URL character encoded).
    static CString RequestAddress(const CString& site, int index, float version);
    // The argument text after "ADD=" in the first of at most ten chunks of 1023 bytes of the
    // reply, its HTML tags removed first; empty when there is none.
    static CString FindArguments(const char* reply, size_t size);
    // The arguments that the program accepts from the site: its own options ("-connect",
    // "-noregistry") and one host:port after "-connect". False (nothing filled) for anything
    // else, which then stands for no answer.
    static bool SplitArguments(const CString& text, std::vector<CString>& args);
    // The built-in endpoint's arguments: port 5501 for the index 3, 5500 for the others.
    static std::vector<CString> BuiltInArguments(int index);

    int m_nIndex = 0;
};
