// The updater's message dialogs: the confirmation (Yes, No), the error (OK, More with its
// details folding out) and the warning (OK). One layout for all: the heading in bold, the
// text fitted to its lines, 13 pixels between the text and the buttons and below them.
#pragma once

#include "ui/Dialog.h"
#include "ui/GdiObjects.h"

#include <string>

// The height of a text wrapped at words to a width, measured in the window's font: the one
// measure of the updater's fitted dialogs.
int FitTextHeight(CWnd* wnd, const CString& text, int width);
// Gives the window that client size (its frame added). A window not shown yet has no frame
// to measure: its caller fits it again once it is shown.
void FitClientSize(CWnd* wnd, int width, int height);

class CUpdaterMessageDlg : public CDialog
{
public:
    std::u16string m_caption, m_heading, m_text, m_details;
    std::u16string m_button1, m_button2;   // empty second button: none

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;

protected:
    // The text, the details (when unfolded) and the buttons placed under the heading.
    void ArrangeControls();
    virtual void OnButton2() {}
    bool m_detailsShown = false;
    CFont m_headingFont;

private:
    // The window sized so that its client area is the arranged height.
    void FitClientHeight();
    static constexpr UINT kRefitMessage = WM_APP + 0x5A1;
    int m_clientHeight = 0;
};

// Yes and No: DoModal gives IDYES only for Yes; Escape and the close button give IDNO.
class CConfirmationDlg : public CUpdaterMessageDlg
{
public:
    INT_PTR DoModal() override;
    void RegisterHandlers(CHandlerTable& table) override;
};

// The caption, heading, text and buttons of a controller's yes/no question (delete or register a
// file, close the application); false for another kind. closeByUser: the update has the user
// close the application, which has its own explanation.
bool SetQuestionTexts(CConfirmationDlg& dlg, long kind, const std::u16string& value, bool closeByUser);

// OK and "More >>": the details fold out below the text and back.
class CErrorDlg : public CUpdaterMessageDlg
{
public:
    BOOL OnInitDialog() override;
    void OnMore();
    bool AreDetailsShown() const { return m_detailsShown; }

protected:
    void OnButton2() override { OnMore(); }
};

// OK only; Escape closes it as OK does.
class CWarningDlg : public CUpdaterMessageDlg
{
public:
    INT_PTR DoModal() override;
};

// OK only: the information (the restart notice). OK gives IDOK; Escape and the close button
// give IDCANCEL.
class CInformationDlg : public CUpdaterMessageDlg
{
public:
    CInformationDlg() = default;
    CInformationDlg(std::u16string caption, std::u16string heading, std::u16string explanation, std::u16string ok);
    void RegisterHandlers(CHandlerTable& table) override;
};

enum : UINT { IDC_MSG_HEADING = 1001, IDC_MSG_TEXT = 1002, IDC_MSG_DETAILS = 1003, IDC_MSG_BUTTON1 = 1, IDC_MSG_BUTTON2 = 1004 };
