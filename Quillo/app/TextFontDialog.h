// "Choose Text and Font": the modal window that edits a text entity's text, letter spacing and
// TrueType font (the fonts of the system's font folders, by name, sorted).
#pragma once

#include "ui/Controls.h"
#include "ui/Dialog.h"

#include <string>
#include <utility>
#include <vector>

class CTextFontDlg : public CDialog {
public:
    enum { IDC_TEXT = 1001, IDC_SPACING = 1002, IDC_FONTS = 1003 };
    CTextFontDlg();

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void FitClientArea();

    // In: the entity's fields; out (on OK with a font row selected): the chosen ones.
    std::string text, fontFile;
    double spacing = 0;
    // The font table: path and name, at most 1000, filled on every opening.
    std::vector<std::pair<std::string, std::string>> fonts;
    // The font folder searched (the system's, unless set before DoModal).
    std::string fontFolder;
    bool accepted = false;

    CStatic m_textLabel, m_spacingLabel, m_fontLabel;
    CEdit m_text, m_spacing;
    CListBox m_fonts;
    CButton m_ok, m_cancel;
};

// Runs the window on the three fields (buffers of 1024 characters) and writes them back on OK
// when a font is chosen; true when written.
bool ChooseTextAndFont(char* text, char* fontFile, double* textSpacing);
