// "Le saviez vous ?": the tip of the day, a page of the tips folder shown in the report
// dialog's layout (30110) relabelled; "<<" and ">>" walk the tips, "Ne plus afficher cette
// page" is kept as the hide flag.
#pragma once

#include "base/CString.h"
#include "document/Explorer1.h"
#include "ui/Dialog.h"

// The report dialog's layout (30110): the page (1230), "Ne plus afficher cette page" (1777),
// "Mise en page" (1704), "Imprimer" (1457), OK and "Annuler". The report and the tips share it.
void BuildReportDialogTemplate(CDialogTemplate& t);

class CAstuces : public CDialog {
public:
    enum { IDD = 30110, IDC_BROWSER = 1230, IDC_PREVIOUS = 1704, IDC_NEXT = 1457, IDC_HIDE = 1777 };
    explicit CAstuces(CWnd* parent = nullptr);

    // Before the dialog runs: the tip number and the show flag (1: tips at start).
    void SetTip(int number, int show);
    // After OK.
    void GetTip(int* number, int* show) const;

    // The tip files ("*.html" of the tips folder) in name order.
    static std::vector<CString> TipFiles();
    // The tips folder: the program folder, "Help\FR\Tornvale" and "Astuces".
    static CString TipsFolder();

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    int m_TipNumber = 0;
    int m_Hide = 0;
    CExplorer1 m_Browser;

private:
    // The file of the tip number (negative: the first; beyond the last: the first, and the
    // number becomes 0); empty without tip file.
    CString FindTipFile();
    void Step(int delta);
};

// The tips dialog of the main frame (CMainFrame::SetTipsDialog): the dialog's result, or
// TIPS_NONE without showing anything when the tips folder holds no tip file.
enum { TIPS_NONE = -2 };
int RunTipsDialog(int* number, int* show);
