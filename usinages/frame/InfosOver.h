// "Infos Element": the element information pop-up, one for the whole run, made modeless on
// first use. Closing it (close box, Enter, Escape) calls the main window's pending completion
// routine with the argument of the document's active pick mode.
#pragma once

#include "base/CString.h"
#include "ui/Dialog.h"

class CInfosOver : public CDialog {
public:
    enum { IDD = 657, IDC_TEXT = 1829 };
    CInfosOver();

    // Makes the window on first use, sets the caption and the text, places the pop-up at the
    // main window's top-left corner plus 5 pixels (its size and z-order kept) and shows it.
    void Open(const CString& caption, const CString& text);

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override { Close(); }
    void OnCancel() override { Close(); }

    CString m_Text;

private:
    // The pending routine of the main window, or (without one) the pop-up hidden.
    void Close();
};

CInfosOver& InfosOver();
