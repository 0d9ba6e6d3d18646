// Page "Formats Nbre": the 21 output words with their word text, number format and
// decimal-forced flag, in the letter order A B C D F G H I J K M N O P Q R S T X Y Z.
#pragma once

#include "ConfigPage.h"

#define PP_WORD_COUNT 21

class CWordFormatsPage : public CConfigPage {
public:
    enum { IDD = 136 };
    explicit CWordFormatsPage(CPpConfigDlg* config);

    BOOL Load(CDppFile& file) override;
    BOOL Save(CDppFile& file) override;

    // The letters in table order, and the index of a letter (-1 for none).
    static const char Letters[PP_WORD_COUNT + 1];
    static int IndexOf(char letter);

    // The word text followed by a sample value in the format, as the host formats it;
    // "#########" for a text that is not a format.
    static CString Preview(const CString& word, const CString& format, int decimForced);
    // The 21 previews from the settings (shown when the window exists).
    void RecomputePreviews();
    // The page's check: false, after the message "Mauvais format", when a preview other
    // than the one of O is not a number.
    bool CheckFormats();

    CString Word[PP_WORD_COUNT];
    CString Format[PP_WORD_COUNT];
    int Decim_Forced[PP_WORD_COUNT];
    CString Previews[PP_WORD_COUNT];  // computed, never stored

    enum { IDC_WORD0 = 1200, IDC_FORMAT0 = 1230, IDC_DECIM0 = 1260, IDC_PREVIEW0 = 1600 };
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void ShowSettings() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The previews into their texts (window only).
    void ShowPreviews();
};
